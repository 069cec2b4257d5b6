// The bucket fill and the magic wand: a click searched with the flood fill engine in the
// layer, its mask or the visible image, the area written as coverage into the flow alpha, then
// painted, erased or made the selection. Only the click and its parameters are recorded; a
// replay searches again.
#include <algorithm>
#include <new>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/exUtils.h"
#include "document/floodFill.h"
#include "document/paper.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"

namespace vg {

namespace {

// Fill and erase share one method and differ in the recorded event by these codes.
constexpr Integer kFloodFillCode = 7;
constexpr Integer kFloodEraseCode = 8;
constexpr Integer kMagicWandCode = 9;

// Tolerances, recorded ones included, are kept to a byte.
Integer clampTolerance(Integer t) { return std::clamp(t, 0, 255); }

// A target argument counts by its low byte.
bool targetFlag(Integer t) { return (t & 0xFF) != 0; }

// The far edges are outside: on a paper 800 wide, x may run from 0 to 799.
bool clickOnPaper(TPoint ASource, sSize APaper) {
  return ASource.x >= 0 && ASource.y >= 0 && ASource.x < APaper.x && ASource.y < APaper.y;
}

}  // namespace

// Chooses the pixel setters for the stroke and, if strokeMngr6 exists, for its surface too, with
// the stroke's protect flag, so that both paint under the same rule.
void TPaper::prepareFillSetters(TStroke* AStroke) {
  selectPixelSetters(*AStroke);
  if (strokeMngr6 != nullptr)
    selectPixelSetters(strokeMngr6->PenSurface(), AStroke->m_bProtectMask);
}

// Builds the picture that the search runs on, always in paper size and paper coordinates: the
// visible image if ATarget is set, otherwise the layer's text or its pixels. The caller owns the
// result. Null means a missing layer or view, an empty paper or an image that could not be set up.
std::unique_ptr<TMTC> TPaper::makeViewImage2(Integer AIndex, bool ATarget) const {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || m_paperSize.x <= 0 || m_paperSize.y <= 0) return nullptr;
  auto img = std::make_unique<TMTC>(m_paperSize.x, m_paperSize.y);
  if (!img->isEnable()) return nullptr;
  // Areas that the source does not cover keep this value, so the search still finds defined pixels
  // beyond the edge of a small layer.
  img->fillAll(0x000000FF);
  if (ATarget) {
    const TTC* view = VRAM();
    if (view == nullptr || !view->isEnable()) return nullptr;
    TPoint at{0, 0};
    sBox box{0, 0, view->Width(), view->Height()};
    img->copyArea(view, &at, &box);
  } else if (ld->isTextLayer()) {
    const TMTC* text = ld->TextImages(0);
    if (text != nullptr && text->isEnable()) {
      TPoint at = ld->textBoxOrg();
      sBox box{0, 0, text->Width(), text->Height()};
      img->copyArea(text, &at, &box);
    }
  } else if (ld->Image() != nullptr) {
    TPoint at{0, 0};
    // The source box starts at the view position, so the layer pixel at ViewPos lands on paper
    // point (0, 0).
    sBox box{ld->ViewPos().x, ld->ViewPos().y, m_paperSize.x, m_paperSize.y};
    ld->Image()->CopyToEx(img.get(), &at, &box);
  }
  return img;
}

// The counterpart of makeViewImage2 for the layer's mask. Paper outside the mask's own image gets
// the default mask value.
std::unique_ptr<TChannel> TPaper::makeViewMask(Integer AIndex, bool /*ATarget*/) const {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || !ld->HasLayerMask() || ld->LayerMask() == nullptr) return nullptr;
  if (m_paperSize.x <= 0 || m_paperSize.y <= 0) return nullptr;
  auto ch = std::make_unique<TChannel>(m_paperSize.x, m_paperSize.y);
  if (!validChannel(ch.get())) return nullptr;
  ch->PixelFill(ld->DefaultMaskValue());
  TPoint at{0, 0};
  sBox box{ld->MaskViewPos().x, ld->MaskViewPos().y, m_paperSize.x, m_paperSize.y};
  ld->LayerMask()->copyTo(ch.get(), &at, &box, false);
  return ch;
}

