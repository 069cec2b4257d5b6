// The labels and number edits the dialogs place by hand on their forms.
#pragma once

#include <QLabel>

#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

QLabel* placeLabel(const char* text, QWidget* parent, Integer x, Integer y, Integer w = 60);
// An edit on the model, shown through the pattern.
ui::TNumEdit* placeNumEdit(ui::TNumMngr& model, const char* pattern, QWidget* parent, Integer x,
                           Integer y, Integer w = 72);

// Keeps the slider and the number in step both ways (guard breaks the echo). With scale 0 the
// slider runs over the model's range; with a scale the model's value is position × scale.
void keepTrackInStep(ui::TNumMngr& model, ui::TGraphicTrackbar& track, bool& guard,
                     Single scale = 0);

// An opacity percent as a byte: trunc(percent × 2.55 + 0.5), with 2.55 exact (50 % is 128).
Byte OpacityOfPercent(Single APercent);

}  // namespace vg::dialogs
