// What the main window gives each drawing window: the preferences of the window and of its input
// side taken from the application profile, and the main window as the input side calls it (the
// stroke, cursors, shortcuts, window switching, questions, the pen's eraser end and the pen
// rules of the main window's input hook).
#pragma once

#include "drawwindow/drawWindowServices.h"
#include "drawwindow/inputServices.h"

namespace vg {
class CAppProfile;
}  // namespace vg

namespace vg::app {

class TMainForm;

SDrawWindowProfile drawWindowProfile(const CAppProfile& p, bool renderOrViewerMode);
SInputProfile inputProfile(const CAppProfile& p);

class TWindowInputLink final : public IInputMainWindow {
 public:
  TWindowInputLink(TMainForm& form, TDrawWindow& window) : FForm(form), FWindow(window) {}

  TStroke* stroke() const override;
  void setCursorPos(TPoint p) override { FCursorPos = p; }
  Integer commandFromKey(Word key, bool shift, bool ctrl, bool alt) const override;
  // The window's repeat key: repeat-last-filter through its action.
  void repeatLastFilter() override;
  void activatePrevChild() override;
  void activateNextChild() override;
  void postClose() override;
  void warningBeep() override;
  bool askYesNo(const std::string& text) override;
  void applyCursor(Integer id) override;
  void SetStylusSwitch(bool eraser) override;
  void showWarning(const std::string& text) override;
  bool routePen(bool pressed, bool eraser, TPointF screen, SPenRouteResult& route) override;
  // The gradient set's active gradient (the palette's gradient list).
  bool currentGradientAttr(std::uint64_t& attr) const override;
  CColorSlotGroup* currentGradientGroup() const override;

  TPoint cursorPos() const { return FCursorPos; }

 private:
  TMainForm& FForm;
  TDrawWindow& FWindow;
  TPoint FCursorPos{};
};

}  // namespace vg::app
