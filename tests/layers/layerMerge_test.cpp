// Layer merging: merge-down in both generations, clipping-group merges and layer-set merges,
// checked on small lists of random layers against a flat model: the same layers composited
// one by one into a flat image with the layer compositing the view uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/blendKernels.h"
#include "layers/layerMngr.h"
#include "support/hooks.h"
#include "support/layerGeometryFixture.h"

namespace vg {
namespace {

using test::pixelsOf;
using test::sameImage;
using test::sameLevels;

constexpr sSize kMergePaper{96, 64};
constexpr Cardinal kCurrent = 0xC0000;

// A list built from a string: r a random raster layer, c the same clipped, t a text layer, (
// a set begin, [ a clipped set begin, ) a set end (paired by nesting), p a pass-through set
// begin. Every entry is visible at opacity 255.
struct MergeFixture {
  CLayerMngr list{100, 64};
  std::vector<CLayerData*> at;

  explicit MergeFixture(const std::string& entries, uint32_t seed = 1, sSize paper = kMergePaper) {
    list.setPaperSize(paper.x, paper.y);
    list.SetLayerParamTable(kCurrent);
    std::vector<CLayerData*> open;
    for (char ch : entries) {
      std::unique_ptr<CLayerData> ld;
      if (ch == 'r' || ch == 'c') {
        ld = test::makeLayer(paper.x, paper.y, LM_STD, seed++);
      } else {
        ld = std::make_unique<CLayerData>(0, false);
        const eLayerType t = ch == ')' ? ltSetEnd : ch == 't' ? ltText : ltSetBegin;
        EXPECT_TRUE(ld->createLayer(paper.x, paper.y, 64, ch == 'p' ? LM_PASSTHROUGH : LM_STD, t));
      }
      ld->setVisible(true);
      ld->__setClipped(ch == 'c' || ch == '[');
      CLayerData* p = ld.get();
      list.insertAt(list.getLayerCount(), std::move(ld));
      at.push_back(p);
      if (ch == '(' || ch == '[' || ch == 'p') open.push_back(p);
      if (ch == ')') {
        p->setLayerSetPair(open.back());
        open.back()->setLayerSetPair(p);
        p->setMode(open.back()->mode());
        p->__setClipped(open.back()->isClipped());
        open.pop_back();
      }
    }
    list.renumberIndex();
  }
};

// The layers drawn over transparent white in order with the view's mix.
std::unique_ptr<TMTC> flatComposite(const std::vector<CLayerData*>& layers, sSize size,
                                    TPoint org) {
  auto t = std::make_unique<TMTC>(size.x, size.y);
  t->fillAll(0x00FFFFFFu);
  for (CLayerData* ld : layers) {
    TPoint pos{org.x - ld->ViewPos().x, org.y - ld->ViewPos().y};
    sBox box{0, 0, ld->Image()->Width(), ld->Image()->Height()};
    ld->mixToEx(t.get(), 0, &pos, &box, kCurrent, 255, nullptr);
  }
  return t;
}

// A layer mask over most of the paper (90 outside), with its levels, switched on.
void giveMergeMask(CLayerData* S, sSize paper) {
  auto list = std::make_unique<TBlockVCHList>();
  Integer w = paper.x, h = paper.y;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    auto m = std::make_unique<CBlockVCH>(w, h, 64 >> k, 90);
    for (Integer y = 0; y < h - 5; ++y)
      for (Integer x = 0; x < w - 7; ++x) m->setPixel(x, y, Byte(x * 7 + y * 13));
    list->push_back(std::move(m));
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  S->LayerMaskData()->Masks = std::move(list);
  S->LayerMaskData()->Enabled = true;
  S->LayerMaskData()->DefaultValue = 90;
}

// Merge down of paper-sized B and S (S at view position view) by whole passes: the base, one
// mix or clipped blit of the upper layer, compaction, levels.
std::unique_ptr<CLayerData> mergedByWholePasses(CLayerData* B, CLayerData* S, TPoint view,
                                                sSize paper, bool clipped) {
  const Integer x0 = std::min(0, -view.x), y0 = std::min(0, -view.y);
  const Integer x1 = std::max(paper.x, paper.x - view.x);
  const Integer y1 = std::max(paper.y, paper.y - view.y);
  const sSize size{x1 - x0, y1 - y0};
  const TPoint shift{-x0, -y0};
  auto want = B->getBindBaseLayer(&size, &shift, true);
  EXPECT_NE(want, nullptr);
  if (want == nullptr) return std::make_unique<CLayerData>(0, false);
  TPoint at{-view.x - x0, -view.y - y0};
  sBox box{0, 0, paper.x, paper.y};
  if (clipped)
    want->bltWithEx(S, &at, &box, kCurrent);
  else
    want->mixWithEx(S, &at, &box, kCurrent);
  want->Image()->shrinkMemory(false);
  want->updateMipmapCaches(true);
  return want;
}

// The base and the upper layer of a two-layer fixture at their opacities.
std::pair<CLayerData*, CLayerData*> pairAt(MergeFixture& f, Byte baseOpacity, Byte opacity) {
  f.at[0]->setOpacity(baseOpacity);
  f.at[1]->setOpacity(opacity);
  return {f.at[0], f.at[1]};
}

TEST(CanBindBelow, Table) {
  MergeFixture f("rrt(r)r");
  CLayerMngr& m = f.list;
  EXPECT_FALSE(m.canBindBelow(0));
  EXPECT_TRUE(m.canBindBelow(1));
  EXPECT_TRUE(m.canBindBelow(2));   // text over raster
  EXPECT_FALSE(m.canBindBelow(3));  // a set begin
  EXPECT_FALSE(m.canBindBelow(4));  // raster over a set begin
  EXPECT_FALSE(m.canBindBelow(6));  // above a set end
  EXPECT_FALSE(m.canBindBelow(7));
  f.at[0]->setLocked(true);
  EXPECT_FALSE(m.canBindBelow(1));
  f.at[0]->setLocked(false);
  f.at[1]->setGroupLevel(1);
  EXPECT_TRUE(m.canBindBelow(1));   // the lower level is one less
  EXPECT_FALSE(m.canBindBelow(2));  // the lower level is higher
  f.at[2]->setGroupLevel(3);
  EXPECT_FALSE(m.canBindBelow(2));  // two less
}

TEST(GetBindLayer, ALayerLeftOfThePaperWidensTheResultAndKeepsBothInPlace) {
  MergeFixture f("rr");
  CLayerData* B = f.at[0];
  CLayerData* S = f.at[1];
  S->setViewPos({40, 0});  // 40 columns left of the paper
  auto N = f.list.getBindLayer(0, 1, kCurrent);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Image()->imageSize, (sSize{kMergePaper.x + 40, kMergePaper.y}));
  EXPECT_EQ(N->ViewPos(), (TPoint{40, 0}));
  EXPECT_EQ(N->getUniqueID(), B->getUniqueID());
  EXPECT_EQ(N->Opacity(), 255);
  EXPECT_TRUE(sameImage(*pixelsOf(*N),
                        *flatComposite({B, S}, {kMergePaper.x + 40, kMergePaper.y}, {40, 0})));
  EXPECT_EQ(f.list.getLayerCount(), 2);  // the list is not changed
}

TEST(GetBindLayer, AClippedUpperLayerShowsNothingWhereTheBaseIsTransparent) {
  MergeFixture f("rc");
  sBox hole{10, 10, 30, 20};
  f.at[0]->Image()->setAlpha(&hole, 0);
  auto N = f.list.getBindLayer(0, 1, kCurrent);
  ASSERT_NE(N, nullptr);
  const auto base = pixelsOf(*f.at[0]);
  for (Integer y = 0; y < kMergePaper.y; ++y)
    for (Integer x = 0; x < kMergePaper.x; ++x)
      ASSERT_EQ(N->Image()->getColor(x, y) >> 24, base->getColor(x, y) >> 24) << x << "," << y;
  // The hole stays fully transparent: the upper layer adds no coverage there (its colour
  // under alpha 0 is invisible and not compared).
  for (Integer y = hole.y; y < hole.y + hole.h; ++y)
    for (Integer x = hole.x; x < hole.x + hole.w; ++x)
      ASSERT_EQ(N->Image()->getColor(x, y) >> 24, 0u) << x << "," << y;
}

// The merge down draws the base and the upper layer a chunk of a band of block rows at a time
// with each band's levels; against the whole passes (the base, one mix or clipped blit of the
// upper layer, compaction, levels): upper layers on and off the block grid, past each edge,
// under a layer mask, at an opacity, clipped, over a base with uniform areas, and on a paper
// wider than a chunk, the base at an opacity.
TEST(GetBindLayer, BandsWithTheirLevelsMatchTheWholePasses) {
  struct Case {
    TPoint view;  // the upper layer's view position
    Byte opacity;
    bool clipped, masked;
    sSize paper = kMergePaper;
    Byte baseOpacity = 255;
  };
  constexpr sSize kWide{CLayerData::kDrawChunkWidth + 76, 40};
  const Case kCases[] = {
      {{0, 0}, 255, false, false},        {{-18, -30}, 200, false, true},
      {{40, 7}, 255, true, false},        {{5, -64}, 120, false, false},
      {{-96, 40}, 255, false, true},      {{-3, -40}, 255, true, true},
      {{32, -64}, 200, false, false},     {{-32, 32}, 255, false, false},
      {{0, 0}, 255, false, false, kWide}, {{-37, 5}, 200, false, false, kWide, 180},
      {{21, -3}, 255, true, true, kWide}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.view.x) + "," + std::to_string(c.view.y) + " on " +
                 std::to_string(c.paper.x));
    MergeFixture f(c.clipped ? "rc" : "rr", 1, c.paper);
    CLayerData* B = f.at[0];
    CLayerData* S = f.at[1];
    B->setOpacity(c.baseOpacity);
    sBox clear{0, 32, 64, 32};
    B->Image()->maskImage(&clear, 0xFFFFFFFFu, 0x00FFFFFFu);
    B->Image()->shrinkMemory(true);
    S->setViewPos(c.view);
    S->setOpacity(c.opacity);
    if (c.masked) giveMergeMask(S, c.paper);
    auto N = f.list.getBindLayer(0, 1, kCurrent);
    ASSERT_NE(N, nullptr);
    EXPECT_TRUE(sameLevels(*N, *mergedByWholePasses(B, S, c.view, c.paper, c.clipped)));
  }
}

