// Applying a transform to the selected part of a layer or of its mask, and the first
// generation: the split of a layer by the selection and the selection moved or mapped.
#include <gtest/gtest.h>

#include <random>

#include "core/channel.h"
#include "core/vch.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "transform/selectTransform.h"
#include "transformPlain.h"

namespace vg {
namespace {

// Transparent white. The tests use it as the destination's starting colour, and the split also
// leaves it in the border around the moved image.
constexpr Cardinal kFill = 0x00FFFFFFu;

// Builds an opaque layer whose colour names its own position: green holds x and blue holds y. A
// pixel found elsewhere after a transform therefore tells where it came from, as long as both
// sizes stay within 256. The mipmaps are refreshed after the last pixel is written, since they
// derive from the pixels.
std::unique_ptr<CLayerData> rampLayer(Integer w, Integer h) {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(w, h, 64, LM_STD, ltRaster);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      ld->Image()->setPixel(x, y, 0xFF000000u | Cardinal(x) << 8 | Cardinal(y));
  ld->updateMipmapCaches(false);
  return ld;
}

struct WithSelection : ::testing::Test {
  CMaskData sel{0, 64, 64};
  // Fills a half-open rectangle of the selection, so (10, 10, 30, 30) covers pixels 10 to 29, then
  // refreshes the mipmap. Tests call it before transform(), which takes the selection as it
  // stands.
  void select(const sRect& r, Byte v) {
    for (Integer y = r.y0; y < r.y1; ++y)
      for (Integer x = r.x0; x < r.x1; ++x) sel.Image()->setPixel(x, y, v);
    sel.updateMipmap();
  }
  // The selected part (10, 10)-(30, 30) moved right by 25.
  std::unique_ptr<TSelectTransform> transform(eTransformTarget target, eMappingMethod m,
                                              Cardinal version = 3) {
    auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    t->setSrcMask(&sel, 64, 64);
    t->setTransformProcVersion(version);
    // The whole paper is passed in, yet the expected results are a pure shift with (20, 20)
    // landing on (45, 20), so the source frame is the 20 x 20 selected part and not the 64 x 64
    // rectangle.
    EXPECT_TRUE(t->setFirstParam({0, 0, 64, 64}, target, {64, 64}, m));
    t->setTransformPoints({35, 10}, {55, 10}, {55, 30}, {35, 30});
    // Comes after the points are set, because the snapshot copies the view points of that moment.
    t->SnapViewPoints();
    return t;
  }
};

TEST_F(WithSelection, RestAndMovedPartUnderTheRipmapPath) {
  struct Case {
    Byte value;
    Byte restAlpha;  // 255 (255 - v) / 255
    Integer movedAlpha;
  } cases[] = {{255, 0, 255}, {128, 127, 128}};
  // The probe (15, 15) is selected but outside the target area (35, 10)-(55, 30), so it shows the
  // rest alone. The probe (45, 20) is unselected and inside the target, so it shows the moved part
  // over the layer.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    select({10, 10, 30, 30}, c.value);
    auto layer = rampLayer(64, 64);
    auto t = transform(ttLayerImageWithSelection, mmAnisotropic);
    TMTC dst(64, 64);
    dst.fillAll(kFill);
    const sBox box{0, 0, 64, 64};
    t->CopyTransformImageWithSelection(&dst, layer.get(), &box, 0, 0, 0);
    // The rest: alpha cut, colour kept.
    const sBGRA rest = sBGRA::fromWord(dst.getColor(15, 15));
    EXPECT_EQ(rest.a, c.restAlpha);
    EXPECT_EQ(rest.word() & 0xFFFFFF, (15u << 8 | 15u));
    EXPECT_EQ(dst.getColor(5, 5), 0xFF000000u | 5 << 8 | 5);
    // The moved part over the unselected layer at (45, 20): the source (20, 20).
    const sBGRA moved = sBGRA::fromWord(dst.getColor(45, 20));
    if (c.value == 255) {
      EXPECT_EQ(moved.word(), 0xFF000000u | 20 << 8 | 20);
    } else {
      // Half of (20, 20) over the opaque (45, 20).
      EXPECT_EQ(moved.a, 255);
      // Green carries x, so the blend is (20 * 128 + 45 * 127) / 255 = 8275 / 255, about 32. One
      // step of tolerance allows for rounding.
      EXPECT_NEAR(int(moved.g), (20 * 128 + 45 * 127) / 255, 1);
    }
  }
}

TEST_F(WithSelection, WhereTheLayerHasNoBlock) {
  select({10, 10, 30, 30}, 255);
  // A 40 x 40 layer on a 64 x 64 paper: its blocks end at 64 (edge 32), so a 33 x 40 layer
  // would still have them; use 20 x 20 with a view position that leaves (35..55) blockless.
  auto layer = rampLayer(32, 32);
  auto t = transform(ttLayerImageWithSelection, mmAnisotropic);
  TMTC dst(64, 64);
  // A colour that neither the layer nor the fill contains, so an unwritten pixel can be told from
  // a written one.
  dst.fillAll(0x11223344u);
  const sBox box{0, 0, 64, 64};
  t->CopyTransformImageWithSelection(&dst, layer.get(), &box, 0, 0, 0);
  // Inside the transformed rectangle: transparent white under the moved part.
  EXPECT_EQ(dst.getColor(40, 15), 0xFF000000u | 15 << 8 | 15);
  // Outside it, no block: unwritten.
  EXPECT_EQ(dst.getColor(60, 60), 0x11223344u);
}

TEST_F(WithSelection, MaskRestTakesTheDefaultAndDisabledMasksAreRebuilt) {
  select({10, 10, 30, 30}, 255);
  // Makes a layer with a disabled mask whose default is 200. The stored values repeat every seven
  // columns, so a shift of 25 shows in the result: column 15 holds 77 + 1 = 78, while column 40
  // would hold 77 + 5 = 82.
  auto layerFor = [](Byte stored) {
    auto ld = rampLayer(64, 64);
    ld->CreateLayerMask(64, 64, 200);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) ld->LayerMask()->setPixel(x, y, stored + (x % 7));
    ld->SetLayerMaskEnabled(false);
    return ld;
  };
  // The two masks use separate ranges, 77 to 83 and 20 to 26, so values kept from the first run
  // would stand out in the second.
  auto a = layerFor(77), b = layerFor(20);
  const sBox box{0, 0, 64, 64};
  auto run = [&](TSelectTransform& t, CLayerData& ld) {
    auto ch = std::make_unique<TChannel>(64, 64);
    ch->PixelFill(200);
    t.CopyTransformMaskWithSelection(ch.get(), &ld, &box, 0, 0, 0);
    return ch;
  };
  auto t = transform(ttLayerMaskWithSelection, mmAnisotropic);
  auto first = run(*t, *a);
  EXPECT_EQ(*first->at(15, 15), 200);          // selected: the default
  EXPECT_EQ(*first->at(5, 5), 77 + 5);         // unselected: the mask
  EXPECT_EQ(*first->at(40, 20), 77 + 15 % 7);  // moved in from (15, 20)
  // A second mask through the same transform reads pyramids of its own.
  auto second = run(*t, *b);
  // The reference comes from a transform that has seen only the second mask. Equality at every
  // pixel shows that the reused one carries nothing over from the first.
  auto fresh = transform(ttLayerMaskWithSelection, mmAnisotropic);
  auto alone = run(*fresh, *b);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x)
      ASSERT_EQ(*second->at(x, y), *alone->at(x, y)) << x << "," << y;
}

