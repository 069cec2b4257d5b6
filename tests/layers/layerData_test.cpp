// The layer object: pyramid layout, origins, previews, attributes and layer-set pairs,
// dithering, masked colour reads, copies and the layer's own undo.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/blendTable.h"
#include "core/exUtils.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "support/hooks.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

// Made during static initialisation, before any test creates a layer.
const Integer gFirstLayerID = CLayerData(0, false).getUniqueID();

using test::blankLayer;

// Builds the mask's mipmap chain. Sides halve rounding up, so 40x30 gives 20x15, 10x8, 5x4 and
// 3x2. Block edges start at 64, twice the layer image's 32, and halve with the level.
std::unique_ptr<TBlockVCHList> makeMask(Integer w, Integer h, Byte value) {
  auto l = std::make_unique<TBlockVCHList>();
  Integer e = 64;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    l->push_back(std::make_unique<CBlockVCH>(w, h, e, value));
    w = (w + 1) >> 1;
    h = (h + 1) >> 1;
    e >>= 1;
  }
  return l;
}

// Compares the two ids with each other, not with fixed numbers, so the result does not depend on
// how many layers earlier tests made. Only the layer made at static initialisation can be held to
// 0.
TEST(LayerIdentity, CountsFromZeroAndIncrements) {
  EXPECT_EQ(gFirstLayerID, 0);
  CLayerData a(3, false), b(4, false);
  EXPECT_EQ(b.getUniqueID(), a.getUniqueID() + 1);
  EXPECT_EQ(a.getIndex(), 3);
  a.__setUniqueID(77);
  a.__setIndex(9);
  EXPECT_EQ(a.getUniqueID(), 77);
  EXPECT_EQ(a.getIndex(), 9);
}

TEST(LayerCreate, DefaultsOfConstructionAndCreateLayer) {
  CLayerData ld(0, false);
  EXPECT_FALSE(ld.Visible());
  EXPECT_EQ(ld.Opacity(), 255);
  EXPECT_EQ(ld.mode(), LM_MUL);
  EXPECT_EQ(ld.Dither(), 255);
  EXPECT_FALSE(ld.ditherEnable());
  EXPECT_TRUE(ld.IsExpand());
  EXPECT_EQ(ld.Image(), nullptr);
  EXPECT_EQ(ld.Tone(), nullptr);
  EXPECT_FALSE(ld.hasUndo());

  ASSERT_TRUE(ld.createLayer(60, 30, 48, LM_ADD, ltRaster));
  EXPECT_TRUE(ld.Visible());
  EXPECT_EQ(ld.mode(), LM_ADD);
  EXPECT_EQ(ld.ImageList().size(), 5u);
  EXPECT_EQ(ld.Image(), ld.Images(0));
  EXPECT_EQ(ld.Image()->getColor(10, 10), getModeFillColor(LM_ADD));
  EXPECT_EQ(ld.viewSize(), (sSize{60, 30}));
  EXPECT_FALSE(ld.HasLayerMask());
  ASSERT_NE(ld.Tone(), nullptr);
  EXPECT_FALSE(ld.EffectTone());
  auto* tone = dynamic_cast<CPat8Tone*>(ld.Tone());
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->toneAttr.pattern, tptRound);
  EXPECT_EQ(tone->toneAttr.dpi, 300.0f);
  EXPECT_EQ(tone->toneAttr.line, 55.0f);
  EXPECT_EQ(tone->toneAttr.percent, 10.0f);
  EXPECT_EQ(tone->toneAttr.band, 10);
  ASSERT_NE(ld.TonePreview(), nullptr);
  EXPECT_EQ(ld.TonePreview()->Width(), 48);
  EXPECT_EQ(ld.TonePreview()->Height(), 48);
  // A raster layer gets text images from createLayer too. Index 9 is past the last level and still
  // answers with an image, not null.
  EXPECT_NE(ld.TextImages(0), nullptr);
  EXPECT_NE(ld.TextImages(9), nullptr);

  // A failed create does not leave the earlier picture in place: the layer that held a 60x30 image
  // now has none.
  EXPECT_FALSE(ld.createLayer(-1, 10, 48, LM_STD, ltRaster));
  EXPECT_EQ(ld.Image(), nullptr);
}

