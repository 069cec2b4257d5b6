// Nib-pattern dabs: the pieces of a patterned version-6 dab that differ from the ellipse.
// The dab is the nib image stretched over a rotated rectangle (diameter wide, diameter x
// roundness high); the nib comes as a pyramid of pre-reduced 8-bit levels, of which two
// neighbouring ones are sampled bilinearly and blended. Dark nib pixels paint.
// The shape renderer draws the dab; this module chooses the levels, gives the rectangle's
// span on a sub-row and samples a level.
#pragma once

#include <cstdint>

#include "brush/brushParam.h"
#include "core/types.h"

namespace vg {

class TChannel;

// The two levels of one patterned dab and the weight of the big one.
struct TNibPatternLevels {
  TChannel* big = nullptr;
  TChannel* small = nullptr;
  Single ratio = 1.0f;
};

// Picks the levels for a dab of diameter D and roundness q (both after pressure and jitter):
// the outer level by the dab's width against nibPatternWidth, then inside each chosen list the
// height level that the roundness asks for. False (out untouched) when the pyramid or a list
// it needs is empty or holds a null image.
bool chooseNibPatternLevels(const TNibRipmap& APyramid, Single ANibPatternWidth, Single D, Single q,
                            TNibPatternLevels& out);

// One side of the dab's rectangle in offsets from the centre.
struct TNibRectSide {
  Single lowY = 0, highY = 0;
  Single slope = 0;      // rise over run
  Single intercept = 0;  // y at x = 0; the x of a vertical side
  bool vertical = false;
};

// The dab's rotated rectangle: corners (+-a, +-e) turned by (c, s).
struct TNibRect {
  TNibRectSide side[4];
  Single halfWidth = 0, halfHeight = 0;
};
TNibRect makeNibRect(Single a, Single e, Single c, Single s);
// The span of the rectangle on the sub-row at offset Y from the centre, in offsets from the
// centre's column. False when the sub-row misses the rectangle (also when rounding at a
// corner leaves no side met).
bool nibRectSpan(const TNibRect& rect, Single Y, Single& xl, Single& xr);

// Bilinear sample of one level at 16.16 coordinates (U, V): texels outside the image read
// 255. Coordinates are held in 64 bits so that extreme scales cannot wrap.
Cardinal sampleNibFixed(const TChannel& level, std::int64_t U, std::int64_t V);

}  // namespace vg
