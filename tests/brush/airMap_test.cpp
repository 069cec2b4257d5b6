#include "brush/airMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace vg {
namespace {

TEST(AirMap, Profiles) {
  std::vector<Integer> t(kAirMapSize);
  buildAirMapTable(ABMAP_LINEAR, t.data());
  EXPECT_EQ(t[0], 0xFF0000);
  EXPECT_EQ(t[2047], 0);
  EXPECT_EQ(t[1024], 8351758);  // 1023 × 0xFF0000 / 2047 = 8351758.4, rounded
  buildAirMapTable(ABMAP_FLAT90, t.data());
  for (Integer i = 0; i <= 1843; ++i) ASSERT_EQ(t[i], 0xFF0000) << i;
  EXPECT_LT(t[1844], 0xFF0000 + 1);
  EXPECT_LT(t[1845], 0xFF0000);
  EXPECT_EQ(t[2047], 0);
  for (eAirMap m : {ABMAP_CIRCLE, ABMAP_ROUNDTOP, ABMAP_PINTOP}) {
    buildAirMapTable(m, t.data());
    EXPECT_EQ(t[0], 0xFF0000) << int(m);
    EXPECT_LE(t[2047], 0) << int(m);
    for (Integer i = 1; i < kAirMapSize; ++i) ASSERT_LE(t[i], t[i - 1]) << int(m) << " " << i;
  }
  // Outside the enumeration: linear.
  std::vector<Integer> lin(kAirMapSize);
  buildAirMapTable(ABMAP_LINEAR, lin.data());
  buildAirMapTable(static_cast<eAirMap>(77), t.data());
  EXPECT_EQ(t, lin);
}

TEST(AirMap, SwitchRebuildsOnlyOnChangeOrForce) {
  switchAirMap(nullptr, ABMAP_LINEAR, true);
  const Cardinal n = airMapBuildCount();
  eAirMap stroke = ABMAP_PINTOP;
  EXPECT_FALSE(switchAirMap(&stroke, ABMAP_LINEAR, false));
  EXPECT_EQ(stroke, ABMAP_LINEAR);
  EXPECT_EQ(airMapBuildCount(), n);
  EXPECT_TRUE(switchAirMap(nullptr, ABMAP_CIRCLE, false));  // no stroke: still rebuilds
  EXPECT_EQ(airMapTableKind(), ABMAP_CIRCLE);
  EXPECT_EQ(airMapBuildCount(), n + 1);
  EXPECT_TRUE(switchAirMap(&stroke, ABMAP_CIRCLE, true));
  EXPECT_EQ(airMapBuildCount(), n + 2);
  // A recorded value outside the enumeration switches to the linear map.
  EXPECT_TRUE(switchAirMap(&stroke, static_cast<eAirMap>(200), false));
  EXPECT_EQ(stroke, ABMAP_LINEAR);
  EXPECT_EQ(airMapTable()[2047], 0);
}

TEST(PenGamma, LookupAndKernel) {
  buildPenGammaTable(2.0f);
  EXPECT_EQ(penGammaLookup(0), 0);
  EXPECT_EQ(penGammaLookup(0xFF0000), 255 * penGammaTable()[2047]);
  EXPECT_EQ(penGammaTable()[2047], 65536);
  EXPECT_NEAR(penGammaLookup(0xFF0000 / 2) / 65536.0, 255 * 0.25, 0.5);
  EXPECT_EQ(penGammaLookup(-5), 0);  // never below the table
  EXPECT_EQ(penGammaLookup(0x7FFFFFFF), 255 * 65536);

  // Darken: a mid grey becomes darker at full weight and stays at weight 0.
  sBGRA p{128, 128, 128, 255};
  putPixelLightnessGamma(&p, 0, 255);
  EXPECT_LT(p.r, 100);
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(p.a, 255);
  sBGRA q{128, 128, 128, 255};
  putPixelLightnessGamma(&q, 0, 0);
  EXPECT_EQ(q.r, 128);
  buildPenGammaTable(1.0f);
  sBGRA r{40, 90, 200, 255};
  putPixelLightnessGamma(&r, 0, 255);
  EXPECT_NEAR(r.r, 200, 1);
  EXPECT_NEAR(r.b, 40, 1);
}

}  // namespace
}  // namespace vg