// The two ways of sizing give different reduced levels. Creation makes each one a whole number of
// blocks, while Resize halves the true size. The block grid is the same in both, so code that
// walks blocks sees 4x2 at every level.
TEST(LayerPyramid, LevelSizesOfCreateAndResize) {
  auto ld = blankLayer(100, 40);
  // 100x40 in blocks of 32 needs 4x2 blocks. Level 1 is then 4*16 by 2*16 = 64x32, not 50x20, and
  // level 4 is 4*2 by 2*2 = 8x4.
  const sSize created[] = {{100, 40}, {64, 32}, {32, 16}, {16, 8}, {8, 4}};
  for (Integer k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ld->Images(k)->imageSize, created[k]);
    EXPECT_EQ(ld->Images(k)->BLOCK_UNIT, 32 >> k);
    EXPECT_EQ(ld->Images(k)->repSize, (sSize{4, 2}));
  }
  // Level indices are clamped to 0..4, so one out of range gives the nearest level.
  EXPECT_EQ(ld->Images(-3), ld->Images(0));
  EXPECT_EQ(ld->Images(12), ld->Images(4));

  ld->Resize(100, 40);
  // Each side is halved rounding up: 25 becomes 13, then 7. With blocks of 2 at level 4, 7x3 still
  // takes 4x2 blocks.
  const sSize resized[] = {{100, 40}, {50, 20}, {25, 10}, {13, 5}, {7, 3}};
  for (Integer k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ld->Images(k)->imageSize, resized[k]);
    EXPECT_EQ(ld->Images(k)->repSize, (sSize{4, 2}));
  }
}

// Only level 0 is handed over, yet the whole pyramid follows its size: 70x9 gives 35x5, then 18x3,
// 9x2 and 5x1. Ownership of the old level passes to the caller, which is why its address can still
// be compared.
TEST(LayerPyramid, ReplaceImageHandsBackTheOldLevel) {
  auto ld = blankLayer(100, 40);
  CBlockVMTC* before = ld->Image();
  auto old = ld->replaceImage(std::make_unique<CBlockVMTC>(70, 9));
  EXPECT_EQ(old.get(), before);
  EXPECT_EQ(ld->Image()->imageSize, (sSize{70, 9}));
  EXPECT_EQ(ld->Images(1)->imageSize, (sSize{35, 5}));
  EXPECT_EQ(ld->Images(4)->imageSize, (sSize{5, 1}));
}

TEST(LayerOrigins, RoundAwayFromZeroPerLevel) {
  struct Row {
    Integer v, k, want;
  };
  // The magnitude is divided by 2^k and rounded up, then the sign is put back: -5 at level 2 is
  // 5/4, up to 2, so -2. The level is clamped to 0..4: -33 at level 5 is divided by 16 and gives
  // -3, where 32 would give -2, and level -2 leaves 7 as it is.
  const Row rows[] = {{-5, 2, -2}, {3, 2, 1},   {5, 2, 2},  {-3, 2, -1}, {0, 4, 0},
                      {37, 4, 3},  {-1, 1, -1}, {1, 1, 1},  {16, 4, 1},  {-16, 4, -1},
                      {17, 4, 2},  {7, 9, 1},   {7, -2, 7}, {-33, 5, -3}};
  for (const Row& r : rows) EXPECT_EQ(mipmapOrigin(r.v, r.k), r.want) << r.v << " k=" << r.k;

  auto ld = blankLayer(50, 50);
  ld->setViewPos({-5, 3});
  EXPECT_EQ(ld->GetMipmapOriginPos(2), (TPoint{-2, 1}));
  ld->setViewPos({5, -3});
  EXPECT_EQ(ld->GetMipmapOriginPos(2), (TPoint{2, -1}));
  // A text layer takes minus its text box position.
  ld->setLayerType(ltText);
  // Minus the box position is (9, -6). At level 3 that is 9/8 up to 2 and -6/8 out to -1. The view
  // position (5, -3) set above plays no part.
  ld->setTextBox({-9, 6, 10, 10});
  EXPECT_EQ(ld->GetMipmapOriginPos(3), (TPoint{2, -1}));
}

