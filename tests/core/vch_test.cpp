// The sparse 8-bit block channel: every effect is checked against the same operation on a flat
// copy of the values, and the blocks each operation commits or leaves uniform are checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/patObj.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "core/vchCompose.h"
#include "core/vtc.h"
#include "platform/warning.h"
#include "support/flatChannel.h"
#include "support/hooks.h"

namespace vg {
namespace {

// ---------------------------------------------------------------------------------------
// Helpers

using test::Flat;
using test::flatten;
using test::sameValues;

// The flags come in block index order, so maps taken before and after an operation on one channel,
// or from two channels of the same layout, compare entry by entry.
std::vector<bool> commitMap(const CBlockVCH& c) {
  std::vector<bool> m;
  const SBlockPack* p = c.getBlockBase();
  for (Integer i = 0; i < c.getBlockCount(); ++i) m.push_back(p[i].commit);
  return m;
}

// A random mixture of uniform blocks (0, 255 or any value) and committed blocks (random bytes,
// or committed but holding one value), padding of edge blocks included.
void randomize(CBlockVCH& c, std::mt19937& rng) {
  psBlockPack p = c.getBlockBase();
  for (Integer i = 0; i < c.getBlockCount(); ++i, ++p) {
    // Kinds 0 to 2 leave the block uniform at 0, 255 or a random value. Kind 3 commits it but
    // keeps that one value, and kind 4 also scatters random bytes over it.
    const int kind = int(rng() % 5);
    const Byte value = kind == 0 ? 0 : kind == 1 ? 255 : Byte(rng());
    // The order matters: old memory goes first, then the value is set, because a commit fills the
    // new memory from bgCol. Kind 3 relies on this to hold one value throughout.
    c.decommitBlock(p);
    p->bgCol.setWord(value);
    if (kind >= 3) {
      // A fatal assertion in a helper returns only from the helper, so after a failed commit the
      // calling test would carry on with the remaining blocks left as they were.
      ASSERT_TRUE(c.commitBlock(p));
      if (kind == 4) {
        PByte m = static_cast<PByte>(p->vAddr);
        // Sparse random content: a few runs of random values.
        for (Cardinal k = 0; k < p->vLength; ++k) m[k] = (rng() % 3 == 0) ? Byte(rng()) : value;
      }
    }
  }
}

sBox randomBox(const CBlockVCH& c, std::mt19937& rng) {
  const Integer W = c.Width(), H = c.Height();
  // The cast comes before the subtraction, so the start can be negative. With W = 200, x runs from
  // -20 to 219 and the width from 0 to 219, which gives empty boxes, boxes wholly outside and
  // boxes that overhang the sides.
  const Integer x = Integer(rng() % (W + 40)) - 20, y = Integer(rng() % (H + 40)) - 20;
  return {x, y, Integer(rng() % (W + 20)), Integer(rng() % (H + 20))};
}

// The edge is the side of a block in pixels. A 65x129 image with edge 64 takes 2 by 3 blocks, its
// last column one valid pixel wide and its last row one valid pixel high.
struct Layout {
  Integer w, h, edge;
};
// Sizes with edge blocks of every kind: exact multiples, one pixel over, a single block.
const Layout kLayouts[] = {{200, 150, 64}, {128, 64, 64}, {65, 129, 64}, {50, 40, 16}, {37, 70, 8}};

// ---------------------------------------------------------------------------------------
// Construction and blocks

TEST(BlockVCH, EmptySizeIsNotEnabled) {
  CBlockVCH c(0, 10);
  EXPECT_FALSE(c.isEnable());
  EXPECT_EQ(c.getBlockCount(), 0);
  // With no blocks to look in, a read has to answer 0 without touching memory.
  EXPECT_EQ(c.getColor(0, 0), 0u);
}

TEST(BlockVCH, NewChannelLayoutAndValues) {
  CBlockVCH c(130, 70);
  ASSERT_TRUE(c.isEnable());
  EXPECT_EQ(c.BLOCK_UNIT, 64);
  EXPECT_EQ(c.BLOCK_SHIFT, 6);
  // The grid rounds up: 130 / 64 needs 3 columns and 70 / 64 needs 2 rows.
  EXPECT_EQ(c.repSize, (sSize{3, 2}));
  const SBlockPack* last = c.seekBlockBP(2, 1);
  // The size describes the block's full memory, while the box holds only the pixels inside the
  // image: 130 - 128 = 2 columns and 70 - 64 = 6 rows. Code that indexes memory needs the first,
  // code that asks about coverage the second.
  EXPECT_EQ(last->size, (sSize{64, 64}));
  EXPECT_EQ(last->box, (sBox{128, 64, 2, 6}));
  sRect r;
  EXPECT_FALSE(c.findRect(&r));
  EXPECT_FALSE(c.findBlockRect(&r));
  EXPECT_EQ(c.shrinkMemory(), 0);
  EXPECT_EQ(c.getColor(129, 69), 0u);

  // A starting value other than 0 is held in the uniform blocks themselves, so it reads back
  // everywhere without a single commit.
  CBlockVCH d(100, 100, 16, 200);
  ASSERT_TRUE(d.isEnable());
  EXPECT_EQ(d.BLOCK_SHIFT, 4);
  EXPECT_EQ(d.getColor(99, 99), 200u);
  EXPECT_EQ(d.getCommitBlockCount(), 0);
  // Any other edge leaves the channel not enabled.
  EXPECT_FALSE(CBlockVCH(100, 100, 128, 0).isEnable());
  EXPECT_FALSE(CBlockVCH(100, 100, 48, 0).isEnable());
}

TEST(BlockVCH, BgAlphaClampsAndAppliesAtNextResize) {
  CBlockVCH c(70, 70);
  c.setBgAlpha(300);
  EXPECT_EQ(c.getBgAlpha(), 255u);
  // The new background value is only remembered at this point. Blocks that already exist keep
  // reading 0.
  EXPECT_EQ(c.getColor(5, 5), 0u);
  c.setPixel(3, 3, 9);
  // Resizing to the present size is no shortcut: it rebuilds the blocks with the stored background
  // value, so the pixel just set is lost and its block is uniform again.
  ASSERT_TRUE(c.Resize(70, 70));
  EXPECT_EQ(c.getColor(3, 3), 255u);
  EXPECT_EQ(c.getCommitBlockCount(), 0);
}

TEST(BlockVCH, CommitKeepsValueAndShrinkReleasesUniformBlocks) {
  CBlockVCH c(100, 100);
  sBox b{0, 0, 64, 64};
  c.fillArea(&b, 77);
  EXPECT_EQ(c.getCommitBlockCount(), 0);
  c.setPixel(10, 10, 77);  // commits, value unchanged
  EXPECT_EQ(c.getCommitBlockCount(), 1);
  EXPECT_EQ(c.getColor(0, 0), 77u);
  EXPECT_EQ(c.getColor(63, 63), 77u);
  c.setPixel(70, 70, 5);
  // Merely asking for a writable pixel address commits the block, even when nothing is written
  // through it.
  c.seekPixelNC(99, 5);  // commits the top-right block with value 0
  EXPECT_EQ(c.getCommitBlockCount(), 3);
  // Block (0, 0) holds 77 throughout and block (1, 0) holds 0 throughout, so both are released.
  // Block (1, 1) has one 5 among zeros and must keep its memory.
  EXPECT_EQ(c.shrinkMemory(), 2);
  EXPECT_EQ(c.getCommitBlockCount(), 1);
  EXPECT_EQ(c.getColor(10, 10), 77u);
  EXPECT_EQ(c.getColor(70, 70), 5u);
  // Releasing a block hands its common value back to bgCol; otherwise the block would lose its 77
  // along with the memory.
  EXPECT_EQ(c.seekBlockBP(0, 0)->bgCol.word(), 77u);
}

TEST(BlockVCH, ShrinkKeepsEdgeBlockWithDifferentPadding) {
  CBlockVCH c(70, 70);  // the right column of blocks holds 6 valid pixels of 64
  psBlockPack p = c.seekBlockBP(1, 0, true);
  ASSERT_TRUE(p->commit);
  static_cast<PByte>(p->vAddr)[63] = 1;  // row 0, column 127: outside the image
  EXPECT_EQ(c.getColor(69, 0), 0u);
  // The search for a single value runs over the whole 64x64 memory. The six valid columns are all
  // 0, yet the stray 1 in the padding is enough to keep the block committed.
  EXPECT_EQ(c.shrinkMemory(), 0);
  EXPECT_TRUE(p->commit);
}

TEST(BlockVCH, CopyConstructorKeepsBlocksEdgeAndInitialValue) {
  std::mt19937 rng(7);
  for (const Layout& L : kLayouts) {
    CBlockVCH src(L.w, L.h, L.edge, 3);
    randomize(src, rng);
    CBlockVCH copy(&src);
    EXPECT_EQ(copy.BLOCK_UNIT, L.edge);
    EXPECT_EQ(copy.initAlpha, 3u);
    EXPECT_TRUE(sameValues(flatten(copy), flatten(src)));
    // A committed block that holds only one value stays committed in the copy, so copying does not
    // shrink memory on the way.
    EXPECT_EQ(commitMap(copy), commitMap(src));
  }
}

TEST(BlockVCH, PixelAccessOutsideTheGrid) {
  CBlockVCH c(70, 50);
  c.setPixel(0, 0, 9);
  c.setPixel(69, 49, 8);
  // Four answers exist for a pixel outside: getColor gives 0, PixelGet the nearest pixel,
  // pixelGet2 the caller's value and seekPixelNC null. A caller must pick the one it can live
  // with.
  EXPECT_EQ(c.getColor(-1, 0), 0u);
  EXPECT_EQ(c.PixelGet(-1, -5), 9u);
  // Clamped to the last pixel of the image, (69, 49), not to the last pixel of the block grid.
  EXPECT_EQ(c.PixelGet(500, 500), 8u);
  // Column 70 lies inside the second block's memory, which reaches to 127, but outside the 70
  // pixel wide image. The image decides, so the caller's value comes back.
  EXPECT_EQ(c.pixelGet2(70, 0, 33), 33u);
  EXPECT_EQ(c.pixelGet2(69, 49, 33), 8u);
  EXPECT_EQ(c.seekPixelNC(-1, 0), nullptr);
  // The grid is 2 by 1 blocks and ends at row 63, so row 128 has no block to return an address in.
  EXPECT_EQ(c.seekPixelNC(0, 128), nullptr);
  c.setPixel(-5, 3, 1);  // ignored
  ASSERT_NE(c.seekPixel(-5, -3), nullptr);
  EXPECT_EQ(*c.seekPixel(-5, -3), 9);  // clamped to (0, 0)
}

// ---------------------------------------------------------------------------------------
// Lines

TEST(BlockVCH, LinesClipAndCommit) {
  CBlockVCH c(100, 10);
  const Byte src[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The result is the count of bytes left after clipping: from column 97 of 100, three of the ten
  // fit.
  EXPECT_EQ(c.copyLine(97, 4, src, 10), 3);
  EXPECT_EQ(c.getColor(97, 4), 1u);
  EXPECT_EQ(c.getColor(99, 4), 3u);
  EXPECT_EQ(c.copyLine(0, -1, src, 10), 0);
  EXPECT_EQ(c.copyLine(0, 10, src, 10), 0);
  // A line across a block border.
  EXPECT_EQ(c.copyLine(60, 2, src, 10), 10);
  for (Integer i = 0; i < 10; ++i) EXPECT_EQ(c.getColor(60 + i, 2), Cardinal(i + 1));
  // getLine reads the same bytes and commits what it reads.
  CBlockVCH d(200, 10);
  Byte out[80] = {};
  sBox b{0, 0, 200, 10};
  d.fillArea(&b, 42);
  EXPECT_EQ(d.getCommitBlockCount(), 0);
  EXPECT_EQ(d.getLine(30, 5, out, 80), 80);
  // Columns 30 to 109 touch the blocks starting at 0 and 64. The other two of the four columns of
  // blocks stay uniform.
  EXPECT_EQ(d.getCommitBlockCount(), 2);
  EXPECT_TRUE(std::all_of(out, out + 80, [](Byte v) { return v == 42; }));
}

// ---------------------------------------------------------------------------------------
// Fills, XOR and copies against the flat reference

// Expected commits of a box-wise operation that keeps wholly covered uniform blocks uniform.
std::vector<bool> expectedCommits(const CBlockVCH& c, const std::vector<bool>& before, sBox box) {
  std::vector<bool> m = before;
  if (!clipBoxToSize(box, c.imageSize)) return m;
  const SBlockPack* p = c.getBlockBase();
  for (Integer i = 0; i < c.getBlockCount(); ++i) {
    sBox inter = p[i].box;
    // Blocks that were committed before stay so even when wholly covered, and blocks the box
    // misses keep their state. The clip also cuts inter down to the overlap that the next line
    // compares.
    if (m[i] || !clipBoxToBox(inter, box)) continue;
    // Equal boxes mean that each valid pixel of the block is covered, so changing bgCol is enough.
    // Anything less needs memory to hold two values. The block's box is already cut to the image,
    // so an edge block counts as covered without its padding.
    m[i] = !(inter == p[i].box);
  }
  return m;
}

TEST(BlockVCH, FillAndXorMatchFlatReference) {
  std::mt19937 rng(11);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 30; ++round) {
      CBlockVCH c(L.w, L.h, L.edge, 0);
      randomize(c, rng);
      Flat ref = flatten(c);
      const auto before = commitMap(c);
      // The untouched box0 is kept because the operation clips the box it is given in place, and
      // both the reference and the expected commits must start from the same request.
      const sBox box0 = randomBox(c, rng);
      sBox box = box0;
      const Byte v = Byte(rng());
      const bool xorOp = round % 2 == 1;
      // Odd rounds XOR and even rounds fill. Both report whether the box met the image at all, not
      // whether a value changed.
      const bool res = xorOp ? c.effectXor(&box, v) : c.fillArea(&box, v);
      sBox clipped = box0;
      const bool any = clipBoxToSize(clipped, c.imageSize);
      EXPECT_EQ(res, any);
      if (any) {
        EXPECT_EQ(box, clipped);
        for (Integer y = clipped.y; y < clipped.y + clipped.h; ++y)
          for (Integer x = clipped.x; x < clipped.x + clipped.w; ++x)
            ref.at(x, y) = xorOp ? Byte(ref.at(x, y) ^ v) : v;
      }
      EXPECT_TRUE(sameValues(flatten(c), ref));
      EXPECT_EQ(commitMap(c), expectedCommits(c, before, box0));
    }
}

TEST(BlockVCH, FillAreaWholeBlocksAndRectForm) {
  CBlockVCH c(200, 100);
  // The box spans columns 64 to 191 and rows 0 to 63, exactly blocks (1, 0) and (2, 0), so only
  // their bgCol changes.
  sBox b{64, 0, 128, 64};
  c.fillArea(&b, 9);
  EXPECT_EQ(c.getCommitBlockCount(), 0);
  EXPECT_EQ(c.seekBlockBP(1, 0)->bgCol.word(), 9u);
  // The edge block's valid part is covered: it stays uniform.
  sRect r{-10, 64, 300, 500};
  EXPECT_TRUE(c.fillArea(&r, 4));
  // The rectangle form writes its clipped corners back too. What remains is the bottom row of
  // blocks, 36 valid pixels high.
  EXPECT_EQ(r, (sRect{0, 64, 200, 100}));
  EXPECT_EQ(c.getCommitBlockCount(), 0);
  sBox part{1, 1, 5, 5};
  c.fillArea(&part, 1);
  EXPECT_EQ(c.getCommitBlockCount(), 1);
  sBox miss{300, 0, 5, 5};
  EXPECT_FALSE(c.fillArea(&miss, 1));
}

TEST(BlockVCH, FilterXorInvertsWithoutCommitting) {
  std::mt19937 rng(3);
  CBlockVCH fresh(150, 90);
  fresh.FilterXor(255);
  EXPECT_EQ(fresh.getCommitBlockCount(), 0);
  // A uniform block is inverted through its bgCol, 0 ^ 255 = 255, which is why no memory is
  // needed.
  EXPECT_EQ(fresh.getColor(149, 89), 255u);
  CBlockVCH c(150, 90);
  randomize(c, rng);
  const Flat ref = flatten(c);
  c.FilterXor(255);
  c.FilterXor(255);
  // Since v ^ 255 ^ 255 = v, a second pass must restore uniform and committed blocks alike. A
  // block handled twice or skipped in one pass would show here.
  EXPECT_TRUE(sameValues(flatten(c), ref));
}

TEST(BlockVCH, FillOutside) {
  CBlockVCH c(100, 80, 16, 0);
  sRect r{10, 20, 60, 50};
  EXPECT_TRUE(c.fillOutside(&r, 200));
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 100; ++x)
      ASSERT_EQ(c.getColor(x, y), isPointInRect(r, {x, y}) ? 0u : 200u) << x << "," << y;
  sBox whole{0, 0, 100, 80};
  // The box covers the entire image, so nothing lies outside it and the call reports false.
  EXPECT_FALSE(c.fillOutside(&whole, 1));
}

TEST(BlockVCH, CopyAndCopyToMatchFlatReference) {
  std::mt19937 rng(5);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 20; ++round) {
      CBlockVCH c(L.w, L.h, L.edge, 0);
      randomize(c, rng);
      // copyTo: with and without fast into a zeroed channel.
      TChannel a(L.w + 7, L.h + 3), b(L.w + 7, L.h + 3);
      // Both targets start at 0, so the two modes have to agree. Equality is checked only under
      // this condition, which the fast mode's callers should keep in mind.
      a.PixelFill(0);
      b.PixelFill(0);
      const sBox box0 = randomBox(c, rng);
      const TPoint dp0{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10};
      TPoint dp = dp0;
      sBox box = box0;
      const auto before = commitMap(c);
      c.copyTo(&a, &dp, &box, false);
      // The second call gets fresh copies of the position and box, so nothing the first call may
      // have changed in its records can leak into it.
      TPoint dp2 = dp0;
      sBox box2 = box0;
      c.copyTo(&b, &dp2, &box2, true);
      EXPECT_EQ(commitMap(c), before);  // copyTo never commits
      Flat refA(a.Width(), a.Height());
      const Flat src = flatten(c);
      TPoint cdp = dp0;
      sBox cb = box0;
      // Clipping moves the position and the box's start together, which keeps the pixel pairing: a
      // position of -4 with a box starting at 0 becomes position 0 with a start of 4. If nothing
      // is left, the reference stays all 0.
      if (clipBltBox(a.size(), c.imageSize, cdp, cb))
        for (Integer y = 0; y < cb.h; ++y)
          for (Integer x = 0; x < cb.w; ++x)
            refA.at(cdp.x + x, cdp.y + y) = src.at(cb.x + x, cb.y + y);
      EXPECT_TRUE(sameValues(flatten(a), refA));
      EXPECT_TRUE(sameValues(flatten(b), refA));

      // copy: a random TChannel into the block channel.
      TChannel t(40 + Integer(rng() % 60), 30 + Integer(rng() % 60));
      for (Integer y = 0; y < t.Height(); ++y)
        for (Integer x = 0; x < t.Width(); ++x) *t.at(x, y) = Byte(rng());
      Flat ref = flatten(c);
      TPoint pos{Integer(rng() % (L.w + 20)) - 20, Integer(rng() % (L.h + 20)) - 20};
      // The box keeps the full size of the channel while starting up to 9 pixels in, so it usually
      // overhangs the right and bottom sides and the copy has to clip against its source as well.
      sBox tb{Integer(rng() % 10), Integer(rng() % 10), t.Width(), t.Height()};
      TPoint cpos = pos;
      sBox ctb = tb;
      if (clipBltBox(c.imageSize, t.size(), cpos, ctb))
        for (Integer y = 0; y < ctb.h; ++y)
          for (Integer x = 0; x < ctb.w; ++x)
            ref.at(cpos.x + x, cpos.y + y) = *t.at(ctb.x + x, ctb.y + y);
      c.copy(&t, &pos, &tb);
      EXPECT_TRUE(sameValues(flatten(c), ref));
    }
}

