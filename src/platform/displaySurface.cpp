#include "platform/displaySurface.h"

#include <atomic>

namespace vg::platform {
namespace {

std::atomic<DrawContextFactory>& factorySlot() {
  static std::atomic<DrawContextFactory> slot{nullptr};
  return slot;
}

}  // namespace

void installDrawContextFactory(DrawContextFactory factory) { factorySlot().store(factory); }

std::unique_ptr<DrawContext> createDrawContext(const PixelRows& pixels) {
  const DrawContextFactory f = factorySlot().load();
  if (f == nullptr || pixels.empty()) return nullptr;
  return f(pixels);
}

}  // namespace vg::platform
