/*
 * Shows a small floating window of font controls for text being typed on a drawing, and passes
 * each change to the text editor of the drawing window. Control changes run a handler that stores
 * the new value and, while an edit is on, calls the matching method of the target interface and
 * asks for a redraw. In the other direction, setFonwWinInfo copies the font at the edit's place
 * into the controls, with FUpdateInfo raised meanwhile. Face, size, spacing, bold and italic start
 * from the application profile and return to it on closing. A holder object gives the text tool
 * its view of the form and closes it when destroyed.
 */
#include "drawwindow/fontWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/textFontWindow.h"
#include "drawwindow/textImeInput.h"
#include "drawwindow/textTool.h"
#include "profile/appProfile.h"
#include "text/fontGlyph.h"
#include "ui/colorModel.h"
#include "ui/theme.h"
#include "ui/windowFunctions.h"

// Stands outside the namespaces because Q_INIT_RESOURCE declares an external function in the scope
// where it is used; inside vg it would name a function that does not exist and fail to link.
static void initFontWindowResources() { Q_INIT_RESOURCE(vg_ui_textButtons); }

namespace vg {

namespace {

// Stands in when the stored face cannot be used and when the charset list has no entry to choose.
constexpr Byte kFontDefaultCharset = 1;

// The image buttons over their design places.
struct SStyleButtonRow {
  // A pointer to member lets the constructor's loop store each new button in its own field of the
  // form.
  ui::TkXImageButton* TFontWindow2::*button;
  const char* picture;
  const char* hint;  // UTF-8
  TRect bounds;      // left, top, right, bottom
  // Bold, italic and vertical each have a group of their own, so they switch independently. The
  // three alignment buttons share group 4 and do not allow all up, with left down at the start.
  Integer group;
  bool allowAllUp;
  bool down;
  // Also sends a double click to the click handler, so that the second press of a quick pair on a
  // toggle is passed on to the editor too.
  bool doubleClick;
};

// clang-format off
const SStyleButtonRow kStyleButtons[] = {
  {&TFontWindow2::FBtnBold,        "Text_Bold",         "太字",     {25, 118, 51, 144},   1, true,  false, true},
  {&TFontWindow2::FBtnItalic,      "Text_Italic",       "斜体",     {59, 118, 85, 144},   2, true,  false, true},
  {&TFontWindow2::FBtnVert,        "Text_Vert",         "縦書き",   {93, 118, 119, 144},  3, true,  false, true},
  {&TFontWindow2::FBtnAlignLeft,   "Text_Align_Left",   "左揃え",   {146, 118, 173, 144}, 4, false, true,  false},
  {&TFontWindow2::FBtnAlignCenter, "Text_Align_Center", "中央揃え", {180, 118, 207, 144}, 4, false, false, false},
  {&TFontWindow2::FBtnAlignRight,  "Text_Align_Right",  "右揃え",   {214, 118, 241, 144}, 4, false, false, false},
};

// The labels of the form: caption (UTF-8), left, top.
struct SFontLabelRow {
  const char* caption;
  Integer left, top;
};
// The face label has to stay the first row: the constructor takes the first label it makes as the
// one whose buddy is the face list.
const SFontLabelRow kFontLabels[] = {
  {"フォント", 25, 14}, {"サイズ", 25, 52}, {"pt", 180, 52}, {"字間", 214, 55},
  {"px", 369, 55},     {"行間", 25, 86},   {"px", 180, 90},
};
// clang-format on

QImage textButtonPicture(const char* AName) {
  // Registers the pictures before the path is opened; a resource linked from a static library
  // cannot be found without this call.
  initFontWindowResources();
  return QImage(QStringLiteral(":/textButtons/%1.png").arg(QLatin1String(AName)));
}

// The order of the arguments changes here: the helper takes minimum, maximum, start and centre,
// while SetValues takes the start before the two limits. The start value also becomes the default,
// and all three step amounts are 1.
void setupNumModel(ui::TNumMngr& m, Single AMin, Single AMax, Single AStart, Single ACenter) {
  m.SetValues(nullptr, AStart, AMin, AMax);
  m.SetValueDefault(AStart);
  m.SetAmount(1);
  m.SetAmountLow(1);
  m.SetAmountHigh(1);
  m.SetUseCenter(true);
  m.SetValueCenter(ACenter);
}

// The rectangle holds edges, so {94, 50, 173, 76} gives a field 79 wide and 26 high. The field
// belongs to AParent but keeps a link to AModel, which has to be cut before the model is
// destroyed; the form's destructor does that.
ui::TNumLabelEditPopup* placeNumField(QWidget* AParent, ui::TNumMngr& AModel, TRect r) {
  auto* e = new ui::TNumLabelEditPopup(AParent);
  e->setGeometry(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  // Shows the value without decimals, in keeping with the whole numbers the change handlers take
  // from the models.
  e->SetFormatString(QStringLiteral("%1.0f"));
  e->SetMaxLength(16);
  e->SetAssociate(&AModel);
  e->UpdateValues();
  return e;
}

// Turns a channel of 0 to 1 into 0 to 255 and drops the fraction: 0.5 gives 127.5 and so 127, and
// 1 gives 255. The value is not clamped, so the caller has to keep it in range.
Integer channelOf(Single c) { return Integer(c * Single(255)); }

// The drawing window's input as the font window's target.
class TDrawInputFontTarget final : public IFontWindowTarget {
 public:
  // Only a reference is kept, so the drawing input has to outlive this object. The editor is not
  // stored: each change looks it up again, and a change that arrives when no edit is on does
  // nothing.
  explicit TDrawInputFontTarget(TDrawInput& w) : FW(w) {}
  bool hasEditor() const override { return textEditorOf(FW) != nullptr; }
  void changeFaceName(const std::string& AFace, Integer ACharset, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeFaceName(AFace, ACharset, AUpdate);
  }
  void changeCharset(Integer ACharset, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeCharset(ACharset, AUpdate);
  }
  void changeFontSize(Integer ASize, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeFontSize(ASize, AUpdate);
  }
  void changeKerning(Integer AKerning, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeKerning(AKerning, AUpdate);
  }
  void changeLeading(Integer ALeading, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeLeading(ALeading, AUpdate);
  }
  void changeItalic(bool AFlag, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeItalic(AFlag, AUpdate);
  }
  void changeBold(bool AFlag, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeBold(AFlag, AUpdate);
  }
  void changeVert(bool AFlag, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeVert(AFlag, AUpdate);
  }
  void changeAlign(TTextAlignType AAlign, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeAlign(AAlign, AUpdate);
  }
  void changeColor(Integer ARed, Integer AGreen, Integer ABlue, bool AUpdate) override {
    if (TFontTextEditor* ed = textEditorOf(FW)) ed->changeColor(ARed, AGreen, ABlue, AUpdate);
  }
  void redraw() override { redrawTextEdit(FW); }
  // The vg:: prefix is needed here and in the two methods below, because inside the class the
  // plain name finds the member itself and not the free function.
  void endTextEdit(bool AIsComplete) override { vg::endTextEdit(FW, AIsComplete); }
  void closeImeWindow() override { vg::closeImeWindow(FW); }
  void changeImmCompositionFont(bool AVert) override { vg::changeImmCompositionFont(FW, AVert); }

 private:
  TDrawInput& FW;
};

}  // namespace

// The result belongs to the caller but refers to w, so it must not be used after w is gone.
std::unique_ptr<IFontWindowTarget> makeDrawWindowFontTarget(TDrawInput& w) {
  return std::make_unique<TDrawInputFontTarget>(w);
}

// ---- the face list

void TFontFaceCombo::showPopup() {
  // Runs before the list opens, so that the input method's window is closed by the time the popup
  // appears.
  FForm.cmbBoxFaceNameDropDown();
  QComboBox::showPopup();
}

// ---- the window

TFontWindow2::TFontWindow2(QWidget* AOwner)
    : ui::TBaseForm(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint) {
  setWindowTitle(QString::fromUtf8("文字入力"));
  // Showing the window leaves the activation where it is, so typing goes on in the canvas.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::ClickFocus);
  setFixedSize(kClientWidth, kClientHeight);
  FUpdateInfo = false;

  QLabel* faceLabel = nullptr;
  for (const SFontLabelRow& r : kFontLabels) {
    auto* l = new QLabel(QString::fromUtf8(r.caption), this);
    l->move(r.left, r.top);
    l->adjustSize();
    if (faceLabel == nullptr) faceLabel = l;
  }
  cmbBoxFaceName = new TFontFaceCombo(*this, this);
  cmbBoxFaceName->setGeometry(94, 10, 290, 21);
  cmbBoxFaceName->setMaxVisibleItems(16);
  faceLabel->setBuddy(cmbBoxFaceName);
  cmbBoxCharSet = new QComboBox(this);
  // The charset list lies below the client area and is hidden. It serves as storage:
  // makeCharsetList fills it and cmbBoxCharSetChange reads the current entry from it.
  cmbBoxCharSet->setGeometry(94, kClientHeight + 40, 145, 21);
  cmbBoxCharSet->hide();

  // The limits are 1 to 999 for the size, -100 to 100 for the kerning and -200 to 500 for the
  // leading. The models are set up before the fields are tied to them and before loadProfile puts
  // the stored values in.
  setupNumModel(NumMngrSize, 1, 999, 1, 100);
  setupNumModel(NumMngrKerning, -100, 100, 0, 0);
  setupNumModel(NumMngrLeading, -200, 500, 0, 0);
  NumSize = placeNumField(this, NumMngrSize, {94, 50, 173, 76});
  NumKerning = placeNumField(this, NumMngrKerning, {282, 52, 361, 78});
  NumLeading = placeNumField(this, NumMngrLeading, {94, 84, 173, 110});
  for (QWidget* e : {static_cast<QWidget*>(NumSize), static_cast<QWidget*>(NumKerning),
                     static_cast<QWidget*>(NumLeading)})
    e->installEventFilter(this);

  // The buttons have to exist before loadProfile, which sets bold and italic on them.
  for (const SStyleButtonRow& r : kStyleButtons) {
    auto* b = new ui::TkXImageButton(this);
    b->setGeometry(r.bounds.x0, r.bounds.y0, r.bounds.x1 - r.bounds.x0, r.bounds.y1 - r.bounds.y0);
    b->SetAllowAllUp(r.allowAllUp);
    b->SetGroupIndex(r.group);
    // Set before the click handler is attached, so the starting state is not taken for a click.
    if (r.down) b->SetDown(true);
    b->setToolTip(QString::fromUtf8(r.hint));
    b->SetImage(textButtonPicture(r.picture));
    b->SetOnClick([this](ui::TItemPicker* s) { StyleButtonClick(s); });
    if (r.doubleClick) b->SetOnDblClick([this](ui::TItemPicker* s) { StyleButtonClick(s); });
    this->*r.button = b;
  }

  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setGeometry(146, 154, 116, 26);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  ButtonCancel->setGeometry(269, 154, 115, 26);
  // FTargetDW is null until setDrawWindow is called. The button only ends the edit and keeps the
  // text; it does not close the form, which is done by the holder's destructor.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    if (FTargetDW != nullptr) FTargetDW->endTextEdit(true);
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    if (FTargetDW != nullptr) FTargetDW->endTextEdit(false);
  });

