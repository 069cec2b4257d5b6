// Live painting recorded through the document's recorder, saved as an event file and replayed
// into a fresh document: the replay paints the same bytes, played at once, point by point and
// a second time, and a replay stopped half-way and handed to the recorder goes on recording.
#include <gtest/gtest.h>

#include "eventFixtures.h"
#include "eventReplayFixture.h"

namespace vg::test {
namespace {

// A 9 x 9 image nib: a soft blob.
std::unique_ptr<CPenShapeObj> makeNib() {
  TChannel ch(9, 9);
  for (Integer y = 0; y < 9; ++y)
    for (Integer x = 0; x < 9; ++x) {
      const Integer d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
      *ch.at(x, y) = Byte(d >= 16 ? 0 : 255 - d * 15);
    }
  auto nib = std::make_unique<CPenShapeObj>();
  nib->setImage(&ch, true);
  nib->enable = true;
  nib->__setID(4711);
  return nib;
}

// The live session of the round trip: jittered and pressured strokes with brush changes
// between them, two pencil strokes in different colours, an image nib used twice, a paper
// colour change, one stroke undone and one redone.
struct LiveSession {
  LiveSession() : live(80, 60), nib(makeNib()), pyramid(nib->GetImageRipmap()) {
    EXPECT_NE(pyramid, nullptr);
  }

  void paint() {
    ReplayDoc& d = live;
    TBrushParam p = brushOf(1, 7);
    p.color = sBGRA::fromWord(0xFF3060A0u);
    p.diameterJitter = 0.4f;
    p.opacityJitter = 0.3f;
    p.angleJitter = 0.5f;
    d.brush(p);
    d.draw(5, 8, 30);
    p.diameter = 12;
    p.hardness = 0.3f;
    p.opacity = 60;
    p.color = sBGRA::fromWord(0xFFC02010u);
    d.brush(p);
    d.draw(10, 30, 25, 0.3f);
    // Two pencil strokes in different colours.
    TBrushParam pencil = brushOf(0, 5);
    pencil.hardness = 1;
    d.brush(pencil);
    d.stroke.SetDrawColor(0x0000FF);
    d.draw(40, 5, 20);
    d.stroke.SetDrawColor(0x00FF00);
    d.draw(40, 20, 20);
    // An image nib, used twice with a plain stroke between.
    TBrushParam pat = brushOf(1, 9);
    pat.drawPattern = 1;
    pat.nibPatternWidth = Single(nib->imageSize().x);
    pat.nibPatternRipmap = pyramid;
    d.tools.nib = nib.get();
    d.brush(pat);
    d.draw(20, 45, 18);
    d.tools.nib = nullptr;
    p.diameter = 4;
    d.brush(p);
    d.draw(60, 40, 12);
    d.tools.nib = nib.get();
    d.brush(pat);
    d.draw(50, 50, 15);
    d.tools.nib = nullptr;
    d.paper->EventEditPC(0xE0F0FF, true);
    // One stroke undone, then one stroke drawn, undone and redone.
    d.brush(p);
    d.draw(2, 2, 10);
    Integer idx = 0;
    TRect r;
    udUpdateType ut = 0;
    EXPECT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
    d.draw(70, 10, 10);
    EXPECT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_TRUE(d.paper->eventLayerRedo(d.paper->FlowImage(), idx, r, ut));
  }

