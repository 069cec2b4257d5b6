#include "layers/areaFlip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/blendKernels.h"
#include "core/blockMemory.h"
#include "core/exUtils.h"
#include "core/halfReduce.h"
#include "core/mirrorRows.h"
#include "core/streamStores.h"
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

// What both forms of the plain flip check and walk: the images, the strip's shape (across the
// bands: one block; along them: room for the area and the rectangle) and the source's bands.
struct FlipWalk {
  CBlockVMTC* S = nullptr;
  CBlockVMTC* D = nullptr;
  Integer e = 0, along = 0, aLen = 0, rLen = 0;
  TPoint sv, dv;
  BandRange bands;
};
bool flipWalkOf(CLayerData* ADst, CLayerData* ASrc, const TMTC* strip, const sRect& area,
                const sRect& rect, bool byColumns, FlipWalk& f) {
  f.S = ASrc != nullptr ? ASrc->Image() : nullptr;
  f.D = ADst != nullptr ? ADst->Image() : nullptr;
  if (f.S == nullptr || f.D == nullptr || strip == nullptr || !strip->isEnable()) return false;
  f.e = f.S->BLOCK_UNIT;
  const Integer across = byColumns ? strip->Width() : strip->Height();
  f.along = byColumns ? strip->Height() : strip->Width();
  f.aLen = byColumns ? rectH(area) : rectW(area);
  f.rLen = byColumns ? rectH(rect) : rectW(rect);
  if (across < f.e || f.along < f.aLen || f.along < f.rLen || f.aLen < 0 || f.rLen < 0)
    return false;
  f.sv = ASrc->ViewPos();
  f.dv = ADst->ViewPos();
  f.bands = byColumns ? bandRange(i64{area.x0} + f.sv.x, i64{area.x1} + f.sv.x, f.e,
                                  std::max(f.S->Width(), f.D->Width()))
                      : bandRange(i64{area.y0} + f.sv.y, i64{area.y1} + f.sv.y, f.e,
                                  std::max(f.S->Height(), f.D->Height()));
  return true;
}

