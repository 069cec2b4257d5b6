#include "brush/blendProc8.h"

#include "brush/penPixel.h"
#include "core/pixelPut.h"

namespace vg {

void Blend8Max(PByte ADstColor, Byte ASrcColor, Byte AAlpha) {
  putChannelMax(ADstColor, ASrcColor, AAlpha);
}

void Blend8Mix(PByte ADstColor, Byte ASrcColor, Byte AAlpha) {
  lerpByteInPlace(ADstColor, ASrcColor, AAlpha);
}

void MixAlpha(sBGRA& APixel, Byte AValue, Byte AAlpha) {
  if (AAlpha == 0) return;
  lerpByteInPlace(&APixel.a, AValue, AAlpha);
}

void MixRGB(sBGRA& APixel, sBGRA AColor, Byte AAlpha) {
  if (AAlpha == 0) return;
  const Cardinal w = AAlpha, iw = 255u - w;
  // An exact division here (not the 8-bit product): the stroke's colour fade relies on it.
  APixel.b = static_cast<Byte>((AColor.b * w + APixel.b * iw) / 255u);
  APixel.g = static_cast<Byte>((AColor.g * w + APixel.g * iw) / 255u);
  APixel.r = static_cast<Byte>((AColor.r * w + APixel.r * iw) / 255u);
}

}  // namespace vg