  // This order matters. loadProfile decides FFaceName, makeFaceList fills the list in which that
  // name is then looked up, and cmbBoxFaceNameChange builds the charset list for it. With no
  // target yet, the last call changes the form's own state and reaches no editor.
  loadProfile();
  makeFaceList();
  cmbBoxFaceName->setCurrentIndex(cmbBoxFaceName->findText(QString::fromStdString(FFaceName)));
  cmbBoxFaceNameChange();

  FColorCell = new ui::TPickerColorCell(this);
  FColorCell->setGeometry(282, 86, 58, 58);
  FColorCell->SetCallPickerDialog(true);
  FColorCell->SetDrawInitialColor(false);
  FColorCell->SetOnChange([this](QObject*) { ColorCellChange(); });

  // QComboBox emits activated for a choice by the user and not for setCurrentIndex. Code that
  // selects an entry therefore has to call the handler itself, as the constructor and
  // setFonwWinInfo do.
  connect(cmbBoxFaceName, &QComboBox::activated, this, [this](int) { cmbBoxFaceNameChange(); });
  connect(cmbBoxCharSet, &QComboBox::activated, this, [this](int) { cmbBoxCharSetChange(); });
  // The number handlers are attached after loadProfile, so loading the stored values does not run
  // them; loadProfile reads the models back on its own.
  NumMngrSize.SetOnChange([this](ui::TNumMngr*) { NumMngrSizeChange(); });
  NumMngrKerning.SetOnChange([this](ui::TNumMngr*) { NumMngrKerningChange(); });
  NumMngrLeading.SetOnChange([this](ui::TNumMngr*) { NumMngrLeadingChange(); });
}

