/*
 * Holds the dialogs for polar coordinates, twirl, wave, tiles and mosaic, which share one course.
 * InitControls fills the controls from the filter's gLast record, ControlChange answers at once
 * for switches and colours or delayed for number rows, and ReadControls packs the controls into
 * FCurParam. Each show function runs its form through runFilterForm, and StoreLastUsed writes back
 * to the gLast record only on OK. The preview switches are kept apart from the records, in one
 * state object shared by all the dialogs.
 */
#include "filterui/geometricDialogs.h"

#include <QLabel>

#include <cmath>

#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/geometricFilters.h"
#include "filterui/motionDialogs.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"

namespace vg::filterui {

namespace {

// Controls on the left of the client area, OK, Cancel and the preview switch on the right.
constexpr Integer kGeoClientWidth = 340;

QLabel* geoUnitLabel(QWidget* AParent, const QString& AText, Integer x, Integer y) {
  auto* l = new QLabel(AText, AParent);
  l->setGeometry(int(x), int(y) + 2, 24, 18);
  return l;
}

std::unique_ptr<TFilterNumRow> geoRow(TFormFilter* AForm, Integer y, const char* AText, Single AMin,
                                      Single AMax, const char* AUnit = nullptr) {
  auto row = makeFilterNumRow(AForm, AForm, y, QString::fromUtf8(AText), AMin, AMax, 1,
                              QStringLiteral("%1.0f"), 4, false);
  // The edit ends at x = 156, so the unit at 160 stands just right of it.
  if (AUnit != nullptr) geoUnitLabel(AForm, QString::fromUtf8(AUnit), 160, y);
  return row;
}

Byte layerLockOf(const CFlt4Core* ARunner) {
  // A form has no runner until it is attached; the lock then reads as 0.
  return ARunner != nullptr ? runnerLayerLock(*ARunner) : 0;
}

}  // namespace

SGeometricDialogState& geometricDialogState() {
  // Made at the first call and kept until the program ends, so each dialog finds its preview
  // switch as the last OK left it.
  static SGeometricDialogState state;
  return state;
}

// ---- Polar coordinates ----

TFormPolarCoordinates4::TFormPolarCoordinates4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("極座標"));
  RadM = new QGroupBox(QString::fromUtf8("モード"), this);
  RadM->setGeometry(8, 8, 220, 74);
  RadRect = new QRadioButton(QString::fromUtf8("直交座標を極座標に(&R)"), RadM);
  RadRect->setGeometry(10, 20, 200, 20);
  RadPolar = new QRadioButton(QString::fromUtf8("極座標を直交座標に(&O)"), RadM);
  RadPolar->setGeometry(10, 44, 200, 20);
  RadMGroup = new QButtonGroup(this);
  // The ids are the mode values ReadControls writes into the record, so they must stay 0 and 1.
  RadMGroup->addButton(RadRect, 0);
  RadMGroup->addButton(RadPolar, 1);
  connect(RadMGroup, &QButtonGroup::idClicked, this, [this] { ValueChange(RadMGroup); });
  resize(int(kGeoClientWidth), 112);
  UpdateNow = false;
}

void TFormPolarCoordinates4::ReadControls() {
  clearFltObj2(FCurParam);
  const int id = RadMGroup->checkedId();
  // checkedId answers -1 when neither button is checked, which becomes 255 rather than passing for
  // a mode.
  FCurParam.data0.b0 = id == 0 ? 0 : id == 1 ? 1 : 255;
  FCurParam.data0.b1 = layerLockOf(FltMngr);
}

void TFormPolarCoordinates4::InitControls() {
  (gLastPolar.data0.b0 == 0 ? RadRect : RadPolar)->setChecked(true);
  SetPreviewOn(geometricDialogState().polarPreview);
}

Integer TFormPolarCoordinates4::ControlChange(const void* s) {
  // The sender is the button group, as its handler passes RadMGroup; the two radio buttons never
  // arrive on their own.
  return s == RadMGroup ? fuNow : fuNone;
}

