// The palette's small dialogs: the new-ruler dialog (kinds in list order, opacity rounded to
// the nearest byte with ties to even, the values handed back on Cancel too, field and slider in
// step), the navigator size dialog (16..256 clamped, rounded on OK, untouched on Cancel) and the
// log-count dialog (0..50), each through the runner the palette calls; their pictures as goldens.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "dialogs/dlgForce.h"
#include "dialogs/dlgLogCount.h"
#include "dialogs/dlgNewRuler.h"
#include "dialogs/paletteDialogRunners.h"
#include "modalDriver.h"
#include "rulers/rulerData.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

class PaletteDialogs : public ::testing::Test {
 protected:
  // The sliders' thumb pictures are made with the theme's colours when the appearance manager
  // is made: the suite draws in the fixed theme whatever ran before, and puts it back after.
  static void SetUpTestSuite() {
    test::uiApp().setPalette(test::fixedPalette());
    theme() = std::make_unique<test::FixedTheme>();
  }
  static void TearDownTestSuite() { theme().reset(); }
  static std::unique_ptr<test::FixedTheme>& theme() {
    static std::unique_ptr<test::FixedTheme> t;
    return t;
  }
};

TEST_F(PaletteDialogs, NewRulerOpacityRoundsToTheNearestByteWithTiesToEven) {
  const std::pair<Single, Byte> cases[] = {{50, 128},  {30, 76}, {60, 153}, {1, 3},
                                           {100, 255}, {10, 26}, {70, 178}};
  for (const auto& [percent, byte] : cases) EXPECT_EQ(NewRulerOpacity(percent), byte) << percent;
}

TEST_F(PaletteDialogs, NewRulerKindsInListOrder) {
  const Integer kinds[] = {typeRulerParallel, typeRulerRadiation, typeRulerCircle,
                           typeRulerPersOne,  typeRulerPersTwo,   typeRulerPersThree};
  TFormNewRuler f;
  ASSERT_EQ(f.TypeComboBox->count(), 6);
  for (Integer i = 0; i < 6; ++i) {
    EXPECT_EQ(TFormNewRuler::getRulerType(i), kinds[i]);
    const std::u16string_view n = getRulerTypeName(kinds[i]);
    EXPECT_EQ(f.TypeComboBox->itemText(i), QString::fromUtf16(n.data(), qsizetype(n.size())));
  }
  EXPECT_EQ(TFormNewRuler::getRulerType(6), typeRulerUnknown);
  EXPECT_EQ(TFormNewRuler::getRulerType(-1), typeRulerUnknown);
  EXPECT_EQ(f.TypeComboBox->currentIndex(), 0);
  EXPECT_FLOAT_EQ(f.OpaqueNumManager.Value(), 60);
  EXPECT_FLOAT_EQ(f.FOpaqueTrackBar->GetPosition(), 0.6f);
}

TEST_F(PaletteDialogs, NewRulerHandsBackTheTypedValuesOnOkAndOnCancel) {
  installPaletteDialogs();
  test::whenModal<TFormNewRuler>([](TFormNewRuler& f) {
    EXPECT_EQ(f.NameEdit->text(), QString::fromUtf8("定規3"));
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("新規定規"));
    EXPECT_EQ(f.size(), QSize(384, 101));
    f.NameEdit->setText(QString::fromUtf8("床"));
    f.TypeComboBox->setCurrentIndex(4);
    test::typeInto(f.OpaqueEdit, "50");
    QTest::keyClick(f.OpaqueEdit, Qt::Key_Return);  // Enter commits the field and is OK
    if (f.isVisible()) f.OkButton->click();
  });
  SNewRulerParam p;
  ASSERT_EQ(vg::execNewRulerDialog(p, u"定規3"), kPaletteDialogOK);
  EXPECT_EQ(p.name, u"床");
  EXPECT_EQ(p.rulerType, typeRulerPersTwo);
  EXPECT_EQ(p.opaque, 128);

  // Cancel still fills the values from the controls; the slider moved the number.
  test::whenModal<TFormNewRuler>([](TFormNewRuler& f) {
    f.TypeComboBox->setCurrentIndex(2);
    f.FOpaqueTrackBar->SetPosition(0.3f);
    EXPECT_FLOAT_EQ(f.OpaqueNumManager.Value(), 30);
    EXPECT_EQ(f.OpaqueEdit->text(), QStringLiteral("30"));
    f.CancelButton->click();
  });
  SNewRulerParam q;
  EXPECT_NE(vg::execNewRulerDialog(q, u"定規4"), kPaletteDialogOK);
  EXPECT_EQ(q.name, u"定規4");
  EXPECT_EQ(q.rulerType, typeRulerCircle);
  EXPECT_EQ(q.opaque, 76);
}

