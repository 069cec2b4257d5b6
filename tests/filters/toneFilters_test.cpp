// The tone and colour filters: their tables against the worked values and against plain
// transcriptions of their steps, hostile recorded values, the kernels against a per-pixel
// reference on a random layer under a soft selection, and their commands and replay entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "brush/stroke.h"
#include "core/colorConv.h"
#include "core/pixelPut.h"
#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterHelpers.h"
#include "filters/hlsRows.h"
#include "filters/toneFilters.h"
#include "gradient/colorSlot.h"
#include "gradient/gradObj.h"
#include "materials/gradMngr.h"

namespace vg::test {
namespace {

// Checks the tone and colour filters in layers. The table tests call the builders directly and
// read entries back through small channel helpers, against worked numbers or a second formula held
// here. The kernel tests go through expectKernel, which predicts the covered pixels with a
// callback, runs the kernel through a CFlt4Core and compares the whole layer. The last tests call
// commands and replay entries, then read the log and the undo count. Last-used records, the repeat
// state and the gradient source outlive a test, so tests that set them put them back.
constexpr Integer kIntMin = std::numeric_limits<Integer>::min();
constexpr Integer kIntMax = std::numeric_limits<Integer>::max();

Integer red(const Cardinal* t, Integer i) { return Integer((t[i] >> 16) & 0xFF); }
Integer green(const Cardinal* t, Integer i) { return Integer((t[i] >> 8) & 0xFF); }
Integer blue(const Cardinal* t, Integer i) { return Integer(t[i] & 0xFF); }

// Every entry grey or not, its alpha entry i, its channels in 0..255 by construction.
::testing::AssertionResult alphaIsIndex(const Cardinal* t) {
  // Red sits right below alpha in the word, so a red value past 255 packed by plain shifts would
  // spill into this byte and show up here.
  for (Integer i = 0; i < 256; ++i)
    if ((t[i] >> 24) != Cardinal(i)) return ::testing::AssertionFailure() << "alpha of " << i;
  return ::testing::AssertionSuccess();
}

// Records hold their fields as 32-bit words, so a float travels as its bits: 1.0f becomes
// 0x3F800000. memcpy avoids the aliasing rule that a pointer cast would break.
Integer singleBits(Single f) {
  Integer b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Sets all four words; the flags that callers pack into the fourth are zero unless given.
sFltObj4 obj4(Integer a, Integer b, Integer c, Integer d = 0) {
  sFltObj4 r;
  r.data0.all = a;
  r.data1.all = b;
  r.data2.all = c;
  r.data3.all = d;
  return r;
}

// ---- Brightness/contrast and colour balance ----

// The linear table in 32-bit steps, as written.
Integer plainLinear(Integer i, Integer B, Integer C) {
  Integer num, den;
  if (C < 0) {
    // Negative contrast shrinks the slope. At C = -100, (-6553600 + 50) / 100 truncates to -65535,
    // so num is 1, the scaled term vanishes and the inputs land on B + 127.
    num = 65536 + (C * 65536 + 50) / 100;
    den = 65536;
  } else {
    // Positive contrast shrinks the divisor instead: C = 100 gives t = 65436 and den = 100, a
    // slope of about 655.
    Integer t = (C * 65436 + 50) / 100;
    // Keeps den at 1 or more. At C = 101, t would be 66090 and den negative.
    if (t > 65535) t = 65535;
    num = 65536;
    den = 65536 - t;
  }
  // Brightness enters twice, before and after the scaling, so at zero contrast it moves a value by
  // 2 * B: B = 10 turns 5 into 25. The division truncates toward zero on both sides of the pivot.
  // With C = 50, input 64 gives -63 * 65536 / 32818 = -125, and adding 127 leaves 2.
  const Integer v = (i + B - 127) * num / den + B + 127;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

TEST(ToneTables, ContrastLinearWorkedValuesAndTranscription) {
  Cardinal t[256];
  contrastTableLinear(t, 0, 0);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), i);
  EXPECT_TRUE(alphaIsIndex(t));
  contrastTableLinear(t, 10, 0);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(blue(t, i), std::min(i + 20, 255)) << i;
  contrastTableLinear(t, 0, 100);
  // With a slope of 655.36, one step off the pivot already saturates: 126 gives -655 + 127 and 128
  // gives 655 + 127, while 127 has no distance to scale.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(green(t, i), i < 127 ? 0 : i == 127 ? 127 : 255);
  for (Integer B : {0, 50, -30}) {
    contrastTableLinear(t, B, -100);
    for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), std::clamp(127 + B, 0, 255));
  }
  contrastTableLinear(t, 0, 50);
  EXPECT_EQ(red(t, 64), 2);
  EXPECT_EQ(red(t, 192), 255);
  // The strides reach both branches of plainLinear but step over zero, since C goes from -1 to 2.
  // That is why zero contrast and zero brightness have their own checks above.
  for (Integer B = -100; B <= 100; B += 7)
    for (Integer C = -100; C <= 100; C += 3) {
      contrastTableLinear(t, B, C);
      for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), plainLinear(i, B, C)) << B << C << i;
    }
}

TEST(ToneTables, ContrastCurveWorkedValues) {
  Cardinal t[256];
  contrastTableCurve(t, 0, 0);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), i);
  contrastTableCurve(t, 50, 0);
  // Brightness 50 matches a power curve with exponent 0.65: 255 * (64 / 255)^0.65 is 103.8, cut to
  // 103, and input 127 gives 162.1.
  EXPECT_EQ(red(t, 64), 103);
  EXPECT_EQ(red(t, 127), 162);
  contrastTableCurve(t, 0, 50);
  EXPECT_EQ(red(t, 64), 24);
  // Contrast turns about the middle: 127 and 128 hold still while 64 falls and 192 rises.
  EXPECT_EQ(red(t, 127), 127);
  EXPECT_EQ(red(t, 128), 128);
  EXPECT_EQ(red(t, 192), 226);
  contrastTableCurve(t, 0, -50);
  EXPECT_EQ(red(t, 160), 126);
  EXPECT_EQ(red(t, 128), 128);
  EXPECT_TRUE(alphaIsIndex(t));
  // The exponent of a slider value.
  EXPECT_EQ(contrastExponent(-50), Single(1.0 - 0.35));
  // Compared for exact equality, so the order of rounding matters: the difference is worked in
  // double, narrowed to Single and then inverted in Single.
  EXPECT_EQ(contrastExponent(50), 1.0f / Single(1.0 - 0.35));
}

