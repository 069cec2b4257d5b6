// Byte-level blend procedures of the version-6 engine: the two procedures the shape renderer
// uses for its 8-bit target, the alpha-byte mix of the eraser and the colour mix of the stroke
// manager. Plain procedures without state; only the low 8 bits of value and weight count,
// which the Byte parameters enforce at every call.
#pragma once

#include "core/pixelPut.h"
#include "core/types.h"

namespace vg {

// (target byte, value, weight).
using T8BitBlendProc = void (*)(PByte ADstColor, Byte ASrcColor, Byte AAlpha);

// Defined here so that the dab loops inline them; they are the core's byte products.

// target := max(target, v * w / 255): coverage only grows, so the dabs of one stroke do not
// build up.
inline void Blend8Max(PByte ADstColor, Byte ASrcColor, Byte AAlpha) {
  const Cardinal v = mul255(ASrcColor, AAlpha);
  if (v > *ADstColor) *ADstColor = static_cast<Byte>(v);
}
// target := (target * (255 - w) + v * w) / 255 by the 8-bit product; w = 0 rewrites the
// target unchanged.
inline void Blend8Mix(PByte ADstColor, Byte ASrcColor, Byte AAlpha) {
  *ADstColor = static_cast<Byte>(lerp255(ASrcColor, *ADstColor, AAlpha));
}
// Alpha moves towards v by w (the 8-bit product); colour untouched; w = 0 does nothing.
inline void MixAlpha(sBGRA& APixel, Byte AValue, Byte AAlpha) {
  if (AAlpha != 0) APixel.a = static_cast<Byte>(lerp255(AValue, APixel.a, AAlpha));
}
// Blue, green and red move towards the colour by w with an exact division by 255; alpha
// untouched; w = 0 does nothing.
void MixRGB(sBGRA& APixel, sBGRA AColor, Byte AAlpha);

}  // namespace vg
