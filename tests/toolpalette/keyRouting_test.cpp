// The palette's keys: the temporary modes of the held keys for both assignments, the key
// commands of the shortcut table, the cycle of a repeated tool key, the tool shift on its timer,
// Tab, and the selection under the cursor.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTimer>
#include <QtTest/QTest>

#include "materialui/penMethodListView.h"
#include "toolpalette/options/toolFrames.h"
#include "toolpalette/toolSelectTest.h"
#include "ui/dockFloatManager.h"

namespace vg {
namespace {

using tptest::ToolSelectTest;

constexpr int kCtrl = platform::kVkControl, kAlt = platform::kVkMenu, kShift = platform::kVkShift,
              kSpace = platform::kVkSpace;

struct SSysModeCase {
  const char* what;
  bool oldShortCut;
  TToolDetail tool;
  std::initializer_list<int> keys;
  bool layerMoveWithCtrl;
  bool selection;  // the document has an active selection
  bool result;
  eSYSMODE mode;
  Byte sub;
};

// clang-format off
const SSysModeCase kSysModeCases[] = {
    {"Space: hand", false, tdPencil6, {kSpace}, false, false, true, SYSMODE_GRABBER, 0},
    {"Ctrl+Space: zoom in", false, tdPencil6, {kCtrl, kSpace}, false, false, true, SYSMODE_ZOOM, 0},
    {"Ctrl+Alt+Space: zoom out", false, tdPencil6, {kCtrl, kAlt, kSpace}, false, false, true, SYSMODE_ZOOM, 1},
    {"Alt+Space: rotate", false, tdPencil6, {kAlt, kSpace}, false, false, true, SYSMODE_GRABBER, 1},
    {"Alt: eyedropper", false, tdPencil6, {kAlt}, false, false, true, SYSMODE_SPUIT, 0},
    {"Alt with a selection shape", false, tdSelectEllipse, {kAlt}, false, false, false, SYSMODE_SELECT, 2},
    {"Alt with the wand, no selection", false, tdMagicWand, {kAlt}, false, false, true, SYSMODE_SPUIT, 0},
    {"Alt with the wand over a selection", false, tdMagicWand, {kAlt}, false, true, false, SYSMODE_SINGLE, 3},
    {"Alt with the ruler", false, tdRuler, {kAlt}, false, false, false, SYSMODE_RULER, 0},
    {"Alt with the zoom: out", false, tdZoom, {kAlt}, false, false, true, SYSMODE_ZOOM, 1},
    {"Ctrl+Alt: pen size", false, tdPencil6, {kCtrl, kAlt}, false, false, true, SYSMODE_GRABBER, 2},
    {"Ctrl+Alt with a selection shape", false, tdSelectRectangle, {kCtrl, kAlt}, false, false, false, SYSMODE_SELECT, 0},
    {"Ctrl without the setting", false, tdPencil6, {kCtrl}, false, false, false, SYSMODE_PAINT, 0},
    {"Ctrl: layer move", false, tdPencil6, {kCtrl}, true, false, true, SYSMODE_DRAG, 0},
    {"Ctrl with the rectangle fill", false, tdFillRectangle, {kCtrl}, true, false, false, SYSMODE_FILL, 0},
    {"Ctrl with the eyedropper", false, tdSpuit, {kCtrl}, true, false, false, SYSMODE_SPUIT, 0},
    {"Ctrl with the trim", false, tdTrim, {kCtrl}, true, false, false, SYSMODE_DRAG, 5},
    {"Ctrl with the polygon fill", false, tdFillPolygon, {kCtrl}, true, false, true, SYSMODE_DRAG, 0},
    {"Ctrl+Shift: no layer move", false, tdPencil6, {kCtrl, kShift}, true, false, false, SYSMODE_PAINT, 0},
    {"Shift alone", false, tdPencil6, {kShift}, false, false, false, SYSMODE_PAINT, 0},
    {"nothing held", false, tdSeedFill, {}, true, false, false, SYSMODE_SINGLE, 2},
    {"old: Shift eyedropper", true, tdPencil6, {kShift}, false, false, true, SYSMODE_SPUIT, 0},
    {"old: Shift with the hand", true, tdGrabberPosition, {kShift}, false, false, false, SYSMODE_GRABBER, 0},
    {"old: Shift with the zoom", true, tdZoom, {kShift}, false, false, false, SYSMODE_ZOOM, 0},
    {"old: Alt rotates", true, tdPencil6, {kAlt}, false, false, true, SYSMODE_GRABBER, 1},
    {"old: Alt+Shift", true, tdPencil6, {kAlt, kShift}, false, false, false, SYSMODE_PAINT, 0},
    {"old: Space hand", true, tdPencil6, {kSpace}, false, false, true, SYSMODE_GRABBER, 0},
    {"old: Ctrl+Space zoom in", true, tdPencil6, {kCtrl, kSpace}, false, false, true, SYSMODE_ZOOM, 0},
    {"old: Ctrl+Shift layer move", true, tdPencil6, {kCtrl, kShift}, true, false, true, SYSMODE_DRAG, 0},
    {"old: Ctrl alone, no layer move", true, tdPencil6, {kCtrl}, true, false, false, SYSMODE_PAINT, 0},
    {"old: Ctrl with the zoom: out", true, tdZoom, {kCtrl}, false, false, true, SYSMODE_ZOOM, 1},
};
// clang-format on

class SysModeTest : public ToolSelectTest {
 protected:
  // The whole document selected, or nothing.
  void select(bool all) {
    if (all) {
      ASSERT_TRUE(window->doSelectAll());
    } else if (window->Paper()->hasActiveMask()) {
      ASSERT_TRUE(window->doDeselectAll());
    }
    ASSERT_EQ(window->Paper()->hasActiveMask(), all);
  }
};

TEST_F(SysModeTest, CheckSysModeFollowsTheRulesOfBothAssignments) {
  attach();
  for (const SSysModeCase& c : kSysModeCases) {
    SCOPED_TRACE(c.what);
    appProfile().UseOldShortCut = c.oldShortCut;
    appProfile().layerMoveWithCtrlKey = c.layerMoveWithCtrl;
    select(c.selection);
    form->SetToolMode(c.tool);
    held = std::set<int>(c.keys);
    eSYSMODE mode = SYSMODE_MAX_NUM;
    Byte sub = 99;
    EXPECT_EQ(form->CheckSysMode(mode, sub, true), c.result);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(sub, c.sub);
  }
}

TEST_F(SysModeTest, TheSelectionUnderTheCursorOffersItsMove) {
  attach();
  form->SetToolMode(tdSelectRectangle);
  select(true);
  QWidget* canvas = window->canvasWidget();
  // The cursor goes back where it was: other tests' screenshots must not show a hover.
  struct SCursorBack {
    QPoint at = QCursor::pos();
    ~SCursorBack() { QCursor::setPos(at); }
  } back;
  eSYSMODE mode;
  Byte sub;
  // Far outside the window nothing is read and no move is offered.
  QCursor::setPos(canvas->mapToGlobal(QPoint(-30000, -30000)));
  EXPECT_FALSE(form->IsCursorOnSelection());
  EXPECT_FALSE(form->CheckSysMode(mode, sub, false));
  QCursor::setPos(canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 2)));
  if (QCursor::pos() != canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 2)))
    GTEST_SKIP() << "the platform does not move the cursor";
  EXPECT_TRUE(form->IsCursorOnSelection());
  ASSERT_TRUE(form->CheckSysMode(mode, sub, false));
  EXPECT_EQ(mode, SYSMODE_DRAG);
  EXPECT_EQ(sub, DRAGMODE_MOVE_SELECT);
  // The keys alone never offer it, nor does Shift held.
  EXPECT_FALSE(form->CheckSysMode(mode, sub, true));
  held = {kShift};
  EXPECT_FALSE(form->IsCursorOnSelection());
  held.clear();
  select(false);
  EXPECT_FALSE(form->IsCursorOnSelection());
}

