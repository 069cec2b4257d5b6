/*
 * Checks that CGradation turns points into the right colours, first with values worked by hand and
 * then by comparison in bulk. A CColorSlotGroup supplies the colour stops and is refreshed before
 * a gradient reads it; setGradType and setPos then fix the shape, and their order matters for
 * gtGrade. The checks form a chain: getColors and drawGradation are compared with getColor, and
 * getColor with PlainGradient, a slow evaluator written out below. Stored pictures guard the drawn
 * bytes as well. The random tests use fixed seeds, so a failure can be repeated.
 */
#include "gradient/gradation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/TrueCnvs.h"
#include "gradient/colorSlot.h"
#include "gradient/gradObj.h"
#include "support/rng.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// One pixel in the 16.16 fixed point that setPos and the point constructors take; getColor and
// getColors take whole pixels instead, so the two kinds of TPoint must not be mixed.
constexpr Integer kFx = 65536;

// A ramp over the whole range 0 to 65536. Only stop 0's width spreads the blend: if the last
// stop's equal width counted too, the middle of the vector would already be white instead of half
// grey.
CColorSlotGroup blackToWhite() {
  CColorSlotGroup g(4);
  g.setColor(0, 0xFF000000u, 65536, 255);
  g.setColor(1, 0xFFFFFFFFu, 65536, 255);
  g.refresh();
  return g;
}

// Keeps the lowest byte, which is enough for the black to white ramp because its three colour
// channels are equal.
Byte grey(Cardinal c) { return Byte(c); }

struct GradationTest : ::testing::Test {
  // Must stay declared before g: members are initialised in this order, and g's constructor is
  // handed the address of bw.
  CColorSlotGroup bw = blackToWhite();
  CGradation g{&bw};  // (0, 0) to (100, 0)
  Cardinal at(Integer x, Integer y = 0) const { return g.getColor(TPoint{x, y}); }
};

// Position 50 of 100 gives t = 0.5, and 255 * 0.5 = 127.5 is rounded down to 127 (0x7F). Under
// gmReturn the ramp peaks at the middle: x = 25 gives 2 * 0.25 = 0.5, while x = 100 and beyond are
// back at the first stop.
TEST_F(GradationTest, LinearNormalAndReturn) {
  EXPECT_EQ(at(50), 0xFF7F7F7Fu);
  EXPECT_EQ(at(50, 999), 0xFF7F7F7Fu) << "constant across the vector";
  EXPECT_EQ(at(-5), 0xFF000000u);
  EXPECT_EQ(at(150), 0xFFFFFFFFu);
  ASSERT_TRUE(g.setGradType(gtLinear, gmReturn, grTimes, 1));
  EXPECT_EQ(at(50), 0xFFFFFFFFu);
  EXPECT_EQ(grey(at(25)), 127);
  EXPECT_EQ(at(100), 0xFF000000u);
  EXPECT_EQ(at(150), 0xFF000000u);
}

TEST_F(GradationTest, RepeatTimesAndEndless) {
  // With three repetitions t stays as it is outside the open range 0 to 3 and is then clamped. So
  // x = 100 and 200 restart at black, but x = 300 (t = 3) ends on white instead of restarting.
  ASSERT_TRUE(g.setGradType(gtLinear, gmNormal, grTimes, 3));
  EXPECT_EQ(at(100), 0xFF000000u);
  EXPECT_EQ(at(200), 0xFF000000u);
  EXPECT_EQ(grey(at(250)), 127);
  EXPECT_EQ(at(300), 0xFFFFFFFFu);
  EXPECT_EQ(at(900), 0xFFFFFFFFu);
  EXPECT_EQ(at(-50), 0xFF000000u);
  // Endless repetition ignores the count and mirrors nothing: a negative t becomes 1 - frac(-t).
  // So x = -25 gives 0.75, or 191, and x = -100 gives 1 - 0 = 1, the last stop rather than the
  // first.
  ASSERT_TRUE(g.setGradType(gtLinear, gmNormal, grEndless, 3));
  EXPECT_EQ(at(-100), 0xFFFFFFFFu);
  EXPECT_EQ(grey(at(-50)), 127);
  EXPECT_EQ(grey(at(-25)), 191);
  EXPECT_EQ(grey(at(925)), 63);
}

