// The five-level pyramid of 8-bit block channels shared by layer masks and saved selections:
// level 0 at full size, each further level half the size of the one above (rounded up) with
// half its block edge, so that every level has the same block grid and block (bx, by) of level
// k is the 2:1 reduction of block (bx, by) of level k - 1.
#pragma once

#include <memory>
#include <vector>

#include "core/types.h"
#include "core/vch.h"

namespace vg {

using TBlockVCHList = std::vector<std::unique_ptr<CBlockVCH>>;

inline constexpr Integer kMaskLevels = 5;

// A new pyramid of `levels` channels, level 0 w x h with edge edge0, every block uniform
// initValue. Empty when a level cannot be made (edge0 >> (levels - 1) must be at least 1).
TBlockVCHList makeMaskLevels(Integer w, Integer h, Integer edge0, Cardinal initValue,
                             Integer levels = kMaskLevels);

// Rebuilds levels 1.. over the block range [bx0, bx1) x [by0, by1) of the common grid: a
// committed block is reduced 2:1 into a committed block of the next level, a uniform block
// hands its value down and the block below gives its memory back.
void reduceMaskLevels(TBlockVCHList& levels, Integer bx0, Integer by0, Integer bx1, Integer by1);
// The whole grid.
void reduceMaskLevels(TBlockVCHList& levels);

// Lays levels 1.. out again at successive halves of level 0's size (contents discarded, edges
// kept).
void relayoutMaskLevels(TBlockVCHList& levels);

// A block-by-block copy of every level; empty when a copy fails.
TBlockVCHList copyMaskLevels(const TBlockVCHList& src);

}  // namespace vg
