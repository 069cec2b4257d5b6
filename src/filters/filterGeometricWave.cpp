// Wave: every pixel moves by the sum of a circular offset that depends on its column and one
// that depends on its row, wrapping around the layer; the offsets come from two tables made
// once per column and row of the working rectangle. Three generations differ in the moduli of
// the tables and in the sampler.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vtc.h"
#include "filters/bilinearSampleRows.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

using I64 = std::int64_t;
constexpr double kWavePi = 3.14159265358979323846;

// Entry i of a table over ACount columns or rows: the angle, then the two offsets reduced by
// their moduli. A table of one entry takes the phase alone.
void waveTable(std::vector<I64>& AFirst, std::vector<I64>& ASecond, Integer ACount, Single APhase,
               Integer AWaves, Integer AStrength, bool ASinFirst, double AModFirst,
               double AModSecond) {
  AFirst.resize(std::size_t(ACount));
  ASecond.resize(std::size_t(ACount));
  const double twoPi = 2 * kWavePi;
  for (Integer i = 0; i < ACount; ++i) {
    const double step = ACount > 1 ? double(i) * twoPi / double(ACount - 1) : 0.0;
    const Single phi = Single(fmodPositive(double(APhase) + step * double(AWaves), twoPi));
    const double s = std::sin(double(phi)) * double(AStrength);
    const double c = std::cos(double(phi)) * double(AStrength);
    AFirst[std::size_t(i)] = floatToFix64(Single(fmodPositive(ASinFirst ? s : c, AModFirst)));
    ASecond[std::size_t(i)] = floatToFix64(Single(fmodPositive(ASinFirst ? c : s, AModSecond)));
  }
}

}  // namespace

namespace {

// v mod m taken positive, as the plain wrap gives it; the division only where v lies outside
// 0 .. 2m.
inline I64 wrapPositive(I64 v, I64 m) {
  if (v >= 0 && v < m) return v;
  if (v >= m && v - m < m) return v - m;
  v %= m;
  return v < 0 ? v + m : v;
}

// The largest entry of a table (0 for none).
I64 waveTableMax(const std::vector<I64>& t) {
  return t.empty() ? 0 : *std::max_element(t.begin(), t.end());
}

// The rows of kernelWave in block runs, block by block (a block's rows top to bottom: the
// source rows its samples read stay in cache from one row to the next), the samples of a run
// taken together, the put called directly. Where every unwrapped position stays below four
// times the layer's size and 2^31, the positions go four at a time in 32-bit lanes, each
// wrapped by three subtractions of the size where it reaches it, from a column's sum
// (its offset from the rectangle's first column and its table entry) and the row's; elsewhere
// one at a time, wrapped by a subtraction where they passed the layer by less than its size
// and by a division otherwise.
void waveRuns(sFlt4Params* p, const std::vector<I64>& xH, const std::vector<I64>& yH,
              const std::vector<I64>& xV, const std::vector<I64>& yV, bool ASat) {
  const sRect& M = p->maskRect;
  const I64 modX = I64(p->layerTC->Width()) * 65536, modY = I64(p->layerTC->Height()) * 65536;
  const sRect r{std::max(M.x0, p->dstRect.x0), std::max(M.y0, p->dstRect.y0),
                std::min(M.x1, p->dstRect.x1), std::min(M.y1, p->dstRect.y1)};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  const std::size_t runMax = std::size_t(unit) + 4;
  std::vector<Cardinal> qx(runMax), qy(runMax), col(runMax);
  const CBilinearRows source(p->flowTC);
  const I64 topX = I64(r.x1 - 1) * 65536 + waveTableMax(xV) + waveTableMax(xH);
  const I64 topY = I64(r.y1 - 1) * 65536 + waveTableMax(yV) + waveTableMax(yH);
  const I64 limit = 0x7FFFFFFF;
  const bool lanes = topX < std::min(4 * modX, limit) && topY < std::min(4 * modY, limit);
  // The columns' sums, padded to whole groups of four.
  std::vector<std::int32_t> colX, colY;
  if (lanes) {
    colX.resize(std::size_t(r.x1 - r.x0) + 4);
    colY.resize(colX.size());
    for (Integer i = r.x0; i < r.x1; ++i) {
      const std::size_t k = std::size_t(i - M.x0), c = std::size_t(i - r.x0);
      colX[c] = std::int32_t(I64(i - r.x0) * 65536 + xH[k]);
      colY[c] = std::int32_t(yH[k]);
    }
  }
  const __m128i mX = _mm_set1_epi32(std::int32_t(std::min(modX, limit)));
  const __m128i mY = _mm_set1_epi32(std::int32_t(std::min(modY, limit)));
  const auto wrap = [](__m128i v, __m128i m) {
    const __m128i below = _mm_sub_epi32(m, _mm_set1_epi32(1));
    for (int t = 0; t < 3; ++t) v = _mm_sub_epi32(v, _mm_and_si128(_mm_cmpgt_epi32(v, below), m));
    return v;
  };
  forBlockRuns(img, r, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    const I64 sxRow = I64(r.x0) * 65536 + xV[std::size_t(y - M.y0)];
    const I64 syRow = I64(y) * 65536 + yV[std::size_t(y - M.y0)];
    const Integer n = end - x;
    if (lanes) {
      const __m128i rx = _mm_set1_epi32(std::int32_t(sxRow)),
                    ry = _mm_set1_epi32(std::int32_t(syRow));
      const std::size_t c0 = std::size_t(x - r.x0);
      for (Integer j = 0; j < n; j += 4) {
        const std::size_t c = c0 + std::size_t(j);
        const __m128i cx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&colX[c]));
        const __m128i cy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&colY[c]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&qx[std::size_t(j)]),
                         wrap(_mm_add_epi32(rx, cx), mX));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&qy[std::size_t(j)]),
                         wrap(_mm_add_epi32(ry, cy), mY));
      }
    } else {
      for (Integer j = 0; j < n; ++j) {
        const Integer i = x + j;
        const std::size_t k = std::size_t(i - M.x0);
        qx[std::size_t(j)] = Cardinal(wrapPositive(sxRow + I64(i - r.x0) * 65536 + xH[k], modX));
        qy[std::size_t(j)] = Cardinal(wrapPositive(syRow + yH[k], modY));
      }
    }
    source.sample(qx.data(), qy.data(), n, true, ASat, col.data());
    geoPutRow(p, px, x, y, n, col.data(), nullptr);
  });
}

