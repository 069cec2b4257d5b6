// The gradient editor strip: a new strip, clicks that add blended stops (and none beyond what a
// slot group holds), the types a new stop takes, splits up to the capacity, unions and their
// markers, deleting a united pair, drags that stop at the neighbour and drags out that delete,
// flips, slot group round trips and groups too small to load; and the strip's picture.
#include "ui/gradientEdit.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class GradientEdit : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    // Other suites may have read another palette into the theme.
    SetThemeColor32(test::fixedPalette());
    host.resize(300, 80);
    edit = new TGradientEdit(&host);
    // Width 215: the markers travel 200 pixels, stop p at x = 7 + 200 p.
    edit->setGeometry(10, 10, 215, 20);
    edit->SetOnChange([this](TGradientEdit*) { ++changes; });
    host.show();
  }
  static Integer xOf(Single p) { return 7 + Integer(p * 200); }
  void send(QEvent::Type type, QPoint p) {
    QMouseEvent e(type, QPointF(p), QPointF(edit->mapToGlobal(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &e);
  }
  void press(QPoint p) { send(QEvent::MouseButtonPress, p); }
  void move(QPoint p) { send(QEvent::MouseMove, p); }
  void release(QPoint p) { send(QEvent::MouseButtonRelease, p); }

  QWidget host;
  TGradientEdit* edit = nullptr;
  int changes = 0;
};

TEST_F(GradientEdit, NewStripAndAClick) {
  EXPECT_EQ(edit->Count(), 2);
  EXPECT_EQ(GradientEditTravel(215), 200);
  EXPECT_EQ(edit->GetPosition(0), 0);
  EXPECT_EQ(edit->GetPosition(1), 1);
  EXPECT_EQ(PickerValueToColor32(edit->GetColor(0), 255), clBlack32);
  EXPECT_EQ(PickerValueToColor32(edit->GetColor(1), 255), clWhite32);
  for (const Integer i : {0, 1}) {
    EXPECT_EQ(edit->GetUnion(i), geuNone);
    EXPECT_FALSE(edit->CanMove(i));
    EXPECT_FALSE(edit->SetPosition(0.5f, i));
  }
  // A click in the middle adds a grey stop there, selected.
  EXPECT_EQ(edit->GetCommandType(xOf(0.5f)), gecAdd);
  press({xOf(0.5f), 10});
  release({xOf(0.5f), 10});
  ASSERT_EQ(edit->Count(), 3);
  EXPECT_EQ(edit->SelectIndex(), 1);
  EXPECT_FLOAT_EQ(edit->GetPosition(), 0.5f);
  EXPECT_EQ(edit->GetType(), gepCustom);
  EXPECT_EQ(edit->GetOpaque(), 1);
  const TColor32 grey = PickerValueToColor32(edit->GetColor(), 255);
  EXPECT_NEAR(grey.r, 128, 1);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_GE(changes, 1);
  // A click on a marker selects its stop.
  EXPECT_EQ(edit->GetCommandType(GradientMarkerLeft(0, 200) + 3), gecSelect);
  press({3, 10});
  release({3, 10});
  EXPECT_EQ(edit->SelectIndex(), 0);
  EXPECT_EQ(edit->Count(), 3);
  EXPECT_EQ(edit->GetNearestIndex(0), 0);
  EXPECT_EQ(edit->GetNearestIndex(250), 2);
  EXPECT_EQ(edit->GetNearestIndex(xOf(0.7f)), 1);
  EXPECT_EQ(edit->GetNearestIndex(xOf(0.8f)), 2);
  EXPECT_EQ(edit->GetNearestIndex(xOf(0.75f)), 1);  // a tie goes left
}

TEST_F(GradientEdit, TypesOfNewStops) {
  edit->SetType(gepForeground, 0);
  edit->SetType(gepForeground, 1);
  EXPECT_EQ(edit->GetType(edit->AddPosition(0.3f, false)), gepForeground);
  edit->SetType(gepBackground, 2);
  edit->SetOpaque(0.5f, 2);
  const Integer i = edit->AddPosition(0.65f, true);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(edit->GetType(i), gepCustom);
  // Halfway between foreground black at 0.3 and background white at 1: 0.5 of the way.
  EXPECT_NEAR(edit->GetColor(i).rgb.r, 0.5f, 1e-6);
  EXPECT_NEAR(edit->GetOpaque(i), 0.75f, 1e-6);
  EXPECT_EQ(edit->AddPosition(-0.1f, true), -1);
  EXPECT_EQ(edit->AddPosition(1.5f, true), -1);
  // A foreground stop follows Foreground at the next redraw.
  edit->SetForeground(RGBToPickerValue({1, 0, 0}));
  edit->DrawGradient();
  EXPECT_GT(edit->Work().GetPixel(2, 10).r, 200);
}

TEST_F(GradientEdit, SplitsAndCapacity) {
  EXPECT_TRUE(edit->Split(0, 4));
  ASSERT_EQ(edit->Count(), 5);
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 0.25f);
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.5f);
  EXPECT_FLOAT_EQ(edit->GetPosition(3), 0.75f);
  EXPECT_TRUE(edit->CanSplit(0, 251));
  EXPECT_FALSE(edit->CanSplit(0, 252));
  EXPECT_FALSE(edit->Split(0, 252));
  EXPECT_FALSE(edit->CanSplit(4, 2));  // the last stop has no span
  EXPECT_FALSE(edit->CanSplit(0, 0));
  EXPECT_EQ(edit->Count(), 5);
}

