// Base forms, the popup base with its handler takeover and closing rules, and hover tests.
#include "ui/baseForms.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "ui/uiClock.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

using platform::qt::AppEventFilter;
using platform::qt::AppMessage;

// The stepped clock stands still unless a test moves it. It is not set back between tests, so
// tests may rely on differences, not on its absolute value.
Cardinal g_now = 5000;
Cardinal steppedClock() { return g_now; }

// Each test gets an unshown 100 x 60 popup, counters behind the application's handlers, and
// m_other as the receiver of mouse and key input. Nothing is sent to the popup itself: it has to
// react through the handlers it puts into the shared AppEventFilter.
class Popups : public ::testing::Test {
 public:
  static void SetUpTestSuite() { test::uiApp(); }
  void SetUp() override {
    test::uiApp();
    // The previous time source is kept so that TearDown can put it back; otherwise later suites
    // would run on a clock that stands still.
    m_oldClock = setTimeSource(steppedClock);
    auto& f = AppEventFilter::instance();
    // The application's own handlers, marked so that a test can see which ones are in force.
    f.setMessageHandler([this](const AppMessage& msg, bool&) {
      if (msg.event->type() == QEvent::MouseButtonPress) ++m_appMessages;
    });
    f.setShortCutHandler([this](QKeyEvent*, bool&) { ++m_appShortCuts; });
    f.setDeactivateHandler([this](QObject*) { ++m_appDeactivates; });
    m_popup.resize(100, 60);
    // The result is read during the callback, and each close adds one entry, so the vector shows
    // both how often the popup closed and with what.
    m_popup.SetOnPopupClose(
        [this](TPopupBaseForm* p) { m_closedWith.push_back(p->PopupResult()); });
  }
  void TearDown() override {
    // The handlers capture this fixture, while the filter is a shared instance that outlives it.
    // They must be cleared here, or a later event would call into a destroyed object.
    auto& f = AppEventFilter::instance();
    f.setMessageHandler({});
    f.setShortCutHandler({});
    f.setDeactivateHandler({});
    setTimeSource(m_oldClock);
  }
  // Input as the window system delivers it, each event a new one.
  void press(QPoint global, Qt::MouseButton b = Qt::LeftButton) {
    // The local point is the same for every press; the global point is what tells a press inside
    // the popup from one outside.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(global), b, b, Qt::NoModifier);
    // The rising stamp keeps two otherwise equal presses apart.
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(&m_other, &e);
  }
  void release(Qt::MouseButton b = Qt::LeftButton) {
    // No button is left down after this release, and its point lies far from a popup opened at 10,
    // 10.
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(900, 900), b, Qt::NoButton,
                  Qt::NoModifier);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(&m_other, &e);
  }
  void key(int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(&m_other, &e);
  }
  bool shortcutSwallowed() {
    QKeyEvent e(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    // Qt creates events accepted. Clearing the flag first means that an accepted event afterwards
    // was taken by a handler on the way.
    e.ignore();
    QCoreApplication::sendEvent(&m_other, &e);
    return e.isAccepted();
  }
  void deactivate() {
    // Sent to the application object, where Qt reports this event, so the handlers run at once
    // without a real window switch.
    QEvent e(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
  }
  // The frame of a top-level window is in screen coordinates, as press() needs. Call it after
  // ShowPopUp, which sets the position.
  QPoint inside() const { return m_popup.frameGeometry().center(); }

  TPopupBaseForm m_popup;
  QWidget m_other;
  std::vector<Integer> m_closedWith;
  int m_appMessages = 0, m_appShortCuts = 0, m_appDeactivates = 0;
  unsigned long m_stamp = 0;
  TimeSource m_oldClock = nullptr;
};

// An outside press, Space, Tab and Enter close with 1, Esc with 2. A modal dialog holds back the
// Esc but not the outside press.
TEST_F(Popups, PressesAndKeys) {
  struct Case {
    const char* what;
    std::function<void(Popups&)> act;
    bool modal;
    bool closes;
    // Compared only when closes is true; the 0 in the other rows is a filler.
    Integer result;
  };
  const Case cases[] = {
      {"press outside",
       [](Popups& t) {
         t.press({900, 500});
       },
       false, true, 1},
      {"right press outside",
       [](Popups& t) {
         t.press({900, 500}, Qt::RightButton);
       },
       false, true, 1},
      {"press inside", [](Popups& t) { t.press(t.inside()); }, false, false, 0},
      {"press outside, modal up",
       [](Popups& t) {
         t.press({900, 500});
       },
       true, true, 1},
      {"Esc", [](Popups& t) { t.key(Qt::Key_Escape); }, false, true, 2},
      {"Space", [](Popups& t) { t.key(Qt::Key_Space); }, false, true, 1},
      {"Tab", [](Popups& t) { t.key(Qt::Key_Tab); }, false, true, 1},
      {"Enter", [](Popups& t) { t.key(Qt::Key_Return); }, false, true, 1},
      {"a letter", [](Popups& t) { t.key(Qt::Key_A); }, false, false, 0},
      {"Esc, modal up", [](Popups& t) { t.key(Qt::Key_Escape); }, true, false, 0},
  };
  for (const Case& c : cases) {
    // The closing call at the end of the previous row may have added an entry of its own.
    m_closedWith.clear();
    QDialog modal;
    if (c.modal) modal.open();
    m_popup.ShowPopUp(10, 10, nullptr);
    // Must stop the test here: a popup that never opened would pass for one that closed.
    ASSERT_TRUE(m_popup.IsDown());
    c.act(*this);
    EXPECT_EQ(!m_popup.IsDown(), c.closes) << c.what;
    if (c.closes) {
      // Comparing the whole vector also proves that the close callback ran exactly once.
      EXPECT_EQ(m_closedWith, std::vector<Integer>{c.result}) << c.what;
    }
    // Takes down the popup in the rows that leave it open, so that the next ShowPopUp is not
    // ignored.
    m_popup.ClosePopUp();
    if (c.modal) modal.close();
  }
}

TEST_F(Popups, ShownPopupIgnoresShowAndSwallowsShortcuts) {
  m_popup.ShowPopUp(40, 50, nullptr);
  const QRect at = m_popup.geometry();
  // A second show must neither move the popup nor take over the handlers again, which would save
  // the popup's own as the previous ones.
  m_popup.ShowPopUp(200, 200, nullptr);
  EXPECT_EQ(m_popup.geometry(), at);
  EXPECT_TRUE(shortcutSwallowed());
  {
    // Opened after the popup, so the modal state has to be looked up when the key arrives, not
    // when the popup is shown.
    QDialog modal;
    modal.open();
    EXPECT_FALSE(shortcutSwallowed());  // shortcuts pass while a modal dialog is up
    modal.close();
  }
  m_popup.SetPopupResult(1);
  m_popup.ClosePopUp();
  EXPECT_FALSE(shortcutSwallowed());
  EXPECT_GT(m_appShortCuts, 0);  // the application's handler is back
}

TEST_F(Popups, DragToClose) {
  struct Case {
    Cardinal held;
    bool closes;
  };
  // 999 and 1000 straddle the limit: a release after exactly 1000 already closes.
  for (const Case& c : {Case{999, false}, Case{1000, true}, Case{4000, true}}) {
    m_closedWith.clear();
    // Needed in every round, because a release that comes too early clears the flag.
    m_popup.SetDragClose(true);
    m_popup.ShowPopUp(10, 10, nullptr);
    // The clock moves only between show and release, so the measured time is exactly held: shown
    // at 5000, released at 6000 for a held time of 1000.
    g_now += c.held;
    release();
    EXPECT_EQ(!m_popup.IsDown(), c.closes) << c.held;
    if (!c.closes) {
      // Disarmed: a later release closes nothing, however late.
      EXPECT_FALSE(m_popup.DragClose());
      // Well over the limit, so a popup that was still armed would close here.
      g_now += 5000;
      release();
      EXPECT_TRUE(m_popup.IsDown());
      m_popup.ClosePopUp();
    } else {
      EXPECT_EQ(m_closedWith, std::vector<Integer>{1});
    }
  }
}

TEST_F(Popups, DeactivationAndHandlersRestored) {
  m_popup.ShowPopUp(10, 10, nullptr);
  const int messagesBefore = m_appMessages;
  // Pressed inside, so the popup stays up and the deactivation below is what closes it.
  press(inside());
  EXPECT_EQ(m_appMessages, messagesBefore);  // the popup has the handler now
  deactivate();
  EXPECT_FALSE(m_popup.IsDown());
  EXPECT_EQ(m_closedWith, std::vector<Integer>{1});
  EXPECT_EQ(m_appDeactivates, 1);  // the previous handler ran once
  // The popup is down, so this press must reach the application's handler again.
  press({900, 500});
  EXPECT_EQ(m_appMessages, messagesBefore + 1);
  // Closing a popup that is not shown leaves the application's handlers alone.
  m_popup.ClosePopUp();
  // A needless close that put back empty or outdated handlers would leave the count at 1.
  deactivate();
  EXPECT_EQ(m_appDeactivates, 2);
  // Deactivation under a modal dialog does not close.
  m_popup.ShowPopUp(10, 10, nullptr);
  {
    QDialog modal;
    modal.open();
    deactivate();
    EXPECT_TRUE(m_popup.IsDown());
    modal.close();
  }
  m_popup.ClosePopUp();
}

TEST(Dialogs, ModeAndOK) {
  test::uiApp();
  TDialogBaseForm dlg;
  EXPECT_EQ(dlg.DialogMode(), dmOKCancel);
  EXPECT_EQ(dlg.ButtonOK->geometry(), QRect(216, 8, 88, 20));
  EXPECT_EQ(dlg.ButtonCancel->geometry(), QRect(216, 40, 88, 20));
  EXPECT_EQ(dlg.ButtonCancel->text(), QString::fromUtf8("キャンセル"));
  dlg.show();
  EXPECT_FALSE(dlg.ButtonCancel->isHidden());
  dlg.SetDialogMode(dmOK);
  EXPECT_TRUE(dlg.ButtonCancel->isHidden());
  // open() sets the result to 0, which is Rejected, so the Accepted below can only come from the
  // Esc.
  dlg.open();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dlg, &esc);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);  // Esc accepts without a Cancel button
  dlg.SetDialogMode(dmOKCancel);
  EXPECT_FALSE(dlg.ButtonCancel->isHidden());
  // The first Esc closed the dialog, so it has to be opened again to receive the second.
  dlg.open();
  QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dlg, &esc2);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// An edit that commits its text when it loses the focus, as the numeric edit does.
