// The lamp's factor along a row: the light models' steps without their virtual calls, one pixel
// at a time and four at a time.
//
// The vector form runs the very double and Single steps of the models in each lane (no
// reassociation, no contraction), so square roots, divisions and roundings to Single agree
// exactly. Only the cosine and the power come from glibc's vector maths library, whose results
// lie within a few units in the last place of the scalar library's. The models round the
// product that holds them to Single; the lane takes the vector product v and rounds
// v * (1 - 2^-40) and v * (1 + 2^-40): when both give the same Single, so does every value in
// between, the scalar library's product among them (it lies within 2^-47 of v relative),
// and the lane keeps that Single. Otherwise (a few lanes in ten thousand) the lane is computed
// again with the models' own functions. Lanes outside the ranges the check is made for (a
// negative distance or a power of a value outside (0, 1]) go the same way.
#include <atomic>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "filters/cpuFeatures.h"
#include "core/exUtils.h"
#include "filters/lightGainRows.h"
#include "filters/lightingFilters.h"
#include "filters/vectorMaths.h"

namespace vg {
namespace {

std::atomic<std::int64_t> gLightGainFallbacks{0};

// A point light's factor at frame offset dx (double(FX) - x) with dy^2 of the row.
Single pointGainAt(const TLight4& L, double dx, double dy2) {
  const double dz = double(L.FZ);
  const Single d = Single(std::sqrt(dx * dx + dy2 + dz * dz) * double(L.FRange));
  if (!(d < 1)) return 0;
  if (d <= 0) return 1;
  return lightDistanceFilter(d);
}

using FLightFall = Single (*)(Single, Single);

FLightFall fallOf(Integer AKind) { return AKind == flkWarm ? &warmLightFilter : &spotLightFilter; }

// The cone light's distance d and cone position a at Single offsets (dx, dy); false where it
// does not reach.
bool dirPlaceAt(const TDirLight4& L, Single dx, Single dy, Single& d, Single& a) {
  if (dx == 0 && dy == 0 && L.FZ == 0) return false;
  const double ddx = dx, ddy = dy, ddz = L.FZ;
  const Single D = Single(std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz));
  const Single c =
      Single((double(L.FU) * ddx + double(L.FV) * ddy + double(L.FW) * ddz) / double(D));
  d = Single(double(D) * double(L.FRange));
  a = Single((double(c) + 1) * double(L.FWide));
  return d < 1 && a < 1;
}

Single dirGainAt(const TDirLight4& L, FLightFall AFall, Single dx, Single dy) {
  Single d, a;
  if (!dirPlaceAt(L, dx, dy, d, a)) return 0;
  return AFall(d, a);
}

void gainRowScalar(const TLight4& L, Integer AKind, Integer y, Integer x0, Integer n,
                   Single* AGain) {
  if (AKind == flkPoint) {
    const double dy = double(L.FY) - y, dy2 = dy * dy;
    for (Integer i = 0; i < n; ++i) AGain[i] = pointGainAt(L, double(L.FX) - (x0 + i), dy2);
    return;
  }
  const auto& D = static_cast<const TDirLight4&>(L);
  const FLightFall fall = fallOf(AKind);
  const Single dy = Single(double(L.FY) - y);
  for (Integer i = 0; i < n; ++i)
    AGain[i] = dirGainAt(D, fall, Single(double(L.FX) - (x0 + i)), dy);
}

#if defined(__x86_64__)

constexpr double kGainPi = 3.14159265358979323846;
constexpr double kGainMarginLow = 1.0 - 0x1p-40, kGainMarginHigh = 1.0 + 0x1p-40;

// v rounded to Single where the check holds; the lanes where it does not in the mask's bits.
__attribute__((target("avx2"))) __m128 gainRounded(__m256d v, int& AUnsure) {
  const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(v, _mm256_set1_pd(kGainMarginLow)));
  const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(v, _mm256_set1_pd(kGainMarginHigh)));
  AUnsure = _mm_movemask_ps(_mm_cmpneq_ps(lo, hi));
  return lo;
}

