#include "layers/areaFlip.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/blendKernels.h"
#include "core/exUtils.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {

namespace {

using i64 = std::int64_t;

constexpr Cardinal kStripClear = 0x00FFFFFFu;

// The block bands (rows, or columns with byColumns) of the source that the area touches:
// lo = (area start + view) div edge, hi = (area end + view - 1) div edge, each 0 when not
// positive. Bands past both images would only write nothing, so the walk stops there.
struct BandRange {
  Integer first = 0, last = -1;
};
BandRange bandRange(i64 start, i64 end, Integer edge, Integer extent) {
  const i64 lo = start > 0 ? start / edge : 0;
  const i64 hi = end - 1 > 0 ? (end - 1) / edge : 0;
  const i64 cap = (i64{extent} + edge - 1) / edge;
  return {static_cast<Integer>(std::min(lo, cap)), static_cast<Integer>(std::min(hi, cap - 1))};
}

// Copies the source box (image coordinates) into the strip at dp exactly (alpha included).
void readIntoStrip(const CBlockVMTC* src, TMTC* strip, TPoint dp, sBox box) {
  if (box.w <= 0 || box.h <= 0) return;
  src->CopyToEx(strip, &dp, &box);
}

// Writes the strip box into the destination image at dp with the copy kernel (weight 255).
void copyStripOut(CBlockVMTC* dst, const TMTC* strip, TPoint dp, sBox box) {
  if (box.w <= 0 || box.h <= 0) return;
  dst->bltFrom(strip, &dp, &box, 255);
}

// The selection's values under a source box (image coordinates of a layer at sv) into the
// channel at (0, 0); uniform blocks are written as their value, the rest stays 0.
void readSelection(const CMaskData* sel, TChannel* ch, sBox box, TPoint sv) {
  const CBlockVCH* m = sel->Image();
  if (m == nullptr) return;
  const TPoint mv = sel->viewPos();
  TPoint dp{0, 0};
  sBox mb{box.x - sv.x + mv.x, box.y - sv.y + mv.y, box.w, box.h};
  m->copyTo(ch, &dp, &mb, false);
}

// The source box with the selection laid over its alpha (inverted: the unselected part) in a
// freshly cleared strip at (0, 0).
void readMasked(const CBlockVMTC* S, const CMaskData* sel, TMTC* strip, TChannel* ch, sBox box,
                TPoint sv, bool unselected) {
  strip->fillAll(kStripClear);
  ch->PixelFill(0);
  readIntoStrip(S, strip, {0, 0}, box);
  readSelection(sel, ch, box, sv);
  TPoint cp{0, 0};
  sBox cb{0, 0, ch->Width(), ch->Height()};
  strip->clipByAlphaChannel(ch, &cp, &cb, unselected);
}

bool flipPlain(CLayerData* ADst, CLayerData* ASrc, TMTC* strip, const sRect& area,
               const sRect& rect, TPoint off, bool byColumns) {
  CBlockVMTC* S = ASrc != nullptr ? ASrc->Image() : nullptr;
  CBlockVMTC* D = ADst != nullptr ? ADst->Image() : nullptr;
  if (S == nullptr || D == nullptr || strip == nullptr || !strip->isEnable()) return false;
  const Integer e = S->BLOCK_UNIT;
  // Across the bands: one block; along them: room for the area and the rectangle.
  const Integer across = byColumns ? strip->Width() : strip->Height();
  const Integer along = byColumns ? strip->Height() : strip->Width();
  const Integer aLen = byColumns ? rectH(area) : rectW(area);
  const Integer rLen = byColumns ? rectH(rect) : rectW(rect);
  if (across < e || along < aLen || along < rLen || aLen < 0 || rLen < 0) return false;
  const TPoint sv = ASrc->ViewPos(), dv = ADst->ViewPos();
  const BandRange bands = byColumns ? bandRange(i64{area.x0} + sv.x, i64{area.x1} + sv.x, e,
                                                std::max(S->Width(), D->Width()))
                                    : bandRange(i64{area.y0} + sv.y, i64{area.y1} + sv.y, e,
                                                std::max(S->Height(), D->Height()));
  for (Integer b = bands.first; b <= bands.last; ++b) {
    const Integer o = b * e;
    strip->fillAll(kStripClear);
    if (byColumns) {
      readIntoStrip(S, strip, {0, area.y0 - off.y}, {o, area.y0 + sv.y, e, aLen});
      strip->flipTB();
      copyStripOut(D, strip, {o, rect.y0 + dv.y}, {0, rect.y0 - off.y, e, rLen});
    } else {
      readIntoStrip(S, strip, {area.x0 - off.x, 0}, {area.x0 + sv.x, o, aLen, e});
      strip->flipLR();
      copyStripOut(D, strip, {rect.x0 + dv.x, o}, {rect.x0 - off.x, 0, rLen, e});
    }
  }
  D->shrinkMemory(false);
  return true;
}

bool flipMasked(CLayerData* ADst, CLayerData* ASrc, const CMaskData* sel, TMTC* strip, TChannel* ch,
                const sRect& area, const sRect& rect, bool byColumns) {
  CBlockVMTC* S = ASrc != nullptr ? ASrc->Image() : nullptr;
  CBlockVMTC* D = ADst != nullptr ? ADst->Image() : nullptr;
  if (S == nullptr || D == nullptr || sel == nullptr || strip == nullptr || ch == nullptr ||
      !strip->isEnable() || !ch->isEnable())
    return false;
  const Integer e = S->BLOCK_UNIT;
  // The whole strip is written back at the area, so it must be exactly one block across and
  // exactly the area along; the rectangle may not be longer.
  const Integer across = byColumns ? strip->Width() : strip->Height();
  const Integer along = byColumns ? strip->Height() : strip->Width();
  const Integer aLen = byColumns ? rectH(area) : rectW(area);
  const Integer rLen = byColumns ? rectH(rect) : rectW(rect);
  if (across != e || along != aLen || rLen > aLen || rLen < 0 || ch->Width() != strip->Width() ||
      ch->Height() != strip->Height())
    return false;
  const TPoint sv = ASrc->ViewPos(), dv = ADst->ViewPos();
  const BandRange bands = byColumns ? bandRange(i64{area.x0} + sv.x, i64{area.x1} + sv.x, e,
                                                std::max(S->Width(), D->Width()))
                                    : bandRange(i64{area.y0} + sv.y, i64{area.y1} + sv.y, e,
                                                std::max(S->Height(), D->Height()));
  sBox whole{0, 0, strip->Width(), strip->Height()};
  for (Integer b = bands.first; b <= bands.last; ++b) {
    const Integer o = b * e;
    // The unselected part stays where it is.
    const sBox keep =
        byColumns ? sBox{o, area.y0 + sv.y, e, aLen} : sBox{area.x0 + sv.x, o, aLen, e};
    readMasked(S, sel, strip, ch, keep, sv, true);
    copyStripOut(D, strip, byColumns ? TPoint{o, area.y0 + dv.y} : TPoint{area.x0 + dv.x, o},
                 whole);
    // The selected part of the rectangle, mirrored, over it.
    const sBox moved =
        byColumns ? sBox{o, rect.y0 + sv.y, e, rLen} : sBox{rect.x0 + sv.x, o, rLen, e};
    readMasked(S, sel, strip, ch, moved, sv, false);
    sBox m = byColumns ? sBox{0, 0, strip->Width(), rLen} : sBox{0, 0, rLen, strip->Height()};
    if (byColumns)
      strip->flipTB(&m);
    else
      strip->flipLR(&m);
    TPoint dp = byColumns ? TPoint{o, rect.y0 + dv.y} : TPoint{rect.x0 + dv.x, o};
    sBox wb = whole;
    D->bltFromEx(strip, &dp, &wb, 255, mixPixelStd);
  }
  D->shrinkMemory(false);
  return true;
}

// The rectangle plus the view position clipped to the image; false when nothing is left.
bool clipToImage(const sRect& r, TPoint v, const CBlockVMTC* img, sRect& out) {
  const i64 x0 = std::max<i64>(i64{r.x0} + v.x, 0), y0 = std::max<i64>(i64{r.y0} + v.y, 0);
  const i64 x1 = std::min<i64>(i64{r.x1} + v.x, img->Width());
  const i64 y1 = std::min<i64>(i64{r.y1} + v.y, img->Height());
  if (x0 >= x1 || y0 >= y1) return false;
  out = {static_cast<Integer>(x0), static_cast<Integer>(y0), static_cast<Integer>(x1),
         static_cast<Integer>(y1)};
  return true;
}

// A quarter turn: every destination pixel of the clipped destination rectangle reads the
// source pixel that the turn maps onto it. The map is taken from the rectangles as given, so
// clipping one side never shifts the other.
bool rotateQuarter(CLayerData* ADst, CLayerData* ASrc, const sRect& sr, const sRect& dr,
                   bool clockwise) {
  CBlockVMTC* S = ASrc != nullptr ? ASrc->Image() : nullptr;
  CBlockVMTC* D = ADst != nullptr ? ADst->Image() : nullptr;
  if (S == nullptr || D == nullptr) return false;
  const TPoint sv = ASrc->ViewPos(), dv = ADst->ViewPos();
  sRect sc, dc;
  if (!clipToImage(dr, dv, D, dc) || !clipToImage(sr, sv, S, sc)) return false;
  const i64 dl = i64{dr.x0} + dv.x, dt = i64{dr.y0} + dv.y;
  const i64 sl = i64{sr.x0} + sv.x, st = i64{sr.y0} + sv.y;
  const i64 srr = i64{sr.x1} + sv.x, sb = i64{sr.y1} + sv.y;
  auto read = [&](i64 x, i64 y) -> Cardinal {
    if (x < 0 || y < 0 || x >= S->Width() || y >= S->Height()) return S->initColor.word();
    return S->getColor2(static_cast<Integer>(x), static_cast<Integer>(y));
  };
  for (Integer y = dc.y0; y < dc.y1; ++y)
    for (Integer x = dc.x0; x < dc.x1; ++x) {
      const Cardinal c = clockwise ? read(sl + (y - dt), sb - 1 - (x - dl))
                                   : read(srr - 1 - (y - dt), st + (x - dl));
      D->setPixel(x, y, c);
    }
  D->shrinkMemory(false);
  return true;
}

}  // namespace

