// Clipping groups as document commands: the switch, the release of a whole group and the two
// generations of binding a group into one layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// The command carries no wanted state: each call flips the flag, so the log ends in 1 and then in
// 0. The stack holds only L0 and the new layer, which is why index 2 is refused.
TEST(PaperClipping, TwoTogglesRestoreTheFlagInTwoSteps) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  ASSERT_TRUE(d.paper->eventLayerClipping(1, true));
  EXPECT_TRUE(d.at(1)->isClipped());
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 6, 6}));
  ASSERT_TRUE(d.paper->eventLayerClipping(1, true));
  EXPECT_FALSE(d.at(1)->isClipped());
  EXPECT_EQ(d.undoCount(), 2);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"clipping 1 1", "clipping 1 0"}));
  EXPECT_FALSE(d.paper->eventLayerClipping(2, true));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_TRUE(d.at(1)->isClipped());
}

TEST(PaperClipping, ReleaseFromAMemberReleasesTheGroupWithAClippedSetAsOne) {
  StackDoc d;
  d.add(1, "base", 2, 2);
  d.add(2, "c1", 4, 4, true);
  // The answer is the index of the set's end entry, which carries the clipping flag. Adding
  // "inner" at 4 pushes that end up to 5, so the next clipped layer goes in at 6.
  const Integer e = d.set(3, "S", LM_STD);  // 3 <, 4 >S
  d.at(e)->ChangeUnderLyrClip(true);
  d.add(4, "inner", 8, 8);
  d.add(6, "c2", 12, 12, true);
  d.add(7, "free", 20, 20);
  ASSERT_EQ(d.shape(), "L0 base c1 < inner >S c2 free");
  // Entries 2 to 6 count as members, the set's begin and its inner layer included, although only
  // three of the five carry the flag.
  ASSERT_EQ(d.lm()->countClipMember(1), 5);
  ASSERT_TRUE(d.paper->eventReleaseClippingGroup(6, true));
  for (Integer i = 2; i <= 6; ++i) EXPECT_FALSE(d.at(i)->isClipped()) << i;
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2, 2, 14, 14}));
  // The 5 equals the member count above and the 8 the number of entries in the stack.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"clipGroup 54 6 5 8 0"}));
}

TEST(PaperClipping, ALoneClippedBottomIsCleared) {
  StackDoc d;
  // L0 is the lowest entry, so its flag has no base below it; a release from layer 1 must still
  // clear both.
  d.at(0)->ChangeUnderLyrClip(true);
  d.add(1, "c", 3, 3, true);
  ASSERT_TRUE(d.paper->eventReleaseClippingGroup(1, false));
  EXPECT_FALSE(d.at(0)->isClipped());
  EXPECT_FALSE(d.at(1)->isClipped());
}

TEST(PaperClipping, APassThroughBaseHasNothingToBind) {
  StackDoc d;
  d.set(1, "S", LM_PASSTHROUGH);
  d.add(3, "c", 3, 3, true);
  EXPECT_FALSE(d.paper->eventBindClippingGroupEx(3, 0xC0000, true));
  EXPECT_FALSE(d.paper->eventBindClippingGroup(3, true));
  EXPECT_EQ(d.shape(), "L0 < >S c");
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperClipping, BindingASetBaseLeavesOneLayerAtItsBegin) {
  StackDoc d;
  d.set(1, "S", LM_STD);
  d.add(2, "inner", 4, 4);
  d.add(4, "c", 4, 4, true);
  d.add(5, "top", 20, 20);
  ASSERT_EQ(d.shape(), "L0 < inner >S c top");
  ASSERT_TRUE(d.paper->eventBindClippingGroupEx(4, 0xC0000, true));
  // Set begin, inner layer, set end and clipped layer become one entry: 6 - 4 + 1 = 3.
  EXPECT_EQ(d.count(), 3);
  EXPECT_EQ(d.at(1)->LayerType(), ltRaster);
  EXPECT_EQ(d.at(2)->Caption(), "top");
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  // The clipped layer drew over the set's pixels.
  EXPECT_EQ(d.at(1)->GetMaskedColor(4, 4), 0xFF102034u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 6, 6}));
  // 786432 is the 0xC0000 passed in, written in decimal.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"clipGroup 86 4 1 786432 0"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexBindClippingGroupEx);
}

TEST(PaperClipping, TheOlderBindMergesIntoTheBase) {
  StackDoc d;
  d.add(1, "base", 4, 4);
  d.add(2, "c", 4, 4, true);
  d.add(3, "top", 20, 20);
  ASSERT_TRUE(d.paper->eventBindClippingGroup(2, true));
  EXPECT_EQ(d.shape(), "L0 base top");
  // The last digit follows the index given to add(), 2 here and 4 in the test above, so this pixel
  // comes from the clipped layer and not from the base.
  EXPECT_EQ(d.at(1)->GetMaskedColor(4, 4), 0xFF102032u);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"clipGroup 55 2 1 4 0"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexLayerBindClippingGroup);
}

TEST(PaperClipping, ReplayedBindsGiveTheRecordedLayers) {
  auto run = [](StackDoc& d, bool rec) {
    d.add(1, "base", 4, 4);
    d.add(2, "c", 5, 5, true);
    d.add(3, "b2", 9, 9);
    d.add(4, "c2", 9, 10, true);
    // The upper group is bound first, so the lower group's indices 1 and 2 still hold for the
    // second call.
    EXPECT_TRUE(d.paper->eventBindClippingGroupEx(4, 0xC0000, rec));
    EXPECT_TRUE(d.paper->eventBindClippingGroup(2, rec));
  };
  StackDoc live, replay;
  run(live, true);
  run(replay, false);
  ASSERT_EQ(live.count(), replay.count());
  for (Integer i = 0; i < live.count(); ++i)
    EXPECT_TRUE(StackDoc::sameLayer(*live.at(i), *replay.at(i))) << i;
}

}  // namespace
}  // namespace vg
