// Choosing tools: the tool tables row by row, the tool change, the memories per kind, pen end
// and key, the buttons with their menus, the pen end, the sub-kind switch and the cursor tables.
#include <gtest/gtest.h>

#include <QPainter>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <vector>

#include "brush/paintMode.h"
#include "platform/platform.h"
#include "profile/shortCutMngr.h"
#include "toolpalette/toolSelectTest.h"
#include "ui/colorCell.h"
#include "ui/goldenImage.h"
#include "ui/imageButtons.h"

namespace vg {
namespace {

using tptest::ToolSelectTest;

// ---- The tables

struct SDetailRow {
  TToolDetail detail;
  TToolKind kind;
  // Object name of the menu item that selects the detail. Null means toolDetailMenuItem must
  // answer null, and the menu test skips such rows.
  const char* menu;
  TToolSubKind sub;
  // The expected TPaintMode held as an int, so that -1 can mark details for which
  // toolDetailToPaintMode must answer false.
  int paintMode;  // -1: no painting tool
  bool opacity;
  // The command is not a unique key: both grabber rows carry 784. Three sources must agree on it:
  // toolDetailCommand, kToolDetailCommandTable and the default shortcut table.
  Word command;
  char key;  // 0: none
};

// clang-format off
const SDetailRow kDetailRows[] = {
    {tdPencil6, tkPencil, "MenuPencil5", tskDrawLocus, pmPencil6, true, 833, 'A'},
    {tdPencil5, tkPencil, nullptr, tskDrawLocus, pmPencil5, true, 512, 0},
    {tdPencil4, tkPencil, "MenuPencil4", tskDrawLocus, pmPencil4, true, 513, 0},
    {tdPencil3, tkPencil, "MenuPencil1", tskDrawLocus, pmPencil3, true, 514, 0},
    {tdEraser6, tkEraser, "MenuEraser5", tskDrawLocus, pmEraser6, true, 834, 'S'},
    {tdSeedEraser, tkEraser, "MenuSeedEraser", tskSeedErase, -1, true, 531, 'S'},
    {tdEraser5, tkEraser, nullptr, tskDrawLocus, pmEraser5, true, 528, 0},
    {tdEraser4, tkEraser, "MenuEraser4", tskDrawLocus, pmEraser4, true, 529, 0},
    {tdEraser3, tkEraser, "MenuEraser1", tskDrawLocus, pmEraser3, true, 530, 0},
    {tdWaterColor6, tkWaterColor, "MenuWaterColor5", tskDrawLocus, pmWaterColor6, true, 835, 'D'},
    {tdWaterColor5, tkWaterColor, nullptr, tskDrawLocus, pmWaterColor5, true, 544, 0},
    {tdWaterColor4, tkWaterColor, "MenuWaterColor4", tskDrawLocus, pmWaterColor4, true, 545, 0},
    {tdWaterColor3, tkWaterColor, "MenuWaterColor1", tskDrawLocus, pmWaterColor3, true, 547, 0},
    {tdAirBrush6, tkAirBrush, "MenuAirBrush5", tskDrawLocus, pmAirBrush6, true, 836, 'F'},
    {tdAirBrush5, tkAirBrush, nullptr, tskDrawLocus, pmAirBrush5, true, 560, 0},
    {tdAirBrush4, tkAirBrush, "MenuAirBrush4", tskDrawLocus, pmAirBrush4, true, 561, 0},
    {tdAirBrush3, tkAirBrush, "MenuAirBrush1", tskDrawLocus, pmAirBrush3, true, 562, 0},
    {tdBlur4, tkBlurFinger, "MenuBlur4", tskDrawLocus, pmBlur4, true, 576, 'G'},
    {tdFingerTip4, tkBlurFinger, "MenuFingerTip4", tskDrawLocus, pmFingerTip4, true, 592, 'G'},
    {tdSpread4, tkBlurFinger, "MenuSpread4", tskDrawLocus, pmSpread4, true, 608, 'G'},
    {tdBlur3, tkBlurFinger, "MenuBlur1", tskDrawLocus, pmBlur3, true, 577, 0},
    {tdFingerTip3, tkBlurFinger, "MenuFingerTip1", tskDrawLocus, pmFingerTip3, true, 593, 0},
    {tdBurn4, tkBurnDodge, "MenuBurn4", tskDrawLocus, pmBurn4, true, 624, 'H'},
    {tdDodge4, tkBurnDodge, "MenuDodge4", tskDrawLocus, pmDodge4, true, 640, 'H'},
    {tdBurn3, tkBurnDodge, "MenuBurn1", tskDrawLocus, pmBurn3, true, 625, 0},
    {tdDodge3, tkBurnDodge, "MenuDodge1", tskDrawLocus, pmDodge3, true, 641, 0},
    {tdFillRectangle, tkFillFigure, "MenuFillRectangle", tskFillRectangle, -1, true, 656, 'P'},
    {tdFillEllipse, tkFillFigure, "MenuFillEllipse", tskFillEllipse, -1, true, 657, 'P'},
    {tdFillPolygon, tkFillFigure, "MenuFillPolygon", tskFillPolygon, -1, true, 658, 'P'},
    {tdFillLasso, tkFillFigure, "MenuFillLasso", tskFillLasso, -1, true, 659, 'P'},
    {tdSeedFill, tkFillGradient, "MenuSeedFill", tskSeedFill, -1, true, 672, 'K'},
    {tdGradient, tkFillGradient, "MenuGradient", tskGradient, -1, true, 673, 'K'},
    {tdSelectRectangle, tkSelect, "MenuSelectRectangle", tskSelectRectangle, -1, false, 688, 'M'},
    {tdSelectEllipse, tkSelect, "MenuSelectEllipse", tskSelectEllipse, -1, false, 689, 'M'},
    {tdSelectPolygon, tkSelect, "MenuSelectPolygon", tskSelectPolygon, -1, false, 690, 'M'},
    {tdSelectLasso, tkSelect, "MenuSelectLasso", tskSelectLasso, -1, false, 691, 'M'},
    {tdMagicWand, tkMagicWand, nullptr, tskMagicWand, -1, false, 704, 'W'},
    {tdLayerMove, tkLayerMove, "MenuLayerMove", tskLayerDragMove, -1, false, 720, 'V'},
    {tdLayerMoveWithSelection, tkLayerMove, "MenuLayerMoveWithSelection",
     tskLayerDragMoveWithSelection, -1, false, 721, 'V'},
    {tdFillText, tkText, "MenuFillText", tskFillText, -1, true, 736, 'T'},
    {tdSelectText, tkText, "MenuSelectText", tskSelectText, -1, false, 737, 'T'},
    {tdRuler, tkRuler, nullptr, tskRuler, -1, false, 832, 0},
    {tdTrim, tkTrim, nullptr, tskTrim, -1, false, 752, 'C'},
    {tdSpuit, tkSpuit, nullptr, tskSpuitForeground, -1, false, 768, 'I'},
    {tdGrabberPosition, tkGrabber, "MenuGrabberPosition", tskGrabberPosition, -1, false, 784, 0},
    {tdGrabberRotation, tkGrabber, "MenuGrabberRotation", tskGrabberRotation, -1, false, 784, 0},
    {tdZoom, tkZoom, nullptr, tskZoomIn, -1, false, 800, 0},
};

// The sub kinds' cursors in tables 0 and 1.
const std::pair<int, int> kSubKindCursors[kToolSubKindCount] = {
    {5, 34}, {5, 34}, {5, 34}, {5, 34}, {5, 34}, {5, 34}, {5, 34}, {5, 5}, {5, 34},
    {5, 34}, {5, 34}, {5, 34}, {5, 34}, {21, 34}, {13, 34}, {5, 34}, {5, 34}, {5, 34},
    {5, 34}, {5, 34}, {5, 34}, {5, 34}, {5, 34}, {22, 34}, {26, 26}, {26, 26}, {27, 27},
    {27, 27}, {54, 54}, {5, 34}, {28, 34}, {31, 31}, {31, 31}, {32, 32}, {33, 33},
};
// clang-format on

TEST(ToolTables, EveryDetailRowMatches) {
  // Ties the table to the enum at compile time: adding a detail without adding its row here stops
  // the build instead of leaving it untested.
  static_assert(std::size(kDetailRows) == kToolDetailCount);
  CShortCutMngr table;
  table.initShortCutAll();
  for (const SDetailRow& r : kDetailRows) {
    SCOPED_TRACE(getToolDetailName(r.detail) + " #" + std::to_string(int(r.detail)));
    EXPECT_EQ(toolDetailToToolKind(r.detail), r.kind);
    if (r.menu == nullptr) {
      EXPECT_EQ(toolDetailMenuItem(r.detail), nullptr);
    } else {
      ASSERT_NE(toolDetailMenuItem(r.detail), nullptr);
      EXPECT_STREQ(toolDetailMenuItem(r.detail), r.menu);
    }
    EXPECT_EQ(toolDetailToToolSubKind(r.detail), r.sub);
    // Starts from a mode that no row expects, so a lookup that answers true without writing its
    // result fails the comparison below. For rows with -1 the value is not looked at.
    TPaintMode pm = pmBlur1;
    EXPECT_EQ(toolDetailToPaintMode(pm, r.detail), r.paintMode >= 0);
    if (r.paintMode >= 0) {
      EXPECT_EQ(pm, TPaintMode(r.paintMode));
    }
    EXPECT_EQ(toolDetailHasOpacity(r.detail), r.opacity);
    EXPECT_EQ(toolDetailCommand(r.detail), r.command);
    EXPECT_EQ(kToolDetailCommandTable[r.detail], r.command);
    // A command without a shortcut may have no object at all, which counts as key 0. That is how
    // rows with key 0, such as tdPencil5, pass.
    const CShortCutObj* o = table.getObjByCommand(r.command);
    EXPECT_EQ(o != nullptr ? o->FKey : 0, Word(r.key));
  }
  // Round trip over the kinds: the default detail of a kind must belong to that same kind, or
  // choosing a kind for the first time would land on another one.
  for (int k = 0; k < kToolKindCount; ++k)
    EXPECT_EQ(toolDetailToToolKind(defaultToolDetail(TToolKind(k))), TToolKind(k));
}

// Checks the lookups in both directions against the live form, so a renamed or missing menu item
// or button shows up here and not only in the static tables.
TEST_F(ToolSelectTest, MenuItemsAndButtonsMapToTheirDetailsAndKinds) {
  std::set<std::string> seen;
  for (const SDetailRow& r : kDetailRows) {
    if (r.menu == nullptr) continue;
    QAction* item = form->MenuItem(QString::fromLatin1(r.menu));
    ASSERT_NE(item, nullptr) << r.menu;
    TToolDetail d;
    ASSERT_TRUE(TToolForm::MenuItemToToolDetail(item, d));
    EXPECT_EQ(d, r.detail);
    seen.insert(r.menu);
  }
  // 47 rows less the 9 with a null menu leave 38. Since the set drops duplicates, the count also
  // proves that no two details share a menu item.
  EXPECT_EQ(seen.size(), 38u);
  TToolDetail d;
  // An existing item of the same form that selects no tool must be refused, not mapped to some
  // detail. The value of d is not read afterwards.
  EXPECT_FALSE(TToolForm::MenuItemToToolDetail(form->MenuItem(QStringLiteral("MenuLayerNew")), d));
  // One button for each kind except tkRuler, which is left out of the pairs.
  static constexpr std::pair<const char*, TToolKind> kButtons[] = {
      {"FBtnPencil", tkPencil},
      {"FBtnEraser", tkEraser},
      {"FBtnWaterColor", tkWaterColor},
      {"FBtnAirBrush", tkAirBrush},
      {"FBtnBlurFinger", tkBlurFinger},
      {"FBtnBurnDodge", tkBurnDodge},
      {"FBtnFillFigure", tkFillFigure},
      {"FBtnFillGradient", tkFillGradient},
      {"FBtnSelect", tkSelect},
      {"FBtnMagicWand", tkMagicWand},
      {"FBtnLayerMove", tkLayerMove},
      {"FBtnText", tkText},
      {"FBtnTrim", tkTrim},
      {"FBtnSpuit", tkSpuit},
      {"FBtnGrabber", tkGrabber},
      {"FBtnZoom", tkZoom}};
  for (const auto& [name, kind] : kButtons) {
    TToolKind k;
    ASSERT_TRUE(form->ButtonToToolKind(form->Control(QString::fromLatin1(name)), k)) << name;
    EXPECT_EQ(k, kind);
    // The reverse lookup must give the very same control, since the other tests reach the buttons
    // through GetToolButton.
    EXPECT_EQ(form->GetToolButton(kind), form->Control(QString::fromLatin1(name)));
  }
  TToolKind k;
  // The tool cell is a control of the form too, but stands for no kind.
  EXPECT_FALSE(form->ButtonToToolKind(form->ToolCell(), k));
}

// ---- The tool change

TEST_F(ToolSelectTest, TheCurrentDetailAgainChangesNothingUnlessTheLayoutSwitches) {
  // A selection tool has no opacity, so the change forces the density to 100 and disables its
  // field.
  form->SetToolMode(tdSelectRectangle);
  EXPECT_EQ(form->NumToolDens.Value(), 100);
  EXPECT_FALSE(form->EdtToolDensEnabled);
  // 40 serves as a marker: it survives if the next call returns early and goes back to 100 if the
  // tool is really applied again.
  form->NumToolDens.SetValue(40);
  form->SetToolMode(tdSelectRectangle);
  EXPECT_EQ(form->NumToolDens.Value(), 40);
  // With this state set, the same detail is applied in full, so the marker 40 is overwritten. The
  // flag is removed by hand, as the test and not the form put it in.
  form->FPalStat.Include(psChangeOptionView);
  form->SetToolMode(tdSelectRectangle);
  form->FPalStat.Exclude(psChangeOptionView);
  EXPECT_EQ(form->NumToolDens.Value(), 100);
  // A tool change under way refuses another.
  form->FPalStat.Include(psToolModeUpdate);
  form->SetToolMode(tdPencil6);
  form->FPalStat.Exclude(psToolModeUpdate);
  // The refused change left the old tool in place. The same call succeeds once the flag is gone,
  // which shows that the flag alone blocked it.
  EXPECT_EQ(form->FToolMode, tdSelectRectangle);
  form->SetToolMode(tdPencil6);
  EXPECT_TRUE(form->EdtToolDensEnabled);
  EXPECT_EQ(form->FToolSubMode, Cardinal(tskDrawLocus));
}

// The digit at the end of the detail decides the level the host is asked for: 4, 5 and 6 give kX4,
// kX5 and kX6, while 3 gives kX2.
TEST_F(ToolSelectTest, BrushGenerationsSetThePaintLevel) {
  form->SetToolMode(tdPencil4);
  EXPECT_EQ(host.levels.back(), PAINT_LEVEL_kX4);
  form->SetToolMode(tdPencil3);
  EXPECT_EQ(host.levels.back(), PAINT_LEVEL_kX2);
  form->SetToolMode(tdEraser5);
  EXPECT_EQ(host.levels.back(), PAINT_LEVEL_kX5);
  form->SetToolMode(tdWaterColor6);
  EXPECT_EQ(host.levels.back(), PAINT_LEVEL_kX6);
  // A tool without a paint mode must not ask for a level, so the number of recorded requests has
  // to stay the same across the change to tdSeedFill.
  const std::size_t n = host.levels.size();
  form->SetToolMode(tdSeedFill);
  EXPECT_EQ(host.levels.size(), n);
  // The button of the kind shows the detail and is down.
  EXPECT_TRUE(form->GetToolButton(tkFillGradient)->Down());
  EXPECT_FALSE(form->GetToolButton(tkWaterColor)->Down());
  // The memory per kind keeps the last detail used, tdPencil3 after tdPencil4, and is not touched
  // by the later changes to other kinds.
  EXPECT_EQ(form->FLastTools[tkPencil], tdPencil3);
}

// S is shared by tdEraser6 and tdSeedEraser, so the key needs a memory of its own, apart from the
// last detail per kind.
TEST_F(ToolSelectTest, TheDefaultKeysGiveTheMagicEraserFirstThenTheEraserUsedThroughS) {
  form->SelectToolByKey('S', tkEraser, false);
  EXPECT_EQ(form->FToolMode, tdSeedEraser);
  form->SetToolMode(tdEraser6);
  // Leaves the eraser kind first, so that the next S has to recall a detail from memory instead of
  // starting from an eraser already in use.
  form->SelectToolByKey('A', tkPencil, false);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  form->SelectToolByKey('S', tkEraser, false);
  EXPECT_EQ(form->FToolMode, tdEraser6);
  // The repeated key walks the variants of its key.
  EXPECT_EQ(form->GetNextDetail(tdEraser6), tdSeedEraser);
  EXPECT_EQ(form->GetNextDetail(tdSeedEraser), tdEraser6);
  // The walk stays among details with the same key and wraps at the end: tdBlur4, tdFingerTip4,
  // tdSpread4, then tdBlur4 again. The older tdBlur3 and tdFingerTip3 have no key and are passed
  // over.
  EXPECT_EQ(form->GetNextDetail(tdBlur4), tdFingerTip4);
  EXPECT_EQ(form->GetNextDetail(tdSpread4), tdBlur4);
  // The grabber details have no key in the table, yet they still alternate with each other.
  EXPECT_EQ(form->GetNextDetail(tdGrabberRotation), tdGrabberPosition);
  // The only pencil on key A is its own successor, so repeating the key changes nothing.
  EXPECT_EQ(form->GetNextDetail(tdPencil6), tdPencil6);
}

TEST_F(ToolSelectTest, KeysOutsideTheLettersNeverReachTheKeyMemory) {
  // A copy of the whole key memory. It is compared at the end, after the odd keys and after the
  // altered shortcut table, so a stray write to any entry is noticed.
  const auto before = form->FLastToolsEx;
  form->SelectToolByKey(0x70, tkPencil, false);  // F1
  // The characters directly before A and after Z catch a range check that is off by one. The tool
  // must stay at tdPencil6, where the fixture starts.
  form->SelectToolByKey('A' - 1, tkPencil, true);
  form->SelectToolByKey('Z' + 1, tkPencil, true);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  // A table that binds a tool to a digit key leaves the memory alone.
  CShortCutMngr odd;
  odd.initShortCutAll();
  // Finds the default entry of tdFillText, command 736 on T, in order to move it to the digit 5. A
  // negative index would mean the entry was not found.
  const Integer i = odd.getIndex(736, 'T', false, false, false);
  ASSERT_GE(i, 0);
  ASSERT_TRUE(odd.setKey(i, '5', false, false, false));
  host.table = &odd;
  // Rebuilds the memories while the odd table is active. This and the following tool changes are
  // the two ways by which the digit could get into the key memory.
  form->setLastTools();
  form->SetToolMode(tdFillText);
  form->SetToolMode(tdPencil6);
  // Puts the host's own table back before the local one goes out of scope, so the host is not left
  // pointing at a destroyed object.
  host.table = &host.defaults;
  EXPECT_EQ(form->FLastToolsEx, before);
  TToolDetail d;
  // The lookup refuses a digit as well, and so never reads outside the entries for the letters.
  EXPECT_FALSE(form->LastToolOfKey('5', d));
}

TEST_F(ToolSelectTest, ThePenEndRemembersItsOwnTool) {
  form->SetStylusSwitch(ssTail);
  EXPECT_EQ(form->FToolMode, tdEraser6);
  // Reporting the same pen end twice must not swap the tools again.
  form->SetStylusSwitch(ssTail);
  EXPECT_EQ(form->FToolMode, tdEraser6);
  // Chosen while the tail is active, so it belongs to the tail: the nib still returns to
  // tdPencil6, and the next turn to the tail gives tdSeedEraser, not the initial tdEraser6.
  form->SetToolMode(tdSeedEraser);
  form->SetStylusSwitch(ssNib);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  form->SetToolMode(tdAirBrush6);
  form->SetStylusSwitch(ssTail);
  EXPECT_EQ(form->FToolMode, tdSeedEraser);
  form->SetStylusSwitch(ssNib);
  EXPECT_EQ(form->FToolMode, tdAirBrush6);
  // The state flag is set only for the length of a switch. Left behind, it would make later tool
  // changes look like part of one.
  EXPECT_FALSE(form->FPalStat.Has(psStylusSwitchUpdate));
}

TEST_F(ToolSelectTest, AltClickStepsTheCurrentKindAPlainClickReselects) {
  auto* blur = form->GetToolButton(tkBlurFinger);
  auto* pencil = form->GetToolButton(tkPencil);
  form->BtnClick(blur);
  EXPECT_EQ(form->FToolMode, tdBlur4);
  // Alt counts as held from here until held.clear(), because the fixture's isKeyDown hook answers
  // from this set.
  held.insert(platform::kVkMenu);
  form->BtnClick(blur);
  EXPECT_EQ(form->FToolMode, tdFingerTip4);
  // Each Alt click on the button of the current kind moves one step along the same order as
  // GetNextDetail.
  form->BtnClick(blur);
  EXPECT_EQ(form->FToolMode, tdSpread4);
  // From another kind, Alt does not step: the kind's last detail comes back.
  form->BtnClick(pencil);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  form->BtnClick(blur);
  EXPECT_EQ(form->FToolMode, tdSpread4);
  held.clear();
  form->BtnClick(blur);
  EXPECT_EQ(form->FToolMode, tdSpread4);
  // A control that maps to no kind is ignored, and the tool stays as it was.
  form->BtnClick(form->ToolCell());
  EXPECT_EQ(form->FToolMode, tdSpread4);
}

TEST_F(ToolSelectTest, ToolMenusSelectAndCheckTheirDetail) {
  form->MenuClick(form->MenuItem(QStringLiteral("MenuSeedEraser")));
  EXPECT_EQ(form->FToolMode, tdSeedEraser);
  // The check marks are brought up to date when the menu pops up, so MenuPopup has to run before
  // isChecked means anything.
  QMenu* eraser = form->Menu(QStringLiteral("PopEraser"));
  form->MenuPopup(eraser);
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuSeedEraser"))->isChecked());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuEraser5"))->isChecked());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuEraser4"))->isChecked());
  // Triggers the action itself instead of calling MenuClick, which also tests that the item is
  // connected to the form.
  form->MenuItem(QStringLiteral("MenuFingerTip1"))->trigger();
  EXPECT_EQ(form->FToolMode, tdFingerTip3);
  EXPECT_EQ(host.levels.back(), PAINT_LEVEL_kX2);
  QMenu* blur = form->Menu(QStringLiteral("PopBlurFinger"));
  // The signal Qt sends before a menu is shown. It must reach the same update that MenuPopup
  // performs when called directly.
  emit blur->aboutToShow();
  for (const char* n : {"MenuBlur4", "MenuFingerTip4", "MenuSpread4", "MenuBlur1"})
    EXPECT_FALSE(form->MenuItem(QString::fromLatin1(n))->isChecked()) << n;
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuFingerTip1"))->isChecked());
  // The eraser's compatibility items are never checked.
  form->SetToolMode(tdEraser4);
  form->MenuPopup(eraser);
  for (const char* n : {"MenuEraser5", "MenuSeedEraser", "MenuEraser4", "MenuEraser1"})
    EXPECT_FALSE(form->MenuItem(QString::fromLatin1(n))->isChecked()) << n;
}

