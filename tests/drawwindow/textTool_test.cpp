// The text tool in the canvas over a fake font engine (box glyphs 10 pixels wide): which layer a
// press opens, typing, line breaks and the tool letters, the end of an edit with and without
// keeping it (an empty layer goes, with an undo step only when it existed before), dragging the
// text, and an edit that must end while the layer may not be deleted.
#include <gtest/gtest.h>

#include "commandFixture.h"
#include "document/paper.h"
#include "drawwindow/textTool.h"
#include "layers/layerData.h"
#include "support/fakeFontEngine.h"
#include "text/glyphEngine.h"
#include "text/paperTextEditor.h"

namespace vg {
namespace {

using test::CommandWindow;

std::unique_ptr<ITextFontWindow> fakeFaceWindow(TDrawWindow&) {
  auto f = std::make_unique<TValueFontWindow>();
  SFontWinInfo info;
  info.faceName = "Fake";
  info.pointNum = 12;
  f->setFontWinInfo(info);
  return f;
}

// The fake fonts, the documents' editor and a font window with the fake face for the life of
// the object.
struct TextScope {
  test::FakeFontEngine fonts;
  TTextGlyphEngine glyphs{&fonts};
  platform::IFontEngine* oldFonts;
  IGlyphEngine* oldGlyphs;
  TCustomTextEditorFactory oldEditor;
  TTextFontWindowFactory oldWindow;
  TextScope() {
    fonts.families = {"Fake"};
    oldFonts = platform::setFontEngine(&fonts);
    oldGlyphs = setGlyphEngine(&glyphs);
    oldEditor = customTextEditorFactory();
    installPaperTextEditor();
    oldWindow = setTextFontWindowFactory(fakeFaceWindow);
  }
  ~TextScope() {
    setTextFontWindowFactory(oldWindow);
    setCustomTextEditorFactory(oldEditor);
    setGlyphEngine(oldGlyphs);
    platform::setFontEngine(oldFonts);
  }
};

struct TextWindow {
  TextScope text;
  CommandWindow c{120, 90};
  TextWindow() {
    c.t.palette.sub = tskFillText;
    c.t.in().updateEventProcs(false);
  }
  TDrawInput& in() { return c.t.in(); }
  TPaper& paper() { return c.paper(); }
  // A click of the tool at a paper point.
  void click(Integer x, Integer y) {
    const TPoint at = c.t.at(x, y);
    textLDown(in(), ssLeft, &at);
    textLUp(in(), 0, &at);
  }
  void type(const std::u16string& s) {
    for (const char16_t ch : s) {
      const Word vk = ch >= u'a' && ch <= u'z' ? Word(ch - u'a' + 'A') : Word(ch);
      textKeyPress(in(), vk, ch == u'\r' ? std::u16string() : std::u16string(1, ch), false, false,
                   false);
      textKeyRelease(in());
    }
  }
  TFontTextEditor* editor() { return textEditorOf(in()); }
  std::u16string layerText(Integer i) {
    const CLayerData* l = paper().getLayer(i);
    return l != nullptr && l->textList() != nullptr ? l->textList()->getText() : u"";
  }
};

TEST(TextTool, APressOnEmptyPaperTypesIntoANewLayerThatEnterBreaksAndEndKeeps) {
  TextWindow t;
  const Integer layers = t.paper().getLayerCount(), undos = t.c.undos();
  t.click(20, 30);
  ASSERT_NE(t.editor(), nullptr);
  EXPECT_EQ(t.paper().getLayerCount(), layers + 1);
  EXPECT_TRUE(t.paper().getActiveLayerData()->isTextLayer());
  EXPECT_TRUE(textTakesKeys(t.in()));
  // "b" is also a tool's letter: it is typed.
  t.type(u"ab\rb");
  EXPECT_EQ(t.editor()->getText(), u"ab\r\nb");
  // The text is drawn into the layer while it is edited.
  EXPECT_GT(t.editor()->FRenderBox.w, 0);
  endTextEdit(t.in(), true);
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(t.in().FText.FDlgFont, nullptr);
  EXPECT_EQ(t.layerText(t.paper().ActiveLayer()), u"abb");
  EXPECT_EQ(t.c.undos(), undos + 1);  // one step: the text with its new layer
  EXPECT_TRUE(t.paper().Modified());
}

TEST(TextTool, EscOnANewLayerRemovesItWithoutAnUndoStep) {
  TextWindow t;
  const Integer layers = t.paper().getLayerCount(), undos = t.c.undos();
  t.click(20, 30);
  ASSERT_EQ(t.paper().getLayerCount(), layers + 1);
  t.type(u"xy");
  textKeyPress(t.in(), 27, u"\x1b", false, false, false);
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(t.paper().getLayerCount(), layers);
  EXPECT_EQ(t.c.undos(), undos);
}

TEST(TextTool, APressOnAVisibleTextOpensItAndAHiddenOrLockedOneGetsANewLayer) {
  TextWindow t;
  t.click(20, 30);
  t.type(u"abc");
  endTextEdit(t.in(), true);
  const Integer text = t.paper().ActiveLayer();
  const sBox box = t.paper().getLayer(text)->textBox();
  ASSERT_GT(box.w, 0);
  const Integer layers = t.paper().getLayerCount();
  // Inside the box: the same layer, the caret at the pressed character.
  t.click(box.x + 12, box.y + box.h / 2);
  ASSERT_NE(t.editor(), nullptr);
  EXPECT_EQ(t.paper().getLayerCount(), layers);
  EXPECT_EQ(t.paper().ActiveLayer(), text);
  EXPECT_NE(t.editor()->FTextListOrg, nullptr);
  EXPECT_EQ(t.editor()->FCurIdx, 1);
  endTextEdit(t.in(), false);
  EXPECT_EQ(t.layerText(text), u"abc");
  // Hidden or locked: a new layer.
  for (const bool hide : {true, false}) {
    CLayerData* l = t.paper().getLayer(text);
    l->setVisible(!hide);
    l->setLocked(!hide);
    Integer idx = -1;
    EXPECT_FALSE(findTextLayerAt(t.paper(), idx, {box.x + 2, box.y + 2}));
    l->setVisible(true);
    l->setLocked(false);
    EXPECT_TRUE(findTextLayerAt(t.paper(), idx, {box.x + 2, box.y + 2}));
    EXPECT_EQ(idx, text);
  }
}

TEST(TextTool, OfTwoOverlappingTextsTheUpperIsHitUnlessTheLowerIsActive) {
  TextWindow t;
  t.click(20, 30);
  t.type(u"aaaa");
  endTextEdit(t.in(), true);
  const Integer lower = t.paper().ActiveLayer();
  // A new text over the first one: a press outside every text makes it.
  t.click(80, 80);
  t.type(u"bbbb");
  endTextEdit(t.in(), true);
  const Integer upper = t.paper().ActiveLayer();
  ASSERT_GT(upper, lower);
  CLayerData* u = t.paper().getLayer(upper);
  u->setTextBox(t.paper().getLayer(lower)->textBox());
  const sBox b = u->textBox();
  Integer idx = -1;
  ASSERT_TRUE(findTextLayerAt(t.paper(), idx, {b.x + 1, b.y + 1}));
  EXPECT_EQ(idx, upper);
  t.paper().EventLayerActive(t.paper().getActiveFlow(), lower, emLayerImage);
  ASSERT_TRUE(findTextLayerAt(t.paper(), idx, {b.x + 1, b.y + 1}));
  EXPECT_EQ(idx, lower);
}

TEST(TextTool, KeepingAnEmptiedTextDeletesItsLayerWithAnUndoStep) {
  TextWindow t;
  t.click(20, 30);
  t.type(u"ab");
  endTextEdit(t.in(), true);
  const sBox box = t.paper().getActiveLayerData()->textBox();
  const Integer layers = t.paper().getLayerCount(), undos = t.c.undos();
  t.click(box.x + 1, box.y + box.h / 2);
  ASSERT_NE(t.editor(), nullptr);
  t.editor()->selectAll();
  t.editor()->cutText();
  endTextEdit(t.in(), true);
  EXPECT_EQ(t.paper().getLayerCount(), layers - 1);
  EXPECT_EQ(t.c.undos(), undos + 1);
  ASSERT_TRUE(t.c.undo());
  EXPECT_EQ(t.paper().getLayerCount(), layers);
}

TEST(TextTool, SelectTextMakesNoLayer) {
  TextWindow t;
  t.c.t.palette.sub = tskSelectText;
  t.in().updateEventProcs(false);
  const Integer layers = t.paper().getLayerCount();
  t.click(20, 30);
  ASSERT_NE(t.editor(), nullptr);
  EXPECT_TRUE(t.editor()->FTextList->FMask);
  EXPECT_EQ(t.paper().getLayerCount(), layers);
  endTextEdit(t.in(), false);
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(t.paper().getLayerCount(), layers);
}

TEST(TextTool, ADragOutsideTheTextMovesItAndInsideSelects) {
  TextWindow t;
  t.click(20, 30);
  t.type(u"abcd");
  TFontTextEditor* ed = t.editor();
  ASSERT_NE(ed, nullptr);
  const TPoint before = ed->FDstPos;
  // Outside the text (the move cursor): the whole text follows.
  const TPoint from = t.c.t.at(100, 80), to = t.c.t.at(110, 85);
  t.in().setCursor(kCursorMove);
  textLDown(t.in(), ssLeft, &from);
  textLHold(t.in(), ssLeft, &to);
  textLUp(t.in(), 0, &to);
  EXPECT_EQ(ed->FDstPos.x, before.x + 10);
  EXPECT_EQ(ed->FDstPos.y, before.y + 5);
  // Inside (the text cursor): characters are selected.
  const sRect r = ed->FDisplayRect;
  const TPoint a = t.c.t.at(r.x0 + 1, (r.y0 + r.y1) / 2),
               b = t.c.t.at(r.x0 + 25, (r.y0 + r.y1) / 2);
  t.in().setCursor(kCursorText);
  textLDown(t.in(), ssLeft, &a);
  textLHold(t.in(), ssLeft, &b);
  textLUp(t.in(), 0, &b);
  EXPECT_GE(ed->getSelectCount(), 2);
  EXPECT_EQ(ed->FDstPos.x, before.x + 10);
  endTextEdit(t.in(), true);
}

TEST(TextTool, AnEditEndsDuringAReplayAndItsEmptyLayerStays) {
  TextWindow t;
  const Integer layers = t.paper().getLayerCount(), undos = t.c.undos();
  t.click(20, 30);
  ASSERT_EQ(t.paper().getLayerCount(), layers + 1);
  // A replay runs and is not paused: the layer may not be deleted now.
  t.c.w().m_eventPlaying = true;
  t.c.t.tools.paused = false;
  textKeyPress(t.in(), 27, u"\x1b", false, false, false);
  t.c.w().m_eventPlaying = false;
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_FALSE(t.paper().HasCustomTextEditor());
  EXPECT_EQ(t.in().FText.FDlgFont, nullptr);
  EXPECT_EQ(t.paper().getLayerCount(), layers + 1);
  EXPECT_EQ(t.c.undos(), undos);
  // Commands are open again.
  EXPECT_TRUE(canAcceptEditCmd(t.c.w(), false, false, true, true));
}

}  // namespace
}  // namespace vg
