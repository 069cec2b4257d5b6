// The undo records of the selection commands: a saved selection handed to a record, which
// owns it once the push succeeds, and the packing of two list indices into one parameter.
#pragma once

#include <cstdint>

#include "document/paper.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {

// Pushes a selection record with AOld (nil: none) as its object; AOld is released to the
// record when the push succeeds and stays with the caller otherwise.
inline bool pushSelectionUndo(TPaper& APaper, PMaskData& AOld, udCmdName ACmd, Int64 AParam0,
                              Int64 AParam1, Int64 AParam2, Int64 AParam3) {
  TUndoObject obj;
  if (AOld != nullptr)
    obj = TUndoObject::of(AOld.get(), [](const void* q) -> std::uint64_t {
      return static_cast<const CMaskData*>(q)->calcMemSize();
    });
  if (!APaper.pushUndo(obj, ACmd, AParam0, AParam1, AParam2, AParam3, TUndoObject())) return false;
  (void)AOld.release();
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
