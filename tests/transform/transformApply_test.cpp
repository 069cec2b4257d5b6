// Applying a free transform to a layer image, its layer mask and the selection: hand-set records
// and frames for the rules of each loop, and random frames against plain transcriptions.
#include <gtest/gtest.h>

#include <random>

#include "core/channel.h"
#include "core/vch.h"
#include "layers/maskData.h"
#include "transform/samplingKernels.h"
#include "transform/selectTransform.h"
#include "transformPlain.h"

namespace vg {
namespace {

// Runs the three copies of TSelectTransform, for the layer image, the layer mask and the
// selection, and checks what lands in the destination pixel by pixel. The image and mask tests use
// makeTransform, which sets the first parameters, the corner points and the snapping in that
// order; the selection tests do the same after handing over a mask. Single rules are pinned down
// by overwriting the per-pixel records before the copy, while seeded random frames are compared
// with the loops in plain. Destinations are filled with a known value beforehand, so a pixel that
// was skipped can be told from one that was written.
constexpr Cardinal kWhite = 0x00FFFFFFu;

// A transform of the rectangle src on the paper, its corners at q (the rectangle itself when nil).
std::unique_ptr<TSelectTransform> makeTransform(const sRect& src, sSize paper, eMappingMethod m,
                                                const TPointF* q = nullptr,
                                                eTransformTarget target = ttLayerImage) {
  auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a pointer.
  EXPECT_TRUE(t->setFirstParam(src, target, paper, m));
  const TPointF r[4] = {{Single(src.x0), Single(src.y0)},
                        {Single(src.x1), Single(src.y0)},
                        {Single(src.x1), Single(src.y1)},
                        {Single(src.x0), Single(src.y1)}};
  const TPointF* c = q != nullptr ? q : r;
  // The corners go clockwise from the top left, the order in which r is built above; any q passed
  // in has to follow it.
  t->setTransformPoints(c[0], c[1], c[2], c[3]);
  t->SnapViewPoints();
  return t;
}

// The destination of an apply: the union of the paper and the transformed rectangle, filled.
struct Dest {
  sRect u;
  TMTC image;
  Dest(const TSelectTransform& t, sSize paper) {
    sRect r;
    t.calcTransformRect(r);
    // The paper always counts from 0. Paper 32 x 32 and a rectangle from -10 to 22 give u = {-10,
    // 0, 32, 32}, so the image is 42 pixels wide and column 0 is paper column -10.
    u = {std::min(0, r.x0), std::min(0, r.y0), std::max(paper.x, r.x1), std::max(paper.y, r.y1)};
    image.Resize(u.x1 - u.x0, u.y1 - u.y0);
    image.fillAll(kWhite);
  }
  // Origin and size in the destination's own pixels. The selection tests instead pass a box that
  // starts at the union's origin.
  sBox box() const { return {0, 0, image.Width(), image.Height()}; }
  // Takes paper coordinates: with u.x0 = -10, paper column 0 is read from image column 10. The
  // point has to lie inside u.
  Cardinal at(Integer paperX, Integer paperY) const {
    return image.getColor(paperX - u.x0, paperY - u.y0);
  }
};

void expectSameImage(const TMTC& a, const TMTC& b) {
  // The sizes are compared first, so that the loop cannot read beyond the smaller image. A failing
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << x << "," << y;
}

// Every record of the rectangle layout at level 0 with the given weights, centred on its pixel.
void handSetRecords(TSelectTransform& t, std::int8_t level, Byte weight) {
  // This has to come first, as it provides the array and its rectangle. The values written below
  // count only as long as the following copy finds the records valid and does not compute them
  // again.
  ASSERT_TRUE(t.ensureRectRecords());
  const sRect r = t.FAllTransformInfoArray.rect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      // Row by row, counted from the corner of the rectangle rather than from 0: with x from -10
      // to 22 the row is 32 long, and pixel (-10, 1) of a rectangle starting at y = 0 has index
      // 32.
      TTransformInfo& i =
          t.FAllTransformInfoArray.data[std::size_t(y - r.y0) * (r.x1 - r.x0) + (x - r.x0)];
      // Centres are in 1/64 of a source pixel, and 32 is the half pixel: x = 3 gives 224, which is
      // 3.5 pixels. The first level and weight belong to x, the second pair to y.
      i = {{64 * x + 32, 64 * y + 32}, level, weight, level, weight};
    }
}

TEST(ApplyImage, CentredLevelZeroRecordsReproduceTheLayer) {
  std::mt19937 rng(7);
  const sRect content{8, 6, 56, 40};
  auto layer = plain::randomLayer(64, 48, content, {0, 0}, rng);
  auto t = makeTransform({0, 0, 64, 48}, {64, 48}, mmAnisotropic);
  // 64 is the highest weight that still takes level 0 alone; the next test shows 65 blending.
  // Sampling on a pixel centre then has to return that pixel unchanged.
  handSetRecords(*t, 0, 64);
  Dest d(*t, {64, 48});
  const sBox box = d.box();
  t->CopyTransformImage(&d.image, layer.get(), &box, d.u.x0, d.u.y0, 0);
  sRect found;
  // The content is random, so its bounds are measured instead of taken from the rectangle asked
  // for.
  ASSERT_TRUE(layer->findRect(&found));
  for (Integer y = 0; y < 48; ++y)
    for (Integer x = 0; x < 64; ++x) {
      const Cardinal src = layer->Image()->getColor(x, y);
      const bool inside = isPointInRect(found, {x, y});
      // There are three outcomes: outside the content the fill stays, a transparent pixel inside
      // is written as 0 whatever its colour bits, and the others come through as they are.
      const Cardinal want = !inside ? kWhite : (src >> 24) == 0 ? 0 : src;
      ASSERT_EQ(d.at(x, y), want) << x << "," << y;
    }
}

TEST(ApplyImage, RipmapWeightsAndLevelsPerRecord) {
  std::mt19937 rng(11);
  auto layer = plain::randomLayer(64, 64, {0, 0, 64, 64}, {0, 0}, rng);
  // Halved: the records of the apply use level 1, so levels 0..2 are built.
  const TPointF q[4] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
  auto t = makeTransform({0, 0, 64, 64}, {64, 64}, mmAnisotropic, q);
  ASSERT_TRUE(t->ensureRectRecords());
  ASSERT_GE(t->FMaxXRipmapLevel, 0);
  // The blend starts above 64, so 64 and 65 sit on either side of the limit. A negative level
  // reads level 0 alone, even with a weight as high as 200.
  struct Case {
    std::int8_t level;
    Byte weight;
    bool blends;
  } cases[] = {{0, 64, false}, {0, 65, true}, {-1, 200, false}, {0, 0, false}};
  const Integer px = 10, py = 12;
  // This is (1349, 1576), or source pixel (21, 24) at 5/64 and 40/64. Being off the centre in both
  // directions, it makes the filter mix neighbouring pixels instead of returning a single one.
  const TPoint centre{64 * 21 + 5, 64 * 24 + 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.level) << " " << int(c.weight));
    // All the records are reset in each round, then a single one is changed. Its y level and
    // weight stay 0, so a blend can come from x only.
    handSetRecords(*t, 0, 0);
    const sRect r = t->FAllTransformInfoArray.rect;
    TTransformInfo& rec =
        t->FAllTransformInfoArray.data[std::size_t(py - r.y0) * (r.x1 - r.x0) + (px - r.x0)];
    rec = {centre, c.level, c.weight, 0, 0};
    // A blending record at level 0 also reads level 1 in x, so both maxima are put at 1 to cover
    // it.
    t->FRectInfoState.maxU = t->FMaxXRipmapLevel = 1;
    TMTC dst(64, 64);
    dst.fillAll(kWhite);
    const sBox box{0, 0, 64, 64};
    t->CopyTransformImage(&dst, layer.get(), &box, 0, 0, 0);
    sBGRA c0{0, 0, 0, 0}, c1{0, 0, 0, 0}, want;
    getColor4x4Ref(c0, *t->imageRipmap(0, 0), centre);
    // Level 1 is halved in x only, hence 1349 becomes 674 while y stays 1576.
    getColor4x4Ref(c1, *t->imageRipmap(1, 0), {centre.x >> 1, centre.y});
    // The weight belongs to the coarser level: 65 mixes 190 parts of c0 with 65 parts of c1, out
    // of 255.
    if (c.blends)
      mixColorWeighted(want, c0, c1, 255 - c.weight, c.weight);
    else
      want = c0;
    EXPECT_EQ(dst.getColor(px, py), want.word());
  }
}

