// TMaskListView: the mask pane's list of one drawing window's saved selections, the active one
// selected. A click activates a selection, Shift, Alt or Ctrl clicks combine the clicked one
// into the active one, a right press with a modifier offers the four combinations in a menu;
// renaming, reordering, duplicating and deleting go through the base's commands. Every change
// is a recorded, undoable document event.
#pragma once

#include <QPoint>

#include <functional>

#include "core/TrueCnvs.h"
#include "layers/maskMngr.h"
#include "toolpalette/documentListView.h"

class QAction;
class QMenu;

namespace vg {

class TDrawWindow;
class TPaper;
class CMaskData;

// Runs the combine menu at a screen point and answers the chosen action (nil: dismissed); by
// default QMenu::exec. Tests replace it to choose an entry.
using TMaskMenuRunner = std::function<QAction*(QMenu& menu, const QPoint& at)>;
TMaskMenuRunner SetMaskMenuRunner(TMaskMenuRunner runner);  // answers the one replaced

class TMaskListView : public TDocumentListView {
 public:
  using TDocumentListView::CanDropItem;
  using TDocumentListView::CanMoveItem;
  using TDocumentListView::DuplicateItem;

  explicit TMaskListView(QWidget* parent = nullptr);
  ~TMaskListView() override;

  // Binds the list; the document's selection previews are kept at the thumbnail size.
  void Attach(TDrawWindow* AWindow) override;
  Integer PreviewMax() const;
  CMaskData* GetItemRef(Integer AIndex) const;
  CMaskData* GetSelectItemRef() const;
  // The combine menu over the item at (X, Y) (control coordinates); true when a merge changed
  // the active selection.
  bool PopupMaskAddMenu(Integer X, Integer Y);

  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanAppendItem(const TkXListView* SrcView, Integer Src) const override;
  bool CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const override;
  bool CanDeleteItem(Integer Dst) const override;
  bool CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const override;
  void DrawPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       ui::TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  Integer GetAreaType(Integer X, Integer Y) const override;
  QString GetItemName(Integer AIndex) const override;
  void SetItemName(Integer AIndex, const QString& AName) override;
  sSize GetPreviewSize(Integer AIndex) const override;
  void SetItemSize(sSize ASize) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  bool MoveItem(Integer Dst, Integer Src, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool EditItemValue(Integer AIndex) override;
  Integer GetSelectIndex() const override;
  void SetSelectIndex(Integer Value) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void commitName(Integer AIndex, const QString& AName) override { SetItemName(AIndex, AName); }
  // The clicked selection merged into the active one (recorded); true when it changed.
  bool combine(Integer ASrc, eMaskAddType AMat);
  void antsChanged();

  bool FIgnoreAreaType = false;
  TMTC FPreview;  // the thumbnail composed at full weight
};

}  // namespace vg
