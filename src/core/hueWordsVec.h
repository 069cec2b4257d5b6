// The blend colours of the hue-based modes, eight pixels at a time (AVX2): included by
// blendRowsVec.h; its code is there only where AVX2 is built (vtcBlendRowsAVX2.cpp).
//
// Every step is the IEEE operation the scalar kernels do (hueModes.cpp calcHue and the measures,
// colorConv.cpp hcyToBgr), in the same order and the same precision, lane by lane: binary64
// where they compute in double, binary32 where in float, no fused products (the build has
// -ffp-contract=off and this file asks for no FMA). Both sides of each branch are computed and
// the lane's side selected. Two steps differ in form and not in result:
// - calcHue's nearest whole of double((n * 60)) / D (|n| <= D <= 255) is taken of the binary32
//   quotient: the exact quotient lies within 60 of 0 and, unless it is a half, at least 1/510
//   from the nearest half, far beyond either rounding's error (2^-19 in binary32), so both round
//   to the same whole number; a half is exact in both and rounds to even in both.
// - hcyToBgr's nearest whole of v * 255 is the conversion to 32-bit integers in the default
//   rounding (to nearest, ties to even), the same for every value the steps can give (|v| < 2).
#pragma once

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace vg::vtcrows::vec {

// hcyToBgr's constants by hue sector, each array over lanes 0..5 (defined beside the table of
// kernels, vtcBlendRows.cpp, from colorConv's own).
struct HcySectorLanes {
  double wMax[8], wMid[8], k[8];
  float wMaxF[8], wMidF[8], kF[8];  // the same rounded to single, for the estimate
  std::int32_t shiftMax[8], shiftMid[8], shiftMin[8];  // 8 * component index
};
const HcySectorLanes& hcySectorLanes();

#if defined(__AVX2__)
namespace {

using I8 = __m256i;

inline I8 selectI(I8 m, I8 a, I8 b) { return _mm256_blendv_epi8(b, a, m); }

// The measures of eight colour words: components, largest and smallest.
struct HueMeasures {
  I8 r, g, b, mx, mn;
};

inline HueMeasures hueMeasures(I8 w) {
  const I8 k = _mm256_set1_epi32(0xFF);
  HueMeasures m;
  m.b = _mm256_and_si256(w, k);
  m.g = _mm256_and_si256(_mm256_srli_epi32(w, 8), k);
  m.r = _mm256_and_si256(_mm256_srli_epi32(w, 16), k);
  m.mx = _mm256_max_epi32(m.r, _mm256_max_epi32(m.g, m.b));
  m.mn = _mm256_min_epi32(m.r, _mm256_min_epi32(m.g, m.b));
  return m;
}

inline I8 greyLanes(const HueMeasures& m) { return _mm256_cmpeq_epi32(m.mx, m.mn); }
inline I8 chromaOf(const HueMeasures& m) { return _mm256_sub_epi32(m.mx, m.mn); }

// calcLumaRGB: (r*19595 + g*38469 + b*7472) >> 16.
inline I8 lumaOf(const HueMeasures& m) {
  const I8 s = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(m.r, _mm256_set1_epi32(19595)),
                                                 _mm256_mullo_epi32(m.g, _mm256_set1_epi32(38469))),
                                _mm256_mullo_epi32(m.b, _mm256_set1_epi32(7472)));
  return _mm256_srli_epi32(s, 16);
}

// calcHue of colours that are not grey (lanes of grey ones give some hue 0..359).
inline I8 hueOf(const HueMeasures& m) {
  const I8 isR = _mm256_cmpeq_epi32(m.mx, m.r);
  const I8 isG = _mm256_andnot_si256(isR, _mm256_cmpeq_epi32(m.mx, m.g));
  const I8 n = selectI(isR, _mm256_sub_epi32(m.g, m.b),
                       selectI(isG, _mm256_sub_epi32(m.b, m.r), _mm256_sub_epi32(m.r, m.g)));
  const I8 off = selectI(isR, _mm256_setzero_si256(),
                         selectI(isG, _mm256_set1_epi32(120), _mm256_set1_epi32(240)));
  const I8 D = _mm256_max_epi32(chromaOf(m), _mm256_set1_epi32(1));
  const I8 n60 = _mm256_sub_epi32(_mm256_slli_epi32(n, 6), _mm256_slli_epi32(n, 2));
  const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(n60), _mm256_cvtepi32_ps(D));
  const I8 h = _mm256_add_epi32(
      _mm256_cvttps_epi32(_mm256_round_ps(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)), off);
  const I8 neg = _mm256_cmpgt_epi32(_mm256_setzero_si256(), h);
  return _mm256_add_epi32(h, _mm256_and_si256(neg, _mm256_set1_epi32(360)));
}

