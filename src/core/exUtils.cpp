/*
 * Implements the larger helpers for rasters and tools: fitting rectangles and boxes, plane
 * geometry, memory fills, a record sort, and access to the platform hooks and processor features.
 * The functions keep no state between calls and work on memory the caller owns. Geometry takes and
 * gives Singles but forms most products and quotients in double, and it gives degenerate input a
 * defined result instead of dividing by zero. Integer box arithmetic goes through the wrap
 * helpers, so overflow stays defined.
 */
#include "core/exUtils.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vg {

Single fractionToFloat(const TFraction& f) {
  if (f.Denominator == 0) return 32767.0f;
  return static_cast<Single>(static_cast<double>(f.Numerator) / static_cast<double>(f.Denominator));
}

void* reverseBytes(void* data, Cardinal len) {
  Byte* p = static_cast<Byte*>(data);
  // Only the first half is walked, each byte trading places with its mirror: for len 5 the pairs
  // are 0-4 and 1-3, and byte 2 stays.
  for (Cardinal i = 0, n = len / 2; i < n; ++i) {
    Byte t = p[i];
    p[i] = p[len - 1 - i];
    p[len - 1 - i] = t;
  }
  return data;
}

// The top and bottom bands take the full width of src while the left and right ones span only the
// height of r, so the bands never overlap when r lies inside src. With src (0,0,10,10) and r
// (2,3,6,8) they are (0,0,10,3), (0,3,2,8), (6,3,10,8) and (0,8,10,10), 80 pixels in all, which is
// 100 less the 20 of r.
Integer subtractRect(const TRect& r, const TRect& src, TRect dst[4]) {
  Integer n = 0;
  if (r.y0 > src.y0) dst[n++] = {src.x0, src.y0, src.x1, r.y0};
  if (r.x0 > src.x0) dst[n++] = {src.x0, r.y0, r.x0, r.y1};
  if (r.x1 < src.x1) dst[n++] = {r.x1, r.y0, src.x1, r.y1};
  if (r.y1 < src.y1) dst[n++] = {src.x0, r.y1, src.x1, src.y1};
  return n;
}

// Moves only the position of b; its size is neither read nor changed. Positions run from area.x to
// area.x + area.w - 1, and an empty area gives its own origin.
void clampBoxPos(sBox& b, const sBox& area) {
  if (area.w < 1 || b.x < area.x)
    b.x = area.x;
  else if (b.x >= wrapAdd(area.x, area.w))
    b.x = wrapSub(wrapAdd(area.x, area.w), 1);
  if (area.h < 1 || b.y < area.y)
    b.y = area.y;
  else if (b.y >= wrapAdd(area.y, area.h))
    b.y = wrapSub(wrapAdd(area.y, area.h), 1);
}

bool fitBoxPosInBox(sBox& b, const sBox& area) {
  if (area.w < b.w || area.h < b.h) return false;
  clampBoxPos(b, {area.x, area.y, wrapSub(area.w, b.w), wrapSub(area.h, b.h)});
  return true;
}

// Integer division toward zero; a zero divisor gives 0 rather than a trap (callers never pass
// a zero-sized source, but a crash is not an acceptable answer to one).
static Integer divTowardZero(Integer a, Integer b) {
  if (b == 0) return 0;
  // The smallest Integer divided by -1 has no 32-bit result and would be undefined; wrapNeg gives
  // that same smallest value back.
  if (b == -1) return wrapNeg(a);
  return a / b;
}

bool fitBoxInSize(sBox& b, sSize target, sSize src) {
  // These are floating-point divisions, so a zero height yields an infinity or NaN and does not
  // trap. A NaN ratio fails both comparisons below and ends in the last branch.
  const Single ra = static_cast<Single>(static_cast<double>(src.x) / static_cast<double>(src.y));
  const Single rt =
      static_cast<Single>(static_cast<double>(target.x) / static_cast<double>(target.y));
  if (ra == rt) {
    b = {0, 0, target.x, target.y};
  } else if (ra > rt) {
    // The source is relatively wider, so it takes the full target width and the height follows.
    // Fitting 200 x 50 into 100 x 100 gives g = 100 * 50 / 200 = 25 and y = 75 / 2 = 37. The
    // height is held to at least 1 so that a very flat source does not vanish.
    Integer g = divTowardZero(wrapMul(target.x, src.y), src.x);
    if (g <= 1) g = 1;
    b.w = target.x;
    b.h = g;
    b.x = 0;
    b.y = wrapSub(target.y, g) / 2;
  } else {
    Integer g = divTowardZero(wrapMul(target.y, src.x), src.y);
    if (g <= 1) g = 1;
    b.h = target.y;
    b.w = g;
    b.y = 0;
    b.x = wrapSub(target.x, g) / 2;
  }
  return true;
}

