// The sparse 32-bit layer image: pixel access, fills and masked writes against a flat model,
// which blocks they commit, shrinking, rows, quarter turns and the area searches.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/blendTable.h"
#include "core/vtc.h"

namespace vg {
namespace {

// Exercises the block image through hand-worked cases and through random operations replayed on a
// flat array. A block that has not been committed is read from one colour value, so counting
// committed blocks shows whether an operation wrote pixels or just changed that value. In the
// property test, CBlockVMTC and Model receive the same boxes and words; modelArea predicts pixels
// and commit flags, and expectSame compares both. Colours are 32-bit words with alpha in the top
// byte, and a new image reads 0x00FFFFFF, transparent white.
TEST(VMTCPixels, NewImageReadsWithoutCommitting) {
  CBlockVMTC img(100, 40);
  EXPECT_EQ(img.getColor(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(img.getColor(-1, 0), 0u);
  // A recognisable initColor tells getColor2's answer outside the image apart from a block's own
  // value; getColor answers 0 there instead.
  img.initColor.setWord(0x11223344u);
  EXPECT_EQ(img.getColor2(40, 0), 0x00FFFFFFu);  // inside: the block's value
  EXPECT_EQ(img.getColor2(100, 0), 0x11223344u);
  EXPECT_EQ(img.getColor2(0, -1), 0x11223344u);
  img.initColor.setWord(0x00FFFFFFu);
  img.setPixel(0, 39, 0xFF445566u);
  // PixelGet clamps to the nearest pixel: (-5, 100) becomes (0, 39), the one just written.
  EXPECT_EQ(img.PixelGet(-5, 100), 0xFF445566u);
  EXPECT_EQ(img.PixelGetY(0, 39), calcLumaRGB(0x44, 0x55, 0x66));
  EXPECT_EQ(img.PixelGetY(50, 0), 255);  // uncommitted white
  EXPECT_EQ(img.PixelGetY(-1, 0), 0);
  // The one commit comes from setPixel; none of the reads above, inside or outside, may add
  // another.
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  // Padding of an edge block is addressable and reads as stored.
  EXPECT_EQ(img.getColor(127, 63), 0x00FFFFFFu);
  // Width 100 needs four blocks of 32, so storage ends at x = 127 and 128 is the first column
  // outside it.
  EXPECT_EQ(img.getColor(128, 0), 0u);
}

TEST(VMTCPixels, SetPixelCommitsOnlyItsBlock) {
  CBlockVMTC img(100, 40);
  img.setPixel(33, 1, 0xFF0000FFu);
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  // 33 / 32 = 1 and 1 / 32 = 0, so the pixel lives in block (1, 0).
  EXPECT_TRUE(img.seekBlockBP(1, 0, false)->commit);
  EXPECT_EQ(img.getColor(33, 1), 0xFF0000FFu);
  // Committing must spread the block's old value over the new pixels, or the neighbours of the
  // written pixel would change.
  for (int y = 0; y < 32; ++y)
    for (int x = 32; x < 64; ++x)
      if (x != 33 || y != 1) {
        ASSERT_EQ(img.getColor(x, y), 0x00FFFFFFu);
      }
  // Writes outside the image are dropped without a commit, not clamped the way seekPixel clamps
  // below.
  img.setPixel(-1, 0, 0);
  img.setPixel(0, 1000, 0);
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  psBGRA p = img.seekPixel(500, -3);  // clamped to (99, 0)
  ASSERT_NE(p, nullptr);
  // Writing through the pointer must show up in getColor, so the seek has to hand out the image's
  // own storage, not a temporary.
  p->setWord(0xFF00FF00u);
  EXPECT_EQ(img.getColor(99, 0), 0xFF00FF00u);
  EXPECT_EQ(img.seekPixelNC(-1, 0), nullptr);
}

TEST(VMTCFills, WholeBlockPiecesChangeOnlyTheValue) {
  CBlockVMTC img(100, 40);
  sBox whole{0, 0, 32, 32};
  EXPECT_TRUE(img.fillImage(&whole, 0xFF0000FFu));
  EXPECT_EQ(img.getCommitBlockCount(), 0);
  // fillImage replaces the colour and keeps alpha: 0xFF0000FF over 0x00FFFFFF gives 0x000000FF.
  EXPECT_EQ(img.getBlockBase()->bgCol.word(), 0x000000FFu);
  // Columns 32 to 47 are half of block (1, 0), so one value can no longer describe it and it must
  // commit. x = 40 is filled, x = 50 is not.
  sBox half{32, 0, 16, 32};
  EXPECT_TRUE(img.fillImage(&half, 0xFF0000FFu));
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  EXPECT_EQ(img.getColor(40, 5), 0x000000FFu);
  EXPECT_EQ(img.getColor(50, 5), 0x00FFFFFFu);
  // The edge block's valid area (4 x 8) counts as whole.
  sBox edge{96, 32, 10, 10};
  // setAlpha uses the low byte of its argument, so 0x1FF acts as 0xFF.
  EXPECT_TRUE(img.setAlpha(&edge, 0x1FF));
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  EXPECT_EQ(img.getColor(99, 39), 0xFFFFFFFFu);
  // The box ends at x = 0 exclusive and so touches no pixel; the call reports that by returning
  // false.
  sBox miss{-10, 0, 10, 10};
  EXPECT_FALSE(img.setAlpha(&miss, 0));

  img.clearImage(LM_MUL);
  EXPECT_EQ(img.getColor(0, 0) & 0x00FFFFFFu, getModeFillColor(LM_MUL) & 0x00FFFFFFu);
  EXPECT_EQ(img.getColor(99, 39) >> 24, 0xFFu);  // alpha stays
}

TEST(VMTCFills, WholeImageFills) {
  CBlockVMTC img(70, 40);
  img.setPixel(1, 1, 0xFF000000u);
  img.setPixel(65, 35, 0xFF000000u);
  // PixelFill writes all four channels into committed blocks and uncommitted values alike, and
  // keeps the commit state.
  EXPECT_TRUE(img.PixelFill(0x80808080u));
  EXPECT_EQ(img.getCommitBlockCount(), 2);  // commitment unchanged
  // The points cover both committed blocks, (0, 0) and (2, 1), and the uncommitted block (1, 0).
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {40, 10}, {69, 39}})
    EXPECT_EQ(img.getColor(x, y), 0x80808080u);
  img.ClearAll();
  EXPECT_EQ(img.getCommitBlockCount(), 2);
  EXPECT_EQ(img.getColor(1, 1), 0x00FFFFFFu);
  EXPECT_EQ(img.getColor(40, 10), 0x00FFFFFFu);
  // Unlike PixelFill and ClearAll, FillAll gives the pixel memory back and leaves just the block
  // values.
  img.FillAll(0xFF123456u);
  EXPECT_EQ(img.getCommitBlockCount(), 0);
  EXPECT_EQ(img.getColor(65, 35), 0xFF123456u);
  // The xor works on the block values: 0xFF123456 ^ 0xFF000000 = 0x00123456, with nothing
  // committed.
  img.FilterXor(0xFF000000u);
  EXPECT_EQ(img.getColor(3, 3), 0x00123456u);
  EXPECT_EQ(img.getCommitBlockCount(), 0);
}

// ---- Property test against a flat model ----

struct Model {
  // Width and height in pixels, and the edge length of a square block.
  int w, h, e;
  std::vector<Cardinal> px;
  // One flag per block, row by row, in the same order as getBlockBase().
  std::vector<bool> committed;
  // Blocks per row, rounded up: 100 pixels with edge 32 give (100 + 31) / 32 = 4.
  int bw() const { return (w + e - 1) / e; }
  Cardinal& at(int x, int y) { return px[size_t(y) * w + x]; }
};

// Applies f to every pixel of the (clipped) box and marks the blocks a piece commits.
template <class F>
void modelArea(Model& m, sBox b, F f) {
  // Clip to the image first; a box with nothing left changes neither pixels nor flags.
  const int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
  const int x1 = std::min(b.x + b.w, m.w), y1 = std::min(b.y + b.h, m.h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m.at(x, y) = f(m.at(x, y));
  for (int by = y0 / m.e; by <= (y1 - 1) / m.e; ++by)
    for (int bx = x0 / m.e; bx <= (x1 - 1) / m.e; ++bx) {
      const int cx0 = bx * m.e, cy0 = by * m.e;
      // An edge block is measured by its part inside the image: with width 100 and edge 32 the
      // last column spans 96 to 100, so a box reaching x = 100 covers it fully.
      const int cx1 = std::min(cx0 + m.e, m.w), cy1 = std::min(cy0 + m.e, m.h);
      const bool whole = x0 <= cx0 && y0 <= cy0 && x1 >= cx1 && y1 >= cy1;
      // Flags are set here and never cleared, because an area operation leaves an already
      // committed block committed.
      if (!whole) m.committed[size_t(by) * m.bw() + bx] = true;
    }
}

// A failed ASSERT leaves just this helper, so a caller that wants to stop must check
// HasFatalFailure itself.
void expectSame(const CBlockVMTC& img, const Model& m, const char* what) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      ASSERT_EQ(img.getColor(x, y), m.px[size_t(y) * m.w + x]) << what << " at " << x << "," << y;
  for (int i = 0; i < img.getBlockCount(); ++i)
    ASSERT_EQ(img.getBlockBase()[i].commit, bool(m.committed[i])) << what << " block " << i;
}

TEST(VMTCProperty, AreaOperationsMatchAFlatModel) {
  // The fixed seed repeats the same sequence on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(12345);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto rword = [&] { return Cardinal(rng()); };
  struct Shape {
    int w, h, e;
  };
  // The shapes vary the edge blocks: 100 x 40 cuts both edges, 33 x 17 with edge 8 leaves a last
  // column and row one pixel wide, and 64 x 64 has no partial blocks.
  for (const Shape s :
       {Shape{100, 40, 32}, Shape{70, 70, 16}, Shape{33, 17, 8}, Shape{64, 64, 32}}) {
    for (int round = 0; round < 12; ++round) {
      CBlockVMTC img(s.w, s.h, s.e);
      ASSERT_TRUE(img.isEnable());
      Model m{s.w, s.h, s.e, std::vector<Cardinal>(size_t(s.w) * s.h, 0x00FFFFFFu),
              std::vector<bool>(size_t(img.getBlockCount()), false)};
      // A random sparse start: some blocks uniform of random value, some committed with a few
      // random pixels, the rest untouched.
      const Cardinal base = rword();
      img.FillAll(base);
      std::fill(m.px.begin(), m.px.end(), base);
      for (int i = 0; i < img.getBlockCount(); ++i) {
        const SBlockPack& p = img.getBlockBase()[i];
        const int kind = rnd(0, 2);
        if (kind == 0) {
          sBox b = p.box;
          const Cardinal v = rword();
          // A full mask over the block's whole box replaces the value without committing, which
          // modelArea predicts as well.
          img.maskImage(&b, 0xFFFFFFFFu, v);
          modelArea(m, p.box, [v](Cardinal) { return v; });
        } else if (kind == 1) {
          for (int k = rnd(1, 4); k > 0; --k) {
            // Coordinates drawn from p.box index the model directly, so the box has to be the part
            // of the block inside the image.
            const int x = p.box.x + rnd(0, p.box.w - 1), y = p.box.y + rnd(0, p.box.h - 1);
            const Cardinal v = rword();
            img.setPixel(x, y, v);
            m.at(x, y) = v;
          }
          // setPixel commits its block even if the random word happens to equal the value already
          // there.
          m.committed[i] = true;
        }
      }
      expectSame(img, m, "start");

      for (int op = 0; op < 25; ++op) {
        sBox b;
        if (rnd(0, 1) == 0) {  // block-aligned: whole blocks or one pixel short
          const int bx = rnd(0, img.repSize.x - 1), by = rnd(0, img.repSize.y - 1);
          // With edge 32 the sides come out as 31, 32, 63 or 64, which probes the border between
          // changing a value and committing.
          b = {bx * s.e, by * s.e, s.e * rnd(1, 2) - rnd(0, 1), s.e * rnd(1, 2) - rnd(0, 1)};
        } else {
          // Free boxes may start up to 10 pixels outside, run past the far edges or have zero
          // size, so clipping and empty boxes are covered too.
          b = {rnd(-10, s.w), rnd(-10, s.h), rnd(0, s.w + 10), rnd(0, s.h + 10)};
        }
        // The image calls get a non-const pointer to b, so the model works from a copy they cannot
        // alter.
        const sBox asked = b;
        const Cardinal v = rword(), mask = rword();
        const int kind = rnd(0, 7);
        switch (kind) {
          case 0:
            img.fillImage(&b, v);
            modelArea(m, asked, [v](Cardinal p) { return (p & 0xFF000000u) | (v & 0x00FFFFFFu); });
            break;
          case 1:
            img.maskImage(&b, mask, v);
            modelArea(m, asked, [v, mask](Cardinal p) { return (p & ~mask) | (v & mask); });
            break;
          case 2:
            img.effectXor(&b, mask);
            modelArea(m, asked, [mask](Cardinal p) { return p ^ mask; });
            break;
          case 3:
            img.setAlpha(&b, v);
            modelArea(m, asked, [v](Cardinal p) { return (p & 0x00FFFFFFu) | ((v & 0xFF) << 24); });
            break;
          case 4: {
            const auto lm = TLayerMode(rnd(0, LM_MAX_NUM - 1));
            const Cardinal c = getModeFillColor(lm);
            img.clearImage(&b, lm);
            modelArea(m, asked, [c](Cardinal p) { return (p & 0xFF000000u) | (c & 0x00FFFFFFu); });
            break;
          }
          case 5:
            img.PixelFill(v);
            std::fill(m.px.begin(), m.px.end(), v);
            break;
          case 6:
            // FillAll is picked one time in four here, since it releases all blocks and the
            // following operations would then start without committed ones.
            if (rnd(0, 3) == 0) {
              img.FillAll(v);
              std::fill(m.px.begin(), m.px.end(), v);
              std::fill(m.committed.begin(), m.committed.end(), false);
            } else {
              img.ClearAll();
              // ClearAll resets the pixels but not the commit flags, so m.committed stays as it
              // is.
              std::fill(m.px.begin(), m.px.end(), 0x00FFFFFFu);
            }
            break;
          case 7: {  // the whole image, taken block record by block record
            // A box over the full image covers all blocks whole, so no new commit is expected.
            sBox whole{0, 0, s.w, s.h};
            img.maskImage(&whole, mask, v);
            modelArea(m, whole, [v, mask](Cardinal p) { return (p & ~mask) | (v & mask); });
            break;
          }
        }
        expectSame(img, m, "op");
        // Stop at the first mismatch; later operations would only repeat it on images that already
        // differ.
        if (HasFatalFailure()) return;
      }
      // Shrinking never changes what the image reads as, and only gives memory back.
      const int before = img.getCommitBlockCount();
      // The return value is the number of blocks released, which must equal the drop in the commit
      // count.
      const int freed = img.shrinkMemory(false);
      EXPECT_EQ(img.getCommitBlockCount(), before - freed);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(img.getColor(x, y), m.at(x, y));
    }
  }
}

// ---- Shrinking ----

TEST(VMTCShrink, UniformAndTransparentBlocks) {
  struct Case {
    const char* name;
    Cardinal first, other;  // block filled with first, pixel (5, 5) set to other
    bool transparentFlag;
    int released;
    // The block value expected after a release; it is not compared when released is 0.
    Cardinal bg;
  };
  // clang-format off
  const Case cases[] = {
      {"uniform white, plain", 0x00FFFFFFu, 0x00FFFFFFu, false, 1, 0x00FFFFFFu},
      {"transparent two colours, plain", 0x00FFFFFFu, 0x00000000u, false, 0, 0},
      {"transparent two colours, flag", 0x00FFFFFFu, 0x00000000u, true, 1, 0x00FFFFFFu},
      {"uniform black clear, plain", 0x00000000u, 0x00000000u, false, 1, 0x00000000u},
      {"uniform black clear, flag", 0x00000000u, 0x00000000u, true, 1, 0x00FFFFFFu},
      {"first clear, one alpha 5, plain", 0x00000000u, 0x05000000u, false, 0, 0},
      {"first clear, one alpha 5, flag", 0x00000000u, 0x05000000u, true, 0, 0},
      {"uniform opaque red, flag", 0xFFFF0000u, 0xFFFF0000u, true, 1, 0xFFFF0000u},
  };
  // clang-format on
  for (const Case& c : cases) {
    CBlockVMTC img(64, 32);
    psBlockPack p = img.seekBlockBP(0, 0, false);
    // The value is set before the commit so that the committed pixels start out as c.first.
    p->bgCol.setWord(c.first);
    ASSERT_TRUE(img.commitBlock(p));
    img.setPixel(5, 5, c.other);
    // Without the flag a block must be one single word to be released. With it, alpha 0 throughout
    // is enough, and the value becomes transparent white whatever the hidden colours were; a
    // single pixel of alpha 5 prevents that.
    EXPECT_EQ(img.shrinkMemory(c.transparentFlag), c.released) << c.name;
    EXPECT_EQ(p->commit, c.released == 0) << c.name;
    if (c.released) {
      EXPECT_EQ(p->bgCol.word(), c.bg) << c.name;
    }
  }
}

TEST(VMTCShrink, PaddingTakesPartAndRectSelectsBlocks) {
  CBlockVMTC img(40, 40);   // edge blocks padded to 32 x 32
  sBox part{32, 0, 8, 32};  // the whole valid area of block (1, 0), committed by a half piece
  // Commit first: the fill covers the whole valid area and would otherwise just change the block's
  // value, leaving no padding to differ.
  img.seekBlockBP(1, 0, true);
  img.fillImage(&part, 0x00000000u);
  EXPECT_EQ(img.shrinkMemory(false), 0);  // padding still white
  EXPECT_EQ(img.shrinkMemory(true), 1);   // all transparent

  // Writing the colour that is already there still commits the block, which yields a committed but
  // uniform one.
  img.setPixel(1, 1, 0x00FFFFFFu);    // block (0, 0): uniform
  img.setPixel(35, 35, 0x00FFFFFFu);  // block (1, 1): uniform
  // Right and bottom are exclusive, so this is the single pixel (33, 33); it selects block (1, 1),
  // and block (0, 0) stays committed.
  sRect r{33, 33, 34, 34};
  img.shrinkMemory(&r, false);
  EXPECT_TRUE(img.seekBlockBP(0, 0, false)->commit);
  EXPECT_FALSE(img.seekBlockBP(1, 1, false)->commit);
  // A null rectangle stands for the whole image.
  img.shrinkMemory(nullptr, false);
  EXPECT_EQ(img.getCommitBlockCount(), 0);
  sRect outside{50, 50, 60, 60};
  img.setPixel(1, 1, 0x00FFFFFFu);
  img.shrinkMemory(&outside, false);
  EXPECT_EQ(img.getCommitBlockCount(), 1);
}

// ---- Rows ----

TEST(VMTCRows, CopyLineRunsAndChannels) {
  CBlockVMTC img(64, 4);
  Byte src[10];
  for (int i = 0; i < 10; ++i) src[i] = Byte(i + 1);
  // Ten bytes go into channel 3, alpha, from x = 30 to 39. The run crosses the border at 32 and so
  // commits two blocks.
  EXPECT_EQ(img.copyLine(30, 0, 3, src, 10), 10);
  EXPECT_EQ(img.getCommitBlockCount(), 2);
  EXPECT_EQ(img.getColor(30, 0), 0x01FFFFFFu);
  EXPECT_EQ(img.getColor(31, 0), 0x02FFFFFFu);
  EXPECT_EQ(img.getColor(32, 0), 0x03FFFFFFu);
  EXPECT_EQ(img.getColor(39, 0), 0x0AFFFFFFu);
  EXPECT_EQ(img.getColor(40, 0), 0x00FFFFFFu);
  // A channel above 3 or a row outside the image copies nothing and returns 0.
  EXPECT_EQ(img.copyLine(30, 0, 4, src, 10), 0);
  EXPECT_EQ(img.copyLine(30, 4, 0, src, 10), 0);
  EXPECT_EQ(img.copyLine(60, 1, 0, src, 10), 4);  // cut at the width
  // The fourth byte, 4, lands in channel 0, the lowest byte of the word.
  EXPECT_EQ(img.getColor(63, 1), 0x00FFFF04u);

  Byte out[12] = {};
  EXPECT_EQ(img.getLine(28, 0, 3, out, 12), 12);
  // Reading starts two pixels before the run, so two alphas of 0 come first.
  const Byte want[12] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(0, std::memcmp(out, want, 12));
  EXPECT_EQ(img.getLine(0, 0, -1, out, 12), 0);
}

TEST(VMTCRows, CopyLine1MostSignificantBitFirst) {
  CBlockVMTC img(20, 2);
  img.FillAll(0x80123456u);
  const Byte bits[3] = {0xA0, 0x00, 0xFF};
  // Five bytes are announced but 20 pixels need just three, which is all the array holds.
  EXPECT_EQ(img.copyLine1(3, 1, bits, 5), 3);  // x rounded to 0; 3 bytes cover the width
  // A set bit gives black and a clear bit white, while alpha 0x80 is kept; 0xA0 is 1010 0000, so
  // pixels 0 and 2 turn black.
  const Cardinal B = 0x80000000u, W = 0x80FFFFFFu;
  const Cardinal want[8] = {B, W, B, W, W, W, W, W};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(img.getColor(i, 1), want[i]) << i;
  for (int i = 8; i < 16; ++i) EXPECT_EQ(img.getColor(i, 1), W) << i;
  for (int i = 16; i < 20; ++i) EXPECT_EQ(img.getColor(i, 1), B) << i;
  EXPECT_EQ(img.getColor(0, 0), 0x80123456u);
  EXPECT_EQ(img.copyLine1(0, 2, bits, 1), 0);
}

// ---- Quarter turns ----

TEST(VMTCRotate, QuarterTurnsIntoFlatAndBlockImages) {
  CBlockVMTC img(3, 2);
  // Each pixel's word encodes its own position, for example (2, 1) is 0xFF000012, so a misplaced
  // pixel is recognised.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.setPixel(x, y, Cardinal(0xFF000000u | (y << 4) | x));
  TMTC r(2, 3), l(2, 3);
  img.rot90(&r, true);
  img.rot90(&l, false);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      // Turning right, the bottom row becomes the left column; turning left, the right column
      // becomes the top row.
      EXPECT_EQ(r.getColor(i, j), img.getColor(j, 1 - i));
      EXPECT_EQ(l.getColor(i, j), img.getColor(2 - j, i));
    }
  EXPECT_EQ(r.getColor(0, 0), img.getColor(0, 1));

