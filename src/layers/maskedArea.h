// A layer combined with a saved selection or with the paper: the pixel work of splitting a
// selection off into a layer of its own, cutting it, writing a selection-limited result back
// into a layer, and trimming a layer to the paper.
//
// Selection values are 0..255 (255 fully selected), read at paper positions through
// CMaskData::getMaskValue; a layer's image pixel (ix, iy) lies at paper (ix - ViewPos.x,
// iy - ViewPos.y). Alpha is the top byte of a straight-alpha pixel.
#pragma once

#include <memory>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CLayerData;
class CMaskData;

// The alpha a selection value m leaves of alpha a.
// Mode 0: the alpha under which the cut part (alpha a * m / 255), laid back over it in normal
// mode, gives a again; an opaque pixel falls linearly (255 - m).
Byte cutAlphaMode0(Cardinal a, Cardinal m);
// Mode 1: (255 - m) * a / 255, truncated.
Byte cutAlphaMode1(Cardinal a, Cardinal m);

// Lowers the alpha of every layer pixel under the selection (m = 255 clears it, m = 0 leaves
// it) by the mode's rule; colours stay. Rebuilds the reduced levels and the preview. False,
// with nothing changed, without a selection, when selection and layer do not overlap, or for
// a mode other than 0 and 1.
bool cutMaskedArea(CLayerData* ALayer, const CMaskData* AMask, Integer AMode);

// A full copy of the layer that keeps only the selected part: every alpha becomes
// mul255(m, alpha); outside the selection's non-empty blocks it becomes 0. Without a selection
// the copy is whole. Nil when the copy cannot be made.
std::unique_ptr<CLayerData> copyMaskedArea(CLayerData* ALayer, const CMaskData* AMask);

// Puts the box ABox of ASrc into the layer's level-0 image at APos (image coordinates), each
// pixel weighted by the selection value at its paper position (nothing outside the selection
// image). Position and box are clipped in place to both images; false when nothing is left.
// putImageWithMask keeps the layer's alpha (normal put of the colour); putImageWithMaskAlpha
// then sets the alpha to mul255(m, source alpha). Reduced levels and preview are the caller's.
bool putImageWithMask(CLayerData* ALayer, const TMTC* ASrc, TPoint& APos, sBox& ABox,
                      const CMaskData* AMask);
bool putImageWithMaskAlpha(CLayerData* ALayer, const TMTC* ASrc, TPoint& APos, sBox& ABox,
                           const CMaskData* AMask);

// A new paper-sized raster layer (ViewPos (0, 0)) holding the paper-sized window of the layer
// that starts at paper (ADX, ADY), with all attributes; the layer mask is cut to the paper at
// its own place (the offset moves the pixels only). Nil when the paper cannot be held or the
// layer cannot be made.
std::unique_ptr<CLayerData> cutOutsideLayer(CLayerData* ALayer, sSize APaper, Integer ADX,
                                            Integer ADY);

}  // namespace vg