TEST(BlockVCH, CopyAreaMatchesFlatReference) {
  std::mt19937 rng(21);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 30; ++round) {
      // The source is wider and lower than the destination but has the same edge, so blocks can
      // line up while the bottom row is still only partly covered.
      CBlockVCH d(L.w, L.h, L.edge, 0), s(L.w + 13, L.h - 5, L.edge, 0);
      randomize(d, rng);
      randomize(s, rng);
      Flat ref = flatten(d);
      const Flat sf = flatten(s);
      const bool inv = rng() % 2;
      // Every third round puts the source's corner on a block corner, so that block states can be
      // predicted. The other rounds use free offsets and check values only.
      const bool aligned = round % 3 == 0;
      TPoint dp = aligned ? TPoint{L.edge * Integer(rng() % 2), 0}
                          : TPoint{Integer(rng() % 41) - 20, Integer(rng() % 41) - 20};
      sBox box = aligned ? sBox{0, 0, s.Width(), s.Height()} : randomBox(s, rng);
      const auto before = commitMap(d);
      TPoint cdp = dp;
      sBox cb = box;
      if (clipBltBox(d.imageSize, s.imageSize, cdp, cb))
        for (Integer y = 0; y < cb.h; ++y)
          for (Integer x = 0; x < cb.w; ++x) {
            const Byte v = sf.at(cb.x + x, cb.y + y);
            ref.at(cdp.x + x, cdp.y + y) = inv ? Byte(255 - v) : v;
          }
      d.copyArea(&s, &dp, &box, inv);
      EXPECT_TRUE(sameValues(flatten(d), ref));
      if (aligned) {
        // One source block per destination block: uniform sources keep whole destination
        // blocks uniform; committed sources commit their destination.
        for (Integer i = 0; i < d.getBlockCount(); ++i) {
          const SBlockPack& p = d.getBlockBase()[i];
          sBox inter = p.box;
          const bool touched = clipBoxToBox(inter, sBox{cdp.x, cdp.y, cb.w, cb.h});
          // The destination block's corner is carried back into source coordinates. With a
          // position of x = 64, the destination block at 64 maps to source column 0.
          const SBlockPack* sp = s.seekBlock(p.box.x - cdp.x + cb.x, p.box.y - cdp.y + cb.y);
          bool want = before[i];
          // A uniform source still forces a commit when it covers only part of a block. For
          // 200x150 the source is 145 rows high: the bottom blocks have 22 valid rows, of which 17
          // are written, so old and new values must share the block.
          if (touched && sp != nullptr) want = want || sp->commit || !(inter == p.box);
          EXPECT_EQ(p.commit, want) << "block " << i;
        }
      }
    }
}

