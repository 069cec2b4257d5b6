/*
 * Plays recorded event files back in a real window and checks what comes out. Recording draws a
 * small document and saves it, Replay opens that file through TEventPlayback, and FakeHost
 * supplies the settings and clock and collects exit codes, warnings and reports. Nothing plays on
 * its own: open starts the replay and each playEventZVS call is one step, so a test can change the
 * host or the player between steps. Render runs are judged by their single exit code and their
 * files, interactive runs by the report. The remaining tests cover the start codes, the pacing,
 * the index image slots and an opened picture.
 */
#include "drawwindow/eventPlayback.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "core/MyStream.h"
#include "drawwindow/drawWindow.h"
#include "events/eventReplayFixture.h"
#include "files/imageFile.h"
#include "ui/uiTestApp.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::fileBytes;
using test::TempDir;

namespace fs = std::filesystem;

// The settings are plain fields handed out afresh on each call, so a test can change them after
// the replay is attached and the next query sees the new values.
struct FakeHost : IReplayHost {
  SReplaySettings s;
  SEventExportSettings e;
  // This clock stands still unless a test moves it. A test that sets a wait between events has to
  // advance it itself before each step.
  Cardinal now = 1000;
  std::vector<Integer> codes;
  std::vector<std::string> warnings;
  int reports = 0;
  TEventReportParam report;
  bool stopAnswer = false;
  int stopAsked = 0;
  // Runs in the middle of a step, when the playback updates its caption. Tests use it to call back
  // into the playback or the window while a step is still in progress.
  std::function<void()> onCaption;
  SReplaySettings replaySettings() const override { return s; }
  SEventExportSettings exportSettings() const override { return e; }
  Cardinal timeGetTime() const override { return now; }
  void renderQuit(const std::string&, Integer code) override { codes.push_back(code); }
  void showWarning(const std::string& t) override { warnings.push_back(t); }
  bool askStopReplay() override {
    ++stopAsked;
    return stopAnswer;
  }
  void showEventReport(const TEventReportParam& r) override {
    ++reports;
    report = r;
  }
  void updateEventPlayCaption(TDrawWindow*, Cardinal, Integer, Integer) override {
    if (onCaption) onCaption();
  }
};

// A live recording of a 64 x 48 document with `strokes` strokes saved as an event file; the
// live document's merged pixels (level 0) are kept.
struct Recording {
  // A constructor cannot use the ASSERT macros, since they return from the enclosing function, so
  // a failed save is reported with EXPECT and the test body goes on.
  Recording(const std::string& path, int strokes) : file(path) {
    test::ReplayDoc d(64, 48);
    d.brush(test::brushOf(0, 6.0f));
    // The first two arguments grow by 3 and 7 per stroke, so the third stroke (i = 2) gets 10 and
    // 20 and no two strokes are alike.
    for (int i = 0; i < strokes; ++i) d.draw(4.0f + Single(i) * 3.0f, 6.0f + Single(i) * 7.0f, 20);
    merged = test::mergedPixels(*d.paper);
    EXPECT_TRUE(saveEventFile(path, d.rec(), true, true, -1, -1));
  }
  std::string file;
  std::vector<Cardinal> merged;
};

// The host is taken by reference, so declare it before the Replay: locals are destroyed in reverse
// order and the host then outlives the window. The playback pointer is not deleted here.
struct Replay {
  explicit Replay(FakeHost& host) {
    // Qt needs its application object before the first widget is constructed.
    test::uiApp();
    window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    playback = &TEventPlayback::attach(*window, host);
  }
  bool open(const std::string& path) { return playback->openZVS(path); }
  // Steps until the replay ends (at most limit steps); the number of steps.
  int playAll(int limit = 10000) {
    int n = 0;
    // The replay is over when either the window's playing flag drops or the playback reports its
    // end. The limit keeps a replay that never ends from hanging the test; a result equal to limit
    // means it was cut off.
    while (window->m_eventPlaying && !playback->ended && n < limit) {
      playback->playEventZVS();
      ++n;
    }
    return n;
  }
  // Looked up from the window's current paper on each call, not cached.
  CEventPlayer* player() const { return eventPlayerOf(*window->Paper()); }
  std::unique_ptr<TDrawWindow> window;
  TEventPlayback* playback = nullptr;
};

