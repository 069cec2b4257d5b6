// Blend-mode drawing of a layer image (this object, the source) into a flat 32-bit image:
// the last step of compositing the layer stack into a view, run on every pen move.
//
// Weights are nested mul255 products and each truncates, so the nesting below is part of the
// result. Stored pixels of the blt members: opacity, then pattern, then source alpha, and the
// mask last (the opposite of compositing into a layer image, where the mask comes first).
// Uniform blocks use c = mul255(opacity, block alpha) in place of the first two steps; a
// uniform block of alpha 0 is skipped by every member, any other uniform block is drawn.
#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "core/channel.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// The walk

namespace {

using vtcrows::applyRow;
using vtcrows::applyRowConst;

enum class MaskKind { None, Staged, Channel };

struct DrawJob {
  const CBlockVMTC* self = nullptr;
  TMTC* dst = nullptr;
  Integer dstStep = 0;  // destination row step in pixels (negative for bottom-up images)
  TPoint dp;            // destination of the (clipped) box origin
  sBox box;             // clipped, in pixels of this image
  Cardinal alpha = 0;
  fptrPixelPut4core fn = nullptr;
  const vtcrows::SRowKernel* rows = nullptr;  // fn's packed rows, if it has them
  bool blt = true;
  // Pattern or tone: the value of the pixel drawn at destination d is getValue(d + patOfs).
  const CPatObj* pat = nullptr;
  Integer mip = 0;
  TPoint patOfs;
  // Mask: the mask point of source pixel s is s + maskOfs. Staged: read from stage, which holds
  // the mask over the current block; Channel: read from ch directly (the box was clipped to it).
  MaskKind mask = MaskKind::None;
  const CBlockVCH* vch = nullptr;
  TChannel* stage = nullptr;
  const TChannel* ch = nullptr;
  TPoint maskOfs;
  Byte def = 0;
};

// The pattern rows below stand in the mask rows' weights for the pattern's order of products.
constexpr bool mul255ByFullKeeps() {
  for (Cardinal v = 0; v < 256; ++v)
    if (mul255(255, v) != v || mul255(v, 77) != mul255(77, v)) return false;
  return true;
}
static_assert(mul255ByFullKeeps());

inline const sBGRA* blockRow(const SBlockPack* p, Integer x, Integer y, Integer umask) {
  return static_cast<const sBGRA*>(p->vAddr) + (y & umask) * p->size.x + (x & umask);
}

// Draws the part (sx, sy, w, h) of block p (w <= block edge).
// The mask rows over a block of this image (MaskKind::Staged): the mask of block pixel (x, y)
// is base[y * step + x]. full: every value is 255 (a weight times 255 keeps the weight).
struct BlockMaskRows {
  const Byte* base = nullptr;
  std::ptrdiff_t step = 0;
  bool full = false;
};

// Asks for the cache lines of a row of w pixels at p.
[[gnu::always_inline]] inline void prefetchRow(const sBGRA* p, Integer w) {
  const char* b = reinterpret_cast<const char*>(p);
  const char* e = reinterpret_cast<const char*>(p + w);
  for (; b < e; b += 64) __builtin_prefetch(b);
  __builtin_prefetch(e - 1);
}

template <bool Blt, bool Pat, MaskKind M>
void drawPiece(const DrawJob& J, const SBlockPack* p, Integer sx, Integer sy, Integer w, Integer h,
               const BlockMaskRows& mr) {
  const Integer ox = J.dp.x - J.box.x, oy = J.dp.y - J.box.y;
  const Integer umask = J.self->BLOCK_UNIT_MASK;
  const Cardinal A = J.alpha;
  Byte wt[kMaxVMTCBlockUnit];
  const bool stored = p->commit;
  const Cardinal col = p->bgCol.word();
  const Cardinal c = Blt ? mul255(A, col >> 24) : A;
  // An unmasked blit with band rows never comes here: walk() hands it to the band walk.
  // The piece's rows lie a whole destination row apart, which the hardware does not run ahead
  // of: the destination and source rows a few rows on are asked for before each row is drawn.
  constexpr Integer kAhead = 6;
  const std::ptrdiff_t dstStep = J.dstStep;
  for (Integer i = 0; i < h; ++i) {
    const Integer y = sy + i;
    const Integer dx = sx + ox, dy = y + oy;
    psBGRA d = J.dst->seekPixel(dx, dy);
    if (i == 0)
      for (Integer r = 1; r < std::min(h, kAhead); ++r) prefetchRow(d + r * dstStep, w);
    if (i + kAhead < h) {
      prefetchRow(d + kAhead * dstStep, w);
      if (stored) prefetchRow(blockRow(p, sx, y + kAhead, umask), w);
    }
    const Byte* k = nullptr;
    if constexpr (M == MaskKind::Staged) k = mr.base + (y - p->box.y) * mr.step + (sx - p->box.x);
    if constexpr (M == MaskKind::Channel) k = J.ch->at(sx + J.maskOfs.x, y + J.maskOfs.y);
    // The pattern values of the row: pv[j] = getValue(dx + j + patOfs.x, dy + patOfs.y).
    Byte pv[kMaxVMTCBlockUnit];
    if constexpr (Pat) J.pat->getValues(dx + J.patOfs.x, dy + J.patOfs.y, w, J.mip, pv);
    if (stored) {
      const sBGRA* s = blockRow(p, sx, y, umask);
      if constexpr (!Pat && M == MaskKind::None) {
        if constexpr (Blt) {
          for (Integer j = 0; j < w; ++j) J.fn(d + j, s[j].word(), mul255(A, s[j].a));
        } else if (J.rows != nullptr) {
          std::fill_n(wt, w, Byte(A));
          J.rows->rowWeights(d, s, wt, w);
        } else {
          for (Integer j = 0; j < w; ++j) J.fn(d + j, s[j].word(), A);
        }
        continue;
      }
      if constexpr (!Pat && M != MaskKind::None) {
        if (J.rows != nullptr) {
          if (Blt && M == MaskKind::Staged && mr.full)
            J.rows->rowSrcAlpha(d, s, w, A);
          else
            Blt ? J.rows->rowSrcAlphaMask(d, s, k, w, A) : J.rows->rowMask(d, s, k, w, A);
          continue;
        }
      }
      // A pattern alone goes through the masked rows with the pattern row as the mask: the blit's
      // mul255(mul255(A, pv), alpha) is mul255(mul255(255, alpha), pv') with pv' = mul255(A, pv)
      // (mul255 is symmetric and mul255(255, v) = v), the blend's mul255(A, pv) is the mask form.
      if constexpr (Pat && M == MaskKind::None) {
        if (J.rows != nullptr) {
          if constexpr (Blt) {
            if (A != 255)
              for (Integer j = 0; j < w; ++j) pv[j] = Byte(mul255(A, pv[j]));
            J.rows->rowSrcAlphaMask(d, s, pv, w, 255);
          } else {
            J.rows->rowMask(d, s, pv, w, A);
          }
          continue;
        }
      }
      for (Integer j = 0; j < w; ++j) {
        Cardinal t = A;
        if constexpr (Pat) t = mul255(t, pv[j]);
        if constexpr (Blt) t = mul255(t, s[j].a);
        if constexpr (M != MaskKind::None) t = mul255(t, k[j]);
        wt[j] = Byte(t);
      }
      applyRow(d, s, wt, w, J.fn, J.rows);
    } else {
      if constexpr (!Pat && M == MaskKind::None) {
        vtcrows::applyRowUniform(d, col, c, w, J.fn, J.rows);
        continue;
      }
      if constexpr (!Pat && M != MaskKind::None) {
        if (J.rows != nullptr) {
          if (M == MaskKind::Staged && mr.full)
            J.rows->rowConst(d, col, w, c);
          else
            J.rows->rowConstMask(d, col, k, w, c);
          continue;
        }
      }
      if constexpr (Pat && M == MaskKind::None) {  // mul255(c, pv): the pattern as the mask
        if (J.rows != nullptr) {
          J.rows->rowConstMask(d, col, pv, w, c);
          continue;
        }
      }
      for (Integer j = 0; j < w; ++j) {
        Cardinal t = c;
        if constexpr (Pat) t = mul255(t, pv[j]);
        if constexpr (M != MaskKind::None) t = mul255(t, k[j]);
        wt[j] = Byte(t);
      }
      applyRowConst(d, col, wt, w, J.fn, J.rows);
    }
  }
}

// The mask over the whole block p: the default, then the mask rectangle of the block where it
// lies inside the mask image.
BlockMaskRows stageMask(const DrawJob& J, const SBlockPack* p) {
  J.stage->PixelFill(J.def);
  TPoint at{0, 0};
  sBox r{p->box.x + J.maskOfs.x, p->box.y + J.maskOfs.y, p->box.w, p->box.h};
  J.vch->copyTo(J.stage, &at, &r, false);
  return {J.stage->at(0, 0), J.stage->at(0, 1) - J.stage->at(0, 0), false};
}

// The mask rows over block p: read in place when the mask over the block lies inside one block
// of the mask (its memory, or a row of its uniform value in row), else staged as above.
BlockMaskRows maskRowsOf(const DrawJob& J, const SBlockPack* p, Byte* row) {
  const sBox r{p->box.x + J.maskOfs.x, p->box.y + J.maskOfs.y, p->box.w, p->box.h};
  const SBlockPack* m = r.x >= 0 && r.y >= 0 ? J.vch->seekBlock(r.x, r.y) : nullptr;
  if (m == nullptr || r.x + r.w > m->box.x + m->box.w || r.y + r.h > m->box.y + m->box.h)
    return stageMask(J, p);
  if (m->commit) {
    const Integer um = J.vch->BLOCK_UNIT_MASK;
    return {static_cast<const Byte*>(m->vAddr) + std::ptrdiff_t(r.y & um) * m->size.x + (r.x & um),
            m->size.x, false};
  }
  const Byte v = m->bgCol.b;  // a channel block's uniform value
  std::fill_n(row, kMaxVMTCBlockUnit, v);
  return {row, 0, v == 255};
}

// The unmasked blit of a kernel with band rows, band by band (one block row at a time): a 32-row
// block strip touches the destination in short pieces a whole row step apart, which streams and
// pages badly; the band kernel goes over the whole width of the band a few rows at a time
// instead. Same pieces, same kernel calls per pixel, so the same bytes as the block walk. The
// segments of a band are gathered on the stack, a chunk at a time (the segments never overlap, so a
// band drawn in chunks gives the same bytes): the composite allocates nothing and cannot fail for
// want of memory.
void walkStdBands(const DrawJob& J) {
  constexpr Integer kChunk = 128;  // 4096 pixels of a band with 32-pixel blocks
  const Integer E = J.self->BLOCK_UNIT, umask = J.self->BLOCK_UNIT_MASK;
  const Integer ox = J.dp.x - J.box.x, oy = J.dp.y - J.box.y;
  const Cardinal A = J.alpha;
  vtcrows::StdBandSeg segs[kChunk];
  for (Integer sy = J.box.y, H = J.box.h; H > 0;) {
    const Integer bh = std::min(H, E - (sy & umask));
    Integer n = 0;
    const auto flush = [&] {
      if (n > 0)
        J.rows->bandSrcAlpha(J.dst->seekPixel(J.box.x + ox, sy + oy), J.dstStep, segs, n, bh, A);
      n = 0;
    };
    bool ended = false;
    for (Integer sx = J.box.x, W = J.box.w; W > 0;) {
      const Integer pw = std::min(W, E - (sx & umask));
      const SBlockPack* p = J.self->seekBlock(sx, sy);
      if (p == nullptr) {  // the block walk stops here, after the pieces before it
        ended = true;
        break;
      }
      const Integer dx = sx - J.box.x;
      if (p->commit)
        segs[n++] = {blockRow(p, sx, sy, umask), p->size.x, dx, pw, 0, 0};
      else if (p->bgCol.a != 0)
        segs[n++] = {nullptr, 0, dx, pw, p->bgCol.word(), mul255(A, p->bgCol.a)};
      if (n == kChunk) flush();
      sx += pw;
      W -= pw;
    }
    flush();
    if (ended) return;
    sy += bh;
    H -= bh;
  }
}

template <bool Blt, bool Pat, MaskKind M>
void walk(const DrawJob& J) {
  if constexpr (Blt && !Pat && M == MaskKind::None) {
    if (J.rows != nullptr) {
      walkStdBands(J);
      return;
    }
  }
  Byte uniformRow[kMaxVMTCBlockUnit];
  walkBlockPieces(J.box, J.box.pos(), J.self->BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* p = J.self->seekBlock(pc.sx, pc.sy);
    if (p == nullptr) return false;
    if (p->commit || p->bgCol.a != 0) {
      BlockMaskRows mr;
      if constexpr (M == MaskKind::Staged) mr = maskRowsOf(J, p, uniformRow);
      drawPiece<Blt, Pat, M>(J, p, pc.sx, pc.sy, pc.w, pc.h, mr);
    }
    return true;
  });
}

