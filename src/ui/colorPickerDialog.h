// The modal colour picker dialog: a picker of a chosen kind, the initial and new colour in one
// cell, number fields for HSV, HSL and RGB whose radio buttons choose the picker's space, a
// hexadecimal field, and the colouring of the picker's bars. Every view follows the others.
#pragma once

#include <QPointer>

#include <array>

#include "ui/baseForms.h"
#include "ui/colorValue.h"
#include "ui/numMngr.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vg::ui {

class TCustomColorPicker;
class TPickerColorCell;
class TNumEdit;

class TColorPickerForm : public TDialogBaseForm {
 public:
  // The nine number fields, in the order of the spaces their radio buttons choose (cpRGB ..
  // cpLHS): R, G, B, H, S, V, H(U), S(A), L.
  enum Field { fR, fG, fB, fH, fS, fV, fU, fA, fL };

  explicit TColorPickerForm(QWidget* parent = nullptr);
  ~TColorPickerForm() override;

  void SetInitialColor(const TColorPickerValue& value);
  // The cell's new colour, then the picker's.
  void SetColor(const TColorPickerValue& value);
  TColorPickerValue GetColor() const;

  void ComboBoxKChange();
  void CheckBoxCClick();
  bool SelectColorSpace(Integer space);
  void ColorCellMouseDown(Integer x, Integer y);
  // Sender: the picker, the cell, a number model or the hexadecimal field.
  void ColorChange(const void* sender);

  TCustomColorPicker* Picker() const { return FColorPicker; }
  TPickerColorCell* Cell() const { return FColorCell; }
  TNumMngr& Num(Field f) { return FNums[f]; }
  TNumEdit* Edit(Field f) const { return FEdits[f]; }
  QRadioButton* Radio(Field f) const { return FRadios[f]; }
  QComboBox* ComboBoxK = nullptr;
  QLineEdit* EditSharp = nullptr;
  QCheckBox* CheckBoxC = nullptr;

 private:
  void fillFields(const TColorPickerValue& v);
  void fromModel(Field first);
  void setHex(Integer r, Integer g, Integer b);
  void attachPicker();

  TCustomColorPicker* FColorPicker = nullptr;
  TPickerColorCell* FColorCell = nullptr;
  std::array<TColorPickerSpace, 3> FColorSpaces{cpHSV, cpHSL, cpLHS};
  bool FColorUpdate = false;
  std::array<TNumMngr, 9> FNums;
  std::array<TNumEdit*, 9> FEdits{};
  std::array<QRadioButton*, 9> FRadios{};
};

// Opens the dialog on the value (as both initial and new colour); True on OK, and the value
// then holds the chosen colour; on Cancel it stays as it was.
bool ExecuteColorPicker(TColorPickerValue& value);

}  // namespace vg::ui
