// The floor dialog headless: the designed values every time it opens and the record they make,
// the camera height from Y, the surfaces that cannot both be switched off, file textures through
// a stand-in chooser (loaded, removed again from the layer, an unreadable file warned about with
// nothing changed), the values the repeat command keeps, and a cancel that leaves the layer as
// it was, unrecorded. With VG_DIALOG_SHOTS set, screenshots go there.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/floorFilters.h"
#include "filterui/filterForm.h"
#include "filterui/floorDialog.h"
#include "support/hooks.h"
#include "ui/colorCell.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

void floorShot(QWidget& w, const char* name) {
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class FloorDialog : public ::testing::Test {
 protected:
  SFloor4Last saved = gLastFloor4;
  QTemporaryDir dir;
  std::string chosen;
  bool choose = true;
  void SetUp() override {
    uiApp();
    filterui::installFilterDialogs();
    resetLastFilter();
    filterui::setFloorTextureBrowse([this](std::string& path) {
      path = chosen;
      return choose;
    });
  }
  void TearDown() override {
    filterui::setFloorTextureBrowse(nullptr);
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    resetLastFilter();
    gLastFloor4 = saved;
  }
  // A 64 x 32 picture file of one colour.
  std::string picture(Cardinal AColor) {
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(AColor));
    const QString path = dir.filePath(QStringLiteral("tex.png"));
    EXPECT_TRUE(img.save(path));
    return path.toStdString();
  }
};

TEST_F(FloorDialog, OpensAtItsDesignedValuesAndReadsThem) {
  FilterDoc doc{120, 80, 3};
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelFloor, false);
  gLastFloor4.heading = 77;
  gLastFloor4.transparent = false;
  filterui::TFormFloor4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  const SFltFloorParam& f = form.FCurParam.sfloor;
  EXPECT_EQ(f.x, 50);
  EXPECT_EQ(f.z, 50);
  EXPECT_EQ(f.y, 50.0f);
  EXPECT_EQ(f.head, 0.0f);
  EXPECT_EQ(Integer(f.eye2scr), 100);
  EXPECT_EQ(Integer(f.skyheight), 100);
  EXPECT_EQ(Integer(f.alpha), 100);
  EXPECT_EQ(Integer(f.maxfar), 50);
  EXPECT_EQ(Integer(f.useOrgPic), 1);
  EXPECT_EQ(Integer(f.clear), 0);
  EXPECT_EQ(Integer(f.drawfar), 1);
  EXPECT_EQ(Integer(f.texEnbFlag), 3);
  EXPECT_EQ(Integer(f.texTypeFlag), 0);
  EXPECT_EQ(Integer(f.version), 3);
  EXPECT_EQ(f.farcol.word(), 0xFF000000u);
  EXPECT_EQ(Integer(f.tex0w), 120);
  EXPECT_EQ(Integer(f.tex1h), 80);
  EXPECT_EQ(form.RowS->num->ValueDefault(), 200.0f);
  floorShot(form, "floor");
  // Y: -100 at the ceiling, +100 on the floor.
  form.RowY->num->SetValue(-100);
  EXPECT_EQ(f.y, 0.0f);
  form.RowE->num->SetValue(150);
  form.RowY->num->SetValue(100);
  EXPECT_EQ(f.y, 150.0f);
  // The heading wraps into -180 .. 180.
  form.RowH->num->SetValue(270);
  EXPECT_EQ(form.RowH->num->Value(), -90.0f);
  EXPECT_EQ(f.head, Single(-90 * 3.14159265358979323846 / 180));
  // It keeps its fraction in the record while the edit shows whole degrees; the repeat keeps
  // whole ones.
  form.RowH->num->SetValue(-45.4f);
  EXPECT_EQ(form.RowH->edit->text(), "-45");
  EXPECT_EQ(form.RowH->num->Value(), -45.4f);
  EXPECT_EQ(f.head, Single(double(-45.4f) * 3.14159265358979323846 / 180));
  form.RowP->num->SetValue(12.6f);
  EXPECT_EQ(f.pitch, Single(double(12.6f) * 3.14159265358979323846 / 180));
  form.StoreLastUsed();
  EXPECT_EQ(gLastFloor4.heading, -45);
  EXPECT_EQ(gLastFloor4.pitch, 13);
  // At least one surface stays on.
  form.ChkR->click();
  EXPECT_FALSE(form.ChkF->isEnabled());
  EXPECT_FALSE(form.Btn1->isEnabled());
  EXPECT_EQ(Integer(f.texEnbFlag), 2);
  form.ChkR->click();
  EXPECT_TRUE(form.ChkF->isEnabled());
  form.ChkF->click();
  EXPECT_FALSE(form.ChkR->isEnabled());
  EXPECT_EQ(Integer(f.texEnbFlag), 1);
  // Transparent fog disables the colour.
  form.RadT->click();
  EXPECT_FALSE(form.FCell->isEnabled());
  EXPECT_EQ(Integer(f.clear), 1);
  core.Revert(true);
  // A second dialog opens at the designed values again.
  filterui::TFormFloor4 again;
  ASSERT_TRUE(again.Attach(&win, &core));
  EXPECT_EQ(Integer(again.FCurParam.sfloor.texEnbFlag), 3);
  EXPECT_EQ(Integer(again.FCurParam.sfloor.clear), 0);
  EXPECT_EQ(again.FCurParam.sfloor.y, 50.0f);
}

