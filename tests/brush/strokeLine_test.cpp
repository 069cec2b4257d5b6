// The classic dab line: stroke starts, midpoint smoothing, the dab interval running on across
// segments, unit and half steps, the water-colour start colour, the blur window bound, and
// damaged points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/vtc.h"

namespace vg {
namespace {

TEST(StrokeLine, StartAndMidpointSmoothing) {
  TStroke s;
  TMTC img(8, 8);
  s.m_penCount = 9;
  s.m_penProgress = 3;
  s.m_penPutCount = 2;
  s.updtRangeAll = {0, 50, 0, 50};
  s.initBeginStroke(&img, 0, 0, 0.7f, 0xFF102030u);
  EXPECT_EQ(s.m_penCount, 0);
  EXPECT_EQ(s.m_penProgress, 0);
  EXPECT_EQ(s.m_penPutCount, 0u);
  EXPECT_EQ(s.updtRangeAll.x0, 65535);
  EXPECT_EQ(s.ActiveLayerBg().word(), 0xFF102030u);
  for (const SStrokeData& d : s.strokeData) EXPECT_EQ(d.p, 0);  // pressure 0 whatever given
  s.AddStroke(4, 0, 1);
  s.AddStroke(8, 0, 1);
  SStrokeData a, b;
  s.getSD(a, 1);
  s.getSD(b, 2);
  EXPECT_EQ(a.x, 5);
  EXPECT_EQ(b.x, 2);
  EXPECT_EQ(a.p, 0.75f);
  // Raw points stay as they came; the first generation's start shifts the samples only.
  s.m_bRawPoint = true;
  s.InitBeginStrokeOld(&img, 1, 2, 1, 0, 10, 20);
  s.AddStroke(4, 0, 1);
  s.getSD(a, 1);
  EXPECT_EQ(a.x, 11);
  EXPECT_EQ(a.y, 22);
}

struct LineCase {
  const char* name;
  Single x1, y1, x2, y2;
  Single width;
  Integer steps;  // unit steps taken (half steps counted)
};

// Steps along the longer axis: Trunc of its length + 1, doubled for pens under 2 px; a
// zero-length segment takes one.
TEST(StrokeLine, StepsAlongTheLongerAxis) {
  const LineCase cases[] = {
      {"x major", 0, 0, 10, 3, 20, 11},    {"y major", 5, 5, 7, -4.5f, 20, 10},
      {"zero", 4, 4, 4, 4, 20, 1},         {"fraction", 0, 0, 0.6f, 0.2f, 20, 1},
      {"thin pen", 0, 0, 10, 0, 1.5f, 22},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStroke s;
    s.SetPenWidth(c.width);
    TMTC img(40, 40);
    TChannel ch(40, 40);
    s.initBeginStroke(&img, c.x1, c.y1, 1, 0);
    s.DrawLine(c.x1, c.y1, 1, c.x2, c.y2, 1, &img, &ch, nullptr, LM_STD);
    EXPECT_EQ(s.m_penCount, c.steps);
  }
}

// Width 20 without size by pressure puts a dab on every third step of the stroke, counting on
// across segments: six one-step segments far apart get dabs at the first and the fourth.
TEST(StrokeLine, PenDabsEveryThirdStepAcrossSegments) {
  TStroke s;
  s.SetPenWidth(20);
  s.SetPenIfSize(false);
  EXPECT_EQ(s.dabInterval(1, 1), 3);
  TMTC img(400, 50);
  TChannel ch(400, 50);
  s.initBeginStroke(&img, 25, 25, 1, 0);
  for (int i = 0; i < 6; ++i) {
    const Single x = 25.0f + 60.0f * Single(i);
    s.DrawLine(x, 25, 1, x, 25, 1, &img, &ch, nullptr, LM_STD);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*ch.at(25 + 60 * i, 25), (i % 3 == 0) ? 255 : 0) << i;
  // The intervals by mode.
  s.SetDrawMode(DM_ERASE);
  EXPECT_EQ(s.dabInterval(1, 1), 6);
  s.SetDrawMode(DM_WC);
  EXPECT_EQ(s.dabInterval(1, 1), 2);
  s.SetDrawMode(DM_BLUR2);
  EXPECT_EQ(s.dabInterval(1, 1), 6);
  s.SetDrawMode(DM_AIRBRUSH);
  EXPECT_EQ(s.dabInterval(1, 1), 1);
}

// Water colour starts from the 11 x 11 mean around the start, clamped into a small image, and
// moves its first blend colour towards the draw colour by 255 - effect.
TEST(StrokeLine, WaterColourStartColour) {
  TMTC img(4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) img.seekPixel(x, y)->setWord(x < 2 ? 0xFF000000u : 0xFFF0F0F0u);
  struct Case {
    Single effect;
    Cardinal blend;
  } const cases[] = {{100, 0}, {0, 0x00FF0000u}};
  for (const Case& c : cases) {
    TStroke s;
    s.SetDrawMode(DM_WC);
    s.SetDrawColor(0x00FF0000u);
    s.SetPenEffect(c.effect);
    s.initBeginStroke(&img, 1.5f, 1.5f, 1, 0);
    // Columns -4..6 around x 1 clamp to 0 0 0 0 0 0 1 2 3 3 3: six of eleven dark.
    const Byte mean = Byte(0xF0 * 5 * 11 / 121);
    EXPECT_EQ(s.WCWork().firstCol.r, mean);
    EXPECT_EQ(s.WCWork().penCol.G, Single(mean));
    const sBGRA b = s.WCWork().blendCol[0];
    if (c.blend == 0)
      EXPECT_EQ(b.r, mean);
    else
      EXPECT_EQ((b.word() & 0xFFFFFF), c.blend);
  }
}

// A blur effect from a damaged recording is taken as 100 %: it draws what 100 % draws, at once.
TEST(StrokeLine, BlurEffectBoundedAndFarPointsDropped) {
  auto blurred = [](Single effect) {
    TStroke s;
    s.SetDrawMode(DM_BLUR);
    s.SetPenWidth(12);
    s.SetPenEffect(effect);
    CBlockVMTC layer(64, 64);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x)
        layer.setPixel(x, y, (x * 37 + y * 11) % 5 ? 0xFF204080u : 0xFFFFFFFFu);
    TMTC img(64, 64);
    img.fillAll(0xFF000000u);
    TChannel ch(64, 64);
    s.initBeginStroke(&img, 20, 30, 1, 0);
    s.DrawLine(20, 30, 1, 40, 32, 1, &img, &ch, &layer, LM_STD);
    std::vector<Cardinal> v;
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) v.push_back(img.getColor(x, y));
    return v;
  };
  EXPECT_EQ(blurred(65535), blurred(100));
  // A point 10^9 px away or not finite: nothing drawn, nothing counted.
  TStroke s;
  s.SetPenWidth(5);
  TMTC img(32, 32);
  TChannel ch(32, 32);
  s.initBeginStroke(&img, 10, 0, 1, 0);
  s.DrawLine(10, 0, 1, 1.0e9f, 0, 1, &img, &ch, nullptr, LM_STD);
  s.DrawLine(10, 0, 1, 12, std::nanf(""), 1, &img, &ch, nullptr, LM_STD);
  EXPECT_EQ(s.m_penCount, 0);
  EXPECT_EQ(*ch.at(10, 0), 0);
}

}  // namespace
}  // namespace vg
