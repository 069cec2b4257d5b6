// Noise and diffuse: seeded from their record into the process-wide generator, spending the
// draws of every pixel of the working rectangle in a fixed order (the rows above the computed
// rectangle, then row by row the pixels left of it, its own pixels, the pixels right of it), so
// that a part computed alone gets the draws it gets in the whole. The fast forms jump the
// generator over the draws of the pixels they do not compute; the plain forms spend them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/penPixel.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/filterSamplers.h"
#include "filters/filterTable.h"
#include "filters/renderFilters.h"
#include "layers/layerData.h"

namespace vg {
namespace {

// Calls ASkip (count of visits) for the visits outside the computed rectangle and AInside
// (x, y) for each of its pixels, in the order of the draws.
template <class Skip, class Inside>
void visitInOrder(const sFlt4Params* p, Skip ASkip, Inside AInside) {
  const sRect &M = p->maskRect, &D = p->dstRect;
  ASkip(std::uint64_t(D.y0 - M.y0) * std::uint64_t(M.x1 - M.x0));
  for (Integer y = D.y0; y < D.y1; ++y) {
    ASkip(std::uint64_t(D.x0 - M.x0));
    for (Integer x = D.x0; x < D.x1; ++x) AInside(x, y);
    ASkip(std::uint64_t(M.x1 - D.x1));
  }
}

// The skipped visits: jumped over (ADrawsPerVisit draws each) or spent one by one.
template <class Inside, class Spend>
void visitWith(const sFlt4Params* p, bool APlain, std::uint64_t ADrawsPerVisit, Spend ASpend,
               Inside AInside) {
  if (APlain)
    visitInOrder(
        p,
        [&](std::uint64_t n) {
          for (std::uint64_t i = 0; i < n; ++i) ASpend();
        },
        AInside);
  else
    visitInOrder(
        p, [&](std::uint64_t n) { skipSharedRandom(n * ADrawsPerVisit); }, AInside);
}

Byte clampOffset(Byte AValue, Cardinal ADraw, Integer AAmount) {
  const std::int64_t v = std::int64_t(AValue) + std::int64_t(ADraw) - AAmount;
  return Byte(v < 0 ? 0 : v > 255 ? 255 : v);
}

bool noiseKernel(sFlt4Params* p, const void* obj, Integer len, bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  const Integer A = r.data0.all;
  const bool gray = r.data1.all != 0;
  const Cardinal range = Cardinal(A) * 2u;
  const auto draw = gray ? &noiseRandomGray : &noiseRandomColor;
  sharedRandSeed() = Cardinal(r.data2.all);
  SNoiseColor n;
  visitWith(
      p, APlain, gray ? 1 : 3, [&] { draw(n, range); },
      [&](Integer x, Integer y) {
        draw(n, range);
        const Cardinal w = effectWeight(p, x, y);
        if (w == 0) return;
        psBGRA d = p->layerTC->seekPixelNC(x, y);
        sBGRA c = *d;
        c.r = clampOffset(d->r, n.c[0], A);
        c.g = clampOffset(d->g, n.c[1], A);
        c.b = clampOffset(d->b, n.c[2], A);
        putPixelStd(d, c.word(), w);
      });
  return true;
}

using TDifuseMode = void (*)(sBGRA&, const sBGRA&);

// The checks both diffuse kernels make; the mode procedure and the put.
bool beginDifuse(const sFlt4Params* p, const sFltObj4& r, TDifuseMode& AMode,
                 fptrPixelPut4core& APut) {
  static constexpr TDifuseMode kModes[3] = {&difuseNone, &difuseDarken, &difuseLighten};
  const Integer mode = r.data1.all, range = r.data0.all;
  if (mode < 0 || mode > 2) return false;
  // No layer is wider than 32767 pixels; the radial count would wrap past it.
  if (range < 0 || range > 32767) return false;
  if ((r.data3.b2 != 0) != p->layerPrt) return false;
  AMode = kModes[mode];
  APut = p->layerPrt ? &putPixelStd : &blendPixelLerpAlpha;
  sharedRandSeed() = Cardinal(r.data2.all);
  return true;
}

bool readDifuse(sFlt4Params* p, const void* obj, Integer len, sFltObj4& r) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  std::memcpy(&r, obj, sizeof r);
  return true;
}

bool difuseRadialKernel(sFlt4Params* p, const sFltObj4& r, bool APlain) {
  TDifuseMode mode;
  fptrPixelPut4core put;
  if (!beginDifuse(p, r, mode, put)) return false;
  const Cardinal n = Cardinal(r.data0.all) * 65536u + 1u;
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  // The samples' bound; on a layer one pixel wide or high the bound keeps that pixel's width,
  // so that the inset sample stays on it.
  const sRect bound{0, 0, std::max(W - 1, 1) * 65536, std::max(H - 1, 1) * 65536};
  visitWith(
      p, APlain, 2,
      [] {
        sharedRandom(0);
        sharedRandom(0);
      },
      [&](Integer x, Integer y) {
        const Cardinal d = sharedRandom(n), a = sharedRandom(360);
        const Cardinal w = effectWeight(p, x, y);
        if (w == 0) return;
        const double theta = double(Single(a * M_PI / 180.0));
        const std::int64_t px =
            std::int64_t(x) * 65536 + 32768 + std::int64_t(std::trunc(d * std::cos(theta)));
        const std::int64_t py =
            std::int64_t(y) * 65536 + 32768 + std::int64_t(std::trunc(d * std::sin(theta)));
        sBGRA c;
        samplePixelInset(c, c, scaler, insetSamplePoint(px), insetSamplePoint(py), bound,
                         &lerpColorCallback);
        psBGRA dst = p->layerTC->seekPixelNC(x, y);
        mode(c, *dst);
        put(dst, c.word(), w);
      });
  return true;
}

bool difuseKernel(sFlt4Params* p, const void* obj, Integer len, bool APlain) {
  sFltObj4 r;
  if (!readDifuse(p, obj, len, r)) return false;
  if (r.data3.b0 != 0) return difuseRadialKernel(p, r, APlain);
  TDifuseMode mode;
  fptrPixelPut4core put;
  if (!beginDifuse(p, r, mode, put)) return false;
  const Integer range = r.data0.all;
  const Cardinal n = Cardinal(range) * 2u + 1u;
  const sSize size{p->layerTC->Width(), p->layerTC->Height()};
  visitWith(
      p, APlain, 2,
      [] {
        sharedRandom(0);
        sharedRandom(0);
      },
      [&](Integer x, Integer y) {
        const Integer u = Integer(sharedRandom(n)), v = Integer(sharedRandom(n));
        const Cardinal w = effectWeight(p, x, y);
        if (w == 0) return;
        TPoint s{x + u - range, y + v - range};
        clampPointToSize(s, size);
        sBGRA c = *p->flowTC->seekPixel(s.x, s.y);
        psBGRA dst = p->layerTC->seekPixelNC(x, y);
        mode(c, *dst);
        put(dst, c.word(), w);
      });
  return true;
}

}  // namespace

