// The text editor over a fake font engine (every character a box glyph advancing 10, ascent 8,
// descent 2): keys, edits, clipboard and undo as scripted by the drawing window; the caret,
// pointer and selection geometry; composition; formatting and the font window's values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vch.h"
#include "support/fakeFontEngine.h"
#include "text/fontTextEditor.h"

namespace vg {
namespace {

constexpr Word kBack = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
               kDown = 40, kDel = 46, kProcess = 229;

struct Editor {
  explicit Editor(bool vert = false, TPoint at = {100, 50}) {
    dc.families = {"Fake"};
    ed = std::make_unique<TFontTextEditor>(&dc, at, sBox{}, nullptr, false, true);
    ed->changeFaceName("Fake", 1, false);
    ed->changeFontSize(12, false);
    if (vert) ed->FTextList->FVert = true;
  }
  // A key as the window sends it: key down, the character message when the editor takes one,
  // key up.
  void key(Word k, Word shift = 0, char16_t ch = 0) {
    const bool taken = ed->keyDown(k, shift);
    if (k == kEnter && taken)
      ed->keyPress(13);
    else if (ch != 0 && ed->canInputChar(k))
      ed->keyPress(ch);
    ed->keyUp();
  }
  void type(const std::u16string& s) {
    for (char16_t c : s) {
      if (c == u'\r')
        key(kEnter);
      else if (c >= u'a' && c <= u'z')
        key(Word(c - u'a' + 'A'), 0, c);
      else if (c >= u'0' && c <= u'9')
        key(Word(c), 0, c);
      else if (c == u' ')
        key(32, 0, c);
      else
        key(kProcess, 0, c);
    }
  }
  std::u16string text() const { return ed->getText(); }
  Integer caret() const { return ed->FCurIdx; }
  test::FakeFontEngine dc;
  std::unique_ptr<TFontTextEditor> ed;
};

std::u16string withBreaks(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s) {
    out.push_back(c);
    if (c == u'\r') out.push_back(u'\n');
  }
  return out;
}

// Selects a..b and shows the selection, as a drag or Shift with the arrows leaves it.
void selected(Editor& e, Integer a, Integer b) {
  e.ed->setSelect(a, b);
  e.ed->FCaretType |= ctSelectRange;
}

TEST(TextEditor, EditingScripts) {
  const struct {
    const char* name;
    std::function<void(Editor&)> script;
    std::u16string text;  // CR stands for CR LF
    Integer caret;
  } cases[] = {
      {"typing with a line break", [](Editor& e) { e.type(u"ab\rc"); }, u"ab\rc", 5},
      {"backspace at a line start takes CR LF",
       [](Editor& e) {
         e.type(u"ab\rc");
         e.key(kLeft);
         e.key(kBack, 0, 8);
       },
       u"abc", 2},
      {"delete at the CR takes CR LF",
       [](Editor& e) {
         e.type(u"ab\rc");
         e.key(kUp);
         e.key(kEnd);
         e.key(kDel);
       },
       u"abc", 2},
      {"ctrl and alt letters and key 110 insert nothing",
       [](Editor& e) {
         e.type(u"x");
         e.key('A', kCtrlDown, u'a');
         e.key('B', kAltDown, u'b');
         e.key(110, 0, u'.');
       },
       u"x", 1},
      {"typing over a selection",
       [](Editor& e) {
         e.type(u"abcd");
         e.key(kLeft, kShiftDown);
         e.key(kLeft, kShiftDown);
         e.type(u"x");
       },
       u"abx", 3},
      {"undo of typing over a selection is one step",
       [](Editor& e) {
         e.type(u"abcd");
         e.key(kLeft, kShiftDown);
         e.key(kLeft, kShiftDown);
         e.type(u"x");
         e.ed->undo();
       },
       u"abcd", 4},
      {"undo of a typed run, then redo",
       [](Editor& e) {
         e.type(u"ab\rcd");
         e.ed->undo();
         EXPECT_EQ(e.text(), u"");
         e.ed->redo();
       },
       u"ab\rcd", 6},
      {"paste of plain text with LF LF, CR LF and TAB",
       [](Editor& e) {
         e.ed->pasteText(u"a\n\nb");
         e.ed->pasteText(u"c\r\nd\te");
       },
       u"a\r\rbc\rd e", 12},
      {"paste of the copied text keeps its format",
       [](Editor& e) {
         e.type(u"ab");
         e.ed->changeFontSize(30, false);
         e.ed->selectAll();
         EXPECT_EQ(e.ed->copyText(), u"ab");
         e.ed->selectClear();
         e.ed->moveCaretTextEnd();
         e.ed->pasteText(u"ab");
         EXPECT_EQ(e.ed->FTextList->get(3)->FFontData->FFont->size, 12);
         e.ed->pasteText(u"z");
         EXPECT_EQ(e.ed->FTextList->get(4)->FFontData->FFont->size, 30);
       },
       u"ababz", 5},
      {"paste of the copied text over a selection is one undo step",
       [](Editor& e) {
         e.type(u"abcd");
         selected(e, 1, 2);
         EXPECT_EQ(e.ed->copyText(), u"bc");
         selected(e, 3, 3);
         e.ed->pasteText(u"bc");
         EXPECT_EQ(e.text(), u"abcbc");
         EXPECT_EQ(e.caret(), 5);
         e.ed->undo();
         EXPECT_EQ(e.ed->getSelectText(), u"d");
       },
       u"abcd", 4},
      {"cut",
       [](Editor& e) {
         e.type(u"abc");
         e.ed->setSelect(1, 1);
         e.ed->FCaretType |= ctSelectRange;
         EXPECT_EQ(e.ed->copyText(), u"b");
         e.ed->cutText();
       },
       u"ac", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    c.script(e);
    EXPECT_EQ(e.text(), withBreaks(c.text));
    EXPECT_EQ(e.caret(), c.caret);
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// Geometry: every box glyph advances 10 and stands 8 above and 2 below its baseline.
TEST(TextEditor, CaretAndPointer) {
  {
    Editor e;  // empty text: at the origin, the current font's ascent and a space's descent
    TPoint s, t;
    e.ed->getCaretPos(s, t);
    EXPECT_EQ(e.ed->FCaretPos, (TPoint{100, 50}));
    EXPECT_EQ(s, (TPoint{100, 42}));
    EXPECT_EQ(t, (TPoint{100, 52}));
  }
  {
    Editor e(true);  // vertical: shifted left by the ascent (the em, 10)
    e.ed->updateCaretPos(0);
    EXPECT_EQ(e.ed->FCaretPos, (TPoint{90, 50}));
  }
  Editor e;
  e.type(u"abc\rde\rf");
  // Lines at baselines 50, 60, 70 (descent 2 + ascent 8 apart).
  e.ed->updateCaretPos(5);
  EXPECT_EQ(e.ed->FCaretPos, (TPoint{100, 60}));
  const struct {
    const char* name;
    Integer from;
    Word key, shift;
    Integer to;
  } moves[] = {
      {"right at a line end skips CR LF", 3, kRight, 0, 5},
      {"left at a line start lands before the CR above", 5, kLeft, 0, 3},
      {"up on the first line goes to the start", 2, kUp, 0, 0},
      {"up keeps the column", 6, kUp, 0, 1},
      {"down keeps the column", 1, kDown, 0, 6},
      {"down at the end does nothing", 10, kDown, 0, 10},
      {"home stays in the line", 6, kHome, 0, 5},
      {"end stays in the line", 5, kEnd, 0, 7},
      {"ctrl home", 6, kHome, kCtrlDown, 0},
      {"ctrl end", 1, kEnd, kCtrlDown, 10},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    e.ed->FCurIdx = m.from;
    e.ed->updateCaretPos(m.from);
    e.key(m.key, m.shift);
    EXPECT_EQ(e.caret(), m.to);
  }
  {
    Editor one;
    one.type(u"ab");
    one.ed->FCurIdx = 1;
    one.key(kDown);  // a single line: its end
    EXPECT_EQ(one.caret(), 2);
  }
  // The pointer: above the text → first line; right of a line within its CR's band → its end;
  // below the last line → the text's end.
  const struct {
    TPoint p;
    Integer caret;
  } clicks[] = {{{104, 10}, 0},   {{106, 48}, 1},   {{160, 49}, 3}, {{112, 59}, 6},
                {{104, 200}, 10}, {{300, 200}, 10}, {{99, 60}, 5}};
  for (const auto& c : clicks) {
    e.ed->setCaretByPoint(c.p);
    EXPECT_EQ(e.caret(), c.caret) << c.p.x << "," << c.p.y;
  }
  // The text's rectangle, and presses outside it.
  EXPECT_EQ(e.ed->FDisplayRect, (sRect{100, 42, 130, 72}));
  e.ed->FCurIdx = 2;
  e.ed->mouseDown(0, {200, 45});
  EXPECT_EQ(e.caret(), 2);
  e.ed->mouseDown(0, {119, 45});
  EXPECT_EQ(e.caret(), 2);
  e.ed->mouseDown(0, {126, 45});
  EXPECT_EQ(e.caret(), 3);
}

TEST(TextEditor, AlignmentAndVerticalCaret) {
  Editor e;
  e.type(u"abcd\rab");
  e.ed->changeAlign(taRight, true);
  // Right aligned: each line ends at the origin.
  e.ed->updateCaretPos(0);
  EXPECT_EQ(e.ed->FCaretPos.x, 100 - 40);
  e.ed->updateCaretPos(6);
  EXPECT_EQ(e.ed->FCaretPos.x, 100 - 20);
  e.ed->changeAlign(taCenter, true);
  e.ed->updateCaretPos(6);
  EXPECT_EQ(e.ed->FCaretPos.x, 100 - e.ed->FTextList->getLineOffset(6));

  Editor v(true);
  v.type(u"ab\rc");
  // Columns right to left, each as wide as its em (10); pens going down.
  v.ed->updateCaretPos(1);
  EXPECT_EQ(v.ed->FCaretPos, (TPoint{90, 60}));
  v.ed->updateCaretPos(5);
  EXPECT_EQ(v.ed->FCaretPos, (TPoint{80, 60}));
  v.ed->FCurIdx = 1;
  v.key(kLeft);  // the next column
  EXPECT_EQ(v.caret(), 5);
  v.key(kRight);  // back to the first
  EXPECT_EQ(v.caret(), 1);
  v.key(kDown);
  EXPECT_EQ(v.caret(), 2);
}

TEST(TextEditor, LineMetricsEmptyLinesAndInternalLeading) {
  Editor e;
  e.type(u"ab\rcd\r\rf");  // a0 b1 CR2 LF3 c4 d5 CR6 LF7 CR8 LF9 f10
  auto tm = [&](Integer i) -> TEXTMETRICW& {
    return e.ed->FTextList->get(i)->FFontData->FTextInfo;
  };
  tm(5).tmAscent = 20;
  tm(4).tmDescent = 5;
  tm(7).tmAscent = 12;
  tm(1).tmInternalLeading = 3;
  tm(0).tmInternalLeading = 1;
  const struct {
    Integer i;
    bool ok;
    Integer A, D, start;
  } lines[] = {
      {0, true, 8, 2, 0},   {4, true, 20, 5, 4},  {6, true, 20, 5, 4},  {8, true, 12, 2, 8},
      {11, true, 8, 2, 10}, {12, false, 0, 0, 0}, {-1, false, 0, 0, 0},
  };
  for (const auto& c : lines) {
    Integer A = -7, D = -7, start = -7;
    EXPECT_EQ(e.ed->getLineMetrics(A, D, start, c.i), c.ok) << c.i;
    if (c.ok) {
      EXPECT_EQ(A, c.A) << c.i;
      EXPECT_EQ(D, c.D) << c.i;
      EXPECT_EQ(start, c.start) << c.i;
    }
  }
  // The ascent of the line after the next line feed; an empty line's is its line feed's.
  const struct {
    Integer i;
    bool ok;
    Integer A;
  } next[] = {{0, true, 20}, {3, true, 20},  {7, true, 12}, {8, true, 12},
              {10, true, 8}, {12, false, 0}, {-1, false, 0}};
  for (const auto& c : next) {
    Integer A = -7;
    EXPECT_EQ(e.ed->getNextLineAscent(A, c.i), c.ok) << c.i;
    if (c.ok) {
      EXPECT_EQ(A, c.A) << c.i;
    }
  }
  // The line above's largest internal leading.
  EXPECT_EQ(e.ed->getPrevLineInternalLeading(5), 3);
  EXPECT_EQ(e.ed->getPrevLineInternalLeading(1), 1);
  EXPECT_EQ(e.ed->getPrevLineInternalLeading(10), 0);
  {
    Editor one;
    one.type(u"ab");
    Integer A = -7;
    EXPECT_FALSE(one.ed->getNextLineAscent(A, 0));  // no line feed at all
    one.type(u"\r");
    Integer D = 0, start = 0;
    ASSERT_TRUE(one.ed->getLineMetrics(A, D, start, 4));  // the empty last line: its line break
    EXPECT_EQ(start, 4);
    EXPECT_EQ(A, 8);
  }

  // Empty lines and a final line feed show their one-pixel boxes in the text's rectangle.
  Editor breaks;
  breaks.type(u"a\r\r");
  EXPECT_EQ(breaks.ed->FDisplayRect, (sRect{100, 42, 110, 72}));
  EXPECT_EQ(breaks.ed->FCaretPos, (TPoint{100, 70}));

  // Vertical: columns apart by the next column's ascent, this one's largest internal leading
  // and the line feed's leading; going back a column adds the one before's internal leading.
  Editor v(true);
  v.type(u"ab\rc");
  v.ed->FTextList->get(1)->FFontData->FTextInfo.tmInternalLeading = 3;
  v.ed->FTextList->get(3)->FStyleData.leading = 2;
  v.ed->updateCaretPos(5);
  EXPECT_EQ(v.ed->FCaretPos, (TPoint{75, 60}));
  v.ed->FCurIdx = 5;
  v.key(kRight);
  EXPECT_EQ(v.caret(), 1);
}

TEST(TextEditor, SelectionRectangles) {
  Editor e;
  e.type(u"abc\rde\rf");
  std::vector<sRect> rects;
  e.ed->setSelect(1, 9);
  e.ed->FCaretType |= ctSelectRange;
  e.ed->getSelectRect(rects);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], (sRect{110, 42, 130, 52}));
  EXPECT_EQ(rects[1], (sRect{100, 52, 120, 62}));
  EXPECT_EQ(rects[2], (sRect{100, 62, 110, 72}));
  e.ed->setSelect(3, 4);  // CR LF alone
  e.ed->getSelectRect(rects);
  EXPECT_TRUE(rects.empty());
  e.ed->FCaretType = 0;
  e.ed->setSelect(0, 9);
  e.ed->getSelectRect(rects);
  EXPECT_TRUE(rects.empty());  // nothing unless shown
  // Dragging: outside the box up to its edge, back to the start selects nothing, the same range
  // twice reports no change.
  e.ed->FRenderBox = {100, 42, 30, 30};
  e.ed->FCurIdx = 0;
  e.ed->mouseDown(0, {101, 45});
  EXPECT_TRUE(e.ed->mouseHold(0, {500, 45}));
  EXPECT_EQ(e.ed->getSelectText(), u"abc");
  EXPECT_FALSE(e.ed->mouseHold(0, {500, 45}));
  EXPECT_TRUE(e.ed->mouseHold(0, {101, 45}));
  EXPECT_EQ(e.ed->getSelectCount(), 0);
}

TEST(TextEditor, Composition) {
  const struct {
    const char* name;
    std::function<void(Editor&)> script;
    std::u16string text;
    Integer caret;
    Integer undoneLength;  // text length after one undo, -1: no undo
  } cases[] = {
      {"five shown, three committed",
       [](Editor& e) {
         e.ed->startIME();
         e.ed->inputIME(u"かんじへん");
         e.ed->inputIME(u"漢字変");
         e.ed->endIME(3, u"");
       },
       u"漢字変", 3, 0},
      {"committed text longer or shorter than the shown one",
       [](Editor& e) {
         e.type(u"ab");
         e.ed->startIME();
         e.ed->inputIME(u"かんじ");
         e.ed->endIME(2, u"漢字");
       },
       u"ab漢字", 4, 2},
      {"partial commit keeps the rest composing",
       [](Editor& e) {
         e.ed->startIME();
         e.ed->inputIME(u"漢字を");
         e.ed->editImeProperty({}, {}, u"漢字");
         e.ed->inputIME(u"を");
         EXPECT_TRUE(e.ed->checkImePrepared());
         EXPECT_EQ(e.ed->FImeStartIdx, 2);
         EXPECT_EQ(e.ed->getUndoCount(), 1);
       },
       u"漢字を", 3, -1},
      {"cancel after あい",
       [](Editor& e) {
         e.type(u"x");
         e.ed->startIME();
         e.ed->inputIME(u"あい");
         e.ed->inputIME(u"");
         e.ed->endIME(0, u"");
       },
       u"x", 1, 0},
      {"composing over a selection",
       [](Editor& e) {
         e.type(u"abcd");
         e.ed->setSelect(1, 2);
         e.ed->FCaretType |= ctSelectRange;
         e.ed->startIME();
         EXPECT_EQ(e.text(), u"ad");
         e.ed->inputIME(u"あ");
         e.ed->endIME(1, u"あ");
       },
       u"aあd", 2, 4},
      {"composing right after typing over a selection is a step of its own",
       [](Editor& e) {
         e.type(u"abcd");
         selected(e, 1, 2);
         e.type(u"x");
         e.ed->startIME();
         e.ed->inputIME(u"あ");
         e.ed->endIME(1, u"");
       },
       u"axあd", 3, 3},
      {"typing after a commit is its own step",
       [](Editor& e) {
         e.ed->startIME();
         e.ed->inputIME(u"あ");
         e.ed->endIME(1, u"");
         e.ed->keyUp();
         e.type(u"b");
       },
       u"あb", 2, 1},
      {"forced end keeps the characters",
       [](Editor& e) {
         e.ed->startIME();
         e.ed->inputIME(u"あい");
         e.ed->forceEndIME();
       },
       u"あい", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    c.script(e);
    EXPECT_EQ(e.text(), c.text);
    EXPECT_EQ(e.caret(), c.caret);
    if (c.undoneLength >= 0) {
      e.ed->undo();
      EXPECT_EQ(Integer(e.text().size()), c.undoneLength);
    }
  }
  // Swallowing: after a commit of three, character messages are swallowed until the key goes up.
  Editor e;
  e.ed->startIME();
  e.ed->inputIME(u"かんじ");
  e.ed->endIME(3, u"");
  EXPECT_FALSE(e.ed->canInputChar(kProcess));
  EXPECT_FALSE(e.ed->canInputChar(kProcess));
  e.ed->keyUp();
  EXPECT_TRUE(e.ed->canInputChar(kProcess));
  // Clauses and the candidate point.
  e.ed->startIME();
  e.ed->inputIME(u"あいうえ");
  const Integer clauseBytes[] = {0, 1, 3, 4};
  std::vector<Byte> cb(sizeof clauseBytes);
  std::memcpy(cb.data(), clauseBytes, sizeof clauseBytes);
  e.ed->setImeClause(cb);
  e.ed->setImeCharAttr({2, 1, 1, 0});
  const TArrayImeClause lines = e.ed->getImeClauseLine();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].col.r, 0x44);
  EXPECT_EQ(lines[1].col.r, 255);
  EXPECT_EQ(lines[2].col.r, 0x44);
  // Under the clause's characters (entries 4 and 5 after the commit of three), 2 pixels in at
  // each end.
  EXPECT_EQ(lines[1].rect, (sRect{140 + 2, 52, 160 - 2, 54}));
  TPoint p;
  ASSERT_TRUE(e.ed->getImeCandidatePos(p));
  EXPECT_EQ(p, (TPoint{140, 50}));
  e.ed->setImeCharAttr({0, 2, 2, 0});
  EXPECT_FALSE(e.ed->getImeCandidatePos(p));
}

TEST(TextEditor, Formatting) {
  {
    Editor e;  // a size with nothing selected: only the next characters
    e.type(u"ab");
    e.ed->changeFontSize(30, true);
    EXPECT_EQ(e.ed->getUndoCount(), 1);
    e.type(u"c");
    EXPECT_EQ(e.ed->FTextList->get(1)->FFontData->FFont->size, 12);
    EXPECT_EQ(e.ed->FTextList->get(2)->FFontData->FFont->size, 30);
  }
  {
    Editor e;  // kerning: the character before the caret, one undo step
    e.type(u"abc");
    e.ed->FCurIdx = 2;
    const Integer before = e.ed->getUndoCount();
    e.ed->changeKerning(5, true);
    EXPECT_EQ(e.ed->FTextList->get(1)->FStyleData.kerning, 5);
    EXPECT_EQ(e.ed->FTextList->get(0)->FStyleData.kerning, 0);
    EXPECT_EQ(e.ed->getUndoCount(), before + 1);
    EXPECT_EQ(e.ed->FCaretPos.x, 125);
  }
  {
    Editor e;  // leading by lines: the caret's whole line, its CR LF included
    e.type(u"ab\rcd\ref");
    e.ed->FCurIdx = 5;
    e.ed->changeLeading(4, true);
    for (Integer i = 0; i < e.ed->FTextList->count(); ++i)
      EXPECT_EQ(e.ed->FTextList->get(i)->FStyleData.leading, i >= 4 && i <= 7 ? 4 : 0) << i;
  }
  {
    Editor e;  // bold over a line takes its CR LF, measured again
    e.type(u"ab\rc");
    selected(e, 0, 1);
    e.ed->changeBold(true, true);
    for (Integer i = 0; i < 4; ++i)
      EXPECT_TRUE(e.ed->FTextList->get(i)->FFontData->FFont->style & fsBold) << i;
    EXPECT_FALSE(e.ed->FTextList->get(4)->FFontData->FFont->style & fsBold);
    // Mixed bold: the font window shows it off.
    selected(e, 0, 4);
    SFontWinInfo info;
    ASSERT_TRUE(e.ed->getFontWinInfo(info));
    EXPECT_FALSE(info.bold);
    EXPECT_FALSE(e.ed->FIsBold);
    selected(e, 0, 1);
    ASSERT_TRUE(e.ed->getFontWinInfo(info));
    EXPECT_TRUE(info.bold);
  }
  {
    Editor e;  // face from the first differing character; charset without undo
    e.type(u"abc");
    e.ed->FTextList->get(0)->FFontData->FFont->name = "Other";
    selected(e, 0, 2);
    const Integer before = e.ed->getUndoCount();
    e.ed->changeFaceName("Other", 128, true);
    EXPECT_EQ(e.ed->getUndoCount(), before + 1);
    EXPECT_EQ(e.ed->FUndoMngr->undoList().back()->FStartIndex, 1);
    e.ed->changeCharset(134, true);
    EXPECT_EQ(e.ed->getUndoCount(), before + 1);
    EXPECT_EQ(e.ed->FTextList->get(2)->FFontData->FFont->charset, 134);
    e.ed->undo();  // the face change, recorded before the charset
    EXPECT_EQ(e.ed->FTextList->get(2)->FFontData->FFont->name, "Fake");
  }
  {
    Editor e;  // vertical and back
    e.type(u"ab\rc");
    const sRect rect = e.ed->FDisplayRect;
    const TPoint caret = e.ed->FCaretPos;
    e.ed->changeVert(true, true);
    EXPECT_TRUE(e.ed->FTextList->FVert);
    EXPECT_NE(e.ed->FDisplayRect, rect);
    e.ed->changeVert(false, true);
    EXPECT_EQ(e.ed->FDisplayRect, rect);
    EXPECT_EQ(e.ed->FCaretPos, caret);
  }
  {
    Editor e;  // colour components clamped, alpha kept
    e.type(u"a");
    selected(e, 0, 0);
    e.ed->FTextList->get(0)->FStyleData.color.a = 77;
    e.ed->changeColor(300, -5, 128, true);
    const sBGRA c = e.ed->FTextList->get(0)->FStyleData.color;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 128);
    EXPECT_EQ(c.a, 77);
    EXPECT_EQ(e.ed->FFontColor.r, 255);
  }
  {
    Editor e;  // underline off: the selection and its line break
    e.type(u"ab\rc");
    for (Integer i = 0; i < 5; ++i) e.ed->FTextList->get(i)->FFontData->FFont->style = fsUnderline;
    selected(e, 0, 1);
    e.ed->changeUnderline(false, true);
    for (Integer i = 0; i < 5; ++i)
      EXPECT_EQ(e.ed->FTextList->get(i)->FFontData->FFont->style, i < 4 ? 0 : fsUnderline) << i;
  }
  {
    Editor e;  // the caret's character becomes the current attributes
    e.type(u"ab");
    e.ed->FTextList->get(1)->FFontData->FFont->size = 44;
    e.ed->FCurIdx = 1;
    e.ed->setCurIdxParam();
    EXPECT_EQ(e.ed->FFontSize, 44);
  }
}

