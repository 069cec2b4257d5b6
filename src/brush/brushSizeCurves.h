// The curves between the brush-size controls and the brush: the size slider of the option
// pane (quadratic below 100 px, then stretched to the size limit), the keyboard size steps, and
// the slider curves of the nib-radius and image-nib scale edits. Plain functions of Singles.
#pragma once

#include <array>

#include "core/types.h"

namespace vg {

// The 46 brush sizes (diameters in pixels) the size keys step through, ascending.
extern const std::array<Single, 46> kBrushSizeSteps;

// The size key one step up or down from a brush size: the size rounded to hundredths (half to
// even), then the first step above it, or the step before the first one at or above it (the
// first step itself at the bottom). A size past the last step (up) or below every step (down)
// stays as it is.
Single NextBrushSize(Single size);
Single PrevBrushSize(Single size);

// The option pane's size slider runs 0..2: position p <= 1 gives 100 p², beyond it
// 100 + (p - 1)² (limit - 100); sizes map back with square roots.
Single BrushSizeSliderToSize(Single position, Single limit);
Single BrushSizeToSliderPosition(Single size, Single limit);

// The nib-radius edit's slider curve between its linear position p (radius 0.1 .. 500) and the
// slider position s, both clamped to 0..1 first.
Single NibRadiusInFilter(Single p);
Single NibRadiusOutFilter(Single s);

// The image-nib scale edit's curve for scales lo .. hi: scale 1 at the slider's middle. A range
// that does not hold 1 strictly inside (a nib of 4 pixels or less, or of 512 or more) maps
// linearly, as the curve would divide by zero or have a pole inside the range there.
Single NibScaleInFilter(Single p, Single lo, Single hi);
Single NibScaleOutFilter(Single s, Single lo, Single hi);

// The zoom slider (zoom 1/32 .. 32, zoom 1 at the middle) between the linear position of the
// zoom and the slider position.
Single ZoomInFilter(Single p);
Single ZoomOutFilter(Single s);

}  // namespace vg
