// The document's free transform: starters, the driving operations and the end of a transform.
// The recorded operations are in paperTransformApply.cpp.
#include "transform/paperTransform.h"

#include <memory>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "layers/maskData.h"
#include "transform/paperTransformDetail.h"
#include "transform/selectTransform.h"

namespace vg {

namespace transformDetail {

// An empty or inverted rectangle counts as no selection: x0 = x1 = 10 gives false even though the
// mask exists. ARect may already be written when the result is false, so it is read after true
// alone.
bool selectionArea(const CMaskData* AMask, sRect& ARect) {
  return AMask != nullptr && AMask->Image() != nullptr && AMask->getMaskEnbRect(&ARect) &&
         ARect.x1 > ARect.x0 && ARect.y1 > ARect.y0;
}

// Null stands both for a document without a mask manager and for a manager with no active mask;
// selectionArea takes that null as "nothing selected".
CMaskData* activeSelection(TPaper& APaper) {
  CMaskMngr* mm = APaper.__getMaskMngr();
  return mm != nullptr ? mm->getActiveMask() : nullptr;
}

// The document's pointer is cleared before the delete, so code reached from the destructor cannot
// find the dying object through FreeTransformer(). With no running transform the delete gets null
// and does nothing.
void freeRunning(TPaper& APaper) {
  TSelectTransform* t = APaper.FreeTransformer();
  APaper.setFreeTransformer(nullptr);
  delete t;
}

}  // namespace transformDetail

using namespace transformDetail;

namespace {

// The object belongs to the caller until startTransformer hands it over, so an exception or early
// return on the way frees it and the document stays without a running transform.
std::unique_ptr<TSelectTransform> newTransformer(TPaper& APaper, eTransformMode AMode) {
  auto t = std::make_unique<TSelectTransform>(APaper.__getLayerMngr(), APaper.__getMaskMngr(),
                                              APaper.ActiveLayer());
  t->setTransformMode(AMode);
  return t;
}

// The first parameters set, the object becomes the document's; false (the selection given
// back as it was) when they cannot be set.
bool startTransformer(TPaper& APaper, std::unique_ptr<TSelectTransform> ATransformer,
                      const sRect& AArea, eTransformTarget ATarget, eMappingMethod AMapping) {
  if (!ATransformer->setFirstParam(AArea, ATarget, APaper.PaperSize(), AMapping)) {
    ATransformer->transformCancel();
    return false;
  }
  // Ownership passes to the document's raw pointer here; from now on freeRunning is what deletes
  // the object.
  APaper.setFreeTransformer(ATransformer.release());
  return true;
}

sRect transformRect(const TSelectTransform& t) {
  sRect r;
  t.calcTransformRect(r);
  return r;
}

// LastUpdateRect := r joined with the transform's rectangle now.
void widenByTransform(TPaper& APaper, sRect r, const TSelectTransform& t) {
  // The earlier rectangle covers what has to be erased, the present one what has to be drawn. A
  // move by 20 from {10, 10, 50, 50} to {30, 10, 70, 50} gives {10, 10, 70, 50}.
  unionRect(r, transformRect(t));
  APaper.SetLastUpdateRect(r);
}

}  // namespace

bool isTransformImage(const TPaper& APaper) {
  const TSelectTransform* t = APaper.FreeTransformer();
  return t != nullptr && t->isSetFirstParam() && t->Target() != ttSelection;
}

// Not the opposite of isTransformImage: for a layer image with a selection both answer true.
bool isTransformSelection(const TPaper& APaper) {
  const TSelectTransform* t = APaper.FreeTransformer();
  return t != nullptr && t->isSetFirstParam() && t->Target() != ttLayerImage;
}

bool doSelectTransform(TPaper& APaper, eMappingMethod AMappingType) {
  if (APaper.FreeTransformer() != nullptr) return false;
  CMaskData* sel = activeSelection(APaper);
  sRect area;
  if (!selectionArea(sel, area)) return false;
  auto t = newTransformer(APaper, tmFreeTransform);
  const sSize paper = APaper.PaperSize();
  t->setSrcMask(sel, paper.x, paper.y);
  return startTransformer(APaper, std::move(t), area, ttSelection, AMappingType);
}

bool doLayerTransform(TPaper& APaper, eTransformMode ATransformMode, eMappingMethod AMappingType) {
  if (APaper.FreeTransformer() != nullptr) return false;
  const Integer active = APaper.ActiveLayer();
  sRect area;
  // An empty layer with a selection transforms the selection.
  if (!APaper.calcTransformLayerRect(active, &area)) return doSelectTransform(APaper, AMappingType);
  const CLayerData* ld = APaper.getLayer(active);
  // A linked mask travels with its image, so the mask becomes the target by itself just when it is
  // being edited and is not linked.
  const bool maskOnly = APaper.EditMode() == emLayerMask && !ld->LinkMask();
  auto t = newTransformer(APaper, ATransformMode);
  CMaskData* sel = activeSelection(APaper);
  sRect selArea;
  eTransformTarget target = maskOnly ? ttLayerMask : ttLayerImage;
  // The selection turns either target into its "with selection" form, and its mask has to be
  // handed over before startTransformer sets the first parameters.
  if (selectionArea(sel, selArea)) {
    const sSize paper = APaper.PaperSize();
    t->setSrcMask(sel, paper.x, paper.y);
    target = maskOnly ? ttLayerMaskWithSelection : ttLayerImageWithSelection;
  }
  return startTransformer(APaper, std::move(t), area, target, AMappingType);
}

bool doSelectedLayersTransform(TPaper& APaper, eTransformMode ATransformMode) {
  if (!APaper.SelectedMultipleLayers())
    return doLayerTransform(APaper, ATransformMode, mmAnisotropic);
  // The list may come out empty; the overload below then finds no area and falls back to the
  // selection.
  std::vector<Integer> list;
  for (Integer i = 0; i < APaper.getLayerCount(); ++i)
    if (APaper.CanDragMoveLayerImage(i) && APaper.getLayer(i)->LayerType() == ltRaster)
      list.push_back(i);
  return doSelectedLayersTransform(APaper, list, ATransformMode, mmAnisotropic);
}

bool doSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                               eTransformMode ATransformMode, eMappingMethod AMappingType) {
  if (APaper.FreeTransformer() != nullptr) return false;
  sRect area{};
  bool found = false;
  // Layers without a transform rectangle are skipped. The first one found is taken as it is, not
  // joined with the zero rectangle: {20, 5, 30, 40} and {40, 0, 60, 10} give {20, 0, 60, 40}.
  for (const Integer i : AIndexList) {
    sRect r;
    if (!APaper.calcTransformLayerRect(i, &r)) continue;
    if (found) {
      unionRect(area, r);
    } else {
      area = r;
      found = true;
    }
  }
  if (!found) return doSelectTransform(APaper, AMappingType);
  auto t = newTransformer(APaper, ATransformMode);
  CMaskData* sel = activeSelection(APaper);
  sRect selArea;
  // Unlike doLayerTransform, this form does not look at the edit mode: the target is the image,
  // with or without the selection.
  eTransformTarget target = ttLayerImage;
  if (selectionArea(sel, selArea)) {
    const sSize paper = APaper.PaperSize();
    t->setSrcMask(sel, paper.x, paper.y);
    target = ttLayerImageWithSelection;
  }
  return startTransformer(APaper, std::move(t), area, target, AMappingType);
}

