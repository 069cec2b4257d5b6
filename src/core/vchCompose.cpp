/*
 * Blends a 32-bit source into a 32-bit destination through a sparse 8-bit mask, optionally with a
 * pattern as a further factor. The four entry points share one path: they return early on zero
 * opacity or an unsuitable mask or pattern, clip, then walk the box row by row. The walk finds the
 * mask value of each pixel, a lambda from the entry point turns it into a weight, and the caller's
 * pixel function does the blending. The mask is only read, so no block is committed on its behalf.
 */
#include "core/vchCompose.h"

#include <algorithm>

#include "core/TrueCnvs.h"
#include "core/dibCore.h"
#include "core/patObj.h"
#include "core/vch.h"

namespace vg {

namespace {

// The three positions stay in step: pixel (j, i) of the walk is box + (j, i) in the source, dp +
// (j, i) in the destination and mp + (j, i) in the mask.
struct Clipped {
  TPoint dp;  // clipped destination position
  TPoint mp;  // mask position of the first pixel of the clipped box
  sBox box;   // clipped source box
};

// Clips against the destination and the source only (no clipping against the mask).
bool clipSparse(const TMTC& src, const TMTC& dst, const TPoint& dpos, const TPoint& mpos,
                const sBox& box0, Clipped& c) {
  c.dp = dpos;
  c.box = box0;
  if (!clipBltBox(dst.size(), src.size(), c.dp, c.box)) return false;
  // The mask follows the box's own shift: if clipping moves box.x from -3 to 0, a mask x of 10
  // becomes 13.
  c.mp = {mpos.x + (c.box.x - box0.x), mpos.y + (c.box.y - box0.y)};
  return true;
}

// Calls fnPut for every pixel of the box with weight(committed, m, j, i, colour): m is the mask
// byte of a committed block, else the block's uniform value or, outside the mask's rows or
// block grid, its initAlpha. The mask is looked up once per run inside one block.
template <class F>
void walkSparse(const TMTC& src, TMTC& dst, const CBlockVCH& mask, const Clipped& c,
                fptrPixelPut4core fnPut, F weight) {
  const Integer E = mask.BLOCK_UNIT, M = mask.BLOCK_UNIT_MASK;
  const Cardinal init = mask.initAlpha;
  for (Integer i = 0; i < c.box.h; ++i) {
    // Both rows are indexed up to box.w without further bounds tests, so the box must already be
    // clipped to both images.
    const sBGRA* s = src.seekPixel(c.box.x, c.box.y + i);
    psBGRA d = dst.seekPixel(c.dp.x, c.dp.y + i);
    const Integer my = c.mp.y + i;
    // Rows are tested against the image height but columns only against the block grid, so a
    // column past the mask's width can still read block padding.
    if (my < 0 || my >= mask.Height()) {
      for (Integer j = 0; j < c.box.w; ++j) {
        const Cardinal col = s[j].word();
        fnPut(d + j, col, weight(false, init, j, i, col));
      }
      continue;
    }
    for (Integer j = 0; j < c.box.w;) {
      const Integer mx = c.mp.x + j;
      // A run ends at mask column 0 or at the next block border, so one lookup serves all of it.
      // With an edge of 64, mx = 70 gives 64 - 6 = 58 pixels and mx = -5 gives 5.
      const Integer run = std::min(c.box.w - j, mx < 0 ? -mx : E - (mx & M));
      const SBlockPack* p = mask.seekBlock(mx, my);
      const Byte* mrow = nullptr;
      Cardinal u = init;
      if (p != nullptr && p->commit)
        mrow = static_cast<const Byte*>(p->vAddr) + std::ptrdiff_t(my & M) * p->size.x + (mx & M);
      else if (p != nullptr)
        u = p->bgCol.b;
      // j advances here, which is why the loop around it has no increment; t restarts at 0 because
      // mrow already points at the run's first mask byte.
      for (Integer t = 0; t < run; ++t, ++j) {
        const Cardinal col = s[j].word();
        const Cardinal w = mrow ? weight(true, mrow[t], j, i, col) : weight(false, u, j, i, col);
        fnPut(d + j, col, w);
      }
    }
  }
}

// The cast gives null for a null mask as well as for another class, so callers need one test.
const CBlockVCH* asVCH(const CBlockImage* m) { return dynamic_cast<const CBlockVCH*>(m); }

}  // namespace

void blendToExWithMask(const TMTC* src, TMTC* ADstImage, const CBlockImage* AMask,
                       const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                       Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  const CBlockVCH* mask = asVCH(AMask);
  if (AAlpha == 0 || mask == nullptr) return;
  Clipped c;
  if (!clipSparse(*src, *ADstImage, *ADstPos, *AMaskPos, *ASrcBox, c)) return;
  // Source alpha takes no part in this weight; the pixel function still receives it inside the
  // colour.
  walkSparse(*src, *ADstImage, *mask, c, ABlendFunc,
             [&](bool, Cardinal m, Integer, Integer, Cardinal) { return mul255(AAlpha, m); });
}

void blendToExWithPatternAndMask(const TMTC* src, TMTC* ADstImage, const CPatObj* APattern,
                                 const CBlockImage* AMask, Integer AMipmapIndex,
                                 const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                 Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  const CBlockVCH* mask = asVCH(AMask);
  const CPat8* pat = dynamic_cast<const CPat8*>(APattern);
  if (AAlpha == 0 || mask == nullptr || pat == nullptr) return;
  Clipped c;
  if (!clipSparse(*src, *ADstImage, *ADstPos, *AMaskPos, *ASrcBox, c)) return;
  walkSparse(*src, *ADstImage, *mask, c, ABlendFunc,
             [&](bool committed, Cardinal m, Integer j, Integer i, Cardinal) {
               const Cardinal v = pat->getValue(c.box.x + j, c.box.y + i, AMipmapIndex);
               // mul255 yields whole numbers, so the order of nesting can alter the rounding; keep
               // both forms distinct.
               return committed ? mul255(mul255(AAlpha, v), m) : mul255(mul255(AAlpha, m), v);
             });
}

void bltToExWithMask(const TMTC* src, TMTC* ADstImage, const CBlockImage* AMask,
                     const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                     Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  const CBlockVCH* mask = asVCH(AMask);
  if (AAlpha == 0 || mask == nullptr) return;
  Clipped c;
  if (!clipSparse(*src, *ADstImage, *ADstPos, *AMaskPos, *ASrcBox, c)) return;
  walkSparse(*src, *ADstImage, *mask, c, ABlendFunc,
             [&](bool, Cardinal m, Integer, Integer, Cardinal col) {
               // The top byte of the colour is the source alpha: opacity 255, mask 128 and alpha
               // 128 give a weight of about 64.
               return mul255(mul255(AAlpha, m), col >> 24);
             });
}

void bltToExWithPatternAndMask(const TMTC* src, TMTC* ADstImage, const CPatObj* APattern,
                               const CBlockImage* AMask, Integer AMipmapIndex,
                               const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                               const TPoint* APatternPos, Cardinal AAlpha,
                               fptrPixelPut4core ABlendFunc) {
  const CBlockVCH* mask = asVCH(AMask);
  const CPat8* pat = dynamic_cast<const CPat8*>(APattern);
  if (AAlpha == 0 || mask == nullptr || pat == nullptr) return;
  Clipped c;
  if (!clipSparse(*src, *ADstImage, *ADstPos, *AMaskPos, *ASrcBox, c)) return;
  // Without a pattern position the pattern stays fixed to the destination, so adjoining draws line
  // up. With one, it shifts by what clipping removed: a destination x of -5 clipped to 0 turns
  // pattern x 2 into 7.
  TPoint pp = c.dp;
  if (APatternPos != nullptr)
    pp = {APatternPos->x + (c.dp.x - ADstPos->x), APatternPos->y + (c.dp.y - ADstPos->y)};
  walkSparse(*src, *ADstImage, *mask, c, ABlendFunc,
             [&](bool, Cardinal m, Integer j, Integer i, Cardinal col) {
               const Cardinal v = pat->getValue(pp.x + j, pp.y + i, AMipmapIndex);
               return mul255(mul255(mul255(AAlpha, m), v), col >> 24);
             });
}

}  // namespace vg
