// The brush-set and nib-set panes of a palette made as the program makes it: a preset clicked
// in the brush list becomes the working brush of the attached window (and its tool), nibs
// reach the brush only under a painting tool, deletion asks unless Alt is held, drops come
// only from the button's own list, the menus' gates, and the nib popup's cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <cstdio>

#include "brush/penMethod.h"
#include "brush/strokeManager.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/presetPopupForm.h"
#include "materialui/swatchListView.h"
#include "paletteWindowTest.h"
#include "support/hooks.h"
#include "toolpalette/options/brushFrames.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/gradationFrame.h"
#include "materialui/gradientListView.h"
#include "ui/numMngr.h"

namespace vg {
namespace {

int gQuestions = 0;
bool gYes = false;
bool countQuestion(std::u16string_view) {
  ++gQuestions;
  return gYes;
}

class PresetSetPanesTest : public tptest::PaletteWindowTest {
 protected:
  void SetUp() override {
    PaletteWindowTest::SetUp();
    ASSERT_TRUE(form->LoadDefaultPMT(true));
    ASSERT_TRUE(form->LoadDefaultPSH(true));
    gQuestions = 0;
    gYes = false;
  }
  ui::TPenMethodListView& brushes() const { return *form->PenMtdList(); }
  ui::TPenNibListView& nibs() const { return *form->PenNibList(); }
  const TBrushParam& brush() const { return window->Paper()->getStrokeMngr6()->Parameter(); }
  // The first row of the brush list whose preset paints in the mode.
  Integer rowOf(TPaintMode mode) const {
    for (Integer r = 0; r < brushes().GetItemCount(); ++r) {
      TPaintMode pm;
      if (getPenMethodPaintMode(pm, brushes().GetPenMtdObjRef(r)) && pm == mode) return r;
    }
    return -1;
  }
  // A click on the row as the artist makes it.
  static void clickRow(ui::TkXListView& list, Integer row) {
    const TRect r = list.GetItemRect(row);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2));
  }
  void showAllBrushes() {
    form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
    form->MenuItem(QStringLiteral("MenuBrushShowAll"))->trigger();
    ASSERT_TRUE(brushes().ShowAll());
  }
  QWidget* control(const char* name) const { return form->Control(QString::fromLatin1(name)); }
};

TEST_F(PresetSetPanesTest, AClickedPresetBecomesTheWindowsBrushAndItsToolTheTool) {
  attach();
  brushes().parentWidget()->resize(240, 400);
  showAllBrushes();
  EXPECT_TRUE(appProfile().ShowAllBrushes);
  const Integer pencil = rowOf(pmPencil6);
  ASSERT_GE(pencil, 0);
  clickRow(brushes(), pencil);
  EXPECT_EQ(brushes().GetSelectIndex(), pencil);
  const Single thin = form->paintParam().GetDiameter();
  ASSERT_NE(thin, 30);
  EXPECT_FLOAT_EQ(brush().diameter, thin);
  // A second pencil preset, 30 wide, made through the menu and the option pane.
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  form->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
  const Integer wide = brushes().GetItemCount() - 1;
  EXPECT_EQ(brushes().GetSelectIndex(), wide);
  form->FrameOptBrush()->FrameOptBrush->Size().num->SetValue(30);
  form->OptionSave();
  EXPECT_FLOAT_EQ(brush().diameter, 30);

  clickRow(brushes(), pencil);
  EXPECT_EQ(brushes().GetSelectIndex(), pencil);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), thin);
  EXPECT_FLOAT_EQ(brush().diameter, thin);
  clickRow(brushes(), wide);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 30);
  EXPECT_FLOAT_EQ(brush().diameter, 30);
  EXPECT_EQ(form->toolDetail(), tdPencil6);

  // A preset of another paint mode brings its tool, and the pane shows that tool.
  const Integer eraser = rowOf(pmEraser6);
  ASSERT_GE(eraser, 0);
  clickRow(brushes(), eraser);
  EXPECT_EQ(form->toolDetail(), tdEraser6);
  EXPECT_EQ(form->paintParam().mode(), pmEraser6);
  EXPECT_EQ(form->View(pvOption)->Caption(), QString::fromStdString(getToolDetailName(tdEraser6)));
}

TEST_F(PresetSetPanesTest, ANibReachesTheBrushOnlyUnderAPaintingTool) {
  attach();
  ASSERT_GE(nibs().GetItemCount(), 2);
  const TPaintParam before = form->paintParam();
  form->FToolMode = tdSelectRectangle;
  form->FToolSubMode = tskSelectRectangle;
  nibs().SelectItem(1, true);
  EXPECT_EQ(form->FOldNibIndex, 1);
  EXPECT_EQ(form->paintParam().GetRadius(), before.GetRadius());
  EXPECT_EQ(form->paintParam().FAspect, before.FAspect);

  form->FToolMode = tdPencil6;
  form->FToolSubMode = tskDrawLocus;
  nibs().SelectItem(0, true);
  EXPECT_EQ(form->FOldNibIndex, 0);
  const CPenShapeObj* nib = nibs().GetSelectItemRef();
  ASSERT_NE(nib, nullptr);
  EXPECT_FLOAT_EQ(form->paintParam().GetRadius(), nib->getRadiusSingle());
  EXPECT_FLOAT_EQ(brush().diameter, form->paintParam().GetDiameter());
}

