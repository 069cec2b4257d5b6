// The loupe of the tool palette: a magnified piece of the document's merged image around the
// point under the pen, turned by the view's rotation, with fading centre lines, and the
// document's transparency shown as white, as a checkerboard or as the merged image holds it.
#pragma once

#include <QWidget>

#include "core/TTC.h"

namespace vg::ui {

enum TLoupeBackground { lbNone, lbCanvas, lbTransparent };

// The content of a w x h loupe picture: inside the bevel and the frame.
inline sBox LoupeContentBox(Integer w, Integer h) { return {2, 2, w - 4, h - 4}; }

// Paints the loupe view of source about document point (x, y), turned by rot radians, at
// magnification source pixels per loupe pixel, into the content box of image, and flattens it
// over the background. The bevel and frame outside the box stay.
void DrawLoupeView(TMTC& image, const TMTC& source, Integer x, Integer y, Single rot,
                   Single magnification, TLoupeBackground background, bool grid);
// The same in two passes, the rotated copy and then the flattening over the background: the
// reference DrawLoupeView's single pass is held to.
void DrawLoupeViewPlain(TMTC& image, const TMTC& source, Integer x, Integer y, Single rot,
                        Single magnification, TLoupeBackground background, bool grid);
// The centre lines: black, fading from alpha 128 at the content's edges to 0 at the centre.
void DrawLoupeGrid(TMTC& image);

class TLoupeControl : public QWidget {
 public:
  explicit TLoupeControl(QWidget* parent = nullptr);

  Single Magnification() const { return FMagnification; }
  // Source pixels per loupe pixel (1 is 100 %, 0.125 is 800 %); a new value clears the loupe.
  void SetMagnification(Single value);
  bool Grid() const { return FGrid; }
  void SetGrid(bool value);
  TLoupeBackground Background() const { return FBackground; }
  // Takes effect at the next DrawImages.
  void SetBackground(TLoupeBackground value) { FBackground = value; }
  // From the document's two display switches: the canvas colour, else the checkerboard, else
  // white.
  void SetBGStatus(bool visCanvasColor, bool visCheckerboard);

  // The empty loupe: grey with its bevel, frame and centre lines.
  void ClearImage();
  // The view of the merged image about document point (x, y), turned by rot radians.
  void DrawImages(const TMTC& image, Integer x, Integer y, Single rot);
  const TTC& Image() const { return FImage; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TTC FImage;
  Single FMagnification = 1.0f;
  bool FGrid = true;
  TLoupeBackground FBackground = lbNone;
};

}  // namespace vg::ui
