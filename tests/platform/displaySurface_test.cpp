// The display image through the Qt layer, headless (QT_QPA_PLATFORM=offscreen).
#include "platform/qt/qtDisplaySurface.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

#include "core/TTC.h"

namespace vg {
namespace {

using platform::qt::QImageSource;
using platform::qt::QImageTarget;
using platform::qt::QPainterTarget;

// Sets up what the tests share: one Qt application and the Qt display surface, installed once
// before the first test so that the images can be drawn on and copied out.
class QtDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QGuiApplication::instance() == nullptr) {
      // Must come before the application is built, because Qt picks its platform plugin in that
      // constructor.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      // Qt keeps referring to argc and argv for as long as the application lives, so they are
      // static like the application, which is never deleted.
      static int argc = 1;
      static char arg0[] = "displaySurface_test";
      static char* argv[] = {arg0, nullptr};
      static QGuiApplication* app = new QGuiApplication(argc, argv);
      (void)app;
    }
    platform::qt::installQtDisplaySurface();
  }
};

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y); }

// A 4 x 3 picture with a marked top-left (alpha 0, to show that copies ignore it), a marked
// bottom-right and grey elsewhere.
void paintMarkers(TTC& img) {
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_TRUE(img.Resize(4, 3));
  img.fillAll(0x80808080);
  img.seekPixel(0, 0)->setWord(0x00FF0000);  // red, transparent
  img.seekPixel(3, 2)->setWord(0xFF0000FF);  // blue
}

TEST_F(QtDisplay, BlitShowsTheTopLeftPixelAtTheTopLeft) {
  TTC img;
  paintMarkers(img);
  // Larger than the 4 x 3 picture, so green left at the sides shows that the copy stops at its own
  // size.
  QImage canvas(6, 5, QImage::Format_ARGB32);
  canvas.fill(0xFF00FF00);
  QImageTarget target(canvas);
  img.Flip2Canvas(target, 0, 0);
  EXPECT_EQ(at(canvas, 0, 0), 0xFFFF0000u);  // opaque: the alpha byte is not copied
  EXPECT_EQ(at(canvas, 3, 2), 0xFF0000FFu);
  EXPECT_EQ(at(canvas, 1, 0), 0xFF808080u);
  EXPECT_EQ(at(canvas, 4, 0), 0xFF00FF00u);  // outside the copy
  EXPECT_EQ(at(canvas, 0, 3), 0xFF00FF00u);

  canvas.fill(0xFF00FF00);
  img.Flip2HDC(target, 2, 1);
  EXPECT_EQ(at(canvas, 2, 1), 0xFFFF0000u);
  // The picture's last pixel (3, 2) moved by (2, 1).
  EXPECT_EQ(at(canvas, 5, 3), 0xFF0000FFu);
  EXPECT_EQ(at(canvas, 1, 1), 0xFF00FF00u);
}

TEST_F(QtDisplay, AutosizeStretchesOntoTheWholeClientArea) {
  TTC img;
  paintMarkers(img);
  QImage canvas(8, 6, QImage::Format_RGB32);
  canvas.fill(0xFF000000);
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter p(&canvas);
    QPainterTarget target(p, canvas.size());
    // With autosize on, the position 5, 5 is ignored and the picture fills the whole 8 x 6 canvas.
    img.Flip2HWND(target, 5, 5, true);
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // From 4 x 3 to 8 x 6 each source pixel becomes a 2 x 2 block: the first covers 0 to 1 both
      // ways, the last columns 6 to 7 and rows 4 to 5.
      EXPECT_EQ(at(canvas, x, y), 0xFFFF0000u) << x << "," << y;
      EXPECT_EQ(at(canvas, 6 + x, 4 + y), 0xFF0000FFu) << x << "," << y;
    }
  EXPECT_EQ(at(canvas, 2, 0), 0xFF808080u);

  // Same size: 1:1 at the origin, whatever x and y say.
  QImage same(4, 3, QImage::Format_RGB32);
  same.fill(0xFF000000);
  QImageTarget t2(same);
  img.Flip2PAINTBOX(t2, 2, 2, true);
  EXPECT_EQ(at(same, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(at(same, 3, 2), 0xFF0000FFu);
}

TEST_F(QtDisplay, FrameIsDrawnJustInsideTheRectangle) {
  TTC img(8, 8, true);
  img.fillAll(0x11223344);
  // Right and bottom are exclusive: the frame runs over columns 1 to 4 and rows 2 to 6.
  const sRect r{1, 2, 5, 7};
  img.drawFrame(&r, 0x0000FF);  // GDI red
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 2 && y < 7;
      const bool edge = inside && (x == 1 || x == 4 || y == 2 || y == 6);
      // GDI colours keep red in the low byte, so 0x0000FF arrives as red, here with full alpha.
      // Pixels inside the frame keep their old value.
      const Cardinal want = edge ? 0xFFFF0000 : 0x11223344;
      EXPECT_EQ(img.getColor(x, y), want) << x << "," << y;
    }
  // An sBox holds a position and a size; with a width of 0 nothing may be drawn.
  const sBox empty{3, 3, 0, 2};
  img.drawFrame(&empty, 0x00FF00);
  EXPECT_EQ(img.getColor(3, 3), 0x11223344u);
}

