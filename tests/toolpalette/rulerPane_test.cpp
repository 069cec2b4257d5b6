// The ruler pane of the palette against a real drawing window: the list shows the document's
// rulers, the buttons follow whether a ruler is selected, the display button hides and shows
// the active ruler as one recorded step, and the snap button switches snapping to rulers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerData.h"
#include "rulers/rulerMngr.h"
#include "toolpalette/paletteDialogs.h"
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolForm.h"
#include "toolpaletteTest.h"
#include "ui/imageButtons.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

QApplication& rulerPaneApp() {
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

class RulerPaneTest : public ::testing::Test {
 protected:
  // The palette is made in the fixed theme (the pane's picture is a golden).
  test::FixedTheme m_theme;
  void SetUp() override {
    rulerPaneApp();
    installRulerListFactory();
    appProfile() = CAppProfile{};
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), nullptr, 96);
    form->InitFirstTime();
    TkXDockView* pane = form->View(pvRuler);
    pane->setParent(owner.get());
    pane->setGeometry(0, 0, 220, 200);
    owner->resize(240, 220);
    owner->show();
    pane->show();
  }
  void TearDown() override {
    installPaletteDialogRunners({});
    form->SetWindow(nullptr);
    if (window != nullptr) window->StopMergeThread();
    form->View(pvRuler)->setParent(nullptr);
    window.reset();
    destroyToolForm(form);
    owner.reset();
  }
  TDrawWindow* open() {
    SDrawWindowLinks links;
    links.palette = form;
    window = std::make_unique<TDrawWindow>(links);
    window->input().setPalette(form);
    window->resize(300, 240);
    EXPECT_TRUE(window->CreateNewPaper("doc", 64, 48, 72, false, false));
    form->SetWindow(window.get());
    return window.get();
  }
  ui::TItemPicker* button(const char* name) {
    return static_cast<ui::TItemPicker*>(form->Control(QString::fromLatin1(name)));
  }
  void click(const char* name) {
    QTest::mouseClick(button(name), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  }

  std::unique_ptr<QWidget> owner;
  std::unique_ptr<TDrawWindow> window;
  TToolForm* form = nullptr;
};

TEST_F(RulerPaneTest, TheListShowsTheRulersAndTheButtonsFollowTheSelection) {
  for (const char* n : {"FBtnRulerSnap", "FBtnRulerDisp", "FBtnRulerDel", "FBtnRulerNew"})
    EXPECT_FALSE(button(n)->isEnabled()) << n;
  TDrawWindow* w = open();
  TPaper& p = *w->Paper();
  TRulerListView* list = form->RulerList();
  ASSERT_GT(p.getRulerCount(), 1);
  EXPECT_EQ(list->GetItemCount(), p.getRulerCount());
  EXPECT_TRUE(button("FBtnRulerNew")->isEnabled());
  if (p.getSelectRulerIndex() < 0) {
    EXPECT_FALSE(button("FBtnRulerDisp")->isEnabled());
    EXPECT_FALSE(button("FBtnRulerDel")->isEnabled());
  }
  list->SetSelectIndex(1);
  form->UpdateRulerView(true);
  ASSERT_EQ(p.getActiveRulerIndex(), 1);
  ASSERT_TRUE(button("FBtnRulerDisp")->isEnabled());
  ASSERT_TRUE(p.getActiveRulerData()->visible());
  EXPECT_TRUE(button("FBtnRulerDisp")->Down());
  // The display button hides the active ruler as one recorded step, undone to visible.
  click("FBtnRulerDisp");
  EXPECT_FALSE(p.getActiveRulerData()->visible());
  EXPECT_FALSE(button("FBtnRulerDisp")->Down());
  udUpdateType ut = 0;
  ASSERT_TRUE(Undo(*w, ut));
  EXPECT_TRUE(p.getActiveRulerData()->visible());
  // The snap button switches snapping to rulers.
  const auto snapping = [w] { return w->input().bSnap && w->input().isSnapRuler(); };
  const bool snapped = snapping();
  EXPECT_EQ(button("FBtnRulerSnap")->Down(), snapped);
  click("FBtnRulerSnap");
  EXPECT_NE(snapping(), snapped);
  EXPECT_EQ(button("FBtnRulerSnap")->Down(), !snapped);
  // Without a window everything is off again.
  form->SetWindow(nullptr);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(button("FBtnRulerDisp")->isEnabled());
}

