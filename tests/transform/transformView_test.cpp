// The view composite of a free transform: the entry points' rejections, each renderer's kept,
// moved, linked and unlinked cases, the plain renderer against its plain transcription on
// random frames, and the arrays of two layouts and mappings used one after another.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "core/TTC.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "layers/maskData.h"
#include "transform/selectTransform.h"
#include "transformPlain.h"

namespace vg {
namespace {

// Fill value that stands for "not written". Its alpha is 0x12, so the opaque or half-opaque ramp
// pixels expected below can't be mistaken for it, and its low bits 0x345678 differ from each ramp
// colour, whose third byte is 0.
constexpr Cardinal kBack = 0x12345678u;
// A power of two, so the sizes at the reduced levels come out even: 64 >> 1 is 32 and 64 >> 2 is
// 16, and the boxes built with the same shift cover the whole destination.
constexpr sSize kPaper{64, 64};

// A transform brought to the state in which it can be rendered. The steps depend on each other:
// the selection is attached before setFirstParam, which can take it into account for the first
// frame, then the corners are set, and last they are snapped for the mapping to read. The
// selection is passed by pointer and attaching it changes its view position, so the tests declare
// it before the View.
struct View {
  std::unique_ptr<TSelectTransform> t;
  View(const sRect& src, eTransformTarget target, eMappingMethod m, const TPointF* q,
       CMaskData* selection = nullptr) {
    t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    if (selection != nullptr) t->setSrcMask(selection, kPaper.x, kPaper.y);
    // EXPECT and not ASSERT, because the fatal form returns from the function and can't be used in
    // a constructor. After a failure here the test still goes on.
    EXPECT_TRUE(t->setFirstParam(src, target, kPaper, m));
    const TStdTransformPoints f = t->FirstMarkerPoints();
    // Corners run clockwise from the top left, the order setTransformPoints takes and the order of
    // the four-point arrays in the tests. Without q the frame stays on its first points, so
    // nothing is moved.
    const TPointF r[4] = {f[mtTopLeft], f[mtTopRight], f[mtBottomRight], f[mtBottomLeft]};
    const TPointF* c = q != nullptr ? q : r;
    t->setTransformPoints(c[0], c[1], c[2], c[3]);
    // The mapping reads the snapped copy of the frame and not the points being edited. Without
    // this call the corners set just above would not be the ones rendered.
    t->SnapViewPoints();
  }
};

using Image = std::unique_ptr<TMTC>;
// A destination for one reduced level, 64 x 64 at level 0 and 32 x 32 at level 1. Results that are
// compared must both start from this fill, so that a pixel only one of them writes shows up as a
// difference.
Image backdrop(Integer level = 0) {
  auto d = std::make_unique<TMTC>(kPaper.x >> level, kPaper.y >> level);
  d->fillAll(kBack);
  return d;
}

// Compares with the fill of backdrop, so it fits only images made there and not yet drawn on.
bool untouched(const Image& d) {
  for (Integer y = 0; y < d->Height(); ++y)
    for (Integer x = 0; x < d->Width(); ++x)
      if (d->getColor(x, y) != kBack) return false;
  return true;
}

// An opaque layer: pixel (x, y) = 0xFF000000 | x << 8 | y, over the content rectangle.
std::unique_ptr<CLayerData> rampLayer(const sRect& content) {
  // The colour of a pixel names the place it came from, so a test can read the source position out
  // of a result: 0xFF000F11 is source (15, 17). Pixels outside the content are cleared first and
  // stay empty.
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(kPaper.x, kPaper.y, 64, LM_STD, ltRaster);
  ld->Image()->ClearAll();
  for (Integer y = content.y0; y < content.y1; ++y)
    for (Integer x = content.x0; x < content.x1; ++x)
      ld->Image()->setPixel(x, y, 0xFF000000u | Cardinal(x) << 8 | Cardinal(y));
  // The reduced levels are built from the finished pixels, so this has to follow the loop. A pixel
  // changed later needs another update before a composite at level 1 or above.
  ld->updateMipmapCaches(false);
  ld->setVisible(true);
  return ld;
}

const TPointF kMoved[4] = {{15, 13}, {55, 13}, {55, 53}, {15, 53}};  // (10, 10)-(50, 50) by (5, 3)

TEST(ViewComposite, RejectionsDrawNothing) {
  auto layer = rampLayer({10, 10, 50, 50});
  // The third corner makes it concave: the diagonal from (50, 10) to (10, 50) is the line x + y =
  // 60, and (20, 20) with the sum 40 lies on the same side of it as the first corner.
  const TPointF concave[4] = {{10, 10}, {50, 10}, {20, 20}, {10, 50}};
  const sBox box{0, 0, 64, 64};
  const TPoint pos{0, 0};
  struct Case {
    const char* name;
    eTransformTarget target;
    eMappingMethod m;
    const TPointF* q;
    Integer level;
    Byte opacity;
  } cases[] = {
      {"opacity 0", ttLayerImage, mmNearestNeighbor, kMoved, 0, 0},
      {"concave", ttLayerImage, mmNearestNeighbor, concave, 0, 255},
      {"selection target", ttSelection, mmNearestNeighbor, kMoved, 0, 255},
      {"area average at level 1", ttLayerImage, mmIntegration, kMoved, 1, 255},
      {"ripmap at level 3", ttLayerImage, mmAnisotropic, kMoved, 3, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View v({10, 10, 50, 50}, c.target, c.m, c.q);
    layer->setOpacity(c.opacity);
    // Set ahead of both calls so that the flag can show how far a call got: the loop clears it,
    // and a return before the loop leaves it set.
    v.t->setStopMergeFlag(true);
    Image d = backdrop(c.level);
    v.t->BltTransformImage(d.get(), layer.get(), &pos, &box, c.level, 255);
    v.t->MixTransformImage(d.get(), layer.get(), &pos, &box, c.level, 0, 255);
    EXPECT_TRUE(untouched(d));
    // Opacity 0 returns before the loop: the stop flag stays.
    if (c.opacity == 0) {
      EXPECT_TRUE(v.t->StopMergeFlag());
    }
  }
  layer->setOpacity(255);
}

TEST(ViewComposite, LayerRendererKeptMovedLinkedAndUnlinked) {
  // The layer moved by (5, 3), nearest at level 0, the copy kernel: the stored pixel carries
  // the alpha after mask and tone.
  struct Case {
    // The wanted word holds the source position. Probe (20, 20) less the move (5, 3) is (15, 17),
    // hence 15 << 8 | 17, while (12, 12) comes from (7, 9), left of and above the content that
    // starts at 10, and keeps the fill. The mask changes only the top byte; the colour is not
    // multiplied by it. Only x = 32 tells linked from unlinked: its source column 27 is below 30,
    // the landing column is not.
    const char* name;
    bool mask, linked;
    TPoint probe;
    Cardinal want;
  } cases[] = {
      {"moved", false, false, {20, 20}, 0xFF000000u | 15 << 8 | 17},
      {"outside the content", false, false, {12, 12}, kBack},
      // Mask 128 at paper x < 30, else 255: linked read at the source (15, 17) -> 128.
      {"linked mask at the source", true, true, {20, 20}, 0x80000000u | 15 << 8 | 17},
      // Unlinked read where the pixel lands (20, 20) -> 128 too; at (32, 20) the source is
      // (27, 17) (mask 128 linked) but the landing point is 255.
      {"linked at (32, 20)", true, true, {32, 20}, 0x80000000u | 27 << 8 | 17},
      {"unlinked at (32, 20)", true, false, {32, 20}, 0xFF000000u | 27 << 8 | 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since a mask and its link state would otherwise carry over into
    // the next one.
    auto layer = rampLayer({10, 10, 50, 50});
    if (c.mask) {
      layer->CreateLayerMask(64, 64, 255);
      for (Integer y = 0; y < 64; ++y)
        for (Integer x = 0; x < 30; ++x) layer->LayerMask()->setPixel(x, y, 128);
      layer->setLinkMask(c.linked);
    }
    View v({10, 10, 50, 50}, ttLayerImage, mmNearestNeighbor, kMoved);
    Image d = backdrop();
    const sBox box{0, 0, 64, 64};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 0, 255);
    EXPECT_EQ(d->getColor(c.probe.x, c.probe.y), c.want);
  }
}

TEST(ViewComposite, StopRequestsAndABottomUpDestination) {
  auto layer = rampLayer({10, 10, 50, 50});
  View v({10, 10, 50, 50}, ttLayerImage, mmAnisotropic, kMoved);
  const sBox box{0, 0, 64, 64};
  const TPoint pos{0, 0};
  // The stopped call leaves this image at the fill, which is why it can serve again below. The mix
  // takes in what is already there, so both destinations must start out equal.
  Image d = backdrop();
  v.t->setStopMergeFlag(true);
  v.t->MixTransformImage(d.get(), layer.get(), &pos, &box, 0, 0, 255);
  EXPECT_TRUE(untouched(d));
  EXPECT_FALSE(v.t->StopMergeFlag());  // cleared for the next call
  // Top-down and bottom-up destinations get the same pixels.
  TTC up(64, 64, false);
  up.fillAll(kBack);
  v.t->MixTransformImage(d.get(), layer.get(), &pos, &box, 0, 0, 255);
  v.t->MixTransformImage(&up, layer.get(), &pos, &box, 0, 0, 255);
  // Guards the comparison that follows: two images that were both left blank would match too. It
  // also shows that the same transform draws again once the stop request has been used up.
  EXPECT_FALSE(untouched(d));
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) ASSERT_EQ(d->getColor(x, y), up.getColor(x, y));
}

TEST(ViewComposite, RandomFramesMatchThePlainRenderer) {
  // A fixed seed gives the same numbers in each run, and the braces around the draws below fix
  // their order from left to right. The trace of n therefore names a frame that can be repeated.
  // An added or removed draw changes all the frames after it.
  std::mt19937 rng(99);
  for (Integer n = 0; n < 20; ++n) {
    SCOPED_TRACE(n);
    const bool ripmap = n % 2;
    // Odd n run the ripmap at level 0; even n run the nearest mapping and go through the levels 0,
    // 2, 1 for n = 0, 2, 4. Masks come in pairs, so both mappings get them: n = 2 and 3 with the
    // last flag false, n = 6 and 7 with it true.
    const Integer level = ripmap ? 0 : n % 3;
    const TPoint vp{Integer(rng() % 5) - 2, Integer(rng() % 5) - 2};
    auto layer = plain::randomLayer(64, 64, {4, 4, 60, 60}, vp, rng);
    if (n % 4 >= 2) plain::addRandomMask(*layer, {0, 0, 64, 64}, 255, n % 8 >= 4, rng);
    sRect found;
    ASSERT_TRUE(layer->findRect(&found));
    // findRect answers in image pixels, and the frame is in paper coordinates, so the view
    // position is taken off. With found.x0 = 4 and vp.x = 2 the frame starts at paper x = 2.
    const sRect src{found.x0 - vp.x, found.y0 - vp.y, found.x1 - vp.x, found.y1 - vp.y};
    TPointF q[4];
    plain::randomFrame(rng, src, n % 3 == 0, q);
    View v(src, ttLayerImage, ripmap ? mmAnisotropic : mmNearestNeighbor, q);
    Image got = backdrop(level), want = backdrop(level);
    const sBox box{0, 0, 64 >> level, 64 >> level};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(got.get(), layer.get(), &pos, &box, level, 255);
    // The plain renderer is given the same transform, so both sides work from one snapped frame
    // and a difference comes from the rendering. The comparison is exact, including the pixels
    // neither side should write.
    plain::transformLayerCopy(*v.t, want.get(), layer.get(), pos, box, level, ripmap);
    for (Integer y = 0; y < got->Height(); ++y)
      for (Integer x = 0; x < got->Width(); ++x)
        ASSERT_EQ(got->getColor(x, y), want->getColor(x, y)) << x << "," << y;
  }
}

// The area-average mapping on random frames: no mask, a linked and an unlinked one.
TEST(ViewComposite, RandomFramesMatchThePlainAreaAverage) {
  std::mt19937 rng(123);
  for (Integer n = 0; n < 15; ++n) {
    SCOPED_TRACE(n);
    const TPoint vp{Integer(rng() % 5) - 2, Integer(rng() % 5) - 2};
    auto layer = plain::randomLayer(64, 64, {4, 4, 60, 60}, vp, rng);
    if (n % 3 != 0) plain::addRandomMask(*layer, {0, 0, 64, 64}, 255, n % 3 == 1, rng);
    sRect found;
    ASSERT_TRUE(layer->findRect(&found));
    const sRect src{found.x0 - vp.x, found.y0 - vp.y, found.x1 - vp.x, found.y1 - vp.y};
    TPointF q[4];
    plain::randomFrame(rng, src, n % 2 == 0, q);
    // This mapping is used at level 0 only; the rejection cases above show that it draws nothing
    // at level 1.
    View v(src, ttLayerImage, mmIntegration, q);
    Image got = backdrop(), want = backdrop();
    const sBox box{0, 0, 64, 64};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(got.get(), layer.get(), &pos, &box, 0, 255);
    plain::transformLayerAreaCopy(*v.t, want.get(), layer.get(), pos, box);
    // Counts the pixels that differ from the fill. Without the check after the loops, a frame that
    // neither renderer drew would pass as a match.
    Integer drawn = 0;
    for (Integer y = 0; y < got->Height(); ++y)
      for (Integer x = 0; x < got->Width(); ++x) {
        ASSERT_EQ(got->getColor(x, y), want->getColor(x, y)) << x << "," << y;
        drawn += got->getColor(x, y) != kBack;
      }
    EXPECT_GT(drawn, 0);
  }
}

// ---- Through a transformed layer mask ----

TEST(ViewComposite, MaskRendererDefaultsAndEveryPixel) {
  // Here the mask moves and the layer stays. Probe (30, 30) reads the mask at (25, 27), inside the
  // stored square, and gets 100; (12, 12) lies before the moved frame, which starts at (15, 13),
  // and gets the default. The colour is that of the probe's own position in each case.
  struct Case {
    const char* name;
    Byte def;
    bool stored;  // values 100 inside (20, 20)-(40, 40)
    TPoint probe;
    Cardinal alpha;
  } cases[] = {
      {"default 255, nothing stored: the layer shows", 255, false, {12, 12}, 255},
      {"stored value moved by (5, 3)", 255, true, {30, 30}, 100},
      {"outside the moved values: default 0", 0, true, {12, 12}, 0},
      {"outside the moved values: default 255", 255, true, {12, 12}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = rampLayer({0, 0, 64, 64});
    layer->CreateLayerMask(64, 64, c.def);
    if (c.stored)
      for (Integer y = 20; y < 40; ++y)
        for (Integer x = 20; x < 40; ++x) layer->LayerMask()->setPixel(x, y, 100);
    View v({10, 10, 50, 50}, ttLayerMask, mmNearestNeighbor, kMoved);
    Image d = backdrop();
    const sBox box{0, 0, 64, 64};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 0, 255);
    // The copy kernel writes every pixel, the layer's own colour with the mask as alpha.
    const Cardinal px = layer->Image()->getColor(c.probe.x, c.probe.y) & 0x00FFFFFFu;
    EXPECT_EQ(d->getColor(c.probe.x, c.probe.y), px | c.alpha << 24);
    // A corner outside the moved frame, where the layer's colour is 0x3F3F. It differs from the
    // fill whatever the alpha, so it proves that the pixel was written.
    EXPECT_NE(d->getColor(63, 63), kBack);
  }
}

TEST(ViewComposite, RandomFramesMatchThePlainMaskRenderer) {
  std::mt19937 rng(31);
  for (Integer n = 0; n < 12; ++n) {
    SCOPED_TRACE(n);
    const bool ripmap = n % 2;
    const Integer level = ripmap ? 0 : n % 3;
    const TPoint vp{Integer(rng() % 5) - 2, Integer(rng() % 5) - 2};
    auto layer = plain::randomLayer(64, 64, {0, 0, 64, 64}, vp, rng);
    plain::addRandomMask(*layer, {10, 12, 50, 44}, n % 3 ? 255 : 0, true, rng);
    sRect region;
    // The frame is laid around the stored mask values, so the search is given the default value,
    // which is 255 for some frames and 0 for others. The assertion guards the frame computed from
    // region.
    ASSERT_TRUE(layer->LayerMask()->findRect(&region, layer->DefaultMaskValue()));
    // The mask has a view position of its own, and the region was found in mask pixels. The
    // layer's position vp would be the wrong one to take off here.
    const TPoint mvp = layer->MaskViewPos();
    const sRect src{region.x0 - mvp.x, region.y0 - mvp.y, region.x1 - mvp.x, region.y1 - mvp.y};
    TPointF q[4];
    plain::randomFrame(rng, src, n % 4 >= 2, q);
    View v(src, ttLayerMask, ripmap ? mmAnisotropic : mmNearestNeighbor, q);
    Image got = backdrop(level), want = backdrop(level);
    const sBox box{0, 0, 64 >> level, 64 >> level};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(got.get(), layer.get(), &pos, &box, level, 255);
    plain::transformLayerMaskCopy(*v.t, want.get(), layer.get(), level, ripmap);
    for (Integer y = 0; y < got->Height(); ++y)
      for (Integer x = 0; x < got->Width(); ++x)
        ASSERT_EQ(got->getColor(x, y), want->getColor(x, y)) << x << "," << y;
  }
}

// ---- With the selection ----

struct SelectionView : ::testing::Test {
  CMaskData sel{0, 64, 64};
  void SetUp() override {
    // (10, 10)-(30, 30) fully selected, (30, 10)-(40, 30) half.
    for (Integer y = 10; y < 30; ++y)
      for (Integer x = 10; x < 40; ++x) sel.Image()->setPixel(x, y, x < 30 ? 255 : 128);
    // Must follow the pixel loop, because the composites at level 1 read the reduced selection.
    sel.updateMipmap();
  }
};

TEST_F(SelectionView, LayerWithSelectionKeptAndMoved) {
  auto layer = rampLayer({0, 0, 40, 40});
  // The selected part (10, 10)-(40, 30) moved right by 20.
  const TPointF q[4] = {{30, 10}, {60, 10}, {60, 30}, {30, 30}};
  // The frame goes from x = 10 to x = 30, so a landing point reads its source 20 pixels to the
  // left: (45, 15) from (25, 15) and (55, 15) from (35, 15). Both land beyond the layer's content,
  // which ends at 40, so what is found there can only have been moved in.
  View v({10, 10, 40, 30}, ttLayerImageWithSelection, mmNearestNeighbor, q, &sel);
  Image d = backdrop();
  const sBox box{0, 0, 64, 64};
  const TPoint pos{0, 0};
  v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 0, 255);
  struct Probe {
    const char* name;
    TPoint p;
    Cardinal want;
  } probes[] = {
      // Fully selected, its source (0, 15) is unselected content: nothing moves in, rest 0.
      {"selected, nothing arrives", {15, 15}, 0x00000000u | 15 << 8 | 15},
      {"unselected, outside the view box", {5, 5}, 0xFF000000u | 5 << 8 | 5},
      // (45, 15): the source (25, 15) fully selected moves in over the empty layer there.
      {"moved over nothing", {45, 15}, 0xFF000000u | 25 << 8 | 15},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    const sBGRA got = sBGRA::fromWord(d->getColor(p.p.x, p.p.y));
    const sBGRA want = sBGRA::fromWord(p.want);
    EXPECT_EQ(got.a, want.a);
    // At alpha 0 the colour doesn't show, so only the alpha is held to a value there.
    if (want.a != 0) {
      EXPECT_EQ(got.word(), want.word());
    }
  }
  // A half-selected source (35, 15) arrives at (55, 15) with about half its alpha.
  EXPECT_NEAR(int(sBGRA::fromWord(d->getColor(55, 15)).a), 128, 1);
}

// Both with-selection targets on random frames, the nearest mapping at levels 0 to 2 and the
// ripmap one at level 0, the layer and the selection with view positions; without a mask, with
// a linked and with an unlinked one (the mask target always with one).
TEST(SelectionViewRandom, FramesMatchThePlainRenderers) {
  std::mt19937 rng(5);
  for (Integer n = 0; n < 72; ++n) {
    SCOPED_TRACE(n);
    // The counters are nested. Within 18 frames of one target the level changes with each n and
    // the mask state every three, so all nine pairs occur twice, at n and n + 9. Those two differ
    // in parity, so each pair meets both mask defaults and both kinds of frame. From n = 36 the
    // pattern repeats with the ripmap, at level 0 only.
    const bool maskTarget = (n / 18) % 2 == 1;
    const bool ripmap = n >= 36;
    const Integer level = ripmap ? 0 : n % 3;
    const TPoint vp{Integer(rng() % 5) - 2, Integer(rng() % 5) - 2};
    auto layer = plain::randomLayer(64, 64, {2, 3, 60, 58}, vp, rng);
    if (maskTarget || (n / 3) % 3 != 0)
      plain::addRandomMask(*layer, {0, 0, 64, 64}, n % 2 ? 255 : 0, (n / 3) % 3 == 1, rng);
    CMaskData sel(0, 64, 64);
    // The ranges keep the area inside the paper and never empty: x0 is 6 to 13 and x1 is 36 to 55,
    // so it is at least 23 wide, and y gives at least 34 - 12 = 22 rows.
    const sRect area{6 + Integer(rng() % 8), 5 + Integer(rng() % 8), 36 + Integer(rng() % 20),
                     34 + Integer(rng() % 20)};
    for (Integer y = area.y0; y < area.y1; ++y)
      for (Integer x = area.x0; x < area.x1; ++x) sel.Image()->setPixel(x, y, 1 + rng() % 255);
    sel.setViewPos({Integer(rng() % 3) - 1, Integer(rng() % 3) - 1});
    // Pixels, view position and reduced levels must all be ready before the View is made, since
    // attaching keeps a copy of the selection as it is then.
    sel.updateMipmap();
    TPointF q[4];
    plain::randomFrame(rng, area, n % 2 == 0, q);
    View v(area, maskTarget ? ttLayerMaskWithSelection : ttLayerImageWithSelection,
           ripmap ? mmAnisotropic : mmNearestNeighbor, q, &sel);
    Image got = backdrop(level), want = backdrop(level);
    const sBox box{0, 0, 64 >> level, 64 >> level};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(got.get(), layer.get(), &pos, &box, level, 255);
    if (maskTarget)
      plain::transformMaskWithSelectionCopy(*v.t, want.get(), layer.get(), box, level, ripmap);
    else
      plain::transformLayerWithSelectionCopy(*v.t, want.get(), layer.get(), box, level, ripmap);
    for (Integer y = 0; y < got->Height(); ++y)
      for (Integer x = 0; x < got->Width(); ++x)
        ASSERT_EQ(got->getColor(x, y), want->getColor(x, y)) << x << "," << y;
  }
}

// The with-selection layer renderer's area-average mapping on random frames: no mask, a linked
// and an unlinked one.
TEST(SelectionViewRandom, AreaAverageFramesMatchThePlainRenderer) {
  std::mt19937 rng(17);
  for (Integer n = 0; n < 15; ++n) {
    SCOPED_TRACE(n);
    // Every fifth frame: content from the paper's corner and the selection moved up and left,
    // so the selection's copy starts outside its image.
    const bool corner = n % 5 == 0;
    const TPoint vp =
        corner ? TPoint{0, 0} : TPoint{Integer(rng() % 5) - 2, Integer(rng() % 5) - 2};
    auto layer =
        plain::randomLayer(64, 64, corner ? sRect{0, 0, 60, 58} : sRect{2, 3, 60, 58}, vp, rng);
    if (n % 3 != 0) plain::addRandomMask(*layer, {0, 0, 64, 64}, 255, n % 3 == 1, rng);
    CMaskData sel(0, 64, 64);
    const sRect area{6 + Integer(rng() % 8), 5 + Integer(rng() % 8), 36 + Integer(rng() % 20),
                     34 + Integer(rng() % 20)};
    for (Integer y = area.y0; y < area.y1; ++y)
      for (Integer x = area.x0; x < area.x1; ++x) sel.Image()->setPixel(x, y, 1 + rng() % 255);
    // With the position (-1, -2), paper (0, 0) falls on selection pixel (-1, -2), which doesn't
    // exist. Reads there must count as unselected.
    sel.setViewPos(corner ? TPoint{-1, -2}
                          : TPoint{Integer(rng() % 3) - 1, Integer(rng() % 3) - 1});
    sel.updateMipmap();
    TPointF q[4];
    plain::randomFrame(rng, area, n % 2 == 0, q);
    View v(area, ttLayerImageWithSelection, mmIntegration, q, &sel);
    Image got = backdrop(), want = backdrop();
    const sBox box{0, 0, 64, 64};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(got.get(), layer.get(), &pos, &box, 0, 255);
    plain::transformLayerWithSelectionAreaCopy(*v.t, want.get(), layer.get(), box);
    for (Integer y = 0; y < got->Height(); ++y)
      for (Integer x = 0; x < got->Width(); ++x)
        ASSERT_EQ(got->getColor(x, y), want->getColor(x, y)) << x << "," << y;
  }
}

TEST_F(SelectionView, MaskWithSelectionFallsBackToTheDefault) {
  for (Byte def : {Byte(0), Byte(255)}) {
    SCOPED_TRACE(int(def));
    auto layer = rampLayer({0, 0, 64, 64});
    layer->CreateLayerMask(64, 64, def);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) layer->LayerMask()->setPixel(x, y, 77);
    // The frame moves by (20, 30), so (35, 45) reads (15, 15), which is fully selected. The stored
    // 77 is neither of the two defaults, so the alpha alone tells which one a pixel got.
    const TPointF q[4] = {{30, 40}, {60, 40}, {60, 60}, {30, 60}};
    View v({10, 10, 40, 30}, ttLayerMaskWithSelection, mmNearestNeighbor, q, &sel);
    Image d = backdrop();
    const sBox box{0, 0, 64, 64};
    const TPoint pos{0, 0};
    v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 0, 255);
    // Fully selected and nothing moved in: the default; unselected: the mask.
    EXPECT_EQ(sBGRA::fromWord(d->getColor(15, 15)).a, def);
    EXPECT_EQ(sBGRA::fromWord(d->getColor(5, 5)).a, 77);
    // Moved in: the mask value 77 of its source.
    EXPECT_EQ(sBGRA::fromWord(d->getColor(35, 45)).a, 77);
  }
}

