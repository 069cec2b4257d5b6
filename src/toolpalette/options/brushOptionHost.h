// The brush option host: the nib and stroke preview strip, a bar with the save button and the
// preset's name, and the five brush frames in collapsible sections of a scrolling group
// (brush values, stroke method, stroke options, pen pressure, density distribution). The
// sections' collapsed states live in the profile and outlast the program.
#pragma once

#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>

#include "brush/paintParam.h"
#include "core/mode.h"
#include "toolpalette/options/brushFrames.h"

class QLabel;

namespace vg::ui {
class TkXGlyphButton;
}

namespace vg {

enum TBrushOptionPanel : Byte { bopBrush, bopStrokeMethod, bopStroke, bopGamma, bopDistribute };

// One collapsible section: its header and the frame below it.
class TCategoryPanel : public QWidget {
 public:
  TCategoryPanel(QWidget* parent, const QString& caption, QWidget* frame);
  bool Collapsed() const { return FCollapsed; }
  void SetCollapsed(bool collapsed);
  // The frame's height when expanded (the header's always shows).
  void SetPanelHeight(Integer h);
  QToolButton* Header() const { return FHeader; }
  std::function<void(TCategoryPanel*)> OnToggle;

  static constexpr Integer kHeaderHeight = 18;

 private:
  void relayout();
  QToolButton* FHeader;
  QWidget* FFrame;
  bool FCollapsed = false;
  Integer FPanelHeight = 0;
};

class TFrameOptBrushUtil : public QWidget {
 public:
  using ChangeEvent = TOptionFrame::ChangeEvent;
  explicit TFrameOptBrushUtil(QWidget* parent);

  // Hands the events assigned so far on to the embedded frames (events assigned later do not
  // reach them).
  void init();
  // Shows the rows, panels and stroke method of a paint mode, sub kind and settings.
  void initView(TPaintMode pm, TToolSubKind sk, const TPaintParam& param);
  // Shows a brush setting (nothing from inside its own report chain).
  void setParam(TPaintParam& param, bool updatePreview, bool updateShapeImage);
  void changePaintParam(const TPaintParam& param) { FrameOptBrushImage->changePaintParam(param); }
  void setToolName(const QString& name);
  void UpdatePreview() { FrameOptBrushImage->UpdatePreview(); }
  void setToolDens(Single v) { FrameOptBrush->setToolDens(v); }
  // Wheel turns over the group: a hook that names the drawing window under a screen point
  // (nullptr: none) receives them there.
  void SetWheelTarget(std::function<QWidget*(QPoint global)> hook) { FWheelTarget = hook; }

  TCategoryPanel* Panel(TBrushOptionPanel p) const { return FPanels[p]; }
  QScrollArea* Group() const { return FGroup; }
  ui::TkXGlyphButton* BtnToolSave() const { return FBtnToolSave; }
  QLabel* ToolName() const { return FLblToolName; }
  TPaintMode PaintMode() const { return FPaintMode; }
  bool Updating() const { return FUpdate; }

  TFrameOptBrushImage* FrameOptBrushImage;
  TFrameOptBrush* FrameOptBrush;
  TFrameOptStrokeMethod* FrameOptStrokeMethod;
  TFrameOptStroke* FrameOptStroke;
  TFrameOptGamma* FrameOptGamma;
  TFrameOptDistribute* FrameOptDistribute;

  ChangeEvent FOnChange;
  std::function<void()> FOnToolSave;
  std::function<void(ui::TAspectRotation*, Integer, Integer)> FOnAspRotShowPopup;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void panelToggled(TBrushOptionPanel p);
  void updatePanelHeight(TBrushOptionPanel p);
  void relayoutGroup();

  QWidget* FBar;
  ui::TkXGlyphButton* FBtnToolSave;
  QLabel* FLblToolName;
  QScrollArea* FGroup;
  QWidget* FGroupBody;
  std::array<TCategoryPanel*, 5> FPanels{};
  TPaintMode FPaintMode = pmPencil6;
  bool FUpdate = false;
  std::function<QWidget*(QPoint)> FWheelTarget;
};

}  // namespace vg
