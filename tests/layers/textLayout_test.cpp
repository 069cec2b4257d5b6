#include "layers/textLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/penPixel.h"
#include "support/fakeGlyphs.h"

namespace vg {
namespace {

using test::fakeChar;
using test::fakeText;

// At size 10 a glyph's mask is 8 x 10 and stands at (pen x + 1, pen y - 9): its last row is the
// baseline. At size 20 it is 14 x 18 at (pen x + 2, pen y - 17).

// Records, for every colour handed to the final put with a weight, the bounds of the pixels it
// was handed for (a character's mask box, whatever other characters overlap it).
struct PaintLog {
  static inline const TMTC* image = nullptr;
  static inline std::map<Cardinal, TRect> boxes;
  static void put(psBGRA dst, Cardinal col, Cardinal w) {
    if (w == 0) return;
    const auto i = static_cast<Integer>(dst - image->seekPixel(0, 0));
    const Integer x = i % image->Width(), y = i / image->Width();
    auto [it, fresh] = boxes.try_emplace(col, TRect{x, y, x + 1, y + 1});
    if (fresh) return;
    TRect& r = it->second;
    r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
  }
};

// Draws the list into a 300 x 200 image through PaintLog; answers the rectangle.
TRect drawPainted(const TFontList& list, TPoint pos) {
  TMTC image(300, 200);
  PaintLog::image = &image;
  PaintLog::boxes.clear();
  TPenSurface surface;
  surface.finalPut4 = PaintLog::put;
  const PenSurfaceScope scope(surface);
  TRect r{pos.x, pos.y, pos.x, pos.y};
  list.drawToImage(pos, r, &image);
  return r;
}

// The mask box of the character (of the colour that colourEach gave it); empty when it drew
// nothing.
TRect paintedBox(const TFontList& list, Integer i) {
  const auto it = PaintLog::boxes.find(list.get(i)->FStyleData.color.word());
  return it != PaintLog::boxes.end() ? it->second : TRect{};
}

// Every non-break character gets its own colour: 0xFF000001 for the first, then ...02, ...
void colourEach(TFontList& list) {
  Cardinal n = 0;
  for (Integer i = 0; i < list.count(); ++i)
    list.get(i)->FStyleData.color = sBGRA::fromWord(0xFF000000u + ++n);
}

TEST(TextLayout, HorizontalPlacesAlignmentKerningAndLines) {
  struct Case {
    const char* name;
    std::u16string text;
    TTextAlignType align;
    std::vector<std::pair<Integer, Integer>> kerning;  // (index, kerning)
    std::vector<Integer> noMask;                       // characters not yet rendered
    std::vector<std::pair<Integer, Integer>> sizes;    // (index, font size)
    std::vector<TRect> boxes;                          // of the characters, in order
    TRect bounds;
  } cases[] = {
      // Pens at 100 and 100 + 10 + 3 on the baseline 50; the bounds hold the start point.
      {"left",
       u"ab",
       taLeft,
       {{0, 3}},
       {},
       {},
       {{101, 41, 109, 51}, {114, 41, 122, 51}},
       {100, 41, 124, 51}},
      // The line's advances and kernings without the last kerning: 10 + 3 + 10 = 23.
      {"right",
       u"ab",
       taRight,
       {{0, 3}, {1, 3}},
       {},
       {},
       {{78, 41, 86, 51}, {91, 41, 99, 51}},
       {78, 41, 104, 51}},
      // Widths 100 and 60: offsets 50 and 30; the second baseline 50 + 2 + 8.
      {"centre",
       u"aaaaaaaaaa\r\nbbbbbb",
       taCenter,
       {},
       {},
       {},
       {{51, 41, 59, 51}, {121, 51, 129, 61}},
       {51, 41, 151, 61}},
      // A negative kerning overlaps the next character.
      {"overlap",
       u"ab",
       taLeft,
       {{0, -15}},
       {},
       {},
       {{101, 41, 109, 51}, {96, 41, 104, 51}},
       {96, 41, 111, 51}},
      // An empty line is as high as the ascent of the line feed before it (size 20: 16) and
      // the line above descends by that line feed's descent (4): 50 + 4 + 16 + 2 + 8.
      {"empty line",
       u"a\r\n\r\nb",
       taLeft,
       {},
       {},
       {{2, 20}},
       {{101, 41, 109, 51}, {101, 71, 109, 81}},
       {100, 41, 111, 81}},
      // A character without its mask takes no room.
      {"no mask",
       u"abc",
       taLeft,
       {},
       {1},
       {},
       {{101, 41, 109, 51}, {}, {111, 41, 119, 51}},
       {100, 41, 121, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = fakeText(c.text);
    list->FAlign = c.align;
    for (auto [i, k] : c.kerning) list->get(i)->FStyleData.kerning = k;
    for (Integer i : c.noMask) list->get(i)->FMask.reset();
    for (auto [i, s] : c.sizes) list->put(i, fakeChar(list->get(i)->FCharacter, s));
    colourEach(*list);
    EXPECT_EQ(drawPainted(*list, {100, 50}), c.bounds);
    EXPECT_EQ(calcTextRect(*list, {100, 50}), c.bounds);
    // The first and last characters that are not line breaks.
    Integer first = 0, last = list->count() - 1;
    while (test::isLineBreak(list->get(last)->FCharacter)) --last;
    EXPECT_EQ(paintedBox(*list, first), c.boxes.front());
    EXPECT_EQ(paintedBox(*list, last), c.boxes.back());
    if (c.boxes.size() == 3) {
      EXPECT_EQ(paintedBox(*list, 1), c.boxes[1]);
    }
  }
}

TEST(TextLayout, VerticalColumnsRunRightToLeftWithGlyphsCentred) {
  // Column 0 holds a (em 9); column 1 holds b (em 9) and c at size 20 (em 18), so it is 18
  // wide and b is centred in it. The columns are apart by 9 + internal leading 1 + leading 5.
  auto list = fakeText(u"a\r\nbc");
  list->FVert = true;
  list->put(4, fakeChar(u'c', 20));
  list->get(2)->FStyleData.leading = 5;
  colourEach(*list);
  const TRect r = drawPainted(*list, {100, 50});
  EXPECT_EQ(paintedBox(*list, 0), (TRect{93, 40, 101, 50}));
  EXPECT_EQ(paintedBox(*list, 3), (TRect{73, 40, 81, 50}));
  EXPECT_EQ(paintedBox(*list, 4), (TRect{70, 42, 84, 60}));
  EXPECT_EQ(r, (TRect{70, 40, 101, 62}));
  EXPECT_EQ(calcTextRect(*list, {100, 50}), r);
}

TEST(TextLayout, EmptyTextsMeasureAsTheStartingCorner) {
  TFontList empty;
  EXPECT_EQ(calcTextRect(empty, {7, 9}), (TRect{7, 9, 7, 9}));
  TRect r{1, 2, 30, 40};
  empty.drawToImage({7, 9}, r, nullptr);
  EXPECT_EQ(r, (TRect{1, 2, 1, 2}));
  // A vertical text without a first column leaves the rectangle as it was given.
  empty.FVert = true;
  r = {1, 2, 30, 40};
  empty.drawToImage({7, 9}, r, nullptr);
  EXPECT_EQ(r, (TRect{1, 2, 30, 40}));
  EXPECT_EQ(calcTextRect(empty, {7, 9}), (TRect{7, 9, 7, 9}));
}

TEST(TextLayout, LineQueries) {
  auto list = fakeText(u"ab\r\nc");  // a0 b1 CR2 LF3 c4
  const Integer starts[] = {0, 0, 0, 4, 4, 4};
  const Integer ends[] = {1, 1, 1, 4, 4, 4};
  for (Word i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->getLineStart(i), starts[i]);
    EXPECT_EQ(list->getLineEnd(i), ends[i]);
  }
  Integer start = 9, end = 9;
  EXPECT_EQ(getLineExtent(*list, 1, start, end), 20);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 20);
  EXPECT_EQ(getLineExtent(*list, 4, start, end), 10);
  EXPECT_EQ(list->getMaxLineWidth(), 20);

  struct HeightCase {
    bool next;
    Integer index;
    bool answer;
    Integer h;
  } heights[] = {
      {false, 0, true, 8},   {false, 4, true, 8}, {false, 5, true, 8}, {false, -1, false, 77},
      {false, 6, false, 77}, {true, 0, true, 8},  {true, 4, true, 8},  {true, 5, false, 77},
  };
  for (const HeightCase& c : heights) {
    SCOPED_TRACE(testing::Message() << c.next << " " << c.index);
    Integer h = 77;
    const bool a =
        c.next ? getNextLineHeight(h, list.get(), c.index) : getLineHeight(h, list.get(), c.index);
    EXPECT_EQ(a, c.answer);
    EXPECT_EQ(h, c.h);
  }
  Integer h = 77;
  EXPECT_FALSE(getLineHeight(h, nullptr, 0));
  EXPECT_FALSE(getNextLineHeight(h, nullptr, 0));

  // The empty line after a final line feed takes that line feed's size; an empty line its
  // carriage return's.
  auto tail = fakeText(u"a\r\n\r\n");
  tail->put(4, fakeChar(u'\n', 20));
  tail->put(3, fakeChar(u'\r', 30));
  EXPECT_TRUE(getLineHeight(h, tail.get(), 5));
  EXPECT_EQ(h, 16);
  EXPECT_TRUE(getLineHeight(h, tail.get(), 3));
  EXPECT_EQ(h, 24);

  TFontList empty;
  EXPECT_EQ(empty.getLineStart(3), 0);
  EXPECT_EQ(empty.getLineEnd(3), 0);
  EXPECT_EQ(empty.getMaxLineWidth(), 0);
  EXPECT_EQ(empty.getLineOffset(0), 0);
  EXPECT_EQ(getLineExtent(empty, 0, start, end), 0);
  h = 77;
  EXPECT_FALSE(getLineHeight(h, &empty, 0));
  EXPECT_EQ(h, 0);
  h = 77;
  EXPECT_FALSE(getNextLineHeight(h, &empty, 0));
  EXPECT_EQ(h, 77);
}

TEST(TextLayout, SixteenBitLineScans) {
  // An empty first line ends the widest-line scan after that line (its end, -1, read as a
  // 16-bit value), so a centred text below it is offset by its own half width only.
  auto list = fakeText(u"\r\nabcd");
  EXPECT_EQ(list->getLineEnd(0), -1);
  EXPECT_EQ(list->getMaxLineWidth(), 0);
  list->FAlign = taCenter;
  EXPECT_EQ(list->getLineOffset(2), 20);  // 0 div 2 - (0 - 40) div 2

  // A line longer than 16-bit indices reach: the scan's next index wraps round and it stops
  // instead of reading the same line for ever.
  TFontList longLine;
  auto proto = fakeChar(u'a', 1);
  proto->FMask.reset();
  for (Integer i = 0; i < 70000; ++i) {
    auto e = std::make_unique<TEditTextData>();
    e->copy(*proto);
    longLine.add(std::move(e));
  }
  EXPECT_EQ(longLine.getMaxLineWidth(), static_cast<Word>(70000));
}

TEST(TextLayout, DrawToMaskKeepsTheLargerByte) {
  auto list = std::make_unique<TFontList>();
  list->add(fakeChar(u'a', 10, 0xFF000000u, 100));
  list->add(fakeChar(u'b', 10, 0xFF000000u, 200));
  list->get(0)->FStyleData.kerning = -4;  // b's box starts at 107, inside a's (101..108)
  TChannel ch(300, 200);
  ch.PixelFill(150);
  TRect r{100, 50, 100, 50};
  list->drawToMask({100, 50}, r, &ch);
  EXPECT_EQ(r, (TRect{100, 41, 117, 51}));
  EXPECT_EQ(ch.getColor(102, 45), 150u);  // a only: 100 < 150
  EXPECT_EQ(ch.getColor(108, 45), 200u);  // both
  EXPECT_EQ(ch.getColor(113, 50), 200u);  // b only
  EXPECT_EQ(ch.getColor(113, 51), 150u);  // below the baseline
  // Glyphs beyond the channel's edges are clipped.
  r = {-5, 3, -5, 3};
  list->drawToMask({-5, 3}, r, &ch);
  EXPECT_EQ(ch.getColor(0, 0), 150u);
  EXPECT_EQ(ch.getColor(2, 3), 200u);
}

TEST(TextLayout, DrawToImageBlendsThroughTheCurrentFinalPut) {
  auto list = fakeText(u"a");
  list->get(0)->FStyleData.color = sBGRA::fromWord(0xFF102030u);
  TMTC image(40, 40);
  image.fillAll(0x00FFFFFFu);
  // No pen prepared: the start surface's normal put leaves the alpha as it was.
  TRect r{10, 20, 10, 20};
  list->drawToImage({10, 20}, r, &image);
  EXPECT_EQ(image.getColor(12, 15), 0x00102030u);
  // The caller's surface decides; every pixel of the mask box is handed over once.
  static int calls = 0;
  calls = 0;
  TPenSurface surface;
  surface.finalPut4 = [](psBGRA d, Cardinal c, Cardinal w) {
    ++calls;
    blendPixelAlphaOver(d, c, w);
  };
  const PenSurfaceScope scope(surface);
  image.fillAll(0x00FFFFFFu);
  r = {10, 20, 10, 20};
  list->drawToImage({10, 20}, r, &image);
  EXPECT_EQ(calls, 8 * 10);
  EXPECT_EQ(image.getColor(12, 15), 0xFF102030u);
  EXPECT_EQ(image.getColor(12, 21), 0x00FFFFFFu);
}

}  // namespace
}  // namespace vg
