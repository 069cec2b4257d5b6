// Text layers: the five text images, redrawing, moving and rescaling the text, colour
// inversion, writing a text image into a layer, and the flattened raster copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/blendKernels.h"
#include "core/halfReduce.h"
#include "core/patObj.h"
#include "layers/layerData.h"
#include "layers/textLayout.h"
#include "support/fakeGlyphs.h"
#include "support/rng.h"

namespace vg {
namespace {

using test::fakeChar;
using test::fakeText;

// Positions at or near this end leave the 32-bit range with a small step to the left.
constexpr Integer kMin32 = std::numeric_limits<Integer>::min();

// A text layer on a 100 x 100 paper holding text at pos, its box and images built by
// resizeText at scale 1.
struct TextLayer {
  // Members are built in this order and destroyed in reverse: the engine exists before installed
  // takes its address, and the layer goes before both.
  test::FakeGlyphEngine engine;
  test::ScopedGlyphEngine installed{&engine};
  std::unique_ptr<CLayerData> ld = std::make_unique<CLayerData>(3, false);

  explicit TextLayer(std::u16string_view text = u"ab", TPoint pos = {10, 20},
                     Cardinal color = 0xFF102030u) {
    EXPECT_TRUE(ld->createLayer(100, 100, 48, LM_STD, ltText));
    std::shared_ptr<TFontList> list = fakeText(text);
    for (Integer i = 0; i < list->count(); ++i)
      list->get(i)->FStyleData.color = sBGRA::fromWord(color);
    ld->setTextList(list);
    ld->setTextDstPos(pos);
    // Comes last because the layout and the rendering work from the list, the colours and the
    // position set above.
    EXPECT_TRUE(ld->resizeText(1, 1, false, false));
  }
  // Level 0 is the full size and level 4 the smallest. The layer owns the image, so a pointer from
  // here must be fetched again after the images are replaced.
  TMTC* image(Integer k) const { return ld->TextImages(k); }
};

sSize sizeOf(const TMTC* t) { return {t->Width(), t->Height()}; }

TEST(TextImages, LevelsAreTheBoxInWholeSixteensThenHalves) {
  // One character 37 advances wide whose 4 x 4 mask sits one row below the baseline: the
  // text box is 37 x 5.
  TextLayer t(u"");
  auto e = fakeChar(u'x');
  GLYPHMETRICS& g = e->FFontData->FGlyphInfo;
  g.gmCellIncX = 37;
  g.gmBlackBoxX = 2;
  g.gmBlackBoxY = 2;
  g.gmptGlyphOrigin = {0, -2};
  t.ld->textList()->add(std::move(e));
  ASSERT_TRUE(t.ld->resizeText(1, 1, false, false));
  EXPECT_EQ(t.ld->textBox(), (sBox{10, 20, 37, 5}));
  // 37 rounds up to 48 and 5 to 16. Whole sixteens let all four halvings come out even: 48, 24,
  // 12, 6, 3 and 16, 8, 4, 2, 1.
  const sSize sizes[] = {{48, 16}, {24, 8}, {12, 4}, {6, 2}, {3, 1}};
  for (Integer k = 0; k < 5; ++k) EXPECT_EQ(sizeOf(t.image(k)), sizes[k]) << k;
}

TEST(TextImages, RedrawPaintsTheTextRelativeToItsBox) {
  TextLayer t;
  // "ab" at (10, 20): glyph boxes (11, 11)-(19, 21) and (21, 11)-(29, 21); box from (10, 11).
  EXPECT_EQ(t.ld->textBox(), (sBox{10, 11, 21, 10}));
  // The 21 x 10 box rounds up to 32 x 16. Image pixel (0, 0) is the box corner (10, 11), so a
  // covers columns 1 to 8 and b columns 11 to 18, both in rows 0 to 9.
  EXPECT_EQ(sizeOf(t.image(0)), (sSize{32, 16}));
  // The text images raise the alpha whatever pen the caller prepared last.
  EXPECT_EQ(t.image(0)->getColor(1, 0), 0xFF102030u);
  EXPECT_EQ(t.image(0)->getColor(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(t.image(0)->getColor(11, 9), 0xFF102030u);
  // Column 9 lies in the gap between the two glyphs and keeps the transparent white background.
  EXPECT_EQ(t.image(0)->getColor(9, 9), 0x00FFFFFFu);
  // This pixel averages columns 2 and 3 of rows 2 and 3, which all lie inside a, so the colour
  // comes through unchanged.
  EXPECT_EQ(t.image(1)->getColor(1, 1), 0xFF102030u);
  // Redrawing clears what else the images held and keeps their sizes.
  const Cardinal reduced = t.image(4)->getColor(1, 0);
  // Neither of these two marks comes from the text, so a redraw that only painted over the old
  // images would leave them behind.
  t.image(0)->seekPixel(30, 14)->setWord(0xFFFFFFFFu);
  t.image(4)->seekPixel(1, 0)->setWord(0xFFFFFFFFu);
  t.ld->textList()->get(0)->FStyleData.color = sBGRA::fromWord(0xFF0000FFu);
  ASSERT_TRUE(t.ld->redrawText());
  EXPECT_EQ(t.image(0)->getColor(30, 14), 0x00FFFFFFu);
  EXPECT_EQ(t.image(0)->getColor(1, 0), 0xFF0000FFu);
  EXPECT_EQ(sizeOf(t.image(0)), (sSize{32, 16}));
  EXPECT_EQ(t.image(4)->getColor(1, 0), reduced);
}

TEST(TextImages, ReductionEqualsThePlainRule) {
  test::Rng rng{0x5eed45u};
  // 37 x 21 has odd sides: the levels shrink to 18 x 10, 9 x 5, 4 x 2 and 2 x 1, and the last odd
  // column or row has no partner and is left out.
  const sSize sizes[] = {{64, 32}, {48, 16}, {37, 21}, {16, 16}};
  for (const sSize s : sizes) {
    SCOPED_TRACE(testing::Message() << s.x << " x " << s.y);
    CLayerData ld(0, false);
    ASSERT_TRUE(ld.createLayer(8, 8, 16, LM_STD, ltText));
    auto images = std::make_unique<TMTCList>();
    for (Integer k = 0; k < 5; ++k) {
      auto im = std::make_unique<TMTC>(s.x >> k, s.y >> k);
      // Whatever the levels held before: colours under a fully transparent group stay.
      for (Integer y = 0; y < im->Height(); ++y)
        for (Integer x = 0; x < im->Width(); ++x) {
          // About a third of the pixels get zero alpha while their colour bits stay random, so
          // fully transparent groups of four do occur.
          const Cardinal a = rng() % 3 == 0 ? 0 : rng() & 0xFF;
          im->seekPixel(x, y)->setWord((a << 24) | (rng() & 0x00FFFFFFu));
        }
      images->push_back(std::move(im));
    }
    TMTCList plain;
    // The copies are made before the layer takes the images, so both sides start with the same old
    // contents. That matters where the reduction leaves a pixel's colour alone.
    for (const auto& im : *images) plain.push_back(std::make_unique<TMTC>(im.get()));
    // Levels are computed upwards from 1, each from the reference level just finished, so rounding
    // carries on from level to level as in a real pyramid.
    for (Integer k = 1; k < 5; ++k) {
      TMTC* d = plain[k].get();
      const TMTC* u = plain[k - 1].get();
      for (Integer y = 0; y < d->Height(); ++y)
        for (Integer x = 0; x < d->Width(); ++x)
          average2x2PixelsRef(d->seekPixel(x, y), u->seekPixel(2 * x, 2 * y),
                              u->seekPixel(2 * x + 1, 2 * y), u->seekPixel(2 * x, 2 * y + 1),
                              u->seekPixel(2 * x + 1, 2 * y + 1));
    }
    ld.replaceTextImages(std::move(images));
    ld.updateTextImageMipmap();
    for (Integer k = 0; k < 5; ++k)
      for (Integer y = 0; y < plain[k]->Height(); ++y)
        for (Integer x = 0; x < plain[k]->Width(); ++x)
          ASSERT_EQ(ld.TextImages(k)->getColor(x, y), plain[k]->getColor(x, y))
              << k << " " << x << " " << y;
  }
}

TEST(TextImages, ReplaceAndCopy) {
  TextLayer src, dst(u"a");
  auto mine = std::make_unique<TMTCList>();
  for (Integer k = 0; k < 5; ++k) mine->push_back(std::make_unique<TMTC>(2, 2));
  // Raw pointers are noted before the list is moved, so the checks below show that the images
  // themselves change hands and are not copied.
  TMTC* first = mine->front().get();
  TMTC* before = dst.image(0);
  // The previous images go back to the caller, who now owns them.
  auto old = dst.ld->replaceTextImages(std::move(mine));
  EXPECT_EQ(old->front().get(), before);
  EXPECT_EQ(dst.image(0), first);

  // The 2 x 2 images put in above give way to images of the source's sizes, pixels included.
  ASSERT_TRUE(dst.ld->copyTextImage(src.ld.get()));
  for (Integer k = 0; k < 5; ++k) EXPECT_EQ(sizeOf(dst.image(k)), sizeOf(src.image(k))) << k;
  EXPECT_EQ(dst.image(0)->getColor(11, 9), 0xFF102030u);
  // Only between text layers.
  CLayerData raster(0, false);
  ASSERT_TRUE(raster.createLayer(20, 20, 16, LM_STD, ltRaster));
  EXPECT_FALSE(raster.copyTextImage(src.ld.get()));
  EXPECT_FALSE(dst.ld->copyTextImage(&raster));
}

TEST(TextImages, MoveText) {
  TextLayer t;
  const Cardinal pixel = t.image(0)->getColor(1, 0);
  // Box and position shift by the same amounts: x from 10 to -5, the box's y from 11 to 15 and the
  // position's from 20 to 24. The images are relative to the box, so their pixels stay.
  ASSERT_TRUE(t.ld->moveText(-15, 4));
  EXPECT_EQ(t.ld->textBox(), (sBox{-5, 15, 21, 10}));
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{-5, 24}));
  EXPECT_EQ(t.image(0)->getColor(1, 0), pixel);
  // Moving out of 32-bit coordinates moves nothing.
  EXPECT_FALSE(t.ld->moveText(kMin32, 0));
  EXPECT_EQ(t.ld->textBox(), (sBox{-5, 15, 21, 10}));
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{-5, 24}));
}

