// The selection shapes: a rectangle, polygon or ellipse rasterised into the flow image's
// alpha channel and combined with the active selection by the add type the keys choose.
#include <new>

#include "brush/stroke.h"
#include "core/exUtils.h"
#include "document/ellipseFiller.h"
#include "document/paper.h"
#include "document/polygonFiller.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"
#include "platform/platform.h"

namespace vg {

namespace {

// Both shapes are recorded through pushEventSelectDrawCmd, so the code written with the event is
// what names the shape.
constexpr Integer kSelectRectCode = 16;
constexpr Integer kSelectEllipseCode = 27;

// The stroke's opacity at 1 while a shape is filled (the fillers weight coverage by it), and
// the flow's alpha channel cleared, whichever way the shape ends.
class TShapeScope {
 public:
  // The opacity is read before it is overwritten, because the destructor has to put the user's own
  // value back on the stroke.
  TShapeScope(TStroke* AStroke, TChannel* AAlpha) : FStroke(AStroke), FAlpha(AAlpha) {
    FOpacity = FStroke->getOpaque();
    FStroke->setOpaque(1.0f);
  }
  ~TShapeScope() {
    FStroke->setOpaque(FOpacity);
    if (FAlpha != nullptr) FAlpha->PixelFill(0);
  }
  TShapeScope(const TShapeScope&) = delete;
  TShapeScope& operator=(const TShapeScope&) = delete;

 private:
  TStroke* FStroke;
  TChannel* FAlpha;
  Single FOpacity = 1.0f;
};

}  // namespace

// Shift alone adds, the subtract key alone subtracts, both together intersect and neither starts a
// new selection. The subtract key is Alt, or Ctrl under the old shortcuts. Without an active
// selection image there is nothing to combine with, so the keys are ignored and the answer is
// matNew.
eMaskAddType TPaper::getMaskAddType() const {
  if (!hasActiveMaskImage()) return matNew;
  const Integer subtractKey =
      FSettings->UseOldShortCut() ? platform::kVkControl : platform::kVkMenu;
  const bool subtract = getKeyStateBits(subtractKey);
  if (getKeyStateBits(platform::kVkShift)) return subtract ? matAnd : matAdd;
  return subtract ? matSub : matNew;
}

// Called once a shape or text has become the selection. Commands such as the layer split and cut
// refuse to run while bEnbMask is clear, so a new selection has to switch it on.
void TPaper::EnableSelection() {
  bEnbMask = true;
  bVisMask = true;
}

// The common course of the three shapes: AInit sets the filler up, AFill fills the channel
// and answers the rows it processed.
template <class Make, class Fill>
static bool selectShape(TPaper& APaper, TFlowImage* AFlow, Integer AIndex, eMaskAddType AMat,
                        bool AUndo, Make AMake, Fill AFill) {
  // The flow, layer index and stroke are checked before SetFlow, so a call refused here leaves the
  // flow image untouched.
  if (AFlow == nullptr || !APaper.isIndexValid(AIndex)) return false;
  TStroke* stroke = APaper.getActiveStroke();
  if (stroke == nullptr) return false;
  APaper.SetFlow(AFlow, AIndex, false);
  TChannel* alpha = AFlow->getMask(0);
  if (alpha == nullptr) return false;
  CMaskMngr* mm = APaper.__getMaskMngr();
  const CLayerData* ld = APaper.getLayer(AIndex);
  // Receives the selection that replaceMask displaces, which the undo step below needs.
  PMaskData old;
  try {
    TWaitCursor wait;
    // Declared before the filler, so the filler is destroyed first and the stroke's opacity is
    // restored after it. On an exception this unwinding finishes before a handler below runs.
    TShapeScope scope(stroke, alpha);
    auto filler = AMake(stroke);
    // AMake answers null when the filler's init refuses the geometry. The selection has not been
    // touched yet.
    if (filler == nullptr) return false;
    filler->getUpdateBox();
    filler->dispatchMode();
    filler->setAlphaMode(255);
    // Coverage left in the channel would otherwise be taken into the selection along with the
    // shape.
    alpha->PixelFill(0);
    // No rows processed means there is no shape to combine. Leaving here keeps the active
    // selection as it is, even for matNew, and pushes no undo step.
    if (AFill(*filler, alpha) <= 0) return false;
    const CBlockVMTC* img = ld->Image();
    // The size passed is the layer image's rather than the channel's, and the layer's view
    // position goes with it because the shape was filled in layer coordinates.
    if (!mm->replaceMask(mm->getCurIndex(), alpha, {img->Width(), img->Height()}, ld->ViewPos(),
                         old, AMat))
      return false;
    // The undo step comes after the replacement, since only then is old filled in and the active
    // selection's ID the new one.
    if (AUndo)
      pushSelectionUndo(APaper, old, udcnMaskReplace, AIndex, mm->getCurIndex(), activeMaskID(*mm),
                        0);
  } catch (const std::bad_alloc&) {
    TPaper::err_memHandler();
    return false;
  } catch (...) {
    TPaper::err_stdHandler();
    return false;
  }
  return true;
}

bool TPaper::eventSelectRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1,
                             eMaskAddType AMat, bool AUndo) {
  const bool ok = selectShape(
      *this, AFlow, AIndex, AMat, AUndo,
      [&](TStroke* s) {
        auto f = std::make_unique<CFillMngr>(this, s, emLayerImage, false, false, AIndex);
        // A refused box gives null, which selectShape turns into a plain false.
        return f->initBoxFill(AP0, AP1) ? std::move(f) : nullptr;
      },
      [](CFillMngr& f, TChannel* c) { return f.boxFill(c); });
  if (!ok) return false;
  // AUndo governs both the undo step and the event, so a replay passing false adds neither. The
  // event is written only after the selection has really changed.
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventSelectDrawCmd(AIndex, FMaskMngr->getCurIndex(), AP0, AP1, AMat,
                                          kSelectRectCode);
  EnableSelection();
  return true;
}

