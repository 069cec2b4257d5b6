/*
 * Builds the motion blur and zoom blur dialogs and the angle row that other dialogs can share.
 * Each form fills its controls from a last-used global in InitControls, packs them into the bytes
 * and words of a small record in ReadControls, and writes the accepted values back in
 * StoreLastUsed. The zoom dialog also needs the bound runner when it opens, since the working
 * rectangle sets the limits of the centre. Its pad and two number edits show the same point and
 * are kept in step by ControlChange.
 */
#include "filterui/motionDialogs.h"

#include <QLabel>

#include "filters/blurFilters.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filterui/previewFilter.h"
#include "filterui/trackArea.h"
#include "layers/layerData.h"

namespace vg::filterui {

namespace {

// The first control row starts 8 pixels below the preview, which ends at 8 + 222 = 230.
constexpr Integer kTop = 238;

// The label sits 2 pixels lower than y so that callers can pass the same y as for the field beside
// it. The parent widget owns it.
QLabel* unitLabel(QWidget* AParent, const QString& AText, Integer x, Integer y) {
  auto* l = new QLabel(AText, AParent);
  l->setGeometry(int(x), int(y) + 2, 24, 18);
  return l;
}

// A number edit bound to its own manager, reporting to the form.
ui::TNumEdit* boundEdit(TFormFilter* AForm, ui::TNumMngr& ANum, Integer x, Integer y) {
  auto* e = new ui::TNumEdit(AForm);
  e->SetFormatString(QStringLiteral("%1.0f"));
  e->setMaxLength(6);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setGeometry(int(x), int(y), 56, 22);
  // The manager must outlive this association, or be detached before it goes.
  e->SetAssociate(&ANum);
  ANum.SetOnChange([AForm, &ANum](ui::TNumMngr*) { AForm->ValueChange(&ANum); });
  e->UpdateValues();
  return e;
}

}  // namespace

// One state for the whole program run, made at the first call; callers write through the
// reference.
SMotionDialogState& motionDialogState() {
  static SMotionDialogState state;
  return state;
}

// The caller owns the row, while the degree label belongs to the form.
std::unique_ptr<TFilterNumRow> makeAngleRow(TFormFilter* AForm, Integer y, const QString& AText) {
  auto row =
      makeFilterNumRow(AForm, AForm, y, AText, -999, 999, 1, QStringLiteral("%1.0f"), 5, false);
  // Typing is allowed over the wider range -999..999 and the result is brought into one turn, so
  // 270 becomes -90.
  row->num->SetWraps(nullptr, true, -180, 180);
  row->track->SetOrientation(ui::gtClockWise);
  row->track->setGeometry(214, int(y) - 6, 44, 44);
  // The middle of the dial stands for 0, as the range is the same on both sides.
  row->track->SetPosition(0.5f);
  unitLabel(AForm, QString::fromUtf8("°"), 160, y);
  return row;
}

// ---- Motion blur ----

TFormMotionBlur4::TFormMotionBlur4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("ぼかし(移動)"));
  Preview->setGeometry(8, 8, 200, 222);
  RowA = makeAngleRow(this, kTop, QString::fromUtf8("角度(&A)"));
  RowM = makeFilterNumRow(this, this, kTop + 52, QString::fromUtf8("量(&D)"), 1, 100, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowM->num->SetValueDefault(1);
  RowM->setValue(1);
  unitLabel(this, QStringLiteral("px"), 160, kTop + 52);
  resize(330, 344);
  UpdateNow = false;
}

void TFormMotionBlur4::ReadControls() {
  clearFltObj2(FCurParam);
  // The amount must fit one byte, which the row's range of 1..100 ensures; the angle needs the
  // signed 16-bit field because it can be negative.
  FCurParam.data0.b0 = Byte(roundHalfAway(RowM->num->Value()));
  FCurParam.data0.b1 = 2;
  FCurParam.data0.s1 = SmallInt(roundHalfAway(RowA->num->Value()));
}

void TFormMotionBlur4::InitControls() {
  RowA->setValue(Single(gLastBlurMove4.data0.s1));
  RowM->setValue(Single(gLastBlurMove4.data0.b0));
  SetPreviewOn(motionDialogState().motionPreview);
}

Integer TFormMotionBlur4::ControlChange(const void* s) {
  return RowA->follow(s) || RowM->follow(s) ? fuDelayed : fuNone;
}

// Writes the fields one by one, so whatever else the last-used record holds is kept.
void TFormMotionBlur4::StoreLastUsed() const {
  gLastBlurMove4.data0.s1 = FCurParam.data0.s1;
  gLastBlurMove4.data0.b0 = FCurParam.data0.b0;
  gLastBlurMove4.data0.b1 = 2;
  motionDialogState().motionPreview = IsPreviewOn();
}

