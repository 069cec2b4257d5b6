#include <gtest/gtest.h>

#include <vector>

#include "core/pixelPut.h"
#include "filterFixture.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/filterTable.h"

namespace vg {
namespace {

using test::FilterDoc;

// Runs the kernel once over the whole layer (or the active selection) with recording off.
bool runKernel(FilterDoc& doc, fptrFilter4 kernel) {
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, kernel, false);
  return core.CheckParams() && core.EventFilter(0);
}

TEST(GrayInvert, PrimariesTurnToTheirLuma) {
  FilterDoc doc(40, 8);
  CBlockVMTC* img = doc.layer()->Image();
  const struct {
    Cardinal in;
    Byte gray;
  } cases[] = {{0xFFFF0000u, 76}, {0xFF00FF00u, 149}, {0xFF0000FFu, 29}, {0x80FFFFFFu, 255}};
  for (Integer i = 0; i < 4; ++i) img->setPixel(i, 0, cases[i].in);
  doc.bind();
  ASSERT_TRUE(runKernel(doc, &kernelMono));
  for (Integer i = 0; i < 4; ++i) {
    const Cardinal c = img->getColor(i, 0);
    EXPECT_EQ(c, (cases[i].in & 0xFF000000u) | cases[i].gray * 0x010101u) << i;
  }
}

TEST(GrayInvert, AlphaNeverChangesLockedOrNot) {
  for (const bool locked : {false, true}) {
    for (const fptrFilter4 k : {&kernelMono, &kernelNega}) {
      FilterDoc doc(70, 50, 11);
      doc.layer()->setMaskProtected(locked);
      auto before = doc.pixels();
      ASSERT_TRUE(runKernel(doc, k));
      auto after = doc.pixels();
      for (Integer y = 0; y < 50; ++y)
        for (Integer x = 0; x < 70; ++x)
          ASSERT_EQ(after->seekPixel(x, y)->a, before->seekPixel(x, y)->a) << x << "," << y;
    }
  }
}

TEST(GrayInvert, UncommittedBlocks) {
  FilterDoc doc(64, 64);
  doc.layer()->Image()->ClearAll();  // every block uniform transparent white
  doc.bind();
  ASSERT_TRUE(runKernel(doc, &kernelNega));
  EXPECT_EQ(doc.layer()->Image()->getColor(5, 5), 0x00000000u);
  EXPECT_EQ(doc.layer()->Image()->getColor(63, 63), 0x00000000u);
  doc.layer()->Image()->ClearAll();
  doc.bind();
  ASSERT_TRUE(runKernel(doc, &kernelMono));
  EXPECT_EQ(doc.layer()->Image()->getColor(5, 5), 0x00FFFFFFu);
}

TEST(GrayInvert, InvertTwiceIsIdentityGrayscaleIsIdempotent) {
  FilterDoc doc(70, 50, 21);
  auto before = doc.pixels();
  ASSERT_TRUE(runKernel(doc, &kernelNega));
  ASSERT_TRUE(runKernel(doc, &kernelNega));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  ASSERT_TRUE(runKernel(doc, &kernelMono));
  auto once = doc.pixels();
  ASSERT_TRUE(runKernel(doc, &kernelMono));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *once));
}

TEST(GrayInvert, HalfSelectionMixesByThePut) {
  for (const bool invert : {false, true}) {
    FilterDoc doc(40, 30);
    CBlockVMTC* img = doc.layer()->Image();
    img->setPixel(3, 3, 0xC0204080u);
    doc.bind();
    doc.selection(0, 0, 40, 30, 128);
    ASSERT_TRUE(runKernel(doc, invert ? &kernelNega : &kernelMono));
    sBGRA want = sBGRA::fromWord(0xC0204080u);
    const Cardinal luma = (0x20u * 19595 + 0x40u * 38469 + 0x80u * 7472) >> 16;
    putPixelStd(&want, invert ? 0xC0DFBF7Fu : luma * 0x01010101u, 128);
    EXPECT_EQ(img->getColor(3, 3), want.word()) << invert;
  }
}

