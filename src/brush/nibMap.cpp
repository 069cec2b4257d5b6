/*
 * Samples a nib's outline and profile on a grid finer than or equal to the pixels and stores a
 * density for each cell. A build first fixes the box, centre, sampling rate and allocation, then
 * fills the distance and coverage arrays, and finally combines them through the grade table into
 * the density array that lookups read. The enable flag drops before a rebuild and returns only
 * when the density step succeeds, so a failed build is never taken for a current one. Image nibs
 * can also reuse earlier distance and coverage samples.
 */
#include "brush/nibMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "brush/penShape.h"
#include "core/channel.h"
#include "core/scaleImage.h"

namespace vg {

namespace {

constexpr fixp kHalf = 32768;
// A map's half extent may pass the largest radius by the ellipse margin and the rounding.
constexpr Int64 kMaxHalfExtent = kMaxNibMapRadius + 4 * kFixOne;
// The cells of the radius and area maps that buildImage keeps together (32 MB).
constexpr std::size_t kMaxKeptImageCells = std::size_t(1) << 23;

Int64 absl(Int64 v) { return v < 0 ? -v : v; }

// Area of the convex polygon p (n corners) cut by the half-plane nx·X + ny·Y ≤ c.
double clippedArea(const std::array<double, 8>& box, double nx, double ny, double c) {
  std::array<double, 10> out{};  // at most 5 corners
  int m = 0;
  for (int i = 0; i < 4; ++i) {
    const double ax = box[2 * i], ay = box[2 * i + 1];
    const double bx = box[(2 * i + 2) % 8], by = box[(2 * i + 3) % 8];
    // Signed distances of the edge's two ends from the line; negative or zero is the side that is
    // kept.
    const double fa = nx * ax + ny * ay - c, fb = nx * bx + ny * by - c;
    if (fa <= 0) {
      out[2 * m] = ax;
      out[2 * m + 1] = ay;
      ++m;
    }
    // Both signs are strict, so a corner lying exactly on the line is added once by the test above
    // and not again as a crossing. With fa = -1 and fb = 3 the cut lies a quarter of the way along
    // the edge.
    if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
      const double t = fa / (fa - fb);
      out[2 * m] = ax + (bx - ax) * t;
      out[2 * m + 1] = ay + (by - ay) * t;
      ++m;
    }
  }
  // Shoelace sum over the kept corners. With none left the loop does not run, so the modulo by m
  // is never reached and the area is 0.
  double area = 0;
  for (int i = 0; i < m; ++i) {
    const int k = (i + 1) % m;
    area += out[2 * i] * out[2 * k + 1] - out[2 * k] * out[2 * i + 1];
  }
  return std::fabs(area) * 0.5;
}

// calcDistance: the distance of (x, y) in Single, raw 16.16 in raw, normalised by invR.
Integer calcDistance(fixp x, fixp y, Single invR, Integer& raw) {
  // Scaled to pixels before squaring, then back to 16.16. A point at (3, 4) px with invR 0.1 gives
  // raw 5 px and the result 32768, half way to the rim.
  const Single fx = static_cast<Single>(x) / 65536.0f, fy = static_cast<Single>(y) / 65536.0f;
  const Single d = std::sqrt(fx * fx + fy * fy) * 65536.0f;
  raw = roundToInt(d);
  return roundToInt(Single(d * invR));
}

}  // namespace

fixp quantizeRadius(fixp r) {
  // The mask clears the bits below the step: 10.7 px becomes 10.5. Nearby radii thus fall on one
  // value and can share a built map.
  if (r >= 10 * kFixOne) return r & ~(kHalf - 1);
  if (r >= 3 * kFixOne) return r & ~(16384 - 1);
  return std::max<fixp>(r & ~(8192 - 1), 4096);
}