TEST(ApplyImage, AreaAverageAtTheContentEdgeAndOverTransparentPixels) {
  std::mt19937 rng(3);
  auto layer = std::make_unique<CLayerData>(0, false);
  layer->createLayer(40, 40, 64, LM_STD, ltRaster);
  layer->Image()->ClearAll();
  // Column 15 has alpha 0 but colour bits that differ from its neighbours, so any colour leaking
  // out of a transparent pixel would show up in the averages.
  for (Integer y = 8; y < 24; ++y)
    for (Integer x = 8; x < 24; ++x)
      layer->Image()->setPixel(x, y, x == 15 ? 0x00102030u : 0xFF405060u);
  layer->updateMipmapCaches(false);
  // Moved half a pixel right: pixel 8 covers 7.5 .. 8.5 of the source, half of it outside.
  const TPointF q[4] = {{0.5f, 0}, {40.5f, 0}, {40.5f, 40}, {0.5f, 40}};
  auto t = makeTransform({0, 0, 40, 40}, {40, 40}, mmIntegration, q);
  Dest d(*t, {40, 40});
  const sBox box = d.box();
  t->CopyTransformImage(&d.image, layer.get(), &box, d.u.x0, d.u.y0, 0);
  // Only the alpha is halved, 127.5 rounding up to 128 or 0x80. The colour is averaged over the
  // covered part alone and stays 0x405060.
  EXPECT_EQ(d.at(8, 12), 0x80405060u);  // alpha roundHalfAway(255 / 2)
  EXPECT_EQ(d.at(12, 12), 0xFF405060u);
  EXPECT_EQ(d.at(7, 12), kWhite);  // its footprint 6.5 .. 7.5 misses the content
  // Unmoved: the transparent column averages to transparent black.
  auto t2 = makeTransform({0, 0, 40, 40}, {40, 40}, mmIntegration);
  Dest d2(*t2, {40, 40});
  t2->CopyTransformImage(&d2.image, layer.get(), &box, 0, 0, 0);
  // The result is 0 and not the white fill, because the column lies within the content and is
  // therefore written; its own colour 0x102030 is dropped.
  EXPECT_EQ(d2.at(15, 12), 0u);
  EXPECT_EQ(d2.at(16, 12), 0xFF405060u);
}

