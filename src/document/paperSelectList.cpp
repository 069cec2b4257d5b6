// The commands on the list of saved selections and on the active selection as a whole: the
// outline and the limit on editing switched, the active selection moved, select all, deselect,
// invert, and activating, renaming, inserting, removing, duplicating, trimming, restacking and
// merging entries.
#include <cstdint>
#include <limits>
#include <new>

#include "document/paper.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"

namespace vg {

namespace {

// The commands, their event codes and undo records, in one table.
enum eSelectListCmd : Byte {
  // The values serve as row numbers in kSelectListRows, so a new command must take the same place
  // in both.
  slVisible,
  slEnable,
  slMoveActive,
  slAll,
  slDelete,
  slInvert,
  slActivate,
  slName,
  slInsert,
  slRemove,
  slDuplicate,
  slCutOutside,
  slMove,
  slBind,
};

// How the event is written: two indices; two indices and two values; the name.
enum eSelectEventKind : Byte { sekCmd, sekData2, sekName };

// One command's row. The undo name is the usual one; eventSelectInvert may choose another.
struct SSelectListRow {
  eSelectListCmd cmd;
  eSelectEventKind kind;
  Byte code;
  udCmdName undo;
};

// clang-format off
constexpr SSelectListRow kSelectListRows[] = {
    {slVisible,    sekData2, 13, udcnMaskState},
    {slEnable,     sekData2, 14, udcnMaskState},
    {slMoveActive, sekData2,  8, udcnMaskMovePos},
    {slAll,        sekCmd,   20, udcnMaskReplace},
    {slDelete,     sekCmd,    1, udcnMaskReplace},
    {slInvert,     sekCmd,    3, udcnMaskReplace},  // udcnMaskInvert when inverted in place
    {slActivate,   sekCmd,    5, udcnMaskActivate},
    {slName,       sekName,  15, udcnMaskName},
    {slInsert,     sekCmd,    0, udcnMaskInsert},
    {slRemove,     sekCmd,    2, udcnMaskRemove},
    {slDuplicate,  sekCmd,    4, udcnMaskInsert},
    {slCutOutside, sekCmd,    6, udcnMaskReplace},
    {slMove,       sekData2,  7, udcnMaskMove},
    {slBind,       sekData2,  9, udcnMaskBind},
};
// clang-format on

constexpr bool selectListRowsInOrder() {
  // Compares each row's command with its position, so swapping two rows stops the build. The loop
  // runs over the rows, not the commands, so a command added at the end of the enumeration needs
  // its row added as well.
  for (std::size_t i = 0; i < std::size(kSelectListRows); ++i)
    if (kSelectListRows[i].cmd != i) return false;
  return true;
}
static_assert(selectListRowsInOrder());

// Indexes the table directly, with no search, which relies on the order asserted above.
const SSelectListRow& listRow(eSelectListCmd c) { return kSelectListRows[c]; }

// Writes the event in the form the row asks for. The two values are dropped for sekCmd rows, and a
// sekName row writes nothing here because eventSelectName calls the recorder itself.
void recordListEvent(IPaperRecorder* ARecorder, eSelectListCmd c, Integer AIndex,
                     Integer AMaskIndex, Cardinal AD0 = 0, Cardinal AD1 = 0) {
  if (ARecorder == nullptr) return;
  const SSelectListRow& r = listRow(c);
  if (r.kind == sekCmd)
    ARecorder->pushEventSelectCmd(AIndex, AMaskIndex, r.code);
  else if (r.kind == sekData2)
    ARecorder->pushEventSelectCmdData2(AIndex, AMaskIndex, AD0, AD1, r.code);
}

// The flag word: the outline's visibility in the low word, the limit on editing in the high.
Cardinal selectionFlags(bool AVisible, bool AEnabled) {
  // Visible and limited gives 0x10001, visible alone gives 1, and limited alone gives 0x10000.
  return (AEnabled ? 0x10000u : 0u) | (AVisible ? 1u : 0u);
}

// A moved selection's view position and rectangle stay within 2^30 either way, so that any
// image size added to them on the way (a bind, a preview, a flow's clip) stays in 32 bits.
bool fitsSelectionRange(std::int64_t v) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  // Both ends are allowed. The argument is 64 bits wide so that callers can test a sum before
  // narrowing it.
  return v >= -kLimit && v <= kLimit;
}

}  // namespace

