// The colour conversions and the colour value's byte rules as exact contracts: each checked bit
// for bit against a plain transcription of its rule over random inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "support/rng.h"
#include "ui/colorModel.h"
#include "ui/colorValue.h"

namespace vg::ui {
namespace {

// --- the rules, written out step by step ("Single" rounds at every step in the written order)

Integer refHueStep(Single h) {  // trunc(h * 244.46199258915124), product in double
  // A full turn has 1536 steps, six sectors of 256, so the factor is 1536 / 2π. An angle of 1
  // gives step 244. The product must fit an Integer; hue() stays within two turns either way,
  // about 3072 steps.
  const double x = double(h) * 244.46199258915124;
  Integer k = Integer(x);
  k %= 1536;
  // The remainder keeps the sign of the dividend: an angle of -1 gives -244, which becomes 1292.
  if (k < 0) k += 1536;
  return k;
}

// The hue is in radians from -π to π, not from 0: pure blue gives hp = 0 - 2 = -2 and so -2π/3.
void refRGBToHSV(Single& h, Single& s, Single& v, Single r, Single g, Single b) {
  // Greys leave early because d would be 0 below, and for black mx as well.
  if (r == g && g == b) {
    h = 0;
    s = 0;
    v = b;
    return;
  }
  Single mx = r, mn = r;
  if (g > mx) mx = g;
  if (b > mx) mx = b;
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  const Single d = mx - mn;
  v = mx;
  s = d / mx;
  Single hp;
  // Red is tested first, then green. On a tie both formulas mean the same hue, as yellow gives 1
  // either way, but their rounding can differ, so the order is part of the rule.
  if (mx == r) {
    hp = g - b;
  } else if (mx == g) {
    // Stored as a Single so that the difference is rounded before 2 * d is added.
    const Single t = b - r;
    hp = t + 2 * d;
  } else {
    const Single t = r - g;
    hp = t - 2 * d;
  }
  // Product and quotient stay in double and are rounded once at the end; another order could
  // change the last bit.
  const double prod = double(hp) * (std::numbers::pi / 3);
  h = Single(prod / double(d));
}

void refRGBToHSL(Single& h, Single& s, Single& l, Single r, Single g, Single b) {
  Single mx = r, mn = r;
  if (g > mx) mx = g;
  if (b > mx) mx = b;
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  // Black and white are settled first, since sum would be 0 for black and den would be 0 for
  // white.
  if (mx <= 0) {
    h = s = l = 0;
    return;
  }
  if (mn >= 1) {
    h = s = 0;
    l = 1;
    return;
  }
  const Single sum = mx + mn;
  l = sum / 2;
  const Single d = mx - mn;
  if (l <= 0.5f) {
    s = d / sum;
  } else {
    const Single den = 2 - sum;
    s = d / den;
  }
  // A near-grey gets hue 0 but keeps its small saturation. HSV has no such threshold, so the two
  // models can give different hues for one colour.
  if (double(d) < 0.0001) {
    h = 0;
  } else {
    Single hv, sv, vv;
    refRGBToHSV(hv, sv, vv, r, g, b);
    h = hv;
  }
}

void refHSVToRGB(Single& r, Single& g, Single& b, Single h, Single s, Single v) {
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  // Each sector leaves one channel at v, sets one to v - c and moves the third between them.
  r = g = b = v;
  if (s <= 0) return;
  const Single c = (s < 1 ? s : 1) * v;
  const Integer k = refHueStep(h);
  // This is 1/255, so a ramp reaches both ends within its 256 steps: with v = c = 1, green is 0 at
  // step 0 and 1 at step 255. Falling ramps count from the sector's first step, rising ones from
  // its last.
  const double f = 0.00392156862745098;
  if (k < 256) {
    g = Single(v + c * double(k - 255) * f);
    b = v - c;
  } else if (k < 512) {
    r = Single(v - c * double(k - 256) * f);
    b = v - c;
  } else if (k < 768) {
    r = v - c;
    b = Single(v + c * double(k - 767) * f);
  } else if (k < 1024) {
    r = v - c;
    g = Single(v - c * double(k - 768) * f);
  } else if (k < 1280) {
    r = Single(v + c * double(k - 1279) * f);
    g = v - c;
  } else {
    g = v - c;
    b = Single(v - c * double(k - 1280) * f);
  }
}

Single refHSLChannel(Single p, Single q, Integer j) {
  // The caller shifts by up to 512 steps either way, so the index can lie outside the turn.
  j %= 1536;
  if (j < 0) j += 1536;
  const Single t = Single(j) / 256;
  Single x;
  if (j < 256) {
    x = p + (q - p) * t;
  } else if (j < 768) {
    x = q;
  } else if (j < 1024) {
    // Falls from q at step 768 towards p at 1024; step 896 gives t = 3.5, halfway between them.
    x = p + (q - p) * (4 - t);
  } else {
    x = p;
  }
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

void refHSLToRGB(Single& r, Single& g, Single& b, Single h, Single s, Single l) {
  r = g = b = l;
  // A grey returns l unclamped, even outside 0..1, unlike HSV, where v is clamped before this
  // test.
  if (s <= 0) return;
  Single q;
  if (l <= 0.5f) {
    q = l * (1 + s);
  } else {
    q = l + (1 - l) * s;
  }
  // p and q lie equally far from l: l = 0.75 and s = 0.5 give q = 0.875 and p = 0.625.
  const Single p = 2 * l - q;
  const Integer k = Integer(double(h) * 244.46199258915124);
  // The channels read one curve a third of a turn apart. At k = 0 red reads step 512 and gets q;
  // green reads 0 and blue 1024, and both get p.
  r = refHSLChannel(p, q, k + 512);
  g = refHSLChannel(p, q, k);
  b = refHSLChannel(p, q, k - 512);
}

// --- random inputs: plain floats, byte fractions, greys and near-greys, and out-of-range values

struct Inputs {
  // The fixed seed makes each run repeat the same inputs, so a failure can be reproduced.
  test::Rng rng{0x9E3779B9u};
  Single unit() { return Single(rng() >> 8) / 16777216.0f; }
  Single channel() {
    switch (rng() % 6) {
      case 0:
        return Single(double(rng() % 256) / 255.0);
      case 1:
        // The same byte fractions as above, but multiplied in Single instead of divided in double,
        // which can differ in the last bit.
        return Single(rng() % 256) * 0.003921569f;
      case 2:
        return (rng() & 1) ? 0.0f : 1.0f;
      default:
        return unit();
    }
  }
  Single hue() {
    switch (rng() % 4) {
      case 0:  // whole degrees, as the dialog makes them
        return Single(double(Integer(rng() % 721) - 360) * 0.017453292519943295);
      case 1:  // step boundaries
        // Rounding to Single can put the angle on either side of the step, which tests the
        // truncation.
        return Single(double(Integer(rng() % 3073) - 1536) / 244.46199258915124);
      default:
        return (unit() * 4 - 2) * Single(std::numbers::pi) * 2;
    }
  }
  // One draw in eight ranges from -0.3 to 1.3 to reach the clamps.
  Single fraction() { return (rng() % 8 == 0) ? unit() * 1.6f - 0.3f : channel(); }
};

// Unlike ==, this tells -0 from +0 and accepts two NaNs with the same bits.
bool bitsEqual(Single a, Single b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ColorExact, ToModelsAgreeWithTheRules) {
  Inputs in;
  for (int i = 0; i < 400000; ++i) {
    Single r = in.channel(), g = in.channel(), b = in.channel();
    // The adjustments build on each other: at i = 91 the first and last both apply, giving two
    // equal channels and a third only about 0.00005 higher.
    if (i % 7 == 0) g = r;              // two equal
    if (i % 11 == 0) g = b = r;         // grey
    if (i % 13 == 0) b = r + 0.00005f;  // below the hue threshold of HSL
    Single h1, s1, v1, h2, s2, v2;
    RGBToHSVSingle(h1, s1, v1, r, g, b);
    refRGBToHSV(h2, s2, v2, r, g, b);
    ASSERT_TRUE(bitsEqual(h1, h2) && bitsEqual(s1, s2) && bitsEqual(v1, v2))
        << "HSV of " << r << " " << g << " " << b << ": " << h1 << " vs " << h2;
    // From here on v1 and v2 hold the lightness.
    RGBToHSLSingle(h1, s1, v1, r, g, b);
    refRGBToHSL(h2, s2, v2, r, g, b);
    ASSERT_TRUE(bitsEqual(h1, h2) && bitsEqual(s1, s2) && bitsEqual(v1, v2))
        << "HSL of " << r << " " << g << " " << b << ": " << h1 << " vs " << h2;
  }
}

TEST(ColorExact, FromModelsAgreeWithTheRules) {
  Inputs in;
  for (int i = 0; i < 400000; ++i) {
    const Single h = in.hue(), s = in.fraction(), v = in.fraction();
    Single r1, g1, b1, r2, g2, b2;
    HSVToRGBSingle(r1, g1, b1, h, s, v);
    refHSVToRGB(r2, g2, b2, h, s, v);
    ASSERT_TRUE(bitsEqual(r1, r2) && bitsEqual(g1, g2) && bitsEqual(b1, b2))
        << "HSV " << h << " " << s << " " << v;
    HSLToRGBSingle(r1, g1, b1, h, s, v);
    refHSLToRGB(r2, g2, b2, h, s, v);
    ASSERT_TRUE(bitsEqual(r1, r2) && bitsEqual(g1, g2) && bitsEqual(b1, b2))
        << "HSL " << h << " " << s << " " << v;
  }
}

TEST(ColorExact, HueStepsOfDegenerateAngles) {
  // Not a number and infinities take the first step; far angles keep their step in the turn.
  EXPECT_EQ(ReduceHueIndex(HueIndex(std::nanf(""))), 0);
  EXPECT_EQ(ReduceHueIndex(HueIndex(INFINITY)), 0);
  const Single far = 1.0e7f;  // 2.4e9 steps: beyond the Integer range
  // The expected step is worked out in double with fmod, because a cast to Integer before the
  // reduction would overflow.
  EXPECT_EQ(ReduceHueIndex(HueIndex(far)),
            Integer(std::fmod(std::trunc(double(far) * 244.46199258915124), 1536.0)));
  Single r, g, b;
  HSVToRGBSingle(r, g, b, std::nanf(""), 1, 1);  // red: the first step
  EXPECT_EQ(r, 1.0f);
  Byte rb, gb, bb;
  // The first two calls only have to cope with a NaN value or lightness; their bytes are
  // overwritten. The third, a grey with a huge lightness, must clamp to 255.
  HSVToRGBBytes(rb, gb, bb, 0, 1, std::nanf(""));
  HSLToRGBBytes(rb, gb, bb, 0, 1, std::nanf(""));
  HSLToRGBBytes(rb, gb, bb, 0, 0, 1.0e30f);
  EXPECT_EQ(rb, 255);
}

// --- the value's byte rules

Byte refByte(Single c) {  // clamped into 0..1 first (NaN as 0): c * 255 in Single, + 0.5 in double
  if (std::isnan(c)) c = 0;
  if (c < 0) c = 0;
  if (c > 1) c = 1;
  const Single p = c * 255;
  // Halves round up: 0.5 gives 127.5 and then 128. The clamp keeps the sum at 255.5 or less, so it
  // fits a Byte.
  return Byte(std::trunc(double(p) + 0.5));
}

TEST(ColorExact, ValueBytesAgreeWithTheRule) {
  Inputs in;
  for (int i = 0; i < 200000; ++i) {
    TColorPickerValue v;
    // Blue goes only slightly above 1 and never below 0, while red and green can pass both ends.
    v.rgb = {in.fraction(), in.fraction(), in.unit() * 1.02f};
    const TColor32 c = PickerValueToColor32(v, Byte(i));
    ASSERT_EQ(c, MakeColor32(refByte(v.rgb.b), refByte(v.rgb.g), refByte(v.rgb.r), Byte(i)));
    TColorManager m;
    m.SetColors(v);
    // The manager has to round just as the free function does, but its alpha is 0.
    ASSERT_EQ(m.Color32(), MakeColor32(c.b, c.g, c.r, 0));
  }
  // Every byte survives the way there and back.
  for (int k = 0; k < 256; ++k) {
    // The alpha of 77 must not leak into the colour.
    const TColorPickerValue v = Color32ToPickerValue(MakeColor32(Byte(k), 0, 0, 77));
    EXPECT_TRUE(bitsEqual(v.rgb.b, Single(k * 0.00392156862745098)));
    EXPECT_EQ(PickerValueToColor32(v, 0).b, k);
    TColorManager m;
    m.SetColor32(MakeColor32(0, Byte(k), 0, 0));
    // The manager divides by 255 where the function above multiplies by the reciprocal, so each is
    // held to its own formula.
    EXPECT_TRUE(bitsEqual(m.rgb().g, Single(k / 255.0)));
    EXPECT_EQ(m.Color32().g, k);
  }
}

}  // namespace
}  // namespace vg::ui