// ---------------------------------------------------------------------------------------
// Effects between channels

TEST(BlockVCH, EffectFromChannelReplacesUniformBlocksFirst) {
  std::mt19937 rng(8);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 20; ++round) {
      CBlockVCH c(L.w, L.h, L.edge, 0);
      randomize(c, rng);
      TChannel t(L.w, L.h);
      for (Integer y = 0; y < L.h; ++y)
        for (Integer x = 0; x < L.w; ++x) *t.at(x, y) = Byte(rng());
      Flat ref = flatten(c);
      const bool inv = rng() % 2;
      const Byte a = Byte(rng()), def = Byte(rng());
      sBox box = randomBox(c, rng);
      TPoint sp{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10};
      TPoint csp = sp;
      sBox cb = box;
      // Here the box is in the block channel's coordinates and the position in the flat channel's,
      // so the flat channel takes the destination's place in the clipping although it is the one
      // being read.
      if (clipBltBox(t.size(), c.imageSize, csp, cb)) {
        // Every uniform block the box touches is first filled entirely with the default.
        for (Integer i = 0; i < c.getBlockCount(); ++i) {
          const SBlockPack& p = c.getBlockBase()[i];
          sBox inter = p.box;
          // Overlapping by a single pixel is enough: the whole block takes the default, including
          // the pixels outside the box.
          if (p.commit || !clipBoxToBox(inter, cb)) continue;
          for (Integer y = p.box.y; y < p.box.y + p.box.h; ++y)
            for (Integer x = p.box.x; x < p.box.x + p.box.w; ++x) ref.at(x, y) = def;
        }
        for (Integer y = 0; y < cb.h; ++y)
          for (Integer x = 0; x < cb.w; ++x) {
            Byte& q = ref.at(cb.x + x, cb.y + y);
            const int d = int(mul255(*t.at(csp.x + x, csp.y + y), a));
            // The strength is computed as a signed int so that the difference can drop below 0
            // before it is clamped. A uniform block of 200 with default 10 and a strength of 128
            // ends at 138 where adding, and at 0 where subtracting; its old 200 plays no part.
            q = Byte(inv ? std::max(0, q - d) : std::min(255, q + d));
          }
      }
      c.effectFromChannel(&t, &sp, &box, inv, a, def);
      EXPECT_TRUE(sameValues(flatten(c), ref));
    }
}

