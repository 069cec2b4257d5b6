/*
 * Answers questions about paint modes, air maps and blend modes from constant tables, and
 * translates them to and from older records. Most lookups use the enumeration value as the row
 * index, so table order is part of the contract, and an index is checked before it is used. The
 * getters go through row() or airRow(), which replace a bad value by a fallback row, while the
 * translations that can report failure test the range themselves. Several modes share one older
 * value, so a translation there and back may end at a different mode. The tables are constant and
 * no state is kept between calls.
 */
#include "brush/paintMode.h"

#include <cmath>

namespace vg {

namespace {

// One row for each paint mode, found by position. A new mode needs its row at the place of its
// enumeration value; the two assertions after the table check the count and the order.
struct PaintModeRow {
  TPaintMode mode;
  TPaintLevel level;
  TPenMethodType type;
  TDrawMode drawMode;
  ePenRenderMode renderMode;
  Byte subRenderMode;
  // Also what separates pencil from air brush when attributes are read back, as both use
  // PRMODE_Std.
  bool flowAlpha;  // bit 0 of renderType: 8-bit target
  TPaintAirMapType airMaps;
  TPenIconKind icon;
  // Bit n stands for TPaintParamType ordinal n. The pmBlur1 value 0x000C295 has bits 0, 2, 4, 7,
  // 9, 14 and 15: ppItemName, ppDensity, ppEffect1, ppPrsGamma, ppPrsRadius, ppRadius and
  // ppMinRadius.
  TPaintParamTypes support;
  const char* name;
};

// clang-format off
constexpr PaintModeRow kPaintModes[] = {
  {pmBlur1,       pl1, pmtBlur,        DM_BLUR2,    PRMODE_Blur,      0, false, pamtNo, piBlur,       0x000C295, "ぼかし"},
  {pmPencil3,     pl2, pmtPencil,      DM_PEN,      PRMODE_Std,       0, true,  pamtNo, piPencil,     0x000CF87, "鉛筆"},
  {pmEraser3,     pl2, pmtEraser,      DM_ERASE,    PRMODE_Erase,     0, false, pamtNo, piEraser,     0x044C387, "消しゴム"},
  {pmWaterColor3, pl2, pmtWaterColor,  DM_WC,       PRMODE_WC,        0, false, pamtNo, piWaterColor, 0x044CFF7, "透明水彩"},
  {pmAirBrush3,   pl2, pmtAirBrush,    DM_AIRBRUSH, PRMODE_Std,       0, false, pamt2,  piAirBrush,   0x004CF8F, "エアーブラシ"},
  {pmBlur3,       pl2, pmtBlur,        DM_BLUR,     PRMODE_Blur,      0, false, pamtNo, piBlur,       0x000CA97, "ぼかし"},
  {pmFingerTip3,  pl2, pmtFingerTip,   DM_RUBPEN,   PRMODE_RubDouble, 0, false, pamt2,  piFingerTip,  0x004CB8F, "指先"},
  {pmBurn3,       pl2, pmtBurn,        DM_DARKEN,   PRMODE_GammaL,    0, false, pamt2,  piBurn,       0x004CB9F, "焼き込み"},
  {pmDodge3,      pl2, pmtDodge,       DM_LIGHTEN,  PRMODE_GammaL,    1, false, pamt2,  piDodge,      0x004CB9F, "覆い焼き"},
  {pmPencil4,     pl4, pmtPencil4,     DM_PEN,      PRMODE_Std,       0, true,  pamt4,  piPencil,     0x0BFCF8F, "鉛筆"},
  {pmEraser4,     pl4, pmtEraser4,     DM_ERASE,    PRMODE_Erase,     0, false, pamt4,  piEraser,     0x0BFCF8F, "消しゴム"},
  {pmWaterColor4, pl4, pmtWaterColor4, DM_WC,       PRMODE_WC,        0, false, pamt4,  piWaterColor, 0x0BFCFFF, "透明水彩"},
  {pmAirBrush4,   pl4, pmtAirBrush4,   DM_AIRBRUSH, PRMODE_Std,       0, false, pamt4,  piAirBrush,   0x0BFCF8F, "エアーブラシ"},
  {pmBlur4,       pl4, pmtBlur4,       DM_BLUR,     PRMODE_Blur,      0, false, pamt4,  piBlur,       0x0BFCF9F, "ぼかし"},
  {pmFingerTip4,  pl4, pmtFingerTip4,  DM_RUBPEN,   PRMODE_RubDouble, 0, false, pamt4,  piFingerTip,  0x0BFCF8F, "指先"},
  {pmSpread4,     pl4, pmtSpread4,     DM_RUBPEN,   PRMODE_RubSingle, 0, false, pamt4,  piSpread,     0x0BFCF8F, "のばし"},
  {pmBurn4,       pl4, pmtBurn4,       DM_DARKEN,   PRMODE_GammaL,    0, false, pamt4,  piBurn,       0x0BFCF9F, "焼き込み"},
  {pmDodge4,      pl4, pmtDodge4,      DM_LIGHTEN,  PRMODE_GammaL,    1, false, pamt4,  piDodge,      0x0BFCF9F, "覆い焼き"},
  {pmPencil5,     pl5, pmtPencil5,     DM_PEN,      PRMODE_Std,       0, true,  pamt4,  piPencil,     0x0BFFF8F, "鉛筆"},
  {pmEraser5,     pl5, pmtEraser5,     DM_ERASE,    PRMODE_Erase,     0, false, pamt4,  piEraser,     0x0BFFF8F, "消しゴム"},
  {pmWaterColor5, pl5, pmtWaterColor5, DM_WC,       PRMODE_WC,        0, false, pamt4,  piWaterColor, 0x0BFFFFF, "透明水彩"},
  {pmAirBrush5,   pl5, pmtAirBrush5,   DM_AIRBRUSH, PRMODE_Std,       0, false, pamt4,  piAirBrush,   0x0BFFF8F, "エアーブラシ"},
  {pmPencil6,     pl6, pmtPencil6,     DM_PEN,      PRMODE_Std,       0, true,  pamt4,  piPencil,     0x7BFFF8F, "鉛筆"},
  {pmEraser6,     pl6, pmtEraser6,     DM_ERASE,    PRMODE_Erase,     0, false, pamt4,  piEraser,     0x7BFFF8F, "消しゴム"},
  {pmWaterColor6, pl6, pmtWaterColor6, DM_WC,       PRMODE_WC,        0, false, pamt4,  piWaterColor, 0x7BFFFEF, "透明水彩"},
  {pmAirBrush6,   pl6, pmtAirBrush6,   DM_AIRBRUSH, PRMODE_Std,       0, false, pamt4,  piAirBrush,   0x7BFFF8F, "エアーブラシ"},
};
// clang-format on
static_assert(std::size(kPaintModes) == kPaintModeCount);
// Runs at compile time, so a row out of place stops the build instead of giving one mode the
// settings of another.
constexpr bool paintModeRowsInOrder() {
  for (int i = 0; i < kPaintModeCount; ++i)
    if (kPaintModes[i].mode != i) return false;
  return true;
}
static_assert(paintModeRowsInOrder());

// A mode outside the enumeration reads the pmPencil6 row.
const PaintModeRow& row(TPaintMode mode) {
  // This suits callers that need some usable row. paintModeToPenMethodType and
  // paintModeToRenderAttr must not use it, because they report a bad mode instead of replacing it.
  return kPaintModes[mode < kPaintModeCount ? mode : pmPencil6];
}

}  // namespace

TPaintLevel getPaintLevel(TPaintMode mode) { return row(mode).level; }
bool isClassicPaintLevel(TPaintLevel level) { return level == pl1 || level == pl2; }
// The list is written out by hand, so a new reworking mode has to be added here or it falls to the
// default and answers false.
bool isReworkPaintMode(TPaintMode mode) {
  switch (mode) {
    case pmBlur1:
    case pmBlur3:
    case pmFingerTip3:
    case pmBurn3:
    case pmDodge3:
    case pmBlur4:
    case pmFingerTip4:
    case pmSpread4:
    case pmBurn4:
    case pmDodge4:
      return true;
    default:
      return false;
  }
}
TPaintParamTypes getSupportParams(TPaintMode mode) { return row(mode).support; }
TDrawMode paintModeToDrawMode(TPaintMode mode) { return row(mode).drawMode; }
TPaintAirMapType getPaintAirMapType(TPaintMode mode) { return row(mode).airMaps; }
TPenIconKind getPenMethodIconKind(TPaintMode mode) { return row(mode).icon; }
const char* getPaintModeDefaultName(TPaintMode mode) { return row(mode).name; }

// Air maps -----------------------------------------------------------------------------------

namespace {

// The profiles expect x from 0 to 1 and, except airFull, fall from 1 at x = 0 to 0 at x = 1. They
// calculate in double and round to Single once at the end.
Single airLinear(Single x) { return static_cast<Single>(1.0 - x); }
// At x = 0.5 this gives about 0.3, against 0.5 for the linear profile. An x above 1 would raise a
// negative base to a fractional power, which is NaN.
Single airGamma(Single x) { return static_cast<Single>(std::pow(1.0 - x, 1.7369655941662063)); }
// A quarter circle: x = 0.5 gives about 0.866. Beyond 1 the root's argument turns negative and the
// result is NaN.
Single airCircle(Single x) { return static_cast<Single>(std::sqrt(1.0 - double{x} * x)); }
Single airSquare(Single x) { return static_cast<Single>(1.0 - double{x} * x); }
// The cubic 2x³ - 3x² + 1 is level at both ends and passes 0.5 at x = 0.5.
Single airRoundTop(Single x) {
  const double d = x;
  return static_cast<Single>(2.0 * d * d * d - 3.0 * d * d + 1.0);
}
// The quarter circle turned over: steep at x = 0 and level at x = 1, with about 0.134 at x = 0.5.
Single airPinTop(Single x) {
  const double y = 1.0 - x;
  return static_cast<Single>(1.0 - std::sqrt(1.0 - y * y));
}
Single airFull(Single) { return 1.0f; }

// Rows are found by position, so they must stand in TPaintAirMap order.
struct AirMapRow {
  TPaintAirMap airMap;
  TAirMapFunction fn;
  // Not one to one: pamGamma, pamFlat and pamSquare all give ABMAP_FLAT90, so the way back cannot
  // restore each of them. In the grade column pamFlat and pamCircle share GMAP_CIRCLE in the same
  // way.
  eAirMap classic;
  Byte grade;  // eGradeMap, 255 none
};

// clang-format off
constexpr AirMapRow kAirMaps[] = {
  {pamLinear,   airLinear,   ABMAP_LINEAR,   GMAP_LINEAR},
  {pamGamma,    airGamma,    ABMAP_FLAT90,   GMAP_GAMMA},
  {pamFlat,     airFull,     ABMAP_FLAT90,   GMAP_CIRCLE},
  {pamCircle,   airCircle,   ABMAP_CIRCLE,   GMAP_CIRCLE},
  {pamSquare,   airSquare,   ABMAP_FLAT90,   GMAP_SQUARE},
  {pamRoundTop, airRoundTop, ABMAP_ROUNDTOP, GMAP_ROUNDTOP},
  {pamPinTop,   airPinTop,   ABMAP_PINTOP,   GMAP_PINTOP},
  {pamNo,       airFull,     ABMAP_LINEAR,   255},
};
// Back from the classic air maps and the grade maps; the last entry stands for MAX_NUM.
constexpr TPaintAirMap kFromAirMap[] = {pamFlat, pamCircle, pamRoundTop, pamLinear, pamPinTop, pamNo};
// Indexed by the grade map's value, so the entries must follow that enumeration's order.
constexpr TPaintAirMap kFromGradeMap[] = {pamCircle, pamSquare, pamRoundTop, pamLinear, pamGamma,
                                          pamPinTop, pamNo};
// clang-format on
static_assert(std::size(kAirMaps) == pamNo + 1);
// The extra entry makes MAX_NUM itself a valid index, which is why the lookups below compare with
// <=.
static_assert(std::size(kFromAirMap) == ABMAP_MAX_NUM + 1);
static_assert(std::size(kFromGradeMap) == GMAP_MAX_NUM + 1);

// A value past pamNo reads the pamNo row: full density, ABMAP_LINEAR and grade 255.
const AirMapRow& airRow(TPaintAirMap m) { return kAirMaps[m <= pamNo ? m : pamNo]; }

}  // namespace

TAirMapFunction getAirMapFunction(TPaintAirMap airMap) { return airRow(airMap).fn; }
eAirMap paintAirMapToAirMap(TPaintAirMap airMap) { return airRow(airMap).classic; }
Byte paintAirMapToGradeMap(TPaintAirMap airMap) { return airRow(airMap).grade; }
TPaintAirMap airMapToPaintAirMap(eAirMap airMap) {
  return airMap <= ABMAP_MAX_NUM ? kFromAirMap[airMap] : pamNo;
}
TPaintAirMap gradeMapToPaintAirMap(Byte gradeMap) {
  // The grade 255 that pamNo translates to lies past the table and comes back as pamNo.
  return gradeMap <= GMAP_MAX_NUM ? kFromGradeMap[gradeMap] : pamNo;
}

// Blend modes --------------------------------------------------------------------------------

namespace {
// clang-format off
constexpr TLayerMode kBlendToLayer[] = {
  LM_PASSTHROUGH, LM_STD, LM_LIGHT, LM_SCR, LM_DODGE, LM_ADD, LM_DARK, LM_MUL, LM_BURN,
  LM_SUBNEG, LM_SUB, LM_OVLY, LM_SOFTLIGHT, LM_HARDLIGHT, LM_VIVIDLIGHT, LM_LINEARLIGHT,
  LM_PINLIGHT, LM_DIF, LM_EXCLUSION, LM_HUE, LM_SATURATION, LM_COLOR, LM_LUMINOSITY,
};
// clang-format on
static_assert(std::size(kBlendToLayer) == kBlendModeCount);
}  // namespace

// The blend mode is the index into kBlendToLayer, so that list must keep TBlendMode's order; a
// value past the end reads as LM_STD.
TLayerMode blendModeToLayerMode(TBlendMode blendMode) {
  return kBlendToLayer[blendMode < kBlendModeCount ? blendMode : bmStandard];
}

// Searches the same table backwards, so both directions stay in step when an entry changes. A
// layer mode not listed also gives bmStandard, so that answer does not prove the layer was LM_STD.
TBlendMode layerModeToBlendMode(TLayerMode layerMode) {
  for (int i = 0; i < kBlendModeCount; ++i)
    if (kBlendToLayer[i] == layerMode) return static_cast<TBlendMode>(i);
  return bmStandard;
}

// Pen-method types and older records ------------------------------------------------------------

TPaintMode getPaintModeOfPenMethodType(TPaintLevel level, Byte type) {
  // The level only serves to refuse a record; it is not matched against the type. A refused pair
  // gives pmPencil6, and pl1 is refused because its one mode, pmBlur1, has no type of its own.
  if (level == pl1 || level > pl6 || type > pmtAirBrush6) return pmPencil6;
  // pmBlur1 holds mode 0 and shares pmtBlur with pmBlur3, so types run one behind modes: pmtPencil
  // (0) gives pmPencil3 (1) and pmtAirBrush6 (24) gives pmAirBrush6 (25). Inserting a value in
  // either enumeration breaks this.
  return static_cast<TPaintMode>(type + 1);
}

// Undone by getPaintModeOfPenMethodType, except that pmBlur1 gives pmtBlur and so returns as
// pmBlur3.
Byte paintModeToPenMethodType(TPaintMode mode) {
  if (mode >= kPaintModeCount) return kPenMethodTypeNone;
  return kPaintModes[mode].type;
}

bool paintModeToRenderAttr(SPenRenderAttr& attr, TPaintMode mode) {
  // The reset comes before the range test, so attr is defined even on false, and the flow bit
  // below is added to a fresh renderType.
  initPenRenderAttr(attr);
  if (mode >= kPaintModeCount) return false;
  const PaintModeRow& r = kPaintModes[mode];
  attr.renderMode = r.renderMode;
  attr.subRenderMode = r.subRenderMode;
  if (r.flowAlpha) attr.renderType |= kRenderTypeFlowAlpha;
  // The comparisons rely on the modes being numbered generation by generation. pmBlur1, as mode 0,
  // falls under prVersion2 as well.
  attr.renderVersion = mode <= pmDodge3      ? prVersion2
                       : mode <= pmDodge4    ? prVersion4
                       : mode <= pmAirBrush5 ? prVersion5
                                             : prVersion6;
  return true;
}

// Reverses paintModeToRenderAttr: version and render mode choose the method, and the flow bit or
// subRenderMode settles the pairs that share a render mode. pmBlur1 has the same attributes as
// pmBlur3 and comes back as pmBlur3.
bool renderAttrToPaintMode(TPaintMode& mode, const SPenRenderAttr& attr) {
  const bool flow = (attr.renderType & kRenderTypeFlowAlpha) != 0;
  const bool dodge = attr.subRenderMode != 0;
  // Filled in place of mode, so that a false return leaves the caller's value alone.
  TPaintMode m;
  switch (attr.renderVersion) {
    case prVersion2:
      switch (attr.renderMode) {
        case PRMODE_Std:
          m = flow ? pmPencil3 : pmAirBrush3;
          break;
        case PRMODE_WC:
          m = pmWaterColor3;
          break;
        case PRMODE_Blur:
          m = pmBlur3;
          break;
        case PRMODE_Erase:
          m = pmEraser3;
          break;
        // This generation has no spread mode, so both rub modes mean the finger tip; the later
        // versions tell them apart.
        case PRMODE_RubSingle:
        case PRMODE_RubDouble:
          m = pmFingerTip3;
          break;
        case PRMODE_GammaL:
          m = dodge ? pmDodge3 : pmBurn3;
          break;
        default:
          return false;
      }
      break;
    case prVersion4:
    case prVersion5:
    case prVersion6: {
      const int v = attr.renderVersion;
      switch (attr.renderMode) {
        case PRMODE_Std:
          m = v == prVersion4   ? (flow ? pmPencil4 : pmAirBrush4)
              : v == prVersion5 ? (flow ? pmPencil5 : pmAirBrush5)
                                : (flow ? pmPencil6 : pmAirBrush6);
          break;
        case PRMODE_WC:
          m = v == prVersion4 ? pmWaterColor4 : v == prVersion5 ? pmWaterColor5 : pmWaterColor6;
          break;
        case PRMODE_Erase:
          m = v == prVersion4 ? pmEraser4 : v == prVersion5 ? pmEraser5 : pmEraser6;
          break;
        // From here on the version is not looked at: blur, spread, finger tip, burn and dodge have
        // no version 5 or 6 mode, so those versions get the version 4 one.
        case PRMODE_Blur:
          m = pmBlur4;
          break;
        case PRMODE_RubSingle:
          m = pmSpread4;
          break;
        case PRMODE_RubDouble:
          m = pmFingerTip4;
          break;
        case PRMODE_GammaL:
          m = dodge ? pmDodge4 : pmBurn4;
          break;
        default:
          return false;
      }
      break;
    }
    default:
      return false;
  }
  mode = m;
  return true;
}

// The generation is lost on this way: pmPencil4, pmPencil5 and pmPencil6 all have DM_PEN, while
// the table holds only pl1 and pl2 modes.
bool drawModeToPaintMode(TPaintMode& mode, TDrawMode drawMode) {
  // clang-format off
  constexpr TPaintMode kFromDrawMode[] = {pmPencil3, pmWaterColor3, pmBlur3, pmEraser3, pmBlur1,
                                          pmAirBrush3, pmFingerTip3, pmBurn3, pmDodge3};
  // clang-format on
  static_assert(std::size(kFromDrawMode) == DM_MAX_NUM);
  // Tested before indexing, and mode keeps its value on false.
  if (drawMode >= DM_MAX_NUM) return false;
  mode = kFromDrawMode[drawMode];
  return true;
}

// Effect captions ---------------------------------------------------------------------------------

namespace {

constexpr const char* kEffect = "効果";

struct EffectCaption {
  const char* shortName;
  const char* longName;
};

// Captions of effects 0, 1, 2 and of any other index.
struct EffectRow {
  // Entry 3 serves any index outside 0 to 2.
  EffectCaption caption[4];
};

// clang-format off
constexpr EffectRow kPlainEffects     = {{{kEffect, kEffect}, {kEffect, kEffect}, {kEffect, kEffect}, {kEffect, kEffect}}};
// The short and long captions differ for effects 1 and up: the short one is the general word, the
// long one names the method.
constexpr EffectRow kBlurEffects      = {{{"ぼかし強度", "ぼかし強度"}, {kEffect, "ぼかし"}, {kEffect, "ぼかし"}, {kEffect, "ぼかし"}}};
constexpr EffectRow kWaterEffects     = {{{kEffect, ""}, {"混色", "混色"}, {"影響距離", "影響距離"}, {kEffect, kEffect}}};
constexpr EffectRow kWater6Effects    = {{{kEffect, kEffect}, {"混色", "混色"}, {"影響距離", "影響距離"}, {kEffect, kEffect}}};
constexpr EffectRow kBurn3Effects     = {{{"露光量", "露光量"}, {kEffect, "焼き込み"}, {kEffect, "焼き込み"}, {kEffect, "焼き込み"}}};
constexpr EffectRow kBurn4Effects     = {{{"露光量", "露光量"}, {kEffect, "覆い焼き"}, {kEffect, "覆い焼き"}, {kEffect, "覆い焼き"}}};
// clang-format on

const EffectCaption& effectCaption(TPaintMode mode, Integer index) {
  const EffectRow* r = &kPlainEffects;
  switch (mode) {
    case pmBlur1:
    case pmBlur3:
    case pmBlur4:
      r = &kBlurEffects;
      break;
    case pmWaterColor3:
    case pmWaterColor4:
    case pmWaterColor5:
      r = &kWaterEffects;
      break;
    case pmWaterColor6:
      r = &kWater6Effects;
      break;
    case pmBurn3:
    case pmDodge3:
      r = &kBurn3Effects;
      break;
    case pmBurn4:
    case pmDodge4:
      r = &kBurn4Effects;
      break;
    default:
      break;
  }
  // Both -1 and 7 read entry 3, so a stray index still gets a caption.
  return r->caption[index >= 0 && index <= 2 ? index : 3];
}

}  // namespace

void getPaintModeEffectName(std::string& name, TPaintMode mode, Integer index) {
  name = effectCaption(mode, index).shortName;
}

std::string getPaintModeEffectNameLong(TPaintMode mode, Integer index) {
  return effectCaption(mode, index).longName;
}

std::string getPaintModeEffectHint(TPaintMode mode, Integer index) {
  const std::string l = getPaintModeEffectNameLong(mode, index);
  // For pmBurn3 and effect 0 this gives "露光量|露光量の変更".
  return l + "|" + l + "の変更";
}

}  // namespace vg
