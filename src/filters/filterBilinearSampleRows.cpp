#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "filters/cpuFeatures.h"
#include "core/TrueCnvs.h"
#include "filters/bilinearSampleRows.h"
#include "filters/geometricFilters.h"

namespace vg {
namespace {

using fptrSample = sBGRA (*)(const TMTC*, Cardinal, Cardinal);

fptrSample samplerOf(bool AWrap, bool ASat) {
  if (AWrap) return ASat ? &waveSampleSat : &waveSample;
  return ASat ? &twistSampleSat : &twistSample;
}

void samplePlain(const TMTC* img, const Cardinal* xs, const Cardinal* ys, Integer n,
                 fptrSample sample, Cardinal* out) {
  for (Integer i = 0; i < n; ++i) out[i] = sample(img, xs[i], ys[i]).word();
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#define VG_BILINEAR_TARGET __attribute__((target("avx2")))
#define VG_BILINEAR_INLINE VG_BILINEAR_TARGET inline __attribute__((always_inline))

// Eight unsigned 32-bit lanes as doubles, four in each half.
VG_BILINEAR_INLINE void unsignedToDoubles(__m256i v, __m256d& lo, __m256d& hi) {
  const __m256i flip = _mm256_set1_epi32(int(0x80000000u));
  const __m256d bias = _mm256_set1_pd(2147483648.0);
  const __m256i s = _mm256_xor_si256(v, flip);
  lo = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), bias);
  hi = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), bias);
}

// trunc(n / v) in each lane (n, v below 2^32, v not 0, the quotient below 2^31): the double
// quotient lies within 2^-21 / v of the true one, nearer than the next whole number below.
VG_BILINEAR_INLINE __m256i quotients(__m256i n, __m256d vlo, __m256d vhi) {
  __m256d lo, hi;
  unsignedToDoubles(n, lo, hi);
  return _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_div_pd(lo, vlo)),
                           _mm256_cvttpd_epi32(_mm256_div_pd(hi, vhi)));
}

// The sums of eight samples, one lane each.
struct SSums {
  __m256i sb, sg, sr, sa, v;
  VG_BILINEAR_TARGET SSums() { sb = sg = sr = sa = v = _mm256_setzero_si256(); }
  // One tap's pixels p: the alpha times the weight added to the alpha sum, k about that over
  // 255, the colours times k added to theirs (a transparent tap adds 0 everywhere, as the
  // samplers skip it). AOpaque: every alpha is 255, and the product a shift and a subtraction.
  template <bool AOpaque = false>
  VG_BILINEAR_INLINE void tap(__m256i p, __m256i w) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i b = AOpaque ? _mm256_sub_epi32(_mm256_slli_epi32(w, 8), w)
                              : _mm256_mullo_epi32(w, _mm256_srli_epi32(p, 24));
    sa = _mm256_add_epi32(sa, b);
    __m256i k = _mm256_add_epi32(_mm256_srli_epi32(b, 8), _mm256_srli_epi32(b, 16));
    k = _mm256_add_epi32(k, _mm256_srli_epi32(b, 24));
    k = _mm256_add_epi32(k, _mm256_srli_epi32(k, 23));
    v = _mm256_add_epi32(v, k);
    sb = _mm256_add_epi32(sb, _mm256_mullo_epi32(k, _mm256_and_si256(p, byte)));
    sg = _mm256_add_epi32(sg,
                          _mm256_mullo_epi32(k, _mm256_and_si256(_mm256_srli_epi32(p, 8), byte)));
    sr = _mm256_add_epi32(sr,
                          _mm256_mullo_epi32(k, _mm256_and_si256(_mm256_srli_epi32(p, 16), byte)));
  }
};

// The opaque words of eight samples' blue, green and red.
VG_BILINEAR_INLINE __m256i opaqueWord(__m256i b, __m256i g, __m256i r) {
  return _mm256_or_si256(
      _mm256_or_si256(b, _mm256_slli_epi32(g, 8)),
      _mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_set1_epi32(int(0xFF000000u))));
}