TEST_F(ToolSelectTest, TemporaryModesSwitchTheSubKindAndComeBack) {
  attach();
  form->SetToolMode(tdSelectEllipse);
  form->HookSysMode(SYSMODE_GRABBER, 0);
  EXPECT_EQ(form->toolSubMode(), tskGrabberPosition);
  EXPECT_EQ(window->input().GetToolSubMode(), tskGrabberPosition);
  // Only one at a time.
  form->HookSysMode(SYSMODE_ZOOM, 1);
  EXPECT_EQ(form->toolSubMode(), tskGrabberPosition);
  form->UnhookSysMode(false);
  EXPECT_EQ(form->toolSubMode(), tskSelectEllipse);
  EXPECT_EQ(form->FToolMode, tdSelectEllipse);
  form->UnhookSysMode(false);
  EXPECT_EQ(form->toolSubMode(), tskSelectEllipse);
}

// ---- Key commands

// Presses a key as the main window routes it: hook, process, release.
bool tap(TToolForm* form, Integer key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  form->HookKey(key);
  const bool used = form->ProcessKey(key, Cardinal(mods.toInt()));
  form->UnhookKey(key);
  return used;
}

TEST_F(ToolSelectTest, ARepeatedToolKeyWalksItsVariants) {
  // The key's memory holds the last of its tools until one is used through it.
  EXPECT_TRUE(tap(form, 'G'));
  EXPECT_EQ(form->FToolMode, tdSpread4);
  form->SetToolMode(tdBlur4);
  EXPECT_TRUE(tap(form, 'G'));
  EXPECT_EQ(form->FToolMode, tdFingerTip4);
  // A held key repeats without acting again.
  form->HookKey('G');
  EXPECT_TRUE(form->ProcessKey('G', 0));
  EXPECT_TRUE(form->ProcessKey('G', 0));
  form->UnhookKey('G');
  EXPECT_EQ(form->FToolMode, tdSpread4);
  // Without the cycle only Shift steps, falling back to the key's own command.
  appProfile().ToolFindNext = false;
  EXPECT_TRUE(tap(form, 'A'));
  EXPECT_EQ(form->FToolMode, tdPencil6);
  EXPECT_TRUE(tap(form, 'G'));
  EXPECT_TRUE(tap(form, 'G'));
  EXPECT_EQ(form->FToolMode, tdSpread4);
  EXPECT_TRUE(tap(form, 'G', Qt::ShiftModifier));
  EXPECT_EQ(form->FToolMode, tdBlur4);
  // A key no table binds is not used.
  EXPECT_FALSE(tap(form, 'Q'));
  EXPECT_FALSE(tap(form, 'Q', Qt::ShiftModifier));
}

