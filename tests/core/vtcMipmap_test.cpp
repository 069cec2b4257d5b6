// Whole-image derivations of the layer image: the mipmap level, the reduced copies, the
// mirrors and half turn through a flat copy, and the bitmap dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "support/blockImages.h"
#include "support/rng.h"

namespace vg {
namespace {

// A pixel whose bytes tell its position: B = x, G = y, alpha opaque.
Cardinal posColor(Integer x, Integer y) {
  return 0xFF000000u | (Cardinal(y & 0xFF) << 8) | Cardinal(x & 0xFF);
}

using test::setBlockValue;

// ---- MakeMipmap ----

TEST(VMTCMipmap, HalvesSizeAndEdgeKeepingTheGrid) {
  CBlockVMTC img(65, 33, 32);
  std::unique_ptr<CBlockVMTC> mip(img.MakeMipmap());
  ASSERT_NE(mip, nullptr);
  EXPECT_EQ(mip->Width(), 33);
  EXPECT_EQ(mip->Height(), 17);
  EXPECT_EQ(mip->BLOCK_UNIT, 16);
  EXPECT_EQ(mip->repSize.x, 3);
  EXPECT_EQ(mip->repSize.y, 2);
  EXPECT_EQ(mip->initColor.word(), 0x00FFFFFFu);
  EXPECT_EQ(mip->getCommitBlockCount(), 0);

  // Levels chain down to an edge of 1; below that there is no level.
  std::unique_ptr<CBlockVMTC> m2(mip->MakeMipmap());
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->Width(), 17);
  EXPECT_EQ(m2->BLOCK_UNIT, 8);
  CBlockVMTC one(3, 3, 1);
  EXPECT_EQ(one.MakeMipmap(), nullptr);
}

TEST(VMTCMipmap, ReducesCommittedBlocksAndPassesUniformValues) {
  CBlockVMTC img(65, 33, 32);
  // Row of 2x2 groups in block (0, 0): group k at source (2k, 0).
  struct Group {
    Cardinal p00, p01, p10, p11;
    Cardinal expected;
  };
  // clang-format off
  const Group groups[] = {
      {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u},
      // One opaque pixel: alpha rounds up to (255 + 3) / 4, colour is that pixel's.
      {0xFF0000FFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x400000FFu},
      // Weighted by alpha: 255 * 128 / 383 = 85; alpha (383 + 3) >> 2 = 96.
      {0xFF000000u, 0x80FFFFFFu, 0x00000000u, 0x00000000u, 0x60555555u},
      {0x01FFFFFFu, 0x00000000u, 0x00000000u, 0x00000000u, 0x01FFFFFFu},
      // All transparent: alpha 0, colours kept from the new block's fill.
      {0x00123456u, 0x00123456u, 0x00123456u, 0x00123456u, 0x00FFFFFFu},
  };
  // clang-format on
  for (Integer k = 0; k < Integer(std::size(groups)); ++k) {
    img.setPixel(2 * k, 0, groups[k].p00);
    img.setPixel(2 * k + 1, 0, groups[k].p01);
    img.setPixel(2 * k, 1, groups[k].p10);
    img.setPixel(2 * k + 1, 1, groups[k].p11);
  }
  setBlockValue(img, 1, 0, 0x80112233u);  // uniform parent block
  img.setPixel(64, 32, 0xFF00FF00u);      // the 1 x 1 corner block; its padding is transparent
  img.setPixel(0, 32, 0x00FFFFFFu);       // committed but uniform
  ASSERT_EQ(img.getCommitBlockCount(), 3);

  std::unique_ptr<CBlockVMTC> mip(img.MakeMipmap());
  ASSERT_NE(mip, nullptr);
  for (Integer k = 0; k < Integer(std::size(groups)); ++k)
    EXPECT_EQ(mip->getColor(k, 0), groups[k].expected) << "group " << k;
  const SBlockPack* u = mip->seekBlockBP(1, 0);
  EXPECT_FALSE(u->commit);
  EXPECT_EQ(u->bgCol.word(), 0x80112233u);
  EXPECT_EQ(mip->getColor(32, 16), 0x4000FF00u);
  // Reduced blocks stay committed even when their result is uniform.
  EXPECT_TRUE(mip->seekBlockBP(0, 1)->commit);
  EXPECT_EQ(mip->getCommitBlockCount(), 3);
  // The parent is not changed.
  EXPECT_EQ(img.getColor(2, 0), 0xFF0000FFu);
}

// ---- Reduced copies ----

TEST(VMTCSmallen, HQAveragesSixteenPlainSamplesAndShrinks) {
  CBlockVMTC src(100, 100);
  src.setPixel(0, 0, 0xFF00000Au);
  src.setPixel(1, 0, 0x00000014u);
  src.setPixel(0, 1, 0xFF00001Eu);
  src.setPixel(1, 1, 0x01000029u);
  src.setPixel(2, 0, 0xFF0000FFu);
  CBlockVMTC dst(50, 50);
  src.FilterSmallenHQ(&dst);
  // stepX = 2048, subX = 512: samples x, y in {0, 0, 1, 1}; each pixel four times, no alpha
  // weighting: B = 4 * (10 + 20 + 30 + 41) / 16 = 25, A = 4 * 511 / 16 = 127.
  EXPECT_EQ(dst.getColor(0, 0), 0x7F000019u);
  // The next column reads x in {2, 2, 3, 3}: (2, 0) four times among twelve samples of
  // transparent white: A = 4 * 255 / 16 = 63, G = R = 12 * 255 / 16 = 191.
  EXPECT_EQ(dst.getColor(1, 0), 0x3FBFBFFFu);
  // Every block but the first turns out uniform and is given back.
  EXPECT_EQ(dst.getCommitBlockCount(), 1);
  EXPECT_EQ(dst.getColor(49, 49), 0x00FFFFFFu);
}

TEST(VMTCSmallen, HQUnevenRatio) {
  CBlockVMTC src(65, 33);
  for (Integer y = 0; y < 33; ++y) src.setPixel(64, y, 0xFF0000FFu);
  CBlockVMTC dst(33, 17);
  src.FilterSmallenHQ(&dst);
  // stepX = 2016, subX = 504: column 32 samples x = 63, 63, 63, 64.
  EXPECT_EQ(dst.getColor(32, 5), 0x3FBFBFFFu);
  EXPECT_EQ(dst.getColor(31, 5), 0x00FFFFFFu);
  CBlockVMTC empty(0, 0);
  src.FilterSmallenHQ(&empty);  // nothing to receive; must not divide by zero
}

TEST(VMTCSmallen, PartSamplesBoxesOntoTheWholeDestination) {
  CBlockVMTC src(20, 40);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 20; ++x) src.setPixel(x, y, posColor(x, y));
  struct Case {
    Integer dw, dh;  // destination size
    Integer sx, sy, simgW, simgH;
    Integer px, py;  // destination pixel checked
    Cardinal expected;
  };
  // clang-format off
  const Case cases[] = {
      // Source smaller than dst: one sample each, (sx + x / 2, sy + y / 2).
      {20, 20, 10, 5, 10, 10, 7, 9, posColor(13, 9)},
      {20, 20, 10, 5, 10, 10, 0, 0, posColor(10, 5)},
      // simgW = 2 * width: nX = 2, a 3 x 3 box at (2x, 2y): B = 2x + 1, G = 2y + 1.
      {10, 10, 0, 0, 20, 20, 3, 4, posColor(7, 9)},
      // At the right edge the box is clamped: (18 + 19 + 19) / 3 = 18.
      {10, 10, 0, 0, 20, 20, 9, 0, posColor(18, 1)},
  };
  // clang-format on
  for (const Case& c : cases) {
    TMTC dst(c.dw, c.dh);
    dst.fillAll(0x12345678u);
    src.FilterSmallenPart(&dst, 0, 0, c.dw, c.dh, c.sx, c.sy, c.simgW, c.simgH);
    EXPECT_EQ(dst.getColor(c.px, c.py), c.expected) << c.dw << " " << c.px << "," << c.py;
  }
  // Only the clipped part is written; positions still map over the whole destination.
  TMTC dst(20, 20);
  dst.fillAll(0x12345678u);
  src.FilterSmallenPart(&dst, 18, -3, 10, 5, 10, 5, 10, 10);
  EXPECT_EQ(dst.getColor(18, 1), posColor(19, 5));
  EXPECT_EQ(dst.getColor(17, 1), 0x12345678u);
  EXPECT_EQ(dst.getColor(18, 2), 0x12345678u);
  EXPECT_EQ(src.getCommitBlockCount(), 2);
}

