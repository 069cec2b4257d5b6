// The preview frame of a filter dialog: the filter run over the visible excerpt of the layer
// only, the layer's excerpt put back from the runner's copy afterwards.
#pragma once

#include "filterui/previewFrame.h"

namespace vg {
class CFlt4Core;
}

namespace vg::filterui {

class TPreviewFilter : public TPreviewFrame {
 public:
  explicit TPreviewFilter(QWidget* parent = nullptr);
  // The frame bound to the runner's window, flow image and layer, centred on the runner's
  // working rectangle, with the dialog's record (not owned); false when the runner is not
  // usable or the frame refuses.
  bool Attach(IFilterWindow* AWindow, CFlt4Core* ARunner, const void* AArg, Integer ASize);
  using TPreviewFrame::Attach;
  // Still: the kernel over the excerpt, read back, the excerpt restored from the copy (also when
  // the kernel throws). Dragging or zooming: the unfiltered flow image.
  void DrawViewTC() override;

  CFlt4Core* FltMngr() const { return FFltMngr; }

 private:
  CFlt4Core* FFltMngr = nullptr;
  const void* ArgPtr = nullptr;
  Integer ArgSize = 0;
};

}  // namespace vg::filterui
