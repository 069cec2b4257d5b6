/*
 * Builds and runs the frame the preset editors share, while descendants supply the list, the path
 * and the set commands through virtual calls. ShowModal brackets the modal loop with BeginEdit and
 * EndEdit and filters the application's events meanwhile, so that wheel turns reach the list. The
 * menu handlers ask CurrentListView afresh on each call and keep no pointer, so a descendant may
 * switch lists or have none. layoutBoxes positions the controls and knows the widgets placed on a
 * box by their geometry alone.
 */
#include "materialui/presetEditorForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QWheelEvent>

#include <iterator>

#include "materialui/presetMenuRows.h"
#include "ui/dropDownMenu.h"
#include "ui/pathLabel.h"

namespace vg::ui {
namespace {

// The menu owns the action, so the form's pointers to it are never deleted. The caption is decoded
// as UTF-8 because it holds Japanese text.
QAction* addItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

}  // namespace

TFormPresetEditor::TFormPresetEditor(QWidget* parent) : TDialogBaseForm(parent) {
  resize(640, 470);
  BoxListView = new QWidget(this);
  BoxListView->setObjectName(QStringLiteral("BoxListView"));
  BoxPreview = new QWidget(this);
  BoxPreview->setObjectName(QStringLiteral("BoxPreview"));
  EditArea = new QWidget(this);
  EditArea->setObjectName(QStringLiteral("EditArea"));
  LblPath = new TPathLabel(this);
  LblPath->setObjectName(QStringLiteral("LblPath"));
  Menu = new TDropDownMenu(this);
  Menu->setObjectName(QStringLiteral("Menu"));
  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("Popup"));
  MenuItemDuplicate = addItem(Popup, "MenuItemDuplicate", "アイテムを複製(&D)");
  MenuItemDelete = addItem(Popup, "MenuItemDelete", "アイテムを削除(&R)");
  Popup->addSeparator();
  // The index ties MenuDisp to kPresetDispRows here and in the handlers. The table needs exactly
  // MenuDisp's seven rows: more would write past the array, fewer would leave null actions for the
  // connect loop below.
  for (size_t i = 0; i < std::size(kPresetDispRows); ++i) {
    MenuDisp[i] = addItem(Popup, kPresetDispRows[i].name, kPresetDispRows[i].caption);
    MenuDisp[i]->setCheckable(true);
  }
  Popup->addSeparator();
  MenuSetRevert = addItem(Popup, "MenuSetRevert", "セットを復帰(&V)...");
  MenuSetAppend = addItem(Popup, "MenuSetAppend", "セットを追加(&A)...");
  MenuSetSave = addItem(Popup, "MenuSetSave", "セットを保存(&S)...");
  MenuSetOpen = addItem(Popup, "MenuSetOpen", "セットの置き換え(&O)...");
  Menu->SetPopupMenu(Popup);
  connect(Popup, &QMenu::aboutToShow, this, [this] { PopupPopup(); });
  connect(MenuItemDuplicate, &QAction::triggered, this, [this] { MenuItemDuplicateClick(); });
  connect(MenuItemDelete, &QAction::triggered, this, [this] { MenuItemDeleteClick(); });
  for (QAction* a : MenuDisp) {
    connect(a, &QAction::triggered, this, [this, a] { MenuDispClick(a); });
  }
  for (QAction* a : {MenuSetRevert, MenuSetAppend, MenuSetSave, MenuSetOpen}) {
    connect(a, &QAction::triggered, this, [this, a] { MenuSetClick(a); });
  }

  // Apply keeps the dialog open; Close answers 1.
  ButtonOK->disconnect(this);
  // Disconnecting both buttons from this form leaves the lambdas connected below as its sole
  // response to a click.
  ButtonCancel->disconnect(this);
  ButtonOK->setText(QString::fromUtf8("適用(&A)"));
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  // Push buttons in a QDialog are auto-default, so without these calls Enter in an edit field
  // could press Apply or Close.
  ButtonOK->setDefault(false);
  ButtonOK->setAutoDefault(false);
  ButtonOK->setEnabled(false);
  ButtonCancel->setText(QString::fromUtf8("閉じる(&C)"));
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setAutoDefault(false);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(kPresetEditorClosed); });
  layoutBoxes();
}

