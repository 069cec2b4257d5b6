// The few layer operations the document core itself needs: creating a layer, making a layer
// active, filling a layer's alpha, and the opacity and group-level edits the older grouping is
// folded with.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/dynArray.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/undoData.h"

namespace vg {

namespace {

// A level table as the group record keeps it: one byte per layer from index 0, in a block
// from std::malloc, which the record frees.
struct FreeBlock {
  void operator()(Byte* p) const { std::free(p); }
};
using TLevelTable = std::unique_ptr<Byte, FreeBlock>;

TLevelTable copyLevels(const SDynArray& a) {
  if (!isDynArrayValid(a) || a.num <= 0) return nullptr;
  TLevelTable t(static_cast<Byte*>(std::malloc(std::size_t(a.num))));
  if (t != nullptr) std::memcpy(t.get(), a.ptr, std::size_t(a.num));
  return t;
}

}  // namespace

void TPaper::fillLayerMask(Integer AIndex, Byte AValue) {
  if (CLayerData* ld = getLayer(AIndex)) ld->fillAlpha(AValue);
}

bool TPaper::eventLayerGroup(TFlowImage* AFlow, Integer AIndex, bool AIn, bool AUndo) {
  if (layerMngr == nullptr || !layerMngr->initGroupAry(true)) return false;
  if (!(AIn ? layerMngr->canGroupIn(AIndex, false) : layerMngr->canGroupOut(AIndex, false)))
    return false;
  calcLayerGroupRect(AIndex, &FLastUpdateRect);
  const SDynArray& levels = layerMngr->__getGroupAry();
  const Integer count = levels.num;
  TLevelTable before;
  if (AUndo && (before = copyLevels(levels)) == nullptr) return false;
  SetFlow(AFlow, AIndex, false);
  if (!layerMngr->doGroup(AIndex, AIn, false)) return false;
  if (!AUndo) return true;
  // Without the levels after the change the undo chain could no longer rebuild the stack.
  TLevelTable after = copyLevels(levels);
  if (after == nullptr) {
    disposeUndoAll();
    return true;
  }
  if (eventRecorder != nullptr)
    eventRecorder->pushEventGroupIn(AIndex, AIn, count, before.get(), after.get());
  // The record owns both tables once it is pushed.
  if (pushUndo(TUndoObject(), udcnComplexLayerGroup, AIndex, getLayer(AIndex)->getUniqueID(),
               addressParam(before.get()), addressParam(after.get()), TUndoObject())) {
    before.release();
    after.release();
  }
  return true;
}

}  // namespace vg
