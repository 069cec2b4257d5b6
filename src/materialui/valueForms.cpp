/*
 * Builds the one-number dialogs around a single TEditorValueRow. TFormSplit reuses the row made by
 * TFormValue and only replaces its texts, format and range, and AskSplitCount runs that form
 * modally.
 */
#include "materialui/valueForms.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

#include "ui/numEdit.h"
#include "ui/trackBar.h"

namespace vg::ui {

TFormValue::TFormValue(QWidget* parent) : TDialogBaseForm(parent) {
  setWindowTitle(editorText("数値入力"));
  auto* area = new QWidget(this);
  area->setGeometry(8, 8, 200, 64);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  Value.Build(area, grid, 0, editorText("値(&V)"), QStringLiteral("%"), QStringLiteral("%1.5g"),
              std::nullopt);
  // The bar goes under the number.
  grid->removeWidget(Value.Bar);
  grid->addWidget(Value.Bar, 1, 1, 1, 3);
  Value.Label->setObjectName(QStringLiteral("StaticValue"));
  Value.Edit->setObjectName(QStringLiteral("EdtValue"));
  Value.Bar->setObjectName(QStringLiteral("TrackValue"));
  Value.Init(0, 255, 0);
}

// The row's widgets are children that outlive this body, so the handler is dropped first and a
// late change cannot reach it.
TFormValue::~TFormValue() { Value.OnChange = nullptr; }

TFormSplit::TFormSplit(QWidget* parent) : TFormValue(parent) {
  setWindowTitle(editorText("分割"));
  Value.Label->setText(editorText("分割数(&D)"));
  Value.Unit->setText(editorText("個"));
  Value.Edit->SetFormatString(QStringLiteral("%1.0f"));
  Value.Init(2, 16, 2);
}

bool AskSplitCount(Integer& count, Integer limit) {
  TFormSplit form(QApplication::activeWindow());
  // Only ever lowers the maximum: limit 10 allows 2 to 10, limit 40 leaves 16.
  if (limit < 16) form.Value.Num.SetValueMax(Single(limit));
  if (form.exec() != QDialog::Accepted) return false;
  // Adding 0.5 and truncating rounds to the nearest whole number: 4.4 gives 4, 4.5 gives 5. After
  // a cancel count is untouched.
  count = Integer(std::trunc(double(form.Value.Value()) + 0.5));
  return true;
}

}  // namespace vg::ui
