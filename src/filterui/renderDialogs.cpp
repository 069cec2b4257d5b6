/*
 * Builds and runs the dialogs of five render filters: plasma, clouds and rocks, colour halftone,
 * noise and diffuse. A show function puts the form on the stack and hands it to runFilterForm with
 * the caller's record. In each form InitControls loads the last-used values, ControlChange sorts a
 * changed control into an immediate, delayed or no update, and ReadControls packs the controls
 * into FCurParam. After OK, StoreLastUsed writes the values back to the globals that the next
 * InitControls reads. The random filters take their seed from the clock on opening and on the
 * recreate button, so other edits keep the same pattern.
 */
#include "filterui/renderDialogs.h"

#include <string>

#include "brush/paintMode.h"
#include "core/vtc.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/renderFilters.h"
#include "filterui/motionDialogs.h"
#include "filterui/previewFilter.h"
#include "layers/blendModeName.h"
#include "layers/layerData.h"

namespace vg::filterui {

namespace {

// The two extra pixels lower the text against the row that starts at the same y. Like the other
// helpers' widgets, the label belongs to its Qt parent, so nobody deletes it by hand.
QLabel* renderUnitLabel(QWidget* AParent, const QString& AText, Integer x, Integer y) {
  auto* l = new QLabel(AText, AParent);
  l->setGeometry(int(x), int(y) + 2, 24, 18);
  return l;
}

// The button's own address travels through ValueChange as the sender, and ControlChange recognises
// the control by comparing it. The form is also the connection's context, so the connection ends
// with the form.
QPushButton* renderButton(TFormFilter* AForm, const char* AText, Integer x, Integer y) {
  auto* b = new QPushButton(QString::fromUtf8(AText), AForm);
  b->setGeometry(int(x), int(y), 96, 24);
  QObject::connect(b, &QPushButton::clicked, AForm, [AForm, b] { AForm->ValueChange(b); });
  return b;
}

// Listens to clicked, which Qt emits for the user's action but not for setChecked, so InitControls
// can set the button without reporting a change. AParent decides which radio buttons exclude each
// other, as Qt groups those with the same parent.
QRadioButton* renderRadio(TFormFilter* AForm, QWidget* AParent, const char* AText, Integer x,
                          Integer y) {
  auto* r = new QRadioButton(QString::fromUtf8(AText), AParent);
  r->setGeometry(int(x), int(y), 130, 20);
  QObject::connect(r, &QRadioButton::clicked, AForm, [AForm, r] { AForm->ValueChange(r); });
  return r;
}

// As with the radio buttons, setChecked from code reports nothing here; whoever calls it must
// refresh dependent controls itself.
QCheckBox* renderCheck(TFormFilter* AForm, const char* AText, Integer x, Integer y) {
  auto* c = new QCheckBox(QString::fromUtf8(AText), AForm);
  c->setGeometry(int(x), int(y), 180, 20);
  QObject::connect(c, &QCheckBox::clicked, AForm, [AForm, c] { AForm->ValueChange(c); });
  return c;
}

ui::TPickerColorCell* renderCell(TFormFilter* AForm, Integer x, Integer y) {
  auto* c = new ui::TPickerColorCell(AForm);
  c->SetBounds(x, y, 40, 24);
  c->SetOnChange([AForm, c](QObject*) { AForm->ValueChange(c); });
  return c;
}

// Passes the three low bytes on from the lowest up and drops the top one: 0x80123456 gives 0x56,
// 0x34, 0x12 and alpha 255.
ui::TColorPickerValue pickerOf(Cardinal AColour) {
  return ui::Color32ToPickerValue(
      ui::MakeColor32(Byte(AColour), Byte(AColour >> 8), Byte(AColour >> 16), 255));
}

// The cell's colour at alpha 255 as a BGRA word.
Cardinal cellWord(const ui::TPickerColorCell* ACell) {
  return ui::PickerValueToColor32(ACell->SelectColor(), 255).bgra();
}

// Ties go away from zero, so 2.5 becomes 3. The filter records and the last-used values share this
// rounding, which keeps a reopened dialog in line with what was applied.
Integer rounded(const TFilterNumRow& ARow) { return Integer(roundHalfAway(ARow.num->Value())); }

// The kind's label and two radio buttons (the first checked), and the contrast row centred
// at 100.
std::unique_ptr<TFilterNumRow> makeKindAndContrast(TFormFilter* AForm, const char* AFirst,
                                                   const char* ASecond, QRadioButton*& ARad1,
                                                   QRadioButton*& ARad2) {
  // Both radio buttons have the form as parent and so form one exclusive pair. They come back
  // through the reference parameters, while the caller owns the returned row.
  auto* labelK = new QLabel(QString::fromUtf8("種類"), AForm);
  labelK->setGeometry(8, 10, 90, 18);
  ARad1 = renderRadio(AForm, AForm, AFirst, 100, 8);
  ARad2 = renderRadio(AForm, AForm, ASecond, 100, 30);
  ARad1->setChecked(true);
  auto row = makeFilterNumRow(AForm, AForm, 60, QString::fromUtf8("コントラスト(&N)"), 1, 1000, 1,
                              QStringLiteral("%1.0f"), 4, true);
  row->num->SetUseCenter(true);
  row->num->SetValueCenter(100);
  row->num->SetValueDefault(100);
  return row;
}

// The dialog run: on OK the form keeps its last-used values.
template <class Form>
bool runRenderForm(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  // The form lives until runFilterForm returns, so the lambda may hold it by reference and
  // StoreLastUsed still finds its widgets alive. The template keeps the concrete type, whose
  // StoreLastUsed is called.
  Form form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace

// The state is created on the first call and lasts for the rest of the program. It holds the
// preview switches of halftone, noise and diffuse; plasma and clouds keep theirs in their own
// last-used structs.
SRenderDialogState& renderDialogState() {
  static SRenderDialogState state;
  return state;
}

// ---- Plasma ----

TFormPlasma4::TFormPlasma4(QWidget* parent) : TRecordFilterForm(parent) {
  // Stays true while the controls are built and receive their first values; each constructor here
  // uses the same bracket, and so does the clouds form's reset button.
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("プラズマ"));
  RowC = makeKindAndContrast(this, "カラー(&C)", "モノクロ(&G)", RadC, RadG);
  BtnR = renderButton(this, "再作成(&R)", 8, 112);
  auto* labelM = new QLabel(QString::fromUtf8("演算モード(&M)"), this);
  labelM->setGeometry(8, 148, 90, 18);
  CmbM = new QComboBox(this);
  CmbM->setGeometry(100, 146, 130, 22);
  labelM->setBuddy(CmbM);
  // Starts at mode 1, leaving mode 0 out of the list. The list index is therefore one less than
  // the mode, and ReadControls, InitControls and StoreLastUsed each convert by one.
  for (Integer m = 1; m < kBlendModeCount; ++m) {
    std::string name;
    getBlendModeName(name, TBlendMode(m));
    CmbM->addItem(QString::fromStdString(name));
  }
  // Connected after the list is filled, because adding the first item already moves the index from
  // -1 to 0. Unlike clicked, this signal also fires when code changes the index, as InitControls
  // may do.
  connect(CmbM, &QComboBox::currentIndexChanged, this, [this] { ValueChange(CmbM); });
  RowO = makeFilterNumRow(this, this, 178, QString::fromUtf8("不透明度(&O)"), 1, 100, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowO->num->SetValueDefault(10);
  renderUnitLabel(this, QStringLiteral("%"), 160, 178);
  resize(350, 236);
  UpdateNow = false;
}

void TFormPlasma4::ReadControls() {
  // Cleared first, since the assignments below fill some fields only by single bytes and words and
  // the rest must not keep old contents.
  clearFltObj4(FCurParam);
  FCurParam.data0.all = Integer(FSeed);
  FCurParam.data1.b0 = RadG->isChecked() ? 1 : 0;
  // Percent becomes a factor in 256ths: 100 gives 256, 50 gives 128 and the row's maximum of 1000
  // gives 2560, which is why it needs a word.
  FCurParam.data1.w1 = Word(roundHalfAway(double(RowC->num->Value()) * 256 / 100));
  FCurParam.data2.b0 = Byte(CmbM->currentIndex() + 1);
  // Percent becomes 0 to 255: the default 10 gives 25.5, rounded to 26, and 100 gives 255.
  FCurParam.data2.b1 = Byte(roundHalfAway(double(RowO->num->Value()) * 255 / 100));
}

void TFormPlasma4::InitControls() {
  FSeed = ui::timeGetTime();
  const SPlasma4Last& l = gLastPlasma4;
  // Qt refuses to uncheck the checked button of an exclusive pair, so for monochrome this call
  // alone changes nothing; checking RadG on the next line is what clears RadC.
  RadC->setChecked(!l.monochrome);
  RadG->setChecked(l.monochrome);
  RowC->setValue(Single(l.contrast));
  CmbM->setCurrentIndex(int(l.mode - 1));
  RowO->setValue(Single(l.opacity));
  SetPreviewOn(l.preview);
}

Integer TFormPlasma4::ControlChange(const void* s) {
  if (s == RadC || s == RadG) return fuNow;
  // A row's follow answers whether the sender is one of its controls, and the || stops at the
  // first row that claims it. Rows and the mode list report a delayed update, single clicks an
  // immediate one.
  if (RowC->follow(s) || RowO->follow(s) || s == CmbM) return fuDelayed;
  if (s == BtnR) {
    FSeed = ui::timeGetTime();
    return fuNow;
  }
  return fuNone;
}

void TFormPlasma4::StoreLastUsed() const {
  // The mode is stored as the mode number, not the list index, to match the subtraction in
  // InitControls.
  gLastPlasma4 = {RadG->isChecked(), rounded(*RowC), CmbM->currentIndex() + 1, rounded(*RowO),
                  IsPreviewOn()};
}

bool showPlasma4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  return runRenderForm<TFormPlasma4>(AWindow, ARunner, ARecord, ALen);
}

// ---- Clouds and rocks ----

TFormClouds4::TFormClouds4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("雲模様・岩模様"));
  RowC = makeKindAndContrast(this, "雲模様(&C)", "岩模様(&O)", RadC, RadR);
  // Softness counts for rocks only; its controls are switched off while clouds are selected. The
  // row starts at 1, which leaves 0 free for ReadControls to write for clouds.
  RowS = makeFilterNumRow(this, this, 110, QString::fromUtf8("柔らかさ(&S)"), 1, 100, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowS->num->SetValueDefault(10);
  auto* c1 = new QLabel(QString::fromUtf8("色1"), this);
  c1->setGeometry(8, 166, 40, 18);
  FCell1 = renderCell(this, 50, 162);
  auto* c2 = new QLabel(QString::fromUtf8("色2"), this);
  c2->setGeometry(110, 166, 40, 18);
  FCell2 = renderCell(this, 150, 162);
  GrpSize = new QGroupBox(QString(), this);
  GrpSize->setGeometry(0, 196, 240, 104);
  // The form receives the changes but the group box is the parent, so the y values 6 and 54 count
  // from the top of the group.
  RowW = makeFilterNumRow(this, GrpSize, 6, QString::fromUtf8("幅(&I)"), 20, 256, 1,
                          QStringLiteral("%1.0f"), 5, false);
  StaticWUnit = renderUnitLabel(GrpSize, QStringLiteral("px"), 160, 6);
  RowH = makeFilterNumRow(this, GrpSize, 54, QString::fromUtf8("高さ(&H)"), 20, 256, 1,
                          QStringLiteral("%1.0f"), 5, false);
  StaticHUnit = renderUnitLabel(GrpSize, QStringLiteral("px"), 160, 54);
  CheckA = renderCheck(this, "ラップアラウンド(&W)", 8, 306);
  ButtonD = renderButton(this, "初期値(&D)", 8, 334);
  ButtonR = renderButton(this, "再作成(&R)", 112, 334);
  resize(350, 368);
  UpdateNow = false;
}

// The size rows apply only with wraparound on. Setting the check box from code does not lead here,
// so InitControls and the reset call this themselves.
void TFormClouds4::EnableSizeControls() {
  const bool on = CheckA->isChecked();
  for (TFilterNumRow* r : {RowW.get(), RowH.get()}) {
    r->label->setEnabled(on);
    r->edit->setEnabled(on);
    r->track->setEnabled(on);
  }
  StaticWUnit->setEnabled(on);
  StaticHUnit->setEnabled(on);
}

void TFormClouds4::ReadControls() {
  clearFltObj6(FCurParam);
  // The second cell goes into the first field and the first cell into the second; StoreLastUsed
  // pairs colorA and colorB with the cells the same way.
  FCurParam.data0.all = Integer(cellWord(FCell2));
  FCurParam.data1.all = Integer(cellWord(FCell1));
  FCurParam.data2.all = Integer(FSeed);
  const bool wrap = CheckA->isChecked();
  // Without wraparound the row's upper limit is sent instead of its value. InitControls sets that
  // limit to the layer's size, so a layer 800 wide sends 800 even if the disabled row shows 256.
  FCurParam.data3.w0 = Word(roundHalfAway(wrap ? RowW->num->Value() : RowW->num->ValueMax()));
  FCurParam.data3.w1 = Word(roundHalfAway(wrap ? RowH->num->Value() : RowH->num->ValueMax()));
  FCurParam.data4.w0 = Word(rounded(*RowC));
  FCurParam.data4.w1 = Word(RadR->isChecked() ? rounded(*RowS) : 0);
}

void TFormClouds4::InitControls() {
  FSeed = ui::timeGetTime();
  const SClouds4Last& l = gLastClouds4;
  RadC->setChecked(!l.rocks);
  RadR->setChecked(l.rocks);
  for (QWidget* w : {static_cast<QWidget*>(RowS->label), static_cast<QWidget*>(RowS->edit),
                     static_cast<QWidget*>(RowS->track)})
    w->setEnabled(l.rocks);
  // Contrast is remembered per kind, index 0 for clouds and 1 for rocks.
  RowC->setValue(Single(l.contrast[l.rocks ? 1 : 0]));
  RowS->setValue(Single(l.softness));
  const CBlockVMTC* layer = FltMngr != nullptr ? FltMngr->bkupTC() : nullptr;
  // Without a filter manager or a backup image, 256 stands in for the layer's size as the upper
  // limit.
  const Single lw = layer != nullptr ? Single(layer->Width()) : 256;
  const Single lh = layer != nullptr ? Single(layer->Height()) : 256;
  RowW->num->SetValues(nullptr, Single(l.width), 20, lw);
  RowH->num->SetValues(nullptr, Single(l.height), 20, lh);
  // The calls above change range and value together on the number alone, so the track bars are
  // brought into step afterwards.
  RowW->trackFromNum();
  RowH->trackFromNum();
  CheckA->setChecked(l.wrap);
  EnableSizeControls();
  // The colours come from the current background and foreground, not from the colours that
  // StoreLastUsed keeps.
  FCell2->SetSelectColor(pickerOf(filterBackgroundColor()));
  FCell1->SetSelectColor(pickerOf(filterForegroundColor()));
  SetPreviewOn(l.preview);
}

Integer TFormClouds4::ControlChange(const void* s) {
  if (s == RadC || s == RadR) {
    // The click has already moved the check mark, so RadR shows the new kind and the old one is
    // its opposite. Going from clouds to rocks saves the shown contrast at index 0, then loads
    // index 1.
    const bool rocks = RadR->isChecked();
    // The contrast shown so far belongs to the kind selected before.
    gLastClouds4.contrast[rocks ? 0 : 1] = rounded(*RowC);
    for (QWidget* w : {static_cast<QWidget*>(RowS->label), static_cast<QWidget*>(RowS->edit),
                       static_cast<QWidget*>(RowS->track)})
      w->setEnabled(rocks);
    RowC->setValue(Single(gLastClouds4.contrast[rocks ? 1 : 0]));
    return fuNow;
  }
  if (RowC->follow(s) || RowS->follow(s) || RowW->follow(s) || RowH->follow(s)) return fuDelayed;
  if (s == CheckA) {
    EnableSizeControls();
    return fuNow;
  }
  if (s == ButtonR) {
    FSeed = ui::timeGetTime();
    return fuNow;
  }
  if (s == ButtonD) {
    // The reset changes many controls at once, so the flag is held until all are set and a single
    // fuNow follows. The former value is put back rather than a plain false, in case it was
    // already true.
    const bool was = UpdateNow;
    UpdateNow = true;
    FCell2->SetSelectColor(pickerOf(filterBackgroundColor()));
    FCell1->SetSelectColor(pickerOf(filterForegroundColor()));
    RowC->setValue(Single(kClouds4DefaultContrast[RadR->isChecked() ? 1 : 0]));
    // The reset uses its own softness of 50, separate from the row's default of 10.
    RowS->setValue(50);
    RowW->setValue(256);
    RowH->setValue(256);
    CheckA->setChecked(true);
    EnableSizeControls();
    UpdateNow = was;
    return fuNow;
  }
  if (s == FCell1 || s == FCell2) return fuNow;
  return fuNone;
}

void TFormClouds4::StoreLastUsed() const {
  SClouds4Last& l = gLastClouds4;
  l.colorA = cellWord(FCell2);
  l.colorB = cellWord(FCell1);
  // Must be set before the contrast and softness lines below, which read l.rocks to choose the
  // slot and to decide whether softness is stored.
  l.rocks = RadR->isChecked();
  l.width = rounded(*RowW);
  l.height = rounded(*RowH);
  l.contrast[l.rocks ? 1 : 0] = rounded(*RowC);
  l.wrap = CheckA->isChecked();
  l.preview = IsPreviewOn();
  // For clouds the softness row is disabled, so the value last used for rocks is kept.
  if (l.rocks) l.softness = rounded(*RowS);
}

bool showClouds4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  return runRenderForm<TFormClouds4>(AWindow, ARunner, ARecord, ALen);
}

