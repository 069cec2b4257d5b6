// Copies of 32-bit pixels for mirrored blocks: a block mirrored whole (each row reversed, or
// the rows in reverse order), and the rows and blocks of a mirrored reduced level, where a pixel
// of alpha 0 is written as a given colour instead of its own.
//
// Each has a plain reference beside it (the *Ref forms), kept for the tests that hold them
// equal; the fast forms take four pixels a step with SSE2 (the streamed block eight with AVX2).
#pragma once

#include "core/types.h"

namespace vg {

// A block of w x h pixels mirrored whole, rows outStride and inStride pixels apart: out row j
// is in row j reversed (mirrored) or in row h - 1 - j (mirrored false). out and in may not
// overlap.
void mirrorBlock(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride, Integer w,
                 Integer h, bool mirrored);
void mirrorBlockRef(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                    Integer w, Integer h, bool mirrored);
// The same bytes stored around the cache (non-temporal stores from each row's first 16-byte
// boundary on), for a block not read again soon; the caller orders the stores with streamDone
// (core/streamStores.h) after a run of them. Answers whether the first row written holds two
// colours or more.
// Where the processor has AVX2 the stores are 32 bytes wide (from each row's first 32-byte
// boundary on); mirrorRowsStreamedSSE2, the 16-byte form, writes the same rows on the others.
bool mirrorBlockStreamed(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                         Integer w, Integer h, bool mirrored);
void mirrorRowsStreamedSSE2(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                            Integer w, Integer h, bool mirrored);

// mirrorBlockStreamed of a whole block of edge E (rows E pixels apart in both) together with the
// mirror's reductions by the mipmap rule, each level from the one above: for k < n, levels[k]
// (E >> (k + 1) pixels square, rows packed) as reduceSquare2x2Over(levels[k], the level above,
// E >> (k + 1), clears[k]) leaves it, level 0 being the mirror. With AVX2, an edge of 32 and four
// levels, every level is made from the rows while they are in registers, the mirror never read
// back; out is stored around the cache where 32-byte aligned and the levels where levels[0..2]
// are 64-byte aligned (the caller issues streamDone). Answers whether every pixel of the mirror
// equals its first; twoColoured gets bit k set where levels[k] holds two colours by its first
// two pixels (the first visible and unlike the second). E >> n is at least 1.
bool mirrorBlockReduced(Cardinal* out, Cardinal* const* levels, const Cardinal* clears, Integer n,
                        const Cardinal* in, Integer E, bool mirrored, Byte& twoColoured);
bool mirrorBlockReducedRef(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                           Integer n, const Cardinal* in, Integer E, bool mirrored,
                           Byte& twoColoured);

// out[i] = p, or clear where p has alpha 0, for p = in[n - 1 - i] (mirrored) or in[i].
// Unmirrored, out may be in (the row changed in place).
void levelRow(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear);
void levelRowRef(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear);

// Asks for the n bytes from p to be brought into the cache (a hint: nothing is read).
void prefetchBytes(const void* p, Integer n);

}  // namespace vg
