// The material pane: a picture loaded into its own window (the recent files and the profile
// follow), its zoom and rotation kept apart from the attached drawing window's, the eyedropper,
// closing, a recent file that was deleted, and the profile at the next start.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/viewTools.h"
#include "files/psdFile.h"
#include "layers/layerData.h"
#include "support/fileDialogDriver.h"
#include "toolpalette/paletteWindowTest.h"
#include "ui/itemPicker.h"
#include "view/viewGeometry.h"

namespace vg {
namespace {

// The main window's recent material files, kept in memory.
class TRecentHost : public IPaletteHost {
 public:
  QStringList recent;
  QStringList recentMaterials() const override { return recent; }
  void addRecentMaterial(const QString& p) override {
    recent.removeAll(p);
    recent.prepend(p);
  }
  void removeRecentMaterial(const QString& p) override { recent.removeAll(p); }
};

class MaterialPaneTest : public tptest::PaletteWindowTest {
 protected:
  void SetUp() override {
    m_host = &host;
    PaletteWindowTest::SetUp();
  }
  // A 40 x 30 picture file: red, its top left pixel blue.
  std::string picture(const char* name) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    img.setPixelColor(0, 0, QColor(0, 0, 255));
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(img.save(path, "PNG"));
    return path.toStdString();
  }
  TDrawWindow* material() const { return form->materialWindow(); }
  bool enabled(const char* n) const { return form->Control(QString::fromLatin1(n))->isEnabled(); }

