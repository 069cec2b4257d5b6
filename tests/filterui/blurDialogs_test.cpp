// The blur, sharpen, median, motion, zoom, custom and emboss dialogs headless: their records
// from the controls, the values each opens with against the repeat command's, the dial, the
// position pad and typed numbers driving the controls, the delayed preview and a cancel that
// leaves the layer as it was. With VG_DIALOG_SHOTS set, screenshots go there as PNG files.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filterui/blurDialogs.h"
#include "filterui/filterForm.h"
#include "filterui/matrixDialogs.h"
#include "filterui/motionDialogs.h"
#include "filterui/trackArea.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

// Drives the filter dialogs without a user. Most tests install a show hook that gets the form in
// place of a modal run, sets its controls and returns accept or reject, so a filter command runs
// from opening to result in one call; others attach a form to a core and work its controls
// directly. Results are read from the last-used records, the log, the undo count and the layer.
// Those records are shared, so tests save and restore them, and one test also swaps in a clock
// moved by hand. Pictures are written when the environment variable names a folder.
void blurShot(QWidget& w, const char* name) {
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Time in milliseconds as the delayed preview sees it; it stands still until a test moves it.
Cardinal gBlurDlgNow = 1000;
Cardinal blurDlgNow() { return gBlurDlgNow; }
Integer gBlurDlgCanvasRuns = 0;
CBlockVMTC* gBlurDlgLayer = nullptr;
// Stands in for kernelGauss and forwards to it, counting a run when its layerTC is the watched
// layer image; runs on other images go uncounted.
bool blurDlgCountingGauss(sFlt4Params* p, const void* obj, Integer len) {
  if (p->layerTC == gBlurDlgLayer) ++gBlurDlgCanvasRuns;
  return kernelGauss(p, obj, len);
}

class BlurDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object has to exist before widgets are built, so it comes first.
    uiApp();
    filterui::installFilterDialogs();
    resetLastFilter();
  }
  void TearDown() override {
    // The hooks capture locals of the test by reference, so one left installed would point at dead
    // variables in the next test.
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    resetLastFilter();
  }
};

TEST_F(BlurDialogs, SharpenOpensAtItsDefaultWhileRepeatAppliesTheLastOk) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const sFltObj2 saved = gLastSharpCustom4;
  std::vector<Single> opened;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormSharpenCustom4&>(f);
    // Noted before the value is changed, so opened holds what the dialog offered. The cast to a
    // reference throws if the command opens a different form.
    opened.push_back(form.RowA->num->Value());
    form.RowA->num->SetValue(0.8f);
    blurShot(form, "sharpenCustom");
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterSharpCustom4(&win, doc.flow(), 0, false));
  ASSERT_TRUE(filterSharpCustom4(&win, doc.flow(), 0, false));
  // The second opening shows 0.3 again although the first was accepted with 0.8; the accepted
  // value lives on in the record that repeat uses.
  EXPECT_EQ(opened, (std::vector<Single>{0.3f, 0.3f}));
  EXPECT_EQ(gLastSharpCustom4.data0._float, 0.8f);
  sFltObj2 r;
  ASSERT_TRUE(lastSharpCustom4Param(r));
  EXPECT_EQ(r.data0._float, 0.8f);
  gLastSharpCustom4 = saved;
}

TEST_F(BlurDialogs, GaussianReopensWithTheLastRadiusAndCancelChangesNothing) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const sFltObj2 saved = gLastGauss;
  const auto before = doc.pixels();
  std::vector<Single> opened;
  Integer answer = QDialog::Rejected;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormGaussianBlur4&>(f);
    opened.push_back(form.RowA->num->Value());
    form.RowA->num->SetValue(2.4f);
    form.FormShow();
    return int(answer);
  });
  // Cancel: the layer byte for byte, nothing recorded, no undo.
  EXPECT_FALSE(filterGauss(&win, doc.flow(), 0, false));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
  answer = QDialog::Accepted;
  ASSERT_TRUE(filterGauss(&win, doc.flow(), 0, false));
  ASSERT_TRUE(filterGauss(&win, doc.flow(), 0, false));
  // Three openings: the cancelled 2.4 was not kept, so the second still shows 1.0, and the value
  // accepted there appears in the third.
  EXPECT_EQ(opened, (std::vector<Single>{1.0f, 1.0f, 2.4f}));
  doc.log().clear();
  ASSERT_TRUE(repeatLastFilter(&win, doc.flow(), 0, true));
  ASSERT_EQ(doc.log().size(), 1u);
  Integer bits;
  const Single v = 2.4f;
  std::memcpy(&bits, &v, 4);
  // The log writes the float as the decimal value of its bits; 2.4f is 0x4019999A, or 1075419546.
  EXPECT_NE(doc.log()[0].find(std::to_string(bits)), std::string::npos) << doc.log()[0];
  gLastGauss = saved;
}

