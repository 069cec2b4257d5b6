/*
 * Runs the levels dialog and the two-tone threshold dialog, both working on a filter record beside
 * a histogram of the layer. The levels record is handled as bytes in groups of four, one byte per
 * channel (RGB, R, G, B): input black, mid-tone times 100, input white, output black, output
 * white, then the linear byte at 20. The number models hold only the shown channel; ReadControls
 * writes them into its bytes and CmbCChange loads them from there. Numbers and marker bars drive
 * each other through ControlChange, which tells them apart by the sender's address.
 */
#include "filterui/levelsDialog.h"

#include <QEvent>

#include <algorithm>
#include <cstring>

#include "document/flowImage.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/toneFilters.h"
#include "layers/layerData.h"

namespace vg::filterui {

namespace {

// Rounds before clamping, so -3 gives 0 and 300 gives 255 instead of wrapping round in the byte.
Byte roundByte(Single v) { return Byte(std::clamp<Int64>(roundHalfAway(v), 0, 255)); }

// A number edit of the dialog bound to its model.
ui::TNumEdit* numEdit(QWidget* parent, ui::TNumMngr& num, const char* format, Integer x,
                      Integer y) {
  auto* e = new ui::TNumEdit(parent);
  e->SetFormatString(QString::fromUtf8(format));
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setGeometry(int(x), int(y), 44, 22);
  e->SetAssociate(&num);
  e->UpdateValues();
  return e;
}

}  // namespace

bool setHistogramFromRunner(CHistogram& AHistogram, const CFlt4Core& ARunner) {
  // The runner's image and layer are dereferenced only after this check; on false the histogram
  // keeps what it had.
  if (!ARunner.CheckParams()) return false;
  return AHistogram.SetParams(ARunner.FlowImage()->getImage(0), ARunner.LayerData()->ViewPos(),
                              ARunner.maskData(), ARunner.maskRect());
}

SLevelsDialogState& levelsDialogState() {
  // Holds the preview switch only; the last linear switch lives in gLastLevels4.data5.b0.
  static SLevelsDialogState state;
  return state;
}

TFormLevels4::TFormLevels4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("レベル補正"));
  GroupBoxC = new QGroupBox(this);
  GroupBoxC->setGeometry(8, 4, 290, 250);
  LabelC = new QLabel(QString::fromUtf8("チャンネル(&C)"), GroupBoxC);
  LabelC->setGeometry(12, 16, 90, 20);
  CmbC = new QComboBox(GroupBoxC);
  // The item order is the channel index used in the record, and it must also match eHistogramType
  // and TLevelsChannel, to which the index is cast.
  CmbC->addItems(
      {QStringLiteral("RGB"), QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")});
  CmbC->setGeometry(104, 14, 80, 22);
  LabelC->setBuddy(CmbC);
  connect(CmbC, &QComboBox::currentIndexChanged, this, [this] { CmbCChange(); });

  // The models get their ranges before the edits are made, because numEdit shows the model's value
  // at once. The mid-tone range 0.01 to 1.99 becomes 1 to 199 in the record, which fits a byte.
  NumIMin.SetValues(nullptr, 0, 0, 255);
  NumIMid.SetValues(nullptr, 1.0f, 0.01f, 1.99f);
  NumIMid.SetAmount(0.01f);
  NumIMax.SetValues(nullptr, 255, 0, 255);
  NumOMin.SetValues(nullptr, 0, 0, 255);
  NumOMax.SetValues(nullptr, 255, 0, 255);
  LabelI = new QLabel(QString::fromUtf8("入力レベル(&I)"), GroupBoxC);
  LabelI->setGeometry(12, 42, 90, 20);
  EditIMin = numEdit(GroupBoxC, NumIMin, "%1.0f", 104, 40);
  EditIMid = numEdit(GroupBoxC, NumIMid, "%1.2f", 152, 40);
  EditIMax = numEdit(GroupBoxC, NumIMax, "%1.0f", 200, 40);
  LabelI->setBuddy(EditIMin);
  _HistogramI = new QWidget(GroupBoxC);
  _HistogramI->setGeometry(15, 68, 258, 102);
  _HistogramI->hide();
  HistogramI = new CHistogram(GroupBoxC, _HistogramI);
  TrackI = new TLevelsTrackbar(GroupBoxC, ltInput);
  TrackI->setGeometry(12, 172, 264, 12);
  // Pressing a marker moves the focus to the edit registered for it here.
  TrackI->SetFocusControl(ltpMin, EditIMin);
  TrackI->SetFocusControl(ltpMid, EditIMid);
  TrackI->SetFocusControl(ltpMax, EditIMax);
  LabelO = new QLabel(QString::fromUtf8("出力レベル(&O)"), GroupBoxC);
  LabelO->setGeometry(12, 192, 90, 20);
  EditOMin = numEdit(GroupBoxC, NumOMin, "%1.0f", 104, 190);
  EditOMax = numEdit(GroupBoxC, NumOMax, "%1.0f", 200, 190);
  LabelO->setBuddy(EditOMin);
  TrackO = new TLevelsTrackbar(GroupBoxC, ltOutput);
  TrackO->setGeometry(12, 218, 264, 12);
  TrackO->SetFocusControl(ltpMin, EditOMin);
  TrackO->SetFocusControl(ltpMax, EditOMax);
  TrackO->SetPositionMin(0);
  TrackO->SetPositionMax(1);
  // Only these two edits are watched, since input black and white are the pair that must stay in
  // order.
  EditIMin->installEventFilter(this);
  EditIMax->installEventFilter(this);

  ChkL = new QCheckBox(QString::fromUtf8("リニア(&L)"), this);
  ChkL->setGeometry(310, 104, 96, 20);
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&R)"), this);
  ButtonD->setGeometry(310, 132, 88, 22);
  ButtonA = new QPushButton(QString::fromUtf8("自動調整(&A)"), this);
  ButtonA->setGeometry(310, 160, 88, 22);

  // The model's own address is captured and passed on, as ControlChange compares it with the
  // members to find the sender.
  for (ui::TNumMngr* n : {&NumIMin, &NumIMid, &NumIMax, &NumOMin, &NumOMax})
    n->SetOnChange([this, n](ui::TNumMngr*) { ValueChange(n); });
  TrackI->SetOnChange([this](TLevelsTrackbar*) { ValueChange(TrackI); });
  TrackO->SetOnChange([this](TLevelsTrackbar*) { ValueChange(TrackO); });
  connect(ChkL, &QCheckBox::toggled, this, [this] { ValueChange(ChkL); });
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  connect(ButtonA, &QPushButton::clicked, this, [this] { ValueChange(ButtonA); });
  resize(414, 262);
  UpdateNow = false;
}

