// The blur dabs of the older engines: each reads the layer's own pixels around the dab (read
// clamped into the image) and writes a local average into the stroke's 32-bit flow image.
// The classic dab of the first generation, the flow-weighted 3 × 3 blur that turns the
// strength painted by the second generation's blur into pixels, and two circular dabs of the
// document's other blur stroke: alpha-weighted colours (no mask protection) and plain colours
// (with it). The circular dabs and the classic one keep sums per window column, so a step to
// the right reads one new column; the plain per-pixel forms are kept beside them.
#pragma once

#include "core/types.h"

namespace vg {

class TMTC;
class TChannel;
class CBlockVMTC;

// Classic blur dab: every pixel wholly inside the circle (cx, cy, r) takes the mean of the
// (2g + 1)² source pixels around it (g 0 counts as 1) at a weight falling from 255 at the
// centre, through the destination's legacy put (destination alpha kept).
void blurCircleLegacy(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r, Integer g);
void blurCircleLegacyRef(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                         Integer g);

// For each pixel of box: strength a from the channel (a mask value m other than 255 makes it
// a × m >> 8); a < 2 copies the source pixel, otherwise the 3 × 3 mean with the centre
// weighing 32 − min(a, 31) and the neighbours 1; written by the legacy put at weight 255.
void blurFlowBox3x3(TMTC* dst, const CBlockVMTC* src, const TChannel* strength, sBox box,
                    const TChannel* mask);

// Circular dabs through the circle-pixel callback: for every pixel whose centre lies inside
// the radius, the window average at the weight mul255(255 − 255 d / r, Trunc(opacity × 255)).
// AlphaWeighted: colours weighted by alpha, alpha the window mean, windows without alpha skip
// the pixel. ColorOnly: plain colour means. False when the dab's rectangle misses dst.
bool blurCircleAlphaWeighted(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                             Single opacity, Integer g);
bool blurCircleColorOnly(TMTC* dst, const CBlockVMTC* src, Single cx, Single cy, Single r,
                         Single opacity, Integer g);

}  // namespace vg
