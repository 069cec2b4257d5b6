// Area-averaging rescalers: the 16.16 rates, plain and alpha-weighted averages, partial
// coverage, clipping, the 8-bit, grey and 16.16 coverage forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "core/scaleImage.h"

namespace vg {
namespace {

TMTC row(std::initializer_list<Cardinal> px) {
  TMTC img(Integer(px.size()), 1);
  Integer x = 0;
  for (Cardinal p : px) img.seekPixel(x++, 0)->setWord(p);
  return TMTC(&img);
}

TEST(ScaleImage, RatesAreRoundedFixedPointRatios) {
  struct Case {
    Integer from, to;
    fixp rate;
  };
  const Case cases[] = {
      {1, 3, 0x5555}, {2, 3, 0xAAAB}, {3, 2, 0x18000}, {640, 480, 0x15555}, {5, 5, 0x10000}};
  for (const Case& c : cases) {
    TMTC src(c.from, 2), dst(c.to, 3);
    CScaleImageTMTC s(&src, &dst);
    const sBox sb{0, 0, c.from, 2}, db{0, 0, c.to, 3};
    ASSERT_TRUE(s.scale(&sb, &db)) << c.from << "->" << c.to;
    EXPECT_EQ(s.rate.x, c.rate) << c.from << "->" << c.to;
    EXPECT_EQ(s.rate.y, fixDiv(2, 3));
  }
}

TEST(ScaleImage, EqualBoxesCopyPixels) {
  TMTC src(6, 5), a(6, 5), b(6, 5);
  std::mt19937 rng(7);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 6; ++x)
      src.seekPixel(x, y)->setWord(rng() | (x == 2 ? 0 : 0x01000000u));
  for (Integer x = 0; x < 6; ++x) src.seekPixel(x, 1)->a = 0;  // one whole transparent row
  const sBox box{0, 0, 6, 5};
  CScaleImageTMTC sa(&src, &a), sb(&src, &b);
  ASSERT_TRUE(sa.scale(&box, &box));
  ASSERT_TRUE(sb.scale2(&box, &box));
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 6; ++x) {
      const Cardinal p = src.getColor(x, y);
      EXPECT_EQ(a.getColor(x, y), p);
      EXPECT_EQ(b.getColor(x, y), (p >> 24) ? p : 0x00FFFFFFu) << x << "," << y;
    }
}

TEST(ScaleImage, PlainAndAlphaWeightedAverages) {
  struct Case {
    const char* name;
    TMTC src;
    Cardinal plain, weighted;
  };
  // (R 255, A 255) + (R 0, A 0): plain (255 + 0.01) / 2 -> 127 for R and A; weighted R 255.
  // Transparent pixels: the plain average keeps their colours, the weighted one is white.
  Case cases[] = {
      {"opaque red with clear black", row({0xFFFF0000, 0x00000000}), 0x7F7F0000, 0x7FFF0000},
      {"all transparent", row({0x00204060, 0x00406080}), 0x00305070, 0x00FFFFFF},
      {"two opaque", row({0xFF000000, 0xFF0000FF}), 0xFF00007F, 0xFF00007F},
  };
  for (Case& c : cases) {
    TMTC a(1, 1), b(1, 1);
    const sBox sb{0, 0, 2, 1}, db{0, 0, 1, 1};
    CScaleImageTMTC sa(&c.src, &a), s2(&c.src, &b);
    ASSERT_TRUE(sa.scale(&sb, &db));
    ASSERT_TRUE(s2.scale2(&sb, &db));
    EXPECT_EQ(a.getColor(0, 0), c.plain) << c.name;
    EXPECT_EQ(b.getColor(0, 0), c.weighted) << c.name;
  }
}

