// The drawing window's layer commands (Layer menu, layer pane, keys): each checks whether the
// window may edit now, commits a pending move, runs one recorded document operation under the
// composite lock and refreshes the view, the merge thread, the caption and the palette. Also
// the refreshes the selection, mask and canvas commands share.
#include <memory>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "drawwindow/documentDialogs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "layers/layerMngr.h"

namespace vg {

namespace {

// The caption of a new text layer.
constexpr const char* kTextLayerCaption = "テキスト";  // 64886

// The guard of the layer and canvas commands: refused during a stroke, an unpaused replay and
// outside the normal document mode.

}  // namespace

// ---------------------------------------------------------------------------------------
// Refreshes

void TDrawWindow::fullRefresh() {
  // Sets the modified flag unconditionally, so the commands here call it only after their
  // operation reported success. Where an operation failed but a redraw is still wanted,
  // viewRefresh is used alone.
  setModified(true);
  viewRefresh();
}

// Redraws just the rectangle the paper recorded for its last operation, so it must run before
// another operation replaces that record. The rectangle holds two corners while the box holds a
// position and a size: corners 10,20 and 110,70 become the box 10,20,100,50, which is then mapped
// to view coordinates.
void TDrawWindow::areaRefresh() {
  if (FPaper == nullptr) return;
  const sRect r = FPaper->LastUpdateRect();
  const sBox box = geometry().PaperBox2ViewBox(sBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
  UpdatePaperView(&box);
  Repaint();
}

void TDrawWindow::controlsRefresh() {
  if (FInput != nullptr) FInput->UpdateControls();
}

// Updates the ants over the whole viewport, for changes whose extent is not tracked. The repaint
// runs even when there is no input object.
void TDrawWindow::antsRefresh() {
  if (FInput != nullptr) {
    const sBox box{0, 0, geometry().FViewportSize.x, geometry().FViewportSize.y};
    FInput->UpdateAnts(&box);
  }
  Repaint();
}

// The narrow form of antsRefresh: the ants are updated only inside the paper's last updated
// rectangle. Without an input object or a paper it just repaints.
void TDrawWindow::antsAreaRefresh() {
  if (FInput != nullptr && FPaper != nullptr) {
    const sRect r = FPaper->LastUpdateRect();
    const sBox box = geometry().PaperBox2ViewBox(sBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
    FInput->UpdateAnts(&box);
  }
  Repaint();
}

// After a mask change the same area is needed in two coordinate systems: UpdatePaperView takes the
// box converted to view coordinates, while the merge thread takes the unconverted paper rectangle
// r. Passing one in place of the other would refresh the wrong area as soon as the view is
// scrolled or zoomed.
void TDrawWindow::maskRefresh() {
  if (FPaper == nullptr) return;
  const sRect r = FPaper->LastUpdateRect();
  const sBox box = geometry().PaperBox2ViewBox(sBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
  UpdatePaperView(&box);
  controlsRefresh();
  Repaint();
  StartMergeThread(&r, true, false);
}

// Rebuilds the pixel setters of the active stroke from the active layer's mask protection, the
// paint level and the edit mode. The commands that add a layer call it because the setters chosen
// for the previously active layer may not suit the new one. It does nothing when there is no
// stroke or no active layer.
void TDrawWindow::prepareActiveStroke() {
  if (FPaper == nullptr) return;
  TStroke* s = FPaper->getActiveStroke();
  const CLayerData* l = FPaper->getActiveLayerData();
  if (s == nullptr || l == nullptr) return;
  preparePixelSetters(*s, l->MaskProtected(), !FPaper->isPaintLevelkX1(), FPaper->EditMode());
}

// ---------------------------------------------------------------------------------------
// Queries

bool TDrawWindow::SelectedLayersIsLocked() const {
  // Without a paper this and the next two queries answer false, so callers may ask at any time.
  return FPaper != nullptr && FPaper->SelectedLayersIsLocked();
}

bool TDrawWindow::SelectedMultipleLayers() const {
  return FPaper != nullptr && FPaper->SelectedMultipleLayers();
}

bool TDrawWindow::SelectedLayersIsClipped() const {
  return FPaper != nullptr && FPaper->SelectedLayersIsCliped();
}

// Normally the index just above the active layer: with layer 3 active, the new one goes to 4. When
// layer 3 is the end entry of an expanded set, the answer is 3 itself. FPaper is used without a
// null check, so callers must have tested it.
Integer TDrawWindow::newLayerIndex() const {
  const Integer active = FPaper->ActiveLayer();
  const CLayerData* l = FPaper->getLayer(active);
  return l != nullptr && l->LayerType() == ltSetEnd && l->IsExpand() ? active : active + 1;
}

// ---------------------------------------------------------------------------------------
// New layers

bool TDrawWindow::createLayer(TLayerMode lm) {
  // Whether a layer can be added is asked first, so a refused command leaves the document, the
  // stroke and the controls untouched.
  if (FPaper == nullptr || !FPaper->CanLayerAdd(-1)) return false;
  const bool ok =
      recorded([&] { return FPaper->eventLayerAddFast(FPaper->getActiveFlow(), lm, true); });
  // A failed add answers false: nothing was made.
  if (!ok) return false;
  // The add has changed the active layer, so the stroke is prepared again before the controls and
  // the palette's layer view are updated.
  prepareActiveStroke();
  controlsRefresh();
  input().palette().UpdateLayerView();
  return true;
}

// The mode argument is ignored: a text layer is created with LM_STD whatever the caller passes.
bool TDrawWindow::createTextLayer(TLayerMode) {
  if (FPaper == nullptr || !FPaper->CanLayerAdd(-1)) return false;
  bool ok;
  {
    // The inner block ends the lock before the stroke and the controls are refreshed. The type
    // change further down belongs inside it, so that nobody taking the same lock finds the new
    // layer before it is marked as text.
    const auto lock = editLock();
    const sSize size = FPaper->PaperSize();
    // The layer has the paper's size, full opacity (255) and a colour whose top byte is zero, so
    // it starts without a visible fill.
    ok = FPaper->eventLayerAddEx(FPaper->getActiveFlow(), newLayerIndex(), size.x, size.y, LM_STD,
                                 255, 0x00FFFFFFu, kTextLayerCaption, true, false);
    // This relies on the add having made the new layer the active one; otherwise the type would
    // land on the layer that was active before.
    if (ok) FPaper->getActiveLayerData()->setLayerType(ltText);
  }
  if (!ok) return false;
  prepareActiveStroke();
  controlsRefresh();
  return true;
}

// Asks for the new layer's settings and then adds it. It answers false when no layer can be added,
// when no dialog runner is installed, when the user cancels and when the add itself fails.
bool TDrawWindow::createLayerDlg() {
  if (FPaper == nullptr || !FPaper->CanLayerAdd(-1)) return false;
  TNewLayerValue value;
  // Kept so that the name coming back from the dialog can be compared with it; only a name the
  // user changed is passed on.
  const std::string defaultName = FPaper->__getLayerMngr()->getNextCaption();
  value.Name = defaultName;
  const auto& run = documentDialogRunners().ShowNewLayerDialog;
  if (!run || !run(value)) return false;
  // Committed only after the dialog was accepted, so cancelling leaves a pending move as it was.
  // It comes before the lock is taken and before newLayerIndex reads the active layer.
  commitPendingMove();
  // The default name is left to the document, which numbers every new layer itself.
  if (value.Name == defaultName) value.Name.clear();
  bool ok;
  {
    const auto lock = editLock();
    const sSize size = FPaper->PaperSize();
    ok = FPaper->eventLayerAddFastEx(FPaper->getActiveFlow(), newLayerIndex(), size.x, size.y,
                                     value.LayerMode, value.Opaque, value.Color, value.Name, true,
                                     true);
  }
  if (ok) {
    setModified(true);
    updateCaption(false);
    prepareActiveStroke();
    // A fill colour with alpha shows: the view is redrawn.
    if (value.Color > 0x00FFFFFFu) viewRefresh();
    controlsRefresh();
    palette().UpdateNavigatorView();
    input().palette().UpdateLayerView();
  }
  // An add that failed after OK answers false, as createLayer does: nothing was made.
  return ok;
}

// ---------------------------------------------------------------------------------------
// Duplicating and deleting

bool TDrawWindow::duplicateSelectedLayer() {
  // Picks one of three ways: several selected layers are copied together, an active layer set goes
  // through doLayersetDuplicate, and a plain layer through duplicateLayer. The pending move is
  // committed up front, which is why the first branch only needs the lock.
  if (FPaper == nullptr) return false;
  commitPendingMove();
  bool ok;
  if (FPaper->SelectedMultipleLayers()) {
    {
      const auto lock = editLock();
      ok = FPaper->DuplicateLayers();
    }
    if (ok) {
      fullRefresh();
      controlsRefresh();
    }
  } else if (ActiveLayerIsLayerset()) {
    ok = doLayersetDuplicate(true);
  } else {
    ok = duplicateLayer();
  }
  if (ok) viewRefresh();
  return ok;
}

bool TDrawWindow::duplicateLayer() {
  // The guard comes first because the lambda uses FPaper without a null check of its own.
  if (!mayEditDocument(*this)) return false;
  const bool ok = recorded(
      [&] { return FPaper->eventLayerCopy(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true); });
  // Only a copy made marks the document modified.
  if (ok)
    fullRefresh();
  else
    viewRefresh();
  // True tells that the command was allowed and ran; a copy that failed ends here too, after a
  // redraw that leaves the modified flag alone.
  return true;
}

bool TDrawWindow::deleteSelectedLayer() {
  if (FPaper == nullptr) return false;
  // A single selection is passed on to the command for a set or for a plain layer, each of which
  // does its own refreshing. Only the deletion of several layers is handled below.
  if (!FPaper->SelectedMultipleLayers()) {
    if (ActiveLayerIsLayerset()) return doLayersetDelete();
    return deleteCurLayer();
  }
  const bool ok = recorded([&] { return FPaper->DeleteLayers(); });
  if (ok) {
    fullRefresh();
    controlsRefresh();
  }
  return ok;
}

bool TDrawWindow::deleteCurLayer() {
  return FPaper != nullptr && deleteLayer(FPaper->ActiveLayer());
}

bool TDrawWindow::deleteLayer(Integer AIndex) {
  // The order of the two tests matters: FPaper is dereferenced in the second, so mayEditDocument
  // has to refuse first.
  if (!mayEditDocument(*this) || !FPaper->CanLayerDelete()) return false;
  const bool ok =
      recorded([&] { return FPaper->doLayerDelete(FPaper->getActiveFlow(), AIndex, true); });
  if (ok) {
    fullRefresh();
    controlsRefresh();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// Merging

bool TDrawWindow::bindLayerLower(Integer ver) {
  // Asks whether the active layer can be combined downwards before anything is recorded. The
  // controls are refreshed after a failed merge as well, but the modified flag and the view only
  // after a successful one.
  if (!mayEditDocument(*this) || !FPaper->CanLayerCombLower(FPaper->ActiveLayer())) return false;
  const bool ok = recorded([&] {
    return FPaper->eventLayerBindBelowEx(FPaper->FlowImage(), FPaper->ActiveLayer(), ver, true);
  });
  if (ok) fullRefresh();
  controlsRefresh();
  return ok;
}

bool TDrawWindow::mergeLayerset(Integer ver) {
  // Refuses unless the active layer is a layer set, since the merge is given the active index as
  // the set to merge.
  if (!mayEditDocument(*this) || !ActiveLayerIsLayerset()) return false;
  const bool ok =
      recorded([&] { return FPaper->eventLayersetMerge(FPaper->ActiveLayer(), ver, true); });
  if (ok) fullRefresh();
  controlsRefresh();
  return ok;
}

bool TDrawWindow::doBindAll(Integer ATp, Integer AVersion) {
  if (FPaper == nullptr) return false;
  // ATp is reduced to a flag: 0 passes true, any other value passes false.
  const bool ok = recorded([&] {
    return FPaper->eventAllVisibleLayerMerge(FPaper->getActiveFlow(), ATp == 0, AVersion, true);
  });
  if (ok) fullRefresh();
  controlsRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Visibility

bool TDrawWindow::doLayerVisible(Integer AIndex, bool AVisible, bool, bool AUndo) {
  // The third argument is ignored. On success only the rectangle the paper recorded for this
  // change is redrawn, and the modified flag is not set here.
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] { return FPaper->EventLayerVisible(AIndex, AVisible, AUndo); });
  if (ok) areaRefresh();
  return ok;
}

bool TDrawWindow::doLayersVisible(bool AVisible, const bool* ATargetList, Integer ACount,
                                  std::unique_ptr<Byte[]>& ABackup, bool AUndo) {
  // ABackup is a reference to the caller's pointer, so a buffer the paper stores in it belongs to
  // the caller and outlives this call.
  if (FPaper == nullptr) return false;
  const bool ok = recorded(
      [&] { return FPaper->EventLayersVisible(AVisible, ATargetList, ACount, ABackup, AUndo); });
  if (ok) {
    areaRefresh();
    // The merge thread gets the rectangle in paper coordinates, the same area that areaRefresh has
    // just converted for the view.
    const sRect r = FPaper->LastUpdateRect();
    StartMergeThread(&r, true, false);
  }
  return ok;
}

bool TDrawWindow::doVisibleOnlyActiveLayer() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] { return FPaper->eventLayerVisOnly(FPaper->ActiveLayer(), true); });
  if (ok) viewRefresh();
  return ok;
}

bool TDrawWindow::doVisibleOnlyOneLayer(Integer AIndex) {
  if (FPaper == nullptr) return false;
  bool ok;
  {
    const auto lock = editLock();
    ok = FPaper->eventLayerVisOnlyEx(AIndex, true);
  }
  if (ok) viewRefresh();
  return ok;
}

bool TDrawWindow::doFlipVisibleAllLayer() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  {
    // The lock covers only the flip and is gone before the redraw. The flip's own result is not
    // looked at, so with a paper present the command answers true.
    const auto lock = editLock();
    FPaper->eventLayerVisFlip(FPaper->ActiveLayer(), true);
  }
  viewRefresh();
  return true;
}

bool TDrawWindow::doLayerVisAll(bool vis) {
  if (!mayEditDocument(*this)) return false;
  const bool ok =
      recorded([&] { return FPaper->eventLayerVisAll(FPaper->ActiveLayer(), vis, true); });
  if (ok) viewRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Opacity, lock, clipping

bool TDrawWindow::doSelectedLayersOpacity(Byte AOpacity, bool AUndo) {
  if (FPaper == nullptr) return false;
  // A single selection goes to doLayerOpacity, which redraws even on failure; the path for several
  // layers redraws only on success.
  if (!FPaper->SelectedMultipleLayers())
    return doLayerOpacity(FPaper->ActiveLayer(), AOpacity, AUndo);
  const bool ok = recorded([&] { return FPaper->ChangeLayersOpacity(AOpacity, AUndo); });
  if (ok) viewRefresh();
  return ok;
}

bool TDrawWindow::doLayerOpacity(Integer ALayerIndex, Byte AOpacity, bool AUndo) {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  bool ok = false;
  // The view is redrawn on each way out, success, failure or exception, so it shows the opacity
  // the layer really has. On an exception the inner block has already released the lock by the
  // time the handler runs, and the exception is then passed on to the caller.
  try {
    {
      const auto lock = editLock();
      ok = FPaper->EventLayerTrans(ALayerIndex, AOpacity, AUndo);
    }
    if (ok) setModified(true);
  } catch (...) {
    viewRefresh();
    throw;
  }
  viewRefresh();
  return ok;
}

void TDrawWindow::UpdateBlendPreview(TLayerMode AMode) {
  // The layer count is tested as well because the active layer's data is dereferenced below.
  if (FPaper == nullptr || FPaper->getLayerCount() <= 0) return;
  {
    const auto lock = editLock();
    // Writes the mode straight into the layer, without a recorded operation and without marking
    // the document modified. Nothing here keeps the old mode, so a caller that drops the preview
    // must put it back itself.
    FPaper->getActiveLayerData()->setMode(AMode);
  }
  // The merge covers the whole paper: 800 by 600 gives the rectangle 0,0,800,600.
  const sSize s = FPaper->PaperSize();
  const sRect r{0, 0, s.x, s.y};
  StartMergeThread(&r, false, false);
}

// Pairs with RestoreOpacity: the values are held by the paper, so the backup has to be made before
// a restore. Both work under the lock and neither redraws, which is left to the caller.
bool TDrawWindow::BackupOpacity() {
  if (FPaper == nullptr) return false;
  const auto lock = editLock();
  FPaper->BackupAllLayersOpacity();
  return true;
}

bool TDrawWindow::RestoreOpacity() {
  if (FPaper == nullptr) return false;
  const auto lock = editLock();
  FPaper->RestoreAllLayersOpacity();
  return true;
}

bool TDrawWindow::doSelectedLayersLock(bool ALockState) {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  // The lock is held until the return, as no refresh follows it here.
  const auto lock = editLock();
  return FPaper->LockLayers(ALockState, true);
}

bool TDrawWindow::doLayerClipping() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  bool ok;
  {
    // The clipped state is read under the same lock as the change, so the direction chosen fits
    // the layers it is applied to. With two of three layers clipped, the query is false and all
    // three become clipped.
    const auto lock = editLock();
    // Several layers: all become clipped unless all already are (then all are released).
    ok = FPaper->SelectedMultipleLayers()
             ? FPaper->ChangeLayersClipping(!FPaper->SelectedLayersIsCliped(), true)
             : FPaper->eventLayerClipping(FPaper->ActiveLayer(), true);
  }
  if (ok) fullRefresh();
  return ok;
}

bool TDrawWindow::doReleaseClippingGroup() {
  if (FPaper == nullptr) return false;
  const bool ok =
      recorded([&] { return FPaper->eventReleaseClippingGroup(FPaper->ActiveLayer(), true); });
  if (ok) fullRefresh();
  return ok;
}

bool TDrawWindow::doBindClippingGroup() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded(
      [&] { return FPaper->eventBindClippingGroupEx(FPaper->ActiveLayer(), 0xC0000, true); });
  if (ok) {
    setModified(true);
    UpdatePaperView(nullptr);
    Repaint();
    controlsRefresh();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// Rasterise, trim, split

bool TDrawWindow::doLayerRasterize() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  bool ok = false;
  // Only a text layer is rasterised; for any other the result stays false, though the pending move
  // has been committed and the controls are still refreshed.
  if (ActiveLayerIsTextLayer()) {
    const auto lock = editLock();
    ok = FPaper->eventRasterizeText(FPaper->ActiveLayer(), true);
  }
  if (ok) setModified(true);
  controlsRefresh();
  return ok;
}

bool TDrawWindow::doLayerTrimPaperSize() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventLayerCutOutsideEx(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true);
  });
  // Success sets only the modified flag; a caller that needs a redraw or updated controls has to
  // ask for them.
  if (ok) setModified(true);
  return ok;
}

