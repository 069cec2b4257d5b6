// The numeric edit and the numeric label: controls attached to a TNumMngr that show its value
// through a printf-style pattern ("%1.0f", "%1.2f", "%1.4g" ...) with the user interface's
// decimal separator. The edit feeds every typed change into the model at once, accepts only
// number characters, and steps with Up and Down and the mouse wheel. The text the edit writes to
// show the model's value goes through the same change handling, which rounds the model to the
// digits the pattern shows (track bars and drags depend on it), unless the edit is told to keep
// the model's fraction.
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
  // True: showing the value (UpdateValues, SetFormatString) leaves the model's value as it is,
  // so a value with more digits than the pattern shows keeps them; typing still sets it.
  bool KeepsFraction() const { return FKeepsFraction; }
  void SetKeepsFraction(bool keep) { FKeepsFraction = keep; }
  void UpdateValues() override;
  void StepUpFromText(bool isShift);
  void StepDownFromText(bool isShift);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The change handling: typed text goes into the model at once, and so does the edit's own
  // showing of the model's value unless KeepsFraction.
  void TextChanged();
  bool minusAllowed() const;

  QString FFormatString = QStringLiteral("%1.0f");
  bool FKeepsFraction = false;

 private:
  bool m_showingValue = false;  // set while UpdateValues writes the text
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
