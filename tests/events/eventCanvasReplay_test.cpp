// Whole-canvas edits recorded live replay into the same document: quarter turns of three
// generations, the visible-layer and whole-canvas flips and inversions, crop, canvas size and
// resolution, each a paper event of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "eventReplayFixture.h"

namespace vg::test {
namespace {

TEST(EventCanvasReplay, WholeCanvasEditsReplayByteIdentical) {
  EventHooks hooks;
  ReplayDoc live(90, 60);
  TPaper& p = *live.paper;
  // A layer made outside the recording, in both documents alike.
  ASSERT_GE(p.CreateLayer(1, 90, 60, LM_STD, 255, true), 0);
  const Cardinal setupEvents = live.rec().eventCnt;
  live.brush(brushOf(0, 6));
  p.EventLayerActive(p.FlowImage(), 0, emLayerImage);
  live.draw(10, 12, 20);
  p.EventLayerActive(p.FlowImage(), 1, emLayerImage);
  live.draw(30, 20, 16);
  TFlowImage* f = p.FlowImage();
  ASSERT_TRUE(p.EventEditRotateAll(f, true, true));
  ASSERT_TRUE(p.EventEditRotate(f, false, true));
  ASSERT_TRUE(p.EventEditRotateWithRuler(f, true, true));
  ASSERT_TRUE(p.EventEditRotateWithRuler(f, false, true));
  ASSERT_TRUE(p.EventEditRotateAll(f, false, true));
  ASSERT_TRUE(p.EventEditRotate(f, true, true));
  for (const udCmdName c : {udcnCmdVisFlipLR, udcnCmdVisFlipTB, udcnCmdVisRot180, udcnCmdVisNot})
    ASSERT_TRUE(p.eventVisLayerCmd(f, c, true));
  for (const udCmdName c :
       {udcnCmdVisFlipLR, udcnCmdVisFlipTB, udcnCmdVisRot180, udcnCmdVisNot,
        udcnCmdVisFlipLRWithRuler, udcnCmdVisFlipTBWithRuler, udcnCmdVisRot180WithRuler,
        udcnCmdFlipLRAll, udcnCmdFlipTBAll, udcnCmdRot180All}) {
    ASSERT_TRUE(p.eventAllLayerCmd(f, c, true));
    p.UpdateVRAM(true);
  }
  ASSERT_TRUE(p.eventEditResize2(f, 100, 70, pgtC, 3, true));
  ASSERT_TRUE(p.eventEditCrop2(f, 0, sBox{5, 7, 80, 50}, true, 1));
  ASSERT_TRUE(p.eventEditResolutionHQ3(f, 40, 25, 1, true, true));
  live.draw(3, 3, 8);
  // Two steps taken back and one redone: the replay sees only what stands.
  Integer idx = 0;
  TRect r;
  udUpdateType ut = 0;
  ASSERT_TRUE(p.eventLayerUndo(f, idx, r, ut));
  ASSERT_TRUE(p.eventLayerUndo(f, idx, r, ut));
  ASSERT_TRUE(p.eventLayerRedo(f, idx, r, ut));

  const std::string path = tempPath("canvas.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  while (replay.player()->playEventCnt < setupEvents)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  ASSERT_GE(replay.paper->CreateLayer(1, 90, 60, LM_STD, 255, true), 0);
  eEvPlayStat st = epsContinue;
  int steps = 0;
  while (st == epsContinue && steps < 1000) {
    st = playEventStep(*replay.paper);
    ++steps;
  }
  ASSERT_EQ(st, epsEnd) << "step " << steps << " paper " << replay.paper->PaperSize().x << "x"
                        << replay.paper->PaperSize().y;
  EXPECT_EQ(replay.paper->PaperSize(), p.PaperSize());
  expectSameDocument(p, *replay.paper);
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vg::test
