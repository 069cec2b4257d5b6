// Small value records shared by every raster, layer and tool (ranges, float rectangles, 16.16
// fixed point, fractions, a seeded random state) and the free procedures on them: clamps,
// rectangle/box conversions and clipping, fixed-point arithmetic, bit tricks, the random
// generator, a record sort, plane geometry, byte fills and thin platform wrappers.
//
// Rectangles are half-open (x0 <= x < x1), empty when x0 >= x1 or y0 >= y1; a box is empty
// when w <= 0 or h <= 0; a size (w, h) stands for the rectangle (0, 0, w, h).
// Integer sums and products that may overflow wrap around in 32 bits, as stored files and
// recordings expect; they are formed in unsigned arithmetic (see wrapAdd/wrapSub/wrapMul).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/types.h"
#include "platform/platform.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Records

using Int64 = std::int64_t;

// 16.16 fixed point: the upper 16 bits are the signed integer part; 1.0 is 65536.
using fixp = Integer;
inline constexpr fixp kFixOne = 65536;

struct sRange {
  Integer min = 0, max = 0;  // closed interval
  friend bool operator==(const sRange&, const sRange&) = default;
};

struct sFRange {
  Single min = 0, max = 0;
  friend bool operator==(const sFRange&, const sFRange&) = default;
};

struct sFSize {
  Single x = 0, y = 0;
  friend bool operator==(const sFSize&, const sFSize&) = default;
};

struct sFRect {
  Single x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  TPointF p0() const { return {x0, y0}; }
  TPointF p1() const { return {x1, y1}; }
  friend bool operator==(const sFRect&, const sFRect&) = default;
};

struct sFXPos {
  Integer x = 0, y = 0;  // 16.16
  friend bool operator==(const sFXPos&, const sFXPos&) = default;
};

struct sFXSize {
  Integer x = 0, y = 0;  // 16.16
  friend bool operator==(const sFXSize&, const sFXSize&) = default;
};

struct TFraction {
  Integer Numerator = 0, Denominator = 0;
  friend bool operator==(const TFraction&, const TFraction&) = default;
};

// State of one random sequence; range is half-open min..max-1 for min < max.
struct SRand {
  Cardinal seed = 0;
  sRange range;
  Cardinal cnt = 0;  // numbers drawn so far
  Cardinal val = 0;  // current generator value
};

// A 32-bit cell seen as one Integer, two Words (w0 low), two SmallInts, four Bytes or a Single.
union LDATA {
  Integer all;
  struct {
    Word w0, w1;
  };
  struct {
    SmallInt s0, s1;
  };
  struct {
    Byte b0, b1, b2, b3;
  };
  Single _float;
};
static_assert(sizeof(LDATA) == 4);

// A 16-byte cell; `all` covers the first 8 bytes.
union LDATA64 {
  Int64 all;
  struct {
    Integer i0, i1;
  };
  struct {
    Word w0, w1, w2, w3;
  };
  struct {
    SmallInt s0, s1, s2, s3;
  };
  struct {
    Byte b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15;
  };
  struct {
    Single _float, _float2;
  };
};
static_assert(sizeof(LDATA64) == 16);

// Raw buffer types. The 65,536-element bounds are type bounds only; the pointer names point
// at the first element so they index like the buffers they stand for.
using AInt = Integer[65536];
using ABYTE = Byte[65536];
using Afixp = fixp[65536];
using asPos = TPoint[65536];
using asFPos = TPointF[65536];
using paInt = Integer*;
using paBYTE = Byte*;
using PAfixp = fixp*;
using pasPos = TPoint*;
using pasFPos = TPointF*;
using psRange = sRange*;
using psFSize = sFSize*;
using psFXPos = sFXPos*;
using psFXSize = sFXSize*;
using PSingle = Single*;
using pfixp = fixp*;
using TBoolArray = std::vector<bool>;
using PBoolArray = TBoolArray*;

enum TSupportSIMDType : Byte {
  stNoCPUID,
  stNoSIMD,
  stMMX,
  stSSE,
  stSSE2,
  stSSE3,
  stSSSE3,
  stSSE41,
  stSSE42,
  stAVX,   // declared, never produced
  stAVX2,  // declared, never produced
};

