// The preview of an air-brush density profile: the mirrored density curve, 4 × 4 supersampled,
// as the air-map drop-down and its popup show it.
#pragma once

#include "brush/paintMode.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

// Draws the profile of airMap (shaped by flat and add) into rect of the surface: each pixel's
// red, green and blue move towards colour by the covered share of its 4 × 4 block, its alpha
// becomes 255. False, nothing drawn, for an empty rectangle or one outside the surface.
bool drawAirMapProfile(TMemoryGraphic& surface, const TRect& rect, TPaintAirMap airMap, Single flat,
                       Single add, TColor32 colour);

}  // namespace vg::ui
