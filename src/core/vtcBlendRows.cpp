// The packed rows of the normal put and their plain references; the kernel -> rows table.
//
// Packed forms compute each colour byte as div255(s*w + d*(255-w)) in 16-bit lanes: s*w +
// d*(255-w) <= 65025 fits an unsigned lane, and mulhi by 0x8081 then >> 7 is (x*32897) >> 23.
#include "core/vtcBlendRows.h"

#include "core/streamStores.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/blendKernels.h"
#include "core/blendRowsVec.h"
#include "core/blendTable.h"
#include "core/colorConv.h"
#include "core/pixelPut.h"

namespace vg {

namespace vtcrows {

namespace {

#if defined(__SSE2__)
// Four pixels; w16lo/w16hi hold the weights of pixels 0,1 and 2,3 broadcast over their lanes.
inline __m128i lerp4(__m128i s, __m128i d, __m128i wlo, __m128i whi) {
  // Zero is the high half for every unpack below: a byte interleaved with it becomes a 16-bit lane
  // of 0..255, which leaves room for the products.
  const __m128i zero = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  // As a signed lane 0x8081 is negative, so it may only be multiplied with the unsigned mulhi; the
  // signed form would give wrong quotients.
  const __m128i kDiv = _mm_set1_epi16(SmallInt(0x8081));
  const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
  __m128i xlo =
      _mm_add_epi16(_mm_mullo_epi16(slo, wlo), _mm_mullo_epi16(dlo, _mm_sub_epi16(k255, wlo)));
  __m128i xhi =
      _mm_add_epi16(_mm_mullo_epi16(shi, whi), _mm_mullo_epi16(dhi, _mm_sub_epi16(k255, whi)));
  // The quotient is rounded down. With s = 200, d = 100 and w = 128 the sum is 25600 + 12700 =
  // 38300, and the result is 150. Weight 0 gives d back exactly, since 255 * d divides evenly, and
  // weight 255 gives s.
  xlo = _mm_srli_epi16(_mm_mulhi_epu16(xlo, kDiv), 7);
  xhi = _mm_srli_epi16(_mm_mulhi_epu16(xhi, kDiv), 7);
  // Each lane is already at most 255, so the pack never saturates here; it only narrows the lanes
  // and puts pixels 0 to 3 back in order.
  const __m128i r = _mm_packus_epi16(xlo, xhi);
  // The alpha lane went through the same arithmetic, but its result is dropped: the top byte of
  // each pixel is taken from d, so this blend never changes the destination's alpha.
  const __m128i amask = _mm_set1_epi32(Integer(0xFF000000u));
  return _mm_or_si128(_mm_andnot_si128(amask, r), _mm_and_si128(amask, d));
}

// Weights of four pixels (bytes at w) broadcast into two registers of 16-bit lanes.
inline void spreadWeights(const Byte* w, __m128i& lo, __m128i& hi) {
  // Goes through memcpy because w may have any alignment; exactly four bytes are read, so the last
  // whole group of a row does not reach past its weights.
  Cardinal packed;
  __builtin_memcpy(&packed, w, 4);
  __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Integer(packed)), _mm_setzero_si128());
  v = _mm_unpacklo_epi16(v, v);  // w0 w0 w1 w1 w2 w2 w3 w3
  // Doubling the 32-bit pairs gives each pixel four equal lanes: lo becomes w0 four times then w1
  // four times, hi the same for w2 and w3. That matches the order in which lerp4 unpacks its
  // pixels.
  lo = _mm_unpacklo_epi32(v, v);
  hi = _mm_unpackhi_epi32(v, v);
}
#endif

}  // namespace

// Draws a piece of w by h pixels, each source pixel weighted by its own alpha times a. Both steps
// are counted in pixels and are added after each row. The packed part needs a in 0..255, since
// alpha * a must fit a 16-bit lane (255 * 255 = 65025).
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
      // Reached only when at least one of the four pixels has some alpha; a skipped group neither
      // reads nor writes the destination.
      __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
      const __m128i d = _mm_loadu_si128(dp);
      // Source alpha broadcast over the lanes of its pixel, then w = mul255(a, alpha).
      __m128i alo = _mm_unpacklo_epi8(s, zero), ahi = _mm_unpackhi_epi8(s, zero);
      // Selector 0xFF copies word 3 of each half over that half. After the unpack word 3 is the
      // alpha of the pixel, so all four lanes of a pixel carry its own alpha.
      alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(alo, 0xFF), 0xFF);
      ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ahi, 0xFF), 0xFF);
      // The weight is also rounded down: a = 128 and alpha 200 give 25600 / 255, so 100. The
      // scalar tail gets the same number from mul255, and the two must stay equal or a pixel would
      // change with its position in the row.
      const __m128i wlo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(alo, va), kDiv), 7);
      const __m128i whi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(ahi, va), kDiv), 7);
      _mm_storeu_si128(dp, lerp4(s, d, wlo, whi));
    }
#endif
    // Takes the last w mod 4 pixels, or the whole row where SSE2 is not compiled in, because j
    // then still stands at 0.
    for (; j < w; ++j) stdPixel(dst + j, src[j].word(), mul255(a, src[j].a));
  }
}

