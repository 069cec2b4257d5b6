// The main window's file routing: every way a file comes in ends in openFile, which checks it,
// reuses a window that shows it and otherwise hands it to the opener of its kind; new
// documents, new from the clipboard, and saving the active document.
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include "profile/appProfile.h"
#include "app/commandLine.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "app/renderRun.h"
#include "toolpalette/toolForm.h"
#include "core/modedef.h"
#include "drawwindow/waitCursor.h"
#include "files/paperFile.h"

namespace vg::app {

namespace {

// clang-format off
constexpr const char16_t* kStrFileNotFound   = u"ファイルが見つかりません";                                  // 65021
constexpr const char16_t* kStrUnsupported    = u"%1 は未対応の形式です";                                     // 65015
constexpr const char16_t* kStrOpenFailed     = u"%1\rのオープンに失敗しました  (err=%2)";                    // 64992
constexpr const char16_t* kStrReload         = u"%1\rに加えられた変更を破棄して再読込していいですか?";      // 65022
constexpr const char16_t* kStrNewWinFailed   = u"新規ウインドウの作成に失敗しました";                        // 65020
constexpr const char16_t* kStrNotEventFile   = u"イベントファイルとして開くことができません";                // 64962
constexpr const char16_t* kStrDropFailed     = u"画像ファイルを開くことができませんでした\r    path = %1";  // 65019
constexpr const char16_t* kStrWpbNoEvents    = u"kX1.1 のイベントに追記することは出来ません\rイベントデータは無視されます...";  // 64982
constexpr const char16_t* kStrProtected      = u"イベントファイルが保護されているため、画像の保存はできません";  // 64968
constexpr const char16_t* kStrAskOverwrite   = u"上書き保存してよろしいですか？\r    path = %1";             // 64993
constexpr const char16_t* kStrOverwritten    = u"上書き保存しました (%1)";                                   // 64994
constexpr const char16_t* kStrOverwriteFail  = u"上書き保存に失敗しました";                                  // 64995
// clang-format on

// The hand-over buffer in characters.
constexpr qsizetype kHandOverChars = 4096;

// Clears the window's loading mark on every way out.
class LoadingMark {
 public:
  explicit LoadingMark(TDrawWindow* w) : FWindow(w) { FWindow->FLoadingFromFile = true; }
  ~LoadingMark() {
    if (FWindow != nullptr) FWindow->FLoadingFromFile = false;
  }
  void release() { FWindow = nullptr; }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

