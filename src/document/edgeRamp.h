// The anti-aliasing ramp of a filled row's end: the area of each pixel under an edge that
// rises b per pixel. The factors are running single sums, so the ramp of a nearly level edge
// far outside the image takes millions of additions before the first pixel that shows; the
// ramp here reaches that pixel in a few steps per power of two and then adds one by one.
#pragma once

#include <cstdint>

#include "base/types.h"

namespace vg {

// The rise per pixel of an edge of slope ASlope (x per row); no ramp when it is 1 or more.
Single edgeRampStep(Single ASlope);

// The running sum after AN additions of b to 0, each rounded to single, as a plain loop would
// make it; it stops once the sum reaches 1 (the ramp has ended there) and says how many
// additions were made.
struct SRampSum {
  Single e;
  std::int64_t added;
};
SRampSum edgeRampSum(Single b, std::int64_t AN);
SRampSum edgeRampSumPlain(Single b, std::int64_t AN);

// The coverage of factor j, from the running sum e before it: (e + f) / 2 with f = e + b, less
// the part above 1, held to 0..1.
Single edgeRampFactor(Single e, Single b);

// Calls APut(j, factor) for the factors j in AFrom..ALast of the ramp, in order, as long as the
// ramp lasts.
template <class Put>
void edgeRamp(Single b, std::int64_t AFrom, std::int64_t ALast, Put APut) {
  if (!(b < 1.0f) || ALast < AFrom) return;
  const SRampSum s = edgeRampSum(b, AFrom);
  if (s.added < AFrom) return;
  Single e = s.e;
  for (std::int64_t j = AFrom; e < 1.0f && j <= ALast; ++j) {
    APut(j, edgeRampFactor(e, b));
    e = e + b;
  }
}

}  // namespace vg
