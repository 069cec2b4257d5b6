// The view tools and the view operations they share with menu commands, the navigator and the
// gestures: zoom steps about a point, hand scrolling, view rotation by drag or by a step, the
// horizontal mirror, centring a paper point, and auto-scroll near the window's edge. The
// procedures of the zoom and grabber records are declared with the other records
// (eventProcs.h). They change only the view, never the document.
#pragma once

#include "core/types.h"

namespace vg {

class TDrawInput;

// One zoom-table step about a client position (alt: the window may resize to fit) or about
// the viewport centre.
void doZoom(TDrawInput& w, TPoint APos, bool AZoomIn, bool AAlt);
void doZoom(TDrawInput& w, bool AZoomIn);
// Sets the view angle in degrees (first: the drag's start angle is taken from the view).
void dispatchRotate(TDrawInput& w, Single ADegree, bool AFirst);
// Turns the view by AAngle degrees, the result kept in -180..180.
void doRotate(TDrawInput& w, Single AAngle);
// The angle doRotate ends at.
Single rotatedDegree(Single ADegree, Single AAngle);
void dispatchReverse(TDrawInput& w);
// Scrolls the view by a delta in view pixels (the paper follows the delta).
void scrollViewBy(TDrawInput& w, Integer dx, Integer dy);
// Puts the paper point (clamped into the paper) at the viewport centre.
void SetDisplayCenter(TDrawInput& w, Integer dx, Integer dy);
// The auto-scroll step for a cursor near or past the viewport edge; false inside.
bool calcAutoScrollDelta(sSize AViewport, bool AUseAutoScroll, TPoint APos, TPoint& ADelta);
bool doAutoScroll(TDrawInput& w, TPoint APos);
// The pen-size drag's distance: Trunc(dx * 100 / zoom).
Integer penSizeDelta(Integer dx, Single AZoomLevel);
// The rotation swept by a drag from a to b about the centre (radians, the view's sense).
Single sweptAngle(TPoint a, TPoint b, bool AFlipped);
bool grabberScroll(TDrawInput& w, const TPoint& APos);
void grabberRotate(TDrawInput& w, const TPoint& APos);
bool grabberPenSize(TDrawInput& w, const TPoint& APos);

}  // namespace vg
