// The ruler pane: the attached window's rulers in the ruler list, the buttons' enabled and down
// states from the document, snapping to rulers, the active ruler shown or hidden (recorded),
// ruler editing (the ruler tool until it is left again), the snap plane of a perspective ruler,
// new rulers through the new-ruler dialog, delete through the main window's action, the list's
// drops and the pane's menu.
#include <QAction>
#include <QMenu>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/gridRulerDisplay.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerData.h"
#include "rulers/rulerMngr.h"
#include "toolpalette/paneCommands.h"
#include "toolpalette/paletteDialogs.h"
#include "toolpalette/paneDrops.h"
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolForm.h"
#include "ui/imageButtons.h"

namespace vg {

namespace {

bool isPerspectiveRuler(const TRulerData* r) {
  return r != nullptr &&
         (r->rulerType() == typeRulerPersOne || r->rulerType() == typeRulerPersTwo ||
          r->rulerType() == typeRulerPersThree);
}

// The cast is unchecked and callers use the result directly, so a name passed here must belong to
// a registered TItemPicker.
ui::TItemPicker* rulerButton(const TToolForm& f, const char* name) {
  return static_cast<ui::TItemPicker*>(f.Control(QString::fromLatin1(name)));
}

// The menu items that run a main-window action of the same row.
constexpr std::pair<const char*, const char*> kRulerMenuActions[] = {
    {"MenuRulerParallel", "actRlrParallel"},    {"MenuRulerRadiant", "actRlrRadiant"},
    {"MenuRulerCircle", "actRlrCircle"},        {"MenuRulerPersOne", "actRlrOnePointPers"},
    {"MenuRulerPersTwo", "actRlrTwoPointPers"}, {"MenuRulerPersThree", "actRlrThreePointPers"},
    {"MenuRulerDuplicate", "actRlrDup"},        {"MenuRulerDelete", "actRlrDel"},
    {"MenuRulerProperty", "actRlrProperty"}};

}  // namespace

void TToolForm::wireRulerPane(TkXDockView*) {
  // The list checks these itself: without lvcSelect it reports no selected index and refuses to
  // unselect, and without lvcEditDialog a double click does nothing.
  FLstRuler->SetSupportCommand(
      {ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop, ui::lvcEditDialog});
  FLstRuler->SetUseSelectPreview(false);
  FLstRuler->SetOnChange([this](QObject*) { FLstRulerChange(); });
  addControl("FLstRuler", FLstRuler);
  for (const char* n : {"FBtnRulerSnap", "FBtnRulerDisp", "FBtnRuler", "FBtnRulerNew",
                        "FBtnRulerDel", "FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"}) {
    ui::TItemPicker* b = rulerButton(*this, n);
    b->SetOnClick([this](ui::TItemPicker* s) { BtnRulerClick(s); });
    // The second click of a quick pair arrives as a double click; handling it like a click lets
    // two fast clicks on a toggle count as two.
    b->SetOnDblClick([this](ui::TItemPicker* s) { BtnRulerClick(s); });
  }
  for (const char* n : {"FBtnRulerNew", "FBtnRulerDel"}) {
    QWidget* b = Control(QString::fromLatin1(n));
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return RulerButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { RulerButtonDragDrop(b, s); });
  }
  // FLstRuler is the context object of these connections, so Qt drops them when the list is
  // destroyed.
  QObject::connect(Menu(QStringLiteral("PopRuler")), &QMenu::aboutToShow, FLstRuler,
                   [this] { PopRulerPopup(); });
  for (const auto& [item, action] : kRulerMenuActions) {
    // Copied because C++17 does not let a lambda capture a structured binding. The pointer stays
    // valid, since it refers to a string literal of the static table.
    const char* name = action;
    QObject::connect(MenuItem(QString::fromLatin1(item)), &QAction::triggered, FLstRuler,
                     [this, name] { runHostAction(name); });
  }
  for (const char* item : {"MenuRulerIconM", "MenuRulerListM"}) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setCheckable(true);
    // Character 9 follows the prefix "MenuRuler": it is 'I' in MenuRulerIconM and 'L' in
    // MenuRulerListM, so a renamed item must keep that position.
    const bool icons = item[9] == 'I';
    QObject::connect(a, &QAction::triggered, FLstRuler,
                     [this, icons] { MenuRulerListType(icons); });
  }
}