TEST(TextImages, ResizeTextScalesThePositionAndRendersAgain) {
  TextLayer t(u"ab", {10, -3});
  // The fake engine counts the glyphs it renders, so a full render of this two-character text adds
  // 2.
  const int renders = t.engine.fresh;
  // Without undo only the position is scaled. The font size stays 10 and the box keeps its 21 x
  // 10, with its top 9 above the new baseline: -6 - 9 = -15.
  ASSERT_TRUE(t.ld->resizeText(2.0f, 2.0f, false, false));
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{20, -6}));
  EXPECT_EQ(t.engine.fresh, renders + 2);
  EXPECT_EQ(t.ld->textList()->get(0)->FFontData->FFont->size, 10);
  EXPECT_EQ(t.ld->textBox(), (sBox{20, -15, 21, 10}));

  // With undo the characters are rescaled too (and with the option kerning and leading halve).
  t.ld->textList()->get(0)->FStyleData.kerning = 7;
  // The font size goes from 10 to 5, and the advance follows because the glyphs are rendered
  // again. The kerning 7 halves to 3, the fraction dropped.
  ASSERT_TRUE(t.ld->resizeText(0.5f, 0.5f, true, true));
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{10, -3}));
  EXPECT_EQ(t.ld->textList()->get(0)->FFontData->FFont->size, 5);
  EXPECT_EQ(t.ld->textList()->get(0)->FStyleData.kerning, 3);
  EXPECT_EQ(t.ld->textList()->get(0)->FFontData->FGlyphInfo.gmCellIncX, 5);

  // Halves round up, in single precision: 5 * 1.5 = 7.5 -> 8, -3 * 1.5 = -4.5 -> -4.
  ASSERT_TRUE(t.ld->resizeText(1.5f, 1.5f, false, false));
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{15, -4}));

  // A layer without characters: nothing to do.
  TextLayer empty(u"");
  const sBox box = empty.ld->textBox();
  EXPECT_TRUE(empty.ld->resizeText(3, 3, false, true));
  EXPECT_EQ(empty.ld->textBox(), box);
}