TEST_F(WithSelection, GenerationZeroAndTheStopFlag) {
  select({10, 10, 30, 30}, 255);
  auto layer = rampLayer(64, 64);
  const sBox box{0, 0, 64, 64};
  {
    // Generation 0 combined with the anisotropic mapping writes nothing, not even the unselected
    // rest: every pixel keeps the fill.
    auto t = transform(ttLayerImageWithSelection, mmAnisotropic, 0);
    TMTC dst(64, 64);
    dst.fillAll(kFill);
    t->CopyTransformImageWithSelection(&dst, layer.get(), &box, 0, 0, 0);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) ASSERT_EQ(dst.getColor(x, y), kFill);
  }
  {
    // With area averaging the same generation does the full job: the selected part is cut out, the
    // rest is kept and the moved part arrives.
    auto t = transform(ttLayerImageWithSelection, mmIntegration, 0);
    TMTC dst(64, 64);
    dst.fillAll(kFill);
    t->CopyTransformImageWithSelection(&dst, layer.get(), &box, 0, 0, 0);
    EXPECT_EQ(sBGRA::fromWord(dst.getColor(15, 15)).a, 0);
    EXPECT_EQ(dst.getColor(5, 5), 0xFF000000u | 5 << 8 | 5);
    EXPECT_EQ(dst.getColor(45, 20), 0xFF000000u | 20 << 8 | 20);
  }
  {
    auto t = transform(ttLayerImageWithSelection, mmAnisotropic);
    // The records are prepared while the stop flag is still down, so the flag is met by the copy
    // itself.
    ASSERT_TRUE(t->ensureRectRecords());
    t->setStopMergeFlag(true);
    TMTC dst(64, 64);
    dst.fillAll(0x11223344u);
    t->CopyTransformImageWithSelection(&dst, layer.get(), &box, 0, 0, 0);
    // The stop takes effect after a row, not before the first one: row 0 is written and rows 1 to
    // 63 keep their colour.
    EXPECT_NE(dst.getColor(5, 0), 0x11223344u);
    for (Integer y = 1; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) ASSERT_EQ(dst.getColor(x, y), 0x11223344u);
  }
}

