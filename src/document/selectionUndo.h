// The undo records of the selection commands: a saved selection handed to a record, which
// owns it once the push succeeds, and the packing of two list indices into one parameter.
#pragma once

#include <cstdint>

#include "document/paper.h"
#include "document/undoData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {

// Pushes a selection record with AOld (nil: none) as its object; AOld goes to the record when
// the push succeeds and stays with the caller otherwise. The record is pushed without it and
// handed it afterwards, so a push that fails part-way never frees what the caller still holds.
inline bool pushSelectionUndo(TPaper& APaper, PMaskData& AOld, udCmdName ACmd, Int64 AParam0,
                              Int64 AParam1, Int64 AParam2, Int64 AParam3) {
  if (!APaper.pushUndo(TUndoObject(), ACmd, AParam0, AParam1, AParam2, AParam3, TUndoObject()))
    return false;
  CUndoData* rec = APaper.getUndoMngr()->getTopUndo();
  if (AOld != nullptr && rec != nullptr) {
    if (ACmd == udcnMaskBind) rec->dataVal2.w1 = static_cast<Word>(AOld->getUniqueID());
    rec->dataObj = TUndoObject::of(AOld.release(), [](const void* q) -> std::uint64_t {
      return static_cast<const CMaskData*>(q)->calcMemSize();
    });
  }
  return true;
}

// AHigh in the upper and ALow in the lower 16 bits.
inline Int64 packMaskIndices(Integer AHigh, Integer ALow) {
  return static_cast<Int64>((static_cast<std::uint32_t>(AHigh & 0xFFFF) << 16) |
                            static_cast<std::uint32_t>(ALow & 0xFFFF));
}

// The unique id of the active entry, -1 without one.
inline Integer activeMaskID(const CMaskMngr& AList) {
  const CMaskData* md = AList.getActiveMask();
  return md != nullptr ? md->getUniqueID() : -1;
}

}  // namespace vg
