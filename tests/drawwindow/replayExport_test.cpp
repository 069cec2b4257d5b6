/*
 * Checks how a replayed recording becomes numbered PNG frames and a GIF animation, and how a
 * recording is saved under protection. The first tests feed plain numbers to the schedule,
 * placement, delay, naming and level functions, so the expected values can be worked out by hand.
 * The export tests then write a small recording to a temporary folder and replay it step by step
 * in a real window, with the export settings coming from a host object. What they judge is the
 * files left on disk: their names, sizes and delays, and that two runs give the same bytes. The
 * last test saves from a live window and reads the file back into a second document.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "events/eventReplayFixture.h"
#include "files/imageFile.h"
#include "ui/uiTestApp.h"
#include "support/gifReader.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::fileBytes;
using test::GifReader;
using test::TempDir;

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Frame schedule and layout

// The positions after which a replay of t events exports, one frame at most per step.
std::vector<Cardinal> exportPositions(Cardinal t, Integer length, Integer fps) {
  std::vector<Cardinal> at;
  Integer index = 0;
  // The total wanted over the whole replay, length times rate: 10 at 10 frames a second gives 100.
  const Integer n = exportFrameCount(length, fps);
  for (Cardinal p = 1; p <= t; ++p) {
    // The index counts the frames already taken and moves on only when one is due. Because this is
    // an if and not a loop, a position yields one frame even when the schedule is behind.
    if (exportFrameDue(index, p, t, n)) {
      at.push_back(p);
      ++index;
    }
  }
  return at;
}

TEST(ReplayExport, FramesSpreadOverTheEvents) {
  const std::vector<Cardinal> every10 = exportPositions(1000, 10, 10);
  ASSERT_EQ(every10.size(), 100u);
  // Frame 0 falls on position 10, not 1, and frame 99 on position 1000, so the last frame shows
  // the finished picture.
  for (std::size_t i = 0; i < every10.size(); ++i) EXPECT_EQ(every10[i], (i + 1) * 10);
  // Fewer events than frames: one frame per event.
  const std::vector<Cardinal> each = exportPositions(50, 10, 10);
  // 100 frames are wanted from 50 events, so every position is used once and the other 50 frames
  // are dropped.
  ASSERT_EQ(each.size(), 50u);
  EXPECT_EQ(each.back(), 50u);
  // No total, no length or rate: nothing.
  EXPECT_FALSE(exportFrameDue(0, 5, 0, 100));
  // A zero or negative length or rate must end as an empty schedule, not as a division by zero or
  // a negative count.
  EXPECT_TRUE(exportPositions(100, 0, 10).empty());
  EXPECT_TRUE(exportPositions(100, 10, 0).empty());
  EXPECT_TRUE(exportPositions(100, -3, 10).empty());
  // p * N beyond 32 bits.
  EXPECT_TRUE(exportFrameDue(0x7FFFFFFE, 4000000000u, 4000000000u, 0x7FFFFFFF));
  // The index equals the frame total here, so all frames are taken and even the last position is
  // not due.
  EXPECT_FALSE(exportFrameDue(0x7FFFFFFF, 4000000000u, 4000000000u, 0x7FFFFFFF));
  // 100000 x 100000 is 10,000,000,000, too large for an Integer; the count stops at the largest
  // value instead of wrapping.
  EXPECT_EQ(exportFrameCount(100000, 100000), 0x7FFFFFFF);
}

TEST(ReplayExport, GifPlacementDelaysAndNames) {
  // The expected placement reads width, height, left, top, scaled. For 640 x 200 in 320 x 240 the
  // width halves to 320, the height becomes 100, and (240 - 100) / 2 leaves 70 rows above.
  struct Row {
    sSize frame, gif;
    SGifPlacement want;
  };
  const Row rows[] = {
      // Both halve: the height branch, the full bitmap from left 0.
      {{640, 480}, {320, 240}, {320, 240, 0, 0, true}},
      // Wider than tall: width limits, centred vertically.
      {{640, 200}, {320, 240}, {320, 100, 0, 70, true}},
      // Taller: height limits, centred horizontally.
      {{200, 480}, {320, 240}, {100, 240, 110, 0, true}},
      // Smaller than the GIF: unscaled and centred on black.
      {{100, 50}, {320, 240}, {100, 50, 110, 95, false}},
  };
  for (const Row& r : rows) {
    const SGifPlacement p = gifPlacement(r.frame, r.gif);
    EXPECT_EQ(p.width, r.want.width) << r.frame.x << "x" << r.frame.y;
    EXPECT_EQ(p.height, r.want.height) << r.frame.x << "x" << r.frame.y;
    EXPECT_EQ(p.left, r.want.left) << r.frame.x << "x" << r.frame.y;
    EXPECT_EQ(p.top, r.want.top) << r.frame.x << "x" << r.frame.y;
    EXPECT_EQ(p.scaled, r.want.scaled) << r.frame.x << "x" << r.frame.y;
  }
  // A frame much wider than the GIF still gets a row.
  EXPECT_EQ(gifPlacement({100000, 10}, {100, 100}).height, 1);

  // GIF delays are in hundredths of a second. With true the frame stays for two seconds whatever
  // the rate; otherwise 100 / 30 is cut down to 3.
  EXPECT_EQ(gifFrameDelay(true, 30), 200);
  EXPECT_EQ(gifFrameDelay(false, 30), 3);
  EXPECT_EQ(gifFrameDelay(false, 10), 10);
  // Indices start at 0 and file names at 1. Three digits are a minimum width, so index 999 simply
  // grows to four.
  EXPECT_EQ(exportFrameName(0), "001.png");
  EXPECT_EQ(exportFrameName(41), "042.png");
  EXPECT_EQ(exportFrameName(999), "1000.png");

  // The level: the smallest still at least as large as the GIF in one dimension.
  const std::array<sSize, 5> levels = {{{640, 480}, {320, 240}, {160, 120}, {80, 60}, {40, 30}}};
  // A level of exactly the GIF's size is passed over: for 320 x 240 the answer is the 640 x 480
  // level, not level 1.
  EXPECT_EQ(gifFrameLevel(levels, 320, 240), 0);
  EXPECT_EQ(gifFrameLevel(levels, 160, 120), 1);
  EXPECT_EQ(gifFrameLevel(levels, 100, 100), 2);
  // Even the last level, 40 x 30, is larger than this GIF, so the search ends there.
  EXPECT_EQ(gifFrameLevel(levels, 10, 10), 4);
}

// ---------------------------------------------------------------------------------------
// Export during a replay

struct ExportHost : IReplayHost {
  // Handed out as a copy, so a test fills it before the replay; a later change shows only at the
  // next read.
  SEventExportSettings e;
  SEventExportSettings exportSettings() const override { return e; }
};

struct ReplayExportTest : ::testing::Test {
  test::EventHooks hooks;
};

// Replays the recording with export settings; the window's playback when done.
void replayWith(ExportHost& host, const std::string& path) {
  test::uiApp();
  TDrawWindow w{SDrawWindowLinks{}};
  TEventPlayback& p = TEventPlayback::attach(w, host);
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
  // checks.
  ASSERT_TRUE(p.openZVS(path));
  p.ReadEventExportSettings();
  // The limit of 1000 steps keeps a playback that never finishes from hanging the test; the check
  // below then fails instead.
  for (int i = 0; i < 1000 && w.m_eventPlaying && !p.ended; ++i) p.playEventZVS();
  EXPECT_TRUE(p.ended);
}

TEST_F(ReplayExportTest, ReplayWritesNumberedFramesAndAGifTheSameEachRun) {
  TempDir dir("export");
  const std::string rec = dir.file("clip.zv6");
  {
    test::ReplayDoc d(80, 60);
    d.brush(test::brushOf(0, 7.0f));
    for (int i = 0; i < 6; ++i) d.draw(5.0f + Single(i) * 6, 8.0f + Single(i) * 7, 18);
    // Saved inside the block, so the recording document is gone before the replays open the file.
    ASSERT_TRUE(saveEventFile(rec, d.rec(), true, true, -1, -1));
  }
  std::vector<std::vector<Byte>> first;
  for (int run = 0; run < 2; ++run) {
    const std::string out = dir.file("out" + std::to_string(run));
    // The base folder has to exist beforehand, since a missing one is not created; the clip
    // subfolder is made by the export.
    fs::create_directory(out);
    ExportHost host;
    host.e.ExportSerialImages = host.e.ExportGIFAnimation = true;
    host.e.ExportPath = out;
    host.e.ExportGIFWidth = 40;
    host.e.ExportGIFHeight = 40;
    // Length 1 at 4 frames a second gives the four frames counted below.
    host.e.AnimationLength = 1;
    host.e.AnimationFPS = 4;
    host.e.AnimationLoop = true;
    replayWith(host, rec);
    // Four frames over the steps, in the document's own subfolder.
    std::vector<std::vector<Byte>> files;
    for (int i = 0; i < 4; ++i) {
      const std::string f = out + "/clip/" + exportFrameName(i);
      ASSERT_TRUE(fs::exists(f)) << f;
      std::unique_ptr<TMTC> img = loadImageFile(f, nullptr);
      ASSERT_NE(img, nullptr);
      // The numbered images keep the paper's width of 80; only the GIF is brought to 40 x 40.
      EXPECT_EQ(img->Width(), 80);
      files.push_back(fileBytes(f));
    }
    EXPECT_FALSE(fs::exists(out + "/clip/" + exportFrameName(4)));
    GifReader g(out + "/clip.gif");
    ASSERT_NE(g.gif, nullptr);
    EXPECT_EQ(g.gif->SWidth, 40);
    // The GIF may hold fewer images than the four frames, so the last one is found through
    // ImageCount and not at a fixed index 3.
    EXPECT_LE(g.gif->ImageCount, 4);
    EXPECT_EQ(g.delay(g.gif->ImageCount - 1), 200);
    EXPECT_TRUE(g.loops());
    // The GIF joins the four images, so the comparison between runs covers five files.
    files.push_back(fileBytes(out + "/clip.gif"));
    if (run == 0)
      first = files;
    else
      EXPECT_TRUE(files == first) << "the export differs between runs";
  }
}

TEST_F(ReplayExportTest, ExportWithoutRateOrFolderWritesNothing) {
  TempDir dir("noexport");
  const std::string rec = dir.file("clip.zv6");
  {
    test::ReplayDoc d(40, 30);
    d.draw(5, 5, 10);
    ASSERT_TRUE(saveEventFile(rec, d.rec(), true, true, -1, -1));
  }
  ExportHost host;
  host.e.ExportSerialImages = host.e.ExportGIFAnimation = true;
  host.e.ExportGIFWidth = host.e.ExportGIFHeight = 20;
  host.e.AnimationLength = 5;
  // A rate of 0 makes the frame count 0, whatever the length.
  host.e.AnimationFPS = 0;
  replayWith(host, rec);
  EXPECT_FALSE(fs::exists(dir.file("clip")));
  EXPECT_FALSE(fs::exists(dir.file("clip.gif")));
  host.e.AnimationFPS = 5;
  // The rate is valid now and 25 frames are wanted, so the missing folder alone is what stops the
  // export. It must not be created on the way.
  host.e.ExportPath = dir.file("missing-folder");
  replayWith(host, rec);
  EXPECT_FALSE(fs::exists(dir.file("missing-folder")));
}

// ---------------------------------------------------------------------------------------
// Saving the recording

TEST_F(ReplayExportTest, ProtectedSaveRefusesAProtectedRecordingAndUnprotectsAfter) {
  TempDir dir("protect");
  test::uiApp();
  TDrawWindow w{SDrawWindowLinks{}};
  ASSERT_TRUE(w.CreateNewPaper("doc", 40, 30, 72, false, false));
  ExportHost host;
  TEventPlayback& p = TEventPlayback::attach(w, host);
  CEventRecorder& rec = *eventRecorderOf(*w.Paper());
  ASSERT_EQ(p.saveProtectedEvents(dir.file("a.zv6")), 0);
  // Starts as true, so the false checked below must have been written by the call.
  bool query = true;
  ASSERT_TRUE(rec.setEventProtect(false, query));
  EXPECT_FALSE(query) << "the recording is unprotected after the save";
  test::ReplayDoc check;
  // The protection is looked for in the file itself, opened by a fresh document, because the
  // recording in the window is unprotected again by now.
  ASSERT_EQ(check.paper->StartEventPlaying(dir.file("a.zv6")), ersOK);
  EXPECT_TRUE(check.paper->LockedMode()) << "the saved file is protected";

  bool set = false;
  ASSERT_TRUE(rec.setEventProtect(true, set));
  // A refused save answers with its own code and leaves no file behind.
  EXPECT_EQ(p.saveProtectedEvents(dir.file("b.zv6")), 64988);
  EXPECT_FALSE(fs::exists(dir.file("b.zv6")));

  // A stream that cannot be walked.
  rec.curLength = 0;
  // A different code from the refusal above, so a caller can tell the two failures apart.
  EXPECT_EQ(p.saveProtectedEvents(dir.file("c.zv6")), 64987);
}

}  // namespace
}  // namespace vg
