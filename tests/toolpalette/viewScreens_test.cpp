// The palette as a user sees and works it: the default layout beside a 1280 x 800 main window and
// the four view panes over a document, as pictures checked once by eye; then the navigator's
// zoom buttons clicked, its frame dragged (the window scrolls), the wheel turned over it, and the
// hand's button double-clicked, all through the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <vector>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/paletteWindowTest.h"
#include "ui/fixedTheme.h"
#include "ui/appearanceManager.h"
#include "ui/dockFloatManager.h"
#include "ui/glyphManager.h"
#include "ui/goldenImage.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"
#include "view/viewGeometry.h"

namespace vg {
namespace {

// A main window whose document area is 1280 x 800 at the screen's origin.
class TScreenHost : public IPaletteHost {
 public:
  QRect clientArea() const override { return {0, 0, 1280, 800}; }
};

class ViewScreensTest : public tptest::PaletteWindowTest {
 protected:
  void SetUp() override {
    m_host = &host;
    PaletteWindowTest::SetUp();
  }
  // Every widget told the mouse left: no hover shows, wherever earlier tests left the cursor.
  // A document of 320 x 240 with four coloured quarters.
  void attachQuarters() {
    attach(320, 240);
    TPaper& p = *window->Paper();
    TMTC img(320, 240);
    for (Integer y = 0; y < 240; ++y) {
      psBGRA row = img.seekPixel(0, y);
      for (Integer x = 0; x < 320; ++x) {
        const bool right = x >= 160, low = y >= 120;
        const Cardinal c = !right && !low  ? 0xFFC03020u
                           : right && !low ? 0xFF2060C0u
                           : !right        ? 0xFF30A040u
                                           : 0xFF202020u;
        row[x].setWord(c);
      }
    }
    {
      auto lock = window->editLock();
      p.bltToLayer(p.ActiveLayer(), &img, 0, 0, 255);
      p.makeMergedImage();
      p.updatePreviewAll();
    }
    // As a new document opens: centred in its window.
    window->MoveToCenter();
    form->SetWindow(window.get());
  }