TEST(ApplyImage, NearestAndReducedLevelsWriteNothing) {
  std::mt19937 rng(5);
  auto layer = plain::randomLayer(32, 32, {0, 0, 32, 32}, {0, 0}, rng);
  struct Case {
    eMappingMethod m;
    Integer level;
  } cases[] = {{mmNearestNeighbor, 0}, {mmAnisotropic, 1}, {mmIntegration, 2}};
  // The content covers the whole destination, so nothing but an early end of the copy leaves every
  // pixel white. Nearest neighbour writes nothing even at level 0, the other two mappings nothing
  // at levels 1 and 2.
  for (const Case& c : cases) {
    auto t = makeTransform({0, 0, 32, 32}, {32, 32}, c.m);
    TMTC dst(32, 32);
    dst.fillAll(kWhite);
    const sBox box{0, 0, 32, 32};
    t->CopyTransformImage(&dst, layer.get(), &box, 0, 0, c.level);
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x) ASSERT_EQ(dst.getColor(x, y), kWhite);
  }
}

TEST(ApplyImage, ARectangleLeftOfThePaperFillsFromItsFirstPixel) {
  std::mt19937 rng(9);
  auto layer = plain::randomLayer(32, 32, {0, 0, 32, 32}, {0, 0}, rng);
  // Each pixel of the first source column carries its row number in the low bits, so the check at
  // the end shows that both the column and the row are right.
  for (Integer y = 0; y < 32; ++y) layer->Image()->setPixel(0, y, 0xFF000000u | Cardinal(y));
  layer->updateMipmapCaches(false);
  const TPointF q[4] = {{-10, 0}, {22, 0}, {22, 32}, {-10, 32}};
  auto t = makeTransform({0, 0, 32, 32}, {32, 32}, mmAnisotropic, q);
  handSetRecords(*t, 0, 0);
  // The records of a move by -10: the source of pixel x is x + 10.
  const sRect r = t->FAllTransformInfoArray.rect;
  ASSERT_EQ(r.x0, -10);
  // The records were centred on their own pixel, so at x = -10 the centre is 64 * -10 + 32 = -608.
  // Adding 640, ten pixels, gives 32, the middle of source column 0.
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x)
      t->FAllTransformInfoArray.data[std::size_t(y - r.y0) * (r.x1 - r.x0) + (x - r.x0)]
          .tiTransformCenter.x += 640;
  Dest d(*t, {32, 32});
  ASSERT_EQ(d.u.x0, -10);
  const sBox box = d.box();
  t->CopyTransformImage(&d.image, layer.get(), &box, d.u.x0, d.u.y0, 0);
  // The image is read directly here, not through at(): column 0 of the destination is paper column
  // -10.
  for (Integer y = 0; y < 32; ++y) ASSERT_EQ(d.image.getColor(0, y), 0xFF000000u | Cardinal(y));
}

