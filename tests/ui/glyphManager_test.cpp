// The glyph manager: recolouring by the green ink mask, the surfaces' order, the two mapping
// tables, values outside them, the pictures in three states against a golden sheet, and the
// glyph label's value drag.
#include "ui/glyphManager.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QtTest/QTest>

#include "ui/glyphLabel.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

// Shares one glyph manager among the tests of a suite. The steps have an order: the theme colours
// are taken from the fixed palette, and the glyphs are coloured from the theme colours when the
// manager is made, so a later palette change would not reach them.
class Glyphs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    SetThemeColor32(test::fixedPalette());
    CreateGlyphManager();
  }
  static void TearDownTestSuite() { FreeGlyphManager(); }
};

// Builds a glyph-sized picture that is transparent except for the given pixels. The format is not
// premultiplied, so a pixel with alpha 0 still keeps its colour bytes, which the transparent cases
// need.
QImage picture(std::initializer_list<std::pair<TPoint, Cardinal>> pixels) {
  QImage img(kGlyphSize, kGlyphSize, QImage::Format_ARGB32);
  img.fill(0);
  for (const auto& [p, argb] : pixels) img.setPixel(p.x, p.y, argb);
  return img;
}

// Recolours one picture into three surfaces, in the order normal, active, disabled, and checks
// them against the foreground and background colour of each state.
TEST_F(Glyphs, GreenInkMaskGivesTheStatePairsAndKeepsAlpha) {
  TMemoryGraphic s[3];
  for (auto& g : s) g.SetSize(kGlyphSize, kGlyphSize);
  const QImage png = picture({{{0, 0}, 0xFF000000},    // black: the foreground colours
                              {{1, 0}, 0xFFFFFFFF},    // white: the background colours
                              {{2, 0}, 0x00FF00FF},    // transparent magenta
                              {{3, 0}, 0x0000FF00},    // transparent, full green
                              {{4, 0}, 0x80408020},    // half-transparent, green 128
                              {{5, 0}, 0xFFFF00FF}});  // only green counts: magenta is ink
  RecolorGlyph(png, {&s[0], &s[1], &s[2]});
  // Both arrays are indexed by state, so fg[1] and bg[1] are the pair for the active glyph.
  const TColor32 fg[3] = {clWindowText32, clHighlight32, clGrayText32};
  const TColor32 bg[3] = {clWindow32, clHighlightText32, clBtnFace32};
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(s[st].GetPixel(0, 0), fg[st]) << st;
    EXPECT_EQ(s[st].GetPixel(1, 0), bg[st]) << st;
    // For fully transparent pixels only the alpha is checked; the colour beneath it is left open.
    EXPECT_EQ(s[st].GetPixel(2, 0).a, 0) << st;
    EXPECT_EQ(s[st].GetPixel(3, 0).a, 0) << st;
    EXPECT_EQ(s[st].GetPixel(5, 0), fg[st]) << st;
    // Green 128: w = 127 / 255, each channel first + trunc((second - first) * w).
    const Single w = 127.0f / 255.0f;
    const TColor32 mid = s[st].GetPixel(4, 0);
    EXPECT_EQ(mid.a, 0x80);
    // The cast cuts towards zero in both directions: with w about 0.498, a difference of 100 adds
    // 49 and a difference of -100 takes away 49. Rounding to nearest would give 50 and fail.
    EXPECT_EQ(mid.r, Byte(bg[st].r + Integer(Single(fg[st].r - bg[st].r) * w))) << st;
    EXPECT_EQ(mid.g, Byte(bg[st].g + Integer(Single(fg[st].g - bg[st].g) * w))) << st;
    EXPECT_EQ(mid.b, Byte(bg[st].b + Integer(Single(fg[st].b - bg[st].b) * w))) << st;
  }
  // The fixed palette makes the six colours differ, so the pairs above are not a coincidence.
  EXPECT_NE(clWindowText32, clHighlight32);
  EXPECT_NE(clWindow32, clBtnFace32);
}