TEST_F(BlurDialogs, TypedRadiusPreviewsOnceAfterThePause) {
  const ui::TimeSource old = ui::setTimeSource(&blurDlgNow);
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  gBlurDlgLayer = doc.layer()->Image();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &blurDlgCountingGauss, true);
  filterui::TFormGaussianBlur4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.SetPreviewOn(true);
  form.show();
  // Moves the clock in steps of 10 ms and runs the due timers after each, so a delay ends near its
  // proper time instead of in one jump.
  auto step = [](Integer ms) {
    for (Integer i = 0; i < ms; i += 10) {
      gBlurDlgNow += 10;
      ui::runDueTimers();
    }
  };
  // Lets the preview started by opening the form finish before the counter is cleared; otherwise
  // its runs would be counted as the typed value's.
  step(300);
  gBlurDlgCanvasRuns = 0;
  form.RowA->edit->setFocus();
  form.RowA->edit->selectAll();
  QTest::keyClicks(form.RowA->edit, "3");
  QTest::keyClick(form.RowA->edit, Qt::Key_Return);
  EXPECT_FLOAT_EQ(form.RowA->num->Value(), 3.0f);
  // The number changes at once, but the kernel has not run yet, nor has it 50 ms later: the
  // preview waits for a pause in the input.
  EXPECT_EQ(gBlurDlgCanvasRuns, 0);
  step(50);
  EXPECT_EQ(gBlurDlgCanvasRuns, 0);
  // One update: the kernel over the frame's excerpt and over the canvas.
  step(300);
  EXPECT_EQ(gBlurDlgCanvasRuns, 2);
  step(300);
  // Still two after another 300 ms, so the update does not repeat itself.
  EXPECT_EQ(gBlurDlgCanvasRuns, 2);
  EXPECT_FALSE(sameImage(*doc.pixels(), *before));
  // Undoes the preview, which had changed the real layer.
  core.Revert(true);
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  ui::setTimeSource(old);
}

TEST_F(BlurDialogs, MedianRecordCarriesTheLock) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  doc.layer()->setMaskProtected(true);
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelMedian4, true);
  filterui::TFormMedian4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  EXPECT_EQ(form.FCurParam.data0.b0, 8);
  // b1 is 1 because the layer's alpha was locked before the form was attached; b0 holds the
  // radius, 8 at first.
  EXPECT_EQ(form.FCurParam.data0.b1, 1);
  form.RowL->num->SetValue(3.4f);
  // The record stores whole pixels: 3.4 becomes 3.
  EXPECT_EQ(form.FCurParam.data0.b0, 3);
  blurShot(form, "median");
}

TEST_F(BlurDialogs, MotionDialDragSetsTheAngleAndRepeatKeepsIt) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const sFltObj2 saved = gLastBlurMove4;
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelBlurMove4, true);
  {
    // The inner scope destroys this form before the command below opens one of its own.
    filterui::TFormMotionBlur4 form;
    ASSERT_TRUE(form.Attach(&win, &core));
    EXPECT_EQ(form.FCurParam.data0.b1, 2);
    EXPECT_FLOAT_EQ(form.RowA->track->GetPosition(), 0.5f);
    form.show();
    QApplication::processEvents();
    // A press on the dial's right edge turns it a quarter from the top, clockwise.
    ui::TGraphicTrackbar* dial = form.RowA->track;
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(dial->width() - 3, dial->height() / 2));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(dial->width() - 3, dial->height() / 2));
    EXPECT_NE(form.FCurParam.data0.s1, 0);
    EXPECT_FLOAT_EQ(Single(form.FCurParam.data0.s1), form.RowA->num->Value());
    blurShot(form, "motionBlur");
  }
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormMotionBlur4&>(f);
    form.RowA->num->SetValue(-45);
    form.RowM->num->SetValue(20);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterBlurMove4(&win, doc.flow(), 0, false));
  doc.log().clear();
  ASSERT_TRUE(repeatLastFilter(&win, doc.flow(), 0, true));
  sFltObj2 r;
  ASSERT_TRUE(lastBlurMove4Param(r));
  // Distance and angle share the first word: the distance is a byte at the bottom, the angle a
  // signed 16-bit value, so -45 survives.
  EXPECT_EQ(r.data0.b0, 20);
  EXPECT_EQ(r.data0.s1, -45);
  EXPECT_EQ(doc.log().back().rfind("filter 33/4 0 ", 0), 0u) << doc.log().back();
  gLastBlurMove4 = saved;
}