bool flipPlain(CLayerData* ADst, CLayerData* ASrc, TMTC* strip, const sRect& area,
               const sRect& rect, TPoint off, bool byColumns) {
  FlipWalk f;
  if (!flipWalkOf(ADst, ASrc, strip, area, rect, byColumns, f)) return false;
  CBlockVMTC* S = f.S;
  CBlockVMTC* D = f.D;
  const Integer e = f.e, aLen = f.aLen, rLen = f.rLen;
  const TPoint sv = f.sv, dv = f.dv;
  for (Integer b = f.bands.first; b <= f.bands.last; ++b) {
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

// The geometry of a quarter turn: the destination rectangle clipped to its image and the
// source rectangle's edges in image coordinates. The map is taken from the rectangles as
// given, so clipping one side never shifts the other.
struct QuarterTurn {
  CBlockVMTC* S = nullptr;
  CBlockVMTC* D = nullptr;
  sRect dc;
  i64 dl = 0, dt = 0, sl = 0, st = 0, sr = 0, sb = 0;
};
bool quarterTurnOf(CLayerData* ADst, CLayerData* ASrc, const sRect& sr, const sRect& dr,
                   QuarterTurn& q) {
  q.S = ASrc != nullptr ? ASrc->Image() : nullptr;
  q.D = ADst != nullptr ? ADst->Image() : nullptr;
  if (q.S == nullptr || q.D == nullptr) return false;
  const TPoint sv = ASrc->ViewPos(), dv = ADst->ViewPos();
  sRect sc;
  if (!clipToImage(dr, dv, q.D, q.dc) || !clipToImage(sr, sv, q.S, sc)) return false;
  q.dl = i64{dr.x0} + dv.x;
  q.dt = i64{dr.y0} + dv.y;
  q.sl = i64{sr.x0} + sv.x;
  q.st = i64{sr.y0} + sv.y;
  q.sr = i64{sr.x1} + sv.x;
  q.sb = i64{sr.y1} + sv.y;
  return true;
}

// n source pixels of row y from column x on (the initial colour outside the image), read
// block by block: stored rows moved, uniform blocks as their colour.
void readTurnRow(const CBlockVMTC* S, i64 x, i64 y, Integer n, Cardinal* out) {
  const Cardinal outside = S->initColor.word();
  if (y < 0 || y >= S->Height()) {
    std::fill_n(out, n, outside);
    return;
  }
  const Integer W = S->Width(), E = S->BLOCK_UNIT, M = S->BLOCK_UNIT_MASK;
  const Integer iy = static_cast<Integer>(y);
  Integer i = 0;
  while (i < n) {
    const i64 cx = x + i;
    if (cx < 0 || cx >= W) {
      const Integer k = cx < 0 ? static_cast<Integer>(std::min<i64>(n - i, -cx)) : n - i;
      std::fill_n(out + i, k, outside);
      i += k;
      continue;
    }
    const Integer ix = static_cast<Integer>(cx);
    const Integer k = std::min({n - i, E - (ix & M), W - ix});
    const SBlockPack* b = S->seekBlockBP(ix >> S->BLOCK_SHIFT, iy >> S->BLOCK_SHIFT);
    if (b != nullptr && b->commit)
      std::copy_n(static_cast<const Cardinal*>(b->vAddr) + (iy & M) * b->size.x + (ix & M), k,
                  out + i);
    else
      std::fill_n(out + i, k, b != nullptr ? b->bgCol.word() : 0u);
    i += k;
  }
}

// Commits a block whose pixels the caller writes all of: the fill is skipped only where the
// block has no memory past the image, so that memory holds the block's colour as a commit
// leaves it (the shrink and the reduced levels read it).
bool commitToOverwrite(CBlockVMTC* D, psBlockPack p) {
  if (p->box.w == p->size.x && p->box.h == p->size.y) return D->commitBlockForOverwrite(p);
  return D->commitBlock(p);
}

bool isFullBlock(const SBlockPack* p) { return p->box.w == p->size.x && p->box.h == p->size.y; }

// What the flip with levels learns of each destination block as it writes level 0: for a block
// whose reduced levels were made from its rows as they were mirrored, the last level made (0:
// none) and, bit k - 1, whether level k's block holds two colours by its first two pixels; and
// for every block, bit k - 1, whether level k's block is settled: one the level walk would leave
// as it is (made and holding two colours, or given the value of a block left uniform).
constexpr Byte kAllLevelsSettled = (1u << (kLayerMipmapLevels - 1)) - 1;
struct FlipMade {
  std::vector<Byte> reduced, twoColoured, settled;
};

// The level walk over a flipped layer: the level blocks the mirror made are taken as they are,
// and the shrink is told which hold two colours; every other block is reduced as usual.
class FlipLevels final : public CLayerData::ILevelBlockSource {
 public:
  FlipLevels(CLayerData* dst, const FlipMade& made) : D(dst), M(made) {}

  bool makeLevelBlock(Integer k, CBlockVMTC* img, psBlockPack d) override {
    const auto i = std::size_t(d - img->getBlockBase());
    return d->commit && i < M.reduced.size() && M.reduced[i] >= k;
  }

  bool madeTwoColoured(Integer k, const SBlockPack* d) override {
    const auto i = std::size_t(d - D->Images(k)->getBlockBase());
    return i < M.reduced.size() && M.reduced[i] >= k && ((M.twoColoured[i] >> (k - 1)) & 1) != 0;
  }

  // A row of them needs nothing more when each of its blocks is settled. One made that holds
  // two colours is not given back, and the block above it is committed (a block given back at a
  // level above was of one colour, and so would be every block reduced from it; level 0 was
  // committed when the levels were made, and, holding two colours, stays so). A block left
  // uniform whose level blocks took its value as it was written the walk leaves as it is too
  // (it gives each level block of an uncommitted one the value of the one above). The walk
  // asks for each level of a row in turn: the row's blocks are looked at once.
  bool rowMadeAhead(Integer k, Integer row, Integer c0, Integer c1) override {
    const CBlockVMTC* img = k < Integer(D->ImageList().size()) ? D->Images(k) : nullptr;
    if (k < 1 || img == nullptr || std::size_t(img->getBlockCount()) != M.reduced.size())
      return false;
    const i64 first = i64{row} * img->repSize.x + c0, last = i64{row} * img->repSize.x + c1;
    if (first < 0 || first > last || last >= i64(M.reduced.size())) return false;
    if (first != rowFirst || last != rowLast) {
      rowFirst = first;
      rowLast = last;
      rowSettled = 0xFF;
      for (i64 j = first; j <= last; ++j) rowSettled &= M.settled[std::size_t(j)];
    }
    return ((rowSettled >> (k - 1)) & 1) != 0;
  }

 private:
  CLayerData* D;
  const FlipMade& M;
  // The blocks of the row asked for last and the levels settled in all of them.
  i64 rowFirst = -1, rowLast = -1;
  Byte rowSettled = 0;
};

// The level blocks of a flipped layer made from the rows of its level-0 blocks as they are
// mirrored: a level-0 block mirrored whole from one full stored block, whose level blocks are
// full and hold no memory yet, has them committed (with memory taken many blocks at a time, as
// is the level-0 blocks') and made by mirrorBlockReduced, the bytes the walk of updateLevels
// would leave (each reduced over its colour without the alpha).
class FlipRowLevels {
 public:
  static constexpr Integer kLevels = kLayerMipmapLevels - 1;

  explicit FlipRowLevels(CLayerData* ld) {
    const CBlockVMTC* top = ld->Image();
    fits = top != nullptr && Integer(ld->ImageList().size()) >= kLayerMipmapLevels &&
           (top->BLOCK_UNIT >> kLevels) >= 1;
    for (Integer k = 0; fits && k <= kLevels; ++k) {
      CBlockVMTC* lv = ld->Images(k);
      fits = lv != nullptr && lv->getBlockBase() != nullptr &&
             lv->getBlockCount() == top->getBlockCount() && lv->repSize.x == top->repSize.x &&
             lv->BLOCK_UNIT == top->BLOCK_UNIT >> k;
      if (fits) {
        images[k] = lv;
        memory[k].take(lv->unitBytes, 0);
      }
    }
    for (Integer k = 1; fits && k <= kLevels; ++k)
      levelsEmpty = levelsEmpty && images[k]->getCommitBlockCount() == 0;
  }

  // Commits level-0 block p (full, uncommitted or not) and its level blocks, answering their
  // memory and the colours they reduce over; false (nothing committed) where they do not fit.
  bool commit(psBlockPack p, Cardinal** levels, Cardinal* clears) {
    if (!fits || !isFull(p)) return false;
    const std::ptrdiff_t at = p - images[0]->getBlockBase();
    for (Integer k = 1; k <= kLevels; ++k) {
      const SBlockPack* d = images[k]->getBlockBase() + at;
      const Integer e = images[k]->BLOCK_UNIT;
      if (d->commit || d->size.x != e || d->size.y != e || !isFull(d) ||
          d->vLength != memory[k].bytes())
        return false;
    }
    if (!images[0]->commitBlockForOverwrite(p, &memory[0])) return false;
    for (Integer k = 1; k <= kLevels; ++k) {
      psBlockPack d = images[k]->getBlockBase() + at;
      if (!images[k]->commitBlockForOverwrite(d, &memory[k])) {
        // The walk makes them (and warns where it cannot).
        for (Integer j = 1; j < k; ++j) images[j]->decommitBlock(images[j]->getBlockBase() + at);
        return false;
      }
      levels[k - 1] = static_cast<Cardinal*>(d->vAddr);
      clears[k - 1] = d->bgCol.word() & 0x00FFFFFFu;
    }
    return true;
  }

  // Gives the level blocks of level-0 block p, uncommitted, p's value, as the level walk would
  // (each gives back its memory and takes the value of the one above); false where they do not
  // fit. Where the levels held no memory when the flip began (a new layer), none of p's does
  // now: only the visit of p commits them, and the walk of a row follows the visits of all its
  // blocks. Their records are then only written, not read: the visit need not wait for them.
  bool setUniform(const SBlockPack* p) {
    if (!fits || p->commit) return false;
    const std::ptrdiff_t at = p - images[0]->getBlockBase();
    for (Integer k = 1; k <= kLevels; ++k) {
      psBlockPack d = images[k]->getBlockBase() + at;
      if (!levelsEmpty && d->commit) images[k]->decommitBlock(d);
      d->bgCol = p->bgCol;
    }
    return true;
  }

  // The level records kAhead blocks on in the walk's direction (step) are asked for as each
  // block is visited: four tables walked side by side beside the pixels, and in a sparse layer
  // their records far apart, are more than the processor fetches ahead alone.
  void recordsAhead(const SBlockPack* p, Integer step) const {
    if (!fits) return;
    const std::ptrdiff_t next = (p - images[0]->getBlockBase()) + kAhead * step;
    if (next < 0 || next >= images[0]->getBlockCount()) return;
    for (Integer k = 1; k <= kLevels; ++k)
      __builtin_prefetch(images[k]->getBlockBase() + next, 1, 3);
  }

 private:
  static constexpr std::ptrdiff_t kAhead = 4;
  static bool isFull(const SBlockPack* p) { return p->box.w == p->size.x && p->box.h == p->size.y; }

  bool fits = false;
  bool levelsEmpty = true;  // no level block held memory when the flip began
  CBlockVMTC* images[kLevels + 1] = {};
  CBlockMemoryBatch memory[kLevels + 1];
};

// The flips block by block, with the strip walk's result: destination row (left-right) or
// column (top-bottom) k of a band takes the source's, mirrored about K along the other axis,
// the strip's clear value where the mirrored pixel lies outside the area, the strip or the
// source image. A destination block covered whole whose source is one uniform block (or lies
// wholly outside) stays uniform; the others are written row by row.
// With made, each destination block that mirrors one full committed source block whole, and is
// full itself, gets that block's index there (the others -1), and its levels are made from its
// rows where they fit (FlipRowLevels).
bool flipBlocks(CLayerData* ADst, CLayerData* ASrc, TMTC* strip, const sRect& area,
                const sRect& rect, TPoint off, bool byColumns, FlipMade* made = nullptr) {
  FlipWalk f;
  if (!flipWalkOf(ADst, ASrc, strip, area, rect, byColumns, f) || f.D->BLOCK_UNIT != f.e)
    return false;
  CBlockVMTC* S = f.S;
  CBlockVMTC* D = f.D;
  const Integer e = f.e, along = f.along, aLen = f.aLen, rLen = f.rLen;
  const TPoint sv = f.sv, dv = f.dv;
  // Along the flip: u is the coordinate that mirrors (x left-right, y top-bottom).
  const i64 aStart = byColumns ? area.y0 : area.x0, rStart = byColumns ? rect.y0 : rect.x0;
  const i64 o0 = byColumns ? off.y : off.x;
  const i64 su = byColumns ? sv.y : sv.x, du = byColumns ? dv.y : dv.x;
  const i64 sExtent = byColumns ? S->Height() : S->Width();
  const i64 dExtent = byColumns ? D->Height() : D->Width();
  const i64 K = i64{along} - 1 + 2 * o0 + su + du;
  // Source coordinates along that are read, destination ones that are written.
  const i64 lo = std::max({aStart + su, o0 + su, i64{0}});
  const i64 hi = std::min({aStart + su + aLen, o0 + su + along, sExtent});
  const i64 w0 = std::max({rStart + du, o0 + du, i64{0}});
  const i64 w1 = std::min({rStart + du + rLen, o0 + du + along, dExtent});
  // Across: bands of whole blocks, the same image coordinates in both layers.
  const i64 acrossS = byColumns ? S->Width() : S->Height();
  const i64 acrossD = byColumns ? D->Width() : D->Height();
  const BandRange bands = f.bands;
  const Integer shift = D->BLOCK_SHIFT;
  std::vector<Cardinal> run(static_cast<std::size_t>(e));
  std::optional<FlipRowLevels> rowLevels;
  if (made != nullptr) {
    made->reduced.assign(std::size_t(D->getBlockCount()), 0);
    made->twoColoured.assign(std::size_t(D->getBlockCount()), 0);
    made->settled.assign(std::size_t(D->getBlockCount()), 0);
    rowLevels.emplace(ADst);
  }
  // Blocks seen to hold two colours as they were written: the closing shrink passes them over
  // instead of reading them again.
  std::vector<Byte> mixed(std::size_t(D->getBlockCount()), 0);
  bool streamed = false;
  Integer step = 1;  // the direction of the row being visited
  // Every destination block is written once from its own source span, so the blocks may go in
  // any order: row by row of the block grid both ways (top-bottom, the bands are columns), the
  // order in which the levels and the flow image read them.
  auto visit = [&](Integer b, i64 k) {
    const i64 c0 = i64{b} * e, c1 = std::min<i64>(c0 + e, acrossD);
    if (c0 >= c1) return;
    psBlockPack p =
        byColumns ? D->seekBlockBP(b, Integer(k), false) : D->seekBlockBP(Integer(k), b, false);
    if (p == nullptr) return;
    if (rowLevels) rowLevels->recordsAhead(p, step);
    const i64 u0 = std::max(k * e, w0), u1 = std::min(k * e + e, w1);
    const i64 bu0 = byColumns ? p->box.y : p->box.x, bu1 = bu0 + (byColumns ? p->box.h : p->box.w);
    const i64 bc0 = byColumns ? p->box.x : p->box.y, bc1 = bc0 + (byColumns ? p->box.w : p->box.h);
    const bool whole = u0 == bu0 && u1 == bu1 && c0 == bc0 && c1 == bc1;
    // The source span along that the block's span mirrors onto: [K - u1 + 1, K - u0].
    const i64 s0 = K - (u1 - 1), s1 = K - u0 + 1;
    const SBlockPack* q = nullptr;
    if (whole) {
      const bool outside = s1 <= lo || s0 >= hi || c0 >= acrossS;
      if (!outside && s0 >= lo && s1 <= hi && c1 <= acrossS && (s0 >> shift) == ((s1 - 1) >> shift))
        q = byColumns ? S->seekBlockBP(b, Integer(s0 >> shift))
                      : S->seekBlockBP(Integer(s0 >> shift), b);
      if (outside || (q != nullptr && !q->commit)) {
        if (p->commit) D->decommitBlock(p);
        p->bgCol.setWord(outside ? kStripClear : q->bgCol.word());
        // Its levels too, while their records are in the cache: the walk then passes the row
        // over where every block of it is known.
        if (rowLevels && rowLevels->setUniform(p))
          made->settled[std::size_t(p - D->getBlockBase())] = kAllLevelsSettled;
        return;
      }
    }
    // The whole block mirrors one committed source block: its rows straight from there. Where
    // its levels are made from its rows, nothing reads it again soon: it is written around the
    // cache.
    const std::size_t at = std::size_t(p - D->getBlockBase());
    Byte& twoColours = mixed[at];
    if (q != nullptr && made != nullptr && isFullBlock(p) && isFullBlock(q)) {
      Cardinal* levels[FlipRowLevels::kLevels];
      Cardinal clears[FlipRowLevels::kLevels];
      if (q->size.x == q->size.y && q->size.x == p->size.x &&
          rowLevels->commit(p, levels, clears)) {
        Byte two = 0;
        const bool uniform = mirrorBlockReduced(
            static_cast<Cardinal*>(p->vAddr), levels, clears, FlipRowLevels::kLevels,
            static_cast<const Cardinal*>(q->vAddr), p->size.x, !byColumns, two);
        streamed = true;
        twoColours = uniform ? 0 : 1;
        // A block of one colour is given back by the shrink below, and the walk gives back its
        // levels (or, where it is kept, reduces them from it).
        if (!uniform) {
          made->reduced[at] = Byte(FlipRowLevels::kLevels);
          made->twoColoured[at] = two;
          made->settled[at] = two;
        }
        return;
      }
    }
    if (!(whole ? commitToOverwrite(D, p) : D->commitBlock(p))) return;
    auto* px = static_cast<Cardinal*>(p->vAddr);
    const Integer n = Integer(u1 - u0);
    if (q != nullptr) {
      const auto* qx = static_cast<const Cardinal*>(q->vAddr);
      const Integer M = S->BLOCK_UNIT_MASK;
      Cardinal* out = byColumns ? px + (u0 - p->box.y) * p->size.x + (c0 - p->box.x)
                                : px + (c0 - p->box.y) * p->size.x + (u0 - p->box.x);
      const Cardinal* in =
          byColumns ? qx + (s0 & M) * q->size.x + (c0 & M) : qx + (c0 & M) * q->size.x + (s0 & M);
      const Integer w = byColumns ? Integer(c1 - c0) : n, h = byColumns ? n : Integer(c1 - c0);
      mirrorBlock(out, p->size.x, in, q->size.x, w, h, !byColumns);
      twoColours = std::any_of(px, px + p->box.w, [&](Cardinal c) { return c != px[0]; });
      return;
    }
    if (!byColumns) {
      // Each row: the source run read forwards, written backwards.
      for (i64 y = c0; y < c1; ++y) {
        std::fill_n(run.data(), n, kStripClear);
        const i64 a = std::max(s0, lo), z = std::min(s1, hi);
        if (y < acrossS && a < z) readTurnRow(S, a, y, Integer(z - a), run.data() + (a - s0));
        Cardinal* out = px + (y - p->box.y) * p->size.x + (u0 - p->box.x);
        for (Integer i = 0; i < n; ++i) out[i] = run[std::size_t(n - 1 - i)];
      }
    } else {
      // Each row of the block: one source row, the band's columns.
      const Integer m = Integer(c1 - c0);
      for (i64 y = u0; y < u1; ++y) {
        Cardinal* out = px + (y - p->box.y) * p->size.x + (c0 - p->box.x);
        const i64 ys = K - y;
        std::fill_n(out, m, kStripClear);
        const i64 z = std::min(c1, acrossS);
        if (ys >= lo && ys < hi && c0 < z) readTurnRow(S, c0, ys, Integer(z - c0), out);
      }
    }
  };
  // Each row of blocks goes the way its source blocks lie in memory, lowest address first: a
  // run of pieces read upwards comes in well ahead of its use, one read downwards far less so
  // (the blocks of a layer mostly lie in order one way or the other, as their memory was taken).
  auto upwards = [&](const SBlockPack* first, const SBlockPack* last) {
    return first == nullptr || last == nullptr || !first->commit || !last->commit ||
           first->vAddr <= last->vAddr;
  };
  auto sourceAlong = [&](Integer b, i64 k) {
    const i64 u = K - std::max(k * e, w0);
    if (u < 0 || u >= sExtent) return static_cast<const SBlockPack*>(nullptr);
    return byColumns ? S->seekBlockBP(b, Integer(u >> shift))
                     : S->seekBlockBP(Integer(u >> shift), b);
  };
  // The stored source blocks nearest to either end of a row tell its way (a sparse layer's
  // rows seldom end in stored blocks).
  auto storedFrom = [&](auto at, i64 from, i64 to) {
    const i64 dir = from <= to ? 1 : -1;
    for (i64 i = from;; i += dir) {
      const SBlockPack* q = at(i);
      if ((q != nullptr && q->commit) || i == to) return q;
    }
  };
  // The closing steps of a row of the block grid: its blocks not seen to hold two colours
  // are given back where they hold one, and with made, its levels are walked (each block
  // depends on its own blocks alone, so a row may close as soon as its blocks are written,
  // while their records are in the cache).
  std::optional<FlipLevels> walk;
  if (made != nullptr) walk.emplace(ADst, *made);
  std::vector<Byte> closed(std::size_t(std::max(D->repSize.y, 0)), 0);
  const auto closeRow = [&](i64 row) {
    if (row < 0 || row >= D->repSize.y || closed[std::size_t(row)] != 0) return;
    closed[std::size_t(row)] = 1;
    if (streamed) streamDone();
    const Integer first = Integer(row) * D->repSize.x;
    for (Integer i = first; i < first + D->repSize.x; ++i) {
      const SBlockPack* p = D->getBlockBase() + i;
      if (!p->commit || mixed[std::size_t(i)] != 0) continue;
      const sRect one{p->box.x, p->box.y, p->box.x + 1, p->box.y + 1};
      D->shrinkMemory(&one, false);
    }
    if (walk) {
      const Integer y0 = Integer(row) * e;
      ADst->updateMipmapCaches(TRect{0, y0, D->Width(), std::min(D->Height(), y0 + e)}, *walk);
    }
  };
  if (w0 < w1) {
    const i64 k0 = w0 >> shift, k1 = (w1 - 1) >> shift;
    const Integer b0 = bands.first, b1 = bands.last;
    if (byColumns) {
      for (i64 k = k0; k <= k1; ++k) {
        const auto at = [&](i64 b) { return sourceAlong(Integer(b), k); };
        step = upwards(storedFrom(at, b0, b1), storedFrom(at, b1, b0)) ? 1 : -1;
        for (Integer i = 0; i <= b1 - b0; ++i) visit(step > 0 ? b0 + i : b1 - i, k);
        closeRow(k);
      }
    } else {
      for (Integer b = b0; b <= b1; ++b) {
        // Along a row the source runs the other way.
        const auto at = [&](i64 k) { return sourceAlong(b, k); };
        step = upwards(storedFrom(at, k1, k0), storedFrom(at, k0, k1)) ? -1 : 1;
        for (i64 i = 0; i <= k1 - k0; ++i) visit(b, step > 0 ? k0 + i : k1 - i);
        closeRow(b);
      }
    }
  }
  for (Integer row = 0; row < D->repSize.y; ++row) closeRow(row);
  return true;
}

// The plain turn: every destination pixel of the clipped rectangle reads the source pixel that
// the turn maps onto it.
bool rotateQuarterPlain(CLayerData* ADst, CLayerData* ASrc, const sRect& sr, const sRect& dr,
                        bool clockwise) {
  QuarterTurn q;
  if (!quarterTurnOf(ADst, ASrc, sr, dr, q)) return false;
  auto read = [&](i64 x, i64 y) -> Cardinal {
    if (x < 0 || y < 0 || x >= q.S->Width() || y >= q.S->Height()) return q.S->initColor.word();
    return q.S->getColor2(static_cast<Integer>(x), static_cast<Integer>(y));
  };
  for (Integer y = q.dc.y0; y < q.dc.y1; ++y)
    for (Integer x = q.dc.x0; x < q.dc.x1; ++x) {
      const Cardinal c = clockwise ? read(q.sl + (y - q.dt), q.sb - 1 - (x - q.dl))
                                   : read(q.sr - 1 - (y - q.dt), q.st + (x - q.dl));
      q.D->setPixel(x, y, c);
    }
  q.D->shrinkMemory(false);
  return true;
}

// The block holding the whole source rectangle of w columns and h rows from (x, y) inside the
// image; nil for any other rectangle.
const SBlockPack* sourceBlockOf(const CBlockVMTC* S, i64 x, i64 y, i64 w, i64 h) {
  if (x < 0 || y < 0 || x + w > S->Width() || y + h > S->Height() || w <= 0 || h <= 0)
    return nullptr;
  const Integer sh = S->BLOCK_SHIFT;
  if ((x >> sh) != ((x + w - 1) >> sh) || (y >> sh) != ((y + h - 1) >> sh)) return nullptr;
  return S->seekBlockBP(Integer(x >> sh), Integer(y >> sh));
}

// The same block by block: each destination block's source area is read row by row into a
// tile and written turned; a tile of one colour over a whole block leaves the block uniform,
// so sparse layers turn without committing their empty blocks.
bool rotateQuarterFast(CLayerData* ADst, CLayerData* ASrc, const sRect& sr, const sRect& dr,
                       bool clockwise) {
  QuarterTurn q;
  if (!quarterTurnOf(ADst, ASrc, sr, dr, q)) return false;
  CBlockVMTC* D = q.D;
  const Integer E = D->BLOCK_UNIT, M = D->BLOCK_UNIT_MASK, shift = D->BLOCK_SHIFT;
  std::vector<Cardinal> tile(static_cast<std::size_t>(E) * E);
  std::vector<Cardinal> row(static_cast<std::size_t>(E));
  for (Integer by = q.dc.y0 >> shift; by <= (q.dc.y1 - 1) >> shift; ++by)
    for (Integer bx = q.dc.x0 >> shift; bx <= (q.dc.x1 - 1) >> shift; ++bx) {
      psBlockPack p = D->seekBlockBP(bx, by, false);
      if (p == nullptr) continue;
      const Integer tx0 = std::max(q.dc.x0, p->box.x), tx1 = std::min(q.dc.x1, p->box.x + p->box.w);
      const Integer ty0 = std::max(q.dc.y0, p->box.y), ty1 = std::min(q.dc.y1, p->box.y + p->box.h);
      const Integer w = tx1 - tx0, h = ty1 - ty0;
      if (w <= 0 || h <= 0) continue;
      // Destination column i is source row r(i); destination rows are a run of h source
      // columns, forwards (clockwise) or backwards.
      const i64 cx0 = clockwise ? q.sl + (ty0 - q.dt) : q.sr - (ty1 - q.dt);
      if (w == p->box.w && h == p->box.h) {
        // A whole block whose source rectangle lies in one block: a uniform one gives its
        // colour, a stored one its pixels turned straight from its memory (the closing
        // shrinkMemory gives back a block that comes out of one colour).
        const i64 ry0 = clockwise ? q.sb - (tx1 - q.dl) : q.st + (tx0 - q.dl);
        const SBlockPack* u = sourceBlockOf(q.S, cx0, ry0, h, w);
        if (u != nullptr && !u->commit) {
          if (p->commit) D->decommitBlock(p);
          p->bgCol = u->bgCol;
          continue;
        }
        if (u != nullptr && commitToOverwrite(D, p)) {
          const Integer ss = u->size.x, ds = p->size.x;
          const Cardinal* sp =
              static_cast<const Cardinal*>(u->vAddr) + (ry0 - u->box.y) * ss + (cx0 - u->box.x);
          auto* dp = static_cast<Cardinal*>(p->vAddr) + (ty0 - p->box.y) * ds + (tx0 - p->box.x);
          // Destination (column i, row j) is source (column j, row w - 1 - i) clockwise, else
          // (column h - 1 - j, row i).
          for (Integer j = 0; j < h; ++j)
            for (Integer i = 0; i < w; ++i)
              dp[j * ds + i] = clockwise ? sp[(w - 1 - i) * ss + j] : sp[i * ss + (h - 1 - j)];
          continue;
        }
      }
      for (Integer i = 0; i < w; ++i) {
        const i64 ry = clockwise ? q.sb - 1 - (tx0 + i - q.dl) : q.st + (tx0 + i - q.dl);
        readTurnRow(q.S, cx0, ry, h, row.data());
        for (Integer j = 0; j < h; ++j)
          tile[std::size_t(j) * E + std::size_t(i)] = row[std::size_t(clockwise ? j : h - 1 - j)];
      }
      const Cardinal first = tile[0];
      bool uniform = w == p->box.w && h == p->box.h;
      for (Integer j = 0; uniform && j < h; ++j)
        for (Integer i = 0; i < w; ++i)
          if (tile[std::size_t(j) * E + std::size_t(i)] != first) {
            uniform = false;
            break;
          }
      if (uniform) {
        if (p->commit) D->decommitBlock(p);
        p->bgCol.setWord(first);
        continue;
      }
      if (!p->commit && !D->commitBlock(p)) continue;
      auto* px = static_cast<Cardinal*>(p->vAddr);
      for (Integer j = 0; j < h; ++j)
        std::copy_n(&tile[std::size_t(j) * E], w, px + ((ty0 + j) & M) * p->size.x + (tx0 & M));
    }
  D->shrinkMemory(false);
  return true;
}

bool flipWithLevels(CLayerData* ADst, CLayerData* ASrc, TMTC* strip, const sRect& area,
                    const sRect& rect, TPoint off, bool byColumns) {
  FlipMade made;
  return flipBlocks(ADst, ASrc, strip, area, rect, off, byColumns, &made);
}

}  // namespace

bool flipLayerAreaLRWithLevels(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                               const sRect& ARect, TPoint AOffset) {
  return flipWithLevels(ADst, ASrc, AStrip, AArea, ARect, AOffset, false);
}

bool flipLayerAreaTBWithLevels(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                               const sRect& ARect, TPoint AOffset) {
  return flipWithLevels(ADst, ASrc, AStrip, AArea, ARect, AOffset, true);
}

bool flipLayerAreaLR(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset) {
  return flipBlocks(ADst, ASrc, AStrip, AArea, ARect, AOffset, false);
}

bool flipLayerAreaTB(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset) {
  return flipBlocks(ADst, ASrc, AStrip, AArea, ARect, AOffset, true);
}

bool flipLayerAreaStrip(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                        const sRect& ARect, TPoint AOffset, bool AByColumns) {
  return flipPlain(ADst, ASrc, AStrip, AArea, ARect, AOffset, AByColumns);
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
  return rotateQuarterFast(ADst, ASrc, ASrcRect, ADstRect, true);
}

bool rotateLayerArea270(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                        const sRect& ADstRect) {
  return rotateQuarterFast(ADst, ASrc, ASrcRect, ADstRect, false);
}

bool rotateLayerAreaQuarterPlain(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                                 const sRect& ADstRect, bool AClockwise) {
  return rotateQuarterPlain(ADst, ASrc, ASrcRect, ADstRect, AClockwise);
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
