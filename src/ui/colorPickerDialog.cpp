/*
 * Runs a modal colour dialog in which nine number fields, a hexadecimal edit, a picker and a
 * colour cell show one colour. Their change notifications meet in ColorChange, which tells the
 * source by its address and ignores re-entry while it writes the other controls. A change from the
 * picker or the cell travels as a whole value through fillFields, while a typed one goes through
 * fromModel into the picker's manager and from there to the cell. The cell holds the result the
 * caller gets. Choosing another kind replaces the picker object, so FColorPicker must not be
 * cached across that.
 */
#include "ui/colorPickerDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/numEdit.h"

namespace vg::ui {
namespace {

// Hues are radians in the colour values and degrees in the fields.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// One number field: caption, the radio button's position (the label 18 and the edit 32 or 48
// pixels to the right of it, 2 pixels lower and higher), its range and wrap-around.
struct FieldRow {
  // The ampersand marks the shortcut key, which reaches the edit because the label has it as
  // buddy.
  const char* caption;
  Integer x, y, editDx;
  // In the units shown: 0 to 255 for RGB, percent for the other components, degrees for a hue.
  Single min, max;
  bool wrap;
};
// clang-format off
constexpr FieldRow kFields[9] = {
  {"&R",    312, 202, 32,    0, 255, false},  // cpRGB
  {"&G",    312, 226, 32,    0, 255, false},  // cpGRB
  {"&B",    312, 250, 32,    0, 255, false},  // cpBRG
  {"&H",    312, 118, 32, -999, 999, true},   // cpHSV
  {"&S",    312, 142, 32,    0, 100, false},  // cpSHV
  {"&V",    312, 166, 32,    0, 100, false},  // cpVHS
  {"H(&U)", 392, 118, 48, -999, 999, true},   // cpHSL
  {"S(&A)", 392, 142, 48,    0, 100, false},  // cpSHL
  {"&L",    392, 166, 48,    0, 100, false},  // cpLHS
};
// clang-format on

// The kind of each kind-selector item.
constexpr Integer kItemKinds[3] = {0, 2, 3};

constexpr Integer kClientWidth = 488;

// Widens a control to the width its text needs when the window's face is wider than the one the
// layout was made for, keeping it 8 pixels inside the client area; never narrows it.
void widenToFit(QWidget* w, Integer needed) {
  // With the combo box at x 352 the room is 488 - 8 - 352 = 128, so a text needing 140 widens it
  // from 120 to 128 only.
  const Integer room = kClientWidth - 8 - w->x();
  w->resize(std::max(w->width(), std::min(needed, room)), w->height());
}

// The width a line edit needs to show six hexadecimal digits in its own font.
Integer hexEditWidth(const QLineEdit* edit) {
  const QFontMetrics fm(edit->font());
  Integer digit = 0;
  // The widest digit counts, so six of any digit fit even in a proportional font.
  for (const QChar c : QStringLiteral("0123456789ABCDEF")) {
    digit = std::max(digit, Integer(fm.horizontalAdvance(c)));
  }
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
  // The edit keeps 2 pixels of its own on each side of the text and one for the cursor.
  const QSize text(6 * digit + 2 * 2 + 1, fm.height());
  return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, edit).width();
}

}  // namespace

