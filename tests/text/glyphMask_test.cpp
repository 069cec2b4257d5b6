// Glyph masks over a fake font engine: shapes against a plain model of placement, flattening,
// scan fill and coverage; mask sizes, quality, coverage levels, the outline records, stored
// outlines and the limits that keep damaged data from reaching a mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "support/fakeFontEngine.h"
#include "text/fontGlyph.h"
#include "text/glyphRaster.h"

namespace vg {
namespace {

using test::FakeContour;
using test::FakeFontEngine;
using test::FakeGlyph;

// ---- A plain model of a fresh glyph: placement, quality, flattening, fill, coverage ----

struct Cubic {
  // The ends are a and d, the control points b and c. A straight piece repeats its ends as {a, a,
  // d, d}, so lines and curves run through the same placement and flattening.
  TPointF a, b, c, d;
};

// The expected result for one glyph: w × h coverage bytes, plus the flattened segments in sample
// units, y upward, already held to the grid and in contour order, so they can be compared one by
// one with the renderer's outline.
struct ModelMask {
  Integer w = 0, h = 0;
  std::vector<Byte> px;  // rows from the top
  std::vector<SApproximateCurve> segments;
};

// Evaluates the cubic through its four Bernstein weights. The weights sum to 1; at t = 0.5 they
// are 1/8, 3/8, 3/8 and 1/8.
TPointF modelPoint(const Cubic& k, Single t) {
  const Single u = 1.0f - t;
  const Single w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
  return {w0 * k.a.x + w1 * k.b.x + w2 * k.c.x + w3 * k.d.x,
          w0 * k.a.y + w1 * k.b.y + w2 * k.c.y + w3 * k.d.y};
}

// Halves the range t0..t1 at tm and judges each half separately: a half becomes one segment when
// the middle of its chord lies less than one sample from the curve at its middle parameter. At
// least two segments come out of a call, in curve order. A and B are handed down instead of
// computed again, so neighbouring segments share bit-identical ends. There is no depth limit, so
// the points must be finite: with NaN the comparison stays false and the recursion does not end.
void modelSplit(const Cubic& k, Single t0, Single t1, TPointF A, TPointF B,
                std::vector<std::pair<TPointF, TPointF>>& out) {
  const Single tm = (t0 + t1) / 2.0f;
  const TPointF M = modelPoint(k, tm);
  const TPointF Q = modelPoint(k, (t0 + tm) / 2.0f);
  const Single ex = (A.x + M.x) / 2.0f - Q.x, ey = (A.y + M.y) / 2.0f - Q.y;
  // Squared distance against a squared limit of 1, strictly less, so a deviation of exactly one
  // sample still splits.
  if (ex * ex + ey * ey < 1.0f)
    out.push_back({A, M});
  else
    modelSplit(k, t0, tm, A, M, out);
  const TPointF R = modelPoint(k, (tm + t1) / 2.0f);
  const Single fx = (M.x + B.x) / 2.0f - R.x, fy = (M.y + B.y) / 2.0f - R.y;
  if (fx * fx + fy * fy < 1.0f)
    out.push_back({M, B});
  else
    modelSplit(k, tm, t1, M, B, out);
}

// Follows a glyph from its contours to mask bytes: cubics are placed in the mask and scaled to q
// samples per pixel side, flattened, clamped to the grid, turned into signed crossings per sample
// row, filled, and counted per pixel. pointSize only selects q; the shape itself is not scaled by
// it.
ModelMask modelGlyph(const FakeGlyph& g, Integer pointSize) {
  const GLYPHMETRICS gm = test::fakeMetrics(g);
  ModelMask m;
  // Adding 3 and clearing bit 0 gives an even side that is 2 or 3 pixels longer than the box: 19
  // becomes 22, 8 becomes 10.
  m.w = Integer((gm.gmBlackBoxX + 3) & ~1u);
  m.h = Integer((gm.gmBlackBoxY + 3) & ~1u);
  m.px.assign(std::size_t(m.w * m.h), 0);
  const Integer q = pointSize <= 200 ? 8 : 4;
  // The sample grid: a 12 × 10 mask at q 8 has 96 × 80 samples.
  const Integer W = m.w * q, H = m.h * q;
  // Contours as cubics through 16.16, closed when open, placed and scaled.
  auto fx = [](TPointF p) {
    // A value such as 0.3 has no exact 16.16 form, so the model has to make the same round trip;
    // without it the exact comparisons of the segments would fail.
    return TPointF{Single(fixedValue(toFixed(p.x))), Single(fixedValue(toFixed(p.y)))};
  };
  std::vector<Cubic> curves;
  for (const FakeContour& c : g.contours) {
    std::vector<Cubic> cc;
    TPointF cur = fx(c.start);
    for (const test::FakePrim& p : c.prims) {
      if (p.type == kTtPrimLine)
        for (TPointF e : p.pts) {
          cc.push_back({cur, cur, fx(e), fx(e)});
          cur = fx(e);
        }
      else
        for (std::size_t i = 0; i + 2 < p.pts.size(); i += 3) {
          // Points are taken in threes, two controls and an end; the loop condition leaves out an
          // incomplete group at the end.
          cc.push_back({cur, fx(p.pts[i]), fx(p.pts[i + 1]), fx(p.pts[i + 2])});
          cur = fx(p.pts[i + 2]);
        }
    }
    // The comparison is exact and happens after the 16.16 conversion, so a contour that returns to
    // its start gets no extra piece. The emptiness test must come first, because front() and
    // back() need an element.
    if (!cc.empty() && !(cc.back().d == cc.front().a))
      cc.push_back({cc.back().d, cc.back().d, cc.front().a, cc.front().a});
    curves.insert(curves.end(), cc.begin(), cc.end());
  }
  // Shifts the box so that its left and bottom edges land on pixel 1, leaving a one-pixel margin
  // there. With origin (1, 19) and a 19 × 19 box, dx is 0 and dy is 1, so the point (10.1, 9.9)
  // moves to (10.1, 10.9).
  const Single dx = Single(gm.gmptGlyphOrigin.x - 1);
  const Single dy = Single(Integer(gm.gmBlackBoxY) - gm.gmptGlyphOrigin.y + 1);
  for (Cubic& k : curves)
    for (TPointF* p : {&k.a, &k.b, &k.c, &k.d}) {
      p->x = (p->x - dx) * Single(q);
      p->y = (p->y + dy) * Single(q);
    }
  std::vector<std::pair<TPointF, TPointF>> segs;
  for (const Cubic& k : curves) {
    // A piece lying along one axis becomes a single segment. A slanted line does go through the
    // split: with its doubled ends, t = 0.25 reaches only 10/64 of the way while the chord's
    // middle is at 16/64, so a line of 11 samples or more deviates by over one sample and is
    // divided further.
    if ((k.a.x == k.b.x && k.a.x == k.c.x && k.a.x == k.d.x) ||
        (k.a.y == k.b.y && k.a.y == k.c.y && k.a.y == k.d.y))
      segs.push_back({k.a, k.d});
    else
      modelSplit(k, 0.0f, 1.0f, k.a, k.d, segs);
  }
  // Clamping comes after flattening, since it would otherwise change the curves and with them the
  // places where they split. The references alter segs in place, so the fill below works on the
  // clamped points too.
  for (auto& [a, b] : segs) {
    for (TPointF* p : {&a, &b}) {
      p->x = std::max(std::min(p->x, Single(W - 1)), 0.0f);
      p->y = std::max(std::min(p->y, Single(H - 1)), 0.0f);
    }
    m.segments.push_back({a, b});
  }
  // Crossings per grid row.
  struct Edge {
    // One crossing of a sample row: its column, and the direction of the segment, 1 when y falls
    // from start to end and -1 when it rises.
    Integer x, s;
  };
  std::vector<std::vector<Edge>> rows(static_cast<std::size_t>(H));
  auto cut = [](Single v, Integer n) { return std::clamp(Integer(std::trunc(v)), 0, n - 1); };
  // The pair is copied, so the swap below does not disturb segs. The direction s must be read
  // before that swap, which would reverse it.
  for (auto [a, b] : segs) {
    const Integer s = a.y > b.y ? 1 : (a.y < b.y ? -1 : 0);
    if (b.x < a.x) std::swap(a, b);
    const Integer xa = cut(a.x, W), ya = cut(a.y, H), xb = cut(b.x, W), yb = cut(b.y, H);
    const Integer ddx = xb - xa, ddy = std::abs(yb - ya);
    // Steep segments leave one crossing in each row they pass, stepping sideways by at most one
    // column per row with an integer error term.
    if (ddx < ddy) {
      Integer x = xa, e = 0;
      const Integer step = yb > ya ? 1 : -1;
      // Both directions visit the rows from the lower end up to, but not including, the upper one:
      // between 8 and 16 these are rows 8 to 15. Two segments that meet at a vertex in a rising or
      // falling chain therefore do not both count its row.
      for (Integer r = yb > ya ? ya : ya - 1; yb > ya ? r < yb : r >= yb; r += step) {
        rows[std::size_t(r)].push_back({x, s});
        if (ddx > 0) {
          e += ddx;
          // The column moves once the error reaches half of ddy. With ddx 1 and ddy 4 the error
          // runs 1, 2, then -2 after the step, -1, 0, giving columns xa, xa, xa + 1, xa + 1.
          if (Single(std::abs(e)) >= Single(ddy) / 2.0f) {
            x = std::min(x + 1, W - 1);
            e = std::abs(e) - ddy;
          }
        }
      }
    } else if (ddy > 0) {
      Integer r = ya, e = 0;
      // Flat segments walk the columns instead and leave a crossing only where the row changes, so
      // a row gets one crossing however many columns the segment covers in it. A segment within
      // one row that spans several columns leaves none.
      for (Integer x = xa; x < xb; ++x) {
        e += ddy;
        if (Single(std::abs(e)) >= Single(ddx) / 2.0f) {
          e = std::abs(e) - ddx;
          // Downward the row is changed before the crossing is stored, upward after it. This gives
          // the same set of rows as in the steep case, lower end included and upper end left out.
          if (yb < ya) {
            r = std::max(r - 1, 0);
            rows[std::size_t(r)].push_back({x, s});
          } else {
            rows[std::size_t(r)].push_back({x, s});
            r = std::min(r + 1, H - 1);
          }
        }
      }
    } else if (ddx == 0) {
      // Both ends fall in the same sample. The opposite pair opens and closes a span of one
      // column, so a tiny piece of outline still marks its sample.
      rows[std::size_t(ya)].push_back({xa, 1});
      rows[std::size_t(ya)].push_back({xa, -1});
    }
  }
  std::vector<Cardinal> count(std::size_t(m.w * m.h), 0);
  const Integer sh = q == 8 ? 3 : 2;
  for (Integer r = 0; r < H; ++r) {
    auto& e = rows[std::size_t(r)];
    // A span needs an opening and a closing crossing, so a row with fewer than two cannot be
    // filled.
    if (e.size() < 2) continue;
    // The sort has to be stable: crossings in the same column keep the order of their segments,
    // and that order decides where the running sum touches zero.
    std::stable_sort(e.begin(), e.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
    // Nonzero winding: a span opens at the first crossing and closes where the sum of directions
    // returns to 0. In the ring the outer left edge gives -1 and the inner one, running the other
    // way, +1, so the span ends at the hole and a new one opens on its far side. A span that does
    // not get back to 0 is dropped.
    Integer sum = 0, from = -1;
    for (const Edge& c : e) {
      sum += c.s;
      if (from < 0) {
        from = c.x;
      } else if (sum == 0) {
        // Both end columns are included. Two spans meeting in one column therefore count that
        // sample twice, and a pixel's count can exceed q².
        for (Integer x = from; x <= c.x; ++x) ++count[std::size_t((r >> sh) * m.w + (x >> sh))];
        from = -1;
      }
    }
  }
  for (Integer r = 0; r < m.h; ++r)
    for (Integer x = 0; x < m.w; ++x) {
      // Integer division truncates: one sample of 64 gives 3, one of 16 gives 15. The limit of 255
      // is needed for samples counted more than once, which would otherwise wrap in the byte.
      const Cardinal v =
          std::min<Cardinal>(count[std::size_t(r * m.w + x)] * 255 / Cardinal(q * q), 255);
      // Grid rows count upward from the bottom while the mask starts at the top, hence the
      // reversed row: in a mask 22 high, row 10 from the bottom is stored as row 11.
      m.px[std::size_t((m.h - 1 - r) * m.w + x)] = Byte(v);
    }
  return m;
}

// Copies the pixels row by row from the top, the same order as ModelMask::px, so the two vectors
// compare directly.
std::vector<Byte> maskBytes(const TChannel& c) {
  std::vector<Byte> v;
  for (Integer y = 0; y < c.Height(); ++y)
    for (Integer x = 0; x < c.Width(); ++x) v.push_back(*c.at(x, y));
  return v;
}

// Returns to its starting point explicitly, so no closing piece is added.
FakeGlyph square() {
  FakeGlyph g;
  g.contours.push_back(
      {{1.5f, 1.25f},
       {{kTtPrimLine, {{9.75f, 1.25f}, {9.75f, 8.5f}, {1.5f, 8.5f}, {1.5f, 1.25f}}}}});
  return g;
}

// Left open after two lines, so the third side exists only through the closing piece. It also
// reaches below y = 0.
FakeGlyph triangle() {
  FakeGlyph g;
  g.contours.push_back({{0.3f, -2.7f}, {{kTtPrimLine, {{11.6f, 0.4f}, {4.2f, 13.9f}}}}});
  return g;
}

// A circle of four cubics, clockwise or not.
FakeContour circle(Single cx, Single cy, Single r, bool clockwise) {
  // 0.5523 of the radius is the usual control point distance for a quarter circle drawn as one
  // cubic.
  const Single k = 0.5523f * r;
  FakeContour c;
  c.start = {cx + r, cy};
  if (!clockwise)
    c.prims.push_back({kTtPrimCspline,
                       {{cx + r, cy + k},
                        {cx + k, cy + r},
                        {cx, cy + r},
                        {cx - k, cy + r},
                        {cx - r, cy + k},
                        {cx - r, cy},
                        {cx - r, cy - k},
                        {cx - k, cy - r},
                        {cx, cy - r},
                        {cx + k, cy - r},
                        {cx + r, cy - k},
                        {cx + r, cy}}});
  else
    c.prims.push_back({kTtPrimCspline,
                       {{cx + r, cy - k},
                        {cx + k, cy - r},
                        {cx, cy - r},
                        {cx - k, cy - r},
                        {cx - r, cy - k},
                        {cx - r, cy},
                        {cx - r, cy + k},
                        {cx - k, cy + r},
                        {cx, cy + r},
                        {cx + k, cy + r},
                        {cx + r, cy + k},
                        {cx + r, cy}}});
  return c;
}

// The two circles run in opposite directions; with the same direction the winding sum would not
// return to 0 at the inner one and the hole would be filled.
FakeGlyph ring() {
  FakeGlyph g;
  g.contours.push_back(circle(10.3f, 9.7f, 9.1f, true));
  g.contours.push_back(circle(10.1f, 9.9f, 4.6f, false));
  return g;
}

struct Rendered {
  bool ok = false;
  TChannel mask;
  TApproximateOutLine outline;
};

// Renders through the engine with a font called "Fake". The job holds plain pointers to the local
// font and to the result's members, which all outlive the call.
Rendered renderFresh(FakeFontEngine& dc, char16_t ch, Integer size, bool vert = false) {
  Rendered r;
  TFont font;
  font.name = "Fake";
  font.size = size;
  SGlyphJob job;
  // With reuse off, the glyph comes from the engine and the outline is an output. The
  // stored-outline cases further down leave reuse alone and pass no engine.
  job.reuse = false;
  job.character = ch;
  job.font = &font;
  job.vert = vert;
  job.outline = &r.outline;
  job.target = &r.mask;
  r.ok = renderCharGlyph(job, &dc);
  return r;
}

TEST(GlyphMask, ShapesEqualThePlainModelBitForBit) {
  const struct {
    const char* name;
    FakeGlyph glyph;
  } shapes[] = {{"square", square()}, {"triangle", triangle()}, {"ring", ring()}};
  for (const auto& s : shapes)
    for (Integer size : {12, 200, 201}) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(size));
      FakeFontEngine dc;
      dc.glyphs[u'X'] = s.glyph;
      const Rendered r = renderFresh(dc, u'X', size);
      ASSERT_TRUE(r.ok);
      const ModelMask m = modelGlyph(s.glyph, size);
      ASSERT_EQ(r.mask.Width(), m.w);
      ASSERT_EQ(r.mask.Height(), m.h);
      EXPECT_EQ(maskBytes(r.mask), m.px);
      ASSERT_EQ(r.outline.size(), m.segments.size());
      for (std::size_t i = 0; i < m.segments.size(); ++i) {
        // Ends are compared exactly and in order, so a change in the order of float operations can
        // show up here even when the mask bytes stay equal.
        EXPECT_EQ(r.outline[i].startPoint, m.segments[i].startPoint) << i;
        EXPECT_EQ(r.outline[i].endPoint, m.segments[i].endPoint) << i;
      }
      // Something is drawn, and the ring's hole stays empty.
      EXPECT_GT(*std::max_element(m.px.begin(), m.px.end()), 200);
    }
  FakeFontEngine dc;
  dc.glyphs[u'O'] = ring();
  const Rendered r = renderFresh(dc, u'O', 12);
  // Box origin (1, 19), 19 × 19: the hole's centre (10.1, 9.9) lies in mask pixel (10, 11).
  EXPECT_EQ(*r.mask.at(10, 11), 0);
  // Pixel 3 lies between the outer edge at about 1.2 and the inner one at about 5.5, so all 64 of
  // its samples are filled.
  EXPECT_EQ(*r.mask.at(3, 11), 255);
}

TEST(GlyphMask, SizesQualityAndCoverageLevels) {
  // Mask sizes: black box + 3, bit 0 cleared.
  const struct {
    Cardinal w, h;
    Integer mw, mh;
  } sizes[] = {{1, 1, 4, 4}, {10, 7, 12, 10}, {2, 3, 4, 6}};
  // The rounding goes downward: 2 + 3 = 5 becomes 4, while 1 + 3 stays 4.
  for (const auto& c : sizes) {
    GLYPHMETRICS gm{};
    gm.gmBlackBoxX = c.w;
    gm.gmBlackBoxY = c.h;
    EXPECT_EQ(getGlyphChannelSize(gm), (sSize{c.mw, c.mh}));
  }
  EXPECT_EQ(glyphQuality(200), 8);
  EXPECT_EQ(glyphQuality(201), 4);
  EXPECT_EQ(glyphQuality(12), 8);

  // One sample, a whole pixel: count 1 → 3 (q 8) and 15 (q 4), q² → 255.
  const struct {
    Integer q;
    TApproximateOutLine segs;
    Integer x, y;  // the pixel, rows from the top
    Byte want;
  } levels[] = {
      {8, {{{3.0f, 5.0f}, {3.5f, 5.9f}}}, 0, 3, 3},
      {4, {{{3.0f, 5.0f}, {3.5f, 5.9f}}}, 0, 2, 15},
      // Edges at sample columns 8 and 15 over rows 8..15: pixel (1, 1) of q 8 whole.
      {8, {{{8.0f, 8.0f}, {8.0f, 16.0f}}, {{15.0f, 16.0f}, {15.0f, 8.0f}}}, 1, 2, 255},
      {4, {{{4.0f, 4.0f}, {4.0f, 8.0f}}, {{7.0f, 8.0f}, {7.0f, 4.0f}}}, 1, 2, 255},
  };
  for (const auto& c : levels) {
    TChannel mask(4, 4);
    mask.PixelFill(0);
    fillApproximateOutline(c.segs, c.q, mask);
    EXPECT_EQ(*mask.at(c.x, c.y), c.want) << "q " << c.q;
    Integer inked = 0;
    for (Byte v : maskBytes(mask)) inked += v != 0;
    // Exactly one pixel may be inked. Since spans include their last column, the right edge of the
    // q 8 square stands at 15; at 16 it would spill into the next pixel.
    EXPECT_EQ(inked, 1);
  }
  // 65 levels, 0 to 64, stretched to a byte with truncation: 32 gives 127 and 64 gives 255.
  for (int n = 0; n <= 64; ++n) EXPECT_EQ(GrayLevelTable[n], n * 255 / 64);
  EXPECT_STREQ(CharsetNames[1], "その他");
  EXPECT_STREQ(CharsetNames[128], "日本語");
  EXPECT_STREQ(CharsetNames[129], CharsetNames[130]);
  EXPECT_STREQ(CharsetNames[238], "中央ヨーロッパ言語");
  EXPECT_STREQ(CharsetNames[255], "OEM_CHARSET");
  EXPECT_STREQ(CharsetNames[3], "その他");
}

TEST(GlyphMask, OutlineRecordsAndFlattening) {
  FakeFontEngine dc;
  CFontGlyph glyph(TFont{"Fake"}, false);
  TOutLine outline;
  // An open contour gets one closing piece; a closed one none; an unknown record ends its
  // polygon; a polygon of another type has no curves but still counts.
  dc.glyphs[u'a'] = FakeGlyph{{{{0, 0}, {{kTtPrimLine, {{4, 0}, {4, 4}}}}}}};
  ASSERT_TRUE(glyph.makeOutLine(dc, u'a', outline));
  ASSERT_EQ(outline.contours.size(), 1u);
  EXPECT_EQ(outline.get(0)->curves.size(), 3u);
  EXPECT_EQ(outline.get(0)->get(2)->endPoint, (TPointF{0, 0}));
  dc.glyphs[u'b'] = FakeGlyph{{{{0, 0}, {{kTtPrimLine, {{4, 0}, {4, 4}, {0, 0}}}}}}};
  // Emptied between glyphs so that the counts below belong to the new one alone.
  outline.contours.clear();
  ASSERT_TRUE(glyph.makeOutLine(dc, u'b', outline));
  EXPECT_EQ(outline.get(0)->curves.size(), 3u);
  // If reading went on after record 7, the line to (4, 4) would show up as a third curve in the
  // first polygon.
  FakeGlyph odd{{{{0, 0}, {{kTtPrimLine, {{4, 0}}}, {7, {{9, 9}}}, {kTtPrimLine, {{4, 4}}}}},
                 {{1, 1}, {{kTtPrimLine, {{2, 2}}}}, 5}}};
  dc.glyphs[u'c'] = odd;
  outline.contours.clear();
  ASSERT_TRUE(glyph.makeOutLine(dc, u'c', outline));
  ASSERT_EQ(outline.contours.size(), 2u);
  EXPECT_EQ(outline.get(0)->curves.size(), 2u);  // (0,0)→(4,0) and the closing piece
  EXPECT_TRUE(outline.get(1)->curves.empty());
  // Straight pieces: control points on the ends.
  const TCubicBezierCurve* c0 = outline.get(0)->get(0);
  EXPECT_EQ(c0->controlPointS, c0->startPoint);
  EXPECT_EQ(c0->controlPointE, c0->endPoint);

  // Four equal x (or y): one segment whatever the control points; otherwise subdivided.
  TOutLine o;
  o.contours.push_back(std::make_unique<TBezierHeader>());
  o.get(0)->curves.push_back(
      std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{{5, 1}, {5, 90}, {5, -40}, {5, 30}}));
  o.get(0)->curves.push_back(
      std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{{1, 7}, {50, 7}, {-20, 7}, {30, 7}}));
  o.get(0)->curves.push_back(
      std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{{1, 1}, {50, 1}, {50, 50}, {1, 50}}));
  TApproximateOutLine segs;
  approximateOutline(o, 64, 64, segs);
  // The two axis-aligned curves give one segment each and a divided curve at least two, so the
  // total is at least four.
  ASSERT_GT(segs.size(), 3u);
  EXPECT_EQ(segs[0].startPoint, (TPointF{5, 1}));
  EXPECT_EQ(segs[0].endPoint, (TPointF{5, 30}));
  EXPECT_EQ(segs[1].endPoint, (TPointF{30, 7}));
  EXPECT_EQ(segs.back().endPoint, (TPointF{1, 50}));
  // Emitted points are held to the grid.
  const std::size_t before = segs.size();
  o.get(0)->curves.push_back(std::make_unique<TCubicBezierCurve>(
      TCubicBezierCurve{{-3, 70}, {-3, 70}, {90, -5}, {90, -5}}));
  approximateOutline(o, 64, 64, segs);
  // The index is right only because the call starts the list afresh: had it appended, this slot
  // would hold (5, 1) from the first curve again. The new curve's ends (-3, 70) and (90, -5) are
  // held to (0, 63) and (63, 0).
  EXPECT_EQ(segs[before].startPoint, (TPointF{0, 63}));
  EXPECT_EQ(segs.back().endPoint, (TPointF{63, 0}));
}

