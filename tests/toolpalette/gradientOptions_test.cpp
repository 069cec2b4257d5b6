// The gradient tool's option frame and the tool box's gradient and tone lists of a palette made
// as the program makes it: the frame shows and edits the chosen gradient's attributes, the
// two gradient lists follow each other, the frame's opacity reaches the brush, and loading a
// gradient or tone set keeps or resets the selection.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>

#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/toneListView.h"
#include "paletteWindowTest.h"
#include "toolpalette/options/gradationFrame.h"
#include "ui/imageButtons.h"

namespace vg {
namespace {

class GradientOptionsTest : public tptest::PaletteWindowTest {
 protected:
  void SetUp() override {
    PaletteWindowTest::SetUp();
    ASSERT_TRUE(form->LoadDefaultZGS(true));
    ASSERT_TRUE(form->LoadDefaultZTS(true));
    ASSERT_GE(grads().GetItemCount(), 3);
    ASSERT_GE(tones().GetItemCount(), 2);
  }
  ui::TGradientListView& grads() const {
    return *static_cast<ui::TGradientListView*>(form->Control(QStringLiteral("FChkGrad")));
  }
  ui::TToneListView& tones() const {
    return *static_cast<ui::TToneListView*>(form->Control(QStringLiteral("FChkTone")));
  }
  TFrameOptGradation& frame() const { return *form->FrameOptGradation(); }
  void gradientTool() {
    form->FToolMode = tdGradient;
    form->FToolSubMode = tskGradient;
    form->UpdateOptionView(true);
  }
};

TEST_F(GradientOptionsTest, TheFrameShowsAndEditsTheChosenGradientsAttributes) {
  SGradAttr a;
  a.enbAttr = true;
  a.gradType = gtRot;
  a.gradMap = gmReturn;
  a.gradRep = grEndless;
  a.gradRepCnt = 7;
  grads().SelectItem(1, true);
  grads().SetAliasAttr(a);
  gradientTool();
  ASSERT_TRUE(frame().isVisible());
  EXPECT_EQ(form->View(pvOption)->Caption(), QString::fromStdString(getToolDetailName(tdGradient)));
  EXPECT_EQ(frame().cmbGrad->currentIndex(), 1);
  EXPECT_TRUE(frame().FBtnReturn->Down());
  EXPECT_TRUE(frame().FBtnInfinit->Down());
  EXPECT_FLOAT_EQ(frame().Repeat().num->Value(), 7);
  EXPECT_EQ(frame().attr(), grads().AliasAttr());
  // Showing them wrote nothing back.
  EXPECT_EQ(grads().AliasAttr(), a);

  // Each edit reaches the list's gradient.
  frame().cmbGrad->setCurrentIndex(2);
  EXPECT_EQ(grads().AliasAttr().gradType, gtGrade);
  frame().FBtnReturn->SetDown(false);
  EXPECT_EQ(grads().AliasAttr().gradMap, gmNormal);
  frame().Repeat().num->SetValue(3);
  EXPECT_EQ(grads().AliasAttr().gradRepCnt, 3);
  frame().chkRemind->click();
  EXPECT_FALSE(grads().AliasAttr().enbAttr);

  // The frame's opacity is the tool opacity.
  frame().Dens().num->SetValue(40);
  EXPECT_FLOAT_EQ(form->paintParam().FDensity, 0.4f);
}

TEST_F(GradientOptionsTest, TheTwoGradientListsFollowEachOther) {
  gradientTool();
  ui::TGradientListView& drop = *frame().FDrpGrad;
  grads().SelectItem(2, true);
  EXPECT_EQ(drop.GetSelectIndex(), 2);
  drop.SelectItem(1, true);
  EXPECT_EQ(grads().GetSelectIndex(), 1);
  // The frame shows the attributes of the gradient chosen in its drop-down.
  SGradAttr a = grads().AliasAttr();
  a.gradRepCnt = 12;
  a.enbAttr = true;
  grads().SetAliasAttr(a);
  drop.SelectItem(1, true);
  EXPECT_FLOAT_EQ(frame().Repeat().num->Value(), 12);
}

TEST_F(GradientOptionsTest, AppendedGradientsKeepTheSelectionAppendedTonesReselectTheFirst) {
  const std::string gradFile =
      QDir::temp().filePath(QStringLiteral("vg-grad-set.zgs")).toStdString();
  const std::string toneFile =
      QDir::temp().filePath(QStringLiteral("vg-tone-set.zts")).toStdString();
  ASSERT_TRUE(form->SaveZGS(gradFile));
  ASSERT_TRUE(form->SaveZTS(toneFile));
  const Integer g = grads().GetItemCount();
  grads().SelectItem(2, true);
  ASSERT_TRUE(form->LoadZGS(gradFile, true));
  EXPECT_EQ(grads().GetItemCount(), 2 * g);
  EXPECT_EQ(grads().GetSelectIndex(), 2);
  ASSERT_TRUE(form->LoadZGS(gradFile, false));
  EXPECT_EQ(grads().GetItemCount(), g);
  EXPECT_EQ(grads().GetSelectIndex(), 0);

  const Integer t = tones().GetItemCount();
  tones().SelectItem(1, true);
  ASSERT_EQ(tones().GetSelectIndex(), 1);
  ASSERT_TRUE(form->LoadZTS(toneFile, true));
  EXPECT_EQ(tones().GetItemCount(), 2 * t);
  EXPECT_EQ(tones().GetSelectIndex(), 0);
  std::remove(gradFile.c_str());
  std::remove(toneFile.c_str());
}

}  // namespace
}  // namespace vg
