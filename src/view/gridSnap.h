// Grid snapping and the small geometry the stroke road and the figure tools share: locking a
// free-hand stroke to one grid line, pulling a point to the grid, the square constraint of two
// corners, and the corners a rectangle fill takes. A grid step below 1 (the profile is a file
// users can edit) snaps nothing.
#pragma once

#include "core/types.h"

namespace vg {

// The grid as the snapping sees it.
struct SGridSnapView {
  sSize gridSize;            // grid step in paper pixels
  Integer croppingXCnt = 0;  // a stroke snaps to every (count + 1)-th line
  Integer croppingYCnt = 0;
  sSize paper;
  Single zoom = 1;  // GetZoomLevel
};

// The nearest grid line at or below c plus half a step (limited to the paper's lines).
Integer nearestGridLine(Single c, Integer step, Integer paperSide);

// True when the motion from AFirst to AView (view pixels) runs nearer to the horizontal, the
// view's rotation (and mirror) taken into account.
bool snapAxisIsHorizontal(TPoint AFirst, TPoint AView, Single AViewRad, bool AFlipped);

// The lock of one free-hand stroke to a grid line.
class TStrokeGridLock {
 public:
  // Begins a snap at the press (no stroke yet, no snap running).
  void begin(TPoint AViewPos, TPointF APaperPos);
  // Moves P (paper) onto the locked line; Q is the paper point under the view position V.
  // False while the pointer stays within √24 view pixels of the press, or when the visible
  // area misses the paper (AVisible false) at the first point.
  bool snap(TPointF& P, TPointF Q, TPoint V, const SGridSnapView& AGrid, bool AVisible,
            Single AViewRad, bool AFlipped);
  void end();
  bool isSnapping() const { return FIsSnapping; }
  bool locked() const { return FSnapX != -1 || FSnapY != -1; }

  TPoint FFirstPos;
  TPointF FSnapBeginPos;
  Integer FSnapX = -1, FSnapY = -1;

 private:
  bool FIsSnapping = false;
};

// Pulls P (paper pixels) to the grid: only the nearer line without ABoth, at any distance;
// with ABoth both lines, each within its pull distance.
void snapPointToGrid(TPointF& P, bool ABoth, const SGridSnapView& AGrid);

// B moved so that A-B is a square (the larger side kept).
void constrainSquare(TPointF A, TPointF& B);

// The inclusive corners a rectangle fill dragged from A to B (layer pixels) takes, before the
// aspect, centre and grid options.
void fillRectCorners(TPointF A, TPointF B, TPoint& a, TPoint& b);

}  // namespace vg
