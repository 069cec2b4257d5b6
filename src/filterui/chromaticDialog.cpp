/*
 * Edits six channel offsets through two stacked panels that share one record. Cells data0 to data5
 * hold horizontal and vertical offsets for red, green and blue in that order. ControlChange goes
 * by the visible panel; an easy row copies its value to the red row and the negated value to the
 * blue row, so the detailed rows follow it. SetMode swaps the panels and refills the record, and
 * StoreLastUsed writes the rows to gLastChromatic and the rest to a static state.
 */
#include "filterui/chromaticDialog.h"

#include <QGroupBox>
#include <QLabel>

#include "filters/filterHelpers.h"
#include "filters/geometricFilters.h"

namespace vg::filterui {

namespace {

constexpr Integer kChromaClientWidth = 340;

// Every offset row is made here, so the easy and detailed rows share the range -50 to 50 and a
// value copied from one to the other always fits.
std::unique_ptr<TFilterNumRow> chromaRow(TFormFilter* AForm, QWidget* AParent, Integer y,
                                         const char* AText) {
  auto row = makeFilterNumRow(AForm, AParent, y, QString::fromUtf8(AText), -50, 50, 1,
                              QStringLiteral("%1.0f"), 4, true);
  row->num->SetValueDefault(0);
  auto* unit = new QLabel(QStringLiteral("px"), AParent);
  unit->setGeometry(160, int(y) + 2, 24, 18);
  return row;
}

Integer chromaValue(const TFilterNumRow& ARow) { return Integer(roundHalfAway(ARow.num->Value())); }

}  // namespace

SChromaticDialogState& chromaticDialogState() {
  static SChromaticDialogState state;
  return state;
}

TFormChromaticAberration::TFormChromaticAberration(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("色収差"));
  CmbMode = new QComboBox(this);
  CmbMode->addItem(QString::fromUtf8("簡単設定"));
  CmbMode->addItem(QString::fromUtf8("詳細設定"));
  CmbMode->setGeometry(8, 8, 120, 24);
  Panels = new QStackedWidget(this);
  Panels->setGeometry(0, 40, 228, 330);
  PanelEasy = new QWidget();
  RowH = chromaRow(this, PanelEasy, 0, "横方向(&H)");
  RowV = chromaRow(this, PanelEasy, 52, "縦方向(&V)");
  PanelDetail = new QWidget();
  const char* groups[] = {"チャンネル：R", "チャンネル：G", "チャンネル：B"};
  const char* texts[] = {"横方向(&1)", "縦方向(&2)", "横方向(&3)",
                         "縦方向(&4)", "横方向(&5)", "縦方向(&6)"};
  // The table lists the rows as horizontal and vertical per channel, so group g owns entries 2g
  // and 2g + 1: blue, g = 2, fills RowHB and RowVB.
  std::unique_ptr<TFilterNumRow>* rows[] = {&RowHR, &RowVR, &RowHG, &RowVG, &RowHB, &RowVB};
  for (Integer g = 0; g < 3; ++g) {
    auto* box = new QGroupBox(QString::fromUtf8(groups[g]), PanelDetail);
    box->setGeometry(0, int(g) * 110, 224, 106);
    *rows[2 * g] = chromaRow(this, box, 18, texts[2 * g]);
    *rows[2 * g + 1] = chromaRow(this, box, 60, texts[2 * g + 1]);
  }
  Panels->addWidget(PanelEasy);
  Panels->addWidget(PanelDetail);
  Panels->setCurrentWidget(PanelEasy);
  // Connected only after the rows and panels exist, because SetMode reads the rows and switches
  // the panel.
  connect(CmbMode, &QComboBox::currentIndexChanged, this, [this](int i) { SetMode(i); });
  clearFltObj6(FCurParam);
  clearFltObj6(FPreParam);
  resize(int(kChromaClientWidth), 380);
  const Integer last = chromaticDialogState().mode;
  // With a stored mode of 1, setCurrentIndex already calls SetMode through the connection; the
  // direct call then finds FMode equal and returns at once.
  if (last != FMode) {
    CmbMode->setCurrentIndex(int(last));
    SetMode(last);
  }
  UpdateNow = false;
}