TEST(ApplyImage, TransformedBoundRectAtEveryRatio) {
  const TPointF q[4] = {{10, 5}, {80, 20}, {70, 66}, {4, 50}};
  for (Word ratio : {Word(0), Word(50), Word(100)}) {
    SCOPED_TRACE(ratio);
    auto t = makeTransform({0, 0, 40, 30}, {100, 80}, mmAnisotropic, q);
    // The ratio is set after makeTransform has already snapped the points, so the snapping is
    // repeated for the new blend.
    t->setPerspectiveRatio(ratio);
    t->SnapViewPoints();
    // The whole source rectangle goes onto the corners, whatever the blend; the projective
    // corners carry the Single error of the solved map (4 comes out 3.9999...).
    const Integer slack = ratio == 0 ? 0 : 1;
    // Starting from -1 makes a call that leaves r untouched fail.
    sRect r{-1, -1, -1, -1};
    t->calcTransformedBoundRect({0, 0, 40, 30}, r, 0);
    EXPECT_NEAR(r.x0, 4, slack);
    EXPECT_NEAR(r.y0, 5, slack);
    EXPECT_NEAR(r.x1, 80, slack);
    EXPECT_NEAR(r.y1, 66, slack);
    // At level 1 both the source rectangle and the result are half size: 4 .. 80 becomes 2 .. 40,
    // 66 becomes 33, and the top at 2.5 goes down to 2.
    t->calcTransformedBoundRect({0, 0, 20, 15}, r, 1);
    EXPECT_NEAR(r.x0, 2, slack);
    EXPECT_NEAR(r.y0, 2, slack);
    EXPECT_NEAR(r.x1, 40, slack);
    EXPECT_NEAR(r.y1, 33, slack);
  }
  // A parallelogram: every ratio maps a part of the source rectangle alike.
  const TPointF p[4] = {{10, 10}, {50, 20}, {40, 60}, {0, 50}};
  sRect want{};
  for (Word ratio : {Word(0), Word(50), Word(100)}) {
    auto t = makeTransform({0, 0, 40, 40}, {100, 80}, mmAnisotropic, p);
    t->setPerspectiveRatio(ratio);
    t->SnapViewPoints();
    sRect r;
    t->calcTransformedBoundRect({10, 10, 20, 30}, r, 0);
    // The pass with ratio 0 supplies the value for the others, so 0 has to stay first in the list.
    // Bounds round outwards: 12.5 goes to 12 and 27.5 to 28.
    if (ratio == 0) want = r;
    EXPECT_EQ(r, want) << ratio;
  }
  // (10, 10) .. (20, 30) goes to (17.5, 22.5), (27.5, 25), (22.5, 45), (12.5, 42.5).
  EXPECT_EQ(want, (sRect{12, 22, 28, 45}));
}

