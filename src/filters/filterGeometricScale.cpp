// Scaling of the working rectangle about its centre to a new width and height (negative sizes
// mirror), reached from recordings: shrinking averages the whole source span of a destination
// pixel, enlarging the one-pixel square around its source position; outside the scaled image
// the layer takes the undefined colour. Code 57 averages straight, code 96 by alpha, and a
// record whose generation byte is 0 runs the oldest kernel, which measures the factors from the
// rectangle's right and bottom edges and compares its shortcuts with the layer's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/blendTable.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

using I64 = std::int64_t;

// The span of destination pixel offset d (16.16) at factor k, in increasing order.
void scaleSpan(I64 d, I64 k, I64 c, fixp& lo, fixp& hi) {
  I64 a, b;
  if ((k < 0 ? -k : k) < 65536) {
    const I64 s = (((d + 32768) * k) >> 16) + c;
    a = s - 32768;
    b = s + 32768;
  } else {
    a = ((d * k) >> 16) + c;
    b = (((d + 65536) * k) >> 16) + c;
  }
  if (a > b) std::swap(a, b);
  lo = clampToFix(a);
  hi = clampToFix(b);
}

// The shortcuts shared by the generations, against the size (w, h): a zero size clears, the
// own size copies and its negations mirror. True when one of them ran (its answer in AResult).
bool scaleShortcut(sFlt4Params* p, Integer W2, Integer H2, Integer w, Integer h, bool& AResult) {
  if (W2 == 0 || H2 == 0) {
    AResult = clearDstRect(p, nullptr, 0);
    return true;
  }
  const I64 nw = -I64(w), nh = -I64(h);
  if (H2 == h) {
    if (W2 == w)
      AResult = copyFlowToLayer(p, nullptr, 0);
    else if (W2 == nw)
      AResult = kernelFlipH(p, nullptr, 0);
    else
      return false;
    return true;
  }
  if (H2 == nh) {
    if (W2 == w)
      AResult = kernelFlipV(p, nullptr, 0);
    else if (W2 == nw)
      AResult = kernelFlipBoth(p, nullptr, 0);
    else
      return false;
    return true;
  }
  return false;
}

// Rows and pixels of both generations: inside the scaled extent the span's colour, outside the
// layer pixel through the callback with the background at fraction 0.
template <class Sample>
void scaleLoop(sFlt4Params* p, I64 kx, I64 ky, Integer W2, Integer H2, const sBGRA& bg,
               fptrCoverageCallback cb, Sample sample) {
  const sRect& M = p->maskRect;
  const I64 cx = floatToFix64(Single((double(M.x1) - M.x0) / 2 + M.x0));
  const I64 cy = floatToFix64(Single((double(M.y1) - M.y0) / 2 + M.y0));
  const I64 X1 = floatToFix64(Single(std::fabs(double(W2) / 2))) + 32768;
  const I64 Y1 = floatToFix64(Single(std::fabs(double(H2) / 2))) + 32768;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const I64 dy = I64(y) * 65536 - cy;
    sRect span{};
    scaleSpan(dy, ky, cy, span.y0, span.y1);
    const bool rowInside = dy >= -Y1 && dy < Y1;
    for (Integer x = D.x0; x < D.x1; ++x) {
      const I64 dx = I64(x) * 65536 - cx;
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      const Cardinal m = effectWeight(p, x, y);
      if (px == nullptr || m == 0) continue;
      sBGRA c;
      if (rowInside && dx >= -X1 && dx < X1) {
        scaleSpan(dx, kx, cx, span.x0, span.x1);
        sample(c, span);
      } else {
        c = *px;
        cb(&c, &bg, 0.0f);
      }
      put(px, c.word(), m);
    }
  }
}

bool scaleKernel(sFlt4Params* p, const void* obj, Integer len, bool AAlpha) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  if (r.data2.b1 == 0) return kernelScaleOld(p, obj, len);
  const bool lock = r.data2.b0 != 0;
  if (lock != p->layerPrt) return false;
  const Integer W2 = r.data0.all, H2 = r.data1.all;
  const sRect& M = p->maskRect;
  const Integer w = M.x1 - M.x0, h = M.y1 - M.y0;
  bool result = true;
  if (scaleShortcut(p, W2, H2, w, h, result)) return result;
  const fptrCoverageCallback cb = p->layerPrt ? &lerpColorCallback : &scaleAlphaCallback;
  const I64 kx = floatToFix64(Single(double(w) / double(W2)));
  const I64 ky = floatToFix64(Single(double(h) / double(H2)));
  CScaleImageFilter filt(*p, lock ? UndefOutside : NoOutside, false);
  const sBGRA undef = filt.UndefCol();
  if (AAlpha)
    scaleLoop(p, kx, ky, W2, H2, undef, cb,
              [&](sBGRA& c, const sRect& s) { filt.GetColorAA2(c, s); });
  else
    scaleLoop(p, kx, ky, W2, H2, undef, cb,
              [&](sBGRA& c, const sRect& s) { filt.GetColorAA(c, s); });
  return true;
}

}  // namespace

bool kernelScale(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, false);
}
bool kernelScale2(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, true);
}

bool kernelScaleOld(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  if ((r.data2.b0 != 0) != p->layerPrt) return false;
  const Integer W2 = r.data0.all, H2 = r.data1.all;
  bool result = true;
  if (scaleShortcut(p, W2, H2, p->layerTC->Width(), p->layerTC->Height(), result)) return result;
  const sRect& M = p->maskRect;
  const I64 kx = floatToFix64(Single(double(M.x1) / double(W2)));
  const I64 ky = floatToFix64(Single(double(M.y1) / double(H2)));
  const fptrCoverageCallback cb = p->layerPrt ? &lerpColorCallback : &scaleAlphaCallback;
  const sBGRA bg = sBGRA::fromWord(getModeFillColor(p->layerMode) | 0xFF000000u);
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect bound = fixRect16(M);
  scaleLoop(p, kx, ky, W2, H2, bg, cb,
            [&](sBGRA& c, const sRect& s) { sampleAreaClipped(c, bg, scaler, s, bound, cb); });
  return true;
}

namespace {
bool scaleEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
                Integer ALayerIndex, bool APush, Integer AWidth, Integer AHeight, Byte ALock,
                Byte AGeneration) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = AWidth;
  r.data1.all = AHeight;
  r.data2.b0 = ALock;
  r.data2.b1 = AGeneration;
  return runFilterEntry(filterRow(fiScale), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}
}  // namespace

bool eventFilterScale(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration) {
  return scaleEntry(&kernelScale, 57, APaper, AFlow, ALayerIndex, APush, AWidth, AHeight, ALock,
                    AGeneration);
}
bool eventFilterScale2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration) {
  return scaleEntry(&kernelScale2, 96, APaper, AFlow, ALayerIndex, APush, AWidth, AHeight, ALock,
                    AGeneration);
}

}  // namespace vg
