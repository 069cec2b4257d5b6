// Half-size reduction: the mipmap, colour, pair and quad rules, the mipmap block reduction and
// the three region reductions between layer images (edges, uniform blocks, rounding of the
// region), with the block walks checked against their per-pixel references.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "core/halfReduce.h"
#include "core/vtc.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

sBGRA px(Cardinal w) { return sBGRA::fromWord(w); }
using test::argb;

constexpr Cardinal kClear = 0x00FFFFFFu;  // what ClearAll leaves

// Every form of the row (the chosen one, the four-group SSE2 and the eight-group AVX2) over the
// row pair s0, s1 into a copy of start, against the dividing reference.
void expectRowFormsMatchRef(const std::vector<sBGRA>& s0, const std::vector<sBGRA>& s1,
                            const std::vector<sBGRA>& start, int round) {
  using RowForm = void (*)(psBGRA, const sBGRA*, const sBGRA*, Integer);
  const RowForm forms[] = {average2x2PixelsRow, average2x2PixelsRowSSE2, average2x2PixelsRowAVX2};
  const Integer w = Integer(start.size());
  std::vector<sBGRA> ref = start;
  average2x2PixelsRowRef(ref.data(), s0.data(), s1.data(), w);
  for (const RowForm form : forms) {
    std::vector<sBGRA> fast = start;
    form(fast.data(), s0.data(), s1.data(), w);
    for (Integer j = 0; j < w; ++j) ASSERT_EQ(fast[j].word(), ref[j].word()) << round << ":" << j;
  }
}

// ---- Pixel rules ----

TEST(HalfReducePixelRules, MipmapRuleTable) {
  struct Case {
    Cardinal p[4];
    Cardinal before, expect;
  };
  // clang-format off
  const Case cases[] = {
      // Four opaque pixels: the plain mean of each colour, truncated.
      {{argb(255, 10, 20, 30), argb(255, 11, 21, 31), argb(255, 12, 22, 32), argb(255, 13, 23, 34)},
       0, argb(255, 11, 21, 31)},
      // One opaque among three transparent: alpha 1020/4 rounded up = 64, its colour.
      {{argb(255, 200, 100, 50), argb(0, 9, 9, 9), argb(0, 9, 9, 9), argb(0, 9, 9, 9)}, 0,
       argb(64, 200, 100, 50)},
      // Alpha rounds up: (1 + 3) >> 2 = 1; (5 + 3) >> 2 = 2.
      {{argb(1, 7, 8, 9), 0, 0, 0}, 0, argb(1, 7, 8, 9)},
      {{argb(2, 100, 0, 0), argb(1, 0, 0, 0), argb(1, 0, 0, 0), argb(1, 0, 0, 0)}, 0,
       argb(2, 40, 0, 0)},
      // All transparent: alpha 0 written, colours of the destination kept.
      {{0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu}, 0xFF010203u, 0x00010203u},
  };
  // clang-format on
  for (const Case& c : cases) {
    const sBGRA p0 = px(c.p[0]), p1 = px(c.p[1]), p2 = px(c.p[2]), p3 = px(c.p[3]);
    // Symmetric in its inputs: every rotation of the group gives the same pixel.
    const sBGRA* in[4] = {&p0, &p1, &p2, &p3};
    for (int rot = 0; rot < 4; ++rot) {
      sBGRA d = px(c.before);
      average2x2Pixels(&d, in[rot % 4], in[(rot + 1) % 4], in[(rot + 2) % 4], in[(rot + 3) % 4]);
      EXPECT_EQ(d.word(), c.expect) << std::hex << c.expect << " rot " << rot;
    }
  }
}

