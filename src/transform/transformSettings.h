// What the free transform reads of the program's settings. The document hands an
// implementation to each transform it starts; without one the defaults below hold.
#pragma once

#include "core/types.h"

namespace vg {

class ITransformSettings {
 public:
  virtual ~ITransformSettings() = default;
  // Where a new transform puts its anchor: 0 the centre of the transformed rectangle, 1 the
  // centre of the paper; any other value leaves it where it was.
  virtual Cardinal TransformAnchorPos() const = 0;
};

}  // namespace vg
