/*
 * Turns the parameters of one dab into a call of drawDab. Rendering picks the output from draw
 * mode and render mode, then renderEllipse or renderPattern fills a DabSetup, a shape, a density
 * and a mask reader and hands them over. The setters just store state that persists from dab to
 * dab, so targets, mask, modes and, for patterned dabs, the two ripmap levels must be in place
 * before Rendering. FirstMixedColor stands apart: it reads the 32-bit image and draws nothing.
 */
#include "brush/shapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/dabDriver.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {

using dab::dabBox;
using dab::DabSetup;
using dab::drawDab;
using dab::EllipseShape;
using dab::Int64;
using dab::MaskReader;
using dab::MixSampler;
using dab::NibDensity;
using dab::PatternShape;
using dab::PlainDensity;
using dab::setupFalloff;

// ---------------------------------------------------------------------------------------
// Renderer

TShapeRenderer::TShapeRenderer() {
  // Builds the fall-off tables now rather than in the first dab.
  shapeDistanceTable();
  shapeFalloffTable();
}

void TShapeRenderer::SetTarget(TChannel* A8BitImage, TMTC* A32BitImage) {
  F8BitImage = A8BitImage;
  F32BitImage = A32BitImage;
}

void TShapeRenderer::SetMask(CBlockImage* AMaskImage, TPoint AOffset, bool AEnabled) {
  FMaskImage = AMaskImage;
  FMaskOffset = AOffset;
  FUseMask = AEnabled;
}

void TShapeRenderer::SetRenderMode(Byte AMode) { FRenderMode = AMode; }

void TShapeRenderer::SetDrawMode(TPenDrawMode ADrawMode) {
  FDrawMode = ADrawMode;
  F8BitBlendProc = (ADrawMode == pdm1Channel) ? Blend8Mix : Blend8Max;
}

// Version 1 leaves the threshold alone but still matters, because renderPattern reads FVersion to
// choose fixedCore. The order of calls shows in the threshold: 0 and then 1 leaves 128, while 1 on
// a new renderer leaves the initial 0.
void TShapeRenderer::SetVersion(Cardinal AVersion) {
  FVersion = AVersion;
  if (AVersion == 0)
    FAntiThreshold = 128;
  else if (AVersion == 2)
    FAntiThreshold = 0;
}

void TShapeRenderer::SetRipmap(TChannel* ABig, TChannel* ASmall, Single ARatio) {
  FBigRipmap = ABig;
  FSmallRipmap = ASmall;
  FRipmapRatio = ARatio;
}

void TShapeRenderer::SetRenderParam(const TShapeRenderParam& AParam) { FRenderParam = AParam; }

void TShapeRenderer::Rendering(const TShapeRenderParam& AParam) {
  FRenderParam = AParam;
  // Cleared before the first early return, so a dab that is rejected anywhere below reports an
  // empty rectangle.
  FDrawRect = TRect{};

  bool a8Bit = false, erase = false;
  if (FDrawMode == pdm1Channel) {
    // clang-format off
    switch (FRenderMode) {
      // The incoming colour plays no part in single-channel mode: the word becomes the plane
      // value, 255 for modes 0 and 1 and 0 for mode 2. This changes the stored copy, so
      // RenderParam() shows the replaced colour.
      case 0: F8BitBlendProc = Blend8Max; FRenderParam.color.setWord(255); break;
      case 1: F8BitBlendProc = Blend8Mix; FRenderParam.color.setWord(255); break;
      case 2: F8BitBlendProc = Blend8Mix; FRenderParam.color.setWord(0); break;
      default: return;
    }
    // clang-format on
    a8Bit = true;
  } else if (FDrawMode == pdmBrush) {
    // Mode 0 goes to the 8-bit plane with the blend procedure SetDrawMode left. Modes 1 and 2
    // share the 32-bit plane and differ by the erase flag.
    switch (FRenderMode) {
      // clang-format off
      case 0: FRenderParam.color.setWord(255); a8Bit = true; break;
      case 1: break;
      case 2: erase = true; break;
      default: return;
    }
  } else {
    // clang-format on
    return;
  }
  // Tests just the plane this dab writes to; the other one may be missing.
  if (a8Bit ? !isImageEnable(F8BitImage) : !isImageEnable(F32BitImage)) return;

  // The stroke's setters forward to this surface's final puts while the dab is drawn.
  const PenSurfaceScope surface(FSurface);
  if (FRenderParam.drawPattern) {
    renderPattern(a8Bit, erase);
  } else {
    renderEllipse(a8Bit, erase);
  }
}

void TShapeRenderer::renderEllipse(bool a8Bit, bool erase) {
  TShapeRenderParam& p = FRenderParam;
  // The stored roundness is clamped; NaN falls to 0 (no area).
  const Single roundness = p.roundness;  // packed field: copy before std::min takes a reference
  // Written back into FRenderParam because setupEllipse takes its roundness from there.
  p.roundness = (roundness >= 0.0f) ? std::min(roundness, 1.0f) : 0.0f;

  DabSetup d;
  EllipseShape shape;
  const sSize target = a8Bit ? F8BitImage->size() : F32BitImage->size();
  if (!setupEllipse(p, target, d, shape)) return;
  FDrawRect = d.rect;
  d.threshold = FAntiThreshold;

  MaskReader mask;
  if (FUseMask && FMaskImage != nullptr) mask = {FMaskImage, FMaskOffset.x, FMaskOffset.y};
  MixSampler mix{F32BitImage, &FMixColor, (d.rect.y0 + d.rect.y1) / 2};
  // Sampling is for colour dabs alone. With a null sampler FMixColor keeps what an earlier dab
  // stored.
  const bool sampleMix = !a8Bit && !erase && p.mixColor;
  PlainDensity dens;
  drawDab(d, shape, dens, a8Bit, erase, F8BitImage, F32BitImage, F8BitBlendProc, p.color.word(),
          mask, sampleMix ? &mix : nullptr, FSurface, FUseReference);
}

