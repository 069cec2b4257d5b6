// The geometry of the colour pickers as plain functions: each kind's layout for a control size,
// the value under a point of each part, and the marker positions. A part less than 2 pixels
// across takes no input: its mapping answers False and gives nothing. Plain C++.
#pragma once

#include "base/types.h"

namespace vg::ui {

inline constexpr Single kTwoPiSingle = 6.2831854820251465f;
inline constexpr double kTwoPi = 6.283185307179586;

constexpr Integer RectWidth(const TRect& r) { return r.x1 - r.x0; }
constexpr Integer RectHeight(const TRect& r) { return r.y1 - r.y0; }
constexpr TRect BoundsRect(Integer x, Integer y, Integer w, Integer h) {
  return {x, y, x + w, y + h};
}
constexpr TRect GrowRect(const TRect& r, Integer d) {
  return {r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d};
}
// Inside with the right and bottom edges excluded.
constexpr bool RectContains(const TRect& r, Integer x, Integer y) {
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}
constexpr bool RectContainsPoint(const TRect& r, TPoint p) { return RectContains(r, p.x, p.y); }
// Both sides at least 2 pixels: the part can map a point to a value.
constexpr bool PartTakesInput(const TRect& r) { return RectWidth(r) >= 2 && RectHeight(r) >= 2; }

// Trunc of a Single that may be out of range or not a number (NaN gives 0; saturates at +-2^30).
Integer TruncSafe(Single x);
Integer FloorSafe(Single x);
Integer CeilSafe(Single x);

// --- plane and bar (kind 0), also the disc and bar (kind 3): the picture is AW x AH, AH = AW - 18
struct TPlaneBarLayout {
  Integer aw = 0, ah = 0;
  TPoint margin;
  TRect square{0, 0, 1, 1};  // the plane, or the disc's square
  TRect bar{0, 0, 1, 1};
};
// markerHalf: half the round marker's width (5).
TPlaneBarLayout PlaneBarLayout(Integer width, Integer height, Integer markerHalf);
// The square's two axis values (x 0..1, or 0..2pi on a hue axis; y 0..1 bottom to top).
bool PlaneSquareValue(const TRect& square, Integer qx, Integer qy, bool hueAxis, Single& x,
                      Single& y);
// The bar's value (0..1 bottom to top, or 2pi at the top to 0 at the bottom on a hue bar).
bool PlaneBarValue(const TRect& bar, Integer qy, bool hueBar, Single& v);
// A marker's offset along an axis of E + 1 pixels for a fraction 0..1 measured from the far end
// (px := round(E * f)); a result outside 0..E is brought back by one E.
Integer AxisMarker(Integer e, Single f);

// --- sliders (kind 1)
inline constexpr Integer kSliderSpacing = 19;
struct TSliderLayout {
  Integer aw = 0, ah = 0;
  TPoint margin;
  TRect bars[3];
  TRect area;
};
TSliderLayout SliderLayout(Integer width, Integer height, Integer markerWidth);
// The part of a bar holding its gradient: the bar less markerHeight + 2 rows at the bottom.
TRect SliderGradientRect(const TRect& bar, Integer markerHeight);
// The bar a press at y falls on (its band reaches 2 rows above the bar), or -1.
Integer SliderBarAt(const TSliderLayout& layout, Integer y);
// The value 0..1 (0..2pi on a hue bar) under x.
bool SliderBarValue(const TRect& bar, Integer x, bool hueBar, Single& t);
// The marker's left edge for a component fraction (a hue already divided by 2pi).
Integer SliderMarkerLeft(const TRect& bar, Single fraction, Integer markerWidth);

// --- hue ring with an area (kind 2)
struct TTriangleLayout {
  Integer aw = 0;
  TPoint margin;
  Integer ring = 0;        // ring width
  TRect area{0, 0, 1, 1};  // the HSV square, or the HSL triangle's box
};
TTriangleLayout TriangleLayout(Integer width, Integer height, Integer markerWidth, bool hsl);
// The hue at a picture point: the angle around the centre of an aw x aw picture.
Single RingHue(Integer aw, Integer x, Integer y);
// Whether a picture point hits the area (1), the ring (2) or nothing (0).
Integer TrianglePartAt(Integer aw, Integer x, Integer y);
// Saturation and value (HSV) or lightness (HSL) at a point x pixels right of the box's left
// edge and y pixels above its bottom row; outside the triangle the point is projected.
bool TriangleAreaValue(const TRect& box, Integer x, Integer y, bool hsl, Single& s, Single& v);
// The marker's top-left for the ring at hue h and the area at s, v (or l).
TPoint RingMarker(Integer aw, Single h, Integer markerWidth, Integer markerHeight);
TPoint TriangleAreaMarker(const TRect& box, Single s, Single v, bool hsl, Integer markerWidth);

// --- disc and bar (kind 3)
// Hue and radial component (0..1) at a picture point of a picture ah high.
bool CircleValue(Integer ah, Integer markerWidth, Integer x, Integer y, Single& h, Single& r);
// The bar's value 0..1 bottom to top.
bool CircleBarValue(const TRect& bar, Integer y, Single& v);
TPoint CircleMarker(Integer ah, Integer markerWidth, Integer markerHeight, Single h, Single r);

}  // namespace vg::ui