// The models are members and are destroyed before the QWidget base deletes the child fields.
// Without this step the fields would still point at dead models while they are being deleted.
TFontWindow2::~TFontWindow2() {
  // The number fields leave their models before the models go.
  for (ui::TNumLabelEditPopup* e : {NumSize, NumKerning, NumLeading}) e->SetAssociate(nullptr);
}

// Takes ownership and destroys the former target. Until a target is set the handlers send nothing.
void TFontWindow2::setDrawWindow(std::unique_ptr<IFontWindowTarget> ATarget) {
  FTargetDW = std::move(ATarget);
}

// QFontInfo reports the face the system really uses for the request, so the name returned is one
// that can be drawn even where the requested face is not installed.
QString TFontWindow2::fallbackFace() { return QFontInfo(QFont(QStringLiteral("Tahoma"))).family(); }

void TFontWindow2::loadProfile() {
  const CAppProfile& p = appProfile();
  QPoint at = pos();
  // Each coordinate counts by itself, and a value of 0 or less means none is stored: with (300, 0)
  // the window goes to x 300 and keeps its present y.
  if (p.fontDlgPos.x > 0) at.setX(p.fontDlgPos.x);
  if (p.fontDlgPos.y > 0) at.setY(p.fontDlgPos.y);
  move(at);
  // A place left on a screen that is gone is brought back where the window can be reached.
  if (TPoint fitted; ui::fitWindowToScreen(*this, fitted)) setLeftTop(fitted);
  // Only the low byte is kept, so a stored 257 becomes 1.
  FCharSet = Byte(p.fontCharset & 0xFF);
  // The stored face is taken only if it exists together with the stored charset. Otherwise both
  // are replaced, so that a face is not paired with a charset meant for another.
  if (!p.fontFace.isEmpty() && ui::FontExists(p.fontFace, FCharSet)) {
    FFaceName = p.fontFace.toStdString();
  } else {
    FFaceName = fallbackFace().toStdString();
    FCharSet = kFontDefaultCharset;
  }
  // The models hold the stored numbers to their ranges, and the window keeps what they hold.
  NumMngrSize.SetValue(Single(p.fontPoint));
  NumMngrKerning.SetValue(Single(p.fontSpacing));
  NumMngrLeading.SetValue(Single(p.fontLeading));
  // Read back from the models, not from the profile, and cut to whole numbers towards zero.
  FPointNum = Integer(std::trunc(NumMngrSize.Value()));
  FSpacing = Integer(std::trunc(NumMngrKerning.Value()));
  FLeading = Integer(std::trunc(NumMngrLeading.Value()));
  // Bold and italic are the only button states kept in the profile; writing direction and
  // alignment start as the constructor left them.
  FBtnBold->SetDown(p.fontBold);
  FBtnItalic->SetDown(p.fontItalic);
}

