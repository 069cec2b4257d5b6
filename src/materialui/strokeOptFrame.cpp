/*
 * Builds three group boxes of stroke settings and carries their values to and from a TPaintParam.
 * SetPaintParam loads the controls and GetPaintParam reads them back; the frame keeps no copy of
 * the parameter in between. Row edits and check box clicks meet in changed(), which passes this
 * frame to the FOnChange handler. UpdateControls switches the controls by paint level without
 * writing a value.
 */
#include "materialui/strokeOptFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include <cmath>

namespace vg::ui {

TFrameStrokeOpt::TFrameStrokeOpt(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("GrpStrokeOpt"));
  setFlat(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const QString f0 = QStringLiteral("%1.0f");

  auto* interp = new QGroupBox(editorText("補正"), this);
  interp->setObjectName(QStringLiteral("GroupInterpolate"));
  auto* il = new QGridLayout(interp);
  SmoothLevel.Build(interp, il, 0, editorText("手ぶれ補正(&S)"), QString(), f0, std::nullopt);
  CheckInterpolate = new QCheckBox(editorText("曲線補間(&I)"), interp);
  // Hidden, yet SetPaintParam and GetPaintParam still use it, so the interpolation type passes
  // through the frame. Without the box that setting would be lost on the way back.
  CheckInterpolate->hide();
  il->addWidget(CheckInterpolate, 1, 1, 1, 3);
  outer->addWidget(interp);

  auto* control = new QGroupBox(editorText("コントロール"), this);
  control->setObjectName(QStringLiteral("GroupControl"));
  auto* cl = new QVBoxLayout(control);
  CheckAutoSpace = new QCheckBox(editorText("描画間隔を自動調整する(&A)"), control);
  CheckAngleDirection = new QCheckBox(editorText("角度を進行方向に合わせる(&D)"), control);
  cl->addWidget(CheckAutoSpace);
  cl->addWidget(CheckAngleDirection);
  outer->addWidget(control);

  auto* jitter = new QGroupBox(editorText("ジッター"), this);
  jitter->setObjectName(QStringLiteral("GroupJitter"));
  auto* jl = new QGridLayout(jitter);
  DiameterJitter.Build(jitter, jl, 0, editorText("ブラシサイズ(&B)"), QString(), f0, std::nullopt);
  RoundnessJitter.Build(jitter, jl, 1, editorText("扁平率(&F)"), QString(), f0, std::nullopt);
  AngleJitter.Build(jitter, jl, 2, editorText("角度(&A)"), QString(), f0, std::nullopt);
  OpacityJitter.Build(jitter, jl, 3, editorText("濃度(&D)"), QString(), f0, std::nullopt);
  SprayJitter.Build(jitter, jl, 4, editorText("散布(&S)"), QString(), f0, std::nullopt);
  outer->addWidget(jitter);
  outer->addStretch(1);

  SmoothLevel.Init(0, 24, 2);
  for (TEditorValueRow* r :
       {&DiameterJitter, &RoundnessJitter, &AngleJitter, &OpacityJitter, &SprayJitter}) {
    r->Init(0, 100, 0);
  }
  for (TEditorValueRow* r : {&SmoothLevel, &DiameterJitter, &RoundnessJitter, &AngleJitter,
                             &OpacityJitter, &SprayJitter}) {
    r->OnChange = [this] { changed(); };
  }
  for (QCheckBox* c : {CheckInterpolate, CheckAutoSpace, CheckAngleDirection}) {
    // setChecked does not emit clicked, so loading a parameter in SetPaintParam reports no check
    // box edit. With toggled, each box whose state changed would call changed().
    connect(c, &QCheckBox::clicked, this, [this] { changed(); });
  }
}

TFrameStrokeOpt::~TFrameStrokeOpt() {
  // The handlers capture this. Clearing them first keeps a row from calling changed() while the
  // members and child widgets are being taken down.
  for (TEditorValueRow* r : {&SmoothLevel, &DiameterJitter, &RoundnessJitter, &AngleJitter,
                             &OpacityJitter, &SprayJitter}) {
    r->OnChange = nullptr;
  }
}

void TFrameStrokeOpt::changed() {
  if (FOnChange) FOnChange(this);
}

void TFrameStrokeOpt::UpdateControls(TPaintMode mode) {
  const TPaintLevel level = getPaintLevel(mode);
  // pl1 leaves the controls in whatever state they had; pl5 and pl6 enable them and the other
  // levels disable them.
  if (level == pl1) return;
  const bool on = level == pl5 || level == pl6;
  for (TEditorValueRow* r : {&SmoothLevel, &DiameterJitter, &RoundnessJitter, &AngleJitter,
                             &OpacityJitter, &SprayJitter}) {
    r->SetEnabled(on);
  }
  CheckAutoSpace->setEnabled(on);
  CheckAngleDirection->setEnabled(on);
}

void TFrameStrokeOpt::SetPaintParam(const TPaintParam& p) {
  SmoothLevel.SetValue(Single(p.FSmoothLevel));
  CheckInterpolate->setChecked(p.FInterpolateType == itBSpline);
  CheckAutoSpace->setChecked(p.FAutoSpace);
  CheckAngleDirection->setChecked(p.FAngleDirection);
  DiameterJitter.SetValue(p.FDiameterJitter);
  RoundnessJitter.SetValue(p.FRoundnessJitter);
  AngleJitter.SetValue(p.FAngleJitter);
  OpacityJitter.SetValue(p.FOpacityJitter);
  SprayJitter.SetValue(p.FSprayJitter);
}

void TFrameStrokeOpt::GetPaintParam(TPaintParam& p) const {
  // lrint rounds to the nearest whole level, with halves going to the even one in the default
  // rounding mode: 7.6 gives 8 and 2.5 gives 2.
  p.FSmoothLevel = Integer(std::lrint(SmoothLevel.Value()));
  // The box holds two states, so a type other than itBSpline loaded by SetPaintParam comes back as
  // itLinear.
  p.FInterpolateType = CheckInterpolate->isChecked() ? itBSpline : itLinear;
  p.FAutoSpace = CheckAutoSpace->isChecked();
  p.FAngleDirection = CheckAngleDirection->isChecked();
  p.FDiameterJitter = DiameterJitter.Value();
  p.FRoundnessJitter = RoundnessJitter.Value();
  p.FAngleJitter = AngleJitter.Value();
  p.SetOpacityJitter(OpacityJitter.Value());
  p.FSprayJitter = SprayJitter.Value();
}

}  // namespace vg::ui
