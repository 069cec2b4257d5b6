// Glyph outlines to 8-bit coverage masks: the mask's size from the glyph metrics, the placement
// of a fresh outline in it, the supersampling quality, the flattening of the cubic curves into
// straight segments on the supersampled grid, and the non-zero winding scan fill whose sample
// counts become coverage. The flattened segments are what a character stores, so that its mask
// can be rebuilt without the font engine.
#pragma once

#include "core/channel.h"
#include "layers/fontList.h"

namespace vg {

// Entry n = n × 255 div 64: the 65 grey levels of the font engine's bitmaps as bytes.
extern const Byte GrayLevelTable[65];

// Black-box sides a mask is built for; larger (or empty) boxes fail the glyph.
inline constexpr Cardinal kMaxGlyphBoxSide = 8192;

// Samples per mask pixel along each axis: 8 up to 200 points, 4 above.
Integer glyphQuality(Integer pointSize);
// The mask of a glyph box: (side + 3) with bit 0 cleared, on both axes.
sSize getGlyphChannelSize(const GLYPHMETRICS& gm);
// Both black-box sides within 1..kMaxGlyphBoxSide.
bool glyphBoxValid(const GLYPHMETRICS& gm);
// Moves a fresh outline so that its black box starts one pixel in from the mask's lower left.
void placeOutline(TOutLine& outline, const GLYPHMETRICS& gm);

// The frame points of a grid of gridW × gridH samples may lie in: the grid widened by its own
// size on every side. Anything else (or not a number) is refused before a mask is touched.
bool outlineInFrame(const TOutLine& outline, Integer gridW, Integer gridH);
bool segmentsInFrame(const TApproximateOutLine& segments, Integer gridW, Integer gridH);

// The point at t of the cubic through the curve's four points (single precision).
TPointF bezierPointAt(const TCubicBezierCurve& c, Single t);
// Flattens an outline already scaled to the grid into segments clamped into the grid, in the
// order they are found; replaces out.
void approximateOutline(const TOutLine& outline, Integer gridW, Integer gridH,
                        TApproximateOutLine& out);

// Fills the segments (grid of q samples per pixel) into target, which has the mask's size and
// is cleared: every pixel whose share of covered samples is above 0 gets count × 255 div q²
// (at most 255); grid rows count upward from the mask's bottom row.
void fillApproximateOutline(const TApproximateOutLine& segments, Integer q, TChannel& target);
// The same, plainly: one crossing array per grid row, bubble-sorted, one count per sample.
void fillApproximateOutlinePlain(const TApproximateOutLine& segments, Integer q, TChannel& target);

}  // namespace vg
