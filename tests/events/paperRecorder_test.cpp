// The document's recorder: what the document's own edits write, and how the recording stays in
// step with undo.
#include <gtest/gtest.h>

#include "eventFixtures.h"
#include "eventReplayFixture.h"
#include "layers/layerData.h"

namespace vg::test {
namespace {

// Toggling the transparency lock writes a layer packet (4/20) with the layer's attributes and
// the new lock, so taking the toggle back takes back its own event, not the stroke's before it.
TEST(PaperRecorder, TheTransparencyLockIsRecordedAndUndoneWithItsEvent) {
  EventHooks hooks;
  PenOwner owner;
  TPaper paper(&owner, 64, 64, nullptr, 0, nullptr);
  paper.startPaintMode();
  ASSERT_TRUE(paper.eventEditCreate("doc", paper.FlowImage(), 40, 30, 72, false, false));
  CEventRecorder& rec = *eventRecorderOf(paper);
  CLayerData& layer = *paper.getLayer(0);
  layer.setOpacity(200);
  const Integer before = rec.getUndoCnt();
  for (const bool locked : {true, false, true}) {
    SCOPED_TRACE(locked);
    const Cardinal mark = rec.curLength;
    ASSERT_TRUE(paper.eventLayerMaskProtected(-1, -1, true));
    EXPECT_EQ(layer.MaskProtected(), locked);
    const std::vector<Packet> packets = walk(rec, mark, rec.curLength);
    ASSERT_FALSE(packets.empty());
    const Packet& last = packets.back();
    EXPECT_EQ(last.hdr.group, 4);
    EXPECT_EQ(last.hdr.code, 20);
    const auto attr = payloadAs<SEvLayerAttr>(last);
    EXPECT_EQ(attr.index, 0);
    EXPECT_EQ(attr.opacity, 200);
    EXPECT_EQ((attr.flags & 2) != 0, locked);
    EXPECT_EQ((attr.flags & 1) != 0, layer.Visible());
  }
  EXPECT_EQ(rec.getUndoCnt(), before + 3);
  // Undo takes back the last toggle and its event; no repair of the recording is needed.
  TRect r{};
  udUpdateType ut{};
  Integer index = 0;
  ASSERT_TRUE(paper.eventLayerUndo(paper.FlowImage(), index, r, ut));
  EXPECT_FALSE(layer.MaskProtected());
  EXPECT_EQ(rec.getUndoCnt(), before + 2);
  EXPECT_EQ(WarningCapture::count(), 0);
}

}  // namespace
}  // namespace vg::test