bool flipLayerAreaLR(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset) {
  return flipPlain(ADst, ASrc, AStrip, AArea, ARect, AOffset, false);
}

bool flipLayerAreaTB(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset) {
  return flipPlain(ADst, ASrc, AStrip, AArea, ARect, AOffset, true);
}

bool flipLayerAreaLRWithMask(CLayerData* ADst, CLayerData* ASrc, const CMaskData* ASelection,
                             TMTC* AStrip, TChannel* AStripChannel, const sRect& AArea,
                             const sRect& ARect) {
  return flipMasked(ADst, ASrc, ASelection, AStrip, AStripChannel, AArea, ARect, false);
}

bool flipLayerAreaTBWithMask(CLayerData* ADst, CLayerData* ASrc, const CMaskData* ASelection,
                             TMTC* AStrip, TChannel* AStripChannel, const sRect& AArea,
                             const sRect& ARect) {
  return flipMasked(ADst, ASrc, ASelection, AStrip, AStripChannel, AArea, ARect, true);
}

bool rotateLayerArea90(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                       const sRect& ADstRect) {
  return rotateQuarter(ADst, ASrc, ASrcRect, ADstRect, true);
}

bool rotateLayerArea270(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                        const sRect& ADstRect) {
  return rotateQuarter(ADst, ASrc, ASrcRect, ADstRect, false);
}