void TFontWindow2::saveProfile() const {
  CAppProfile& p = appProfile();
  // The frame's corner is stored because move() in loadProfile places a top-level window by its
  // frame. Storing the client corner instead would shift the window by the width of its frame at
  // each opening.
  const QRect frame = frameGeometry();
  p.fontDlgPos = {frame.x(), frame.y()};
  p.fontDlgSize = {frame.width(), frame.height()};
  p.fontFace = QString::fromStdString(FFaceName);
  p.fontPoint = FPointNum;
  p.fontSpacing = FSpacing;
  p.fontLeading = FLeading;
  p.fontCharset = Integer(FCharSet);
  p.fontBold = FBtnBold->Down();
  p.fontItalic = FBtnItalic->Down();
}

void TFontWindow2::makeFaceList() {
  cmbBoxFaceName->clear();
  QStringList faces;
  for (const QString& f : QFontDatabase::families()) {
    // Names that begin with @ are the variants for vertical writing that Windows lists beside the
    // plain face. Faces that do not scale smoothly are left out as well.
    if (f.startsWith(QLatin1Char('@')) || !QFontDatabase::isSmoothlyScalable(f)) continue;
    if (!faces.contains(f)) faces << f;
  }
  // Ignores case, as a plain comparison would put names in small letters after all those in
  // capitals.
  std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  cmbBoxFaceName->addItems(faces);
}

