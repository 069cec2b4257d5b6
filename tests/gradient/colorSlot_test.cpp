#include "gradient/colorSlot.h"

#include <gtest/gtest.h>

#include "core/TrueCnvs.h"
#include "gradient/gradObj.h"

namespace vg {
namespace {

// Stops of the given widths, colours 0xFF0000kk (fixed source) with kk the index.
CColorSlotGroup slotGroupOf(std::initializer_list<Integer> widths) {
  CColorSlotGroup g(4);
  Integer i = 0;
  for (Integer w : widths) {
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
  EXPECT_EQ(g.allocated(), 8);
  EXPECT_EQ(g.getSlot(7), nullptr);
  EXPECT_FALSE(g.setColor(2729, 0xFF000000u, 1, 255));
  EXPECT_FALSE(g.setColor(-1, 0xFF000000u, 1, 255));
  EXPECT_EQ(g.slotMaxIdx(), 4);
  EXPECT_TRUE(g.setColor(2728, 0xFF000000u, 1, 255));
  EXPECT_EQ(g.allocated(), 2729);
  CColorSlotGroup small(1);
  EXPECT_EQ(small.growNum(), 4);
  EXPECT_EQ(small.name(), "untitled");
}

TEST(ColorSlotGroup, RefreshLaysOutLeftsAndRates) {
  struct Case {
    std::initializer_list<Integer> widths;
    std::vector<Integer> left, rate;
    Integer sum;
  };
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
    CColorSlotGroup g = slotGroupOf(widths);
    EXPECT_FALSE(g.refresh());
    EXPECT_FALSE(g.isRefreshed());
    EXPECT_EQ(g.widthSum(), 0);
    CColorSlotGroup t;
    EXPECT_FALSE(g.CopyAll(&t));
  }
  CColorSlotGroup big = slotGroupOf({0x7FFFFFFF, 0});
  EXPECT_TRUE(big.refresh());
  CColorSlotGroup empty;
  EXPECT_FALSE(empty.refresh());
  EXPECT_EQ(empty.getColor(100), 0xFF000000u);
}

TEST(ColorSlotGroup, SetColorsTakesForeAndBackgroundBySource) {
  CColorSlotGroup g(4);
  g.setColor(0, 0x00123456u, 1, 255);  // foreground
  g.setColor(1, 0x01ABCDEFu, 1, 200);  // background
  g.setColor(2, 0xFF111111u, 1, 255);  // fixed
  ASSERT_TRUE(g.setColors(0xAA010203u, 0xBB040506u));
  EXPECT_EQ(g.getSlot(0)->col, 0x00010203u);
  EXPECT_EQ(g.getSlot(1)->col, 0x01040506u);
  EXPECT_EQ(g.getSlot(2)->col, 0xFF111111u);
  EXPECT_EQ(g.getSlotColor(1), 0xC8040506u);
  CColorSlotGroup one(4);
  one.setColor(0, 0x00123456u, 1, 255);
  EXPECT_FALSE(one.setColors(0x010203u, 0x040506u));
  EXPECT_EQ(one.getSlot(0)->col, 0x00123456u);
}

TEST(ColorSlotGroup, InsertAndDeleteKeepTheOtherStops) {
  CColorSlotGroup g = slotGroupOf({65536, 65536});
  ASSERT_TRUE(g.refresh());
  EXPECT_FALSE(g.DeleteSlot(0));
  EXPECT_FALSE(g.DeleteSlot(1));
  EXPECT_FALSE(g.InsertSlot(5, 100, 0, false));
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
  EXPECT_EQ(p->widthSum(), 30);
  CColorSlotGroup t(4);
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
  EXPECT_EQ(g.getNextIdx_Pos(70000), 3);
  EXPECT_EQ(g.getNearIdx_Pos(16384), 1) << "a tie goes to the later stop";
  EXPECT_EQ(g.getNearIdx_Pos(16383), 0);
  EXPECT_EQ(g.getNearIdx_Pos(60000), 3);
  Integer a, b;
  g.getIdxRange(1, 50000, a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  g.getIdxRange(50000, 60000, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

TEST(ColorSlotGroup, StopLookupInterpolatesAndStepsAtZeroWidths) {
  EXPECT_EQ(colorLerp(0xFF000000u, 0xFFFFFFFFu, 32768), 0xFF7F7F7Fu);
  EXPECT_EQ(colorLerp(0x00FF00FFu, 0xFF00FF00u, 65536), 0xFF00FF00u);
  EXPECT_EQ(colorLerp(0x10FF0010u, 0x00000020u, 1), 0x0FFE0010u);  // floors toward -inf
  // Blue, blue (width 0), green, green: a hard band at the middle.
  CColorSlotGroup g(4);
  g.setColor(0, 0xFFFF0000u, 32768, 255);
  g.setColor(1, 0xFFFF0000u, 0, 255);
  g.setColor(2, 0xFF00FF00u, 32768, 255);
  g.setColor(3, 0xFF00FF00u, 0, 255);
  ASSERT_TRUE(g.refresh());
  EXPECT_EQ(g.getColor(32768), 0xFFFF0000u);
  EXPECT_EQ(g.getColor(32769), 0xFF00FF00u);
  EXPECT_EQ(g.getColor(-7), 0xFFFF0000u);
  EXPECT_EQ(g.getColor(1 << 30), 0xFF00FF00u);
}

TEST(ColorSlotGroup, DrawPreviewRunsFromFirstToLastStop) {
  CColorSlotGroup g(4);
  g.setColor(0, 0xFF0000FFu, 1, 255);  // red
  g.setColor(1, 0xFFFF0000u, 1, 128);  // blue, half opaque
  ASSERT_TRUE(g.refresh());
  TMTC img(8, 3);
  img.fillAll(0);
  sBox box{-2, 1, 7, 9};
  ASSERT_TRUE(g.drawPreview(img, box));
  EXPECT_EQ(box, (sBox{0, 1, 5, 2}));
  EXPECT_EQ(img.getColor(0, 1), 0xFFFF0000u);  // sBGRA word: red
  EXPECT_EQ(img.getColor(4, 2), 0x800000FFu);
  EXPECT_EQ(img.getColor(4, 0), 0u);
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
  SGradAttr at{true, gtRot, gmReturn, grEndless, -3};
  a.copyGradAttr(at);
  EXPECT_EQ(a.attr().gradRepCnt, 1);
  CGradObj c(a);
  EXPECT_NE(c.ID(), a.ID());
  EXPECT_EQ(c.attr(), a.attr());
  EXPECT_TRUE(c.crsg().compare(a.crsg()));
  EXPECT_EQ(c.crsg().name(), "fg-bg");
  const Integer old = c.ID();
  EXPECT_EQ(c.setNewID(), old);
  EXPECT_GT(c.ID(), old);
  EXPECT_TRUE(c.switchEnbGradAttr(false));
  c.setDefaultName(12);
  EXPECT_EQ(c.crsg().name(), "untitled12");
}

}  // namespace
}  // namespace vg