// ---- Colour halftone ----

TFormColorHalftone4::TFormColorHalftone4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("カラーハーフトーン"));
  Preview->setGeometry(8, 8, 200, 222);
  RowD = makeFilterNumRow(this, this, 238, QString::fromUtf8("直径(&D)"), 3, 255, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowD->num->SetValueDefault(8);
  renderUnitLabel(this, QStringLiteral("px"), 160, 238);
  GrpAngle = new QGroupBox(QString::fromUtf8("角度"), this);
  GrpAngle->setGeometry(220, 110, 270, 160);
  // makeAngleRow is given only the form and a y, so the rows start at the left edge and the loop
  // below shifts them 220 to the right, over the group box.
  RowR = makeAngleRow(this, 128, QStringLiteral("&R"));
  RowG = makeAngleRow(this, 176, QStringLiteral("&G"));
  RowB = makeAngleRow(this, 224, QStringLiteral("&B"));
  for (TFilterNumRow* r : {RowR.get(), RowG.get(), RowB.get()}) {
    r->num->SetValueDefault(0);
    r->label->move(r->label->x() + 220, r->label->y());
    r->edit->move(r->edit->x() + 220, r->edit->y());
    r->track->move(r->track->x() + 220, r->track->y());
  }
  // The rows' degree signs move into the group with them.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QString::fromUtf8("°") && l->x() < 220) l->move(l->x() + 220, l->y());
  resize(500, 296);
  UpdateNow = false;
}