Integer chooseNibMapRate(Integer m) {
  if (m <= 2) return 2;
  if (m == 3) return 3;
  // Small nibs get the finest grids: 4 to 6 px take rate 5 and 7 px takes 4. In the next case 8 to
  // 25 px take 2 and 26 to 49 px take 1.
  if (m <= 7) return std::min(30 / m, 5);
  if (m <= 49) return std::min(50 / m, 2);
  return 1;
}

Integer pixelCoverage(fixp x, fixp y, fixp d, fixp hw, fixp hh, fixp R) {
  const Int64 ax = absl(x), ay = absl(y);
  // Close to an axis the rim is treated as square to it, so coverage is a plain one-dimensional
  // overlap. With R and ax both 10 px and hw half a pixel, e is half a pixel out of one and the
  // share is 32768.
  if (ax >= ay && (ay < 4096 || 200 * ay < ax)) {
    const Int64 e = Int64(R) + hw - ax;
    if (e <= 0) return 0;
    if (e >= 2 * Int64(hw)) return kFixOne;
    return fixDiv(static_cast<Integer>(e), 2 * hw);
  }
  if (ax < ay && (ax < 4096 || 200 * ax < ay)) {
    const Int64 e = Int64(R) + hh - ay;
    if (e <= 0) return 0;
    if (e >= 2 * Int64(hh)) return kFixOne;
    return fixDiv(static_cast<Integer>(e), 2 * hh);
  }
  // The rim as the line n·p = R with n the direction of (x, y); the box's share on the
  // origin's side. Computed in double: the share does not depend on the scale.
  const double fx = x / 65536.0, fy = y / 65536.0, fw = hw / 65536.0, fh = hh / 65536.0;
  const double len = d > 0 ? d / 65536.0 : std::hypot(fx, fy);
  if (len <= 0 || fw <= 0 || fh <= 0) return 0;
  const double nx = fx / len, ny = fy / len, c = R / 65536.0;
  // The box projected on the direction n reaches this far each way about its centre; boxes wholly
  // on one side of the rim are settled without clipping.
  const double nearest = len - std::fabs(nx) * fw - std::fabs(ny) * fh;
  const double farthest = len + std::fabs(nx) * fw + std::fabs(ny) * fh;
  if (nearest >= c) return 0;
  if (farthest <= c) return kFixOne;
  const std::array<double, 8> box{fx - fw, fy - fh, fx + fw, fy - fh,
                                  fx + fw, fy + fh, fx - fw, fy + fh};
  const double share = clippedArea(box, nx, ny, c) / (4 * fw * fh);
  return static_cast<Integer>(std::lround(std::clamp(share, 0.0, 1.0) * 65536.0));
}

// The arrays are initialised before the first build because setupSize allocates into them.
CPenShape::CPenShape(const CGradeMapObj* map) : mapObj(map) {
  initDynArray2D(shapeAry);
  initDynArray2D(areaAry);
  initDynArray2D(dataAry);
  buildRound(10);
}

CPenShape::~CPenShape() {
  freeDynArray2D(shapeAry);
  freeDynArray2D(areaAry);
  freeDynArray2D(dataAry);
}

bool CPenShape::switchAreaMap(bool sw) {
  if (enbAreaMap == sw) return false;
  enbAreaMap = sw;
  // Nothing is rebuilt here; clearing the flag makes the next build call skip its early return and
  // compute the maps with the new setting.
  enable = false;
  return true;
}
bool CPenShape::switchRadiusMap(bool sw) {
  if (enbRadiusMap == sw) return false;
  enbRadiusMap = sw;
  enable = false;
  return true;
}
bool CPenShape::switchGradeMap(bool sw) {
  if (enbGradeMap == sw) return false;
  enbGradeMap = sw;
  enable = false;
  return true;
}

void CPenShape::updateGradeMap() { buildDataMap(); }