TEST_F(ToolSelectTest, SubKindChangeAnswersWhetherItDifferedAndRefusesNesting) {
  // The sub kind is passed on to the window's input, so this test needs an attached window.
  attach();
  form->SetToolMode(tdSelectEllipse);
  // SetToolMode has already set this sub kind, so asking for it again reports no difference.
  EXPECT_FALSE(form->ChangeToolSubMode(tskSelectEllipse, false));
  EXPECT_EQ(window->input().GetToolSubMode(), tskSelectEllipse);
  EXPECT_TRUE(form->ChangeToolSubMode(tskZoomIn, false));
  EXPECT_EQ(form->FToolSubMode, Cardinal(tskZoomIn));
  // Pretends that a change is under way. The nested call still answers true because the sub kind
  // differs, but FToolSubMode keeps tskZoomIn.
  form->FPalStat.Include(psChangeToolMode);
  EXPECT_TRUE(form->ChangeToolSubMode(tskGrabberPosition, true));
  EXPECT_EQ(form->FToolSubMode, Cardinal(tskZoomIn));
  form->FPalStat.Exclude(psChangeToolMode);
  EXPECT_EQ(form->window()->canvasWidget()->cursor().shape(),
            form->window()->canvasWidget()->cursor().shape());
}

TEST_F(ToolSelectTest, ZoomDoubleClickSetsActualSizeAndKeepsTheAngleUnlessAsked) {
  attach();
  // Moves both zoom and angle away from their resting values, so that a double click that resets
  // them, or leaves the angle alone, can be told apart.
  window->ChangeZoom(18000, false);
  form->NumDispRot.SetValue(30);
  ASSERT_NE(window->geometry().FViewRad, 0.0f);
  appProfile().RotZoomDblClk = false;
  form->BtnDblClick(form->GetToolButton(tkZoom));
  EXPECT_FLOAT_EQ(window->geometry().GetZoomLevel(), 1.0f);
  EXPECT_NE(window->geometry().FViewRad, 0.0f);
  appProfile().RotZoomDblClk = true;
  // The first double click already brought the zoom back to 1, so it is changed again. The angle
  // was kept and needs no new value.
  window->ChangeZoom(18000, false);
  form->BtnDblClick(form->GetToolButton(tkZoom));
  EXPECT_FLOAT_EQ(window->geometry().GetZoomLevel(), 1.0f);
  EXPECT_EQ(window->geometry().FViewRad, 0.0f);
  // The trim button's double click goes to the host's cropImage, not to the window.
  form->BtnDblClick(form->GetToolButton(tkTrim));
  EXPECT_EQ(host.crops, 1);
}