  // The fixed theme and the glyphs, as the screenshots of the panes draw with them; made before
  // the palette's controls.
  test::FixedTheme theme;
  TScreenHost host;
};

TEST_F(ViewScreensTest, TheDefaultLayoutBesideA1280By800MainWindow) {
  form->ResetPosition();
  QApplication::processEvents();
  QImage sheet(1280, 800, QImage::Format_ARGB32);
  sheet.fill(QColor(128, 128, 128));
  QPainter p(&sheet);
  ui::TDockFloatManager* m = form->PalMngr();
  for (Integer i = 0; i < m->GetCount(); ++i) {
    ui::TDockFloatForm* f = m->GetForm(i);
    if (!f->isVisible()) continue;
    test::quietForShot(f);
    p.drawPixmap(f->pos(), f->grab());
    // Every form lies inside the document area.
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(f->geometry())) << i;
  }
  p.end();
  test::expectGolden(sheet, "default_layout_1280x800.png");
}

TEST_F(ViewScreensTest, TheFourViewPanesOverADocument) {
  attachQuarters();
  QTemporaryDir dir;
  QImage material(60, 40, QImage::Format_RGB32);
  material.fill(QColor(240, 200, 40));
  const QString path = dir.filePath(QStringLiteral("material.png"));
  ASSERT_TRUE(material.save(path, "PNG"));
  ASSERT_TRUE(form->LoadMaterial(path.toStdString()));
  form->UpdateMaterialView();
  // The panes in the default layout; the first three are tabs of one group.
  form->ResetPosition();
  const std::vector<TPaletteView> panes = {pvNavigator, pvLoupe, pvInfomation, pvMaterial};
  form->UpdateNavigatorView();
  form->Loupe()->SetMagnification(0.25f);
  // The information pane with the pointer over the red quarter, moved there just before the
  // shot: the platform replays the pointer's last place (where an earlier test left it) as a
  // move over the new window.
  const TPoint red = window->geometry().PaperPos2ViewPos(TPoint{40, 40}, 0);
  std::vector<QPixmap> shots;
  for (size_t i = 0; i < panes.size(); ++i) {
    TkXDockView* view = form->View(panes[i]);
    if (i < 3) view->DockViewManager()->SetActiveIndex(Integer(i));
    QApplication::processEvents();
    if (panes[i] == pvLoupe) form->UpdateLoupeView(TPoint{160, 120}, false);
    test::quietForShot(view);
    if (panes[i] == pvInfomation) QTest::mouseMove(window->canvasWidget(), QPoint(red.x, red.y));
    shots.push_back(view->grab());
  }
  int w = 0, h = 0;
  for (const QPixmap& s : shots) {
    w += s.width() + 4;
    h = std::max(h, s.height());
  }
  QImage sheet(w, h, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int x = 0;
  for (const QPixmap& s : shots) {
    p.drawPixmap(x, 0, s);
    x += s.width() + 4;
  }
  p.end();
  EXPECT_TRUE(form->FInfColValid);
  test::expectGolden(sheet, "view_panes.png");
}

// The zoom buttons clicked, the wheel turned over the navigator and the hand's button
// double-clicked, as a user does.
TEST_F(ViewScreensTest, ZoomButtonsWheelAndTheHandsDoubleClickThroughTheWidgets) {
  form->ResetPosition();
  attach(320, 240);
  window->ChangeZoom(36000, false);
  QWidget* zoomIn = form->Control(QStringLiteral("FBtnZoomIn"));
  QWidget* zoomOut = form->Control(QStringLiteral("FBtnZoomOut"));
  ASSERT_TRUE(zoomIn->isVisible());
  QTest::mouseClick(zoomIn, Qt::LeftButton, Qt::NoModifier, zoomIn->rect().center());
  EXPECT_EQ(window->geometry().FViewScale, 48000);
  QTest::mouseClick(zoomOut, Qt::LeftButton, Qt::NoModifier, zoomOut->rect().center());
  QTest::mouseClick(zoomOut, Qt::LeftButton, Qt::NoModifier, zoomOut->rect().center());
  EXPECT_EQ(window->geometry().FViewScale, 27000);
  // The wheel over the navigator: towards the user zooms in.
  ui::TPreviewControl* nav = form->Preview();
  ASSERT_TRUE(nav->isVisible());
  const QPoint at = nav->rect().center();
  const QPoint inForm = nav->mapTo(nav->window(), at);
  QWheelEvent wheel(QPointF(inForm), QPointF(nav->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(nav->window(), &wheel);
  EXPECT_EQ(window->geometry().FViewScale, 36000);
  // The hand's button double-clicked fits the document in the window.
  window->ChangeZoom(144000, false);
  QWidget* hand = form->Control(QStringLiteral("FBtnGrabber"));
  QTest::mouseDClick(hand, Qt::LeftButton, Qt::NoModifier, hand->rect().center());
  EXPECT_LT(window->geometry().FViewScale, 144000);
  EXPECT_TRUE(window->CheckZoomAuto());
}

// The navigator's view frame dragged with the mouse scrolls the window.
TEST_F(ViewScreensTest, DraggingTheNavigatorsFrameScrollsTheWindow) {
  form->ResetPosition();
  attach(320, 240);
  window->ChangeZoom(144000, false);
  form->UpdateNavigatorView();
  QApplication::processEvents();
  ui::TPreviewControl* nav = form->Preview();
  const TPoint before = window->geometry().GetViewCenterPaperPos();
  const TPointF* b = nav->BorderPos();
  const QPoint centre(int((b[0].x + b[2].x) / 2), int((b[0].y + b[2].y) / 2));
  QTest::mousePress(nav, Qt::LeftButton, Qt::NoModifier, centre);
  QTest::mouseMove(nav, centre + QPoint(10, 6));
  QTest::mouseMove(nav, centre + QPoint(20, 12));
  QTest::mouseRelease(nav, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, 12));
  const TPoint after = window->geometry().GetViewCenterPaperPos();
  EXPECT_GT(after.x, before.x + 10);
  EXPECT_GT(after.y, before.y + 5);
  EXPECT_EQ(nav->DisplayCenter(), after);
}

}  // namespace
}  // namespace vg