// GoogleTest builds a new fixture for each test, so the hooks are set up before the test body runs
// and removed after it.
struct EventPlaybackTest : ::testing::Test {
  test::EventHooks hooks;
};

// ---------------------------------------------------------------------------------------
// Render mode

TEST_F(EventPlaybackTest, RenderWritesImagesTextAndProtectedCopyIdenticallyEachRun) {
  // The same file is rendered twice into separate folders; the second pass compares its bytes with
  // those kept from the first.
  TempDir dir("render");
  Recording rec(dir.file("scene.zv6"), 3);
  std::map<std::string, std::vector<Byte>> firstRun;
  for (int run = 0; run < 2; ++run) {
    const std::string out = dir.file("out" + std::to_string(run));
    fs::create_directory(out);
    FakeHost host;
    host.s.renderMode = true;
    host.s.renderBmp = host.s.renderJpg = host.s.renderPng = host.s.renderTxt = true;
    host.s.renderJpgQuality = 90;
    host.s.renderOutputDir = out;
    Replay r(host);
    ASSERT_TRUE(r.open(rec.file));
    r.playAll();
    // Comparing the whole vector also proves that the quit was reported exactly once, not just
    // that 8 was among the codes.
    ASSERT_EQ(host.codes, std::vector<Integer>{8});
    EXPECT_EQ(host.reports, 0);  // no report dialog in render mode

    // BMP and PNG hold the live document's merged pixels.
    for (const char* ext : {".bmp", ".png"}) {
      std::unique_ptr<TMTC> img = loadImageFile(out + "/scene" + ext, nullptr);
      ASSERT_NE(img, nullptr) << ext;
      ASSERT_EQ(img->Width(), 64);
      ASSERT_EQ(img->Height(), 48);
      // The mask drops the top byte, so only the colour is compared and not the alpha. The kept
      // pixels lie row by row, 64 to a row: pixel (3, 2) is at index 131.
      for (Integer y = 0; y < 48; ++y)
        for (Integer x = 0; x < 64; ++x)
          ASSERT_EQ(img->getColor(x, y) & 0xFFFFFF, rec.merged[std::size_t(y * 64 + x)] & 0xFFFFFF)
              << ext << " at " << x << "," << y;
    }
    // JPEG is lossy, so here it only has to load; its pixels are not compared with the document.
    EXPECT_NE(loadImageFile(out + "/scene.jpg", nullptr), nullptr);

    // The text: non-zero codes in code order, UTF-16LE, no byte-order mark.
    const std::vector<Byte> txt = fileBytes(out + "/scene.txt");
    // These two checks guard the indexing below: the mark test reads bytes 0 and 1, and the loop
    // reads bytes in pairs.
    ASSERT_GE(txt.size(), 4u);
    ASSERT_EQ(txt.size() % 2, 0u);
    EXPECT_FALSE(txt[0] == 0xFF && txt[1] == 0xFE);
    std::u16string u;
    // The low byte comes first: 0x65 followed by 0x00 gives 0x0065, the letter e.
    for (std::size_t i = 0; i < txt.size(); i += 2) u += char16_t(txt[i] | txt[i + 1] << 8);
    const std::string text = QString::fromStdU16String(u).toStdString();
    // The creation is played when the replay starts, before the first step counts.
    EXPECT_EQ(text, "event.begin\t1\r\nevent.end\t1\r\nlayer.draw.stroke\t3\r\n");
    // The file must hold exactly the bytes that the text function builds from the playback's own
    // statistics.
    EXPECT_EQ(renderStatisticsText(r.playback->m_info), txt);

    // The protected copy replays and is protected.
    const std::string copy = out + "/scene.zv6";
    ASSERT_TRUE(fs::exists(copy));
    // Made without a size, because the replayed creation event supplies the document.
    test::ReplayDoc check;
    ASSERT_EQ(check.paper->StartEventPlaying(copy), ersOK);
    EXPECT_TRUE(check.paper->LockedMode());

    for (const char* ext : {".bmp", ".png", ".jpg", ".txt", ".zv6"}) {
      const std::vector<Byte> bytes = fileBytes(out + "/scene" + ext);
      if (run == 0)
        firstRun[ext] = bytes;
      else
        EXPECT_TRUE(bytes == firstRun[ext]) << ext << " differs between runs";
    }
  }
}

