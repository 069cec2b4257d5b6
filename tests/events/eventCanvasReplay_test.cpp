// Whole-canvas edits recorded live replay into the same document: quarter turns of three
// generations, the visible-layer and whole-canvas flips and inversions, crop, canvas size and
// resolution, each a paper event of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eventReplayFixture.h"

namespace vg::test {
namespace {

TEST(EventCanvasReplay, WholeCanvasEditsReplayByteIdentical) {
  EventHooks hooks;
  ReplayDoc live(90, 60);
  TPaper& p = *live.paper;
  // A layer made outside the recording, in both documents alike.
  ASSERT_GE(p.CreateLayer(1, 90, 60, LM_STD, 255, true), 0);
  // The count is taken before the first recorded edit. The replay plays this many events and then
  // makes the extra layer by hand, at the same point as in the live document.
  const Cardinal setupEvents = live.rec().eventCnt;
  live.brush(brushOf(0, 6));
  p.EventLayerActive(p.FlowImage(), 0, emLayerImage);
  live.draw(10, 12, 20);
  p.EventLayerActive(p.FlowImage(), 1, emLayerImage);
  live.draw(30, 20, 16);
  TFlowImage* f = p.FlowImage();
  // Each of the three rotate calls runs once with true and once with false in its first flag, so
  // both values are recorded for every form.
  ASSERT_TRUE(p.EventEditRotateAll(f, true, true));
  ASSERT_TRUE(p.EventEditRotate(f, false, true));
  ASSERT_TRUE(p.EventEditRotateWithRuler(f, true, true));
  ASSERT_TRUE(p.EventEditRotateWithRuler(f, false, true));
  ASSERT_TRUE(p.EventEditRotateAll(f, false, true));
  ASSERT_TRUE(p.EventEditRotate(f, true, true));
  for (const udCmdName c : {udcnCmdVisFlipLR, udcnCmdVisFlipTB, udcnCmdVisRot180, udcnCmdVisNot})
    ASSERT_TRUE(p.eventVisLayerCmd(f, c, true));
  // The first four names also went through eventVisLayerCmd above; here they go through the call
  // for all layers, so the same command name is recorded by both routes.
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
  // Two undos and one redo leave the live document one step behind its furthest state, and the
  // replayed document must end at that same state.
  ASSERT_TRUE(p.eventLayerUndo(f, idx, r, ut));
  ASSERT_TRUE(p.eventLayerUndo(f, idx, r, ut));
  ASSERT_TRUE(p.eventLayerRedo(f, idx, r, ut));

  const std::string path = tempPath("canvas.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  // The replay document is built without a size, so it has to reach the live one's size through
  // the recording alone.
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  // Setup events are counted by the player and not by calls, so the loop stops exactly where the
  // live document got its second layer.
  while (replay.player()->playEventCnt < setupEvents)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  ASSERT_GE(replay.paper->CreateLayer(1, 90, 60, LM_STD, 255, true), 0);
  eEvPlayStat st = epsContinue;
  int steps = 0;
  // The cap of 1000 steps turns a replay that never reaches its end into a failed check instead of
  // a hanging test.
  while (st == epsContinue && steps < 1000) {
    st = playEventStep(*replay.paper);
    ++steps;
  }
  // Leaving the loop by the cap or by an error status both fail here; the step number and the
  // paper size show how far the replay got.
  ASSERT_EQ(st, epsEnd) << "step " << steps << " paper " << replay.paper->PaperSize().x << "x"
                        << replay.paper->PaperSize().y;
  EXPECT_EQ(replay.paper->PaperSize(), p.PaperSize());
  expectSameDocument(p, *replay.paper);
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

// One flag for each layer, index 0 first, so two documents can be compared with a single equality.
std::vector<bool> layerVisibility(const TPaper& p) {
  std::vector<bool> v;
  for (Integer i = 0; i < p.getLayerCount(); ++i) v.push_back(p.getLayer(i)->Visible());
  return v;
}

// Show only one layer (both forms), invert and show or hide all: each writes its own paper
// event, and each replays to the visibility it left.
TEST(EventCanvasReplay, WholeVisibilityCommandsReplayStepByStep) {
  EventHooks hooks;
  ReplayDoc live(40, 30);
  TPaper& p = *live.paper;
  for (Integer i = 1; i <= 3; ++i) ASSERT_GE(p.CreateLayer(i, 40, 30, LM_STD, 255, true), 0);
  const Cardinal setupEvents = live.rec().eventCnt;
  std::vector<std::vector<bool>> seen;
  // Run after each command: it checks that exactly one event was added and keeps the visibility
  // that resulted. With two states already stored, the count must be setupEvents + 3.
  const auto step = [&](bool done) {
    ASSERT_TRUE(done);
    ASSERT_EQ(live.rec().eventCnt, setupEvents + Cardinal(seen.size()) + 1);
    seen.push_back(layerVisibility(p));
  };
  step(p.eventLayerVisOnly(1, true));
  // The flip's own result is not looked at; the event count checked by the next step shows that it
  // was recorded.
  p.eventLayerVisFlip(1, true);
  step(true);
  step(p.eventLayerVisAll(0, true, true));
  step(p.eventLayerVisOnlyEx(2, true));
  step(p.eventLayerVisAll(2, false, true));

  const std::string path = tempPath("visibility.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  while (replay.player()->playEventCnt < setupEvents)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  for (Integer i = 1; i <= 3; ++i)
    ASSERT_GE(replay.paper->CreateLayer(i, 40, 30, LM_STD, 255, true), 0);
  // One playback step stands for one recorded command, so the visibility can be compared after
  // every command and not just at the end.
  for (std::size_t k = 0; k < seen.size(); ++k) {
    SCOPED_TRACE(k);
    const eEvPlayStat st = playEventStep(*replay.paper);
    // The step that plays the last command may already report the end.
    ASSERT_TRUE(st == epsContinue || st == epsEnd);
    EXPECT_EQ(layerVisibility(*replay.paper), seen[k]);
  }
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vg::test
