// The tool palette in its least form: an empty floating tool window beside the main window
// (the first form of the main window's float manager) that holds the window tools act on and
// the stroke the user draws with, and answers the main window's questions (may the program
// close, key handling, tool sub-mode, pen or eraser end).
#pragma once

#include <memory>

#include "brush/stroke.h"
#include "drawwindow/drawWindowServices.h"
#include "ui/dockFloatForm.h"

namespace vg::app {

class TToolForm : public ui::TDockFloatForm, public IToolPalette {
 public:
  explicit TToolForm(QWidget* parent = nullptr);
  ~TToolForm() override;

  // ---- IToolPalette ----
  TDrawWindow* window() const override { return FWindow; }
  void SetWindow(TDrawWindow* w) override { FWindow = w; }
  TStroke* stroke() const override { return FStroke.get(); }

  bool CanClose() const { return true; }
  void SaveSettings() {}
  void InitFirstTime() {}
  // Key handling of the palette's tools: consumed keys answer true.
  void HookKey(Integer) {}
  void UnhookKey(Integer) {}
  bool ProcessKey(Integer, Cardinal) { return false; }
  // True when the widget lies in one of the palette's floating windows (its float manager's).
  bool HasWindow(const QWidget* w) const;
  // The material window (none yet).
  QWidget* materialWidget() const { return nullptr; }

  // A tool mode that keeps a stroke open across pen lifts; 0 for none.
  Cardinal FToolSubMode = 0;
  // The pen's eraser end is in use.
  bool StylusSwitch = false;

 private:
  TDrawWindow* FWindow = nullptr;
  std::unique_ptr<TStroke> FStroke;
};

}  // namespace vg::app