void TFormColorHalftone4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data0.all = rounded(*RowD);
  FCurParam.data1.all = rounded(*RowR);
  FCurParam.data2.all = rounded(*RowG);
  FCurParam.data3.all = rounded(*RowB);
}

void TFormColorHalftone4::InitControls() {
  RowD->setValue(Single(gLastHalftone4.data0.all));
  RowR->setValue(Single(gLastHalftone4.data1.all));
  RowG->setValue(Single(gLastHalftone4.data2.all));
  RowB->setValue(Single(gLastHalftone4.data3.all));
  SetPreviewOn(renderDialogState().halftonePreview);
}

Integer TFormColorHalftone4::ControlChange(const void* s) {
  for (TFilterNumRow* r : {RowD.get(), RowR.get(), RowG.get(), RowB.get()})
    if (r->follow(s)) return fuDelayed;
  return fuNone;
}

void TFormColorHalftone4::StoreLastUsed() const {
  // Takes the whole record as ReadControls last packed it, so the globals hold what was packed and
  // not a fresh reading of the controls.
  gLastHalftone4 = FCurParam;
  renderDialogState().halftonePreview = IsPreviewOn();
}

bool showColorHalftone4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen) {
  return runRenderForm<TFormColorHalftone4>(AWindow, ARunner, ARecord, ALen);
}

