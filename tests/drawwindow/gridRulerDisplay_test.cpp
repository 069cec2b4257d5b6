// The grid drawn into the composition image at several zooms and turned, the segment test of
// the turned grid, and the ruler image and its blend.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "document/paper.h"
#include "inputFixture.h"
#include "support/hooks.h"
#include "drawwindow/gridRulerDisplay.h"
#include "rulers/parallelRuler.h"
#include "rulers/rulerMngr.h"
#include "view/viewGeometry.h"

namespace vg {
namespace {

// Both colours carry full alpha because px sets the alpha byte of what it reads, so comparisons
// look at colour alone.
constexpr Cardinal kWhite = 0xFFFFFFFFu;
constexpr Cardinal kBlack = 0xFF000000u;

// Viewport and paper are both 256 square, and centring comes last, once zoom and angle are set. At
// 100 % paper and view positions therefore coincide.
TViewGeometry gridView(Integer AScale, Single ADegree = 0) {
  TViewGeometry g;
  g.FViewportSize = {256, 256};
  g.FPaperSize = {256, 256};
  g.ChangeZoom(AScale);
  g.SetViewDegree(ADegree);
  g.MoveToCenter();
  return g;
}

// The const_cast is there only to call seekPixel; the pixel is read and never written.
Cardinal px(const TMTC& m, Integer x, Integer y) {
  return const_cast<TMTC&>(m).seekPixel(x, y)->word() | 0xFF000000u;
}

TEST(GridDisplay, ThinnedByZoom) {
  // Grid lines lie 8 paper pixels apart. At a quarter zoom that is 2 view pixels, so one line is
  // skipped after each drawn one and the drawn ones stand 16 paper pixels, or 4 view pixels,
  // apart. At an eighth, three are skipped: 32 paper pixels, again 4 in the view. At 100 % nothing
  // is skipped, and x 4 merely lies between two lines.
  struct Case {
    Integer scale, skip;
    Integer drawnPaperX, skippedPaperX;
  } cases[] = {{kZoom100, 0, 8, 4}, {kZoom100 / 4, 1, 16, 8}, {kZoom100 / 8, 3, 32, 16}};
  for (const Case& c : cases) {
    const TViewGeometry g = gridView(c.scale);
    TMTC img(256, 256);
    img.fillAll(kWhite);
    const SGridSkip s = drawGrid(img, g, {0, 0, 256, 256}, {8, 8}, kBlack);
    EXPECT_EQ(s.x, c.skip) << c.scale;
    EXPECT_EQ(s.y, c.skip) << c.scale;
    // A row between horizontal lines: the vertical lines cross it.
    const TPoint row = g.PaperPos2ViewPos(TPoint{0, 130}, 0);
    // Paper x 128 is a multiple of 32, so it is a drawn line at each of the three zooms and the
    // offsets can be counted from it.
    const TPoint on = g.PaperPos2ViewPos(TPoint{128 + c.drawnPaperX, 130}, 0);
    const TPoint off = g.PaperPos2ViewPos(TPoint{128 + c.skippedPaperX, 130}, 0);
    // The extra pixel steps off a horizontal line: at an eighth zoom paper y 130 and the line at
    // 128 share a view row (16.25 and 16).
    EXPECT_EQ(px(img, on.x, row.y + 1), kBlack) << c.scale;
    EXPECT_EQ(px(img, off.x, row.y + 1), kWhite) << c.scale;
  }
  EXPECT_EQ(gridSkipCount(8, 0.25f), 1);
  EXPECT_EQ(gridSkipCount(8, 0.125f), 3);
  EXPECT_EQ(gridSkipCount(8, 1.0f), 0);
  // At zoom 0 no amount of skipping would widen the spacing, so the answer is 0.
  EXPECT_EQ(gridSkipCount(8, 0.0f), 0);
}

TEST(GridDisplay, OnlyTheRepaintedBoxAndTurnedLinesThroughIt) {
  TViewGeometry g = gridView(kZoom100);
  TMTC img(256, 256);
  img.fillAll(kWhite);
  // Column 104 is 13 x 8, a grid line, while rows 50 and 110 are not multiples of 8. Only the
  // vertical line can darken the two pixels read below.
  drawGrid(img, g, {100, 100, 20, 20}, {8, 8}, kBlack);
  EXPECT_EQ(px(img, 104, 50), kWhite);  // outside the box
  EXPECT_EQ(px(img, 104, 110), kBlack);
  // Turned 30 degrees: every line crossing a small box has both ends far outside it.
  g = gridView(kZoom100, 30);
  img.fillAll(kWhite);
  drawGrid(img, g, {120, 120, 12, 12}, {8, 8}, kBlack);
  Integer dark = 0, outside = 0;
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) {
      const bool in = x >= 120 && x < 132 && y >= 120 && y < 132;
      // The conditional picks which counter to raise; a dark pixel outside the box means the
      // turned lines were not clipped to it.
      if (px(img, x, y) != kWhite) (in ? dark : outside) += 1;
    }
  EXPECT_GT(dark, 10);
  EXPECT_EQ(outside, 0);
}

// The straight grid's row-by-row drawing gives what its lines drawn one after the other give:
// lines crossing, repeated, reversed, single pixels, partly or wholly outside the image.
TEST(GridDisplay, StraightLinesRowByRowAgreeWithTheLineByLineDrawing) {
  // The fixed seed gives the same lines on each run, so a failure can be repeated from the alpha
  // and round it prints.
  std::uint32_t seed = 777;
  auto next = [&seed](Integer n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken.
    return Integer((seed >> 8) % Cardinal(n));
  };
  constexpr Integer kW = 53, kH = 41;
  // 0x1C0 is 448, above the byte range: both drawings must treat such an alpha alike.
  for (const Integer alpha : {0, 1, 128, 254, 255, 0x1C0}) {
    for (Integer round = 0; round < 20; ++round) {
      std::vector<TPoint> columns, rows;
      for (Integer i = next(12); i > 0; --i) {
        const Integer x = next(kW + 8) - 4;
        // The two ends are drawn independently, so a line may run upwards or start and end outside
        // the image.
        columns.push_back({x, next(kH + 20) - 10});
        columns.push_back({x, next(kH + 20) - 10});
        // The braces copy both points before the vector grows, so a reallocation cannot spoil
        // them.
        if (next(4) == 0) columns.insert(columns.end(), {columns.end()[-2], columns.end()[-1]});
      }
      for (Integer i = next(12); i > 0; --i) {
        const Integer y = next(kH + 8) - 4;
        rows.push_back({next(kW + 20) - 10, y});
        rows.push_back(next(5) == 0 ? rows.back() : TPoint{next(kW + 20) - 10, y});
      }
      TMTC a(kW, kH), b(kW, kH);
      for (Integer y = 0; y < kH; ++y)
        for (Integer x = 0; x < kW; ++x) {
          const Cardinal v = Cardinal(next(1 << 24)) * 0x9E3779B1u;
          a.seekPixel(x, y)->setWord(v);
          b.seekPixel(x, y)->setWord(v);
        }
      // The colour's own alpha byte is fixed at 0x80; the line's alpha is passed separately.
      const Cardinal col = 0x80000000u | Cardinal(next(1 << 24));
      const Integer nc = Integer(columns.size() / 2), nr = Integer(rows.size() / 2);
      ASSERT_TRUE(drawStraightGridLines(a, columns.data(), nc, rows.data(), nr, col, alpha));
      // Columns go first, then rows, each in list order: where translucent lines cross, the result
      // depends on which is drawn first.
      for (const auto* ends : {&columns, &rows})
        for (std::size_t i = 0; i + 1 < ends->size(); i += 2)
          b.drawAALine((*ends)[i].x, (*ends)[i].y, (*ends)[i + 1].x, (*ends)[i + 1].y, col, alpha,
                       putPixelStdSSE);
      for (Integer y = 0; y < kH; ++y)
        for (Integer x = 0; x < kW; ++x)
          ASSERT_EQ(a.seekPixel(x, y)->word(), b.seekPixel(x, y)->word())
              << alpha << " round " << round << " at " << x << "," << y;
    }
  }
  // A slanted line among either is refused and nothing is drawn.
  TMTC img(16, 16);
  img.fillAll(kWhite);
  // Each line is off the straight by a single pixel, x 1 to 2 and y 3 to 4, so nearly straight is
  // not enough.
  const TPoint slanted[] = {{1, 1}, {2, 9}}, flat[] = {{1, 3}, {9, 4}};
  EXPECT_FALSE(drawStraightGridLines(img, slanted, 1, nullptr, 0, kBlack, 255));
  EXPECT_FALSE(drawStraightGridLines(img, nullptr, 0, flat, 1, kBlack, 255));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) ASSERT_EQ(px(img, x, y), kWhite);
}

