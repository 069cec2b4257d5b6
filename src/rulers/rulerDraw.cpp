/*
 * Filters ruler segments by finite ends and bounding box before handing them to the image's line
 * drawing. The second function first tests the ends against the image and then goes through the
 * same filter.
 */
#include "rulers/rulerDraw.h"

#include <algorithm>
#include <cmath>

#include "core/pixelPut.h"
#include "rulers/rulerData.h"

namespace vg {

void drawRulerSegment(TMTC& image, TPointF a, TPointF b, Cardinal color) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    return;
  }
  const Integer x0 = rulerToInt(std::trunc(std::min(a.x, b.x)));
  const Integer y0 = rulerToInt(std::trunc(std::min(a.y, b.y)));
  // Widened to 64 bits because rulerToInt may return 2147483647, where adding 1 would overflow a
  // 32-bit integer.
  const std::int64_t x1 = std::int64_t(rulerToInt(std::trunc(std::max(a.x, b.x)))) + 1;
  const std::int64_t y1 = std::int64_t(rulerToInt(std::trunc(std::max(a.y, b.y)))) + 1;
  const Integer w = image.Width(), h = image.Height();
  if (x1 <= 0 || y1 <= 0 || x0 >= w || y0 >= h) return;
  image.drawLine(&a, &b, 255, 255, color, putPixelCopy, true);
}

void drawRulerSegmentIfEndInside(TMTC& image, TPointF a, TPointF b, Cardinal color) {
  const auto inside = [&](TPointF p) {
    return p.x >= 0 && p.x <= Single(image.Width() - 1) && p.y >= 0 &&
           p.y <= Single(image.Height() - 1);
  };
  if (inside(a) || inside(b)) drawRulerSegment(image, a, b, color);
}

}  // namespace vg
