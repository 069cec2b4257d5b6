// The command gates over one table of window states.
#include <gtest/gtest.h>

#include "app/actionGates.h"
#include "app/mainActions.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// Compares the command gates with expected answers for window states built by hand. This function
// gives the base state, an existing window with an active raster layer and all other fields at
// their defaults; the cases change only the flags they are about, so a wrong answer points at
// those flags. The gates take the state as an argument, so no window is opened. The last test
// covers shortcut keys and menu captions, which need no state.
SWindowGateState window() {
  SWindowGateState s;
  s.exists = true;
  s.hasLayer = true;
  s.activeRaster = true;
  return s;
}

TEST(ActionGates, TableOfStates) {
  struct Row {
    const char* name;
    SWindowGateState s;
    bool E, M, V, C, textUndo, filter;
  };
  // Applies f to a fresh copy of the base state, so no row inherits another's flags.
  auto with = [](auto f) {
    SWindowGateState s = window();
    f(s);
    return s;
  };
  // C is false only in the text and free transform rows, and textUndo only in the text row without
  // undo; both are true even with no window.
  const Row rows[] = {
      {"no window", SWindowGateState{}, false, false, false, true, true, false},
      {"plain", window(), true, false, true, true, true, true},
      {"selection", with([](auto& s) { s.activeSelection = true; }), true, true, true, true, true,
       true},
      {"text, no undo", with([](auto& s) { s.editingText = true; }), true, false, true, false,
       false, false},
      {"text with undo and selection", with([](auto& s) {
         // The selection here is one of text. activeSelection stays unset, so M is still false.
         s.editingText = true;
         s.textUndoCount = 1;
         s.textSelectCount = 2;
       }),
       true, false, true, false, true, false},
      {"free transform", with([](auto& s) { s.freeTransform = true; }), true, false, true, false,
       true, false},
      {"replay running", with([](auto& s) { s.playing = true; }), false, false, true, true, true,
       false},
      {"replay paused", with([](auto& s) { s.playing = s.paused = true; }), false, false, true,
       true, true, false},
      {"locked layer", with([](auto& s) { s.activeLocked = true; }), true, false, true, true, true,
       false},
      {"mask edited", with([](auto& s) { s.editTargetLayerImage = false; }), true, false, true,
       true, true, false},
      {"saving", with([](auto& s) { s.savingOrLoading = true; }), false, false, false, true, true,
       false},
      {"stroking", with([](auto& s) { s.stroking = true; }), false, false, true, true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // E(1,0,1,1), M(1,0,1,1), the text test with the undo command.
    EXPECT_EQ(gateE(r.s, true, false, true, true), r.E);
    EXPECT_EQ(gateM(r.s, true, false, true, true), r.M);
    EXPECT_EQ(gateV(r.s), r.V);
    EXPECT_EQ(canModalAction(r.s, 16), r.C);
    EXPECT_EQ(canTextAction(r.s, kCmdUndo), r.textUndo);
    EXPECT_EQ(canFilter(r.s), r.filter);
  }
}

TEST(ActionGates, ReplayFlags) {
  SWindowGateState s = window();
  s.playing = true;
  // The third flag asks for a pause: with it a running replay is refused, without it accepted. The
  // second flag admits a replay at all; the table passes false there, so its paused row is refused
  // too.
  EXPECT_FALSE(gateE(s, true, true, true, true));  // needs a pause
  EXPECT_TRUE(gateE(s, true, true, false, true));
  s.paused = true;
  EXPECT_TRUE(gateE(s, true, true, true, true));
  SWindowGateState n = window();
  n.network = true;
  // In a network window the first flag alone turns the answer, the other three being false.
  EXPECT_FALSE(gateE(n, false, false, false, false));
  EXPECT_TRUE(gateE(n, true, false, false, false));
}

TEST(ActionGates, TextCommandsWhileEditing) {
  SWindowGateState s = window();
  s.editingText = true;
  EXPECT_FALSE(canTextAction(s, kNoSender));
  EXPECT_TRUE(canTextAction(s, kCmdPaste));
  EXPECT_TRUE(canTextAction(s, kCmdSelectAll));
  // Copy waits for selected text, while Paste and Select All do not.
  EXPECT_FALSE(canTextAction(s, kCmdCopy));
  s.textSelectCount = 1;
  EXPECT_TRUE(canTextAction(s, kCmdCut));
  EXPECT_TRUE(canTextAction(s, kCmdDeselect));
  EXPECT_FALSE(canTextAction(s, kCmdRedo));
}

TEST(ActionShortcuts, KeysAndCaptions) {
  // Backspace and Delete are refused without a modifier, a letter is not; the second flag is
  // enough to allow Delete.
  EXPECT_FALSE(isShortCutKeyAllowed(kVkBack, false, false, false));
  EXPECT_FALSE(isShortCutKeyAllowed(kVkDelete, false, false, false));
  EXPECT_TRUE(isShortCutKeyAllowed(kVkDelete, false, true, false));
  EXPECT_TRUE(isShortCutKeyAllowed('N', false, false, false));
  // Text after the tab is replaced, not added to. With no key text the tab itself remains.
  const QString c =
      captionWithKeyText(QStringLiteral("開く(&O)...\told"), QStringLiteral("Ctrl+O"));
  EXPECT_EQ(c, QStringLiteral("開く(&O)...\tCtrl+O"));
  EXPECT_EQ(captionWithKeyText(QStringLiteral("x"), QString()), QStringLiteral("x\t"));
}

}  // namespace
}  // namespace vg::app
