// The geometry the figure, selection and fill tools share: the modifier keys that constrain or
// centre a figure, the correction of a segment's end (grid, ruler or 15-degree steps), the four
// corners of a box, the three defining points of an ellipse and its outline for the guide, and
// the flattening of a quadratic curve. Positions in view (client) pixels are TPoint, paper
// positions TPointF; the conversions and the snapping come from an IFigureSpace, so the
// operations run the same over a drawing window and over a plain test view.
#pragma once

#include <array>
#include <vector>

#include "core/types.h"
#include "view/gridSnap.h"

namespace vg {

// What the figure geometry asks of its window.
class IFigureSpace {
 public:
  virtual ~IFigureSpace() = default;
  // Client pixels to full-size paper pixels and back.
  virtual TPointF viewToPaper(TPoint AViewPos) const = 0;
  virtual TPointF paperToView(TPointF APaperPos) const = 0;
  // Shift (or Ctrl with the old shortcuts) constrains; Ctrl (or Shift) centres.
  virtual bool constrainKeyDown() const { return false; }
  virtual bool centerKeyDown() const { return false; }
  // Grid snapping is on, the grid shown and the target (canSnapGrid), and the grid it snaps to.
  virtual bool gridSnapActive() const { return false; }
  virtual SGridSnapView gridView() const { return {}; }
  // Ruler snapping may act on the current tool (canSnapRuler).
  virtual bool rulerSnapActive() const { return false; }
  // Moves the view point B onto the active ruler seen from A (a figure segment: the ruler's
  // direction is chosen anew at every call); false when it did not snap.
  virtual bool snapPaint(TPoint /*A*/, TPoint& /*B*/) { return false; }
  // The corners of a box spanned by two paper points on the active ruler's plane (a perspective
  // ruler writes them, other kinds leave them).
  virtual void snapBox(TPointF, TPointF, std::array<TPointF, 4>&) {}
};

// 15 degrees and half of it, in radians.
inline constexpr Single kFigureAngleStep = 0.2617994f;
inline constexpr Single kFigureHalfAngleStep = 0.1308997f;

// The modifier rules: Shift constrains and Ctrl centres; the old shortcuts swap the two.
inline bool constrainKeyOf(bool AShift, bool ACtrl, bool AUseOldShortCut) {
  return AShift || (AUseOldShortCut && ACtrl);
}
inline bool centerKeyOf(bool AShift, bool ACtrl, bool AUseOldShortCut) {
  return ACtrl || (AUseOldShortCut && AShift);
}

// A float coordinate truncated to an integer without overflow (NaN gives 0).
Integer figureToInt(Single v);

// A view point pulled to the grid in view coordinates (through the paper), truncated; and the
// same for a paper point, kept whole.
void snapViewPointToGrid(const IFigureSpace& S, TPoint& P);
void snapPaperPointToGridInt(const IFigureSpace& S, TPointF& P);

// The 15-degree step of the direction p0 -> p1 (float), its length kept.
TPointF stepLineAngle(TPointF p0, TPointF p1);

// Corrects the segment end p1 for the start p0 (view pixels): grid snap, the ruler's decision
// or the 15-degree step of the constrain key. True when a ruler snap decided or the step was
// applied.
bool correctLinePos(IFigureSpace& S, TPoint p0, TPoint& p1);

// The four corners of the box spanned from AFirst to ACurrent (view pixels), in view pixels.
std::array<TPoint, 4> calcBoxCorners(IFigureSpace& S, TPoint AFirst, TPoint ACurrent, bool ASquare,
                                     bool AFromCentre);

// The ellipse spanned from AFirst to ACurrent: the left and right ends of its horizontal axis
// and its top, in view pixels with AToView else in paper pixels. ASpan (optional) receives the
// two spanning paper points.
struct SEllipseAxis {
  TPointF left, right, top;
  TPointF span0, span1;
};
SEllipseAxis calcEllipseAxisPoints(const IFigureSpace& S, TPoint AFirst, TPoint ACurrent,
                                   bool ACircle, bool AFromCentre, bool AToView);

// The ellipse's outline in view pixels into AList (its size the count, plus one spare entry);
// empty when the two points are less than 16 view pixels apart or the ellipse is degenerate.
// Answers the outline's count.
Integer makeEllipseGuide(const IFigureSpace& S, TPoint AFirst, TPoint ACurrent, bool ACircle,
                         bool AFromCentre, std::vector<TPoint>& AList);

// The quadratic curve P(t) = t²A + 2t(1-t)C + (1-t)²B (P(0) = B, P(1) = A) flattened until each
// piece lies within a quarter pixel of its chord (pieces of at least 1/256 of t): in view
// pixels, rounded (makeCurveGuide), or as float points (makeCurvePaperPoints).
void makeCurveGuide(TPoint A, TPoint B, TPoint C, std::vector<TPoint>& AList);
void makeCurvePaperPoints(std::vector<TPointF>& APoints, TPointF A, TPointF B, TPointF C);

}  // namespace vg