TEST(ToneTables, GammaWorkedValues) {
  Cardinal t[256];
  // The channels take separate exponents. 255 * (128 / 255)^2 is 64.3 and gives 64; 255 * sqrt(64
  // / 255) is 127.7 and gives 127, so the expected values are truncated, not rounded.
  gammaTable(t, 2.0f, 0.5f, 1.0f);
  EXPECT_EQ(red(t, 128), 64);
  EXPECT_EQ(green(t, 64), 127);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(blue(t, i), i);
  EXPECT_TRUE(alphaIsIndex(t));
}

TEST(ToneTables, HostileContrastAndGammaValuesStayInRange) {
  Cardinal t[256];
  // plainLinear cannot be the yardstick for most of these, because its signed 32-bit steps would
  // overflow, which is undefined. The loop therefore looks at the alpha bytes and expects no
  // particular colours.
  const Integer values[] = {1 << 30, kIntMin, kIntMax, 200, -200, 101};
  for (Integer B : values)
    for (Integer C : values) {
      contrastTableLinear(t, B, C);
      EXPECT_TRUE(alphaIsIndex(t));
      contrastTableCurve(t, B, C);
      EXPECT_TRUE(alphaIsIndex(t));
    }
  // Where the 32 bits hold the wide steps give the written ones.
  contrastTableLinear(t, 0, 200);
  // C = 200 caps t at 65535, so den is 1 and the largest product is 128 * 65536, well within 32
  // bits.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), plainLinear(i, 0, 200));
  // Brightness past the range: everything white (or black).
  contrastTableLinear(t, 1 << 30, 0);
  EXPECT_EQ(red(t, 0), 255);
  contrastTableLinear(t, kIntMin, 0);
  EXPECT_EQ(red(t, 255), 0);
  for (Single e : {std::numeric_limits<Single>::quiet_NaN(), -1.0f, 1e30f, 0.0f,
                   std::numeric_limits<Single>::infinity()}) {
    gammaTable(t, e, e, e);
    EXPECT_TRUE(alphaIsIndex(t));
  }
  // Exponent -1: 1 / t, past 1 from the first step on.
  gammaTable(t, -1.0f, 1.0f, 1.0f);
  // 128 / 255 to the power -1 is 1.99, about 508 on the byte scale, so the entry has to be capped.
  EXPECT_EQ(red(t, 128), 255);
}

// ---- Hue/saturation tables ----

TEST(ToneTables, HueShiftAndTables) {
  EXPECT_EQ(hueShift(-180), 180);
  EXPECT_EQ(hueShift(180), 180);
  // In C++ the remainder keeps the sign of the dividend: -361 % 360 is -1, and adding 360 gives
  // 359. The outer % in the kIntMin check turns 360 back into 0 when the remainder is 0; kIntMin
  // itself leaves -128 and so gives 232.
  EXPECT_EQ(hueShift(-361), 359);
  EXPECT_EQ(hueShift(-360), 0);
  EXPECT_EQ(hueShift(kIntMax), kIntMax % 360);
  EXPECT_EQ(hueShift(kIntMin), (kIntMin % 360 + 360) % 360);
  Integer h[360];
  makeHueTable(h, 100, false);
  EXPECT_EQ(h[0], 100);
  // The shift is added and wrapped, 300 + 100 - 360 = 40. With the monotone flag the entry becomes
  // the shift itself, whatever the incoming hue.
  EXPECT_EQ(h[300], 40);
  makeHueTable(h, 100, true);
  EXPECT_EQ(h[300], 100);
  Integer hx[360];
  makeHueTableFX(hx, 100, false);
  // The FX tables carry 16 fraction bits, so a hue of 40 is stored as 40 << 16.
  EXPECT_EQ(hx[300], 40 << 16);

  Integer s[256];
  // Monotone replaces the incoming saturation by one level: 50 percent of 255 is 127.5, stored as
  // 128.
  makeSatTable(s, 50, true);
  for (Integer v : s) ASSERT_EQ(v, 128);
  makeSatTable(s, -100, false);
  for (Integer v : s) ASSERT_EQ(v, 0);
  makeSatTable(s, 100, false);
  // At +100 the divisor of the rule below shrinks to 255 - 253 = 2, so input 1 gives 127.5 + 0.5 =
  // 128 and input 2 is already full.
  EXPECT_EQ(s[1], 128);
  for (Integer i = 2; i < 256; ++i) ASSERT_EQ(s[i], 255);
  makeSatTable(s, -40, false);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(s[i], Integer(i - i * 40.0 / 100)) << i;
  makeSatTable(s, 40, false);
  // The divisor is 255 - 101.2 = 153.8: input 100 gives 166, and inputs from 154 on hold 255.
  for (Integer i = 0; i < 256; ++i)
    ASSERT_EQ(s[i], std::min(255, Integer(i / (255 - 40.0 * 253 / 100) * 255 + 0.5))) << i;
  for (Integer S : {kIntMin, kIntMax, -101, 1000})
    for (bool mono : {false, true}) {
      makeSatTable(s, S, mono);
      for (Integer v : s) ASSERT_TRUE(v >= 0 && v <= 255) << S;
      makeSatTableFX(s, S, mono);
      // The shift binds tighter than the comparison, so the upper bound is 255 << 16.
      for (Integer v : s) ASSERT_TRUE(v >= 0 && v <= 255 << 16) << S;
    }
  makeSatTableFX(s, -40, false);
  // The fixed-point table keeps the fraction that the byte table drops: input 1 gives 65536 -
  // 26214.4, stored as 39321, where makeSatTable at -40 holds 0.
  for (Integer i = 0; i < 256; ++i)
    ASSERT_EQ(s[i], Integer((i << 16) - Int64(i << 16) * 40 / 100.0)) << i;
}