// ---- Opening and ending an edit, and the calls the drawing window makes around it ----

TEST(TextEditor, ExistingTextOpensAsTwoCopiesAndCancelRestoresIt) {
  Editor made;  // a text as a layer stores it; the font of its "c" is no longer installed
  made.type(u"ab\rc");
  made.ed->FTextList->get(4)->FFontData->FFont->name = "Gone";
  const TFontList& layerText = *made.ed->FTextList;

  test::FakeFontEngine dc;
  dc.families = {"Fake"};
  TFontTextEditor ed(&dc, {100, 50}, sBox{90, 40, 40, 30}, &layerText, false, false);
  EXPECT_EQ(ed.getText(), withBreaks(u"ab\rc"));
  EXPECT_FALSE(ed.FIsMakeTextLayer);
  EXPECT_EQ(ed.FRenderBox, (sBox{90, 40, 40, 30}));
  EXPECT_EQ(ed.FDisplayRect, (sRect{100, 42, 120, 62}));
  EXPECT_EQ(ed.FCaretPos, (TPoint{100, 50}));
  // The missing font is replaced in the working copy only, and its glyph rendered again.
  EXPECT_EQ(ed.FTextList->get(4)->FFontData->FFont->name, "Default Sans");
  EXPECT_EQ(layerText.get(4)->FFontData->FFont->name, "Gone");
  ASSERT_NE(ed.FTextList->get(4)->FMask, nullptr);

  // Edits change the working copy; cancel brings back the text as it was opened.
  ed.FCurIdx = 5;
  ed.keyboardAccelarator('X', false, false, false);
  ed.keyPress(u'x');
  ed.keyUp();
  ed.FCurIdx = 0;
  ed.keyboardAccelarator(kDel, false, false, false);
  ed.keyUp();
  EXPECT_EQ(ed.getText(), withBreaks(u"b\rcx"));
  ASSERT_EQ(layerText.count(), 5);
  EXPECT_EQ(layerText.get(0)->FCharacter, u'a');
  ed.cancel();
  EXPECT_EQ(ed.getText(), withBreaks(u"ab\rc"));
  EXPECT_EQ(ed.FTextList->get(4)->FFontData->FFont->name, "Gone");

  // A new text has no saved copy: cancel leaves what was typed (the caller discards it).
  EXPECT_EQ(made.ed->FTextListOrg, nullptr);
  made.ed->cancel();
  EXPECT_EQ(made.text(), withBreaks(u"ab\rc"));

  // An empty box is no box; a text typed into the selection mask keeps a copy of the mask.
  TFontTextEditor masked(&dc, {3, 4}, sBox{7, 8, 0, 0}, nullptr, true, true);
  EXPECT_EQ(masked.FRenderBox, (sBox{0, 0, 0, 0}));
  EXPECT_TRUE(masked.FTextList->FMask);
  EXPECT_EQ(masked.FTextListOrg, nullptr);
  EXPECT_EQ(masked.FFontSize, 50);
  EXPECT_EQ(masked.FCharSet, kDefaultCharset);
  EXPECT_EQ(masked.FFontColor.word(), 0xFF000000u);
  masked.setUndoMask(nullptr);
  EXPECT_EQ(masked.FUndoMask, nullptr);
  CBlockVCH selection(70, 20);
  selection.setPixel(66, 4, 200);
  masked.setUndoMask(&selection);
  ASSERT_NE(masked.FUndoMask, nullptr);
  EXPECT_EQ(masked.FUndoMask->Width(), 70);
  EXPECT_EQ(masked.FUndoMask->Height(), 20);
  EXPECT_EQ(*masked.FUndoMask->at(66, 4), 200);
  EXPECT_EQ(*masked.FUndoMask->at(0, 0), 0);
}

