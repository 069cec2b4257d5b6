// Sub-pixel box averages: single-pixel copies, partial weights and their total, the
// round-half-even store, zero sums that write nothing, the mask limit, the 8-bit form and the
// composited float-rectangle form; the row, column and raw-box walks against the image form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/TTC.h"
#include "core/TrueCnvs.h"
#include "core/boxAverage.h"
#include "core/channel.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

constexpr Cardinal kUntouched = 0x5A5A5A5Au;

using test::argb;

TEST(BoxAverage64, WholePixelAndInsideOnePixel) {
  TMTC img(3, 3);
  img.PixelFill(argb(255, 1, 2, 3));
  img.seekPixel(1, 1)->setWord(argb(77, 200, 100, 50));
  TChannel mask(3, 3);
  mask.PixelFill(255);
  *mask.at(1, 1) = 128;
  TChannel ch(3, 3);
  *ch.at(1, 1) = 99;

  sBGRA d = sBGRA::fromWord(kUntouched);
  const TRect whole{64, 64, 128, 128};
  averageTMTCBox64(&d, &img, &whole);
  EXPECT_EQ(d.word(), argb(77, 200, 100, 50));

  const TRect inside{70, 70, 100, 100};
  d.setWord(kUntouched);
  averageTMTCBox64(&d, &img, &inside);
  EXPECT_EQ(d.word(), argb(77, 200, 100, 50));
  d.setWord(kUntouched);
  averageBoxWithMask64(&d, &img, &mask, &inside);
  EXPECT_EQ(d.word(), argb(Byte((77 * 128 * 32897u) >> 23), 200, 100, 50));
  Byte b = 0;
  averageChannelBox64(&b, &ch, &inside);
  EXPECT_EQ(b, 99);
}

TEST(BoxAverage64, HalfCoverageRoundsAlphaToEven) {
  TMTC img(2, 1);
  img.seekPixel(0, 0)->setWord(0xFFFF0000u);
  img.seekPixel(1, 0)->setWord(0x00000000u);
  const TRect r{32, 0, 96, 64};
  sBGRA d = sBGRA::fromWord(kUntouched);
  averageTMTCBox64(&d, &img, &r);
  EXPECT_EQ(d.word(), 0x80FF0000u);  // 127.5 rounds to the even 128
}

TEST(BoxAverage64, RowWeightsAndTotal) {
  // x0 = 70, x1 = 130: weights 58/64 and 2/64, total 60/64.
  const TRect r{70, 0, 130, 0};
  sBGRA p[2] = {sBGRA::fromWord(argb(60, 10, 0, 0)), sBGRA::fromWord(argb(0, 250, 0, 0))};
  sBGRA d = sBGRA::fromWord(kUntouched);
  averageRow64(&d, p, &r);
  EXPECT_EQ(d.word(), argb(58, 10, 0, 0));  // 60 * 58/64 / (60/64)

  sBGRA q[2] = {sBGRA::fromWord(argb(255, 100, 0, 0)), sBGRA::fromWord(argb(255, 200, 0, 0))};
  averageRow64(&d, q, &r);
  EXPECT_EQ(d.word(), argb(255, 103, 0, 0));  // (100 * 58 + 200 * 2) / 60 = 103.3
}