// The mid marker needs no special order here, because the bar stores it as a fraction of the way
// from black to white.
void TFormLevels4::barsFollow() {
  TrackI->SetPositionMin(NumIMin.Position());
  TrackI->SetPositionMax(NumIMax.Position());
  TrackI->SetPositionMid(NumIMid.Position());
  TrackO->SetPositionMin(NumOMin.Position());
  TrackO->SetPositionMax(NumOMax.Position());
}

void TFormLevels4::ResetToDefaults() {
  // All four channels are reset in the record, not just the shown one. As they become equal, the
  // numbers below are right whichever channel is selected. A mid-tone byte of 100 stands for 1.0.
  Byte* b = curBytes();
  for (Integer c = 0; c < 4; ++c) {
    b[c] = 0;
    b[4 + c] = 100;
    b[8 + c] = 255;
    b[12 + c] = 0;
    b[16 + c] = 255;
  }
  b[20] = b[21] = b[22] = b[23] = 0;
  NumIMin.SetValue(0);
  NumIMid.SetValue(1.0f);
  NumIMax.SetValue(255);
  NumOMin.SetValue(0);
  NumOMax.SetValue(255);
  barsFollow();
  // The linear switch goes back to the value last stored, not to off.
  ChkL->setChecked(gLastLevels4.data5.b0 != 0);
}

// Only the shown channel's five bytes and the linear byte are written; the record is not cleared,
// because it is where the other channels' settings are kept. With G selected (c = 2) the bytes are
// 2, 6, 10, 14 and 18, and a mid-tone of 1.25 is stored as 125 in byte 6. The clamp turns the
// combo's -1 for no selection into 0.
void TFormLevels4::ReadControls() {
  Byte* b = curBytes();
  const Integer c = std::clamp(CmbC->currentIndex(), 0, 3);
  b[c] = roundByte(NumIMin.Value());
  b[4 + c] = roundByte(NumIMid.Value() * 100);
  b[8 + c] = roundByte(NumIMax.Value());
  b[12 + c] = roundByte(NumOMin.Value());
  b[16 + c] = roundByte(NumOMax.Value());
  b[20] = ChkL->isChecked() ? 1 : 0;
}

void TFormLevels4::InitControls() {
  if (FltMngr != nullptr) setHistogramFromRunner(*HistogramI, *FltMngr);
  // The channel goes back to RGB before the reset, so anything a channel switch loads is replaced
  // by the neutral values.
  CmbC->setCurrentIndex(0);
  ResetToDefaults();
  SetPreviewOn(levelsDialogState().preview);
}