// Random frames of a feathered selection over a layer, both with view positions: the ripmap
// and the area-average paths and the first generation equal their plain forms.
TEST(WithSelectionRandom, FramesMatchThePlainLoops) {
  // The seed is fixed and the numbers are taken straight from the generator, so a failing round
  // can be repeated. SCOPED_TRACE names the round.
  std::mt19937 rng(8);
  for (Integer n = 0; n < 36; ++n) {
    SCOPED_TRACE(n);
    // The cast comes before the subtraction, so the offset runs from -3 to 3 instead of wrapping
    // as an unsigned value. Braces also fix the order of the draws from left to right.
    const TPoint vp{Integer(rng() % 7) - 3, Integer(rng() % 7) - 3};
    auto layer = plain::randomLayer(64, 64, {0, 0, 64, 64}, vp, rng);
    CMaskData sel(0, 64, 64);
    // The left edge is 8 to 13 and the right edge 40 to 55, the top 6 to 11 and the bottom 36 to
    // 51. The area therefore never goes empty and stays inside the 64 x 64 selection.
    const sRect area{8 + Integer(rng() % 6), 6 + Integer(rng() % 6), 40 + Integer(rng() % 16),
                     36 + Integer(rng() % 16)};
    for (Integer y = area.y0; y < area.y1; ++y)
      for (Integer x = area.x0; x < area.x1; ++x)
        sel.Image()->setPixel(x, y, n % 2 ? 255 : 1 + rng() % 255);
    sel.updateMipmap();
    auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    t->setSrcMask(&sel, 64, 64);
    // Rounds 0 to 11 take the ripmap path, 12 to 23 the area average and 24 to 35 the first
    // generation, which also runs with the averaging mapping. Within each dozen, the four pairings
    // of a full or feathered selection with the two frame settings come three times each.
    const bool first = n >= 24;
    t->setTransformProcVersion(first ? 0 : 3);
    const bool average = n >= 12;
    ASSERT_TRUE(t->setFirstParam(area, ttLayerImageWithSelection, {64, 64},
                                 average ? mmIntegration : mmAnisotropic));
    TPointF q[4];
    plain::randomFrame(rng, area, n % 4 >= 2, q);
    t->setTransformPoints(q[0], q[1], q[2], q[3]);
    t->SnapViewPoints();
    sRect r;
    t->calcTransformRect(r);
    // The union of the paper and the transformed rectangle, so parts pushed off the paper are
    // compared too. Buffer pixel (0, 0) is paper position (u.x0, u.y0): a rectangle from -5 to 70
    // across gives a buffer 75 wide with an x offset of -5.
    const sRect u{std::min(0, r.x0), std::min(0, r.y0), std::max(64, r.x1), std::max(64, r.y1)};
    TMTC got(u.x1 - u.x0, u.y1 - u.y0), want(u.x1 - u.x0, u.y1 - u.y0);
    got.fillAll(kFill);
    want.fillAll(kFill);
    const sBox box{0, 0, got.Width(), got.Height()};
    t->CopyTransformImageWithSelection(&got, layer.get(), &box, u.x0, u.y0, 0);
    // This has to be asked first, because the averaging flag is also true in these rounds.
    if (first)
      plain::copyTransformImageWithSelectionFirst(*t, &want, layer.get(), box, u.x0, u.y0);
    else if (average)
      plain::copyTransformImageWithSelectionArea(*t, &want, layer.get(), box, u.x0, u.y0);
    else
      plain::copyTransformImageWithSelectionRipmap(*t, &want, layer.get(), box, u.x0, u.y0);
    for (Integer y = 0; y < got.Height(); ++y)
      for (Integer x = 0; x < got.Width(); ++x)
        ASSERT_EQ(got.getColor(x, y), want.getColor(x, y)) << x << "," << y;
  }
}

