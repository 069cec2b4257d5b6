#include "brush/penRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "core/vtc.h"
#include "support/hooks.h"
#include "support/rng.h"
#include "support/seenWeights.h"

namespace vg {
namespace {

// Mostly the colour (red 0xFF): the profile leaves the centre a little under full weight.
bool mostlyRed(Cardinal c) { return (c >> 16 & 0xFF) == 0xFF && (c & 0xFF) < 0x20; }

// A surface that counts the 8-bit puts and otherwise forwards.
int g_puts1 = 0;
void countPut1(PByte dst, Integer x, Integer y, Cardinal v, Cardinal w) {
  ++g_puts1;
  callSetPixel1(dst, x, y, v, w);
}

struct RenderTest : ::testing::Test {
  TStroke stroke;
  CPenRender pen{&stroke, false};
  TPenSurface surface;
  RenderTest() {
    SGradeMapParam g;
    initGradeMapParam(g);
    g.mapType = GMAP_CIRCLE;
    pen.changeGradeParam(g);
  }
};

TEST_F(RenderTest, StandardDabAndTinyRadius) {
  const PenSurfaceScope scope(surface);
  TMTC img(20, 20);
  img.fillAll(0x00FFFFFF);
  ASSERT_TRUE(pen.render(&img, {10, 10, 1}, 3, 0xFFFF0000));
  EXPECT_TRUE(mostlyRed(img.getColor(10, 10)));  // centre in the colour
  EXPECT_EQ(img.getColor(2, 2), 0x00FFFFFFu);    // outside untouched
  // Zero pressure or a dab wholly outside: nothing.
  EXPECT_FALSE(pen.render(&img, {10, 10, 0}, 3, 0xFF0000FF));
  EXPECT_FALSE(pen.render(&img, {-50, 10, 1}, 3, 0xFF0000FF));
  // A radius of 0.05 is drawn as 0.1.
  ASSERT_TRUE(pen.render(&img, {5.5f, 5.5f, 1}, 0.05f, 0xFF00FF00));
  EXPECT_EQ(pen.dab().sizeR.x, floatToFix(0.1f));
}

// The weights a position setter is handed, by pixel.
using test::gSeen;
using test::gSeenWidth;
using test::seeWeight1;
using test::seeWeight4;

// The plain chain's final puts called directly (the normal put inline, the alpha-raising put,
// the 8-bit puts) leave the bytes the setter chain leaves: random standard dabs, each drawn
// once through a position setter that records the weights and once through the plain chain.
TEST_F(RenderTest, PlainChainPutsAgreeWithTheSetterChain) {
  test::Rng next{0x9E3779B9u};
  const Integer W = 40, H = 36;
  gSeenWidth = W;
  for (int k = 0; k < 120; ++k) {
    const Single r = 0.5f + Single(next() % 2000) / 100.0f;
    const SPenLocus at{Single(next() % 5000) / 100.0f - 5, Single(next() % 4600) / 100.0f - 5,
                       0.05f + Single(next() % 95) / 100.0f};
    const bool protect = k % 2 == 0;
    SCOPED_TRACE(testing::Message() << "dab " << k << " r " << r << " at " << at.x << "," << at.y
                                    << " p " << at.z << " protect " << protect);
    TPenSurface plain, seen;
    preparePixelSetters(plain, protect, true, k % 4 < 2 ? 0 : 1);
    seen = plain;
    seen.setPixel4 = &seeWeight4;
    seen.setPixel1 = &seeWeight1;
    // 32-bit standard dab.
    pen.changeMode(PRMODE_Std, 255, -1, 0);
    TMTC img(W, H), expect(W, H);
    img.fillAll(0x80C0A060u);
    expect.fillAll(0x80C0A060u);
    gSeen.assign(std::size_t(W * H), 0);
    {
      const PenSurfaceScope scope(seen);
      pen.render(&expect, at, r, 0xFF2040F0u);
    }
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x)
        if (const Cardinal w = gSeen[std::size_t(y * W + x)])
          plain.finalPut4(expect.seekPixel(x, y), 0xFF2040F0u, w);
    {
      const PenSurfaceScope scope(plain);
      pen.render(&img, at, r, 0xFF2040F0u);
    }
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x)
        ASSERT_EQ(img.getColor(x, y), expect.getColor(x, y)) << x << "," << y;
    // 8-bit dab.
    TChannel ch(W, H), chExpect(W, H);
    ch.PixelFill(70);
    chExpect.PixelFill(70);
    gSeen.assign(std::size_t(W * H), 0);
    {
      const PenSurfaceScope scope(seen);
      pen.render1(&chExpect, at, r, 220);
    }
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x)
        if (const Cardinal w = gSeen[std::size_t(y * W + x)])
          plain.finalPut1(chExpect.at(x, y), 220, w);
    {
      const PenSurfaceScope scope(plain);
      pen.render1(&ch, at, r, 220);
    }
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) ASSERT_EQ(*ch.at(x, y), *chExpect.at(x, y)) << x << "," << y;
  }
}