// Lays out the grid for a box of half extents hx, hy. For a turned box these are the picture's
// unzoomed half extents, and radius, fsin and fcos must already be set.
bool CPenShape::setupSize(fixp hx, fixp hy, bool turned) {
  szRreq = {hx, hy};
  Int64 sx = hx, sy = hy;
  if (turned) {
    // For an image nib the whole part of radius is the zoom in percent: a 64 px half extent at 50
    // becomes 32 px.
    const Int64 zx = Int64(hx) * (radius / kFixOne) / 100,
                zy = Int64(hy) * (radius / kFixOne) / 100;
    auto turnX = [&](Int64 px, Int64 py) { return (px * fcos + py * fsin) >> 16; };
    auto turnY = [&](Int64 px, Int64 py) { return (py * fcos - px * fsin) >> 16; };
    // Two corners are enough, since the other two are their negatives and have the same absolute
    // values.
    sx = std::max(absl(turnX(zx, zy)), absl(turnX(zx, -zy)));
    sy = std::max(absl(turnY(zx, zy)), absl(turnY(zx, -zy)));
    // Rounded up to a multiple of 8 raw units, so the box never shrinks here.
    sx = (sx + 7) & ~Int64(7);
    sy = (sy + 7) & ~Int64(7);
  }
  // Checked while still 64-bit, before the values are narrowed to Integer.
  if (sx < 0 || sy < 0 || sx > kMaxHalfExtent || sy > kMaxHalfExtent) return false;
  szR = {static_cast<Integer>(sx), static_cast<Integer>(sy)};
  center = {kHalf, kHalf};
  penRect = {center.x - szR.x, center.y - szR.y, center.x + szR.x, center.y + szR.y};
  const Integer x0 = fixFloor(penRect.x0), x1 = fixCeil(penRect.x1);
  const Integer y0 = fixFloor(penRect.y0), y1 = fixCeil(penRect.y1);
  isize = {x1 - x0, y1 - y0};
  // Shifts by whole pixels so the grid starts at 0 and the centre keeps its fraction. A half
  // extent of 2 px spans -1.5 to 2.5, giving 5 pixels and a centre at 2.5; at rate 5 that is 25
  // cells.
  if (x0 < 0) {
    center.x -= x0 * kFixOne;
    penRect.x0 -= x0 * kFixOne;
    penRect.x1 -= x0 * kFixOne;
  }
  if (y0 < 0) {
    center.y -= y0 * kFixOne;
    penRect.y0 -= y0 * kFixOne;
    penRect.y1 -= y0 * kFixOne;
  }
  rate = chooseNibMapRate(std::max(isize.x, isize.y));
  zsize = {isize.x * rate, isize.y * rate};
  for (SDynArray2D* a : {&shapeAry, &areaAry, &dataAry}) {
    if (!allocDynArray2D(*a, 4, zsize.x, zsize.y)) return false;
    fillDynArray2D(*a, 0);
  }
  return true;
}

// The arrays must match zsize exactly, because both the fills and the lookups use it as their row
// stride.
bool CPenShape::isMapReady() const {
  for (const SDynArray2D* a : {&shapeAry, &areaAry, &dataAry})
    if (a->ptr == nullptr || a->size.x != zsize.x || a->size.y != zsize.y) return false;
  return zsize.x > 0 && zsize.y > 0;
}

// Offset of the middle of cell j from the nib centre: at rate 2 with the centre at 2.5 px, cell 5
// lies at 2.75 - 2.5 = 0.25 px.
fixp CPenShape::cellOffsetX(Integer j) const {
  const fixp s = kFixOne / rate;
  return j * s + s / 2 - center.x;
}
fixp CPenShape::cellOffsetY(Integer i) const {
  const fixp s = kFixOne / rate;
  return i * s + s / 2 - center.y;
}

// Keeps the angle in two forms: fixed-point sine and cosine for the per-cell turns, radians for
// the floating-point ellipse set-up.
void CPenShape::setAngle(Integer deg) {
  degree = deg;
  radian = static_cast<Single>(deg) * std::numbers::pi_v<Single> / 180.0f;
  fsin = floatToFix(std::sin(radian));
  fcos = floatToFix(std::cos(radian));
}

