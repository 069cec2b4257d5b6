/*
 * Builds and fills a display-only view of the brush being replayed. The constructor creates the
 * controls once at fixed positions; initView then uses the paint mode and the supported parameters
 * to decide which of them show, and updateParam writes the values into them. Both go through the
 * predicates isBlurMode, isWaterMode and isBurnDodgeMode, so a mode added to one of these changes
 * the rows shown as well as the rows filled. setPlayColor and setEventType touch other controls
 * and do not depend on that pair.
 */
#include "toolpalette/options/eventFrame.h"

#include <cmath>

#include "toolpalette/options/brushFrames.h"
#include "ui/airMapControl.h"
#include "ui/aspectRotation.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"
#include "ui/glyphManager.h"
#include "ui/graphicProgressBar.h"
#include "ui/imageButtons.h"
#include "ui/pressureGamma.h"

namespace vg {

namespace {

// The tool of a paint mode for the brush button's hint.
const char* playToolName(TPaintMode pm) {
  // Modes of one tool share a name whatever their generation, which playBrushHint adds where it
  // applies. A mode without a case leaves the switch and gets the empty string.
  switch (pm) {
    case pmPencil3:
    case pmPencil4:
    case pmPencil5:
    case pmPencil6:
      return "鉛筆";
    case pmEraser3:
    case pmEraser4:
    case pmEraser5:
    case pmEraser6:
      return "消しゴム";
    case pmWaterColor3:
    case pmWaterColor4:
    case pmWaterColor5:
    case pmWaterColor6:
      return "透明水彩";
    case pmAirBrush3:
    case pmAirBrush4:
    case pmAirBrush5:
    case pmAirBrush6:
      return "エアーブラシ";
    case pmBlur1:
    case pmBlur3:
    case pmBlur4:
      return "ぼかし";
    case pmFingerTip3:
    case pmFingerTip4:
      return "指先";
    case pmSpread4:
      return "のばし";
    case pmBurn3:
    case pmBurn4:
      return "焼き込み";
    case pmDodge3:
    case pmDodge4:
      return "覆い焼き";
  }
  return "";
}

// No mode is in more than one of these three predicates. That lets FEffect1 serve as blur
// strength, extend or exposure, and lets three label pairs share one row.
bool isBlurMode(TPaintMode pm) { return pm == pmBlur1 || pm == pmBlur3 || pm == pmBlur4; }
// pmWaterColor6 is not in this set, so the extend, blur and effect distance rows stay hidden for
// it whatever effects the brush supports.
bool isWaterMode(TPaintMode pm) {
  return pm == pmWaterColor3 || pm == pmWaterColor4 || pm == pmWaterColor5;
}
bool isBurnDodgeMode(TPaintMode pm) {
  return pm == pmBurn3 || pm == pmDodge3 || pm == pmBurn4 || pm == pmDodge4;
}

// Cuts the fraction off instead of rounding: 45.9 becomes "45".
QString integerText(double v) { return QString::number(static_cast<long long>(std::trunc(v))); }

QLabel* eventLabel(QWidget* parent, const QString& text, Integer x, Integer y, Integer w,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 16);
  l->setAlignment(align);
  return l;
}

// The box is disabled at creation: the user cannot toggle it, while setChecked from updateParam
// still works.
QCheckBox* eventCheck(QWidget* parent, const char* name, const char* text, Integer x, Integer y,
                      Integer w) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, w, 18);
  c->setEnabled(false);
  return c;
}

ui::TkXGlyphButton* eventButton(QWidget* parent, const char* name, ui::TkXGlyphType glyph,
                                Integer x, Integer y) {
  auto* b = new ui::TkXGlyphButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetGlyphType(glyph);
  b->setGeometry(x, y, 18, 16);
  return b;
}

}  // namespace

// The range tests rely on the declaration order of the paint modes, so inserting or moving a mode
// in the enum can change hints without an edit here. pmPencil3 gives "鉛筆 - 3互換" and pmPencil4
// gives "鉛筆 - 4互換".
QString playBrushHint(TPaintMode pm) {
  const QString tool = QString::fromUtf8(playToolName(pm));
  if (pm == pmBlur1 || (pm >= pmPencil3 && pm <= pmDodge3))
    return QStringLiteral("%1 - %2").arg(tool, QString::fromUtf8("3互換"));
  if (pm >= pmPencil4 && pm <= pmAirBrush4)
    return QStringLiteral("%1 - %2").arg(tool, QString::fromUtf8("4互換"));
  // Modes from pmPencil6 on get no hint, although playToolName has names for some of them. What is
  // left after this test shows the bare tool name.
  if (pm >= pmPencil6) return {};
  return tool;
}

