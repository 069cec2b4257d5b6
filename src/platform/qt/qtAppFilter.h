// The application-wide event filter of the Qt layer. It sees every event before it is
// dispatched, keeps track of which keys are held, and offers the event to one replaceable
// message handler (the application's OnMessage). It never consumes an event: whatever the
// handler answers, the event goes on to its receiver.
#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace vg::platform::qt {

// One event on its way to a receiver.
struct AppMessage {
  QObject* receiver = nullptr;
  QEvent* event = nullptr;
};

// The message handler; Handled is offered for the handler chain's sake and never stops the
// event.
using MessageHandler = std::function<void(const AppMessage& msg, bool& handled)>;

// The filter, installed on the application the first time it is asked for (a QCoreApplication
// must exist by then). It lives until the application goes.
class AppEventFilter : public QObject {
 public:
  static AppEventFilter& instance();

  // The handler in force (empty when none) and its replacement; the caller that replaces a
  // handler keeps the previous one and puts it back when it is done.
  const MessageHandler& messageHandler() const { return m_message; }
  void setMessageHandler(MessageHandler handler) { m_message = std::move(handler); }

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
  unsigned char m_down[256] = {};
};

// The Windows virtual-key code of a Qt key, 0 for keys without one.
int virtualKeyOf(int qtKey);

}  // namespace vg::platform::qt
