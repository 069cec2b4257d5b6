/*
 * Shows a filter's effect on the visible part of a layer by running it on the layer itself. A draw
 * restores the excerpt from the runner's copy, filters it, reads the pixels out and restores it
 * again. Attach must succeed first; until then the plain frame is drawn.
 */
#include "filterui/previewFilter.h"

#include "core/vtc.h"
#include "document/waitCursor.h"
#include "filters/filterCore.h"
#include "layers/layerData.h"

namespace vg::filterui {

TPreviewFilter::TPreviewFilter(QWidget* parent) : TPreviewFrame(parent) {}

// AArg is kept as a pointer, so the record must outlive its use here, and later draws see its new
// values.
bool TPreviewFilter::Attach(IFilterWindow* AWindow, CFlt4Core* ARunner, const void* AArg,
                            Integer ASize) {
  if (ARunner == nullptr || !ARunner->CheckParams()) return false;
  if (!TPreviewFrame::Attach(AWindow, ARunner->FlowImage(), ARunner->LayerIndex())) return false;
  centreOn(ARunner->maskRect());
  FFltMngr = ARunner;
  ArgPtr = AArg;
  ArgSize = ASize;
  return true;
}

namespace {

// Puts the excerpt of the runner's copy back into the layer when it goes.
class TExcerptRestore {
 public:
  TExcerptRestore(CFlt4Core& ARunner, const sBox& ABox) : FRunner(ARunner), FBox(ABox) {}
  ~TExcerptRestore() { restore(); }
  TExcerptRestore(const TExcerptRestore&) = delete;
  TExcerptRestore& operator=(const TExcerptRestore&) = delete;
  void restore() {
    TPoint at = FBox.pos();
    sBox box = FBox;
    FRunner.LayerData()->Image()->copyArea(FRunner.bkupTC(), &at, &box);
  }

 private:
  CFlt4Core& FRunner;
  sBox FBox;
};

}  // namespace

void TPreviewFilter::DrawViewTC() {
  if (FFltMngr == nullptr || !FFltMngr->CheckParams()) {
    TPreviewFrame::DrawViewTC();
    return;
  }
  if (FDrag || FScale) {
    TPreviewFrame::DrawViewTC();
    return;
  }
  TWaitCursor cursor;
  const sBox box{FSrcPos.x, FSrcPos.y, SrcAdjWidth(), SrcAdjHeight()};
  const sRect view{box.x, box.y, box.x + box.w, box.y + box.h};
  {
    TExcerptRestore guard(*FFltMngr, box);
    // The filter must start from the untouched copy, or effects could add up.
    guard.restore();
    // A refused run leaves the old view standing; the guard still restores the layer.
    if (!FFltMngr->Filter(ArgPtr, ArgSize, &view)) return;
    FSrcTC->fillAll(0);
    TPoint at{0, 0};
    sBox src = box;
    FFltMngr->LayerData()->Image()->bltTo(FSrcTC.get(), &at, &src, 255, false);
  }
  composeView(!smoothZoom());
}

}  // namespace vg::filterui