template <bool APlain>
bool waveKernel(sFlt4Params* p, const void* obj, Integer len, Integer gen) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Integer hCount = r.data0.b0, vCount = r.data0.b1;
  const Integer hStrength = r.data0.b2, vStrength = r.data0.b3;
  const Single phase = r.data1._float;
  if (!std::isfinite(phase)) return false;
  if (!((hCount != 0 && hStrength != 0) || (vCount != 0 && vStrength != 0))) return true;
  if (gen < 0 || gen > 2) return true;
  const sRect& M = p->maskRect;
  const Integer Wm = M.x1 - M.x0, Hm = M.y1 - M.y0;
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const auto sample = gen == 2 ? &waveSampleSat : &waveSample;
  const double colModY = gen == 0 ? double(W) : double(H);
  const double rowModX = gen == 0 ? double(H) : double(W);
  std::vector<I64> xH, yH, xV, yV;
  waveTable(xH, yH, Wm, phase, hCount, hStrength, true, double(W), colModY);
  waveTable(yV, xV, Hm, phase, vCount, vStrength, true, double(H), rowModX);
  if constexpr (!APlain) {
    waveRuns(p, xH, yH, xV, yV, gen == 2);
    return true;
  }
  const I64 modX = I64(W) * 65536, modY = I64(H) * 65536;
  const Integer xs = std::max(M.x0, p->dstRect.x0), xe = std::min(M.x1, p->dstRect.x1);
  const Integer ys = std::max(M.y0, p->dstRect.y0), ye = std::min(M.y1, p->dstRect.y1);
  for (Integer y = ys; y < ye; ++y) {
    I64 sx = I64(xs) * 65536 + xV[std::size_t(y - M.y0)];
    const I64 syRow = I64(y) * 65536 + yV[std::size_t(y - M.y0)];
    for (Integer x = xs; x < xe; ++x, sx += 65536) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      I64 qx = (sx + xH[std::size_t(x - M.x0)]) % modX;
      if (qx < 0) qx += modX;
      I64 qy = (syRow + yH[std::size_t(x - M.x0)]) % modY;
      if (qy < 0) qy += modY;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y))
        put(px, sample(p->flowTC, Cardinal(qx), Cardinal(qy)).word(), m);
    }
  }
  return true;
}

}  // namespace

bool kernelWave(sFlt4Params* p, const void* obj, Integer len, Integer gen) {
  return waveKernel<false>(p, obj, len, gen);
}
bool kernelWavePlain(sFlt4Params* p, const void* obj, Integer len, Integer gen) {
  return waveKernel<true>(p, obj, len, gen);
}

bool kernelWave0(sFlt4Params* p, const void* obj, Integer len) {
  return kernelWave(p, obj, len, 0);
}
bool kernelWave1(sFlt4Params* p, const void* obj, Integer len) {
  return kernelWave(p, obj, len, 1);
}
bool kernelWave2(sFlt4Params* p, const void* obj, Integer len) {
  return kernelWave(p, obj, len, 2);
}

sFltObj2 gLastWave{{.all = 1 | 1 << 8 | 10 << 16 | 10 << 24}, {}};

bool filterWave(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiWave), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterWave(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                     const void* ARecord, Integer AGeneration) {
  const fptrFilter4 kernel = AGeneration == 0   ? &kernelWave0
                             : AGeneration == 1 ? &kernelWave1
                                                : &kernelWave2;
  const Integer code = AGeneration == 0 ? 69 : AGeneration == 1 ? 80 : 85;
  return runFilterEntry(filterRow(fiWave), kernel, APaper, AFlow, ALayerIndex, APush, ARecord,
                        code);
}

}  // namespace vg
