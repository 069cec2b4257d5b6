// The version-5 engine: grade table, smoother, B-spline pieces, dab spacing and residues, the
// update boxes, and the round-nib kernels (anti-aliasing off, thin turned ellipses, the eraser).
#include "brush/strokeMngr5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "brush/nibColumn.h"
#include "brush/penShape.h"
#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "brush/strokeMngr4.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "support/randomNib.h"
#include "support/rng.h"
#include "support/seenWeights.h"

namespace vg {
namespace {

SGradeMapParam grade(eGradeMap type, Integer flat, Integer add) {
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = type;
  g.flatRate = flat;
  g.addRate = add;
  return g;
}

TEST(GradeMap5, TableEdges) {
  CGradeMapObj5 m(1024);
  m.setParam(grade(GMAP_LINEAR, 0, 0));
  for (Integer i = 0; i <= 3; ++i) EXPECT_EQ(m.entry(i), 254) << i;
  for (Integer i = 4; i <= 7; ++i) EXPECT_EQ(m.entry(i), 253) << i;
  EXPECT_EQ(m.entry(1023), 2);
  m.setParam(grade(GMAP_LINEAR, 1000, 0));
  for (Integer i = 0; i <= 1022; ++i) ASSERT_EQ(m.entry(i), 255) << i;
  EXPECT_EQ(m.entry(1023), 2);
  m.setParam(grade(GMAP_CIRCLE, 0, 1000));
  for (Integer i = 0; i <= 1023; ++i) ASSERT_EQ(m.entry(i), 254) << i;
  for (const eGradeMap t : {GMAP_SQUARE, GMAP_ROUNDTOP}) {
    m.setParam(grade(t, 0, 0));
    EXPECT_EQ(m.entry(0), 255);
    EXPECT_EQ(m.entry(1), 255);
  }
  // Ratios past the rim (a small dab's reach √2) and below 0 stay in the table.
  EXPECT_EQ(m.getAlpha(1.4143f), m.entry(1023));
  EXPECT_EQ(m.getAlpha(-1), m.entry(0));
  EXPECT_EQ(m.getAlpha(std::nanf("")), m.entry(1023));
  EXPECT_FLOAT_EQ(distanceAt(3, 4), 5.0f / 512);
  EXPECT_FLOAT_EQ(distanceAt(600, 800), 1000.0f / 512);  // past the table
}

TEST(Smoother5, LevelsZeroAndOne) {
  CSmoother s;
  ASSERT_TRUE(s.setSmoothLevel(0));
  ASSERT_TRUE(s.start({0, 0, 0}));
  s.add({4, 2, 0.5f});
  SStrokeData d;
  ASSERT_TRUE(s.getSmoothData(d));
  EXPECT_EQ(d.x, 4);
  EXPECT_EQ(d.p, 0.5f);
  ASSERT_TRUE(s.setSmoothLevel(1));
  ASSERT_TRUE(s.start({0, 0, 0.1f}));
  s.add({4, 0, 0.2f});  // middle: (start + newest) / 2
  s.getSmoothData(d);
  EXPECT_EQ(d.x, 2);
  EXPECT_EQ(d.p, 0.1f);
  s.add({10, 0, 0.3f});  // the newest raw and the previous smoothed
  s.getSmoothData(d);
  EXPECT_EQ(d.x, (10 + 2) / 2.0f);
  EXPECT_EQ(d.p, 0.2f);
  EXPECT_FALSE(s.setSmoothLevel(-1));
  EXPECT_FALSE(s.setSmoothLevel(INT_MAX));
}

TEST(Interpolater5, ThirdAddDrawsTheFirstPiece) {
  CInterpolater it;
  it.setType(iptBSpline);
  const SStrokeData S{0, 0, 0}, A1{6, 0, 0.5f}, A2{12, 40, 1}, A3{18, 0, 1};
  it.start(S);
  std::vector<const SStrokeData*> pts;
  it.add(A1);
  EXPECT_FALSE(it.getInterpolatePoints(&pts));
  it.add(A2);
  EXPECT_FALSE(it.getInterpolatePoints(&pts));
  it.add(A3);
  ASSERT_TRUE(it.getInterpolatePoints(&pts));
  ASSERT_GE(pts.size(), 3u);
  ASSERT_LE(pts.size(), 33u);
  EXPECT_FLOAT_EQ(pts.front()->x, (S.x + 4 * A1.x + A2.x) / 6);
  EXPECT_FLOAT_EQ(pts.front()->y, (S.y + 4 * A1.y + A2.y) / 6);
  EXPECT_FLOAT_EQ(pts.back()->x, (A1.x + 4 * A2.x + A3.x) / 6);
  EXPECT_FLOAT_EQ(pts.back()->p, A3.p);
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_GT(pts[i]->x, pts[i - 1]->x);
}

struct Mngr5 : ::testing::Test {
  TStroke stroke;
  CPenRender5 pen{&stroke, false};
  CStrokeMngr5 mngr{&stroke, &pen};
  TMTC image{64, 64};
  TChannel alpha{64, 64};
  TPenSurface surface;
  Mngr5() {
    image.fillAll(0xFFFFFFFFu);
    stroke.m_drawColor = 0xFF0000FFu;
    preparePixelSetters(surface, false, true, 0);
  }
  void radius(Single r, Integer spacing) {
    SPenParam p;
    initPenParam(p, r);
    pen.changePenParam(p);
    SStrokeParam sp;
    initStrokeParam(sp);
    sp.spacing = spacing;
    sp.smooth = 0;
    sp.interpolateType = iptLinear;
    mngr.setParam(sp);
    mngr.InitStroke(0, &image, &alpha, &stroke);
    mngr.start({5, 5, 1}, nullptr, 0, 0, 0);
  }
};

// Dabs lie r × spacing apart; small radii step half the radius; spacing 0 still advances.
TEST_F(Mngr5, SpacingFollowsTheRadius) {
  const PenSurfaceScope scope(surface);
  struct Case {
    Single r;
    Integer spacing;
    Integer dabs;
  } const cases[] = {{10, 100, 10}, {0.6f, 100, 34}, {10, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    radius(c.r, c.spacing);
    EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {15, 5, 1}), c.dabs);
  }
}

TEST_F(Mngr5, ResiduesAndTinySegments) {
  const PenSurfaceScope scope(surface);
  radius(10, 100);
  mngr.setResidueDist(4);
  EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {8, 5, 1}), 0);  // consumed
  EXPECT_FLOAT_EQ(mngr.ResidueDist(), 1);
  mngr.setResidueDist(3);
  EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {8, 5, 1}), 0);  // equal: nothing, none left
  EXPECT_FLOAT_EQ(mngr.ResidueDist(), 0);
  mngr.setResidueDist(0.5f);
  EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {5.001f, 5, 1}), 1);  // one dab, residue kept
  EXPECT_FLOAT_EQ(mngr.ResidueDist(), 0.5f);
  // A zero radius draws nothing and keeps the residue; far points are dropped.
  SPenParam p;
  initPenParam(p, 0);
  pen.changePenParam(p);
  EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {15, 5, 1}), 0);
  EXPECT_FLOAT_EQ(mngr.ResidueDist(), 0.5f);
  radius(10, 100);
  EXPECT_EQ(mngr.renderSegment({5, 5, 1}, {1.0e9f, 5, 1}), 0);
  sBox box;
  rectToEvenBox({3, 5, 8, 9}, box);
  EXPECT_EQ(box.x, 2);
  EXPECT_EQ(box.y, 4);
  EXPECT_EQ(box.w, 6);
  EXPECT_EQ(box.h, 6);
}