// ---- Arrays of two layouts and mappings ----

TEST(ViewComposite, EachLoopReadsAnArrayComputedForIt) {
  std::mt19937 rng(5);
  auto layer = plain::randomLayer(64, 64, {8, 8, 56, 56}, {0, 0}, rng);
  plain::addRandomMask(*layer, {8, 8, 56, 56}, 255, true, rng);
  const TPointF q[4] = {{12, 6}, {58, 14}, {50, 60}, {6, 50}};
  const sBox box{0, 0, 64, 64};
  const TPoint pos{0, 0};
  // Each call uses a fresh transform, so its result can't depend on arrays left by an earlier one.
  // These are the references for the shared transform below.
  auto single = [&](eTransformTarget target, Integer which) {
    View v({8, 8, 56, 56}, target, mmIntegration, q);
    Image d = backdrop();
    if (which == 0) v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 0, 255);
    if (which == 1) v.t->BlendTransformMask(d.get(), nullptr, layer.get(), &pos, &box, 0, 255);
    return d;
  };
  const Image image = single(ttLayerImage, 0), mask = single(ttLayerImage, 1);
  // One transform: the layer by area average (corner grid), the mask by ripmap (records),
  // the layer again.
  View v({8, 8, 56, 56}, ttLayerImage, mmIntegration, q);
  // The order is the test: b needs another array layout than a, and c needs the first one again.
  // If a loop took over what the one before it left, b or c would differ from its reference.
  Image a = backdrop(), b = backdrop(), c = backdrop();
  v.t->CopyTransformImage(a.get(), layer.get(), &pos, &box, 0, 255);
  v.t->BlendTransformMask(b.get(), nullptr, layer.get(), &pos, &box, 0, 255);
  v.t->CopyTransformImage(c.get(), layer.get(), &pos, &box, 0, 255);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      ASSERT_EQ(a->getColor(x, y), image->getColor(x, y));
      ASSERT_EQ(b->getColor(x, y), mask->getColor(x, y));
      ASSERT_EQ(c->getColor(x, y), image->getColor(x, y));
    }
}

