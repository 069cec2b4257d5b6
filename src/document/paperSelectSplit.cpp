// The selected part of a layer made a layer of its own (copied, or cut out of the source),
// the edit menu's cut of the selected part, and drawn text turned into the selection.
#include <cstdlib>
#include <new>

#include "core/exUtils2.h"
#include "document/paper.h"
#include "document/undoData.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"
#include "layers/maskedArea.h"

namespace vg {

namespace {

constexpr Integer kSplitCode = 11;
constexpr Integer kSplitDataCode = 24;
constexpr Integer kCutLayerCode = 9;

// The alpha bytes of a whole layer image, row by row, in a block from std::malloc (the split's
// undo record holds it as a byte plane of the image's size and frees it with std::free).
PByte captureAlphaPlane(const CBlockVMTC* AImage) {
  const Integer w = AImage->Width(), h = AImage->Height();
  const std::size_t bytes = std::size_t(w) * std::size_t(h);
  auto* p = static_cast<PByte>(std::malloc(bytes != 0 ? bytes : 1));
  if (p == nullptr) return nullptr;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      p[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          static_cast<Byte>(AImage->PixelGet(x, y) >> 24);
  return p;
}

// Writes a plane taken by captureAlphaPlane back and redraws the layer's levels and preview.
void restoreAlphaPlane(CLayerData* ALayer, PByte APlane) {
  CBlockVMTC* img = ALayer->Image();
  SByteImage b{img->Width(), img->Height(), APlane};
  const sBox whole{0, 0, b.width, b.height};
  restoreByteImageAlpha(&b, img, &whole);
  ALayer->updateMipmapCaches(true);
  ALayer->updatePreview();
}

// The larger left and top, the smaller right and bottom (left not below right when they miss).
sRect meetSelectionRects(const sRect& a, const sRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

bool TPaper::canSplitLayerWithMask() const {
  const CLayerData* ld = getLayer(ActiveLayer());
  return bEnbMask && ld != nullptr && ld->Visible() && ld->LayerType() == ltRaster &&
         hasActiveMaskImage();
}

// The used rectangle of the selection met with the layer's; empty when either has none.
sRect TPaper::selectionOnLayer(Integer AIndex, const CMaskData* AMask) {
  sRect used{}, layer{};
  if (!AMask->getMaskEnbRect(&used) || !calcLayerRect(AIndex, &layer, false)) return {};
  return meetSelectionRects(used, layer);
}

bool TPaper::eventSelectSplitLayer(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                   Integer AVer, bool ACopy, bool AUndo) {
  if (AMaskIndex == -1) AMaskIndex = FMaskMngr->getCurIndex();
  const CMaskData* sel = FMaskMngr->getMask(AMaskIndex);
  CLayerData* ld = getLayer(AIndex);
  if (!maskHasImage(sel) || !bEnbMask || ld == nullptr || !ld->Visible() || ld->isSetEntry())
    return false;
  // The new entry must fit in the list before anything changes.
  if (!layerMngr->canAddLayer()) return false;
  FLastUpdateRect = selectionOnLayer(AIndex, sel);
  TWaitCursor wait;
  PByte saved = nullptr;
  Integer at = -1;
  CLayerData* made = nullptr;
  try {
    saved = captureAlphaPlane(ld->Image());
    if (saved == nullptr) throw std::bad_alloc();
    std::unique_ptr<CLayerData> part = copyMaskedArea(ld, sel);
    if (part == nullptr) {
      std::free(saved);
      return false;
    }
    made = part.get();
    at = layerMngr->insertLayer(AIndex + 1, std::move(part));
    if (at < 0) {
      std::free(saved);
      return false;
    }
    if (!ACopy) cutMaskedArea(ld, sel, AVer);
  } catch (const std::bad_alloc&) {
    // Back as it was: the new entry out, the source's alpha restored.
    if (at >= 0) layerMngr->removeAt(at).reset();
    if (saved != nullptr) restoreAlphaPlane(ld, saved);
    std::free(saved);
    err_memHandler();
    return false;
  }
  if (AUndo) {
    if (eventRecorder != nullptr) {
      if (AVer == 0)
        eventRecorder->pushEventSelectCmd(AIndex, AMaskIndex, kSplitCode);
      else if (AVer == 1)
        eventRecorder->pushEventSelectCmdData2(AIndex, AMaskIndex,
                                               Cardinal(AVer & 0xFFFF) | (ACopy ? 0x10000u : 0u), 0,
                                               kSplitDataCode);
    }
    // The saved alpha goes to the record once it stands (a push that fails part-way must not
    // free it as well).
    if (pushUndo(TUndoObject::of(made), udcnComplexSplitWithMask, AIndex, ld->getUniqueID(),
                 AMaskIndex, 0, TUndoObject()))
      if (CUndoData* rec = undoMngrEx->getTopUndo(); rec != nullptr) {
        rec->dataPtr = TUndoObject::block(
            saved, std::size_t(ld->Image()->Width()) * std::size_t(ld->Image()->Height()));
        saved = nullptr;
      }
  }
  EventLayerActive(AFlow, at, emLayerImage);
  std::free(saved);
  return true;
}

bool TPaper::eventEditCutLayer(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo) {
  if (AMaskIndex == -1) AMaskIndex = FMaskMngr->getCurIndex();
  const CMaskData* sel = FMaskMngr->getMask(AMaskIndex);
  CLayerData* ld = getLayer(AIndex);
  if (!maskHasImage(sel) || !bEnbMask || ld == nullptr || ld->isSetEntry()) return false;
  sRect r{};
  sel->getMaskEnbRect(&r);
  FLastUpdateRect = selectionOnLayer(AIndex, sel);
  const TPoint vp = ld->ViewPos();
  const sBox box{r.x0 + vp.x, r.y0 + vp.y, rectW(r), rectH(r)};
  TWaitCursor wait;
  // A cut that fails part-way is taken back: nothing changes and nothing is recorded.
  PByte saved = nullptr;
  bool pushed = false;
  try {
    saved = captureAlphaPlane(ld->Image());
    if (saved == nullptr) throw std::bad_alloc();
    if (AUndo) pushed = pushUndo(ld, box, udcnAlphaFill);
    cutMaskedArea(ld, sel, 0);
  } catch (const std::bad_alloc&) {
    if (saved != nullptr) restoreAlphaPlane(ld, saved);
    if (pushed) undoMngrEx->popUndo();
    std::free(saved);
    err_memHandler();
    return false;
  }
  std::free(saved);
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventLayerCmd(AIndex, AMaskIndex, kCutLayerCode);
  EventLayerActive(AFlow, AIndex, emLayerImage);
  return true;
}

bool TPaper::eventSelectText(TFlowImage* AFlow, Integer AIndex, const sBox*, bool AUndo) {
  const CLayerData* ld = getLayer(AIndex);
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || alpha == nullptr) return false;
  TWaitCursor wait;
  // A replay combines as new: the keys held while it plays are not the writer's.
  const eMaskAddType mat = AUndo ? getMaskAddType() : matNew;
  const CBlockVMTC* img = ld->Image();
  PMaskData old;
  bool ok = false;
  try {
    const Integer cur = FMaskMngr->getCurIndex();
    if (alpha->Width() >= img->Width() && alpha->Height() >= img->Height() &&
        FMaskMngr->replaceMask(cur, alpha, {img->Width(), img->Height()}, ld->ViewPos(), old,
                               mat)) {
      ok = true;
      if (AUndo)
        pushSelectionUndo(*this, old, udcnMaskReplace, AIndex, cur, activeMaskID(*FMaskMngr), 0);
      EnableSelection();
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  alpha->PixelFill(0);
  return ok;
}

}  // namespace vg