void TToolForm::UpdateRulerView(bool ASelectPreview) {
  if (FLstRuler == nullptr) return;
  TDrawWindow* w = FWindow;
  // The later conditions all start from this one, so the window and p are used only after both are
  // known to exist.
  const bool W = w != nullptr && w->Paper() != nullptr && w->Paper()->Ready();
  const bool E = W && paneCanEdit(*w);
  const TPaper* p = W ? w->Paper() : nullptr;
  const bool P = W && w->m_eventPlaying;
  const bool T = W && p->FreeTransformer() != nullptr;
  const bool X = W && p->HasCustomTextEditor();
  const bool L = W && (w->FLoadingFromFile || w->FSavingToFile);
  const TRulerData* active = W ? p->getActiveRulerData() : nullptr;
  const bool isPers = E && isPerspectiveRuler(active);
  // A document that cannot be edited counts as having no rulers here, which first clears the
  // list's selection; a ruler selected in the paper sets it again below.
  const Integer count = E ? p->getRulerCount() : 0;
  if (count == 0) {
    FLstRuler->SetSelectPreviewIndex(-1);
  } else if (ASelectPreview && W) {
    FLstRuler->SetSelectPreviewIndex(p->getActiveRulerIndex());
  }
  FLstRuler->SetIgnoreMouseEvent(P);
  FLstRuler->setEnabled(!T && !P && !X && !L);
  const bool S = W && p->getSelectRulerIndex() >= 0;
  FLstRuler->SetUseSelectPreview(S);
  // Runs after the block above on purpose: while the paper has a selected ruler, the list shows
  // the active one even if ASelectPreview is false.
  if (S) FLstRuler->SetSelectPreviewIndex(p->getActiveRulerIndex());
  for (const char* n : {"FBtnRulerSnap", "FBtnRulerDisp", "FBtnRuler"})
    rulerButton(*this, n)->setEnabled(!T && !P && S);
  for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"})
    rulerButton(*this, n)->setEnabled(!T && !P && isPers && S);
  rulerButton(*this, "FBtnRulerDel")->setEnabled(!T && !P && S);
  ui::TItemPicker* snap = rulerButton(*this, "FBtnRulerSnap");
  snap->SetDown(E && w->input().bSnap && w->input().isSnapRuler());
  ui::TItemPicker* disp = rulerButton(*this, "FBtnRulerDisp");
  // Reads the button's own enabled state, so it has to follow the setEnabled loop above; a
  // disabled display button is shown up even if the ruler is visible.
  disp->SetDown(disp->isEnabled() && E && count > 0 && active != nullptr && active->visible());
  // Ruler editing needs the ruler shown: with the display up it ends.
  ui::TItemPicker* edit = rulerButton(*this, "FBtnRuler");
  // Does not go through BtnRulerClick, which would show the hidden ruler again because the display
  // button is up, and would then call back into this method.
  if (edit->Down() && !disp->Down() && FToolMode == tdRuler) leaveRulerEditing();
  FLstRuler->UpdateDisplayPosition(false);
  FLstRuler->DrawItems(true);
}

// Unlike the overload with a parameter, this renews just the list's layout and leaves selection
// and buttons alone.
void TToolForm::UpdateRulerView() {
  if (FWindow != nullptr && FLstRuler != nullptr) FLstRuler->UpdateDisplayPosition(true);
}

bool TToolForm::DrawRulerListNow() const {
  return FLstRuler != nullptr && FLstRuler->DrawItemsNow();
}

