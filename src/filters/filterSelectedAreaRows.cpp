// The alpha-weighted point samples of the selected-area sampler's raw form over a run of
// points, eight at a time: each point's square is the span of two columns and two rows, the
// first with weight (65536 - f) / 65536 and the second (f + 1) / 65536 for the fraction f of
// its left (top) edge, a whole pixel being the weight 1 that area adds without a product.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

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

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#define VG_AREA_TARGET __attribute__((target("avx2")))

// One pixel's four channels in singles, premultiplied as lanes<true> gives them.
struct STap {
  __m256 b, g, r, a;
};

VG_AREA_TARGET STap tapOf(const int* buf, __m256i row, __m256i x, __m256i inside) {
  const __m256i off = _mm256_add_epi32(row, _mm256_slli_epi32(x, 2));
  const __m256i p = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), buf, off, inside, 1);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i a = _mm256_srli_epi32(p, 24);
  return {
      _mm256_cvtepi32_ps(_mm256_mullo_epi32(_mm256_and_si256(p, byte), a)),
      _mm256_cvtepi32_ps(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte), a)),
      _mm256_cvtepi32_ps(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte), a)),
      _mm256_cvtepi32_ps(a)};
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

VG_AREA_TARGET void rowAvx2(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys,
                            Integer n, Cardinal* out, Integer& ADone) {
  const TCDataStruct* d = s.image()->TCDS();
  const int* table = d->m_pTable;
  const int* buf = reinterpret_cast<const int*>(d->m_pBuffer);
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
    const __m256i r0 = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, ay.p0, ay.in0, 4);
    const __m256i r1 = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, ay.p1, ay.in1, 4);
    const STap s0 = spanOf(tapOf(buf, r0, ax.p0, _mm256_and_si256(ay.in0, ax.in0)), ax.w0,
                           tapOf(buf, r0, ax.p1, _mm256_and_si256(ay.in0, ax.in1)), ax.w1);
    const STap s1 = spanOf(tapOf(buf, r1, ax.p0, _mm256_and_si256(ay.in1, ax.in0)), ax.w0,
                           tapOf(buf, r1, ax.p1, _mm256_and_si256(ay.in1, ax.in1)), ax.w1);
    const STap acc = spanOf(s0, ay.w0, s1, ay.w1);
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

#endif

}  // namespace

void rawAlphaPointRow(const CSelectedAreaSampler& s, const fixp* xs, const fixp* ys, Integer n,
                      Cardinal* out) {
  Integer done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // The gathers take 32-bit byte offsets: every pixel's offset must fit one.
  const TCDataStruct* d = s.image()->TCDS();
  const Integer H = std::min(s.height(), d->m_dwHeight);
  const bool fits =
      H > 0 && s.width() <= d->m_dwWidth && s.height() <= d->m_dwHeight &&
      std::int64_t(std::max(d->m_pTable[0], d->m_pTable[H - 1])) + std::int64_t(s.width()) * 4 <=
          std::int64_t(0x7FFFFFFF);
  // A square cut at a limit must lie wholly outside the image (the limits of the layer's
  // sampler, one pixel past it).
  const bool past = s.XLimit() >= fixp((std::int64_t(s.width()) + 1) * 65536) &&
                    s.YLimit() >= fixp((std::int64_t(s.height()) + 1) * 65536);
  if (avx2 && fits && past && s.UndefCol().a == 0) rowAvx2(s, xs, ys, n, out, done);
#endif
  rawAlphaPointRowPlain(s, xs + done, ys + done, n - done, out + done);
}

}  // namespace vg