TEST(GridDisplay, SegmentCrossing) {
  struct Case {
    TPoint a1, a2, b1, b2;
    bool cross;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},  // crossing
      {{0, 0}, {5, 5}, {5, 5}, {10, 0}, true},     // touching at an end
      {{0, 0}, {10, 0}, {5, 0}, {15, 0}, true},    // collinear, overlapping
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},   // parallel
      {{0, 0}, {4, 4}, {6, 0}, {10, -4}, false},   // apart
      {{0, 0}, {10, 0}, {5, 1}, {5, 20}, false},   // T short of the line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCrossLineSegment(c.a1, c.a2, c.b1, c.b2), c.cross);
    // Swapping the two segments must not change the answer.
    EXPECT_EQ(isCrossLineSegment(c.b1, c.b2, c.a1, c.a2), c.cross);
  }
  const TRect r{10, 10, 20, 20};
  EXPECT_TRUE(isDrawableGridLine(r, {0, 15}, {30, 15}));
  EXPECT_FALSE(isDrawableGridLine(r, {12, 12}, {18, 18}));  // inside: no edge crossed
  EXPECT_FALSE(isDrawableGridLine(r, {0, 0}, {30, 0}));
}

TEST(RulerDisplay, BlendAgreesWithTheGeneralBlit) {
  std::uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  TMTC ruler(97, 61), a(97, 61), b(97, 61);
  for (Integer y = 0; y < 61; ++y)
    for (Integer x = 0; x < 97; ++x) {
      const Cardinal r = next();
      // Mostly empty, some opaque, some partly covered.
      const Cardinal alpha = (r >> 28) < 10 ? 0 : (r >> 28) < 13 ? 255 : (r >> 20) & 0xFF;
      ruler.seekPixel(x, y)->setWord((alpha << 24) | (next() & 0xFFFFFFu));
      const Cardinal v = next();
      a.seekPixel(x, y)->setWord(v);
      b.seekPixel(x, y)->setWord(v);
    }
  // The last two boxes overhang the image at the top left and the bottom right (90 + 30 is past
  // 97), so clipping is compared too.
  const sBox boxes[] = {{0, 0, 97, 61}, {10, 5, 40, 30}, {-5, -5, 20, 20}, {90, 50, 30, 30}};
  for (const Cardinal opacity : {0u, 1u, 153u, 255u})
    for (const sBox& box : boxes) {
      // Neither image is reset between rounds, so each blend starts from the previous result. The
      // whole image is compared, which also covers pixels outside the box.
      blendRulerImage(a, ruler, opacity, box);
      blendRulerImageRef(b, ruler, opacity, box);
      for (Integer y = 0; y < 61; ++y)
        for (Integer x = 0; x < 97; ++x)
          ASSERT_EQ(a.seekPixel(x, y)->word(), b.seekPixel(x, y)->word())
              << opacity << " " << box.x << " " << x << "," << y;
    }
}