// The words of eight samples whose taps are all opaque. Each tap's k is then its weight w less
// 0 to 3, so the weights' sum v lies 0 to 9 below 2^24: with d = 2^24 - v and t = s + 2^23 for
// a colour sum s (below 255 v + 2^23), q0 = t >> 24 is trunc(t / v) or one less, and one more
// exactly where t - q0 v = (t mod 2^24) + q0 d reaches v, that is where (t mod 2^24) + (q0 + 1) d
// reaches 2^24: the quotient is (t + (q0 + 1) d) >> 24, at most 255, and the alpha 255.
VG_BILINEAR_INLINE __m256i opaqueWords(const SSums& s) {
  const __m256i half = _mm256_set1_epi32(1 << 23), one = _mm256_set1_epi32(1);
  const __m256i d = _mm256_sub_epi32(_mm256_set1_epi32(1 << 24), s.v);
  const auto quotient = [&](__m256i sum) VG_BILINEAR_TARGET {
    const __m256i t = _mm256_add_epi32(sum, half);
    // Both factors below 2^9, in the low halves of the lanes.
    const __m256i q1d = _mm256_mullo_epi16(_mm256_add_epi32(_mm256_srli_epi32(t, 24), one), d);
    return _mm256_srli_epi32(_mm256_add_epi32(t, q1d), 24);
  };
  return opaqueWord(quotient(s.sb), quotient(s.sg), quotient(s.sr));
}

// The pixels at byte offsets off (each lane) from buf and the pixels after them, each pair read
// as one 64-bit word: scalar loads instead of two gathers. The pairs of lanes 0, 1, 4, 5 go to
// AEven and those of 2, 3, 6, 7 to AOdd, so that the even and odd halves of each 128-bit lane
// line up in order (splitPairs).
VG_BILINEAR_INLINE void pairLoads(const int* buf, __m256i off, __m256& AEven, __m256& AOdd) {
  alignas(32) int o[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(o), off);
  const char* base = reinterpret_cast<const char*>(buf);
  const auto two = [&](int i, int j) {
    const __m128d lo =
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + o[i])));
    return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(base + o[j])));
  };
  AEven = _mm256_castsi256_ps(_mm256_setr_m128i(two(0, 1), two(4, 5)));
  AOdd = _mm256_castsi256_ps(_mm256_setr_m128i(two(2, 3), two(6, 7)));
}

// pairLoads' words: the first pixels of the pairs in lane order, and the next ones.
VG_BILINEAR_INLINE void splitPairs(__m256 AEven, __m256 AOdd, __m256i& AFirst, __m256i& ANext) {
  AFirst = _mm256_castps_si256(_mm256_shuffle_ps(AEven, AOdd, 0x88));
  ANext = _mm256_castps_si256(_mm256_shuffle_ps(AEven, AOdd, 0xDD));
}

