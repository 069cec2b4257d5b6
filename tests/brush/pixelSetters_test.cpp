// The plain pixel-setter chain of a stroke: which final puts a stroke gets for its protection,
// its level and its edit mode.
#include "brush/pixelSetters.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(PixelSetters, PrepareChoosesTheFinalPuts) {
  struct Row {
    bool protect, keepPut;
    Integer channelPut;
    fptrPixelPut4core put4;
    fptrPixelPut1core put1;
  };
  const fptrPixelPut1core other = [](PByte, Cardinal, Cardinal) -> Byte { return 7; };
  const Row rows[] = {
      {false, true, 0, &blendPixelAlphaOver, &putChannelMax},
      {true, true, 1, &putPixelStd, &lerpByteInPlace},
      {false, false, 2, &putPixelStd, other},  // 2 leaves the 8-bit put
  };
  for (const Row& r : rows) {
    TPenSurface s;
    s.finalPut1 = other;
    s.setPixel4 = nullptr;
    preparePixelSetters(s, r.protect, r.keepPut, r.channelPut);
    EXPECT_EQ(s.setPixel1, &callSetPixel1);
    EXPECT_EQ(s.setPixel4, &callSetPixel4);
    EXPECT_EQ(s.finalPut4, r.put4) << r.protect << r.keepPut;
    EXPECT_EQ(s.finalPut1, r.put1) << r.channelPut;
  }
}

}  // namespace
}  // namespace vg
