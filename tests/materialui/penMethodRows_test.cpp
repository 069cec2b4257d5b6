#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materialui/penMethodRows.h"

namespace vg::ui {
namespace {

// A set written as one letter per preset: P pencil, E eraser, W water colour.
struct RowCase {
  const char* set;
  char method;
  Integer row;
  Integer index;
};

Integer rowToIndex(const std::string& set, char method, Integer row) {
  return penMethodRowToIndex(
      Integer(set.size()), [&](Integer i) { return Byte(set[std::size_t(i)]); }, Byte(method), row);
}

Integer indexToRow(const std::string& set, char method, Integer index) {
  return penMethodIndexToRow(
      Integer(set.size()), [&](Integer i) { return Byte(set[std::size_t(i)]); }, Byte(method),
      index);
}

TEST(PenMethodRows, RowToSetIndex) {
  // clang-format off
  const RowCase cases[] = {
      {"PEPPE", 'E', 0, 1}, {"PEPPE", 'E', 1, 4},
      {"PEPPE", 'E', 2, 5},   // one past the last row: behind the method's last preset
      {"PEPPE", 'E', 3, 4},   // fewer presets: the set's last index
      {"PEPPE", 'E', 5, -1}, {"PEPPE", 'E', -1, -1},
      {"PEPPE", 'P', 0, 0}, {"PEPPE", 'P', 2, 3}, {"PEPPE", 'P', 3, 4},
      {"PEPPE", 'W', 0, -1},  // no preset of the method: the end row has no place
      {"PEPPE", 'W', 1, 4},
      {"", 'P', 0, -1},
      {"PPP", 'P', 3, -1},    // a row at the set's count is no row
  };
  // clang-format on
  for (const RowCase& c : cases) {
    EXPECT_EQ(rowToIndex(c.set, c.method, c.row), c.index)
        << c.set << " " << c.method << " row " << c.row;
  }
}

TEST(PenMethodRows, SetIndexToRow) {
  // clang-format off
  const RowCase cases[] = {
      {"PEPPE", 'E', -1, 0},  // an index before the method's first preset
      {"PEPPE", 'E', 0, 1}, {"PEPPE", 'E', 0, 2}, {"PEPPE", 'E', 1, 4},
      {"PEPPE", 'E', -1, 5}, {"PEPPE", 'E', -1, -1},
      {"PEPPE", 'P', 2, 3}, {"PEPPE", 'P', 2, 4},
  };
  // clang-format on
  for (const RowCase& c : cases) {
    EXPECT_EQ(indexToRow(c.set, c.method, c.index), c.row)
        << c.set << " " << c.method << " index " << c.index;
  }
}

TEST(PenMethodRows, RoundTripOverEveryShownRow) {
  const std::string set = "WPEEPWWEPPW";
  for (char m : std::string("PEW")) {
    const Integer shown = penMethodRowCount(
        Integer(set.size()), [&](Integer i) { return Byte(set[std::size_t(i)]); }, Byte(m));
    for (Integer row = 0; row < shown; ++row) {
      const Integer index = rowToIndex(set, m, row);
      EXPECT_EQ(set[std::size_t(index)], m);
      EXPECT_EQ(indexToRow(set, m, index), row);
    }
  }
}

}  // namespace
}  // namespace vg::ui