// The blue, green and red of eight samples whose taps are all opaque, as pairLoads read the two
// rows, found without the taps' k from the bilinear sums of the weights themselves,
// t = gy (gx c00 + fx c01) + fy (gx c10 + fx c11) = 4096 u0 + fy (u1 - u0) with the rows' sums u.
// An opaque tap's k is its weight less 0 to 3, so the sampler's colour sum s lies 0 to 255 d
// below t, where d (0 to 9) is what the k fall short of 2^24 together: where t + 2^23 lies at
// least 2295 (255 * 9) above a multiple of 2^24 and more than 2304 (256 * 9) below the next, its
// quotient by 2^24 is the sampler's (s + 2^23) / (2^24 - d). unsure marks the lanes elsewhere.
struct SOpaqueGuess {
  __m256i qb, qg, qr, unsure;
};
VG_BILINEAR_INLINE SOpaqueGuess opaqueGuess(const __m256 (&r)[2][2], __m256i gx, __m256i fx,
                                            __m256i fy) {
  // Each pixel's two taps as 16-bit halves: blue, green (mask0) and red (mask1) side by side.
  const __m256i mask0 = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 8, -1, 12, -1, 9, -1, 13, -1,
                                         0, -1, 4, -1, 1, -1, 5, -1, 8, -1, 12, -1, 9, -1, 13, -1);
  const __m256i mask1 =
      _mm256_setr_epi8(2, -1, 6, -1, -1, -1, -1, -1, 10, -1, 14, -1, -1, -1, -1, -1, 2, -1, 6, -1,
                       -1, -1, -1, -1, 10, -1, 14, -1, -1, -1, -1, -1);
  const __m256i gf = _mm256_blend_epi16(gx, _mm256_slli_epi32(fx, 16), 0xAA);
  // A row's sums u of blue, green and red.
  const auto rowSums = [&](const __m256(&AHalves)[2], __m256i& ub, __m256i& ug,
                           __m256i& ur) VG_BILINEAR_TARGET {
    const auto shuf = [&](int k, __m256i m) VG_BILINEAR_TARGET {
      return _mm256_castsi256_ps(_mm256_shuffle_epi8(_mm256_castps_si256(AHalves[k]), m));
    };
    const __m256 e0 = shuf(0, mask0), o0 = shuf(1, mask0);
    const __m256 e1 = shuf(0, mask1), o1 = shuf(1, mask1);
    ub = _mm256_madd_epi16(_mm256_castps_si256(_mm256_shuffle_ps(e0, o0, 0x88)), gf);
    ug = _mm256_madd_epi16(_mm256_castps_si256(_mm256_shuffle_ps(e0, o0, 0xDD)), gf);
    ur = _mm256_madd_epi16(_mm256_castps_si256(_mm256_shuffle_ps(e1, o1, 0x88)), gf);
  };
  __m256i ub0, ug0, ur0, ub1, ug1, ur1;
  rowSums(r[0], ub0, ug0, ur0);
  rowSums(r[1], ub1, ug1, ur1);
  const __m256i half = _mm256_set1_epi32(1 << 23), low24 = _mm256_set1_epi32(0xFFFFFF);
  const __m256i margin = _mm256_set1_epi32(2304), band = _mm256_set1_epi32(2304 + 2295);
  SOpaqueGuess g;
  g.unsure = _mm256_setzero_si256();
  const auto quotient = [&](__m256i u0, __m256i u1) VG_BILINEAR_TARGET {
    const __m256i t = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(u0, 12), half),
                                       _mm256_mullo_epi32(fy, _mm256_sub_epi32(u1, u0)));
    const __m256i above = _mm256_and_si256(_mm256_add_epi32(t, margin), low24);
    g.unsure = _mm256_or_si256(g.unsure, _mm256_cmpgt_epi32(band, above));
    return _mm256_srli_epi32(t, 24);
  };
  g.qb = quotient(ub0, ub1);
  g.qg = quotient(ug0, ug1);
  g.qr = quotient(ur0, ur1);
  return g;
}

// The rows as the gathers take them: the pixels, the first row's byte offset and the step
// between rows, which lie evenly spaced.
struct SRowLayout {
  const int* buf;
  Integer row0, step;
};

