#include "brush/shapeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "brush/dabDriver.h"
#include "core/penPixel.h"
#include "core/TrueCnvs.h"
#include "core/blocks.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"
#include "support/rounds.h"
#include "support/pixelValues.h"
#include "support/rects.h"

namespace vg {
namespace {

// ---------------------------------------------------------------------------------------
// Helpers

TShapeRenderParam dab(Single x, Single y, Single diameter, Single hardness = 1.0f,
                      Byte opacity = 255, Single roundness = 1.0f, Single degrees = 0.0f,
                      bool antiAlias = true) {
  TShapeRenderParam p{};
  p.x = x;
  p.y = y;
  p.diameter = diameter;
  p.roundness = roundness;
  p.radian = static_cast<Single>(degrees * std::numbers::pi / 180.0);
  p.radsin = std::sin(p.radian);
  p.radcos = std::cos(p.radian);
  p.hardness = hardness;
  p.opacity = opacity;
  p.antiAlias = antiAlias;
  p.color.setWord(0xFF0000FFu);
  return p;
}

using test::bytesOf;

Cardinal sumOf(const TChannel& ch) {
  Cardinal s = 0;
  for (Byte b : bytesOf(ch)) s += b;
  return s;
}

using test::isEmpty;

// A sparse 8-bit mask over the block base, as the layer mask channel keeps it: blocks are
// either one value or committed memory with rows top-down.
class TestMask : public CBlockImage {
 public:
  TestMask(Integer w, Integer h, Integer edge) : CBlockImage(w, h, 1, edge) {
    enable = createBlocks();
  }
  ~TestMask() override { freeBlocks(); }
  bool initBlock(psBlockPack) override { return true; }
  void* seekBlockPixel(Integer x, Integer y, bool need) override {
    psBlockPack p = seekBlock(x, y, need);
    if (p == nullptr || !p->commit) return nullptr;
    return static_cast<PByte>(p->vAddr) + (y & BLOCK_UNIT_MASK) * BLOCK_UNIT +
           (x & BLOCK_UNIT_MASK);
  }
  psBlockPack seekBlock(Integer x, Integer y, bool need) override {
    return seekBlockBP(Integer(Cardinal(x) >> BLOCK_SHIFT), Integer(Cardinal(y) >> BLOCK_SHIFT),
                       need);
  }
  void fillUniform(Cardinal v) {
    for (Integer i = 0; i < getBlockCount(); ++i) getBlockBase()[i].bgCol.setWord(v);
  }
  void setPixel(Integer x, Integer y, Byte v) {
    psBlockPack p = seekBlock(x, y, false);
    if (!p->commit) {
      commitBlock(p);
      std::memset(p->vAddr, Byte(p->bgCol.word()), p->vLength);
    }
    *static_cast<PByte>(seekBlockPixel(x, y, false)) = v;
  }
};

class ShapeRendererTest : public ::testing::Test {};

// ---------------------------------------------------------------------------------------
// Tables

TEST(ShapeTables, DistanceEntries) {
  struct Case {
    Integer u, v;
    Word want;
  };
  for (const Case c : {Case{0, 0, 0},
                       {3, 4, 5},
                       {1, 1, 1},
                       {1024, 0, 1024},
                       {0, 1024, 1024},
                       {1024, 1024, 1024},
                       {724, 724, 1023},
                       {725, 725, 1024},
                       {600, 800, 1000}}) {
    EXPECT_EQ(shapeDistance(c.u, c.v), c.want) << c.u << "," << c.v;
    EXPECT_EQ(shapeDistanceTable()[c.v * kShapeTableSize + c.u], c.want);
  }
}

TEST(ShapeTables, FalloffWorkedValues) {
  struct Case {
    Integer h, d;
    Word want;
  };
  // Halfway between the hardness index and the rim the logistic curve gives 8709.
  for (const Case c : {Case{0, 512, 8709},
                       {512, 768, 8709},
                       {0, 0, 65535},
                       {0, 1024, 0},
                       {512, 1024, 0},
                       {1023, 1023, 65535},
                       {1023, 1024, 0},
                       {1024, 0, 65535},
                       {1024, 1024, 65535}}) {
    EXPECT_EQ(shapeFalloff(c.h, c.d), c.want) << c.h << "," << c.d;
  }
}

TEST(ShapeTables, FalloffRowsAreFullInsideAndNeverRise) {
  const Word* t = shapeFalloffTable();
  for (Integer h = 0; h < kShapeTableSize; ++h) {
    const Word* row = t + h * kShapeTableSize;
    for (Integer d = 0; d <= std::min(h, kShapeTableRim); ++d)
      ASSERT_EQ(row[d], 65535) << h << "," << d;
    for (Integer d = 1; d < kShapeTableSize; ++d) ASSERT_LE(row[d], row[d - 1]) << h << "," << d;
  }
}

TEST(ShapeTables, FalloffRowsAreZeroBytesFromTheirZeroDistance) {
  for (Integer h = 0; h <= kShapeTableRim; ++h) {
    const Integer z = shapeFalloffZeroFrom(h);
    for (Integer d = z; d <= kShapeTableRim; ++d) {
      ASSERT_EQ(shapeFalloff(h, d) >> 8, 0) << h;
    }
    if (z > 0) {
      ASSERT_NE(shapeFalloff(h, z - 1) >> 8, 0) << h;
    }
  }
  EXPECT_EQ(shapeFalloffZeroFrom(kShapeTableRim), kShapeTableSize);
  EXPECT_LT(shapeFalloffZeroFrom(0), 1000);
}

TEST(ShapeTables, CheckedLookupsClampTheirIndices) {
  EXPECT_EQ(shapeFalloff(-5, 512), shapeFalloff(0, 512));
  EXPECT_EQ(shapeFalloff(5000, 3), 65535);
  EXPECT_EQ(shapeDistance(-3, 4000), shapeDistance(0, 1024));
}

// ---------------------------------------------------------------------------------------
// Fast kernels against their references

TEST(ShapeKernels, SseSpansMatchTheReferenceBitForBit) {
  std::uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return Single(seed >> 8) / Single(1 << 24);
  };
  for (int n = 0; n < test::rounds(4000); ++n) {
    const Single R = 0.05f + rnd() * 300.0f, q = 0.01f + rnd(), ang = rnd() * 7.0f;
    const Single c = std::cos(ang), s = std::sin(ang), Rr = R * q;
    const Single R2 = R * R, Rr2 = Rr * Rr;
    const Single C = c * c / R2 + s * s / Rr2, B = 2.0f * s * c * (Rr2 - R2) / (R2 * Rr2);
    const Single E = s * s / R2 + c * c / Rr2;
    const Single x = rnd() * 2000.0f - 500.0f, base = (rnd() * 2.0f - 1.0f) * R * 1.2f;
    TEllipseSpans a, b;
    ellipseSpansRef(B, C, E, x, base, a);
    ellipseSpans(B, C, E, x, base, b);
    for (int k = 0; k < 16; ++k) {
      ASSERT_EQ(a.crosses[k], b.crosses[k]) << n << " " << k;
      if (!a.crosses[k]) continue;
      ASSERT_EQ(a.xl[k], b.xl[k]) << n << " " << k;
      ASSERT_EQ(a.xr[k], b.xr[k]) << n << " " << k;
    }
  }
}

TEST(ShapeKernels, SseCoverageMatchesTheReference) {
  std::uint32_t seed = 99;
  auto rnd = [&](int m) {
    seed = seed * 1664525u + 1013904223u;
    return Integer((seed >> 8) % Cardinal(m));
  };
  const Integer miss = 1 << 28;
  for (int n = 0; n < test::rounds(20000); ++n) {
    Integer L[16], R[16];
    const Integer centre = 64 + rnd(4000);
    for (int k = 0; k < 16; ++k) {
      if (rnd(5) == 0) {
        L[k] = R[k] = miss;
      } else {
        L[k] = centre - rnd(80);
        R[k] = L[k] + rnd(160);
      }
    }
    const Integer c16 = (centre / 16 + rnd(12) - 6) * 16;
    const Cardinal want = subRowCoverageRef(L, R, c16);
    ASSERT_LE(want, 256u);
    ASSERT_EQ(subRowCoverage(L, R, c16), want) << n;
  }
  // The extremes: every sub-row through the whole column, and none at all.
  Integer full[16], none[16];
  for (int k = 0; k < 16; ++k) {
    full[k] = 0;
    none[k] = miss;
  }
  Integer wide[16];
  for (int k = 0; k < 16; ++k) wide[k] = 1 << 20;
  EXPECT_EQ(subRowCoverage(full, wide, 160), 256u);
  EXPECT_EQ(subRowCoverage(none, none, 160), 0u);
}

// A small deterministic generator for the kernel tests.
struct Lcg {
  std::uint32_t s;
  std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
  Integer below(Integer m) { return Integer((next() >> 8) % Cardinal(m)); }
  Single unit() { return Single(next() >> 8) / Single(1 << 24); }
};

TEST(ShapeKernels, SquareRootDistanceMatchesTheTableEverywhere) {
  // Every (u, v) cell of the table, with random sub-unit bits and signs, under three
  // hardness rows: the square root must give the table's distance in each.
  Lcg g{7};
  for (Integer h : {0, 517, 1023}) {
    for (Integer v = 0; v <= kShapeTableRim; ++v) {
      for (Integer u = 0; u <= kShapeTableRim; ++u) {
        const std::int64_t U = (std::int64_t(u) << 16 | g.below(65536)) * (g.below(2) ? -1 : 1);
        const std::int64_t V = (std::int64_t(v) << 16 | g.below(65536)) * (g.below(2) ? -1 : 1);
        ASSERT_EQ(falloffAt(h, U, V), falloffAtRef(h, U, V)) << h << " " << u << " " << v;
      }
    }
  }
  // Beyond the rim, and far beyond 32 bits.
  const std::int64_t far = std::int64_t(1) << 40;
  EXPECT_EQ(falloffAt(0, far, -far), falloffAtRef(0, far, -far));
  EXPECT_EQ(falloffAt(0, 1100 << 16, 0), 0u);
}

TEST(ShapeKernels, FalloffRunsMatchTheReference) {
  Lcg g{2024};
  for (int n = 0; n < test::rounds(20000); ++n) {
    const Integer h = g.below(1025);
    // Mostly in the table's reach, sometimes past the 32-bit lanes (the fallback).
    const std::int64_t scale = g.below(10) == 0 ? (std::int64_t(1) << 33) : (std::int64_t(1) << 27);
    const std::int64_t U = std::int64_t((g.unit() * 2 - 1) * Single(scale));
    const std::int64_t V = std::int64_t((g.unit() * 2 - 1) * Single(scale));
    const std::int64_t dU = std::int64_t((g.unit() * 2 - 1) * Single(scale >> 4));
    const std::int64_t dV = std::int64_t((g.unit() * 2 - 1) * Single(scale >> 4));
    Byte a[kFalloffRun], b[kFalloffRun];
    falloffRunRef(h, U, V, dU, dV, a);
    falloffRun(h, U, V, dU, dV, b);
    ASSERT_EQ(std::memcmp(a, b, kFalloffRun), 0) << n;
    // Both vector forms, whichever falloffRun took.
    const Word* row = shapeFalloffTable() + std::size_t(h) * kShapeTableSize;
    falloffRunRowSSE2(row, U, V, dU, dV, b);
    ASSERT_EQ(std::memcmp(a, b, kFalloffRun), 0) << "SSE2 " << n;
    if (vtcrows::avx2Available()) {
      falloffRunRowAVX2(row, U, V, dU, dV, b);
      ASSERT_EQ(std::memcmp(a, b, kFalloffRun), 0) << "AVX2 " << n;
    }
    // The first full byte and the weights of the run.
    Integer full = kFalloffRun;
    for (Integer k = kFalloffRun - 1; k >= 0; --k)
      if (a[k] == 255) full = k;
    ASSERT_EQ(firstFullFalloff(a), full);
    Integer last = -1;
    for (Integer k = 0; k < kFalloffRun; ++k)
      if (a[k] == 255) last = k;
    ASSERT_EQ(lastFullFalloff(a), last);
    // Opacity 0 and 1 make all-zero weight runs (the fast form says so).
    const Byte o = Byte(g.below(4) == 0 ? g.below(2) : g.below(256));
    Byte wa[kFalloffRun], wb[kFalloffRun];
    falloffWeightsRef(a, o, wa);
    const unsigned nonZero = falloffWeights(a, o, wb);
    ASSERT_EQ(std::memcmp(wa, wb, kFalloffRun), 0) << n;
    for (Integer k = 0; k < kFalloffRun; ++k) ASSERT_EQ((nonZero >> k) & 1, wa[k] != 0u) << n;
  }
}

// The full bytes and the weight span of rows of 1 to 64 fall-off bytes, against a plain scan:
// rows with and without full bytes and zero weights at either end, with other bytes past them.
TEST(ShapeKernels, FullFalloffAndWeightSpansOverRows) {
  Lcg g{65};
  for (int n = 0; n < test::rounds(20000); ++n) {
    const Integer len = 1 + g.below(kFalloffRowMax);
    alignas(16) Byte f[kFalloffRowMax + 16];
    for (Byte& b : f) {
      const Integer kind = g.below(8);
      b = Byte(kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 ? g.below(2) : g.below(256));
    }
    if (g.below(3) == 0) std::fill(f, f + len, Byte(g.below(2)));  // no full byte at all
    const Integer first = Integer(std::find(f, f + len, Byte(255)) - f);
    Integer last = -1;
    for (Integer k = 0; k < len; ++k)
      if (f[k] == 255) last = k;
    ASSERT_EQ(firstFullFalloff(f, len), first) << n;
    ASSERT_EQ(lastFullFalloff(f, len), last) << n;
    const Byte o = Byte(g.below(4) == 0 ? g.below(3) : g.below(256));
    alignas(16) Byte wa[kFalloffRowMax + 16], wb[kFalloffRowMax + 16];
    Integer fa, la, fb, lb;
    falloffWeightSpanRef(f, o, wa, len, fa, la);
    falloffWeightSpan(f, o, wb, len, fb, lb);
    ASSERT_EQ(fa, fb) << n;
    ASSERT_EQ(la, lb) << n;
    ASSERT_EQ(std::memcmp(wa, wb, std::size_t(len)), 0) << n;
  }
}

// Weights under a mask row: random weights and masks (with runs of 0 and 255) of every length
// up to a core chunk, the packed forms against the plain ones, and whether any weight is left.
TEST(ShapeKernels, MaskWeightsMatchTheReference) {
  Lcg g{77};
  for (int n = 0; n < test::rounds(20000); ++n) {
    const Integer len = g.below(kFalloffRowMax + 1);
    Byte w[kFalloffRowMax], m[kFalloffRowMax];
    const Integer kind = g.below(4);
    for (Integer k = 0; k < len; ++k) {
      w[k] = Byte(g.below(256));
      m[k] = Byte(kind == 0 ? 0 : kind == 1 ? 255 * g.below(2) : g.below(256));
    }
    Byte wa[kFalloffRowMax], wb[kFalloffRowMax];
    std::memcpy(wa, w, sizeof w);
    std::memcpy(wb, w, sizeof w);
    ASSERT_EQ(maskWeights(wb, m, len), maskWeightsRef(wa, m, len)) << n;
    ASSERT_EQ(std::memcmp(wa, wb, std::size_t(len)), 0) << n;
    const Byte c = w[0];
    ASSERT_EQ(constMaskWeights(wb, c, m, len), constMaskWeightsRef(wa, c, m, len)) << n;
    ASSERT_EQ(std::memcmp(wa, wb, std::size_t(len)), 0) << n;
  }
}

// Two sub-row ends agree: the crossing range and the bounds of the full columns, and where the
// range is not empty the rest.
bool sameEnds(const TSubRowEnds& a, const TSubRowEnds& b) {
  if (a.first != b.first || a.last != b.last || a.maxL != b.maxL || a.minR != b.minR) return false;
  return a.last < a.first ||
         (a.minL == b.minL && a.maxR == b.maxR && std::memcmp(a.L, b.L, sizeof a.L) == 0 &&
          std::memcmp(a.R, b.R, sizeof a.R) == 0);
}

TEST(ShapeKernels, SseSubRowEndsMatchTheReference) {
  Lcg g{31};
  for (int n = 0; n < test::rounds(20000); ++n) {
    TEllipseSpans sp;
    const Single centre = g.unit() * 3000.0f;
    for (int k = 0; k < 16; ++k) {
      sp.crosses[k] = g.below(4) != 0;
      sp.xl[k] = centre - g.unit() * 400.0f;
      sp.xr[k] = sp.xl[k] + g.unit() * 800.0f;
      if (g.below(50) == 0) sp.xl[k] = -std::numeric_limits<Single>::infinity();
    }
    const Integer x0 = Integer(centre) - g.below(300), x1 = Integer(centre) + g.below(300) + 1;
    const Single lo = Single(std::max(x0, 0)) - 2.0f, hi = Single(x1) + 2.0f;
    const Integer origin16 = (std::max(x0, 0) - 4) * 16, miss = (x1 + 4) * 16 - origin16;
    TSubRowEnds a, b;
    subRowEndsRef(sp, lo, hi, origin16, miss, a);
    subRowEnds(sp, lo, hi, origin16, miss, b);
    ASSERT_TRUE(sameEnds(a, b)) << n;
  }
}

// The ends of a row straight from an ellipse's coefficients, against the spans and ends of the
// plain references: thin, turned, tiny and far-off ellipses, rows through, near and past them.
TEST(ShapeKernels, AvxEllipseEndsMatchTheReference) {
  if (!vtcrows::avx2Available()) GTEST_SKIP() << "no AVX2";
  Lcg g{77};
  for (int n = 0; n < test::rounds(20000); ++n) {
    const Single R = 0.05f + g.unit() * 300.0f, q = 0.01f + g.unit(), ang = g.unit() * 7.0f;
    const Single c = std::cos(ang), s = std::sin(ang), Rr = R * q;
    const Single R2 = R * R, Rr2 = Rr * Rr;
    const Single C = c * c / R2 + s * s / Rr2, B = 2.0f * s * c * (Rr2 - R2) / (R2 * Rr2);
    const Single E = s * s / R2 + c * c / Rr2;
    const Single x = g.unit() * 4000.0f - 500.0f, base = (g.unit() * 2.0f - 1.0f) * R * 1.2f;
    // The box, sometimes cut by the target's left edge or narrower than the dab.
    const Integer x0 = std::max(Integer(x - R) - Integer(g.below(3)), 0);
    const Integer x1 = std::max(Integer(x + R) + 1 - Integer(g.below(3)), x0 + 1);
    const Single lo = Single(x0) - 2.0f, hi = Single(x1) + 2.0f;
    const Integer origin16 = (x0 - 4) * 16, miss = (x1 + 4) * 16 - origin16;
    TEllipseSpans sp;
    ellipseSpansRef(B, C, E, x, base, sp);
    TSubRowEnds a, b;
    subRowEndsRef(sp, lo, hi, origin16, miss, a);
    ellipseEndsAVX2(B, C, E, x, base, lo, hi, origin16, miss, b);
    ASSERT_TRUE(sameEnds(a, b)) << n;
  }
}

// Fall-off rows of 8 to 64 pixels against the pixel-by-pixel reference: walks inside the
// 32-bit lanes, ones that leave them part-way (the SSE2 and single-pixel forms) and far ones.
TEST(ShapeKernels, FalloffRowsMatchTheReference) {
  Lcg g{4096};
  for (int n = 0; n < test::rounds(20000); ++n) {
    const Integer h = g.below(1025);
    const Word* row = shapeFalloffTable() + std::size_t(h) * kShapeTableSize;
    const Integer len = 8 * (1 + g.below(kFalloffRowMax / 8));
    const int kind = g.below(3);
    const std::int64_t scale = std::int64_t(1) << (kind == 0 ? 27 : kind == 1 ? 31 : 34);
    const std::int64_t U = std::int64_t((g.unit() * 2 - 1) * Single(scale));
    const std::int64_t V = std::int64_t((g.unit() * 2 - 1) * Single(scale));
    const std::int64_t dU = std::int64_t((g.unit() * 2 - 1) * Single(scale >> 4));
    const std::int64_t dV = std::int64_t((g.unit() * 2 - 1) * Single(scale >> 4));
    Byte a[kFalloffRowMax], b[kFalloffRowMax];
    falloffRowRef(row, U, V, dU, dV, len, a);
    falloffRow(row, U, V, dU, dV, len, b);
    ASSERT_EQ(std::memcmp(a, b, std::size_t(len)), 0) << n;
    if (kind == 0 && vtcrows::avx2Available()) {
      falloffRowAVX2(row, U, V, dU, dV, len, b);
      ASSERT_EQ(std::memcmp(a, b, std::size_t(len)), 0) << "AVX2 " << n;
    }
  }
}

TEST(ShapeKernels, ByteRowTableHoldsTheRenderersProcedures) {
  EXPECT_EQ(byteRowsIndex(Blend8Max), 0);
  EXPECT_EQ(byteRowsIndex(Blend8Mix), 1);
  const T8BitBlendProc other = [](PByte d, Byte v, Byte) { *d = v; };
  EXPECT_EQ(byteRowsIndex(other), -1);
}

TEST(ShapeKernels, RunPutsMatchThePixelByPixelPuts) {
  Lcg g{5};
  for (int n = 0; n < test::rounds(3000); ++n) {
    const Integer len = g.below(70);
    const Byte v = Byte(g.below(256));
    Byte w = Byte(g.below(256));
    if (n % 10 == 0) w = 0;
    if (n % 10 == 1) w = 255;
    std::vector<Byte> ws(std::size_t(len) + 1);
    for (Byte& x : ws) x = Byte(g.below(6) == 0 ? 255 * g.below(2) : g.below(256));
    std::vector<Byte> base(std::size_t(len) + 1);
    for (Byte& x : base) x = Byte(g.below(256));
    std::vector<sBGRA> px(std::size_t(len) + 1);
    for (sBGRA& x : px) x.setWord(g.next());
    const Cardinal col = g.next();

    auto bytes = [&](void (*fn)(PByte, Integer, Byte, Byte)) {
      std::vector<Byte> d = base;
      fn(d.data(), len, v, w);
      return d;
    };
    ASSERT_EQ(bytes(blend8MaxRun), bytes(blend8MaxRunRef)) << n;
    ASSERT_EQ(bytes(blend8MixRun), bytes(blend8MixRunRef)) << n;
    auto weighted = [&](void (*fn)(PByte, Byte, const Byte*, Integer)) {
      std::vector<Byte> d = base;
      fn(d.data(), v, ws.data(), len);
      return d;
    };
    ASSERT_EQ(weighted(blend8MaxWeights), weighted(blend8MaxWeightsRef)) << n;
    ASSERT_EQ(weighted(blend8MixWeights), weighted(blend8MixWeightsRef)) << n;
    // Every row of the byte-row table, packed and plain, against its procedure byte by byte.
    for (std::size_t r = 0; r < std::size(kByteRows); ++r) {
      std::vector<Byte> one = base, each = base;
      for (Integer k = 0; k < len; ++k) {
        kByteRows[r].pixel(&one[std::size_t(k)], v, w);
        kByteRows[r].pixel(&each[std::size_t(k)], v, ws[std::size_t(k)]);
      }
      ASSERT_EQ(bytes(kByteRows[r].run), one) << "row " << r << " n " << n;
      ASSERT_EQ(bytes(kByteRowsPlain[r].run), one) << "row " << r << " n " << n;
      ASSERT_EQ(weighted(kByteRows[r].weights), each) << "row " << r << " n " << n;
      ASSERT_EQ(weighted(kByteRowsPlain[r].weights), each) << "row " << r << " n " << n;
    }

    auto words = [](const std::vector<sBGRA>& p) {
      std::vector<Cardinal> out;
      for (const sBGRA& x : p) out.push_back(x.word());
      return out;
    };
    std::vector<sBGRA> a = px, b = px, c = px, d = px, e = px;
    vtcrows::stdRowConst(a.data(), col, len, w);
    vtcrows::stdRowConstPlain(b.data(), col, len, w);
    ASSERT_EQ(words(a), words(b)) << n;
    vtcrows::stdRowConstWeights(c.data(), col, ws.data(), len);
    vtcrows::stdRowConstWeightsPlain(d.data(), col, ws.data(), len);
    ASSERT_EQ(words(c), words(d)) << n;
    for (Integer k = 0; k < len; ++k)
      putPixelStdInline(&e[std::size_t(k)], col, ws[std::size_t(k)]);
    ASSERT_EQ(words(e), words(d)) << n;
  }
}

// ---------------------------------------------------------------------------------------
// State

TEST_F(ShapeRendererTest, NewRendererAndVersionThresholds) {
  TShapeRenderer r;
  EXPECT_EQ(r.Version(), 2u);
  EXPECT_EQ(r.AntiThreshold(), 0u);
  EXPECT_EQ(r.RenderMode(), 0);
  EXPECT_EQ(r.DrawMode(), pdmBrush);
  EXPECT_EQ(r.BlendProc8(), &Blend8Max);
  EXPECT_TRUE(isEmpty(r.DrawRect()));

  struct Step {
    Cardinal version, threshold;
  };
  // Versions other than 0 and 2 keep whatever threshold the last of those set.
  for (const Step s : {Step{1, 0}, {0, 128}, {1, 128}, {7, 128}, {2, 0}, {1, 0}}) {
    r.SetVersion(s.version);
    EXPECT_EQ(r.Version(), s.version);
    EXPECT_EQ(r.AntiThreshold(), s.threshold) << "version " << s.version;
  }

  r.SetDrawMode(pdm1Channel);
  EXPECT_EQ(r.BlendProc8(), &Blend8Mix);
  r.SetDrawMode(pdmBrush);
  EXPECT_EQ(r.BlendProc8(), &Blend8Max);
}

// ---------------------------------------------------------------------------------------
// Dabs that draw nothing

TEST_F(ShapeRendererTest, DabsWithoutAreaOrOutsideTheTargetDrawNothing) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  const auto withDirection = [](TShapeRenderParam p, Single c, Single s) {
    p.radcos = c;
    p.radsin = s;
    return p;
  };
  struct Case {
    const char* what;
    TShapeRenderParam p;
  };
  // clang-format off
  const Case cases[] = {
      {"diameter 0", dab(16, 16, 0)},
      {"negative diameter", dab(16, 16, -8)},
      {"NaN diameter", dab(16, 16, nan)},
      {"roundness 0", dab(16, 16, 10, 1, 255, 0.0f)},
      {"negative roundness", dab(16, 16, 10, 1, 255, -0.5f)},
      {"wholly left of the target", dab(-30, 16, 10)},
      {"wholly below the target", dab(16, 60, 10)},
      {"NaN centre", dab(nan, 16, 10)},
      {"centre far away", dab(1e9f, -1e9f, 10)},
      // Geometry that is not finite (a pressure of inf or 3.4e38 with size following it).
      {"infinite diameter, soft", dab(16, 16, inf, 0.5f)},
      {"infinite diameter, hard", dab(16, 16, inf, 1.0f)},
      {"axes whose squares overflow", dab(16, 16, 3.4e38f, 0.0f)},
      {"axes whose squares overflow, oval", dab(16, 16, 3.4e38f, 0.0f, 255, 0.5f, 33.0f)},
      {"infinite centre", dab(inf, 16, 10)},
      {"NaN direction", withDirection(dab(16, 16, 10, 1, 255, 0.5f), nan, nan)},
      {"infinite direction", withDirection(dab(16, 16, 10, 1, 255, 0.5f), inf, 0.0f)},
  };
  // clang-format on
  for (const Case& c : cases) {
    TChannel ch(32, 32);
    TShapeRenderer r;
    r.SetTarget(&ch, nullptr);
    r.Rendering(c.p);
    EXPECT_EQ(sumOf(ch), 0u) << c.what;
    EXPECT_TRUE(isEmpty(r.DrawRect())) << c.what;
  }
}

