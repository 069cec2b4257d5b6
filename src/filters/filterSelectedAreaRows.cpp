// The alpha-weighted point samples of the selected-area sampler's raw form over a run of
// points, eight at a time: each point's square is the span of two columns and two rows, the
// first with weight (65536 - f) / 65536 and the second (f + 1) / 65536 for the fraction f of
// its left (top) edge, a whole pixel being the weight 1 that area adds without a product.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "filters/cpuFeatures.h"
#include "core/TrueCnvs.h"
#include "filters/filterSelectedArea.h"

namespace vg {

void rawAlphaPointRowPlain(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys, Integer n,
                           Cardinal* out) {
  for (Integer i = 0; i < n; ++i) {
    sBGRA c;
    s.area<true, true>(c, xs[i] - 0x8000, ys[i] - 0x8000, xs[i] + 0x8001, ys[i] + 0x8001);
    out[i] = c.word();
  }
}

template <bool AAlpha>
void rawInsetPixelRowPlain(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys,
                           const sRect& ABound, Integer n, Cardinal* out) {
  for (Integer i = 0; i < n; ++i) {
    sBGRA c;
    samplePixelInsetRaw<AAlpha>(c, s, xs[i], ys[i], ABound, &lerpColorCallback);
    out[i] = c.word();
  }
}
template void rawInsetPixelRowPlain<false>(const CSelectedAreaSampler&, const fixp*, const fixp*,
                                           const sRect&, Integer, Cardinal*);
template void rawInsetPixelRowPlain<true>(const CSelectedAreaSampler&, const fixp*, const fixp*,
                                          const sRect&, Integer, Cardinal*);

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#define VG_AREA_TARGET __attribute__((target("avx2")))

// One pixel's four channels in singles, premultiplied as lanes<true> gives them.
struct STap {
  __m256 b, g, r, a;
};

// A channel of eight pixels times their alphas a; AOpaque: every alpha is 255, and the product
// a shift and a subtraction.
template <bool AOpaque>
VG_AREA_TARGET __m256i alphaTimes(__m256i v, __m256i a) {
  if constexpr (AOpaque) return _mm256_sub_epi32(_mm256_slli_epi32(v, 8), v);
  return _mm256_mullo_epi32(v, a);
}

// The channels of eight pixels, premultiplied (AAlpha) or as they are.
template <bool AAlpha, bool AOpaque = false>
VG_AREA_TARGET STap tapWords(__m256i p) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i a = _mm256_srli_epi32(p, 24);
  __m256i b = _mm256_and_si256(p, byte), g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte),
          r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
  if constexpr (AAlpha) {
    b = alphaTimes<AOpaque>(b, a);
    g = alphaTimes<AOpaque>(g, a);
    r = alphaTimes<AOpaque>(r, a);
  }
  return {_mm256_cvtepi32_ps(b), _mm256_cvtepi32_ps(g), _mm256_cvtepi32_ps(r),
          _mm256_cvtepi32_ps(a)};
}

// The pixels x of the rows at byte offsets row where inside, else 0.
VG_AREA_TARGET __m256i pixelsAt(const int* buf, __m256i row, __m256i x, __m256i inside) {
  const __m256i off = _mm256_add_epi32(row, _mm256_slli_epi32(x, 2));
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), buf, off, inside, 1);
}

// s0 * w0 + s1 * w1 in single, each product rounded.
VG_AREA_TARGET __m256 pairSum(__m256 s0, __m256 w0, __m256 s1, __m256 w1) {
  return _mm256_add_ps(_mm256_mul_ps(s0, w0), _mm256_mul_ps(s1, w1));
}

VG_AREA_TARGET STap spanOf(const STap& t0, __m256 w0, const STap& t1, __m256 w1) {
  return {pairSum(t0.b, w0, t1.b, w1), pairSum(t0.g, w0, t1.g, w1), pairSum(t0.r, w0, t1.r, w1),
          pairSum(t0.a, w0, t1.a, w1)};
}

