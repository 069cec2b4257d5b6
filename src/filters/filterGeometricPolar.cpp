// Polar coordinates: every destination pixel of the working rectangle samples the flow image at
// a 16.16 position given by its angle and radius about the rectangle's centre (rectangular to
// polar) or the inverse mapping. The two generations differ only in the pixel average: straight
// (code 55) or weighted by alpha (code 98). A record made under another transparency lock is
// refused with a warning (a replay in render or viewer mode ends there).
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "filters/cpuFeatures.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/blurFilters.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"
#include "filters/vectorMaths.h"
#include "layers/layerData.h"
#include "platform/warning.h"

namespace vg {
namespace {

constexpr double kPolarPi = 3.14159265358979323846;

using fptrPolarSampler = void (*)(sBGRA&, const sBGRA&, CScaleImage&, fixp, fixp, const sRect&,
                                  fptrCoverageCallback);

// The 16.16 source position of destination pixel (x, y); both maps keep their per-row values.
struct SPolarToRect {
  Single cx, cy, hw, hh, k;
  std::int64_t xOff, y0Fix;
  Single H;
  Single v = 0;
  SPolarToRect(const sRect& M) {
    const Integer W = M.x1 - M.x0, Hi = M.y1 - M.y0;
    hw = Single(W) / 2.0f;
    hh = Single(Hi) / 2.0f;
    H = Single(Hi);
    cx = Single(Single(M.x0) + hw) - 0.5f;
    cy = Single(Single(M.y0) + hh) - 0.5f;
    k = Single(double(hw) / kPolarPi);
    xOff = floatToFix64(Single(Single(M.x0) + hw));
    y0Fix = std::int64_t(M.y0) * 65536;
  }
  void row(Integer y) { v = (Single(y) - cy) * (1.0f / hh); }
  bool fits32(const sRect& D) const;
  Single centre() const { return cx; }
  void at(Integer x, std::int64_t& sx, std::int64_t& sy) const {
    const Single u = (Single(x) - cx) * (1.0f / hw);
    const Single theta = Single(std::atan2(double(u), double(v)));
    sx = floatToFix64(Single(theta * k)) + xOff;
    const Single r2 = u * u + v * v;
    sy = floatToFix64(Single(std::sqrt(double(r2)) * double(H))) + y0Fix;
  }
};

struct SRectToPolar {
  Single cxf, top, a, kx, ky;
  std::int64_t xOff, yOff;
  Single r = 0, ry = 0;
  SRectToPolar(const sRect& M) {
    const Integer W = M.x1 - M.x0, Hi = M.y1 - M.y0;
    const Single hw = Single(W) / 2.0f, hh = Single(Hi) / 2.0f, H = Single(Hi);
    cxf = Single(double(M.x0) + double(hw) - 0.5);
    top = Single(M.y0) - 0.5f;
    a = Single(kPolarPi) / hw;
    kx = hw / H;
    ky = hh / H;
    xOff = floatToFix64(Single(Single(M.x0) + hw));
    yOff = floatToFix64(Single(Single(M.y0) + hh));
  }
  void row(Integer y) {
    r = Single(y) - top;
    ry = r * ky;
  }
  bool fits32(const sRect& D) const;
  Single centre() const { return cxf; }
  void at(Integer x, std::int64_t& sx, std::int64_t& sy) const {
    const Single theta = (Single(x) - cxf) * a;
    sx = floatToFix64(Single(std::sin(double(theta)) * double(r) * double(kx))) + xOff;
    sy = floatToFix64(Single(std::cos(double(theta)) * double(ry))) + yOff;
  }
};

template <class Map>
void polarBody(sFlt4Params* p, fptrPolarSampler sample) {
  Map map(p->maskRect);
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect bound = fixRect16(p->maskRect);
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    map.row(y);
    for (Integer x = D.x0; x < D.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      std::int64_t sx, sy;
      map.at(x, sx, sy);
      sBGRA c;
      sample(c, c, scaler, insetSamplePoint(sx), insetSamplePoint(sy), bound, &lerpColorCallback);
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c.word(), m);
    }
  }
}

