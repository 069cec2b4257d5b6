#include "core/colorConv.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace vg {
namespace {

using Bytes3 = std::array<Byte, 3>;

TEST(ColorConv, LumaOfPrimaries) {
  struct Row {
    Byte r, g, b;
    Cardinal luma;
  };
  const Row rows[] = {{255, 255, 255, 255}, {0, 255, 0, 149}, {255, 0, 0, 76},
                      {0, 0, 255, 29},      {0, 0, 0, 0},     {128, 128, 128, 128}};
  for (const Row& r : rows) {
    sBGRA p{r.b, r.g, r.r, 7};
    EXPECT_EQ(calcLuma(&p), r.luma) << int(r.r) << "," << int(r.g) << "," << int(r.b);
    EXPECT_EQ(calcLumaRGB(r.r, r.g, r.b), r.luma);
  }
}

TEST(ColorConv, FixedHlsRoundTripOfRed) {
  const sxHLS hls = rgbToHls(255, 0, 0);
  EXPECT_EQ(hls.h, 0);
  EXPECT_EQ(hls.l, 0x8000 * 255);
  EXPECT_EQ(hls.s, 255 * 65536);
  Bytes3 rgb{};
  hlsToRgb(hls, rgb.data());
  EXPECT_EQ(rgb, (Bytes3{255, 0, 0}));
}

TEST(ColorConv, FixedHlsRoundTripsClosely) {
  // Hue in 16.16 degrees for the primaries and secondaries, and a near-exact round trip.
  struct Row {
    Byte r, g, b;
    Integer hDeg;
  };
  const Row rows[] = {{0, 255, 0, 120},
                      {0, 0, 255, 240},
                      {255, 255, 0, 60},
                      {0, 255, 255, 180},
                      {255, 0, 255, 300}};
  for (const Row& r : rows) {
    const sxHLS hls = rgbToHls(r.r, r.g, r.b);
    EXPECT_EQ(hls.h, r.hDeg << 16) << r.hDeg;
    Bytes3 rgb{};
    hlsToRgb(hls, rgb.data());
    EXPECT_NEAR(rgb[0], r.r, 1);
    EXPECT_NEAR(rgb[1], r.g, 1);
    EXPECT_NEAR(rgb[2], r.b, 1);
  }
  // A grey keeps its level and has no saturation.
  const sxHLS grey = rgbToHls(90, 90, 90);
  EXPECT_EQ(grey, (sxHLS{0, 90 << 16, 0}));
}

TEST(ColorConv, BgraHlsKeepsAlpha) {
  sBGRA p{0, 0, 255, 0x42};
  const sxHLS hls = bgraToHls(&p);
  sBGRA q{1, 2, 3, 0x99};
  hlsToBgra(hls, &q);
  EXPECT_EQ(q, (sBGRA{0, 0, 255, 0x99}));
}

TEST(ColorConv, Hls360) {
  EXPECT_EQ(bgrToHls360(255, 0, 0), (sHLS{240, 127, 255}));  // pure blue
  EXPECT_EQ(bgrToHls360(0, 255, 0), (sHLS{120, 127, 255}));
  EXPECT_EQ(bgrToHls360(0, 0, 255), (sHLS{0, 127, 255}));
  // Greys lose a little to the truncating scale: 50 reads as level 49, 255 as 255.
  EXPECT_EQ(bgrToHls360(50, 50, 50), (sHLS{0, 49, 0}));
  EXPECT_EQ(bgrToHls360(255, 255, 255), (sHLS{0, 255, 0}));

  // Saturation 0 copies the level whatever the hue.
  for (Integer h : {0, 200, 400}) {
    Bytes3 bgr{1, 2, 3};
    hls360ToBgr(sHLS{h, 77, 0}, bgr.data());
    EXPECT_EQ(bgr, (Bytes3{77, 77, 77}));
  }
  // A hue whose sector is 6 or more writes nothing.
  for (Integer h : {361, 720, -1}) {
    Bytes3 bgr{1, 2, 3};
    hls360ToBgr(sHLS{h, 127, 255}, bgr.data());
    EXPECT_EQ(bgr, (Bytes3{1, 2, 3})) << h;
  }
  // Full saturation at mid level gives the primaries back.
  Bytes3 bgr{};
  hls360ToBgr(sHLS{0, 127, 255}, bgr.data());
  EXPECT_EQ(bgr[2], 254);
  EXPECT_EQ(bgr[0], 0);
  hls360ToBgr(sHLS{240, 127, 255}, bgr.data());
  EXPECT_EQ(bgr[0], 254);
  EXPECT_EQ(bgr[2], 0);
}

TEST(ColorConv, HcyTable) {
  struct Row {
    sHCY in;
    Bytes3 bgr;
  };
  // clang-format off
  const Row rows[] = {
      {{0, 0, 123}, {123, 123, 123}},
      {{200, 0, 9}, {9, 9, 9}},
      {{0, 255, 200}, {177, 177, 255}},  // chroma lowered so red ends at 255
      {{0, 255, 76}, {0, 0, 254}},
      {{30, 100, 128}, {69, 119, 169}},
      {{360, 255, 128}, {0, 0, 0}},  // no sector
  };
  // clang-format on
  for (const Row& r : rows) {
    Bytes3 bgr{7, 7, 7};
    hcyToBgr(r.in, bgr.data());
    EXPECT_EQ(bgr, r.bgr) << r.in.h << "," << r.in.c << "," << r.in.y;
  }
}

TEST(ColorConv, HcyKeepsLumaAcrossSectors) {
  // Every sector keeps the luma close to the request while the colour is in gamut.
  for (Cardinal h = 0; h < 360; h += 15) {
    Bytes3 bgr{};
    hcyToBgr(sHCY{h, 60, 128}, bgr.data());
    const double y = 0.2989 * bgr[2] + 0.5866 * bgr[1] + 0.1145 * bgr[0];
    EXPECT_NEAR(y, 128.0, 1.0) << h;
  }
}

// The table-and-inline-rounding form against the steps written out, for every hue, chroma
// and luma (and hues past the sectors, which write zeros).
TEST(ColorConv, HcyEqualsItsPlainStepsEverywhere) {
  for (Cardinal h = 0; h < 362; ++h)
    for (Cardinal c = 0; c < 256; ++c)
      for (Cardinal y = 0; y < 256; ++y) {
        Bytes3 fast{7, 7, 7}, plain{7, 7, 7};
        hcyToBgr(sHCY{h, c, y}, fast.data());
        hcyToBgrPlain(sHCY{h, c, y}, plain.data());
        ASSERT_EQ(fast, plain) << h << "," << c << "," << y;
      }
}

TEST(ColorConv, NearestWholeRoundsAsNearbyint) {
  std::vector<double> vs;
  for (int k = -4000; k <= 4000; ++k) {
    vs.push_back(k / 2.0);  // ties go to the even neighbour
    vs.push_back(k / 3.0);
    vs.push_back(k * 255.0 / 7.0);
  }
  for (double v : {0.49999999999999994, -0.49999999999999994, -0.0, 1e15 + 0.5, 2251799813685247.5})
    vs.push_back(v);
  for (double v : vs) ASSERT_EQ(nearestWhole(v), std::nearbyint(v)) << v;
}

TEST(ColorConv, HsvTable) {
  struct Row {
    sxHSV in;
    Bytes3 rgb;
  };
  const Integer full = 255 << 16;
  // clang-format off
  const Row rows[] = {
      {{0, 0, 100 << 16}, {100, 100, 100}},
      {{0, full, full}, {255, 0, 0}},
      {{120 << 16, full, full}, {0, 255, 0}},
      {{240 << 16, full, full}, {0, 0, 255}},
      {{270 << 16, full, full}, {127, 0, 255}},
      {{-(90 << 16), full, full}, {127, 0, 255}},  // wraps to 270
      {{(360 + 60) << 16, full, full}, {255, 255, 0}},
  };
  // clang-format on
  for (const Row& r : rows) {
    Bytes3 rgb{};
    hsvToRgb(r.in, rgb.data());
    EXPECT_EQ(rgb, r.rgb) << r.in.h;
  }
}

TEST(ColorConv, Cmyk) {
  const Integer full = 0xFF0000;
  struct Row {
    sxCMYK in;
    Bytes3 rgb;
  };
  // clang-format off
  const Row rows[] = {
      {{0, 0, 0, 0}, {255, 255, 255}},
      {{0, 0, 0, full}, {0, 0, 0}},
      {{full, 0, 0, 0}, {0, 255, 255}},
      {{0, full / 2, 0, 0}, {255, 128, 255}},
  };
  // clang-format on
  for (const Row& r : rows) {
    Bytes3 rgb{};
    cmykToRgb(r.in, rgb.data());
    EXPECT_EQ(rgb, r.rgb);
  }
}

TEST(ColorConv, DistanceIgnoresAlpha) {
  const Cardinal a = 0xFF102030, b = 0x00152A20;
  EXPECT_EQ(colorDistanceSq(&a, &b), 5 * 5 + 10 * 10 + 16 * 16);
  EXPECT_EQ(colorDistanceSq(&a, &a), 0);
}

TEST(ColorConv, ByteOrderSwaps) {
  EXPECT_EQ(swapRB(0x80112233u), 0x80332211u);
  EXPECT_EQ(emptyColorProc(0x80112233u), 0x80332211u);
  sBGRA p = sBGRA::fromWord(0x80112233u);
  swapRBInPlace(&p);
  EXPECT_EQ(p.word(), 0x80332211u);

  const Byte src[3] = {1, 2, 3};
  Byte dst[3] = {};
  EXPECT_EQ(rgbToBgr(src, dst), dst);
  EXPECT_EQ(dst[0], 3);
  EXPECT_EQ(dst[2], 1);
  bgrToRgb(dst, dst);  // in place
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[2], 3);
}

TEST(ColorConv, ThreeAndFourByteCopies) {
  const Byte bgr[6] = {1, 2, 3, 4, 5, 6};
  Byte bgra[8] = {9, 9, 9, 0xAA, 9, 9, 9, 0xBB};
  EXPECT_EQ(copyBGRtoBGRA(bgra, bgr, 0), bgra);
  EXPECT_EQ(bgra[0], 9);
  copyBGRtoBGRA(bgra, bgr, -3);
  EXPECT_EQ(bgra[0], 9);
  copyBGRtoBGRA(bgra, bgr, 2);
  const Byte want4[8] = {1, 2, 3, 0xAA, 4, 5, 6, 0xBB};
  EXPECT_EQ(0, std::memcmp(bgra, want4, 8));

  Byte back[7] = {0, 0, 0, 0, 0, 0, 0x77};
  copyBGRAtoBGR(back, bgra, 2);
  const Byte want3[7] = {1, 2, 3, 4, 5, 6, 0x77};
  EXPECT_EQ(0, std::memcmp(back, want3, 7));
}

}  // namespace
}  // namespace vg