TEST(LayerGeometry, LayerRectViewPosChecksAndExtendSize) {
  auto ld = blankLayer(120, 100);
  ld->setViewSize({100, 100});
  ld->setViewPos({20, 0});
  TRect r;
  ld->getLayerRect(&r);
  // Left is 0 - 20 and right is 120 - 20, so the image overhangs the paper on the left only.
  EXPECT_EQ(r, (TRect{-20, 0, 100, 100}));
  EXPECT_TRUE(ld->checkViewPos(false));
  EXPECT_TRUE(ld->hasExtendSize());
  ld->setViewPos({25, -4});
  EXPECT_FALSE(ld->checkViewPos(false));
  EXPECT_EQ(ld->ViewPos(), (TPoint{25, -4}));
  // With true the position is pulled into range, but the answer still tells of the state found:
  // false means it had to be moved. The call before it, with false, only reports.
  EXPECT_FALSE(ld->checkViewPos(true));
  EXPECT_EQ(ld->ViewPos(), (TPoint{20, 0}));
  // A negative upper bound wins over 0.
  ld->setViewSize({130, 100});
  ld->setViewPos({3, 0});
  // The image is narrower than the view here, so the upper bound is 120 - 130 = -10. Holding 3 to
  // at least 0 and then to at most -10 ends at -10; the opposite order would end at 0.
  ld->checkViewPos(true);
  EXPECT_EQ(ld->ViewPos().x, -10);

  const TPoint ofs{5, -2};
  ld->setViewSize({100, 100});
  ld->setViewPos({10, 0});
  // Moving the layer by an offset subtracts it from the view position: 10 - 5 = 5 and 0 + 2 = 2.
  // The y of 2 is past its bound of 100 - 100 = 0 and is kept all the same.
  EXPECT_FALSE(ld->moveParallel(&ofs));
  EXPECT_EQ(ld->ViewPos(), (TPoint{5, 2}));
}

TEST(LayerPreview, SizesFollowThePaperAspect) {
  struct Row {
    sSize paper;
    Integer w, h;
    sSize want;
  };
  // The longer paper side fills its limit and the other is scaled: 100 * 48 / 300 = 16. A side
  // that would come to 0 is held at 1, as 10 * 48 / 1000 does. Empty paper must also give a usable
  // bitmap, 1x48.
  const Row rows[] = {{{300, 100}, 48, 48, {48, 16}},
                      {{10, 1000}, 48, 48, {1, 48}},
                      {{1000, 10}, 48, 48, {48, 1}},
                      {{50, 50}, 48, 30, {30, 30}},  // square: the height branch
                      {{0, 0}, 48, 48, {1, 48}}};
  for (const Row& r : rows) {
    CLayerData ld(0, false);
    ld.setViewSize(r.paper);
    EXPECT_TRUE(ld.resizePreview(r.w, r.h));
    EXPECT_EQ(ld.Preview()->size(), r.want) << r.paper.x << "x" << r.paper.y;
    // A resized preview starts as white with alpha 0.
    EXPECT_EQ(ld.Preview()->getColor(0, 0), 0x00FFFFFFu);
  }
}

// The level chosen is the first whose share of the paper width is at most the preview's 48 pixels,
// or the last one if none is.
TEST(LayerPreview, UpdateTakesTheFirstLevelThatFits) {
  struct Row {
    Integer paperWidth, level;
  };
  // The rows sit on both sides of the limits. 96 halves to exactly 48 and takes level 1, while 97
  // gives 48.5 and must go on to level 2, so the half is not cut down to 48. 1000 is still 62.5 at
  // level 4 and takes it for want of a smaller one.
  const Row rows[] = {{1000, 4}, {150, 2}, {48, 0}, {96, 1}, {97, 2}, {384, 3}, {385, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.paperWidth);
    auto ld = blankLayer(r.paperWidth, 40, LM_STD, 48);
    // A distinct uniform colour per level shows which one the preview was made from.
    for (Integer k = 0; k < 5; ++k) ld->Images(k)->FillAll(0xFF000000u | Cardinal(k * 40 + 1));
    ld->updatePreview();
    EXPECT_EQ(ld->Preview()->getColor(0, 0), 0xFF000000u | Cardinal(r.level * 40 + 1));
  }
}

TEST(LayerPreview, InitPreviewUsesTheModeColour) {
  auto ld = blankLayer(40, 40, LM_OVLY);
  ld->initPreview(false);
  // The flag decides only the alpha: false gives an opaque preview, true a fully transparent one,
  // both in the mode's fill colour.
  EXPECT_EQ(ld->Preview()->getColor(3, 3), (getModeFillColor(LM_OVLY) & 0xFFFFFFu) | 0xFF000000u);
  ld->initPreview(true);
  EXPECT_EQ(ld->Preview()->getColor(3, 3), getModeFillColor(LM_OVLY) & 0xFFFFFFu);
}

