// The main window's input hook: an application event filter that sees every key and wheel
// event before it reaches its widget, and decides whether a shortcut, the active drawing
// window or the tool palette takes a key, and where a wheel turn goes.
#pragma once

#include <QObject>

#include "base/types.h"

class QWidget;

namespace vg::app {

class TMainForm;

class TInputRouter : public QObject {
 public:
  explicit TInputRouter(TMainForm& form);
  ~TInputRouter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& FForm;
};

}  // namespace vg::app
