// CLayerData: upkeep of the reduced image levels and the bounds searches.
//
// Every level shares level 0's block grid, so a changed rectangle maps to one block range that
// is walked level by level: a committed block is reduced 2:1 into the block below it, a
// uniform block only passes its colour down (or gives its memory back), so painting a small
// area costs a handful of block reductions however large the layer is.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/blockMemory.h"
#include "core/halfReduce.h"
#include "core/mirrorRows.h"
#include "core/shiftedBlockCopy.h"
#include "layers/layerData.h"
#include "layers/visibleBounds.h"

namespace vg {

namespace {

// n pixels of row `row` of the level block p from pixel `from` on, a pixel of alpha 0 written
// as clear (an uncommitted block reads as its colour).
void copyLevelPiece(Cardinal* out, const SBlockPack* p, Integer row, Integer from, Integer n,
                    Cardinal clear) {
  if (p->commit) {
    levelRow(out, static_cast<const Cardinal*>(p->vAddr) + std::ptrdiff_t(row) * p->size.x + from,
             n, false, clear);
    return;
  }
  const Cardinal c = p->bgCol.word();
  std::fill_n(out, n, (c >> 24) != 0 ? c : clear);
}

// The levels of an image copied at APos into a layer's level 0 (see copyImageWithLevels): the
// level-k pixels of a block whose level-0 block lies inside the copied image are those of the
// source's level k at APos >> k, where APos halves evenly k times. Each level-k pixel reduces a
// group of level-0 pixels that is then a group of the source's level 0, so by induction every
// group the reduction takes is a group of the source's level above; the mipmap rule reads no
// colour of a pixel of alpha 0, and where all four alphas are 0 it keeps the colour the new
// block was committed with, which is written there instead (the only pixels of alpha 0 it
// makes). Any other block is reduced as before.
class ShiftedLevels final : public CLayerData::ILevelBlockSource {
 public:
  // ASize: the size of the level 0 copied into.
  ShiftedLevels(const TBlockVMTCList& ALevels, TPoint APos, sSize ASize)
      : FLevels(ALevels), FPos(APos), FSize(ASize) {}

