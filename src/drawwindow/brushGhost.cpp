/*
 * Computes the rectangles and row spans behind the brush outline and flips its pixels in an image.
 * ellipseRowSpan gives the columns of one row, the header's template compares neighbouring rows to
 * find the outline, and xorEllipse changes those pixels within the clip, so an identical second
 * call restores them.
 */
#include "drawwindow/brushGhost.h"

#include <algorithm>
#include <cmath>

namespace vg {

TRect ghostRect(Integer X, Integer Y, sSize AHalf) {
  return {X - AHalf.x, Y - AHalf.y, X + AHalf.x + 1, Y + AHalf.y + 1};
}

TRect ghostRefreshArea(const TRect& AOld, const TRect& ANew) {
  TRect r = ANew;
  if (AOld.x1 > AOld.x0 && AOld.y1 > AOld.y0) {
    r.x0 = std::min(r.x0, AOld.x0);
    r.y0 = std::min(r.y0, AOld.y0);
    r.x1 = std::max(r.x1, AOld.x1);
    r.y1 = std::max(r.y1, AOld.y1);
  }
  return {r.x0 - 10, r.y0 - 10, r.x1 + 10, r.y1 + 10};
}

void ellipseRowSpan(const TRect& ARect, Integer y, Integer& l, Integer& r) {
  const double a = (ARect.x1 - ARect.x0) / 2.0, b = (ARect.y1 - ARect.y0) / 2.0;
  const double cx = (ARect.x0 + ARect.x1) / 2.0, cy = (ARect.y0 + ARect.y1) / 2.0;
  const double dy = (y + 0.5 - cy) / b;
  l = 1;
  r = 0;
  if (dy * dy > 1.0) return;
  // A row past the ellipse has already left with the empty span 1 to 0. In a 5 by 5 rectangle at
  // the origin, row 0 has half = 1.5 and gets columns 1 to 3.
  const double half = a * std::sqrt(1.0 - dy * dy);
  l = static_cast<Integer>(std::ceil(cx - half - 0.5));
  r = static_cast<Integer>(std::floor(cx + half - 0.5));
}

void xorEllipse(TMTC& AImage, const TRect& ARect, Cardinal AColor, const TRect& AClip) {
  const Integer x0 = std::max(AClip.x0, 0), y0 = std::max(AClip.y0, 0);
  const Integer x1 = std::min(AClip.x1, AImage.Width()), y1 = std::min(AClip.y1, AImage.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const Cardinal c = AColor & 0xFFFFFFu;
  auto put = [&](Integer x, Integer y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return;
    psBGRA p = AImage.seekPixel(x, y);
    const Cardinal w = p->word() ^ c;
    p->b = static_cast<Byte>(w);
    p->g = static_cast<Byte>(w >> 8);
    p->r = static_cast<Byte>(w >> 16);
  };
  forEachEllipseOutlinePixel(ARect, put);
}

}  // namespace vg