// Compares a manager's surfaces with the loaded pictures pixel by pixel, then pins the surface
// numbering and some resource names.
TEST_F(Glyphs, EveryPictureIsThereAndTheSurfacesFollowIt) {
  TkXGlyphManager m;
  for (int t = 0; t < kGlyphTypeCount; ++t) {
    const QImage png = LoadGlyphPicture(TkXGlyphType(t)).convertToFormat(QImage::Format_ARGB32);
    // Stops the test before the loops below read pixels outside a picture of another size.
    ASSERT_EQ(png.size(), QSize(24, 24)) << GetGlyphResourceName(TkXGlyphType(t));
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const QRgb p = png.pixel(x, y);
        for (int st = 0; st < 3; ++st) {
          const TColor32 c = m.GetGlyphs(TkXGlyphType(t), TGlyphState(st)).GetPixel(x, y);
          ASSERT_EQ(c.a, qAlpha(p)) << t << " " << x << "," << y;
        }
        // Counts pixels that are at least half opaque and nearer to ink than to background. The
        // comparison adds 0 or 1, and needing more than 10 catches a blank picture.
        ink += qAlpha(p) >= 128 && qGreen(p) < 128;
      }
    }
    EXPECT_GT(ink, 10) << GetGlyphResourceName(TkXGlyphType(t));
  }
  // Surface index = type x 3 + state.
  EXPECT_EQ(&m.GetGlyphs(zgLayerLock, gsDisabled), &m.Surface(314));
  EXPECT_EQ(&m.GetGlyphs(zgPencil5, gsNone), &m.Surface(0));
  EXPECT_EQ(&m.GetGlyphs(zgEraser5, gsActive), &m.Surface(3 * 3 + 1));
  // The set holds pointers to the manager's own surfaces, indexed by state, not copies of them.
  const TGraphicGlyphSet set = m.GetGlyphSet(zgRuler);
  EXPECT_EQ(set[gsActive], &m.Surface(97 * 3 + 1));
  EXPECT_STREQ(GetGlyphResourceName(zgRuler), "kXGlyphRulerEdit");
  // Resource names do not follow the enumerator's number: zgPencil1 is stored under a name ending
  // in 3.
  EXPECT_STREQ(GetGlyphResourceName(zgPencil1), "kXGlyphToolPencil3");
}

TEST_F(Glyphs, PaintModeTableRowByRow) {
  // The position in this list is the paint mode's value, so the order matters. Several modes share
  // a glyph: 18 to 21 and 22 to 25 give the same four.
  const TkXGlyphType expected[] = {
      zgBlur1,      zgPencil1, zgEraser1, zgWaterColor1, zgAirBrush1,   zgBlur1,     zgFingertip1,
      zgBurn1,      zgDodge1,  zgPencil4, zgEraser4,     zgWaterColor4, zgAirBrush4, zgBlur4,
      zgFingertip4, zgSpread4, zgBurn4,   zgDodge4,      zgPencil5,     zgEraser5,   zgWaterColor5,
      zgAirBrush5,  zgPencil5, zgEraser5, zgWaterColor5, zgAirBrush5,
  };
  // Checked first because the loop indexes the list up to kPaintModeCount; a mode added without a
  // row stops here.
  ASSERT_EQ(std::size(expected), std::size_t(kPaintModeCount));
  for (int i = 0; i < kPaintModeCount; ++i)
    EXPECT_EQ(PaintModeToGlyphType(TPaintMode(i)), expected[i]) << i;
}