TEST(ToneTables, LightnessTables) {
  Integer l[256];
  makeLightTableLinear(l, 100);
  for (Integer v : l) ASSERT_EQ(v, 255);
  makeLightTableLinear(l, -100);
  for (Integer v : l) ASSERT_EQ(v, 0);
  makeLightTableLinear(l, 0);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(l[i], i);
  makeLightTableLinear(l, 40);
  // b is 102 here: 0 rises to 102, 100 becomes 100 - 40 + 102 = 162, and 255 stays 255 because the
  // share taken off has grown to 102. The + 127 rounds the division by 255.
  const Integer b = (40 * 255 + 50) / 100;
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(l[i], i - (b * i + 127) / 255 + b);
  for (Integer L : {kIntMin, kIntMax}) {
    makeLightTableLinear(l, L);
    for (Integer v : l) ASSERT_TRUE(v >= 0 && v <= 255);
  }
  ASSERT_TRUE(makeLightTableCurve(l, 0));
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(l[i], i);
  ASSERT_TRUE(makeLightTableCurve(l, 100));
  EXPECT_EQ(l[28], 128);
  EXPECT_EQ(l[0], 0);
  EXPECT_EQ(l[255], 255);
  // Every lightness the loops can fill fills all 256 entries in order.
  for (Integer L = -127; L <= 128; ++L) {
    ASSERT_TRUE(makeLightTableCurve(l, L));
    for (Integer i = 1; i < 256; ++i) ASSERT_LE(l[i - 1], l[i]) << L << " " << i;
    ASSERT_TRUE(makeLightTableCurveFX(l, L));
    for (Integer i = 1; i < 256; ++i) ASSERT_LE(l[i - 1], l[i]) << L << " " << i;
  }
  // Lightness the table cannot hold is refused.
  Integer keep[256];
  // A marker value, so that a builder writing into the array before refusing could be noticed at
  // the entry probed below.
  std::fill(keep, keep + 256, 7);
  for (Integer L : {129, -128, kIntMin, kIntMax}) {
    EXPECT_FALSE(makeLightTableCurve(keep, L));
    EXPECT_FALSE(makeLightTableCurveFX(keep, L));
  }
  EXPECT_EQ(keep[100], 7);
}

// ---- Levels ----

TEST(ToneTables, LevelConversions) {
  EXPECT_EQ(levelTo16(255), 65536);
  EXPECT_EQ(levelTo16(0), 0);
  // The factor is 65536 / 255, which sends 255 to exactly 65536. Input 128 gives 32896.5 + 0.5,
  // cut to 32897.
  EXPECT_EQ(levelTo16(128), Integer(128 * 257.00392156862745 + 0.5));
  EXPECT_EQ(levelMidTo16(100), 65536);
  EXPECT_EQ(levelTo8(65536), 255);
  EXPECT_EQ(levelTo8(0), 0);
  // The round trip has to be exact for each byte, or neutral levels would shift tones.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(levelTo8(levelTo16(i)), i);
}

// A levels record: every channel default, then the given channel's five bytes.
sFltObj6 levels(Integer ch = 0, Integer black = 0, Integer mid = 100, Integer white = 255,
                Integer oblack = 0, Integer owhite = 255, bool linear = true) {
  // Copying the last-used record also gives the bytes behind the flag a value. The rest is grouped
  // by field, four channels each: input black from byte 0, mid from 4, input white from 8, output
  // black from 12, output white from 16, then the linear flag at 20. The tests below show channel
  // 0 acting on the three colours together and channel 1 on red alone.
  sFltObj6 r = gLastLevels4;
  Byte* b = reinterpret_cast<Byte*>(&r);
  for (Integer c = 0; c < 4; ++c) {
    b[c] = 0;
    b[4 + c] = 100;
    b[8 + c] = 255;
    b[12 + c] = 0;
    b[16 + c] = 255;
  }
  b[ch] = Byte(black);
  b[4 + ch] = Byte(mid);
  b[8 + ch] = Byte(white);
  b[12 + ch] = Byte(oblack);
  b[16 + ch] = Byte(owhite);
  b[20] = linear ? 1 : 0;
  return r;
}

