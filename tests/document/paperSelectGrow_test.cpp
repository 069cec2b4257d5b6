// Growing and shrinking selections: the octagon, placement at the image's edges, the two
// kernels against a brute-force filter, the one-pixel generations and the refused counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "document/selectionGrow.h"
#include "selectionFixture.h"

namespace vg {
namespace {

using test::SelDoc;

// The selected paper pixels of the active selection as rows of '#' and '.'.
std::vector<std::string> picture(const CMaskData* md, sRect r) {
  std::vector<std::string> rows;
  for (Integer y = r.y0; y < r.y1; ++y) {
    std::string s;
    for (Integer x = r.x0; x < r.x1; ++x) s += test::selAt(md, x, y) > 0 ? '#' : '.';
    rows.push_back(s);
  }
  return rows;
}

TEST(SelectGrow, OctagonOfAPixel) {
  EXPECT_EQ(octagonHeight(3, -3), 2);
  EXPECT_EQ(octagonHeight(3, 2), 3);
  EXPECT_EQ(octagonHeight(1, 1), 1);
  for (bool plain : {false, true}) {
    setPlainSelectionGrow(plain);
    SelDoc d;
    d.boxSelection(0, 0, 0, 40, 30, {10, 10, 1, 1}, 255);
    ASSERT_TRUE(d.paper->eventSelectExpand(0, 1, 0, true));
    EXPECT_EQ(picture(d.paper->getActiveMaskData(), {8, 8, 13, 13}),
              (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
    d.boxSelection(0, 0, 0, 40, 30, {10, 10, 1, 1}, 200);
    ASSERT_TRUE(d.paper->eventSelectExpand(0, 3, 7, true));
    EXPECT_EQ(
        picture(d.paper->getActiveMaskData(), {6, 6, 15, 15}),
        (std::vector<std::string>{".........", "..#####..", ".#######.", ".#######.", ".#######.",
                                  ".#######.", ".#######.", "..#####..", "........."}));
    EXPECT_EQ(test::selAt(d.paper->getActiveMaskData(), 10, 13), 200);
    setPlainSelectionGrow(false);
  }
}

TEST(SelectGrow, ContractOfANarrowSelectionEmptiesIt) {
  SelDoc d;
  d.boxSelection(0, 0, 0, 40, 30, {5, 5, 6, 20}, 255);
  ASSERT_TRUE(d.paper->eventSelectContract(0, 3, 0, true));
  const CMaskData* md = d.paper->getActiveMaskData();
  ASSERT_TRUE(md->hasMask());
  sRect used;
  EXPECT_FALSE(md->getMaskEnbRect(&used));
  EXPECT_EQ(d.masks()->getMaskCount(), 1);
  // One wider than 2n + 1 keeps its middle column.
  d.boxSelection(0, 0, 0, 40, 30, {5, 5, 7, 20}, 255);
  ASSERT_TRUE(d.paper->eventSelectContract(0, 3, 0, true));
  ASSERT_TRUE(d.paper->getActiveMaskData()->getMaskEnbRect(&used));
  EXPECT_EQ(used, (sRect{8, 8, 9, 22}));
}

TEST(SelectGrow, PlacementKeepsTheSelectionOnThePaper) {
  SelDoc d;
  // Used rectangle at the image's left edge: the image grows to the left.
  CMaskData* md = d.boxSelection(0, 2, 3, 30, 20, {0, 4, 6, 6}, 255);
  const TPoint vp = md->viewPos();
  ASSERT_TRUE(d.paper->eventSelectExpand(0, 5, 0, true));
  const CMaskData* now = d.paper->getActiveMaskData();
  EXPECT_EQ(now->viewPos().x, vp.x + 5);
  EXPECT_EQ(test::selAt(now, 2 - 5, 3 + 4), 255);
  EXPECT_EQ(test::selAt(now, 2 - 6, 3 + 4), 0);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2 - 5, 3 + 4 - 5, 2 + 6 + 5, 3 + 10 + 5}));
  // Ending 2 before the image's right edge: the box moves in by 3.
  md = d.boxSelection(0, 0, 0, 30, 20, {20, 4, 8, 8}, 255);
  const TPoint vp2 = md->viewPos();
  ASSERT_TRUE(d.paper->eventSelectExpand(0, 5, 0, true));
  now = d.paper->getActiveMaskData();
  EXPECT_EQ(now->viewPos().x, vp2.x - 3);
  EXPECT_EQ(test::selAt(now, 32, 8), 255);
  EXPECT_EQ(test::selAt(now, 33, 8), 0);
}

// The octagon maximum or minimum straight from its definition, outside the image 0.
Integer bruteOctagon(const CMaskData* src, Integer x, Integer y, Integer n, bool grow) {
  Integer v = grow ? 0 : 255;
  const Integer c = (n + 1) / 2;
  sRect img;
  src->getMaskRect(&img);
  for (Integer dy = -n; dy <= n; ++dy)
    for (Integer dx = -n; dx <= n; ++dx) {
      if (std::abs(dx) + std::abs(dy) > n + c) continue;
      const Integer px = x + dx, py = y + dy;
      const bool inside = px >= img.x0 && py >= img.y0 && px < img.x1 && py < img.y1;
      const Integer s = inside ? test::selAt(src, px, py) : 0;
      v = grow ? std::max(v, s) : std::min(v, s);
    }
  return v;
}

TEST(SelectGrow, BothKernelsEqualTheBruteForceOctagon) {
  for (Integer n = 1; n <= 9; ++n)
    for (bool grow : {true, false})
      for (bool plain : {false, true}) {
        SelDoc d;
        const CMaskData* src = d.randomSelection(0, -2, 3, 33 + n, 21, 100u + unsigned(n));
        TChannel D;
        TPoint vp;
        setPlainSelectionGrow(plain);
        ASSERT_TRUE(grow ? expandSelectionChannel(D, src, n, 0, vp)
                         : contractSelectionChannel(D, src, n, 0, vp));
        setPlainSelectionGrow(false);
        Integer bad = 0;
        for (Integer y = -2 - n; y < 3 + 21 + n; ++y)
          for (Integer x = -4 - n; x < 33 + n + n; ++x) {
            const Integer dx = x + vp.x, dy = y + vp.y;
            const Integer got = dx >= 0 && dy >= 0 && dx < D.Width() && dy < D.Height()
                                    ? Integer(D.getColor(dx, dy))
                                    : 0;
            const Integer want = bruteOctagon(src, x, y, n, grow);
            if (got != want && bad++ < 3)
              ADD_FAILURE() << "n " << n << (grow ? " grow" : " shrink") << (plain ? " plain" : "")
                            << " at " << x << "," << y << ": " << got << " vs " << want;
          }
      }
}

// Past 23 the commands filter in place in the destination with the window passes: the same
// bytes and view position as the plain kernel's path, for a selection partly off its image and
// both parities of the diamond.
TEST(SelectGrow, InPlacePassesEqualThePlainPath) {
  for (const Integer n : {24, 27, 40})
    for (const bool grow : {true, false}) {
      // A box of 255 with values 100 .. 255 strewn over it and a few holes, so that a shrink
      // keeps a varied middle.
      SelDoc d;
      const Integer W = 90 + 2 * n, H = 70 + 2 * n;
      CMaskData* src = d.boxSelection(0, -2, 3, W, H, {3, 2, W - 5, H - 4}, 255);
      std::mt19937 rng(300u + unsigned(n));
      for (Integer k = 0; k < W * H / 4; ++k)
        src->Image()->setPixel(Integer(rng() % unsigned(W)), Integer(rng() % unsigned(H)),
                               100 + rng() % 156);
      src->Image()->setPixel(W / 2, H / 3, 0);
      src->Image()->setPixel(W / 3, H / 2, 0);
      TChannel D[2];
      TPoint vp[2];
      for (const bool plain : {false, true}) {
        setPlainSelectionGrow(plain);
        ASSERT_TRUE(grow ? expandSelectionChannel(D[plain], src, n, 0, vp[plain])
                         : contractSelectionChannel(D[plain], src, n, 0, vp[plain]));
      }
      setPlainSelectionGrow(false);
      SCOPED_TRACE(testing::Message() << "n " << n << (grow ? " grow" : " shrink"));
      ASSERT_EQ(D[0].Width(), D[1].Width());
      ASSERT_EQ(D[0].Height(), D[1].Height());
      EXPECT_EQ(vp[0], vp[1]);
      Integer bad = 0, set = 0;
      for (Integer y = 0; y < D[0].Height(); ++y)
        for (Integer x = 0; x < D[0].Width(); ++x) {
          set += D[1].getColor(x, y) != 0 ? 1 : 0;
          if (D[0].getColor(x, y) != D[1].getColor(x, y) && bad++ < 3)
            ADD_FAILURE() << "at " << x << "," << y;
        }
      EXPECT_GT(set, 0);
    }
}

// Shrinking a selection five rows high by about its height, and by a count far past it (a
// recorded count that once took minutes): the same as the octagon, nothing left.
TEST(SelectGrow, ShrinkingByTheHeightOrMoreLeavesNothing) {
  for (const Integer n : {3, 4, 5, 6, 7, 20483}) {
    SelDoc d;
    const CMaskData* src = d.randomSelection(0, -2, 3, 23, 5, 700u + unsigned(n));
    TChannel D;
    TPoint vp;
    ASSERT_TRUE(contractSelectionChannel(D, src, n, 0, vp)) << n;
    Integer bad = 0;
    for (Integer y = -2; y < 3 + 5 + 2; ++y)
      for (Integer x = -4; x < 23 + 2; ++x) {
        const Integer dx = x + vp.x, dy = y + vp.y;
        const Integer got = dx >= 0 && dy >= 0 && dx < D.Width() && dy < D.Height()
                                ? Integer(D.getColor(dx, dy))
                                : 0;
        const Integer want = n <= 7 ? bruteOctagon(src, x, y, n, false) : 0;
        if (got != want && bad++ < 3)
          ADD_FAILURE() << "n " << n << " at " << x << "," << y << ": " << got << " vs " << want;
      }
  }
}

// The kernels alone over widths about the 16-byte steps and counts about the band's window.
TEST(SelectGrow, FastKernelEqualsThePlainOneAtEveryWidth) {
  std::mt19937 rng(23);
  for (const Integer w : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 257})
    for (const Integer n : {1, 2, 3, 4, 5, 8, 13, 16})
      for (const bool grow : {true, false}) {
        // A grow's source keeps n zero rows and columns at its edges, as the commands make it.
        const Integer W = w + (grow ? 2 * n : 0), H = 7 + n % 5 + (grow ? 2 * n : 0);
        std::vector<Byte> src(std::size_t(W * H), 0), plain(src.size(), 1), fast(src.size(), 2);
        const Integer m = grow ? n : 0;
        for (Integer y = m; y < H - m; ++y)
          for (Integer x = m; x < W - m; ++x)
            src[std::size_t(y * W + x)] = rng() % 3 == 0 ? Byte(rng()) : Byte(rng() % 2 * 255);
        ASSERT_TRUE(growSelectionPlain({src.data(), W, H, W}, {plain.data(), W, H, W}, n, grow));
        ASSERT_TRUE(growSelectionFast({src.data(), W, H, W}, {fast.data(), W, H, W}, n, grow));
        EXPECT_EQ(fast, plain) << "width " << w << " n " << n << (grow ? " grow" : " shrink");
      }
}

