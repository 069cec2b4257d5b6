// Anti-aliased dab coverage: a round dab with a Single centre and radius turned into per-pixel
// weights, each handed to one of the brush engine's pixel setters, which decide what the
// weight does to the pixel (tone, gradation, selection mask and protection apply there).
//
// - Profile dabs on a TMTC: the weight of a pixel is the air-map table's entry for the distance
//   of its centre (x + 0.5, y + 0.5) from the dab's centre, scaled by the density.
// - Span dabs on a TChannel: one horizontal (or vertical) span per row (column) with
//   fractional ends, instead of a distance per pixel.
// - fillCoverageBox and flowBltAlphaGradation paint a colour or a gradient through an 8-bit
//   coverage channel.
// - Blur dabs: a window average read from a layer image, written into a TMTC through the
//   circle-pixel callback with a linear fall-off from the centre.
// Every pixel of a dab's area is handed over, also those of weight 0.
#pragma once

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/types.h"

namespace vg {

class CPenTC;
class CGradationSource;
class CBlockVMTC;

// ---- Profile dabs on a TMTC ----
// R := the dab's covered rectangle (Floor(m - r) .. Ceil(m + r), exclusive right and bottom)
// clipped to the image; off := how far clipping moved its top-left corner. Answers whether R is
// not empty (off is left alone then).
bool dabRect(const TMTC* img, Single mx, Single my, Single r, TRect& R, TPoint& off);
// Through callSetPixel4.
void drawDabTMTC(TMTC* img, Single mx, Single my, Single r, Cardinal color, Single density);
// Through the current pen surface's setPixel4.
void drawDabTMTCEx(TMTC* img, Single mx, Single my, Single r, Cardinal color, Single density);
// Through the current pen surface's setPixel4; each pixel's colour is the pen-tip pixel at the
// matching place when that is not transparent, otherwise color. Nothing when the dab does not fit
// the tip.
void drawDabTMTCOffset(TMTC* img, Single mx, Single my, Single r, Cardinal color, const CPenTC* pen,
                       Single density);

// ---- Colour or gradient through a coverage channel ----
// For every coverage byte v of box (channel coordinates, clipped in place with dpos, the image
// position of its first pixel): setter(pixel, box.x + column, box.y + row, color,
// mul255(v, opacity)); the coordinates handed over are the channel's. The setter is
// callSetPixel4 with finalPut, the current pen surface's setPixel4 otherwise. Without raiseAlpha
// every pixel is handed over (weight 0 included); with it only bytes v != 0, after the pixel's
// alpha has been raised to at least v. False when nothing is left after clipping. A final put
// with a row form (blendPixelAlphaOver) takes the box a row at a time, the same bytes.
bool fillCoverageBox(TMTC* img, const TChannel* ch, psPos dpos, psBox box, Cardinal color,
                     Integer opacity, bool raiseAlpha, bool finalPut);
// For every non-zero coverage byte v of box (channel coordinates, clipped in place with dpos,
// the image position of its first pixel): c := the gradient colour at the image position as an
// sBGRA word; fnPut(pixel, c, mul255(mul255(v, opacity), alpha of c)). False when nothing is
// left after clipping.
bool flowBltAlphaGradation(TMTC* img, const TChannel* ch, const CGradationSource* grad,
                           fptrPixelPut4core fnPut, psPos dpos, psBox box, Integer opacity);

// ---- Blur dabs ----
// For every pixel of the dab's rectangle (clipped to target) whose centre lies inside the
// radius (16.16 distances), the (2 win + 1)^2 window of src around it (read clamped) is
// averaged and handed to the circle-pixel callback with the weight
// mul255(255 - 255 d / r, Trunc(opacity * 255)). win below 1 counts as 1.
// drawDabBlockImage: colour weighted by alpha, alpha the window's mean; a window with no alpha
// at all skips the pixel. drawDabBlockImage2: plain mean of B, G, R; alpha that of the window's
// bottom-right pixel. Both answer whether the rectangle was not empty.
bool drawDabBlockImage(TMTC* target, const CBlockVMTC* src, Single mx, Single my, Single r,
                       Single opacity, Integer win);
bool drawDabBlockImage2(TMTC* target, const CBlockVMTC* src, Single mx, Single my, Single r,
                        Single opacity, Integer win);

// ---- Span dabs on a TChannel ----
// One span of half-length hw centred on cx in row Floor(cy) (the Col forms: centred on cy in
// column Floor(cx)); the end pixels get their covered fraction of the weight.
void dabSpanRow(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density);
void dabSpanCol(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density);
void fillDabSpanRow(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density);
void fillDabSpanCol(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density);
// A round dab as one span per row (Cols: per column); the first and last rows are weighted by
// their covered fraction. draw* go through callSetPixel1, fill* through the current pen surface's
// setPixel1.
void drawDabChannelRows(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density);
void drawDabChannelCols(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density);
void fillDabChannelRows(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density);
void fillDabChannelCols(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density);

}  // namespace vg
