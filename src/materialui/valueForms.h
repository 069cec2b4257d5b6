// TFormValue: the small modal dialog of one number with its track bar ("数値入力"), the base of
// the program's value dialogs; TFormSplit: the number of parts a gradient segment is split into
// ("分割", 2 to 16).
#pragma once

#include "materialui/editorRows.h"
#include "ui/baseForms.h"

namespace vg::ui {

class TFormValue : public TDialogBaseForm {
 public:
  explicit TFormValue(QWidget* parent = nullptr);
  ~TFormValue() override;

  TEditorValueRow Value;
};

class TFormSplit : public TFormValue {
 public:
  explicit TFormSplit(QWidget* parent = nullptr);
};

// Asks for a number of parts, at most 16 and at most limit; on OK count is the value rounded
// and the answer true.
bool AskSplitCount(Integer& count, Integer limit);

}  // namespace vg::ui