TEST(BlockVCH, EffectToChannelMatchesFlatReference) {
  std::mt19937 rng(9);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 20; ++round) {
      CBlockVCH c(L.w, L.h, L.edge, 0);
      randomize(c, rng);
      const Flat m = flatten(c);
      // The target is five pixels larger each way, so some of it always lies beyond the mask and
      // must come through unchanged.
      TChannel t(L.w + 5, L.h + 5);
      for (Integer y = 0; y < t.Height(); ++y)
        for (Integer x = 0; x < t.Width(); ++x) *t.at(x, y) = Byte(rng());
      Flat ref = flatten(t);
      const bool inv = rng() % 2;
      const Cardinal g = rng() % 256;
      TPoint dp{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10};
      sBox box = randomBox(c, rng);
      TPoint cdp = dp;
      sBox cb = box;
      if (clipBltBox(t.size(), c.imageSize, cdp, cb))
        for (Integer y = 0; y < cb.h; ++y)
          for (Integer x = 0; x < cb.w; ++x) {
            Cardinal mv = m.at(cb.x + x, cb.y + y);
            if (inv) mv = 255 - mv;
            Byte& d = ref.at(cdp.x + x, cdp.y + y);
            // Multiplying by 32897 and shifting by 23 divides by 255. The largest sum, 255 * 255 =
            // 65025, gives 2139127425, which still fits 32 bits. A weight of 255 returns the old
            // byte and a weight of 0 returns g.
            d = Byte(((d * mv + g * (255 - mv)) * 32897u) >> 23);
          }
      const auto before = commitMap(c);
      c.effectToChannel(&t, &dp, &box, inv, Byte(g));
      EXPECT_TRUE(sameValues(flatten(t), ref));
      // The mask is only read, so its uniform blocks must not gain memory from being applied.
      EXPECT_EQ(commitMap(c), before);
    }
}

TEST(BlockVCH, EffectToChannelDefaultValueCases) {
  // Neither mask has a committed block, so the weight comes from bgCol alone: 255 keeps the
  // target's 77 and 0 replaces it with the default.
  CBlockVCH full(20, 20, 16, 255), none(20, 20, 16, 0);
  TChannel t(20, 20);
  t.PixelFill(77);
  TPoint dp{0, 0};
  sBox box{0, 0, 20, 20};
  full.effectToChannel(&t, &dp, &box, false, 0);
  EXPECT_EQ(*t.at(5, 5), 77);
  none.effectToChannel(&t, &dp, &box, false, 33);
  EXPECT_EQ(*t.at(19, 19), 33);
}

