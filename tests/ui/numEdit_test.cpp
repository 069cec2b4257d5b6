// Numeric edits and labels over a value model: display, typing, steps and the decimal comma.
#include "ui/numEdit.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <vector>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

// Sends synthesized key, wheel and focus events to numeric edits and checks that they, the labels
// and a shared TNumMngr stay in step. Data goes both ways: a model change refreshes the attached
// controls, and typed text goes into the model and from there to the other controls. The fixture
// creates the application before a test builds its widgets. It also pins the decimal separator,
// which is global state, so TearDown resets it with a null QChar.
class NumEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    test::uiApp();
    setUiDecimalSeparator('.');
  }
  void TearDown() override { setUiDecimalSeparator(QChar()); }
  static void type(QWidget* w, const QString& text) {
    // Each character is its own key press with key code 0, so only the event's text says what was
    // typed. sendEvent delivers at once, so a check can follow without an event loop.
    for (const QChar ch : text) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(w, &e);
    }
  }
  static void keyDown(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
  }
  static void focusOut(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut);
    QCoreApplication::sendEvent(w, &e);
  }
};

// Without SetKeepsFraction the shown text is read back into the model: 12.7 is displayed as "13",
// and 13 then replaces 12.7 in the model, the label and OnChange.
TEST_F(NumEdits, RoundedDisplayFeedsBack) {
  TNumMngr m;
  TNumEdit edit;
  TNumLabel label;
  Single seen = -1;
  m.SetOnChange([&](TNumMngr* s) { seen = s->Value(); });
  edit.SetAssociate(&m);
  label.SetAssociate(&m);
  m.SetValue(12.7f);
  EXPECT_EQ(edit.text(), "13");
  EXPECT_EQ(m.Value(), 13);
  EXPECT_EQ(label.text(), "13");
  EXPECT_EQ(seen, 13);
}

TEST_F(NumEdits, KeptFractionIsNotReadBack) {
  TNumMngr m;
  // The minimum has to be below zero, or -45.4 would be clamped before the display is tested.
  m.SetValueMin(-100);
  m.SetValueMax(100);
  TNumEdit edit;
  edit.SetKeepsFraction(true);
  TNumLabel label;
  std::vector<Single> seen;
  m.SetOnChange([&](TNumMngr* s) { seen.push_back(s->Value()); });
  edit.SetAssociate(&m);
  label.SetAssociate(&m);
  m.SetValue(-45.4f);
  EXPECT_EQ(edit.text(), "-45");
  EXPECT_EQ(label.text(), "-45");
  EXPECT_EQ(m.Value(), -45.4f);
  // Exactly one notification: reading the rounded text back would add a second entry of -45.
  EXPECT_EQ(seen, std::vector<Single>{-45.4f});
  // A new pattern, a new associate and a focus loss over the shown text keep it too.
  edit.SetFormatString("%1.2f");
  EXPECT_EQ(edit.text(), "-45.40");
  edit.SetFormatString("%.0f");
  TNumEdit second;
  second.SetKeepsFraction(true);
  second.SetAssociate(&m);
  EXPECT_EQ(second.text(), "-45");
  focusOut(&edit);
  EXPECT_EQ(m.Value(), -45.4f);
  EXPECT_EQ(seen.size(), 1u);
  // Typing still goes into the model at once, and the others follow.
  edit.selectAll();
  // The selection makes the first character replace the old text. The model passes through 1
  // before it reaches 12, so only the last entry of seen is checked below.
  type(&edit, "12");
  EXPECT_EQ(m.Value(), 12);
  EXPECT_EQ(label.text(), "12");
  EXPECT_EQ(second.text(), "12");
  EXPECT_EQ(seen.back(), 12);
  // A focus loss over typed text that the pattern would show otherwise refreshes the edit.
  edit.selectAll();
  type(&edit, "7.6");
  EXPECT_EQ(m.Value(), 7.6f);
  // "%.0f" shows 7.6 as "8". The edit's text changes, but the model must keep 7.6.
  focusOut(&edit);
  EXPECT_EQ(edit.text(), "8");
  EXPECT_EQ(m.Value(), 7.6f);
}

