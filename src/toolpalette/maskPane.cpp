// The mask pane: the attached window's saved selections in the mask list, the new and delete
// buttons (through the main window's actions) with the list's drops on them, and the list
// layout items of the pane's menu.
#include <QAction>
#include <QMenu>

#include "drawwindow/drawWindow.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/paneCommands.h"
#include "toolpalette/paneDrops.h"
#include "toolpalette/toolForm.h"
#include "ui/imageButtons.h"

namespace vg {

namespace {

// The menu's list layout items.
constexpr std::pair<const char*, ui::TListViewType> kMaskDisplayItems[] = {
    {"MenuMaskDispText", ui::lvText},   {"MenuMaskDispIconS", ui::lvIconS},
    {"MenuMaskDispIconM", ui::lvIconM}, {"MenuMaskDispIconL", ui::lvIconL},
    {"MenuMaskDispListS", ui::lvListS}, {"MenuMaskDispListM", ui::lvListM},
    {"MenuMaskDispListL", ui::lvListL}};

// The window and the states the mask pane's rules name.
struct SMaskPaneFlags {
  bool W = false, E = false, P = false, busy = false;
  Integer masks = 0;
};

// Without a window whose paper is ready, all flags stay false and the count 0, so rules built on W
// or E refuse without testing the window again.
SMaskPaneFlags maskPaneFlags(TDrawWindow* w) {
  SMaskPaneFlags f;
  if (w == nullptr || w->Paper() == nullptr || !w->Paper()->Ready()) return f;
  const TPaper& p = *w->Paper();
  f.W = true;
  f.E = paneCanEdit(*w);
  f.P = w->m_eventPlaying;
  // A free transform in progress, an open custom text editor, and a file being loaded or saved
  // each count as busy.
  f.busy = p.FreeTransformer() != nullptr || p.HasCustomTextEditor() || w->FLoadingFromFile ||
           w->FSavingToFile;
  f.masks = p.getMaskCount();
  return f;
}

}  // namespace

void TToolForm::wireMaskPane(TkXDockView*) {
  FLstMask->SetSupportCommand(
      {ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop, ui::lvcEditDialog});
  addControl("FLstMask", FLstMask);
  auto* btnNew = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnMskNew")));
  auto* btnDel = static_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnMskDel")));
  btnNew->SetOnClick([this](ui::TItemPicker*) { BtnMskNewClick(); });
  btnDel->SetOnClick([this](ui::TItemPicker*) { BtnMskDelClick(); });
  btnDel->SetOnDblClick([this](ui::TItemPicker*) { BtnMskDelClick(); });
  for (QWidget* b : {static_cast<QWidget*>(btnNew), static_cast<QWidget*>(btnDel)}) {
    // Both buttons share the same two handlers. b is captured by value, so each drop target passes
    // on its own button and not the loop's last one.
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return MaskButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { MaskButtonDragDrop(b, s); });
  }
  // FLstMask is the context object, so Qt drops the connection when the list is destroyed and the
  // handler cannot run without it.
  QObject::connect(Menu(QStringLiteral("PopMask")), &QMenu::aboutToShow, FLstMask,
                   [this] { PopMaskPopup(); });
  for (const auto& [item, type] : kMaskDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setCheckable(true);
    // A plain copy, because C++17 does not let a lambda capture a structured binding.
    const ui::TListViewType t = type;
    QObject::connect(a, &QAction::triggered, FLstMask, [this, t] { FLstMask->SetListType(t); });
  }
}

// New needs an editable document that is not busy; delete also needs a second selection. During
// event playback the list stays enabled but ignores the mouse.
void TToolForm::UpdateMaskView() {
  if (FLstMask == nullptr) return;
  const SMaskPaneFlags f = maskPaneFlags(FWindow);
  Control(QStringLiteral("FBtnMskNew"))->setEnabled(f.E && !f.busy);
  FLstMask->SetIgnoreMouseEvent(f.P);
  FLstMask->setEnabled(f.W && !f.busy);
  Control(QStringLiteral("FBtnMskDel"))->setEnabled(f.E && !f.busy && f.masks > 1);
  FLstMask->DrawItems(true);
  FLstMask->UpdateDisplayPosition(false);
  FLstMask->repaint();
}

// The argument is unused. This lighter refresh leaves the enabled states alone and schedules the
// painting with update(), where the full one paints at once with repaint().
void TToolForm::UpdateMaskView(Integer) {
  if (FWindow == nullptr || FLstMask == nullptr) return;
  FLstMask->UpdateDisplayPosition(true);
  FLstMask->DrawItems(true);
  FLstMask->update();
}

bool TToolForm::DrawMaskListNow() const { return FLstMask != nullptr && FLstMask->DrawItemsNow(); }

// After a mask was added or removed: the ants, the modified mark and the pane.
void TToolForm::maskPaneChanged(TDrawWindow& w) {
  paneUpdateAnts(w);
  w.setModified(true);
  UpdateMaskView();
}

void TToolForm::BtnMskNewClick() {
  TDrawWindow* w = FWindow;
  if (!maskPaneFlags(w).E) return;
  // The refresh and the modified mark follow only if the action reports success. The paper is
  // looked up again afterwards, not carried over from before the action.
  if (runHostAction("ActMaskNew") && w->Paper() != nullptr) maskPaneChanged(*w);
}

void TToolForm::BtnMskDelClick() {
  TDrawWindow* w = FWindow;
  const SMaskPaneFlags f = maskPaneFlags(w);
  // The same limit as in CanDeleteItem: with one selection left, nothing is deleted.
  if (!f.E || f.masks <= 1) return;
  if (runHostAction("ActMaskDel") && w->Paper() != nullptr) maskPaneChanged(*w);
}

// Accepts only drags that come from this pane's own list. The row judged is the selected one, and
// a drop on the new button is tested as a duplicate placed at the end.
bool TToolForm::MaskButtonDragOver(const QWidget* AButton, const QObject* ASource) const {
  if (FLstMask == nullptr || ASource != FLstMask || FWindow == nullptr) return false;
  const Integer sel = FLstMask->GetSelectIndex();
  if (AButton == Control(QStringLiteral("FBtnMskNew")))
    return FLstMask->CanDuplicateItem(FLstMask->GetItemCount(), FLstMask, sel);
  if (AButton == Control(QStringLiteral("FBtnMskDel"))) return FLstMask->CanDeleteItem(sel);
  return false;
}

bool TToolForm::MaskButtonDragDrop(const QWidget* AButton, const QObject* ASource) {
  // Asks the drag-over rule again, so a drop is refused if the state has changed since the pointer
  // entered the button.
  if (!MaskButtonDragOver(AButton, ASource)) return false;
  return runHostAction(AButton == Control(QStringLiteral("FBtnMskNew")) ? "ActMaskDup"
                                                                        : "ActMaskDel");
}

// Qt flips a checkable entry's mark when it is chosen, so picking the current layout again would
// leave it unmarked. Setting the marks from ListType() at each opening corrects that and also
// picks up changes made elsewhere.
void TToolForm::PopMaskPopup() {
  for (const auto& [item, type] : kMaskDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setEnabled(true);
    a->setChecked(FLstMask->ListType() == type);
  }
}

}  // namespace vg
