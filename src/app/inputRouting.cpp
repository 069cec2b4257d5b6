#include "app/inputRouting.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>

#include "app/mainActions.h"
#include "app/mainForm.h"
#include "toolpalette/toolForm.h"
#include "drawwindow/drawInput.h"
#include "platform/qt/qtAppFilter.h"

namespace vg::app {

namespace {

bool isEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

bool isPageControl(const QWidget* w) {
  return qobject_cast<const QTabWidget*>(w) != nullptr ||
         qobject_cast<const QTabBar*>(w) != nullptr;
}

// The key message's data as the window's accelerators read it: bit 30 for a held key.
Integer keyData(bool repeat) { return repeat ? Integer(1) << 30 : 0; }

bool isWithin(const QWidget* w, const QWidget* ancestor) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (w == ancestor) return true;
  }
  return false;
}

}  // namespace

Integer virtualKeyOf(const QKeyEvent& e) {
  const int k = e.key();
  // Digits of the keypad have codes of their own.
  if (k >= Qt::Key_0 && k <= Qt::Key_9 && (e.modifiers() & Qt::KeypadModifier) != 0)
    return 0x60 + (k - Qt::Key_0);
  return platform::qt::virtualKeyOf(k);
}

SPenRoute routePenPacket(const SPenPacketState& s, bool& stroking) {
  SPenRoute r;
  if (s.pressed) {
    if (s.bandMoving || !s.forWindow) return r;
    r.stage = stroking ? 2 : 1;
    stroking = true;
    r.autoScroll = s.subMode != 0;
    return r;
  }
  // A tool sub-mode keeps the stroke open across the lift.
  if (s.subMode == 0) {
    if (stroking) r.stage = 3;
    stroking = false;
  }
  r.setStylus = true;
  r.eraser = s.negativeAltitude && !s.replaying;
  r.autoScroll = false;
  return r;
}

TInputRouter::TInputRouter(TMainForm& form) : FForm(form) { qApp->installEventFilter(this); }

TInputRouter::~TInputRouter() { qApp->removeEventFilter(this); }

bool TInputRouter::isOwnInputWindow(const QWidget* w) const {
  if (w == nullptr) return false;
  if (w == &FForm || w == FForm.mdiArea() || w == FForm.mdiArea()->viewport()) return true;
  const TDrawWindow* ac = FForm.AC();
  return ac != nullptr && isWithin(w, ac);
}

bool TInputRouter::isPacketForWindow(const TDrawWindow* window, QPointF screen) const {
  const TToolForm* tool = FForm.toolForm();
  if (tool != nullptr && tool->FToolSubMode != 0) return false;
  if (FForm.FStroking) return true;
  if (window == nullptr) return false;
  const QPoint p(int(std::floor(screen.x())), int(std::floor(screen.y())));
  const QWidget* under = QApplication::widgetAt(p);
  if (under == nullptr || !under->isEnabled() || !isWithin(under, window)) return false;
  if (!isOwnInputWindow(under)) return false;
  const QWidget* client = window->widget();
  const QPoint local = client->mapFromGlobal(p);
  return local.x() >= 0 && local.y() >= 0 && local.x() < client->width() &&
         local.y() < client->height();
}

void TInputRouter::refreshAfterKey(bool own, bool repeat) {
  if (own || repeat) return;
  if (TDrawWindow* ac = FForm.AC()) ac->input().UpdateControls();
}

bool TInputRouter::handleKeyDown(QWidget* target, Integer key, bool repeat,
                                 Qt::KeyboardModifiers mods) {
  if (FForm.IsActiveCanvasOperation()) return true;
  TToolForm* tool = FForm.toolForm();
  if (tool != nullptr) tool->HookKey(key);
  const TDrawWindow* ac = FForm.AC();
  if (ac != nullptr && ac->FStroking) return false;
  const bool own = isOwnInputWindow(target);
  if (!own && (tool == nullptr || !tool->HasWindow(target))) return false;
  const QWidget* focus = QApplication::focusWidget();
  // A focused edit takes its keys, held ones too: a held key there never fires a shortcut.
  if (isEdit(focus)) return false;
  if (!repeat && isPageControl(focus) && (mods & Qt::ControlModifier) != 0 && key == 0x09)
    return false;
  const bool shift = (mods & Qt::ShiftModifier) != 0;
  const bool ctrl = (mods & Qt::ControlModifier) != 0;
  const bool alt = (mods & Qt::AltModifier) != 0;
  TActionTable& actions = FForm.actions();
  if (actions.actionOf(actions.shortcuts().getCommandFromKey(key, shift, ctrl, alt)) != nullptr)
    return actions.executeShortCutKey(key, shift, ctrl, alt) != 0;
  // The active window's accelerators, then the palette's keys.
  bool consumed = false;
  if (TDrawWindow* w = FForm.AC())
    consumed = w->input().checkKeyboardAccelarator(Word(key), keyData(repeat));
  if (!consumed && tool != nullptr) consumed = tool->ProcessKey(key, Cardinal(mods));
  refreshAfterKey(own, repeat);
  return consumed;
}