bool TDrawWindow::doLayerSplit(bool copy) {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventSelectSplitLayer(FPaper->getActiveFlow(), FPaper->ActiveLayer(), -1, 1,
                                         copy, true);
  });
  if (ok) fullRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Layer sets

bool TDrawWindow::doLayersetCreate(bool) {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    // newLayerIndex is called inside the lambda, so the position is worked out when the operation
    // runs and not when the command starts.
    return FPaper->eventLayersetCreate(newLayerIndex(), LM_PASSTHROUGH,
                                       FPaper->getLayersetDefaultCaption(), true);
  });
  if (ok) {
    fullRefresh();
    updateCaption(false);
  }
  controlsRefresh();
  return ok;
}

bool TDrawWindow::doLayersetCreateFromSelectedLayers(bool) {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    // Unlike doLayersetCreate, this hands over the active layer's own index and not the one
    // newLayerIndex would choose.
    return FPaper->layersetCreateFromSelectedLayers(FPaper->ActiveLayer(), LM_PASSTHROUGH,
                                                    FPaper->getLayersetDefaultCaption());
  });
  if (ok) {
    fullRefresh();
    updateCaption(false);
  }
  controlsRefresh();
  return ok;
}

bool TDrawWindow::doLayersetDelete() {
  if (FPaper == nullptr) return false;
  const bool ok =
      recorded([&] { return FPaper->eventLayersetDelete(FPaper->ActiveLayer(), true); });
  if (ok) {
    setModified(true);
    updateCaption(false);
    viewRefresh();
    controlsRefresh();
  }
  return ok;
}

