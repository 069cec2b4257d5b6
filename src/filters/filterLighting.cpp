// The lighting kernel, its reference, the menu command, the replay entry and the repeat record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterTable.h"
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

// One lamp's arithmetic without the virtual calls, the same steps as the models.
struct SPointLit {
  const TLight4& L;
  bool at(Integer& R, Integer& G, Integer& B, double dx, double dy2) const {
    const double dz = double(L.FZ);
    const Single d = Single(std::sqrt(dx * dx + dy2 + dz * dz) * double(L.FRange));
    if (!(d < 1)) return false;
    if (d <= 0) {
      R = truncToInt(L.FR);
      G = truncToInt(L.FG);
      B = truncToInt(L.FB);
      return true;
    }
    const Single f = lightDistanceFilter(d);
    R = truncToInt(L.FR * f);
    G = truncToInt(L.FG * f);
    B = truncToInt(L.FB * f);
    return true;
  }
};

template <Single (*Fall)(Single, Single)>
struct SDirLit {
  const TDirLight4& L;
  bool at(Integer& R, Integer& G, Integer& B, Single dx, Single dy) const {
    if (dx == 0 && dy == 0 && L.FZ == 0) return false;
    const double ddx = dx, ddy = dy, ddz = L.FZ;
    const Single D = Single(std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz));
    const Single c =
        Single((double(L.FU) * ddx + double(L.FV) * ddy + double(L.FW) * ddz) / double(D));
    const Single d = Single(double(D) * double(L.FRange));
    const Single a = Single((double(c) + 1) * double(L.FWide));
    if (!(d < 1 && a < 1)) return false;
    const Single g = Fall(d, a);
    R = truncToInt(L.FR * g);
    G = truncToInt(L.FG * g);
    B = truncToInt(L.FB * g);
    return true;
  }
};

// The loop of the fast kernel: flow and layer rows read directly, the lamp's arithmetic inline.
template <class Lit, class RowArgs>
void lightRows(sFlt4Params* p, const SAmbient& amb, const Lit& lit, RowArgs AArgs) {
  const sRect &M = p->maskRect, &D = p->dstRect;
  // Without a selection every weight is 255.
  const bool whole = p->fnEffectMask == &effectMaskNone;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const auto rowArg = AArgs.row(y - M.y0);
    const sBGRA* src = p->flowTC->seekPixel(D.x0, y);
    for (Integer x = D.x0; x < D.x1; ++x, ++src) {
      const Cardinal w = whole ? 255 : effectWeight(p, x, y) & 0xFF;
      if (w == 0) continue;
      Integer R = 0, G = 0, B = 0;
      if (!AArgs.pixel(lit, R, G, B, x - M.x0, rowArg)) R = G = B = 0;
      putPixelStdInline(p->layerTC->seekPixelNC(x, y), litColor(*src, R, G, B, amb), w);
    }
  }
}

struct SPointRows {
  const TLight4& L;
  double row(Integer y) const {
    const double dy = double(L.FY) - y;
    return dy * dy;
  }
  bool pixel(const SPointLit& lit, Integer& R, Integer& G, Integer& B, Integer x,
             double dy2) const {
    return lit.at(R, G, B, double(L.FX) - x, dy2);
  }
};

struct SDirRows {
  const TLight4& L;
  Single row(Integer y) const { return Single(double(L.FY) - y); }
  template <class Lit>
  bool pixel(const Lit& lit, Integer& R, Integer& G, Integer& B, Integer x, Single dy) const {
    return lit.at(R, G, B, Single(double(L.FX) - x), dy);
  }
};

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
  switch (light.kind) {
    case flkPoint:
      lightRows(p, amb, SPointLit{*model}, SPointRows{*model});
      break;
    case flkWarm:
      lightRows(p, amb, SDirLit<&warmLightFilter>{static_cast<const TDirLight4&>(*model)},
                SDirRows{*model});
      break;
    default:
      lightRows(p, amb, SDirLit<&spotLightFilter>{static_cast<const TDirLight4&>(*model)},
                SDirRows{*model});
      break;
  }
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
