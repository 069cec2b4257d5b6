// The marker classes and marker relations of the transform frame, and the table that turns a
// transform mode, a marker class and the modifier keys into a command.
#pragma once

#include <array>
#include <utility>

#include "transform/transformTypes.h"

namespace vg {

// 0 corner, 1 edge, 2 anchor, 3 inner boundary, 4 outer boundary, 5 none (centre, mtNone).
Integer getMarkerClass(eMarkerType m);
// The opposite corner or edge; mtNone for every other marker.
eMarkerType getSymmetricMarker(eMarkerType m);
// A corner's two neighbours on its sides, an edge's two end corners; (mtNone, mtNone) else.
std::pair<eMarkerType, eMarkerType> getSideCorners(eMarkerType m);
// The neighbours a corner or edge move re-intersects (c1, c2); (mtNone, mtNone) else.
std::pair<eMarkerType, eMarkerType> getAdjacentCorners(eMarkerType m);

// [mode][class 0 corner, 1 edge][shift state] as 96 bytes, mode * 16 + class * 8 + shift.
extern const std::array<Byte, 96> kTransformCommandTable;

// The table entry; tcDoNothing for a mode, class or shift state out of range.
eTransformCommand commandTableEntry(Integer mode, Integer markerClass, Integer shift);

}  // namespace vg
