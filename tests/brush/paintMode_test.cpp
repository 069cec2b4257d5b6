/*
 * Pins the lookups that connect a paint mode to its level, pen method type, supported settings,
 * render attribute, draw mode and captions, along with the air map and blend mode conversions.
 * Most checks send a value through one conversion and back through its inverse, then name the
 * values where two inputs share one output and the way back picks a single winner. The last test
 * feeds values outside the enumerations and expects fixed fallbacks or a false return. The tests
 * share no state, so they can run in any order.
 */
#include "brush/paintMode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace vg {
namespace {

// Folds the bits with OR, so the order of members and duplicates do not matter, and an empty list
// gives 0.
TPaintParamTypes setOf(std::initializer_list<TPaintParamType> members) {
  TPaintParamTypes s = 0;
  for (TPaintParamType t : members) s |= paintParamBit(t);
  return s;
}

TEST(PaintMode, LevelsAndPenMethodTypes) {
  EXPECT_EQ(getPaintLevel(pmBlur1), pl1);
  // The modes with suffix 3 belong to level pl2, so the digit in a mode's name cannot be used as
  // its level.
  for (TPaintMode m :
       {pmPencil3, pmEraser3, pmWaterColor3, pmAirBrush3, pmBlur3, pmFingerTip3, pmBurn3, pmDodge3})
    EXPECT_EQ(getPaintLevel(m), pl2) << int(m);
  EXPECT_EQ(getPaintLevel(pmSpread4), pl4);
  EXPECT_EQ(getPaintLevel(pmAirBrush5), pl5);
  EXPECT_TRUE(isClassicPaintLevel(pl1));
  EXPECT_FALSE(isClassicPaintLevel(pl4));

  EXPECT_EQ(paintModeToPenMethodType(pmBlur3), pmtBlur);
  EXPECT_EQ(paintModeToPenMethodType(pmBlur1), pmtBlur);
  EXPECT_EQ(getPaintModeOfPenMethodType(pl2, pmtBlur), pmBlur3);
  // Level pl1 has no eraser, so the lookup falls back to pmPencil6. It does not search the other
  // levels for one.
  EXPECT_EQ(getPaintModeOfPenMethodType(pl1, pmtEraser), pmPencil6);
  EXPECT_EQ(getPaintModeOfPenMethodType(pl6, pmtSpread4), pmSpread4);
  // The level passed stays pl4 while modes of other levels still come back, so here the method
  // type alone identifies the mode. pmBlur1 could not pass this loop: it shares pmtBlur with
  // pmBlur3, and the same call has to return pmBlur3.
  for (int m = pmPencil3; m < kPaintModeCount; ++m)
    EXPECT_EQ(getPaintModeOfPenMethodType(pl4, paintModeToPenMethodType(TPaintMode(m))), m);
}

TEST(PaintMode, SupportMasksEqualTheirMembers) {
  const TPaintParamTypes pencil4 =
      setOf({ppItemName, ppUserIcon, ppDensity, ppSpace, ppPrsGamma, ppPrsDensity, ppPrsRadius,
             ppUseGradient, ppUseTone, ppRadius, ppMinRadius, ppAspect, ppRotation, ppAirMap,
             ppFlat, ppAdd, ppShapeImage, ppDigitize});
  const TPaintParamTypes effects = setOf({ppEffect1, ppEffect2, ppEffect3});
  // The later levels build on the earlier sets. Level 5 adds two bits to pencil4, 0x0BFCF8F |
  // 0x3000 = 0x0BFFF8F, and level 6 adds three more, | 0x7000000 = 0x7BFFF8F.
  const TPaintParamTypes pencil5 = pencil4 | setOf({ppInterpolateType, ppSmoothLevel});
  const TPaintParamTypes pencil6 = pencil5 | setOf({ppAutoSpace, ppAngleDirection, ppJitter});
  // Used for both pmBurn3 and pmDodge3. It is the pmFingerTip3 set plus ppEffect1, which turns
  // 0x004CB8F into 0x004CB9F.
  const TPaintParamTypes burn3 =
      setOf({ppItemName, ppUserIcon, ppDensity, ppSpace, ppEffect1, ppPrsGamma, ppPrsDensity,
             ppPrsRadius, ppUseTone, ppRadius, ppMinRadius, ppAirMap});
  // One row per mode, with the expected set spelled twice: by member names and as a literal
  // number.
  const struct {
    TPaintMode mode;
    TPaintParamTypes members;
    Cardinal mask;
  } rows[] = {
      {pmBlur1,
       setOf({ppItemName, ppDensity, ppEffect1, ppPrsGamma, ppPrsRadius, ppRadius, ppMinRadius}),
       0x000C295},
      {pmPencil3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppPrsGamma, ppPrsDensity, ppPrsRadius,
              ppUseGradient, ppUseTone, ppRadius, ppMinRadius}),
       0x000CF87},
      {pmEraser3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppPrsGamma, ppPrsDensity, ppPrsRadius, ppRadius,
              ppMinRadius, ppAirMap, ppSmoothEdge}),
       0x044C387},
      {pmWaterColor3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppEffect1, ppEffect2, ppEffect3, ppPrsGamma,
              ppPrsDensity, ppPrsRadius, ppUseGradient, ppUseTone, ppRadius, ppMinRadius, ppAirMap,
              ppSmoothEdge}),
       0x044CFF7},
      {pmAirBrush3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppSpace, ppPrsGamma, ppPrsDensity, ppPrsRadius,
              ppUseGradient, ppUseTone, ppRadius, ppMinRadius, ppAirMap}),
       0x004CF8F},
      {pmBlur3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppEffect1, ppPrsGamma, ppPrsRadius, ppUseTone,
              ppRadius, ppMinRadius}),
       0x000CA97},
      {pmFingerTip3,
       setOf({ppItemName, ppUserIcon, ppDensity, ppSpace, ppPrsGamma, ppPrsDensity, ppPrsRadius,
              ppUseTone, ppRadius, ppMinRadius, ppAirMap}),
       0x004CB8F},
      {pmBurn3, burn3, 0x004CB9F},
      {pmDodge3, burn3, 0x004CB9F},
      {pmPencil4, pencil4, 0x0BFCF8F},
      {pmEraser4, pencil4, 0x0BFCF8F},
      {pmWaterColor4, pencil4 | effects, 0x0BFCFFF},
      {pmAirBrush4, pencil4, 0x0BFCF8F},
      {pmBlur4, pencil4 | paintParamBit(ppEffect1), 0x0BFCF9F},
      {pmFingerTip4, pencil4, 0x0BFCF8F},
      {pmSpread4, pencil4, 0x0BFCF8F},
      {pmBurn4, pencil4 | paintParamBit(ppEffect1), 0x0BFCF9F},
      {pmDodge4, pencil4 | paintParamBit(ppEffect1), 0x0BFCF9F},
      {pmPencil5, pencil5, 0x0BFFF8F},
      {pmEraser5, pencil5, 0x0BFFF8F},
      {pmWaterColor5, pencil5 | effects, 0x0BFFFFF},
      {pmAirBrush5, pencil5, 0x0BFFF8F},
      {pmPencil6, pencil6, 0x7BFFF8F},
      {pmEraser6, pencil6, 0x7BFFF8F},
      {pmWaterColor6, pencil6 | setOf({ppEffect2, ppEffect3}), 0x7BFFFEF},
      {pmAirBrush6, pencil6, 0x7BFFF8F},
  };
  // Fails when a mode is added without a row here. It is an ASSERT, so the comparison below does
  // not run on an incomplete table.
  ASSERT_EQ(std::size(rows), std::size_t(kPaintModeCount));
  for (const auto& r : rows) {
    // The two checks catch different mistakes. The first compares the function with the named
    // members, but both sides would move together if a parameter got another bit number. The
    // second ties the members to a literal, so renumbering shows up: pmBlur1 must keep bits 0, 2,
    // 4, 7, 9, 14 and 15, which is 0xC295.
    EXPECT_EQ(getSupportParams(r.mode), r.members) << int(r.mode);
    EXPECT_EQ(r.members, r.mask) << int(r.mode);
  }
}