  EventHooks hooks;
  ReplayDoc live;
  std::unique_ptr<CPenShapeObj> nib;
  const TNibRipmap* pyramid;
};

TEST(EventReplay, LivePaintingReplaysByteIdentical) {
  LiveSession s;
  s.paint();
  const std::string path = tempPath("roundtrip.zv6");
  ASSERT_TRUE(saveEventFile(path, s.live.rec(), false, true, -1, -1));

  // The session painted: both pencil colours are on the layer, and every edit is an event.
  const std::vector<Cardinal> px = layerPixels(*s.live.paper, 0);
  const sBGRA blue = sBGRA::fromWord(px[8 * 80 + 45]), green = sBGRA::fromWord(px[23 * 80 + 45]);
  EXPECT_TRUE(blue.b > 200 && blue.r < 60 && blue.g < 60);
  EXPECT_TRUE(green.g > 200 && green.r < 60 && green.b < 60);
  EXPECT_EQ(s.live.rec().eventCnt, 11u);  // create, begin, 8 strokes kept, colour
  // Played whole, point by point, and once more whole.
  for (const bool pointByPoint : {false, true, false}) {
    SCOPED_TRACE(pointByPoint);
    ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    ASSERT_EQ(playToEnd(*replay.paper, pointByPoint), epsEnd);
    EXPECT_FLOAT_EQ(replay.player()->getPlayProgress(), 100.0f);
    expectSameDocument(*s.live.paper, *replay.paper);
    EXPECT_EQ(s.hooks.warnings.count(), 0);
    // Handed over at the end, the recorder holds the live stream without its end mark.
    ASSERT_TRUE(changeToEventAppendMode(*replay.paper, false));
    const CEventRecorder& a = s.live.rec();
    const CEventRecorder& b = replay.rec();
    ASSERT_EQ(b.curLength, a.curLength);
    EXPECT_EQ(b.eventCnt, a.eventCnt);
    std::vector<Byte> x(a.curLength), y(b.curLength);
    a.readDataEx(0, x.data(), a.curLength);
    b.readDataEx(0, y.data(), b.curLength);
    EXPECT_TRUE(x == y);
  }
  std::filesystem::remove(path);
}

TEST(EventReplay, StoppedHalfwayContinuesInAppendMode) {
  LiveSession s;
  s.paint();
  const std::string path = tempPath("append.zv6");
  ASSERT_TRUE(saveEventFile(path, s.live.rec(), false, true, -1, -1));

  ReplayDoc cont;
  ASSERT_EQ(cont.paper->StartEventPlaying(path), ersOK);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(playEventStep(*cont.paper), epsContinue);
  const Cardinal played = cont.player()->playEventCnt;
  ASSERT_TRUE(changeToEventAppendMode(*cont.paper, false));
  EXPECT_EQ(cont.player(), nullptr);
  EXPECT_TRUE(cont.rec().isRecording());
  EXPECT_EQ(cont.rec().eventCnt, played);
  cont.paper->eventBeginRecording();
  // Recording goes on after the replayed part: a stroke with the image nib and a plain one.
  TBrushParam pat = brushOf(1, 9);
  pat.drawPattern = 1;
  pat.nibPatternWidth = Single(s.nib->imageSize().x);
  pat.nibPatternRipmap = s.pyramid;
  cont.tools.nib = s.nib.get();
  cont.brush(pat);
  cont.draw(30, 30, 14);
  cont.tools.nib = nullptr;
  cont.brush(brushOf(1, 6));
  cont.draw(12, 40, 12);
  const std::string path2 = tempPath("append2.zv6");
  ASSERT_TRUE(saveEventFile(path2, cont.rec(), false, true, -1, -1));

  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path2), ersOK);
  ASSERT_EQ(playToEnd(*replay.paper), epsEnd);
  expectSameDocument(*cont.paper, *replay.paper);
  std::filesystem::remove(path);
  std::filesystem::remove(path2);
}

// Group levels recorded live replay into a document with the same layers: each group command
// is one closing 5/0 (in) or 5/1 (out) packet holding every layer's level before and after it;
// a command taken back with undo is not replayed.
TEST(EventReplay, GroupLevelsReplay) {
  EventHooks hooks;
  ReplayDoc live(40, 30);
  // Layers made outside the recording, in both documents alike.
  auto addLayers = [](TPaper& p) {
    for (Integer i = 1; i < 4; ++i) ASSERT_GE(p.CreateLayer(i, 40, 30, LM_STD, 255, true), 0);
  };
  addLayers(*live.paper);
  const Cardinal setupEvents = live.rec().eventCnt;
  auto levels = [](const TPaper& p) {
    std::string s;
    for (Integer i = 0; i < p.getLayerCount(); ++i)
      s += std::to_string(p.getLayer(i)->getGroupLevel());
    return s;
  };
  TFlowImage* flow = live.paper->FlowImage();
  ASSERT_TRUE(live.paper->eventLayerGroup(flow, 2, true, true));
  // The packet closes the event: header, then the levels before and after.
  {
    const CEventRecorder& r = live.rec();
    std::vector<Byte> pk(2 + 24 + 8);
    ASSERT_EQ(r.readDataEx(r.curLength - Cardinal(pk.size()), pk.data(), Cardinal(pk.size())),
              pk.size());
    const std::vector<Byte> expect = {5, 0, 2, 0, 4, 0, 0, 0, 1, 2, 0, 0, 0, 0, 8, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(pk, expect);
  }
  ASSERT_TRUE(live.paper->eventLayerGroup(flow, 3, true, true));
  ASSERT_TRUE(live.paper->eventLayerGroup(flow, 1, true, true));
  live.draw(4, 6, 12);
  ASSERT_TRUE(live.paper->eventLayerGroup(flow, 3, false, true));
  Integer idx = 0;
  TRect r;
  udUpdateType ut = 0;
  ASSERT_TRUE(live.paper->eventLayerUndo(flow, idx, r, ut));
  EXPECT_EQ(levels(*live.paper), "0122");
  ASSERT_TRUE(live.paper->eventLayerGroup(flow, 2, false, true));
  EXPECT_EQ(levels(*live.paper), "0112");
  EXPECT_EQ(live.rec().eventCnt, setupEvents + 5);
  const std::string path = tempPath("groups.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));

  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  while (replay.player()->playEventCnt < setupEvents)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  addLayers(*replay.paper);
  ASSERT_EQ(playToEnd(*replay.paper), epsEnd);
  EXPECT_EQ(levels(*replay.paper), "0112");
  expectSameDocument(*live.paper, *replay.paper);
  EXPECT_EQ(hooks.warnings.count(), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vg::test