TEST_F(ShapeRendererTest, MissingTargetDrawsNothing) {
  TShapeRenderer r;
  r.Rendering(dab(16, 16, 10));  // no targets at all
  EXPECT_TRUE(isEmpty(r.DrawRect()));
  TMTC img(32, 32);
  r.SetTarget(nullptr, &img);
  r.Rendering(dab(16, 16, 10));  // render mode 0 needs the 8-bit plane
  EXPECT_TRUE(isEmpty(r.DrawRect()));
}

// ---------------------------------------------------------------------------------------
// Elliptical dabs

TEST_F(ShapeRendererTest, HardDabIsFullInsideAndAntiAliasedAtTheRim) {
  TChannel ch(64, 64);
  TShapeRenderer r;
  r.SetTarget(&ch, nullptr);
  r.Rendering(dab(32, 32, 20, 1.0f, 200));
  EXPECT_EQ(r.DrawRect(), (TRect{22, 22, 42, 42}));
  EXPECT_EQ(r.RenderColor().word(), 255u);  // the 8-bit path puts 255

  int partial = 0;
  for (Integer y = 0; y < 64; ++y) {
    for (Integer x = 0; x < 64; ++x) {
      const double dist = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
      const Byte v = *ch.at(x, y);
      if (dist < 9.2)
        EXPECT_EQ(v, 200) << x << "," << y;
      else if (dist > 10.75)
        EXPECT_EQ(v, 0) << x << "," << y;
      else
        EXPECT_LE(v, 200);
      if (v > 0 && v < 200) ++partial;
    }
  }
  EXPECT_GT(partial, 40);  // a ring of anti-aliased pixels
  const double area = sumOf(ch) / 200.0;
  EXPECT_NEAR(area, std::numbers::pi * 100.0, 0.01 * std::numbers::pi * 100.0);
}

