#include "filters/legacyFilterOps.h"

#include "document/filterRecords.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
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

bool eventFilterFloor2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*&,
                       bool APush, const SFltFloor& ARecord) {
  if (ARecord.sfloor.version >= 3)
    return runFilterEntry(filterRow(fiFloor), nullptr, APaper, AFlow, ALayerIndex, APush, &ARecord);
  // The older kernels of versions 0 to 2 are not part of this program yet.
  return false;
}

}  // namespace vg
