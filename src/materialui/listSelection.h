// The selection rules the material lists share.
#pragma once

#include <algorithm>

#include "base/types.h"

namespace vg::ui {

// The row to select after row deleted went out of a list that had selected selected and now
// holds count rows: the same item when one before it went, else the selected row's place kept
// inside the list (the new last when the last was deleted).
inline Integer selectionAfterDeletion(Integer deleted, Integer selected, Integer count) {
  return deleted < selected ? selected - 1 : std::min(selected, count - 1);
}

}  // namespace vg::ui
