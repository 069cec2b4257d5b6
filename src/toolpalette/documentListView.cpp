/*
 * Ties a list view to the document of one drawing window and turns an in-place edit of a row's
 * name into a rename. bind sets the window and paper as a pair; Attach and Detach then reset the
 * last index and redraw, and only Attach fires the manager event. An edit runs from
 * openNameEditor, which notes the row, to NameEditBoxExit, which hands a changed text to the
 * subclass's commitName.
 */
#include "toolpalette/documentListView.h"

#include <QLineEdit>

#include "drawwindow/drawWindow.h"
#include "toolpalette/paneCommands.h"

namespace vg {

using namespace ui;

TDocumentListView::TDocumentListView(QWidget* parent) : TkXListView(parent) {}

TDocumentListView::~TDocumentListView() {
  FDrawWindow = nullptr;
  FPaper = nullptr;
}

void TDocumentListView::bind(TDrawWindow* AWindow) {
  FDrawWindow = AWindow;
  FPaper = AWindow != nullptr ? AWindow->Paper() : nullptr;
}

void TDocumentListView::Attach(TDrawWindow* AWindow) {
  bind(AWindow);
  if (FSupportCommand.Contains(lvcSelect)) {
    FLastIndex = GetSelectIndex();
  } else {
    FLastIndex = IsValidIndex(0) ? 0 : -1;
  }
  FStates += lvsNeedUpdate;
  DrawButton();
  UpdateDisplayPosition(true);
  DoChangeManager();
}

TDrawWindow* TDocumentListView::Detach() {
  TDrawWindow* w = FDrawWindow;
  bind(nullptr);
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  DrawButton();
  return w;
}

void TDocumentListView::DoChangeManager() {
  if (FOnChangeManager) FOnChangeManager(this);
}

bool TDocumentListView::canEdit() const {
  return FDrawWindow != nullptr && FPaper != nullptr && paneCanEdit(*FDrawWindow);
}

TListViewItemTypes TDocumentListView::GetItemType(Integer) const {
  if (canEdit()) return {};
  return {lviFixedIndex, lviFixedName, lviFixedValue};
}

bool TDocumentListView::openNameEditor(Integer AIndex, const TRect& ARect) {
  FNameEditIndex = AIndex;
  // The rectangle is relative to the item image, so the inner origin is added: x0 of 10 with an
  // inner origin of 2 puts the box at 12.
  FNameEditBox->setGeometry(ARect.x0 + FInnerRect.x0, ARect.y0 + FInnerRect.y0, ARect.x1 - ARect.x0,
                            ARect.y1 - ARect.y0);
  FNameEditBox->setText(GetItemName(AIndex));
  FNameEditBox->setModified(false);
  FNameEditBox->selectAll();
  FNameEditBox->show();
  FNameEditBox->setFocus();
  return true;
}

void TDocumentListView::NameEditBoxKeyPress(QObject* Sender, int& Key,
                                            Qt::KeyboardModifiers Shift) {
  // With the modified flag cleared, the exit skips commitName and the typed text is dropped.
  if (Key == Qt::Key_Escape) FNameEditBox->setModified(false);
  const bool closes = Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape;
  TkXListView::NameEditBoxKeyPress(Sender, Key, Shift);
  // Hiding the box does not always take its focus (a window without focus): close it here.
  if (closes) NameEditBoxExit(Sender);
}

void TDocumentListView::NameEditBoxExit(QObject* Sender) {
  const Integer index = FNameEditIndex;
  // Cleared before the rename, so a second exit, such as the loss of focus after Enter, finds -1
  // and renames nothing.
  FNameEditIndex = -1;
  if (index >= 0 && FNameEditBox->isModified() && FPaper != nullptr) {
    FNameEditBox->setModified(false);
    commitName(index, FNameEditBox->text());
  }
  TkXListView::NameEditBoxExit(Sender);
}

}  // namespace vg