TEST(ToneTables, LevelsWorkedValues) {
  Cardinal t[256];
  for (bool linear : {true, false}) {
    levelsTable(t, levels(0, 0, 100, 255, 0, 255, linear));
    // The product copies i into the four bytes, 5 giving 0x05050505, so colours and alpha are
    // checked at once.
    for (Integer i = 0; i < 256; ++i) ASSERT_EQ(t[i], Cardinal(i) * 0x01010101u) << linear;
  }
  // The range 50..200 is stretched over 0..255: 51 gives 255 / 150 = 1.7, rounded to 2, and 199
  // gives 253.3. Inputs outside the range take the nearer end.
  levelsTable(t, levels(0, 50, 100, 200, 0, 255, false));
  struct Case {
    Integer in, out;
  };
  for (const Case& c : {Case{0, 0}, Case{50, 0}, Case{51, 2}, Case{125, 127}, Case{199, 253},
                        Case{200, 255}, Case{255, 255}})
    EXPECT_EQ(red(t, c.in), c.out) << c.in;
  levelsTable(t, levels(0, 0, 50, 255, 0, 255, true));
  // The linear rule is two straight pieces that meet at half the output. A mid of 50 puts the
  // joint at a quarter of the input range, so 64, just past it, gives 128.
  EXPECT_EQ(green(t, 64), 128);
  levelsTable(t, levels(0, 0, 50, 255, 0, 255, false));
  // The curve rule at mid 50 matches a square root: 255 * sqrt(128 / 255) is 180.7, and input 64
  // gives 127.7.
  EXPECT_EQ(red(t, 128), 181);
  EXPECT_EQ(red(t, 64), 128);
  levelsTable(t, levels(0, 0, 150, 255, 0, 255, false));
  // A mid above 100 mirrors the curve below it: 255 * (1 - sqrt(127 / 255)) is 75.0 for input 128,
  // and input 64 gives 34.3.
  EXPECT_EQ(red(t, 128), 75);
  EXPECT_EQ(red(t, 64), 34);
  levelsTable(t, levels(0, 0, 100, 255, 255, 0, true));
  // Swapping output black and white turns the identity into the negative.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(blue(t, i), 255 - i);
  // Red input white 128 alone.
  levelsTable(t, levels(1, 0, 100, 128, 0, 255, true));
  for (Integer i = 128; i < 256; ++i) ASSERT_EQ(red(t, i), 255);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(green(t, i), i);
  EXPECT_TRUE(alphaIsIndex(t));
  // Equal black and white: the output black.
  levelsTable(t, levels(0, 90, 100, 90, 30, 255, true));
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), 30);
  // A zero divisor of the linear rule (mid 0, mid 200) gives 0 there.
  for (Integer mid : {0, 200, 255}) {
    levelsTable(t, levels(0, 0, mid, 255, 0, 255, true));
    EXPECT_TRUE(alphaIsIndex(t));
    levelsTable(t, levels(0, 0, mid, 255, 0, 255, false));
    EXPECT_TRUE(alphaIsIndex(t));
  }
  EXPECT_EQ(levelMap(0, 0, 0, 65536, 0, 65536, true), 0);
  // A mid of 0 puts the joint at the input black. The first piece then has no length and gives 0,
  // while 1000 lies on the second at 32768 + 1000 / 2 = 33268. A mid of 131072, or 200 percent,
  // puts the joint at the input white, so 65536 reaches just half the output, and an input beyond
  // the white stays there.
  EXPECT_EQ(levelMap(1000, 0, 0, 65536, 0, 65536, true), 33268);
  EXPECT_EQ(levelMap(65536, 0, 131072, 65536, 0, 65536, true), 32768);
  EXPECT_EQ(levelMap(70000, 0, 131072, 65536, 0, 65536, true), 32768);
}

// ---- Posterize, threshold, solarization ----

TEST(ToneTables, PosterThresholdSolarization) {
  Cardinal t[256];
  posterTable(t, 2);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), i < 128 ? 0 : 255);
  posterTable(t, 4);
  // Four bands of 64 inputs, their numbers 0 to 3 spread in steps of 255 / 3 = 85: input 130 falls
  // into band 2 and gives 170.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), 85 * (i / 64)) << i;
  posterTable(t, 255);
  // Spreading 255 levels over 0..255 scales by 255 / 254. The fraction is cut, so 253 stays 253,
  // while 254 becomes exactly 255.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), i == 254 ? 255 : i);
  Cardinal u[256];
  // Level counts outside 2..255 act as the nearer bound: 1000 as 255 and kIntMin as 2.
  posterTable(u, 1000);
  EXPECT_TRUE(std::equal(t, t + 256, u));
  posterTable(t, kIntMin);
  posterTable(u, 2);
  EXPECT_TRUE(std::equal(t, t + 256, u));
  EXPECT_TRUE(alphaIsIndex(t));

  monotoneTable(t, 128);
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(red(t, i), i < 128 ? 0 : 255);
  // A threshold of 0 acts as 1, so black stays black instead of the whole table turning white.
  monotoneTable(t, 0);
  monotoneTable(u, 1);
  EXPECT_TRUE(std::equal(t, t + 256, u));
  EXPECT_EQ(red(t, 0), 0);
  EXPECT_EQ(red(t, 1), 255);

  solarizationTable(t);
  EXPECT_EQ(red(t, 200), 55);
  // 200 becomes 255 - 200 = 55, which lies in the lower half where the table is the identity, so a
  // second pass changes nothing more.
  EXPECT_EQ(red(t, red(t, 200)), 55);
  for (Integer i = 0; i < 128; ++i) ASSERT_EQ(red(t, i), i);
}

// ---- Kernels over a document ----

// Runs the kernel through a runner over the fixture's layer under a soft selection and compares
// with ref(pixel in flow image, weight, layer pixel) applied per covered pixel.
template <class Ref>
void expectKernel(FilterDoc& doc, fptrFilter4 kernel, const void* rec, Integer len, Ref ref) {
  // Taken before the kernel runs, for the failure messages. The second snapshot below starts out
  // the same and is turned into the prediction by ref. A failed ASSERT leaves this helper, not the
  // test that called it.
  const auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, kernel, false);
  ASSERT_TRUE(core.CheckParams());
  sFlt4Params p;
  ASSERT_TRUE(initFlt4Params(p, core, nullptr));
  const TMTC* flow = doc.flow()->getImage(0);
  auto expected = doc.pixels();
  for (Integer y = p.dstRect.y0; y < p.dstRect.y1; ++y)
    for (Integer x = p.dstRect.x0; x < p.dstRect.x1; ++x) {
      // Rectangle and weights come from the filters' own setup, so the comparison is about the
      // colour arithmetic, not about how the selection becomes a weight.
      const Cardinal w = effectWeight(&p, x, y) & 0xFF;
      if (w != 0) ref(*flow->seekPixel(x, y), w, *expected->seekPixel(x, y));
    }
  ASSERT_TRUE(core.Filter(rec, len, nullptr));
  const auto after = doc.pixels();
  Integer bad = 0;
  // The scan covers the whole layer, not just dstRect, so a write outside the selection fails too.
  // bad++ is reached on a mismatch alone: three are printed, the rest are still counted.
  for (Integer y = 0; y < after->Height(); ++y)
    for (Integer x = 0; x < after->Width(); ++x)
      if (after->getColor(x, y) != expected->getColor(x, y) && bad++ < 3)
        ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << after->getColor(x, y)
                      << " expected " << expected->getColor(x, y) << " was "
                      << before->getColor(x, y);
  EXPECT_EQ(bad, 0);
}