 private:
  TDrawWindow* FWindow;
};

bool isUnattended() { return renderSettings().renderMode || renderSettings().viewerMode; }

// A window made for a load that failed goes without questions.
void discardWindow(TDrawWindow* w) {
  if (w == nullptr) return;
  w->FLoadingFromFile = false;
  if (w->Paper() != nullptr) w->Paper()->setModified(false);
  w->close();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Gates

bool TMainForm::canAcceptFileCmd() const {
  const TDrawWindow* w = AC();
  return w == nullptr || (w->FDrawWindowState & stateBit(stHookSysMode)) == 0;
}

bool TMainForm::canAcceptOpenFile() const {
  if (isUnattended() && !drawWindows().empty()) return false;
  return canAcceptFileCmd();
}

bool TMainForm::checkFileExists(const QString& path, bool warn) const {
  const QFileInfo info(path);
  if (info.exists() && info.isFile()) return true;
  if (warn) showWarning(QStringLiteral("%1\r    path = %2").arg(str(kStrFileNotFound), path));
  return false;
}

// ---------------------------------------------------------------------------------------
// openFile

TDrawWindow* TMainForm::openFile(const QString& path) {
  TDrawWindow* result = nullptr;
  QString failure;
  if (!checkFileExists(path, true)) {
    failure = QStringLiteral("no such file");
  } else if (!canAcceptOpenFile()) {
    // Viewer and render mode take one file: a second is no failure.
    return nullptr;
  } else {
    if (TDrawWindow* open = findDrawWindow(path)) {
      FFileMRUList.InsertItem(0, path);
      FMdiArea->setActiveSubWindow(open);
      if (open->Paper() == nullptr || !open->Paper()->Modified()) return open;
      if (askConfirmation(str(kStrReload).arg(path), mbYes | mbNo) != mrYes) return open;
      open->Paper()->setModified(false);
      open->close();
    }
    TWaitCursor wait;
    const std::string p = path.toStdString();
    bool setsPath = true;
    switch (getFileFormatType(p)) {
      case frmtWPB:
        result = openWPBFile(path);
        setsPath = false;
        break;
      case frmtDUD:
        result = openDUDFile(path);
        setsPath = false;
        break;
      case frmtKXI:
        result = openDocumentFile(path);
        break;
      case frmtZVS:
      case frmtZV3:
      case frmtZV4:
      case frmtZV5:
      case frmtZV6:
        result = openEventFile(path, false);
        break;
      case frmtBMP:
      case frmtJPEG:
      case frmtPNG:
        result = openImageFile(path);
        break;
      case frmtPSD:
        result = openPSDFile(path);
        break;
      default:
        showWarning(str(kStrUnsupported).arg(path));
        break;
    }
    if (result != nullptr) {
      if (setsPath) result->filePath = p;
      if (result->Paper() != nullptr) result->Paper()->setFilename(p);
      result->updateCaption(false);
      FFileMRUList.InsertItem(0, path);
      return result;
    }
  }
  // An unattended run that cannot open its file ends here, window or not.
  if (isUnattended()) renderQuit(path, 10, failure);
  return nullptr;
}

void TMainForm::OpenParamFile(const QStringList& args) {
  // Switches begin with "-" only: a "/" begins a path here.
  QString first;
  for (const QString& a : args) {
    if (a.isEmpty() || isSwitchParam(a)) continue;
    if (first.isEmpty()) first = a;
    openFile(a);
  }
  // An unattended run that starts no replay has nothing to wait for: it ends with 10.
  if (isUnattended() && renderExitCode() < 0) {
    bool playing = false;
    for (const TDrawWindow* w : drawWindows()) playing = playing || w->m_eventPlaying;
    if (!playing)
      renderQuit(first, 10,
                 first.isEmpty() ? QStringLiteral("no recording given")
                                 : QStringLiteral("not a recording (render and viewer mode replay "
                                                  ".zvs, .zv3, .zv4, .zv5 and .zv6 files)"));
  }
}

void TMainForm::openDroppedFiles(const QStringList& paths) {
  if (TDrawWindow* w = AC(); w != nullptr && (w->FDrawWindowState & stateBit(stHookSysMode)) != 0)
    return;
  {
    TWaitCursor wait;
    for (const QString& path : paths) {
      const QString name = path.left(kHandOverChars);
      if (!checkFileExists(name, true)) continue;
      if (openFile(name) == nullptr) showError(str(kStrDropFailed).arg(name));
    }
  }
  restoreAndRaise();
}

Integer TMainForm::receiveHandOver(const QByteArray& data) {
  // The path ends at the first zero character or at the buffer's end, never past the bytes
  // received.
  QString path;
  for (qsizetype i = 0; i + 1 < data.size() && path.size() < kHandOverChars; i += 2) {
    const char16_t c = char16_t(std::uint8_t(data[i]) | std::uint8_t(data[i + 1]) << 8);
    if (c == 0) break;
    path += QChar(c);
  }
  // A second start hands over absolute paths: a relative one would be found against this
  // instance's folder, which is not what the sender meant.
  if (path.isEmpty() || QFileInfo(path).isRelative()) return 0;
  // The second start is answered at once; the file opens from the event loop, so a box shown
  // while it opens never keeps the other process waiting.
  FHandOvers << path;
  if (!FHandOverScheduled) {
    FHandOverScheduled = true;
    QTimer::singleShot(0, this, [this] {
      FHandOverScheduled = false;
      openHandOvers();
    });
  }
  return 1;
}

void TMainForm::openHandOvers() {
  if (FOpeningHandOver) return;  // the loop below, inside a box, takes them in turn
  FOpeningHandOver = true;
  while (!FHandOvers.isEmpty()) {
    const QString path = FHandOvers.takeFirst();
    if (openFile(path) != nullptr) restoreAndRaise();
  }
  FOpeningHandOver = false;
}

void TMainForm::fileMRUListMRUItemClick(const QString& path) {
  if (openFile(path) == nullptr) FFileMRUList.RemoveItem(path);
}

void TMainForm::updateWindowMRU() {
  FWindowMRUList.RemoveAllItems();
  for (TDrawWindow* w : drawWindows()) FWindowMRUList.AddItem(w->windowTitle());
}

void TMainForm::windowMRUListMRUItemClick(const QString& name) {
  const std::vector<TDrawWindow*> list = drawWindows();
  const QStringList& items = FWindowMRUList.Items();
  qsizetype index = -1;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i].compare(name, Qt::CaseInsensitive) == 0) {
      index = i;
      break;
    }
  }
  if (index < 0 || index >= qsizetype(list.size())) return;
  TDrawWindow* w = list[std::size_t(index)];
  FMdiArea->setActiveSubWindow(w);
  if (w->isMinimized()) w->showNormal();
}

