// A document's recording through the document file with the real recorder and player: saved,
// loaded into a new window, painted on and saved again, the file holds both sessions as one
// recording that replays into the same document; damaged event data stops the recording.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../events/eventReplayFixture.h"
#include "files/paperEventLink.h"
#include "files/paperFile.h"

namespace vg::test {
namespace {

constexpr Cardinal kDocFlags = kPaperFlagLayers | kPaperFlagMasks | kPaperFlagEvents;

// The event factories and the document file's event link for the life of the object.
struct LinkedEvents {
  LinkedEvents() : prev(paperEventLink()) { installPaperEventLink(); }
  ~LinkedEvents() { setPaperEventLink(prev); }
  EventHooks hooks;
  IPaperEventLink* prev;
};

// A new window's document: empty, its recording stopped until a load hands it events.
struct OpenedDoc {
  OpenedDoc() { doc.rec().stopRecording(); }
  Byte load(const std::string& path) { return loadPaperFile(path, *doc.paper); }
  ReplayDoc doc;
};

std::vector<Byte> recorded(const CEventRecorder& r) {
  std::vector<Byte> b(r.curLength);
  r.readDataEx(0, b.data(), r.curLength);
  return b;
}

void paintFirstSession(ReplayDoc& d) {
  TBrushParam p = brushOf(1, 7);
  p.color = sBGRA::fromWord(0xFF3060A0u);
  p.diameterJitter = 0.4f;
  d.brush(p);
  d.draw(5, 8, 30);
  d.paper->EventEditPC(0xE0F0FF, true);
  TBrushParam pencil = brushOf(0, 5);
  pencil.hardness = 1;
  d.brush(pencil);
  d.stroke.SetDrawColor(0x0000FF);
  d.draw(40, 5, 20);
}

void paintSecondSession(ReplayDoc& d) {
  TBrushParam p = brushOf(1, 11);
  p.opacity = 60;
  p.color = sBGRA::fromWord(0xFFC02010u);
  d.brush(p);
  d.draw(10, 30, 25, 0.3f);
  d.stroke.SetDrawColor(0x00FF00);
  d.brush(brushOf(0, 4));
  d.draw(50, 40, 15);
}

TEST(PaperFileEvents, LoadedRecordingGoesOnAndReplaysBothSessions) {
  LinkedEvents linked;
  const std::string first = tempPath("first.kxi"), second = tempPath("second.kxi"),
                    replayed = tempPath("both.zv6");
  ReplayDoc live(80, 60);
  paintFirstSession(live);
  ASSERT_TRUE(savePaperFile(first, *live.paper, kDocFlags));

  // Loaded, the stored events are the recording, byte for byte, and it records on.
  OpenedDoc opened;
  ASSERT_EQ(opened.load(first), 0);
  ReplayDoc& doc = opened.doc;
  EXPECT_EQ(doc.player(), nullptr);
  EXPECT_TRUE(doc.rec().isRecording());
  EXPECT_EQ(doc.rec().eventCnt, live.rec().eventCnt);
  EXPECT_TRUE(recorded(doc.rec()) == recorded(live.rec()));
  expectSameDocument(*live.paper, *doc.paper);
  const Cardinal firstEvents = doc.rec().eventCnt;
  paintSecondSession(doc);
  EXPECT_EQ(doc.rec().eventCnt, firstEvents + 2);
  ASSERT_TRUE(savePaperFile(second, *doc.paper, kDocFlags));

  // The second file holds both sessions as one recording ...
  OpenedDoc again;
  ASSERT_EQ(again.load(second), 0);
  EXPECT_EQ(again.doc.rec().eventCnt, doc.rec().eventCnt);
  EXPECT_TRUE(recorded(again.doc.rec()) == recorded(doc.rec()));
  expectSameDocument(*doc.paper, *again.doc.paper);
  // ... which replays into the document both sessions painted.
  ASSERT_TRUE(saveEventFile(replayed, again.doc.rec(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(replayed), ersOK);
  ASSERT_EQ(playToEnd(*replay.paper), epsEnd);
  expectSameDocument(*doc.paper, *replay.paper);
  EXPECT_EQ(linked.hooks.warnings.count(), 0);
  for (const auto& p : {first, second, replayed}) std::filesystem::remove(p);
}

TEST(PaperFileEvents, DamagedEventDataStopsTheRecording) {
  LinkedEvents linked;
  const std::string path = tempPath("damaged.kxi");
  ReplayDoc live(40, 30);
  paintFirstSession(live);
  ASSERT_TRUE(savePaperFile(path, *live.paper, kDocFlags));
  std::vector<Byte> bytes;
  {
    std::ifstream f(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::size_t at = 0;
  for (std::size_t i = 56; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], "ZEVP", 4) == 0 || std::memcmp(&bytes[i], "ZEVS", 4) == 0) at = i;
  ASSERT_NE(at, 0u);
  struct Case {
    std::size_t cut;  // bytes taken off the end
    Cardinal segmentSize;
    std::u16string warning;
  };
  // A segment size the player does not use (an invalid block), and event data cut short.
  const Case cases[] = {
      {0, 12345, u"不正なイベントブロックは読み込めません"},
      {16, 0, u"イベントデータ部の読み込みに失敗しました\rイベントは破棄されました。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    std::vector<Byte> b = bytes;
    if (c.segmentSize != 0) std::memcpy(&b[at + 44], &c.segmentSize, 4);
    b.resize(b.size() - c.cut);
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    linked.hooks.warnings.clear();
    OpenedDoc opened;
    opened.doc.rec().continueRecording();
    EXPECT_EQ(opened.load(path), 0);
    EXPECT_EQ(opened.doc.player(), nullptr);
    EXPECT_FALSE(opened.doc.rec().isRecording());
    // The layers load all the same.
    ASSERT_EQ(opened.doc.paper->getLayerCount(), live.paper->getLayerCount());
    EXPECT_TRUE(layerPixels(*opened.doc.paper, 0) == layerPixels(*live.paper, 0));
    ASSERT_GE(linked.hooks.warnings.count(), 1);
    EXPECT_EQ(linked.hooks.warnings.warnings()[0], c.warning);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vg::test
