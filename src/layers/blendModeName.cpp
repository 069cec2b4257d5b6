/*
 * Converts a blend mode to its layer mode, whose name fills the caller's string.
 */
#include "layers/blendModeName.h"

#include "layers/layerBlendTable.h"

namespace vg {

void getBlendModeName(std::string& name, TBlendMode blendMode) {
  getLayerModeName(blendModeToLayerMode(blendMode), name);
}

}  // namespace vg
