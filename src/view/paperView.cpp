#include "view/paperView.h"

#include <algorithm>
#include <cmath>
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

// A view box's corners on the paper at a level, in order around it.
struct SPaperQuad {
  TPointF p[4];
};

SPaperQuad paperQuadOf(const TViewGeometry& g, const sBox& b, Integer level) {
  return {{g.ViewPos2PaperPos(TPoint{b.x, b.y}, level),
           g.ViewPos2PaperPos(TPoint{b.x + b.w, b.y}, level),
           g.ViewPos2PaperPos(TPoint{b.x + b.w, b.y + b.h}, level),
           g.ViewPos2PaperPos(TPoint{b.x, b.y + b.h}, level)}};
}

// The columns where the horizontal line y crosses the quad; false when it misses it.
bool quadLine(const SPaperQuad& q, double y, double& l, double& r) {
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    const TPointF a = q.p[k], b = q.p[(k + 1) % 4];
    if ((y < a.y && y < b.y) || (y > a.y && y > b.y)) continue;
    const double x0 = a.y == b.y ? a.x : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    const double x1 = a.y == b.y ? b.x : x0;
    l = any ? std::min({l, x0, x1}) : std::min(x0, x1);
    r = any ? std::max({r, x0, x1}) : std::max(x0, x1);
    any = true;
  }
  return any;
}

// The columns the quad reaches anywhere on the rows y0..y1; false when it misses them.
bool quadReach(const SPaperQuad& q, double y0, double y1, double& l, double& r) {
  bool any = false;
  auto take = [&](double a, double b) {
    l = any ? std::min(l, a) : a;
    r = any ? std::max(r, b) : b;
    any = true;
  };
  double a = 0, b = 0;
  if (quadLine(q, y0, a, b)) take(a, b);
  if (quadLine(q, y1, a, b)) take(a, b);
  for (const TPointF& p : q.p)
    if (p.y >= y0 && p.y <= y1) take(p.x, p.x);
  return any;
}

// The columns the quad covers on every row y0..y1 (a convex quad: its left edge is largest and
// its right edge smallest at one of the two rows); false when there are none.
bool quadCover(const SPaperQuad& q, double y0, double y1, double& l, double& r) {
  double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  if (!quadLine(q, y0, a0, b0) || !quadLine(q, y1, a1, b1)) return false;
  l = std::max(a0, a1);
  r = std::min(b0, b1);
  return l < r;
}

// Rows per strip of a turned view's composite: the strips follow the turned edges closely
// enough and are still long runs.
constexpr Integer kTurnedStripRows = 16;
// The blitters read this far around a pixel they map (the view box's paper box keeps it too).
constexpr Integer kTurnedMargin = 5;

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
  if (FGeometry.FViewSin != 0 && FGeometry.FViewCos != 0)
    compositeTurned(box, viewport, paperBox, level);
  else
    FPaper->UpdateMergedImage(level, &paperBox, nullptr, nullptr);
  StretchZoomRot(box, !FGesture);
  return true;
}

void TPaperView::compositeTurned(const sBox& AViewBox, const sBox& AViewport, const sBox& APaperBox,
                                 Integer ALevel) {
  // The paper box of a turned view box holds four corners the box does not show. Each strip of
  // rows composites the columns the box reaches (with the blitters' margin) and, as before,
  // whatever lies outside the viewport's own quad: the merge thread leaves the visible paper
  // box to the view.
  const SPaperQuad shown = paperQuadOf(FGeometry, AViewBox, ALevel);
  const SPaperQuad all = paperQuadOf(FGeometry, AViewport, ALevel);
  const Integer x0 = APaperBox.x, x1 = APaperBox.x + APaperBox.w;
  FStrips.clear();
  auto add = [&](Integer y, Integer h, Integer l, Integer r) {
    l = std::max(l, x0);
    r = std::min(r, x1);
    if (l >= r) return;
    if (!FStrips.empty()) {
      sBox& last = FStrips.back();
      if (last.y == y && l <= last.x + last.w && r >= last.x) {
        const Integer e = std::max(last.x + last.w, r);
        last.x = std::min(last.x, l);
        last.w = e - last.x;
        return;
      }
    }
    FStrips.push_back({l, y, r - l, h});
  };
  for (Integer y = APaperBox.y; y < APaperBox.y + APaperBox.h; y += kTurnedStripRows) {
    const Integer h = std::min(kTurnedStripRows, APaperBox.y + APaperBox.h - y);
    const double ys = y, ye = y + h;
    double il = 0, ir = 0;
    const bool inner = quadCover(all, ys - 1, ye + 1, il, ir);
    const Integer innerL = inner ? static_cast<Integer>(std::ceil(il)) + 1 : x1;
    const Integer innerR = inner ? static_cast<Integer>(std::floor(ir)) - 1 : x1;
    add(y, h, x0, innerL);
    double ql = 0, qr = 0;
    if (quadReach(shown, ys - kTurnedMargin, ye + kTurnedMargin, ql, qr))
      add(y, h, static_cast<Integer>(std::floor(ql)) - kTurnedMargin,
          static_cast<Integer>(std::ceil(qr)) + kTurnedMargin);
    add(y, h, std::max(innerL, innerR), x1);
  }
  FPaper->UpdateMergedStrips(ALevel, FStrips.data(), static_cast<Integer>(FStrips.size()));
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