// ---- Noise ----

TFormNoise4::TFormNoise4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("ノイズ"));
  Preview->setGeometry(8, 8, 200, 222);
  RowA = makeFilterNumRow(this, this, 238, QString::fromUtf8("量(&A)"), 0, 512, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowA->num->SetValueDefault(1);
  ChkG = renderCheck(this, "グレースケール(&M)", 8, 288);
  ButtonR = renderButton(this, "再作成(&R)", 8, 314);
  resize(330, 348);
  UpdateNow = false;
}

void TFormNoise4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data0.all = rounded(*RowA);
  FCurParam.data1.all = ChkG->isChecked() ? 1 : 0;
  // The seed travels in the record, but StoreLastUsed leaves it out, as InitControls draws a new
  // one for each opening.
  FCurParam.data2.all = Integer(FSeed);
}

void TFormNoise4::InitControls() {
  FSeed = ui::timeGetTime();
  RowA->setValue(Single(gLastNoise4.data0.all));
  ChkG->setChecked(gLastNoise4.data1.all != 0);
  SetPreviewOn(renderDialogState().noisePreview);
}

Integer TFormNoise4::ControlChange(const void* s) {
  if (RowA->follow(s)) return fuDelayed;
  if (s == ChkG) return fuNow;
  if (s == ButtonR) {
    FSeed = ui::timeGetTime();
    return fuNow;
  }
  return fuNone;
}

