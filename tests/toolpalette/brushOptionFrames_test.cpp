// The brush option frames headless: the report protocol, the size row's curve, limits and
// formats, the rows and panels each paint mode shows, the stroke method buttons, the host's
// setParam and its collapsed panels kept in the profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <vector>

#include "profile/appProfile.h"
#include "toolpalette/options/brushOptionHost.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/imageButtons.h"
#include "ui/theme.h"
#include "ui/labelEdit.h"
#include "ui/uiTestApp.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

class BrushFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static QTemporaryDir dir;
    ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
    test::uiApp();
    // The fixed theme: the screenshots do not depend on what earlier tests drew with.
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    // Managers an earlier test made on demand drew their surfaces in another theme.
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  void SetUp() override {
    appProfile() = CAppProfile{};
    host = std::make_unique<TFrameOptBrushUtil>(nullptr);
    host->resize(210, 500);
    host->show();
    host->FOnChange = [this](const void* s) { reports.push_back(s); };
    host->init();
  }
  TFrameOptBrush& brush() { return *host->FrameOptBrush; }

  std::unique_ptr<TFrameOptBrushUtil> host;
  std::vector<const void*> reports;
};

TEST_F(BrushFrames, OneReportPerEditNoneForAnUnchangedValue) {
  SOptionRow& dens = brush().Density();
  // A typed or stepped value reports with the manager as the sender, the slider follows.
  dens.num->SetValue(40);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], dens.num.get());
  EXPECT_NEAR(dens.track->GetPosition(), (40.0f - 1) / 99, 1e-6);
  dens.num->SetValue(40);
  EXPECT_EQ(reports.size(), 1u);
  // A dragged slider reports with the slider as the sender, the manager follows.
  reports.clear();
  const QPoint at(dens.track->width() - 4, dens.track->height() / 2);
  QTest::mousePress(dens.track, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(dens.track, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], dens.track);
  EXPECT_GT(dens.num->Value(), 90);
  // A check box reports itself; Space never toggles it.
  reports.clear();
  QCheckBox* aa = host->FrameOptStroke->chkAntiAlias;
  const bool was = aa->isChecked();
  QTest::keyClick(aa, Qt::Key_Space);
  EXPECT_EQ(aa->isChecked(), was);
  EXPECT_TRUE(reports.empty());
  aa->click();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], aa);
}

TEST_F(BrushFrames, TheSizeRowsCurveLimitsAndFormats) {
  SOptionRow& size = brush().Size();
  brush().changeNumLimit(pmPencil6);
  EXPECT_FLOAT_EQ(size.num->ValueMax(), 1000);
  size.num->SetValue(300);
  EXPECT_NEAR(size.track->GetPosition() * 2, 1.4714f, 1e-4);
  size.num->SetValue(9.5f);
  EXPECT_EQ(size.edit->text(), QStringLiteral("9.5"));
  size.num->SetValue(10);
  EXPECT_EQ(size.edit->text(), QStringLiteral("10"));
  // Blur to pencil lifts the limit; back to a blur clamps the size.
  brush().changeNumLimit(pmBlur4);
  EXPECT_FLOAT_EQ(size.num->ValueMax(), 400);
  brush().changeNumLimit(pmPencil5);
  size.num->SetValue(800);
  EXPECT_FLOAT_EQ(size.num->Value(), 800);
  brush().changeNumLimit(pmBlur3);
  EXPECT_FLOAT_EQ(size.num->Value(), 400);
  EXPECT_FLOAT_EQ(size.track->GetPosition(), 1.0f);
}

TEST_F(BrushFrames, RowsAndPanelsByPaintMode) {
  TPaintParam water(pmWaterColor6);
  brush().initView(pmWaterColor6, water);
  EXPECT_TRUE(brush().Mixing().isVisible());
  EXPECT_TRUE(brush().EffectDistance().isVisible());
  EXPECT_FALSE(brush().BlurStrength().isVisible());
  EXPECT_EQ(brush().Spacing().track->y(), brush().EffectDistance().track->y() + 22);
  // Automatic spacing hides the spacing row; the frame ends below the last mode row.
  TPaintParam pencil(pmPencil6);
  pencil.FAutoSpace = true;
  brush().initView(pmPencil6, pencil);
  EXPECT_FALSE(brush().Spacing().isVisible());
  EXPECT_EQ(brush().getOptHeight(), brush().Density().bottom() + 10);
  pencil.FAutoSpace = false;
  brush().initView(pmPencil6, pencil);
  EXPECT_EQ(brush().getOptHeight(), brush().Spacing().bottom() + 10);
  // pmPencil3: no distribution frame, no anti-alias box, no stroke panel.
  TPaintParam old(pmPencil3);
  host->initView(pmPencil3, tskDrawLocus, old);
  EXPECT_TRUE(host->FrameOptDistribute->isHidden());
  EXPECT_TRUE(host->FrameOptStroke->chkAntiAlias->isHidden());
  EXPECT_TRUE(host->Panel(bopStroke)->isHidden());
  EXPECT_TRUE(host->Panel(bopDistribute)->isHidden());
  EXPECT_FALSE(host->Panel(bopGamma)->isHidden());
  host->initView(pmPencil4, tskDrawLocus, TPaintParam(pmPencil4));
  EXPECT_FALSE(host->Panel(bopStroke)->isHidden());
  EXPECT_TRUE(host->FrameOptStroke->SmoothLevel().track->isHidden());
  EXPECT_EQ(host->FrameOptStroke->chkAntiAlias->y(),
            host->FrameOptStroke->SmoothLevel().track->y());
}

