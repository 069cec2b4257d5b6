// The Unicode Vertical_Orientation of the characters of the basic plane: whether a character
// stands upright in vertical writing (U), stands upright in a form of its own when the font
// has one, else upright (Tu), or is turned in a form of its own when the font has one, else
// turned (Tr); every other character is turned (R).
#pragma once

#include "base/types.h"

namespace vg {

enum TVerticalOrientation : Byte { kVoR, kVoU, kVoTu, kVoTr };

TVerticalOrientation verticalOrientation(char16_t ch);

}  // namespace vg
