// The filter dialogs this library has, registered for their rows.
#include "filterui/contrastDialogs.h"
#include "filterui/filterForm.h"
#include "filterui/gradientMapDialog.h"
#include "filterui/hueSaturationDialog.h"
#include "filterui/levelsDialog.h"
#include "filterui/posterizeDialog.h"

namespace vg::filterui {

void installFilterDialogs() {
  registerFilterDialog(fiContrast4, &showContrast4Dialog);
  registerFilterDialog(fiGamma4, &showGamma4Dialog);
  registerFilterDialog(fiHLS4, &showHueSaturation4Dialog);
  registerFilterDialog(fiLevels4, &showLevels4Dialog);
  registerFilterDialog(fiPoster4, &showPosterize4Dialog);
  registerFilterDialog(fiMonotone, &showThreshold4Dialog);
  registerFilterDialog(fiGradateMap, &showGradientMap4Dialog);
  installFilterDialogRunner();
}

}  // namespace vg::filterui
