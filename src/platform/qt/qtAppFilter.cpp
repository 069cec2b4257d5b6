#include "platform/qt/qtAppFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <cstring>

#include "platform/platform.h"

namespace vg::platform::qt {
namespace {

struct KeyRow {
  int qtKey;
  int vk;
};

// clang-format off
constexpr KeyRow kKeys[] = {
  {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09},
  {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, kVkShift},
  {Qt::Key_Control, kVkControl}, {Qt::Key_Alt, kVkMenu}, {Qt::Key_Pause, 0x13},
  {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, kVkSpace},
  {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24},
  {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28},
  {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
  {Qt::Key_Meta, 0x5B}, {Qt::Key_Menu, 0x5D},
  {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
  {Qt::Key_Asterisk, 0x6A},
  {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Plus, 0xBB}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Comma, 0xBC},
  {Qt::Key_Minus, 0xBD}, {Qt::Key_Period, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_QuoteLeft, 0xC0},
  {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
  {Qt::Key_Apostrophe, 0xDE},
  // The shifted symbols of the same keys.
  {Qt::Key_Colon, 0xBA}, {Qt::Key_Less, 0xBC}, {Qt::Key_Underscore, 0xBD},
  {Qt::Key_Greater, 0xBE}, {Qt::Key_Question, 0xBF}, {Qt::Key_AsciiTilde, 0xC0},
  {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Bar, 0xDC}, {Qt::Key_BraceRight, 0xDD},
  {Qt::Key_QuoteDbl, 0xDE},
};
// clang-format on

}  // namespace

int virtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const KeyRow& row : kKeys) {
    if (row.qtKey == qtKey) return row.vk;
  }
  return 0;
}

AppEventFilter& AppEventFilter::instance() {
  static AppEventFilter* filter = nullptr;
  if (filter == nullptr) {
    QCoreApplication* app = QCoreApplication::instance();
    filter = new AppEventFilter(app);
    app->installEventFilter(filter);
    QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
  }
  return *filter;
}

bool AppEventFilter::isTracked(int vk) const { return vk > 0 && vk < 256 && m_down[vk] != 0; }

void AppEventFilter::track(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat()) return;
      const int vk = virtualKeyOf(key->key());
      if (vk > 0 && vk < 256) m_down[vk] = event->type() == QEvent::KeyPress ? 1 : 0;
      return;
    }
    case QEvent::ApplicationDeactivate:
      // Releases made while another program has the keyboard are never seen.
      std::memset(m_down, 0, sizeof m_down);
      return;
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress: {
      // A release the program did not see (it went to a window a dialog blocked) leaves no
      // modifier held: a press carries the modifiers as they are.
      const Qt::KeyboardModifiers mods = static_cast<QInputEvent*>(event)->modifiers();
      m_down[kVkShift] = (mods & Qt::ShiftModifier) != 0;
      m_down[kVkControl] = (mods & Qt::ControlModifier) != 0;
      m_down[kVkMenu] = (mods & Qt::AltModifier) != 0;
      return;
    }
    default:
      return;
  }
}

bool AppEventFilter::firstStop(QEvent* event) {
  // An input event travels from the window to the widget and up the parent chain as one
  // object; it is offered once, at its first stop.
  if (!event->isInputEvent()) return true;
  const auto* input = static_cast<const QInputEvent*>(event);
  Seen seen{event, event->type(), input->timestamp(), 0};
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    seen.key = static_cast<const QKeyEvent*>(event)->key();
  }
  if (seen == m_last) return false;
  m_last = seen;
  return true;
}

bool AppEventFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Asked once per key, at the focus object, before any shortcut may fire.
    if (m_shortCut && !event->isAccepted()) {
      bool handled = false;
      m_shortCut(static_cast<QKeyEvent*>(event), handled);
      if (handled) event->accept();
    }
    return false;
  }
  if (firstStop(event)) {
    track(event);
    // Taken before the message handler runs, which may restore another one.
    const DeactivateHandler deactivate =
        event->type() == QEvent::ApplicationDeactivate && watched == QCoreApplication::instance()
            ? m_deactivate
            : DeactivateHandler();
    if (m_message) {
      // A copy: the handler may replace itself while it runs.
      const MessageHandler handler = m_message;
      bool handled = false;
      handler(AppMessage{watched, event}, handled);
    }
    // The application object hears of it first; the copies sent on to its windows do not count.
    if (deactivate) deactivate(watched);
  }
  return false;
}

}  // namespace vg::platform::qt
