/*
 * Turns cubic glyph outlines into 8-bit coverage by counting the samples of a finer grid that fall
 * inside. approximateOutline flattens curves into segments; the fill finds where these cross the
 * grid rows, sorts the crossings by x and pairs them into spans by winding sum. The spans'
 * samples, both ends included, are added up per mask pixel. The frame checks belong before
 * flattening or filling, as clamping would otherwise hide points far outside.
 */
#include "text/glyphRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vg {

// clang-format off
const Byte GrayLevelTable[65] = {
    0,   3,   7,  11,  15,  19,  23,  27,  31,  35,  39,  43,  47,  51,  55,  59,
   63,  67,  71,  75,  79,  83,  87,  91,  95,  99, 103, 107, 111, 115, 119, 123,
  127, 131, 135, 139, 143, 147, 151, 155, 159, 163, 167, 171, 175, 179, 183, 187,
  191, 195, 199, 203, 207, 211, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251,
  255};
// clang-format on

Integer glyphQuality(Integer pointSize) { return pointSize <= 200 ? 8 : 4; }

sSize getGlyphChannelSize(const GLYPHMETRICS& gm) {
  // 64-bit sums keep a side near the Cardinal limit from wrapping. Sides of 5 and 6 both give 8,
  // so a box starting at pixel 1 has at least one spare pixel after it.
  const std::int64_t w = (std::int64_t(gm.gmBlackBoxX) + 3) & ~std::int64_t(1);
  const std::int64_t h = (std::int64_t(gm.gmBlackBoxY) + 3) & ~std::int64_t(1);
  return {static_cast<Integer>(std::min<std::int64_t>(w, INT32_MAX)),
          static_cast<Integer>(std::min<std::int64_t>(h, INT32_MAX))};
}

bool glyphBoxValid(const GLYPHMETRICS& gm) {
  return gm.gmBlackBoxX >= 1 && gm.gmBlackBoxX <= kMaxGlyphBoxSide && gm.gmBlackBoxY >= 1 &&
         gm.gmBlackBoxY <= kMaxGlyphBoxSide;
}

void placeOutline(TOutLine& outline, const GLYPHMETRICS& gm) {
  const std::int64_t dx = std::int64_t(gm.gmptGlyphOrigin.x) - 1;
  // The box's bottom edge lies at origin y minus height, and dy is what lifts it to 1: origin 7
  // and height 9 put the bottom at −2 and give 3.
  const std::int64_t dy = std::int64_t(gm.gmBlackBoxY) - gm.gmptGlyphOrigin.y + 1;
  outline.addOffset(static_cast<Single>(dx), static_cast<Single>(dy));
}

namespace {

bool inFrame(const TPointF& p, Integer w, Integer h) {
  // Written so that a NaN fails every comparison.
  return p.x >= -Single(w) && p.x <= 2 * Single(w) && p.y >= -Single(h) && p.y <= 2 * Single(h);
}

}  // namespace

// A cubic stays inside the convex hull of its four points, so testing them, control points
// included, bounds the whole curve.
bool outlineInFrame(const TOutLine& outline, Integer gridW, Integer gridH) {
  for (const auto& h : outline.contours)
    for (const auto& c : h->curves)
      if (!inFrame(c->startPoint, gridW, gridH) || !inFrame(c->controlPointS, gridW, gridH) ||
          !inFrame(c->controlPointE, gridW, gridH) || !inFrame(c->endPoint, gridW, gridH))
        return false;
  return true;
}

bool segmentsInFrame(const TApproximateOutLine& segments, Integer gridW, Integer gridH) {
  for (const SApproximateCurve& s : segments)
    if (!inFrame(s.startPoint, gridW, gridH) || !inFrame(s.endPoint, gridW, gridH)) return false;
  return true;
}

// ---- Flattening ----

TPointF bezierPointAt(const TCubicBezierCurve& c, Single t) {
  const Single mt = 1.0f - t;
  const Single b0 = mt * mt * mt;
  const Single b1 = 3.0f * mt * mt * t;
  const Single b2 = 3.0f * mt * t * t;
  const Single b3 = t * t * t;
  return {
      b0 * c.startPoint.x + b1 * c.controlPointS.x + b2 * c.controlPointE.x + b3 * c.endPoint.x,
      b0 * c.startPoint.y + b1 * c.controlPointS.y + b2 * c.controlPointE.y + b3 * c.endPoint.y};
}

namespace {

// Subdivision never goes deeper; outlines inside their frame end long before.
constexpr int kMaxSubdivision = 32;

struct Flattener {
  const TCubicBezierCurve* curve;
  Single maxX, maxY;
  TApproximateOutLine* out;

