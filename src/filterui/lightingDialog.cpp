/*
 * Builds the lighting dialog and turns its controls into a filter record: a header holding the
 * ambient colour and lightness, and a light that the header points to. Controls report with
 * themselves as the sender; ControlChange finds the sender, passes its value to the rows and views
 * that show it too, and returns how soon the result should be refreshed. ReadControls rebuilds the
 * record from the controls, which hold the current state. Once the dialog is accepted, the light
 * is copied to storage that outlives the form.
 */
#include "filterui/lightingDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/flowImage.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/lightingFilters.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"

namespace vg::filterui {

namespace {

constexpr double kLightDlgPi = 3.14159265358979323846;
constexpr Word kLightRecordBytes = Word(sizeof(SFltLight));

ui::TPickerColorCell* lightCell(TFormFilter* AForm, Integer x, Integer y) {
  auto* c = new ui::TPickerColorCell(AForm);
  c->SetBounds(x, y, 40, 24);
  c->SetOnChange([AForm, c](QObject*) { AForm->ValueChange(c); });
  return c;
}

// The alpha is forced to 255 here and again when the cell is read, so two records can't differ
// merely in the alpha of a colour.
void setCellWord(ui::TPickerColorCell* ACell, Cardinal AColour) {
  ACell->SetSelectColor(ui::Color32ToPickerValue(ui::TColor32::fromBgra(AColour | 0xFF000000u)));
}

Cardinal lightCellWord(const ui::TPickerColorCell* ACell) {
  return ui::PickerValueToColor32(ACell->SelectColor(), 255).bgra();
}

Integer roundedNum(const TFilterNumRow& ARow) { return Integer(roundHalfAway(ARow.num->Value())); }

// A row at (x, y): label, edit and (unless ATrack is off) a track bar under them.
std::unique_ptr<TFilterNumRow> lightRow(TFormFilter* AForm, Integer x, Integer y, const char* AText,
                                        Single AMin, Single AMax, bool ATrack,
                                        bool ACentre = false) {
  auto row = makeFilterNumRow(AForm, AForm, y, QString::fromUtf8(AText), AMin, AMax, 1,
                              QStringLiteral("%1.0f"), 5, ACentre);
  // makeFilterNumRow takes no x, so the parts are moved into their column here. The track bar is
  // hidden, not left out, when ATrack is false; it would sit 26 pixels down, exactly where the
  // next row of the left column starts.
  row->label->move(int(x), row->label->y());
  row->label->resize(70, row->label->height());
  row->edit->move(int(x) + 72, row->edit->y());
  row->track->setGeometry(int(x), int(y) + 26, 128, 18);
  row->track->setVisible(ATrack);
  return row;
}

QLabel* lightUnitLabel(QWidget* AParent, const char* AText, Integer x, Integer y) {
  auto* l = new QLabel(QString::fromUtf8(AText), AParent);
  l->setGeometry(int(x), int(y) + 2, 20, 18);
  return l;
}

}  // namespace

TFormLighting4::TFormLighting4(QWidget* parent) : TFormFilter(parent) {
  // UpdateNow stays true until the constructor's end, by which time the controls that
  // ControlChange reads all exist.
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("照明"));
  // Both headers point at lights held inside this form, so their data pointers are good only while
  // the form lives.
  initFltObjComplex(FCurParam, 1, kLightRecordBytes);
  clearFltLight(FCurData);
  FCurParam.data = &FCurData;
  initFltObjComplex(FPreParam, 1, kLightRecordBytes);
  clearFltLight(FPreData);
  FPreParam.data = &FPreData;
  // Left: the top view, the kind and the place and angles.
  FPreview = new TLightPreview(this);
  FPreview->setGeometry(8, 8, 200, 200);
  FPreview->SetOnChange([this](TLightPreview*) { ValueChange(FPreview); });
  auto* labelK = new QLabel(QString::fromUtf8("種類(&K)"), this);
  labelK->setGeometry(8, 218, 70, 18);
  CmbK = new QComboBox(this);
  CmbK->addItems(
      {QString::fromUtf8("点光源"), QString::fromUtf8("ウォーム"), QString::fromUtf8("スポット")});
  CmbK->setGeometry(80, 216, 128, 22);
  labelK->setBuddy(CmbK);
  // Connected after the items are added, because filling an empty combo box moves its index from
  // -1 to 0 and would already send a change.
  connect(CmbK, &QComboBox::currentIndexChanged, this, [this] { ValueChange(CmbK); });
  // These limits are placeholders; InitControls replaces them with the size of the picture.
  RowX = lightRow(this, 8, 244, "&X", -1, 1, false);
  RowY = lightRow(this, 8, 270, "&Y", -1, 1, false);
  RowH = lightRow(this, 8, 296, "角度(&H)", -999, 999, false);
  RowH->num->SetWraps(nullptr, true, -180, 180);
  lightUnitLabel(this, "°", 138, 296);
  RowP = lightRow(this, 8, 322, "傾斜(&T)", 0, 90, false);
  lightUnitLabel(this, "°", 138, 322);
  RowF = lightRow(this, 8, 348, "拡散(&F)", 0, 180, false);
  lightUnitLabel(this, "°", 138, 348);
  // Middle: the light's colour, the side view and the height.
  auto* labelC1 = new QLabel(QString::fromUtf8("光源色"), this);
  labelC1->setGeometry(220, 10, 60, 18);
  FCell1 = lightCell(this, 284, 6);
  FLight = new TLightControl(this);
  FLight->setGeometry(220, 36, 112, 250);
  FLight->SetOnChange([this](TLightControl*) { ValueChange(FLight); });
  RowD = lightRow(this, 220, 296, "&Z", 0, 300, false);
  // Right: range, intensity, the ambient colour and lightness, the defaults.
  RowR = lightRow(this, 344, 8, "範囲(&R)", 1, 500, true);
  RowI = lightRow(this, 344, 60, "強さ(&I)", 1, 500, true);
  lightUnitLabel(this, "%", 474, 60);
  auto* labelC2 = new QLabel(QString::fromUtf8("環境色"), this);
  labelC2->setGeometry(344, 114, 60, 18);
  FCell2 = lightCell(this, 416, 110);
  RowL = lightRow(this, 344, 142, "明度(&L)", -100, 100, true, true);
  lightUnitLabel(this, "%", 474, 142);
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&D)"), this);
  ButtonD->setGeometry(344, 200, 96, 24);
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  resize(600, 380);
  UpdateNow = false;
}

