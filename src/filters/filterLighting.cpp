// The lighting kernel, its reference, the menu command, the replay entry and the repeat record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "filters/cpuFeatures.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterTable.h"
#include "filters/lightGainRows.h"
#include "filters/lightingFilters.h"

namespace vg {
namespace {

constexpr Word kLightBytes = Word(sizeof(SFltLight));
constexpr double kLightingPi = 3.14159265358979323846;

struct SAmbient {
  std::int64_t b, g, r;
};

SAmbient ambientOf(const sFltObjComplex& ARecord) {
  const sBGRA c = sBGRA::fromWord(Cardinal(ARecord.data0.all));
  const Integer l = ARecord.data1.all;
  return {ambientShift(c.b, l), ambientShift(c.g, l), ambientShift(c.r, l)};
}

Byte litByte(Byte ASource, Integer ALight, std::int64_t AShift) {
  return Byte(std::clamp<std::int64_t>(std::int64_t(ASource) + ALight + AShift, 0, 255));
}

Cardinal litColor(sBGRA s, Integer R, Integer G, Integer B, const SAmbient& a) {
  sBGRA c{litByte(s.b, B, a.b), litByte(s.g, G, a.g), litByte(s.r, R, a.r), 255};
  return c.word();
}

bool readLightingCall(const sFlt4Params* p, const void* obj, Integer len, sFltObjComplex& r,
                      SFltLight& light) {
  if (!isValidFlt4Params(p) || len != kFltLenComplex || obj == nullptr) return false;
  std::memcpy(&r, obj, sizeof r);
  return readLightRecord(r, light);
}

// The lit colours of a row of n flow pixels under the lamp's factors, one pixel at a time.
void litRowPlain(const sBGRA* src, const Single* g, Integer n, const TLight4& L,
                 const SAmbient& amb, Cardinal* out) {
  for (Integer i = 0; i < n; ++i)
    out[i] = litColor(src[i], truncToInt(L.FR * g[i]), truncToInt(L.FG * g[i]),
                      truncToInt(L.FB * g[i]), amb);
}

#if defined(__x86_64__)
// truncToInt(f * gain) held to -2048..2048, eight at a time.
__attribute__((target("avx2"))) __m256i litLight8(__m256 f, __m256 gain) {
  __m256 v = _mm256_mul_ps(f, gain);
  v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-2048.0f)), _mm256_set1_ps(2048.0f));
  return _mm256_cvttps_epi32(v);
}

// The source byte plus light plus shift held to 0..255, eight at a time.
__attribute__((target("avx2"))) __m256i litChannel8(__m256i s, __m256i l, __m256i shift) {
  const __m256i v = _mm256_add_epi32(_mm256_add_epi32(s, l), shift);
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(0xFF));
}

// The same eight pixels at a time, for ambient shifts within +-1024: a light below -2048 or above
// 2048 then darkens every byte to 0 or lights it to 255 as the light itself does, so the lights
// are held there and the sums fit 32 bits. The products are the same Single products; NaN gives
// 0 as truncToInt does.
__attribute__((target("avx2"))) void litRowAvx2(const sBGRA* src, const Single* g, Integer n,
                                                const TLight4& L, const SAmbient& amb,
                                                Cardinal* out) {
  const __m256 fr = _mm256_set1_ps(L.FR), fg = _mm256_set1_ps(L.FG), fb = _mm256_set1_ps(L.FB);
  const __m256i sb = _mm256_set1_epi32(Integer(amb.b)), sg = _mm256_set1_epi32(Integer(amb.g)),
                sr = _mm256_set1_epi32(Integer(amb.r)), bytes = _mm256_set1_epi32(0xFF),
                alpha = _mm256_set1_epi32(Integer(0xFF000000u));
  Integer i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 gain = _mm256_loadu_ps(g + i);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = litChannel8(_mm256_and_si256(s, bytes), litLight8(fb, gain), sb);
    const __m256i gg =
        litChannel8(_mm256_and_si256(_mm256_srli_epi32(s, 8), bytes), litLight8(fg, gain), sg);
    const __m256i r =
        litChannel8(_mm256_and_si256(_mm256_srli_epi32(s, 16), bytes), litLight8(fr, gain), sr);
    const __m256i c = _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(gg, 8)),
                                      _mm256_or_si256(_mm256_slli_epi32(r, 16), alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), c);
  }
  litRowPlain(src + i, g + i, n - i, L, amb, out + i);
}

#endif

void litRow(const sBGRA* src, const Single* g, Integer n, const TLight4& L, const SAmbient& amb,
            Cardinal* out) {
#if defined(__x86_64__)
  const auto near = [](std::int64_t v) { return v >= -1024 && v <= 1024; };
  if (filtersHaveAvx2() && near(amb.b) && near(amb.g) && near(amb.r)) {
    litRowAvx2(src, g, n, L, amb, out);
    return;
  }
#endif
  litRowPlain(src, g, n, L, amb, out);
}

