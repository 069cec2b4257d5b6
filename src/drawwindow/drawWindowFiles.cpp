// The drawing window's document files: names of new documents, saving the document in the
// format its extension names, saving under a new name, saving layers as pictures, and building
// the document from a picture.
#include <QApplication>
#include <QEventLoop>
#include <QCursor>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/blendKernels.h"
#include "core/bmpFile.h"
#include "core/blendTable.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/waitCursor.h"
#include "files/imageFile.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "files/paperMessages.h"

namespace vg {

namespace {

// clang-format off
constexpr const char* kStrUntitled        = "名称未設定 %d";                            // 64937
constexpr const char* kStrSaveFailedCode  = "%sの保存に失敗しました (err=%d)";          // 65000
constexpr const char* kStrSavedAs         = "%s として保存しました";                    // 65009
constexpr const char* kStrSavedBitmap     = "画像をビットマップで保存しました";         // 65010
constexpr const char* kStrSavedJpeg       = "画像をJPEGで保存しました";                 // 65011
constexpr const char* kStrSavedKind       = "%s形式で画像を保存しました";               // 65012
constexpr const char* kStrLayerSaved      = "レイヤーを保存しました";                   // 65013
constexpr const char* kStrLayerSaveFailed = "レイヤーの保存に失敗しました";             // 65014
constexpr const char* kStrUnsupported     = "%s は未対応の形式です";                    // 65015
constexpr const char* kStrSaveFailed      = "%s\rの保存に失敗しました";                 // 65016
constexpr const char* kStrNoSaveInKind    = "この形式での保存はサポートしていません";   // 65017
constexpr const char* kStrNoMemory        = "メモリ不足のため実行できませんでした";     // 64946
constexpr const char* kStrLayerName       = "%s[%d](%s)";                               // 64465
constexpr const char* kStrLayerNameNew    = "名称未設定[%d](%s)";                       // 64466
// clang-format on

// The largest side of a document made from a picture.
constexpr Integer kMaxAttachSide = 10000;

template <typename... Args>
std::string format(const char* fmt, Args... args) {
  const int n = std::snprintf(nullptr, 0, fmt, args...);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, args...);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

namespace fs = std::filesystem;

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }
std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

// The starting folder of a save dialog: the document's own folder when allowed (or forced)
// and it exists; otherwise the save or the load folder by bit 1.
std::string startFolder(const SFileIOSettings& s, const std::string& docName, bool forceOwn) {
  const std::string own = folderOf(docName);
  if ((forceOwn || (s.FileIODir & 1) != 0) && folderExists(own)) return own;
  return (s.FileIODir & 2) != 0 ? s.savePath : s.loadPath;
}

// A DIB block made by makeBMP24 / makeBMP32, freed at the end of the scope.
struct DibBlock {
  BITMAPINFOHEADER info{};
  PByte ptr = nullptr;
  ~DibBlock() { std::free(ptr); }
};

// Makes a layer title safe as part of a file name in one folder: path delimiters, control
// characters and ".." become "_".
std::string safeFileNamePart(const std::string& title) {
  std::string s = title;
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) c = '_';
  }
  for (std::size_t p = s.find(".."); p != std::string::npos; p = s.find("..", p)) {
    s.replace(p, 2, "__");
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names and states

std::string TDrawWindow::getUntitledName(bool AUseDate) {
  static Integer counter = 0;
  if (AUseDate) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return format("%4d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  }
  ++counter;
  return format(kStrUntitled, counter);
}

std::string TDrawWindow::getUntitledName() const {
  return getUntitledName(files().fileSettings().UseDateFileName);
}

bool TDrawWindow::canSave() const {
  if (FPaper == nullptr || FPaper->PaperMode() != PM_NORMAL || FPaper->LockedMode()) return false;
  if (m_eventPlaying || FSavingToFile || FLoadingFromFile) return false;
  return canChangeView();
}

bool TDrawWindow::isEventRecording() const {
  if (FPaper == nullptr || m_eventPlaying) return false;
  const IPaperRecorder* r = FPaper->__getEventMngr();
  return r != nullptr && r->isRecording();
}

bool TDrawWindow::canSaveEvent() const { return isEventRecording() && !FPaper->LockedMode(); }

// ---------------------------------------------------------------------------------------
// Writers

bool TDrawWindow::saveNativePaper(const std::string& APath) {
  if (FPaper == nullptr) return false;
  Cardinal flags = 1 | 4;
  const CMaskMngr* masks = FPaper->__getMaskMngr();
  if (masks != nullptr && (masks->getMaskCount() > 1 || masks->hasActiveMask())) flags |= 2;
  if (const IRulerList* rulers = FPaper->__getRulerMngr();
      rulers != nullptr && rulers->getCount() > 0)
    flags |= 0x10000;
  if (canSaveEvent()) flags |= 8;
  return files().savePaperFile(APath, *FPaper, flags);
}

bool TDrawWindow::savePsdPaper(const std::string& APath) {
  if (FPaper == nullptr) return false;
  const Integer err = files().savePSD(APath, *this, *FPaper, files().fileSettings().psdSaveVer);
  if (err != 0) {
    // A failed write leaves the modified flag as it was.
    files().showWarning(format(kStrSaveFailedCode, "PSD ", err));
    return false;
  }
  if (FPaper->Modified()) setModified(isEventRecording());
  return true;
}

Integer TDrawWindow::savePaperPng(const std::string& APath, const TMTC& AImage) {
  return savePaperPngEx(APath, AImage, false);
}

Integer TDrawWindow::savePaperPngEx(const std::string& APath, const TMTC& AImage, bool ADialog) {
  if (FPaper == nullptr) return 1;
  bool alpha = !FPaper->isVisCanvasColor();
  if (ADialog && !files().showPngOptionDialog(alpha)) return 2;
  const bool canvasShown = FPaper->isVisCanvasColor();
  const bool pattern = FPaper->isVisBGPattern();
  const Integer dpi = FPaper->PaperDPI();
  DibBlock dib;
  bool made = false;
  // With alpha the layers are written without the canvas colour; without alpha over it. When
  // the document shows the other way, the merged image is made the needed way for the moment.
  const bool switchCanvas =
      alpha == canvasShown && FPaper->switchVisCanvasColor(!canvasShown, true, true, false);
  const TMTC* src = switchCanvas ? FPaper->VRAM() : &AImage;
  if (alpha) {
    sBox box{0, 0, FPaper->PaperSize().x, FPaper->PaperSize().y};
    made = makeBMP32(*src, dpi, &box, dib.info, dib.ptr);
  } else {
    made = makeBMP24(*src, dpi, dib.info, dib.ptr);
  }
  if (switchCanvas) FPaper->switchVisCanvasColor(canvasShown, pattern, true, false);
  if (!made) return 1;
  return savePngFile(APath, &dib.info, dib.ptr, 1) == 0 ? 0 : 1;
}

Integer TDrawWindow::savePaperJpeg(const std::string& APath, const TMTC& AImage) {
  if (FPaper == nullptr) return 1;
  TJpegSaveOption opt;
  if (!files().showJpegOptionDialog(opt)) return 2;
  SJpegSaveOptions o;
  o.progressive = opt.Progressive ? 1 : 0;
  o.grayscale = opt.Grayscale ? 1 : 0;
  o.smoothing = opt.Smooth > 0 ? opt.Smooth : 0;
  o.quality = opt.Quality;
  BITMAPINFOHEADER info{};
  AImage.setupInfoHeader32(info, FPaper->PaperDPI());
  return saveJpegFile(APath, &info, AImage.Buffer(), o) == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Saving the document

void TDrawWindow::waitMergeIdle() {
  // The merge thread sets the event when its pass is done; the window's events go on meanwhile
  // in a loop of its own, which the event's setting ends (through the window, which outlives
  // its merge thread; the loop may be gone by the time a late setting arrives).
  QEventLoop loop;
  auto waiting = std::make_shared<QEventLoop*>(&loop);
  FThreadUpdateEvent->setOnSet([this, waiting] {
    QMetaObject::invokeMethod(
        this,
        [waiting] {
          if (*waiting != nullptr) (*waiting)->quit();
        },
        Qt::QueuedConnection);
  });
  if (!FThreadUpdateEvent->isSet()) loop.exec();
  *waiting = nullptr;
  FThreadUpdateEvent->setOnSet(nullptr);
}

std::unique_lock<std::recursive_mutex> TDrawWindow::sizeChangeLock() {
  // The document's size change waits for the merge thread's pass to end: the thread must not
  // be kept waiting for the composite lock meanwhile.
  return std::unique_lock<std::recursive_mutex>();
}

bool TDrawWindow::savePaper(const std::string& APath, bool ADlg) {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!m_eventPlaying) waitMergeIdle();
  FSavingToFile = true;
  palette().UpdateLists();
  TWaitCursor wait;
  bool switchedCanvasOn = false;
  bool ok = false;
  bool cancelled = false;
  std::string message;
  std::string failure;
  try {
    TTC* vram = FPaper->VRAM();
    switch (getFileFormatType(APath)) {
      case frmtWPB:
        failure = kStrNoSaveInKind;
        break;
      case frmtKXI:
        ok = saveNativePaper(APath);
        if (ok) {
          message = format(kStrSavedAs, APath.c_str());
          setModified(false);
        }
        break;
      case frmtBMP:
        ok = vram != nullptr && saveBitmap(*vram, APath, FPaper->PaperDPI());
        if (ok) message = kStrSavedBitmap;
        break;
      case frmtJPEG: {
        if (!FPaper->isVisCanvasColor())
          switchedCanvasOn =
              FPaper->switchVisCanvasColor(true, FPaper->isVisBGPattern(), true, false);
        vram = FPaper->VRAM();
        const Integer r = vram != nullptr ? savePaperJpeg(APath, *vram) : 1;
        ok = r == 0;
        cancelled = r == 2;
        if (ok) message = kStrSavedJpeg;
        break;
      }
      case frmtPNG: {
        const Integer r = vram != nullptr ? savePaperPngEx(APath, *vram, true) : 1;
        ok = r == 0;
        cancelled = r == 2;
        if (ok) message = format(kStrSavedKind, "PNG");
        break;
      }
      case frmtPSD:
        ok = savePsdPaper(APath);
        if (ok) message = format(kStrSavedAs, APath.c_str());
        break;
      default:
        failure = format(kStrUnsupported, APath.c_str());
        break;
    }
  } catch (const std::exception&) {
    // A writer that could not create its file: a failed save.
    ok = false;
  }
  if (ADlg && !cancelled) {
    if (ok)
      files().showInformation(message);
    else
      files().showWarning(!failure.empty() ? failure : format(kStrSaveFailed, APath.c_str()));
  }
  if (ok) files().insertRecentFile(APath);
  if (switchedCanvasOn) FPaper->switchVisCanvasColor(false, FPaper->isVisBGPattern(), true, false);
  FSavingToFile = false;
  palette().UpdateLists();
  // A cancelled options dialog wrote nothing: the document is not saved.
  return ok;
}

bool TDrawWindow::doSaveAs() {
  if (FPaper == nullptr || FStroking) return false;
  const SFileIOSettings s = files().fileSettings();
  const std::string proposed = fileNameOf(FPaper->Filename());
  std::string folder = startFolder(s, FPaper->Filename(), false);
  std::string chosen;
  if (!files().execFileDialog(chosen, ofAllImagesW, proposed, folder)) return false;
  const bool saved = savePaper(chosen, true);
  if (saved) {
    filePath = chosen;
    FPaper->setFilename(chosen);
    files().storeFolder((s.FileIODir & 2) != 0, folder);
  }
  updateCaption(false);
  // Whether the document now lies in a file (a closing window goes on only then).
  return saved;
}

// ---------------------------------------------------------------------------------------
// Layers as pictures

bool TDrawWindow::saveLayer(Integer AIdx) {
  if (!canSave() || FPaper->getLayer(AIdx) == nullptr) return false;
  commitPendingMove();
  const CLayerData* layer = FPaper->getLayer(AIdx);
  const std::string& doc = FPaper->Filename();
  const std::string proposed =
      !doc.empty() ? format(kStrLayerName, stemOf(doc).c_str(), AIdx, layer->Caption().c_str())
                   : format(kStrLayerNameNew, AIdx, layer->Caption().c_str());
  const SFileIOSettings s = files().fileSettings();
  std::string folder = startFolder(s, doc, true);
  std::string chosen;
  if (!files().execFileDialog(chosen, ofLayerImagesW, proposed, folder)) return false;
  const bool ok = saveLayer(chosen, AIdx);
  if (ok) files().storeFolder((s.FileIODir & 2) != 0, folder);
  return ok;
}

bool TDrawWindow::saveLayer(const std::string& APath, Integer AIdx) {
  const CLayerData* layer = FPaper != nullptr ? FPaper->getLayer(AIdx) : nullptr;
  if (layer == nullptr) return false;
  std::string err;
  const bool ok = saveLayer(APath, layer, getFileFormatType(APath), err);
  files().showInformation(ok ? std::string(kStrLayerSaved) : err);
  return ok;
}

bool TDrawWindow::saveLayer(const std::string& APath, const CLayerData* ALayer, frmtType AFrmt,
                            std::string& AErrMsg) {
  AErrMsg.clear();
  if (ALayer == nullptr || ALayer->Image() == nullptr) {
    AErrMsg = kStrLayerSaveFailed;
    return false;
  }
  sBox box{0, 0, ALayer->Image()->Width(), ALayer->Image()->Height()};
  const bool text = ALayer->LayerType() == ltText;
  if (text) {
    const sBox tb = ALayer->textBox();
    const Integer x0 = std::min(box.x, tb.x), y0 = std::min(box.y, tb.y);
    const Integer x1 = std::max(box.x + box.w, tb.x + tb.w);
    const Integer y1 = std::max(box.y + box.h, tb.y + tb.h);
    box = {0, 0, x1 - x0, y1 - y0};
  }
  bool ok = false;
  try {
    TMTC image;
    if (box.w <= 0 || box.h <= 0 || !image.Resize(box.w, box.h)) {
      AErrMsg = kStrNoMemory;
      return false;
    }
    image.fillAll(0x00FFFFFF);
    // A text layer's pixels are its rendered text, drawn from the text box's corner.
    TPoint dst{0, 0};
    if (text) dst = {std::max(0, ALayer->textBox().x), std::max(0, ALayer->textBox().y)};
    sBox src{0, 0, ALayer->Image()->Width(), ALayer->Image()->Height()};
    ALayer->Image()->bltToEx(&image, &dst, &src, 255, mixPixelStd);
    DibBlock dib;
    sBox all{0, 0, box.w, box.h};
    if (!makeBMP32(image, FPaper != nullptr ? FPaper->PaperDPI() : 72, &all, dib.info, dib.ptr)) {
      AErrMsg = kStrNoMemory;
      return false;
    }
    switch (AFrmt) {
      case frmtBMP:
        ok = saveBmpFile(APath, &dib.info, dib.ptr) == 0;
        break;
      case frmtPNG:
        ok = savePngFile(APath, &dib.info, dib.ptr, 1) == 0;
        break;
      default:
        AErrMsg = format(kStrUnsupported, fs::path(APath).extension().string().c_str());
        return false;
    }
  } catch (const std::bad_alloc&) {
    AErrMsg = kStrNoMemory;
    return false;
  }
  if (!ok && AErrMsg.empty()) AErrMsg = kStrLayerSaveFailed;
  return ok;
}

bool TDrawWindow::saveAllLayers() {
  if (!canSave()) return false;
  commitPendingMove();
  SSaveAllLayerValue value;
  value.fileName = stemOf(FPaper->Filename());
  if (!files().showSaveAllLayerDialog(value)) return false;
  bool ok;
  {
    TWaitCursor wait;
    ok = saveAllLayers(value);
  }
  if (ok) files().showInformation(kStrLayerSaved);
  return ok;
}

bool TDrawWindow::saveAllLayers(const SSaveAllLayerValue& AValue) {
  if (FPaper == nullptr) return false;
  Integer number = 0;
  const Integer count = FPaper->getLayerCount();
  for (Integer i = 0; i < count; ++i) {
    const CLayerData* layer = FPaper->getLayer(i);
    if (layer == nullptr) continue;
    if (layer->LayerType() == ltSetBegin) {
      const CLayerData* end = layer->LayerSetPair();
      if (AValue.onlyVisibleLayer && end != nullptr && !end->Visible()) {
        for (Integer j = i + 1; j < count; ++j) {
          if (FPaper->getLayer(j) == end) {
            i = j;
            break;
          }
        }
      }
      continue;
    }
    if (layer->LayerType() == ltSetEnd) continue;
    if (AValue.onlyVisibleLayer && !layer->Visible()) continue;
    const std::string name =
        (fs::path(AValue.FolderPath) / format("%s_%.4d_%s.png", AValue.fileName.c_str(), number,
                                              safeFileNamePart(layer->Caption()).c_str()))
            .string();
    std::string err;
    if (!saveLayer(name, layer, getFileFormatType(name), err)) {
      files().showInformation(err);
      return false;
    }
    ++number;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Building the document from a picture

void TDrawWindow::attachFile(const std::string& APath, const TMTC& ATc, Integer ADpi, bool, bool,
                             bool) {
  const Integer iw = std::min(ATc.Width(), kMaxAttachSide);
  const Integer ih = std::min(ATc.Height(), kMaxAttachSide);
  const std::string name = APath.empty() ? getUntitledName() : APath;
  if (!CreateEmptyPaper()) return;
  FPaper->setActiveStroke(palette().stroke());
  FPaper->startPaintMode();
  if (!FPaper->eventEditCreate(name, FPaper->FlowImage(), iw, ih, iw, ih, ADpi, false, true))
    return;
  {
    const auto lock = editLock();
    const Integer index = FPaper->ActiveLayer();
    // The recording opens with the picture as the layer's content: the part the document
    // holds, so that a replay sizes its layer as this one.
    if (IPaperRecorder* rec = FPaper->__getEventMngr()) {
      if (iw == ATc.Width() && ih == ATc.Height()) {
        rec->pushEventImage(index, ATc, nullptr, nullptr, 5);
      } else {
        TMTC part(iw, ih);
        TPoint origin{0, 0};
        sBox box{0, 0, iw, ih};
        if (part.isEnable() && part.copyArea(&ATc, &origin, &box))
          rec->pushEventImage(index, part, nullptr, nullptr, 5);
      }
    }
    FPaper->bltToLayer(index, &ATc, 0, 0, 255);
    FPaper->EventLayerActive(FPaper->FlowImage(), index, emLayerImage);
    FPaper->updatePreviewAll();
    FPaper->makeMergedImage();
  }
  afterLoadFile();
  if (!APath.empty()) {
    filePath = APath;
    FPaper->setFilename(APath);
  }
  updateCaption(false);
  PaperChangeReadyState(true);
}

void TDrawWindow::afterLoadFile() {
  // The document was filled after the view took it: the view takes its size again.
  if (FPaper != nullptr) FView.setPaper(FPaper.get());
  updateCaption(false);
  MoveToCenter();
  if (!isMaximized()) formSizeCorrect(true, false);
  updateViewport();
  initScrollPos();
  ZoomAuto(false, false, true);
  SetAllDoneMerge(true);
  SetThreadViewIndex();
  BltPaperView(nullptr);
  Repaint();
}

}  // namespace vg
