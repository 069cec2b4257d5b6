// Point operations of the filters: every pixel of the destination rectangle replaced through a
// table by its own value, at its selection weight, put (the layer's alpha kept) or blended (the
// alpha moved towards the table's).
#pragma once

#include "base/types.h"
#include "filters/filterParams.h"

namespace vg {

// The pixel put of a kernel: putPixelStd with APut, blendPixelLerpAlpha otherwise.
fptrPixelPut4core filterPut(bool APut);

// Each pixel (B, G, R, A) of dstRect with a weight replaced by (table[B] byte 0, table[G] byte
// 1, table[R] byte 2, table[A] byte 3), every block of the layer committed after. False when the
// context is not valid. applyLUT4Plain is the procedure as first written, the reference of the
// in-place one: the layer copied whole into a plain image, the pixels replaced there, and the
// plain image copied back whole; both give the same layer.
bool applyLUT4(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);
bool applyLUT4Plain(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);
// In place: each pixel of dstRect with a weight takes table[luma] (alpha included, which a put
// ignores).
bool applyPaletteByLuma(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);
// The same with the alpha byte taken from table[pixel alpha].
bool applyPaletteByLumaAlphaLUT(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);

}  // namespace vg
