// The plasma, clouds-and-rocks, halftone, noise and diffuse dialogs headless: the seed kept for
// every preview until "再作成(&R)", the records the controls make, the per-kind contrasts kept
// after a cancel, the defaults button, wrap-around and the size fields, cancels that leave the
// layer as it was, and the last-used values. With VG_DIALOG_SHOTS set, screenshots go there.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>

#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterHost.h"
#include "filters/renderFilters.h"
#include "filterui/filterForm.h"
#include "filterui/renderDialogs.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

void renderShot(QWidget& w, const char* name) {
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

Cardinal gRenderDlgNow = 5000;
Cardinal renderDlgNow() { return gRenderDlgNow; }

class RenderDialogs : public ::testing::Test {
 protected:
  ui::TimeSource oldTime = nullptr;
  void SetUp() override {
    uiApp();
    filterui::installFilterDialogs();
    oldTime = ui::setTimeSource(&renderDlgNow);
    resetLastFilter();
  }
  void TearDown() override {
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    ui::setTimeSource(oldTime);
    resetLastFilter();
  }
};

TEST_F(RenderDialogs, PlasmaKeepsItsSeedUntilRecreateAndRecordsIt) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  const SPlasma4Last saved = gLastPlasma4;
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelPlasma, true);
  filterui::TFormPlasma4 form;
  gRenderDlgNow = 5000;
  ASSERT_TRUE(form.Attach(&win, &core));
  EXPECT_EQ(form.CmbM->count(), 22);
  EXPECT_EQ(form.CmbM->currentIndex(), 0);
  EXPECT_EQ(form.FCurParam.data0.all, 5000);
  EXPECT_EQ(form.FCurParam.data1.w1, 256);
  EXPECT_EQ(form.FCurParam.data2.b1, 255);
  renderShot(form, "plasma");
  form.SetPreviewOn(true);
  form.FormShow();
  const auto first = doc.pixels();
  EXPECT_FALSE(sameImage(*first, *before));
  // Time passes; a mode change keeps the pattern's seed.
  gRenderDlgNow = 9000;
  form.ReadControls();
  EXPECT_EQ(form.FCurParam.data0.all, 5000);
  // Recreate draws a new seed and previews at once.
  form.BtnR->click();
  EXPECT_EQ(form.FCurParam.data0.all, 9000);
  EXPECT_FALSE(sameImage(*doc.pixels(), *first));
  // Opacity 1 % and monochrome into the record and the last-used values.
  form.RowO->setValue(1);
  form.RadG->click();
  form.CmbM->setCurrentIndex(16);
  form.ReadControls();
  EXPECT_EQ(form.FCurParam.data2.b1, 3);
  EXPECT_EQ(form.FCurParam.data1.b0, 1);
  EXPECT_EQ(form.FCurParam.data2.b0, 17);
  form.StoreLastUsed();
  EXPECT_TRUE(gLastPlasma4.monochrome);
  EXPECT_EQ(gLastPlasma4.opacity, 1);
  EXPECT_EQ(gLastPlasma4.mode, 17);
  core.Revert(true);
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  gLastPlasma4 = saved;
}

TEST_F(RenderDialogs, CloudsKindsKeepTheirContrastsDefaultsAndWrapAround) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  const SClouds4Last saved = gLastClouds4;
  const SFilterHost host = filterHost();
  setFilterHost(
      {host.clock, [] { return Cardinal(0x00102030u); }, [] { return Cardinal(0x00F0E0D0u); }});
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormClouds4&>(f);
    EXPECT_EQ(form.RowW->num->ValueMax(), 70.0f);
    EXPECT_EQ(form.RowH->num->ValueMax(), 50.0f);
    EXPECT_FALSE(form.RowS->edit->isEnabled());
    // The colours open as the palette's: colour 1 the foreground (colour B of the record).
    EXPECT_EQ(Cardinal(form.FCurParam.data1.all), 0xFF102030u);
    EXPECT_EQ(Cardinal(form.FCurParam.data0.all), 0xFFF0E0D0u);
    form.RowC->setValue(300);
    form.RadR->click();
    EXPECT_TRUE(form.RowS->edit->isEnabled());
    EXPECT_EQ(form.RowC->num->Value(), 100.0f);
    form.RowC->setValue(500);
    form.RadC->click();
    EXPECT_EQ(form.RowC->num->Value(), 300.0f);
    form.RadR->click();
    EXPECT_EQ(form.RowC->num->Value(), 500.0f);
    renderShot(form, "cloudsRocks");
    // Wrap-around off: the size fields off and the tile the layer.
    form.CheckA->click();
    EXPECT_FALSE(form.RowW->edit->isEnabled());
    EXPECT_FALSE(form.RowH->track->isEnabled());
    form.ReadControls();
    EXPECT_EQ(form.FCurParam.data3.w0, 70);
    EXPECT_EQ(form.FCurParam.data3.w1, 50);
    // Defaults: contrast of the kind, softness 50, 256 x 256, wrap-around on.
    form.RowS->setValue(3);
    form.ButtonD->click();
    EXPECT_EQ(form.RowC->num->Value(), 100.0f);
    EXPECT_EQ(form.RowS->num->Value(), 50.0f);
    EXPECT_TRUE(form.CheckA->isChecked());
    EXPECT_TRUE(form.RowW->edit->isEnabled());
    form.ReadControls();
    EXPECT_EQ(form.FCurParam.data4.w1, 50);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(filterRock(&win, doc.flow(), 0, false));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  // The contrasts switched through are kept although the dialog was cancelled.
  EXPECT_EQ(gLastClouds4.contrast[0], 300);
  EXPECT_EQ(gLastClouds4.contrast[1], 500);
  gLastClouds4 = saved;
  setFilterHost(host);
}

