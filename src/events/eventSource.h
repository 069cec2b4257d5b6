// What the event recorder reads of the program around it, behind small interfaces: the
// document (IEventPaper), the stroke settings of the tool in use (SEvStrokeFields), the
// settings of the version-4 and version-5 pen renderers and stroke managers, the tone
// manager's current pattern and the tool palette's nib and gradient (IEventTools). The
// document and the tool palette implement them; tests fill them with plain values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brush/gradeMap.h"
#include "brush/penParam.h"
#include "brush/penShape.h"
#include "brush/strokeParam.h"
#include "core/gradationSource.h"
#include "core/types.h"
#include "events/eventTypes.h"
#include "gradient/colorSlot.h"

namespace vg {

class CPatObj;
class TStrokeManager;
class TFontList;
class IPaperHost;

// UTF-8 text as UTF-16; broken sequences become U+FFFD.
std::u16string utf8ToUtf16(const std::string& utf8);

// Settings of a version-4 or version-5 pen renderer and its stroke manager (records of the
// brush engine).
struct SPenRenderState {
  SGradeMapParam grade{};
  SPenParam pen{};
  SPenAttr attr{};
  SPenRenderAttr render{};
  SPenColor color{};  // version 5 only
};

// The stroke settings of the tool in use (the fields of the stroke state the recorder reads).
struct SEvStrokeFields {
  Integer m_drawLayer = 0;
  Cardinal m_drawColor = 0;  // 0x00RRGGBB
  Cardinal m_bgCol = 0xFFFFFF;
  Cardinal m_MaskFGValue = 0;
  Cardinal m_MaskBGValue = 0;
  Byte m_drawMode = 0;
  bool m_bUseTone = false;
  bool m_bUseGradation = false;
  bool m_bDrawShape = false;
  bool m_penIfSize = false, m_penIfTrans = false, m_penIfEdge = false;
  Single m_penWidth = 1, m_penMin = 0, m_penEffect = 0, m_penEnv = 0, m_penSpeed = 0,
         m_penGamma = 1;
  Byte m_abMap = 0;
  Single opaque = 1;         // getOpaque
  Single penSpacing = 0.1f;  // getPenSpacing
  bool bVisCanvasCol = true;
  bool bVisBGPat = false;
};

// The document, as the recorder reads it.
class IEventPaper {
 public:
  virtual ~IEventPaper() = default;
  virtual Cardinal getLayerBindVersion() const = 0;
  virtual Cardinal getShapeRendererVersion() const = 0;
  virtual Cardinal getCanvasColor() const = 0;
  virtual void getGradationFX(TPoint& p0, TPoint& p1) const = 0;
  virtual SGradAttr getGradType() const = 0;
  virtual Integer getActiveLayerIndex() const = 0;
  virtual Integer getActiveMaskIndex() const = 0;
  virtual Byte getEditMode() const = 0;
  virtual bool isMaskEnabled() const = 0;  // the selection limits editing
  virtual ePaintLevel getPaintLevel() const = 0;
  virtual sSize getPaperSize() const = 0;
  // The version-6 stroke manager (brush parameters and the seed of the next stroke).
  virtual const TStrokeManager* getStrokeMngr6() const = 0;
  // The active version-4 (level kX4) or version-5 (kX5) renderer's settings; nil when none.
  virtual const SPenRenderState* getPenRender(ePaintLevel level) const = 0;
  // The stroke-manager parameters of that level; the document may switch its paint level to
  // read them and switch back.
  virtual SStrokeParam getStrokeParam(ePaintLevel level) = 0;
  // Drops the document's redo history (the recorder drops its own redo entries itself).
  virtual void disposeRedo() = 0;
  // Text layers, for the text packets that precede a resolution change.
  virtual Integer getLayerCount() const = 0;
  virtual const TFontList* getTextList(Integer layer) const = 0;  // nil: not a text layer
  // Appends the document thumbnail chunk; 0 on success. Without one: nonzero.
  virtual IPaperHost* paperHost() { return nullptr; }
};

// The tone manager's current pattern.
class IEventToneSource {
 public:
  virtual ~IEventToneSource() = default;
  virtual const CPatObj* curPat() const = 0;
};

// The tool palette and the main window: the selected nib and the current gradient.
class IEventTools {
 public:
  virtual ~IEventTools() = default;
  virtual const CPenShapeObj* getSelectPenNib() const { return nullptr; }
  virtual const CColorSlotGroup* getGradGroup() const { return nullptr; }
  virtual SGradAttr getGradAttr() const { return {}; }
};

}  // namespace vg
