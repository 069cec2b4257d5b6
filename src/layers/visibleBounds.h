// The exact bounds of a layer image's visible pixels (alpha != 0) inside a search rectangle,
// read block by block without committing anything: a uniform block counts whole (clipped) when
// its colour has alpha, a committed block by its pixels.
#pragma once

#include "core/types.h"

namespace vg {

class CBlockVMTC;

// Every block of the search rectangle scanned pixel by pixel. False when nothing is visible
// (out is left alone then).
bool visibleBoundsPlain(const CBlockVMTC* AImage, TRect ASearch, psRect AOut);
// The same answer, each side found from its own edge inwards: the top from the first block
// row holding a visible pixel (each block's rows scanned down to the first visible one), the
// bottom likewise from below, the left and right sides over the rows between alone. A layer
// filled to its edges is read at its border blocks only.
bool visibleBoundsFast(const CBlockVMTC* AImage, TRect ASearch, psRect AOut);

}  // namespace vg
