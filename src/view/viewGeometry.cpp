/*
 * Converts between view pixels and paper pixels for a zoomed, turned and mirrored view, and moves
 * that view. The scale picks a mip level, and the centre and the two steps are Q15 values of that
 * level, so a scale change that crosses levels must rescale the centre as well. The steps are
 * derived from scale and angle, and view-to-paper conversion reads them, so they must be
 * recomputed after either changes. Paper-to-view conversion works from sine, cosine and zoom
 * instead. Zooming about a point reads the paper position with the old steps, changes the scale,
 * then solves for the new centre.
 */
#include "view/viewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vg {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Halves to the even neighbour (the default rounding mode).
std::int64_t nearest(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Saturates instead of wrapping. A Q15 value in 32 bits reaches just under 65536 level pixels, so
// a centre pushed further stops at that limit rather than jumping to the opposite side.
Integer clamp32(std::int64_t v) {
  return static_cast<Integer>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The largest |x| and |y| of the corners (+-a, +-b) turned by the angle.
void rotatedHalfExtents(double a, double b, double s, double c, double& ex, double& ey) {
  // Opposite corners differ only in sign, so two corners are enough for the absolute maximum.
  // Since both signs of b are tried, the result is the same for a turn by the negative angle.
  ex = std::max(std::fabs(a * c - b * s), std::fabs(a * c + b * s));
  ey = std::max(std::fabs(a * s + b * c), std::fabs(a * s - b * c));
}

}  // namespace

void zoomStepUp(Integer& AScale) {
  // The table ascends, so the first larger entry is the nearest one. A scale between entries works
  // too: 40000 goes up to 48000.
  for (Integer v : kZoomTable)
    if (v > AScale) {
      AScale = v;
      return;
    }
}

void zoomStepDown(Integer& AScale) {
  // Walks from the largest entry down, so the first smaller one is the nearest below: 40000 goes
  // to 36000.
  for (auto it = kZoomTable.rbegin(); it != kZoomTable.rend(); ++it)
    if (*it < AScale) {
      AScale = *it;
      return;
    }
}

Integer imageIndexForScale(Integer AScale) {
  std::int64_t s = AScale;
  Integer level = 0;
  // Doubles the scale until it passes 50 % or the last level is reached: 9000 becomes 18000, then
  // 36000, which gives level 2. The level limit also ends the loop for a scale of zero or less,
  // which doubling would never lift above 18000.
  while (s <= 18000 && level < kViewLevels - 1) {
    s *= 2;
    ++level;
  }
  return level;
}

sSize viewLevelSize(sSize APaper, Integer ALevel) {
  sSize s = APaper;
  // Rounding up keeps a positive side from reaching 0: 5 becomes 3, 2, 1 and stays 1. An empty
  // paper stays 0 x 0.
  for (Integer n = 0; n < ALevel; ++n) s = {(s.x + 1) / 2, (s.y + 1) / 2};
  return s;
}

TViewGeometry::TViewGeometry() { updateShift(); }

Single TViewGeometry::GetZoomLevel() const { return static_cast<Single>(FViewScale / 36000.0); }

Single TViewGeometry::GetZoomLevel(Integer AImageIndex) const {
  // With the shown level this is the zoom left for the blit: 9000 at level 2 gives 1, 12000 at
  // level 1 gives about 0.667, and the smallest scale 1125 at level 4 gives 0.5.
  return static_cast<Single>(FViewScale / 36000.0 * std::ldexp(1.0, AImageIndex));
}

bool TViewGeometry::isSimpleScale() const {
  // The four listed scales are 100 % divided by 2, 4, 8 and 16, so at their own level the
  // remaining zoom is exactly 1.
  return FViewScale == 2250 || FViewScale == 4500 || FViewScale == 9000 || FViewScale == 18000 ||
         FViewScale % kZoom100 == 0;
}

Integer TViewGeometry::step() const {
  return static_cast<Integer>(32768.0 / GetZoomLevel(GetImageIndex()));
}

void TViewGeometry::setAngle(Single ARad, Single ADegree) {
  FViewRad = ARad;
  FViewDegree = ADegree;
  // Quarter turns are exact, so the blit dispatch sees a sine or cosine of 0 there.
  const Single q = ADegree / 90.0f;
  // The test is on degrees, not radians, because a quarter turn in radians has no exact Single.
  // SetViewRad still gets here: the Single nearest to pi/2 converts to exactly 90 degrees.
  if (std::isfinite(q) && q == std::floor(q) && std::fabs(q) < 1e9f) {
    // Masking with 3 also wraps negative turns: -90 degrees gives q = -1 and k = 3, so the sine is
    // -1 and the cosine, one entry further on, is 0.
    const auto k = static_cast<std::int64_t>(q) & 3;
    static constexpr Single kSin[4] = {0, 1, 0, -1};
    FViewSin = kSin[k];
    FViewCos = kSin[(k + 1) & 3];
  } else {
    FViewSin = static_cast<Single>(std::sin(static_cast<double>(ARad)));
    FViewCos = static_cast<Single>(std::cos(static_cast<double>(ARad)));
  }
  updateShift();
}

void TViewGeometry::SetViewRad(Single ARad) {
  setAngle(ARad, static_cast<Single>(ARad * kRadToDeg));
}

void TViewGeometry::SetViewDegree(Single ADegree) {
  setAngle(static_cast<Single>(ADegree * kDegToRad), ADegree);
}

void TViewGeometry::updateShift() {
  const double z = GetZoomLevel(GetImageIndex());
  // The casts truncate toward zero. At 200 % and 90 degrees z is 2, so the sine step is 16384,
  // half a paper pixel per view pixel, and the cosine step is 0.
  FShiftSin = static_cast<Integer>(FViewSin / z * 32768.0);
  FShiftCos = static_cast<Integer>(FViewCos / z * 32768.0);
}

// ---------------------------------------------------------------------------------------
// Conversions

void TViewGeometry::q15Under(Integer dx, Integer dy, std::int64_t& X, std::int64_t& Y) const {
  // Expects offsets from the viewport centre that are already mirrored. The products need 64 bits:
  // an offset of 40000 times a step of 65536 no longer fits 32.
  X = FViewCenter.x + std::int64_t{dx} * FShiftCos - std::int64_t{dy} * FShiftSin;
  Y = FViewCenter.y + std::int64_t{dx} * FShiftSin + std::int64_t{dy} * FShiftCos;
}

TPointF TViewGeometry::ViewPos2PaperPos(TPoint AViewPos, Integer AImageIndex) const {
  // The half is an integer division, matching the blitters' W/2, so an odd viewport width has the
  // same centre pixel in both.
  Integer dx = AViewPos.x - FViewportSize.x / 2;
  if (FViewFlipHorizontal) dx = -dx;
  const Integer dy = AViewPos.y - FViewportSize.y / 2;
  std::int64_t X, Y;
  q15Under(dx, dy, X, Y);
  // Removes the Q15 scale and changes level in one division. With level 1 shown and level 0 asked
  // for, d is 2^14, so 65536 (two level-1 pixels) becomes 4 paper pixels.
  const double d = std::ldexp(1.0, 15 - GetImageIndex() + AImageIndex);
  return {static_cast<Single>(X / d), static_cast<Single>(Y / d)};
}

TPointF TViewGeometry::ViewPos2PaperPos(TPointF AViewPos, Integer AImageIndex) const {
  Single dx = AViewPos.x - static_cast<Single>(FViewportSize.x / 2);
  if (FViewFlipHorizontal) dx = -dx;
  const Single dy = AViewPos.y - static_cast<Single>(FViewportSize.y / 2);
  // The arithmetic here is Single throughout. Its 24-bit precision starts rounding off the low
  // bits of the centre beyond 512 level pixels, so results can differ slightly from the integer
  // overload.
  const auto sc = static_cast<Single>(FShiftCos), ss = static_cast<Single>(FShiftSin);
  const Single X = static_cast<Single>(FViewCenter.x) + dx * sc - dy * ss;
  const Single Y = static_cast<Single>(FViewCenter.y) + dx * ss + dy * sc;
  const auto d = static_cast<Single>(std::ldexp(1.0, 15 - GetImageIndex() + AImageIndex));
  return {X / d, Y / d};
}

TPoint TViewGeometry::ViewPos2PaperPosFloor(TPoint AViewPos, Integer AImageIndex) const {
  Integer dx = AViewPos.x - FViewportSize.x / 2;
  if (FViewFlipHorizontal) dx = -dx;
  const Integer dy = AViewPos.y - FViewportSize.y / 2;
  std::int64_t X, Y;
  q15Under(dx, dy, X, Y);
  const double d = std::ldexp(1.0, 15 - GetImageIndex() + AImageIndex);
  // Floor rather than a plain cast, so -0.5 lands in pixel -1 and not in pixel 0 inside the paper.
  return {clamp32(static_cast<std::int64_t>(std::floor(X / d))),
          clamp32(static_cast<std::int64_t>(std::floor(Y / d)))};
}

TPointF TViewGeometry::PaperPos2ViewPos(TPointF APaperPos, Integer AImageIndex) const {
  // Brings the position to Q15 of the shown level, the unit of FViewCenter, before the two are
  // subtracted.
  const double m = std::ldexp(1.0, 15 - GetImageIndex() + AImageIndex);
  const double X = APaperPos.x * m - FViewCenter.x;
  const double Y = APaperPos.y * m - FViewCenter.y;
  const double z = GetZoomLevel(GetImageIndex());
  // The inverse turn, scaled by the zoom. It does not use the truncated Q15 steps, so a round trip
  // through both conversions may be off by a small fraction. The mirror comes last here because
  // the opposite direction applies it first.
  double u = (X * FViewCos + Y * FViewSin) * z / 32768.0;
  const double v = (-X * FViewSin + Y * FViewCos) * z / 32768.0;
  if (FViewFlipHorizontal) u = -u;
  return {static_cast<Single>(u + FViewportSize.x / 2),
          static_cast<Single>(v + FViewportSize.y / 2)};
}

TPoint TViewGeometry::PaperPos2ViewPosFloor(TPointF APaperPos, Integer AImageIndex) const {
  const double m = std::ldexp(1.0, 15 - GetImageIndex() + AImageIndex);
  const double X = APaperPos.x * m - FViewCenter.x;
  const double Y = APaperPos.y * m - FViewCenter.y;
  const double z = GetZoomLevel(GetImageIndex());
  auto u = static_cast<std::int64_t>(std::floor((X * FViewCos + Y * FViewSin) * z / 32768.0));
  const auto v =
      static_cast<std::int64_t>(std::floor((-X * FViewSin + Y * FViewCos) * z / 32768.0));
  // The floor is taken before the mirror: an offset of 2.3 becomes 2 and then -2, not -3.
  if (FViewFlipHorizontal) u = -u;
  return {clamp32(u + FViewportSize.x / 2), clamp32(v + FViewportSize.y / 2)};
}

TPoint TViewGeometry::PaperPos2ViewPos(TPoint APaperPos, Integer AImageIndex) const {
  return PaperPos2ViewPosFloor(
      TPointF{static_cast<Single>(APaperPos.x), static_cast<Single>(APaperPos.y)}, AImageIndex);
}

sBox TViewGeometry::ViewBox2PaperBox(const sBox& AViewBox, Integer AImageIndex) const {
  const TPoint c[4] = {{AViewBox.x, AViewBox.y},
                       {AViewBox.x + AViewBox.w, AViewBox.y},
                       {AViewBox.x, AViewBox.y + AViewBox.h},
                       {AViewBox.x + AViewBox.w, AViewBox.y + AViewBox.h}};
  Single x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A turned box has its extremes at different corners depending on the angle, so all four are
  // converted. The first corner seeds the bounds, as starting from 0 would wrongly pull the origin
  // into the box.
  for (Integer k = 0; k < 4; ++k) {
    const TPointF p = ViewPos2PaperPos(c[k], AImageIndex);
    x0 = k == 0 ? p.x : std::min(x0, p.x);
    y0 = k == 0 ? p.y : std::min(y0, p.y);
    x1 = k == 0 ? p.x : std::max(x1, p.x);
    y1 = k == 0 ? p.y : std::max(y1, p.y);
  }
  const auto l = static_cast<Integer>(std::floor(x0)) - 5;
  const auto t = static_cast<Integer>(std::floor(y0)) - 5;
  const auto r = static_cast<Integer>(std::ceil(x1)) + 5;
  const auto b = static_cast<Integer>(std::ceil(y1)) + 5;
  return {l, t, r - l, b - t};
}

sBox TViewGeometry::PaperBox2ViewBox(const sBox& APaperBox, Integer AImageIndex) const {
  const auto fx = [](Integer v) { return static_cast<Single>(v); };
  const TPointF c[4] = {{fx(APaperBox.x), fx(APaperBox.y)},
                        {fx(APaperBox.x + APaperBox.w), fx(APaperBox.y)},
                        {fx(APaperBox.x), fx(APaperBox.y + APaperBox.h)},
                        {fx(APaperBox.x + APaperBox.w), fx(APaperBox.y + APaperBox.h)}};
  Single x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (Integer k = 0; k < 4; ++k) {
    const TPointF p = PaperPos2ViewPos(c[k], AImageIndex);
    x0 = k == 0 ? p.x : std::min(x0, p.x);
    y0 = k == 0 ? p.y : std::min(y0, p.y);
    x1 = k == 0 ? p.x : std::max(x1, p.x);
    y1 = k == 0 ? p.y : std::max(y1, p.y);
  }
  const auto l = static_cast<Integer>(std::floor(x0 - 5));
  const auto t = static_cast<Integer>(std::floor(y0 - 5));
  const auto r = static_cast<Integer>(std::ceil(x1 + 5));
  const auto b = static_cast<Integer>(std::ceil(y1 + 5));
  return {l, t, r - l, b - t};
}

TPoint TViewGeometry::GetViewCenterPaperPos() const {
  // This view point has zero offset, so the result is the floored centre whatever the angle or
  // mirror.
  return ViewPos2PaperPosFloor({FViewportSize.x / 2, FViewportSize.y / 2}, 0);
}

// ---------------------------------------------------------------------------------------
// Zoom

void TViewGeometry::centreFrom(std::int64_t Px, std::int64_t Py, Integer dx, Integer dy, double f) {
  // Solves q15Under for the centre: the paper point, rescaled by f to the new level, less the
  // offset turned by the current steps. updateShift must therefore have run for the new scale.
  FViewCenter.x = clamp32(
      nearest(Px * f - static_cast<double>(dx) * FShiftCos + static_cast<double>(dy) * FShiftSin));
  FViewCenter.y = clamp32(
      nearest(Py * f - static_cast<double>(dx) * FShiftSin - static_cast<double>(dy) * FShiftCos));
}

bool TViewGeometry::stepZoom(bool AIn, Integer cx, Integer cy) {
  if (!(AIn ? CanZoomIn() : CanZoomOut())) return false;
  const Integer i0 = GetImageIndex();
  // Reflects cx about the viewport centre, which negates dx as the conversions do for a mirrored
  // view.
  if (FViewFlipHorizontal) cx = 2 * (FViewportSize.x / 2) - cx;
  const Integer dx = cx - FViewportSize.x / 2, dy = cy - FViewportSize.y / 2;
  std::int64_t Px, Py;
  // Must come before the scale changes, since it needs the old steps and centre.
  q15Under(dx, dy, Px, Py);
  if (AIn)
    zoomStepUp(FViewScale);
  else
    zoomStepDown(FViewScale);
  updateShift();
  // The factor follows the level change: from 18000 to 24000 the level drops from 1 to 0, f is 2
  // and the Q15 coordinates double.
  centreFrom(Px, Py, dx, dy, std::ldexp(1.0, i0 - GetImageIndex()));
  return true;
}

void TViewGeometry::ZoomReset() {
  const double zoom = GetZoomLevel();
  const Integer i = GetImageIndex();
  const double z = GetZoomLevel(i);
  auto reset = [&](Integer& c, Integer e) {
    if (i == 0 && zoom > 1.0) {
      // Level 0 already has full-size pixels, so a centre on the paper stays as it is. Only the
      // distance beyond an edge shrinks: at 400 % on a paper 100 wide, a centre at 140 moves to
      // 110.
      const std::int64_t E = std::int64_t{e} * 32768;
      if (c < 0)
        c = clamp32(nearest(c / zoom));
      else if (c >= E)
        c = clamp32(nearest((c - E) / zoom) + E);
    } else {
      const std::int64_t E = std::int64_t{e} << (15 - i);
      if (c < 0 || c >= E)
        c = clamp32(nearest(c * z));
      else
        c = clamp32(std::int64_t{c} << i);
    }
  };
  reset(FViewCenter.x, FPaperSize.x);
  reset(FViewCenter.y, FPaperSize.y);
  FViewScale = kZoom100;
  // At 100 % the level is 0 and the remaining zoom is 1, so these are the values updateShift would
  // compute.
  FShiftSin = static_cast<Integer>(FViewSin * 32768.0);
  FShiftCos = static_cast<Integer>(FViewCos * 32768.0);
}

namespace {

// The fit of the rotated paper into the viewport less the margin: numerator and denominator.
void fitRatio(const TViewGeometry& g, Integer AMargin, Integer& num, Integer& den) {
  const Integer W = g.FViewportSize.x - AMargin, H = g.FViewportSize.y - AMargin;
  const Single s = std::fabs(g.FViewSin), c = std::fabs(g.FViewCos);
  const auto pw = static_cast<Single>(g.FPaperSize.x), ph = static_cast<Single>(g.FPaperSize.y);
  const Single rw = c * pw + s * ph;
  const Single rh = s * pw + c * ph;
  // Compares the two ratios without dividing. For a 1024 x 768 viewport, margin 24 and an unturned
  // 2000 x 1000 paper, 744 * 2000 exceeds 1000 * 1000, so the width decides and the ratio is 1000
  // / 2000.
  if (static_cast<Single>(H) * rw > static_cast<Single>(W) * rh) {
    num = W;
    den = static_cast<Integer>(rw + 0.5f);
  } else {
    num = H;
    den = static_cast<Integer>(rh + 0.5f);
  }
}

}  // namespace

std::optional<Integer> TViewGeometry::ZoomAutoScale(bool zin) const {
  if (FPaperSize.x < 1 || FPaperSize.y < 1) return std::nullopt;
  Integer num = 0, den = 0;
  fitRatio(*this, 24, num, den);
  if (!zin && num > den) num = den = 1;
  if (den <= 0) return std::nullopt;
  // The result is neither snapped to the zoom table nor limited to the zoom range; ChangeZoom does
  // the limiting.
  return static_cast<Integer>(
      std::clamp(std::trunc(num * 36000.0 / den), double{INT32_MIN}, double{INT32_MAX}));
}

bool TViewGeometry::CanZoomAuto() const {
  if (FPaperSize.x < 1 || FPaperSize.y < 1) return false;
  Integer num = 0, den = 0;
  fitRatio(*this, 80, num, den);
  // Cross-multiplied in 64 bits, so the comparison is exact and cannot overflow.
  return std::int64_t{num} * 36000 != std::int64_t{den} * FViewScale;
}

void TViewGeometry::ChangeZoom(Integer AScale) {
  const Integer i0 = GetImageIndex();
  FViewScale = std::clamp(AScale, kZoomMin, kZoomMax);
  const Integer i1 = GetImageIndex();
  updateShift();
  // Going from 36000 to 18000 moves from level 0 to 1, so f is 0.5 and the centre names the same
  // paper point in the halved image.
  const double f = std::ldexp(1.0, i0 - i1);
  FViewCenter = {clamp32(nearest(FViewCenter.x * f)), clamp32(nearest(FViewCenter.y * f))};
}

// ---------------------------------------------------------------------------------------
// Keeping the view sane

void TViewGeometry::clampViewCenter() {
  const sSize m = levelSize();
  const double s = FViewSin, c = FViewCos;
  double ex, ey;
  rotatedHalfExtents(m.x / 2, m.y / 2, s, c, ex, ey);
  const double z = GetZoomLevel(GetImageIndex());
  // The furthest the centre may lie from the image's centre along a view axis: half the turned
  // image plus half the viewport, in level pixels. An unturned image 1000 wide in an 800 viewport
  // at z = 1 allows 900, where the edges just meet.
  const double Fx = (ex + (FViewportSize.x / 2) / z) * 32768.0;
  const double Fy = (ey + (FViewportSize.y / 2) / z) * 32768.0;
  const double G = FViewCenter.x - m.x * 16384.0, K = FViewCenter.y - m.y * 16384.0;
  // Turns the offset from the image's centre into view axes, where the limits form an upright box.
  double I = G * c + K * s, J = -G * s + K * c;
  // Returning early keeps a valid centre bit for bit; turning it there and back would add
  // rounding.
  if (I >= -Fx && I <= Fx && J >= -Fy && J <= Fy) return;
  I = std::clamp(I, -Fx, Fx);
  J = std::clamp(J, -Fy, Fy);
  FViewCenter.x = clamp32(static_cast<std::int64_t>(std::floor(I * c - J * s + m.x * 16384.0)));
  FViewCenter.y = clamp32(static_cast<std::int64_t>(std::floor(I * s + J * c + m.y * 16384.0)));
}

void TViewGeometry::adjustViewCenter() {
  if (!isSimpleScale() || GetZoomLevel() > 1.0f) return;
  // At these scales z is 1, so a is 32768, one whole level pixel. The division below truncates
  // toward zero, so -1.5 pixels snaps to -1.
  const auto a = static_cast<Integer>(32768.0 / GetZoomLevel(GetImageIndex()));
  if (a <= 0) return;
  FViewCenter = {a * (FViewCenter.x / a), a * (FViewCenter.y / a)};
}

void TViewGeometry::MoveToCenter() {
  // Half the paper in Q15 is a shift by 14, less one per level: 1000 at level 1 gives 1000 << 13,
  // which is pixel 250 of a level 500 wide.
  const Integer sh = 14 - GetImageIndex();
  FViewCenter = {clamp32(std::int64_t{FPaperSize.x} << sh),
                 clamp32(std::int64_t{FPaperSize.y} << sh)};
  adjustViewCenter();
}

// ---------------------------------------------------------------------------------------
// Viewport and scroll bars

SViewportSetup TViewGeometry::viewportSetup(sSize AClient, bool AShowScrollBar, Integer ABarWidth,
                                            Integer ABarHeight) const {
  SViewportSetup r;
  r.barsVisible = AShowScrollBar;
  r.viewport = AShowScrollBar ? sSize{AClient.x - ABarWidth, AClient.y - ABarHeight} : AClient;
  const sSize m = levelSize();
  const double z = GetZoomLevel(GetImageIndex());
  const double a = std::trunc((m.x / 2) * z), b = std::trunc((m.y / 2) * z);
  const double s = FViewSin, c = FViewCos;
  double Bx, By;
  rotatedHalfExtents(a, b, s, c, Bx, By);
  const double G = FViewCenter.x - m.x * 16384.0, K = FViewCenter.y - m.y * 16384.0;
  // The centre's offset from the image's centre in view pixels, along the view's own axes, so the
  // bars follow the screen and not the turned paper.
  double Ox = (G * c + K * s) * z / 32768.0;
  if (FViewFlipHorizontal) Ox = -Ox;
  const double Oy = -(G * s - K * c) * z / 32768.0;
  auto bar = [](Integer page, double B, double O) {
    SScrollBarSetup sb;
    sb.PageSize = page;
    sb.SmallChange = 20;
    sb.LargeChange = static_cast<Integer>(static_cast<std::int16_t>(page));
    sb.Min = 0;
    // Leaves room to scroll the image just out of sight on both sides, matching clampViewCenter.
    // With B = 500 and a page of 800, Max is 2600, a centred view sits at 900 and the far end is
    // 1800, which is Max less the page.
    sb.Max = std::max<Integer>(0, clamp32(static_cast<std::int64_t>(std::ceil(2 * B)) + 2 * page));
    sb.Position = clamp32(static_cast<std::int64_t>(std::floor(B + page * 0.5 + O + 0.5)));
    return sb;
  };
  r.horz = bar(r.viewport.x, Bx, Ox);
  r.vert = bar(r.viewport.y, By, Oy);
  return r;
}

Integer TViewGeometry::scrollShift(const SScrollBarSetup& ABar, Integer ANewPos) {
  // A bar's thumb covers a page, so its last usable position is Max - PageSize. With Max 2600,
  // page 800 and position 900, a request for 2000 gives a shift of 900.
  return std::min(ANewPos, ABar.Max - ABar.PageSize) - ABar.Position;
}

void TViewGeometry::shiftCenter(Integer AShiftX, Integer AShiftY) {
  const Integer dx = FViewFlipHorizontal ? -AShiftX : AShiftX;
  // The same turn as q15Under, applied to a shift: 10 view pixels at 200 % unturned add 10 *
  // 16384, or 5 paper pixels. No limit is applied here apart from the 32-bit saturation.
  FViewCenter.x =
      clamp32(FViewCenter.x + std::int64_t{dx} * FShiftCos - std::int64_t{AShiftY} * FShiftSin);
  FViewCenter.y =
      clamp32(FViewCenter.y + std::int64_t{dx} * FShiftSin + std::int64_t{AShiftY} * FShiftCos);
}

}  // namespace vg
