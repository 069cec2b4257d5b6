// A flat copy of an 8-bit channel's values, row-major, for checking the block channel's
// operations against the same computation on plain values, and the comparison that names the
// first value that differs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/channel.h"
#include "core/vch.h"

namespace vg::test {

struct Flat {
  Integer w = 0, h = 0;
  std::vector<Byte> v;
  Flat() = default;
  Flat(Integer W, Integer H, Byte fill = 0) : w(W), h(H), v(std::size_t(W) * H, fill) {}
  Byte& at(Integer x, Integer y) { return v[std::size_t(y) * w + x]; }
  Byte at(Integer x, Integer y) const { return v[std::size_t(y) * w + x]; }
  bool inside(Integer x, Integer y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // The value at (x, y) held inside the channel.
  Byte clamped(Integer x, Integer y) const {
    return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
  }
};

inline Flat flatten(const CBlockVCH& c) {
  Flat f(c.Width(), c.Height());
  for (Integer y = 0; y < f.h; ++y)
    for (Integer x = 0; x < f.w; ++x) f.at(x, y) = Byte(c.getColor(x, y));
  return f;
}

inline Flat flatten(const TChannel& c) {
  Flat f(c.Width(), c.Height());
  for (Integer y = 0; y < f.h; ++y)
    for (Integer x = 0; x < f.w; ++x) f.at(x, y) = *c.at(x, y);
  return f;
}

inline ::testing::AssertionResult sameValues(const Flat& a, const Flat& b) {
  if (a.w != b.w || a.h != b.h) return ::testing::AssertionFailure() << "size differs";
  for (Integer y = 0; y < a.h; ++y)
    for (Integer x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y))
        return ::testing::AssertionFailure()
               << "at (" << x << ", " << y << "): " << int(a.at(x, y)) << " != " << int(b.at(x, y));
  return ::testing::AssertionSuccess();
}

}  // namespace vg::test
