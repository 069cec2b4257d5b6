// The blend-mode records a layer takes: reads of the program-wide default table (the layer's
// own mode setter, new-layer fills, mode names in lists and menus), and the version-bound copy
// each layer list keeps (CLayerMngr::SetLayerParamTable / SetLayerMode, defined beside these).
//
// The neutral fill colour of a mode is the core's getModeFillColor (core/blendTable.h).
#pragma once

#include <string>

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// The default record of a mode 0..22; nil for any other value.
const SLayerParam* getLayerParam(Integer mode);

// The display name of the mode from the default table (empty past the table).
void getLayerModeName(TLayerMode mode, std::string& name);

// Over the whole image: every pixel's colour becomes the mode's neutral colour, alpha kept.
void maskImageWithModeColor(TMTC* image, TLayerMode mode);

}  // namespace vg