// Handles all pane buttons, told apart by address. Most paths end in UpdateRulerView(true), which
// sets the buttons from the document again, so a state set here lasts only if the document or the
// tool agrees with it.
void TToolForm::BtnRulerClick(const void* Sender) {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  TDrawWindow& w = *FWindow;
  TPaper& p = *w.Paper();
  ui::TItemPicker* edit = rulerButton(*this, "FBtnRuler");
  if (edit->Down() && (Sender == rulerButton(*this, "FBtnRulerDisp") ||
                       Sender == rulerButton(*this, "FBtnRulerNew") ||
                       Sender == rulerButton(*this, "FBtnRulerDel"))) {
    // Showing or hiding, adding and deleting first leave ruler editing. The button is released as
    // a real click would do it and the method calls itself once; with edit as the sender this
    // block is not entered again.
    edit->SetDown(false);
    BtnRulerClick(edit);
  }
  if (Sender == rulerButton(*this, "FBtnRulerSnap")) {
    w.input().changeSnapRuler();
  } else if (Sender == rulerButton(*this, "FBtnRulerDisp")) {
    paneCommitMove(w);
    const TRulerData* active = p.getActiveRulerData();
    if (active == nullptr) return;
    {
      // The lock lasts for the recorded event alone and is gone before the ruler image is rebuilt.
      const auto lock = w.editLock();
      p.eventRulerActivate(p.getActiveRulerIndex(), !active->visible(), true);
    }
    w.makeRulerImage();
    w.UpdateAll();
    w.setModified(true);
  } else if (Sender == rulerButton(*this, "FBtnRulerFloor") ||
             Sender == rulerButton(*this, "FBtnRulerWall1") ||
             Sender == rulerButton(*this, "FBtnRulerWall2")) {
    auto* b = static_cast<ui::TItemPicker*>(const_cast<void*>(Sender));
    TRulerData* active = p.getActiveRulerData();
    if (active == nullptr) return;
    if (!isPerspectiveRuler(active)) {
      // Only perspective rulers have snap planes, so for another kind all three buttons are
      // released and the ruler is left untouched.
      for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"})
        rulerButton(*this, n)->SetDown(false);
    } else {
      const TPersSnapState plane = b == rulerButton(*this, "FBtnRulerFloor")   ? pssFloor
                                   : b == rulerButton(*this, "FBtnRulerWall1") ? pssWall1
                                                                               : pssWall2;
      // snapState holds one bit per plane, and the enum value is the bit's number.
      const bool held = (static_cast<TPerspectiveData*>(active)->snapState() >> plane) & 1u;
      // The click has flipped the button already: down means the plane is to snap.
      if (held && !b->Down()) {
        setPersSnap();
        UpdateRulerView(true);
        return;
      }
      // A plane that did not snap is switched on even if the click left its button up. setPersSnap
      // reads the buttons, so they must be right before it is called.
      if (!held && !b->Down()) b->SetDown(true);
      setPersSnap();
    }
  } else if (Sender == edit) {
    paneCommitMove(w);
    ui::TItemPicker* disp = rulerButton(*this, "FBtnRulerDisp");
    if (!disp->Down()) {
      disp->SetDown(true);
      // Shown first (a ruler already shown records nothing).
      if (p.getActiveRulerData() != nullptr && !p.getActiveRulerData()->visible()) {
        const auto lock = w.editLock();
        p.eventRulerActivate(p.getActiveRulerIndex(), true, true);
      }
    }
    // The tool mode decides the direction, not the button, so callers may release the button
    // beforehand. Entering saves the current tool and sub tool, and leaving restores exactly that
    // pair.
    if (FToolMode == tdRuler) {
      FToolMode = FPreChangeTool;
      FToolSubMode = FPreChangeToolSub;
      edit->SetDown(false);
    } else {
      FPreChangeTool = FToolMode;
      FPreChangeToolSub = TToolSubKind(FToolSubMode);
      FToolMode = tdRuler;
      FToolSubMode = tskRuler;
      edit->SetDown(true);
    }
    w.makeRulerImage();
    w.BltPaperView(nullptr);
    w.UpdateAll();
    renewWindowTools();
    UpdateOptionView(true);
  } else if (Sender == rulerButton(*this, "FBtnRulerNew")) {
    SNewRulerParam param;
    // Cancelling the dialog adds nothing; the pane is still refreshed below.
    if (execNewRulerDialog(param, TRulerMngr::getNewRulerName()) == kPaletteDialogOK)
      w.addNewRulerFast(param.name, param.rulerType, param.opaque);
  } else if (Sender == rulerButton(*this, "FBtnRulerDel")) {
    if (p.getRulerCount() > 0) runHostAction("actRlrDel");
  }
  UpdateRulerView(true);
}

// Does nothing without a window, so leaveRulerEditing can call it unconditionally.
void TToolForm::renewWindowTools() {
  if (FWindow == nullptr) return;
  FWindow->input().UpdateControls();
  FWindow->input().updateEventProcs(false);
}

// Restores the saved tool without committing a move, showing the ruler or refreshing the pane,
// which lets UpdateRulerView call it. Call it only in tdRuler mode, as the saved tool is otherwise
// out of date.
void TToolForm::leaveRulerEditing() {
  FToolMode = FPreChangeTool;
  FToolSubMode = FPreChangeToolSub;
  rulerButton(*this, "FBtnRuler")->SetDown(false);
  renewWindowTools();
  UpdateOptionView(true);
}

void TToolForm::endRulerEdit() {
  // Without the list the pane was not wired, so the button is not looked up at all.
  ui::TItemPicker* edit = FLstRuler != nullptr ? rulerButton(*this, "FBtnRuler") : nullptr;
  if (edit == nullptr || !edit->Down()) return;
  // Imitates the flip of a real click; BtnRulerClick then sees the ruler tool active and goes back
  // to the earlier one.
  edit->SetDown(false);
  BtnRulerClick(edit);
}