// The window passes against the plain kernel: widths about the strips' 64 lanes, heights about
// the windows, every count to 17 and some past the fast kernel's switch, both parities of the
// diamond.
TEST(SelectGrow, WindowPassesEqualThePlainKernel) {
  std::mt19937 rng(52);
  for (const Integer w : {1, 2, 17, 63, 64, 65, 130})
    for (const Integer n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 24, 25, 31, 38})
      for (const bool grow : {true, false}) {
        const Integer W = w + (grow ? 2 * n : 0), H = 3 + (n * 7 + w) % 41 + (grow ? 2 * n : 0);
        std::vector<Byte> src(std::size_t(W * H), 0), plain(src.size(), 1), passes(src.size(), 2);
        const Integer m = grow ? n : 0;
        for (Integer y = m; y < H - m; ++y)
          for (Integer x = m; x < W - m; ++x)
            src[std::size_t(y * W + x)] = rng() % 4 == 0 ? Byte(rng()) : Byte(rng() % 8 ? 255 : 0);
        ASSERT_TRUE(growSelectionPlain({src.data(), W, H, W}, {plain.data(), W, H, W}, n, grow));
        ASSERT_TRUE(growSelectionPasses({src.data(), W, H, W}, {passes.data(), W, H, W}, n, grow));
        EXPECT_EQ(passes, plain) << "width " << w << " n " << n << (grow ? " grow" : " shrink");
      }
}