bool centerBoxInSize(sBox& b, sSize target, sSize src) {
  // Only a source too large in some direction is scaled; a smaller one keeps its size and is
  // centred, never enlarged.
  if (target.x < src.x || target.y < src.y) return fitBoxInSize(b, target, src);
  b = {wrapSub(target.x, src.x) / 2, wrapSub(target.y, src.y) / 2, src.x, src.y};
  return true;
}

// Reads the exponent field from the bits, so the sign has no effect: 1.0 gives 0, 0.5 gives -1,
// zero gives -127, and infinities and NaN give 128.
Integer floatExponent(Single x) {
  Cardinal bits;
  std::memcpy(&bits, &x, 4);
  return static_cast<Integer>((bits >> 23) & 0xFFu) - 127;
}

// ---------------------------------------------------------------------------------------
// Geometry

Single bicubicWeight(Single x) {
  // The two cubic pieces meet at 0 for t = 1, and the outer one reaches 0 again at t = 2. Halfway
  // between samples the weights are 0.625 twice and -0.125 twice, which sum to 1.
  const double t = std::fabs(x);
  if (t > 2.0) return 0.0f;
  if (t > 1.0) return static_cast<Single>(-t * t * t + 5.0 * t * t - 8.0 * t + 4.0);
  return static_cast<Single>(t * t * t - 2.0 * t * t + 1.0);
}

// s1 and s2 are signed triangle areas of a and b against line c-d, with opposite sign conventions,
// so s1 / (s1 + s2) is the fraction of the way from a to b. For a (0,0), b (4,4), c (0,4), d (4,0)
// both are -8, t is 0.5 and the result is (2,2). t is not limited to 0..1, so the point may lie
// outside both segments. A line whose two points coincide also gives s = 0 and answers false.
bool intersectLines(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d) {
  const Single dx = d.x - c.x;
  const Single dy = d.y - c.y;
  const Single s1 =
      static_cast<Single>((static_cast<double>(dx) * (static_cast<double>(a.y) - c.y) -
                           static_cast<double>(dy) * (static_cast<double>(a.x) - c.x)) /
                          2.0);
  const Single s2 =
      static_cast<Single>((static_cast<double>(dx) * (static_cast<double>(c.y) - b.y) -
                           static_cast<double>(dy) * (static_cast<double>(c.x) - b.x)) /
                          2.0);
  const Single s = s1 + s2;
  if (s == 0.0f) {
    out = {0.0f, 0.0f};
    return false;
  }
  const double t = static_cast<double>(s1) / static_cast<double>(s);
  out.x = static_cast<Single>(a.x + (static_cast<double>(b.x) - a.x) * t);
  out.y = static_cast<Single>(a.y + (static_cast<double>(b.y) - a.y) * t);
  return true;
}

// max(-limit, min(v, limit)) with NaN giving limit.
static Single limitCoord(Single v, Single limit) {
  const Single m = v < limit ? v : limit;  // NaN compares false: limit
  return m > -limit ? m : -limit;
}

bool intersectLinesClamped(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d, Single limit) {
  auto lim = [limit](TPointF p) { return TPointF{limitCoord(p.x, limit), limitCoord(p.y, limit)}; };
  // With a finite limit, limiting the inputs keeps infinities out of the differences, where inf -
  // inf would be NaN. The result is limited again because nearly parallel lines can meet far away.
  const bool res = intersectLines(out, lim(a), lim(b), lim(c), lim(d));
  out = lim(out);
  return res;
}

void rotatePoint(TPointF& p, TPointF centre, Single angle) {
  const double c = static_cast<Single>(std::cos(static_cast<double>(angle)));
  const double s = static_cast<Single>(std::sin(static_cast<double>(angle)));
  // Both offsets are taken before p changes; computing p.y from the new p.x would distort the
  // rotation. The angle is in radians, and a quarter turn takes (1,0) about the origin to about
  // (0,1).
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  p.x = static_cast<Single>(dx * c - dy * s + centre.x);
  p.y = static_cast<Single>(dx * s + dy * c + centre.y);
}

Single angleBetween(TPointF a, TPointF vertex, TPointF b) {
  const double d1x = a.x - vertex.x, d1y = a.y - vertex.y;
  const double d2x = b.x - vertex.x, d2y = b.y - vertex.y;
  Single l1 = static_cast<Single>(std::sqrt(d1x * d1x + d1y * d1y));
  Single l2 = static_cast<Single>(std::sqrt(d2x * d2x + d2y * d2y));
  // A zero-length arm has a zero dot product, so dividing by 1 gives k = 0 and an angle of pi/2
  // instead of NaN.
  if (l1 == 0.0f) l1 = 1.0f;
  if (l2 == 0.0f) l2 = 1.0f;
  Single k = static_cast<Single>((d1x * d2x + d1y * d2y) /
                                 (static_cast<double>(l1) * static_cast<double>(l2)));
  // Rounding can push k slightly past 1 for parallel arms, and acos would then return NaN.
  if (k < -1.0f) k = -1.0f;
  if (k > 1.0f) k = 1.0f;
  return static_cast<Single>(std::acos(static_cast<double>(k)));
}