  // The points are copies, so clamping them does not move the ends the recursion still works with.
  void emit(TPointF a, TPointF b) const {
    for (TPointF* p : {&a, &b}) {
      p->x = std::max(std::min(p->x, maxX), 0.0f);
      p->y = std::max(std::min(p->y, maxY), 0.0f);
    }
    out->push_back({a, b});
  }

  // Flat means that q, the curve point at the middle parameter, is less than one grid step from
  // the chord's middle. For a chord from (0, 0) to (4, 0), q at (2, 0.5) passes and (2, 1) does
  // not.
  static bool flatEnough(TPointF a, TPointF b, TPointF q) {
    const Single mx = (a.x + b.x) / 2.0f;
    const Single my = (a.y + b.y) / 2.0f;
    const Single dx = mx - q.x;
    const Single dy = my - q.y;
    return dx * dx + dy * dy < 1.0f;
  }

  // a and b must be the curve's points at t0 and t1. The range is halved before any test, so each
  // curve gives at least two segments, and finishing the first half first keeps them in curve
  // order.
  void subdivide(Single t0, Single t1, TPointF a, TPointF b, int depth) const {
    const Single tm = (t0 + t1) / 2.0f;
    const TPointF m = bezierPointAt(*curve, tm);
    const TPointF q = bezierPointAt(*curve, (t0 + tm) / 2.0f);
    if (flatEnough(a, m, q) || depth + 1 >= kMaxSubdivision)
      emit(a, m);
    else
      subdivide(t0, tm, a, m, depth + 1);
    const TPointF r = bezierPointAt(*curve, (tm + t1) / 2.0f);
    if (flatEnough(m, b, r) || depth + 1 >= kMaxSubdivision)
      emit(m, b);
    else
      subdivide(tm, t1, m, b, depth + 1);
  }
};

}  // namespace

void approximateOutline(const TOutLine& outline, Integer gridW, Integer gridH,
                        TApproximateOutLine& out) {
  out.clear();
  Flattener f{nullptr, Single(gridW - 1), Single(gridH - 1), &out};
  for (const auto& h : outline.contours)
    for (const auto& c : h->curves) {
      f.curve = c.get();
      const bool sameX = c->startPoint.x == c->endPoint.x &&
                         c->startPoint.x == c->controlPointS.x &&
                         c->startPoint.x == c->controlPointE.x;
      const bool sameY = c->startPoint.y == c->endPoint.y &&
                         c->startPoint.y == c->controlPointS.y &&
                         c->startPoint.y == c->controlPointE.y;
      if (sameX || sameY)
        f.emit(c->startPoint, c->endPoint);
      else
        f.subdivide(0.0f, 1.0f, c->startPoint, c->endPoint, 0);
    }
}

// ---- Scan fill ----

namespace {

// A coordinate truncated toward zero and held to 0..limit − 1 (a NaN counts as 0).
Integer gridCoord(Single v, Integer limit) {
  if (!(v >= 1.0f)) return 0;
  // Tested before the cast, since converting a float outside the Integer range is undefined.
  if (v >= Single(limit - 1)) return limit - 1;
  return static_cast<Integer>(v);
}

// The crossings of one segment with the grid rows, in the order they are found:
// emit(x, row, status).
template <class Emit>
void segmentCrossings(const SApproximateCurve& seg, Integer w, Integer h, Emit&& emit) {
  // Taken before the swap below, which orders the ends by x and loses the segment's direction: 1
  // runs down in y, −1 up.
  const Integer status =
      seg.startPoint.y > seg.endPoint.y ? 1 : (seg.startPoint.y < seg.endPoint.y ? -1 : 0);
  TPointF a = seg.startPoint;
  TPointF b = seg.endPoint;
  if (b.x < a.x) std::swap(a, b);
  const Integer xa = gridCoord(a.x, w), ya = gridCoord(a.y, h);
  const Integer xb = gridCoord(b.x, w), yb = gridCoord(b.y, h);
  const Integer dx = xb - xa;
  const Integer dy = std::abs(yb - ya);
  // Steep segments give one crossing per row, with x moving when the error reaches half of dy.
  // From (0, 0) to (1, 4) rows 0 to 3 get x 0, 0, 1, 1.
  if (dx < dy) {
    Integer x = xa;
    Integer err = 0;
    const Single half = Single(dy) / 2.0f;
    auto row = [&](Integer r) {
      emit(x, r, status);
      if (dx > 0) {
        err += dx;
        if (Single(std::abs(err)) >= half) {
          x = std::min(x + 1, w - 1);
          err = std::abs(err) - dy;
        }
      }
    };
    // Both directions leave out the upper end row: 2 to 5 and 5 to 2 each visit rows 2, 3 and 4.
    // An edge going on through a shared point is thus crossed once there.
    if (yb > ya)
      for (Integer r = ya; r < yb; ++r) row(r);
    else
      for (Integer r = ya - 1; r >= yb; --r) row(r);
  } else if (dy > 0) {
    // Shallow segments walk the columns and emit only where the row changes. From (0, 0) to (4, 2)
    // that is x 0 in row 0 and x 2 in row 1.
    Integer r = ya;
    Integer err = 0;
    const Single half = Single(dx) / 2.0f;
    for (Integer x = xa; x < xb; ++x) {
      err += dy;
      if (Single(std::abs(err)) >= half) {
        err = std::abs(err) - dx;
        if (yb < ya) {
          r = std::max(r - 1, 0);
          emit(x, r, status);
        } else {
          emit(x, r, status);
          r = std::min(r + 1, h - 1);
        }
      }
    }
  } else if (dx == 0) {
    // Both ends fall on one sample: the opposite pair leaves the winding sum unchanged and can
    // open and close a span of that sample. A longer level segment emits nothing.
    emit(xa, ya, 1);
    emit(xa, ya, -1);
  }
}

// The walk of one sorted row: the first crossing opens a span, the next one that brings the
// running sum back to 0 closes it; span(open x, close x).
template <class Edge, class X, class Status, class Span>
void walkRow(const Edge* e, std::size_t n, X xOf, Status statusOf, Span&& span) {
  // Statuses 1, 1, −1, −1 at x 2, 4, 6, 9 give the single span 2 to 9. A span still open at the
  // end of the row is dropped.
  Integer sum = 0;
  bool open = false;
  Integer from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += statusOf(e[i]);
    if (!open) {
      open = true;
      from = xOf(e[i]);
    } else if (sum == 0) {
      span(from, xOf(e[i]));
      open = false;
    }
  }
}