TEST_F(ShapeRendererTest, SoftDabReachesTwiceTheRadiusAndFallsOff) {
  TChannel ch(64, 64);
  TShapeRenderer r;
  r.SetTarget(&ch, nullptr);
  // Centre on a pixel corner: pixel (41, 31) then lies 10 pixels out along the axis (plus half
  // a pixel across), which is table distance 512 of an outer radius of 20.
  r.Rendering(dab(31.5f, 31.5f, 20, 0.0f, 255));
  EXPECT_EQ(r.DrawRect(), (TRect{11, 11, 52, 52}));
  EXPECT_EQ(*ch.at(41, 31), 8709 >> 8);
  // Along the row the density falls from the centre outwards.
  for (Integer x = 32; x < 51; ++x) EXPECT_GE(*ch.at(x, 31), *ch.at(x + 1, 31)) << x;
  EXPECT_GT(*ch.at(31, 31), 240);
  EXPECT_LT(*ch.at(50, 31), 3);
}

TEST_F(ShapeRendererTest, EightBitAndThirtyTwoBitPathsAgreeForAHardOpaqueDab) {
  // At opacity 255 with a hard edge both weight formulas reduce to (255 x coverage) >> 8,
  // and putPixelStd of red over black writes the weight into the red byte.
  for (const Single q : {1.0f, 0.4f}) {
    TChannel ch(48, 48);
    TMTC img(48, 48);
    img.fillAll(0x00000000u);
    TShapeRenderer r;
    r.SetTarget(&ch, &img);
    TShapeRenderParam p = dab(23.3f, 24.6f, 17.5f, 1.0f, 255, q, 30.0f);
    p.color.setWord(0x00FF0000u);
    r.Rendering(p);
    const TRect rect8 = r.DrawRect();
    r.SetRenderMode(1);
    r.Rendering(p);
    EXPECT_EQ(r.DrawRect(), rect8);
    for (Integer y = 0; y < 48; ++y) {
      for (Integer x = 0; x < 48; ++x) {
        const sBGRA px = *img.seekPixel(x, y);
        ASSERT_EQ(px.r, *ch.at(x, y)) << x << "," << y << " q " << q;
        ASSERT_EQ(px.a, 0);  // the normal put keeps the destination alpha
        ASSERT_EQ(px.g, 0);
      }
    }
  }
}

