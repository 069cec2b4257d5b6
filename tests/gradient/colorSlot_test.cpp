/*
 * Tests the gradient stop group, the lookup of colours along it and the gradient object that owns
 * such a group. Stops are entered with relative widths, and refresh() turns these into a left and
 * a rate on a scale of 0 to 65536, which the position queries, the colour lookup and the preview
 * read; it has to succeed before they give a layout. The walk is a second way to look up colours
 * and is held to the plain scan of the stops, position by position. Editing tests check that
 * inserting, deleting, packing and copying keep this layout whole.
 */
#include "gradient/colorSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/TrueCnvs.h"
#include "gradient/gradObj.h"
#include "support/rng.h"

namespace vg {
namespace {

// Stops of the given widths, colours 0xFF0000kk (fixed source) with kk the index.
CColorSlotGroup slotGroupOf(std::initializer_list<Integer> widths) {
  // The 4 is both the number of slots allocated at first and the step by which the array grows.
  CColorSlotGroup g(4);
  Integer i = 0;
  for (Integer w : widths) {
    // The top byte of a stop's colour names its source, 0xFF being fixed, 0 foreground and 1
    // background. The opacity is therefore passed separately as the last argument.
    EXPECT_TRUE(g.setColor(i, 0xFF000000u | Cardinal(i), w, 255));
    ++i;
  }
  return g;
}

TEST(ColorSlotGroup, GrowsByItsStepUpTo2729Slots) {
  CColorSlotGroup g(4);
  EXPECT_EQ(g.allocated(), 4);
  for (Integer i = 0; i < 4; ++i) ASSERT_TRUE(g.setColor(i, 0xFF000000u, 1, 255));
  EXPECT_EQ(g.allocated(), 4);
  EXPECT_TRUE(g.setColor(3, 0xFF00FF00u, 1, 255));  // a full array takes its last slot again
  EXPECT_EQ(g.getSlot(3)->col, 0xFF00FF00u);
  EXPECT_TRUE(g.setColor(4, 0xFF000000u, 1, 255));
  // Index 4 is the first one beyond the four slots, so the array grows by one step to 8. Slot 7
  // then has memory but lies past the last used index, and asking for it gives null.
  EXPECT_EQ(g.allocated(), 8);
  EXPECT_EQ(g.getSlot(7), nullptr);
  // The limit is 2729 slots, so 2728 is the last valid index. Refused calls leave the last used
  // index at 4.
  EXPECT_FALSE(g.setColor(2729, 0xFF000000u, 1, 255));
  EXPECT_FALSE(g.setColor(-1, 0xFF000000u, 1, 255));
  EXPECT_EQ(g.slotMaxIdx(), 4);
  EXPECT_TRUE(g.setColor(2728, 0xFF000000u, 1, 255));
  // Steps of 4 would lead to 2732, so the last growth is cut to the limit.
  EXPECT_EQ(g.allocated(), 2729);
  CColorSlotGroup small(1);
  // A step of 1 is raised to 4.
  EXPECT_EQ(small.growNum(), 4);
  EXPECT_EQ(small.name(), "untitled");
}

TEST(ColorSlotGroup, RefreshLaysOutLeftsAndRates) {
  struct Case {
    std::initializer_list<Integer> widths;
    std::vector<Integer> left, rate;
    Integer sum;
  };
  // The last stop's width never counts: 1, 1, 9 has the sum 2. In the third case 65536 / 3 is cut
  // to 21845, and the second stop takes the remaining 43691, so that the last one lies exactly at
  // 65536.
  const Case cases[] = {
      {{65536, 65536}, {0, 65536}, {65536, 0}, 65536},
      {{1, 1, 9}, {0, 32768, 65536}, {32768, 32768, 0}, 2},
      {{1, 2, 9}, {0, 21845, 65536}, {21845, 43691, 0}, 3},
  };
  for (const Case& c : cases) {
    CColorSlotGroup g = slotGroupOf(c.widths);
    ASSERT_TRUE(g.refresh());
    EXPECT_EQ(g.widthSum(), c.sum);
    EXPECT_EQ(g.enbNum(), Integer(c.left.size()));
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(g.getSlot(Integer(i))->left, c.left[i]) << i;
      EXPECT_EQ(g.getSlot(Integer(i))->rate, c.rate[i]) << i;
    }
    EXPECT_TRUE(g.isPacked());
  }
}

TEST(ColorSlotGroup, RefreshRefusesWidthSumsOutside32Bits) {
  // 2^31 - 1 + 2 leaves the 32-bit range: no layout, not refreshed, refused by CopyAll.
  for (auto widths :
       {std::initializer_list<Integer>{0x7FFFFFFF, 2, 0}, std::initializer_list<Integer>{0, 0, 5},
        std::initializer_list<Integer>{-5, 3, 1}}) {
    // The second group has only its last width set, which does not count, so its sum is 0. The
    // third adds up to -5 + 3 = -2. Both are refused just like the overflow.
    CColorSlotGroup g = slotGroupOf(widths);
    EXPECT_FALSE(g.refresh());
    EXPECT_FALSE(g.isRefreshed());
    EXPECT_EQ(g.widthSum(), 0);
    CColorSlotGroup t;
    EXPECT_FALSE(g.CopyAll(&t));
  }
  // The largest sum that fits in 32 bits is still accepted.
  CColorSlotGroup big = slotGroupOf({0x7FFFFFFF, 0});
  EXPECT_TRUE(big.refresh());
  CColorSlotGroup empty;
  EXPECT_FALSE(empty.refresh());
  // A group without stops answers opaque black for any position asked.
  EXPECT_EQ(empty.getColor(100), 0xFF000000u);
}

TEST(ColorSlotGroup, SetColorsTakesForeAndBackgroundBySource) {
  CColorSlotGroup g(4);
  g.setColor(0, 0x00123456u, 1, 255);  // foreground
  g.setColor(1, 0x01ABCDEFu, 1, 200);  // background
  g.setColor(2, 0xFF111111u, 1, 255);  // fixed
  ASSERT_TRUE(g.setColors(0xAA010203u, 0xBB040506u));
  // Only the lower three bytes are replaced. The top byte still names the source, so the stop can
  // follow the next change of foreground colour too.
  EXPECT_EQ(g.getSlot(0)->col, 0x00010203u);
  EXPECT_EQ(g.getSlot(1)->col, 0x01040506u);
  EXPECT_EQ(g.getSlot(2)->col, 0xFF111111u);
  // The colour handed out carries the opacity in the top byte, 200 = 0xC8, in place of the source.
  EXPECT_EQ(g.getSlotColor(1), 0xC8040506u);
  CColorSlotGroup one(4);
  one.setColor(0, 0x00123456u, 1, 255);
  // A group with a single stop is refused and keeps its colour.
  EXPECT_FALSE(one.setColors(0x010203u, 0x040506u));
  EXPECT_EQ(one.getSlot(0)->col, 0x00123456u);
}

TEST(ColorSlotGroup, InsertAndDeleteKeepTheOtherStops) {
  CColorSlotGroup g = slotGroupOf({65536, 65536});
  ASSERT_TRUE(g.refresh());
  // The first and the last stop hold the ends of the scale and cannot be deleted.
  EXPECT_FALSE(g.DeleteSlot(0));
  EXPECT_FALSE(g.DeleteSlot(1));
  EXPECT_FALSE(g.InsertSlot(5, 100, 0, false));
  // The new stop splits the first one's span at 16384, leaving 16384 before it and 65536 - 16384 =
  // 49152 after it. With true as the last argument the colour's top byte becomes the opacity, and
  // the source is set to fixed.
  ASSERT_TRUE(g.InsertSlot(1, 16384, 0x80FF0000u, true));
  EXPECT_EQ(g.slotMaxIdx(), 2);
  EXPECT_EQ(g.getWidth(0), 16384);
  EXPECT_EQ(g.getWidth(1), 49152);
  EXPECT_EQ(g.getLeft(1), 16384);
  EXPECT_EQ(g.getSlotColor(1), 0x80FF0000u);
  EXPECT_EQ(g.getSlot(1)->col >> 24, 255u);
  EXPECT_EQ(g.getSlot(2)->col, 0xFF000001u);
  ASSERT_TRUE(g.InsertSlot(2, 40000, 0x00FF00u, false));
  // Deleting the middle stop of three: the one before it spans to the following stop.
  ASSERT_TRUE(g.DeleteSlot(2));
  // The span is 49152 again, as it was before the stop at 40000 was put in.
  EXPECT_EQ(g.getWidth(1), 65536 - 16384);
  EXPECT_EQ(g.getLeft(2), 65536);
  EXPECT_TRUE(g.isPacked());
}

TEST(ColorSlotGroup, MakePackedCopiesTheEnabledStopsInOrder) {
  CColorSlotGroup g(4);
  g.setName("bands");
  g.setColor(0, 0xFF0000AAu, 10, 255);
  g.setColor(2, 0xFF0000BBu, 20, 255);
  g.setColor(5, 0xFF0000CCu, 30, 255);
  sCRSlot off;
  makeSlot(off, 3, 0xFF0000DDu, 40, 255);
  // Leaves two kinds of hole for the packing to skip: indexes never set, 1 and 4, and a stop that
  // is set but disabled, 3.
  off.enable = 0;
  g.setColor(3, off);
  EXPECT_FALSE(g.isPacked());
  auto p = g.makePacked();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->isPacked());
  EXPECT_EQ(p->slotMaxIdx(), 2);
  EXPECT_EQ(p->name(), "bands");
  EXPECT_EQ(p->getSlot(1)->col, 0xFF0000BBu);
  EXPECT_EQ(p->getSlot(2)->col, 0xFF0000CCu);
  // 10 + 20, without the last width of 30. The packed copy comes back already laid out.
  EXPECT_EQ(p->widthSum(), 30);
  CColorSlotGroup t(4);
  // The target holds more stops than the source, so the copy must also lower its last index from 5
  // to 2.
  for (Integer i = 0; i < 6; ++i) t.setColor(i, 0xFF000000u, 1, 255);
  ASSERT_TRUE(p->CopyAll(&t));
  EXPECT_EQ(t.slotMaxIdx(), 2);
  EXPECT_TRUE(t.compare(*p));
  EXPECT_EQ(t.name(), "bands");
}