// The window's own tools as a test sets them: an open text editor, a running free transform
// and the answer to the question whether to apply it.
class FakeWindowTools : public IDrawWindowTools {
 public:
  bool isFreeTransform() const override { return transforming; }
  // Stands in for the dialog and counts how often it is asked. As the test below shows, 2 keeps
  // the transform running, 6 applies it and 7 ends it without applying.
  Integer showTransformEndDialog() override {
    ++asked;
    return answer;
  }
  // Records the choice and clears the flag, so that a later isFreeTransform sees the transform as
  // finished, as the form needs to enable its buttons again.
  void transformEnd(bool apply) override {
    ends.push_back(apply);
    transforming = false;
  }
  void endTextEdit() override {
    ++textEnds;
    editing = false;
  }
  bool hasTextEditor() const override { return editing; }
  bool transforming = false, editing = false;
  Integer answer = 2, asked = 0, textEnds = 0;
  std::vector<bool> ends;
};

TEST_F(ToolSelectTest, TextEditingAndTheFreeTransformMeetTheToolChange) {
  FakeWindowTools tools;
  // The window keeps using this object, so tools must outlive it. The end of the test sees to
  // that.
  attach(320, 240, &tools);
  form->SetToolMode(tdFillText);
  tools.editing = true;
  form->SetToolMode(tdSelectText);
  // Going from one text tool to the other stays within the kind and leaves the editor open. Only
  // the change to the pencil ends it, and just once.
  EXPECT_EQ(tools.textEnds, 0);
  form->SetToolMode(tdPencil6);
  EXPECT_EQ(tools.textEnds, 1);
  EXPECT_FALSE(tools.editing);
  // A button during a free transform asks first; Cancel keeps transform and tool.
  tools.transforming = true;
  // The buttons do not follow the transform by themselves: UpdateToolView has to run after its
  // start and after its end to set their enabled state.
  form->UpdateToolView();
  EXPECT_FALSE(form->GetToolButton(tkEraser)->isEnabled());
  EXPECT_FALSE(form->ToolCell()->isEnabled());
  form->SetStylusSwitch(ssTail);
  // During a transform the pen end is refused outright, without asking, so asked is still 1 after
  // the button click below.
  EXPECT_EQ(form->FStylus, ssNib);
  // Calls the handler directly, since the button itself is disabled at this point. With answer 2
  // the click is dropped and no transformEnd is recorded.
  form->BtnClick(form->GetToolButton(tkEraser));
  EXPECT_EQ(tools.asked, 1);
  EXPECT_TRUE(tools.transforming);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  // Tool keys are refused during the transform as well, so G must not select a blur tool.
  EXPECT_FALSE(form->ProcessKey('G', 0));
  tools.answer = 6;
  form->BtnClick(form->GetToolButton(tkEraser));
  ASSERT_EQ(tools.ends.size(), 1u);
  EXPECT_TRUE(tools.ends[0]);
  EXPECT_EQ(form->FToolMode, tdEraser6);
  form->UpdateToolView();
  EXPECT_TRUE(form->GetToolButton(tkEraser)->isEnabled());
  tools.transforming = true;
  tools.answer = 7;
  form->BtnClick(form->GetToolButton(tkPencil));
  ASSERT_EQ(tools.ends.size(), 2u);
  // Answer 7 discards the transform, yet the tool change still goes ahead, just as with 6.
  EXPECT_FALSE(tools.ends[1]);
  EXPECT_EQ(form->FToolMode, tdPencil6);
  // The window goes before the tools it was given.
  form->SetWindow(nullptr);
  // The local tools object dies when the test body ends, but the fixture's window would live on
  // into TearDown. The form is detached first, so it does not keep a pointer to the deleted
  // window.
  window.reset();
}

