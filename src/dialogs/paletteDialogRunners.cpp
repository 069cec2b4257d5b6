/*
 * Fills a fresh table with the three palette dialogs and installs it in one call; other entries
 * would keep the struct's defaults.
 */
#include "dialogs/paletteDialogRunners.h"

#include "dialogs/dlgForce.h"
#include "dialogs/dlgLogCount.h"
#include "dialogs/dlgNewRuler.h"
#include "toolpalette/paletteDialogs.h"

namespace vg::dialogs {

void installPaletteDialogs() {
  SPaletteDialogRunners r;
  r.execNewRulerDialog = &execNewRulerDialog;
  r.execForceSizeDialog = &execForceSizeDialog;
  r.execLogCountDialog = &execLogCountDialog;
  installPaletteDialogRunners(r);
}

}  // namespace vg::dialogs