// The strip-wise box average gives the bytes of the sample-by-sample one: images of every level
// edge with stored, uniform and untouched blocks, areas reaching past every side of the image
// (clamped samples), sources smaller and larger than the destination, parts clipped.
TEST(VMTCSmallen, PartEqualsPlainSampleBySample) {
  test::Rng rng{0x5EED1234u};
  for (int round = 0; round < 60; ++round) {
    const Integer edge = Integer(2) << (rng() % 5);
    const Integer w = 1 + Integer(rng() % 150), h = 1 + Integer(rng() % 110);
    CBlockVMTC src(w, h, edge);
    ASSERT_TRUE(src.isEnable());
    for (Integer by = 0; by < src.repSize.y; ++by)
      for (Integer bx = 0; bx < src.repSize.x; ++bx) {
        const Cardinal kind = rng() % 3;
        if (kind == 0) setBlockValue(src, bx, by, rng());
        if (kind != 1) continue;
        for (Integer y = by * edge; y < std::min(h, by * edge + edge); ++y)
          for (Integer x = bx * edge; x < std::min(w, bx * edge + edge); ++x)
            src.setPixel(x, y, rng());
      }
    const Integer dw = 1 + Integer(rng() % 40), dh = 1 + Integer(rng() % 40);
    const Integer sx = Integer(rng() % 60) - 20, sy = Integer(rng() % 60) - 20;
    const Integer simgW = Integer(rng() % (2 * w + 8)), simgH = Integer(rng() % (2 * h + 8));
    const Integer px = Integer(rng() % 50) - 10, py = Integer(rng() % 50) - 10;
    const Integer pw = Integer(rng() % 60), ph = Integer(rng() % 60);
    TMTC fast(dw, dh), plain(dw, dh);
    fast.fillAll(0x12345678u);
    plain.fillAll(0x12345678u);
    src.FilterSmallenPart(&fast, px, py, pw, ph, sx, sy, simgW, simgH);
    src.FilterSmallenPartPlain(&plain, px, py, pw, ph, sx, sy, simgW, simgH);
    for (Integer y = 0; y < dh; ++y)
      for (Integer x = 0; x < dw; ++x)
        ASSERT_EQ(fast.getColor(x, y), plain.getColor(x, y))
            << "round " << round << " at " << x << "," << y;
  }
}