// A per-sector table of doubles (lanes 0..5) in two registers, read by index with permutes.
struct SectorDoubles {
  __m256 lo, hi;  // entries 0..3 and 4..5, as the 32-bit halves of the doubles
  explicit SectorDoubles(const double* t)
      : lo(_mm256_loadu_ps(reinterpret_cast<const float*>(t))),
        hi(_mm256_loadu_ps(reinterpret_cast<const float*>(t + 4))) {}
};

// The permute indices of four sectors (the two halves of entry s at 2s and 2s + 1, taken
// modulo 8) and where the entry lies in the second register.
struct SectorPick {
  __m256i idx;
  __m256d high;
};

inline SectorPick sectorPick(__m128i s) {
  const __m256i s64 = _mm256_cvtepu32_epi64(s);
  const __m256i two = _mm256_add_epi64(s64, s64);
  SectorPick p;
  p.idx = _mm256_or_si256(two, _mm256_slli_epi64(_mm256_add_epi64(two, _mm256_set1_epi64x(1)), 32));
  p.high = _mm256_castsi256_pd(_mm256_cmpgt_epi64(s64, _mm256_set1_epi64x(3)));
  return p;
}

inline __m256d pick(const SectorDoubles& t, const SectorPick& p) {
  const __m256d lo = _mm256_castps_pd(_mm256_permutevar8x32_ps(t.lo, p.idx));
  const __m256d hi = _mm256_castps_pd(_mm256_permutevar8x32_ps(t.hi, p.idx));
  return _mm256_blendv_pd(lo, hi, p.high);
}

inline __m256d lowD(I8 v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
inline __m256d highD(I8 v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }
inline __m256 joinF(__m128 lo, __m128 hi) { return _mm256_set_m128(hi, lo); }

// float(v * (1.0 / 255)) of whole lanes 0..255.
inline __m256 unitOf(I8 v) {
  const __m256d k = _mm256_set1_pd(1.0 / 255);
  return joinF(_mm256_cvtpd_ps(_mm256_mul_pd(lowD(v), k)),
               _mm256_cvtpd_ps(_mm256_mul_pd(highD(v), k)));
}

// The hue's part x = float(1 - |(h % 120) * (1.0 / 60) - 1|) and its sector
// int(floor(float(h * (1.0 / 60)))), for h 0..359.
inline void huePart(I8 h, __m256& x, I8& sector) {
  const I8 k119 = _mm256_set1_epi32(119), k239 = _mm256_set1_epi32(239),
           k120 = _mm256_set1_epi32(120);
  const I8 hm =
      _mm256_sub_epi32(_mm256_sub_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(h, k119), k120)),
                       _mm256_and_si256(_mm256_cmpgt_epi32(h, k239), k120));
  const __m256d sixtieth = _mm256_set1_pd(1.0 / 60), one = _mm256_set1_pd(1.0);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  auto part = [&](__m256d v) {
    const __m256d t = _mm256_andnot_pd(signBit, _mm256_sub_pd(_mm256_mul_pd(v, sixtieth), one));
    return _mm256_cvtpd_ps(_mm256_sub_pd(one, t));
  };
  x = joinF(part(lowD(hm)), part(highD(hm)));
  const __m256 f = joinF(_mm256_cvtpd_ps(_mm256_mul_pd(lowD(h), sixtieth)),
                         _mm256_cvtpd_ps(_mm256_mul_pd(highD(h), sixtieth)));
  sector = _mm256_cvttps_epi32(_mm256_floor_ps(f));
}

// The three levels of four lanes: hcySectorLevels' steps.
struct HcyLevels4 {
  __m128 largest, middle, smallest;
};