TEST_F(GradationTest, SetGradTypeRefusesOutOfRangeValues) {
  // Starts from values that differ from the defaults tried below, so a refused call that stored
  // even part of its arguments would show in the comparison with before.
  ASSERT_TRUE(g.setGradType(gtGrade, gmReturn, grEndless, 7));
  const SGradAttr before = g.GradAttr();
  for (auto [t, m, r, c] : {std::array<Integer, 4>{3, 0, 0, 1},
                            {0, 2, 0, 1},
                            {0, 0, 2, 1},
                            {0, 0, 0, 0},
                            {0, 0, 0, -4},
                            {0x203, 0, 0, 1}})
    EXPECT_FALSE(g.setGradType(t, m, r, c)) << t << " " << m << " " << r << " " << c;
  EXPECT_EQ(g.GradAttr(), before);
  // 0x101 keeps only its low byte, 1, and passes as gtRot; 0x203 above is refused because its low
  // byte is 3.
  EXPECT_TRUE(g.setGradType(0x101, 0, 0, 1)) << "each value taken as a byte";
  EXPECT_EQ(g.GradAttr().gradType, gtRot);
}

TEST_F(GradationTest, RotationSweepsCountTimesWhateverTheRepeatMode) {
  // Start at (50, 50), direction +x; four sweeps: t runs 0..1 over each quarter turn.
  g.setPos({50 * kFx, 50 * kFx}, {150 * kFx, 50 * kFx});
  ASSERT_TRUE(g.setGradType(gtRot, gmNormal, grTimes, 4));
  std::vector<Cardinal> times;
  for (Integer a = 0; a < 360; a += 5) {
    const double r = a * 3.14159265358979 / 180;
    times.push_back(at(50 + Integer(std::lround(40 * std::cos(r))),
                       50 + Integer(std::lround(40 * std::sin(r)))));
  }
  // Steps of 5 degrees put 18 samples in a quarter turn, so samples 18 and 54 places apart lie at
  // the same t. The rounded offsets are exact quarter turns of one another, which is why equality
  // can be asked for without a tolerance.
  for (std::size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(times[i], times[i + 18]) << i;
    EXPECT_EQ(times[i], times[i + 54]) << i;
  }
  EXPECT_EQ(grey(at(90, 50)), 0) << "the sweep starts on the ray through the end point";
  EXPECT_EQ(grey(at(70, 70)), 127) << "half of the first quarter turn";
  EXPECT_LT(grey(at(90, 58)), 127) << "grows clockwise on screen";
  // About 349 degrees round, close to the end of the fourth sweep: t is near 0.87, or 222, just
  // before the jump back to black.
  EXPECT_GT(grey(at(90, 42)), 200);
  // Rotation repeats by its count in either mode, so grEndless has to reproduce the colours
  // recorded under grTimes.
  ASSERT_TRUE(g.setGradType(gtRot, gmNormal, grEndless, 4));
  for (Integer a = 0; a < 360; a += 5) {
    const double r = a * 3.14159265358979 / 180;
    EXPECT_EQ(times[std::size_t(a / 5)], at(50 + Integer(std::lround(40 * std::cos(r))),
                                            50 + Integer(std::lround(40 * std::sin(r)))));
  }
}

TEST_F(GradationTest, EllipseOnlyWhenTheTypeIsSetBeforeThePoints) {
  ASSERT_TRUE(g.setGradType(gtGrade, gmNormal, grTimes, 1));
  // The units are worked out when the points are set, from the type in force at that moment. With
  // gtGrade already chosen each axis keeps its own radius, 40 and 10, so (10, 15) lies halfway: 5
  // / 10 = 0.5.
  g.setPos({10 * kFx, 10 * kFx}, {50 * kFx, 20 * kFx});
  EXPECT_EQ(g.unitSize(), (TPointF{40, 10}));
  EXPECT_EQ(at(50, 10), 0xFFFFFFFFu);
  EXPECT_EQ(at(10, 20), 0xFFFFFFFFu);
  EXPECT_EQ(grey(at(30, 10)), 127);
  EXPECT_EQ(grey(at(10, 15)), 127);
  CGradation h(&bw);
  h.setPos({10 * kFx, 10 * kFx}, {50 * kFx, 20 * kFx});
  // Choosing gtGrade after the points does not rework the units. Both axes keep the larger extent,
  // 40, and the shape is a circle: (10, 30) lies 20 / 40 = 0.5 of the way out.
  ASSERT_TRUE(h.setGradType(gtGrade, gmNormal, grTimes, 1));
  EXPECT_EQ(h.unitSize(), (TPointF{40, 40}));
  EXPECT_EQ(grey(h.getColor(TPoint{10, 30})), 127);
  EXPECT_EQ(grey(h.getColor(TPoint{30, 10})), 127);
  EXPECT_EQ(h.getColor(TPoint{10, 50}), 0xFFFFFFFFu);
}

