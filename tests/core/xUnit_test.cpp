// The unit conversions and the document limits: exact single-precision results in the written
// order, identity conversions bit for bit, and the resolution ranges of long and short sides.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/xUnit.h"

namespace vg {
namespace {

TEST(XUnit, ConvertsInTheWrittenOrder) {
  EXPECT_EQ(ConvertUnit(10.0f, 300.0f, utinch, utpixel), 3000.0f);
  EXPECT_EQ(ConvertUnit(3000.0f, 300.0f, utpixel, utcm), 25.4f);
  EXPECT_EQ(ConvertUnit(1.0f, 300.0f, utmm, utcm), 0.1f);
  EXPECT_EQ(ConvertUnit(1.0f, 1.0f, utmm, utcm), 0.1f);
  // Multiplication first, then the division, each rounded to Single.
  const Single v = 1377.0f, r = 350.0f;
  volatile Single m = v * 25.4f;
  EXPECT_EQ(ConvertUnit(v, r, utpixel, utmm), Single(m / r));
  volatile Single n = 10.0f * r;
  EXPECT_EQ(ConvertUnit(10.0f, r, utcm, utpixel), Single(n / 2.54f));
  EXPECT_EQ(ConvertUnit(10.0f, 350.0f, utcm, utmm), 100.0f);
}

TEST(XUnit, SameUnitIsTheValueBitForBit) {
  const Single values[] = {0.1f, 1.0f / 3.0f, 12345.678f, -0.0f, NAN};
  for (TUnitType u : {utpixel, utinch, utcm, utmm, utpercent})
    for (Single v : values)
      EXPECT_EQ(std::bit_cast<Cardinal>(ConvertUnit(v, 96.0f, u, u)), std::bit_cast<Cardinal>(v));
}

TEST(XUnit, PercentAndUnknownUnitsPassTheValue) {
  EXPECT_EQ(ConvertUnit(150.0f, 72.0f, utpercent, utpixel), 150.0f);
  EXPECT_EQ(ConvertUnit(150.0f, 72.0f, utinch, utpercent), 150.0f);
  EXPECT_EQ(ConvertUnit(150.0f, 72.0f, TUnitType(9), utpixel), 150.0f);
  Single lo = 0, hi = 0;
  GetSizeRange(lo, hi, 300.0f, utpercent);
  EXPECT_EQ(lo, 8.0f);
  EXPECT_EQ(hi, 10000.0f);
}

TEST(XUnit, SizeRange) {
  Single lo = 0, hi = 0;
  GetSizeRange(lo, hi, 300.0f, utinch);
  EXPECT_EQ(lo, 8.0f / 300.0f);
  EXPECT_EQ(hi, 10000.0f / 300.0f);
  for (Single r : {72.0f, 350.0f, 600.0f}) {
    GetSizeRange(lo, hi, r, utpixel);
    EXPECT_EQ(lo, 8.0f);
    EXPECT_EQ(hi, 10000.0f);
  }
}

TEST(XUnit, ResolutionRange) {
  struct Case {
    Single side;
    bool physical;
    Single lo, hi;
  };
  const Case cases[] = {
      {0.05f, false, 72, 600},
      {50.0f, false, 72, 600},
      {10.0f, true, 72, 600},
      {50.0f, true, 72, 200},
      {0.05f, true, 160, 600},
      // Past 10000 / 72 inches the range comes out empty, as computed.
      {200.0f, true, 72, 50},
  };
  for (const Case& c : cases) {
    Single lo = 0, hi = 0;
    GetResolutionRange(lo, hi, c.side, c.physical);
    EXPECT_FLOAT_EQ(lo, c.lo) << c.side << " " << c.physical;
    EXPECT_FLOAT_EQ(hi, c.hi) << c.side << " " << c.physical;
  }
}

}  // namespace
}  // namespace vg
