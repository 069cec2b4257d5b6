/*
 * Compares the helpers of the core utility header with exact expected values, many of them for
 * edge cases: empty or reversed ranges, NaN, zero sizes and overlapping copies. Many tests are
 * tables of inputs and results walked by one loop, while helpers that change their argument in
 * place get a fresh copy and have the whole result compared, also after a failure. The sort tests
 * tag records with their starting index, so that lost, doubled or reordered records show up. The
 * random generator is pinned first and then feeds the sort inputs, which makes those repeatable.
 * The hook test swaps global platform functions and puts the defaults back at its end.
 */
#include "core/exUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vg {
namespace {

// ---------------------------------------------------------------------------------------
// Rectangles and boxes

struct IntersectCase {
  // The loop copies r, passes the copy to the call and compares it with after even when result is
  // false, so the partly changed rectangle of a miss is pinned too.
  TRect r, o;
  bool result;
  TRect after;
};

// The expected rectangles fix the order of the work: left, right, top, bottom, with an emptiness
// test once each axis has been clipped. In the fourth case x becomes 5..8, then the top 20 lies
// below the other's bottom 10, so the call ends with the bottom still 30.
TEST(ExUtilsRect, IntersectRectStopsAtFirstFailingEdge) {
  // clang-format off
  const IntersectCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      // The left edge is raised before the right-edge test fails; it stays raised.
      {{5, 5, 10, 10}, {20, 0, 30, 30}, false, {20, 5, 10, 10}},
      // Touching edges give an empty intersection.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {10, 0, 10, 10}},
      // Both x edges clipped, then the top-edge test fails.
      {{0, 20, 10, 30}, {5, 0, 8, 10}, false, {5, 20, 8, 30}},
      // Bottom-edge test fails after the top edge was raised.
      {{0, -20, 10, -5}, {0, 0, 10, 10}, false, {0, 0, 10, -5}},
      {{2, 2, 4, 4}, {0, 0, 10, 10}, true, {2, 2, 4, 4}},
  };
  // clang-format on
  for (const auto& c : cases) {
    TRect r = c.r;
    EXPECT_EQ(intersectRect(r, c.o), c.result) << c.r.x0 << "," << c.r.y0;
    EXPECT_EQ(r, c.after) << c.r.x0 << "," << c.r.y0;
  }
}

// Here a miss doesn't stop early: every coordinate is limited to the box. For {5, 5, 8, 8} against
// x 10..15 and y 0..5, both x values become 10 and both y values 5, leaving a rectangle without
// area and the result false.
TEST(ExUtilsRect, IntersectRectBoxCollapsesOntoNearestEdge) {
  struct Case {
    TRect r;
    sBox b;
    bool result;
    TRect after;
  };
  // clang-format off
  const Case cases[] = {
      {{5, 5, 8, 8}, {10, 0, 5, 5}, false, {10, 5, 10, 5}},
      {{-5, -5, 5, 5}, {0, 0, 10, 10}, true, {0, 0, 5, 5}},
      // An empty rectangle inside the box still overlaps it.
      {{3, 3, 3, 3}, {0, 0, 10, 10}, true, {3, 3, 3, 3}},
      // Right of the box: collapses onto its right edge.
      {{20, 2, 30, 4}, {0, 0, 10, 10}, false, {10, 2, 10, 4}},
      // Below the box.
      {{2, 12, 4, 14}, {0, 0, 10, 10}, false, {2, 10, 4, 10}},
  };
  // clang-format on
  for (const auto& c : cases) {
    TRect r = c.r;
    EXPECT_EQ(intersectRectBox(r, c.b), c.result) << c.r.x0 << "," << c.r.y0;
    EXPECT_EQ(r, c.after) << c.r.x0 << "," << c.r.y0;
  }
}

// A box is clipped as a rectangle and then converted back. On this miss the left edge rises to 20
// while the right one stays 10, so the width comes out as 10 - 20 = -10. After false the box no
// longer holds its old value.
TEST(ExUtilsRect, ClipBoxWritesBackAlsoOnFailure) {
  sBox b{5, 5, 5, 5};
  EXPECT_FALSE(clipBoxToRect(b, {20, 0, 30, 30}));
  EXPECT_EQ(b, (sBox{20, 5, -10, 5}));

  // Horizontally -3..7 is cut to 0..5, and vertically 4..14 is cut to 4..8, which gives width 5
  // and height 4.
  b = {-3, 4, 10, 10};
  EXPECT_TRUE(clipBoxToSize(b, {5, 8}));
  EXPECT_EQ(b, (sBox{0, 4, 5, 4}));

  b = {0, 0, 10, 10};
  EXPECT_TRUE(clipBoxToBox(b, {2, 3, 4, 100}));
  EXPECT_EQ(b, (sBox{2, 3, 4, 7}));

  TRect r{-1, -1, 3, 3};
  EXPECT_TRUE(clipRectToSize(r, {2, 2}));
  EXPECT_EQ(r, (TRect{0, 0, 2, 2}));
}