// ---------------------------------------------------------------------------------------
// Openers

void TMainForm::attachToPalette(TDrawWindow* w) { palette().SetWindow(w); }

// A window whose document a reader filled: merged, fitted, ready to paint, attached.
void TMainForm::finishLoadedWindow(TDrawWindow* w, bool beginRecording) {
  {
    const auto lock = w->editLock();
    w->Paper()->makeMergedImage();
  }
  w->afterLoadFile();
  w->Paper()->setActiveStroke(palette().stroke());
  w->Paper()->startPaintMode();
  if (beginRecording) w->Paper()->eventBeginRecording();
  attachToPalette(w);
}

TDrawWindow* TMainForm::openDocumentFile(const QString& path) {
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) return nullptr;
  LoadingMark loading(w);
  if (!w->CreateEmptyPaper()) {
    discardWindow(w);
    return nullptr;
  }
  // The document's own recording stops; the file's events become its recording again.
  if (IPaperEventLink* link = paperEventLink()) link->stopRecording(*w->Paper());
  const Integer err = FReaders->loadPaperFile(path.toStdString(), *w->Paper());
  if (err != 0) {
    showError(str(kStrOpenFailed).arg(path).arg(err));
    loading.release();
    discardWindow(w);
    return nullptr;
  }
  {
    const auto lock = w->editLock();
    w->Paper()->ungroupAllLayers();
    w->Paper()->disposeUndoAll();
  }
  finishLoadedWindow(w, true);
  return w;
}

TDrawWindow* TMainForm::openPSDFile(const QString& path) {
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) return nullptr;
  LoadingMark loading(w);
  if (!w->CreateEmptyPaper()) {
    discardWindow(w);
    return nullptr;
  }
  const Integer err = FReaders->loadPSD(path.toStdString(), *w, *w->Paper());
  if (err != 0) {
    showError(str(kStrOpenFailed).arg(path).arg(err));
    loading.release();
    discardWindow(w);
    return nullptr;
  }
  finishLoadedWindow(w);
  return w;
}

TDrawWindow* TMainForm::openWPBFile(const QString& path) {
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) return nullptr;
  LoadingMark loading(w);
  if (!w->CreateEmptyPaper() || !FReaders->importWpb2File(*w->Paper(), path.toStdString())) {
    showError(str(kStrOpenFailed).arg(path).arg(1));
    loading.release();
    discardWindow(w);
    return nullptr;
  }
  // Events cannot be appended to such a document: its recording stops.
  showWarning(str(kStrWpbNoEvents));
  if (IPaperEventLink* link = paperEventLink()) link->stopRecording(*w->Paper());
  finishLoadedWindow(w);
  return w;
}

TDrawWindow* TMainForm::openImageFile(const QString& path) {
  Integer dpi = 0;
  Integer err = 0;
  std::unique_ptr<TMTC> image = FReaders->loadImageFile(path.toStdString(), &dpi, &err);
  if (image == nullptr) {
    // A picture that cannot be read says so, as the other readers do.
    showError(str(kStrOpenFailed).arg(path).arg(err != 0 ? err : 1));
    return nullptr;
  }
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) return nullptr;
  {
    LoadingMark loading(w);
    w->attachFile(path.toStdString(), *image, dpi, false, false, true);
  }
  if (w->Paper() == nullptr || w->Paper()->getLayerCount() == 0) {
    discardWindow(w);
    return nullptr;
  }
  attachToPalette(w);
  return w;
}

TDrawWindow* TMainForm::openEventFile(const QString& path, bool paused) {
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) {
    showError(str(kStrNewWinFailed));
    return nullptr;
  }
  {
    LoadingMark loading(w);
    if (!FEvents->openZVS(*w, path.toStdString())) {
      loading.release();
      discardWindow(w);
      return nullptr;
    }
  }
  w->UpdateFirstView();
  attachToPalette(w);
  FEvents->pauseEventPlay(*w, true);
  const CAppProfile& prof = appProfile();
  if (FEvents->isEventProtected(*w)) {
    if (prof.ExportSerialImages || prof.ExportGIFAnimation) showWarning(str(kStrProtected));
  } else {
    // An unattended run never waits for a dialog.
    if (prof.ShowDialogOnOpenEvent && !isUnattended()) FDialogs->eventExportDialog(true);
    FEvents->ReadEventExportSettings(*w);
  }
  FEvents->pauseEventPlay(*w, false);
  UpdateEnable(true);
  if (paused) FEvents->pauseEventPlay(*w, true);
  return w;
}

