#include "document/flowImage.h"

#include <gtest/gtest.h>

#include <random>

#include "core/dabCoverage.h"
#include "core/halfReduce.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A new 40 x 30 document with a second raster layer of random pixels at index 1.
std::unique_ptr<TPaper> makeDocument() {
  auto p = test::makePaper();
  EXPECT_TRUE(p->eventEditCreate("a", p->FlowImage(), 40, 30, 72, false, false));
  EXPECT_EQ(p->CreateLayer(1, 40, 30, LM_STD, 255, true), 1);
  CBlockVMTC* img = p->getLayer(1)->Image();
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x)
      img->setPixel(x, y, 0xFF000000u | static_cast<Cardinal>(x * 5 + y * 1000));
  p->getLayer(1)->updateMipmapCaches(false);
  return p;
}

// The plain pen chain (forwarding setter) ending in the final put.
TPenSurface plainChainTo(fptrPixelPut4core put) {
  TPenSurface s;
  s.setPixel4 = callSetPixel4;
  s.finalPut4 = put;
  return s;
}
const TPenSurface plain = plainChainTo(putPixelStd);
const TPenSurface over = plainChainTo(blendPixelAlphaOver);
const TPenSurface mul = plainChainTo(putPixelMul);

TEST(FlowImage, BindingCopiesOnlyWhenSomethingChanged) {
  auto p = makeDocument();
  TStroke stroke;
  p->setActiveStroke(&stroke);
  TFlowImage* f = p->FlowImage();
  EXPECT_TRUE(p->SetFlow(f, 1, false));
  EXPECT_EQ(f->getImage(0)->getColor(3, 2), p->getLayer(1)->Image()->getColor(3, 2));
  EXPECT_EQ(f->getImage(1)->getColor(1, 1), p->getLayer(1)->Images(1)->getColor(1, 1));
  // A mark in the flow image survives a second binding of the same layer, which still takes
  // the layer's position, the paper size and tells the stroke.
  f->getImage(0)->seekPixel(3, 2)->setWord(0x12345678);
  p->getLayer(1)->setViewPos({5, -3});
  stroke.m_drawLayer = 7;
  EXPECT_FALSE(p->SetFlow(f, 1, false));
  EXPECT_EQ(f->getImage(0)->getColor(3, 2), 0x12345678u);
  EXPECT_EQ(f->ViewPos(), (TPoint{5, -3}));
  EXPECT_EQ(f->ViewSize(), (sSize{40, 30}));
  EXPECT_EQ(stroke.m_drawLayer, 1);
  // Forced, or another layer: copied.
  EXPECT_TRUE(p->SetFlow(f, 1, true));
  EXPECT_NE(f->getImage(0)->getColor(3, 2), 0x12345678u);
  EXPECT_TRUE(p->SetFlow(f, 0, false));
  EXPECT_EQ(f->LayerIndex(), 0);
  EXPECT_EQ(stroke.m_drawLayer, 0);
}

TEST(FlowImage, AfterChangeSizeTheSameLayerIsCopiedAgain) {
  auto p = makeDocument();
  TFlowImage* f = p->FlowImage();
  p->SetFlow(f, 1, false);
  const sSize before{f->getImage(0)->Width(), f->getImage(0)->Height()};
  EXPECT_EQ(before, (sSize{64, 32}));  // whole blocks of the layer image
  EXPECT_FALSE(f->changeSize(false));  // already large enough
  // A larger layer grows the flow image to whole blocks; it then holds nothing usable.
  p->CreateLayer(2, 70, 33, LM_STD, 255, true);
  EXPECT_TRUE(f->changeSize(false));
  EXPECT_EQ(f->ImageType(), fitEmpty);
  EXPECT_EQ(f->getImage(0)->Width(), 96);
  EXPECT_EQ(f->getImage(0)->Height(), 64);
  EXPECT_EQ(f->getImage(4)->Width(), 6);
  EXPECT_EQ(f->getMask(0)->Width(), 96);
  f->getImage(0)->seekPixel(3, 2)->setWord(0x12345678);
  EXPECT_TRUE(p->SetFlow(f, 1, false));
  EXPECT_EQ(f->getImage(0)->getColor(3, 2), p->getLayer(1)->Image()->getColor(3, 2));
}

