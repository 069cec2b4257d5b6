// The filter dialogs this library has, registered for their rows.
#include "filterui/blurDialogs.h"
#include "filterui/chromaticDialog.h"
#include "filterui/contrastDialogs.h"
#include "filterui/filterForm.h"
#include "filterui/floorDialog.h"
#include "filterui/geometricDialogs.h"
#include "filterui/gradientMapDialog.h"
#include "filterui/hueSaturationDialog.h"
#include "filterui/levelsDialog.h"
#include "filterui/lightingDialog.h"
#include "filterui/matrixDialogs.h"
#include "filterui/motionDialogs.h"
#include "filterui/posterizeDialog.h"
#include "filterui/renderDialogs.h"
#include "filters/filterHost.h"
#include "ui/uiClock.h"

namespace vg::filterui {

// Fills the table that runRowDialog looks up by filter id, so the order of the registrations does
// not matter, and registering an id again replaces its earlier dialog. An id left out keeps a null
// entry: asking for its dialog then returns false, just as a cancelled one does.
void installFilterDialogs() {
  registerFilterDialog(fiContrast4, &showContrast4Dialog);
  registerFilterDialog(fiGamma4, &showGamma4Dialog);
  registerFilterDialog(fiHLS4, &showHueSaturation4Dialog);
  registerFilterDialog(fiLevels4, &showLevels4Dialog);
  registerFilterDialog(fiPoster4, &showPosterize4Dialog);
  registerFilterDialog(fiMonotone, &showThreshold4Dialog);
  registerFilterDialog(fiGradateMap, &showGradientMap4Dialog);
  registerFilterDialog(fiSharpCustom4, &showSharpenCustom4Dialog);
  registerFilterDialog(fiGauss, &showGaussianBlur4Dialog);
  registerFilterDialog(fiMedian4, &showMedian4Dialog);
  registerFilterDialog(fiBlurMove4, &showMotionBlur4Dialog);
  registerFilterDialog(fiBlurZoom, &showRadialBlur4Dialog);
  registerFilterDialog(fiCustom55, &showCustom4Dialog);
  registerFilterDialog(fiEmboss4, &showEmboss4Dialog);
  registerFilterDialog(fiPolar, &showPolarCoordinates4Dialog);
  registerFilterDialog(fiTwist, &showTwirl4Dialog);
  registerFilterDialog(fiWave, &showWave4Dialog);
  registerFilterDialog(fiTile, &showTiles4Dialog);
  registerFilterDialog(fiMosaic4, &showMosaic4Dialog);
  registerFilterDialog(fiChromaticAberration, &showChromaticAberrationDialog);
  registerFilterDialog(fiPlasma, &showPlasma4Dialog);
  registerFilterDialog(fiRock, &showClouds4Dialog);
  registerFilterDialog(fiHalftone, &showColorHalftone4Dialog);
  registerFilterDialog(fiNoise4, &showNoise4Dialog);
  registerFilterDialog(fiDifuse, &showDifuse4Dialog);
  registerFilterDialog(fiLighting, &showLighting4Dialog);
  registerFilterDialog(fiFloor, &showFloor4Dialog);
  // Installs the one function that serves all the rows; it reads the table at the time of the
  // call, so a dialog registered later is still found.
  installFilterDialogRunner();
  // The seeded filters' commands and repeats read the clock the dialogs read.
  SFilterHost host = filterHost();
  // The host is copied, changed in this one field and set back, so its other members stay as they
  // were. Code that sets a whole new host has to run before this, or it would replace the clock.
  host.clock = &ui::timeGetTime;
  setFilterHost(host);
}

}  // namespace vg::filterui
