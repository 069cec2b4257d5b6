// The six frames that show and edit one brush setting: the values (size, minimum size,
// density, mixing, effect distance, spacing, blur strength, exposure), the pen-pressure
// response, the density distribution, the stroke options, the stroke method and the nib and
// stroke preview strip. The brush option host stacks them; the palette's brush dispatch writes
// what they report into the working settings.
#pragma once

#include "brush/paintParam.h"
#include "core/mode.h"
#include "toolpalette/options/optionFrame.h"

#include <array>

namespace vg::ui {
class TPressureGamma;
class TkXGlyphButton;
class TAspectRotation;
class TBrushStrokePreview;
}  // namespace vg::ui

namespace vg {

// The brush values.
class TFrameOptBrush : public TOptionFrame {
 public:
  explicit TFrameOptBrush(QWidget* parent);

  // Lays out the rows for a paint mode and the settings' automatic spacing.
  void initView(TPaintMode pm, const TPaintParam& param);
  Integer getOptHeight() const override;
  // The size limit of a paint mode: 400 for the blur, finger, spread, burn and dodge modes of
  // versions 1 to 4, 1000 otherwise (modes past the last change nothing); lowering it clamps.
  void changeNumLimit(TPaintMode pm);
  void setToolDens(Single v);
  void changeBrushMaxRadius() {}
  void moveParentFocus() override;
  // Raised while initView lays out the rows; the dispatch ignores size reports meanwhile.
  bool changeDisp() const { return FChangeDisplay; }

  SOptionRow& Size() const { return *FRows[0]; }
  SOptionRow& MinSize() const { return *FRows[1]; }
  SOptionRow& Density() const { return *FRows[2]; }
  SOptionRow& Mixing() const { return *FRows[3]; }
  SOptionRow& EffectDistance() const { return *FRows[4]; }
  SOptionRow& Spacing() const { return *FRows[5]; }
  SOptionRow& BlurStrength() const { return *FRows[6]; }
  SOptionRow& Exposure() const { return *FRows[7]; }
  SOptionRow& Scale() const { return *FRows[8]; }

 protected:
  bool syncSender(const void* sender) override;

 private:
  void updateSizeFormat();
  TPaintMode FPaintMode = pmPencil6;
  bool FChangeDisplay = false;
};

// The pen-pressure response: the curve, its gamma row and the density and size switches.
class TFrameOptGamma : public TOptionFrame {
 public:
  explicit TFrameOptGamma(QWidget* parent);
  // Its designed height (the host sizes the frame to what it reports) plus 5.
  static constexpr Integer kHeight = 62;
  Integer getOptHeight() const override { return isHidden() ? 0 : kHeight + 5; }
  SOptionRow& Gamma() const { return *FRows[0]; }
  ui::TPressureGamma* Curve() const { return FPrsGamma; }
  QCheckBox* chkDens = nullptr;
  QCheckBox* chkSize = nullptr;

 protected:
  bool syncSender(const void* sender) override;

 private:
  ui::TPressureGamma* FPrsGamma = nullptr;
};

// The density distribution (the nib's flat part).
class TFrameOptDistribute : public TOptionFrame {
 public:
  explicit TFrameOptDistribute(QWidget* parent);
  void initView(TPaintMode pm, const TPaintParam& param);
  Integer getOptHeight() const override;
  static bool canShow(TPaintMode pm) { return pm > pmDodge3; }
  SOptionRow& Flat() const { return *FRows[0]; }
};

// Hand-shake smoothing and anti-aliasing.
class TFrameOptStroke : public TOptionFrame {
 public:
  explicit TFrameOptStroke(QWidget* parent);
  void initView(TPaintMode pm);
  Integer getOptHeight() const override;
  static bool canShow(TPaintMode pm) { return pm > pmDodge3; }
  SOptionRow& SmoothLevel() const { return *FRows[0]; }
  QCheckBox* chkAntiAlias = nullptr;

 private:
  Integer FInitTopAA = 0;
};

// The seven stroke methods as one radio group of glyph buttons.
class TFrameOptStrokeMethod : public TOptionFrame {
 public:
  explicit TFrameOptStrokeMethod(QWidget* parent);
  void initView() {}
  Integer getOptHeight() const override { return isHidden() ? 0 : 40; }
  // The first pressed button as a sub kind (0 without a parent or with none pressed).
  TToolSubKind getSubMode() const;
  TSubPaintMode getSubPaintMode() const { return TSubPaintMode(getSubMode()); }
  // Releases every button without reporting, then presses the sub kind's (reported) when it is
  // a stroke method; any other leaves all released.
  void setSubmode(TToolSubKind sk);
  // The same, every release and the press reported.
  void setSubmode(TSubPaintMode sb);
  ui::TkXGlyphButton* Button(Integer i) const { return FButtons[size_t(i)]; }

 private:
  std::array<ui::TkXGlyphButton*, 7> FButtons{};
};

// The nib control and the stroke preview.
class TFrameOptBrushImage : public QWidget {
 public:
  using ChangeEvent = TOptionFrame::ChangeEvent;
  explicit TFrameOptBrushImage(QWidget* parent);

  // Hands the frame's events on to the nib control.
  void init();
  void changePaintParam(const TPaintParam& param);
  void changePaintMode(TPaintMode pm);
  void setShapeImage(TPaintParam& param, bool updatePreview, bool updateShapeImage);
  void UpdatePreview();
  ui::TAspectRotation* AspRot() const { return FAspRot; }
  ui::TBrushStrokePreview* StrokePreview() const { return FStrokePreview; }

  ChangeEvent FOnChange;
  std::function<void(ui::TAspectRotation*, Integer, Integer)> FOnAspRotShowPopup;
  TPaintParam* FPaintParam = nullptr;

 private:
  ui::TAspectRotation* FAspRot = nullptr;
  ui::TBrushStrokePreview* FStrokePreview = nullptr;
};

}  // namespace vg