// Large counts around a small selection, against the octagon taken from the selected pixels
// (a grow's result is the maximum over the source pixels whose octagon reaches it); the image
// goes bottom-up as the commands lay it.
TEST(SelectGrow, LargeCountsEqualTheOctagonFromTheSelectedPixels) {
  std::mt19937 rng(4097);
  for (const Integer n : {24, 25, 64, 101, 300, 1001}) {
    const Integer rw = 7 + n % 5, rh = 4 + n % 3, W = rw + 2 * n, H = rh + 2 * n;
    std::vector<Byte> sel(std::size_t(rw * rh));
    for (Byte& v : sel) v = rng() % 3 == 0 ? Byte(rng()) : Byte(rng() % 2 * 255);
    std::vector<Byte> src(std::size_t(W) * std::size_t(H), 0), out(src.size(), 7);
    for (Integer j = 0; j < rh; ++j)
      std::memcpy(&src[std::size_t(n + j) * std::size_t(W) + std::size_t(n)],
                  &sel[std::size_t(j * rw)], std::size_t(rw));
    Byte* const last = out.data() + std::size_t(H - 1) * std::size_t(W);
    ASSERT_TRUE(
        growSelectionFast({src.data(), W, H, W}, {last, W, H, -std::ptrdiff_t(W)}, n, true));
    const Integer c = (n + 1) / 2;
    Integer bad = 0;
    // Every row for the smaller counts, every seventh for the largest.
    for (Integer y = 0; y<H; y += n> 500 ? 7 : 1)
      for (Integer x = 0; x < W; ++x) {
        Byte want = 0;
        for (Integer j = 0; j < rh; ++j)
          for (Integer i = 0; i < rw; ++i) {
            const Integer dx = std::abs(x - n - i), dy = std::abs(y - n - j);
            if (dx <= n && dy <= n && dx + dy <= n + c)
              want = std::max(want, sel[std::size_t(j * rw + i)]);
          }
        const Byte got = last[-std::ptrdiff_t(y) * W + x];
        if (got != want && bad++ < 3)
          ADD_FAILURE() << "n " << n << " at " << x << "," << y << ": " << int(got) << " vs "
                        << int(want);
      }
  }
}

