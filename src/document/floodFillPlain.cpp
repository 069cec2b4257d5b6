// The plain flood fill kernel: the fill followed pixel by pixel, as the reference the fast
// kernel is tested against. Neighbours that may leave the fill range are read through
// neighbourIndex, which reads such a neighbour as the pixel itself.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vch.h"
#include "document/floodFill.h"

namespace vg {

namespace {

// Works span by span: linearFill widens one matching pixel to a row span, marks it in checked_ and
// queues it, and run takes spans off the queue and tries the rows above and below until none is
// left. checked_ is both the visited set of the fill and, once the queue is empty, the shape that
// the edge pass reads. Coordinates are those of the source; coverage and isInsideSelection add
// their own offsets. The setup is held by reference and must outlive the object.
class PlainFloodFill {
 public:
  PlainFloodFill(const SFloodFillSetup& s, const sRect& range) : s_(s), range_(range) {
    const CDibCore* src = s.image != nullptr ? static_cast<const CDibCore*>(s.image) : s.channel;
    w_ = src->Width();
    h_ = src->Height();
  }

  void run(TPoint seed) {
    // One byte per source pixel, not per pixel of the fill range, so that source coordinates index
    // it directly.
    checked_.assign(std::size_t(w_) * std::size_t(h_), 0);
    if (s_.image != nullptr) {
      const sBGRA k = sBGRA::fromWord(s_.image->getColor(seed.x, seed.y));
      startA_ = k.a;
      // With b = 200 and a = 128 the product is 100.39, cut to 100. At alpha 0 all three colours
      // become 0, so fully transparent pixels match each other whatever colour they store.
      startB_ = Integer(k.b * (k.a / 255.0));
      startG_ = Integer(k.g * (k.a / 255.0));
      startR_ = Integer(k.r * (k.a / 255.0));
    } else {
      startValue_ = *s_.channel->at(seed.x, seed.y);
    }
    linearFill(seed.x, seed.y);
    while (!ranges_.empty()) {
      const SFloodFillRange r = ranges_.front();
      ranges_.pop_front();
      // Each x is tried, yet a span is queued once: if 4..6 match above a span 3..9, x = 4 fills
      // 4..6 and the checked test then skips 5 and 6.
      for (Integer x = r.startX; x <= r.endX; ++x) {
        // The range test must come first: at y = 0 the later tests would index row -1.
        if (r.y > range_.y0 && !checked(x, r.y - 1) && checkColorAt(x, r.y - 1) &&
            isInsideSelection(x, r.y - 1))
          linearFill(x, r.y - 1);
        if (r.y < range_.y1 && !checked(x, r.y + 1) && checkColorAt(x, r.y + 1) &&
            isInsideSelection(x, r.y + 1))
          linearFill(x, r.y + 1);
      }
    }
    // Needs the finished checked_, since a pixel not yet reached would count as outside the area.
    if (s_.antiAlias) antiAliasEdges();
  }

 private:
  bool checked(Integer x, Integer y) const { return checked_[checkedIndex(x, y)] != 0; }
  std::size_t checkedIndex(Integer x, Integer y) const {
    return std::size_t(x) + std::size_t(y) * std::size_t(w_);
  }
  Byte& coverage(Integer x, Integer y) const {
    return *s_.coverage->at(x + s_.coverageOffset.x, y + s_.coverageOffset.y);
  }

  bool checkColorAt(Integer x, Integer y) const {
    const Integer t = s_.tolerance;
    if (s_.image != nullptr) {
      const sBGRA p = sBGRA::fromWord(s_.image->getColor(x, y));
      const Integer a = p.a;
      // Division truncates, so low alphas merge colours: at a = 10 the values 0..25 all give 0,
      // and 26 gives 1.
      const Integer r = p.r * a / 255, g = p.g * a / 255, b = p.b * a / 255;
      return std::abs(a - startA_) <= t && std::abs(r - startR_) <= t &&
             std::abs(g - startG_) <= t && std::abs(b - startB_) <= t;
    }
    return std::abs(Integer(*s_.channel->at(x, y)) - startValue_) <= t;
  }

  bool isInsideSelection(Integer x, Integer y) const {
    if (s_.selection == nullptr) return true;
    // A selection byte of 1 admits a pixel as fully as 255 does; the coverage written is 255 in
    // both cases.
    return s_.selection->pixelGet2(x + s_.selectionOffset.x, y + s_.selectionOffset.y, 0) != 0;
  }

