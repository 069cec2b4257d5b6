/*
 * Checks window placement and the key and mouse state mask without a real window or keyboard. The
 * placement helpers take plain rectangles, restoring a position goes through a fake form that
 * records its moves, and the key state goes through a fake key query put into the platform hooks.
 * Those hooks and the list of held keys are global, so each case must fill the list before asking
 * for the state.
 */
#include "core/vclUtil.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vg {
namespace {

TEST(FitWindowToScreen, Table) {
  struct Case {
    TRect screen, window;
    bool moved;
    TPoint topLeft;
  };
  const TRect screen{0, 0, 1920, 1080};
  const TRect wide{-1920, -200, 1920, 1080};  // a second monitor left of and above the first
  // clang-format off
  const Case cases[] = {
      {screen, {100, 100, 500, 400}, false, {100, 100}},        // inside
      {screen, {0, 0, 1920, 1080}, false, {0, 0}},              // exactly the screen
      {screen, {1800, 100, 2200, 400}, true, {1520, 100}},      // off the right edge
      {screen, {-50, -30, 350, 270}, true, {0, 0}},             // off the top-left
      {screen, {100, 1000, 500, 1300}, true, {100, 780}},       // off the bottom
      {screen, {5000, 5000, 5400, 5300}, true, {1520, 780}},    // far away
      {screen, {-100, 50, 2000, 400}, false, {-100, 50}},       // wider than the screen: stays
      {screen, {3000, 50, 3100, 2000}, false, {3000, 50}},      // taller: stays, though outside
      {wide, {-1900, -100, -1500, 200}, false, {-1900, -100}},  // on the second monitor
      {wide, {-2000, -300, -1600, 0}, true, {-1920, -200}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x0 << "," << c.window.y0);
    // Starts at a point no row expects, so a call that returns false without writing the point
    // fails too. In the third row the window is 400 wide, so its left becomes 1920 - 400 = 1520.
    TPoint p{-1, -1};
    EXPECT_EQ(fitWindowToScreen(c.screen, c.window, p), c.moved);
    EXPECT_EQ(p, c.topLeft);
  }
}

TEST(FitWindowToScreen, VirtualScreenFallsBackToPrimarySize) {
  EXPECT_EQ(makeVirtualScreenRect(-1280, 0, 3200, 1200, 1920, 1080), (TRect{-1280, 0, 1920, 1200}));
  EXPECT_EQ(makeVirtualScreenRect(0, 0, 0, 0, 1920, 1080), (TRect{0, 0, 1920, 1080}));
  // Width and height fall back separately: the width of 2560 is kept while the zero height becomes
  // 1080.
  EXPECT_EQ(makeVirtualScreenRect(0, 0, 2560, 0, 1920, 1080), (TRect{0, 0, 2560, 1080}));
}

struct FakeForm : IFormPlacement {
  TRect screen, window;
  int sets = 0;
  TPoint set;
  TRect virtualScreenRect() const override { return screen; }
  TRect windowRect() const override { return window; }
  void setLeftTop(TPoint p) override {
    ++sets;
    set = p;
  }
};

TEST(RestoreWindowPos, MovesOnlyWhenNeeded) {
  FakeForm f;
  f.screen = {0, 0, 800, 600};
  f.window = {10, 10, 110, 110};
  EXPECT_FALSE(restoreWindowPos(f));
  EXPECT_EQ(f.sets, 0);
  // The window is 100 wide and ends at 850, past 800, so its left moves to 800 - 100 = 700.
  f.window = {750, 10, 850, 110};
  EXPECT_TRUE(restoreWindowPos(f));
  EXPECT_EQ(f.sets, 1);
  EXPECT_EQ(f.set, (TPoint{700, 10}));
}

int g_down[3];
bool fakeKeyDown(int vk) {
  for (int k : g_down)
    if (k == vk) return true;
  return false;
}

TEST(KeyMouseState, Bits) {
  struct Case {
    int keys[3];
    Integer state;
  };
  using namespace platform;
  // clang-format off
  const Case cases[] = {
      {{0, 0, 0}, 0},
      {{kVkControl, kVkRButton, 0}, 0x14},
      {{kVkShift, kVkMenu, kVkLButton}, 0x0B},
      {{kVkMButton, kVkSpace, 0}, 0x20},  // keys outside the set do not count
  };
  // clang-format on
  platform::Hooks h = platform::defaultHooks();
  h.isKeyDown = fakeKeyDown;
  platform::installHooks(h);
  for (const Case& c : cases) {
    std::copy(std::begin(c.keys), std::end(c.keys), g_down);
    EXPECT_EQ(getKeyMouseState(), c.state);
  }
  // The hooks outlive this test, so the defaults go back in before another test can see the fake
  // keys.
  platform::installHooks(platform::defaultHooks());
}

}  // namespace
}  // namespace vg
