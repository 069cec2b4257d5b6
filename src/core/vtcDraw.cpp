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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/channel.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Packed rows of the normal blit (same bytes as bltPixelStd: each colour byte becomes
// (s*w + d*(255-w)) * 32897 >> 23, the destination alpha stays; w = 0 and w = 255 fall out
// of the same formula).

namespace vtcrows {

namespace {

inline void stdPixel(psBGRA d, Cardinal col, Cardinal w) {
  const Cardinal x = d->word(), iw = 255u - w;
  const Cardinal br = (col & 0x00FF00FFu) * w + (x & 0x00FF00FFu) * iw;
  const Cardinal g = ((col >> 8) & 0xFFu) * w + ((x >> 8) & 0xFFu) * iw;
  d->setWord((((br & 0xFFFFu) * 32897u) >> 23) | (((g * 32897u) >> 23) << 8) |
             ((((br >> 16) * 32897u) >> 23) << 16) | (x & 0xFF000000u));
}

#if defined(__SSE2__)
// Four pixels; w16lo/w16hi hold the weights of pixels 0,1 and 2,3 broadcast over their lanes.
inline __m128i lerp4(__m128i s, __m128i d, __m128i wlo, __m128i whi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i kDiv = _mm_set1_epi16(SmallInt(0x8081));
  const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
  // s*w + d*(255-w) <= 65025 fits an unsigned lane; mulhi by 0x8081 then >> 7 is *32897 >> 23.
  __m128i xlo =
      _mm_add_epi16(_mm_mullo_epi16(slo, wlo), _mm_mullo_epi16(dlo, _mm_sub_epi16(k255, wlo)));
  __m128i xhi =
      _mm_add_epi16(_mm_mullo_epi16(shi, whi), _mm_mullo_epi16(dhi, _mm_sub_epi16(k255, whi)));
  xlo = _mm_srli_epi16(_mm_mulhi_epu16(xlo, kDiv), 7);
  xhi = _mm_srli_epi16(_mm_mulhi_epu16(xhi, kDiv), 7);
  const __m128i r = _mm_packus_epi16(xlo, xhi);
  const __m128i amask = _mm_set1_epi32(Integer(0xFF000000u));
  return _mm_or_si128(_mm_andnot_si128(amask, r), _mm_and_si128(amask, d));
}

// Weights of four pixels (bytes at w) broadcast into two registers of 16-bit lanes.
inline void spreadWeights(const Byte* w, __m128i& lo, __m128i& hi) {
  Cardinal packed;
  __builtin_memcpy(&packed, w, 4);
  __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Integer(packed)), _mm_setzero_si128());
  v = _mm_unpacklo_epi16(v, v);  // w0 w0 w1 w1 w2 w2 w3 w3
  lo = _mm_unpacklo_epi32(v, v);
  hi = _mm_unpackhi_epi32(v, v);
}
#endif

}  // namespace

void stdPieceSrcAlphaSSE2(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                          Integer h, Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep, src += srcStep) {
    Integer j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32(Integer(0xFF000000u));
    const __m128i va = _mm_set1_epi16(SmallInt(a));
    const __m128i kDiv = _mm_set1_epi16(SmallInt(0x8081));
    for (; j + 4 <= w; j += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
      // Four transparent source pixels give weight 0: the destination stays as it is.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), zero)) == 0xFFFF) continue;
      __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
      const __m128i d = _mm_loadu_si128(dp);
      // Source alpha broadcast over the lanes of its pixel, then w = mul255(a, alpha).
      __m128i alo = _mm_unpacklo_epi8(s, zero), ahi = _mm_unpackhi_epi8(s, zero);
      alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(alo, 0xFF), 0xFF);
      ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ahi, 0xFF), 0xFF);
      const __m128i wlo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(alo, va), kDiv), 7);
      const __m128i whi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(ahi, va), kDiv), 7);
      _mm_storeu_si128(dp, lerp4(s, d, wlo, whi));
    }
#endif
    for (; j < w; ++j) stdPixel(dst + j, src[j].word(), mul255(a, src[j].a));
  }
}

namespace {
constexpr Integer kBandPrefetchRows = 4;
inline void prefetchRow(const sBGRA* p, Integer w) {
  for (Integer j = 0; j < w; j += 16) __builtin_prefetch(p + j);
}

}  // namespace