TEST(HalfReducePixelRules, ReciprocalMeanMatchesDivision) {
  // The multiply that stands for the division, at both ends of every quotient (a reciprocal too
  // small fails at the low end, one too large at the high end) for every alpha sum.
  for (Cardinal s = 1; s <= 1020; ++s)
    for (Cardinal q = 0; q <= 255; ++q) {
      ASSERT_EQ(divideByAlphaSum(q * s, s), q) << q * s << " / " << s;
      if (q < 255) {
        ASSERT_EQ(divideByAlphaSum(q * s + s - 1, s), q) << q * s + s - 1 << " / " << s;
      }
    }
  // Whole pixels: random quads (alphas often 0 or 255, as in painted layers) and the row form,
  // against the dividing reference; the destination's colours matter when every alpha is 0.
  std::mt19937 rng(7);
  auto pixel = [&] {
    const Cardinal pick = rng() % 4;
    const Cardinal a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
    return px((a << 24) | (rng() & 0xFFFFFF));
  };
  constexpr Integer W = 37;
  std::vector<sBGRA> s0(2 * W), s1(2 * W), start(W);
  for (int round = 0; round < 2000; ++round) {
    for (Integer j = 0; j < 2 * W; ++j) {
      s0[j] = pixel();
      s1[j] = pixel();
    }
    for (Integer j = 0; j < W; ++j) start[j] = pixel();
    expectRowFormsMatchRef(s0, s1, start, round);
    if (HasFatalFailure()) return;
    sBGRA one = start[0], oneRef = start[0];
    average2x2Pixels(&one, &s0[2], &s0[3], &s1[2], &s1[3]);
    average2x2PixelsRef(&oneRef, &s0[2], &s0[3], &s1[2], &s1[3]);
    ASSERT_EQ(one.word(), oneRef.word());
  }
  // The row form where the quotient lands on an integer or just below it, for every alpha sum
  // that can hold a pixel of alpha 1: all four colours c (sum c * s), or the alpha-1 pixel one
  // lower (sum c * s - 1).
  std::vector<sBGRA> r0, r1, before;
  for (Cardinal s = 2; s <= 766; ++s)
    for (Cardinal c = 1; c <= 255; c += 2)
      for (Cardinal low : {0u, 1u}) {
        const Cardinal rest = s - 1, a1 = std::min<Cardinal>(rest, 255),
                       a2 = std::min<Cardinal>(rest - a1, 255), a3 = rest - a1 - a2;
        const auto at = [&](Cardinal a, Cardinal v) { return px((a << 24) | v * 0x010101u); };
        r0.push_back(at(1, c - low));
        r0.push_back(at(a1, c));
        r1.push_back(at(a2, c));
        r1.push_back(at(a3, c));
        before.push_back(px(rng()));
      }
  expectRowFormsMatchRef(r0, r1, before, 0);
}

TEST(HalfReducePixelRules, OpaqueRunsMatchTheReference) {
  // Rows of mostly opaque pixels: whole groups of eight take the opaque shortcut, and a group
  // with one pixel below 255 anywhere among its sixteen must not.
  std::mt19937 rng(23);
  constexpr Integer W = 41;
  std::vector<sBGRA> s0(2 * W), s1(2 * W), start(W);
  // Every other round the colour bytes come from the ends of the range and its middle, where
  // the four bytes' sum carries and its low bits take every pattern.
  constexpr Byte kEdgeBytes[] = {0, 1, 2, 3, 126, 127, 128, 129, 252, 253, 254, 255};
  const auto colourByte = [&](bool edges) {
    return edges ? Cardinal(kEdgeBytes[rng() % std::size(kEdgeBytes)]) : Cardinal(rng() & 0xFF);
  };
  for (int round = 0; round < 3000; ++round) {
    const Cardinal rare = round % 3 == 0 ? 0 : 40;  // in 1/1000: pixels below 255
    const bool edges = round % 2 == 1;
    for (auto* row : {&s0, &s1})
      for (sBGRA& p : *row) {
        const Cardinal a = rng() % 1000 < rare ? rng() % 255 : 255;
        p = px((a << 24) | (colourByte(edges) << 16) | (colourByte(edges) << 8) |
               colourByte(edges));
      }
    for (sBGRA& p : start) p = px(rng());
    expectRowFormsMatchRef(s0, s1, start, round);
    if (HasFatalFailure()) return;
  }
}

