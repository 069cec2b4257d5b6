#include "app/fileReaders.h"

#include <QFileInfo>
#include <QImage>

#include "profile/appProfile.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "drawwindow/clipboardRoutines.h"
#include "platform/qt/printer.h"
#include "files/imageFile.h"
#include "files/paperFile.h"
#include "files/psdFile.h"
#include "files/wpb2File.h"
#include "materials/presetHooks.h"
#include "ui/fileDialogs.h"
#include "ui/previewFileDialog.h"

namespace vg::app {

namespace {

// The preview dialogs' box follows the profile's useFilePreview.
class TProfilePreviewSetting final : public IFilePreviewSetting {
 public:
  bool useFilePreview() const override { return appProfile().useFilePreview; }
  void setUseFilePreview(bool on) override { appProfile().useFilePreview = on; }
};

// A material set's dialog: path in: the proposed file (its folder is where the dialog starts),
// out: the chosen one.
bool presetFileDialog(std::string& path, TOpenFilterType kind) {
  const QFileInfo proposal(QString::fromStdString(path));
  std::string folder = path.empty() ? std::string() : proposal.absolutePath().toStdString();
  std::string chosen;
  if (!vg::execFileDialog(chosen, kind, proposal.fileName().toStdString(), &folder)) return false;
  path = chosen;
  return true;
}

}  // namespace

void installFileDialogs() {
  static TProfilePreviewSetting previewSetting;
  setFilePreviewSetting(&previewSetting);
  setPresetFileDialog(presetFileDialog);
}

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

bool IFileReaders::hasClipboardImage() { return vg::hasClipboardImage(); }

std::unique_ptr<TMTC> IFileReaders::clipboardImage() { return vg::getClipboardImage(); }

bool IMainDialogs::openFileDialog(QString& name, QString& folder, Integer& filterIndex) {
  std::string chosen;
  std::string dir = folder.toStdString();
  if (!vg::execFileDialog(chosen, ofAllImagesR, std::string(), &dir, &filterIndex)) return false;
  name = QString::fromStdString(chosen);
  folder = QString::fromStdString(dir);
  return true;
}

bool IMainDialogs::openEventDialog(QString& name, bool& paused, QString& folder,
                                   Integer& filterIndex) {
  std::string chosen;
  std::string dir = folder.toStdString();
  if (!execOpenEventDialog(chosen, paused, std::string(), &dir, &filterIndex)) return false;
  name = QString::fromStdString(chosen);
  folder = QString::fromStdString(dir);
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

bool TProgramDocumentFiles::execFileDialog(std::string& name, TOpenFilterType kind,
                                           const std::string& proposed, std::string& folder) {
  return vg::execFileDialog(name, kind, proposed, &folder);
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

namespace vg::app {

bool IMainDialogs::hasPrinter() { return platform::HasPrinter(); }

// The setup stays with the printer the print commands use.
void IMainDialogs::pageSetupDialog(QWidget* owner) { platform::ShowPrinterSetupDialog(owner); }

}  // namespace vg::app