  bool makeLevelBlock(Integer ALevel, CBlockVMTC* ALevelImage, psBlockPack ABlock) override {
    if (ALevel < 1 || std::size_t(ALevel) >= FLevels.size() || ABlock->commit) return false;
    const CBlockVMTC* top = FLevels[0].get();
    const CBlockVMTC* src = FLevels[std::size_t(ALevel)].get();
    if (top == nullptr || src == nullptr) return false;
    const Integer odd = (Integer{1} << ALevel) - 1;
    if ((FPos.x & odd) != 0 || (FPos.y & odd) != 0) return false;
    const Integer e = ALevelImage->BLOCK_UNIT, e0 = top->BLOCK_UNIT;
    if (src->BLOCK_UNIT != e || (e << ALevel) != e0 || ABlock->size.x != e || ABlock->size.y != e ||
        src->repSize.x != top->repSize.x || src->repSize.y != top->repSize.y)
      return false;
    // The level-0 block lies inside the image copied into, and in the source image's pixels
    // wholly inside that: no group reads padding or pixels the copy did not bring.
    if ((ABlock->bpos.x + 1) * e0 > FSize.x || (ABlock->bpos.y + 1) * e0 > FSize.y) return false;
    const std::int64_t x0 = std::int64_t{ABlock->bpos.x} * e0 - FPos.x;
    const std::int64_t y0 = std::int64_t{ABlock->bpos.y} * e0 - FPos.y;
    if (x0 < 0 || y0 < 0 || x0 + e0 > top->Width() || y0 + e0 > top->Height()) return false;
    const Cardinal clear = ABlock->bgCol.word() & 0x00FFFFFFu;
    // A block that cannot be committed stays as it was (the image core has warned).
    if (!ALevelImage->commitBlockForOverwrite(ABlock)) return true;
    auto* out = static_cast<Cardinal*>(ABlock->vAddr);
    const auto sx = static_cast<Integer>(x0 >> ALevel), sy = static_cast<Integer>(y0 >> ALevel);
    const Integer a = sx % e, bx = sx / e, b = sy % e, by = sy / e;
    // Where every source block the rows reach holds memory, the block is one shifted copy.
    const Cardinal* in[2][2] = {};
    bool held = true;
    for (Integer j = 0; held && j < 2; ++j)
      for (Integer i = 0; held && i < 2; ++i) {
        if ((i == 1 && a == 0) || (j == 1 && b == 0)) continue;
        const SBlockPack* p = src->seekBlockBP(bx + i, by + j);
        held = p != nullptr && p->commit;
        if (held) in[j][i] = static_cast<const Cardinal*>(p->vAddr);
      }
    if (held) {
      // The source blocks the block to the right reads first are asked for row by row while
      // this one is copied.
      const Cardinal* ahead[2] = {};
      shiftedCopyAhead(*src, bx + (a != 0 ? 2 : 1), by, b != 0, ahead);
      copyShiftedLevelBlock(out, in, a, b, e, clear, ahead);
      return true;
    }
    // The rows come from at most two block rows of the source: their blocks are found once.
    for (Integer y = 0; y < e;) {
      const Integer row = sy + y, r0 = row % e, rows = std::min(e - y, e - r0);
      const SBlockPack* left = src->seekBlockBP(bx, row / e);
      const SBlockPack* right = a != 0 ? src->seekBlockBP(bx + 1, row / e) : nullptr;
      for (Integer i = 0; i < rows; ++i, out += e) {
        copyLevelPiece(out, left, r0 + i, a, e - a, clear);
        if (right != nullptr) copyLevelPiece(out + (e - a), right, r0 + i, 0, a, clear);
      }
      y += rows;
    }
    return true;
  }

 private:
  const TBlockVMTCList& FLevels;
  TPoint FPos;
  sSize FSize;
};

// The level blocks of a layer made while its level 0 is copied (see copyImageWithLevels): a
// level-0 block the copy writes whole (copied whole, or covered in part and laid out whole
// first), whose level blocks below hold no memory yet, has them committed (with memory taken a
// band at a time, as is the level-0 blocks') and made from the copy's rows as they pass
// (copyAreaReduced), the bytes the walk of updateLevels leaves (each a new block reduced over
// its colour without the alpha); the walk is then run only over the other blocks. A block that
// came out uniform while level 0 is shrunk is given back by the shrink: its level blocks are
// given back again and the walk makes them from its colour, as it would have. Works a band of
// one block row at a time. The level images are the layer's own (block memory, as
// commitBlockWith asks).
class ReducedLevels final : public CBlockVMTC::IReducedBlocks {
 public:
  static constexpr Integer kLevels = kLayerMipmapLevels - 1;
  static constexpr std::ptrdiff_t kRecordsAhead = 4;

  ReducedLevels(const TBlockVMTCList& ALevels, bool AShrink) : FLevels(ALevels), FShrink(AShrink) {
    FMade.assign(std::size_t(std::max(FLevels[0]->repSize.x, 0)), Made::No);
  }

  // Whether the levels below level 0 can be made this way at all: every level on level 0's
  // grid, each block edge half the one above.
  static bool fits(const TBlockVMTCList& ALevels) {
    if (ALevels.size() < std::size_t(kLayerMipmapLevels)) return false;
    const CBlockVMTC* top = ALevels[0].get();
    if (top == nullptr || top->getBlockBase() == nullptr || (top->BLOCK_UNIT >> kLevels) < 1)
      return false;
    for (Integer k = 1; k <= kLevels; ++k) {
      const CBlockVMTC* lv = ALevels[std::size_t(k)].get();
      if (lv == nullptr || lv->getBlockBase() == nullptr || lv->repSize.x != top->repSize.x ||
          lv->repSize.y != top->repSize.y || lv->BLOCK_UNIT != top->BLOCK_UNIT >> k)
        return false;
    }
    return true;
  }

