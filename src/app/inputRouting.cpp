#include "app/inputRouting.h"

#include <QApplication>
#include <QEvent>

#include "app/mainForm.h"

namespace vg::app {

TInputRouter::TInputRouter(TMainForm& form) : FForm(form) { qApp->installEventFilter(this); }

TInputRouter::~TInputRouter() { qApp->removeEventFilter(this); }

bool TInputRouter::eventFilter(QObject* watched, QEvent* event) {
  return QObject::eventFilter(watched, event);
}

}  // namespace vg::app
