// The transposing copy against its plain reference over random rectangles of every shape up to
// a block and past it, read upwards and downwards along source rows of either direction.
#include "core/turnPixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/rng.h"

namespace vg {
namespace {

TEST(TurnPixels, FastFormEqualsThePlainOne) {
  test::Rng r{29};
  constexpr Integer kRow = 40;  // the source's row length, longer than any rectangle
  std::vector<Cardinal> in(std::size_t(kRow * kRow));
  for (Cardinal& p : in) p = r();
  for (Integer w = 0; w <= 37; ++w)
    for (Integer h = 0; h <= 37; ++h)
      for (const bool upwards : {false, true})
        for (const bool rowsBack : {false, true}) {
          // The rectangle's first pixel: where rows and columns then step backwards, from the
          // far side so that every read stays inside.
          const Integer x0 = upwards ? kRow - 1 - Integer(r() % 3) : Integer(r() % 3);
          const Integer y0 = rowsBack ? kRow - 1 - Integer(r() % 3) : Integer(r() % 3);
          const Cardinal* at = in.data() + std::ptrdiff_t(y0) * kRow + x0;
          const std::ptrdiff_t stepX = rowsBack ? -kRow : kRow;
          const Integer stepY = upwards ? -1 : 1;
          constexpr Integer kOut = 41;
          std::vector<Cardinal> a(std::size_t(kOut * 38), 0xDEADBEEFu), b = a;
          turnPixels(a.data(), kOut, at, stepX, stepY, w, h);
          turnPixelsRef(b.data(), kOut, at, stepX, stepY, w, h);
          ASSERT_EQ(a, b) << w << "x" << h << " upwards " << upwards << " rows back " << rowsBack;
        }
}

}  // namespace
}  // namespace vg