  // The caller has already accepted (x, y), which is marked without a test. Both directions stop
  // at checked pixels, so queued spans never overlap.
  void linearFill(Integer x, Integer y) {
    Integer lx = x;
    for (;;) {
      checked_[checkedIndex(lx, y)] = 1;
      coverage(lx, y) = 255;
      const Integer nx = lx - 1;
      if (nx < range_.x0 || checked(nx, y) || !checkColorAt(nx, y) || !isInsideSelection(nx, y))
        break;
      lx = nx;
    }
    Integer rx = x;
    for (;;) {
      checked_[checkedIndex(rx, y)] = 1;
      coverage(rx, y) = 255;
      const Integer nx = rx + 1;
      if (nx > range_.x1 || checked(nx, y) || !checkColorAt(nx, y) || !isInsideSelection(nx, y))
        break;
      rx = nx;
    }
    ranges_.push_back({lx, rx, y, 0});
  }

  // The checked state of a neighbour at (x, y) of the pixel (px, py); a neighbour outside the
  // fill range reads as the pixel itself.
  bool filledNeighbour(Integer px, Integer py, Integer x, Integer y) const {
    // The edge scans ask this about unfilled pixels, so whatever lies beyond the range reads as
    // unfilled there.
    if (x < range_.x0 || x > range_.x1 || y < range_.y0 || y > range_.y1) return checked(px, py);
    return checked(x, y);
  }

  void antiAliasEdges() {
    sRect c;
    if (!s_.coverage->findRect(&c)) return;
    // Back to source coordinates and grown outwards, because the pixels to shade are the unfilled
    // ones bordering the area. The clamps below keep the scans inside the range.
    sRect r{c.x0 - s_.coverageOffset.x - 1, c.y0 - s_.coverageOffset.y - 1,
            c.x1 - s_.coverageOffset.x + 1, c.y1 - s_.coverageOffset.y + 1};
    r.x0 = std::clamp(r.x0, range_.x0, range_.x1);
    r.x1 = std::clamp(r.x1, range_.x0, range_.x1);
    r.y0 = std::clamp(r.y0, range_.y0, range_.y1);
    r.y1 = std::clamp(r.y1, range_.y0, range_.y1);
    scanEdgeRunsX(r);
    // Runs second, so a pixel on both a row run and a column run ends with the column value,
    // unless that run is a dent or is dropped.
    scanEdgeRunsY(r);
  }

  // A run is a stretch of unfilled pixels with filled ones along one side; fLeft tells whether a
  // filled pixel precedes it. If row 5 is filled at 0..9 and row 4 at 0..4, row 4 has the run 5..9
  // with fLeft set, hence stToRight: step 51 and bytes 229, 178, 127, 76, 25.
  void scanEdgeRunsX(const sRect& r) {
    for (Integer y = r.y0; y <= r.y1; ++y) {
      bool inRun = false, fUp = false, fDown = false, fLeft = false;
      Integer start = 0, count = 0;
      for (Integer x = r.x0; x <= r.x1; ++x) {
        if (!inRun && !checked(x, y)) {
          fUp = filledNeighbour(x, y, x, y - 1);
          fDown = filledNeighbour(x, y, x, y + 1);
          if (fUp && fDown) fUp = fDown = false;
          if (fUp || fDown) {
            inRun = true;
            start = x;
            count = 1;
            fLeft = filledNeighbour(x, y, x - 1, y);
          }
        }
        if (!inRun) continue;
        const Integer side = fUp ? y - 1 : y + 1;
        Integer st = -1;
        if (filledNeighbour(x, y, x + 1, side)) {
          // The run grows only while both the side and the gap go on; the test against r.x1 closes
          // it at the last scanned column.
          if (!filledNeighbour(x, y, x + 1, y) && x < r.x1)
            ++count;
          else
            st = count == 1 ? stSinglarX : fLeft ? stDentX : stToLeft;
        } else {
          st = count == 1 ? stSinglarX : fLeft ? stToRight : stConvexX;
        }
        if (st >= 0) {
          shadeEdgeRun({start, x, y, includeFillState(0, st)}, true);
          inRun = false;
        }
      }
    }
  }