TEST(FlowImage, ChangeSizeWithoutLayersAnswersFalse) {
  auto p = test::makePaper();
  EXPECT_FALSE(p->FlowImage()->changeSize(true));
}

TEST(FlowImage, MipmapOriginsRoundAwayFromZero) {
  auto p = makeDocument();
  TFlowImage* f = p->FlowImage();
  struct Row {
    TPoint view;
    Integer level, x, y;
  };
  const Row rows[] = {{{-3, 3}, 1, -2, 2},   {{-3, 3}, 2, -1, 1},   {{-3, 3}, 0, -3, 3},
                      {{-40, 17}, 7, -3, 2}, {{-40, 17}, 4, -3, 2}, {{-40, 17}, -1, -40, 17}};
  for (const Row& r : rows) {
    p->getLayer(1)->setViewPos(r.view);
    p->SetFlow(f, 1, false);
    EXPECT_EQ(f->GetMipmapOriginX(r.level), r.x) << r.view.x << " " << r.level;
    EXPECT_EQ(f->GetMipmapOriginY(r.level), r.y) << r.view.y << " " << r.level;
  }
}

TEST(FlowImage, SetAlphaFlowNeedsALayerMask) {
  auto p = makeDocument();
  TFlowImage* f = p->FlowImage();
  p->SetFlow(f, 1, false);
  f->getMask(0)->fillBox(0, 0, 4, 4, 9);
  CBlockVCH stray(32, 32, 64, 255);
  EXPECT_FALSE(f->SetAlphaFlow(1, &stray));
  EXPECT_FALSE(f->SetAlphaFlow(5, &stray));
  EXPECT_EQ(*f->getMask(0)->at(1, 1), 9);
}

TEST(FlowImage, MipmapUpdateAveragesOnlyTheBlocksOfTheRect) {
  auto p = makeDocument();
  TFlowImage* f = p->FlowImage();
  p->EventLayerActive(f, 1, emLayerImage);
  for (Integer n = 1; n < kFlowLevels; ++n) f->getImage(n)->fillAll(0x01020304);
  // Outside the image: nothing.
  f->updateMipmap(TRect{100, 100, 120, 120});
  for (Integer n = 1; n < kFlowLevels; ++n) EXPECT_EQ(f->getImage(n)->getColor(0, 0), 0x01020304u);
  // Pixel (40, 5) widens to the block (32..64, 0..32): level 1 columns 16..31, rows 0..15.
  f->updateMipmap(TRect{40, 5, 41, 6});
  const TMTC* l0 = f->getImage(0);
  const TMTC* l1 = f->getImage(1);
  EXPECT_EQ(l1->getColor(15, 0), 0x01020304u);
  EXPECT_EQ(f->getImage(2)->getColor(7, 0), 0x01020304u);
  sBGRA want;
  want.setWord(0x01020304);
  average2x2Pixels(&want, l0->seekPixel(34, 6), l0->seekPixel(35, 6), l0->seekPixel(34, 7),
                   l0->seekPixel(35, 7));
  EXPECT_EQ(l1->getColor(17, 3), want.word());
  EXPECT_NE(f->getImage(2)->getColor(8, 0), 0x01020304u);
}

