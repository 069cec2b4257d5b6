// The print preview dialog as the drawing window reaches it: the dialogs library installs the
// runner at start-up; without one the dialog counts as cancelled.
#pragma once

#include <functional>

#include "base/types.h"
#include "drawwindow/printLayout.h"

namespace vg {

// Draws the document into ARect of the surface, tiled ARepeat.x x ARepeat.y times, with
// AQuality x AQuality samples a pixel.
using TFormPrintDrawEvent =
    std::function<void(ui::TMemoryGraphic& AImage, TRect& ARect, TPoint ARepeat, Integer AQuality)>;

// The settings (in and out), the image size in pixels, its resolution and the drawing callback;
// answers 1 to print, 8 to keep the settings only, 2 when cancelled.
using TPrintDialogRunner =
    std::function<Integer(TPrintValue&, sSize, Integer, const TFormPrintDrawEvent&)>;

constexpr Integer kPrintDialogPrint = 1;
constexpr Integer kPrintDialogCancel = 2;
constexpr Integer kPrintDialogKeep = 8;

void installPrintDialogRunner(TPrintDialogRunner ARunner);
Integer runPrintDialog(TPrintValue& AValue, sSize AImageSize, Integer AResolution,
                       const TFormPrintDrawEvent& ADraw);

}  // namespace vg