TEST(ApplyImage, RandomFramesMatchThePlainLoops) {
  std::mt19937 rng(2024);
  for (Integer n = 0; n < 24; ++n) {
    // The mapping changes with every frame and the perspective with every second one, so each of
    // the four combinations gets 6 of the 24 frames.
    const eMappingMethod m = n % 2 ? mmIntegration : mmAnisotropic;
    const bool persp = (n / 2) % 2;
    SCOPED_TRACE(testing::Message() << n);
    // The cast comes before the subtraction because rng() is unsigned: without it, 2 - 4 would
    // wrap round instead of giving -2.
    const TPoint view{Integer(rng() % 9) - 4, Integer(rng() % 9) - 4};
    auto layer = plain::randomLayer(72, 64, {4, 3, 70, 60}, view, rng);
    sRect found;
    ASSERT_TRUE(layer->findRect(&found));
    // The content is found in layer pixels, while the transform works on the paper, which is
    // offset by the view position: layer column 4 with view.x = 3 is paper column 1.
    const sRect src{found.x0 - view.x, found.y0 - view.y, found.x1 - view.x, found.y1 - view.y};
    TPointF q[4];
    plain::randomFrame(rng, src, persp, q);
    auto t = makeTransform(src, {80, 70}, m, q);
    Dest d(*t, {80, 70});
    TMTC want(d.image.Width(), d.image.Height());
    want.fillAll(kWhite);
    const sBox box = d.box();
    t->CopyTransformImage(&d.image, layer.get(), &box, d.u.x0, d.u.y0, 0);
    plain::copyTransformImage(*t, &want, layer.get(), box, d.u.x0, d.u.y0);
    expectSameImage(d.image, want);
    // A second layer of the same transform reads the same records.
    const auto* records = t->FAllTransformInfoArray.data.get();
    auto other = plain::randomLayer(72, 64, {10, 10, 50, 50}, view, rng);
    t->CopyTransformImage(&d.image, other.get(), &box, d.u.x0, d.u.y0, 0);
    EXPECT_EQ(t->FAllTransformInfoArray.data.get(), records);
    // Each mapping keeps its own valid state, the grid for integration and the records for the
    // other, so the check has to ask the right one.
    EXPECT_TRUE(m == mmIntegration ? t->FRectGridState.holds(TSelectTransform::akGrid, 0)
                                   : t->FRectInfoState.holds(TSelectTransform::akRecords, 0));
  }
}

// ---- Layer masks ----