void TFormPolarCoordinates4::StoreLastUsed() const {
  // Only the mode is kept. The layer lock in b1 is asked of the runner afresh by each
  // ReadControls.
  gLastPolar.data0.b0 = FCurParam.data0.b0;
  geometricDialogState().polarPreview = IsPreviewOn();
}

bool showPolarCoordinates4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                                 Integer ALen) {
  TFormPolarCoordinates4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Twirl ----

TFormTwirl4::TFormTwirl4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("渦巻き"));
  RowA = makeFilterNumRow(this, this, 8, QString::fromUtf8("回転角(&A)"), -999, 999, 1,
                          QStringLiteral("%1.0f"), 5, true);
  RowA->track->SetPosition(0.5f);
  geoUnitLabel(this, QString::fromUtf8("°"), 160, 8);
  resize(int(kGeoClientWidth), 112);
  UpdateNow = false;
}

void TFormTwirl4::ReadControls() {
  clearFltObj2(FCurParam);
  // The range of -999 to 999 needs a signed 16-bit field; a byte would not hold it.
  FCurParam.data0.s0 = SmallInt(roundHalfAway(RowA->num->Value()));
  FCurParam.data0.b2 = 1;
}

void TFormTwirl4::InitControls() {
  // setValue moves the track bar along with the number, replacing the place given in the
  // constructor.
  RowA->setValue(Single(gLastTwist.data0.s0));
  SetPreviewOn(geometricDialogState().twirlPreview);
}

Integer TFormTwirl4::ControlChange(const void* s) { return RowA->follow(s) ? fuDelayed : fuNone; }

void TFormTwirl4::StoreLastUsed() const {
  gLastTwist.data0.s0 = FCurParam.data0.s0;
  gLastTwist.data0.b2 = 1;
  geometricDialogState().twirlPreview = IsPreviewOn();
}

bool showTwirl4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormTwirl4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Wave ----

TFormWave4::TFormWave4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("波"));
  RowV = geoRow(this, 8, "縦波の数(&N)", 1, 50);
  RowE = geoRow(this, 60, "縦波の強さ(&S)", 0, 100);
  RowH = geoRow(this, 112, "横波の数(&U)", 1, 50);
  RowO = geoRow(this, 164, "横波の強さ(&T)", 0, 100);
  RowA = makeAngleRow(this, 216, QString::fromUtf8("位相(&H)"));
  resize(int(kGeoClientWidth), 270);
  UpdateNow = false;
}

void TFormWave4::ReadControls() {
  clearFltObj2(FCurParam);
  // The order in the record differs from that on the form: H, V, O and E go to b0 to b3.
  // InitControls must read them back by the same pairs. Their ranges end at 50 or 100, so a byte
  // is enough.
  FCurParam.data0.b0 = Byte(roundHalfAway(RowH->num->Value()));
  FCurParam.data0.b1 = Byte(roundHalfAway(RowV->num->Value()));
  FCurParam.data0.b2 = Byte(roundHalfAway(RowO->num->Value()));
  FCurParam.data0.b3 = Byte(roundHalfAway(RowE->num->Value()));
  FCurParam.data1._float = Single(double(RowA->num->Value()) * 3.14159265358979323846 / 180);
}

void TFormWave4::InitControls() {
  RowV->setValue(Single(gLastWave.data0.b1));
  RowE->setValue(Single(gLastWave.data0.b3));
  RowH->setValue(Single(gLastWave.data0.b0));
  RowO->setValue(Single(gLastWave.data0.b2));
  // Turns the kept radians back into degrees, undoing ReadControls: 90 degrees is stored as about
  // 1.5708, and times 57.2958 gives 90 again.
  RowA->setValue(Single(gLastWave.data1._float * Single(57.29577951308232)));
  SetPreviewOn(geometricDialogState().wavePreview);
}

Integer TFormWave4::ControlChange(const void* s) {
  for (const auto* row : {RowV.get(), RowE.get(), RowH.get(), RowO.get(), RowA.get()})
    if (row->follow(s)) return fuDelayed;
  return fuNone;
}

void TFormWave4::StoreLastUsed() const {
  // The whole record can be kept, as every value ReadControls puts into it comes from a control.
  gLastWave = FCurParam;
  geometricDialogState().wavePreview = IsPreviewOn();
}