bool CPenShape::buildRound(fixp r) {
  r = quantizeRadius(r);
  // Compared after quantising, so a small change of radius that lands on the same step costs
  // nothing.
  if (enable && r == radius && flatrate == 100) return true;
  if (Int64(r) * 2 > Int64(kMaxNibMapRadius) * 2) return false;
  enable = false;
  radius = r;  // an unturned box reads no zoom
  if (!setupSize(r, r, false)) return false;
  flatrate = 100;
  degree = 0;
  radian = 0;
  fsin = 0;
  fcos = kFixOne;
  buildRoundMaps();
  enable = buildDataMap();
  return enable;
}

void CPenShape::buildRoundMaps() {
  const Single R = fixToFloat(szR.x);
  const Single invR = R > 0 ? 1.0f / R : 0.0f;
  auto* rad = static_cast<Integer*>(shapeAry.ptr);
  auto* area = static_cast<Integer*>(areaAry.ptr);
  for (Integer i = 0; i < zsize.y; ++i)
    for (Integer j = 0; j < zsize.x; ++j) {
      const fixp x = cellOffsetX(j), y = cellOffsetY(i);
      Integer d = 0;
      const std::size_t k = std::size_t(i) * zsize.x + j;
      rad[k] = calcDistance(x, y, invR, d);
      // With the area map off each cell counts as fully covered, so the density passes through
      // buildDataMap unscaled.
      area[k] = enbAreaMap ? pixelCoverage(x, y, d, kHalf, kHalf, radius) : kFixOne;
    }
}

bool CPenShape::setupEllipse(fixp r, Integer flt, Integer deg) {
  // Flatness is a divisor further on, here and in buildEllipseMaps, so it must not be 0.
  if (flt <= 0) flt = 1;
  radius = r;
  flatrate = flt;
  setAngle(deg);
  SEllipseParam& e = elps;
  e.a = fixToFloat(r);
  e.Flat = static_cast<Single>(flt) / 100.0f;
  e.b = e.a * e.Flat;
  e.rad = radian;
  e.sn = std::sin(radian);
  e.cn = std::cos(radian);
  const Single a2 = e.a * e.a, b2 = e.b * e.b;
  // Coefficients of the turned ellipse AA·x² + BB·x·y + CC·y² = DD, from which w and h are the
  // half extents of its upright bounding box. For a = 10, b = 5 at 90 degrees AA is 100 and CC is
  // 25, so w is 5 and h is 10.
  e.AA = a2 * e.sn * e.sn + b2 * e.cn * e.cn;
  e.BB = 2 * (a2 - b2) * e.sn * e.cn;
  e.CC = a2 * e.cn * e.cn + b2 * e.sn * e.sn;
  e.DD = a2 * b2;
  e.det = 4 * e.AA * e.CC - e.BB * e.BB;
  e.w = e.det > 0 ? std::sqrt(4 * e.CC * e.DD / e.det) : e.a;
  e.h = e.det > 0 ? std::sqrt(4 * e.AA * e.DD / e.det) : e.a;
  e.IR = e.a > 0 ? 1.0f / e.a : 0.0f;
  e.IFlat = 1.0f / e.Flat;
  // The two extra pixels per side are the margin that kMaxHalfExtent leaves room for above the
  // largest radius.
  return setupSize(floatToFix(e.w) + 2 * kFixOne, floatToFix(e.h) + 2 * kFixOne, false);
}

bool CPenShape::buildEllipse(fixp r, Integer flt, Integer deg) {
  r = quantizeRadius(r);
  if (enable && r == radius && flt == flatrate && deg == degree) return true;
  // Refused before enable is cleared, so the previous maps remain usable.
  if (r > kMaxNibMapRadius) return false;
  enable = false;
  if (!setupEllipse(r, flt, deg)) return false;
  buildEllipseMaps();
  enable = buildDataMap();
  return enable;
}

