// The ants' view of a window's document: its active selection, at every mip level, displaced
// while the selected area is dragged.
#pragma once

#include "drawwindow/drawWindow.h"
#include "view/marchingAnts.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {

// The document's active selection, displaced while its area is dragged.
class TPaperAntsSelection final : public IAntsSelection {
 public:
  explicit TPaperAntsSelection(const TDrawWindow& w) : FWindow(w) {}
  bool shown() const override {
    const TPaper* p = FWindow.Paper();
    return p != nullptr && p->isMaskVisible() && image(0) != nullptr;
  }
  Byte value(Integer x, Integer y, Integer ALevel) const override {
    const CBlockVCH* img = image(ALevel);
    if (img == nullptr) return 0;
    const TPaper* p = FWindow.Paper();
    const CMaskData* md = p->getActiveMaskData();
    const TPoint vp = md->viewPos();
    const Integer mx = x + (vp.x >> ALevel) - (dx >> ALevel);
    const Integer my = y + (vp.y >> ALevel) - (dy >> ALevel);
    if (mx < 0 || my < 0 || mx >= img->Width() || my >= img->Height()) return 0;
    return static_cast<Byte>(img->getColor(mx, my));
  }
  Integer dx = 0, dy = 0;

 private:
  const CBlockVCH* image(Integer ALevel) const {
    const TPaper* p = FWindow.Paper();
    const CMaskData* md = p != nullptr ? p->getActiveMaskData() : nullptr;
    if (md == nullptr || !md->hasMask()) return nullptr;
    return md->getMaskImage(ALevel);
  }
  const TDrawWindow& FWindow;
};
}  // namespace vg