TEST_F(BlurDialogs, ZoomPadDragMovesTheCentre) {
  FilterDoc doc;
  doc.selection(0, 0, 40, 30, 255);
  doc.bind();
  FakeFilterWindow win(doc.paper.get());
  const sFltObj2 saved = gLastBlurZoom;
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelBlurZoom, true);
  filterui::TFormRadialBlur4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  // The offsets reach half the selection each way: 40 x 30 gives -20 to 20 across and -15 to 15
  // down.
  EXPECT_FLOAT_EQ(form.NumL->ValueMin(), -20);
  EXPECT_FLOAT_EQ(form.NumT->ValueMax(), 15);
  EXPECT_EQ(gLastBlurZoomWidth, 40);
  form.show();
  QApplication::processEvents();
  filterui::TTrackArea* pad = form.TrackLT;
  // (A null point would press the middle.)
  QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(1, 1));
  // The press at (1, 1) falls in the pad's two-pixel margin and is held to the corner, the lowest
  // value on both axes.
  EXPECT_FLOAT_EQ(form.NumL->Value(), -20);
  EXPECT_FLOAT_EQ(form.NumT->Value(), -15);
  EXPECT_EQ(form.FCurParam.data0.s0, -20);
  EXPECT_EQ(form.FCurParam.data0.s1, -15);
  // The centre of the area inside the two-pixel margin, which stands for an offset of 0.
  const QPoint mid(2 + (pad->width() - 4) / 2, 2 + (pad->height() - 4) / 2);
  QTest::mousePress(pad, Qt::LeftButton, {}, mid);
  QTest::mouseRelease(pad, Qt::LeftButton, {}, mid);
  EXPECT_EQ(form.FCurParam.data0.s0, 0);
  EXPECT_EQ(form.FCurParam.data0.s1, 0);
  // The numbers move the pad.
  form.NumL->SetValue(10);
  // The pad's position is the share of the range: (10 + 20) / 40 = 0.75, and below (-15 + 15) / 30
  // = 0.
  EXPECT_FLOAT_EQ(pad->HorzPos(), 0.75f);
  form.NumT->SetValue(-15);
  EXPECT_FLOAT_EQ(pad->VertPos(), 0.0f);
  EXPECT_EQ(form.FCurParam.data1.b2, 1);
  blurShot(form, "radialBlur");
  gLastBlurZoom = saved;
}

TEST_F(BlurDialogs, ZoomRepeatKeepsTheOffsets) {
  FilterDoc doc;
  // This selection is taller than wide, giving limits of 15 across and 20 down; an offset of -20
  // fits the vertical one alone, so mixed-up axes would show.
  doc.selection(0, 0, 30, 40, 255);
  doc.bind();
  FakeFilterWindow win(doc.paper.get());
  const sFltObj2 saved = gLastBlurZoom;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormRadialBlur4&>(f);
    form.NumL->SetValue(10);
    form.NumT->SetValue(-20);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterBlurZoom(&win, doc.flow(), 0, false));
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelBlurZoom, false);
  sFltObj2 r;
  ASSERT_TRUE(lastBlurZoomParam(r, core));
  EXPECT_EQ(r.data0.s0, 10);
  EXPECT_EQ(r.data0.s1, -20);
  gLastBlurZoom = saved;
}

TEST_F(BlurDialogs, EmbossShowsTheAngleAsEnteredAndRecordsItNegated) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const sFltObj4 saved = gLastEmboss4;
  std::vector<Single> angles;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormEmboss4&>(f);
    angles.push_back(form.RowA->num->Value());
    // The starting values are checked at the first opening, before an accepted dialog has replaced
    // the record.
    if (angles.size() == 1) {
      EXPECT_FLOAT_EQ(form.RowH->num->Value(), 3.0f);
      EXPECT_FLOAT_EQ(form.RowM->num->Value(), 100.0f);
      EXPECT_FLOAT_EQ(form.RowM->track->GetPosition(), 0.5f);
      blurShot(form, "emboss");
    }
    form.RowA->num->SetValue(45);
    EXPECT_EQ(form.FCurParam.data0.all, -45);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterEmboss4(&win, doc.flow(), 0, false));
  ASSERT_TRUE(filterEmboss4(&win, doc.flow(), 0, false));
  // The form flips the sign both ways: -120 at first stands for a stored 120, and the stored -45
  // is shown as 45 when the dialog reopens.
  EXPECT_EQ(angles, (std::vector<Single>{-120.0f, 45.0f}));
  sFltObj4 r;
  ASSERT_TRUE(lastEmboss4Param(r));
  EXPECT_EQ(r.data0.all, -45);
  gLastEmboss4 = saved;
}

TEST_F(BlurDialogs, CustomMatrixRecordAndRepeat) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const SFltCustom saved = gLastCustom55Data;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormCustom4&>(f);
    EXPECT_FLOAT_EQ(form.NumM[6]->Value(), -2.0f);
    EXPECT_FLOAT_EQ(form.NumS->Value(), 4.0f);
    EXPECT_EQ(form.CurData().matrix[12], 4);
    form.NumM[12]->SetValue(5);
    form.NumO->SetValue(-7);
    // Setting the control must reach the form's data at once, before the dialog is accepted; field
    // 12 and matrix entry 12 share their index.
    EXPECT_EQ(form.CurData().matrix[12], 5);
    blurShot(form, "custom");
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterCustom55(&win, doc.flow(), 0, false));
  // Accepting copies the edited matrix and the negative offset into the last-used record.
  EXPECT_EQ(gLastCustom55Data.matrix[12], 5);
  EXPECT_EQ(gLastCustom55Data.offset, -7);
  EXPECT_EQ(doc.log().back().rfind("filter 38/51 0 ", 0), 0u) << doc.log().back();
  gLastCustom55Data = saved;
}

}  // namespace
}  // namespace vg::test
