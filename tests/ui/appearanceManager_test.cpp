// The shared small images, the tab drawing and the message handler chain of the theme object.
#include "ui/appearanceManager.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPainter>

#include <cstdlib>

#include "platform/displaySurface.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class Appearance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
  }
};

// Turns a map character into its colour: '0' is the all-zero, transparent pixel, '1' the window
// frame, '6' the highlight. The character indexes the table directly, so rows may hold only '0' to
// '6'.
TColor32 digitColor(char d) {
  const TColor32 colors[] = {{},          clWindowFrame32, cl3DDkShadow32,  clBtnShadow32,
                             clBtnFace32, cl3DLight32,     clBtnHighlight32};
  return colors[d - '0'];
}

// Compares an image with rows of digits, top to bottom, one character per pixel. Each size is
// asserted before it is relied on, which keeps GetPixel inside the image. A failed ASSERT leaves
// this helper only; the calling test goes on.
void expectMap(TMemoryGraphic& g, std::initializer_list<const char*> rows) {
  ASSERT_EQ(g.Height(), Integer(rows.size()));
  Integer y = 0;
  for (const char* row : rows) {
    ASSERT_EQ(g.Width(), Integer(std::strlen(row)));
    for (Integer x = 0; x < g.Width(); ++x) {
      ASSERT_EQ(g.GetPixel(x, y), digitColor(row[x])) << x << "," << y;
    }
    ++y;
  }
}

TEST_F(Appearance, MapImagesFollowTheirMaps) {
  TAppearanceManager m;
  expectMap(m.GetPosImage(tpBottomRangeMax),
            {"000010000", "000161000", "001665100", "016656510", "166565631", "165656531",
             "166565631", "153333331", "111111111"});
  expectMap(m.GetPosImage(tpVertical), {"1111111111", "1666666641", "1644444431", "1644444431",
                                        "1644444431", "1433333331", "1111111111"});
  EXPECT_EQ(m.GetPosImage(tpBottomOuterSmall).Height(), 7);
  // Tab rows: the bottom row of the inactive corner is all highlight, the active one's only
  // in column 0.
  TMemoryGraphic& off = m.GetTabImage(tsDeactive);
  TMemoryGraphic& on = m.GetTabImage(tsActive);
  for (Integer x = 0; x < 18; ++x) {
    EXPECT_EQ(off.GetPixel(x, 17), clBtnHighlight32);
    EXPECT_EQ(on.GetPixel(x, 17), x == 0 ? clBtnHighlight32 : clBtnFace32);
  }
  EXPECT_EQ(off.GetPixel(8, 0), clWindowFrame32);
  EXPECT_EQ(off.GetPixel(7, 0), clTransparent32);
}

TEST_F(Appearance, MaskImagesCarryTheirBytes) {
  TAppearanceManager m;
  // The open eye of the active state: glyph colour (highlight) with the mask byte as alpha.
  TMemoryGraphic& eye = m.GetEyeImage(true, gsActive);
  // Positions are written as the glyph's offset in the image plus the cell in its mask: here
  // offset (2, 3) and cell (4, 1).
  EXPECT_EQ(eye.GetPixel(2 + 4, 3 + 1),
            MakeColor32(clHighlight32.b, clHighlight32.g, clHighlight32.r, 0xFF));
  // A partly covered cell keeps the full highlight colour and carries 0x33 in alpha alone; the
  // colour bytes are not premultiplied.
  EXPECT_EQ(eye.GetPixel(2 + 3, 3 + 0),
            MakeColor32(clHighlight32.b, clHighlight32.g, clHighlight32.r, 0x33));
  EXPECT_EQ(eye.GetPixel(0, 0), clHighlight32);  // the bevel
  TMemoryGraphic& closed = m.GetEyeImage(false, gsNone);
  EXPECT_EQ(closed.GetPixel(2 + 8, 3 + 2).a, 0xFF);
  EXPECT_EQ(closed.GetPixel(2 + 4, 3 + 4).a, 0xFF);
  EXPECT_EQ(closed.GetPixel(2 + 4, 3 + 0), clTransparent32);
  // Chain and active mark in the window-text colour.
  EXPECT_EQ(m.GetLinkImage(true).GetPixel(2 + 6, 1 + 1).a, 0xAA);
  // The cell that has alpha 0xAA in the other state is empty here, so swapped images would fail.
  EXPECT_EQ(m.GetLinkImage(false).GetPixel(2 + 6, 1 + 1), clTransparent32);
  EXPECT_EQ(m.ActiveImage().GetPixel(1 + 10, 1 + 1).a, 0xDA);
  EXPECT_EQ(m.ActiveImage().GetPixel(1 + 10, 1 + 1).r, clWindowText32.r);
  // Clipping mark: opaque where the mask is set, transparent black elsewhere.
  TMemoryGraphic& clip = m.ClippingImage();
  EXPECT_EQ(clip.GetPixel(0, 0), clTransparent32);
  const TColor32 c = clip.GetPixel(3, 1);
  EXPECT_EQ(c.a, 255);
  // Here the mask byte goes into the colour and not into alpha: 0xCC / 255 is 0.8, so red lies
  // four fifths of the way from the button face to the window text.
  EXPECT_EQ(c.r, BlendByte(clBtnFace32.r, clWindowText32.r, 0xCC / 255.0f));
  // The check mark mixed toward the glyph colour, alpha kept.
  TMemoryGraphic& box = m.GetCheckBoxImage(true, gsNone);
  EXPECT_EQ(box.GetPixel(2 + 6, 2 + 1).r, clWindowText32.r);
  EXPECT_EQ(box.GetPixel(2 + 6, 2 + 1).a, 255);
  EXPECT_EQ(box.GetPixel(5, 5 + 3), clWindow32);
  EXPECT_EQ(m.GetCheckBoxImage(false, gsActive).GetPixel(2 + 6, 2 + 1), clHighlightText32);
}

