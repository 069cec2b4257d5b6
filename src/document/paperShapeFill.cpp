// The figure fills into the flow image: a rectangle, a polygon or an ellipse painted with the
// active stroke into the flow's 32-bit image (layer image edit mode) or its alpha (layer mask
// edit mode), clipped to the layer and the enabled selection, with the box stored for undo.
#include <new>

#include "brush/stroke.h"
#include "document/ellipseFiller.h"
#include "document/paper.h"
#include "document/polygonFiller.h"

namespace vg {

namespace {

// What every figure helper does once its shape is set up.
template <class Filler, class Fill>
bool fillToFlow(TPaper& APaper, Filler& AFiller, TFlowImage* AFlow, Integer AIndex, sBox& ABox,
                bool AUndo, bool AForceFlow, Fill AFill) {
  ABox = AFiller.getUpdateBox();
  const bool mask = APaper.EditMode() == emLayerMask;
  if (AUndo) APaper.undoStockPart(AIndex, ABox, mask ? udcnImageMaskBox : udcnImageBox);
  APaper.SetFlow(AFlow, AIndex, AForceFlow);
  AFiller.dispatchMode();
  CDibCore* target =
      mask ? static_cast<CDibCore*>(AFlow->getMask(0)) : static_cast<CDibCore*>(AFlow->getImage(0));
  return AFill(target) > 0;
}

}  // namespace

bool TPaper::fillBoxToFlow(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1, sBox& ABox,
                           bool AUndo) {
  if (AFlow == nullptr) return false;
  try {
    CFillMngr f(this, getActiveStroke(), FEditMode, true, true, AIndex);
    if (!f.initBoxFill(AP0, AP1)) return false;
    return fillToFlow(*this, f, AFlow, AIndex, ABox, AUndo, FEditMode == emLayerMask,
                      [&](CDibCore* t) { return f.boxFill(t); });
  } catch (const std::bad_alloc&) {
    err_memHandler();
  } catch (...) {
    err_stdHandler();
  }
  return false;
}

bool TPaper::fillPolygonToFlow(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                               Integer ACount, sBox& ABox, bool AAntiAlias, bool AFillWithAlpha,
                               bool AUndo) {
  if (AFlow == nullptr) return false;
  try {
    CPolygonFiller f(this, getActiveStroke(), FEditMode, AAntiAlias, true, AIndex);
    if (!f.initPolygonFill(APoints, ACount)) return false;
    f.setFillWithAlpha(AFillWithAlpha);
    return fillToFlow(*this, f, AFlow, AIndex, ABox, AUndo, false,
                      [&](CDibCore* t) { return f.polygonFill(t); });
  } catch (const std::bad_alloc&) {
    err_memHandler();
  } catch (...) {
    err_stdHandler();
  }
  return false;
}

bool TPaper::fillEllipseToFlow(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                               TPointF AP1, sBox& ABox, bool AAntiAlias, bool AFillWithAlpha,
                               bool AUndo) {
  if (AFlow == nullptr) return false;
  try {
    CEllipseFiller f(this, getActiveStroke(), AVersion, FEditMode, AAntiAlias, true, AIndex);
    if (!f.initEllipseFill(AP0, AP1)) return false;
    f.setFillWithAlpha(AFillWithAlpha);
    return fillToFlow(*this, f, AFlow, AIndex, ABox, AUndo, false,
                      [&](CDibCore* t) { return f.ellipseFill(t); });
  } catch (const std::bad_alloc&) {
    err_memHandler();
  } catch (...) {
    err_stdHandler();
  }
  return false;
}

}  // namespace vg