TEST_F(GradationTest, DegenerateCasesGiveTheFirstStop) {
  CColorSlotGroup redBlue(4);
  redBlue.setColor(0, 0xFF0000FFu, 1, 255);
  redBlue.setColor(1, 0xFFFF0000u, 1, 255);
  redBlue.refresh();
  for (eGradType t : {gtLinear, gtGrade}) {
    // With equal end points the division gives NaN (0 / 0) or infinity, and both must come out as
    // the first stop instead of a stray position.
    CGradation e({5 * kFx, 5 * kFx}, {5 * kFx, 5 * kFx}, &redBlue);
    ASSERT_TRUE(e.setGradType(t, gmNormal, grTimes, 1));
    for (TPoint p : {TPoint{5, 5}, TPoint{0, 0}, TPoint{100, -3}})
      EXPECT_EQ(e.getColor(p), 0xFF0000FFu) << int(t);
  }
  CColorSlotGroup one(4);
  // The opacity given to the stop replaces the colour's top byte: 77 is 0x4D. A lone stop has
  // nothing to blend with, so its colour holds at any position.
  one.setColor(0, 0xFF123456u, 1, 77);
  one.refresh();
  CGradation o(&one);
  for (Integer x : {-10, 0, 50, 100, 1000}) EXPECT_EQ(o.getColor(TPoint{x, 0}), 0x4D123456u);
  // Far positions wrap in 32 bits instead of clamping; not-a-number gives the first stop.
  EXPECT_EQ(g.getColor(TPointF{std::numeric_limits<Single>::quiet_NaN(), 0}), 0xFF000000u);
  EXPECT_EQ(g.getColor(TPointF{std::numeric_limits<Single>::infinity(), 0}), 0xFF000000u);
  // 32768.5 * 65536 is 2^31 + 32768, which turns negative in 32 bits, and a negative position
  // means the first stop.
  EXPECT_EQ(g.getColor(TPointF{3276800.0f + 50.0f, 0}), 0xFF000000u) << "t = 32768.5 wraps";
}

TEST_F(GradationTest, DrawGradationClipsTheBoxAndSwapsRedAndBlue) {
  CColorSlotGroup rb(4);
  rb.setColor(0, 0xFF0000FFu, 1, 255);  // red
  rb.setColor(1, 0xFFFF0000u, 1, 255);  // blue
  rb.refresh();
  g.setGradGroup(&rb);
  TMTC img(100, 4);
  img.fillAll(0x11223344u);
  // Columns -10 to 9 and rows 2 to 11 meet the 100 x 4 image in columns 0 to 9 and rows 2 to 3.
  // The clipped box is written back to the caller's variable.
  sBox box{-10, 2, 20, 10};
  ASSERT_TRUE(g.drawGradation(img, box));
  EXPECT_EQ(box, (sBox{0, 2, 10, 2}));
  EXPECT_EQ(img.getColor(0, 2), 0xFFFF0000u);
  EXPECT_EQ(img.getColor(9, 3), swapRB(g.getColor(TPoint{9, 3})));
  EXPECT_EQ(img.getColor(10, 3), 0x11223344u);
  EXPECT_EQ(img.getColor(0, 1), 0x11223344u);
  // Starts one column past the last, so nothing is left after clipping and the call reports false.
  sBox outside{100, 0, 5, 5};
  EXPECT_FALSE(g.drawGradation(img, outside));
}

