// Input methods composing in a text edited in the canvas (fake fonts: box glyphs 10 pixels
// wide), and the overlays drawn over the view while it is edited.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTextCharFormat>
#include <QWidget>

#include "commandFixture.h"
#include "core/TrueCnvs.h"
#include "drawwindow/clipboardCommands.h"
#include "drawwindow/textImeInput.h"
#include "drawwindow/textTool.h"
#include "layers/layerData.h"
#include "ui/goldenImage.h"
#include "support/fakeFontEngine.h"
#include "text/glyphEngine.h"
#include "text/paperTextEditor.h"

namespace vg {
namespace {

using test::CommandWindow;

std::unique_ptr<ITextFontWindow> imeFaceWindow(TDrawWindow&) {
  auto f = std::make_unique<TValueFontWindow>();
  SFontWinInfo info;
  info.faceName = "Fake";
  info.pointNum = 12;
  f->setFontWinInfo(info);
  return f;
}

struct ImeWindow {
  test::FakeFontEngine fonts;
  TTextGlyphEngine glyphs{&fonts};
  platform::IFontEngine* oldFonts;
  IGlyphEngine* oldGlyphs;
  TCustomTextEditorFactory oldEditor;
  TTextFontWindowFactory oldWindow;
  std::unique_ptr<CommandWindow> c;
  ImeWindow() {
    fonts.families = {"Fake"};
    oldFonts = platform::setFontEngine(&fonts);
    oldGlyphs = setGlyphEngine(&glyphs);
    oldEditor = customTextEditorFactory();
    installPaperTextEditor();
    oldWindow = setTextFontWindowFactory(imeFaceWindow);
    c = std::make_unique<CommandWindow>(120, 90);
    c->t.palette.sub = tskFillText;
    in().updateEventProcs(false);
    const TPoint at = c->t.at(20, 40);
    textLDown(in(), ssLeft, &at);
    textLUp(in(), 0, &at);
  }
  ~ImeWindow() {
    c.reset();
    setTextFontWindowFactory(oldWindow);
    setCustomTextEditorFactory(oldEditor);
    setGlyphEngine(oldGlyphs);
    platform::setFontEngine(oldFonts);
  }
  TDrawInput& in() { return c->t.in(); }
  TFontTextEditor& ed() { return *textEditorOf(in()); }
  void type(const std::u16string& s) {
    for (const char16_t ch : s) {
      textKeyPress(in(), Word(ch - u'a' + 'A'), std::u16string(1, ch), false, false, false);
      textKeyRelease(in());
    }
  }
  // A composition event as the input method sends it to the canvas.
  void compose(const QString& preedit, const QString& commit, Integer targetFrom = -1) {
    QList<QInputMethodEvent::Attribute> attrs;
    QTextCharFormat plain, target;
    target.setBackground(Qt::black);
    if (targetFrom < 0) {
      attrs.append({QInputMethodEvent::TextFormat, 0, int(preedit.size()), plain});
    } else {
      attrs.append({QInputMethodEvent::TextFormat, 0, int(targetFrom), plain});
      attrs.append({QInputMethodEvent::TextFormat, int(targetFrom),
                    int(preedit.size() - targetFrom), target});
    }
    QInputMethodEvent e(preedit, attrs);
    if (!commit.isEmpty()) e.setCommitString(commit);
    QCoreApplication::sendEvent(c->t.canvas(), &e);
  }
};

TEST(TextIme, ACommittedCompositionIsInsertedOnceAsOneUndoStep) {
  ImeWindow t;
  t.type(u"ab");
  EXPECT_TRUE(t.c->t.canvas()->testAttribute(Qt::WA_InputMethodEnabled));
  const Integer undos = t.ed().getUndoCount();
  t.compose(QStringLiteral("か"), {});
  t.compose(QStringLiteral("かん"), {});
  t.compose(QStringLiteral("かんじ"), {});
  EXPECT_EQ(t.ed().getText(), u"abかんじ");
  EXPECT_TRUE(t.ed().checkImePrepared());
  t.compose({}, QStringLiteral("漢字"));
  EXPECT_EQ(t.ed().getText(), u"ab漢字");
  EXPECT_FALSE(t.ed().checkImePrepared());
  EXPECT_EQ(t.ed().getUndoCount(), undos + 1);
  // Typing goes on after it (no character is dropped as an echo).
  t.type(u"c");
  EXPECT_EQ(t.ed().getText(), u"ab漢字c");
  textUndo(t.in());
  textUndo(t.in());
  EXPECT_EQ(t.ed().getText(), u"ab");
}

TEST(TextIme, UndoCutPasteAndTheEndCommitARunningCompositionFirst) {
  ImeWindow t;
  t.type(u"ab");
  t.compose(QStringLiteral("かな"), {});
  textUndo(t.in());
  // The composition was committed as one step, which the undo took back.
  EXPECT_EQ(t.ed().getText(), u"ab");
  EXPECT_FALSE(t.ed().checkImePrepared());
  t.compose(QStringLiteral("かな"), {});
  t.ed().selectAll();
  ASSERT_TRUE(doCutText(t.c->w()));
  EXPECT_EQ(t.ed().getText(), u"");
  t.compose(QStringLiteral("に"), {});
  ASSERT_TRUE(doPasteText(t.c->w()));
  EXPECT_EQ(t.ed().getText(), u"にabかな");
  t.compose(QStringLiteral("ほ"), {});
  endTextEdit(t.in(), true);
  const CLayerData* l = t.c->paper().getActiveLayerData();
  ASSERT_NE(l->textList(), nullptr);
  EXPECT_EQ(l->textList()->getText(), u"にabかなほ");
  EXPECT_FALSE(t.c->t.canvas()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(TextIme, TheCandidatePointFollowsTurnedAndMirroredViews) {
  ImeWindow t;
  t.type(u"ab");
  for (const bool mirror : {false, true}) {
    t.c->w().SetViewDegree(mirror ? 0.0f : 90.0f);
    t.c->w().SetViewFlipHorizontal(mirror);
    t.compose(QStringLiteral("かんじ"), {}, 1);
    TPoint paper;
    ASSERT_TRUE(t.ed().getImeCandidatePos(paper));
    const TPoint view = t.c->w().geometry().PaperPos2ViewPos(paper, 0);
    QInputMethodQueryEvent q(Qt::ImCursorRectangle | Qt::ImFont | Qt::ImEnabled);
    QCoreApplication::sendEvent(t.c->t.canvas(), &q);
    const QRect r = q.value(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(r.topLeft(), QPoint(view.x, view.y)) << mirror;
    EXPECT_EQ(q.value(Qt::ImFont).value<QFont>().pointSize(), 16);
    EXPECT_TRUE(q.value(Qt::ImEnabled).toBool());
    t.compose({}, QStringLiteral("漢字"));
  }
}

TEST(TextIme, OverlaysAreExclusiveOrAndACaretDrawnTwiceIsGone) {
  ImeWindow t;
  t.type(u"abc");
  t.ed().selectAll();
  t.compose(QStringLiteral("かんじ"), {}, 1);
  TMTC img(200, 150);
  img.fillAll(0xFF336699u);
  TMTC before(&img);
  drawTextOverlays(t.in(), img);
  bool changed = false;
  for (Integer y = 0; y < 150 && !changed; ++y)
    for (Integer x = 0; x < 200; ++x)
      if (img.getColor(x, y) != before.getColor(x, y)) changed = true;
  EXPECT_TRUE(changed);
  // The same overlays again take themselves away.
  drawTextOverlays(t.in(), img);
  for (Integer y = 0; y < 150; ++y)
    for (Integer x = 0; x < 200; ++x)
      ASSERT_EQ(img.getColor(x, y) & 0xFFFFFFu, before.getColor(x, y) & 0xFFFFFFu) << x << "," << y;
  // The caret: drawn, then drawn again, which takes it away; the view is as it was.
  t.compose({}, QStringLiteral("漢字"));
  t.ed().selectClear();
  const bool shown = t.in().FText.FCaretShown;
  TMTC view(200, 150);
  view.fillAll(0xFF336699u);
  drawTextOverlays(t.in(), view);
  TMTC first(&view);
  drawCaret(t.in());
  EXPECT_NE(t.in().FText.FCaretShown, shown);
  drawCaret(t.in());
  EXPECT_EQ(t.in().FText.FCaretShown, shown);
  TMTC again(200, 150);
  again.fillAll(0xFF336699u);
  drawTextOverlays(t.in(), again);
  for (Integer y = 0; y < 150; ++y)
    for (Integer x = 0; x < 200; ++x)
      ASSERT_EQ(again.getColor(x, y), first.getColor(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(TextIme, ACommittedCompositionCopiedIsPastedWhole) {
  ImeWindow t;
  t.type(u"ab");
  t.compose({}, QStringLiteral("漢字"));
  t.ed().selectAll();
  ASSERT_TRUE(copyTextToClipboard(t.c->w()));
  textUndo(t.in());
  textRedo(t.in());
  t.ed().selectClear();
  ASSERT_TRUE(doPasteText(t.c->w()));
  EXPECT_EQ(t.ed().getText().size(), 8u)
      << QString::fromStdU16String(t.ed().getText()).toStdString();
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// The text being edited as the canvas shows it (fake box glyphs): a composition with its
// converted clause underlined, the caret after it and the frame round the text, then a
// selection, on a straight and on a turned view. Checked by eye once, then kept as goldens.
TEST(TextIme, TheEditedTextOnAStraightAndATurnedViewMatchesItsGoldens) {
  ImeWindow t;
  t.type(u"ab");
  t.compose(QStringLiteral("かんじ"), {}, 1);
  t.in().FText.FCaretShown = true;
  // The picture once the merge thread has composed the view.
  const auto shot = [&] {
    t.c->w().UpdateView();
    t.c->w().waitMergeIdle();
    t.c->w().UpdatePaperView(nullptr);
    return t.c->t.canvas()->grab().toImage();
  };
  test::expectGolden(shot(), "text_edit_straight.png");
  t.compose({}, QStringLiteral("漢字"));
  t.ed().selectAll();
  t.c->w().SetViewDegree(30.0f);
  test::expectGolden(shot(), "text_edit_turned.png");
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// Vertical text: the composition is written in place down the column, as the text itself (the
// input method's own window is kept out of sight, so no vertical face is asked of it).
TEST(TextIme, AVerticalCompositionRunsDownTheColumn) {
  ImeWindow t;
  // The font window's vertical switch.
  t.ed().changeVert(true, true);
  ASSERT_TRUE(t.ed().FTextList->FVert);
  TPoint s0, e0, s1, e1;
  t.ed().getCaretPos(s0, e0);
  t.compose(QStringLiteral("かんじ"), {}, 1);
  ASSERT_EQ(t.ed().getText(), u"かんじ");
  t.ed().getCaretPos(s1, e1);
  EXPECT_EQ(s1.x, s0.x);
  EXPECT_GE(s1.y - s0.y, 3 * 8);
  TPoint candidate;
  ASSERT_TRUE(t.ed().getImeCandidatePos(candidate));
  EXPECT_GT(candidate.y, s0.y);
}

}  // namespace
}  // namespace vg
