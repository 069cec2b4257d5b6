/*
 * Holds the view blits to a reference, pixel by pixel. A random geometry is made first, because
 * its zoom decides the size of the level to fill; the level is then drawn once by
 * blitViewReference and once by blitView for each row variant, and the images must match in all
 * four channels. The remaining tests check the reciprocal, the choice of blit, the checker, the
 * footprint weights and the paper's edge against values worked out by hand. The generators have
 * fixed seeds, so a failing view comes back on the next run.
 */
#include "view/viewBlitters.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "view/viewGeometry.h"

namespace vg {
namespace {

// The random test picks its kind with n % 6, so a kind added here is reached only if that number
// grows too. At present 240 views give each kind 40.
constexpr EViewBlit kKinds[] = {EViewBlit::SimpleCopy, EViewBlit::SimpleChecker,
                                EViewBlit::Bilinear,   EViewBlit::BilinearChecker,
                                EViewBlit::Area,       EViewBlit::AreaChecker};

// A merged level of random pixels, some transparent, some half, some opaque.
std::unique_ptr<TMTC> randomLevel(Integer w, Integer h, std::mt19937& rng) {
  auto m = std::make_unique<TMTC>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      // About a third of the pixels get alpha 0, a third 255 and a third a random byte.
      // Transparent pixels still get a random colour, so a blit that lets it show through the
      // checker differs from the reference.
      Cardinal a = rng() % 3 == 0 ? 0 : (rng() % 2 ? 255 : rng() & 0xFF);
      m->seekPixel(x, y)->setWord((a << 24) | (rng() & 0xFFFFFF));
    }
  return m;
}

// Images to be compared need the same fill, because pixels outside the box, and the alpha byte
// under the interpolating blits, keep what was there.
std::unique_ptr<TMTC> viewImage(sSize s, Cardinal fill) {
  auto v = std::make_unique<TMTC>(s.x, s.y);
  v->fillAll(fill);
  return v;
}

// Stops at the first difference and describes it in where, which stays untouched when the images
// match. The loops use the size of a, so b must be at least as large.
bool sameImage(const TMTC& a, const TMTC& b, std::string& where) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) {
        where = std::to_string(x) + "," + std::to_string(y) + ": " +
                std::to_string(a.getColor(x, y)) + " vs " + std::to_string(b.getColor(x, y));
        return false;
      }
  return true;
}

// A view of the level's paper (paper = level 0 of size w x h) for a scale from a range.
TViewGeometry randomGeometry(std::mt19937& rng, sSize paper, sSize viewport, Integer lo,
                             Integer hi) {
  TViewGeometry g;
  g.FPaperSize = paper;
  g.FViewportSize = viewport;
  // Both ends are included, and equal ends give exactly that zoom: 54000 to 54000 takes the
  // remainder by 1, which is 0.
  g.ChangeZoom(lo + static_cast<Integer>(rng() % static_cast<unsigned>(hi - lo + 1)));
  // One view in four gets an exact quarter turn, where the sine or cosine is zero; the others turn
  // in tenths of a degree.
  g.SetViewDegree(rng() % 4 == 0 ? 90.0f * (rng() % 4) : static_cast<Single>(rng() % 3600) / 10.0f);
  g.SetViewFlipHorizontal(rng() % 2 == 0);
  // Centring comes first because it sets FViewCenter, which is then shifted. The centre counts
  // 32768 units to a pixel, so 2000000 units are about 61 pixels, enough to push a small paper out
  // of a strongly magnified view.
  g.MoveToCenter();
  g.FViewCenter.x += static_cast<Integer>(rng() % 4000000) - 2000000;
  g.FViewCenter.y += static_cast<Integer>(rng() % 4000000) - 2000000;
  return g;
}

constexpr EViewRows kRows[] = {EViewRows::Widest, EViewRows::SSE2, EViewRows::Plain};

