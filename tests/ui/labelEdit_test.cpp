// Label edits and the shared in-place editor: accept, cancel, focus loss, shortcuts, clicks.
#include "ui/labelEdit.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

// A widget that counts the presses it receives.
struct Target : QWidget {
  using QWidget::QWidget;
  int presses = 0;
  // The press is counted and stays accepted, because QWidget's own handler, which would ignore it
  // and let it go on to the form, is not called.
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A form with a widget outside every label, and input as the window system delivers it.
class EditorInput : public ::testing::Test {
 public:
  static void SetUpTestSuite() { test::uiApp(); }
  // The in-place editors outlive the single test and are freed once, after the suite's last one,
  // so a test should not leave an edit open for the next.
  static void TearDownTestSuite() { FreeCaptureEditors(); }
  void SetUp() override {
    m_form.resize(300, 100);
    m_other = new Target(&m_form);
    // Stands below the labels of both fixtures, which end at y = 26, so a press here is outside
    // all of them.
    m_other->setGeometry(100, 50, 50, 30);
  }
  void click(QWidget* w) {
    const QPointF local(w->width() / 2, w->height() / 2);
    QMouseEvent e(QEvent::MouseButtonPress, local, QPointF(w->mapToGlobal(local.toPoint())),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(w, &e);
  }
  void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(to, &e);
  }
  bool shortcutSwallowed(int k, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::ShortcutOverride, k, mods);
    // A key event starts out accepted, so it is ignored first: an accepted event afterwards means
    // someone took the shortcut. It is sent to m_other, which does not handle it, and not to the
    // editor.
    e.ignore();
    QCoreApplication::sendEvent(m_other, &e);
    return e.isAccepted();
  }

  // Qt parent of m_other and of the labels, which it deletes, so the raw pointers need no delete.
  QWidget m_form;
  Target* m_other = nullptr;
  unsigned long m_stamp = 0;
};

class LabelEdits : public EditorInput {
 public:
  void SetUp() override {
    EditorInput::SetUp();
    m_label = new TLabelEdit(&m_form);
    m_label->setGeometry(10, 10, 60, 16);
    m_label->setText("abc");
    m_form.show();
  }
  void key(int k) { EditorInput::key(CaptureEdit(), k); }

  TLabelEdit* m_label = nullptr;
};

// One shared editor goes through three edits. Return gives result 1 and commits, a focus loss
// leaves 0 and Escape gives 2, so the label stays at "xyz" and the change count at 1 after the
// last two.
TEST_F(LabelEdits, AcceptCancelAndFocusLoss) {
  int changes = 0;
  m_label->SetOnChange([&](QObject*) { ++changes; });
  click(m_label);
  ASSERT_TRUE(m_label->IsEditing());
  CaptureEdit()->setText("xyz");
  key(Qt::Key_Return);
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(CaptureEdit()->EditResult(), 1);
  EXPECT_EQ(m_label->text(), "xyz");
  EXPECT_EQ(changes, 1);

  // Edit again and lose the focus: no result, nothing committed.
  click(m_label);
  // Starting an edit clears the 1 left by Return; otherwise the 0 expected after the focus loss
  // would prove nothing.
  EXPECT_EQ(CaptureEdit()->EditResult(), 0);
  CaptureEdit()->setText("qqq");
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(CaptureEdit(), &out);
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(CaptureEdit()->EditResult(), 0);
  EXPECT_EQ(m_label->text(), "xyz");

  click(m_label);
  CaptureEdit()->setText("nope");
  key(Qt::Key_Escape);
  EXPECT_EQ(CaptureEdit()->EditResult(), 2);
  EXPECT_EQ(m_label->text(), "xyz");
  EXPECT_EQ(changes, 1);

  m_label->SetReadOnly(true);
  click(m_label);
  EXPECT_FALSE(m_label->IsEditing());
}