// store<true>'s byte of a quotient: + 0.01 in double, clamped into 0..255, truncated.
VG_AREA_TARGET __m256i byteOf(__m256 q) {
  const __m256d add = _mm256_set1_pd(0.01), zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
  __m256d lo = _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(q)), add);
  __m256d hi = _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(q, 1)), add);
  lo = _mm256_min_pd(_mm256_max_pd(lo, zero), top);
  hi = _mm256_min_pd(_mm256_max_pd(hi, zero), top);
  return _mm256_setr_m128i(_mm256_cvttpd_epi32(lo), _mm256_cvttpd_epi32(hi));
}

// byteOf without doubles, for quotients q of sums that are not negative (or NaN, which gives
// 0): the whole part of q, one more where the part after the point is at least 1 - 0.01 (as a
// Single, 0x1.fae148p-1, the first at or above it), at most 255. The same bytes for every Single
// (checked for all of them up to 300): q + 0.01 in double lies at least 2^-27 from any whole
// number up to 256, so its rounding never crosses one.
VG_AREA_TARGET __m256i byteOfQuotient(__m256 q) {
  q = _mm256_min_ps(_mm256_max_ps(q, _mm256_setzero_ps()), _mm256_set1_ps(256.0f));
  const __m256 w = _mm256_floor_ps(q);
  const __m256 up = _mm256_cmp_ps(_mm256_sub_ps(q, w), _mm256_set1_ps(0x1.fae148p-1f), _CMP_GE_OQ);
  return _mm256_min_epi32(_mm256_sub_epi32(_mm256_cvttps_epi32(w), _mm256_castps_si256(up)),
                          _mm256_set1_epi32(255));
}

// store<false>'s byte of a sum over the weight: + 0.01 and the quotient in double, clamped
// into 0..255, truncated.
VG_AREA_TARGET __m256i byteOfSum(__m256 acc, __m256 weight) {
  const __m256d add = _mm256_set1_pd(0.01), zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
  __m256d lo = _mm256_div_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(acc)), add),
                             _mm256_cvtps_pd(_mm256_castps256_ps128(weight)));
  __m256d hi = _mm256_div_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(acc, 1)), add),
                             _mm256_cvtps_pd(_mm256_extractf128_ps(weight, 1)));
  lo = _mm256_min_pd(_mm256_max_pd(lo, zero), top);
  hi = _mm256_min_pd(_mm256_max_pd(hi, zero), top);
  return _mm256_setr_m128i(_mm256_cvttpd_epi32(lo), _mm256_cvttpd_epi32(hi));
}

// The two taps of one axis of eight squares from their first edges e: the first pixels, the
// weights, and whether each pixel lies inside 0 .. ALimit - 1.
struct SAxis8 {
  __m256i p0, p1, in0, in1;
  __m256 w0, w1;
  VG_AREA_TARGET SAxis8(__m256i e, Integer ALimit) {
    const __m256i one = _mm256_set1_epi32(1), last = _mm256_set1_epi32(ALimit - 1);
    const __m256i f = _mm256_and_si256(e, _mm256_set1_epi32(0xFFFF));
    const __m256 unit = _mm256_set1_ps(1.0f / 65536.0f);
    p0 = _mm256_srai_epi32(e, 16);
    p1 = _mm256_add_epi32(p0, one);
    const __m256i minus1 = _mm256_set1_epi32(-1);
    in0 = _mm256_andnot_si256(_mm256_cmpgt_epi32(p0, last), _mm256_cmpgt_epi32(p0, minus1));
    in1 = _mm256_andnot_si256(_mm256_cmpgt_epi32(p1, last), _mm256_cmpgt_epi32(p1, minus1));
    w0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_set1_epi32(0x10000), f)), unit);
    w1 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(f, one)), unit);
  }
};

// The pixels (x[k], y[k]) of eight lanes into AFirst and the pixels after them into ANext, each
// pair read as one 64-bit word.
VG_AREA_TARGET inline void insetPairLoads(const char* base, const int* table, const int* x,
                                          const int* y, __m256i& AFirst, __m256i& ANext) {
  const auto two = [&](int i, int j) {
    const __m128d lo = _mm_castsi128_pd(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + table[y[i]] + 4 * x[i])));
    return _mm_castpd_si128(
        _mm_loadh_pd(lo, reinterpret_cast<const double*>(base + table[y[j]] + 4 * x[j])));
  };
  // Words 0, 1, 4, 5 in one and 2, 3, 6, 7 in the other, so that the even and odd halves of
  // each 128-bit lane line up in order.
  const __m256 a = _mm256_castsi256_ps(_mm256_setr_m128i(two(0, 1), two(4, 5)));
  const __m256 b = _mm256_castsi256_ps(_mm256_setr_m128i(two(2, 3), two(6, 7)));
  AFirst = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
  ANext = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD));
}

