// The display name of a blend mode as the user interface offers it: the name of its layer mode.
#pragma once

#include <string>

#include "brush/paintMode.h"

namespace vg {

// The layer mode's name of blendModeToLayerMode(blendMode); a value outside the enumeration
// reads as bmStandard.
void getBlendModeName(std::string& name, TBlendMode blendMode);

}  // namespace vg