TEST(ApplyMask, ADefaultMaskKeepsTheFillAndEdgeTapsTakeTheDefault) {
  std::mt19937 rng(1);
  auto layer = plain::randomLayer(64, 64, {0, 0, 64, 64}, {0, 0}, rng);
  layer->CreateLayerMask(64, 64, 255);
  auto t = makeTransform({0, 0, 64, 64}, {64, 64}, mmAnisotropic);
  TChannel dst(64, 64);
  // The destination starts at the mask's default value, so that pixels the copy does not reach
  // already hold the right result.
  dst.PixelFill(255);
  const sBox box{0, 0, 64, 64};
  t->CopyTransformMask(&dst, layer.get(), &box, 0, 0, 0);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) ASSERT_EQ(*dst.at(x, y), 255);
  // Values 200 in the mask: a record on the image's left edge mixes two default taps in.
  for (Byte def : {Byte(0), Byte(255)}) {
    auto ld = plain::randomLayer(32, 32, {0, 0, 32, 32}, {0, 0}, rng);
    ld->CreateLayerMask(32, 32, def);
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x) ld->LayerMask()->setPixel(x, y, 200);
    auto tm = makeTransform({0, 0, 32, 32}, {32, 32}, mmAnisotropic);
    handSetRecords(*tm, 0, 0);
    // x = 0 is the edge between columns -1 and 0, so two of the four taps in x fall outside the
    // mask; y stays on the centre of row 5.
    tm->FAllTransformInfoArray.data[5 * 32 + 0].tiTransformCenter = {0, 64 * 5 + 32};
    TChannel out(32, 32);
    out.PixelFill(def);
    const sBox b{0, 0, 32, 32};
    tm->CopyTransformMask(&out, ld.get(), &b, 0, 0, 0);
    // -0.125 d + 0.625 d + 0.625 * 200 - 0.125 * 200, rounded.
    EXPECT_EQ(*out.at(0, 5), def == 0 ? 100 : 228);
    // The neighbouring record is still centred, so it returns the mask value 200 without any share
    // of the default.
    EXPECT_EQ(*out.at(1, 5), 200);
  }
}

TEST(ApplyMask, RandomFramesMatchThePlainLoopAlsoUnderIntegration) {
  std::mt19937 rng(77);
  for (Integer n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const eMappingMethod m = n % 2 ? mmIntegration : mmAnisotropic;
    const TPoint view{Integer(rng() % 7) - 3, Integer(rng() % 7) - 3};
    auto layer = plain::randomLayer(64, 64, {2, 2, 62, 62}, view, rng);
    // The default is 0 in every third frame and 255 in the others. As the mapping changes with n %
    // 2 and the perspective with n % 4, the cases do not stay tied to one default.
    plain::addRandomMask(*layer, {6, 4, 50, 58}, n % 3 ? 255 : 0, true, rng);
    const sRect src{2 - view.x, 2 - view.y, 62 - view.x, 62 - view.y};
    TPointF q[4];
    plain::randomFrame(rng, src, n % 4 >= 2, q);
    auto t = makeTransform(src, {70, 70}, m, q);
    // The image first (the integration mapping reads its grid), then the mask reads records.
    Dest d(*t, {70, 70});
    const sBox box = d.box();
    t->CopyTransformImage(&d.image, layer.get(), &box, d.u.x0, d.u.y0, 0);
    TChannel got(d.image.Width(), d.image.Height()), want(d.image.Width(), d.image.Height());
    got.PixelFill(layer->DefaultMaskValue());
    want.PixelFill(layer->DefaultMaskValue());
    t->CopyTransformMask(&got, layer.get(), &box, d.u.x0, d.u.y0, 0);
    plain::copyTransformMask(*t, &want, layer.get(), box, d.u.x0, d.u.y0);
    // Counts the pixels that differ from the default. Two untouched channels would also be equal,
    // so the check after the loop makes sure the mask really arrived.
    Integer moved = 0;
    for (Integer y = 0; y < got.Height(); ++y)
      for (Integer x = 0; x < got.Width(); ++x) {
        ASSERT_EQ(*got.at(x, y), *want.at(x, y)) << x << "," << y;
        moved += *got.at(x, y) != layer->DefaultMaskValue();
      }
    EXPECT_GT(moved, 0);
  }
}