// Each control is created with the frame or one of its group boxes as parent, so Qt deletes them
// with the frame and the raw pointers need no clean-up.
TFrameOptEvent::TFrameOptEvent(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FFrameOptEvent"));
  resize(260, 420);
  FColorCell = new ui::TTwinColorCell(this);
  FColorCell->setObjectName(QStringLiteral("FColorCell"));
  FColorCell->setGeometry(4, 4, 44, 44);
  FColorCell->setEnabled(false);
  FBtnPlayBrush = new ui::TkXGlyphButton(this);
  FBtnPlayBrush->setObjectName(QStringLiteral("FBtnPlayBrush"));
  FBtnPlayBrush->setGeometry(56, 4, 32, 26);
  // Held down and read-only, because the button pictures the replayed tool and offers no choice.
  FBtnPlayBrush->SetGroupIndex(1);
  FBtnPlayBrush->SetDown(true);
  FBtnPlayBrush->SetReadOnly(true);
  FrameOptBrushImage = new TFrameOptBrushImage(this);
  FrameOptBrushImage->move(4, 52);
  FrameOptBrushImage->AspRot()->SetReadOnly(true);
  FrameOptBrushImage->AspRot()->SetSupportDrop(false);

  // The brush values: caption, value and unit, two pairs a row.
  GroupBrush = new QGroupBox(QString::fromUtf8("ブラシ設定"), this);
  GroupBrush->setGeometry(4, 146, 252, 94);
  // Places one caption, value and unit by grid cell. Column 1, row 1 gives x = 6 + 124 = 130 and y
  // = 18 + 18 = 36, so the value starts at 192 and the unit at 232, ending at 252, the width of
  // the group box.
  const auto pair = [this](QLabel*& caption, QLabel*& value, QLabel** unit, const char* text,
                           const char* unitText, Integer col, Integer row) {
    const Integer x = 6 + col * 124, y = 18 + row * 18;
    caption = eventLabel(GroupBrush, QString::fromUtf8(text), x, y, 62);
    value = eventLabel(GroupBrush, QString(), x + 62, y, 38, Qt::AlignRight | Qt::AlignVCenter);
    // A null unit means the pair has no unit label; unitText is then ignored.
    if (unit != nullptr)
      *unit = eventLabel(GroupBrush, QString::fromUtf8(unitText), x + 102, y, 20);
  };
  pair(lblMaxRadius, lblMaxRadiusValue, &lblMaxRadiusUnit, "最大半径", "px", 0, 0);
  pair(lblMinRadius, lblMinRadiusValue, &lblMinRadiusUnit, "最小半径", "%", 1, 0);
  pair(lblDens, lblDensValue, &lblDensUnit, "不透明度", "%", 0, 1);
  pair(lblBrushSpace, lblBrushSpaceValue, &lblBrushSpaceUnit, "ブラシ間隔", "%", 1, 1);
  pair(lblExtend, lblExtendValue, nullptr, "のばし効果", "", 0, 2);
  pair(lblBlur, lblBlurValue, nullptr, "ぼかし効果", "", 1, 2);
  pair(lblEffect, lblEffectValue, nullptr, "影響距離", "", 0, 3);
  // The blur strength and the exposure share the row of the extend pair.
  pair(lblBlurStrength, lblBlurStrengthValue, nullptr, "ぼかし強度", "", 0, 2);
  pair(lblExposure, lblExposureValue, nullptr, "露出量", "", 0, 2);

  GroupStroke = new QGroupBox(QString::fromUtf8("ストローク設定"), this);
  GroupStroke->setGeometry(4, 244, 252, 58);
  chkAntiAlias = eventCheck(GroupStroke, "chkAntiAlias", "アンチエイリアス有効", 6, 16, 200);
  chkGradation = eventCheck(GroupStroke, "chkGradation", "グラデーション有効", 6, 36, 126);
  chkTone = eventCheck(GroupStroke, "chkTone", "トーン有効", 136, 36, 110);

  GroupPressure = new QGroupBox(QString::fromUtf8("筆圧"), this);
  GroupPressure->setGeometry(4, 306, 150, 90);
  FPrsGamma = new ui::TPressureGamma(GroupPressure);
  FPrsGamma->setObjectName(QStringLiteral("FPrsGamma"));
  FPrsGamma->setGeometry(6, 18, 40, 40);
  FPrsGamma->SetReadOnly(true);
  chkDens = eventCheck(GroupPressure, "chkDens", "濃度変化有効", 50, 18, 98);
  chkSize = eventCheck(GroupPressure, "chkSize", "サイズ変化有効", 6, 64, 140);

  GroupAirMap = new QGroupBox(QString::fromUtf8("濃度分布"), this);
  GroupAirMap->setGeometry(158, 306, 98, 90);
  FAirMapControl = new ui::TAirMapControl(GroupAirMap);
  FAirMapControl->setObjectName(QStringLiteral("FAirMapControl"));
  FAirMapControl->setGeometry(6, 18, 40, 40);
  FAirMapControl->SetReadOnly(true);
  // Only the value label is returned, for updateParam to fill. The caption and the percent sign
  // never change, so the group box alone keeps them.
  const auto amountRow = [this](const char* caption, Integer y) {
    eventLabel(GroupAirMap, QString::fromUtf8(caption), 6, y, 36);
    eventLabel(GroupAirMap, QStringLiteral("%"), 82, y, 12);
    return eventLabel(GroupAirMap, QString(), 42, y, 38, Qt::AlignRight | Qt::AlignVCenter);
  };
  lblFlatValue = amountRow("平坦", 58);
  lblAddValue = amountRow("底上げ", 72);

  FPlayProgress = new ui::TGraphicProgressBar(this);
  FPlayProgress->setObjectName(QStringLiteral("FPlayProgress"));
  FPlayProgress->setGeometry(4, 400, 186, 17);
  FBtnPlay = eventButton(this, "FBtnPlay", ui::zgPause, 196, 400);
  FBtnPlay->SetReadOnly(true);
  FBtnStep = eventButton(this, "FBtnStep", ui::zgStep, 216, 400);
  FBtnStop = eventButton(this, "FBtnStop", ui::zgStop, 236, 400);
}

