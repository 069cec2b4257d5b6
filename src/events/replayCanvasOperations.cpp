// The replayed canvas geometry and whole-layer commands: each packet calls the document method
// of its generation with the record flag clear.
#include "events/eventPlayer.h"

namespace vg {

// The packet code picks the generation: 2 runs the first resize command and 37 the second, both
// with the same arguments. Any other code returns false before a resize command is reached.
bool IReplayOperations::eventEditResize(TPaper& paper, Byte code, Integer w, Integer h,
                                        pgType place, Integer ver) {
  TFlowImage* flow = paper.FlowImage();
  if (code == 2) return paper.eventEditResize(flow, w, h, place, ver, false);
  if (code == 37) return paper.eventEditResize2(flow, w, h, place, ver, false);
  return false;
}

bool IReplayOperations::eventEditResolution(TPaper& paper, Byte code, Integer w, Integer h,
                                            Integer ver) {
  TFlowImage* flow = paper.FlowImage();
  switch (code) {
    case 3:
      return paper.eventEditResolutionOld(flow, w, h, ver, false);
    case 9:
      return paper.eventEditResolutionHQ(flow, w, h, ver, false);
    case 12:
      return paper.eventEditResolutionHQ2(flow, w, h, ver, false);
    // Codes 38 and 39 share one command and differ only in the flag ahead of the record flag: 39
    // passes true, 38 passes false.
    case 38:
    case 39:
      return paper.eventEditResolutionHQ3(flow, w, h, ver, code == 39, false);
    default:
      return false;
  }
}

// Both codes of a pair run the same command. The direction comes from right alone, so the caller
// must pass the value that fits the packet's code.
bool IReplayOperations::eventEditRotate(TPaper& paper, Byte code, bool right) {
  TFlowImage* flow = paper.FlowImage();
  switch (code) {
    case 4:
    case 5:
      return paper.EventEditRotate(flow, right, false);
    case 43:
    case 44:
      return paper.EventEditRotateWithRuler(flow, right, false);
    case 48:
    case 49:
      return paper.EventEditRotateAll(flow, right, false);
    default:
      return false;
  }
}

bool IReplayOperations::eventVisLayerCmd(TPaper& paper, udCmdName cmd) {
  return paper.eventVisLayerCmd(paper.FlowImage(), cmd, false);
}

bool IReplayOperations::eventAllLayerCmd(TPaper& paper, udCmdName cmd) {
  // A refused command returns here, so UpdateVRAM runs only after one that succeeded.
  if (!paper.eventAllLayerCmd(paper.FlowImage(), cmd, false)) return false;
  // The live command's caller recomposites; the replay does it here.
  paper.UpdateVRAM(true);
  return true;
}

bool IReplayOperations::eventEditCrop(TPaper& paper, Byte code, Integer idx, const sBox& box,
                                      Integer ver) {
  TFlowImage* flow = paper.FlowImage();
  // The crop commands take the record flag before ver, the reverse of the resize and resolution
  // calls above. Bool and Integer convert into each other silently, so swapped arguments would
  // still compile.
  if (code == 6 || code == 11) return paper.eventEditCrop(flow, idx, box, false, ver);
  if (code == 36) return paper.eventEditCrop2(flow, idx, box, false, ver);
  return false;
}

}  // namespace vg