TEST_F(LabelEdits, ShortcutsAndClicksOutside) {
  click(m_label);
  ASSERT_TRUE(m_label->IsEditing());
  // Only while an edit is open is Ctrl+S kept from the application; a plain S is not claimed even
  // then.
  EXPECT_TRUE(shortcutSwallowed(Qt::Key_S, Qt::ControlModifier));
  EXPECT_FALSE(shortcutSwallowed(Qt::Key_S, Qt::NoModifier));
  CaptureEdit()->setText("done");
  click(m_other);  // commits, and the press still reaches its target
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(m_label->text(), "done");
  EXPECT_EQ(m_other->presses, 1);
  EXPECT_FALSE(shortcutSwallowed(Qt::Key_S, Qt::ControlModifier));  // handlers given back
}

}  // namespace
}  // namespace vg::ui

namespace vg::ui {
namespace {

// Left-aligned text starts 3 in and ends 4 before the right edge, so a width of 60 gives 3..56;
// right-aligned text mirrors this with 4..57, and centred text keeps the full width. The rectangle
// moves down by 2 at its full height, hence 2..18. A width of 5 gives 3..1: the right edge is not
// held to the left one.
TEST(LabelEditText, PlacementKeepsClearOfTheFrame) {
  struct Case {
    TRect client;
    Qt::Alignment alignment;
    TRect expected;
  };
  const Case cases[] = {
      {{0, 0, 60, 16}, Qt::AlignLeft, {3, 2, 56, 18}},
      {{0, 0, 60, 16}, Qt::AlignRight, {4, 2, 57, 18}},
      {{0, 0, 60, 16}, Qt::AlignHCenter, {0, 2, 60, 18}},
      {{0, 0, 5, 16}, Qt::AlignLeft, {3, 2, 1, 18}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LabelEditTextRect(c.client, c.alignment), c.expected) << int(c.alignment);
  }
}

// Three numeric label edits on three models, chained by Tab.
class NumLabelEdits : public EditorInput {
 public:
  void SetUp() override {
    EditorInput::SetUp();
    for (int i = 0; i < 3; ++i) {
      m_models[i].SetValue(Single(10 * (i + 1)));
      m_labels[i] = new TNumLabelEdit(&m_form);
      m_labels[i]->setGeometry(10 + 60 * i, 10, 40, 16);
      m_labels[i]->SetAssociate(&m_models[i]);
    }
    // Two links join three labels both ways. The first gets no previous and the last no next
    // label, which makes them the ends of the chain.
    for (int i = 0; i < 2; ++i) {
      m_labels[i]->SetTabNext(m_labels[i + 1]);
      m_labels[i + 1]->SetTabPrev(m_labels[i]);
    }
    m_form.show();
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    EditorInput::key(CaptureNumEdit(), k, mods);
  }
  // The editor is shared, so being visible does not tell whose edit it is; its place and its model
  // must match the label's too. The cast requires a TNumLabelEdit.
  bool editingOver(const QWidget* label) const {
    return CaptureNumEdit()->isVisible() && CaptureNumEdit()->geometry() == label->geometry() &&
           CaptureNumEdit()->Associate() == static_cast<const TNumLabelEdit*>(label)->Associate();
  }