  ~ReducedLevels() { endBand(); }

  void beginBand(Integer ARow) {
    FRow = ARow;
    std::fill(FMade.begin(), FMade.end(), Made::No);
  }
  // The band's copy begins: the memory of its blocks on every level is taken at once.
  void takeMemory() {
    endBand();
    for (Integer k = 0; k <= kLevels; ++k)
      FPieces[std::size_t(k)].take(FLevels[std::size_t(k)]->unitBytes, FMade.size());
  }
  // The band's copy is done: the memory taken for it and not used goes back.
  void endBand() noexcept {
    for (CBlockMemoryBatch& m : FPieces) m.release();
  }
  // Whether the levels of level-0 block ABlockX of the band were made.
  bool made(Integer ABlockX) const { return FMade[std::size_t(ABlockX)] != Made::No; }
  // Whether that block is known to hold two colours (the shrink need not look at it).
  bool twoColoured(Integer ABlockX) const {
    return FMade[std::size_t(ABlockX)] == Made::TwoColoured;
  }

  Integer levelsOf(psBlockPack d, Cardinal** levels, Cardinal* clears) override {
    const CBlockVMTC* top = FLevels[0].get();
    const std::ptrdiff_t at = d - top->getBlockBase();
    if (d->bpos.y != FRow || d->size.x != top->BLOCK_UNIT || d->size.y != top->BLOCK_UNIT) return 0;
    for (Integer k = 1; k <= kLevels; ++k) {
      const psBlockPack p = FLevels[std::size_t(k)]->getBlockBase() + at;
      // The records of the blocks a few steps on are asked for now: four tables walked side by
      // side, beside the pixels, are more than the processor follows alone.
      if (at + kRecordsAhead < std::ptrdiff_t(FLevels[std::size_t(k)]->getBlockCount()))
        __builtin_prefetch(p + kRecordsAhead, 1, 3);
      const Integer e = FLevels[std::size_t(k)]->BLOCK_UNIT;
      if (p->commit || p->size.x != e || p->size.y != e || p->vLength != Cardinal(e * e * 4))
        return 0;
    }
    for (Integer k = 1; k <= kLevels; ++k) {
      CBlockVMTC* lv = FLevels[std::size_t(k)].get();
      const psBlockPack p = lv->getBlockBase() + at;
      if (!lv->commitBlockForOverwrite(p, &FPieces[std::size_t(k)])) {
        // The walk makes them (and warns where it cannot).
        giveBack(at, k - 1);
        return 0;
      }
      levels[k - 1] = static_cast<Cardinal*>(p->vAddr);
      clears[k - 1] = p->bgCol.word() & 0x00FFFFFFu;
    }
    return kLevels;
  }

  bool commitCopied(psBlockPack d) override {
    return FLevels[0]->commitBlockForOverwrite(d, &FPieces[0]);
  }

  void reduced(psBlockPack d, bool uniform) override {
    const std::ptrdiff_t at = d - FLevels[0]->getBlockBase();
    if (FShrink && uniform) {
      giveBack(at, kLevels);
      return;
    }
    FMade[std::size_t(d->bpos.x)] = FShrink ? Made::TwoColoured : Made::Yes;
  }

 private:
  enum class Made : Byte { No, Yes, TwoColoured };

  // Gives back the memory of the level blocks at index at of levels 1 to ALast.
  void giveBack(std::ptrdiff_t at, Integer ALast) {
    for (Integer k = 1; k <= ALast; ++k)
      FLevels[std::size_t(k)]->decommitBlock(FLevels[std::size_t(k)]->getBlockBase() + at);
  }

