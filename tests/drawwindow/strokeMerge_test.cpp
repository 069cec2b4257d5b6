// Strokes painted while the merge thread still composites the one before: the stroke writes
// the flow image that the pass shows in place of its layer (run in the ThreadSanitizer build,
// where an unguarded write is reported), and once the passes are done the merged picture is
// the document composited afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "inputFixture.h"

namespace vg {
namespace {

using test::Window;

// A stroke from (x0, y0) to (x1, y1) in paper pixels, one move every 4 pixels, with no event
// served between its samples or after its end.
void strokeWithoutPause(Window& t, Integer x0, Integer y0, Integer x1, Integer y1) {
  const TPoint a = t.at(x0, y0);
  t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  const Integer n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4;
  for (Integer i = 1; i <= n; ++i) {
    const TPoint p = t.at(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
    t.in().FormMouseMove(ssLeft, p.x, p.y);
  }
  const TPoint b = t.at(x1, y1);
  t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
}

TEST(StrokeMergeThread, StrokesPaintedWhileThePreviousOneMerges) {
  Window t(240, 200);
  // Each stroke ends by starting a pass over its box; the next one crosses that box at once.
  strokeWithoutPause(t, 10, 10, 230, 190);
  strokeWithoutPause(t, 230, 10, 10, 190);
  strokeWithoutPause(t, 10, 100, 230, 100);
  strokeWithoutPause(t, 120, 10, 120, 190);
  t.waitMerge();
  TPaper& paper = *t.w->Paper();
  EXPECT_EQ(t.layerPixel(120, 100) & 0xFFFFFFu, 0u);
  std::vector<Cardinal> shown;
  {
    const auto lock = t.w->editLock();
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 240; ++x) shown.push_back(paper.VRAM()->getColor(x, y));
  }
  t.w->StopMergeThread();
  paper.UpdateMergedImages(nullptr);
  std::vector<Cardinal> fresh;
  for (Integer y = 0; y < 200; ++y)
    for (Integer x = 0; x < 240; ++x) fresh.push_back(paper.VRAM()->getColor(x, y));
  EXPECT_TRUE(shown == fresh);
}

}  // namespace
}  // namespace vg