// The rows are members and are destroyed before QWidget deletes its child widgets, so the edits
// outlive the numbers they are tied to. Clearing the link first keeps them from reaching a
// destroyed number.
TFormLighting4::~TFormLighting4() {
  for (TFilterNumRow* r : {RowX.get(), RowY.get(), RowH.get(), RowP.get(), RowF.get(), RowD.get(),
                           RowR.get(), RowI.get(), RowL.get()})
    r->edit->SetAssociate(nullptr);
}

void TFormLighting4::SetPreParam(const void* ARecord) {
  const auto* r = static_cast<const sFltObjComplex*>(ARecord);
  // The light is copied by content and FPreParam.data keeps pointing at FPreData, so the caller's
  // record may go away afterwards. When data is null the previous light stays as it was; otherwise
  // it must point at a complete SFltLight.
  if (r->data != nullptr) std::memcpy(&FPreData, r->data, sizeof FPreData);
  FPreParam.data0 = r->data0;
  FPreParam.data1 = r->data1;
  FPreParam.data2 = r->data2;
  FPreParam.data3 = r->data3;
  FPreParam.data4 = r->data4;
  FPreParam.data5 = r->data5;
  FPreParam.data6 = r->data6;
  FPreParam.data7 = r->data7;
}

// The two headers point at different lights even when the settings agree, so the lights are
// compared by content, not by pointer.
bool TFormLighting4::IsParamChanged() {
  return TFormFilter::IsParamChanged() || FCurParam.data0.all != FPreParam.data0.all ||
         FCurParam.data1.all != FPreParam.data1.all || !equalFltLight(FCurData, FPreData);
}

bool TFormLighting4::Attach(IFilterWindow* AWindow, CFlt4Core* ARunner) {
  // The top view goes first, so an empty rectangle or a failed copy stops the dialog before the
  // base form is attached.
  return FPreview->Attach(ARunner) && TFormFilter::Attach(AWindow, ARunner);
}

void TFormLighting4::ReadControls() {
  // Clearing first drops the angles of an earlier kind, since a point light doesn't fill in phi,
  // theta and wide below. Otherwise two equal point lights could compare as different.
  clearFltLight(FCurData);
  FCurParam.data0.all = Integer(lightCellWord(FCell2));
  FCurParam.data1.all = roundedNum(*RowL);
  FCurData.kind = std::max(CmbK->currentIndex(), 0);
  FCurData.power = roundedNum(*RowI);
  FCurData.color = sBGRA::fromWord(lightCellWord(FCell1));
  FCurData.range = roundedNum(*RowR);
  // The row runs from -width to width with 0 at the picture's centre, while the record counts from
  // the left edge. In a picture 800 wide, 200 is position 0.625, which gives 0.75, or pixel 600.
  FCurData.posx = RowX->num->Position() * 2 - 0.5f;
  FCurData.posy = RowY->num->Position() * 2 - 0.5f;
  FCurData.posz = roundedNum(*RowD);
  if (FCurData.kind != flkPoint) {
    FCurData.phi = Single(double(RowP->num->Value()) * kLightDlgPi / 180);
    FCurData.theta = Single(-double(RowH->num->Value()) * kLightDlgPi / 180);
    FCurData.wide = roundedNum(*RowF);
  }
}