// The rows the band kernels reach before their own prefetches take effect.
void prefetchBandStart(const StdBandSeg& g, Integer h) {
  for (Integer i = 0; i < std::min(h, kBandPrefetchRows); ++i)
    prefetchRow(g.src + i * g.srcStep, g.w);
}

namespace {
void stdBandSrcAlphaSSE2(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                         Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep)
    for (Integer k = 0; k < n; ++k) {
      const StdBandSeg& g = segs[k];
      if (g.src != nullptr) {
        if (i + kBandPrefetchRows < h)
          prefetchRow(g.src + (i + kBandPrefetchRows) * g.srcStep, g.w);
        stdPieceSrcAlphaSSE2(dst + g.dx, 0, g.src + i * g.srcStep, 0, g.w, 1, a);
      } else {
        stdRowConst(dst + g.dx, g.col, g.w, g.c);
      }
    }
}
}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// One row of w pixels; the tail past the last group of eight goes to the SSE2 form.
__attribute__((target("avx2"))) inline void stdRowSrcAlphaAVX2(psBGRA dst, const sBGRA* src,
                                                               Integer w, Cardinal a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(Integer(0xFF000000u));
  const __m256i va = _mm256_set1_epi16(SmallInt(a));
  const __m256i kDiv = _mm256_set1_epi16(SmallInt(0x8081));
  const __m256i k255 = _mm256_set1_epi16(255);
  Integer j = 0;
  for (; j + 8 <= w; j += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j));
    if (_mm256_testz_si256(s, amask)) continue;  // eight transparent pixels: weight 0
    __m256i* dp = reinterpret_cast<__m256i*>(dst + j);
    const __m256i d = _mm256_loadu_si256(dp);
    // In-lane unpacks: lo holds pixels 0,1,4,5 and hi 2,3,6,7; the pack restores the order.
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
    const __m256i wlo = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(alo, va), kDiv), 7);
    const __m256i whi = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(ahi, va), kDiv), 7);
    __m256i xlo = _mm256_add_epi16(_mm256_mullo_epi16(slo, wlo),
                                   _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, wlo)));
    __m256i xhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, whi),
                                   _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, whi)));
    xlo = _mm256_srli_epi16(_mm256_mulhi_epu16(xlo, kDiv), 7);
    xhi = _mm256_srli_epi16(_mm256_mulhi_epu16(xhi, kDiv), 7);
    const __m256i r = _mm256_packus_epi16(xlo, xhi);
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(r, d, amask));
  }
  if (j < w) stdPieceSrcAlphaSSE2(dst + j, 0, src + j, 0, w - j, 1, a);
}

__attribute__((target("avx2"))) void stdPieceSrcAlphaAVX2(psBGRA dst, Integer dstStep,
                                                          const sBGRA* src, Integer srcStep,
                                                          Integer w, Integer h, Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep, src += srcStep)
    stdRowSrcAlphaAVX2(dst, src, w, a);
}

__attribute__((target("avx2"))) void stdBandSrcAlphaAVX2(psBGRA dst, Integer dstStep,
                                                         const StdBandSeg* segs, Integer n,
                                                         Integer h, Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep)
    for (Integer k = 0; k < n; ++k) {
      const StdBandSeg& g = segs[k];
      if (g.src != nullptr) {
        // The rows of a band read many blocks at once, too many streams for the hardware
        // prefetcher: fetch this segment's row a few rows ahead.
        if (i + kBandPrefetchRows < h)
          prefetchRow(g.src + (i + kBandPrefetchRows) * g.srcStep, g.w);
        stdRowSrcAlphaAVX2(dst + g.dx, g.src + i * g.srcStep, g.w, a);
      } else {
        stdRowConst(dst + g.dx, g.col, g.w, g.c);
      }
    }
}

bool avx2Available() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#else
void stdPieceSrcAlphaAVX2(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                          Integer h, Cardinal a) {
  stdPieceSrcAlphaSSE2(dst, dstStep, src, srcStep, w, h, a);
}
void stdBandSrcAlphaAVX2(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                         Cardinal a) {
  stdBandSrcAlphaSSE2(dst, dstStep, segs, n, h, a);
}
bool avx2Available() { return false; }
#endif

