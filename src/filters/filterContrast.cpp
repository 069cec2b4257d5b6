// Brightness/contrast (a linear or a curved table) and colour balance (a power curve per
// channel): 256-entry tables over red, green and blue, alpha kept.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/exUtils.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/toneFilters.h"

namespace vg {

namespace {

// The top byte carries the index itself, so a lookup by alpha gives alpha back; the value goes
// into the three colour bytes. Entry 200 with value 300 becomes 0xC8FFFFFF.
Cardinal greyEntry(Cardinal i, Int64 v) {
  const Cardinal c = Cardinal(std::clamp<Int64>(v, 0, 255));
  return (i << 24) | (c * 0x010101u);
}

// Records keep singles as raw integer bits; this copies the bits instead of converting the number,
// so 0x3F800000 becomes 1.0.
Single bitsToSingle(Integer bits) {
  Single f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

Single powerSingle(Single ABase, Single AExponent) {
  return Single(std::pow(double(ABase), double(AExponent)));
}

Single gammaPower(Single ABase, Single AExponent) {
  return Single(powerSingle(ABase, AExponent) / powerSingle(1.0f, AExponent));
}

// Opposite inputs give reciprocal exponents: -50 gives 0.65 and 50 gives about 1.54. Zero gives 1,
// which leaves a power curve straight.
Single contrastExponent(double x) {
  const Single k = Single(1.0 - 0.007 * std::fabs(x));
  return x < 0 ? k : Single(1.0f / k);
}

// A line with slope num / den, turned about the middle and shifted by B on both sides of the
// slope. With B = 0 and C = 50, den is 32818, so entry 200 becomes 73 * 65536 / 32818 + 127 = 272
// and ends as 255. C = -100 leaves num = 1, a practically flat table.
void contrastTableLinear(Cardinal table[256], Integer B, Integer C) {
  // 64-bit steps: a recorded value may be anything; equal to the 32-bit ones where they hold.
  const Int64 lo = Int64(B) - 127, hi = Int64(B) + 127;
  Int64 num, den;
  if (C < 0) {
    num = 65536 + (Int64(C) * 65536 + 50) / 100;
    den = 65536;
  } else {
    // The cap keeps den at 1 or more however large C is, so the division below cannot meet zero.
    const Int64 t = std::min<Int64>((Int64(C) * 65436 + 50) / 100, 65535);
    num = 65536;
    den = 65536 - t;
  }
  for (Cardinal i = 0; i < 256; ++i) {
    // With extreme B and C the product outgrows 64 bits, hence the 128-bit step.
    const __int128 v = (__int128(i) + lo) * num / den + hi;
    // Narrowed to just outside the byte range, so the value fits Int64 and greyEntry still sees
    // which end it passed.
    table[i] = greyEntry(i, Int64(std::clamp<__int128>(v, -1, 256)));
  }
}

// d collects the distance from the identity line: first the brightness curve over the full range,
// then a contrast curve for each half. A positive C bends the lower half down and the upper half
// up. With B and C both 0 the exponents are 1 and d stays 0.
void contrastTableCurve(Cardinal table[256], Integer B, Integer C) {
  const Single eB = contrastExponent(-double(B));
  const Single e1 = contrastExponent(double(C));
  const Single e2 = contrastExponent(-double(C));
  Single d[256];
  for (Integer i = 0; i < 256; ++i) {
    const Single t = Single(i / 255.0);
    d[i] = powerSingle(t, eB) - t;
  }
  for (Integer j = 0; j < 128; ++j) {
    // Divided by 127, so t runs from 0 to 1 within each half and the contrast part vanishes at
    // both ends, letting the halves meet without a jump from it.
    const Single t = Single(j / 127.0);
    d[j] = Single(d[j] + powerSingle(t, e1)) - t;
    d[128 + j] = Single(d[128 + j] + powerSingle(t, e2)) - t;
  }
  for (Cardinal i = 0; i < 256; ++i) {
    const Single v = Single(Single(i) + Single(d[i] * 255.0f));
    table[i] = greyEntry(i, truncToInt(v));
  }
}

// Exponents below 1 brighten a channel and those above 1 darken it. With 0.5, entry 64 gives the
// root of 0.251 times 255, about 127.7, cut to 127.
void gammaTable(Cardinal table[256], Single r, Single g, Single b) {
  const auto entry = [](Single t, Single e) {
    const Single v = gammaPower(t, e) * 255.0f;
    return Cardinal(std::clamp<Integer>(truncToInt(v), 0, 255));
  };
  for (Cardinal i = 0; i < 256; ++i) {
    const Single t = Single(i / 255.0);
    table[i] = (i << 24) | (entry(t, r) << 16) | (entry(t, g) << 8) | entry(t, b);
  }
}

bool kernelContrast4(sFlt4Params* param, const void* obj, Integer len) {
  // The exact length is required before the copy, which takes the full size of the record.
  if (!isValidFlt4Params(param) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  Cardinal table[256];
  if (r.data2.b0 != 0)
    contrastTableLinear(table, r.data0.all, r.data1.all);
  else
    contrastTableCurve(table, r.data0.all, r.data1.all);
  return applyLUT4(param, table, true);
}

bool kernelGamma4(sFlt4Params* param, const void* obj, Integer len) {
  if (!isValidFlt4Params(param) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  Cardinal table[256];
  gammaTable(table, bitsToSingle(r.data0.all), bitsToSingle(r.data1.all),
             bitsToSingle(r.data2.all));
  return applyLUT4(param, table, true);
}

sFltObj4 gLastContrast4{};
// The colour exponents start at 1.0, stored as single bits.
sFltObj4 gLastGamma4{{0x3F800000}, {0x3F800000}, {0x3F800000}, {0}};

// Cleared first because just one byte of data2 is copied, the linear flag that kernelContrast4
// tests.
bool lastContrast4Param(sFltObj4& ARecord) {
  clearFltObj4(ARecord);
  ARecord.data0 = gLastContrast4.data0;
  ARecord.data1 = gLastContrast4.data1;
  ARecord.data2.b0 = gLastContrast4.data2.b0;
  return true;
}

bool lastGamma4Param(sFltObj4& ARecord) {
  clearFltObj4(ARecord);
  ARecord.data0 = gLastGamma4.data0;
  ARecord.data1 = gLastGamma4.data1;
  ARecord.data2 = gLastGamma4.data2;
  return true;
}

bool filterContrast4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                     bool AUseStored) {
  return runFilterCommand(filterRow(fiContrast4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterGamma4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiGamma4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterContrast4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                          Integer ABrightness, Integer AContrast, bool ALinear) {
  sFltObj4 r;
  r.data0.all = ABrightness;
  r.data1.all = AContrast;
  r.data2.b0 = ALinear ? 1 : 0;
  return runFilterEntry(filterRow(fiContrast4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

// The three channel arguments are bit patterns of singles, not whole-number amounts; the kernel
// turns them back with bitsToSingle.
bool eventFilterGamma4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Cardinal ARed, Cardinal AGreen, Cardinal ABlue) {
  sFltObj4 r;
  r.data0.all = Integer(ARed);
  r.data1.all = Integer(AGreen);
  r.data2.all = Integer(ABlue);
  return runFilterEntry(filterRow(fiGamma4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

}  // namespace vg
