#include "files/codec/lh5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vg {
namespace {

struct Rng {
  uint32_t s;
  uint32_t operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

std::vector<Byte> pack(const std::vector<Byte>& in) {
  TMemoryStream out;
  std::vector<Byte> work(16384);
  const Cardinal n = lh5CompressToStream(in.data(), in.size(), work.data(), work.size(), out);
  EXPECT_EQ(n, out.bytes().size());
  return out.bytes();
}

std::vector<Byte> unpack(const std::vector<Byte>& packed, std::size_t size, bool* ok = nullptr) {
  std::vector<Byte> out(size);
  const Byte r = lh5Decompress(packed.data(), packed.size(), out.data(), size);
  if (ok != nullptr)
    *ok = r == 0;
  else
    EXPECT_EQ(r, 0);
  return out;
}

// Reads the stream back bit by bit, most significant bit first.
struct BitReader {
  const std::vector<Byte>& b;
  std::size_t pos = 0;
  Cardinal get(Integer n) {
    Cardinal v = 0;
    for (Integer i = 0; i < n; ++i, ++pos) v = v << 1 | ((b[pos / 8] >> (7 - pos % 8)) & 1u);
    return v;
  }
};

TEST(Lh5, EmptyInputIsEightZeroBytes) {
  const std::vector<Byte> p = pack({});
  EXPECT_EQ(p, std::vector<Byte>(8, 0));
  Byte* buf = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(lh5Compress(nullptr, 0, &buf, &size), 8u);
  std::free(buf);
}

TEST(Lh5, ZerosBecomeOneLiteralThenLongestMatchesAtPositionZero) {
  const std::vector<Byte> zeros(4096, 0);
  const std::vector<Byte> p = pack(zeros);
  EXPECT_EQ(unpack(p, zeros.size()), zeros);
  // The block head: N codes = 1 literal + ceil(4095 / 255) matches = 1 + 17 (16 of 255, one of 15).
  BitReader r{p};
  EXPECT_EQ(r.get(16), 18u);
  EXPECT_LT(p.size(), 40u);
}

TEST(Lh5, RandomRoundTripsOfManyShapes) {
  Rng rng{777};
  const std::size_t sizes[] = {1, 2, 3, 17, 255, 256, 2047, 2048, 2049, 9000, 70000, 300000};
  for (std::size_t n : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<Byte> in(n);
      for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
          case 0:
            in[i] = Byte(rng());
            break;  // incompressible
          case 1:
            in[i] = Byte(rng() % 4);
            break;  // few symbols
          case 2:
            in[i] = i >= 300 && rng() % 8 ? in[i - 300 + rng() % 3] : Byte(rng());
            break;
          default:
            in[i] = Byte((i / 7) % 13);
            break;  // long repeats
        }
      }
      ASSERT_EQ(unpack(pack(in), n), in) << n << " kind " << kind;
    }
  }
}

TEST(Lh5, BufferModeGrowsInStepsOf4096) {
  std::vector<Byte> in(50000);
  Rng rng{5};
  for (auto& b : in) b = Byte(rng());
  std::size_t size = 16;
  Byte* buf = static_cast<Byte*>(std::malloc(size));
  const Cardinal n = lh5Compress(in.data(), in.size(), &buf, &size);
  ASSERT_GT(n, 16u);
  EXPECT_EQ((size - 16) % 4096, 0u);
  EXPECT_GE(size, n);
  std::vector<Byte> packed(buf, buf + n);
  std::free(buf);
  EXPECT_EQ(unpack(packed, in.size()), in);
}

TEST(Lh5, MalformedStreamsFail) {
  std::vector<Byte> in(20000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = Byte((i * 31) ^ (i >> 5));
  const std::vector<Byte> p = pack(in);
  bool ok = true;
  // Truncated anywhere: never a read past the packed bytes, always a failure.
  for (std::size_t cut :
       {std::size_t(0), std::size_t(1), std::size_t(2), p.size() / 2, p.size() - 8}) {
    std::vector<Byte> t(p.begin(), p.begin() + std::ptrdiff_t(cut));
    unpack(t, in.size(), &ok);
    EXPECT_FALSE(ok) << cut;
  }
  // An incomplete code set: two literal codes of length 1 and 2 only (block of 1 code).
  //   N=1 | T: n=0, sym=0 (5+5) -> no wait: encode the C lengths through a single-symbol T code
  //   of symbol 3 (length 1 codes) ... simplest: a P/T list whose lengths do not fill the space.
  {
    // N = 1; T list: count 3, lengths 1, 1, 1 (over-full), special zeros 0.
    std::vector<Byte> bad = {0x00, 0x01, 0b00011'001, 0b001'001'00, 0, 0, 0, 0};
    unpack(bad, 10, &ok);
    EXPECT_FALSE(ok);
    // T list: count 2, lengths 1 and 0 ... a single code of length 1 is incomplete.
    std::vector<Byte> bad2 = {0x00, 0x01, 0b00010'001, 0b000'00000, 0, 0, 0, 0};
    unpack(bad2, 10, &ok);
    EXPECT_FALSE(ok);
  }
  // A match crossing the unpacked size fails; stopping before it succeeds.
  const std::vector<Byte> zeros(1000, 0);
  const std::vector<Byte> pz = pack(zeros);
  unpack(pz, 1, &ok);
  EXPECT_TRUE(ok);
  unpack(pz, 100, &ok);
  EXPECT_FALSE(ok);
  // Flipping bytes never crashes (the fuzz target does this at scale).
  Rng rng{99};
  for (int i = 0; i < 200; ++i) {
    std::vector<Byte> q = p;
    q[rng() % q.size()] ^= Byte(1 + rng() % 255);
    unpack(q, in.size(), &ok);
  }
}

TEST(Lh5, AShortWriteFailsTheStreamEncoder) {
  std::vector<Byte> in(100000);
  Rng rng{3};
  for (auto& b : in) b = Byte(rng());
  TMemoryStream full(1000);
  std::vector<Byte> work(4096);
  EXPECT_EQ(lh5CompressToStream(in.data(), in.size(), work.data(), work.size(), full), 0u);
}

}  // namespace
}  // namespace vg
