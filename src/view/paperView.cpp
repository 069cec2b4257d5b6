#include "view/paperView.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vg {

namespace {

// The part of the box inside (0, 0, s); false when nothing is left.
bool clipToSize(sBox& b, sSize s) {
  const Integer x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
  const Integer x1 = std::min(b.x + b.w, s.x), y1 = std::min(b.y + b.h, s.y);
  if (x1 <= x0 || y1 <= y0) return false;
  b = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

bool intersect(sBox& a, const sBox& b) {
  const Integer x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const Integer x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return false;
  a = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace

TPaperView::TPaperView() : FPaperViewImage(std::make_unique<TTC>()) {}

void TPaperView::setPaper(TPaper* APaper) {
  FPaper = APaper;
  FGeometry.FPaperSize = APaper != nullptr ? APaper->PaperSize() : sSize{};
}

void TPaperView::resize(sSize AClient, sSize AViewport) {
  FGeometry.FViewportSize = AViewport;
  const Integer w = std::max(AClient.x, FPaperViewImage->Width());
  const Integer h = std::max(AClient.y, FPaperViewImage->Height());
  if (w != FPaperViewImage->Width() || h != FPaperViewImage->Height()) {
    FPaperViewImage->Resize(w, h);
    FPaperViewImage->fillAll(FColors.background);
  }
}

void TPaperView::StretchZoomRot(const sBox& AViewBox, bool AAntiAliasing) {
  if (FPaper == nullptr) return;
  sBox box = AViewBox;
  if (!clipToSize(box, {FPaperViewImage->Width(), FPaperViewImage->Height()})) return;
  if (!clipToSize(box, FGeometry.FViewportSize)) return;
  const Integer level = FGeometry.GetImageIndex();
  // The merge thread's transform pass writes the view's own level: read it between its bands.
  // Nothing here waits for that thread, so holding the lock cannot keep it waiting for us.
  std::lock_guard<std::recursive_mutex> lock(FPaper->CompositeLock());
  const TMTC* m = FPaper->MergedImage(level);
  if (m == nullptr || m->Width() <= 0 || m->Height() <= 0) return;
  const EViewBlit kind = chooseViewBlit(m_bSmoothZoom, AAntiAliasing, FGeometry.isSimpleScale(),
                                        FGeometry.FViewSin == 0 || FGeometry.FViewCos == 0,
                                        FGeometry.step(), FPaper->isVisCanvasColor());
  blitView(kind, *FPaperViewImage, *m, box, FGeometry.blitParams(), FColors);
}

void TPaperView::BltPaperView(const sBox* AViewBox) {
  const sBox box = AViewBox != nullptr
                       ? *AViewBox
                       : sBox{0, 0, FGeometry.FViewportSize.x, FGeometry.FViewportSize.y};
  if (FPaper == nullptr || FPaper->PaperSize().x == 0) {
    FPaperViewImage->fillAll(FColors.background);
    return;
  }
  StretchZoomRot(box, !FGesture);
}

bool TPaperView::UpdatePaperView(const sBox* AViewBox) {
  if (FPaper == nullptr) return false;
  const sSize ps = FPaper->PaperSize();
  if (ps.x <= 0 || ps.y <= 0) return false;
  const sBox viewport{0, 0, FGeometry.FViewportSize.x, FGeometry.FViewportSize.y};
  const sBox box = AViewBox != nullptr ? *AViewBox : viewport;
  const Integer level = FGeometry.GetImageIndex();
  sBox paperBox = FGeometry.ViewBox2PaperBox(box, level);
  if (!intersect(paperBox, FGeometry.ViewBox2PaperBox(viewport, level))) return false;
  FPaper->UpdateMergedImage(level, &paperBox, nullptr, nullptr);
  StretchZoomRot(box, !FGesture);
  return true;
}

void TPaperView::ShiftPaperView(Integer AShiftX, Integer AShiftY) {
  FGeometry.shiftCenter(AShiftX, AShiftY);
  const Integer W = FGeometry.FViewportSize.x, H = FGeometry.FViewportSize.y;
  TTC& img = *FPaperViewImage;
  // Pixel (x, y) moves to (x - sx, y - sy) inside W x H.
  const Integer w = std::min(W, img.Width()) - std::abs(AShiftX);
  if (w > 0 && std::abs(AShiftY) < std::min(H, img.Height())) {
    const Integer h = std::min(H, img.Height());
    const Integer srcX = std::max(AShiftX, 0), dstX = std::max(-AShiftX, 0);
    auto moveRow = [&](Integer y) {
      const Integer sy = y + AShiftY;
      if (sy < 0 || sy >= h) return;
      std::memmove(img.seekPixel(dstX, y), img.seekPixel(srcX, sy),
                   static_cast<std::size_t>(w) * sizeof(sBGRA));
    };
    if (AShiftY >= 0)
      for (Integer y = 0; y < h; ++y) moveRow(y);
    else
      for (Integer y = h - 1; y >= 0; --y) moveRow(y);
  }
  // The uncovered strips: the side column first, then the top or bottom rows of the rest.
  sBox rest{0, 0, W, H};
  if (AShiftX < 0) {
    StretchZoomRot({0, 0, -AShiftX, H}, true);
    rest = {-AShiftX, 0, W + AShiftX, H};
  } else if (AShiftX > 0) {
    StretchZoomRot({W - AShiftX, 0, AShiftX, H}, true);
    rest = {0, 0, W - AShiftX, H};
  }
  if (rest.w <= 0) return;
  if (AShiftY < 0)
    StretchZoomRot({rest.x, 0, rest.w, -AShiftY}, true);
  else if (AShiftY > 0)
    StretchZoomRot({rest.x, H - AShiftY, rest.w, AShiftY}, true);
}

}  // namespace vg