bool TInputRouter::handleSysKeyDown(QWidget* target, Integer key, bool repeat,
                                    Qt::KeyboardModifiers mods) {
  refreshAfterKey(isOwnInputWindow(target), repeat);
  TActionTable& actions = FForm.actions();
  if (actions.executeShortCut(key, (mods & Qt::ShiftModifier) != 0,
                              (mods & Qt::ControlModifier) != 0,
                              (mods & Qt::AltModifier) != 0) != 0)
    return true;
  if (actions.shortcuts().active) return true;
  if (TDrawWindow* w = FForm.AC();
      w != nullptr && w->input().checkSysKeydownAccelarator(Word(key), keyData(repeat)))
    return true;
  TToolForm* tool = FForm.toolForm();
  return tool != nullptr && tool->ProcessKey(key, Cardinal(mods));
}

bool TInputRouter::handleKeyUp(Integer key) {
  bool consumed = false;
  if (TDrawWindow* w = FForm.AC()) {
    consumed = w->input().checkSysKeyupAccelarator(Word(key), 0);
    w->input().UpdateControls();
  }
  if (TToolForm* tool = FForm.toolForm()) tool->UnhookKey(key);
  return consumed;
}

bool TInputRouter::handleMouseWheel() {
  const QWidget* focus = QApplication::focusWidget();
  // A turn over a focused edit or page control changes nothing.
  return isEdit(focus) || isPageControl(focus);
}

bool TInputRouter::eventFilter(QObject* watched, QEvent* event) {
  return routeEvent(watched, event) || QObject::eventFilter(watched, event);
}

bool TInputRouter::routeEvent(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  // The actions' gates are brought up to date before a key is matched against their shortcuts.
  if (t == QEvent::ShortcutOverride) {
    FForm.actions().updateAll();
    // While a text is edited in the canvas, keys without Ctrl or Alt are typed, never
    // shortcuts: the key press is delivered.
    auto* k = static_cast<QKeyEvent*>(event);
    TDrawWindow* ac = FForm.AC();
    if (ac != nullptr && textTakesKeys(ac->input()) &&
        (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      k->accept();
      return true;
    }
    return false;
  }
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::Wheel) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr) return false;
  QWidget* focus = QApplication::focusWidget();
  if (t == QEvent::Wheel) return handleMouseWheel();
  // A key goes to the focus widget first, then up its parents: it is routed once, there.
  if (focus != nullptr ? w != focus : !w->isWindow()) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  const Integer vk = virtualKeyOf(*k);
  // A text edited in the canvas takes its keys first.
  if (TDrawWindow* ac = FForm.AC(); ac != nullptr && textTakesKeys(ac->input())) {
    if (t == QEvent::KeyRelease) {
      if (!k->isAutoRepeat()) textKeyRelease(ac->input());
    } else {
      const Qt::KeyboardModifiers m = k->modifiers();
      if (textKeyPress(ac->input(), Word(vk), k->text().toStdU16String(),
                       (m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
                       (m & Qt::AltModifier) != 0))
        return true;
    }
  }
  if (t == QEvent::KeyRelease) {
    if (k->isAutoRepeat()) return false;
    return handleKeyUp(vk);
  }
  if (vk == 0) return false;
  // Keys with Alt are the system keys; with Ctrl held as well they arrive as ordinary key-downs
  // (Ctrl+Alt is also the AltGr chord), so they reach the window's own commands too.
  if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier)
    return handleSysKeyDown(w, vk, k->isAutoRepeat(), k->modifiers());
  return handleKeyDown(w, vk, k->isAutoRepeat(), k->modifiers());
}

}  // namespace vg::app
