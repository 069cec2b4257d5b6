// The polar, twirl, wave, tiles, mosaic and chromatic aberration dialogs headless: their
// records from the controls, the phase dial wrapping, the third tile colour, the palette's
// colours, the chromatic modes, a typed size previewing after the pause, and cancels that leave
// the layer as it was. With VG_DIALOG_SHOTS set, screenshots go there as PNG files.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <functional>

#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterHost.h"
#include "filters/geometricFilters.h"
#include "filterui/chromaticDialog.h"
#include "filterui/filterForm.h"
#include "filterui/geometricDialogs.h"
#include "ui/colorCell.h"
#include "ui/colorValue.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

// Each test puts a dialog form over a small test document, sets its controls as a user would, then
// checks the parameter record, the pixels or the log. Command tests go through the show hook,
// where a lambda acts as the user and its return value is the dialog's result; the others attach a
// form straight to a core. A fake clock and a run counter, both file globals, let tests decide
// when a delayed preview fires and count kernel runs. Screenshots are a side branch that shows the
// widget only when the variable is set, so tests that click or type call show() themselves.
void geoShot(QWidget& w, const char* name) {
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Moves only through geoDlgStep, and counts for the dialogs only while a test has installed
// geoDlgNow as time source.
Cardinal gGeoDlgNow = 1000;
Cardinal geoDlgNow() { return gGeoDlgNow; }
// Shared by both counting kernels and not reset by the fixture, so a test zeroes it just before
// the action it measures.
Integer gGeoDlgRuns = 0;
// Passes the real kernel's result through, so previews draw real pixels while being counted.
bool geoDlgCountingMosaic(sFlt4Params* p, const void* obj, Integer len) {
  ++gGeoDlgRuns;
  return kernelMosaic4(p, obj, len);
}
bool geoDlgCountingChromatic(sFlt4Params* p, const void* obj, Integer len) {
  ++gGeoDlgRuns;
  return kernelChromaticAberration(p, obj, len);
}
// Advances in 10 ms steps and runs due timers after each, so a timer fires near its own time
// instead of after one big jump. A span that is no multiple of 10 rounds up: 25 gives three steps,
// 30 ms.
void geoDlgStep(Integer ms) {
  for (Integer i = 0; i < ms; i += 10) {
    gGeoDlgNow += 10;
    ui::runDueTimers();
  }
}

// Clears the hooks and the last filter around each test. The last-used records, filter host and
// time source are not covered; tests that change them put them back themselves.
class GeometricDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    uiApp();
    filterui::installFilterDialogs();
    resetLastFilter();
  }
  void TearDown() override {
    // The hook's lambda captures test locals by reference, so it must not outlive the test.
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    resetLastFilter();
  }
};

TEST_F(GeometricDialogs, CancelLeavesTheLayerUnrecorded) {
  using Command = bool (*)(IFilterWindow*, TFlowImage*, Integer, bool);
  const Command commands[] = {&filterPolar, &filterTwist,   &filterWave,
                              &filterTile,  &filterMosaic4, &filterChromaticAberration};
  for (Command c : commands) {
    // A new document per command, so one command's change cannot show up in the next one's
    // comparison.
    FilterDoc doc;
    FakeFilterWindow win(doc.paper.get());
    const auto before = doc.pixels();
    Integer shown = 0;
    filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
      ++shown;
      // With the preview on, the comparison below also covers taking a preview back.
      f.SetPreviewOn(true);
      f.FormShow();
      return int(QDialog::Rejected);
    });
    EXPECT_FALSE(c(&win, doc.flow(), 0, false));
    // Shows that the false result came from the rejected dialog, not from a command that gave up
    // before opening it.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(sameImage(*doc.pixels(), *before));
    EXPECT_TRUE(doc.log().empty());
    EXPECT_EQ(doc.undoCount(), 0);
  }
}

TEST_F(GeometricDialogs, PolarRecordsModeAndLock) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  // Set before the command runs, because the form takes the lock into b1 as it opens.
  doc.layer()->setMaskProtected(true);
  const sFltObj2 saved = gLastPolar;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormPolarCoordinates4&>(f);
    EXPECT_TRUE(form.RadRect->isChecked());
    EXPECT_EQ(form.FCurParam.data0.b1, 1);
    geoShot(form, "polar");
    form.show();
    QTest::mouseClick(form.RadPolar, Qt::LeftButton, {}, QPoint(6, form.RadPolar->height() / 2));
    EXPECT_EQ(form.FCurParam.data0.b0, 1);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterPolar(&win, doc.flow(), 0, false));
  EXPECT_EQ(gLastPolar.data0.b0, 1);
  ASSERT_FALSE(doc.log().empty());
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(doc.log().back().rfind("filter 33/98", 0), 0u) << doc.log().back();
  gLastPolar = saved;
}