// The output folder is left unset. The protected copy of the test above carries the input's own
// name, so writing it beside the input would overwrite the file being played; the bytes taken
// before the run show that it does not.
TEST_F(EventPlaybackTest, RenderWithoutOutputFolderWritesBesideTheUnchangedInput) {
  TempDir dir("beside");
  Recording rec(dir.file("scene.zv6"), 2);
  const std::vector<Byte> before = fileBytes(rec.file);
  FakeHost host;
  host.s.renderMode = true;
  host.s.renderPng = host.s.renderTxt = true;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  r.playAll();
  EXPECT_EQ(host.codes, std::vector<Integer>{8});
  EXPECT_TRUE(fs::exists(dir.file("scene.png")));
  EXPECT_TRUE(fs::exists(dir.file("scene.txt")));
  EXPECT_TRUE(fileBytes(rec.file) == before) << "the played file was replaced";
}

TEST_F(EventPlaybackTest, RenderResultThatCannotBeWrittenGives9) {
  TempDir dir("unwritable");
  Recording rec(dir.file("scene.zv6"), 1);
  // A folder below a plain file can never be written into.
  { std::ofstream(dir.file("plain")) << "x"; }
  FakeHost host;
  host.s.renderMode = true;
  host.s.renderPng = true;
  // The parent of this folder is a regular file, so the folder can neither exist nor be created.
  host.s.renderOutputDir = dir.file("plain") + "/out";
  Replay r(host);
  // Opening still succeeds, and the whole run yields just the one code 9 in place of 8.
  ASSERT_TRUE(r.open(rec.file));
  r.playAll();
  EXPECT_EQ(host.codes, std::vector<Integer>{9});
}

// Viewer mode is set on top of render mode, so the run still ends with a code, but the output
// folder gets no copy of the event file.
TEST_F(EventPlaybackTest, ViewerModeSavesNoCopyAndEndsWith8) {
  TempDir dir("viewer");
  Recording rec(dir.file("scene.zv6"), 1);
  const std::string out = dir.file("out");
  fs::create_directory(out);
  FakeHost host;
  host.s.renderMode = host.s.viewerMode = true;
  host.s.renderOutputDir = out;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  r.playAll();
  EXPECT_EQ(host.codes, std::vector<Integer>{8});
  EXPECT_EQ(host.reports, 0);  // no report dialog in viewer mode either
  EXPECT_FALSE(fs::exists(out + "/scene.zv6"));
}