// Whether every position of dstRect D plus its offset lies inside the 32-bit range that
// insetSamplePoint holds (bounds m, m2 on the two Single values the positions round, offsets
// o and o2): then the positions may be formed in 32-bit lanes.
bool polarFits32(double m, std::int64_t o, double m2, std::int64_t o2) {
  const double top = double(std::numeric_limits<fixp>::max()) - 0x10001;
  return (m + 2) * 65536 + double(o < 0 ? -o : o) <= top &&
         (m2 + 2) * 65536 + double(o2 < 0 ? -o2 : o2) <= top;
}

bool SPolarToRect::fits32(const sRect& D) const {
  // |theta| is at most pi (a little more in Single), so |theta * k| below 4 * k; the radius
  // below the hypotenuse of the largest offsets.
  const double u = (std::max(std::abs(D.x0 - double(cx)), std::abs(D.x1 - double(cx))) + 1) / hw;
  const double w = (std::max(std::abs(D.y0 - double(cy)), std::abs(D.y1 - double(cy))) + 1) / hh;
  return polarFits32(4 * double(k), xOff, 1.01 * std::sqrt(u * u + w * w) * double(H), y0Fix);
}

bool SRectToPolar::fits32(const sRect& D) const {
  const double r = std::max(std::abs(D.y0 - double(top)), std::abs(D.y1 - double(top))) + 1;
  return polarFits32(1.01 * r * double(kx), xOff, 1.01 * r * double(ky), yOff);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VG_POLAR_TARGET __attribute__((target("avx2")))

// The positions of eight columns at a time. The arc tangent, sine and cosine come from the
// vector maths library and may differ from the scalar functions' in their last bits. Each
// position rounds a double to Single and goes on from there: where the values (|f| + 1) * 2^-40
// below and above the lane's (far more than the functions' errors can move it) round to the
// same Single, so does the scalar functions' value; elsewhere (a few lanes in 10^5) the column
// is placed again with the scalar functions.

// The lanes of a whose Single may differ from the scalar functions'.
VG_POLAR_TARGET int polarUnsure(__m256d a) {
  const __m256d m =
      _mm256_mul_pd(_mm256_add_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a), _mm256_set1_pd(1.0)),
                    _mm256_set1_pd(0x1p-40));
  return _mm_movemask_ps(
      _mm_cmpneq_ps(_mm256_cvtpd_ps(_mm256_sub_pd(a, m)), _mm256_cvtpd_ps(_mm256_add_pd(a, m))));
}

// The eight Singles of two groups of four doubles.
VG_POLAR_TARGET __m256 polarSingles(__m256d lo, __m256d hi) {
  return _mm256_setr_m128(_mm256_cvtpd_ps(lo), _mm256_cvtpd_ps(hi));
}

// llrint(double(f) * 65536) + AOff of eight Singles, whose sums polarFits32 found inside the
// 32-bit range (f * 65536 is exact in Single, and its conversion rounds to nearest, halves to
// even).
VG_POLAR_TARGET void polarStoreFix(fixp* q, __m256 f, std::int64_t AOff) {
  const __m256i v = _mm256_cvtps_epi32(_mm256_mul_ps(f, _mm256_set1_ps(65536.0f)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(q),
                      _mm256_add_epi32(v, _mm256_set1_epi32(Integer(AOff))));
}

VG_POLAR_TARGET __m256 polarColumns(Integer x) {
  return _mm256_cvtepi32_ps(
      _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// Rectangular to polar: the column from the angle off the centre's vertical, the row from the
// radius. AUnsure: a word of lanes per group of eight.
VG_POLAR_TARGET void polarRun8(const SPolarToRect& m, Integer x, Integer n, fixp* qx, fixp* qy,
                               int* AUnsure) {
  const __m256 cx = _mm256_set1_ps(m.cx), ihw = _mm256_set1_ps(1.0f / m.hw);
  const __m256 k = _mm256_set1_ps(m.k), vv = _mm256_set1_ps(m.v * m.v);
  const __m256d v = _mm256_set1_pd(double(m.v)), H = _mm256_set1_pd(double(m.H));
  for (Integer j = 0; j < n; j += 8) {
    const __m256 u = _mm256_mul_ps(_mm256_sub_ps(polarColumns(x + j), cx), ihw);
    const __m256d t0 = vecAtan2_4(_mm256_cvtps_pd(_mm256_castps256_ps128(u)), v);
    const __m256d t1 = vecAtan2_4(_mm256_cvtps_pd(_mm256_extractf128_ps(u, 1)), v);
    polarStoreFix(qx + j, _mm256_mul_ps(polarSingles(t0, t1), k), m.xOff);
    const __m256 r2 = _mm256_add_ps(_mm256_mul_ps(u, u), vv);
    const __m256d r0 =
        _mm256_mul_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(r2))), H);
    const __m256d r1 =
        _mm256_mul_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(r2, 1))), H);
    polarStoreFix(qy + j, polarSingles(r0, r1), m.y0Fix);
    AUnsure[j / 8] = polarUnsure(t0) | polarUnsure(t1) << 4;
  }
}

