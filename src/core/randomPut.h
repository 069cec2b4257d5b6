// The stochastic (dithering) put: a kernel that calls an inner kernel only for pixels whose
// random number falls below the colour's alpha scaled by a level.
#pragma once

#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

// Stores fn, a copy of rand and level for putPixelRandom. The state is per thread: the merge
// thread and the UI thread composite at the same time, each with its own generator.
void setRandomPut(fptrPixelPut4core fn, const SRand& rand, Cardinal level);

// Draws the next number r of the stored generator; when r < mul255(level, col alpha) it calls
// the stored kernel with the arguments unchanged, otherwise the pixel stays.
void putPixelRandom(psBGRA dst, Cardinal col, Cardinal a);

}  // namespace vg