TEST_F(PresetSetPanesTest, DeletingAsksUnlessAltIsHeldAndTheMenuAlwaysAsks) {
  test::ScopedHooks hooks([](platform::Hooks& h) { h.askYesNo = &countQuestion; });
  showAllBrushes();
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  form->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
  form->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
  const Integer n = brushes().GetItemCount();
  // Declined: nothing goes.
  form->BtnBrushDelClick(Qt::NoModifier);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(brushes().GetItemCount(), n);
  // Alt: gone without a question.
  form->BtnBrushDelClick(Qt::AltModifier);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(brushes().GetItemCount(), n - 1);
  // The menu asks even with Alt held.
  gYes = true;
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("MenuBrushDelete"))->isEnabled());
  form->MenuItem(QStringLiteral("MenuBrushDelete"))->trigger();
  EXPECT_EQ(gQuestions, 2);
  EXPECT_EQ(brushes().GetItemCount(), n - 2);

  // The nib set alike, with its own word.
  const Integer m = nibs().GetItemCount();
  nibs().SelectItem(1, true);
  gYes = false;
  form->BtnPenNibDelClick(Qt::NoModifier);
  EXPECT_EQ(gQuestions, 3);
  EXPECT_EQ(nibs().GetItemCount(), m);
  form->BtnPenNibDelClick(Qt::AltModifier);
  EXPECT_EQ(gQuestions, 3);
  EXPECT_EQ(nibs().GetItemCount(), m - 1);
}

TEST_F(PresetSetPanesTest, ButtonsTakeDropsOnlyFromTheirOwnList) {
  showAllBrushes();
  brushes().SelectItem(0, true);
  nibs().SelectItem(1, true);
  QWidget* brushNew = control("FBtnBrushNew");
  QWidget* brushDel = control("FBtnBrushDel");
  QWidget* nibNew = control("FBtnPenNibNew");
  QWidget* nibDel = control("FBtnPenNibDel");
  EXPECT_TRUE(form->SetButtonDragOver(brushNew, &brushes()));
  EXPECT_FALSE(form->SetButtonDragOver(brushNew, &nibs()));
  EXPECT_FALSE(form->SetButtonDragOver(nibNew, &brushes()));
  EXPECT_FALSE(form->SetButtonDragOver(nibDel, &brushes()));
  EXPECT_FALSE(form->SetButtonDragOver(brushDel, form->SwatchList()));
  // The only preset of its method stays.
  EXPECT_FALSE(form->SetButtonDragOver(brushDel, &brushes()));
  EXPECT_TRUE(form->SetButtonDragOver(nibDel, &nibs()));
  const Integer n = brushes().GetItemCount();
  EXPECT_FALSE(form->SetButtonDragDrop(brushNew, &nibs()));
  EXPECT_TRUE(form->SetButtonDragDrop(brushNew, &brushes()));
  EXPECT_EQ(brushes().GetItemCount(), n + 1);
  // The copy may go again, through a drop on delete, without a question.
  test::ScopedHooks hooks([](platform::Hooks& h) { h.askYesNo = &countQuestion; });
  EXPECT_TRUE(form->SetButtonDragDrop(brushDel, &brushes()));
  EXPECT_EQ(brushes().GetItemCount(), n);
  EXPECT_EQ(gQuestions, 0);
}

TEST_F(PresetSetPanesTest, RevertNeedsAModifiedSetWhoseFileExists) {
  const QString path = QDir::temp().filePath(QStringLiteral("vg-brush-set-revert.pmt"));
  const std::string file = path.toStdString();
  ASSERT_TRUE(form->SavePMT(file));
  EXPECT_EQ(form->GetPenMtdPath(), file);
  QAction* revert = form->MenuItem(QStringLiteral("MenuPMTRevert"));
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  EXPECT_FALSE(revert->isEnabled());
  showAllBrushes();
  form->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
  const Integer grown = brushes().GetItemCount();
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  EXPECT_TRUE(revert->isEnabled());
  revert->trigger();
  EXPECT_EQ(brushes().GetItemCount(), grown - 1);
  std::remove(file.c_str());
  form->MenuItem(QStringLiteral("MenuBrushDuplicate"))->trigger();
  form->Menu(QStringLiteral("PopBrush"))->aboutToShow();
  EXPECT_FALSE(revert->isEnabled());
}

