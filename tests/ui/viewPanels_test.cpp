// The loupe (sizes, the mapping at each magnification, the three backgrounds, the cleared
// picture) and the navigator (layout, frame corners, point mapping, the drag state machine with
// Alt and the right button, its events).
#include "ui/loupeControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <cmath>

#include "ui/previewControl.h"
#include "ui/appearanceManager.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class ViewPanels : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    host.resize(260, 260);
    host.show();
  }
  QWidget host;
};

// A document whose every pixel tells its own place: red x, green y, blue 0x40, opaque.
void fillCoordinates(TMTC& img) {
  for (Integer y = 0; y < img.m_dwHeight; ++y)
    for (Integer x = 0; x < img.m_dwWidth; ++x)
      img.seekPixel(x, y)->setWord(0xFF000040u | Cardinal(x & 0xFF) << 16 |
                                   Cardinal(y & 0xFF) << 8);
}

// A mouse move with the buttons and keys held (QTest's moves carry no keys).
void moveWith(QWidget* w, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                buttons, keys);
  QApplication::sendEvent(w, &e);
}

Cardinal rgb(const TMTC& img, Integer x, Integer y) { return img.getColor(x, y) & 0xFFFFFF; }

TEST_F(ViewPanels, LoupeSizesAndTheClearedPicture) {
  TLoupeControl loupe(&host);
  loupe.show();
  loupe.setGeometry(0, 0, 3, 10);
  EXPECT_EQ(loupe.Image().m_dwWidth, 4);
  EXPECT_EQ(loupe.Image().m_dwHeight, 10);
  loupe.setGeometry(0, 0, 40, 30);
  const TTC& g = loupe.Image();
  EXPECT_EQ(rgb(g, 0, 0), clBtnShadow32.bgra() & 0xFFFFFF);
  EXPECT_EQ(rgb(g, 39, 29), clBtnHighlight32.bgra() & 0xFFFFFF);
  EXPECT_EQ(rgb(g, 1, 5), clWindowFrame32.bgra() & 0xFFFFFF);
  // The content is grey but for the centre cross, which fades towards the middle.
  for (Integer y = 2; y < 28; ++y) {
    for (Integer x = 2; x < 38; ++x) {
      if (x == 20 || y == 15) continue;
      ASSERT_EQ(rgb(g, x, y), 0xCCCCCCu) << x << "," << y;
    }
  }
  EXPECT_LT(rgb(g, 20, 2) & 0xFF, 0xCCu);
  EXPECT_EQ(rgb(g, 20, 15), 0xCCCCCCu);
  loupe.SetGrid(false);
  EXPECT_EQ(rgb(g, 20, 2), 0xCCCCCCu);
}

TEST_F(ViewPanels, LoupeMappingAndBackgrounds) {
  TLoupeControl loupe(&host);
  loupe.setGeometry(0, 0, 36, 36);  // content 32 x 32 from (2, 2)
  loupe.show();
  loupe.SetGrid(false);
  TMTC doc(100, 80);
  fillCoordinates(doc);
  const TTC& g = loupe.Image();
  // 1:1 at 0: the loupe pixel left of and above the centre shows the point, neighbours follow.
  loupe.DrawImages(doc, 50, 40, 0);
  for (Integer k = -8; k <= 8; ++k) {
    EXPECT_EQ(rgb(g, 17 + k, 17), rgb(doc, 50 + k, 40)) << k;
    EXPECT_EQ(rgb(g, 17, 17 + k), rgb(doc, 50, 40 + k)) << k;
  }
  // 0.125: every document pixel is an 8 x 8 block.
  loupe.SetMagnification(0.125f);
  loupe.DrawImages(doc, 50, 40, 0);
  Integer run = 1, runs = 0;
  for (Integer x = 3; x < 34; ++x) {
    if (rgb(g, x, 10) == rgb(g, x - 1, 10)) {
      ++run;
    } else {
      if (x - run > 2) {
        EXPECT_EQ(run, 8) << x;
      }
      run = 1;
      ++runs;
    }
  }
  EXPECT_GE(runs, 3);
  // An unchanged magnification repaints nothing: the view stays.
  const Cardinal before = rgb(g, 10, 10);
  loupe.SetMagnification(0.125f);
  loupe.SetGrid(false);
  EXPECT_EQ(rgb(g, 10, 10), before);
  EXPECT_NE(before, 0xCCCCCCu);
  // Beyond the document's corner: white, the checkerboard, or the grey of the empty source.
  loupe.SetMagnification(1);
  loupe.DrawImages(doc, 0, 0, 0);
  EXPECT_EQ(rgb(g, 5, 5), 0xFFFFFFu);
  loupe.SetBackground(lbTransparent);
  loupe.DrawImages(doc, 0, 0, 0);
  EXPECT_EQ(rgb(g, 5, 5), 0xC8C8C8u);  // cell (0, 0)
  EXPECT_EQ(rgb(g, 9, 5), 0xE0E0E0u);  // cell (1, 0)
  EXPECT_EQ(rgb(g, 9, 9), 0xC8C8C8u);  // cell (1, 1)
  loupe.SetBGStatus(true, true);
  EXPECT_EQ(loupe.Background(), lbCanvas);
  loupe.DrawImages(doc, 0, 0, 0);
  EXPECT_EQ(rgb(g, 5, 5), 0x808080u);
  EXPECT_EQ(rgb(g, 30, 30), rgb(doc, 13, 13));
  // The bevel and the frame stay.
  EXPECT_EQ(rgb(g, 0, 0), clBtnShadow32.bgra() & 0xFFFFFF);
  EXPECT_EQ(rgb(g, 1, 5), clWindowFrame32.bgra() & 0xFFFFFF);
}