TDrawWindow* TMainForm::openDUDFile(const QString& path) {
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) {
    showError(str(kStrNewWinFailed));
    return nullptr;
  }
  {
    LoadingMark loading(w);
    if (!FEvents->openDUD(*w, path.toStdString(), Integer(drawWindows().size()))) {
      loading.release();
      discardWindow(w);
      showError(str(kStrNotEventFile));
      return nullptr;
    }
  }
  FEvents->pauseEventPlay(*w, true);
  if (!FEvents->isEventProtected(*w)) FEvents->ReadEventExportSettings(*w);
  FEvents->pauseEventPlay(*w, false);
  UpdateEnable(true);
  return w;
}

bool TMainForm::openFileWithDialog() {
  CAppProfile& p = appProfile();
  QString name;
  if (!FDialogs->openFileDialog(name, p.loadPath, p.pictLoadExtIdx)) return false;
  return openFile(name) != nullptr;
}

bool TMainForm::openEventFileWithDialog() {
  if (!canAcceptOpenFile()) return false;
  CAppProfile& p = appProfile();
  QString& folder = (p.FileIODir & 4) != 0 ? p.eventPath : p.loadPath;
  QString name;
  bool paused = false;
  if (!FDialogs->openEventDialog(name, paused, folder, p.eventLoadExtIdx)) return false;
  if (!checkFileExists(name, true)) return false;
  TDrawWindow* w = nullptr;
  const frmtType kind = getFileFormatType(name.toStdString());
  if (kind == frmtDUD) {
    w = openDUDFile(name);
  } else if (kind >= frmtZVS && kind <= frmtZV6) {
    w = openEventFile(name, paused);
    if (w != nullptr) {
      w->filePath = name.toStdString();
      if (w->Paper() != nullptr) w->Paper()->setFilename(w->filePath);
      w->updateCaption(false);
    }
  }
  if (w == nullptr)
    showError(str(kStrNotEventFile));
  else
    updateEventPlayCaption(w, Cardinal(QDateTime::currentMSecsSinceEpoch()), 0, 100);
  actions().updateAll();
  return w != nullptr;
}

// ---------------------------------------------------------------------------------------
// New documents and saving

bool TMainForm::newDocument() {
  SNewDocumentValues v;
  v.name = QString::fromStdString(TDrawWindow::getUntitledName(appProfile().UseDateFileName));
  const QString proposed = v.name;
  if (!FDialogs->newDocumentDialog(v)) return false;
  if (v.name.isEmpty()) v.name = proposed;
  return createNewDocument(v.width, v.height, v.dpi, v.transparent, true, v.name);
}

bool TMainForm::createNewDocument(Integer width, Integer height, Integer dpi,
                                  bool canvasTransparent, bool layerTransparent,
                                  const QString& name) {
  TDrawWindow* w = CreateMDIChild(QString());
  bool ok = false;
  if (w != nullptr) {
    try {
      ok = w->CreateNewPaper(name.toStdString(), width, height, dpi, canvasTransparent,
                             layerTransparent);
      if (ok) {
        w->Paper()->startPaintMode();
        w->UpdateFirstView();
        attachToPalette(w);
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    showError(str(kStrNewWinFailed));
    discardWindow(w);
  }
  return ok;
}

bool TMainForm::newFromClipboard() {
  std::unique_ptr<TMTC> image = FReaders->clipboardImage();
  if (image == nullptr) return false;
  TDrawWindow* w = CreateMDIChild(QString());
  if (w == nullptr) return false;
  w->attachFile(std::string(), *image, 0, true, true, true);
  attachToPalette(w);
  return true;
}

bool TMainForm::saveActiveDocument() {
  TDrawWindow* w = AC();
  if (w == nullptr) return false;
  if (w->FStroking || w->FLoadingFromFile || w->FSavingToFile) return true;
  if (!w->hasFileName()) return w->doSaveAs();
  const CAppProfile& p = appProfile();
  const QString path = QString::fromStdString(w->filePath);
  if (!p.silentFileIO && askConfirmation(str(kStrAskOverwrite).arg(path), mbYes | mbNo) != mrYes)
    return true;
  if (!w->savePaper(w->filePath, false)) {
    showError(str(kStrOverwriteFail));
    return false;
  }
  const QString done = str(kStrOverwritten).arg(path);
  if (p.silentFileIO)
    outputStatusText(done, stiHint);
  else
    showInformation(done);
  w->updateCaption(false);
  return true;
}

}  // namespace vg::app