bool showWave4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormWave4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Tiles ----

namespace {

ui::TPickerColorCell* tileCell(TFormFilter* AForm, Integer x, Integer y) {
  auto* c = new ui::TPickerColorCell(AForm);
  c->SetBounds(x, y, 40, 24);
  c->SetOnChange([AForm, c](QObject*) { AForm->ValueChange(c); });
  return c;
}

Cardinal cellColour(const ui::TPickerColorCell* ACell, Byte AOpacity) {
  const ui::TColor32 c = ui::PickerValueToColor32(ACell->SelectColor(), 255);
  // Packs blue into the lowest byte, then green, red and the opacity on top: pure red with opacity
  // 128 gives 0x80FF0000.
  return Cardinal(c.b) | Cardinal(c.g) << 8 | Cardinal(c.r) << 16 | Cardinal(AOpacity) << 24;
}

ui::TColor32 colour32Of(Cardinal AColour) {
  // Takes the bytes apart in the order cellColour packs them. The opacity is replaced by 255,
  // since it has a row of its own and the cell shows the plain colour.
  return ui::MakeColor32(Byte(AColour), Byte(AColour >> 8), Byte(AColour >> 16), 255);
}

Byte opacityByte(const TFilterNumRow& ARow) {
  // Percent to 0 to 255: 50 gives 127.5, rounded away from zero to 128. InitControls turns 128
  // back into about 50.2, which again yields 128, so repeated runs do not drift.
  return Byte(roundHalfAway(double(ARow.num->Value()) * 255 / 100));
}

}  // namespace

TFormTiles4::TFormTiles4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("タイル"));
  auto* labelS = new QLabel(QString::fromUtf8("形状"), this);
  labelS->setGeometry(8, 10, 60, 18);
  RadS = new QRadioButton(QString::fromUtf8("正方形(&S)"), this);
  RadS->setGeometry(70, 8, 80, 20);
  RadT = new QRadioButton(QString::fromUtf8("三角形(&T)"), this);
  RadT->setGeometry(150, 8, 80, 20);
  RadS->setChecked(true);
  connect(RadS, &QRadioButton::clicked, this, [this] { ValueChange(RadS); });
  connect(RadT, &QRadioButton::clicked, this, [this] { ValueChange(RadT); });
  RowW = geoRow(this, 36, "幅(&W)", 8, 512, "px");
  auto* labelC1 = new QLabel(QString::fromUtf8("色1"), this);
  labelC1->setGeometry(8, 92, 30, 18);
  Color1 = tileCell(this, 40, 88);
  auto* labelC2 = new QLabel(QString::fromUtf8("色2"), this);
  labelC2->setGeometry(90, 92, 30, 18);
  Color2 = tileCell(this, 118, 88);
  Chk3 = new QCheckBox(QString::fromUtf8("色3(&C)"), this);
  Chk3->setGeometry(166, 90, 60, 20);
  // toggled, unlike clicked, also fires when code changes the state, so the setChecked in
  // InitControls can reach ValueChange too.
  connect(Chk3, &QCheckBox::toggled, this, [this] { ValueChange(Chk3); });
  Color3 = tileCell(this, 226, 88);
  RowO1 = geoRow(this, 122, "不透明度&1", 0, 100, "%");
  RowO2 = geoRow(this, 174, "不透明度&2", 0, 100, "%");
  RowO3 = geoRow(this, 226, "不透明度&3", 0, 100, "%");
  resize(int(kGeoClientWidth) + 40, 280);
  UpdateNow = false;
}

TFormTiles4::~TFormTiles4() = default;

void TFormTiles4::EnableThird() {
  // The third colour's cell and opacity row follow its check box. They are only greyed out and
  // keep their values.
  const bool on = Chk3->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(RowO3->label), static_cast<QWidget*>(RowO3->edit),
                     static_cast<QWidget*>(RowO3->track), static_cast<QWidget*>(Color3)})
    w->setEnabled(on);
}