// A table put onto the layer pixel by the weight, alpha kept (the table kernels read the layer).
auto lutRef(const Cardinal* t) {
  // Captures the pointer, not the entries, so the table must outlive the lambda and hold the right
  // values while pixels are visited. Each colour channel takes its own byte from the entry for its
  // own value.
  return [t](const sBGRA&, Cardinal w, sBGRA& d) {
    const Cardinal c = (t[d.b] & 0xFF) | (t[d.g] & 0xFF00) | (t[d.r] & 0xFF0000);
    putPixelStd(&d, c, w);
  };
}

class ToneKernels : public ::testing::Test {
 protected:
  FilterDoc doc{70, 50, 11};
  void SetUp() override { doc.selection(5, 3, 50, 40); }
};

TEST_F(ToneKernels, TableKernelsEqualThePerPixelTable) {
  Cardinal t[256];
  struct Case {
    fptrFilter4 kernel;
    sFltObj4 rec;
  };
  const Case cases[] = {
      {&kernelContrast4, obj4(20, 40, 1)},
      {&kernelContrast4, obj4(-30, 55, 0)},
      {&kernelGamma4, obj4(singleBits(1.7f), singleBits(0.6f), singleBits(1.0f))}};
  for (const Case& c : cases) {
    // Builds the reference table from the values in the record; b0 of the third word picks linear
    // or curve contrast. The gamma literals must be kept equal to those in the record above.
    if (c.kernel == &kernelGamma4)
      gammaTable(t, 1.7f, 0.6f, 1.0f);
    else if (c.rec.data2.b0 != 0)
      contrastTableLinear(t, c.rec.data0.all, c.rec.data1.all);
    else
      contrastTableCurve(t, c.rec.data0.all, c.rec.data1.all);
    // The kernels run one after another on the same document, each starting from what the last one
    // left; expectKernel takes its prediction afresh each time.
    expectKernel(doc, c.kernel, &c.rec, 16, lutRef(t));
  }
  const sFltObj6 lv = levels(2, 30, 70, 220, 10, 240, false);
  levelsTable(t, lv);
  expectKernel(doc, &kernelLevels4, &lv, 24, lutRef(t));
  sFltObj2 po;
  po.data0.all = 5;
  posterTable(t, 5);
  expectKernel(doc, &kernelPoster4, &po, 8, lutRef(t));
  solarizationTable(t);
  expectKernel(doc, &kernelSolarization, nullptr, 0, lutRef(t));
}

TEST_F(ToneKernels, ThresholdByLumaBothWaysGivesEqualPixels) {
  Cardinal t[256];
  monotoneTable(t, 100);
  auto ref = [&](const sBGRA&, Cardinal w, sBGRA& d) {
    // The luma is read before the pixel is written, and one entry supplies the three channels, so
    // they turn black or white together. The mask drops the index held in the entry's top byte.
    putPixelStd(&d, t[calcLuma(&d)] & 0xFFFFFF, w);
  };
  for (Byte dialog : {Byte(1), Byte(0)}) {
    FilterDoc fresh{70, 50, 11};
    fresh.selection(5, 3, 50, 40);
    sFltObj2 r;
    r.data0.b0 = 100;
    // The two runs differ in this byte alone and must meet the same reference.
    r.data0.b1 = dialog;
    expectKernel(fresh, &kernelMonotone, &r, 8, ref);
  }
}

// The current hue/saturation kernel written out per pixel from the tables.
void hlsRef(const sFltObj4& r, bool old, const sBGRA& s, Cardinal w, sBGRA& d) {
  // The hue is wrapped first, so a full turn such as -360 counts as no change when turn is worked
  // out below.
  const Integer H = hueShift(r.data0.all), S = r.data1.all, L = r.data2.all;
  const bool mono = r.data3.b0 != 0, linear = r.data3.b1 != 0;
  Integer hue[360], sat[256], light[256];
  if (old) {
    makeHueTableFX(hue, H, mono);
    makeSatTableFX(sat, S, mono);
  } else {
    makeHueTable(hue, H, mono);
    makeSatTable(sat, S, mono);
  }
  if (linear)
    makeLightTableLinear(light, L);
  else if (old)
    makeLightTableCurveFX(light, L);
  else
    makeLightTableCurve(light, L);
  // The old kernel starts from the layer pixel and uses tables with 16 fraction bits; the current
  // one starts from the flow image's pixel and uses whole numbers.
  sBGRA out = old ? d : s;
  const bool turn = H != 0 || S != 0 || mono;
  if (old) {
    sxHLS x = bgraToHls(&out);
    // Curve lightness works on the lightness inside HLS and needs the conversion. Linear lightness
    // works on the channels afterwards, so without a change of hue or saturation the conversion is
    // skipped and its rounding cannot touch the colour.
    if (!linear || turn) {
      x.h = hue[x.h >> 16];
      x.s = sat[x.s >> 16];
      if (!linear) x.l = light[x.l >> 16];
      hlsToBgra(x, &out);
    }
  } else if (!linear || turn) {
    sHLS x = bgrToHls360(out.b, out.g, out.r);
    x.h = hue[x.h];
    x.s = sat[x.s];
    if (!linear) x.l = light[x.l];
    Byte bgr[3] = {out.b, out.g, out.r};
    hls360ToBgr(x, bgr);
    out.b = bgr[0];
    out.g = bgr[1];
    out.r = bgr[2];
  }
  if (linear) {
    // Must follow the HLS step: the table applies to the finished channels, not to those the hue
    // was read from.
    out.b = Byte(light[out.b]);
    out.g = Byte(light[out.g]);
    out.r = Byte(light[out.r]);
  }
  // The current kernel puts the flow pixel down first, so the weight mixes the result with the
  // source colour rather than with what the layer holds now.
  if (!old) d = s;
  putPixelStd(&d, out.word() & 0xFFFFFF, w);
}