struct CommittingEdit : QLineEdit {
  using QLineEdit::QLineEdit;
  // Not owned. It must be set before the edit can lose the focus, since focusOutEvent uses it
  // without a null check.
  std::vector<std::string>* order = nullptr;
  void focusOutEvent(QFocusEvent* e) override {
    order->push_back("commit");
    QLineEdit::focusOutEvent(e);
  }
};

TEST(Dialogs, OKCommitsTheFocusedEditFirst) {
  test::uiApp();
  TDialogBaseForm dlg;
  auto* edit = new CommittingEdit(&dlg);
  std::vector<std::string> order;
  edit->order = &order;
  QObject::connect(&dlg, &QDialog::accepted, [&] { order.push_back("accepted"); });
  dlg.show();
  // A widget gets the focus only in the active window, and the activation may still be waiting in
  // the event queue; hence the processEvents below.
  QApplication::setActiveWindow(&dlg);
  edit->setFocus();
  QApplication::processEvents();
  // Without the focus there would be no focus-out, and so no commit to observe.
  ASSERT_TRUE(edit->hasFocus());
  // click() does not move the focus by itself, unlike a mouse click on a button that takes focus.
  // The commit must therefore come from the dialog's own OK handling.
  dlg.ButtonOK->click();
  EXPECT_EQ(order, (std::vector<std::string>{"commit", "accepted"}));
}

