/*
 * Checks how a pen pixel travels to memory: a clipping callback finds the destination and calls
 * the current surface's setPixel1 or setPixel4, whose default forwarders go on to that surface's
 * finalPut1 or finalPut4. Several of the final puts are also run directly on single values.
 * PenSurfaceScope makes a surface current for its lifetime and brings back the previous one when
 * destroyed, so the tests that swap functions do it through a scope. The two callback tests
 * install recording setters, which write to the shared global seen; it has to be cleared before
 * each count.
 */
#include "core/penPixel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {
namespace {

class PenPixel : public ::testing::Test {};

// What a setter in the chain was last called with.
struct Seen {
  void* ptr = nullptr;
  Integer x = -1, y = -1;
  Cardinal v = 0, w = 0;
  int calls = 0;
};
// Both setters and both callback tests share this record. A test resets it with seen = {} first,
// since calls otherwise keeps rising from one test to the next.
Seen seen;
void noteSetter1(PByte p, Integer x, Integer y, Cardinal v, Cardinal w) {
  // The right-hand side is built from the old seen before the assignment, so calls goes up by one
  // while the other fields are replaced.
  seen = {p, x, y, v, w, seen.calls + 1};
}
void noteSetter4(psBGRA p, Integer x, Integer y, Cardinal c, Cardinal w) {
  seen = {p, x, y, c, w, seen.calls + 1};
}

TEST_F(PenPixel, SurfaceStartsWithTheForwardersAndPlainPuts) {
  const TPenSurface& s = currentPenSurface();
  const TPenSurface fresh;
  // A default-constructed surface must match the current one, so that a test can change one
  // pointer and leave the rest of the chain working.
  for (const TPenSurface* surface : {&s, &fresh}) {
    EXPECT_EQ(surface->setPixel1, &callSetPixel1);
    EXPECT_EQ(surface->setPixel4, &callSetPixel4);
    EXPECT_EQ(surface->finalPut1, &putChannelMax);
    EXPECT_EQ(surface->finalPut4, &putPixelStd);
    EXPECT_EQ(surface->airMap, nullptr);
  }

  // Default 32-bit chain: putPixelStd, which keeps the destination alpha.
  sBGRA px = sBGRA::fromWord(0x40102030);
  // The colour's alpha 0xFF is not stored: at weight 255 the three colour bytes are replaced and
  // 0x40 stays.
  s.setPixel4(&px, 7, 9, 0xFFF0E0D0, 255);
  EXPECT_EQ(px.word(), 0x40F0E0D0u);
  px = sBGRA::fromWord(0x40000000);
  callSetPixel4(&px, 0, 0, 0xFF0000FF, 128);
  EXPECT_EQ(px.word(), 0x40000080u);  // (255*128 + 0) / 255 = 128

  // Default 8-bit chain: maximum.
  Byte b = 100;
  s.setPixel1(&b, 0, 0, 255, 50);  // 50 < 100: unchanged
  EXPECT_EQ(b, 100);
  callSetPixel1(&b, 0, 0, 255, 200);
  EXPECT_EQ(b, 200);
}

TEST_F(PenPixel, ForwardersUseTheCurrentSurfacesFinalPuts) {
  TPenSurface surface;
  surface.finalPut1 = lerpByteInPlace;
  surface.finalPut4 = erasePixelAlpha;
  // Declared after surface, so it is destroyed first; the current surface is held by address and
  // must not outlive the object.
  const PenSurfaceScope scope(surface);
  Byte b = 200;
  callSetPixel1(&b, 0, 0, 0, 255);  // the lerp can lower a byte, the maximum cannot
  EXPECT_EQ(b, 0);

  sBGRA px = sBGRA::fromWord(0xFF112233);
  callSetPixel4(&px, 0, 0, 0, 255);
  EXPECT_EQ(px.word(), 0x00112233u);
}

TEST_F(PenPixel, ScopesNestAndRestoreAlsoOnException) {
  TPenSurface outer, inner;
  outer.finalPut4 = erasePixelAlpha;
  inner.finalPut4 = cutPixelAlpha;
  {
    const PenSurfaceScope a(outer);
    try {
      // Unwinding destroys b before the handler runs, so outer is current again after the try
      // block.
      const PenSurfaceScope b(inner);
      EXPECT_EQ(&currentPenSurface(), &inner);
      throw std::runtime_error("dab failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(&currentPenSurface(), &outer);
  }
  EXPECT_EQ(currentPenSurface().finalPut4, &putPixelStd);
}

TEST_F(PenPixel, PutChannelMaxIsMaxOfByteAndProduct) {
  // Steps of 3 still reach both 0 and 255 (3 * 85) and give 86 * 65536, about 5.6 million,
  // combinations instead of 16.7 million.
  for (Cardinal d = 0; d < 256; d += 3)
    for (Cardinal v = 0; v < 256; ++v)
      for (Cardinal w = 0; w < 256; ++w) {
        Byte b = Byte(d);
        const Byte r = putChannelMax(&b, v, w);
        const Cardinal product = v * w / 255;  // exact byte product
        ASSERT_EQ(b, std::max<Cardinal>(d, product)) << d << ' ' << v << ' ' << w;
        ASSERT_EQ(r, b);
      }
}

TEST_F(PenPixel, AlphaOverEdgeCases) {
  sBGRA px = sBGRA::fromWord(0x00000000);
  // With destination alpha 0 the result alpha is the weight itself, and the colour weight becomes
  // 128 * 255 / 128 = 255, so nothing of the black underneath is mixed in.
  blendPixelAlphaOver(&px, 0xFF204060, 128);
  EXPECT_EQ(px.a, 128);
  EXPECT_EQ(px.word() & 0xFFFFFF, 0x204060u);  // a transparent pixel takes the full colour

  px = sBGRA::fromWord(0x10FFFFFF);
  // The colour's own alpha of 0 plays no part: the weight of 255 alone makes the result opaque.
  blendPixelAlphaOver(&px, 0x00204060, 255);
  EXPECT_EQ(px.word(), 0xFF204060u);

  px = sBGRA::fromWord(0x7F010203);
  blendPixelAlphaOver(&px, 0xFF204060, 0);
  EXPECT_EQ(px.word(), 0x7F010203u);
}

TEST_F(PenPixel, LerpAlphaMovesAlphaAndPutsColourUnlessTransparent) {
  struct Case {
    Cardinal dst, col, w, expect;
    // clang-format off
  } cases[] = {
      // alpha: (200*128 + 0*127) / 255 = 100; colour put at 128: (255*128)/255 = 128
      {0x00000000, 0xC8FF0000, 128, 0x64800000},
      // the colour's alpha 0 with full weight: alpha becomes 0, the colour is left alone
      {0xFF112233, 0x00FFFFFF, 255, 0x00112233},
      // weight 0: alpha unchanged, putPixelStd at 0 does nothing
      {0x80112233, 0xFFFFFFFF, 0, 0x80112233},
      // full weight: the colour and its alpha
      {0x80112233, 0x40A0B0C0, 255, 0x40A0B0C0},
  };
  // clang-format on
  for (const Case& c : cases) {
    sBGRA px = sBGRA::fromWord(c.dst);
    blendPixelLerpAlpha(&px, c.col, c.w);
    EXPECT_EQ(px.word(), c.expect) << std::hex << c.dst << ' ' << c.col << ' ' << c.w;
  }
}

// The erase rows pass a colour of alpha 0x12 to show that it is ignored: scaled by it, the third
// row would lose 18 * 128 / 255 = 9 instead of 100.
TEST_F(PenPixel, EraseAndCutChangeOnlyAlpha) {
  struct Case {
    fptrPixelPut4core fn;
    Cardinal dst, col, w, expect;
    // clang-format off
  } cases[] = {
      {erasePixelAlpha, 0xFF112233, 0x12345678, 255, 0x00112233},
      {erasePixelAlpha, 0xC8112233, 0x12345678, 0, 0xC8112233},
      {erasePixelAlpha, 0xC8112233, 0x12345678, 128, 0x64112233},  // 200 - 100
      {cutPixelAlpha, 0xFF112233, 0xFF000000, 255, 0x00112233},
      {cutPixelAlpha, 0x37112233, 0xFF000000, 0, 0x37112233},
      {cutPixelAlpha, 0x37112233, 0xC8000000, 55, 0x9C112233},  // 200 * 200 / 255 = 156
  };
  // clang-format on
  for (const Case& c : cases) {
    sBGRA px = sBGRA::fromWord(c.dst);
    c.fn(&px, c.col, c.w);
    EXPECT_EQ(px.word(), c.expect) << std::hex << c.dst << ' ' << c.w;
  }
}

TEST_F(PenPixel, ChannelCallbackClipsAndPassesTheByte) {
  TChannel ch(5, 4);
  ASSERT_TRUE(ch.isEnable());
  TPenSurface surface;
  surface.setPixel1 = noteSetter1;
  // Held by pointer so that reset() can end the scope halfway and the rest of the test runs on the
  // default chain.
  auto scope = std::make_unique<PenSurfaceScope>(surface);
  seen = {};
  // One point just past each edge of the 5 by 4 channel, then the lowest 32-bit x, written as a
  // difference because 2147483648 does not fit an int.
  const TPoint outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-2147483647 - 1, 2}};
  for (TPoint p : outside) EXPECT_FALSE(channelPixelCallback(&ch, p.x, p.y, 9, 9));
  EXPECT_EQ(seen.calls, 0);

  // (4, 3) is the last valid pixel, so a clip that is one too strict fails here.
  EXPECT_TRUE(channelPixelCallback(&ch, 4, 3, 200, 77));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.ptr, ch.at(4, 3));
  EXPECT_EQ(seen.x, 4);
  EXPECT_EQ(seen.y, 3);
  EXPECT_EQ(seen.v, 200u);
  EXPECT_EQ(seen.w, 77u);

