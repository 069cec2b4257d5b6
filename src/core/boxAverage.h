// Sub-pixel box averages: one pixel from the average of an image over an axis-aligned box with
// fractional edges, the footprint of a destination pixel in a reduced transform.
//
// Colour averages weight each pixel by its alpha and write nothing where the covered alpha sum
// is 0. The 1/64-pixel forms accumulate four Single lanes (B, G, R, A) in a fixed order; the
// order of the sums is part of the result. Boxes must lie inside their images (no clipping
// beyond the right and bottom clamp of averageTMTCRect); coordinates are non-negative.
#pragma once

#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;

// The premultiplied accumulator of the 1/64 forms: sums of (B*A, G*A, R*A, A) times weights.
struct sAverageLanes {
  Single b = 0, g = 0, r = 0, a = 0;
};

// Nothing when acc.a is exactly 0; otherwise dst := (b/a, g/a, r/a, a/W), each quotient in
// Single, rounded half to even and limited to 0..255.
void storePremulAverage(psBGRA dst, const sAverageLanes& acc, Single W);

// The float rectangle r (source pixels) averaged and composited source-over onto *dst.
// r.x1 and r.y1 are first limited to the image size, in place.
void averageTMTCRect(psBGRA dst, const TMTC* src, sFRect& r);

// r is in 1/64 pixel, right and bottom exclusive. A box inside one pixel copies that pixel.
void averageTMTCBox64(psBGRA dst, const TMTC* src, const TRect* r);
// Raw forms: p is the start pixel (x0 >> 6, y0 >> 6); rowSkip the row step in pixels.
// averageRow64 uses x0, x1 only and needs x0 >> 6 < x1 >> 6; averageColumn64 uses y0, y1
// and needs y0 >> 6 < y1 >> 6; averageBox64 needs both.
void averageRow64(psBGRA dst, const sBGRA* p, const TRect* r);
void averageColumn64(psBGRA dst, const sBGRA* p, Integer rowSkip, const TRect* r);
void averageBox64(psBGRA dst, const sBGRA* p, Integer rowSkip, const TRect* r);
// Each pixel's alpha is first limited by the coverage byte m at the same position:
// e := (A * m * 32897) >> 23.
void averageBoxWithMask64(psBGRA dst, const TMTC* src, const TChannel* mask, const TRect* r);
// 8-bit values; nothing written when the weighted sum is 0.
void averageChannelBox64(PByte dst, const TChannel* src, const TRect* r);

}  // namespace vg