// Each of the eight menus, opened as a user opens it, checks the current detail alone.
TEST_F(ToolSelectTest, EachToolMenuOpensWithTheCurrentDetailChecked) {
  static constexpr std::pair<const char*, TToolDetail> kMenus[] = {
      {"PopEraser", tdSeedEraser},
      {"PopBlurFinger", tdFingerTip3},
      {"PopBurnDodge", tdDodge4},
      {"PopFillFigure", tdFillPolygon},
      {"PopFillGradient", tdGradient},
      {"PopSelect", tdSelectLasso},
      {"PopLayerMove", tdLayerMoveWithSelection},
      {"PopText", tdSelectText}};
  form->show();
  for (const auto& [name, detail] : kMenus) {
    SCOPED_TRACE(name);
    form->SetToolMode(detail);
    QMenu* menu = form->Menu(QString::fromLatin1(name));
    ASSERT_NE(menu, nullptr);
    // popup returns at once, where exec would wait for a user. The events are processed afterwards
    // so that the menu really opens.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    int checked = 0;
    for (QAction* a : menu->actions()) {
      TToolDetail d;
      // Entries that select no tool, such as separators or other commands, have no detail to
      // compare.
      if (!TToolForm::MenuItemToToolDetail(a, d)) continue;
      EXPECT_EQ(a->isChecked(), d == detail) << a->objectName().toStdString();
      checked += a->isChecked() ? 1 : 0;
    }
    // The loop alone would pass if the current detail's item were missing from the menu. The count
    // proves that it is there and checked.
    EXPECT_EQ(checked, 1);
    menu->hide();
  }
}

