// The brush outline: the ellipse that follows the cursor of the painting tools over the view.
// It is XOR-drawn into the window's composition image (drawing it twice removes it), so moving
// it never recomposes the view; only the old and new outline's area is shown again.
#pragma once

#include <algorithm>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

// The outline's rectangle for the cursor (X, Y) and half sizes (rx, ry): (X − rx, Y − ry,
// X + rx + 1, Y + ry + 1), right and bottom exclusive.
TRect ghostRect(Integer X, Integer Y, sSize AHalf);

// The area shown again when the outline moves from AOld (empty: none) to ANew: their union,
// 10 pixels larger on every side.
TRect ghostRefreshArea(const TRect& AOld, const TRect& ANew);

// Calls APixel(x, y) once for each pixel of the outline of the ellipse inscribed in ARect: the
// pixels inside the ellipse (by their centres) with a 4-neighbour outside it.
template <class F>
void forEachEllipseOutlinePixel(const TRect& ARect, F&& APixel);

// XORs AColor (0x00RRGGBB; the alpha byte stays) into the outline pixels that lie inside AClip
// and the image.
void xorEllipse(TMTC& AImage, const TRect& ARect, Cardinal AColor, const TRect& AClip);

// The colour of the outline's pen.
constexpr Cardinal kGhostColor = 0x858585;

// ---- implementation

// The span [l, r] of pixels of row y whose centres lie inside the ellipse (l > r: none).
void ellipseRowSpan(const TRect& ARect, Integer y, Integer& l, Integer& r);

template <class F>
void forEachEllipseOutlinePixel(const TRect& ARect, F&& APixel) {
  if (ARect.x1 <= ARect.x0 || ARect.y1 <= ARect.y0) return;
  Integer pl = 1, pr = 0;  // row above: empty
  Integer l = 0, r = -1;
  ellipseRowSpan(ARect, ARect.y0, l, r);
  for (Integer y = ARect.y0; y < ARect.y1; ++y) {
    Integer nl = 1, nr = 0;
    if (y + 1 < ARect.y1) ellipseRowSpan(ARect, y + 1, nl, nr);
    if (l <= r) {
      // Inner pixels: inside with both vertical neighbours inside and not at the row's ends.
      Integer il = l + 1, ir = r - 1;
      if (pl > pr || nl > nr) {
        il = 1;
        ir = 0;
      } else {
        il = std::max({il, pl, nl});
        ir = std::min({ir, pr, nr});
      }
      if (il > ir) {
        for (Integer x = l; x <= r; ++x) APixel(x, y);
      } else {
        for (Integer x = l; x < il; ++x) APixel(x, y);
        for (Integer x = ir + 1; x <= r; ++x) APixel(x, y);
      }
    }
    pl = l;
    pr = r;
    l = nl;
    r = nr;
  }
}

}  // namespace vg