namespace {
// A band is drawn in tiles: kBandTileRows rows of one segment, then the same rows of the next
// segment. Row by row, each row of a half-empty band reads short pieces of many blocks and
// writes short pieces of the destination with gaps between them, which neither the hardware
// prefetcher nor the memory follows well; a tile reads a run of its block (the block's rows lie
// one after the other) and keeps a few destination rows going at once. The segments never
// overlap, so the order gives the same bytes.
constexpr Integer kBandTileRows = 8;
// The tile of the segment this many ahead is asked for before the current one is drawn (always
// inlined: a call that only prefetches is dropped as having no effect).
constexpr Integer kBandPrefetchSegs = 4;

[[gnu::always_inline]] inline void prefetchTile(const StdBandSeg& g, Integer i0, Integer r) {
  // A uniform segment has no source pixels, so there is nothing to fetch for it.
  if (g.src == nullptr) return;
  for (Integer i = 0; i < r; ++i) {
    const sBGRA* p = g.src + (i0 + i) * g.srcStep;
    // Sixteen pixels of four bytes are 64 bytes, one cache line on common x86 processors, so one
    // request per step is enough.
    for (Integer j = 0; j < g.w; j += 16) __builtin_prefetch(p + j);
  }
}

// Draws h rows of a band in tiles: stored segments with srcRow(d, s, w, a), uniform ones with
// constRow(d, col, w, c). Inlined into each form, so that the row calls inline too.
template <bool Prefetch, class SrcRow, class ConstRow>
[[gnu::always_inline]] inline void walkBand(psBGRA dst, Integer dstStep, const StdBandSeg* segs,
                                            Integer n, Integer h, Cardinal a, SrcRow srcRow,
                                            ConstRow constRow) {
  for (Integer i0 = 0; i0 < h; i0 += kBandTileRows) {
    // The last tile may be shorter: h = 20 gives tiles of 8, 8 and 4 rows. A band with h or n of 0
    // draws nothing.
    const Integer r = std::min(kBandTileRows, h - i0);
    // Asks for the first segments of the tile, which the look-ahead in the loop below never
    // reaches, as it starts kBandPrefetchSegs further on.
    if (Prefetch)
      for (Integer k = 0; k < std::min(n, kBandPrefetchSegs); ++k) prefetchTile(segs[k], i0, r);
    for (Integer k = 0; k < n; ++k) {
      // With n = 6 the lines above fetched segments 0 to 3; k = 0 then asks for 4 and k = 1 for 5,
      // and the bound stops it there. So each segment is asked for once per tile.
      if (Prefetch && k + kBandPrefetchSegs < n) prefetchTile(segs[k + kBandPrefetchSegs], i0, r);
      const StdBandSeg& g = segs[k];
      // dx counts pixels from the left edge of the band, so every segment finds its place from dst
      // alone and does not depend on the one before it.
      psBGRA d = dst + i0 * dstStep + g.dx;
      if (g.src != nullptr) {
        const sBGRA* s = g.src + i0 * g.srcStep;
        for (Integer i = 0; i < r; ++i, d += dstStep, s += g.srcStep) srcRow(d, s, g.w, a);
      } else {
        // The band's a is not applied here: g.c is the whole weight of a uniform segment, so it
        // must already include any opacity meant for it.
        for (Integer i = 0; i < r; ++i, d += dstStep) constRow(d, g.col, g.w, g.c);
      }
    }
  }
}

// Gives the piece form the signature walkBand expects of a row call. With a single row the steps
// are never used to reach another one, so 0 will do.
void stdRowSrcAlphaSSE2(psBGRA dst, const sBGRA* src, Integer n, Cardinal a) {
  stdPieceSrcAlphaSSE2(dst, 0, src, 0, n, 1, a);
}

void stdBandSrcAlphaSSE2(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                         Cardinal a) {
  walkBand<true>(dst, dstStep, segs, n, h, a, stdRowSrcAlphaSSE2, stdRowConst);
}
}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// One row of w pixels; the tail past the last group of eight goes to the SSE2 form.
__attribute__((target("avx2"))) inline void stdRowSrcAlphaAVX2(psBGRA dst, const sBGRA* src,
                                                               Integer w, Cardinal a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(Integer(0xFF000000u));
  // As in the SSE2 form, a must be in 0..255 for the products below to fit their lanes.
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
    // The shuffles also work within each 128-bit half, so the alphas land beside the colour lanes
    // of their own pixels in slo and shi.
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
    // blendv takes d where the top bit of a mask byte is set, which is the alpha byte of each
    // pixel, so the destination keeps its alpha as in lerp4.
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(r, d, amask));
  }
  // From 1 to 7 pixels are left here. A row of 15 is drawn as one group of 8, one SSE2 group of 4
  // and 3 single pixels.
  if (j < w) stdPieceSrcAlphaSSE2(dst + j, 0, src + j, 0, w - j, 1, a);
}

