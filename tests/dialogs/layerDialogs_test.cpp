// The new-layer dialog and the selection grow and shrink amount: the neutral colour of the
// chosen blend mode marked and chosen, opacity through the track bar and the number, the
// colour's alpha, and the runners' rounding and limits.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "dialogs/dlgNewLyr.h"
#include "dialogs/dlgSelExt.h"
#include "brush/paintMode.h"
#include "modalDriver.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

// Tests the new-layer and selection-amount forms in two ways: through their Show functions, where
// a test::whenModal callback acts on the open form, and by building a form directly and reading
// its Chosen functions. The first way shows what OK hands back and that Cancel changes nothing,
// the second how the controls affect one another. The fixture holds the fixed theme for the length
// of a test and offers type for keyboard input and modeRow for finding a blend mode in the list.
class LayerDialogs : public ::testing::Test {
 protected:
  // The dialogs are drawn in the fixed theme whatever ran before (their pictures are goldens).
  test::FixedTheme m_theme;
  static void SetUpTestSuite() { test::uiApp(); }
  // Sends real key events over the selected text, so the edit reacts as it does to a user; setText
  // would not emit textEdited.
  static void type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromUtf8(text));
  }
  // Row 0 of the list is the blend mode with value 1.
  static int modeRow(TBlendMode b) { return int(b) - 1; }
};