void TFormLevels4::CmbCChange() {
  // The numbers are loaded one at a time, and a ReadControls in between would write the old
  // channel's remaining numbers into the new channel's bytes. The former flag is put back, not
  // false, so a caller that had already raised it keeps it raised.
  const bool was = UpdateNow;
  UpdateNow = true;
  const Integer c = std::clamp(CmbC->currentIndex(), 0, 3);
  const Byte* b = curBytes();
  NumIMin.SetValue(b[c]);
  NumIMid.SetValue(Single(b[4 + c]) / 100);
  NumIMax.SetValue(b[8 + c]);
  NumOMin.SetValue(b[12 + c]);
  NumOMax.SetValue(b[16 + c]);
  HistogramI->SetHistogramType(eHistogramType(c));
  TrackO->SetChannel(TLevelsChannel(c));
  barsFollow();
  UpdateNow = was;
}

Integer TFormLevels4::ControlChange(const void* s) {
  if (s == &NumIMin) {
    // Keeps black at least one below white, so 99.5 against a white of 100 becomes 99. A black at
    // or above white, such as 120 against 100, stays as entered until EditIExit settles it.
    if (NumIMax.Value() > NumIMin.Value())
      NumIMin.SetValue(std::min(NumIMin.Value(), NumIMax.Value() - 1));
    TrackI->SetPositionMin(NumIMin.Position());
    return fuDelayed;
  }
  if (s == &NumIMid) {
    TrackI->SetPositionMid(NumIMid.Position());
    return fuDelayed;
  }
  if (s == &NumIMax) {
    // The mirror case: white stays at least one above black, and a white at or below black waits
    // for EditIExit.
    if (NumIMax.Value() > NumIMin.Value())
      NumIMax.SetValue(std::max(NumIMax.Value(), NumIMin.Value() + 1));
    TrackI->SetPositionMax(NumIMax.Position());
    return fuDelayed;
  }
  if (s == &NumOMin) {
    TrackO->SetPositionMin(NumOMin.Position());
    return fuDelayed;
  }
  if (s == &NumOMax) {
    TrackO->SetPositionMax(NumOMax.Position());
    return fuDelayed;
  }
  if (s == TrackI) {
    // The bar records the moved marker before it calls back, so ChangePart is current here.
    switch (TrackI->ChangePart()) {
      case ltpMin:
        NumIMin.SetPosition(TrackI->PositionMin());
        // A dragged marker is corrected at once. PosFromX lets black reach white, so with white at
        // 100 a black dragged onto it is set to 99 and its marker is moved to match.
        if (NumIMin.Value() >= NumIMax.Value()) {
          NumIMin.SetValue(NumIMax.Value() - 1);
          TrackI->SetPositionMin(NumIMin.Position());
        }
        break;
      case ltpMax:
        NumIMax.SetPosition(TrackI->PositionMax());
        if (NumIMax.Value() <= NumIMin.Value()) {
          NumIMax.SetValue(NumIMin.Value() + 1);
          TrackI->SetPositionMax(NumIMax.Position());
        }
        break;
      case ltpMid:
        NumIMid.SetPosition(TrackI->PositionMid());
        break;
      default:
        break;
    }
    return fuDelayed;
  }
  // The output pair has no order to keep, here or in PosFromX, so output black may be set above
  // output white.
  if (s == TrackO) {
    if (TrackO->ChangePart() == ltpMin) NumOMin.SetPosition(TrackO->PositionMin());
    if (TrackO->ChangePart() == ltpMax) NumOMax.SetPosition(TrackO->PositionMax());
    return fuDelayed;
  }
  if (s == ChkL) return fuNow;
  if (s == ButtonD) {
    ResetToDefaults();
    return fuNow;
  }
  if (s == ButtonA) {
    // Reset first, so that the RGB entry, the mid-tones and the output levels are neutral and only
    // the input ends differ.
    ResetToDefaults();
    const Integer mins[3] = {HistogramI->MinR(), HistogramI->MinG(), HistogramI->MinB()};
    const Integer maxs[3] = {HistogramI->MaxR(), HistogramI->MaxG(), HistogramI->MaxB()};
    Byte* b = curBytes();
    for (Integer k = 0; k < 3; ++k) {
      const Integer lo = mins[k], hi = maxs[k];
      // Bytes 1 to 3 and 9 to 11 are input black and white of R, G and B. The midpoint term keeps
      // black below white when a channel has a single occupied bin: lo = hi = 50 gives 49 and 51,
      // and 255 gives 254 and 255. With 20 and 200 the bounds are taken as they are.
      b[1 + k] = Byte(std::max(0, std::min(lo, (lo + hi - 1) / 2)));
      b[9 + k] = Byte(std::min(255, std::max(lo + 1, hi)));
    }
    return fuNow;
  }
  return fuNone;
}

