// The rectangles of a group of layers mirrored or turned together: the group's rectangle after
// a quarter turn about its centre, and where a layer's own rectangle lands.
#pragma once

#include "core/types.h"

namespace vg {

// The group rectangle turned by a quarter about its centre: width and height exchanged, the
// centre kept; with an odd difference a wider group takes the floor across and the ceiling
// down, any other the ceiling across and the floor down.
sRect turnedGroupRect(const sRect& AGroup);
// Where the rectangle r of one layer lands when the group R is mirrored left-right (0),
// top-bottom (1), turned by 90 (2), 180 (3) or 270 (4) degrees; T is turnedGroupRect(R).
sRect groupTurnDestination(Integer ATurn, const sRect& r, const sRect& R, const sRect& T);

}  // namespace vg