TEST(TextImages, InvertTextColor) {
  TextLayer t(u"ab", {10, 20}, 0x80112233u);
  const int renders = t.engine.fresh;
  ASSERT_TRUE(t.ld->invertTextColor());
  // Each colour byte becomes its complement, 0x11 to 0xEE, 0x22 to 0xDD and 0x33 to 0xCC. The
  // alpha is not inverted but set to 0xFF, whatever it was.
  EXPECT_EQ(t.ld->textList()->get(1)->FStyleData.color.word(), 0xFFEEDDCCu);
  EXPECT_EQ(t.engine.fresh, renders + 2);
  EXPECT_EQ(t.image(0)->getColor(11, 9), 0xFFEEDDCCu);
  CLayerData raster(0, false);
  ASSERT_TRUE(raster.createLayer(20, 20, 16, LM_STD, ltRaster));
  EXPECT_FALSE(raster.invertTextColor());
}

// Records the weight a kernel was called with as the pixel's value.
void putWeight(psBGRA dst, Cardinal, Cardinal w) { dst->setWord(w); }

TEST(TextImages, BltTextImageWeightsByOpacityMaskToneAndAlpha) {
  TextLayer src;
  src.ld->setOpacity(200);
  // A random text image, so every weight is tried.
  test::Rng rng{45u};
  TMTC* text = src.image(0);
  for (Integer y = 0; y < text->Height(); ++y)
    for (Integer x = 0; x < text->Width(); ++x) text->seekPixel(x, y)->setWord(rng());
  TChannel maskBytes(100, 100);
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 100; ++x) *maskBytes.at(x, y) = static_cast<Byte>(rng());
  ASSERT_TRUE(src.ld->CreateLayerMask(&maskBytes, 0, 0, 0));
  const sBox tb = src.ld->textBox();
  // The mask has a view offset of its own, which has to be added to layer coordinates to find a
  // mask pixel.
  const TPoint mvp = src.ld->MaskViewPos();

  struct Case {
    bool mask, tone;
    Cardinal version;
    bool level;  // the pyramid form at level 0
  } cases[] = {{false, false, 0x80000, false}, {true, false, 0x80000, false},
               {false, true, 0x80000, false},  {true, true, 0x80000, false},
               {true, true, 0x80000, true},    {true, true, 0x70000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mask << c.tone << " " << c.version << c.level);
    src.ld->SetLayerMaskEnabled(c.mask);
    src.ld->SetEffectTone(c.tone);
    CLayerData dst(0, false);
    ASSERT_TRUE(dst.createLayer(64, 64, 16, LM_STD, ltRaster));
    // A view position other than zero shows that the plain form adds it to the text box: the image
    // lands at (10 + 5, 11 + 5) = (15, 16), and its 32 x 16 pixels fit into the 64 x 64 layer.
    dst.setViewPos({5, 5});
    const TPoint at{tb.x + 5, tb.y + 5};
    if (c.level) {
      // The level form is given the target point and the source box by pointer, so both are set up
      // afresh for each case.
      TPoint dp = at;
      sBox box{0, 0, text->Width(), text->Height()};
      ASSERT_TRUE(dst.bltTextImage(src.ld.get(), &dp, &box, 0, 200, putWeight, c.version));
    } else {
      ASSERT_TRUE(dst.bltTextImage(src.ld.get(), 200, putWeight));
    }
    // Opacity, then mask, then pattern, then the pixel's alpha, each a truncating product;
    // up to version 0x70000 the image alone.
    const bool full = c.version > 0x70000;
    for (Integer y = 0; y < text->Height(); ++y)
      for (Integer x = 0; x < text->Width(); ++x) {
        Cardinal w = 200;
        // Every product drops its fraction, so the factors must be applied in this order; another
        // order could differ by a step. The mask is looked up with its view offset and the pattern
        // without one.
        if (full && c.mask)
          w = mul255(w, src.ld->LayerMask()->getColor(x + tb.x + mvp.x, y + tb.y + mvp.y));
        if (full && c.tone) w = mul255(w, src.ld->Tone()->getValue(x + tb.x, y + tb.y, 0));
        w = mul255(w, text->seekPixel(x, y)->a);
        ASSERT_EQ(dst.Image()->getColor(at.x + x, at.y + y), w) << x << " " << y;
      }
  }
  CLayerData raster(0, false), dst(0, false);
  ASSERT_TRUE(raster.createLayer(20, 20, 16, LM_STD, ltRaster));
  ASSERT_TRUE(dst.createLayer(20, 20, 16, LM_STD, ltRaster));
  EXPECT_FALSE(dst.bltTextImage(&raster, 255, putWeight));
}

