// TDocumentListView: the base of the lists bound to one drawing window's document (layers,
// saved selections, rulers). It holds the window and its document between Attach and Detach,
// fixes every row while the window refuses edit commands, and fires OnChangeManager when it is
// bound to another window.
#pragma once

#include "ui/listView.h"

namespace vg {

class TDrawWindow;
class TPaper;

class TDocumentListView : public ui::TkXListView {
 public:
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  explicit TDocumentListView(QWidget* parent = nullptr);
  ~TDocumentListView() override;

  // Binds the list to the window's document (nil: unbound); the last index becomes the
  // selection (or the first row without lvcSelect). Detach answers the window it was bound to.
  virtual void Attach(TDrawWindow* AWindow);
  virtual TDrawWindow* Detach();
  TDrawWindow* DrawWindow() const { return FDrawWindow; }
  TPaper* Paper() const { return FPaper; }
  void SetOnChangeManager(ui::TNotifyEvent e) { FOnChangeManager = std::move(e); }
  void DoChangeManager();

  // No flags while the window accepts edit commands; otherwise fixed index, name and value.
  ui::TListViewItemTypes GetItemType(Integer AIndex) const override;
  void SetItemCount(Integer) override {}
  // Rows are never made from the list.
  bool CreateItem(bool) override { return false; }
  bool CreateItem(CPenShapeObj*, bool) override { return false; }

  // The in-place name editor: Esc closes it unchanged, Enter or leaving it renames once.
  void NameEditBoxKeyPress(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;
  void NameEditBoxExit(QObject* Sender) override;

 protected:
  // Opens the name editor over ARect (item-image coordinates) for the item; true when open.
  bool openNameEditor(Integer AIndex, const TRect& ARect);
  // Renames the item after the editor closed with a changed text (bound only).
  virtual void commitName(Integer AIndex, const QString& AName) = 0;
  // Bound and the window accepts edit commands.
  bool canEdit() const;
  // The binding without the redraw that follows it.
  void bind(TDrawWindow* AWindow);

  TDrawWindow* FDrawWindow = nullptr;
  TPaper* FPaper = nullptr;
  ui::TNotifyEvent FOnChangeManager;
};

}  // namespace vg
