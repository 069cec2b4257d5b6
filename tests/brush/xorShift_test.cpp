#include "brush/xorShift.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(XorShift, InitSetsTheFixedStateWords) {
  TXorShift g = TXorShift::Create(0xDEADBEEF);
  EXPECT_EQ(g.seed, 0xDEADBEEFu);
  EXPECT_EQ(g.x, 0xDEADBEEFu);
  EXPECT_EQ(g.y, 362436069u);
  EXPECT_EQ(g.z, 521288629u);
  EXPECT_EQ(g.w, 88675123u);
  EXPECT_EQ(g.times, 0u);
}

// Reference values from an independent implementation of the same recurrence; a replay on
// any machine must draw exactly these.
TEST(XorShift, SeedZeroSequenceIsFixed) {
  TXorShift g;
  g.Init(0);
  const Cardinal expected[] = {88675226u, 1119574956u, 1291460570u, 23547389u, 1291803528u};
  for (Cardinal e : expected) EXPECT_EQ(g.Next(2147483647u), e);
  EXPECT_EQ(g.times, 5u);
  EXPECT_EQ(g.w, 1291803528u);  // the raw word of the fifth step
  EXPECT_EQ(g.x, 3267058603u);  // the second step's word, shifted down the state

  TXorShift h = TXorShift::Create(123456789);
  EXPECT_EQ(h.Next(4294967295u), 3701687786u);
  EXPECT_EQ(h.Next(4294967295u), 458299110u);
  EXPECT_EQ(h.Next(4294967295u), 2500872618u);
}

TEST(XorShift, FloatFormIsWordOverMaxInSinglePrecision) {
  TXorShift g = TXorShift::Create(0);
  EXPECT_EQ(g.Next(), 0.020646309480071068f);
  EXPECT_EQ(g.Next(), 0.7606713771820068f);
  EXPECT_EQ(g.Next(), 0.3006916046142578f);
  EXPECT_EQ(g.times, 3u);
}

// Over many draws the float form is the step's word over 4294967295 in double, rounded once
// to Single: dividing by 2^32, or in Single, rounds some words differently.
TEST(XorShift, FloatFormOverManyDraws) {
  TXorShift a = TXorShift::Create(987654321), b = a;
  for (int i = 0; i < 200000; ++i) {
    const Single got = a.Next();
    b.Next(1u);  // the same step; b.w is its word
    ASSERT_EQ(got, static_cast<Single>(double(b.w) / 4294967295.0)) << i << " word " << b.w;
  }
}

TEST(XorShift, FloatFormReachesBothEnds) {
  TXorShift g = TXorShift::Create(0);
  g.x = 0;
  g.w = 0;  // t = 0 and w = 0: the next word stays 0
  EXPECT_EQ(g.Next(), 0.0f);
  g.x = 0;
  g.w = 0xFFFFE000u;  // w ^ (w >> 19) = 0xFFFFFFFF
  EXPECT_EQ(g.Next(), 1.0f);
}

TEST(XorShift, SameSeedSameSequenceAndBothFormsCountSteps) {
  TXorShift a = TXorShift::Create(42), b = TXorShift::Create(42);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(2147483647u), b.Next(2147483647u));
  a.Next();
  b.Next(7);
  EXPECT_EQ(a.times, 1001u);
  EXPECT_EQ(b.times, 1001u);
  EXPECT_EQ(a.w, b.w);
  a.Init(42);
  EXPECT_EQ(a.times, 0u);
}

TEST(XorShift, ZeroRangeDoesNotTrap) {
  TXorShift g = TXorShift::Create(0);
  EXPECT_EQ(g.Next(0), 88675226u);
}

TEST(XorShift, StrokeSeedingFollowsThePrivateLcg) {
  TXorShift gens[8];
  seedStrokeGenerators(0x12345678, gens, 8);
  const Cardinal expected[8] = {1705887787u, 1023400670u, 1825718874u, 2033088969u,
                                1929677041u, 1900525244u, 1317537200u, 1696834167u};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(gens[i].seed, expected[i]) << i;
    EXPECT_EQ(gens[i].times, 0u);
  }
  // A negative stroke seed is taken as its 32-bit pattern.
  seedStrokeGenerators(-1, gens, 3);
  EXPECT_EQ(gens[0].seed, 2080095741u);
  EXPECT_EQ(gens[1].seed, 433171958u);
  EXPECT_EQ(gens[2].seed, 1115652048u);
}

TEST(XorShift, StrokeSeedingIsIndependentOfOtherDraws) {
  TXorShift first[8], second[8];
  seedStrokeGenerators(777, first, 8);
  TXorShift other = TXorShift::Create(5);
  for (int i = 0; i < 17; ++i) other.Next();
  seedStrokeGenerators(777, second, 8);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 20; ++k) ASSERT_EQ(first[i].Next(2147483647u), second[i].Next(2147483647u));
}

// Skipping n steps lands on the state and count of n single steps, from any state.
TEST(XorShift, SkipEqualsSingleSteps) {
  const std::uint64_t counts[] = {0,  1,   2,   3,    31,    32,       33,
                                  64, 127, 128, 1000, 65537, 1u << 20, (1u << 22) + 12345};
  for (Cardinal seed : {0u, 1u, 0xDEADBEEFu}) {
    TXorShift start = TXorShift::Create(seed);
    for (int i = 0; i < int(seed % 7); ++i) start.Next();
    for (std::uint64_t n : counts) {
      TXorShift walked = start, skipped = start;
      for (std::uint64_t i = 0; i < n; ++i) walked.Next(0);
      skipped.Skip(n);
      EXPECT_EQ(skipped.x, walked.x) << seed << ' ' << n;
      EXPECT_EQ(skipped.y, walked.y) << seed << ' ' << n;
      EXPECT_EQ(skipped.z, walked.z) << seed << ' ' << n;
      EXPECT_EQ(skipped.w, walked.w) << seed << ' ' << n;
      EXPECT_EQ(skipped.times, walked.times) << seed << ' ' << n;
      EXPECT_EQ(skipped.Next(), walked.Next()) << seed << ' ' << n;
    }
  }
  // Counts past 2^32 use the high powers; the step count wraps like the 32-bit counter.
  TXorShift a = TXorShift::Create(9), b = a;
  a.Skip((std::uint64_t{1} << 40) + 5);
  b.Skip(std::uint64_t{1} << 40);
  b.Skip(5);
  EXPECT_EQ(a.w, b.w);
  EXPECT_EQ(a.times, 5u);
}

}  // namespace
}  // namespace vg