TEST(PaintMode, RenderAttributesAndDrawModes) {
  SPenRenderAttr a;
  TPaintMode m = pmPencil6;
  ASSERT_TRUE(paintModeToRenderAttr(a, pmBlur1));
  EXPECT_EQ(a.renderVersion, prVersion2);
  // pmBlur1 is written with prVersion2 and reads back as pmBlur3, so the attribute does not
  // preserve the difference between these two modes.
  ASSERT_TRUE(renderAttrToPaintMode(m, a));
  EXPECT_EQ(m, pmBlur3);
  // Every other mode but the version-5/6 blur-like ones round-trips.
  for (int i = pmPencil3; i < kPaintModeCount; ++i) {
    ASSERT_TRUE(paintModeToRenderAttr(a, TPaintMode(i)));
    ASSERT_TRUE(renderAttrToPaintMode(m, a));
    EXPECT_EQ(m, i) << i;
  }
  paintModeToRenderAttr(a, pmPencil5);
  EXPECT_EQ(a.renderType, kRenderTypeFlowAlpha);
  EXPECT_EQ(a.renderVersion, prVersion5);
  paintModeToRenderAttr(a, pmDodge4);
  EXPECT_EQ(a.subRenderMode, 1);
  // A version-6 blur attribute gives the version-4 blur.
  initPenRenderAttr(a);
  a.renderMode = PRMODE_Blur;
  ASSERT_TRUE(renderAttrToPaintMode(m, a));
  EXPECT_EQ(m, pmBlur4);
  a.renderMode = PRMODE_RubSingle;
  // The version has to be set here because initPenRenderAttr left the newest one in the record,
  // and the mode found depends on version and render mode together.
  a.renderVersion = prVersion2;
  ASSERT_TRUE(renderAttrToPaintMode(m, a));
  EXPECT_EQ(m, pmFingerTip3);

  // Only this direction is lossless. There are more paint modes than draw modes, so modes such as
  // pmSpread4 have to share one, here DM_RUBPEN.
  for (int d = 0; d < DM_MAX_NUM; ++d) {
    ASSERT_TRUE(drawModeToPaintMode(m, TDrawMode(d)));
    EXPECT_EQ(paintModeToDrawMode(m), d);
  }
  EXPECT_EQ(paintModeToDrawMode(pmSpread4), DM_RUBPEN);
}