// The depth limit of the subdivision is a guard only: the largest curves a glyph can hold (a
// box of the largest side at q 8, points at the corners of the frame around its grid) flatten
// to exactly the segments of the unlimited subdivision.
TEST(GlyphMask, LargestCurvesInTheFrameEndBeforeTheDepthLimit) {
  GLYPHMETRICS gm{};
  gm.gmBlackBoxX = gm.gmBlackBoxY = kMaxGlyphBoxSide;
  const sSize mask = getGlyphChannelSize(gm);
  const Integer W = mask.x * 8, H = mask.y * 8;
  // The frame reaches one grid size beyond the grid on each side, so these points are about as far
  // apart as an accepted outline allows.
  const Single lo = Single(-W), hi = Single(2 * W - 1);
  const Cubic curves[] = {
      {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}},
      {{lo, hi}, {hi, hi}, {hi, lo}, {lo, lo}},
      {{0.5f, 0.5f}, {hi, lo}, {lo, lo}, {hi, hi}},
  };
  for (const Cubic& k : curves) {
    TOutLine o;
    o.contours.push_back(std::make_unique<TBezierHeader>());
    o.get(0)->curves.push_back(
        std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{k.a, k.b, k.c, k.d}));
    // Confirms that the curves are ones a glyph could really bring; outside the frame the
    // comparison would prove nothing about the limit.
    ASSERT_TRUE(outlineInFrame(o, W, H));
    TApproximateOutLine segs;
    approximateOutline(o, W, H, segs);
    std::vector<std::pair<TPointF, TPointF>> model;
    modelSplit(k, 0.0f, 1.0f, k.a, k.d, model);
    // Must stop the test on a mismatch, because the loop below indexes segs by the model's size.
    ASSERT_EQ(segs.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
      TPointF a = model[i].first, b = model[i].second;
      // The model's split works on unclamped points, so its ends are held to the grid only here,
      // before the comparison.
      for (TPointF* p : {&a, &b}) {
        p->x = std::max(std::min(p->x, Single(W - 1)), 0.0f);
        p->y = std::max(std::min(p->y, Single(H - 1)), 0.0f);
      }
      ASSERT_EQ(segs[i].startPoint, a) << i;
      ASSERT_EQ(segs[i].endPoint, b) << i;
    }
  }
}