TEST_F(ToneKernels, HueSaturationKernelsEqualTheirTransciptions) {
  // The fourth word packs the flags: 0x0001 sets monotone in b0, 0x0100 sets linear lightness in
  // b1. The hue of -361 exercises the wrap to 359.
  const sFltObj4 records[] = {obj4(40, 30, 20, 0x0000),     obj4(-170, -60, -45, 0x0100),
                              obj4(90, 50, 0, 0x0001),      obj4(0, 0, 30, 0x0100),
                              obj4(-361, 100, 100, 0x0000), obj4(10, 70, -90, 0x0101)};
  for (bool old : {false, true})
    for (const sFltObj4& r : records) {
      // A new document for each record, so no run starts from the output of an earlier one.
      FilterDoc fresh{70, 50, 11};
      fresh.selection(5, 3, 50, 40);
      expectKernel(fresh, old ? &kernelHLS4Old : &kernelHLS4, &r, 16,
                   [&](const sBGRA& s, Cardinal w, sBGRA& d) { hlsRef(r, old, s, w, d); });
    }
}

// The packed row conversion against the plain one: greys, every pair of equal channels with
// any third (the ties deciding the hue's sector), a coarse grid and random colours, under both
// lightness rules, monotone, hues and saturations both ways, and a hue table entry of 360 or
// more (the colour kept).
TEST(ToneRows, HueSaturationRowEqualsThePlainRow) {
  std::vector<sBGRA> src;
  const auto add = [&](Integer b, Integer g, Integer r, Integer a) {
    src.push_back(sBGRA{Byte(b), Byte(g), Byte(r), Byte(a)});
  };
  for (Integer u = 0; u < 256; ++u)
    for (Integer v = 0; v < 256; ++v) {
      add(u, u, v, v);
      add(u, v, u, 255 - v);
      add(v, u, u, 255);
    }
  for (Integer b = 0; b < 256; b += 5)
    for (Integer g = 0; g < 256; g += 7)
      for (Integer r = 0; r < 256; r += 3) add(b, g, r, 200);
  Cardinal seed = 12345;
  // With the 196608 colours of the pair loops and the 165464 of the grid this makes 402075, an odd
  // count, so a row handled in even-sized groups must also deal with a remainder.
  for (Integer i = 0; i < 40003; ++i) {
    // Unsigned arithmetic wraps, so the same colours come up in each run and a failure can be
    // repeated.
    seed = seed * 1664525u + 1013904223u;
    src.push_back(sBGRA::fromWord(seed));
  }
  struct Case {
    Integer H, S, L;
    bool mono, linear;
  };
  // The curve cases include lightness 128 and -127, the outermost values the curve table accepts.
  const Case cases[] = {{40, 30, 10, false, false},  {190, -60, -45, false, false},
                        {0, 100, 128, false, false}, {359, -100, -127, false, false},
                        {90, 50, 0, true, false},    {0, 0, 30, false, true},
                        {300, 70, -90, false, true}, {17, -25, 60, true, true}};
  std::vector<sBGRA> fast(src.size()), plain(src.size());
  for (const Case& c : cases)
    for (bool wild : {false, true}) {
      SHlsRowTables t;
      ASSERT_TRUE(makeHlsRowTables(t, c.H, c.S, c.L, c.mono, c.linear));
      if (wild)
        for (Integer h = 0; h < 360; h += 3) t.hue[h] = 360 + h;
      hlsRow(t, src.data(), fast.data(), Integer(src.size()));
      hlsRowPlain(t, src.data(), plain.data(), Integer(src.size()));
      for (size_t i = 0; i < src.size(); ++i)
        ASSERT_EQ(fast[i].word(), plain[i].word())
            << "case H " << c.H << " S " << c.S << " L " << c.L << " wild " << wild << " pixel "
            << std::hex << src[i].word();
      // In place, from an odd start (the packed steps then the plain tail).
      std::vector<sBGRA> inPlace(src.begin(), src.begin() + 1003);
      // Source and target are the same memory here, so a pixel overwritten before it was read
      // would differ from the row computed into a separate buffer.
      hlsRow(t, inPlace.data() + 1, inPlace.data() + 1, 1002);
      for (size_t i = 1; i < inPlace.size(); ++i) ASSERT_EQ(inPlace[i].word(), plain[i].word());
    }
}

TEST_F(ToneKernels, HueSaturationEdges) {
  // Nothing to change: the flow image through the coverage (the layer as it was).
  const auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelHLS4, false);
  const sFltObj4 zero = obj4(0, 0, 0);
  ASSERT_TRUE(core.Filter(&zero, 16, nullptr));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  // Curve lightness the table cannot hold: refused, nothing changed.
  for (Integer L : {129, -128}) {
    const sFltObj4 r = obj4(0, 0, L);
    EXPECT_FALSE(core.Filter(&r, 16, nullptr));
  }
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  // Saturation -100: grey where fully covered; alpha never changes.
  FilterDoc grey{40, 30, 5};
  // Full coverage leaves no share of the old colour, which would otherwise keep the three channels
  // apart.
  grey.selection(0, 0, 40, 30, 255);
  CFlt4Core g(grey.paper.get(), grey.flow(), 0, &kernelHLS4, false);
  const auto was = grey.pixels();
  const sFltObj4 r = obj4(0, -100, 0);
  ASSERT_TRUE(g.Filter(&r, 16, nullptr));
  const auto now = grey.pixels();
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const sBGRA p = *now->seekPixel(x, y);
      ASSERT_EQ(p.a, was->seekPixel(x, y)->a);
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << " " << y;
    }
}

