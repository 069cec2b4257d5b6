/*
 * Holds a shortcut for summing a ramp's steps against the loop that makes every addition, and a
 * ramp started at a later pixel against the same ramp run from pixel 0. Both compare floats
 * exactly, so a shortcut that rounds differently fails. The random steps come from fixed seeds, so
 * a failure can be repeated.
 */
#include "document/edgeRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vg {
namespace {

// Steps whose sums hit ties (half a grid spacing), stall, or cross many binades.
const Single kSpecialSteps[] = {
    std::ldexp(1.0f, -25),
    std::ldexp(3.0f, -26),
    std::ldexp(1.0f, -24),
    std::ldexp(1.5f, -24),
    std::ldexp(1.0f, -26),
    std::ldexp(5.0f, -27),
    std::nextafter(std::ldexp(1.0f, -25), 0.0f),
    std::ldexp(1.0f, -40),
    0.1f,
    1.0f / 3.0f,
    0.999f,
    std::ldexp(1.0f, -149),
    0.0f,
    std::ldexp(1.0f, -12),
};

void expectSameSum(Single b, std::int64_t n) {
  const SRampSum fast = edgeRampSum(b, n), plain = edgeRampSumPlain(b, n);
  // A sum that stalls counts every later addition; the plain loop makes them all.
  EXPECT_EQ(fast.added, plain.added) << "b " << b << " n " << n;
  EXPECT_EQ(fast.e, plain.e) << "b " << b << " n " << n;
}

TEST(EdgeRamp, SumMatchesThePlainAdditions) {
  for (const Single b : kSpecialSteps)
    for (const std::int64_t n : {0, 1, 2, 3, 1000, 1 << 20, 1 << 24}) expectSameSum(b, n);
  std::mt19937 rng(91);
  // The exponent is drawn evenly, not the step, so steps near 2^-30 come up as often as steps near
  // 1.
  std::uniform_real_distribution<double> logB(-30.0, 0.0);
  std::uniform_int_distribution<std::int64_t> count(0, 1 << 18);
  for (int i = 0; i < 400; ++i) {
    const Single b = Single(std::exp2(logB(rng)));
    expectSameSum(b, count(rng));
  }
}

TEST(EdgeRamp, FactorsFromAnyFirstPixelMatchTheWholeRamp) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> logB(-20.0, 0.0);
  for (int i = 0; i < 120; ++i) {
    const Single b = Single(std::exp2(logB(rng)));
    // About 4 / b pixels, capped at a million: b = 0.5 gives 8 + 5 = 13, b = 2^-20 is cut to
    // 1000005.
    const std::int64_t last = std::int64_t(std::min(4.0 / double(b), 1e6)) + 5;
    std::vector<Single> whole;
    edgeRamp(b, 0, last, [&](std::int64_t j, Single g) {
      ASSERT_EQ(j, std::int64_t(whole.size()));
      whole.push_back(g);
    });
    std::uniform_int_distribution<std::int64_t> pick(0, last);
    const std::int64_t from = pick(rng), to = std::min(last, from + 64);
    std::int64_t next = from;
    edgeRamp(b, from, to, [&](std::int64_t j, Single g) {
      ASSERT_EQ(j, next++);
      ASSERT_LT(std::size_t(j), whole.size());
      EXPECT_EQ(g, whole[std::size_t(j)]) << "b " << b << " j " << j;
    });
    const std::int64_t ended = std::int64_t(whole.size());
    // The ramp may end before to. With 40 factors in whole, from 10 must stop at next = 40, and
    // from 50 must make no call.
    EXPECT_EQ(next, from >= ended ? from : std::min(to + 1, ended));
  }
}

}  // namespace
}  // namespace vg