TEST(BoxAverage64, ZeroSumsWriteNothing) {
  TMTC img(3, 3);
  img.PixelFill(0x00FFFFFFu);
  TChannel mask(3, 3), zeros(3, 3);
  mask.PixelFill(255);
  const TRect boxes[] = {{10, 10, 150, 150}, {10, 10, 40, 150}, {10, 10, 150, 40}};
  for (const TRect& r : boxes) {
    sBGRA d = sBGRA::fromWord(kUntouched);
    averageTMTCBox64(&d, &img, &r);
    averageBoxWithMask64(&d, &img, &mask, &r);
    EXPECT_EQ(d.word(), kUntouched);
    Byte b = 7;
    averageChannelBox64(&b, &zeros, &r);
    EXPECT_EQ(b, 7);
  }
  const TRect box{10, 10, 150, 150};
  sBGRA d = sBGRA::fromWord(kUntouched);
  averageRow64(&d, img.seekPixel(0, 0), &box);
  averageColumn64(&d, img.seekPixel(0, 0), img.getSkipLineSize(), &box);
  averageBox64(&d, img.seekPixel(0, 0), img.getSkipLineSize(), &box);
  EXPECT_EQ(d.word(), kUntouched);
  // An opaque image under a coverage of 0 has no alpha either.
  img.PixelFill(0xFF123456u);
  TChannel none(3, 3);
  averageBoxWithMask64(&d, &img, &none, &box);
  EXPECT_EQ(d.word(), kUntouched);
}

TEST(BoxAverage64, MaskLimitsAlpha) {
  TMTC img(2, 2);
  img.PixelFill(0xFF204060u);
  TChannel mask(2, 2);
  mask.PixelFill(128);
  const TRect r{0, 0, 128, 128};
  sBGRA d = sBGRA::fromWord(kUntouched);
  averageBoxWithMask64(&d, &img, &mask, &r);
  EXPECT_EQ(d.word(), 0x80204060u);  // (255 * 128 * 32897) >> 23 = 128
}

TEST(BoxAverage64, ChannelAverageRoundsHalfToEven) {
  TChannel ch(2, 2);
  *ch.at(0, 0) = 1;
  *ch.at(1, 0) = 2;
  *ch.at(0, 1) = 3;
  *ch.at(1, 1) = 4;
  struct Case {
    TRect r;
    Byte expect;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 128, 128}, 2},   // 10 / 4 = 2.5: ties go to even
      {{32, 0, 128, 64}, 2},   // one row: (0.5 + 2) / 1.5 = 1.67
      {{0, 32, 64, 128}, 2},   // one column: (0.5 + 3) / 1.5 = 2.33
      {{32, 32, 96, 96}, 2},   // four corners of 1/4: 10 / 4 = 2.5
      {{32, 0, 128, 128}, 3},  // (0.5 + 2 + 1.5 + 4) / 3 = 2.67
      {{64, 0, 128, 128}, 3},  // (2 + 4) / 2
  };
  // clang-format on
  for (const Case& c : cases) {
    Byte b = 0;
    averageChannelBox64(&b, &ch, &c.r);
    EXPECT_EQ(b, c.expect) << c.r.x0 << "," << c.r.y0 << "," << c.r.x1 << "," << c.r.y1;
  }
}

// The raw row, column and box walks give what the image form gives over the same box; with
// full coverage everywhere the masked form does too.
TEST(BoxAverage64, RawWalksAndMaskAgreeWithImageForm) {
  std::mt19937 rng(5);
  auto rnd = [&](Integer n) { return static_cast<Integer>(rng() % Cardinal(n)); };
  TTC img(9, 7, false);  // bottom-up rows: a negative row step
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 9; ++x) img.seekPixel(x, y)->setWord(rnd(4) == 0 ? 0 : rng());
  TChannel full(9, 7);
  full.PixelFill(255);
  for (int iter = 0; iter < 2000; ++iter) {
    TRect r{rnd(9 * 64), rnd(7 * 64), 0, 0};
    r.x1 = r.x0 + 1 + rnd(9 * 64 - r.x0);
    r.y1 = r.y0 + 1 + rnd(7 * 64 - r.y0);
    const bool multiX = (r.x0 >> 6) < (r.x1 >> 6), multiY = (r.y0 >> 6) < (r.y1 >> 6);
    sBGRA want = sBGRA::fromWord(kUntouched), got = want, masked = want;
    averageTMTCBox64(&want, &img, &r);
    averageBoxWithMask64(&masked, &img, &full, &r);
    ASSERT_EQ(masked.word(), want.word()) << iter;
    const sBGRA* p = img.seekPixel(r.x0 >> 6, r.y0 >> 6);
    const bool oneRow = multiX && ((r.y0 + 63) & ~63) > (r.y1 & ~63);
    const bool oneCol = multiY && ((r.x0 + 63) & ~63) > (r.x1 & ~63);
    if (oneRow) {
      averageRow64(&got, p, &r);
      ASSERT_EQ(got.word(), want.word()) << "row " << iter;
    } else if (oneCol) {
      averageColumn64(&got, p, img.getSkipLineSize(), &r);
      ASSERT_EQ(got.word(), want.word()) << "column " << iter;
    } else if (multiX && multiY) {
      averageBox64(&got, p, img.getSkipLineSize(), &r);
      // Only the order of the sums differs: at most one step in any byte.
      for (int k = 0; k < 4; ++k) {
        const int a = reinterpret_cast<const Byte*>(&got)[k];
        const int b = reinterpret_cast<const Byte*>(&want)[k];
        ASSERT_LE(std::abs(a - b), 1) << "box " << iter << " byte " << k;
      }
    }
  }
}