TEST_F(LayerDialogs, NewLayerUntouchedIsStandardOpaqueTransparentWhite) {
  TNewLayerValue v;
  v.Name = "レイヤー2";
  test::whenModal<TFormNewLayer>([](TFormNewLayer& f) {
    EXPECT_EQ(f.CmbDrawMode->count(), 22);
    EXPECT_EQ(f.EdtLayerName->text(), QString::fromUtf8("レイヤー2"));
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowNewLayerDialog(v));
  EXPECT_EQ(v.Name, "レイヤー2");
  EXPECT_EQ(v.LayerMode, LM_STD);
  EXPECT_EQ(v.Opaque, 255);
  EXPECT_EQ(v.Color, 0x00FFFFFFu);

  test::whenModal<TFormNewLayer>([](TFormNewLayer& f) {
    f.CmbDrawMode->setCurrentIndex(modeRow(bmMultiple));
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowNewLayerDialog(v));
  // Multiply was selected before Cancel, so the mode from the earlier OK must still be there.
  EXPECT_EQ(v.LayerMode, LM_STD);
}

TEST_F(LayerDialogs, TheModesNeutralColourIsMarkedAndChosen) {
  struct Case {
    TBlendMode mode;
    int selected;
    int marked;  // -1: no entry marked
  };
  // Multiply and the modes without a neutral colour both select entry 0, and just the mark tells
  // them apart. Hue follows overlay on purpose of order: the selection has to come back from 2 to
  // 0.
  const Case cases[] = {{bmScreen, 1, 1}, {bmMultiple, 0, 0},    {bmOverlay, 2, 2},
                        {bmHue, 0, -1},   {bmVividlight, 0, -1}, {bmStandard, 0, -1}};
  // One form serves all cases, so a mark left over from the previous mode would be noticed.
  TFormNewLayer f;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    f.CmbDrawMode->setCurrentIndex(modeRow(c.mode));
    EXPECT_EQ(f.ChosenMode(), blendModeToLayerMode(c.mode));
    EXPECT_EQ(f.CmbColor->currentIndex(), c.selected);
    for (int i = 0; i < 3; ++i) {
      const QString plain = TFormNewLayer::GetInitialColorName(i);
      EXPECT_EQ(f.CmbColor->itemText(i),
                i == c.marked ? plain + QString::fromUtf8("( 中性色 )") : plain);
    }
  }
  f.CmbDrawMode->setCurrentIndex(modeRow(bmScreen));
  EXPECT_EQ(f.CmbColor->currentText(), QString::fromUtf8("黒( 中性色 )"));
  // The colours are numbered 0 to 2; an index past them gives an empty name.
  EXPECT_EQ(TFormNewLayer::GetInitialColorName(3), QString());
}

TEST_F(LayerDialogs, OpacityAndColour) {
  TFormNewLayer f;
  type(f.EdtOpaque, "50");
  // 50 percent of 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(f.ChosenOpacity(), 128);
  EXPECT_FLOAT_EQ(f.TrackOpaque->GetPosition(), 0.5f);
  type(f.EdtOpaque, "0");
  EXPECT_EQ(f.ChosenOpacity(), 0);
  // A drag on the track bar sets the number.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QRect r = f.TrackOpaque->rect();
  // The drag starts at a quarter of the width and ends on the last pixel, which must count as the
  // full 100 percent.
  const QPoint from(r.width() / 4, r.height() / 2), to(r.width() - 1, r.height() / 2);
  QTest::mousePress(f.TrackOpaque, Qt::LeftButton, {}, from);
  // The move names no button as its cause but the left one as held, which is how Qt describes a
  // drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), f.TrackOpaque->mapToGlobal(QPointF(to)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f.TrackOpaque, &move);
  QTest::mouseRelease(f.TrackOpaque, Qt::LeftButton, {}, to);
  EXPECT_EQ(f.ChosenOpacity(), 255);
  EXPECT_EQ(f.EdtOpaque->text(), "100");
  f.CmbColor->setCurrentIndex(1);
  f.ChkTransparent->setChecked(false);
  // With the transparent box off, alpha becomes 0xFF over the chosen colour: entry 1 is black,
  // entry 2 mid grey.
  EXPECT_EQ(f.ChosenColor(), 0xFF000000u);
  f.CmbColor->setCurrentIndex(2);
  EXPECT_EQ(f.ChosenColor(), 0xFF7F7F7Fu);
}

TEST_F(LayerDialogs, SelectionAmount) {
  struct Case {
    Integer in;
    const char* typed;  // nullptr: OK at once
    Integer out;
  };
  // 40 is cut to the limit of 32 even without typing, 7.5 rounds up to 8, and 3 comes back
  // unchanged.
  const Case cases[] = {{40, nullptr, 32}, {1, "7.5", 8}, {3, nullptr, 3}};
  for (const Case& c : cases) {
    Integer n = c.in;
    QString caption;
    // Capturing locals by reference works because the callback runs while the Show call below is
    // still blocking.
    test::whenModal<TFormSelExt>([&c, &caption](TFormSelExt& f) {
      caption = f.windowTitle();
      if (c.typed != nullptr) type(f.EdtValue, c.typed);
      f.ButtonOK->click();
    });
    ASSERT_TRUE(ShowSelectContractDialog(n, "選択範囲の縮小"));
    EXPECT_EQ(n, c.out);
    EXPECT_EQ(caption, QString::fromUtf8("選択範囲の縮小"));
  }
  Integer n = 5;
  test::whenModal<TFormSelExt>([](TFormSelExt& f) {
    type(f.EdtValue, "9");
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowSelectExpandDialog(n, "選択範囲の拡張"));
  EXPECT_EQ(n, 5);
}

TEST_F(LayerDialogs, Screens) {
  // The palette is set before the forms are built, so both are drawn with the same colours as the
  // stored pictures.
  test::uiApp().setPalette(test::fixedPalette());
  TFormNewLayer f;
  f.EdtLayerName->setText(QString::fromUtf8("レイヤー2"));
  f.CmbDrawMode->setCurrentIndex(modeRow(bmScreen));
  type(f.EdtOpaque, "60");
  // With the focus on OK, no blinking text cursor can get into the picture.
  f.ButtonOK->setFocus();
  f.show();
  // The picture is taken once the window is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  test::keepShot(f, "new_layer_screen");
  test::expectGolden(f.grab().toImage(), "new_layer_screen.png");
  TFormSelExt s;
  s.setWindowTitle(QString::fromUtf8("選択範囲の拡張"));
  type(s.EdtValue, "8");
  s.ButtonOK->setFocus();
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  test::keepShot(s, "select_expand");
  test::expectGolden(s.grab().toImage(), "select_expand.png");
}

}  // namespace
}  // namespace vg::dialogs