template <bool AWrap, bool ASat>
VG_BILINEAR_TARGET void sampleAvx2(const TMTC* img, const SRowLayout& L, const Cardinal* xs,
                                   const Cardinal* ys, Integer n, Cardinal* out) {
  const TCDataStruct* d = img->TCDS();
  const int* buf = L.buf;
  const __m256i W = _mm256_set1_epi32(d->m_dwWidth), H = _mm256_set1_epi32(d->m_dwHeight);
  const __m256i one = _mm256_set1_epi32(1), c4096 = _mm256_set1_epi32(4096);
  const __m256i m4095 = _mm256_set1_epi32(4095), c2047 = _mm256_set1_epi32(2047);
  const __m256i byte = _mm256_set1_epi32(0xFF), half = _mm256_set1_epi32(1 << 23);
  const __m256i Wm1 = _mm256_sub_epi32(W, one), Hm1 = _mm256_sub_epi32(H, one);
  const __m256i row0 = _mm256_set1_epi32(L.row0), step = _mm256_set1_epi32(L.step);
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i));
    const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + i));
    const __m256i x0 = _mm256_srli_epi32(X, 16), y0 = _mm256_srli_epi32(Y, 16);
    // The fractions in 1/4096, those from one half up one more.
    __m256i fx = _mm256_and_si256(_mm256_srli_epi32(X, 4), m4095);
    __m256i fy = _mm256_and_si256(_mm256_srli_epi32(Y, 4), m4095);
    fx = _mm256_sub_epi32(fx, _mm256_cmpgt_epi32(fx, c2047));
    fy = _mm256_sub_epi32(fy, _mm256_cmpgt_epi32(fy, c2047));
    __m256i y1 = _mm256_add_epi32(y0, one);
    if constexpr (AWrap)
      y1 = _mm256_sub_epi32(y1, _mm256_and_si256(_mm256_cmpgt_epi32(y1, Hm1), H));
    else
      y1 = _mm256_min_epi32(y1, Hm1);
    const __m256i r0 = _mm256_add_epi32(row0, _mm256_mullo_epi32(y0, step));
    // The next row one step on, or row y1 (the same row at the bottom, or the first wrapped).
    const __m256i r1 = _mm256_blendv_epi8(AWrap ? row0 : r0, _mm256_add_epi32(r0, step),
                                          _mm256_cmpeq_epi32(y1, _mm256_add_epi32(y0, one)));
    const __m256i b0 = _mm256_slli_epi32(x0, 2);
    const __m256i gx = _mm256_sub_epi32(c4096, fx), gy = _mm256_sub_epi32(c4096, fy);
    __m256i x1 = _mm256_add_epi32(x0, one);
    if constexpr (AWrap)
      x1 = _mm256_sub_epi32(x1, _mm256_and_si256(_mm256_cmpgt_epi32(x1, Wm1), W));
    else
      x1 = _mm256_min_epi32(x1, Wm1);
    const __m256i b1 = _mm256_slli_epi32(x1, 2);
    __m256i p00, p01, p10, p11;
    // Where every right neighbour is the next column, each row's two taps are one 64-bit load.
    if (_mm256_testz_si256(_mm256_cmpeq_epi32(x0, Wm1), _mm256_cmpeq_epi32(x0, Wm1))) {
      __m256 rows[2][2];
      pairLoads(buf, _mm256_add_epi32(r0, b0), rows[0][0], rows[0][1]);
      pairLoads(buf, _mm256_add_epi32(r1, b0), rows[1][0], rows[1][1]);
      const __m256i all = _mm256_castps_si256(_mm256_and_ps(_mm256_and_ps(rows[0][0], rows[0][1]),
                                                            _mm256_and_ps(rows[1][0], rows[1][1])));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(all, 24), byte)) == -1) {
        const SOpaqueGuess g = opaqueGuess(rows, gx, fx, fy);
        if (_mm256_testz_si256(g.unsure, g.unsure)) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), opaqueWord(g.qb, g.qg, g.qr));
          continue;
        }
      }
      splitPairs(rows[0][0], rows[0][1], p00, p01);
      splitPairs(rows[1][0], rows[1][1], p10, p11);
    } else {
      p00 = _mm256_i32gather_epi32(buf, _mm256_add_epi32(r0, b0), 1);
      p01 = _mm256_i32gather_epi32(buf, _mm256_add_epi32(r0, b1), 1);
      p10 = _mm256_i32gather_epi32(buf, _mm256_add_epi32(r1, b0), 1);
      p11 = _mm256_i32gather_epi32(buf, _mm256_add_epi32(r1, b1), 1);
    }
    // The weights below 2^24 from factors up to 4096 in the low halves of the lanes.
    const __m256i w00 = _mm256_madd_epi16(gx, gy), w01 = _mm256_madd_epi16(fx, gy);
    const __m256i w10 = _mm256_madd_epi16(gx, fy), w11 = _mm256_madd_epi16(fx, fy);
    SSums s;
    const __m256i all = _mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(all, 24), byte)) == -1) {
      s.tap<true>(p00, w00);
      s.tap<true>(p01, w01);
      s.tap<true>(p10, w10);
      s.tap<true>(p11, w11);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), opaqueWords(s));
      continue;
    }
    s.tap(p00, w00);
    s.tap(p01, w01);
    s.tap(p10, w10);
    s.tap(p11, w11);
    __m256d vlo, vhi;
    unsignedToDoubles(s.v, vlo, vhi);
    __m256i qb = quotients(_mm256_add_epi32(s.sb, half), vlo, vhi);
    __m256i qg = quotients(_mm256_add_epi32(s.sg, half), vlo, vhi);
    __m256i qr = quotients(_mm256_add_epi32(s.sr, half), vlo, vhi);
    if constexpr (ASat) {
      qb = _mm256_min_epu32(qb, byte);
      qg = _mm256_min_epu32(qg, byte);
      qr = _mm256_min_epu32(qr, byte);
    } else {
      qb = _mm256_and_si256(qb, byte);
      qg = _mm256_and_si256(qg, byte);
      qr = _mm256_and_si256(qr, byte);
    }
    const __m256i a = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(s.sa, half), 24), 24);
    const __m256i word = _mm256_or_si256(_mm256_or_si256(qb, _mm256_slli_epi32(qg, 8)),
                                         _mm256_or_si256(_mm256_slli_epi32(qr, 16), a));
    // No weight at all: white, transparent.
    const __m256i none = _mm256_cmpeq_epi32(s.v, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_blendv_epi8(word, _mm256_set1_epi32(0x00FFFFFF), none));
  }
  samplePlain(img, xs + i, ys + i, n - i, samplerOf(AWrap, ASat), out + i);
}

