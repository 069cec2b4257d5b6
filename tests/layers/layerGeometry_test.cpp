// Whole-layer geometry: copies to another size and place, fitting to the paper, quarter and
// free turns and rescaling, each checked on pixels at their paper positions.
#include "layers/layerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/scaleImage.h"

#include "support/layerGeometryFixture.h"

namespace vg {
namespace {

using test::atPaper;
using test::makePlacedLayer;
using test::pixelsOf;
using test::sameImage;

// The sides are even, so the paper centre (50, 35) is a whole number of pixels, and unequal, so a
// turn that mixes up width and height shows.
constexpr sSize kPaper{100, 70};

// The trailing 3 is the index that the first test reads back, to show that a layer keeps it when
// its image is replaced.
std::unique_ptr<CLayerData> emptyLayer(Integer w, Integer h, TPoint vp) {
  return test::makeBlankLayer(w, h, vp, kPaper, 3);
}

std::unique_ptr<CLayerData> makeBlankLayerAt(sSize size) {
  return test::makeBlankLayer(size.x, size.y, {0, 0}, kPaper);
}

TEST(FitLayerToPaper, AnEmptyLayerShrinksToThePaper) {
  auto L = emptyLayer(200, 150, {40, 30});
  ASSERT_TRUE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L->Image()->imageSize, kPaper);
  EXPECT_EQ(L->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(L->viewSize(), kPaper);
  EXPECT_EQ(L->getIndex(), 3);
}

TEST(FitLayerToPaper, AGridThatAlreadyFitsIsLeftAlone) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 2);
  // The address serves only to tell whether the layer object was replaced. The pixel copy has to
  // be taken before the call, as the call is given the layer itself.
  const CLayerData* before = L.get();
  const auto px = pixelsOf(*L);
  EXPECT_FALSE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L.get(), before);
  EXPECT_TRUE(sameImage(*pixelsOf(*L), *px));
  // Same block counts, other placement: still unchanged.
  auto M = emptyLayer(120, 90, {10, 10});
  EXPECT_FALSE(fitLayerToPaper(kPaper, M));
  EXPECT_EQ(M->ViewPos(), (TPoint{10, 10}));
}

TEST(FitLayerToPaper, ContentLeftOfThePaperStaysAndViewPosTurnsPositive) {
  // ViewPos is the image position of the paper's origin, so paper x is image x minus 120 and this
  // image spans paper columns -120 to 179.
  auto L = emptyLayer(300, 100, {120, 0});
  L->setCaption("left");
  for (Integer y = 5; y < 20; ++y)
    for (Integer x = 40; x < 50; ++x) L->Image()->setPixel(x, y, 0xFF112233u);  // paper -80..-70
  ASSERT_TRUE(fitLayerToPaper(kPaper, L));
  // The visible blocks start at image x 32, paper -88; the paper's 100 columns end the image.
  EXPECT_EQ(L->ViewPos(), (TPoint{88, 0}));
  // The 88 columns kept left of the paper plus its own 100 give 188, and the 100 rows are cut to
  // the paper's 70.
  EXPECT_EQ(L->Image()->imageSize, (sSize{188, 70}));
  EXPECT_EQ(L->Caption(), "left");
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = -88; x < 100; ++x) {
      // Painted image columns 40 to 49 less the old ViewPos of 120 are paper columns -80 to -71.
      // The loop starts at -88, the first column kept, where unpainted pixels still read as clear
      // white.
      const bool in = y >= 5 && y < 20 && x >= -80 && x < -70;
      ASSERT_EQ(atPaper(*L, x, y), in ? 0xFF112233u : 0x00FFFFFFu) << x << "," << y;
    }
}

// With ViewPos x at -32767, image column 0 lies at paper column 32767, so an image holding both it
// and the paper would need at least 32768 columns. The painted pixel matters, because a layer
// without content could simply shrink to the paper as in the first test.
TEST(FitLayerToPaper, ASizeThatCannotBeHeldLeavesTheLayer) {
  auto L = emptyLayer(64, 64, {0, 0});
  L->Image()->setPixel(0, 0, 0xFF000000u);
  L->setViewPos({-32767, 0});  // content far right of the paper
  const CLayerData* before = L.get();
  EXPECT_FALSE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L.get(), before);
}