TEST(SelectGrow, RecordsAndUndoesExactly) {
  SelDoc d;
  d.randomSelection(0, 3, 2, 30, 20, 9);
  const sRect r{-12, -12, 52, 42};
  const test::SelState before = test::selState(d.paper->getActiveMaskData(), r);
  ASSERT_TRUE(d.paper->eventSelectExpand(0, 7, 2, true));
  ASSERT_TRUE(d.paper->eventSelectContract(0, 2, 0, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"select2 0 0 131079 0 25", "select2 0 0 2 0 26"}));
  const test::SelState after = test::selState(d.paper->getActiveMaskData(), r);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), r), before);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), r), after);
}

TEST(SelectGrow, OnePixelGenerations) {
  SelDoc d;
  // Touching the image's top edge: one row more, the view position follows.
  CMaskData* md = d.boxSelection(0, 0, 0, 40, 30, {5, 0, 4, 3}, 255);
  ASSERT_TRUE(d.paper->eventSelectInflate2(d.flow(), 0, -1, true, true));
  const CMaskData* now = d.paper->getActiveMaskData();
  EXPECT_EQ(now->Image()->Height(), 31);
  EXPECT_EQ(now->viewPos().y, md == nullptr ? 0 : 1);
  EXPECT_EQ(test::selAt(now, 4, -1), 255);
  EXPECT_EQ(test::selAt(now, 4, 3), 255);
  EXPECT_EQ(test::selAt(now, 4, 4), 0);
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 0 1 1 10"});
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, -1, 10, 4}));
  // Shrinking by one, the older generation: the image keeps its size.
  d.log().clear();
  ASSERT_TRUE(d.paper->eventSelectInflate(d.flow(), 0, -1, false, true));
  EXPECT_EQ(d.paper->getActiveMaskData()->Image()->Height(), 31);
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 0 0 0 10"});
  EXPECT_EQ(test::selAt(d.paper->getActiveMaskData(), 5, 0), 255);
  EXPECT_EQ(test::selAt(d.paper->getActiveMaskData(), 4, 0), 0);
  // The older generation on an entry without an image, while the active one has one.
  d.masks()->insertMask(1);
  d.log().clear();
  EXPECT_FALSE(d.paper->eventSelectInflate(d.flow(), 0, 1, true, false));
  EXPECT_FALSE(d.paper->eventSelectInflate2(d.flow(), 0, 1, true, false));
  EXPECT_TRUE(d.log().empty());
}