TEST_F(RulerPaneTest, AWallOverAPressedFloorSnapsToTheWallAndAgainToNoPlane) {
  TDrawWindow* w = open();
  TPaper& p = *w->Paper();
  ASSERT_TRUE(w->createOnePointPers());
  form->RulerList()->SetSelectIndex(p.getActiveRulerIndex());
  form->UpdateRulerView(true);
  auto* pers = dynamic_cast<TPerspectiveData*>(p.getActiveRulerData());
  ASSERT_NE(pers, nullptr);
  ASSERT_TRUE(button("FBtnRulerFloor")->isEnabled());
  click("FBtnRulerFloor");
  EXPECT_EQ(pers->snapState(), 1u << pssFloor);
  // The pane on the perspective ruler with its floor pressed (the ruler's default title
  // counts the rulers the process made: a fixed one).
  pers->setTitle(u"pers");
  form->UpdateRulerView(true);
  test::quietForShot(form->View(pvRuler));
  test::expectGolden(form->View(pvRuler)->grab().toImage(), "ruler_pane_perspective.png");
  click("FBtnRulerWall1");
  EXPECT_EQ(pers->snapState(), 1u << pssWall1);
  EXPECT_FALSE(button("FBtnRulerFloor")->Down());
  click("FBtnRulerWall1");
  EXPECT_EQ(pers->snapState(), 0u);
  EXPECT_FALSE(button("FBtnRulerWall1")->Down());
  // Choosing a parallel ruler releases the plane that was down.
  click("FBtnRulerWall2");
  ASSERT_TRUE(button("FBtnRulerWall2")->Down());
  const Integer persIndex = p.getActiveRulerIndex();
  ASSERT_TRUE(w->createParallelRuler());
  const Integer parallel = p.getActiveRulerIndex();
  form->RulerList()->SetSelectIndex(persIndex);
  form->RulerList()->SetSelectIndex(parallel);
  EXPECT_FALSE(button("FBtnRulerWall2")->Down());
  EXPECT_EQ(pers->snapState(), 1u << pssWall2);  // the perspective ruler keeps its own plane
}

// The new-ruler dialog as a user answers it: OK with a two-point perspective at 50 %, or
// Cancel; the proposed name is kept.
std::u16string gProposedRulerName;
Integer answerNewRuler(SNewRulerParam& p, const std::u16string& name) {
  gProposedRulerName = name;
  p.name = u"floor";
  p.rulerType = typeRulerPersTwo;
  p.opaque = 128;
  return kPaletteDialogOK;
}
Integer cancelNewRuler(SNewRulerParam& p, const std::u16string&) {
  p.rulerType = typeRulerCircle;
  return 2;
}

TEST_F(RulerPaneTest, TheNewButtonAddsTheDialogsRulerAfterTheActiveOneAsOneStep) {
  TDrawWindow* w = open();
  TPaper& p = *w->Paper();
  form->RulerList()->SetSelectIndex(0);
  const Integer before = p.getRulerCount();
  SPaletteDialogRunners r;
  r.execNewRulerDialog = &cancelNewRuler;
  installPaletteDialogRunners(r);
  ASSERT_TRUE(button("FBtnRulerNew")->isEnabled());
  click("FBtnRulerNew");
  EXPECT_EQ(p.getRulerCount(), before);
  r.execNewRulerDialog = &answerNewRuler;
  installPaletteDialogRunners(r);
  click("FBtnRulerNew");
  ASSERT_EQ(p.getRulerCount(), before + 1);
  EXPECT_EQ(gProposedRulerName.substr(0, 2), u"定規");
  const TRulerData* made = p.getActiveRulerData();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(p.getActiveRulerIndex(), 1);
  EXPECT_EQ(made->rulerType(), typeRulerPersTwo);
  EXPECT_EQ(made->title(), u"floor");
  EXPECT_EQ(made->dens(), 128);
  EXPECT_EQ(form->RulerList()->GetItemCount(), before + 1);
  udUpdateType ut = 0;
  ASSERT_TRUE(Undo(*w, ut));
  EXPECT_EQ(p.getRulerCount(), before);
}