// Round nibs: anti-aliasing off puts 255 × pressure everywhere it touches; thin, turned
// ellipses on both planes stay inside their box and cover about their area; the small kernel
// below radius 1 (image) and 2 (plane) too.
TEST_F(Mngr5, RoundNibKernels) {
  const PenSurfaceScope scope(surface);
  SPenAttr off{1};
  pen.changePenAttr(off);
  TMTC img(40, 40);
  img.fillAll(0xFFFFFFFFu);
  ASSERT_TRUE(pen.render4chPen(&img, {20, 20, 0.5f}, 6, 0xFF000000u));
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal b = img.getColor(x, y) & 0xFF;
      ASSERT_TRUE(b == 255 || b == 127 || b == 128) << x << "," << y << " " << b;
    }
  pen.changePenAttr({0});
  pen.changeGradeParam(grade(GMAP_LINEAR, 1000, 0));  // full density to the rim
  for (const Integer degree : {0, 300, 450, 700, 1200, 1750, 3300}) {
    for (const Single r : {0.9f, 1.9f, 7.5f}) {
      SCOPED_TRACE(testing::Message() << degree << " " << r);
      SPenParam p;
      initPenParam(p, r);
      p.flatRate = 150;
      p.degree = degree;
      pen.changePenParam(p);
      const SEllipseShear e = calcEllipseShear(p, r);
      TChannel ch(40, 40);
      ch.PixelFill(0);
      pen.changeMode(PRMODE_Std, 255, -1, kRenderTypeFlowAlpha);
      ASSERT_TRUE(pen.render1chPen(&ch, {20, 20, 1}, r, 255));
      double sum = 0;
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 40; ++x) {
          const Byte v = *ch.at(x, y);
          if (v == 0) continue;
          sum += v;
          const Single ex = e.W + std::fabs(e.s) * e.H + 2, ey = e.H + std::fabs(e.s) * e.W + 2;
          ASSERT_LE(std::fabs(Single(x) - 20), ex) << x << "," << y;
          ASSERT_LE(std::fabs(Single(y) - 20), ey) << x << "," << y;
        }
      const double area = 3.14159265 * e.W * e.H * 255;
      if (r > 2) {
        EXPECT_GT(sum, area * 0.6);
        EXPECT_LT(sum, area * 1.4);
      } else {
        EXPECT_GT(sum, 0);
      }
    }
  }
  // Only the render type changes.
  SPenRenderAttr before, after;
  pen.changeMode(PRMODE_WC, PSMODE_Std, 1, 0);
  pen.getRenderAttr(before);
  EXPECT_TRUE(pen.changeMode(255, 255, -1, kRenderTypeFlowAlpha));
  pen.getRenderAttr(after);
  EXPECT_EQ(after.renderMode, before.renderMode);
  EXPECT_EQ(after.subRenderMode, before.subRenderMode);
  EXPECT_EQ(after.renderType, kRenderTypeFlowAlpha);
}

