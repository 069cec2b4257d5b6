#include "app/fileReaders.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>

#include "app/appProfile.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "files/imageFile.h"
#include "files/paperFile.h"
#include "files/psdFile.h"
#include "files/wpb2File.h"

namespace vg::app {

namespace {

QString imageFilter() {
  return QStringLiteral(
      "Images (*.kxi *.bmp *.jpg *.jpeg *.jpe *.jif *.jfif *.jfi *.png *.psd *.wpb);;All files "
      "(*)");
}

}  // namespace

Integer IFileReaders::loadPaperFile(const std::string& path, TPaper& paper) {
  return vg::loadPaperFile(path, paper);
}

std::unique_ptr<TMTC> IFileReaders::loadImageFile(const std::string& path, Integer* dpi,
                                                  Integer* err) {
  return vg::loadImageFile(path, dpi, err);
}

Integer IFileReaders::loadPSD(const std::string& path, TDrawWindow&, TPaper& paper) {
  return vg::loadPSD(path, paper);
}

bool IFileReaders::importWpb2File(TPaper& paper, const std::string& path) {
  return vg::importWpb2File(paper, path) == 1;
}

bool IFileReaders::hasClipboardImage() { return !QApplication::clipboard()->image().isNull(); }

std::unique_ptr<TMTC> IFileReaders::clipboardImage() {
  const QImage q = QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
  if (q.isNull() || q.width() <= 0 || q.height() <= 0) return nullptr;
  auto img = std::make_unique<TMTC>();
  if (!img->Resize(q.width(), q.height())) return nullptr;
  for (int y = 0; y < q.height(); ++y) {
    const auto* row = reinterpret_cast<const Cardinal*>(q.constScanLine(y));
    for (int x = 0; x < q.width(); ++x) *reinterpret_cast<Cardinal*>(img->seekPixel(x, y)) = row[x];
  }
  return img;
}

bool IMainDialogs::openFileDialog(QString& name, QString& folder) {
  const QString chosen =
      QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder, imageFilter());
  if (chosen.isEmpty()) return false;
  name = chosen;
  folder = QFileInfo(chosen).absolutePath();
  return true;
}

bool IMainDialogs::openEventDialog(QString& name, bool& paused, QString& folder) {
  const QString chosen = QFileDialog::getOpenFileName(
      QApplication::activeWindow(), QString(), folder,
      QStringLiteral("Event files (*.zvs *.zv3 *.zv4 *.zv5 *.zv6 *.qa3 *.qa4 *.qne *.dud)"));
  if (chosen.isEmpty()) return false;
  name = chosen;
  paused = false;
  folder = QFileInfo(chosen).absolutePath();
  return true;
}

SFileIOSettings TProgramDocumentFiles::fileSettings() const {
  const CAppProfile& p = appProfile();
  SFileIOSettings s;
  s.UseDateFileName = p.UseDateFileName;
  s.FileIODir = p.FileIODir;
  s.savePath = p.savePath.toStdString();
  s.loadPath = p.loadPath.toStdString();
  s.psdSaveVer = p.psdSaveVer;
  return s;
}

void TProgramDocumentFiles::storeFolder(bool savePath, const std::string& folder) {
  (savePath ? appProfile().savePath : appProfile().loadPath) = QString::fromStdString(folder);
}

bool TProgramDocumentFiles::execFileDialog(std::string& name, eFileDialogKind kind,
                                           const std::string& proposed, std::string& folder) {
  const QString filter = kind == ofLayerImagesW
                             ? QStringLiteral("PNG (*.png);;BMP (*.bmp)")
                             : QStringLiteral(
                                   "Verdigrain (*.kxi);;PNG (*.png);;BMP (*.bmp);;JPEG "
                                   "(*.jpg *.jpeg);;PSD (*.psd)");
  const QString start = QString::fromStdString(folder) + u'/' + QString::fromStdString(proposed);
  const QString chosen =
      QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), start, filter);
  if (chosen.isEmpty()) return false;
  name = chosen.toStdString();
  folder = QFileInfo(chosen).absolutePath().toStdString();
  return true;
}

void TProgramDocumentFiles::showInformation(const std::string& text) {
  app::showInformation(QString::fromStdString(text));
}

void TProgramDocumentFiles::showWarning(const std::string& text) {
  app::showWarning(QString::fromStdString(text));
}

void TProgramDocumentFiles::insertRecentFile(const std::string& path) {
  if (auto* main = dynamic_cast<TMainForm*>(mainWindow()))
    main->fileMRUList().InsertItem(0, QString::fromStdString(path));
}

bool TProgramDocumentFiles::savePaperFile(const std::string& path, TPaper& paper, Cardinal flags) {
  return vg::savePaperFile(path, paper, flags);
}

Integer TProgramDocumentFiles::savePSD(const std::string& path, TDrawWindow&, TPaper& paper,
                                       Integer) {
  return vg::savePSD(path, paper);
}

}  // namespace vg::app
