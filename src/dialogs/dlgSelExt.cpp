/*
 * Asks for one whole number through a number field and a track bar that mirror each other. They
 * exchange positions, not values, and each handler writes to the other control under a shared
 * flag. The expand and contract functions differ only in their default caption.
 */
#include "dialogs/dlgSelExt.h"

#include "dialogs/formControls.h"

namespace vg::dialogs {

TFormSelExt::TFormSelExt(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("選択範囲の拡張"));
  NumValue.SetValues(nullptr, 1, 1, 32);
  NumValue.SetValueDefault(1);
  auto* l = placeLabel("値(&V)", this, 12, 12, 50);
  TrackValue = new ui::TGraphicTrackbar(this);
  TrackValue->setGeometry(64, 10, 100, 22);
  EdtValue = placeNumEdit(NumValue, "%1.0f", this, 170, 10, 40);
  placeLabel("px", this, 214, 12, 20);
  l->setBuddy(EdtValue);
  NumValue.SetOnChange([this](ui::TNumMngr*) {
    // Moving the track bar can call its handler, which would write back to the number; the flag
    // stops that echo.
    if (FValueChanging) return;
    FValueChanging = true;
    TrackValue->SetPosition(NumValue.Position());
    FValueChanging = false;
  });
  TrackValue->SetOnChange([this](QObject*) {
    if (FValueChanging) return;
    FValueChanging = true;
    NumValue.SetPosition(TrackValue->GetPosition());
    FValueChanging = false;
  });
  // The number got its value before the handlers were attached, so the bar is aligned once here.
  TrackValue->SetPosition(NumValue.Position());
  resize(340, 76);
}

bool ShowSelectExtDialog(Integer& ADistance, const QString& ACaption) {
  TFormSelExt form;
  form.NumValue.SetValue(Single(ADistance));
  form.setWindowTitle(ACaption);
  if (form.exec() != QDialog::Accepted) return false;
  // Adding 0.5 before the cut rounds to the nearest pixel: 3.6 gives 4.
  ADistance = Integer(form.NumValue.Value() + 0.5f);
  return true;
}

bool ShowSelectExpandDialog(Integer& ADistance, const std::string& ACaption) {
  return ShowSelectExtDialog(ADistance, ACaption.empty() ? QString::fromUtf8("選択範囲の拡張")
                                                         : QString::fromStdString(ACaption));
}

bool ShowSelectContractDialog(Integer& ADistance, const std::string& ACaption) {
  return ShowSelectExtDialog(ADistance, ACaption.empty() ? QString::fromUtf8("選択範囲の縮小")
                                                         : QString::fromStdString(ACaption));
}

}  // namespace vg::dialogs
