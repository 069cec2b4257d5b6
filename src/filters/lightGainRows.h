// The lamp's factor along a row of the lighting kernel's frame: for every pixel the Single that
// the light models multiply the lamp's colour by (0 where the lamp does not reach, 1 on a point
// light's own spot), so that the colour a model gives is truncToInt(FR * gain) and the same for
// green and blue.
#pragma once

#include "base/types.h"
#include "filters/lightingFilters.h"

namespace vg {

// The factors of frame pixels (x0 .. x0 + n - 1, y) of the model of kind AKind (flkPoint,
// flkWarm or flkSpot) into AGain. Four pixels at a time where the processor has AVX2: each lane
// takes the models' steps in their order, cosine and power from the vector maths library; a
// lane whose rounding to Single the vector functions' error could change is done again with
// the models' own functions, so that every factor equals the models' bit for bit.
void lightGainRow(const TLight4& ALight, Integer AKind, Integer y, Integer x0, Integer n,
                  Single* AGain);
// The same one pixel at a time with the models' own functions: the reference.
void lightGainRowPlain(const TLight4& ALight, Integer AKind, Integer y, Integer x0, Integer n,
                       Single* AGain);
// How many lanes of the vector form fell back to the models' functions since start-up.
std::int64_t lightGainFallbacks();

}  // namespace vg