template <bool Blt>
void dispatch(const DrawJob& J) {
  const bool pat = J.pat != nullptr;
  switch (J.mask) {
    case MaskKind::None:
      pat ? walk<Blt, true, MaskKind::None>(J) : walk<Blt, false, MaskKind::None>(J);
      break;
    case MaskKind::Staged:
      pat ? walk<Blt, true, MaskKind::Staged>(J) : walk<Blt, false, MaskKind::Staged>(J);
      break;
    case MaskKind::Channel:
      pat ? walk<Blt, true, MaskKind::Channel>(J) : walk<Blt, false, MaskKind::Channel>(J);
      break;
  }
}

// Fills the fields every member sets (the mask fields are the caller's) and draws. dp0 is the
// caller's destination before clipping; patternPos nullptr reads the pattern at destination
// coordinates.
void run(DrawJob& J, const CBlockVMTC* self, TMTC* dst, const TPoint& dp, const sBox& box,
         const CPatObj* pat, Integer mip, const TPoint* patternPos, const TPoint& dp0,
         Cardinal alpha, fptrPixelPut4core fn, bool blt) {
  J.self = self;
  J.dst = dst;
  J.dp = dp;
  J.box = box;
  J.alpha = alpha;
  J.fn = fn;
  // The rows take weights of one byte; a larger opacity goes pixel by pixel as it always did.
  J.rows = alpha <= 255 ? vtcrows::rowKernelOf(fn) : nullptr;
  J.blt = blt;
  J.pat = pat;
  J.mip = mip;
  if (patternPos != nullptr) J.patOfs = {patternPos->x - dp0.x, patternPos->y - dp0.y};
  J.dstStep = dst->getSkipLineSize();
  blt ? dispatch<true>(J) : dispatch<false>(J);
}

