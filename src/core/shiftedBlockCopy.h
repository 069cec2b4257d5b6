// The copy of one square block of 32-bit pixels out of the four blocks of the same edge around
// it, for a copy between two block images whose offset is off the block grid: destination row r
// is source row (b + r) of the upper pair of blocks (of the lower pair once that passes the
// edge), its pixels a .. E-1 of the left block followed by pixels 0 .. a-1 of the right one.
//
// The plain reference beside it (copyShiftedBlockRef, two memcpy calls a row) is kept for the
// test that holds the two equal; the fast forms build each group of four (SSE2) or eight (AVX2)
// destination pixels from two groups of the source row in registers, and can write past the
// cache.
#pragma once

#include "core/types.h"

namespace vg {

class CBlockVMTC;

// in[j][i]: the source blocks, rows E pixels apart, j the row (upper, lower) and i the column
// (left, right); in[j][1] is not read when a is 0 nor in[1][i] when b is 0. E is a multiple of
// 4; 0 <= a, b < E. With stream, a block at an address aligned for the form's stores (16 bytes,
// 32 for the AVX2 form) is stored past the cache (non-temporal): the caller issues the store
// fence (streamDone, core/streamStores.h) before another thread may read it.
//
// ahead (nil, or its entries nil) names the upper and lower source blocks that the next block
// of a run will read and this one does not: as each row is copied, the same row of those is
// asked for. Spread over the rows, the requests keep the memory busy one block ahead without
// the burst of a whole block's requests at once (blocks lie apart in memory, beyond the
// processor's own prefetching, and a page begun cold is read slowest). Only timing depends on
// it.
void copyShiftedBlock(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                      Integer E, bool stream, const Cardinal* const* ahead = nullptr);
// The 16-byte form copyShiftedBlock takes where the processor has no AVX2 or the edge is not a
// multiple of 8 (called alone by the tests).
void copyShiftedBlockSSE2(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                          Integer E, bool stream, const Cardinal* const* ahead = nullptr);
void copyShiftedBlockRef(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                         Integer E);
// The memory of block (bx, by) of img and, with lower, of the block below it (nil for a block
// that holds none or lies outside): the blocks named as ahead to the copy of the block before
// the one that reads them.
void shiftedCopyAhead(const CBlockVMTC& img, Integer bx, Integer by, bool lower,
                      const Cardinal* out[2]);
// The same copy for a block of a reduced level: a pixel of alpha 0 is written as clear (stored
// through the cache: the next level is reduced from it).
void copyShiftedLevelBlock(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                           Integer E, Cardinal clear, const Cardinal* const* ahead = nullptr);
void copyShiftedLevelBlockRef(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                              Integer E, Cardinal clear);
// copyShiftedBlock (past the cache where out is aligned for it, as with stream; the caller issues
// the fence) and the copy's reductions by the mipmap rule, each level from the one above it:
// for k < n, levels[k] (E >> (k + 1) pixels square, rows packed, stored through the cache) as
// reduceSquare2x2Over(levels[k], the level above, E >> (k + 1), clears[k]) leaves it, level 0
// being the copy. With AVX2, an edge of 32 and four levels, every level is made from the rows
// while they are in registers, the copy never read back. With askUniform, answers whether every
// pixel of the copy equals its first (false otherwise). E >> n is at least 1. The plain form
// copies, then fills and reduces pixel by pixel.
bool copyShiftedBlockReduced(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                             Integer n, const Cardinal* const in[2][2], Integer a, Integer b,
                             Integer E, bool askUniform, const Cardinal* const* ahead = nullptr);
bool copyShiftedBlockReducedRef(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                                Integer n, const Cardinal* const in[2][2], Integer a, Integer b,
                                Integer E, bool askUniform);

}  // namespace vg