bool showMotionBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                           Integer ALen) {
  TFormMotionBlur4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Zoom blur ----

TFormRadialBlur4::TFormRadialBlur4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("ぼかし(ズーム)"));
  Preview->setGeometry(8, 8, 200, 222);
  auto* labelC = new QLabel(QString::fromUtf8("中心"), this);
  labelC->setGeometry(8, int(kTop) + 2, 40, 18);
  TrackLT = new TTrackArea(this);
  TrackLT->setGeometry(8, int(kTop) + 22, 80, 80);
  NumL = std::make_unique<ui::TNumMngr>();
  NumT = std::make_unique<ui::TNumMngr>();
  // These limits serve only until InitControls replaces them with half the size of the working
  // rectangle.
  NumL->SetValues(nullptr, 0, -128, 128);
  NumT->SetValues(nullptr, 0, -128, 128);
  auto* labelL = new QLabel(QStringLiteral("&X"), this);
  labelL->setGeometry(100, int(kTop) + 26, 20, 18);
  EditL = boundEdit(this, *NumL, 120, kTop + 24);
  labelL->setBuddy(EditL);
  unitLabel(this, QStringLiteral("px"), 180, kTop + 24);
  auto* labelT = new QLabel(QStringLiteral("&Y"), this);
  labelT->setGeometry(100, int(kTop) + 56, 20, 18);
  EditT = boundEdit(this, *NumT, 120, kTop + 54);
  labelT->setBuddy(EditT);
  unitLabel(this, QStringLiteral("px"), 180, kTop + 54);
  TrackLT->SetFocusControl(EditL);
  // The pad reports itself as the sender, which is how ControlChange tells it from the two
  // numbers.
  TrackLT->SetOnChange([this](TTrackArea* pad) { ValueChange(pad); });
  RowA = makeFilterNumRow(this, this, kTop + 110, QString::fromUtf8("量(&A)"), 1, 100, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowA->num->SetValueDefault(1);
  RowA->setValue(1);
  unitLabel(this, QStringLiteral("px"), 160, kTop + 110);
  resize(330, 402);
  UpdateNow = false;
}

void TFormRadialBlur4::ReadControls() {
  clearFltObj2(FCurParam);
  FCurParam.data0.s0 = SmallInt(roundHalfAway(NumL->Value()));
  FCurParam.data0.s1 = SmallInt(roundHalfAway(NumT->Value()));
  FCurParam.data1.b0 = Byte(roundHalfAway(RowA->num->Value()));
  // Passes on the layer lock noted in InitControls; the user has no control for it here.
  FCurParam.data1.b1 = FLock ? 1 : 0;
  FCurParam.data1.b2 = 1;
}

// FltMngr is used without a null test, so the runner must be bound before this call. The amount
// comes back from the last use, but the centre starts at 0, 0 each time, because its limits depend
// on the current rectangle.
void TFormRadialBlur4::InitControls() {
  RowA->setValue(Single(gLastBlurZoom.data1.b0));
  SetPreviewOn(motionDialogState().radialPreview);
  const sRect& M = FltMngr->maskRect();
  gLastBlurZoomWidth = M.x1 - M.x0;
  gLastBlurZoomHeight = M.y1 - M.y0;
  // The centre is measured from the middle of the rectangle: a width of 300 gives -150..150.
  const Single hw = Single(gLastBlurZoomWidth) / 2, hh = Single(gLastBlurZoomHeight) / 2;
  NumL->SetValues(nullptr, 0, -hw, hw);
  NumT->SetValues(nullptr, 0, -hh, hh);
  // Puts the pad on the same point as the numbers; a value of 0 in -150..150 is position 0.5.
  TrackLT->SetPosition(NumL->Position(), NumT->Position());
  const CLayerData* layer = FltMngr->LayerData();
  // Without a layer the lock counts as off.
  FLock = layer != nullptr && layer->MaskProtected();
}

Integer TFormRadialBlur4::ControlChange(const void* s) {
  const bool pad = s == TrackLT, nums = s == NumL.get() || s == NumT.get();
  // The pad and the two numbers move each other once, not back again.
  if ((pad || nums) && !FSyncing) {
    // Moving the partner can call back into this method with the partner as the sender. The flag
    // makes that inner call skip the copying, so rounding in one control cannot push the other
    // away from where the user put it.
    FSyncing = true;
    if (pad) {
      NumL->SetPosition(TrackLT->HorzPos());
      NumT->SetPosition(TrackLT->VertPos());
    } else {
      TrackLT->SetPosition(NumL->Position(), NumT->Position());
    }
    FSyncing = false;
  }
  if (pad || nums) return fuDelayed;
  return RowA->follow(s) ? fuDelayed : fuNone;
}

// The lock in data1.b1 is not copied, since it describes the layer at hand and not a choice made
// in the dialog.
void TFormRadialBlur4::StoreLastUsed() const {
  gLastBlurZoom.data0 = FCurParam.data0;
  gLastBlurZoom.data1.b0 = FCurParam.data1.b0;
  gLastBlurZoom.data1.b2 = 1;
  motionDialogState().radialPreview = IsPreviewOn();
}

bool showRadialBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                           Integer ALen) {
  TFormRadialBlur4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