// Merge down of two layers over the same blocks against the whole passes: blocks clear, uniform
// or stored on either side (a uniform block over a stored one and the reverse), the base and
// the upper layer at opacities down to 1, upper modes with packed rows and without, a masked and
// a clipped upper layer, and edge blocks.
TEST(GetBindLayer, AlignedLayersOfEveryKindMatchTheWholePasses) {
  struct Case {
    Byte baseOpacity, opacity;
    TLayerMode mode;
    bool clipped = false, masked = false;
  };
  const Case kCases[] = {{255, 255, LM_STD},
                         {180, 255, LM_STD},
                         {255, 77, LM_STD},
                         {255, 255, LM_MUL},
                         {200, 150, LM_SCR},
                         {255, 255, LM_ADD},
                         {255, 255, LM_STD, true},
                         {255, 200, LM_STD, false, true},
                         {1, 1, LM_STD}};
  constexpr sSize kPaper{200, 100};  // edge blocks 8 wide and 4 high
  uint32_t seed = 30;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.baseOpacity) + "/" + std::to_string(c.opacity) + " mode " +
                 std::to_string(c.mode));
    MergeFixture f(c.clipped ? "rc" : "rr", seed, kPaper);
    seed += 2;
    auto [B, S] = pairAt(f, c.baseOpacity, c.opacity);
    S->setMode(c.mode);
    // Uniform blocks where the other layer stores pixels: clear and opaque on either side.
    sBox blocks[] = {{32, 0, 32, 32}, {64, 32, 32, 32}, {128, 32, 32, 32}, {96, 64, 32, 32}};
    B->Image()->fillImage(&blocks[0], 0x00FFFFFFu);
    B->Image()->fillImage(&blocks[1], 0xFF336699u);
    S->Image()->fillImage(&blocks[2], 0x00FFFFFFu);
    S->Image()->fillImage(&blocks[3], 0x80C08040u);
    if (c.masked) giveMergeMask(S, kPaper);
    auto N = f.list.getBindLayer(0, 1, kCurrent);
    ASSERT_NE(N, nullptr);
    EXPECT_TRUE(sameLevels(*N, *mergedByWholePasses(B, S, {0, 0}, kPaper, c.clipped)));
  }
}