TEST(LayerAttributes, GroupLevelLinkSheetColourAndDrawable) {
  CLayerData ld(0, false);
  // The group level is capped at 250 but has no floor at 0: -3 is kept, and adding 5 then gives 2.
  // Both setters return the value actually stored.
  EXPECT_EQ(ld.setGroupLevel(300), 250);
  EXPECT_EQ(ld.getGroupLevel(), 250);
  EXPECT_EQ(ld.setGroupLevel(-3), -3);
  EXPECT_EQ(ld.addGroupLevel(5), 2);
  ld.SetSheetColor(lscCustomRGB, 0x123456);
  EXPECT_EQ(ld.SheetColor(), lscCustomRGB);
  EXPECT_EQ(ld.CustomSheetColor(), 0x123456u);
  ld.ChangeExpand();
  EXPECT_FALSE(ld.IsExpand());

  // Indexed by the layer type's value. Only an unlocked raster layer can be drawn on; text layers
  // and both layer-set entries refuse even when unlocked.
  const bool drawable[] = {true, false, false, false};
  for (Integer t = ltRaster; t <= ltSetEnd; ++t) {
    ld.setTextLayer(false);
    ld.setLayerType(eLayerType(t));
    ld.setLocked(false);
    EXPECT_EQ(ld.isDrawable(), drawable[t]) << t;
    ld.setLocked(true);
    EXPECT_FALSE(ld.isDrawable());
  }
  EXPECT_EQ(layerTypeListRowTable[ltSetBegin], 0);
  EXPECT_EQ(layerTypeListRowTable[ltSetEnd], 1);
}

TEST(LayerAttributes, ModeCopiesTheDefaultRecord) {
  CLayerData ld(0, false);
  ld.setMode(LM_SCR);
  EXPECT_EQ(ld.GetMode(), LM_SCR);
  // Setting a mode brings its blend functions along from the default table, so the mode number and
  // the function pointers stay in step.
  EXPECT_EQ(ld.GetBltFuncPtr(), defaultLayerParamTable()[LM_SCR].fnBlt);
  EXPECT_EQ(ld.GetMixFuncPtr(), defaultLayerParamTable()[LM_SCR].fnMix);
  ld.setMode(TLayerMode(40));  // no such mode: unchanged
  EXPECT_EQ(ld.mode(), LM_SCR);
  SLayerParam p = defaultLayerParamTable()[LM_DIF];
  ld.SetLayerParam(&p);
  EXPECT_EQ(ld.mode(), LM_DIF);
  const ILayerAttr& attr = ld;
  EXPECT_EQ(attr.GetMode(), LM_DIF);
}

// Going to text creates the text images. Leaving it drops them and puts the text position and box
// back to zero, so nothing stale shows if the layer becomes text again.
TEST(LayerAttributes, TypeChangeMakesOrDropsTextData) {
  auto ld = blankLayer(20, 20);
  ld->setLayerType(ltText);
  ASSERT_NE(ld->TextImages(0), nullptr);
  EXPECT_TRUE(ld->isTextLayer());
  ld->setTextDstPos({4, 5});
  ld->setTextBox({1, 2, 3, 4});
  ld->setLayerType(ltRaster);
  EXPECT_EQ(ld->TextImages(0), nullptr);
  EXPECT_EQ(ld->textDstPos(), (TPoint{0, 0}));
  EXPECT_EQ(ld->textBox(), (sBox{0, 0, 0, 0}));
  // setTextLayer changes the type without side effects.
  ld->setTextLayer(true);
  EXPECT_EQ(ld->LayerType(), ltText);
  // After this call a layer can say it is text and still have no text images, so code that draws
  // text cannot rely on the type alone.
  EXPECT_EQ(ld->TextImages(0), nullptr);
}

// A begin and an end entry linked to each other. The link is two plain pointers, so it has to be
// set from both sides.
class LayerSetPair : public ::testing::Test {
 protected:
  void SetUp() override {
    begin.createLayer(30, 30, 48, LM_STD, ltSetBegin);
    end.createLayer(30, 30, 48, LM_STD, ltSetEnd);
    begin.setLayerSetPair(&end);
    end.setLayerSetPair(&begin);
  }
  // Members are destroyed in reverse order, so end goes first while begin still points to it. The
  // destructor clearing the partner's pointer keeps that from dangling.
  CLayerData begin{0, false}, end{1, false};
};

