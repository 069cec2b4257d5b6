/*
 * Holds the constant rows of the blend modes and builds from them the writable table other code
 * copies. The rows are fixed at compile time and checked to sit at the index of their mode, so
 * lookups index directly. Version binding swaps three kernel cells in a given table and takes
 * current kernels from the constant rows, so it can be repeated with another version. The division
 * table is also a compile-time constant, while the soft-light table and the writable mode table
 * are built on first call.
 */
#include "core/blendTable.h"

#include <cmath>

#include "core/blendKernels.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

// The constant part of one row; Name holds the built-in display text.
struct SModeRow {
  TLayerMode mode;
  // A plain pointer lets the row be a compile-time constant; makeDefaultTable copies the text into
  // the std::string of SLayerParam.
  const char* name;
  Cardinal bg;
  // All four kernel fields share one type, so the compiler does not notice two kernels swapped in
  // a row.
  fptrPixelPut4core fnPutA, fnPut;
  // Not always equal to bg: the subtract, standard, pass-through and four mtfHLS rows have a
  // different word here.
  Cardinal c0;
  fptrPixelPut4core fnBlt, fnMix;
  bsMixTypeFlag flags;
};

constexpr bsMixTypeFlag kNeutral{mtfNeutral};
constexpr bsMixTypeFlag kComplex{mtfComplex, mtfNeutral};
constexpr bsMixTypeFlag kGray{mtfComplex, mtfInitGray, mtfNeutral};
// Unlike the three sets above, this one leaves out mtfNeutral.
constexpr bsMixTypeFlag kHLS{mtfComplex, mtfInitSrc, mtfHLS};