// ---------------------------------------------------------------------------------------
// 32-bit wrap-around arithmetic and the program's rounding

constexpr Integer wrapAdd(Integer a, Integer b) {
  return static_cast<Integer>(static_cast<Cardinal>(a) + static_cast<Cardinal>(b));
}
constexpr Integer wrapSub(Integer a, Integer b) {
  return static_cast<Integer>(static_cast<Cardinal>(a) - static_cast<Cardinal>(b));
}
constexpr Integer wrapMul(Integer a, Integer b) {
  return static_cast<Integer>(static_cast<Cardinal>(a) * static_cast<Cardinal>(b));
}
constexpr Integer wrapNeg(Integer a) { return static_cast<Integer>(0u - static_cast<Cardinal>(a)); }

// Round half to even (default rounding mode), kept to the low 32 bits like a 64-bit round
// narrowed to Integer.
inline Integer roundToInt(double x) { return static_cast<Integer>(std::llrint(x)); }

// Toward zero, floor and ceiling as an Integer. Values beyond the range (also infinities) are
// held at its ends and NaN gives 0, so that values from files and recordings convert defined.
inline Integer truncToInt(double x) {
  if (!(x == x)) return 0;
  if (x <= static_cast<double>(std::numeric_limits<Integer>::min()))
    return std::numeric_limits<Integer>::min();
  if (x >= static_cast<double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(x);
}
inline Integer floorToInt(double x) { return truncToInt(std::floor(x)); }
// Trunc(v) held to 0..255; NaN gives 0.
inline Byte truncByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<Byte>(v);
}
inline Integer ceilToInt(double x) { return truncToInt(std::ceil(x)); }

// ---------------------------------------------------------------------------------------
// Ranges, clamps and tests

constexpr bool isBetween(Integer v, Integer lo, Integer hi) { return lo <= v && v <= hi; }
constexpr bool isBetweenF(Single v, Single lo, Single hi) { return lo <= v && v <= hi; }
// hi when lo > hi.
constexpr Integer clampInt(Integer v, Integer lo, Integer hi) {
  Integer t = v < lo ? lo : v;
  return t > hi ? hi : t;
}
constexpr void clampIntVar(Integer& v, Integer lo, Integer hi) {
  if (v < lo)
    v = lo;
  else if (v > hi)
    v = hi;
}
constexpr Single clampFloat(Single v, Single lo, Single hi) {
  if (lo > v) return lo;
  if (v > hi) return hi;
  return v;
}
constexpr sRange& makeRange(sRange& r, Integer a, Integer b) {
  if (a < b) {
    r.min = a;
    r.max = b;
  } else {
    r.min = b;
    r.max = a;
  }
  return r;
}
constexpr void extendRange(sRange& r, Integer v) {
  if (v < r.min)
    r.min = v;
  else if (v > r.max)
    r.max = v;
}
constexpr bool isInRange(const sRange& r, Integer v) { return r.min <= v && v <= r.max; }
// lo and hi become the minimum and maximum of (lo, hi, v) as they were on entry.
constexpr void minMax3(Integer& lo, Integer& hi, Integer v) {
  Integer a = lo, b = hi;
  Integer mn = a < b ? a : b, mx = a < b ? b : a;
  lo = v < mn ? v : mn;
  hi = v > mx ? v : mx;
}
constexpr bool isPointInSize(Integer x, Integer y, Integer w, Integer h) {
  return 0 <= x && x < w && 0 <= y && y < h;
}
constexpr bool isPointInSize2(TPoint p, sSize s) {
  return 0 <= p.x && p.x <= wrapSub(s.x, 1) && 0 <= p.y && p.y <= wrapSub(s.y, 1);
}
// Gives -1 for a zero size.
constexpr void clampPointToSize(TPoint& p, sSize s) {
  Integer mx = wrapSub(s.x, 1), my = wrapSub(s.y, 1);
  Integer x = p.x < 0 ? 0 : p.x, y = p.y < 0 ? 0 : p.y;
  p.x = x < mx ? x : mx;
  p.y = y < my ? y : my;
}
constexpr bool isSizeAtLeast(sSize a, sSize b) { return a.x >= b.x && a.y >= b.y; }
constexpr bool isBoxInsideSize(const sBox& b, sSize s) {
  return b.x >= 0 && b.y >= 0 && wrapAdd(b.x, b.w) <= s.x && wrapAdd(b.y, b.h) <= s.y;
}
constexpr bool isPointInRect(const TRect& r, TPoint p) {
  return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1;
}
constexpr bool isFPointInFRect(const sFRect& r, Single x, Single y) {
  return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
}
constexpr bool isPointInBox(const sBox& b, TPoint p) {
  return b.x <= p.x && p.x < wrapAdd(b.x, b.w) && b.y <= p.y && p.y < wrapAdd(b.y, b.h);
}
constexpr Integer rectArea(const TRect& r) {
  return wrapMul(wrapSub(r.x1, r.x0), wrapSub(r.y1, r.y0));
}
// 32767.0 for a zero denominator.
Single fractionToFloat(const TFraction& f);

