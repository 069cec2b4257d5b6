/*
 * Checks the density tables built by the grade map and the functions that rasterise circles and
 * ellipses into area and radius maps. The shape tests first ask for the bounding box, allocate a
 * map of exactly that size, let a function fill it, and then compare single cells or the sum of
 * all cells with the geometry. Row-wise and column-wise area functions must both agree with the
 * same true area. Coordinates and coverage are 16.16 fixed point, so 65536 is one pixel or one
 * fully covered cell.
 */
#include "brush/gradeMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vg {
namespace {

// 255 x 65536, the density 255 in 16.16 fixed point.
constexpr Integer kFull = 16711680;

// Takes the type as a Byte so that a test can also pass a value outside the enumeration, such as
// 9. The rates are in thousandths.
SGradeMapParam param(Byte type, Integer flat, Integer add) {
  SGradeMapParam p;
  initGradeMapParam(p);
  p.mapType = static_cast<eGradeMap>(type);
  p.flatRate = flat;
  p.addRate = add;
  return p;
}

TEST(GradeMapParam, DefaultsAndClampedSetters) {
  SGradeMapParam p;
  initGradeMapParam(p);
  // The unary plus yields a plain integer copy, so the macro binds its reference to that copy and
  // not to the record's field.
  EXPECT_EQ(+p.mapType, GMAP_LINEAR);
  EXPECT_EQ(+p.flatRate, 0);
  EXPECT_EQ(+p.addRate, 0);
  setGradeMapParamFlatRate(p, 1.5f);
  EXPECT_EQ(+p.flatRate, 1000);
  EXPECT_FLOAT_EQ(setGradeMapParamAddRate(p, 0.2504f), 0.0f);
  EXPECT_EQ(+p.addRate, 250);
  EXPECT_EQ(getGradeMapParamAddPercent(p), 25);
  setGradeMapParamAddRate(p, -3);
  EXPECT_EQ(+p.addRate, 0);
}

TEST(GradeMapObj, Tables) {
  CGradeMapObj g(2048);
  ASSERT_TRUE(g.isEnabled());
  // Fetched once and read again after each setParam, so the test relies on the table being
  // refilled in place.
  const Integer* m = g.getMapTable();
  auto last = [&] { return m[2047]; };

  g.setParam(param(GMAP_LINEAR, 1000, 0));
  for (Integer i = 0; i < 2048; ++i) ASSERT_EQ(m[i], kFull) << i;

  // A flat rate of 500 keeps the first 2048 x 500 / 1000 = 1024 entries full; from index 1024 the
  // values fall strictly to 0 at the end.
  g.setParam(param(GMAP_LINEAR, 500, 0));
  EXPECT_EQ(m[1023], kFull);
  EXPECT_LT(m[1024], kFull);
  EXPECT_EQ(last(), 0);
  for (Integer i = 1024; i < 2047; ++i) ASSERT_GT(m[i], m[i + 1]) << i;

  g.setParam(param(GMAP_PINTOP, 0, 1000));
  for (Integer i = 0; i < 2048; ++i) ASSERT_EQ(m[i], kFull) << i;
  for (Integer i = 0; i < 2048; ++i) ASSERT_EQ(g.getSqMapTable()[i], kFull) << i;

  // The add rate is a floor under the curve: 250 thousandths of 16711680 is 4177920, the value
  // expected in the last entry.
  g.setParam(param(GMAP_LINEAR, 0, 250));
  EXPECT_EQ(m[0], kFull);
  EXPECT_EQ(last(), 4177920);

  // Outside the enumeration: linear.
  std::vector<Integer> linear(m, m + 2048);
  g.setParam(param(9, 0, 250));
  EXPECT_EQ(std::vector<Integer>(m, m + 2048), linear);

  // An equal record leaves the tables alone.
  EXPECT_FALSE(g.setParam(param(9, 0, 250)));
  EXPECT_TRUE(g.setParam(param(GMAP_CIRCLE, 0, 250)));
}

TEST(GradeMapObj, GammaIsThreeTenthsAtTheMiddleOfItsFall) {
  // An odd length puts index 500 exactly halfway between the first and last entries.
  CGradeMapObj g(1001);
  g.setParam(param(GMAP_GAMMA, 0, 0));
  EXPECT_NEAR(g.getMapTable()[500] / double(kFull), 0.3, 1e-5);
  g.setParam(param(GMAP_GAMMA, 0, 500));  // between floor and full
  // With a floor of one half the curve only spans the upper half, so the middle should be 0.5 +
  // 0.5 x 0.3 = 0.65 of full; the floor is taken out again before comparing.
  EXPECT_NEAR((g.getMapTable()[500] / double(kFull) - 0.5) / 0.5, 0.3, 1e-5);
}

// Owns the cells and the array descriptor that points into them. A copy would keep pointing at the
// cells of the original, so build each map in place.
struct Map {
  SDynArray2D a;
  std::vector<Integer> cells;
  Map(Integer w, Integer h) : cells(static_cast<std::size_t>(w) * h, 0) {
    a.size = {w, h};
    a.num = w * h;
    a.elmsz = 4;
    a.ptr = cells.data();
  }
  Integer at(Integer x, Integer y) const {
    return cells[static_cast<std::size_t>(y) * a.size.x + x];
  }
  double sum() const {
    double s = 0;
    for (Integer c : cells) s += c;
    return s / 65536.0;
  }
};

fixp fx(double v) { return static_cast<fixp>(std::lround(v * 65536)); }

// Bounding-box size of a circle or ellipse of half sides rx, ry at (cx, cy).
sSize boundsSize(fixp cx, fixp cy, fixp rx, fixp ry) {
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, rx, ry, rect, cols, rows);
  // The bounds name the first and last pixel inclusively, hence the + 1: columns 4 to 6 are 3
  // wide.
  return {cols.y - cols.x + 1, rows.y - rows.x + 1};
}

