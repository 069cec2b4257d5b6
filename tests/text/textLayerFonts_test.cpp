// Text layers over the installed fonts: characters measured and rendered by the glyph engine
// land where their own metrics place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "layers/textLayout.h"
#include "text/glyphEngine.h"
#include "text/systemFontEngine.h"
#include "support/systemFonts.h"

namespace vg {
namespace {

sRect inkOf(const TChannel& ch) {
  sRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (Integer y = 0; y < ch.Height(); ++y)
    for (Integer x = 0; x < ch.Width(); ++x)
      if (*ch.at(x, y) != 0) {
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x + 1);
        r.y1 = std::max(r.y1, y + 1);
      }
  return r;
}

TEST(TextLayerFonts, RealGlyphsLandWhereTheirMetricsPlaceThem) {
  TTextGlyphEngine engine(&test::systemFontEngine());
  IGlyphEngine* old = setGlyphEngine(&engine);
  TFontList list;
  const char* faces[] = {"DejaVu Sans", "Noto Sans CJK JP"};
  const char16_t chars[] = {u'A', u'あ'};
  for (Integer i = 0; i < 2; ++i) {
    auto e = std::make_unique<TEditTextData>();
    TFont f;
    f.name = faces[i];
    f.charset = kShiftJisCharset;
    f.size = 50;
    e->FFontData = std::make_unique<TFontData>(f);
    e->FCharacter = chars[i];
    ASSERT_TRUE(engine.readMetrics(*e, false));
    list.add(std::move(e));
  }
  list.get(0)->FStyleData.kerning = 3;
  ASSERT_TRUE(renderTextGlyphs(&list, 0, 1));
  const TPoint at{20, 100};
  const GLYPHMETRICS& a = list.get(0)->FFontData->FGlyphInfo;
  const Integer pens[] = {at.x, at.x + a.gmCellIncX + 3};
  const TRect bounds = calcTextRect(list, at);
  for (Integer i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Each glyph drawn alone (the other's coverage cleared, its room kept).
    TFontList one;
    one.copyAll(&list);
    one.get(1 - i)->FMask->PixelFill(0);
    TChannel ch(300, 200);
    TRect r{at.x, at.y, at.x, at.y};
    one.drawToMask(at, r, &ch);
    EXPECT_EQ(r, bounds);
    // The ink is the black box at the glyph origin from the pen on the baseline, within a
    // pixel of rounding.
    const GLYPHMETRICS& g = list.get(i)->FFontData->FGlyphInfo;
    const sRect ink = inkOf(ch);
    const Integer x0 = pens[i] + g.gmptGlyphOrigin.x, y0 = at.y - g.gmptGlyphOrigin.y;
    EXPECT_NEAR(ink.x0, x0, 1);
    EXPECT_NEAR(ink.y0, y0, 1);
    EXPECT_NEAR(ink.x1, x0 + Integer(g.gmBlackBoxX), 1);
    EXPECT_NEAR(ink.y1, y0 + Integer(g.gmBlackBoxY), 1);
    EXPECT_LE(bounds.x0, ink.x0);
    EXPECT_LE(bounds.y0, ink.y0);
    EXPECT_GE(bounds.x1, ink.x1);
    EXPECT_GE(bounds.y1, ink.y1);
  }
  // A 50-point "A" (67 pixels to the em) stands about 49 pixels tall; "あ" is wider.
  EXPECT_NEAR(Integer(a.gmBlackBoxY), 49, 3);
  EXPECT_GT(list.get(1)->FFontData->FGlyphInfo.gmBlackBoxX, a.gmBlackBoxX);
  setGlyphEngine(old);
}

}  // namespace
}  // namespace vg