TEST_F(GeometricDialogs, TwirlAndWaveRecordsAndThePhaseWraps) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelTwist, false);
  {
    // The inner scope destroys this form before the wave form attaches to the same core.
    filterui::TFormTwirl4 form;
    ASSERT_TRUE(form.Attach(&win, &core));
    EXPECT_EQ(form.FCurParam.data0.s0, 50);
    EXPECT_EQ(form.FCurParam.data0.b2, 1);
    form.RowA->num->SetValue(-120.4f);
    // The record holds whole degrees: -120.4 is stored as -120.
    EXPECT_EQ(form.FCurParam.data0.s0, -120);
    geoShot(form, "twirl");
  }
  filterui::TFormWave4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  // Four bytes packed low to high, b0 = 1, b1 = 1, b2 = 10, b3 = 10, which makes 168427777.
  EXPECT_EQ(form.FCurParam.data0.all, 1 | 1 << 8 | 10 << 16 | 10 << 24);
  EXPECT_EQ(form.FCurParam.data1._float, 0.0f);
  geoShot(form, "wave");
  form.show();
  QApplication::processEvents();
  // Typed past 180 the phase wraps into -180..180.
  form.RowA->edit->setFocus();
  form.RowA->edit->selectAll();
  QTest::keyClicks(form.RowA->edit, "200");
  QTest::keyClick(form.RowA->edit, Qt::Key_Return);
  EXPECT_FLOAT_EQ(form.RowA->num->Value(), -160.0f);
  // The control works in degrees and the record in radians: 200 - 360 = -160 degrees, about
  // -2.7925.
  EXPECT_FLOAT_EQ(form.FCurParam.data1._float, Single(-160.0 * 3.14159265358979323846 / 180));
  // A drag around the dial from the bottom over the left: the value stays within the range.
  ui::TGraphicTrackbar* dial = form.RowA->track;
  // The 3 pixel insets keep both points inside the widget.
  const QPoint bottom(dial->width() / 2, dial->height() - 3), left(3, dial->height() / 2);
  QTest::mousePress(dial, Qt::LeftButton, {}, bottom);
  QTest::mouseMove(dial, left);
  QTest::mouseRelease(dial, Qt::LeftButton, {}, left);
  EXPECT_GE(form.RowA->num->Value(), -180.0f);
  EXPECT_LE(form.RowA->num->Value(), 180.0f);
  // The factor is 180 / pi. Turning the record back into degrees checks that it followed the drag,
  // wherever the dial ended.
  EXPECT_FLOAT_EQ(Single(form.FCurParam.data1._float * 57.29577951308232), form.RowA->num->Value());
  form.RowH->num->SetValue(7);
  form.RowE->num->SetValue(33);
  EXPECT_EQ(form.FCurParam.data0.b0, 7);
  EXPECT_EQ(form.FCurParam.data0.b3, 33);
}

// The top byte is zero, so the 0xFF the test finds there must come from the form's opacity, not
// from the palette.
Cardinal geoForeground() { return 0x00123456u; }
Cardinal geoBackground() { return 0x00ABCDEFu; }

TEST_F(GeometricDialogs, TilesOpenInThePaletteColoursAndTheThirdColourFollowsItsBox) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  // Must come before Attach, which reads the palette colours into the record.
  const SFilterHost old = setFilterHost({nullptr, &geoForeground, &geoBackground});
  const sFltObj4 saved = gLastTile;
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelTile, false);
  filterui::TFormTiles4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  EXPECT_EQ(Cardinal(form.FCurParam.data1.all), 0xFF123456u);
  EXPECT_EQ(Cardinal(form.FCurParam.data2.all), 0xFFABCDEFu);
  EXPECT_EQ(form.FCurParam.data0.b0, 1);
  EXPECT_EQ(form.FCurParam.data0.w1, 32);
  EXPECT_FALSE(form.Color3->isEnabled());
  form.show();
  QApplication::processEvents();
  QTest::mouseClick(form.Chk3, Qt::LeftButton, {}, QPoint(6, form.Chk3->height() / 2));
  EXPECT_TRUE(form.Chk3->isChecked());
  EXPECT_TRUE(form.Color3->isEnabled());
  EXPECT_TRUE(form.RowO3->edit->isEnabled());
  EXPECT_EQ(form.FCurParam.data0.b1, 1);
  geoShot(form, "tiles");
  form.RowO2->num->SetValue(50);
  // Opacity sits in the top byte: 50 % of 255 is 127.5, rounded up to 128.
  EXPECT_EQ(Cardinal(form.FCurParam.data2.all) >> 24, 128u);
  QTest::mouseClick(form.RadT, Qt::LeftButton, {}, QPoint(6, form.RadT->height() / 2));
  EXPECT_EQ(form.FCurParam.data0.b0, 0);
  setFilterHost(old);
  gLastTile = saved;
}