TColorPickerForm::TColorPickerForm(QWidget* parent) : TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("カラーピッカー"));
  setFixedSize(kClientWidth, 300);

  for (Integer f = 0; f < 9; ++f) {
    const FieldRow& row = kFields[f];
    TNumMngr& num = FNums[std::size_t(f)];
    // The range, step and wrap are set before the edit is associated and before OnChange is
    // connected, so this setup cannot reach ColorChange while the picker and the cell do not exist
    // yet.
    num.SetLoading(true);
    num.SetValueMin(row.min);
    num.SetValueMax(row.max);
    num.SetAmount(1);
    // A hue field accepts -999 to 999 but wraps on the 0 to 360 circle.
    if (row.wrap) {
      num.SetWrapAround(true);
      num.SetWrapMin(0);
      num.SetWrapMax(360);
    }
    num.SetLoading(false);
    auto* radio = FRadios[std::size_t(f)] = new QRadioButton(this);
    radio->setGeometry(row.x, row.y, 16, 16);
    auto* edit = FEdits[std::size_t(f)] = new TNumEdit(this);
    edit->setGeometry(row.x + row.editDx, row.y - 2, 32, 20);
    edit->SetFormatString(QStringLiteral("%1.0f"));
    edit->SetAssociate(&num);
    auto* label = new QLabel(QString::fromUtf8(row.caption), this);
    label->move(row.x + 18, row.y + 2);
    label->adjustSize();
    label->setBuddy(edit);
    num.SetOnChange([this](TNumMngr* sender) { ColorChange(sender); });
  }
  // The toggled handlers are connected at the end of the constructor, so this does not call
  // SelectColorSpace before there is a picker.
  FRadios[fH]->setChecked(true);

  auto* labelSharp = new QLabel(QStringLiteral("#"), this);
  labelSharp->move(316, 276);
  EditSharp = new QLineEdit(QStringLiteral("000000"), this);
  EditSharp->setGeometry(330, 274, 46, 20);
  widenToFit(EditSharp, hexEditWidth(EditSharp));
  EditSharp->setMaxLength(6);
  EditSharp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Hexadecimal digits only, typed or pasted.
  EditSharp->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,6}")), EditSharp));
  connect(EditSharp, &QLineEdit::textChanged, this, [this] { ColorChange(EditSharp); });

  CheckBoxC = new QCheckBox(QString::fromUtf8("スライダーの色を変える(&D)"), this);
  CheckBoxC->setGeometry(16, 276, 153, 20);
  widenToFit(CheckBoxC, CheckBoxC->sizeHint().width());
  CheckBoxC->setChecked(true);
  // clicked comes from the user only; setChecked in code does not emit it.
  connect(CheckBoxC, &QCheckBox::clicked, this, [this] { CheckBoxCClick(); });

  auto* labelK = new QLabel(QString::fromUtf8("種類(&K)"), this);
  labelK->move(312, 84);
  ComboBoxK = new QComboBox(this);
  ComboBoxK->setGeometry(352, 80, 120, 22);
  ComboBoxK->addItems({QString::fromUtf8("エリアとスライダ"), QString::fromUtf8("色相環とエリア"),
                       QString::fromUtf8("色相環とスライダ")});
  ComboBoxK->setCurrentIndex(0);
  widenToFit(ComboBoxK, ComboBoxK->sizeHint().width());
  labelK->setBuddy(ComboBoxK);
  connect(ComboBoxK, &QComboBox::currentIndexChanged, this, [this] { ComboBoxKChange(); });

  auto* picker = new TColorPicker(this);
  picker->SetSliderColorChange(true);
  picker->SetBounds(11, 5, 284, 266);
  FColorPicker = picker;
  attachPicker();

  FColorCell = new TPickerColorCell(this);
  FColorCell->SetDrawInitialColor(true);
  FColorCell->SetCallPickerDialog(false);
  FColorCell->SetBounds(312, 8, 56, 56);
  FColorCell->SetOnChange([this](QObject* sender) { ColorChange(sender); });
  FColorCell->SetOnMouseDown([this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, Integer x,
                                    Integer y) { ColorCellMouseDown(x, y); });

  for (Integer f = 0; f < 9; ++f) {
    // Choosing one radio button also toggles the previous one off; only the one turned on selects
    // a space. The index f serves as the field and as the colour space.
    connect(FRadios[std::size_t(f)], &QRadioButton::toggled, this, [this, f](bool on) {
      if (on) SelectColorSpace(f);
    });
  }
}

// The edits are child widgets that the base destructor deletes after the members of this class,
// FNums among them, are gone, so the link must be cut here.
TColorPickerForm::~TColorPickerForm() {
  // The fields leave their models before the models go.
  for (TNumEdit* e : FEdits) e->SetAssociate(nullptr);
  // The callbacks capture this form and must not run while it is being torn down.
  for (TNumMngr& n : FNums) n.SetOnChange(nullptr);
}

void TColorPickerForm::attachPicker() {
  FColorPicker->SetOnChange([this](QObject* sender) { ColorChange(sender); });
}

void TColorPickerForm::SetInitialColor(const TColorPickerValue& value) {
  FColorCell->SetInitialColor(value);
}

void TColorPickerForm::SetColor(const TColorPickerValue& value) {
  FColorCell->SetSelectColor(value);
  FColorPicker->SetColors(value);
}