// Adjoining spans may share a sample and count it twice, hence the limit at q2. With q2 64, a
// count of 32 gives 127.
Byte coverage(std::uint64_t count, std::uint64_t q2) {
  return static_cast<Byte>(std::min(count, q2) * 255 / q2);
}

struct Crossing {
  Integer x, row, status;
};

}  // namespace

void fillApproximateOutline(const TApproximateOutLine& segments, Integer q, TChannel& target) {
  const Integer mw = target.Width(), mh = target.Height();
  if (mw <= 0 || mh <= 0 || !target.isEnable()) return;
  // Any q other than 8 or 4 is taken as 1, one sample per pixel.
  const Integer shift = q == 8 ? 3 : (q == 4 ? 2 : 0);
  q = 1 << shift;
  const Integer gw = mw << shift, gh = mh << shift;

  // Every crossing, then the same stably bucketed by grid row.
  thread_local std::vector<Crossing> found, sorted;
  thread_local std::vector<Integer> rowStart;
  // A segment finds at most one crossing per row it spans, or the pair of a single sample.
  std::size_t bound = 0;
  for (const SApproximateCurve& s : segments)
    bound += std::size_t(std::abs(gridCoord(s.endPoint.y, gh) - gridCoord(s.startPoint.y, gh))) + 2;
  // found and sorted keep their size from earlier calls, so only the first nFound entries belong
  // to this one.
  if (found.size() < bound) found.resize(bound);
  Crossing* put = found.data();
  Crossing* const end = put + bound;
  for (const SApproximateCurve& s : segments)
    segmentCrossings(s, gw, gh, [&put, end](Integer x, Integer r, Integer st) {
      if (put != end) *put++ = {x, r, st};  // never short: the bound holds
    });
  const std::size_t nFound = std::size_t(put - found.data());
  // Counting sort: counts go one place up, so the running sum turns them into first positions.
  // Rows with 2, 0 and 3 crossings start at 0, 2 and 2, with the total 5 last.
  rowStart.assign(std::size_t(gh) + 1, 0);
  for (std::size_t i = 0; i < nFound; ++i) ++rowStart[std::size_t(found[i].row) + 1];
  for (Integer r = 0; r < gh; ++r) rowStart[std::size_t(r) + 1] += rowStart[std::size_t(r)];
  if (sorted.size() < nFound) sorted.resize(nFound);
  {
    thread_local std::vector<Integer> fill;
    fill.assign(rowStart.begin(), rowStart.end() - 1);
    for (std::size_t i = 0; i < nFound; ++i)
      sorted[std::size_t(fill[std::size_t(found[i].row)]++)] = found[i];
  }

  // One mask row at a time: its q grid rows add their spans' samples to the row's counts. The
  // pixels a span covers whole are kept as a run (+q from its first, −q after its last), summed
  // once per mask row.
  thread_local std::vector<Cardinal> ends;
  thread_local std::vector<Integer> runs;
  ends.assign(std::size_t(mw), 0);
  runs.assign(std::size_t(mw) + 1, 0);
  std::vector<Crossing>& all = sorted;
  const std::vector<Integer>& starts = rowStart;
  // to is included in the span. With shift 3, samples 5 to 18 add 3 to pixels 0 and 2, and runs
  // gets +8 at 1 and −8 at 2. For neighbouring pixels the two run entries cancel.
  auto addSpan = [shift, q](Integer from, Integer to) {
    const Integer p0 = from >> shift, p1 = to >> shift;
    if (p0 == p1) {
      ends[std::size_t(p0)] += Cardinal(to - from + 1);
      return;
    }
    ends[std::size_t(p0)] += Cardinal(((p0 + 1) << shift) - from);
    ends[std::size_t(p1)] += Cardinal(to - (p1 << shift) + 1);
    runs[std::size_t(p0) + 1] += q;
    runs[std::size_t(p1)] -= q;
  };
  const Cardinal q2 = Cardinal(q * q);
  for (Integer pr = 0; pr < mh; ++pr) {
    bool any = false;
    for (Integer g = pr << shift; g < ((pr + 1) << shift); ++g) {
      Crossing* row = all.data() + starts[std::size_t(g)];
      const std::size_t n = std::size_t(starts[std::size_t(g) + 1] - starts[std::size_t(g)]);
      if (n < 2) continue;
      // Insertion sort by x keeps crossings of equal x in the order they were found.
      for (std::size_t i = 1; i < n; ++i) {
        const Crossing c = row[i];
        std::size_t j = i;
        while (j > 0 && row[j - 1].x > c.x) {
          row[j] = row[j - 1];
          --j;
        }
        row[j] = c;
      }
      walkRow(
          row, n, [](const Crossing& c) { return c.x; }, [](const Crossing& c) { return c.status; },
          [&](Integer from, Integer to) {
            addSpan(from, to);
            any = true;
          });
    }
    if (!any) continue;
    // Grid rows count from the bottom and mask rows from the top, so the row is mirrored.
    Byte* out = target.at(0, mh - 1 - pr);
    Integer run = 0;
    for (Integer x = 0; x < mw; ++x) {
      run += runs[std::size_t(x)];
      // Cleared while read, so the next mask row starts from zero counts.
      runs[std::size_t(x)] = 0;
      const Cardinal count = ends[std::size_t(x)] + Cardinal(run);
      ends[std::size_t(x)] = 0;
      if (count == 0) continue;
      // The shift divides by q²: at q 8, 16 samples give 4080 >> 6 = 63.
      const Byte v = Byte((std::min(count, q2) * 255) >> (2 * shift));
      if (v > 0) out[x] = v;
    }
    runs[std::size_t(mw)] = 0;
  }
}

