// TPaperView: the drawing window's picture of its document. It keeps the view geometry and the
// paper view image (one pixel per viewport pixel), renders boxes of it from the document's
// merged levels through the blitters, recomposites small areas at once (the per-dab repaint)
// and scrolls by moving the pixels it has and rendering only the uncovered strips.
//
// Plain C++ on the user-interface thread; the window shows the image and draws its overlays.
#pragma once

#include <memory>
#include <vector>

#include "core/TTC.h"
#include "document/paper.h"
#include "view/viewBlitters.h"
#include "view/viewGeometry.h"

namespace vg {

class TPaperView {
 public:
  TPaperView();

  TViewGeometry& geometry() { return FGeometry; }
  const TViewGeometry& geometry() const { return FGeometry; }
  TTC& paperViewImage() { return *FPaperViewImage; }
  SBlitColors& colors() { return FColors; }

  // The document shown (not owned; nil for none). The geometry takes its paper size.
  void setPaper(TPaper* APaper);
  TPaper* paper() const { return FPaper; }

  // The viewport changed: the image grows to the client size (it never shrinks).
  void resize(sSize AClient, sSize AViewport);

  // Interpolated display: the user's choice, and what is in effect now.
  bool m_bMasterSmoothZoom = true;
  bool m_bSmoothZoom = true;
  // An interactive zoom or rotation runs: blit without interpolation.
  bool FGesture = false;

  // Renders the view box (clipped to the image and the viewport) from the current merged
  // level; nothing without a document or when the level is empty.
  void StretchZoomRot(const sBox& AViewBox, bool AAntiAliasing);
  // Re-renders the box (nil: the viewport) from the merged level without compositing; a paper
  // of width 0 fills the whole image with the background.
  void BltPaperView(const sBox* AViewBox);
  // Composites the paper under the box (nil: the viewport) at the shown level now, then renders
  // it. False when there was nothing to do.
  bool UpdatePaperView(const sBox* AViewBox);
  // Scrolls by whole view pixels: the pixels move, the uncovered strips are rendered.
  void ShiftPaperView(Integer AShiftX, Integer AShiftY);

 private:
  // The composite of a turned view box: strips of rows, each over the columns it needs.
  void compositeTurned(const sBox& AViewBox, const sBox& AViewport, const sBox& APaperBox,
                       Integer ALevel);

  TViewGeometry FGeometry;
  std::unique_ptr<TTC> FPaperViewImage;
  // compositeTurned's strips, kept between repaints.
  std::vector<sBox> FStrips;
  SBlitColors FColors;
  TPaper* FPaper = nullptr;
};

}  // namespace vg
