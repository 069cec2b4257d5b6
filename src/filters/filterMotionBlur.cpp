// Motion blur and zoom blur: passes of halving step, each pixel the mean of two samples placed
// symmetrically about it (along the angle, or towards and away from the centre), read with the
// two-point bilinear samplers; the layer receives the image of the odd-numbered passes. The
// oldest motion records sample with the area sampler instead.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "layers/layerData.h"

namespace vg {
namespace {

using I64 = std::int64_t;

constexpr Single kMotionPi = Single(3.14159265358979323846);

// Adds the four taps of one 16.16 point.
void addBilinearPoint(const TMTC* S, fixp x, fixp y, Cardinal& sb, Cardinal& sg, Cardinal& sr,
                      Cardinal& sa, Cardinal& v) {
  const Integer W = S->Width(), H = S->Height();
  // The fraction is cut to 12 bits and its upper half raised by one, so 4095 becomes 4096 while
  // the two weights of an axis still sum to 4096. The four halved products total at most 2^23, the
  // two points of a pair 2^24, which matches the shift by 24 samplePair applies to the alpha.
  Cardinal fx = (Cardinal(x) >> 4) & 0xFFF, fy = (Cardinal(y) >> 4) & 0xFFF;
  if (fx >= 2048) ++fx;
  if (fy >= 2048) ++fy;
  const Cardinal gx = 4096 - fx, gy = 4096 - fy;
  // The point must already lie inside the image, as clampFix leaves it, because x0 and y0 are not
  // checked. The right and lower neighbours are bounded, so in the last column both taps read the
  // same pixel.
  const Integer x0 = x >> 16, y0 = y >> 16;
  const Integer x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
  v += addAlphaWeightedSample(sb, sg, sr, sa, S, x0, y0, (gx * gy) >> 1);
  v += addAlphaWeightedSample(sb, sg, sr, sa, S, x1, y0, (fx * gy) >> 1);
  v += addAlphaWeightedSample(sb, sg, sr, sa, S, x0, y1, (gx * fy) >> 1);
  v += addAlphaWeightedSample(sb, sg, sr, sa, S, x1, y1, (fx * fy) >> 1);
}

template <bool AClamped>
Cardinal samplePair(const TMTC* S, fixp px, fixp py, fixp qx, fixp qy) {
  Cardinal sb = 0, sg = 0, sr = 0, sa = 0, v = 0;
  addBilinearPoint(S, px, py, sb, sg, sr, sa, v);
  addBilinearPoint(S, qx, qy, sb, sg, sr, sa, v);
  // With no weight there is nothing to divide by, so the answer is white with alpha 0.
  if (v == 0) return 0x00FFFFFFu;
  Cardinal c[4] = {(sb + 0x800000u) / v, (sg + 0x800000u) / v, (sr + 0x800000u) / v,
                   (sa + 0x800000u) >> 24};
  // The clamped form holds a channel at 255; the other keeps its low eight bits, so a quotient of
  // 256 would pack as 0. The record chooses between them, and the results can differ.
  if constexpr (AClamped)
    for (Cardinal& k : c) k = std::min<Cardinal>(k, 255);
  return (c[0] & 0xFF) | (c[1] & 0xFF) << 8 | (c[2] & 0xFF) << 16 | (c[3] & 0xFF) << 24;
}

using fptrPairSampler = Cardinal (*)(const TMTC*, fixp, fixp, fixp, fixp);

// A 64-bit 16.16 position held inside [0, ALimit).
fixp clampFix(I64 v, I64 ALimit) { return fixp(std::clamp<I64>(v, 0, ALimit - 1)); }

// The pass's colour into the destination: its colour only on a locked layer.
inline void storePass(psBGRA d, Cardinal c, bool locked) {
  // Both pass images start with the flow image's alpha, so keeping the destination's top byte
  // carries that alpha unchanged through the passes.
  if (locked)
    d->setWord((d->word() & 0xFF000000u) | (c & 0x00FFFFFFu));
  else
    d->setWord(c);
}

// The intersection of dstRect and maskRect.
sRect workRect(const sFlt4Params* p) {
  // The rectangles may fail to meet, since the validity check tests each one separately; the
  // result is then empty and finishPasses puts nothing into the layer.
  return {std::max(p->dstRect.x0, p->maskRect.x0), std::max(p->dstRect.y0, p->maskRect.y0),
          std::min(p->dstRect.x1, p->maskRect.x1), std::min(p->dstRect.y1, p->maskRect.y1)};
}

// The images of the two-point passes: T of the layer's size holding a copy of the flow image
// F; the first pass reads F and writes T, and each pass exchanges them.
struct SPairPasses {
  TMTC T;
  const TMTC* src;
  TMTC* dst;
  bool locked;
  sRect R;
  Integer W, H;
  I64 limX, limY;