VG_AREA_TARGET void rowAvx2(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys,
                            Integer n, Cardinal* out, Integer& ADone) {
  const TCDataStruct* d = s.image()->TCDS();
  const int* table = d->m_pTable;
  const int* buf = reinterpret_cast<const int*>(d->m_pBuffer);
  const char* base = reinterpret_cast<const char*>(d->m_pBuffer);
  const __m256i all = _mm256_set1_epi32(-1);
  const Integer W = s.width(), H = s.height();
  // Every square of a point is 0x10001 wide and high, unless cut at the limits, where all
  // of its pixels lie outside.
  const __m256 weight = _mm256_set1_ps(fixToFloat(0x10001) * fixToFloat(0x10001));
  const __m256i half = _mm256_set1_epi32(0x8000);
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const SAxis8 ax(
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i)), half), W);
    const SAxis8 ay(
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + i)), half), H);
    __m256i p00, p01, p10, p11;
    const __m256i in =
        _mm256_and_si256(_mm256_and_si256(ax.in0, ax.in1), _mm256_and_si256(ay.in0, ay.in1));
    if (_mm256_testc_si256(in, all)) {
      // Every square inside the image: each row's two pixels as one 64-bit load.
      alignas(32) int px[8], py0[8], py1[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(px), ax.p0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(py0), ay.p0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(py1), ay.p1);
      insetPairLoads(base, table, px, py0, p00, p01);
      insetPairLoads(base, table, px, py1, p10, p11);
    } else {
      const __m256i z = _mm256_setzero_si256();
      const __m256i r0 = _mm256_mask_i32gather_epi32(z, table, ay.p0, ay.in0, 4);
      const __m256i r1 = _mm256_mask_i32gather_epi32(z, table, ay.p1, ay.in1, 4);
      p00 = pixelsAt(buf, r0, ax.p0, _mm256_and_si256(ay.in0, ax.in0));
      p01 = pixelsAt(buf, r0, ax.p1, _mm256_and_si256(ay.in0, ax.in1));
      p10 = pixelsAt(buf, r1, ax.p0, _mm256_and_si256(ay.in1, ax.in0));
      p11 = pixelsAt(buf, r1, ax.p1, _mm256_and_si256(ay.in1, ax.in1));
    }
    const STap acc = spanOf(spanOf(tapWords<true>(p00), ax.w0, tapWords<true>(p01), ax.w1), ay.w0,
                            spanOf(tapWords<true>(p10), ax.w0, tapWords<true>(p11), ax.w1), ay.w1);
    const __m256i word = _mm256_or_si256(
        _mm256_or_si256(byteOf(_mm256_div_ps(acc.b, acc.a)),
                        _mm256_slli_epi32(byteOf(_mm256_div_ps(acc.g, acc.a)), 8)),
        _mm256_or_si256(_mm256_slli_epi32(byteOf(_mm256_div_ps(acc.r, acc.a)), 16),
                        _mm256_slli_epi32(byteOf(_mm256_div_ps(acc.a, weight)), 24)));
    // No alpha at all: white, transparent.
    const __m256i none = _mm256_castps_si256(_mm256_cmp_ps(acc.a, _mm256_setzero_ps(), _CMP_EQ_OQ));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_blendv_epi8(word, _mm256_set1_epi32(0x00FFFFFF), none));
  }
  ADone = i;
}

