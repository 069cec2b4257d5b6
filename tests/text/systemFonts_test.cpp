// Glyph masks from the installed fonts (DejaVu Sans, Noto Sans CJK JP) against FreeType's own
// grey rendering of the same outlines; the fallback face, vertical writing, and the glyph
// interface of the text layers as the program installs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "support/fakeFontEngine.h"
#include "text/fontGlyph.h"
#include "text/glyphEngine.h"
#include "text/glyphRaster.h"
#include "text/systemFontEngine.h"
#include "support/systemFonts.h"

namespace vg {
namespace {

TFont fontOf(const char* face, Integer size, Integer charset = kShiftJisCharset) {
  TFont f;
  f.name = face;
  f.charset = charset;
  f.size = size;
  return f;
}

// A grey picture in device pixels, y down from the pen: pixel (i, j) at (x0 + i, y0 + j).
struct Picture {
  Integer x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<int> v;
  int at(Integer x, Integer y) const {
    x -= x0;
    y -= y0;
    return x >= 0 && y >= 0 && x < w && y < h ? v[std::size_t(y * w + x)] : 0;
  }
  sRect ink() const {
    sRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x)
        if (v[std::size_t(y * w + x)] > 0) {
          r.x0 = std::min(r.x0, x0 + x);
          r.y0 = std::min(r.y0, y0 + y);
          r.x1 = std::max(r.x1, x0 + x + 1);
          r.y1 = std::max(r.y1, y0 + y + 1);
        }
    return r;
  }
};

// Our mask, placed: its column 0 is one pixel left of the black box, its rows end one or two
// pixels below it.
Picture ours(const TFont& font, char16_t ch, bool vert, GLYPHMETRICS* gmOut = nullptr) {
  TChannel mask;
  TApproximateOutLine outline;
  SGlyphJob job;
  job.reuse = false;
  job.character = ch;
  job.font = &font;
  job.vert = vert;
  job.outline = &outline;
  job.target = &mask;
  EXPECT_TRUE(renderCharGlyph(job, &test::systemFontEngine()));
  const GLYPHMETRICS gm = getCharGlyphMetrics(test::systemFontEngine(), font, ch, vert);
  if (gmOut != nullptr) *gmOut = gm;
  Picture p;
  p.w = mask.Width();
  p.h = mask.Height();
  p.x0 = gm.gmptGlyphOrigin.x - 1;
  p.y0 = -gm.gmptGlyphOrigin.y - (p.h - Integer(gm.gmBlackBoxY) - 1);
  for (Integer y = 0; y < p.h; ++y)
    for (Integer x = 0; x < p.w; ++x) p.v.push_back(*mask.at(x, y));
  return p;
}

// FreeType's grey rendering of the same glyph, at its black box.
Picture freetype(const TFont& font, char16_t ch, bool vert) {
  CFontGlyph g(font, vert);
  TOutLine o;
  EXPECT_TRUE(g.makeOutLine(test::systemFontEngine(), ch, o));
  Cardinal size = 0;
  std::unique_ptr<Byte[]> buf;
  EXPECT_TRUE(g.getGlyph(test::systemFontEngine(), ch, size, buf));
  Picture p;
  sSize sz;
  g.getSize(size, sz);
  p.w = sz.x;
  p.h = sz.y;
  p.x0 = g.metrics.gmptGlyphOrigin.x;
  p.y0 = -g.metrics.gmptGlyphOrigin.y;
  for (Cardinal i = 0; i < size; ++i) p.v.push_back(buf[i]);
  return p;
}

double meanOver(const Picture& p, const sRect& r) {
  double sum = 0;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) sum += p.at(x, y);
  return sum / double((r.x1 - r.x0) * (r.y1 - r.y0));
}

// The mean absolute difference of two pictures laid over each other by their ink boxes' corners
// (the best of the placements a pixel apart), the second one first turned a quarter clockwise
// when asked.
double difference(const Picture& a, const Picture& b, bool turnB) {
  const sRect ra = a.ink(), rb = b.ink();
  double best = 1e9;
  for (Integer sy = -1; sy <= 1; ++sy)
    for (Integer sx = -1; sx <= 1; ++sx) {
      double sum = 0;
      Integer n = 0;
      for (Integer y = ra.y0; y < ra.y1; ++y)
        for (Integer x = ra.x0; x < ra.x1; ++x) {
          const Integer u = x - ra.x0 + sx, v = y - ra.y0 + sy;
          // Turning clockwise: b's pixel (bx, by) lands at (h − 1 − by, bx).
          const int vb = turnB ? b.at(rb.x0 + v, rb.y1 - 1 - u) : b.at(rb.x0 + u, rb.y0 + v);
          sum += std::abs(a.at(x, y) - vb);
          ++n;
        }
      best = std::min(best, sum / n);
    }
  return best;
}