bool rotateLayerArea180(CLayerData* ADst, CLayerData* ASrc, const sRect& AArea,
                        const sRect& ADstRect) {
  CBlockVMTC* S = ASrc != nullptr ? ASrc->Image() : nullptr;
  CBlockVMTC* D = ADst != nullptr ? ADst->Image() : nullptr;
  const Integer aw = rectW(AArea), rh = rectH(ADstRect);
  if (S == nullptr || D == nullptr || aw <= 0 || aw > kMaxBlockImageSide) return false;
  const TPoint sv = ASrc->ViewPos(), dv = ADst->ViewPos();
  // Rows past the destination image would write nothing.
  const i64 top = i64{ADstRect.y0} + dv.y;
  const i64 k0 = std::max<i64>(0, -top);
  const i64 k1 = std::min<i64>(rh, i64{D->Height()} - top);
  if (k0 >= k1) return false;
  TMTC row(aw, 1);
  if (!row.isEnable()) return false;
  for (i64 k = k0; k < k1; ++k) {
    row.fillAll(kStripClear);
    readIntoStrip(S, &row, {0, 0},
                  {AArea.x0 + sv.x, static_cast<Integer>(i64{AArea.y1} + sv.y - 1 - k), aw, 1});
    row.flipLR();
    copyStripOut(D, &row, {ADstRect.x0 + dv.x, static_cast<Integer>(top + k)}, {0, 0, aw, 1});
  }
  D->shrinkMemory(false);
  return true;
}

}  // namespace vg
