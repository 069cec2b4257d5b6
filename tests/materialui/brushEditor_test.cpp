// The preset editor base and the brush editor over a brush set and a nib set.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "materials/penShapeMngr.h"
#include "materialui/brushEditorForm.h"
#include "materialui/penMethodListView.h"
#include "materialui/penMtdEditorFrame.h"
#include "materialui/penNibEditorFrame.h"
#include "materialui/penNibListView.h"
#include "materialui/strokeOptFrame.h"
#include "materialui/presetEditors.h"
#include "presetEditorTest.h"
#include "profile/appProfile.h"
#include "ui/graphicTabControl.h"
#include "ui/numEdit.h"
#include "ui/pathLabel.h"
#include "ui/trackBar.h"

namespace vg::ui {
namespace {

// Each test starts from the same material: four brushes, three nibs with radii 2, 5 and 9, and an
// application host pointing at both sets. The fixture owns the sets and the forms only receive
// their addresses, so a test checks the effect of Apply by reading m_brushes or m_nibs directly.
class BrushEditorTest : public mltest::MaterialListTest {
 protected:
  void SetUp() override {
    edtest::fillEditorBrushes(m_brushes, {pmPencil6, pmEraser6, pmWaterColor6, pmBlur4});
    mltest::fillNibs(m_nibs, {2, 5, 9});
    m_app.brushes = &m_brushes;
    m_app.nibs = &m_nibs;
  }
  // Builds the form around a working copy read from the current brush and sets its type, but
  // doesn't show it. Tests that need a visible form or a modal loop do that themselves.
  std::unique_ptr<TFormBrushEditor> editor(TBrushEditorType type) {
    TPaintParam working;
    working.Read(m_brushes.getCurObj(), false);
    auto f = std::make_unique<TFormBrushEditor>(nullptr, &m_brushes, &m_nibs, working);
    f->SetEditorType(type);
    return f;
  }
  // Runs the dialog; step runs inside its modal loop.
  static int runModal(TFormPresetEditor& f, std::function<void()> step) {
    // The timer has to be queued before ShowModal blocks; it then fires inside the modal loop. The
    // step must end by closing the form, or ShowModal doesn't return. With the form as context,
    // the step is dropped if the form is gone.
    QTimer::singleShot(0, &f, std::move(step));
    return f.ShowModal();
  }