TEST(FlowImage, CoverageFillMatchesThePixelSetterPath) {
  // The stroke's colour through a coverage channel onto the flow image, the row path against
  // fillCoverageBox: with the plain chain ending in the normal put or in the alpha-raising put
  // (row paths, at opacity 255 the coverage itself is the weight row), another final put and an
  // opacity past 255 (both handed on), at positions that clip on every side.
  std::mt19937 rng(3);
  TChannel ch(50, 40);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 50; ++x) {
      const Cardinal pick = rng() % 3;
      *ch.at(x, y) = static_cast<Byte>(pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF);
    }
  TMTC base(45, 35);
  for (Integer y = 0; y < 35; ++y)
    for (Integer x = 0; x < 45; ++x) base.seekPixel(x, y)->setWord(rng());
  struct Case {
    const TPenSurface* surface;
    Integer opacity;
    TPoint pos;
    sBox box;
  };
  const Case cases[] = {
      {&plain, 255, {0, 0}, {0, 0, 50, 40}}, {&plain, 128, {3, 2}, {1, 1, 30, 20}},
      {&plain, 0, {-4, -3}, {2, 2, 40, 30}}, {&plain, 1, {30, 20}, {5, 5, 40, 40}},
      {&over, 200, {-2, 5}, {0, 0, 50, 40}}, {&plain, 300, {1, 1}, {0, 0, 20, 20}},
      {&over, 255, {0, 0}, {0, 0, 50, 40}},  {&over, 255, {-3, 4}, {3, 1, 41, 33}},
      {&over, 0, {2, -1}, {0, 3, 45, 35}},   {&over, 300, {0, 0}, {0, 0, 50, 40}},
      {&mul, 160, {1, 2}, {0, 0, 50, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "opacity " << c.opacity << " at " << c.pos.x << "," << c.pos.y);
    const PenSurfaceScope scope(*c.surface);
    TMTC fast(&base), ref(&base);
    TPoint pf = c.pos, pr = c.pos;
    sBox bf = c.box, br = c.box;
    EXPECT_EQ(fillFlowCoverage(&fast, &ch, &pf, &bf, 0x80C04020u, c.opacity),
              fillCoverageBox(&ref, &ch, &pr, &br, 0x80C04020u, c.opacity, false, false));
    EXPECT_EQ(bf, br);
    EXPECT_EQ(pf, pr);
    for (Integer y = 0; y < 35; ++y)
      for (Integer x = 0; x < 45; ++x)
        ASSERT_EQ(fast.getColor(x, y), ref.getColor(x, y)) << x << "," << y;
  }
}

// A stroke's coverage composed where it changed against the layer copy, the coverage fill and
// the mipmap update over each packet's whole rectangle: six packets of random coverage growth
// (runs of 0, 255 and partial values), over the random layer and the uniform background layer,
// with both pen chains that have a row put, at full and half opacity. All five levels agree
// after every packet. A rectangle past the layer, or a chain without a row put, is refused and
// changes nothing.
TEST(FlowImage, ComposingChangedCoverageMatchesTheWholeRectangle) {
  struct Case {
    const TPenSurface* surface;
    Integer opacity;
    Integer layer;
  };
  for (const Case c : {Case{&over, 255, 1}, Case{&over, 128, 1}, Case{&plain, 255, 1},
                       Case{&plain, 77, 1}, Case{&over, 255, 0}}) {
    SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " layer " << c.layer);
    const PenSurfaceScope scope(*c.surface);
    auto fast = makeDocument(), ref = makeDocument();
    ASSERT_TRUE(fast->SetFlow(fast->FlowImage(), c.layer, true));
    ASSERT_TRUE(ref->SetFlow(ref->FlowImage(), c.layer, true));
    const CBlockVMTC* layer = fast->getLayer(c.layer)->Image();
    TFlowImage* ff = fast->FlowImage();
    TFlowImage* rf = ref->FlowImage();
    std::mt19937 rng(11);
    for (int step = 0; step < 6; ++step) {
      const Integer x0 = Integer(rng() % 20), y0 = Integer(rng() % 15);
      const TRect r{x0, y0, x0 + 1 + Integer(rng() % (40 - x0)),
                    y0 + 1 + Integer(rng() % (30 - y0))};
      for (Integer y = r.y0; y < r.y1; ++y)
        for (Integer x = r.x0; x < r.x1; ++x) {
          const Cardinal pick = rng() % 4;
          if (pick == 0) continue;  // unchanged
          const Byte v = pick == 1 ? 255 : static_cast<Byte>(rng() & 0xFF);
          Byte* fc = ff->getMask(0)->at(x, y);
          *fc = std::max(*fc, v);
          *rf->getMask(0)->at(x, y) = *fc;
        }
      ASSERT_TRUE(ff->composeCoverageChanges(layer, r, 0x80C04020u, c.opacity));
      TPoint pos{r.x0, r.y0};
      sBox box = rectToBox(r);
      ref->getLayer(c.layer)->Image()->bltTo(rf->getImage(0), &pos, &box, 255, false);
      pos = {r.x0, r.y0};
      box = rectToBox(r);
      fillFlowCoverage(rf->getImage(0), rf->getMask(0), &pos, &box, 0x80C04020u, c.opacity);
      rf->updateMipmap(r);
      for (Integer n = 0; n < kFlowLevels; ++n) {
        const TMTC* a = ff->getImage(n);
        const TMTC* b = rf->getImage(n);
        for (Integer y = 0; y < a->Height(); ++y)
          for (Integer x = 0; x < a->Width(); ++x)
            ASSERT_EQ(a->getColor(x, y), b->getColor(x, y))
                << "step " << step << " level " << n << " at " << x << "," << y;
      }
    }
    const Cardinal kept = ff->getImage(0)->getColor(39, 29);
    EXPECT_FALSE(ff->composeCoverageChanges(layer, TRect{30, 20, 41, 30}, 0xFF000000u, 255));
    const PenSurfaceScope other(mul);
    EXPECT_FALSE(ff->composeCoverageChanges(layer, TRect{0, 0, 10, 10}, 0xFF000000u, 255));
    EXPECT_EQ(ff->getImage(0)->getColor(39, 29), kept);
  }
}