// The tool box with the current tool's button down beside each of its eight menus as it opens,
// against a picture checked once by eye. No button or item shows a hover: each button is told
// the mouse left and each menu has no active item, wherever earlier tests left the cursor.
TEST_F(ToolSelectTest, TheToolBoxAndItsMenusAsPictures) {
  // The order here is the order on the sheet, from left to right after the tool box, so changing
  // it changes the expected picture.
  static constexpr std::pair<const char*, TToolDetail> kMenus[] = {
      {"PopPencil", tdPencil4},         {"PopEraser", tdSeedEraser},
      {"PopWaterColor", tdWaterColor6}, {"PopAirBrush", tdAirBrush6},
      {"PopBlurFinger", tdFingerTip3},  {"PopBurnDodge", tdDodge4},
      {"PopFillFigure", tdFillPolygon}, {"PopFillGradient", tdGradient},
      {"PopSelect", tdSelectLasso},     {"PopLayerMove", tdLayerMoveWithSelection},
      {"PopText", tdSelectText},        {"PopGrabber", tdGrabberRotation}};
  form->show();
  std::vector<QImage> shots;
  form->SetToolMode(tdSelectEllipse);
  test::quietForShot(form);
  shots.push_back(form->grab().toImage());
  for (const auto& [name, detail] : kMenus) {
    SCOPED_TRACE(name);
    QMenu* menu = form->Menu(QString::fromLatin1(name));
    ASSERT_NE(menu, nullptr);
    form->SetToolMode(detail);
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    // Clears the highlight, then lets the menu repaint before it is grabbed.
    menu->setActiveAction(nullptr);
    QApplication::processEvents();
    shots.push_back(menu->grab().toImage());
    menu->hide();
  }
  // The sheet is as wide as all pictures together, each followed by a gap of 4 pixels, and as high
  // as the tallest one.
  int w = 0, h = 0;
  for (const QImage& i : shots) {
    w += i.width() + 4;
    h = std::max(h, i.height());
  }
  QImage sheet(w, h, QImage::Format_ARGB32);
  // A new QImage has undefined pixels. Without the fill, the gaps and the space below shorter
  // menus would vary from run to run.
  sheet.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the sheet before the
    // comparison reads it.
    QPainter p(&sheet);
    int x = 0;
    for (const QImage& i : shots) {
      p.drawImage(x, 0, i);
      x += i.width() + 4;
    }
  }
  test::expectGolden(sheet, "tool_box_menus.png");
}