TEST(TextImages, RasterizeLayer) {
  TextLayer t;
  // Only the last two of the 32 columns lie inside the layer. The raster image has to grow by 30
  // on the left to keep the rest, which gives 130 x 100 and view position (30, 0).
  t.ld->setTextBox({-30, 20, 32, 16});
  t.image(0)->fillAll(0x00FFFFFFu);
  t.image(0)->seekPixel(0, 0)->setWord(0xFF445566u);
  t.ld->setOpacity(90);
  auto r = t.ld->getRasterizeLayer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->LayerType(), ltRaster);
  EXPECT_EQ(r->textList(), nullptr);
  EXPECT_EQ(r->getIndex(), 3);
  // The opacity is carried over as a setting and not worked into the pixels, so the pixel below
  // keeps its full alpha.
  EXPECT_EQ(r->Opacity(), 90);
  EXPECT_FALSE(r->hasUndo());
  EXPECT_EQ(r->ViewPos(), (TPoint{30, 0}));
  EXPECT_EQ(r->viewSize(), (sSize{100, 100}));
  EXPECT_EQ(r->Image()->imageSize, (sSize{130, 100}));
  // The text pixel stood at (-30, 20) in the layer; adding the view position 30 makes it (0, 20)
  // in the image.
  EXPECT_EQ(r->Image()->getColor(0, 20), 0xFF445566u);
  // One opaque pixel among four gives 255 / 4 = 63.75, rounded to 64, which is 0x40.
  EXPECT_EQ(r->Images(1)->getColor(0, 10) >> 24, 0x40u);  // the reduced levels follow
  CLayerData raster(0, false);
  ASSERT_TRUE(raster.createLayer(20, 20, 16, LM_STD, ltRaster));
  EXPECT_EQ(raster.getRasterizeLayer(), nullptr);
}