// A column's set-up in one register agrees with the sub-column loop: random columns of
// ellipses from thin to wide, centres inside and outside the rows drawn, and columns placed so
// that a sub-column's offset equals the half-axis exactly (the boundary of "inside") and its
// span ends on the first row drawn.
TEST(NibColumn, WideFormMatchesThePlainForm) {
  test::Rng next{0x9E3779B9u};
  auto uniform = [&](Single lo, Single hi) {
    return lo + (hi - lo) * static_cast<Single>(next() % 1000001u) / 1000000.0f;
  };
  auto same = [](const SNibColumn& a, const SNibColumn& b) {
    if (a.jTop != b.jTop || a.jBot != b.jBot || a.qMin != b.qMin || a.qMax != b.qMax) return false;
    for (Integer q = 1; q <= 6; ++q) {
      if (a.counts[q] != b.counts[q] || a.tq[q] != b.tq[q]) return false;
      if (a.top[q] != b.top[q] || a.bot[q] != b.bot[q]) return false;
    }
    return true;
  };
  Integer counted = 0, boundary = 0;
  for (int n = 0; n < 20000; ++n) {
    const Single A = n % 3 == 0 ? uniform(0.05f, 2) : uniform(0.5f, 140);
    const Single B = n % 5 == 0 ? uniform(0.05f, 3) : uniform(0.5f, 160);
    const Single fa = uniform(-20, 300);
    Single yc = uniform(-200, 400);
    const Integer nb = 1 + static_cast<Integer>(next() % 300u);
    const Integer firstRow = std::max(static_cast<Integer>(std::floor(yc - B)) - 2, 0);
    const Integer lastRow = std::min(static_cast<Integer>(std::ceil(yc + B)) + 2, nb - 1);
    Integer i = static_cast<Integer>(std::floor(fa - A)) + static_cast<Integer>(next() % 7u) - 1;
    Single a = A;
    if (n % 4 == 1) {
      // A half-axis equal to one sub-column's offset, as the plain form computes it.
      const Integer q = 1 + static_cast<Integer>(next() % 6u);
      i = static_cast<Integer>(fa) + static_cast<Integer>(next() % 5u) - 2;
      a = std::fabs(static_cast<Single>(i) + static_cast<Single>(q - 1) / 6 - fa + 1.0f / 12);
      if (!(a > 0)) continue;
      ++boundary;
    }
    if (n % 7 == 2) yc = static_cast<Single>(firstRow) + B / 2;
    SNibColumn plain, wide;
    nibColumnPlain(i, fa, a, B, yc, firstRow, lastRow, nb, plain);
    nibColumnWide(i, fa, a, B, yc, firstRow, lastRow, nb, wide);
    ASSERT_TRUE(same(plain, wide))
        << "case " << n << " i " << i << " fa " << fa << " A " << a << " B " << B << " yc " << yc
        << " rows " << firstRow << ".." << lastRow << " of " << nb;
    counted += plain.qMin <= plain.qMax;
  }
  EXPECT_GT(counted, 5000);
  EXPECT_GT(boundary, 2000);
}

