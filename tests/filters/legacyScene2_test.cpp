// The second generation's lighting and floor: a point light's reach, dark warm and spot lights
// at height 0, the ambient level, the plane's horizon and the floor without its textures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/TrueCnvs.h"
#include "document/filterRecords.h"
#include "filters/legacy/legacyScene2.h"
#include "filters/legacyFilterOps.h"
#include "legacyFixture.h"

namespace vg::test {
namespace {

SFltLight light(Integer kind, Single posx, Single posy, Integer posz, Integer range) {
  SFltLight l;
  clearFltLight(l);
  l.kind = kind;
  l.power = 100;
  l.color = sBGRA::fromWord(0xFFFFFFFFu);
  l.range = range;
  l.posx = posx;
  l.posy = posy;
  l.posz = posz;
  l.theta = 0.3f;
  l.phi = 0.4f;
  l.wide = 50;
  return l;
}

TEST(LegacyScene2, APointLightAddsItsColourAtItsPositionAndNothingAtItsRange) {
  LegacyDoc d(10, 10);
  d.fill(0xFF000000u);
  // At (5, 5), height 0, reach 10 * 20 / 100 = 2 pixels; the ambient white at 100 adds nothing.
  const SFltLight l = light(flkPoint, 0.5f, 0.5f, 0, 20);
  ASSERT_TRUE(lightingKernel2(d.copy(), d.layer(), nullptr, &l, 1, 0xFFFFFF, 100));
  EXPECT_EQ(d.img().getColor(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(d.img().getColor(7, 5), 0xFF000000u);
  EXPECT_EQ(d.img().getColor(0, 0), 0xFF000000u);
  const Cardinal near = d.img().getColor(6, 5) & 0xFF;
  EXPECT_GT(near, 0u);
  EXPECT_LT(near, 255u);
}

TEST(LegacyScene2, WarmAndSpotLightsAtHeightZeroLightNothing) {
  for (Integer kind : {Integer(flkWarm), Integer(flkSpot)}) {
    LegacyDoc d(12, 12);
    d.fill(0xFF404040u);
    const SFltLight l = light(kind, 0.5f, 0.5f, 0, 100);
    ASSERT_TRUE(lightingKernel2(d.copy(), d.layer(), nullptr, &l, 1, 0xFFFFFF, 100));
    for (Cardinal p : d.pixels()) ASSERT_EQ(p, 0xFF404040u);
  }
  // Above the layer they light it.
  LegacyDoc d(12, 12);
  d.fill(0xFF404040u);
  const SFltLight l = light(flkSpot, 0.5f, 0.5f, 30, 200);
  ASSERT_TRUE(lightingKernel2(d.copy(), d.layer(), nullptr, &l, 1, 0xFFFFFF, 100));
  EXPECT_GT(d.img().getColor(6, 6) & 0xFF, 0x40u);
}

TEST(LegacyScene2, TheAmbientLevelKeepsOrDarkensUnlitPixels) {
  LegacyDoc keep(6, 6);
  keep.fillOpaqueRandom(3, 0xFF000000u);
  const auto before = keep.pixels();
  const SFltLight far = light(flkPoint, 50.0f, 50.0f, 0, 1);
  ASSERT_TRUE(lightingKernel2(keep.copy(), keep.layer(), nullptr, &far, 1, 0xFFFFFF, 100));
  EXPECT_TRUE(keep.pixels() == before);
  LegacyDoc dark(6, 6);
  dark.fillOpaqueRandom(3, 0xFF000000u);
  ASSERT_TRUE(lightingKernel2(dark.copy(), dark.layer(), nullptr, &far, 1, 0xFFFFFF, 0));
  for (Cardinal p : dark.pixels()) ASSERT_EQ(p, 0xFF000000u);
  // No lights, or values that are not finite: refused.
  EXPECT_FALSE(lightingKernel2(dark.copy(), dark.layer(), nullptr, nullptr, 1, 0, 100));
  SFltLight bad = far;
  bad.posx = std::nanf("");
  EXPECT_FALSE(lightingKernel2(dark.copy(), dark.layer(), nullptr, &bad, 1, 0, 100));
}

TEST(LegacyScene2, HorizonPointsTakeTheSkyAtTheFarLimit) {
  CInfinitePlane plane;
  ASSERT_TRUE(plane.Initialize(20, 15, 30));
  EXPECT_EQ(plane.m_maxnear, 8u);
  TMTC floor(8, 8), sky(8, 8);
  plane.SetCamera(10, 5, 10, 0.2, 0, 0);
  plane.SetHeadingPitch(20, 50, &floor, &sky);
  // Pitch 0: row 8 of 16 grid rows lies on the horizon (sy = 0).
  const std::size_t at = std::size_t(8 * plane.m_bx + 3);
  EXPECT_EQ(plane.m_texindex[at], 1);
  EXPECT_EQ(plane.m_morphv[at], -1073741824.0);
  EXPECT_EQ(plane.m_morphz[at], double(plane.m_maxfar));
  // Rows of positive b (sy > 0 at pitch 0) take the sky, the others the floor.
  EXPECT_EQ(plane.m_texindex[std::size_t(12 * plane.m_bx + 3)], 1);
  EXPECT_EQ(plane.m_texindex[std::size_t(2 * plane.m_bx + 3)], 0);
}

TEST(LegacyScene2, AFloorOfVersionZeroWithoutItsSkyLeavesTheLayer) {
  LegacyDoc d(16, 12);
  d.fillOpaqueRandom(8);
  const auto before = d.pixels();
  TMTC floor(8, 8);
  SFltFloor f;
  initFltFloor(f);
  f.sfloor.z = 100;
  f.sfloor.eye2scr = 100;
  f.stex[0].tc = &floor;
  CBlockVMTC* work = nullptr;
  EXPECT_TRUE(eventFilterFloor2(d.doc.paper.get(), d.doc.flow(), 0, work, false, f));
  EXPECT_TRUE(d.pixels() == before);
  // With both textures it paints, the same every time.
  TMTC sky(8, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) {
      floor.seekPixel(x, y)->setWord((x + y) % 2 ? 0xFF2040E0u : 0xFFE04020u);
      sky.seekPixel(x, y)->setWord(0xFF80C0F0u);
    }
  f.stex[1].tc = &sky;
  f.sfloor.y = 30;
  f.sfloor.alpha = 100;
  ASSERT_TRUE(eventFilterFloor2(d.doc.paper.get(), d.doc.flow(), 0, work, false, f));
  const auto once = d.pixels();
  EXPECT_FALSE(once == before);
  LegacyDoc e(16, 12);
  e.fillOpaqueRandom(8);
  ASSERT_TRUE(eventFilterFloor2(e.doc.paper.get(), e.doc.flow(), 0, work, false, f));
  EXPECT_TRUE(e.pixels() == once);
  f.sfloor.head = std::nanf("");
  EXPECT_FALSE(eventFilterFloor2(e.doc.paper.get(), e.doc.flow(), 0, work, false, f));
}

}  // namespace
}  // namespace vg::test