void TFormLighting4::InitControls() {
  // The 1 x 1 fallback keeps the place rows from getting an empty range when there is no image.
  sSize v{1, 1};
  if (FltMngr != nullptr && FltMngr->FlowImage() != nullptr) v = FltMngr->FlowImage()->ViewSize();
  RowX->num->SetValues(nullptr, 0, -Single(v.x), Single(v.x));
  RowY->num->SetValues(nullptr, 0, -Single(v.y), Single(v.y));
  // The ambient colour and lightness are set before ApplyKindDefaults, which reads all the
  // controls and hands both values to the top view.
  setCellWord(FCell2, kLightDefaultAmbient);
  RowL->num->SetValue(0);
  CmbK->setCurrentIndex(0);
  // Passing false keeps the top view silent here; the SetParams call below reports and paints
  // once, when everything is in place.
  ApplyKindDefaults(lkPoint, false);
  ReadControls();
  FPreview->SetParams(FCurData, ui::TColor32::fromBgra(Cardinal(FCurParam.data0.all)),
                      FCurParam.data1.all, true);
  RowL->trackFromNum();
  // Of the settings kept from the last use, only the preview switch is restored; the light itself
  // starts from the defaults.
  SetPreviewOn(gLastLighting4.preview);
}

void TFormLighting4::ApplyKindDefaults(TLightKind AKind, bool AUpdate) {
  const bool angled = AKind != lkPoint;
  // The minimum is changed before the value, because a point light's width of 0 would lie below
  // the angled kinds' limit of 3.
  RowF->num->SetValueMin(angled ? 3 : 0);
  const SLightKindDefaults& d = lightKindDefaults[AKind];
  setCellWord(FCell1, d.color);
  RowD->num->SetValue(Single(d.z));
  RowI->num->SetValue(Single(d.intensity));
  RowR->num->SetValue(Single(d.range));
  RowH->num->SetValue(Single(d.heading));
  RowP->num->SetValue(Single(d.tilt));
  RowF->num->SetValue(Single(d.diffuse));
  // ReadControls takes the kind from the combo box, not from AKind, so callers must have selected
  // the matching entry already.
  ReadControls();
  FPreview->SetParams(FCurData, ui::TColor32::fromBgra(Cardinal(FCurParam.data0.all)),
                      FCurParam.data1.all, AUpdate);
  // The kind goes first because the side view's SetParams discards both angles while it still
  // holds a point light.
  FLight->SetKind(AKind);
  // The side view takes the height as a fraction of its row and the strength as a factor: Z 150 of
  // 300 is 0.5, and 300 percent is 3.
  FLight->SetParams(RowD->num->Position(), RowI->num->Value() / 100, RowR->num->Value() / 100,
                    RowP->num->Value(), RowF->num->Value());
  RowI->trackFromNum();
  RowR->trackFromNum();
  for (TFilterNumRow* r : {RowH.get(), RowP.get(), RowF.get()}) {
    r->label->setEnabled(angled);
    r->edit->setEnabled(angled);
  }
}