TEST(BlockVCH, EffectToBlockChannelMatchesFlatReferenceAcrossEdges) {
  std::mt19937 rng(10);
  for (const Layout& L : kLayouts)
    for (Integer dedge : {64, 16, 4})
      for (int round = 0; round < 8; ++round) {
        // The two channels mostly differ in edge and are shifted freely, so one mask block can
        // straddle several destination blocks and the other way round.
        CBlockVCH mask(L.w, L.h, L.edge, 0), d(L.w + 9, L.h + 3, dedge, 0);
        randomize(mask, rng);
        randomize(d, rng);
        const Flat m = flatten(mask);
        Flat ref = flatten(d);
        const bool inv = rng() % 2;
        TPoint dp{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10};
        sBox box = randomBox(mask, rng);
        TPoint cdp = dp;
        sBox cb = box;
        const bool any = clipBltBox(d.imageSize, mask.imageSize, cdp, cb);
        if (any)
          for (Integer y = 0; y < cb.h; ++y)
            for (Integer x = 0; x < cb.w; ++x) {
              Cardinal mv = m.at(cb.x + x, cb.y + y);
              if (inv) mv = 255 - mv;
              Byte& q = ref.at(cdp.x + x, cdp.y + y);
              // For a block destination the value is just scaled by the mask; the default passed
              // below is 0, so nothing is mixed in.
              q = Byte(mul255(q, mv));
            }
        EXPECT_EQ(mask.effectToChannel(&d, &dp, &box, inv, 0), any);
        EXPECT_TRUE(sameValues(flatten(d), ref));
      }
}

TEST(BlockVCH, EffectToBlockChannelKeepsCoveredBlocksUniform) {
  CBlockVCH mask(128, 128), d(128, 128);
  sBox all{0, 0, 128, 128};
  d.fillArea(&all, 200);
  mask.setPixel(70, 70, 255);  // block (1, 1) committed, others uniform 0
  TPoint dp{0, 0};
  sBox box{0, 0, 128, 128};
  EXPECT_TRUE(mask.effectToChannel(&d, &dp, &box, false, 0));
  // A uniform mask block covers this uniform block completely, so 200 * 0 is settled in bgCol
  // without a commit. Block (1, 1) meets a committed mask block and needs a value for each pixel.
  EXPECT_FALSE(d.seekBlockBP(0, 0)->commit);
  EXPECT_EQ(d.getColor(0, 0), 0u);
  EXPECT_TRUE(d.seekBlockBP(1, 1)->commit);
  EXPECT_EQ(d.getColor(70, 70), 200u);
  EXPECT_EQ(d.getColor(71, 70), 0u);
  // A partly covered uniform block is committed.
  CBlockVCH d2(128, 128);
  d2.fillArea(&all, 100);
  TPoint dp2{0, 0};
  sBox half{0, 0, 32, 64};
  mask.effectToChannel(&d2, &dp2, &half, true, 0);
  // The inverted mask is 255 here, so the 100 does not change, and still the block commits:
  // coverage decides, not whether the values come out different.
  EXPECT_TRUE(d2.seekBlockBP(0, 0)->commit);
  EXPECT_EQ(d2.getColor(0, 0), 100u);
}

