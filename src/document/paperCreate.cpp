// New document, paper size and canvas colour.
#include "core/exUtils.h"
#include "document/paper.h"
#include "platform/platform.h"
#include "platform/progress.h"

namespace vg {

namespace {

// Shows the busy cursor for its lifetime; on the way out (an exception included) the document's
// update rectangle becomes the whole paper and the cursor is restored.
class TCreateScope {
 public:
  // The handle returned by setCursorById is kept in FOld, and the destructor hands it back to
  // setCursor.
  explicit TCreateScope(TPaper& APaper)
      : FPaper(APaper), FOld(platform::hooks().setCursorById(platform::kCursorWait)) {}
  ~TCreateScope() {
    // The size is read when the scope ends, so it is the one changePaperSize has set by then, and
    // the rectangle replaces whatever the steps in between left.
    FPaper.SetLastUpdateRect(sizeToRect(FPaper.PaperSize()));
    platform::hooks().setCursor(FOld);
  }
  // A second copy would restore the cursor and overwrite the update rectangle twice.
  TCreateScope(const TCreateScope&) = delete;
  TCreateScope& operator=(const TCreateScope&) = delete;

 private:
  TPaper& FPaper;
  platform::CursorHandle FOld;
};

// Both ends are allowed: with a limit of 100, sides 1 and 100 pass while 0 and 101 fail.
constexpr bool sideOk(Integer v, Integer hi) { return v >= 1 && v <= hi; }

}  // namespace

bool TPaper::paperSideOk(Integer AW, Integer AH) const {
  return sideOk(AW, kMaxPaperSide) && sideOk(AH, kMaxPaperSide);
}

// Works in two locked halves with the wait for the merge thread between them. A refused size
// returns before any member changes. The lock is released before the wait, so a pass that needs it
// is not held up by this call.
bool TPaper::changePaperSize(TFlowImage* AFlow, Integer AWidth, Integer AHeight) {
  if (!paperSideOk(AWidth, AHeight)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    m_paperSize = {AWidth, AHeight};
    if (layerMngr != nullptr) layerMngr->setPaperSize(AWidth, AHeight);
    if (m_select != nullptr) m_select->Resize(AWidth, AHeight);
    // Every saved selection's preview is redrawn for the new paper (setPaperSize redraws them
    // itself when the size changes).
    if (FMaskMngr->PaperSize() != m_paperSize)
      FMaskMngr->setPaperSize(m_paperSize);
    else
      FMaskMngr->updatePreviewAll();
    if (AFlow != nullptr) AFlow->changeSize(false);
  }
  // The merge thread writes the merged images: let it finish its pass first, keeping the
  // window painted meanwhile (the pump delivers no user input).
  if (!isEventPlaying()) {
    while (!FThreadUpdateEvent->WaitFor(50)) processPendingMessages();
  }
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  // The merged image gets the full size of its mipmap level. The two working images are as wide as
  // the level but only one band of kMergeBandRows high, scaled down to that level, and are cleared
  // when Resize reports true.
  for (Integer n = 0; n < kMergedLevels; ++n) {
    const sSize s = mipmapLevelSize(m_paperSize, n);
    const Integer band = mipmapLevelSize({0, kMergeBandRows}, n).y;
    TTC* m = FMergedImageList[static_cast<std::size_t>(n)].get();
    m->ResizeFilled(s.x, s.y, kClearPixel);
    if (TMTC* c = FTmpClippingImageList[static_cast<std::size_t>(n)].get(); c->Resize(s.x, band))
      c->fillAll(kClearPixel);
    if (TMTC* b = FTmpMergeImageList[static_cast<std::size_t>(n)].get(); b->Resize(s.x, band))
      b->fillAll(kClearPixel);
  }
  return true;
}

bool TPaper::eventEditCreate(const std::string& AName, TFlowImage* AFlow, Integer AWidth,
                             Integer AHeight, Integer ADpi, bool ACanvasTransparent,
                             bool ALayerTransparent) {
  return eventEditCreate(AName, AFlow, AWidth, AHeight, AWidth, AHeight, ADpi, ACanvasTransparent,
                         ALayerTransparent);
}

// Checks the sizes, resizes the paper, then creates and clears the first layer, and records the
// command last.
bool TPaper::eventEditCreate(const std::string& AName, TFlowImage* AFlow, Integer APaperW,
                             Integer APaperH, Integer ALayerW, Integer ALayerH, Integer ADpi,
                             bool ACanvasTransparent, bool ALayerTransparent) {
  const bool kx1 = actPaintLevel == PAINT_LEVEL_kX1;
  // Sizes from a file or a recording are checked before anything changes.
  if (!paperSideOk(APaperW, APaperH)) return false;
  // In the kX1 level the layer is created with the paper's size, so the layer sides passed in are
  // not checked.
  if (!kx1 && !(sideOk(ALayerW, kMaxLayerSide) && sideOk(ALayerH, kMaxLayerSide))) return false;

  // Opened after the checks, so a refused call changes neither the cursor nor the update
  // rectangle.
  TCreateScope scope(*this);
  m_filename = AName;
  m_paperDPI = ADpi;
  bVisCanvasCol = !ACanvasTransparent;
  // The result can be ignored because the same paper sides have already passed paperSideOk.
  changePaperSize(AFlow, APaperW, APaperH);

  const Integer idx = kx1 ? CreateLayer(0, APaperW, APaperH, LM_MUL, 255, true)
                          : CreateLayer(0, ALayerW, ALayerH, LM_STD, 255, true);
  if (CLayerData* ld = getLayer(idx)) {
    layerMngr->setDefaultCaption(idx, 1);
    ld->Image()->clearImage(ld->mode());
    // A kX1 layer starts opaque whatever ALayerTransparent says.
    const bool transparent = !kx1 && ALayerTransparent;
    ld->fillAlpha(transparent ? 0 : 255);
    ld->initPreview(transparent);
  }
  EventLayerActive(AFlow, 0, emLayerImage);
  UpdateMergedImages(nullptr);
  // The default gradation runs along the top edge from the left side to the right.
  setGradation(TPoint{0, 0}, TPoint{APaperW, 0});
  // A replay skips this, so playing a recording does not record the creation again.
  if (!isEventPlaying() && eventRecorder != nullptr) {
    eventRecorder->pushEventCreatePaperEx(APaperW, APaperH, ALayerW, ALayerH, ADpi,
                                          ACanvasTransparent, ALayerTransparent, 1);
    eventBeginRecording();
  }
  m_ready = true;
  return true;
}

bool TPaper::LayerCreate(const std::string& AName, TFlowImage* AFlow, Integer AWidth,
                         Integer AHeight, Integer ADpi, bool ACanvasTransparent,
                         bool ALayerTransparent) {
  if (!paperSideOk(AWidth, AHeight)) return false;
  // The new selection is built for the new paper size, and after the size check, so a bad size
  // leaves the old one in place.
  m_select = std::make_unique<TSelectMng>(AWidth, AHeight);
  return eventEditCreate(AName, AFlow, AWidth, AHeight, ADpi, ACanvasTransparent,
                         ALayerTransparent);
}

bool TPaper::EventEditPC(Cardinal AColor, bool AUndo) {
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventPaperColor(AColor);
    // Pushed before changePaperColor, while the document still has its old colour.
    pushUndoPaperColor(AColor);
  }
  changePaperColor(AColor);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

}  // namespace vg
