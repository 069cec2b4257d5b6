// The plane-and-bar and slider pickers: layouts, value mapping through the mouse, markers,
// notifications, the swap of kinds, and input on pickers too small to map a point.
#include "ui/colorPicker.h"

#include <QContextMenuEvent>

#include <cmath>
#include <memory>
#include <numbers>

#include "colorPickerTest.h"
#include "ui/colorModel.h"
#include "ui/hueCirclePicker.h"

namespace vg::ui {
namespace {

using test::click;
using test::drag;
using test::press;
using test::release;
using Pickers = test::ColorControls;

TEST_F(Pickers, PlaneLayoutAndSquareClicks) {
  auto* p = new TColorPicker(&host);
  p->SetBounds(0, 0, 200, 150);
  EXPECT_EQ(p->Image().Width(), 168);
  EXPECT_EQ(p->Image().Height(), 150);
  EXPECT_EQ(p->Margin().x, 16);
  EXPECT_EQ(p->Margin().y, 0);
  EXPECT_EQ(p->SquareRect(), (TRect{5, 5, 145, 145}));
  EXPECT_EQ(p->BarRect(), (TRect{153, 5, 164, 145}));
  EXPECT_EQ(p->ColorSpace(), cpHSV);

  int changes = 0;
  p->SetOnChange([&](QObject* s) {
    EXPECT_EQ(s, p);
    ++changes;
  });
  click(p, 16 + 5, 5);  // the square's top-left pixel: saturation 0, value 1
  EXPECT_EQ(p->Colors().hsv.s, 0.0f);
  EXPECT_EQ(p->Colors().hsv.v, 1.0f);
  EXPECT_EQ(changes, 1);
  click(p, 16 + 5, 5);  // the same point: notified again
  EXPECT_EQ(changes, 2);
  click(p, 16 + 144, 144);  // bottom-right: saturation 1, value 0
  EXPECT_EQ(p->Colors().hsv.s, 1.0f);
  EXPECT_EQ(p->Colors().hsv.v, 0.0f);
  click(p, 2, 2);  // the margin: nothing
  EXPECT_EQ(changes, 3);

  // The background: red at the top-right of the square for hue 0, the frames around it.
  TColorPickerValue red = RGBToPickerValue({1, 0, 0});
  p->SetColors(red);
  EXPECT_EQ(p->Work().GetPixel(144, 5), MakeColor32(0, 0, 255, 255));
  EXPECT_EQ(p->Work().GetPixel(5, 144), MakeColor32(0, 0, 0, 255));
  EXPECT_EQ(p->Work().GetPixel(4, 50), clWindowFrame32);
  EXPECT_EQ(p->Work().GetPixel(3, 50), clBtnShadow32);
  EXPECT_EQ(p->Work().GetPixel(145, 50), clWindowFrame32);
  EXPECT_EQ(p->Work().GetPixel(146, 50), clBtnHighlight32);
  EXPECT_EQ(p->Work().GetPixel(147, 50), clBtnFace32);
}

TEST_F(Pickers, HueBarDragsClampAndMarkersWrap) {
  auto* p = new TColorPicker(&host);
  p->SetBounds(0, 0, 200, 150);
  const int x = 16 + 153 + 5;
  press(p, x, 60);
  drag(p, x, 5);
  EXPECT_EQ(p->Colors().hsv.h, Single(2 * std::numbers::pi));
  drag(p, x, 144);
  EXPECT_EQ(p->Colors().hsv.h, 0.0f);
  drag(p, x, -80);
  EXPECT_EQ(p->Colors().hsv.h, Single(2 * std::numbers::pi));
  drag(p, x, 400);
  EXPECT_EQ(p->Colors().hsv.h, 0.0f);
  release(p, x, 400);
  drag(p, x, 5);  // no longer dragging
  EXPECT_EQ(p->Colors().hsv.h, 0.0f);

  // Hue -pi/2 computed from RGB: three quarters along a hue axis.
  TColorPickerValue v = RGBToPickerValue({0.5f, 0, 1});
  ASSERT_FLOAT_EQ(v.hsv.h, -std::numbers::pi_v<Single> / 2);
  p->SetColorSpace(cpSHV);
  p->SetColors(v);
  EXPECT_EQ(p->GetSquarePos().x, 104);  // E = 139: round(-34.75) + 139
  p->SetColorSpace(cpHSV);
  EXPECT_EQ(p->GetBarPos(), (TPoint{153, 35}));  // round(173.75) - 139: three quarters up
  // The marker is drawn there.
  p->ComposeImage();
  int changed = 0, outside = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 150; x < 168; ++x) {
      const bool differs = p->Image().GetPixel(x, y) != p->Work().GetPixel(x, y);
      const bool inMarker = x >= 153 && x < 164 && y >= 35 && y < 46;
      (inMarker ? changed : outside) += differs;
    }
  }
  EXPECT_GT(changed, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(Pickers, RGBPlaneCorners) {
  auto* p = new TColorPicker(&host);
  p->SetBounds(0, 0, 200, 150);
  p->SetColorSpace(cpGRB);
  p->SetColors(RGBToPickerValue({0.2f, 0.6f, 1}));  // G on the bar, R across, B up
  const TColor32 c = p->Work().GetPixel(5, 5);      // top-left: R 0, B 255, G current
  EXPECT_EQ(c, MakeColor32(255, 153, 0, 255));
  EXPECT_EQ(p->Work().GetPixel(144, 144), MakeColor32(0, 153, 255, 255));
  EXPECT_EQ(p->Work().GetPixel(153, 5), MakeColor32(255, 255, 51, 255));  // bar top: G 255
  p->SetSliderColorChange(false);
  EXPECT_EQ(p->Work().GetPixel(153, 5), MakeColor32(0, 255, 0, 255));
  EXPECT_EQ(p->Work().GetPixel(153, 144), MakeColor32(0, 0, 0, 255));
  click(p, 16 + 5 + 139, 5 + 139);  // R 1, B 0, G kept
  EXPECT_EQ(p->Colors().rgb.r, 1.0f);
  EXPECT_EQ(p->Colors().rgb.b, 0.0f);
  EXPECT_EQ(p->Colors().rgb.g, 0.6f);
}

TEST_F(Pickers, SpacesAreRefusedSilently) {
  auto* t = new TTriangleColorPicker(&host);
  t->SetBounds(0, 0, 100, 100);
  int changes = 0;
  t->SetOnChange([&](QObject*) { ++changes; });
  t->SetColorSpace(cpRGB);
  t->SetColorSpace(16);
  t->SetColorSpace(cpLHS);
  EXPECT_EQ(t->ColorSpace(), cpHSL);
  t->SetColorSpace(cpHSV);
  EXPECT_EQ(t->ColorSpace(), cpHSV);
  EXPECT_EQ(t->Colors().space, cpHSV);
  EXPECT_EQ(changes, 0);
}

TEST_F(Pickers, ChangeKindKeepsColourBoundsAndCallbacks) {
  TCustomColorPicker* p = new TColorPicker(&host);
  p->SetBounds(7, 9, 200, 150);
  const TColorPickerValue v = RGBToPickerValue({0.1f, 0.7f, 0.3f});
  p->SetColors(v);
  int changes = 0, clicks = 0;
  p->SetOnChange([&](QObject*) { ++changes; });
  p->SetOnClick([&](QObject*) { ++clicks; });
  p->SetSliderColorChange(false);
  p->SetAlwaysRgbPal(true);
  TCustomColorPicker* const old = p;
  EXPECT_TRUE(ChangeColorPickerKind(p, 0, cpRGB));  // the same kind: nothing
  EXPECT_EQ(p, old);
  EXPECT_TRUE(ChangeColorPickerKind(p, 1, cpLHS));
  EXPECT_EQ(GetColorPickerKind(p), 1);
  EXPECT_EQ(p->ColorSpace(), cpRGB);                 // cpLHS is not a slider space
  EXPECT_EQ(IsEqualPickerColor(p->Colors(), v), 0);  // the stored space came along too
  EXPECT_EQ(p->geometry(), QRect(7, 9, 200, 150));
  EXPECT_EQ(p->parentWidget(), &host);
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(p->SliderColorChange());
  EXPECT_TRUE(p->AlwaysRgbPal());
  EXPECT_FALSE(old->isVisible());
  EXPECT_EQ(old->parentWidget(), nullptr);
  click(p, 20, 10);  // the first bar
  EXPECT_GE(changes, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ChangeColorPickerKind(p, 3, cpSHL));
  EXPECT_EQ(p->ColorSpace(), cpSHL);
  TCustomColorPicker* const circle = p;
  EXPECT_FALSE(ChangeColorPickerKind(p, 4, cpHSV));
  EXPECT_EQ(p, circle);
  EXPECT_TRUE(p->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Pickers, SliderLayoutPaletteAndBars) {
  auto* s = new TSliderColorPicker(&host);
  s->SetBounds(0, 0, 120, 100);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s->BarRect(k), (TRect{4, 5 + 19 * k, 116, 21 + 19 * k})) << k;
  }
  EXPECT_EQ(s->AreaRect(), (TRect{4, 62, 116, 96}));
  EXPECT_EQ(s->Work().GetPixel(3, 61), clWindowFrame32);  // the palette's frame

  s->SetColorSpace(cpHSV);
  int changes = 0;
  s->SetOnChange([&](QObject*) { ++changes; });
  click(s, 60, 80);  // the palette: its pixel's colour, the space kept
  const TColor32 px = s->Work().GetPixel(60, 80);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(s->ColorSpace(), cpHSV);
  EXPECT_EQ(s->Colors().rgb.r, Single(px.r * 0.00392156862745098));
  EXPECT_EQ(s->Colors().rgb.b, Single(px.b * 0.00392156862745098));

  // A bar: the band reaches 2 rows above it; the value follows x over the bar's width - 1.
  click(s, 4 + 111, 3);
  EXPECT_EQ(s->Colors().hsv.h, Single(2 * std::numbers::pi));
  EXPECT_FALSE(s->SetComponent(0, s->Colors().hsv.h));  // unchanged: nothing
  press(s, 4, 24 + 10);
  drag(s, 60, 500);  // the drag stays on its bar
  EXPECT_FLOAT_EQ(s->Colors().hsv.s, 56.0f / 111);
  release(s, 60, 500);

  s->SetBounds(0, 0, 120, 70);  // the area is 4 high: no palette, no frame
  EXPECT_EQ(s->Work().GetPixel(3, 61), clBtnFace32);
  EXPECT_EQ(s->Work().GetPixel(50, 64), clBtnFace32);
  s->SetBounds(0, 0, 120, 66);  // no area: clicks below the bars do nothing
  changes = 0;
  click(s, 50, 63);
  EXPECT_EQ(changes, 0);
}

// Every kind at every size up to 40 x 40, pressed and dragged everywhere: no division by a
// zero span, no component that is not a number.
TEST_F(Pickers, TinyPickersTakeNoInputTheyCannotMap) {
  for (int kind = 0; kind < 4; ++kind) {
    TCustomColorPicker* p = new TColorPicker(&host);
    ChangeColorPickerKind(p, kind, -1);
    bool finite = true;
    for (int w = 1; w <= 40 && finite; ++w) {
      for (int h = 1; h <= 40 && finite; ++h) {
        p->SetBounds(0, 0, w, h);
        const int spaces[4][9] = {
            {cpHSV, cpLHS, cpRGB, cpSHV}, {cpRGB, cpHSV}, {cpHSL, cpHSV}, {cpLHS, cpSHV}};
        p->SetColorSpace(spaces[kind][(w + h) % (kind == 0 ? 4 : 2)]);
        const int step = (w <= 12 && h <= 12) ? 1 : 4;
        for (int x = -1; x <= w && finite; x += step) {
          for (int y = -1; y <= h && finite; y += step) {
            press(p, x, y);
            drag(p, x + 1, y - 1);
            drag(p, -x * 3, h + y);
            release(p, -x * 3, h + y);
            const TColorPickerValue v = p->Colors();
            for (Single c : {v.rgb.r, v.rgb.g, v.rgb.b, v.hsv.h, v.hsv.s, v.hsv.v, v.hsl.h, v.hsl.s,
                             v.hsl.l}) {
              finite = finite && std::isfinite(c);
            }
            EXPECT_TRUE(finite) << "kind " << kind << " " << w << "x" << h << " at " << x << ","
                                << y;
          }
        }
      }
    }
    delete p;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A host may swap the picker from its change callback or its context menu: the old picker is
// gone only after the event that swapped it.
TEST_F(Pickers, SwapFromOwnCallbacks) {
  TCustomColorPicker* p = new TColorPicker(&host);
  p->SetBounds(0, 0, 200, 150);
  int swaps = 0;
  p->SetOnChange([&](QObject*) {
    if (swaps++ == 0) ChangeColorPickerKind(p, 3, cpLHS);
  });
  TCustomColorPicker* first = p;
  QPointer<QWidget> watch(first);
  press(first, 16 + 50, 50);
  drag(first, 16 + 60, 60);
  release(first, 16 + 60, 60);
  EXPECT_EQ(GetColorPickerKind(p), 3);
  EXPECT_TRUE(watch);  // not yet freed
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watch);

  // From the context menu request.
  p->SetOnContextPopup([&](QObject*, QPoint, bool& handled) {
    ChangeColorPickerKind(p, 1, cpHSV);
    handled = true;
  });
  QPointer<QWidget> second(p);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), p->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(p, &menu);
  EXPECT_EQ(GetColorPickerKind(p), 1);
  EXPECT_EQ(p->ColorSpace(), cpHSV);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second);
  // From a popup menu's action.
  QMenu popup;
  QAction* toRing = popup.addAction(QStringLiteral("ring"));
  QObject::connect(toRing, &QAction::triggered, [&] { ChangeColorPickerKind(p, 2, cpHSV); });
  p->SetOnContextPopup(nullptr);
  p->SetPopupMenu(&popup);
  QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(10, 10), p->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(p, &again);
  EXPECT_TRUE(popup.isVisible());
  toRing->trigger();
  popup.close();
  EXPECT_EQ(GetColorPickerKind(p), 2);
  EXPECT_EQ(p->PopupMenu(), &popup);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vg::ui

namespace vg::ui {
namespace {

TCustomColorPicker* newPicker(int kind, QWidget* parent) {
  switch (kind) {
    case 1:
      return new TSliderColorPicker(parent);
    case 2:
      return new TTriangleColorPicker(parent);
    case 3:
      return new TCircleColorPicker(parent);
    default:
      return new TColorPicker(parent);
  }
}

// Each picker keeps the costly part of its background (the plane, the disc, the ring, the
// palette) while its inputs stay the same. After every drag step, flag change and colour set,
// the background equals the one a new picker draws from nothing for the same state.
TEST_F(Pickers, KeptBackgroundIsTheFreshDrawing) {
  struct Case {
    int kind;
    TColorPickerSpace space;
  };
  const Case cases[] = {{0, cpRGB}, {0, cpGRB}, {0, cpBRG}, {0, cpHSV}, {0, cpSHV},
                        {0, cpVHS}, {0, cpHSL}, {0, cpSHL}, {0, cpLHS}, {1, cpRGB},
                        {1, cpHSV}, {1, cpHSL}, {2, cpHSV}, {2, cpHSL}, {2, cpRGB},
                        {3, cpSHV}, {3, cpVHS}, {3, cpSHL}, {3, cpLHS}, {3, cpHSV}};
  for (const Case& c : cases) {
    TCustomColorPicker* p = newPicker(c.kind, &host);
    p->SetColorSpace(c.space);
    p->SetBounds(0, 0, 90, 80);
    p->SetColors(RGBToPickerValue({0.7f, 0.3f, 0.5f}));
    int step = 0;
    const auto expectFresh = [&] {
      TCustomColorPicker* f = newPicker(c.kind, &host);
      auto m = std::make_unique<TColorManager>();
      m->SetColors(p->Colors());
      f->AttachManager(std::move(m));
      f->SetColorSpace(c.space);
      f->SetSliderColorChange(p->SliderColorChange());
      f->SetBounds(0, 0, 90, 80);
      EXPECT_EQ(p->Work().Image(), f->Work().Image())
          << "kind " << c.kind << " space " << int(c.space) << " step " << step;
      delete f;
      ++step;
    };
    // Presses on a grid with a short drag from each, so every part is pressed and dragged.
    for (int y = 1; y < 80; y += 9) {
      for (int x = 2; x < 90; x += 11) {
        press(p, x, y);
        expectFresh();
        drag(p, x + 5, y + 3);
        expectFresh();
        release(p, x + 5, y + 3);
      }
      if (y == 37) {
        p->SetSliderColorChange(!p->SliderColorChange());
        expectFresh();
      }
    }
    p->SetColors(RGBToPickerValue({0.1f, 0.9f, 0.2f}));
    expectFresh();
    delete p;
  }
}

}  // namespace
}  // namespace vg::ui
