// Popup value controls: the track popup on a model (drag, Esc, presses outside, placement), the
// value field with its in-place typing, read-only and inactive states, and the up-down repeat.
#include "ui/numPopup.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

// Drives popup value controls with synthesized mouse and key events and a clock that moves only
// when a test changes g_popupNow. The fixture installs that clock, gives the shared model 50 in
// 0..100 and shows two windows: one holds the controls, the other receives the events from
// outside. A press opens a popup or the in-place editor, a drag changes the model at once, and the
// way of closing decides whether the new value stays. Held times and repeats need the clock
// advanced first, followed by a release or runDueTimers.
Cardinal g_popupNow = 10000;
Cardinal popupClock() { return g_popupNow; }

class NumPopups : public ::testing::Test {
 public:
  static void SetUpTestSuite() { test::uiApp(); }
  // The in-place editor is shared and reached through a free function, not owned by a fixture, so
  // it is freed once after the last test.
  static void TearDownTestSuite() { FreeCaptureEditors(); }
  void SetUp() override {
    m_oldClock = setTimeSource(popupClock);
    m_model.SetValues(nullptr, 50, 0, 100);
    m_form.setGeometry(200, 200, 300, 120);
    m_other.setGeometry(600, 400, 40, 40);
    m_form.show();
    m_other.show();
  }
  void TearDown() override {
    // No event loop runs here, so objects released with deleteLater would stay queued; they are
    // destroyed before the clock is put back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setTimeSource(m_oldClock);
  }
  // button is the one that caused the event, buttons the ones held after it; a release therefore
  // passes NoButton for the latter. The global position is worked out from the widget, so local
  // and screen coordinates agree.
  void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
            Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons,
                  Qt::NoModifier);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(w, &e);
  }
  void press(QWidget* w, QPoint local) { send(w, QEvent::MouseButtonPress, local, Qt::LeftButton); }
  void release(QWidget* w, QPoint local) {
    send(w, QEvent::MouseButtonRelease, local, Qt::NoButton);
  }
  void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(w, &e);
  }
  // Drags the open popup's bar to its right end (a horizontal bar).
  void dragToEnd(TCustomNumPopupButton& b) {
    TGraphicTrackbar* bar = b.PopupForm()->TrackBar();
    send(bar, QEvent::MouseMove, {bar->width() - 1, 5}, Qt::LeftButton, Qt::NoButton);
  }

  // Declared before the windows, so it is destroyed after them. Controls local to a test go
  // earlier still.
  TNumMngr m_model;
  QWidget m_form;
  QWidget m_other;
  unsigned long m_stamp = 0;
  TimeSource m_oldClock = nullptr;
};

TEST_F(NumPopups, EscAfterDraggingRestoresAPressOutsideKeeps) {
  TNumPopupButton b(&m_form);
  b.move(20, 20);
  b.show();
  b.SetAssociate(&m_model);
  std::vector<Single> closed;
  b.SetOnPopupClose([&](QObject*) { closed.push_back(m_model.Value()); });
  EXPECT_EQ(b.Status(), nudNone);

  press(&b, {5, 5});
  ASSERT_NE(b.PopupForm(), nullptr);
  EXPECT_EQ(b.Status(), nudPushed);
  dragToEnd(b);
  EXPECT_EQ(m_model.Value(), 100);
  // Esc goes to the other window and must still close the popup, so closing does not depend on
  // which widget gets the key.
  key(&m_other, Qt::Key_Escape);
  EXPECT_EQ(b.PopupForm(), nullptr);
  EXPECT_EQ(m_model.Value(), 50);
  // The handler records the model's value at closing time: 50 shows that the old value is restored
  // before OnPopupClose runs.
  EXPECT_EQ(closed, std::vector<Single>{50});
  // Destroys what the first round left for deferred deletion before the second popup opens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  press(&b, {5, 5});
  ASSERT_NE(b.PopupForm(), nullptr);
  dragToEnd(b);
  press(&m_other, {5, 5});
  EXPECT_EQ(b.PopupForm(), nullptr);
  EXPECT_EQ(m_model.Value(), 100);
  EXPECT_EQ(b.Status(), nudNone);
}

