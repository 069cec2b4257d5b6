// The lighting dialog headless: the top view's reduced image and its drags (place, heading and
// tilt, cone), the side view's height, the kinds' defaults and the fields they enable, the
// defaults button, a dialog that always opens with the point light while the repeat command
// uses the last accepted values, and a cancel that leaves the layer as it was, unrecorded.
// With VG_DIALOG_SHOTS set, screenshots go there.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <cstdlib>

#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/lightingFilters.h"
#include "filterui/filterForm.h"
#include "filterui/lightingDialog.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

void lightingShot(QWidget& w, const char* name) {
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class LightingDialog : public ::testing::Test {
 protected:
  SLighting4Last saved = gLastLighting4;
  void SetUp() override {
    uiApp();
    filterui::installFilterDialogs();
    resetLastFilter();
  }
  void TearDown() override {
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    resetLastFilter();
    gLastLighting4 = saved;
  }
};

TEST_F(LightingDialog, TopViewReducesCentresAndDrags) {
  FilterDoc doc{400, 100, 3};
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelLighting, false);
  filterui::TLightPreview view;
  view.resize(200, 200);
  ASSERT_TRUE(view.Attach(&core));
  EXPECT_EQ(view.TargetSize().x, 160);
  EXPECT_EQ(view.TargetSize().y, 40);
  EXPECT_EQ(view.TargetPos().x, 20);
  EXPECT_EQ(view.TargetPos().y, 80);
  EXPECT_EQ(view.Pos().x, 100);
  Integer changes = 0;
  view.SetOnChange([&](filterui::TLightPreview*) { ++changes; });
  // A point light: every click moves it.
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(104, 100));
  EXPECT_EQ(view.Pos().x, 104);
  EXPECT_NEAR(view.X(), 4.0f / 160, 1e-6);
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(180, 130));
  EXPECT_EQ(view.Pos().x, 180);
  EXPECT_NEAR(view.Y(), 0.75f, 1e-6);
  EXPECT_EQ(changes, 2);
  // A warm light: inside the rings the angles, outside them the place.
  SFltLight l;
  clearFltLight(l);
  l.kind = flkWarm;
  l.posx = l.posy = 0.5f;
  l.posz = 50;
  l.wide = 10;
  l.power = 180;
  l.range = 200;
  view.SetParams(l, ui::TColor32::fromBgra(0xFFFFFFFFu), 0, true);
  EXPECT_EQ(view.Pos().x, 100);
  EXPECT_EQ(view.HitTest(100, 100), filterui::lppPos);
  EXPECT_EQ(view.HitTest(120, 100), filterui::lppAngle);
  EXPECT_EQ(view.HitTest(132, 100), filterui::lppDiffuse);
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(150, 100));
  EXPECT_EQ(view.Pos().x, 150);
  // The angles are taken round (x - 1, y - 1) of the handle's centre (150, 100): the tilt
  // handle 24 pixels out (or more) gives 90, the centre 0; the heading follows.
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(174, 99));
  EXPECT_EQ(view.Pitch(), 90.0f);
  EXPECT_EQ(view.Heading(), 0.0f);
  QTest::mouseMove(&view, QPoint(149, 74));
  EXPECT_EQ(view.Pitch(), 90.0f);
  EXPECT_NEAR(view.Heading(), 90.0f, 1e-4);
  QTest::mouseMove(&view, QPoint(149, 99));
  EXPECT_EQ(view.Pitch(), 0.0f);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(149, 99));
  // The cone: twice the angle off the heading, held to 3 .. 180.
  view.SetAngle(0, 45);
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(181, 99));
  EXPECT_EQ(view.Diffuse(), 3.0f);
  QTest::mouseMove(&view, QPoint(149, 67));
  EXPECT_NEAR(view.Diffuse(), 180.0f, 1e-4);
  QTest::mouseMove(&view, QPoint(172, 76));
  EXPECT_NEAR(view.Diffuse(), 90.0f, 1e-4);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(172, 76));
  // The lit view is drawn with the light models: a point light over an opaque grey layer with
  // lightness 0, bright under the light, black far off.
  FilterDoc grey{400, 100, 3};
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 400; ++x) grey.layer()->Image()->setPixel(x, y, 0xFF404040u);
  grey.bind();
  CFlt4Core greyCore(grey.paper.get(), grey.flow(), 0, &kernelLighting, false);
  ASSERT_TRUE(view.Attach(&greyCore));
  SFltLight p;
  clearFltLight(p);
  p.kind = flkPoint;
  p.power = 100;
  p.color = sBGRA::fromWord(0xFFFFFFFFu);
  p.range = 20;
  p.posx = p.posy = 0.5f;
  view.SetParams(p, ui::TColor32::fromBgra(0xFFFFFFFFu), 0, true);
  const auto model = createLight4(p, 160, 40);
  Integer R, G, B;
  model->CalcPixel(R, G, B, 80, 20);
  EXPECT_EQ(view.Work().GetPixel(80, 20).r, Byte(std::clamp(0x40 + R - 255, 0, 255)));
  EXPECT_GT(view.Work().GetPixel(80, 20).r, 0);
  EXPECT_EQ(view.Work().GetPixel(2, 2).bgra(), 0xFF000000u);
}