void TFontWindow2::makeCharsetList() {
  cmbBoxCharSet->clear();
  const QString face = QString::fromStdString(FFaceName);
  // An empty face leaves the list empty, and cmbBoxCharSetChange then falls back to
  // kFontDefaultCharset.
  if (face.isEmpty()) return;
  std::vector<Integer> seen;
  for (const QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems(face)) {
    const Integer cs = ui::CharsetOfWritingSystem(ws);
    // Several writing systems can lead to the same charset, which is listed once. A negative
    // number is skipped, and it must not reach the CharsetNames index below.
    if (cs < 0 || std::find(seen.begin(), seen.end(), cs) != seen.end()) continue;
    seen.push_back(cs);
    // The charset number travels as the entry's data, since the position in the list depends on
    // the face.
    cmbBoxCharSet->addItem(QString::fromUtf8(CharsetNames[cs]), QVariant(cs));
  }
}

void TFontWindow2::redrawStep() {
  // There is no null test of its own here: editing() has to be false whenever there is no target.
  if (editing()) FTargetDW->redraw();
}

void TFontWindow2::cmbBoxFaceNameChange() {
  FFaceName = cmbBoxFaceName->currentText().toStdString();
  // The charset list is rebuilt and its first entry taken before the editor hears of the face, so
  // changeFaceName sends the new face with a charset of its own. In the other order it would go
  // out with the charset of the former face. During an edit cmbBoxCharSetChange also sends that
  // charset first, as a separate change.
  makeCharsetList();
  cmbBoxCharSet->setCurrentIndex(0);
  cmbBoxCharSetChange();
  if (FTargetDW != nullptr) {
    if (editing()) FTargetDW->changeFaceName(FFaceName, FCharSet, update());
    redrawStep();
  }
}

void TFontWindow2::cmbBoxFaceNameDropDown() {
  if (FTargetDW != nullptr) FTargetDW->closeImeWindow();
}

void TFontWindow2::cmbBoxCharSetChange() {
  const QVariant cs = cmbBoxCharSet->currentData();
  // With no entry selected currentData() is invalid, and the default charset is used.
  FCharSet = cmbBoxCharSet->count() > 0 && cs.isValid() ? Byte(cs.toInt()) : kFontDefaultCharset;
  if (FTargetDW != nullptr) {
    if (editing()) FTargetDW->changeCharset(FCharSet, update());
    redrawStep();
  }
}

void TFontWindow2::NumMngrSizeChange() {
  // Stored even without a target, so that initParam can send the size to a later editor.
  FPointNum = Integer(std::trunc(NumMngrSize.Value()));
  if (FTargetDW != nullptr) {
    if (editing()) FTargetDW->changeFontSize(FPointNum, update());
    redrawStep();
  }
}

void TFontWindow2::NumMngrKerningChange() {
  if (FTargetDW == nullptr) return;
  // Reached only with a target; without one FSpacing keeps its value. The leading handler below
  // works the same way.
  FSpacing = Integer(std::trunc(NumMngrKerning.Value()));
  if (editing()) FTargetDW->changeKerning(FSpacing, update());
  redrawStep();
}