bool TDrawWindow::doLayersetDuplicate(bool AChangeCaption) {
  // AChangeCaption goes through to the document unchanged; duplicateSelectedLayer passes true.
  // Nothing is refreshed when the copy fails.
  if (FPaper == nullptr) return false;
  const bool ok = recorded(
      [&] { return FPaper->eventLayersetDuplicate(FPaper->ActiveLayer(), AChangeCaption, true); });
  if (ok) {
    setModified(true);
    updateCaption(false);
    viewRefresh();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// Dialog runners

namespace {
// The one set of runners for the program. As a local static it is built on first use, so it can be
// installed or read during start-up regardless of the order in which files are initialised.
SDocumentDialogRunners& documentRunnersSlot() {
  static SDocumentDialogRunners r;
  return r;
}
}  // namespace

// Replaces the whole set by assignment: a runner left empty in ARunners is empty afterwards, even
// if an earlier call had installed one.
void installDocumentDialogRunners(const SDocumentDialogRunners& ARunners) {
  documentRunnersSlot() = ARunners;
}

// Hands out a reference to the shared slot, so a later install shows through it. Callers must test
// a runner before calling it, as createLayerDlg does.
const SDocumentDialogRunners& documentDialogRunners() { return documentRunnersSlot(); }

}  // namespace vg
