#include "platform/warning.h"

#include <atomic>

namespace vg {

namespace {

void defaultShowWarning(std::u16string_view) {}

std::atomic<fptrShowWarning> gShowWarning{defaultShowWarning};

}  // namespace

void showWarning(std::u16string_view text) { gShowWarning.load(std::memory_order_acquire)(text); }

fptrShowWarning setShowWarningHook(fptrShowWarning hook) {
  return gShowWarning.exchange(hook != nullptr ? hook : defaultShowWarning,
                               std::memory_order_acq_rel);
}

}  // namespace vg
