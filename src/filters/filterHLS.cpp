// Hue/saturation: the hue turned, the saturation scaled and the lightness moved through three
// tables, or one hue and saturation for every pixel (monotone). The current kernel converts in
// whole numbers from the flow image into the layer; the older one (code 61) converts in 16.16
// in place on the layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/effectWeightRows.h"
#include "filters/filterHelpers.h"
#include "filters/hlsRows.h"
#include "filters/toneFilters.h"

namespace vg {

namespace {

struct SHlsArgs {
  Integer hue, sat, light;
  bool mono, linear;
};

SHlsArgs readHlsRecord(const void* obj) {
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  return {hueShift(r.data0.all), r.data1.all, r.data2.all, r.data3.b0 != 0, r.data3.b1 != 0};
}

// Saturation entry v (plain or 16.16) under S, before clamping; 64-bit where a recorded value
// needs it.
double scaleSaturation(Int64 v, Integer S) {
  const Int64 m = S < 0 ? -Int64(S) : Int64(S);
  if (S < 0) return std::trunc(double(v) - double(v * m) / 100);
  return std::trunc(double(v) / (255 - double(m) * 253 / 100) * 255 + 0.5);
}

Integer clampTrunc(double v, Integer hi) { return std::clamp(truncToInt(v), 0, hi); }

}  // namespace

Integer hueShift(Integer AHue) { return ((AHue % 360) + 360) % 360; }

void makeHueTable(Integer t[360], Integer H, bool mono) {
  for (Integer i = 0; i < 360; ++i) t[i] = mono ? H : (i + H) % 360;
}

void makeHueTableFX(Integer t[360], Integer H, bool mono) {
  makeHueTable(t, H, mono);
  for (Integer i = 0; i < 360; ++i) t[i] <<= 16;
}

void makeSatTable(Integer t[256], Integer S, bool mono) {
  if (mono) {
    const Integer v = Integer(std::clamp<Int64>((Int64(S) * 255 + 50) / 100, 0, 255));
    std::fill(t, t + 256, v);
    return;
  }
  for (Integer i = 0; i < 256; ++i) t[i] = S == 0 ? i : clampTrunc(scaleSaturation(i, S), 255);
}

void makeSatTableFX(Integer t[256], Integer S, bool mono) {
  if (mono) {
    makeSatTable(t, S, true);
    for (Integer i = 0; i < 256; ++i) t[i] <<= 16;
    return;
  }
  for (Integer i = 0; i < 256; ++i)
    t[i] = S == 0 ? i << 16 : clampTrunc(scaleSaturation(Int64(i) << 16, S), 16711680);
}

void makeLightTableLinear(Integer t[256], Integer L) {
  const Int64 b = ((L < 0 ? -Int64(L) : Int64(L)) * 255 + 50) / 100;
  for (Integer i = 0; i < 256; ++i) {
    Int64 v = i - (b * i + 127) / 255;
    if (L > 0) v += b;
    t[i] = Integer(std::clamp<Int64>(v, 0, 255));
  }
}

namespace {

// The curve rule in either form: entries 0..n from the lower curve, n + 1..255 from the upper.
template <bool AFixed>
bool lightTableCurve(Integer t[256], Integer L) {
  if (L < -127 || L > 128) return false;
  std::fill(t, t + 256, 0);
  const Single k = Single(1.0f - 0.007f * Single(std::abs(L)));
  const Integer n = 128 - L, m = L + 127;
  const Single invK = 1.0f / k;
  for (Integer s = 0; s <= n; ++s) {
    const Single q = Single(double(s) / double(n));
    const Single p = powerSingle(q, invK);
    t[s] = AFixed ? truncToInt(p * 8388608.0f) : truncToInt(p * 128.0f);
  }
  for (Integer s = 1; s <= m; ++s) {
    const Single q = Single(double(s) / double(m));
    const Single p = powerSingle(q, k);
    t[n + s] = AFixed ? truncToInt(Single(p * 127.0f + 128.0f) * 65536.0f)
                      : truncToInt(p * 127.0f + 128.0f);
  }
  return true;
}

}  // namespace

bool makeLightTableCurve(Integer t[256], Integer L) { return lightTableCurve<false>(t, L); }
bool makeLightTableCurveFX(Integer t[256], Integer L) { return lightTableCurve<true>(t, L); }

namespace {

// The kernels' common start: nothing to change copies the flow image through the coverage.
bool hlsIsIdentity(const SHlsArgs& a) {
  return a.hue == 0 && a.sat == 0 && a.light == 0 && !a.mono;
}

// The older generation's tables, in 16.16 (the linear lightness in bytes).
struct SHlsTables {
  Integer hue[360];
  Integer sat[256];
  Integer light[256];
};

bool buildTablesFX(SHlsTables& t, const SHlsArgs& a) {
  makeHueTableFX(t.hue, a.hue, a.mono);
  makeSatTableFX(t.sat, a.sat, a.mono);
  if (a.linear) {
    makeLightTableLinear(t.light, a.light);
    return true;
  }
  return makeLightTableCurveFX(t.light, a.light);
}

// The older generation's: 16.16 conversions, table indexes the whole parts.
void hlsPixelOld(const SHlsTables& t, const SHlsArgs& a, sBGRA& out) {
  if (a.linear) {
    if (a.hue != 0 || a.sat != 0 || a.mono) {
      sxHLS h = bgraToHls(&out);
      h.h = t.hue[std::clamp(h.h >> 16, 0, 359)];
      h.s = t.sat[std::clamp(h.s >> 16, 0, 255)];
      hlsToBgra(h, &out);
    }
    out.b = Byte(t.light[out.b]);
    out.g = Byte(t.light[out.g]);
    out.r = Byte(t.light[out.r]);
    return;
  }
  sxHLS h = bgraToHls(&out);
  h.h = t.hue[std::clamp(h.h >> 16, 0, 359)];
  h.s = t.sat[std::clamp(h.s >> 16, 0, 255)];
  h.l = t.light[std::clamp(h.l >> 16, 0, 255)];
  hlsToBgra(h, &out);
}

}  // namespace

bool makeHlsRowTables(SHlsRowTables& t, Integer H, Integer S, Integer L, bool mono, bool linear) {
  makeHueTable(t.hue, H, mono);
  makeSatTable(t.sat, S, mono);
  t.linear = linear;
  t.turn = H != 0 || S != 0 || mono;
  if (linear) {
    makeLightTableLinear(t.light, L);
    return true;
  }
  return makeLightTableCurve(t.light, L);
}

bool kernelHLS4(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  const SHlsArgs a = readHlsRecord(obj);
  if (hlsIsIdentity(a)) return copyFlowToLayer(p, nullptr, 0);
  auto tables = std::make_unique<SHlsRowTables>();
  if (!makeHlsRowTables(*tables, a.hue, a.sat, a.light, a.mono, a.linear)) return false;
  const TMTC* flow = p->flowTC;
  if (flow == nullptr || flow->Width() <= 0 || flow->Height() <= 0) return true;
  // The layer takes the flow image's pixels, those of the rectangle converted through the
  // coverage, written block run by block run (as a converted copy laid over the layer would
  // leave them). The rectangle's part of a run is converted whole first; at full coverage the
  // put leaves the new colour itself (alpha kept), at none the flow pixel.
  CBlockVMTC* img = p->layerTC;
  const Integer W = std::min(flow->Width(), img->Width());
  const Integer H = std::min(flow->Height(), img->Height());
  const Integer unit = img->BLOCK_UNIT;
  const sRect& r = p->dstRect;
  const bool whole = p->fnEffectMask == &effectMaskNone;
  std::unique_ptr<CEffectWeightRows> weights;
  if (!whole) weights = std::make_unique<CEffectWeightRows>(p, r.x0, r.x1);
  const auto copy = [](const sBGRA* from, psBGRA to, Integer n) {
    if (n > 0) std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(sBGRA));
  };
  for (Integer y = 0; y < H; ++y) {
    const sBGRA* src = flow->seekPixel(0, y);
    const bool rowIn = y >= r.y0 && y < r.y1;
    const Byte* weight = rowIn && !whole ? weights->row(y) - r.x0 : nullptr;
    for (Integer x = 0; x < W;) {
      const Integer end = std::min(W, (x & ~(unit - 1)) + unit);
      psBGRA run = img->seekPixelNC(x, y);
      if (run == nullptr) {
        x = end;
        continue;
      }
      // The part of the run that is converted: the rectangle's, without the unselected pixels at
      // either end.
      Integer a0 = rowIn ? std::clamp(r.x0, x, end) : end;
      Integer a1 = rowIn ? std::clamp(r.x1, a0, end) : end;
      if (weight != nullptr) {
        while (a0 < a1 && weight[a0] == 0) ++a0;
        while (a1 > a0 && weight[a1 - 1] == 0) --a1;
      }
      copy(src + x, run, a0 - x);
      copy(src + a1, run + (a1 - x), end - a1);
      psBGRA out = run + (a0 - x);
      hlsRow(*tables, src + a0, out, a1 - a0);
      if (weight != nullptr)
        for (Integer i = a0; i < a1; ++i) {
          const Cardinal c = weight[i];
          if (c == 255) continue;
          sBGRA px = src[i];
          if (c != 0) putPixelStdSSE(&px, out[i - a0].word(), c);
          out[i - a0] = px;
        }
      x = end;
    }
  }
  return true;
}