// The alpha-weighted store adds its 0.01 after the Single division (colour sum / alpha sum,
// alpha sum / weight) and truncates: 99.995 becomes 100, where adding it to the sum first, or
// not at all, gives 99.
TEST(ScaleImage, WeightedStoreAddsTheHundredthAfterDividing) {
  struct Case {
    const char* name;
    sfRGBA acc;
    Single weight;
    Cardinal expect;
  };
  // clang-format off
  const Case cases[] = {
      {"colour just below 100", {99995.0f, 0.0f, 0.0f, 1000.0f}, 1000.0f, 0x01640000u},
      {"colour 0.011 below 100", {99989.0f, 0.0f, 0.0f, 1000.0f}, 1000.0f, 0x01630000u},
      {"a half is not rounded up", {0.0f, 99500.0f, 0.0f, 1000.0f}, 1000.0f, 0x01006300u},
      // 1019.972 / 4 = 254.993; (1019.972 + 0.01) / 4 would stay below 255.
      {"alpha", {0.0f, 0.0f, 1019.972f * 7.0f, 1019.972f}, 4.0f, 0xFF000007u},
      // 63.7425 / 0.25 = 254.97: 0.01 added to the sum first would carry it past 255.
      {"alpha, small weight", {0.0f, 0.0f, 0.0f, 63.7425f}, 0.25f, 0xFE000000u},
      {"no alpha: transparent white", {5.0f, 6.0f, 7.0f, 0.0f}, 1.0f, 0x00FFFFFFu},
  };
  // clang-format on
  TMTC src(1, 1), dst(1, 1);
  CScaleImageTMTC s(&src, &dst);
  for (const Case& c : cases) {
    sBGRA d = sBGRA::fromWord(0x12345678u);
    s.storeAverageAlpha(&d, &c.acc, c.weight);
    EXPECT_EQ(d.word(), c.expect) << c.name << " got " << std::hex << d.word();
  }
}

TEST(ScaleImage, ThreeToTwoWeighsTheSharedPixelByHalf) {
  const Byte p0[] = {255, 10, 0, 101, 3};
  const Byte p1[] = {0, 200, 255, 57, 250};
  const Byte p2[] = {255, 77, 1, 200, 255};
  for (int k = 0; k < 5; ++k) {
    auto px = [](Byte v) { return Cardinal(v) * 0x01010101u; };
    TMTC src = row({px(p0[k]), px(p1[k]), px(p2[k])});
    TMTC dst(2, 1);
    CScaleImageTMTC s(&src, &dst);
    const sBox sb{0, 0, 3, 1}, db{0, 0, 2, 1};
    ASSERT_TRUE(s.scale(&sb, &db));
    const auto first = Byte(std::trunc((p0[k] + 0.5 * p1[k] + 0.01) / 1.5));
    const auto second = Byte(std::trunc((0.5 * p1[k] + p2[k] + 0.01) / 1.5));
    EXPECT_EQ(dst.getColor(0, 0), px(first)) << k;
    EXPECT_EQ(dst.getColor(1, 0), px(second)) << k;
  }
}

TEST(ScaleImage, EnlargementRepeatsSourcePixels) {
  TMTC src(2, 2);
  const Cardinal c[4] = {0xFF102030, 0x80FFFFFF, 0x01000000, 0xFFABCDEF};
  for (Integer i = 0; i < 4; ++i) src.seekPixel(i % 2, i / 2)->setWord(c[i]);
  // 1 -> 3 in both directions over one pixel, then 2 -> 6 over the whole image.
  TMTC one(3, 3);
  CScaleImageTMTC s1(&src, &one);
  const sBox sb1{1, 1, 1, 1}, db1{0, 0, 3, 3};
  ASSERT_TRUE(s1.scale(&sb1, &db1));
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(one.getColor(x, y), c[3]);
  TMTC big(6, 6);
  CScaleImageTMTC s2(&src, &big);
  const sBox sb2{0, 0, 2, 2}, db2{0, 0, 6, 6};
  ASSERT_TRUE(s2.scale2(&sb2, &db2));
  // With the rate 0x5555 only column and row 3 straddle a source border (by 1/65536).
  for (Integer y : {0, 1, 2, 4, 5})
    for (Integer x : {0, 1, 2, 4, 5})
      EXPECT_EQ(big.getColor(x, y), c[(y / 3) * 2 + x / 3]) << x << "," << y;
}