void TFormChromaticAberration::ReadControls() {
  const Integer v[6] = {chromaValue(*RowHR), chromaValue(*RowVR), chromaValue(*RowHG),
                        chromaValue(*RowVG), chromaValue(*RowHB), chromaValue(*RowVB)};
  // The order of the cells must match v above and the order in which InitControls and
  // StoreLastUsed use gLastChromatic.
  LDATA* cells[] = {&FCurParam.data0, &FCurParam.data1, &FCurParam.data2,
                    &FCurParam.data3, &FCurParam.data4, &FCurParam.data5};
  for (Integer i = 0; i < 6; ++i) cells[i]->all = v[i];
}

void TFormChromaticAberration::ReadEasyControls() {
  const Integer h = chromaValue(*RowH), v = chromaValue(*RowV);
  FCurParam.data0.all = h;
  FCurParam.data1.all = v;
  // Green is taken from the detailed rows, which the easy panel neither shows nor changes, so a
  // green offset set in the detailed mode still counts here.
  FCurParam.data2.all = chromaValue(*RowHG);
  FCurParam.data3.all = chromaValue(*RowVG);
  // Blue gets the opposite of red: a horizontal offset of 5 gives data0 = 5 and data4 = -5.
  FCurParam.data4.all = Integer(roundHalfAway(-double(RowH->num->Value())));
  FCurParam.data5.all = Integer(roundHalfAway(-double(RowV->num->Value())));
}

void TFormChromaticAberration::InitControls() {
  const SChromaticDialogState& s = chromaticDialogState();
  RowH->setValue(Single(s.h));
  RowV->setValue(Single(s.v));
  const sFltObj6& d = gLastChromatic;
  RowHR->setValue(Single(d.data0.all));
  RowVR->setValue(Single(d.data1.all));
  RowHG->setValue(Single(d.data2.all));
  RowVG->setValue(Single(d.data3.all));
  RowHB->setValue(Single(d.data4.all));
  RowVB->setValue(Single(d.data5.all));
  SetPreviewOn(s.preview);
}

Integer TFormChromaticAberration::ControlChange(const void* s) {
  // The visible panel decides, so a detailed row given its value by an easy one is not taken for
  // an edit of its own.
  if (Panels->currentWidget() == PanelEasy) return EasyControlChange(s);
  if (Panels->currentWidget() == PanelDetail) return DetailControlChange(s);
  return fuNone;
}

Integer TFormChromaticAberration::EasyControlChange(const void* s) {
  if (RowH->follow(s)) {
    // The copying goes one way: DetailControlChange writes nothing back to RowH or RowV, which
    // keep their last easy values.
    RowHR->setValue(RowH->num->Value());
    RowHB->setValue(-RowH->num->Value());
    return fuDelayed;
  }
  if (RowV->follow(s)) {
    RowVR->setValue(RowV->num->Value());
    RowVB->setValue(-RowV->num->Value());
    return fuDelayed;
  }
  return fuNone;
}

Integer TFormChromaticAberration::DetailControlChange(const void* s) {
  for (const auto* row :
       {RowHR.get(), RowVR.get(), RowHG.get(), RowVG.get(), RowHB.get(), RowVB.get()})
    if (row->follow(s)) return fuDelayed;
  return fuNone;
}

void TFormChromaticAberration::SetMode(Integer AMode) {
  // The early return also ends the second call when the list's signal has already switched the
  // mode.
  if (AMode == FMode) return;
  FMode = AMode;
  Panels->setCurrentWidget(AMode == 0 ? PanelEasy : PanelDetail);
  // The record is refilled before the redraw below, so that the preview shows the values of the
  // panel now visible.
  if (AMode == 0)
    ReadEasyControls();
  else
    ReadControls();
  if (CanUpdateAll(true)) redrawTarget();
}

void TFormChromaticAberration::StoreLastUsed() const {
  SChromaticDialogState& s = chromaticDialogState();
  // The easy pair is stored even when the detailed mode is active, so both panels open again with
  // their own values.
  s.mode = FMode;
  s.h = chromaValue(*RowH);
  s.v = chromaValue(*RowV);
  gLastChromatic.data0.all = chromaValue(*RowHR);
  gLastChromatic.data1.all = chromaValue(*RowVR);
  gLastChromatic.data2.all = chromaValue(*RowHG);
  gLastChromatic.data3.all = chromaValue(*RowVG);
  gLastChromatic.data4.all = chromaValue(*RowHB);
  gLastChromatic.data5.all = chromaValue(*RowVB);
  s.preview = IsPreviewOn();
}

bool showChromaticAberrationDialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                                   Integer ALen) {
  TFormChromaticAberration form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