void CPenShape::buildEllipseMaps() {
  const Single R = fixToFloat(radius);
  const Single invR = R > 0 ? 1.0f / R : 0.0f;
  // Stretch for the short axis: turning a cell into the nib's own axes and scaling v by 100 /
  // flatrate makes the ellipse a circle of the long radius. At flatrate 50, a point 5 px out on
  // the short axis of a 10 px nib is measured as 10 px, on the rim.
  const fixp k = fixDiv(100, flatrate);
  auto* rad = static_cast<Integer*>(shapeAry.ptr);
  auto* area = static_cast<Integer*>(areaAry.ptr);
  for (Integer i = 0; i < zsize.y; ++i)
    for (Integer j = 0; j < zsize.x; ++j) {
      const fixp x = cellOffsetX(j), y = cellOffsetY(i);
      const fixp u = fixMul(x, fcos) - fixMul(y, fsin);
      const fixp v = fixMul(fixMul(x, fsin) + fixMul(y, fcos), k);
      Integer d = 0;
      const std::size_t c = std::size_t(i) * zsize.x + j;
      rad[c] = calcDistance(u, v, invR, d);
      area[c] = enbAreaMap ? pixelCoverage(u, v, d, kHalf, kHalf, radius) : kFixOne;
    }
}

// Starts each cell at distance 1, so a cell that is not written afterwards gets the rim density.
void CPenShape::resetRadiusMap() {
  const Integer one = kFixOne;
  setAllDynArray2D(shapeAry, &one);
}
void CPenShape::resetAreaMap() { fillDynArray2D(areaAry, 0); }

// Expects setupSize to have just laid out the arrays. It leaves enable false, so a later
// buildRound or buildEllipse does not mistake these position-dependent maps for its own.
bool CPenShape::makeShapeMap(fixp x, fixp y, fixp r, bool dirX, bool ellipse) {
  enable = false;
  resetAreaMap();
  TPoint c{};
  auto* area = static_cast<Integer*>(areaAry.ptr);
  auto* rad = static_cast<Integer*>(shapeAry.ptr);
  if (enbAreaMap) {
    if (ellipse)
      dirX ? makeEllipseAreaMapRows(area, areaAry, x, y, elps, c)
           : makeEllipseAreaMapCols(area, areaAry, x, y, elps, c);
    else
      dirX ? makeCircleAreaMapRows(area, areaAry, x, y, r, c)
           : makeCircleAreaMapCols(area, areaAry, x, y, r, c);
  }
  resetRadiusMap();
  if (enbRadiusMap) {
    if (ellipse)
      makeEllipseRadiusMap(rad, shapeAry, x, y, elps, dirX, c);
    else
      makeCircleRadiusMap(rad, shapeAry, x, y, r, dirX, c);
  }
  buildDataMap();
  // The centre and rate chosen by setupSize are replaced: lookups now count from the middle of
  // pixel c, one cell per pixel.
  center = {c.x * kFixOne + kHalf, c.y * kFixOne + kHalf};
  rate = 1;
  return true;
}

bool CPenShape::makeCircleMap(fixp x, fixp y, fixp r, bool dirX) {
  if (r < 0 || r > kMaxNibMapRadius) return false;
  enable = false;
  // The radius is not quantised here, and two pixels are added on each side of the box.
  if (!setupSize(r + 2 * kFixOne, r + 2 * kFixOne, false)) return false;
  return makeShapeMap(x, y, r, dirX, false);
}

bool CPenShape::makeEllipseMap(fixp x, fixp y, fixp r, Integer flt, Integer deg, bool dirX) {
  if (r < 0 || r > kMaxNibMapRadius) return false;
  enable = false;
  if (!setupEllipse(r, flt, deg)) return false;
  return makeShapeMap(x, y, r, dirX, true);
}

bool CPenShape::buildImage(const CPenShapeObj* nib, bool force) {
  return buildImageWith(nib, force, true);
}

bool CPenShape::buildImagePlain(const CPenShapeObj* nib, bool force) {
  return buildImageWith(nib, force, false);
}

