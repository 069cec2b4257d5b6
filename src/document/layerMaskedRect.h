// The working rectangle of an operation on a layer image confined to the active selection.
#pragma once

#include "base/types.h"

namespace vg {

class CLayerData;
class CMaskData;

// The part of the layer image the selection reaches, in layer-image coordinates: the whole
// image when there is no selection image (sel nil or without a mask), otherwise the bounding
// rectangle of the selection's non-zero values placed on the layer and clipped to the image.
// False when the selection is empty or misses the layer (out then holds no usable rectangle),
// and for a layer without an image.
bool getLayerMaskedRect(const CLayerData* layer, const CMaskData* sel, sRect& out);
// The same rectangle in paper coordinates (moved back by the layer's view position).
bool getLayerMaskedRectLocal(const CLayerData* layer, const CMaskData* sel, sRect& out);

}  // namespace vg
