// TFrameStrokeOpt: the stroke options on the brush editor's third tab: stabiliser, curve
// interpolation, automatic spacing, direction-following angle and five jitters. It shows a
// TPaintParam through SetPaintParam, writes the user's values back through GetPaintParam,
// enables only what the paint level allows and reports every edit.
#pragma once

#include <QGroupBox>

#include <functional>

#include "brush/paintParam.h"
#include "materialui/editorRows.h"

class QCheckBox;

namespace vg::ui {

class TFrameStrokeOpt : public QGroupBox {
 public:
  explicit TFrameStrokeOpt(QWidget* parent = nullptr);
  ~TFrameStrokeOpt() override;

  void UpdateControls(TPaintMode mode);
  void SetPaintParam(const TPaintParam& p);
  void GetPaintParam(TPaintParam& p) const;
  void SetOnChange(std::function<void(QObject*)> e) { FOnChange = std::move(e); }

  TEditorValueRow SmoothLevel, DiameterJitter, RoundnessJitter, AngleJitter, OpacityJitter,
      SprayJitter;
  QCheckBox* CheckInterpolate = nullptr;
  QCheckBox* CheckAutoSpace = nullptr;
  QCheckBox* CheckAngleDirection = nullptr;

 private:
  void changed();
  std::function<void(QObject*)> FOnChange;
};

}  // namespace vg::ui