// What the 32-bit position setter saw.
struct SetterLog {
  TMTC* img = nullptr;
  int calls = 0;
  int misplaced = 0;
  TRect seen{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
};
SetterLog setterLog;
void loggingSetter(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  ++setterLog.calls;
  if (dst != setterLog.img->seekPixel(x, y)) ++setterLog.misplaced;
  setterLog.seen = {std::min(setterLog.seen.x0, x), std::min(setterLog.seen.y0, y),
                    std::max(setterLog.seen.x1, x + 1), std::max(setterLog.seen.y1, y + 1)};
  putPixelStd(dst, col, w);
}

TEST_F(ShapeRendererTest, BrushDabGoesThroughThePenPixelSetterWithPositions) {
  TMTC img(40, 40);
  img.fillAll(0xFFFFFFFFu);
  setterLog = SetterLog{&img};
  TShapeRenderer r;
  r.PenSurface().setPixel4 = loggingSetter;
  r.SetTarget(nullptr, &img);
  r.SetRenderMode(1);
  TShapeRenderParam p = dab(5.0f, 20.0f, 16, 0.5f, 180, 0.7f, 45.0f);
  p.color.setWord(0xFF102030u);
  r.Rendering(p);
  EXPECT_GT(setterLog.calls, 100);
  EXPECT_EQ(setterLog.misplaced, 0);
  // Only pixels of DrawRect, which is clipped at the left edge of the image.
  EXPECT_EQ(r.DrawRect().x0, 0);
  EXPECT_GE(setterLog.seen.x0, r.DrawRect().x0);
  EXPECT_GE(setterLog.seen.y0, r.DrawRect().y0);
  EXPECT_LE(setterLog.seen.x1, r.DrawRect().x1);
  EXPECT_LE(setterLog.seen.y1, r.DrawRect().y1);
  sBGRA want = sBGRA::fromWord(0xFFFFFFFFu);
  putPixelStd(&want, 0xFF102030u, 180);
  EXPECT_EQ(*img.seekPixel(5, 20), want) << "core put at the dab's opacity";
}

// A dab whose fall-off is 0 wherever its rim can pass (rimZero, which lets the edge loops stop
// early) has fall-off 0 on every edge pixel: turned, thin and clipped soft dabs of many sizes.
TEST_F(ShapeRendererTest, RimZeroDabsHaveNoFalloffOnTheirEdges) {
  Lcg g{4242};
  int rimZero = 0, edges = 0;
  for (int n = 0; n < test::rounds(300); ++n) {
    const TShapeRenderParam p = dab(g.unit() * 200, g.unit() * 160, 6 + g.unit() * 120,
                                    g.unit() * 0.9f, 200, 0.1f + g.unit() * 0.9f, g.unit() * 360);
    dab::DabSetup d;
    dab::EllipseShape shape;
    if (!dab::setupEllipse(p, sSize{200, 160}, d, shape) || !d.rimZero) continue;
    ++rimZero;
    for (Integer y = d.rect.y0; y < d.rect.y1; ++y) {
      for (Integer x = d.rect.x0; x < d.rect.x1; ++x) {
        dab::EdgeTerms t;
        if (!dab::ellipseEdgeTerms(d, shape, x, y, t)) continue;
        ++edges;
        ASSERT_EQ(t.falloff, 0u) << n << ": " << x << "," << y;
      }
    }
  }
  EXPECT_GT(rimZero, test::rounds(300) / 3);
  EXPECT_GT(edges, 1000);
}

// The weight each pixel of a dab was handed, -1 where none was.
struct WeightLog {
  Integer width = 0;
  std::vector<int> w;
};
WeightLog weightLog;
void weightSetter(psBGRA, Integer x, Integer y, Cardinal, Cardinal w) {
  weightLog.w[std::size_t(y * weightLog.width + x)] = int(w);
}

// An edge pixel's weight is made of its coverage cov (out of 256), its fall-off f and the
// opacity o, multiplied in a different order on each path: the 8-bit target takes
// (f x cov / 256) x o / 255, the 32-bit colour (o x cov / 256) x f / 255, each division
// truncating. Soft translucent dabs through both, every edge pixel against those formulas.
TEST_F(ShapeRendererTest, EdgeWeightsFollowEachPathsOrderOfProducts) {
  constexpr Integer kW = 48, kH = 44;
  std::vector<TShapeRenderParam> dabs = {
      // clang-format off
      dab(20.3f, 21.7f, 9, 0.0f, 200),
      dab(24.5f, 22.5f, 30, 0.5f, 128, 0.6f, 30),
      dab(10.2f, 30.9f, 17, 0.25f, 77),
      dab(30.0f, 20.0f, 40, 0.8f, 254, 0.3f, 75),
      dab(3.1f, 5.6f, 12, 0.1f, 31, 0.8f, 140),  // cut by the target's corner
      dab(40.6f, 12.4f, 3, 0.0f, 166, 0.5f, 10),
      // clang-format on
  };
  Lcg g{909};
  // Near-hard dabs keep a fall-off at the rim, where the orders part most often.
  for (int n = 0; n < 30; ++n)
    dabs.push_back(dab(g.unit() * kW, g.unit() * kH, 2 + g.unit() * 40,
                       n % 2 ? g.unit() : 0.9f + g.unit() * 0.099f, Byte(1 + g.below(254)),
                       0.2f + g.unit() * 0.8f, g.unit() * 360));
  int edges = 0, ordersDiffer = 0;
  for (const TShapeRenderParam& p : dabs) {
    dab::DabSetup d;
    dab::EllipseShape shape;
    ASSERT_TRUE(dab::setupEllipse(p, sSize{kW, kH}, d, shape));
    TChannel ch(kW, kH);
    TMTC img(kW, kH);
    img.fillAll(0xFF808080u);
    weightLog = WeightLog{kW, std::vector<int>(std::size_t(kW * kH), -1)};
    TShapeRenderer r;
    r.PenSurface().setPixel4 = weightSetter;
    r.SetTarget(&ch, &img);
    r.Rendering(p);  // coverage into the cleared 8-bit plane: the byte is the weight
    r.SetRenderMode(1);
    r.Rendering(p);
    const Cardinal o = p.opacity;
    for (Integer y = 0; y < kH; ++y) {
      for (Integer x = 0; x < kW; ++x) {
        dab::EdgeTerms t;
        if (!dab::ellipseEdgeTerms(d, shape, x, y, t)) continue;
        ++edges;
        const Cardinal w8 = (t.falloff * t.coverage / 256) * o / 255;
        const Cardinal w32 = (o * t.coverage / 256) * t.falloff / 255;
        ordersDiffer += w8 != w32;
        ASSERT_LT(t.coverage, 256u);
        ASSERT_EQ(*ch.at(x, y), w8)
            << x << "," << y << " f " << t.falloff << " cov " << t.coverage << " o " << o;
        ASSERT_EQ(weightLog.w[std::size_t(y * kW + x)], int(w32))
            << x << "," << y << " f " << t.falloff << " cov " << t.coverage << " o " << o;
      }
    }
  }
  EXPECT_GT(edges, 1500) << ordersDiffer;
  EXPECT_GT(ordersDiffer, 40) << edges;  // the cases tell the two orders apart
}

TEST_F(ShapeRendererTest, AliasedDabsFollowTheVersionThreshold) {
  // Without anti-aliasing every drawn pixel is at full opacity; version 2 draws every pixel
  // the ellipse touches at all, version 0 only pixels more than half covered.
  auto draw = [](Cardinal version, bool setZeroFirst) {
    TChannel ch(40, 40);
    TShapeRenderer r;
    if (setZeroFirst) r.SetVersion(0);
    r.SetVersion(version);
    r.SetTarget(&ch, nullptr);
    r.Rendering(dab(20.3f, 19.8f, 13.7f, 1.0f, 150, 0.6f, 20.0f, false));
    return bytesOf(ch);
  };
  const auto v2 = draw(2, false), v0 = draw(0, false);
  const auto v1fresh = draw(1, false), v1after0 = draw(1, true);
  int n2 = 0, n0 = 0;
  for (std::size_t i = 0; i < v2.size(); ++i) {
    ASSERT_TRUE(v2[i] == 0 || v2[i] == 150);
    ASSERT_TRUE(v0[i] == 0 || v0[i] == 150);
    ASSERT_TRUE(v2[i] >= v0[i]) << "version 0 draws a subset";
    n2 += v2[i] != 0;
    n0 += v0[i] != 0;
  }
  EXPECT_GT(n2, n0 + 10);
  EXPECT_EQ(v1fresh, v2);   // a new renderer's threshold is 0
  EXPECT_EQ(v1after0, v0);  // version 1 keeps the threshold version 0 set
}

TEST_F(ShapeRendererTest, SingleChannelModesRaiseOrLowerTheByte) {
  struct Case {
    Byte mode;
    Byte fill;
    Byte opacity;
    Byte core;
    Cardinal colour;
  };
  // clang-format off
  const Case cases[] = {
      {0, 100, 200, 200, 255},  // Blend8Max: raised to 200
      {0, 250, 200, 250, 255},  // Blend8Max never lowers
      {1, 100, 255, 255, 255},  // Blend8Mix towards 255
      {1, 100, 128, 177, 255},  // (100 x 127 + 255 x 128) / 255 = 177.8
      {2, 100, 255, 0, 0},      // Blend8Mix towards 0
      {2, 200, 128, 99, 0},     // 200 x 127 / 255
  };
  // clang-format on
  for (const Case& c : cases) {
    TChannel ch(32, 32);
    ch.PixelFill(c.fill);
    TShapeRenderer r;
    r.SetDrawMode(pdm1Channel);
    r.SetRenderMode(c.mode);
    r.SetTarget(&ch, nullptr);
    r.Rendering(dab(16, 16, 12, 1.0f, c.opacity));
    EXPECT_EQ(*ch.at(16, 16), c.core) << "mode " << int(c.mode) << " fill " << int(c.fill);
    EXPECT_EQ(r.RenderColor().word(), c.colour);
    EXPECT_EQ(r.BlendProc8(), c.mode == 0 ? &Blend8Max : &Blend8Mix);
    EXPECT_EQ(*ch.at(0, 0), c.fill) << "outside the dab";
    for (Byte b : bytesOf(ch)) {
      if (c.mode == 2)
        ASSERT_LE(b, c.fill);
      else
        ASSERT_GE(b, c.fill);
    }
  }
}

TEST_F(ShapeRendererTest, EraserLowersAlphaAndTransparencyLockPaintsTheBackground) {
  // Render mode 2: alpha only.
  TMTC img(32, 32);
  img.fillAll(0xFF123456u);
  TShapeRenderer r;
  r.SetTarget(nullptr, &img);
  r.SetRenderMode(2);
  r.Rendering(dab(16, 16, 12, 1.0f, 255));
  EXPECT_EQ(img.seekPixel(16, 16)->word(), 0x00123456u);
  EXPECT_EQ(img.seekPixel(0, 0)->word(), 0xFF123456u);
  int partial = 0;
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      const sBGRA px = *img.seekPixel(x, y);
      ASSERT_EQ(px.word() & 0x00FFFFFFu, 0x00123456u);
      partial += px.a > 0 && px.a < 255;
    }
  EXPECT_GT(partial, 20);