// Fills in the rim equation AA x² + BB xy + CC y² = DD of an ellipse with half sides a and a x
// flat, plus the half width w and half height h of its upright box. For a = 4, flat = 0.5 and no
// turn, AA = 4, CC = 16, DD = 64 and det = 256, giving w = 4 and h = 2. Both a and flat must be
// non-zero because their inverses are stored.
SEllipseParam ellipse(Single a, Single flat, Single degrees) {
  SEllipseParam e{};
  e.a = a;
  e.b = a * flat;
  e.rad = degrees * std::numbers::pi_v<float> / 180.0f;
  e.sn = std::sin(e.rad);
  e.cn = std::cos(e.rad);
  const Single a2 = e.a * e.a, b2 = e.b * e.b;
  e.AA = a2 * e.sn * e.sn + b2 * e.cn * e.cn;
  e.BB = 2 * (a2 - b2) * e.sn * e.cn;
  e.CC = a2 * e.cn * e.cn + b2 * e.sn * e.sn;
  e.DD = a2 * b2;
  e.det = 4 * e.AA * e.CC - e.BB * e.BB;
  e.w = std::sqrt(4 * e.CC * e.DD / e.det);
  e.h = std::sqrt(4 * e.AA * e.DD / e.det);
  e.IR = 1 / e.a;
  e.Flat = flat;
  e.IFlat = 1 / flat;
  return e;
}

TEST(CircleMaps, BelowHalfAPixelIsOneHalfWeightSpan) {
  const fixp cx = fx(3.5), cy = fx(2.5), r = fx(0.3);
  const sSize s = boundsSize(cx, cy, r, r);
  Map m(s.x, s.y);
  TPoint centre{-1, -1};
  makeCircleAreaMapRows(m.cells.data(), m.a, cx, cy, r, centre);
  EXPECT_EQ(centre.y, 0);
  EXPECT_EQ(centre.x, 0);
  ASSERT_EQ(s.x, 1);
  // The chord is 0.6 wide and counts with half weight, so the cell holds 39322 / 2 = 19661.
  EXPECT_EQ(m.at(0, 0), fx(0.6) / 2);
}

TEST(CircleMaps, RadiusOneAndAHalfOnAPixelCentre) {
  const fixp cx = fx(5.5), cy = fx(5.5), r = fx(1.5);
  const sSize s = boundsSize(cx, cy, r, r);
  ASSERT_EQ(s, (sSize{3, 3}));
  Map area(3, 3), radius(3, 3);
  TPoint c1, c2;
  makeCircleAreaMapRows(area.cells.data(), area.a, cx, cy, r, c1);
  makeCircleRadiusMap(radius.cells.data(), radius.a, cx, cy, r, true, c2);
  EXPECT_EQ(c1, (TPoint{1, 1}));
  EXPECT_EQ(c2, (TPoint{1, 1}));
  for (Integer y = 0; y < 3; ++y) EXPECT_GT(area.at(1, y), 0) << y;  // three rows
  EXPECT_EQ(area.at(1, 1), 65536);
  EXPECT_EQ(radius.at(1, 1), 0);
  // The radius map stores distance over radius: one pixel from the centre at radius 1.5 gives
  // about 43691.
  EXPECT_NEAR(radius.at(2, 1), 65536 / 1.5, 2);
}

// Each row's chord is measured on the row's centre line and scaled by the row's covered
// height, so small shapes lose or gain up to a few tenths of a pixel per unit of rim; from
// about eight pixels the sums are within 1 %.
double areaTolerance(double area, double perimeter, double radius) {
  return radius >= 7.5 ? area * 0.01 : perimeter * 0.15;
}

