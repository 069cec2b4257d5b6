#include "filters/filterCommands.h"
#include "filters/floorFilters.h"

namespace vg {

// Not drawn yet: every record is refused.
bool kernelFloor(sFlt4Params*, const void*, Integer) { return false; }
bool kernelFloorOld(sFlt4Params*, const void*, Integer) { return false; }

bool eventFilterFloor(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      const SFltFloor& ARecord) {
  return runFilterEntry(filterRow(fiFloor), &kernelFloor, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

bool eventFilterFloorOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const SFltFloor& ARecord) {
  return runFilterEntry(filterRow(fiFloor), &kernelFloorOld, APaper, AFlow, ALayerIndex, APush,
                        &ARecord);
}

}  // namespace vg