Integer TFormLighting4::ControlChange(const void* s) {
  if (s == FPreview) {
    // The top view counts from -1 to 1 around the centre and the row from 0 to 1, so 0.25 becomes
    // 0.625. The RowX and RowY branches below apply the inverse.
    RowX->num->SetPosition(FPreview->X() * 0.5f + 0.5f);
    RowY->num->SetPosition(FPreview->Y() * 0.5f + 0.5f);
    RowH->num->SetValue(FPreview->Heading());
    RowP->num->SetValue(FPreview->Pitch());
    RowF->num->SetValue(FPreview->Diffuse());
    // The side view gets its own distance back, since a drag in the top view doesn't change the
    // height.
    FLight->SetParams(FLight->Distance(), RowI->num->Value() / 100, RowR->num->Value() / 100,
                      RowP->num->Value(), RowF->num->Value());
    return fuDelayed;
  }
  if (s == FLight) {
    RowD->num->SetPosition(FLight->Distance());
    RowP->num->SetValue(FLight->Pitch());
    RowF->num->SetValue(FLight->Diffuse());
    RowI->trackFromNum();
    RowR->trackFromNum();
    // The rows must hold the dragged values before this call, because the record passed to the top
    // view is read from them.
    ReadControls();
    FPreview->SetParams(FCurData, ui::TColor32::fromBgra(Cardinal(FCurParam.data0.all)),
                        FCurParam.data1.all, true);
    return fuDelayed;
  }
  if (s == RowX->num.get()) {
    FPreview->SetX((RowX->num->Position() - 0.5f) * 2);
    return fuDelayed;
  }
  if (s == RowY->num.get()) {
    FPreview->SetY((RowY->num->Position() - 0.5f) * 2);
    return fuDelayed;
  }
  // The heading goes to the top view alone; the side view has no heading.
  if (s == RowH->num.get()) {
    FPreview->SetHeading(RowH->num->Value());
    return fuDelayed;
  }
  if (s == RowP->num.get()) {
    FPreview->SetPitch(RowP->num->Value());
    FLight->SetPitch(RowP->num->Value());
    return fuDelayed;
  }
  if (s == RowF->num.get()) {
    FPreview->SetDiffuse(RowF->num->Value());
    FLight->SetDiffuse(RowF->num->Value());
    return fuDelayed;
  }
  // The two views want different forms of the same number: the top view takes the whole Z value,
  // the side view its position within the row.
  if (s == RowD->num.get()) {
    FPreview->SetZ(roundedNum(*RowD));
    FLight->SetDistance(RowD->num->Position());
    return fuDelayed;
  }
  // The rows with a visible track bar are asked through follow instead of being compared with
  // their number, since the bar can be moved as well as the edit.
  if (RowI->follow(s)) {
    FPreview->SetIntensity(roundedNum(*RowI));
    FLight->SetIntensity(RowI->num->Value() / 100);
    return fuDelayed;
  }
  if (RowR->follow(s)) {
    FPreview->SetRange(roundedNum(*RowR));
    FLight->SetRange(RowR->num->Value() / 100);
    return fuDelayed;
  }
  if (RowL->follow(s)) {
    FPreview->SetLightness(roundedNum(*RowL));
    return fuDelayed;
  }
  if (s == CmbK) {
    // The combo box gives -1 when nothing is selected, and the clamp keeps the index inside the
    // three entries of lightKindDefaults.
    ApplyKindDefaults(TLightKind(std::clamp(CmbK->currentIndex(), 0, 2)), true);
    return fuNow;
  }
  // The side view draws its light in white, so a new source colour concerns the top view alone.
  if (s == FCell1) {
    FPreview->SetSourceColor(ui::TColor32::fromBgra(lightCellWord(FCell1)));
    return fuNow;
  }
  if (s == FCell2) {
    FPreview->SetAmbientColor(ui::TColor32::fromBgra(lightCellWord(FCell2)));
    return fuNow;
  }
  if (s == ButtonD) {
    // The defaults of a point light, the kind included: the state the dialog opens in.
    CmbK->setCurrentIndex(0);
    // Selecting an entry that is already current sends no signal, so the defaults are applied
    // directly; without this call the button would do nothing for a point light.
    ApplyKindDefaults(lkPoint, true);
    return fuNow;
  }
  return fuNone;
}

void TFormLighting4::StoreLastUsed() const {
  SLighting4Last& v = gLastLighting4;
  v.ambient = lightCellWord(FCell2);
  v.lightness = roundedNum(*RowL);
  v.kind = std::max(CmbK->currentIndex(), 0);
  v.power = roundedNum(*RowI);
  v.color = lightCellWord(FCell1);
  v.range = roundedNum(*RowR);
  v.posx = RowX->num->Position() * 2 - 0.5f;
  v.posy = RowY->num->Position() * 2 - 0.5f;
  v.posz = roundedNum(*RowD);
  // The angles are kept in whole degrees, not in the record's radians, but with the record's sign:
  // heading 120 is stored as -120. A point light stores zeros, as the hidden effect of its
  // disabled rows would otherwise linger.
  const bool angled = v.kind != flkPoint;
  v.tilt = angled ? roundedNum(*RowP) : 0;
  v.heading = angled ? Integer(roundHalfAway(-double(RowH->num->Value()))) : 0;
  v.diffuse = angled ? roundedNum(*RowF) : 0;
  v.preview = IsPreviewOn();
}

bool showLighting4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  // The command's record is the whole header with its data pointer; the kernel sees its bytes.
  if (ALen != Integer(sizeof(sFltObjComplex))) return false;
  TFormLighting4 form;
  // runFilterForm gets this as its output, but the result is taken from the form's own record
  // below. When the call fails, ARecord is left untouched.
  sFltObjComplex shown;
  if (!runFilterForm(form, AWindow, ARunner, &shown, kFltLenComplex, [&] { form.StoreLastUsed(); }))
    return false;
  // The record outlives the dialog: it points at the kept light, now the dialog's.
  gLastLighting4Light = form.FCurData;
  auto* out = static_cast<sFltObjComplex*>(ARecord);
  *out = form.FCurParam;
  // The copied header still points into the form, which is destroyed on return, so the pointer has
  // to be moved to the kept light.
  out->data = &gLastLighting4Light;
  return true;
}

}  // namespace vg::filterui
