/*
 * Works out where a window must stand to lie inside the virtual screen, and reads the held keys
 * and buttons. restoreWindowPos asks the form for its two rectangles, lets fitWindowToScreen
 * compute the corner, and calls the form back only when that corner differs.
 */
#include "core/vclUtil.h"

#include "platform/platform.h"

namespace vg {

TRect makeVirtualScreenRect(Integer x, Integer y, Integer cx, Integer cy, Integer cxPrimary,
                            Integer cyPrimary) {
  if (cx == 0) cx = cxPrimary;
  if (cy == 0) cy = cyPrimary;
  return {x, y, x + cx, y + cy};
}

bool fitWindowToScreen(const TRect& screen, const TRect& window, TPoint& topLeft) {
  // 64-bit sizes: rectangles from the window system may lie anywhere in the 32-bit range.
  const std::int64_t w = std::int64_t(window.x1) - window.x0,
                     h = std::int64_t(window.y1) - window.y0;
  const std::int64_t sw = std::int64_t(screen.x1) - screen.x0,
                     sh = std::int64_t(screen.y1) - screen.y0;
  std::int64_t x = window.x0, y = window.y0;
  if (w <= sw && h <= sh) {
    // The far edge is pulled in first, then the near one; since the window fits, the second step
    // cannot push it out again. On a screen from 0 to 1920, a window 400 wide at 1800 goes to
    // 1520.
    if (x + w > screen.x1) x = screen.x1 - w;
    if (x < screen.x0) x = screen.x0;
    if (y + h > screen.y1) y = screen.y1 - h;
    if (y < screen.y0) y = screen.y0;
  }
  topLeft = {Integer(x), Integer(y)};
  return topLeft != window.p0();
}

bool restoreWindowPos(IFormPlacement& form) {
  TPoint p;
  const bool moved = fitWindowToScreen(form.virtualScreenRect(), form.windowRect(), p);
  if (moved) form.setLeftTop(p);
  return moved;
}

Integer getKeyMouseState() {
  struct Bit {
    int vk;
    Integer bit;
  };
  static constexpr Bit kBits[] = {
      {platform::kVkShift, kKeyStateShift},     {platform::kVkMenu, kKeyStateAlt},
      {platform::kVkControl, kKeyStateCtrl},    {platform::kVkLButton, kKeyStateLButton},
      {platform::kVkRButton, kKeyStateRButton}, {platform::kVkMButton, kKeyStateMButton},
  };
  const auto& hooks = platform::hooks();
  Integer state = 0;
  for (const Bit& b : kBits)
    if (hooks.isKeyDown(b.vk)) state |= b.bit;
  return state;
}

}  // namespace vg