TEST(HalfReducePixelRules, ColourRuleLeavesAlpha) {
  const sBGRA a = px(0x00FF0003u), b = px(0xFF010000u), c = px(0x80000001u), d = px(0x10000000u);
  sBGRA out = px(0x7F999999u);
  average2x2Colors(&out, &a, &b, &c, &d);
  // Red (255 + 1) >> 2 = 64, blue (3 + 1) >> 2 = 1; alpha untouched.
  EXPECT_EQ(out.word(), 0x7F400001u);
}

TEST(HalfReducePixelRules, QuadAndPairRules) {
  // Quad: four opaque give 255; alpha truncates; all transparent writes nothing.
  const sBGRA o1 = px(argb(255, 10, 20, 30)), o2 = px(argb(255, 20, 30, 40));
  sBGRA d = px(kClear);
  averageQuadAlpha(&d, &o1, &o2, &o1, &o2);
  EXPECT_EQ(d.word(), argb(255, 15, 25, 35));

  const sBGRA one = px(argb(1, 200, 150, 100)), z = px(0x00000000u);
  d = px(kClear);
  averageQuadAlpha(&d, &one, &z, &z, &z);
  EXPECT_EQ(d.word(), argb(0, 200, 150, 100));  // alpha 1 >> 2 = 0, the colour still written

  d = px(0x12345678u);
  averageQuadAlpha(&d, &z, &z, &z, &z);
  EXPECT_EQ(d.word(), 0x12345678u);

  // Pair: alphas 255 and 254 give alpha 509 >> 1 = 254.
  const sBGRA p = px(argb(255, 200, 0, 1)), q = px(argb(254, 100, 255, 0));
  d = px(kClear);
  averagePairAlpha(&d, &p, &q);
  EXPECT_EQ(d.word(), argb(254, (200 * 255 + 100 * 254) / 509, (255 * 254) / 509, 255 / 509));
  d = px(0x12345678u);
  averagePairAlpha(&d, &z, &z);
  EXPECT_EQ(d.word(), 0x12345678u);
}

// ---- Mipmap block reduction ----

TEST(HalfReduceBlock, ReducesWholeMemoryAndSkipsUncommitted) {
  constexpr Integer E = 4;
  std::vector<sBGRA> src(E * E), dst(E * E / 4, px(kClear));
  for (Integer i = 0; i < E * E; ++i) src[i] = px(argb(255, Byte(i * 10), Byte(i), 0));
  SBlockPack s{}, d{};
  s.size = {E, E};
  s.commit = true;
  s.vAddr = src.data();
  d.size = {E / 2, E / 2};
  d.commit = true;
  d.vAddr = dst.data();
  reduceVMTCBlock2x2(&d, &s);
  for (Integer i = 0; i < E / 2; ++i)
    for (Integer j = 0; j < E / 2; ++j) {
      sBGRA e = px(0);
      const Integer k = 2 * i * E + 2 * j;
      average2x2Pixels(&e, &src[k], &src[k + 1], &src[k + E], &src[k + E + 1]);
      EXPECT_EQ(dst[i * 2 + j].word(), e.word()) << j << "," << i;
    }
  // Row 0, column 1 of the reduced block: source pixels 2, 3, 6, 7.
  EXPECT_EQ(dst[1].word(), argb(255, 45, 4, 0));

  std::vector<sBGRA> untouched(dst.size(), px(kClear));
  d.vAddr = untouched.data();
  s.commit = false;
  reduceVMTCBlock2x2(&d, &s);
  for (const sBGRA& p : untouched) EXPECT_EQ(p.word(), kClear);
}