// The unmasked members: the caller's records are clipped in place, and only then does an
// opacity of 0 end the call. patternPos: nullptr reads the pattern at destination coordinates.
void drawUnmasked(const CBlockVMTC* self, TMTC* ADstImage, const CPatObj* APattern,
                  Integer AMipmapIndex, psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos,
                  Cardinal AAlpha, fptrPixelPut4core ABlendFunc, bool blt) {
  // A destination whose pixels could not be allocated has a size but nowhere to write.
  if (ADstImage == nullptr || ADstImage->Buffer() == nullptr) return;
  const TPoint dp0 = *ADstPos;
  if (!clipBltBox(ADstImage->size(), self->imageSize, *ADstPos, *ASrcBox)) return;
  if (AAlpha == 0) return;
  DrawJob J;
  run(J, self, ADstImage, *ADstPos, *ASrcBox, APattern, AMipmapIndex, APatternPos, dp0, AAlpha,
      ABlendFunc, blt);
}

// The masked members work on copies. A block mask is staged per block of this image; a channel
// mask cuts the box a second time so that only pixels whose mask point lies inside it remain.
template <class Mask>
void drawMasked(const CBlockVMTC* self, TMTC* ADstImage, const CPatObj* APattern, Mask* AMask,
                Integer AMipmapIndex, const TPoint* ADstPos, const TPoint* AMaskPos,
                const sBox* ASrcBox, const TPoint* APatternPos, Cardinal AAlpha,
                Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc, bool blt) {
  if (AAlpha == 0 || ADstImage == nullptr || ADstImage->Buffer() == nullptr) return;
  const TPoint dp0 = *ADstPos;
  const TPoint p0 = ASrcBox->pos();
  TPoint dp = dp0;
  sBox box = *ASrcBox;
  if (!clipBltBox(ADstImage->size(), self->imageSize, dp, box)) return;
  DrawJob J;
  J.maskOfs = {AMaskPos->x - p0.x, AMaskPos->y - p0.y};
  TChannel stage;
  if constexpr (std::is_same_v<Mask, const TChannel>) {
    TPoint m{box.x + J.maskOfs.x, box.y + J.maskOfs.y};
    const sBox before = box;
    if (!clipBltBox(AMask->size(), self->imageSize, m, box)) return;
    dp.x += box.x - before.x;
    dp.y += box.y - before.y;
    J.mask = MaskKind::Channel;
    J.ch = AMask;
  } else {
    J.vch = &dynamic_cast<const CBlockVCH&>(*AMask);  // another class raises std::bad_cast
    if (!stage.Resize(self->unitSize.x, self->unitSize.y)) return;
    J.mask = MaskKind::Staged;
    J.stage = &stage;
    J.def = ADefaultMaskValue;
  }
  run(J, self, ADstImage, dp, box, APattern, AMipmapIndex, APatternPos, dp0, AAlpha, ABlendFunc,
      blt);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Members

void CBlockVMTC::bltToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                         fptrPixelPut4core ABlendFunc) const {
  drawUnmasked(this, ADstImage, nullptr, 0, ADstPos, ASrcBox, nullptr, AAlpha, ABlendFunc, true);
}

