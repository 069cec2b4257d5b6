// Pixel setters that record the weight each pixel is given instead of drawing it, into a grid
// of gSeenWidth columns, row-major: what a renderer hands its setters, for comparing with the
// plain kernels.
#pragma once

#include <cstddef>
#include <vector>

#include "core/types.h"

namespace vg::test {

inline std::vector<Cardinal> gSeen;
inline Integer gSeenWidth = 0;

inline void seeWeight4(psBGRA, Integer x, Integer y, Cardinal, Cardinal w) {
  gSeen[std::size_t(y * gSeenWidth + x)] = w;
}
inline void seeWeight1(PByte, Integer x, Integer y, Cardinal, Cardinal w) {
  gSeen[std::size_t(y * gSeenWidth + x)] = w;
}

}  // namespace vg::test