// GCC 12 reports the deliberately undefined start value of the AVX-512 intrinsics' masked forms
// (_mm512_undefined_*) as uninitialised wherever they are inlined; the code is not at fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define VG_BILINEAR_TARGET_512 __attribute__((target("avx2,avx512f")))

// trunc(n / v) in each of sixteen lanes, as quotients gives them.
VG_BILINEAR_TARGET_512 __m512i quotients16(__m512i n, __m512d vlo, __m512d vhi) {
  const __m512d lo = _mm512_cvtepu32_pd(_mm512_castsi512_si256(n));
  const __m512d hi = _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(n, 1));
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_div_pd(lo, vlo))),
                            _mm512_cvttpd_epi32(_mm512_div_pd(hi, vhi)), 1);
}

// sampleAvx2 sixteen positions a step, the rest through it.
template <bool AWrap, bool ASat>
VG_BILINEAR_TARGET_512 void sample512(const TMTC* img, const SRowLayout& L, const Cardinal* xs,
                                      const Cardinal* ys, Integer n, Cardinal* out) {
  const TCDataStruct* d = img->TCDS();
  const int* buf = L.buf;
  const __m512i W = _mm512_set1_epi32(d->m_dwWidth), H = _mm512_set1_epi32(d->m_dwHeight);
  const __m512i one = _mm512_set1_epi32(1), c4096 = _mm512_set1_epi32(4096);
  const __m512i m4095 = _mm512_set1_epi32(4095), c2047 = _mm512_set1_epi32(2047);
  const __m512i byte = _mm512_set1_epi32(0xFF), half = _mm512_set1_epi32(1 << 23);
  const __m512i Wm1 = _mm512_sub_epi32(W, one), Hm1 = _mm512_sub_epi32(H, one);
  const __m512i row0 = _mm512_set1_epi32(L.row0), step = _mm512_set1_epi32(L.step);
  const __m512i zero = _mm512_setzero_si512();
  Integer i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i X = _mm512_loadu_si512(xs + i), Y = _mm512_loadu_si512(ys + i);
    const __m512i x0 = _mm512_srli_epi32(X, 16), y0 = _mm512_srli_epi32(Y, 16);
    __m512i fx = _mm512_and_si512(_mm512_srli_epi32(X, 4), m4095);
    __m512i fy = _mm512_and_si512(_mm512_srli_epi32(Y, 4), m4095);
    fx = _mm512_mask_add_epi32(fx, _mm512_cmpgt_epi32_mask(fx, c2047), fx, one);
    fy = _mm512_mask_add_epi32(fy, _mm512_cmpgt_epi32_mask(fy, c2047), fy, one);
    __m512i x1 = _mm512_add_epi32(x0, one), y1 = _mm512_add_epi32(y0, one);
    if constexpr (AWrap) {
      x1 = _mm512_mask_sub_epi32(x1, _mm512_cmpgt_epi32_mask(x1, Wm1), x1, W);
      y1 = _mm512_mask_sub_epi32(y1, _mm512_cmpgt_epi32_mask(y1, Hm1), y1, H);
    } else {
      x1 = _mm512_min_epi32(x1, Wm1);
      y1 = _mm512_min_epi32(y1, Hm1);
    }
    const __m512i r0 = _mm512_add_epi32(row0, _mm512_mullo_epi32(y0, step));
    const __m512i r1 = _mm512_add_epi32(row0, _mm512_mullo_epi32(y1, step));
    const __m512i b0 = _mm512_slli_epi32(x0, 2), b1 = _mm512_slli_epi32(x1, 2);
    const __m512i gx = _mm512_sub_epi32(c4096, fx), gy = _mm512_sub_epi32(c4096, fy);
    __m512i sb = zero, sg = zero, sr = zero, sa = zero, v = zero;
    const auto tap = [&](__m512i off, __m512i w) VG_BILINEAR_TARGET_512 {
      const __m512i p = _mm512_mask_i32gather_epi32(zero, 0xFFFF, off, buf, 1);
      const __m512i b = _mm512_mullo_epi32(w, _mm512_srli_epi32(p, 24));
      sa = _mm512_add_epi32(sa, b);
      __m512i k = _mm512_add_epi32(_mm512_srli_epi32(b, 8), _mm512_srli_epi32(b, 16));
      k = _mm512_add_epi32(k, _mm512_srli_epi32(b, 24));
      k = _mm512_add_epi32(k, _mm512_srli_epi32(k, 23));
      v = _mm512_add_epi32(v, k);
      sb = _mm512_add_epi32(sb, _mm512_mullo_epi32(k, _mm512_and_si512(p, byte)));
      sg = _mm512_add_epi32(sg,
                            _mm512_mullo_epi32(k, _mm512_and_si512(_mm512_srli_epi32(p, 8), byte)));
      sr = _mm512_add_epi32(
          sr, _mm512_mullo_epi32(k, _mm512_and_si512(_mm512_srli_epi32(p, 16), byte)));
    };
    tap(_mm512_add_epi32(r0, b0), _mm512_mullo_epi32(gx, gy));
    tap(_mm512_add_epi32(r0, b1), _mm512_mullo_epi32(fx, gy));
    tap(_mm512_add_epi32(r1, b0), _mm512_mullo_epi32(gx, fy));
    tap(_mm512_add_epi32(r1, b1), _mm512_mullo_epi32(fx, fy));
    const __m512d vlo = _mm512_cvtepu32_pd(_mm512_castsi512_si256(v));
    const __m512d vhi = _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(v, 1));
    __m512i qb = quotients16(_mm512_add_epi32(sb, half), vlo, vhi);
    __m512i qg = quotients16(_mm512_add_epi32(sg, half), vlo, vhi);
    __m512i qr = quotients16(_mm512_add_epi32(sr, half), vlo, vhi);
    if constexpr (ASat) {
      qb = _mm512_min_epu32(qb, byte);
      qg = _mm512_min_epu32(qg, byte);
      qr = _mm512_min_epu32(qr, byte);
    } else {
      qb = _mm512_and_si512(qb, byte);
      qg = _mm512_and_si512(qg, byte);
      qr = _mm512_and_si512(qr, byte);
    }
    const __m512i a = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_add_epi32(sa, half), 24), 24);
    const __m512i word = _mm512_or_si512(_mm512_or_si512(qb, _mm512_slli_epi32(qg, 8)),
                                         _mm512_or_si512(_mm512_slli_epi32(qr, 16), a));
    // No weight at all: white, transparent.
    _mm512_storeu_si512(out + i, _mm512_mask_mov_epi32(word, _mm512_cmpeq_epi32_mask(v, zero),
                                                       _mm512_set1_epi32(0x00FFFFFF)));
  }
  sampleAvx2<AWrap, ASat>(img, L, xs + i, ys + i, n - i, out + i);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using fptrSampleRow = void (*)(const TMTC*, const SRowLayout&, const Cardinal*, const Cardinal*,
                               Integer, Cardinal*);