TEST(CopyLayerArea, ModeZeroCarriesOnlyOpacityVisibilityAndTitle) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 4);
  L->setMode(LM_MUL);
  L->setCaption("src");
  L->setOpacity(40);
  L->setVisible(false);
  L->setLocked(true);
  L->setLinkIndex(5);
  L->setDitherEnable(true);
  // The old image goes to (30, 20) inside the new one and ViewPos is also (30, 20). The two
  // cancel, so source pixel (0, 0) is stored at (30, 20) and still read at paper (0, 0), which the
  // closing loop relies on.
  auto N = copyLayerArea(L.get(), {150, 100}, {48, 30}, kPaper, {30, 20}, {30, 20}, 0);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Caption(), "src");
  EXPECT_EQ(N->Opacity(), 40);
  EXPECT_FALSE(N->Visible());
  EXPECT_EQ(N->mode(), LM_MUL);  // the blend mode always comes from the source
  EXPECT_FALSE(N->Locked());
  EXPECT_EQ(N->getLinkIndex(), 0);
  EXPECT_FALSE(N->ditherEnable());
  EXPECT_EQ(N->ViewPos(), (TPoint{30, 20}));
  EXPECT_EQ(N->Image()->imageSize, (sSize{150, 100}));
  EXPECT_EQ(std::max(N->Preview()->Width(), N->Preview()->Height()), 48);
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = 0; x < 100; ++x) ASSERT_EQ(atPaper(*N, x, y), atPaper(*L, x, y));
}

TEST(CopyLayerArea, ModeOneMovesAndFitsToThePaper) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 6);
  L->setLocked(true);
  // A move by (-40, 25): the new image is the old one at (0, 25) in a taller image whose
  // paper origin lies 40 pixels in.
  auto N = copyLayerArea(L.get(), {140, 95}, {64, 64}, kPaper, {40, 0}, {0, 25}, 1);
  ASSERT_NE(N, nullptr);
  EXPECT_TRUE(N->Locked());
  for (Integer y = -30; y < 100; ++y)
    for (Integer x = -60; x < 120; ++x) {
      // This undoes the move: paper (0, 25) must show source pixel (40, 0). The loop runs past the
      // source on all four sides, and there only the alpha is compared, so the colour of a clear
      // pixel is left open.
      const Integer sx = x + 40, sy = y - 25;
      const Cardinal got = atPaper(*N, x, y);
      if (sx >= 0 && sx < 100 && sy >= 0 && sy < 70)
        ASSERT_EQ(got, L->Image()->getColor(sx, sy)) << x << "," << y;
      else
        ASSERT_EQ(got >> 24, 0u) << x << "," << y;
    }
  EXPECT_EQ(N->viewSize(), kPaper);
  EXPECT_EQ(N->ViewPos().x, 40);
}

TEST(CopyLayerArea, ASizeThatCannotBeHeldGivesNil) {
  auto L = makePlacedLayer(64, 64, {0, 0}, kPaper, 1);
  EXPECT_EQ(copyLayerArea(L.get(), {32768, 10}, {64, 64}, kPaper, {}, {}, 0), nullptr);
  EXPECT_EQ(copyLayerArea(L.get(), {10, 0}, {64, 64}, kPaper, {}, {}, 0), nullptr);
}

// ---------------------------------------------------------------------------------------
// Quarter turns