// Thin and turned ellipses of every form, whole and cut by the target's edges, put exactly the
// weights of the plain kernels: on the 8-bit plane (small below radius 2) and on the 32-bit
// image (small below radius 1), with and without anti-aliasing.
TEST_F(Mngr5, RoundNibKernelsAgreeWithThePlainKernels) {
  const PenSurfaceScope scope(surface);
  pen.changeGradeParam(grade(GMAP_CIRCLE, 100, 0));
  const sSize target{48, 40};
  const TPointF places[] = {{24.3f, 20.7f}, {1.2f, 38.6f}, {-3, 10}, {47.5f, -1.5f}};
  std::vector<Integer> want;
  Integer dabs = 0, touched = 0;
  for (const bool wide : {true, false})
    for (const Integer antiOff : {0, 1}) {
      setRoundNibWideForm(wide);
      pen.changePenAttr({antiOff});
      for (const Integer flat : {20, 150, 600, 1000})
        for (const Integer degree : {0, 150, 450, 600, 900, 1200, 1350, 1750, 2700, 3300})
          for (const Single r : {0.9f, 1.5f, 1.9f, 2.0f, 3.3f, 7.5f, 19.0f})
            for (const TPointF at : places) {
              SCOPED_TRACE(testing::Message() << (roundNibWideForm() ? "wide " : "") << "anti-off "
                                              << antiOff << " flat " << flat << " degree " << degree
                                              << " r " << r << " at " << at.x << "," << at.y);
              SPenParam p;
              initPenParam(p, r);
              p.flatRate = flat;
              p.degree = degree;
              pen.changePenParam(p);
              const SEllipseShear e = calcEllipseShear(p, r);
              // 8-bit plane: the flow-alpha put keeps the weight itself at pressure 1.
              pen.changeMode(PRMODE_Std, 255, -1, kRenderTypeFlowAlpha);
              TChannel ch(target.x, target.y);
              ch.PixelFill(0);
              pen.render1chPen(&ch, {at.x, at.y, 1}, r, 255);
              renderRoundWeightsRef(e, at, r, 2, antiOff == 0, pen.GradeMap(), target, want);
              for (Integer y = 0; y < target.y; ++y)
                for (Integer x = 0; x < target.x; ++x) {
                  const Integer w = want[static_cast<std::size_t>(y * target.x + x)];
                  ASSERT_EQ(*ch.at(x, y), w) << "plane " << x << "," << y;
                  touched += w > 0;
                }
              // 32-bit image at pressure 0.6 through the same setter chain.
              pen.changeMode(PRMODE_Std, 255, -1, 0);
              TMTC img(target.x, target.y), expect(target.x, target.y);
              img.fillAll(0xFF80C0FFu);
              expect.fillAll(0xFF80C0FFu);
              pen.render4chPen(&img, {at.x, at.y, 0.6f}, r, 0xFF102030u);
              renderRoundWeightsRef(e, at, r, 1, antiOff == 0, pen.GradeMap(), target, want);
              for (Integer y = 0; y < target.y; ++y)
                for (Integer x = 0; x < target.x; ++x) {
                  const Integer v = roundToInt(
                      static_cast<Single>(want[static_cast<std::size_t>(y * target.x + x)]) * 0.6f);
                  if (v > 0)
                    currentPenSurface().setPixel4(expect.seekPixel(x, y), x, y, 0xFF102030u,
                                                  static_cast<Cardinal>(std::min(v, 255)));
                  ASSERT_EQ(img.getColor(x, y), expect.getColor(x, y)) << "image " << x << "," << y;
                }
              ++dabs;
            }
    }
  setRoundNibWideForm(true);
  EXPECT_EQ(dabs, 2 * 2 * 4 * 10 * 7 * 4);
  EXPECT_GT(touched, dabs * 4);  // the cases draw
}

