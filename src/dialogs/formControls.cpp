#include "dialogs/formControls.h"

namespace vg::dialogs {

QLabel* placeLabel(const char* text, QWidget* parent, Integer x, Integer y, Integer w) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, 20);
  return l;
}

ui::TNumEdit* placeNumEdit(ui::TNumMngr& model, const char* pattern, QWidget* parent, Integer x,
                           Integer y, Integer w) {
  auto* e = new ui::TNumEdit(parent);
  e->SetFormatString(QString::fromLatin1(pattern));
  e->SetAssociate(&model);
  e->setGeometry(x, y, w, 22);
  return e;
}

Byte OpacityOfPercent(Single APercent) {
  const double v = double(APercent) * 255.0 / 100.0 + 0.5;
  return Byte(v <= 0 ? 0 : v >= 255 ? 255 : Integer(v));
}

}  // namespace vg::dialogs