void TFrameOptEvent::setPlayColor(Cardinal AForeground, Cardinal ABackground) {
  // The incoming colours carry no alpha, so it is forced to opaque before the conversion: 0x336699
  // becomes 0xFF336699.
  FColorCell->SetForegroundColor(
      ui::Color32ToPickerValue(ui::TColor32::fromBgra(AForeground | 0xFF000000u)));
  FColorCell->SetBackgroundColor(
      ui::Color32ToPickerValue(ui::TColor32::fromBgra(ABackground | 0xFF000000u)));
}

void TFrameOptEvent::initView(const TPaintParam& playParam) {
  // Without a parent the frame is not in use, and nothing is changed; updateParam starts with the
  // same test.
  if (parentWidget() == nullptr) return;
  const TPaintMode pm = playParam.mode();
  FBtnPlayBrush->SetGlyphType(ui::PaintModeToGlyphType(pm));
  FBtnPlayBrush->setToolTip(playBrushHint(pm));
  ui::TAspectRotation* nib = FrameOptBrushImage->AspRot();
  nib->SetSupportAspect(playParam.supports(ppAspect));
  nib->SetSupportDrop(false);
  nib->update();
  // Switches the labels of a row together, so that no caption or unit is left standing without its
  // value.
  const auto showRow = [](bool on, std::initializer_list<QWidget*> ws) {
    for (QWidget* w : ws) w->setVisible(on);
  };
  // With a shape image the size is a scale of that image and not a radius, so the row shows even
  // if ppRadius is unsupported, and its unit changes from px to %.
  const bool image = playParam.supports(ppShapeImage) && playParam.hasShapeImage();
  showRow(image || playParam.supports(ppRadius),
          {lblMaxRadius, lblMaxRadiusValue, lblMaxRadiusUnit});
  lblMaxRadiusUnit->setText(image ? QStringLiteral("%") : QStringLiteral("px"));
  showRow(playParam.supports(ppMinRadius), {lblMinRadius, lblMinRadiusValue, lblMinRadiusUnit});
  showRow(playParam.supports(ppDensity), {lblDens, lblDensValue, lblDensUnit});
  showRow(playParam.supports(ppSpace), {lblBrushSpace, lblBrushSpaceValue, lblBrushSpaceUnit});
  // The extend, blur strength and exposure pairs lie on the same spot. Testing the mode as well as
  // ppEffect1 keeps at most one of them visible; ppEffect1 alone would show all three on top of
  // each other.
  const bool water = isWaterMode(pm);
  showRow(water && playParam.supports(ppEffect1), {lblExtend, lblExtendValue});
  showRow(water && playParam.supports(ppEffect2), {lblBlur, lblBlurValue});
  showRow(water && playParam.supports(ppEffect3), {lblEffect, lblEffectValue});
  showRow(isBlurMode(pm) && playParam.supports(ppEffect1), {lblBlurStrength, lblBlurStrengthValue});
  showRow(isBurnDodgeMode(pm) && playParam.supports(ppEffect1), {lblExposure, lblExposureValue});
  chkAntiAlias->setVisible(playParam.supports(ppDigitize));
  FPrsGamma->setVisible(playParam.supports(ppPrsGamma));
  chkDens->setVisible(playParam.supports(ppPrsDensity));
  chkSize->setVisible(playParam.supports(ppPrsRadius));
  // The control is told which map types the brush supports here, while the map itself is loaded by
  // updateParam. It is enabled for a brush with either air maps or only a smooth edge, since
  // updateParam can picture both.
  FAirMapControl->SetAirMapType(playParam.SupportAirMaps());
  FAirMapControl->setEnabled(playParam.supports(ppAirMap) || playParam.supports(ppSmoothEdge));
  FAirMapControl->SetReadOnly(true);
  // Puts the button back to the pause glyph for the new brush, whatever glyph it was given since.
  FBtnPlay->SetGlyphType(ui::zgPause);
}