void SetTransformMode(TPaper& APaper, eTransformMode ATransformMode) {
  if (TSelectTransform* t = APaper.FreeTransformer()) t->setTransformMode(ATransformMode);
}

void doTransformDragStart(TPaper& APaper, TPointF APos, Single ACanDragDistance,
                          eCommandShiftType AShiftType) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  // The marker under the pointer is settled first, then the command from the modifier keys, and
  // the drag starts last, with both in place.
  t->setMarkerTypeInPos(APos, ACanDragDistance);
  t->SetTransformCommand(AShiftType);
  t->dragStart(APos);
}

void doTransformDrag(TPaper& APaper, TPointF APos) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  // Taken before the points move; afterwards the old place could no longer be computed.
  const sRect before = transformRect(*t);
  t->transform(APos);
  widenByTransform(APaper, before, *t);
}

void doTransformDragEnd(TPaper& APaper) {
  if (TSelectTransform* t = APaper.FreeTransformer()) t->dragEnd();
}

void doTransformKeyMove(TPaper& APaper, TPoint AOffset) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  const sRect before = transformRect(*t);
  t->setTransformOfs(AOffset);
  t->dragEnd();
  // The numeric parameters shown in the tool palette follow the move.
  t->setTransformCommand(tcAnchor);
  t->calcTransformParam();
  // The anchor command is borrowed for the calculation above; this puts the object back to having
  // no command.
  t->setTransformCommand(tcDoNothing);
  widenByTransform(APaper, before, *t);
}