TEST(GradationPreview, OutOfRangeAttributesDrawNothing) {
  CGradObj obj(0xFF000000u, 0xFFFFFFFFu, "bw");
  TMTC img(16, 4);
  img.fillAll(0x12345678u);
  obj.attr().gradType = gtMaxNum;
  EXPECT_FALSE(CGradation::drawGradPreview(img, obj));
  EXPECT_EQ(img.getColor(15, 3), 0x12345678u);
  obj.attr().gradType = gtLinear;
  obj.attr().gradRepCnt = 2;
  ASSERT_TRUE(CGradation::drawGradPreview(img, obj));
  EXPECT_EQ(img.getColor(0, 0), 0xFF000000u);
  EXPECT_EQ(img.getColor(15, 3), 0xFFFFFFFFu) << "two repetitions end on the last stop";
  // Column 8 lies at 2 * 8 / 15 = 1.0667, so 0.0667 into the second repetition: position 4369 of
  // 65536, and 255 * 4369 / 65536 = 16.9998 is rounded down to 16.
  EXPECT_EQ(img.getColor(8, 0) & 0xFF, 16u) << "the second repetition starts at column 7.5";
}

// ---- a plain evaluator beside the fast one ----

struct PlainGradient {
  SGradAttr attr;
  TPoint p0, p1;
  // True when the type was set before the points; only then does gtGrade get a separate radius for
  // each axis.
  bool typeFirst;
  const CColorSlotGroup* group;

  // Takes whole or fractional pixels and goes through five steps: place on the shape, repetition,
  // map, fixed-point position, blend of two stops. The many casts to Single round after each
  // operation; the tests ask for equal colours, so dropping one could shift a result by one step.
  Cardinal colorAt(Single px, Single py) const {
    const Single x0 = Single(p0.x / 65536.0), y0 = Single(p0.y / 65536.0);
    const Single vx = Single((p1.x - p0.x) / 65536.0), vy = Single((p1.y - p0.y) / 65536.0);
    const Single dx = px - x0, dy = py - y0;
    Single ux, uy;
    if (typeFirst && attr.gradType == gtGrade) {
      // An axis with no extent borrows the other's, which avoids a division by zero unless the end
      // points coincide.
      ux = vx != 0 ? vx : vy;
      uy = vy != 0 ? vy : vx;
    } else {
      ux = uy = std::max(std::fabs(vx), std::fabs(vy));
    }
    // Gives the angle as a fraction of a full turn, from 0 up to 1. A vertical offset is answered
    // directly with a quarter or three quarters, depending on whether y and unitY have the same
    // sign, zero counting as positive.
    auto turn = [&](Single x, Single y, Single unitY) -> Single {
      if (x == 0) return (y >= 0) == (unitY >= 0) ? 0.25f : 0.75f;
      Single a = Single(std::atan2(double(y), double(x)) / (2 * 3.141592653589793));
      return a < 0 ? Single(a + 1.0f) : a;
    };
    Single t;
    switch (attr.gradType) {
      case gtLinear: {
        const Single num = Single(vx * dx) + Single(vy * dy);
        t = num / Single(Single(vx * vx) + Single(vy * vy));
        break;
      }
      case gtRot: {
        // The direction was taken with no scale yet (a fresh object).
        t = turn(dx, dy, uy) - turn(vx, vy, 0);
        while (t < 0) t += 1.0f;
        while (t > 1.0f) t -= 1.0f;
        break;
      }
      default: {
        // Each offset is measured in its own radius: with units 40 and 10, an offset of (0, 5)
        // gives 0.5.
        const Single a = dx / ux, b = dy / uy;
        t = Single(std::sqrt(double(Single(Single(a * a) + Single(b * b)))));
      }
    }
    // Cuts toward zero, so a negative value keeps its sign; infinity becomes NaN here and ends at
    // position 0 further down.
    auto frac = [](Single v) { return Single(double(v) - std::trunc(double(v))); };
    if (attr.gradType == gtRot)
      t = frac(t / Single(1.0 / attr.gradRepCnt));
    else if (attr.gradRep == grTimes)
      t = (t > 0 && t < Single(attr.gradRepCnt)) ? frac(t) : t;
    else
      t = t >= 0 ? frac(t) : Single(1.0 - frac(-t));
    // Values outside 0 to 1 fall to 0, and NaN does too, since it fails each of the comparisons.
    if (attr.gradMap == gmReturn) t = t <= 0 ? 0 : t <= 0.5f ? 2 * t : t < 1 ? 2 * (1 - t) : 0;
    const double f = std::nearbyint(double(t) * 65536.0);
    // Goes through 64 bits and then keeps the low 32, so large positions wrap. The guard comes
    // first because converting NaN or a value beyond the 64-bit range is undefined.
    const Integer fi =
        std::isfinite(f) && std::fabs(f) < 9.2e18 ? Integer(Cardinal(std::int64_t(f))) : 0;
    // The stops, walked plainly.
    const Integer n = group->enbNum();
    auto col = [&](Integer i) { return slotColor(*group->getSlot(i)); };
    if (n < 2 || fi <= 0) return col(0);
    if (fi >= 65536) return col(n - 1);
    for (Integer i = 0; i + 1 < n; ++i) {
      const sCRSlot& s = *group->getSlot(i);
      // A position exactly on a boundary stays with the earlier stop at full weight, which is the
      // next stop's colour. As long as each stop begins where the last one ended, a stop of width
      // 0 is therefore passed over before the division by its rate.
      if (fi > s.left + s.rate) continue;
      const Integer w = Integer(std::nearbyint(double(fi - s.left) / s.rate * 65536.0));
      Cardinal out = 0;
      for (int k = 0; k < 32; k += 8) {
        const Integer c0 = Integer(col(i) >> k & 0xFF), c1 = Integer(col(i + 1) >> k & 0xFF);
        // The floor also rounds falling channels down: from 255 to 0 at half weight the step is
        // -127.5, taken as -128, giving 127 just as the rising channel does.
        out |= Cardinal(c0 + Integer(std::floor((c1 - c0) * double(w) / 65536))) << k;
      }
      return out;
    }
    return col(n - 1);
  }
};