void TFrameOptEvent::updateParam(TPaintParam& param) {
  // FUpdateParam blocks re-entry: a call that comes back here while the controls below are being
  // set returns at once.
  if (parentWidget() == nullptr || FUpdateParam) return;
  FUpdateParam = true;
  // Lowers the flag on every way out, an exception included; a flag left raised would block all
  // later updates.
  struct SLower {
    bool& flag;
    ~SLower() { flag = false; }
  } lower{FUpdateParam};
  FrameOptBrushImage->changePaintParam(param);
  FrameOptBrushImage->changePaintMode(param.mode());
  FrameOptBrushImage->setShapeImage(param, true, true);
  // An image scale of 0.5 reads "50.0" and a radius of 12.5 reads "12.5"; the matching unit is set
  // by initView, so a brush that gains or loses its shape image needs both calls.
  lblMaxRadiusValue->setText(param.hasShapeImage()
                                 ? QString::asprintf("%1.1f", double(param.shapeImageScale()) * 100)
                                 : QString::asprintf("%1.1f", double(param.GetRadius())));
  // These three are stored as fractions and shown as whole percentages: a density of 0.5 reads
  // "50".
  lblMinRadiusValue->setText(integerText(double(param.FMinRadius) * 100));
  lblDensValue->setText(integerText(double(param.FDensity) * 100));
  lblBrushSpaceValue->setText(integerText(double(param.FSpace) * 100));
  const TPaintMode pm = param.mode();
  // The same effect fields mean different things by mode, so each family writes to its own labels.
  // In other modes the labels keep their old text, which does not show once initView has run for
  // that mode.
  if (isBlurMode(pm)) {
    lblBlurStrengthValue->setText(integerText(param.FEffect1));
  } else if (isWaterMode(pm)) {
    lblExtendValue->setText(integerText(param.FEffect1));
    lblBlurValue->setText(integerText(param.FEffect2));
    lblEffectValue->setText(integerText(param.FEffect3));
  } else if (isBurnDodgeMode(pm)) {
    lblExposureValue->setText(integerText(param.FEffect1));
  }
  // The box states the opposite of the field: FDigitize set means anti-aliasing is off.
  chkAntiAlias->setChecked(!param.FDigitize);
  FPrsGamma->SetGamma(param.FPrsGamma);
  chkDens->setChecked(param.FPrsDensity);
  chkSize->setChecked(param.FPrsRadius);
  const TPaintAirMapType maps = param.SupportAirMaps();
  // Brushes of types pamt2 and pamt4 load their own air map. Others with a smooth edge have just
  // an on/off flag, pictured as the circle map when on and the flat map when off. For the rest the
  // control keeps its last map.
  if (maps == pamt2 || maps == pamt4) {
    FAirMapControl->LoadParams(param.FAirMap, param.FFlat, param.FAdd);
  } else if (param.supports(ppSmoothEdge)) {
    FAirMapControl->LoadParams(param.FSmoothEdge ? pamCircle : pamFlat, param.FFlat, param.FAdd);
  }
  // Rounded to the nearest percent, unlike the values above: 0.125 gives 12.5 and reads "13",
  // where integerText would give "12".
  lblFlatValue->setText(QString::number(std::lround(double(param.FFlat) * 100)));
  lblAddValue->setText(QString::number(std::lround(double(param.FAdd) * 100)));
}

void TFrameOptEvent::setEventType(eEventType et) {
  // The stop button is left alone, so this call never takes away the means to end a playback.
  FBtnPlay->setEnabled(et != evtDUD);
  FBtnStep->setEnabled(et != evtDUD);
}

}  // namespace vg