TEST_F(GradientEdit, UnionsAndTheirMarkers) {
  edit->AddPosition(0.3f, false);
  edit->AddPosition(0.6f, false);  // stops 0, 0.3, 0.6, 1
  EXPECT_FALSE(edit->CanUnionRight(0));
  EXPECT_FALSE(edit->CanUnionRight(2));  // its right neighbour is the last stop
  ASSERT_TRUE(edit->CanUnionRight(1));
  ASSERT_TRUE(edit->UnionRight(1));
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 0.6f);
  EXPECT_EQ(edit->GetUnion(1), geuRight);
  EXPECT_EQ(edit->GetUnion(2), geuLeft);
  EXPECT_FALSE(edit->CanUnionRight(1));
  // The right member selects the left.
  edit->SetSelectIndex(2);
  EXPECT_EQ(edit->SelectIndex(), 1);
  // A hard edge: left of the pair the span from stop 0 ends in stop 1's colour, right of it the
  // next span starts in stop 2's.
  edit->SetColor(RGBToPickerValue({1, 0, 0}), 1);
  edit->SetColor(RGBToPickerValue({0, 0, 1}), 2);
  const Integer edge = Integer(0.6f * 200) + 1;
  EXPECT_GT(edit->Work().GetPixel(edge - 1, 3).r, 200);
  EXPECT_GT(edit->Work().GetPixel(edge + 1, 3).b, 200);
  // Moving the pair moves both members, between the outer neighbours.
  EXPECT_TRUE(edit->SetPosition(0.1f, 2));
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 0.1f);
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.1f);
  EXPECT_TRUE(edit->SetPosition(2.0f, 1));
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 1.0f);
  EXPECT_TRUE(edit->MoveCenter(1));
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.5f);
  // Deleting either member deletes both.
  EXPECT_TRUE(edit->DeletePosition(2));
  EXPECT_EQ(edit->Count(), 2);
  // UnionLeft unites with the previous stop and selects the pair's left member.
  edit->AddPosition(0.3f, false);
  edit->AddPosition(0.6f, true);
  EXPECT_EQ(edit->SelectIndex(), 2);
  EXPECT_TRUE(edit->UnionLeft());
  EXPECT_EQ(edit->SelectIndex(), 1);
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.3f);
  EXPECT_TRUE(edit->DisUnion(2));
  EXPECT_EQ(edit->GetUnion(1), geuNone);
}

TEST_F(GradientEdit, DragsStopAtTheNeighbourAndDragOutDeletes) {
  edit->AddPosition(0.3f, false);
  edit->AddPosition(0.6f, false);
  changes = 0;
  // Press on the marker of the stop at 0.6 and drag it past the one at 0.3.
  const Integer x = GradientMarkerLeft(0.6f, 200) + 7;
  press({x, 10});
  EXPECT_EQ(edit->SelectIndex(), 2);
  move({xOf(0.1f), 10});
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.3f);
  move({xOf(0.45f), 10});
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.45f);
  EXPECT_FALSE(edit->Invalid());
  move({xOf(0.5f), 60});  // out of the control
  EXPECT_TRUE(edit->Invalid());
  release({xOf(0.5f), 60});
  EXPECT_EQ(edit->Count(), 3);
  EXPECT_EQ(edit->SelectIndex(), 1);
  EXPECT_FALSE(edit->Invalid());
  // An end stop dragged out stays.
  press({3, 10});
  move({40, 60});
  release({40, 60});
  EXPECT_EQ(edit->Count(), 3);
  EXPECT_EQ(edit->GetPosition(0), 0);
}

TEST_F(GradientEdit, Flips) {
  // Black to white with red at 0.25: white to black with red at 0.75.
  const Integer red = edit->AddPosition(0.25f, true);
  edit->SetColor(RGBToPickerValue({1, 0, 0}), red);
  edit->FlipPosition();
  ASSERT_EQ(edit->Count(), 3);
  EXPECT_EQ(PickerValueToColor32(edit->GetColor(0), 255), clWhite32);
  EXPECT_EQ(PickerValueToColor32(edit->GetColor(2), 255), clBlack32);
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 0.75f);
  EXPECT_EQ(edit->SelectIndex(), 1);
  EXPECT_EQ(edit->GetPosition(0), 0);
  EXPECT_EQ(edit->GetPosition(2), 1);
  // A united pair at 0.3 becomes a pair at 0.7, still marked on its left member.
  edit->AddPosition(0.3f, false);  // 0, 0.3, 0.75, 1
  edit->AddPosition(0.5f, false);  // 0, 0.3, 0.5, 0.75, 1
  ASSERT_TRUE(edit->UnionLeft(2));
  EXPECT_EQ(edit->GetUnion(1), geuRight);
  edit->FlipPosition();
  EXPECT_FLOAT_EQ(edit->GetPosition(3), 0.7f);
  EXPECT_EQ(edit->GetUnion(2), geuRight);
  EXPECT_EQ(edit->GetUnion(3), geuLeft);
  EXPECT_FLOAT_EQ(edit->GetPosition(2), 0.7f);
  EXPECT_FLOAT_EQ(edit->GetPosition(1), 0.25f);
}

