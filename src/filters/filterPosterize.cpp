// Posterize, two-tone threshold and solarization: one 256-entry table each, alpha kept.
#include <algorithm>
#include <cstring>

#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/toneFilters.h"

namespace vg {

// Three tone changes are each reduced to a 256-entry table that the shared table passes apply over
// the destination rectangle. A kernel checks the context and record length, copies the record out,
// builds its table on the stack and hands it on with the put that keeps the layer's alpha.
// Commands and events only pass a filter row, and for an event its record, to the common runners.
// The stored defaults feed the last-parameter functions.
void posterTable(Cardinal table[256], Integer ALevels) {
  const Integer L = std::clamp(ALevels, 2, 255);
  for (Integer i = 0; i < 256; ++i) {
    // With 4 levels, 63 gives 0, 64 gives 85, 128 gives 170 and 192 gives 255. Input 255 alone
    // reaches step L (340 here), so the upper clamp is needed. L of at least 2 keeps the divisor
    // from being zero.
    const Integer v = std::clamp((i * L / 255) * 255 / (L - 1), 0, 255);
    table[i] = Cardinal(i) << 24 | Cardinal(v) * 0x010101u;
  }
}

void monotoneTable(Cardinal table[256], Integer AThreshold) {
  // Inputs up to t turn black and those above it white: threshold 128 gives t = 127, so 128 is the
  // first white. Thresholds 0 and 1 act alike, and the cap of 254 keeps 255 white.
  const Integer t = std::clamp(AThreshold - 1, 0, 254);
  for (Integer i = 0; i < 256; ++i) {
    const Integer v = std::clamp((i - t) * 255, 0, 255);
    table[i] = Cardinal(i) << 24 | Cardinal(v) * 0x010101u;
  }
}

void solarizationTable(Cardinal table[256]) {
  // Values rise to 127 and then fall: 128 gives 127, 200 gives 55.
  for (Integer i = 0; i < 256; ++i)
    table[i] = Cardinal(i) << 24 | Cardinal(std::min(i, 255 - i)) * 0x010101u;
}

bool kernelPoster4(sFlt4Params* param, const void* obj, Integer len) {
  if (!isValidFlt4Params(param) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  Cardinal table[256];
  posterTable(table, r.data0.all);
  return applyLUT4(param, table, true);
}

bool kernelMonotone(sFlt4Params* param, const void* obj, Integer len) {
  if (!isValidFlt4Params(param) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  Cardinal table[256];
  monotoneTable(table, r.data0.b0);
  // The table's top byte is its own index, so the alpha lookup returns the pixel's alpha
  // unchanged.
  return r.data0.b1 != 0 ? applyPaletteByLumaAlphaLUT(param, table, true)
                         : applyPaletteByLuma(param, table, true);
}

// There are no parameters, so any record length but zero is refused.
bool kernelSolarization(sFlt4Params* param, const void*, Integer len) {
  if (!isValidFlt4Params(param) || len != 0) return false;
  Cardinal table[256];
  solarizationTable(table);
  return applyLUT4(param, table, true);
}

sFltObj2 gLastPoster4{{4}, {0}};
sFltObj2 gLastMonotone{{128}, {0}};

bool lastPoster4Param(sFltObj2& ARecord) {
  clearFltObj2(ARecord);
  ARecord.data0 = gLastPoster4.data0;
  return true;
}

bool lastMonotoneParam(sFltObj2& ARecord) {
  clearFltObj2(ARecord);
  ARecord.data0.b0 = gLastMonotone.data0.b0;
  return true;
}

bool filterPoster4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                   bool AUseStored) {
  return runFilterCommand(filterRow(fiPoster4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterMonotone(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored) {
  return runFilterCommand(filterRow(fiMonotone), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterSolarization(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored) {
  return runFilterCommand(filterRow(fiSolarization), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterPoster4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        Integer ALevels) {
  sFltObj2 r;
  r.data0.all = ALevels;
  return runFilterEntry(filterRow(fiPoster4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

bool eventFilterMonotone(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const sFltObj2& ARecord) {
  return runFilterEntry(filterRow(fiMonotone), nullptr, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

bool eventFilterSolarization(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                             bool APush) {
  return runFilterEntry(filterRow(fiSolarization), nullptr, APaper, AFlow, ALayerIndex, APush,
                        nullptr);
}

}  // namespace vg
