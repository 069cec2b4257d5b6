// Undo, redo and gating from the window: held buttons, a pending move, tools in another window
// and on a layer mask, discarding all undo data.
#include "drawwindow/windowUndo.h"

#include <gtest/gtest.h>

#include "inputFixture.h"

namespace vg {
namespace {

using test::Window;

// A short stroke with the mouse through the window.
void stroke(Window& t, Integer y) {
  const TPoint a = t.at(10, y), b = t.at(30, y);
  t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  t.in().FormMouseMove(ssLeft, b.x, b.y);
  t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
}

TEST(WindowUndo, UndoAndRedoAStroke) {
  Window t;
  const Cardinal before = t.layerPixel(20, 20);
  stroke(t, 20);
  const Cardinal painted = t.layerPixel(20, 20);
  ASSERT_NE(painted, before);
  udUpdateType ut = 0;
  ASSERT_TRUE(canUndo(*t.w));
  EXPECT_TRUE(Undo(*t.w, ut));
  EXPECT_EQ(t.layerPixel(20, 20), before);
  EXPECT_TRUE(Redo(*t.w, ut));
  EXPECT_EQ(t.layerPixel(20, 20), painted);
}

TEST(WindowUndo, RefusedWithAButtonHeldOrDuringAStroke) {
  Window t;
  stroke(t, 20);
  udUpdateType ut = 0;
  const TPoint p = t.at(40, 40);
  t.in().FormMouseDown(mbLeft, ssLeft, p.x, p.y);  // a stroke begins: the button is held
  EXPECT_FALSE(Undo(*t.w, ut));
  t.in().FormMouseUp(mbLeft, ssLeft, p.x, p.y);
  t.w->FDrawWindowState |= stateBit(stRBtn);
  EXPECT_FALSE(Undo(*t.w, ut));
  t.w->FDrawWindowState = 0;
  EXPECT_TRUE(Undo(*t.w, ut));
}

TEST(WindowUndo, APendingMoveIsCommittedFirst) {
  Window t;
  stroke(t, 20);
  t.w->FDrawWindowState |= stateBit(stMoveObject);
  udUpdateType ut = 0;
  EXPECT_TRUE(Undo(*t.w, ut));
  EXPECT_EQ(t.tools.log, (std::vector<std::string>{"commit move"}));
  // Redo commits nothing.
  EXPECT_TRUE(Redo(*t.w, ut));
  EXPECT_EQ(t.tools.log.size(), 1u);
}

TEST(WindowUndo, DisposeAllAnsweredNoChangesNothing) {
  Window t;
  stroke(t, 20);
  EXPECT_TRUE(disposeUndoAll(*t.w));
  EXPECT_EQ(t.main.log, (std::vector<std::string>{"ask"}));
  EXPECT_TRUE(canUndo(*t.w));
  t.main.yes = true;
  EXPECT_TRUE(disposeUndoAll(*t.w));
  EXPECT_FALSE(canUndo(*t.w));
  t.w->m_eventPlaying = true;
  EXPECT_FALSE(disposeUndoAll(*t.w));
  t.w->m_eventPlaying = false;
}

TEST(WindowUndo, EditCommandsWaitForStrokesAndReplays) {
  Window t;
  EXPECT_TRUE(canAcceptEditCmd(*t.w, true, false, true, true));
  t.w->m_eventPlaying = true;
  EXPECT_FALSE(canAcceptEditCmd(*t.w, true, false, true, true));
  EXPECT_FALSE(canAcceptEditCmd(*t.w, true, true, true, true));  // not paused
  t.tools.paused = true;
  EXPECT_TRUE(canAcceptEditCmd(*t.w, true, true, true, true));
  t.tools.paused = false;
  EXPECT_TRUE(canAcceptEditCmd(*t.w, true, true, false, true));
  t.w->m_eventPlaying = false;
  t.in().FormMouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_FALSE(canAcceptEditCmd(*t.w, true, false, true, true));
  EXPECT_TRUE(canAcceptEditCmd(*t.w, true, false, true, false));
  t.in().FormMouseUp(mbLeft, ssLeft, 5, 5);
}

TEST(ToolGating, AnotherWindowTakesTheEyedropperOnly) {
  Window t;
  t.palette.current = nullptr;  // the palette works on another window
  t.palette.sub = tskDrawLocus;
  EXPECT_FALSE(t.in().canUseTools(ssLeft));
  EXPECT_TRUE(t.in().canUseTools(ssRight));  // the right-button picker
  t.in().profile().UseRBtnPicker = false;
  EXPECT_FALSE(t.in().canUseTools(ssRight));
  t.palette.sub = tskSpuitForeground;
  EXPECT_TRUE(t.in().canUseTools(ssLeft));
}

TEST(ToolGating, LayerMaskRefusesBlurAllowsPencil) {
  Window t;
  t.w->Paper()->SetEditMode(emLayerMask);
  t.palette.smudge = true;
  EXPECT_FALSE(t.in().canUseTools(ssLeft));
  t.palette.smudge = false;
  EXPECT_TRUE(t.in().canUseTools(ssLeft));
  t.w->Paper()->SetEditMode(emLayerImage);
  t.palette.smudge = true;  // on the image itself blur is fine
  EXPECT_TRUE(t.in().canUseTools(ssLeft));
}

TEST(ToolGating, ALockedLayerRefusesPaintingNotViewing) {
  Window t;
  t.w->Paper()->getActiveLayerData()->setLocked(true);
  EXPECT_FALSE(t.in().canUseTools(ssLeft));
  t.palette.sub = tskSeedFill;
  EXPECT_FALSE(t.in().canUseTools(ssLeft));
  t.palette.sub = tskGrabberPosition;
  EXPECT_TRUE(t.in().canUseTools(ssLeft));
  t.palette.sub = tskDrawLocus;
  t.in().UpdateControls(5, 5);
  EXPECT_EQ(t.in().cursor(), 56);
}

}  // namespace
}  // namespace vg
