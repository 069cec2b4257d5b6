#include "brush/strokeManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "brush/blendProc8.h"
#include "brush/nibPattern.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/exUtils.h"

namespace vg {

namespace {

// Stroke arithmetic is Single: every operation on Singles rounds to binary32 in the written
// order, constants taken as Singles. Library functions (sin, cos, asin, atan2, floor) run in
// double on the Single argument; their result is narrowed where a Single holds it. Only the
// diameter jitter and the angle's degrees-to-radians term are formed in double and held as a
// Single.
constexpr double kPi = 3.14159265358979323846;
constexpr Single kHalfPi = static_cast<Single>(kPi / 2);
constexpr Single kTwoPi = static_cast<Single>(2 * kPi);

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

// ---- Runs of dabs that draw nothing ----
//
// Along a segment every dab advances the same Single accumulators (position, diameter,
// opacity, distance travelled, stroke distance), each by a fixed amount while the spacing is
// fixed. Within one binade such an accumulator adds the same representable step every time,
// so a run of dabs can be applied as x + n * step, bit for bit what n single additions give.

// Longest run applied at once; keeps n * step exact in double.
constexpr std::uint64_t kMaxRun = std::uint64_t{1} << 26;

bool sameBits(Single a, Single b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// x := x + c (rounded to Single) repeated with a fixed c. Answers how many such additions from
// x on each add exactly `step` (kMaxRun when x never changes, 0 when the next addition must be
// done on its own: near zero, across a binade, or on a tie from an odd x).
std::uint64_t linearSteps(Single x, Single c, double& step) {
  step = 0;
  const Single next = x + c;
  if (sameBits(next, x)) return kMaxRun;
  if (!std::isfinite(x) || !std::isfinite(next)) return 0;
  // Rounding is symmetric: a negative x walks as -x with -c.
  const double sign = (x < 0.0f) ? -1.0 : 1.0;
  const double xs = sign * x, cs = sign * c;
  if (!(xs >= 0x1p-125)) return 0;  // the finer grid and signed zeros near 0
  int e = 0;
  std::frexp(xs, &e);  // xs in [2^(e-1), 2^e)
  const double lo = std::ldexp(1.0, e - 1), hi = std::ldexp(1.0, e);
  const double u = std::ldexp(1.0, e - 24);  // the spacing of Singles in that binade
  const double q = cs / u;                   // exact: u is a power of two
  const double m = std::floor(q);
  double units;
  if (q - m == 0.5) {
    // A tie rounds to the even neighbour: from an even x the step is the even one of m, m + 1.
    if (std::fmod(xs / u, 2.0) != 0.0) return 0;
    units = (std::fmod(m, 2.0) == 0.0) ? m : m + 1;
  } else {
    units = std::nearbyint(q);
  }
  if (units == 0.0) return 0;
  const double d = units * u;
  // The sum x_k + c must stay in [lo, hi), where the Singles are the multiples of u.
  auto inside = [&](std::uint64_t k) {
    const double v = xs + double(k) * d + cs;
    return v >= lo && v < hi;
  };
  const double bound = (d > 0) ? (hi - cs - xs) / d : (lo - cs - xs) / d;
  std::uint64_t n = 0;
  if (bound > 0) n = (bound >= double(kMaxRun)) ? kMaxRun : std::uint64_t(bound);
  while (n > 0 && !inside(n - 1)) --n;
  while (n < kMaxRun && inside(n)) ++n;
  step = sign * d;
  return n;
}

// The first k in [0, n] with p + k * d >= lim (strictly above when `above`), for d > 0; n if
// none.
std::uint64_t firstReaching(double p, double d, double lim, bool above, std::uint64_t n) {
  auto reached = [&](std::uint64_t k) {
    const double v = p + double(k) * d;
    return above ? v > lim : v >= lim;
  };
  const double guess = std::ceil((lim - p) / d);
  std::uint64_t k = 0;
  if (guess > 0) k = (guess >= double(n)) ? n : std::uint64_t(guess);
  while (k > 0 && reached(k - 1)) --k;
  while (k < n && !reached(k)) ++k;
  return k;
}

// The dabs k in [0, n) at p + k * d that lie within [lo, hi], as [first, end).
void dabsWithin(double p, double d, double lo, double hi, std::uint64_t n, std::uint64_t& first,
                std::uint64_t& end) {
  if (d == 0.0) {
    const bool in = p >= lo && p <= hi;
    first = 0;
    end = in ? n : 0;
    return;
  }
  if (d < 0.0) {  // mirrored
    p = -p;
    d = -d;
    std::swap(lo, hi);
    lo = -lo;
    hi = -hi;
  }
  first = firstReaching(p, d, lo, false, n);
  end = firstReaching(p, d, hi, true, n);
}

// Leading room kept around the targets: the dab's box, spread by the rounding of far positions.
constexpr double kFarSlack = 1.0 + 0x1p-20;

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
  F8BitTarget = A8BitImage;
  F32BitTarget = A32BitImage;
  FShapeRenderer.SetMask(AMaskImage, AMaskOffset, AMaskEnabled);
}

void TStrokeManager::InitStroke(bool AProtectAlpha) {
  FStrokeRenderer.InitStroke();
  FStrokeRect = TRect{};
  FSingleSteps = 0;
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
    MixRGB(FDrawColor, FFirstDrawColor, floorToByte(FBrushParam.colorMixIntensity * 255.0f));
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
  const Single z = (a - 1.0f) * (0.2f * h + 0.8f) / a;
  // cos(arcsin z) is a library value in double; the product with it stays in double.
  return static_cast<Single>(std::cos(std::asin(static_cast<double>(z))) * a * 0.5);
}

Single TStrokeManager::DabSpacing(Single D, Single q, Single h) const {
  const Single a = D * q;
  const Single s =
      TBrushParam::isTrue(FBrushParam.autoCalcSpace) ? CalcAutoSpace(a, h) : a * FBrushParam.space;
  return atLeast(s, 0.5f);
}

bool TStrokeManager::spacingRange(Single D0, Single D1, Single q, Single h, Single& sLo,
                                  Single& sHi) const {
  // Every rounded operation below is monotone in each operand, so over a range of operands its
  // result lies between its results at the ends (for two operands, at the corners).
  auto order = [](Single x, Single y, Single& lo, Single& hi) {
    lo = std::min(x, y);
    hi = std::max(x, y);
  };
  const Single a0 = D0 * q, a1 = D1 * q;
  if (sameBits(a0, a1)) {
    sLo = sHi = DabSpacing(D0, q, h);
    return true;
  }
  if (std::isnan(a0) || std::isnan(a1)) return false;
  Single aLo, aHi;
  order(a0, a1, aLo, aHi);
  if (!TBrushParam::isTrue(FBrushParam.autoCalcSpace)) {
    order(atLeast(aLo * FBrushParam.space, 0.5f), atLeast(aHi * FBrushParam.space, 0.5f), sLo, sHi);
    return true;
  }
  if (aHi <= 4.0f) {
    order(atLeast(aLo * 0.25f, 0.5f), atLeast(aHi * 0.25f, 0.5f), sLo, sHi);
    return true;
  }
  if (!(aLo > 4.0f) || !std::isfinite(aHi)) return false;  // both rules, or no bound
  const Single c = 0.2f * h + 0.8f;
  if (!std::isfinite(c)) {  // z is infinite or NaN: no arc sine, the least spacing
    sLo = sHi = 0.5f;
    return true;
  }
  // Bounds on z = (a - 1) * c / a. With c and a in a range where every intermediate is a
  // normal number, each of the three roundings moves it by at most a relative 2^-24 from the
  // exact value, which rises with a; a - 1 and (a - 1) * c are exact in double and the quotient
  // is within 2^-52 there. Elsewhere the rounded operations at the corners bound it.
  double zLo, zHi;
  constexpr double kRel = 4 * 0x1p-24;
  if (c >= 0x1p-20f && c <= 0x1p20f && aHi < 0x1p30f) {
    zLo = (double(aLo) - 1.0) * c / aLo * (1.0 - kRel);
    zHi = (double(aHi) - 1.0) * c / aHi * (1.0 + kRel);
  } else {
    Single pLo, pHi;
    order((aLo - 1.0f) * c, (aHi - 1.0f) * c, pLo, pHi);
    const Single zc[4] = {pLo / aLo, pLo / aHi, pHi / aLo, pHi / aHi};
    zLo = *std::min_element(zc, zc + 4);
    zHi = *std::max_element(zc, zc + 4);
  }
  if (zLo > 1.0 || zHi < -1.0) {  // no arc sine anywhere: the least spacing
    sLo = sHi = 0.5f;
    return true;
  }
  if (zLo < -1.0 || zHi > 1.0) return false;
  // cos(asin(z)) = sqrt(1 - z^2) falls with |z|. The library's arc sine (at most pi / 2) and
  // cosine are each within 2.2e-16 of the exact values, so its result is within 4e-16 of
  // sqrt(1 - z^2) for every z of [-1, 1]; a margin of 1e-15 either way covers the ends' errors
  // and every value between.
  auto w = [](double z) { return std::cos(std::asin(z)); };
  const double wA = w(zLo), wB = w(zHi);
  const double wMin = std::max(std::min(wA, wB) - 1e-15, 0.0);
  const double wMax = (zLo <= 0.0 && zHi >= 0.0) ? 1.0 : std::max(wA, wB) + 1e-15;
  sLo = atLeast(static_cast<Single>(wMin * aLo * 0.5), 0.5f);
  sHi = atLeast(static_cast<Single>(wMax * aHi * 0.5), 0.5f);
  return true;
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
  const Single keep = 1.0f - jo * bp.opacityJitter * 0.01f;
  Single op;
  if (TBrushParam::isTrue(bp.opacityChange))
    op = bp.opacity * P.pressure * keep * 2.55f + 0.5f;
  else
    op = bp.opacity * keep * 2.55f + 0.5f;
  // Never an invisible dab here.
  rp.opacity = std::max<Byte>(floorToByte(op), 1);

  const Single jr = RoundnessJitterGenerator.Next();
  rp.roundness = bp.roundness - jr * bp.roundness * bp.roundnessJitter * 0.01f;

  const Single ja = AngleJitterGenerator.Next();
  const Single base = static_cast<Single>(bp.angle * kPi / 180);
  rp.radian = base + ja * kTwoPi * bp.angleJitter * 0.01f;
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

  const Single rj = bp.roundness * bp.roundnessJitter * 0.01f;
  Single a0 = static_cast<Single>(bp.angle * kPi / 180);
  const Single aj = bp.angleJitter * 0.06283185307179587f;
  const Single dir =
      static_cast<Single>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  if (TBrushParam::isTrue(bp.angleDirection)) a0 = a0 + dir;

  const Single across = dir + kHalfPi;
  const Single pc = static_cast<Single>(std::cos(static_cast<double>(across)));
  const Single ps = static_cast<Single>(std::sin(static_cast<double>(across)));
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

  // Spray moves a dab at most |sprayJitter| * 10 diameters off the line. A spray that is not
  // finite puts every centre at infinity or NaN, and such a dab draws nothing.
  const bool sprayNowhere = !std::isfinite(bp.sprayJitter);
  const Single sprayReach = sprayNowhere ? 0.0f : std::fabs(bp.sprayJitter) * 10.0f;
  // Without diameter and roundness jitter (or with jitter that is NaN, which gives one value
  // whatever the draw) the spacing depends on no random draw, and dabs that draw nothing can be
  // stepped over in runs; their draws are skipped all at once before the next one is needed.
  const bool drawFreeSpacing = (bp.diameterJitter == 0.0f || std::isnan(bp.diameterJitter)) &&
                               (rj == 0.0f || std::isnan(rj));
  std::uint64_t drawsOwed = 0;
  auto payDraws = [&] {
    if (drawsOwed == 0) return;
    for (TXorShift* g : {&DiameterJitterGenerator, &SprayVJitterGenerator, &SprayUJitterGenerator,
                         &OpacityJitterGenerator, &RoundnessJitterGenerator, &AngleJitterGenerator})
      g->Skip(drawsOwed);
    drawsOwed = 0;
  };

  // How many dabs from here on, of diameter dd and roundness q and the first known to draw
  // nothing, can be applied at once (0: step the next one alone).
  std::uint64_t quietWait = 0;  // dabs to step alone before the next try
  auto quietRun = [&](Single dd, Single q, Single s) -> std::uint64_t {
    double stepX, stepY, stepD, stepO, stepT, stepTotal;
    std::uint64_t n = linearSteps(t, s, stepT);
    if (stepT <= 0.0) return 0;  // t no longer grows: the single walk ends the segment
    n = std::min(n, linearSteps(d, dstep * s, stepD));
    n = std::min(n, linearSteps(px, ux * s, stepX));
    n = std::min(n, linearSteps(py, uy * s, stepY));
    n = std::min(n, linearSteps(o, ostep * s, stepO));
    n = std::min(n, linearSteps(FTotalDistance, s, stepTotal));
    if (n == 0) return 0;
    // A moving diameter (pressure along the segment) changes the spacing from dab to dab.
    // The run still holds while every spacing its diameters can give moves each accumulator
    // by the same step: the spacing's bounds over the run's diameters must give the steps
    // above. Only lengths that were tested are taken.
    const bool dMoves = stepD != 0.0 && !std::isnan(bp.diameterJitter);
    auto diameterAt = [&](std::uint64_t k) {
      return jitterDiameter(Single(double(d) + double(k) * stepD), 0.0f, bp.diameterJitter, dmin);
    };
    auto holds = [&](std::uint64_t m) {
      const Single dd1 = diameterAt(m - 1);
      Single sLo, sHi;
      if (!spacingRange(std::min(dd, dd1), std::max(dd, dd1), q, hardness, sLo, sHi)) return false;
      // x + f * s rounds to x + step for every s of the range: it does at both ends.
      auto same = [&](Single x, Single f, double step) {
        double got;
        return linearSteps(x, f * sLo, got) >= m && got == step &&
               linearSteps(x, f * sHi, got) >= m && got == step;
      };
      return same(t, 1.0f, stepT) && same(d, dstep, stepD) && same(px, ux, stepX) &&
             same(py, uy, stepY) && same(o, ostep, stepO) && same(FTotalDistance, 1.0f, stepTotal);
    };
    if (dMoves && !holds(n)) {
      // The longest run that holds, found by doubling and then halving. A run shorter than
      // the first probe is not worth its tests: the next dabs are stepped alone.
      constexpr std::uint64_t kFirstProbe = 16;
      if (n <= kFirstProbe || !holds(kFirstProbe)) {
        quietWait = kFirstProbe;
        return 0;
      }
      std::uint64_t good = kFirstProbe, bad = n;
      while (good * 2 < bad && holds(good * 2)) good *= 2;
      if (good * 2 < bad) bad = good * 2;
      while (bad - good > 1) {
        const std::uint64_t mid = good + (bad - good) / 2;
        (holds(mid) ? good : bad) = mid;
      }
      n = good;
    }
    // Dabs while the distance travelled is short of the segment.
    n = std::min(n, firstReaching(t, stepT, L, false, n));
    // The colour mixing must be at rest: the fade the same for the whole run and the colour
    // mixed after a dab the colour it starts from.
    if (rp.mixColor && n > 0) {
      const Single total1 = Single(FTotalDistance + stepTotal);
      const Byte fade = mixFade(total1);
      if (mixedColor(FDrawColor, total1).word() != FDrawColor.word()) return 0;
      std::uint64_t lo = 1, hi = n;  // the fade is monotone in the distance
      while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo + 1) / 2;
        if (mixFade(Single(FTotalDistance + double(mid) * stepTotal)) == fade)
          lo = mid;
        else
          hi = mid - 1;
      }
      n = lo;
    }
    // Every dab of the run must stay clear of the targets (a centre that is not finite stays
    // so, and a dab without area draws nothing).
    double lo, hiX, hiY;
    if (!sprayNowhere && n > 0 && q > 0.0f && std::isfinite(px) && std::isfinite(py)) {
      // The largest dab of the run (the diameter moves one way) gives the widest window.
      const Single ddMax = std::max(dd, diameterAt(n - 1));
      if (!dabWindow(ddMax, q, sprayReach * ddMax, lo, hiX, hiY)) return 0;
      std::uint64_t fx, ex, fy, ey;
      dabsWithin(px, stepX, lo, hiX, n, fx, ex);
      dabsWithin(py, stepY, lo, hiY, n, fy, ey);
      const std::uint64_t first = std::max(fx, fy), end = std::min(ex, ey);
      if (first < end) n = std::min(n, first);
    }
    if (n == 0) return 0;
    auto advance = [n](Single& v, double step) { v = Single(double(v) + double(n) * step); };
    advance(px, stepX);
    advance(py, stepY);
    advance(d, stepD);
    advance(o, stepO);
    advance(t, stepT);
    advance(FTotalDistance, stepTotal);
    drawsOwed += n;
    FDrawn = true;
    return n;
  };

