// The colours the theme gives the custom controls beyond the system colours: a background, and
// a stroke, frame and face colour for the normal and for the hot state (the grabber's ring,
// bar and icons), the frames, fill and text of the progress bar. All are taken from the theme
// globals when asked, so they follow SetThemeColor32.
#pragma once

#include "ui/color32.h"

namespace vg::ui {

struct TControlStateColors {
  TColor32 stroke, frame, face;
};

struct TControlColors {
  TColor32 background;
  TControlStateColors normal, hot;
  TColor32 outerFrame, innerFrame, progress, text;
};

TControlColors ControlColors();

}  // namespace vg::ui
