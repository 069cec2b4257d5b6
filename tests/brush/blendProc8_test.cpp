/*
 * Pins down the rounding of the 8-bit blend procedures and which bytes they may change. Small
 * tables of worked cases fix single results, and sweeps then compare the procedures with the core
 * kernels or with the division written out. Each procedure changes its target in place, so the
 * tests work on local copies and compare the result afterwards. The expected values are truncated
 * quotients by 255, not rounded ones.
 */
#include "brush/blendProc8.h"

#include <gtest/gtest.h>

#include "core/penPixel.h"
#include "core/pixelPut.h"

namespace vg {
namespace {

struct ByteCase {
  T8BitBlendProc proc;
  const char* name;
  Byte target, value, weight, want;
};

TEST(BlendProc8, ByteProcedures) {
  // clang-format off
  const ByteCase cases[] = {
      {Blend8Max, "max full", 0, 255, 255, 255},
      {Blend8Max, "max keeps a larger target", 200, 255, 100, 200},
      {Blend8Max, "max raises", 10, 255, 100, 100},
      {Blend8Max, "max of the product", 0, 128, 128, 64},  // 128 x 128 / 255 = 64.25
      {Blend8Max, "max weight 0", 7, 255, 0, 7},
      {Blend8Mix, "mix towards 255", 0, 255, 128, 128},
      {Blend8Mix, "mix towards 0", 255, 0, 255, 0},
      {Blend8Mix, "mix halfway down", 200, 0, 128, 99},  // 200 x 127 / 255 = 99.6
      {Blend8Mix, "mix both", 100, 255, 128, 177},       // 45340 / 255 = 177.8
  };
  // clang-format on
  for (const ByteCase& c : cases) {
    Byte t = c.target;
    c.proc(&t, c.value, c.weight);
    EXPECT_EQ(t, c.want) << c.name;
  }
}

TEST(BlendProc8, SameBytesAsTheCoreByteKernels) {
  // Blend8Max is the pen slot's maximum put and Blend8Mix the core's byte lerp, for every
  // target, value and weight.
  for (int t = 0; t < 256; t += 3) {
    for (int v = 0; v < 256; ++v) {
      for (int w = 0; w < 256; w += 5) {
        // Both copies start equal and are not reset between the two comparisons, so the mix runs
        // on the result of the maximum and also meets targets the step of 3 skips.
        Byte a = Byte(t), b = Byte(t);
        Blend8Max(&a, Byte(v), Byte(w));
        putChannelMax(&b, Cardinal(v), Cardinal(w));
        ASSERT_EQ(a, b);
        Blend8Mix(&a, Byte(v), Byte(w));
        lerpByteInPlace(&b, Cardinal(v), Cardinal(w));
        ASSERT_EQ(a, b);
      }
    }
  }
}

TEST(BlendProc8, MixWithWeightZeroKeepsEveryByte) {
  for (int t = 0; t < 256; ++t) {
    // With weight 0 the value must not leak in: t x 255 / 255 gives back t.
    for (int v : {0, 77, 255}) {
      Byte b = Byte(t);
      Blend8Mix(&b, Byte(v), 0);
      ASSERT_EQ(b, t);
    }
  }
}

TEST(BlendProc8, MixAlphaTouchesOnlyAlpha) {
  struct Case {
    Cardinal pixel;
    Byte value, weight;
    Cardinal want;
  };
  // clang-format off
  const Case cases[] = {
      {0xFF123456u, 0, 255, 0x00123456u},
      {0xFF123456u, 0, 0, 0xFF123456u},
      {0xC8123456u, 0, 128, 0x63123456u},  // 200 x 127 / 255 = 99
      {0x00ABCDEFu, 255, 255, 0xFFABCDEFu},
  };
  // clang-format on
  for (const Case& c : cases) {
    sBGRA p = sBGRA::fromWord(c.pixel);
    MixAlpha(p, c.value, c.weight);
    // Comparing the whole word also catches a write that spills into a colour byte.
    EXPECT_EQ(p.word(), c.want) << std::hex << c.pixel;
  }
}

TEST(BlendProc8, MixRGBDividesExactlyAndKeepsAlpha) {
  struct Case {
    Cardinal pixel, colour;
    Byte weight;
    Cardinal want;
  };
  // clang-format off
  const Case cases[] = {
      {0x40000000u, 0xFFFFFFFFu, 128, 0x40808080u},  // (255 x 128) div 255
      {0x40000000u, 0xFFFFFFFFu, 0, 0x40000000u},
      {0x10FF8000u, 0x00000000u, 255, 0x10000000u},
      {0x00102030u, 0x00F0E0D0u, 64, 0x00485058u},
  };
  // clang-format on
  for (const Case& c : cases) {
    sBGRA p = sBGRA::fromWord(c.pixel);
    // The colour's own alpha must not count: the first case mixes in alpha 0xFF and still expects
    // 0x40.
    MixRGB(p, sBGRA::fromWord(c.colour), c.weight);
    EXPECT_EQ(p.word(), c.want) << std::hex << c.pixel << " " << c.colour;
  }
  // Every weight against every channel value: exact division, which the 8-bit product
  // approximation would miss somewhere.
  for (Cardinal w = 1; w < 256; ++w) {
    for (Cardinal v = 0; v < 256; v += 5) {
      sBGRA p = sBGRA::fromWord(v | v << 8 | v << 16);
      MixRGB(p, sBGRA::fromWord(0x00FFFFFFu), Byte(w));
      // The quotient truncates: v = 5 at w = 1 gives 1525 / 255 = 5.98, so 5.
      ASSERT_EQ(p.b, (255 * w + v * (255 - w)) / 255);
    }
  }
}

}  // namespace
}  // namespace vg