TEST_F(ViewPanels, LoupeScreenshotsOfTheThreeBackgrounds) {
  // A half-transparent document: a disc of colour on clear pixels.
  TMTC doc(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      const Integer d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
      doc.seekPixel(x, y)->setWord(d < 400 ? 0xFF3070C0u : d < 700 ? 0x80C03030u : 0x00000000u);
    }
  host.resize(3 * 84, 84);
  const TLoupeBackground kinds[3] = {lbNone, lbTransparent, lbCanvas};
  for (int i = 0; i < 3; ++i) {
    auto* loupe = new TLoupeControl(&host);
    loupe->setGeometry(84 * i, 0, 84, 84);
    loupe->show();
    loupe->SetMagnification(0.5f);
    loupe->SetBackground(kinds[i]);
    loupe->DrawImages(doc, 40, 40, Single(M_PI / 6));
  }
  test::expectGolden(host.grab(QRect(0, 0, 252, 84)).toImage(), "loupe_backgrounds.png");
}

TEST(PreviewLayout, ByControlDocumentAndForcedSize) {
  struct Case {
    sSize display, force;
    bool useForce;
    Integer w, h;
    TRect rect;
    Single rate;
  };
  const Case cases[] = {
      {{1000, 500}, {32, 32}, false, 204, 204, {0, 50, 204, 154}, 0.2f},
      {{1000, 500}, {64, 64}, true, 204, 204, {68, 84, 136, 120}, 0.064f},
      // Too small for the forced box: the control's size.
      {{1000, 500}, {64, 64}, true, 60, 60, {0, 14, 60, 46}, 0.056f},
      {{500, 1000}, {64, 64}, true, 204, 204, {84, 68, 120, 136}, 0.064f},
      {{10, 10}, {32, 32}, false, 3, 3, {-1, -1, 4, 4}, 0.1f},
  };
  for (const Case& c : cases) {
    TRect rect;
    Single rate = 0, borderRate = 0;
    ASSERT_TRUE(
        CalcPreviewLayout(c.display, c.force, c.useForce, c.w, c.h, 2, rect, rate, borderRate));
    EXPECT_EQ(rect, c.rect) << c.w << " " << c.useForce;
    EXPECT_FLOAT_EQ(rate, c.rate);
    EXPECT_FLOAT_EQ(borderRate, c.rate / 2);
  }
  TRect rect{1, 2, 3, 4};
  Single rate = 7, borderRate = 7;
  EXPECT_FALSE(CalcPreviewLayout({0, 500}, {32, 32}, false, 204, 204, 1, rect, rate, borderRate));
  EXPECT_EQ(rect, (TRect{1, 2, 3, 4}));
}

