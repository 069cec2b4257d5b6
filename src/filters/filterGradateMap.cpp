// Gradient map: every covered pixel takes the colour a gradient has at its luma (dark pixels
// the start, light ones the end, or the reverse); with protect off the alpha follows the
// gradient's too.
#include <cstring>

#include "core/exUtils.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/toneFilters.h"
#include "gradient/gradObj.h"
#include "gradient/gradation.h"
#include "layers/layerData.h"
#include "materials/gradMngr.h"

namespace vg {

namespace {

// Borrowed pointer: nothing here deletes it, so the set must stay alive until another one, or
// null, replaces it.
CGradMngr* gFilterGradients = nullptr;
bool gLastGradateReverse = false;

}  // namespace

// Samples the gradient once per luma value, so the kernel needs only a lookup per pixel. The
// sample points are the odd positions 2i + 1: entry 0 reads at 1, entry 127 at 255, entry 255 at
// 511.
void gradateMapTable(Cardinal table[256], CColorSlotGroup* AGroup, bool AReverse) {
  CGradation grad(TPoint{0, 0}, TPoint{510 * 65536, 0}, AGroup);
  TPoint pos[256];
  for (Integer i = 0; i < 256; ++i) pos[i] = TPoint{2 * i + 1, 0};
  Cardinal colours[256];
  grad.getColors(pos, 256, colours);
  for (Integer i = 0; i < 256; ++i) {
    // The evaluator answers red in the low byte.
    const Cardinal c = colours[i];
    // Swaps the lowest and third bytes and leaves alpha and green in place: 0xFF332211 becomes
    // 0xFF112233.
    const Cardinal e = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    // Reversing flips the index, not the gradient: the colour sampled for i = 0 lands in entry
    // 255.
    table[AReverse ? 255 - i : i] = e;
  }
}

bool kernelGradateMap(sFlt4Params* param, const void* obj, Integer len) {
  // The length is checked before the cast, since the record is read in place.
  if (!isValidFlt4Params(param) || len != kFltLenGradientMap || obj == nullptr) return false;
  const auto* r = static_cast<const sFltObjGradientMap*>(obj);
  if (r->crsg == nullptr) return false;
  Cardinal table[256];
  gradateMapTable(table, r->crsg, r->reverse);
  return applyPaletteByLumaAlphaLUT(param, table, r->protect);
}

// Returned by reference, so a caller can also set it; lastGradateMapParam reads it on its next
// call.
bool& lastGradateMapReverse() { return gLastGradateReverse; }

void setFilterGradients(CGradMngr* AGradients) { gFilterGradients = AGradients; }

CGradMngr* filterGradients() { return gFilterGradients; }

// Without an active gradient or layer data it returns false and leaves ARecord untouched.
bool lastGradateMapParam(sFltObjGradientMap& ARecord, const CFlt4Core& ARunner) {
  CGradMngr* set = gFilterGradients;
  CGradObj* grad = set != nullptr ? set->getActiveGrad() : nullptr;
  if (grad == nullptr || ARunner.LayerData() == nullptr) return false;
  initFltObjGradientMap(ARecord);
  // The record points at the gradient's own slots, so it must not outlive that gradient.
  ARecord.crsg = &grad->crsg();
  ARecord.protect = ARunner.LayerData()->MaskProtected();
  ARecord.reverse = gLastGradateReverse;
  return true;
}

bool filterGradateMap(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored) {
  return runFilterCommand(filterRow(fiGradateMap), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterGradateMap(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                           bool APush, CColorSlotGroup* AGroup, const SGradAttr& AAttr,
                           bool AReverse, bool AProtect) {
  // Refused before the runner is built.
  if (AGroup == nullptr) return false;
  sFltObjGradientMap r;
  initFltObjGradientMap(r);
  r.crsg = AGroup;
  r.attr = AAttr;
  r.reverse = AReverse;
  r.protect = AProtect;
  CFlt4Core core(APaper, AFlow, ALayerIndex, &kernelGradateMap, APush);
  if (!core.CheckParams()) return false;
  return core.Filter(&r, kFltLenGradientMap, nullptr);
}

}  // namespace vg
