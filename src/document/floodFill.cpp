// The flood fill engine: the range queue, the fill setup shared by both kernels, the fast
// kernel and the filler classes. The plain kernel is in floodFillPlain.cpp.
#include "document/floodFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/TrueCnvs.h"
#include "core/vch.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// The range queue

CFloodFillRangeQueue::CFloodFillRangeQueue(Cardinal capacity)
    : FArray(std::max<Cardinal>(capacity, 1)) {}

// Adds at the tail of the ring; growing keeps the order in which ranges are taken out.
void CFloodFillRangeQueue::Enqueue(const SFloodFillRange& r) {
  const Cardinal len = Cardinal(FArray.size());
  if (FSize == len) {
    // Full: unroll the ring into an array twice the size.
    std::vector<SFloodFillRange> grown(std::size_t(len) * 2);
    // Copies from the head on, so the oldest range lands at 0. A full ring of 4 with its head at 3
    // is read in the order 3, 0, 1, 2.
    for (Cardinal i = 0; i < FSize; ++i) grown[i] = FArray[(FHead + i) % len];
    FArray.swap(grown);
    FHead = 0;
  }
  const Cardinal cap = Cardinal(FArray.size());
  Cardinal tail = FHead + FSize;
  // One subtraction is enough, since FHead and FSize are both below cap here.
  if (tail >= cap) tail -= cap;
  FArray[tail] = r;
  ++FSize;
  FPeak = std::max(FPeak, FSize);
}

// There is no test for an empty queue: the caller must check empty() first, or FSize would wrap
// below 0.
SFloodFillRange CFloodFillRangeQueue::Dequeue() {
  const SFloodFillRange r = FArray[FHead];
  if (++FHead == Cardinal(FArray.size())) FHead = 0;
  --FSize;
  return r;
}

// ---------------------------------------------------------------------------------------
// Setup

namespace {

// The image takes precedence over the channel when both are given. w and h are set only on
// success.
bool floodSourceSize(const SFloodFillSetup& s, Integer& w, Integer& h) {
  const CDibCore* src = s.image != nullptr ? static_cast<const CDibCore*>(s.image) : s.channel;
  if (src == nullptr || !src->isEnable() || src->Width() <= 0 || src->Height() <= 0) return false;
  w = src->Width();
  h = src->Height();
  return true;
}

}  // namespace

bool floodFillRange(const SFloodFillSetup& s, sRect& range) {
  Integer w = 0, h = 0;
  if (!floodSourceSize(s, w, h)) return false;
  range = {0, 0, w - 1, h - 1};
  // The view narrows the range only together with a selection; without one the range is the whole
  // source.
  if (s.selection != nullptr) {
    sRect sel;
    if (!s.selection->findRect(&sel)) return false;
    // Inclusive on every side: the selection's right and bottom (one past its last pixel) are
    // kept as they are, the view's are brought in by one.
    range.x0 = std::max({sel.x0 - s.selectionOffset.x, s.view.x0, 0});
    range.y0 = std::max({sel.y0 - s.selectionOffset.y, s.view.y0, 0});
    range.x1 = std::min({sel.x1 - s.selectionOffset.x, s.view.x1 - 1, w - 1});
    range.y1 = std::min({sel.y1 - s.selectionOffset.y, s.view.y1 - 1, h - 1});
  }
  // Both ends are inclusive, so a range of a single pixel is valid.
  return range.x0 <= range.x1 && range.y0 <= range.y1;
}

bool floodFillAcceptable(const SFloodFillSetup& s, TPoint seed, sRect& range) {
  if (!floodFillRange(s, range)) return false;
  if (seed.x < range.x0 || seed.x > range.x1 || seed.y < range.y0 || seed.y > range.y1)
    return false;
  const TChannel* c = s.coverage;
  if (!validChannel(c)) return false;
  Integer w = 0, h = 0;
  // The result needs no test: floodFillRange has already succeeded with the same source.
  floodSourceSize(s, w, h);
  const std::int64_t ox = s.coverageOffset.x, oy = s.coverageOffset.y;
  // The whole source, not just the fill range, must fit into the coverage at its offset. The sums
  // are made in 64 bits so that a large offset cannot overflow and pass.
  return ox >= 0 && oy >= 0 && ox + w <= c->Width() && oy + h <= c->Height();
}

// ---------------------------------------------------------------------------------------
// Ramps

