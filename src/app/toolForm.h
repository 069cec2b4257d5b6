// The tool palette in its least form: an empty floating tool window beside the main window
// (the first form of the main window's float manager) that holds the window tools act on, the
// first tool and its brush (the pencil with its default settings), the foreground and
// background colours, and the stroke the user draws with; it hands the brush and the colours
// to the drawing window it is attached to, and answers the main window's questions (may the
// program close, key handling, tool sub-mode, pen or eraser end).
#pragma once

#include <memory>

#include "brush/paintParam.h"
#include "brush/penShape.h"
#include "brush/stroke.h"
#include "drawwindow/drawWindowServices.h"
#include "drawwindow/inputServices.h"
#include "events/eventSource.h"
#include "ui/dockFloatForm.h"

namespace vg::app {

class TToolForm : public ui::TDockFloatForm,
                  public IToolPalette,
                  public IInputPalette,
                  public IEventTools {
 public:
  explicit TToolForm(QWidget* parent = nullptr);
  ~TToolForm() override;

  // ---- IToolPalette ----
  TDrawWindow* window() const override { return FWindow; }
  // Attaches a drawing window (nil: none); a window whose document is ready takes the brush.
  void SetWindow(TDrawWindow* w) override;
  TStroke* stroke() const override { return FStroke.get(); }
  sSize ghostSize() const override { return FGhostSize; }

  // ---- IInputPalette ----
  TToolSubKind toolSubMode() const override { return TToolSubKind(FToolSubMode); }
  void SetForegroundColor(Cardinal c) override;
  void SetBackgroundColor(Cardinal c) override;
  Single GetSelectNibRadius() const override { return FPaintParam.GetRadius(); }

  // ---- IEventTools ----
  const CPenShapeObj* getSelectPenNib() const override { return &FPenNibObj; }

  bool CanClose() const { return true; }
  void SaveSettings() {}
  // The first show: the default colours, then the brush dispatched once.
  void InitFirstTime();
  // Opaque black in front, opaque white behind.
  void InitColor();
  // The brush settings composed and handed to the attached window (nothing without one or
  // while it replays events).
  void DispatchPaintParam();
  // Key handling of the palette's tools: consumed keys answer true.
  void HookKey(Integer) {}
  void UnhookKey(Integer) {}
  bool ProcessKey(Integer, Cardinal) { return false; }
  // True when the widget lies in one of the palette's floating windows (its float manager's).
  bool HasWindow(const QWidget* w) const;
  // The material window (none yet).
  QWidget* materialWidget() const { return nullptr; }

  // The working brush settings (the first tool's brush).
  const TPaintParam& paintParam() const { return FPaintParam; }
  // The colours as 0xAARRGGBB.
  Cardinal foregroundColor() const { return FForeground; }
  Cardinal backgroundColor() const { return FBackground; }

  // The tool sub-mode (tskDrawLocus, 0, for free-hand painting); another one keeps a stroke
  // open across pen lifts.
  Cardinal FToolSubMode = 0;
  // The pen's eraser end is in use.
  bool StylusSwitch = false;

 private:
  void UpdateColorView();

  TDrawWindow* FWindow = nullptr;
  std::unique_ptr<TStroke> FStroke;
  TPaintParam FPaintParam{pmPencil6};
  CPenShapeObj FPenNibObj;
  sSize FGhostSize{1, 1};
  Cardinal FForeground = 0xFF000000u;
  Cardinal FBackground = 0xFFFFFFFFu;
};

}  // namespace vg::app