TEST_F(GradientEdit, SlotGroupRoundTripAndSmallGroups) {
  CColorSlotGroup g;
  sCRSlot s;
  makeSlot(s, 0, 0xFF0000FFu, 20000, 255);  // red, fixed
  g.setColor(0, s);
  makeSlot(s, 1, 0x00000000u, 30000, 128);  // foreground, half opaque, united with the next
  s.unionFlag = 0;
  g.setColor(1, s);
  makeSlot(s, 2, 0x01000000u, 15536, 255);  // background
  g.setColor(2, s);
  makeSlot(s, 3, 0xFFFF0000u, 65536, 200);  // blue
  g.setColor(3, s);
  ASSERT_TRUE(g.refresh());
  g.setName("round");
  ASSERT_TRUE(edit->SetColorSlotGroup(g));
  ASSERT_EQ(edit->Count(), 4);
  EXPECT_EQ(edit->GetType(1), gepForeground);
  EXPECT_EQ(edit->GetType(2), gepBackground);
  EXPECT_EQ(edit->GetUnion(1), geuRight);
  EXPECT_NEAR(edit->GetOpaque(1), 128.0f / 255, 1e-6);
  CColorSlotGroup back;
  back.setName("kept");
  ASSERT_TRUE(edit->GetColorSlotGroup(back));
  EXPECT_EQ(back.name(), "kept");
  ASSERT_EQ(back.endIdx(), 3);
  for (Integer i = 0; i <= 3; ++i) {
    const sCRSlot* a = g.getSlot(i);
    const sCRSlot* b = back.getSlot(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->left, a->left) << i;
    if (i < 3) {
      EXPECT_EQ(b->width, a->width) << i;
    }
    EXPECT_EQ(b->col, a->col) << i;
    EXPECT_EQ(b->opaque, a->opaque) << i;
    EXPECT_EQ(b->unionFlag, a->unionFlag) << i;
  }
  // Groups of fewer than two stops leave the strip as it was.
  changes = 0;
  CColorSlotGroup empty;
  EXPECT_FALSE(edit->SetColorSlotGroup(empty));
  CColorSlotGroup one;
  makeSlot(s, 0, 0xFF00FF00u, 65536, 255);
  one.setColor(0, s);
  one.refresh();
  EXPECT_FALSE(edit->SetColorSlotGroup(one));
  EXPECT_EQ(edit->Count(), 4);
  EXPECT_EQ(changes, 0);
}

TEST_F(GradientEdit, ClicksStopAtWhatAGroupHolds) {
  // 2729 stops, the most a slot group stores, crowded at the left end: a click in the free
  // middle then adds nothing, and the gradient can still be written back.
  CColorSlotGroup full(kMaxColorSlots);
  sCRSlot s;
  for (Integer i = 0; i < kMaxColorSlots; ++i) {
    const Integer width = i < kMaxColorSlots - 2 ? 1 : 65536;
    makeSlot(s, i, 0xFF000000u | Cardinal(i & 0xFF), width, 255);
    ASSERT_TRUE(full.setColor(i, s));
  }
  ASSERT_TRUE(full.refresh());
  ASSERT_TRUE(edit->SetColorSlotGroup(full));
  ASSERT_EQ(edit->Count(), kMaxColorSlots);
  ASSERT_EQ(edit->GetCommandType(xOf(0.5f)), gecAdd);
  press({xOf(0.5f), 10});
  release({xOf(0.5f), 10});
  EXPECT_EQ(edit->Count(), kMaxColorSlots);
  CColorSlotGroup back;
  EXPECT_TRUE(edit->GetColorSlotGroup(back));
  EXPECT_EQ(back.endIdx(), kMaxColorSlots - 1);
  // One stop fewer: the click adds one.
  edit->DeletePosition(5);
  press({xOf(0.5f), 10});
  release({xOf(0.5f), 10});
  EXPECT_EQ(edit->Count(), kMaxColorSlots);
}

TEST_F(GradientEdit, Screenshot) {
  edit->setGeometry(10, 10, 215, 22);
  const Integer red = edit->AddPosition(0.25f, false);
  edit->SetColor(RGBToPickerValue({0.9f, 0.1f, 0.1f}), red);
  edit->SetOpaque(0.4f, red);
  edit->AddPosition(0.55f, false);
  edit->AddPosition(0.7f, false);
  edit->SetColor(RGBToPickerValue({0.1f, 0.3f, 0.9f}), 3);
  edit->UnionRight(2);
  edit->SetSelectIndex(1);
  test::expectGolden(edit->grab().toImage(), "gradient_edit_strip.png");
}

}  // namespace
}  // namespace vg::ui