void shadeFloodRun(TFillState st, Integer n, Byte* first, std::ptrdiff_t step) {
  // Rounds down and holds the value to 0..255, as the ramps can step past either end. With
  // keepLarger a pixel is never made fainter than it already is.
  auto put = [&](Integer i, Single v, bool keepLarger) {
    const Single f = std::floor(v);
    const Byte b = f <= 0.0f ? Byte(0) : f >= 255.0f ? Byte(255) : Byte(f);
    Byte& d = first[std::ptrdiff_t(i) * step];
    d = keepLarger ? std::max(d, b) : b;
  };
  auto rise = [&](Integer from, Integer to, Single s, bool keep) {
    // Starting at half a step samples each pixel at its middle: n = 4 has the step 63.75 and gives
    // 31, 95, 159, 223.
    Single v = s / 2.0f;
    for (Integer i = from; i <= to; ++i, v += s) put(i, v, keep);
  };
  auto fall = [&](Integer from, Integer to, Single s, bool keep) {
    Single v = 255.0f - s / 2.0f;
    for (Integer i = from; i <= to; ++i, v -= s) put(i, v, keep);
  };
  const Single whole = n < 2 ? 255.0f : Single(255.0 / double(n));
  // The two-sided shapes climb and fall over half the run each, so their step is twice as steep.
  const Integer h = n / 2;
  const Single half = h < 2 ? 255.0f : Single(255.0 / double(h));
  switch (st) {
    case stToLeft:
    case stToUp:
      rise(0, n - 1, whole, false);
      break;
    case stToRight:
    case stToDown:
      fall(0, n - 1, whole, false);
      break;
    case stConvexX:
    case stConvexY:
      // Both halves write pixel h and the falling one, written last, stands: n = 4 gives 63, 191,
      // 191, 63.
      rise(0, h, half, false);
      fall(h, n - 1, half, false);
      break;
    case stDentX:
    case stDentY:
      // Here the larger value stays at pixel h and over earlier coverage: n = 4 on empty coverage
      // gives 191, 63, 63, 191.
      fall(0, h, half, true);
      rise(h, n - 1, half, true);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The fast kernel

namespace floodFast {

// One value per thread, set at the end of a fast fill's spreading.
thread_local Cardinal gPeakSpans = 0;

// The values matter. Free is 0 so that calloc yields a free map and hasZeroByte finds free cells;
// filled is the only state with its lowest bit set, which the eight-at-a-time tests of the
// smoothing passes use.
constexpr Byte kFree = 0;
constexpr Byte kFilled = 1;
constexpr Byte kBlocked = 2;  // outside the fill range or the selection
constexpr std::uint64_t kLowBits = 0x0101010101010101ull;

inline std::uint64_t load8(const Byte* p) {
  std::uint64_t v;
  // Copying allows a load from an address that is not a multiple of eight.
  std::memcpy(&v, p, 8);
  return v;
}
// Whether one of the eight bytes is 0.
inline bool hasZeroByte(std::uint64_t v) { return ((v - kLowBits) & ~v & (kLowBits << 7)) != 0; }

// The per-alpha intervals of the 32-bit test: a pixel of alpha a matches when ok and each of
// b, g, r lies in lo .. lo + span (one unsigned byte compare each).
struct SAlphaInterval {
  Byte ok = 0, loB = 0, spanB = 0, loG = 0, spanG = 0, loR = 0, spanR = 0, pad = 0;
};

struct ImageMatch {
  const SAlphaInterval* tab;
  bool operator()(const Byte* row, Integer x) const {
    const Byte* p = row + std::ptrdiff_t(x) * 4;
    const SAlphaInterval& t = tab[p[3]];
    // A value below lo wraps round to a large byte and fails. With lo = 100 and span = 20, 95
    // becomes 251 and is refused, while 110 becomes 10 and passes.
    return t.ok != 0 && Byte(p[0] - t.loB) <= t.spanB && Byte(p[1] - t.loG) <= t.spanG &&
           Byte(p[2] - t.loR) <= t.spanR;
  }
};

struct ChannelMatch {
  const Byte* ok;
  bool operator()(const Byte* row, Integer x) const { return ok[row[x]] != 0; }
};

// The channel values c with |c * a / 255 - start| <= t, as an interval (monotone in c).
bool channelInterval(Integer a, Integer start, Integer t, Byte& lo, Byte& span) {
  // For a = 128, start = 64 and t = 2 the products 62 to 66 come from c = 124 to 133, so lo is 124
  // and span 9.
  Integer first = -1, last = -1;
  for (Integer c = 0; c < 256; ++c) {
    if (std::abs(c * a / 255 - start) <= t) {
      if (first < 0) first = c;
      last = c;
    }
  }
  // No value fits, for instance at alpha 0, where every product is 0, when start is above the
  // tolerance.
  if (first < 0) return false;
  lo = Byte(first);
  span = Byte(last - first);
  return true;
}

// Runs one fill over a state map of the fill range with a border of one cell. The spreading marks
// cells filled and writes full coverage; the smoothing passes then read the finished map and write
// ramps into the coverage alone. Coordinates inside are relative to R_.
class FastFill {
 public:
  FastFill(const SFloodFillSetup& s, const sRect& R) : s_(s), R_(R) {
    rw_ = R.x1 - R.x0 + 1;
    rh_ = R.y1 - R.y0 + 1;
    // One border cell on each side: a range of 4 x 3 has a map of 6 x 5 cells.
    sw_ = std::ptrdiff_t(rw_) + 2;
  }

  bool run(TPoint seed) {
    const std::size_t cells = std::size_t(sw_) * std::size_t(rh_ + 2);
    state_.reset(static_cast<Byte*>(std::calloc(cells, 1)));
    if (!state_) return false;
    Byte* S = state_.get();
    // The blocked border stops every scan at the range's edge, so the loops need no bounds checks
    // of their own.
    std::memset(S, kBlocked, std::size_t(sw_));
    std::memset(S + std::size_t(sw_) * std::size_t(rh_ + 1), kBlocked, std::size_t(sw_));
    for (Integer y = 1; y <= rh_; ++y) {
      S[std::size_t(y) * std::size_t(sw_)] = kBlocked;
      S[std::size_t(y) * std::size_t(sw_) + std::size_t(rw_) + 1] = kBlocked;
    }
    if (s_.selection != nullptr && !blockUnselected()) return false;

    srcRows_.resize(std::size_t(rh_));
    covRows_.resize(std::size_t(rh_));
    const CDibCore* src = s_.image != nullptr ? static_cast<const CDibCore*>(s_.image) : s_.channel;
    const Integer bpp = s_.image != nullptr ? 4 : 1;
    for (Integer y = 0; y < rh_; ++y) {
      // The pointers already include the range's left edge, so they are indexed with local x.
      srcRows_[std::size_t(y)] =
          src->Buffer() + src->YTable()[R_.y0 + y] + std::ptrdiff_t(R_.x0) * bpp;
      covRows_[std::size_t(y)] =
          s_.coverage->at(R_.x0 + s_.coverageOffset.x, R_.y0 + y + s_.coverageOffset.y);
    }
    covStep_ = s_.coverage->getSkipLineSize();
    // Only a starting capacity; Enqueue grows the queue when it is full.
    queue_ = CFloodFillRangeQueue(Cardinal(5) * Cardinal(rw_ + rh_));
    bx0_ = rw_;
    by0_ = rh_;
    // An empty box, right of it below left: the first linearFill sets all four sides, and bx1_ >=
    // 0 then means something was filled.
    bx1_ = by1_ = -1;

    const Integer lx = seed.x - R_.x0, ly = seed.y - R_.y0;
    if (s_.image != nullptr) {
      SAlphaInterval tab[256];
      const sBGRA k = *reinterpret_cast<const sBGRA*>(src->Buffer() + src->YTable()[seed.y] +
                                                      std::ptrdiff_t(seed.x) * 4);
      // Colours are compared after scaling by alpha, so two fully transparent pixels match
      // whatever colour they hold.
      const double f = k.a / 255.0;
      const Integer B = Integer(k.b * f), G = Integer(k.g * f), Rr = Integer(k.r * f);
      const Integer t = s_.tolerance;
      // Working out the intervals once per alpha spares each pixel the multiplications and
      // divisions. Alpha itself must also lie within the tolerance of the seed's.
      for (Integer a = 0; a < 256; ++a) {
        SAlphaInterval& e = tab[a];
        e.ok = std::abs(a - Integer(k.a)) <= t && channelInterval(a, Rr, t, e.loR, e.spanR) &&
               channelInterval(a, G, t, e.loG, e.spanG) && channelInterval(a, B, t, e.loB, e.spanB);
      }
      fill(ImageMatch{tab}, lx, ly);
    } else {
      Byte ok[256];
      const Integer v0 = *(src->Buffer() + src->YTable()[seed.y] + seed.x);
      for (Integer v = 0; v < 256; ++v) ok[v] = std::abs(v - v0) <= s_.tolerance;
      fill(ChannelMatch{ok}, lx, ly);
    }
    gPeakSpans = queue_.Peak();
    // Smoothing has to wait until the spreading is over, as it looks at the filled state of
    // neighbours on all sides.
    if (s_.antiAlias && bx1_ >= 0) antiAlias();
    return true;
  }

 private:
  // Valid for rows -1 to rh_, and the pointer for x from -1 to rw_, thanks to the border.
  Byte* stateRow(Integer ly) const { return state_.get() + std::ptrdiff_t(ly + 1) * sw_ + 1; }

  // Marks the fill range's unselected pixels blocked (0 outside the selection's image).
  bool blockUnselected() {
    TChannel judge(rw_, rh_);
    if (!validChannel(&judge)) return false;
    TPoint dpos{0, 0};
    // The fill range expressed in the selection's coordinates; judge receives it from its own
    // corner (0, 0).
    sBox box{R_.x0 + s_.selectionOffset.x, R_.y0 + s_.selectionOffset.y, rw_, rh_};
    s_.selection->copyTo(&judge, &dpos, &box, false);
    for (Integer y = 0; y < rh_; ++y) {
      const Byte* j = judge.at(0, y);
      Byte* st = stateRow(y);
      for (Integer x = 0; x < rw_; ++x)
        if (j[x] == 0) st[x] = kBlocked;
    }
    return true;
  }

  template <class M>
  void linearFill(const M& match, Integer x, Integer y) {
    Byte* st = stateRow(y);
    const Byte* src = srcRows_[std::size_t(y)];
    // The start pixel is marked without a test: fill has tested it before calling, except for the
    // seed. Marking at once keeps a pixel from being queued twice.
    st[x] = kFilled;
    Integer a = x, b = x;
    while (st[a - 1] == kFree && match(src, a - 1)) st[--a] = kFilled;
    while (st[b + 1] == kFree && match(src, b + 1)) st[++b] = kFilled;
    // Every filled pixel gets full coverage, whatever its distance from the seed's colour.
    std::memset(covRows_[std::size_t(y)] + a, 255, std::size_t(b - a + 1));
    bx0_ = std::min(bx0_, a);
    bx1_ = std::max(bx1_, b);
    by0_ = std::min(by0_, y);
    by1_ = std::max(by1_, y);
    queue_.Enqueue({a, b, y, 0});
  }

  template <class M>
  void fill(const M& match, Integer sx, Integer sy) {
    linearFill(match, sx, sy);
    while (!queue_.empty()) {
      const SFloodFillRange r = queue_.Dequeue();
      const Integer y = r.y;
      const Byte* up = stateRow(y - 1);
      const Byte* dn = stateRow(y + 1);
      // The null pointers are never read: beyond the first and last rows the state is the blocked
      // border, so the kFree test fails before match is called.
      const Byte* srcUp = y > 0 ? srcRows_[std::size_t(y - 1)] : nullptr;
      const Byte* srcDn = y + 1 < rh_ ? srcRows_[std::size_t(y + 1)] : nullptr;
      for (Integer x = r.startX; x <= r.endX; ++x) {
        // Skips eight pixels when none above or below is free. The load stays within the run, and
        // x += 7 leaves the last step to the loop.
        if (x + 8 <= r.endX + 1 && !hasZeroByte(load8(up + x)) && !hasZeroByte(load8(dn + x))) {
          x += 7;
          continue;
        }
        // A linearFill here may mark cells further along the same row; up and dn point into the
        // live map, so the next x sees them as filled.
        if (up[x] == kFree && match(srcUp, x)) linearFill(match, x, y - 1);
        if (dn[x] == kFree && match(srcDn, x)) linearFill(match, x, y + 1);
      }
    }
  }

  static bool filled(const Byte* p) { return *p == kFilled; }

  void antiAlias() {
    // The filled area's bounding box widened by one before and two after (the coverage's
    // one-past-the-end edges plus one), kept in the fill range.
    const Integer x0 = std::max(bx0_ - 1, 0), x1 = std::min(bx1_ + 2, rw_ - 1);
    const Integer y0 = std::max(by0_ - 1, 0), y1 = std::min(by1_ + 2, rh_ - 1);
    // The rows go first. The column pass then overwrites their values, except in dents, where the
    // larger stays, and in the single pixels it leaves alone.
    rowPass(x0, x1, y0, y1);
    columnPass(x0, x1, y0, y1);
  }

  // Looks for horizontal runs of unfilled pixels with a filled one on exactly one side, above or
  // below, and shades each run according to what closes its ends.
  void rowPass(Integer x0, Integer x1, Integer y0, Integer y1) {
    for (Integer y = y0; y <= y1; ++y) {
      const Byte* m = stateRow(y);
      const Byte* up = m - sw_;
      const Byte* dn = m + sw_;
      Byte* cov = covRows_[std::size_t(y)];
      bool inRun = false, fUp = false, fLeft = false;
      Integer start = 0, count = 0;
      for (Integer x = x0; x <= x1; ++x) {
        if (!inRun) {
          // Eight pixels can be skipped when each is filled itself or has the same filled bit
          // above and below, since none of them can start a run.
          if (x + 8 <= x1 + 1 &&
              ((load8(up + x) ^ load8(dn + x)) & ~load8(m + x) & kLowBits) == 0) {
            x += 7;
            continue;
          }
          if (m[x] == kFilled) continue;
          const bool u = up[x] == kFilled, d = dn[x] == kFilled;
          if (u == d) continue;
          inRun = true;
          fUp = u;
          start = x;
          count = 1;
          fLeft = m[x - 1] == kFilled;
        }
        TFillState st;
        // The edge goes on beside the next pixel. The run grows unless that pixel is filled or the
        // area ends here, in which case its right end is closed.
        if (fUp ? up[x + 1] == kFilled : dn[x + 1] == kFilled) {
          if (m[x + 1] != kFilled && x < x1) {
            ++count;
            continue;
          }
          // Closed on both sides the run is a dent; closed only on the right, its coverage rises
          // to the right.
          st = count == 1 ? stSinglarX : fLeft ? stDentX : stToLeft;
        } else {
          // The edge ends here, so the right side is open: coverage falls away from a filled left
          // end, or peaks in the middle when both ends are open.
          st = count == 1 ? stSinglarX : fLeft ? stToRight : stConvexX;
        }
        if (st == stSinglarX)
          cov[x] = singular(m + x);
        else
          shadeFloodRun(st, x - start + 1, cov + start, 1);
        inRun = false;
      }
    }
  }

  Byte singular(const Byte* m) const {
    // Each filled direct neighbour adds 64: two give 128, and four give 256, held to 255.
    const Integer k = filled(m - 1) + filled(m + 1) + filled(m - sw_) + filled(m + sw_);
    return Byte(std::min(64 * k, 255));
  }

  // Every column's runs, found row by row (each column keeps its own run state).
  void columnPass(Integer x0, Integer x1, Integer y0, Integer y1) {
    const std::size_t n = std::size_t(rw_) + 8;
    // Run state is kept per column so that the map can be walked in memory order, with many
    // columns' runs open at once.
    std::vector<Byte> inRun(n, 0), fLeft(n, 0), fBefore(n, 0), fAfter(n, 0);
    std::vector<Integer> start(n, 0);
    for (Integer y = y0; y <= y1; ++y) {
      const Byte* m = stateRow(y);
      const Byte* up = m - sw_;
      const Byte* dn = m + sw_;
      for (Integer x = x0; x <= x1; ++x) {
        if (inRun[std::size_t(x)] == 0) {
          // The skip also needs all eight columns to be outside a run, since an open run must be
          // looked at in every row.
          if (x + 8 <= x1 + 1 && load8(&inRun[std::size_t(x)]) == 0 &&
              ((load8(m + x - 1) ^ load8(m + x + 1)) & ~load8(m + x) & kLowBits) == 0) {
            x += 7;
            continue;
          }
          if (m[x] == kFilled) continue;
          const bool l = m[x - 1] == kFilled, r = m[x + 1] == kFilled;
          if (l == r) continue;
          inRun[std::size_t(x)] = 1;
          fLeft[std::size_t(x)] = l;
          start[std::size_t(x)] = y;
          // Whether the run touches filled pixels above its start and below it. The second is used
          // only for runs of one pixel.
          fBefore[std::size_t(x)] = up[x] == kFilled;
          fAfter[std::size_t(x)] = dn[x] == kFilled;
        }
        const bool one = start[std::size_t(x)] == y;
        const bool before = fBefore[std::size_t(x)] != 0;
        TFillState st;
        if (fLeft[std::size_t(x)] ? dn[x - 1] == kFilled : dn[x + 1] == kFilled) {
          // Leaves the run open; the next row takes it up again through inRun.
          if (dn[x] != kFilled && y < y1) continue;
          st = one ? stSinglarY : before ? stDentY : stToUp;
        } else {
          st = one ? stSinglarY : before ? stToDown : stConvexY;
        }
        inRun[std::size_t(x)] = 0;
        const Integer s = start[std::size_t(x)];
        Byte* first = covRows_[std::size_t(s)] + x;
        if (st == stSinglarY) {
          // A lone pixel with a filled neighbour above or below keeps what the row pass left
          // there.
          if (!before && fAfter[std::size_t(x)] == 0) *first = singular(m + x);
        } else {
          // The same ramps as for rows, stepped from line to line through the coverage instead of
          // pixel to pixel.
          shadeFloodRun(st, y - s + 1, first, covStep_);
        }
      }
    }
  }

  // Held by reference, so the setup must outlive the fill; floodFillFast keeps the object only for
  // the length of its call.
  const SFloodFillSetup& s_;
  sRect R_;
  Integer rw_ = 0, rh_ = 0;
  std::ptrdiff_t sw_ = 0;
  struct FreeDeleter {
    // The map comes from calloc and so must go back through free, not delete.
    void operator()(Byte* p) const { std::free(p); }
  };
  std::unique_ptr<Byte, FreeDeleter> state_;
  std::vector<const Byte*> srcRows_;
  std::vector<Byte*> covRows_;
  std::ptrdiff_t covStep_ = 0;
  CFloodFillRangeQueue queue_;
  Integer bx0_ = 0, bx1_ = 0, by0_ = 0, by1_ = 0;
};

// Read by CQLFloodFiller::FloodFill on each call. Unlike the peak count it is one switch for all
// threads.
bool gPlainFloodFill = false;

}  // namespace floodFast

using floodFast::FastFill;
using floodFast::gPeakSpans;
using floodFast::gPlainFloodFill;

// False when the seed or the coverage does not fit the setup, or when the working memory for the
// map or the selection cannot be had; no coverage has been written in either case.
bool floodFillFast(const SFloodFillSetup& s, TPoint seed) {
  sRect R;
  if (!floodFillAcceptable(s, seed, R)) return false;
  FastFill f(s, R);
  return f.run(seed);
}

Cardinal lastFloodFillPeakSpans() { return gPeakSpans; }

void setPlainFloodFill(bool APlain) { gPlainFloodFill = APlain; }

// ---------------------------------------------------------------------------------------
// The filler classes

SFloodFillSetup CAbstractFloodFiller::setup() const {
  SFloodFillSetup s;
  s.image = FImageTC;
  // The channel is passed on only when there is no image, so a setup has one source at most.
  s.channel = FImageTC != nullptr ? nullptr : FTC;
  s.coverage = FMaskCH;
  s.coverageOffset = FLyrViewPos;
  s.selection = FSelection;
  s.selectionOffset = FMskViewPos;
  s.view = FView;
  s.tolerance = FTolerance;
  s.antiAlias = FIsAntiAlias;
  return s;
}

CQLFloodFiller::CQLFloodFiller(const TMTC* image, const TChannel* channel, TChannel* coverage,
                               TPoint coverageOffset, const sRect& view, Byte tolerance) {
  FImageTC = image;
  FTC = channel;
  FMaskCH = coverage;
  FLyrViewPos = coverageOffset;
  FView = view;
  FTolerance = tolerance;
}

bool CQLFloodFiller::FloodFill(TPoint seed) {
  // The setup is a local snapshot of the fields that lives until the chosen kernel returns.
  const SFloodFillSetup s = setup();
  return gPlainFloodFill ? floodFillPlain(s, seed) : floodFillFast(s, seed);
}

CQLFloodFillerWithMask::CQLFloodFillerWithMask(const TMTC* image, const TChannel* channel,
                                               TChannel* coverage, TPoint coverageOffset,
                                               TPoint selectionOffset, const sRect& view,
                                               Byte tolerance, const CBlockVCH* selection)
    : CQLFloodFiller(image, channel, coverage, coverageOffset, view, tolerance) {
  // Only the selection and its offset are added; the inherited FloodFill picks them up through
  // setup().
  FMskViewPos = selectionOffset;
  FSelection = selection;
}

}  // namespace vg
