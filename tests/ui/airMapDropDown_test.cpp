// The air-map pad and drop-down: the pad's mapping and markers, drags through the widget, the
// too-small pad, the toggle of the kind without amounts, both popup layouts, the live parameter
// handler and the restore on cancel.
#include "ui/airMapDropDown.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>

#include "ui/airMapProfile.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class AirMap : public test::ThemedControlTest<true> {
 protected:
  void SetUp() override {
    host.resize(200, 150);
    host.show();
  }
  QWidget host;
};

TEST(AirMapPad, PointsToAmounts) {
  struct Case {
    Integer x, y;
    Single flat, add;
  };
  // A 52 x 52 pad: flat over the right half of 4 .. 44, add from 1 at the top to 0 at 44.
  const Case cases[] = {{4, 4, 0, 1},       {24, 44, 0, 0}, {34, 24, 0.5f, 0.5f},
                        {44, 14, 1, 0.75f}, {60, -9, 1, 1}, {0, 60, 0, 0}};
  for (const Case& c : cases) {
    Single flat = -1, add = -1;
    ASSERT_TRUE(AirMapPadValues(c.x, c.y, 52, 52, flat, add));
    EXPECT_FLOAT_EQ(flat, c.flat) << c.x;
    EXPECT_FLOAT_EQ(add, c.add) << c.y;
  }
  // No room for values below 13 pixels: nothing set, no division by zero or less.
  Single flat = -1, add = -1;
  EXPECT_FALSE(AirMapPadValues(6, 20, 12, 40, flat, add));
  EXPECT_FALSE(AirMapPadValues(6, 6, 40, 12, flat, add));
  EXPECT_EQ(flat, -1);
  EXPECT_TRUE(AirMapPadValues(6, 6, 13, 13, flat, add));
  // Markers: columns 7 .. w - 7, rows 7 .. h - 7.
  EXPECT_EQ(AirMapPadMarker(0, 1, 52, 52), (TPoint{26, 7}));
  EXPECT_EQ(AirMapPadMarker(1, 0, 52, 52), (TPoint{45, 45}));
}

TEST_F(AirMap, PadDragsAndReadOnly) {
  TAirMapControl pad(&host);
  pad.setGeometry(10, 10, 52, 52);
  pad.show();
  int changes = 0;
  pad.SetOnChange([&](TAirMapControl*) { ++changes; });
  QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(10, 40));
  EXPECT_TRUE(pad.Dragging());
  EXPECT_EQ(pad.Flat(), 0);  // the left half
  QTest::mouseMove(&pad, QPoint(44, 4));
  EXPECT_EQ(pad.Flat(), 1);
  EXPECT_EQ(pad.Add(), 1);  // the top
  QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(44, 4));
  EXPECT_FALSE(pad.Dragging());
  EXPECT_EQ(changes, 2);
  // The markers cross at the amounts: the inner disc in the highlight text colour.
  const TPoint m = AirMapPadMarker(1, 1, 52, 52);
  EXPECT_EQ(pad.Image().GetPixel(m.x, m.y), clHighlightText32);
  // A press on the frame starts nothing.
  QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(1, 20));
  EXPECT_FALSE(pad.Dragging());
  QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(1, 20));
  // Read-only: no markers after the next redraw, and no input.
  pad.SetReadOnly(true);
  pad.SetParams(pamCircle, 1, 1);
  EXPECT_NE(pad.Image().GetPixel(m.x, m.y), clHighlightText32);
  TMemoryGraphic plain(52, 52, clWindow32);
  plain.Clear();
  plain.DrawRectangle(TRect{0, 0, 52, 52}, 1, clGrayText32, BlendCopy, BlendCopy);
  drawAirMapProfile(plain, TRect{7, 7, 45, 45}, pamCircle, 1, 1, clGrayText32);
  EXPECT_EQ(pad.Image().Image(), plain.Image());
  changes = 0;
  QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(pad.Dragging());
  EXPECT_EQ(changes, 0);
}

TEST_F(AirMap, TooSmallPadIgnoresTheMouse) {
  TAirMapControl pad(&host);
  pad.setGeometry(10, 10, 12, 40);
  pad.show();
  pad.SetParams(pamGamma, 0.25f, 0.5f);
  int changes = 0;
  pad.SetOnChange([&](TAirMapControl*) { ++changes; });
  QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(6, 20));
  QTest::mouseMove(&pad, QPoint(7, 30));
  QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(7, 30));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(pad.Flat(), 0.25f);
  EXPECT_EQ(pad.Add(), 0.5f);
  EXPECT_FALSE(std::isnan(pad.Flat()) || std::isnan(pad.Add()));
}