bool kernelHLS4Old(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  const SHlsArgs a = readHlsRecord(obj);
  if (hlsIsIdentity(a)) return copyFlowToLayer(p, nullptr, 0);
  auto tables = std::make_unique<SHlsTables>();
  if (!buildTablesFX(*tables, a)) return false;
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      const Cardinal c = effectWeight(p, x, y) & 0xFF;
      if (c == 0) continue;
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      if (px == nullptr) continue;
      sBGRA out = *px;
      hlsPixelOld(*tables, a, out);
      putPixelStd(px, out.word(), c);
    }
  return true;
}

sFltObj4 gLastHLS4{};

bool lastHLS4Param(sFltObj4& ARecord) {
  clearFltObj4(ARecord);
  ARecord.data0 = gLastHLS4.data0;
  ARecord.data1 = gLastHLS4.data1;
  ARecord.data2 = gLastHLS4.data2;
  ARecord.data3.b0 = gLastHLS4.data3.b0;
  ARecord.data3.b1 = gLastHLS4.data3.b1;
  return true;
}

bool filterHLS4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiHLS4), AWindow, AFlow, ALayerIndex, AUseStored);
}

namespace {

bool hlsEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
              Integer ALayerIndex, bool APush, Integer AHue, Integer ASat, Integer ALight,
              bool AMono, bool ALinear) {
  sFltObj4 r;
  r.data0.all = AHue;
  r.data1.all = ASat;
  r.data2.all = ALight;
  r.data3.b0 = AMono ? 1 : 0;
  r.data3.b1 = ALinear ? 1 : 0;
  return runFilterEntry(filterRow(fiHLS4), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}

}  // namespace

bool eventFilterHLS4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                     Integer AHue, Integer ASat, Integer ALight, bool AMono, bool ALinear) {
  return hlsEntry(&kernelHLS4, 113, APaper, AFlow, ALayerIndex, APush, AHue, ASat, ALight, AMono,
                  ALinear);
}

bool eventFilterHLS4Old(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        Integer AHue, Integer ASat, Integer ALight, bool AMono, bool ALinear) {
  return hlsEntry(&kernelHLS4Old, 61, APaper, AFlow, ALayerIndex, APush, AHue, ASat, ALight, AMono,
                  ALinear);
}

}  // namespace vg