TEST(GradationReference, ColorTablesMatchGetColorPerPoint) {
  // The gradient map's table ((2i + 1, 0) over (0, 0)-(510, 0)) and series of random points,
  // rising or not, for every shape, map and repetition.
  test::Rng rng{0x7F4A7C15u};
  for (Integer stops : {1, 2, 64, 2729}) {
    CColorSlotGroup grp(16);
    for (Integer i = 0; i < stops; ++i)
      grp.setColor(i, 0xFF000000u | (rng() & 0xFFFFFF), 1 + Integer(rng() % 90), Byte(rng()));
    ASSERT_TRUE(grp.refresh());
    CGradation table(TPoint{0, 0}, TPoint{510 * kFx, 0}, &grp);
    TPoint pos[256];
    for (Integer i = 0; i < 256; ++i) pos[i] = TPoint{2 * i + 1, 0};
    Cardinal out[256];
    table.getColors(pos, 256, out);
    for (Integer i = 0; i < 256; ++i)
      ASSERT_EQ(out[i], table.getColor(pos[i])) << stops << " " << i;
    for (Integer type = 0; type < 3; ++type)
      for (Integer rep = 0; rep < 2; ++rep)
        for (Integer map = 0; map < 2; ++map) {
          CGradation g(TPoint{-30 * kFx, 7 * kFx}, TPoint{400 * kFx, 90 * kFx}, &grp);
          ASSERT_TRUE(g.setGradType(type, map, rep, 1 + Integer(rng() % 3)));
          TPoint p[200];
          for (TPoint& q : p) q = TPoint{Integer(rng() % 900) - 300, Integer(rng() % 400) - 100};
          // About half of the series are sorted by x, so that getColors meets both ordered and
          // unordered input.
          if (rng() % 2 == 0) std::sort(p, p + 200, [](TPoint a, TPoint b) { return a.x < b.x; });
          Cardinal c[200];
          g.getColors(p, 200, c);
          for (int k = 0; k < 200; ++k) ASSERT_EQ(c[k], g.getColor(p[k])) << stops << " " << k;
        }
  }
  CGradation none(nullptr);
  const TPoint one{3, 4};
  // Starts at a value other than 0, so the check proves that getColors writes 0 when there is no
  // group, rather than leaving the output alone.
  Cardinal c = 7;
  none.getColors(&one, 1, &c);
  EXPECT_EQ(c, 0u);
}