// ---- The selection ----

struct SelectionCase : ::testing::Test {
  CMaskData mask{0, 60, 50};
  void SetUp() override {
    // x + y runs from 15 to 63 here, so the values are 115 to 163. None is 0, which lets the tests
    // read 0 as not selected.
    for (Integer y = 10; y < 30; ++y)
      for (Integer x = 5; x < 35; ++x) mask.Image()->setPixel(x, y, 100 + (x + y) % 150);
    mask.updateMipmap();
  }
  std::unique_ptr<TSelectTransform> attach(eMappingMethod m, const TPointF* q) {
    auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    CMaskData working(&mask);
    t->setTransMask(&working);
    EXPECT_TRUE(t->setFirstParam({5, 10, 35, 30}, ttSelection, {60, 50}, m));
    t->setTransformPoints(q[0], q[1], q[2], q[3]);
    t->SnapViewPoints();
    return t;
  }
};

TEST_F(SelectionCase, OlderGenerationsTakeTheBoxInDestinationCoordinates) {
  // Moved left of the paper: the union starts at x = -8.
  const TPointF q[4] = {{-8, 10}, {22, 10}, {22, 30}, {-8, 30}};
  for (Cardinal version : {1u, 2u}) {
    SCOPED_TRACE(version);
    auto t = attach(mmAnisotropic, q);
    t->setTransformProcVersion(version);
    const sRect u{-8, 0, 60, 50};
    TChannel dst(u.x1 - u.x0, u.y1 - u.y0);
    dst.PixelFill(0);
    // The box starts at the union's origin, here -8, and spans all 68 columns.
    const sBox box{u.x0, u.y0, u.x1 - u.x0, u.y1 - u.y0};
    t->CopyTransformSelection(&dst, &box, u.x0, u.y0, 0);
    EXPECT_FALSE(t->FAllPosCalculated);
    // Paper column -8 (destination 0) takes source column 5; the last 8 columns of the union lie
    // beyond the transformed rectangle either way, so compare the first and the 22nd.
    EXPECT_NE(*dst.at(0, 15), 0);
    EXPECT_NE(*dst.at(29, 15), 0);
    // Version 1: the box runs from the destination's (0, 0) and loses as many columns as the
    // shift; version 2 reaches the whole union.
    TChannel again(dst.Width(), dst.Height());
    again.PixelFill(0);
    // The box is 28 columns wide from -8. Version 1 ends at -8 + 28 = 20, so its last column is
    // 19; version 2 fills all 28, up to 27. The moved selection covers columns 0 to 29, so the
    // zero in the next column comes from the box and not from the end of the selection.
    const sBox cut{u.x0, u.y0, 30 + 8 - 10, 50};
    t->CopyTransformSelection(&again, &cut, u.x0, u.y0, 0);
    const Integer last = version == 1 ? 19 : 27;
    EXPECT_NE(*again.at(last, 15), 0);
    EXPECT_EQ(*again.at(last + 1, 15), 0);
  }
}

TEST_F(SelectionCase, AntsAreZeroOutsideTheRectangleAndBeyondThePaper) {
  const TPointF q[4] = {{40, 20}, {70, 20}, {70, 40}, {40, 40}};  // reaches past the paper
  auto t = attach(mmAnisotropic, q);
  for (Integer level : {0, 1}) {
    SCOPED_TRACE(level);
    TChannel ants(70 >> level, 60 >> level);
    // A value that does not occur in the expected result: the copy has to write the zeros outside
    // the rectangle itself, not rely on a cleared channel.
    ants.PixelFill(9);
    t->CopyTransformSelection(&ants, nullptr, level);
    Integer inside = 0;
    for (Integer y = 0; y < ants.Height(); ++y)
      for (Integer x = 0; x < ants.Width(); ++x) {
        const Byte v = *ants.at(x, y);
        const bool inRect =
            x >= (40 >> level) && x < (60 >> level) && y >= (20 >> level) && y < (40 >> level);
        if (!inRect) {
          ASSERT_EQ(v, 0) << x << "," << y;
        }
        inside += v != 0;
        // The move is (35, 10), so pixel (40, 20) shows mask pixel (5, 10). At level 1 the values
        // are reduced ones, and only the zeros outside and some content inside are checked.
        if (level == 0 && inRect) {
          ASSERT_EQ(v, mask.Image()->getColor(x - 35, y - 10)) << x << "," << y;
        }
      }
    EXPECT_GT(inside, 0);
  }
}

