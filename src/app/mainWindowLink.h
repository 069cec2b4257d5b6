// What the shell's start-up code, message boxes and instance server need of the main window
// and of its active drawing window. The main window fills this in when it is created; until
// then (and in tests) there is none, or a stand-in.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>

#include "base/types.h"

class QWidget;

namespace vg::app {

class DrawWindowLink {
 public:
  virtual ~DrawWindowLink() = default;
  // A replay of an event recording is running in the window.
  virtual bool eventPlaying() const = 0;
  // The path of the event file the window plays.
  virtual QString eventPath() const = 0;
  // Ends a render-mode run with a result code (markers, notification, closing the program).
  virtual void renderQuit(const QString& eventPath, int code) = 0;
  // Neither minimised nor maximised.
  virtual bool isNormalState() const = 0;
  // Left, top, width and height of the window.
  virtual QRect bounds() const = 0;
};

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  virtual QWidget* widget() = 0;
  // The active drawing window or nullptr.
  virtual DrawWindowLink* activeDrawWindow() = 0;
  // The answer to the single-instance query.
  virtual Integer answerInstanceQuery(std::int64_t wParam, std::int64_t lParam) = 0;
  // A file handed over by a second start: the bytes of the hand-over message (UTF-16LE
  // characters and the terminating zero, cut to the message's byte count). Returns the
  // message's answer.
  virtual Integer receiveHandOver(const QByteArray& data) = 0;
  // Restores the window when minimised and brings it to the front.
  virtual void restoreAndRaise() = 0;
};

MainWindowLink* mainWindow();
// Installed by the main window when it exists; nullptr when it goes.
void setMainWindow(MainWindowLink* window);

}  // namespace vg::app