TEST(RotateLayer90, PaperPixelsLandWhereTheTurnAboutThePaperCentrePutsThem) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 14);
  for (bool cw : {true, false}) {
    auto N = rotateLayer90(kPaper, L.get(), cw);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->viewSize(), kPaper);
    const Integer hw = 50, hh = 35;
    for (Integer py = 0; py < 70; ++py)
      for (Integer px = 0; px < 100; ++px) {
        // A turned pixel is a cell, not a point, so the axis that flips needs the extra -1 to name
        // the cell's near edge. Clockwise, paper (0, 0) goes to (50 + 35 - 1, -50 + 35) = (84,
        // -15); anticlockwise it goes to (15, 84).
        const Integer qx = cw ? hw + (70 - hh) - 1 - py : py - hh + hw;
        const Integer qy = cw ? px - hw + hh : hh + (100 - hw) - 1 - px;
        ASSERT_EQ(atPaper(*N, qx, qy), atPaper(*L, px, py)) << cw << " " << px << "," << py;
      }
    // The new image covers the paper.
    EXPECT_GE(N->ViewPos().x, 0);
    EXPECT_GE(N->ViewPos().y, 0);
    EXPECT_GE(N->Image()->Width() - N->ViewPos().x, 100);
    EXPECT_GE(N->Image()->Height() - N->ViewPos().y, 70);
  }
}

// ---------------------------------------------------------------------------------------
// Free turns

// One sample of each free turn, worked out by hand from the four words and weights: the plain
// one averages straight bytes; the alpha-weighted one sums Trunc(C x Single(A / 255)) per
// neighbour and divides by the alpha sum (a one-alpha white neighbour adds 1, not 0, only where
// the single product reaches 1), and is transparent black where every alpha is 0.
TEST(RotateSample, AWorkedTableOfBothSamplers) {
  // The four words are the upper left, upper right, lower left and lower right neighbours, and
  // their weights must add up to 65536, which stands for one.
  struct Case {
    Cardinal px[4];
    Integer w[4];
    Cardinal plain, alpha;
  };
  // In the second case the alpha is 255 x 40000 / 65536 = 155 (0x9B) for both samplers. The plain
  // red drops to the same 155, while the weighted red is divided by the alpha sum and stays 255.
  // In the last case only the plain sampler still returns a colour.
  const Case cases[] = {
      {{0x80FF8040u, 0xFF102030u, 0x00FFFFFFu, 0x40C0A080u},
       {16384, 16384, 16384, 16384},
       0x6FB38F7Bu,
       0x6F6D4D3Fu},
      {{0xFFFF0000u, 0u, 0u, 0u}, {40000, 10000, 10000, 5536}, 0x9B9B0000u, 0x9BFF0000u},
      {{0x01FFFFFFu, 0x02808080u, 0x00FFFFFFu, 0u},
       {30000, 20000, 10000, 5536},
       0x01C2C2C2u,
       0x01B6B6B6u},
      {{0x00FFFFFFu, 0u, 0x00123456u, 0u}, {16384, 16384, 16384, 16384}, 0x00444C55u, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rotateSamplePlain(c.px, c.w), c.plain) << std::hex << c.px[0];
    EXPECT_EQ(rotateSampleAlpha(c.px, c.w), c.alpha) << std::hex << c.px[0];
  }
}

TEST(RotateLayer, ZeroDegreesGivesTheSameLayer) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 15);
  for (auto fn : {&rotateLayer, &rotateLayer2}) {
    auto N = fn(kPaper, L.get(), 0.0f);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Image()->imageSize, kPaper);
    EXPECT_EQ(N->ViewPos(), (TPoint{0, 0}));
    if (fn == &rotateLayer) {
      // At zero degrees the sampling point falls exactly on a source pixel, which takes the whole
      // weight of 65536, so the plain average must return its word unchanged.
      EXPECT_TRUE(sameImage(*pixelsOf(*N), *pixelsOf(*L)));
    } else {
      // The alpha-weighted sample keeps every visible pixel; a clear one becomes clear black.
      const auto a = pixelsOf(*N), b = pixelsOf(*L);
      for (Integer y = 0; y < 70; ++y)
        for (Integer x = 0; x < 100; ++x) {
          const Cardinal want = b->getColor(x, y) >> 24 == 0 ? 0u : b->getColor(x, y);
          ASSERT_EQ(a->getColor(x, y) >> 24, want >> 24) << x << "," << y;
        }
    }
  }
}