TEST(TextImages, BindBaseLayerBakesTheOpacity) {
  CLayerData raster(5, false);
  ASSERT_TRUE(raster.createLayer(40, 40, 16, LM_STD, ltRaster));
  raster.Image()->setPixel(3, 4, 0xFF102030u);
  raster.setOpacity(128);
  const sSize size{60, 50};
  const TPoint shift{7, 2};
  auto b = raster.getBindBaseLayer(&size, &shift, true);
  ASSERT_NE(b, nullptr);
  // The opacity now sits in the pixels, so the new layer has to be fully opaque or it would be
  // applied twice.
  EXPECT_EQ(b->Opacity(), 255);
  EXPECT_EQ(b->getIndex(), 5);
  EXPECT_EQ(b->Image()->imageSize, size);
  EXPECT_EQ(b->ViewPos(), shift);
  // The expected pixel is the source colour mixed at weight 128 into a transparent white ground.
  // It is read at (3 + 7, 4 + 2) = (10, 6).
  sBGRA expect = sBGRA::fromWord(0x00FFFFFFu);
  mixPixelStd(&expect, 0xFF102030u, 128);
  EXPECT_EQ(b->Image()->getColor(10, 6), expect.word());

  // A text layer: its text image at the shift plus the box, a raster layer without text data.
  TextLayer t;
  t.ld->setOpacity(128);
  auto tb = t.ld->getBindBaseLayer(&size, &shift, true);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(tb->LayerType(), ltRaster);
  EXPECT_EQ(tb->textList(), nullptr);
  EXPECT_EQ(tb->Opacity(), 255);
  EXPECT_EQ(tb->ViewPos(), shift);
  // The shift plus the box corner (10, 11), plus 1 for the first column a covers.
  EXPECT_EQ(tb->Image()->getColor(7 + 10 + 1, 2 + 11), expect.word());

  // The layer mask: applied to the alpha, or copied along.
  raster.setOpacity(255);
  // The new mask hides the whole layer. Merging therefore takes the alpha to 0, while copying the
  // mask along leaves the pixel at 0xFF.
  ASSERT_TRUE(raster.CreateLayerMask(lmHide));
  for (const bool merge : {true, false}) {
    SCOPED_TRACE(merge);
    auto m = raster.getBindBaseLayer(&size, &shift, merge);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HasLayerMask(), !merge);
    EXPECT_EQ(m->Image()->getColor(10, 6) >> 24, merge ? 0u : 0xFFu);
  }
  // A disabled mask is dropped when merged.
  raster.SetLayerMaskEnabled(false);
  auto d = raster.getBindBaseLayer(&size, &shift, true);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->HasLayerMask());
  EXPECT_EQ(d->Image()->getColor(10, 6), 0xFF102030u);
}

