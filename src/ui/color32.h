// The 32-bit colour of the user-interface controls: bytes blue, green, red, alpha from the
// lowest byte up (the number 0xAARRGGBB), straight alpha. Plain C++.
#pragma once

#include "base/types.h"

namespace vg::ui {

struct TColor32 {
  Byte b = 0, g = 0, r = 0, a = 0;

  constexpr Cardinal bgra() const {
    return Cardinal(b) | Cardinal(g) << 8 | Cardinal(r) << 16 | Cardinal(a) << 24;
  }
  static constexpr TColor32 fromBgra(Cardinal v) {
    return {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
  }
  friend bool operator==(const TColor32&, const TColor32&) = default;
};
static_assert(sizeof(TColor32) == 4);
using PColor32 = TColor32*;

constexpr TColor32 MakeColor32(Byte b, Byte g, Byte r, Byte a) { return {b, g, r, a}; }
constexpr TColor32 withAlpha(TColor32 c, Byte a) {
  c.a = a;
  return c;
}
// 1 / 255 as the colour conversions use it.
inline constexpr double kInv255 = 0.00392156862745098;

}  // namespace vg::ui