TEST(VMTCPreview, NearestPixelOfTheWholeDocument) {
  CBlockVMTC src(100, 50);
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 100; ++x) src.setPixel(x, y, posColor(x, y));
  TMTC dst(10, 5);
  dst.fillAll(0);
  // sx and sy take no part; only (2, 1, 3, 10) clipped to (2, 1)..(5, 5) is written.
  src.makePreview(&dst, 2, 1, 3, 10, 77, 77, 100, 50);
  EXPECT_EQ(dst.getColor(2, 1), posColor(20, 10));
  EXPECT_EQ(dst.getColor(4, 4), posColor(40, 40));
  EXPECT_EQ(dst.getColor(1, 1), 0u);
  EXPECT_EQ(dst.getColor(5, 1), 0u);
  EXPECT_EQ(dst.getColor(2, 0), 0u);
  // A document larger than the image reads its edge pixels.
  src.makePreview(&dst, 0, 0, 10, 5, 0, 0, 200, 100);
  EXPECT_EQ(dst.getColor(9, 4), posColor(99, 49));
}

// ---- Mirrors and half turn ----

TEST(VMTCFlip, MirrorsOnlyTheBoxAndGivesUniformBlocksBack) {
  const Integer W = 64, H = 40;
  CBlockVMTC img(W, H, 16);
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < 32; ++x) img.setPixel(x, y, posColor(x, y));
  setBlockValue(img, 3, 1, 0x80FF0000u);
  const Integer committed = img.getCommitBlockCount();

  struct Case {
    const char* name;
    bool (CBlockVMTC::*fn)(psBox);
    sBox box;
    // Where the pixel now at (x, y) came from, for (x, y) inside the box.
    TPoint (*from)(const sBox&, Integer, Integer);
  };
  // clang-format off
  const Case cases[] = {
      {"flipLR", &CBlockVMTC::flipLR, {0, 0, 32, H},
       [](const sBox& b, Integer x, Integer y) { return TPoint{2 * b.x + b.w - 1 - x, y}; }},
      {"flipTB", &CBlockVMTC::flipTB, {4, 3, 20, 30},
       [](const sBox& b, Integer x, Integer y) { return TPoint{x, 2 * b.y + b.h - 1 - y}; }},
      {"rot180", &CBlockVMTC::rot180, {0, 0, W, H},
       [](const sBox& b, Integer x, Integer y) {
         return TPoint{2 * b.x + b.w - 1 - x, 2 * b.y + b.h - 1 - y};
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    CBlockVMTC work(W, H, 16);
    work.copyArea(&img);
    std::vector<Cardinal> before(std::size_t(W) * H);
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) before[std::size_t(y) * W + x] = work.getColor(x, y);
    sBox box = c.box;
    ASSERT_TRUE((work.*c.fn)(&box)) << c.name;
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) {
        const bool in =
            x >= c.box.x && x < c.box.x + c.box.w && y >= c.box.y && y < c.box.y + c.box.h;
        const TPoint f = in ? c.from(c.box, x, y) : TPoint{x, y};
        ASSERT_EQ(work.getColor(x, y), before[std::size_t(f.y) * W + f.x])
            << c.name << " at " << x << "," << y;
      }
    if (c.fn != &CBlockVMTC::rot180) {
      // The uniform block keeps its value and is still (again) uncommitted.
      EXPECT_FALSE(work.seekBlockBP(3, 1)->commit) << c.name;
      EXPECT_EQ(work.getCommitBlockCount(), committed) << c.name;
    }
  }
}