TEST(ScaleImage, ExtremeEnlargementReadsOnlyInsideTheSource) {
  // 1 -> 700: the rate 94 carries the last rectangles past the source edge. The byte after
  // the one-pixel source must never be read.
  const Byte src[2] = {100, 7};
  std::vector<Byte> dst(700, 0);
  CScaleImageBYTE s(src, dst.data(), {1, 1}, {700, 1});
  const sBox sb{0, 0, 1, 1}, db{0, 0, 700, 1};
  ASSERT_TRUE(s.scale(&sb, &db));
  EXPECT_EQ(s.rate.x, 94);
  EXPECT_EQ(dst[0], 100);
  EXPECT_EQ(dst[698], 100);
  EXPECT_EQ(dst[699], 100);
  for (Byte v : dst) EXPECT_GE(v, 99);
}

TEST(ScaleImage, BoxesAreClippedIndependently) {
  TMTC src = row({0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
  TMTC dst(4, 1);
  dst.fillAll(0x12345678);
  CScaleImageTMTC s(&src, &dst);
  // The destination box hangs two pixels off the left: the whole source goes to 2 pixels.
  const sBox sb{0, 0, 4, 1}, db{-2, 0, 4, 1};
  ASSERT_TRUE(s.scale(&sb, &db));
  EXPECT_EQ(s.dstBox, (sBox{0, 0, 2, 1}));
  EXPECT_EQ(s.rate.x, 0x20000);
  EXPECT_EQ(dst.getColor(0, 0), 0xFF00007Fu);
  EXPECT_EQ(dst.getColor(1, 0), 0xFF7F7F00u);
  EXPECT_EQ(dst.getColor(2, 0), 0x12345678u);
  // Empty after clipping: false and nothing written.
  const sBox off{5, 0, 2, 1}, zero{0, 0, 0, 1};
  EXPECT_FALSE(s.scale(&off, &sb));
  EXPECT_FALSE(s.scale(&sb, &zero));
  EXPECT_FALSE(s.scale2(&sb, &off));
  EXPECT_EQ(dst.getColor(2, 0), 0x12345678u);
}

TEST(ScaleImage, CalcSrcRectClipsAndAveragesFractions) {
  TMTC src = row({0xFF0000FF, 0xFF000000, 0xFF0000FF});
  CScaleImageTMTC s(&src, nullptr);
  Cardinal out = 0xDEADBEEF;
  // Entirely outside: false, nothing written.
  sRect far{5 << 16, 0, 6 << 16, 1 << 16};
  EXPECT_FALSE(s.calcSrcRect(reinterpret_cast<PByte>(&out), &far));
  EXPECT_EQ(out, 0xDEADBEEFu);
  // x 0.5 .. 4.0 (clipped to 3.0): 0.5 * 255 + 0 + 255 = 382.5 over 2.5 -> 153.
  sRect r{0x8000, -(1 << 16), 4 << 16, 1 << 16};
  EXPECT_TRUE(s.calcSrcRect(reinterpret_cast<PByte>(&out), &r));
  EXPECT_EQ(r, (sRect{0x8000, 0, 3 << 16, 1 << 16}));
  EXPECT_EQ(out, 0xFF000099u);
}

TEST(ScaleImage, EightBitFormsAndScale2Agree) {
  TChannel src(5, 3), a(3, 2), b(3, 2);
  std::mt19937 rng(3);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) *src.at(x, y) = Byte(rng());
  CScaleImageCH sa(&src, &a), sb(&src, &b);
  const sBox s5{0, 0, 5, 3}, d3{0, 0, 3, 2};
  ASSERT_TRUE(sa.scale(&s5, &d3));
  ASSERT_TRUE(sb.scale2(&s5, &d3));
  // The raw-buffer form over the same bytes (top-down rows).
  std::vector<Byte> raw(15), out(6);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) raw[y * 5 + x] = *src.at(x, y);
  CScaleImageBYTE sr(raw.data(), out.data(), {5, 3}, {3, 2});
  ASSERT_TRUE(sr.scale(&s5, &d3));
  // Grey opaque into a 32-bit image.
  TMTC grey(3, 2);
  CScaleImageCH2TMTC sg(&src, &grey);
  ASSERT_TRUE(sg.scale(&s5, &d3));
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) {
      const Byte v = *a.at(x, y);
      EXPECT_EQ(*b.at(x, y), v);
      EXPECT_EQ(out[y * 3 + x], v);
      EXPECT_EQ(grey.getColor(x, y), 0xFF000000u | v * 0x010101u);
    }
  // 3 -> 2 without the 0.01 of the 32-bit form.
  TChannel r1(3, 1), r2(2, 1);
  *r1.at(0, 0) = 100;
  *r1.at(1, 0) = 51;
  *r1.at(2, 0) = 0;
  CScaleImageCH s12(&r1, &r2);
  const sBox b3{0, 0, 3, 1}, b2{0, 0, 2, 1};
  ASSERT_TRUE(s12.scale(&b3, &b2));
  EXPECT_EQ(*r2.at(0, 0), 83);  // (100 + 25.5) / 1.5 = 83.67
  EXPECT_EQ(*r2.at(1, 0), 17);  // 25.5 / 1.5 = 17.0
}

