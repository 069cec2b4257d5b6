// Our half-open rectangles (x0 <= x < x1) and Qt's rectangles (position and size).
#pragma once

#include <QRect>

#include "base/types.h"

namespace vg::ui {

inline TRect toRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline QRect toQRect(const TRect& r) { return QRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

}  // namespace vg::ui
