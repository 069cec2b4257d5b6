// The gradient editor over a gradient set: selection and Apply, the common and own attribute,
// the stop controls, joins, colour copies and splits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "materials/gradMngr.h"
#include "materialui/gradEditorForm.h"
#include "materialui/gradientListView.h"
#include "materialui/valueForms.h"
#include "presetEditorTest.h"
#include "ui/colorCell.h"
#include "ui/gradientEdit.h"
#include "ui/numEdit.h"

namespace vg::ui {
namespace {

TColorPickerValue pickerRgb(Single r, Single g, Single b) { return RGBToPickerValue({r, g, b}); }

class GradEditorTest : public mltest::MaterialListTest {
 protected:
  // Three gradients come out of this: 0 and 1 without settings of their own, 2 with a type of its
  // own that a change of the common attribute must not touch.
  void SetUp() override {
    m_grads.appendGrad(0xFF000000u, 0xFFFFFFFFu);
    m_grads.appendGrad(0xFFFF0000u, 0xFF0000FFu);
    m_grads.appendGrad(0xFF00FF00u, 0xFF000000u);
    // The last keeps an attribute of its own.
    SGradAttr own;
    own.enbAttr = true;
    own.gradType = gtGrade;
    m_grads.changeGradAttr(2, own, false);
    m_grads.setCurGrad(0);
    // Cleared last, so that a Modified() seen later in a test comes from the editor and not from
    // this setup.
    m_grads.SetModified(false);
  }
  // Four stops: 0, 0.3, 0.6, 1.
  void fourStops(TGradientEdit& e) {
    // A new gradient already has its end stops at 0 and 1, so these two become stops 1 and 2 of
    // four.
    e.AddPosition(0.3f, false);
    e.AddPosition(0.6f, false);
  }
  // Lives in the fixture and so outlasts the form that each test builds on its own stack with a
  // pointer to this set.
  CGradMngr m_grads;
};

TEST_F(GradEditorTest, ApplyFollowsSelectionAndStopEdits) {
  TFormGradEditor f(nullptr, &m_grads);
  EXPECT_FALSE(f.ButtonOK->isEnabled());
  f.GradEdit()->SetSelectIndex(0);
  // The test calls the change handler itself after moving the selection, so that the stop controls
  // stand for stop 0 before the left cell is changed.
  f.GradEditChange();
  f.ColorCellL->SetSelectColor(pickerRgb(1, 0, 0));
  EXPECT_TRUE(f.ButtonOK->isEnabled());
  // Leaving gradient 0 with a colour edit pending turns Apply off. After the return to it, the
  // rename below is therefore what has to turn Apply on again.
  f.GradList()->SelectItem(1, true);
  EXPECT_FALSE(f.ButtonOK->isEnabled());
  f.GradList()->SelectItem(0, true);
  f.EdtName->setText(QStringLiteral("fire"));
  // setText does not emit textEdited in Qt, so the signal of a user's typing is sent by hand.
  emit f.EdtName->textEdited(f.EdtName->text());
  // click() does nothing on a disabled button, so the stored name also proves that the rename had
  // enabled Apply.
  f.ButtonOK->click();
  EXPECT_FALSE(f.ButtonOK->isEnabled());
  EXPECT_EQ(m_grads.getGrad(0)->crsg().name(), "fire");
  EXPECT_TRUE(m_grads.Modified());
}

TEST_F(GradEditorTest, CommonAndOwnAttribute) {
  TFormGradEditor f(nullptr, &m_grads);
  ASSERT_FALSE(f.ChkUnique->isChecked());
  f.CmbType->setCurrentIndex(int(gtRot));
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, hence the explicit
  // signal.
  emit f.CmbType->activated(int(gtRot));
  EXPECT_EQ(m_grads.getGrad(0)->attr().gradType, gtRot);
  EXPECT_EQ(m_grads.getGrad(1)->attr().gradType, gtRot);
  EXPECT_EQ(m_grads.getGrad(2)->attr().gradType, gtGrade);  // its own
  // The common type went straight into the set, reaching gradients 0 and 1 at once, so there is
  // nothing left to apply.
  EXPECT_FALSE(f.ButtonOK->isEnabled());

  // Ticking the box gives gradient 0 an attribute of its own. The set shows it before any Apply,
  // and Apply still turns on.
  f.ChkUnique->click();
  EXPECT_TRUE(f.ButtonOK->isEnabled());
  EXPECT_TRUE(m_grads.getGrad(0)->attr().enbAttr);
  // The common attribute changes later; the first keeps its own.
  f.GradList()->SelectItem(1, true);
  f.CmbType->setCurrentIndex(int(gtLinear));
  emit f.CmbType->activated(int(gtLinear));
  EXPECT_EQ(m_grads.getGrad(1)->attr().gradType, gtLinear);
  // Gradient 0 still has the gtRot that was common when its box was ticked, although the common
  // type has since become gtLinear.
  EXPECT_EQ(m_grads.getGrad(0)->attr().gradType, gtRot);
}

TEST_F(GradEditorTest, StopControlsAndTheJoinedPartner) {
  TFormGradEditor f(nullptr, &m_grads);
  TGradientEdit& e = *f.GradEdit();
  fourStops(e);
  // With four stops this visits 0 and 3. An end stop cannot be moved or centred, but its opacity
  // can still be edited.
  for (Integer end : {0, e.Count() - 1}) {
    e.SetSelectIndex(end);
    f.GradEditChange();
    EXPECT_FALSE(f.Position.Enabled()) << end;
    EXPECT_FALSE(f.BtnCenter->isEnabled()) << end;
    EXPECT_TRUE(f.LOpaque.Enabled()) << end;
  }
  e.SetSelectIndex(1);
  f.GradEditChange();
  EXPECT_TRUE(f.Position.Enabled());
  // The right-hand colour group belongs to a joined partner, so it stays off until stop 1 is
  // joined with stop 2 below.
  EXPECT_FALSE(f.GrpRColor->isEnabled());
  ASSERT_TRUE(f.BtnUnionR->isEnabled());
  f.BtnUnionR->click();
  EXPECT_EQ(e.GetUnion(1), geuRight);
  EXPECT_TRUE(f.GrpRColor->isEnabled());
  EXPECT_TRUE(f.BtnDisunion->isEnabled());
  // The partner becomes a fixed colour with the right cell's colour.
  e.SetType(gepForeground, 2);
  f.GradEditChange();
  EXPECT_TRUE(f.RadRFore->isChecked());
  EXPECT_FALSE(f.ColorCellR->isEnabled());
  // Read before the click, because the click must carry exactly this colour over to stop 2. While
  // the stop follows the foreground, the cell is disabled but still holds a colour.
  const TColorPickerValue cell = f.ColorCellR->SelectColor();
  f.RadRFixed->click();
  EXPECT_EQ(e.GetType(2), gepCustom);
  // A result of 0 counts as equal here.
  EXPECT_EQ(IsEqualPickerColor(e.GetColor(2), cell), 0);
  EXPECT_TRUE(f.ColorCellR->isEnabled());
  f.ColorCellR->SetSelectColor(pickerRgb(0, 0, 1));
  EXPECT_EQ(IsEqualPickerColor(e.GetColor(2), pickerRgb(0, 0, 1)), 0);
  // The right-hand controls changed the partner; the selected stop keeps its fixed type.
  EXPECT_EQ(e.GetType(1), gepCustom);
}

TEST_F(GradEditorTest, CopyAndExchangeSources) {
  TFormGradEditor f(nullptr, &m_grads);
  TGradientEdit& e = *f.GradEdit();
  fourStops(e);
  e.AddPosition(0.8f, false);  // stops 0, .3, .6, .8, 1
  // The target is the stop that receives the colour, the source the one that gives it. Actions
  // ending in 1 aim at the selection, or at the left stop of its pair; those ending in 2 aim at
  // the stop to the right of that. With stop 2 alone selected, gcaLeft2 gives 3 from 1.
  struct Row {
    Integer select;
    bool joinRight;  // the selection joined with its right neighbour first
    TGradColorAction action;
    Integer target, source;
  };
  // clang-format off
  const Row rows[] = {
      {2, false, gcaLeft1,  2, 1},
      {2, false, gcaRight1, 2, 3},
      {2, false, gcaLeft2,  3, 1},
      {2, false, gcaRight2, 3, 4},
      {1, true,  gcaRight1, 1, 3},  // past the partner
      {1, true,  gcaLeft2,  2, 0},
      {1, true,  gcaRight2, 2, 3},
  };
  // clang-format on
  for (const Row& r : rows) {
    // Undoes the join that an earlier row may have left between stops 1 and 2, so that every row
    // starts with separate stops.
    e.DisUnion(1);
    e.SetSelectIndex(r.select);
    if (r.joinRight) {
      ASSERT_TRUE(e.UnionRight(r.select));
    }
    // Starting at -1, which is no stop, makes an answer that leaves the outputs unset fail the
    // comparison.
    Integer t = -1, s = -1;
    EXPECT_TRUE(GradColorPair(e, r.action, t, s));
    EXPECT_EQ(t, r.target) << int(r.action) << " at " << r.select;
    EXPECT_EQ(s, r.source) << int(r.action) << " at " << r.select;
  }
  // The joined right stop selected counts from its left partner.
  e.SetSelectIndex(2);
  Integer t = -1, s = -1;
  // The last row of the table left stops 1 and 2 joined, and this part depends on it. Selecting
  // stop 2 must give the same pair as selecting stop 1 would: target 1, source 0.
  ASSERT_EQ(e.GetUnion(2), geuLeft);
  EXPECT_TRUE(GradColorPair(e, gcaLeft1, t, s));
  EXPECT_EQ(t, 1);
  EXPECT_EQ(s, 0);
  // From the first stop there is no left colour.
  e.SetSelectIndex(0);
  EXPECT_FALSE(GradColorPair(e, gcaLeft1, t, s));
  // Recomputes which actions are enabled from the current selection; at stop 0 the copy from the
  // left goes off and the copy from the right stays on.
  f.UpdateActions();
  EXPECT_FALSE(f.ActCopyL1->isEnabled());
  EXPECT_TRUE(f.ActCopyR1->isEnabled());
  EXPECT_TRUE(f.ActExchangeL2->isEnabled());
  // A copy goes through the editor.
  e.SetColor(pickerRgb(0, 1, 0), 1);
  // With stop 0 selected the pair is target 0, source 1, so the green just set on stop 1 must
  // arrive at stop 0.
  f.ActCopyR1->trigger();
  EXPECT_EQ(IsEqualPickerColor(e.GetColor(0), pickerRgb(0, 1, 0)), 0);
  EXPECT_TRUE(f.ButtonOK->isEnabled());
}

TEST_F(GradEditorTest, SplitsByMenuAndTheCustomDialogsLimit) {
  TFormGradEditor f(nullptr, &m_grads);
  TGradientEdit& e = *f.GradEdit();
  e.SetSelectIndex(0);
  f.UpdateActions();
  ASSERT_TRUE(f.ActSplitN[2]->isEnabled());
  // The entry at index 2 splits into four, so the index is the number of parts less two.
  EXPECT_EQ(f.ActSplitN[2]->text(), QStringLiteral("&4"));
  f.ActSplitN[2]->trigger();
  // Four parts need three new stops between the two that were there: 2 + 3 = 5.
  EXPECT_EQ(e.Count(), 5);
  EXPECT_TRUE(f.ButtonOK->isEnabled());

  for (Integer capacity : {64, 10}) {
    e.SetCapacity(capacity);
    // The dialog offers at most 16 parts and no more than the free places. At capacity 64 with 5
    // stops that is min(16, 59) = 16; at capacity 10 with 6 stops it is min(16, 4) = 4.
    const Integer shown = std::min(16, capacity - e.Count());
    Single offered = 0;
    // Queued before the action is triggered, because the modal dialog holds up trigger() until it
    // closes. The timer fires inside the dialog's own event loop, reads the limit, and fills in
    // and accepts the dialog.
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<TFormSplit*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      offered = d->Value.Num.ValueMax();
      d->Value.Edit->setText(QStringLiteral("2"));
      d->ButtonOK->click();
    });
    const Integer before = e.Count();
    f.ActSplit->trigger();
    EXPECT_FLOAT_EQ(offered, Single(shown)) << capacity;
    // Two parts add a single stop.
    EXPECT_EQ(e.Count(), before + 1) << capacity;
  }
}

TEST_F(GradEditorTest, AStopDraggedOutIsDeleted) {
  TFormGradEditor f(nullptr, &m_grads);
  // The marker's place is worked out from the edit's width and height, so the form is shown first.
  f.show();
  TGradientEdit& e = *f.GradEdit();
  e.AddPosition(0.5f, true);
  ASSERT_EQ(e.Count(), 3);
  const Integer travel = GradientEditTravel(e.width());
  // The press has to land inside the marker of the middle stop: a little to the right of its left
  // edge and just above the bottom of the edit.
  const QPoint marker(GradientMarkerLeft(0.5f, travel) + 7, e.height() - 4);
  QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, marker);
  // 200 pixels further down is well outside the edit, and letting go there removes the stop,
  // leaving the two ends.
  QTest::mouseMove(&e, marker + QPoint(0, 200));
  QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, marker + QPoint(0, 200));
  EXPECT_EQ(e.Count(), 2);
  EXPECT_TRUE(f.ButtonOK->isEnabled());
}

}  // namespace
}  // namespace vg::ui