// Opacity, visibility, mode and mask protection are written to both entries. The link index
// travels one way: set on end it reaches begin, set on begin it stays there.
TEST_F(LayerSetPair, SharedWritesPassToThePair) {
  end.setOpacity(77);
  EXPECT_EQ(begin.Opacity(), 77);
  end.setVisible(false);
  EXPECT_FALSE(begin.Visible());
  begin.setMode(LM_SUB);
  EXPECT_EQ(end.mode(), LM_SUB);
  end.setMaskProtected(true);
  EXPECT_TRUE(begin.MaskProtected());
  end.setLinkIndex(5);
  EXPECT_EQ(begin.getLinkIndex(), 5);
  end.unlink();
  EXPECT_EQ(begin.getLinkIndex(), 0);
  // Own-only writes.
  end.setLocked(true);
  EXPECT_FALSE(begin.Locked());
  begin.setLinkIndex(3);
  // Still 0 from the unlink above; the 3 written to begin did not pass over.
  EXPECT_EQ(end.getLinkIndex(), 0);
}

// The mask and tone live on the end entry, and begin's getters fetch them from there. Only end's
// record is filled in, so each value read from begin must have come through the pair.
TEST_F(LayerSetPair, BeginEntryReadsMaskAndToneThroughThePair) {
  end.LayerMaskData()->Masks = makeMask(40, 30, 200);
  end.LayerMaskData()->ViewPos = {37, 0};
  end.LayerMaskData()->Enabled = true;
  end.LayerMaskData()->Link = true;
  end.LayerMaskData()->DefaultValue = 9;
  end.SetEffectTone(true);
  EXPECT_TRUE(begin.HasLayerMask());
  EXPECT_TRUE(begin.EnabledLayerMask());
  EXPECT_EQ(begin.LayerMask(), end.LayerMask());
  // The level is clamped to 4 on the way through the pair as well.
  EXPECT_EQ(begin.LayerMasks(7), end.LayerMasks(4));
  EXPECT_TRUE(begin.LinkMask());
  EXPECT_EQ(begin.DefaultMaskValue(), 9);
  EXPECT_EQ(begin.MaskViewPos(), (TPoint{37, 0}));
  // Level 9 is clamped to 4, and 37/16 = 2.3 is rounded up to 3.
  EXPECT_EQ(begin.GetMaskMipmapOriginX(9), 3);
  EXPECT_TRUE(begin.EffectTone());
  EXPECT_EQ(begin.Tone(), end.Tone());
  EXPECT_EQ(begin.MaskList(), nullptr);  // the record itself stays the entry's own
}

TEST(LayerSetPairLife, DestroyingAnEntryUnpairsTheOther) {
  CLayerData end(1, false);
  end.setLayerType(ltSetEnd);
  {
    CLayerData begin(0, false);
    begin.setLayerType(ltSetBegin);
    begin.setLayerSetPair(&end);
    // Both directions are linked, so when begin leaves the scope its destructor has a partner to
    // unlink. Otherwise end would keep a pointer to a destroyed layer.
    end.setLayerSetPair(&begin);
  }
  EXPECT_EQ(end.LayerSetPair(), nullptr);
}

// ---- Dithering ----

Cardinal fixedClock() { return 0x2468ACE1u; }

// The pixels of a row of n after the put of colour col at weight w through fn.
std::vector<Cardinal> putRow(fptrPixelPut4core fn, Integer n, Cardinal col, Cardinal w) {
  std::vector<Cardinal> out(n);
  for (Integer i = 0; i < n; ++i) {
    sBGRA p = sBGRA::fromWord(0xFF102030u);
    fn(&p, col, w);
    out[i] = p.word();
  }
  return out;
}