TEST(TextEditor, KeyTableMouseAndMoves) {
  // Which keys the editor takes (true) and which it leaves to the window (false).
  const struct {
    Word key;
    bool shift, ctrl, alt;
    bool taken;
  } keys[] = {
      {'A', false, false, false, true},      {'A', true, false, false, true},
      {'A', false, true, false, false},      {'A', false, false, true, false},
      {kEnter, false, true, false, false},   {'0', false, false, false, true},
      {96, false, false, false, true},       {107, false, false, false, true},
      {108, false, false, false, false},     {109, false, false, false, true},
      {110, false, false, false, false},     {111, false, false, false, true},
      {112, false, false, false, false},     {186, false, false, false, true},
      {226, false, false, false, true},      {227, false, false, false, false},
      {kProcess, false, false, false, true}, {kBack, false, true, false, true},
      {kLeft, false, true, false, true},     {kDel, false, false, false, true},
      {45, false, false, false, false},
  };
  for (const auto& k : keys) {
    Editor e;
    e.type(u"ab");
    EXPECT_EQ(e.ed->keyboardAccelarator(k.key, k.shift, k.ctrl, k.alt), k.taken) << k.key;
    EXPECT_TRUE(e.ed->isKeyPressing());
    e.ed->keyUp();
    EXPECT_FALSE(e.ed->isKeyPressing());
    EXPECT_FALSE(e.ed->isInputableState());
  }

  Editor e;
  e.type(u"ab\rc");
  // Moving the text moves its origin, caret and rectangle alike.
  e.ed->textMove(0, {5, -3});
  EXPECT_EQ(e.ed->FDstPos, (TPoint{105, 47}));
  EXPECT_EQ(e.ed->FCaretPos, (TPoint{115, 57}));
  EXPECT_EQ(e.ed->FDisplayRect, (sRect{105, 39, 125, 59}));
  e.ed->updateDisplayRect();
  EXPECT_EQ(e.ed->FDisplayRect, (sRect{105, 39, 125, 59}));
  // A double click selects the whole text; a press outside the text keeps the selection, one
  // inside clears it.
  e.ed->mouseDblClick(0, {110, 45});
  EXPECT_EQ(e.ed->getSelectCount(), 5);
  EXPECT_TRUE(e.ed->canShowSelRange());
  e.ed->mouseDown(0, {300, 300});
  EXPECT_EQ(e.ed->getSelectCount(), 5);
  e.ed->mouseDown(0, {106, 45});
  EXPECT_EQ(e.ed->getSelectCount(), 0);
  EXPECT_FALSE(e.ed->canShowSelRange());
  EXPECT_EQ(e.caret(), 0);
  // Shift with the arrows selects from the anchor; back to the anchor selects nothing.
  e.key(kRight, kShiftDown);
  e.key(kRight, kShiftDown);
  EXPECT_EQ(e.ed->getSelectText(), u"ab");
  e.key(kLeft, kShiftDown);
  e.key(kLeft, kShiftDown);
  EXPECT_EQ(e.ed->getSelectCount(), 0);
  EXPECT_FALSE(e.ed->canShowSelRange());

  // Vertical writing, one column: Left (the next column) goes to the column's end.
  Editor v(true);
  v.type(u"ab");
  v.ed->FCurIdx = 0;
  v.ed->updateCaretPos(0);
  v.key(kLeft);
  EXPECT_EQ(v.caret(), 2);
  v.key(kUp);
  EXPECT_EQ(v.caret(), 1);
}

