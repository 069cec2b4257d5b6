#include "app/toolForm.h"

#include "ui/dockFloatManager.h"

namespace vg::app {

TToolForm::TToolForm(QWidget* parent)
    : ui::TDockFloatForm(parent), FStroke(std::make_unique<TStroke>()) {
  setWindowTitle(QStringLiteral("Tool"));
  resize(220, 480);
}

TToolForm::~TToolForm() = default;

bool TToolForm::HasWindow(const QWidget* w) const {
  return DockFloatManager() != nullptr && DockFloatManager()->HasWindow(w);
}

}  // namespace vg::app