// The option pane's menu acts on the brush presets of a painting tool and on the gradients of
// the gradient tool; its new button keeps the working settings as they were edited.
TEST_F(PresetSetPanesTest, TheOptionMenuAndButtonsActOnTheToolsSet) {
  test::ScopedHooks hooks([](platform::Hooks& h) { h.askYesNo = &countQuestion; });
  attach();
  QMenu* menu = form->Menu(QStringLiteral("PopOption"));
  const auto item = [&](const char* name) { return form->MenuItem(QString::fromLatin1(name)); };
  emit menu->aboutToShow();
  EXPECT_EQ(item("MenuOptItemNew")->text(), QStringLiteral("新規ブラシ(&N)..."));
  EXPECT_EQ(item("MenuOptItemDuplicate")->text(), QStringLiteral("ブラシを複製(&D)"));
  EXPECT_EQ(item("MenuOptSetOpen")->text(), QStringLiteral("ブラシ集を置き換え(&O)..."));
  EXPECT_FALSE(item("MenuOptSetRevert")->isEnabled());
  EXPECT_FALSE(item("MenuOptDblClick")->isVisible());

  // A size edited but not saved goes into the new preset; the preset it came from keeps its own.
  ui::TPenMethodListView& drop = *form->DrpPenMtd();
  const Integer before = drop.GetItemCount();
  const Integer source = drop.GetSelectIndex();
  form->FrameOptBrush()->FrameOptBrush->Size().num->SetValue(33);
  form->FBtnToolNewClick();
  ASSERT_EQ(drop.GetItemCount(), before + 1);
  bool ok = false;
  EXPECT_FLOAT_EQ(TPaintParam(drop.GetPenMtdObjRef(drop.GetSelectIndex()), ok).GetDiameter(), 33);
  EXPECT_NE(TPaintParam(drop.GetPenMtdObjRef(source), ok).GetDiameter(), 33);
  EXPECT_FLOAT_EQ(brush().diameter, 33);
  // Alt deletes it unasked; the menu asks.
  form->FBtnToolDelClick(Qt::AltModifier);
  EXPECT_EQ(drop.GetItemCount(), before);
  EXPECT_EQ(gQuestions, 0);
  form->MenuOptionClick(QStringLiteral("MenuOptItemDuplicate"));
  EXPECT_EQ(drop.GetItemCount(), before + 1);
  gYes = true;
  form->MenuOptionClick(QStringLiteral("MenuOptItemDelete"));
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(drop.GetItemCount(), before);

  // The gradient tool: its words, and the double-click item.
  form->FToolMode = tdGradient;
  emit menu->aboutToShow();
  EXPECT_EQ(item("MenuOptItemDelete")->text(), QStringLiteral("グラデーションを削除(&R)..."));
  EXPECT_EQ(item("MenuOptSetSaveAs")->text(), QStringLiteral("グラデーション集を保存(&S)..."));
  EXPECT_TRUE(item("MenuOptDblClick")->isVisible());
  EXPECT_FALSE(item("MenuOptDblClick")->isChecked());
  item("MenuOptDblClick")->trigger();
  EXPECT_TRUE(appProfile().OptionListDblClick);
  EXPECT_TRUE(drop.SupportCommand().Contains(ui::lvcEditDialog));
  EXPECT_TRUE(form->FrameOptGradation()->FDrpGrad->SupportCommand().Contains(ui::lvcEditDialog));
  item("MenuOptDblClick")->trigger();
  EXPECT_FALSE(drop.SupportCommand().Contains(ui::lvcEditDialog));
}

TEST_F(PresetSetPanesTest, ACancelledNibPopupRestoresTheIndexItOpenedOn) {
  nibs().SelectItem(2, true);
  ASSERT_EQ(form->FOldNibIndex, 2);
  QWidget* anchor = control("FBtnPenNibNew");
  form->FAspRotShowPopup(anchor, 10, 10);
  ui::TPresetPopupForm* popup = form->PenNibPopup();
  ASSERT_NE(popup, nullptr);
  // A second request while it is open is ignored.
  form->FAspRotShowPopup(anchor, 10, 10);
  EXPECT_EQ(form->PenNibPopup(), popup);
  popup->ListView()->SelectItem(1, true);
  popup->SetPopupResult(2);
  popup->ClosePopUp();
  EXPECT_EQ(form->PenNibPopup(), nullptr);
  EXPECT_EQ(form->FOldNibIndex, 2);

  form->FAspRotShowPopup(anchor, 10, 10);
  popup = form->PenNibPopup();
  ASSERT_NE(popup, nullptr);
  popup->ListView()->SelectItem(1, true);
  popup->SetPopupResult(1);
  popup->ClosePopUp();
  EXPECT_EQ(form->FOldNibIndex, 1);
}

}  // namespace
}  // namespace vg