TEST(LayerDither, SeededFromTheClockAndRepeatable) {
  auto clock = std::make_unique<test::ScopedHooks>(
      [](platform::Hooks& h) { h.layerDitherClock = &fixedClock; });
  CLayerData ld(0, false);
  // The hook is needed only while the layer is constructed, because the seed is taken there and
  // kept.
  clock.reset();
  EXPECT_EQ(ld.DitherState().seed, 0x2468ACE1u);
  EXPECT_EQ(ld.DitherState().val, 0x2468ACE1u);
  EXPECT_EQ(ld.DitherState().range, (sRange{0, 255}));
  EXPECT_EQ(ld.DitherState().cnt, 0u);

  ld.setMode(LM_STD);
  // With dithering off the mode's own put function is returned directly, with no generator in
  // between.
  EXPECT_EQ(ld.GetPutAFuncPtr(false), ld.LayerParam().fnPutA);
  ld.setDitherEnable(true);
  ld.setDither(180);
  const Cardinal col = 0xC0FF0000u;
  // Fetching the function also restarts the sequence at the seed. That is why two rows match
  // although 400 numbers were drawn in between. A stroke that must continue its pattern has to
  // keep the pointer it has.
  const auto first = putRow(ld.GetPutAFuncPtr(false), 400, col, 255);
  const auto second = putRow(ld.GetPutAFuncPtr(true), 400, col, 255);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ld.DitherState().cnt, 0u);  // the layer's own generator never moves

  // The pattern is the generator's sequence against mul255(Dither, source alpha).
  SRand r;
  // Replays the sequence from the same seed and range. One number is drawn per pixel, put or not,
  // so both sides stay in step.
  initRand(r, Integer(0x2468ACE1u), 0, 255);
  Integer puts = 0;
  for (Integer i = 0; i < 400; ++i) {
    sBGRA want = sBGRA::fromWord(0xFF102030u);
    // The threshold is 180 * 192 / 255, about 135. With numbers from 0 to 255 a little over half
    // of the 400 pixels are put.
    if (Cardinal(nextRand(r)) < mul255(180, 0xC0)) {
      ld.LayerParam().fnPutA(&want, col, 255);
      ++puts;
    }
    EXPECT_EQ(first[i], want.word()) << i;
  }
  // Loose bounds: they catch a dither that puts everything or nothing without depending on the
  // exact count.
  EXPECT_GT(puts, 50);
  EXPECT_LT(puts, 350);
}