// The raw box form's own order of sums: each row summed lead (times lx), whole pixels, trail
// (times tx); the lead row's sum times ly added to the total, the whole rows' pixels added
// straight into the total, then the trail row's sum times ty. Written out plainly here and
// compared byte for byte; the image form sums in another order and differs for some boxes.
TEST(BoxAverage64, RawBoxKeepsItsOwnOrderOfSums) {
  struct Lanes {
    Single b = 0, g = 0, r = 0, a = 0;
    void add(const sBGRA& p, Single w) {  // w < 0: a whole pixel
      const Single pb = Single(p.b * p.a), pg = Single(p.g * p.a), pr = Single(p.r * p.a),
                   pa = Single(p.a);
      b += w < 0 ? pb : pb * w;
      g += w < 0 ? pg : pg * w;
      r += w < 0 ? pr : pr * w;
      a += w < 0 ? pa : pa * w;
    }
  };
  auto round = [](Single v) { return Byte(v >= 255.0f ? 255 : std::nearbyint(v)); };
  std::mt19937 rng(11);
  auto rnd = [&](Integer n) { return static_cast<Integer>(rng() % Cardinal(n)); };
  constexpr Integer kW = 40, kH = 30;
  TMTC img(kW, kH);
  for (Integer y = 0; y < kH; ++y)
    for (Integer x = 0; x < kW; ++x) img.seekPixel(x, y)->setWord(rnd(5) == 0 ? 0 : rng());
  Integer differ = 0, boxes = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    TRect r{rnd(kW / 2 * 64), rnd(kH / 2 * 64), 0, 0};
    r.x1 = r.x0 + 65 + rnd(kW * 64 - r.x0 - 65);
    r.y1 = r.y0 + 65 + rnd(kH * 64 - r.y0 - 65);
    const Integer cx = (r.x0 + 63) >> 6, fx = r.x1 >> 6, cy = (r.y0 + 63) >> 6, fy = r.y1 >> 6;
    const Single lx = Single(cx * 64 - r.x0) / 64, tx = Single(r.x1 - fx * 64) / 64;
    const Single ly = Single(cy * 64 - r.y0) / 64, ty = Single(r.y1 - fy * 64) / 64;
    const Integer nx = fx - cx, ny = fy - cy;
    if (nx < 0 || ny < 0) continue;
    const Integer px = r.x0 >> 6, py = r.y0 >> 6;
    auto addRow = [&](Lanes& acc, Integer y) {
      Integer x = px;
      if (lx > 0) acc.add(*img.seekPixel(x++, y), lx);
      for (Integer i = 0; i < nx; ++i) acc.add(*img.seekPixel(x++, y), -1);
      if (tx > 0) acc.add(*img.seekPixel(x, y), tx);
    };
    auto addScaled = [](Lanes& total, const Lanes& e, Single w) {
      total.b += e.b * w;
      total.g += e.g * w;
      total.r += e.r * w;
      total.a += e.a * w;
    };
    Lanes total;
    Integer y = py;
    if (ly > 0) {
      Lanes e;
      addRow(e, y++);
      addScaled(total, e, ly);
    }
    for (Integer i = 0; i < ny; ++i) addRow(total, y++);
    if (ty > 0) {
      Lanes e;
      addRow(e, y);
      addScaled(total, e, ty);
    }
    const Single W = (((lx + Single(nx - 1)) + tx) + 1) * (((ly + Single(ny - 1)) + ty) + 1);
    sBGRA want = sBGRA::fromWord(kUntouched);
    if (total.a != 0)
      want = {round(total.b / total.a), round(total.g / total.a), round(total.r / total.a),
              round(total.a / W)};
    sBGRA got = sBGRA::fromWord(kUntouched), image = got;
    averageBox64(&got, img.seekPixel(px, py), img.getSkipLineSize(), &r);
    averageTMTCBox64(&image, &img, &r);
    ASSERT_EQ(got.word(), want.word())
        << iter << ": " << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1;
    ++boxes;
    if (image.word() != got.word()) ++differ;
  }
  EXPECT_GT(boxes, 1000);
  EXPECT_GT(differ, 0);  // the two orders are told apart
}

