// The replayed first-generation group commands (codes 8 to 13 and 16): each payload is checked
// whole before the document's command runs with the record flag clear.
#include <vector>

#include "codec/chunkUtil.h"
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::layerGroupPacket(TPaper& paper, Byte code,
                                         const std::vector<Byte>& payload) {
  TFlowImage* flow = paper.FlowImage();
  const Byte* p = payload.data();
  switch (code) {
    case 8:
    case 11:
    case 12:
    case 13:
    case 16: {
      // idx, d0, d1 and d2 as words, then four bytes.
      if (payload.size() < 12) return false;
      const Integer idx = fieldAt<Word>(p, 0);
      const Integer d0 = fieldAt<Word>(p, 2), d1 = fieldAt<Word>(p, 4), d2 = fieldAt<Word>(p, 6);
      switch (code) {
        case 8:
          return paper.eventLayerGroupDelete(flow, idx, false);
        case 11:
          return paper.eventLayerGroupInsert(flow, idx, d1, d0, false);
        case 12:
          return paper.eventLayerGroupBind(flow, idx, d0, false);
        case 13:
          return paper.eventGroupDelLayers(flow, idx, d0, false);
        default:
          return paper.eventLayerGroupVisible(idx, d2, d1 != 0, false);
      }
    }
    case 9:
    case 10: {
      // idx and selection index as words, the offset, the count, four bytes.
      if (payload.size() < 20) return false;
      const Integer idx = fieldAt<Word>(p, 0);
      const Integer midx = fieldAt<Word>(p, 2);
      const TPoint ofs{fieldAt<Integer>(p, 4), fieldAt<Integer>(p, 8)};
      const Integer count = fieldAt<Integer>(p, 12);
      if (code == 9) return paper.eventLayerGroupMove(flow, idx, count, ofs, false);
      return paper.eventLayerGroupSelectMove(flow, idx, midx, count, ofs, false);
    }
    default:
      return false;
  }
}

}  // namespace vg