// The cell, not the picker, is the source of the dialog's result, so each path through ColorChange
// has to leave it up to date.
TColorPickerValue TColorPickerForm::GetColor() const { return FColorCell->SelectColor(); }

void TColorPickerForm::ComboBoxKChange() {
  const Integer item = ComboBoxK->currentIndex();
  if (item < 0 || item > 2) return;
  const Integer kind = kItemKinds[item];
  // Each combo item remembers its own last space in FColorSpaces. The call replaces the object
  // behind FColorPicker, so everything below works on the new picker.
  ChangeColorPickerKind(FColorPicker, kind, FColorSpaces[std::size_t(item)]);
  attachPicker();
  // The space is read back from the picker, since a kind may not support the one requested. If
  // this toggles the button, SelectColorSpace runs with the new item already current and stores
  // the space really shown.
  FRadios[FColorPicker->ColorSpace()]->setChecked(true);
  const TColorPickerSpaces spaces = FColorPicker->SupportSpaces();
  for (Integer f = 0; f < 9; ++f) FRadios[std::size_t(f)]->setEnabled(spaces.Contains(f));
  CheckBoxC->setEnabled(kind != 2);
}

bool TColorPickerForm::SelectColorSpace(Integer space) {
  const Integer item = ComboBoxK->currentIndex();
  // A refused space leaves both the picker and the remembered space of the item as they were.
  if (FColorPicker == nullptr || !FColorPicker->SupportSpaces().Contains(space) || item < 0 ||
      item > 2) {
    return false;
  }
  FColorSpaces[std::size_t(item)] = TColorPickerSpace(space);
  FColorPicker->SetColorSpace(space);
  return true;
}

void TColorPickerForm::CheckBoxCClick() {
  FColorPicker->SetSliderColorChange(CheckBoxC->isChecked());
}

void TColorPickerForm::ColorCellMouseDown(Integer x, Integer y) {
  if (FColorCell->GetPartFromPoint({x, y}) != pccInitialColor) return;
  const TColorPickerValue initial = FColorCell->InitialColor();
  // A zero result means the colours are equal. When they differ, the picker's own notification
  // carries the initial colour on to the cell and the fields.
  if (IsEqualPickerColor(initial, FColorPicker->Colors()) != 0) FColorPicker->SetColors(initial);
}

void TColorPickerForm::setHex(Integer r, Integer g, Integer b) {
  EditSharp->setText(QString::asprintf("%02X%02X%02X", unsigned(r), unsigned(g), unsigned(b)));
}

void TColorPickerForm::fillFields(const TColorPickerValue& v) {
  const Single hue = v.hsv.h * Single(kRadToDeg);
  // Rounds to whole degrees and folds into 0 to 359: 6.28 radians is 359.8 degrees, rounds to 360
  // and becomes 0; -0.5 radians gives -29 and becomes 331. The clamp keeps large finite values
  // within what the integer conversion can hold.
  Integer deg = Integer(std::clamp(std::floor(hue + 0.5f), -1.0e9f, 1.0e9f)) % 360;
  if (deg < 0) deg += 360;
  const TColor32 c = PickerValueToColor32(v, 255);
  FNums[fR].SetValue(c.r);
  FNums[fG].SetValue(c.g);
  FNums[fB].SetValue(c.b);
  FNums[fH].SetValue(Single(deg));
  FNums[fS].SetValue(v.hsv.s * 100);
  FNums[fV].SetValue(v.hsv.v * 100);
  // Both models get the same hue, the one of the HSV part.
  FNums[fU].SetValue(Single(deg));
  FNums[fA].SetValue(v.hsl.s * 100);
  FNums[fL].SetValue(v.hsl.l * 100);
  setHex(c.r, c.g, c.b);
}