TEST(PaintMode, AirMaps) {
  EXPECT_EQ(paintAirMapToAirMap(pamGamma), ABMAP_FLAT90);
  EXPECT_EQ(paintAirMapToAirMap(pamSquare), ABMAP_FLAT90);
  EXPECT_EQ(paintAirMapToGradeMap(pamNo), 255);
  EXPECT_EQ(paintAirMapToGradeMap(pamFlat), GMAP_CIRCLE);
  // pamGamma and pamSquare are left out because both become ABMAP_FLAT90, which reads back as
  // pamFlat.
  for (TPaintAirMap p : {pamLinear, pamCircle, pamRoundTop, pamPinTop})
    EXPECT_EQ(airMapToPaintAirMap(paintAirMapToAirMap(p)), p);
  for (int p = pamLinear; p <= pamNo; ++p) {
    // pamFlat is written as GMAP_CIRCLE, and that value reads back as pamCircle, so pamFlat cannot
    // survive the trip. pamNo can, through 255.
    if (p != pamFlat) {
      EXPECT_EQ(gradeMapToPaintAirMap(paintAirMapToGradeMap(TPaintAirMap(p))), p);
    }
  }
  EXPECT_EQ(airMapToPaintAirMap(ABMAP_FLAT90), pamFlat);
  EXPECT_EQ(airMapToPaintAirMap(ABMAP_MAX_NUM), pamNo);

  EXPECT_NEAR(getAirMapFunction(pamGamma)(0.5f), 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(getAirMapFunction(pamRoundTop)(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(getAirMapFunction(pamPinTop)(0), 1);
  EXPECT_FLOAT_EQ(getAirMapFunction(pamPinTop)(1), 0);
  // The expected values fit 1 - x for pamLinear (0.25 gives 0.75), 1 - x² for pamSquare (0.5 gives
  // 0.75) and √(1 - x²) for pamCircle (0.6 gives 0.8).
  EXPECT_FLOAT_EQ(getAirMapFunction(pamLinear)(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(getAirMapFunction(pamSquare)(0.5f), 0.75f);
  EXPECT_NEAR(getAirMapFunction(pamCircle)(0.6f), 0.8f, 1e-6);
  for (Single x : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(getAirMapFunction(pamNo)(x), 1.0f);
    EXPECT_EQ(getAirMapFunction(pamFlat)(x), 1.0f);
  }
}

TEST(PaintMode, BlendModesRoundTrip) {
  std::set<int> layerModes;
  for (int b = 0; b < kBlendModeCount; ++b) {
    const TLayerMode l = blendModeToLayerMode(TBlendMode(b));
    layerModes.insert(l);
    EXPECT_EQ(layerModeToBlendMode(l), b);
  }
  // The set drops duplicates, so a full count means that no two blend modes share a layer mode.
  EXPECT_EQ(layerModes.size(), std::size_t(kBlendModeCount));
  EXPECT_EQ(blendModeToLayerMode(bmBurnLinearNega), LM_SUB);
  EXPECT_EQ(blendModeToLayerMode(bmDodgeLinear), LM_ADD);
}

TEST(PaintMode, EffectCaptions) {
  // The same string is reused for several calls, which also shows that the function replaces the
  // old text and does not append to it.
  std::string s;
  getPaintModeEffectName(s, pmBlur4, 0);
  EXPECT_EQ(s, "ぼかし強度");
  // An index without a caption of its own gives the generic word, as does index 3 further down,
  // one past the three effects.
  getPaintModeEffectName(s, pmBlur4, 1);
  EXPECT_EQ(s, "効果");
  EXPECT_EQ(getPaintModeEffectNameLong(pmBlur1, 2), "ぼかし");
  // The hints fit the pattern name, bar, name followed by の変更. This effect has no name, so only
  // the bar and the suffix remain.
  EXPECT_EQ(getPaintModeEffectHint(pmWaterColor4, 0), "|の変更");
  EXPECT_EQ(getPaintModeEffectHint(pmWaterColor6, 1), "混色|混色の変更");
  EXPECT_EQ(getPaintModeEffectNameLong(pmWaterColor5, 3), "効果");
  EXPECT_EQ(getPaintModeEffectNameLong(pmDodge3, 1), "焼き込み");
  EXPECT_EQ(getPaintModeEffectNameLong(pmBurn4, 1), "覆い焼き");
  getPaintModeEffectName(s, pmBurn3, 0);
  EXPECT_EQ(s, "露光量");
  getPaintModeEffectName(s, pmPencil6, 0);
  EXPECT_EQ(s, "効果");
  EXPECT_STREQ(getPaintModeDefaultName(pmSpread4), "のばし");
  EXPECT_EQ(getPenMethodIconKind(pmBlur1), piBlur);
}

// Values from presets, documents and recordings outside their enumerations read the "none"
// result or the pmPencil6 / bmStandard row, never past a table (run under the sanitizers).
TEST(PaintMode, OutOfRangeInputsReadTheFallback) {
  // kPaintModeCount is the first value past the end and catches a bound that is off by one.
  for (int v : {kPaintModeCount, 100, 255}) {
    const TPaintMode m = static_cast<TPaintMode>(v);
    EXPECT_EQ(getPaintLevel(m), pl6);
    EXPECT_EQ(getSupportParams(m), getSupportParams(pmPencil6));
    EXPECT_EQ(paintModeToDrawMode(m), DM_PEN);
    EXPECT_EQ(paintModeToPenMethodType(m), kPenMethodTypeNone);
    SPenRenderAttr a;
    // Unlike the lookups around it, this conversion reports the bad mode by returning false
    // instead of substituting a row.
    EXPECT_FALSE(paintModeToRenderAttr(a, m));
    EXPECT_STREQ(getPaintModeDefaultName(m), "鉛筆");
    EXPECT_EQ(getPaintModeEffectNameLong(m, 0), "効果");
  }
  for (int v : {pamNo + 1, 200, 255}) {
    const TPaintAirMap p = static_cast<TPaintAirMap>(v);
    EXPECT_EQ(getAirMapFunction(p)(0.5f), 1.0f);
    EXPECT_EQ(paintAirMapToGradeMap(p), 255);
    EXPECT_EQ(paintAirMapToAirMap(p), ABMAP_LINEAR);
  }
  EXPECT_EQ(airMapToPaintAirMap(static_cast<eAirMap>(ABMAP_MAX_NUM + 1)), pamNo);
  EXPECT_EQ(gradeMapToPaintAirMap(GMAP_MAX_NUM + 1), pamNo);
  // 255 is also what paintAirMapToGradeMap writes for pamNo, so it must keep this meaning for
  // stored records.
  EXPECT_EQ(gradeMapToPaintAirMap(255), pamNo);
  EXPECT_EQ(blendModeToLayerMode(static_cast<TBlendMode>(kBlendModeCount)), LM_STD);
  EXPECT_EQ(layerModeToBlendMode(LM_MAX_NUM), bmStandard);
  EXPECT_EQ(layerModeToBlendMode(static_cast<TLayerMode>(250)), bmStandard);
  // One bad argument is enough: first a bad level with a valid method type, then the reverse.
  EXPECT_EQ(getPaintModeOfPenMethodType(static_cast<TPaintLevel>(9), pmtBlur), pmPencil6);
  EXPECT_EQ(getPaintModeOfPenMethodType(pl4, 200), pmPencil6);

  // A marker value that none of the failing calls below may overwrite. The last line of the test
  // checks that it is still there.
  TPaintMode m = pmEraser5;
  SPenRenderAttr a;
  initPenRenderAttr(a);
  // The first element fixes the pair type, and the braced ones after it convert to that type.
  for (auto [version, mode] : {std::pair{4, 0}, {0, 7}, {3, 200}, {255, 0}}) {
    a.renderVersion = static_cast<TPenRenderVersion>(version);
    a.renderMode = static_cast<ePenRenderMode>(mode);
    EXPECT_FALSE(renderAttrToPaintMode(m, a));
  }
  EXPECT_FALSE(drawModeToPaintMode(m, DM_MAX_NUM));
  EXPECT_FALSE(drawModeToPaintMode(m, static_cast<TDrawMode>(250)));
  EXPECT_EQ(m, pmEraser5);
}

}  // namespace
}  // namespace vg