  // With the layer's transparency locked the stroke runs the eraser in render mode 1 with the
  // background colour: the colour is painted and the alpha stays as it was.
  TMTC locked(32, 32);
  locked.fillAll(0x80123456u);
  r.SetTarget(nullptr, &locked);
  r.SetRenderMode(1);
  TShapeRenderParam p = dab(16, 16, 12, 1.0f, 255);
  p.color.setWord(0xFFFFFFFFu);
  r.Rendering(p);
  EXPECT_EQ(locked.seekPixel(16, 16)->word(), 0x80FFFFFFu);
  EXPECT_EQ(locked.seekPixel(0, 0)->word(), 0x80123456u);
}

TEST_F(ShapeRendererTest, SelectionMaskWeightsEveryPixel) {
  // Mask 48 x 40 with 8-pixel blocks, placed so that target column c reads mask column c + 4
  // and target row r mask row r - 4 (the top four target rows lie above the mask).
  TestMask mask(48, 40, 8);
  mask.fillUniform(255);
  mask.getBlockBase()[0].bgCol.setWord(0);  // mask block (0, 0) is uniformly 0
  for (Integer y = 8; y < 16; ++y)
    for (Integer x = 16; x < 24; ++x) mask.setPixel(x, y, 128);  // a committed block of 128
  mask.setPixel(20, 12, 0);

  TChannel ch(40, 40);
  TShapeRenderer r;
  r.SetTarget(&ch, nullptr);
  r.SetMask(&mask, TPoint{4, -4}, true);
  r.Rendering(dab(20, 20, 40, 1.0f, 255));  // covers the whole target at full weight

  struct Probe {
    Integer x, y;
    Byte want;
  };
  // clang-format off
  const Probe probes[] = {
      {10, 10, 255},  // mask (14, 6): uniform 255
      {2, 6, 0},      // mask (6, 2): block (0, 0), uniform 0 (outside the dab)
      {3, 11, 0},     // mask (7, 7): block (0, 0), uniform 0, inside the dab
      {14, 14, 128},  // mask (18, 10): committed 128
      {16, 16, 0},    // mask (20, 12): committed 0
      {20, 2, 0},     // mask row -2: outside the mask
      {38, 20, 255},  // mask (42, 16): inside, uniform 255
  };
  // clang-format on
  for (const Probe& pr : probes) EXPECT_EQ(*ch.at(pr.x, pr.y), pr.want) << pr.x << "," << pr.y;

  // A narrower mask: columns that map past its right edge are not drawn.
  TestMask narrow(30, 40, 8);
  narrow.fillUniform(255);
  TChannel ch2(40, 40);
  r.SetTarget(&ch2, nullptr);
  r.SetMask(&narrow, TPoint{0, 0}, true);
  r.Rendering(dab(20, 20, 40, 1.0f, 255));
  EXPECT_EQ(*ch2.at(29, 20), 255);
  EXPECT_EQ(*ch2.at(30, 20), 0);

  // Disabled: the mask is ignored.
  TChannel ch3(40, 40);
  r.SetTarget(&ch3, nullptr);
  r.SetMask(&narrow, TPoint{0, 0}, false);
  r.Rendering(dab(20, 20, 40, 1.0f, 255));
  EXPECT_EQ(*ch3.at(35, 20), 255);
}