TEST(GradationReference, RandomPointsMatchAPlainEvaluator) {
  test::Rng rng{0x9E3779B9u};
  for (int round = 0; round < 300; ++round) {
    CColorSlotGroup grp(4);
    const Integer stops = 2 + Integer(rng() % 7);
    for (Integer i = 0; i < stops; ++i)
      grp.setColor(i, 0xFF000000u | (rng() & 0xFFFFFF), Integer(rng() % 5000), Byte(rng()));
    // Widths may be drawn as 0 here, and a group that refresh refuses is skipped along with its
    // round.
    if (!grp.refresh()) continue;
    SGradAttr a;
    a.gradType = eGradType(rng() % 3);
    a.gradMap = eGradMap(rng() % 2);
    a.gradRep = eGradRep(rng() % 2);
    a.gradRepCnt = 1 + Integer(rng() % 5);
    const TPoint p0{Integer(rng() % (200 * kFx)) - 100 * kFx, Integer(rng() % (200 * kFx))};
    const TPoint p1{Integer(rng() % (200 * kFx)) - 50 * kFx, Integer(rng() % (200 * kFx))};
    // Rotation is kept to the points-first order because PlainGradient takes the vector's angle
    // with no unit set yet.
    const bool typeFirst = a.gradType != gtRot && (rng() & 1);
    CGradation g(&grp);
    if (typeFirst) {
      ASSERT_TRUE(g.setGradType(a.gradType, a.gradMap, a.gradRep, a.gradRepCnt));
      g.setPos(p0, p1);
    } else {
      // Setting the points while the type is still linear gives gtGrade equal radii, the case
      // typeFirst = false stands for.
      g.init(gtLinear, p0, p1, &grp);
      ASSERT_TRUE(g.setGradType(a.gradType, a.gradMap, a.gradRep, a.gradRepCnt));
    }
    const PlainGradient plain{a, p0, p1, typeFirst, &grp};
    for (int k = 0; k < 40; ++k) {
      const TPoint p{Integer(rng() % 600) - 300, Integer(rng() % 600) - 300};
      ASSERT_EQ(g.getColor(p), plain.colorAt(Single(p.x), Single(p.y)))
          << "round " << round << " type " << int(a.gradType) << " at " << p.x << "," << p.y;
    }
  }
}

// ---- goldens: one 64 x 64 picture per shape (VG_UPDATE_GOLDEN=1 writes them anew) ----