void TFormNoise4::StoreLastUsed() const {
  gLastNoise4.data0 = FCurParam.data0;
  gLastNoise4.data1.all = FCurParam.data1.all != 0 ? 1 : 0;
  renderDialogState().noisePreview = IsPreviewOn();
}

bool showNoise4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  return runRenderForm<TFormNoise4>(AWindow, ARunner, ARecord, ALen);
}

// ---- Diffuse ----

TFormDifuse4::TFormDifuse4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("拡散"));
  Preview->setGeometry(8, 8, 200, 222);
  RowR = makeFilterNumRow(this, this, 238, QString::fromUtf8("範囲(&A)"), 1, 255, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowR->num->SetValueDefault(1);
  RadM = new QGroupBox(QString::fromUtf8("モード"), this);
  RadM->setGeometry(220, 110, 150, 96);
  // The ids 0 to 2 given below are the mode values written to the record, so reordering the names
  // changes what a stored mode means.
  RadMGroup = new QButtonGroup(this);
  const char* names[3] = {"通常(&N)", "比較(暗)(&D)", "比較(明)(&L)"};
  for (Integer i = 0; i < 3; ++i) {
    RadMode[i] = new QRadioButton(QString::fromUtf8(names[i]), RadM);
    RadMode[i]->setGeometry(10, 20 + 24 * int(i), 130, 20);
    RadMGroup->addButton(RadMode[i], int(i));
  }
  RadMode[0]->setChecked(true);
  // One connection serves all three buttons: the group itself is the sender, and ReadControls asks
  // it for the checked id.
  connect(RadMGroup, &QButtonGroup::idClicked, this, [this] { ValueChange(RadMGroup); });
  ChkS = renderCheck(this, "放射線状(&S)", 8, 288);
  ButtonR = renderButton(this, "再作成(&R)", 8, 314);
  resize(380, 348);
  UpdateNow = false;
}