TEST_F(EventPlaybackTest, StreamCutInsideAPacketEndsTheReplay) {
  TempDir dir("cut");
  Recording rec(dir.file("scene.zv6"), 3);
  // The same damage is reported in two ways: a render run quits with code 10, an interactive one
  // shows a report with the error reason and gives no code.
  for (const bool render : {true, false}) {
    FakeHost host;
    host.s.renderMode = render;
    Replay r(host);
    ASSERT_TRUE(r.open(rec.file));
    // The stream now ends three bytes into its last packets.
    CEventPlayer* p = r.player();
    // Shortened only after open has succeeded, so the start sees an intact file and the damage is
    // met while stepping.
    p->curLength -= 3;
    const int steps = r.playAll(1000);
    // A replay stuck at the cut would use up all 1000 steps.
    EXPECT_LT(steps, 1000) << "the replay did not end";
    EXPECT_FALSE(r.window->m_eventPlaying);
    if (render) {
      EXPECT_EQ(host.codes, std::vector<Integer>{10});
    } else {
      EXPECT_TRUE(host.codes.empty());
      EXPECT_EQ(host.reports, 1);
      EXPECT_EQ(host.report.Reason, rrError);
    }
  }
}

// The failure is reported from within open itself: no step is played in these cases, yet the host
// already holds the code or the warning.
TEST_F(EventPlaybackTest, OpenFailuresEndRenderRunsWithTheirCode) {
  TempDir dir("open");
  {
    // Missing file.
    FakeHost host;
    host.s.renderMode = true;
    Replay r(host);
    EXPECT_FALSE(r.open(dir.file("missing.zv6")));
    EXPECT_EQ(host.codes, std::vector<Integer>{10});
  }
  {
    // Not an event file.
    { std::ofstream(dir.file("bad.zv6"), std::ios::binary) << "junk that is no event file"; }
    FakeHost host;
    host.s.renderMode = true;
    Replay r(host);
    EXPECT_FALSE(r.open(dir.file("bad.zv6")));
    EXPECT_EQ(host.codes, std::vector<Integer>{10});
  }
  {
    // Interactive: the start result's text, no code.
    FakeHost host;
    Replay r(host);
    EXPECT_FALSE(r.open(dir.file("missing.zv6")));
    EXPECT_TRUE(host.codes.empty());
    EXPECT_EQ(host.warnings.size(), 1u);
  }
  {
    // Legacy files are not supported.
    FakeHost host;
    host.s.renderMode = true;
    Replay r(host);
    EXPECT_FALSE(r.playback->openDUD(dir.file("old.dud")));
    EXPECT_EQ(host.codes, std::vector<Integer>{10});
  }
}

// Checks the mapping without a window. A protected file and one with an image have codes of their
// own, 11 and 12; the other start errors share 10.
TEST(EventPlaybackCodes, StartResultsMapToRenderCodes) {
  const std::pair<eEvStartStat, Integer> rows[] = {
      {ersErrOther, 10},   {ersErrFile, 10},      {ersErrQuery, 10},
      {ersErrVersion, 10}, {ersErrProtected, 11}, {ersErrHasImage, 12},
  };
  for (const auto& [stat, code] : rows) EXPECT_EQ(renderStartCode(stat), code) << int(stat);
}

// ---------------------------------------------------------------------------------------
// Interactive playback

TEST_F(EventPlaybackTest, PacingGate) {
  FakeHost host;
  Replay r(host);
  TEventPlayback& p = *r.playback;
  // The time of the last step let through, against which the gate measures. True means the step
  // still has to wait.
  p.m_eventThen = 500;
  host.s.eventWait = 0;
  EXPECT_FALSE(p.checkEventPlayWait(600));
  // With no wait set, even a time before the last step passes.
  EXPECT_FALSE(p.checkEventPlayWait(100));
  EXPECT_EQ(p.m_eventThen, 500u) << "eventWait 0 must not touch m_eventThen";
  host.s.eventWait = 32;
  // 531 - 500 = 31 is one short of the wait of 32. At 532 the step passes and becomes the new
  // starting point.
  EXPECT_TRUE(p.checkEventPlayWait(531));
  EXPECT_FALSE(p.checkEventPlayWait(532));
  EXPECT_EQ(p.m_eventThen, 532u);
  // Legacy replays wait 8 ms whatever is set.
  p.eventType = evtDUD;
  // Measured from 532: 539 is 7 ms later and waits, 540 is 8 ms later and passes, although
  // eventWait is still 32.
  EXPECT_TRUE(p.checkEventPlayWait(539));
  EXPECT_FALSE(p.checkEventPlayWait(540));
}

