// The application-wide event filter of the Qt layer. It sees every event before it is
// dispatched, keeps track of which keys are held, and offers events to three replaceable
// handlers: messages (input on its way to a receiver), shortcut overrides and the application
// turning inactive. It never consumes an event: whatever a handler answers, the event goes on
// to its receiver.
#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QKeyEvent;

namespace vg::platform::qt {

// One event on its way to a receiver.
struct AppMessage {
  QObject* receiver = nullptr;
  QEvent* event = nullptr;
};

// The message handler; Handled is offered for the handler chain's sake and never stops the
// event.
using MessageHandler = std::function<void(const AppMessage& msg, bool& handled)>;
// The shortcut handler, asked before a key may trigger a shortcut; Handled keeps the key from
// every shortcut (it then goes to the focus widget as an ordinary key).
using ShortCutHandler = std::function<void(QKeyEvent* key, bool& handled)>;
// The deactivate handler: the application is no longer the active one.
using DeactivateHandler = std::function<void(QObject* sender)>;

// The filter, installed on the application the first time it is asked for (a QCoreApplication
// must exist by then). It lives until the application goes.
class AppEventFilter : public QObject {
 public:
  static AppEventFilter& instance();

  // The handler in force (empty when none) and its replacement; the caller that replaces a
  // handler keeps the previous one and puts it back when it is done.
  const MessageHandler& messageHandler() const { return m_message; }
  void setMessageHandler(MessageHandler handler) { m_message = std::move(handler); }
  const ShortCutHandler& shortCutHandler() const { return m_shortCut; }
  void setShortCutHandler(ShortCutHandler handler) { m_shortCut = std::move(handler); }
  const DeactivateHandler& deactivateHandler() const { return m_deactivate; }
  void setDeactivateHandler(DeactivateHandler handler) { m_deactivate = std::move(handler); }

  // True while the key with this virtual-key code is held, by the presses and releases seen.
  bool isTracked(int vk) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit AppEventFilter(QObject* parent) : QObject(parent) {}
  void track(QEvent* event);
  bool firstStop(QEvent* event);

  struct Seen {
    const QEvent* event = nullptr;
    int type = 0;
    unsigned long long timestamp = 0;
    int key = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  Seen m_last;

  MessageHandler m_message;
  ShortCutHandler m_shortCut;
  DeactivateHandler m_deactivate;
  unsigned char m_down[256] = {};
};

// The Windows virtual-key code of a Qt key, 0 for keys without one.
int virtualKeyOf(int qtKey);

}  // namespace vg::platform::qt
