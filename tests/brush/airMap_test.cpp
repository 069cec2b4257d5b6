#include "brush/airMap.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each map's shared table holds what building it gives; a map outside the enumeration reads
// (and is stored as) the linear one.
TEST(AirMap, SharedTablesAndSwitch) {
  std::vector<Integer> t(kAirMapSize);
  for (Integer m = 0; m < ABMAP_MAX_NUM; ++m) {
    buildAirMapTable(static_cast<eAirMap>(m), t.data());
    ASSERT_TRUE(std::equal(t.begin(), t.end(), airMapTable(static_cast<eAirMap>(m)))) << m;
  }
  EXPECT_EQ(airMapTable(static_cast<eAirMap>(200)), airMapTable(ABMAP_LINEAR));
  eAirMap stroke = ABMAP_PINTOP;
  switchAirMap(&stroke, ABMAP_CIRCLE);
  EXPECT_EQ(stroke, ABMAP_CIRCLE);
  switchAirMap(nullptr, ABMAP_FLAT90);  // no stroke: nothing stored
  EXPECT_EQ(stroke, ABMAP_CIRCLE);
  // A recorded value outside the enumeration switches to the linear map.
  switchAirMap(&stroke, static_cast<eAirMap>(200));
  EXPECT_EQ(stroke, ABMAP_LINEAR);
}

TEST(PenGamma, LookupAndKernel) {
  TPenGammaTable g;
  buildPenGammaTable(2.0f, g);
  EXPECT_EQ(penGammaLookup(g.data(), 0), 0);
  EXPECT_EQ(penGammaLookup(g.data(), 0xFF0000), 255 * g[2047]);
  EXPECT_EQ(g[2047], 65536);
  EXPECT_NEAR(penGammaLookup(g.data(), 0xFF0000 / 2) / 65536.0, 255 * 0.25, 0.5);
  EXPECT_EQ(penGammaLookup(g.data(), -5), 0);  // never below the table
  EXPECT_EQ(penGammaLookup(g.data(), 0x7FFFFFFF), 255 * 65536);

  // Darken through the current surface's curve: a mid grey becomes darker at full weight and
  // stays at weight 0.
  TPenSurface surf;
  surf.penGamma = g.data();
  {
    const PenSurfaceScope scope(surf);
    sBGRA p{128, 128, 128, 255};
    putPixelLightnessGamma(&p, 0, 255);
    EXPECT_LT(p.r, 100);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.a, 255);
    sBGRA q{128, 128, 128, 255};
    putPixelLightnessGamma(&q, 0, 0);
    EXPECT_EQ(q.r, 128);
  }
  // No curve: the identity.
  sBGRA r{40, 90, 200, 255};
  putPixelLightnessGamma(&r, 0, 255);
  EXPECT_NEAR(r.r, 200, 1);
  EXPECT_NEAR(r.b, 40, 1);
  EXPECT_EQ(penGammaLookup(nullptr, 0xFF0000), 255 * identityPenGamma()[2047]);
  // A bad exponent builds the identity.
  buildPenGammaTable(-1.0f, g);
  EXPECT_TRUE(std::equal(g.begin(), g.end(), identityPenGamma()));
}

}  // namespace
}  // namespace vg