// Polar to rectangular: both from the column's angle and the row's radius.
VG_POLAR_TARGET void polarRun8(const SRectToPolar& m, Integer x, Integer n, fixp* qx, fixp* qy,
                               int* AUnsure) {
  const __m256 cxf = _mm256_set1_ps(m.cxf), a = _mm256_set1_ps(m.a);
  const __m256d r = _mm256_set1_pd(double(m.r)), kx = _mm256_set1_pd(double(m.kx));
  const __m256d ry = _mm256_set1_pd(double(m.ry));
  for (Integer j = 0; j < n; j += 8) {
    const __m256 t = _mm256_mul_ps(_mm256_sub_ps(polarColumns(x + j), cxf), a);
    const __m256d t0 = _mm256_cvtps_pd(_mm256_castps256_ps128(t));
    const __m256d t1 = _mm256_cvtps_pd(_mm256_extractf128_ps(t, 1));
    const __m256d X0 = _mm256_mul_pd(_mm256_mul_pd(vecSin4(t0), r), kx);
    const __m256d X1 = _mm256_mul_pd(_mm256_mul_pd(vecSin4(t1), r), kx);
    const __m256d Y0 = _mm256_mul_pd(vecCos4(t0), ry), Y1 = _mm256_mul_pd(vecCos4(t1), ry);
    polarStoreFix(qx + j, polarSingles(X0, X1), m.xOff);
    polarStoreFix(qy + j, polarSingles(Y0, Y1), m.yOff);
    AUnsure[j / 8] = polarUnsure(X0) | polarUnsure(Y0) | (polarUnsure(X1) | polarUnsure(Y1)) << 4;
  }
}

#endif

std::atomic<std::int64_t> gPolarFallbacks{0};

// Whether the positions of dstRect D go eight columns at a time.
template <class Map>
bool polarVector(const Map& map, const sRect& D) {
  // The columns (and the seven after the last) are exact in Single.
  return filtersHaveAvx2() && D.x0 >= -(1 << 24) && D.x1 <= (1 << 24) - 8 && map.fits32(D);
}

// The sample positions of the n columns from x in the current row of the map: eight at a time
// where AVec (qx and qy hold n + 7, AUnsure n / 8 + 1), else one by one.
template <class Map>
void polarPlaces(const Map& map, bool AVec, Integer x, Integer n, fixp* qx, fixp* qy,
                 int* AUnsure) {
  const auto place = [&](Integer j) {
    std::int64_t sx, sy;
    map.at(x + j, sx, sy);
    qx[j] = insetSamplePoint(sx);
    qy[j] = insetSamplePoint(sy);
  };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (AVec) {
    polarRun8(map, x, n, qx, qy, AUnsure);
    for (Integer j = 0; j < n; j += 8)
      for (int b = AUnsure[j / 8]; b != 0; b &= b - 1)
        if (const Integer q = j + std::countr_zero(unsigned(b)); q < n) {
          place(q);
          gPolarFallbacks.fetch_add(1, std::memory_order_relaxed);
        }
    return;
  }
#endif
  for (Integer j = 0; j < n; ++j) place(j);
}

// Columns x and ASum - 1 - x lie either side of the map's centre at opposite offsets, exactly
// in Single, where the centre is (ASum - 1) / 2 (ASum the working rectangle's x0 + x1): their
// angles are opposite, their radii equal (to polar), their sines opposite and cosines equal
// (back), so that their 16.16 columns lie either side of xOff, their rows equal.
template <class Map>
bool polarMirrors(const Map& map, Integer ASum) {
  return 2 * double(map.centre()) == double(ASum) - 1;
}

