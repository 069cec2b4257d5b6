/*
 * Builds the new-layer dialog and hands its choices back in one record. The controls hold the
 * state: after OK, ShowNewLayerDialog reads them through the Chosen methods, which turn list rows
 * and percent into a layer mode, an opacity byte and a colour. The mode list also drives the
 * colour list, since a new mode relabels the colour entries and selects one of them. Both opacity
 * handlers share FOpaqueChanging.
 */
#include "dialogs/dlgNewLyr.h"

#include "brush/paintMode.h"
#include "dialogs/formControls.h"
#include "layers/blendModeName.h"
#include "layers/layerBlendTable.h"

namespace vg::dialogs {
namespace {

// clang-format off
constexpr Cardinal kInitialColors[3] = {0x00FFFFFF, 0x00000000, 0x007F7F7F};
// clang-format on

}  // namespace

QString TFormNewLayer::GetInitialColorName(Integer AIndex) {
  switch (AIndex) {
    case 0:
      return QString::fromUtf8("白");
    case 1:
      return QString::fromUtf8("黒");
    case 2:
      return QString::fromUtf8("グレー");
    default:
      return {};
  }
}

TFormNewLayer::TFormNewLayer(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("新規レイヤー"));
  // The starting point for CmbDrawModeChange, which acts when a picked mode has a different
  // parameter entry from this one.
  FLayerParam = getLayerParam(LM_STD);
  NumOpaque.SetValues(nullptr, 100, 0, 100);
  NumOpaque.SetValueDefault(100);

  auto* ln = placeLabel("レイヤー名(&N)", this, 12, 10, 90);
  EdtLayerName = new QLineEdit(this);
  EdtLayerName->setGeometry(104, 8, 180, 22);
  ln->setBuddy(EdtLayerName);
  auto* lm = placeLabel("モード(&M)", this, 12, 40, 90);
  CmbDrawMode = new QComboBox(this);
  CmbDrawMode->setGeometry(104, 38, 180, 22);
  CmbDrawMode->setMaxVisibleItems(22);
  // ChosenMode finds the mode from the row number alone, so the rows must stay in enum order
  // without gaps.
  for (Integer b = bmStandard; b <= bmLuminosity; ++b) {
    std::string name;
    getBlendModeName(name, TBlendMode(b));
    CmbDrawMode->addItem(QString::fromStdString(name));
  }
  lm->setBuddy(CmbDrawMode);
  auto* lo = placeLabel("不透明度(&O)", this, 12, 70, 90);
  TrackOpaque = new ui::TGraphicTrackbar(this);
  TrackOpaque->setGeometry(104, 68, 120, 22);
  TrackOpaque->SetPosition(1.0f);
  EdtOpaque = placeNumEdit(NumOpaque, "%1.0f", this, 230, 68, 40);
  placeLabel("%", this, 274, 70, 16);
  lo->setBuddy(EdtOpaque);
  auto* lc = placeLabel("初期色(&C)", this, 12, 100, 90);
  CmbColor = new QComboBox(this);
  CmbColor->setGeometry(104, 98, 180, 22);
  for (Integer i = 0; i < 3; ++i) CmbColor->addItem(GetInitialColorName(i));
  lc->setBuddy(CmbColor);
  ChkTransparent = new QCheckBox(QString::fromUtf8("透明(&T)"), this);
  ChkTransparent->setGeometry(104, 128, 120, 20);
  ChkTransparent->setChecked(true);
  // Selected before the handler is connected, so setting up the list does not run
  // CmbDrawModeChange.
  CmbDrawMode->setCurrentIndex(0);
  CmbColor->setCurrentIndex(0);

  // The number and the track bar mirror each other; the guard stops the echo.
  NumOpaque.SetOnChange([this](ui::TNumMngr*) {
    if (FOpaqueChanging) return;
    FOpaqueChanging = true;
    // The field counts in percent and the bar in fractions: 40 puts the bar at 0.4.
    TrackOpaque->SetPosition(NumOpaque.Value() / 100.0f);
    FOpaqueChanging = false;
  });
  TrackOpaque->SetOnChange([this](QObject*) {
    if (FOpaqueChanging) return;
    FOpaqueChanging = true;
    NumOpaque.SetValue(TrackOpaque->GetPosition() * 100.0f);
    FOpaqueChanging = false;
  });
  connect(CmbDrawMode, &QComboBox::currentIndexChanged, this, [this] { CmbDrawModeChange(); });
  resize(404, 160);
}

void TFormNewLayer::CmbDrawModeChange() {
  const SLayerParam* p = getLayerParam(ChosenMode());
  // An unchanged parameter entry ends here, which keeps a colour the user has picked.
  if (p == nullptr || p == FLayerParam) return;
  FLayerParam = p;
  // Plain names go back first, or the mark of the previous mode would stay on its row.
  for (Integer i = 0; i < 3; ++i) CmbColor->setItemText(i, GetInitialColorName(i));
  if (p->flags.contains(mtfNeutral)) {
    const Cardinal neutral = (Cardinal(p->bg.r) << 16) | (Cardinal(p->bg.g) << 8) | p->bg.b;
    // Black is row 1, white row 0, and any other neutral colour counts as grey: 0x808080 marks row
    // 2.
    const Integer marked = neutral == 0x000000 ? 1 : neutral == 0xFFFFFF ? 0 : 2;
    CmbColor->setItemText(
        marked,
        QStringLiteral("%1( %2 )").arg(GetInitialColorName(marked), QString::fromUtf8("中性色")));
    CmbColor->setCurrentIndex(marked);
  } else {
    CmbColor->setCurrentIndex(0);
  }
}

TLayerMode TFormNewLayer::ChosenMode() const {
  // Undoes the row order of the constructor: row 0 is bmStandard, so the + 1 relies on that
  // constant being 1.
  return blendModeToLayerMode(TBlendMode(CmbDrawMode->currentIndex() + 1));
}

Byte TFormNewLayer::ChosenOpacity() const { return OpacityOfPercent(NumOpaque.Value()); }

Cardinal TFormNewLayer::ChosenColor() const {
  const Integer i = CmbColor->currentIndex();
  Cardinal c = i >= 0 && i < 3 ? kInitialColors[i] : kInitialColors[0];
  // The top byte is alpha. Black gives 0x00000000 while the box is checked and 0xFF000000 once it
  // is cleared.
  if (!ChkTransparent->isChecked()) c |= 0xFF000000u;
  return c;
}

bool ShowNewLayerDialog(TNewLayerValue& AValue) {
  TFormNewLayer form;
  form.EdtLayerName->setText(QString::fromStdString(AValue.Name));
  // Cancel leaves the record as it was. Of its fields just the name is shown on opening; the
  // others start from the form's defaults.
  if (form.exec() != QDialog::Accepted) return false;
  AValue.Name = form.EdtLayerName->text().toStdString();
  AValue.LayerMode = form.ChosenMode();
  AValue.Opaque = form.ChosenOpacity();
  AValue.Color = form.ChosenColor();
  return true;
}

}  // namespace vg::dialogs