TEST_F(ToolSelectTest, AToolKeyHeldPastTheShiftTimeIsATemporaryTool) {
  attach();
  ASSERT_EQ(form->FToolMode, tdPencil6);
  // Released before the timer: the new tool stays.
  form->HookKey('C');
  EXPECT_TRUE(form->ProcessKey('C', 0));
  EXPECT_EQ(form->FToolMode, tdTrim);
  EXPECT_TRUE(form->ToolShiftTimer()->isActive());
  EXPECT_EQ(form->ToolShiftTimer()->interval(), 250);
  form->UnhookKey('C');
  EXPECT_FALSE(form->ToolShiftTimer()->isActive());
  EXPECT_EQ(form->FToolMode, tdTrim);
  // Held past it: the tool before comes back at the release.
  form->HookKey('I');
  form->ProcessKey('I', 0);
  EXPECT_EQ(form->FToolMode, tdSpuit);
  // The 250 ms timer fires late on a loaded machine: wait for it rather than a fixed time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->HasToolWindowState(twsToolShiftMode); }, 5000));
  // Another key while it is held is swallowed until a key goes up.
  EXPECT_TRUE(form->ProcessKey('W', 0));
  EXPECT_EQ(form->FToolMode, tdSpuit);
  form->UnhookKey('I');
  EXPECT_EQ(form->FToolMode, tdTrim);
  EXPECT_FALSE(form->HasToolWindowState(twsToolShiftMode));
  // During a stroke the tool comes back at the button's release.
  form->HookKey('A');
  form->ProcessKey('A', 0);
  form->ToolShiftTimerTimer();
  form->HookMouse();
  form->UnhookKey('A');
  EXPECT_EQ(form->FToolMode, tdPencil6);
  form->UnhookMouse();
  EXPECT_EQ(form->FToolMode, tdTrim);
  // A tool key during such a stroke does not overwrite the tool to come back to.
  form->HookKey('I');
  form->ProcessKey('I', 0);
  form->ToolShiftTimerTimer();
  form->HookMouse();
  form->UnhookKey('I');
  form->HookKey('W');
  form->ProcessKey('W', 0);
  EXPECT_EQ(form->FToolMode, tdMagicWand);
  form->UnhookMouse();
  EXPECT_EQ(form->FToolMode, tdMagicWand);
  form->UnhookKey('W');
  EXPECT_EQ(form->FToolMode, tdTrim);
  // Without the tool shift the timer never starts.
  appProfile().UseToolShift = false;
  form->HookKey('A');
  form->ProcessKey('A', 0);
  EXPECT_FALSE(form->ToolShiftTimer()->isActive());
  form->UnhookKey('A');
}