// The reduction into fresh memory against filling with the value (any alpha) and reducing, and
// against its plain form, for every edge of the levels, over groups wholly opaque, wholly clear
// and mixed; the fresh memory starts as noise that must not show through. The streamed form
// gives the same block and puts its rows past the cache.
TEST(HalfReduceBlock, ReductionIntoFreshMemoryEqualsFillThenReduce) {
  std::mt19937 rng{77};
  const Cardinal clear = 0x00406080u;
  for (const Integer E : {2, 4, 8, 16, 32}) {
    for (int round = 0; round < 40; ++round) {
      std::vector<sBGRA> src(std::size_t(E) * E);
      // Per group of four: 0 opaque, 1 clear, 2 noise.
      const unsigned kind = unsigned(round % 4);
      for (Integer i = 0; i < E * E; ++i) {
        const unsigned k = kind < 3 ? kind : unsigned(rng() % 3);
        const Cardinal v = Cardinal(rng());
        src[std::size_t(i)] = px(k == 0 ? v | 0xFF000000u : k == 1 ? v & 0x00FFFFFFu : v);
      }
      const Integer e = E / 2;
      std::vector<sBGRA> fast(std::size_t(e) * e), plain(fast.size()), filled(fast.size());
      for (sBGRA& p : fast) p = px(Cardinal(rng()));
      for (sBGRA& p : plain) p = px(Cardinal(rng()));
      for (sBGRA& p : filled) p = px(clear | 0xFF000000u);
      SBlockPack s{}, d{};
      s.size = {E, E};
      s.commit = true;
      s.vAddr = src.data();
      s.vLength = Cardinal(E * E * 4);
      d.size = {e, e};
      d.commit = true;
      d.vLength = Cardinal(e * e * 4);
      d.vAddr = fast.data();
      reduceVMTCBlock2x2Over(&d, &s, clear);
      d.vAddr = plain.data();
      reduceVMTCBlock2x2OverRef(&d, &s, clear);
      d.vAddr = filled.data();
      reduceVMTCBlock2x2(&d, &s);
      // The streamed form: the same block, and each of its rows in rows of a flat image (on a
      // 32-byte boundary, a step of e + 8 words) whose words between them stay as they were.
      std::vector<sBGRA> streamed(fast.size());
      std::vector<Cardinal> flat(std::size_t(e) * std::size_t(e + 8) + 8, 0x5A5A5A5Au);
      Cardinal* rows = flat.data();
      while (reinterpret_cast<std::uintptr_t>(rows) % 32 != 0) ++rows;
      reduceSquare2x2OverStreamed(streamed.data(), src.data(), e, clear, rows, e + 8);
      for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_EQ(fast[i].word(), plain[i].word()) << "E " << E << " round " << round << " " << i;
        ASSERT_EQ(fast[i].word(), filled[i].word()) << "E " << E << " round " << round << " " << i;
        ASSERT_EQ(streamed[i].word(), fast[i].word())
            << "E " << E << " round " << round << " " << i;
      }
      for (Integer i = 0; i < e; ++i)
        for (Integer x = 0; x < e + 8; ++x)
          ASSERT_EQ(rows[i * (e + 8) + x],
                    x < e ? fast[std::size_t(i * e + x)].word() : 0x5A5A5A5Au)
              << "E " << E << " row " << i << " column " << x;
    }
  }
}

