// The replay export's settings dialog over a profile of the test's own: the animation group and
// the folder enabled by their boxes, numbers held in their ranges, Cancel leaving the profile,
// no Cancel when an event file opens it, and its pictures enabled and disabled.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/eventExportDialog.h"
#include "appTestSupport.h"
#include "dialogs/modalDriver.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// Checks the dialog at two levels. One test builds the form directly, fills it from the profile
// with SetValue and compares enabled states and pictures; the others go through
// ShowEventExportDialog, whose result tells OK from Cancel and which writes the profile on OK.
// Every test starts from the profile SetUp fills, with both export kinds on, so a single click on
// a box turns its option off.
class EventExportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    profile.ExportSerialImages = true;
    profile.ExportGIFAnimation = true;
    profile.ExportPath = QStringLiteral("/tmp/export");
    profile.ExportGIFWidth = 640;
    profile.ExportGIFHeight = 640;
    profile.AnimationLength = 15;
    profile.AnimationFPS = 8;
    profile.AnimationLoop = false;
    profile.ShowDialogOnOpenEvent = true;
  }
  CAppProfile profile;
};

TEST_F(EventExportDialogTest, TheBoxesEnableTheAnimationAndTheFolder) {
  // With the animation off, the serial images alone keep the folder enabled, so the next click on
  // their box leaves no export that needs it.
  profile.ExportGIFAnimation = false;
  TFormEventExport form;
  form.SetValue(profile);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.EdtLength->isEnabled());
  EXPECT_FALSE(form.ChkLoop->isEnabled());
  EXPECT_TRUE(form.EdtExportPath->isEnabled());
  form.ChkSerialImages->click();
  EXPECT_FALSE(form.EdtExportPath->isEnabled());
  EXPECT_FALSE(form.BtnExportPath->isEnabled());
  // Disabling the folder edit must not clear its text.
  EXPECT_EQ(form.EdtExportPath->text(), QStringLiteral("/tmp/export"));
  vg::test::expectGolden(form.grab().toImage(), "event_export_disabled.png");
  // Serial images are still off here, so the animation alone is enough to bring the folder back.
  form.ChkGIFAnimation->click();
  EXPECT_TRUE(form.EdtLength->isEnabled());
  EXPECT_TRUE(form.EdtExportPath->isEnabled());
  vg::test::expectGolden(form.grab().toImage(), "event_export_enabled.png");
}

TEST_F(EventExportDialogTest, NumbersAreHeldInTheirRangesAndStoredOnOk) {
  // The driver is set up before the dialog opens, because the call that shows it returns only once
  // it is closed.
  vg::test::whenModal<TFormEventExport>([](TFormEventExport& d) {
    EXPECT_TRUE(d.ButtonCancel->isVisible());
    // Length 500 comes back as 300, rate 0 as 1 and width 4 as 8, while height 720 is in range and
    // stays.
    vg::test::typeInto(d.EdtLength, "500");
    vg::test::typeInto(d.EdtFPS, "0");
    vg::test::typeInto(d.EdtWidth, "4");
    vg::test::typeInto(d.EdtHeight, "720");
    d.ChkLoop->click();
    d.ChkOpenDialog->click();
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  ASSERT_TRUE(ShowEventExportDialog(profile, false));
  EXPECT_EQ(profile.AnimationLength, 300);
  EXPECT_EQ(profile.AnimationFPS, 1);
  EXPECT_EQ(profile.ExportGIFWidth, 8);
  EXPECT_EQ(profile.ExportGIFHeight, 720);
  EXPECT_TRUE(profile.AnimationLoop);
  EXPECT_FALSE(profile.ShowDialogOnOpenEvent);
  EXPECT_EQ(profile.ExportPath, QStringLiteral("/tmp/export"));
}

TEST_F(EventExportDialogTest, CancelLeavesTheProfileAndAnEventFilesOpeningHasNoCancel) {
  const CAppProfile before = profile;
  vg::test::whenModal<TFormEventExport>([](TFormEventExport& d) {
    d.ChkSerialImages->click();
    vg::test::typeInto(d.EdtFPS, "20");
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(ShowEventExportDialog(profile, false));
  EXPECT_EQ(profile.ExportSerialImages, before.ExportSerialImages);
  EXPECT_EQ(profile.AnimationFPS, before.AnimationFPS);
  // Starts as true so that the last check fails if the driver never runs.
  bool cancelShown = true;
  vg::test::whenModal<TFormEventExport>([&cancelShown](TFormEventExport& d) {
    cancelShown = d.ButtonCancel->isVisible();
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowEventExportDialog(profile, true));
  EXPECT_FALSE(cancelShown);
}

}  // namespace
}  // namespace vg::app
