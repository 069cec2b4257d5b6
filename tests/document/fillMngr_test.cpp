// The fill manager and the shape fillers: exact weights of the box, the anti-alias switch, the
// ellipse's versions, polygon rows at vertices on row centres, the three-point ellipse and its
// outline, shapes refused, memory held to the clip, and the fast row routines against the
// plain ones over random shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "brush/stroke.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "document/ellipseFiller.h"
#include "document/fillMngr.h"
#include "document/paper.h"
#include "document/polygonFiller.h"
#include "document/rotEllipse.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A document of w x h (one layer of that size) and a stroke at full opacity.
struct ShapeDoc {
  std::unique_ptr<TPaper> paper = test::makePaper();
  TStroke stroke;
  explicit ShapeDoc(Integer w = 32, Integer h = 32) {
    paper->eventEditCreate("s", paper->FlowImage(), w, h, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.setOpaque(1.0f);
    stroke.SetDrawColor(0xFF204060u);
  }
  // Weights of a channel-mode fill: the channel holds them (putChannelMax of 255).
  std::unique_ptr<TChannel> channel(Integer w = 32, Integer h = 32) {
    auto c = std::make_unique<TChannel>(w, h);
    c->PixelFill(0);
    return c;
  }
};

std::vector<Integer> rowOf(const TChannel& c, Integer y, Integer x0, Integer x1) {
  std::vector<Integer> v;
  for (Integer x = x0; x <= x1; ++x) v.push_back(Integer(c.getColor(x, y)));
  return v;
}

TEST(FillMngr, BoxWeightsFollowTheFractionalEdges) {
  ShapeDoc d;
  CFillMngr f(d.paper.get(), &d.stroke, emLayerImage, true, false);
  f.setAlphaMode(255);
  ASSERT_TRUE(f.initBoxFill({10.5f, 10.5f}, {12.0f, 12.0f}));
  EXPECT_EQ(f.getUpdateBox(), (sBox{10, 10, 3, 3}));
  auto c = d.channel();
  EXPECT_EQ(f.boxFill(c.get()), 3);
  EXPECT_EQ(rowOf(*c, 10, 9, 13), (std::vector<Integer>{0, 63, 127, 127, 0}));
  EXPECT_EQ(rowOf(*c, 11, 9, 13), (std::vector<Integer>{0, 127, 255, 255, 0}));
  EXPECT_EQ(rowOf(*c, 12, 9, 13), (std::vector<Integer>{0, 127, 255, 255, 0}));
  EXPECT_EQ(rowOf(*c, 13, 9, 13), (std::vector<Integer>{0, 0, 0, 0, 0}));
}

// Logs the weights handed to the 32-bit setter (installed with the setters locked).
std::vector<Cardinal>& weightLog() {
  static std::vector<Cardinal> log;
  return log;
}
void logWeight(psBGRA, Integer, Integer, Cardinal, Cardinal w) { weightLog().push_back(w); }

TEST(FillMngr, WithoutAntiAliasTheImageKeepsOpacityAndRowCoverage) {
  ShapeDoc d;
  d.stroke.setOpaque(0.5f);
  TMTC img(32, 32);
  {
    CFillMngr f(d.paper.get(), &d.stroke, emLayerImage, false, false);
    ASSERT_TRUE(f.initBoxFill({2.0f, 2.5f}, {4.0f, 3.0f}));
    d.stroke.penSurface().setPixel4 = logWeight;
    weightLog().clear();
    f.boxFill(&img);
    // Row 2 covers half a row: trunc(0.5 * 0.5 * 255) for all three pixels; row 3 fully.
    EXPECT_EQ(weightLog(), (std::vector<Cardinal>{63, 63, 63, 127, 127, 127}));
    weightLog().clear();
    f.setFillWithAlpha(false);
    f.boxFill(&img);
    EXPECT_EQ(weightLog(), std::vector<Cardinal>(6, 255));
  }
  // The 8-bit channel writes full weight.
  CFillMngr f(d.paper.get(), &d.stroke, emLayerImage, false, false);
  f.setAlphaMode(255);
  ASSERT_TRUE(f.initBoxFill({2.0f, 2.5f}, {4.0f, 3.0f}));
  auto c = d.channel();
  f.boxFill(c.get());
  EXPECT_EQ(rowOf(*c, 2, 2, 4), (std::vector<Integer>{255, 255, 255}));
}

std::unique_ptr<TChannel> ellipseInto(ShapeDoc& d, Integer version, TPointF p0, TPointF p1) {
  CEllipseFiller f(d.paper.get(), &d.stroke, version, emLayerImage, true, false);
  f.setAlphaMode(255);
  auto c = d.channel();
  if (f.initEllipseFill(p0, p1)) f.ellipseFill(c.get());
  return c;
}

bool sameChannel(const TChannel& a, const TChannel& b) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) return false;
  return true;
}