// Bands that take the new layer into flat images of every level as the flow image does: the
// blocks a drawing loaded itself (blockLoaded) are left, the rest of each band's blocks copied
// once the band is done. Flat images whose pixels are written nowhere else keep a marker.
struct FlatLevelBands final : ILayerBands {
  std::vector<std::unique_ptr<TMTC>> flat;
  std::vector<std::vector<char>> marks;
  Integer loaded = 0, done = 0;
  bool odd = false;  // level 0 one word off the 32-byte grid

  void take(const CLayerData& L) {
    if (!flat.empty()) return;
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      const CBlockVMTC* lv = L.Images(k);
      flat.push_back(std::make_unique<TMTC>(lv->Width() + (odd && k == 0 ? 1 : 0), lv->Height()));
      flat.back()->fillAll(0x5A5A5A5Au);
    }
    marks.assign(kLayerMipmapLevels, std::vector<char>(std::size_t(L.Image()->repSize.x), 0));
  }
  TMTC* levelRows(const CLayerData& L, Integer k, Integer y0) override {
    if (y0 != done) return nullptr;
    take(L);
    return flat[std::size_t(k)].get();
  }
  void blockLoaded(Integer k, Integer bx) override {
    marks[std::size_t(k)][std::size_t(bx)] = 1;
    ++loaded;
  }
  void bandDone(const CLayerData& L, Integer y0, Integer y1) override {
    take(L);
    const Integer by = y0 / L.Image()->BLOCK_UNIT;
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      const CBlockVMTC* lv = L.Images(k);
      const Integer e = lv->BLOCK_UNIT;
      for (Integer bx = 0; bx < lv->repSize.x; ++bx) {
        if (marks[std::size_t(k)][std::size_t(bx)] != 0) continue;
        TPoint at{bx * e, by * e};
        sBox box{bx * e, by * e, std::min(e, lv->Width() - bx * e),
                 std::min(e, lv->Height() - by * e)};
        if (box.w > 0 && box.h > 0) lv->CopyToEx(flat[std::size_t(k)].get(), &at, &box);
      }
      std::fill(marks[std::size_t(k)].begin(), marks[std::size_t(k)].end(), 0);
    }
    done = y1;
  }
};