TEST_F(ShapeRendererTest, RotationTurnsTheDab) {
  // A 0.3-round ellipse lying along x at 0 degrees stands along y at 90 degrees.
  TChannel wide(64, 64), tall(64, 64);
  TShapeRenderer r;
  r.SetTarget(&wide, nullptr);
  r.Rendering(dab(32, 32, 40, 1.0f, 255, 0.3f, 0.0f));
  const TRect rw = r.DrawRect();
  r.SetTarget(&tall, nullptr);
  r.Rendering(dab(32, 32, 40, 1.0f, 255, 0.3f, 90.0f));
  const TRect rt = r.DrawRect();
  EXPECT_EQ(rw, (TRect{12, 26, 52, 38}));
  EXPECT_EQ(rt.y0, 12);
  EXPECT_EQ(rt.y1, 52);
  EXPECT_LE(rt.x1 - rt.x0, 13);
  EXPECT_NEAR(double(sumOf(wide)), double(sumOf(tall)), 0.01 * sumOf(wide));
  EXPECT_EQ(*wide.at(50, 32), 255);
  EXPECT_EQ(*wide.at(32, 50), 0);
  EXPECT_EQ(*tall.at(32, 50), 255);
  EXPECT_EQ(*tall.at(50, 32), 0);
}

TEST_F(ShapeRendererTest, OutOfRangeParametersStayInsideTheTables) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  struct Case {
    Single hardness, roundness, diameter;
    Single storedRoundness;
  };
  const Case cases[] = {
      {5.0f, 1.0f, 20.0f, 1.0f},   {-3.0f, 1.0f, 20.0f, 1.0f},
      {nan, 1.0f, 20.0f, 1.0f},    {0.5f, 3.0f, 20.0f, 1.0f},
      {0.5f, 1e-7f, 20.0f, 1e-7f}, {0.0f, 1.0f, 1e-6f, 1.0f},
      {0.0f, 0.5f, 1e6f, 0.5f},    {1.0f, 1.0f, std::numeric_limits<Single>::infinity(), 1.0f},
  };
  for (const Case& c : cases) {
    TChannel ch(24, 24);
    TShapeRenderer r;
    r.SetTarget(&ch, nullptr);
    r.Rendering(dab(12, 12, c.diameter, c.hardness, 255, c.roundness, 33.0f));
    const Single stored = r.RenderParam().roundness;  // packed field: read by value
    EXPECT_EQ(stored, c.storedRoundness);
    const TRect d = r.DrawRect();
    EXPECT_TRUE(isEmpty(d) || (d.x0 >= 0 && d.y0 >= 0 && d.x1 <= 24 && d.y1 <= 24));
  }
  // Hardness above 1 draws as a hard dab.
  TChannel hard(24, 24), over(24, 24);
  TShapeRenderer r;
  r.SetTarget(&hard, nullptr);
  r.Rendering(dab(12, 12, 10, 1.0f));
  r.SetTarget(&over, nullptr);
  r.Rendering(dab(12, 12, 10, 7.0f));
  EXPECT_EQ(bytesOf(hard), bytesOf(over));
}

// ---------------------------------------------------------------------------------------
// Colour sampling