// Takes the click in layer coordinates, checks it, searches the area into the flow's alpha and
// lets __eventFloodFill paint it. AClick is changed on the way: the search needs it in paper
// coordinates.
bool TPaper::eventFloodFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                            bool AErase, bool AUndo, Integer ATarget, Integer ALimit) {
  CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr || AFlow->getMask(0) == nullptr) return false;
  TWaitCursor wait;
  SetFlow(AFlow, AIndex, false);
  const TPoint vp = ld->ViewPos();
  // A click off the paper is refused before anything is sampled, also when a selection
  // reaches there.
  if (!clickOnPaper({AClick.x - vp.x, AClick.y - vp.y}, m_paperSize)) return false;
  const CMaskData* md = getActiveMaskData();
  const bool selected = md != nullptr && md->hasMask();
  if (selected) {
    // The click goes from layer to paper to selection coordinates: x 130 with a layer view of 30
    // and a selection view of 5 gives 105.
    const TPoint sp{AClick.x + md->viewPos().x - vp.x, AClick.y + md->viewPos().y - vp.y};
    sRect r;
    if (!md->Image()->findRect(&r)) return false;
    // The bounds are tested before the single pixel is read. A click on an unselected pixel is
    // refused even inside the bounds.
    if (sp.x < r.x0 || sp.x >= r.x1 || sp.y < r.y0 || sp.y >= r.y1) return false;
    if (md->Image()->pixelGet2(sp.x, sp.y, 0) == 0) return false;
  }
  // Negative arguments mean the user's settings. The resolved values are passed on and recorded,
  // so a replay does not depend on the settings in force at that time.
  const Integer target = ATarget < 0 ? FSettings->fillTarget() : ATarget;
  // Clamped before the cast to Byte further down, where 300 would otherwise wrap to 44.
  const Integer limit = clampTolerance(ALimit < 0 ? FSettings->fillLimit() : ALimit);
  try {
    std::unique_ptr<TMTC> image;
    std::unique_ptr<TChannel> mask;
    TPoint offset{0, 0};
    // The mask is searched only when it is being edited and the target is not the visible image.
    // In the other cases an image is searched, though the offset still follows the plane being
    // edited, since that is where the coverage will be applied.
    if (FEditMode == emLayerMask && !targetFlag(target)) {
      mask = makeViewMask(AIndex, false);
      offset = ld->MaskViewPos();
    } else {
      image = makeViewImage2(AIndex, targetFlag(target));
      if (FEditMode == emLayerImage) offset = vp;
      if (FEditMode == emLayerMask) offset = ld->MaskViewPos();
    }
    if (image == nullptr && mask == nullptr) return false;
    const sRect paper{0, 0, m_paperSize.x, m_paperSize.y};
    std::unique_ptr<CQLFloodFiller> filler;
    if (selected)
      filler = std::make_unique<CQLFloodFillerWithMask>(image.get(), mask.get(), AFlow->getMask(0),
                                                        offset, md->viewPos(), paper, Byte(limit),
                                                        md->Image());
    else
      filler = std::make_unique<CQLFloodFiller>(image.get(), mask.get(), AFlow->getMask(0), offset,
                                                paper, Byte(limit));
    // Coverage left by an earlier command would otherwise be painted along with the new area.
    AFlow->getMask(0)->PixelFill(0);
    filler->FIsAntiAlias = AAntiAlias;
    AClick = {AClick.x - vp.x, AClick.y - vp.y};
    if (!filler->FloodFill(AClick)) {
      // A search that fails gives the caller its click back in layer coordinates.
      AClick = {AClick.x + vp.x, AClick.y + vp.y};
      return false;
    }
    return __eventFloodFill(AFlow, AIndex, AClick, AAntiAlias, AErase, AUndo, target, limit);
  } catch (const std::bad_alloc&) {
    err_memHandler();
  }
  return false;
}

// Second half of the fill: expects the found coverage in the flow's alpha and the click in paper
// coordinates, and applies the coverage to the image or the mask, depending on FEditMode.
bool TPaper::__eventFloodFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                              bool AErase, bool AUndo, Integer ATarget, Integer ALimit) {
  CLayerData* ld = getLayer(AIndex);
  TStroke* stroke = getActiveStroke();
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || stroke == nullptr || alpha == nullptr) return false;
  SetFlow(AFlow, AIndex, false);
  prepareFillSetters(stroke);
  stroke->SetDrawLayer(AIndex);
  sRect r;
  // No coverage means nothing to paint, so the call ends before an undo record or event is made.
  if (!alpha->findRect(&r)) return false;
  const sBox box = rectToBox(r);
  // The update rectangle is left on every way out.
  struct LastRect {
    // The rectangle and the view position of the edited plane are copied when the object is built,
    // so later steps cannot change what is reported. Returns above this point leave the old update
    // rectangle.
    TPaper& paper;
    sRect r;
    TPoint by;
    ~LastRect() { paper.FLastUpdateRect = {r.x0 - by.x, r.y0 - by.y, r.x1 - by.x, r.y1 - by.y}; }
  } last{*this, r, FEditMode == emLayerMask ? AFlow->MaskViewPos() : AFlow->ViewPos()};
  if (AUndo) {
    // The event holds the click in layer coordinates, because a replay goes through
    // eventFloodFill, which subtracts the view position again: 100 on the paper with a view of 30
    // is recorded as 130.
    AClick = {AClick.x + ld->ViewPos().x, AClick.y + ld->ViewPos().y};
    if (eventRecorder != nullptr)
      eventRecorder->pushEventFillClick(AIndex, AClick, ATarget, clampTolerance(ALimit), AAntiAlias,
                                        0, AErase ? kFloodEraseCode : kFloodFillCode);
    // The box is saved before painting, while the pixels are still the old ones. Image and mask
    // have their own record kinds.
    if (FEditMode == emLayerImage) pushUndo(ld, box, udcnImageBox);
    if (FEditMode == emLayerMask) pushUndo(ld, box, udcnImageMaskBox);
  }
  if (FEditMode == emLayerImage) {
    if (AErase)
      flowBltAlphaEraseMask(AFlow, stroke, box);
    else
      flowBltAlphaStd(AFlow, stroke, box);
    RefreshFlow(AFlow, AIndex, r, true);
    ld->updateMipmapCaches(box, true);
  } else if (FEditMode == emLayerMask && ld->LayerMask() != nullptr) {
    // Source point and target box start at the same position, as the flow's alpha and the mask
    // share coordinates here. The stroke's opacity sets the strength.
    TPoint at = box.pos();
    sBox dst = box;
    ld->LayerMask()->effectFromChannel(alpha, &at, &dst, AErase, Byte(stroke->OpaqueDWORD()),
                                       ld->DefaultMaskValue());
    RefreshFlow(AFlow, AIndex, r, false);
    ld->UpdateMaskMipmapCaches(box);
    ld->UpdateMaskPreview();
  }
  updatePreview(AIndex);
  return true;
}