// Shares segmentCrossings and walkRow with fillApproximateOutline but not the bucketing, sorting
// or span arithmetic, so it can serve to check those.
void fillApproximateOutlinePlain(const TApproximateOutLine& segments, Integer q, TChannel& target) {
  const Integer mw = target.Width(), mh = target.Height();
  if (mw <= 0 || mh <= 0 || !target.isEnable()) return;
  const Integer shift = q == 8 ? 3 : (q == 4 ? 2 : 0);
  q = 1 << shift;
  const Integer gw = mw * q, gh = mh * q;
  std::vector<std::vector<SOutlineEdge>> rows(static_cast<std::size_t>(gh));
  for (const SApproximateCurve& s : segments)
    segmentCrossings(s, gw, gh, [&rows](Integer x, Integer r, Integer st) {
      rows[std::size_t(r)].push_back(SOutlineEdge{{x, r}, st});
    });
  // TArrayPixelNum: one count per mask pixel.
  std::vector<std::vector<Cardinal>> pixelNum(std::size_t(mh), std::vector<Cardinal>(mw, 0));
  for (Integer r = 0; r < gh; ++r) {
    std::vector<SOutlineEdge>& edges = rows[std::size_t(r)];
    if (edges.size() < 2) continue;
    sortOutlineEdges(edges.data(), Integer(edges.size()), true);
    walkRow(
        edges.data(), edges.size(), [](const SOutlineEdge& e) { return e.pos.x; },
        [](const SOutlineEdge& e) { return e.status; },
        [&](Integer from, Integer to) {
          for (Integer x = from; x <= to; ++x)
            pixelNum[std::size_t(r >> shift)][std::size_t(x >> shift)] += 1;
        });
  }
  const std::uint64_t q2 = std::uint64_t(q) * std::uint64_t(q);
  for (Integer pr = 0; pr < mh; ++pr)
    for (Integer x = 0; x < mw; ++x) {
      const Byte v = coverage(pixelNum[std::size_t(pr)][std::size_t(x)], q2);
      if (v > 0) *target.at(x, mh - 1 - pr) = v;
    }
}

}  // namespace vg
