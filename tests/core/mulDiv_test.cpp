/*
 * Runs a table of operands through the 32-bit multiply-then-divide helper and compares each result
 * with the wanted one, covering the sign combinations, rounding, a zero divisor and results
 * outside the Integer range.
 */
#include "core/mulDiv.h"

#include <gtest/gtest.h>

#include <limits>

namespace vg {
namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit) {
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  struct Case {
    // want is -1 for a refusal, which is also a genuine quotient such as -1 * 1 / 1, so the value
    // alone does not tell a caller which one it got.
    Integer a, b, c, want;
  } const cases[] = {
      {10, 3, 4, 8},             // 7.5 up
      {-10, 3, 4, -8},           // -7.5 away from zero
      {10, -3, 4, -8},           //
      {10, 3, -4, -8},           //
      {-10, -3, -4, -8},         //
      {7, 1, 3, 2},              // 2.33 down
      {8, 1, 3, 3},              // 2.67 up
      {0, 5, 7, 0},              //
      {5, 7, 0, -1},             // divisor 0
      {kMax, kMax, kMax, kMax},  // 64-bit intermediate
      {kMax, 2, 1, -1},          // overflow
      {kMin, 1, 1, kMin},        //
      {kMin, -1, 1, -1},         // 2^31 does not fit
      {2047, 65536, 2047, 65536},
  };
  for (const Case& t : cases)
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.want) << t.a << " " << t.b << " " << t.c;
}

}  // namespace
}  // namespace vg