TEST(GlyphMask, GlyphObjectAndItsSmallOperations) {
  const TFont mincho{"Mincho", 128, 0x123, 0, 20, fsBold, 0, 0, 0, 120};
  // The rendering path's glyph puts "@" before the face in vertical writing.
  const CFontGlyph v(mincho, true), h(mincho, false);
  EXPECT_EQ(v.font.name, "@Mincho");
  EXPECT_TRUE(v.bVert);
  // MAT2 is a plain Windows structure without an equality operator or padding, so its bytes are
  // compared.
  EXPECT_EQ(std::memcmp(&v.mat, &kVerticalMat, sizeof(MAT2)), 0);
  EXPECT_EQ(h.font.name, "Mincho");
  EXPECT_FALSE(h.bVert);
  EXPECT_EQ(std::memcmp(&h.mat, &kHorizontalMat, sizeof(MAT2)), 0);
  for (const CFontGlyph* g : {&v, &h}) {
    EXPECT_EQ(g->font.charset, 128);
    EXPECT_EQ(g->font.color, 0x123u);
    EXPECT_EQ(g->font.size, 20);
    EXPECT_EQ(g->font.pixelsPerInch, 120);
    EXPECT_TRUE(g->isBold());
  }
  // The font's own glyph: vertical by its name, always through the upright transformation.
  TFont at = mincho;
  at.name = "@Mincho";
  at.style = 0;
  const CFontGlyph a(at);
  EXPECT_TRUE(a.bVert);
  EXPECT_EQ(a.font.name, "@Mincho");
  EXPECT_EQ(std::memcmp(&a.mat, &kHorizontalMat, sizeof(MAT2)), 0);
  EXPECT_FALSE(a.isBold());

  FakeFontEngine dc;
  CFontGlyph g(TFont{"Fake"}, false);
  EXPECT_EQ(g.getCharWidth(dc, u'x'), 10);
  ABC abc[3];
  // The range includes both ends, so 'a' to 'c' fills three entries and the array must hold that
  // many.
  ASSERT_TRUE(g.getCharWidth(dc, 'a', 'c', abc));
  EXPECT_EQ(abc[2].abcB, 8u);
  // The grey bitmap: the engine's 65 levels as bytes, rows of the box width rounded up to 4.
  dc.glyphs[u'x'] = test::fakeBox(6, 3);
  Cardinal size = 0;
  std::unique_ptr<Byte[]> buf;
  ASSERT_TRUE(g.getGlyph(dc, u'x', size, buf));
  // Six columns are padded to a row of 8, times 3 rows. Byte 23 is the last column of the last
  // row, so the check below reaches into the padding as well.
  ASSERT_EQ(size, 24u);
  EXPECT_EQ(buf[0], 255);
  EXPECT_EQ(buf[23], 255);
  sSize sz;
  g.getSize(size, sz);
  EXPECT_EQ(sz, (sSize{8, 3}));
  // A blank succeeds with size 0 and a null buffer, so a true result alone does not mean there are
  // bytes to read.
  ASSERT_TRUE(g.getGlyph(dc, u' ', size, buf));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buf, nullptr);
  // Pens: the advance when positive, the origin from the box.
  g.metrics = GLYPHMETRICS{};
  g.metrics.gmCellIncX = 12;
  g.metrics.gmBlackBoxY = 9;
  g.metrics.gmptGlyphOrigin = {2, 7};
  Integer x = 100, y = 50;
  // A positive advance moves only x: 100 + 12 + 3 = 115, and the vertical spacing of 4 is not
  // used. With the advance at -5 below, only y moves: 50 + 6 + 4 = 60.
  g.moveNext(x, y, 3, 4);
  EXPECT_EQ(x, 115);
  EXPECT_EQ(y, 50);
  g.metrics.gmCellIncX = -5;
  g.metrics.gmCellIncY = 6;
  g.moveNext(x, y, 3, 4);
  EXPECT_EQ(x, 115);
  EXPECT_EQ(y, 60);
  // Moves the pen to the box's corner: 115 + 2 = 117 and 60 - 7 = 53, as screen y grows downward.
  g.addOffset(x, y);
  EXPECT_EQ(x, 117);
  EXPECT_EQ(y, 53);
  g.addOffsetVert(x, y);
  EXPECT_EQ(x, 115);
  EXPECT_EQ(y, 55);
  // A failing engine: no widths, no bitmap.
  dc.fail = true;
  EXPECT_EQ(g.getCharWidth(dc, u'x'), 0);
  EXPECT_FALSE(g.getGlyph(dc, u'x', size, buf));
}

