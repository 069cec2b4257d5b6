/*
 * Tests a list of styled characters: its text, cell sizes and deep copies, the scaling of its
 * fonts, helpers for outline points, and rendering through an installable engine. Entries come
 * from one helper with fixed metrics, so many expected numbers follow from its constants. The
 * installed engine is state shared between calls, so the test that sets a fake one puts the
 * previous one back at its end. The last test checks that copying a text layer duplicates its list
 * instead of sharing it.
 */
#include "layers/fontList.h"

#include <gtest/gtest.h>

#include "layers/layerData.h"

namespace vg {
namespace {

// Expected sizes, kerning and leading in the tests derive from these constants, so changing one
// means recomputing them. The caller owns the returned entry.
std::unique_ptr<TEditTextData> entry(char16_t c, Integer size = 12) {
  auto e = std::make_unique<TEditTextData>();
  TFont f;
  f.name = "Sans";
  f.size = size;
  e->FFontData = std::make_unique<TFontData>(f);
  e->FFontData->FTextInfo.tmAscent = 10;
  e->FFontData->FTextInfo.tmDescent = 3;
  e->FFontData->FTextInfo.tmInternalLeading = 2;
  e->FFontData->FTextInfo.tmMaxCharWidth = 9;
  e->FCharacter = c;
  e->FStyleData.kerning = -5;
  e->FStyleData.leading = 7;
  e->outline = {{{1, 2}, {3, 4}}};
  return e;
}

TEST(FontList, TextSizesAndCopies) {
  TFontList list;
  for (char16_t c : u"ab\r\nc") {
    // The loop also visits the literal's terminating NUL; skipping it leaves five entries, CR and
    // LF included, though getText leaves those two out.
    if (c != 0) list.add(entry(c));
  }
  EXPECT_EQ(list.getText(), u"abc");
  EXPECT_EQ(list.getFontSize(0), (sSize{9, 10}));
  EXPECT_EQ(list.getFontSize(9), (sSize{0, 0}));
  list.FVert = true;
  // The height depends on direction: horizontal gives 10, equal to the ascent, while vertical
  // gives 11, matching 10 + 3 - 2 from ascent, descent and internal leading.
  EXPECT_EQ(list.getFontSize(0), (sSize{9, 11}));
  EXPECT_EQ(list.calcMemSize(), 40u);

  list.get(0)->FMask = std::make_unique<TChannel>(3, 2);
  list.get(0)->FMask->PixelFill(7);
  TFontList copy;
  copy.add(entry(u'z'));
  copy.copyAll(nullptr);
  EXPECT_EQ(copy.getText(), u"z");
  list.FAlign = taRight;
  list.FMask = true;
  copy.copyAll(&list);
  // Five rather than six: copying replaces the z entry, whereas the null source before it left the
  // list alone.
  EXPECT_EQ(copy.count(), 5);
  EXPECT_EQ(copy.FAlign, taRight);
  EXPECT_TRUE(copy.FVert);
  EXPECT_TRUE(copy.FMask);
  EXPECT_NE(copy.get(0), list.get(0));
  EXPECT_NE(copy.get(0)->FFontData->FFont.get(), list.get(0)->FFontData->FFont.get());
  EXPECT_EQ(*copy.get(0)->FFontData->FFont, *list.get(0)->FFontData->FFont);
  ASSERT_NE(copy.get(0)->FMask, nullptr);
  EXPECT_EQ(copy.get(0)->FMask->getColor(2, 1), 7u);
  EXPECT_EQ(copy.get(0)->outline.size(), 1u);
  EXPECT_EQ(copy.get(0)->FStyleData.kerning, -5);

  auto old = copy.replaceData(1, entry(u'q'));
  EXPECT_EQ(old->FCharacter, u'b');
  EXPECT_EQ(old->FFontData->FTextInfo, list.get(1)->FFontData->FTextInfo);
  EXPECT_EQ(copy.get(1)->FCharacter, u'q');
}

TEST(FontList, ScalingTakesTheRatioFurtherFromOne) {
  struct Case {
    Single rx, ry;
    Integer size, want;
  } cases[] = {{2.0f, 1.0f, 12, 24},
               {0.9f, 1.5f, 12, 18},
               {2.0f, 1.0f, 700, 999},
               {1.25f, 1.0f, 10, 13},
               {-2.0f, 1.0f, 12, 12}};
  for (const Case& c : cases) {
    TFontList list;
    list.add(entry(u'a', c.size));
    scaleTextSize(list, c.rx, c.ry, c.rx == 2.0f);
    EXPECT_EQ(list.get(0)->FFontData->FFont->size, c.want) << c.rx << " " << c.ry;
  }
  TFontList list;
  list.add(entry(u'a'));
  scaleTextSize(list, 2.0f, 1.0f, true);
  // With the last argument true, -5 and 7 are halved and truncated toward zero, while the size
  // doubles.
  EXPECT_EQ(list.get(0)->FStyleData.kerning, -2);
  EXPECT_EQ(list.get(0)->FStyleData.leading, 3);
}

TEST(FontList, OutlineHelpers) {
  SOutlineEdge e[3] = {{{5, 0}, 1}, {{1, 0}, 2}, {{3, 0}, 3}};
  sortOutlineEdges(e, 3, true);
  EXPECT_EQ(e[0].pos.x, 1);
  EXPECT_EQ(e[1].pos.x, 3);
  EXPECT_EQ(e[2].pos.x, 5);
  sortOutlineEdges(e, 3, false);
  EXPECT_EQ(e[0].pos.x, 5);
  EXPECT_EQ(e[2].status, 2);
  SOutlineEdge same[2] = {{{1, 0}, 10}, {{1, 0}, 20}};
  sortOutlineEdges(same, 2, true);
  // Edges at equal positions keep their order.
  EXPECT_EQ(same[0].status, 10);

  TPointF p;
  // Each coordinate is a 16-bit fraction followed by a whole part: 0x8000 / 65536 - 2 = -1.5.
  pointFXToPointF(POINTFX{{0x8000, -2}, {0x4000, 3}}, &p);
  EXPECT_EQ(p.x, -1.5f);
  EXPECT_EQ(p.y, 3.25f);
  Integer r = 9;
  compareSingle(r, 1.0f, 2.0f);
  EXPECT_EQ(r, -1);

  TOutLine o;
  o.contours.push_back(std::make_unique<TBezierHeader>());
  o.contours[0]->curves.push_back(
      std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  o.extendPoints(3);
  o.addOffset(1, 1);
  // The end point 4 is tripled to 12, then the offset lowers x and raises y by 1.
  EXPECT_EQ(o.get(0)->get(0)->endPoint.x, 11.0f);
  EXPECT_EQ(o.get(0)->get(0)->endPoint.y, 13.0f);
}

struct FakeEngine : IGlyphEngine {
  int rendered = 0;
  bool renderCharGlyph(const SGlyphJob& job) override {
    // Fails on the second glyph only, so the test can see where the walk ends.
    if (++rendered == 2) return false;
    job.target->Resize(2, 2);
    return true;
  }
  bool readMetrics(TEditTextData& e, bool) override {
    // Copies the font size into the ascent, which reveals whether metrics were read again after
    // scaling.
    e.FFontData->FTextInfo.tmAscent = e.FFontData->FFont->size;
    return true;
  }
  bool isBlankGlyph(char16_t c) override { return c == u' '; }
  bool hasVisibleGlyph(const TFont&, char16_t c) override { return c != u' '; }
};

TEST(FontList, GlyphsGoThroughTheInstalledEngine) {
  TFontList list;
  for (char16_t c : {u'a', u'b', u'c'}) list.add(entry(c));
  renderStoredGlyphs(list, false);
  EXPECT_EQ(list.get(0)->FMask, nullptr);  // no engine: nothing rendered
  EXPECT_FALSE(isBlankGlyph(u' '));
  FakeEngine engine;
  IGlyphEngine* old = setGlyphEngine(&engine);
  renderStoredGlyphs(list, true);
  EXPECT_EQ(list.get(0)->FMask->Width(), 2);
  EXPECT_NE(list.get(1)->FMask, nullptr);  // made, then its rendering failed: the walk stops
  EXPECT_EQ(list.get(2)->FMask, nullptr);
  EXPECT_TRUE(isBlankGlyph(u' '));
  EXPECT_FALSE(hasVisibleGlyph(TFont{}, u' '));
  scaleTextSize(list, 2.0f, 1.0f, false);
  EXPECT_EQ(list.get(0)->FFontData->FTextInfo.tmAscent, 24);
  // The engine is a local object, so it must be uninstalled before it goes out of scope.
  setGlyphEngine(old);
}

TEST(FontList, ACopiedTextLayerOwnsAnEqualSeparateList) {
  CLayerData src(0, false), dst(1, false);
  ASSERT_TRUE(src.createLayer(20, 20, 48, LM_STD, ltText));
  ASSERT_TRUE(dst.createLayer(20, 20, 48, LM_STD, ltText));
  auto list = std::make_shared<TFontList>();
  list->add(entry(u'x'));
  list->FVert = true;
  src.setTextList(list);
  ASSERT_TRUE(dst.copy(&src));
  ASSERT_NE(dst.textList(), nullptr);
  EXPECT_NE(dst.textList(), src.textList());
  EXPECT_EQ(dst.textList()->getText(), u"x");
  EXPECT_TRUE(dst.textList()->FVert);
  EXPECT_NE(dst.textList()->get(0), src.textList()->get(0));
}

}  // namespace
}  // namespace vg
