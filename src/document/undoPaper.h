// CUndoPaper: what the document's undo manager needs of its document beyond the layer list:
// the rulers, the saved selections, the paper colour, the selection state and the paper size. The
// document implements it; the manager is created with it.
#pragma once

#include <string_view>

#include "core/types.h"
#include "document/undoObject.h"

namespace vg {

// Warnings of the document's undo steps.
inline constexpr std::u16string_view kEventStateFixedText = u"イベント状態の問題を修正しました";
inline constexpr std::u16string_view kEventStateProblemText = u"イベント記録に問題が検出されました";
inline constexpr std::u16string_view kUndoCountFailedText = u"アンドゥ回数の変更に失敗しました";
inline constexpr std::u16string_view kUndoEventFailedText = u"failed to undo event!";
inline constexpr std::u16string_view kRedoEventFailedText = u"failed to redo event!";

class CUndoRulerList;
class CMaskMngr;

class CUndoPaper {
 public:
  virtual ~CUndoPaper() = default;

  // Nil when the document keeps no rulers.
  virtual CUndoRulerList* undoRulerList() = 0;
  // Puts rulers (a whole ruler list kept by a record) in place of the document's and answers
  // the one it replaced.
  virtual TUndoObject replaceRulerList(TUndoObject rulers) = 0;
  virtual Cardinal canvasColor() const = 0;
  // Sets the paper colour without an event or undo step.
  virtual void setCanvasColor(Cardinal color) = 0;
  // The selection outline shown, and the selection limiting edits; set without event or undo.
  virtual bool selectionVisible() const = 0;
  virtual bool selectionEnabled() const = 0;
  virtual void setSelectionVisible(bool v) = 0;
  virtual void setSelectionEnabled(bool v) = 0;
  virtual sSize paperSize() const = 0;
  // The saved selections; nil when the document keeps none.
  virtual CMaskMngr* undoMaskMngr() = 0;
};

}  // namespace vg