// The outline (AVisible) or the limit on editing switched when there is a selection image;
// recorded with the flag words before and after even when nothing changed.
static bool switchSelectionFlag(TPaper& APaper, bool AVisible, bool AOn, bool AUndo) {
  // Taken before the switch, as the record needs the state on both sides of it.
  const Cardinal old = selectionFlags(APaper.isMaskVisible(), APaper.isMaskEnable());
  if (APaper.hasActiveMask()) {
    if (AVisible)
      APaper.setSelectionVisible(AOn);
    else
      APaper.setSelectionEnabled(AOn);
  }
  if (AUndo) {
    const eSelectListCmd c = AVisible ? slVisible : slEnable;
    // Read back from the paper instead of built from AOn, so that without a selection image the
    // record shows the unchanged state.
    const Cardinal now = selectionFlags(APaper.isMaskVisible(), APaper.isMaskEnable());
    const Integer layer = APaper.ActiveLayer(), cur = APaper.getActiveMaskIndex();
    recordListEvent(APaper.__getEventMngr(), c, layer, cur, old, now);
    APaper.pushUndo(TUndoObject(), listRow(c).undo, layer, cur, old, now, TUndoObject());
  }
  // The result is the flag's state after the call, not whether the call succeeded.
  return AVisible ? APaper.isMaskVisible() : APaper.isMaskEnable();
}

bool TPaper::eventMaskVisible(bool AShow, bool AUndo) {
  return switchSelectionFlag(*this, true, AShow, AUndo);
}

bool TPaper::eventMaskEnable(bool AEnable, bool AUndo) {
  return switchSelectionFlag(*this, false, AEnable, AUndo);
}

bool TPaper::eventMoveActiveMask(TPoint AOffset, bool AUndo) {
  CMaskData* md = getActiveMaskData();
  // A move by (0, 0) is refused as well, so it leaves neither an event nor an undo record.
  if (!maskHasImage(md) || (AOffset.x == 0 && AOffset.y == 0)) return false;
  // The new view position and the selection's paper rectangle stay in range.
  const TPoint vp = md->viewPos();
  // The offset is subtracted because the view position is the negative of the paper position:
  // moving right by 10 takes -20 to -30, and the left edge from paper x 20 to 30. The sum is made
  // in 64 bits, as two 32-bit values could overflow.
  const std::int64_t nx = std::int64_t(vp.x) - AOffset.x, ny = std::int64_t(vp.y) - AOffset.y;
  const CBlockVCH* img = md->Image();
  // -nx and -ny are the left and top edges on the paper, width - nx and height - ny the right and
  // bottom. For a width of 100 and nx = -30 these are 30 and 130.
  if (!fitsSelectionRange(nx) || !fitsSelectionRange(ny) || !fitsSelectionRange(-nx) ||
      !fitsSelectionRange(-ny) || !fitsSelectionRange(img->Width() - nx) ||
      !fitsSelectionRange(img->Height() - ny))
    return false;
  md->setViewPos({static_cast<Integer>(nx), static_cast<Integer>(ny)});
  if (AUndo) {
    const Integer cur = getActiveMaskIndex();
    recordListEvent(eventRecorder.get(), slMoveActive, ActiveLayer(), cur,
                    static_cast<Cardinal>(AOffset.x), static_cast<Cardinal>(AOffset.y));
    // The offset is enough to undo a move, so no pixels are kept.
    pushUndo(TUndoObject(), listRow(slMoveActive).undo, ActiveLayer(), cur, AOffset.x, AOffset.y,
             TUndoObject());
  }
  FMaskMngr->updatePreview(md);
  return true;
}

