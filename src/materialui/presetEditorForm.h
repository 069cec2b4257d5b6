// TFormPresetEditor: the base of the modal preset editors (brushes and nibs, tones, gradients).
// The list of the presets sits on the left with a preview under it and the set file's path
// above it beside a drop-down menu button; each descendant fills the editing area on the
// right. Apply ("適用") writes the edits into the set and keeps the dialog open; Close
// ("閉じる") and Esc end it with result 1, the title bar's close box with 2.
#pragma once

#include <array>
#include <string>

#include "ui/baseForms.h"
#include "ui/listView.h"

class QAction;
class QMenu;

namespace vg::ui {

class TDropDownMenu;
class TPathLabel;

// The modal results: Apply keeps the dialog, Close and Esc answer 1, the close box 2.
inline constexpr int kPresetEditorClosed = 1;
inline constexpr int kPresetEditorCancelled = 2;

class TFormPresetEditor : public TDialogBaseForm {
 public:
  explicit TFormPresetEditor(QWidget* parent = nullptr);
  ~TFormPresetEditor() override;

  // BeginEdit, the modal loop, EndEdit; answers the modal result.
  int ShowModal();

  TkXListView* ListView() const { return CurrentListView(); }
  std::string Path() const { return CurrentPath(); }

  // Apply: commits a pending edit (the focus moves to the button), marks the path modified
  // and disables Apply. Descendants run it first and then write into the set.
  virtual void ApplyClick();
  // Enabling, visibility and checks of the set menu just before it opens.
  void PopupPopup();
  void MenuItemDuplicateClick();
  void MenuItemDeleteClick();
  void MenuDispClick(QAction* sender);
  // The wheel to the list; true when the list scrolled.
  bool FormMouseWheel(Qt::KeyboardModifiers shift, Integer delta, TPoint screenPos);

  QWidget* BoxListView = nullptr;
  QWidget* BoxPreview = nullptr;
  QWidget* EditArea = nullptr;
  TPathLabel* LblPath = nullptr;
  TDropDownMenu* Menu = nullptr;
  QMenu* Popup = nullptr;
  QAction *MenuItemDuplicate = nullptr, *MenuItemDelete = nullptr;
  // text, small icons, icons, large icons, small list, list, large list.
  std::array<QAction*, 7> MenuDisp{};
  QAction *MenuSetRevert = nullptr, *MenuSetAppend = nullptr, *MenuSetSave = nullptr,
          *MenuSetOpen = nullptr;

 protected:
  virtual void BeginEdit() {}
  virtual void EndEdit() {}
  virtual TkXListView* CurrentListView() const { return nullptr; }
  virtual void UpdatePathLabel() {}
  virtual std::string CurrentPath() const { return {}; }
  // The set menu's revert, append, save and open items.
  virtual void MenuSetClick(QAction* sender) { (void)sender; }

  // The list layout kept in the profile, shown at the start when the list supports it.
  static void RestoreListType(TkXListView& list, Integer stored);
  // The set file's path over the list, marked while the set has unsaved changes.
  void ShowSetPath(const std::string& path, bool modified);
  // The set menu over one set file: save it; or revert to its file, append or open one, after
  // which the list shows the set again (append keeps the scroll position, revert and open
  // select the first preset). Then the path label follows. Nothing without a set.
  template <class Set>
  void RunSetMenu(Set* set, TkXListView* list, QAction* sender) {
    if (set == nullptr) return;
    if (sender == MenuSetSave) {
      set->save();
    } else {
      const bool append = sender == MenuSetAppend;
      if (sender == MenuSetRevert) {
        set->load(set->LastPath(), false);
      } else {
        set->load(append);
      }
      if (list != nullptr) {
        if (append) {
          list->UpdateDisplayPosition(true);
        } else {
          list->SelectItem(0, true);
        }
      }
    }
    UpdatePathLabel();
  }

  // Places a list or a preview on its box and keeps it there as the form resizes.
  void PlaceOnListBox(TkXListView* list);
  void PlaceOnPreviewBox(QWidget* w);
  void SetPreviewHeight(Integer h);
  void layoutBoxes();

  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Integer FPreviewHeight = 96;
};

}  // namespace vg::ui