TEST_F(RulerPaneTest, RulerEditingTakesTheRulerToolAndEveryWayOutGivesTheToolBack) {
  TDrawWindow* w = open();
  TPaper& p = *w->Paper();
  form->RulerList()->SetSelectIndex(1);
  form->UpdateRulerView(true);
  ASSERT_TRUE(button("FBtnRuler")->isEnabled());
  const TToolDetail tool = form->FToolMode;
  ASSERT_NE(tool, tdRuler);
  const auto editing = [&] {
    return form->FToolMode == tdRuler && form->toolSubMode() == tskRuler &&
           button("FBtnRuler")->Down() && w->input().GetToolSubMode() == tskRuler;
  };
  const auto leftEditing = [&] {
    return form->FToolMode == tool && form->toolSubMode() == tskDrawLocus &&
           !button("FBtnRuler")->Down();
  };
  // The button, pressed again.
  click("FBtnRuler");
  EXPECT_TRUE(editing());
  click("FBtnRuler");
  EXPECT_TRUE(leftEditing());
  // endRulerEdit (the window before a command that needs the normal tool).
  click("FBtnRuler");
  ASSERT_TRUE(editing());
  form->endRulerEdit();
  EXPECT_TRUE(leftEditing());
  form->endRulerEdit();  // not editing: nothing
  EXPECT_TRUE(leftEditing());
  // Hiding the ruler with the display button: the ruler is hidden and editing ends.
  click("FBtnRuler");
  ASSERT_TRUE(editing());
  const int undoBefore = tptest::undoSteps(*w);
  click("FBtnRulerDisp");
  EXPECT_TRUE(leftEditing());
  EXPECT_FALSE(p.getActiveRulerData()->visible());
  EXPECT_EQ(tptest::undoSteps(*w), undoBefore + 1);  // only the hiding was recorded
  // Editing a hidden ruler shows it first (one recorded step).
  click("FBtnRuler");
  EXPECT_TRUE(editing());
  EXPECT_TRUE(p.getActiveRulerData()->visible());
  EXPECT_TRUE(button("FBtnRulerDisp")->Down());
  // Another ruler chosen in the list.
  form->RulerList()->SetSelectIndex(0);
  EXPECT_TRUE(leftEditing());
}

TEST_F(RulerPaneTest, ThePaneMenuFollowsTheWindowAndSetsTheListType) {
  QMenu* menu = form->Menu(QStringLiteral("PopRuler"));
  ASSERT_NE(menu, nullptr);
  form->PopRulerPopup();
  for (const char* n : {"MenuRulerParallel", "MenuRulerPersTwo", "MenuRulerDuplicate"})
    EXPECT_FALSE(form->MenuItem(QString::fromLatin1(n))->isEnabled()) << n;
  TDrawWindow* w = open();
  form->RulerList()->SetSelectIndex(1);
  form->PopRulerPopup();
  for (const char* n : {"MenuRulerNew", "MenuRulerParallel", "MenuRulerPersThree"})
    EXPECT_TRUE(form->MenuItem(QString::fromLatin1(n))->isEnabled()) << n;
  EXPECT_EQ(form->MenuItem(QStringLiteral("MenuRulerDelete"))->isEnabled(),
            w->Paper()->getActiveRulerData()->visible());
  form->MenuItem(QStringLiteral("MenuRulerIconM"))->trigger();
  EXPECT_EQ(form->RulerList()->ListType(), ui::lvIconM);
  form->PopRulerPopup();
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuRulerIconM"))->isChecked());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuRulerListM"))->isChecked());
  form->MenuItem(QStringLiteral("MenuRulerListM"))->trigger();
  EXPECT_EQ(form->RulerList()->ListType(), ui::lvListM);
}

}  // namespace
}  // namespace vg