TEST_F(GeometricDialogs, TypedMosaicSizePreviewsAfterThePause) {
  const ui::TimeSource old = ui::setTimeSource(&geoDlgNow);
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &geoDlgCountingMosaic, true);
  filterui::TFormMosaic4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  EXPECT_EQ(form.FCurParam.data0.all, 16);
  form.SetPreviewOn(true);
  form.show();
  // Lets any preview still pending from opening run out, so the count starts from a quiet form.
  geoDlgStep(300);
  gGeoDlgRuns = 0;
  form.RowL->edit->setFocus();
  form.RowL->edit->selectAll();
  QTest::keyClicks(form.RowL->edit, "5");
  QTest::keyClick(form.RowL->edit, Qt::Key_Return);
  EXPECT_EQ(form.FCurParam.data0.all, 5);
  // The record changes at once, but the clock has not moved, so the preview timer cannot be due
  // yet.
  EXPECT_EQ(gGeoDlgRuns, 0);
  geoDlgStep(300);
  // Exactly one run: the typed key and Return together lead to a single preview.
  EXPECT_EQ(gGeoDlgRuns, 1);
  geoShot(form, "mosaic");
  EXPECT_FALSE(sameImage(*doc.pixels(), *before));
  core.Revert(true);
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  ui::setTimeSource(old);
}

TEST_F(GeometricDialogs, ChromaticModesPreviewOnceAndRepeatTakesTheDetailedValues) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const sFltObj6 saved = gLastChromatic;
  // The dialog's own state is kept apart from gLastChromatic, so both are saved and restored.
  const filterui::SChromaticDialogState savedState = filterui::chromaticDialogState();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &geoDlgCountingChromatic, true);
  {
    filterui::TFormChromaticAberration form;
    ASSERT_TRUE(form.Attach(&win, &core));
    form.SetPreviewOn(true);
    EXPECT_EQ(form.Panels->currentWidget(), form.PanelEasy);
    EXPECT_EQ(form.FCurParam.data0.all, 5);
    EXPECT_EQ(form.FCurParam.data5.all, -5);
    geoShot(form, "chromaticEasy");
    // Easy H moves red and, mirrored, blue; green stays.
    form.RowH->num->SetValue(12);
    EXPECT_FLOAT_EQ(form.RowHR->num->Value(), 12);
    EXPECT_FLOAT_EQ(form.RowHB->num->Value(), -12);
    EXPECT_EQ(form.FCurParam.data4.all, -12);
    gGeoDlgRuns = 0;
    form.CmbMode->setCurrentIndex(1);
    EXPECT_EQ(form.Panels->currentWidget(), form.PanelDetail);
    // Changing the mode previews at once, without waiting for a timer, and only once although the
    // whole panel changes.
    EXPECT_EQ(gGeoDlgRuns, 1);
    geoShot(form, "chromaticDetail");
    form.RowVG->num->SetValue(-3);
    EXPECT_EQ(form.FCurParam.data3.all, -3);
    // Called by hand because no command runs here to accept the dialog.
    form.StoreLastUsed();
    core.Revert(true);
  }
  EXPECT_EQ(filterui::chromaticDialogState().mode, 1);
  sFltObj6 r;
  ASSERT_TRUE(lastChromaticAberrationParam(r));
  // 12 and -12 were set in the easy mode and -3 in the detailed one, so the repeat values combine
  // both.
  EXPECT_EQ(r.data0.all, 12);
  EXPECT_EQ(r.data3.all, -3);
  EXPECT_EQ(r.data4.all, -12);
  // The next dialog opens in the detailed mode.
  filterui::TFormChromaticAberration again;
  // This form is never attached: the constructor alone picks the panel from the stored state.
  EXPECT_EQ(again.Panels->currentWidget(), again.PanelDetail);
  gLastChromatic = saved;
  filterui::chromaticDialogState() = savedState;
}

}  // namespace
}  // namespace vg::test
