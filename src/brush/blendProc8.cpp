#include "brush/blendProc8.h"

namespace vg {

void MixRGB(sBGRA& APixel, sBGRA AColor, Byte AAlpha) {
  if (AAlpha == 0) return;
  const Cardinal w = AAlpha, iw = 255u - w;
  // An exact division here (not the 8-bit product): the stroke's colour fade relies on it.
  APixel.b = static_cast<Byte>((AColor.b * w + APixel.b * iw) / 255u);
  APixel.g = static_cast<Byte>((AColor.g * w + APixel.g * iw) / 255u);
  APixel.r = static_cast<Byte>((AColor.r * w + APixel.r * iw) / 255u);
}

}  // namespace vg