TEST_F(RenderTest, AntiAliasOffGivesFullDensity) {
  const PenSurfaceScope scope(surface);
  SPenAttr a;
  clearPenAttr(a);
  a.antiOff = 1;
  pen.changePenAttr(a);
  TMTC img(20, 20);
  img.fillAll(0xFFFFFFFF);
  ASSERT_TRUE(pen.render(&img, {10, 10, 0.5f}, 4, 0xFF000000));
  // Every touched pixel is half-way: weight 255 × 0.5.
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) {
      const Cardinal b = img.getColor(x, y) & 0xFF;
      EXPECT_TRUE(b == 255 || (b >= 127 && b <= 129)) << x << "," << y << " " << b;
    }
}

TEST_F(RenderTest, PencilPasses) {
  surface.setPixel1 = countPut1;
  const PenSurfaceScope scope(surface);
  TChannel ch(20, 20);
  struct Case {
    Single r;
    bool two;
  } const cases[] = {{2, true}, {3, false}, {0.4f, false}};
  for (const Case& c : cases) {
    g_puts1 = 0;
    pen.renderPen1(&ch, {10.3f, 10.6f, 1}, c.r, 255);
    const int both = g_puts1;
    // One pass of the same dab: real-time maps by columns.
    pen.changeMode(255, PSMODE_RealTimeXY, -1, 0);
    pen.SetShapeDirX(false);
    g_puts1 = 0;
    pen.render1(&ch, {10.3f, 10.6f, 1}, c.r, 255);
    pen.changeMode(255, PSMODE_Std, -1, 0);
    EXPECT_EQ(both > g_puts1, c.two) << c.r;
    EXPECT_EQ(both >= g_puts1, true) << c.r;
  }
  SPenRenderAttr attr;
  pen.getRenderAttr(attr);
  EXPECT_EQ(attr.shapeMode, PSMODE_Std);
}

TEST_F(RenderTest, ChangeModeAndBlurLength) {
  SPenRenderAttr before;
  pen.getRenderAttr(before);
  EXPECT_TRUE(pen.changeMode(255, 255, 1, 1));
  SPenRenderAttr after;
  pen.getRenderAttr(after);
  EXPECT_EQ(after.renderMode, before.renderMode);
  EXPECT_EQ(after.shapeMode, before.shapeMode);
  EXPECT_EQ(after.subRenderMode, 1);
  EXPECT_EQ(after.renderType, 1);
  EXPECT_TRUE(pen.isEnbRender1());
  EXPECT_FALSE(pen.changeMode(255, 255, -1, 1));
  // Effect 1 sizes the blur window, at most 100 %.
  SPenRenderAttr a = after;
  setPenRenderEffect(a, 0, 65535);
  pen.changeRenderParam(a, 1);
  pen.setBlurParam(10, nullptr);
  EXPECT_EQ(pen.blurLength(), 10);
}

TEST_F(RenderTest, BlurWithLengthZeroAveragesThreeByThree) {
  pen.changeMode(PRMODE_Blur, 255, -1, 0);
  stroke.switchMaskProtection(true, false);  // plain colour means, destination alpha kept
  surface.finalPut4 = putPixelStd;
  const PenSurfaceScope scope(surface);
  CBlockVMTC src(20, 20);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) src.setPixel(x, y, 0xFF000000u | Cardinal(x * 10 + y));
  TMTC img(20, 20);
  img.fillAll(0xFF000000);
  pen.setBlurParam(3, &src);  // effect 0: length 0 counts as 1
  ASSERT_TRUE(pen.render(&img, {10.5f, 10.5f, 1}, 3, 0));
  // The centre pixel at full weight: the 3 × 3 mean.
  Cardinal s = 0;
  for (Integer j = -1; j <= 1; ++j)
    for (Integer i = -1; i <= 1; ++i) s += (10 + i) * 10 + (10 + j);
  const Cardinal got = img.getColor(10, 10) & 0xFF;
  EXPECT_NEAR(static_cast<int>(got), static_cast<int>(s / 9), 1);
}

TEST_F(RenderTest, WaterColourWithoutReturnDistance) {
  pen.changeMode(PRMODE_WC, 255, -1, 0);
  SPenRenderAttr a;
  pen.getRenderAttr(a);
  setPenRenderEffect(a, 0, 0);
  setPenRenderEffect(a, 1, 0);  // no pick-up mixing
  setPenRenderEffect(a, 2, 0);  // effect 3 = 0: E is full
  pen.changeRenderParam(a, 7);
  const PenSurfaceScope scope(surface);
  TMTC img(20, 20);
  img.fillAll(0xFFFFFFFF);
  pen.startRender(&img, 10, 10, 1, 0);
  ASSERT_TRUE(pen.render(&img, {10, 10, 1}, 3, 0xFF123456));
  EXPECT_EQ(stroke.WCWork().blendCol[1].word() & 0xFFFFFF, 0x123456u);
}