TEST_F(RenderDialogs, HalftoneNoiseAndDiffuseRecordsSeedsAndCancels) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  const sFltObj4 savedH = gLastHalftone4, savedN = gLastNoise4, savedD = gLastDifuse4;
  Integer answer = QDialog::Rejected;
  Cardinal noiseSeed = 0;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    if (auto* h = dynamic_cast<filterui::TFormColorHalftone4*>(&f)) {
      EXPECT_TRUE(equalFltObj4(h->FCurParam, gLastHalftone4));
      h->RowR->num->SetValue(200);  // wraps into -180..180
      h->ReadControls();
      EXPECT_EQ(h->FCurParam.data1.all, -160);
      renderShot(f, "colorHalftone");
    } else if (auto* n = dynamic_cast<filterui::TFormNoise4*>(&f)) {
      const Integer opened = Integer(gRenderDlgNow);
      gRenderDlgNow += 10;
      n->ReadControls();
      EXPECT_EQ(n->FCurParam.data2.all, opened);
      n->ButtonR->click();
      EXPECT_EQ(n->FCurParam.data2.all, opened + 10);
      noiseSeed = Cardinal(opened + 10);
      n->RowA->setValue(40);
      n->ChkG->click();
      n->ReadControls();
      renderShot(f, "noise");
    } else if (auto* d = dynamic_cast<filterui::TFormDifuse4*>(&f)) {
      d->RadMode[2]->click();
      d->ChkS->click();
      d->RowR->setValue(9);
      d->ReadControls();
      EXPECT_EQ(d->FCurParam.data1.all, 2);
      EXPECT_EQ(d->FCurParam.data3.b0, 1);
      EXPECT_EQ(d->FCurParam.data0.all, 9);
      renderShot(f, "diffuse");
    }
    f.FormShow();
    return int(answer);
  });
  gRenderDlgNow = 7000;
  for (auto cmd : {&filterColorHalftone, &filterNoise4, &filterDifuse}) {
    EXPECT_FALSE(cmd(&win, doc.flow(), 0, false));
    EXPECT_TRUE(sameImage(*doc.pixels(), *before));
    EXPECT_TRUE(doc.log().empty());
  }
  answer = QDialog::Accepted;
  ASSERT_TRUE(filterNoise4(&win, doc.flow(), 0, false));
  EXPECT_EQ(gLastNoise4.data0.all, 40);
  EXPECT_EQ(gLastNoise4.data1.all, 1);
  ASSERT_EQ(doc.log().size(), 1u);
  EXPECT_NE(doc.log()[0].find("filter 34/25"), std::string::npos) << doc.log()[0];
  // The recorded seed, replayed, gives the applied pixels.
  FilterDoc twin;
  ASSERT_TRUE(
      eventFilterNoise4(twin.paper.get(), twin.flow(), 0, nullptr, false, 40, 1, noiseSeed));
  EXPECT_TRUE(sameImage(*twin.pixels(), *doc.pixels()));
  ASSERT_TRUE(filterDifuse(&win, doc.flow(), 0, false));
  EXPECT_EQ(gLastDifuse4.data1.all, 2);
  EXPECT_EQ(gLastDifuse4.data3.b0, 1);
  ASSERT_TRUE(filterColorHalftone(&win, doc.flow(), 0, false));
  EXPECT_EQ(gLastHalftone4.data1.all, -160);
  gLastHalftone4 = savedH;
  gLastNoise4 = savedN;
  gLastDifuse4 = savedD;
}

}  // namespace
}  // namespace vg::test