  // Here dst points at the member T, so an object must not be copied or moved. Members are
  // initialised in declaration order, which is why W and H stand before the limits computed from
  // them.
  explicit SPairPasses(sFlt4Params* p)
      : T(p->layerTC->Width(), p->layerTC->Height()),
        src(p->flowTC),
        dst(&T),
        locked(p->layerPrt),
        R(workRect(p)),
        W(p->layerTC->Width()),
        H(p->layerTC->Height()),
        limX(I64(W) * 65536),
        limY(I64(H) * 65536) {
    // Passes write just R and a margin around it, so the rest of T must already hold source pixels
    // for a later pass to read.
    if (T.isEnable()) p->flowTC->bltEx(&T, 0, 0, 255);
  }
  bool ready() const { return T.isEnable(); }
  // Even passes write into the flow image itself, hence the cast and the reload in finishPasses.
  // Distance 10 gives steps 5, 2.5, 1.25 and 0.625; T then holds the third pass, and that is what
  // reaches the layer.
  void exchange() {
    const TMTC* next = dst;
    dst = const_cast<TMTC*>(src);
    src = next;
  }
};

// The flow image back as the backup holds it, then T put into the layer over r at each weight.
void finishPasses(sFlt4Params* p, const TMTC& T, const sRect& r) {
  p->bkupTC->bltTo(p->flowTC, 0, 0, 255, false);
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, T.getColor(x, y), m);
    }
}

bool blurMove4(sFlt4Params* p, const sFltObj2& r) {
  Single s = Single(r.data0.b0) / 2.0f;
  // Rows grow downwards, so the angle is negated: 45 degrees gives a positive dx and a negative
  // dy, a line rising to the right.
  const Single theta = -Single(r.data0.s1) * kMotionPi / 180.0f;
  const Single c = Single(std::cos(double(theta))), n = Single(std::sin(double(theta)));
  const fptrPairSampler sample = r.data0.b1 == 2 ? &sampleBilinearPairClamped : &sampleBilinearPair;
  SPairPasses pp(p);
  if (!pp.ready()) return false;
  const bool locked = pp.locked;
  const sRect R = pp.R;
  const Integer W = pp.W, H = pp.H;
  const I64 limX = pp.limX, limY = pp.limY;
  // Halving the step spreads the samples evenly. For distance 8 the passes use 4, 2, 1 and 0.5;
  // the third leaves in T the mean of eight points at -7, -5 and so on up to 7 along the line.
  while (double(s) >= 0.5) {
    const fixp dx = floatToFixSat(c * s), dy = floatToFixSat(n * s);
    // Rounds the reach up to whole pixels: 2.5 pixels is 163840, and (163840 + 65535) / 65536
    // gives 3.
    const Integer ex = Integer((std::abs(I64(dx)) + 65535) / 65536),
                  ey = Integer((std::abs(I64(dy)) + 65535) / 65536);
    // The margin feeds the next pass. With a horizontal step of 8 this pass fills 8 pixels beyond
    // R; the next, with step 4, fills 4 beyond and reads 4 further.
    const Integer xa = std::max<I64>(0, I64(R.x0) - ex), xb = std::min<I64>(W, I64(R.x1) + ex);
    const Integer ya = std::max<I64>(0, I64(R.y0) - ey), yb = std::min<I64>(H, I64(R.y1) + ey);
    for (Integer y = ya; y < yb; ++y) {
      const I64 Y = I64(y) * 65536;
      // Each sample is clamped separately, so near a border one of them repeats the edge pixel
      // while the other keeps its full offset. Positions carry no half pixel, because the bilinear
      // sampler takes a whole number as exactly one pixel.
      const fixp py = clampFix(Y + dy, limY), qy = clampFix(Y - dy, limY);
      psBGRA row = pp.dst->seekPixel(0, y);
      for (Integer x = xa; x < xb; ++x) {
        const I64 X = I64(x) * 65536;
        storePass(&row[x], sample(pp.src, clampFix(X + dx, limX), py, clampFix(X - dx, limX), qy),
                  locked);
      }
    }
    pp.exchange();
    s = Single(double(s) * 0.5);
  }
  finishPasses(p, pp.T, R);
  return true;
}