inline HcyLevels4 hcyLevels4(__m128 x, __m128 C, __m128 Y, __m256d wMax, __m256d wMid, __m256d k) {
  const __m256d xd = _mm256_cvtps_pd(x), Cd = _mm256_cvtps_pd(C), Yd = _mm256_cvtps_pd(Y);
  const __m256d xwMid = _mm256_mul_pd(xd, wMid);
  const __m128 mid = _mm_mul_ps(x, C);
  const __m128 m = _mm256_cvtpd_ps(_mm256_sub_pd(
      Yd, _mm256_add_pd(_mm256_mul_pd(wMax, Cd), _mm256_mul_pd(wMid, _mm256_cvtps_pd(mid)))));
  // m < 0: c2 = C + m / (x * wMid + wMax); {c2, x * c2, 0}.
  const __m128 c2a = _mm256_cvtpd_ps(
      _mm256_add_pd(Cd, _mm256_div_pd(_mm256_cvtps_pd(m), _mm256_add_pd(xwMid, wMax))));
  const __m128 midA = _mm_mul_ps(x, c2a);
  // Otherwise {C + m, mid + m, m}, and where C + m > 1: c2 = (1 - Y) / (k - x * wMid),
  // middle = x * c2, m2 = Y - (wMax * c2 + wMid * middle); {c2 + m2, middle + m2, m2}.
  const __m128 l0 = _mm_add_ps(C, m), mid0 = _mm_add_ps(mid, m);
  const __m128 c2b = _mm256_cvtpd_ps(
      _mm256_div_pd(_mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(1.0f), Y)), _mm256_sub_pd(k, xwMid)));
  const __m128 midB = _mm_mul_ps(x, c2b);
  const __m128 m2 =
      _mm256_cvtpd_ps(_mm256_sub_pd(Yd, _mm256_add_pd(_mm256_mul_pd(wMax, _mm256_cvtps_pd(c2b)),
                                                      _mm256_mul_pd(wMid, _mm256_cvtps_pd(midB)))));
  const __m128 l1 = _mm_add_ps(c2b, m2), mid1 = _mm_add_ps(midB, m2);
  const __m128 neg = _mm_cmplt_ps(m, _mm_setzero_ps());
  const __m128 over = _mm_cmpgt_ps(l0, _mm_set1_ps(1.0f));
  HcyLevels4 l;
  l.largest = _mm_blendv_ps(_mm_blendv_ps(l0, l1, over), c2a, neg);
  l.middle = _mm_blendv_ps(_mm_blendv_ps(mid0, mid1, over), midA, neg);
  l.smallest = _mm_blendv_ps(_mm_blendv_ps(m, m2, over), _mm_setzero_ps(), neg);
  return l;
}

// The byte of a level: the low byte of the nearest whole number to v * 255.0.
inline __m128i levelByte4(__m128 v) {
  return _mm256_cvtpd_epi32(_mm256_mul_pd(_mm256_cvtps_pd(v), _mm256_set1_pd(255.0)));
}

// The colour word of eight sectors' largest, middle and smallest bytes.
inline I8 hcyPlace(I8 sector, I8 largest, I8 middle, I8 smallest) {
  static const HcySectorLanes& t = hcySectorLanes();  // asked once, not at every step
  auto shiftOf = [&](const std::int32_t* s) {
    return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const I8*>(s)), sector);
  };
  return _mm256_or_si256(_mm256_or_si256(_mm256_sllv_epi32(largest, shiftOf(t.shiftMax)),
                                         _mm256_sllv_epi32(middle, shiftOf(t.shiftMid))),
                         _mm256_sllv_epi32(smallest, shiftOf(t.shiftMin)));
}

// hcyToBgr of eight lanes (h 0..359, c 1..255, y 0..255) by its own steps, as colour words
// B | G << 8 | R << 16.
inline I8 hcyWordsExact(I8 h, I8 c, I8 y) {
  static const HcySectorLanes& t = hcySectorLanes();
  __m256 x;
  I8 sector;
  huePart(h, x, sector);
  const __m256 C = unitOf(c), Y = unitOf(y);
  static const SectorDoubles wMax(t.wMax), wMid(t.wMid), k(t.k);
  const SectorPick pLo = sectorPick(_mm256_castsi256_si128(sector));
  const SectorPick pHi = sectorPick(_mm256_extracti128_si256(sector, 1));
  const HcyLevels4 lo =
      hcyLevels4(_mm256_castps256_ps128(x), _mm256_castps256_ps128(C), _mm256_castps256_ps128(Y),
                 pick(wMax, pLo), pick(wMid, pLo), pick(k, pLo));
  const HcyLevels4 hi =
      hcyLevels4(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(C, 1),
                 _mm256_extractf128_ps(Y, 1), pick(wMax, pHi), pick(wMid, pHi), pick(k, pHi));
  const I8 byte = _mm256_set1_epi32(0xFF);
  auto bytes = [&](__m128 l, __m128 h2) {
    return _mm256_and_si256(_mm256_set_m128i(levelByte4(h2), levelByte4(l)), byte);
  };
  return hcyPlace(sector, bytes(lo.largest, hi.largest), bytes(lo.middle, hi.middle),
                  bytes(lo.smallest, hi.smallest));
}