TFormPresetEditor::~TFormPresetEditor() { qApp->removeEventFilter(this); }

int TFormPresetEditor::ShowModal() {
  // EndEdit runs after the loop whatever the result, so a descendant that must tell Close from the
  // close box has to look at the result.
  BeginEdit();
  // The form previews the wheel of its controls.
  qApp->installEventFilter(this);
  const int result = exec();
  qApp->removeEventFilter(this);
  EndEdit();
  return result;
}

void TFormPresetEditor::ApplyClick() {
  // The focused control gets its focus-out (a numeric edit commits there) first.
  ButtonOK->setFocus(Qt::OtherFocusReason);
  // Delivers what the focus change posted before Apply is disabled; otherwise those events would
  // be handled after this method had returned.
  QApplication::sendPostedEvents();
  LblPath->SetModified(true);
  ButtonOK->setEnabled(false);
}

// Esc arrives here; QDialog's own version would answer 0 instead of the Close result.
void TFormPresetEditor::reject() { done(kPresetEditorClosed); }

// Does not pass the event to QDialog, whose handler would call reject and so answer 1 instead of
// 2. A form already hidden keeps the result it has.
void TFormPresetEditor::closeEvent(QCloseEvent* event) {
  // The title bar's close box.
  if (isVisible()) done(kPresetEditorCancelled);
  event->accept();
}

void TFormPresetEditor::RestoreListType(TkXListView& list, Integer stored) {
  // The range is checked before the cast; an out-of-range or unsupported value leaves the list's
  // layout as it is.
  if (stored < 0 || stored >= kListViewTypeCount) return;
  const auto type = TListViewType(stored);
  if (list.SupportType().Contains(type)) list.SetListType(type);
}

void TFormPresetEditor::ShowSetPath(const std::string& path, bool modified) {
  LblPath->SetPath(QString::fromStdString(path));
  LblPath->SetModified(modified);
}

void TFormPresetEditor::PopupPopup() {
  // Without a list the selection is -1 and the null tests below short-circuit, which disables both
  // item commands and hides the layout rows.
  TkXListView* list = CurrentListView();
  const Integer sel = list != nullptr ? list->SelectIndex() : -1;
  MenuItemDuplicate->setEnabled(list != nullptr &&
                                list->CanDuplicateItem(list->ItemCount(), list, sel));
  MenuItemDelete->setEnabled(list != nullptr && list->CanDeleteItem(sel));
  for (size_t i = 0; i < std::size(kPresetDispRows); ++i) {
    const bool supported = list != nullptr && list->SupportType().Contains(kPresetDispRows[i].type);
    MenuDisp[i]->setVisible(supported);
    MenuDisp[i]->setChecked(list != nullptr && list->ListType() == kPresetDispRows[i].type);
  }
  const std::string path = CurrentPath();
  // Reverting needs a file that still exists on disk and unsaved changes to discard.
  MenuSetRevert->setEnabled(!path.empty() && QFileInfo::exists(QString::fromStdString(path)) &&
                            list != nullptr && list->GetModified());
  for (QAction* a : {MenuSetAppend, MenuSetSave, MenuSetOpen}) a->setEnabled(true);
}

void TFormPresetEditor::MenuItemDuplicateClick() {
  TkXListView* list = CurrentListView();
  if (list == nullptr) return;
  // The target is the row past the last, as tested in PopupPopup: with 5 rows and row 2 selected,
  // row 2 is duplicated to row 5.
  const Integer sel = list->SelectIndex(), end = list->ItemCount();
  if (list->CanDuplicateItem(end, list, sel)) list->DuplicateItem(list, end, sel, true);
}

void TFormPresetEditor::MenuItemDeleteClick() {
  TkXListView* list = CurrentListView();
  if (list == nullptr) return;
  const Integer sel = list->SelectIndex();
  if (list->CanDeleteItem(sel)) list->DeleteItem(sel, true);
}

