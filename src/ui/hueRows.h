// Rows of colours of the HSV and HSL models for the colour fills: pixel j gets the bytes of
// HSVStepToRGBBytes (or HSLStepToRGBBytes) at hue step steps[j] (0..1535), saturation s[j] and
// value (or lightness) v[j], and alpha byte alpha. Four pixels at a time where their steps lie
// in one sixth of the turn and their components in 0..1; pixel by pixel elsewhere.
#pragma once

#include "base/types.h"
#include "ui/color32.h"

namespace vg::ui {

void HSVStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* v, Integer n,
                Byte alpha);
void HSLStepRow(PColor32 dst, const Integer* steps, const Single* s, const Single* l, Integer n,
                Byte alpha);
// The same rows pixel by pixel: the reference the tests hold the rows above to.
void HSVStepRowPlain(PColor32 dst, const Integer* steps, const Single* s, const Single* v,
                     Integer n, Byte alpha);
void HSLStepRowPlain(PColor32 dst, const Integer* steps, const Single* s, const Single* l,
                     Integer n, Byte alpha);

}  // namespace vg::ui