// Borrows the flow's first mask channel as a scratch image, fills it and makes the active entry
// from it. The selection covers the layer's image, not the paper.
bool TPaper::eventSelectAll(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  const CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr) return false;
  const CBlockVMTC* img = ld->Image();
  // The flow fits the largest layer (a layer added since may be larger).
  AFlow->changeSize(false);
  // Fetched after changeSize, so the size test below sees the channel as it is now.
  TChannel* alpha = AFlow->getMask(0);
  if (alpha == nullptr || alpha->Width() < img->Width() || alpha->Height() < img->Height())
    return false;
  TWaitCursor wait;
  PMaskData old;
  bool ok = false;
  try {
    alpha->PixelFill(255);
    const Integer cur = FMaskMngr->getCurIndex();
    // The channel may be larger than the layer; the size passed here limits the new selection to
    // the layer's image, and the layer's view position places it.
    ok = FMaskMngr->replaceMask(cur, alpha, {img->Width(), img->Height()}, ld->ViewPos(), old,
                                matNew);
    if (ok) {
      if (AUndo) {
        recordListEvent(eventRecorder.get(), slAll, AIndex, cur);
        pushSelectionUndo(*this, old, listRow(slAll).undo, AIndex, cur, activeMaskID(*FMaskMngr),
                          0);
      }
      EnableSelection();
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Runs after a failure too, since the fill has already overwritten the flow's channel by then.
  RefreshFlow(AFlow, ActiveLayer(), false, true);
  return ok;
}

bool TPaper::eventSelectDelete(TFlowImage*, Integer AIndex, bool AUndo) {
  if (!hasActiveMask()) return false;
  const Integer cur = FMaskMngr->getCurIndex();
  PMaskData old;
  // A deletion that fails (for memory too) changes nothing, and the history stays.
  try {
    if (!FMaskMngr->deleteMask(cur, old)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Stays false when AUndo is false as well as when the record could not be kept. In both cases
  // the whole history is dropped below.
  bool kept = false;
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slDelete, AIndex, cur);
    kept = pushSelectionUndo(*this, old, listRow(slDelete).undo, AIndex, cur,
                             activeMaskID(*FMaskMngr), 0);
  }
  if (!kept) disposeUndoAll();
  return true;
}

bool TPaper::eventSelectInvert(TFlowImage*, Integer AIndex, bool AUndo) {
  if (!hasActiveMask()) return false;
  TWaitCursor wait;
  const Integer cur = FMaskMngr->getCurIndex();
  PMaskData old;
  const bool ok = FMaskMngr->invertMaskEx(cur, old);
  if (ok && AUndo) {
    recordListEvent(eventRecorder.get(), slInvert, AIndex, cur);
    // A filled old means the entry was replaced and its predecessor must be kept. An empty one
    // means it was inverted in place, and a record without pixels will do, as inverting again
    // restores it.
    const udCmdName cn = old != nullptr ? listRow(slInvert).undo : udcnMaskInvert;
    pushSelectionUndo(*this, old, cn, AIndex, cur, activeMaskID(*FMaskMngr), 0);
  }
  FMaskMngr->updatePreview(FMaskMngr->getActiveMask());
  return ok;
}

// Other commands call this last with AUndo false, after pushing a record of their own, so the
// activation does not become a separate undo step.
bool TPaper::eventSelectActivate(TFlowImage*, Integer AIndex, Integer AMaskIndex, bool AUndo) {
  const Integer old = FMaskMngr->getCurIndex();
  // The index that took effect may differ from the one asked for. The event keeps the request, the
  // undo record keeps the result, and the return value tells whether they agree.
  const Integer now = FMaskMngr->setCurIndex(AMaskIndex);
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slActivate, AIndex, AMaskIndex);
    pushUndo(TUndoObject(), listRow(slActivate).undo, AIndex, now, activeMaskID(*FMaskMngr), old,
             TUndoObject());
  }
  return now == AMaskIndex;
}

bool TPaper::eventSelectName(TFlowImage*, Integer AIndex, Integer AMaskIndex,
                             const std::u16string& AName, bool AUndo) {
  if (AMaskIndex == -1) AMaskIndex = FMaskMngr->getCurIndex();
  CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  if (md == nullptr) return false;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventSelectName(AMaskIndex, AName);
    // The record keeps copies of both captions.
    const std::u16string old = md->Caption();
    // The captions travel as addresses in integer arguments. They hold only during the pushUndo
    // call, because old is gone at the end of this block; the record must therefore copy the text.
    const auto ptr = [](const std::u16string& s) {
      return static_cast<Int64>(reinterpret_cast<std::intptr_t>(s.c_str()));
    };
    // A rename goes ahead even when its record cannot be kept, but then the history is dropped.
    if (!pushUndo(TUndoObject(), listRow(slName).undo, AIndex, AMaskIndex, ptr(old), ptr(AName),
                  TUndoObject()))
      disposeUndoAll();
  }
  md->setCaption(AName);
  updateSelectWindow(-1);
  return true;
}

bool TPaper::eventSelectInsert(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo) {
  const Integer cur = FMaskMngr->getCurIndex();
  // By default the new entry goes right after the active one: with entry 2 active, at index 3.
  if (AMaskIndex == -1) AMaskIndex = cur + 1;
  const Integer at = FMaskMngr->insertMask(AMaskIndex);
  if (at < 0) return false;
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slInsert, AIndex, at);
    // The identifier names the new entry, and the packed pair holds its index and the one active
    // before.
    pushUndo(TUndoObject(), listRow(slInsert).undo, AIndex, at,
             FMaskMngr->getMask(at)->getUniqueID(), packMaskIndices(at, cur), TUndoObject());
  }
  eventSelectActivate(AFlow, AIndex, at, false);
  return true;
}