// Weights handed to a position setter, by pixel (the setter of a selection or tone sees them).
using test::gSeen;
using test::gSeenWidth;
using test::seeWeight1;
using test::seeWeight4;

// Random dabs (radius, shape, turn, grade map, pressure, position, anti-aliasing) put exactly
// the plain kernels' weights on both planes through each way to the pixel: the plain chain's
// final puts called directly (the normal put written inline, the alpha-raising put, the 8-bit
// maximum and blend) and a position setter.
TEST_F(Mngr5, RoundNibKernelsAgreeOnRandomDabs) {
  test::Rng next{0x2545F491u};
  auto uniform = [&](Single lo, Single hi) {
    return lo + (hi - lo) * static_cast<Single>(next() % 100000) / 100000.0f;
  };
  const sSize target{56, 44};
  gSeenWidth = target.x;
  std::vector<Integer> want;
  Integer touched = 0;
  constexpr int kDabs = 800;  // the first half in the wide form where the processor has it
  for (int k = 0; k < kDabs; ++k) {
    setRoundNibWideForm(k < kDabs / 2);
    const Single r = std::exp(uniform(std::log(0.4f), std::log(40.0f)));
    SPenParam p;
    initPenParam(p, r);
    p.flatRate = Integer(1 + next() % 1000);
    p.degree = Integer(next() % 3600);
    pen.changePenParam(p);
    const Integer antiOff = Integer(next() % 4 == 0);
    pen.changePenAttr({antiOff});
    pen.changeGradeParam(grade(eGradeMap(next() % GMAP_MAX_NUM), Integer(next() % 1001),
                               Integer(next() % 4 == 0 ? next() % 1001 : 0)));
    const TPointF at{uniform(-12, Single(target.x) + 12), uniform(-12, Single(target.y) + 12)};
    const Single pres = k % 5 == 0 ? 1.0f : uniform(0.02f, 1.0f);
    const int route = k % 3;  // 0: normal/maximum put, 1: alpha-raising/blend put, 2: a setter
    SCOPED_TRACE(testing::Message()
                 << "dab " << k << " r " << r << " flat " << p.flatRate << " degree " << p.degree
                 << " at " << at.x << "," << at.y << " pressure " << pres << " route " << route
                 << (roundNibWideForm() ? " wide" : ""));
    const SEllipseShear e = calcEllipseShear(p, r);
    const bool aa = antiOff == 0;
    TPenSurface s;
    preparePixelSetters(s, route == 0, true, route == 0 ? 0 : 1);
    if (route == 2) {
      s.setPixel1 = &seeWeight1;
      s.setPixel4 = &seeWeight4;
    }
    const PenSurfaceScope scope(s);
    auto expectWeights = [&](Integer minR, auto&& check) {
      renderRoundWeightsRef(e, at, r, Single(minR), aa, pen.GradeMap(), target, want);
      for (Integer y = 0; y < target.y; ++y)
        for (Integer x = 0; x < target.x; ++x) {
          const Integer v = roundToInt(
              static_cast<Single>(want[static_cast<std::size_t>(y * target.x + x)]) * pres);
          touched += v > 0;
          check(x, y, v > 0 ? std::min(v, 255) : 0);
        }
    };
    // 32-bit image.
    pen.changeMode(PRMODE_Std, 255, -1, 0);
    TMTC img(target.x, target.y), expect(target.x, target.y);
    img.fillAll(0x80A0C0E0u);
    expect.fillAll(0x80A0C0E0u);
    gSeen.assign(static_cast<std::size_t>(target.x * target.y), 0);
    pen.render4chPen(&img, {at.x, at.y, pres}, r, 0xFF102030u);
    expectWeights(1, [&](Integer x, Integer y, Integer w) {
      if (route == 2) {
        ASSERT_EQ(Integer(gSeen[static_cast<std::size_t>(y * target.x + x)]), w) << x << "," << y;
        return;
      }
      if (w > 0) s.finalPut4(expect.seekPixel(x, y), 0xFF102030u, Cardinal(w));
      ASSERT_EQ(img.getColor(x, y), expect.getColor(x, y)) << x << "," << y;
    });
    // 8-bit plane: the flow-alpha pencil (maximum put) and the blending put.
    pen.changeMode(PRMODE_Std, 255, -1, route == 0 ? kRenderTypeFlowAlpha : 0);
    TChannel ch(target.x, target.y), chExpect(target.x, target.y);
    ch.PixelFill(90);
    chExpect.PixelFill(90);
    gSeen.assign(static_cast<std::size_t>(target.x * target.y), 0);
    pen.render1chPen(&ch, {at.x, at.y, pres}, r, 200);
    expectWeights(2, [&](Integer x, Integer y, Integer w) {
      if (route == 2) {
        ASSERT_EQ(Integer(gSeen[static_cast<std::size_t>(y * target.x + x)]), w) << x << "," << y;
        return;
      }
      if (w > 0)
        (route == 0 ? putChannelMax : lerpByteInPlace)(chExpect.at(x, y), 200, Cardinal(w));
      ASSERT_EQ(*ch.at(x, y), *chExpect.at(x, y)) << x << "," << y;
    });
  }
  setRoundNibWideForm(true);
  EXPECT_GT(touched, kDabs * 20);  // the dabs draw
}

