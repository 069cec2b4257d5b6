// The document's gradient: its end points, attributes and colour-slot group (the gradient set's
// working copy, or the player's group during a replay), evaluated by the gradient library.
#pragma once

#include "gradient/gradation.h"

namespace vg {

class TPaperGradation final : public CGradation {
 public:
  explicit TPaperGradation(CColorSlotGroup* AGroup) : CGradation(AGroup) {}
};

}  // namespace vg
