/*
 * Checks point correction on its own, then whole strokes through a manager, a pen and a 200 x 200
 * image. The stroke tests share a fixture that feeds one two-point segment at a time and compares
 * the number of dabs, the last position, the update box or a pixel with values worked out by hand.
 */
#include "brush/strokeMngr4.h"

#include <gtest/gtest.h>

#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"

namespace vg {
namespace {

TEST(Correct, AveragedAndRawSegments) {
  CCorrect c;
  SStrokeData p0, p1;
  EXPECT_FALSE(c.add({1, 1, 1}));  // not started
  ASSERT_TRUE(c.start());
  c.add({0, 0, 0.8f});
  c.add({4, 0, 1});
  // Averaged: from the pen-down point (pressure 0) to the midpoint with the first move.
  ASSERT_TRUE(c.getP0(p0));
  ASSERT_TRUE(c.getP1(p1));
  EXPECT_EQ(p0.x, 0);
  EXPECT_EQ(p0.p, 0);
  EXPECT_EQ(p1.x, 2);
  // The mean of 0 and 1. The 0.8 given at pen-down plays no part, or this would be 0.9.
  EXPECT_EQ(p1.p, 0.5f);
  EXPECT_TRUE(c.setType(corRaw));
  ASSERT_TRUE(c.getP1(p1));
  EXPECT_EQ(p1.x, 4);
  EXPECT_FALSE(c.getData(p1, 3));
  EXPECT_TRUE(c.setType(corMaxNum));
  EXPECT_FALSE(c.getP0(p0));
}

// stroke is declared before pen and mngr because both take its address; members are built in this
// order and destroyed in reverse, so stroke outlives them.
struct MngrTest : ::testing::Test {
  TStroke stroke;
  CPenRender pen{&stroke, false};
  CStrokeMngr mngr{&stroke, &pen};
  TMTC image{200, 200};
  TChannel alpha{200, 200};
  TPenSurface surface;
  MngrTest() {
    image.fillAll(0x00FFFFFF);
    stroke.setFgCol(0x00FF0000);
    // Raw points make a segment run from a to b. Averaging would end it at the midpoint and change
    // the expected counts.
    mngr.setCorrection(corRaw);
  }
  void radius(Single r) {
    SPenParam p;
    initPenParam(p, r);
    pen.changePenParam(p);
  }
  // One raw segment from a to b; the dabs placed.
  Integer walk(SStrokeData a, SStrokeData b) {
    mngr.reset(0, &image, &alpha, nullptr, &stroke);
    mngr.start(a, 0);
    mngr.add(b);
    return mngr.stroker();
  }
};

TEST_F(MngrTest, UnitStepsAlongTheLongerAxis) {
  const PenSurfaceScope scope(surface);
  radius(2);
  SStrokeParam sp;
  initStrokeParam(sp);
  sp.everyFreqR = 100;  // a dab every step
  mngr.setParam(sp);
  // The longer axis spans 3, so y rises by 1/3 per step; the last position is the end point plus
  // 0.25 on both axes.
  EXPECT_EQ(walk({10, 10, 1}, {13, 11, 1}), 3);
  EXPECT_FLOAT_EQ(mngr.LastPos().x, 13.25f);
  EXPECT_FLOAT_EQ(mngr.LastPos().y, 11.25f);
  // Half a unit still gets one step: 10.5 + 0.25 = 10.75.
  EXPECT_EQ(walk({10, 10, 1}, {10.5f, 10, 1}), 1);
  EXPECT_FLOAT_EQ(mngr.LastPos().x, 10.75f);
  // Zero length: nothing, progress unchanged.
  stroke.setPenProgress(0);
  EXPECT_EQ(walk({10, 10, 1}, {10, 10, 1}), 0);
  EXPECT_EQ(stroke.PenProgress(), 0);
  sBox box;
  walk({10, 10, 1}, {20, 10, 1});
  mngr.getUpdateAllBox(box);
  EXPECT_EQ(box.x % 2, 0);
  EXPECT_LE(box.x, 10 - 2 - 2);
  EXPECT_GE(box.x + box.w, 20 + 2 + 2);
}

TEST_F(MngrTest, DabIntervalAndDensity) {
  const PenSurfaceScope scope(surface);
  SStrokeParam sp;
  initStrokeParam(sp);
  sp.spacing = 100;  // 0.1 of the radius
  sp.enbPrsRadius = 0;
  mngr.setParam(sp);
  radius(30);
  // 0.1 x 30 puts dabs 3 units apart, so 9 steps give 3.
  EXPECT_EQ(walk({50, 50, 1}, {59, 50, 1}), 3);  // every third step
  // Radius 30 is now below everyFreqR, so the spacing no longer thins the dabs.
  sp.everyFreqR = 40;
  mngr.setParam(sp);
  EXPECT_EQ(walk({50, 50, 1}, {59, 50, 1}), 9);
  // highDensityR 10: radius 0.5 triples the steps, radius 5 doubles them.
  sp.everyFreqR = 100;
  sp.highDensityR = 10;
  mngr.setParam(sp);
  radius(0.5f);
  // 4 units x 3 steps, with a dab at each.
  EXPECT_EQ(walk({50, 50, 1}, {54, 50, 1}), 12);
  radius(5);
  EXPECT_EQ(walk({50, 50, 1}, {54, 50, 1}), 8);
  // Spacing 0 still steps and paints.
  sp = {};
  initStrokeParam(sp);
  sp.spacing = 0;
  mngr.setParam(sp);
  radius(3);
  EXPECT_EQ(walk({50, 50, 1}, {60, 50, 1}), 10);
  EXPECT_NE(image.getColor(55, 50), 0x00FFFFFFu);
}

TEST_F(MngrTest, FarPointsReturnAtOnce) {
  const PenSurfaceScope scope(surface);
  radius(2);
  // Unit steps would number about a billion here.
  EXPECT_EQ(walk({10, 10, 1}, {1.0e9f, 0, 1}), 0);
  EXPECT_EQ(mngr.PenCount(), 0);
}

}  // namespace
}  // namespace vg