TEST_F(EventPlaybackTest, NestedStepWaitsAndChangesNothing) {
  TempDir dir("nested");
  Recording rec(dir.file("scene.zv6"), 2);
  FakeHost host;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  std::vector<eEvPlayStat> nested;
  Cardinal countInside = 0, countAfter = 0;
  // The hook calls the step function from inside a step. Were that call not turned away, it would
  // reach the caption again and recurse.
  host.onCaption = [&] {
    countInside = r.player()->playEventCnt;
    nested.push_back(r.playback->playEventZVS());
    countAfter = r.player()->playEventCnt;
  };
  EXPECT_EQ(r.playback->playEventZVS(), epsContinue);
  // A single entry shows that the refused call did not get as far as updating the caption.
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0], epsWait);
  EXPECT_EQ(countInside, countAfter);
}

TEST_F(EventPlaybackTest, StopAsksAndNoPlaysOnYesEndsWithStopReport) {
  TempDir dir("stop");
  Recording rec(dir.file("scene.zv6"), 3);
  FakeHost host;
  host.s.eventWait = 1;  // strokes point by point
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  for (int i = 0; i < 5; ++i) {
    // 10 ms is more than the wait of 1 ms, so the pacing does not hold any of these steps back.
    host.now += 10;
    r.playback->playEventZVS();
  }
  // Makes sure the stop lands in a replay that is under way, either inside a stroke or past the
  // creation event.
  ASSERT_TRUE(r.player()->isStroking() || r.player()->playEventCnt > 1);
  // The flag is only a request; the question is asked by the next step. Answering no clears it, so
  // it has to be set again for the second try.
  r.playback->m_eventStop = true;
  host.stopAnswer = false;
  host.now += 10;
  r.playback->playEventZVS();
  EXPECT_EQ(host.stopAsked, 1);
  EXPECT_TRUE(r.window->m_eventPlaying);
  EXPECT_FALSE(r.playback->m_eventStop);

  r.playback->m_eventStop = true;
  host.stopAnswer = true;
  host.now += 10;
  EXPECT_EQ(r.playback->playEventZVS(), epsEnd);
  EXPECT_EQ(host.stopAsked, 2);
  EXPECT_FALSE(r.window->m_eventPlaying);
  EXPECT_EQ(host.reports, 1);
  EXPECT_EQ(host.report.Reason, rrStop);
  EXPECT_TRUE(host.report.Continue);
  // The stroke in progress was finished and the document records on.
  EXPECT_FALSE(eventRecorderOf(*r.window->Paper())->isStroking());
  EXPECT_TRUE(eventRecorderOf(*r.window->Paper())->canRecord());
}

TEST_F(EventPlaybackTest, EndReportAndRecordingGoesOn) {
  TempDir dir("end");
  Recording rec(dir.file("scene.zv6"), 2);
  FakeHost host;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  r.playAll();
  EXPECT_EQ(host.reports, 1);
  EXPECT_EQ(host.report.Reason, rrEnd);
  // The report names the file without its folder and extension.
  EXPECT_EQ(host.report.FileName, "scene");
  EXPECT_TRUE(host.report.Continue);
  EXPECT_FALSE(r.window->m_eventPlaying);
  EXPECT_TRUE(test::mergedPixels(*r.window->Paper()) == rec.merged);
  EXPECT_TRUE(eventRecorderOf(*r.window->Paper())->canRecord());
  // Index images: the longer side 96.
  Integer made = 0;
  // Slots without an image stay null, so at least one must be found for the size checks to mean
  // anything. 64 x 48 is scaled up by 1.5 to 96 x 72.
  for (const auto& img : r.playback->FIndexImages) {
    if (img == nullptr) continue;
    ++made;
    EXPECT_EQ(img->Width(), 96);
    EXPECT_EQ(img->Height(), 72);
  }
  EXPECT_GT(made, 0);
}