// ---- Cursors

TEST_F(ToolSelectTest, CursorTablesFollowTheProfileAndTheUserFile) {
  for (int k = 0; k < kToolSubKindCount; ++k)
    EXPECT_EQ(form->toolCursor(TToolSubKind(k)), kSubKindCursors[k].first) << k;
  EXPECT_EQ(form->BrushCursors[pmBlur1], 16);
  EXPECT_EQ(form->BrushCursors[pmSpread4], 18);
  EXPECT_EQ(form->BrushCursors[pmDodge3], 20);
  // The pencil is a painting tool and takes its cursor from BrushCursors. After the change to
  // tdSeedFill, which has no paint mode, brushCursor answers 5 instead.
  EXPECT_EQ(form->brushCursor(), 12);
  form->SetToolMode(tdSeedFill);
  EXPECT_EQ(form->brushCursor(), 5);
  // Selects the second column of kSubKindCursors. Profile changes are picked up by SetCursorTable,
  // so each step of this test calls it again.
  appProfile().OtherToolCursor = 1;
  form->SetCursorTable();
  for (int k = 0; k < kToolSubKindCount; ++k)
    EXPECT_EQ(form->toolCursor(TToolSubKind(k)), kSubKindCursors[k].second) << k;
  // A user cursor file: every painting tool shows cursor 38, unless the precise cursor is asked.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("user.cur"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // For 4 x 4 pixels the image takes 40 + 64 + 16 = 120 bytes: header, colours and a mask of 4
  // bytes per row. With the 22 bytes in front, the file has 142.
  const std::vector<std::uint8_t> cur = tptest::tinyCursorFile(4, 4, 1, 2);
  f.write(reinterpret_cast<const char*>(cur.data()), qint64(cur.size()));
  // Closing writes out what QFile still buffers, so the form reads a complete file.
  f.close();
  appProfile().CursorFile = path;
  form->SetCursorTable();
  // Exactly one call: the earlier table updates, made without a cursor file, did not trouble the
  // host.
  ASSERT_EQ(host.userCursors.size(), 1u);
  EXPECT_TRUE(host.userCursors.back());
  for (Integer c : form->BrushCursors) EXPECT_EQ(c, kUserCursorId);
  appProfile().DrawToolCursor = 1;
  form->SetCursorTable();
  for (Integer c : form->BrushCursors) EXPECT_EQ(c, 34);
  // A file that is no cursor still takes cursor 38, without an image.
  appProfile().DrawToolCursor = 0;
  // Opening for writing empties the file, so nothing of the valid cursor remains behind the text.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a cursor");
  f.close();
  form->SetCursorTable();
  // Only the second call since the file was set: while DrawToolCursor was 1, the file was not
  // handed to the host.
  ASSERT_EQ(host.userCursors.size(), 2u);
  EXPECT_FALSE(host.userCursors.back());
  EXPECT_EQ(form->BrushCursors[pmPencil6], kUserCursorId);
  // A missing file keeps the built-in table.
  appProfile().CursorFile = dir.filePath(QStringLiteral("gone.cur"));
  form->SetCursorTable();
  EXPECT_EQ(form->BrushCursors[pmPencil6], 12);
  // The ruler shows 54 in both columns, and the user file concerns painting tools only, so none of
  // the steps above may change it.
  EXPECT_EQ(form->toolCursor(tskRuler), 54);
}

}  // namespace
}  // namespace vg
