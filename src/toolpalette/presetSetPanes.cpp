// The brush-set and nib-set panes: choosing a preset or a nib feeds the working settings, the
// new and delete buttons with their drops, the pane menus, the nib popup, and the palette's
// entry points that load, save and reset the five preset sets.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include "brush/penMethod.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/presetPopupForm.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "platform/warning.h"
#include "toolpalette/options/brushFrames.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/gradationFrame.h"
#include "toolpalette/paneDrops.h"
#include "toolpalette/toolForm.h"
#include "ui/aspectRotation.h"
#include "ui/imageButtons.h"

namespace vg {

namespace {

// clang-format off
constexpr std::pair<const char*, ui::TListViewType> kBrushDisplayItems[] = {
    {"MenuBrushDispText", ui::lvText},   {"MenuBrushDispIconS", ui::lvIconS},
    {"MenuBrushDispIconM", ui::lvIconM}, {"MenuBrushDispIconL", ui::lvIconL},
    {"MenuBrushDispListS", ui::lvListS}, {"MenuBrushDispListM", ui::lvListM},
    {"MenuBrushDispListL", ui::lvListL}};
// Each row ties a menu item to a list type, and both directions use it: PopPenNibPopup checks the
// row that matches the list, MenuPenNibClick sets the type of the clicked row. A row added here is
// wired by wireSetPanes as well.
constexpr std::pair<const char*, ui::TListViewType> kNibDisplayItems[] = {
    {"MenuPenNibDispIconM", ui::lvIconM}, {"MenuPenNibDispIconL", ui::lvIconL},
    {"MenuPenNibDispListM", ui::lvListM}, {"MenuPenNibDispListL", ui::lvListL}};
constexpr const char* kBrushMenuItems[] = {
    "MenuBrushNew", "MenuBrushDuplicate", "MenuBrushDelete", "MenuBrushEdit", "MenuBrushShowAll",
    "MenuPMTRevert", "MenuPMTSaveAs", "MenuPMTAppend", "MenuPMTOpen"};
constexpr const char* kNibMenuItems[] = {
    "MenuPenNibNew", "MenuPenNibDuplicate", "MenuPenNibDelete", "MenuPenNibEdit",
    "MenuPSHRevert", "MenuPSHSaveAs", "MenuPSHAppend", "MenuPSHOpen"};
// clang-format on

// "May the selected brush (nib) be deleted?"
bool askDeleteSelected(const char16_t* item) {
  QString q =
      QStringLiteral("選択された%1を削除してよろしいですか？").arg(QString::fromUtf16(item));
  return askYesNo(q.toStdU16String());
}

// The window accepts edits from the panes (no network, replay only paused, no stroke).
bool windowAcceptsEdits(TDrawWindow* w) {
  // No window counts as accepting edits, so presets can be edited with no document open.
  // MenuPenNibClick relies on this when it takes the window away for a moment.
  return w == nullptr || canAcceptEditCmd(*w, false, false, true, true);
}

// The window's document runs a free transform or has a text editor of its own.
bool windowTransformsOrEditsText(TDrawWindow* w) {
  const TPaper* p = w != nullptr ? w->Paper() : nullptr;
  return p != nullptr && (p->FreeTransformer() != nullptr || p->HasCustomTextEditor());
}

// The reverted set's file still exists and the set was modified.
bool canRevert(bool modified, const std::string& path) {
  // Reverting reads the file again, so a set that has no path yet, or whose file has gone, can't
  // be reverted even if it was modified.
  return modified && !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

// Closing steps that also run when an exception passes.
template <class F>
struct TFinally {
  // Runs in the destructor, so it also covers early returns. A destructor is noexcept by default:
  // an exception that leaves f ends the program.
  F f;
  ~TFinally() { f(); }
};
// Lets TFinally x{lambda} deduce the closure's type, which has no name to write out.
template <class F>
TFinally(F) -> TFinally<F>;

}  // namespace

bool TToolForm::setPanesUsable() const {
  return windowAcceptsEdits(FWindow) && !windowTransformsOrEditsText(FWindow);
}

// ---- Choosing a brush preset or a nib

void TToolForm::FLstPenMtdChange() {
  // The psPenMtdUpdate flag keeps the handler from entering itself: if a step below makes the list
  // report a change again, that nested call returns here.
  if (FPalStat.Has(psPenMtdUpdate) || FLstPenMtd == nullptr || FDrpPenMtd == nullptr) return;
  FPalStat.Include(psPenMtdUpdate);
  {
    // The order matters: the settings are dispatched while psPenMtdUpdate is still set, and the
    // option view is updated only after it is cleared. The old option view skips the dispatch
    // here.
    TFinally closing{[this] {
      if (!FUseOldOptionView) DispatchPaintParam();
      FPalStat.Exclude(psPenMtdUpdate);
      UpdateOptionView(true);
    }};
    UpdatePenMtdView();
    TPaintMode pm;
    // The paint mode of the chosen preset goes into the drop list first, because the steps after
    // it read the list's selection and parameters. If the preset yields no mode, the list keeps
    // the one it has.
    if (getPenMethodPaintMode(pm, brushSet()->getCurObj())) FDrpPenMtd->SetPaintMode(pm);
    FDrpPenMtdChangePaintMode(FDrpPenMtd);
    FDrpPenMtd->SetSelectIndex(FDrpPenMtd->GetSelectIndex());
    PaintParamChange(FDrpPenMtd);
    FDrpPenMtd->UpdateDisplayPosition(true);
  }
}

// Makes the chosen nib the shape of the working settings, then shows those settings in the brush
// option frame. The stored brush preset is not written here directly; SaveAlias runs only when
// DrawToolAutoSave is on.
void TToolForm::FLstPenNibChange() {
  if (FPalStat.Has(psNibShapeUpdate) || FLstPenNib == nullptr) return;
  FPalStat.Include(psNibShapeUpdate);
  // The value pmPencil6 is only a start value. The one later use of pm, in initView, lies behind
  // the return for tools that don't paint, so by then toolDetailToPaintMode has succeeded.
  TPaintMode pm = pmPencil6;
  const bool painting = toolDetailToPaintMode(pm, FToolMode);
  {
    // Also runs on the early return below, so the ghost size follows the nib for every tool, while
    // the settings are dispatched only for painting tools. Here the flag is cleared before the
    // other steps, unlike in FLstPenMtdChange.
    TFinally closing{[this, painting] {
      FPalStat.Exclude(psNibShapeUpdate);
      UpdateGhostSize();
      if (painting) DispatchPaintParam();
    }};
    // Remembered before the tool is tested, so FAspRotShowPopup can hand the popup the latest
    // index even if the nib was chosen under a tool that doesn't paint.
    FOldNibIndex = FLstPenNib->GetSelectIndex();
    // Choosing a nib turns the selection preview on, and with it the duplicate, delete and edit
    // commands, which PopPenNibPopup and UpdatePenNibView allow only while it is on.
    FLstPenNib->SetUseSelectPreview(true);
    if (!painting || FDrpPenMtd == nullptr) return;
    UpdatePenNibView();
    CPenShapeObj* nib = FLstPenNib->GetSelectItemRef();
    if (nib != nullptr) FDrpPenMtd->SetAliasShape(nib, true);
    TPaintParam& a = alias();
    if (FFrameOptBrush != nullptr) {
      TPaletteGuard shown(FPalStat, psPaintParamChange);
      // The second argument is false while a canvas size drag is running, and psPaintParamChange
      // stays set for as long as the frame is being filled.
      FFrameOptBrush->setParam(a, !canvasSizeDrag(), true);
    }
    if (appProfile().DrawToolAutoSave) FDrpPenMtd->SaveAlias();
    if (!FUseOldOptionView && FFrameOptBrush != nullptr) {
      // In the new option view the frame is set up again for the mode and sub mode, so the
      // parameters have to be put in a second time, now without regard to a canvas drag.
      FFrameOptBrush->initView(pm, TToolSubKind(FToolSubMode), a);
      TPaletteGuard shown(FPalStat, psPaintParamChange);
      FFrameOptBrush->setParam(a, true, true);
    }
  }
}

// Counterpart of FLstPenNibChange for a deleted nib. It holds the same flag, so a selection change
// reported meanwhile does not run the change handler, and it passes false to SetAliasShape where
// choosing a nib passes true. Nothing is auto-saved here.
void TToolForm::FLstPenNibDeletion() {
  if (FPalStat.Has(psNibShapeUpdate) || FLstPenNib == nullptr || FDrpPenMtd == nullptr) return;
  TPaletteGuard guard(FPalStat, psNibShapeUpdate);
  CPenShapeObj* nib = FLstPenNib->GetSelectItemRef();
  if (nib != nullptr) FDrpPenMtd->SetAliasShape(nib, false);
  if (FFrameOptBrush != nullptr) {
    TPaletteGuard shown(FPalStat, psPaintParamChange);
    FFrameOptBrush->setParam(alias(), !canvasSizeDrag(), true);
  }
  if (FWindow != nullptr) DispatchPaintParam();
}

// ---- Buttons and drops

void TToolForm::BtnBrushNewClick() {
  if (!windowAcceptsEdits(FWindow) || FLstPenMtd == nullptr) return;
  // The item count is one past the last index, so this asks whether an item can be put at the end:
  // with 5 items, at index 5.
  if (FLstPenMtd->CanPutItem(FLstPenMtd->GetItemCount())) FLstPenMtd->CreateItem(true);
}

// There are two ways to a new nib. A list that uses the alias creates the item by itself;
// otherwise the nib is copied from the selected brush preset, and without a preset or a shape
// nothing is created.
void TToolForm::BtnPenNibNewClick() {
  if (!windowAcceptsEdits(FWindow) || FLstPenNib == nullptr) return;
  if (!FLstPenNib->CanPutItem(FLstPenNib->GetItemCount())) return;
  if (FLstPenNib->UseAlias()) {
    FLstPenNib->CreateItem(true);
    return;
  }
  // A new nib starts as the nib of the brush preset selected in the brush list.
  const CPenMethodObj* preset =
      FLstPenMtd != nullptr ? FLstPenMtd->GetPenMtdObjRef(FLstPenMtd->GetSelectIndex()) : nullptr;
  if (preset == nullptr || !preset->shapeObj) return;
  // The map conversion for level pl2 is applied to this local object, so the preset's own shapeObj
  // is not the one converted. If the copy fails, no item is made.
  CPenShapeObj nib;
  if (!nib.copy(*preset->shapeObj)) return;
  if (FLstPenMtd->PaintLevel() == pl2) nib.ConvertToNewAirMapType();
  FLstPenNib->CreateItem(&nib, true);
}

// Alt held during the click skips the question. Whether the item can be deleted is tested first,
// so the user is never asked about a deletion that would then be refused.
void TToolForm::BtnBrushDelClick(Qt::KeyboardModifiers AKeys) {
  if (!windowAcceptsEdits(FWindow) || FLstPenMtd == nullptr) return;
  const Integer s = FLstPenMtd->GetSelectIndex();
  if (!FLstPenMtd->CanDeleteItem(s)) return;
  if ((AKeys & Qt::AltModifier) != 0 || askDeleteSelected(u"ブラシ"))
    FLstPenMtd->DeleteItem(s, true);
}

void TToolForm::BtnPenNibDelClick(Qt::KeyboardModifiers AKeys) {
  if (!windowAcceptsEdits(FWindow) || FLstPenNib == nullptr) return;
  const Integer s = FLstPenNib->GetSelectIndex();
  if (!FLstPenNib->CanDeleteItem(s)) return;
  if ((AKeys & Qt::AltModifier) != 0 || askDeleteSelected(u"ペン先"))
    FLstPenNib->DeleteItem(s, true);
}

// Tells whether the button takes the drag: the new buttons stand for duplicating the selected item
// to the end of its list, the delete buttons for deleting it. A list pairs only with its own two
// buttons, so a nib dragged onto FBtnBrushDel matches neither nib button and gives false.
bool TToolForm::SetButtonDragOver(const QWidget* AButton, const ui::TkXListView* ASource) const {
  for (ui::TkXListView* list :
       {static_cast<ui::TkXListView*>(FLstPenMtd), static_cast<ui::TkXListView*>(FLstPenNib)}) {
    if (list == nullptr || ASource != list) continue;
    const bool brush = list == FLstPenMtd;
    const Integer s = list->GetSelectIndex();
    if (AButton == Control(QString::fromLatin1(brush ? "FBtnBrushNew" : "FBtnPenNibNew")))
      return list->CanDuplicateItem(list->GetItemCount(), list, s);
    if (AButton == Control(QString::fromLatin1(brush ? "FBtnBrushDel" : "FBtnPenNibDel")))
      return list->CanDeleteItem(s);
  }
  return false;
}

// Tests again at the drop, since the state may have changed since the last drag move. A drop on a
// delete button deletes without the question that a click asks.
bool TToolForm::SetButtonDragDrop(const QWidget* AButton, ui::TkXListView* ASource) {
  if (!SetButtonDragOver(AButton, ASource)) return false;
  const Integer s = ASource->GetSelectIndex();
  // Either new button will do here: SetButtonDragOver has already made sure that the button
  // belongs to ASource.
  const bool newButton = AButton == Control(QStringLiteral("FBtnBrushNew")) ||
                         AButton == Control(QStringLiteral("FBtnPenNibNew"));
  if (newButton) return ASource->DuplicateItem(ASource->GetItemCount(), s, true);
  return ASource->DeleteItem(s, true);
}

// ---- Menus

void TToolForm::PopBrushPopup() {
  if (FLstPenMtd == nullptr) return;
  // Editing commands need a window that accepts edits and has no free transform or text editor
  // running. The display items further down stay enabled regardless, since they change only the
  // look of the list.
  const bool can = !windowTransformsOrEditsText(FWindow) && windowAcceptsEdits(FWindow);
  ui::TPenMethodListView& l = *FLstPenMtd;
  const Integer s = l.GetSelectIndex();
  const Integer n = l.GetItemCount();
  MenuItem(QStringLiteral("MenuBrushNew"))->setEnabled(can && l.CanPutItem(n));
  MenuItem(QStringLiteral("MenuBrushDuplicate"))->setEnabled(can && l.CanDuplicateItem(n, &l, s));
  MenuItem(QStringLiteral("MenuBrushDelete"))->setEnabled(can && l.CanDeleteItem(s));
  MenuItem(QStringLiteral("MenuBrushEdit"))->setEnabled(can && l.CanEditItem(s));
  for (const auto& [item, type] : kBrushDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setEnabled(true);
    a->setCheckable(true);
    a->setChecked(l.ListType() == type);
  }
  QAction* all = MenuItem(QStringLiteral("MenuBrushShowAll"));
  all->setCheckable(true);
  all->setChecked(l.ShowAll());
  const CPenMethodMngr* set = brushSet();
  // A path alone is not enough: the set must be modified and its file must still exist, as
  // MenuBrushClick loads that file again.
  MenuItem(QStringLiteral("MenuPMTRevert"))
      ->setEnabled(can && canRevert(set->Modified(), set->LastPath()));
  for (const char* item : {"MenuPMTSaveAs", "MenuPMTAppend", "MenuPMTOpen"})
    MenuItem(QString::fromLatin1(item))->setEnabled(can);
}

// Takes the clicked item's name, as passed by wireSetPanes, and runs its command. The enabled
// states set by PopBrushPopup are the guard here: apart from the null list, this method tests no
// window state itself.
void TToolForm::MenuBrushClick(const QString& AItem) {
  if (FLstPenMtd == nullptr) return;
  ui::TPenMethodListView& l = *FLstPenMtd;
  const Integer s = l.GetSelectIndex();
  if (AItem == QLatin1String("MenuBrushNew")) {
    l.CreateItem(true);
  } else if (AItem == QLatin1String("MenuBrushDuplicate")) {
    l.DuplicateItem(l.GetItemCount(), s, true);
  } else if (AItem == QLatin1String("MenuBrushDelete")) {
    if (askDeleteSelected(u"ブラシ")) l.DeleteItem(s, true);
  } else if (AItem == QLatin1String("MenuBrushEdit")) {
    l.EditItemValue(s);
  } else if (AItem == QLatin1String("MenuBrushShowAll")) {
    // The toggle is copied to the profile so that the setting and the list agree.
    l.SetShowAll(!l.ShowAll());
    appProfile().ShowAllBrushes = l.ShowAll();
  } else if (AItem == QLatin1String("MenuPMTRevert")) {
    // False for Append replaces the set instead of adding to it. LoadPMT does no view update of
    // its own, so the pane and the option view are updated here.
    LoadPMT(GetPenMtdPath(), false);
    UpdatePenMtdView();
    UpdateOptionView(true);
  } else if (AItem == QLatin1String("MenuPMTSaveAs")) {
    SavePMT();
  } else if (AItem == QLatin1String("MenuPMTAppend") || AItem == QLatin1String("MenuPMTOpen")) {
    LoadPMT(AItem == QLatin1String("MenuPMTAppend"));
  } else {
    // Names that are no command are looked up among the display items; an unknown name leaves the
    // list type as it was.
    for (const auto& [item, type] : kBrushDisplayItems)
      if (AItem == QLatin1String(item)) l.SetListType(type);
  }
  // The index is read anew rather than taken from s, because deleting, creating or loading may
  // have moved the selection.
  l.SelectItem(l.GetSelectIndex(), true);
}

void TToolForm::PopPenNibPopup() {
  if (FLstPenNib == nullptr) return;
  // Kept apart from can because a new nib needs only the absence of a transform or text editor. It
  // stays available when the window accepts no edits, in line with MenuPenNibClick, which hides
  // the window for that command.
  const bool blocked = windowTransformsOrEditsText(FWindow);
  const bool can = !blocked && windowAcceptsEdits(FWindow);
  ui::TPenNibListView& l = *FLstPenNib;
  const Integer s = l.GetSelectIndex();
  const Integer n = l.GetItemCount();
  const bool shown = l.UseSelectPreview();
  MenuItem(QStringLiteral("MenuPenNibNew"))->setEnabled(!blocked && l.CanPutItem(n));
  MenuItem(QStringLiteral("MenuPenNibDuplicate"))
      ->setEnabled(can && shown && l.CanDuplicateItem(n, &l, s));
  MenuItem(QStringLiteral("MenuPenNibDelete"))->setEnabled(can && shown && l.CanDeleteItem(s));
  MenuItem(QStringLiteral("MenuPenNibEdit"))->setEnabled(can && shown && l.CanEditItem(s));
  for (const auto& [item, type] : kNibDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setEnabled(true);
    a->setCheckable(true);
    a->setChecked(l.ListType() == type);
  }
  const CPenShapeMngr* set = nibSet();
  MenuItem(QStringLiteral("MenuPSHRevert"))
      ->setEnabled(can && canRevert(set->Modified(), set->LastPath()));
  for (const char* item : {"MenuPSHSaveAs", "MenuPSHAppend", "MenuPSHOpen"})
    MenuItem(QString::fromLatin1(item))->setEnabled(can);
}

void TToolForm::MenuPenNibClick(const QString& AItem) {
  if (FLstPenNib == nullptr) return;
  ui::TPenNibListView& l = *FLstPenNib;
  const Integer s = l.GetSelectIndex();
  if (AItem == QLatin1String("MenuPenNibNew")) {
    // As the new button, without asking the window.
    TDrawWindow* w = FWindow;
    // BtnPenNibNewClick refuses when the window accepts no edits, but a null window passes that
    // test. Handlers that run during the click see no window either. TFinally puts the pointer
    // back even if an exception passes; without it the palette would lose its window.
    FWindow = nullptr;
    TFinally back{[this, w] { FWindow = w; }};
    BtnPenNibNewClick();
  } else if (AItem == QLatin1String("MenuPenNibDuplicate")) {
    l.DuplicateItem(l.GetItemCount(), s, true);
  } else if (AItem == QLatin1String("MenuPenNibDelete")) {
    if (askDeleteSelected(u"ペン先")) l.DeleteItem(s, true);
  } else if (AItem == QLatin1String("MenuPenNibEdit")) {
    l.EditItemValue(s);
  } else if (AItem == QLatin1String("MenuPSHRevert")) {
    // No view update is needed after this call, unlike for brushes: LoadPSH refreshes the list
    // itself through AfterLoadPSH.
    LoadPSH(GetPenNibPath(), false);
  } else if (AItem == QLatin1String("MenuPSHSaveAs")) {
    SavePSH();
  } else if (AItem == QLatin1String("MenuPSHAppend") || AItem == QLatin1String("MenuPSHOpen")) {
    LoadPSH(AItem == QLatin1String("MenuPSHAppend"));
  } else {
    for (const auto& [item, type] : kNibDisplayItems)
      if (AItem == QLatin1String(item)) l.SetListType(type);
  }
}

// ---- Pane state

void TToolForm::UpdatePenMtdView() {
  if (FLstPenMtd == nullptr) return;
  // Call this again whenever the window, its transform or text state, or the selection changes,
  // since the enabled states are computed once per call. A button that Control does not find is
  // skipped.
  const bool usable = setPanesUsable();
  FLstPenMtd->setEnabled(usable);
  FLstPenMtd->update();
  if (QWidget* b = Control(QStringLiteral("FBtnBrushNew")))
    b->setEnabled(usable && FLstPenMtd->CanPutItem(FLstPenMtd->GetItemCount()));
  if (QWidget* b = Control(QStringLiteral("FBtnBrushDel")))
    b->setEnabled(usable && FLstPenMtd->CanDeleteItem(FLstPenMtd->GetSelectIndex()));
}

void TToolForm::UpdatePenNibView() {
  if (FLstPenNib == nullptr) return;
  const bool usable = setPanesUsable();
  FLstPenNib->setEnabled(usable);
  FLstPenNib->update();
  if (QWidget* b = Control(QStringLiteral("FBtnPenNibNew")))
    b->setEnabled(usable && FLstPenNib->CanPutItem(FLstPenNib->GetItemCount()));
  // Deleting also needs the selection preview: while it is off, the button stays disabled even if
  // the list has a selected index.
  if (QWidget* b = Control(QStringLiteral("FBtnPenNibDel")))
    b->setEnabled(usable && FLstPenNib->UseSelectPreview() &&
                  FLstPenNib->CanDeleteItem(FLstPenNib->GetSelectIndex()));
}

// ---- The nib popup

void TToolForm::FAspRotShowPopup(QWidget* AControl, Integer X, Integer Y) {
  // FPopPenNib is both the popup and the sign that one is open, so a second request is ignored
  // until the close handler sets it back to null.
  if (FPopPenNib != nullptr || FLstPenNib == nullptr) return;
  const CPenMethodObj* preset = brushSet()->getCurObj();
  // Stays null when no brush preset is current or the preset has no shape, and is passed on as
  // such.
  const CPenShapeObj* item = preset != nullptr ? preset->shapeObj.get() : nullptr;
  FPopPenNib = ui::CreatePenNibPopup(FLstPenNib, nibSet(), item, FOldNibIndex);
  if (FPopPenNib == nullptr) return;
  FPopPenNib->SetOnPopupOpen([this](ui::TPopupBaseForm*) {
    ui::TkXListView* list = FPopPenNib->ListView();
    if (list == nullptr) return;
    // Each choice in the popup goes straight into the working settings, but they are dispatched
    // only once, when the popup closes.
    list->SetOnChange([this, list](QObject*) {
      auto* nibs = dynamic_cast<ui::TPenNibListView*>(list);
      CPenShapeObj* nib = nibs != nullptr ? nibs->GetSelectItemRef() : nullptr;
      if (nib != nullptr && FDrpPenMtd != nullptr) FDrpPenMtd->SetAliasShape(nib, true);
    });
  });
  FPopPenNib->SetOnPopupClose([this](ui::TPopupBaseForm*) {
    ui::TPresetPopupForm* popup = FPopPenNib;
    ui::TkXListView* list = popup->ListView();
    // Result 1 takes the index chosen in the popup; other results, or a missing list, go back to
    // the old one. Opened at 2 with 5 selected, the popup leaves 5 after result 1 and its OldIndex
    // otherwise.
    FOldNibIndex =
        popup->PopupResult() == 1 && list != nullptr ? list->GetSelectIndex() : popup->OldIndex();
    // The change handler holds a bare pointer to this list, so it is removed before the popup is
    // given up.
    if (list != nullptr) list->SetOnChange({});
    FPopPenNib = nullptr;
    // Deleted later because this code runs inside the popup's own close callback; deleting it at
    // once would pull the object away from under its caller.
    popup->deleteLater();
    DispatchPaintParam();
  });
  // The control's area in global coordinates, with right and bottom as left plus width and top
  // plus height: a 30 by 20 control at (100, 50) gives {100, 50, 130, 70}. Without a control the
  // rectangle is empty.
  TRect exclude{0, 0, 0, 0};
  if (AControl != nullptr) {
    const QPoint tl = AControl->mapToGlobal(QPoint(0, 0));
    exclude = {tl.x(), tl.y(), tl.x() + AControl->width(), tl.y() + AControl->height()};
  }
  FPopPenNib->ShowPopUp(X, Y, &exclude);
}

// ---- The option pane's menu and buttons

namespace {

// The list the option pane's set commands act on, with its words.
struct SOptionSet {
  // Not owned. Null means that the current tool has no set, and PopOptionPopup then leaves the
  // menu as it is.
  ui::TkXListView* list = nullptr;
  const char16_t* item = nullptr;
  const char16_t* set = nullptr;
  bool gradient = false;
};

// Fills the first %s with the word and turns a second one, if present, into three dots. With ブラシ,
// "新規%s(&N)%s" becomes "新規ブラシ(&N)...", while "%sを複製(&D)" has no second mark and gets no dots. The
// format must hold at least one %s, and the word none, or the dots would land inside it.
QString menuCaption(const char16_t* format, const char16_t* word) {
  QString s = QString::fromUtf16(format);
  s.replace(s.indexOf(QStringLiteral("%s")), 2, QString::fromUtf16(word));
  const qsizetype dots = s.indexOf(QStringLiteral("%s"));
  if (dots >= 0) s.replace(dots, 2, QStringLiteral("..."));
  return s;
}

}  // namespace

// Picks the list the option pane works on: gradients for the gradient tool, brush presets for
// painting tools, null for the rest. PopOptionPopup makes the same choice along with the captions,
// so the two must change together.
ui::TkXListView* TToolForm::optionSetList() const {
  TPaintMode pm;
  if (FToolMode == tdGradient) return FChkGrad;
  if (toolDetailToPaintMode(pm, FToolMode)) return FDrpPenMtd;
  return nullptr;
}

void TToolForm::PopOptionPopup() {
  TPaintMode pm;
  SOptionSet o;
  if (FToolMode == tdGradient) {
    o = {FChkGrad, u"グラデーション", u"グラデーション集", true};
  } else if (toolDetailToPaintMode(pm, FToolMode)) {
    o = {FDrpPenMtd, u"ブラシ", u"ブラシ集", false};
  }
  if (o.list == nullptr) return;
  ui::TkXListView& l = *o.list;
  const Integer s = l.GetSelectIndex();
  const Integer n = l.GetItemCount();
  // clang-format off
  const struct { const char* name; const char16_t* format; const char16_t* word; bool on; } rows[] = {
      {"MenuOptItemNew", u"新規%s(&N)%s", o.item, l.CanPutItem(n)},
      {"MenuOptItemDuplicate", u"%sを複製(&D)", o.item, l.CanDuplicateItem(n, &l, s)},
      {"MenuOptItemDelete", u"%sを削除(&R)%s", o.item, l.CanDeleteItem(s)},
      {"MenuOptItemEdit", u"%sを編集(&E)%s", o.item, l.CanEditItem(s)},
      {"MenuOptSetRevert", u"%sを復帰(&V)%s", o.set,
       o.gradient ? canRevert(gradientSet()->Modified(), GetGradPath())
                  : canRevert(brushSet()->Modified(), GetPenMtdPath())},
      {"MenuOptSetAppend", u"%sを追加(&A)%s", o.set, true},
      {"MenuOptSetSaveAs", u"%sを保存(&S)%s", o.set, true},
      {"MenuOptSetOpen", u"%sを置き換え(&O)%s", o.set, true}};
  // clang-format on
  for (const auto& r : rows) {
    // Captions are set at each opening because the same menu items serve brushes and gradients,
    // depending on the tool.
    QAction* a = MenuItem(QString::fromLatin1(r.name));
    a->setText(menuCaption(r.format, r.word));
    a->setEnabled(r.on);
  }
  // The double-click option applies to the gradient list and to the old option view; elsewhere it
  // is hidden together with the N15 item.
  const bool dblClick = o.gradient || FUseOldOptionView;
  for (const char* name : {"N15", "MenuOptDblClick"}) {
    QAction* a = MenuItem(QString::fromLatin1(name));
    a->setVisible(dblClick);
    a->setEnabled(dblClick);
  }
  QAction* dbl = MenuItem(QStringLiteral("MenuOptDblClick"));
  dbl->setCheckable(true);
  dbl->setChecked(appProfile().OptionListDblClick);
}

// Works on the list of the tool that is current at the click. Of the set commands, load and save
// go to the gradient or brush set by the same test, and replacing differs from appending only by
// the flag passed on.
void TToolForm::MenuOptionClick(const QString& AItem) {
  const bool gradient = FToolMode == tdGradient;
  ui::TkXListView* list = optionSetList();
  if (list == nullptr) return;
  ui::TkXListView& l = *list;
  const Integer s = l.GetSelectIndex();
  if (AItem == QLatin1String("MenuOptItemNew")) {
    l.CreateItem(true);
  } else if (AItem == QLatin1String("MenuOptItemDuplicate")) {
    l.DuplicateItem(l.GetItemCount(), s, true);
  } else if (AItem == QLatin1String("MenuOptItemDelete")) {
    if (askDeleteSelected(gradient ? u"グラデーション" : u"ブラシ")) l.DeleteItem(s, true);
  } else if (AItem == QLatin1String("MenuOptItemEdit")) {
    l.EditItemValue(s);
  } else if (AItem == QLatin1String("MenuOptSetRevert")) {
    if (gradient) {
      LoadZGS(GetGradPath(), false);
    } else {
      LoadPMT(GetPenMtdPath(), false);
    }
  } else if (AItem == QLatin1String("MenuOptSetAppend") ||
             AItem == QLatin1String("MenuOptSetOpen")) {
    const bool append = AItem == QLatin1String("MenuOptSetAppend");
    if (gradient) {
      LoadZGS(append);
    } else {
      LoadPMT(append);
    }
  } else if (AItem == QLatin1String("MenuOptSetSaveAs")) {
    if (gradient) {
      SaveZGS();
    } else {
      SavePMT();
    }
  } else if (AItem == QLatin1String("MenuOptDblClick")) {
    CAppProfile& p = appProfile();
    p.OptionListDblClick = !p.OptionListDblClick;
    // The profile is switched first, then its new value is applied to both the brush drop list and
    // the gradient frame, whichever tool is active, so the two lists stay alike.
    ui::TListViewCommandTypes c = FDrpPenMtd->SupportCommand();
    if (p.OptionListDblClick) {
      c += ui::lvcEditDialog;
    } else {
      c -= ui::lvcEditDialog;
    }
    FDrpPenMtd->SetSupportCommand(c);
    FFrameOptGradation->setSupportEditDailog(ui::lvcEditDialog, p.OptionListDblClick);
  }
  // Selects by the index as it is now, since the commands above may have changed the list.
  l.SelectItem(l.GetSelectIndex(), true);
}

void TToolForm::FBtnToolNewClick() {
  ui::TkXListView* list = optionSetList();
  if (list != nullptr && list->CanPutItem(list->GetItemCount())) {
    // The new brush preset holds the working settings as edited, not the stored ones.
    const TPaintParam working = alias();
    if (list->DuplicateItem(list->GetItemCount(), list->GetSelectIndex(), true) &&
        list == FDrpPenMtd) {
      TPaintParam copy = working;
      // The index is read again after DuplicateItem and is taken to be that of the new item, so
      // the working settings go into the duplicate and the source preset keeps its stored ones.
      // Gradients skip this step and stay plain duplicates.
      if (CPenMethodObj* preset = FDrpPenMtd->GetPenMtdObjRef(FDrpPenMtd->GetSelectIndex()))
        copy.Write(preset);
      // Selected once more after the write, so the selection is made with the written settings in
      // place.
      FDrpPenMtd->SelectItem(FDrpPenMtd->GetSelectIndex(), true);
    }
  }
  UpdateOptionView(true);
}

void TToolForm::FBtnToolDelClick(Qt::KeyboardModifiers AKeys) {
  const bool gradient = FToolMode == tdGradient;
  ui::TkXListView* list = optionSetList();
  if (list != nullptr) {
    const Integer s = list->GetSelectIndex();
    if (list->CanDeleteItem(s) && ((AKeys & Qt::AltModifier) != 0 ||
                                   askDeleteSelected(gradient ? u"グラデーション" : u"ブラシ")))
      list->DeleteItem(s, true);
  }
  // Also runs when the user declined or nothing could be deleted, which brings the option view in
  // line with the list either way.
  UpdateOptionView(true);
}

// ---- Wiring

void TToolForm::wireSetPanes() {
  // Needs the lists, buttons, menus and menu items to exist, as they are used here without a test.
  // Call it only once: connecting adds up, so after a second call one click on MenuBrushShowAll
  // would toggle twice and end where it began.
  FLstPenMtd->SetSupportCommand({ui::lvcSelect, ui::lvcAppend, ui::lvcDuplicate, ui::lvcDelete,
                                 ui::lvcDrag, ui::lvcEditDialog});
  FLstPenMtd->SetOnChange([this](QObject*) { FLstPenMtdChange(); });
  FLstPenNib->SetSupportCommand({ui::lvcSelect, ui::lvcAppend, ui::lvcDuplicate, ui::lvcDelete,
                                 ui::lvcDrag, ui::lvcEditDialog});
  FLstPenNib->SetOnChange([this](QObject*) { FLstPenNibChange(); });
  FLstPenNib->SetOnDeletion([this](QObject*) { FLstPenNibDeletion(); });
  const auto button = [this](const char* name) {
    // The cast is unchecked, so a name passed here must belong to a TkXGlyphButton.
    return static_cast<ui::TkXGlyphButton*>(Control(QString::fromLatin1(name)));
  };
  button("FBtnBrushNew")->SetOnClick([this](ui::TItemPicker*) { BtnBrushNewClick(); });
  button("FBtnPenNibNew")->SetOnClick([this](ui::TItemPicker*) { BtnPenNibNewClick(); });
  button("FBtnBrushDel")->SetOnClick([this](ui::TItemPicker*) {
    // The click callback carries no key state, so the modifiers are read at the moment of the
    // click; this is where Alt for skipping the question comes from.
    BtnBrushDelClick(QApplication::keyboardModifiers());
  });
  button("FBtnPenNibDel")->SetOnClick([this](ui::TItemPicker*) {
    BtnPenNibDelClick(QApplication::keyboardModifiers());
  });
  for (const char* name : {"FBtnBrushNew", "FBtnBrushDel", "FBtnPenNibNew", "FBtnPenNibDel"}) {
    QWidget* b = button(name);
    // Each lambda holds its own copy of b, so the four buttons stay distinct after the loop ends.
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return SetButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { SetButtonDragDrop(b, s); });
  }
  QMenu* brushMenu = Menu(QStringLiteral("PopBrush"));
  // States are computed right before the menu opens, so they needn't be kept up to date in
  // between. The list is the connection's context: when it is destroyed, the connection goes with
  // it.
  QObject::connect(brushMenu, &QMenu::aboutToShow, FLstPenMtd, [this] { PopBrushPopup(); });
  // One handler serves many items, so each connection carries a copy of the item's name and passes
  // it on; the handler tells the commands apart by that name alone.
  const auto wireItem = [this](const char* item, QObject* context, auto handler) {
    const QString name = QString::fromLatin1(item);
    QObject::connect(MenuItem(name), &QAction::triggered, context,
                     [this, name, handler] { (this->*handler)(name); });
  };
  for (const char* item : kBrushMenuItems) wireItem(item, FLstPenMtd, &TToolForm::MenuBrushClick);
  for (const auto& row : kBrushDisplayItems)
    wireItem(row.first, FLstPenMtd, &TToolForm::MenuBrushClick);
  QMenu* nibMenu = Menu(QStringLiteral("PopPenNib"));
  QObject::connect(nibMenu, &QMenu::aboutToShow, FLstPenNib, [this] { PopPenNibPopup(); });
  for (const char* item : kNibMenuItems) wireItem(item, FLstPenNib, &TToolForm::MenuPenNibClick);
  for (const auto& row : kNibDisplayItems)
    wireItem(row.first, FLstPenNib, &TToolForm::MenuPenNibClick);
  QMenu* optionMenu = Menu(QStringLiteral("PopOption"));
  QObject::connect(optionMenu, &QMenu::aboutToShow, FDrpPenMtd, [this] { PopOptionPopup(); });
  for (const char* item : {"MenuOptItemNew", "MenuOptItemDuplicate", "MenuOptItemDelete",
                           "MenuOptItemEdit", "MenuOptSetRevert", "MenuOptSetAppend",
                           "MenuOptSetSaveAs", "MenuOptSetOpen", "MenuOptDblClick"})
    wireItem(item, FDrpPenMtd, &TToolForm::MenuOptionClick);
  // Gives the buttons their first enabled state, before any change handler has run.
  UpdatePenMtdView();
  UpdatePenNibView();
}

// ---- The five sets

bool TToolForm::LoadPMT(const std::string& Path, bool Append) {
  // Only loads: unlike the other sets, brushes have no step after loading here, so a caller that
  // needs the pane updated must do it, as MenuBrushClick does.
  return brushSet()->load(Path, Append);
}
// Takes no path. Beware of passing a string literal alone: a pointer converts to bool before it
// converts to std::string, so the call would land here with Append true.
bool TToolForm::LoadPMT(bool Append) { return brushSet()->load(Append); }
bool TToolForm::SavePMT(const std::string& Path) { return brushSet()->save(Path); }
bool TToolForm::SavePMT() { return brushSet()->save(); }
bool TToolForm::LoadDefaultPMT(bool Make) { return brushSet()->loadDefault(Make); }
// An empty result keeps revert disabled and sends SavePreset to the file dialog.
std::string TToolForm::GetPenMtdPath() const { return brushSet()->LastPath(); }

bool TToolForm::LoadPSH(const std::string& Path, bool Append) {
  // A failed load returns before the list is refreshed, so the refresh follows only a successful
  // load. The gradient, tone and swatch loaders follow the same pattern.
  if (!nibSet()->load(Path, Append)) return false;
  AfterLoadPSH();
  return true;
}
bool TToolForm::LoadPSH(bool Append) {
  if (!nibSet()->load(Append)) return false;
  AfterLoadPSH();
  return true;
}
bool TToolForm::SavePSH(const std::string& Path) { return nibSet()->save(Path); }
bool TToolForm::SavePSH() { return nibSet()->save(); }
bool TToolForm::LoadDefaultPSH(bool Make) {
  if (!nibSet()->loadDefault(Make)) return false;
  AfterLoadPSH();
  return true;
}
std::string TToolForm::GetPenNibPath() const { return nibSet()->LastPath(); }

void TToolForm::AfterLoadPSH() {
  // The set can be loaded while the pane has no list; then there is nothing to refresh.
  if (FLstPenNib == nullptr) return;
  FLstPenNib->RefreshItems(this);
  FLstPenNib->update();
}

bool TToolForm::LoadZGS(const std::string& Path, bool Append) {
  if (!gradientSet()->load(Path, Append)) return false;
  AfterLoadZGS(Append);
  return true;
}
bool TToolForm::LoadZGS(bool Append) {
  if (!gradientSet()->load(Append)) return false;
  AfterLoadZGS(Append);
  return true;
}
bool TToolForm::SaveZGS(const std::string& Path) { return gradientSet()->save(Path); }
bool TToolForm::SaveZGS() { return gradientSet()->save(); }
bool TToolForm::LoadDefaultZGS(bool Make) {
  if (!gradientSet()->loadDefault(Make)) return false;
  // Loading the defaults counts as replacing the set, so the selection starts again at the first
  // item.
  AfterLoadZGS(false);
  return true;
}
std::string TToolForm::GetGradPath() const { return gradientSet()->LastPath(); }

// After appending, the selection stays as it was and only the display position is updated. After a
// replacement the old index may mean another gradient, so the first one is selected and the
// settings are dispatched.
void TToolForm::AfterLoadZGS(bool Append) {
  if (FChkGrad == nullptr) return;
  if (Append) {
    FChkGrad->UpdateDisplayPosition(true);
    return;
  }
  FChkGrad->SelectItem(0, true);
  DispatchPaintParam();
}

bool TToolForm::LoadZTS(const std::string& Path, bool Append) {
  if (!toneSet()->load(Path, Append)) return false;
  AfterLoadZTS(false);
  return true;
}
bool TToolForm::LoadZTS(bool Append) {
  if (!toneSet()->load(Append)) return false;
  AfterLoadZTS(false);
  return true;
}
bool TToolForm::SaveZTS(const std::string& Path) { return toneSet()->save(Path); }
bool TToolForm::SaveZTS() { return toneSet()->save(); }
bool TToolForm::LoadDefaultZTS(bool Make) {
  if (!toneSet()->loadDefault(Make)) return false;
  AfterLoadZTS(false);
  return true;
}
std::string TToolForm::GetTonePath() const { return toneSet()->LastPath(); }

void TToolForm::AfterLoadZTS(bool) {
  // After a load the first tone is selected, appended sets included; the parameter plays no part
  // in it.
  if (FChkTone != nullptr) FChkTone->SelectItem(0, true);
}

bool TToolForm::LoadZPL(const std::string& Path, bool Append) {
  if (!swatchSet()->Load(Path, Append)) return false;
  AfterLoadZPL(Append);
  return true;
}
bool TToolForm::LoadZPL(bool Append) {
  if (!swatchSet()->Load(Append)) return false;
  AfterLoadZPL(Append);
  return true;
}
bool TToolForm::SaveZPL(const std::string& Path) { return swatchSet()->Save(Path); }
bool TToolForm::SaveZPL() { return swatchSet()->Save(); }
bool TToolForm::LoadDefaultZPL(bool Make) {
  if (!swatchSet()->LoadDefault(Make)) return false;
  AfterLoadZPL(false);
  return true;
}
std::string TToolForm::GetSwatchPath() const { return swatchSet()->LastPath(); }

// Same split as for gradients, but a replaced swatch set only selects its first item and
// dispatches no paint settings from here.
void TToolForm::AfterLoadZPL(bool Append) {
  if (FLstSwt == nullptr) return;
  if (Append) {
    FLstSwt->UpdateDisplayPosition(true);
    return;
  }
  FLstSwt->SelectItem(0, true);
}

}  // namespace vg