// Comparisons with NaN are false, so the choice between the two left edges falls to the other
// rectangle's 0.5. EXPECT_EQ also proves that no NaN is left, because NaN never equals anything.
TEST(ExUtilsRect, IntersectFRectTakesOtherSideForNaN) {
  sFRect r{std::nanf(""), 1.0f, 5.0f, 5.0f};
  EXPECT_TRUE(intersectFRect(r, {0.5f, 0.0f, 4.0f, 10.0f}));
  EXPECT_EQ(r, (sFRect{0.5f, 1.0f, 4.0f, 5.0f}));
  // Ranges 0..1 and 1..2 share only an edge; the empty intersection counts as a miss for floats as
  // well.
  sFRect e{0, 0, 1, 1};
  EXPECT_FALSE(intersectFRect(e, {1, 0, 2, 1}));
}

TEST(ExUtilsRect, UnionsAddCornerPixelsWithoutEmptinessTests) {
  TRect r{0, 0, 0, 0};
  unionRect(r, {5, 5, 7, 7});
  EXPECT_EQ(r, (TRect{0, 0, 7, 7}));

  // An empty other rectangle still contributes its corner pixels.
  r = {0, 0, 2, 2};
  // The other rectangle adds its first pixel (10, 10) and its last pixel (9, 9). The exclusive
  // right edge is one past the larger, 10 + 1 = 11. The same goes for the bottom edge.
  unionRect(r, {10, 10, 10, 10});
  EXPECT_EQ(r, (TRect{0, 0, 11, 11}));

  r = {0, 0, 2, 2};
  // The right and bottom edges are exclusive, so including y = 5 moves the bottom to 6, while x =
  // -3 moves the left edge to -3 itself.
  addPointToRect(r, {-3, 5});
  EXPECT_EQ(r, (TRect{-3, 0, 2, 6}));
  addPointToRect(r, {1, 1});  // inside: unchanged
  EXPECT_EQ(r, (TRect{-3, 0, 2, 6}));

  r = {5, 5, 6, 6};
  unionRectRaw(r, {0, 7, 3, 9});
  EXPECT_EQ(r, (TRect{0, 5, 6, 9}));

  sBox b{0, 0, 2, 2};
  unionBox(b, {4, 4, 2, 2});
  EXPECT_EQ(b, (sBox{0, 0, 6, 6}));
}

// The first argument is cut out of the second. Top and bottom bands take the full width and the
// side pieces only the rows of the hole, so nothing overlaps: 20 + 6 + 15 + 50 = 91 pixels, which
// is 100 - 9. The pieces are packed from dst[0], so a piece has no fixed index; the bottom band is
// dst[0] when it is the only one. The array needs room for four.
TEST(ExUtilsRect, SubtractRectBands) {
  TRect dst[4];
  ASSERT_EQ(subtractRect({2, 2, 5, 5}, {0, 0, 10, 10}, dst), 4);
  EXPECT_EQ(dst[0], (TRect{0, 0, 10, 2}));   // top
  EXPECT_EQ(dst[1], (TRect{0, 2, 2, 5}));    // left
  EXPECT_EQ(dst[2], (TRect{5, 2, 10, 5}));   // right
  EXPECT_EQ(dst[3], (TRect{0, 5, 10, 10}));  // bottom

  EXPECT_EQ(subtractRect({0, 0, 10, 10}, {0, 0, 10, 10}, dst), 0);
  ASSERT_EQ(subtractRect({0, 0, 10, 4}, {0, 0, 10, 10}, dst), 1);
  EXPECT_EQ(dst[0], (TRect{0, 4, 10, 10}));
}

TEST(ExUtilsRect, FittingAndCentering) {
  sBox b;
  // The source keeps its proportions: width 40 gives height 50 * 40 / 100 = 20, and the spare 20
  // rows are halved to y = 10.
  EXPECT_TRUE(fitBoxInSize(b, {40, 40}, {100, 50}));
  EXPECT_EQ(b, (sBox{0, 10, 40, 20}));
  // The scaled height 1 * 10 / 1000 would be 0; it is kept at 1, and y is (10 - 1) / 2 = 4.
  EXPECT_TRUE(fitBoxInSize(b, {10, 10}, {1000, 1}));
  EXPECT_EQ(b, (sBox{0, 4, 10, 1}));
  EXPECT_TRUE(fitBoxInSize(b, {40, 40}, {50, 100}));
  EXPECT_EQ(b, (sBox{10, 0, 20, 40}));
  EXPECT_TRUE(fitBoxInSize(b, {30, 20}, {300, 200}));
  EXPECT_EQ(b, (sBox{0, 0, 30, 20}));

  EXPECT_TRUE(centerBoxInSize(b, {15, 15}, {10, 10}));
  EXPECT_EQ(b, (sBox{2, 2, 10, 10}));
  EXPECT_TRUE(centerBoxInSize(b, {40, 40}, {100, 50}));  // too big: fitted
  EXPECT_EQ(b, (sBox{0, 10, 40, 20}));

  // A zero-sized source must not trap.
  EXPECT_TRUE(fitBoxInSize(b, {10, 10}, {0, 5}));
  // Only the return value is checked for zero-sized sources; the box they produce is not pinned.
  EXPECT_TRUE(fitBoxInSize(b, {10, 10}, {5, 0}));
  EXPECT_TRUE(fitBoxInSize(b, {10, 10}, {0, 0}));
  EXPECT_TRUE(fitBoxInSize(b, {-10, 10}, {0, 5}));
}

