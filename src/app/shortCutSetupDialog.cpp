/*
 * Edits a working copy of the shortcut table and gives it back only on OK. The tree chooses a
 * group, the list shows its bindings, and key presses in the list go to valueListEditorKeyDown,
 * which checks a combination and holds it in FSetKey, FShift, FCtrl and FAlt. FState and FErrType
 * say what is pending; CommitEdit reads them and writes to FShortCutMngrEdit. Handlers then clear
 * the state, rebuild the list and call UpdateButtons, in that order, because the buttons follow
 * from the state and the current row.
 */
#include "app/shortCutSetupDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/messageBoxes.h"
#include "platform/qt/qtAppFilter.h"
#include "ui/theme.h"

namespace vg::app {
namespace {

constexpr Integer kShortCutVkReturn = 13, kShortCutVkEscape = 27;
constexpr const char16_t* kStrShortCutInit = u"ショートカット設定を初期化しますか?";

QPushButton* shortCutButton(const char* name, const char16_t* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Buttons in a dialog are auto-default otherwise, and Enter, which commits a combination here,
  // could click one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TShortCutValueList::TShortCutValueList(TShortCutSetupForm& form, QWidget* parent)
    : QTableWidget(0, 2, parent), FForm(form) {}

// The form sees each key first. What it declines, such as an arrow key, goes on to the table,
// which then moves the current row as usual.
void TShortCutValueList::keyPressEvent(QKeyEvent* event) {
  // The table stores Windows virtual-key codes, so the Qt key is translated first; 16, 17 and 18
  // below are Shift, Ctrl and Alt.
  const Integer key = platform::qt::virtualKeyOf(event->key());
  const Qt::KeyboardModifiers m = event->modifiers();
  // A modifier's own press counts it as held.
  const bool shift = (m & Qt::ShiftModifier) != 0 || key == 16;
  const bool ctrl = (m & Qt::ControlModifier) != 0 || key == 17;
  const bool alt = (m & Qt::AltModifier) != 0 || key == 18;
  if (FForm.valueListEditorKeyDown(key, shift, ctrl, alt)) {
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

TShortCutSetupForm::TShortCutSetupForm(CShortCutMngr& table, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMainTable(table) {
  QFont font = this->font();
  if (ui::SetUIFont(font, 1)) setFont(font);
  setWindowTitle(QString::fromUtf16(u"ショートカットキー設定"));
  // From here on the dialog works on FShortCutMngrEdit; FMainTable is not written before
  // btnOkClick.
  FMainTable.makeViewList(FShortCutMngrEdit);
  FShortCutMngrEdit.shortCutPath = FMainTable.shortCutPath;

  TreeView = new QTreeWidget(this);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* menu = new QTreeWidgetItem(TreeView, {shortCutMainName(smMenu)});
  // Relies on the values from sbFile to sbHelp being consecutive. The first child is therefore
  // sbFile, the one selected at the end of the set-up.
  for (Integer sub = sbFile; sub <= sbHelp; ++sub)
    new QTreeWidgetItem(menu, {shortCutSubName(TShortCutSubType(sub))});
  new QTreeWidgetItem(TreeView, {shortCutMainName(smTool)});
  new QTreeWidgetItem(TreeView, {shortCutMainName(smEtc)});
  TreeView->expandAll();
  TreeView->setFixedWidth(150);

  valueListEditor = new TShortCutValueList(*this, this);
  valueListEditor->setObjectName(QStringLiteral("valueListEditor"));
  valueListEditor->setHorizontalHeaderLabels(
      {QString::fromUtf16(u"コマンド名"), QString::fromUtf16(u"現在の割り当て")});
  valueListEditor->setSelectionBehavior(QAbstractItemView::SelectRows);
  valueListEditor->setSelectionMode(QAbstractItemView::SingleSelection);
  // No in-place editing: a key pressed on a row is a shortcut to capture, not text for the cell.
  valueListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
  valueListEditor->verticalHeader()->hide();
  valueListEditor->verticalHeader()->setDefaultSectionSize(20);
  valueListEditor->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  valueListEditor->horizontalHeader()->setStretchLastSection(true);
  valueListEditor->setColumnWidth(0, 260);

  btnDecision = shortCutButton("btnDecision", u"編集の確定", this);
  btnCancel1 = shortCutButton("btnCancel1", u"編集の取り消し", this);
  btnAdd = shortCutButton("btnAdd", u"ショートカットキーの追加", this);
  btnDelete = shortCutButton("btnDelete", u"ショートカットーキーの削除", this);
  btnDup = shortCutButton("btnDup", u"重複先を削除して確定", this);
  btnInit = shortCutButton("btnInit", u"初期設定に戻す", this);
  btnImport = shortCutButton("btnImport", u"インポート", this);
  btnExport = shortCutButton("btnExport", u"エクスポート", this);
  btnOk = shortCutButton("btnOk", u"OK", this);
  btnCancel2 = shortCutButton("btnCancel2", u"キャンセル", this);
  btnDup->hide();
  lblMessage = new QLabel(this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  lblMessage->setMinimumHeight(64);
  lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblMessage->setFrameShape(QFrame::StyledPanel);

  auto* edits = new QHBoxLayout;
  for (QPushButton* b : {btnDecision, btnCancel1, btnAdd, btnDelete}) edits->addWidget(b);
  edits->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(valueListEditor, 1);
  right->addLayout(edits);
  auto* message = new QHBoxLayout;
  message->addWidget(lblMessage, 1);
  message->addWidget(btnDup, 0, Qt::AlignBottom);
  right->addLayout(message);
  auto* top = new QHBoxLayout;
  top->addWidget(TreeView);
  top->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  for (QPushButton* b : {btnInit, btnImport, btnExport}) bottom->addWidget(b);
  bottom->addStretch();
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel2);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(bottom);
  resize(780, 460);

  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { TreeViewChanging(node); });
  connect(valueListEditor, &QTableWidget::cellClicked, this, [this] { valueListEditorClick(); });
  connect(btnDecision, &QPushButton::clicked, this, [this] { btnDecisionClick(); });
  connect(btnCancel1, &QPushButton::clicked, this, [this] { btnCancel1Click(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnDup, &QPushButton::clicked, this, [this] { btnDupClick(); });
  connect(btnInit, &QPushButton::clicked, this, [this] { btnInitClick(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  // 2 tells Cancel from the 1 of OK; the working copy is dropped with the form.
  connect(btnCancel2, &QPushButton::clicked, this, [this] { done(2); });

  btnDecision->setEnabled(false);
  btnCancel1->setEnabled(false);
  btnAdd->setEnabled(false);
  btnDelete->setEnabled(false);
  {
    // Keeps TreeViewChanging from running during set-up. The list below is filled from the
    // starting FMainType and FSubType, which have to agree with the node selected here.
    const QSignalBlocker quiet(TreeView);
    TreeView->setCurrentItem(menu->child(0));
  }
  UpdateCommandList();
  selectRow(0);
  // Never smaller than it starts.
  setMinimumSize(size());
  ClearEditState();
  ClearModifiers();
  UpdateButtons();
}

void TShortCutSetupForm::setState(TShortCutState s, bool on) {
  // FState is a set of flags, so several can be on at once, such as stInsert with stDuplication.
  FState = on ? Byte(FState | s) : Byte(FState & ~s);
}

void TShortCutSetupForm::selectRow(int row) {
  // Callers may pass -1 or a row past the end; the current row then stays as it is.
  if (row < 0 || row >= valueListEditor->rowCount()) return;
  valueListEditor->setCurrentCell(row, 1);
}

// Finds the group by comparing the node's text with the group names, so the tree has to be built
// from the same name functions.
void TShortCutSetupForm::TreeViewChanging(QTreeWidgetItem* node) {
  if (node == nullptr) return;
  const QString text = node->text(0);
  for (Integer m = smMenu; m <= smEtc; ++m)
    if (text == shortCutMainName(TShortCutMainType(m))) FMainType = TShortCutMainType(m);
  // Stays in force when the text is no sub group's name: clicking the menu node itself shows the
  // commands of sbFile.
  FSubType = sbFile;
  for (Integer s = sbFile; s <= sbExchange; ++s) {
    if (text != shortCutSubName(TShortCutSubType(s))) continue;
    FSubType = TShortCutSubType(s);
    // A sub group also decides its main group: up to sbHelp it belongs to the menu, beyond that to
    // the tools.
    FMainType = s <= sbHelp ? smMenu : smTool;
    break;
  }
  UpdateCommandList();
  selectRow(0);
  ClearEditState();
  UpdateButtons();
}

void TShortCutSetupForm::UpdateCommandList() {
  // Read before the rows are removed, because emptying the table loses the current row.
  const int current = valueListEditor->currentRow();
  valueListEditor->setUpdatesEnabled(false);
  valueListEditor->setRowCount(0);
  Integer previous = -1;
  for (Integer i = 0; i < FShortCutMngrEdit.count(); ++i) {
    const CShortCutObj& o = *FShortCutMngrEdit.getObj(i);
    // The menu is listed one sub group at a time, the other main groups as a whole.
    const bool shown = FMainType == smMenu ? o.FMainType == smMenu && o.FSubType == FSubType
                                           : o.FMainType == FMainType;
    if (!shown) continue;
    const int row = valueListEditor->rowCount();
    valueListEditor->insertRow(row);
    // A command's name stands on its first row only. With two keys its rows read "name, key 1" and
    // "(empty), key 2"; GetRowCommandName and GetRowBindingIndex depend on this.
    const QString name = o.FCommand == previous ? QString() : FShortCutMngrEdit.getCommandString(i);
    valueListEditor->setItem(row, 0, new QTableWidgetItem(name));
    valueListEditor->setItem(row, 1, new QTableWidgetItem(CShortCutMngr::getKeyString(o)));
    previous = o.FCommand;
  }
  valueListEditor->setUpdatesEnabled(true);
  // The row is kept by number: with row 5 current and 4 rows left, row 3 is selected. An empty
  // list gives -1, which selectRow ignores.
  selectRow(current < 0 ? 0 : std::min(current, valueListEditor->rowCount() - 1));
}

QString TShortCutSetupForm::GetRowCommandName() const {
  // A further binding has an empty name, so the search goes up to the row that carries it.
  for (int row = valueListEditor->currentRow(); row >= 0; --row) {
    const QTableWidgetItem* item = valueListEditor->item(row, 0);
    if (item != nullptr && !item->text().isEmpty()) return item->text();
  }
  return {};
}

// Turns the current row into an index of the working copy: the command's first index plus the
// unnamed rows passed on the way up. Two rows below a name whose first index is 10, this gives 12.
// It needs a command's bindings to lie next to each other; -1 when no name or command is found.
Integer TShortCutSetupForm::GetRowBindingIndex() const {
  Integer k = 0;
  for (int row = valueListEditor->currentRow(); row >= 0; --row, ++k) {
    const QTableWidgetItem* item = valueListEditor->item(row, 0);
    if (item == nullptr || item->text().isEmpty()) continue;
    const Integer first = FShortCutMngrEdit.getIndexFromCommand(item->text(), FMainType, FSubType);
    return first < 0 ? -1 : first + k;
  }
  return -1;
}

// Changes what the cell shows, not the binding; rebuilding the list brings the stored text back.
void TShortCutSetupForm::setRowValue(const QString& text) {
  const int row = valueListEditor->currentRow();
  if (row < 0) return;
  if (QTableWidgetItem* item = valueListEditor->item(row, 1)) {
    item->setText(text);
  } else {
    valueListEditor->setItem(row, 1, new QTableWidgetItem(text));
  }
}

void TShortCutSetupForm::ShowMessageText(const QString& text) {
  QString shown = text;
  // The pair is replaced first, otherwise "\r\n" would become two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  lblMessage->setText(shown);
}

// Handles one key press on the current row and returns true when the key is used up. Ordinary keys
// are only captured, Enter stores the captured combination, and Escape gives it up. Arrow keys
// cancel the pending state and return false, so that the table can move.
bool TShortCutSetupForm::valueListEditorKeyDown(Integer key, bool shift, bool ctrl, bool alt) {
  lblMessage->clear();
  btnDup->hide();
  if (IsArrowKey(key)) {
    ClearEditState();
    UpdateButtons();
    return false;
  }
  const QString name = GetRowCommandName();
  const Integer index = GetRowBindingIndex();
  FPressShift = shift;
  FPressCtrl = ctrl;
  FPressAlt = alt;
  const Word command = Word(CShortCutMngr::getCommandFromName(name, FMainType, FSubType));
  const CShortCutObj candidate{FMainType, FSubType, command, Word(key), shift, ctrl, alt, false};
  Integer duplicate = 0;
  FErrType = FShortCutMngrEdit.checkError(candidate, index, !hasState(stInsert), duplicate);
  const QString text = CShortCutMngr::getShortCutText(key, shift, ctrl, alt);
  // The row's own combination pressed again is no error.
  if (FErrType == seSameGroup &&
      !CShortCutMngr::checkSameShortCut(text, FShortCutMngrEdit.getKeyString(index)))
    FErrType = seNone;

  QString message;
  if (FErrType != seNone) {
    // A rejected combination is still shown in the cell beside its message, except for seFixed,
    // where the cell keeps its text.
    if (FErrType != seFixed) setRowValue(text);
    message = FShortCutMngrEdit.getErrorString(key, shift, ctrl, alt, FErrType, duplicate);
  } else {
    // Enter must not overwrite the captured combination, since that is what it is about to store.
    if (key != kShortCutVkReturn) {
      FSetKey = Word(key);
      FShift = shift;
      FCtrl = ctrl;
      FAlt = alt;
      setRowValue(text);
    }
    if (key == kShortCutVkReturn) {
      // The check above judged Enter itself; this one judges the captured combination. A duplicate
      // may pass, while another error hands Enter back to the table with nothing stored.
      const CShortCutObj captured{FMainType, FSubType, command, FSetKey,
                                  FShift,    FCtrl,    FAlt,    false};
      Integer ignored = 0;
      const TShortCutErrorType e =
          FShortCutMngrEdit.checkError(captured, index, !hasState(stInsert), ignored);
      if (e != seNone && e != seDuplication) return false;
      // CommitEdit acts on a flag, so a row that is not being inserted has to be marked as edited
      // first.
      if (!hasState(stInsert)) setState(stEdit, true);
      FErrType = seNone;
      // Still set from the previous key press, because the flag is renewed only further down:
      // Enter after a reported duplicate means replace it.
      if (hasState(stDuplication)) {
        CommitReplacingDuplicates();
      } else {
        CommitEdit();
      }
      UpdateCommandList();
      ClearEditState();
      ClearModifiers();
      UpdateButtons();
    } else if (key == kShortCutVkEscape) {
      // Rebuilding from the working copy removes the captured text and a row added but not filled.
      // Returning true also keeps Escape from closing the dialog.
      UpdateCommandList();
      ClearEditState();
      ClearModifiers();
      UpdateButtons();
    } else {
      // The combination waits for Enter, btnDecision or OK before it reaches the working copy.
      setState(stEdit, true);
    }
  }
  if (FErrType == seDuplication) {
    FSetKey = Word(key);
    btnDup->show();
    // Remembers the duplicate for the next key press; FErrType stays seDuplication, which lets
    // UpdateButtons show btnDup.
    setState(stDuplication, true);
  } else {
    setState(stDuplication, false);
  }
  if (FErrType != seNone) ShowMessageText(message);
  UpdateButtons();
  return true;
}

void TShortCutSetupForm::CommitEdit() {
  // A duplicate may go on, as the caller decides about replacing it; other errors leave the
  // working copy untouched.
  if (FErrType != seNone && FErrType != seDuplication) return;
  const Integer index = GetRowBindingIndex();
  const Integer command =
      CShortCutMngr::getCommandFromName(GetRowCommandName(), FMainType, FSubType);
  // One call carries out one action, in the order delete, insert, edit, and clears its flag.
  // CommitReplacingDuplicates uses this: its first call deletes and its second inserts or edits.
  // With none of the flags set nothing happens.
  if (hasState(stDelete)) {
    bool keep = true;
    if (FMainType != smTool) {
      const CShortCutObj* first = FShortCutMngrEdit.getObj(
          FShortCutMngrEdit.getIndexOfSameKey(FSetKey, FShift, FCtrl, FAlt));
      // False only when the command found with this combination has several keys. A command with a
      // single key, a combination nobody holds and the tool group all give true.
      keep = first == nullptr || !FShortCutMngrEdit.existMultipleKeys(first->FCommand);
    }
    // With a duplicate pending the combination is removed wherever it occurs, otherwise only from
    // the current row's command.
    if (hasState(stDuplication)) {
      FShortCutMngrEdit.deleteSameKeys(FSetKey, FShift, FCtrl, FAlt, keep);
    } else if (const CShortCutObj* o = FShortCutMngrEdit.getObj(index)) {
      FShortCutMngrEdit.deleteKey(o->FCommand, FSetKey, FShift, FCtrl, FAlt, keep);
    }
    setState(stDelete, false);
  } else if (hasState(stInsert)) {
    // The index counts the empty row that btnAddClick put in: added below a command's first
    // binding at index 7, the new one gets 8.
    FShortCutMngrEdit.setData(index, FMainType, FSubType, command, FSetKey, FShift, FCtrl, FAlt,
                              false);
    ClearModifiers();
    setState(stInsert, false);
  } else if (hasState(stEdit)) {
    FShortCutMngrEdit.setKey(index, FSetKey, FShift, FCtrl, FAlt);
    ClearModifiers();
    setState(stEdit, false);
  }
}

void TShortCutSetupForm::CommitReplacingDuplicates() {
  // The combination leaves every binding that has it, then goes to this row.
  const Word key = FSetKey;
  const bool shift = FShift, ctrl = FCtrl, alt = FAlt;
  // stDelete outranks the pending insert or edit in CommitEdit, whose own flag stays set for the
  // second call.
  setState(stDelete, true);
  CommitEdit();
  FSetKey = key;
  FShift = shift;
  FCtrl = ctrl;
  FAlt = alt;
  if (!hasState(stInsert)) setState(stEdit, true);
  // The row's index is worked out again inside, so it is right even if the deletion moved the
  // bindings.
  CommitEdit();
  UpdateButtons();
  setState(stDuplication, false);
}

// Derives the buttons from FState, FErrType and the current cell. Everything but btnAdd is
// switched off first, so the early return has only that one left to handle.
void TShortCutSetupForm::UpdateButtons() {
  btnDecision->setEnabled(false);
  btnCancel1->setEnabled(false);
  btnDelete->setEnabled(false);
  btnDup->hide();
  if (valueListEditor->rowCount() == 0 || FErrType == seSameGroup) {
    btnAdd->setEnabled(false);
    return;
  }
  const QTableWidgetItem* value = valueListEditor->item(valueListEditor->currentRow(), 1);
  const bool k = value != nullptr && !value->text().isEmpty();
  const bool edit = hasState(stEdit);
  // Confirming and cancelling need a pending edit; adding and deleting need a row with a key and
  // no pending edit. The tool group never offers a second key.
  btnDecision->setEnabled(k && edit);
  btnCancel1->setEnabled(k && edit);
  btnAdd->setEnabled(FMainType != smTool && k && !edit && !hasState(stInsert));
  btnDelete->setEnabled(k && !edit);
  btnDup->setVisible(FErrType == seDuplication);
}

void TShortCutSetupForm::ClearModifiers() { FShift = FCtrl = FAlt = false; }

// Drops all pending flags at once, an unfinished insert included. The list is not rebuilt, so a
// captured text stays visible until UpdateCommandList runs.
void TShortCutSetupForm::ClearEditState() {
  FState = 0;
  FErrType = seNone;
  lblMessage->clear();
}

void TShortCutSetupForm::valueListEditorClick() {
  // btnAddClick is still building its row; clearing the state now would spoil the insert.
  if (hasState(stBtnAddClick)) return;
  // The tool list mixes sub groups, while the lookups by name use FSubType, so it is taken from
  // the clicked row.
  if (FMainType == smTool) {
    const CShortCutObj* o = FShortCutMngrEdit.getObj(GetRowBindingIndex());
    if (o == nullptr) return;
    FSubType = o->FSubType;
  }
  ClearEditState();
  // A click gives up a captured but uncommitted combination: the cells return to the stored
  // bindings.
  UpdateCommandList();
  UpdateButtons();
}

void TShortCutSetupForm::btnDecisionClick() {
  if (FErrType == seDuplication) {
    CommitReplacingDuplicates();
  } else {
    CommitEdit();
  }
  ClearEditState();
  UpdateCommandList();
  UpdateButtons();
  // The focus goes back to the list, otherwise the next key press would reach the button instead
  // of being captured.
  valueListEditor->setFocus();
}

void TShortCutSetupForm::btnCancel1Click() {
  // Nothing has to be undone in the working copy, since a pending edit is not written there before
  // a commit.
  ClearEditState();
  UpdateCommandList();
  UpdateButtons();
  valueListEditor->setFocus();
}

// Puts an empty row under the current one. Its empty name makes it a further binding of the
// command above, and the binding itself is created by the next commit.
void TShortCutSetupForm::btnAddClick() {
  setState(stBtnAddClick, true);
  valueListEditor->setFocus();
  const int row = valueListEditor->currentRow() + 1;
  valueListEditor->insertRow(row);
  valueListEditor->setItem(row, 0, new QTableWidgetItem(QString()));
  valueListEditor->setItem(row, 1, new QTableWidgetItem(QString()));
  selectRow(row);
  setState(stBtnAddClick, false);
  // Set last, once the row is selected, so that the next key press is checked as a new binding and
  // not as a change.
  setState(stInsert, true);
  UpdateButtons();
}

void TShortCutSetupForm::btnDeleteClick() {
  setState(stDelete, true);
  const int row = valueListEditor->currentRow();
  if (const CShortCutObj* o = FShortCutMngrEdit.getObj(GetRowBindingIndex());
      o != nullptr && o->FKey != 0) {
    // CommitEdit deletes the combination held in these fields, so they take the row's own. A row
    // without a key is passed over.
    FSetKey = o->FKey;
    FShift = o->FShift;
    FCtrl = o->FCtrl;
    FAlt = o->FAlt;
    CommitEdit();
    // An unnamed row followed by another command's row goes: the selection moves up to stay on
    // this command.
    const QTableWidgetItem* name = valueListEditor->item(row, 0);
    const QTableWidgetItem* next = valueListEditor->item(row + 1, 0);
    if (name != nullptr && name->text().isEmpty() && next != nullptr && !next->text().isEmpty())
      selectRow(row - 1);
  }
  ClearEditState();
  ClearModifiers();
  UpdateButtons();
  // Restores the selection by row number, which is why the row was corrected before this call.
  UpdateCommandList();
  UpdateButtons();
  valueListEditor->setFocus();
}

void TShortCutSetupForm::btnDupClick() {
  CommitReplacingDuplicates();
  ClearEditState();
  ClearModifiers();
  UpdateCommandList();
  UpdateButtons();
  valueListEditor->setFocus();
}

void TShortCutSetupForm::btnInitClick() {
  if (askConfirmation(QString::fromUtf16(kStrShortCutInit), mbYes | mbNo) != mrYes) return;
  // The defaults replace the working copy only, so Cancel still keeps the user's table.
  CShortCutMngr defaults;
  defaults.initShortCutAll();
  defaults.makeViewList(FShortCutMngrEdit);
  UpdateCommandList();
}

void TShortCutSetupForm::btnImportClick() {
  // Read into a separate table first: a failed or cancelled import leaves the working copy as it
  // was.
  CShortCutMngr imported;
  if (!FShortCutMngrEdit.doImport(imported)) return;
  imported.makeViewList(FShortCutMngrEdit);
  UpdateCommandList();
}

// Writes the working copy, so committed changes are exported even before OK; a combination still
// pending is not.
void TShortCutSetupForm::btnExportClick() { FShortCutMngrEdit.doExport(); }

void TShortCutSetupForm::btnOkClick() {
  // A combination captured but not yet confirmed is stored first, so OK does not lose it.
  CommitEdit();
  FMainTable.copyAll(FShortCutMngrEdit, true);
  done(1);
}

// Returns 1 for OK and 2 for Cancel; closing the window from its title bar gives 0, as for any
// rejected dialog. The table is changed only in the first case.
Integer ShowShortCutSetupDialog(CShortCutMngr& table) {
  TShortCutSetupForm form(table);
  return form.exec();
}

}  // namespace vg::app