TEST(SystemFonts, MasksMatchFreeTypesRendering) {
  const struct {
    const char* face;
    char16_t ch;
  } glyphs[] = {{"DejaVu Sans", u'A'}, {"Noto Sans CJK JP", u'あ'}};
  for (const auto& g : glyphs)
    for (Integer size : {12, 50, 200, 201}) {
      SCOPED_TRACE(std::string(g.face) + " at " + std::to_string(size));
      const TFont font = fontOf(g.face, size);
      const Picture a = ours(font, g.ch, false), b = freetype(font, g.ch, false);
      const sRect ia = a.ink(), ib = b.ink();
      EXPECT_LE(std::abs(ia.x0 - ib.x0), 1);
      EXPECT_LE(std::abs(ia.y0 - ib.y0), 1);
      EXPECT_LE(std::abs(ia.x1 - ib.x1), 1);
      EXPECT_LE(std::abs(ia.y1 - ib.y1), 1);
      const sRect all{std::min(ia.x0, ib.x0), std::min(ia.y0, ib.y0), std::max(ia.x1, ib.x1),
                      std::max(ia.y1, ib.y1)};
      EXPECT_NEAR(meanOver(a, all), meanOver(b, all), 16.0);
      EXPECT_GT(meanOver(a, all), 20.0);
    }
  // The em: 50 points at 96 pixels per inch is 67 pixels; DejaVu's "A" is about 0.67 em wide.
  GLYPHMETRICS gm{};
  ours(fontOf("DejaVu Sans", 50), u'A', false, &gm);
  EXPECT_NEAR(double(gm.gmBlackBoxX), 0.668 * 67, 2.0);
  EXPECT_EQ(gm.gmCellIncY, 0);
  EXPECT_NEAR(gm.gmCellIncX, 0.684 * 67, 1.0);
  const TEXTMETRICW tm =
      getCharTextMetric(test::systemFontEngine(), fontOf("DejaVu Sans", 50), u'A', false);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent - tm.tmInternalLeading, 67);
  EXPECT_GT(tm.tmAscent, 55);
}

TEST(SystemFonts, MissingCharactersComeFromTheFallback) {
  TFont dejavu = fontOf("DejaVu Sans", 50);
  const TFont before = dejavu;
  EXPECT_FALSE(hasCharGlyph(test::systemFontEngine(), dejavu, u'あ'));
  TFont chosen = dejavu;
  chooseGlyphFace(test::systemFontEngine(), chosen, u'あ', false);
  EXPECT_EQ(chosen.name, "Tahoma");
  EXPECT_EQ(chosen.charset, kDefaultCharset);
  const Picture fallback = ours(dejavu, u'あ', false);
  EXPECT_EQ(dejavu, before);
  const sRect r = fallback.ink();
  EXPECT_GT(r.x1 - r.x0, 40);
  EXPECT_GT(meanOver(fallback, r), 20.0);
  const TEXTMETRICW tm = getCharTextMetric(test::systemFontEngine(), dejavu, u'あ', false);
  EXPECT_GT(tm.tmAscent, 0);
  EXPECT_EQ(dejavu, before);
}

