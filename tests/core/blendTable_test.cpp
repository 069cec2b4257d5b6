/*
 * Checks the tables behind pixel blending: the reciprocals that stand in for division by alpha,
 * the soft light table and the table of functions and colours for each layer mode. The arithmetic
 * tables are held against plain division or fixed entries. The mode table is run on pixels, then
 * copied, bound to several version numbers and compared cell by cell with the default. No test
 * writes to the shared defaults, so their order does not matter.
 */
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
  // A zero divisor must give 0 rather than trap; 65280 is the largest dividend of the loop above,
  // 255 * 255 + 255.
  for (Cardinal x : {0u, 1u, 255u, 65280u}) EXPECT_EQ(divByAlpha(x, 0), 0u);
}

TEST(AlphaRecipTable, EntriesComeFromTheSinglePrecisionQuotient) {
  struct Case {
    Cardinal n, bias, mult, shift;
  } cases[] = {{255, 0, 32897, 23}, {129, 0, 65028, 23}, {127, 1, 33026, 22}, {3, 0, 43691, 17},
               {128, 0, 32768, 22}, {2, 0, 0x8000, 16},  {1, 1, 0xFFFF, 16},  {0, 0, 0, 0}};
  // The bias makes up for a multiplier rounded down: for 127, (127 + 1) * 33026 >> 22 is 1, while
  // 127 * 33026 >> 22 would be 0.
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
      // Three differing channels over an opaque pixel; v = 200 gives 200, 55, 100.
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
    // The order here sets the column numbers: kColBlt and kColMix must stay the positions of fnBlt
    // and fnMix.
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
    // Listed by mode, then column, as differingCells emits them, because the vectors are compared
    // in order.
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
    // Binding rewrites the table in place, so each case starts from its own copy.
    TLayerParamTable copy = def;
    bindLayerParamTable(copy, c.version);
    EXPECT_EQ(differingCells(def, copy), c.cells) << std::hex << c.version;
    // Both limits are inclusive: 0x70000 still gets the old kernel, 0x70001 does not. The cell
    // list shows only that a kernel differs; these checks show which one it is.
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