__attribute__((target("avx2"))) void stdPieceSrcAlphaAVX2(psBGRA dst, Integer dstStep,
                                                          const sBGRA* src, Integer srcStep,
                                                          Integer w, Integer h, Cardinal a) {
  for (Integer i = 0; i < h; ++i, dst += dstStep, src += srcStep)
    stdRowSrcAlphaAVX2(dst, src, w, a);
}

// The function needs the avx2 target itself: the compiler inlines the AVX2 row only into a caller
// that allows the same instructions, and without that each short segment would cost a call.
__attribute__((target("avx2"))) void stdBandSrcAlphaAVX2(psBGRA dst, Integer dstStep,
                                                         const StdBandSeg* segs, Integer n,
                                                         Integer h, Cardinal a) {
  // Only stored segments use the eight-pixel steps; uniform ones go to stdRowConst, the same row
  // call as in the SSE2 band.
  walkBand<true>(dst, dstStep, segs, n, h, a, stdRowSrcAlphaAVX2, stdRowConst);
}

// The processor is asked once, at the first call, and the answer is kept. The dispatchers call
// this for every piece or row, so it has to stay cheap.
bool avx2Available() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

bool avx512Available() {
  // Both features are required: the foundation set alone has no 8-bit and 16-bit lane arithmetic,
  // which comes with the BW extension.
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return yes;
}
#else
// On other processors the AVX2 names still exist and forward to the SSE2 form, which falls back to
// its scalar loop when SSE2 is absent. Callers and tables therefore need no conditions of their
// own.
void stdPieceSrcAlphaAVX2(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                          Integer h, Cardinal a) {
  stdPieceSrcAlphaSSE2(dst, dstStep, src, srcStep, w, h, a);
}
void stdBandSrcAlphaAVX2(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                         Cardinal a) {
  stdBandSrcAlphaSSE2(dst, dstStep, segs, n, h, a);
}
bool avx2Available() { return false; }
bool avx512Available() { return false; }
#endif

// Both branches must give the same bytes, since the choice depends only on the processor.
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

// Walks whole rows across all segments, with no tiles and no prefetch. It can be compared byte for
// byte with the tiled bands only while the segments do not overlap, because the drawing order
// differs.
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
          // As in walkBand, the weight is g.c alone, without the band's a.
          bltPixelStd(dst + g.dx + j, g.col, g.c);
        }
      }
    }
}

void stdRowSrcAlpha(psBGRA dst, const sBGRA* src, Integer n, Cardinal a) {
  stdPieceSrcAlpha(dst, 0, src, 0, n, 1, a);
}

// The weights come ready-made, one byte per pixel; the source's alpha plays no part in the weight.
// There is no shortcut for zero weights: such pixels are written back unchanged.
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
  // One register holds the colour four times for the whole row. The alpha byte of col has no
  // effect in the packed steps, because lerp4 keeps the destination's.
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
  // Only the low byte counts: 256 becomes 0 and draws nothing, 300 becomes 44. The mask also
  // guards the lanes, as 255 - w would wrap for a larger weight.
  w &= 0xFFu;
  if (w == 0) return;
  Integer j = 0;
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(Integer(col));
  // The weight is the same for all pixels, so one register serves as both halves in lerp4 and
  // needs no spreading.
  const __m128i vw = _mm_set1_epi16(SmallInt(w));
  for (; j + 4 <= n; j += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(dst + j);
    _mm_storeu_si128(dp, lerp4(s, _mm_loadu_si128(dp), vw, vw));
  }
#endif
  for (; j < n; ++j) stdPixel(dst + j, col, w);
}

// ---------------------------------------------------------------------------------------
// Plain references: the normal put's scalar reference called pixel by pixel.

void stdPieceSrcAlphaPlain(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep,
                           Integer w, Integer h, Cardinal a) {
  // Forms the weight with the same mul255(a, alpha) as the packed piece, but without its skip of
  // transparent groups; weight 0 goes to the kernel like any other.
  for (Integer i = 0; i < h; ++i, dst += dstStep, src += srcStep)
    for (Integer j = 0; j < w; ++j) putPixelStd(dst + j, src[j].word(), mul255(a, src[j].a));
}

void stdRowWeightsPlain(psBGRA dst, const sBGRA* src, const Byte* w, Integer n) {
  for (Integer j = 0; j < n; ++j) putPixelStd(dst + j, src[j].word(), w[j]);
}

void stdRowConstWeightsPlain(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  for (Integer j = 0; j < n; ++j) putPixelStd(dst + j, col, w[j]);
}

// Passes w on whole, while stdRowConst cuts it to its low byte, so the two are comparable only for
// weights up to 255.
void stdRowConstPlain(psBGRA dst, Cardinal col, Integer n, Cardinal w) {
  for (Integer j = 0; j < n; ++j) putPixelStd(dst + j, col, w);
}