TEST(GradationGolden, EachShapeDrawsItsPicture) {
  CColorSlotGroup grp(4);
  grp.setColor(0, 0xFF2040E0u, 20000, 255);
  grp.setColor(1, 0xFF10C010u, 30000, 160);
  grp.setColor(2, 0xFFF0F0F0u, 15536, 255);
  grp.setColor(3, 0xFF0000FFu, 0, 40);
  ASSERT_TRUE(grp.refresh());
  struct Shape {
    const char* file;
    eGradType type;
    eGradMap map;
    eGradRep rep;
    Integer count;
  };
  for (const Shape& s : {Shape{"linear.raw", gtLinear, gmNormal, grTimes, 2},
                         Shape{"rotation.raw", gtRot, gmReturn, grTimes, 3},
                         Shape{"grade.raw", gtGrade, gmNormal, grEndless, 1}}) {
    CGradation g(&grp);
    ASSERT_TRUE(g.setGradType(s.type, s.map, s.rep, s.count));
    // The type is already set, so the grade picture is an ellipse; the odd amounts put the end
    // points between pixels.
    g.setPos({20 * kFx + 3000, 24 * kFx}, {44 * kFx, 36 * kFx - 70000});
    TMTC img(64, 64);
    sBox box{0, 0, 64, 64};
    ASSERT_TRUE(g.drawGradation(img, box));
    std::vector<Byte> bytes(64 * 64 * 4);
    // Copies 64 pixels of 4 bytes, one row at a time, so the picture does not depend on how rows
    // are spaced in memory.
    for (Integer y = 0; y < 64; ++y) std::memcpy(bytes.data() + y * 256, img.seekPixel(0, y), 256);
    const std::filesystem::path path = std::filesystem::path(VG_TEST_DATA_DIR) / s.file;
    // The variable only has to exist, whatever its value. The temporary stream closes at the end
    // of its statement, so the comparison below then reads back the new file and cannot show a
    // difference from the old one.
    if (std::getenv("VG_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(test::fileBytes(path), bytes) << s.file;
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(GradationFill, TableFillEqualsThePerPixelColours) {
  // Boxes past the table threshold go through the stop table and one loop per attribute; every
  // pixel must equal getColor at that point, for every shape, repetition and map.
  CColorSlotGroup grp(4);
  grp.setColor(0, 0xFF2040E0u, 20000, 255);
  // A width of 0 makes a hard edge: the blend reaches this colour at 20000 and goes on from the
  // next stop's colour at once.
  grp.setColor(1, 0xFF10C010u, 0, 160);
  grp.setColor(2, 0xFFF0F0F0u, 45536, 255);
  grp.setColor(3, 0xFF0000FFu, 0, 40);
  ASSERT_TRUE(grp.refresh());
  TMTC img(300, 260);
  // Below the threshold the table fill would not be the code under test, so the area of 78000
  // pixels is checked first.
  ASSERT_GE(300 * 260, CGradation::kTableFillArea);
  for (Integer t = 0; t < 3; ++t)
    for (Integer r = 0; r < 2; ++r)
      for (Integer m = 0; m < 2; ++m) {
        CGradation g(&grp);
        ASSERT_TRUE(g.setGradType(t, m, r, 2));
        g.setPos({150 * 65536 + 12345, 100 * 65536}, {190 * 65536, 160 * 65536 - 999});
        sBox box{-20, -10, 400, 400};
        ASSERT_TRUE(g.drawGradation(img, box));
        EXPECT_EQ(box, (sBox{0, 0, 300, 260}));
        // Stops after three wrong pixels, so that one broken combination does not flood the log.
        int bad = 0;
        for (Integer y = 0; y < 260 && bad < 3; ++y)
          for (Integer x = 0; x < 300 && bad < 3; ++x)
            if (img.getColor(x, y) != swapRB(g.getColor(TPoint{x, y}))) {
              ++bad;
              ADD_FAILURE() << t << r << m << " at " << x << "," << y;
            }
      }
}

TEST(GradationFill, TableFillEqualsThePerPixelColoursAtTheEdges) {
  // The linear rows go four pixels at a time: odd widths, positions where the division gives
  // NaN (equal end points) or values past every range (a vector of 1/65536), whole numbers past
  // 2^23 and counts near the 32-bit limit must still match the per-pixel colours.
  CColorSlotGroup grp(3);
  grp.setColor(0, 0xFF2040E0u, 30000, 255);
  grp.setColor(1, 0xFF10C010u, 35536, 128);
  grp.setColor(2, 0xFFF0F0F0u, 0, 255);
  ASSERT_TRUE(grp.refresh());
  struct Case {
    TPoint p0, p1;
    Integer count;
  };
  // In the last case x = 10 gives t = 1 and starts again at the first stop, while x = 20 gives t =
  // 2, equal to the count, and stays on the last. The count 0x7FFFFFFF is not exact in single
  // precision and rounds up to 2^31.
  const Case cases[] = {
      {{100 * 65536, 50 * 65536}, {100 * 65536, 50 * 65536}, 1},
      {{100 * 65536, 50 * 65536}, {100 * 65536 + 1, 50 * 65536}, 3},
      {{100 * 65536, 50 * 65536}, {100 * 65536 + 3, 50 * 65536 - 2}, 0x7FFFFFFF},
      {{-5000 * 65536, 7 * 65536}, {-4990 * 65536 + 777, 9 * 65536}, 1000},
      {{128 * 65536 + 32768, 128 * 65536}, {129 * 65536, 120 * 65536}, 2},
      {{0x7FFFFFFF, -0x7FFFFFFF}, {-0x7FFFFFFF, 0x7FFFFFFF}, 5},
      {{0, 0}, {10 * 65536, 0}, 2},  // whole positions: 0, the count and past it
  };
  TMTC img(261, 262);
  for (const Case& c : cases)
    for (Integer r = 0; r < 2; ++r)
      for (Integer m = 0; m < 2; ++m) {
        CGradation g(&grp);
        ASSERT_TRUE(g.setGradType(gtLinear, m, r, c.count));
        g.setPos(c.p0, c.p1);
        // Clips to 258 x 261, so each row leaves two pixels over after the groups of four.
        sBox box{3, 1, 400, 400};
        ASSERT_TRUE(g.drawGradation(img, box));
        // Measures the clipped box, not the image, because only the clipped area is filled.
        ASSERT_GE(std::int64_t(box.w) * box.h, CGradation::kTableFillArea);
        int bad = 0;
        for (Integer y = box.y; y < box.y + box.h && bad < 3; ++y)
          for (Integer x = box.x; x < box.x + box.w && bad < 3; ++x)
            if (img.getColor(x, y) != swapRB(g.getColor(TPoint{x, y}))) {
              ++bad;
              ADD_FAILURE() << c.p1.x << " " << r << m << " at " << x << "," << y;
            }
      }
}

}  // namespace
}  // namespace vg
