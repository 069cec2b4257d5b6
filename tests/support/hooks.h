// Test helpers around the hook table: a scoped change of some hooks, and a warning recorder.
// Tests run one at a time on the main thread, so changing the table inside a test keeps the
// table's threading rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vg::test {

// Installs a changed copy of the hook table for the life of the object and puts the previous
// table back afterwards.
class ScopedHooks {
 public:
  template <class Change>
  explicit ScopedHooks(Change change) : saved_(platform::hooks()) {
    platform::Hooks h = saved_;
    change(h);
    platform::installHooks(h);
  }
  ~ScopedHooks() { platform::installHooks(saved_); }
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;

 private:
  platform::Hooks saved_;
};

// Records every user warning shown while it lives; starts with an empty record.
class WarningCapture {
 public:
  WarningCapture() : hooks_([](platform::Hooks& h) { h.showWarning = &record; }) { log().clear(); }

  static const std::vector<std::u16string>& warnings() { return log(); }
  static int count() { return static_cast<int>(log().size()); }
  static void clear() { log().clear(); }

 private:
  static std::vector<std::u16string>& log() {
    static std::vector<std::u16string> w;
    return w;
  }
  static void record(std::u16string_view text) { log().emplace_back(text); }

  ScopedHooks hooks_;
};

}  // namespace vg::test
