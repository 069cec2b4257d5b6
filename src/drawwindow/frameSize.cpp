/*
 * Sizes a child frame to its zoomed paper, capped by the room in the main window, and places new
 * frames stepwise down a diagonal. fitFrame uses only the counter it is handed, so successive
 * windows stagger only when the caller passes the same one, such as cascadeCounter's.
 */
#include "drawwindow/frameSize.h"

#include <algorithm>

namespace vg {

Integer& cascadeCounter() {
  static Integer counter = 0;
  return counter;
}

void advanceCascade(Integer& ACounter) {
  ++ACounter;
  if (ACounter > 6) ACounter = 0;
}

std::optional<sBox> fitFrame(const SFrameFit& AFit, Integer& ACounter) {
  if (!AFit.normalState && !AFit.force) {
    advanceCascade(ACounter);
    return std::nullopt;
  }
  sBox b = AFit.current;
  if (AFit.mv) {
    if (AFit.mdiChildCount % 6 == 1) ACounter = 0;
    b.x = ACounter * 24 + AFit.paletteWidth;
    b.y = ACounter * 24;
    advanceCascade(ACounter);
  }
  const SMainFrameMetrics& m = AFit.main;
  const Integer maxW = m.client.x - AFit.frameX - AFit.vBarWidth;
  const Integer maxH = (m.statusBarVisible ? m.statusBarTop : m.client.y) - AFit.frameY -
                       AFit.hBarHeight - (m.controlBarVisible ? m.controlBarHeight : 0);
  const auto pw = static_cast<Integer>(static_cast<Single>(AFit.paper.x) * AFit.zoom);
  const auto ph = static_cast<Integer>(static_cast<Single>(AFit.paper.y) * AFit.zoom);
  b.w = std::min(maxW, pw + 2 * AFit.frameX + 24);
  b.h = std::min(maxH, ph + 2 * AFit.frameY + AFit.captionY + 24);
  // The caps already leave out the bars, so a visible one fits on top: client width 1000, frameX 4
  // and a 16 bar cap b.w at 980, which grows to 996.
  if (AFit.vBarVisible) b.w += AFit.vBarWidth;
  if (AFit.hBarVisible) b.h += AFit.hBarHeight;
  return b;
}

sBox moveInsideWorkspace(sBox ABounds, const SMainFrameMetrics& AMain) {
  const Integer right = AMain.client.x - AMain.edgeX;
  const Integer bottom =
      AMain.client.y - AMain.edgeY - (AMain.statusBarVisible ? AMain.statusBarHeight : 0);
  // Only the position changes; a frame wider than the workspace stops at 0 and still overhangs.
  if (ABounds.x + ABounds.w > right)
    ABounds.x = std::max(0, ABounds.x - (ABounds.x + ABounds.w - right));
  if (ABounds.y + ABounds.h > bottom)
    ABounds.y = std::max(0, ABounds.y - (ABounds.y + ABounds.h - bottom));
  return ABounds;
}

}  // namespace vg