#if defined(__x86_64__) || defined(__i386__)
namespace {
// mixStdRowOverClear eight pixels a step (the SSE2 steps' lanes twice as wide); answers the
// pixels written.
__attribute__((target("avx2"))) Integer mixStdRowOverClearAVX2(psBGRA dst, const sBGRA* src,
                                                               Integer n, Cardinal a, Cardinal bg) {
  const __m256i colourBits = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
  const __m256i vbg = _mm256_set1_epi32(static_cast<Integer>(bg));
  const __m256i va = _mm256_set1_epi32(static_cast<Integer>(a));
  const __m256i k8081 = _mm256_set1_epi16(static_cast<short>(0x8081));
  Integer j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j));
    // Shifting by 24 leaves the alpha alone in a 32-bit lane. The 16-bit multiply then works on
    // the low halves, and the high halves stay 0, so w can be compared and shifted as one 32-bit
    // number. This needs a in 0..255.
    const __m256i w = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi32(s, 24), va), k8081), 7);
    const __m256i out = _mm256_or_si256(_mm256_and_si256(s, colourBits), _mm256_slli_epi32(w, 24));
    // The comparison fills a whole 32-bit lane with ones where the weight is 0, so such a pixel
    // becomes bg in all four bytes.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j),
                        _mm256_blendv_epi8(out, vbg, _mm256_cmpeq_epi32(w, zero)));
  }
  // A multiple of 8, at most n; the caller goes on from this index.
  return j;
}
}  // namespace
#endif

// Writes each pixel as the source colour with its weight as the new alpha, or as bg where the
// weight is 0. The destination is never read, so it may hold anything before. bg is not blended in
// at other weights, so the result equals the plain form only for a bg that adds nothing when mixed
// over.
void mixStdRowOverClear(psBGRA dst, const sBGRA* src, Integer n, Cardinal a, Cardinal bg) {
  Integer j = 0;
#if defined(__x86_64__) || defined(__i386__)
  // Below 8 pixels the AVX2 form could not make a single step, so the call is spared.
  if (n >= 8 && avx2Available()) j = mixStdRowOverClearAVX2(dst, src, n, a, bg);
#endif
#if defined(__SSE2__)
  const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
  const __m128i vbg = _mm_set1_epi32(static_cast<Integer>(bg));
  // mul255(a, x) = (a * x * 32897) >> 23: the product in the low 16 bits of each 32-bit lane,
  // mulhi by 0x8081 and a shift by 7 (the high halves stay 0).
  const __m128i va = _mm_set1_epi32(static_cast<Integer>(a));
  const __m128i k8081 = _mm_set1_epi16(static_cast<short>(0x8081));
  for (; j + 4 <= n; j += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
    const __m128i w =
        _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_srli_epi32(s, 24), va), k8081), 7);
    const __m128i out = _mm_or_si128(_mm_and_si128(s, colourBits), _mm_slli_epi32(w, 24));
    // SSE2 has no byte blend, so the choice is made by masks: bg where none is set, out elsewhere.
    const __m128i none = _mm_cmpeq_epi32(w, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j),
                     _mm_or_si128(_mm_and_si128(none, vbg), _mm_andnot_si128(none, out)));
  }
#endif
  for (; j < n; ++j) {
    const Cardinal w = mul255(a, src[j].a);
    // For a = 128 and a source alpha of 200 the weight is 100, so the pixel gets alpha 0x64 and
    // the source's three colour bytes unchanged.
    dst[j].setWord(w == 0 ? bg : (src[j].word() & 0x00FFFFFFu) | (w << 24));
  }
}

void mixStdRowOverClearPlain(psBGRA dst, const sBGRA* src, Integer n, Cardinal a, Cardinal bg) {
  for (Integer j = 0; j < n; ++j) {
    // The destination is overwritten before the source pixel is read, so here dst and src must not
    // be the same memory, whereas the packed form reads each group first.
    dst[j].setWord(bg);
    mixPixelStd(dst + j, src[j].word(), mul255(a, src[j].a));
  }
}

// Mixes two layers: base at opacity ab over bg, then src at opacity a over that result. The AVX2
// call makes both in one pass and answers how many pixels it finished; the rest of the row takes
// two passes.
void mixStdRowOverBase(psBGRA dst, const sBGRA* base, Cardinal ab, Cardinal bg, const sBGRA* src,
                       Integer n, Cardinal a) {
  Integer j = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (avx2Available())
    j = vec::mixOverClearBaseAVX2(reinterpret_cast<std::uint32_t*>(dst),
                                  reinterpret_cast<const std::uint32_t*>(base), ab, bg,
                                  reinterpret_cast<const std::uint32_t*>(src), n, a);
#endif
  if (j == n) return;
  // Must come before the src pass, which reads what this one leaves in dst.
  mixStdRowOverClear(dst + j, base + j, n - j, ab, bg);
  // The result is used without a null check because mixPixelStd has an entry in kRowKernels;
  // removing that entry would break this call.
  rowKernelOf(mixPixelStd)->rowSrcAlpha(dst + j, src + j, n - j, a);
}

void mixStdRowOverBasePlain(psBGRA dst, const sBGRA* base, Cardinal ab, Cardinal bg,
                            const sBGRA* src, Integer n, Cardinal a) {
  // Completes the base for the whole row before any src pixel is mixed over it.
  mixStdRowOverClearPlain(dst, base, n, ab, bg);
  for (Integer j = 0; j < n; ++j) mixPixelStd(dst + j, src[j].word(), mul255(a, src[j].a));
}

