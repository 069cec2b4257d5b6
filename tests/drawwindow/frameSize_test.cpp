#include "drawwindow/frameSize.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

SFrameFit fitOf(sSize paper, Single zoom) {
  SFrameFit f;
  f.current = {100, 50, 300, 200};
  f.paper = paper;
  f.zoom = zoom;
  f.frameX = f.frameY = 4;
  f.captionY = 20;
  f.paletteWidth = 210;
  f.main.client = {1600, 1000};
  f.main.statusBarVisible = true;
  f.main.statusBarTop = 960;
  f.main.statusBarHeight = 20;
  return f;
}

TEST(FrameSize, FitsTheZoomedPaperUpToTheMainWindowsLimits) {
  Integer counter = 3;
  SFrameFit f = fitOf({400, 300}, 0.5f);
  auto b = fitFrame(f, counter);
  ASSERT_TRUE(b);
  // Without mv the position stays; paper 200 x 150 plus frame, caption and 24.
  EXPECT_EQ(*b, (sBox{100, 50, 200 + 8 + 24, 150 + 8 + 20 + 24}));
  EXPECT_EQ(counter, 3);
  // Visible scroll bars add their thickness.
  f.hBarVisible = f.vBarVisible = true;
  EXPECT_EQ(*fitFrame(f, counter), (sBox{100, 50, 232 + 16, 202 + 16}));
  // A paper larger than the workspace is limited: width by the client less one border and
  // the vertical bar, height by the status bar's top less border and horizontal bar.
  f = fitOf({5000, 5000}, 1.0f);
  EXPECT_EQ(*fitFrame(f, counter), (sBox{100, 50, 1600 - 4 - 16, 960 - 4 - 16}));
  // Hiding the status bar moves the height limit to the client's height; a control bar
  // takes its height.
  f.main.statusBarVisible = false;
  EXPECT_EQ(fitFrame(f, counter)->h, 1000 - 4 - 16);
  f.main.controlBarVisible = true;
  f.main.controlBarHeight = 30;
  EXPECT_EQ(fitFrame(f, counter)->h, 1000 - 4 - 16 - 30);
}

TEST(FrameSize, NewWindowsCascadeOnADiagonal) {
  struct Case {
    Integer counter, children;
    TPoint pos;
    Integer after;
  };
  // clang-format off
  const Case cases[] = {
      {4, 1, {210, 0}, 1},          // children mod 6 = 1: back to the first position
      {4, 7, {210, 0}, 1},
      {0, 2, {210, 0}, 1},
      {2, 3, {210 + 48, 48}, 3},
      {6, 4, {210 + 144, 144}, 0},  // past 6 the counter starts again
  };
  // clang-format on
  for (const Case& c : cases) {
    SFrameFit f = fitOf({100, 100}, 1.0f);
    f.mv = true;
    f.mdiChildCount = c.children;
    Integer counter = c.counter;
    const auto b = fitFrame(f, counter);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pos(), c.pos) << c.counter << " " << c.children;
    EXPECT_EQ(counter, c.after) << c.counter << " " << c.children;
  }
}

TEST(FrameSize, AWindowNotInItsNormalStateOnlyAdvancesTheCascade) {
  SFrameFit f = fitOf({100, 100}, 1.0f);
  f.normalState = false;
  Integer counter = 6;
  EXPECT_FALSE(fitFrame(f, counter));
  EXPECT_EQ(counter, 0);
  EXPECT_FALSE(fitFrame(f, counter));
  EXPECT_EQ(counter, 1);
  f.force = true;
  EXPECT_TRUE(fitFrame(f, counter));
  EXPECT_EQ(counter, 1);
}

TEST(FrameSize, MoveInsideWorkspaceMovesLeftAndUpButNotPastZero) {
  SMainFrameMetrics m;
  m.client = {800, 600};
  m.edgeX = m.edgeY = 2;
  m.statusBarVisible = true;
  m.statusBarHeight = 20;
  EXPECT_EQ(moveInsideWorkspace({100, 100, 300, 200}, m), (sBox{100, 100, 300, 200}));
  EXPECT_EQ(moveInsideWorkspace({600, 500, 300, 200}, m), (sBox{498, 378, 300, 200}));
  EXPECT_EQ(moveInsideWorkspace({50, 30, 900, 700}, m), (sBox{0, 0, 900, 700}));
  m.statusBarVisible = false;
  EXPECT_EQ(moveInsideWorkspace({600, 500, 300, 200}, m).y, 398);
}

}  // namespace
}  // namespace vg
