// TFormPresetFile: two preset set files of one kind side by side (brushes, nibs, swatches,
// gradients or screen tones, chosen in a page list), each pane with its list, a preview of its
// selected item, the set's path and a menu. Items are dragged from one pane to the other (a
// copy) or within a pane (a move); the menu duplicates and deletes items, switches the layout
// and loads, appends, reverts and saves whole sets. The dialog works on ten sets of its own,
// never on the palette's: the left pane of each kind starts with the user's default set, the
// right one empty. Nothing is written but through "Save"; closing drops unsaved changes.
#pragma once

#include <QListWidget>

#include <array>
#include <string>

#include "brush/paintParam.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "ui/baseForms.h"
#include "ui/listView.h"

class QAction;
class QMenu;

namespace vg::ui {
class TDropDownMenu;
class TPathLabel;
class TPresetPreview;
}  // namespace vg::ui

namespace vg::app {

// The kinds, in the order of the page list.
enum TPresetType : Byte { ptPenMtd, ptPenNib, ptSwatch, ptGrad, ptTone, ptNone = 255 };

class TFormPresetFile final : public ui::TDialogBaseForm {
 public:
  explicit TFormPresetFile(QWidget* parent = nullptr);
  ~TFormPresetFile() override;

  TPresetType PresetType() const { return FType; }
  // Shows the kind in both panes: new lists and previews on the kind's sets, each pane in its
  // remembered layout (an icon layout the kind's list cannot show falls back to a list one).
  // Nothing when the kind is shown already.
  void SelectPresetType(TPresetType t);
  void LstPageClick(int index);
  // Before the menu opens: the pane whose button is down becomes FLastMenu, and the items
  // follow its list and set.
  void PopupPopup();
  void MenuClick(QAction* item);
  // The wheel scrolls the preset list under the pointer; true when it scrolled.
  bool FormMouseWheel(Qt::KeyboardModifiers shift, Integer delta, TPoint screenPos);
  // The pane a list belongs to: 0 left, 1 right, -1 neither.
  Integer PaneOf(const ui::TkXListView* list) const;
  // The set file of the pane's current set (its last loaded or saved path).
  std::string GetListFilePath(Integer pane) const;
  ui::TListViewType LastListType(Integer pane) const { return FLastListTypes[pane]; }
  ui::TkXListView* LastMenu() const { return FLastMenu; }

  ui::TkXListView* ListViewL = nullptr;
  ui::TkXListView* ListViewR = nullptr;
  ui::TPresetPreview* PreviewL = nullptr;
  ui::TPresetPreview* PreviewR = nullptr;
  ui::TPathLabel* LblPathL;
  ui::TPathLabel* LblPathR;
  ui::TDropDownMenu* MenuL;
  ui::TDropDownMenu* MenuR;
  QWidget* BoxListViewL;
  QWidget* BoxPreviewL;
  QWidget* BoxListViewR;
  QWidget* BoxPreviewR;
  QListWidget* LstPage;
  QMenu* Popup;
  QAction* MenuItemDuplicate;
  QAction* MenuItemDelete;
  // text, small icons, icons, large icons, small list, list, large list.
  std::array<QAction*, 7> MenuDisp{};
  QAction* MenuSetRevert;
  QAction* MenuSetAppend;
  QAction* MenuSetSave;
  QAction* MenuSetOpen;

  // The ten sets, left and right of each kind.
  CPenMethodMngr PenMtdMngrL, PenMtdMngrR;
  CPenShapeMngr PenNibMngrL, PenNibMngrR;
  TSwatchMngr SwatchMngrL, SwatchMngrR;
  CGradMngr GradMngrL, GradMngrR;
  CToneMngr ToneMngrL, ToneMngrR;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CreateListViews();
  bool DestroyListViews();
  bool CreatePreviews();
  bool DestroyPreviews();
  void PlaceListView(ui::TkXListView* list, QWidget* box);
  void PlacePreview(ui::TPresetPreview* preview, QWidget* box);
  // Both panes: previews and path labels.
  void ListChange();
  void UpdatePanePreview(Integer pane);
  void UpdatePathLabels();
  // Calls f with the set of the shown kind in the given pane (0 left, 1 right); nothing
  // without a kind.
  template <class Self, class F>
  static void ForPaneSet(Self& self, Integer pane, F&& f);
  void UpdatePopupItems(ui::TkXListView* list);
  void ExecuteMenuCommand(ui::TkXListView* list, QAction* item);
  ui::TkXListView* newListView(Integer pane);
  ui::TPresetPreview* newPreview();
  void layoutPanes();

  TPresetType FType = ptNone;
  ui::TkXListView* FLastMenu = nullptr;
  std::array<ui::TListViewType, 2> FLastListTypes{ui::lvListS, ui::lvListS};
  // What each pane's preview shows of a brush or a nib (the previews keep references).
  TPaintParam FBrushParamL{pmPencil6}, FBrushParamR{pmPencil6};
  TPaintParam FNibParamL{pmPencil5}, FNibParamR{pmPencil5};
};

// Shows the dialog modally; true when it could be made.
bool ShowPresetFileDialog();

}  // namespace vg::app
