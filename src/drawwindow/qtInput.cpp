/*
 * Receives the canvas's Qt events and passes them on to the window's own input handlers.
 * canvasEvent converts the event's data and calls the matching handler: mouse and wheel events
 * reach the Form methods, keys KeyDown and KeyUp, tablet samples routePenPacket, fingers OnTouch,
 * and input method events the text editor. A true answer means the event is consumed; false leaves
 * it to the caller. FIsTabletPenRecognized is shared state: tablet events set it, and a press from
 * a real mouse or the pen leaving clears it.
 */
#include "drawwindow/qtInput.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"
#include "drawwindow/textImeInput.h"
#include "platform/qt/qtAppFilter.h"

namespace vg {

namespace {

// Buttons other than right and middle, side buttons included, count as left.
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

Word vkFromQtKey(int AKey) { return static_cast<Word>(platform::qt::virtualKeyOf(AKey)); }

bool TDrawInput::canvasEvent(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      const bool touch = fromTouch(*e);
      const QPoint p = e->position().toPoint();
      // Qt sends a double click in place of the second press, so it takes the press road below
      // with ssDouble set.
      const bool dbl = AEvent->type() == QEvent::MouseButtonDblClick;
      Qt::MouseButtons held = e->buttons();
      // On a release Qt's buttons() no longer holds the button that went up. Adding it gives the
      // handler ssLeft at the end of a left click as well.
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
      // A key without a virtual-key code is left unaccepted for others to handle.
      if (vk == 0) return false;
      // Alt (0x12) and F10 (0x79) are system keys on Windows even with no modifier, so they are
      // tested by code; Alt's own release may come without the Alt modifier.
      const bool sys = (e->modifiers() & Qt::AltModifier) != 0 || vk == 0x12 || vk == 0x79;
      // Bit 30 is where a Windows key message says that the key was already down.
      const Integer data = e->isAutoRepeat() ? (1 << 30) : 0;
      if (AEvent->type() == QEvent::KeyPress)
        KeyDown(vk, data, sys);
      else
        KeyUp(vk, data, sys);
      e->accept();
      return true;
    }
    case QEvent::InputMethod: {
      auto* e = static_cast<QInputMethodEvent*>(AEvent);
      std::vector<SImeSpan> spans;
      for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type != QInputMethodEvent::TextFormat) continue;
        const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        // The last value records whether the format paints a background behind the clause.
        spans.push_back({a.start, a.length, f.background().style() != Qt::NoBrush});
      }
      if (!textInputMethod(*this, e->preeditString().toStdU16String(), spans,
                           e->commitString().toStdU16String()))
        return false;
      e->accept();
      return true;
    }
    case QEvent::InputMethodQuery: {
      // With no text being edited the query is refused, so this answer does not enable the input
      // method.
      if (!isTextEditOpen(*this)) return false;
      auto* e = static_cast<QInputMethodQueryEvent*>(AEvent);
      const Qt::InputMethodQueries q = e->queries();
      if (q & Qt::ImEnabled) e->setValue(Qt::ImEnabled, true);
      if (q & Qt::ImCursorRectangle)
        e->setValue(Qt::ImCursorRectangle, textImeCursorRectangle(*this));
      if (q & Qt::ImFont) e->setValue(Qt::ImFont, textImeFont());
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
      // Qt makes a mouse event from a tablet event that is not accepted; accepting it keeps the
      // sample from arriving a second time as the mouse.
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
        // A cancelled touch ends each listed point with phase 2, whatever its own state, so none
        // of them is left down.
        if (AEvent->type() == QEvent::TouchCancel) {
          OnTouch(2, pt.id(), static_cast<Single>(pt.position().x()),
                  static_cast<Single>(pt.position().y()));
          continue;
        }
        // An event lists the resting fingers beside the moving ones; they have nothing new to
        // report.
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