// ---- Float rectangle ----

TEST(BoxAverageRect, CompositesOntoTheDestination) {
  TMTC img(2, 2);
  img.PixelFill(argb(255, 200, 100, 50));
  img.seekPixel(1, 1)->setWord(argb(51, 255, 0, 0));
  struct Case {
    const char* name;
    sFRect r;
    Cardinal before, expect;
  };
  // clang-format off
  const Case cases[] = {
      // Inside one pixel: the weight is 0 and acts as 1.
      {"inside, transparent dst", {0.2f, 0.2f, 0.8f, 0.8f}, 0x00000000u, argb(255, 200, 100, 50)},
      // Opaque average onto an opaque pixel: a = 255 gives the average colour.
      {"opaque over opaque", {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF000000u, argb(255, 200, 100, 50)},
      // alpha 51 over opaque black: colour 255 * 51 / 255, alpha stays 255.
      {"thin over opaque", {1.0f, 1.0f, 2.0f, 2.0f}, 0xFF000000u, argb(255, 51, 0, 0)},
      {"thin over transparent", {1.0f, 1.0f, 2.0f, 2.0f}, 0x00000000u, argb(51, 255, 0, 0)},
      // Half of pixel (0, 0) and half of (1, 0) in one row, over nothing.
      {"row", {0.5f, 0.0f, 1.5f, 1.0f}, 0x00000000u, argb(255, 200, 100, 50)},
  };
  // clang-format on
  for (const Case& c : cases) {
    sFRect r = c.r;
    sBGRA d = sBGRA::fromWord(c.before);
    averageTMTCRect(&d, &img, r);
    EXPECT_EQ(d.word(), c.expect) << c.name;
  }
}

TEST(BoxAverageRect, ClampsRightAndBottomInPlaceAndSkipsZeroAlpha) {
  TMTC img(2, 2);
  img.PixelFill(argb(255, 10, 20, 30));
  img.seekPixel(1, 1)->setWord(argb(255, 50, 60, 70));
  sFRect r{0.0f, 0.0f, 10.0f, 9.5f};
  sBGRA d = sBGRA::fromWord(0x00000000u);
  averageTMTCRect(&d, &img, r);
  EXPECT_EQ(r, (sFRect{0.0f, 0.0f, 2.0f, 2.0f}));
  EXPECT_EQ(d.word(), argb(255, 20, 30, 40));  // (3 * 10 + 50) / 4 = 20

  img.PixelFill(0x00FFFFFFu);
  sFRect all{0.25f, 0.25f, 1.75f, 1.75f};
  d.setWord(kUntouched);
  averageTMTCRect(&d, &img, all);
  EXPECT_EQ(d.word(), kUntouched);
}

}  // namespace
}  // namespace vg