void TFontWindow2::NumMngrLeadingChange() {
  if (FTargetDW == nullptr) return;
  FLeading = Integer(std::trunc(NumMngrLeading.Value()));
  if (editing()) FTargetDW->changeLeading(FLeading, update());
  redrawStep();
}

void TFontWindow2::ColorCellChange() {
  if (FTargetDW == nullptr) return;
  if (editing()) {
    const ui::TColorPickerValue c = FColorCell->SelectColor();
    // The cell holds channels as fractions and the editor takes whole numbers, so they are
    // converted on the way, 0.2 to 51 for example.
    FTargetDW->changeColor(channelOf(c.rgb.r), channelOf(c.rgb.g), channelOf(c.rgb.b), update());
    redrawStep();
  }
  // Typing goes to the text again.
  if (QWidget* f = focusWidget()) f->clearFocus();
}

void TFontWindow2::StyleButtonClick(ui::TItemPicker* ASender) {
  // Without an edit the button still changes its own look, and initParam later sends the state of
  // bold and italic.
  if (!editing()) return;
  if (ASender == FBtnBold) {
    FTargetDW->changeBold(FBtnBold->Down(), update());
  } else if (ASender == FBtnItalic) {
    FTargetDW->changeItalic(FBtnItalic->Down(), update());
  } else if (ASender == FBtnVert) {
    const bool vert = FBtnVert->Down();
    FTargetDW->changeVert(vert, update());
    // The input method's window follows the writing direction.
    FTargetDW->closeImeWindow();
    FTargetDW->changeImmCompositionFont(vert);
  } else if (ASender == FBtnAlignLeft) {
    FTargetDW->changeAlign(taLeft, update());
  } else if (ASender == FBtnAlignCenter) {
    FTargetDW->changeAlign(taCenter, update());
  } else if (ASender == FBtnAlignRight) {
    FTargetDW->changeAlign(taRight, update());
  } else {
    // A sender that is none of the six buttons changed nothing, so no redraw is asked for.
    return;
  }
  redrawStep();
}

// Gives an editor the font the window shows. The update argument is a plain true here, whereas the
// handlers pass update(). The charset goes along with the face; writing direction and alignment
// are not sent, and no redraw is asked for.
void TFontWindow2::initParam() {
  if (!editing()) return;
  FTargetDW->changeFaceName(FFaceName, FCharSet, true);
  FTargetDW->changeFontSize(FPointNum, true);
  FTargetDW->changeKerning(FSpacing, true);
  FTargetDW->changeLeading(FLeading, true);
  FTargetDW->changeItalic(FBtnItalic->Down(), true);
  FTargetDW->changeBold(FBtnBold->Down(), true);
  const ui::TColorPickerValue c = FColorCell->SelectColor();
  FTargetDW->changeColor(channelOf(c.rgb.r), channelOf(c.rgb.g), channelOf(c.rgb.b), true);
}

void TFontWindow2::setColor(const ui::TColorPickerValue& AValue) {
  FColorCell->SetSelectColor(AValue);
}