TEST_F(LightingDialog, SideViewHeightTiltAndCone) {
  filterui::TLightControl side;
  side.resize(112, 250);
  Integer changes = 0;
  side.SetOnChange([&](filterui::TLightControl*) { ++changes; });
  EXPECT_EQ(side.InnerTop(), 38);
  EXPECT_EQ(side.InnerHeight(), 174);
  QTest::mouseClick(&side, Qt::LeftButton, {}, QPoint(56, 38 + 174));
  EXPECT_EQ(side.Distance(), 0.0f);
  QTest::mouseClick(&side, Qt::LeftButton, {}, QPoint(56, 38));
  EXPECT_EQ(side.Distance(), 1.0f);
  QTest::mouseClick(&side, Qt::LeftButton, {}, QPoint(56, 5));
  EXPECT_EQ(side.Distance(), 1.0f);
  EXPECT_EQ(changes, 2);
  // A spot: the ring 24 out tilts, the ring 32 out opens the cone.
  side.SetKind(filterui::lkSpot);
  side.SetParams(0.5f, 1.8f, 2.0f, 30, 10);
  const TPointF c = side.DistancePos();
  QTest::mousePress(&side, Qt::LeftButton, {}, QPoint(Integer(c.x) + 24, Integer(c.y)));
  EXPECT_EQ(side.Pitch(), 90.0f);
  QTest::mouseMove(&side, QPoint(Integer(c.x), Integer(c.y) + 24));
  EXPECT_EQ(side.Pitch(), 0.0f);
  QTest::mouseRelease(&side, Qt::LeftButton, {}, QPoint(Integer(c.x), Integer(c.y) + 24));
  QTest::mousePress(&side, Qt::LeftButton, {}, QPoint(Integer(c.x) + 32, Integer(c.y)));
  EXPECT_NEAR(side.Diffuse(), 180.0f, 1e-4);
  QTest::mouseRelease(&side, Qt::LeftButton, {}, QPoint(Integer(c.x) + 32, Integer(c.y)));
  EXPECT_EQ(side.HitTest(Integer(c.x) + 60, Integer(c.y)), filterui::lcpDistance);
  // A point light has no angles.
  side.SetKind(filterui::lkPoint);
  side.SetParams(0.5f, 1, 1, 30, 40);
  EXPECT_EQ(side.Pitch(), 0.0f);
  EXPECT_EQ(side.Diffuse(), 0.0f);
}

