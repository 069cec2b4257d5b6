// The bilinear samplers of twirl and wave (twistSample, twistSampleSat, waveSample and
// waveSampleSat) over a run of 16.16 positions: eight positions a step where the processor has
// AVX2 (the four taps gathered, the sums in 32-bit lanes, the three quotients in doubles, which
// are exact for these operands), one by one otherwise and for the rest of the run. Both give the
// words the samplers give.
#pragma once

#include "base/types.h"

namespace vg {

class TMTC;

// AOut[i] := the sampler's word at (xs[i], ys[i]) for i < n, every position inside the image
// (x >> 16 below its width, y >> 16 below its height). AWrap: the right and bottom neighbours
// wrap to column and row 0 (the wave's samplers), else they stay at the last (the twirl's);
// ASat: quotients past 254 give 255.
void bilinearSampleRow(const TMTC* AImage, const Cardinal* xs, const Cardinal* ys, Integer n,
                       bool AWrap, bool ASat, Cardinal* AOut);

}  // namespace vg