bool CPenShape::buildImageWith(const CPenShapeObj* nib, bool force, bool keep) {
  if (nib == nullptr || !nib->enable || !nib->hasImage()) return false;
  const Integer zoom = nib->zoomRate;
  // Integer division drops the last digit of both settings, so values that differ only there share
  // one map.
  const Integer flat = nib->penParam.flatRate / 10;
  const Integer angle = nib->penParam.degree / 10;
  if (zoom <= 0 || flat <= 0) return false;
  // All conditions must hold for reuse; the nib's Fid is compared as well as its address, so the
  // same object with another Fid is sampled again.
  if (!force && enable && shapeObj == nib && shapeId == nib->Fid && radius == zoom * kFixOne &&
      flatrate == flat && degree == -angle)
    return true;
  // Zoom is stored in 16.16 in radius, so 32767 is the largest that fits.
  if (Int64(zoom) * kFixOne > INT32_MAX) return false;
  shapeObj = nib;
  shapeId = nib->Fid;
  enable = false;
  radius = zoom * kFixOne;
  flatrate = flat;
  setAngle(-angle);
  const sSize size = nib->imageSize();
  if (Int64(size.x) * kHalf > INT32_MAX || Int64(size.y) * kHalf > INT32_MAX) return false;
  if (!setupSize(size.x * kHalf, size.y * kHalf, true)) return false;
  if (!keep) {
    enable = buildImageMaps() && buildDataMap();
    return enable;
  }
  // When keep answers false the stored samples belong to another picture and are dropped together
  // with their cell count.
  if (!keptPicture.keep(nib->shapeCH.get())) {
    keptMaps.clear();
    keptCells = 0;
  }
  // Only distances and coverage are restored. The density also depends on the grade table and the
  // switches, so it is computed afresh on either path.
  if (takeKeptImageMaps()) {
    enable = buildDataMap();
    return enable;
  }
  if (!buildImageMaps()) return false;
  keepImageMaps();
  enable = buildDataMap();
  return enable;
}

// Holds the values besides the picture that the sampling loop depends on; a new input to
// buildImageMaps must be added here, or stale maps would match.
std::array<Integer, 12> CPenShape::imageMapKey() const {
  return {radius, flatrate, degree,   szRreq.x, szRreq.y, szR.x,
          szR.y,  center.x, center.y, rate,     zsize.x,  zsize.y};
}

bool CPenShape::takeKeptImageMaps() {
  const std::array<Integer, 12> key = imageMapKey();
  const std::size_t n = std::size_t(zsize.x) * std::size_t(zsize.y);
  for (auto it = keptMaps.begin(); it != keptMaps.end(); ++it) {
    if (it->key != key || it->rad.size() != n) continue;
    std::copy(it->rad.begin(), it->rad.end(), static_cast<Integer*>(shapeAry.ptr));
    std::copy(it->area.begin(), it->area.end(), static_cast<Integer*>(areaAry.ptr));
    // Moves the hit to the back, so the front stays the least recently used: A, B, C with a hit on
    // A becomes B, C, A.
    std::rotate(it, it + 1, keptMaps.end());
    return true;
  }
  return false;
}

void CPenShape::keepImageMaps() {
  const std::size_t n = std::size_t(zsize.x) * std::size_t(zsize.y);
  // Each entry costs two arrays of n cells. Four 1024 by 1024 maps fill the budget exactly, and a
  // fifth pushes out the front one.
  if (2 * n > kMaxKeptImageCells) return;
  while (!keptMaps.empty() && keptCells + 2 * n > kMaxKeptImageCells) {
    keptCells -= 2 * keptMaps.front().rad.size();
    keptMaps.erase(keptMaps.begin());
  }
  const auto* rad = static_cast<const Integer*>(shapeAry.ptr);
  const auto* area = static_cast<const Integer*>(areaAry.ptr);
  keptMaps.push_back(
      {imageMapKey(), std::vector<Integer>(rad, rad + n), std::vector<Integer>(area, area + n)});
  keptCells += 2 * n;
}