// Whether every level of the flat images holds the layer's level, each pixel.
::testing::AssertionResult flatHoldsLevels(const FlatLevelBands& f, const CLayerData& L) {
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    const CBlockVMTC* lv = L.Images(k);
    for (Integer y = 0; y < lv->Height(); ++y)
      for (Integer x = 0; x < lv->Width(); ++x)
        if (f.flat[std::size_t(k)]->getColor(x, y) != lv->getColor(x, y))
          return ::testing::AssertionFailure() << "level " << k << " at " << x << "," << y;
  }
  return ::testing::AssertionSuccess();
}

// The normal mix of whole blocks, with each block's levels and its rows in the bands' flat
// images made while it is in the cache: the blocks on every level those of the whole passes,
// the flat images those the bands copy of the finished layer. Upper layers on the block grid and
// off it, at opacities, over a base at an opacity and with uniform areas (clear, opaque, one
// colour on both sides: blocks given back; a checkerboard of two colours: a level-1 block of
// one colour), edge blocks, a paper wider than a chunk, and flat rows off the 32-byte grid.
TEST(GetBindLayer, BlocksLoadedWhileDrawnMatchTheBandPasses) {
  struct Case {
    TPoint view;
    Byte opacity, baseOpacity;
    sSize paper;
    bool odd = false;
  };
  constexpr sSize kWide{CLayerData::kDrawChunkWidth + 76, 40};
  const Case kCases[] = {{{0, 0}, 255, 255, {200, 100}},
                         {{-32, 32}, 200, 255, {200, 100}},
                         {{0, 0}, 255, 90, {200, 100}},
                         {{5, -3}, 255, 255, {200, 100}},
                         {{0, 0}, 1, 1, {96, 64}},
                         {{-64, 0}, 255, 255, kWide},
                         {{0, 0}, 255, 255, {200, 100}, true}};
  uint32_t seed = 70;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.view.x) + "," + std::to_string(c.view.y) + " opacity " +
                 std::to_string(c.opacity) + "/" + std::to_string(c.baseOpacity) + " on " +
                 std::to_string(c.paper.x) + (c.odd ? " odd rows" : ""));
    MergeFixture f("rr", seed, c.paper);
    seed += 2;
    auto [B, S] = pairAt(f, c.baseOpacity, c.opacity);
    S->setViewPos(c.view);
    // Stored blocks of one word: clear under clear, opaque under clear, a colour under itself.
    auto store = [](CLayerData* L, Integer x0, Integer y0, Cardinal w) {
      for (Integer y = y0; y < y0 + 32; ++y)
        for (Integer x = x0; x < x0 + 32; ++x) L->Image()->setPixel(x, y, w);
    };
    store(B, 32, 0, 0x00102030u);
    store(S, 32 - c.view.x, -c.view.y, 0x00405060u);
    store(B, 64, 32, 0xFF336699u);
    store(S, 64 - c.view.x, 32 - c.view.y, 0x00FFFFFFu);
    store(B, 0, 32, 0xFFC08040u);
    store(S, -c.view.x, 32 - c.view.y, 0xFFC08040u);
    // Two opaque colours in a checkerboard over a clear upper block: its level 1 is one colour.
    store(S, 96 - c.view.x, -c.view.y, 0x00FFFFFFu);
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 96; x < 128; ++x)
        B->Image()->setPixel(x, y, (x + y) % 2 != 0 ? 0xFF204060u : 0xFF6080A0u);
    B->updateMipmapCaches(false);
    S->updateMipmapCaches(false);
    FlatLevelBands bands;
    bands.odd = c.odd;
    auto N = f.list.getBindLayer(0, 1, kCurrent, &bands);
    ASSERT_NE(N, nullptr);
    EXPECT_TRUE(sameLevels(*N, *mergedByWholePasses(B, S, c.view, c.paper, false)));
    EXPECT_TRUE(flatHoldsLevels(bands, *N));
    // Off the block grid no block is taken whole.
    EXPECT_EQ(bands.loaded > 0, c.view.x % 32 == 0 && c.view.y % 32 == 0);
  }
}