TEST_F(NumEdits, TypedValuesClampElsewhereAtOnce) {
  TNumMngr m;
  TNumEdit edit;
  TNumLabel label;
  edit.SetAssociate(&m);
  label.SetAssociate(&m);
  edit.selectAll();
  // Only the last digit takes the number past 255, the upper limit this model starts with. The
  // label shows the clamped value while the edit keeps the raw text.
  type(&edit, "300");
  EXPECT_EQ(label.text(), "255");
  EXPECT_EQ(edit.text(), "300");  // as typed until the focus goes
  focusOut(&edit);
  EXPECT_EQ(edit.text(), "255");
  EXPECT_EQ(m.Value(), 255);
}

TEST_F(NumEdits, RefusedCharacters) {
  struct Case {
    Single min;
    QString typed, shown;
  };
  // A second separator is dropped while the digits after it stay, a minus is accepted only when
  // the minimum is below zero, and letters are dropped.
  for (const Case& c : {Case{0, "1.2.3", "1.23"}, Case{0, "-5", "5"}, Case{-10, "-5", "-5"},
                        Case{0, "4a7", "47"}}) {
    TNumMngr m;
    m.SetValueMin(c.min);
    TNumEdit edit;
    edit.SetFormatString("%1.2f");
    edit.SetAssociate(&m);
    // The edit already shows the model's value after SetAssociate, so it is emptied to keep that
    // text out of the result.
    edit.clear();
    type(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
  }
}

TEST_F(NumEdits, StepsByKeyAndWheel) {
  TNumMngr m;
  TNumEdit edit;
  edit.SetAssociate(&m);
  m.SetValue(20);
  // A key step is 1, or 10 with Shift: 20, 21, 31, 30.
  keyDown(&edit, Qt::Key_Up);
  EXPECT_EQ(m.Value(), 21);
  keyDown(&edit, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(m.Value(), 31);
  keyDown(&edit, Qt::Key_Down);
  EXPECT_EQ(m.Value(), 30);
  edit.selectAll();
  type(&edit, "50");  // typed text counts before the step
  keyDown(&edit, Qt::Key_Down);
  EXPECT_EQ(m.Value(), 49);
  // One wheel notch is an angle delta of 120. The buttons argument is the held state, which makes
  // the step ten-fold: 49 goes to 59, then to 58.
  const auto wheel = [&](int delta, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), buttons, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&edit, &e);
  };
  wheel(120, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(m.Value(), 59);  // ten-fold with the left button held
  wheel(-120, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(m.Value(), 58);  // Shift does not count for the wheel
  EXPECT_EQ(edit.text(), "58");
}

TEST_F(NumEdits, DecimalComma) {
  setUiDecimalSeparator(',');
  TNumMngr m;
  m.SetValueMax(10);
  TNumEdit edit;
  edit.SetFormatString("%1.1f");
  edit.SetAssociate(&m);
  m.SetValue(1.5f);
  EXPECT_EQ(edit.text(), "1,5");
  // This edit reads its text back, so 1.5 survives only if the comma is also understood when
  // parsing.
  EXPECT_FLOAT_EQ(m.Value(), 1.5f);
  edit.clear();
  type(&edit, "2,25");
  EXPECT_FLOAT_EQ(m.Value(), 2.25f);
  EXPECT_EQ(FormatNumber("%1.4g", 0.125f), "0,125");
  EXPECT_EQ(FormatNumber("%s", 1), "0");  // not a number pattern
  // A valid conversion followed by another one is refused too, so a good start of the pattern is
  // not enough.
  EXPECT_EQ(FormatNumber("%1.0f%n", 1), "0");
}

TEST_F(NumEdits, FreedModelEmptiesTheControls) {
  TNumEdit edit;
  TNumLabel label;
  {
    // The model lives in an inner scope so that it dies before its controls. They must then drop
    // their pointer to it and show "0" instead of the last value 9.
    TNumMngr m;
    m.SetValue(9);
    edit.SetAssociate(&m);
    label.SetAssociate(&m);
    EXPECT_EQ(label.text(), "9");
  }
  EXPECT_EQ(edit.Associate(), nullptr);
  EXPECT_EQ(edit.text(), "0");
  EXPECT_EQ(label.text(), "0");
}

}  // namespace
}  // namespace vg::ui
