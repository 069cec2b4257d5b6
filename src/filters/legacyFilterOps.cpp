#include "filters/legacyFilterOps.h"

#include "document/filterRecords.h"
#include "filters/blurFilters.h"
#include "filters/floorFilters.h"
#include "filters/toneFilters.h"

namespace vg {

bool orgEventFilterBlur(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool APush, bool) {
  return eventFilterBlur(APaper, AFlow, ALayerIndex, ACopy, APush, false);
}

bool orgEventFilterBlurStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                              CBlockVMTC*& ACopy, bool APush, bool) {
  return eventFilterBlurStrong(APaper, AFlow, ALayerIndex, ACopy, APush, false);
}

bool orgEventFilterColorBalance(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                CBlockVMTC*& ACopy, bool APush, Cardinal AData0, Cardinal AData1,
                                Cardinal AData2) {
  return eventFilterGamma4(APaper, AFlow, ALayerIndex, ACopy, APush, AData0, AData1, AData2);
}

bool eventFilterFloor2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, const SFltFloor& ARecord) {
  const Byte version = ARecord.sfloor.version;
  if (version >= 3) return eventFilterFloor(APaper, AFlow, ALayerIndex, ACopy, APush, ARecord);
  if (version >= 1) return eventFilterFloorOld(APaper, AFlow, ALayerIndex, ACopy, APush, ARecord);
  // The second generation's floor of version 0 is not part of this program yet.
  return false;
}

}  // namespace vg
