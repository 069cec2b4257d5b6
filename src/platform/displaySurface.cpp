/*
 * Asks the installed hook for a drawing context, answering nullptr for an empty view without
 * calling it.
 */
#include "platform/displaySurface.h"

#include "platform/platform.h"

namespace vg::platform {

std::unique_ptr<DrawContext> createDrawContext(const PixelRows& pixels) {
  const DrawContextFactory f = hooks().createDrawContext;
  if (f == nullptr || pixels.empty()) return nullptr;
  return f(pixels);
}

}  // namespace vg::platform