TEST(GlyphMask, FillAgreesWithThePlainFill) {
  // A fixed seed keeps the rounds the same from run to run with a given standard library, so a
  // reported round number can be replayed.
  std::mt19937 rng(61);
  for (int round = 0; round < 300; ++round) {
    const Integer q = round % 2 == 0 ? 8 : 4;
    const Integer w = 2 + Integer(rng() % 14), h = 2 + Integer(rng() % 14);
    // The range goes two samples past the grid on each side, so both fills also have to deal with
    // points outside it.
    std::uniform_real_distribution<float> X(-2.0f, float(w * q) + 2.0f);
    std::uniform_real_distribution<float> Y(-2.0f, float(h * q) + 2.0f);
    TApproximateOutLine segs;
    // Closed polygons, some with coinciding points, and stray segments.
    const int polys = 1 + int(rng() % 3);
    for (int p = 0; p < polys; ++p) {
      const int n = 3 + int(rng() % 6);
      std::vector<TPointF> pts;
      for (int i = 0; i < n; ++i) {
        // Whole x values, and below them one in five copied from the previous point, make shared
        // columns and vertical edges frequent; that is where the order of crossings matters.
        TPointF v{std::floor(X(rng)), Y(rng)};
        if (rng() % 5 == 0 && !pts.empty()) v.x = pts.back().x;
        pts.push_back(v);
      }
      for (int i = 0; i < n; ++i)
        segs.push_back({pts[std::size_t(i)], pts[std::size_t((i + 1) % n)]});
    }
    // A stray segment closes no polygon, so the winding sum of its rows need not return to 0.
    if (round % 7 == 0) segs.push_back({{X(rng), Y(rng)}, {X(rng), Y(rng)}});
    TChannel fast(w, h), plain(w, h);
    fast.PixelFill(0);
    plain.PixelFill(0);
    fillApproximateOutline(segs, q, fast);
    fillApproximateOutlinePlain(segs, q, plain);
    ASSERT_EQ(maskBytes(fast), maskBytes(plain)) << "round " << round;
  }
}

