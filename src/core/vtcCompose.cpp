// Blend-mode compositing into a layer image (this object, the destination), from another layer
// image (the With members: merging layers, sets and clipping groups) or from a flat image (the
// From members: flat images and rendered text written into a layer).
//
// Weights are nested mul255 products and each truncates, so the nesting below is part of the
// result. Stored source pixels of the blt members: opacity, then mask, then pattern, then
// source alpha; of the blend members: opacity, then pattern, then mask. A uniform source block uses
// c = mul255(opacity, block alpha), then pattern, then mask; the blt members pass over it without
// committing anything when c is 0. Pattern and mask stay tied to the caller's box origin whatever
// clipping does.
#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "core/channel.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

namespace vg {

namespace {

using vtcrows::applyRow;
using vtcrows::applyRowConst;

struct ComposeJob {
  CBlockVMTC* self = nullptr;
  Cardinal alpha = 0;
  fptrPixelPut4core fn = nullptr;
  const vtcrows::SRowKernel* rows = nullptr;  // fn's packed rows, if it has them
  bool blt = true;
  // Pattern value of source pixel s: getValue(s + patOfs, 0).
  const CPat8* pat = nullptr;
  TPoint patOfs;
  // Mask point of source pixel s: s + maskOfs, staged per piece (default where outside).
  const CBlockVCH* vch = nullptr;
  TChannel* stage = nullptr;
  TPoint maskOfs;
  Byte def = 0;
};

inline psBGRA blockPixel(const SBlockPack* p, Integer x, Integer y, Integer umask) {
  return static_cast<psBGRA>(p->vAddr) + (y & umask) * p->size.x + (x & umask);
}

// The mask over the piece at (sx, sy) of w x h source pixels, into the stage at (0, 0).
void stageMask(const ComposeJob& J, Integer sx, Integer sy, Integer w, Integer h) {
  J.stage->PixelFill(J.def);
  TPoint at{0, 0};
  sBox r{sx + J.maskOfs.x, sy + J.maskOfs.y, w, h};
  J.vch->copyTo(J.stage, &at, &r, false);
}

// One row of w pixels; src is a row of stored pixels or nullptr for the uniform colour col.
// (sx, y) is the source point of the row's first pixel, k the staged mask row (or nullptr).
template <bool Blt, bool Pat, bool Mask>
void composeRow(const ComposeJob& J, psBGRA d, const sBGRA* src, Cardinal col, Integer sx,
                Integer y, Integer w, const Byte* k) {
  const Cardinal A = J.alpha;
  Byte wt[kMaxVMTCBlockUnit];
  // The pattern values of the row: pv[j] = getValue(sx + j + patOfs.x, y + patOfs.y, 0).
  Byte pv[kMaxVMTCBlockUnit];
  if constexpr (Pat) J.pat->getValues(sx + J.patOfs.x, y + J.patOfs.y, w, 0, pv);
  if (src != nullptr) {
    if constexpr (Blt && !Pat && !Mask) {
      if (J.rows != nullptr) {
        J.rows->rowSrcAlpha(d, src, w, A);
        return;
      }
    }
    for (Integer j = 0; j < w; ++j) {
      Cardinal t = A;
      // blt: opacity, mask, pattern, source alpha; blend: opacity, pattern, mask.
      if constexpr (Blt && Mask) t = mul255(t, k[j]);
      if constexpr (Pat) t = mul255(t, pv[j]);
      if constexpr (!Blt && Mask) t = mul255(t, k[j]);
      if constexpr (Blt) t = mul255(t, src[j].a);
      wt[j] = Byte(t);
    }
    applyRow(d, src, wt, w, J.fn, J.rows);
  } else {
    const Cardinal c = Blt ? mul255(A, col >> 24) : A;
    if constexpr (!Pat && !Mask) {
      vtcrows::applyRowUniform(d, col, c, w, J.fn, J.rows);
      return;
    }
    for (Integer j = 0; j < w; ++j) {
      Cardinal t = c;
      if constexpr (Pat) t = mul255(t, pv[j]);
      if constexpr (Mask) t = mul255(t, k[j]);
      wt[j] = Byte(t);
    }
    applyRowConst(d, col, wt, w, J.fn, J.rows);
  }
}

// Whether a piece of the normal mix covers a whole destination block that is not committed and
// holds a clear value (alpha 0), from stored source pixels: then mixStdRowOverClear writes it.
bool overwritesClearBlock(const ComposeJob& J, const SBlockPack* sp, const SBlockPack* dpk,
                          const SBlockPiece& pc, Integer dmask) {
  return J.fn == mixPixelStd && J.alpha <= 255 && sp->commit && transparentUniform(dpk) &&
         (pc.dx & dmask) == 0 && (pc.dy & dmask) == 0 && pc.w == dpk->size.x && pc.h == dpk->size.y;
}

// With members: pieces inside one source block and one destination block.
template <bool Blt, bool Pat, bool Mask>
bool walkWith(const ComposeJob& J, const CBlockVMTC* src, const TPoint& dp, const sBox& box) {
  CBlockVMTC* self = J.self;
  const Integer smask = src->BLOCK_UNIT_MASK, dmask = self->BLOCK_UNIT_MASK;
  return walkBlockPieces2(box, dp, src->BLOCK_UNIT, self->BLOCK_UNIT, [&](const SBlockPiece& pc) {
    const SBlockPack* sp = src->seekBlock(pc.sx, pc.sy);
    if (sp == nullptr) return false;
    psBlockPack dpk = self->seekBlock(pc.dx, pc.dy, false);
    if (dpk == nullptr) return false;
    if constexpr (Mask) stageMask(J, pc.sx, pc.sy, pc.w, pc.h);
    const Cardinal col = sp->bgCol.word();
    const bool skip = !sp->commit && Blt && mul255(J.alpha, col >> 24) == 0;
    if constexpr (Blt && !Pat && !Mask) {
      if (overwritesClearBlock(J, sp, dpk, pc, dmask)) {
        // The block held its clear value alone: the rows are written without filling it first.
        const Cardinal bg = dpk->bgCol.word();
        if (!self->commitBlockForOverwrite(dpk)) return false;
        if ((pc.sx & smask) == 0 && sp->size.x == pc.w) {
          // The source rows follow one another as the block's do: one row of them all.
          vtcrows::mixStdRowOverClear(blockPixel(dpk, pc.dx, pc.dy, dmask),
                                      blockPixel(sp, pc.sx, pc.sy, smask), pc.w * pc.h, J.alpha,
                                      bg);
          return true;
        }
        for (Integer i = 0; i < pc.h; ++i)
          vtcrows::mixStdRowOverClear(blockPixel(dpk, pc.dx, pc.dy + i, dmask),
                                      blockPixel(sp, pc.sx, pc.sy + i, smask), pc.w, J.alpha, bg);
        return true;
      }
    }
    if (!skip) {
      if (!self->commitBlock(dpk)) return false;
      if constexpr (Blt && !Pat && !Mask) {
        if (J.rows != nullptr && sp->commit) {
          if ((pc.sx & smask) == 0 && sp->size.x == pc.w && (pc.dx & dmask) == 0 &&
              dpk->size.x == pc.w) {
            // Whole rows of both blocks: they follow one another in each, so they are one row.
            J.rows->rowSrcAlpha(blockPixel(dpk, pc.dx, pc.dy, dmask),
                                blockPixel(sp, pc.sx, pc.sy, smask), pc.w * pc.h, J.alpha);
            return true;
          }
          // The piece's rows in one call of the rows' band form (composeRow row by row).
          const vtcrows::StdBandSeg seg{
              blockPixel(sp, pc.sx, pc.sy, smask), sp->size.x, 0, pc.w, 0, 0};
          J.rows->bandSrcAlpha(blockPixel(dpk, pc.dx, pc.dy, dmask), dpk->size.x, &seg, 1, pc.h,
                               J.alpha);
          return true;
        }
      }
      for (Integer i = 0; i < pc.h; ++i) {
        psBGRA d = blockPixel(dpk, pc.dx, pc.dy + i, dmask);
        const sBGRA* s = sp->commit ? blockPixel(sp, pc.sx, pc.sy + i, smask) : nullptr;
        const Byte* k = Mask ? J.stage->at(0, i) : nullptr;
        composeRow<Blt, Pat, Mask>(J, d, s, col, pc.sx, pc.sy + i, pc.w, k);
      }
    }
    return true;
  });
}

// From members: pieces inside one destination block; every source pixel is stored.
template <bool Pat, bool Mask>
bool walkFrom(const ComposeJob& J, const TMTC* src, const TPoint& dp, const sBox& box) {
  CBlockVMTC* self = J.self;
  const Integer dmask = self->BLOCK_UNIT_MASK;
  return walkBlockPieces(box, dp, self->BLOCK_UNIT, true, [&](const SBlockPiece& pc) {
    psBlockPack dpk = self->seekBlock(pc.dx, pc.dy, true);
    if (dpk == nullptr || !dpk->commit) return false;
    if constexpr (Mask) stageMask(J, pc.sx, pc.sy, pc.w, pc.h);
    for (Integer i = 0; i < pc.h; ++i) {
      psBGRA d = blockPixel(dpk, pc.dx, pc.dy + i, dmask);
      const sBGRA* s = src->seekPixel(pc.sx, pc.sy + i);
      const Byte* k = Mask ? J.stage->at(0, i) : nullptr;
      composeRow<true, Pat, Mask>(J, d, s, 0, pc.sx, pc.sy + i, pc.w, k);
    }
    return true;
  });
}

inline sSize sizeOf(const CBlockVMTC* img) { return img->imageSize; }
inline sSize sizeOf(const TMTC* img) { return img->size(); }

// Common steps: clipping (on the caller's records or on copies), opacity 0, the mask check and
// staging channel, the pattern and mask offsets; then the walk.
template <class Source>
bool compose(CBlockVMTC* self, Source* src, const CPat8* APattern, const CBlockImage* AMaskImage,
             TPoint& dpos, sBox& box, const TPoint* AMaskPos, const TPoint* APatternPos,
             Cardinal AAlpha, Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc, bool blt) {
  const TPoint p0 = box.pos();
  if (!clipBltBox(self->imageSize, sizeOf(src), dpos, box)) return true;
  if (AAlpha == 0) return true;
  ComposeJob J;
  J.self = self;
  J.alpha = AAlpha;
  J.fn = ABlendFunc;
  J.rows = vtcrows::rowKernelOf(ABlendFunc);
  J.blt = blt;
  J.pat = APattern;
  if (APatternPos != nullptr) J.patOfs = {APatternPos->x - p0.x, APatternPos->y - p0.y};
  TChannel stage;
  if (AMaskImage != nullptr) {
    J.vch = &dynamic_cast<const CBlockVCH&>(*AMaskImage);  // another class raises std::bad_cast
    if (!stage.Resize(self->unitSize.x, self->unitSize.y)) return false;
    J.stage = &stage;
    J.maskOfs = {AMaskPos->x - p0.x, AMaskPos->y - p0.y};
    J.def = ADefaultMaskValue;
  }
  const bool pat = APattern != nullptr, mask = AMaskImage != nullptr;
  if constexpr (std::is_same_v<Source, const CBlockVMTC>) {
#define VG_WITH(B)                                            \
  (pat ? (mask ? walkWith<B, true, true>(J, src, dpos, box)   \
               : walkWith<B, true, false>(J, src, dpos, box)) \
       : (mask ? walkWith<B, false, true>(J, src, dpos, box)  \
               : walkWith<B, false, false>(J, src, dpos, box)))
    return blt ? VG_WITH(true) : VG_WITH(false);
#undef VG_WITH
  } else {
    return pat ? (mask ? walkFrom<true, true>(J, src, dpos, box)
                       : walkFrom<true, false>(J, src, dpos, box))
               : (mask ? walkFrom<false, true>(J, src, dpos, box)
                       : walkFrom<false, false>(J, src, dpos, box));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// With members

bool CBlockVMTC::bltWithEx(const CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                           Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, nullptr, nullptr, *ADstPos, *ASrcBox, nullptr, nullptr, AAlpha, 0,
                 ABlendFunc, true);
}

namespace {

// The blocks mixOverBaseBlock draws from and into, found and checked (dst not yet committed);
// dst is nil where it draws nothing.
struct SOverBaseBlocks {
  const SBlockPack* base = nullptr;
  const SBlockPack* src = nullptr;
  psBlockPack dst = nullptr;
};

SOverBaseBlocks findOverBaseBlocks(CBlockVMTC& self, const CBlockVMTC* base, TPoint ABaseAt,
                                   Cardinal ABaseAlpha, const CBlockVMTC* src, TPoint ASrcAt,
                                   Cardinal ASrcAlpha, Integer x, Integer y) {
  if (ABaseAlpha == 0 || ABaseAlpha > 255 || ASrcAlpha == 0 || ASrcAlpha > 255) return {};
  const Integer E = self.BLOCK_UNIT;
  if (base->BLOCK_UNIT != E || src->BLOCK_UNIT != E || x < 0 || y < 0) return {};
  const auto wholeAt = [E](const CBlockVMTC* img, TPoint p) -> const SBlockPack* {
    const Integer m = img->BLOCK_UNIT_MASK;
    if (p.x < 0 || p.y < 0 || (p.x & m) != 0 || (p.y & m) != 0) return nullptr;
    const SBlockPack* b = img->seekBlock(p.x, p.y);
    return b != nullptr && b->commit && b->size.x == E && b->size.y == E ? b : nullptr;
  };
  SOverBaseBlocks r;
  r.base = wholeAt(base, ABaseAt);
  r.src = wholeAt(src, ASrcAt);
  const Integer m = self.BLOCK_UNIT_MASK;
  if (r.base == nullptr || r.src == nullptr || (x & m) != 0 || (y & m) != 0) return {};
  psBlockPack dpk = self.seekBlock(x, y, false);
  if (dpk == nullptr || !transparentUniform(dpk) || dpk->size.x != E || dpk->size.y != E) return {};
  r.dst = dpk;
  return r;
}

}  // namespace

bool CBlockVMTC::mixOverBaseBlock(const CBlockVMTC* base, TPoint ABaseAt, Cardinal ABaseAlpha,
                                  const CBlockVMTC* src, TPoint ASrcAt, Cardinal ASrcAlpha,
                                  Integer x, Integer y) {
  const SOverBaseBlocks k =
      findOverBaseBlocks(*this, base, ABaseAt, ABaseAlpha, src, ASrcAt, ASrcAlpha, x, y);
  if (k.dst == nullptr) return false;
  const Cardinal bg = k.dst->bgCol.word();
  if (!commitBlockForOverwrite(k.dst)) return false;
  vtcrows::mixStdRowOverBase(
      static_cast<psBGRA>(k.dst->vAddr), static_cast<const sBGRA*>(k.base->vAddr), ABaseAlpha, bg,
      static_cast<const sBGRA*>(k.src->vAddr), BLOCK_UNIT * BLOCK_UNIT, ASrcAlpha);
  return true;
}

bool CBlockVMTC::mixOverBaseBlockOut(const CBlockVMTC* base, TPoint ABaseAt, Cardinal ABaseAlpha,
                                     const CBlockVMTC* src, TPoint ASrcAt, Cardinal ASrcAlpha,
                                     Integer x, Integer y, const vtcrows::SMixedBlockOut& AOut,
                                     bool& AUniform, CBlockMemoryBatch* APieces) {
  const SOverBaseBlocks k =
      findOverBaseBlocks(*this, base, ABaseAt, ABaseAlpha, src, ASrcAt, ASrcAlpha, x, y);
  if (k.dst == nullptr) return false;
  const Cardinal bg = k.dst->bgCol.word();
  if (!commitBlockForOverwrite(k.dst, APieces)) return false;
  vtcrows::SMixedBlockOut out = AOut;
  out.block = static_cast<Cardinal*>(k.dst->vAddr);
  // The blocks to the right on both sides, where whole, are the next ones a walk draws from.
  const auto right = [&](const CBlockVMTC* img, TPoint at) -> const sBGRA* {
    const SBlockPack* p =
        at.x + 2 * BLOCK_UNIT <= img->Width() ? img->seekBlock(at.x + BLOCK_UNIT, at.y) : nullptr;
    return p != nullptr && p->commit && p->vLength == k.base->vLength
               ? static_cast<const sBGRA*>(p->vAddr)
               : nullptr;
  };
  out.next[0] = right(base, ABaseAt);
  out.next[1] = right(src, ASrcAt);
  vtcrows::mixStdBlockOverBase(out, BLOCK_SHIFT, static_cast<const sBGRA*>(k.base->vAddr),
                               ABaseAlpha, bg, static_cast<const sBGRA*>(k.src->vAddr), ASrcAlpha);
  // The block just made, read back where it is still in the cache: one of a single word is
  // given back as shrinkMemory(false) would give it.
  const auto* w = reinterpret_cast<const Cardinal*>(AOut.scratch);
  const std::size_t n = std::size_t(BLOCK_UNIT) * std::size_t(BLOCK_UNIT);
  AUniform = std::all_of(w + 1, w + n, [&](Cardinal v) { return v == w[0]; });
  if (AUniform) {
    k.dst->bgCol.setWord(w[0]);
    decommitBlock(k.dst);
  }
  return true;
}

bool CBlockVMTC::bltWithExWithPattern(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                      psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos,
                                      Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, APattern, nullptr, *ADstPos, *ASrcBox, nullptr, APatternPos,
                 AAlpha, 0, ABlendFunc, true);
}

bool CBlockVMTC::bltWithExWithMask(const CBlockVMTC* ASrcImage, const CBlockImage* AMaskImage,
                                   psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                   Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, nullptr, AMaskImage, *ADstPos, *ASrcBox, AMaskPos, nullptr,
                 AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

bool CBlockVMTC::bltWithExWithPatternAndMask(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                             const CBlockImage* AMaskImage, psPos ADstPos,
                                             const TPoint* AMaskPos, psBox ASrcBox,
                                             const TPoint* APatternPos, Cardinal AAlpha,
                                             Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, APattern, AMaskImage, *ADstPos, *ASrcBox, AMaskPos, APatternPos,
                 AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

bool CBlockVMTC::blendWithEx(const CBlockVMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                             Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, nullptr, nullptr, *ADstPos, *ASrcBox, nullptr, nullptr, AAlpha, 0,
                 ABlendFunc, false);
}

bool CBlockVMTC::blendWithExWithPattern(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                        psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos,
                                        Cardinal AAlpha, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, APattern, nullptr, *ADstPos, *ASrcBox, nullptr, APatternPos,
                 AAlpha, 0, ABlendFunc, false);
}

// The two masked blend members clip copies: the caller's records stay as given.
bool CBlockVMTC::blendWithExWithMask(const CBlockVMTC* ASrcImage, const CBlockImage* AMaskImage,
                                     psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                     Cardinal AAlpha, Byte ADefaultMaskValue,
                                     fptrPixelPut4core ABlendFunc) {
  TPoint dp = *ADstPos;
  sBox box = *ASrcBox;
  return compose(this, ASrcImage, nullptr, AMaskImage, dp, box, AMaskPos, nullptr, AAlpha,
                 ADefaultMaskValue, ABlendFunc, false);
}

bool CBlockVMTC::blendWithExWithPatternAndMask(const CBlockVMTC* ASrcImage, const CPat8* APattern,
                                               const CBlockImage* AMaskImage, psPos ADstPos,
                                               const TPoint* AMaskPos, psBox ASrcBox,
                                               const TPoint* APatternPos, Cardinal AAlpha,
                                               Byte ADefaultMaskValue,
                                               fptrPixelPut4core ABlendFunc) {
  TPoint dp = *ADstPos;
  sBox box = *ASrcBox;
  return compose(this, ASrcImage, APattern, AMaskImage, dp, box, AMaskPos, APatternPos, AAlpha,
                 ADefaultMaskValue, ABlendFunc, false);
}

// ---------------------------------------------------------------------------------------
// From members

bool CBlockVMTC::bltFromEx(const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                           fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, nullptr, nullptr, *ADstPos, *ASrcBox, nullptr, nullptr, AAlpha, 0,
                 ABlendFunc, true);
}

bool CBlockVMTC::bltFromExWithPattern(const TMTC* ASrcImage, const CPat8* APattern, psPos ADstPos,
                                      psBox ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                                      fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, APattern, nullptr, *ADstPos, *ASrcBox, nullptr, APatternPos,
                 AAlpha, 0, ABlendFunc, true);
}

bool CBlockVMTC::bltFromExWithMask(const TMTC* ASrcImage, const CBlockImage* AMaskImage,
                                   psPos ADstPos, const TPoint* AMaskPos, psBox ASrcBox,
                                   Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, nullptr, AMaskImage, *ADstPos, *ASrcBox, AMaskPos, nullptr,
                 AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

bool CBlockVMTC::bltFromExWithPatternAndMask(const TMTC* ASrcImage, const CPat8* APattern,
                                             const CBlockImage* AMaskImage, psPos ADstPos,
                                             const TPoint* AMaskPos, psBox ASrcBox,
                                             const TPoint* APatternPos, Cardinal AAlpha,
                                             Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) {
  return compose(this, ASrcImage, APattern, AMaskImage, *ADstPos, *ASrcBox, AMaskPos, APatternPos,
                 AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

}  // namespace vg
