// CGradation: a gradient that answers a colour for every image position. The materials
// subsystem implements it; the image core only asks for colours.
#pragma once

#include "core/types.h"

namespace vg {

class CGradation {
 public:
  virtual ~CGradation() = default;
  // The gradient colour at pos, red in the low byte and alpha in the high byte (callers
  // exchange red and blue with swapRB to obtain an sBGRA word).
  virtual Cardinal getColor(TPoint pos) const = 0;
};

}  // namespace vg