TEST_F(Appearance, IndexesAndArrowPixels) {
  TAppearanceManager m;
  EXPECT_EQ(TAppearanceManager::kImageCount, 131);
  EXPECT_EQ(m.GetGrabberImage(gpPlus, gsLarge, gsDisabled).Width(), 15);
  EXPECT_EQ(m.GetGrabberImage(gpPlus, gsMiddle, gsNone).Width(), 13);
  EXPECT_EQ(m.GetMenuImage(gsNone).Width(), 17);
  EXPECT_EQ(m.GetMenuImage(gsNone).Height(), 15);
  for (int dir = apUp; dir <= apMinus; ++dir) {
    for (int s = gsNone; s <= gsDisabled; ++s) {
      TMemoryGraphic& a = m.GetArrowImage(TArrowPosType(dir), TGlyphState(s));
      const TColor32 rim = s == gsActive ? clHighlight32 : clBtnShadow32;
      // The corner is invisible but keeps the rim's colour bytes, so it is compared with the rim
      // colour at alpha 0 and not with clTransparent32. The active state alone has a highlight
      // rim; the others share the button shadow.
      EXPECT_EQ(a.GetPixel(0, 0), MakeColor32(rim.b, rim.g, rim.r, 0));
      EXPECT_EQ(a.GetPixel(5, 5).a, 255);
    }
  }
  // apDown active: the face is the highlight text colour, the glyph the highlight colour.
  TMemoryGraphic& down = m.GetArrowImage(apDown, gsActive);
  EXPECT_EQ(down.GetPixel(2 + 3, 2 + 2), clHighlight32);
  EXPECT_EQ(down.GetPixel(5, 2), clHighlightText32);
}

// The images built from circles: compared with golden images made once and checked by eye.
// VG_UPDATE_GOLDEN=1 writes them anew.
QImage circleImagesSheet(TAppearanceManager& m) {
  // Thirteen columns by seven rows of 16-pixel cells: the round mark and the menu images in row 0,
  // arrows by state in rows 1 to 3, grabbers by size in rows 4 to 6.
  QImage sheet(16 * 13, 16 * 7, QImage::Format_ARGB32);
  sheet.fill(0);
  QPainter p(&sheet);
  // Source mode replaces the target pixel, alpha included, so partly transparent edges reach the
  // sheet unblended.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  auto put = [&](TMemoryGraphic& g, int col, int row) {
    p.drawImage(col * 16, row * 16, g.Image());
  };
  put(m.GetPosImage(tpRound), 0, 0);
  for (int s = 0; s < 3; ++s) put(m.GetMenuImage(TGlyphState(s)), 1 + s, 0);
  for (int dir = 0; dir < 13; ++dir) {
    for (int s = 0; s < 3; ++s)
      put(m.GetArrowImage(TArrowPosType(dir), TGlyphState(s)), dir, 1 + s);
  }
  for (int dir = 0; dir < 7; ++dir) {
    for (int size = 0; size < 3; ++size) {
      put(m.GetGrabberImage(TGrabberPosType(dir), TGrabberSize(size), gsNone), dir, 4 + size);
      put(m.GetGrabberImage(TGrabberPosType(dir), TGrabberSize(size), gsActive), 7 + dir % 6,
          4 + size);
    }
  }
  return sheet;
}

