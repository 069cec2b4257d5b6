// Twirl: the pixels inside the ellipse inscribed in the working rectangle turn about its centre
// by an angle that grows towards the centre, each read from the flow image with a bilinear
// sample. The bilinear samplers of twirl and wave live here too.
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

namespace {

using I64 = std::int64_t;

// The twirl's constants, all 16.16: the centre less half a pixel, the half sides, the two
// scales, the last source position and the offsets of dstRect's first pixel.
struct STwirl {
  Single e = 0;
  I64 cx, cy, rx, ry, kx, ky, xMax, yMax, dx0, dy0, A0, B0;
  double irx, iry;
  sBGRA (*sample)(const TMTC*, Cardinal, Cardinal);
  STwirl(const sFlt4Params* p, const sFltObj2& r) {
    e = Single(double(-Integer(r.data0.s0)) * kTwirlPi / 180.0);
    sample = r.data0.b2 == 0 ? &twistSample : &twistSampleSat;
    const sRect& M = p->maskRect;
    cx = floatToFix64(Single((double(M.x0) + M.x1) / 2)) - 32768;
    cy = floatToFix64(Single((double(M.y0) + M.y1) / 2)) - 32768;
    rx = floatToFix64(Single((double(M.x1) - M.x0) / 2));
    ry = floatToFix64(Single((double(M.y1) - M.y0) / 2));
    kx = floatToFix64(Single(double(rx) / double(ry)));
    ky = floatToFix64(Single(double(ry) / double(rx)));
    xMax = (I64(p->layerTC->Width()) - 1) * 65536;
    yMax = (I64(p->layerTC->Height()) - 1) * 65536;
    dx0 = I64(p->dstRect.x0) * 65536 - cx;
    dy0 = I64(p->dstRect.y0) * 65536 - cy;
    A0 = (dy0 * kx) >> 16;
    B0 = (dx0 * ky) >> 16;
    irx = 1.0 / double(rx);
    iry = 1.0 / double(ry);
  }
  // The sample of a pixel at offsets (dx, dy) with the scaled offsets A and B (row value v);
  // false on the centre and on or outside the ellipse.
  bool at(const TMTC* flow, I64 dx, I64 dy, I64 A, I64 B, double v, Cardinal& c) const {
    Cardinal sx, sy;
    if (!place(dx, dy, A, B, v, sx, sy)) return false;
    c = sample(flow, sx, sy).word();
    return true;
  }
  // The 16.16 source position of that pixel; false as at answers.
  bool place(I64 dx, I64 dy, I64 A, I64 B, double v, Cardinal& ASx, Cardinal& ASy) const {
    double ct, st;
    if (!turn(dx, v, ct, st)) return false;
    placeTurned(dx, dy, A, B, ct, st, ASx, ASy);
    return true;
  }
  // The cosine and sine of the turn at column offset dx in a row of value v; false as at
  // answers. The same at -dx and in the row of -v: u * u and v * v are.
  bool turn(I64 dx, double v, double& ACos, double& ASin) const {
    const double u = double(dx) * irx;
    const double d = std::sqrt(u * u + v * v);
    if (d <= 0 || d >= 1) return false;
    const double t = (1 - d) * (1 - d) * double(e);
    ACos = std::cos(t);
    ASin = std::sin(t);
    return true;
  }
  void placeTurned(I64 dx, I64 dy, I64 A, I64 B, double ct, double st, Cardinal& ASx,
                   Cardinal& ASy) const {
    ASx = Cardinal(
        std::clamp<I64>(std::llrint(Single(double(dx) * ct - double(A) * st)) + cx, 0, xMax));
    ASy = Cardinal(
        std::clamp<I64>(std::llrint(Single(double(B) * st + double(dy) * ct)) + cy, 0, yMax));
  }
};

I64 floorDiv65536(I64 v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

}  // namespace

// Each row inside the ellipse's height is written in block runs over the columns inside its
// width, the running offsets taken from the column; the samples of a run are taken together.
// The turns of a row are found once for the row and its mirror image about the centre, and
// within the row once for a column and its mirror image, where those lie on the grid of pixels.
bool kernelTwist(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const STwirl w(p, r);
  if (w.e == 0.0f) return true;
  const sRect& D = p->dstRect;
  // Columns with |x * 65536 - cx| < rx.
  const I64 xa = std::max<I64>(D.x0, floorDiv65536(w.cx - w.rx) + 1);
  const I64 xb = std::min<I64>(D.x1, floorDiv65536(w.cx + w.rx - 1) + 1);
  if (xa >= xb) return true;
  const bool sat = r.data0.b2 != 0;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  const std::size_t runMax = std::size_t(unit);
  std::vector<Cardinal> sx(runMax), sy(runMax), col(runMax);
  std::vector<char> inside(runMax);
  const CBilinearRows source(p->flowTC);
  // The turn of each column from xa (cosine, sine; inside the ellipse or not) in the rows taken.
  struct STurn {
    double c = 0, s = 0;
    bool inside = false;
  };
  std::vector<STurn> turns(std::size_t(xb - xa));
  // Offset i from dstRect's first pixel and mirror - i have opposite offsets from the centre.
  const bool mirrorX = w.dx0 % 32768 == 0, mirrorY = w.dy0 % 32768 == 0;
  const I64 mirrorColumn = -2 * w.dx0 / 65536, mirrorRow = -2 * w.dy0 / 65536;
  // The rows y (offset j) taken with these turns.
  const auto writeRow = [&](Integer y, I64 j) {
    const I64 dy = w.dy0 + j * 65536, A = w.A0 + j * w.kx;
    for (Integer x = Integer(xa); x < xb;) {
      const Integer end = Integer(std::min<I64>(xb, (x & ~(unit - 1)) + unit));
      psBGRA px = img->seekPixelNC(x, y);
      if (px != nullptr) {
        const Integer n = end - x;
        for (Integer q = 0; q < n; ++q) {
          const std::size_t k = std::size_t(q);
          const I64 i = I64(x) + q - D.x0;
          const STurn& t = turns[std::size_t(I64(x) + q - xa)];
          inside[k] = t.inside;
          // A position outside the ellipse is read (at the origin) and not put.
          if (t.inside)
            w.placeTurned(w.dx0 + i * 65536, dy, A, w.B0 + i * w.ky, t.c, t.s, sx[k], sy[k]);
          else
            sx[k] = sy[k] = 0;
        }
        source.sample(sx.data(), sy.data(), n, false, sat, col.data());
        geoPutRow(p, px, x, y, n, col.data(),
                  [&](Integer q) { return inside[std::size_t(q)] != 0; });
      }
      x = end;
    }
  };
  for (Integer y = D.y0; y < D.y1; ++y) {
    const I64 j = y - D.y0, dy = w.dy0 + j * 65536;
    if ((dy < 0 ? -dy : dy) >= w.ry) continue;
    // The mirror row, when it lies in dstRect: taken with the first of the two.
    const I64 jm = mirrorRow - j;
    const bool pair = mirrorY && jm != j && jm >= 0 && jm < I64(D.y1) - D.y0;
    if (pair && jm < j) continue;
    const double v = double(dy) * w.iry;
    for (I64 x = xa; x < xb; ++x) {
      const I64 i = x - D.x0, im = mirrorColumn - i;
      STurn& t = turns[std::size_t(x - xa)];
      if (mirrorX && im < i && im + D.x0 >= xa)
        t = turns[std::size_t(im + D.x0 - xa)];
      else
        t.inside = w.turn(w.dx0 + i * 65536, v, t.c, t.s);
    }
    writeRow(y, j);
    if (pair) writeRow(Integer(D.y0 + jm), jm);
  }
  return true;
}

bool kernelTwistPlain(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const STwirl w(p, r);
  if (w.e == 0.0f) return true;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  I64 dy = w.dy0, A = w.A0;
  for (Integer y = D.y0; y < D.y1; ++y, dy += 65536, A += w.kx) {
    if ((dy < 0 ? -dy : dy) >= w.ry) continue;
    const double v = double(dy) * w.iry;
    I64 dx = w.dx0, B = w.B0;
    for (Integer x = D.x0; x < D.x1; ++x, dx += 65536, B += w.ky) {
      if ((dx < 0 ? -dx : dx) >= w.rx) continue;
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      Cardinal c;
      if (!w.at(p->flowTC, dx, dy, A, B, v, c)) continue;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c, m);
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