// The layer mask's apply with a selection on random frames, under both full mappings.
TEST(WithSelectionRandom, MaskFramesMatchThePlainLoop) {
  std::mt19937 rng(13);
  for (Integer n = 0; n < 12; ++n) {
    SCOPED_TRACE(n);
    const TPoint vp{Integer(rng() % 7) - 3, Integer(rng() % 7) - 3};
    auto layer = plain::randomLayer(64, 64, {0, 0, 64, 64}, vp, rng);
    // The value depends on n % 3 while the mapping and selection depend on n % 4, so in twelve
    // rounds each pairing of the two remainders comes once.
    plain::addRandomMask(*layer, {2, 2, 62, 62}, n % 3 ? 255 : 0, true, rng);
    CMaskData sel(0, 64, 64);
    const sRect area{8 + Integer(rng() % 6), 6 + Integer(rng() % 6), 40 + Integer(rng() % 16),
                     36 + Integer(rng() % 16)};
    for (Integer y = area.y0; y < area.y1; ++y)
      for (Integer x = area.x0; x < area.x1; ++x)
        sel.Image()->setPixel(x, y, n % 2 ? 255 : 1 + rng() % 255);
    sel.updateMipmap();
    auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    t->setSrcMask(&sel, 64, 64);
    const eMappingMethod m = n % 4 >= 2 ? mmIntegration : mmAnisotropic;
    ASSERT_TRUE(t->setFirstParam(area, ttLayerMaskWithSelection, {64, 64}, m));
    TPointF q[4];
    plain::randomFrame(rng, area, n % 2 == 0, q);
    t->setTransformPoints(q[0], q[1], q[2], q[3]);
    t->SnapViewPoints();
    sRect r;
    t->calcTransformRect(r);
    const sRect u{std::min(0, r.x0), std::min(0, r.y0), std::max(64, r.x1), std::max(64, r.y1)};
    TChannel got(u.x1 - u.x0, u.y1 - u.y0), want(u.x1 - u.x0, u.y1 - u.y0);
    // Both buffers start from the layer's own default mask value, so pixels that neither loop
    // writes compare equal.
    got.PixelFill(layer->DefaultMaskValue());
    want.PixelFill(layer->DefaultMaskValue());
    const sBox box{0, 0, got.Width(), got.Height()};
    t->CopyTransformMaskWithSelection(&got, layer.get(), &box, u.x0, u.y0, 0);
    plain::copyTransformMaskWithSelection(*t, &want, layer.get(), box, u.x0, u.y0);
    for (Integer y = 0; y < got.Height(); ++y)
      for (Integer x = 0; x < got.Width(); ++x)
        ASSERT_EQ(*got.at(x, y), *want.at(x, y)) << x << "," << y;
  }
}

// ---- The first generation ----

struct FirstGeneration : ::testing::Test {
  CMaskMngr masks{0};
  CMaskData* active = nullptr;
  void SetUp() override {
    masks.setPaperSize({64, 48});
    active = masks.getActiveMask();
    ASSERT_TRUE(active->createMask(64, 48));
  }
  // Writes v to v + 2 in diagonal stripes, so a shifted selection can be recognised by its values,
  // then attaches the mask before the start geometry is set. EXPECT is used since a fatal
  // assertion needs a function returning void.
  std::unique_ptr<TSelectTransform> attach(const sRect& r, Byte v) {
    for (Integer y = r.y0; y < r.y1; ++y)
      for (Integer x = r.x0; x < r.x1; ++x) active->Image()->setPixel(x, y, v + (x + y) % 3);
    active->updateMipmap();
    auto t = std::make_unique<TSelectTransform>(nullptr, &masks, 0);
    t->setTransMask(active);
    EXPECT_TRUE(t->setFirstParam(r, ttSelection, {64, 48}, mmNearestNeighbor));
    return t;
  }
};

