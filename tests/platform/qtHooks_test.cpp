// The Qt platform hooks: key state followed through the application event filter, cursors.
#include "platform/qt/qtHooks.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/qt/qtAppFilter.h"

namespace vg::platform::qt {
namespace {

class QtHooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt allows one application object per process, so an existing one is reused. The platform
    // variable must be set before construction, which is when Qt picks its platform plugin.
    if (QGuiApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      // Static because QGuiApplication keeps referring to argc and argv for as long as it lives,
      // well past this function.
      static int argc = 1;
      static char arg0[] = "qtHooks_test";
      static char* argv[] = {arg0, nullptr};
      new QGuiApplication(argc, argv);
    }
    AppEventFilter::instance();
    installHooks(qtHooks());
  }
  static void TearDownTestSuite() { installHooks(defaultHooks()); }

  // sendEvent is synchronous and passes through the application's event filters before the target,
  // so the key state can be checked as soon as this returns. The target itself needs no key
  // handling.
  void key(QEvent::Type type, int qtKey, bool autoRepeat = false) {
    QKeyEvent e(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&m_target, &e);
  }
  QObject m_target;
};

TEST_F(QtHooks, KeyStateFollowsPressesAndReleases) {
  struct Step {
    QEvent::Type type;
    int qtKey;
    int vk;
    bool downAfter;
  };
  const Step steps[] = {
      {QEvent::KeyPress, Qt::Key_Space, kVkSpace, true},
      {QEvent::KeyPress, Qt::Key_A, 0x41, true},
      {QEvent::KeyRelease, Qt::Key_Space, kVkSpace, false},
      {QEvent::KeyPress, Qt::Key_Control, kVkControl, true},
      {QEvent::KeyPress, Qt::Key_F5, 0x74, true},
      {QEvent::KeyRelease, Qt::Key_A, 0x41, false},
      {QEvent::KeyRelease, Qt::Key_Control, kVkControl, false},
  };
  // State accumulates over the steps. F5 is pressed but not released in the table, so 0x74 is
  // still held after the loop, while 0x42 was never pressed.
  for (const Step& s : steps) {
    key(s.type, s.qtKey);
    EXPECT_EQ(hooks().isKeyDown(s.vk), s.downAfter) << s.qtKey;
  }
  EXPECT_TRUE(hooks().isKeyDown(0x74));
  EXPECT_FALSE(hooks().isKeyDown(0x42));
  // An auto-repeated release does not end the hold; deactivation forgets every key.
  key(QEvent::KeyRelease, Qt::Key_F5, true);
  EXPECT_TRUE(hooks().isKeyDown(0x74));
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(&m_target, &deactivate);
  EXPECT_FALSE(hooks().isKeyDown(0x74));
  EXPECT_FALSE(hooks().isKeyDown(kVkLButton));
}

// A modifier whose release the program never saw (a dialog's window took it) is not held
// after a press that carries no modifiers; one the press carries is held.
TEST_F(QtHooks, APressTellsWhichModifiersAreHeld) {
  key(QEvent::KeyPress, Qt::Key_Control);
  key(QEvent::KeyPress, Qt::Key_Shift);
  ASSERT_TRUE(hooks().isKeyDown(kVkControl));
  quint64 time = 1000;
  auto press = [&](Qt::KeyboardModifiers mods) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                  Qt::LeftButton, mods);
    e.setTimestamp(++time);  // each press its own event
    QCoreApplication::sendEvent(&m_target, &e);
  };
  press(Qt::NoModifier);
  EXPECT_FALSE(hooks().isKeyDown(kVkControl));
  EXPECT_FALSE(hooks().isKeyDown(kVkShift));
  // No Alt key event was sent: the modifiers carried by the mouse press alone mark Alt and Shift
  // as held, and Control stays up.
  press(Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(hooks().isKeyDown(kVkMenu));
  EXPECT_TRUE(hooks().isKeyDown(kVkShift));
  EXPECT_FALSE(hooks().isKeyDown(kVkControl));
  // Key state outlives a single test, so a press without modifiers lets go of Alt and Shift before
  // the next one.
  press(Qt::NoModifier);
}

// Letters and digits map to their ASCII codes, and function keys count up from F1 at 0x70, so F24
// is 0x70 + 23 = 0x87. A shifted character such as the colon gives the code of the physical key it
// shares, and an unknown key gives 0.
TEST_F(QtHooks, VirtualKeysOfQtKeys) {
  struct Case {
    int qtKey, vk;
  };
  for (const Case& c :
       {Case{Qt::Key_Z, 0x5A}, Case{Qt::Key_0, 0x30}, Case{Qt::Key_Escape, 0x1B},
        Case{Qt::Key_Left, 0x25}, Case{Qt::Key_Shift, kVkShift}, Case{Qt::Key_Alt, kVkMenu},
        Case{Qt::Key_F24, 0x87}, Case{Qt::Key_Colon, 0xBA}, Case{Qt::Key_QuoteDbl, 0xDE},
        Case{Qt::Key_Asterisk, 0x6A}, Case{Qt::Key_unknown, 0}}) {
    EXPECT_EQ(virtualKeyOf(c.qtKey), c.vk) << c.qtKey;
  }
}

// Each set returns a handle to the cursor it replaced, with 0 standing for no override. Handing
// the handles back in reverse order goes from cross to wait, then to no override at all.
TEST_F(QtHooks, CursorsRestore) {
  const CursorHandle before = hooks().setCursorById(kCursorWait);
  EXPECT_EQ(before, 0u);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  const CursorHandle wait = hooks().setCursorById(kCursorCross);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  hooks().setCursor(wait);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  hooks().setCursor(before);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vg::platform::qt