TEST(SelectGrow, CountsOutOfRangeAreRefused) {
  SelDoc d;
  d.boxSelection(0, 0, 0, 40, 30, {5, 5, 3, 3}, 255);
  const test::SelState before = test::selState(d.paper->getActiveMaskData(), {0, 0, 40, 30});
  for (Integer n : {0, -3, 65536, 70000}) {
    EXPECT_FALSE(d.paper->eventSelectExpand(0, n, 0, true)) << n;
    EXPECT_FALSE(d.paper->eventSelectContract(0, n, 0, true)) << n;
  }
  EXPECT_FALSE(d.paper->eventSelectExpand(3, 1, 0, true));
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), {0, 0, 40, 30}), before);
  // Around a 16 x 12 selection, 16376 makes a side of 32768, one past the largest a selection
  // image can have: refused at once, before a gigabyte is worked.
  d.boxSelection(0, 0, 0, 24, 16, {2, 1, 16, 12}, 255);
  TChannel D;
  TPoint vp;
  EXPECT_FALSE(expandSelectionChannel(D, d.paper->getActiveMaskData(), 16376, 0, vp));
  EXPECT_EQ(D.Width(), 0);
  EXPECT_FALSE(d.paper->eventSelectExpand(0, 16376, 0, true));
  EXPECT_TRUE(d.log().empty());
  // 65535 around a 4096 x 4096 selection needs more than an image may hold: refused at once.
  d.boxSelection(0, 0, 0, 4096, 4096, {0, 0, 4096, 4096}, 255);
  EXPECT_FALSE(d.paper->eventSelectExpand(0, 65535, 0, true));
  EXPECT_TRUE(d.log().empty());
}

}  // namespace
}  // namespace vg