// The edit being left wins and the other number gives way. Black left at 120 with white at 100
// moves white to 121; white left at 100 with black at 120 moves black to 99.
void TFormLevels4::EditIExit(const QWidget* s) {
  if (NumIMin.Value() >= NumIMax.Value()) {
    if (s == EditIMin)
      NumIMax.SetValue(std::max(NumIMin.Value() + 1, NumIMax.Value()));
    else if (s == EditIMax)
      NumIMin.SetValue(std::min(NumIMin.Value(), NumIMax.Value() - 1));
  }
  const bool was = UpdateNow;
  UpdateNow = true;
  TrackI->SetPositionMin(NumIMin.Position());
  TrackI->SetPositionMax(NumIMax.Position());
  UpdateNow = was;
}

bool TFormLevels4::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it still goes to the base filter, whose result decides whether the
  // edit receives it.
  if (event->type() == QEvent::FocusOut && (watched == EditIMin || watched == EditIMax))
    EditIExit(static_cast<QWidget*>(watched));
  return TFormFilter::eventFilter(watched, event);
}

void TFormLevels4::StoreLastUsed() const {
  // The first 20 bytes are the five groups of four channel values. Linear is copied on its own, so
  // the other bytes of gLastLevels4.data5 are not touched.
  std::memcpy(static_cast<void*>(&gLastLevels4), &FCurParam, 20);
  gLastLevels4.data5.b0 = CurByte(20);
  levelsDialogState().preview = IsPreviewOn();
}

bool showLevels4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormLevels4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Threshold ----

bool& thresholdPreviewState() {
  static bool preview = true;
  return preview;
}

TFormThreshold4::TFormThreshold4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("モノクロ 2 階調"));
  _HistogramY = new QWidget(this);
  _HistogramY->setGeometry(8, 8, 258, 102);
  _HistogramY->hide();
  HistogramY = new CHistogram(this, _HistogramY);
  labelT = new QLabel(QString::fromUtf8("しきい値(&T)"), this);
  labelT->setGeometry(8, 120, 90, 20);
  NumT.SetValues(nullptr, 128, 1, 255);
  NumT.SetValueDefault(128);
  EditT = new ui::TNumEdit(this);
  EditT->SetFormatString(QStringLiteral("%1.0f"));
  EditT->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditT->setGeometry(100, 118, 44, 22);
  EditT->SetAssociate(&NumT);
  EditT->UpdateValues();
  labelT->setBuddy(EditT);
  TrackT = new ui::TGraphicTrackbar(this);
  TrackT->setGeometry(8, 146, 258, 18);
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&D)"), this);
  ButtonD->setGeometry(280, 104, 88, 22);
  ButtonA = new QPushButton(QString::fromUtf8("自動調整(&A)"), this);
  ButtonA->setGeometry(280, 132, 88, 22);
  NumT.SetOnChange([this](ui::TNumMngr*) { ValueChange(&NumT); });
  TrackT->SetOnChange([this](QObject*) { ValueChange(TrackT); });
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  connect(ButtonA, &QPushButton::clicked, this, [this] { ValueChange(ButtonA); });
  // Done while UpdateNow is still true, because the bar's callback is already attached.
  TrackT->SetPosition(NumT.Position());
  resize(384, 176);
  UpdateNow = false;
}

void TFormThreshold4::ReadControls() {
  clearFltObj2(FCurParam);
  FCurParam.data0.b0 = roundByte(NumT.Value());
  // No control drives this field; it is 1 in each record the dialog makes.
  FCurParam.data0.b1 = 1;
}

void TFormThreshold4::InitControls() {
  // Unlike the levels dialog, this one opens at the last used value.
  NumT.SetValue(gLastMonotone.data0.b0);
  TrackT->SetPosition(NumT.Position());
  if (FltMngr != nullptr) setHistogramFromRunner(*HistogramY, *FltMngr);
  SetPreviewOn(thresholdPreviewState());
}

Integer TFormThreshold4::ControlChange(const void* s) {
  if (s == &NumT) {
    TrackT->SetPosition(NumT.Position());
    return fuDelayed;
  }
  if (s == TrackT) {
    NumT.SetPosition(TrackT->GetPosition());
    return fuDelayed;
  }
  if (s == ButtonA || s == ButtonD) {
    // The automatic level is the middle of the occupied luma range, rounded up: 40 and 201 give
    // 240 / 2 + 1 = 121. The result stays within the model's 1 to 255, since bins 0 and 0 give 1
    // and 255 and 255 give 255.
    NumT.SetValue(s == ButtonA ? Single((HistogramY->MinY() + HistogramY->MaxY() - 1) / 2 + 1)
                               : 128.0f);
    TrackT->SetPosition(NumT.Position());
    return fuNow;
  }
  return fuNone;
}

void TFormThreshold4::StoreLastUsed() const {
  gLastMonotone.data0.b0 = FCurParam.data0.b0;
  thresholdPreviewState() = IsPreviewOn();
}

bool showThreshold4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  // The callback holds the form by reference, so it may run only while this function is active.
  TFormThreshold4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