  void scanEdgeRunsY(const sRect& r) {
    for (Integer x = r.x0; x <= r.x1; ++x) {
      bool inRun = false, fLeft = false, fRight = false, fBefore = false, fAfter = false;
      Integer start = 0, count = 0;
      for (Integer y = r.y0; y <= r.y1; ++y) {
        if (!inRun && !checked(x, y)) {
          fLeft = filledNeighbour(x, y, x - 1, y);
          fRight = filledNeighbour(x, y, x + 1, y);
          if (fLeft && fRight) fLeft = fRight = false;
          if (fLeft || fRight) {
            inRun = true;
            start = y;
            count = 1;
            fBefore = filledNeighbour(x, y, x, y - 1);
            fAfter = filledNeighbour(x, y, x, y + 1);
          }
        }
        if (!inRun) continue;
        const Integer side = fLeft ? x - 1 : x + 1;
        Integer st = -1;
        bool drop = false;
        if (filledNeighbour(x, y, side, y + 1)) {
          if (!filledNeighbour(x, y, x, y + 1) && y < r.y1) {
            ++count;
          } else if (count == 1) {
            st = stSinglarY;
            // A single pixel that also has a filled one above or below is left with what the row
            // pass wrote.
            drop = fBefore || fAfter;
          } else {
            st = fBefore ? stDentY : stToUp;
          }
        } else if (count == 1) {
          st = stSinglarY;
          drop = fBefore || fAfter;
        } else {
          st = fBefore ? stToDown : stConvexY;
        }
        if (st >= 0) {
          if (!drop) shadeEdgeRun({start, y, x, includeFillState(0, st)}, false);
          inRun = false;
        }
      }
    }
  }

  void put(bool rowRun, Integer pos, Integer line, Single v, bool keepLarger) const {
    // Ramps can overshoot: a convex run of 3 has step 255 and reaches 382.5 and -127.5, stored as
    // 255 and 0.
    Integer b = Integer(std::floor(v));
    if (b < 0) b = 0;
    if (b > 255) b = 255;
    Byte& d = rowRun ? coverage(pos, line) : coverage(line, pos);
    if (!keepLarger || b > d) d = Byte(b);
  }

  void shadeEdgeRun(const SFloodFillRange& run, bool rowRun) const {
    const Integer n = run.endX - run.startX + 1;
    auto has = [&](TFillState st) { return (run.state & (1u << st)) != 0; };
    if (has(stSinglarX) || has(stSinglarY)) {
      const Integer x = rowRun ? run.startX : run.y;
      const Integer y = rowRun ? run.y : run.startX;
      const Integer k = filledNeighbour(x, y, x, y - 1) + filledNeighbour(x, y, x, y + 1) +
                        filledNeighbour(x, y, x - 1, y) + filledNeighbour(x, y, x + 1, y);
      // One filled neighbour gives 64, two 128, three 192, and four give 256, which put clamps to
      // 255.
      put(rowRun, run.startX, run.y, Single(64 * k), false);
      return;
    }
    const Integer h = n / 2;
    if (has(stToLeft) || has(stToUp) || has(stToRight) || has(stToDown)) {
      const Single step = n < 2 ? 255.0f : Single(255.0 / n);
      const bool rising = has(stToLeft) || has(stToUp);
      Single v = rising ? step / 2.0f : 255.0f - step / 2.0f;
      for (Integer i = 0; i < n; ++i) {
        put(rowRun, run.startX + i, run.y, v, false);
        v = rising ? v + step : v - step;
      }
      return;
    }
    const Single step = h < 2 ? 255.0f : Single(255.0 / h);
    const bool dent = has(stDentX) || has(stDentY);
    Single v = dent ? 255.0f - step / 2.0f : step / 2.0f;
    // Pixel h is written by both loops. For n = 4 the step is 127.5, and a convex run ends as 63,
    // 191, 191, 63 because the second value replaces the first; a dent gives 191, 63, 63, 191 by
    // keeping the larger.
    for (Integer i = 0; i <= h; ++i) {
      put(rowRun, run.startX + i, run.y, v, dent);
      v = dent ? v - step : v + step;
    }
    v = dent ? step / 2.0f : 255.0f - step / 2.0f;
    for (Integer i = h; i < n; ++i) {
      put(rowRun, run.startX + i, run.y, v, dent);
      v = dent ? v + step : v - step;
    }
  }

  const SFloodFillSetup& s_;
  sRect range_;
  Integer w_ = 0, h_ = 0;
  std::vector<Byte> checked_;
  std::deque<SFloodFillRange> ranges_;
  Integer startA_ = 0, startR_ = 0, startG_ = 0, startB_ = 0, startValue_ = 0;
};

}  // namespace

bool floodFillPlain(const SFloodFillSetup& s, TPoint seed) {
  sRect range;
  // Must precede everything else: the constructor dereferences the source, and the fill writes
  // coverage with no bounds test of its own.
  if (!floodFillAcceptable(s, seed, range)) return false;
  PlainFloodFill f(s, range);
  f.run(seed);
  return true;
}

}  // namespace vg
