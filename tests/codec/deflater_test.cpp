#include "codec/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace vg {
namespace {

std::vector<Byte> compress2Level1(const std::vector<Byte>& in) {
  std::vector<Byte> out(compressBound(uLong(in.size())));
  uLongf n = uLongf(out.size());
  EXPECT_EQ(compress2(out.data(), &n, in.data(), uLong(in.size()), 1), Z_OK);
  out.resize(n);
  return out;
}

std::vector<Byte> bytesOf(std::size_t n, int kind) {
  std::vector<Byte> v(n);
  std::uint32_t s = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    v[i] = kind == 0 ? Byte(0) : kind == 1 ? Byte(s >> 24) : Byte((i / 7) % 5 + (s >> 30));
  }
  return v;
}

// One compressor packs a sequence of unrelated buffers; each result is the stream compress2
// makes of that buffer alone, so no state of an earlier buffer leaks into a later one.
TEST(Deflater, EveryBufferIsTheStreamCompress2Makes) {
  const std::vector<std::vector<Byte>> inputs = {
      bytesOf(65536, 1), bytesOf(0, 0),   bytesOf(1, 1),      bytesOf(65536, 2),
      bytesOf(65536, 0), bytesOf(300, 2), bytesOf(200000, 1), bytesOf(17, 2)};
  TDeflater z;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::vector<Byte>* packed = z.pack(inputs[i].data(), inputs[i].size());
    ASSERT_NE(packed, nullptr) << i;
    EXPECT_EQ(*packed, compress2Level1(inputs[i])) << i;
  }
}

}  // namespace
}  // namespace vg
