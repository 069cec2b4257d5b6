#include "codec/lh5.h"
#include "support/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <vector>

namespace vg {
namespace {

using test::Rng;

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

// The items of a packed stream, read back with a canonical-code reader of the test's own:
// literals (length 0, the byte as value) and matches (length 3..255, the position value).
struct Item {
  Integer len;
  Cardinal value;
};

class ItemReader {
 public:
  explicit ItemReader(const std::vector<Byte>& p) : m_bits{p} {}

  std::vector<Item> items(std::size_t unpacked) {
    std::vector<Item> out;
    std::size_t produced = 0;
    while (produced < unpacked) {
      const Cardinal n = m_bits.get(16);
      Code t = lengthList(kLh5NT, kLh5TBit, 3);
      Code c = literalLengths(t);
      Code pc = lengthList(kLh5NP, kLh5PBit, -1);
      for (Cardinal i = 0; i < n; ++i) {
        const Integer sym = decode(c);
        if (sym < 256) {
          out.push_back({0, Cardinal(sym)});
          ++produced;
          continue;
        }
        const Integer bits = decode(pc);
        const Cardinal value = bits == 0 ? 0 : (1u << (bits - 1)) | m_bits.get(bits - 1);
        out.push_back({sym - 256 + kLh5Threshold, value});
        produced += std::size_t(sym - 256 + kLh5Threshold);
      }
    }
    return out;
  }

 private:
  // Code lengths by symbol, or the only symbol (a code of no bits).
  struct Code {
    std::vector<Integer> len;
    Integer only = -1;
  };

  Code lengthList(Integer size, Integer countBits, Integer special) {
    Code code;
    code.len.assign(std::size_t(size), 0);
    const Integer n = Integer(m_bits.get(countBits));
    if (n == 0) {
      code.only = Integer(m_bits.get(countBits));
      return code;
    }
    for (Integer i = 0; i < n;) {
      Integer k = Integer(m_bits.get(3));
      if (k == 7)
        while (m_bits.get(1) == 1) ++k;
      code.len[std::size_t(i++)] = k;
      if (i == special) i += Integer(m_bits.get(2));
    }
    return code;
  }

  Code literalLengths(const Code& t) {
    Code code;
    code.len.assign(kLh5NC, 0);
    const Integer n = Integer(m_bits.get(kLh5CBit));
    if (n == 0) {
      code.only = Integer(m_bits.get(kLh5CBit));
      return code;
    }
    for (Integer i = 0; i < n;) {
      const Integer k = decode(t);
      if (k == 0)
        ++i;
      else if (k == 1)
        i += 3 + Integer(m_bits.get(4));
      else if (k == 2)
        i += 20 + Integer(m_bits.get(kLh5CBit));
      else
        code.len[std::size_t(i++)] = k - 2;
    }
    return code;
  }

  // Canonical codes: by length, then by symbol, consecutive numbers.
  Integer decode(const Code& code) {
    if (code.only >= 0) return code.only;
    Cardinal v = 0, first = 0;
    for (Integer l = 1; l <= 16; ++l) {
      v = v << 1 | m_bits.get(1);
      std::vector<Integer> symbols;
      for (std::size_t s = 0; s < code.len.size(); ++s)
        if (code.len[s] == l) symbols.push_back(Integer(s));
      if (v - first < symbols.size()) return symbols[v - first];
      first = (first + Cardinal(symbols.size())) << 1;
    }
    ADD_FAILURE() << "no code";
    return 0;
  }