bool CPenShape::buildImageMaps() {
  const TChannel* ch = shapeObj->shapeCH.get();
  const Integer zoom = radius / kFixOne;
  const fixp k = fixDiv(100, flatrate);
  // Picture pixels per nib pixel, with ex and ey half of that along each picture axis. Zoom 50 and
  // flatness 50 give q = 2 px, ex = 1 px and ey = 2 px.
  const fixp q = fixDiv(100, zoom);
  const fixp ex = static_cast<fixp>(static_cast<Cardinal>(q) >> 1);
  const fixp ey = fixMul(ex, k);
  const double hw = ch->Width() * double(zoom) / 200.0, hh = ch->Height() * double(zoom) / 200.0;
  // Scales by the half diagonal of the zoomed picture, so its corners lie at distance 1.
  const Single invD = static_cast<Single>(1.0 / std::hypot(hw, hh));
  // The nib centre in picture coordinates: half the picture plus the fraction of a pixel at which
  // the box starts inside the grid.
  const TPoint origin{center.x + szRreq.x - szR.x, center.y + szRreq.y - szR.y};
  CScaleImageCH scaler(ch, nullptr);
  auto* rad = static_cast<Integer*>(shapeAry.ptr);
  auto* area = static_cast<Integer*>(areaAry.ptr);
  for (Integer i = 0; i < zsize.y; ++i)
    for (Integer j = 0; j < zsize.x; ++j) {
      const fixp x = cellOffsetX(j), y = cellOffsetY(i);
      const fixp u = fixMul(x, fcos) - fixMul(y, fsin);
      const fixp v = fixMul(fixMul(x, fsin) + fixMul(y, fcos), k);
      Integer d = 0;
      const std::size_t c = std::size_t(i) * zsize.x + j;
      rad[c] = calcDistance(u, v, invD, d);
      const fixp sx = fixMul(u, 2 * ex) + origin.x, sy = fixMul(v, 2 * ey) + origin.y;
      // The averaged patch spans a whole nib pixel even when cells are finer, so neighbouring
      // patches overlap.
      sRect r{sx - ex, sy - ey, sx + ex, sy + ey};
      Byte avg = 0;
      // Dark picture values mean ink: an average of 0 gives full coverage and 255 gives none. When
      // calcSrcRect answers false the cell is left empty.
      area[c] = scaler.calcSrcRect(&avg, &r) ? kFixOne - (Integer(avg) * kFixOne + 127) / 255 : 0;
    }
  return true;
}

bool CPenShape::buildDataMap() {
  if (!isMapReady()) return false;
  const Integer* T = mapObj != nullptr && mapObj->isEnabled() ? mapObj->getMapTable() : nullptr;
  const Integer maxIdx = T != nullptr ? mapObj->maxIndex() : 0;
  // The rim entry, used for cells at or past distance 1. Without a table it is 0, so nothing is
  // drawn out there.
  const Integer last = T != nullptr ? T[maxIdx] : 0;
  const auto* rad = static_cast<const Integer*>(shapeAry.ptr);
  const auto* area = static_cast<const Integer*>(areaAry.ptr);
  auto* data = static_cast<Integer*>(dataAry.ptr);
  const std::size_t n = std::size_t(zsize.x) * zsize.y;
  for (std::size_t c = 0; c < n; ++c) {
    if (!enbRadiusMap) {
      // The density is 0 to 255 in 16.16, so full coverage of 65536 becomes 255 * 65536.
      data[c] = area[c] * 255;
      continue;
    }
    const Integer v = rad[c];
    Integer a;
    if (v >= kFixOne)
      a = last;
    else if (enbGradeMap && T != nullptr)
      a = T[(Int64(std::max(v, 0)) * maxIdx) >> 16];
    else
      a = 255 * kFixOne;
    data[c] = fixMul(a, area[c]);
  }
  return true;
}

}  // namespace vg