TEST_F(ShapeRendererTest, FirstMixedColorAveragesTheClippedWindow) {
  TMTC img(120, 120);
  img.fillAll(0xFF0000FFu);  // opaque blue
  TShapeRenderer r;
  const sBGRA white = sBGRA::fromWord(0xFFFFFFFFu);
  EXPECT_EQ(r.FirstMixedColor(5, 5, 5, white), white) << "no target";
  r.SetTarget(nullptr, &img);

  sBGRA c = r.FirstMixedColor(60, 60, 5, white);
  EXPECT_EQ(c.word() & 0x00FFFFFFu, 0x000000FFu);

  // Transparent pixels show the given colour.
  TMTC clear(40, 40);
  clear.fillAll(0x00000000u);
  r.SetTarget(nullptr, &clear);
  EXPECT_EQ(r.FirstMixedColor(20, 20, 3, sBGRA::fromWord(0xFF336699u)).word() & 0x00FFFFFFu,
            0x336699u);
  // Half-transparent black over white: 255 x 127 div 255 per channel.
  clear.fillAll(0x80000000u);
  EXPECT_EQ(r.FirstMixedColor(20, 20, 3, white).word() & 0x00FFFFFFu, 0x7F7F7Fu);

  // Near a corner only pixels inside count: a 6 x 6 window with one white pixel.
  r.SetTarget(nullptr, &img);
  *img.seekPixel(0, 0) = white;
  c = r.FirstMixedColor(0, 0, 5, sBGRA::fromWord(0));
  EXPECT_EQ(c.r, 255 / 36);
  EXPECT_EQ(c.b, 255);
  *img.seekPixel(0, 0) = sBGRA::fromWord(0xFF0000FFu);

  // The half-size is limited to 50: a pixel 51 away does not count, one 50 away does.
  *img.seekPixel(60 + 51, 60) = white;
  EXPECT_EQ(r.FirstMixedColor(60, 60, 80, white).r, 0);
  *img.seekPixel(60 - 50, 60) = white;
  EXPECT_EQ(r.FirstMixedColor(60, 60, 80, white).r, 255 / (101 * 101));
  EXPECT_EQ(r.FirstMixedColor(60, 60, 80, white).r, r.FirstMixedColor(60, 60, 50, white).r);
}

TEST_F(ShapeRendererTest, BrushDabSamplesTheCanvasBeforeDrawing) {
  // Each pixel encodes its own position, so a sample tells where it was read.
  TMTC img(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x)
      img.seekPixel(x, y)->setWord(0xFF000000u | Cardinal(x) | Cardinal(y) << 8);
  TShapeRenderer r;
  r.SetTarget(nullptr, &img);
  r.SetRenderMode(1);
  TShapeRenderParam p = dab(32, 32, 20, 1.0f, 255);
  p.mixColor = true;
  p.color.setWord(0xFFFFFFFFu);
  r.Rendering(p);
  const TRect d = r.DrawRect();
  const auto& m = r.MixColor();
  EXPECT_EQ(m[0].g, d.y0) << "top: first drawn row";
  EXPECT_NEAR(m[0].b, 32, 1);
  EXPECT_EQ(m[1].g, (d.y0 + d.y1) / 2) << "left: middle row";
  EXPECT_EQ(m[2].g, (d.y0 + d.y1) / 2) << "right: middle row";
  EXPECT_EQ(m[1].b, d.x0);
  EXPECT_EQ(m[2].b, d.x1 - 1);
  EXPECT_EQ(m[3].g, d.y1 - 1) << "bottom: last drawn row";
  EXPECT_NEAR(m[3].b, 32, 1);
  for (const sBGRA& s : m) EXPECT_EQ(s.a, 255);  // read before the dab was drawn

  // Without mixColor the samples stay as they were.
  TShapeRenderer q;
  q.SetTarget(nullptr, &img);
  q.SetRenderMode(1);
  q.Rendering(dab(32, 32, 20));
  for (const sBGRA& s : q.MixColor()) EXPECT_EQ(s.word(), 0u);
}

// Random bytes over a whole channel, row by row.
void fillRandom(TChannel& ch, Lcg& g) {
  for (Integer y = 0; y < ch.Height(); ++y)
    for (Integer x = 0; x < ch.Width(); ++x) *ch.at(x, y) = Byte(g.below(256));
}

// The fast dab loops against the plain reference loops, dab for dab: ellipses and nib
// patterns, every path, masked and not, aliased and not, wholly and partly on the target.
TEST_F(ShapeRendererTest, FastDabsMatchTheReferenceDabs) {
  Lcg g{77};
  TChannel big(24, 16), small(12, 8);
  fillRandom(big, g);
  fillRandom(small, g);
  TestMask mask(72, 72, 8);
  mask.fillUniform(200);
  for (Integer y = 8; y < 40; ++y)
    for (Integer x = 16; x < 48; ++x) mask.setPixel(x, y, Byte(g.below(256)));

  constexpr Integer kW = 64, kH = 56;
  for (int n = 0; n < test::rounds(3000); ++n) {
    TShapeRenderParam p =
        dab(g.unit() * 80 - 8, g.unit() * 72 - 8, g.unit() * (n % 7 == 0 ? 70 : 36),
            n % 4 == 0 ? 1.0f : g.unit(), Byte(g.below(256)), n % 3 == 0 ? 1.0f : 0.05f + g.unit(),
            g.unit() * 360, g.below(3) != 0);
    p.color.setWord(g.next());
    p.drawPattern = n % 5 == 0;
    const TPenDrawMode dm = g.below(2) ? pdm1Channel : pdmBrush;
    const Byte rm = Byte(g.below(3));
    const Cardinal version = Cardinal(g.below(3));
    const bool useMask = g.below(3) == 0;
    const bool otherPut = g.below(4) == 0;

    TChannel ch[2] = {TChannel(kW, kH), TChannel(kW, kH)};
    TMTC img[2] = {TMTC(kW, kH), TMTC(kW, kH)};
    for (Integer y = 0; y < kH; ++y) {
      for (Integer x = 0; x < kW; ++x) {
        const Cardinal c = g.next();
        *ch[0].at(x, y) = *ch[1].at(x, y) = Byte(c >> 24);
        img[0].seekPixel(x, y)->setWord(c);
        img[1].seekPixel(x, y)->setWord(c);
      }
    }
    TRect rects[2];
    for (int pass = 0; pass < 2; ++pass) {
      TShapeRenderer r;
      if (otherPut) r.PenSurface().finalPut4 = putPixelAdd;
      r.UseReference(pass == 1);
      r.SetVersion(0);
      r.SetVersion(version);
      r.SetTarget(&ch[pass], &img[pass]);
      r.SetDrawMode(dm);
      r.SetRenderMode(rm);
      r.SetMask(&mask, TPoint{3, -2}, useMask);
      r.SetRipmap(&big, &small, 0.375f);
      r.Rendering(p);
      rects[pass] = r.DrawRect();
    }
    ASSERT_EQ(bytesOf(ch[0]), bytesOf(ch[1])) << n;
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x)
        ASSERT_EQ(img[0].seekPixel(x, y)->word(), img[1].seekPixel(x, y)->word())
            << n << " " << x << "," << y;
    ASSERT_EQ(rects[0].x0, rects[1].x0);
    ASSERT_EQ(rects[0].y1, rects[1].y1);
  }
}