TEST(GlyphMask, BlanksLineBreaksAndRanges) {
  FakeFontEngine dc;
  // CR and LF: true, nothing drawn, nothing asked.
  for (char16_t c : {u'\r', u'\n'}) {
    Rendered r = renderFresh(dc, c, 12);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mask.Width(), 0);
  }
  EXPECT_TRUE(dc.asked.empty());
  // A space: the cleared mask of its 1 × 1 box.
  Rendered sp = renderFresh(dc, u' ', 12);
  ASSERT_TRUE(sp.ok);
  EXPECT_EQ(sp.mask.Width(), 4);
  EXPECT_EQ(sp.mask.Height(), 4);
  EXPECT_EQ(maskBytes(sp.mask), std::vector<Byte>(16, 0));
  EXPECT_TRUE(sp.outline.empty());

  // A list "a␍␊b": past the end is fine, a failure stops and reports false, leaving later
  // entries alone; negative bounds or no list fail at once.
  TFontList list;
  for (char16_t c : {u'a', u'\r', u'\n', u'b'}) {
    auto e = std::make_unique<TEditTextData>();
    e->FFontData = std::make_unique<TFontData>(TFont{"Fake", 1, 0, 0, 12});
    e->FCharacter = c;
    list.add(std::move(e));
  }
  EXPECT_TRUE(renderTextGlyphs(&list, 0, 99, dc));
  // The fake's usual box is 8 wide: 8 + 3 = 11, with bit 0 cleared 10.
  EXPECT_EQ(list.get(0)->FMask->Width(), 10);
  EXPECT_EQ(list.get(1)->FMask, nullptr);
  EXPECT_NE(list.get(3)->FMask, nullptr);
  // A range whose end lies before its start is empty and counts as success.
  EXPECT_TRUE(renderTextGlyphs(&list, 3, 1, dc));
  EXPECT_FALSE(renderTextGlyphs(&list, -1, 2, dc));
  EXPECT_FALSE(renderTextGlyphs(nullptr, 0, 2, dc));
  // Cleared so that a mask here afterwards would show that the loop went on past the failed entry.
  list.get(3)->FMask.reset();
  // The fallback face has to lack the character too; otherwise the glyph would be drawn from
  // Tahoma and nothing would fail.
  dc.missing["Fake"] = {u'a'};
  dc.missing["Tahoma"] = {u'a'};
  EXPECT_FALSE(renderTextGlyphs(&list, 0, 3, dc));
  EXPECT_EQ(list.get(3)->FMask, nullptr);
  EXPECT_EQ(list.get(0)->FMask->Width(), 10);  // the failed glyph keeps its mask
}