TEST(TextEditor, UndoAndRedoPlaceTheCaretAndShowTheRange) {
  Editor e;
  e.type(u"abc");
  e.ed->undo();
  EXPECT_EQ(e.text(), u"");
  EXPECT_EQ(e.caret(), 0);
  EXPECT_FALSE(e.ed->canShowSelRange());
  e.ed->redo();
  EXPECT_EQ(e.text(), u"abc");
  EXPECT_EQ(e.caret(), 3);
  EXPECT_TRUE(e.ed->canShowSelRange());
  EXPECT_EQ(e.ed->getSelectText(), u"abc");
  EXPECT_EQ(e.ed->FCaretPos, (TPoint{130, 50}));
  // Deleted characters come back selected, the caret after them.
  e.ed->selectClear();
  e.ed->FCurIdx = 0;
  e.key(kDel);
  e.key(kDel);
  EXPECT_EQ(e.text(), u"c");
  e.ed->undo();
  EXPECT_EQ(e.text(), u"abc");
  EXPECT_EQ(e.ed->getSelectText(), u"ab");
  EXPECT_EQ(e.caret(), 2);
  // Backspaced characters come back unselected: their group's range runs backwards.
  e.ed->selectClear();
  e.ed->FCurIdx = 3;
  e.key(kBack, 0, 8);
  e.key(kBack, 0, 8);
  EXPECT_EQ(e.text(), u"a");
  e.ed->undo();
  EXPECT_EQ(e.text(), u"abc");
  EXPECT_EQ(e.caret(), 3);
  EXPECT_EQ(e.ed->getSelectCount(), 0);
  EXPECT_FALSE(e.ed->canShowSelRange());
  // With nothing to undo or redo, nothing changes.
  Editor empty;
  empty.ed->undo();
  empty.ed->redo();
  EXPECT_EQ(empty.caret(), 0);
  EXPECT_EQ(empty.text(), u"");
}