TEST(ExUtilsRect, BoxPositionClamps) {
  // The largest allowed x is 0 + 11 - 10 - 1 = 0, the same as the smallest, so each start value
  // must end at 0.
  for (Integer x : {-5, 0, 3, 7, 100}) {
    sBox b{x, x, 10, 10};
    EXPECT_TRUE(fitBoxPosInBox(b, {0, 0, 11, 11}));
    EXPECT_EQ(b, (sBox{0, 0, 10, 10})) << x;
  }
  sBox b{3, 4, 10, 10};
  // A box wider than the area cannot be placed: the call returns false and leaves the position
  // alone.
  EXPECT_FALSE(fitBoxPosInBox(b, {0, 0, 9, 20}));
  EXPECT_EQ(b, (sBox{3, 4, 10, 10}));

  b = {50, -50, 3, 3};
  EXPECT_TRUE(fitBoxPosInBox(b, {10, 10, 20, 20}));
  EXPECT_EQ(b, (sBox{26, 10, 3, 3}));  // x ends at area.x + area.w - b.w - 1

  b = {50, 5, 3, 3};
  // Only the position is limited, to area.x + area.w - 1, and the box size plays no part. With
  // width 0 that upper limit is -1, and the expected 0 shows that the lower limit wins.
  clampBoxPos(b, {0, 0, 0, 10});  // zero-width area: to area.x
  EXPECT_EQ(b, (sBox{0, 5, 3, 3}));
  b = {50, 50, 3, 3};
  clampBoxPos(b, {0, 0, 10, 10});
  EXPECT_EQ(b, (sBox{9, 9, 3, 3}));
}

TEST(ExUtilsRect, ConversionsAndTests) {
  EXPECT_EQ(boxFromPoints({5, 5}, {2, 7}), (sBox{2, 5, 3, 2}));
  EXPECT_EQ(rectToBox({1, 2, 4, 8}), (sBox{1, 2, 3, 6}));
  EXPECT_EQ(boxToRect({1, 2, 3, 6}), (TRect{1, 2, 4, 8}));
  // Low edges round down and high edges round up, so the integer rectangle covers the float one:
  // -0.5 becomes -1 and 2.1 becomes 3.
  EXPECT_EQ(fRectToRect({0.5f, -0.5f, 2.1f, 3.0f}), (TRect{0, -1, 3, 3}));
  // Unlike boxFromPoints with the same points, the far corner is moved one further, from (5, 7) to
  // (6, 8).
  EXPECT_EQ(fRectFromPoints({5, 5}, {2, 7}), (sFRect{2, 5, 6, 8}));
  // Values round down, except those a hair below the next integer: 1.995 gives 2 and -0.005 gives
  // 0, but 0.98 gives 0 and -1.5 gives -2.
  EXPECT_EQ(roundFPos({1.995f, -0.005f}), (TPoint{2, 0}));
  EXPECT_EQ(roundFPos({-1.5f, 0.98f}), (TPoint{-2, 0}));

  sBox ib{0, 0, 4, 4};
  inflateBox(ib, 2);
  EXPECT_EQ(ib, (sBox{-2, -2, 8, 8}));
  deflateBox(ib, 3);
  EXPECT_EQ(ib, (sBox{1, 1, 2, 2}));

  EXPECT_EQ(rectArea({0, 0, 65536, 65536}), 0);  // 2^32 wraps
  EXPECT_EQ(rectArea({1, 1, 4, 5}), 12);

  // With reversed limits the upper one decides: 5 is raised to 10 and then lowered to 3.
  // clampPointToSize below behaves alike, so a width of 0 yields x = -1 and not 0.
  EXPECT_EQ(clampInt(5, 10, 3), 3);
  EXPECT_EQ(clampInt(-5, 0, 9), 0);
  TPoint p{5, -3};
  clampPointToSize(p, {0, 4});
  EXPECT_EQ(p, (TPoint{-1, 0}));

  // Both variables are input and output and may start in the wrong order; the three values 5, 2
  // and 3 leave 2 and 5.
  Integer lo = 5, hi = 2;
  minMax3(lo, hi, 3);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 5);
  lo = 0, hi = 1;
  minMax3(lo, hi, -4);
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, 1);

  sRange rg;
  makeRange(rg, 7, 3);
  EXPECT_EQ(rg, (sRange{3, 7}));
  extendRange(rg, 9);
  extendRange(rg, -1);
  EXPECT_EQ(rg, (sRange{-1, 9}));

  EXPECT_TRUE(isPointInBox({2, 2, 3, 3}, {4, 4}));
  EXPECT_FALSE(isPointInBox({2, 2, 3, 3}, {5, 4}));
  EXPECT_FALSE(isPointInRect({0, 0, 3, 3}, {3, 0}));
  EXPECT_TRUE(isPointInSize2({0, 0}, {1, 1}));
  EXPECT_FALSE(isPointInSize2({0, 0}, {0, 1}));
  EXPECT_FALSE(isBetweenF(std::nanf(""), -1.0f, 1.0f));

  // A zero denominator yields the fixed value 32767 and no infinity.
  EXPECT_FLOAT_EQ(fractionToFloat({1, 0}), 32767.0f);
  EXPECT_EQ(fractionToFloat({1, 3}), static_cast<Single>(1.0 / 3.0));
}