// The three levels below a block of edge 16 made in one pass, against the plain reduction of
// each level from the one above: over groups opaque, clear and mixed, with clears of their own
// per level, with and without rows (on a 32-byte boundary, and an unaligned start that leaves the
// fast pass), the words around the rows left as they were.
TEST(HalfReduceBlock, LevelsBelowSixteenInOnePassEqualThePlainChain) {
  std::mt19937 rng{91};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<sBGRA> src(16 * 16);
    const unsigned kind = unsigned(round % 4);
    for (sBGRA& p : src) {
      const unsigned k = kind < 3 ? kind : unsigned(rng() % 3);
      const Cardinal v = Cardinal(rng());
      p = px(k == 0 ? v | 0xFF000000u : k == 1 ? v & 0x00FFFFFFu : v);
    }
    const Cardinal clears[3] = {Cardinal(rng()) & 0x00FFFFFFu, Cardinal(rng()) & 0x00FFFFFFu,
                                Cardinal(rng()) & 0x00FFFFFFu};
    // The plain chain.
    std::vector<sBGRA> plain[3] = {std::vector<sBGRA>(64), std::vector<sBGRA>(16),
                                   std::vector<sBGRA>(4)};
    SBlockPack above{};
    above.size = {16, 16};
    above.commit = true;
    above.vAddr = src.data();
    above.vLength = 16 * 16 * 4;
    for (Integer k = 0; k < 3; ++k) {
      const Integer w = 8 >> k;
      SBlockPack d{};
      d.size = {w, w};
      d.commit = true;
      d.vAddr = plain[k].data();
      d.vLength = Cardinal(w * w * 4);
      reduceVMTCBlock2x2OverRef(&d, &above, clears[k]);
      above = d;
    }
    // The one pass, into noise; rows of flat images of width 40 (level 2 on a 32-byte boundary
    // or one word past it, levels 3 and 4 one word past theirs).
    const int rowsCase = round % 4;  // 0 none, 1 aligned, 2 unaligned, 3 level 2 alone aligned
    std::vector<Cardinal> got[3], flat[3];
    Cardinal* out[3];
    Cardinal* rows[3] = {};
    std::ptrdiff_t steps[3] = {};
    for (Integer k = 0; k < 3; ++k) {
      const Integer w = 8 >> k;
      got[k].assign(std::size_t(w * w), Cardinal(rng()));
      out[k] = got[k].data();
      flat[k].assign(std::size_t(40 * w + 16), 0x5A5A5A5Au);
      Cardinal* r = flat[k].data();
      while (reinterpret_cast<std::uintptr_t>(r) % 32 != 0) ++r;
      if (rowsCase == 2 || (rowsCase == 3 && k > 0)) ++r;
      if (rowsCase != 0) rows[k] = r;
      steps[k] = 40;
    }
    reduceLevels16Over(out, clears, reinterpret_cast<const Cardinal*>(src.data()), rows, steps);
    for (Integer k = 0; k < 3; ++k) {
      const Integer w = 8 >> k;
      for (Integer i = 0; i < w * w; ++i)
        ASSERT_EQ(got[k][std::size_t(i)], plain[k][std::size_t(i)].word()) << "level " << k + 2;
      if (rows[k] == nullptr) continue;
      for (Integer i = 0; i < w; ++i)
        for (Integer x = 0; x < 40; ++x)
          ASSERT_EQ(rows[k][i * 40 + x],
                    x < w ? plain[k][std::size_t(i * w + x)].word() : 0x5A5A5A5Au)
              << "level " << k + 2 << " row " << i << " column " << x;
    }
  }
}

// ---- Region reductions ----

using RegionFn = void (*)(CBlockVMTC*, CBlockVMTC*, const sRect*);

// Source with every pixel set (committed blocks).
void fillPixels(CBlockVMTC& img, Cardinal (*f)(Integer, Integer)) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) img.setPixel(x, y, f(x, y));
}

Cardinal gridColour(Integer x, Integer y) {
  return argb(Byte(100 + x + y), Byte(x * 40), Byte(y * 40), 7);
}

TEST(HalfReduceRegion, OddWidthCopiesLastColumn) {
  CBlockVMTC src(5, 2, 32), dst(3, 2, 32);
  fillPixels(src, gridColour);
  dst.ClearAll();
  const sRect r{0, 0, 5, 2};
  reduceVMTCHalfX(&dst, &src, &r);
  for (Integer y = 0; y < 2; ++y) {
    for (Integer x = 0; x < 2; ++x) {
      const sBGRA p = px(src.getColor(2 * x, y)), q = px(src.getColor(2 * x + 1, y));
      sBGRA e = px(kClear);
      averagePairAlpha(&e, &p, &q);
      EXPECT_EQ(dst.getColor(x, y), e.word()) << x << "," << y;
    }
    EXPECT_EQ(dst.getColor(2, y), src.getColor(4, y));
  }
}