TEST(FillMngr, EllipseVersionsDifferOnlyWhenClipped) {
  ShapeDoc d;
  auto v0 = ellipseInto(d, 0, {4.0f, 5.0f}, {24.0f, 20.0f});
  auto v1 = ellipseInto(d, 1, {4.0f, 5.0f}, {24.0f, 20.0f});
  EXPECT_TRUE(sameChannel(*v0, *v1));
  EXPECT_EQ(v0->getColor(14, 12), 255u);
  EXPECT_EQ(v0->getColor(2, 12), 0u);
  auto c0 = ellipseInto(d, 0, {-12.0f, 5.0f}, {20.0f, 24.0f});
  auto c1 = ellipseInto(d, 1, {-12.0f, 5.0f}, {20.0f, 24.0f});
  EXPECT_FALSE(sameChannel(*c0, *c1));
  EXPECT_EQ(c0->getColor(0, 15), 255u);
}

TEST(FillMngr, PolygonVertexOnARowCentre) {
  ShapeDoc d;
  CPolygonFiller f(d.paper.get(), &d.stroke, emLayerImage, true, false);
  f.setAlphaMode(255);
  const TPointF tri[] = {{10.0f, 2.5f}, {20.0f, 12.5f}, {0.0f, 12.5f}};
  ASSERT_TRUE(f.initPolygonFill(tri, 3));
  auto c = d.channel();
  f.polygonFill(c.get());
  auto rowSum = [&](Integer y) {
    Integer s = 0;
    for (Integer x = 0; x < 32; ++x) s += Integer(c->getColor(x, y));
    return s;
  };
  // The top vertex starts both edges on row 2 at one x: nothing there; the bottom vertices
  // end them on row 12.
  EXPECT_EQ(rowSum(2), 0);
  EXPECT_GT(rowSum(3), 0);
  EXPECT_GT(rowSum(11), 0);
  EXPECT_EQ(rowSum(12), 0);
  EXPECT_EQ(c->getColor(10, 7), 255u);
  // Fewer than three points set nothing up.
  EXPECT_FALSE(f.initPolygonFill(tri, 2));
  EXPECT_EQ(f.polygonFill(c.get()), 0);
}