bool TPaper::eventSelectPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                                Integer ACount, eMaskAddType AMat, bool AAntiAlias, bool AUndo) {
  // Checked before selectShape, so a null array never reaches the filler or the recorder.
  if (APoints == nullptr) return false;
  const bool ok = selectShape(
      *this, AFlow, AIndex, AMat, AUndo,
      [&](TStroke* s) {
        auto f = std::make_unique<CPolygonFiller>(this, s, emLayerImage, AAntiAlias, false, AIndex);
        return f->initPolygonFill(APoints, ACount) ? std::move(f) : nullptr;
      },
      [](CPolygonFiller& f, TChannel* c) { return f.polygonFill(c); });
  if (!ok) return false;
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventSelectPoly(AIndex, FMaskMngr->getCurIndex(), ACount, APoints, AMat,
                                       AAntiAlias);
  EnableSelection();
  return true;
}

bool TPaper::eventSelectEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                                TPointF AP1, eMaskAddType AMat, bool AAntiAlias, bool AUndo) {
  const bool ok = selectShape(
      *this, AFlow, AIndex, AMat, AUndo,
      [&](TStroke* s) {
        auto f = std::make_unique<CEllipseFiller>(this, s, AVersion, emLayerImage, AAntiAlias,
                                                  false, AIndex);
        return f->initEllipseFill(AP0, AP1) ? std::move(f) : nullptr;
      },
      [](CEllipseFiller& f, TChannel* c) { return f.ellipseFill(c); });
  if (!ok) return false;
  // The anti-alias flag before the code picks the longer overload of pushEventSelectDrawCmd; the
  // rectangle, which has no such flag, uses the shorter one.
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventSelectDrawCmd(AIndex, FMaskMngr->getCurIndex(), AP0, AP1, AMat,
                                          AAntiAlias, kSelectEllipseCode);
  EnableSelection();
  return true;
}

}  // namespace vg
