// The choice of a stroke's pixel setters: the position setters and final puts of the pen
// surface a stroke draws through. This is the plain chain (no selection mask, tone or
// gradation in the setters): the position setters forward to the final puts, the final 32-bit
// put keeps the destination alpha when the stroke protects it and blends over it otherwise.
#pragma once

#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

// The plain setters for a stroke that does (not) protect the destination alpha.
void selectPixelSetters(TPenSurface& ASurface, bool AProtect);
// selectPixelSetters; then with AKeepPut false the final 32-bit put becomes putPixelStd;
// AChannelPut 0 makes the final 8-bit put putChannelMax, 1 lerpByteInPlace, any other value
// leaves it.
void preparePixelSetters(TPenSurface& ASurface, bool AProtect, bool AKeepPut, Integer AChannelPut);

}  // namespace vg