TEST(BlockVCH, EffectToAlphaChannelMatchesFlatReference) {
  std::mt19937 rng(12);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 8; ++round) {
      CBlockVCH mask(L.w, L.h, L.edge, 0);
      randomize(mask, rng);
      const Flat m = flatten(mask);
      const bool inv = rng() % 2;
      TPoint dp{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10};
      const sBox box0 = randomBox(mask, rng);
      // Flat 32-bit destination.
      TMTC t(L.w + 3, L.h + 2);
      std::vector<Cardinal> ref(size_t(t.Width()) * t.Height());
      for (Integer y = 0; y < t.Height(); ++y)
        for (Integer x = 0; x < t.Width(); ++x) {
          const Cardinal c = Cardinal(rng());
          t.seekPixel(x, y)->setWord(c);
          ref[size_t(y) * t.Width() + x] = c;
        }
      // Block 32-bit destination with uniform and committed blocks.
      CBlockVMTC v(L.w + 3, L.h + 2);
      psBlockPack p = v.getBlockBase();
      // The set top bit keeps the alpha of the uniform blocks at 128 or more, so a mask below 255
      // shows in the result instead of vanishing in an alpha of 0.
      for (Integer i = 0; i < v.getBlockCount(); ++i)
        p[i].bgCol.setWord(Cardinal(rng()) | 0x80000000u);
      for (Integer k = 0; k < 200; ++k)
        v.setPixel(Integer(rng() % v.Width()), Integer(rng() % v.Height()), Cardinal(rng()));
      std::vector<Cardinal> vref(size_t(v.Width()) * v.Height());
      for (Integer y = 0; y < v.Height(); ++y)
        for (Integer x = 0; x < v.Width(); ++x) vref[size_t(y) * v.Width() + x] = v.getColor(x, y);
      TPoint cdp = dp;
      sBox cb = box0;
      // One clipping serves both destinations because the flat and the block image have the same
      // size.
      if (clipBltBox(t.size(), mask.imageSize, cdp, cb))
        for (Integer y = 0; y < cb.h; ++y)
          for (Integer x = 0; x < cb.w; ++x) {
            Cardinal mv = m.at(cb.x + x, cb.y + y);
            if (inv) mv = 255 - mv;
            for (auto* r : {&ref, &vref}) {
              sBGRA px = sBGRA::fromWord((*r)[size_t(cdp.y + y) * t.Width() + cdp.x + x]);
              // Only alpha is scaled; the three colour bytes must survive even where alpha falls
              // to 0.
              px.a = Byte(mul255(px.a, mv));
              (*r)[size_t(cdp.y + y) * t.Width() + cdp.x + x] = px.word();
            }
          }
      TPoint dp1 = dp, dp2 = dp;
      sBox b1 = box0, b2 = box0;
      mask.effectToAlphaChannel(&t, &dp1, &b1, inv);
      mask.effectToAlphaChannel(&v, &dp2, &b2, inv);
      for (Integer y = 0; y < t.Height(); ++y)
        for (Integer x = 0; x < t.Width(); ++x) {
          ASSERT_EQ(t.getColor(x, y), ref[size_t(y) * t.Width() + x]) << x << "," << y;
          ASSERT_EQ(v.getColor(x, y), vref[size_t(y) * t.Width() + x]) << x << "," << y;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Searches, flips and turns

TEST(BlockVCH, FindRectMatchesFlatReference) {
  std::mt19937 rng(13);
  for (const Layout& L : kLayouts)
    for (int round = 0; round < 20; ++round) {
      CBlockVCH c(L.w, L.h, L.edge, 0);
      // Mostly empty, with a few values.
      for (int k = 0; k < int(rng() % 4); ++k)
        c.setPixel(Integer(rng() % L.w), Integer(rng() % L.h), 1 + rng() % 255);
      // Every fourth round commits a block without writing to it. findRect must ignore its zeros
      // while findBlockRect has to report it.
      if (round % 4 == 0)
        c.seekPixelNC(Integer(rng() % L.w), Integer(rng() % L.h));  // a zero block
      const Flat f = flatten(c);
      // The corners start crossed over, so the first hit sets all four. The far corner is
      // exclusive, hence the x + 1 and y + 1 below.
      sRect want{L.w, L.h, 0, 0};
      bool any = false;
      for (Integer y = 0; y < L.h; ++y)
        for (Integer x = 0; x < L.w; ++x)
          if (f.at(x, y) != 0) {
            any = true;
            want = {std::min(want.x0, x), std::min(want.y0, y), std::max(want.x1, x + 1),
                    std::max(want.y1, y + 1)};
          }
      sRect r;
      ASSERT_EQ(c.findRect(&r), any);
      if (any) {
        EXPECT_EQ(r, want);
      }
      sRect br;
      // The channel starts at 0 and is changed only pixel by pixel, so its uniform blocks are all
      // 0 and only committed ones count as non-empty.
      EXPECT_EQ(c.findBlockRect(&br), c.getCommitBlockCount() > 0);
    }
}

TEST(BlockVCH, ZeroCommittedBlocksAndDefaultValue) {
  CBlockVCH c(100, 100);
  c.seekPixelNC(70, 10);
  sRect r;
  EXPECT_TRUE(c.findBlockRect(&r));
  EXPECT_EQ(r, (sRect{64, 0, 128, 64}));  // not clipped to the image
  EXPECT_FALSE(c.findRect(&r));
  c.shrinkMemory();
  EXPECT_FALSE(c.findBlockRect(&r));
  sBox all{0, 0, 100, 100};
  c.fillArea(&all, 255);
  c.setPixel(30, 40, 0);
  // The second argument is the value to treat as empty: the search returns the bounds of the
  // pixels that differ from 255, here the single 0.
  EXPECT_TRUE(c.findRect(&r, 255));
  EXPECT_EQ(r, (sRect{30, 40, 31, 41}));
  // Only the committed block is reported, although the uniform blocks around it hold 255.
  EXPECT_EQ(c.getValidateRect(), (sRect{0, 0, 64, 64}));
  TPoint bp;
  const TPoint pos{130, 63};
  c.getBlockPos(&pos, &bp);
  // The position is simply divided by the edge, 130 / 64 = 2 and 63 / 64 = 0, and not held to the
  // grid, which has columns 0 and 1 only. The caller has to check the range.
  EXPECT_EQ(bp, (TPoint{2, 0}));
}

TEST(BlockVCH, FlipsAndTurnsMatchFlatReference) {
  std::mt19937 rng(14);
  for (const Layout& L : kLayouts) {
    // The edge is 64 for every layout here, whatever the layout itself asks for; the smaller
    // images then fit in a single block or two.
    CBlockVCH c(L.w, L.h, 64, 0);
    randomize(c, rng);
    const Flat f = flatten(c);
    const Integer W = L.w, H = L.h;
    auto check = [&](const std::function<bool(CBlockVCH&)>& op,
                     const std::function<Byte(Integer, Integer)>& want) {
      // Each operation works in place on a copy, so the flat values taken from c stay valid as the
      // reference for the next one.
      CBlockVCH t(&c);
      ASSERT_TRUE(op(t));
      for (Integer y = 0; y < H; ++y)
        for (Integer x = 0; x < W; ++x) ASSERT_EQ(t.getColor(x, y), want(x, y)) << x << "," << y;
    };
    check([](CBlockVCH& t) { return t.FlipTB(); },
          [&](Integer x, Integer y) { return f.at(x, H - 1 - y); });
    check([](CBlockVCH& t) { return t.FlipLR(); },
          [&](Integer x, Integer y) { return f.at(W - 1 - x, y); });
    // FlipUD reverses both axes, so it is a half turn and not a second top-to-bottom flip.
    check([](CBlockVCH& t) { return t.FlipUD(); },
          [&](Integer x, Integer y) { return f.at(W - 1 - x, H - 1 - y); });

    // The quarter turn is clockwise and swaps the sides: new pixel (0, 0) comes from the old
    // bottom left, (0, H - 1). It returns a new channel and leaves c alone, which lets the turn
    // back be compared with f.
    auto r90 = c.GetRot90();
    ASSERT_NE(r90, nullptr);
    ASSERT_EQ(r90->Width(), H);
    ASSERT_EQ(r90->Height(), W);
    for (Integer y = 0; y < W; ++y)
      for (Integer x = 0; x < H; ++x) ASSERT_EQ(r90->getColor(x, y), f.at(y, H - 1 - x));
    auto back = r90->GetRot270();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(sameValues(flatten(*back), f));
  }
}

TEST(BlockVCH, FlipReleasesUniformBlocks) {
  CBlockVCH c(128, 128);
  sBox b{0, 0, 64, 64};
  c.fillArea(&b, 255);
  c.setPixel(100, 100, 3);
  EXPECT_TRUE(c.FlipTB());
  // The 255 block has to arrive as a uniform block again, leaving only the one with the 3 in
  // memory. Row 100 lands on 127 - 100 = 27.
  EXPECT_EQ(c.getCommitBlockCount(), 1);
  EXPECT_EQ(c.getColor(0, 127), 255u);
  EXPECT_EQ(c.getColor(100, 27), 3u);
}

// ---------------------------------------------------------------------------------------
// From 32-bit images, and masking a layer image

TEST(BlockVCH, MakeFromImages) {
  TMTC t(3, 2);
  const Cardinal px[6] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u,
                          0x00FFFFFFu, 0x4000FF00u, 0xFF0000FFu};
  for (Integer i = 0; i < 6; ++i) t.seekPixel(i % 3, i / 3)->setWord(px[i]);
  CBlockVCH c(10, 10);
  sBox all{0, 0, 10, 10};
  c.fillArea(&all, 99);
  // The position of -1 pushes the first image column out of the channel, so columns 1 and 2 land
  // in 0 and 1. The value taken is the pixel's alpha.
  ASSERT_TRUE(c.makeFromMask(&t, TPoint{-1, 5}));
  EXPECT_EQ(c.getColor(0, 0), 0u);  // cleared first
  EXPECT_EQ(c.getColor(0, 5), 0xFFu);
  EXPECT_EQ(c.getColor(1, 5), 0x80u);
  EXPECT_EQ(c.getColor(0, 6), 0x40u);
  EXPECT_EQ(c.getColor(1, 6), 0xFFu);
  ASSERT_TRUE(c.makeFromValue(&t, TPoint{0, 0}, false));
  for (Integer i = 0; i < 6; ++i) {
    const sBGRA p = sBGRA::fromWord(px[i]);
    // The three weights add up to 65536, so white gives exactly 255 after the shift and the result
    // cannot overflow a byte.
    const Cardinal L = (19595u * p.r + 38469u * p.g + 7472u * p.b) >> 16;
    EXPECT_EQ(c.getColor(i % 3, i / 3), mul255(L, p.a)) << i;
  }
  ASSERT_TRUE(c.makeFromValue(&t, TPoint{0, 0}, true));
  // The first pixel is opaque black, luminance 0, so the inverted form turns it into 255.
  EXPECT_EQ(c.getColor(0, 0), 255u);
  EXPECT_FALSE(c.makeFromMask(&t, TPoint{20, 0}));

  CBlockVMTC v(40, 40);
  v.setPixel(3, 4, 0x7F123456u);
  CBlockVCH d(40, 40);
  ASSERT_TRUE(d.makeFromMask(&v));
  EXPECT_EQ(d.getColor(3, 4), 0x7Fu);
  EXPECT_EQ(d.getColor(0, 0), 0u);
  ASSERT_TRUE(d.makeFromValue(&v, true));
  // Inversion comes before the alpha product, so a transparent pixel gives 0 and not 255. Here the
  // luminance is 45, inverted 210, and 210 * 127 / 255 rounds down to 104.
  EXPECT_EQ(d.getColor(3, 4),
            mul255(255 - ((19595u * 0x12 + 38469u * 0x34 + 7472u * 0x56) >> 16), 0x7F));
}

TEST(BlockVCH, BltMaskMultipliesLayerAlpha) {
  CBlockVMTC v(50, 50);
  v.FillAll(0xC0102030u);
  CBlockVCH m(50, 50);
  m.setPixel(10, 10, 128);
  m.setPixel(11, 10, 255);
  const TPoint pos{-2, 0};
  const sBox box{0, 0, 50, 50};
  EXPECT_TRUE(bltMask(&v, &m, &pos, &box));
  // The position of -2 places mask pixel (10, 10) on layer pixel (8, 10). Its alpha becomes 192 *
  // 128 / 255 = 96, so the word ends as 0x60102030.
  EXPECT_EQ(v.getColor(8, 10), 0x00102030u | (mul255(0xC0, 128) << 24));
  EXPECT_EQ(v.getColor(9, 10), 0xC0102030u);
  EXPECT_EQ(v.getColor(0, 0), 0x00102030u);
  CBlockVMTC notMask(4, 4);
  // A mask of another class is reported by an exception, not by a false result, so callers must
  // know what they pass.
  EXPECT_THROW(bltMask(&v, &notMask, &pos, &box), std::bad_cast);
  // The layer image's own member does the same; the caller's records stay as given.
  CBlockVMTC w(50, 50);
  w.FillAll(0xC0102030u);
  TPoint p2{-2, 0};
  sBox b2{0, 0, 50, 50};
  EXPECT_TRUE(w.bltMask(&m, &p2, &b2));
  EXPECT_EQ(w.getColor(8, 10), v.getColor(8, 10));
  EXPECT_EQ(w.getColor(9, 10), 0xC0102030u);
  EXPECT_EQ(p2, (TPoint{-2, 0}));
  EXPECT_EQ(b2, (sBox{0, 0, 50, 50}));
  EXPECT_THROW(w.bltMask(&notMask, &p2, &b2), std::bad_cast);
}

// ---------------------------------------------------------------------------------------
// Failed commits

class FailingVCH : public CBlockVCH {
 public:
  using CBlockVCH::CBlockVCH;
  // Set after construction, so the channel is enabled as usual and only later commits run out of
  // memory.
  bool fail = false;

 protected:
  void* allocBlockMemory(std::size_t n) override {
    return fail ? nullptr : CBlockVCH::allocBlockMemory(n);
  }
};

TEST(BlockVCH, FailedCommitsSkipAndWarnOncePerBlock) {
  test::WarningCapture warnings;
  FailingVCH c(130, 70);
  c.fail = true;
  c.setPixel(1, 1, 5);
  c.setPixel(2, 2, 5);
  EXPECT_EQ(c.seekPixelNC(3, 3), nullptr);
  // Three attempts on block (0, 0) give one warning: the block remembers that it has been
  // reported, which keeps a long stroke from flooding the user.
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(c.getColor(1, 1), 0u);
  sBox part{1, 1, 100, 10};
  EXPECT_TRUE(c.fillArea(&part, 7));  // pieces skipped, nothing written through nil
  // The fill reaches columns 1 to 100 and so covers parts of blocks 0 and 1. Block 0 has warned
  // already, so only block 1 adds to the count.
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_EQ(c.getColor(1, 1), 0u);
  TChannel t(10, 10);
  TPoint sp{0, 0};
  sBox box{0, 0, 10, 10};
  // Unlike the fill, the effects do report a failed commit through their result.
  EXPECT_FALSE(c.effectFromChannel(&t, &sp, &box, false, 255, 0));
  CBlockVCH mask(130, 70);
  mask.setPixel(0, 0, 1);
  TPoint dp{0, 0};
  sBox mb{0, 0, 130, 70};
  EXPECT_FALSE(mask.effectToChannel(&c, &dp, &mb, false, 0));
  const Byte row[4] = {1, 2, 3, 4};
  // The count is that of the clipped line, not of the bytes stored: it is 4 although the block
  // could not be committed.
  EXPECT_EQ(c.copyLine(0, 0, row, 4), 4);
  EXPECT_EQ(c.getCommitBlockCount(), 0);
}

// ---------------------------------------------------------------------------------------
// Bitmap dump

TEST(BlockVCH, SaveBmpWritesGreyFile) {
  CBlockVCH c(70, 3);
  c.setPixel(69, 0, 200);
  const auto path = std::filesystem::temp_directory_path() / "vg_vch_dump_test.bmp";
  ASSERT_TRUE(c.saveBmp(path));
  // The file is made of a 14 byte file header, a 40 byte info header, 256 palette entries of 4
  // bytes and three rows, each padded from 70 to a multiple of 4, 72: 1294 bytes together.
  EXPECT_EQ(std::filesystem::file_size(path), 14u + 40 + 1024 + 72 * 3);
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------------------
// Compositing through a sparse mask

// Writes the weight it is handed into the pixel, so the test sees the weight itself.
void recordWeight(psBGRA dst, Cardinal, Cardinal a) { dst->setWord(a); }

TEST(SparseMaskCompose, WeightsFollowTheBlockKind) {
  std::mt19937 rng(30);
  TMTC src(90, 80);
  for (Integer y = 0; y < 80; ++y)
    for (Integer x = 0; x < 90; ++x) src.seekPixel(x, y)->setWord(Cardinal(rng()));
  CPat8 pat(7, 5, 0);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 7; ++x) *pat.FPattern->at(x, y) = Byte(rng());
  for (int round = 0; round < 30; ++round) {
    CBlockVCH mask(70, 60, round % 2 ? 16 : 64, rng() % 256);
    randomize(mask, rng);
    const Cardinal alpha = 1 + rng() % 255;
    const TPoint dpos{Integer(rng() % 31) - 15, Integer(rng() % 31) - 15};
    const TPoint mpos{Integer(rng() % 61) - 30, Integer(rng() % 61) - 30};
    // The box starts up to 10 pixels before the source and can end beyond it, so the functions
    // must clip against source and destination and carry the mask along.
    const sBox box{Integer(rng() % 21) - 10, Integer(rng() % 21) - 10, 60 + Integer(rng() % 40),
                   50 + Integer(rng() % 40)};
    const TPoint ppos{Integer(rng() % 9), Integer(rng() % 9)};
    // Reference: the mask value of each pixel and whether it comes from a committed block.
    TPoint cdp = dpos;
    sBox cb = box;
    const bool any = clipBltBox(sSize{100, 90}, src.size(), cdp, cb);
    // Whatever clipping cuts from the box's left or top must shift the mask by the same amount. A
    // box moved from -4 to 0 starts reading the mask 4 columns further in.
    const TPoint cmp{mpos.x + cb.x - box.x, mpos.y + cb.y - box.y};
    const TPoint pp{ppos.x + cdp.x - dpos.x, ppos.y + cdp.y - dpos.y};
    auto maskAt = [&](Integer mx, Integer my, bool& committed) -> Cardinal {
      committed = false;
      // Rows outside the image take initAlpha, but columns are judged by the grid: seekBlock
      // returns null only past the last block. With a width of 70 and edge 64, columns 70 to 127
      // read what the block stores in its padding, which is why randomize fills that too.
      if (my < 0 || my >= mask.Height()) return mask.initAlpha;
      const SBlockPack* p = mask.seekBlock(mx, my);
      if (p == nullptr) return mask.initAlpha;
      if (!p->commit) return p->bgCol.b;
      committed = true;
      return static_cast<const Byte*>(
          p->vAddr)[(my & mask.BLOCK_UNIT_MASK) * p->size.x + (mx & mask.BLOCK_UNIT_MASK)];
    };
    using Weight = std::function<Cardinal(bool, Cardinal, Integer, Integer, Cardinal)>;
    // Each case pairs a call with its expected weight, given whether the mask block is committed,
    // the mask value, the column and row within the clipped box, and the source colour.
    struct Case {
      const char* name;
      std::function<void(TMTC*)> run;
      Weight weight;
    };
    // clang-format off
    const Case cases[] = {
        {"blendToExWithMask",
         [&](TMTC* d) { blendToExWithMask(&src, d, &mask, &dpos, &mpos, &box, alpha, recordWeight); },
         [&](bool, Cardinal m, Integer, Integer, Cardinal) { return mul255(alpha, m); }},
        {"blendToExWithPatternAndMask",
         [&](TMTC* d) {
           blendToExWithPatternAndMask(&src, d, &pat, &mask, 0, &dpos, &mpos, &box, alpha, recordWeight);
         },
         [&](bool c, Cardinal m, Integer j, Integer i, Cardinal) {
           // Each product rounds down, so the order shows. With alpha 128, pattern 3 and mask 200,
           // a committed block gives 128 * 3 / 255 = 1 and then 0, a uniform one 128 * 200 / 255 =
           // 100 and then 1. The pattern is addressed by source coordinates here.
           const Cardinal v = pat.getValue(cb.x + j, cb.y + i, 0);
           return c ? mul255(mul255(alpha, v), m) : mul255(mul255(alpha, m), v);
         }},
        {"bltToExWithMask",
         [&](TMTC* d) { bltToExWithMask(&src, d, &mask, &dpos, &mpos, &box, alpha, recordWeight); },
         [&](bool, Cardinal m, Integer, Integer, Cardinal col) {
           // The blt forms multiply in the source pixel's own alpha last, which the blend forms
           // leave out.
           return mul255(mul255(alpha, m), col >> 24);
         }},
        {"bltToExWithPatternAndMask",
         [&](TMTC* d) {
           bltToExWithPatternAndMask(&src, d, &pat, &mask, 0, &dpos, &mpos, &box, &ppos, alpha,
                                     recordWeight);
         },
         [&](bool, Cardinal m, Integer j, Integer i, Cardinal col) {
           // This form addresses the pattern from ppos, moved by the same clipping as the
           // destination, and uses one order of products for both kinds of block.
           const Cardinal v = pat.getValue(pp.x + j, pp.y + i, 0);
           return mul255(mul255(mul255(alpha, m), v), col >> 24);
         }},
    };
    // clang-format on
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      TMTC dst(100, 90);
      // No weight can exceed 255, so this filling tells a pixel that was never written from one
      // that was written with weight 0.
      dst.fillAll(0xDEADBEEFu);
      k.run(&dst);
      for (Integer y = 0; y < 90; ++y)
        for (Integer x = 0; x < 100; ++x) {
          Cardinal want = 0xDEADBEEFu;
          const Integer j = x - cdp.x, i = y - cdp.y;
          if (any && j >= 0 && i >= 0 && j < cb.w && i < cb.h) {
            bool committed;
            const Cardinal m = maskAt(cmp.x + j, cmp.y + i, committed);
            want = k.weight(committed, m, j, i, src.getColor(cb.x + j, cb.y + i));
          }
          ASSERT_EQ(dst.getColor(x, y), want) << x << "," << y << " round " << round;
        }
    }
  }
}