TEST(PreviewGeometry, CornersMappingAndAngles) {
  const TRect inner{2, 52, 202, 152};
  TPointF c[4];
  // A 101 x 51 window at 100 % over document point (500, 250) at rate 0.2.
  CalcPreviewBorder(inner, {500, 250}, {101, 51}, 0.2f, 0.2f, 1, 0, c);
  EXPECT_FLOAT_EQ(c[0].x, 92);
  EXPECT_FLOAT_EQ(c[0].y, 97);
  EXPECT_FLOAT_EQ(c[2].x, 112);
  EXPECT_FLOAT_EQ(c[2].y, 107);
  EXPECT_TRUE(PreviewInsideFrame({112, 107}, c, 0));
  EXPECT_FALSE(PreviewInsideFrame({100, 108}, c, 0));
  // Turned a quarter: the frame stands upright.
  CalcPreviewBorder(inner, {500, 250}, {101, 51}, 0.2f, 0.2f, 0, 1, c);
  EXPECT_TRUE(PreviewInsideFrame({102, 110}, c, Single(M_PI / 2)));
  EXPECT_FALSE(PreviewInsideFrame({110, 102}, c, Single(M_PI / 2)));
  // Control points to document points: the centre may leave the document by the slack.
  CalcPreviewBorder(inner, {500, 250}, {101, 51}, 0.2f, 0.2f, 1, 0, c);
  EXPECT_EQ(PreviewPointToDocument({102, 102}, inner, c, 0.2f, false), (TPoint{500, 250}));
  EXPECT_EQ(PreviewPointToDocument({102, 102}, inner, c, 0.2f, true), (TPoint{500, 250}));
  EXPECT_EQ(PreviewPointToDocument({-50, 102}, inner, c, 0.2f, false).x, -260);
  EXPECT_EQ(PreviewPointToDocument({-150, 102}, inner, c, 0.2f, false).x, -450);  // slack 90
  EXPECT_EQ(PreviewPointToDocument({2, 102}, inner, c, 0.2f, true).x, 1000);
  // Angles: 0 straight below, a quarter to the right; negated with the counter-rotation.
  EXPECT_FLOAT_EQ(PreviewPointerAngle({10, 20}, {10, 10}, false), 0);
  EXPECT_FLOAT_EQ(PreviewPointerAngle({20, 10}, {10, 10}, false), Single(M_PI / 2));
  EXPECT_FLOAT_EQ(PreviewPointerAngle({20, 10}, {10, 10}, true), -Single(M_PI / 2));
}

class Navigator : public ViewPanels {
 protected:
  void SetUp() override {
    ViewPanels::SetUp();
    nav = new TPreviewControl(&host);
    nav->setGeometry(0, 0, 204, 204);
    nav->show();
    nav->SetOnDrawImage([](TPreviewControl*, TMTC& image, Integer, Integer) {
      for (Integer y = 0; y < image.m_dwHeight; ++y)
        for (Integer x = 0; x < image.m_dwWidth; ++x)
          image.seekPixel(x, y)->setWord(((x / 10 + y / 10) % 2) != 0 ? 0xFFF0E0C0u : 0xFFB0C8E0u);
    });
    nav->SetOnDisplayCenterChange([this](TPreviewControl*, Integer x, Integer y) {
      ++centres;
      lastCentre = {x, y};
    });
    nav->SetOnDisplayRotationChange([this](TPreviewControl*, Single) { ++rotations; });
    nav->SetOnResize([this](TPreviewControl*) { ++resizes; });
    nav->SetWindow(&host);
    nav->SetClientSize({501, 251});
    nav->SetDisplaySize({1000, 500});
    nav->SetDisplayCenter({500, 250});
    nav->UpdatePreview(psModifyImage | psModifyBorder);
    centres = rotations = resizes = 0;
  }
  TPreviewControl* nav = nullptr;
  int centres = 0, rotations = 0, resizes = 0;
  TPoint lastCentre;
};

