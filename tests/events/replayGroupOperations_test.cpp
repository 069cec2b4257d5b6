// Replayed first-generation group packets (codes 8 to 13 and 16) reach the document's group
// commands with the record flag clear; short or impossible payloads are refused unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../document/groupFixture.h"
#include "events/eventPlayer.h"

namespace vg {
namespace {

using test::GroupDoc;

// Builds the payloads the recorder writes for group codes 8 to 13 and 16.
std::vector<Byte> data2(Integer idx, Word d0, Cardinal d1, Cardinal d2) {
  // Layout: 16-bit idx at 0, 16-bit d0 at 2, then d1 at 4 and d2 at 8, 32 bits each.
  std::vector<Byte> v(12);
  const Word i = Word(idx);
  std::memcpy(v.data(), &i, 2);
  std::memcpy(v.data() + 2, &d0, 2);
  std::memcpy(v.data() + 4, &d1, 4);
  std::memcpy(v.data() + 8, &d2, 4);
  return v;
}

// Overrides nothing, so the calls below run the default bodies in IReplayOperations.
struct PlainReplay : IReplayOperations {};

// Every block makes its own GroupDoc, so one command's changes cannot affect the next check.
TEST(ReplayGroupOperations, ReplayedCommandsGiveTheRecordedLayers) {
  PlainReplay ops;
  {
    GroupDoc d;
    // d1 carries two 16-bit values, here 0 in the high half and 4 in the low half.
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 11, data2(1, 6, (0u << 16) | 4u, 0)));
    EXPECT_EQ(d.shape(), "L0 t h a b c");
    // A replayed command must leave neither a log entry nor an undo step.
    EXPECT_TRUE(d.log().empty());
    EXPECT_EQ(d.undoCount(), 0);
  }
  {
    GroupDoc d;
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 16, data2(1, 6, (4u << 16) | 0u, 0)));
    for (Integer i = 1; i <= 4; ++i) EXPECT_FALSE(d.at(i)->Visible()) << i;
    EXPECT_TRUE(d.at(5)->Visible());
  }
  {
    GroupDoc d;
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 8, data2(1, 3, 6, 0)));
    EXPECT_EQ(d.shape(), "L0 a b c t");
  }
  {
    GroupDoc d;
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 13, data2(1, 4, 6u << 16, 0)));
    EXPECT_EQ(d.shape(), "L0 t");
  }
  {
    GroupDoc d;
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 12, data2(1, 4, 6u << 16, 0)));
    EXPECT_EQ(d.shape(), "L0 h t");
  }
  {
    GroupDoc d;
    // Code 9 has a longer payload: two 16-bit values, then x, y and n from offset 4, with the last
    // four bytes left zero.
    std::vector<Byte> v(20, 0);
    const Word idx = 1, midx = 0xFFFF;
    const Integer x = 3, y = 2, n = 4;
    std::memcpy(v.data(), &idx, 2);
    std::memcpy(v.data() + 2, &midx, 2);
    std::memcpy(v.data() + 4, &x, 4);
    std::memcpy(v.data() + 8, &y, 4);
    std::memcpy(v.data() + 12, &n, 4);
    // Sampled before the move, since the layer's image changes with it.
    const Cardinal a = d.at(2)->Image()->getColor(4, 4);
    ASSERT_TRUE(ops.layerGroupPacket(*d.paper, 9, v));
    const TPoint p = d.at(2)->ViewPos();
    // The pixel from (4, 4) is expected at (4 + 3, 4 + 2) = (7, 6). ViewPos is read after the move
    // and added to reach the same point in the image.
    EXPECT_EQ(d.at(2)->Image()->getColor(7 + p.x, 6 + p.y), a);
    EXPECT_EQ(d.undoCount(), 0);
  }
  {
    // Short payloads, a count of 0, unknown codes: refused, unchanged.
    GroupDoc d;
    // Compares the layer objects themselves, so a refused packet may not replace or reorder them.
    const std::vector<const CLayerData*> before = d.objects();
    // 11 and 19 bytes are each one short of the sizes accepted above.
    EXPECT_FALSE(ops.layerGroupPacket(*d.paper, 8, std::vector<Byte>(11)));
    EXPECT_FALSE(ops.layerGroupPacket(*d.paper, 9, std::vector<Byte>(19)));
    EXPECT_FALSE(ops.layerGroupPacket(*d.paper, 13, data2(1, 0, 0, 0)));
    EXPECT_FALSE(ops.layerGroupPacket(*d.paper, 12, data2(1, 0, 0, 0)));
    EXPECT_FALSE(ops.layerGroupPacket(*d.paper, 14, data2(1, 4, 0, 0)));
    EXPECT_EQ(d.objects(), before);
  }
}

}  // namespace
}  // namespace vg
