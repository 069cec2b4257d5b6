/*
 * Lays out the brush settings controls and carries values between them and a TPaintParam.
 * SetPaintParam fills the type list for the level of the settings, loads the controls and lets
 * modeUpdate name and enable them for the mode. A user's edit ends in valueChange, which passes no
 * value along, so the owner fetches the result with GetPaintParam. The mode itself is not stored:
 * CurrentMode derives it from the list position and FPaintLevel, so these two have to change
 * together. FUserIcon tells whether FIconTC holds the user's picture or the mode's stock icon.
 */
#include "materialui/penMtdEditorFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "brush/penMethod.h"
#include "files/imageFile.h"
#include "materialui/editorTexts.h"
#include "materialui/presetEditorHost.h"
#include "platform/warning.h"
#include "ui/glyphLabel.h"
#include "ui/pressureGamma.h"

namespace vg::ui {
TFramePenMtdEditor::TFramePenMtdEditor(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("GrpPenMtd"));
  setFlat(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* general = new QGroupBox(editorText("一般"), this);
  general->setObjectName(QStringLiteral("GrpGeneral"));
  auto* g = new QGridLayout(general);
  auto* typeLabel = new QLabel(editorText("種類(&T)"), general);
  PMCmbType = new QComboBox(general);
  PMCmbType->setObjectName(QStringLiteral("PMCmbType"));
  typeLabel->setBuddy(PMCmbType);
  g->addWidget(typeLabel, 0, 0);
  g->addWidget(PMCmbType, 0, 1, 1, 2);
  auto* nameLabel = new QLabel(editorText("名前(&N)"), general);
  EdtName = new QLineEdit(general);
  EdtName->setObjectName(QStringLiteral("EdtName"));
  nameLabel->setBuddy(EdtName);
  g->addWidget(nameLabel, 1, 0);
  g->addWidget(EdtName, 1, 1, 1, 2);
  g->addWidget(new QLabel(editorText("アイコン"), general), 2, 0);
  BoxIcon = new TEditorPictureBox(general);
  BoxIcon->setFixedSize(44, 44);
  g->addWidget(BoxIcon, 2, 1, 2, 1);
  BtnIconLoad = new QPushButton(editorText("読み込み(&I)..."), general);
  BtnIconLoad->setObjectName(QStringLiteral("BtnIconLoad"));
  BtnIconRemove = new QPushButton(editorText("取り込み解除(&R)"), general);
  BtnIconRemove->setObjectName(QStringLiteral("BtnIconRemove"));
  BtnIconRemove->setEnabled(false);
  g->addWidget(BtnIconLoad, 2, 2);
  g->addWidget(BtnIconRemove, 3, 2);
  outer->addWidget(general);

  auto* brush = new QGroupBox(editorText("ブラシ"), this);
  brush->setObjectName(QStringLiteral("GrpBrush"));
  auto* b = new QGridLayout(brush);
  const QString pct = QStringLiteral("%");
  Density.Build(brush, b, 0, editorText("濃度(&O)"), pct, QStringLiteral("%1.0f"), zgDensity);
  Space.Build(brush, b, 1, editorText("間隔(&S)"), pct, QStringLiteral("%1.0f"), zgBrushSpace);
  Effect1.Build(brush, b, 2, editorText("効果1(&1)"), QString(), QStringLiteral("%1.0f"),
                zgPencil5);
  Effect2.Build(brush, b, 3, editorText("効果2(&2)"), QString(), QStringLiteral("%1.0f"),
                zgPencil5);
  Effect3.Build(brush, b, 4, editorText("効果3(&3)"), QString(), QStringLiteral("%1.0f"),
                zgPencil5);
  outer->addWidget(brush);

  auto* pressure = new QGroupBox(editorText("筆圧"), this);
  pressure->setObjectName(QStringLiteral("GrpPressure"));
  auto* pr = new QGridLayout(pressure);
  IcoPrsRadius = new TkXGlyphLabel(pressure);
  IcoPrsRadius->SetGlyphType(zgPrsRadius);
  IcoPrsRadius->setFixedSize(24, 24);
  ChkPrsRadius = new QCheckBox(editorText("サイズ変化有効(&Z)"), pressure);
  IcoPrsDensity = new TkXGlyphLabel(pressure);
  IcoPrsDensity->SetGlyphType(zgPrsDensity);
  IcoPrsDensity->setFixedSize(24, 24);
  ChkPrsDensity = new QCheckBox(editorText("濃度変化有効(&P)"), pressure);
  pr->addWidget(IcoPrsRadius, 0, 0);
  pr->addWidget(ChkPrsRadius, 0, 1, 1, 3);
  pr->addWidget(IcoPrsDensity, 1, 0);
  pr->addWidget(ChkPrsDensity, 1, 1, 1, 3);
  Gamma.Build(pressure, pr, 2, editorText("ガンマ(&G)"), QString(), QStringLiteral("%1.2f"),
              std::nullopt, false);
  BoxPrsGamma = new TPressureGamma(pressure);
  BoxPrsGamma->setFixedSize(64, 64);
  pr->addWidget(BoxPrsGamma, 0, 4, 3, 1);
  outer->addWidget(pressure);
  outer->addStretch(1);

  Density.Init(1, 100, 100);
  Space.Init(1, 200, 10);
  for (TEditorValueRow* e : {&Effect1, &Effect2, &Effect3}) e->Init(0, 100, 50);
  Gamma.Init(0.05f, 6, 1);
  Gamma.Num.SetUseCenter(true);
  Gamma.Num.SetValueCenter(1);
  Gamma.Num.SetAmountLow(0.01f);
  Gamma.Num.SetAmountHigh(0.05f);

  for (TEditorValueRow* r : {&Density, &Space, &Effect1, &Effect2, &Effect3}) {
    r->OnChange = [this] { valueChange(); };
  }
  // The gamma row and the curve box mirror each other. FValueUpdate is up while either sets the
  // other: the box's handler then returns at once and this one skips the copy back, so a change
  // cannot bounce between them.
  Gamma.OnChange = [this] {
    if (!FValueUpdate) {
      FValueUpdate = true;
      BoxPrsGamma->SetGamma(Gamma.Value());
      FValueUpdate = false;
    }
    valueChange();
  };
  BoxPrsGamma->SetOnChange([this](TPressureGamma*) {
    if (FValueUpdate) return;
    FValueUpdate = true;
    Gamma.SetValue(BoxPrsGamma->Gamma());
    FValueUpdate = false;
    valueChange();
  });
  // These Qt signals fire for user actions only, so the setCurrentIndex, setText and setChecked
  // calls in SetPaintParam do not come back as edits.
  connect(PMCmbType, &QComboBox::activated, this, [this](int) { typeChange(); });
  connect(EdtName, &QLineEdit::textEdited, this, [this] { valueChange(); });
  connect(ChkPrsRadius, &QCheckBox::clicked, this, [this] { valueChange(); });
  connect(ChkPrsDensity, &QCheckBox::clicked, this, [this] { valueChange(); });
  connect(BtnIconLoad, &QPushButton::clicked, this, [this] { BtnIconLoadClick(); });
  connect(BtnIconRemove, &QPushButton::clicked, this, [this] { BtnIconRemoveClick(); });

  fillTypes(pl6);
  PMCmbType->setCurrentIndex(0);
  modeUpdate(CurrentMode());
}

// The row handlers capture this, while the child widgets are deleted by the base class after the
// members are gone. Emptying the handlers first keeps a late change from calling into a
// half-destroyed frame.
TFramePenMtdEditor::~TFramePenMtdEditor() {
  for (TEditorValueRow* r : {&Density, &Space, &Effect1, &Effect2, &Effect3, &Gamma}) {
    r->OnChange = nullptr;
  }
}

// The order of the names has to follow the order of the modes from pmBlur4 and pmPencil6, because
// CurrentMode and SetPaintParam convert by adding or subtracting the list position. Any other
// level leaves the list empty and disabled.
void TFramePenMtdEditor::fillTypes(TPaintLevel level) {
  PMCmbType->clear();
  if (level == pl4) {
    for (const char16_t* t : {kStrBlur, kStrFingerTip, kStrSpread, kStrBurn, kStrDodge}) {
      PMCmbType->addItem(QString::fromUtf16(t));
    }
  } else if (level == pl5 || level == pl6) {
    for (const char16_t* t : {kStrPencil, kStrEraser, kStrWaterColor, kStrAirBrush}) {
      PMCmbType->addItem(QString::fromUtf16(t));
    }
  }
  PMCmbType->setEnabled(PMCmbType->count() > 0);
}

// At pl4 list position 2 gives pmBlur4 + 2, at pl6 it gives pmPencil6 + 2. With nothing selected,
// or at another level, the answer is pmPencil6.
TPaintMode TFramePenMtdEditor::CurrentMode() const {
  const int i = PMCmbType->currentIndex();
  if (i >= 0 && FPaintLevel == pl4) return TPaintMode(pmBlur4 + i);
  if (i >= 0 && FPaintLevel == pl6) return TPaintMode(pmPencil6 + i);
  return pmPencil6;
}

// A null or disabled picture clears the box. The old picture is freed before the new one is built,
// so the argument must not be FIconTC's own picture.
void TFramePenMtdEditor::setIcon(const TMTC* icon) {
  FIconTC.reset();
  if (icon != nullptr && icon->isEnable()) FIconTC = std::make_unique<TMTC>(icon);
  BoxIcon->SetPicture(FIconTC.get());
}

// Reads FUserIcon to decide whether the stock icon of the mode may replace the shown one, so
// callers set that flag first.
void TFramePenMtdEditor::modeUpdate(TPaintMode m) {
  if (!FUserIcon) setIcon(getPenMethodIcon(m));
  const TPaintParamTypes sp = getSupportParams(m);
  TEditorValueRow* effects[3] = {&Effect1, &Effect2, &Effect3};
  for (Integer k = 0; k < 3; ++k) {
    std::string name;
    getPaintModeEffectName(name, m, k);
    effects[k]->Label->setText(QString::fromStdString(name) + QStringLiteral("(&%1)").arg(k + 1));
    effects[k]->Glyph->SetGlyphType(PaintModeToGlyphType(m));
    // Relies on the three effect kinds being consecutive: k = 2 tests the kind two after ppEffect1
    // and labels the row with "(&3)".
    effects[k]->SetEnabled(hasPaintParam(sp, TPaintParamType(ppEffect1 + k)));
  }
  SetSpaceEnabled(hasPaintParam(sp, ppSpace));
  BtnIconRemove->setEnabled(FUserIcon);
}

void TFramePenMtdEditor::SetSpaceEnabled(bool on) { Space.SetEnabled(on); }

// The controls are brought in line with the new mode before the edit is reported, since the owner
// may read them back from within its handler.
void TFramePenMtdEditor::typeChange() {
  modeUpdate(CurrentMode());
  valueChange();
}

void TFramePenMtdEditor::valueChange() {
  if (FOnChange) FOnChange(this);
}

void TFramePenMtdEditor::SetPaintParam(const TPaintParam& p) {
  const TPaintLevel level = p.PaintLevel();
  fillTypes(level);
  if (level == pl4) {
    // The inverse of CurrentMode: pmBlur4 + 3 selects position 3. The list has to be filled for
    // this level already, or the position would not exist.
    PMCmbType->setCurrentIndex(p.mode() - pmBlur4);
  } else if (level == pl6) {
    PMCmbType->setCurrentIndex(p.mode() - pmPencil6);
  } else {
    PMCmbType->setCurrentIndex(-1);
  }
  FPaintLevel = level;
  EdtName->setText(QString::fromStdString(p.FItemName));
  // Settings hold density and spacing as fractions, the controls as percent: 0.8 shows as 80, and
  // GetPaintParam divides by 100 again.
  Density.SetValue(p.FDensity * 100);
  Space.SetValue(p.FSpace * 100);
  Effect1.SetValue(p.FEffect1);
  Effect2.SetValue(p.FEffect2);
  Effect3.SetValue(p.FEffect3);
  Gamma.SetValue(p.FPrsGamma);
  ChkPrsRadius->setChecked(p.FPrsRadius);
  ChkPrsDensity->setChecked(p.FPrsDensity);
  // Has to be set before modeUpdate below, which would otherwise put the stock icon over the
  // user's picture.
  FUserIcon = p.UserIcon();
  setIcon(p.GetIconImage());
  modeUpdate(p.mode());
  // Comes after modeUpdate because it replaces the spacing state set there: at pl4 spacing is
  // enabled, at other levels only when the settings do not use automatic spacing.
  SetSpaceEnabled(getPaintLevel(p.mode()) == pl4 || !p.FAutoSpace);
}

void TFramePenMtdEditor::GetPaintParam(TPaintParam& p) const {
  const TPaintMode m = CurrentMode();
  // The reset comes first because it would wipe values stored earlier. Parameters the mode does
  // not support are skipped below and so keep their defaults.
  p.SetDefaultParam(m);
  p.FItemName = EdtName->text().toStdString();
  p.FDensity = Density.Value() / 100;
  if (p.supports(ppSpace)) p.FSpace = Space.Value() / 100;
  if (p.supports(ppEffect1)) p.FEffect1 = Effect1.Value();
  if (p.supports(ppEffect2)) p.FEffect2 = Effect2.Value();
  if (p.supports(ppEffect3)) p.FEffect3 = Effect3.Value();
  p.FPrsGamma = Gamma.Value();
  p.FPrsRadius = ChkPrsRadius->isChecked();
  p.FPrsDensity = ChkPrsDensity->isChecked();
  // A stock icon is passed as null, so that it is not stored in the settings as if the user had
  // chosen it.
  p.SetIconImage(FUserIcon ? FIconTC.get() : nullptr);
}

void TFramePenMtdEditor::BtnIconLoadClick() {
  std::string path;
  const std::unique_ptr<TMTC> image = chooseEditorPicture(path);
  if (!image) return;
  // Raised before modeUpdate, which then leaves the loaded picture alone and enables the Remove
  // button. When no picture was obtained, the return above has left everything unchanged.
  FUserIcon = true;
  setIcon(image.get());
  modeUpdate(CurrentMode());
  valueChange();
}

void TFramePenMtdEditor::BtnIconRemoveClick() {
  FUserIcon = false;
  setIcon(getPenMethodIcon(CurrentMode()));
  modeUpdate(CurrentMode());
  valueChange();
}

}  // namespace vg::ui