  CPenMethodMngr m_brushes;
  CPenShapeMngr m_nibs;
  edtest::FakeEditorHost m_app;
};

TEST_F(BrushEditorTest, CloseAndEscAnswerOneTitleBarTwo) {
  auto f = editor(beEditPenMtd);
  EXPECT_EQ(runModal(*f, [&] { QTest::keyClick(f.get(), Qt::Key_Escape); }), kPresetEditorClosed);
  EXPECT_EQ(runModal(*f, [&] { f->ButtonCancel->click(); }), kPresetEditorClosed);
  EXPECT_EQ(runModal(*f, [&] { f->close(); }), kPresetEditorCancelled);
  // Apply stays in the loop.
  f->ButtonOK->setEnabled(true);
  // The button was enabled by hand because click() does nothing on a disabled one. The closing
  // answer comes from ButtonCancel, after the visibility check has shown that Apply left the
  // dialog open.
  EXPECT_EQ(runModal(*f,
                     [&] {
                       f->ButtonOK->click();
                       EXPECT_TRUE(f->isVisible());
                       f->ButtonCancel->click();
                     }),
            kPresetEditorClosed);
}

TEST_F(BrushEditorTest, SetMenuEnabling) {
  auto f = editor(beEditPenNib);
  TkXListView* list = f->ListView();
  ASSERT_NE(list, nullptr);
  // Only the layouts the list supports are offered; the current one is checked.
  list->SetSupportType({lvIconS, lvIconM, lvIconL});
  list->SetListType(lvIconM);
  f->PopupPopup();
  int visible = 0;
  // Each bool adds 0 or 1, so the sum is the number of layouts offered: three supported, three
  // visible.
  for (QAction* a : f->MenuDisp) visible += a->isVisible();
  EXPECT_EQ(visible, 3);
  EXPECT_TRUE(f->MenuDisp[2]->isChecked());
  EXPECT_FALSE(f->MenuDisp[1]->isChecked());
  f->MenuDispClick(f->MenuDisp[3]);
  EXPECT_EQ(list->ListType(), lvIconL);
  // The handler is called directly, which a hidden menu entry would not allow a user to do, so the
  // handler itself must refuse the layout and leave lvIconL in place.
  f->MenuDispClick(f->MenuDisp[6]);  // large list: not supported
  EXPECT_EQ(list->ListType(), lvIconL);

  // Revert: not for a set never saved, nor for an unmodified one whose file exists.
  m_nibs.setModified(true);
  f->PopupPopup();
  EXPECT_FALSE(f->MenuSetRevert->isEnabled());
  m_nibs.setLastPath(std::string(VG_TEST_DATA_DIR) + "/material_lists.png");
  m_nibs.setModified(false);
  f->PopupPopup();
  EXPECT_FALSE(f->MenuSetRevert->isEnabled());
  // Both conditions now hold, a path to an existing file and unsaved changes. The two checks above
  // each lacked one of them.
  m_nibs.setModified(true);
  f->PopupPopup();
  EXPECT_TRUE(f->MenuSetRevert->isEnabled());
  EXPECT_TRUE(f->MenuSetSave->isEnabled());

  f->PopupPopup();
  EXPECT_TRUE(f->MenuItemDuplicate->isEnabled());
  f->MenuItemDuplicateClick();
  EXPECT_EQ(m_nibs.count(), 4);
}

TEST_F(BrushEditorTest, WheelOverTheListScrollsItWhileAFrameHasTheFocus) {
  CPenMethodMngr many;
  for (int i = 0; i < 30; ++i) edtest::fillEditorBrushes(many, {pmPencil6});
  m_app.brushes = &many;
  // The layout goes through the profile because the editor takes its starting layout from there,
  // as ListLayoutReturnsNextTime checks.
  appProfile().EdtBrushListType = lvListS;
  TPaintParam working(pmPencil6);
  TFormBrushEditor f(nullptr, &many, &m_nibs, working);
  f.SetEditorType(beEditPenMtd);
  TkXListView* list = f.ListView();
  runModal(f, [&] {
    f.GrpPenMtd->Density.Edit->setFocus();
    const Single before = f.GrpPenMtd->Density.Value();
    const QPoint at = list->mapToGlobal(QPoint(20, 20));
    // An angle delta of -120 is one wheel notch downwards. The event is sent to the focused edit,
    // but its global position lies over the list, and that position must decide who scrolls: the
    // list moves from 0 to 1 and the density stays.
    QWheelEvent wheel(QPointF(20, 20), QPointF(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.GrpPenMtd->Density.Edit, &wheel);
    EXPECT_EQ(list->GetScrollPosition(), 1);
    EXPECT_FLOAT_EQ(f.GrpPenMtd->Density.Value(), before);
    f.ButtonCancel->click();
  });
}

TEST_F(BrushEditorTest, FrameChangeEnablesApplyApplyWritesThePreset) {
  auto f = editor(beEditPenMtd);
  EXPECT_FALSE(f->ButtonOK->isEnabled());
  f->GrpPenMtd->Density.Edit->setText(QStringLiteral("37"));
  EXPECT_TRUE(f->ButtonOK->isEnabled());
  f->ButtonOK->click();
  EXPECT_FALSE(f->ButtonOK->isEnabled());
  TPaintParam stored;
  stored.Read(m_brushes.getObj(0), false);
  // The frame shows density in percent and the preset stores a fraction, so 37 becomes 0.37.
  EXPECT_FLOAT_EQ(stored.FDensity, 0.37f);
  EXPECT_TRUE(m_brushes.Modified());
  EXPECT_TRUE(f->LblPath->Modified());

  // An edit, then another selection: dropped, Apply off.
  f->GrpPenMtd->Density.Edit->setText(QStringLiteral("80"));
  EXPECT_TRUE(f->ButtonOK->isEnabled());
  f->PenMtdList()->SelectItem(1, true);
  EXPECT_FALSE(f->ButtonOK->isEnabled());
  EXPECT_EQ(f->GrpPenMtd->EdtName->text(), QStringLiteral("B1"));
  // Going back to the first brush shows 37, the applied value. Had the pending 80 leaked into the
  // set or stayed in the frame, it would appear here.
  f->PenMtdList()->SelectItem(0, true);
  EXPECT_FLOAT_EQ(f->GrpPenMtd->Density.Value(), 37);
}

TEST_F(BrushEditorTest, TabRoundTripKeepsValues) {
  auto f = editor(beEditPenMtd);
  ASSERT_NE(f->Tab(), nullptr);
  EXPECT_EQ(f->Tab()->GetTabCount(), 3);
  f->GrpStrokeOpt->SprayJitter.SetValue(40);
  f->GrpPenNib->Radius.SetValue(33);
  for (int i : {2, 1, 0}) {
    f->Tab()->SetActiveIndex(i);
    f->TabChange();
    // The form is never shown in this test, so isVisible() would be false for every frame.
    // isVisibleTo() asks whether the frame would show if the form did.
    EXPECT_EQ(f->GrpPenMtd->isVisibleTo(f.get()), i == 0);
    EXPECT_EQ(f->GrpPenNib->isVisibleTo(f.get()), i == 1);
    EXPECT_EQ(f->GrpStrokeOpt->isVisibleTo(f.get()), i == 2);
  }
  EXPECT_FLOAT_EQ(f->GrpStrokeOpt->SprayJitter.Value(), 40);
  EXPECT_FLOAT_EQ(f->GrpPenNib->Radius.Value(), 33);
  // The nib frame's Radius control holds a diameter: 33 there is 33 from GetDiameter, not 66.
  EXPECT_FLOAT_EQ(f->PaintParam().GetDiameter(), 33);
  EXPECT_FLOAT_EQ(f->PaintParam().FSprayJitter, 40);
}

TEST_F(BrushEditorTest, TabsByKeysAndTheSizeBarByDrag) {
  auto f = editor(beEditPenMtd);
  f->show();
  f->GrpPenMtd->EdtName->setFocus();
  // The key goes to the name edit, which has the focus, so the form must get Ctrl+Tab even while a
  // child is being typed in.
  QTest::keyClick(f->GrpPenMtd->EdtName, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(f->Tab()->ActiveIndex(), 1);
  EXPECT_TRUE(f->GrpPenNib->isVisible());
  QTest::keyClick(f.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(f->Tab()->ActiveIndex(), 2);
  // Qt reports Shift+Tab as Key_Backtab. Two presses go from tab 2 through 1 to 0.
  QTest::keyClick(f.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(f.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f->Tab()->ActiveIndex(), 0);
  EXPECT_TRUE(f->GrpPenMtd->isVisible());

  // The size bar dragged to its far end: the largest size, through the nib-radius curve.
  f->Tab()->SetActiveIndex(1);
  f->TabChange();
  QWidget* bar = f->GrpPenNib->Radius.Bar;
  ASSERT_TRUE(bar->isVisible());
  // The release point lies 40 pixels past the bar's right edge, so the value has to stop at the
  // maximum.
  const QPoint mid(bar->width() / 2, bar->height() / 2), end(bar->width() + 40, mid.y());
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, mid);
  QTest::mouseMove(bar, end);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
  EXPECT_FLOAT_EQ(f->GrpPenNib->Radius.Value(), f->GrpPenNib->Radius.Num.ValueMax());
  EXPECT_FLOAT_EQ(f->PaintParam().GetDiameter(), f->GrpPenNib->Radius.Num.ValueMax());
  EXPECT_TRUE(f->ButtonOK->isEnabled());
}

// A new selection loads the brush frame, then the nib frame, then the stroke frame.
TEST_F(BrushEditorTest, FramesLoadInOrder) {
  // The second brush gets distinctive values before the editor exists, so the numbers checked at
  // the end can only come from loading that brush.
  TPaintParam other;
  other.Read(m_brushes.getObj(1), false);
  other.FSmoothLevel = 9;
  other.FDensity = 0.5f;
  other.SetDiameter(31);
  other.Write(m_brushes.getObj(1));
  auto f = editor(beEditPenMtd);
  std::vector<std::string> loads;
  const auto spy = [&](const char* name) {
    // Repeated notes from one frame collapse into one entry, but a frame that reports again after
    // another one would add an extra entry and fail the comparison. The name is captured by value
    // because the parameter ends when spy returns.
    return [&loads, name](QObject*) {
      if (loads.empty() || loads.back() != name) loads.push_back(name);
    };
  };
  f->GrpPenMtd->SetOnChange(spy("brush"));
  f->GrpPenNib->SetOnChange(spy("nib"));
  f->GrpStrokeOpt->SetOnChange(spy("stroke"));
  // The spies are set after construction, so the form's first load is not recorded.
  f->PenMtdList()->SelectItem(1, true);
  EXPECT_EQ(loads, (std::vector<std::string>{"brush", "nib", "stroke"}));
  EXPECT_FLOAT_EQ(f->GrpStrokeOpt->SmoothLevel.Value(), 9);
  EXPECT_FLOAT_EQ(f->GrpPenNib->Radius.Value(), 31);
}

TEST_F(BrushEditorTest, NibEditorAppliesToTheSelectedNibOnly) {
  auto f = editor(beEditPenNib);
  ASSERT_NE(f->PenNibList(), nullptr);
  EXPECT_EQ(f->Tab(), nullptr);
  EXPECT_TRUE(f->GrpPenNib->isVisibleTo(f.get()));
  EXPECT_FALSE(f->GrpPenMtd->isVisibleTo(f.get()));
  f->PenNibList()->SelectItem(1, true);
  EXPECT_FLOAT_EQ(f->GrpPenNib->Radius.Value(), 10);  // radius 5: diameter 10
  f->GrpPenNib->Radius.Edit->setText(QStringLiteral("24"));
  EXPECT_TRUE(f->ButtonOK->isEnabled());
  f->ButtonOK->click();
  // The edit takes a diameter and the nib stores a radius: 24 entered gives 12 stored, doubled
  // again here.
  EXPECT_FLOAT_EQ(m_nibs.getObj(1)->getRadiusSingle() * 2, 24);
  EXPECT_FLOAT_EQ(m_nibs.getObj(0)->getRadiusSingle(), 2);
  EXPECT_FLOAT_EQ(m_nibs.getObj(2)->getRadiusSingle(), 9);
  EXPECT_TRUE(m_nibs.Modified());
  EXPECT_FALSE(m_brushes.Modified());
}

TEST_F(BrushEditorTest, ListLayoutReturnsNextTime) {
  // The starting layout differs from the one chosen below, so the profile check passes only if the
  // first dialog wrote its layout back.
  appProfile().EdtBrushListType = lvListS;
  {
    auto f = editor(beEditPenMtd);
    runModal(*f, [&] {
      f->ListView()->SetListType(lvListL);
      f->ButtonCancel->click();
    });
  }
  EXPECT_EQ(appProfile().EdtBrushListType, Integer(lvListL));
  auto f = editor(beEditPenMtd);
  runModal(*f, [&] {
    EXPECT_EQ(f->ListView()->ListType(), lvListL);
    f->ButtonCancel->click();
  });
}

TEST_F(BrushEditorTest, TypeChangeReadsTheNewModesDefaultsAndTheStrokeFrameFollows) {
  auto f = editor(beEditPenMtd);
  f->PenMtdList()->SelectItem(3, true);  // the blur (pl4)
  EXPECT_EQ(f->PaintParam().mode(), pmBlur4);
  EXPECT_FALSE(f->GrpStrokeOpt->SmoothLevel.Enabled());
  f->GrpPenMtd->PMCmbType->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it to
  // imitate a pick from the list.
  emit f->GrpPenMtd->PMCmbType->activated(1);
  EXPECT_EQ(f->PaintParam().mode(), pmFingerTip4);
  EXPECT_TRUE(f->ButtonOK->isEnabled());
}

TEST_F(BrushEditorTest, HookOpensTheEditorFromTheList) {
  installPresetEditors();
  TPenMethodListView list(&m_host);
  list.SetSupportCommand({lvcSelect, lvcEditDialog});
  list.Attach(&m_brushes, nullptr);
  list.SelectItem(2, true);
  bool opened = false;
  // EditItemValue blocks in the dialog's modal loop, so the steps are queued first and find the
  // form as the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* f = dynamic_cast<TFormBrushEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(f, nullptr);
    opened = true;
    EXPECT_EQ(f->GrpPenMtd->EdtName->text(), QStringLiteral("B2"));
    f->GrpPenMtd->Density.Edit->setText(QStringLiteral("12"));
    f->ButtonOK->click();
    f->ButtonCancel->click();
  });
  EXPECT_TRUE(list.EditItemValue(2));
  // Without this flag the test could not tell that the queued steps had reached the dialog.
  EXPECT_TRUE(opened);
  TPaintParam stored;
  stored.Read(m_brushes.getObj(2), false);
  EXPECT_FLOAT_EQ(stored.FDensity, 0.12f);
  // The hooks outlive this test, so they are emptied to keep later tests from opening real
  // editors.
  installPresetEditorHooks({});
}

}  // namespace
}  // namespace vg::ui
