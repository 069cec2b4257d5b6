/*
 * Pulls paper points onto grid lines, locks a free-hand stroke to one line, and adjusts the
 * corners of dragged shapes. A stroke calls begin, then snap for each move, then end. The first
 * snap far enough from the press picks the axis from the direction seen in the view and stores the
 * line in FSnapX or FSnapY, -1 marking the free axis; later snaps reuse that line.
 */
#include "view/gridSnap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vg {

Integer nearestGridLine(Single c, Integer step, Integer paperSide) {
  const Integer n = std::clamp(static_cast<Integer>(std::trunc(c)) / step, 0, paperSide / step + 1);
  Integer x = std::max(n * step, 0);
  if (c - static_cast<Single>(x) > static_cast<Single>(step / 2)) x += step;
  return x;
}

bool snapAxisIsHorizontal(TPoint AFirst, TPoint AView, Single AViewRad, bool AFlipped) {
  constexpr Single pi = std::numbers::pi_v<Single>;
  Single a =
      std::atan2(static_cast<Single>(AView.y - AFirst.y), static_cast<Single>(AView.x - AFirst.x));
  a = AFlipped ? a - AViewRad : a + AViewRad;
  // Opposite directions lie on the same axis, so folding by pi instead of a full turn keeps the
  // answer: 3.5 becomes about 0.36, still horizontal.
  if (a > pi) a = a - pi;
  if (a < -pi) a = a + pi;
  if (a >= 0 && a <= pi / 2) return a < pi / 4;
  if (a > pi / 2 && a <= pi) return pi - a < pi / 4;
  if (a > -pi / 2 && a < 0) return std::fabs(a + pi / 2) > pi / 4;
  return std::fabs(a + pi) < pi / 4;
}

void TStrokeGridLock::begin(TPoint AViewPos, TPointF APaperPos) {
  FFirstPos = AViewPos;
  FSnapBeginPos = APaperPos;
  FIsSnapping = true;
  FSnapX = FSnapY = -1;
}

void TStrokeGridLock::end() {
  FIsSnapping = false;
  FSnapX = FSnapY = -1;
}

bool TStrokeGridLock::snap(TPointF& P, TPointF Q, TPoint V, const SGridSnapView& AGrid,
                           bool AVisible, Single AViewRad, bool AFlipped) {
  const Integer dx = V.x - FFirstPos.x, dy = V.y - FFirstPos.y;
  // Compares squared distances: a move of (4, 2) gives 20 and is held back, (5, 0) gives 25 and
  // goes on.
  if (dx * dx + dy * dy <= 24) return false;
  if (AGrid.gridSize.x < 1 || AGrid.gridSize.y < 1) {
    P = Q;  // no grid to snap to
    return true;
  }
  // Once a line is chosen neither the direction nor AVisible matters, so the stroke cannot hop to
  // another line.
  if (locked()) {
    if (FSnapX == -1)
      P = {Q.x, static_cast<Single>(FSnapY)};
    else
      P = {static_cast<Single>(FSnapX), Q.y};
    return true;
  }
  if (!AVisible) return false;
  // A step of 10 with a count of 3 snaps to every 40 pixels.
  const Integer gx = AGrid.gridSize.x * (AGrid.croppingXCnt + 1);
  const Integer gy = AGrid.gridSize.y * (AGrid.croppingYCnt + 1);
  const Integer x = nearestGridLine(Q.x, gx, AGrid.paper.x);
  const Integer y = nearestGridLine(Q.y, gy, AGrid.paper.y);
  P = Q;
  if (snapAxisIsHorizontal(FFirstPos, V, AViewRad, AFlipped)) {
    P.y = static_cast<Single>(y);
    // The stroke's start moves onto the line too, so that it begins where it continues.
    FSnapBeginPos.y = static_cast<Single>(y);
    FSnapX = -1;
    FSnapY = y;
  } else {
    P.x = static_cast<Single>(x);
    FSnapBeginPos.x = static_cast<Single>(x);
    FSnapX = x;
    FSnapY = -1;
  }
  return true;
}

void snapPointToGrid(TPointF& P, bool ABoth, const SGridSnapView& AGrid) {
  if (AGrid.gridSize.x < 1 || AGrid.gridSize.y < 1 || AGrid.zoom <= 0) return;
  const Single bx = std::min(static_cast<Single>(AGrid.gridSize.x) / 4.0f, 5.0f);
  const Single by = std::min(static_cast<Single>(AGrid.gridSize.y) / 4.0f, 5.0f);
  // Five view pixels in paper pixels. At zoom 0.5 that is 10, which outweighs bx and by, since
  // these are capped at 5.
  const Single t = 5.0f / AGrid.zoom;
  auto ox = static_cast<Single>(nearestGridLine(P.x, AGrid.gridSize.x, AGrid.paper.x));
  auto oy = static_cast<Single>(nearestGridLine(P.y, AGrid.gridSize.y, AGrid.paper.y));
  if (ABoth) {
    // Out of reach, the target becomes the point itself, so the assignment below leaves that
    // coordinate alone.
    if (std::fabs(P.x - ox) > std::max(bx, t)) ox = P.x;
    if (std::fabs(P.y - oy) > std::max(by, t)) oy = P.y;
  }
  if (std::fabs(P.x - ox) <= std::fabs(P.y - oy)) {
    P.x = ox;
    if (ABoth) P.y = oy;
  } else {
    P.y = oy;
    if (ABoth) P.x = ox;
  }
}

void constrainSquare(TPointF A, TPointF& B) {
  const Single dx = B.x - A.x, dy = B.y - A.y;
  // The shorter side grows and keeps its direction: from (0, 0), a B of (10, -4) becomes (10,
  // -10).
  if (std::fabs(dx) >= std::fabs(dy))
    B.y = dy < 0 ? A.y - std::fabs(dx) : A.y + std::fabs(dx);
  else
    B.x = dx < 0 ? A.x - std::fabs(dy) : A.x + std::fabs(dy);
}

void fillRectCorners(TPointF A, TPointF B, TPoint& a, TPoint& b) {
  // The start corner rounds away from B, so the pixel pressed stays inside the rectangle: A.x 3.7
  // gives 3 when dragging right and 4 when dragging left.
  a.x = static_cast<Integer>(A.x <= B.x ? std::trunc(A.x) : std::ceil(A.x));
  a.y = static_cast<Integer>(A.y <= B.y ? std::trunc(A.y) : std::ceil(A.y));
  b.x = static_cast<Integer>(std::nearbyint(B.x));
  b.y = static_cast<Integer>(std::nearbyint(B.y));
}

}  // namespace vg
