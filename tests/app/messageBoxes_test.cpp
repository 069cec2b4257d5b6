// Message boxes: which box shows in which mode, with which caption and owner, and what a
// warning does to a replay playing unattended.
#include "app/messageBoxes.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app/commandLine.h"
#include "app/mainWindowLink.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// Calls the box functions against fakes and checks what came out: boxes are collected by the
// test::RecordingPresenter in scope, quits by the fake drawing window. The box functions reach
// that window only through the main window handed to setMainWindow. Mode and main window are
// global state, so the fixture puts both back after each test.
struct FakeDrawWindow : DrawWindowLink {
  bool playing = false;
  std::vector<std::pair<QString, int>> quits;
  bool eventPlaying() const override { return playing; }
  QString eventPath() const override { return "/renders/day1.vge"; }
  void renderQuit(const QString& path, int code) override { quits.emplace_back(path, code); }
  bool isNormalState() const override { return true; }
  QRect bounds() const override { return {}; }
};

// The real QWidget gives tests an address to compare with a box's owner; it needs the application
// that SetUp prepares. While active is null, the main window has no drawing window.
struct FakeMainWindow : MainWindowLink {
  QWidget window;
  DrawWindowLink* active = nullptr;
  QWidget* widget() override { return &window; }
  DrawWindowLink* activeDrawWindow() override { return active; }
  Integer answerInstanceQuery(std::int64_t, std::int64_t) override { return 0; }
  Integer receiveHandOver(const QByteArray&) override { return 1; }
  void restoreAndRaise() override {}
};

enum class Mode { Normal, Render, Viewer };

struct BoxFixture : ::testing::Test {
  void SetUp() override { test::testApp(); }
  void TearDown() override {
    renderSettings() = RenderSettings{};
    // The fake main window is a local of the test body and is already destroyed here, so its
    // pointer must not stay behind for the next test.
    setMainWindow(nullptr);
  }
  // Viewer is render mode with a second flag on top: Normal gives false/false, Render true/false,
  // Viewer true/true.
  void setMode(Mode m) {
    renderSettings().renderMode = m != Mode::Normal;
    renderSettings().viewerMode = m == Mode::Viewer;
  }
};

TEST_F(BoxFixture, KindTimesMode) {
  struct Kind {
    const char* name;
    void (*show)();
    // True for the kinds that show no box in Render and Viewer mode and end the playing replay
    // instead.
    bool silencedInRender;
  };
  const Kind kinds[] = {
      {"error", [] { showError("e"); }, true},
      {"warning", [] { showWarning("w"); }, true},
      {"warningBox", [] { showWarningBox("w", nullptr, "Mine"); }, true},
      {"messageBox", [] { showMessageBox("m", 0x40); }, true},
      {"information", [] { showInformation("i"); }, false},
      {"yesNoCancel", [] { askYesNoCancel("q"); }, false},
      {"confirmation", [] { askConfirmation("q", mbOK | mbCancel); }, false},
  };
  // Three modes times seven kinds make 21 passes: 8 of them (four silenced kinds in two modes)
  // must quit without a box, the other 13 must show one box and not quit.
  for (Mode mode : {Mode::Normal, Mode::Render, Mode::Viewer}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(int(mode)));
      FakeDrawWindow draw;
      draw.playing = true;
      FakeMainWindow main;
      main.active = &draw;
      // Needed in each pass, because the main window of the pass before is gone.
      setMainWindow(&main);
      setMode(mode);
      test::RecordingPresenter boxes;
      kind.show();
      const bool silenced = mode != Mode::Normal && kind.silencedInRender;
      EXPECT_EQ(boxes.boxes.size(), silenced ? 0u : 1u);
      // Stops the test when the quit is missing, since quits[0] below would read from an empty
      // vector.
      ASSERT_EQ(draw.quits.size(), silenced ? 1u : 0u);
      if (silenced) {
        EXPECT_EQ(draw.quits[0].first, "/renders/day1.vge");
        EXPECT_EQ(draw.quits[0].second, 10);
      }
    }
  }
}

TEST_F(BoxFixture, RenderModeWithoutPlayingReplayOrMainWindowDoesNothing) {
  setMode(Mode::Render);
  test::RecordingPresenter boxes;
  showWarning("before any window");  // e.g. while the command line is read
  FakeDrawWindow draw;               // not playing
  FakeMainWindow main;
  main.active = &draw;
  setMainWindow(&main);
  showError("idle");
  main.active = nullptr;
  showError("no drawing window");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(draw.quits.empty());
}

TEST_F(BoxFixture, CaptionOwnerAndIcons) {
  test::RecordingPresenter boxes;
  showWarning("no window");
  showError("with main window");
  FakeMainWindow main;
  setMainWindow(&main);
  showError("with main window");
  QWidget owner;
  showWarningBox("own", &owner, "Explicit");
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(defaultBoxCaption(), QStringLiteral("\u8b66\u544a (Verdigrain)"));
  EXPECT_EQ(boxes.boxes[0].caption, defaultBoxCaption());
  EXPECT_EQ(boxes.boxes[0].owner, nullptr);  // the desktop
  EXPECT_EQ(boxes.boxes[0].flags, kMbIconWarning);
  EXPECT_EQ(boxes.boxes[1].flags, kMbIconError);
  EXPECT_EQ(boxes.boxes[1].caption, defaultBoxCaption());
  // Shown after setMainWindow, this box falls back to the main window as owner; the next one names
  // its own owner and caption, which win over the defaults.
  EXPECT_EQ(boxes.boxes[2].owner, &main.window);
  EXPECT_EQ(boxes.boxes[3].owner, &owner);
  EXPECT_EQ(boxes.boxes[3].caption, "Explicit");
}

TEST_F(BoxFixture, QuestionsReturnThePresentersAnswer) {
  test::RecordingPresenter boxes(mrNo);
  EXPECT_EQ(askYesNoCancel("save?"), mrNo);
  EXPECT_EQ(boxes.boxes[0].kind, BoxRequest::Kind::Confirmation);
  EXPECT_EQ(boxes.boxes[0].buttons, Cardinal(mbYes | mbNo | mbCancel));
}

TEST_F(BoxFixture, ShellHelpersRefuseWhatCannotBeOpened) {
  EXPECT_FALSE(shellOpen("/nonexistent/help/index.html"));
  EXPECT_FALSE(shellOpen(""));
  EXPECT_FALSE(openHyperlink("not an address"));
}

}  // namespace
}  // namespace vg::app
