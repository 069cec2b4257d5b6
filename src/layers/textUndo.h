// The undo of in-place text editing, apart from the document's undo: every insertion,
// deletion and attribute change of characters is kept as a group of copied entries, and undo
// and redo replay the groups on the editor's list, telling the editor where the caret goes and
// what to select. Consecutive keystrokes of one kind merge into one group, so one undo takes
// back a typed word or a run of deletions; the two halves of typing over a selection (the
// deletion and the insertion, both pushed as utAddWithSelect) are undone and redone together.
#pragma once

#include <memory>
#include <vector>

#include "core/types.h"
#include "layers/fontList.h"

namespace vg {

// Compared by ordinal; the attribute changes are etChangeFont..etChangeAlign.
enum TEditType : Byte {
  etAdd,
  etAddFromIme,
  etBackSpace,
  etDelete,
  etChangeFont,
  etChangeCharset,
  etChangeSize,
  etChangeKerning,
  etChangeLeading,
  etChangeBold,
  etChangeItalic,
  etChangeColor,
  etChangeVert,
  etChangeAlign,
  etSetDialogInfo,
  etImeEndComposition,
  etNone,
};

enum TTextUndoType : Byte { utNormal, utAddWithSelect };

// One group. What the entries and indices hold depends on the edit type:
// - etAdd: the inserted characters in order, FStartIndex..FEndIndex;
// - etBackSpace: the deleted characters, each left of the one before; FStartIndex is the first
//   (highest) index, FEndIndex the last (lowest);
// - etDelete: the deleted characters in order, all taken from FStartIndex = FEndIndex;
// - attribute changes: characters FStartIndex..FEndIndex before the change, with the list's
//   alignment and direction before it.
struct TTextUndoDataList {
  // etAdd and etAddFromIme are kept as etAdd, etBackSpace..etChangeAlign as they are, the
  // rest as etNone.
  void setEditType(TEditType t);
  Integer count() const { return static_cast<Integer>(items.size()); }

  TEditType FEditType = etNone;
  TTextUndoType FUndoType = utNormal;
  Integer FStartIndex = 0;
  Integer FEndIndex = 0;
  TTextAlignType FAlign = taLeft;
  bool FVert = false;
  std::vector<std::unique_ptr<TEditTextData>> items;
};

// Newest group last.
using TTextUndoList = std::vector<std::unique_ptr<TTextUndoDataList>>;

class TTextUndoMngr {
 public:
  // The single-entry push keeps at most this many undo groups, dropping the oldest.
  static constexpr Integer kMaxGroups = 1000;

  // Records one character (a copy is taken). Empties the redo list first, also when the push
  // is refused (an edit type after etChangeAlign: false, nothing else changed). Merges with
  // the newest group when the edit type repeats at the next index of its kind.
  bool pushUndo(const TEditTextData& entry, Integer caret, TEditType t, TTextUndoType u);
  // Records an attribute change of characters s..e (both inside the list, t an attribute
  // change; false otherwise, nothing changed). A repeat of the same change on the same range
  // records nothing, so the group keeps the state from before the first. Neither empties the
  // redo list nor counts towards the group limit.
  bool pushUndo(const TFontList& L, Integer s, Integer e, TEditType t);
  // Takes back the newest group (and the selection's other half) on L; the group moves to the
  // redo list. caret and the selection (-1 for none) are set for the editor. True with
  // nothing done when there is no group; a group whose indices no longer fit L is dropped
  // and the answer is false, L and the out values untouched.
  bool Undo(TFontList& L, Integer& caret, Integer& selStart, Integer& selEnd);
  // The mirror image on the redo list.
  bool Redo(TFontList& L, Integer& caret, Integer& selStart, Integer& selEnd);
  // etNone makes the next push start a new group.
  void setOldEditType(TEditType t) { FOldEditType = t; }
  TEditType oldEditType() const { return FOldEditType; }
  Integer getUndoCount() const { return static_cast<Integer>(FUndoList.size()); }
  Integer getRedoCount() const { return static_cast<Integer>(FRedoList.size()); }
  const TTextUndoList& undoList() const { return FUndoList; }
  const TTextUndoList& redoList() const { return FRedoList; }

 private:
  TTextUndoList FUndoList;
  TTextUndoList FRedoList;
  TEditType FOldEditType = etNone;
};

}  // namespace vg
