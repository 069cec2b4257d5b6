#include "core/blendTable.h"

#include <gtest/gtest.h>

#include <random>

#include "core/blendKernels.h"
#include "core/mergeKernels.h"
#include "core/pixelPut.h"

using namespace vg;

TEST(AlphaRecipTable, DividesExactlyOverItsWholeDomain) {
  for (Cardinal n = 1; n < 256; ++n)
    for (Cardinal x = 0; x <= 255 * n + 255; ++x)
      ASSERT_EQ(divByAlpha(x, n), x / n) << x << " / " << n;
  for (Cardinal x : {0u, 1u, 255u, 65280u}) EXPECT_EQ(divByAlpha(x, 0), 0u);
}

TEST(AlphaRecipTable, EntriesComeFromTheSinglePrecisionQuotient) {
  struct Case {
    Cardinal n, bias, mult, shift;
  } cases[] = {{255, 0, 32897, 23}, {129, 0, 65028, 23}, {127, 1, 33026, 22}, {3, 0, 43691, 17},
               {128, 0, 32768, 22}, {2, 0, 0x8000, 16},  {1, 1, 0xFFFF, 16},  {0, 0, 0, 0}};
  for (const Case& c : cases) {
    const SDivRecip& r = alphaRecipTable[c.n];
    EXPECT_EQ(r.bias, c.bias) << c.n;
    EXPECT_EQ(r.mult, c.mult) << c.n;
    EXPECT_EQ(r.shift, c.shift) << c.n;
  }
}

TEST(SoftLightTable, SpotValuesAndIdentityRows) {
  const auto& t = softLightTable();
  EXPECT_EQ(t[0][128], 65);
  EXPECT_EQ(t[255][1], 16);
  EXPECT_EQ(t[127][100], 100);
  EXPECT_EQ(t[128][100], 100);
  EXPECT_EQ(t[200][1], 7);
  for (int d = 0; d < 256; ++d) {
    ASSERT_EQ(t[127][d], d);
    ASSERT_EQ(t[128][d], d);
    ASSERT_LE(t[0][d], d);    // dark sources darken
    ASSERT_GE(t[255][d], d);  // light sources lighten
  }
}