TEST(ScaleImage, CoverageAsFixedPoint) {
  TChannel ch(4, 2);
  for (Integer y = 0; y < 2; ++y) {
    *ch.at(0, y) = 255;
    *ch.at(1, y) = 255;
    *ch.at(2, y) = 0;
    *ch.at(3, y) = 0;
  }
  CScaleImageCH_fixp s(&ch);
  struct Case {
    sRect r;
    Integer want;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 2 << 16, 2 << 16}, 0x10000},
      {{2 << 16, 0, 4 << 16, 2 << 16}, 0},
      {{1 << 16, 0, 3 << 16, 1 << 16}, 0x8000},
      {{0x18000, 0x8000, 0x28000, 0x18000}, 0x8000},
  };
  // clang-format on
  for (const Case& c : cases) {
    Integer out = -1;
    sRect r = c.r;
    ASSERT_TRUE(s.calcSrcRect(reinterpret_cast<PByte>(&out), &r));
    EXPECT_EQ(out, c.want) << c.r.x0 << "," << c.r.x1;
  }
}

TEST(ScaleImage, ResetRebindsAndZoomedPatternsUseTheChannelScaler) {
  TMTC a(2, 1), b(4, 1), d(1, 1);
  a.fillAll(0xFF000000);
  b.fillAll(0xFFFFFFFF);
  d.fillAll(0x12345678);
  CScaleImageTMTC s(&a, &d);
  s.reset(&b, nullptr);
  EXPECT_EQ(s.srcSize, (sSize{4, 1}));
  EXPECT_EQ(s.dstSize, (sSize{1, 1}));
  const sBox sb{0, 0, 4, 1}, db{0, 0, 1, 1};
  // Rebound without a destination image: scale fails instead of writing through nothing.
  EXPECT_FALSE(s.scale(&sb, &db));
  EXPECT_EQ(d.getColor(0, 0), 0x12345678u);
  s.reset(&b, &d);
  ASSERT_TRUE(s.scale(&sb, &db));
  EXPECT_EQ(d.getColor(0, 0), 0xFFFFFFFFu);

  // A 4 x 2 pattern at zoom 50 becomes a 2 x 1 average of its pixels.
  CPat8 pat(4, 2, kPatFlagAlpha);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 4; ++x) *pat.FPattern->at(x, y) = x < 2 ? 200 : 40;
  pat.zoom = 50;
  CPat8* work = new CPat8(1, 1, kPatFlagAlpha);
  ASSERT_TRUE(copyPatternZoomed(work, &pat));
  EXPECT_EQ(*work->FPattern->at(0, 0), 200);
  EXPECT_EQ(*work->FPattern->at(1, 0), 40);
  delete work;
}

}  // namespace
}  // namespace vg
