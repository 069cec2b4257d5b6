// The layer pane: the layer list of the attached window's document, the blend mode (previewed
// while its menu is browsed), the opacity of the selected layers (live while dragged or typed,
// recorded once at the end), the protect, clipping and lock toggles, and the new layer, new set,
// new mask and delete buttons with their drops. Everything shown is read back from the window.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include <cmath>

#include "brush/paintMode.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/paneCommands.h"
#include "toolpalette/paneDrops.h"
#include "toolpalette/toolForm.h"
#include "ui/blendModeDropDown.h"
#include "ui/glyphLabel.h"
#include "ui/imageButtons.h"
#include "ui/numPopup.h"

namespace vg {

// Rounds to the nearest byte: 50 gives 127.5 + 0.5 = 128. The negated test sends NaN to 0 along
// with negative input, and the upper test runs before the cast, so 100 (255.5) and anything larger
// give 255 instead of overflowing the Byte.
Byte PercentToOpacity(Single APercent) {
  const Single v = APercent * 255.0f / 100.0f + 0.5f;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return Byte(Integer(v));
}

// Rounds to the nearest whole percent: 128 gives 50.2 + 0.5, cut to 50. A whole percent survives
// the trip through PercentToOpacity and back, but a byte need not: 127 also shows as 50, and 50
// turns into 128.
Byte OpacityToPercent(Byte AOpacity) {
  const Integer v = Integer(Single(AOpacity) * 100.0f / 255.0f + 0.5f);
  return Byte(std::clamp(v, Integer(0), Integer(100)));
}

namespace {

// The menu's list layout items.
constexpr std::pair<const char*, ui::TListViewType> kLayerDisplayItems[] = {
    {"MenuLayerDispText", ui::lvText},
    {"MenuLayerDispListS", ui::lvListS},
    {"MenuLayerDispListM", ui::lvListM},
    {"MenuLayerDispListL", ui::lvListL}};

// The conditions the pane's rules are written in.
struct SLayerPaneFlags {
  bool W = false;   // a window with a document is attached
  bool E = false;   // it accepts an edit
  bool E2 = false;  // the same with the network allowed
  bool P = false;   // it plays events back
  bool T = false;   // a free transform runs
  bool X = false;   // the in-canvas text editor is open
  bool L = false;   // a file is loaded or saved
  bool M = false;   // more than one layer is selected
};

// Without a window, a document or at least one layer every flag stays false. A true E therefore
// implies all three, which is why the handlers below dereference the paper and its active layer
// right after testing E.
SLayerPaneFlags layerPaneFlags(TDrawWindow* w) {
  SLayerPaneFlags f;
  if (w == nullptr || w->Paper() == nullptr || w->Paper()->getLayerCount() <= 0) return f;
  const TPaper& p = *w->Paper();
  f.W = true;
  f.E = paneCanEdit(*w);
  f.E2 = canAcceptEditCmd(*w, true, false, true, true);
  f.P = w->m_eventPlaying;
  f.T = p.FreeTransformer() != nullptr;
  f.X = p.HasCustomTextEditor();
  f.L = w->FLoadingFromFile || w->FSavingToFile;
  f.M = p.SelectedMultipleLayers();
  return f;
}

// The cast is unchecked: T must be the class the control was really created with under that name.
template <class T>
T* layerPaneControl(const TToolForm& form, const char* name) {
  return static_cast<T*>(form.Control(QString::fromLatin1(name)));
}

// SetDown can run the toggle's own handler, so the pane's refresh calls this while
// psLayerBlendUpdate is set, the state those handlers test before doing anything.
void setLayerToggle(ui::TItemPicker* b, bool down, bool enabled) {
  if (b == nullptr) return;
  b->setEnabled(enabled);
  b->SetDown(down);
}

// The document rectangle the pane's merges cover.
sRect layerPaneDocRect(const TPaper& p) {
  const sSize s = p.PaperSize();
  return sRect{0, 0, s.x, s.y};
}

// The whole view redrawn with the marching ants and repainted; the merge keeps off the view.
void layerPaneRedraw(TDrawWindow& w) {
  w.UpdatePaperView(nullptr);
  paneUpdateAnts(w);
  w.SetThreadUpdateMode(umOutOfView);
}

}  // namespace

// True means the action was triggered, not that its command changed anything. The slots run inside
// trigger(), so the window's document may be a different one or gone on return, and callers look
// at Paper() again before using it.
bool TToolForm::runHostAction(const char* name) {
  QAction* a = FHost->action(QString::fromLatin1(name));
  if (a == nullptr || !a->isEnabled()) return false;
  a->trigger();
  return true;
}

// Runs once the pane's named controls exist, since their lookups are dereferenced without a test.
// The list is a child of the view, which owns it from then on.
void TToolForm::wireLayerPane(TkXDockView* view) {
  FLstLyr = new TLayerListView(view);
  FLstLyr->SetSupportCommand(
      {ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop, ui::lvcEditDialog});
  FLstLyr->SetOnChange([this](QObject*) { LayerListViewChange(); });
  addControl("FLstLyr", FLstLyr);

  NumLyrDens.SetValues(nullptr, 100, 0, 100);
  NumLyrDens.SetValueDefault(100);
  NumLyrDens.SetOnChange([this](ui::TNumMngr*) { LayerDensityChange(); });
  auto* edit = layerPaneControl<ui::TNumLabelEditPopup>(*this, "EdtLyrDens");
  edit->SetAssociate(&NumLyrDens);
  // Entering the field and opening its popup both begin an opacity edit, and leaving or closing
  // either one ends it. Start does nothing while an edit runs and End does nothing without one, so
  // overlapping pairs are harmless: after enter, open, close, the later exit finds no edit to end.
  edit->SetOnEditEnter([this](QObject*) { LayerDensityStart(); });
  edit->SetOnEditExit([this](QObject*) { LayerDensityEnd(); });
  edit->SetOnPopupOpen([this](QObject*) { LayerDensityStart(); });
  edit->SetOnPopupClose([this](QObject*) { LayerDensityEnd(); });
  auto* label = layerPaneControl<ui::TkXGlyphLabel>(*this, "FLblLyrDens");
  label->setToolTip(edit->toolTip());
  // With label dragging switched off, no edit begins here, and the drag callback below leaves the
  // value alone too.
  label->SetOnBeginDrag([this](ui::TkXGlyphLabel*, Single& APosition) {
    if (!appProfile().EnbLblDrag) return;
    APosition = NumLyrDens.Position();
    LayerDensityStart();
  });
  label->SetOnDrag([this](ui::TkXGlyphLabel*, Single APosition) {
    if (appProfile().EnbLblDrag) NumLyrDens.SetPosition(APosition);
  });
  label->SetOnEndDrag([this](ui::TkXGlyphLabel*, Single) { LayerDensityEnd(); });
  label->SetOnDblClick([this](ui::TkXGlyphLabel*) { LayerDensityReset(); });

  auto* blend = layerPaneControl<ui::TBlendModeDropDown>(*this, "FDrpLyrMode");
  blend->SetOnChange([this](ui::TItemPicker* s) { LayerBlendChange(s); });
  // The view watches the drop-down's menu, and its three callbacks below drive the preview:
  // entering the menu saves the mode, each item shows one, and leaving puts the saved mode back.
  blend->SetOnMenu([view](QMenu& m) { view->WatchMenu(&m); });
  view->SetOnEnterMenuLoop([this](QObject*) { LayerBlendPopupStart(); });
  view->SetOnExitMenuLoop([this](QObject*) { LayerBlendPopupEnd(); });
  view->SetOnMenuItemSelect([this](QObject*, Integer n) { LayerBlendPreview(n); });

  layerPaneControl<ui::TItemPicker>(*this, "FBtnPrtLyrA")->SetOnDown([this](ui::TItemPicker*) {
    ProtectLayerAlphaChange();
  });
  layerPaneControl<ui::TItemPicker>(*this, "FBtnClipping")->SetOnDown([this](ui::TItemPicker*) {
    LayerClippingChange();
  });
  layerPaneControl<ui::TItemPicker>(*this, "FBtnLock")->SetOnDown([this](ui::TItemPicker*) {
    LayerLockChange();
  });
  auto* lyrNew = layerPaneControl<ui::TItemPicker>(*this, "FBtnLyrNew");
  // Click and double click share this handler, so the second of two quick clicks makes another
  // layer. The modifiers are read when the click arrives.
  auto newClick = [this](ui::TItemPicker*) { BtnLyrNewClick(QApplication::keyboardModifiers()); };
  lyrNew->SetOnClick(newClick);
  lyrNew->SetOnDblClick(newClick);
  auto* setNew = layerPaneControl<ui::TItemPicker>(*this, "FBtnSetNew");
  setNew->SetOnClick([this](ui::TItemPicker*) { BtnSetNewClick(); });
  setNew->SetOnDblClick([this](ui::TItemPicker*) { BtnSetNewClick(); });
  layerPaneControl<ui::TItemPicker>(*this, "FBtnMaskNew")->SetOnClick([this](ui::TItemPicker*) {
    BtnLyrMaskNewClick(QApplication::keyboardModifiers(), QApplication::mouseButtons());
  });
  auto* del = layerPaneControl<ui::TItemPicker>(*this, "FBtnLyrDel");
  del->SetOnClick([this](ui::TItemPicker*) { BtnLyrDelClick(); });
  del->SetOnDblClick([this](ui::TItemPicker*) { BtnLyrDelClick(); });
  // Each button is captured by value, as the loop variable is gone when a drop comes. The same
  // pointer then tells the two drop handlers which rule applies.
  for (QWidget* b :
       {static_cast<QWidget*>(lyrNew), static_cast<QWidget*>(setNew), static_cast<QWidget*>(del)}) {
    makePaneDropTarget(
        b, [this, b](const ui::TkXListView* s) { return LayerButtonDragOver(b, s); },
        [this, b](ui::TkXListView* s) { LayerButtonDragDrop(b, s); });
  }

  QMenu* pop = Menu(QStringLiteral("PopLayer"));
  // The list is the context object, so Qt cuts these connections when it is destroyed and the
  // lambdas cannot run for a pane without a list.
  QObject::connect(pop, &QMenu::aboutToShow, FLstLyr, [this] { PopLayerPopup(); });
  for (const auto& [item, type] : kLayerDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setCheckable(true);
    // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
    const ui::TListViewType t = type;
    QObject::connect(a, &QAction::triggered, FLstLyr, [this, t] { MenuLayerClick(t); });
  }
  FLstLyr->SetListType(ui::lvListM);
}

// ---------------------------------------------------------------------------------------
// The pane from the window

void TToolForm::UpdateLists() {
  UpdateLayerView();
  UpdateMaskView();
  UpdateRulerView(false);
}

// The full refresh: it reads the document and sets every control, with the commands behind them
// held off, then redraws the list. It also runs with no window attached and then shows neutral
// values. It does nothing until the view and the list exist.
void TToolForm::UpdateLayerView() {
  TkXDockView* view = FViews[pvLayer];
  if (view == nullptr || FLstLyr == nullptr) return;
  const SLayerPaneFlags f = layerPaneFlags(FWindow);
  auto* blend = layerPaneControl<ui::TBlendModeDropDown>(*this, "FDrpLyrMode");
  auto* prt = layerPaneControl<ui::TItemPicker>(*this, "FBtnPrtLyrA");
  auto* clip = layerPaneControl<ui::TItemPicker>(*this, "FBtnClipping");
  auto* lock = layerPaneControl<ui::TItemPicker>(*this, "FBtnLock");
  QWidget* del = Control(QStringLiteral("FBtnLyrDel"));
  QWidget* mask = Control(QStringLiteral("FBtnMaskNew"));
  view->setEnabled(!f.T);
  // The controls take the values without running their commands.
  const auto quietDensity = [this](Single v) {
    // The handler is taken off while the value is set; otherwise a mere refresh would write the
    // rounded value back to the selected layers. A layer at 127 shows as 50, which
    // LayerDensityChange would store as 128.
    NumLyrDens.SetOnChange({});
    NumLyrDens.SetValue(v);
    NumLyrDens.SetOnChange([this](ui::TNumMngr*) { LayerDensityChange(); });
  };
  const bool busy = f.T || f.X || f.L;
  {
    // While this state is held, LayerBlendChange cannot enter its own guard and the three toggle
    // handlers return at once, so setting the controls records nothing in the document.
    TPaletteGuard quiet(FPalStat, psLayerBlendUpdate);
    if (f.W) {
      TPaper& p = *FWindow->Paper();
      const CLayerData* ld = p.getActiveLayerData();
      blend->SetLayerType(ld->LayerType());
      blend->SetBlendMode(layerModeToBlendMode(ld->mode()));
      quietDensity(OpacityToPercent(ld->Opacity()));
      // The down states are combined with E, so while edits are refused the toggles show as up
      // whatever the layers hold. Protection is offered for an active raster layer only.
      setLayerToggle(prt, f.E && SelectedLayersIsProtectedMask(*FWindow),
                     ld->LayerType() == ltRaster && !busy);
      setLayerToggle(clip, f.E && FWindow->SelectedLayersIsClipped(), !busy);
      setLayerToggle(lock, f.E && FWindow->SelectedLayersIsLocked(), !busy);
      bool canDelete = false;
      // The delete button follows the edit target: a layer has to be deletable by the document's
      // own rule, a mask target needs no such check, and other targets have nothing to delete.
      switch (p.EditMode()) {
        case emLayerImage:
          canDelete = p.CanLayerDelete();
          break;
        case emLayerMask:
          canDelete = true;
          break;
        default:
          break;
      }
      del->setEnabled(f.E && !f.T && !f.X && canDelete);
      // One mask per layer: the button goes off when the active layer already has one or is
      // locked.
      mask->setEnabled(f.E && !ld->HasLayerMask() && !ld->Locked());
    } else {
      blend->SetLayerType(ltRaster);
      blend->SetBlendMode(bmStandard);
      quietDensity(NumLyrDens.ValueDefault());
      setLayerToggle(prt, false, false);
      setLayerToggle(clip, false, false);
      setLayerToggle(lock, false, false);
      del->setEnabled(false);
      mask->setEnabled(false);
    }
  }
  // The blend mode is written to the active layer alone, so it is off while several layers are
  // selected. The opacity controls stay on, as their edit covers the whole selection.
  blend->setEnabled(f.W && !(busy || f.M));
  for (const char* n : {"FLblLyrDens", "EdtLyrDens", "StaticLyrDens"}) {
    if (QWidget* c = Control(QString::fromLatin1(n))) c->setEnabled(f.W && !busy);
  }
  Control(QStringLiteral("FBtnLyrNew"))->setEnabled(f.E && !busy);
  Control(QStringLiteral("FBtnSetNew"))->setEnabled(f.E && !busy);
  FLstLyr->setEnabled(!busy);
  // During playback the list is still drawn and updated but takes no mouse input.
  FLstLyr->SetIgnoreMouseEvent(f.P);
  {
    // The row queries of both calls share one walk over the stack. The block ends before the
    // repaint, so the fixed rows do not outlive the drawing they were made for.
    const TLayerListView::TFixedRows rows(*FLstLyr);
    FLstLyr->DrawItems(true);
    FLstLyr->UpdateDisplayPosition(false);
  }
  FLstLyr->repaint();
}

// The light refresh: it redraws the list alone and leaves the mode, opacity and toggle controls as
// they are. The index is ignored. It also posts an ordinary update, where the full refresh
// repaints at once.
void TToolForm::UpdateLayerView(Integer) {
  if (FWindow == nullptr || FLstLyr == nullptr) return;
  {
    const TLayerListView::TFixedRows rows(*FLstLyr);
    FLstLyr->UpdateDisplayPosition(true);
    FLstLyr->DrawItems(true);
  }
  FLstLyr->update();
}

bool TToolForm::DrawLayerListNow() const { return FLstLyr != nullptr && FLstLyr->DrawItemsNow(); }

// Another active layer brings its own mode, opacity, toggles and edit target, so the full refresh
// is needed here.
void TToolForm::LayerListViewChange() { UpdateLayerView(); }

// ---------------------------------------------------------------------------------------
// Blend mode

void TToolForm::LayerBlendPopupStart() {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  FWindow->SetThreadUpdateMode(umViewOnly);
  FOriginalLayerMode = FWindow->Paper()->getActiveLayerData()->mode();
  FLyrBlendPreviewed = false;
}

void TToolForm::LayerBlendPreview(Integer ABlendMode) {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  // Values outside the blend modes, such as -1, are dropped before the cast to the enumeration.
  if (ABlendMode < 0 || ABlendMode > bmLuminosity) return;
  FLyrBlendPreviewed = true;
  FWindow->UpdateBlendPreview(blendModeToLayerMode(TBlendMode(ABlendMode)));
}

// The menu closed: the layer's own mode is back, and after a preview the merged image is made
// from it again (a preview must not outlive the menu in what view and files read).
void TToolForm::LayerBlendPopupEnd() {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  FWindow->SetThreadUpdateMode(umAll);
  // The merge of the last preview is stopped before the mode it reads is put back, and the write
  // itself is made under the edit lock.
  FWindow->StopMergeThread();
  TPaper& p = *FWindow->Paper();
  {
    const auto lock = FWindow->editLock();
    p.getActiveLayerData()->setMode(FOriginalLayerMode);
  }
  if (FLyrBlendPreviewed) {
    FLyrBlendPreviewed = false;
    const sRect r = layerPaneDocRect(p);
    FWindow->StartMergeThread(&r, false, false);
  }
}

// The sender is only compared by address: anything but the drop-down leads straight to the list
// refresh. The guard turns the call away when the refresh itself set the control.
void TToolForm::LayerBlendChange(const void* Sender) {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  TPaletteGuard guard(FPalStat, psLayerBlendUpdate);
  if (!guard.Entered()) return;
  TDrawWindow& w = *FWindow;
  TPaper& p = *w.Paper();
  const Integer index = p.ActiveLayer();
  auto* blend = layerPaneControl<ui::TBlendModeDropDown>(*this, "FDrpLyrMode");
  if (Sender == blend) {
    const TLayerMode mode = blendModeToLayerMode(blend->BlendMode());
    paneCommitMove(w);
    // The layer must hold its own mode here, not a previewed one: a previewed mode would equal the
    // choice, and nothing would be recorded. Choosing the mode already in use adds no undo step
    // and only redraws.
    if (mode == p.getActiveLayerData()->mode()) {
      layerPaneRedraw(w);
    } else {
      bool ok;
      {
        const auto lock = w.editLock();
        ok = p.EventLayerMode(index, mode, true);
      }
      if (ok) w.setModified(true);
      layerPaneRedraw(w);
      const sRect r = layerPaneDocRect(p);
      w.StartMergeThread(&r, true, false);
    }
  }
  UpdateLayerView(index);
}

// ---------------------------------------------------------------------------------------
// Opacity

void TToolForm::LayerDensityStart() {
  if (FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  // A second start must not reach BackupOpacity: it would replace the saved opacities with the
  // live ones, and the recorded step would then begin from the wrong values.
  if (FPalStat.Has(psLayerDensityUpdate)) return;
  FPalStat.Include(psLayerDensityUpdate);
  // Remembered because another window may be attached before the edit ends.
  FLyrDensWindow = FWindow;
  FWindow->BackupOpacity();
  FWindow->SetThreadUpdateMode(umViewOnly);
}

// Applies the value to the selected layers without recording it; LayerDensityEnd makes the single
// undo step.
void TToolForm::LayerDensityChange() {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  // The live value goes by whole percents: 49.9 is cut to 49, which gives 125.
  const Byte opacity = PercentToOpacity(std::trunc(NumLyrDens.Value()));
  bool changed;
  {
    const auto lock = FWindow->editLock();
    changed = FWindow->Paper()->ChangeLayersOpacity(opacity, false);
  }
  // Many small moves land on the same byte; those start no new merge.
  if (changed) {
    const sRect r = layerPaneDocRect(*FWindow->Paper());
    FWindow->StartMergeThread(&r, false, false);
  }
}

void TToolForm::LayerDensityEnd() {
  if (!FPalStat.Has(psLayerDensityUpdate)) return;
  // The edit belongs to the window it began in, attached or not by now.
  TDrawWindow* w = FLyrDensWindow;
  // Clears the running state on every way out. As a destructor it runs last, so the state still
  // holds during the recording and the list refresh below.
  struct SClear {
    TToolForm& f;
    ~SClear() {
      f.FPalStat.Exclude(psLayerDensityUpdate);
      f.FLyrDensWindow = nullptr;
    }
  } clear{*this};
  if (w == nullptr || !layerPaneFlags(w).E) return;
  w->StopMergeThread();
  w->SetThreadUpdateMode(umOutOfView);
  const Byte opacity = PercentToOpacity(NumLyrDens.Value());
  // The saved opacities go back before the recorded change, so the undo step runs from the value
  // before the edit to the final one. After a drag from 255 down to 128, undo has to return to
  // 255, not to the last live value.
  w->RestoreOpacity();
  w->doSelectedLayersOpacity(opacity, true);
  // The list shows the attached window, so an edit that ended for another one leaves it alone.
  if (w == FWindow) UpdateLayerView(w->Paper()->ActiveLayer());
}

// Returns the active layer to the default opacity as one step. The old byte is read first, because
// setting the number can run LayerDensityChange and alter the layer at once.
void TToolForm::LayerDensityReset() {
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  TDrawWindow& w = *FWindow;
  TPaper& p = *w.Paper();
  const Integer index = p.ActiveLayer();
  FOldLyrDens = p.getActiveLayerData()->Opacity();
  NumLyrDens.SetValue(NumLyrDens.ValueDefault());
  w.SetThreadUpdateMode(umOutOfView);
  const Byte opacity = PercentToOpacity(NumLyrDens.Value());
  // A layer already at the default has no earlier value to restore. Otherwise the old byte is put
  // back first so the recorded change starts from it: 128 is restored, then 128 to 255 is
  // recorded.
  if (opacity == FOldLyrDens) {
    w.doLayerOpacity(index, opacity, false);
  } else {
    {
      const auto lock = w.editLock();
      p.SetLayerTrans(index, FOldLyrDens);
    }
    w.doLayerOpacity(index, opacity, true);
  }
  UpdateLayerView(index);
}

// ---------------------------------------------------------------------------------------
// Toggles and buttons

void TToolForm::ProtectLayerAlphaChange() {
  // The refresh sets the toggle to what the document holds: nothing to do.
  if (FPalStat.Has(psLayerBlendUpdate)) return;
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  const bool down = layerPaneControl<ui::TItemPicker>(*this, "FBtnPrtLyrA")->Down();
  // The button has already flipped when this runs, so it is compared with the document and the
  // action runs only on a difference.
  if (down != SelectedLayersIsProtectedMask(*FWindow)) runHostAction("ActLyrProtectA");
}

void TToolForm::LayerClippingChange() {
  // The refresh sets the toggle to what the document holds: nothing to do.
  if (FPalStat.Has(psLayerBlendUpdate)) return;
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  const bool down = layerPaneControl<ui::TItemPicker>(*this, "FBtnClipping")->Down();
  if (down != FWindow->SelectedLayersIsClipped()) runHostAction("ActLyrClipUnder");
}

void TToolForm::LayerLockChange() {
  // The refresh sets the toggle to what the document holds: nothing to do.
  if (FPalStat.Has(psLayerBlendUpdate)) return;
  if (FIsPlay || FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  const bool down = layerPaneControl<ui::TItemPicker>(*this, "FBtnLock")->Down();
  if (down == FWindow->SelectedLayersIsLocked()) return;
  runHostAction("ActLyrLock");
  // The lock also decides whether a mask can be added, so the whole pane is refreshed and not just
  // the list.
  UpdateLayerView();
}

void TToolForm::BtnLyrNewClick(Qt::KeyboardModifiers AKeys) {
  if (FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  // The window is held in a local so that the checks after the command concern the one it began
  // in.
  TDrawWindow* w = FWindow;
  if (AKeys & Qt::AltModifier) {
    runHostAction("ActLyrNew");
  } else {
    w->createLayer(LM_STD);
  }
  // The command may have left the window without a document, and then there is nothing to mark or
  // show.
  if (w->Paper() == nullptr) return;
  w->setModified(true);
  UpdateLayerView();
}

void TToolForm::BtnSetNewClick() {
  if (FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  FWindow->doLayersetCreate(false);
  FWindow->setModified(true);
  UpdateLayerView();
}

void TToolForm::BtnLyrMaskNewClick(Qt::KeyboardModifiers AKeys, Qt::MouseButtons AButtons) {
  if (FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  // Shift 1, Alt 2, Ctrl 4 and the mouse buttons above: none reveals, Alt alone hides.
  Integer state = 0;
  if (AKeys & Qt::ShiftModifier) state |= 1;
  if (AKeys & Qt::AltModifier) state |= 2;
  if (AKeys & Qt::ControlModifier) state |= 4;
  if (AButtons & Qt::LeftButton) state |= 8;
  if (AButtons & Qt::RightButton) state |= 16;
  if (AButtons & Qt::MiddleButton) state |= 32;
  // The button itself is released by the time its click arrives.
  state &= ~8;
  TLayerMaskCreateType type;
  // With the left button's bit removed, Alt with the left button gives 2 + 8 = 10, then 2, and
  // hides. Shift with Alt gives 3, and like every other combination it creates nothing.
  if (state == 0) {
    type = lmReveal;
  } else if (state == 2) {
    type = lmHide;
  } else {
    return;
  }
  // An existing selection shapes the new mask; without one the mask is uniform for the chosen
  // type.
  if (FWindow->Paper()->hasActiveMaskImage()) {
    FWindow->doLayerMaskCreateFromSelection(type);
  } else {
    FWindow->doLayerMaskCreate(type);
  }
  UpdateLayerView();
}

// The edit target decides what goes: the layer or its mask. An action that is disabled reports
// false, and the window is then neither marked modified nor refreshed.
void TToolForm::BtnLyrDelClick() {
  if (FWindow == nullptr || !layerPaneFlags(FWindow).E) return;
  TDrawWindow* w = FWindow;
  TPaper& p = *w->Paper();
  bool deleted = false;
  if (p.EditMode() == emLayerImage && p.CanLayerDelete()) {
    deleted = runHostAction("ActLyrDel");
  } else if (p.EditMode() == emLayerMask && p.getActiveLayerData()->HasLayerMask()) {
    deleted = runHostAction("ActionMaskDelete");
  }
  if (!deleted || w->Paper() == nullptr) return;
  w->setModified(true);
  UpdateLayerView();
}

// Accepts rows of this pane's own list only. It changes nothing, so it can be asked repeatedly
// during the drag, and LayerButtonDragDrop asks it again before acting.
bool TToolForm::LayerButtonDragOver(const QWidget* AButton, const QObject* ASource) const {
  if (FLstLyr == nullptr || ASource != FLstLyr || FWindow == nullptr) return false;
  const Integer sel = FLstLyr->GetSelectIndex();
  // The item count as target stands for the gap after the last row, so the question is whether the
  // row may be duplicated to the end of the list.
  if (AButton == Control(QStringLiteral("FBtnLyrNew")))
    return FLstLyr->CanDuplicateItem(FLstLyr->GetItemCount(), FLstLyr, sel);
  if (AButton == Control(QStringLiteral("FBtnSetNew"))) {
    const SLayerPaneFlags f = layerPaneFlags(FWindow);
    return f.W && f.E2;
  }
  // A drag begun on a mask thumbnail is about the mask, so whether the layer itself may be deleted
  // does not matter.
  if (AButton == Control(QStringLiteral("FBtnLyrDel")))
    return FLstLyr->DragMode() == dmLayerMask || FLstLyr->CanDeleteItem(sel);
  return false;
}

// A drop on the new layer button duplicates, one on the new set button makes a set from the
// selected layers, and one on the delete button removes. The result tells whether a command was
// started.
bool TToolForm::LayerButtonDragDrop(const QWidget* AButton, const QObject* ASource) {
  if (!LayerButtonDragOver(AButton, ASource)) return false;
  if (AButton == Control(QStringLiteral("FBtnLyrNew"))) return runHostAction("ActLyrDup");
  if (AButton == Control(QStringLiteral("FBtnSetNew"))) {
    FWindow->doLayersetCreateFromSelectedLayers(false);
    UpdateLayerView();
    return true;
  }
  // The mask drag is tested first; otherwise dropping a mask on the delete button would delete its
  // layer.
  if (FLstLyr->DragMode() == dmLayerMask) return runHostAction("ActionMaskDelete");
  return runHostAction("ActLyrDel");
}

// ---------------------------------------------------------------------------------------
// The pane's menu

void TToolForm::PopLayerPopup() {
  const SLayerPaneFlags f = layerPaneFlags(FWindow);
  for (const char* n : {"MenuLayerAlpha", "MenuLayerArrange", "MenuLayerVisible"}) {
    if (QAction* a = MenuItem(QString::fromLatin1(n))) a->setEnabled(f.W && f.E2);
  }
  for (const auto& [item, type] : kLayerDisplayItems) {
    QAction* a = MenuItem(QString::fromLatin1(item));
    a->setEnabled(true);
    // Triggering a checkable action flips its mark, even for the layout already in use, so the
    // marks are set from the list on each opening. setChecked does not emit triggered, so this
    // does not run MenuLayerClick.
    a->setChecked(FLstLyr->ListType() == type);
  }
}

// The number is cast without a range check; the values come from kLayerDisplayItems. The layout
// belongs to the list, so it can be changed with no window attached.
void TToolForm::MenuLayerClick(Integer AListType) {
  FLstLyr->SetListType(ui::TListViewType(AListType));
  UpdateLayerView();
}

}  // namespace vg
