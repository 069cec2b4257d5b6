// The projective map of four corners onto four others: (x, y) goes to
// ((a x + b y + c) / (g x + h y + 1), (d x + e y + f) / (g x + h y + 1)).
#pragma once

#include "core/types.h"
#include "transform/transformTypes.h"

namespace vg {

struct HomographyParam {
  Single a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
};

// Inverts the 8 x 8 matrix in place (Gauss-Jordan with row pivoting; the row swaps are undone as
// column swaps at the end). False, matrix undefined, when a pivot is 0.
bool invertMatrix8(double m[8][8]);

// The map sending the four source corners (TL, TR, BR, BL of src) onto the target corners, both
// divided by 2^level; relative to the first target corner when relative is set. False for a
// singular system (p untouched).
bool solveHomography(const TStdTransformPoints& target, const TStdTransformPoints& src,
                     Integer level, bool relative, HomographyParam& p);

}  // namespace vg
