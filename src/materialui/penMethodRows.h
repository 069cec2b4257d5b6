// The rows of a brush list that shows the presets of one pen method, and the set indexes they
// stand for. The set holds every method's presets in one order; the list shows those of its
// method in that order. typeAt(i) gives the pen method of the set's preset i (0 … count - 1).
#pragma once

#include "base/types.h"

namespace vg::ui {

// The set index of a row: -1 for a negative row or one at or past the set's count; for the row
// one past the last shown (an insertion at the end) the index just after the method's last
// preset (-1 when it has none); otherwise the index of the method's (row + 1)-th preset, or the
// set's last index when there are fewer.
template <class TypeAt>
Integer penMethodRowToIndex(Integer count, TypeAt&& typeAt, Byte type, Integer row) {
  if (row < 0 || row >= count) return -1;
  Integer seen = 0, last = -1;
  for (Integer i = 0; i < count; ++i) {
    if (typeAt(i) != type) continue;
    if (seen == row) return i;
    ++seen;
    last = i;
  }
  if (row == seen) return last < 0 ? -1 : last + 1;
  return count - 1;
}

// The row of a set index: the number of the method's presets at indexes 0 … index, less one;
// -1 for an index outside the set.
template <class TypeAt>
Integer penMethodIndexToRow(Integer count, TypeAt&& typeAt, Byte type, Integer index) {
  if (index < 0 || index >= count) return -1;
  Integer n = 0;
  for (Integer i = 0; i <= index; ++i) {
    if (typeAt(i) == type) ++n;
  }
  return n - 1;
}

// The number of the method's presets.
template <class TypeAt>
Integer penMethodRowCount(Integer count, TypeAt&& typeAt, Byte type) {
  Integer n = 0;
  for (Integer i = 0; i < count; ++i) {
    if (typeAt(i) == type) ++n;
  }
  return n;
}

}  // namespace vg::ui