TEST_F(RenderTest, HugeRadiusWarnsOnceAndDrawsTheRest) {
  test::WarningCapture warnings;
  const PenSurfaceScope scope(surface);
  TMTC img(64, 64);
  img.fillAll(0x00FFFFFF);
  pen.startRender(&img, 10, 10, 1, 0);
  EXPECT_FALSE(pen.render(&img, {10, 10, 1}, 600, 0xFF0000FF));
  EXPECT_FALSE(pen.render(&img, {10, 10, 1}, 700, 0xFF0000FF));
  EXPECT_TRUE(pen.render(&img, {10, 10, 1}, 4, 0xFFFF0000));
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_TRUE(mostlyRed(img.getColor(10, 10)));
}

TEST_F(RenderTest, ImageNibZoomRestored) {
  TChannel picture(8, 8);
  picture.PixelFill(0);
  CPenShapeObj nib;
  nib.enable = true;
  nib.zoomRng = {10, 400};
  nib.setImage(&picture, true);
  pen.setPenShapeObj(&nib, false, false, false);
  EXPECT_EQ(pen.getPenRadius(), 0);  // before the stroke starts
  const PenSurfaceScope scope(surface);
  TMTC img(40, 40);
  img.fillAll(0x00FFFFFF);
  pen.startRender(&img, 20, 20, 1, 0);
  EXPECT_EQ(pen.getPenRadius(), 100);
  ASSERT_TRUE(pen.render(&img, {20, 20, 1}, 200, 0xFFFF0000));
  EXPECT_EQ(nib.zoomRate, 200);
  EXPECT_TRUE(mostlyRed(img.getColor(20, 20)));
  pen.endRender();
  EXPECT_EQ(nib.zoomRate, 100);
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(RubTips, CaptureAndAlternation) {
  TMTC canvas(4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) canvas.seekPixel(x, y)->setWord(0xFF000000u | (y * 4 + x));
  TStroke s;
  s.initRubPen(&canvas, 0.5f, 0.5f, 1, 2);
  const CPenTC* tip = s.getPenTC(0);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Width(), 11);
  EXPECT_EQ(tip->Height(), 11);
  // Box from (-5, -5): the outer rows and columns repeat the edge pixels.
  EXPECT_EQ(tip->getColor(0, 0) & 0xFF, 0u);          // clamped to (0, 0)
  EXPECT_EQ(tip->getColor(10, 0) & 0xFF, 3u);         // (5, -5) → (3, 0)
  EXPECT_EQ(tip->getColor(10, 10) & 0xFF, 15u);       // (5, 5) → (3, 3)
  EXPECT_EQ(tip->getColor(6, 7) & 0xFF, 2u * 4 + 1);  // (1, 2)
  EXPECT_EQ(s.getPenTC(2), nullptr);
  EXPECT_EQ(s.getLastPenTC(), nullptr);
  EXPECT_FALSE(s.nextDoubleRubPen(&canvas, 0.9f, 0.2f, 2));  // same whole pixel
  ASSERT_TRUE(s.nextDoubleRubPen(&canvas, 1.5f, 0.5f, 2));
  EXPECT_EQ(s.getLastPenTC(), s.getPenTC(0));
  ASSERT_TRUE(s.nextDoubleRubPen(&canvas, 2.5f, 0.5f, 2));
  EXPECT_EQ(s.getLastPenTC(), s.getPenTC(1));
  // Offsets: a dab of radius 2 starts Ceil(2 - 0.5) = 2 inside the 5-pixel half size.
  sSize o;
  ASSERT_TRUE(s.getPenTC(0)->getOffset(o, 2.0f));
  EXPECT_EQ(o.x, 3);
  ASSERT_TRUE(s.getPenTC(0)->getOffset(o, sSize{2 * 65536, 2 * 65536}));
  EXPECT_EQ(o.x, 3);
  EXPECT_FALSE(s.getPenTC(0)->getOffset(o, sSize{6 * 65536, 65536}));
}

TEST(RubTips, SpreadDragsTheCanvas) {
  TStroke stroke;
  stroke.switchMaskProtection(true, false);  // plain puts
  CPenRender pen(&stroke, false);
  pen.changeMode(PRMODE_RubSingle, 255, -1, 0);
  TPenSurface surface;
  const PenSurfaceScope scope(surface);
  TMTC img(40, 20);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 40; ++x)
      img.seekPixel(x, y)->setWord(x < 20 ? 0xFFFF0000u : 0xFF0000FFu);
  pen.startRender(&img, 18, 10, 1, 0);
  for (Integer x = 19; x <= 24; ++x) ASSERT_TRUE(pen.render(&img, {Single(x), 10, 1}, 3, 0));
  // Red is dragged into the blue half.
  EXPECT_GT(img.getColor(22, 10) >> 16 & 0xFF, 0x80u);
  EXPECT_EQ(img.getColor(35, 10), 0xFF0000FFu);
  // The finger tip draws nothing before its second capture.
  pen.changeMode(PRMODE_RubDouble, 255, -1, 0);
  TMTC plain(40, 20);
  plain.fillAll(0xFF00FF00);
  pen.startRender(&plain, 10, 10, 1, 0);
  ASSERT_TRUE(pen.render(&plain, {11, 10, 1}, 3, 0));
  EXPECT_EQ(plain.getColor(11, 10), 0xFF00FF00u);
}

}  // namespace
}  // namespace vg