namespace {

// The block's pixels, made in out.scratch, copied to the block memory and the rows.
void copyMixedBlock(const SMixedBlockOut& out, Integer shift) {
  // The block is square with a side of 1 << shift: a shift of 4 gives 16 rows of 16 pixels, 256
  // words.
  const Integer e = Integer{1} << shift;
  const auto* w = reinterpret_cast<const Cardinal*>(out.scratch);
  streamWords(out.block, w, std::size_t(e) * std::size_t(e));
  // The second copy is optional; with no rows given, only the block memory is filled.
  if (out.rows == nullptr) return;
  // In scratch the rows lie one after the other, e words apart, while in the destination they are
  // rowsStep apart, so this copy has to go row by row.
  for (Integer i = 0; i < e; ++i)
    streamWords(out.rows + i * out.rowsStep, w + i * e, std::size_t(e));
}

}  // namespace

void mixStdBlockOverBase(const SMixedBlockOut& out, Integer shift, const sBGRA* base, Cardinal ab,
                         Cardinal bg, const sBGRA* src, Cardinal a) {
  // The pixel count is the side squared, hence twice the shift: 3 gives 64.
  const Integer n = Integer{1} << (2 * shift);
#if defined(__x86_64__) || defined(__i386__)
  // The streamed form counts as done only if it answers all n pixels. Otherwise the code below
  // starts again from the first pixel and rewrites scratch, block and rows. Where out.next names
  // no following block, the current base or src is passed instead, so a null next is never handed
  // on.
  if (avx2Available() &&
      vec::mixOverClearBaseStreamedAVX2(
          reinterpret_cast<std::uint32_t*>(out.scratch), out.block, out.rows, out.rowsStep, shift,
          reinterpret_cast<const std::uint32_t*>(base), ab, bg,
          reinterpret_cast<const std::uint32_t*>(src), n, a,
          reinterpret_cast<const std::uint32_t*>(out.next[0] != nullptr ? out.next[0] : base),
          reinterpret_cast<const std::uint32_t*>(out.next[1] != nullptr ? out.next[1] : src)) == n)
    return;
#endif
  mixStdRowOverBase(out.scratch, base, ab, bg, src, n, a);
  copyMixedBlock(out, shift);
}

void mixStdBlockOverBasePlain(const SMixedBlockOut& out, Integer shift, const sBGRA* base,
                              Cardinal ab, Cardinal bg, const sBGRA* src, Cardinal a) {
  // Shares copyMixedBlock with the packed form, so the two can differ only in how the pixels in
  // scratch are computed.
  mixStdRowOverBasePlain(out.scratch, base, ab, bg, src, Integer{1} << (2 * shift), a);
  copyMixedBlock(out, shift);
}

namespace vec {
const std::uint8_t* softLightBytes() { return &softLightTable()[0][0]; }

// Spreads the six sector records into one array per quantity, indexed by sector, so that a step
// can look up a single quantity by sector number. It is built once, at the first call, and the
// same object is returned from then on.
const HcySectorLanes& hcySectorLanes() {
  static const HcySectorLanes lanes = [] {
    // Starts from zeros, so whatever the loop does not fill stays 0.
    HcySectorLanes t{};
    for (int i = 0; i < 6; ++i) {
      const SHcySectorConsts c = hcySectorConsts(i);
      t.wMax[i] = c.wMax;
      t.wMid[i] = c.wMid;
      t.k[i] = c.k;
      t.wMaxF[i] = static_cast<float>(c.wMax);
      t.wMidF[i] = static_cast<float>(c.wMid);
      t.kF[i] = static_cast<float>(c.k);
      // Turns a channel's byte index within the pixel into a bit shift for its 32-bit word: index
      // 2 becomes 16.
      t.shiftMax[i] = 8 * c.mx;
      t.shiftMid[i] = 8 * c.mid;
      t.shiftMin[i] = 8 * c.mn;
    }
    return t;
  }();
  return lanes;
}
}  // namespace vec

// ---------------------------------------------------------------------------------------
// The other blends: the packed steps of blendRowsVec.h, the widest the processor has first,
// then SSE2, and the kernel itself for the last pixels of a row.

