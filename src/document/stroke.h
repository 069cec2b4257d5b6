// TStroke: the stroke state shared by the drawing window, the document and the player. This is
// the part the document itself touches; the brush pipeline extends it.
#pragma once

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TStroke {
 public:
  virtual ~TStroke() = default;

  // The layer the stroke draws into.
  virtual void SetDrawLayer(Integer AIndex) { m_drawLayer = AIndex; }
  // Protects the drawing layer's transparency; answers whether the flag changed.
  virtual bool switchMaskProtection(bool AValue, bool /*AUpdate*/) {
    if (m_bProtectMask == AValue) return false;
    m_bProtectMask = AValue;
    return true;
  }

  // The stroke opacity (1.0 opaque) and as a byte (Trunc(opacity * 255)).
  Single getOpaque() const { return m_opaque; }
  virtual void setOpaque(Single AValue) { m_opaque = AValue; }
  Cardinal OpaqueDWORD() const { return static_cast<Cardinal>(m_opaque * 255.0f); }

  Integer m_drawLayer = -1;
  Single m_opaque = 1.0f;
  // Paint with the document's gradation instead of m_drawColor.
  bool m_bUseGradation = false;
  Cardinal m_drawColor = 0;
  Cardinal m_bgCol = 0xFFFFFF;
  Cardinal m_MaskFGValue = 255;
  Cardinal m_MaskBGValue = 0;
  TDrawMode m_drawMode = DM_PEN;
  bool m_bProtectMask = false;
};

}  // namespace vg
