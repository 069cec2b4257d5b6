/*
 * Checks mul255 over all 65536 byte pairs against the quotient rounded down, and that sBGRA packs
 * blue into the word's lowest byte.
 */
#include "core/types.h"

#include <gtest/gtest.h>

namespace vg {

TEST(Mul255, EqualsExactQuotientForAllBytePairs) {
  for (Cardinal a = 0; a < 256; ++a)
    for (Cardinal b = 0; b < 256; ++b) ASSERT_EQ(mul255(a, b), a * b / 255) << a << "*" << b;
}

TEST(SBGRA, WordLayoutIsBgraInMemory) {
  sBGRA p = sBGRA::fromWord(0x80402010u);
  EXPECT_EQ(p.b, 0x10);
  EXPECT_EQ(p.g, 0x20);
  EXPECT_EQ(p.r, 0x40);
  EXPECT_EQ(p.a, 0x80);
  EXPECT_EQ(p.word(), 0x80402010u);
}

}  // namespace vg
