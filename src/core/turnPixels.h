// The transposing copy of 32-bit pixels a quarter turn makes: a rectangle of destination rows
// read from source columns, upwards or downwards, each destination row a source column.
//
// The plain reference beside it (turnPixelsRef) is kept for the test that holds the two equal;
// the fast form moves 4 x 4 tiles with SSE2 (four rows loaded, transposed in registers).
#pragma once

#include <cstddef>

#include "core/types.h"

namespace vg {

// out[y * outStride + x] = in[x * inStepX + y * inStepY] for x in 0..w-1, y in 0..h-1, where
// inStepY is 1 or -1 (a destination column steps along a source row) and inStepX is any step
// (a source row's length, either sign). out and the pixels read may not overlap.
void turnPixels(Cardinal* out, std::ptrdiff_t outStride, const Cardinal* in, std::ptrdiff_t inStepX,
                Integer inStepY, Integer w, Integer h);
void turnPixelsRef(Cardinal* out, std::ptrdiff_t outStride, const Cardinal* in,
                   std::ptrdiff_t inStepX, Integer inStepY, Integer w, Integer h);

}  // namespace vg
