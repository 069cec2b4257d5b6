// CLayerData: upkeep of the reduced image levels and the bounds searches.
//
// Every level shares level 0's block grid, so a changed rectangle maps to one block range that
// is walked level by level: a committed block is reduced 2:1 into the block below it, a
// uniform block only passes its colour down (or gives its memory back), so painting a small
// area costs a handful of block reductions however large the layer is.
#include <algorithm>
#include <cstdint>

#include "core/halfReduce.h"
#include "layers/layerData.h"
#include "layers/visibleBounds.h"

namespace vg {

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

void CLayerData::updateLevels(const TRect& updateRect, bool AShrinkMemory,
                              ILevelBlockSource* ASource) {
  if (imageTC == nullptr || FImages.size() < static_cast<std::size_t>(kLayerMipmapLevels)) return;
  TRect r = updateRect;
  if (!clipRectToSize(r, imageTC->imageSize)) return;
  const Integer bw = imageTC->BLOCK_UNIT, bh = imageTC->BLOCK_UNIT;
  const Integer bx0 = r.x0 / bw, bx1 = (r.x1 - 1) / bw;
  const Integer by0 = r.y0 / bh, by1 = (r.y1 - 1) / bh;
  for (Integer k = 0; k < kLayerMipmapLevels - 1; ++k) {
    CBlockVMTC* src = FImages[k].get();
    CBlockVMTC* dst = FImages[k + 1].get();
    for (Integer by = by0; by <= by1; ++by) {
      for (Integer bx = bx0; bx <= bx1; ++bx) {
        const SBlockPack* s = src->seekBlockBP(bx, by, false);
        psBlockPack d = dst->seekBlockBP(bx, by, false);
        if (s == nullptr || d == nullptr) continue;
        if (s->commit) {
          if (ASource != nullptr && ASource->makeLevelBlock(k + 1, dst, d)) continue;
          // A block that cannot be committed stays as it was (the image core has warned).
          if (dst->commitBlock(d)) reduceVMTCBlock2x2(d, s);
        } else {
          if (AShrinkMemory)
            dst->decommitBlock(d);
          else if (d->commit)
            blockView(d)->PixelFill(s->bgCol.word());
          d->bgCol = s->bgCol;
        }
      }
    }
    if (AShrinkMemory) {
      const Integer e = dst->BLOCK_UNIT;
      const sRect lr{bx0 * e, by0 * e, (bx1 + 1) * e, (by1 + 1) * e};
      dst->shrinkMemory(&lr, true);
    }
  }
}

void CLayerData::copyImageWithLevels(CBlockVMTC* src, TPoint ADstPos, bool AShrink) {
  // Each of the three steps works on one destination block alone, and the bands end where
  // block rows do: the blocks and bytes are those of the whole passes, but the band just
  // written is still in the cache when its blocks are compared and reduced.
  CBlockVMTC* dst = imageTC;
  if (dst == nullptr || src == nullptr) return;
  const Integer E = dst->BLOCK_UNIT, W = dst->Width(), H = dst->Height();
  const std::int64_t top = ADstPos.y, bottom = std::int64_t{ADstPos.y} + src->Height();
  for (Integer y0 = 0; y0 < H; y0 += E) {
    const Integer y1 = std::min(H, y0 + E);
    const std::int64_t from = std::max<std::int64_t>(y0, top);
    const std::int64_t to = std::min<std::int64_t>(y1, bottom);
    if (from < to) {
      TPoint at{ADstPos.x, static_cast<Integer>(from)};
      sBox box{0, static_cast<Integer>(from - top), src->Width(), static_cast<Integer>(to - from)};
      dst->copyArea(src, &at, &box);
    }
    if (AShrink) {
      const sRect band{0, y0, W, y1};
      dst->shrinkMemory(&band, false);
    }
    updateMipmapCaches(TRect{0, y0, W, y1}, false);
  }
}

void CLayerData::copyImageWithLevelsPlain(CBlockVMTC* src, TPoint ADstPos, bool AShrink) {
  if (imageTC == nullptr || src == nullptr) return;
  sBox box{0, 0, src->Width(), src->Height()};
  imageTC->copyArea(src, &ADstPos, &box);
  if (AShrink) imageTC->shrinkMemory(false);
  updateMipmapCaches(false);
}

void CLayerData::drawWithLevels(void (*draw)(void* ctx, Integer y0, Integer y1), void* ctx) {
  CBlockVMTC* img = imageTC;
  if (img == nullptr) return;
  const Integer E = img->BLOCK_UNIT, W = img->Width(), H = img->Height();
  for (Integer y0 = 0; y0 < H; y0 += E) {
    const Integer y1 = std::min(H, y0 + E);
    draw(ctx, y0, y1);
    const sRect band{0, y0, W, y1};
    img->shrinkMemory(&band, false);
    updateMipmapCaches(TRect{0, y0, W, y1}, true);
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