namespace {

struct Row {
  TLayerMode mode;
  const char* name;
  Cardinal bg, c0;
  std::initializer_list<TMixTypeFlag> flags;
  fptrPixelPut4core blt, mix, put, putA, merge;
};

// clang-format off
const Row kRows[] = {
    {LM_MUL, "乗算", 0xFFFFFF, 0xFFFFFF, {mtfNeutral}, bltPixelMul, mixPixelMul, putPixelMul, putPixelMulA, mergePixelMul},
    {LM_ADD, "加算", 0, 0, {mtfNeutral}, bltPixelAdd, mixPixelAdd, putPixelAdd, putPixelAddA, mergePixelAdd},
    {LM_SUB, "減算", 0, 0xFFFFFF, {mtfNega, mtfNeutral}, bltPixelSub, mixPixelSub, putPixelSub, putPixelSubA, mergePixelAdd},
    {LM_STD, "標準", 0xFFFFFF, 0, {}, bltPixelStd, mixPixelStd, putPixelStd, blendPixelBySourceAlpha,
     blendPixelAlphaOverBySrcAlpha},
    {LM_SCR, "スクリーン", 0, 0, {mtfComplex, mtfNeutral}, bltPixelScr, mixPixelScr, putPixelScr, putPixelScrA,
     mergePixelScr},
    {LM_OVLY, "オーバーレイ", 0x7F7F7F, 0x7F7F7F, {mtfComplex, mtfInitGray, mtfNeutral}, bltPixelOvly, mixPixelOvly,
     putPixelOvly, putPixelOvlyA, mergePixelOvly},
    {LM_HARDLIGHT, "ハードライト", 0x7F7F7F, 0x7F7F7F, {mtfComplex, mtfInitGray, mtfNeutral}, bltPixelHardLight,
     mixPixelHardLight, putPixelHardLight, putPixelHardLightA, mergePixelHardLight},
    {LM_SOFTLIGHT, "ソフトライト", 0x7F7F7F, 0x7F7F7F, {mtfComplex, mtfInitGray, mtfNeutral}, bltPixelSoftLight,
     mixPixelSoftLight, putPixelSoftLight, putPixelSoftLightA, mergePixelSoftLight},
    {LM_DIF, "差の絶対値", 0, 0, {mtfComplex, mtfNeutral}, bltPixelDif, mixPixelDif, putPixelDif, putPixelDifA,
     mergePixelDif},
    {LM_EXCLUSION, "除外", 0, 0, {mtfComplex, mtfNeutral}, bltPixelExclusion, mixPixelExclusion, putPixelExclusion,
     putPixelExclusionA, mergePixelExclusion},
    {LM_DARK, "比較(暗)", 0xFFFFFF, 0xFFFFFF, {mtfComplex, mtfNeutral}, bltPixelDark, mixPixelDark, putPixelDark,
     putPixelDarkA, mergePixelDark},
    {LM_LIGHT, "比較(明)", 0, 0, {mtfComplex, mtfNeutral}, bltPixelLight, mixPixelLight, putPixelLight, putPixelLightA,
     mergePixelLight},
    {LM_BURN, "焼き込み", 0xFFFFFF, 0xFFFFFF, {mtfComplex, mtfNeutral}, bltPixelBurn, mixPixelBurn, putPixelBurn,
     putPixelBurnA, mergePixelBurn},
    {LM_DODGE, "覆い焼き", 0, 0, {mtfComplex, mtfNeutral}, bltPixelDodge, mixPixelDodge, putPixelDodge, putPixelDodgeA,
     mergePixelDodge},
    {LM_HUE, "色相", 0, 0xFFFFFF, {mtfComplex, mtfInitSrc, mtfHLS}, bltPixelHue, mixPixelHue, putPixelHue, putPixelHueA,
     mergePixelHue},
    {LM_SATURATION, "彩度", 0, 0xFFFFFF, {mtfComplex, mtfInitSrc, mtfHLS}, bltPixelSaturation, mixPixelSaturation,
     putPixelSaturation, putPixelSaturationA, mergePixelSaturation},
    {LM_COLOR, "カラー", 0, 0xFFFFFF, {mtfComplex, mtfInitSrc, mtfHLS}, bltPixelColor, mixPixelColor, putPixelColor,
     putPixelColorA, mergePixelColor},
    {LM_LUMINOSITY, "輝度", 0, 0xFFFFFF, {mtfComplex, mtfInitSrc, mtfHLS}, bltPixelLuminosity, mixPixelLuminosity,
     putPixelLuminosity, putPixelLuminosityA, mergePixelLuminosity},
    {LM_SUBNEG, "減算(ネガ)", 0xFFFFFF, 0xFFFFFF, {mtfNeutral}, bltPixelSubNeg, mixPixelSubNeg, putPixelSubNeg,
     putPixelSubNegA, mergePixelSubNeg},
    {LM_LINEARLIGHT, "リニアライト", 0x7F7F7F, 0x7F7F7F, {mtfComplex, mtfInitGray, mtfNeutral}, bltPixelLinearLight,
     mixPixelLinearLight, putPixelLinearLight, putPixelLinearLightA, mergePixelLinearLight},
    {LM_VIVIDLIGHT, "ビビッドライト", 0xFFFFFF, 0xFFFFFF, {mtfComplex}, bltPixelVividLight, mixPixelVividLight,
     putPixelVividLight, putPixelVividLightA, mergePixelVividLight},
    {LM_PINLIGHT, "ピンライト", 0x7F7F7F, 0x7F7F7F, {mtfComplex, mtfInitGray, mtfNeutral}, bltPixelPinLight,
     mixPixelPinLight, putPixelPinLight, putPixelPinLightA, mergePixelPinLight},
    {LM_PASSTHROUGH, "通過", 0xFFFFFF, 0, {}, bltPixelStd, mixPixelPassThrough, putPixelStd, blendPixelBySourceAlpha,
     blendPixelAlphaOverBySrcAlpha},
};
// clang-format on
static_assert(std::size(kRows) == LM_MAX_NUM);

}  // namespace