TEST(TextEditor, SelectionFollowsAlignmentAndColumns) {
  Editor e;
  e.type(u"abcd\rab");
  e.ed->changeAlign(taRight, true);
  selected(e, 1, 6);  // b c d, the line break, a
  std::vector<sRect> rects;
  e.ed->getSelectRect(rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (sRect{70, 42, 100, 52}));
  EXPECT_EQ(rects[1], (sRect{80, 52, 90, 62}));

  // Vertical: each column's rectangle spans its ascent and a tenth of the character's more,
  // from the column's right edge; the first column is the rightmost.
  Editor v(true);
  v.type(u"ab\rc");
  selected(v, 1, 4);
  v.ed->getSelectRect(rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (sRect{89, 60, 100, 70}));
  EXPECT_EQ(rects[1], (sRect{79, 50, 90, 60}));
  EXPECT_EQ(v.ed->FDisplayRect, (sRect{78, 50, 100, 70}));
  TPoint s, t;
  v.ed->FCurIdx = 5;
  v.ed->updateCaretPos(5);
  v.ed->getCaretPos(s, t);
  EXPECT_EQ(s, (TPoint{78, 60}));
  EXPECT_EQ(t, (TPoint{90, 60}));
}

TEST(TextEditor, VerticalCompositionLinesAndCandidate) {
  Editor v(true);
  v.ed->startIME();
  v.ed->inputIME(u"あいう");
  const Integer clauses[] = {0, 1, 3};
  std::vector<Byte> cb(sizeof clauses);
  std::memcpy(cb.data(), clauses, sizeof clauses);
  v.ed->setImeClause(cb);
  v.ed->setImeCharAttr({1, 2, 2});
  const TArrayImeClause lines = v.ed->getImeClauseLine();
  ASSERT_EQ(lines.size(), 2u);
  // Right of the column, 2 pixels in at each end.
  EXPECT_EQ(lines[0].rect, (sRect{100, 52, 102, 60}));
  EXPECT_EQ(lines[0].col.word(), 0xFFFFFFFFu);
  EXPECT_EQ(lines[1].rect, (sRect{100, 62, 102, 78}));
  EXPECT_EQ(lines[1].col.word(), 0xFF444444u);
  TPoint p;
  v.ed->setImeCharAttr({2, 3, 2});
  ASSERT_TRUE(v.ed->getImeCandidatePos(p));
  EXPECT_EQ(p, (TPoint{90, 60}));  // the column's left edge at the target

  // Horizontal: the candidate point ignores the alignment offset.
  Editor h;
  h.type(u"abcd\r");
  h.ed->changeAlign(taRight, true);
  h.ed->startIME();
  h.ed->inputIME(u"あい");
  h.ed->setImeCharAttr({2, 1});
  ASSERT_TRUE(h.ed->getImeCandidatePos(p));
  EXPECT_EQ(p, (TPoint{110, 60}));
  EXPECT_EQ(h.ed->FCaretPos.x, 100);
}