TEST_F(FirstGeneration, SplitMovesEverySelectedPixelWholeInsideABorder) {
  auto t = attach({10, 8, 20, 16}, 1);  // values 1..3
  active->Image()->setPixel(12, 9, 0);  // one unselected pixel inside
  // The mask is handed over again after the edit, so that the transform works from the changed
  // selection.
  t->setTransMask(active);
  auto layer = rampLayer(64, 48);
  ASSERT_TRUE(t->setTransImage(layer.get()));
  ASSERT_NE(t->FTrnsImage, nullptr);
  // The selection is 10 x 8, and a border of one pixel on each side makes it 12 x 10. Layer pixel
  // (10, 8) therefore sits at (1, 1) in the moved image.
  EXPECT_EQ(t->FTrnsImage->Width(), 12);
  EXPECT_EQ(t->FTrnsImage->Height(), 10);
  for (Integer i = 0; i < 12; ++i) {
    EXPECT_EQ(t->FTrnsImage->getColor(i, 0), kFill);
    EXPECT_EQ(t->FTrnsImage->getColor(i, 9), kFill);
  }
  EXPECT_EQ(t->FTrnsImage->getColor(0, 5), kFill);
  // Value 1 moves the pixel whole: taken into the moved image, removed from the rest.
  EXPECT_EQ(t->FTrnsImage->getColor(1, 1), 0xFF000000u | 10 << 8 | 8);
  // The rest keeps layer coordinates, unlike the moved image: the same pixel is (10, 8) here.
  // Layer pixel (12, 9) is (12 - 10 + 1, 9 - 8 + 1) = (3, 2) in the moved image.
  EXPECT_EQ(t->FDelLayer->Image()->getColor(10, 8) >> 24, 0u);
  // Value 0 stays.
  EXPECT_EQ(t->FTrnsImage->getColor(3, 2), 0u);
  EXPECT_EQ(t->FDelLayer->Image()->getColor(12, 9), 0xFF000000u | 12 << 8 | 9);
}

TEST_F(FirstGeneration, ASelectionPastTheLayerImageSplitsOnlyTheOverlap) {
  auto t = attach({40, 30, 64, 48}, 9);
  auto layer = rampLayer(50, 40);  // the selection reaches 14 x 8 past it
  ASSERT_TRUE(t->setTransImage(layer.get()));
  // The overlap runs from 40 to 50 across and 30 to 40 down, so 10 x 10 plus the border gives 12 x
  // 12.
  EXPECT_EQ(t->FTrnsImage->Width(), 12);
  EXPECT_EQ(t->FTrnsImage->Height(), 12);
  EXPECT_EQ(t->FTrnsImage->getColor(1, 1), 0xFF000000u | 40 << 8 | 30);
}

TEST_F(FirstGeneration, MovesAndMappingsOfTheSelection) {
  // The expected value is the stripe at the source pixel. Moving left by 15 brings (15, 10) to (0,
  // 10), which gives 9 + 25 % 3 = 10. The 64 x 48 frame marked simple is shifted by its top left
  // corner without scaling, so (5, 5) comes from (15, 15). A want of -2 asks only for a value
  // other than zero.
  struct Case {
    const char* name;
    TPointF tl, br;
    bool simple;
    TPoint probe;
    Integer want;  // -1: the mask must be empty
  } cases[] = {
      {"one pixel wide", {30, 10}, {31, 20}, true, {30, 12}, -1},
      {"left of the paper", {-5, 10}, {5, 20}, true, {0, 10}, 9 + (15 + 10) % 3},
      {"wider than the selection", {0, 0}, {64, 48}, true, {5, 5}, 9 + (15 + 15) % 3},
      {"mapped", {20, 20}, {40, 40}, false, {30, 30}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs the fixture's setup again for each case, so that a case starts from a newly created
    // mask and not from the previous result.
    SetUp();
    auto t = attach({10, 10, 20, 20}, 9);
    t->setTransformPoints(c.tl, {c.br.x, c.tl.y}, c.br, {c.tl.x, c.br.y});
    // Set directly after the points, so the table and not the geometry decides between a plain
    // move and a mapping.
    t->FIsSimpleTrans = c.simple;
    ASSERT_TRUE(t->transformMask());
    sRect r;
    const bool any = active->getMaskEnbRect(&r);
    if (c.want == -1) {
      EXPECT_FALSE(any);
    } else if (c.want == -2) {
      // Scaled twice: (30, 30) comes from about (15, 15).
      EXPECT_NE(active->Image()->getColor(c.probe.x, c.probe.y), 0u);
      // This point lies outside the target (20, 20)-(40, 40), so the mapping must leave it
      // unselected.
      EXPECT_EQ(active->Image()->getColor(45, 45), 0u);
    } else {
      EXPECT_EQ(Integer(active->Image()->getColor(c.probe.x, c.probe.y)), c.want);
    }
  }
}

}  // namespace
}  // namespace vg