TEST(GetBindLayer, ASetEntryGivesNil) {
  MergeFixture f("r(r)");
  EXPECT_EQ(f.list.getBindLayer(0, 3, kCurrent), nullptr);
  EXPECT_EQ(f.list.getBindLayer(1, 2, kCurrent), nullptr);
}

TEST(BindLayer, AllAttributesAndTheNewerMix) {
  MergeFixture f("rr");
  CLayerData* L = f.at[0];
  CLayerData* U = f.at[1];
  L->setCaption("low");
  L->setLocked(true);
  L->setLinkIndex(4);
  U->setViewPos({-8, 6});  // reaches right of the paper and above it
  const Integer id = L->getUniqueID();
  // The model: L resized to the union and U mixed into it with the newer mix.
  const sSize size{kMergePaper.x + 8, kMergePaper.y + 6};
  const TPoint pos{0, 6};
  auto model = L->createResizeLayer(&size, &pos);
  TPoint off{8, 0};
  sBox box{0, 0, kMergePaper.x, kMergePaper.y};
  model->copyAttr(L, true);
  model->mixWithEx(U, &off, &box, 0x20001);
  std::unique_ptr<CLayerData> old;
  ASSERT_TRUE(f.list.bindLayer(0, 1, 0x20001, true, &old));
  EXPECT_EQ(old.get(), L);
  CLayerData* N = f.list.getLayer(0);
  EXPECT_EQ(N->getUniqueID(), id);
  EXPECT_EQ(N->Caption(), "low");
  EXPECT_TRUE(N->Locked());
  EXPECT_EQ(N->getLinkIndex(), 4);
  EXPECT_EQ(N->ViewPos(), (TPoint{0, 6}));
  EXPECT_EQ(f.list.getLayer(1), U);  // the caller removes the upper layer
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *pixelsOf(*model)));
}

TEST(BindLayer, AnUnknownVersionLeavesTheListAsItWas) {
  for (Cardinal ver : {0x4u, 0x20004u, 0xFFFFu}) {
    MergeFixture f("rr");
    const auto p0 = pixelsOf(*f.at[0]), p1 = pixelsOf(*f.at[1]);
    const Integer id0 = f.at[0]->getUniqueID(), id1 = f.at[1]->getUniqueID();
    test::WarningCapture warn;
    EXPECT_FALSE(f.list.bindLayer(0, 1, ver, false));
    EXPECT_EQ(warn.count(), 0);
    ASSERT_EQ(f.list.getLayerCount(), 2);
    EXPECT_EQ(f.list.getLayer(0), f.at[0]);
    EXPECT_EQ(f.list.getLayer(1), f.at[1]);
    EXPECT_EQ(f.at[0]->getUniqueID(), id0);
    EXPECT_EQ(f.at[1]->getUniqueID(), id1);
    EXPECT_TRUE(sameImage(*pixelsOf(*f.at[0]), *p0));
    EXPECT_TRUE(sameImage(*pixelsOf(*f.at[1]), *p1));
  }
}