fptrSampleRow rowSamplerOf(bool AWrap, bool ASat) {
  if (AWrap) return ASat ? &sampleAvx2<true, true> : &sampleAvx2<true, false>;
  return ASat ? &sampleAvx2<false, true> : &sampleAvx2<false, false>;
}

fptrSampleRow rowSampler512Of(bool AWrap, bool ASat) {
  if (AWrap) return ASat ? &sample512<true, true> : &sample512<true, false>;
  return ASat ? &sample512<false, true> : &sample512<false, false>;
}

#endif

}  // namespace

CBilinearRows::CBilinearRows(const TMTC* AImage) : FImage(AImage) {
  const TCDataStruct* d = AImage->TCDS();
  const Integer H = d->m_dwHeight;
  if (H <= 0 || d->m_pTable == nullptr) return;
  const int* t = d->m_pTable;
  // The gathers take 32-bit byte offsets: every pixel's offset must fit one .
  FFits = std::int64_t(*std::max_element(t, t + H)) + std::int64_t(d->m_dwWidth) * 4 <=
          std::int64_t(0x7FFFFFFF);
  FRow0 = t[0];
  FStep = H > 1 ? t[1] - t[0] : 0;
  FEven = true;
  for (Integer y = 0; y < H && FEven; ++y) FEven = t[y] == FRow0 + y * FStep;
}