// Serves records whose b1 is 0. The angle is a Single stored in data1 and is not negated, so 45
// degrees falls to the right, and the work covers dstRect without intersecting maskRect.
bool blurMove4Old(sFlt4Params* p, const sFltObj2& r) {
  Single s = Single(r.data0.b0) / 2.0f;
  const Single theta = r.data1._float * kMotionPi / 180.0f;
  const Single c = Single(std::cos(double(theta))), n = Single(std::sin(double(theta)));
  // Distance 0 reports success and leaves the layer untouched.
  if (s == 0.0f) return true;
  const bool locked = p->layerPrt;
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const sRect bounds{0, 0, fixp(std::min<I64>(I64(W) * 65536, std::numeric_limits<fixp>::max())),
                     fixp(std::min<I64>(I64(H) * 65536, std::numeric_limits<fixp>::max()))};
  TMTC T(W, H);
  if (!T.isEnable()) return false;
  TMTC* F = p->flowTC;
  F->bltEx(&T, 0, 0, 255);
  // The scaler is bound to F, so the images cannot be exchanged: each pass writes T and copies it
  // back to F, and T ends with the last pass, whether odd or even.
  CScaleImageTMTC scaler(F, nullptr);
  const sRect& d = p->dstRect;
  while (double(s) >= 0.5) {
    const fixp dx = floatToFixSat(c * s), dy = floatToFixSat(n * s);
    const Integer ex = Integer((std::abs(I64(dx)) + 65535) / 65536),
                  ey = Integer((std::abs(I64(dy)) + 65535) / 65536);
    const Integer xa = std::max<I64>(0, I64(d.x0) - ex), xb = std::min<I64>(W, I64(d.x1) + ex);
    const Integer ya = std::max<I64>(0, I64(d.y0) - ey), yb = std::min<I64>(H, I64(d.y1) + ey);
    for (Integer y = ya; y < yb; ++y)
      for (Integer x = xa; x < xb; ++x) {
        // The area sampler is given pixel centres, hence the added half pixel.
        const I64 X = I64(x) * 65536 + 32768, Y = I64(y) * 65536 + 32768;
        sBGRA a, b;
        samplePixelInset(a, a, scaler, insetSamplePoint(X + dx), insetSamplePoint(Y + dy), bounds,
                         &lerpColorCallback);
        samplePixelInset(b, b, scaler, insetSamplePoint(X - dx), insetSamplePoint(Y - dy), bounds,
                         &lerpColorCallback);
        // Colours are weighted by alpha, so a transparent sample adds none: red 200 at alpha 255
        // with a sample of alpha 0 gives red 200 at alpha 127. When both alphas are 0, T keeps its
        // colour.
        const Cardinal alpha = Cardinal(a.a) + b.a;
        psBGRA t = T.seekPixel(x, y);
        if (!locked) t->a = Byte(alpha / 2);
        if (alpha != 0) {
          t->r = Byte((Cardinal(a.r) * a.a + Cardinal(b.r) * b.a) / alpha);
          t->g = Byte((Cardinal(a.g) * a.a + Cardinal(b.g) * b.a) / alpha);
          t->b = Byte((Cardinal(a.b) * a.a + Cardinal(b.b) * b.a) / alpha);
        }
      }
    T.bltEx(F, 0, 0, 255);
    s = s / 2.0f;
  }
  finishPasses(p, T, d);
  return true;
}

}  // namespace

