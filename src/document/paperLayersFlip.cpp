// Several layers mirrored or turned as one group about the common bounds of their raster
// content: every listed raster layer with content is rebuilt, grown where its new place leaves
// its old image, and the old layers go to the undo record. The members differ only by the row
// of the table below; the older generation's rebuilt layers keep only their title. Every new
// layer is made before the first one replaces its layer, so a command that cannot be made
// leaves the document as it was.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/groupTurn.h"
#include "layers/areaFlip.h"

namespace vg {

namespace {

// The values index kGroupTurnRows by position and travel as a plain Integer through
// EventMultipleLayersTurn, so the order here and the order of the rows must change together.
enum class eGroupTurn : Byte { FlipLR, FlipTB, Rotate90, Rotate180, Rotate270 };

// Both generations share the undo name and differ in the event code. A flip inside a selection
// records the code plus one, so 145 and 147 follow from 144 and 146, and 133 and 135 from the
// older 132 and 134.
struct SGroupTurnRow {
  eGroupTurn turn;
  Byte code;       // the event's code
  Byte olderCode;  // the code of the older generation
  udCmdName undo;
};

// clang-format off
constexpr SGroupTurnRow kGroupTurnRows[] = {
    {eGroupTurn::FlipLR,    144, 132, udcnComplexFlipSelectedLayersHorizontally},
    {eGroupTurn::FlipTB,    146, 134, udcnComplexFlipSelectedLayersVertically},
    {eGroupTurn::Rotate90,  148, 136, udcnComplexRotateSelectedLayers90},
    {eGroupTurn::Rotate180, 149, 138, udcnComplexRotateSelectedLayers180},
    {eGroupTurn::Rotate270, 150, 140, udcnComplexRotateSelectedLayers270},
};
// clang-format on

const SGroupTurnRow& groupTurnRow(eGroupTurn t) { return kGroupTurnRows[static_cast<int>(t)]; }

// The far edges are exclusive, so a zeroed rectangle is empty. That is how a layer that takes no
// part is marked in the list gatherTurnGroup fills.
bool isTurnRectEmpty(const sRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

bool isQuarterTurn(eGroupTurn t) { return t == eGroupTurn::Rotate90 || t == eGroupTurn::Rotate270; }

}  // namespace

// Swaps the sides of R about its centre. cx and cy are twice the centre, which leaves halves when
// the sides differ in parity. {0,0,5,2} gives x from 1.5 to 3.5 and y from -1.5 to 3.5, rounded to
// {1,-1,3,4}, which is 2 wide and 5 high. Both edges of an axis round the same way, so the size is
// exact.
sRect turnedGroupRect(const sRect& R) {
  const double w = double(R.x1) - R.x0, h = double(R.y1) - R.y0;
  const double cx = double(R.x0) + R.x1, cy = double(R.y0) + R.y1;
  const double x0 = (cx - h) / 2, x1 = (cx + h) / 2, y0 = (cy - w) / 2, y1 = (cy + w) / 2;
  // The wider side takes the floor across and the ceiling down, the other way otherwise.
  if (w > h)
    return {Integer(std::floor(x0)), Integer(std::ceil(y0)), Integer(std::floor(x1)),
            Integer(std::ceil(y1))};
  // Rounding the opposite way here makes a second quarter turn undo the shift of the first:
  // {1,-1,3,4} gives x from -0.5 to 4.5 and y from 0.5 to 2.5, which rounds back to {0,0,5,2}. A
  // square R has no halves to round.
  return {Integer(std::ceil(x0)), Integer(std::floor(y0)), Integer(std::ceil(x1)),
          Integer(std::floor(y1))};
}

// Finds where a member r of the group R lands by carrying its margins within R over to the new
// bounds. T is used by the quarter turns alone and has to come from turnedGroupRect(R), or the
// sizes no longer match.
sRect groupTurnDestination(Integer ATurn, const sRect& r, const sRect& R, const sRect& T) {
  switch (static_cast<eGroupTurn>(ATurn)) {
    case eGroupTurn::FlipLR:
      // Mirrors about the middle of R: with R from 0 to 10, a member from 2 to 5 lands on 5 to 8.
      return {R.x0 + R.x1 - r.x1, r.y0, R.x0 + R.x1 - r.x0, r.y1};
    case eGroupTurn::FlipTB:
      return {r.x0, R.y0 + R.y1 - r.y1, r.x1, R.y0 + R.y1 - r.y0};
    case eGroupTurn::Rotate90:
      // The bottom margin becomes the left one and the left margin the top one. With R {0,0,5,2},
      // T {1,-1,3,4} and r {0,0,2,1} the result is {2,-1,3,1}, the 2 by 1 member now 1 by 2.
      return {T.x0 + (R.y1 - r.y1), T.y0 + (r.x0 - R.x0), T.x1 - (r.y0 - R.y0),
              T.y1 - (R.x1 - r.x1)};
    case eGroupTurn::Rotate180:
      return {R.x0 + (R.x1 - r.x1), R.y0 + (R.y1 - r.y1), R.x1 - (r.x0 - R.x0),
              R.y1 - (r.y0 - R.y0)};
    case eGroupTurn::Rotate270:
      // The reverse quarter turn: the top margin becomes the left one and the right margin the top
      // one.
      return {T.x0 + (r.y0 - R.y0), T.y0 + (R.x1 - r.x1), T.x1 - (R.y1 - r.y1),
              T.y1 - (r.x0 - R.x0)};
  }
  // Reached only for a value outside the five turns; the member then stays in place.
  return r;
}

// Makes the new raster layer with an image large enough for both the old image and AArea, which is
// in paper coordinates. No pixels are copied here; the callers' flip and rotate functions fill it.
// Null means the old layer has no image, a side would exceed kMaxLayerSide, or the layer could not
// be created.
std::unique_ptr<CLayerData> TPaper::makeTurnedLayer(CLayerData* AOld, const sRect& AArea,
                                                    bool AKeepAttributes) const {
  const CBlockVMTC* img = AOld->Image();
  if (img == nullptr) return nullptr;
  const TPoint v = AOld->ViewPos();
  // The old image starts at minus ViewPos on the paper. With ViewPos 10, a width of 100 and an
  // AArea from -20 to 30, the new image runs from -20 to 90, so it is 110 wide and its ViewPos
  // becomes 20. The 64-bit sums keep extreme positions from overflowing before the size test.
  const Int64 ex0 = std::min<Int64>(-Int64{v.x}, AArea.x0);
  const Int64 ey0 = std::min<Int64>(-Int64{v.y}, AArea.y0);
  const Int64 ex1 = std::max<Int64>(Int64{img->Width()} - v.x, AArea.x1);
  const Int64 ey1 = std::max<Int64>(Int64{img->Height()} - v.y, AArea.y1);
  if (ex1 - ex0 > kMaxLayerSide || ey1 - ey0 > kMaxLayerSide) return nullptr;
  auto ld = std::make_unique<CLayerData>(AOld->getIndex(), false);
  if (!ld->createLayer(Integer(ex1 - ex0), Integer(ey1 - ey0),
                       std::max(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y),
                       AOld->mode(), ltRaster))
    return nullptr;
  if (AKeepAttributes)
    ld->copyAttr(AOld, true);
  else
    ld->setCaption(AOld->Caption());
  // Type, view position and view size are set after copyAttr, so the values for the grown image
  // are the ones that remain.
  ld->setLayerType(ltRaster);
  ld->setViewPos({Integer(-ex0), Integer(-ey0)});
  ld->setViewSize(AOld->viewSize());
  return ld;
}

// Fills AOwn with one slot per layer of the document, left empty for layers that are unlisted, not
// raster or without content. AGroup is written only when a member is found, so it means nothing to
// the caller after false. The indices must already be checked, since getLayer's result is used
// directly.
bool TPaper::gatherTurnGroup(const std::vector<Integer>& AIndexList, std::vector<sRect>& AOwn,
                             sRect& AGroup) {
  AOwn.assign(std::size_t(getLayerCount()), sRect{});
  bool found = false;
  for (const Integer i : AIndexList) {
    sRect r;
    if (getLayer(i)->LayerType() != ltRaster || !calcLayerRect(i, &r, false) || isTurnRectEmpty(r))
      continue;
    AOwn[std::size_t(i)] = r;
    if (found) {
      unionRect(AGroup, r);
    } else {
      AGroup = r;
      found = true;
    }
  }
  return found;
}

// Mirrors the selection and the selected part of each listed raster layer about the selection's
// own rectangle S. A negative AMaskIndex means the current selection; the event stores the index
// as given, while the undo record stores the one it resolved to.
bool TPaper::EventMultipleLayersFlipInSelection(bool AVertical,
                                                const std::vector<Integer>& AIndexList,
                                                Integer AMaskIndex, bool AOlder, bool AUndo) {
  const eGroupTurn turn = AVertical ? eGroupTurn::FlipTB : eGroupTurn::FlipLR;
  const SGroupTurnRow& row = groupTurnRow(turn);
  if (!isLayerIndexListValid(AIndexList)) return false;
  const Integer sel = AMaskIndex < 0 ? FMaskMngr->getCurIndex() : AMaskIndex;
  const CMaskData* md = FMaskMngr->getMask(sel);
  sRect S{};
  if (md == nullptr || !md->hasMask() || !md->getMaskEnbRect(&S) || isTurnRectEmpty(S))
    return false;
  const Integer n = getLayerCount();
  std::vector<sRect> own;
  sRect R{};
  // R covers the layers' content and the selection together, because the strips below are cut to
  // R. Without any layer content R is just S, and the selection alone is mirrored.
  if (gatherTurnGroup(AIndexList, own, R))
    unionRect(R, S);
  else
    R = S;
  auto slots = std::make_unique<CLayerMngr::TLayerList>();
  std::unique_ptr<CMaskData> flipped;
  try {
    // The selection first: mirrored within its own used rectangle.
    const CBlockVCH* mimg = md->Image();
    flipped = std::make_unique<CMaskData>(md->getIndex());
    if (!flipped->createMask(mimg->Width(), mimg->Height())) return false;
    flipped->setCaption(md->Caption());
    flipped->setViewPos(md->viewPos());
    const Integer me = mimg->BLOCK_UNIT;
    // The strip spans the whole used rectangle along the mirrored axis and one block across it.
    TChannel maskStrip(AVertical ? me : S.x1 - S.x0, AVertical ? S.y1 - S.y0 : me);
    if (!maskStrip.isEnable()) return false;
    if (AVertical)
      flipped->flipTBFrom(md, &maskStrip, S);
    else
      flipped->flipLRFrom(md, &maskStrip, S);
    flipped->updateMipmap();
    const sSize preview = FMaskMngr->MaxPreviewSize();
    flipped->makePreview(m_paperSize.x, m_paperSize.y, preview.x, preview.y);
    // Then every listed raster layer with content, about S within the strip of R.
    slots->resize(std::size_t(n));
    const Integer e = getLayer(ActiveLayer())->Image()->BLOCK_UNIT;
    const Integer w = AVertical ? e : R.x1 - R.x0, h = AVertical ? R.y1 - R.y0 : e;
    TMTC strip(w, h);
    TChannel stripCh(w, h);
    if (!strip.isEnable() || !stripCh.isEnable()) return false;
    for (Integer i = 0; i < n; ++i) {
      if (isTurnRectEmpty(own[std::size_t(i)])) continue;
      CLayerData* old = getLayer(i);
      // The image has to cover S, since mirrored pixels can land anywhere in the selection, even
      // where the old image did not reach.
      std::unique_ptr<CLayerData> ld = makeTurnedLayer(old, S, !AOlder);
      if (ld == nullptr) return false;
      const bool done = AVertical
                            ? flipLayerAreaTBWithMask(ld.get(), old, md, &strip, &stripCh, R, S)
                            : flipLayerAreaLRWithMask(ld.get(), old, md, &strip, &stripCh, R, S);
      if (!done) return false;
      ld->updateMipmapCaches(true);
      ld->updatePreview();
      (*slots)[std::size_t(i)] = std::move(ld);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Each slot hands over its new layer and takes back the one it replaced, so after the loop slots
  // holds the old layers at their own indices, ready for the undo record. Slots of untouched
  // layers stay null.
  for (Integer i = 0; i < n; ++i)
    if ((*slots)[std::size_t(i)] != nullptr)
      (*slots)[std::size_t(i)] =
          layerMngr->__replaceLayerData(i, std::move((*slots)[std::size_t(i)]));
  std::unique_ptr<CMaskData> was = FMaskMngr->replaceAt(sel, std::move(flipped));
  bool ok = true;
  if (AUndo) {
    eventRecorder->pushEventLayersCmd((AOlder ? row.olderCode : row.code) + 1, ActiveLayer(),
                                      AIndexList, AMaskIndex);
    ok = pushUndo(TUndoObject::of(slots.get(), &layerListBytes), row.undo, ActiveLayer(), sel, 0, 0,
                  rectToBox(R), TUndoObject::of(was.get()));
    // Once pushed, the record owns the old layers and the old selection. If the push fails, both
    // are freed on return, and false is returned although the flip has taken place.
    if (ok) {
      (void)slots.release();
      (void)was.release();
    }
  }
  FLastUpdateRect = S;
  SetFlow(FFlowImage.get(), ActiveLayer(), true);
  return ok;
}

// Turns the listed raster layers about the bounds of their joint content, without regard to a
// selection. ATurn must be one of the eGroupTurn values, as it indexes the table directly. False
// comes back before any change when no listed layer has content.
bool TPaper::EventMultipleLayersTurn(Integer ATurn, const std::vector<Integer>& AIndexList,
                                     bool AOlder, bool AUndo) {
  const auto turn = static_cast<eGroupTurn>(ATurn);
  const SGroupTurnRow& row = groupTurnRow(turn);
  if (!isLayerIndexListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  std::vector<sRect> own;
  sRect R{};
  if (!gatherTurnGroup(AIndexList, own, R)) return false;
  const sRect T = isQuarterTurn(turn) ? turnedGroupRect(R) : R;
  // A quarter turn must repaint both where the group was and where it lands: {0,0,5,2} and
  // {1,-1,3,4} give {0,-1,5,4}. The flips and the half turn stay within R.
  sRect update = R;
  if (isQuarterTurn(turn)) unionRect(update, T);
  // Every new layer first.
  auto slots = std::make_unique<CLayerMngr::TLayerList>();
  try {
    slots->resize(std::size_t(n));
    const Integer e = getLayer(ActiveLayer())->Image()->BLOCK_UNIT;
    // Only the flips work through a strip; it stays null for the rotations, which is why the test
    // below lets null pass.
    std::unique_ptr<TMTC> strip;
    if (turn == eGroupTurn::FlipLR) strip = std::make_unique<TMTC>(R.x1 - R.x0, e);
    if (turn == eGroupTurn::FlipTB) strip = std::make_unique<TMTC>(e, R.y1 - R.y0);
    if (strip != nullptr && !strip->isEnable()) return false;
    for (Integer i = 0; i < n; ++i) {
      const sRect& r = own[std::size_t(i)];
      if (isTurnRectEmpty(r)) continue;
      CLayerData* old = getLayer(i);
      // Each member is placed relative to the whole group, so the layers keep their arrangement
      // instead of turning about their own centres.
      const sRect D = groupTurnDestination(ATurn, r, R, T);
      std::unique_ptr<CLayerData> ld = makeTurnedLayer(old, D, !AOlder);
      if (ld == nullptr) return false;
      bool done = false;
      // The flips make the reduced levels with the pixels (from the old layer's, where whole
      // blocks mirror onto whole blocks).
      const bool flip = turn == eGroupTurn::FlipLR || turn == eGroupTurn::FlipTB;
      switch (turn) {
        case eGroupTurn::FlipLR:
          done = flipLayerAreaLRWithLevels(ld.get(), old, strip.get(), r, D, {R.x0, R.y0});
          break;
        case eGroupTurn::FlipTB:
          done = flipLayerAreaTBWithLevels(ld.get(), old, strip.get(), r, D, {R.x0, R.y0});
          break;
        case eGroupTurn::Rotate90:
          done = rotateLayerArea90(ld.get(), old, r, D);
          break;
        case eGroupTurn::Rotate180:
          done = rotateLayerArea180(ld.get(), old, r, D);
          break;
        case eGroupTurn::Rotate270:
          done = rotateLayerArea270(ld.get(), old, r, D);
          break;
      }
      if (!done) return false;
      if (!flip) ld->updateMipmapCaches(true);
      ld->updatePreview();
      (*slots)[std::size_t(i)] = std::move(ld);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The same exchange as in the selection flip: from here on slots holds the replaced layers. It
  // starts only when every new layer is finished.
  for (Integer i = 0; i < n; ++i)
    if ((*slots)[std::size_t(i)] != nullptr)
      (*slots)[std::size_t(i)] =
          layerMngr->__replaceLayerData(i, std::move((*slots)[std::size_t(i)]));
  bool ok = true;
  if (AUndo) {
    eventRecorder->pushEventLayersCmd(AOlder ? row.olderCode : row.code, ActiveLayer(), AIndexList,
                                      0);
    ok = pushUndo(TUndoObject::of(slots.get(), &layerListBytes), row.undo, ActiveLayer(), 0, 0, 0,
                  rectToBox(update), TUndoObject());
    if (ok) (void)slots.release();
  }
  FLastUpdateRect = update;
  SetFlow(FFlowImage.get(), ActiveLayer(), true);
  return ok;
}

// An active selection image picks the flip within that selection; otherwise the layers are flipped
// about their joint bounds. Both work on the list from dragMovedLayers and are recorded.
bool TPaper::FlipSelectedLayersHorizontally() {
  if (hasActiveMaskImage())
    return EventMultipleLayersFlipHorizontally(dragMovedLayers(), FMaskMngr->getCurIndex(), true);
  return EventMultipleLayersFlipHorizontally(dragMovedLayers(), true);
}

bool TPaper::FlipSelectedLayersVertically() {
  if (hasActiveMaskImage())
    return EventMultipleLayersFlipVertically(dragMovedLayers(), FMaskMngr->getCurIndex(), true);
  return EventMultipleLayersFlipVertically(dragMovedLayers(), true);
}

bool TPaper::EventMultipleLayersFlipHorizontally(const std::vector<Integer>& AIndexList,
                                                 Integer AMaskIndex, bool AUndo) {
  return EventMultipleLayersFlipInSelection(false, AIndexList, AMaskIndex, false, AUndo);
}
bool TPaper::EventMultipleLayersFlipVertically(const std::vector<Integer>& AIndexList,
                                               Integer AMaskIndex, bool AUndo) {
  return EventMultipleLayersFlipInSelection(true, AIndexList, AMaskIndex, false, AUndo);
}
// The older form passes AOlder as true, so the event carries the older code and the rebuilt layers
// take over the caption without copyAttr.
bool TPaper::EventMultipleLayersFlipHorizontallyBefore5512(const std::vector<Integer>& AIndexList,
                                                           Integer AMaskIndex, bool AUndo) {
  return EventMultipleLayersFlipInSelection(false, AIndexList, AMaskIndex, true, AUndo);
}
bool TPaper::EventMultipleLayersFlipVerticallyBefore5512(const std::vector<Integer>& AIndexList,
                                                         Integer AMaskIndex, bool AUndo) {
  return EventMultipleLayersFlipInSelection(true, AIndexList, AMaskIndex, true, AUndo);
}

// This overload without a mask index flips whole layers, and the one with an index flips inside a
// selection.
bool TPaper::EventMultipleLayersFlipHorizontally(const std::vector<Integer>& AIndexList,
                                                 bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::FlipLR), AIndexList, false, AUndo);
}
bool TPaper::EventMultipleLayersFlipVertically(const std::vector<Integer>& AIndexList, bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::FlipTB), AIndexList, false, AUndo);
}
bool TPaper::EventMultipleLayersRotate90(const std::vector<Integer>& AIndexList, bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate90), AIndexList, false, AUndo);
}
bool TPaper::EventMultipleLayersRotate180(const std::vector<Integer>& AIndexList, bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate180), AIndexList, false, AUndo);
}
bool TPaper::EventMultipleLayersRotate270(const std::vector<Integer>& AIndexList, bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate270), AIndexList, false, AUndo);
}
// Same geometry as the current flip about the group's bounds; only the attributes kept and the
// event code differ.
bool TPaper::EventMultipleLayersFlipHorizontallyBefore5512(const std::vector<Integer>& AIndexList,
                                                           bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::FlipLR), AIndexList, true, AUndo);
}
bool TPaper::EventMultipleLayersFlipVerticallyBefore5512(const std::vector<Integer>& AIndexList,
                                                         bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::FlipTB), AIndexList, true, AUndo);
}
bool TPaper::EventMultipleLayersRotate90Before5512(const std::vector<Integer>& AIndexList,
                                                   bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate90), AIndexList, true, AUndo);
}
bool TPaper::EventMultipleLayersRotate180Before5512(const std::vector<Integer>& AIndexList,
                                                    bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate180), AIndexList, true, AUndo);
}
bool TPaper::EventMultipleLayersRotate270Before5512(const std::vector<Integer>& AIndexList,
                                                    bool AUndo) {
  return EventMultipleLayersTurn(int(eGroupTurn::Rotate270), AIndexList, true, AUndo);
}

}  // namespace vg
