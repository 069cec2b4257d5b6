// Sampling kernels of the transform resampling: the source is read at positions in 1/64 pixel
// (pixel k spans 64k .. 64k + 63, its centre at 64k + 32). Bilinear samplers use 6-bit integer
// weights; the 4 x 4 samplers use a 64-phase table of cubic convolution weights (a = -1).
//
// Each sampler reads blocks directly and keeps to one block when its taps allow; a plain form
// (suffix Ref) that reads every tap through getColor stands beside it and agrees bit for bit.
#pragma once

#include <array>

#include "core/types.h"
#include "transform/transformTypes.h"

namespace vg {

class CBlockVCH;
class CBlockVMTC;

// 64 rows (phase |p| & 63) of 4 tap weights for the taps from ((p - 32) >> 6) - 1 on; built once.
using CubicWeightTable = std::array<std::array<Single, 4>, 64>;
const CubicWeightTable& cubicWeightTable();

// Taps clamped into the channel; (sum of weight * value) >> 12.
void getBilinearChannelValue(Byte& value, const CBlockVCH& channel, TPoint p);
void getBilinearChannelValueRef(Byte& value, const CBlockVCH& channel, TPoint p);

// The older colour sampler: taps clamped, each channel (alpha too) interpolated alone.
void bilinearColorPlain(sBGRA& out, const CBlockVMTC& image, TPoint p);
void bilinearColorPlainRef(sBGRA& out, const CBlockVMTC& image, TPoint p);
// The newer one: taps outside the image are transparent 0; colours weighted by alpha; when the
// alpha comes out 0 only the alpha is written.
void bilinearColorAlphaWeighted(sBGRA& out, const CBlockVMTC& image, TPoint p);
void bilinearColorAlphaWeightedRef(sBGRA& out, const CBlockVMTC& image, TPoint p);

// Cubic 4 x 4 sample of a channel; taps outside take the default value; the result is clamped
// between the smallest and largest tap used.
void getChannelValue4x4(Byte& value, const CBlockVCH& channel, TPoint p, Byte def);
void getChannelValue4x4Ref(Byte& value, const CBlockVCH& channel, TPoint p, Byte def);
// Cubic 4 x 4 sample of a colour image, alpha-weighted; taps outside are transparent 0 and pull
// every lower bound to 0; the output is left as it was when the weighted alpha is not positive.
void getColor4x4(sBGRA& out, const CBlockVMTC& image, TPoint p);
void getColor4x4Ref(sBGRA& out, const CBlockVMTC& image, TPoint p);

// Per channel (c1 w1 + c2 w2) * 32897 >> 23, saturated to 255; out may alias an input.
void mixColorWeighted(sBGRA& out, sBGRA p1, sBGRA p2, Cardinal w1, Cardinal w2);

// The older transfer's over: a transparent destination takes the source as it is; otherwise
// colour := dst (255 - a) / 255 + src a / 255 and alpha := dst alpha (255 - a) / 255 + a.
void blendPixelOver(sBGRA& dst, sBGRA src);

}  // namespace vg