// Random frames of a selection with a view position: the apply under both mappings and the
// marching ants at levels 0 to 2 equal their plain forms.
TEST(ApplySelection, RandomFramesMatchThePlainLoops) {
  std::mt19937 rng(31);
  for (Integer n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const eMappingMethod m = n % 2 ? mmIntegration : mmAnisotropic;
    const TPoint view{Integer(rng() % 7) - 3, Integer(rng() % 7) - 3};
    CMaskData mask(0, 64, 56);
    for (Integer y = 4; y < 50; ++y)
      for (Integer x = 3; x < 60; ++x) mask.Image()->setPixel(x, y, rng() % 256);
    mask.setViewPos(view);
    mask.updateMipmap();
    // The rectangle lies inside the filled area 3 .. 60 by 4 .. 50, so the mask goes on beyond the
    // edges of the frame.
    const sRect src{6 - view.x, 5 - view.y, 58 - view.x, 48 - view.y};
    TPointF q[4];
    plain::randomFrame(rng, src, n % 4 >= 2, q);
    auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    CMaskData working(&mask);
    t->setTransMask(&working);
    ASSERT_TRUE(t->setFirstParam(src, ttSelection, {70, 60}, m));
    t->setTransformPoints(q[0], q[1], q[2], q[3]);
    t->SnapViewPoints();
    sRect r;
    t->calcTransformRect(r);
    // With views from -3 to 3 the source spans at most 3 .. 61 by 2 .. 51, inside the 70 x 60
    // paper, so in these frames only r can widen the union.
    const sRect u{std::min({0, r.x0, src.x0}), std::min({0, r.y0, src.y0}),
                  std::max({70, r.x1, src.x1}), std::max({60, r.y1, src.y1})};
    TChannel got(u.x1 - u.x0, u.y1 - u.y0), want(u.x1 - u.x0, u.y1 - u.y0);
    got.PixelFill(0);
    want.PixelFill(0);
    const sBox box{u.x0, u.y0, u.x1 - u.x0, u.y1 - u.y0};
    t->CopyTransformSelection(&got, &box, u.x0, u.y0, 0);
    plain::copyTransformSelection(*t, &want, &box, u.x0, u.y0);
    Integer moved = 0;
    for (Integer y = 0; y < got.Height(); ++y)
      for (Integer x = 0; x < got.Width(); ++x) {
        ASSERT_EQ(*got.at(x, y), *want.at(x, y)) << x << "," << y;
        moved += *got.at(x, y) != 0;
      }
    EXPECT_GT(moved, 0);
    for (Integer level = 0; level <= 2; ++level) {
      // The shift drops the remainder: at level 2 the channels are 17 x 15.
      TChannel ants(70 >> level, 60 >> level), plainAnts(70 >> level, 60 >> level);
      ants.PixelFill(9);
      t->CopyTransformSelection(&ants, nullptr, level);
      plain::selectionAnts(*t, &plainAnts, level);
      for (Integer y = 0; y < ants.Height(); ++y)
        for (Integer x = 0; x < ants.Width(); ++x)
          ASSERT_EQ(*ants.at(x, y), *plainAnts.at(x, y)) << level << ": " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vg