void TShapeRenderer::renderPattern(bool a8Bit, bool erase) {
  const TShapeRenderParam& p = FRenderParam;
  if (FBigRipmap == nullptr || FSmallRipmap == nullptr) return;
  const Single hardIn = p.hardness;  // packed field: copy before std::min takes a reference
  // Clamped into a local, so FRenderParam keeps the hardness as given, unlike the roundness in
  // renderEllipse.
  const Single hardness = (hardIn >= 0.0f) ? std::min(hardIn, 1.0f) : 0.0f;
  // The pattern's roundness is not clamped; without area (or NaN) nothing is drawn.
  const Single q = p.roundness;
  if (!(q > 0.0f) || !(p.diameter > 0.0f)) return;
  const Single a = p.diameter / 2.0f;
  // Half extents along the two axes: diameter 20 with q 0.5 gives a = 10 and e = 5. A q above 1
  // makes e the longer one.
  const Single e = p.diameter * q / 2.0f;
  const Single c = p.radcos, s = p.radsin;

  DabSetup d;
  d.x = p.x;
  d.y = p.y;
  d.c = c;
  d.s = s;
  if (!setupFalloff(d, a, hardness, q)) return;

  PatternShape shape{makeNibRect(a, e, c, s), p.x};
  const sSize target = a8Bit ? F8BitImage->size() : F32BitImage->size();
  if (!dabBox(p.x, p.y, shape.rect.halfWidth, shape.rect.halfHeight, target, d.rect)) return;
  FDrawRect = d.rect;

  d.antiAlias = p.antiAlias;
  d.threshold = FAntiThreshold;
  d.o = p.opacity;

  NibDensity dens{};
  dens.big = FBigRipmap;
  dens.small = FSmallRipmap;
  dens.ratio = FRipmapRatio;
  dens.x = p.x;
  dens.y = p.y;
  dens.c = c;
  dens.s = s;
  dens.a = a;
  dens.e = e;
  dens.diameter = p.diameter;
  dens.minor = p.diameter * q;
  dens.Wb = Single(FBigRipmap->Width());
  dens.Hb = Single(FBigRipmap->Height());
  dens.Ws = Single(FSmallRipmap->Width());
  dens.Hs = Single(FSmallRipmap->Height());
  dens.fixedCore = FVersion != 1;
  // Takes no arguments, so it can work only from the fields set above; keep it after them.
  dens.initSteps();

  MaskReader mask;
  if (FUseMask && FMaskImage != nullptr) mask = {FMaskImage, FMaskOffset.x, FMaskOffset.y};
  MixSampler mix{F32BitImage, &FMixColor, (d.rect.y0 + d.rect.y1) / 2};
  const bool sampleMix = !a8Bit && !erase && p.mixColor;
  drawDab(d, shape, dens, a8Bit, erase, F8BitImage, F32BitImage, F8BitBlendProc, p.color.word(),
          mask, sampleMix ? &mix : nullptr, FSurface, FUseReference);
}

sBGRA TShapeRenderer::FirstMixedColor(Integer AX, Integer AY, Integer AArea, sBGRA AColor) const {
  if (!isImageEnable(F32BitImage)) return AColor;
  // The cap bounds the window to 101 x 101 pixels, whose sums stay below 2.7 million and fit a
  // Cardinal. A negative AArea gives an empty window and so returns AColor. The 64-bit arithmetic
  // keeps AX and AY near the Integer limits from overflowing.
  const Int64 area = std::min<Int64>(AArea, 50);
  const Int64 y0 = std::max<Int64>(Int64(AY) - area, 0);
  const Int64 y1 = std::min<Int64>(Int64(AY) + area, F32BitImage->Height() - 1);
  const Int64 x0 = std::max<Int64>(Int64(AX) - area, 0);
  const Int64 x1 = std::min<Int64>(Int64(AX) + area, F32BitImage->Width() - 1);
  if (y0 > y1 || x0 > x1) return AColor;
  Cardinal sb = 0, sg = 0, sr = 0;
  for (Int64 yy = y0; yy <= y1; ++yy) {
    const sBGRA* row = F32BitImage->seekPixel(0, Integer(yy));
    for (Int64 xx = x0; xx <= x1; ++xx) {
      const sBGRA px = row[xx];
      const Cardinal ia = 255u - px.a;
      // Weights the pixel by its alpha over AColor: blue 100 at alpha 51 over blue 200 gives (200
      // * 204 + 100 * 51) / 255 = 180. A fully transparent pixel counts as AColor.
      sb += (AColor.b * ia + px.b * Cardinal(px.a)) / 255u;
      sg += (AColor.g * ia + px.g * Cardinal(px.a)) / 255u;
      sr += (AColor.r * ia + px.r * Cardinal(px.a)) / 255u;
    }
  }
  const Cardinal n = Cardinal((y1 - y0 + 1) * (x1 - x0 + 1));
  sBGRA out = AColor;
  out.b = Byte(sb / n);
  out.g = Byte(sg / n);
  out.r = Byte(sr / n);
  return out;
}

}  // namespace vg