void TFontWindow2::setFonwWinInfo(const SFontWinInfo& AInfo) {
  // The copy keeps the values fixed: cmbBoxFaceNameChange below calls into the editor, and AInfo
  // may refer to something that changes there.
  const SFontWinInfo info = AInfo;
  FUpdateInfo = true;
  // Lowers the flag on every way out, an exception included; if it stayed up, later choices by the
  // artist would still count as part of this copying.
  const auto done = qScopeGuard([this] { FUpdateInfo = false; });
  if (info.faceName.empty()) {
    // Clears the display only. No handler runs, so FFaceName keeps the last face chosen.
    cmbBoxFaceName->setCurrentIndex(-1);
  } else {
    const int idx = cmbBoxFaceName->findText(QString::fromStdString(info.faceName));
    if (idx < 0) {
      // A face this system lacks: nothing is shown, and the editor keeps the text's face.
      cmbBoxFaceName->setCurrentIndex(-1);
    } else if (idx != cmbBoxFaceName->currentIndex()) {
      // Selecting by code does not emit activated, so the handler is called by hand to bring
      // FFaceName and the charset list into line. A face that is already current skips both.
      cmbBoxFaceName->setCurrentIndex(idx);
      cmbBoxFaceNameChange();
    }
  }
  // Values that already agree are left alone, so the models and buttons are touched only where the
  // text differs.
  if (NumMngrSize.Value() != Single(info.pointNum)) NumMngrSize.SetValue(Single(info.pointNum));
  if (NumMngrKerning.Value() != Single(info.kerning)) NumMngrKerning.SetValue(Single(info.kerning));
  if (NumMngrLeading.Value() != Single(info.leading)) NumMngrLeading.SetValue(Single(info.leading));
  if (FBtnItalic->Down() != info.italic) FBtnItalic->SetDown(info.italic);
  if (FBtnBold->Down() != info.bold) FBtnBold->SetDown(info.bold);
  if (FBtnVert->Down() != info.vert) FBtnVert->SetDown(info.vert);
  // Only the wanted button is pressed, and its group is relied on to release the other two. Any
  // other value, taLeft included, selects left.
  switch (info.align) {
    case taCenter:
      FBtnAlignCenter->SetDown(true);
      break;
    case taRight:
      FBtnAlignRight->SetDown(true);
      break;
    default:
      FBtnAlignLeft->SetDown(true);
      break;
  }
  // Starts from the cell's present value, so whatever else it carries is kept. The HSV and HSL
  // parts are then worked out again from the new RGB, or the three descriptions of the colour
  // would disagree.
  ui::TColorPickerValue c = FColorCell->SelectColor();
  c.rgb = {Single(info.color.r) / Single(255), Single(info.color.g) / Single(255),
           Single(info.color.b) / Single(255)};
  ui::RGBToHSVSingle(c.hsv.h, c.hsv.s, c.hsv.v, c.rgb.r, c.rgb.g, c.rgb.b);
  ui::RGBToHSLSingle(c.hsl.h, c.hsl.s, c.hsl.l, c.rgb.r, c.rgb.g, c.rgb.b);
  FColorCell->SetSelectColor(c);
}

// Tells whether the window itself is using the keyboard: the face list has the focus or is open,
// the colour dialog is open, or a line edit inside the form is being typed in.
bool TFontWindow2::IsHandled() const {
  if (cmbBoxFaceName->hasFocus() || cmbBoxFaceName->view()->isVisible()) return true;
  if (FColorCell->IsOpenDialog()) return true;
  // A number field typed in place holds its keys until it closes.
  const QWidget* f = QApplication::focusWidget();
  // The focus widget is that of the whole application, so isAncestorOf keeps line edits in other
  // windows from counting.
  return f != nullptr && qobject_cast<const QLineEdit*>(f) != nullptr && isAncestorOf(f);
}

QFont TFontWindow2::getCurFont() const {
  QFont f(QString::fromStdString(FFaceName));
  // QFont does not accept a point size of 0 or less, hence the lower limit of 1.
  f.setPointSize(std::max(FPointNum, 1));
  f.setBold(FBtnBold->Down());
  f.setItalic(FBtnItalic->Down());
  return f;
}

void TFontWindow2::mousePressEvent(QMouseEvent* event) {
  // A click on the background takes the focus from the face list: typing goes to the text.
  setFocus(Qt::MouseFocusReason);
  ui::TBaseForm::mousePressEvent(event);
}