TEST_F(SelectionView, AntsBetweenTwoCompositesAndBothThreadsAtOnce) {
  auto layer = rampLayer({0, 0, 64, 64});
  const TPointF q[4] = {{14, 12}, {46, 16}, {42, 34}, {12, 30}};
  View v({10, 10, 40, 30}, ttLayerImageWithSelection, mmNearestNeighbor, q, &sel);
  const sBox box{0, 0, 32, 32};
  const TPoint pos{0, 0};
  // References for the composite and the ants, each from a transform that does nothing else, so
  // neither can be affected by the other's level.
  Image alone = backdrop(1);
  {
    View w({10, 10, 40, 30}, ttLayerImageWithSelection, mmNearestNeighbor, q, &sel);
    w.t->CopyTransformImage(alone.get(), layer.get(), &pos, &box, 1, 255);
  }
  TChannel antsAlone(64, 64);
  {
    View w({10, 10, 40, 30}, ttLayerImageWithSelection, mmNearestNeighbor, q, &sel);
    w.t->CopyTransformSelection(&antsAlone, nullptr, 0);
  }
  // Composite at level 1, ants at level 0, composite at level 1 again.
  Image d1 = backdrop(1), d2 = backdrop(1);
  TChannel ants(64, 64);
  v.t->CopyTransformImage(d1.get(), layer.get(), &pos, &box, 1, 255);
  v.t->CopyTransformSelection(&ants, nullptr, 0);
  v.t->CopyTransformImage(d2.get(), layer.get(), &pos, &box, 1, 255);
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      ASSERT_EQ(d1->getColor(x, y), alone->getColor(x, y));
      ASSERT_EQ(d2->getColor(x, y), alone->getColor(x, y));
    }
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) ASSERT_EQ(*ants.at(x, y), *antsAlone.at(x, y));
  // The ants on one thread and composites on another, each at its own level.
  std::thread merge([&] {
    for (Integer k = 0; k < 30; ++k) {
      Image d = backdrop(1);
      v.t->CopyTransformImage(d.get(), layer.get(), &pos, &box, 1, 255);
      for (Integer y = 0; y < 32; ++y)
        for (Integer x = 0; x < 32; ++x)
          if (d->getColor(x, y) != alone->getColor(x, y)) ADD_FAILURE() << x << "," << y;
    }
  });
  for (Integer k = 0; k < 30; ++k) {
    TChannel a(64, 64);
    v.t->CopyTransformSelection(&a, nullptr, 0);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) ASSERT_EQ(*a.at(x, y), *antsAlone.at(x, y));
  }
  merge.join();
}

}  // namespace
}  // namespace vg