TEST_F(QtDisplay, SetPixelAndOnePixelLinesStopBeforeTheirEnd) {
  TTC img(8, 8, true);
  img.fillAll(0);
  ASSERT_NE(img.DC(), nullptr);
  img.DC()->setPixel(2, 3, 0x0000FF);   // GDI red
  img.DC()->setPixel(-1, 9, 0x0000FF);  // clipped
  EXPECT_EQ(img.getColor(2, 3), 0xFFFF0000u);
  img.DC()->line({0, 6}, {5, 6}, 0xFFFFFF);
  // The end point is left out: a line from 0 to 5 sets columns 0 to 4.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(img.getColor(x, 6), x < 5 ? 0xFFFFFFFFu : 0u) << x;
  img.DC()->line({7, 0}, {7, 3}, 0x00FF00);
  EXPECT_EQ(img.getColor(7, 2), 0xFF00FF00u);
  EXPECT_EQ(img.getColor(7, 3), 0u);
}

TEST_F(QtDisplay, TriangleIsFilledInItsColour) {
  TTC img(12, 12, true);
  img.fillAll(0);
  const TPoint tri[3] = {{1, 1}, {10, 1}, {5, 10}};
  img.fillTriangle(tri, 0x00FF00);
  // The alpha byte is masked off; only the colour is checked for the fill.
  EXPECT_EQ(img.getColor(5, 3) & 0x00FFFFFF, 0x00FF00u);
  EXPECT_EQ(img.getColor(1, 1) & 0x00FFFFFF, 0x00FF00u);  // the outline's corner
  EXPECT_EQ(img.getColor(0, 11), 0u);
  EXPECT_EQ(img.getColor(11, 11), 0u);
  // Inside the bounding box but left of the slanting edge, which is at about x = 4 in row 8.
  EXPECT_EQ(img.getColor(1, 8), 0u);
}

TEST_F(QtDisplay, TextStaysInItsBoxAndIsRightAlignedByDefault) {
  TTC img(120, 40, true);
  img.fillAll(0xFFFFFFFF);
  // Position and size again: columns 10 to 109 and rows 5 to 34.
  const sBox box{10, 5, 100, 30};
  img.drawText(nullptr, &box, "Hi", 0);
  int minX = 1000, maxX = -1, count = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      // Any pixel that is no longer pure white counts as text, smoothed edges included.
      if (img.getColor(x, y) == 0xFFFFFFFF) continue;
      ++count;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      EXPECT_TRUE(x >= 10 && x < 110 && y >= 5 && y < 35) << x << "," << y;
    }
  ASSERT_GT(count, 0);
  // 60 is the middle of the box, so all of the short text must lie in its right half.
  EXPECT_GT(minX, 60);  // right-aligned
  EXPECT_GE(maxX, 100);
}

TEST_F(QtDisplay, CopyInPutsTheSourceTopLeftAtThePosition) {
  QImage pic(2, 2, QImage::Format_ARGB32);
  pic.setPixel(0, 0, 0xFFFF0000);
  pic.setPixel(1, 0, 0xFF00FF00);
  pic.setPixel(0, 1, 0xFF0000FF);
  pic.setPixel(1, 1, 0x80FFFFFF);
  QImageSource src(pic);
  TTC img(3, 3, true);
  // Source pixel (0, 0) lands on (1, 1), so the 2 x 2 picture fills the lower right of the 3 x 3
  // image. Unlike the copies out, this one keeps the alpha, as the 0x80 pixel shows.
  img.copy(src, 1, 1, SRCCOPY);
  EXPECT_EQ(img.getColor(1, 1), 0xFFFF0000u);
  EXPECT_EQ(img.getColor(2, 1), 0xFF00FF00u);
  EXPECT_EQ(img.getColor(1, 2), 0xFF0000FFu);
  EXPECT_EQ(img.getColor(2, 2), 0x80FFFFFFu);
  EXPECT_EQ(img.getColor(0, 0), 0u);
}

}  // namespace
}  // namespace vg
