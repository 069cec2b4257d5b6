// The brush settings' previews on the UI surface: the nib shape (round or image nib, with or
// without its density profile) and the brush's icon.
#pragma once

#include "brush/paintParam.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

// Clears the surface and draws the nib p at scale around the surface centre: a round nib as
// a gradient ellipse of heavy by its air map (gradient) or as heavy inside the minimum-size
// ellipse and light in the ring; an image nib as its picture in heavy, anti-aliased ones over
// a gradient ellipse that the picture's blank parts cut back to the surface colour. Digitized
// nibs take heavy outright. Colour bytes only; the ellipses keep each pixel's alpha.
bool drawNibShape(TMemoryGraphic& surface, const TShapeImageParam& p, TColor32 heavy,
                  TColor32 light, bool gradient, Single scale);
// drawNibShape of the settings' own nib.
bool DrawShape(const TPaintParam& param, TMemoryGraphic& surface, TColor32 heavy, TColor32 light,
               bool gradient, Single scale);

// The settings' icon scaled over rect, copied raw into the surface at the rectangle's top-left;
// every pixel of the rectangle then takes the alpha of the surface colour. False for an empty
// rectangle; otherwise the result of the copy.
bool DrawIcon(const TPaintParam& param, TMemoryGraphic& surface, const TRect& rect);

}  // namespace vg::ui
