#include "drawwindow/qtInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"

namespace vg {

namespace {

struct SKeyRow {
  int qtKey;
  Word vk;
};

// Qt keys and their virtual-key codes (letters and digits map by their code point).
// clang-format off
constexpr SKeyRow kKeyTable[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},      {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},   {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},      {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Comma, 0xBC},    {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},     {Qt::Key_Semicolon, 0xBA},{Qt::Key_Equal, 0xBB},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};
// clang-format on

TMouseButton buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

bool fromTouch(const QMouseEvent& e) {
  return e.source() == Qt::MouseEventSynthesizedBySystem ||
         e.source() == Qt::MouseEventSynthesizedByQt;
}

}  // namespace

TShiftState shiftFromQt(Qt::KeyboardModifiers AMods, Qt::MouseButtons AButtons, bool ADouble,
                        bool AFromTouch) {
  TShiftState s = 0;
  if (AMods & Qt::ShiftModifier) s |= ssShift;
  if (AMods & Qt::AltModifier) s |= ssAlt;
  if (AMods & Qt::ControlModifier) s |= ssCtrl;
  if (AButtons & Qt::LeftButton) s |= ssLeft;
  if (AButtons & Qt::RightButton) s |= ssRight;
  if (AButtons & Qt::MiddleButton) s |= ssMiddle;
  if (ADouble) s |= ssDouble;
  if (AFromTouch) s |= ssTouch;
  return s;
}

Word vkFromQtKey(int AKey) {
  if ((AKey >= Qt::Key_A && AKey <= Qt::Key_Z) || (AKey >= Qt::Key_0 && AKey <= Qt::Key_9))
    return static_cast<Word>(AKey);
  if (AKey >= Qt::Key_F1 && AKey <= Qt::Key_F24)
    return static_cast<Word>(0x70 + (AKey - Qt::Key_F1));
  for (const SKeyRow& r : kKeyTable)
    if (r.qtKey == AKey) return r.vk;
  return 0;
}

bool TDrawInput::canvasEvent(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      const bool touch = fromTouch(*e);
      const QPoint p = e->position().toPoint();
      const bool dbl = AEvent->type() == QEvent::MouseButtonDblClick;
      Qt::MouseButtons held = e->buttons();
      if (AEvent->type() != QEvent::MouseMove) held |= e->button();
      const TShiftState shift = shiftFromQt(e->modifiers(), held, dbl, touch);
      if (AEvent->type() == QEvent::MouseMove) {
        FormMouseMove(shift, p.x(), p.y());
      } else if (AEvent->type() == QEvent::MouseButtonRelease) {
        FormMouseUp(buttonOf(e->button()), shift, p.x(), p.y());
      } else {
        // A real mouse says no pen is near any more.
        if (!touch && e->pointingDevice() != nullptr &&
            e->pointingDevice()->type() == QInputDevice::DeviceType::Mouse)
          FIsTabletPenRecognized = false;
        FormMouseDown(buttonOf(e->button()), shift, p.x(), p.y());
      }
      e->accept();
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(AEvent);
      const QPoint p = e->position().toPoint();
      FormMouseWheel(shiftFromQt(e->modifiers(), e->buttons(), false, false), e->angleDelta().y(),
                     {p.x(), p.y()});
      e->accept();
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* e = static_cast<QKeyEvent*>(AEvent);
      const Word vk = vkFromQtKey(e->key());
      if (vk == 0) return false;
      const bool sys = (e->modifiers() & Qt::AltModifier) != 0 || vk == 0x12 || vk == 0x79;
      const Integer data = e->isAutoRepeat() ? (1 << 30) : 0;
      if (AEvent->type() == QEvent::KeyPress)
        KeyDown(vk, data, sys);
      else
        KeyUp(vk, data, sys);
      e->accept();
      return true;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
      auto* e = static_cast<QTabletEvent*>(AEvent);
      FIsTabletPenRecognized = true;
      const TPenPhase phase = AEvent->type() == QEvent::TabletPress  ? ppPress
                              : AEvent->type() == QEvent::TabletMove ? ppMove
                                                                     : ppRelease;
      routePenPacket(*this, tabletPacket(*e, FProfile.DrawToolMode), phase);
      e->accept();
      return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* e = static_cast<QTouchEvent*>(AEvent);
      for (const QEventPoint& pt : e->points()) {
        const Integer phase = pt.state() == QEventPoint::Pressed    ? 0
                              : pt.state() == QEventPoint::Released ? 2
                                                                    : 1;
        if (AEvent->type() == QEvent::TouchCancel) {
          OnTouch(2, pt.id(), static_cast<Single>(pt.position().x()),
                  static_cast<Single>(pt.position().y()));
          continue;
        }
        if (pt.state() == QEventPoint::Stationary) continue;
        OnTouch(phase, pt.id(), static_cast<Single>(pt.position().x()),
                static_cast<Single>(pt.position().y()));
      }
      e->accept();
      return true;
    }
    case QEvent::TabletEnterProximity:
      FIsTabletPenRecognized = true;
      return true;
    case QEvent::TabletLeaveProximity:
      FIsTabletPenRecognized = false;
      return true;
    default:
      return false;
  }
}

}  // namespace vg