  while (L > t) {
    Single dd, q, s = 0;
    bool quiet = false;  // the dab draws nothing, whatever its draws
    if (!FPlainDabWalk && drawFreeSpacing) {
      dd = jitterDiameter(d, 0.0f, bp.diameterJitter, dmin);
      q = bp.roundness - 0.0f * rj;
      quiet = sprayNowhere || !dabMayTouch(px, py, dd, q, sprayReach * dd);
      if (quiet) {
        s = DabSpacing(dd, q, hardness);
        if (quietWait > 0)
          --quietWait;
        else if (quietRun(dd, q, s) > 0)
          continue;
      }
    }
    if (quiet) {
      ++drawsOwed;  // stepped alone, at a binade's edge
    } else {
      payDraws();
      dd = jitterDiameter(d, DiameterJitterGenerator.Next(), bp.diameterJitter, dmin);
      const Single jv = SprayVJitterGenerator.Next();
      const Single ju = SprayUJitterGenerator.Next();
      const Single sv = (jv - 0.5f) * bp.sprayJitter;
      const Single su = (ju - 0.5f) * bp.sprayJitter;
      rp.x = px + (sv * pc + su * qc) * dd * 10;
      rp.y = py + (sv * ps + su * qs) * dd * 10;
      rp.diameter = dd;

      const Single jo = OpacityJitterGenerator.Next();
      const Single jr = RoundnessJitterGenerator.Next();
      q = rp.roundness = bp.roundness - jr * rj;
      const Single ja = AngleJitterGenerator.Next();

      if (FPlainDabWalk || dabMayTouch(rp.x, rp.y, dd, q, 0.0f)) {
        rp.opacity =
            floorToByte(o * (1.0f - jo * bp.opacityJitter * 0.01f) * 255.0f / 100.0f + 0.5f);
        rp.radian = a0 + ja * aj;
        rp.radsin = static_cast<Single>(std::sin(static_cast<double>(rp.radian)));
        rp.radcos = static_cast<Single>(std::cos(static_cast<double>(rp.radian)));
        if (rp.drawPattern) choosePattern(dd, q);
        RenderDab(rp);
        unionInto(FLineRect, FShapeRenderer.DrawRect());
      }
      s = DabSpacing(dd, q, hardness);
    }

    px += ux * s;
    py += uy * s;
    d += dstep * s;
    o += ostep * s;
    const Single tNext = t + s;
    FTotalDistance += s;
    FDrawn = true;
    ++FSingleSteps;
    updateMixedColor();
    // Past 2^24 pixels a Single no longer grows by the spacing; a wild packet must not hang
    // the stroke.
    if (tNext == t) {
      t = L;
      break;
    }
    t = tNext;
  }
  payDraws();
  FLastDrawDistance = t - L;
}