void TFontWindow2::showEvent(QShowEvent* event) {
  ui::TBaseForm::showEvent(event);
  // Shown with its frame, the window is kept on the screens.
  if (TPoint fitted; ui::fitWindowToScreen(*this, fitted)) setLeftTop(fitted);
  // Activating the window gives the keys to no control (typing stays with the text).
  if (focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

void TFontWindow2::closeEvent(QCloseEvent* event) {
  // The form may be closed more than once, for instance by the holder after it has already been
  // closed; only the first close writes the profile.
  if (!FProfileSaved) {
    saveProfile();
    FProfileSaved = true;
  }
  // Accepting the event hides the form but does not delete it; the holder asks for that with
  // deleteLater.
  event->accept();
}

bool TFontWindow2::eventFilter(QObject* watched, QEvent* event) {
  // A press on a number field ends the composition first.
  if (event->type() == QEvent::MouseButtonPress && FTargetDW != nullptr)
    FTargetDW->closeImeWindow();
  // The event is not consumed here, so the press goes on to the field as usual.
  return ui::TBaseForm::eventFilter(watched, event);
}

// ---- the window as the text tool holds it

namespace {

class TFontWindowHolder final : public ITextFontWindow {
 public:
  // Both pointers are QPointers because the form is a child of the drawing window and can be
  // deleted with it before the holder goes. They then become null, and the methods turn into
  // no-ops or answer false.
  TFontWindowHolder(TFontWindow2* AForm, TDrawWindow* AOwner) : FForm(AForm), FOwner(AOwner) {}
  ~TFontWindowHolder() override {
    if (FForm == nullptr) return;
    // The edit ended (perhaps from the window's own button): the window closes, saving its
    // place and font, and goes once its events are done.
    FForm->close();
    FForm->deleteLater();
  }
  void show(TPoint AClientPos) override {
    if (FForm == nullptr) return;
    const CAppProfile& p = appProfile();
    QPoint at = FForm->pos();
    // Without a stored place the window opens beside the point pressed.
    if (FOwner != nullptr && (p.fontDlgPos.x <= 0 || p.fontDlgPos.y <= 0)) {
      // The pressed point is in canvas coordinates, so it is mapped through the canvas, or through
      // the window itself if there is none. A press at (100, 80) puts the corner at the screen
      // place of canvas point (132, 112).
      QWidget* canvas = FOwner->canvasWidget() != nullptr ? FOwner->canvasWidget() : FOwner.data();
      const QPoint g = canvas->mapToGlobal(QPoint(AClientPos.x + 32, AClientPos.y + 32));
      // Only the coordinate without a stored value is replaced; a stored x stays even when y is
      // taken from the press.
      if (p.fontDlgPos.x <= 0) at.setX(g.x());
      if (p.fontDlgPos.y <= 0) at.setY(g.y());
    }
    FForm->move(at);
    // Typing stays with the canvas: a window system that activates every window shown is
    // asked to give the activation back.
    QWidget* main = FOwner != nullptr ? FOwner->window() : nullptr;
    // Has to be read before show(), which may itself move the activation to the form.
    const bool wasActive = main != nullptr && main->isActiveWindow();
    FForm->show();
    if (wasActive) main->activateWindow();
  }
  bool showing() const override { return FForm != nullptr && FForm->isVisible(); }
  bool isHandled() const override { return FForm != nullptr && FForm->IsHandled(); }
  void setFontWinInfo(const SFontWinInfo& AInfo) override {
    if (FForm != nullptr) FForm->setFonwWinInfo(AInfo);
  }
  void setColor(sBGRA AColor) override {
    if (FForm == nullptr) return;
    FForm->setColor(
        ui::RGBToPickerValue({Single(AColor.r) / Single(255), Single(AColor.g) / Single(255),
                              Single(AColor.b) / Single(255)}));
  }
  // The editor passed in is not used: the form reaches the current one through its target.
  void initParam(TFontTextEditor&) override {
    if (FForm != nullptr) FForm->initParam();
  }

 private:
  QPointer<TFontWindow2> FForm;
  QPointer<TDrawWindow> FOwner;
};

}  // namespace

// The form is made as a child of AOwner, which deletes it if the holder has not done so before.
// The target refers to AOwner's input, so the text tool's holder and the form both work on the
// same drawing window.
std::unique_ptr<ITextFontWindow> makeFontWindow2(TDrawWindow& AOwner) {
  auto* form = new TFontWindow2(&AOwner);
  form->setDrawWindow(makeDrawWindowFontTarget(AOwner.input()));
  return std::make_unique<TFontWindowHolder>(form, &AOwner);
}

// Hands over the function and not a window: a new form and holder are made at each call of it.
void installFontWindow() { setTextFontWindowFactory(&makeFontWindow2); }

}  // namespace vg
