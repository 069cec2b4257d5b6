// The bilinear samplers of twirl and wave (twistSample, twistSampleSat, waveSample and
// waveSampleSat) over a run of 16.16 positions: eight positions a step where the processor has
// AVX2 (the four taps gathered, the sums in 32-bit lanes, the three quotients in doubles, which
// are exact for these operands; where all taps are opaque, the quotients by a shift from the
// bilinear sums of the weights, checked to lie far enough from the next whole number, or from
// the taps' sums and their shortfall from 2^24), sixteen a step where it has AVX-512, one by one
// otherwise and for the rest of the run. All give the words the samplers give.
#pragma once

#include "base/types.h"

namespace vg {

class TMTC;

// The samplers' source image and what the run form needs of its layout, found once: whether
// every pixel's byte offset fits 32 bits and whether its rows lie evenly spaced, so that a
// row's offset is a product instead of a table entry (the run form needs both).
class CBilinearRows {
 public:
  explicit CBilinearRows(const TMTC* AImage);

  // AOut[i] := the sampler's word at (xs[i], ys[i]) for i < n, every position inside the image
  // (x >> 16 below its width, y >> 16 below its height). AWrap: the right and bottom neighbours
  // wrap to column and row 0 (the wave's samplers), else they stay at the last (the twirl's);
  // ASat: quotients past 254 give 255.
  void sample(const Cardinal* xs, const Cardinal* ys, Integer n, bool AWrap, bool ASat,
              Cardinal* AOut) const;
  // Asks the processor to bring the taps of every AEvery-th of the n positions into the cache,
  // both rows (a hint: nothing is read or changed); the positions lie inside the image, as for
  // sample.
  void prefetch(const Cardinal* xs, const Cardinal* ys, Integer n, Integer AEvery) const;

 private:
  const TMTC* FImage;
  bool FFits = false, FEven = false;
  Integer FRow0 = 0, FStep = 0;
};

}  // namespace vg