void TFormTiles4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data0.b0 = RadS->isChecked() ? 1 : 0;
  // This flag tells whether the third colour counts; data3 is filled either way, so its colour and
  // opacity survive a run with the box off.
  FCurParam.data0.b1 = Chk3->isChecked() ? 1 : 0;
  // Widths reach 512, more than a byte holds, hence the 16-bit field.
  FCurParam.data0.w1 = Word(roundHalfAway(RowW->num->Value()));
  FCurParam.data1.all = Integer(cellColour(Color1, opacityByte(*RowO1)));
  FCurParam.data2.all = Integer(cellColour(Color2, opacityByte(*RowO2)));
  FCurParam.data3.all = Integer(cellColour(Color3, opacityByte(*RowO3)));
}

void TFormTiles4::InitControls() {
  (gLastTile.data0.b0 != 0 ? RadS : RadT)->setChecked(true);
  RowW->setValue(Single(gLastTile.data0.w1));
  // The cast to unsigned comes before the shift; a signed value with a high opacity, such as
  // 0xFF000000, would give -1 instead of 255. The division is done in floating point, so no
  // fraction is cut off early.
  RowO1->setValue(Single(Cardinal(gLastTile.data1.all) >> 24) * 100 / 255);
  RowO2->setValue(Single(Cardinal(gLastTile.data2.all) >> 24) * 100 / 255);
  RowO3->setValue(Single(Cardinal(gLastTile.data3.all) >> 24) * 100 / 255);
  // Colours 1 and 2 start from the current foreground and background colours, not from the last
  // run; only colour 3 comes from the kept record.
  Color1->SetSelectColor(ui::Color32ToPickerValue(colour32Of(filterForegroundColor())));
  Color2->SetSelectColor(ui::Color32ToPickerValue(colour32Of(filterBackgroundColor())));
  Color3->SetSelectColor(ui::Color32ToPickerValue(colour32Of(Cardinal(gLastTile.data3.all))));
  Chk3->setChecked(gLastTile.data0.b1 != 0);
  // Called outright because toggled stays silent when the box already had the kept state, as with
  // a new form and a kept value of off.
  EnableThird();
  SetPreviewOn(geometricDialogState().tilesPreview);
}

Integer TFormTiles4::ControlChange(const void* s) {
  for (const auto* row : {RowW.get(), RowO1.get(), RowO2.get(), RowO3.get()})
    if (row->follow(s)) return fuDelayed;
  // No return here: the third colour's controls are switched first, then the next test answers
  // fuNow for the same sender.
  if (s == Chk3) EnableThird();
  if (s == RadS || s == RadT || s == Chk3 || s == Color1 || s == Color2 || s == Color3)
    return fuNow;
  return fuNone;
}

void TFormTiles4::StoreLastUsed() const {
  gLastTile = FCurParam;
  geometricDialogState().tilesPreview = IsPreviewOn();
}

bool showTiles4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormTiles4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Mosaic ----

TFormMosaic4::TFormMosaic4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("モザイク"));
  RowL = geoRow(this, 8, "サイズ(&C)", 2, 255, "px");
  resize(int(kGeoClientWidth), 112);
  UpdateNow = false;
}

void TFormMosaic4::ReadControls() {
  clearFltObj2(FCurParam);
  // Adding 0.5 and cutting rounds to the nearest whole number for the positive sizes of this row:
  // 7.5 gives 8.
  FCurParam.data0.all = Integer(std::trunc(double(RowL->num->Value()) + 0.5));
  FCurParam.data1.all = layerLockOf(FltMngr);
}

void TFormMosaic4::InitControls() {
  RowL->setValue(Single(gLastMosaic4.data0.all));
  SetPreviewOn(geometricDialogState().mosaicPreview);
}

Integer TFormMosaic4::ControlChange(const void* s) { return RowL->follow(s) ? fuDelayed : fuNone; }

void TFormMosaic4::StoreLastUsed() const {
  // Only the size is kept; data1 holds the layer lock, which belongs to the runner of this one
  // run.
  gLastMosaic4.data0 = FCurParam.data0;
  geometricDialogState().mosaicPreview = IsPreviewOn();
}

bool showMosaic4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormMosaic4 form;
  // The callback refers to the local form, which works because runFilterForm has finished with it
  // before the form goes out of scope.
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