void skipSharedRandom(std::uint64_t ACount) {
  // The generator's step s -> a s + c applied ACount times, by squaring the affine map.
  Cardinal A = 1, C = 0, a = 134775813u, c = 1;
  for (std::uint64_t k = ACount; k != 0; k >>= 1) {
    if ((k & 1) != 0) {
      A *= a;
      C = C * a + c;
    }
    c *= a + 1;
    a *= a;
  }
  std::uint32_t& s = sharedRandSeed();
  s = A * s + C;
}

void difuseNone(sBGRA&, const sBGRA&) {}

void difuseDarken(sBGRA& c, const sBGRA& d) {
  c.b = std::min(c.b, d.b);
  c.g = std::min(c.g, d.g);
  c.r = std::min(c.r, d.r);
  c.a = std::min(c.a, d.a);
}

void difuseLighten(sBGRA& c, const sBGRA& d) {
  c.b = std::max(c.b, d.b);
  c.g = std::max(c.g, d.g);
  c.r = std::max(c.r, d.r);
  c.a = std::max(c.a, d.a);
}

bool kernelNoise4(sFlt4Params* p, const void* obj, Integer len) {
  return noiseKernel(p, obj, len, false);
}
bool kernelNoise4Plain(sFlt4Params* p, const void* obj, Integer len) {
  return noiseKernel(p, obj, len, true);
}
bool kernelDifuse(sFlt4Params* p, const void* obj, Integer len) {
  return difuseKernel(p, obj, len, false);
}
bool kernelDifusePlain(sFlt4Params* p, const void* obj, Integer len) {
  return difuseKernel(p, obj, len, true);
}
bool kernelDifuseRadial(sFlt4Params* p, const void* obj, Integer len) {
  sFltObj4 r;
  return readDifuse(p, obj, len, r) && difuseRadialKernel(p, r, false);
}
bool kernelDifuseRadialPlain(sFlt4Params* p, const void* obj, Integer len) {
  sFltObj4 r;
  return readDifuse(p, obj, len, r) && difuseRadialKernel(p, r, true);
}

sFltObj4 gLastNoise4{{.all = 1}, {}, {}, {}};
sFltObj4 gLastDifuse4{{.all = 1}, {}, {}, {}};

bool lastNoise4Param(sFltObj4& r) {
  clearFltObj4(r);
  r.data0 = gLastNoise4.data0;
  r.data1 = gLastNoise4.data1;
  r.data2.all = Integer(filterClock());
  return true;
}

bool lastDifuse4Param(sFltObj4& r, const CFlt4Core& ARunner) {
  clearFltObj4(r);
  r.data2.all = Integer(filterClock());
  r.data0 = gLastDifuse4.data0;
  r.data1 = gLastDifuse4.data1;
  r.data3.b0 = gLastDifuse4.data3.b0;
  const CLayerData* layer = ARunner.LayerData();
  r.data3.b2 = layer != nullptr && layer->MaskProtected() ? 1 : 0;
  return true;
}

bool filterNoise4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiNoise4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterDifuse(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiDifuse), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterNoise4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Integer AAmount, Byte AGray, Cardinal ASeed) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = AAmount;
  r.data1.all = AGray;
  r.data2.all = Integer(ASeed);
  return runFilterEntry(filterRow(fiNoise4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

bool eventFilterDifuse(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Integer ARange, Integer AMode, Cardinal ASeed, Byte ARadial, Byte ASecond,
                       Byte ALock) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = ARange;
  r.data1.all = AMode;
  r.data2.all = Integer(ASeed);
  r.data3.b0 = ARadial;
  r.data3.b1 = ASecond;
  r.data3.b2 = ALock;
  return runFilterEntry(filterRow(fiDifuse), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

}  // namespace vg
