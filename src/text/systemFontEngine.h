// The system font engine of the program: faces found by fontconfig, outlines and grey bitmaps
// from FreeType (unhinted, at the em of the font's size), vertical forms and vertical metrics
// from HarfBuzz.
//
// A face name is fontconfig's match for that family in the language of the font's character
// set (128 Japanese, 129 and 130 Korean, 134 simplified and 136 traditional Chinese, 1 any);
// "Tahoma" is the best face of that name holding the character asked for, an empty name the
// match for "sans-serif". "@N" exists when N supports Japanese, Korean or Chinese; its glyphs
// take the vertical alternates, and characters that stand upright in vertical writing are turned
// a quarter counter-clockwise about the centre of their vertical cell.
#pragma once

#include <memory>

#include "platform/fontEngine.h"

namespace vg {

std::unique_ptr<platform::IFontEngine> createSystemFontEngine();

}  // namespace vg