TEST(RotEllipse, RowsOutlineAndInvalidPoints) {
  SRotEllipse re;
  initRotEllipse(re, {-10.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, -4.0f});
  ASSERT_TRUE(re.enable);
  EXPECT_FLOAT_EQ(re.k1, 4.0f);
  TPointF p[2];
  ASSERT_EQ(rotEllipseRowPoints(re, 0, p), 2);
  EXPECT_FLOAT_EQ(p[0].x, -10.0f);
  EXPECT_FLOAT_EQ(p[1].x, 10.0f);
  ASSERT_EQ(rotEllipseRowPoints(re, 4, p), 1);  // the top: one point
  EXPECT_EQ(rotEllipseRowPoints(re, 5, p), 0);
  // Collinear or equal points and non-finite ones make no ellipse.
  initRotEllipse(re, {0.0f, 0.0f}, {10.0f, 10.0f}, {5.0f, 5.0f});
  EXPECT_FALSE(re.enable);
  initRotEllipse(re, {0.0f, 0.0f}, {0.0f, 0.0f}, {5.0f, 5.0f});
  EXPECT_FALSE(re.enable);
  initRotEllipse(re, {0.0f, 0.0f}, {std::numeric_limits<Single>::quiet_NaN(), 0.0f}, {5.0f, 5.0f});
  EXPECT_FALSE(re.enable);
  // A thin ellipse can be far taller than any canvas while its terms stay in single range (the
  // height of one from a recording); past 2^24 rows it makes nothing, and at once.
  initRotEllipse(re, {0.0f, 5.0e8f}, {1.0f, 5.0e8f}, {0.5f, 0.0f});
  EXPECT_FALSE(re.enable);
  initRotEllipse(re, {0.0f, 8.0e6f}, {1.0f, 8.0e6f}, {0.5f, 0.0f});
  EXPECT_TRUE(re.enable);
  EXPECT_EQ(re.rngY.min, 0);
  std::vector<TPointF> pts(64);
  Integer n = -1;
  EXPECT_FALSE(makeEllipsePoints(pts.data(), 64, {0, 0}, {10, 10}, {5, 5}, n, false));

  // The outline: 4k - 4 points from a quarter of k, starting on the axis end and passing the
  // top of the other axis at point k - 1.
  const TPointF a{-40.0f, 20.0f}, b{40.0f, 20.0f}, c{0.0f, 5.0f};
  pts.assign(5000, {});
  ASSERT_TRUE(makeEllipsePoints(pts.data(), 5000, a, b, c, n, true));
  ASSERT_EQ(n % 4, 0);
  const Integer k = n / 4 + 1;
  EXPECT_GT(k, 4);
  EXPECT_FLOAT_EQ(pts[0].x, 40.0f);
  EXPECT_FLOAT_EQ(pts[0].y, 20.0f);
  EXPECT_NEAR(pts[std::size_t(k - 1)].x, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(pts[std::size_t(k - 1)].y, 5.0f);
  EXPECT_NEAR(pts[std::size_t(2 * k - 2)].x, -40.0f, 1e-4f);
  // Row mode: two points a row inside.
  const Integer cap = ellipseRowPointCapacity(a, b, c);
  EXPECT_EQ(cap, 2 * (35 - 5 + 1));
  std::vector<TPointF> rows(static_cast<std::size_t>(cap));
  ASSERT_TRUE(makeEllipsePoints(rows.data(), cap, a, b, c, n, false));
  EXPECT_GE(n, cap - 4);
}

TEST(FillMngr, ShapesFromRecordingsAreChecked) {
  ShapeDoc d(64, 64);
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  CFillMngr box(d.paper.get(), &d.stroke, emLayerImage, true, false);
  box.setAlphaMode(255);
  EXPECT_FALSE(box.initBoxFill({nan, 0.0f}, {10.0f, 10.0f}));
  EXPECT_FALSE(box.initBoxFill({0.0f, 0.0f}, {inf, 10.0f}));
  CPolygonFiller poly(d.paper.get(), &d.stroke, emLayerImage, true, false);
  poly.setAlphaMode(255);
  const TPointF bad[] = {{0.0f, 0.0f}, {10.0f, -inf}, {0.0f, 10.0f}};
  EXPECT_FALSE(poly.initPolygonFill(bad, 3));
  CEllipseFiller ell(d.paper.get(), &d.stroke, 1, emLayerImage, true, false);
  ell.setAlphaMode(255);
  EXPECT_FALSE(ell.initEllipseFill({-1e7f, -1e7f}, {1e7f, 1e7f}));
  // One pixel wide and two billion tall: its terms fit single range, its rows would not end.
  EXPECT_FALSE(ell.initEllipseFill({0.0f, -1e9f}, {1.0f, 1e9f}));
  EXPECT_FALSE(ell.initEllipseFill({nan, 0.0f}, {10.0f, 10.0f}));

  // A huge box and a huge triangle hold memory to the clip.
  const std::size_t limit = CFillMngr::edgeArrayLimit();
  CFillMngr::setEdgeArrayLimit(1u << 20);
  auto c = d.channel(64, 64);
  ASSERT_TRUE(box.initBoxFill({-1e6f, -1e6f}, {1e6f, 1e6f}));
  EXPECT_EQ(box.getUpdateBox(), (sBox{0, 0, 64, 64}));
  box.boxFill(c.get());
  const TPointF huge[] = {{-1e6f, -1e6f}, {3e6f, -1e6f}, {-1e6f, 3e6f}};
  ASSERT_TRUE(poly.initPolygonFill(huge, 3));
  poly.polygonFill(c.get());
  // Vertices past the integer range (a recorded shape can hold any float).
  const TPointF beyond[] = {{-3e9f, 30.0f}, {1.0f, 1.0f}, {1.0f, 60.0f}};
  ASSERT_TRUE(poly.initPolygonFill(beyond, 3));
  poly.polygonFill(c.get());
  CFillMngr::setEdgeArrayLimit(limit);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) ASSERT_EQ(c->getColor(x, y), 255u) << x << "," << y;
}

