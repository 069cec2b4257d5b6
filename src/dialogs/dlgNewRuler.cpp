/*
 * Shows the new-ruler dialog and turns its controls into a ruler name, kind and opacity byte. One
 * table, kNewRulerKinds, both fills the kind list and translates the chosen row back, so the two
 * cannot drift apart. execNewRulerDialog owns the form for the length of the call and reads the
 * controls after the modal loop has ended.
 */
#include "dialogs/dlgNewRuler.h"

#include <cmath>

#include "dialogs/formControls.h"
#include "rulers/rulerData.h"

namespace vg::dialogs {

namespace {

// The kinds in list order.
constexpr TRulerType kNewRulerKinds[] = {typeRulerParallel, typeRulerRadiation, typeRulerCircle,
                                         typeRulerPersOne,  typeRulerPersTwo,   typeRulerPersThree};

}  // namespace

TFormNewRuler::TFormNewRuler(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("新規定規"));
  // This replaces the whole flag set, so the title bar parts must be named. execNewRulerDialog
  // gives the form no parent to stay above, so the top hint keeps it in front.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(384, 101);
  OpaqueNumManager.SetValues(nullptr, 60, 1, 100);
  OpaqueNumManager.SetValueDefault(60);

  QLabel* nameLabel = placeLabel("定規名(&N)", this, 8, 10, 70);
  NameEdit = new QLineEdit(this);
  NameEdit->setGeometry(80, 8, 140, 22);
  nameLabel->setBuddy(NameEdit);
  QLabel* typeLabel = placeLabel("種類(&T)", this, 232, 10, 50);
  TypeComboBox = new QComboBox(this);
  TypeComboBox->setGeometry(284, 8, 92, 22);
  for (TRulerType t : kNewRulerKinds) {
    const std::u16string_view n = getRulerTypeName(t);
    TypeComboBox->addItem(QString::fromUtf16(n.data(), qsizetype(n.size())));
  }
  TypeComboBox->setCurrentIndex(0);
  typeLabel->setBuddy(TypeComboBox);

  QLabel* opaqueLabel = placeLabel("不透明度(&O)", this, 8, 40, 70);
  FOpaqueTrackBar = new ui::TGraphicTrackbar(this);
  FOpaqueTrackBar->setGeometry(80, 39, 140, 20);
  OpaqueEdit = placeNumEdit(OpaqueNumManager, "%1.0f", this, 226, 38, 36);
  // Three characters are enough for the largest value, 100.
  OpaqueEdit->setMaxLength(3);
  placeLabel("%", this, 266, 40, 16);
  opaqueLabel->setBuddy(OpaqueEdit);
  keepTrackInStep(OpaqueNumManager, *FOpaqueTrackBar, FChanging, 100);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setGeometry(214, 70, 80, 24);
  // Enter in the dialog presses this button.
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QString::fromUtf8("キャンセル"), this);
  CancelButton->setGeometry(298, 70, 80, 24);
  connect(OkButton, &QPushButton::clicked, this, [this] {
    OkButton->setFocus();  // an edit being typed in commits first
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A row of -1, meaning no selection, also gives typeRulerUnknown.
Integer TFormNewRuler::getRulerType(Integer AIndex) {
  return AIndex >= 0 && AIndex < Integer(std::size(kNewRulerKinds)) ? kNewRulerKinds[AIndex]
                                                                    : typeRulerUnknown;
}

Byte NewRulerOpacity(Single APercent) {
  // The default rounding mode sends ties to the even number: 30 % is 76.5 and gives 76, 50 % is
  // 127.5 and gives 128. The starting 60 % gives 153.
  const double v = std::nearbyint(double(APercent) * 255.0 / 100.0);
  // Limited before the cast, since a value above 255 would wrap in a byte.
  return Byte(v <= 0 ? 0 : v >= 255 ? 255 : Integer(v));
}

Integer execNewRulerDialog(SNewRulerParam& param, const std::u16string& name) {
  TFormNewRuler form;
  form.NameEdit->setText(QString::fromStdU16String(name));
  // The caller has to test this answer before it uses param, because the lines below overwrite
  // param after Cancel too.
  const Integer result = form.exec() == QDialog::Accepted ? kPaletteDialogOK : 2;
  param.name = form.NameEdit->text().toStdU16String();
  param.rulerType = TFormNewRuler::getRulerType(form.TypeComboBox->currentIndex());
  param.opaque = NewRulerOpacity(form.OpaqueNumManager.Value());
  return result;
}

}  // namespace vg::dialogs