TEST(RulerDisplay, HiddenDrawsNothingAndEditsBlendAtTheTemporaryOpacity) {
  // Declared before the window, the hooks are in place when its document makes its rulers and
  // outlive it at the end of the test.
  test::ScopedHooks rulers([](platform::Hooks& h) {
    installRulerListFactory();
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
  });
  test::Window win(256, 256);
  TPaper* paper = win.w->Paper();
  const TViewGeometry g = gridView(kZoom100);
  TMTC ruler(256, 256), img(256, 256);
  img.fillAll(kWhite);
  // The new document's rulers are hidden.
  ASSERT_GT(paper->getRulerCount(), 0);
  ASSERT_NE(paper->getActiveRulerData(), nullptr);
  EXPECT_FALSE(makeRulerImage(ruler, *paper, g, false, false, false));
  EXPECT_FALSE(mixRulerImage(img, ruler, *paper, false, {0, 0, 256, 256}));
  ASSERT_TRUE(paper->eventCreateParallelRuler(false));
  TRulerData* r = paper->getActiveRulerData();
  ASSERT_EQ(r->rulerType(), typeRulerParallel);
  r->setVisible(true);
  // The two opacities are opposites, so the result shows which one the flag passed to
  // mixRulerImage selects.
  r->setDens(255);
  r->setTmpDens(0);
  ASSERT_TRUE(makeRulerImage(ruler, *paper, g, false, false, false));
  // The answer is true even at opacity 0, so it does not mean that a pixel changed.
  EXPECT_TRUE(mixRulerImage(img, ruler, *paper, true, {0, 0, 256, 256}));
  Integer changed = 0;
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) changed += px(img, x, y) != kWhite;
  EXPECT_EQ(changed, 0);  // edited at opacity 0
  EXPECT_TRUE(mixRulerImage(img, ruler, *paper, false, {0, 0, 256, 256}));
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) changed += px(img, x, y) != kWhite;
  EXPECT_GT(changed, 256);
  r->setVisible(false);
  EXPECT_FALSE(makeRulerImage(ruler, *paper, g, false, false, false));
}

}  // namespace
}  // namespace vg
