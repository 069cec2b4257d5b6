// Rounding multiply-divide with a 64-bit intermediate.
#pragma once

#include "core/types.h"

namespace vg {

// a × b / c rounded to the nearest Integer, halves away from zero; −1 when c is 0 or the
// result does not fit an Integer.
Integer MulDiv(Integer a, Integer b, Integer c);

}  // namespace vg