TEST(ColorSlotGroup, PositionQueries) {
  CColorSlotGroup g = slotGroupOf({32768, 16384, 16384, 0});
  ASSERT_TRUE(g.refresh());  // lefts 0, 32768, 49152, 65536
  EXPECT_EQ(g.getPrevIdx_Pos(40000), 1);
  EXPECT_EQ(g.getNextIdx_Pos(40000), 2);
  // Beyond the last stop there is no next one, and the last is given instead.
  EXPECT_EQ(g.getNextIdx_Pos(70000), 3);
  EXPECT_EQ(g.getNearIdx_Pos(16384), 1) << "a tie goes to the later stop";
  EXPECT_EQ(g.getNearIdx_Pos(16383), 0);
  // 60000 is 10848 away from the stop at 49152 but only 5536 from the one at 65536.
  EXPECT_EQ(g.getNearIdx_Pos(60000), 3);
  Integer a, b;
  // Stops 1 and 2 at 32768 and 49152 lie in the range, while stop 0 at position 0 falls just
  // before it. A range with no stop in it gives -1 for both ends.
  g.getIdxRange(1, 50000, a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  g.getIdxRange(50000, 60000, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

// Blue, blue (width 0), green, green: a hard band at the middle.
CColorSlotGroup hardBand() {
  // Once refreshed, the lefts are 0, 32768, 32768 and 65536: two stops share the middle, which
  // makes the jump.
  CColorSlotGroup g(4);
  g.setColor(0, 0xFFFF0000u, 32768, 255);
  g.setColor(1, 0xFFFF0000u, 0, 255);
  g.setColor(2, 0xFF00FF00u, 32768, 255);
  g.setColor(3, 0xFF00FF00u, 0, 255);
  return g;
}

TEST(ColorSlotGroup, StopLookupInterpolatesAndStepsAtZeroWidths) {
  // Half of 255 is 127.5 and is cut to 0x7F in each byte.
  EXPECT_EQ(colorLerp(0xFF000000u, 0xFFFFFFFFu, 32768), 0xFF7F7F7Fu);
  EXPECT_EQ(colorLerp(0x00FF00FFu, 0xFF00FF00u, 65536), 0xFF00FF00u);
  // Falling bytes drop by one at the smallest step, 0x10 to 0x0F and 0xFF to 0xFE, while the
  // rising one stays at 0x10 until a whole unit is reached.
  EXPECT_EQ(colorLerp(0x10FF0010u, 0x00000020u, 1), 0x0FFE0010u);  // floors toward -inf
  // Blue, blue (width 0), green, green: a hard band at the middle.
  CColorSlotGroup g = hardBand();
  ASSERT_TRUE(g.refresh());
  // The shared position itself still belongs to the left side; green begins one step later.
  // Positions outside the scale take the end colours.
  EXPECT_EQ(g.getColor(32768), 0xFFFF0000u);
  EXPECT_EQ(g.getColor(32769), 0xFF00FF00u);
  EXPECT_EQ(g.getColor(-7), 0xFFFF0000u);
  EXPECT_EQ(g.getColor(1 << 30), 0xFF00FF00u);
}

// Random stops: widths 0 .. 40 (zero widths give stops ending where the one before ends) or
// one colour repeated; refreshed, so their ends are in order.
CColorSlotGroup randomStops(test::Rng& rng, Integer stops) {
  CColorSlotGroup g(16);
  const bool oneColour = rng() % 4 == 0;
  const Cardinal c0 = rng();
  for (Integer i = 0; i < stops; ++i) {
    const Cardinal c = oneColour ? c0 : rng();
    const Integer w = rng() % 3 == 0 ? 0 : Integer(rng() % 41);
    // The source is forced to fixed and the random top byte becomes the opacity, so the alpha
    // varies as well.
    EXPECT_TRUE(g.setColor(i, 0xFF000000u | (c & 0xFFFFFF), w, Byte(c >> 24)));
  }
  // refresh() refuses a width sum of 0, which this mix of widths can produce, so one unit of width
  // makes the group usable.
  if (!g.refresh()) {  // every width 0
    g.setWidth(0, 1);
    EXPECT_TRUE(g.refresh());
  }
  return g;
}

// Positions: every one from -3 to 65539 in steps, rising random ones, and random ones in any
// order (each group walks the same series).
std::vector<std::vector<Integer>> positionSeries(test::Rng& rng, Integer step) {
  std::vector<std::vector<Integer>> out(3);
  for (Integer f = -3; f <= 65539; f += step) out[0].push_back(f);
  for (int k = 0; k < 600; ++k) {
    // One position in eight is any 32-bit value, far outside the scale; the others run from -30 to
    // 65569, just over both ends.
    const Integer f = rng() % 8 == 0 ? Integer(rng()) : Integer(rng() % 65600) - 30;
    out[1].push_back(f);
    out[2].push_back(f);
    if (rng() % 5 == 0) out[1].push_back(f);  // the same position twice running
  }
  // Only the second series is sorted. The third keeps its random order, so the walk also has to go
  // backwards.
  std::sort(out[1].begin(), out[1].end());
  return out;
}

void expectWalkMatchesScan(const CColorSlotGroup& g, const std::vector<Integer>& fs,
                           const char* what, Integer stops) {
  // One walk serves the whole series, so anything it remembers from one position is put to the
  // test at the next.
  CSlotColorWalk walk(g);
  for (Integer f : fs)
    ASSERT_EQ(walk.getColor(f), g.getColor(f)) << what << ", " << stops << " stops, f " << f;
}

TEST(SlotColorWalk, AgreesWithTheStopScanOverRandomGroups) {
  test::Rng rng{0x2545F491u};
  for (Integer stops : {1, 2, 3, 8, 64, 2729}) {
    // The plain scan gets slower with the number of stops, so the largest groups have fewer rounds
    // and the sweep takes wider steps.
    const int rounds = stops >= 2729 ? 2 : 12;
    for (int round = 0; round < rounds; ++round) {
      CColorSlotGroup g = randomStops(rng, stops);
      ASSERT_EQ(g.enbNum(), stops);
      const auto series = positionSeries(rng, stops >= 2729 ? 13 : stops >= 64 ? 3 : 1);
      // A single stop leaves nothing to walk between, so walks() is false there.
      EXPECT_EQ(CSlotColorWalk(g).walks(), stops >= 2);
      for (const auto& fs : series) expectWalkMatchesScan(g, fs, "refreshed", stops);
      if (stops < 3) continue;

      // A stop ending where the next ends, the next keeping its own left.
      const Integer d = 1 + Integer(rng() % Cardinal(stops - 2));
      // A stop ends at its left plus its rate. Solving for the left makes stop d end exactly where
      // stop d + 1 does, and equal ends still count as being in order.
      g.setLeft(d, g.getLeft(d + 1) + g.getSlot(d + 1)->rate - g.getSlot(d)->rate);
      ASSERT_TRUE(CSlotColorWalk(g).walks());
      for (const auto& fs : series) expectWalkMatchesScan(g, fs, "equal ends", stops);

      // Lefts set directly as the editor does: ends out of order take the scan.
      const Integer moved = 1 + Integer(rng() % 3);
      // Random lefts may happen to keep the ends in order, so these moves alone do not decide
      // which way the lookup goes.
      for (Integer k = 0; k < moved; ++k) {
        const Integer i = Integer(rng() % Cardinal(stops - 1));
        g.setLeft(i, rng() % 16 == 0 ? Integer(rng()) : Integer(rng() % 70000) - 2000);
      }
      // And one stop ending after the next for certain.
      const Integer c = Integer(rng() % Cardinal(stops - 2));
      g.setLeft(c, 0);
      // Stop c ends at its rate, which is 0 or more, and this puts the end of the next one between
      // -1 and -9. The order is broken whatever the random moves did, and walks() must be false.
      g.setLeft(c + 1, -g.getSlot(c + 1)->rate - 1 - Integer(rng() % 9));
      ASSERT_FALSE(CSlotColorWalk(g).walks());
      for (const auto& fs : series) expectWalkMatchesScan(g, fs, "out of order", stops);
    }
  }
}

TEST(SlotColorWalk, WalksAHardBandAndTheStopsSetInOrderByHand) {
  // The walk picks the hard band's sides as the scan does.
  CColorSlotGroup g = hardBand();
  ASSERT_TRUE(g.refresh());
  CSlotColorWalk walk(g);
  ASSERT_TRUE(walk.walks());
  // The positions jump back from far beyond the end to the band and then to 1, so the walk must
  // find its place again in both directions.
  for (Integer f : {-7, 32767, 32768, 32769, 65535, 65536, 1 << 30, 32768, 1, 32769})
    EXPECT_EQ(walk.getColor(f), g.getColor(f)) << f;
  // Lefts moved with the ends still in order (5000, 10000, 65535) keep the walk exact.
  g.setLeft(0, 5000 - g.getSlot(0)->rate);
  g.setLeft(1, 10000 - g.getSlot(1)->rate);
  g.setLeft(2, 65535 - g.getSlot(2)->rate);
  // A new walk is built after the lefts have moved, and every position is then compared, including
  // one beyond each end.
  CSlotColorWalk moved(g);
  ASSERT_TRUE(moved.walks());
  for (Integer f = -1; f <= 65537; ++f) ASSERT_EQ(moved.getColor(f), g.getColor(f)) << f;
}

TEST(ColorSlotGroup, DrawPreviewRunsFromFirstToLastStop) {
  CColorSlotGroup g(4);
  g.setColor(0, 0xFF0000FFu, 1, 255);  // red
  g.setColor(1, 0xFFFF0000u, 1, 128);  // blue, half opaque
  ASSERT_TRUE(g.refresh());
  TMTC img(8, 3);
  img.fillAll(0);
  // Seven columns from -2 leave 0 to 4, and nine rows from 1 leave rows 1 and 2. The box is
  // written back as clipped, and the gradient spans the clipped width, so column 0 is pure red and
  // column 4 is the last stop.
  sBox box{-2, 1, 7, 9};
  ASSERT_TRUE(g.drawPreview(img, box));
  EXPECT_EQ(box, (sBox{0, 1, 5, 2}));
  EXPECT_EQ(img.getColor(0, 1), 0xFFFF0000u);  // sBGRA word: red
  EXPECT_EQ(img.getColor(4, 2), 0x800000FFu);
  EXPECT_EQ(img.getColor(4, 0), 0u);
  // A box one pixel wide has no distance to spread the stops over and shows the first one.
  sBox one{3, 0, 1, 1};
  ASSERT_TRUE(g.drawPreview(img, one));
  EXPECT_EQ(img.getColor(3, 0), 0xFFFF0000u);
  sBox out{9, 0, 2, 2};
  EXPECT_FALSE(g.drawPreview(img, out));
}

TEST(GradObj, IdsAttributesAndCopies) {
  CGradObj a(0x00000000u, 0x01FFFFFFu, "fg-bg");
  CGradObj b;
  EXPECT_EQ(b.ID(), a.ID() + 1);
  EXPECT_TRUE(a.crsg().isPacked());
  EXPECT_EQ(a.crsg().getSlot(1)->col, 0x01FFFFFFu);
  // The repeat count of -3 is raised to 1 when the attributes are copied in.
  SGradAttr at{true, gtRot, gmReturn, grEndless, -3};
  a.copyGradAttr(at);
  EXPECT_EQ(a.attr().gradRepCnt, 1);
  // A copy takes over attributes, stops and name but gets an ID of its own.
  CGradObj c(a);
  EXPECT_NE(c.ID(), a.ID());
  EXPECT_EQ(c.attr(), a.attr());
  EXPECT_TRUE(c.crsg().compare(a.crsg()));
  EXPECT_EQ(c.crsg().name(), "fg-bg");
  const Integer old = c.ID();
  // The return value is the ID the object had before, not the new one.
  EXPECT_EQ(c.setNewID(), old);
  EXPECT_GT(c.ID(), old);
  EXPECT_TRUE(c.switchEnbGradAttr(false));
  c.setDefaultName(12);
  EXPECT_EQ(c.crsg().name(), "untitled12");
}

}  // namespace
}  // namespace vg
