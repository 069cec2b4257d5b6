// Byte-level blend procedures of the version-6 engine: the two procedures the shape renderer
// uses for its 8-bit target, the alpha-byte mix of the eraser and the colour mix of the stroke
// manager. Plain procedures without state; only the low 8 bits of value and weight count,
// which the Byte parameters enforce at every call.
#pragma once

#include "core/types.h"

namespace vg {

// (target byte, value, weight).
using T8BitBlendProc = void (*)(PByte ADstColor, Byte ASrcColor, Byte AAlpha);

// target := max(target, v * w / 255): coverage only grows, so the dabs of one stroke do not
// build up.
void Blend8Max(PByte ADstColor, Byte ASrcColor, Byte AAlpha);
// target := (target * (255 - w) + v * w) / 255 by the 8-bit product; w = 0 rewrites the
// target unchanged.
void Blend8Mix(PByte ADstColor, Byte ASrcColor, Byte AAlpha);
// Alpha moves towards v by w (the 8-bit product); colour untouched; w = 0 does nothing.
void MixAlpha(sBGRA& APixel, Byte AValue, Byte AAlpha);
// Blue, green and red move towards the colour by w with an exact division by 255; alpha
// untouched; w = 0 does nothing.
void MixRGB(sBGRA& APixel, sBGRA AColor, Byte AAlpha);

}  // namespace vg
