// Window snapping of the floating tool windows, as pure functions of rectangles (screen
// coordinates, right and bottom exclusive): a moving window's edges snap to monitor edges, to
// the main window's client area and beside the other tool windows when they come within a
// threshold. Each snap returns the threshold less the signed distance it moved the edge (new
// edge - old edge), or the threshold unchanged when it moved nothing; the thresholds a step
// returns are those the next one uses.
#pragma once

#include <span>

#include "base/types.h"

namespace vg::ui {

// Thresholds of one snapping pass, horizontal and vertical.
struct TSnapThreshold {
  Integer x = 8, y = 8;
  friend bool operator==(const TSnapThreshold&, const TSnapThreshold&) = default;
};
inline constexpr TSnapThreshold kSnapStart{8, 8};

// How much a window rectangle exceeds the visible frame (horizontal, vertical); shared by all
// tool windows. Our windows draw their own frame, so both stay 0 unless set.
extern TPoint DockFrameDifference;

// The left edge within t of l: moved to l; else the right edge within t of r: moved to r.
Integer SnapHorz(TRect& rect, Integer l, Integer r, Integer t);
// The same for the top (to top) and bottom (to bottom) edges.
Integer SnapVert(TRect& rect, Integer top, Integer bottom, Integer t);
// Nothing when rect and area are apart; else the edges snap to the area's from inside.
TSnapThreshold SnapInside(TRect& rect, const TRect& area, TSnapThreshold t);
// Nothing unless rect reaches into other enlarged by the thresholds; else rect snaps beside
// other (right of or left of it, then below or above it), aligning the other axis's edges
// when it touches.
TSnapThreshold SnapBeside(TRect& rect, const TRect& other, TSnapThreshold t);

// The whole pass: inside every monitor (each from the start thresholds, the last monitor's
// result carried on), inside the main window's client area when there is one, beside every
// other window; True when anything snapped (the thresholds are no longer the start ones).
bool SnapFloatRectTo(TRect& rect, std::span<const TRect> monitors, const TRect* mainClient,
                     std::span<const TRect> others);

}  // namespace vg::ui