// ---- The fast rows against the plain ones ----

enum class Put { ChannelMax, Lerp, Std, AlphaOver, Locked };

void lockedSetter(psBGRA dst, Integer x, Integer, Cardinal col, Cardinal w) {
  blendPixelAlphaOver(dst, col ^ Cardinal(x), w);
}

struct Shape {
  Integer kind;  // 0 box, 1 ellipse, 2 polygon
  std::vector<TPointF> pts;
  Integer version;
};

// Fills the shape with the given row routines into a copy of the start images.
template <class Target>
void fillShape(ShapeDoc& d, const Shape& s, TEditMode mode, bool aa, bool alpha, Put put,
               bool plain, Target& target) {
  std::unique_ptr<CFillMngr> f;
  bool ok = false;
  if (s.kind == 0) {
    f = std::make_unique<CFillMngr>(d.paper.get(), &d.stroke, mode, aa, false);
  } else if (s.kind == 1) {
    f = std::make_unique<CEllipseFiller>(d.paper.get(), &d.stroke, s.version, mode, aa, false);
  } else {
    f = std::make_unique<CPolygonFiller>(d.paper.get(), &d.stroke, mode, aa, false);
  }
  if (put == Put::ChannelMax || put == Put::Lerp) f->setAlphaMode(0xC8);
  f->setFillWithAlpha(alpha);
  f->setPlainRows(plain);
  TPenSurface& ps = d.stroke.penSurface();
  ps.finalPut1 = put == Put::Lerp ? lerpByteInPlace : putChannelMax;
  ps.finalPut4 = put == Put::AlphaOver ? blendPixelAlphaOver : putPixelStd;
  ps.setPixel4 = put == Put::Locked ? lockedSetter : callSetPixel4;
  if (s.kind == 0) {
    ok = f->initBoxFill(s.pts[0], s.pts[1]);
    if (ok) f->boxFill(&target);
  } else if (s.kind == 1) {
    auto* e = static_cast<CEllipseFiller*>(f.get());
    ok = e->initEllipseFill(s.pts[0], s.pts[1]);
    if (ok) e->ellipseFill(&target);
  } else {
    auto* p = static_cast<CPolygonFiller*>(f.get());
    ok = p->initPolygonFill(s.pts.data(), Integer(s.pts.size()));
    if (ok) p->polygonFill(&target);
  }
}

