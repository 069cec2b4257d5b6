// The canvas paints the paper view as it stands: at 100 % each paper pixel shows as one device
// pixel on a 1x surface and as 2 x 2 device pixels of its exact colour on a 2x one, with no
// interpolated edge. The file runs in a process of its own, which starts the application at a
// scale factor of 2 (offscreen, QT_SCALE_FACTOR=2: a 2x screen), so that the window's own grab
// is one of a 2x screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <set>
#include <string>

#include "drawwindow/drawWindow.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// A window at 100 % on a document (40 x 30 unless asked) whose every pixel has a colour of its
// own.
std::unique_ptr<TDrawWindow> patternWindow(Integer pw = 40, Integer ph = 30,
                                           QSize size = {120, 100}) {
  if (QApplication::instance() == nullptr) qputenv("QT_SCALE_FACTOR", "2");
  test::uiApp();
  SDrawWindowLinks links;
  links.profile.showScrollBar = false;
  auto w = std::make_unique<TDrawWindow>(links);
  w->resize(size);
  w->show();
  EXPECT_TRUE(w->CreateNewPaper("p", pw, ph, 72, false, false));
  CBlockVMTC* img = w->Paper()->getLayer(0)->Image();
  for (Integer y = 0; y < ph; ++y)
    for (Integer x = 0; x < pw; ++x)
      img->setPixel(x, y,
                    0xFF000000u | Cardinal(x * 6 & 255) << 16 | Cardinal(y * 8 & 255) << 8 |
                        Cardinal((x + y) & 1) * 255);
  w->Paper()->getLayer(0)->updateMipmapCaches(false);
  w->Paper()->makeMergedImage();
  w->geometry().ChangeZoom(36000);
  w->updateViewport();
  w->UpdatePaperView(nullptr);
  return w;
}

// Every view pixel of the canvas appears as ratio x ratio device pixels of its colour; paper
// counts the view's distinct colours.
void expectWholePixels(const QImage& device, TDrawWindow& w, int ratio, int& paper) {
  TTC& view = w.view().paperViewImage();
  std::set<QRgb> colours;
  const int vw = std::min(view.Width(), device.width() / ratio);
  const int vh = std::min(view.Height(), device.height() / ratio);
  ASSERT_GT(vw, 0);
  ASSERT_GT(vh, 0);
  for (int y = 0; y < vh; ++y)
    for (int x = 0; x < vw; ++x) {
      const QRgb want = 0xFF000000u | (view.getColor(x, y) & 0xFFFFFFu);
      colours.insert(want);
      for (int j = 0; j < ratio; ++j)
        for (int i = 0; i < ratio; ++i)
          ASSERT_EQ(device.pixel(x * ratio + i, y * ratio + j), want)
              << "view pixel " << x << "," << y << " device " << i << "," << j;
    }
  paper = int(colours.size());
}

TEST(CanvasPaint, EachViewPixelIsWholeDevicePixelsOfItsColour) {
  auto w = patternWindow();
  const QSize client = w->canvasWidget()->size();
  for (const int ratio : {1, 2, 3}) {
    SCOPED_TRACE(ratio);
    QImage surface(client * ratio, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::black);
    {
      QPainter p(&surface);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);  // the canvas turns it off
      w->displayClientView(p, {0, 0, client.width(), client.height()});
    }
    int paper = 0;
    expectWholePixels(surface, *w, ratio, paper);
    EXPECT_GT(paper, 40 * 30 / 2);
  }
}

// Areas larger than the caches are written past them, from any first column: the same pixels,
// inside the area only.
TEST(CanvasPaint, LargeAreasGiveTheSameRowsFromAnyColumn) {
  auto w = patternWindow(700, 500, {1300, 1000});
  const QSize client = w->canvasWidget()->size();
  ASSERT_GE(client.width(), 1230);
  ASSERT_GE(client.height(), 910);
  TTC& view = w->view().paperViewImage();
  const sBox boxes[] = {{0, 0, client.width(), client.height()},
                        {3, 1, 1201, 900},
                        {17, 5, 1213, 903},
                        {1, 2, 30, 7}};
  for (const sBox& b : boxes) {
    SCOPED_TRACE(b.x);
    QImage surface(client, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    {
      QPainter p(&surface);
      w->displayClientView(p, b);
    }
    int paper = 0;
    for (int y = 0; y < client.height(); ++y)
      for (int x = 0; x < client.width(); ++x) {
        const bool inside = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        const QRgb want = inside ? 0xFF000000u | (view.getColor(x, y) & 0xFFFFFFu) : 0xFF000000u;
        paper += inside && (view.getColor(x, y) & 0xFFFFFFu) != (view.getColor(0, 0) & 0xFFFFFFu);
        ASSERT_EQ(surface.pixel(x, y), want) << x << "," << y;
      }
    if (b.w > 1000) {
      EXPECT_GT(paper, 600 * 300);
    }
  }
}

TEST(CanvasPaint, TheWindowsGrabAtItsScreenRatioShowsWholePixels) {
  auto w = patternWindow();
  const QPixmap grab = w->canvasWidget()->grab();
  const int ratio = int(grab.devicePixelRatio());
  if (std::getenv("VG_CANVAS_SHOT") != nullptr)
    grab.save(QString::fromUtf8(std::getenv("VG_CANVAS_SHOT")));
  int paper = 0;
  expectWholePixels(grab.toImage(), *w, ratio, paper);
  EXPECT_GT(paper, 40 * 30 / 2);
  // Started here, the application runs at ratio 2: a 2x screen.
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    EXPECT_EQ(ratio, 2);
  }
}

}  // namespace
}  // namespace vg
