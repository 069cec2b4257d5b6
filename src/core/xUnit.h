// The length units of the size, resolution and new-document dialogs: one conversion between
// pixels, inches, centimetres and millimetres at a resolution, and the limits every document
// keeps (8 to 10000 pixels a side, 72 to 600 pixels per inch). All arithmetic is Single.
#pragma once

#include "base/types.h"

namespace vg {

enum TUnitType : Byte { utpixel, utinch, utcm, utmm, utpercent };

constexpr Integer kUnitSizeMin = 8;
constexpr Integer kUnitSizeMax = 10000;
constexpr Integer kUnitResolutionMin = 72;
constexpr Integer kUnitResolutionMax = 600;

// The value given in ASource expressed in ATarget at the resolution (pixels per inch),
// unrounded. A conversion from or to utpercent, or with a unit outside the enumeration,
// returns the value unchanged: percentages are the callers' own.
Single ConvertUnit(Single AValue, Single AResolution, TUnitType ASource, TUnitType ATarget);

// The shortest and longest side of a document in the unit at the resolution.
void GetSizeRange(Single& AMin, Single& AMax, Single AResolution, TUnitType AUnit);

// The resolutions a dialog may offer for a document whose longer side is ALongSide inches:
// 72 to 600, narrowed when the size is typed in a physical unit so that the longer side stays
// within 8 to 10000 pixels. The range is returned as computed, even when it comes out empty.
void GetResolutionRange(Single& AMin, Single& AMax, Single ALongSide, bool APhysicalUnit);

// The short unit name: "px", "in", "cm", "mm" ("%" for utpercent).
const char* UnitShortName(TUnitType AUnit);

}  // namespace vg
