// Row copies of 32-bit pixels for mirrored blocks: a row reversed, and the rows of a mirrored
// reduced level, where a pixel of alpha 0 is written as a given colour instead of its own.
//
// Each has a plain reference beside it (the *Ref forms), kept for the tests that hold them
// equal; the fast forms take four pixels a step with SSE2.
#pragma once

#include "core/types.h"

namespace vg {

// out[i] = in[n - 1 - i] for i in 0..n-1. out and in may not overlap.
void mirrorRow(Cardinal* out, const Cardinal* in, Integer n);
void mirrorRowRef(Cardinal* out, const Cardinal* in, Integer n);

// out[i] = p, or clear where p has alpha 0, for p = in[n - 1 - i] (mirrored) or in[i].
void levelRow(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear);
void levelRowRef(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear);

// Asks for the n bytes from p to be brought into the cache (a hint: nothing is read).
void prefetchBytes(const void* p, Integer n);

}  // namespace vg