TEST(RotateLayer, NinetyDegreesTurnsClockwiseAndCoversThePaper) {
  auto L = makeBlankLayerAt(kPaper);
  L->Image()->setPixel(10, 5, 0xFF123456u);
  auto N = rotateLayer(kPaper, L.get(), 90.0f);
  ASSERT_NE(N, nullptr);
  // The clockwise mapping of the quarter-turn test gives (50 + 35 - 1 - 5, 10 - 50 + 35) = (79,
  // -5). That is five rows above the paper, so ViewPos y has to be at least 5 for the pixel to be
  // held.
  EXPECT_EQ(atPaper(*N, 79, -5), 0xFF123456u);  // top left of the paper goes top right
  EXPECT_GE(N->ViewPos().y, 5);
  EXPECT_GE(N->Image()->Width() - N->ViewPos().x, 100);
  EXPECT_GE(N->Image()->Height() - N->ViewPos().y, 70);
}

TEST(RotateLayer, OnlyTheAlphaWeightedTurnKeepsTransparentColoursOffTheEdges) {
  auto L = makeBlankLayerAt(kPaper);
  sBox all{0, 0, 100, 70}, square{30, 20, 40, 30};
  // The surroundings must be black for the comparison to work: over clear white, red would stay
  // 255 in the plain average too, and the count of darkened pixels would stay at zero.
  L->Image()->fillImage(&all, 0x00000000u);     // clear black around
  L->Image()->fillImage(&square, 0xFFFF0000u);  // colour only: the alpha is set apart
  L->Image()->setAlpha(&square, 0xFF);
  auto plain = rotateLayer(kPaper, L.get(), 33.0f);
  auto weighted = rotateLayer2(kPaper, L.get(), 33.0f);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(weighted, nullptr);
  int darkened = 0, edges = 0;
  const auto p = pixelsOf(*plain), w = pixelsOf(*weighted);
  for (Integer y = 0; y < p->Height(); ++y)
    for (Integer x = 0; x < p->Width(); ++x) {
      const sBGRA a = sBGRA::fromWord(w->getColor(x, y));
      if (a.a != 0 && a.a != 255) {
        ++edges;
        // Clear neighbours add nothing to the weighted colour sum, so partly covered pixels keep
        // the square's exact red and only their alpha falls.
        ASSERT_EQ(a.r, 255) << x << "," << y;
        ASSERT_EQ(a.g, 0);
        ASSERT_EQ(a.b, 0);
      }
      const sBGRA b = sBGRA::fromWord(p->getColor(x, y));
      if (b.a != 0 && b.a != 255 && b.r < 255) ++darkened;
    }
  // These two counts keep the test from passing without having met a partly covered pixel, and
  // show that the plain turn really does differ.
  EXPECT_GT(edges, 0);
  EXPECT_GT(darkened, 0);
}