// The eraser lowers alpha, or with transparency protected paints the erase colour.
TEST_F(Mngr5, EraserWithAndWithoutProtection) {
  SPenParam p;
  initPenParam(p, 5);
  pen.changePenParam(p);
  pen.changeMode(PRMODE_Erase, 255, -1, 0);
  for (const bool protect : {false, true}) {
    TPenSurface s;
    preparePixelSetters(s, protect, true, 0);
    const PenSurfaceScope scope(s);
    stroke.m_bProtectMask = protect;
    TMTC img(20, 20);
    img.fillAll(0xFF204060u);
    pen.startRender(&img, 10, 10, 1, nullptr, 0, 0, 0x00FFFFFFu);
    ASSERT_TRUE(pen.render4chPen(&img, {10, 10, 1}, 5, 0));
    const sBGRA c = sBGRA::fromWord(img.getColor(10, 10));
    if (protect) {
      EXPECT_EQ(c.a, 255);
      EXPECT_GE(c.r, 250);
    } else {
      EXPECT_LT(c.a, 10);
      EXPECT_EQ(c.r, 0x20);
    }
  }
}

// Image nibs: a 1 x 1 picture gives a 2 x 2 map at rate 2; turned nibs keep their extents on
// multiples of 8; an inked nib paints, and the zoom changed by pressure is restored at the end.
TEST_F(Mngr5, ImageNibMap) {
  const PenSurfaceScope scope(surface);
  TChannel dot(1, 1);
  *dot.at(0, 0) = 0;  // ink
  CPenShapeObj one;
  one.setImage(&dot, true);
  one.enable = true;
  // A 1 × 1 picture's zoom range starts at 400; the map is asked for at zoom 100.
  one.zoomRng = {1, 500};
  ASSERT_TRUE(one.changeZoom(100));
  CGradeMapObj5 g(1024);
  g.setParam(grade(GMAP_LINEAR, 0, 1000));
  CPenBitmapShape5 map(&g);
  ASSERT_TRUE(map.buildImage(&one, true));
  EXPECT_EQ(map.rotateSize().x, 1);
  EXPECT_EQ(map.rate(), 2);
  EXPECT_EQ(map.shapeSize().x, 2);
  EXPECT_EQ(map.shapeSize().y, 2);
  EXPECT_EQ(map.getCenterValue(0, 0),
            map.cell((map.center().x * map.rate()) >> 16, (map.center().y * map.rate()) >> 16));
  TChannel pic(9, 5);
  pic.PixelFill(0);
  CPenShapeObj nib;
  nib.setImage(&pic, true);
  nib.enable = true;
  nib.penParam.degree = 350;
  ASSERT_TRUE(map.buildImage(&nib, true));
  EXPECT_EQ(map.rotateRect().x % 8, 0);
  EXPECT_EQ(map.rotateRect().y % 8, 0);
  EXPECT_EQ(map.getCenterValue(1 << 24, 0), 0);  // far outside
  pen.setPenShapeObj(&nib, false, false, false);
  pen.changeMode(PRMODE_Std, 255, -1, 0);
  pen.startRender(&image, 20, 20, 1, nullptr, 0, 0, 0);
  ASSERT_TRUE(pen.render4chPen(&image, {20, 20, 1}, 300, 0xFF0000FFu));
  EXPECT_NE(image.getColor(20, 20), 0xFFFFFFFFu);
  pen.endRender();
  EXPECT_EQ(nib.zoomRate, 100);
}

