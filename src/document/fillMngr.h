// CFillMngr: paints filled shapes row by row with fractional, anti-aliased edges into the
// layer's 32-bit image, its layer-mask image or an 8-bit channel (a selection being drawn).
// It holds the clip, the shape's float bounds and one row routine chosen by the target; the
// box is its own shape, CEllipseFiller and CPolygonFiller (ellipseFiller.h, polygonFiller.h)
// feed it rows of theirs.
//
// A row is (scanFX0, scanFX1) at row scanIY with vertical coverage scanFA; its edges ramp by
// the slopes scanDY0 and scanDY1 (dx per row). Every pixel is handed to the stroke's pixel
// setters with a weight 0..255 from the stroke's opacity, the row coverage, the end pixels'
// horizontal coverage and the edge factor of the pixel.
//
// The edge factors and weights are kept only for the part of a row inside the clip, in arrays
// sized to the clip's width once per shape; a shape whose arrays cannot be allocated is not set
// up. The plain row routines (setPlainRows) compute the factors of the whole row and call the
// setter once per pixel; the fast ones work out only the ramps' weights (the rest of the row
// has one weight) and write the row through the row form of the plain setters where the
// stroke's surface is one. Both give the same pixels.
#pragma once

#include <cstddef>
#include <vector>

#include "core/exUtils.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TPaper;
class TStroke;
class CPatObj;
class CDibCore;

class CFillMngr {
 public:
  // The clip is the layer's image (emLayerImage) or its mask's view rectangle (emLayerMask);
  // with AClipToSelection the enabled selection's rectangle on the paper. The layer is
  // ALayerIndex, or the active one for -1.
  CFillMngr(TPaper* APaper, TStroke* AStroke, TEditMode AEditMode, bool AAntiAlias,
            bool AClipToSelection, Integer ALayerIndex = -1);
  virtual ~CFillMngr();
  CFillMngr(const CFillMngr&) = delete;
  CFillMngr& operator=(const CFillMngr&) = delete;

  // The rectangle spanned by the two points (the larger end + 1); false when it misses the
  // clip, is not finite or its edge array cannot be allocated.
  bool initBoxFill(TPointF AP0, TPointF AP1);
  // Rows processed; 0 when not set up.
  Integer boxFill(CDibCore* ATarget);

  // The clipped integer box of the shape.
  sBox getUpdateBox() const { return fillBox; }
  // Takes the stroke's tone and prepares its pixel setters for the document.
  void dispatchMode();
  // The 8-bit channel mode with the value (its low byte).
  void setAlphaMode(Cardinal AValue);
  // The layer-mask mode with the value (its low byte).
  void setAlphaMaskMode(Cardinal AValue);
  void setPattern(CPatObj* APattern) { pat = APattern; }
  void setFillWithAlpha(bool AValue) { FFillWithAlpha = AValue; }
  // Replaces the clip (target coordinates, right and bottom exclusive).
  void setClipRect(const sRect& ARect);
  // The plain row routines instead of the fast ones.
  void setPlainRows(bool APlain) { FPlainRows = APlain; }

  // Edge arrays are refused above this many bytes (a test of the failure path lowers it).
  static void setEdgeArrayLimit(std::size_t ABytes);
  static std::size_t edgeArrayLimit();

 protected:
  enum eRowMode : Byte { rmNone, rmImage, rmAlphaMask, rmAlpha };

  // Sizes the edge array for rows ANeed pixels wide at most (clipped to the clip); false when
  // it cannot be allocated.
  bool allocEdgeArray(Integer ANeed);
  // Clips fillFRect and sets fillBox; false when nothing is left.
  bool clipFillRect();
  // The current row (scanFX0, scanFX1, scanIY, scanFA, slopes) into imageTC.
  void fillScanLine();

  TPaper* Paper;
  CPatObj* pat = nullptr;
  TStroke* Stroke;
  bool initOk = false;
  Cardinal color = 0;
  sRect clipRect{};
  sFRect clipFRect{};
  sBox fillBox{};
  sFRect fillFRect{};
  eRowMode fillScanLineMode = rmNone;
  CDibCore* imageTC = nullptr;
  Single scanFX0 = 0, scanFX1 = 0;
  Integer scanIY = 0;
  Single scanFA = 0;
  std::vector<Single> efctArray;
  Single scanDY0 = 0.01f, scanDY1 = 0.01f;
  bool FAntiAlias;
  TEditMode FEditMode;
  bool FFillWithAlpha = true;
  bool FPlainRows = false;

 private:
  // The row's pixels start..end (inclusive, clipped) and their weights.
  void fillRowFast(Integer AStart, Integer AEnd, Integer AFirst, Single o, Single u);
  void fillRowPlain(Integer AStart, Integer AEnd, Integer AFirst, Single o, Single u);
  std::vector<Byte> FWeights;
};

}  // namespace vg