// Searches like eventFloodFill, but without asking whether the click lies in the current
// selection, because the result is combined with that selection according to AMat.
bool TPaper::eventMagicWand2(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                             bool AAntiAlias, bool AUndo, Integer ATarget, Integer ALimit) {
  CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr || AFlow->getMask(0) == nullptr) return false;
  TWaitCursor wait;
  SetFlow(AFlow, AIndex, false);
  const TPoint vp = ld->ViewPos();
  if (!clickOnPaper({AClick.x - vp.x, AClick.y - vp.y}, m_paperSize)) return false;
  const Integer target = ATarget < 0 ? FSettings->wandTarget() : ATarget;
  const Integer limit = clampTolerance(ALimit < 0 ? FSettings->wandLimit() : ALimit);
  try {
    std::unique_ptr<TMTC> image;
    std::unique_ptr<TChannel> mask;
    if (FEditMode == emLayerMask && !targetFlag(target))
      mask = makeViewMask(AIndex, false);
    else
      image = makeViewImage2(AIndex, targetFlag(target));
    if (image == nullptr && mask == nullptr) return false;
    // The layer's view position is the offset in both edit modes, matching the ViewPos that
    // __eventMagicWand2 gives to replaceMask with the coverage.
    CQLFloodFiller filler(image.get(), mask.get(), AFlow->getMask(0), vp,
                          {0, 0, m_paperSize.x, m_paperSize.y}, Byte(limit));
    AFlow->getMask(0)->PixelFill(0);
    filler.FIsAntiAlias = AAntiAlias;
    AClick = {AClick.x - vp.x, AClick.y - vp.y};
    if (!filler.FloodFill(AClick)) {
      AClick = {AClick.x + vp.x, AClick.y + vp.y};
      return false;
    }
    return __eventMagicWand2(AFlow, AIndex, AClick, AMat, AAntiAlias, AUndo, target, limit);
  } catch (const std::bad_alloc&) {
    err_memHandler();
  }
  return false;
}

// Second half of the wand: turns the coverage in the flow's alpha into the current selection, then
// records and stores undo.
bool TPaper::__eventMagicWand2(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                               bool AAntiAlias, bool AUndo, Integer ATarget, Integer ALimit) {
  CLayerData* ld = getLayer(AIndex);
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || alpha == nullptr || ld->Image() == nullptr) return false;
  // The flow is bound to the layer again on every way out.
  struct Rebind {
    // Built after the null checks, so those early returns do not touch the flow.
    TPaper& paper;
    TFlowImage* flow;
    Integer index;
    ~Rebind() { paper.SetFlow(flow, index, true); }
  } rebind{*this, AFlow, AIndex};
  PMaskData old;
  const CBlockVMTC* img = ld->Image();
  // The previous selection comes back in old, which the undo below needs. A refusal returns before
  // anything is recorded.
  if (!FMaskMngr->replaceMask(FMaskMngr->getCurIndex(), alpha, {img->Width(), img->Height()},
                              ld->ViewPos(), old, AMat))
    return false;
  if (AUndo) {
    // Back to layer coordinates for the event, as eventMagicWand2 subtracts the view position on a
    // replay.
    AClick = {AClick.x + ld->ViewPos().x, AClick.y + ld->ViewPos().y};
    if (eventRecorder != nullptr)
      eventRecorder->pushEventFillClick(AIndex, AClick, ATarget, clampTolerance(ALimit), AAntiAlias,
                                        Byte(AMat), kMagicWandCode);
    pushSelectionUndo(*this, old, udcnMaskReplace, AIndex, FMaskMngr->getCurIndex(),
                      activeMaskID(*FMaskMngr), 0);
  }
  EnableSelection();
  return true;
}

}  // namespace vg
