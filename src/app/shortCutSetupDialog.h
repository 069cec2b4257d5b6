// The keyboard shortcut dialog: a private copy of the main window's key table, shown group by
// group (menu sub groups, tools, others) as rows of command names and their keys. A key pressed
// on a row is checked against the copy at once; Enter (or "編集の確定") commits it, a key
// already used elsewhere may replace that binding, rows are added and deleted, the defaults,
// an imported file or an export reached from here. OK hands the copy back to the main window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "profile/shortCutMngr.h"

namespace vg::app {

enum TShortCutState : Byte {
  stEdit = 1,
  stEditting = 2,
  stInsert = 4,
  stDelete = 8,
  stDuplication = 16,
  stBtnAddClick = 32
};

class TShortCutSetupForm;

// The command list: key presses go to the form's capture, which decides what the list does.
class TShortCutValueList final : public QTableWidget {
 public:
  TShortCutValueList(TShortCutSetupForm& form, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  TShortCutSetupForm& FForm;
};

class TShortCutSetupForm final : public QDialog {
 public:
  explicit TShortCutSetupForm(CShortCutMngr& table, QWidget* parent = nullptr);

  // The capture of a key pressed on the list (virtual-key code and the modifiers held); true
  // when the key is swallowed, false when the list takes it (arrows, a refused Enter).
  bool valueListEditorKeyDown(Integer key, bool shift, bool ctrl, bool alt);
  void TreeViewChanging(QTreeWidgetItem* node);
  void valueListEditorClick();

  const CShortCutMngr& edited() const { return FShortCutMngrEdit; }
  TShortCutErrorType errorType() const { return FErrType; }
  Byte state() const { return FState; }

  QTreeWidget* TreeView;
  TShortCutValueList* valueListEditor;
  QPushButton* btnDecision;
  QPushButton* btnCancel1;
  QPushButton* btnAdd;
  QPushButton* btnDelete;
  QPushButton* btnDup;
  QPushButton* btnInit;
  QPushButton* btnImport;
  QPushButton* btnExport;
  QPushButton* btnOk;
  QPushButton* btnCancel2;
  QLabel* lblMessage;

 private:
  void UpdateCommandList();
  static bool IsArrowKey(Integer key) { return key >= 37 && key <= 40; }
  void CommitEdit();
  void CommitReplacingDuplicates();
  void UpdateButtons();
  void ClearModifiers();
  void ClearEditState();
  QString GetRowCommandName() const;
  Integer GetRowBindingIndex() const;
  void ShowMessageText(const QString& text);
  void setRowValue(const QString& text);
  void selectRow(int row);
  bool hasState(TShortCutState s) const { return (FState & s) != 0; }
  void setState(TShortCutState s, bool on);

  void btnDecisionClick();
  void btnCancel1Click();
  void btnAddClick();
  void btnDeleteClick();
  void btnDupClick();
  void btnInitClick();
  void btnImportClick();
  void btnExportClick();
  void btnOkClick();

  CShortCutMngr& FMainTable;
  CShortCutMngr FShortCutMngrEdit;
  Word FSetKey = 0;
  bool FShift = false, FCtrl = false, FAlt = false;
  bool FPressShift = false, FPressCtrl = false, FPressAlt = false;
  TShortCutMainType FMainType = smMenu;
  TShortCutSubType FSubType = sbFile;
  TShortCutErrorType FErrType = seNone;
  Byte FState = 0;
};

// Runs the dialog on the main window's table: 1 on OK (the table then holds the edit), 2 on
// Cancel.
Integer ShowShortCutSetupDialog(CShortCutMngr& table);

}  // namespace vg::app