// One axis of eight pixel squares around c held at least half a pixel inside b0 .. b1 (a whole
// number of pixels, at least one, inside the image): the first pixel, and the weights of it
// and the next, which area gives as the leading and trailing parts (a span from a pixel's edge
// is the first pixel alone, whole or cut at the bound: its length); the next pixel is read
// only where its weight is not 0, and then lies inside the bound.
struct SInsetAxis8 {
  __m256i p0, p1, in1;
  __m256 w0, w1, len;
  VG_AREA_TARGET SInsetAxis8(__m256i c, fixp b0, fixp b1) {
    const __m256i half = _mm256_set1_epi32(0x8000), mask = _mm256_set1_epi32(0xFFFF);
    const __m256i a0 =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(c, half), _mm256_set1_epi32(b0)),
                         _mm256_set1_epi32(b1 - 0x8000));
    const __m256i a1 = _mm256_min_epi32(
        _mm256_max_epi32(_mm256_add_epi32(c, half), _mm256_set1_epi32(b0 + 0x8000)),
        _mm256_set1_epi32(b1));
    const __m256i f = _mm256_and_si256(a0, mask), zero = _mm256_setzero_si256();
    const __m256i edge = _mm256_cmpeq_epi32(f, zero);
    const __m256i n = _mm256_sub_epi32(a1, a0);
    const __m256i lead = _mm256_sub_epi32(_mm256_set1_epi32(0x10000), f);
    const __m256i trail = _mm256_andnot_si256(edge, _mm256_and_si256(a1, mask));
    const __m256 unit = _mm256_set1_ps(1.0f / 65536.0f);
    p0 = _mm256_srai_epi32(a0, 16);
    p1 = _mm256_add_epi32(p0, _mm256_set1_epi32(1));
    in1 = _mm256_cmpgt_epi32(trail, zero);
    w0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_blendv_epi8(lead, n, edge)), unit);
    w1 = _mm256_mul_ps(_mm256_cvtepi32_ps(trail), unit);
    len = _mm256_mul_ps(_mm256_cvtepi32_ps(n), unit);
  }
};

template <bool AAlpha>
VG_AREA_TARGET void insetRowAvx2(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys,
                                 const sRect& b, Integer n, Cardinal* out, Integer& ADone) {
  const TCDataStruct* d = s.image()->TCDS();
  const int* table = d->m_pTable;
  const int* buf = reinterpret_cast<const int*>(d->m_pBuffer);
  const char* base = reinterpret_cast<const char*>(d->m_pBuffer);
  const __m256i all = _mm256_set1_epi32(-1), Wm1 = _mm256_set1_epi32(s.width() - 1);
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const SInsetAxis8 ax(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i)), b.x0, b.x1);
    const SInsetAxis8 ay(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + i)), b.y0, b.y1);
    __m256i p00, p01, p10, p11;
    if (_mm256_testz_si256(_mm256_cmpeq_epi32(ax.p0, Wm1), all)) {
      // Each row's two pixels as one 64-bit load; the second row where it has no weight and
      // the second pixel where it has none are read all the same (inside the image) and add 0.
      alignas(32) int px[8], py0[8], py1[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(px), ax.p0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(py0), ay.p0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(py1), _mm256_blendv_epi8(ay.p0, ay.p1, ay.in1));
      insetPairLoads(base, table, px, py0, p00, p01);
      insetPairLoads(base, table, px, py1, p10, p11);
    } else {
      const __m256i r0 = _mm256_i32gather_epi32(table, ay.p0, 4);
      const __m256i r1 =
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, ay.p1, ay.in1, 4);
      p00 = pixelsAt(buf, r0, ax.p0, all);
      p01 = pixelsAt(buf, r0, ax.p1, ax.in1);
      p10 = pixelsAt(buf, r1, ax.p0, ay.in1);
      p11 = pixelsAt(buf, r1, ax.p1, _mm256_and_si256(ay.in1, ax.in1));
    }
    const __m256i every = _mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11));
    const bool opaque = AAlpha && _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                                      _mm256_srli_epi32(every, 24), _mm256_set1_epi32(0xFF))) == -1;
    const STap t00 = opaque ? tapWords<AAlpha, true>(p00) : tapWords<AAlpha>(p00);
    const STap t01 = opaque ? tapWords<AAlpha, true>(p01) : tapWords<AAlpha>(p01);
    const STap t10 = opaque ? tapWords<AAlpha, true>(p10) : tapWords<AAlpha>(p10);
    const STap t11 = opaque ? tapWords<AAlpha, true>(p11) : tapWords<AAlpha>(p11);
    const STap acc =
        spanOf(spanOf(t00, ax.w0, t01, ax.w1), ay.w0, spanOf(t10, ax.w0, t11, ax.w1), ay.w1);
    const __m256 weight = _mm256_mul_ps(ax.len, ay.len);
    __m256i word;
    if constexpr (AAlpha) {
      word = _mm256_or_si256(
          _mm256_or_si256(byteOfQuotient(_mm256_div_ps(acc.b, acc.a)),
                          _mm256_slli_epi32(byteOfQuotient(_mm256_div_ps(acc.g, acc.a)), 8)),
          _mm256_or_si256(_mm256_slli_epi32(byteOfQuotient(_mm256_div_ps(acc.r, acc.a)), 16),
                          _mm256_slli_epi32(byteOfQuotient(_mm256_div_ps(acc.a, weight)), 24)));
      const __m256i none =
          _mm256_castps_si256(_mm256_cmp_ps(acc.a, _mm256_setzero_ps(), _CMP_EQ_OQ));
      word = _mm256_blendv_epi8(word, _mm256_set1_epi32(0x00FFFFFF), none);
    } else {
      word = _mm256_or_si256(
          _mm256_or_si256(byteOfSum(acc.b, weight), _mm256_slli_epi32(byteOfSum(acc.g, weight), 8)),
          _mm256_or_si256(_mm256_slli_epi32(byteOfSum(acc.r, weight), 16),
                          _mm256_slli_epi32(byteOfSum(acc.a, weight), 24)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), word);
  }
  ADone = i;
}

