#include "core/streamStores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/exUtils.h"

namespace vg {
namespace {

// Every length up to a few vectors, from every word (and an odd byte) offset of a 16-byte
// boundary: the words written are memcpy's and fillDWords', and not one word past them moves.
TEST(StreamStores, CopyAndFillWriteTheWordsOfTheirPlainFormsAndNothingAround) {
  std::mt19937 rng(41);
  constexpr std::size_t kWords = 64;
  alignas(16) Cardinal src[kWords];
  for (Cardinal& w : src) w = Cardinal(rng());
  for (std::size_t byteOffset : {0u, 4u, 8u, 12u, 1u})
    for (std::size_t n = 0; n <= 40; ++n) {
      SCOPED_TRACE(::testing::Message() << "offset " << byteOffset << " n " << n);
      alignas(16) Byte got[kWords * 4 + 16], want[kWords * 4 + 16];
      std::memset(got, 0xA5, sizeof got);
      std::memset(want, 0xA5, sizeof want);
      streamWords(reinterpret_cast<Cardinal*>(got + byteOffset), src + 3, n);
      streamDone();
      std::memcpy(want + byteOffset, src + 3, n * 4);
      ASSERT_EQ(std::memcmp(got, want, sizeof got), 0);
      const Cardinal v = 0x80402010u;
      streamFill(reinterpret_cast<Cardinal*>(got + byteOffset), v, n);
      streamDone();
      fillDWordsPlain(want + byteOffset, v, Cardinal(n * 4));
      ASSERT_EQ(std::memcmp(got, want, sizeof got), 0);
    }
}

}  // namespace
}  // namespace vg
