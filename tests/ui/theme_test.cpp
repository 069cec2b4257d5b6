// Theme colours from a fixed palette, the user-interface font, bevels, popup placement, and
// Japanese text drawn legibly on a headless screen.
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

class Theme : public ::testing::Test {
 protected:
  void SetUp() override {
    test::uiApp();
    SetThemeColor32(test::fixedPalette());
  }
};

TEST_F(Theme, SystemColoursByteForByte) {
  // Base (20, 200, 255) is the window colour: red byte to r, blue byte to b, alpha 255.
  EXPECT_EQ(clWindow32.bgra(), 0xFF14C8FFu);
  EXPECT_EQ(clWindow32.r, 20);
  EXPECT_EQ(clWindow32.b, 255);
  EXPECT_EQ(GetSysColor(test::fixedPalette(), COLOR_WINDOW), 0x00FFC814u);
  EXPECT_EQ(ColorToColor32(0x00FFC814u).bgra(), 0xFF14C8FFu);
  EXPECT_EQ(SwapRedBlue(0x80112233u), 0x00332211u);
  EXPECT_EQ(Color32SwapKeepAlpha(0x80112233u), 0x80332211u);
  // Derived colours.
  EXPECT_EQ(clWindowDark32, MakeColor32(225, 170, 0, 255));  // (0, 170, 225), not below 0
  EXPECT_EQ(clBtnFace32.bgra(), 0xFFD4D0C8u);
  EXPECT_EQ(clBtnFaceClear32.bgra(), 0x00D4D0C8u);
  EXPECT_EQ(clBtnFaceThird32.a, 85);
  EXPECT_EQ(clBtnFaceTwoThirds32.a, 170);
  EXPECT_EQ(clHighlightHalf32.bgra(), 0x800078D7u);
  EXPECT_EQ(clGrayText32.bgra(), 0xFF6D6D6Du);  // the disabled text colour
  EXPECT_EQ(clBtnShadow32.bgra(), 0xFF808080u);
}

QStringList families;
QStringList listFamilies(Byte charset) { return charset == 128 ? families : QStringList{}; }

TEST_F(Theme, UIFontFromTheInstalledFaces) {
  const FontFamilyLister old = SetFontFamilyLister(listFamilies);
  struct Case {
    QStringList installed;
    bool found;
    QString face;
    int pixels;
  };
  const Case cases[] = {
      {{"Noto Sans", "tahoma", "Arial"}, true, "Tahoma", 11},  // case-insensitive, first wins
      {{"Arial", "MS UI Gothic"}, true, "MS UI Gothic", 12},
      {{QString::fromUtf8("ＭＳ Ｐゴシック")}, true, QString::fromUtf8("ＭＳ Ｐゴシック"), 12},
      {{"Noto Sans CJK JP", "DejaVu Sans"}, false, "Keep", 17},
  };
  for (const Case& c : cases) {
    families = c.installed;
    QFont font("Keep");
    font.setPixelSize(17);
    EXPECT_EQ(SetUIFont(font, 128), c.found);
    EXPECT_EQ(font.family(), c.face);
    EXPECT_EQ(font.pixelSize(), c.pixels);
  }
  families = {"Tahoma"};
  EXPECT_TRUE(FontExists("TAHOMA", 128));
  EXPECT_FALSE(FontExists("Tahoma", 0));  // not installed for that charset
  SetFontFamilyLister(old);
}

TEST_F(Theme, BevelPixels) {
  QImage img(6, 5, QImage::Format_ARGB32);
  img.fill(0xFF000000);
  {
    QPainter p(&img);
    DrawBevelRect(p, {0, 0, 6, 5}, QColor(0xFF, 0, 0), QColor(0, 0, 0xFF), QColor(0, 0xFF, 0));
  }
  const QRgb tl = 0xFFFF0000, br = 0xFF0000FF, fill = 0xFF00FF00;
  EXPECT_EQ(img.pixel(0, 4), tl);  // the first polyline's start
  EXPECT_EQ(img.pixel(4, 0), tl);
  EXPECT_EQ(img.pixel(5, 0), br);  // the second polyline's start
  EXPECT_EQ(img.pixel(1, 4), br);
  EXPECT_EQ(img.pixel(5, 4), br);
  EXPECT_EQ(img.pixel(1, 1), fill);
  EXPECT_EQ(img.pixel(4, 3), fill);
  img.fill(0xFF000000);
  {
    QPainter p(&img);
    DrawBevelRect(p, {0, 0, 6, 5}, QColor(0xFF, 0, 0), QColor(0, 0, 0xFF), QColor());
  }
  EXPECT_EQ(img.pixel(2, 2), 0xFF000000u);  // no fill
}