  BitReader m_bits;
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

// Near the end of the input a match is measured on past the end, into what the encoder's text
// window holds there, and only then cut to the input: of two earlier copies of the last bytes,
// the one the window continues longer is named, even when a more recent copy is as long within
// the input. The window holds spaces past the end of a first load, and after the window has
// slid, the bytes of the load before.
TEST(Lh5, AMatchCutByTheEndNamesTheCopyTheWindowContinues) {
  struct Case {
    const char* what;
    std::vector<Byte> in;
    Cardinal value;  // the last match's position value: its distance - 1
  };
  std::vector<Case> cases;
  {
    const char text[] = "abcd  abcdeabcd";  // "abcd" at 0 goes on with spaces, at 6 with 'e'
    cases.push_back({"spaces", std::vector<Byte>(text, text + 15), 11 - 0 - 1});
  }
  {
    // 2100 bytes: the window slid at 1793, so past the end it holds the input from 52 on.
    std::vector<Byte> in(2100);
    Rng rng{42};
    for (auto& b : in) b = Byte(128 + rng() % 128);
    auto put = [&](std::size_t at, const char* t) {
      std::memcpy(in.data() + at, t, std::strlen(t));
    };
    put(52, "qrstuv");
    put(1000, "WXYZqrs");
    put(1500, "WXYZ!");
    put(2096, "WXYZ");
    cases.push_back({"after a slide", in, 2096 - 1000 - 1});
  }
  for (const Case& c : cases) {
    const std::vector<Byte> p = pack(c.in);
    EXPECT_EQ(unpack(p, c.in.size()), c.in) << c.what;
    const std::vector<Item> items = ItemReader(p).items(c.in.size());
    ASSERT_FALSE(items.empty()) << c.what;
    EXPECT_EQ(items.back().len, 4) << c.what;
    EXPECT_EQ(items.back().value, c.value) << c.what;
  }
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

// Packs in with the fast and the plain encoder into packed; whether both succeed alike.
bool packedAlike(const std::vector<Byte>& in, std::vector<Byte>& packed) {
  Byte* a = nullptr;
  Byte* b = nullptr;
  std::size_t sa = 0, sb = 0;
  const Cardinal na = lh5Compress(in.data(), in.size(), &a, &sa);
  const Cardinal nb = lh5CompressPlain(in.data(), in.size(), &b, &sb);
  const bool same = na > 0 && na == nb && std::memcmp(a, b, na) == 0;
  packed.assign(a, a + na);
  std::free(a);
  std::free(b);
  return same;
}

// The fast encoder and decoder against their plain forms: the same packed bytes for every
// input shape, and the same verdict and output for every stream, valid or damaged.
TEST(Lh5, FastFormsAgreeWithThePlainOnes) {
  Rng rng{2024};
  const std::size_t sizes[] = {0, 1, 3, 8, 9, 255, 258, 2047, 2049, 4100, 33000, 200000};
  for (std::size_t n : sizes) {
    for (int kind = 0; kind < 5; ++kind) {
      std::vector<Byte> in(n);
      for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
          case 0:
            in[i] = Byte(rng());
            break;
          case 1:
            in[i] = Byte(rng() % 3);
            break;
          case 2:  // copies from up to the whole window back, lengths around 8 and 255
            in[i] = i >= 2048 && rng() % 16 ? in[i - 1 - rng() % (i % 3 ? 2048 : 7)] : Byte(rng());
            break;
          case 3:  // one byte run, then a short period
            in[i] = i < n / 2 ? Byte(7) : Byte("abcab"[i % 5]);
            break;
          default:  // long repeats of a 45-byte text with rare changes
            in[i] = i % 997 == 0 ? Byte(rng())
                                 : Byte("the quick brown fox jumps over the lazy dog; "[i % 45]);
            break;
        }
      }
      std::vector<Byte> packed;
      ASSERT_TRUE(packedAlike(in, packed)) << n << " kind " << kind;
      // Valid, then damaged: a flipped byte, a cut, a wrong unpacked size.
      for (int variant = 0; variant < 8; ++variant) {
        std::vector<Byte> q = packed;
        std::size_t outSize = n;
        if (variant >= 1 && variant <= 4) q[rng() % q.size()] ^= Byte(1 + rng() % 255);
        if (variant == 5) q.resize(q.size() - std::min<std::size_t>(q.size(), 1 + rng() % 4));
        if (variant == 6) outSize = n + 1 + rng() % 3000;
        if (variant == 7) outSize = n / 2;
        std::vector<Byte> fa(outSize, 0xEE), fb(outSize, 0xEE);
        const Byte ra = lh5Decompress(q.data(), q.size(), fa.data(), outSize);
        const Byte rb = lh5DecompressPlain(q.data(), q.size(), fb.data(), outSize);
        ASSERT_EQ(ra, rb) << n << " kind " << kind << " variant " << variant;
        if (ra == 0) {
          ASSERT_EQ(fa, fb) << n << " kind " << kind << " variant " << variant;
        }
        if (variant == 0) {
          EXPECT_TRUE(ra == 0 && fa == in) << n << " kind " << kind;
        }
      }
    }
  }
}

// Inputs made of runs of equal bytes, where the fast encoder's search passes over whole runs:
// mask-like rows (empty, an anti-aliased edge, full, an edge, empty) of many widths, and runs
// of lengths near the match and window limits in few byte values, hash-colliding ones among
// them (32, 64 and 96 before two zeros share the hash of three zeros). The packed bytes equal
// the plain encoder's, at sizes up to 1 MiB, and every decoder gives the input back.
TEST(Lh5, FastEncoderAgreesWithThePlainOneOverRuns) {
  Rng rng{4711};
  const Byte values[] = {0, 255, 32, 64, 96, 1, 128};
  const std::size_t runLengths[] = {1,   2,   3,   4,    5,    253,  254,  255,  256,
                                    257, 258, 511, 2045, 2046, 2047, 2048, 2049, 2050};
  const std::size_t sizes[] = {0, 1, 5, 300, 4096, 65537, 262144, 1u << 20};
  for (std::size_t n : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      if (n > 300000 && kind != 1) continue;  // the plain search takes seconds there
      std::vector<Byte> in;
      in.reserve(n);
      if (kind == 0) {  // mask rows
        const std::size_t w = 100 + rng() % 4000;
        for (std::size_t y = 0; in.size() < n; ++y) {
          const std::size_t mid = w / 2 + rng() % 7, half = (w / 3) + rng() % 40;
          for (std::size_t x = 0; x < w && in.size() < n; ++x) {
            const std::size_t d = x > mid ? x - mid : mid - x;
            in.push_back(d + 1 < half ? 255 : d > half + 1 ? 0 : Byte(rng() % 8 * 32));
          }
        }
      } else {
        while (in.size() < n) {
          std::size_t len = kind == 1   ? runLengths[rng() % std::size(runLengths)]
                            : kind == 2 ? 1 + rng() % 600
                                        : 1 + rng() % 6;
          const Byte v = values[rng() % (kind == 3 ? 3 : std::size(values))];
          len = std::min(len, n - in.size());
          in.insert(in.end(), len, v);
        }
      }
      std::vector<Byte> packed;
      EXPECT_TRUE(packedAlike(in, packed)) << n << " kind " << kind;
      // Unpacked by the fast, the plain and the piecewise decoder (pieces of odd sizes).
      std::vector<Byte> fast(n, 0xEE), plain(n, 0xEE), pieces;
      EXPECT_EQ(lh5Decompress(packed.data(), packed.size(), fast.data(), n), 0);
      EXPECT_EQ(lh5DecompressPlain(packed.data(), packed.size(), plain.data(), n), 0);
      TLh5Reader reader(packed.data(), packed.size(), n);
      while (pieces.size() < n) {
        const std::size_t k = std::min<std::size_t>(n - pieces.size(), 1 + rng() % kLh5ReadPiece);
        const Byte* p = reader.next(k);
        pieces.insert(pieces.end(), p, p + k);
      }
      EXPECT_FALSE(reader.failed());
      EXPECT_TRUE(fast == in && plain == in && pieces == in) << n << " kind " << kind;
    }
  }
}

// Runs that reach the end of the input, at every distance of the last search from the end
// about the longest match: the encoder reads nothing past the input (each input is a buffer
// of exactly its size, so the address sanitizer sees any read beyond it) and the round trip
// holds.
TEST(Lh5, RunsReachingTheEndReadNothingPastIt) {
  for (std::size_t n = 240; n <= 1300; ++n) {
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<Byte> in(n, Byte(0x61));
      if (kind == 1) in[0] = 0x62;
      in.shrink_to_fit();
      const std::vector<Byte> packed = pack(in);
      bool ok = false;
      EXPECT_EQ(unpack(packed, n, &ok), in) << n << " kind " << kind;
      EXPECT_TRUE(ok) << n << " kind " << kind;
    }
  }
}