// The threads may run at the same time, and each must still get the main thread's row. A generator
// position shared between threads would mix their draws and break the match. Each thread fetches
// its own function, which starts the sequence for it, and writes its own vector.
TEST(LayerDither, EachThreadRepeatsTheSamePattern) {
  auto clock = std::make_unique<test::ScopedHooks>(
      [](platform::Hooks& h) { h.layerDitherClock = &fixedClock; });
  CLayerData ld(0, false);
  clock.reset();
  ld.setMode(LM_STD);
  ld.setDitherEnable(true);
  ld.setDither(128);
  const auto want = putRow(ld.GetPutAFuncPtr(false), 2000, 0xFF00FF00u, 255);
  std::vector<Cardinal> a, b;
  std::thread ta([&] {
    fptrPixelPut4core fn = ld.GetPutAFuncPtr(false);
    a = putRow(fn, 2000, 0xFF00FF00u, 255);
  });
  std::thread tb([&] {
    fptrPixelPut4core fn = ld.GetPutAFuncPtr(false);
    b = putRow(fn, 2000, 0xFF00FF00u, 255);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(a, want);
  EXPECT_EQ(b, want);
}

// ---- Pixels ----

TEST(LayerPixels, MaskedColourScalesAlphaOnly) {
  auto ld = blankLayer(100, 100);
  ld->setViewPos({4, 0});
  ld->Image()->setPixel(14, 10, 0x80112233u);  // paper (10, 10)
  ld->LayerMaskData()->Masks = makeMask(100, 100, 0);
  ld->LayerMaskData()->ViewPos = {0, 2};
  ld->LayerMaskData()->Enabled = true;
  ld->LayerMask()->setPixel(10, 12, 100);
  // 100 * 128 / 255 is 50, or 0x32, so the colour comes back as 0x32112233 with its RGB untouched.
  EXPECT_EQ(ld->GetMaskedColor(10, 10), ((mul255(100, 0x80)) << 24) | 0x112233u);
  // A fully transparent pixel comes back unchanged even where the mask is 0.
  EXPECT_EQ(ld->GetMaskedColor(30, 30), getModeFillColor(LM_STD));
  ld->LayerMaskData()->Enabled = false;
  EXPECT_EQ(ld->GetMaskedColor(10, 10), 0x80112233u);
}

TEST(LayerPixels, AlphaFillInvertAndBltFrom) {
  auto ld = blankLayer(64, 64);
  ld->fillAlpha(0x40);
  for (Integer k = 0; k < 5; ++k) EXPECT_EQ(ld->Images(k)->getColor(1, 1) >> 24, 0x40u) << k;
  ld->notAlpha();
  // 0xFF - 0x40 = 0xBF.
  EXPECT_EQ(ld->Image()->getColor(1, 1) >> 24, 0xBFu);
  EXPECT_EQ(ld->Images(1)->getColor(1, 1) >> 24, 0x40u);  // reduced levels left to the caller

  auto fresh = blankLayer(64, 64);
  TMTC src(4, 4);
  src.fillAll(0xFF0000FFu);
  TPoint pos{32, 32};
  sBox box{0, 0, 4, 4};
  ASSERT_TRUE(fresh->bltFrom(&src, &pos, &box, 255));
  EXPECT_EQ(fresh->Image()->getColor(33, 33), 0xFF0000FFu);
  // The 4x4 box at (32, 32) shrinks to the single pixel (8, 8) at level 2, so the pure source
  // colour is expected there.
  EXPECT_EQ(fresh->Images(2)->getColor(8, 8), 0xFF0000FFu);  // rebuilt over the box

  TMTC view(64, 64);
  view.fillAll(0);
  fresh->copyTo(&view);
  // (35, 35) is the last pixel of the pasted box. The view was cleared first, so the colour can
  // only come from the layer.
  EXPECT_EQ(view.getColor(35, 35), 0xFF0000FFu);
}

// The mode is carried over, while opacity and lock fall back to the values of a new layer.
TEST(LayerCopy, ResizeLayerTakesCreateDefaults) {
  auto ld = blankLayer(50, 40, LM_SCR);
  ld->setOpacity(10);
  ld->setLocked(true);
  ld->setViewPos({2, 3});
  ld->Image()->setPixel(0, 0, 0xFF445566u);
  const sSize size{80, 70};
  const TPoint pos{10, 5};
  auto r = ld->createResizeLayer(&size, &pos);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Visible());
  EXPECT_EQ(r->Opacity(), 255);
  EXPECT_FALSE(r->Locked());
  EXPECT_EQ(r->mode(), LM_SCR);
  EXPECT_FALSE(r->HasLayerMask());
  EXPECT_NE(r->Tone(), nullptr);
  // The picture moves by (10, 5) inside the larger image and the view position grows by the same
  // amount, (2, 3) to (12, 8). The old corner pixel therefore stays at paper (-2, -3).
  EXPECT_EQ(r->ViewPos(), (TPoint{12, 8}));
  EXPECT_EQ(r->Image()->imageSize, size);
  EXPECT_EQ(r->Image()->getColor(10, 5), 0xFF445566u);
}

TEST(LayerCopy, CopyTakesAttributesPixelsAndMask) {
  auto src = blankLayer(70, 50, LM_STD);
  src->setCaption("ink");
  src->setOpacity(99);
  src->setViewPos({3, 4});
  src->setDitherEnable(true);
  src->setDitherState(1234);
  src->Image()->setPixel(40, 20, 0xFF00AA00u);
  // setPixel writes level 0 only. Refreshing the reduced levels first gives the comparison of all
  // five something other than blank pixels.
  src->updateMipmapCaches(false);
  src->LayerMaskData()->Masks = makeMask(70, 50, 255);
  src->LayerMaskData()->Preview = std::make_unique<TMTC>(48, 34);
  src->LayerMaskData()->Enabled = true;
  src->LayerMaskData()->Link = true;
  src->LayerMaskData()->ViewPos = {1, 1};
  src->LayerMask()->setPixel(5, 5, 17);

  // The target starts with no image at all, so createLayer has to build the pixels, mask and tone
  // itself.
  CLayerData dst(0, false);
  ASSERT_TRUE(dst.createLayer(src.get()));
  EXPECT_EQ(dst.Caption(), "ink");
  EXPECT_EQ(dst.Opacity(), 99);
  EXPECT_EQ(dst.ViewPos(), (TPoint{3, 4}));
  EXPECT_EQ(dst.DitherState().seed, 1234u);
  for (Integer k = 0; k < 5; ++k)
    EXPECT_EQ(dst.Images(k)->getColor(40 >> k, 20 >> k),
              src->Images(k)->getColor(40 >> k, 20 >> k));
  ASSERT_TRUE(dst.HasLayerMask());
  // A different address with the same value at (5, 5) shows the mask was copied, so painting on
  // one layer's mask cannot change the other's.
  EXPECT_NE(dst.LayerMask(), src->LayerMask());
  EXPECT_EQ(dst.LayerMask()->getColor(5, 5), 17u);
  EXPECT_EQ(dst.LayerMasks(3)->BLOCK_UNIT, 8);
  EXPECT_TRUE(dst.EnabledLayerMask());
  EXPECT_TRUE(dst.LinkMask());
  EXPECT_EQ(dst.MaskViewPos(), (TPoint{1, 1}));
  // The tone is a copy, not a share.
  EXPECT_NE(dst.Tone(), src->Tone());
  EXPECT_NE(dynamic_cast<CPat8Tone*>(dst.Tone()), nullptr);
}

// A character list whose text tells copies apart.
std::shared_ptr<TFontList> textList(std::u16string_view text) {
  auto l = std::make_shared<TFontList>();
  for (char16_t c : text) {
    auto e = std::make_unique<TEditTextData>();
    e->FCharacter = c;
    l->add(std::move(e));
  }
  return l;
}
// A missing list reads as "(none)", which keeps it apart from a list that is present but empty.
std::u16string textOf(const std::shared_ptr<TFontList>& l) {
  return l != nullptr ? l->getText() : u"(none)";
}

TEST(LayerCopy, TextLayerCopiesNeverShareTheCharacterList) {
  auto src = blankLayer(30, 20);
  src->setLayerType(ltText);
  src->setTextList(textList(u"src"));
  src->TextImages(2)->Resize(5, 3);
  src->TextImages(2)->fillAll(0xFF102030u);
  auto bare = blankLayer(30, 20);
  bare->setLayerType(ltText);

  struct Case {
    CLayerData* from;
    bool copyText;
    std::u16string expect;
  };
  const Case cases[] = {
      {src.get(), true, u"src"},      // a list of its own, copied
      {bare.get(), true, u"(none)"},  // nothing to copy: the stale list goes
      {src.get(), false, u"dst"},     // not asked: its own list stays
  };
  // A fresh target for each case, holding "dst", shows whether its list was replaced, dropped or
  // kept. The source is checked each time as well, since a shared list could be changed through
  // the copy.
  for (const Case& c : cases) {
    auto dst = blankLayer(30, 20);
    dst->setLayerType(ltText);
    dst->setTextList(textList(u"dst"));
    dst->copyAttr(c.from, c.copyText);
    EXPECT_EQ(textOf(dst->textList()), c.expect);
    EXPECT_NE(dst->textList(), src->textList());
    EXPECT_EQ(textOf(src->textList()), u"src");
  }

  // A raster entry that dropped its text images takes a text layer's copy whole.
  auto dst = blankLayer(30, 20);
  // A new raster layer still has text images. Going to text and back is what drops them, so the
  // copy has to create them again.
  dst->setLayerType(ltText);
  dst->setLayerType(ltRaster);
  ASSERT_EQ(dst->TextImages(0), nullptr);
  EXPECT_TRUE(dst->copy(src.get()));
  EXPECT_EQ(dst->LayerType(), ltText);
  EXPECT_EQ(textOf(dst->textList()), u"src");
  // Even the entries differ in address: the copy goes down to the characters, not just the list
  // that holds them.
  EXPECT_NE(dst->textList()->get(0), src->textList()->get(0));
  ASSERT_NE(dst->TextImages(2), nullptr);
  EXPECT_EQ(dst->TextImages(2)->Width(), 5);
  // (4, 2) is the last pixel of the 5x3 image, so size and contents both came across.
  EXPECT_EQ(dst->TextImages(2)->getColor(4, 2), 0xFF102030u);
}

// The tone is owned by the layer. SetTone moves the old one out to the caller, and giving it back
// restores the very same object. Null is a valid tone, and drawing its preview must then do
// nothing.
TEST(LayerTone, SetToneHandsBackTheOldPattern) {
  auto ld = blankLayer(20, 20);
  CPat8* before = ld->Tone();
  auto old = ld->SetTone(nullptr);
  EXPECT_EQ(old.get(), before);
  EXPECT_EQ(ld->Tone(), nullptr);
  ld->DrawTonePreview();  // nothing to draw
  ld->SetTone(std::move(old));
  EXPECT_EQ(ld->Tone(), before);
}

// ---- Own undo ----

TEST(LayerUndo, WithoutManagerEverythingAnswersFalse) {
  auto ld = blankLayer(40, 40);
  TRect r;
  EXPECT_FALSE(ld->hasUndo());
  EXPECT_FALSE(ld->pushImageAll());
  EXPECT_FALSE(ld->doUndo(nullptr, r));
  EXPECT_FALSE(ld->doRedo(nullptr, r));
  EXPECT_FALSE(ld->canUndo());
  EXPECT_EQ(ld->calcUndoMemSize(), 0u);
}

}  // namespace
}  // namespace vg