TEST_F(AirMap, KindWithoutAmountsTogglesFlatAndCircle) {
  TAirMapDropDown drop(&host);
  drop.setGeometry(10, 10, 40, 28);
  drop.show();
  drop.SetFlat(30);
  int changes = 0;
  drop.SetOnChange([&](TItemPicker*) { ++changes; });
  // A new kind: pamNo and no amounts, silently.
  drop.SetAirMapType(pamtNo);
  EXPECT_EQ(drop.AirMap(), pamNo);
  EXPECT_EQ(drop.Flat(), 0);
  EXPECT_EQ(drop.Add(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(drop.PickerType(), ipIcon);
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(drop.AirMap(), pamFlat);
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(drop.AirMap(), pamCircle);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(drop.PopupForm(), nullptr);
  drop.SetReadOnly(true);
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(drop.AirMap(), pamCircle);
}

TEST_F(AirMap, PopupLayoutsByKind) {
  const TAirMapPopupLayout two = AirMapPopupLayout(pamt2);
  const TAirMapPopupLayout four = AirMapPopupLayout(pamt4);
  EXPECT_EQ(two.client, (sSize{152, 32}));
  EXPECT_EQ(four.client, (sSize{182, 130}));

  TAirMapDropDown drop(&host);
  drop.setGeometry(10, 10, 40, 28);
  drop.show();
  drop.SetAirMapType(pamt2);
  drop.SetAirMap(pamRoundTop);
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(36, 10));  // the arrow
  ASSERT_NE(drop.PopupForm(), nullptr);
  EXPECT_TRUE(drop.Popup());
  EXPECT_EQ(drop.ShapeButton(pamGamma), nullptr);
  EXPECT_EQ(drop.ShapeButton(pamSquare), nullptr);
  EXPECT_NE(drop.ShapeButton(pamFlat), nullptr);
  EXPECT_EQ(drop.PadControl(), nullptr);
  EXPECT_TRUE(drop.ShapeButton(pamRoundTop)->Down());
  EXPECT_EQ(drop.ShapeButton(pamPinTop)->geometry(), QRect(2, 2, 28, 28));
  EXPECT_EQ(drop.ShapeButton(pamFlat)->geometry(), QRect(122, 2, 28, 28));
  test::expectGolden(drop.PopupForm()->grab().toImage(), "airmap_popup_two.png");
  drop.PopupForm()->SetPopupResult(1);
  drop.PopupForm()->ClosePopUp();
  EXPECT_EQ(drop.PopupForm(), nullptr);
  EXPECT_FALSE(drop.Popup());

  drop.SetAirMapType(pamt4);
  drop.SetAirMap(pamGamma);
  drop.SetFlat(40);
  drop.SetAdd(25);
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(10, 10));  // an ipDrop icon drops too
  ASSERT_NE(drop.PopupForm(), nullptr);
  EXPECT_EQ(drop.ShapeButton(pamFlat), nullptr);
  ASSERT_NE(drop.PadControl(), nullptr);
  EXPECT_EQ(drop.PadControl()->geometry(), QRect(2, 32, 98, 96));
  EXPECT_EQ(drop.PadControl()->AirMap(), pamGamma);
  EXPECT_FLOAT_EQ(drop.PadControl()->Flat(), 0.4f);
  EXPECT_FLOAT_EQ(drop.PadControl()->Add(), 0.25f);
  test::expectGolden(drop.PopupForm()->grab().toImage(), "airmap_popup_four.png");
  drop.PopupForm()->SetPopupResult(1);
  drop.PopupForm()->ClosePopUp();
}

TEST_F(AirMap, ChangesAreLiveAndCancelRestores) {
  TAirMapDropDown drop(&host);
  drop.setGeometry(10, 10, 40, 28);
  drop.show();
  drop.SetAirMap(pamLinear);
  drop.SetFlat(10);
  drop.SetAdd(20);
  int changes = 0;
  drop.SetOnChange([&](TItemPicker*) { ++changes; });
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(36, 10));
  ASSERT_NE(drop.PopupForm(), nullptr);
  EXPECT_EQ(changes, 1);  // the current shape's button went down
  // A shape button: shape and pad follow at once.
  QTest::mouseClick(drop.ShapeButton(pamSquare), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(drop.AirMap(), pamSquare);
  EXPECT_EQ(drop.PadControl()->AirMap(), pamSquare);
  EXPECT_FALSE(drop.ShapeButton(pamLinear)->Down());
  EXPECT_EQ(changes, 2);
  // The number manager moves the pad; the pad moves both managers.
  drop.NumFlat().SetValue(60);
  EXPECT_FLOAT_EQ(drop.PadControl()->Flat(), 0.6f);
  EXPECT_EQ(changes, 3);
  TAirMapControl* pad = drop.PadControl();
  QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 4));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(20, 4));
  EXPECT_EQ(drop.Flat(), 0);
  EXPECT_EQ(drop.Add(), 100);
  EXPECT_EQ(changes, 4);
  // Cancelled: everything as it was when the popup opened.
  drop.PopupForm()->SetPopupResult(2);
  drop.PopupForm()->ClosePopUp();
  EXPECT_EQ(drop.PopupForm(), nullptr);
  EXPECT_EQ(drop.AirMap(), pamLinear);
  EXPECT_EQ(drop.Flat(), 10);
  EXPECT_EQ(drop.Add(), 20);
  EXPECT_EQ(changes, 6);  // one for each amount put back
  // Only the shape changed, then cancelled: the listener still learns of it.
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(36, 10));
  ASSERT_NE(drop.PopupForm(), nullptr);
  QTest::mouseClick(drop.ShapeButton(pamCircle), Qt::LeftButton, {}, QPoint(10, 10));
  changes = 0;
  drop.PopupForm()->SetPopupResult(2);
  drop.PopupForm()->ClosePopUp();
  EXPECT_EQ(drop.AirMap(), pamLinear);
  EXPECT_EQ(changes, 1);
  // Accepted: kept.
  QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(36, 10));
  QTest::mouseClick(drop.ShapeButton(pamPinTop), Qt::LeftButton, {}, QPoint(10, 10));
  drop.PopupForm()->SetPopupResult(1);
  drop.PopupForm()->ClosePopUp();
  EXPECT_EQ(drop.AirMap(), pamPinTop);
}

}  // namespace
}  // namespace vg::ui