void doTransformPerspective(TPaper& APaper, Cardinal ARatio) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr || ARatio == t->PerspectiveRatio()) return;
  // Capped before the cast to 16 bits: 70000 becomes 65535, where a bare cast would wrap it to
  // 4464.
  t->setPerspectiveRatio(static_cast<Word>(std::min<Cardinal>(ARatio, 0xFFFF)));
}

void doTransformFlipLR(TPaper& APaper) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  const sRect before = transformRect(*t);
  t->flipHorizontal();
  widenByTransform(APaper, before, *t);
}

void doTransformFlipTB(TPaper& APaper) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  const sRect before = transformRect(*t);
  t->flipVertical();
  widenByTransform(APaper, before, *t);
}

void doTransform(TPaper& APaper, eTransformCommand AType, Single AX, Single AY, Single AAngle) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  const sRect before = transformRect(*t);
  t->changeTransformParam(AType, AX, AY, AAngle);
  widenByTransform(APaper, before, *t);
}

bool changeTransformCommand(TPaper& APaper, Byte AType, bool ADragReset) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return false;
  if (ADragReset) {
    // The drag goes on from where the pointer is, with the new command.
    t->dragEnd();
    t->dragStart(t->LastDragPos());
  }
  // Read after the possible drag restart, so that the comparison below sees the effect of the new
  // modifier bits alone.
  const eTransformCommand was = t->transformCommand();
  t->SetTransformCommand(AType);
  if (t->transformCommand() == was) return false;
  t->transform();
  // No rectangle was taken beforehand here, so the last update rectangle stands in for the earlier
  // position.
  widenByTransform(APaper, APaper.LastUpdateRect(), *t);
  return true;
}

void doTransformEnd(TPaper& APaper, bool AApply) {
  TSelectTransform* t = APaper.FreeTransformer();
  if (t == nullptr) return;
  {
    TPaperWaitCursor wait;
    try {
      t->setMappingType(mmAnisotropic);
      sRect r = transformRect(*t);
      APaper.SetLastUpdateRect(r);
      if (AApply && t->modifyOriginal()) {
        // Only the four corners go; the mapping is the anisotropic one and the arithmetic the
        // newest generation.
        const TStdTransformPoints v = t->ViewMarkerPoints();
        // These values and the corners are copied out first because applyTransform frees the
        // running object before it returns; t must not be used after either event call.
        const Byte target = t->Target();
        const bool simple = t->isSimpleMove();
        const Integer perspective = t->PerspectiveRatio();
        // A selection target goes to the single form even with several layers selected, since
        // eventSelectedLayersTransform refuses it.
        if (target != ttSelection && APaper.SelectedMultipleLayers()) {
          std::vector<Integer> list;
          for (Integer i = 0; i < APaper.getLayerCount(); ++i)
            if (APaper.CanDragMoveLayerImage(i)) list.push_back(i);
          (void)eventSelectedLayersTransform(APaper, list, tmHomography, v.data(), 4, simple,
                                             target, mmAnisotropic, perspective, 3, true);
        } else {
          (void)eventFreeTransformEx(APaper, tmHomography, v.data(), 4, simple, target,
                                     mmAnisotropic, perspective, 3, true);
        }
      } else {
        // A cancel, or an apply with unchanged points, shows the original again, so the first
        // rectangle is joined to the present one.
        sRect first;
        t->calcFirstRect(first);
        unionRect(r, first);
        APaper.SetLastUpdateRect(r);
        t->transformCancel();
      }
    } catch (...) {
      // The transform ends however the apply went.
    }
  }
  // After an apply that ran through, the pointer is already null and this does nothing. It frees
  // the object after a cancel, an exception, or an apply refused by its argument checks.
  freeRunning(APaper);
  APaper.SetStopMergeFlag(false);
}

}  // namespace vg