  TRecentHost host;
  QTemporaryDir dir;
};

TEST_F(MaterialPaneTest, APictureLoadsIntoItsOwnWindowAndIsRemembered) {
  ASSERT_NE(material(), nullptr);
  EXPECT_EQ(material()->Paper(), nullptr);
  EXPECT_FALSE(enabled("FBtnMaterialZoomIn"));
  EXPECT_FALSE(enabled("FBtnMaterialDelete"));
  EXPECT_TRUE(enabled("FBtnMaterialOpen"));
  const std::string path = picture("m.png");
  ASSERT_TRUE(form->LoadMaterial(path));
  form->UpdateMaterialView();
  ASSERT_NE(material()->Paper(), nullptr);
  EXPECT_EQ(material()->Paper()->PaperSize(), (sSize{40, 30}));
  EXPECT_EQ(host.recent, QStringList{QString::fromStdString(path)});
  EXPECT_EQ(appProfile().LastMaterialPath, QString::fromStdString(path));
  EXPECT_EQ(form->FMaterialList.size(), 1u);
  for (const char* n : {"FBtnMaterialZoomIn", "FBtnMaterialEyedropper", "EdtMaterialScale",
                        "FMaterialWindow", "FBtnMaterialDelete"})
    EXPECT_TRUE(enabled(n)) << n;
  // The palette's attached window stays what it was.
  EXPECT_EQ(form->window(), nullptr);
  // A missing file or one that is no picture changes nothing.
  TPaper* const before = material()->Paper();
  EXPECT_FALSE(form->LoadMaterial(dir.filePath(QStringLiteral("none.png")).toStdString()));
  QFile junk(dir.filePath(QStringLiteral("junk.png")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  EXPECT_FALSE(form->LoadMaterial(junk.fileName().toStdString()));
  EXPECT_EQ(material()->Paper(), before);
  EXPECT_EQ(host.recent.size(), 1);
  // Saved with a picture shown: its view; closed: no material next time.
  form->SaveSettings();
  EXPECT_EQ(appProfile().LastMaterialPath, QString::fromStdString(path));
  EXPECT_EQ(appProfile().LastMaterialScale, material()->geometry().FViewScale);
  form->BtnMaterialDeleteClick();
  EXPECT_EQ(material()->Paper(), nullptr);
  EXPECT_TRUE(form->FMaterialList.empty());
  EXPECT_FALSE(enabled("FBtnMaterialZoomIn"));
  form->SaveSettings();
  EXPECT_TRUE(appProfile().LastMaterialPath.isEmpty());
}

// The open button's dialog lists every picture the pane reads, PSD among them, and a PSD
// chosen there opens in the material window with its merged picture.
TEST_F(MaterialPaneTest, TheOpenButtonsDialogOffersAndOpensPsd) {
  attach(40, 30);
  CLayerData* layer = window->Paper()->getLayer(window->Paper()->ActiveLayer());
  layer->Image()->FillAll(0xFF2060A0u);
  layer->Image()->setPixel(3, 2, 0xFFF0F000u);
  window->Paper()->makeMergedImage();
  const std::string psd = dir.filePath(QStringLiteral("m.psd")).toStdString();
  ASSERT_EQ(savePSD(psd, *window->Paper()), 0);
  QStringList filters;
  test::onNextFileDialog([&](QFileDialog& d) {
    filters = d.nameFilters();
    d.selectFile(QString::fromStdString(psd));
    QMetaObject::invokeMethod(&d, "accept");
  });
  form->BtnMaterialOpenClick();
  EXPECT_EQ(filters,
            QStringList({QStringLiteral("すべての画像 (*.bmp *.jpg *.jpeg *.jpe *.jif *.jfif "
                                        "*.jfi *.png *.psd)"),
                         QStringLiteral("BMP (*.bmp)"),
                         QStringLiteral("JPEG (*.jpg *.jpeg *.jpe *.jif *.jfif *.jfi)"),
                         QStringLiteral("PNG (*.png)"), QStringLiteral("PSD (*.psd)")}));
  ASSERT_NE(material()->Paper(), nullptr);
  EXPECT_EQ(material()->Paper()->PaperSize(), (sSize{40, 30}));
  EXPECT_EQ(host.recent, QStringList{QString::fromStdString(psd)});
  const CBlockVMTC* shown = material()->Paper()->getLayer(0)->Image();
  EXPECT_EQ(shown->getColor2(3, 2) & 0xFFFFFFu, 0xF0F000u);
  EXPECT_EQ(shown->getColor2(10, 10) & 0xFFFFFFu, 0x2060A0u);
}

TEST_F(MaterialPaneTest, ZoomAndRotationStayWithTheMaterialWindow) {
  attach();
  ASSERT_TRUE(form->LoadMaterial(picture("m.png")));
  const Integer windowScale = window->geometry().FViewScale;
  form->NumMaterialScale.SetValue(200);
  EXPECT_EQ(material()->geometry().FViewScale, 72000);
  EXPECT_EQ(window->geometry().FViewScale, windowScale);
  EXPECT_FLOAT_EQ(form->NumDispScale.Value(), Single(windowScale) * 100 / 36000);
  // The buttons round up before either step: 62.5 % gives 66.67 % in and 50 % out.
  form->NumMaterialScale.SetValue(62.5f);
  form->BtnMaterialZoomClick(true);
  EXPECT_EQ(material()->geometry().FViewScale, 24000);
  form->BtnMaterialZoomClick(false);
  EXPECT_EQ(material()->geometry().FViewScale, 18000);
  // The window's own zoom reaches its edit only.
  material()->ChangeZoom(9000, false, true);
  EXPECT_FLOAT_EQ(form->NumMaterialScale.Value(), 25);
  EXPECT_EQ(window->geometry().FViewScale, windowScale);
  // Rotation: the edit turns the material window the other way; a turn there shows in the edit.
  form->NumMaterialRotate.SetValue(30);
  EXPECT_NEAR(material()->geometry().FViewDegree, -30, 1e-3);
  EXPECT_NEAR(window->geometry().FViewDegree, 0, 1e-6);
  EXPECT_NEAR(form->NumDispRot.Value(), 0, 1e-6);
  dispatchRotate(material()->input(), 45, true);
  EXPECT_NEAR(form->NumMaterialRotate.Value(), -45, 1e-3);
  EXPECT_NEAR(window->geometry().FViewDegree, 0, 1e-6);
  // Attaching the material window as the palette's window is refused.
  form->SetWindow(material());
  EXPECT_EQ(form->window(), window.get());
  EXPECT_TRUE(form->FPalStat.Empty());
}

TEST_F(MaterialPaneTest, TheEyedropperAndTheFlipButton) {
  ASSERT_TRUE(form->LoadMaterial(picture("m.png")));
  EXPECT_EQ(material()->input().GetToolSubMode(), tskGrabberPosition);
  form->BtnMaterialEyedropperDown(true);
  EXPECT_EQ(material()->input().GetToolSubMode(), tskSpuitForeground);
  form->BtnMaterialEyedropperDown(false);
  EXPECT_EQ(material()->input().GetToolSubMode(), tskGrabberPosition);
  form->BtnMaterialFlipHorizontalDown();
  EXPECT_TRUE(material()->geometry().FViewFlipHorizontal);
  // The menu's flip item flips back and turns the button with it.
  auto* flip =
      static_cast<ui::TItemPicker*>(form->Control(QStringLiteral("FBtnMaterialFlipHorizontal")));
  const bool down = flip->Down();
  form->MenuMaterialClick(QStringLiteral("MenuMaterialFlipHorizontal"));
  EXPECT_FALSE(material()->geometry().FViewFlipHorizontal);
  EXPECT_NE(flip->Down(), down);
}

TEST_F(MaterialPaneTest, ADeletedRecentMaterialLeavesTheListAndTheWindowUnchanged) {
  const std::string kept = picture("kept.png");
  const std::string gone = picture("gone.png");
  ASSERT_TRUE(form->LoadMaterial(gone));
  ASSERT_TRUE(form->LoadMaterial(kept));
  EXPECT_EQ(host.recent.size(), 2);
  TPaper* const shown = material()->Paper();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
  form->MRUMaterialFileListMRUItemClick(QString::fromStdString(gone));
  EXPECT_EQ(host.recent, QStringList{QString::fromStdString(kept)});
  EXPECT_EQ(material()->Paper(), shown);
  // A recent file that is there loads unnamed, unturned, and leaves the profile alone.
  appProfile().LastMaterialPath = QStringLiteral("before");
  dispatchRotate(material()->input(), 30, true);
  EXPECT_EQ(material()->Paper()->Filename(), kept);
  form->MRUMaterialFileListMRUItemClick(QString::fromStdString(kept));
  ASSERT_NE(material()->Paper(), nullptr);
  EXPECT_NE(material()->Paper()->Filename(), kept);
  EXPECT_EQ(form->FMaterialList.size(), 3u);
  EXPECT_NEAR(material()->geometry().FViewDegree, 0, 1e-6);
  EXPECT_EQ(appProfile().LastMaterialPath, QStringLiteral("before"));
}

TEST_F(MaterialPaneTest, TheLastMaterialLoadsAtTheNextStart) {
  const std::string path = picture("m.png");
  appProfile().LastMaterialPath = QString::fromStdString(path);
  form->LoadToolSettings();
  ASSERT_NE(material()->Paper(), nullptr);
  EXPECT_TRUE(enabled("FBtnMaterialZoomIn"));
}

}  // namespace
}  // namespace vg