// The free turn written out in 32-bit integers as the turn was first specified (16.16 values,
// 64-bit products truncated to 32 bits, every product formed per pixel).
namespace ref32 {

// The 64-bit product is shifted, so negative results round down: -1 times one half gives -1, not
// 0. The divisions by 65536 elsewhere round towards zero, so the two cannot be swapped without
// changing pixels.
Integer fmul(Integer a, Integer b) {
  return static_cast<Integer>(static_cast<std::int64_t>(a) * b >> 16);
}

// The size (wn, hn) and ViewPos (vx, vy) of the turned image are in whole pixels. The sine, the
// cosine and the paper centre in source and turned image coordinates are 16.16 values.
struct Geometry {
  Integer wn, hn, vx, vy, s, c, scx, scy, dcx, dcy;
};

Geometry geometry(sSize P, const CLayerData& L, Single angle) {
  sRect R;
  L.getLayerRect(&R);
  const Integer cx = (P.x * 65536) / 2, cy = (P.y * 65536) / 2;
  // The angle, the sine and the cosine are each narrowed to Single before further use. Skipping a
  // narrowing could change the last bit of the 16.16 factors and with it the pixels compared for
  // equality.
  const Single rad = static_cast<Single>(static_cast<double>(angle) * 0.017453292519943295);
  const Integer s = static_cast<Integer>(
      std::nearbyint(static_cast<double>(static_cast<Single>(std::sin(double(rad)))) * 65536.0));
  const Integer c = static_cast<Integer>(
      std::nearbyint(static_cast<double>(static_cast<Single>(std::cos(double(rad)))) * 65536.0));
  const Integer xs[2] = {R.x0 * 65536 - cx, R.x1 * 65536 - cx};
  const Integer ys[2] = {R.y0 * 65536 - cy, R.y1 * 65536 - cy};
  Integer xlo = INT32_MAX, xhi = INT32_MIN, ylo = INT32_MAX, yhi = INT32_MIN;
  for (Integer y : ys)
    for (Integer x : xs) {
      const Integer tx = fmul(x, c) - fmul(y, s), ty = fmul(x, s) + fmul(y, c);
      xlo = std::min(xlo, tx);
      xhi = std::max(xhi, tx);
      ylo = std::min(ylo, ty);
      yhi = std::max(yhi, ty);
    }
  Geometry g{};
  if (cx - std::abs(xlo) > 0) {
    g.wn = std::max((xhi + cx) / 65536, P.x);
    g.vx = 0;
  } else {
    // The layer reaches the paper's left edge or beyond, so ViewPos takes up the overhang. For the
    // 4096 layer at 33 degrees the bounds are -2833 and 2833, giving a width of 5666 and a ViewPos
    // x of 2833 - 2048 = 785.
    g.wn = std::max((xhi - xlo) / 65536, P.x);
    g.vx = (-xlo - cx) / 65536;
  }
  if (cy - std::abs(ylo) > 0) {
    g.hn = std::max((yhi + cy) / 65536, P.y);
    g.vy = 0;
  } else {
    g.hn = std::max((yhi - ylo) / 65536, P.y);
    g.vy = (-ylo - cy) / 65536;
  }
  // The bounds may end short of the paper's right or bottom edge, and a size of at least the paper
  // alone ignores the part before ViewPos, so the sum of both is enforced here.
  g.wn = std::max(g.wn, g.vx + P.x);
  g.hn = std::max(g.hn, g.vy + P.y);
  g.s = s;
  g.c = c;
  g.scx = L.ViewPos().x * 65536 + cx;
  g.scy = L.ViewPos().y * 65536 + cy;
  g.dcx = g.vx * 65536 + cx;
  g.dcy = g.vy * 65536 + cy;
  return g;
}

// Works backwards: the centre of a target pixel is turned by the opposite angle into the source,
// and the four pixels around that point are blended there. This leaves no holes, as pushing source
// pixels forward could.
Cardinal pixel(const Geometry& g, const CBlockVMTC& src, Integer x, Integer y, bool alpha) {
  const Integer dx = x * 65536 - g.dcx + 32768, dy = y * 65536 - g.dcy + 32768;
  const Integer tx = fmul(dx, g.c) + fmul(dy, g.s);
  const Integer ty = fmul(-dx, g.s) + fmul(dy, g.c);
  const Integer m = tx + g.scx - 32768, n = ty + g.scy - 32768;
  const Integer cm = (m + 65535) & ~65535, cn = (n + 65535) & ~65535;
  // The left weight is the distance to the next whole column: m = 2.25 gives 0.75 left and 0.25
  // right. On a whole column that distance would be 0, so the full weight is set instead.
  const Integer wl = m == cm ? 65536 : cm - m, wr = 65536 - wl;
  const Integer wt = n == cn ? 65536 : cn - n, wb = 65536 - wt;
  const Integer u = m / 65536, v = n / 65536;
  // The last weight is the remainder rather than a product, because the three shifted products
  // lose fractions and the four must still add up to exactly 65536.
  const Integer w[4] = {fmul(wl, wt), fmul(wr, wt), fmul(wl, wb),
                        65536 - (fmul(wl, wt) + fmul(wr, wt) + fmul(wl, wb))};
  const Cardinal px[4] = {src.getColor2(u, v), src.getColor2(u + 1, v), src.getColor2(u, v + 1),
                          src.getColor2(u + 1, v + 1)};
  return alpha ? rotateSampleAlpha(px, w) : rotateSamplePlain(px, w);
}

}  // namespace ref32

