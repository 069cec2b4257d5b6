// The document object as its drawing window's merge thread composites it.
#include "document/paper.h"
#include "drawwindow/mergeThread.h"

namespace vg {

namespace {

// Holds no state of its own: the size, the merged image and the stop flag all come from the paper,
// so a stop set directly on the paper is seen through this object too.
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

 private:
  // Borrowed, not owned: the paper must outlive the merge document.
  TPaper& FPaper;
};

}  // namespace

std::unique_ptr<IMergeDocument> mergeDocumentOf(TPaper& APaper) {
  return std::make_unique<TPaperMergeDocument>(APaper);
}

}  // namespace vg
