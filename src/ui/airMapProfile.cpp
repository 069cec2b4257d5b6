/*
 * Turns a density function into a filled curve with smooth edges: first one height per
 * quarter-pixel column, then each pixel's coverage from its four heights, blended into the
 * surface.
 */
#include "ui/airMapProfile.h"

#include <algorithm>
#include <vector>

namespace vg::ui {

bool drawAirMapProfile(TMemoryGraphic& surface, const TRect& rect, TPaintAirMap airMap, Single flat,
                       Single add, TColor32 colour) {
  if (!surface.GetPrepared()) return false;
  if (rect.x0 < 0 || rect.y0 < 0 || rect.x1 > surface.Width() || rect.y1 > surface.Height())
    return false;
  const Integer w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  if (w < 1 || h < 1) return false;
  const TAirMapFunction f = getAirMapFunction(airMap);
  // Height of each sub-column in sub-rows: the columns are all a pixel row needs of the
  // 4w × 4h coverage buffer.
  std::vector<Integer> heights(static_cast<std::size_t>(4) * w);
  for (Integer i = 0; i < 4 * w; ++i) {
    // d rises to the middle and falls again, so x is 1 at both edges and 0 in the centre: for w =
    // 10, i = 0 and i = 39 give 1, i = 20 gives 0.
    const Integer d = i <= 2 * w ? i : std::max(4 * w - i - 1, 0);
    const Single x = std::max(1.0f - static_cast<Single>(d) / static_cast<Single>(2 * w), 0.0f);
    const Single density = ApplyMapProc(f, x, flat, add);
    heights[i] = static_cast<Integer>(density * static_cast<Single>(4 * h) + 0.5f);
  }
  for (Integer r = 0; r < h; ++r) {
    PColor32 line = surface.Seek(rect.x0, rect.y1 - 1 - r);
    for (Integer c = 0; c < w; ++c) {
      Integer count = 0;
      // Rows count from the bottom: a height of 6 fills 4 sub-rows at r = 0, 2 at r = 1 and none
      // above.
      for (Integer k = 0; k < 4; ++k) count += std::clamp(heights[4 * c + k] - 4 * r, 0, 4);
      const Single t = static_cast<Single>(count) / 16.0f;
      TColor32& p = line[c];
      p.r = BlendByte(p.r, colour.r, t);
      p.g = BlendByte(p.g, colour.g, t);
      p.b = BlendByte(p.b, colour.b, t);
      p.a = 255;
    }
  }
  return true;
}

}  // namespace vg::ui