// clang-format off
constexpr SModeRow kModeRows[LM_MAX_NUM] = {
    // mode, Name, bg, fnPutA, fnPut, c0, fnBlt, fnMix, flags
    {LM_MUL, "乗算", 0x00FFFFFF, putPixelMulA, putPixelMul, 0x00FFFFFF, bltPixelMul, mixPixelMul, kNeutral},
    {LM_ADD, "加算", 0x00000000, putPixelAddA, putPixelAdd, 0x00000000, bltPixelAdd, mixPixelAdd, kNeutral},
    {LM_SUB, "減算", 0x00000000, putPixelSubA, putPixelSub, 0x00FFFFFF, bltPixelSub, mixPixelSub,
     bsMixTypeFlag{mtfNega, mtfNeutral}},
    {LM_STD, "標準", 0x00FFFFFF, blendPixelBySourceAlpha, putPixelStd, 0x00000000, bltPixelStd, mixPixelStd,
     bsMixTypeFlag{}},
    {LM_SCR, "スクリーン", 0x00000000, putPixelScrA, putPixelScr, 0x00000000, bltPixelScr, mixPixelScr, kComplex},
    {LM_OVLY, "オーバーレイ", 0x007F7F7F, putPixelOvlyA, putPixelOvly, 0x007F7F7F, bltPixelOvly, mixPixelOvly,
     kGray},
    {LM_HARDLIGHT, "ハードライト", 0x007F7F7F, putPixelHardLightA, putPixelHardLight, 0x007F7F7F,
     bltPixelHardLight, mixPixelHardLight, kGray},
    {LM_SOFTLIGHT, "ソフトライト", 0x007F7F7F, putPixelSoftLightA, putPixelSoftLight, 0x007F7F7F,
     bltPixelSoftLight, mixPixelSoftLight, kGray},
    {LM_DIF, "差の絶対値", 0x00000000, putPixelDifA, putPixelDif, 0x00000000, bltPixelDif, mixPixelDif, kComplex},
    {LM_EXCLUSION, "除外", 0x00000000, putPixelExclusionA, putPixelExclusion, 0x00000000, bltPixelExclusion,
     mixPixelExclusion, kComplex},
    {LM_DARK, "比較(暗)", 0x00FFFFFF, putPixelDarkA, putPixelDark, 0x00FFFFFF, bltPixelDark, mixPixelDark,
     kComplex},
    {LM_LIGHT, "比較(明)", 0x00000000, putPixelLightA, putPixelLight, 0x00000000, bltPixelLight, mixPixelLight,
     kComplex},
    {LM_BURN, "焼き込み", 0x00FFFFFF, putPixelBurnA, putPixelBurn, 0x00FFFFFF, bltPixelBurn, mixPixelBurn,
     kComplex},
    {LM_DODGE, "覆い焼き", 0x00000000, putPixelDodgeA, putPixelDodge, 0x00000000, bltPixelDodge, mixPixelDodge,
     kComplex},
    {LM_HUE, "色相", 0x00000000, putPixelHueA, putPixelHue, 0x00FFFFFF, bltPixelHue, mixPixelHue, kHLS},
    {LM_SATURATION, "彩度", 0x00000000, putPixelSaturationA, putPixelSaturation, 0x00FFFFFF,
     bltPixelSaturation, mixPixelSaturation, kHLS},
    {LM_COLOR, "カラー", 0x00000000, putPixelColorA, putPixelColor, 0x00FFFFFF, bltPixelColor, mixPixelColor,
     kHLS},
    {LM_LUMINOSITY, "輝度", 0x00000000, putPixelLuminosityA, putPixelLuminosity, 0x00FFFFFF,
     bltPixelLuminosity, mixPixelLuminosity, kHLS},
    {LM_SUBNEG, "減算(ネガ)", 0x00FFFFFF, putPixelSubNegA, putPixelSubNeg, 0x00FFFFFF, bltPixelSubNeg,
     mixPixelSubNeg, kNeutral},
    {LM_LINEARLIGHT, "リニアライト", 0x007F7F7F, putPixelLinearLightA, putPixelLinearLight, 0x007F7F7F,
     bltPixelLinearLight, mixPixelLinearLight, kGray},
    {LM_VIVIDLIGHT, "ビビッドライト", 0x00FFFFFF, putPixelVividLightA, putPixelVividLight, 0x00FFFFFF,
     bltPixelVividLight, mixPixelVividLight, bsMixTypeFlag{mtfComplex}},
    {LM_PINLIGHT, "ピンライト", 0x007F7F7F, putPixelPinLightA, putPixelPinLight, 0x007F7F7F, bltPixelPinLight,
     mixPixelPinLight, kGray},
    {LM_PASSTHROUGH, "通過", 0x00FFFFFF, blendPixelBySourceAlpha, putPixelStd, 0x00000000, bltPixelStd,
     mixPixelPassThrough, bsMixTypeFlag{}},
};
// clang-format on

constexpr bool rowsInModeOrder() {
  // Also catches a forgotten row: the array would end in a zero-filled entry whose mode is 0, not
  // its index.
  for (int i = 0; i < LM_MAX_NUM; ++i)
    if (kModeRows[i].mode != i) return false;
  return true;
}
static_assert(rowsInModeOrder(), "the row index is the mode");

// Version limits up to which the older kernels apply.
constexpr Cardinal kPassThroughOldUpTo = 0x70000;
constexpr Cardinal kSaturationOldUpTo = 0xA0000;

constexpr std::array<SDivRecip, 256> makeAlphaRecipTable() {
  std::array<SDivRecip, 256> t{};
  for (Cardinal k = 8; k >= 2; --k) {
    // n lies strictly between 2^(k-1) and 2^k, so 2^s / n falls between 2^15 and 2^16: the
    // multiplier keeps full 16-bit precision and the product still fits 32 bits.
    const Cardinal s = 15 + k;
    for (Cardinal n = (1u << k) - 1; n >= (1u << (k - 1)) + 1; --n) {
      // The quotient passes through single precision; that rounding is part of the table.
      const double q = static_cast<float>(static_cast<double>(1u << s) / n);
      const double frac = q - static_cast<double>(static_cast<Cardinal>(q));
      // A multiplier rounded down would make exact multiples fall one short, so x is raised by 1;
      // one rounded up needs no bias. For n = 7, 2^18 / 7 = 37449.14 gives {1, 37449, 18}: x = 7
      // yields 8 * 37449 >> 18 = 1, whereas 7 * 37449 = 262143 would shift to 0.
      t[n] = {frac < 0.5 ? 1u : 0u, static_cast<Cardinal>(q + 0.5), s};
    }
    // Powers of two divide exactly: for n = 128, 0x8000 >> 22 is 1/128. The inner loop stops just
    // above them.
    t[1u << (k - 1)] = {0, 0x8000, s - 1};
  }
  // Dividing by 1 would need 0x10000; 0xFFFF with bias 1 gives the same over the allowed range, as
  // x = 510 shows: 511 * 65535 >> 16 = 510.
  t[1] = {1, 0xFFFF, 16};
  t[0] = {0, 0, 0};
  return t;
}

