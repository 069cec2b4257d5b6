// Convolutions of the filters with an integer kernel: the alpha-weighted kernel of the blur and
// sharpen filters and the custom 5 x 5 matrix. Both read the flow image (edge pixels repeated
// where the kernel reaches past the image) and write the layer inside dstRect at the pixel's
// selection weight.
#pragma once

#include "base/types.h"
#include "filters/filterParams.h"

namespace vg {

// The smallest box holding every non-zero weight of the w x h weights (box.x, box.y: the
// kernel's top-left offset from the centre pixel), moved by that offset, with its weights copied
// row by row into ATrimmed (room for box.w * box.h). Width and height come out <= 0 when every
// weight is 0.
sBox trimKernel(const Integer* AWeights, const sBox& ABox, Integer* ATrimmed);

// The alpha-weighted sum of the kernel at (x, y) of a plain image of ASize: false when the
// kernel box misses the image.
bool convolveWeightedAt(sBGRA& AOut, const TMTC* ASrc, sSize ASize, Integer x, Integer y,
                        const Integer* AWeights, const sBox& ABox, Integer AOffset);
// The kernel over dstRect, put or blended by the layer's lock.
bool applyConvolution(sFlt4Params* AParam, const Integer* AWeights, const sBox& ABox,
                      Integer AOffset);

// The plain sum of the custom matrix at (x, y) divided by ADivisor, plus the offset, per
// colour (the out alpha is not written); false when the kernel box misses the image.
bool convolveCustomAt(sBGRA& AOut, const TMTC* ASrc, sSize ASize, Integer x, Integer y,
                      const Integer* AWeights, const sBox& ABox, Integer ADivisor, Integer AOffset);
// The matrix over dstRect, always put; false for a divisor of 0.
bool applyCustomMatrix(sFlt4Params* AParam, const Integer* AWeights, const sBox& ABox,
                       Integer ADivisor, Integer AOffset);

}  // namespace vg