TEST(SparseMaskCompose, RowsOutsideTheMaskUseInitAlphaAndOtherClassesDoNothing) {
  TMTC src(10, 10);
  src.fillAll(0xFF808080u);
  CBlockVCH mask(10, 4);  // initAlpha 0
  sBox all{0, 0, 10, 4};
  mask.fillArea(&all, 255);
  TMTC dst(10, 10);
  dst.fillAll(0xFF000000u);
  const TPoint dp{0, 0}, mp{0, 0};
  const sBox box{0, 0, 10, 10};
  bltToExWithMask(&src, &dst, &mask, &dp, &mp, &box, 255, recordWeight);
  EXPECT_EQ(dst.getColor(0, 3), 255u);
  // The put function is still called on these rows and stores its weight of 0; a skipped pixel
  // would read 0xFF000000.
  EXPECT_EQ(dst.getColor(0, 4), 0u);  // weight 0 below the mask
  CBlockVMTC other(10, 10);
  TMTC dst2(10, 10);
  dst2.fillAll(1);
  blendToExWithMask(&src, &dst2, &other, &dp, &mp, &box, 255, recordWeight);
  // A mask of another class makes the compositing call return with the destination untouched,
  // whereas bltMask throws for it.
  EXPECT_EQ(dst2.getColor(5, 5), 1u);
}

// The flat-mask members and the sparse-mask members agree where the nesting is the same.
TEST(SparseMaskCompose, MatchesFlatMaskInsideTheMask) {
  std::mt19937 rng(31);
  TMTC src(80, 70);
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = 0; x < 80; ++x) src.seekPixel(x, y)->setWord(Cardinal(rng()));
  CBlockVCH mask(100, 100);
  randomize(mask, rng);
  TChannel flat(100, 100);
  mask.copyTo(&flat, 0, 0, false);
  // With this offset the box reads mask columns up to 89 and rows up to 76 of 100. Neither
  // initAlpha nor padding comes into play, so the two implementations have to agree on each pixel.
  const TPoint dp{-5, 3}, mp{10, 7};
  const sBox box{0, 0, 80, 70};
  TMTC a(90, 90), b(90, 90);
  a.fillAll(0x80402010u);
  b.fillAll(0x80402010u);
  bltToExWithMask(&src, &a, &mask, &dp, &mp, &box, 200, putPixelStd);
  src.bltToExWithMask(&b, &flat, &dp, &mp, &box, 200, putPixelStd);
  for (Integer y = 0; y < 90; ++y)
    for (Integer x = 0; x < 90; ++x) ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace vg