TEST(CircleMaps, AreaSumsToTheShapesArea) {
  for (double rad : {0.6, 0.9, 1.5, 2.3, 4.0, 7.7, 13.2, 25.0, 40.0}) {
    for (double off : {0.0, 0.25, 0.5, 0.8}) {
      const fixp cx = fx(50 + off), cy = fx(60 + off / 2), r = fx(rad);
      const sSize s = boundsSize(cx, cy, r, r);
      const double want = std::numbers::pi * rad * rad;
      Map rows(s.x, s.y), cols(s.x, s.y);
      TPoint c;
      makeCircleAreaMapRows(rows.cells.data(), rows.a, cx, cy, r, c);
      makeCircleAreaMapCols(cols.cells.data(), cols.a, cx, cy, r, c);
      const double tol = areaTolerance(want, 2 * std::numbers::pi * rad, rad);
      EXPECT_NEAR(rows.sum(), want, tol) << rad << " " << off;
      EXPECT_NEAR(cols.sum(), want, tol) << rad << " " << off;
    }
  }
}

TEST(EllipseMaps, AreaSumsToTheShapesArea) {
  for (double rad : {1.5, 4.0, 16.0, 40.0})
    for (Single deg : {0.0f, 30.0f, 90.0f, 135.0f}) {
      const SEllipseParam e = ellipse(static_cast<Single>(rad), 0.5f, deg);
      const fixp cx = fx(50.3), cy = fx(60.7);
      // The box must come from w and h, the extents after turning; at 90 degrees the width is that
      // of the short side.
      const sSize s = boundsSize(cx, cy, floatToFix(e.w), floatToFix(e.h));
      const double want = std::numbers::pi * e.a * e.b;
      Map rows(s.x, s.y), cols(s.x, s.y), radius(s.x, s.y);
      TPoint c;
      makeEllipseAreaMapRows(rows.cells.data(), rows.a, cx, cy, e, c);
      makeEllipseAreaMapCols(cols.cells.data(), cols.a, cx, cy, e, c);
      makeEllipseRadiusMap(radius.cells.data(), radius.a, cx, cy, e, true, c);
      // The factor 1.1 puts pi x (a + b) a little above the true perimeter of an ellipse with this
      // flattening.
      const double tol = areaTolerance(want, std::numbers::pi * (e.a + e.b) * 1.1, rad);
      EXPECT_NEAR(rows.sum(), want, tol) << rad << " " << deg;
      EXPECT_NEAR(cols.sum(), want, tol) << rad << " " << deg;
      EXPECT_LE(*std::max_element(radius.cells.begin(), radius.cells.end()), 65536);
      EXPECT_LT(radius.at(c.x, c.y), 65536 / 2) << rad << " " << deg;
    }
}

// Chords that start left of or past the array write nothing; the arrays are exactly as wide
// as the span so that an overrun shows under the address sanitizer.
TEST(Chords, StayInsideTightArrays) {
  std::vector<Integer> row(4, -7);
  // k < 0 and k > n - 1, for every chord kind.
  for (Integer ofs : {-10, 10}) {
    EXPECT_EQ(coverCircleChord(fx(2), 1.0f, 65536, row.data(), ofs, 1, 4), 0);
    EXPECT_EQ(radiusCircleChord(fx(2), 1.0f, 0, 1, row.data(), ofs, 1, 4), 0);
    EXPECT_EQ(coverEllipseChord(fx(2), fx(-1), fx(1), 65536, row.data(), ofs, 1, 4), 0);
    const SEllipseParam e = ellipse(2, 1, 0);
    EXPECT_EQ(radiusEllipseChord(fx(2), 0, fx(-1), fx(1), e, row.data(), ofs, 1, 4), 0);
  }
  // Has to come before the calls below, which do write into the row; a cell that no longer holds
  // -7 means a chord outside the array was not skipped.
  EXPECT_EQ(row, std::vector<Integer>(4, -7));
  // At both edges: a chord from cell 0 and one reaching past the last cell.
  EXPECT_EQ(radiusCircleChord(fx(1), 1.0f, 0, 1, row.data(), 0, 1, 4), 2);
  EXPECT_EQ(radiusCircleChord(fx(3.5), 4.0f, 0, 0.5f, row.data(), 0, 1, 4), 3);
  EXPECT_EQ(coverCircleChord(fx(3.5), 4.0f, 65536, row.data(), 0, 1, 4), 3);
  // The pointer is one past the last cell, which may be formed but not written, so a length of 0
  // must return before touching memory.
  EXPECT_EQ(coverSpan(fx(0.5), fx(3), 65536, row.data() + 4, 1, 0), 0);  // n < 1
}

}  // namespace
}  // namespace vg
