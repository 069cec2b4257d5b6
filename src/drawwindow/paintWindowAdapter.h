// What the pixel setters of the brush engine read of the active drawing window: its document's
// paint level, edit mode and gradation colour. The window registers one while it is active.
#pragma once

#include <memory>

#include "brush/pixelSetters.h"

namespace vg {

class TPaper;

class TPaperPaintWindow final : public IPaintWindow {
 public:
  // APaper is read through the pointer at each call (the window may change its document).
  explicit TPaperPaintWindow(const std::unique_ptr<TPaper>& APaper) : FPaper(APaper) {}
  ePaintLevel paintLevel() const override;
  TEditMode editMode() const override;
  Cardinal calcGradColor(Integer x, Integer y) const override;

 private:
  const std::unique_ptr<TPaper>& FPaper;
};

}  // namespace vg