bool TStrokeManager::dabWindow(Single D, Single q, Single AReach, double& lo, double& hiX,
                               double& hiY) const {
  // The ellipse's box lies within D of the centre (roundness at most 1), the pattern's within
  // D * (1 + |q|) / 2; a percent and two pixels cover the rounding of the box, kFarSlack that of
  // a far centre.
  const double qa = std::isnan(q) ? 0.0 : std::fabs(double(q));
  const double reach = (double(D) * (1.0 + qa) + double(AReach)) * 1.01 + 2.0;
  if (!(reach < std::numeric_limits<double>::infinity())) return false;
  const Integer W =
      std::max(F8BitTarget ? F8BitTarget->Width() : 0, F32BitTarget ? F32BitTarget->Width() : 0);
  const Integer H =
      std::max(F8BitTarget ? F8BitTarget->Height() : 0, F32BitTarget ? F32BitTarget->Height() : 0);
  lo = -reach * kFarSlack - 1.0;
  hiX = (W + reach) * kFarSlack + 1.0;
  hiY = (H + reach) * kFarSlack + 1.0;
  return true;
}

bool TStrokeManager::dabMayTouch(Single x, Single y, Single D, Single q, Single AReach) const {
  // A centre that is not finite, or a dab without area (roundness not above 0), draws nothing.
  if (!std::isfinite(x) || !std::isfinite(y) || !(q > 0.0f)) return false;
  double lo, hiX, hiY;
  if (!dabWindow(D, q, AReach, lo, hiX, hiY)) return true;
  return x >= lo && y >= lo && x <= hiX && y <= hiY;
}

