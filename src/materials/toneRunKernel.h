// The screen tone's weighting of a run of coverage bytes by a run of pattern bytes:
// out[k] = (a[k] × (v[k] xor flip) × 32897) >> 23, the truncating product by 255 that the tone
// uses per pixel. toneRunPlain is the reference, one byte at a time; toneRun gives the same
// bytes sixteen at a time where the processor has SSE2. out either is a or shares no byte with
// a or v.
#pragma once

#include "core/types.h"

namespace vg {

void toneRunPlain(const Byte* a, const Byte* v, Byte flip, Byte* out, Integer n);
void toneRun(const Byte* a, const Byte* v, Byte flip, Byte* out, Integer n);

}  // namespace vg
