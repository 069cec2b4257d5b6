/*
 * Drives a selection manager through its event calls and reads the result back as per-pixel
 * answers and small preview images, then checks how the dashed outline is drawn. SelectOn takes no
 * slot number and answers for the active slot, so a test that stocks a selection into another slot
 * activates that slot before asking. The outline needs its position and its segments set before
 * PutRegion, and a recording context stands in for the screen.
 */
#include "layers/selectMng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace vg {
namespace {

TEST(SelectMng, PreviewsFitFortyEightPixels) {
  struct Case {
    // The longer side becomes 48 and the other is scaled and gets one more: 480 * 48 / 640 = 36,
    // plus 1 is 37. In a square the width takes the extra pixel.
    Integer w, h, pw, ph;
  } cases[] = {{640, 480, 48, 37}, {480, 640, 37, 48}, {100, 100, 49, 48}};
  for (const Case& c : cases) {
    TSelectMng sm(c.w, c.h);
    EXPECT_EQ(sm.SelectPreview(0)->Width(), c.pw);
    EXPECT_EQ(sm.SelectPreview(0)->Height(), c.ph);
    EXPECT_EQ(sm.SelectPreview(0)->seekPixel(0, 0)->word(), 0xFFFFFFFFu);
  }
}

TEST(SelectMng, ARectangleReplacesTheSlotWhateverTheMode) {
  TSelectMng sm(100, 80);
  ASSERT_TRUE(sm.EventSelectAll(0));
  // The corners come in reversed order and still give x 10 to 49 and y 20 to 39. After selecting
  // everything, a real add would leave every pixel on.
  ASSERT_TRUE(sm.EventSelectRect(0, 50, 40, 10, 20, BM_ADD));
  EXPECT_FALSE(sm.SelectDisabled(0));
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 100; ++x)
      ASSERT_EQ(sm.SelectOn(x, y), x >= 10 && x < 50 && y >= 20 && y < 40) << x << "," << y;
  EXPECT_EQ(sm.SelectPreview(0)->seekPixel(0, 0)->word(), 0xFF000000u);
  ASSERT_TRUE(sm.EventSelectDisabled(0));
  EXPECT_TRUE(sm.SelectDisabled(0));
  EXPECT_FALSE(sm.SelectOn(20, 30));
  EXPECT_FALSE(sm.SelectOn(-5, 500));
}

TEST(SelectMng, ActiveSlotsStockingAndResize) {
  TSelectMng sm(40, 30);
  // Slot 5 has not been set up, so the request is ignored and slot 0 stays active.
  sm.EventSelectActive(5);
  EXPECT_EQ(sm.ActiveSelect(), 0u);
  sm.EventSelectRect(0, 0, 0, 10, 10, BM_EQL);
  // Stocking moves the selection into the next new slot, here 1, and leaves slot 0 disabled.
  ASSERT_TRUE(sm.EventSelectStock(0));
  EXPECT_EQ(sm.MaxSelect(), 1u);
  EXPECT_TRUE(sm.SelectDisabled(0));
  EXPECT_FALSE(sm.SelectDisabled(1));
  sm.EventSelectActive(1);
  EXPECT_TRUE(sm.SelectOn(5, 5));
  for (int i = 2; i < kSelectSlots; ++i) ASSERT_TRUE(sm.EventSelectStock(0)) << i;
  EXPECT_EQ(sm.MaxSelect(), 31u);
  EXPECT_FALSE(sm.EventSelectStock(0));  // no slot 32
  EXPECT_EQ(sm.MaxSelect(), 31u);

  sm.EventSelectActive(1);
  sm.Resize(60, 50);
  EXPECT_TRUE(sm.SelectDisabled(1));
  EXPECT_EQ(sm.SelectImage()->Width(), 60);
  EXPECT_FALSE(sm.SelectOn(5, 5));
}