TEST(HalfReduceRegion, ThreeByThreeQuadPairsAndCorner) {
  CBlockVMTC src(3, 3, 32), dst(2, 2, 32);
  fillPixels(src, gridColour);
  dst.ClearAll();
  const sRect r{0, 0, 3, 3};
  reduceVMTCHalfXY(&dst, &src, &r);
  auto at = [&](Integer x, Integer y) { return px(src.getColor(x, y)); };
  sBGRA e = px(kClear);
  const sBGRA a = at(0, 0), b = at(1, 0), c = at(0, 1), d = at(1, 1);
  averageQuadAlpha(&e, &a, &b, &c, &d);
  EXPECT_EQ(dst.getColor(0, 0), e.word());
  const sBGRA c0 = at(2, 0), c1 = at(2, 1);
  averagePairAlpha(&e, &c0, &c1);  // vertical pair of column 2
  EXPECT_EQ(dst.getColor(1, 0), e.word());
  const sBGRA r0 = at(0, 2), r1 = at(1, 2);
  averagePairAlpha(&e, &r0, &r1);  // horizontal pair of row 2
  EXPECT_EQ(dst.getColor(0, 1), e.word());
  EXPECT_EQ(dst.getColor(1, 1), src.getColor(2, 2));
}

TEST(HalfReduceRegion, UniformOpaqueBlockFillsItsPart) {
  CBlockVMTC src(40, 32, 32), dst(20, 32, 32);
  fillPixels(src, gridColour);
  // The second block (columns 32..39) back to uniform opaque.
  psBlockPack b = src.seekBlockBP(1, 0, false);
  src.decommitBlock(b);
  b->bgCol.setWord(0xFF336699u);
  dst.ClearAll();
  const sRect r{0, 0, 40, 32};
  reduceVMTCHalfX(&dst, &src, &r);
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 16; x < 20; ++x) ASSERT_EQ(dst.getColor(x, y), 0xFF336699u) << x << "," << y;
  EXPECT_TRUE(dst.seekBlockBP(0, 0, false)->commit);
}

TEST(HalfReduceRegion, TransparentSourcesLeaveClearExceptCopiedEdges) {
  struct Case {
    const char* name;
    RegionFn fn;
    Integer dw, dh;
    TPoint copied;  // the one destination pixel copied as 0x00000000 from a committed source
  };
  const Case cases[] = {{"X", reduceVMTCHalfX, 3, 3, {2, -1}},
                        {"Y", reduceVMTCHalfY, 5, 2, {-1, 1}},
                        {"XY", reduceVMTCHalfXY, 3, 2, {2, 1}}};
  for (const Case& c : cases) {
    for (bool committed : {false, true}) {
      CBlockVMTC src(5, 3, 32), dst(c.dw, c.dh, 32);
      psBlockPack b = src.seekBlockBP(0, 0, committed);
      if (committed)
        std::fill_n(static_cast<Cardinal*>(b->vAddr), b->vLength / 4, 0u);
      else
        b->bgCol.setWord(0);
      dst.ClearAll();
      const sRect r{0, 0, 5, 3};
      c.fn(&dst, &src, &r);
      for (Integer y = 0; y < c.dh; ++y)
        for (Integer x = 0; x < c.dw; ++x) {
          const bool copy = committed && (c.copied.x < 0 || x == c.copied.x) &&
                            (c.copied.y < 0 || y == c.copied.y);
          EXPECT_EQ(dst.getColor(x, y), copy ? 0u : kClear)
              << c.name << (committed ? " committed " : " uniform ") << x << "," << y;
        }
      EXPECT_TRUE(dst.seekBlockBP(0, 0, false)->commit) << c.name;
    }
  }
}

TEST(HalfReduceRegion, RowsRoundToDoubleBlockUnits) {
  // Block edge 32: rows 5000..5100 start at 4992 (a multiple of 64) and end at 5120 or the
  // image's bottom, whichever is less.
  for (Integer height : {5200, 5110}) {
    for (RegionFn fn : {reduceVMTCHalfY, reduceVMTCHalfXY}) {
      const bool xy = fn == reduceVMTCHalfXY;
      CBlockVMTC src(32, height, 32), dst(32, (height + 1) / 2, 32);
      src.FillAll(0xFF204060u);
      dst.ClearAll();
      const sRect r{3, 5000, 4, 5100};
      fn(&dst, &src, &r);
      const Integer last = std::min(5120, height) / 2;
      for (Integer y = 2490; y < std::min(2570, dst.Height()); ++y) {
        const bool inside = y >= 4992 / 2 && y < last;
        EXPECT_EQ(dst.getColor(0, y), inside ? 0xFF204060u : kClear) << height << " row " << y;
        EXPECT_EQ(dst.getColor(xy ? 15 : 31, y), inside ? 0xFF204060u : kClear) << y;
      }
    }
  }
}