// The changed span of two byte rows, eight bytes at a time against byte by byte: equal rows,
// one difference at every position, and random pairs of differences, over lengths that end
// inside and on a word.
TEST(FlowImage, CoverageChangeSpanMatchesTheByteLoop) {
  std::mt19937 rng(5);
  for (Integer n : {0, 1, 7, 8, 9, 16, 23, 64, 171}) {
    std::vector<Byte> a(static_cast<std::size_t>(n) + 1), b;
    for (auto& v : a) v = static_cast<Byte>(rng());
    auto check = [&](const char* what) {
      Integer lo, hi, rlo, rhi;
      coverageChangeSpan(a.data(), b.data(), n, lo, hi);
      coverageChangeSpanRef(a.data(), b.data(), n, rlo, rhi);
      ASSERT_EQ(lo, rlo) << what << " n " << n;
      ASSERT_EQ(hi, rhi) << what << " n " << n;
    };
    b = a;
    check("equal");
    for (Integer i = 0; i < n; ++i) {
      b = a;
      b[static_cast<std::size_t>(i)] ^= 0x40;
      check("one");
    }
    for (int k = 0; k < 50 && n > 0; ++k) {
      b = a;
      b[rng() % static_cast<std::size_t>(n)] ^= 1;
      b[rng() % static_cast<std::size_t>(n)] ^= 0x80;
      check("two");
    }
  }
}

TEST(FlowImage, MaskWriteBackRebuildsTheReducedMaskLevels) {
  auto p = test::makePaper();
  ASSERT_TRUE(p->eventEditCreate("m", p->FlowImage(), 64, 64, 72, false, false));
  CLayerData* ld = p->getLayer(0);
  ASSERT_TRUE(ld->CreateLayerMask(lmReveal));
  p->SetEditMode(emLayerMask);
  TFlowImage* f = p->FlowImage();
  ASSERT_EQ(*f->getMask(0)->at(3, 3), 255);
  f->getMask(0)->fillBox(0, 0, 8, 8, 0);
  p->RefreshFlow(f, 0, TRect{0, 0, 8, 8}, true);
  EXPECT_EQ(ld->LayerMask()->getColor(3, 3), 0u);
  // Levels 1 to 3 halve the hidden square; level 4 averages it with three revealed pixels.
  EXPECT_EQ(ld->LayerMasks(1)->getColor(3, 3), 0u);
  EXPECT_EQ(ld->LayerMasks(1)->getColor(4, 0), 255u);
  EXPECT_EQ(ld->LayerMasks(3)->getColor(0, 0), 0u);
  EXPECT_EQ(ld->LayerMasks(3)->getColor(1, 0), 255u);
  EXPECT_EQ(ld->LayerMasks(4)->getColor(0, 0), 191u);
  // The flow's own alpha levels follow.
  EXPECT_EQ(*f->getMask(1)->at(3, 3), 0);
}

}  // namespace
}  // namespace vg