namespace {

using vec::RowOp;

// Only the pointer type changes; the packed steps see each pixel as one 32-bit word in the same
// memory.
inline std::uint32_t* words(psBGRA p) { return reinterpret_cast<std::uint32_t*>(p); }
inline const std::uint32_t* words(const sBGRA* p) {
  return reinterpret_cast<const std::uint32_t*>(p);
}

// The widest steps the processor has up to Tier (0: SSE2, 1: AVX2, 2: AVX-512) first, then
// each narrower one for the rest of the row.
template <RowOp Op, fptrPixelPut4core Fn, int Tier>
struct ModeRows {
  static const vec::VecRows* widest() {
    // Decided at compile time: a lower tier never asks for these rows, even on a processor that
    // has them. Otherwise the lookup is done once per Op, Fn and Tier, and null means the form is
    // passed over.
    if constexpr (Tier >= 2) {
      static const vec::VecRows* rows = avx512Available() ? vec::avx512Rows(Op) : nullptr;
      return rows;
    }
    return nullptr;
  }
  static const vec::VecRows* wide() {
    if constexpr (Tier >= 1) {
      static const vec::VecRows* rows = avx2Available() ? vec::avx2Rows(Op) : nullptr;
      return rows;
    }
    return nullptr;
  }
  static const vec::VecRows* narrow() {
#if defined(__SSE2__)
    // Needs no question to the processor: where __SSE2__ is defined the whole build already relies
    // on it.
    return vec::rowsOf<vec::Sse2>(Op);
#else
    return nullptr;
#endif
  }
  // The pixels of a row of n the packed steps drew; a narrower form is asked only for what the
  // wider ones left (a row of whole steps needs one call).
  template <class Call>
  static Integer packed(Integer n, Call call) {
    // j is the number of pixels finished so far; call gets it as the start and answers the new
    // total. If the forms step by 16, 8 and 4, a row of 23 gets 16 from the first, none from the
    // second and 4 from the third, and 3 are left to the caller's loop.
    Integer j = 0;
    if (const vec::VecRows* w = widest()) j = call(*w, j);
    if (j == n) return j;
    if (const vec::VecRows* w = wide()) j = call(*w, j);
    if (j == n) return j;
    if (const vec::VecRows* r = narrow()) j = call(*r, j);
    return j;
  }
  static void srcAlpha(psBGRA d, const sBGRA* s, Integer n, Cardinal a) {
    // The row form answers only the pixels it drew itself, so at is added to give the position in
    // the whole row. Every pointer must move by at, and the length shrink by it.
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.srcAlpha(words(d + at), words(s + at), n - at, a);
    });
    // Finishes the row with the kernel itself. The packed steps must agree with Fn to the byte, or
    // a seam would show where they end.
    for (; j < n; ++j) Fn(d + j, s[j].word(), mul255(a, s[j].a));
  }
  static void weights(psBGRA d, const sBGRA* s, const Byte* w, Integer n) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.weights(words(d + at), words(s + at), w + at, n - at);
    });
    // Each weight is used as given; unlike in srcAlpha, the source's alpha is not multiplied in.
    for (; j < n; ++j) Fn(d + j, s[j].word(), w[j]);
  }
  static void constWeights(psBGRA d, Cardinal col, const Byte* w, Integer n) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.constWeights(words(d + at), col, w + at, n - at);
    });
    for (; j < n; ++j) Fn(d + j, col, w[j]);
  }
  static void konst(psBGRA d, Cardinal col, Integer n, Cardinal w) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.konst(words(d + at), col, n - at, w);
    });
    for (; j < n; ++j) Fn(d + j, col, w);
  }
  static void band(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                   Cardinal a) {
    // Every row of every segment goes through packed() again, so short segments may be drawn
    // entirely by the narrower forms or by Fn.
    walkBand<true>(dst, dstStep, segs, n, h, a, srcAlpha, konst);
  }
  static void srcAlphaMask(psBGRA d, const sBGRA* s, const Byte* k, Integer n, Cardinal a) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.srcAlphaMask(words(d + at), words(s + at), k + at, n - at, a);
    });
    // Both products round down, so their order matters. With a = 10, alpha 51 and mask 128, a *
    // alpha gives 2 and then the mask gives 1; taking alpha * mask first would give 25 and then 0.
    for (; j < n; ++j) Fn(d + j, s[j].word(), mul255(mul255(a, s[j].a), k[j]));
  }
  static void mask(psBGRA d, const sBGRA* s, const Byte* k, Integer n, Cardinal a) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.mask(words(d + at), words(s + at), k + at, n - at, a);
    });
    // Here the mask replaces the source's alpha in the weight, which is the only difference from
    // srcAlphaMask.
    for (; j < n; ++j) Fn(d + j, s[j].word(), mul255(a, k[j]));
  }
  static void constMask(psBGRA d, Cardinal col, const Byte* k, Integer n, Cardinal c) {
    Integer j = packed(n, [&](const vec::VecRows& r, Integer at) {
      return at + r.constMask(words(d + at), col, k + at, n - at, c);
    });
    for (; j < n; ++j) Fn(d + j, col, mul255(c, k[j]));
  }
  // Filled by position, so the order must follow the fields of SRowKernel. srcAlphaMask and mask
  // have the same signature: swapping them would still compile and silently give wrong weights.
  static constexpr SRowKernel kRows{band,  srcAlpha,     weights, constWeights,
                                    konst, srcAlphaMask, mask,    constMask};
};