void CBlockVMTC::bltToExWithPattern(TMTC* ADstImage, const CPatObj* APattern, Integer AMipmapIndex,
                                    psPos ADstPos, psBox ASrcBox, const TPoint* APatternPos,
                                    Cardinal AAlpha, fptrPixelPut4core ABlendFunc) const {
  drawUnmasked(this, ADstImage, APattern, AMipmapIndex, ADstPos, ASrcBox, APatternPos, AAlpha,
               ABlendFunc, true);
}

void CBlockVMTC::bltToExWithMask(TMTC* ADstImage, const CBlockImage* AMaskImage,
                                 const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                 Cardinal AAlpha, Byte ADefaultMaskValue,
                                 fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, nullptr, AMaskImage, 0, ADstPos, AMaskPos, ASrcBox, nullptr, AAlpha,
             ADefaultMaskValue, ABlendFunc, true);
}

void CBlockVMTC::bltToExWithMask(TMTC* ADstImage, const TChannel* AMaskImage, const TPoint* ADstPos,
                                 const TPoint* AMaskPos, const sBox* ASrcBox, Cardinal AAlpha,
                                 Byte ADefaultMaskValue, fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, nullptr, AMaskImage, 0, ADstPos, AMaskPos, ASrcBox, nullptr, AAlpha,
             ADefaultMaskValue, ABlendFunc, true);
}

