// Levels: per channel an input black, mid-tone and white point stretch the input range and an
// output black and white point compress the result; the master settings act after the
// channel's own. 16.16 fixed point, 65536 standing for 1.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/exUtils.h"
#include "document/paper.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/toneFilters.h"

namespace vg {

namespace {

// a / b in 16.16, rounded to nearest with ties to even; 0 for b = 0.
Integer levelDiv(Integer a, Integer b) {
  // Equal input points therefore give h = 0 in levelMap for every v.
  if (b == 0) return 0;
  // Narrowed through Int64, since a quotient beyond 32 bits would be undefined if converted
  // straight to Integer.
  return Integer(Int64(std::nearbyint(double(a) / double(b) * 65536.0)));
}

}  // namespace

// 255 lands on exactly 65536, so full white is a true 1 and the min only guards larger input.
Integer levelTo16(Integer b) { return std::min(truncToInt(b * 257.00392156862745 + 0.5), 65536); }

// The mid-tone byte is a percentage: 100 gives 65536, 50 gives 32768.
Integer levelMidTo16(Integer b) { return truncToInt(b * 655.36 + 0.5); }

Integer levelTo8(Integer v) { return std::min(truncToInt(v * 0.0038909912109375 + 0.5), 255); }

// A white point below black is allowed: both differences change sign, so black 65536 and white 0
// invert the ramp.
Integer levelMap(Integer v, Integer black, Integer mid, Integer white, Integer outBlack,
                 Integer outWhite, bool linear) {
  Integer h = levelDiv(v - black, white - black);
  Integer l;
  if (linear) {
    // The input at m comes out as one half, with a straight segment on each side: mid 32768 gives
    // m = 16384, and h = 16384 maps to 32768.
    const Integer m = (mid + 1) / 2;
    // A near-zero divisor wraps in 32 bits (no overflow): the clamp below takes it.
    if (h > m)
      l = Integer(Cardinal(levelDiv(fixMul(h - m, 32768), 65536 - m)) + 32768u);
    else
      l = levelDiv(fixMul(h, 32768), m);
  } else {
    h = std::clamp(h, 0, 65536);
    if (mid <= 65536) {
      const Single g = gammaPower(Single(h) / 65536.0f, Single(mid) / 65536.0f);
      l = truncToInt(g * 65536.0f);
    } else {
      // Mirror of the branch above, turned about both ends: mid 98304 passes 0.5 with 1 - h, and
      // the result is taken from 1.
      const Single g = gammaPower(Single(65536 - h) / 65536.0f, Single(131072 - mid) / 65536.0f);
      l = Integer(std::clamp<Int64>(65536 - Int64(truncToInt(g * 65536.0f)), -1, 65537));
    }
  }
  l = std::clamp(l, 0, 65536);
  return std::clamp(outBlack + fixMul(l, outWhite - outBlack), 0, 65536);
}

// The record is read as bytes: five groups of four (black, mid, white, output black, output
// white), each ordered master, red, green, blue, then the linear flag at byte 20.
void levelsTable(Cardinal table[256], const sFltObj6& rec) {
  Byte b[24];
  std::memcpy(b, &rec, sizeof b);
  const bool linear = b[20] != 0;
  const auto map = [&](Integer v, Integer c) {
    return levelMap(v, levelTo16(b[c]), levelMidTo16(b[4 + c]), levelTo16(b[8 + c]),
                    levelTo16(b[12 + c]), levelTo16(b[16 + c]), linear);
  };
  for (Cardinal i = 0; i < 256; ++i) {
    const Integer v = levelTo16(Integer(i));
    // The channel's result enters the master map still in 16.16, so rounding to a byte happens
    // once.
    const Cardinal r = Cardinal(levelTo8(map(map(v, 1), 0)));
    const Cardinal g = Cardinal(levelTo8(map(map(v, 2), 0)));
    const Cardinal bl = Cardinal(levelTo8(map(map(v, 3), 0)));
    // Alpha maps to itself.
    table[i] = (i << 24) | (r << 16) | (g << 8) | bl;
  }
}

bool kernelLevels4(sFlt4Params* param, const void* obj, Integer len) {
  if (!isValidFlt4Params(param) || len != kFltLen6 || obj == nullptr) return false;
  sFltObj6 r;
  std::memcpy(&r, obj, sizeof r);
  Cardinal table[256];
  levelsTable(table, r);
  return applyLUT4(param, table, true);
}

// Every channel 0, 100, 255, 0, 255 and the linear flag.
sFltObj6 gLastLevels4{{0}, {0x64646464}, {-1}, {0}, {-1}, {1}};

bool lastLevels4Param(sFltObj6& ARecord) {
  clearFltObj6(ARecord);
  // 21 bytes are the five groups and the flag; the rest stays as cleared.
  std::memcpy(static_cast<void*>(&ARecord), &gLastLevels4, 21);
  return true;
}

bool filterLevels4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                   bool AUseStored) {
  return runFilterCommand(filterRow(fiLevels4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterLevels4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        const Cardinal AWords[5], bool ALinear) {
  sFltObj6 r;
  std::memcpy(static_cast<void*>(&r), AWords, 20);
  r.data5.b0 = ALinear ? 1 : 0;
  const SFilterRow& row = filterRow(fiLevels4);
  const fptrFilter4 kernel = row.kernel;
  if (kernel == nullptr || APaper == nullptr) return false;
  CFlt4Core core(APaper, AFlow, ALayerIndex, kernel, APush);
  if (!core.CheckParams()) return false;
  const bool ok = core.EventFilter(row.code, r);
  // Set even when EventFilter fails, but not after the early returns above.
  APaper->SetLastUpdateRect(core.UpdateRect());
  return ok;
}

}  // namespace vg