// The plain rows of any kernel: its own loops.
template <fptrPixelPut4core Fn>
struct PlainRows {
  static void srcAlpha(psBGRA d, const sBGRA* s, Integer n, Cardinal a) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, s[j].word(), mul255(a, s[j].a));
  }
  static void weights(psBGRA d, const sBGRA* s, const Byte* w, Integer n) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, s[j].word(), w[j]);
  }
  static void constWeights(psBGRA d, Cardinal col, const Byte* w, Integer n) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, col, w[j]);
  }
  static void konst(psBGRA d, Cardinal col, Integer n, Cardinal w) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, col, w);
  }
  static void band(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                   Cardinal a) {
    // Uses the same tile order as the packed bands but asks for no prefetch; only the row calls
    // and the fetching differ.
    walkBand<false>(dst, dstStep, segs, n, h, a, srcAlpha, konst);
  }
  static void srcAlphaMask(psBGRA d, const sBGRA* s, const Byte* k, Integer n, Cardinal a) {
    // Keeps the order of the two products used in ModeRows, as the rounding depends on it.
    for (Integer j = 0; j < n; ++j) Fn(d + j, s[j].word(), mul255(mul255(a, s[j].a), k[j]));
  }
  static void mask(psBGRA d, const sBGRA* s, const Byte* k, Integer n, Cardinal a) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, s[j].word(), mul255(a, k[j]));
  }
  static void constMask(psBGRA d, Cardinal col, const Byte* k, Integer n, Cardinal c) {
    for (Integer j = 0; j < n; ++j) Fn(d + j, col, mul255(c, k[j]));
  }
  static constexpr SRowKernel kRows{band,  srcAlpha,     weights, constWeights,
                                    konst, srcAlphaMask, mask,    constMask};
};

}  // namespace

// ---------------------------------------------------------------------------------------
// The table

