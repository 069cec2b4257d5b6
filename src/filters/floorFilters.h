// The floor filter: the textured ceiling and floor of an endless room seen through a camera that
// moves, turns and tilts, with colour or transparent fog. Two kernels draw it: the current one
// for records of version 3 and later, the older one (a saturating near sampler under colour
// fog) for recorded versions 1 and 2. The textures travel with the record as images.
#pragma once

#include "base/types.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

class TPaper;
class TFlowImage;
class CFlt4Core;
class IFilterWindow;

// Records of version 3 and later (length 103, an SFltFloor).
bool kernelFloor(sFlt4Params* param, const void* obj, Integer len);
// Recorded versions 1 and 2.
bool kernelFloorOld(sFlt4Params* param, const void* obj, Integer len);

// The replay entries: the record run through its kernel without dialog, recorded with APush
// under code 99. The player picks the entry by the record's version (3 on: eventFilterFloor,
// 1 and 2: eventFilterFloorOld).
bool eventFilterFloor(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, const SFltFloor& ARecord);
bool eventFilterFloorOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const SFltFloor& ARecord);

}  // namespace vg
