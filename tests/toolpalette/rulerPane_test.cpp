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
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolForm.h"
#include "ui/imageButtons.h"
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

}  // namespace
}  // namespace vg