Single vectorAngle(TPointF from, TPointF to) {
  Single dy = to.y - from.y;
  Single dx = to.x - from.x;
  // A NaN difference counts as no movement on that axis, and two equal points give 0.
  if (std::isnan(dy)) dy = 0.0f;
  if (std::isnan(dx)) dx = 0.0f;
  if (dx != 0.0f)
    return static_cast<Single>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  if (dy == 0.0f) return 0.0f;
  return dy > 0.0f ? 1.5707964f : 4.712389f;
}

// ---------------------------------------------------------------------------------------
// Memory

void fillBytes(void* buf, Byte value, Integer len) {
  // A negative len must be stopped here, since the cast to size_t would turn it into a huge count.
  if (len > 0) std::memset(buf, value, static_cast<std::size_t>(len));
}

void* fillDWords(void* buf, Cardinal value, Cardinal bytes) {
  Byte* p = static_cast<Byte*>(buf);
  const Cardinal low = value & 0xFFu;
  // Multiplying by 0x01010101 repeats the low byte four times, so the test holds for values such
  // as 0x20202020, which memset can write directly.
  if (value == low * 0x01010101u) {
    // Four equal bytes: the tail's bytes are the same byte too.
    std::memset(p, static_cast<int>(low), bytes);
    return buf;
  }
  // Eight words a step, stored from a pattern (the buffer need not be aligned).
  Cardinal pattern[8];
  for (Cardinal& w : pattern) w = value;
  // For 39 bytes n is 9: one step of eight words, one single word, then 3 tail bytes. The tail
  // repeats the low byte and does not continue the word, so 0x11223344 ends in 0x44 three times.
  Cardinal n = bytes / 4;
  for (; n >= 8; n -= 8, p += sizeof pattern) std::memcpy(p, pattern, sizeof pattern);
  for (; n > 0; --n, p += 4) std::memcpy(p, &value, 4);
  for (Cardinal i = 0; i < bytes % 4; ++i) p[i] = static_cast<Byte>(value);
  return buf;
}

void* fillDWordsPlain(void* buf, Cardinal value, Cardinal bytes) {
  Byte* p = static_cast<Byte*>(buf);
  const Cardinal n = bytes / 4;
  for (Cardinal i = 0; i < n; ++i) std::memcpy(p + 4 * static_cast<std::size_t>(i), &value, 4);
  p += 4 * static_cast<std::size_t>(n);
  for (Cardinal i = 0; i < bytes % 4; ++i) p[i] = static_cast<Byte>(value);
  return buf;
}

void* copyBytes(void* dst, const void* src, Integer len) {
  // volatile-free byte loop on purpose: overlapping forward copies repeat the leading bytes.
  Byte* d = static_cast<Byte*>(dst);
  const Byte* s = static_cast<const Byte*>(src);
  // With dst one byte after src, copying 3 bytes of 1,2,3,4 leaves 1,1,1,1, where memmove would
  // leave 1,1,2,3. A negative len copies nothing.
  for (Integer i = 0; i < len; ++i) d[i] = s[i];
  return dst;
}

