// The marching ants: outlines at zooms, agreement with the reference on random views, scrolls
// against full rebuilds, the stripes and their phase, and the caret's blink.
#include "view/marchingAnts.h"

#include <gtest/gtest.h>

#include <random>

#include "view/viewGeometry.h"

namespace vg {
namespace {

// A selection of paper pixels (level 0 only; the levels halve it by taking every other pixel).
struct Selection final : IAntsSelection {
  sSize size;
  // One byte per paper pixel, row by row: (x, y) lies at y * size.x + x.
  std::vector<Byte> v;
  bool visible = true;
  Selection(Integer w, Integer h) : size{w, h}, v(static_cast<std::size_t>(w * h), 0) {}
  // Writes unchecked, so the rectangle must lie wholly inside size; a later call overwrites an
  // earlier one where they overlap.
  void set(Integer x0, Integer y0, Integer w, Integer h, Byte value = 255) {
    for (Integer y = y0; y < y0 + h; ++y)
      for (Integer x = x0; x < x0 + w; ++x) v[static_cast<std::size_t>(y * size.x + x)] = value;
  }
  bool shown() const override { return visible; }
  Byte value(Integer x, Integer y, Integer level) const override {
    // Level coordinates become paper pixels before the range check: (3, 4) at level 1 reads paper
    // pixel (6, 8). Whatever falls off the paper reads as 0, which gives a selection that touches
    // the paper's edge an outline there.
    x <<= level;
    y <<= level;
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return 0;
    return v[static_cast<std::size_t>(y * size.x + x)];
  }
};

TViewGeometry view(sSize paper, sSize vp, Integer scale, Single deg = 0, bool flip = false) {
  TViewGeometry g;
  g.FPaperSize = paper;
  g.FViewportSize = vp;
  g.ChangeZoom(scale);
  g.MoveToCenter();
  g.SetViewDegree(deg);
  g.SetViewFlipHorizontal(flip);
  g.updateShift();
  return g;
}

// Adding up the bytes gives the number of outline pixels only as long as each flag is 0 or 1.
Integer count(const TMarchingAnts& a) {
  Integer n = 0;
  for (Byte b : a.flags()) n += b;
  return n;
}

TEST(MarchingAnts, OnePixelAt800And100Percent) {
  Selection sel(20, 20);
  sel.set(7, 9, 1, 1);
  TMarchingAnts ants;
  const TViewGeometry g8 = view({20, 20}, {200, 200}, 8 * kZoom100);
  ants.resize(g8.FViewportSize);
  ants.UpdateAnts(nullptr, g8.blitParams(), g8.GetImageIndex(), sel);
  // 8 * 8 less the inner 6 * 6: 64 - 36 = 28.
  EXPECT_EQ(count(ants), 28);  // the ring of an 8 x 8 block
  const TViewGeometry g1 = view({20, 20}, {200, 200}, kZoom100);
  // The same object is updated again without a resize, as both viewports are 200 x 200; a count of
  // 1 also shows that nothing of the earlier 28 flags is left.
  ants.UpdateAnts(nullptr, g1.blitParams(), g1.GetImageIndex(), sel);
  EXPECT_EQ(count(ants), 1);
  const TPoint v = g1.PaperPos2ViewPos(TPoint{7, 9}, 0);
  EXPECT_TRUE(ants.flag(v.x, v.y));
  // A hidden outline clears every flag.
  sel.visible = false;
  ants.UpdateAnts(nullptr, g8.blitParams(), g8.GetImageIndex(), sel);
  EXPECT_EQ(count(ants), 0);
}

TEST(MarchingAnts, WholeCanvasBorderOnePixelWide) {
  Selection sel(40, 30);
  sel.set(0, 0, 40, 30);
  TMarchingAnts ants;
  for (bool flip : {false, true}) {
    // The viewport is larger than the paper at 100 %, so all four sides of the border are in
    // sight.
    const TViewGeometry g = view({40, 30}, {100, 80}, kZoom100, 0, flip);
    ants.resize(g.FViewportSize);
    ants.UpdateAnts(nullptr, g.blitParams(), g.GetImageIndex(), sel);
    // Two full rows of 40 and two columns of 30 - 2 = 28, so that no corner counts twice: 136.
    EXPECT_EQ(count(ants), 2 * 40 + 2 * 28) << flip;
    const TPoint tl = g.PaperPos2ViewPos(TPoint{0, 0}, 0);
    EXPECT_TRUE(ants.flag(tl.x, tl.y)) << flip;
  }
}

TEST(MarchingAnts, AgreesWithTheReferenceOnRandomViews) {
  // The fixed seed gives the same 40 views on each run, so a failure can be repeated.
  std::mt19937 rng(24);
  Selection sel(64, 48);
  sel.set(5, 6, 30, 20);
  sel.set(40, 10, 12, 30, 200);
  sel.set(20, 30, 10, 10, 100);  // below half: unselected
  for (int i = 0; i < 40; ++i) {
    const Integer scale = kZoomTable[rng() % kZoomTable.size()];
    // The cast to int comes before the subtraction: in unsigned arithmetic 10 - 180 would wrap to
    // a huge number. The angles run from -180 to 179.
    const Single deg = static_cast<Single>(static_cast<int>(rng() % 360) - 180);
    const TViewGeometry g = view({64, 48}, {90, 70}, scale, deg, rng() % 2 == 1);
    TMarchingAnts ants;
    ants.resize(g.FViewportSize);
    ants.UpdateAnts(nullptr, g.blitParams(), g.GetImageIndex(), sel);
    std::vector<Byte> ref(90 * 70, 0);
    antsReference(ref, g.FViewportSize, {0, 0, 90, 70}, g.blitParams(), g.GetImageIndex(), sel);
    ASSERT_EQ(ants.flags(), ref) << scale << " " << deg;
  }
}

TEST(MarchingAnts, ShiftingEqualsAFullRebuild) {
  Selection sel(64, 48);
  sel.set(5, 6, 30, 20);
  sel.set(40, 10, 12, 30);
  // The last two shifts are a full viewport width and height, so no pixel of the old outline can
  // be reused.
  const TPoint shifts[] = {{3, 0}, {-7, 0}, {0, 5}, {0, -9}, {4, -6}, {-11, 13}, {90, 0}, {0, -70}};
  for (const TPoint s : shifts) {
    TViewGeometry g = view({64, 48}, {90, 70}, 2 * kZoom100, 30);
    TMarchingAnts ants;
    ants.resize(g.FViewportSize);
    ants.UpdateAnts(nullptr, g.blitParams(), g.GetImageIndex(), sel);
    // The geometry moves first: ShiftAnts takes the shift together with the parameters of the view
    // already moved.
    g.shiftCenter(s.x, s.y);
    ants.ShiftAnts(s.x, s.y, g.blitParams(), g.GetImageIndex(), sel);
    TMarchingAnts full;
    full.resize(g.FViewportSize);
    full.UpdateAnts(nullptr, g.blitParams(), g.GetImageIndex(), sel);
    EXPECT_EQ(ants.flags(), full.flags()) << s.x << " " << s.y;
  }
}

TEST(MarchingAnts, StripesAndPhase) {
  Selection sel(20, 20);
  sel.set(0, 0, 20, 20);
  // Paper, viewport and image are all 20 x 20 at 100 %, so the selection's outline is the image's
  // outermost pixels.
  const TViewGeometry g = view({20, 20}, {20, 20}, kZoom100);
  TMarchingAnts ants;
  ants.resize(g.FViewportSize);
  ants.UpdateAnts(nullptr, g.blitParams(), g.GetImageIndex(), sel);
  TMTC img(20, 20);
  img.fillAll(0xFF123456u);
  ants.DrawAnts(img, {0, 0, 20, 20}, sel);
  // Along the top row: four white, four black, …; alpha written as 0.
  for (Integer x = 0; x < 16; ++x) EXPECT_EQ(img.getColor(x, 0), x % 8 < 4 ? 0x00FFFFFFu : 0u) << x;
  EXPECT_EQ(img.getColor(5, 5), 0xFF123456u);  // inside: untouched
  ants.advance();
  ants.advance();
  ants.advance();
  ants.advance();  // half a cycle: the colours swap
  ants.DrawAnts(img, {0, 0, 20, 20}, sel);
  EXPECT_EQ(img.getColor(0, 0), 0u);
  // Four more steps make eight, the full length of a white and a black stripe, and the offset
  // wraps to 0.
  for (int i = 0; i < 4; ++i) ants.advance();
  EXPECT_EQ(ants.FAntsOffset, 0);
}

TEST(CaretBlink, DrawnOnEveryFourthTick) {
  TCaretBlink c;
  std::vector<int> drawn;
  for (int t = 1; t <= 12; ++t)
    if (c.tick(false)) drawn.push_back(t);
  // The first tick of a new blink draws, then each fourth one after it.
  EXPECT_EQ(drawn, (std::vector<int>{1, 5, 9}));
  // A held key keeps the caret drawn on every tick.
  EXPECT_TRUE(c.tick(true));
  // Tick 13 would be drawn in the usual rhythm of 1, 5, 9; this one, the 14th, is drawn only
  // because the key is held.
  EXPECT_TRUE(c.tick(true));
}

}  // namespace
}  // namespace vg