// ---------------------------------------------------------------------------------------
// Swaps and byte order

inline void swapInt(Integer& a, Integer& b) {
  Integer t = a;
  a = b;
  b = t;
}
inline void swapInteger(Integer& a, Integer& b) { swapInt(a, b); }
inline void swapSingle(Single& a, Single& b) {
  Single t = a;
  a = b;
  b = t;
}
inline void swapByte(Byte& a, Byte& b) {
  Byte t = a;
  a = b;
  b = t;
}
// Also hands back the two bytes after the exchange as one Word (a low, b high).
inline Word swapByte2(Byte& a, Byte& b) {
  swapByte(a, b);
  return static_cast<Word>(a | (b << 8));
}
inline void swapBytes16(Word& v) { v = static_cast<Word>((v >> 8) | (v << 8)); }
inline void swapBytes32(Cardinal& v) {
  v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
// Reverses len bytes in place; an odd length leaves the middle byte. Returns data.
void* reverseBytes(void* data, Cardinal len);

// ---------------------------------------------------------------------------------------
// Conversions between sizes, rectangles and boxes

constexpr TRect sizeToRect(sSize s) { return {0, 0, s.x, s.y}; }
constexpr TRect sizeToRect2(sSize s) { return sizeToRect(s); }
constexpr sBox sizeToBox(sSize s) { return {0, 0, s.x, s.y}; }
constexpr TRect boxToRect(const sBox& b) {
  return {b.x, b.y, wrapAdd(b.x, b.w), wrapAdd(b.y, b.h)};
}
constexpr TRect boxToRect2(const sBox& b) { return boxToRect(b); }
constexpr sBox rectToBox(const TRect& r) {
  return {r.x0, r.y0, wrapSub(r.x1, r.x0), wrapSub(r.y1, r.y0)};
}
constexpr sBox rectToBox2(const TRect& r) { return rectToBox(r); }
constexpr sSize rectSize(const TRect& r) { return {wrapSub(r.x1, r.x0), wrapSub(r.y1, r.y0)}; }
constexpr TRect rectFromPosSize(TPoint p, sSize s) {
  return {p.x, p.y, wrapAdd(p.x, s.x), wrapAdd(p.y, s.y)};
}
constexpr sBox boxAtWithSize(const sBox& b, sSize s) { return {b.x, b.y, s.x, s.y}; }
constexpr void normalizeBox(sBox& b) {
  if (b.w < 0) {
    b.x = wrapAdd(b.x, b.w);
    b.w = wrapNeg(b.w);
  }
  if (b.h < 0) {
    b.y = wrapAdd(b.y, b.h);
    b.h = wrapNeg(b.h);
  }
}
constexpr sBox boxFromPoints(TPoint p, TPoint q) {
  sBox b{p.x, p.y, wrapSub(q.x, p.x), wrapSub(q.y, p.y)};
  normalizeBox(b);
  return b;
}
constexpr sFRect boxToFRect(const sBox& b) {
  return {static_cast<Single>(b.x), static_cast<Single>(b.y),
          static_cast<Single>(wrapAdd(b.x, b.w)), static_cast<Single>(wrapAdd(b.y, b.h))};
}
inline TRect fRectToRect(const sFRect& r) {
  return {floorToInt(r.x0), floorToInt(r.y0), ceilToInt(r.x1), ceilToInt(r.y1)};
}
inline sBox fRectToBox(const sFRect& r) { return rectToBox(fRectToRect(r)); }
// The rectangle of float pixels a..b, both ends included.
constexpr sFRect fRectFromPoints(TPointF a, TPointF b) {
  sFRect r;
  if (b.x > a.x) {
    r.x0 = a.x;
    r.x1 = b.x + 1.0f;
  } else {
    r.x0 = b.x;
    r.x1 = a.x + 1.0f;
  }
  if (b.y > a.y) {
    r.y0 = a.y;
    r.y1 = b.y + 1.0f;
  } else {
    r.y0 = b.y;
    r.y1 = a.y + 1.0f;
  }
  return r;
}
constexpr TPointF posToFPos(TPoint p) {
  return {static_cast<Single>(p.x), static_cast<Single>(p.y)};
}
inline TPoint roundFPos(TPointF p) {
  return {floorToInt(static_cast<double>(p.x) + 0.01), floorToInt(static_cast<double>(p.y) + 0.01)};
}
constexpr void clearRect(TRect& r) { r = {0, 0, 0, 0}; }
constexpr void offsetRect(TRect& r, Integer dx, Integer dy) {
  r.x0 = wrapAdd(r.x0, dx);
  r.y0 = wrapAdd(r.y0, dy);
  r.x1 = wrapAdd(r.x1, dx);
  r.y1 = wrapAdd(r.y1, dy);
}
constexpr void offsetBox(sBox& b, Integer dx, Integer dy) {
  b.x = wrapAdd(b.x, dx);
  b.y = wrapAdd(b.y, dy);
}
constexpr void inflateRect(TRect& r, Integer n) {
  r = {wrapSub(r.x0, n), wrapSub(r.y0, n), wrapAdd(r.x1, n), wrapAdd(r.y1, n)};
}
constexpr void deflateRect(sRect& r, Integer n) {
  r = {wrapAdd(r.x0, n), wrapAdd(r.y0, n), wrapSub(r.x1, n), wrapSub(r.y1, n)};
}
constexpr void inflateBox(sBox& b, Integer n) {
  b = {wrapSub(b.x, n), wrapSub(b.y, n), wrapAdd(b.w, wrapMul(2, n)), wrapAdd(b.h, wrapMul(2, n))};
}
constexpr void deflateBox(sBox& b, Integer n) {
  b = {wrapAdd(b.x, n), wrapAdd(b.y, n), wrapSub(b.w, wrapMul(2, n)), wrapSub(b.h, wrapMul(2, n))};
}

// ---------------------------------------------------------------------------------------
// Intersections, unions and fitting

// Clips r to o edge by edge (left, right, top, bottom) and stops at the first edge that
// shows no overlap; edges moved before that stay moved. True when the result is not empty.
constexpr bool intersectRect(TRect& r, const TRect& o) {
  if (r.x0 < o.x0)
    r.x0 = o.x0;
  else if (r.x0 > o.x1)
    return false;
  if (r.x1 > o.x1)
    r.x1 = o.x1;
  else if (r.x1 < o.x0)
    return false;
  if (r.y0 < o.y0)
    r.y0 = o.y0;
  else if (r.y0 > o.y1)
    return false;
  if (r.y1 > o.y1)
    r.y1 = o.y1;
  else if (r.y1 < o.y0)
    return false;
  return r.x0 < r.x1 && r.y0 < r.y1;
}
constexpr bool clipRectToSize(TRect& r, sSize s) { return intersectRect(r, sizeToRect(s)); }
// A rectangle that misses the box collapses onto the box's nearest edge (false); one that
// overlaps answers true even when it is itself empty.
constexpr bool intersectRectBox(TRect& r, const sBox& b) {
  const TRect o = boxToRect(b);
  bool res = true;
  if (r.x0 >= o.x1) {
    r.x0 = r.x1 = o.x1;
    res = false;
  }
  if (r.x1 <= o.x0) {
    r.x0 = r.x1 = o.x0;
    res = false;
  }
  if (r.y0 >= o.y1) {
    r.y0 = r.y1 = o.y1;
    res = false;
  }
  if (r.y1 <= o.y0) {
    r.y0 = r.y1 = o.y0;
    res = false;
  }
  if (r.x0 < o.x0) r.x0 = o.x0;
  if (r.x1 > o.x1) r.x1 = o.x1;
  if (r.y0 < o.y0) r.y0 = o.y0;
  if (r.y1 > o.y1) r.y1 = o.y1;
  return res;
}
// A NaN in r yields o's value.
constexpr bool intersectFRect(sFRect& r, const sFRect& o) {
  r.x0 = r.x0 > o.x0 ? r.x0 : o.x0;
  r.y0 = r.y0 > o.y0 ? r.y0 : o.y0;
  r.x1 = r.x1 < o.x1 ? r.x1 : o.x1;
  r.y1 = r.y1 < o.y1 ? r.y1 : o.y1;
  return r.x1 > r.x0 && r.y1 > r.y0;
}
// Always writes the (possibly partly clipped) result back into b, also when false.
constexpr bool clipBoxToRect(sBox& b, const TRect& o) {
  TRect r = boxToRect(b);
  bool res = intersectRect(r, o);
  b = rectToBox(r);
  return res;
}
constexpr bool clipBoxToSize(sBox& b, sSize s) { return clipBoxToRect(b, sizeToRect(s)); }
constexpr bool clipBoxToBox(sBox& b, const sBox& o) { return clipBoxToRect(b, boxToRect(o)); }
constexpr void unionRectRaw(TRect& r, const TRect& o) {
  if (o.x0 < r.x0) r.x0 = o.x0;
  if (o.y0 < r.y0) r.y0 = o.y0;
  if (o.x1 > r.x1) r.x1 = o.x1;
  if (o.y1 > r.y1) r.y1 = o.y1;
}
// Width and height of a rectangle (negative when it is inverted).
constexpr Integer rectW(const TRect& r) { return r.x1 - r.x0; }
constexpr Integer rectH(const TRect& r) { return r.y1 - r.y0; }
// The smallest rectangle holding both, neither tested for emptiness.
constexpr TRect rectUnion(const TRect& a, const TRect& b) {
  TRect r = a;
  unionRectRaw(r, b);
  return r;
}
// Extends r to contain the pixel p; r is not tested for emptiness.
constexpr void addPointToRect(TRect& r, TPoint p) {
  if (p.x < r.x0)
    r.x0 = p.x;
  else if (p.x >= r.x1)
    r.x1 = wrapAdd(p.x, 1);
  if (p.y < r.y0)
    r.y0 = p.y;
  else if (p.y >= r.y1)
    r.y1 = wrapAdd(p.y, 1);
}
// Adds o's four corner pixels; neither rectangle is tested for emptiness.
constexpr void unionRect(TRect& r, const TRect& o) {
  const TRect c = o;  // o may be r itself
  const Integer xr = wrapSub(c.x1, 1), yb = wrapSub(c.y1, 1);
  addPointToRect(r, {c.x0, c.y0});
  addPointToRect(r, {xr, c.y0});
  addPointToRect(r, {c.x0, yb});
  addPointToRect(r, {xr, yb});
}
constexpr void unionBox(sBox& b, const sBox& o) {
  TRect r = boxToRect(b);
  unionRect(r, boxToRect(o));
  b = rectToBox(r);
}
// Writes the bands of src outside the hole r (top, left, right, bottom); r is expected to lie
// inside src. Returns the number of bands written (0..4).
Integer subtractRect(const TRect& r, const TRect& src, TRect dst[4]);
void clampBoxPos(sBox& b, const sBox& area);
bool fitBoxPosInBox(sBox& b, const sBox& area);
// Letterboxes a source aspect into target; always true.
bool fitBoxInSize(sBox& b, sSize target, sSize src);
bool centerBoxInSize(sBox& b, sSize target, sSize src);

// ---------------------------------------------------------------------------------------
// Fixed point and rounding

// Rounds toward minus infinity.
constexpr fixp fixMul(fixp a, fixp b) {
  return static_cast<fixp>((static_cast<Int64>(a) * static_cast<Int64>(b)) >> 16);
}
// b must not be 0.
inline fixp fixDiv(Integer a, Integer b) {
  return roundToInt(static_cast<double>(a) / static_cast<double>(b) * 65536.0);
}
inline fixp fixSqrt(fixp a) { return roundToInt(std::sqrt(a * (1.0 / 65536.0)) * 65536.0); }
inline fixp fixHypot(fixp a, fixp b) {
  const double fa = static_cast<Single>(a * (1.0 / 65536.0));
  const double fb = static_cast<Single>(b * (1.0 / 65536.0));
  return roundToInt(std::sqrt(fa * fa + fb * fb) * 65536.0);
}
inline Single fixToFloat(fixp a) { return static_cast<Single>(a * (1.0 / 65536.0)); }
inline TPointF fixPosToFPos(const sFXPos& p) { return {fixToFloat(p.x), fixToFloat(p.y)}; }
inline fixp floatToFix(Single x) { return roundToInt(static_cast<double>(x) * 65536.0); }
inline Integer roundF(Single x) { return roundToInt(x); }
constexpr Integer fixTrunc(fixp a) { return a >> 16; }
constexpr Integer fixFloor(fixp a) { return a >> 16; }
constexpr fixp fixCeilFix(fixp a) {
  return static_cast<fixp>((static_cast<Cardinal>(a) + 0xFFFFu) & 0xFFFF0000u);
}
constexpr Integer fixCeil(fixp a) { return fixCeilFix(a) >> 16; }
constexpr Integer fixFrac(fixp a) { return a & 0xFFFF; }
constexpr Integer shiftRight(Integer a, Integer n) { return a >> (n & 31); }

// ---------------------------------------------------------------------------------------
// Bits

constexpr Integer bitCount(Cardinal v) {
  v = (v & 0x55555555u) + ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  v = (v & 0x0F0F0F0Fu) + ((v >> 4) & 0x0F0F0F0Fu);
  v = (v & 0x00FF00FFu) + ((v >> 8) & 0x00FF00FFu);
  v = (v & 0x0000FFFFu) + (v >> 16);
  return static_cast<Integer>(v);
}
// 0 for v = 0.
constexpr Integer highestBitIndex(Cardinal v) {
  if (v == 0) return 0;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return bitCount(v) - 1;
}
// Trailing zero bits; 0 for v = 0.
constexpr Integer lowestBitIndex(Integer v) {
  Cardinal u = static_cast<Cardinal>(v);
  if (u == 0) return 0;
  u |= u << 1;
  u |= u << 2;
  u |= u << 4;
  u |= u << 8;
  u |= u << 16;
  return 32 - bitCount(u);
}
Integer floatExponent(Single x);

// ---------------------------------------------------------------------------------------
// Random numbers (the generator, its constant and the order of draws shape rendered results)

constexpr Cardinal lcgNext(Cardinal x) { return x * 134775813u + 1u; }
constexpr Cardinal mulHigh32(Cardinal a, Cardinal b) {
  return static_cast<Cardinal>((static_cast<std::uint64_t>(a) * b) >> 32);
}
constexpr void initRand(SRand& r, Integer seed, Integer min, Integer max) {
  r.seed = static_cast<Cardinal>(seed);
  r.range = {min, max};
  r.cnt = 0;
  r.val = static_cast<Cardinal>(seed);
}
// min .. max-1 for min < max; always min when min = max.
constexpr Integer nextRand(SRand& r) {
  r.cnt++;
  r.val = lcgNext(r.val);
  const Cardinal span = static_cast<Cardinal>(r.range.max) - static_cast<Cardinal>(r.range.min);
  return wrapAdd(r.range.min, static_cast<Integer>(mulHigh32(span, r.val)));
}

// ---------------------------------------------------------------------------------------
// Geometry

// The square root of a single, taken in double and rounded once.
inline Single sqrtS(Single v) { return static_cast<Single>(std::sqrt(static_cast<double>(v))); }
inline Single hypotF(Single x, Single y) {
  const double dx = x, dy = y;
  return static_cast<Single>(std::sqrt(dx * dx + dy * dy));
}
// Cubic convolution weight with a = -1.
Single bicubicWeight(Single x);
// Intersection of line a-b with line c-d; false and (0, 0) when parallel.
bool intersectLines(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d);
// As intersectLines on coordinates limited to -limit..limit (NaN becomes limit); the result is
// limited the same way.
bool intersectLinesClamped(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d, Single limit);
void rotatePoint(TPointF& p, TPointF centre, Single angle);
// Angle 0..pi between vertex->a and vertex->b.
Single angleBetween(TPointF a, TPointF vertex, TPointF b);
// Direction of to - from; a straight-down vector gives 3pi/2, not -pi/2.
Single vectorAngle(TPointF from, TPointF to);
inline Single pointAngle(TPoint from, TPoint to) {
  return vectorAngle(posToFPos(from), posToFPos(to));
}

// ---------------------------------------------------------------------------------------
// Memory

void fillBytes(void* buf, Byte value, Integer len);
// bytes div 4 Cardinals set to value, then bytes mod 4 bytes set to its low byte.
void* fillDWords(void* buf, Cardinal value, Cardinal bytes);
// The same one word at a time: the reference the fast fill is tested against.
void* fillDWordsPlain(void* buf, Cardinal value, Cardinal bytes);
inline void* fillDWords2(void* buf, Cardinal value, Cardinal bytes) {
  return fillDWords(buf, value, bytes);
}
// Copies forward one byte at a time (overlap is not handled specially). Returns dst.
void* copyBytes(void* dst, const void* src, Integer len);

// compare(a, b) > 0 means a belongs after b.
using TRecordCompare = Integer (*)(const void* a, const void* b);
using TRecordCompareCtx = Integer (*)(const void* a, const void* b, void* ctx);

// In-place non-recursive quicksort (selection sort for ranges of 8 or fewer); its exact steps
// fix the order of equal records, which rendered results depend on.
void sortRecords(void* base, Cardinal count, Cardinal size, TRecordCompareCtx compare, void* ctx);
void sortRecords(void* base, Cardinal count, Cardinal size, TRecordCompare compare);
template <class F>
requires(
    !std::is_convertible_v<F, TRecordCompare> &&
    std::is_invocable_r_v<Integer, F&, const void*, const void*>) void sortRecords(void* base,
                                                                                   Cardinal count,
                                                                                   Cardinal size,
                                                                                   F&& compare) {
  auto thunk = [](const void* a, const void* b, void* ctx) -> Integer {
    return (*static_cast<std::remove_reference_t<F>*>(ctx))(a, b);
  };
  sortRecords(base, count, size, +thunk,
              const_cast<void*>(static_cast<const void*>(std::addressof(compare))));
}

// ---------------------------------------------------------------------------------------
// Window system and diagnostics (through the platform hooks)

using platform::CursorHandle;

void debugPrint(std::string_view text);
void emptyTraceProc(std::string_view text);
// True while the virtual key vk is down.
bool getKeyStateBits(Integer vk);
// Shows the system cursor id; returns the previous cursor.
CursorHandle setCursorByName(Integer id);
// Shows the wait cursor; returns the previous one, which the caller restores with restoreCursor.
CursorHandle setWaitCursor();
// Shows a cursor handed back by setCursorByName / setWaitCursor; returns the one shown before.
CursorHandle restoreCursor(CursorHandle previous);

// The processor feature level from CPUID (leaf 0's highest leaf, leaf 1's EDX and ECX).
TSupportSIMDType getSupportSIMDType();
// The decision of getSupportSIMDType on given CPUID answers.
TSupportSIMDType simdTypeFromCpuid(bool hasCpuid, Cardinal maxLeaf, Cardinal edx1, Cardinal ecx1);

}  // namespace vg
