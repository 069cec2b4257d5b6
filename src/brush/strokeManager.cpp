#include "brush/strokeManager.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "brush/blendProc8.h"
#include "brush/nibPattern.h"

namespace vg {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool isEmptyRect(const TRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

// An empty rectangle takes the other; an empty other changes nothing.
void unionInto(TRect& dst, const TRect& src) {
  if (isEmptyRect(src)) return;
  if (isEmptyRect(dst)) {
    dst = src;
    return;
  }
  dst.x0 = std::min(dst.x0, src.x0);
  dst.y0 = std::min(dst.y0, src.y0);
  dst.x1 = std::max(dst.x1, src.x1);
  dst.y1 = std::max(dst.y1, src.y1);
}

// floor(v) as an Integer; values a recording may bring beyond the range (or NaN) are held at
// its ends so that the conversion stays defined.
Integer floorToInt(double v) {
  if (!(v == v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(std::numeric_limits<Integer>::min()))
    return std::numeric_limits<Integer>::min();
  if (f >= static_cast<double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(f);
}

// floor(v) stored as a byte weight. Opacities past 100 percent would otherwise wrap to a
// near-transparent byte; they are held at 255.
Byte floorToByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<Byte>(std::floor(v));
}

// Raised to lo when not above it (NaN included).
Single atLeast(Single v, Single lo) { return (v > lo) ? v : lo; }

// d jittered by j, but not below dmin; computed in double, held as a Single.
Single jitterDiameter(Single d, Single j, Single jitter, Single dmin) {
  const double v = static_cast<double>(d) * (1.0 - static_cast<double>(j) * jitter * 0.01);
  return (v > dmin) ? static_cast<Single>(v) : dmin;
}

}  // namespace

TStrokeManager::TStrokeManager() {
  std::memset(static_cast<void*>(&FBrushParam), 0, sizeof(FBrushParam));
}

void TStrokeManager::SetBrushParam(const TBrushParam& AParam) {
  std::memcpy(static_cast<void*>(&FBrushParam), &AParam, TBrushParam::kBytes);
  // The stroke renderer keeps the level within its bounds, so a wild recorded value cannot
  // make the first packet fill an unbounded window.
  FStrokeRenderer.SetSmoothLevel(FBrushParam.smooth);
  FShapeRenderer.SetRenderMode(FBrushParam.mode);
}

bool TStrokeManager::SetBrushParam(const TBrushParamValue& AValue, TBrushParamType AType) {
  try {
    if (!FBrushParam.SetField(AType, AValue)) return false;
  } catch (...) {
    return false;  // the field keeps its previous value
  }
  if (AType == bptMode) FShapeRenderer.SetRenderMode(FBrushParam.mode);
  if (AType == bptSmooth) FStrokeRenderer.SetSmoothLevel(FBrushParam.smooth);
  return true;
}

void TStrokeManager::SetBrushColor(sBGRA AColor, sBGRA ABgColor) {
  FBrushParam.color = AColor;
  FBrushParam.bgcolor = ABgColor;
}

void TStrokeManager::SetColor(sBGRA AColor) { FBrushParam.color = AColor; }

void TStrokeManager::SetBrushNibRipmap(const TNibRipmap* ARipmap) {
  FBrushParam.nibPatternRipmap = ARipmap;
}

void TStrokeManager::SetDrawMode(TPenDrawMode ADrawMode) { FShapeRenderer.SetDrawMode(ADrawMode); }

void TStrokeManager::SetStrokeTarget(TChannel* A8BitImage, TMTC* A32BitImage,
                                     CBlockImage* AMaskImage, TPoint AMaskOffset,
                                     bool AMaskEnabled) {
  FShapeRenderer.SetTarget(A8BitImage, A32BitImage);
  FShapeRenderer.SetMask(AMaskImage, AMaskOffset, AMaskEnabled);
}

void TStrokeManager::InitStroke(bool AProtectAlpha) {
  FStrokeRenderer.InitStroke();
  FStrokeRect = TRect{};
  FTotalDistance = 0;
  FLastDrawDistance = 0;
  FProtectAlpha = AProtectAlpha;
  TXorShift gens[8];
  seedStrokeGenerators(FSeed, gens, 8);
  DiameterJitterGenerator = gens[0];
  OpacityJitterGenerator = gens[1];
  RoundnessJitterGenerator = gens[2];
  AngleJitterGenerator = gens[3];
  SprayUJitterGenerator = gens[4];
  SprayVJitterGenerator = gens[5];
  HueJitterGenerator = gens[6];
  SaturationJitterGenerator = gens[7];
  FBrushParam.sprayBiplane = -1;
}

bool TStrokeManager::eraseOnLockedAlpha() const { return FProtectAlpha && FBrushParam.mode == 2; }

sBGRA TStrokeManager::dabColor() const {
  return eraseOnLockedAlpha() ? FBrushParam.bgcolor : FDrawColor;
}

void TStrokeManager::startStroke(const TStrokePacket& APacket) {
  FDrawn = false;
  FDrawColor = FBrushParam.color;
  // On a layer with locked transparency the eraser paints the background colour.
  if (eraseOnLockedAlpha()) FShapeRenderer.SetRenderMode(1);
  if (TBrushParam::isTrue(FBrushParam.mixColor)) {
    FFirstDrawColor = FShapeRenderer.FirstMixedColor(floorToInt(APacket.x), floorToInt(APacket.y),
                                                     5, FBrushParam.color);
    MixRGB(FDrawColor, FFirstDrawColor,
           floorToByte(static_cast<double>(FBrushParam.colorMixIntensity) * 255));
    FFirstDrawColor = FDrawColor;
  }
}

void TStrokeManager::AddStrokePacket(TStrokePacket& APacket) {
  FStrokePartRect = TRect{};
  if (FInterpolateMode == simRaw) {
    if (APacket.info == siBeginStroke) {
      startStroke(APacket);
      FPrevPacket = APacket;
      drawDabAt(FPrevPacket);
      FStrokePartRect = FLineRect;
    } else {
      drawDabLine(FPrevPacket, APacket);
      FPrevPacket = APacket;
      FStrokePartRect = FLineRect;
      if (APacket.info == siEndStroke && eraseOnLockedAlpha())
        FShapeRenderer.SetRenderMode(FBrushParam.mode);
    }
  } else {
    switch (APacket.info) {
      case siBeginStroke:
        FDrawn = false;
        FBeginPressure = APacket.pressure;
        APacket.pressure = 0;
        startStroke(APacket);
        FStrokeRenderer.AddPacket(APacket);
        FPrevPacket = FStrokeRenderer.GetNextPacket();
        break;
      case siStroking:
        FStrokeRenderer.AddPacket(APacket);
        drawInterpolated();
        break;
      case siEndStroke: {
        // Enough repeats of the last point to flush the window and the spline's lag.
        const Integer w = FStrokeRenderer.SmoothLevel();
        for (Integer i = 0; i < w + 2; ++i) {
          FStrokeRenderer.AddPacket(APacket);
          drawInterpolated();
        }
        if (!FDrawn) {
          FPrevPacket.pressure = FBeginPressure;
          drawDabAt(FPrevPacket);
          unionInto(FStrokePartRect, FLineRect);
        }
        if (eraseOnLockedAlpha()) FShapeRenderer.SetRenderMode(FBrushParam.mode);
        break;
      }
      default:
        return;  // not part of a stroke: nothing drawn, the stroke rectangle untouched
    }
  }
  unionInto(FStrokeRect, FStrokePartRect);
}

void TStrokeManager::drawInterpolated() {
  for (;;) {
    const TStrokePacket next = FStrokeRenderer.GetNextPacket();
    drawDabLine(FPrevPacket, next);
    unionInto(FStrokePartRect, FLineRect);
    FPrevPacket = next;
    if (next.info == siEndInterpolate) break;
  }
}

void TStrokeManager::RenderDab(const TShapeRenderParam& AParam) {
  FShapeRenderer.Rendering(AParam);
}

void TStrokeManager::choosePattern(Single D, Single q) {
  TNibPatternLevels levels;
  const TNibRipmap* pyramid = FBrushParam.nibPatternRipmap;
  if (pyramid != nullptr &&
      chooseNibPatternLevels(*pyramid, FBrushParam.nibPatternWidth, D, q, levels))
    FShapeRenderer.SetRipmap(levels.big, levels.small, levels.ratio);
  else
    FShapeRenderer.SetRipmap(nullptr, nullptr, 1.0f);  // no pattern: the dab draws nothing
}

Single TStrokeManager::CalcAutoSpace(Single a, Single h) {
  if (a <= 4.0f) return a * 0.25f;
  const double z = (static_cast<double>(a) - 1) * (0.2 * h + 0.8) / a;
  return static_cast<Single>(std::cos(std::asin(z)) * a * 0.5);
}

Single TStrokeManager::DabSpacing(Single D, Single q, Single h) const {
  const Single a = D * q;
  const Single s =
      TBrushParam::isTrue(FBrushParam.autoCalcSpace) ? CalcAutoSpace(a, h) : a * FBrushParam.space;
  return atLeast(s, 0.5f);
}

void TStrokeManager::drawDabAt(const TStrokePacket& P) {
  const TBrushParam& bp = FBrushParam;
  TShapeRenderParam rp{};
  rp.x = P.x;
  rp.y = P.y;

  const Single dmin = atLeast(bp.diameter * bp.minimumDiameter, 0.1f);
  Single d = atLeast(bp.diameter, 0.1f);
  if (TBrushParam::isTrue(bp.diameterChange)) d = dmin + (d - dmin) * P.pressure;
  d = jitterDiameter(d, DiameterJitterGenerator.Next(), bp.diameterJitter, dmin);
  rp.diameter = d;

  const Single jo = OpacityJitterGenerator.Next();
  double op;
  if (TBrushParam::isTrue(bp.opacityChange))
    op = std::floor(bp.opacity * P.pressure * (1 - jo * bp.opacityJitter * 0.01) * 2.55 + 0.5);
  else
    op = std::floor(bp.opacity * (1 - jo * bp.opacityJitter * 0.01) * 2.55 + 0.5);
  // Never an invisible dab here.
  rp.opacity = std::max<Byte>(floorToByte(op), 1);

  const Single jr = RoundnessJitterGenerator.Next();
  rp.roundness = static_cast<Single>(bp.roundness - jr * bp.roundness * bp.roundnessJitter * 0.01);

  const Single ja = AngleJitterGenerator.Next();
  const Single base = static_cast<Single>(bp.angle * kPi / 180);
  rp.radian = static_cast<Single>(base + ja * 2 * kPi * bp.angleJitter * 0.01);
  rp.radsin = static_cast<Single>(std::sin(static_cast<double>(rp.radian)));
  rp.radcos = static_cast<Single>(std::cos(static_cast<double>(rp.radian)));

  const bool aa = TBrushParam::isTrue(bp.antiAlias);
  rp.hardness = aa ? bp.hardness : 1.0f;
  rp.color = dabColor();
  rp.antiAlias = aa;
  rp.mixColor = TBrushParam::isTrue(bp.mixColor);
  rp.drawPattern = TBrushParam::isTrue(bp.drawPattern);

  if (rp.drawPattern) choosePattern(d, rp.roundness);
  RenderDab(rp);
  FLineRect = FShapeRenderer.DrawRect();
  FLastDrawDistance = DabSpacing(d, rp.roundness, rp.hardness);
  updateMixedColor();
}

void TStrokeManager::drawDabLine(const TStrokePacket& A, const TStrokePacket& B) {
  const TBrushParam& bp = FBrushParam;
  const Single dx = B.x - A.x;
  const Single dy = B.y - A.y;
  const Single L = std::sqrt(dx * dx + dy * dy);
  FLineRect = TRect{};
  if (FLastDrawDistance > L) {
    FLastDrawDistance = FLastDrawDistance - L;
    return;
  }
  if (L == 0.0f) return;
  // A packet from a damaged recording (infinite or NaN position) has no segment to follow.
  if (!std::isfinite(L)) return;

  const Single ux = dx / L;
  const Single uy = dy / L;
  Single t = FLastDrawDistance;
  Single px = A.x + ux * t;
  Single py = A.y + uy * t;

  const Single dfull = atLeast(bp.diameter, 0.1f);
  const Single dmin = atLeast(bp.diameter * bp.minimumDiameter, 0.1f);
  Single d, dstep;
  if (TBrushParam::isTrue(bp.diameterChange)) {
    dstep = (dfull - dmin) * (B.pressure - A.pressure) / L;
    d = dmin + (dfull - dmin) * A.pressure;
  } else {
    dstep = 0;
    d = dfull;
  }
  Single o = bp.opacity;
  Single ostep = 0;
  if (TBrushParam::isTrue(bp.opacityChange)) {
    ostep = bp.opacity * (B.pressure - A.pressure) / L;
    o = bp.opacity * A.pressure;
  }

  const Single rj = static_cast<Single>(bp.roundness * bp.roundnessJitter * 0.01);
  Single a0 = static_cast<Single>(bp.angle * kPi / 180);
  const Single aj = static_cast<Single>(bp.angleJitter * 0.06283185307179587);
  const Single dir =
      static_cast<Single>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  if (TBrushParam::isTrue(bp.angleDirection)) a0 = a0 + dir;

  const Single pc = static_cast<Single>(std::cos(dir + kPi / 2));
  const Single ps = static_cast<Single>(std::sin(dir + kPi / 2));
  Single qc = 0, qs = 0;
  if (TBrushParam::isTrue(bp.sprayBiplane)) {
    qc = ps;
    qs = -pc;
  }

  const bool aa = TBrushParam::isTrue(bp.antiAlias);
  const Single hardness = aa ? bp.hardness : 1.0f;
  const sBGRA color = dabColor();

  TShapeRenderParam rp{};
  rp.hardness = hardness;
  rp.color = color;
  rp.antiAlias = aa;
  rp.mixColor = TBrushParam::isTrue(bp.mixColor);
  rp.drawPattern = TBrushParam::isTrue(bp.drawPattern);

  while (L > t) {
    const Single dd = jitterDiameter(d, DiameterJitterGenerator.Next(), bp.diameterJitter, dmin);
    const Single jv = SprayVJitterGenerator.Next();
    const Single ju = SprayUJitterGenerator.Next();
    const Single sv = (jv - 0.5f) * bp.sprayJitter;
    const Single su = (ju - 0.5f) * bp.sprayJitter;
    rp.x = px + (sv * pc + su * qc) * dd * 10;
    rp.y = py + (sv * ps + su * qs) * dd * 10;
    rp.diameter = dd;

    const Single jo = OpacityJitterGenerator.Next();
    rp.opacity = floorToByte(std::floor(o * (1 - jo * bp.opacityJitter * 0.01) * 255 / 100 + 0.5));

    const Single jr = RoundnessJitterGenerator.Next();
    rp.roundness = bp.roundness - jr * rj;

    const Single ja = AngleJitterGenerator.Next();
    rp.radian = a0 + ja * aj;
    rp.radsin = static_cast<Single>(std::sin(static_cast<double>(rp.radian)));
    rp.radcos = static_cast<Single>(std::cos(static_cast<double>(rp.radian)));

    if (rp.drawPattern) choosePattern(dd, rp.roundness);
    RenderDab(rp);
    unionInto(FLineRect, FShapeRenderer.DrawRect());

    const Single s = DabSpacing(dd, rp.roundness, hardness);
    px += ux * s;
    py += uy * s;
    d += dstep * s;
    o += ostep * s;
    const Single tNext = t + s;
    FTotalDistance += s;
    FDrawn = true;
    updateMixedColor();
    // Past 2^24 pixels a Single no longer grows by the spacing; a wild packet must not hang
    // the stroke.
    if (tNext == t) {
      t = L;
      break;
    }
    t = tNext;
  }
  FLastDrawDistance = t - L;
}

void TStrokeManager::updateMixedColor() {
  const TBrushParam& bp = FBrushParam;
  if (!TBrushParam::isTrue(bp.mixColor)) return;
  sBGRA c = FFirstDrawColor;
  Single Lx = bp.diameter * 50 * bp.colorMixInfluence;
  if (!(Lx > bp.diameter)) Lx = bp.diameter;
  Single e = (Lx - FTotalDistance) / Lx;
  if (!(e > 0.0f)) e = 0;
  const Cardinal fade = static_cast<Cardinal>(floorToByte(static_cast<double>(e) * 255));
  MixRGB(c, bp.color, static_cast<Byte>((255u - fade) & 255u));
  if (bp.colorMixIntensity > 0) {
    const auto& mix = FShapeRenderer.MixColor();
    Cardinal sb = 0, sg = 0, sr = 0;
    for (const sBGRA& S : mix) {
      const Cardinal ia = 255u - S.a;
      sb += (FDrawColor.b * ia + S.b * Cardinal(S.a)) / 255u;
      sg += (FDrawColor.g * ia + S.g * Cardinal(S.a)) / 255u;
      sr += (FDrawColor.r * ia + S.r * Cardinal(S.a)) / 255u;
    }
    sBGRA m = FDrawColor;
    m.b = static_cast<Byte>(sb / 4);
    m.g = static_cast<Byte>(sg / 4);
    m.r = static_cast<Byte>(sr / 4);
    MixRGB(c, m, floorToByte(static_cast<double>(bp.colorMixIntensity) * 255));
  }
  FDrawColor = c;
}

}  // namespace vg