// Streams ending right at the look-ahead's slack: the packed bytes with up to four bytes cut
// or zero bytes added, decoded with the fast and the plain decoder alike.
TEST(Lh5, LookAheadSlackIsTheSameForBothDecoders) {
  for (std::size_t n : {std::size_t(1), std::size_t(40), std::size_t(5000)}) {
    std::vector<Byte> in(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = Byte((i * 7) ^ (i >> 3));
    const std::vector<Byte> p = pack(in);
    for (int d = -6; d <= 3; ++d) {
      std::vector<Byte> q = p;
      if (d < 0)
        q.resize(q.size() - std::min<std::size_t>(q.size(), std::size_t(-d)));
      else
        q.resize(q.size() + std::size_t(d), 0);
      std::vector<Byte> fa(n), fb(n);
      const Byte ra = lh5Decompress(q.data(), q.size(), fa.data(), n);
      const Byte rb = lh5DecompressPlain(q.data(), q.size(), fb.data(), n);
      EXPECT_EQ(ra, rb) << n << " " << d;
      // A cut stream may still decode within the slack, to other bytes; both alike.
      if (ra == 0) {
        EXPECT_EQ(fa, fb) << n << " " << d;
        if (d >= 0) {
          EXPECT_EQ(fa, in) << n << " " << d;
        }
      }
      if (d >= 0) {
        EXPECT_EQ(ra, 0) << n << " " << d;
      }
    }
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