// The fast kernel's rows: the lamp's factors along the row, the lit colours, then the puts in
// runs that lie side by side in one block of the layer (a block is located at the run's first
// selected pixel, so blocks without one stay as they are, as in the reference).
void lightRows(sFlt4Params* p, const SAmbient& amb, const TLight4& L, Integer AKind) {
  const sRect &M = p->maskRect, &D = p->dstRect;
  // Without a selection every weight is 255.
  const bool whole = p->fnEffectMask == &effectMaskNone;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT, n = D.x1 - D.x0;
  std::vector<Single> gain(static_cast<std::size_t>(n));
  std::vector<Cardinal> lit(static_cast<std::size_t>(n));
  for (Integer y = D.y0; y < D.y1; ++y) {
    lightGainRow(L, AKind, y - M.y0, D.x0 - M.x0, n, gain.data());
    litRow(p->flowTC->seekPixel(D.x0, y), gain.data(), n, L, amb, lit.data());
    const Cardinal* c = lit.data() - D.x0;
    for (Integer x = D.x0; x < D.x1;) {
      const Integer end = std::min(D.x1, (x & ~(unit - 1)) + unit);
      if (whole) {
        // Weight 255 everywhere: the colour over the pixel's own alpha.
        psBGRA px = img->seekPixelNC(x, y) - x;
        for (; x < end; ++x) px[x].setWord((c[x] & 0x00FFFFFFu) | (px[x].word() & 0xFF000000u));
        continue;
      }
      psBGRA run = nullptr;
      Integer runX = x;
      for (; x < end; ++x) {
        const Cardinal w = effectWeight(p, x, y) & 0xFF;
        if (w == 0) continue;
        if (run == nullptr) {
          run = img->seekPixelNC(x, y);
          runX = x;
        }
        putPixelStdInline(run + (x - runX), c[x], w);
      }
    }
  }
}

}  // namespace

bool readLightRecord(const sFltObjComplex& ARecord, SFltLight& ALight) {
  if (ARecord.count < 1 || ARecord.eachLen != kLightBytes || ARecord.allLen < kLightBytes ||
      ARecord.data == nullptr)
    return false;
  std::memcpy(&ALight, ARecord.data, sizeof ALight);
  if (ALight.kind < flkPoint || ALight.kind >= flkMaxNum) return false;
  return std::isfinite(ALight.posx) && std::isfinite(ALight.posy) && std::isfinite(ALight.theta) &&
         std::isfinite(ALight.phi);
}

bool kernelLighting(sFlt4Params* p, const void* obj, Integer len) {
  sFltObjComplex r;
  SFltLight light;
  if (!readLightingCall(p, obj, len, r, light)) return false;
  const SAmbient amb = ambientOf(r);
  const sRect& M = p->maskRect;
  const auto model = createLight4(light, M.x1 - M.x0, M.y1 - M.y0);
  if (model == nullptr) return false;
  lightRows(p, amb, *model, light.kind);
  return true;
}

bool kernelLightingPlain(sFlt4Params* p, const void* obj, Integer len) {
  sFltObjComplex r;
  SFltLight light;
  if (!readLightingCall(p, obj, len, r, light)) return false;
  const SAmbient amb = ambientOf(r);
  const sRect &M = p->maskRect, &D = p->dstRect;
  const std::unique_ptr<TLight4> model = createLight4(light, M.x1 - M.x0, M.y1 - M.y0);
  if (model == nullptr) return false;
  for (Integer y = D.y0; y < D.y1; ++y)
    for (Integer x = D.x0; x < D.x1; ++x) {
      const Cardinal w = effectWeight(p, x, y) & 0xFF;
      if (w == 0) continue;
      Integer R, G, B;
      model->CalcPixel(R, G, B, x - M.x0, y - M.y0);
      const sBGRA s = *p->flowTC->seekPixel(x, y);
      putPixelStd(p->layerTC->seekPixelNC(x, y), litColor(s, R, G, B, amb), w);
    }
  return true;
}

SLighting4Last gLastLighting4;
SFltLight gLastLighting4Light = [] {
  SFltLight l;
  clearFltLight(l);
  return l;
}();
sFltObjComplex gLastLighting4Record = [] {
  sFltObjComplex r;
  initFltObjComplex(r, 1, kLightBytes);
  r.data = &gLastLighting4Light;
  return r;
}();

bool lastLighting4Param(sFltObjComplex& ARecord, SFltLight& ALight) {
  const SLighting4Last& v = gLastLighting4;
  initFltObjComplex(ARecord, 1, kLightBytes);
  clearFltLight(ALight);
  ARecord.data = &ALight;
  ARecord.data0.all = Integer(v.ambient);
  ARecord.data1.all = v.lightness;
  ALight.kind = v.kind;
  ALight.power = v.power;
  ALight.color = sBGRA::fromWord(v.color);
  ALight.range = v.range;
  ALight.posx = v.posx;
  ALight.posy = v.posy;
  ALight.posz = v.posz;
  if (v.kind != flkPoint) {
    ALight.phi = Single(double(v.tilt) * kLightingPi / 180);
    ALight.theta = Single(double(v.heading) * kLightingPi / 180);
    ALight.wide = v.diffuse;
  }
  return true;
}

bool filterLighting(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored) {
  return runFilterCommand(filterRow(fiLighting), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterLighting(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const sFltObjComplex& ARecord) {
  return runFilterEntry(filterRow(fiLighting), nullptr, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

}  // namespace vg