// An estimate of the same in single precision throughout, eight lanes a step: the levels times
// 255 (before rounding), the sector, and how near each lane is to a branch of the exact steps
// (the smaller of |m| and |C + m - 1|).
struct HcyEstimate {
  __m256 largest, middle, smallest, branchGap;
  I8 sector;
};

inline HcyEstimate hcyEstimate(I8 h, I8 c, I8 y) {
  static const HcySectorLanes& t = hcySectorLanes();
  static const __m256 wMaxT = _mm256_loadu_ps(t.wMaxF), wMidT = _mm256_loadu_ps(t.wMidF),
                      kT = _mm256_loadu_ps(t.kF);
  HcyEstimate e;
  // h / 60 for h below 360 (the sector the exact steps take; the exhaustive check holds it).
  e.sector = _mm256_srli_epi32(_mm256_mullo_epi32(h, _mm256_set1_epi32(1093)), 16);
  const I8 k120 = _mm256_set1_epi32(120);
  const I8 hm = _mm256_sub_epi32(
      _mm256_sub_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(h, _mm256_set1_epi32(119)), k120)),
      _mm256_and_si256(_mm256_cmpgt_epi32(h, _mm256_set1_epi32(239)), k120));
  const __m256 one = _mm256_set1_ps(1.0f), signBit = _mm256_set1_ps(-0.0f);
  const __m256 x = _mm256_sub_ps(
      one,
      _mm256_andnot_ps(
          signBit,
          _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(hm), _mm256_set1_ps(1.0f / 60)), one)));
  const __m256 unit = _mm256_set1_ps(1.0f / 255);
  const __m256 C = _mm256_mul_ps(_mm256_cvtepi32_ps(c), unit);
  const __m256 Y = _mm256_mul_ps(_mm256_cvtepi32_ps(y), unit);
  const __m256 wMax = _mm256_permutevar8x32_ps(wMaxT, e.sector);
  const __m256 wMid = _mm256_permutevar8x32_ps(wMidT, e.sector);
  const __m256 k = _mm256_permutevar8x32_ps(kT, e.sector);
  const __m256 xwMid = _mm256_mul_ps(x, wMid);
  const __m256 mid = _mm256_mul_ps(x, C);
  const __m256 m =
      _mm256_sub_ps(Y, _mm256_add_ps(_mm256_mul_ps(wMax, C), _mm256_mul_ps(wMid, mid)));
  const __m256 c2a = _mm256_add_ps(C, _mm256_div_ps(m, _mm256_add_ps(xwMid, wMax)));
  const __m256 l0 = _mm256_add_ps(C, m), mid0 = _mm256_add_ps(mid, m);
  const __m256 c2b = _mm256_div_ps(_mm256_sub_ps(one, Y), _mm256_sub_ps(k, xwMid));
  const __m256 midB = _mm256_mul_ps(x, c2b);
  const __m256 m2 =
      _mm256_sub_ps(Y, _mm256_add_ps(_mm256_mul_ps(wMax, c2b), _mm256_mul_ps(wMid, midB)));
  const __m256 neg = _mm256_cmp_ps(m, _mm256_setzero_ps(), _CMP_LT_OQ);
  const __m256 over = _mm256_cmp_ps(l0, one, _CMP_GT_OQ);
  const __m256 k255 = _mm256_set1_ps(255.0f);
  auto level = [&](__m256 normal, __m256 overflow, __m256 negative) {
    return _mm256_mul_ps(_mm256_blendv_ps(_mm256_blendv_ps(normal, overflow, over), negative, neg),
                         k255);
  };
  e.largest = level(l0, _mm256_add_ps(c2b, m2), c2a);
  e.middle = level(mid0, _mm256_add_ps(midB, m2), _mm256_mul_ps(x, c2a));
  e.smallest = level(m, m2, _mm256_setzero_ps());
  e.branchGap = _mm256_min_ps(_mm256_andnot_ps(signBit, m),
                              _mm256_andnot_ps(signBit, _mm256_sub_ps(l0, one)));
  return e;
}

