// The main window's input hook: an application event filter that sees every key and wheel
// event before it reaches its widget and decides whether a shortcut, the active drawing window
// or the tool palette takes a key, and where a wheel turn goes; and the routing rules of pen
// packets (pen down, move, up) for the active drawing window.
#pragma once

#include <QObject>
#include <QPointF>

#include "base/types.h"

class QWidget;
class QKeyEvent;

namespace vg {
class TDrawWindow;
}

namespace vg::app {

class TMainForm;

// The Windows virtual-key code of a Qt key (0 for keys without one).
Integer virtualKeyOf(const QKeyEvent& e);

// What the routing of one pen packet does.
struct SPenRoute {
  Integer stage = 0;        // 0 nothing, 1 pen down, 2 move, 3 pen up
  bool setStylus = false;   // the palette's pen/eraser end is set ...
  bool eraser = false;      // ... to this
  bool autoScroll = false;  // the window's auto-scroll timer runs after the packet
};

struct SPenPacketState {
  bool pressed = false;           // pressure not zero
  bool negativeAltitude = false;  // the eraser end
  bool bandMoving = false;        // a tool-bar band or the tool bar is being dragged
  bool forWindow = false;         // isPacketForWindow answered true
  bool replaying = false;         // the window replays events
  Cardinal subMode = 0;           // the palette's tool sub-mode
};

// The routing of one packet; stroking is the main window's stroke flag, updated.
SPenRoute routePenPacket(const SPenPacketState& s, bool& stroking);

class TInputRouter : public QObject {
 public:
  explicit TInputRouter(TMainForm& form);
  ~TInputRouter() override;

  // True when the key is consumed (it reaches no widget).
  bool handleKeyDown(QWidget* target, Integer key, bool repeat, Qt::KeyboardModifiers mods);
  bool handleSysKeyDown(QWidget* target, Integer key, bool repeat, Qt::KeyboardModifiers mods);
  bool handleKeyUp(Integer key);
  // True when the wheel event is consumed.
  bool handleMouseWheel();
  // The widget belongs to the active drawing window, is the main window or its MDI area.
  bool isOwnInputWindow(const QWidget* w) const;
  // Whether a pressed packet at the screen point goes to the window.
  bool isPacketForWindow(const TDrawWindow* window, QPointF screen) const;
  // The hook itself: true when the event is consumed.
  bool routeEvent(QObject* watched, QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshAfterKey(bool own, bool repeat);
  TMainForm& FForm;
};

}  // namespace vg::app