Byte TStrokeManager::mixFade(Single ATotal) const {
  const TBrushParam& bp = FBrushParam;
  Single Lx = bp.diameter * 50 * bp.colorMixInfluence;
  if (!(Lx > bp.diameter)) Lx = bp.diameter;
  Single e = (Lx - ATotal) / Lx;
  if (!(e > 0.0f)) e = 0;
  return floorToByte(e * 255.0f);
}

sBGRA TStrokeManager::mixedColor(sBGRA ADrawColor, Single ATotal) const {
  const TBrushParam& bp = FBrushParam;
  sBGRA c = FFirstDrawColor;
  const Cardinal fade = mixFade(ATotal);
  MixRGB(c, bp.color, static_cast<Byte>((255u - fade) & 255u));
  if (bp.colorMixIntensity > 0) {
    const auto& mix = FShapeRenderer.MixColor();
    Cardinal sb = 0, sg = 0, sr = 0;
    for (const sBGRA& S : mix) {
      const Cardinal ia = 255u - S.a;
      sb += (ADrawColor.b * ia + S.b * Cardinal(S.a)) / 255u;
      sg += (ADrawColor.g * ia + S.g * Cardinal(S.a)) / 255u;
      sr += (ADrawColor.r * ia + S.r * Cardinal(S.a)) / 255u;
    }
    sBGRA m = ADrawColor;
    m.b = static_cast<Byte>(sb / 4);
    m.g = static_cast<Byte>(sg / 4);
    m.r = static_cast<Byte>(sr / 4);
    MixRGB(c, m, floorToByte(bp.colorMixIntensity * 255.0f));
  }
  return c;
}

void TStrokeManager::updateMixedColor() {
  if (!TBrushParam::isTrue(FBrushParam.mixColor)) return;
  FDrawColor = mixedColor(FDrawColor, FTotalDistance);
}

}  // namespace vg