// How far the estimate may stray from the exact steps, in byte units for the levels times 255
// and in level units for the branch tests. Over every (h, c, y) the levels of lanes clear of the
// branch edges strayed at most 1.9e-4 byte units, and the branch tests' values about 1e-7.
constexpr float kHcyByteSlack = 0.001f;
constexpr float kHcyBranchSlack = 1e-5f;

// Lanes whose rounded level v (times 255) lies within kHcyByteSlack of a half.
inline __m256 nearHalf(__m256 v) {
  const __m256 r = _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256 gap = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(v, r));
  return _mm256_cmp_ps(gap, _mm256_set1_ps(0.5f - kHcyByteSlack), _CMP_GT_OQ);
}

// hcyToBgr of eight lanes (h 0..359, c and y 0..255) as colour words B | G << 8 | R << 16: the
// single-precision estimate where every lane is clear of every rounding and branch edge by more
// than it can stray, else the exact steps (the estimate's bytes then equal the exact ones).
inline I8 hcyWords(I8 h, I8 c, I8 y) {
  const HcyEstimate e = hcyEstimate(h, c, y);
  const __m256 unsure = _mm256_or_ps(
      _mm256_or_ps(nearHalf(e.largest), nearHalf(e.middle)),
      _mm256_or_ps(nearHalf(e.smallest),
                   _mm256_cmp_ps(e.branchGap, _mm256_set1_ps(kHcyBranchSlack), _CMP_LT_OQ)));
  const I8 grey = _mm256_cmpeq_epi32(c, _mm256_setzero_si256());
  I8 w;
  if (_mm256_testz_si256(_mm256_andnot_si256(grey, _mm256_castps_si256(unsure)),
                         _mm256_set1_epi32(-1))) {
    const I8 byte = _mm256_set1_epi32(0xFF);
    auto bytes = [&](__m256 v) { return _mm256_and_si256(_mm256_cvtps_epi32(v), byte); };
    w = hcyPlace(e.sector, bytes(e.largest), bytes(e.middle), bytes(e.smallest));
  } else {
    w = hcyWordsExact(h, c, y);
  }
  return selectI(grey, _mm256_mullo_epi32(y, _mm256_set1_epi32(0x010101)), w);
}

inline I8 greyWords(I8 v) { return _mm256_mullo_epi32(v, _mm256_set1_epi32(0x010101)); }

// The blend colours t(d, s) of hueModes.cpp, as colour words (alpha byte 0).
struct HueWords {
  static I8 of(I8 s, I8 d) {
    const HueMeasures md = hueMeasures(d), ms = hueMeasures(s);
    const I8 yd = lumaOf(md);
    return selectI(greyLanes(ms), greyWords(yd), hcyWords(hueOf(ms), chromaOf(md), yd));
  }
};

// A grey destination keeps its colour (the blit then leaves it as it is).
struct SaturationWords {
  static I8 of(I8 s, I8 d) {
    const HueMeasures md = hueMeasures(d), ms = hueMeasures(s);
    const I8 t = hcyWords(hueOf(md), chromaOf(ms), lumaOf(md));
    return selectI(greyLanes(md), d, t);
  }
};

struct SaturationOldWords {
  static I8 of(I8 s, I8 d) {
    const HueMeasures md = hueMeasures(d), ms = hueMeasures(s);
    return hcyWords(_mm256_andnot_si256(greyLanes(md), hueOf(md)), chromaOf(ms), lumaOf(md));
  }
};

struct ColorWords {
  static I8 of(I8 s, I8 d) {
    const HueMeasures md = hueMeasures(d), ms = hueMeasures(s);
    return hcyWords(_mm256_andnot_si256(greyLanes(ms), hueOf(ms)), chromaOf(ms), lumaOf(md));
  }
};

struct LuminosityWords {
  static I8 of(I8 s, I8 d) {
    const HueMeasures md = hueMeasures(d), ms = hueMeasures(s);
    return hcyWords(_mm256_andnot_si256(greyLanes(md), hueOf(md)), chromaOf(md), lumaOf(ms));
  }
};

}  // namespace
#endif

}  // namespace vg::vtcrows::vec
