// The canvas as the artist sees it: the grid at 25 % straight and turned, a perspective ruler,
// and the guides of a box, an ellipse, a polygon and the fill shapes, grabbed from the canvas
// widget and probed (VG_OVERLAY_SHOTS names a folder that receives the pictures). The tools are
// driven with QTest's mouse and keys: a box and an ellipse dragged, a polygon clicked and closed
// by a double click, Esc and the cursor keys.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <string>

#include "document/paper.h"
#include "inputFixture.h"
#include "platform/platform.h"
#include "rulers/rulerMngr.h"
#include "support/hooks.h"

namespace vg {
namespace {

struct OverlayWindow {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    installRulerListFactory();
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
  }};
  test::Window t{320, 240};
  OverlayWindow() {
    t.in().setTools(nullptr);
    t.in().profile().gridSize = {16, 16};
    t.in().profile().GridColor = 0xFF2050E0u;
    if (t.w->Paper()->getActiveStroke() == nullptr) t.w->Paper()->setActiveStroke(&t.main.pen);
  }
  QWidget* canvas() { return t.canvas(); }
  QImage shot(const char* name) {
    const QImage img = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("VG_OVERLAY_SHOTS"))
      img.save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(name) + ".png");
    return img;
  }
  void tool(TToolSubKind k) {
    t.palette.sub = k;
    t.in().updateEventProcs(false);
  }
};

Integer countColour(const QImage& img, QRgb c) {
  Integer n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu);
  return n;
}

// Grid columns crossing one row: runs of grid-coloured pixels.
Integer gridRuns(const QImage& img, int y) {
  Integer runs = 0;
  bool in = false;
  for (int x = 0; x < img.width(); ++x) {
    const QRgb p = img.pixel(x, y);
    const bool blue = qBlue(p) > qRed(p) + 40;
    runs += blue && !in;
    in = blue;
  }
  return runs;
}

TEST(OverlayScreens, GridAtAQuarterStraightAndTurned) {
  OverlayWindow o;
  o.t.w->SwitchVisibleGrid();
  o.t.w->ChangeZoom(kZoom100 / 4, false);
  o.t.w->geometry().MoveToCenter();
  o.t.w->UpdateView();
  const QImage straight = o.shot("grid25");
  // 16 * 0.25 = 4 view pixels: every line drawn, 320 / 16 + 1 = 21 columns over the paper.
  const TPoint mid = o.t.at(160, 121);
  EXPECT_GE(gridRuns(straight, mid.y), 20);
  EXPECT_LE(gridRuns(straight, mid.y), 22);
  o.t.w->SetViewDegree(30);
  o.t.w->UpdateView();
  const QImage turned = o.shot("grid25turned");
  EXPECT_GT(gridRuns(turned, turned.height() / 2), 10);
  o.t.w->SwitchVisibleGrid();
  o.t.w->UpdateView();
  EXPECT_EQ(gridRuns(o.shot("gridoff"), mid.y), 0);
}

TEST(OverlayScreens, PerspectiveRulerIsBlended) {
  OverlayWindow o;
  const QImage before = o.shot("noruler");
  ASSERT_TRUE(o.t.w->createTwoPointPers());
  const QImage after = o.shot("perspective");
  Integer changed = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) changed += after.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 500);
}

