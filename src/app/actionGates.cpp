/*
 * Decides whether commands may run. gateStateOf reads the window and its document once into a
 * plain snapshot, and the tests after it answer from that snapshot alone, so several tests on one
 * snapshot agree with each other. They build on one another: the selection test narrows the edit
 * test, and the filter test joins the edit and modal tests. Nothing refreshes a snapshot, so a
 * later decision needs a new one.
 */
#include "app/actionGates.h"

#include "drawwindow/drawWindow.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg::app {

SWindowGateState gateStateOf(const TDrawWindow* w, bool renderMode, bool paused,
                             bool freeTransform) {
  SWindowGateState s;
  s.renderMode = renderMode;
  if (w == nullptr) return s;
  s.exists = true;
  const TPaper* p = w->Paper();
  s.savingOrLoading = w->FSavingToFile || w->FLoadingFromFile;
  s.stroking = w->FStroking;
  s.playing = w->m_eventPlaying;
  s.paused = paused;
  if (p != nullptr) {
    s.paintLevelKX1 = p->getActPaintLevel() == PAINT_LEVEL_kX1;
    s.hasLayer = p->getLayerCount() > 0;
    s.network = p->PaperMode() != PM_NORMAL;
    s.activeSelection = maskHasImage(p->getActiveMaskData());
    s.editTargetLayerImage = w->EditTargetIsLayerImage();
    s.activeRaster = w->ActiveLayerIsRasterLayer();
    s.activeLocked = w->ActiveLayerIsLocked();
    s.multipleSelected = const_cast<TPaper*>(p)->selectedLayerIndexList().size() > 1;
    s.selectedLocked = p->SelectedLayersIsLocked();
    const CLayerData* active = p->getActiveLayerData();
    // Reads s.activeLocked, so it has to come after the line that sets it.
    s.alphaEditable = active != nullptr && active->LayerType() == ltRaster &&
                      !active->MaskProtected() && !s.activeLocked;
    s.visibleLayers = p->getVisibleLayerCount();
  }
  s.freeTransform = freeTransform;
  return s;
}

bool gateE(const SWindowGateState& s, bool netOK, bool playOK, bool needPause, bool checkStroking) {
  if (!s.exists || s.renderMode || s.paintLevelKX1 || s.savingOrLoading || !s.hasLayer)
    return false;
  if (checkStroking && s.stroking) return false;
  // With playOK and needPause both true, a running replay is refused and a paused one passes;
  // needPause means nothing when playOK is false.
  if (s.playing) {
    if (!playOK) return false;
    if (needPause && !s.paused) return false;
  }
  if (!netOK && s.network) return false;
  return true;
}

bool gateM(const SWindowGateState& s, bool netOK, bool playOK, bool needPause, bool checkStroking) {
  return gateE(s, netOK, playOK, needPause, checkStroking) && s.activeSelection && !s.keyOnly;
}

bool gateV(const SWindowGateState& s) { return s.exists && !s.savingOrLoading; }

bool canTextAction(const SWindowGateState& s, Integer senderCmd) {
  if (!s.exists || !s.editingText) return true;
  if (senderCmd == kNoSender) return false;
  switch (senderCmd) {
    case kCmdUndo:
      return s.textUndoCount > 0;
    case kCmdRedo:
      return s.textRedoCount > 0;
    case kCmdCut:
    case kCmdCopy:
    case kCmdDeselect:
      return s.textSelectCount > 0;
    case kCmdPaste:
    case kCmdSelectAll:
      return true;
    default:
      return false;
  }
}

// An open text editor decides alone, and freeTransform is then not looked at.
bool canModalAction(const SWindowGateState& s, Integer senderCmd) {
  if (s.exists && s.editingText) return canTextAction(s, senderCmd);
  return !(s.exists && s.freeTransform);
}

bool canFilter(const SWindowGateState& s) {
  // playOK is false, so a replay blocks filters even when paused. kNoSender makes the modal test
  // refuse whenever text is being edited.
  return s.exists && s.editTargetLayerImage && gateE(s, true, false, true, true) &&
         s.activeRaster && canModalAction(s, kNoSender) && !s.activeLocked && !s.multipleSelected;
}

}  // namespace vg::app