// A control that counts the leave events it is sent.
struct Hovering : QWidget {
  using QWidget::QWidget;
  int leaves = 0;
  // Counting in event() catches a Leave sent directly, without any real mouse movement; the event
  // then goes on to QWidget as usual.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Leave) ++leaves;
    return QWidget::event(e);
  }
};

TEST(Hover, ExclusiveAndBlockedByCapture) {
  test::uiApp();
  QWidget parent;
  auto* a = new Hovering(&parent);
  auto* b = new Hovering(&parent);
  auto* c = new Hovering(&parent);
  parent.show();
  // Hovering one control tells its siblings to leave but not the control itself.
  EXPECT_TRUE(BeginControlHover(b));
  EXPECT_EQ(a->leaves, 1);
  EXPECT_EQ(b->leaves, 0);
  EXPECT_EQ(c->leaves, 1);
  // This flag alone refuses both kinds of hover, while the control is still enabled and visible.
  SetNoStdEvents(c, true);
  EXPECT_FALSE(BeginControlHover(c));
  EXPECT_FALSE(CanGraphicHover(c));
  c->setEnabled(true);
  SetNoStdEvents(c, false);
  a->grabMouse();
  EXPECT_FALSE(BeginControlHover(b));  // a capture blocks control hover
  EXPECT_EQ(a->leaves, 1);             // and nobody is told to leave
  EXPECT_TRUE(BeginGraphicHover(b));   // graphic hover ignores the capture
  EXPECT_EQ(a->leaves, 2);
  a->releaseMouse();
  // The capture is released first, so the refusal below is due to the disabled state alone.
  b->setEnabled(false);
  EXPECT_FALSE(CanControlHover(b));
}

}  // namespace
}  // namespace vg::ui
