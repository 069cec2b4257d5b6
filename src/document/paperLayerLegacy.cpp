// The first generation's layer commands, which only the oldest recordings replay: a straight
// pen line, whole-layer and selection fills, rectangle and polygon fills and cuts (layers 0 to
// 23 only), the solo-visibility toggle, merging the visible layers of one mode, and dropping a
// layer's own undo history. Only the line records (its stroke events); none pushes document
// undo. Boxes and polygons from a recording are clipped to the layer or refused when empty.
#include <algorithm>
#include <limits>

#include "core/blendTable.h"
#include "document/paper.h"
#include "layers/layerBlendTable.h"

namespace vg {

namespace {

// The rectangle and polygon commands address the first generation's 24 layers.
constexpr Integer kLegacyLayerLimit = 24;

// The box clipped to the image; false when nothing of it is left (or it was empty).
bool clipLegacyBox(const CBlockVMTC& AImage, Integer AX, Integer AY, Integer AW, Integer AH,
                   sBox& ABox) {
  if (AW <= 0 || AH <= 0) return false;
  // The edges are computed in 64 bits, since AX + AW from a recording may exceed the Integer
  // range. For AX -5, AW 20 and an image 10 wide, the edges are 0 and 10.
  const Int64 x0 = std::max<Int64>(AX, 0), y0 = std::max<Int64>(AY, 0);
  const Int64 x1 = std::min<Int64>(Int64{AX} + AW, AImage.Width());
  const Int64 y1 = std::min<Int64>(Int64{AY} + AH, AImage.Height());
  if (x1 <= x0 || y1 <= y0) return false;
  // The edges become a position and a size. Both fit an Integer again because they now lie within
  // the image.
  ABox = {static_cast<Integer>(x0), static_cast<Integer>(y0), static_cast<Integer>(x1 - x0),
          static_cast<Integer>(y1 - y0)};
  return true;
}

// Every pixel of the box becomes the neutral colour of the layer's mode, opaque.
void cutLayerRect(CLayerData& ALayer, sBox ABox) {
  // The mode's colour may come with its own alpha, so that byte is replaced with 255.
  const Cardinal c = (getModeFillColor(ALayer.mode()) & 0x00FFFFFFu) | 0xFF000000u;
  ALayer.Image()->maskImage(&ABox, 0xFFFFFFFFu, c);
}

// The colour channels of every pixel of the box become the colour's; alpha stays.
void fillLayerRect(CBlockVMTC& AImage, sBox ABox, Cardinal AColor) {
  AImage.fillImage(&ABox, AColor);
}

Integer clampToInteger(Int64 v) {
  return static_cast<Integer>(std::clamp<Int64>(v, std::numeric_limits<Integer>::min(),
                                                std::numeric_limits<Integer>::max()));
}

}  // namespace

bool calcPolygonBoundsRect(const TPoint* APoints, Integer ACount, Integer& AX, Integer& AY,
                           Integer& AW, Integer& AH) {
  // The outputs are zeroed first, so a caller that ignores the false result reads an empty box and
  // not leftover values.
  AX = AY = AW = AH = 0;
  if (APoints == nullptr || ACount <= 0) return false;
  Integer minX = APoints[0].x, maxX = APoints[0].x, minY = APoints[0].y, maxY = APoints[0].y;
  for (Integer i = 1; i < ACount; ++i) {
    minX = std::min(minX, APoints[i].x);
    maxX = std::max(maxX, APoints[i].x);
    minY = std::min(minY, APoints[i].y);
    maxY = std::max(maxY, APoints[i].y);
  }
  // The box gets a margin of 2 on each side, hence + 4 on the size: x values from 10 to 20 give AX
  // 8 and AW 14, reaching to 22. The 64-bit sums are clamped, so extreme points can't wrap round.
  AX = clampToInteger(Int64{minX} - 2);
  AY = clampToInteger(Int64{minY} - 2);
  AW = clampToInteger(Int64{maxX} - minX + 4);
  AH = clampToInteger(Int64{maxY} - minY + 4);
  return true;
}

bool TPaper::legacyRectTarget(Integer AIndex) const {
  // The order matters: the index is proved valid before getLayer's result is used.
  return AIndex >= 0 && AIndex < kLegacyLayerLimit && isIndexValid(AIndex) &&
         getLayer(AIndex)->Image() != nullptr;
}

void TPaper::EventLayerLine(TFlowImage* AFlow, TStroke* AStroke, Integer AX1, Integer AY1,
                            Integer AX2, Integer AY2) {
  if (AFlow == nullptr || AStroke == nullptr || !isIndexValid(AStroke->DrawLayer())) return;
  const Single x1 = static_cast<Single>(AX1), y1 = static_cast<Single>(AY1);
  // The line is a complete stroke of one segment, and the steps depend on this order: the stroke
  // is begun, its two ends are set, it is drawn, and only then can its range be measured. The flow
  // is updated within that range before the stroke ends.
  EventStrokeBegin(AFlow, AStroke, x1, y1, 1.0f, true);
  AStroke->setStrokePos(x1, y1, 1.0f, static_cast<Single>(AX2), static_cast<Single>(AY2), 1.0f);
  Draw(AFlow, AStroke);
  sBox box;
  AStroke->GetMinimumStrokeRange(box);
  updateFlowBox(AFlow, AStroke, box);
  sBox written;
  EventStrokeEnd(AFlow, AStroke, written, true);
  if (CLayerData* ld = getLayer(AFlow->LayerIndex())) {
    // The caches follow the range measured before the stroke ended. The box that EventStrokeEnd
    // fills in is not used.
    ld->updateMipmapCaches(box, false);
    ld->updatePreview();
  }
}

void TPaper::kxFill(TFlowImage* AFlow, Integer AIndex, const TSelect& ASelect, Cardinal AColor) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || ld->Image() == nullptr) return;
  // Without a usable selection the whole layer takes the colour, and its alpha is forced to 255
  // whatever AColor carries. The flow isn't needed on this path.
  if (ASelect.disabled || ASelect.image == nullptr) {
    ld->Image()->PixelFill(AColor | 0xFF000000u);
    return;
  }
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  // The fill below paints into the flow's image 0 and not into the layer, so the flow is refreshed
  // first and the result is carried over by the second call, which passes true.
  RefreshFlow(flow, AIndex, false, false);
  TPoint pos{0, 0};
  // The box spans the whole layer, so the selection image alone decides where the colour lands.
  sBox box{0, 0, ld->Image()->Width(), ld->Image()->Height()};
  fillFlowCoverage(flow->getImage(0), ASelect.image.get(), &pos, &box, AColor, 255);
  RefreshFlow(flow, AIndex, true, false);
}