TEST(FillMngr, FastRowsMatchThePlainRowsOverRandomShapes) {
  ShapeDoc d(48, 40);
  std::mt19937 rng(47);
  std::uniform_real_distribution<Single> coord(-12.0f, 60.0f);
  std::uniform_int_distribution<Integer> any(0, 1 << 30);
  Integer compared = 0;
  for (Integer trial = 0; trial < 400; ++trial) {
    Shape s;
    s.kind = trial % 3;
    s.version = any(rng) % 2;
    const Integer n = s.kind == 2 ? 3 + any(rng) % 10 : 2;
    for (Integer i = 0; i < n; ++i) {
      // Quarter pixels and free values, so that edges meet row centres now and then.
      const bool snap = any(rng) % 3 == 0;
      TPointF p{coord(rng), coord(rng)};
      if (snap) p = {std::round(p.x * 4) / 4, std::round(p.y * 2) / 2 + 0.5f};
      s.pts.push_back(p);
    }
    const bool aa = any(rng) % 4 != 0, alpha = any(rng) % 2 == 0;
    d.stroke.setOpaque(0.05f + Single(any(rng) % 96) / 100.0f);
    const Put put = static_cast<Put>(any(rng) % 5);
    const bool channel = put == Put::ChannelMax || put == Put::Lerp;
    if (channel) {
      TChannel a(48, 40), b(48, 40);
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 48; ++x) *a.at(x, y) = *b.at(x, y) = Byte(any(rng));
      fillShape(d, s, emLayerImage, aa, alpha, put, false, a);
      fillShape(d, s, emLayerImage, aa, alpha, put, true, b);
      ASSERT_TRUE(sameChannel(a, b)) << "trial " << trial;
    } else {
      TMTC a(48, 40), b(48, 40);
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 48; ++x) {
          const Cardinal v = Cardinal(any(rng)) * 2654435761u;
          a.seekPixel(x, y)->setWord(v);
          b.seekPixel(x, y)->setWord(v);
        }
      fillShape(d, s, emLayerImage, aa, alpha, put, false, a);
      fillShape(d, s, emLayerImage, aa, alpha, put, true, b);
      EXPECT_SAME_IMAGE(a, b);
      if (::testing::Test::HasFailure()) FAIL() << "trial " << trial;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 400);
}

// Nearly level edges from far outside the image: the rows' ramps start far left or right of
// the pixels that show.
TEST(FillMngr, FarFlatEdgesMatchThePlainRows) {
  ShapeDoc d(48, 40);
  const std::vector<std::vector<TPointF>> shapes = {
      {{-90000.0f, 30.0f}, {20.0f, 2.0f}, {24.0f, 38.0f}},
      {{90000.0f, 10.0f}, {5.0f, 3.0f}, {8.0f, 36.0f}},
      {{-70000.0f, 12.5f}, {70000.0f, 13.0f}, {10.0f, 30.0f}},
      {{-50000.0f, 0.0f}, {60000.0f, 40.0f}, {-50000.0f, 40.2f}},
      {{-3.0e7f, 20.0f}, {30.0f, 19.0f}, {30.0f, 21.0f}},
  };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const Shape s{2, shapes[i], 0};
    for (const Put put : {Put::Std, Put::ChannelMax}) {
      if (put == Put::ChannelMax) {
        TChannel a(48, 40), b(48, 40);
        fillShape(d, s, emLayerImage, true, true, put, false, a);
        if (i + 1 < shapes.size()) {  // the plain rows would hold 30 million factors
          fillShape(d, s, emLayerImage, true, true, put, true, b);
          EXPECT_TRUE(sameChannel(a, b)) << "shape " << i;
        }
      } else {
        TMTC a(48, 40), b(48, 40);
        fillShape(d, s, emLayerImage, true, true, put, false, a);
        if (i + 1 < shapes.size()) {
          fillShape(d, s, emLayerImage, true, true, put, true, b);
          EXPECT_SAME_IMAGE(a, b);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vg