// The positions of the n columns from x (as polarPlaces with AVec) and of their mirror images,
// the n columns from xm (column x + j mirrors xm + n - 1 - j), the second run from the first's
// vector values; the unsure lanes of both are placed again with the scalar functions.
template <class Map>
void polarPlacesPair(const Map& map, Integer x, Integer n, Integer xm, fixp* qx, fixp* qy,
                     fixp* mqx, fixp* mqy, int* AUnsure) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  polarRun8(map, x, n, qx, qy, AUnsure);
  const std::int64_t twice = 2 * map.xOff;
  for (Integer j = 0; j < n; ++j) {
    mqx[n - 1 - j] = fixp(twice - qx[j]);
    mqy[n - 1 - j] = qy[j];
  }
  const auto place = [&](Integer c, fixp& ax, fixp& ay) {
    std::int64_t sx, sy;
    map.at(c, sx, sy);
    ax = insetSamplePoint(sx);
    ay = insetSamplePoint(sy);
    gPolarFallbacks.fetch_add(1, std::memory_order_relaxed);
  };
  for (Integer j = 0; j < n; j += 8)
    for (int b = AUnsure[j / 8]; b != 0; b &= b - 1)
      if (const Integer q = j + std::countr_zero(unsigned(b)); q < n) {
        place(x + q, qx[q], qy[q]);
        place(xm + n - 1 - q, mqx[n - 1 - q], mqy[n - 1 - q]);
      }
#else
  polarPlaces(map, false, x, n, qx, qy, AUnsure);
  polarPlaces(map, false, xm, n, mqx, mqy, AUnsure);
#endif
}

// The same rows in block runs: the positions of a run found together, its samples taken
// together from the flow image (rawInsetPixelRow, the fast form of samplePixelInset2 when
// AAlpha, of samplePixelInset otherwise) and put together. Where dstRect and the block grid are
// symmetric about the centre, each run left of it goes with its mirror image, whose positions
// follow from its own (polarPlacesPair), row by row.
template <class Map, bool AAlpha>
void polarRuns(sFlt4Params* p) {
  Map map(p->maskRect);
  const CSelectedAreaSampler sampler(p->flowTC);
  const sRect bound = fixRect16(p->maskRect);
  const sRect& D = p->dstRect;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  const bool vec = polarVector(map, D);
  const Integer sum = p->maskRect.x0 + p->maskRect.x1;
  const bool pairs = vec && D.x0 + D.x1 == sum && sum % unit == 0 && polarMirrors(map, sum);
  const std::size_t size = std::size_t(unit) + 8;
  std::vector<fixp> qx(size), qy(size), mqx(size), mqy(size);
  std::vector<Cardinal> col(size);
  std::vector<int> unsure(size / 8 + 1);
  const auto put = [&](psBGRA px, Integer x, Integer y, Integer n, const fixp* ax, const fixp* ay) {
    if (px == nullptr) return;
    rawInsetPixelRow<AAlpha>(sampler, ax, ay, bound, n, col.data());
    geoPutRow(p, px, x, y, n, col.data(), nullptr);
  };
  if (!pairs) {
    forBlockRuns(img, D, [&](psBGRA px, Integer x, Integer end, Integer y) {
      if (px == nullptr) return;
      const Integer n = end - x;
      map.row(y);
      polarPlaces(map, vec, x, n, qx.data(), qy.data(), unsure.data());
      put(px, x, y, n, qx.data(), qy.data());
    });
    return;
  }
  for (Integer by = D.y0; by < D.y1;) {
    const Integer yEnd = std::min(D.y1, (by & ~(unit - 1)) + unit);
    for (Integer bx = D.x0; bx < D.x1;) {
      const Integer xEnd = std::min(D.x1, (bx & ~(unit - 1)) + unit);
      const Integer n = xEnd - bx, xm = sum - xEnd;
      // A run right of the centre went with its mirror image; one across it goes alone.
      if (xm >= bx)
        for (Integer y = by; y < yEnd; ++y) {
          map.row(y);
          psBGRA px = img->seekPixelNC(bx, y);
          if (xm == bx) {
            if (px == nullptr) continue;
            polarPlaces(map, true, bx, n, qx.data(), qy.data(), unsure.data());
            put(px, bx, y, n, qx.data(), qy.data());
            continue;
          }
          psBGRA pm = img->seekPixelNC(xm, y);
          if (px == nullptr && pm == nullptr) continue;
          polarPlacesPair(map, bx, n, xm, qx.data(), qy.data(), mqx.data(), mqy.data(),
                          unsure.data());
          put(px, bx, y, n, qx.data(), qy.data());
          put(pm, xm, y, n, mqx.data(), mqy.data());
        }
      bx = xEnd;
    }
    by = yEnd;
  }
}

