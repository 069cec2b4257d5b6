// The kernel context of the filters: what the runner hands a kernel for one call (the layer it
// writes, the flow image it reads, the selection weights and the rectangle to compute), the
// kernel procedure type and the selection weights.
#pragma once

#include "base/types.h"
#include "core/modedef.h"

namespace vg {

class CBlockVMTC;
class CMaskData;
class TMTC;
class TChannel;

// The selection weight (0..255) of layer pixel (x, y).
using fptrEffectMaskOnLayer = Cardinal (*)(const CMaskData* mask, const TPoint* layerPos, Integer x,
                                           Integer y);

struct sFlt4Params {
  CBlockVMTC* layerTC = nullptr;  // the layer image the kernel writes
  TLayerMode layerMode = LM_STD;
  TPoint layerPos;        // the layer's view position
  bool layerPrt = false;  // transparency locked: puts keep the destination alpha
  const CMaskData* maskData = nullptr;
  sRect maskRect;                // the working rectangle, layer-image coordinates
  CBlockVMTC* bkupTC = nullptr;  // the layer image as it was when the runner was bound
  TMTC* flowTC = nullptr;        // the kernels' source: a plain copy of the layer image
  TChannel* flowCh = nullptr;
  sRect dstRect;  // the rectangle to compute
  fptrEffectMaskOnLayer fnEffectMask = nullptr;
};
using psFlt4Params = sFlt4Params*;

// A kernel: the context, its parameter record (or nil) and the record's byte length; true when
// it changed the image. A kernel refuses (false) before writing anything.
using fptrFilter4 = bool (*)(sFlt4Params* param, const void* obj, Integer len);

// The selection's value at the paper position of layer pixel (x, y); 0 outside the selection
// image.
Cardinal effectMaskSelection(const CMaskData* mask, const TPoint* layerPos, Integer x, Integer y);
// Always 255 (no selection image).
Cardinal effectMaskNone(const CMaskData* mask, const TPoint* layerPos, Integer x, Integer y);

// Every image, the selection and the weight procedure set, and both rectangles non-empty.
bool isValidFlt4Params(const sFlt4Params* p);

// The weight of layer pixel (x, y) under the context.
inline Cardinal effectWeight(const sFlt4Params* p, Integer x, Integer y) {
  return p->fnEffectMask(p->maskData, &p->layerPos, x, y);
}

}  // namespace vg