TEST_F(ToneKernels, HalfCoverageLandsHalfway) {
  FilterDoc half{20, 10, 4};
  half.selection(0, 0, 20, 10, 128);
  half.layer()->Image()->FillAll(0xFF000000u);
  half.bind();
  CFlt4Core core(half.paper.get(), half.flow(), 0, &kernelHLS4, false);
  // Linear lightness 100 maps the channels to 255, so the filter's own result is white. Over black
  // at coverage 128 that leaves 128, with one step allowed for rounding.
  const sFltObj4 white = obj4(0, 0, 100, 0x0100);
  ASSERT_TRUE(core.Filter(&white, 16, nullptr));
  const Cardinal c = half.layer()->Image()->getColor(3, 3);
  EXPECT_EQ(c >> 24, 0xFFu);
  EXPECT_NEAR(Integer(c & 0xFF), 128, 1);
}

// ---- Gradient map ----

class GradMap : public ::testing::Test {
 protected:
  CColorSlotGroup grp;
  // Black (alpha a0) to white (alpha a1).
  void make(Byte a0 = 255, Byte a1 = 255) {
    // Slots 0 and 1 are the two ends of the gradient; refresh comes after both are set, and the
    // tables are built after that.
    grp.setColor(0, 0xFF000000u, 65536, a0);
    grp.setColor(1, 0xFFFFFFFFu, 65536, a1);
    ASSERT_TRUE(grp.refresh());
  }
};

TEST_F(GradMap, TableIsGreyByLumaAndReverseIsTheNegative) {
  make();
  Cardinal t[256], r[256];
  gradateMapTable(t, &grp, false);
  gradateMapTable(r, &grp, true);
  for (Integer i = 0; i < 256; ++i) {
    ASSERT_TRUE(red(t, i) == green(t, i) && green(t, i) == blue(t, i)) << i;
    ASSERT_NEAR(red(t, i), i, 1) << i;
    // Reversing swaps the order of the entries, not their colours, so the whole word including
    // alpha must match.
    ASSERT_EQ(r[i], t[255 - i]);
  }
}

TEST_F(GradMap, AlphaFollowsTheGradientUnlessLocked) {
  make(40, 200);
  Cardinal t[256];
  gradateMapTable(t, &grp, false);
  for (bool reverse : {false, true})
    for (bool protect : {false, true}) {
      FilterDoc doc{30, 20, 8};
      doc.layer()->Image()->FillAll(0xFF808080u);
      for (Integer x = 0; x < 10; ++x)
        for (Integer y = 0; y < 20; ++y) doc.layer()->Image()->setPixel(x, y, 0x00000000u);
      doc.bind();
      sFltObjGradientMap rec;
      initFltObjGradientMap(rec);
      rec.crsg = &grp;
      rec.reverse = reverse;
      rec.protect = protect;
      CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelGradateMap, false);
      ASSERT_TRUE(core.Filter(&rec, kFltLenGradientMap, nullptr));
      const Cardinal opaque = doc.layer()->Image()->getColor(20, 5);
      const Cardinal clear = doc.layer()->Image()->getColor(2, 5);
      // The new alpha is looked up by the pixel's old alpha, not its grey: 255 reads entry 255 and
      // 0 reads entry 0, and reversing swaps the two. With protect set, the old alphas 255 and 0
      // remain.
      const Cardinal last = reverse ? t[0] : t[255], first = reverse ? t[255] : t[0];
      EXPECT_EQ(opaque >> 24, protect ? 0xFFu : last >> 24) << reverse << protect;
      EXPECT_EQ(clear >> 24, protect ? 0u : first >> 24) << reverse << protect;
    }
}

TEST_F(GradMap, ReplayRunsOnceAndRepeatNeedsAGradient) {
  make();
  FilterDoc doc;
  const Integer undo = doc.undoCount();
  // The fifth argument, which makes the other entries record, is true here, yet this entry answers
  // true without adding a log line or an undo step.
  EXPECT_TRUE(eventFilterGradateMap(doc.paper.get(), doc.flow(), 0, nullptr, true, &grp,
                                    initGradAttr(), false, true));
  EXPECT_EQ(doc.undoCount(), undo);
  EXPECT_TRUE(doc.log().empty());
  EXPECT_FALSE(eventFilterGradateMap(doc.paper.get(), doc.flow(), 0, nullptr, true, nullptr,
                                     initGradAttr(), false, true));
  // No gradient set, or an empty one: the repeat answers false and records nothing.
  FakeFilterWindow win(doc.paper.get());
  setFilterGradients(nullptr);
  EXPECT_FALSE(filterGradateMap(&win, doc.flow(), 0, true));
  CGradMngr empty;
  setFilterGradients(&empty);
  EXPECT_FALSE(filterGradateMap(&win, doc.flow(), 0, true));
  // empty is a local, so the shared pointer has to be cleared before the test ends.
  setFilterGradients(nullptr);
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), undo);
}

// ---- Lightness to transparency ----

TEST(Dens2A, WorkedPixels) {
  FilterDoc doc{8, 1, 2};
  const Cardinal px[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0x80404040u};
  for (Integer x = 0; x < 4; ++x) doc.layer()->Image()->setPixel(x, 0, px[x]);
  doc.bind();
  // Without a window the command answers false; the results below come from the second call.
  ASSERT_TRUE(filterDens2A(nullptr, doc.flow(), 0, 0) == false);
  FakeFilterWindow win(doc.paper.get());
  ASSERT_TRUE(filterDens2A(&win, doc.flow(), 0, 0x00336699u));
  CBlockVMTC* img = doc.layer()->Image();
  EXPECT_EQ(img->getColor(0, 0) >> 24, 0u);
  EXPECT_EQ(img->getColor(1, 0), 0xFF336699u);
  // The new alpha is (255 - luma) * alpha / 255, cut to a whole number: 127 * 255 / 255 = 127
  // here, and 191 * 128 / 255 = 95.9 gives 95 for the next pixel.
  EXPECT_EQ(img->getColor(2, 0) >> 24, 127u);
  EXPECT_EQ(img->getColor(3, 0) >> 24, 95u);
  ASSERT_FALSE(doc.log().empty());
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(doc.log().back().rfind("filter 33/63", 0), 0u) << doc.log().back();
}