// cos(double(d) * pi / 2) of four Single distances.
__attribute__((target("avx2"))) __m256d gainCos(__m128 d) {
  const __m256d x = _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(d), _mm256_set1_pd(kGainPi)),
                                  _mm256_set1_pd(2.0));
  return vecCos4(x);
}

// The frame columns x0 + i .. x0 + i + 3 as doubles.
__attribute__((target("avx2"))) __m256d gainColumns(Integer x0, Integer i) {
  return _mm256_add_pd(_mm256_set1_pd(double(x0) + double(i)), _mm256_set_pd(3, 2, 1, 0));
}

__attribute__((target("avx2"))) void pointGainRowAvx2(const TLight4& L, Integer y, Integer x0,
                                                      Integer n, Single* AGain) {
  const double dyS = double(L.FY) - y, dy2 = dyS * dyS, dz = double(L.FZ);
  const __m256d fx = _mm256_set1_pd(double(L.FX)), vdy2 = _mm256_set1_pd(dy2),
                vdz2 = _mm256_set1_pd(dz * dz), range = _mm256_set1_pd(double(L.FRange));
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  Integer i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d dx = _mm256_sub_pd(fx, gainColumns(x0, i));
    const __m256d t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), vdy2), vdz2);
    const __m128 d = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sqrt_pd(t), range));
    const __m128 lit = _mm_cmplt_ps(d, one), full = _mm_cmple_ps(d, zero);
    const int litBits = _mm_movemask_ps(lit), fullBits = _mm_movemask_ps(full);
    __m128 g = _mm_and_ps(full, one);
    if ((litBits & ~fullBits) != 0) {
      const __m256d c = gainCos(d);
      int unsure;
      const __m128 f = gainRounded(_mm256_mul_pd(c, c), unsure);
      g = _mm_or_ps(g, _mm_andnot_ps(full, _mm_and_ps(lit, f)));
      _mm_storeu_ps(AGain + i, g);
      unsure &= litBits & ~fullBits;
      for (int k = 0; k < 4; ++k)
        if ((unsure >> k & 1) != 0) {
          alignas(16) float ds[4];
          _mm_store_ps(ds, d);
          AGain[i + k] = lightDistanceFilter(ds[k]);
          gLightGainFallbacks.fetch_add(1, std::memory_order_relaxed);
        }
      continue;
    }
    _mm_storeu_ps(AGain + i, g);
  }
  for (; i < n; ++i) AGain[i] = pointGainAt(L, double(L.FX) - (x0 + i), dy2);
}