// Dab records as a recording or a preset may bring them: every field random bits, an extreme
// value or a sane one, on the ellipse and nib-pattern paths, fast and reference. Nothing may be
// drawn outside the target (run under the sanitizers, nothing may be undefined either). A nib
// pattern squeezed to a sub-normal roundness sends infinite and NaN positions to the sampler.
TEST_F(ShapeRendererTest, HostileDabRecordsStayDefined) {
  Lcg g{2024};
  TChannel big(24, 16), small(12, 8);
  fillRandom(big, g);
  fillRandom(small, g);
  using L = std::numeric_limits<Single>;
  const Single extremes[] = {L::infinity(), -L::infinity(), L::quiet_NaN(), 3.4e38f,
                             -3.4e38f,      1e19f,          1e-40f,         0.0f};
  // A quarter random bits, a quarter extremes, the rest sane.
  const auto field = [&](Single sane) {
    const Integer k = g.below(4);
    return k == 0 ? std::bit_cast<Single>(g.next()) : k == 1 ? extremes[g.below(8)] : sane;
  };
  constexpr Integer kW = 32, kH = 24;
  for (int n = 0; n < test::rounds(3000); ++n) {
    TShapeRenderParam p = dab(16, 12, 10, 0.5f, 200, 0.5f, 33.0f);
    if (n == 0) {
      p.roundness = 1e-40f;  // the recorded case: a nib squeezed to nothing
      p.drawPattern = true;
    } else {
      p.x = field(g.unit() * 40 - 4);
      p.y = field(g.unit() * 30 - 3);
      p.diameter = field(g.unit() * 30);
      p.roundness = field(g.unit());
      p.radsin = field(p.radsin);
      p.radcos = field(p.radcos);
      p.hardness = field(g.unit());
      p.drawPattern = g.below(2) != 0;
    }
    for (int pass = 0; pass < 2; ++pass) {
      TChannel ch(kW, kH);
      TMTC img(kW, kH);
      TShapeRenderer r;
      r.UseReference(pass == 1);
      r.SetTarget(&ch, &img);
      r.SetDrawMode(pdmBrush);
      r.SetRenderMode(Byte(n % 3));
      r.SetRipmap(&big, &small, 0.375f);
      r.Rendering(p);
      const TRect d = r.DrawRect();
      ASSERT_TRUE(isEmpty(d) || (d.x0 >= 0 && d.y0 >= 0 && d.x1 <= kW && d.y1 <= kH)) << n;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Every output path, fast against plain

// A position setter of its own: the 32-bit path then calls it per pixel.
void xorSetter(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  putPixelStd(dst, col ^ Cardinal(x * 7 + y), w);
}

struct DabPath {
  const char* name;
  TPenDrawMode drawMode;
  Byte renderMode;
  fptrPixelPut4core finalPut;  // nullptr keeps the start value
  fptrSetPixelEx4 setter;      // nullptr keeps the start value
};

// clang-format off
const DabPath kDabPaths[] = {
    {"CoverageMax",      pdmBrush,    0, nullptr,      nullptr},
    {"ChannelMix",       pdm1Channel, 1, nullptr,      nullptr},
    {"ChannelClear",     pdm1Channel, 2, nullptr,      nullptr},
    {"Erase",            pdmBrush,    2, nullptr,      nullptr},
    {"ColourNormalRows", pdmBrush,    1, nullptr,      nullptr},
    {"ColourSseRows",    pdmBrush,    1, putPixelStdSSE, nullptr},
    {"ColourFinalPut",   pdmBrush,    1, putPixelAdd,  nullptr},
    {"ColourAlphaOver",  pdmBrush,    1, blendPixelAlphaOver, nullptr},
    {"ColourSetter",     pdmBrush,    1, nullptr,      xorSetter},
};
// clang-format on

struct DabPathCase {
  DabPath path;
  bool pattern;
  bool masked;
};

std::vector<DabPathCase> dabPathCases() {
  std::vector<DabPathCase> v;
  for (const DabPath& p : kDabPaths)
    for (bool pattern : {false, true})
      for (bool masked : {false, true}) v.push_back({p, pattern, masked});
  return v;
}

class DabPaths : public testing::TestWithParam<DabPathCase> {};

// Soft and hard, translucent and opaque, aliased and anti-aliased dabs of the path c over the
// same targets, masked by mask at offset when c.masked: the fast kernels and the plain
// reference give the same bytes.
void expectFastMatchesPlain(const DabPathCase& c, TestMask& mask, TPoint offset, Lcg& g,
                            int rounds) {
  TChannel big(24, 16), small(12, 8);
  fillRandom(big, g);
  fillRandom(small, g);
  constexpr Integer kW = 64, kH = 56;
  for (int n = 0; n < rounds; ++n) {
    TShapeRenderParam p = dab(g.unit() * 72 - 4, g.unit() * 64 - 4, 2.0f + g.unit() * 40,
                              n % 3 == 0 ? 1.0f : g.unit(), Byte(n % 4 == 0 ? 255 : g.below(256)),
                              n % 2 == 0 ? 1.0f : 0.1f + g.unit(), g.unit() * 360, n % 5 != 0);
    p.color.setWord(g.next());
    p.drawPattern = c.pattern;
    TChannel ch[2] = {TChannel(kW, kH), TChannel(kW, kH)};
    TMTC img[2] = {TMTC(kW, kH), TMTC(kW, kH)};
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x) {
        const Cardinal v = g.next();
        *ch[0].at(x, y) = *ch[1].at(x, y) = Byte(v >> 24);
        img[0].seekPixel(x, y)->setWord(v);
        img[1].seekPixel(x, y)->setWord(v);
      }
    for (int pass = 0; pass < 2; ++pass) {
      TShapeRenderer r;
      if (c.path.finalPut != nullptr) r.PenSurface().finalPut4 = c.path.finalPut;
      if (c.path.setter != nullptr) r.PenSurface().setPixel4 = c.path.setter;
      r.UseReference(pass == 1);
      r.SetVersion(Cardinal(n % 3));
      r.SetTarget(&ch[pass], &img[pass]);
      r.SetDrawMode(c.path.drawMode);
      r.SetRenderMode(c.path.renderMode);
      r.SetMask(&mask, offset, c.masked);
      r.SetRipmap(&big, &small, 0.625f);
      r.Rendering(p);
    }
    ASSERT_EQ(bytesOf(ch[0]), bytesOf(ch[1])) << "dab " << n;
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x)
        ASSERT_EQ(img[0].seekPixel(x, y)->word(), img[1].seekPixel(x, y)->word())
            << "dab " << n << " at " << x << "," << y;
  }
}

TEST_P(DabPaths, FastDabsMatchTheReferenceDabs) {
  Lcg g{911};
  TestMask mask(72, 72, 8);
  mask.fillUniform(180);
  for (Integer y = 4; y < 44; ++y)
    for (Integer x = 8; x < 52; ++x) mask.setPixel(x, y, Byte(g.below(256)));
  expectFastMatchesPlain(GetParam(), mask, TPoint{5, -3}, g, test::rounds(120));
}

// The fast dab reads the mask a block row at a time: rows wholly under 0 are skipped, rows
// wholly under 255 drawn unmasked, others weighted from the row read. A mask of every kind of
// block (uniform 0 and 255, committed 0, 255, random, and a 255 block with one 0 pixel), and
// smaller than the target, so that rows and columns also run past its edges.
TEST(DabMask, FastDabsMatchTheReferenceOverEveryKindOfMaskBlock) {
  Lcg g{4242};
  TestMask mask(50, 44, 8);
  for (Integer by = 0; by < 6; ++by)
    for (Integer bx = 0; bx < 7; ++bx) {
      const Integer kind = (bx * 5 + by * 3) % 6;
      psBlockPack p = mask.seekBlock(bx * 8, by * 8, false);
      p->bgCol.setWord(kind == 0 || kind == 2 ? 0u : 255u);
      if (kind < 2) continue;  // uniform 0, uniform 255
      for (Integer y = by * 8; y < std::min(by * 8 + 8, 44); ++y)
        for (Integer x = bx * 8; x < std::min(bx * 8 + 8, 50); ++x) {
          Byte v = kind == 2 ? 0 : 255;
          if (kind == 4) v = Byte(g.below(256));
          if (kind == 5 && x == bx * 8 + 3 && y == by * 8 + 5) v = 0;
          mask.setPixel(x, y, v);
        }
    }
  for (const DabPath& path : kDabPaths)
    for (bool pattern : {false, true}) {
      SCOPED_TRACE(std::string(path.name) + (pattern ? " pattern" : " ellipse"));
      expectFastMatchesPlain({path, pattern, true}, mask, TPoint{3, -5}, g, test::rounds(60));
    }
  // Blocks of 16 alternately 0 and 255: whole fall-off runs under 0, stepped over.
  TestMask board(64, 56, 16);
  for (Integer by = 0; by < 4; ++by)
    for (Integer bx = 0; bx < 4; ++bx)
      board.seekBlock(bx * 16, by * 16, false)->bgCol.setWord((bx + by) % 2 != 0 ? 0u : 255u);
  for (const DabPath& path : kDabPaths) {
    SCOPED_TRACE(std::string(path.name) + " board");
    expectFastMatchesPlain({path, false, true}, board, TPoint{-4, 2}, g, test::rounds(60));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, DabPaths, testing::ValuesIn(dabPathCases()),
                         [](const testing::TestParamInfo<DabPathCase>& info) {
                           const DabPathCase& c = info.param;
                           return std::string(c.path.name) + (c.pattern ? "Pattern" : "Ellipse") +
                                  (c.masked ? "Masked" : "");
                         });

}  // namespace
}  // namespace vg