TEST(OverlayScreens, FigureGuidesAndQTestDrags) {
  OverlayWindow o;
  QWidget* c = o.canvas();
  auto at = [&](Integer x, Integer y) {
    const TPoint v = o.t.at(x, y);
    return QPoint(v.x, v.y);
  };
  // A box: pressed and dragged, the guide shown before the release.
  o.tool(tskDrawRectangle);
  QTest::mousePress(c, Qt::LeftButton, {}, at(40, 40));
  QTest::mouseMove(c, at(120, 100));
  const QImage box = o.shot("guideBox");
  EXPECT_EQ(box.pixel(at(80, 40)) & 0xFFFFFFu, 0u);  // a dot on the top edge
  QTest::mouseRelease(c, Qt::LeftButton, {}, at(120, 100));
  o.t.waitMerge();
  EXPECT_EQ(o.t.layerPixel(80, 40) & 0xFFFFFFu, 0u);
  // An ellipse.
  o.tool(tskDrawEllipse);
  QTest::mousePress(c, Qt::LeftButton, {}, at(150, 40));
  QTest::mouseMove(c, at(250, 120));
  const QImage ellipse = o.shot("guideEllipse");
  EXPECT_GT(countColour(ellipse, 0), 40);
  QTest::mouseRelease(c, Qt::LeftButton, {}, at(250, 120));
  o.t.waitMerge();
  EXPECT_EQ(o.t.layerPixel(200, 40) & 0xFFFFFFu, 0u);
  // A polygon clicked, shown, then Esc: nothing painted.
  o.tool(tskDrawPolygon);
  QTest::mouseClick(c, Qt::LeftButton, {}, at(40, 150));
  QTest::mouseClick(c, Qt::LeftButton, {}, at(120, 150));
  QTest::mouseMove(c, at(80, 220));
  o.shot("guidePolygon");
  EXPECT_TRUE(hasState(*o.t.w, stMultiSelect));
  QTest::keyClick(c, Qt::Key_Escape);
  EXPECT_FALSE(hasState(*o.t.w, stMultiSelect));
  EXPECT_EQ(o.t.layerPixel(80, 150) & 0xFFFFFFu, 0xFFFFFFu);
  // Again, closed by a double click.
  QTest::mouseClick(c, Qt::LeftButton, {}, at(40, 150));
  QTest::mouseClick(c, Qt::LeftButton, {}, at(120, 150));
  QTest::mouseMove(c, at(80, 220));
  QTest::mouseDClick(c, Qt::LeftButton, {}, at(80, 220));
  o.t.waitMerge();
  EXPECT_FALSE(hasState(*o.t.w, stMultiSelect));
  EXPECT_EQ(o.t.layerPixel(80, 150) & 0xFFFFFFu, 0u);
}

TEST(OverlayScreens, FillGuidesAndArrowNudges) {
  OverlayWindow o;
  QWidget* c = o.canvas();
  auto at = [&](Integer x, Integer y) {
    const TPoint v = o.t.at(x, y);
    return QPoint(v.x, v.y);
  };
  // A grey layer (the bucket fill), so that the guide's white shows.
  o.t.main.pen.SetDrawColor(0xFF808080u);
  o.tool(tskSeedFill);
  QTest::mouseClick(c, Qt::LeftButton, {}, at(5, 5));
  o.t.waitMerge();
  ASSERT_EQ(o.t.layerPixel(100, 100) & 0xFFFFFFu, 0x808080u);
  o.t.main.pen.SetDrawColor(0xFF000000u);
  o.tool(tskFillRectangle);
  QTest::mousePress(c, Qt::LeftButton, {}, at(40, 40));
  QTest::mouseMove(c, at(140, 120));
  const QImage fill = o.shot("guideFillBox");
  // Dots black, their gaps white, on a grey layer.
  Integer black = 0, white = 0;
  for (Integer x = 50; x < 130; ++x) {
    const QRgb p = fill.pixel(at(x, 40)) & 0xFFFFFFu;
    black += p == 0;
    white += p == 0xFFFFFFu;
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 20);
  QTest::mouseRelease(c, Qt::LeftButton, {}, at(140, 120));
  // A selection, nudged with the cursor keys.
  o.tool(tskSelectRectangle);
  QTest::mousePress(c, Qt::LeftButton, {}, at(150, 40));
  QTest::mouseMove(c, at(250, 120));
  QTest::mouseRelease(c, Qt::LeftButton, {}, at(250, 120));
  ASSERT_TRUE(o.t.w->Paper()->hasActiveMaskImage());
  QTest::keyClick(c, Qt::Key_Right);
  QTest::keyClick(c, Qt::Key_Down);
  EXPECT_TRUE(hasState(*o.t.w, stMoveObject));
  o.shot("selectionNudged");
}

}  // namespace
}  // namespace vg