TEST_F(Glyphs, ToolDetailTableRowByRow) {
  // Rows carry their own key, so their order is free. The tools numbered 6 and 5 share a glyph,
  // and those numbered 3 use the glyph numbered 1.
  const std::pair<TToolDetail, TkXGlyphType> rows[] = {
      {tdPencil6, zgPencil5},
      {tdPencil5, zgPencil5},
      {tdPencil4, zgPencil4},
      {tdPencil3, zgPencil1},
      {tdEraser6, zgEraser5},
      {tdSeedEraser, zgSeedEraser},
      {tdEraser5, zgEraser5},
      {tdEraser4, zgEraser4},
      {tdEraser3, zgEraser1},
      {tdWaterColor6, zgWaterColor5},
      {tdWaterColor5, zgWaterColor5},
      {tdWaterColor4, zgWaterColor4},
      {tdWaterColor3, zgWaterColor1},
      {tdAirBrush6, zgAirBrush5},
      {tdAirBrush5, zgAirBrush5},
      {tdAirBrush4, zgAirBrush4},
      {tdAirBrush3, zgAirBrush1},
      {tdBlur4, zgBlur4},
      {tdFingerTip4, zgFingertip4},
      {tdSpread4, zgSpread4},
      {tdBlur3, zgBlur1},
      {tdFingerTip3, zgFingertip1},
      {tdBurn4, zgBurn4},
      {tdDodge4, zgDodge4},
      {tdBurn3, zgBurn1},
      {tdDodge3, zgDodge1},
      {tdFillRectangle, zgFillRectangle},
      {tdFillEllipse, zgFillEllipse},
      {tdFillPolygon, zgFillPolygon},
      {tdFillLasso, zgFillLasso},
      {tdSeedFill, zgSeedFill},
      {tdGradient, zgGradient},
      {tdSelectRectangle, zgSelectRectangle},
      {tdSelectEllipse, zgSelectEllipse},
      {tdSelectPolygon, zgSelectPolygon},
      {tdSelectLasso, zgSelectLasso},
      {tdMagicWand, zgMagicWand},
      {tdLayerMove, zgMoveLayer},
      {tdLayerMoveWithSelection, zgMoveLayerWithSelection},
      {tdFillText, zgFillText},
      {tdSelectText, zgSelectText},
      {tdRuler, zgRuler},
      {tdTrim, zgCrop},
      {tdSpuit, zgSpuit},
      {tdGrabberPosition, zgGrabber},
      {tdGrabberRotation, zgDegree},
      {tdZoom, zgZoom},
  };
  // A tool detail added without a row here makes the sizes differ.
  ASSERT_EQ(std::size(rows), std::size_t(kToolDetailCount));
  for (const auto& [detail, glyph] : rows)
    EXPECT_EQ(ToolDetailToGlyphType(detail), glyph) << int(detail);
}

TEST_F(Glyphs, ValuesOutsideTheTablesGiveThePencil) {
  EXPECT_EQ(PaintModeToGlyphType(TPaintMode(200)), zgPencil5);
  // The first value past the table, where a bound that is off by one would show.
  EXPECT_EQ(PaintModeToGlyphType(TPaintMode(kPaintModeCount)), zgPencil5);
  EXPECT_EQ(ToolDetailToGlyphType(TToolDetail(99)), zgPencil5);
  EXPECT_EQ(ToolDetailToGlyphType(TToolDetail(255)), zgPencil5);
  TkXGlyphManager& m = GetGlyphManager();
  EXPECT_EQ(&m.GetGlyphs(TkXGlyphType(200), gsActive), &m.GetGlyphs(zgPencil5, gsActive));
  // Type 105 would lead to surface 315, one past the last, so it falls back to the first glyph.
  EXPECT_EQ(&m.GetGlyphs(TkXGlyphType(kGlyphTypeCount), gsNone), &m.Surface(0));
  // A bad state falls back to gsNone but keeps the type. Unchecked, 97 x 3 + 7 = 298 would be a
  // valid index belonging to another glyph, number 99 in its active state.
  EXPECT_EQ(&m.GetGlyphs(zgRuler, TGlyphState(7)), &m.GetGlyphs(zgRuler, gsNone));
  EXPECT_STREQ(GetGlyphResourceName(TkXGlyphType(180)), "kXGlyphToolPencil");
}

// The 105 glyphs in their three states on the button face, one band of 15 x 7 a state;
// compared with a golden sheet.
TEST_F(Glyphs, ThreeStatesMatchTheGoldenSheet) {
  TkXGlyphManager m;
  // A cell of 26 leaves one pixel around a 24-pixel glyph, and 15 x 7 cells hold the 105 glyphs
  // exactly. Changing these numbers changes the sheet, so the golden picture would have to be made
  // anew.
  constexpr int kCell = 26, kCols = 15, kRows = 7;
  QImage sheet(kCols * kCell, 3 * kRows * kCell, QImage::Format_ARGB32);
  // An opaque background is needed because the glyphs are blended onto it by their alpha.
  sheet.fill(QColor(clBtnFace32.r, clBtnFace32.g, clBtnFace32.b));
  for (int st = 0; st < 3; ++st) {
    for (int t = 0; t < kGlyphTypeCount; ++t) {
      // For example glyph 17 in state 1 is in column 2 and row 7 + 1 = 8, so it is drawn at x =
      // 53, y = 209.
      const int x = (t % kCols) * kCell + 1, y = (st * kRows + t / kCols) * kCell + 1;
      m.GetGlyphs(TkXGlyphType(t), TGlyphState(st))
          .Draw(sheet, x, y, 24, 24, 0, 0, BlendByte, BlendKeep);
    }
  }
  test::expectGolden(sheet, "glyphs_three_states.png");
}