void TToolForm::PopRulerPopup() {
  TDrawWindow* w = FWindow;
  const bool W = w != nullptr && w->Paper() != nullptr && w->Paper()->Ready();
  const bool busy =
      W && (w->Paper()->FreeTransformer() != nullptr || w->Paper()->HasCustomTextEditor());
  // New rulers need an editable document with no free transform or text editor in progress.
  // Duplicate, delete and properties also need canUseRuler to agree.
  const bool A = W && paneCanEdit(*w) && !busy;
  const bool B = W && canUseRuler(w->Paper()) && !busy;
  for (const char* n :
       {"MenuRulerNew", "MenuRulerPers", "MenuRulerParallel", "MenuRulerRadiant", "MenuRulerCircle",
        "MenuRulerPersOne", "MenuRulerPersTwo", "MenuRulerPersThree"})
    MenuItem(QString::fromLatin1(n))->setEnabled(A);
  for (const char* n : {"MenuRulerDuplicate", "MenuRulerDelete", "MenuRulerProperty"})
    MenuItem(QString::fromLatin1(n))->setEnabled(A && B);
  // A checkable action toggles itself when triggered, so choosing the current type again would
  // uncheck it. Setting both marks at each opening keeps exactly the list's type checked.
  MenuItem(QStringLiteral("MenuRulerIconM"))->setChecked(FLstRuler->ListType() == ui::lvIconM);
  MenuItem(QStringLiteral("MenuRulerListM"))->setChecked(FLstRuler->ListType() == ui::lvListM);
}

void TToolForm::MenuRulerListType(bool AIcons) {
  if (AIcons) {
    FLstRuler->SetListType(ui::lvIconM);
    // The icon type also sets the direction; the list type leaves it as it is.
    FLstRuler->SetDirection(ui::lvdTopDown);
  } else {
    FLstRuler->SetListType(ui::lvListM);
  }
  UpdateRulerView(false);
}

// The buttons are the source and the ruler the target: the three down states are written to the
// active perspective ruler as its snap planes. Other kinds are left alone.
void TToolForm::setPersSnap() {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  TRulerData* active = FWindow->Paper()->getActiveRulerData();
  if (!isPerspectiveRuler(active)) return;
  static_cast<TPerspectiveData*>(active)->setSnapMode(rulerButton(*this, "FBtnRulerFloor")->Down(),
                                                      rulerButton(*this, "FBtnRulerWall1")->Down(),
                                                      rulerButton(*this, "FBtnRulerWall2")->Down());
}

void TToolForm::FLstRulerChange() {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  const TRulerData* active = FWindow->Paper()->getActiveRulerData();
  ui::TItemPicker* edit = rulerButton(*this, "FBtnRuler");
  // Editing a hidden ruler ends.
  if (active != nullptr && edit->Down() && !active->visible()) {
    edit->SetDown(false);
    BtnRulerClick(edit);
  }
  // A parallel or radiant ruler snaps to no plane: the first plane button down is released.
  if (active != nullptr &&
      (active->rulerType() == typeRulerParallel || active->rulerType() == typeRulerRadiation)) {
    for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"}) {
      ui::TItemPicker* b = rulerButton(*this, n);
      if (!b->Down()) continue;
      b->SetDown(false);
      BtnRulerClick(b);
      // One call is enough, because for a ruler without planes BtnRulerClick releases all three
      // buttons.
      break;
    }
  }
  // Choosing another ruler always leaves ruler editing.
  if (active != nullptr && edit->Down()) {
    edit->SetDown(false);
    BtnRulerClick(edit);
  }
  // A newly chosen perspective ruler takes over the planes that the buttons show at this moment.
  // It runs after the releases above, so it reads their final state.
  setPersSnap();
  UpdateOptionView(true);
  UpdateRulerView(false);
  FWindow->makeRulerImage();
  FWindow->UpdatePaperView(nullptr);
  paneUpdateAnts(*FWindow);
}

// Accepts drags from this pane's own list alone. On the new button the question is whether a copy
// may go right behind the selected row, so row 2 asks for position 3.
bool TToolForm::RulerButtonDragOver(const QWidget* AButton, const QObject* ASource) const {
  if (FLstRuler == nullptr || ASource != FLstRuler || FWindow == nullptr) return false;
  const Integer sel = FLstRuler->GetSelectIndex();
  if (AButton == Control(QStringLiteral("FBtnRulerNew")))
    return FLstRuler->CanDuplicateItem(sel + 1, FLstRuler, sel);
  if (AButton == Control(QStringLiteral("FBtnRulerDel"))) return FLstRuler->CanDeleteItem(sel);
  return false;
}

bool TToolForm::RulerButtonDragDrop(const QWidget* AButton, const QObject* ASource) {
  // The drop repeats the test, since the state may have changed since the drag passed over. Just
  // the two buttons get through it, so whatever is not the new button is the delete button.
  if (!RulerButtonDragOver(AButton, ASource)) return false;
  return runHostAction(AButton == Control(QStringLiteral("FBtnRulerNew")) ? "actRlrDup"
                                                                          : "actRlrDel");
}

}  // namespace vg
