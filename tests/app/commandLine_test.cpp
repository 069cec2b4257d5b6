// The command line's switches: every case of the switch tests, the mended conversions, and the
// warning for what matches nothing.
#include "app/commandLine.h"

#include <gtest/gtest.h>

#include "appTestSupport.h"

namespace vg::app {
namespace {

// The expected member is a whole settings object, so a row also states which settings must stay at
// their defaults, and warnings is the number of boxes the parse may raise.
struct SwitchCase {
  QStringList args;
  RenderSettings expected;
  int warnings;
};

// Starts from default settings and applies the row's change to them, so a row spells out only what
// its switches alter.
RenderSettings with(auto&& change) {
  RenderSettings s;
  change(s);
  return s;
}

// Switches act from left to right on one settings object, so order matters: "-render -viewer" ends
// with viewerMode set, while "-viewer -render" ends with it cleared, and a bare "-o" after "-o:a"
// puts the path back to its default.
TEST(CommandLine, SwitchTable) {
  test::testApp();
  const SwitchCase cases[] = {
      {{"-render", "a.vge"}, with([](auto& s) { s.renderMode = true; }), 0},
      {{"-viewer"}, with([](auto& s) { s.renderMode = s.viewerMode = true; }), 0},
      {{"-render", "-viewer"}, with([](auto& s) { s.renderMode = s.viewerMode = true; }), 0},
      {{"-viewer", "-render"}, with([](auto& s) { s.renderMode = true; }), 0},
      {{"-RENDER"}, with([](auto& s) { s.renderMode = true; }), 0},
      {{"-renderx"}, RenderSettings{}, 1},  // "render" is a whole-word switch
      {{"-JPG:90"}, with([](auto& s) { s.renderJpg = 1, s.renderJpgQuality = 90; }), 0},
      {{"-jpg90"}, with([](auto& s) { s.renderJpg = 1, s.renderJpgQuality = 90; }), 0},
      // Mended: no number keeps the quality, warns, and goes on.
      {{"-jpg", "-bmp"}, with([](auto& s) { s.renderJpg = 1, s.renderBmp = 1; }), 1},
      {{"-tablet"}, RenderSettings{}, 1},
      {{"-bmpxyz", "-png", "-txt"},
       with([](auto& s) { s.renderBmp = s.renderPng = s.renderTxt = 1; }),
       0},
      {{"-t"}, with([](auto& s) { s.renderWaitSeconds = 10; }), 0},
      {{"-t:"}, with([](auto& s) { s.renderWaitSeconds = 10; }), 0},
      {{"-t:0"}, RenderSettings{}, 0},
      {{"-t:5"}, with([](auto& s) { s.renderWaitSeconds = 5; }), 0},
      {{"-o:renders/day1"}, with([](auto& s) { s.renderOutputPath = "renders/day1"; }), 0},
      {{"-o:a", "-o"}, RenderSettings{}, 0},
      {{"-output"}, with([](auto& s) { s.renderOutputPath = "utput"; }), 0},
      {{"-w:-1"}, with([](auto& s) { s.renderNotifyWindow = -1; }), 0},
      {{"-w:$FFFFFFFF"}, with([](auto& s) { s.renderNotifyWindow = -1; }), 0},
      {{"-w:2147483647"}, with([](auto& s) { s.renderNotifyWindow = 0x7FFFFFFF; }), 0},
      {{"-w:2147483648"}, RenderSettings{}, 1},  // beyond 32 bits
      {{"-w"}, RenderSettings{}, 1},
      {{"", "-png", ""}, with([](auto& s) { s.renderPng = 1; }), 0},
      {{"/render", "C:\\x"}, RenderSettings{}, 0},  // "/" starts a path, not a switch
      {{"-x", "file"}, RenderSettings{}, 1},
      {{"-"}, RenderSettings{}, 1},
  };
  for (const SwitchCase& c : cases) {
    // All rows share the checks below, so the joined arguments are what tells a failing row from
    // the others.
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // Built anew for each row, so the box count starts at zero and the former presenter is back
    // before the next row.
    test::RecordingPresenter boxes;
    RenderSettings got;
    parseSwitches(c.args, got);
    // The settings are compared one by one, so a field takes part in the table only if it has a
    // line here.
    EXPECT_EQ(got.renderMode, c.expected.renderMode);
    EXPECT_EQ(got.viewerMode, c.expected.viewerMode);
    EXPECT_EQ(got.renderBmp, c.expected.renderBmp);
    EXPECT_EQ(got.renderJpg, c.expected.renderJpg);
    EXPECT_EQ(got.renderJpgQuality, c.expected.renderJpgQuality);
    EXPECT_EQ(got.renderPng, c.expected.renderPng);
    EXPECT_EQ(got.renderTxt, c.expected.renderTxt);
    EXPECT_EQ(got.renderOutputPath, c.expected.renderOutputPath);
    EXPECT_EQ(got.renderWaitSeconds, c.expected.renderWaitSeconds);
    // "$FFFFFFFF" sets all 32 bits and reads as -1, just like "-1", whereas decimal 2147483648,
    // one past 0x7FFFFFFF, leaves the default and warns.
    EXPECT_EQ(got.renderNotifyWindow, c.expected.renderNotifyWindow);
    EXPECT_EQ(int(boxes.boxes.size()), c.warnings);
  }
}

TEST(CommandLine, UnknownSwitchWarnsOnceNamingTheWholeArgument) {
  test::testApp();
  test::RecordingPresenter boxes;
  RenderSettings rs;
  parseSwitches({"-zoom", "picture.vgd", "-bmp"}, rs);
  // Stops the test here when no box came, since the next lines index the first one. The count of
  // one also shows that "picture.vgd" raised no warning.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("unknown command line switch!\r    arg = -zoom"));
  EXPECT_EQ(boxes.boxes[0].flags, kMbIconWarning);
  EXPECT_EQ(boxes.boxes[0].caption, defaultBoxCaption());
  EXPECT_EQ(rs.renderBmp, 1);  // parsing went on
}

TEST(CommandLine, InRenderModeTheWarningShowsNothing) {
  test::testApp();
  test::RecordingPresenter boxes;
  // The warning is silenced by the program-wide settings, not by the object being filled: rs keeps
  // renderMode false here. The reference changes the shared object, so a copy is kept to put back
  // for later tests.
  RenderSettings& global = renderSettings();
  const RenderSettings saved = global;
  global.renderMode = true;
  RenderSettings rs;
  parseSwitches({"-nonsense"}, rs);
  global = saved;
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(CommandLine, SwitchesAndFiles) {
  QString text;
  EXPECT_TRUE(isSwitchParam("-jpg:90", &text));
  EXPECT_EQ(text, "jpg:90");
  EXPECT_FALSE(isSwitchParam("/home/a.vgd", &text));
  EXPECT_FALSE(isSwitchParam("", &text));
  // Empty arguments and those starting with a dash drop out, even the lone "-". The rest keep
  // their order, and a space inside a path does not split it.
  EXPECT_EQ(fileArguments({"a.vgd", "", "-bmp", "/b c.png", "-"}),
            QStringList({"a.vgd", "/b c.png"}));
}

}  // namespace
}  // namespace vg::app