void CBlockVMTC::bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                           const CBlockImage* AMaskImage, Integer AMipmapIndex,
                                           const TPoint* ADstPos, const TPoint* AMaskPos,
                                           const sBox* ASrcBox, const TPoint* APatternPos,
                                           Cardinal AAlpha, Byte ADefaultMaskValue,
                                           fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, APattern, AMaskImage, AMipmapIndex, ADstPos, AMaskPos, ASrcBox,
             APatternPos, AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

void CBlockVMTC::bltToExWithPatternAndMask(TMTC* ADstImage, const CPatObj* APattern,
                                           const TChannel* AMaskImage, Integer AMipmapIndex,
                                           const TPoint* ADstPos, const TPoint* AMaskPos,
                                           const sBox* ASrcBox, const TPoint* APatternPos,
                                           Cardinal AAlpha, Byte ADefaultMaskValue,
                                           fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, APattern, AMaskImage, AMipmapIndex, ADstPos, AMaskPos, ASrcBox,
             APatternPos, AAlpha, ADefaultMaskValue, ABlendFunc, true);
}

void CBlockVMTC::blendToEx(TMTC* ADstImage, psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                           fptrPixelPut4core ABlendFunc) const {
  drawUnmasked(this, ADstImage, nullptr, 0, ADstPos, ASrcBox, nullptr, AAlpha, ABlendFunc, false);
}

