// Comparing Single values of the controls' settings: the unordered comparison, so a value that
// is not a number on either side always differs (and a change to or from it is never skipped).
#pragma once

#include "base/types.h"

namespace vg::ui {

inline bool same(Single a, Single b) { return a == b; }

}  // namespace vg::ui