template <bool Warm>
__attribute__((target("avx2"))) void dirGainRowAvx2(const TDirLight4& L, Integer y, Integer x0,
                                                    Integer n, Single* AGain) {
  const Single dyS = Single(double(L.FY) - y);
  const double ddy = dyS, ddz = L.FZ;
  // The light's own foot with the light in the image plane is unlit: only where dy is 0 too.
  const bool footRow = dyS == 0 && L.FZ == 0;
  const __m256d fx = _mm256_set1_pd(double(L.FX)), vdy2 = _mm256_set1_pd(ddy * ddy),
                vdz2 = _mm256_set1_pd(ddz * ddz), fu = _mm256_set1_pd(double(L.FU)),
                fvdy = _mm256_set1_pd(double(L.FV) * ddy),
                fwdz = _mm256_set1_pd(double(L.FW) * ddz), range = _mm256_set1_pd(double(L.FRange)),
                wide = _mm256_set1_pd(double(L.FWide)), oneD = _mm256_set1_pd(1.0);
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  const FLightFall fall = Warm ? &warmLightFilter : &spotLightFilter;
  Integer i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 dx = _mm256_cvtpd_ps(_mm256_sub_pd(fx, gainColumns(x0, i)));
    const __m256d ddx = _mm256_cvtps_pd(dx);
    const __m128 D = _mm256_cvtpd_ps(
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ddx, ddx), vdy2), vdz2)));
    const __m256d DD = _mm256_cvtps_pd(D);
    const __m256d dot = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(fu, ddx), fvdy), fwdz);
    const __m128 c = _mm256_cvtpd_ps(_mm256_div_pd(dot, DD));
    const __m128 d = _mm256_cvtpd_ps(_mm256_mul_pd(DD, range));
    const __m128 a = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtps_pd(c), oneD), wide));
    __m128 lit = _mm_and_ps(_mm_cmplt_ps(d, one), _mm_cmplt_ps(a, one));
    if (footRow) lit = _mm_andnot_ps(_mm_cmpeq_ps(dx, zero), lit);
    const int litBits = _mm_movemask_ps(lit);
    if (litBits == 0) {
      _mm_storeu_ps(AGain + i, zero);
      continue;
    }
    const __m256d aa = _mm256_cvtps_pd(a);
    __m256d v;
    // The lanes the check is made for: d >= 0, and for the warm light's power 1 - a^2 > 0.
    __m128 inRange = _mm_cmpge_ps(d, zero);
    if constexpr (Warm) {
      const __m256d t = _mm256_sub_pd(oneD, _mm256_mul_pd(aa, aa));
      const __m256d tPos = _mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GT_OQ);
      inRange = _mm_and_ps(inRange, _mm_cmpeq_ps(_mm256_cvtpd_ps(_mm256_and_pd(tPos, oneD)), one));
      const __m256d tSafe = _mm256_blendv_pd(oneD, t, tPos);
      v = _mm256_mul_pd(gainCos(d), vecPow4(tSafe, _mm256_set1_pd(1.2)));
    } else {
      const __m256d e1 = _mm256_sub_pd(
          oneD, _mm256_div_pd(_mm256_mul_pd(aa, _mm256_set1_pd(2.0)), _mm256_set1_pd(9.0)));
      const __m256d e2 =
          _mm256_sub_pd(_mm256_set1_pd(11.6), _mm256_mul_pd(_mm256_set1_pd(12.0), aa));
      const __m256d e3 = _mm256_sub_pd(_mm256_set1_pd(4.0), _mm256_mul_pd(_mm256_set1_pd(4.0), aa));
      const __m256d below09 = _mm256_cmp_pd(aa, _mm256_set1_pd(0.9), _CMP_LT_OQ);
      const __m256d below095 = _mm256_cmp_pd(aa, _mm256_set1_pd(0.95), _CMP_LT_OQ);
      const __m256d e = _mm256_blendv_pd(_mm256_blendv_pd(e3, e2, below095), e1, below09);
      v = _mm256_mul_pd(gainCos(d), e);
    }
    int unsure;
    const __m128 g = gainRounded(v, unsure);
    _mm_storeu_ps(AGain + i, _mm_and_ps(lit, g));
    unsure = (unsure | ~_mm_movemask_ps(inRange)) & litBits;
    if (unsure != 0) {
      alignas(16) float ds[4], as[4];
      _mm_store_ps(ds, d);
      _mm_store_ps(as, a);
      for (int k = 0; k < 4; ++k)
        if ((unsure >> k & 1) != 0) {
          AGain[i + k] = fall(ds[k], as[k]);
          gLightGainFallbacks.fetch_add(1, std::memory_order_relaxed);
        }
    }
  }
  for (; i < n; ++i) AGain[i] = dirGainAt(L, fall, Single(double(L.FX) - (x0 + i)), dyS);
}

#endif

}  // namespace

void lightGainRowPlain(const TLight4& ALight, Integer AKind, Integer y, Integer x0, Integer n,
                       Single* AGain) {
  gainRowScalar(ALight, AKind, y, x0, n, AGain);
}

void lightGainRow(const TLight4& ALight, Integer AKind, Integer y, Integer x0, Integer n,
                  Single* AGain) {
#if defined(__x86_64__)
  if (filtersHaveAvx2()) {
    if (AKind == flkPoint)
      pointGainRowAvx2(ALight, y, x0, n, AGain);
    else if (AKind == flkWarm)
      dirGainRowAvx2<true>(static_cast<const TDirLight4&>(ALight), y, x0, n, AGain);
    else
      dirGainRowAvx2<false>(static_cast<const TDirLight4&>(ALight), y, x0, n, AGain);
    return;
  }
#endif
  gainRowScalar(ALight, AKind, y, x0, n, AGain);
}

std::int64_t lightGainFallbacks() { return gLightGainFallbacks.load(std::memory_order_relaxed); }

}  // namespace vg