// ---------------------------------------------------------------------------------------
// Fixed point, rounding and bits

TEST(ExUtilsFixed, ArithmeticAndRounding) {
  // Fixed-point values carry 16 fraction bits, so 0x10000 is 1.0 and 0x18000 is 1.5. Thus 3.0 *
  // 1.5 = 4.5 is 0x48000, and fixDiv(1, 3) is 65536 / 3 cut to 21845. Multiplication rounds down,
  // so the tiny product of -1 and 1 gives -1 and not 0. A shift count uses its low five bits: 33
  // acts as 1, and -8 becomes -4.
  struct Case {
    const char* what;
    Integer got, want;
  };
  // clang-format off
  const Case cases[] = {
      {"fixMul(-1, 1) rounds down", fixMul(-1, 1), -1},
      {"fixMul(3.0, 1.5)", fixMul(3 << 16, 0x18000), 0x48000},
      {"fixMul(-1.5, 1.5)", fixMul(-0x18000, 0x18000), -0x24000},
      {"fixCeil(0x10001)", fixCeil(0x10001), 2},
      {"fixCeil(0x10000)", fixCeil(0x10000), 1},
      {"fixCeil(-0x10001)", fixCeil(-0x10001), -1},
      {"fixCeilFix(0x10001)", fixCeilFix(0x10001), 0x20000},
      {"fixTrunc(-1)", fixTrunc(-1), -1},
      {"fixFloor(0x2FFFF)", fixFloor(0x2FFFF), 2},
      {"fixFrac(-1)", fixFrac(-1), 0xFFFF},
      {"floatToFix(0.5/65536) tie to even", floatToFix(0.5f / 65536.0f), 0},
      {"floatToFix(1.5/65536) tie to even", floatToFix(1.5f / 65536.0f), 2},
      {"floatToFix(-1.25)", floatToFix(-1.25f), -0x14000},
      {"roundF(2.5)", roundF(2.5f), 2},
      {"roundF(3.5)", roundF(3.5f), 4},
      {"roundF(-2.5)", roundF(-2.5f), -2},
      {"fixDiv(1, 3)", fixDiv(1, 3), 21845},
      {"fixDiv(-1, 2)", fixDiv(-1, 2), -32768},
      {"fixSqrt(4.0)", fixSqrt(4 << 16), 2 << 16},
      {"fixSqrt(2.0)", fixSqrt(2 << 16), 92682},
      {"fixHypot(3, 4)", fixHypot(3 << 16, 4 << 16), 5 << 16},
      {"shiftRight(-8, 33)", shiftRight(-8, 33), -4},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(fixToFloat(-0x18000), -1.5f);
  EXPECT_EQ(fixPosToFPos({0x8000, -0x10000}), (TPointF{0.5f, -1.0f}));
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits have to be
// handled before the conversion. Near the ends the three functions still differ in their reasons:
// for 2147483646.5 the ceiling is exactly the maximum, while for -2147483648.5 only the floor goes
// past the minimum and is limited.
TEST(ExUtilsFixed, FloatToIntegerSaturatesAndMapsNaNToZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr Integer lo = std::numeric_limits<Integer>::min(),
                    hi = std::numeric_limits<Integer>::max();
  struct Case {
    double x;
    Integer trunc, floor, ceil;
  };
  // clang-format off
  const Case cases[] = {
      {2.5, 2, 2, 3},
      {-2.5, -2, -3, -2},
      {-0.0, 0, 0, 0},
      {2147483646.5, 2147483646, 2147483646, hi},
      {-2147483648.5, lo, lo, lo},
      {1e10, hi, hi, hi},
      {-1e10, lo, lo, lo},
      {3.4e38, hi, hi, hi},   // beyond 64 bits as well
      {-3.4e38, lo, lo, lo},
      {inf, hi, hi, hi},
      {-inf, lo, lo, lo},
      {nan, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Adds the input to any failure message, since the three assertions below print only the
    // converted values.
    SCOPED_TRACE(c.x);
    EXPECT_EQ(truncToInt(c.x), c.trunc);
    EXPECT_EQ(floorToInt(c.x), c.floor);
    EXPECT_EQ(ceilToInt(c.x), c.ceil);
  }
}

TEST(ExUtilsFixed, Bits) {
  EXPECT_EQ(bitCount(0), 0);
  EXPECT_EQ(bitCount(0xFFFFFFFFu), 32);
  EXPECT_EQ(bitCount(0x80000001u), 2);
  EXPECT_EQ(highestBitIndex(1), 0);
  EXPECT_EQ(highestBitIndex(0x80000000u), 31);
  // Zero gives index 0, the same answer as for a value with only bit 0 set, so a caller that cares
  // must test for zero first. The same holds for lowestBitIndex.
  EXPECT_EQ(highestBitIndex(0), 0);
  EXPECT_EQ(highestBitIndex(0xF0), 7);
  EXPECT_EQ(lowestBitIndex(8), 3);
  EXPECT_EQ(lowestBitIndex(0), 0);
  EXPECT_EQ(lowestBitIndex(1), 0);
  EXPECT_EQ(lowestBitIndex(INT_MIN), 31);
  EXPECT_EQ(lowestBitIndex(0x30), 4);
  EXPECT_EQ(floatExponent(1.0f), 0);
  EXPECT_EQ(floatExponent(0.5f), -1);
  EXPECT_EQ(floatExponent(3.0f), 1);
  // The exponent field of 0.0f is 0, and taking off the bias gives 0 - 127. Zero is not treated
  // specially.
  EXPECT_EQ(floatExponent(0.0f), -127);
}

TEST(ExUtilsBytes, SwapsAndFills) {
  Word w = 0x1234;
  swapBytes16(w);
  EXPECT_EQ(w, 0x3412);
  Cardinal c = 0x11223344u;
  swapBytes32(c);
  EXPECT_EQ(c, 0x44332211u);

  char s[] = "abcde";
  reverseBytes(s, 5);
  EXPECT_STREQ(s, "edcba");
  reverseBytes(s, 4);
  // Only the first four characters of "edcba" turn round; the final a stays.
  EXPECT_STREQ(s, "bcdea");
  reverseBytes(s, 0);
  EXPECT_STREQ(s, "bcdea");

  Byte buf[9];
  std::memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(fillDWords(buf, 0x11223344u, 7), buf);
  // Seven bytes are one whole word, low byte first, and three remaining bytes. Those repeat the
  // low byte 0x44 and do not continue the pattern with 0x44, 0x33, 0x22. The last two bytes are
  // guards and must keep 0xEE.
  const Byte want[9] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x44, 0x44, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(buf, want, 9));
  std::memset(buf, 0xEE, sizeof buf);
  fillDWords2(buf, 0xA1B2C3D4u, 8);
  EXPECT_EQ(buf[7], 0xA1);
  EXPECT_EQ(buf[8], 0xEE);

  fillBytes(buf, 7, 0);
  EXPECT_EQ(buf[0], 0xD4);
  fillBytes(buf, 7, 3);
  EXPECT_EQ(buf[2], 7);
  EXPECT_EQ(buf[3], 0xA1);

  // Forward byte copy: an overlapping copy repeats the first byte.
  char o[] = "abcdef";
  // Each step reads what the previous one wrote, so the a spreads through five places. A copy that
  // allows for overlap, such as memmove, would give "aabcdf" here.
  copyBytes(o + 1, o, 4);
  EXPECT_STREQ(o, "aaaaaf");
}

// The fast fill against the one-word-a-time reference: every length up to a few patterns, at
// every offset from an aligned address, with words of equal and of different bytes; the bytes
// around the filled range stay.
TEST(ExUtilsMemory, FastFillAgreesWithPlain) {
  for (const Cardinal value : {0x11223344u, 0u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0x00FFFFFFu})
    for (Cardinal offset = 0; offset < 4; ++offset)
      for (Cardinal bytes = 0; bytes < 140; ++bytes) {
        // The longest fill ends at 3 + 139 = 142, so at least 18 guard bytes follow, and comparing
        // whole vectors checks them together with the bytes before the offset.
        std::vector<Byte> fast(160, 0xEE), plain(160, 0xEE);
        fillDWords(fast.data() + offset, value, bytes);
        fillDWordsPlain(plain.data() + offset, value, bytes);
        ASSERT_EQ(fast, plain) << std::hex << value << std::dec << " at " << offset << ", " << bytes
                               << " bytes";
      }
}

// ---------------------------------------------------------------------------------------
// Random numbers

TEST(ExUtilsRand, SeededSequence) {
  SRand r;
  initRand(r, 12345, 10, 20);
  std::vector<Integer> got;
  for (int i = 0; i < 5; ++i) got.push_back(nextRand(r));
  // The first value agrees with the two helpers tested below: 12345 * 134775813 + 1 is 1655067934
  // modulo 2^32, the high word of that times 10 is 3, and 10 + 3 = 13. Changing the multiplier or
  // the scaling changes this sequence.
  EXPECT_EQ(got, (std::vector<Integer>{13, 12, 10, 15, 16}));
  EXPECT_EQ(r.cnt, 5u);
  EXPECT_EQ(r.seed, 12345u);

  EXPECT_EQ(lcgNext(0), 1u);
  EXPECT_EQ(lcgNext(1), 134775814u);
  EXPECT_EQ(mulHigh32(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFEu);

  // An empty range has width 0, so each draw gives the lower limit.
  initRand(r, 99, 5, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nextRand(r), 5);

  initRand(r, 7, 0, 256);
  for (int i = 0; i < 1000; ++i) {
    const Integer v = nextRand(r);
    ASSERT_TRUE(v >= 0 && v < 256) << v;
  }
}

// ---------------------------------------------------------------------------------------
// sortRecords

struct Rec {
  // The sort sees only key; id is the starting index and tells records with equal keys apart.
  Integer key;
  Integer id;
};

// Compares instead of subtracting, because the difference of two far-apart keys could overflow.
Integer byKey(const void* a, const void* b) {
  const Integer ka = static_cast<const Rec*>(a)->key, kb = static_cast<const Rec*>(b)->key;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

std::vector<Integer> ids(const std::vector<Rec>& v) {
  std::vector<Integer> out;
  for (const Rec& r : v) out.push_back(r.id);
  return out;
}

TEST(ExUtilsSort, NothingForFewerThanTwoOrZeroSize) {
  // The records start out of order, so a sort that ran despite count 1 or size 0 would be able to
  // show itself.
  std::vector<Rec> v{{3, 0}, {1, 1}};
  sortRecords(v.data(), 1, sizeof(Rec), byKey);
  sortRecords(v.data(), 2, 0, byKey);
  sortRecords(v.data(), 0, sizeof(Rec), byKey);
  EXPECT_EQ(ids(v), (std::vector<Integer>{0, 1}));
}

TEST(ExUtilsSort, EqualKeysFollowTheSelectionSortOrder) {
  // Selection sort (8 or fewer records): the first of equal maxima goes to the end.
  std::vector<Rec> v{{1, 0}, {2, 1}, {1, 2}, {2, 3}, {1, 4}};
  sortRecords(v.data(), static_cast<Cardinal>(v.size()), sizeof(Rec), byKey);
  // Id 1 is the first maximum and swaps with id 4 at the end; id 3 already stands in its place.
  // Among the remaining keys of 1, ids 0, 4, 2, the first swaps with the last to give 2, 4, 0,
  // then 2 swaps with 4. The sort is not stable, and this order is pinned.
  EXPECT_EQ(ids(v), (std::vector<Integer>{4, 2, 0, 3, 1}));
}

TEST(ExUtilsSort, EqualKeysFollowTheQuicksortOrder) {
  // Nine records: one partition around the middle record, then selection sorts of both sides.
  std::vector<Rec> v{{3, 0}, {1, 1}, {2, 2}, {3, 3}, {2, 4}, {1, 5}, {3, 6}, {2, 7}, {1, 8}};
  sortRecords(v.data(), static_cast<Cardinal>(v.size()), sizeof(Rec), byKey);
  // The middle record, id 4 with key 2, ends at index 4. Partitioning leaves ids 5, 1, 2, 8 before
  // it and 0, 6, 7, 3 after it; the selection sorts turn these into 1, 8, 5, 2 and 7, 6, 3, 0.
  EXPECT_EQ(ids(v), (std::vector<Integer>{1, 8, 5, 2, 4, 7, 6, 3, 0}));
}

// Needs before[i].id == i. With equal sizes, ids in range and no id seen twice, every record must
// be present once. A failed ASSERT leaves only this helper, so the calling test goes on.
void expectSortedPermutation(const std::vector<Rec>& before, const std::vector<Rec>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 1; i < after.size(); ++i)
    ASSERT_LE(after[i - 1].key, after[i].key) << "at " << i;
  // Every record kept intact: ids are a permutation and each keeps its key.
  std::vector<bool> seen(before.size(), false);
  for (const Rec& r : after) {
    // Must come before the lookups in seen and before, which use the id as an index.
    ASSERT_TRUE(r.id >= 0 && static_cast<std::size_t>(r.id) < before.size());
    ASSERT_FALSE(seen[r.id]);
    seen[r.id] = true;
    ASSERT_EQ(before[r.id].key, r.key);
  }
}

TEST(ExUtilsSort, LargeInputsEndSortedAndIntact) {
  SRand rnd;
  initRand(rnd, 4242, 0, 10);
  // Nine is the smallest count beyond the selection sort's limit of 8. With only ten different
  // keys, the larger sizes hold many duplicates.
  const int sizes[] = {9, 10, 17, 100, 1000, 4099};
  for (int n : sizes) {
    std::vector<Rec> v;
    for (int i = 0; i < n; ++i) v.push_back({nextRand(rnd), i});
    const auto before = v;
    sortRecords(v.data(), static_cast<Cardinal>(n), sizeof(Rec), byKey);
    expectSortedPermutation(before, v);
  }
  // Presorted, reversed and constant inputs.
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<Rec> v;
    // Kind 0 rises, kind 1 falls and kind 2 is constant. Such inputs can drive a quicksort with
    // badly chosen pivots into quadratic time or deep recursion.
    for (int i = 0; i < 20000; ++i) v.push_back({kind == 0 ? i : kind == 1 ? -i : 7, i});
    const auto before = v;
    sortRecords(v.data(), static_cast<Cardinal>(v.size()), sizeof(Rec), byKey);
    expectSortedPermutation(before, v);
  }
}

TEST(ExUtilsSort, OddRecordSizeAndCapturingCompare) {
  // Three-byte records, descending by the first byte through a capturing lambda.
  std::vector<Byte> buf;
  SRand rnd;
  initRand(rnd, 1, 0, 256);
  for (int i = 0; i < 300; ++i) {
    // The generator's upper limit of 256 is exclusive, so the key fits a byte. The index follows
    // in two bytes, low one first: 299 is stored as 0x2B, 0x01 and put together again after the
    // sort.
    buf.push_back(static_cast<Byte>(nextRand(rnd)));
    buf.push_back(static_cast<Byte>(i & 0xFF));
    buf.push_back(static_cast<Byte>(i >> 8));
  }
  int calls = 0;
  sortRecords(buf.data(), 300, 3, [&calls](const void* a, const void* b) -> Integer {
    ++calls;
    // Subtracting is fine for bytes, as the result stays within -255..255; taking b minus a makes
    // the order descending.
    return Integer(*static_cast<const Byte*>(b)) - Integer(*static_cast<const Byte*>(a));
  });
  EXPECT_GT(calls, 0);
  std::vector<bool> seen(300, false);
  for (int i = 0; i < 300; ++i) {
    if (i > 0) {
      ASSERT_GE(buf[3 * (i - 1)], buf[3 * i]);
    }
    const int id = buf[3 * i + 1] | (buf[3 * i + 2] << 8);
    ASSERT_LT(id, 300);
    ASSERT_FALSE(seen[id]);
    seen[id] = true;
  }
}

// ---------------------------------------------------------------------------------------
// Geometry

TEST(ExUtilsGeometry, Angles) {
  // Straight up gives 3/2 pi, not the -pi/2 of atan2, while the diagonal (1, -1) below still gives
  // -pi/4. Results are therefore not brought into one range of 0 to 2 pi. Coinciding points give
  // 0.
  EXPECT_EQ(vectorAngle({0, 0}, {0, -1}), 4.712389f);
  EXPECT_EQ(vectorAngle({0, 0}, {0, 1}), 1.5707964f);
  EXPECT_EQ(vectorAngle({3, 3}, {3, 3}), 0.0f);
  EXPECT_EQ(vectorAngle({0, 0}, {1, 0}), 0.0f);
  EXPECT_EQ(vectorAngle({0, 0}, {-1, 0}), static_cast<Single>(std::numbers::pi));
  EXPECT_EQ(vectorAngle({0, 0}, {1, -1}), static_cast<Single>(-std::numbers::pi / 4));
  EXPECT_EQ(pointAngle({0, 0}, {0, -5}), 4.712389f);

  // The second argument is the vertex. The first arm has no length here, and the answer is then pi
  // / 2.
  EXPECT_EQ(angleBetween({1, 1}, {1, 1}, {4, 5}), static_cast<Single>(std::numbers::pi / 2));
  EXPECT_EQ(angleBetween({1, 0}, {0, 0}, {0, 1}), static_cast<Single>(std::numbers::pi / 2));
  EXPECT_EQ(angleBetween({1, 0}, {0, 0}, {-2, 0}), static_cast<Single>(std::numbers::pi));
  EXPECT_EQ(angleBetween({1, 0}, {0, 0}, {3, 0}), 0.0f);
}

TEST(ExUtilsGeometry, LineIntersections) {
  TPointF out{9, 9};
  EXPECT_TRUE(intersectLines(out, {0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_EQ(out, (TPointF{1, 1}));
  // The lines are endless: they meet at (5, 0), well outside the first pair of points.
  EXPECT_TRUE(intersectLines(out, {0, 0}, {1, 0}, {5, -3}, {5, 7}));
  EXPECT_EQ(out, (TPointF{5, 0}));
  out = {9, 9};
  EXPECT_FALSE(intersectLines(out, {0, 0}, {1, 0}, {0, 1}, {1, 1}));
  // Parallel lines return false but still overwrite the output with zeros, as the preset 9s show.
  EXPECT_EQ(out, (TPointF{0, 0}));

  // Nearly parallel lines meet far away; the clamped form limits the answer.
  EXPECT_TRUE(intersectLinesClamped(out, {0, 0}, {1, 0}, {0, 1}, {1, 0.999f}, 10.0f));
  // The second line falls by 0.001 per unit from y = 1, so the real crossing is near x = 1000 and
  // is cut to 10.
  EXPECT_EQ(out.x, 10.0f);
  EXPECT_EQ(out.y, 0.0f);
  // A NaN coordinate is limited to +limit.
  EXPECT_TRUE(intersectLinesClamped(out, {std::nanf(""), 0}, {0, 0}, {1, -1}, {1, 1}, 10.0f));
  // The NaN is replaced before the lines are crossed: the first line then runs from (10, 0) to (0,
  // 0) and meets x = 1 at y = 0.
  EXPECT_EQ(out, (TPointF{1, 0}));
}

TEST(ExUtilsGeometry, RotationAndWeights) {
  TPointF p{2, 1};
  rotatePoint(p, {1, 1}, static_cast<Single>(std::numbers::pi / 2));
  EXPECT_NEAR(p.x, 1.0f, 1e-6);
  EXPECT_NEAR(p.y, 2.0f, 1e-6);
  p = {3, 4};
  rotatePoint(p, {0, 0}, 0.0f);
  EXPECT_EQ(p, (TPointF{3, 4}));

  EXPECT_EQ(hypotF(3, 4), 5.0f);

  // The weights fit |x|^3 - 2x^2 + 1 up to 1, and -|x|^3 + 5x^2 - 8|x| + 4 from there to 2: at 0.5
  // that is 0.125 - 0.5 + 1 = 0.625. All values are exact in binary, so they can be compared with
  // EXPECT_EQ.
  const std::pair<Single, Single> weights[] = {
      {0.0f, 1.0f},    {0.5f, 0.625f}, {-0.5f, 0.625f}, {1.0f, 0.0f},
      {1.5f, -0.125f}, {2.0f, 0.0f},   {2.5f, 0.0f},    {-1.5f, -0.125f},
  };
  for (auto [x, w] : weights) EXPECT_EQ(bicubicWeight(x), w) << x;
}

// ---------------------------------------------------------------------------------------
// Processor features and platform hooks

TEST(ExUtilsPlatform, SimdLevelStopsAtFirstMissingFeature) {
  constexpr Cardinal mmx = 1u << 23, sse = 1u << 25, sse2 = 1u << 26;
  constexpr Cardinal sse3 = 1u << 0, ssse3 = 1u << 9, sse41 = 1u << 19, sse42 = 1u << 20;
  struct Case {
    bool hasCpuid;
    // The register words count only if leaf 1 exists, so maxLeaf 0 gives stNoSIMD even with all
    // bits set. Without SSSE3, the SSE4 bits do not lift the level above stSSE3.
    Cardinal maxLeaf, edx, ecx;
    TSupportSIMDType want;
  };
  // clang-format off
  const Case cases[] = {
      {false, 5, ~0u, ~0u, stNoCPUID},
      {true, 0, ~0u, ~0u, stNoSIMD},
      {true, 1, 0, ~0u, stNoSIMD},
      {true, 1, mmx, 0, stMMX},
      {true, 1, mmx | sse2, ~0u, stMMX},  // SSE missing: SSE2 does not count
      {true, 1, mmx | sse | sse2, 0, stSSE2},
      {true, 1, mmx | sse | sse2, sse3 | sse41 | sse42, stSSE3},
      {true, 7, mmx | sse | sse2, sse3 | ssse3 | sse41, stSSE41},
      {true, 7, ~0u, ~0u, stSSE42},  // AVX levels are never produced
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(simdTypeFromCpuid(c.hasCpuid, c.maxLeaf, c.edx, c.ecx), c.want);
#if defined(__x86_64__)
  // SSE2 belongs to the x86-64 baseline, so this holds on every such processor.
  EXPECT_GE(getSupportSIMDType(), stSSE2);
#endif
}

// Stands in for the platform and records what reaches it. Both cursor functions return the handle
// shown before, and setById makes handles of 1000 + id so they differ from the starting handle 1.
struct FakePlatform {
  static inline std::string lastText;
  static inline int lastCursorId = 0;
  static inline CursorHandle shown = 1;
  static void debugOutput(std::string_view t) { lastText = t; }
  static bool isKeyDown(int vk) { return vk == platform::kVkShift; }
  static CursorHandle setById(int id) {
    lastCursorId = id;
    CursorHandle prev = shown;
    shown = 1000 + static_cast<CursorHandle>(id);
    return prev;
  }
  static CursorHandle set(CursorHandle c) {
    CursorHandle prev = shown;
    shown = c;
    return prev;
  }
};

TEST(ExUtilsPlatform, WrappersGoThroughInstalledHooks) {
  // Defaults: nothing visible, no key down.
  EXPECT_FALSE(getKeyStateBits(platform::kVkShift));
  // The default sinks give nothing to compare; the two calls only have to return.
  debugPrint("default sink");
  emptyTraceProc("ignored");

  platform::installHooks({.debugOutput = FakePlatform::debugOutput,
                          .isKeyDown = FakePlatform::isKeyDown,
                          .setCursorById = FakePlatform::setById,
                          .setCursor = FakePlatform::set});
  debugPrint("TChannel::Resize: caught an exception!\\n");
  // The doubled backslash puts a backslash and an n into the text, and both must arrive unchanged.
  EXPECT_EQ(FakePlatform::lastText, "TChannel::Resize: caught an exception!\\n");
  EXPECT_TRUE(getKeyStateBits(platform::kVkShift));
  EXPECT_FALSE(getKeyStateBits(platform::kVkControl));

  const CursorHandle prev = setWaitCursor();
  EXPECT_EQ(FakePlatform::lastCursorId, 32514);
  EXPECT_EQ(prev, 1u);
  // Restoring returns the handle it replaces, the wait cursor's 33514, and puts handle 1 back.
  EXPECT_EQ(restoreCursor(prev), 1000u + 32514u);
  EXPECT_EQ(FakePlatform::shown, 1u);

  // A partial table keeps the defaults for the missing members.
  platform::installHooks(platform::Hooks{});
  EXPECT_FALSE(getKeyStateBits(platform::kVkShift));
  EXPECT_EQ(setWaitCursor(), 0u);
  // The hooks outlive this test, so the defaults must return for whatever runs next in the
  // process. The checks above are all EXPECTs, so a failed one does not skip this line.
  platform::installHooks(platform::defaultHooks());
}

}  // namespace
}  // namespace vg