TEST_F(EventPlaybackTest, CloseDuringAStepClosesAfterIt) {
  TempDir dir("close");
  Recording rec(dir.file("scene.zv6"), 2);
  FakeHost host;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  r.window->show();
  // Starts as true so that the check below fails if the hook never ran.
  bool closedInside = true;
  host.onCaption = [&] { closedInside = r.window->close(); };
  r.playback->playEventZVS();
  EXPECT_FALSE(closedInside) << "a close inside a step is refused";
  EXPECT_FALSE(r.window->isVisible()) << "and carried out when the step returns";

  // The first window is already closed, so the ordinary close needs a second replay, this one
  // without a hook.
  FakeHost host2;
  Replay r2(host2);
  ASSERT_TRUE(r2.open(rec.file));
  r2.window->show();
  r2.playback->playEventZVS();
  EXPECT_TRUE(r2.window->close()) << "between steps the window closes at once";
}

TEST_F(EventPlaybackTest, PausedReplayStepsOneEventAtATime) {
  TempDir dir("pause");
  Recording rec(dir.file("scene.zv6"), 3);
  FakeHost host;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  r.playback->pauseEventPlay(true);
  EXPECT_TRUE(r.playback->isEventPlayPaused());
  const Cardinal before = r.player()->playEventCnt;
  EXPECT_EQ(r.playback->playEventZVS(), epsWait);
  EXPECT_EQ(r.player()->playEventCnt, before) << "a paused replay plays nothing";
  // Plays exactly one event despite the pause and leaves the pause in force.
  EXPECT_EQ(r.playback->stepEventPlay(), epsContinue);
  EXPECT_EQ(r.player()->playEventCnt, before + 1);
  EXPECT_TRUE(r.playback->isEventPlayPaused()) << "paused again after the single step";
  // Needed before playAll: a paused step returns without playing, so the loop would merely run up
  // to its limit.
  r.playback->pauseEventPlay(false);
  r.playAll();
  EXPECT_EQ(host.report.Reason, rrEnd);
}

TEST_F(EventPlaybackTest, StoppingRecordingAsksAndStopsForGood) {
  test::uiApp();
  // Adds the question about ending the recording, which FakeHost leaves to the interface's
  // default, with an answer the test can switch.
  struct AskHost : FakeHost {
    bool okToStop = false;
    int asked = 0;
    bool askStopRecording() override {
      ++asked;
      return okToStop;
    }
  } host;
  TDrawWindow w{SDrawWindowLinks{}};
  // The recorder is looked up from the paper, so the window needs a document first.
  ASSERT_TRUE(w.CreateNewPaper("doc", 32, 24, 72, false, false));
  TEventPlayback& p = TEventPlayback::attach(w, host);
  EXPECT_FALSE(p.eventStopRecording(true));
  EXPECT_TRUE(eventRecorderOf(*w.Paper())->canRecord()) << "Cancel changes nothing";
  host.okToStop = true;
  EXPECT_TRUE(p.eventStopRecording(true));
  EXPECT_FALSE(eventRecorderOf(*w.Paper())->canRecord());
  // The count of two questions below proves that this third call did not ask again.
  EXPECT_TRUE(p.eventStopRecording(true)) << "nothing records: true at once";
  EXPECT_EQ(host.asked, 2);
}

