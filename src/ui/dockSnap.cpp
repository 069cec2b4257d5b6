/*
 * Works out where a moving window rectangle comes to rest near other edges. SnapFloatRectTo runs
 * the pass: SnapInside for the monitors and the main client area, then SnapBeside for the other
 * windows, both built on SnapHorz and SnapVert. The rectangle is moved in place, so each later
 * target is tested against the position the earlier ones left.
 */
#include "ui/dockSnap.h"

#include <cstdlib>

namespace vg::ui {

TPoint DockFrameDifference{0, 0};

namespace {

bool within(Integer edge, Integer target, Integer t) { return std::abs(edge - target) <= t; }

// Rectangles that merely touch count as apart, since right and bottom are exclusive.
bool apart(const TRect& a, const TRect& b) {
  return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
}

}  // namespace

// Both edges move by the same d, so the width is kept. With t = 8, l = 0 and x0 = -3, d is 3 and 5
// is returned.
Integer SnapHorz(TRect& rect, Integer l, Integer r, Integer t) {
  Integer d = 0;
  if (within(rect.x0, l, t)) {
    d = l - rect.x0;
  } else if (within(rect.x1, r, t)) {
    d = r - rect.x1;
  } else {
    return t;
  }
  rect.x0 += d;
  rect.x1 += d;
  return t - d;
}

Integer SnapVert(TRect& rect, Integer top, Integer bottom, Integer t) {
  Integer d = 0;
  if (within(rect.y0, top, t)) {
    d = top - rect.y0;
  } else if (within(rect.y1, bottom, t)) {
    d = bottom - rect.y1;
  } else {
    return t;
  }
  rect.y0 += d;
  rect.y1 += d;
  return t - d;
}

TSnapThreshold SnapInside(TRect& rect, const TRect& area, TSnapThreshold t) {
  if (apart(rect, area)) return t;
  t.x = SnapHorz(rect, area.x0, area.x1, t.x);
  t.y = SnapVert(rect, area.y0, area.y1, t.y);
  return t;
}

TSnapThreshold SnapBeside(TRect& rect, const TRect& other, TSnapThreshold t) {
  // With t.x = 8, a window 7 to the right of other still reaches in; at 8 it is apart.
  const TRect reach{other.x0 - t.x, other.y0 - t.y, other.x1 + t.x, other.y1 + t.y};
  if (apart(rect, reach)) return t;
  const Integer fx = DockFrameDifference.x, fy = DockFrameDifference.y;
  // Kept to tell whether the snaps below moved anything; once the first pair has, the
  // below-or-above try is skipped.
  const TRect before = rect;
  // Right of or left of the other, then the tops or bottoms aligned.
  t.x = SnapHorz(rect, other.x1 - fx, other.x0 + fx, t.x);
  if (!(rect == before) || rect.x0 == other.x1 || rect.x1 == other.x0)
    t.y = SnapVert(rect, other.y0, other.y1, t.y);
  if (!(rect == before)) return t;
  // Below or above it, then the lefts or rights aligned.
  t.y = SnapVert(rect, other.y1 - fy, other.y0 + fy, t.y);
  if (!(rect == before) || rect.y0 == other.y1 || rect.y1 == other.y0)
    t.x = SnapHorz(rect, other.x0, other.x1, t.x);
  return t;
}

bool SnapFloatRectTo(TRect& rect, std::span<const TRect> monitors, const TRect* mainClient,
                     std::span<const TRect> others) {
  TSnapThreshold t = kSnapStart;
  for (const TRect& m : monitors) t = SnapInside(rect, m, kSnapStart);
  if (mainClient != nullptr) t = SnapInside(rect, *mainClient, t);
  for (const TRect& o : others) t = SnapBeside(rect, o, t);
  return !(t == kSnapStart);
}

}  // namespace vg::ui