// A click toggles the action's own check mark, but PopupPopup sets the marks again from the list's
// layout at the next opening, so no exclusive group is needed.
void TFormPresetEditor::MenuDispClick(QAction* sender) {
  TkXListView* list = CurrentListView();
  for (size_t i = 0; i < std::size(kPresetDispRows); ++i) {
    if (sender != MenuDisp[i]) continue;
    if (list != nullptr && list->SupportType().Contains(kPresetDispRows[i].type)) {
      list->SetListType(kPresetDispRows[i].type);
    }
  }
}

bool TFormPresetEditor::FormMouseWheel(Qt::KeyboardModifiers shift, Integer delta,
                                       TPoint screenPos) {
  TkXListView* list = CurrentListView();
  if (list == nullptr) return false;
  return list->Scroll(shift, delta, screenPos);
}

bool TFormPresetEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // The filter sits on the application and sees every window's events, so wheels outside this
    // form fall through to the base class.
    if (w->window() == this && CurrentListView() != nullptr) {
      auto* we = static_cast<QWheelEvent*>(event);
      const QPoint g = we->globalPosition().toPoint();
      // Handled when the list scrolled (the pointer is over it); else the control takes it.
      return FormMouseWheel(we->modifiers(), we->angleDelta().y(), TPoint{g.x(), g.y()});
    }
  }
  return TDialogBaseForm::eventFilter(watched, event);
}

void TFormPresetEditor::PlaceOnListBox(TkXListView* list) {
  // Reparenting comes first because the box's geometry is in this form's coordinates; setParent
  // also hides the widget, hence the show at the end. Matching the box exactly is what lets
  // layoutBoxes move the list later.
  list->setParent(this);
  const QRect r = BoxListView->geometry();
  list->SetBounds(r.x(), r.y(), r.width(), r.height());
  list->show();
}

void TFormPresetEditor::PlaceOnPreviewBox(QWidget* w) {
  w->setParent(this);
  w->setGeometry(BoxPreview->geometry());
  w->show();
}

void TFormPresetEditor::SetPreviewHeight(Integer h) {
  FPreviewHeight = h;
  layoutBoxes();
}

void TFormPresetEditor::layoutBoxes() {
  const int w = width(), h = height();
  const int left = 8, listW = 200, bottom = h - 40;
  LblPath->setGeometry(left, 8, listW - 24, 20);
  Menu->setGeometry(left + listW - 20, 8, 20, 20);
  // Read before the boxes move, since the loop below finds the placed widgets by comparing them
  // with these old rectangles.
  const QRect oldList = BoxListView->geometry(), oldPreview = BoxPreview->geometry();
  // At 640 by 470 with a preview height of 96, bottom is 430, the list box is 294 high from y 32
  // to 326, and the preview starts at 334, leaving a gap of 8.
  const QRect list(left, 32, listW, bottom - FPreviewHeight - 8 - 32);
  const QRect preview(left, bottom - FPreviewHeight, listW, FPreviewHeight);
  BoxListView->setGeometry(list);
  BoxPreview->setGeometry(preview);
  // The boxes are mere placeholders and must stay beneath the widgets that share their rectangles.
  BoxListView->lower();
  BoxPreview->lower();
  EditArea->setGeometry(left + listW + 8, 8, w - (left + listW + 8) - 8, bottom - 8);
  ButtonOK->setGeometry(w - 192, h - 32, 88, 24);
  ButtonCancel->setGeometry(w - 96, h - 32, 88, 24);
  // The list and preview placed on the boxes follow them.
  for (QObject* o : children()) {
    // A child that no longer matches a box's old rectangle exactly is left where it is. Windows
    // such as the popup menu are skipped because their geometry is in screen coordinates.
    auto* c = qobject_cast<QWidget*>(o);
    if (c == nullptr || c == BoxListView || c == BoxPreview || c->isWindow()) continue;
    if (c->geometry() == oldList && oldList.isValid()) {
      if (auto* l = dynamic_cast<TkXListView*>(c)) {
        l->SetBounds(list.x(), list.y(), list.width(), list.height());
      } else {
        c->setGeometry(list);
      }
    }
    if (c->geometry() == oldPreview && oldPreview.isValid()) c->setGeometry(preview);
  }
}

void TFormPresetEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutBoxes();
}

}  // namespace vg::ui
