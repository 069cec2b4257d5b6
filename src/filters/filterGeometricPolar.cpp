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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VG_POLAR_TARGET __attribute__((target("avx2")))

// The positions of four columns at a time. The arc tangent, sine and cosine come from the
// vector maths library and may differ from the scalar functions' in their last bits. Each
// position is a rounding that rises with the function's value (to Single, through the Single
// products, to the nearest 16.16 step): where the values (|f| + 1) * 2^-40 below and above the
// lane's (far more than the functions' errors can move it) end at the same position, so does
// the scalar functions' value; elsewhere (a few lanes in a million) the column is placed again
// with the scalar functions.

// llrint(double(f) * 65536) + AOff held inside the 32-bit range as insetSamplePoint holds it
// (the Singles here are far below 2^62, and none is NaN).
VG_POLAR_TARGET __m256d polarFix(__m128 f, __m256d AOff) {
  const __m256d lo = _mm256_set1_pd(double(std::numeric_limits<fixp>::min()) + 0x10000);
  const __m256d hi = _mm256_set1_pd(double(std::numeric_limits<fixp>::max()) - 0x10000);
  const __m256d v = _mm256_round_pd(_mm256_mul_pd(_mm256_cvtps_pd(f), _mm256_set1_pd(65536.0)),
                                    _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  return _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(v, AOff), lo), hi);
}

// (|a| + 1) * 2^-40 in each lane.
VG_POLAR_TARGET __m256d polarMargin(__m256d a) {
  return _mm256_mul_pd(
      _mm256_add_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a), _mm256_set1_pd(1.0)),
      _mm256_set1_pd(0x1p-40));
}

VG_POLAR_TARGET int polarDiffer(__m256d a, __m256d b) {
  return _mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_NEQ_UQ));
}

VG_POLAR_TARGET void polarStore(fixp* q, __m256d v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm256_cvttpd_epi32(v));
}

// Rectangular to polar: the column from the angle off the centre's vertical, the row from the
// radius.
VG_POLAR_TARGET __m256d polarToRectX(const SPolarToRect& m, __m256d theta) {
  return polarFix(_mm_mul_ps(_mm256_cvtpd_ps(theta), _mm_set1_ps(m.k)),
                  _mm256_set1_pd(double(m.xOff)));
}

VG_POLAR_TARGET int polarPlace4(const SPolarToRect& m, Integer x, fixp* qx, fixp* qy) {
  const __m128 xf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
  const __m128 u = _mm_mul_ps(_mm_sub_ps(xf, _mm_set1_ps(m.cx)), _mm_set1_ps(1.0f / m.hw));
  const __m256d theta = vecAtan2_4(_mm256_cvtps_pd(u), _mm256_set1_pd(double(m.v)));
  polarStore(qx, polarToRectX(m, theta));
  const __m128 r2 = _mm_add_ps(_mm_mul_ps(u, u), _mm_set1_ps(m.v * m.v));
  const __m256d r = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(r2)), _mm256_set1_pd(double(m.H)));
  polarStore(qy, polarFix(_mm256_cvtpd_ps(r), _mm256_set1_pd(double(m.y0Fix))));
  const __m256d e = polarMargin(theta);
  return polarDiffer(polarToRectX(m, _mm256_sub_pd(theta, e)),
                     polarToRectX(m, _mm256_add_pd(theta, e)));
}

// Polar to rectangular: both from the column's angle and the row's radius.
VG_POLAR_TARGET int polarPlace4(const SRectToPolar& m, Integer x, fixp* qx, fixp* qy) {
  const __m128 xf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
  const __m256d theta =
      _mm256_cvtps_pd(_mm_mul_ps(_mm_sub_ps(xf, _mm_set1_ps(m.cxf)), _mm_set1_ps(m.a)));
  const __m256d X = _mm256_mul_pd(_mm256_mul_pd(vecSin4(theta), _mm256_set1_pd(double(m.r))),
                                  _mm256_set1_pd(double(m.kx)));
  const __m256d Y = _mm256_mul_pd(vecCos4(theta), _mm256_set1_pd(double(m.ry)));
  const __m256d xOff = _mm256_set1_pd(double(m.xOff)), yOff = _mm256_set1_pd(double(m.yOff));
  polarStore(qx, polarFix(_mm256_cvtpd_ps(X), xOff));
  polarStore(qy, polarFix(_mm256_cvtpd_ps(Y), yOff));
  const __m256d ex = polarMargin(X), ey = polarMargin(Y);
  return polarDiffer(polarFix(_mm256_cvtpd_ps(_mm256_sub_pd(X, ex)), xOff),
                     polarFix(_mm256_cvtpd_ps(_mm256_add_pd(X, ex)), xOff)) |
         polarDiffer(polarFix(_mm256_cvtpd_ps(_mm256_sub_pd(Y, ey)), yOff),
                     polarFix(_mm256_cvtpd_ps(_mm256_add_pd(Y, ey)), yOff));
}

bool polarHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
bool polarHasAvx2() { return false; }
#endif

std::atomic<std::int64_t> gPolarFallbacks{0};

// The sample positions of the n columns from x in the current row of the map: four at a time
// with AVX2 (qx and qy hold n + 3), else one by one.
template <class Map>
void polarPlaces(const Map& map, bool AVec, Integer x, Integer n, fixp* qx, fixp* qy) {
  const auto place = [&](Integer j) {
    std::int64_t sx, sy;
    map.at(x + j, sx, sy);
    qx[j] = insetSamplePoint(sx);
    qy[j] = insetSamplePoint(sy);
  };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (AVec) {
    for (Integer j = 0; j < n; j += 4)
      for (int b = polarPlace4(map, x + j, qx + j, qy + j); b != 0; b &= b - 1)
        if (const Integer q = j + std::countr_zero(unsigned(b)); q < n) {
          place(q);
          gPolarFallbacks.fetch_add(1, std::memory_order_relaxed);
        }
    return;
  }
#endif
  for (Integer j = 0; j < n; ++j) place(j);
}

// The same rows in block runs: the positions of a run found together, its samples taken
// together from the flow image (rawInsetPixelRow, the fast form of samplePixelInset2 when
// AAlpha, of samplePixelInset otherwise) and put together.
template <class Map, bool AAlpha>
void polarRuns(sFlt4Params* p) {
  Map map(p->maskRect);
  const CSelectedAreaSampler sampler(p->flowTC);
  const sRect bound = fixRect16(p->maskRect);
  const sRect& D = p->dstRect;
  CBlockVMTC* img = p->layerTC;
  const std::size_t unit = std::size_t(img->BLOCK_UNIT);
  // The vector positions are 32-bit, so are the columns (in Single exactly).
  const bool vec = polarHasAvx2() && D.x0 >= -(1 << 24) && D.x1 <= (1 << 24) - 4;
  std::vector<fixp> qx(unit + 4), qy(qx.size());
  std::vector<Cardinal> col(qx.size());
  forBlockRuns(img, D, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    const Integer n = end - x;
    map.row(y);
    polarPlaces(map, vec, x, n, qx.data(), qy.data());
    rawInsetPixelRow<AAlpha>(sampler, qx.data(), qy.data(), bound, n, col.data());
    geoPutRow(p, px, x, y, n, col.data(), nullptr);
  });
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
  const bool vec = AVector && polarHasAvx2();
  if (AMode == 0) {
    SPolarToRect map(AMask);
    map.row(y);
    polarPlaces(map, vec, x, n, qx, qy);
  } else {
    SRectToPolar map(AMask);
    map.row(y);
    polarPlaces(map, vec, x, n, qx, qy);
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