Cardinal sampleBilinearPair(const TMTC* S, fixp px, fixp py, fixp qx, fixp qy) {
  return samplePair<false>(S, px, py, qx, qy);
}

Cardinal sampleBilinearPairClamped(const TMTC* S, fixp px, fixp py, fixp qx, fixp qy) {
  return samplePair<true>(S, px, py, qx, qy);
}

fixp insetSamplePoint(std::int64_t v) {
  // Stays one whole pixel, 0x10000, inside the limits of fixp, leaving room to add or subtract a
  // pixel without overflow. It does not bring the point into the image.
  return fixp(std::clamp<I64>(v, I64(std::numeric_limits<fixp>::min()) + 0x10000,
                              I64(std::numeric_limits<fixp>::max()) - 0x10000));
}

// Must use the same halving and limit as the kernels' loops: distance 0 gives 0 passes, 1 gives 1,
// and 255 gives 8.
Integer blurPassCount(Integer ADistance) {
  Integer n = 0;
  for (Single s = Single(ADistance) / 2.0f; double(s) >= 0.5; s = Single(double(s) * 0.5)) ++n;
  return n;
}

bool kernelBlurMove4(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  return r.data0.b1 == 0 ? blurMove4Old(p, r) : blurMove4(p, r);
}

bool kernelBlurZoom(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const sRect& M = p->maskRect;
  // The centre is the middle of the mask's pixels plus the record's offset: columns 0 to 99 give
  // 49.5. Taking it and D from maskRect, not dstRect, gives a part computed alone the same
  // geometry as the whole.
  const I64 cx = I64(r.data0.s0) * 65536 + (I64(M.x0) + M.x1 - 1) * 32768;
  const I64 cy = I64(r.data0.s1) * 65536 + (I64(M.y0) + M.y1 - 1) * 32768;
  const I64 mw = I64(M.x1) - M.x0, mh = I64(M.y1) - M.y0;
  const Single D = Single(std::sqrt(double(mw * mw + mh * mh)));
  if (D == 0.0f) return true;
  // A pixel moves by its distance from the centre times s / D. With a 300 by 400 mask D is 500;
  // for s = 25, z is 3277, and a pixel 250 away samples 12.5 pixels to either side.
  const Single k = 65536.0f / D;
  Single s = Single(r.data1.b0) / 2.0f;
  const fptrPairSampler sample = r.data1.b2 == 1 ? &sampleBilinearPairClamped : &sampleBilinearPair;
  SPairPasses pp(p);
  if (!pp.ready()) return false;
  const bool locked = pp.locked;
  const sRect R = pp.R;
  const Integer W = pp.W, H = pp.H;
  const I64 limX = pp.limX, limY = pp.limY;
  while (double(s) >= 0.5) {
    const Integer e = ceilToInt(s);
    const Integer xa = std::max<I64>(0, I64(R.x0) - e), xb = std::min<I64>(W, I64(R.x1) + e);
    const Integer ya = std::max<I64>(0, I64(R.y0) - e), yb = std::min<I64>(H, I64(R.y1) + e);
    const I64 X0 = I64(xa) * 65536, Y0 = I64(ya) * 65536;
    const I64 z = roundToInt(double(Single(s * k)));
    // One pixel further from the start changes the shifted product by exactly z, so adding these
    // steps gives the same positions as multiplying afresh, without drift.
    const I64 stepP = 65536 + z, stepM = 65536 - z;
    // Products of 16.16 values, rounded towards minus infinity.
    const I64 dyv = ((Y0 - cy) * z) >> 16, dxv = ((X0 - cx) * z) >> 16;
    I64 qyP = Y0 + dyv, qyM = Y0 - dyv;
    for (Integer y = ya; y < yb; ++y) {
      const fixp pyP = clampFix(qyP, limY), pyM = clampFix(qyM, limY);
      I64 qxP = X0 + dxv, qxM = X0 - dxv;
      psBGRA row = pp.dst->seekPixel(0, y);
      for (Integer x = xa; x < xb; ++x) {
        storePass(&row[x], sample(pp.src, clampFix(qxP, limX), pyP, clampFix(qxM, limX), pyM),
                  locked);
        // The running positions stay unclamped in 64 bits; clamping them instead of the arguments
        // would shift the pixels that follow.
        qxP += stepP;
        qxM += stepM;
      }
      qyP += stepP;
      qyM += stepM;
    }
    pp.exchange();
    s = Single(double(s) * 0.5);
  }
  finishPasses(p, pp.T, R);
  return true;
}

