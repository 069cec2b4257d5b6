/*
 * Builds the form for choosing a gradient and a reverse switch, and turns the two into a filter
 * record. The list and the check box both report to ValueChange; ReadControls collects their state
 * into FCurParam, and IsParamChanged compares that with FPreParam. The reverse flag and the
 * preview switch outlive the form: InitControls loads them, and StoreLastUsed, handed to
 * runFilterForm as a callback, writes them back.
 */
#include "filterui/gradientMapDialog.h"

#include <QActionGroup>

#include <cstring>

#include "filters/filterCore.h"
#include "filters/toneFilters.h"
#include "filterui/previewFilter.h"
#include "gradient/gradObj.h"
#include "layers/layerData.h"
#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"

namespace vg::filterui {

namespace {

using ui::TListViewType;

struct SListTypeItem {
  const char* caption;
  TListViewType type;
};
constexpr SListTypeItem kListTypeItems[] = {
    {"テキストを表示(&1)", ui::lvText},    {"リスト小を表示(&2)", ui::lvListS},
    {"リストを表示(&3)", ui::lvListM},     {"リスト大を表示(&4)", ui::lvListL},
    {"アイコン小を表示(&5)", ui::lvIconS}, {"アイコンを表示(&6)", ui::lvIconM},
    {"アイコン大を表示(&7)", ui::lvIconL},
};

}  // namespace

bool& gradientMapPreviewState() {
  static bool preview = true;
  return preview;
}

TFormGradientMap4::TFormGradientMap4(CGradMngr* AGradients, QWidget* parent)
    : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("グラデーションマップ"));
  initFltObjGradientMap(FCurParam);
  initFltObjGradientMap(FPreParam);
  Preview->setGeometry(8, 8, 200, 222);
  LabelG = new QLabel(QString::fromUtf8("グラデーション"), this);
  LabelG->setGeometry(216, 8, 120, 18);
  // Stays hidden; it only supplies the rectangle that FDrpGrad takes over.
  _ListView1 = new QWidget(this);
  _ListView1->setGeometry(216, 28, 180, 170);
  _ListView1->hide();
  FDrpGrad = new ui::TGradientListView(this);
  FDrpGrad->SetSupportCommand({ui::lvcSelect});
  FDrpGrad->setGeometry(_ListView1->geometry());
  FDrpGrad->Attach(AGradients);
  // Read after Attach, when the list has its set, and before a choice can move the selection. A
  // negative index leaves the destructor nothing to restore.
  OldIndex = FDrpGrad->SelectIndex();
  FDrpGrad->SetOnChangeManager([this](QObject*) { ValueChange(FDrpGrad); });
  FDrpGrad->SetOnChange([this](QObject*) { ValueChange(FDrpGrad); });
  ChkR = new QCheckBox(QString::fromUtf8("反転(&R)"), this);
  ChkR->setGeometry(216, 206, 120, 20);
  connect(ChkR, &QCheckBox::toggled, this, [this] { ValueChange(ChkR); });
  PopMenu = new QMenu(this);
  for (const SListTypeItem& item : kListTypeItems) {
    QAction* a = PopMenu->addAction(QString::fromUtf8(item.caption));
    a->setCheckable(true);
    const TListViewType type = item.type;
    connect(a, &QAction::triggered, this, [this, type] { FDrpGrad->SetListType(type); });
  }
  // The actions are in no exclusive group, so a click toggles just its own check mark; the marks
  // are set afresh before each showing.
  connect(PopMenu, &QMenu::aboutToShow, this, [this] { PopMenuPopup(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopMenu->popup(mapToGlobal(p)); });
  FDrpGrad->setContextMenuPolicy(Qt::CustomContextMenu);
  // The point arrives in the list's coordinates, so the list, not the form, maps it to the screen.
  connect(FDrpGrad, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopMenu->popup(FDrpGrad->mapToGlobal(p)); });
  resize(520, 240);
  placeButtons(520);
  UpdateNow = false;
}

TFormGradientMap4::~TFormGradientMap4() {
  // The set's current gradient as it was when the dialog opened.
  if (CGradMngr* set = FDrpGrad->Manager(); set != nullptr && OldIndex >= 0)
    set->setCurGrad(OldIndex);
  // The handlers capture this, and the list, a child widget, is deleted only in the QWidget
  // destructor, after this class's part is gone.
  FDrpGrad->SetOnChange(nullptr);
  FDrpGrad->SetOnChangeManager(nullptr);
}

void TFormGradientMap4::PopMenuPopup() {
  const QList<QAction*> actions = PopMenu->actions();
  // Pairs actions and table entries by position, so the menu must hold exactly the table's items
  // in table order.
  for (std::size_t i = 0; i < std::size(kListTypeItems); ++i)
    actions[qsizetype(i)]->setChecked(FDrpGrad->ListType() == kListTypeItems[i].type);
}

void TFormGradientMap4::SetPreParam(const void* r) {
  std::memcpy(static_cast<void*>(&FPreParam), r, std::size_t(kFltLenGradientMap));
}

void TFormGradientMap4::ReadControls() {
  CGradMngr* set = FDrpGrad->Manager();
  CGradObj* grad = set != nullptr ? set->getActiveGrad() : nullptr;
  // Points into the gradient itself, with no copy made, so that gradient must outlive the record's
  // use. Null when there is no set or no active gradient.
  FCurParam.crsg = grad != nullptr ? &grad->crsg() : nullptr;
  FCurParam.protect = FltMngr != nullptr && FltMngr->LayerData() != nullptr &&
                      FltMngr->LayerData()->MaskProtected();
  FCurParam.reverse = ChkR->isChecked();
}

void TFormGradientMap4::InitControls() {
  ChkR->setChecked(lastGradateMapReverse());
  SetPreviewOn(gradientMapPreviewState());
}

Integer TFormGradientMap4::ControlChange(const void*) { return fuNow; }

bool TFormGradientMap4::IsParamChanged() {
  // Gradients are compared by address: another gradient with identical colours counts as a change.
  return TFormFilter::IsParamChanged() || FCurParam.crsg != FPreParam.crsg ||
         FCurParam.reverse != FPreParam.reverse;
}

void TFormGradientMap4::StoreLastUsed() const {
  // Takes the value from the last ReadControls, not from the check box.
  lastGradateMapReverse() = FCurParam.reverse;
  gradientMapPreviewState() = IsPreviewOn();
}

bool showGradientMap4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                            Integer ALen) {
  TFormGradientMap4 form(filterGradients());
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
