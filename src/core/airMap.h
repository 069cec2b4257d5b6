// The brush engine's air-map density table: the radial profile of a dab, read by the image
// core's profile dabs. The brush engine rebuilds it for the stroke's air-map kind; until then
// every entry is 0 (a dab drawn with it hands over weight 0 everywhere).
#pragma once

#include "core/types.h"

namespace vg {

// Entries; entry i belongs to the distance i / (kAirMapSize - 1) of the radius from the centre.
inline constexpr Integer kAirMapSize = 2048;

// 16.16 weights from 0 to 0xFF0000 (255.0). Drawing thread only.
extern Integer airMapTable[kAirMapSize];

}  // namespace vg