TEST_F(BrushFrames, StrokeMethodButtons) {
  TFrameOptStrokeMethod& m = *host->FrameOptStrokeMethod;
  m.setSubmode(tskDrawCurve);
  EXPECT_EQ(m.getSubMode(), tskDrawCurve);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), m.Button(2));
  reports.clear();
  m.setSubmode(tskGradient);
  EXPECT_EQ(m.getSubMode(), 0);
  for (Integer i = 0; i < 7; ++i) EXPECT_FALSE(m.Button(i)->Down()) << i;
  EXPECT_TRUE(reports.empty());
}

TEST_F(BrushFrames, SetParamShowsTheSettingsAndIgnoresItsOwnChain) {
  TPaintParam p(pmWaterColor6);
  p.SetDiameter(36);
  p.FDensity = 0.5f;
  p.FEffect2 = 30;
  p.FPrsGamma = 2;
  p.FDigitize = true;
  Integer nested = 0;
  host->FrameOptBrush->SetOnChange([&](const void*) {
    ++nested;
    TPaintParam other(pmPencil6);
    host->setParam(other, false, false);  // from inside its own chain: nothing
  });
  host->setParam(p, false, false);
  EXPECT_GT(nested, 0);
  EXPECT_FLOAT_EQ(brush().Size().num->Value(), 36);
  EXPECT_FLOAT_EQ(brush().Density().num->Value(), 50);
  EXPECT_FLOAT_EQ(brush().Mixing().num->Value(), 30);
  EXPECT_FLOAT_EQ(host->FrameOptGamma->Gamma().num->Value(), 2);
  EXPECT_FALSE(host->FrameOptStroke->chkAntiAlias->isChecked());
}

// A wheel turn over the group while the drawing window lies under the pointer goes to the
// window; otherwise the group keeps it.
TEST_F(BrushFrames, TheWheelOverTheDrawingWindowGoesThere) {
  struct WheelCounter : QWidget {
    Integer wheels = 0;
    void wheelEvent(QWheelEvent* e) override {
      ++wheels;
      e->accept();
    }
  } canvas;
  bool overCanvas = true;
  host->SetWheelTarget([&](QPoint) -> QWidget* { return overCanvas ? &canvas : nullptr; });
  QWidget* viewport = host->Group()->viewport();
  const auto turn = [&] {
    QWheelEvent e(QPointF(5, 5), QPointF(viewport->mapToGlobal(QPoint(5, 5))), QPoint(),
                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
  };
  turn();
  EXPECT_EQ(canvas.wheels, 1);
  overCanvas = false;
  turn();
  EXPECT_EQ(canvas.wheels, 1);
}

TEST_F(BrushFrames, CollapsedPanelsStaySoInTheProfile) {
  TCategoryPanel* gamma = host->Panel(bopGamma);
  EXPECT_FALSE(gamma->Collapsed());
  gamma->Header()->click();
  EXPECT_TRUE(gamma->Collapsed());
  EXPECT_TRUE(appProfile().OptGammaCollapsed);
  // The next run starts with it collapsed.
  host = std::make_unique<TFrameOptBrushUtil>(nullptr);
  EXPECT_TRUE(host->Panel(bopGamma)->Collapsed());
  EXPECT_FALSE(host->Panel(bopBrush)->Collapsed());
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// The host for three brushes, against pictures checked once by eye.
TEST_F(BrushFrames, ScreenshotsOfTheHost) {
  const std::pair<TPaintMode, const char*> shots[] = {{pmPencil6, "brush_host_pencil6.png"},
                                                      {pmWaterColor6, "brush_host_watercolor6.png"},
                                                      {pmBlur4, "brush_host_blur4.png"}};
  for (const auto& [pm, golden] : shots) {
    TPaintParam p(pm);
    host->initView(pm, tskDrawLocus, p);
    host->setParam(p, true, true);
    const QImage img = host->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 210);
    test::expectGolden(img, golden);
  }
}

}  // namespace
}  // namespace vg
