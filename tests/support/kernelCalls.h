// Blend kernels for tests: one that records every call (destination address, colour, weight)
// instead of drawing, and the normal blit behind another address, which takes the plain
// per-pixel path.
#pragma once

#include <vector>

#include "core/blendKernels.h"
#include "core/types.h"

namespace vg::test {

struct Call {
  psBGRA dst;
  Cardinal col, a;
};
inline std::vector<Call> gCalls;
inline void recordKernel(psBGRA dst, Cardinal col, Cardinal a) { gCalls.push_back({dst, col, a}); }
inline void plainStd(psBGRA dst, Cardinal col, Cardinal a) { bltPixelStd(dst, col, a); }

}  // namespace vg::test
