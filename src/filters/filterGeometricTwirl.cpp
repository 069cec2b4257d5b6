// Twirl: the pixels inside the ellipse inscribed in the working rectangle turn about its centre
// by an angle that grows towards the centre, each read from the flow image with a bilinear
// sample. The bilinear samplers of twirl and wave live here too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

constexpr double kTwirlPi = 3.14159265358979323846;

template <bool AWrap, bool ASat>
sBGRA bilinearTwistSample(const TMTC* img, Cardinal x, Cardinal y) {
  const Integer W = img->Width(), H = img->Height();
  const Integer x0 = Integer(x >> 16), y0 = Integer(y >> 16);
  Cardinal fx = (x >> 4) & 4095, fy = (y >> 4) & 4095;
  if (fx >= 2048) ++fx;
  if (fy >= 2048) ++fy;
  Integer x1, y1;
  if constexpr (AWrap) {
    x1 = x0 + 1;
    if (x1 >= W) x1 -= W;
    y1 = y0 + 1;
    if (y1 >= H) y1 -= H;
  } else {
    x1 = std::min(x0 + 1, W - 1);
    y1 = std::min(y0 + 1, H - 1);
  }
  Cardinal sb = 0, sg = 0, sr = 0, sa = 0, wc = 0;
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x0, y0, (4096 - fx) * (4096 - fy));
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x1, y0, fx * (4096 - fy));
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x0, y1, (4096 - fx) * fy);
  wc += addAlphaWeightedSample(sb, sg, sr, sa, img, x1, y1, fx * fy);
  sBGRA out;
  if (wc == 0) {
    out.setWord(0x00FFFFFFu);
    return out;
  }
  Cardinal c[3] = {(sb + 8388608u) / wc, (sg + 8388608u) / wc, (sr + 8388608u) / wc};
  if constexpr (ASat)
    for (Cardinal& k : c)
      if (k > 254) k = 255;
  out.b = Byte(c[0]);
  out.g = Byte(c[1]);
  out.r = Byte(c[2]);
  out.a = Byte((sa + 8388608u) >> 24);
  return out;
}

}  // namespace

sBGRA twistSample(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<false, false>(img, x, y);
}
sBGRA twistSampleSat(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<false, true>(img, x, y);
}
sBGRA waveSample(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<true, false>(img, x, y);
}
sBGRA waveSampleSat(const TMTC* img, Cardinal x, Cardinal y) {
  return bilinearTwistSample<true, true>(img, x, y);
}

bool kernelTwist(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Single e = Single(double(-Integer(r.data0.s0)) * kTwirlPi / 180.0);
  if (e == 0.0f) return true;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const auto sample = r.data0.b2 == 0 ? &twistSample : &twistSampleSat;
  const sRect& M = p->maskRect;
  using I64 = std::int64_t;
  const I64 cx = floatToFix64(Single((double(M.x0) + M.x1) / 2)) - 32768;
  const I64 cy = floatToFix64(Single((double(M.y0) + M.y1) / 2)) - 32768;
  const I64 rx = floatToFix64(Single((double(M.x1) - M.x0) / 2));
  const I64 ry = floatToFix64(Single((double(M.y1) - M.y0) / 2));
  const I64 kx = floatToFix64(Single(double(rx) / double(ry)));
  const I64 ky = floatToFix64(Single(double(ry) / double(rx)));
  const I64 xMax = (I64(p->layerTC->Width()) - 1) * 65536;
  const I64 yMax = (I64(p->layerTC->Height()) - 1) * 65536;
  const sRect& D = p->dstRect;
  const I64 dx0 = I64(D.x0) * 65536 - cx;
  I64 dy = I64(D.y0) * 65536 - cy;
  I64 A = (dy * kx) >> 16;
  const I64 B0 = (dx0 * ky) >> 16;
  const double irx = 1.0 / double(rx), iry = 1.0 / double(ry);
  for (Integer y = D.y0; y < D.y1; ++y, dy += 65536, A += kx) {
    if ((dy < 0 ? -dy : dy) >= ry) continue;
    const double v = double(dy) * iry;
    I64 dx = dx0, B = B0;
    for (Integer x = D.x0; x < D.x1; ++x, dx += 65536, B += ky) {
      if ((dx < 0 ? -dx : dx) >= rx) continue;
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      const double u = double(dx) * irx;
      const double d = std::sqrt(u * u + v * v);
      if (d <= 0 || d >= 1) continue;
      const double t = (1 - d) * (1 - d) * double(e);
      const double ct = std::cos(t), st = std::sin(t);
      const I64 sx =
          std::clamp<I64>(std::llrint(Single(double(dx) * ct - double(A) * st)) + cx, 0, xMax);
      const I64 sy =
          std::clamp<I64>(std::llrint(Single(double(B) * st + double(dy) * ct)) + cy, 0, yMax);
      if (psBGRA px = p->layerTC->seekPixelNC(x, y))
        put(px, sample(p->flowTC, Cardinal(sx), Cardinal(sy)).word(), m);
    }
  }
  return true;
}

sFltObj2 gLastTwist{{.all = 50 | 0x10000}, {}};

bool filterTwist(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiTwist), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterTwist(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const void* ARecord) {
  return runFilterEntry(filterRow(fiTwist), nullptr, APaper, AFlow, ALayerIndex, APush, ARecord);
}

}  // namespace vg
