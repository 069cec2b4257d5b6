#include "app/toolForm.h"

namespace vg::app {

TToolForm::TToolForm(QWidget* parent)
    : QWidget(parent, Qt::Tool), FStroke(std::make_unique<TStroke>()) {
  setWindowTitle(QStringLiteral("Tool"));
  resize(220, 480);
}

TToolForm::~TToolForm() = default;

bool TToolForm::HasWindow(const QWidget* w) const {
  for (; w != nullptr; w = w->parentWidget()) {
    if (w == this) return true;
  }
  return false;
}

}  // namespace vg::app