TEST_F(Navigator, SettersAndTheirEvents) {
  EXPECT_EQ(nav->PreviewRect(), (TRect{0, 50, 204, 154}));
  EXPECT_EQ(nav->Preview().m_dwWidth, 200);
  EXPECT_EQ(nav->Preview().m_dwHeight, 100);
  nav->SetDisplayScale(2);
  EXPECT_FLOAT_EQ(nav->BorderRate(), 0.1f);
  nav->SetDisplayCenter({400, 250});
  nav->SetDisplayCenter({400, 250});
  nav->SetDisplayRotation(0.5f);
  nav->SetDisplayRotation(0.5f);
  EXPECT_EQ(centres, 1);
  EXPECT_EQ(rotations, 1);
  // Not a number counts as a change.
  nav->SetDisplayRotation(NAN);
  EXPECT_EQ(rotations, 2);
  nav->SetDisplayRotation(0);
  // A forced side below 5 is ignored; a valid forced size lays out anew.
  nav->SetUseForce(true);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(nav->PreviewRect(), (TRect{84, 92, 120, 112}));
  nav->SetForceSize({4, 64});
  EXPECT_EQ(nav->ForceSize(), (sSize{32, 32}));
  nav->SetForceSize({64, 64});
  EXPECT_EQ(nav->PreviewRect(), (TRect{68, 84, 136, 120}));
  EXPECT_EQ(resizes, 2);
  // A document of size 0 leaves the layout.
  nav->SetDisplaySize({0, 0});
  EXPECT_EQ(nav->PreviewRect(), (TRect{68, 84, 136, 120}));
}

TEST_F(Navigator, FrameDragOutsidePressAndTurns) {
  // The frame covers the window's 501 x 251 at rate 0.2: 100 x 50 about (102, 102).
  const TPointF* b = nav->BorderPos();
  EXPECT_FLOAT_EQ(b[0].x, 52);
  EXPECT_FLOAT_EQ(b[2].y, 127);
  QTest::mousePress(nav, Qt::LeftButton, {}, QPoint(110, 110));
  EXPECT_EQ(nav->DragState(), pdsInnerBorderMove);
  EXPECT_EQ(nav->CursorId(), kCursorGrabber);
  QTest::mouseMove(nav, QPoint(130, 100));
  EXPECT_EQ(lastCentre, (TPoint{600, 200}));
  QTest::mouseRelease(nav, Qt::LeftButton, {}, QPoint(130, 100));
  EXPECT_EQ(nav->DragState(), pdsNone);
  EXPECT_EQ(centres, 1);
  // Outside the frame: the view centres there at once.
  QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(12, 62));
  EXPECT_EQ(lastCentre, (TPoint{50, 50}));
  // Outside the picture the press is not taken.
  QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(lastCentre, (TPoint{50, 50}));
  EXPECT_EQ(nav->DragState(), pdsNone);

  // Alt+click resets the angle; a short Alt-drag turns nothing; a longer one turns.
  nav->SetDisplayRotation(1);
  rotations = 0;
  QTest::mouseClick(nav, Qt::LeftButton, Qt::AltModifier, QPoint(150, 80));
  EXPECT_EQ(nav->DisplayRotation(), 0);
  EXPECT_EQ(rotations, 1);
  const Integer d = QApplication::startDragDistance();
  nav->SetDisplayRotation(1);
  rotations = 0;
  QTest::mousePress(nav, Qt::LeftButton, Qt::AltModifier, QPoint(150, 80));
  EXPECT_EQ(nav->DragState(), pdsRotation);
  moveWith(nav, QPoint(150 + d, 80), Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(rotations, 0);
  moveWith(nav, QPoint(150 + d + 1, 80 - 30), Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(rotations, 1);
  QTest::mouseRelease(nav, Qt::LeftButton, Qt::AltModifier, QPoint(150 + d + 1, 50));
  EXPECT_NE(nav->DisplayRotation(), 0);
  EXPECT_NE(nav->DisplayRotation(), 1);
  // The right button turns as Alt does.
  rotations = 0;
  QTest::mousePress(nav, Qt::RightButton, {}, QPoint(150, 80));
  EXPECT_EQ(nav->DragState(), pdsRotation);
  QTest::mouseRelease(nav, Qt::RightButton, {}, QPoint(150, 80));
  EXPECT_EQ(nav->DisplayRotation(), 0);
}

TEST_F(Navigator, ScreenshotsAtZeroAndThirtyDegrees) {
  host.resize(204, 204);
  test::expectGolden(host.grab(QRect(0, 0, 204, 204)).toImage(), "navigator_0.png");
  nav->SetDisplayRotation(Single(M_PI / 6));
  test::expectGolden(host.grab(QRect(0, 0, 204, 204)).toImage(), "navigator_30.png");
}

}  // namespace
}  // namespace vg::ui