// Adds a label whose drag handlers record what they are told. It inherits the suite setup, so the
// glyph manager exists before the label is built, and gtest makes a new label with empty records
// for each test.
class GlyphLabel : public Glyphs {
 protected:
  void SetUp() override {
    label.resize(30, 30);
    // The begin handler supplies the value the drag starts from by writing to its reference
    // parameter; later values are counted from it.
    label.SetOnBeginDrag([this](TkXGlyphLabel*, Single& p) {
      p = start;
      ++begins;
    });
    label.SetOnDrag([this](TkXGlyphLabel*, Single p) { drags.push_back(p); });
    label.SetOnEndDrag([this](TkXGlyphLabel*, Single p) { ends.push_back(p); });
    label.show();
  }
  TkXGlyphLabel label;
  Single start = 1.5f;
  int begins = 0;
  std::vector<Single> drags, ends;
};

TEST_F(GlyphLabel, DraggingRightRaisesTheValueByAHundredthAPixel) {
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 10));
  ASSERT_TRUE(label.Dragging());
  QTest::mouseMove(&label, QPoint(105, 12));
  // The end value follows the release position, not the last move: 1.5 + (255 - 5) x 0.01 = 4.0.
  // The move to 105 gives 1.5 + 1.0 = 2.5, and the change in y plays no part.
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(255, 12));
  EXPECT_EQ(begins, 1);
  // Must hold before front() is called, which is undefined on an empty vector.
  ASSERT_FALSE(drags.empty());
  EXPECT_FLOAT_EQ(drags.front(), 2.5f);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FLOAT_EQ(ends[0], 4.0f);
  EXPECT_FALSE(label.Dragging());
  // A right press starts nothing.
  QTest::mousePress(&label, Qt::RightButton, {}, QPoint(5, 10));
  QTest::mouseRelease(&label, Qt::RightButton, {}, QPoint(40, 10));
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends.size(), 1u);
}

// The order of calls is the point here: read-only is lifted while the label is disabled, and
// enabling it afterwards does not bring the mouse back. The picture does follow the enabled state,
// so a label can look normal and still ignore presses.
TEST_F(GlyphLabel, ReadOnlyDisabledThenWritableStaysDeaf) {
  label.SetReadOnly(true);
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 10));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(begins, 0);
  label.setEnabled(false);
  // Comparing addresses shows that the label points at the manager's surface rather than holding a
  // copy. The test sets no type, so zgPencil4 is the label's starting glyph.
  EXPECT_EQ(label.ImageRef(), &GetGlyphManager().GetGlyphs(zgPencil4, gsDisabled));
  label.SetReadOnly(false);
  label.setEnabled(true);
  EXPECT_EQ(label.ImageRef(), &GetGlyphManager().GetGlyphs(zgPencil4, gsNone));
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 10));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(begins, 0);
  // Writable while enabled takes the mouse again.
  label.SetReadOnly(true);
  label.SetReadOnly(false);
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 10));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(begins, 1);
}

TEST_F(GlyphLabel, ADoubleClickStartsNoDragAndTypeFollows) {
  int dbl = 0;
  label.SetOnDblClick([&](TkXGlyphLabel*) { ++dbl; });
  QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(dbl, 1);
  // The double click's own press starts no drag (a first press of it may start one of length 0).
  EXPECT_LE(begins, 1);
  // Whatever the click sequence started must be over by now; a drag left running would go on
  // changing the value with later mouse moves.
  EXPECT_FALSE(label.Dragging());
  // A new type takes effect at once, without waiting for a repaint or a change of state.
  label.SetGlyphType(zgRuler);
  EXPECT_EQ(label.ImageRef(), &GetGlyphManager().GetGlyphs(zgRuler, gsNone));
}

}  // namespace
}  // namespace vg::ui
