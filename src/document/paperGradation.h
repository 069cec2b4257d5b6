// The document's gradient: its end points, attributes and colour-slot group. The colours are
// computed by the gradients of the materials library, which replace this holder's getColor;
// until then the holder answers transparent black everywhere.
#pragma once

#include "core/gradationSource.h"

namespace vg {

class TPaperGradation final : public CGradation {
 public:
  explicit TPaperGradation(CColorSlotGroup* AGroup) { FGroup = AGroup; }
  Cardinal getColor(TPoint) const override { return 0; }
};

}  // namespace vg