void stdPieceSrcAlpha(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                      Integer h, Cardinal a) {
  if (avx2Available())
    stdPieceSrcAlphaAVX2(dst, dstStep, src, srcStep, w, h, a);
  else
    stdPieceSrcAlphaSSE2(dst, dstStep, src, srcStep, w, h, a);
}

void stdBandSrcAlpha(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                     Cardinal a) {
  if (avx2Available())
    stdBandSrcAlphaAVX2(dst, dstStep, segs, n, h, a);
  else
    stdBandSrcAlphaSSE2(dst, dstStep, segs, n, h, a);
}

void stdBandSrcAlphaPlain(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                          Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep)
    for (Integer k = 0; k < n; ++k) {
      const StdBandSeg& g = segs[k];
      for (Integer j = 0; j < g.w; ++j) {
        if (g.src != nullptr) {
          const sBGRA s = g.src[i * g.srcStep + j];
          bltPixelStd(dst + g.dx + j, s.word(), mul255(a, s.a));
        } else {
          bltPixelStd(dst + g.dx + j, g.col, g.c);
        }
      }
    }
}

void stdRowSrcAlpha(psBGRA dst, const sBGRA* src, Integer n, Cardinal a) {
  stdPieceSrcAlpha(dst, 0, src, 0, n, 1, a);
}

void stdRowWeights(psBGRA dst, const sBGRA* src, const Byte* w, Integer n) {
  Integer j = 0;
#if defined(__SSE2__)
  for (; j + 4 <= n; j += 4) {
    __m128i wlo, whi;
    spreadWeights(w + j, wlo, whi);
    __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
    _mm_storeu_si128(dp, lerp4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)),
                               _mm_loadu_si128(dp), wlo, whi));
  }
#endif
  for (; j < n; ++j) stdPixel(dst + j, src[j].word(), w[j]);
}

void stdRowConstWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  Integer j = 0;
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(Integer(col));
  for (; j + 4 <= n; j += 4) {
    __m128i wlo, whi;
    spreadWeights(w + j, wlo, whi);
    __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
    _mm_storeu_si128(dp, lerp4(s, _mm_loadu_si128(dp), wlo, whi));
  }
#endif
  for (; j < n; ++j) stdPixel(dst + j, col, w[j]);
}

void stdRowConst(psBGRA dst, Cardinal col, Integer n, Cardinal w) {
  w &= 0xFFu;
  if (w == 0) return;
  Integer j = 0;
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(Integer(col));
  const __m128i vw = _mm_set1_epi16(SmallInt(w));
  for (; j + 4 <= n; j += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
    _mm_storeu_si128(dp, lerp4(s, _mm_loadu_si128(dp), vw, vw));
  }
#endif
  for (; j < n; ++j) stdPixel(dst + j, col, w);
}

}  // namespace vtcrows

// ---------------------------------------------------------------------------------------
// The walk

