// The user-interface thread drags the frame while the merge thread snaps and maps: every
// snapshot the mapping reads is a frame that was set (run it under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "transform/selectTransform.h"

namespace vg {
namespace {

TEST(TransformSnapshot, DragsWhileAnotherThreadSnapsAndMaps) {
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({0, 0, 40, 30}, ttLayerImage, {160, 120}, mmNearestNeighbor));
  ASSERT_TRUE(t.setTransformMode(tmScale));
  std::atomic<bool> done{false};
  std::atomic<Integer> torn{0}, snaps{0};
  std::thread merge([&] {
    while (!done.load()) {
      t.SnapViewPoints();
      const MappingInput in = t.mappingInput(true);
      // Every frame the dragging thread sets is the 40 x 30 rectangle moved by whole pixels
      // with the ratio 100 or 50 (set together with the move).
      const TStdTransformPoints& p = in.snap;
      const bool frame = p[mtTopRight].x - p[mtTopLeft].x == 40 &&
                         p[mtBottomLeft].y - p[mtTopLeft].y == 30 &&
                         p[mtBottomRight] == (TPointF{p[mtTopRight].x, p[mtBottomLeft].y}) &&
                         p[mtCenter] == (TPointF{p[mtTopLeft].x + 20, p[mtTopLeft].y + 15});
      if (!frame) torn++;
      t.calcInversePos(0, true);
      snaps++;
    }
  });
  for (Integer round = 0; round < 200; ++round) {
    const TPointF tl = t.getViewMarkerPoint(mtTopLeft);
    const TPointF start{tl.x + 5, tl.y + 5};
    t.setMarkerTypeInPos(start, 1);
    t.SetTransformCommand(csNone);
    ASSERT_EQ(t.transformCommand(), tcMove);
    t.dragStart(start);
    for (Integer k = 1; k <= 10; ++k)
      t.transform({start.x + Single(k % 3), start.y + Single(k % 2)});
    t.dragEnd();
    t.setPerspectiveRatio(round % 2 ? 50 : 100);
    t.setTransformOfs({-(round % 3 == 1), 0});
  }
  while (snaps.load() < 50) std::this_thread::yield();
  done = true;
  merge.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace vg
