// The halving row of scaling by alpha: destination pixel k averages source pixels 2k and 2k + 1
// of two source rows, each colour weighed by its alpha (the alpha form's sums, made exactly in
// integers), stored as CSelectedAreaSampler::store<true> does with the given weight and laid on
// the layer pixel at full weight by the unlocked blend (an average of alpha 0 clears only the
// pixel's alpha). The packed form (four pixels a step where the processor has AVX2; a step
// whose sixteen source pixels are opaque at weight 4 is the bytes' mean, truncated, without a
// division) and the plain one, its reference, give the same bytes.
#pragma once

#include "base/types.h"

namespace vg {

void halveRowAlpha(const Cardinal* r0, const Cardinal* r1, Single weight, sBGRA* dst, Integer n);
void halveRowAlphaPlain(const Cardinal* r0, const Cardinal* r1, Single weight, sBGRA* dst,
                        Integer n);

}  // namespace vg