TEST_F(NumPopups, DragOpenClosesOnAReleaseAfterASecond) {
  TNumPopupButton b(&m_form);
  b.move(20, 20);
  b.show();
  b.SetAssociate(&m_model);
  // The limit is inclusive: a release after 999 ms leaves the popup open, one after 1000 ms closes
  // it.
  for (Cardinal held : {999u, 1000u}) {
    press(&b, {5, 5});
    ASSERT_NE(b.PopupForm(), nullptr);
    dragToEnd(b);
    g_popupNow += held;
    release(b.PopupForm()->TrackBar(), {5, 5});
    EXPECT_EQ(b.PopupForm() == nullptr, held >= 1000) << held;
    // After 999 ms the popup is still there and is closed with Return, so the next pass can open a
    // new one.
    if (b.PopupForm() != nullptr) key(&m_other, Qt::Key_Return);
    EXPECT_EQ(m_model.Value(), 100);  // both ways of closing keep the value
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Back to 50, or the next drag to 100 would change nothing and prove nothing.
    m_model.SetValue(50);
  }
}

TEST_F(NumPopups, VerticalPopupPutsTheThumbUnderThePointer) {
  TNumPopupButton b(&m_form);
  b.setGeometry(20, 40, 16, 16);
  b.show();
  b.SetAssociate(&m_model);
  b.SetOrientation(gtVertical);
  struct Case {
    Single value;
    Integer above;
  };
  // The popup is 119 high. The thumb's centre lies 8 rows below the top at the maximum and 110
  // below it at the minimum, so the form is shifted up by that much to meet the pointer.
  for (const Case& c : {Case{100, 8}, Case{0, 110}}) {
    m_model.SetValue(c.value);
    press(&b, {5, 6});
    ASSERT_NE(b.PopupForm(), nullptr);
    // The height comes from the pressed point, but the left edge is always 2 pixels inside the
    // button, not at the pressed x of 5.
    const QPoint anchor = b.mapToGlobal(QPoint(2, 6));
    EXPECT_EQ(b.PopupForm()->geometry().top(), anchor.y() - c.above) << c.value;
    EXPECT_EQ(b.PopupForm()->geometry().left(), anchor.x());
    EXPECT_EQ(b.PopupForm()->size(), QSize(24, 119));
    key(&m_other, Qt::Key_Return);
  }
}

TEST_F(NumPopups, HorizontalPopupOpensBelowElseAbove) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget holder;  // a window of its own, to be placed anywhere on the screen
  holder.setGeometry(100, 100, 40, 40);
  TNumPopupButton b(&holder);
  b.SetAssociate(&m_model);
  holder.show();
  b.show();
  press(&b, {5, 5});
  ASSERT_NE(b.PopupForm(), nullptr);
  // The popup's top touches the lower edge of the 16-pixel button.
  EXPECT_EQ(b.PopupForm()->geometry().top(), b.mapToGlobal(QPoint(0, 16)).y());
  EXPECT_EQ(b.PopupForm()->size(), QSize(119, 24));
  key(&m_other, Qt::Key_Return);

  // Only a few rows remain below the button now, too few for the 24 rows of the popup.
  holder.move(100, screen.bottom() - 20);
  press(&b, {5, 5});
  ASSERT_NE(b.PopupForm(), nullptr);
  // QRect::bottom() is the last row inside, so 1 is added to get the edge that touches the
  // button's top.
  EXPECT_EQ(b.PopupForm()->geometry().bottom() + 1, b.mapToGlobal(QPoint(0, 0)).y());
  key(&m_other, Qt::Key_Return);
}

TEST_F(NumPopups, ReadOnlyDisabledAndModelless) {
  TNumPopupButton b(&m_form);
  b.move(20, 20);
  b.show();
  EXPECT_EQ(b.Status(), nudInactive);  // no model
  b.SetAssociate(&m_model);
  EXPECT_EQ(b.Status(), nudNone);
  b.setEnabled(false);
  EXPECT_EQ(b.Status(), nudInactive);
  b.setEnabled(true);
  b.SetReadOnly(true);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(b.mapToGlobal(QPoint(2, 2))));
  QCoreApplication::sendEvent(&b, &enter);
  // Read-only differs from inactive: the status stays nudNone, but neither hovering nor pressing
  // has an effect.
  EXPECT_EQ(b.Status(), nudNone);  // no hover
  press(&b, {5, 5});
  EXPECT_EQ(b.PopupForm(), nullptr);
  b.SetReadOnly(false);
  QCoreApplication::sendEvent(&b, &enter);
  EXPECT_EQ(b.Status(), nudHot);
}

