/*
 * Forwards each dialog request to a function pointer kept in one shared table, and answers Cancel
 * (0 or false) while that pointer is null.
 */
#include "toolpalette/paletteDialogs.h"

namespace vg {

namespace {

// Built on first use, so runners can be installed even during the static initialization of another
// source file.
SPaletteDialogRunners& runnersStore() {
  static SPaletteDialogRunners r;
  return r;
}

}  // namespace

void installPaletteDialogRunners(const SPaletteDialogRunners& runners) { runnersStore() = runners; }

const SPaletteDialogRunners& paletteDialogRunners() { return runnersStore(); }

Integer execNewRulerDialog(SNewRulerParam& param, const std::u16string& name) {
  const auto run = runnersStore().execNewRulerDialog;
  return run != nullptr ? run(param, name) : 0;
}

bool execForceSizeDialog(Integer& width, Integer& height) {
  const auto run = runnersStore().execForceSizeDialog;
  return run != nullptr && run(width, height);
}

bool execLogCountDialog(Integer& count) {
  const auto run = runnersStore().execLogCountDialog;
  return run != nullptr && run(count);
}

}  // namespace vg
