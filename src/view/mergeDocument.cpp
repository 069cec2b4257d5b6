// The document object as its drawing window's merge thread composites it.
#include <mutex>

#include "core/TTC.h"
#include "core/resample.h"
#include "document/paper.h"
#include "view/mergeThread.h"

namespace vg {

namespace {

// Every call but ReduceMergedLevel goes straight to the paper; that one does its own work, so it
// also takes the lock itself.
class TPaperMergeDocument final : public IMergeDocument {
 public:
  explicit TPaperMergeDocument(TPaper& p) : FPaper(p) {}
  sSize paperSize() const override { return FPaper.PaperSize(); }
  void UpdateMergedImage(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer,
                         TMTC* ASetBuffer) override {
    FPaper.UpdateMergedImage(ALevel, &ABox, AClipBuffer, ASetBuffer);
  }
  bool StopMergeFlag() const override { return FPaper.StopMergeFlag(); }
  void SetStopMergeFlag(bool AFlag) override { FPaper.SetStopMergeFlag(AFlag); }
  void ReduceMergedLevel(Integer ALevel, const sRect& ARect) override {
    // Held from fetching both levels until the reduction ends, so a resize of the merged images
    // under this lock cannot invalidate either pointer midway.
    std::lock_guard<std::recursive_mutex> lock(FPaper.CompositeLock());
    TTC* dst = FPaper.MergedImage(ALevel);
    const TTC* src = FPaper.MergedImage(ALevel - 1);
    if (dst == nullptr || src == nullptr) return;
    // Corners become origin and size: (2,3)-(10,7) gives x 2, y 3, width 8, height 4.
    const sBox box{ARect.x0, ARect.y0, ARect.x1 - ARect.x0, ARect.y1 - ARect.y0};
    reduceTTCForDisplay(dst, src, &box, !FPaper.isVisCanvasColor(), false, false);
  }

 private:
  // Not owned, so the paper must outlive this object.
  TPaper& FPaper;
};

}  // namespace

std::unique_ptr<IMergeDocument> mergeDocumentOf(TPaper& APaper) {
  return std::make_unique<TPaperMergeDocument>(APaper);
}

}  // namespace vg