  // Through the default chain the byte takes the maximum.
  scope.reset();
  EXPECT_TRUE(penChannelPixel(&ch, 1, 2, 255, 255));
  EXPECT_EQ(ch.getColor(1, 2), 255u);
  // The mirrored position stays 0, which shows that x and y are not swapped.
  EXPECT_EQ(ch.getColor(2, 1), 0u);
}

TEST_F(PenPixel, ImageCallbackClipsAndPassesThePixel) {
  TMTC img(3, 2);
  ASSERT_TRUE(img.isEnable());
  TPenSurface surface;
  surface.setPixel4 = noteSetter4;
  auto scope = std::make_unique<PenSurfaceScope>(surface);
  seen = {};
  const TPoint outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}};
  // The call count staying 0 is what shows the clipping here; unlike the channel test, no return
  // value is examined.
  for (TPoint p : outside) imagePixelCallback(&img, p.x, p.y, 1, 1);
  EXPECT_EQ(seen.calls, 0);

  imagePixelCallback(&img, 2, 1, 0x80FF00FF, 33);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.ptr, img.seekPixel(2, 1));
  EXPECT_EQ(seen.x, 2);
  EXPECT_EQ(seen.y, 1);
  EXPECT_EQ(seen.v, 0x80FF00FFu);
  EXPECT_EQ(seen.w, 33u);

  scope.reset();
  penCirclePixel(&img, 0, 0, 0xFF0000FF, 255);
  EXPECT_EQ(img.getColor(0, 0), 0x000000FFu);  // colour written, alpha kept
}

}  // namespace
}  // namespace vg
