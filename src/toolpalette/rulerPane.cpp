// The ruler pane, as far as it goes: the attached window's rulers in the ruler list, the
// buttons' enabled and down states from the document, snapping to rulers, the active ruler
// shown or hidden (recorded), delete through the main window's action, and the list's drops.
#include <QAction>
#include <QMenu>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerData.h"
#include "toolpalette/paneCommands.h"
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

ui::TItemPicker* rulerButton(const TToolForm& f, const char* name) {
  return static_cast<ui::TItemPicker*>(f.Control(QString::fromLatin1(name)));
}

}  // namespace

void TToolForm::wireRulerPane(TkXDockView*) {
  FLstRuler->SetSupportCommand(
      {ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop, ui::lvcEditDialog});
  FLstRuler->SetUseSelectPreview(false);
  FLstRuler->SetOnChange([this](QObject*) { FLstRulerChange(); });
  addControl("FLstRuler", FLstRuler);
  for (const char* n : {"FBtnRulerSnap", "FBtnRulerDisp", "FBtnRulerDel", "FBtnRulerFloor",
                        "FBtnRulerWall1", "FBtnRulerWall2"}) {
    ui::TItemPicker* b = rulerButton(*this, n);
    b->SetOnClick([this](ui::TItemPicker* s) { BtnRulerClick(s); });
    b->SetOnDblClick([this](ui::TItemPicker* s) { BtnRulerClick(s); });
  }
  for (const char* n : {"FBtnRulerNew", "FBtnRulerDel"}) {
    QWidget* b = Control(QString::fromLatin1(n));
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return RulerButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { RulerButtonDragDrop(b, s); });
  }
}

void TToolForm::UpdateRulerView(bool ASelectPreview) {
  if (FLstRuler == nullptr) return;
  TDrawWindow* w = FWindow;
  const bool W = w != nullptr && w->Paper() != nullptr && w->Paper()->Ready();
  const bool E = W && paneCanEdit(*w);
  const TPaper* p = W ? w->Paper() : nullptr;
  const bool P = W && w->m_eventPlaying;
  const bool T = W && p->FreeTransformer() != nullptr;
  const bool X = W && p->HasCustomTextEditor();
  const bool L = W && (w->FLoadingFromFile || w->FSavingToFile);
  const TRulerData* active = W ? p->getActiveRulerData() : nullptr;
  const bool isPers = E && isPerspectiveRuler(active);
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
  if (S) FLstRuler->SetSelectPreviewIndex(p->getActiveRulerIndex());
  for (const char* n : {"FBtnRulerSnap", "FBtnRulerDisp", "FBtnRuler"})
    rulerButton(*this, n)->setEnabled(!T && !P && S);
  for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"})
    rulerButton(*this, n)->setEnabled(!T && !P && isPers && S);
  rulerButton(*this, "FBtnRulerDel")->setEnabled(!T && !P && S);
  ui::TItemPicker* snap = rulerButton(*this, "FBtnRulerSnap");
  snap->SetDown(E && w->input().bSnap && w->input().isSnapRuler());
  ui::TItemPicker* disp = rulerButton(*this, "FBtnRulerDisp");
  disp->SetDown(disp->isEnabled() && E && count > 0 && active != nullptr && active->visible());
  FLstRuler->UpdateDisplayPosition(false);
  FLstRuler->DrawItems(true);
}

void TToolForm::UpdateRulerView() {
  if (FWindow != nullptr && FLstRuler != nullptr) FLstRuler->UpdateDisplayPosition(true);
}

bool TToolForm::DrawRulerListNow() const {
  return FLstRuler != nullptr && FLstRuler->DrawItemsNow();
}

void TToolForm::BtnRulerClick(const void* Sender) {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  TDrawWindow& w = *FWindow;
  TPaper& p = *w.Paper();
  if (Sender == rulerButton(*this, "FBtnRulerSnap")) {
    w.input().changeSnapRuler();
  } else if (Sender == rulerButton(*this, "FBtnRulerDisp")) {
    paneCommitMove(w);
    const TRulerData* active = p.getActiveRulerData();
    if (active == nullptr) return;
    {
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
      for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"})
        rulerButton(*this, n)->SetDown(false);
    } else {
      const TPersSnapState plane = b == rulerButton(*this, "FBtnRulerFloor")   ? pssFloor
                                   : b == rulerButton(*this, "FBtnRulerWall1") ? pssWall1
                                                                               : pssWall2;
      const bool held = (static_cast<TPerspectiveData*>(active)->snapState() >> plane) & 1u;
      // The click has flipped the button already: down means the plane is to snap.
      if (held && !b->Down()) {
        setPersSnap();
        UpdateRulerView(true);
        return;
      }
      if (!held && !b->Down()) b->SetDown(true);
      setPersSnap();
    }
  } else if (Sender == rulerButton(*this, "FBtnRulerDel")) {
    if (p.getRulerCount() > 0) runHostAction("actRlrDel");
  }
  UpdateRulerView(true);
}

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
  // A parallel or radiant ruler snaps to no plane: the first plane button down is released.
  const TRulerData* active = FWindow->Paper()->getActiveRulerData();
  if (active != nullptr &&
      (active->rulerType() == typeRulerParallel || active->rulerType() == typeRulerRadiation)) {
    for (const char* n : {"FBtnRulerFloor", "FBtnRulerWall1", "FBtnRulerWall2"}) {
      ui::TItemPicker* b = rulerButton(*this, n);
      if (!b->Down()) continue;
      b->SetDown(false);
      BtnRulerClick(b);
      break;
    }
  }
  setPersSnap();
  UpdateRulerView(false);
  FWindow->makeRulerImage();
  FWindow->UpdatePaperView(nullptr);
  paneUpdateAnts(*FWindow);
}

bool TToolForm::RulerButtonDragOver(const QWidget* AButton, const QObject* ASource) const {
  if (FLstRuler == nullptr || ASource != FLstRuler || FWindow == nullptr) return false;
  const Integer sel = FLstRuler->GetSelectIndex();
  if (AButton == Control(QStringLiteral("FBtnRulerNew")))
    return FLstRuler->CanDuplicateItem(sel + 1, FLstRuler, sel);
  if (AButton == Control(QStringLiteral("FBtnRulerDel"))) return FLstRuler->CanDeleteItem(sel);
  return false;
}

bool TToolForm::RulerButtonDragDrop(const QWidget* AButton, const QObject* ASource) {
  if (!RulerButtonDragOver(AButton, ASource)) return false;
  return runHostAction(AButton == Control(QStringLiteral("FBtnRulerNew")) ? "actRlrDup"
                                                                          : "actRlrDel");
}

}  // namespace vg