// readPast must stay directly behind v; both are byte arrays, so no padding comes between them.
struct SoftLightHolder {
  TSoftLightTable v;
  Byte readPast[3] = {};  // the packed rows' lookup reads up to three bytes after the table
  SoftLightHolder() {
    for (int s = 0; s < 256; ++s) {
      // The exponent falls from about 1.99 at s = 0 to 1 at s = 127 and 128, where d is unchanged,
      // then to about 0.5 at s = 255. So dark sources darken and light ones lighten: s = 0, d =
      // 128 gives 65.
      const double g = s < 128 ? (255 - s) / 128.0 : 128.0 / s;
      for (int d = 0; d < 256; ++d) {
        double v = 0;
        if (d != 0) v = std::floor(255.0 * std::pow(d / 255.0, g) + 0.5);
        this->v[s][d] = Byte(v > 255 ? 255 : v);
      }
    }
  }
};

TLayerParamTable makeDefaultTable() {
  TLayerParamTable t;
  for (int i = 0; i < LM_MAX_NUM; ++i) {
    const SModeRow& r = kModeRows[i];
    t[i] = SLayerParam{r.mode,   r.name,  sBGRA::fromWord(r.bg),
                       r.fnPutA, r.fnPut, sBGRA::fromWord(r.c0),
                       r.fnBlt,  r.fnMix, r.flags};
  }
  return t;
}

}  // namespace

// Constant-initialised, so static initialisers in other sources can already divide with it.
constexpr std::array<SDivRecip, 256> alphaRecipTable = makeAlphaRecipTable();

// The language runs the build once even if several threads make the first call; later calls only
// return the reference.
const TSoftLightTable& softLightTable() {
  static const SoftLightHolder table;
  return table.v;
}

// Only the first construction is guarded against concurrent calls; writes through the returned
// reference are not synchronised.
TLayerParamTable& defaultLayerParamTable() {
  static TLayerParamTable table = makeDefaultTable();
  return table;
}

// Both limits are inclusive and independent: version 0x70000 gets all the older kernels, 0x70001
// to 0xA0000 the current pass-through with the older saturation. The else branches read kModeRows
// rather than the table, so a table bound to an old version is fully restored by a newer one.
void bindLayerParamTable(TLayerParamTable& table, Cardinal version) {
  const SModeRow& pt = kModeRows[LM_PASSTHROUGH];
  const SModeRow& sat = kModeRows[LM_SATURATION];
  const bool oldPassThrough = version <= kPassThroughOldUpTo;
  const bool oldSaturation = version <= kSaturationOldUpTo;
  table[LM_PASSTHROUGH].fnMix = oldPassThrough ? mixPixelPassThroughOld : pt.fnMix;
  table[LM_SATURATION].fnBlt = oldSaturation ? bltPixelSaturationOld : sat.fnBlt;
  table[LM_SATURATION].fnMix = oldSaturation ? mixPixelSaturationOld : sat.fnMix;
}

Cardinal getModeFillColor(TLayerMode mode) {
  // A mode read from a damaged file must not index past the table.
  if (mode >= LM_MAX_NUM) return kModeRows[LM_STD].bg;
  // Reads the constant row, so changes to the writable table have no effect here.
  return kModeRows[mode].bg;
}

}  // namespace vg