TEST(BindLayer, ASizeThatCannotBeHeldWarns) {
  MergeFixture f("rr");
  f.at[1]->setViewPos({-40000, 0});
  test::WarningCapture warn;
  EXPECT_FALSE(f.list.bindLayer(0, 1, 1, false));
  ASSERT_EQ(warn.count(), 1);
  EXPECT_EQ(warn.warnings()[0], kBindResizeFailedText);
  EXPECT_EQ(f.list.getLayer(0), f.at[0]);
}

TEST(GetMergedLayerSet, AnEmptySetGivesATransparentPaperLayerWithTheSetsCaptionAndOpacity) {
  MergeFixture f("()");
  f.at[1]->setCaption("set");
  f.at[1]->setOpacity(120);
  for (Cardinal ver : {kCurrent, 0x40000u}) {
    auto N = f.list.getMergedLayerSet(1, ver);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Image()->imageSize, kMergePaper);
    EXPECT_EQ(N->Caption(), "set");
    EXPECT_EQ(N->Opacity(), 120);
    EXPECT_EQ(N->LayerType(), ltRaster);
    sRect r;
    EXPECT_FALSE(N->Image()->findRect(&r));
  }
  EXPECT_EQ(f.list.getMergedLayerSet(0, kCurrent), nullptr);  // not an end entry
}

TEST(GetMergedLayerSet, MembersMatchTheFlatCompositeAndHiddenOrClearOnesAddNothing) {
  MergeFixture f("(rrrr)");
  f.at[2]->setVisible(false);
  f.at[3]->setOpacity(0);
  f.at[4]->setOpacity(140);
  f.at[4]->setMode(LM_MUL);
  auto N = f.list.getMergedLayerSet(5, kCurrent);
  ASSERT_NE(N, nullptr);
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *flatComposite({f.at[1], f.at[4]}, kMergePaper, {0, 0})));
  // The older generation still merges a layer of opacity 0, at 0: the same pixels here.
  auto O = f.list.getMergedLayerSet(5, 0x40000);
  ASSERT_NE(O, nullptr);
  EXPECT_TRUE(sameImage(*pixelsOf(*O), *pixelsOf(*N)));
}

TEST(GetMergedLayerSet, APassThroughSetAtHalfOpacityLiesHalfWay) {
  MergeFixture f("(rpr))", 7);
  // Opaque members make the arithmetic plain: the result is the inner layer over the lower
  // one at 128/255.
  for (CLayerData* ld : {f.at[1], f.at[3]}) {
    ld->Image()->setAlphaAll(255);
    ld->updateMipmapCaches(false);
  }
  f.at[4]->setOpacity(128);
  auto N = f.list.getMergedLayerSet(5, kCurrent);
  ASSERT_NE(N, nullptr);
  f.at[3]->setOpacity(128);
  const auto model = flatComposite({f.at[1], f.at[3]}, kMergePaper, {0, 0});
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *model));
  // The older generation weighs the member by the same 128.
  f.at[3]->setOpacity(255);
  auto O = f.list.getMergedLayerSet(5, 0x40000);
  ASSERT_NE(O, nullptr);
  EXPECT_TRUE(sameImage(*pixelsOf(*O), *model));
}

TEST(GetMergedLayerSet, TheTwoGenerationsSplitAtVersion40000) {
  // A nested set with an enabled mask that hides everything: only the newer merge applies it.
  MergeFixture f("(r(r))", 3);
  ASSERT_TRUE(f.at[4]->CreateLayerMask(lmHide));
  auto cur = f.list.getMergedLayerSet(5, 0x40001);
  auto old = f.list.getMergedLayerSet(5, 0x40000);
  ASSERT_NE(cur, nullptr);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(sameImage(*pixelsOf(*cur), *flatComposite({f.at[1]}, kMergePaper, {0, 0})));
  EXPECT_TRUE(sameImage(*pixelsOf(*old), *flatComposite({f.at[1], f.at[3]}, kMergePaper, {0, 0})));
}