TEST_F(NumPopups, ValueFieldTypesInPlaceOverTheValuePartOnly) {
  TNumLabelEditPopup a(&m_form), next(&m_form);
  a.setGeometry(20, 20, 60, 20);
  next.setGeometry(100, 20, 60, 20);
  a.show();
  next.show();
  TNumMngr other;
  other.SetValue(3);
  a.SetAssociate(&m_model);
  next.SetAssociate(&other);
  a.SetTabNext(&next);
  // TRect holds edges, not sizes. With a border of 2 and a button 16 wide, the value part of the
  // 60-wide field ends at 60 - 2 - 16 = 42.
  EXPECT_EQ(a.LabelRect(), (TRect{2, 2, 42, 18}));
  EXPECT_EQ(a.ButtonRect(), (TRect{42, 2, 58, 18}));
  EXPECT_EQ(a.Text(), "50");

  press(&a, {10, 10});
  ASSERT_TRUE(CaptureNumEdit()->isVisible());
  EXPECT_EQ(a.PopupForm(), nullptr);
  // QRect takes a width and height: the value part, 40 by 16, moved by the field's position of 20,
  // 20 in the form.
  EXPECT_EQ(CaptureNumEdit()->geometry(), QRect(22, 22, 40, 16));
  CaptureNumEdit()->setText("80");
  // Typing reaches the model at once, so Esc has to put the 50 from before the edit back.
  EXPECT_EQ(m_model.Value(), 80);
  key(CaptureNumEdit(), Qt::Key_Escape);
  EXPECT_EQ(m_model.Value(), 50);
  EXPECT_EQ(a.Text(), "50");

  press(&a, {10, 10});
  CaptureNumEdit()->setText("81");
  // Tab keeps 81 and moves on to the control given by SetTabNext. The same editor is used again,
  // now attached to that control's model.
  key(CaptureNumEdit(), Qt::Key_Tab);
  EXPECT_EQ(m_model.Value(), 81);
  ASSERT_TRUE(CaptureNumEdit()->isVisible());
  EXPECT_EQ(CaptureNumEdit()->Associate(), &other);
  key(CaptureNumEdit(), Qt::Key_Escape);

  // The arrow opens the popup instead.
  press(&a, {50, 10});
  EXPECT_NE(a.PopupForm(), nullptr);
  EXPECT_FALSE(CaptureNumEdit()->isVisible());
  key(&m_other, Qt::Key_Escape);
  EXPECT_EQ(a.PopupForm(), nullptr);
}

TEST_F(NumPopups, UpDownRepeatsEvery100MsAndStopsAtTheMaximum) {
  // Starting at the minimum leaves the down half inactive from the outset.
  m_model.SetValues(nullptr, 0, 0, 3);
  TNumUpDown u(&m_form);
  u.setGeometry(20, 20, 16, 16);
  u.show();
  u.SetAssociate(&m_model);
  EXPECT_EQ(u.NextStatus(), nudNone);
  EXPECT_EQ(u.PrevStatus(), nudInactive);
  // The upper half steps up and the lower half down. The first step comes with the press itself,
  // before any timer.
  press(&u, {8, 2});
  EXPECT_EQ(m_model.Value(), 1);
  EXPECT_EQ(u.NextStatus(), nudPushed);
  g_popupNow += 99;
  runDueTimers();
  EXPECT_EQ(m_model.Value(), 1);
  g_popupNow += 1;
  runDueTimers();
  EXPECT_EQ(m_model.Value(), 2);
  // Two intervals have passed, but only one step is left before the maximum of 3; there the
  // pressed half turns inactive.
  g_popupNow += 200;
  runDueTimers();
  EXPECT_EQ(m_model.Value(), 3);
  EXPECT_EQ(u.NextStatus(), nudInactive);
  release(&u, {8, 2});
  g_popupNow += 500;
  runDueTimers();
  EXPECT_EQ(m_model.Value(), 3);

  // A press on the lower half steps down from 3 to 2 at once, and 100 ms later the repeat gives 1.
  press(&u, {8, 12});
  EXPECT_EQ(m_model.Value(), 2);
  g_popupNow += 100;
  runDueTimers();
  EXPECT_EQ(m_model.Value(), 1);
  release(&u, {8, 12});
}

}  // namespace
}  // namespace vg::ui