TEST(SystemFonts, VerticalWriting) {
  EXPECT_TRUE(test::systemFontEngine().familyExists("@Noto Sans CJK JP", kShiftJisCharset));
  EXPECT_FALSE(test::systemFontEngine().familyExists("@DejaVu Sans", kDefaultCharset));
  EXPECT_TRUE(test::systemFontEngine().familyExists("DejaVu Sans", kDefaultCharset));
  EXPECT_FALSE(test::systemFontEngine().familyExists("No Such Face", kDefaultCharset));

  const TFont noto = fontOf("Noto Sans CJK JP", 50);
  const TFont dejavu = fontOf("DejaVu Sans", 50, kDefaultCharset);
  // "あ" stands upright: the same picture as horizontally.
  GLYPHMETRICS hv{}, vv{};
  const Picture ah = ours(noto, u'あ', false, &hv), av = ours(noto, u'あ', true, &vv);
  EXPECT_LE(std::abs(Integer(hv.gmBlackBoxX) - Integer(vv.gmBlackBoxX)), 2);
  EXPECT_LE(std::abs(Integer(hv.gmBlackBoxY) - Integer(vv.gmBlackBoxY)), 2);
  const double same = difference(av, ah, false), turned = difference(av, ah, true);
  EXPECT_LT(same, 12.0);
  EXPECT_GT(turned, 3 * same);
  // Advancing down the column by a whole em, centred in it.
  EXPECT_EQ(vv.gmCellIncX, 0);
  EXPECT_EQ(vv.gmCellIncY, 67);
  EXPECT_NEAR(vv.gmptGlyphOrigin.x + vv.gmBlackBoxX / 2.0, 33.5, 3.0);
  // Latin lies on its side, turned clockwise, in the vertical face and in a face without one.
  for (const TFont& f : {noto, dejavu}) {
    SCOPED_TRACE(f.name);
    GLYPHMETRICS h{}, v{};
    const Picture lh = ours(f, u'A', false, &h), lv = ours(f, u'A', true, &v);
    EXPECT_LE(std::abs(Integer(h.gmBlackBoxX) - Integer(v.gmBlackBoxY)), 2);
    EXPECT_LE(std::abs(Integer(h.gmBlackBoxY) - Integer(v.gmBlackBoxX)), 2);
    const double cw = difference(lv, lh, true), plain = difference(lv, lh, false);
    EXPECT_LT(cw, 12.0);
    EXPECT_GT(plain, 3 * cw);
    EXPECT_EQ(v.gmCellIncY, h.gmCellIncX);
  }
  // The ideographic comma sits at the upper right of its cell.
  GLYPHMETRICS c{};
  ours(noto, u'、', true, &c);
  EXPECT_GT(c.gmptGlyphOrigin.x + c.gmBlackBoxX / 2.0, 67 * 0.6);
  EXPECT_LT(-c.gmptGlyphOrigin.y + c.gmBlackBoxY / 2.0, 67 * 0.4);
  GLYPHMETRICS ch{};
  ours(noto, u'、', false, &ch);
  EXPECT_LT(ch.gmptGlyphOrigin.x + ch.gmBlackBoxX / 2.0, 67 * 0.4);
}

TEST(SystemFonts, InstalledGlyphInterface) {
  TTextGlyphEngine real(&test::systemFontEngine());
  IGlyphEngine* old = setGlyphEngine(&real);
  EXPECT_TRUE(isBlankGlyph(u' '));
  EXPECT_FALSE(isBlankGlyph(u'A'));
  const TFont dejavu = fontOf("DejaVu Sans", 30, kDefaultCharset);
  EXPECT_TRUE(hasVisibleGlyph(dejavu, u'A'));
  EXPECT_FALSE(hasVisibleGlyph(dejavu, u' '));
  EXPECT_FALSE(hasVisibleGlyph(dejavu, u'あ'));

  // A text rendered afresh, copied, and rebuilt from its stored outlines while the font engine
  // fails every query: the same masks.
  TFontList list;
  list.FVert = true;
  for (char16_t ch : {u'A', u'あ', u'\r', u'\n', u' ', u'g'}) {
    auto e = std::make_unique<TEditTextData>();
    e->FFontData = std::make_unique<TFontData>(fontOf("Noto Sans CJK JP", 40));
    e->FCharacter = ch;
    ASSERT_TRUE(real.readMetrics(*e, true));
    list.add(std::move(e));
  }
  ASSERT_TRUE(renderTextGlyphs(&list, 0, list.count() - 1, test::systemFontEngine()));
  TFontList copy;
  copy.copyAll(&list);
  for (Integer i = 0; i < copy.count(); ++i) copy.get(i)->FMask.reset();
  test::FakeFontEngine failing;
  failing.fail = true;
  TTextGlyphEngine broken(&failing);
  setGlyphEngine(&broken);
  renderStoredGlyphs(copy, false);
  for (Integer i = 0; i < list.count(); ++i) {
    if (list.get(i)->FMask == nullptr) continue;
    ASSERT_NE(copy.get(i)->FMask, nullptr) << i;
    const TChannel& a = *list.get(i)->FMask;
    const TChannel& b = *copy.get(i)->FMask;
    ASSERT_EQ(a.Width(), b.Width()) << i;
    ASSERT_EQ(a.Height(), b.Height()) << i;
    for (Integer y = 0; y < a.Height(); ++y)
      ASSERT_EQ(std::memcmp(a.at(0, y), b.at(0, y), std::size_t(a.Width())), 0) << i;
  }
  EXPECT_FALSE(isBlankGlyph(u' '));  // the failing engine knows no blanks
  setGlyphEngine(old);
}

}  // namespace
}  // namespace vg