TEST_F(PaletteDialogs, NewRulerScreen) {
  TFormNewRuler f;
  f.NameEdit->setText(QString::fromUtf8("定規3"));
  f.TypeComboBox->setCurrentIndex(3);
  test::typeInto(f.OpaqueEdit, "45");
  f.OkButton->setFocus();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_FLOAT_EQ(f.FOpaqueTrackBar->GetPosition(), 0.45f);
  test::expectGolden(f.grab().toImage(), "new_ruler.png");
}

TEST_F(PaletteDialogs, ForceSizeClampsShowsAndRoundsBack) {
  installPaletteDialogs();
  struct Case {
    Integer w, h;  // stored
    Integer shownW, shownH;
  };
  for (const Case& c : {Case{300, 8, 256, 16}, Case{100, 40, 100, 40}}) {
    test::whenModal<TFormForce>([c](TFormForce& f) {
      EXPECT_EQ(f.NumWidth.Value(), c.shownW);
      EXPECT_EQ(f.NumHeight.Value(), c.shownH);
      EXPECT_FLOAT_EQ(f.TrkWidth->GetPosition(), (c.shownW - 16) / 240.0f);
      f.ButtonOK->click();
    });
    Integer w = c.w, h = c.h;
    ASSERT_TRUE(vg::execForceSizeDialog(w, h));
    EXPECT_EQ(w, c.shownW);
    EXPECT_EQ(h, c.shownH);
  }
  // The slider moves the number; Cancel leaves the size.
  test::whenModal<TFormForce>([](TFormForce& f) {
    f.TrkHeight->SetPosition(0.5f);
    EXPECT_FLOAT_EQ(f.NumHeight.Value(), 136);
    test::expectGolden(f.grab().toImage(), "force_size.png");
    f.ButtonCancel->click();
  });
  Integer w = 64, h = 64;
  EXPECT_FALSE(vg::execForceSizeDialog(w, h));
  EXPECT_EQ(h, 64);
  test::whenModal<TFormForce>([](TFormForce& f) {
    test::typeInto(f.EdtWidth, "99.6");
    f.ButtonOK->click();
  });
  ASSERT_TRUE(vg::execForceSizeDialog(w, h));
  EXPECT_EQ(w, 100);
}

TEST_F(PaletteDialogs, LogCountTakesZeroToFifty) {
  installPaletteDialogs();
  const std::pair<Integer, Integer> cases[] = {{0, 0}, {10, 10}, {50, 50}, {80, 50}};
  for (const auto& [stored, shown] : cases) {
    test::whenModal<TFormLogCount>([shown = shown](TFormLogCount& f) {
      EXPECT_EQ(f.NumValue.Value(), shown);
      EXPECT_EQ(f.windowTitle(), QString::fromUtf8("ログの表示数"));
      f.ButtonOK->click();
    });
    Integer n = stored;
    ASSERT_TRUE(vg::execLogCountDialog(n));
    EXPECT_EQ(n, shown);
  }
  test::whenModal<TFormLogCount>([](TFormLogCount& f) {
    // The picture shows the focused edit of the active dialog: wait for the activation, which
    // comes late in a loaded run.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    test::typeInto(f.EdtValue, "0");
    test::expectGolden(f.grab().toImage(), "log_count.png");
    f.ButtonCancel->click();
  });
  Integer n = 12;
  EXPECT_FALSE(vg::execLogCountDialog(n));
  EXPECT_EQ(n, 12);
}

}  // namespace
}  // namespace vg::dialogs