TEST(ViewBlit, EveryKindEqualsItsReferenceOnRandomViews) {
  std::mt19937 rng(5);
  for (int n = 0; n < 240; ++n) {
    const EViewBlit kind = kKinds[n % 6];
    const sSize paper{static_cast<Integer>(rng() % 60 + 1), static_cast<Integer>(rng() % 60 + 1)};
    const sSize viewport{static_cast<Integer>(rng() % 70 + 20),
                         static_cast<Integer>(rng() % 70 + 20)};
    // Magnifications for the area blits, reductions within the level for bilinear, any for nearest.
    const bool area = kind == EViewBlit::Area || kind == EViewBlit::AreaChecker;
    const bool bil = kind == EViewBlit::Bilinear || kind == EViewBlit::BilinearChecker;
    const TViewGeometry g = area  ? randomGeometry(rng, paper, viewport, 36000, 1152000)
                            : bil ? randomGeometry(rng, paper, viewport, 1125, 35999)
                                  : randomGeometry(rng, paper, viewport, 1125, 1152000);
    const auto level = randomLevel(g.levelSize().x, g.levelSize().y, rng);
    auto ref = viewImage(viewport, 0x5A123456);
    // The box stays inside the view: a width of 20 gives a box 10 wide starting at 9 at most. At
    // least one column and one row stay outside it, where a stray write would show.
    const sBox box{static_cast<Integer>(rng() % 10), static_cast<Integer>(rng() % 10),
                   viewport.x - 10, viewport.y - 10};
    const SBlitColors colors;
    blitViewReference(kind, *ref, *level, box, g.blitParams(), colors);
    for (EViewRows rows : kRows) {
      // A new image for each variant, so pixels left by the previous one can't hide those that
      // this one fails to write.
      auto fast = viewImage(viewport, 0x5A123456);
      blitView(kind, *fast, *level, box, g.blitParams(), colors, rows);
      std::string where;
      EXPECT_TRUE(sameImage(*fast, *ref, where))
          << "kind " << static_cast<int>(kind) << " rows " << static_cast<int>(rows) << " view "
          << n << " at " << where;
    }
  }
}

// Big levels under small zooms, so most of each row lies inside the paper: the packed steps
// carry the rows, and every row length 1..40 leaves a different tail to the per-pixel walk.
// Unturned (or half-turned) views read the level row by row, some rows reaching the paper's
// left or right edge.
TEST(ViewBlit, PackedInteriorsEqualTheReferenceForEveryRowLength) {
  std::mt19937 rng(11);
  struct Zoom {
    EViewBlit kind;
    Integer lo, hi;
    bool unturned;
  };
  const Zoom zooms[] = {{EViewBlit::SimpleCopy, 1125, 1152000, false},
                        {EViewBlit::SimpleCopy, 36000, 72000, true},
                        {EViewBlit::Bilinear, 18001, 35999, false},
                        {EViewBlit::Bilinear, 18001, 35999, true},
                        {EViewBlit::Area, 36000, 1152000, false},
                        {EViewBlit::Area, 36000, 1152000, true},
                        {EViewBlit::Area, 54000, 54000, false},  // 150 %: w = 5, R below 2^16
                        {EViewBlit::Area, 54000, 54000, true},
                        {EViewBlit::Area, 36000, 36000, false}};  // 100 % turned: w = 8, R = 2^16
  for (const Zoom& z : zooms)
    for (Integer len = 1; len <= 40; ++len) {
      const sSize paper{static_cast<Integer>(rng() % 40 + 60),
                        static_cast<Integer>(rng() % 40 + 60)};
      const sSize viewport{48, 6};
      const TViewGeometry g = randomGeometry(rng, paper, viewport, z.lo, z.hi);
      TViewGeometry inside = g;
      // Turning comes before the centring below, which also discards the wide random shift made by
      // randomGeometry.
      if (z.unturned) inside.SetViewDegree(rng() % 2 ? 0.0f : 180.0f);
      inside.MoveToCenter();  // the view's middle over the paper's middle, give or take 30 pixels
      inside.FViewCenter.x += static_cast<Integer>(rng() % (61 * 32768)) - 30 * 32768;
      const auto level = randomLevel(inside.levelSize().x, inside.levelSize().y, rng);
      // The box ends within the 48 columns at every length: at 40 it starts at 8 at most. Rows 0
      // and 5 stay outside it to reveal stray writes.
      const sBox box{static_cast<Integer>(rng() % (49 - len)), 1, len, 4};
      auto ref = viewImage(viewport, 0x5A123456);
      const SBlitColors colors;
      blitViewReference(z.kind, *ref, *level, box, inside.blitParams(), colors);
      for (EViewRows rows : kRows) {
        auto fast = viewImage(viewport, 0x5A123456);
        blitView(z.kind, *fast, *level, box, inside.blitParams(), colors, rows);
        std::string where;
        EXPECT_TRUE(sameImage(*fast, *ref, where))
            << "kind " << static_cast<int>(z.kind) << " rows " << static_cast<int>(rows)
            << " length " << len << " at " << where;
      }
    }
}