// The table and put the two kernels below hand on.
struct SLutCase {
  Cardinal table[256];
  bool put = true;
};
SLutCase& lutCase() {
  static SLutCase c;
  return c;
}
bool kernelLut(sFlt4Params* p, const void*, Integer) {
  return applyLUT4(p, lutCase().table, lutCase().put);
}
bool kernelLutPlain(sFlt4Params* p, const void*, Integer) {
  return applyLUT4Plain(p, lutCase().table, lutCase().put);
}

// The in-place table pass equals the plain one (copy out, pass, copy back) bit for bit, block
// commits included, on sparse layers (uniform and committed blocks), whole or in a soft
// selection (with patches of no weight), put or blend, with random tables.
TEST(GrayInvert, LutInPlaceEqualsPlainCopies) {
  test::Rng rng{777};
  for (int round = 0; round < 8; ++round) {
    for (Cardinal& t : lutCase().table) t = rng();
    lutCase().put = round % 2 == 0;
    const bool selected = round % 4 >= 2;
    const Integer w = 60 + round * 23, h = 40 + round * 17;
    const unsigned seed = 31 + unsigned(round);
    FilterDoc fast(w, h, seed), plain(w, h, seed);
    if (selected) {
      // Patches without weight (13 x 11, off the blocks' grid) among the random weights.
      for (FilterDoc* d : {&fast, &plain}) {
        CMaskData* md = d->selection(round, 2 * round, w - 3 * round, h - round, -1, seed);
        for (Integer j = 0; j < h - round; ++j)
          for (Integer i = 0; i < w - 3 * round; ++i)
            if ((i / 13 + j / 11) % 3 == 0) md->Image()->setPixel(i, j, 0);
        md->updateMipmap();
      }
    }
    CFlt4Core a(fast.paper.get(), fast.flow(), 0, &kernelLut, false);
    CFlt4Core b(plain.paper.get(), plain.flow(), 0, &kernelLutPlain, false);
    ASSERT_TRUE(a.Filter(nullptr, 0, nullptr)) << round;
    ASSERT_TRUE(b.Filter(nullptr, 0, nullptr)) << round;
    EXPECT_TRUE(test::sameImage(*fast.pixels(), *plain.pixels())) << round;
    const CBlockVMTC* fi = fast.layer()->Image();
    const CBlockVMTC* pi = plain.layer()->Image();
    ASSERT_EQ(fi->getBlockCount(), pi->getBlockCount());
    for (Integer i = 0; i < fi->getBlockCount(); ++i) {
      const bool fc = fi->getBlockBase()[i].commit, pc = pi->getBlockBase()[i].commit;
      ASSERT_EQ(fc, pc) << round << " block " << i;
    }
  }
}

// The row forms of the table pass agree on every length (the vector steps and the tail), on
// random pixels and tables; the alpha byte never changes.
TEST(GrayInvert, LutRowFormsAgree) {
  test::Rng rng{4242};
  SLutChannels t;
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 256; ++i) {
      t.b[i] = Byte(rng());
      t.g[i] = Byte(rng());
      t.r[i] = Byte(rng());
    }
    const Integer n = round * 7 % 71;
    std::vector<Cardinal> fast(std::size_t(n) + 1), plain;
    for (Cardinal& v : fast) v = rng();
    plain = fast;
    const Cardinal guard = fast.back();
    lutChannelRow(fast.data(), n, t);
    lutChannelRowPlain(plain.data(), n, t);
    EXPECT_EQ(fast, plain) << round;
    EXPECT_EQ(fast.back(), guard) << round;  // nothing past the row
  }
  std::vector<Cardinal> all(256 * 4);
  for (Cardinal i = 0; i < all.size(); ++i) all[i] = i * 0x01010101u + (i >> 8);
  std::vector<Cardinal> before = all;
  lutChannelRow(all.data(), Integer(all.size()), t);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Cardinal v = before[i];
    EXPECT_EQ(all[i], Cardinal(t.b[v & 0xFF]) | Cardinal(t.g[(v >> 8) & 0xFF]) << 8 |
                          Cardinal(t.r[(v >> 16) & 0xFF]) << 16 | (v & 0xFF000000u))
        << i;
  }
}

}  // namespace
}  // namespace vg