  const TBlockVMTCList& FLevels;
  bool FShrink;
  Integer FRow = -1;
  std::vector<Made> FMade;                 // per level-0 block of the band
  CBlockMemoryBatch FPieces[kLevels + 1];  // the memory of a band's blocks, level 0 first
};

}  // namespace

void CLayerData::updateMipmapCaches(bool AShrinkMemory) {
  if (imageTC == nullptr) return;
  updateMipmapCaches(sizeToRect(imageTC->imageSize), AShrinkMemory);
}

void CLayerData::updateMipmapCaches(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom,
                                    bool AShrinkMemory) {
  updateMipmapCaches(TRect{ALeft, ATop, ARight, ABottom}, AShrinkMemory);
}

void CLayerData::updateMipmapCaches(const sBox& ABox, bool AShrinkMemory) {
  updateMipmapCaches(boxToRect(ABox), AShrinkMemory);
}

void CLayerData::updateMipmapCaches(const TRect& updateRect, bool AShrinkMemory) {
  updateLevels(updateRect, AShrinkMemory, nullptr);
}

void CLayerData::updateMipmapCaches(ILevelBlockSource& ASource) {
  if (imageTC == nullptr) return;
  updateLevels(sizeToRect(imageTC->imageSize), true, &ASource);
}

void CLayerData::updateMipmapCaches(const TRect& updateRect, ILevelBlockSource& ASource) {
  updateLevels(updateRect, true, &ASource);
}

void CLayerData::settleMipmapCaches() {
  // A committed level block is taken as made: its reduction was made since the pixels changed.
  struct SKept final : ILevelBlockSource {
    bool makeLevelBlock(Integer, CBlockVMTC*, psBlockPack ABlock) override {
      return ABlock->commit;
    }
  } kept;
  if (imageTC == nullptr) return;
  // Where every block of every level owns memory, each level block is one of those.
  if (FImages.size() >= static_cast<std::size_t>(kLayerMipmapLevels) &&
      std::all_of(FImages.begin(), FImages.begin() + kLayerMipmapLevels,
                  [](const auto& lv) { return lv != nullptr && lv->allBlocksCommitted(); }))
    return;
  updateLevels(sizeToRect(imageTC->imageSize), false, &kept);
}

void CLayerData::updateLevels(const TRect& updateRect, bool AShrinkMemory,
                              ILevelBlockSource* ASource) {
  if (imageTC == nullptr || FImages.size() < static_cast<std::size_t>(kLayerMipmapLevels)) return;
  TRect r = updateRect;
  if (!clipRectToSize(r, imageTC->imageSize)) return;
  const Integer bw = imageTC->BLOCK_UNIT, bh = imageTC->BLOCK_UNIT;
  const Integer bx0 = r.x0 / bw, bx1 = (r.x1 - 1) / bw;
  const Integer by0 = r.y0 / bh, by1 = (r.y1 - 1) / bh;
  // The levels share one block grid: where the rows lie in both tables, the records are found
  // by their index.
  bool indexed[kLayerMipmapLevels - 1];
  for (Integer k = 0; k < kLayerMipmapLevels - 1; ++k) {
    const CBlockVMTC* src = FImages[k].get();
    const CBlockVMTC* dst = FImages[k + 1].get();
    indexed[k] = src->getBlockBase() != nullptr && dst->getBlockBase() != nullptr &&
                 src->repSize.x == dst->repSize.x && src->repSize.y == dst->repSize.y && bx0 >= 0 &&
                 by0 >= 0 && bx1 < src->repSize.x && by1 < src->repSize.y;
  }
  // Each block is made from its own block above alone: a row of blocks goes down every level
  // before the next row, while the rows of the tables it reads and writes are in the cache (the
  // tables of a large layer are walked once, not once as the level above and again as the one
  // below).
  for (Integer by = by0; by <= by1; ++by)
    for (Integer k = 0; k < kLayerMipmapLevels - 1; ++k) {
      CBlockVMTC* src = FImages[k].get();
      CBlockVMTC* dst = FImages[k + 1].get();
      if (ASource != nullptr && ASource->rowMadeAhead(k + 1, by, bx0, bx1)) continue;
      const bool backwards = ASource != nullptr && ASource->walkRowBackwards(k + 1, by, bx0, bx1);
      const std::ptrdiff_t row = std::ptrdiff_t(by) * src->repSize.x;
      for (Integer i = 0; i <= bx1 - bx0; ++i) {
        const Integer bx = backwards ? bx1 - i : bx0 + i;
        const SBlockPack* s =
            indexed[k] ? src->getBlockBase() + (row + bx) : src->seekBlockBP(bx, by, false);
        psBlockPack d =
            indexed[k] ? dst->getBlockBase() + (row + bx) : dst->seekBlockBP(bx, by, false);
        if (s == nullptr || d == nullptr) continue;
        if (s->commit) {
          const bool made = ASource != nullptr && ASource->makeLevelBlock(k + 1, dst, d);
          // A block that cannot be committed stays as it was (the image core has warned). A new
          // one is written whole by the reduction, over its value without the alpha where all
          // four pixels of a group are clear.
          if (!made) {
            if (d->commit)
              reduceVMTCBlock2x2(d, s);
            else if (dst->commitBlockForOverwrite(d))
              reduceVMTCBlock2x2Over(d, s, d->bgCol.word() & 0x00FFFFFFu);
          }
          // One that came out uniform is given back while it is still in the cache. A block
          // whose first pixel is visible and differs from the second cannot be (the common
          // case): only the others are looked at whole.
          const auto* px = static_cast<const Cardinal*>(d->vAddr);
          if (AShrinkMemory && d->commit && !(made && ASource->madeTwoColoured(k + 1, d)) &&
              !ILevelBlockSource::surelyTwoColoured(px, d->vLength)) {
            const sRect one{d->box.x, d->box.y, d->box.x + 1, d->box.y + 1};
            dst->shrinkMemory(&one, true);
          }
        } else {
          if (AShrinkMemory) {
            if (d->commit) dst->decommitBlock(d);
          } else if (d->commit)
            blockView(d)->PixelFill(s->bgCol.word());
          d->bgCol = s->bgCol;
        }
      }
    }
}

void CLayerData::copyImageWithLevels(CBlockVMTC* src, TPoint ADstPos, bool AShrink,
                                     const TBlockVMTCList* ASrcLevels) {
  // Each of the three steps works on one destination block alone, and the bands end where
  // block rows do: the blocks and bytes are those of the whole passes, but the band just
  // written is still in the cache when its blocks are compared and reduced.
  CBlockVMTC* dst = imageTC;
  if (dst == nullptr || src == nullptr) return;
  const Integer E = dst->BLOCK_UNIT, W = dst->Width(), H = dst->Height();
  const std::int64_t top = ADstPos.y, bottom = std::int64_t{ADstPos.y} + src->Height();
  std::optional<ShiftedLevels> shifted;
  if (ASrcLevels != nullptr && !ASrcLevels->empty() && (*ASrcLevels)[0].get() == src)
    shifted.emplace(*ASrcLevels, ADstPos, sSize{W, H});
  ILevelBlockSource* const next = shifted ? &*shifted : nullptr;
  std::optional<ReducedLevels> reduced;
  if (src->BLOCK_UNIT == E && ReducedLevels::fits(FImages)) reduced.emplace(FImages, AShrink);
  // Where the levels are made from the copied rows or level 1 is copied from the source's, the
  // level-0 blocks copied are not read again (but at the image's edges): they are written past
  // the cache.
  const bool stream = reduced || (shifted && (ADstPos.x & 1) == 0 && (ADstPos.y & 1) == 0);
  // The runs of the band's blocks for which pred holds, as image columns.
  const auto runs = [&](auto pred, auto fn) {
    for (Integer x0 = 0; x0 < W;) {
      if (!pred(x0 / E)) {
        x0 += E;
        continue;
      }
      Integer x1 = x0 + E;
      while (x1 < W && pred(x1 / E)) x1 += E;
      fn(x0, std::min(x1, W));
      x0 = x1;
    }
  };
  for (Integer y0 = 0; y0 < H; y0 += E) {
    const Integer y1 = std::min(H, y0 + E);
    if (reduced) reduced->beginBand(y0 / E);
    const std::int64_t from = std::max<std::int64_t>(y0, top);
    const std::int64_t to = std::min<std::int64_t>(y1, bottom);
    if (from < to) {
      TPoint at{ADstPos.x, static_cast<Integer>(from)};
      sBox box{0, static_cast<Integer>(from - top), src->Width(), static_cast<Integer>(to - from)};
      if (reduced) {
        reduced->takeMemory();
        dst->copyAreaReduced(src, &at, &box, *reduced, AShrink);
        reduced->endBand();
      } else if (stream)
        dst->copyAreaStreamed(src, &at, &box);
      else
        dst->copyArea(src, &at, &box);
    }
    // The blocks known to hold two colours are not looked at by the shrink, and those whose
    // levels were made are not walked.
    if (AShrink)
      runs([&](Integer bx) { return !(reduced && reduced->twoColoured(bx)); },
           [&](Integer x0, Integer x1) {
             const sRect run{x0, y0, x1, y1};
             dst->shrinkMemory(&run, false);
           });
    runs([&](Integer bx) { return !(reduced && reduced->made(bx)); },
         [&](Integer x0, Integer x1) {
           updateLevels(TRect{x0, y0, x1, y1}, false, next);
         });
  }
}

void CLayerData::copyImageWithLevelsPlain(CBlockVMTC* src, TPoint ADstPos, bool AShrink) {
  if (imageTC == nullptr || src == nullptr) return;
  sBox box{0, 0, src->Width(), src->Height()};
  imageTC->copyArea(src, &ADstPos, &box);
  if (AShrink) imageTC->shrinkMemory(false);
  updateMipmapCaches(false);
}

void CLayerData::drawWithLevels(void (*draw)(void* ctx, Integer x0, Integer y0, Integer x1,
                                             Integer y1),
                                void* ctx, ILayerBands* ABands, ILevelBlockSource* AMade) {
  CBlockVMTC* img = imageTC;
  if (img == nullptr) return;
  const Integer E = img->BLOCK_UNIT, W = img->Width(), H = img->Height();
  for (Integer y0 = 0; y0 < H; y0 += E) {
    const Integer y1 = std::min(H, y0 + E);
    for (Integer x0 = 0; x0 < W; x0 += kDrawChunkWidth)
      draw(ctx, x0, y0, std::min(W, x0 + kDrawChunkWidth), y1);
    if (AMade == nullptr) {
      const sRect band{0, y0, W, y1};
      img->shrinkMemory(&band, false);
    } else {
      for (Integer x = 0; x < W; x += E) {
        const SBlockPack* p = img->seekBlock(x, y0);
        if (p == nullptr || !p->commit || AMade->madeTwoColoured(0, p)) continue;
        const sRect one{x, y0, std::min(W, x + E), y1};
        img->shrinkMemory(&one, false);
      }
    }
    updateLevels(TRect{0, y0, W, y1}, true, AMade);
    if (ABands != nullptr) ABands->bandDone(*this, y0, y1);
  }
}

bool CLayerData::findRect(psRect ARect) {
  if (ARect == nullptr || FImages.size() < 2) return false;
  TRect br;
  if (!FImages[1]->findBlockRect(&br)) return false;
  const TRect search{br.x0 * 2, br.y0 * 2, br.x1 * 2, br.y1 * 2};
  return visibleBoundsFast(imageTC, search, ARect);
}

bool CLayerData::findMaskRect(psRect ARect) const {
  if (ARect == nullptr || FLayerMask.Masks == nullptr || FLayerMask.Masks->empty()) return false;
  return (*FLayerMask.Masks)[0]->findRect(ARect, FLayerMask.DefaultValue);
}

}  // namespace vg
