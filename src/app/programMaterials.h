// The program's material sets (brushes, nibs, screen tones, gradients, swatches), filled from
// the user's default set files at start-up, and what the sets need of the program: the profile's
// set files and folders and the built-in pen-method pictures. Until the tool palette owns the
// sets, the program keeps them here; every drawing window reads its screen tone from the tone set.
#pragma once

#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"

namespace vg::app {

struct TProgramMaterials {
  CPenMethodMngr brushes;
  CPenShapeMngr nibs;
  CToneMngr tones;
  CGradMngr gradients;
  TSwatchMngr swatches;
};

TProgramMaterials& programMaterials();

// Gives the material library the profile and the brush engine the built-in icons, then loads
// the default sets (the built-in ones where no file loads). Call once the profile is loaded.
void installMaterials();

}  // namespace vg::app