TEST(RotateLayer, A4096LayerAt33DegreesEqualsThe32BitTurn) {
  const sSize paper{4096, 4096};
  auto L = makePlacedLayer(4096, 4096, {0, 0}, paper, 33);
  for (bool alpha : {false, true}) {
    auto N = alpha ? rotateLayer2(paper, L.get(), 33.0f) : rotateLayer(paper, L.get(), 33.0f);
    ASSERT_NE(N, nullptr);
    const ref32::Geometry g = ref32::geometry(paper, *L, 33.0f);
    ASSERT_EQ(N->Image()->imageSize, (sSize{g.wn, g.hn}));
    ASSERT_EQ(N->ViewPos(), (TPoint{g.vx, g.vy}));
    // Every 61st row, whole: the rows cross every kind of source block.
    for (Integer y = 0; y < g.hn; y += 61)
      for (Integer x = 0; x < g.wn; ++x)
        ASSERT_EQ(N->Image()->getColor(x, y), ref32::pixel(g, *L->Image(), x, y, alpha))
            << alpha << " " << x << "," << y;
  }
}

TEST(RotateLayer, AnExtentThatCannotBeHeldGivesNil) {
  // At 45 degrees the turned extent is about (30000 + 20000) x 0.7071 = 35355 pixels each way,
  // more than an image can hold, although the layer itself is accepted.
  auto L = makeBlankLayerAt({30000, 20000});
  EXPECT_EQ(rotateLayer(kPaper, L.get(), 45.0f), nullptr);
  EXPECT_EQ(rotateLayer2(kPaper, L.get(), 45.0f), nullptr);
  EXPECT_EQ(rotateLayer(kPaper, L.get(), std::nanf("")), nullptr);
}

// ---------------------------------------------------------------------------------------
// Rescaling

TEST(ZoomLayer, HalfSizeKeepsViewPosProportionalAndMatchesTheFlatRescaler) {
  auto L = makePlacedLayer(200, 140, {50, 35}, kPaper, 16);
  for (bool alpha : {false, true}) {
    auto N = alpha ? zoomLayer2(kPaper, L.get(), 100, 70) : zoomLayer(kPaper, L.get(), 100, 70);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->ViewPos(), (TPoint{25, 17}));           // 35 * 70 / 140 = 17.5, rounded down
    // ViewPos plus the paper gives 25 + 100 by 17 + 70. The rescaled picture fills only the upper
    // left 100 x 70 of that, which is why the comparison below stops there.
    EXPECT_EQ(N->Image()->imageSize, (sSize{125, 87}));  // the paper fits beyond ViewPos
    const auto src = pixelsOf(*L);
    TMTC flat(100, 70);
    CScaleImageTMTC s(src.get(), &flat);
    const sBox sb{0, 0, 200, 140}, db{0, 0, 100, 70};
    ASSERT_TRUE(alpha ? s.scale2(&sb, &db) : s.scale(&sb, &db));
    for (Integer y = 0; y < 70; ++y)
      for (Integer x = 0; x < 100; ++x)
        ASSERT_EQ(N->Image()->getColor(x, y), flat.getColor(x, y)) << alpha << " " << x << "," << y;
  }
  EXPECT_EQ(zoomLayer(kPaper, L.get(), 0, 70), nullptr);
  EXPECT_EQ(zoomLayer2(kPaper, L.get(), 40000, 70), nullptr);
}

}  // namespace
}  // namespace vg
