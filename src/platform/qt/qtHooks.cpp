/*
 * Fills the hook table with functions backed by Qt. Key queries look at the current buttons and
 * modifiers first and fall back on the keys tracked by the application filter. The cursor hooks
 * turn ids into Qt shapes and pass them on as handles; setting a cursor returns the handle of the
 * one before, which a caller can set again later.
 */
#include "platform/qt/qtHooks.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdio>

#include "platform/qt/qtAppFilter.h"
#include "platform/qt/qtDisplaySurface.h"

namespace vg::platform::qt {
namespace {

void debugToStderr(std::string_view text) {
  // Writes by length, as a string_view need not end in a zero byte.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

bool keyDown(int vk) {
  // Has to come first: the filter used below needs an application to exist.
  if (QGuiApplication::instance() == nullptr) return false;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  switch (vk) {
    case kVkLButton:
      return (buttons & Qt::LeftButton) != 0;
    case kVkRButton:
      return (buttons & Qt::RightButton) != 0;
    case kVkMButton:
      return (buttons & Qt::MiddleButton) != 0;
    case kVkShift:
      // A set modifier bit settles the answer; a clear one still leaves the decision to the
      // tracked keys.
      if (mods & Qt::ShiftModifier) return true;
      break;
    case kVkControl:
      if (mods & Qt::ControlModifier) return true;
      break;
    case kVkMenu:
      if (mods & Qt::AltModifier) return true;
      break;
    default:
      break;
  }
  return AppEventFilter::instance().isTracked(vk);
}

Qt::CursorShape shapeOf(int id) {
  switch (id) {
    case kCursorIBeam:
      return Qt::IBeamCursor;
    case kCursorWait:
      return Qt::WaitCursor;
    case kCursorCross:
      return Qt::CrossCursor;
    case kCursorSizeAll:
      return Qt::SizeAllCursor;
    case kCursorHand:
      return Qt::PointingHandCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// A handle is the override cursor's shape plus one; 0 is "no override".
CursorHandle currentHandle() {
  const QCursor* c = QGuiApplication::overrideCursor();
  // Qt::ArrowCursor has the value 0, so without the plus one an arrow override would look like no
  // override.
  return c == nullptr ? 0 : CursorHandle(c->shape()) + 1;
}

CursorHandle showCursor(CursorHandle cursor) {
  const CursorHandle before = currentHandle();
  if (cursor == 0) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  } else {
    const QCursor shown(Qt::CursorShape(cursor - 1));
    // setOverrideCursor pushes onto Qt's stack while changeOverrideCursor replaces the top, so
    // repeated calls do not pile up entries.
    if (before == 0) {
      QGuiApplication::setOverrideCursor(shown);
    } else {
      QGuiApplication::changeOverrideCursor(shown);
    }
  }
  return before;
}

CursorHandle showCursorById(int id) {
  if (QGuiApplication::instance() == nullptr) return 0;
  return showCursor(CursorHandle(shapeOf(id)) + 1);
}

CursorHandle setCursorHandle(CursorHandle cursor) {
  if (QGuiApplication::instance() == nullptr) return 0;
  return showCursor(cursor);
}

}  // namespace

Hooks qtHooks() {
  return Hooks{.debugOutput = debugToStderr,
               .isKeyDown = keyDown,
               .setCursorById = showCursorById,
               .setCursor = setCursorHandle,
               .createDrawContext = &makeQtDrawContext};
}

}  // namespace vg::platform::qt