namespace {

using vtcrows::applyRow;
using vtcrows::applyRowConst;
using vtcrows::isStdBlit;

enum class MaskKind { None, Staged, Channel };

struct DrawJob {
  const CBlockVMTC* self = nullptr;
  TMTC* dst = nullptr;
  Integer dstStep = 0;  // destination row step in pixels (negative for bottom-up images)
  TPoint dp;            // destination of the (clipped) box origin
  sBox box;             // clipped, in pixels of this image
  Cardinal alpha = 0;
  fptrPixelPut4core fn = nullptr;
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

inline const sBGRA* blockRow(const SBlockPack* p, Integer x, Integer y, Integer umask) {
  return static_cast<const sBGRA*>(p->vAddr) + (y & umask) * p->size.x + (x & umask);
}

// Draws the part (sx, sy, w, h) of block p (w <= block edge).
template <bool Blt, bool Pat, MaskKind M>
void drawPiece(const DrawJob& J, const SBlockPack* p, Integer sx, Integer sy, Integer w,
               Integer h) {
  const Integer ox = J.dp.x - J.box.x, oy = J.dp.y - J.box.y;
  const Integer umask = J.self->BLOCK_UNIT_MASK;
  const Cardinal A = J.alpha;
  Byte wt[kMaxVMTCBlockUnit];
  const bool stored = p->commit;
  const Cardinal col = p->bgCol.word();
  const Cardinal c = Blt ? mul255(A, col >> 24) : A;
  // The unmasked normal blit never comes here: walk() hands it to the band walk.
  for (Integer i = 0; i < h; ++i) {
    const Integer y = sy + i;
    const Integer dx = sx + ox, dy = y + oy;
    psBGRA d = J.dst->seekPixel(dx, dy);
    const Byte* k = nullptr;
    if constexpr (M == MaskKind::Staged) k = J.stage->at(sx - p->box.x, y - p->box.y);
    if constexpr (M == MaskKind::Channel) k = J.ch->at(sx + J.maskOfs.x, y + J.maskOfs.y);
    if (stored) {
      const sBGRA* s = blockRow(p, sx, y, umask);
      if constexpr (!Pat && M == MaskKind::None) {
        if constexpr (Blt) {
          for (Integer j = 0; j < w; ++j) J.fn(d + j, s[j].word(), mul255(A, s[j].a));
        } else {
          for (Integer j = 0; j < w; ++j) J.fn(d + j, s[j].word(), A);
        }
        continue;
      }
      for (Integer j = 0; j < w; ++j) {
        Cardinal t = A;
        if constexpr (Pat)
          t = mul255(t, J.pat->getValue(dx + j + J.patOfs.x, dy + J.patOfs.y, J.mip));
        if constexpr (Blt) t = mul255(t, s[j].a);
        if constexpr (M != MaskKind::None) t = mul255(t, k[j]);
        wt[j] = Byte(t);
      }
      applyRow(d, s, wt, w, J.fn);
    } else {
      if constexpr (!Pat && M == MaskKind::None) {
        vtcrows::applyRowUniform(d, col, c, w, J.fn);
        continue;
      }
      for (Integer j = 0; j < w; ++j) {
        Cardinal t = c;
        if constexpr (Pat)
          t = mul255(t, J.pat->getValue(dx + j + J.patOfs.x, dy + J.patOfs.y, J.mip));
        if constexpr (M != MaskKind::None) t = mul255(t, k[j]);
        wt[j] = Byte(t);
      }
      applyRowConst(d, col, wt, w, J.fn);
    }
  }
}

// The mask over the whole block p: the default, then the mask rectangle of the block where it
// lies inside the mask image.
void stageMask(const DrawJob& J, const SBlockPack* p) {
  J.stage->PixelFill(J.def);
  TPoint at{0, 0};
  sBox r{p->box.x + J.maskOfs.x, p->box.y + J.maskOfs.y, p->box.w, p->box.h};
  J.vch->copyTo(J.stage, &at, &r, false);
}

// The unmasked normal blit, band by band (one block row at a time): a 32-row block strip
// touches the destination in short pieces a whole row step apart, which streams and pages
// badly; rows of a band are written left to right instead. Same pieces, same kernel calls per
// pixel, so the same bytes as the block walk. The segments of a band are gathered on the stack,
// a chunk at a time (the segments never overlap, so a band drawn in chunks gives the same
// bytes): the composite allocates nothing and cannot fail for want of memory.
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
        vtcrows::stdBandSrcAlpha(J.dst->seekPixel(J.box.x + ox, sy + oy), J.dstStep, segs, n, bh,
                                 A);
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
      if (p->commit) {
        segs[n++] = {blockRow(p, sx, sy, umask), p->size.x, dx, pw, 0, 0};
        vtcrows::prefetchBandStart(segs[n - 1], bh);
      } else if (p->bgCol.a != 0)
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
    if (isStdBlit(J.fn)) {
      walkStdBands(J);
      return;
    }
  }
  walkBlockPieces(J.box, J.box.pos(), J.self->BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const SBlockPack* p = J.self->seekBlock(pc.sx, pc.sy);
    if (p == nullptr) return false;
    if (p->commit || p->bgCol.a != 0) {
      if constexpr (M == MaskKind::Staged) stageMask(J, p);
      drawPiece<Blt, Pat, M>(J, p, pc.sx, pc.sy, pc.w, pc.h);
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
  if (AAlpha == 0) return;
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
