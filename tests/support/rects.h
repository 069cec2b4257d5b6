// Rectangles in tests: whether one holds no pixel.
#pragma once

#include "base/types.h"

namespace vg::test {

inline bool isEmpty(const TRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

}  // namespace vg::test