TEST(BlendTable, EveryRowNamesItsModeColoursFlagsAndKernels) {
  const TLayerParamTable& t = defaultLayerParamTable();
  for (const Row& want : kRows) {
    SCOPED_TRACE(want.name);
    const SLayerParam& r = t[want.mode];
    EXPECT_EQ(r.mode, want.mode);
    EXPECT_EQ(r.Name, want.name);
    EXPECT_EQ(r.bg.word(), want.bg);
    EXPECT_EQ(r.c0.word(), want.c0);
    EXPECT_EQ(r.flags, bsMixTypeFlag(want.flags));
    EXPECT_FALSE(r.flags.contains(mtfNopSrcTP));
    EXPECT_EQ(r.fnBlt, want.blt);
    EXPECT_EQ(r.fnMix, want.mix);
    EXPECT_EQ(r.fnPut, want.put);
    EXPECT_EQ(r.fnPutA, want.putA);
    EXPECT_EQ(layerMergePutTable[want.mode], want.merge);
    EXPECT_EQ(getModeFillColor(want.mode), want.bg);
  }
}

TEST(BlendTable, FillColourOfAnUnknownModeIsTheNormalModes) {
  EXPECT_EQ(getModeFillColor(TLayerMode(LM_MAX_NUM)), 0x00FFFFFFu);
  EXPECT_EQ(getModeFillColor(TLayerMode(200)), 0x00FFFFFFu);
}

TEST(BlendTable, NeutralColourOfTheExactModesLeavesTheLayerBelow) {
  // For these modes the neutral colour blitted at full weight changes no byte at all.
  for (TLayerMode m : {LM_MUL, LM_ADD, LM_SUB, LM_SCR, LM_DIF, LM_EXCLUSION, LM_DARK, LM_LIGHT,
                       LM_BURN, LM_DODGE, LM_SUBNEG}) {
    const SLayerParam& r = defaultLayerParamTable()[m];
    for (Cardinal v = 0; v < 256; ++v) {
      sBGRA p{Byte(v), Byte(255 - v), Byte(v / 2), 255};
      const sBGRA before = p;
      r.fnBlt(&p, r.bg.word(), 255);
      ASSERT_EQ(p, before) << r.Name << " " << v;
    }
  }
}

namespace {

// The cells where two tables differ, as (mode, column) pairs.
std::vector<std::pair<int, int>> differingCells(const TLayerParamTable& a,
                                                const TLayerParamTable& b) {
  std::vector<std::pair<int, int>> out;
  for (int m = 0; m < LM_MAX_NUM; ++m) {
    const SLayerParam &x = a[m], &y = b[m];
    const bool same[] = {x.mode == y.mode,     x.Name == y.Name,   x.bg == y.bg,
                         x.fnPutA == y.fnPutA, x.fnPut == y.fnPut, x.c0 == y.c0,
                         x.fnBlt == y.fnBlt,   x.fnMix == y.fnMix, x.flags == y.flags};
    for (int c = 0; c < 9; ++c)
      if (!same[c]) out.push_back({m, c});
  }
  return out;
}

constexpr int kColBlt = 6, kColMix = 7;

}  // namespace

TEST(BlendTable, BindingAVersionSwapsExactlyTheOlderKernels) {
  using Cells = std::vector<std::pair<int, int>>;
  const TLayerParamTable& def = defaultLayerParamTable();
  struct Case {
    Cardinal version;
    Cells cells;
    // clang-format off
  } cases[] = {
      {0x10000, {{LM_SATURATION, kColBlt}, {LM_SATURATION, kColMix}, {LM_PASSTHROUGH, kColMix}}},
      {0x70000, {{LM_SATURATION, kColBlt}, {LM_SATURATION, kColMix}, {LM_PASSTHROUGH, kColMix}}},
      {0x70001, {{LM_SATURATION, kColBlt}, {LM_SATURATION, kColMix}}},
      {0xA0000, {{LM_SATURATION, kColBlt}, {LM_SATURATION, kColMix}}},
      {0xA0001, {}},
      {0x10000000, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TLayerParamTable copy = def;
    bindLayerParamTable(copy, c.version);
    EXPECT_EQ(differingCells(def, copy), c.cells) << std::hex << c.version;
    if (c.version <= 0x70000) {
      EXPECT_EQ(copy[LM_PASSTHROUGH].fnMix, mixPixelPassThroughOld);
    }
    if (c.version <= 0xA0000) {
      EXPECT_EQ(copy[LM_SATURATION].fnBlt, bltPixelSaturationOld);
      EXPECT_EQ(copy[LM_SATURATION].fnMix, mixPixelSaturationOld);
    }
    // Rebinding an old copy to a newer version brings the current kernels back.
    bindLayerParamTable(copy, 0xFFFFFFFF);
    EXPECT_TRUE(differingCells(def, copy).empty());
  }
}