TEST(GetMergedLayerSet, AClippingGroupInsideTheSetShowsOnlyWhereItsBaseDoes) {
  // Base: opaque red on the left half, clear on the right; clipped above it: opaque blue.
  MergeFixture f("(rc)", 21);
  sBox left{0, 0, kMergePaper.x / 2, kMergePaper.y},
      right{kMergePaper.x / 2, 0, kMergePaper.x / 2, kMergePaper.y};
  sBox all{0, 0, kMergePaper.x, kMergePaper.y};
  f.at[1]->Image()->fillImage(&all, 0x00FF0000u);
  f.at[1]->Image()->setAlpha(&left, 255);
  f.at[1]->Image()->setAlpha(&right, 0);
  f.at[2]->Image()->fillImage(&all, 0x000000FFu);
  f.at[2]->Image()->setAlphaAll(255);
  for (Cardinal ver : {kCurrent, 0x40000u}) {
    auto N = f.list.getMergedLayerSet(3, ver);
    ASSERT_NE(N, nullptr);
    const auto px = pixelsOf(*N);
    for (Integer y = 0; y < kMergePaper.y; ++y)
      for (Integer x = 0; x < kMergePaper.x; ++x) {
        const Cardinal c = px->getColor(x, y);
        if (x < kMergePaper.x / 2)
          ASSERT_EQ(c, 0xFF0000FFu) << ver << " " << x << "," << y;
        else
          ASSERT_EQ(c >> 24, 0u) << ver << " " << x << "," << y;
      }
  }
}

TEST(GetMergedLayerSet, ANestedSetPastThePaperIsCutToItsBox) {
  MergeFixture f("(r(r))", 5);
  f.at[3]->setViewPos({-20, 0});  // the nested layer reaches 20 columns right of the paper
  for (Cardinal ver : {kCurrent, 0x40000u}) {
    auto N = f.list.getMergedLayerSet(5, ver);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Image()->imageSize, (sSize{kMergePaper.x + 20, kMergePaper.y}));
    const auto px = pixelsOf(*N);
    for (Integer y = 0; y < kMergePaper.y; ++y)
      for (Integer x = kMergePaper.x; x < kMergePaper.x + 20; ++x)
        ASSERT_EQ(px->getColor(x, y), 0x00FFFFFFu) << ver << " " << x << "," << y;
  }
}

TEST(GetBindClippingGroupLayer, AHiddenClippedSetBetweenTwoVisibleClippedLayers) {
  MergeFixture f("rc[c)c", 9);
  f.at[2]->setVisible(false);
  auto N = f.list.getBindClippingGroupLayer(0, kCurrent);
  ASSERT_NE(N, nullptr);
  // The model: both visible clipped layers put onto the base, keeping its alpha.
  const sSize size = kMergePaper;
  const TPoint zero{0, 0};
  auto model = f.at[0]->getBindBaseLayer(&size, &zero, true);
  for (CLayerData* M : {f.at[1], f.at[5]}) {
    TPoint off{0, 0};
    sBox box{0, 0, kMergePaper.x, kMergePaper.y};
    model->bltWithEx(M, &off, &box, kCurrent);
  }
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *pixelsOf(*model)));
  EXPECT_EQ(f.list.getBindClippingGroupLayer(6, kCurrent), nullptr);  // past the list
  MergeFixture g("rr");
  EXPECT_EQ(g.list.getBindClippingGroupLayer(1, kCurrent), nullptr);  // in no group
}

TEST(BindClipGroup, ACopyOfTheBaseWithItsVisibleMembersKeepingItsAlpha) {
  MergeFixture f("rcc", 12);
  f.at[2]->setVisible(false);
  sBox hole{0, 0, 20, 64};
  f.at[0]->Image()->setAlpha(&hole, 0);
  auto N = f.list.bindClipGroup(0);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->getIndex(), 0);
  const auto base = pixelsOf(*f.at[0]);
  auto model = std::make_unique<CLayerData>(0, false);
  ASSERT_TRUE(model->createLayer(f.at[0]));
  TPoint at{0, 0};
  sBox box{0, 0, kMergePaper.x, kMergePaper.y};
  model->Image()->clipBltBlkTCToLyr(f.at[1]->Image(), 255, f.at[1]->GetPutAFuncPtr(false), &at,
                                    &box, true);
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *pixelsOf(*model)));
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 20; ++x) ASSERT_EQ(N->Image()->getColor(x, y), base->getColor(x, y));
}

}  // namespace
}  // namespace vg