TEST(ViewBlit, ReciprocalReplacesTheDivisionExactly) {
  for (Cardinal w = 4; w <= 8; ++w) {
    const SReciprocal r = calcReciprocal(w * w);
    // The largest sum is a full footprint of 255s, with weights adding up to w * w: 64 * 255 =
    // 16320 for w = 8.
    for (Cardinal sum = 0; sum <= w * w * 255; ++sum) {
      const Cardinal q = static_cast<Cardinal>(((std::uint64_t{sum} + r.c) * r.R) >> r.S);
      // The quotient must fit a byte without clamping. The difference checked next is unsigned, so
      // a quotient below the exact one would wrap to a huge number and fail as well.
      EXPECT_LE(q, 255u);
      // At most one above the exact quotient.
      EXPECT_LE(q - sum / (w * w), 1u) << w << " " << sum;
    }
  }
  EXPECT_EQ(calcReciprocal(64).S, 22u);
  // 2^22 / 64 = 65536, one more than 16 bits can hold. Smaller shares of this table fit, so w = 8
  // is the edge case for packed arithmetic.
  EXPECT_EQ(calcReciprocal(64).R, 65536u);
}

TEST(ViewBlit, DispatchPicksNearestForSimpleAxisAlignedViews) {
  struct Row {
    bool smooth, aa, simple, axis;
    Integer step;
    bool canvas;
    EViewBlit kind;
  };
  // The step is the distance in the level per view pixel, with 32768 for one level pixel. Up to
  // 32768 the smooth choice is Area, and 32769 already gives Bilinear. Without smooth or aa the
  // nearest copy is taken whatever the step.
  const Row rows[] = {
      {true, true, true, true, 32768, true, EViewBlit::SimpleCopy},
      {true, true, true, true, 32768, false, EViewBlit::SimpleChecker},
      {true, true, true, false, 32768, true, EViewBlit::Area},
      {true, true, false, true, 21845, true, EViewBlit::Area},  // 150 %
      {true, true, false, true, 49152, false, EViewBlit::BilinearChecker},
      {false, true, false, false, 49152, true, EViewBlit::SimpleCopy},
      {true, false, false, false, 49152, true, EViewBlit::SimpleCopy},
      {true, true, false, false, 32769, true, EViewBlit::Bilinear},
  };
  for (const Row& r : rows)
    EXPECT_EQ(chooseViewBlit(r.smooth, r.aa, r.simple, r.axis, r.step, r.canvas), r.kind);
  // The simple scales at every quarter turn.
  const Integer simple[] = {2250, 4500, 9000, 18000, 36000, 72000, 108000};
  for (Integer s : simple)
    for (Single d : {0.0f, 90.0f, 180.0f, 270.0f}) {
      TViewGeometry g;
      g.ChangeZoom(s);
      g.SetViewDegree(d);
      EXPECT_TRUE(g.isSimpleScale());
      // Compared with exact zero on purpose: a sine of 180 degrees computed in floating point
      // would only come close to it.
      EXPECT_TRUE(g.FViewSin == 0 || g.FViewCos == 0);
    }
}

