// The ring-with-area and disc-with-bar pickers: layouts, hue by angle, the HSL triangle's
// projections, the disc's radius, and the presses they ignore.
#include "ui/hueCirclePicker.h"

#include <numbers>

#include "colorPickerTest.h"

namespace vg::ui {
namespace {

using test::click;
using test::drag;
using test::press;
using test::release;
using HueCircles = test::ColorControls;

TEST_F(HueCircles, RingLayouts) {
  auto* t = new TTriangleColorPicker(&host);
  t->SetBounds(0, 0, 200, 200);
  EXPECT_EQ(t->ColorSpace(), cpHSL);
  EXPECT_EQ(t->RingWidth(), 25);
  EXPECT_EQ(t->AreaRect(), (TRect{65, 40, 169, 159}));
  t->SetColorSpace(cpHSV);
  EXPECT_EQ(t->AreaRect(), (TRect{51, 51, 148, 148}));
  // Hue 0: the ring is red at the right, the square's top-right corner too.
  EXPECT_EQ(t->Work().GetPixel(190, 100), MakeColor32(0, 0, 255, 255));
  EXPECT_EQ(t->Work().GetPixel(147, 51), MakeColor32(0, 0, 255, 255));
  EXPECT_EQ(t->Work().GetPixel(50, 100), MakeColor32(128, 128, 128, 255));  // the grey frame
}

TEST_F(HueCircles, RingAndTriangleMapping) {
  auto* t = new TTriangleColorPicker(&host);
  t->SetBounds(0, 0, 200, 200);
  int changes = 0;
  t->SetOnChange([&](QObject*) { ++changes; });
  click(t, 100, 5);
  EXPECT_EQ(t->Colors().hsl.h, std::numbers::pi_v<Single> / 2);
  click(t, 100, 195);
  EXPECT_EQ(t->Colors().hsl.h, -std::numbers::pi_v<Single> / 2);
  EXPECT_EQ(changes, 2);
  // The apex, and far beyond it.
  press(t, 168, 99);
  EXPECT_EQ(t->Colors().hsl.s, 1.0f);
  EXPECT_EQ(t->Colors().hsl.l, 0.5f);
  drag(t, 400, 99);
  EXPECT_EQ(t->Colors().hsl.s, 1.0f);
  EXPECT_EQ(t->Colors().hsl.l, 0.5f);
  // Left of the base: saturation 0, the lightness of the height, clamped.
  drag(t, 10, 70);
  EXPECT_EQ(t->Colors().hsl.s, 0.0f);
  EXPECT_EQ(t->Colors().hsl.l, 88.0f / 118);
  drag(t, 10, -300);
  EXPECT_EQ(t->Colors().hsl.l, 1.0f);
  // Below the bottom corner's perpendicular: black; above the top one's: white.
  drag(t, 70, 400);
  EXPECT_EQ(t->Colors().hsl.l, 0.0f);
  drag(t, 70, -400);
  EXPECT_EQ(t->Colors().hsl.l, 1.0f);
  EXPECT_EQ(t->Colors().hsl.s, 0.0f);
  release(t, 70, -400);
  // The same hue twice: one notification.
  changes = 0;
  EXPECT_TRUE(t->SetHue(1.0f));
  EXPECT_FALSE(t->SetHue(1.0f));
  EXPECT_EQ(changes, 1);
  // A corner outside the ring: nothing.
  click(t, 2, 2);
  EXPECT_EQ(changes, 1);
}

TEST_F(HueCircles, DiscAndBar) {
  auto* c = new TCircleColorPicker(&host);
  c->SetBounds(0, 0, 200, 150);
  EXPECT_EQ(c->ColorSpace(), cpLHS);
  EXPECT_EQ(c->CircleRect(), (TRect{5, 5, 145, 145}));
  c->SetColors(RGBToPickerValue({0.25f, 0.5f, 0.75f}));
  const Single l = c->Colors().hsl.l;
  click(c, 16 + 75, 75);  // the centre: saturation 0
  EXPECT_EQ(c->Colors().hsl.s, 0.0f);
  EXPECT_EQ(c->Colors().hsl.l, l);
  click(c, 16 + 5, 5);  // beyond the rim: saturation 1 at the angle
  EXPECT_EQ(c->Colors().hsl.s, 1.0f);
  EXPECT_FLOAT_EQ(c->Colors().hsl.h, 3 * std::numbers::pi_v<Single> / 4);
  press(c, 16 + 153 + 5, 5);  // the bar's top: lightness 1; dragging below clamps to 0
  EXPECT_EQ(c->Colors().hsl.l, 1.0f);
  drag(c, 16 + 153, 300);
  EXPECT_EQ(c->Colors().hsl.l, 0.0f);
  release(c, 16 + 153, 300);

  // A wider control: clicks in the margin left of the picture do nothing.
  c->SetBounds(0, 0, 300, 150);
  int changes = 0;
  c->SetOnChange([&](QObject*) { ++changes; });
  click(c, 30, 75);
  EXPECT_EQ(changes, 0);
  click(c, 66 + 75, 75);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(c->SetCircleValue(c->Colors().hsl.h, c->Colors().hsl.s));
  EXPECT_FALSE(c->SetBarValue(c->Colors().hsl.l));
}

}  // namespace
}  // namespace vg::ui