// makeShape hands back kept maps for zooms it made before; every map must equal the one sampled
// afresh, also after the grade table, the picture or the geometry changed between dabs.
TEST(PenBitmapShape5, KeptMapsEqualPlainSampling) {
  TChannel pic(37, 23);
  for (Integer y = 0; y < 23; ++y)
    for (Integer x = 0; x < 37; ++x) *pic.at(x, y) = Byte((x * 7 + y * 13) % 256);
  TChannel other(37, 23);
  other.PixelFill(40);
  CPenShapeObj nib;
  ASSERT_TRUE(nib.setImage(&pic, true));
  nib.enable = true;
  nib.penParam.degree = 300;
  nib.penParam.flatRate = 700;
  ASSERT_TRUE(nib.changeZoom(60));
  CGradeMapObj5 g(1024), gPlain(1024);
  g.setParam(grade(GMAP_LINEAR, 0, 0));
  gPlain.setParam(grade(GMAP_LINEAR, 0, 0));
  CPenBitmapShape5 kept(&g), plain(&gPlain);
  ASSERT_TRUE(kept.buildImage(&nib, true));
  ASSERT_TRUE(plain.buildImage(&nib, true));
  const auto same = [&](const char* what) {
    ASSERT_EQ(kept.shapeSize().x, plain.shapeSize().x);
    ASSERT_EQ(kept.shapeSize().y, plain.shapeSize().y);
    for (Integer y = 0; y < kept.shapeSize().y; ++y)
      for (Integer x = 0; x < kept.shapeSize().x; ++x)
        ASSERT_EQ(kept.cell(x, y), plain.cell(x, y)) << what << " zoom " << nib.zoomRate;
  };
  const Integer zooms[] = {5, 9, 30, 60, 9, 5, 60, 1, 30, 30, 9};
  for (const Integer z : zooms) {
    nib.changeZoom(z);
    ASSERT_TRUE(kept.makeShape());
    ASSERT_TRUE(plain.makeShapePlain());
    same("sequence");
  }
  g.setParam(grade(GMAP_LINEAR, 400, 200));
  gPlain.setParam(grade(GMAP_LINEAR, 400, 200));
  for (const Integer z : {9, 30}) {
    nib.changeZoom(z);
    ASSERT_TRUE(kept.makeShape());
    ASSERT_TRUE(plain.makeShapePlain());
    same("new grade table");
  }
  ASSERT_TRUE(nib.setImage(&other, false));
  ASSERT_TRUE(kept.buildImage(&nib, true));
  ASSERT_TRUE(plain.buildImage(&nib, true));
  for (const Integer z : {9, 30}) {
    nib.changeZoom(z);
    ASSERT_TRUE(kept.makeShape());
    ASSERT_TRUE(plain.makeShapePlain());
    same("new picture");
  }
  // The same picture buffer with other bytes, as a brush set again in place would bring.
  *nib.shapeCH->at(18, 11) = 255;
  *nib.shapeCH->at(0, 0) = 0;
  ASSERT_TRUE(kept.buildImage(&nib, true));
  ASSERT_TRUE(plain.buildImage(&nib, true));
  for (const Integer z : {9, 30}) {
    nib.changeZoom(z);
    ASSERT_TRUE(kept.makeShape());
    ASSERT_TRUE(plain.makeShapePlain());
    same("picture changed in place");
  }
  nib.penParam.degree = 0;
  ASSERT_TRUE(kept.buildImage(&nib, true));
  ASSERT_TRUE(plain.buildImage(&nib, true));
  for (const Integer z : {9, 30}) {
    nib.changeZoom(z);
    ASSERT_TRUE(kept.makeShape());
    ASSERT_TRUE(plain.makeShapePlain());
    same("new angle");
  }
}

