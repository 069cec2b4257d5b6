// The numeric edit and the numeric label: controls attached to a TNumMngr that show its value
// through a printf-style pattern ("%1.0f", "%1.2f", "%1.4g" ...) with the user interface's
// decimal separator. The edit feeds every typed change into the model at once, accepts only
// number characters, and steps with Up and Down and the mouse wheel.
#pragma once

#include <QLabel>
#include <QLineEdit>

#include "ui/numMngr.h"

namespace vg::ui {

// The decimal separator numbers are shown and read with (the locale's; tests may set it).
QChar uiDecimalSeparator();
void setUiDecimalSeparator(QChar separator);  // a null QChar: the locale's again
// The value through the pattern, with the decimal separator; "0" for a bad pattern.
QString FormatNumber(const QString& pattern, Single value);

class TCustomNumEdit : public QLineEdit, public TNumAssociate {
 public:
  explicit TCustomNumEdit(QWidget* parent = nullptr);
  ~TCustomNumEdit() override;

  QString FormatString() const { return FFormatString; }
  void SetFormatString(const QString& pattern);
  void UpdateValues() override;
  void StepUpFromText(bool isShift);
  void StepDownFromText(bool isShift);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The change handling: typed text goes into the model at once.
  void TextChanged();
  bool minusAllowed() const;

  QString FFormatString = QStringLiteral("%1.0f");
};

class TNumEdit : public TCustomNumEdit {
 public:
  using TCustomNumEdit::TCustomNumEdit;
};

class TCustomNumLabel : public QLabel, public TNumAssociate {
 public:
  explicit TCustomNumLabel(QWidget* parent = nullptr);
  ~TCustomNumLabel() override;
  QString FormatString() const { return FFormatString; }
  // Shows only at the next UpdateValues.
  void SetFormatString(const QString& pattern) { FFormatString = pattern; }
  void UpdateValues() override;

 protected:
  QString FFormatString = QStringLiteral("%1.0f");
};

class TNumLabel : public TCustomNumLabel {
 public:
  using TCustomNumLabel::TCustomNumLabel;
};

}  // namespace vg::ui
