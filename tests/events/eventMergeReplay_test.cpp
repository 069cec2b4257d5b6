// The paper group's merges recorded live replay into the same document: bind all (code 10) and
// merge visible (code 13) of the older and the current generation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "eventReplayFixture.h"

namespace vg::test {
namespace {

// Four layers, the top one hidden, made outside the recording in both documents alike.
void mergeSetup(TPaper& p) {
  for (Integer i = 1; i < 4; ++i) ASSERT_GE(p.CreateLayer(i, 70, 50, LM_STD, 255, true), 0);
  p.getLayer(2)->setOpacity(170);
  p.getLayer(3)->setVisible(false);
}

TEST(EventMergeReplay, BindAllAndMergeVisibleReplayByteIdentical) {
  EventHooks hooks;
  ReplayDoc live(70, 50);
  TPaper& p = *live.paper;
  mergeSetup(p);
  const Cardinal setupEvents = live.rec().eventCnt;
  live.brush(brushOf(0, 6));
  for (Integer i = 0; i < 4; ++i) {
    p.EventLayerActive(p.FlowImage(), i, emLayerImage);
    live.draw(Single(5 + 12 * i), Single(8 + 6 * i), 14);
  }
  TFlowImage* f = p.FlowImage();
  ASSERT_TRUE(p.eventBindLayerAll(f, 1, 1, true));
  ASSERT_EQ(p.getLayerCount(), 2);
  p.EventLayerActive(f, 0, emLayerImage);
  live.draw(40, 30, 10);
  ASSERT_TRUE(p.eventAllVisibleLayerMerge(f, false, 0x50000, true));
  live.draw(20, 20, 10);
  p.UpdateVRAM(true);
  ASSERT_TRUE(p.eventAllVisibleLayerMerge(f, true, 0xC0000, true));

  const std::string path = tempPath("merge.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  while (replay.player()->playEventCnt < setupEvents)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  mergeSetup(*replay.paper);
  eEvPlayStat st = epsContinue;
  int steps = 0;
  while (st == epsContinue && steps < 1000) {
    st = playEventStep(*replay.paper);
    if (st == epsContinue) replay.paper->UpdateVRAM(true);
    ++steps;
  }
  ASSERT_EQ(st, epsEnd) << "step " << steps;
  expectSameDocument(p, *replay.paper);
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vg::test