template <bool AAlpha>
void polarFast(sFlt4Params* p, Byte AMode) {
  if (AMode == 0)
    polarRuns<SPolarToRect, AAlpha>(p);
  else
    polarRuns<SRectToPolar, AAlpha>(p);
}

// APlain: the per-pixel form through ASample; otherwise the runs with the fast form of the same
// sampler (samplePixelInset2 when AAlpha, samplePixelInset otherwise).
bool polarKernel(sFlt4Params* p, const void* obj, Integer len, fptrPolarSampler sample, bool AAlpha,
                 bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Byte mode = r.data0.b0;
  if (mode > 1) return false;
  if ((r.data0.b1 != 0) != p->layerPrt) {
    showWarning(u"");
    return false;
  }
  if (!APlain) {
    if (AAlpha)
      polarFast<true>(p, mode);
    else
      polarFast<false>(p, mode);
  } else if (mode == 0) {
    polarBody<SPolarToRect>(p, sample);
  } else {
    polarBody<SRectToPolar>(p, sample);
  }
  return true;
}

}  // namespace

std::int64_t polarPlaceFallbacks() { return gPolarFallbacks.load(std::memory_order_relaxed); }

void polarPositions(const sRect& AMask, Byte AMode, Integer x, Integer y, Integer n, bool AVector,
                    fixp* qx, fixp* qy) {
  std::vector<int> unsure(std::size_t(n) / 8 + 1);
  const sRect row{x, y, x + n, y + 1};
  // A run symmetric about the centre goes as kernelPolar takes mirrored runs: its left half
  // with its right, the middle column (if any) alone.
  const auto places = [&](auto& map) {
    map.row(y);
    const bool vec = AVector && polarVector(map, row);
    const Integer h = n / 2;
    if (vec && 2 * x + n == AMask.x0 + AMask.x1 && polarMirrors(map, 2 * x + n) && h > 0) {
      polarPlacesPair(map, x, h, x + n - h, qx, qy, qx + n - h, qy + n - h, unsure.data());
      if (n % 2 != 0) {
        fixp mx[8], my[8];
        polarPlaces(map, true, x + h, 1, mx, my, unsure.data());
        qx[h] = mx[0];
        qy[h] = my[0];
      }
    } else {
      polarPlaces(map, vec, x, n, qx, qy, unsure.data());
    }
  };
  if (AMode == 0) {
    SPolarToRect map(AMask);
    places(map);
  } else {
    SRectToPolar map(AMask);
    places(map);
  }
}

bool kernelPolar(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset2, true, false);
}
bool kernelPolarOld(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset, false, false);
}
bool kernelPolarPlain(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset2, true, true);
}
bool kernelPolarOldPlain(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset, false, true);
}

sFltObj2 gLastPolar{};

Byte runnerLayerLock(const CFlt4Core& ARunner) {
  const CLayerData* layer = ARunner.LayerData();
  return layer != nullptr && layer->MaskProtected() ? 1 : 0;
}

bool lastPolarParam(sFltObj2& ARecord, const CFlt4Core& ARunner) {
  const Byte mode = gLastPolar.data0.b0;
  clearFltObj2(ARecord);
  ARecord.data0.b0 = mode;
  ARecord.data0.b1 = runnerLayerLock(ARunner);
  return true;
}

bool filterPolar(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiPolar), AWindow, AFlow, ALayerIndex, AUseStored);
}

namespace {
bool polarEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
                Integer ALayerIndex, bool APush, Byte AMode, Byte ALock) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.b0 = AMode;
  r.data0.b1 = ALock;
  return runFilterEntry(filterRow(fiPolar), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}
}  // namespace

bool eventFilterPolar(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      Byte AMode, Byte ALock) {
  return polarEntry(&kernelPolar, 98, APaper, AFlow, ALayerIndex, APush, AMode, ALock);
}

bool eventFilterPolarOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         Byte AMode, Byte ALock) {
  return polarEntry(&kernelPolarOld, 55, APaper, AFlow, ALayerIndex, APush, AMode, ALock);
}

}  // namespace vg
