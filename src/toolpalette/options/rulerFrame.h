// The option pane's frame while the ruler tool is active: the angle (a dial), opacity, lock
// height, snap directions and the two diameters of the document's active ruler, the rows shown
// by its kind. Each edit is reported once with the changed control as the sender; a slider's
// press and release are reported too, so that the palette previews a drag and records it once
// at its end.
#pragma once

#include <QComboBox>
#include <QScrollArea>

#include "toolpalette/options/optionFrame.h"

namespace vg {

class TRulerData;

// One row of the frame: the value, its slider and its value label.
struct SRulerRow {
  ui::TNumMngr num;
  ui::TGraphicTrackbar* track = nullptr;
  QLabel* value = nullptr;
  QLabel* unit = nullptr;
  const char* format = "%1.0f";
  void setVisible(bool on);
};

class TFrameOptRuler final : public TOptionFrame {
 public:
  explicit TFrameOptRuler(QWidget* parent);

  // The rows of the ruler's kind and its values (from its editing copy with useEditData);
  // nothing for none.
  void initView(const TRulerData* ruler, bool useEditData);

  void SetOnMouseDownTrackBar(ChangeEvent e) { FOnMouseDownTrackBar = std::move(e); }
  void SetOnMouseUpTrackBar(ChangeEvent e) { FOnMouseUpTrackBar = std::move(e); }

  // The angle in degrees (−180..180), the opacity in percent (1..100), the diameters (1..5000).
  SRulerRow Rot, Opacity, DiameterX, DiameterY;
  QLabel* lblRot;
  QCheckBox* chkLockHeight;
  QLabel* lblSnapWay;
  QComboBox* cmbSnapWay;

 protected:
  bool syncSender(const void* sender) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void initRow(SRulerRow& r, const char* name, const char16_t* caption, Single min, Single max,
               Single def, const char* format, const char16_t* unit, Integer top);
  // The value label of a row: the format, or the integer part.
  static void showValue(SRulerRow& r, bool integerPart);

  ChangeEvent FOnMouseDownTrackBar, FOnMouseUpTrackBar;
};

// The opacity byte of a percent: the integer part of percent / 100 × 255.
Byte RulerOpacityByte(Single APercent);

}  // namespace vg