TEST_F(Theme, PopupPlacement) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const TPoint pt{screen.left() + 10, screen.top() + 10};
  const Integer bottom = screen.top() + screen.height();
  // Not overlapping its anchor: only fitted to the monitor.
  TRect r{screen.left() - 30, screen.top() + 5, screen.left() + 20, screen.top() + 45};
  PlacePopupRect(
      r, pt, {screen.left() + 200, screen.top() + 200, screen.left() + 220, screen.top() + 210});
  EXPECT_EQ(r, (TRect{screen.left(), screen.top() + 5, screen.left() + 50, screen.top() + 45}));
  // Below an anchor near the bottom it does not fit: above it does.
  const TRect anchor{screen.left() + 100, bottom - 40, screen.left() + 180, bottom - 20};
  TRect popup{screen.left() + 100, bottom - 40, screen.left() + 200, bottom};
  PlacePopupRect(popup, pt, anchor);
  EXPECT_EQ(popup, (TRect{screen.left() + 100, bottom - 80, screen.left() + 200, bottom - 40}));
  // Room below: below.
  const TRect high{screen.left() + 100, screen.top() + 40, screen.left() + 180, screen.top() + 60};
  TRect below{screen.left() + 110, screen.top() + 50, screen.left() + 150, screen.top() + 90};
  PlacePopupRect(below, pt, high);
  EXPECT_EQ(below, (TRect{screen.left() + 110, screen.top() + 60, screen.left() + 150,
                          screen.top() + 100}));
  TRect empty{5, 5, 5, 9};
  PlacePopupRect(empty, pt, high);
  EXPECT_EQ(empty, (TRect{5, 5, 5, 9}));
  EXPECT_FALSE(FitRectToMonitor(empty, pt));
}

QImage renderLabel(const QString& text) {
  QLabel label(text);
  label.setAutoFillBackground(true);
  QPalette pal = label.palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  label.setPalette(pal);
  QFont f = label.font();
  f.setPixelSize(24);
  label.setFont(f);
  label.resize(160, 40);
  return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int inkOf(const QImage& img) {
  int ink = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) ink += qGray(img.pixel(x, y)) < 128;
  }
  return ink;
}

// The labels of the program are Japanese; a Debian machine with the CJK fonts of
// scripts/install-deps.sh draws them through the font fallback.
TEST_F(Theme, JapaneseLabelsShowGlyphs) {
  QFont probe;
  SetUIFont(probe, 128);  // without the listed faces this keeps the application font
  const QImage layer = renderLabel(QString::fromUtf8("レイヤー"));
  const QImage ruler = renderLabel(QString::fromUtf8("定規"));
  // Characters that no font has: what a missing glyph looks like.
  const QImage missing2 = renderLabel(QString::fromUtf8("\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD"));
  const QImage missing4 = renderLabel(
      QString::fromUtf8("\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD"));
  EXPECT_GT(inkOf(layer), 20);
  EXPECT_GT(inkOf(ruler), 20);
  EXPECT_NE(layer, ruler);
  EXPECT_NE(layer, missing4);
  EXPECT_NE(ruler, missing2);
  // One character at a time: two kanji differ from each other and from the missing glyph,
  // where two missing glyphs would be the same box.
  const QImage sada = renderLabel(QString::fromUtf8("定"));
  const QImage nori = renderLabel(QString::fromUtf8("規"));
  const QImage none = renderLabel(QString::fromUtf8("\xF4\x8F\xBF\xBD"));
  EXPECT_NE(sada, nori);
  EXPECT_NE(sada, none);
  EXPECT_NE(nori, none);
}

}  // namespace
}  // namespace vg::ui