TEST(TextImages, BoxesThatCannotBeHeldChangeNothing) {
  struct Case {
    const char* name;
    sBox box;
  } cases[] = {{"40000 wide", {0, 0, 40000, 10}}, {"far left", {kMin32 + 5, 0, 20, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayer t;
    t.ld->setTextBox(c.box);
    // A marker that any redraw would wipe out, so finding it afterwards shows that the refusal
    // came before the images were touched.
    t.image(0)->seekPixel(3, 3)->setWord(0x12345678u);
    EXPECT_FALSE(t.ld->redrawText());
    EXPECT_EQ(t.ld->textBox(), c.box);
    EXPECT_EQ(t.image(0)->getColor(3, 3), 0x12345678u);
    EXPECT_EQ(t.ld->getRasterizeLayer(), nullptr);
    const sSize size{40, 40};
    const TPoint shift{0, 0};
    // The second box is narrow enough to hold, so what is tested there is a move: 10 to the left
    // from 5 above the lowest coordinate would leave the range.
    if (c.box.w > 32767) {
      EXPECT_EQ(t.ld->getBindBaseLayer(&size, &shift, true), nullptr);
    } else {
      EXPECT_FALSE(t.ld->moveText(-10, 0));
      EXPECT_EQ(t.ld->textBox(), c.box);
    }
  }
  // A right-aligned text whose position lies near the left end of the coordinates: its layout
  // leaves them, so resizing refuses before anything changes.
  TextLayer t;
  // Right alignment puts the characters to the left of the position, and this text is 20 wide with
  // only 5 left.
  t.ld->textList()->FAlign = taRight;
  t.ld->setTextDstPos({kMin32 + 5, 0});
  const sBox box = t.ld->textBox();
  EXPECT_FALSE(t.ld->resizeText(1, 1, false, false));
  EXPECT_EQ(t.ld->textBox(), box);
  EXPECT_EQ(t.ld->textDstPos(), (TPoint{kMin32 + 5, 0}));
  // Left aligned it fits, just (the position rounded to single precision on the way).
  t.ld->textList()->FAlign = taLeft;
  EXPECT_TRUE(t.ld->resizeText(1, 1, false, false));
  // Single precision cannot hold a value 5 above the lowest 32-bit number; the nearest one it has
  // is that number itself.
  EXPECT_EQ(t.ld->textDstPos().x, kMin32);
  EXPECT_EQ(t.ld->textBox().x, kMin32);
}

TEST(TextImages, ResizeTextRefusesRatiosItCannotUse) {
  // NaN and infinity give no usable position, and 1e30 takes it far out of 32-bit range: 10 * 1e30
  // across, or -3 * -1e30 down.
  const Single ratios[][2] = {{NAN, 1}, {1, NAN}, {INFINITY, 1}, {1e30f, 1}, {1, -1e30f}};
  for (const auto& r : ratios) {
    SCOPED_TRACE(testing::Message() << r[0] << " " << r[1]);
    TextLayer t(u"ab", {10, -3});
    const sBox box = t.ld->textBox();
    const int renders = t.engine.fresh;
    EXPECT_FALSE(t.ld->resizeText(r[0], r[1], false, true));
    EXPECT_EQ(t.ld->textDstPos(), (TPoint{10, -3}));
    EXPECT_EQ(t.ld->textBox(), box);
    EXPECT_EQ(t.ld->textList()->get(0)->FFontData->FFont->size, 10);
    // An unchanged count shows that the ratio is turned down before any glyph is rendered.
    EXPECT_EQ(t.engine.fresh, renders);
  }
}

}  // namespace
}  // namespace vg