TEST(SelectMng, ShapesAndAPolygonWithExactlyItsPoints) {
  TSelectMng sm(100, 100);
  std::vector<TPoint> pts;
  for (int i = 0; i < 32; ++i) {
    const double a = i * 6.283185307179586 / 32;
    pts.push_back({50 + Integer(40 * std::cos(a)), 50 + Integer(40 * std::sin(a))});
  }
  ASSERT_TRUE(sm.EventSelectPoly(0, pts.data(), Integer(pts.size()), BM_EQL));
  EXPECT_TRUE(sm.SelectOn(50, 50));
  EXPECT_FALSE(sm.SelectOn(2, 2));
  ASSERT_TRUE(sm.EventSelectCircle(0, 20, 20, 5, BM_EQL));
  EXPECT_TRUE(sm.SelectOn(20, 20));
  EXPECT_FALSE(sm.SelectOn(50, 50));
  ASSERT_TRUE(sm.EventSelectLine(0, 10, 80, 90, 80, 4, BM_EQL));
  EXPECT_TRUE(sm.SelectOn(50, 80));
  EXPECT_FALSE(sm.EventSelectRect(7, 0, 0, 1, 1, BM_EQL));  // slot not set up
}

// Records what the ants draw.
struct RecordingContext : platform::DrawContext {
  // Keyed by (x, y), so a pixel drawn twice counts once and keeps its last colour.
  std::map<std::pair<Integer, Integer>, Cardinal> pixels;
  int lines = 0;
  void frameRect(const sRect&, Cardinal) override {}
  void polygon(const TPoint*, int, Cardinal) override {}
  void setTextColor(Cardinal) override {}
  void drawText(const platform::DisplayFont*, const sRect&, std::string_view, Cardinal) override {}
  void setPixel(Integer x, Integer y, Cardinal c) override { pixels[{x, y}] = c; }
  void line(TPoint, TPoint, Cardinal) override { ++lines; }
};

TEST(Ants, TheDashIsThreeWhiteTwoBlackAndMarches) {
  TAnts ants;
  RecordingContext none;
  ants.PutRegion(&none, 0);
  EXPECT_TRUE(none.pixels.empty());  // GetRegion leaves nothing to draw
  ants.GetRegion(nullptr);
  EXPECT_EQ(ants.segmentCount(), 0);

  ants.SetPosition(0, 0, 0, 9);  // zoom 9: ten pixels per segment
  ants.setSegments({{0, 0, true}}, 10, 10);
  for (Cardinal cn : {0u, 1u, 4u}) {
    RecordingContext dc;
    ants.PutRegion(&dc, cn);
    // The size is checked before the colours are read, because operator[] below adds a zero entry
    // for a missing pixel and that would pass for black.
    ASSERT_EQ(dc.pixels.size(), 10u);
    for (Integer j = 0; j < 10; ++j) {
      const Cardinal want = (j + cn) % 5 < 3 ? 0x00FFFFFFu : 0u;
      EXPECT_EQ((dc.pixels[{0, j}]), want) << "cn " << cn << " j " << j;
    }
  }
  // A column segment at the right edge steps one pixel in; rotated views draw row segments as
  // lines and skip column segments.
  ants.SetPosition(3, 4, 0, 1);
  ants.setSegments({{10, 2, false}, {10, 5, true}}, 10, 10);
  RecordingContext dc;
  ants.PutRegion(&dc, 0);
  EXPECT_TRUE(dc.pixels.count({13, 6}));
  // 3 + 10 - 1 = 12 across and 4 + 5 = 9 down.
  EXPECT_TRUE(dc.pixels.count({12, 9}));
  ants.SetPosition(0, 0, 0.5f, 1);
  RecordingContext rot;
  ants.PutRegion(&rot, 0);
  EXPECT_EQ(rot.lines, 2);
  EXPECT_TRUE(rot.pixels.empty());
}

}  // namespace
}  // namespace vg