// The picker's manager takes the model of the field group; the other fields follow it.
void TColorPickerForm::fromModel(Field first) {
  // Null after the manager has been detached; there is then no colour to edit.
  TColorManager* m = FColorPicker->Manager();
  if (m == nullptr) return;
  TNumMngr& n0 = FNums[first];
  TNumMngr& n1 = FNums[first + 1];
  TNumMngr& n2 = FNums[first + 2];
  // The group being edited is read but not written back, so a typed number is not altered by a
  // round trip through another model. The hue is copied straight across for the same reason, as
  // HSV and HSL share it.
  if (first == fH) {
    m->SetHsv({Single(n0.Value() * kDegToRad), n1.Value() / 100, n2.Value() / 100});
    FNums[fU].SetValue(n0.Value());
    FNums[fA].SetValue(m->hsl().s * 100);
    FNums[fL].SetValue(m->hsl().l * 100);
  } else if (first == fU) {
    m->SetHsl({Single(n0.Value() * kDegToRad), n1.Value() / 100, n2.Value() / 100});
    FNums[fH].SetValue(n0.Value());
    FNums[fS].SetValue(m->hsv().s * 100);
    FNums[fV].SetValue(m->hsv().v * 100);
  } else {
    // Takes 0 to 255 down to fractions, so 51 becomes 0.2.
    m->SetRgb({n0.Value() / 255, n1.Value() / 255, n2.Value() / 255});
    FNums[fH].SetValue(Single(m->hsv().h * kRadToDeg));
    FNums[fS].SetValue(m->hsv().s * 100);
    FNums[fV].SetValue(m->hsv().v * 100);
    FNums[fU].SetValue(FNums[fH].Value());
    FNums[fA].SetValue(m->hsl().s * 100);
    FNums[fL].SetValue(m->hsl().l * 100);
  }
  // In the RGB case these three fields are the source and stay untouched.
  if (first != fR) {
    FNums[fR].SetValue(m->rgb().r * 255);
    FNums[fG].SetValue(m->rgb().g * 255);
    FNums[fB].SetValue(m->rgb().b * 255);
  }
}

void TColorPickerForm::ColorChange(const void* sender) {
  // Writing the fields, the hex text, the cell or the picker below raises further notifications,
  // which would otherwise come back here and overwrite the colour halfway.
  if (FColorUpdate) return;
  FColorUpdate = true;
  // Resets the flag on the early returns as well; left set, it would make the dialog ignore later
  // changes.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{FColorUpdate};

  if (sender == FColorCell) {
    const TColorPickerValue v = FColorCell->SelectColor();
    if (IsEqualPickerColor(v, FColorPicker->Colors()) != 0) FColorPicker->SetColors(v);
    fillFields(v);
  } else if (sender == FColorPicker) {
    const TColorPickerValue v = FColorPicker->Colors();
    if (IsEqualPickerColor(v, FColorCell->SelectColor()) != 0) FColorCell->SetSelectColor(v);
    fillFields(v);
  } else {
    Integer field = -1;
    for (Integer f = 0; f < 9; ++f) {
      if (sender == &FNums[std::size_t(f)]) field = f;
    }
    const bool hex = sender == EditSharp;
    if (hex) {
      // A partly typed text is padded with zeros on the left: "FF" reads as 0000FF, which is red
      // 0, green 0, blue 255, and an empty text is black.
      const QString text = EditSharp->text().rightJustified(6, QLatin1Char('0'));
      bool ok = true;
      for (Integer i = 0; i < 3 && ok; ++i) {
        const Integer byte = text.mid(2 * i, 2).toInt(&ok, 16);
        if (ok) FNums[std::size_t(i)].SetValue(Single(byte));
      }
      if (!ok) return;  // not reachable through the validator
      field = fR;
    }
    if (field < 0 || FColorPicker->Manager() == nullptr) return;
    // Finds the first field of the group, so an edit of the HSL saturation makes fromModel read
    // all three HSL fields.
    const Field first = field >= fU ? fU : field >= fH ? fH : fR;
    fromModel(first);
    // When the hex edit is the source its text is left alone, as rewriting it would pad the digits
    // while the user is still typing.
    if (!hex) {
      setHex(Integer(FNums[fR].Value()), Integer(FNums[fG].Value()), Integer(FNums[fB].Value()));
    }
    // fromModel wrote to the manager directly, so the picture is composed again here before the
    // cell takes the new colour.
    FColorPicker->UpdateImage();
    FColorCell->SetSelectColor(FColorPicker->Colors());
  }
  FColorPicker->update();
}

bool ExecuteColorPicker(TColorPickerValue& value) {
  TColorPickerForm form;
  form.SetInitialColor(value);
  form.SetColor(value);
  // On cancel the caller's value stays unchanged.
  if (form.exec() != QDialog::Accepted) return false;
  value = form.GetColor();
  return true;
}

}  // namespace vg::ui