void TPaper::EventLayerFill(TFlowImage* AFlow, const TSelect& ASelect, Integer AIndex,
                            Cardinal AColor) {
  // A caller may pass no flow, in which case the paper's own one does the work.
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  if (isIndexValid(AIndex)) {
    CLayerData* ld = getLayer(AIndex);
    SetFlow(flow, AIndex, false);
    kxFill(flow, AIndex, ASelect, AColor);
    RefreshFlow(flow, AIndex, false, false);
    sRect r{0, 0, 0, 0};
    if (ASelect.image == nullptr || !ASelect.image->findRect(&r)) r = {0, 0, 0, 0};
    FLastUpdateRect = r;
    ld->updateMipmapCaches(r.x0, r.y0, r.x1, r.y1, true);
  }
  // This may stand outside the index check because AfterLayerEvent tests the index itself.
  AfterLayerEvent(AIndex);
}

void TPaper::AfterLayerEvent(Integer AIndex) {
  if (isIndexValid(AIndex)) updatePreview(AIndex);
}

// Cut and fill share this path. The colour comes as a pointer so that null can mean a cut while
// every colour value, 0 included, stays usable for a fill.
void TPaper::legacyRectCommand(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY,
                               Integer AW, Integer AH, const Cardinal* AColor) {
  if (!legacyRectTarget(AIndex)) return;
  CLayerData* ld = getLayer(AIndex);
  sBox box;
  // A box entirely outside the layer ends the command before the flow is set to another layer.
  if (!clipLegacyBox(*ld->Image(), AX, AY, AW, AH, box)) return;
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  SetFlow(flow, AIndex, false);
  if (AColor != nullptr)
    fillLayerRect(*ld->Image(), box, *AColor);
  else
    cutLayerRect(*ld, box);
  RefreshFlow(flow, AIndex, false, false);
  // The caches want edges where the box has sizes: x 8 with width 14 becomes 8 to 22.
  ld->updateMipmapCaches(box.x, box.y, box.x + box.w, box.y + box.h, true);
  AfterLayerEvent(AIndex);
}

void TPaper::EventLayerRectCut(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY,
                               Integer AW, Integer AH) {
  legacyRectCommand(AFlow, AIndex, AX, AY, AW, AH, nullptr);
}

void TPaper::EventLayerRectFill(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY,
                                Integer AW, Integer AH, Cardinal AColor) {
  legacyRectCommand(AFlow, AIndex, AX, AY, AW, AH, &AColor);
}

