// Undo, redo and gating from the window: held buttons, a pending move, tools in another window
// and on a layer mask, discarding all undo data; the transparency lock of the selected layers,
// whether a selection is in force, and the grabber control.
#include "drawwindow/windowUndo.h"

#include <gtest/gtest.h>

#include "filters/filterCommands.h"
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

bool locked(Window& t, Integer i) { return t.w->Paper()->getLayer(i)->MaskProtected(); }

TEST(LayerProtection, TheActiveLayerTogglesAsOneUndoStep) {
  Window t;
  t.w->FDrawWindowState |= stateBit(stMoveObject);
  EXPECT_TRUE(canMaskProtect(*t.w));
  EXPECT_FALSE(SelectedLayersIsProtectedMask(*t.w));
  EXPECT_TRUE(doSelectedLayersProtectMask(*t.w));
  EXPECT_EQ(t.tools.log, (std::vector<std::string>{"commit move"}));
  EXPECT_TRUE(locked(t, 0));
  EXPECT_TRUE(SelectedLayersIsProtectedMask(*t.w));
  EXPECT_EQ(t.palette.layerViews, 1);
  t.w->FDrawWindowState = 0;
  udUpdateType ut = 0;
  ASSERT_TRUE(canUndo(*t.w));
  EXPECT_TRUE(Undo(*t.w, ut));
  EXPECT_FALSE(locked(t, 0));
  EXPECT_TRUE(Redo(*t.w, ut));
  EXPECT_TRUE(locked(t, 0));
  EXPECT_TRUE(doSelectedLayersProtectMask(*t.w));
  EXPECT_FALSE(locked(t, 0));
}

// Several selected layers follow the first one: all locked unless it is, text layers never.
TEST(LayerProtection, SeveralLayersFollowTheFirstSelected) {
  struct Case {
    bool first, second;  // locked before
    bool wantFirst, wantSecond;
  };
  const Case cases[] = {
      {false, false, true, true},
      {true, false, false, false},
      {false, true, true, true},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    Window t;
    TPaper* p = t.w->Paper();
    ASSERT_GE(p->CreateLayer(1, 80, 60, LM_STD, 255, true), 0);
    ASSERT_GE(p->CreateLayer(2, 80, 60, LM_STD, 255, true), 0);
    p->getLayer(2)->setTextLayer(true);
    p->getLayer(0)->setMaskProtected(c.first);
    p->getLayer(1)->setMaskProtected(c.second);
    p->selectedLayerIndexList() = {0, 1};
    EXPECT_TRUE(canMaskProtect(*t.w));
    EXPECT_TRUE(doSelectedLayersProtectMask(*t.w));
    EXPECT_EQ(locked(t, 0), c.wantFirst) << c.first << c.second;
    EXPECT_EQ(locked(t, 1), c.wantSecond) << c.first << c.second;
    // A text layer among them: the command is not offered and the text layer stays as it is.
    p->selectedLayerIndexList() = {0, 2};
    EXPECT_FALSE(canMaskProtect(*t.w));
    p->getLayer(0)->setMaskProtected(false);
    EXPECT_TRUE(doSelectedLayersProtectMask(*t.w));
    EXPECT_TRUE(locked(t, 0));
    EXPECT_FALSE(locked(t, 2));
  }
  Window t;
  t.w->Paper()->selectedLayerIndexList().clear();
  EXPECT_TRUE(canMaskProtect(*t.w));
  EXPECT_FALSE(SelectedLayersIsProtectedMask(*t.w));
}

TEST(WindowGating, ASelectionIsInForceWhenEnabledAndNotEmpty) {
  Window t;
  TPaper* p = t.w->Paper();
  CMaskMngr* mm = p->__getMaskMngr();
  ASSERT_NE(mm, nullptr);
  ASSERT_TRUE(mm->getActiveMask() != nullptr && mm->getActiveMask()->createMask(80, 60));
  const Integer empty = mm->insertAt(mm->getMaskCount(), std::make_unique<CMaskData>(1));
  ASSERT_GT(empty, 0);
  p->setSelectionEnabled(false);
  EXPECT_FALSE(isMaskEnable(*t.w));
  p->setSelectionEnabled(true);
  EXPECT_TRUE(isMaskEnable(*t.w));
  EXPECT_TRUE(isMaskEnable(*t.w, mm->getCurIndex()));
  EXPECT_FALSE(isMaskEnable(*t.w, empty));
  EXPECT_FALSE(isMaskEnable(*t.w, 99));
}

// The grabber control shows for the grabber tool only, with the preference set, no middle
// button and no replay; centred in the view for the palette's tool, on the cursor for a tool
// the keys picked.
TEST(ToolGating, TheGrabberControlFollowsTheTool) {
  Window t;
  const sSize vp = t.w->geometry().FViewportSize;
  t.palette.sub = tskGrabberPosition;
  t.in().UpdateControls(7, 9);
  EXPECT_FALSE(t.palette.grabber);  // preference off
  t.in().profile().UseGrabCtrl = true;
  t.in().UpdateControls(7, 9);
  EXPECT_TRUE(t.palette.grabber);
  EXPECT_EQ(t.palette.grabberCentres, (std::vector<TPoint>{{vp.x / 2, vp.y / 2}}));
  t.in().UpdateControls(8, 9);  // already shown: nothing again
  EXPECT_EQ(t.palette.grabberCentres.size(), 1u);
  t.w->FDrawWindowState |= stateBit(stMBtn);
  t.in().UpdateControls(7, 9);
  EXPECT_FALSE(t.palette.grabber);
  t.w->FDrawWindowState = 0;
  t.w->m_eventPlaying = true;
  t.in().UpdateControls(7, 9);
  EXPECT_FALSE(t.palette.grabber);
  t.w->m_eventPlaying = false;
  // Space picks the grabber over the pencil: the control comes to the cursor.
  t.palette.sub = tskDrawLocus;
  t.palette.keyMode = true;
  t.palette.keySys = SYSMODE_GRABBER;
  t.palette.keySub = 0;
  t.in().UpdateControls(7, 9);
  EXPECT_TRUE(t.palette.grabber);
  EXPECT_EQ(t.palette.grabberCentres.back(), (TPoint{7, 9}));
  t.palette.keyMode = false;
  t.in().UpdateControls(7, 9);
  EXPECT_FALSE(t.palette.grabber);
  // The material window leaves the control alone.
  t.palette.material = t.w.get();
  t.palette.sub = tskGrabberPosition;
  t.in().UpdateControls(7, 9);
  EXPECT_FALSE(t.palette.grabber);
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(WindowFilters, InvertRunsThroughTheWindowAndUndoes) {
  test::Window t;
  const Integer layer = t.w->Paper()->ActiveLayer();
  const Cardinal before = t.layerPixel(20, 20);
  EXPECT_TRUE(filterNega(t.w.get(), t.w->Paper()->FlowImage(), layer, false));
  const Cardinal inverted = t.layerPixel(20, 20);
  EXPECT_EQ(inverted, (before & 0xFF000000u) | (~before & 0x00FFFFFFu));
  udUpdateType ut = 0;
  ASSERT_TRUE(canUndo(*t.w));
  EXPECT_TRUE(Undo(*t.w, ut));
  EXPECT_EQ(t.layerPixel(20, 20), before);
  // During a stroke the window takes no filter.
  t.in().FormMouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_FALSE(filterNega(t.w.get(), t.w->Paper()->FlowImage(), layer, false));
  t.in().FormMouseUp(mbLeft, ssLeft, 5, 5);
  resetLastFilter();
}

}  // namespace
}  // namespace vg