void CBilinearRows::prefetch(const Cardinal* xs, const Cardinal* ys, Integer n,
                             Integer AEvery) const {
  const TCDataStruct* d = FImage->TCDS();
  const Integer H = d->m_dwHeight;
  if (d->m_pTable == nullptr || AEvery <= 0) return;
  for (Integer i = 0; i < n; i += AEvery) {
    const Integer y = Integer(ys[i] >> 16), x = Integer(xs[i] >> 16);
    const PByte row = d->m_pBuffer + std::ptrdiff_t(x) * 4;
    __builtin_prefetch(row + d->m_pTable[y]);
    if (y + 1 < H) __builtin_prefetch(row + d->m_pTable[y + 1]);
  }
}

void CBilinearRows::sample(const Cardinal* xs, const Cardinal* ys, Integer n, bool AWrap, bool ASat,
                           Cardinal* AOut) const {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const bool avx2 = filtersHaveAvx2();
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f");
  if (avx2 && FFits && FEven && n >= 8) {
    const SRowLayout L{reinterpret_cast<const int*>(FImage->TCDS()->m_pBuffer), FRow0, FStep};
    (avx512 ? rowSampler512Of : rowSamplerOf)(AWrap, ASat)(FImage, L, xs, ys, n, AOut);
    return;
  }
#endif
  samplePlain(FImage, xs, ys, n, samplerOf(AWrap, ASat), AOut);
}

}  // namespace vg