void TFormDifuse4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data2.all = Integer(FSeed);
  FCurParam.data0.all = rounded(*RowR);
  // checkedId is -1 when no button is checked; the lower bound turns that into mode 0.
  FCurParam.data1.all = std::max(RadMGroup->checkedId(), 0);
  FCurParam.data3.b0 = ChkS->isChecked() ? 1 : 0;
  const CLayerData* layer = FltMngr != nullptr ? FltMngr->LayerData() : nullptr;
  // Taken from the layer at each reading rather than from a control; without a manager or a layer
  // it is 0.
  FCurParam.data3.b2 = layer != nullptr && layer->MaskProtected() ? 1 : 0;
}

void TFormDifuse4::InitControls() {
  FSeed = ui::timeGetTime();
  RowR->setValue(Single(gLastDifuse4.data0.all));
  const Integer mode = gLastDifuse4.data1.all;
  // A stored mode outside 0 to 2 falls back to the first button, which also keeps the array index
  // in range.
  RadMode[mode >= 0 && mode < 3 ? mode : 0]->setChecked(true);
  ChkS->setChecked(gLastDifuse4.data3.b0 != 0);
  SetPreviewOn(renderDialogState().difusePreview);
}

Integer TFormDifuse4::ControlChange(const void* s) {
  if (RowR->follow(s)) return fuDelayed;
  if (s == RadMGroup || s == ChkS) return fuNow;
  if (s == ButtonR) {
    FSeed = ui::timeGetTime();
    return fuNow;
  }
  return fuNone;
}

void TFormDifuse4::StoreLastUsed() const {
  // Only range, mode and the radial flag are kept. The seed and the layer's mask flag belong to
  // this run and are worked out anew next time.
  gLastDifuse4.data0 = FCurParam.data0;
  gLastDifuse4.data1 = FCurParam.data1;
  gLastDifuse4.data3.b0 = FCurParam.data3.b0;
  renderDialogState().difusePreview = IsPreviewOn();
}

bool showDifuse4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  return runRenderForm<TFormDifuse4>(AWindow, ARunner, ARecord, ALen);
}

}  // namespace vg::filterui