TEST_F(EventPlaybackTest, FiveEventReplayFillsOnlyTheSlotsOfItsContinuingSteps) {
  TempDir dir("slots");
  // Creation (played by the start), begin mark, two strokes, end mark: 5 events.
  Recording rec(dir.file("scene.zv6"), 2);
  FakeHost host;
  Replay r(host);
  ASSERT_TRUE(r.open(rec.file));
  ASSERT_EQ(r.player()->eventCnt, 5u);
  // The start has already played the creation, so the first step moves the position from 1 to 2.
  ASSERT_EQ(r.player()->playEventCnt, 1u);
  r.playAll();
  // Steps end at positions 2, 3, 4 (slots 5, 7, 9); the step reaching 5 ends the replay.
  for (Integer i = 0; i < 10; ++i)
    EXPECT_EQ(r.playback->FIndexImages[std::size_t(i)] != nullptr, i == 5 || i == 7 || i == 9)
        << "slot " << i;
}

TEST(EventPlaybackSlots, IndexSlotsAndThumbnailSizes) {
  // 5 events: positions 1..4 give slots 3, 5, 7, 9.
  const Integer expect[] = {3, 5, 7, 9};
  for (Cardinal p = 1; p <= 4; ++p) EXPECT_EQ(indexImageSlot(p, 5), expect[p - 1]) << p;
  // Position 0 has no slot, the final position stays in the last slot, 9, and an event count of 0
  // gives -1.
  EXPECT_EQ(indexImageSlot(0, 100), -1);
  EXPECT_EQ(indexImageSlot(100, 100), 9);
  EXPECT_EQ(indexImageSlot(3, 0), -1);
  // The longer side becomes 96 and the other follows: 480 * 96 / 640 = 72. Small papers are
  // enlarged, and a side never drops below 1: for 10000 x 1 the exact height would be about 0.01.
  const std::pair<sSize, sSize> sizes[] = {
      {{640, 480}, {96, 72}}, {{480, 640}, {72, 96}}, {{50, 50}, {96, 96}},
      {{10000, 1}, {96, 1}},  {{1, 10000}, {1, 96}},
  };
  for (const auto& [paper, thumb] : sizes) {
    const sSize s = indexImageSize(paper);
    EXPECT_EQ(s.x, thumb.x);
    EXPECT_EQ(s.y, thumb.y);
  }
}

// ---------------------------------------------------------------------------------------
// A picture opened as a document

TEST_F(EventPlaybackTest, AnOpenedPictureIsRecordedAndReplaysIdentically) {
  test::uiApp();
  TempDir dir("opened");
  struct Row {
    Integer w, h;
  };
  // The second width exceeds the limit of 10000, so the document keeps 10000 x 3 of it. The replay
  // must match the document as it was opened, not the picture handed in.
  for (const Row r : {Row{50, 30}, Row{10050, 3}}) {
    SCOPED_TRACE(r.w);
    TMTC picture(r.w, r.h);
    for (Integer y = 0; y < r.h; ++y) {
      auto* row = static_cast<Cardinal*>(picture.seek(0, y));
      // An opaque pattern that varies along both axes, so shifted or swapped pixels show up. For x
      // = 60 the byte at bits 16 to 23 is 300 % 256 = 44; for y = 2 the byte at bits 8 to 15 is
      // 18.
      for (Integer x = 0; x < r.w; ++x)
        row[x] = 0xFF000000u | Cardinal(x * 5 % 256) << 16 | Cardinal(y * 9 % 256) << 8 | 0x40;
    }
    TDrawWindow w{SDrawWindowLinks{}};
    w.attachFile("", picture, 72, false, false, false);
    ASSERT_NE(w.Paper(), nullptr);
    TPaper& live = *w.Paper();
    EXPECT_EQ(live.PaperSize(), (sSize{std::min<Integer>(r.w, 10000), r.h}));
    const std::string path = dir.file("opened.zv6");
    // Nothing was drawn, so the recording has to carry the opened picture itself. Both rows write
    // to the same path, the second replacing the first.
    ASSERT_TRUE(saveEventFile(path, *eventRecorderOf(live), false, true, -1, -1));
    test::ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    EXPECT_EQ(test::playToEnd(*replay.paper), epsEnd);
    test::expectSameDocument(live, *replay.paper);
  }
}

}  // namespace
}  // namespace vg
