/*
 * Checks the helpers that pack nib and render settings into integer records: radius in hundredths,
 * angle in tenths of a degree, rates in thousandths. Several setters return the value held before,
 * so the checks in a test depend on the calls above them.
 */
#include "brush/penParam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vg {
namespace {

TEST(PenParam, InitRoundsTheRadiusHalvesToEven) {
  SPenParam p;
  // Fills the record with junk first, so a field that init forgets does not pass as zero by luck.
  std::memset(&p, 0x5A, sizeof p);
  initPenParam(p, 10);
  EXPECT_EQ(+p.radius, 1000);
  EXPECT_EQ(+p.flatRate, 1000);
  EXPECT_EQ(+p.degree, 0);
  EXPECT_EQ(+p.radiusMin, 1000);
  initPenParam(p, 0.125f);
  // 0.125 × 100 is 12.5, a tie that goes to the even 12. Rounding halves up would give 13.
  EXPECT_EQ(+p.radius, 12);
}

TEST(PenParam, SettersStoreScaledValues) {
  struct Case {
    Single angle;
    Integer degree;
  } const degrees[] = {{-0.06f, 0}, {-0.2f, 3599}, {360, 0}, {725.3f, 53}, {-725.3f, 3548}};
  SPenParam p;
  initPenParam(p, 1);
  for (const Case& c : degrees) {
    setPenParamDegree(p, c.angle);
    EXPECT_EQ(+p.degree, c.degree) << c.angle;
  }
  EXPECT_FLOAT_EQ(setPenParamDegree(p, 10), 354.8f);  // the previous angle

  setPenParamFlatRate(p, 1.5f);
  EXPECT_EQ(+p.flatRate, 1000);
  setPenParamFlatRate(p, -0.2f);
  EXPECT_EQ(+p.flatRate, 0);
  setPenParamRadiusMin(p, 1.5f);
  EXPECT_EQ(+p.radiusMin, 1500);  // not clamped
  EXPECT_EQ(getPenParamRadiusMinPercent(p), 150);

  EXPECT_FLOAT_EQ(setPenParamDiameter(p, 7), 1.0f);  // the previous radius, not diameter
  EXPECT_EQ(+p.radius, 350);
  EXPECT_FLOAT_EQ(getPenParamDiameter(p), 7.0f);
  // The whole radius is cut, not rounded: 3.5 gives 3.
  EXPECT_EQ(getPenParamRadiusInt(p), 3);
  EXPECT_EQ(setPenParamRadiusX100(p, 1234), 350);
  EXPECT_FLOAT_EQ(getPenParamRadius(p), 12.34f);

  // Non-finite input never reaches a float-to-integer conversion unguarded.
  setPenParamRadius(p, std::numeric_limits<Single>::quiet_NaN());
  EXPECT_EQ(+p.radius, 0);
  setPenParamDegree(p, std::numeric_limits<Single>::infinity());
  EXPECT_GE(+p.degree, 0);
  EXPECT_LT(+p.degree, 3600);
}

TEST(PenParam, AttributesAndColours) {
  SPenAttr a{5};
  // Any nonzero value such as 5 reads as on, while the setter stores exactly 1.
  EXPECT_TRUE(isPenAttrAntiOff(a));
  EXPECT_TRUE(setPenAttrAntiOff(a, true));
  EXPECT_EQ(+a.antiOff, 1);
  clearPenAttr(a);
  EXPECT_FALSE(isPenAttrAntiOff(a));
  EXPECT_TRUE(isSamePenAttr(a, SPenAttr{0}));

  SPenColor c1, c2;
  setPenColor(c1, sBGRA::fromWord(0xFF112233), sBGRA::fromWord(0xFFFFFFFF));
  setPenColor(c2, sBGRA::fromWord(0xFF112233), sBGRA::fromWord(0xFFFFFFFF));
  EXPECT_TRUE(comparePenColor(c1, c2));
  c2.bgCol.r = 0;
  EXPECT_FALSE(comparePenColor(c1, c2));
}

TEST(PenParam, RenderAttrLayoutAndEffects) {
  SPenRenderAttr r;
  std::memset(&r, 0xEE, sizeof r);
  initPenRenderAttr(r);
  Byte bytes[17];
  std::memcpy(bytes, &r, 17);
  // The elements not listed are zero, so the remaining bytes must have been cleared from 0xEE.
  const Byte expectInit[17] = {prVersion6, PRMODE_Std, 0, PSMODE_Std};
  EXPECT_EQ(std::memcmp(bytes, expectInit, 17), 0);

  setPenRenderEffect(r, 0, 60);
  setPenRenderEffect(r, 1, 30);
  setPenRenderEffect(r, 2, 40);
  std::memcpy(bytes, &r, 17);
  // Effects are 16-bit values, low byte first, starting at byte 5.
  const Byte effects[6] = {60, 0, 30, 0, 40, 0};
  EXPECT_EQ(std::memcmp(bytes + 5, effects, 6), 0);
  EXPECT_EQ(getPenRenderEffect(r, 1), 30);
  // Too large a value stops at 65535 instead of wrapping to 4464.
  setPenRenderEffect(r, 0, 70000);
  EXPECT_EQ(getPenRenderEffect(r, 0), 65535);
  setPenRenderEffect(r, 0, 99.5f);
  EXPECT_EQ(getPenRenderEffect(r, 0), 100);
}

}  // namespace
}  // namespace vg