namespace {

void swapRecords(Byte* a, Byte* b, Cardinal size) {
  if (a == b) return;
  for (Cardinal i = 0; i < size; ++i) {
    Byte t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

}  // namespace

void sortRecords(void* base, Cardinal count, Cardinal size, TRecordCompareCtx compare, void* ctx) {
  // A count of 0 would make hi wrap below, and a size of 0 would divide by zero when n is
  // computed.
  if (count < 2 || size == 0) return;
  const std::size_t w = size;
  auto cmp = [&](const Byte* a, const Byte* b) { return compare(a, b, ctx); };

  // Smaller sides are done first, so the pending stack stays below log2(count) entries; 64
  // leaves room for any count a Cardinal can hold.
  Byte* loStack[64];
  Byte* hiStack[64];
  int sp = 0;

  Byte* lo = static_cast<Byte*>(base);
  // hi is the last record of the range, not one past it, here and on the stack.
  Byte* hi = lo + w * (count - 1);

  for (;;) {
    const std::size_t n = static_cast<std::size_t>(hi - lo) / w + 1;
    bool pop = true;
    if (n <= 8) {
      // Selection sort: the first of equal maxima goes to the end.
      while (hi > lo) {
        // The strict comparison keeps the first of equal maxima, so two equal records change
        // places. Using >= here would alter the order of ties.
        Byte* mx = lo;
        for (Byte* p = lo + w; p <= hi; p += w)
          if (cmp(p, mx) > 0) mx = p;
        swapRecords(mx, hi, size);
        hi -= w;
      }
    } else {
      // The middle record becomes the pivot and waits at lo during the partition. loguy skips
      // records not above it and higuy those not below it; each bound is tested before cmp, so no
      // record outside the range is read.
      swapRecords(lo + (n / 2) * w, lo, size);
      Byte* loguy = lo;
      Byte* higuy = hi + w;
      for (;;) {
        do {
          loguy += w;
        } while (loguy <= hi && cmp(loguy, lo) <= 0);
        do {
          higuy -= w;
        } while (higuy > lo && cmp(higuy, lo) >= 0);
        if (higuy < loguy) break;
        swapRecords(loguy, higuy, size);
      }
      // higuy now marks the pivot's final place. Nothing before it is greater, nothing after it is
      // smaller, and records strictly between higuy and loguy equal the pivot, so both sides can
      // leave them out.
      swapRecords(lo, higuy, size);

      // Signed byte distances: either side may be empty (higuy == lo, loguy == hi + w).
      if ((higuy - lo) - 1 < (hi - loguy)) {
        // Sides with fewer than two records are skipped. If the side to continue with is that
        // short, pop stays true and the next range comes from the stack.
        if (loguy < hi) {
          loStack[sp] = loguy;
          hiStack[sp] = hi;
          ++sp;
        }
        if (lo + w < higuy) {
          hi = higuy - w;
          pop = false;
        }
      } else {
        if (lo + w < higuy) {
          loStack[sp] = lo;
          hiStack[sp] = higuy - w;
          ++sp;
        }
        if (loguy < hi) {
          lo = loguy;
          pop = false;
        }
      }
    }
    if (pop) {
      if (sp == 0) return;
      --sp;
      lo = loStack[sp];
      hi = hiStack[sp];
    }
  }
}

void sortRecords(void* base, Cardinal count, Cardinal size, TRecordCompare compare) {
  // The plain compare function travels through ctx and is cast back to its own type here, so both
  // overloads run the same steps and order ties alike.
  auto thunk = [](const void* a, const void* b, void* ctx) -> Integer {
    return reinterpret_cast<TRecordCompare>(ctx)(a, b);
  };
  sortRecords(base, count, size, +thunk, reinterpret_cast<void*>(compare));
}

// ---------------------------------------------------------------------------------------
// Window system and diagnostics

void debugPrint(std::string_view text) { platform::hooks().debugOutput(text); }

void emptyTraceProc(std::string_view) {}

bool getKeyStateBits(Integer vk) { return platform::hooks().isKeyDown(vk); }

CursorHandle setCursorByName(Integer id) { return platform::hooks().setCursorById(id); }

CursorHandle setWaitCursor() { return setCursorByName(platform::kCursorWait); }

CursorHandle restoreCursor(CursorHandle previous) { return platform::hooks().setCursor(previous); }

TSupportSIMDType simdTypeFromCpuid(bool hasCpuid, Cardinal maxLeaf, Cardinal edx1, Cardinal ecx1) {
  if (!hasCpuid) return stNoCPUID;
  if (maxLeaf < 1) return stNoSIMD;
  struct Step {
    bool inEdx;
    int bit;
    TSupportSIMDType level;
  };
  static constexpr Step kSteps[] = {
      {true, 23, stMMX},   {true, 25, stSSE},    {true, 26, stSSE2},   {false, 0, stSSE3},
      {false, 9, stSSSE3}, {false, 19, stSSE41}, {false, 20, stSSE42},
  };
  TSupportSIMDType r = stNoSIMD;
  // The levels form a chain that ends at the first clear bit. With EDX bits 23 and 25 set but 26
  // clear the answer is stSSE, whatever ECX holds.
  for (const Step& s : kSteps) {
    const Cardinal reg = s.inEdx ? edx1 : ecx1;
    if (((reg >> s.bit) & 1u) == 0) break;
    r = s.level;
  }
  return r;
}

TSupportSIMDType getSupportSIMDType() {
#if defined(__x86_64__) || defined(__i386__)
  // __get_cpuid_max performs the identification-flag test where it is needed (32-bit) and
  // answers 0 when CPUID is missing.
  unsigned int sig = 0;
  const unsigned int maxLeaf = __get_cpuid_max(0, &sig);
#if defined(__i386__)
  if (maxLeaf == 0) return stNoCPUID;
#endif
  unsigned int a = 0, b = 0, c = 0, d = 0;
  // Leaf 1 is queried only if it exists; otherwise the registers stay 0 and simdTypeFromCpuid
  // answers stNoSIMD from maxLeaf alone.
  if (maxLeaf >= 1) __cpuid(1, a, b, c, d);
  return simdTypeFromCpuid(true, maxLeaf, d, c);
#else
  return stNoCPUID;
#endif
}

}  // namespace vg
