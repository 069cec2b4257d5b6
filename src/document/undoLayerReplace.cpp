// The undo handler of a whole layer exchanged for another (a layer moved off the paper, turned
// or rescaled into a new object, a text layer rasterized): the record's layer and the list's
// change places.
#include <cstdint>
#include <memory>
#include <utility>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/layerMngr.h"

namespace vg {

bool doComplexReplaceLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  auto* held = rec->dataObj.as<CLayerData>();
  if (lm == nullptr || held == nullptr || rec->dataVal1.all == 0) return false;
  Integer at = -1;
  CLayerData* current = nullptr;
  if (!lm->findLayer(rec->layerID, at, current)) return false;
  box = wholeLayerBox(held);
  exchangeRecordLayer(lm, rec, at);
  rec->dataVal2.all = rec->dataVal2.all == 0 ? 1 : 0;
  idx = at;
  next = rec;
  return true;
}

}  // namespace vg