TEST(Dens2A, AlphaLockChangesNothingButIsRecordedAndUndoable) {
  FilterDoc doc;
  doc.layer()->setMaskProtected(true);
  const auto before = doc.pixels();
  const Integer undo = doc.undoCount();
  FakeFilterWindow win(doc.paper.get());
  ASSERT_TRUE(filterDens2A(&win, doc.flow(), 0, 0x00FF0000u));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  // The command still counts as done under the lock: one undo step and a log entry, though no
  // pixel differs.
  EXPECT_EQ(doc.undoCount(), undo + 1);
  EXPECT_FALSE(doc.log().empty());
}

TEST(Dens2A, KernelEqualsItsTranscription) {
  FilterDoc doc{70, 50, 13};
  doc.selection(4, 4, 60, 40);
  for (Integer mode : {0, 1}) {
    sFltObj2 r;
    r.data0.all = Integer(0x00A0B0C0u);
    r.data1.b0 = Byte(mode);
    expectKernel(doc, &kernelDens2A, &r, 8, [&](const sBGRA& s, Cardinal w, sBGRA& d) {
      const Cardinal g = calcLuma(&s);
      Cardinal b = 0xC0, gg = 0xB0, rr = 0xA0;
      // Mode 0 uses the given colour flat. Mode 1 mixes it with the source by the weight, except
      // at luma 255, where the source colour stays because the alpha computed below becomes 0.
      if (mode == 1 && g == 255) {
        b = s.b, gg = s.g, rr = s.r;
      } else if (mode == 1) {
        // Multiplying by 32897 and shifting by 23 divides by 255 without a division, exact for
        // 16-bit values; the largest sum, 255 * 255, still fits in 32 unsigned bits.
        b = (0xC0 * w + s.b * (255 - w)) * 32897 >> 23;
        gg = (0xB0 * w + s.g * (255 - w)) * 32897 >> 23;
        rr = (0xA0 * w + s.r * (255 - w)) * 32897 >> 23;
      }
      const Cardinal a = (255 - g) * s.a * 32897 >> 23;
      blendPixelLerpAlpha(&d, b | gg << 8 | rr << 16 | a << 24, w);
    });
  }
}

// ---- Commands and replay entries ----

TEST(ToneCommands, RepeatUsesTheLastValuesAndEntriesRecordTheirCodes) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  resetLastFilter();
  // The last-used record is shared state, saved here and put back before the entry checks.
  const sFltObj4 saved = gLastContrast4;
  gLastContrast4 = obj4(30, 0, 1);
  sFltObj4 rec;
  ASSERT_TRUE(lastContrast4Param(rec));
  EXPECT_EQ(rec.data0.all, 30);
  ASSERT_TRUE(filterContrast4(&win, doc.flow(), 0, true));
  const std::string last = doc.log().back();
  EXPECT_EQ(last.rfind("filter 34/62 0 ", 0), 0u) << last;
  // The nine characters are the four record words in decimal: 30, 0, 1 and the unused 0.
  EXPECT_EQ(last.substr(last.size() - 9), " 30 0 1 0") << last;
  EXPECT_TRUE(canRepeatFilter(&win, doc.flow()));
  gLastContrast4 = saved;

  struct Entry {
    std::function<bool(TPaper*, TFlowImage*, bool)> run;
    const char* prefix;
  };
  // Neutral levels as packed words of four equal bytes: black 0, mid 100 (0x64), white 255, output
  // 0 to 255.
  const Cardinal words[5] = {0, 0x64646464u, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
  sFltObj2 mono;
  mono.data0.b0 = 90;
  // Across these entries the first number of the prefix follows the record size, 32 plus one for
  // each eight bytes: solarization has no record and logs 32, the 24 bytes of levels log 35.
  const Entry entries[] = {
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterContrast4(p, f, 0, nullptr, push, 10, 20, true);
       },
       "filter 34/62"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         // The gammas are passed as float bits: 1.5, 1.0 and 0.5.
         return eventFilterGamma4(p, f, 0, nullptr, push, 0x3FC00000u, 0x3F800000u, 0x3F000000u);
       },
       "filter 34/24"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterHLS4(p, f, 0, nullptr, push, 30, 10, 5, false, true);
       },
       "filter 34/113"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterHLS4Old(p, f, 0, nullptr, push, 30, 10, 5, false, true);
       },
       "filter 34/61"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterLevels4(p, f, 0, nullptr, push, words, false);
       },
       "filter 35/60"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterPoster4(p, f, 0, nullptr, push, 3);
       },
       "filter 33/27"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterMonotone(p, f, 0, nullptr, push, mono);
       },
       "filter 33/49"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterSolarization(p, f, 0, nullptr, push);
       },
       "filter 32/56"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterDens2A(p, f, 0, nullptr, push, 0xFF00FF00u, 1);
       },
       "filter 33/63"},
  };
  for (const Entry& e : entries) {
    // Each entry runs on two new documents, first without recording and then with it. The first
    // must leave the log empty, the second must add one line, and the pixels must agree, so
    // recording has no say in the result.
    FilterDoc d;
    const auto before = d.pixels();
    ASSERT_TRUE(e.run(d.paper.get(), d.flow(), false)) << e.prefix;
    EXPECT_TRUE(d.log().empty()) << e.prefix;
    const auto replayed = d.pixels();
    FilterDoc again;
    ASSERT_TRUE(e.run(again.paper.get(), again.flow(), true)) << e.prefix;
    ASSERT_EQ(again.log().size(), 1u) << e.prefix;
    EXPECT_EQ(again.log()[0].rfind(e.prefix, 0), 0u) << again.log()[0];
    EXPECT_TRUE(sameImage(*again.pixels(), *replayed)) << e.prefix;
  }
  // Code 17 replays through the colour balance's entry.
  EXPECT_EQ(findFilterEntry(34, 17), &filterRow(fiGamma4));
  // Code 61, which the old hue/saturation entry logs above, leads to the fiHLS4 row.
  EXPECT_EQ(findFilterEntry(34, 61), &filterRow(fiHLS4));
  resetLastFilter();
}

}  // namespace
}  // namespace vg::test