TEST(TextEditor, StylesDirectionAndAlignmentAsUndoSteps) {
  auto style = [](Editor& e, Integer i) {
    return e.ed->FTextList->get(i)->FFontData->FFont->style;
  };
  Editor e;
  e.type(u"ab\rc");
  Integer steps = e.ed->getUndoCount();
  // Without a selection: only the current attribute.
  e.ed->changeItalic(true, true);
  EXPECT_TRUE(e.ed->FIsItalic);
  EXPECT_EQ(style(e, 0), 0);
  EXPECT_EQ(e.ed->getUndoCount(), steps);
  selected(e, 1, 1);
  e.ed->changeItalic(true, true);
  EXPECT_EQ(e.ed->getUndoCount(), ++steps);
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(style(e, i), i >= 1 && i <= 3 ? fsItalic : 0) << i;
  // Strike-out follows the selection and its line break, unrecorded.
  e.ed->changeStrikeLine(true, true);
  EXPECT_EQ(e.ed->getUndoCount(), steps);
  EXPECT_EQ(style(e, 3), fsItalic | fsStrikeOut);
  EXPECT_EQ(style(e, 4), 0);
  e.ed->undo();  // the italic change, the strike-out with it
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(style(e, i), 0) << i;
  steps = e.ed->getUndoCount();

  // Alignment: one step, none when it does not change.
  e.ed->selectClear();
  e.ed->changeAlign(taLeft, true);
  EXPECT_EQ(e.ed->getUndoCount(), steps);
  e.ed->changeAlign(taCenter, true);
  EXPECT_EQ(e.ed->getUndoCount(), ++steps);
  e.ed->undo();
  EXPECT_EQ(e.ed->FTextList->FAlign, taLeft);
  steps = e.ed->getUndoCount();

  // Vertical and back: the second switch repeats the first on the same range and kind, so the
  // group keeps the state before the first and one undo brings it back.
  const sRect rect = e.ed->FDisplayRect;
  e.ed->changeVert(true, true);
  EXPECT_EQ(e.ed->getUndoCount(), steps + 1);
  EXPECT_EQ(e.ed->FTextList->get(0)->FFontData->FGlyphInfo.gmCellIncY, 10);
  e.ed->changeVert(true, true);  // unchanged: nothing
  e.ed->changeVert(false, true);
  EXPECT_EQ(e.ed->getUndoCount(), steps + 1);
  EXPECT_EQ(e.ed->FDisplayRect, rect);
  EXPECT_EQ(e.ed->FTextList->get(0)->FFontData->FGlyphInfo.gmCellIncY, 0);
  e.ed->undo();
  EXPECT_FALSE(e.ed->FTextList->FVert);
  EXPECT_EQ(e.ed->getUndoCount(), steps);
  // Split by another step, each switch undoes on its own.
  e.ed->changeVert(true, true);
  e.ed->FUndoMngr->setOldEditType(etNone);
  e.ed->changeVert(false, true);
  EXPECT_EQ(e.ed->getUndoCount(), steps + 2);
  e.ed->undo();
  EXPECT_TRUE(e.ed->FTextList->FVert);
  e.ed->undo();
  EXPECT_FALSE(e.ed->FTextList->FVert);
}

TEST(TextEditor, InputGlyphRenderedOnlyForTyping) {
  test::FakeFontEngine dc;
  TFontList list;
  auto entry = std::make_unique<TEditTextData>();
  entry->FFontData = std::make_unique<TFontData>(TFont{"Fake", 1, 0, 0, 12});
  entry->FCharacter = u'x';
  list.add(std::move(entry));
  TEditTypeSet types;
  types.include(etBackSpace);
  EXPECT_FALSE(renderInputGlyph(&list, 0, types, dc));
  EXPECT_EQ(list.get(0)->FMask, nullptr);
  types.include(etAdd);
  EXPECT_TRUE(renderInputGlyph(&list, 0, types, dc));
  ASSERT_NE(list.get(0)->FMask, nullptr);
  EXPECT_EQ(list.get(0)->FMask->Width(), 10);
}

}  // namespace
}  // namespace vg