// The same over random pictures (also changed in place between strokes), zooms that come again,
// flattenings, angles (mirrored or half a turn on: the same map geometry) and grade tables, the
// zoom changing between dabs as a stroke's pressure changes it.
TEST(PenBitmapShape5, KeptMapsEqualPlainSamplingRandom) {
  test::Rng rng{5150};
  const auto pick = [&](Integer lo, Integer hi) { return test::pickIn(rng, lo, hi); };
  CGradeMapObj5 g(1024), gPlain(1024);
  CPenBitmapShape5 kept(&g), plain(&gPlain);
  CPenShapeObj nib;
  nib.enable = true;
  // Every fifth round changes only the grade table.
  const test::NibStep steps[] = {test::NibStep::newPicture, test::NibStep::flattening,
                                 test::NibStep::angle, test::NibStep::pictureInPlace};
  for (int round = 0; round < 30; ++round) {
    if (round % 5 == 3) {
      const SGradeMapParam p =
          grade(eGradeMap(pick(0, GMAP_MAX_NUM - 1)), pick(0, 1000), pick(0, 1000));
      g.setParam(p);
      gPlain.setParam(p);
    } else {
      test::stepNib(nib, rng, steps[round % 5 - (round % 5 > 3)], round == 0);
      if (HasFatalFailure()) return;
    }
    // Each stroke starts at the same zoom: the map geometry is that of the last round.
    nib.zoomRng = {1, 500};
    nib.changeZoom(100);
    ASSERT_TRUE(kept.buildImage(&nib, true));
    ASSERT_TRUE(plain.buildImage(&nib, true));
    const Integer zooms[] = {7, 23, 60, 150, 260, pick(1, 300)};
    for (int dab = 0; dab < 16; ++dab) {
      nib.changeZoom(zooms[pick(0, 5)]);
      ASSERT_TRUE(kept.makeShape());
      ASSERT_TRUE(plain.makeShapePlain());
      ASSERT_EQ(kept.shapeSize().x, plain.shapeSize().x);
      ASSERT_EQ(kept.shapeSize().y, plain.shapeSize().y);
      for (Integer y = 0; y < kept.shapeSize().y; ++y)
        for (Integer x = 0; x < kept.shapeSize().x; ++x)
          ASSERT_EQ(kept.cell(x, y), plain.cell(x, y)) << round << " " << dab;
    }
  }
}

}  // namespace
}  // namespace vg
