// Kernels that merge one layer into another (fptrPixelPut4core: dst, col, a). The destination
// alpha is rewritten with the union of both alphas; a is the source layer's opacity.
#pragma once

#include <array>

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// The brush engine's merges: multiply, and add (also used for subtract).
void mergePixelMul(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelAdd(psBGRA dst, Cardinal col, Cardinal a);

// Own formulas.
void mergePixelScr(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelDif(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelDark(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelLight(psBGRA dst, Cardinal col, Cardinal a);

// Mixing steps with a constant mix record (normal put, then the mode's brush put).
void mergePixelOvly(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelHardLight(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelSoftLight(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelExclusion(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelBurn(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelDodge(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelHue(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelSaturation(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelColor(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelLuminosity(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelSubNeg(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelLinearLight(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelVividLight(psBGRA dst, Cardinal col, Cardinal a);
void mergePixelPinLight(psBGRA dst, Cardinal col, Cardinal a);

// The merge kernel of each mode, indexed by TLayerMode.
extern const std::array<fptrPixelPut4core, LM_MAX_NUM> layerMergePutTable;

}  // namespace vg