TEST_F(FloorDialog, FileTexturesLoadResetAndWarn) {
  FilterDoc doc{100, 60, 3};
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelFloor, false);
  filterui::TFormFloor4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.SetPreviewOn(true);
  WarningCapture warnings;
  // Cancelled: nothing changes.
  choose = false;
  form.Btn1->click();
  EXPECT_FALSE(form.FRoofTex);
  // A picture: the ceiling from the file, the remove button on.
  choose = true;
  chosen = picture(0xFF2040C0u);
  form.Btn1->click();
  EXPECT_TRUE(form.FRoofTex);
  EXPECT_TRUE(form.Btn2->isEnabled());
  const SFltFloor& r = form.FCurParam;
  EXPECT_EQ(Integer(r.sfloor.tex0w), 64);
  EXPECT_EQ(Integer(r.sfloor.tex0h), 32);
  EXPECT_EQ(Integer(r.sfloor.texTypeFlag), 1);
  EXPECT_EQ(r.stex[0].tc->getColor(100, 100), 0xFF2040C0u);
  EXPECT_EQ(r.stex[0].path, QString::fromStdString(chosen).toStdU16String());
  // An unreadable file: warned with its path, the texture, flags and preview as they were.
  const auto shown = doc.pixels();
  chosen = dir.filePath(QStringLiteral("missing.png")).toStdString();
  form.Btn3->click();
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_NE(warnings.warnings()[0].find(QString::fromStdString(chosen).toStdU16String()),
            std::u16string::npos);
  EXPECT_EQ(warnings.warnings()[0].rfind(u"画像ファイルを開くことができませんでした", 0), 0u);
  EXPECT_FALSE(form.FFloorTex);
  EXPECT_FALSE(form.Btn4->isEnabled());
  EXPECT_EQ(Integer(r.sfloor.tex1w), 100);
  EXPECT_TRUE(sameImage(*doc.pixels(), *shown));
  // Removing the file texture rebuilds it from the layer at its view position.
  form.Btn2->click();
  EXPECT_FALSE(form.FRoofTex);
  EXPECT_FALSE(form.Btn2->isEnabled());
  EXPECT_EQ(Integer(r.sfloor.tex0w), 100);
  EXPECT_EQ(Integer(r.sfloor.tex0h), 60);
  EXPECT_EQ(Integer(r.sfloor.texTypeFlag), 0);
  EXPECT_TRUE(r.stex[0].path.empty());
  EXPECT_TRUE(sameImage(*r.stex[0].tc, *r.stex[1].tc));
  core.Revert(true);
}

TEST_F(FloorDialog, OkKeepsTheValuesTheRepeatUsesAndCancelLeavesTheLayer) {
  FilterDoc doc{90, 70, 3};
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  chosen = picture(0xFF10E020u);
  Integer opened = 0;
  bool accept = false;
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormFloor4&>(f);
    ++opened;
    EXPECT_EQ(form.RowH->num->Value(), 0.0f) << opened;
    EXPECT_FALSE(form.FFloorTex) << opened;
    form.RowH->num->SetValue(30);
    form.RowP->num->SetValue(-10);
    form.Btn3->click();
    form.FormShow();
    return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
  EXPECT_FALSE(filterFloor(&win, doc.flow(), 0, false));
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(gLastFloor4.heading, saved.heading);
  accept = true;
  ASSERT_TRUE(filterFloor(&win, doc.flow(), 0, false));
  ASSERT_EQ(doc.log().size(), 1u);
  EXPECT_EQ(doc.log()[0].rfind("filter 38/99 0 ", 0), 0u);
  const auto applied = doc.pixels();
  EXPECT_FALSE(sameImage(*applied, *before));
  EXPECT_EQ(gLastFloor4.heading, 30);
  EXPECT_EQ(gLastFloor4.pitch, -10);
  EXPECT_TRUE(gLastFloor4.floorFromFile);
  EXPECT_FALSE(gLastFloor4.ceilingFromFile);
  EXPECT_EQ(gKeptFloorSize[0], 64);
  EXPECT_EQ(keptFloorTexture().getColor(5, 5), 0xFF10E020u);
  // The repeat: no dialog, the same step again on the undone layer gives the same pixels.
  ASSERT_TRUE(undoOnce(*doc.paper));
  ASSERT_TRUE(repeatLastFilter(&win, doc.flow(), 0, true));
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(sameImage(*doc.pixels(), *applied));
  // And the dialog opens at its designed values again.
  accept = false;
  EXPECT_FALSE(filterFloor(&win, doc.flow(), 0, false));
  EXPECT_EQ(opened, 3);
  keptFloorTexture().Resize(256, 256);
  gKeptFloorSize[0] = gKeptFloorSize[1] = 256;
}

}  // namespace
}  // namespace vg::test