TEST_F(LightingDialog, KindsDefaultsAndTheViewsInStep) {
  FilterDoc doc{120, 80, 3};
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelLighting, false);
  filterui::TFormLighting4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  // Opens with the point light at the centre.
  EXPECT_EQ(form.CmbK->currentIndex(), 0);
  EXPECT_EQ(form.FCurData.kind, flkPoint);
  EXPECT_EQ(form.FCurData.power, 300);
  EXPECT_EQ(form.FCurData.range, 100);
  EXPECT_EQ(form.FCurData.posz, 50);
  EXPECT_EQ(form.FCurData.posx, 0.5f);
  EXPECT_EQ(form.FCurData.color.word(), 0xFFFCF9E9u);
  EXPECT_EQ(Cardinal(form.FCurParam.data0.all), 0xFFFFFEC7u);
  EXPECT_EQ(+form.FCurParam.data1.all, 0);
  EXPECT_FALSE(form.RowH->edit->isEnabled());
  lightingShot(form, "lightingPoint");
  form.CmbK->setCurrentIndex(2);
  EXPECT_EQ(form.RowH->num->Value(), 120.0f);
  EXPECT_EQ(form.RowP->num->Value(), 30.0f);
  EXPECT_EQ(form.RowF->num->Value(), 10.0f);
  EXPECT_EQ(form.RowI->num->Value(), 180.0f);
  EXPECT_EQ(form.RowR->num->Value(), 200.0f);
  EXPECT_EQ(form.RowF->num->ValueMin(), 3.0f);
  EXPECT_TRUE(form.RowH->edit->isEnabled());
  EXPECT_TRUE(form.RowF->edit->isEnabled());
  EXPECT_EQ(form.FCurData.kind, flkSpot);
  EXPECT_EQ(form.FCurData.theta, Single(-120 * 3.14159265358979323846 / 180));
  EXPECT_EQ(form.FCurData.wide, 10);
  EXPECT_EQ(form.FPreview->Kind(), filterui::lkSpot);
  EXPECT_EQ(form.FLight->Kind(), filterui::lkSpot);
  lightingShot(form, "lightingSpot");
  // A drag in the top view moves the fields; the side view's height moves Z.
  QTest::mouseClick(form.FPreview, Qt::LeftButton, {}, QPoint(100 - 70, 100));
  EXPECT_LT(form.RowX->num->Value(), 0.0f);
  QTest::mouseClick(form.FLight, Qt::LeftButton, {}, QPoint(56, 38));
  EXPECT_EQ(form.RowD->num->Value(), 300.0f);
  EXPECT_EQ(form.FCurData.posz, 300);
  EXPECT_EQ(form.FPreview->Z(), 300);
  form.RowP->num->SetValue(60);
  EXPECT_EQ(form.FLight->Pitch(), 60.0f);
  EXPECT_EQ(form.FPreview->Pitch(), 60.0f);
  // The point light: angle fields off, the diffuse minimum back to 0; the button does the same.
  form.CmbK->setCurrentIndex(0);
  EXPECT_FALSE(form.RowH->edit->isEnabled());
  EXPECT_EQ(form.RowF->num->ValueMin(), 0.0f);
  EXPECT_EQ(form.FCurData.wide, 0);
  form.CmbK->setCurrentIndex(1);
  form.ButtonD->click();
  EXPECT_EQ(form.CmbK->currentIndex(), 0);
  EXPECT_EQ(form.FCurData.kind, flkPoint);
  EXPECT_EQ(form.RowI->num->Value(), 300.0f);
  core.Revert(true);
}

TEST_F(LightingDialog, ReopensAtThePointLightRepeatsTheLastAndCancelLeavesTheLayer) {
  FilterDoc doc{90, 70, 3};
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  Integer opened = 0;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormLighting4&>(f);
    ++opened;
    EXPECT_EQ(form.CmbK->currentIndex(), 0) << opened;
    EXPECT_EQ(form.RowI->num->Value(), 300.0f) << opened;
    if (opened == 1) {
      form.CmbK->setCurrentIndex(1);
      form.RowH->num->SetValue(-45);
      form.RowL->num->SetValue(40);
      form.ReadControls();
      form.FormShow();  // a preview, taken back by the command
      return int(QDialog::Accepted);
    }
    form.CmbK->setCurrentIndex(2);
    form.ReadControls();
    form.FormShow();
    return int(QDialog::Rejected);
  });
  // Cancel: the layer as it was, nothing recorded.
  doc.log().clear();
  gLastLighting4.kind = flkPoint;
  opened = 1;
  EXPECT_FALSE(filterLighting(&win, doc.flow(), 0, false));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  // OK: recorded with the dialog's heading, kept for the repeat.
  opened = 0;
  ASSERT_TRUE(filterLighting(&win, doc.flow(), 0, false));
  ASSERT_EQ(doc.log().size(), 1u);
  EXPECT_EQ(gLastLighting4Light.kind, flkWarm);
  EXPECT_EQ(gLastLighting4Light.theta, Single(45 * 3.14159265358979323846 / 180));
  EXPECT_EQ(gLastLighting4.kind, flkWarm);
  EXPECT_EQ(gLastLighting4.heading, 45);
  EXPECT_EQ(gLastLighting4.lightness, 40);
  const auto once = doc.pixels();
  EXPECT_FALSE(sameImage(*once, *before));
  // The repeat uses them without the dialog.
  ASSERT_TRUE(repeatLastFilter(&win, doc.flow(), 0, true));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(gLastLighting4Light.theta, Single(45 * 3.14159265358979323846 / 180));
  EXPECT_EQ(doc.log().size(), 2u);
  // The dialog opens again at the point light.
  EXPECT_FALSE(filterLighting(&win, doc.flow(), 0, false));
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace vg::test
