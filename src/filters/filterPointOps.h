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
// A table per colour channel: the row forms below replace the blue, green and red byte of each
// pixel through them and keep the alpha byte (a whole-image table pass with the normal put runs
// on them block by block).
struct SLutChannels {
  Byte b[256], g[256], r[256];
};
// n pixels in place: the vector form (AVX-512 VBMI byte permutes, chosen at run time where the
// processor has them) and the plain form, its reference; both give the same bytes.
void lutChannelRow(Cardinal* APixels, Integer ACount, const SLutChannels& ATables);
void lutChannelRowPlain(Cardinal* APixels, Integer ACount, const SLutChannels& ATables);
// In place: each pixel of dstRect with a weight takes table[luma] (alpha included, which a put
// ignores).
bool applyPaletteByLuma(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);
// The same with the alpha byte taken from table[pixel alpha].
bool applyPaletteByLumaAlphaLUT(sFlt4Params* AParam, const Cardinal ATable[256], bool APut);

}  // namespace vg