// ---- Dumps ----

class VMTCDump : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vg_vtcdump_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::vector<unsigned char> readAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
};

TEST_F(VMTCDump, WritesTheExpectedFiles) {
  CBlockVMTC img(65, 33);
  img.setPixel(0, 32, 0x80102030u);
  img.setPixel(64, 0, 0xFF405060u);
  setBlockValue(img, 1, 0, 0x7FAABBCCu);

  const auto p24 = dir / "colour.bmp";
  ASSERT_TRUE(img.saveBmp(p24.string()));
  const auto c = readAll(p24);
  // 24 bits: rows of (65 * 3 + 3) & ~3 = 196 bytes, bottom row first, alpha dropped.
  ASSERT_EQ(c.size(), 54u + 196u * 33u);
  EXPECT_EQ(c[28], 24);
  EXPECT_EQ(c[54], 0x30);  // (0, 32): B, G, R
  EXPECT_EQ(c[55], 0x20);
  EXPECT_EQ(c[56], 0x10);
  const std::size_t top = 54 + 196 * 32;
  EXPECT_EQ(c[top + 64 * 3], 0x60);
  EXPECT_EQ(c[top + 40 * 3 + 2], 0xAA);  // uniform block drawn with its value
  EXPECT_EQ(img.getCommitBlockCount(), 2);

  const auto p8 = dir / "alpha.bmp";
  ASSERT_TRUE(img.saveBmpAlpha(p8.string()));
  const auto a = readAll(p8);
  // 8 bits with a 256-entry grey palette: rows of (65 + 3) & ~3 = 68 bytes.
  ASSERT_EQ(a.size(), 54u + 1024u + 68u * 33u);
  EXPECT_EQ(a[28], 8);
  const std::size_t px = 54 + 1024;
  EXPECT_EQ(a[px + 0], 0x80);             // (0, 32)
  EXPECT_EQ(a[px + 1], 0x00);             // (1, 32)
  EXPECT_EQ(a[px + 68 * 32 + 64], 0xFF);  // (64, 0)
  EXPECT_EQ(a[px + 68 * 32 + 40], 0x7F);  // uniform block
  // Reading through the pixel seek commits every block.
  EXPECT_EQ(img.getCommitBlockCount(), img.getBlockCount());

  const auto p32 = dir / "never.bmp";
  EXPECT_FALSE(img.saveBmp32(p32.string()));
  EXPECT_FALSE(std::filesystem::exists(p32));
}

TEST_F(VMTCDump, EmptyImageWritesNothing) {
  CBlockVMTC img(0, 0);
  EXPECT_FALSE(img.saveBmp((dir / "e.bmp").string()));
  EXPECT_FALSE(img.saveBmpAlpha((dir / "ea.bmp").string()));
}

}  // namespace
}  // namespace vg