TEST(ViewBlit, CheckerBlocksAreEightLevelPixels) {
  TMTC clear(32, 32);
  clear.fillAll(0x00FFFFFF);
  TViewGeometry g;
  g.FPaperSize = {32, 32};
  g.FViewportSize = {64, 64};
  g.ChangeZoom(72000);  // 200 %
  g.MoveToCenter();
  auto vp = viewImage({64, 64}, 0);
  TMTC& v = *vp;
  const SBlitColors c;
  SimpleZoomRot(v, clear, {0, 0, 64, 64}, g.blitParams(), c, false);
  // Eight level pixels are 16 view pixels at 200 %. View pixel (17, 3) lies in block (1, 0), whose
  // sum is odd, so it shows checker[1].
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x)
      ASSERT_EQ(v.getColor(x, y), c.checker[((x / 16) + (y / 16)) & 1]) << x << "," << y;
  // Shown canvas: the merged pixel itself.
  SimpleZoomRot(v, clear, {0, 0, 64, 64}, g.blitParams(), c, true);
  EXPECT_EQ(v.getColor(5, 5), 0x00FFFFFFu);
}

TEST(ViewBlit, AtOneHundredFiftyFootprintsCopyOrMixByOverlap) {
  // Columns alternate black and white.
  TMTC m(8, 1);
  for (Integer x = 0; x < 8; ++x) m.seekPixel(x, 0)->setWord(x % 2 ? 0xFFFFFFFF : 0xFF000000);
  TViewGeometry g;
  g.FPaperSize = {8, 1};
  g.FViewportSize = {12, 1};
  g.ChangeZoom(54000);  // 150 %
  // The middle of the eight columns, so view pixel 6 starts exactly at level column 4.
  g.FViewCenter = {4 * 32768, 0};
  auto vp = viewImage({12, 1}, 0x11000000);
  TMTC& v = *vp;
  AreaZoomRot(v, m, {0, 0, 12, 1}, g.blitParams(), SBlitColors{});
  // Three view pixels per two level pixels: inside, straddling, inside.
  const Integer step = g.step();  // 21845
  int mixed = 0;
  for (Integer x = 0; x < 12; ++x) {
    const std::int64_t X = 4 * 32768 + (x - 6) * std::int64_t{step};
    // The first and last level column under the footprint. For x = 7, X = 152917 and the end is
    // 174761, giving columns 4 and 5 with a white share of 10922 / 21845, about one half.
    const std::int64_t x0 = X >> 15, x1 = (X + step - 1) >> 15;
    const Cardinal got = v.getColor(x, 0);
    if (x0 == x1) {
      EXPECT_EQ(got, m.getColor(static_cast<Integer>(x0), 0)) << x;  // the whole pixel
    } else {
      const Cardinal b = got & 0xFF;
      // Since 21845 is rounded down, the footprint of x = 9 starts one unit early and straddles
      // with almost no white. Only values strictly between black and white count as mixed.
      if (b > 0 && b < 255) ++mixed;
      EXPECT_EQ(got >> 24, 0x11u) << x;  // alpha left alone
      // By overlap, the weights quantised to fifths at this zoom: the share of the white pixel.
      const double white = (x0 % 2 ? double((x1 << 15) - X) : double(X + step - (x1 << 15))) / step;
      EXPECT_NEAR(b, 255 * white, 255.0 / 5) << x;
    }
  }
  EXPECT_GE(mixed, 2);
}

TEST(ViewBlit, PaperEdgesBlendWithTheBackground) {
  TMTC m(4, 4);
  m.fillAll(0xFF000000);
  TViewGeometry g;
  g.FPaperSize = {8, 8};  // level 1 is 4 x 4
  g.FViewportSize = {20, 20};
  // The paper covers only about 2.7 view pixels each way here, so the corner shows pure background
  // and the middle pure paper.
  g.ChangeZoom(12000);  // 33 %: level 1 at z = 0.667
  g.MoveToCenter();
  g.SetViewDegree(10);
  auto vp = viewImage({20, 20}, 0);
  TMTC& v = *vp;
  const SBlitColors c;
  BilinearZoomRot(v, m, {0, 0, 20, 20}, g.blitParams(), c);
  bool between = false;
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) {
      const Cardinal b = v.getColor(x, y) & 0xFF;
      // The paper is black and the background's blue is 0xCC, so a value between them can only
      // come from mixing the two at the edge.
      if (b != 0 && b != 0xCC) between = true;
      EXPECT_LE(b, 0xCCu);
    }
  EXPECT_TRUE(between);
  EXPECT_EQ(v.getColor(0, 0), c.background);
  EXPECT_EQ(v.getColor(10, 10) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace vg
