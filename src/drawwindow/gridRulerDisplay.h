// The grid and the active ruler over the canvas. The grid is drawn straight into the window's
// composition image for each repainted view box, thinned so that no two lines come closer than
// 4 view pixels; the ruler is drawn into its own transparent view-sized image whenever it or the
// view changes, and that image is blended over the composition image at the ruler's opacity on
// every repaint. The perspective and circle rulers keep view copies of their handles, which the
// window refreshes from their paper positions before drawing and hit-testing.
#pragma once

#include "core/types.h"

namespace vg {

class TMTC;
class TPaper;
class TViewGeometry;
class TRulerData;
class TPerspectiveData;
class TCircleRulerData;

// The two segments a1-a2 and b1-b2 intersect or touch (integer cross products).
bool isCrossLineSegment(TPoint a1, TPoint a2, TPoint b1, TPoint b2);
// The segment crosses one of the rectangle's four edges.
bool isDrawableGridLine(const TRect& ARect, TPoint AP0, TPoint AP1);
// The grid cells skipped between two drawn lines at a zoom (1.0 = 100 %).
Integer gridSkipCount(Integer AGridSize, Single AZoom);

// The lines of the straight grid, AColumns[2i] to AColumns[2i + 1] for i < AColumnCount, then
// ARows[2i] to ARows[2i + 1], drawn as drawAALine draws them one after the other at the normal
// put (putPixelStdSSE), row by row down the image. False, with nothing drawn, when a column's
// ends differ in x or a row's in y.
bool drawStraightGridLines(TMTC& AImage, const TPoint* AColumns, Integer AColumnCount,
                           const TPoint* ARows, Integer ARowCount, Cardinal AColor, Integer alpha);

// The counts the last grid drawing used on each axis.
struct SGridSkip {
  Integer x = 0, y = 0;
};

// Draws the grid (cell size in paper pixels, colour 0xAARRGGBB, the top byte its opacity) into
// the composition image for one view box. Answers the skip counts it used (zero when nothing
// was drawn).
SGridSkip drawGrid(TMTC& AImage, const TViewGeometry& AGeometry, const sBox& AViewBox,
                   sSize AGridSize, Cardinal AColor);

// An active ruler exists and is visible, in a document that has rulers (canUseRuler); an active
// ruler exists and is visible (isShowRuler).
bool canUseRuler(const TPaper* APaper);
bool isShowRuler(const TPaper* APaper);

// The view copies of a perspective ruler's handles from its temporary (editing) or stored data,
// and back for the handles whose place is kept in view coordinates.
void setPersViewPos(TPerspectiveData& ARuler, const TViewGeometry& AGeometry, bool AEditing);
void setPersRelativePos(TPerspectiveData& ARuler, const TViewGeometry& AGeometry);
// The view copies of a circle ruler's five handles.
void setCircleRulerViewPos(TCircleRulerData& ARuler, const TViewGeometry& AGeometry, bool AEditing);

// Redraws the ruler image (view-sized, cleared to transparent white first) from the active
// ruler; AShowControls shows the handles (the ruler tool is current). False when there is no
// usable ruler.
bool makeRulerImage(TMTC& ARulerImage, TPaper& APaper, const TViewGeometry& AGeometry,
                    bool AEditing, bool AEventPlaying, bool AShowControls);
// Blends one box of the ruler image over the same box of the composition image at an opacity:
// each ruler pixel's colour by its alpha times the opacity, the image's alpha kept.
void blendRulerImage(TMTC& AImage, const TMTC& ARulerImage, Cardinal AOpacity, const sBox& ABox);
// The same through the general blit (the reference the blend is tested against).
void blendRulerImageRef(TMTC& AImage, const TMTC& ARulerImage, Cardinal AOpacity, const sBox& ABox);
// The same at the active ruler's opacity (its temporary opacity while editing); false when
// there is no usable ruler.
bool mixRulerImage(TMTC& AImage, const TMTC& ARulerImage, const TPaper& APaper, bool AEditing,
                   const sBox& ABox);

}  // namespace vg