  TNumMngr m_models[3];
  TNumLabelEdit* m_labels[3] = {};
};

// Typing writes through to the model, so 99 is there before any commit. Escape then brings back
// 42, the value when this edit began, and not the 10 from SetUp.
TEST_F(NumLabelEdits, TabAndShiftTabWalkTheChainAndEscRestores) {
  click(m_labels[0]);
  ASSERT_TRUE(editingOver(m_labels[0]));
  CaptureNumEdit()->setText("42");
  EXPECT_EQ(m_labels[0]->text(), "42");  // typing reaches the label at once
  key(Qt::Key_Tab);
  EXPECT_EQ(m_models[0].Value(), 42);
  ASSERT_TRUE(editingOver(m_labels[1]));

  CaptureNumEdit()->setText("7");
  // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(m_models[1].Value(), 7);
  ASSERT_TRUE(editingOver(m_labels[0]));

  CaptureNumEdit()->setText("99");
  EXPECT_EQ(m_models[0].Value(), 99);
  key(Qt::Key_Escape);
  EXPECT_FALSE(m_labels[0]->IsEditing());
  EXPECT_EQ(m_models[0].Value(), 42);
  EXPECT_EQ(m_labels[0]->text(), "42");
  EXPECT_EQ(CaptureNumEdit()->Associate(), nullptr);

  // The end of the chain: Tab commits and nothing else starts.
  click(m_labels[2]);
  CaptureNumEdit()->setText("5");
  key(Qt::Key_Tab);
  EXPECT_EQ(m_models[2].Value(), 5);
  EXPECT_FALSE(CaptureNumEdit()->isVisible());
}

TEST_F(NumLabelEdits, EnterAndAClickOutsideCommitAFocusLossRestores) {
  click(m_labels[1]);
  CaptureNumEdit()->setText("77");
  key(Qt::Key_Return);
  EXPECT_EQ(CaptureNumEdit()->EditResult(), 1);
  EXPECT_EQ(m_models[1].Value(), 77);

  click(m_labels[1]);
  EXPECT_EQ(CaptureNumEdit()->EditResult(), 0);
  CaptureNumEdit()->setText("12");
  click(m_other);
  EXPECT_EQ(m_models[1].Value(), 12);
  EXPECT_EQ(m_other->presses, 1);  // the press still acts

  click(m_labels[1]);
  CaptureNumEdit()->setText("13");
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(CaptureNumEdit(), &out);
  EXPECT_FALSE(m_labels[1]->IsEditing());
  // The 13 had already been typed, but a focus loss goes back to the last committed value, 12 from
  // the click outside.
  EXPECT_EQ(m_models[1].Value(), 12);
}

TEST_F(NumLabelEdits, NoModelOrReadOnlyStartsNothing) {
  m_labels[0]->SetAssociate(nullptr);
  click(m_labels[0]);
  EXPECT_FALSE(m_labels[0]->IsEditing());
  m_labels[1]->SetReadOnly(true);
  click(m_labels[1]);
  EXPECT_FALSE(m_labels[1]->IsEditing());
  // The same label starts an edit once the flag is cleared, so the flag alone had stopped it.
  m_labels[1]->SetReadOnly(false);
  click(m_labels[1]);
  EXPECT_TRUE(m_labels[1]->IsEditing());
  // Closes the edit, as the shared editor lives on after this test.
  key(Qt::Key_Escape);
}

TEST_F(NumLabelEdits, HoverShowsTheIBeamAndLeavingRestoresTheCursor) {
  TNumLabelEdit* l = m_labels[0];
  // A cursor other than the default shows that leaving restores the label's own cursor and does
  // not just reset it.
  l->setCursor(Qt::PointingHandCursor);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(l->mapToGlobal(QPoint(2, 2))));
  QCoreApplication::sendEvent(l, &enter);
  EXPECT_EQ(l->cursor().shape(), Qt::IBeamCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(l, &leave);
  EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(NumLabelEdits, PaintsWhiteInsideAGrayFrame) {
  m_form.setPalette(test::fixedPalette());
  TNumLabelEdit* l = m_labels[0];
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QImage img = l->grab().toImage();
  const QColor gray = test::fixedPalette().color(QPalette::Disabled, QPalette::Text);
  EXPECT_EQ(img.pixelColor(0, 0), gray);
  EXPECT_EQ(img.pixelColor(39, 15), gray);
  EXPECT_EQ(img.pixelColor(20, 0), gray);
  EXPECT_EQ(img.pixelColor(2, 8), QColor(Qt::white));  // the value is drawn at the right
}

}  // namespace
}  // namespace vg::ui