// Whether the gathers' 32-bit byte offsets reach every pixel of the sampler's image.
bool areaGatherFits(const CSelectedAreaSampler& s) {
  const TCDataStruct* d = s.image()->TCDS();
  const Integer H = std::min(s.height(), d->m_dwHeight);
  return H > 0 && s.width() <= d->m_dwWidth && s.height() <= d->m_dwHeight &&
         std::int64_t(std::max(d->m_pTable[0], d->m_pTable[H - 1])) + std::int64_t(s.width()) * 4 <=
             std::int64_t(0x7FFFFFFF);
}

#endif

}  // namespace

void rawAlphaPointRow(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys, Integer n,
                      Cardinal* out) {
  Integer done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const bool avx2 = filtersHaveAvx2(), fits = areaGatherFits(s);
  // A square cut at a limit must lie wholly outside the image (the limits of the layer's
  // sampler, one pixel past it).
  const bool past = s.XLimit() >= fixp((std::int64_t(s.width()) + 1) * 65536) &&
                    s.YLimit() >= fixp((std::int64_t(s.height()) + 1) * 65536);
  if (avx2 && fits && past && s.UndefCol().a == 0) rowAvx2(s, xs, ys, n, out, done);
#endif
  rawAlphaPointRowPlain(s, xs + done, ys + done, n - done, out + done);
}

template <bool AAlpha>
void rawInsetPixelRow(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys, const sRect& b,
                      Integer n, Cardinal* out) {
  Integer done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Every square then lies inside the image, whole or cut at a bound of whole pixels, and
  // starts or ends on a pixel's edge where it is cut.
  const bool inside = b.x0 >= 0 && b.y0 >= 0 && b.x1 - b.x0 >= kFixOne && b.y1 - b.y0 >= kFixOne &&
                      b.x1 <= s.XLimit() && b.y1 <= s.YLimit() &&
                      s.XLimit() <= fixp(std::int64_t(s.width()) * 65536) &&
                      s.YLimit() <= fixp(std::int64_t(s.height()) * 65536) &&
                      ((b.x0 | b.x1 | b.y0 | b.y1) & 0xFFFF) == 0;
  if (filtersHaveAvx2() && inside && areaGatherFits(s))
    insetRowAvx2<AAlpha>(s, xs, ys, b, n, out, done);
#endif
  rawInsetPixelRowPlain<AAlpha>(s, xs + done, ys + done, b, n - done, out + done);
}
template void rawInsetPixelRow<false>(const CSelectedAreaSampler&, const fixp*, const fixp*,
                                      const sRect&, Integer, Cardinal*);
template void rawInsetPixelRow<true>(const CSelectedAreaSampler&, const fixp*, const fixp*,
                                     const sRect&, Integer, Cardinal*);

}  // namespace vg