void CBlockVMTC::blendToExWithTone(TMTC* ADstImage, const CPatObj* ATone, Integer AMipmapIndex,
                                   psPos ADstPos, psBox ASrcBox, Cardinal AAlpha,
                                   fptrPixelPut4core ABlendFunc) const {
  // A tone is read at the destination pixel written: no pattern position.
  drawUnmasked(this, ADstImage, ATone, AMipmapIndex, ADstPos, ASrcBox, nullptr, AAlpha, ABlendFunc,
               false);
}

void CBlockVMTC::blendToExWithMask(TMTC* ADstImage, const CBlockImage* AMaskImage,
                                   const TPoint* ADstPos, const TPoint* AMaskPos,
                                   const sBox* ASrcBox, Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, nullptr, AMaskImage, 0, ADstPos, AMaskPos, ASrcBox, nullptr, AAlpha,
             ADefaultMaskValue, ABlendFunc, false);
}

void CBlockVMTC::blendToExWithMask(TMTC* ADstImage, const TChannel* AMaskImage,
                                   const TPoint* ADstPos, const TPoint* AMaskPos,
                                   const sBox* ASrcBox, Cardinal AAlpha, Byte ADefaultMaskValue,
                                   fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, nullptr, AMaskImage, 0, ADstPos, AMaskPos, ASrcBox, nullptr, AAlpha,
             ADefaultMaskValue, ABlendFunc, false);
}

void CBlockVMTC::blendToExWithToneAndMask(TMTC* ADstImage, const CPatObj* ATone,
                                          const CBlockImage* AMaskImage, Integer AMipmapIndex,
                                          const TPoint* ADstPos, const TPoint* AMaskPos,
                                          const sBox* ASrcBox, Cardinal AAlpha,
                                          Byte ADefaultMaskValue,
                                          fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, ATone, AMaskImage, AMipmapIndex, ADstPos, AMaskPos, ASrcBox, nullptr,
             AAlpha, ADefaultMaskValue, ABlendFunc, false);
}

void CBlockVMTC::blendToExWithToneAndMask(TMTC* ADstImage, const CPatObj* ATone,
                                          const TChannel* AMaskImage, Integer AMipmapIndex,
                                          const TPoint* ADstPos, const TPoint* AMaskPos,
                                          const sBox* ASrcBox, Cardinal AAlpha,
                                          Byte ADefaultMaskValue,
                                          fptrPixelPut4core ABlendFunc) const {
  drawMasked(this, ADstImage, ATone, AMaskImage, AMipmapIndex, ADstPos, AMaskPos, ASrcBox, nullptr,
             AAlpha, ADefaultMaskValue, ABlendFunc, false);
}

}  // namespace vg
