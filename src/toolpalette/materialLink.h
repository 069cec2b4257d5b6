// What the material pane's drawing window asks of the palette, answered as from that window:
// its zoom and rotation reach the material edits, its eyedropper the palette's colours.
#pragma once

#include "drawwindow/drawWindowServices.h"
#include "drawwindow/inputServices.h"
#include "toolpalette/toolForm.h"

namespace vg {

class TMaterialLink : public IToolPalette, public IInputPalette {
 public:
  explicit TMaterialLink(TToolForm& form) : F(form) {}
  TDrawWindow* window() const override { return F.window(); }
  TDrawWindow* materialWindow() const override { return F.materialWindow(); }
  TStroke* stroke() const override { return F.stroke(); }
  void SetDisplayScale(Single v) override { F.SetDisplayScale(F.materialWindow(), v); }
  void SetDisplayRotation(Single rad) override { F.SetDisplayRotation(F.materialWindow(), rad); }
  // The eyedropper picks into the palette's colours.
  void SetForegroundColor(Cardinal c) override { F.SetForegroundColor(c); }
  void SetBackgroundColor(Cardinal c) override { F.SetBackgroundColor(c); }
  TToolSubKind toolSubMode() const override { return tskGrabberPosition; }

 private:
  TToolForm& F;
};

}  // namespace vg