void TPaper::legacyPolyCommand(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                               const TPoint* APoints, Integer ACount, const Cardinal* AColor) {
  if (!legacyRectTarget(AIndex) || ASelect == nullptr || APoints == nullptr || ACount <= 0) return;
  // The polygon becomes the active selection, and the fill then works through it. If that fails
  // the command must stop, since the fill would otherwise use whatever selection is there, or
  // cover the whole layer if it is disabled.
  if (!ASelect->EventSelectPoly(static_cast<Integer>(ASelect->ActiveSelect()), APoints, ACount,
                                BM_EQL))
    return;
  // A cut is a fill with the neutral colour of the layer's mode, so both commands go through
  // EventLayerFill, which also sees to the caches and the preview.
  const Cardinal color = AColor != nullptr ? *AColor : getModeFillColor(getLayer(AIndex)->mode());
  EventLayerFill(AFlow, ASelect->Select(), AIndex, color);
  ASelect->EventSelectDisabled(0);
}

void TPaper::EventLayerPolyCut(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                               const TPoint* APoints, Integer ACount) {
  legacyPolyCommand(AFlow, AIndex, ASelect, APoints, ACount, nullptr);
}

void TPaper::EventLayerPolyFill(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                                const TPoint* APoints, Integer ACount, Cardinal AColor) {
  legacyPolyCommand(AFlow, AIndex, ASelect, APoints, ACount, &AColor);
}

void TPaper::EventEditUndoDisposeIndex(Integer AIndex) {
  if (CLayerData* ld = getLayer(AIndex)) ld->disposeUndo();
}

void TPaper::orgEventLayerVisibleFlip(Integer AIndex) {
  CLayerData* target = getLayer(AIndex);
  if (target == nullptr) return;
  // The target's old state is read once and given to all the others, while the target gets the
  // opposite. A hidden target thus ends up as the only visible layer, and a visible one is hidden
  // while the rest are shown. The others' former mixture of states is not kept.
  const bool v = target->Visible();
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (i != AIndex) getLayer(i)->setVisible(v);
  target->setVisible(!v);
  FLastUpdateRect = sizeToRect(m_paperSize);
}

// Hidden layers are ignored. The count covers the visible layers even when their modes differ, and
// AFirstMode is left untouched when nothing is visible, so it has meaning only with a count above
// 0.
bool TPaper::CanLayerCombine(TLayerMode& AFirstMode, Integer& AFirstLayer, Integer& ACount) const {
  ACount = 0;
  AFirstLayer = -1;
  bool same = true;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    const CLayerData* ld = getLayer(i);
    if (!ld->Visible()) continue;
    if (ACount++ == 0) {
      AFirstLayer = i;
      AFirstMode = ld->mode();
    } else if (ld->mode() != AFirstMode) {
      same = false;
    }
  }
  return same && ACount > 1;
}

bool TPaper::EventLayerCombine(TFlowImage* AFlow) {
  TLayerMode mode = LM_STD;
  Integer first = -1, count = 0;
  if (!CanLayerCombine(mode, first, count)) return false;
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  TMTC work(m_paperSize.x, m_paperSize.y);
  work.fillAll(0);
  CLayerData* base = getLayer(first);
  // Each round merges the next visible layer into the lowest one and deletes it. With layers 1, 3
  // and 4 visible, 3 goes into 1, the former 4 moves down to 3 and goes in next, and the count
  // runs 3, 2, 1.
  while (count > 1) {
    Integer next = first + 1;
    while (next < getLayerCount() && !getLayer(next)->Visible()) ++next;
    if (next >= getLayerCount()) break;
    CLayerData* upper = getLayer(next);
    // The work image still holds the previous round's result, so it is reset to the neutral colour
    // before the two layers are drawn, lower one first.
    maskImageWithModeColor(&work, mode);
    if (actPaintLevel == PAINT_LEVEL_kX1) {
      base->oldBltTo(&work, 0, 0);
      upper->oldBltTo(&work, 0, 0);
    } else {
      base->bltTo(&work, 0, 0);
      upper->bltTo(&work, 0, 0);
      work.setAlphaAll(255);
    }
    bltToLayer(first, &work, 0, 0, 255);
    // The merged picture now stands for both layers, so the base's former opacity must not weaken
    // it again.
    base->setOpacity(255);
    chkOldMaskMode(first, mode);
    // The deleted layer lies above the base, so first and the base pointer stay valid. Passing
    // false keeps the deletion out of the undo history.
    EventLayerDelete(flow, next, false);
    base->updateMipmapCaches(false);
    base->updatePreview();
    sRect r;
    base->getLayerRect(&r);
    FLastUpdateRect = r;
    // The recount writes to copies, so mode and first keep their values for the next round. Only
    // the count is wanted, and it ends the loop at 1.
    TLayerMode m = mode;
    Integer f = first;
    CanLayerCombine(m, f, count);
  }
  EventLayerActive(flow, 0, emLayerImage);
  return true;
}

}  // namespace vg