TEST_F(Appearance, CircleImagesMatchGoldens) {
  TAppearanceManager m;
  const QImage sheet = circleImagesSheet(m);
  const QString path = QStringLiteral(VG_TEST_DATA_DIR "/appearance_circles.png");
  if (std::getenv("VG_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(sheet.save(path));
  }
  // QImage equality also compares the pixel format, and a loaded PNG need not be ARGB32.
  // Converting a null image gives a null image, so a missing file still fails the next check.
  const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
  EXPECT_EQ(sheet, golden);
}

TEST_F(Appearance, TabImageMeasuresAndDraws) {
  // Sets up the global AppearanceManager that the corner comparisons below read; it is released at
  // the end of the test.
  CreateAppearanceManager();
  TMemoryGraphic g(60, 24, clTransparent32);
  QFont font;
  SetUIFont(font, 128);
  TRect text{0, 0, 1, 1};
  g.DrawText(QString::fromUtf8("レイヤー"), text, font, clWindowText32, platform::kDtCalcRect);
  TRect r{5, 5, 6, 6};
  EXPECT_TRUE(g.DrawTabImage(QString::fromUtf8("レイヤー"), r, platform::kDtCalcRect, false));
  // The measured rectangle drops the origin (5, 5) it was given: it starts at (0, 0), is the text
  // width plus 21 wide, and 18 high.
  EXPECT_EQ(r, (TRect{0, 0, text.x1 + 21, 18}));
  EXPECT_EQ(g.GetPixel(10, 10), clTransparent32);  // nothing drawn

  TRect tab{0, 0, 40, 30};
  ASSERT_TRUE(g.DrawTabImage("A", tab, platform::kDtSingleLine, false));
  EXPECT_EQ(tab.y1, 18);
  TMemoryGraphic& corner = AppearanceManager->GetTabImage(tsDeactive);
  EXPECT_EQ(g.GetPixel(20, 0), clWindowFrame32);
  EXPECT_EQ(g.GetPixel(20, 1), clBtnFace32);
  EXPECT_EQ(g.GetPixel(38, 17), clBtnHighlight32);
  EXPECT_EQ(g.GetPixel(38, 16), clWindowFrame32);
  // Corner column 17 falls on 39, a shift of 22, so corner column 9 is the one that lands on 31.
  EXPECT_EQ(g.GetPixel(39, 5), corner.GetPixel(17, 5));  // right corner at R = 31
  EXPECT_EQ(g.GetPixel(3, 12), corner.GetPixel(3, 12));
  EXPECT_EQ(g.GetPixel(45, 5), clTransparent32);

  // Painted over the inactive tab: the line under the top frame turns from button face to
  // highlight, and the bottom row is button face.
  TRect activeTab{0, 0, 40, 18};
  ASSERT_TRUE(g.DrawTabImage("A", activeTab, platform::kDtSingleLine, true));
  EXPECT_EQ(g.GetPixel(20, 1), clBtnHighlight32);
  EXPECT_EQ(g.GetPixel(20, 17), clBtnFace32);
  TRect narrow{0, 0, 10, 18};  // the first band is empty: nothing more is drawn
  EXPECT_FALSE(g.DrawTabImage("A", narrow, platform::kDtSingleLine, true));
  FreeAppearanceManager();
}

TEST_F(Appearance, MessageHandlerChain) {
  auto& filter = platform::qt::AppEventFilter::instance();
  int seen = 0;
  filter.setMessageHandler([&](const platform::qt::AppMessage& msg, bool&) {
    if (msg.event->type() == QEvent::User) ++seen;
  });
  QObject target;
  auto send = [&] {
    // sendEvent delivers before it returns, so the event can live on the stack and the count is up
    // to date at the next check.
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&target, &e);
  };
  send();
  EXPECT_EQ(seen, 1);
  {
    // Built after the handler was set and destroyed at the end of this block, so the sends inside
    // and after it cover both the chaining and the state left behind.
    TAppearanceManager m;
    send();
    EXPECT_EQ(seen, 2);  // the earlier handler still receives every message
  }
  send();
  EXPECT_EQ(seen, 3);  // and is the handler again afterwards
  // The filter is a shared instance that outlives this test, while the handler refers to the local
  // counter, so it has to be removed before the counter goes away.
  filter.setMessageHandler({});
  send();
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace vg::ui
