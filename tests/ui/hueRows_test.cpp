// The colour fills' fast forms against their plain ones: the rows of HSV and HSL colours from
// hue steps against the conversions pixel by pixel, and every plane, wheel, ring and gradient
// fill of the surface drawn both ways over random inputs.
#include "ui/hueRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "support/rng.h"
#include "ui/colorModel.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {
namespace {

using test::Rng;

// Runs the fast and the plain form of each colour fill on the same random input and demands
// identical pixels, bit for bit. The small generators supply components and hues, including values
// out of range. One test calls the row functions directly on arrays; the other draws whole fills
// on two surfaces that start with equal noise, turning on the process-wide plain switch for the
// second. Seeds are fixed, so a failing round repeats, but adding or reordering a random draw
// changes every case after it.
Single unitOf(Rng& rng) { return Single(rng() % 100001) / 100000.0f; }

// Mostly 0..1 with its ends, now and then a value the conversions clamp or refuse.
Single componentOf(Rng& rng) {
  switch (rng() % 16) {
    case 0:
      return 0.0f;
    case 1:
      return 1.0f;
    // Equal to 0 in comparisons but with the sign bit set, so code that works on the bits can
    // treat it differently.
    case 2:
      return -0.0f;
    case 3:
      return -unitOf(rng);
    case 4:
      return 1.0f + unitOf(rng);
    case 5:
      // Comparisons with NaN are false, so the result of a clamp depends on how its tests are
      // written; both forms must agree on it.
      return std::numeric_limits<Single>::quiet_NaN();
    case 6:
      return 0.5f;
    default:
      return unitOf(rng);
  }
}

// Mostly -2 pi to 2 pi, a full turn either way, so hues need wrapping. The rest are NaN, whole
// negative numbers down to -999, and 1e30, which is too large for a direct conversion to a 64-bit
// integer.
Single hueOf(Rng& rng) {
  switch (rng() % 12) {
    case 0:
      return std::numeric_limits<Single>::quiet_NaN();
    case 1:
      return 1e30f;
    case 2:
      return -Single(rng() % 1000);
    default:
      return (unitOf(rng) * 4.0f - 2.0f) * Single(std::numbers::pi);
  }
}

// Rows of steps that run through sixths of the turn as the fills' rows do, or jump at random,
// with components that are mostly in 0..1.
TEST(HueRowsTest, RowsMatchThePixelByPixelRows) {
  Rng rng{0xC0FFEEu};
  for (int round = 0; round < 3000; ++round) {
    // 0 to 69 pixels, so empty rows and lengths that are no multiple of a block size both occur.
    const Integer n = Integer(rng() % 70);
    // One element more than the row needs: data() is valid even for n = 0, and the outputs get a
    // guard pixel at index n.
    std::vector<Integer> steps(std::size_t(n) + 1);
    std::vector<Single> s(std::size_t(n) + 1), v(std::size_t(n) + 1);
    const bool smooth = rng() % 2 == 0;
    const Integer start = Integer(rng() % 1536), stride = Integer(rng() % 40);
    const bool constS = rng() % 3 == 0, constV = rng() % 3 == 0;
    const Single s0 = componentOf(rng), v0 = componentOf(rng);
    for (Integer j = 0; j < n; ++j) {
      // Smooth rows wrap at 1536, which is 6 x 256. With stride 39 they cross a multiple of 256
      // about every seven pixels; with stride 0 they repeat one step.
      steps[std::size_t(j)] = smooth ? (start + j * stride) % 1536 : Integer(rng() % 1536);
      // A constant row can hold a special value such as NaN throughout; a varying one mixes such
      // values in among ordinary ones.
      s[std::size_t(j)] = constS ? s0 : (rng() % 8 == 0 ? componentOf(rng) : unitOf(rng));
      v[std::size_t(j)] = constV ? v0 : (rng() % 8 == 0 ? componentOf(rng) : unitOf(rng));
    }
    const Byte alpha = Byte(rng());
    for (const bool hsv : {true, false}) {
      // Both outputs start from the same filler, so a pixel that only one form writes shows up as
      // a difference.
      std::vector<TColor32> fast(std::size_t(n) + 1, TColor32::fromBgra(0x12345678));
      std::vector<TColor32> plain = fast;
      (hsv ? HSVStepRow : HSLStepRow)(fast.data(), steps.data(), s.data(), v.data(), n, alpha);
      (hsv ? HSVStepRowPlain : HSLStepRowPlain)(plain.data(), steps.data(), s.data(), v.data(), n,
                                                alpha);
      // Up to and including n: the guard pixel must match too, which catches a fast row that
      // writes one pixel too many.
      for (Integer j = 0; j <= n; ++j) {
        ASSERT_EQ(fast[std::size_t(j)].bgra(), plain[std::size_t(j)].bgra())
            << (hsv ? "hsv" : "hsl") << " round " << round << " pixel " << j << " of " << n;
      }
    }
  }
}

// Switches the surface's fills to their plain forms for one scope.
struct PlainFills {
  // The switch is global, and the destructor sets it to false rather than to its earlier value, so
  // these scopes must not be nested.
  PlainFills() { UsePlainColorFills(true); }
  ~PlainFills() { UsePlainColorFills(false); }
};

// Random colour and alpha under the fill make blends that read the destination give different
// results at different pixels.
void fillNoise(TMemoryGraphic& g, Rng& rng) {
  for (Integer y = 0; y < g.Height(); ++y) {
    for (Integer x = 0; x < g.Width(); ++x) g.SetPixel(x, y, TColor32::fromBgra(rng()));
  }
}

struct BlendPair {
  TBlendProc rgb, a;
};
// Colour blend first, alpha blend second, as the fills take them. The test picks by std::size, so
// a pair added here is used without further changes.
constexpr BlendPair kBlends[] = {{BlendCopy, BlendCopy},
                                 {BlendByte, BlendKeep},
                                 {BlendByte, BlendByte},
                                 {BlendKeep, BlendCopy},
                                 {BlendMultiply, BlendCopy}};

TEST(HueRowsTest, FastFillsDrawWhatThePlainOnesDraw) {
  Rng rng{0xF111u};
  const TAppearanceDirection dirs[] = {adTopBottom, adBottomTop, adLeftRight, adRightLeft};
  for (int round = 0; round < 600; ++round) {
    const Integer w = 1 + Integer(rng() % 60), h = 1 + Integer(rng() % 60);
    TMemoryGraphic fast(w, h), plain(w, h);
    fillNoise(fast, rng);
    // Copied, because a second fillNoise would draw other numbers and give another background.
    plain.Copy(0, 0, w, h, fast.Seek(0, 0), 0, 0, w, h);
    // From -5 to w + 4, so shapes start outside the surface as well as inside and must be clipped.
    // The cast comes before the subtraction to keep it signed.
    const Integer x0 = Integer(rng() % Cardinal(w + 10)) - 5;
    const Integer y0 = Integer(rng() % Cardinal(h + 10)) - 5;
    // Sides of 0 to 69 include empty rectangles and ones larger than the surface.
    const TRect r{x0, y0, x0 + Integer(rng() % 70), y0 + Integer(rng() % 70)};
    const TPoint pos{x0, y0};
    // Chosen independently, so the edge can be wider than the radius and the diameter can be 0.
    const Integer diameter = Integer(rng() % 70), edge = Integer(rng() % 12);
    const Single hue = rng() % 3 == 0 ? 0.0f : hueOf(rng);
    const Single s = componentOf(rng), v = componentOf(rng);
    // Any density but not a number (its alpha byte is a conversion of D * 255).
    Single d = rng() % 3 == 0 ? 1.0f : componentOf(rng);
    // Converting NaN to an integer is undefined in C++, so the two forms could differ there
    // without either being wrong.
    if (std::isnan(d)) d = 0.25f;
    const TAppearanceDirection d0 = dirs[rng() % 4], d1 = dirs[rng() % 4];
    const BlendPair b = kBlends[rng() % std::size(kBlends)];
    const bool hsv = rng() % 2 == 0;
    const TColor32 c[4] = {TColor32::fromBgra(rng()), TColor32::fromBgra(rng()),
                           TColor32::fromBgra(rng()), TColor32::fromBgra(rng())};
    const int kind = int(rng() % 9);
    // Uses only values drawn beforehand and takes nothing from rng, so both calls get the same
    // arguments.
    const auto draw = [&](TMemoryGraphic& g) {
      switch (kind) {
        case 0:
          return g.FillHueValueRectangle(r, hue, s, d, d0, d1, b.rgb, b.a, hsv);
        case 1:
          return g.FillHueSaturationRectangle(r, hue, v, d, d0, d1, b.rgb, b.a, hsv);
        case 2:
          return g.FillSaturationValueRectangle(r, hue, d, d0, d1, b.rgb, b.a, hsv);
        case 3:
          return g.FillHueCircle(pos, diameter, hue, s, v, d, b.rgb, b.a, hsv);
        case 4:
          return g.FillHueSaturationCircle(pos, diameter, hue, v, d, b.rgb, b.a, hsv);
        case 5:
          return g.FillHueValueCircle(pos, diameter, hue, s, d, b.rgb, b.a, hsv);
        case 6:
          return g.DrawHueCircle(pos, diameter, edge, hue, s, v, d, b.rgb, b.a, hsv);
        case 7:
          return g.FillRectangle(r, c[0], c[1], d0, b.rgb, b.a);
        default:
          return g.FillRectangle(r, c[0], c[1], c[2], c[3], b.rgb, b.a);
      }
    };
    const bool drewFast = draw(fast);
    bool drewPlain;
    {
      // Lives for this one draw; the fast forms are back before the next round, even if a check
      // below ends the test.
      PlainFills plainFills;
      drewPlain = draw(plain);
    }
    ASSERT_EQ(drewFast, drewPlain) << "round " << round << " kind " << kind;
    // The whole surface is compared, not just the shape's bounds, so a stray write outside them
    // fails too.
    for (Integer y = 0; y < h; ++y) {
      for (Integer x = 0; x < w; ++x) {
        ASSERT_EQ(fast.GetPixel(x, y).bgra(), plain.GetPixel(x, y).bgra())
            << "round " << round << " kind " << kind << " at " << x << ',' << y;
      }
    }
  }
}

}  // namespace
}  // namespace vg::ui