sFltObj2 gLastBlurMove4{{.all = 0x0201}, {}};
sFltObj2 gLastBlurZoom{{}, {.all = 0x010001}};
Integer gLastBlurZoomWidth = 256, gLastBlurZoomHeight = 256;

bool lastBlurMove4Param(sFltObj2& ARecord) {
  clearFltObj2(ARecord);
  ARecord.data0.b0 = gLastBlurMove4.data0.b0;
  // A repeat is written with b1 = 2, so it takes the clamped sampler and the whole-degree angle in
  // s1.
  ARecord.data0.b1 = 2;
  ARecord.data0.s1 = gLastBlurMove4.data0.s1;
  return true;
}

bool lastBlurZoomParam(sFltObj2& ARecord, const CFlt4Core& ARunner) {
  if (gLastBlurZoomWidth <= 0 || gLastBlurZoomHeight <= 0) return false;
  const sRect& M = ARunner.maskRect();
  const Integer w = M.x1 - M.x0, h = M.y1 - M.y0;
  clearFltObj2(ARecord);
  // Offsets scale with the mask: 40 stored at width 200 becomes 20 at width 100.
  ARecord.data0.s0 =
      SmallInt(roundHalfAway(double(I64(gLastBlurZoom.data0.s0) * w) / double(gLastBlurZoomWidth)));
  ARecord.data0.s1 = SmallInt(
      roundHalfAway(double(I64(gLastBlurZoom.data0.s1) * h) / double(gLastBlurZoomHeight)));
  ARecord.data1.b0 = gLastBlurZoom.data1.b0;
  const CLayerData* layer = ARunner.LayerData();
  ARecord.data1.b1 = layer != nullptr && layer->MaskProtected() ? 1 : 0;
  ARecord.data1.b2 = 1;
  // The offsets stay at the same relative place for the next repeat too.
  gLastBlurZoom.data0 = ARecord.data0;
  // These sizes must change together with the stored offsets, which are measured against them.
  gLastBlurZoomWidth = w;
  gLastBlurZoomHeight = h;
  return true;
}

bool filterBlurMove4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                     bool AUseStored) {
  return runFilterCommand(filterRow(fiBlurMove4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterBlurZoom(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored) {
  return runFilterCommand(filterRow(fiBlurZoom), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterBlurMove4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                          Byte ADistance, Byte AVersion, SmallInt AAngle, Cardinal AOldAngle) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.b0 = ADistance;
  r.data0.b1 = AVersion;
  // Version 0 keeps the angle as the raw bits of a Single, which blurMove4Old reads through
  // _float; other versions store whole degrees.
  if (AVersion != 0)
    r.data0.s1 = AAngle;
  else
    r.data1.all = Integer(AOldAngle);
  return runFilterEntry(filterRow(fiBlurMove4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

bool eventFilterBlurZoom(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const sFltObj2& ARecord) {
  return runFilterEntry(filterRow(fiBlurZoom), nullptr, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

}  // namespace vg