TEST(GlyphMask, FaceChoice) {
  FakeFontEngine dc;
  dc.families = {"Mincho", "@Mincho", "Latin"};
  dc.missing["Latin"] = {u'あ'};
  TFont font{"Mincho", 128, 0, 0, 20};
  const struct {
    std::string face;
    char16_t ch;
    bool vert;
    std::string chosen;
    Integer charset;
  } cases[] = {
      {"Mincho", u'あ', false, "Mincho", 128}, {"Mincho", u'あ', true, "@Mincho", 128},
      {"Latin", u'A', true, "Latin", 128},  // no "@Latin": the plain face, turned
      {"Latin", u'あ', false, "Tahoma", 1},    {"Latin", u'あ', true, "@Tahoma", 1},
  };
  for (const auto& c : cases) {
    TFont f = font;
    f.name = c.face;
    // Changes the font passed in, hence the copy for each case. Falling back also resets the
    // charset to 1, while a face that is kept retains its 128.
    chooseGlyphFace(dc, f, c.ch, c.vert);
    EXPECT_EQ(f.name, c.chosen) << c.face;
    EXPECT_EQ(f.charset, c.charset) << c.face;
  }
  // The measuring procedures leave the caller's font alone and measure the chosen face.
  TFont latin = font;
  latin.name = "Latin";
  const TFont before = latin;
  getCharTextMetric(dc, latin, u'あ', true);
  EXPECT_EQ(dc.askedMetrics.back(), "@Tahoma");
  dc.asked.clear();
  const GLYPHMETRICS gm = getCharGlyphMetrics(dc, latin, u'あ', false);
  EXPECT_EQ(dc.asked.front(), "Tahoma");
  EXPECT_EQ(gm.gmBlackBoxX, 8u);
  EXPECT_EQ(latin, before);
  // CR and LF are measured as a space.
  dc.missing["Latin"] = {u' '};
  getCharTextMetric(dc, latin, u'\r', false);
  // Only the space is missing from Latin now, so ending up at Tahoma shows that the space was
  // looked up and not the line break itself.
  EXPECT_EQ(dc.askedMetrics.back(), "Tahoma");
  // The rendering glyph asks its own copy: the vertical face, through the vertical turn.
  dc.asked.clear();
  Rendered r = renderFresh(dc, u'A', 12, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(dc.asked.front(), "Fake");  // no "@Fake": the plain face
  EXPECT_EQ(std::memcmp(&dc.mat, &kVerticalMat, sizeof(MAT2)), 0);
}

TEST(GlyphMask, RefreshReplacesMissingFonts) {
  FakeFontEngine dc;
  dc.families = {"Here"};
  TFontList list;
  for (const char* face : {"Here", "Gone", "Gone"}) {
    auto e = std::make_unique<TEditTextData>();
    e->FFontData = std::make_unique<TFontData>(TFont{face, 128, 0, 0, 30, fsBold});
    e->FCharacter = std::string(face) == "Here" ? u'x' : u'\r';
    list.add(std::move(e));
  }
  // Leaves entry 1 as a line break in a missing font: its font is replaced like the others, yet it
  // gets no mask.
  list.get(2)->FCharacter = u'y';
  refreshTextGlyphs(&list, dc);
  EXPECT_EQ(list.get(0)->FFontData->FFont->name, "Here");
  EXPECT_EQ(list.get(0)->FFontData->FFont->charset, 128);
  for (Integer i : {1, 2}) {
    const TFont& f = *list.get(i)->FFontData->FFont;
    EXPECT_EQ(f.name, "Default Sans");
    // Only the name and charset are replaced; the size and style set by the user carry over.
    EXPECT_EQ(f.charset, kDefaultCharset);
    EXPECT_EQ(f.size, 30);
    EXPECT_EQ(f.style, fsBold);
  }
  EXPECT_EQ(list.get(1)->FMask, nullptr);
  EXPECT_EQ(list.get(2)->FFontData->FTextInfo.tmAscent, 8);
  EXPECT_EQ(list.get(2)->FFontData->FGlyphInfo.gmBlackBoxX, 8u);
  ASSERT_NE(list.get(2)->FMask, nullptr);
  EXPECT_EQ(list.get(2)->FMask->Width(), 10);
}

// Damaged stored metrics or outlines, and damaged font outlines, fail the glyph before a mask
// is touched.
TEST(GlyphMask, DamagedDataFailsWithoutTouchingTheMask) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TFont font{"Fake", 1, 0, 0, 12};
  const struct {
    const char* name;
    // The sides are unsigned, so Cardinal(-5) arrives as a huge number. For the 65536 square, a
    // 32-bit product of the sides would wrap to 0.
    Cardinal w, h;
    TApproximateOutLine segs;
    bool ok;
  } stored[] = {
      {"sound", 10, 7, {{{8, 8}, {8, 60}}, {{60, 60}, {60, 8}}}, true},
      {"65536 square", 65536, 65536, {}, false},
      {"negative width", Cardinal(-5), 7, {}, false},
      {"negative height", 10, Cardinal(-1), {}, false},
      {"zero width", 0, 7, {}, false},
      {"NaN segment", 10, 7, {{{8, nan}, {8, 60}}}, false},
      {"point at 1e30", 10, 7, {{{8, 8}, {1e30f, 60}}}, false},
      {"beyond the frame", 10, 7, {{{8, 8}, {8, 2 * 80 + 1}}}, false},
      {"inside the frame", 10, 7, {{{-96, 8}, {192, 159}}}, true},
  };
  for (const auto& c : stored) {
    SCOPED_TRACE(c.name);
    // No rendered mask has an odd side, so 3 × 3 filled with 7 reveals a resize as well as a
    // write.
    TChannel mask(3, 3);
    mask.PixelFill(7);
    TApproximateOutLine segs = c.segs;
    SGlyphJob job;
    job.character = u'x';
    job.font = &font;
    job.glyphInfo.gmBlackBoxX = c.w;
    job.glyphInfo.gmBlackBoxY = c.h;
    job.outline = &segs;
    job.target = &mask;
    // No engine is needed, as the stored box and segments supply everything. The 10 × 7 box gives
    // a 12 × 10 mask and a 96 × 80 grid at q 8, so y = 159 is accepted and y = 161 refused.
    EXPECT_EQ(renderCharGlyph(job, nullptr), c.ok);
    if (!c.ok) {
      EXPECT_EQ(mask.Width(), 3);
      EXPECT_EQ(*mask.at(1, 1), 7);
    } else {
      EXPECT_EQ(mask.Width(), 12);
    }
  }
  // Font outlines: a NaN, a control point at 1e30, a box past 8192 sides.
  const struct {
    const char* name;
    FakeGlyph glyph;
  } fresh[] = {
      {"NaN", FakeGlyph{{{{0, 0}, {{kTtPrimLine, {{nan, 3}, {4, 4}}}}}}}},
      {"control point at 1e30",
       FakeGlyph{{{{0, 0}, {{kTtPrimCspline, {{1e30f, 2}, {3, 3}, {4, 0}}}}}}}},
      {"huge box", test::fakeBox(9000, 4)},
  };
  for (const auto& c : fresh) {
    SCOPED_TRACE(c.name);
    FakeFontEngine dc;
    dc.glyphs[u'x'] = c.glyph;
    Rendered r;
    // Prepared with the same marker as above, since a fresh glyph must also fail before its target
    // is resized or cleared.
    r.mask.Resize(3, 3);
    r.mask.PixelFill(7);
    TFont f{"Fake", 1, 0, 0, 12};
    SGlyphJob job;
    job.reuse = false;
    job.character = u'x';
    job.font = &f;
    job.outline = &r.outline;
    job.target = &r.mask;
    EXPECT_FALSE(renderCharGlyph(job, &dc));
    EXPECT_EQ(r.mask.Width(), 3);
    EXPECT_EQ(*r.mask.at(1, 1), 7);
  }
}

}  // namespace
}  // namespace vg
