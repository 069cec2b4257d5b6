// A saved selection as the brush engine's pixel setters read it.
#pragma once

#include "brush/pixelSetters.h"
#include "layers/maskData.h"

namespace vg {

class TMaskSelectionView final : public IPaintSelection {
 public:
  explicit TMaskSelectionView(const CMaskData* AMask = nullptr) : FMask(AMask) {}
  void setMask(const CMaskData* AMask) { FMask = AMask; }
  bool hasMask() const override { return FMask != nullptr && FMask->hasMask(); }
  TPoint viewPos() const override { return FMask != nullptr ? FMask->viewPos() : TPoint{}; }
  Cardinal effectMask(Integer x, Integer y, Cardinal w) const override {
    return FMask != nullptr ? FMask->effectMask(x, y, w) : w;
  }

 private:
  const CMaskData* FMask;
};

}  // namespace vg
