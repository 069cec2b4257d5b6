// The four-lane conversions and footprint level of the fast mapping against the scalar helpers:
// every mantissa of the footprint weight, and the rounding, floor and offset edge values.
#include "transform/mappingLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "transform/inverseMappingDetail.h"
#include "transform/transformGeometry.h"

namespace vg {
namespace {

#ifdef VG_MAPPING_LANES
using namespace mapping_lanes;
using mapping_detail::footprintLevel;

// Builds a float from its bit pattern; the memcpy keeps this within the aliasing rules. For
// example, 127 << 23 gives 1.0f, and adding 1 gives the next float above it.
Single fromBits(Cardinal b) {
  Single v;
  std::memcpy(&v, &b, 4);
  return v;
}

// The store is unaligned, so a plain Integer array on the stack will do. Lane 0 lands in out[0],
// which keeps the lane order equal to the order of the loaded input.
void lanes(__m128i v, Integer out[4]) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }

// Compares four footprints with footprintLevel; false at the first difference.
bool footprintsAgree(const Single l[4]) {
  __m128i level, weight;
  // The unaligned load lets callers pass the address of any group of four inside a vector.
  footprintLevel4(_mm_loadu_ps(l), level, weight);
  Integer lv[4], wt[4];
  lanes(level, lv);
  lanes(weight, wt);
  for (Integer k = 0; k < 4; ++k) {
    std::int8_t wantLevel;
    Byte wantWeight;
    footprintLevel(l[k], wantLevel, wantWeight);
    // The whole 32-bit lane must equal the sign-extended level, and the weight lane must have
    // nothing above its low byte. A lane with only its low byte right therefore fails.
    if (static_cast<std::int8_t>(lv[k]) != wantLevel || lv[k] != wantLevel || wt[k] != wantWeight) {
      ADD_FAILURE() << "footprint " << l[k] << ": level " << lv[k] << " weight " << wt[k]
                    << ", want " << Integer(wantLevel) << " " << Integer(wantWeight);
      return false;
    }
  }
  return true;
}

TEST(MappingLanes, FootprintLevelOfEveryMantissa) {
  // Both exponent parities (1 and 2 .. 4) with every mantissa; the weight depends on nothing else.
  for (Cardinal e : {127u, 128u}) {
    // Four consecutive mantissas fill the lanes of one call. 2^23 is a multiple of 4, so the last
    // group ends exactly at mantissa 0x7FFFFF.
    for (Cardinal m = 0; m < (1u << 23); m += 4) {
      Single l[4];
      for (Cardinal k = 0; k < 4; ++k) l[k] = fromBits((e << 23) | (m + k));
      ASSERT_TRUE(footprintsAgree(l));
    }
  }
  // Exponents from the bias's 1/256 to the largest, and the footprints without a level.
  const Single specials[] = {1.0f / 256,
                             0.0f,
                             -0.0f,
                             -3.0f,
                             std::numeric_limits<Single>::quiet_NaN(),
                             std::numeric_limits<Single>::infinity(),
                             -std::numeric_limits<Single>::infinity(),
                             std::numeric_limits<Single>::max(),
                             std::numeric_limits<Single>::denorm_min(),
                             std::numeric_limits<Single>::min()};
  std::vector<Single> all(std::begin(specials), std::end(specials));
  std::mt19937 rng(30);
  // Exponents 0 and 255 are left out because they stand for zero, denormals, infinities and NaN,
  // which the list above samples. The 10 specials and 254 * 16 random values make 4074, so two
  // 1.0f are added to complete the last group of four.
  for (Cardinal e = 1; e < 255; ++e)
    for (Integer k = 0; k < 16; ++k) all.push_back(fromBits((e << 23) | (rng() & 0x7FFFFFu)));
  while (all.size() % 4) all.push_back(1.0f);
  for (std::size_t i = 0; i < all.size(); i += 4) ASSERT_TRUE(footprintsAgree(&all[i]));
}

TEST(MappingLanes, ConversionsMatchTheScalarHelpers) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  // Halves test the direction of ties. 0.49999997f is the largest float below 0.5, and adding 0.5
  // to it in single precision already gives 1. From 2^23 on floats have no fraction, so 8388607.5f
  // is the last half. 2147483520.0f is the largest float that fits an Integer, 2147483648.0f the
  // first that does not, and -2147483904.0f the first below the negative end.
  std::vector<Single> values = {0.5f,
                                1.5f,
                                2.5f,
                                -0.5f,
                                -1.5f,
                                -2.5f,
                                0.0f,
                                -0.0f,
                                0.49999997f,
                                -0.49999997f,
                                8388607.5f,
                                -8388607.5f,
                                8388609.0f,
                                -8388609.0f,
                                2147483520.0f,
                                -2147483520.0f,
                                2147483648.0f,
                                -2147483648.0f,
                                -2147483904.0f,
                                3e10f,
                                -3e10f,
                                nan,
                                inf,
                                -inf,
                                1e-30f,
                                -1e-30f,
                                -7.25f,
                                7.75f};
  std::mt19937 rng(31);
  // The wide range passes 2^31 on both sides, so some draws do not fit an Integer; the small range
  // gives ordinary positions with fractions. The loop below takes them in turn.
  std::uniform_real_distribution<float> wide(-3e9f, 3e9f), small(-300.0f, 300.0f);
  for (Integer k = 0; k < 4000; ++k) values.push_back(k % 2 ? wide(rng) : small(rng));
  while (values.size() % 4) values.push_back(0.25f);
  // The two extreme offsets make sums leave the Integer range in either direction, where the lanes
  // must give the same result as offsetPos.
  const Integer offsets[] = {0,
                             64,
                             -64,
                             640 * 64,
                             std::numeric_limits<Integer>::max(),
                             std::numeric_limits<Integer>::min() + 1};
  for (std::size_t i = 0; i < values.size(); i += 4) {
    const __m128 v = _mm_loadu_ps(&values[i]);
    Integer round[4], floor[4];
    lanes(roundPos4(v), round);
    lanes(floorPos4(v), floor);
    for (Integer k = 0; k < 4; ++k) {
      const Single x = values[i + k];
      // The results are integers, so NaN inputs can be compared like the others; the input is
      // printed because the lane number alone would not identify it.
      ASSERT_EQ(round[k], roundPos(x)) << x;
      ASSERT_EQ(floor[k], floorPos(x)) << x;
    }
    // The offset is applied to rounded positions, so the out-of-range and NaN inputs also feed
    // their converted values into offsetPos4.
    for (Integer off : offsets) {
      Integer shifted[4];
      lanes(offsetPos4(roundPos4(v), off), shifted);
      for (Integer k = 0; k < 4; ++k)
        ASSERT_EQ(shifted[k], offsetPos(roundPos(values[i + k]), off))
            << values[i + k] << " " << off;
    }
  }
  // Positions next to both ends of the range.
  const Integer near[4] = {std::numeric_limits<Integer>::max(),
                           std::numeric_limits<Integer>::max() - 63,
                           std::numeric_limits<Integer>::min() + 1, -5};
  // With offset 64, max - 63 passes the upper end by exactly one, and min + 1 with a negative
  // offset passes the lower end. The -5 is an ordinary lane beside them, showing that handling one
  // lane's overflow does not disturb its neighbour.
  for (Integer off : offsets) {
    Integer shifted[4];
    lanes(offsetPos4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(near)), off), shifted);
    for (Integer k = 0; k < 4; ++k) EXPECT_EQ(shifted[k], offsetPos(near[k], off)) << near[k];
  }
}

#else
// Reports a skipped test on targets without the lane forms, so the suite still appears in the
// results.
TEST(MappingLanes, ScalarOnly) { GTEST_SKIP() << "no four-lane forms on this target"; }
#endif

}  // namespace
}  // namespace vg
