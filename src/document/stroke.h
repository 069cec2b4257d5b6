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

  Integer m_drawLayer = -1;
  Cardinal m_drawColor = 0;
  Cardinal m_bgCol = 0xFFFFFF;
  Cardinal m_MaskFGValue = 255;
  Cardinal m_MaskBGValue = 0;
  TDrawMode m_drawMode = DM_PEN;
  bool m_bProtectMask = false;
};

}  // namespace vg