TEST_F(ToolSelectTest, TabTogglesTheFloatingPalettesCtrlTabIsNotUsed) {
  ui::TDockFloatManager* m = form->PalMngr();
  const bool was = m->Minimized();
  EXPECT_TRUE(tap(form, 0x09));
  EXPECT_NE(m->Minimized(), was);
  EXPECT_FALSE(tap(form, 0x09, Qt::ControlModifier));
  EXPECT_NE(m->Minimized(), was);
  // During playback only Tab acts.
  form->FIsPlay = true;
  EXPECT_FALSE(tap(form, 'G'));
  EXPECT_EQ(form->FToolMode, tdPencil6);
  EXPECT_TRUE(tap(form, 0x09));
  EXPECT_EQ(m->Minimized(), was);
  form->FIsPlay = false;
}

TEST_F(ToolSelectTest, OpacityKeysAndBrushKeysAct) {
  // Bind the opacity and brush commands to the digit keys and J and U, as a user would.
  CShortCutMngr table;
  table.initShortCutAll();
  for (Integer i = 0; i < 10; ++i)
    table.appendObj({smEtc, sbOther, Word(1344 + i), Word('0' + (i + 1) % 10)});
  table.appendObj({smEtc, sbOther, 1354, 'J'});
  table.appendObj({smEtc, sbOther, 1355, 'U'});
  table.appendObj({smEtc, sbOther, 1366, 'L', true});
  table.appendObj({smEtc, sbOther, 1364, 'L', false, true});
  host.table = &table;
  form->SetToolMode(tdFillEllipse);
  for (Integer i = 0; i < 10; ++i) {
    EXPECT_TRUE(tap(form, '0' + (i + 1) % 10));
    EXPECT_EQ(form->NumToolDens.Value(), Single(10 * (i + 1))) << i;
  }
  EXPECT_EQ(form->FrameOptFillFigure()->Dens().num->Value(), 100);
  EXPECT_TRUE(tap(form, '3'));
  EXPECT_EQ(form->FrameOptFillFigure()->Dens().num->Value(), 30);
  // The previous brush at the first preset keeps it.
  form->SetToolMode(tdPencil6);
  ui::TPenMethodListView* brushes = form->DrpPenMtd();
  ASSERT_NE(brushes, nullptr);
  if (brushes->IsValidIndex(0)) brushes->SelectItem(0, true);
  const Integer first = brushes->GetSelectIndex();
  EXPECT_TRUE(tap(form, 'J'));
  EXPECT_EQ(brushes->GetSelectIndex(), first);
  EXPECT_FALSE(form->FPalStat.Has(psPenMtdUpdate));
  if (brushes->IsValidIndex(1)) {
    EXPECT_TRUE(tap(form, 'U'));
    EXPECT_EQ(brushes->GetSelectIndex(), 1);
  }
  // Without a painting tool the brush keys are used only by the gradient.
  form->SetToolMode(tdSeedFill);
  EXPECT_FALSE(tap(form, 'J'));
  form->SetToolMode(tdGradient);
  EXPECT_TRUE(tap(form, 'J'));
  // The stroke method; a document command the palette does not serve is not used.
  form->SetToolMode(tdPencil6);
  EXPECT_TRUE(tap(form, 'L', Qt::ShiftModifier));
  EXPECT_EQ(form->FToolSubMode, Cardinal(tskDrawLine));
  EXPECT_FALSE(tap(form, 'L', Qt::ControlModifier));
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST_F(ToolSelectTest, TheNavigatorWheelZoomsInTowardsTheUserAndCtrlReverses) {
  form->NavigatorMouseWheel(Qt::NoModifier, -120);  // no window: nothing
  attach();
  window->ChangeZoom(36000, false);
  const Single start = window->geometry().GetZoomLevel();
  form->NavigatorMouseWheel(Qt::NoModifier, -120);
  const Single in = window->geometry().GetZoomLevel();
  EXPECT_GT(in, start);
  form->NavigatorMouseWheel(Qt::NoModifier, 120);
  EXPECT_FLOAT_EQ(window->geometry().GetZoomLevel(), start);
  form->NavigatorMouseWheel(Qt::ControlModifier, 120);
  EXPECT_FLOAT_EQ(window->geometry().GetZoomLevel(), in);
  form->NavigatorMouseWheel(Qt::ControlModifier, -120);
  EXPECT_FLOAT_EQ(window->geometry().GetZoomLevel(), start);
}

}  // namespace
}  // namespace vg