namespace {

void stdRowSrcAlphaPlain(psBGRA dst, const sBGRA* src, Integer n, Cardinal a) {
  stdPieceSrcAlphaPlain(dst, 0, src, 0, n, 1, a);
}

// The normal put's own rows, and the masked forms through the shared packed steps.
using StdMasked = ModeRows<RowOp::Std, bltPixelStd, 2>;
using StdMaskedAVX2 = ModeRows<RowOp::Std, bltPixelStd, 1>;
using StdMaskedSSE2 = ModeRows<RowOp::Std, bltPixelStd, 0>;
using StdMaskedPlain = PlainRows<putPixelStd>;
// The band and source-alpha rows choose between AVX2 and SSE2 at each call; only the masked rows
// may go up to AVX-512.
constexpr SRowKernel kStdRows{stdBandSrcAlpha,    stdRowSrcAlpha,      stdRowWeights,
                              stdRowConstWeights, stdRowConst,         StdMasked::srcAlphaMask,
                              StdMasked::mask,    StdMasked::constMask};
// The first five rows are the same as in kStdRows because none of them goes beyond AVX2; only the
// masked rows need a lower tier.
constexpr SRowKernel kStdRowsAVX2{stdBandSrcAlpha,     stdRowSrcAlpha,
                                  stdRowWeights,       stdRowConstWeights,
                                  stdRowConst,         StdMaskedAVX2::srcAlphaMask,
                                  StdMaskedAVX2::mask, StdMaskedAVX2::constMask};
// Names the SSE2 band and row directly, as the general ones would switch to AVX2 on a processor
// that has it. The weight and constant rows have no wider form to avoid.
constexpr SRowKernel kStdRowsSSE2{stdBandSrcAlphaSSE2, stdRowSrcAlphaSSE2,
                                  stdRowWeights,       stdRowConstWeights,
                                  stdRowConst,         StdMaskedSSE2::srcAlphaMask,
                                  StdMaskedSSE2::mask, StdMaskedSSE2::constMask};
constexpr SRowKernel kStdRowsPlain{stdBandSrcAlphaPlain, stdRowSrcAlphaPlain,
                                   stdRowWeightsPlain,   stdRowConstWeightsPlain,
                                   stdRowConstPlain,     StdMaskedPlain::srcAlphaMask,
                                   StdMaskedPlain::mask, StdMaskedPlain::constMask};

// The pixel kernel is the search key; the four tables are the rows that go with it, from the
// widest allowed down to the plain loops. The entries only point at constant tables, so nothing is
// owned or freed.
struct SRowKernelEntry {
  fptrPixelPut4core pixel;
  const SRowKernel* packed;
  const SRowKernel* avx2;
  const SRowKernel* sse2;
  const SRowKernel* plain;
};

template <RowOp Op, fptrPixelPut4core Fn>
constexpr SRowKernelEntry modeEntry() {
  // Fn is both the key and the kernel inside all four tables, so an entry cannot pair a kernel
  // with another one's rows. Op still has to be matched to Fn by hand in the list.
  return {Fn, &ModeRows<Op, Fn, 2>::kRows, &ModeRows<Op, Fn, 1>::kRows, &ModeRows<Op, Fn, 0>::kRows,
          &PlainRows<Fn>::kRows};
}

// The per-pixel kernels with packed rows. The three normal puts differ only beyond weight 255
// (putPixelStd compares the whole weight, the others use its low byte).
// clang-format off
constexpr SRowKernelEntry kRowKernels[] = {
    {bltPixelStd,    &kStdRows, &kStdRowsAVX2, &kStdRowsSSE2, &kStdRowsPlain},
    {putPixelStdSSE, &kStdRows, &kStdRowsAVX2, &kStdRowsSSE2, &kStdRowsPlain},
    {putPixelStd,    &kStdRows, &kStdRowsAVX2, &kStdRowsSSE2, &kStdRowsPlain},
    modeEntry<RowOp::Mul,     bltPixelMul>(),
    modeEntry<RowOp::Scr,     bltPixelScr>(),
    modeEntry<RowOp::Ovly,    bltPixelOvly>(),
    modeEntry<RowOp::MixStd,  mixPixelStd>(),
    modeEntry<RowOp::MixMul,  mixPixelMul>(),
    modeEntry<RowOp::MixScr,  mixPixelScr>(),
    modeEntry<RowOp::MixOvly, mixPixelOvly>(),
    modeEntry<RowOp::Add,            bltPixelAdd>(),
    modeEntry<RowOp::Sub,            bltPixelSub>(),
    modeEntry<RowOp::HardLight,      bltPixelHardLight>(),
    modeEntry<RowOp::SoftLight,      bltPixelSoftLight>(),
    modeEntry<RowOp::Dif,            bltPixelDif>(),
    modeEntry<RowOp::Exclusion,      bltPixelExclusion>(),
    modeEntry<RowOp::Dark,           bltPixelDark>(),
    modeEntry<RowOp::Light,          bltPixelLight>(),
    modeEntry<RowOp::Burn,           bltPixelBurn>(),
    modeEntry<RowOp::Dodge,          bltPixelDodge>(),
    modeEntry<RowOp::SubNeg,         bltPixelSubNeg>(),
    modeEntry<RowOp::LinearLight,    bltPixelLinearLight>(),
    modeEntry<RowOp::VividLight,     bltPixelVividLight>(),
    modeEntry<RowOp::PinLight,       bltPixelPinLight>(),
    modeEntry<RowOp::MixAdd,         mixPixelAdd>(),
    modeEntry<RowOp::MixSub,         mixPixelSub>(),
    modeEntry<RowOp::MixHardLight,   mixPixelHardLight>(),
    modeEntry<RowOp::MixSoftLight,   mixPixelSoftLight>(),
    modeEntry<RowOp::MixDif,         mixPixelDif>(),
    modeEntry<RowOp::MixExclusion,   mixPixelExclusion>(),
    modeEntry<RowOp::MixDark,        mixPixelDark>(),
    modeEntry<RowOp::MixLight,       mixPixelLight>(),
    modeEntry<RowOp::MixBurn,        mixPixelBurn>(),
    modeEntry<RowOp::MixDodge,       mixPixelDodge>(),
    modeEntry<RowOp::MixSubNeg,      mixPixelSubNeg>(),
    modeEntry<RowOp::MixLinearLight, mixPixelLinearLight>(),
    modeEntry<RowOp::MixVividLight,  mixPixelVividLight>(),
    modeEntry<RowOp::MixPinLight,    mixPixelPinLight>(),
    modeEntry<RowOp::Hue,              bltPixelHue>(),
    modeEntry<RowOp::Saturation,       bltPixelSaturation>(),
    modeEntry<RowOp::SaturationOld,    bltPixelSaturationOld>(),
    modeEntry<RowOp::Color,            bltPixelColor>(),
    modeEntry<RowOp::Luminosity,       bltPixelLuminosity>(),
    modeEntry<RowOp::MixHue,           mixPixelHue>(),
    modeEntry<RowOp::MixSaturation,    mixPixelSaturation>(),
    modeEntry<RowOp::MixSaturationOld, mixPixelSaturationOld>(),
    modeEntry<RowOp::MixColor,         mixPixelColor>(),
    modeEntry<RowOp::MixLuminosity,    mixPixelLuminosity>(),
};
// clang-format on

const SRowKernelEntry* entryOf(fptrPixelPut4core fn) {
  // Compares function addresses one by one and answers the first match. A kernel not in the list,
  // or a null fn, gives null.
  for (const SRowKernelEntry& e : kRowKernels)
    if (e.pixel == fn) return &e;
  return nullptr;
}

}  // namespace

// Null means that the kernel has no rows here, and the caller must be ready for it. The table
// returned is constant and lives as long as the program.
const SRowKernel* rowKernelOf(fptrPixelPut4core fn) {
  const SRowKernelEntry* e = entryOf(fn);
  return e != nullptr ? e->packed : nullptr;
}

// Caps the tier at AVX2 even where AVX-512 is present. On a processor without AVX2 the same table
// still works, as its rows then begin with the SSE2 steps.
const SRowKernel* avx2RowKernelOf(fptrPixelPut4core fn) {
  const SRowKernelEntry* e = entryOf(fn);
  return e != nullptr ? e->avx2 : nullptr;
}

const SRowKernel* sse2RowKernelOf(fptrPixelPut4core fn) {
  const SRowKernelEntry* e = entryOf(fn);
  return e != nullptr ? e->sse2 : nullptr;
}

// The reference rows for the same kernel, which call it pixel by pixel and use no packed steps.
const SRowKernel* plainRowKernelOf(fptrPixelPut4core fn) {
  const SRowKernelEntry* e = entryOf(fn);
  return e != nullptr ? e->plain : nullptr;
}

}  // namespace vtcrows

}  // namespace vg