  TMTC tooSmall(1, 3);
  tooSmall.PixelFill(7);
  img.makeRotateRight(&tooSmall);  // left alone
  EXPECT_EQ(tooSmall.getColor(0, 0), 7u);

  CBlockVMTC dst(40, 40);
  // At (31, 30) the 2 x 3 result straddles x = 32 and y = 32 and touches four blocks.
  TPoint ofs{31, 30};
  img.rot90(&ofs, &dst, true);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(dst.getColor(31 + i, 30 + j), r.getColor(i, j));
  img.rot90(&ofs, &dst, false);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(dst.getColor(31 + i, 30 + j), l.getColor(i, j));
}

// ---- Searches ----

TEST(VMTCSearch, FindRectAndVisibleRect) {
  CBlockVMTC img(100, 40);
  sRect r{1, 2, 3, 4};
  EXPECT_FALSE(img.findRect(&r));
  // Both pixels have alpha 0: their blocks are committed, yet the visible searches must not count
  // them and must leave r alone.
  img.setPixel(10, 10, 0x00000000u);
  img.setPixel(70, 30, 0x00123456u);
  EXPECT_FALSE(img.findRect(&r));
  EXPECT_EQ(r, (sRect{1, 2, 3, 4}));
  EXPECT_FALSE(img.findVisibleRect(&r));
  sRect br;
  EXPECT_TRUE(img.findBlockRect(&br));
  // Blocks (0, 0) and (2, 0) are committed, so the block bounds run from 0 to 96 and include the
  // untouched block between them.
  EXPECT_EQ(br, (sRect{0, 0, 96, 32}));

  img.setPixel(70, 3, 0xFF000000u);
  const int commits = img.getCommitBlockCount();
  EXPECT_TRUE(img.findRect(&r));
  EXPECT_EQ(r, (sRect{70, 3, 71, 4}));
  EXPECT_EQ(img.getCommitBlockCount(), commits);
  EXPECT_TRUE(img.findVisibleRect(&r));
  // findVisibleRect answers in whole blocks: pixel (70, 3) lies in block (2, 0), which spans x
  // from 64 to 96.
  EXPECT_EQ(r, (sRect{64, 0, 96, 32}));

  img.setPixel(5, 35, 0x01000000u);
  img.setPixel(99, 20, 0x01000000u);
  EXPECT_TRUE(img.findRect(&r));
  // Alpha 1 already counts as visible. Left 5 and bottom 36 come from (5, 35), right 100 from (99,
  // 20) and top 3 from (70, 3).
  EXPECT_EQ(r, (sRect{5, 3, 100, 36}));

  // A uniform visible block counts whole (clipped to the image by the tight search).
  sBox edge{96, 32, 4, 8};
  img.setAlpha(&edge, 0x80);
  EXPECT_TRUE(img.findRect(&r));
  EXPECT_EQ(r, (sRect{5, 3, 100, 40}));
  EXPECT_TRUE(img.findVisibleRect(&r));
  // In whole blocks the padding is included, so the result reaches 128 x 64, beyond the 100 x 40
  // image.
  EXPECT_EQ(r, (sRect{0, 0, 128, 64}));

  sRect search{0, 0, 50, 50}, found{9, 9, 9, 9};
  EXPECT_TRUE(img.findRect(&search, &found));
  // Of the visible pixels just (5, 35) lies inside the search area, so the others must not widen
  // the result.
  EXPECT_EQ(found, (sRect{5, 35, 6, 36}));
  sRect empty{20, 0, 40, 20};
  found = {9, 9, 9, 9};
  EXPECT_FALSE(img.findRect(&empty, &found));
  EXPECT_EQ(found, (sRect{9, 9, 9, 9}));
  EXPECT_FALSE(img.findRect(nullptr, &found));
}

}  // namespace
}  // namespace vg
