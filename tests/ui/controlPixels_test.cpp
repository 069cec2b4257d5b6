// Custom controls on a 2x screen: the picture a control paints into shows each of its pixels as
// 2 x 2 device pixels of its exact colour, with no interpolated edge, whatever smoothing the
// painter was asked for. The file runs in a process of its own, which starts the application at
// a scale factor of 2 (offscreen, QT_SCALE_FACTOR=2: a 2x screen).
#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>
#include <set>

#include "ui/appearanceManager.h"
#include "ui/colorCell.h"
#include "ui/graphicProgressBar.h"
#include "ui/memoryGraphic.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class ControlPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) qputenv("QT_SCALE_FACTOR", "2");
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    CreateAppearanceManager();
  }
  static void TearDownTestSuite() { FreeAppearanceManager(); }
};

// Every pixel of the control's picture within w x h appears as ratio x ratio device pixels of
// its colour in device; answers the number of distinct colours.
int expectWholePixels(const QImage& device, const TMemoryGraphic& g, int ratio, int w, int h) {
  std::set<QRgb> colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 c = g.GetPixel(x, y);
      const QRgb want = qRgb(c.r, c.g, c.b);
      colours.insert(want);
      for (int j = 0; j < ratio; ++j)
        for (int i = 0; i < ratio; ++i) {
          EXPECT_EQ(device.pixel(x * ratio + i, y * ratio + j), want)
              << "pixel " << x << "," << y << " device " << i << "," << j;
          if (device.pixel(x * ratio + i, y * ratio + j) != want) return -1;
        }
    }
  return int(colours.size());
}

TEST_F(ControlPixels, AGrabAtTheScreensRatioShowsWholePixels) {
  QWidget host;
  host.resize(240, 120);
  host.show();
  auto* bar = new TGraphicProgressBar(&host);
  bar->setGeometry(4, 4, 200, 18);
  bar->show();
  bar->SetPositions(25, 100, 1000);
  auto* cell = new TPickerColorCell(&host);
  cell->SetBounds(4, 40, 56, 56);
  cell->show();
  const QImage barShot = bar->grab().toImage();
  const int ratio = int(barShot.devicePixelRatio());
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    EXPECT_EQ(ratio, 2);
  }
  // The bar's text and the cell's frames have edges of more than one colour.
  EXPECT_GT(expectWholePixels(barShot, bar->Image(), ratio, 200, 18), 3);
  EXPECT_GT(expectWholePixels(cell->grab().toImage(), cell->Image(), ratio, 56, 56), 3);
}

TEST_F(ControlPixels, DrawingIgnoresThePaintersSmoothing) {
  TMemoryGraphic g;
  g.SetSize(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) g.SetPixel(x, y, MakeColor32(Byte(x * 40), Byte(y * 60), 7, 255));
  for (const int ratio : {2, 3}) {
    QImage surface(6 * ratio, 4 * ratio, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::black);
    {
      QPainter p(&surface);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      g.Draw(p, 0, 0, 6, 4, 0, 0);
    }
    EXPECT_EQ(expectWholePixels(surface, g, ratio, 6, 4), 24) << ratio;
  }
}

}  // namespace
}  // namespace vg::ui