bool TPaper::eventSelectRemove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo) {
  // The last remaining entry is never removed, so the list keeps at least one.
  if (FMaskMngr->getMaskCount() <= 1) return false;
  const Integer old = FMaskMngr->getCurIndex();
  if (AMaskIndex == -1) AMaskIndex = old;
  PMaskData entry;
  if (!FMaskMngr->removeMask(AMaskIndex, entry)) return false;
  // Asked again after the removal, because the active index may have shifted; the record keeps
  // both values.
  const Integer now = FMaskMngr->getCurIndex();
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slRemove, AIndex, AMaskIndex);
    // Read while entry is still held here, before it is handed to pushSelectionUndo.
    const Integer id = entry->getUniqueID();
    pushSelectionUndo(*this, entry, listRow(slRemove).undo, AIndex, AMaskIndex, id,
                      packMaskIndices(now, old));
  }
  eventSelectActivate(AFlow, AIndex, now, false);
  return true;
}

bool TPaper::eventSelectDuplicate(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                  bool AUndo) {
  const Integer old = FMaskMngr->getCurIndex();
  if (AMaskIndex == -1) AMaskIndex = old;
  const Integer at = FMaskMngr->duplicateMask(AMaskIndex);
  if (at < 0) return false;
  if (AUndo) {
    // The event carries the copy's index, not the source's. The undo record has the same form as
    // an insertion's, since taking back either one removes the new entry.
    recordListEvent(eventRecorder.get(), slDuplicate, AIndex, at);
    pushUndo(TUndoObject(), listRow(slDuplicate).undo, AIndex, at,
             FMaskMngr->getMask(at)->getUniqueID(), packMaskIndices(at, old), TUndoObject());
  }
  eventSelectActivate(AFlow, AIndex, at, false);
  return true;
}

bool TPaper::eventSelectCutOutside(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                   bool AUndo) {
  if (AMaskIndex == -1) AMaskIndex = FMaskMngr->getCurIndex();
  PMaskData old;
  // On success old receives the entry as it was before the cut, which the undo record needs.
  if (!FMaskMngr->cutOutside(AMaskIndex, old)) return false;
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slCutOutside, AIndex, AMaskIndex);
    // The record names the entry that was cut (the active one once it is activated below).
    pushSelectionUndo(*this, old, listRow(slCutOutside).undo, AIndex, AMaskIndex,
                      FMaskMngr->getMask(AMaskIndex)->getUniqueID(), 0);
  }
  // The cut entry becomes the active one, whichever was active before.
  eventSelectActivate(AFlow, AIndex, AMaskIndex, false);
  return true;
}

bool TPaper::eventSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskDst, Integer AMaskSrc,
                             bool AUndo) {
  const Integer at = FMaskMngr->moveMask(AMaskDst, AMaskSrc);
  if (at < 0) return false;
  if (AUndo) {
    // The source goes in as the mask index and the destination as the first value; the undo record
    // keeps the same order.
    recordListEvent(eventRecorder.get(), slMove, AIndex, AMaskSrc, static_cast<Cardinal>(AMaskDst),
                    0);
    // The move is already done, so the identifier is read at the destination.
    pushUndo(TUndoObject(), listRow(slMove).undo, AIndex, AMaskSrc, AMaskDst,
             FMaskMngr->getMask(AMaskDst)->getUniqueID(), TUndoObject());
  }
  eventSelectActivate(AFlow, AIndex, at, false);
  return true;
}

// Merges entry ASrc into ADst in the way AMat tells, then makes ADst the active entry. The indices
// are passed on as given; -1 is not turned into the active entry here.
bool TPaper::eventSelectBind(TFlowImage* AFlow, Integer AIndex, Integer ADst, Integer ASrc,
                             eMaskAddType AMat, bool AUndo) {
  PMaskData old;
  {
    // The inner block ends the wait cursor before the recording and the activation begin.
    TWaitCursor wait;
    try {
      if (!FMaskMngr->bindMask(ADst, ASrc, old, AMat)) return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (AUndo) {
    recordListEvent(eventRecorder.get(), slBind, AIndex, ASrc, static_cast<Cardinal>(ADst),
                    static_cast<Cardinal>(AMat));
    // The destination and the way of merging take the two value places, so this record carries no
    // entry identifier, unlike the other records made through pushSelectionUndo.
    pushSelectionUndo(*this, old, listRow(slBind).undo, AIndex, ASrc, ADst, AMat);
  }
  eventSelectActivate(AFlow, AIndex, ADst, false);
  return true;
}

}  // namespace vg