TEST(HalfReduceRegion, MismatchedImagesAndEmptyRegionsDoNothing) {
  CBlockVMTC src(64, 64, 32), dst16(32, 32, 16), dst(32, 32, 32);
  src.FillAll(0xFF112233u);
  const sRect all{0, 0, 64, 64};
  reduceVMTCHalfXY(&dst16, &src, &all);  // different block edges
  EXPECT_EQ(dst16.getCommitBlockCount(), 0);
  const sRect outside[] = {{-100, -100, -1, -1}, {64, 0, 90, 64}, {0, 70, 64, 90}};
  for (const sRect& r : outside) {
    reduceVMTCHalfXY(&dst, &src, &r);
    EXPECT_EQ(dst.getCommitBlockCount(), 0) << r.x0 << "," << r.y0;
  }
  // A negative start is taken from 0.
  const sRect neg{-40, -40, 10, 10};
  reduceVMTCHalfXY(&dst, &src, &neg);
  EXPECT_EQ(dst.getColor(0, 0), 0xFF112233u);
}

// Random images of every block edge, committed and uniform blocks, random alphas, odd sizes and
// random regions: the block walk and the per-pixel reference leave identical images.
TEST(HalfReduceRegion, BlockWalkMatchesReference) {
  std::mt19937 rng(1234);
  auto rnd = [&](Integer n) { return static_cast<Integer>(rng() % Cardinal(n)); };
  const RegionFn fast[] = {reduceVMTCHalfX, reduceVMTCHalfY, reduceVMTCHalfXY};
  const RegionFn ref[] = {reduceVMTCHalfXRef, reduceVMTCHalfYRef, reduceVMTCHalfXYRef};
  for (int iter = 0; iter < 300; ++iter) {
    const Integer E = 2 << rnd(5);  // 2 .. 32
    const Integer w = 1 + rnd(4 * E + 3), h = 1 + rnd(4 * E + 3);
    const int form = iter % 3;
    CBlockVMTC src(w, h, E);
    ASSERT_TRUE(src.isEnable());
    for (Integer by = 0; by < src.repSize.y; ++by)
      for (Integer bx = 0; bx < src.repSize.x; ++bx) {
        const int kind = rnd(4);
        psBlockPack b = src.seekBlockBP(bx, by, kind >= 2);
        if (kind < 2) {
          b->bgCol.setWord(kind == 0 ? rng() & 0x00FFFFFFu : (rng() | 0x01000000u));
          continue;
        }
        auto* p = static_cast<Cardinal*>(b->vAddr);
        for (Cardinal i = 0; i < b->vLength / 4; ++i) {
          Cardinal v = rng();
          if (rnd(3) == 0) v &= 0x00FFFFFFu;  // plenty of transparent pixels
          p[i] = v;
        }
      }
    const Integer dw = form != 1 ? (w + 1) / 2 : w, dh = form != 0 ? (h + 1) / 2 : h;
    CBlockVMTC a(dw, dh, E), b(dw, dh, E);
    a.ClearAll();
    b.ClearAll();
    const sRect r{rnd(w + 4) - 2, rnd(h + 4) - 2, rnd(w + 6) - 2, rnd(h + 6) - 2};
    fast[form](&a, &src, &r);
    ref[form](&b, &src, &r);
    ASSERT_EQ(a.getCommitBlockCount(), b.getCommitBlockCount()) << iter;
    for (Integer y = 0; y < dh; ++y)
      for (Integer x = 0; x < dw; ++x)
        ASSERT_EQ(a.getColor(x, y), b.getColor(x, y))
            << "iter " << iter << " form " << form << " E " << E << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace vg
