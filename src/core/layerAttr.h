// ILayerAttr: the two properties of a layer that the image core's legacy layer composites
// read. The layer class implements it.
#pragma once

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

struct ILayerAttr {
  virtual ~ILayerAttr() = default;
  // The blend mode of the layer.
  virtual TLayerMode GetMode() const = 0;
  // The layer's opacity 0..255.
  virtual Byte Opacity() const = 0;
};

}  // namespace vg
