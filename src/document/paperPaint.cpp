// Paint levels and stroke managers: the start and close of the paint mode, the switch between
// levels, the conversion of a first-generation document, the binding of the older managers to
// the pen renderers and stroke, the coordinate maps between paper, layer and layer mask, and
// the entry points that create, start and free the event player.
#include <mutex>
#include <new>

#include "document/paper.h"
#include "platform/platform.h"

namespace vg {

// Creates whichever managers are missing and then binds them. When all three exist it returns at
// once, without touching the level, the edit mode or the stroke binding.
bool TPaper::startPaintMode() {
  if (strokeMngr4 != nullptr && strokeMngr5 != nullptr && strokeMngr6 != nullptr) return true;
  TStroke* stroke = getActiveStroke();
  if (strokeMngr5 == nullptr)
    strokeMngr5 = std::make_unique<TOlderStrokeMngr5>(stroke, getActivePenRender5());
  if (strokeMngr4 == nullptr)
    strokeMngr4 = std::make_unique<TOlderStrokeMngr4>(stroke, getActivePenRender());
  if (strokeMngr6 == nullptr) strokeMngr6 = std::make_unique<TStrokeManager>();
  const bool all = strokeMngr4 != nullptr && strokeMngr5 != nullptr && strokeMngr6 != nullptr;
  // Has to come before the switch below, which refuses a level above maxPaintLevel.
  if (all) maxPaintLevel = PAINT_LEVEL_kX6;
  switchPaintLevel(FSettings->paintLevel());
  dispatchStrokeMngr(true);
  strokeMngr4->setObject(stroke, false);
  strokeMngr5->setObject(stroke, false);
  SetEditMode(emLayerImage);
  m_ready = true;
  return all;
}

// strokeMngr only borrows one of the managers, so it is cleared along with them. The level is
// lowered by direct assignment, and a document at kX1 stays there.
void TPaper::closePaintMode() {
  strokeMngr6.reset();
  strokeMngr5.reset();
  strokeMngr4.reset();
  strokeMngr = nullptr;
  maxPaintLevel = PAINT_LEVEL_kX2;
  if (actPaintLevel > PAINT_LEVEL_kX2) actPaintLevel = PAINT_LEVEL_kX2;
}

// A level above the maximum or an unknown one returns false before anything has changed. On
// success the manager is chosen first, then passed to the player or recorder, and the new level is
// stored last.
bool TPaper::switchPaintLevel(Integer ALevel) {
  if (ALevel > maxPaintLevel) return false;
  switch (ALevel) {
    case PAINT_LEVEL_kX1:
      // First-generation documents keep the layers' own undo.
      freeUndoMngr();
      strokeMngr = strokeMngr4.get();
      break;
    case PAINT_LEVEL_kX2:
    case PAINT_LEVEL_kX4:
      strokeMngr = strokeMngr4.get();
      break;
    case PAINT_LEVEL_kX5:
      strokeMngr = strokeMngr5.get();
      break;
    case PAINT_LEVEL_kX6:
      // This level leaves strokeMngr as it was, so the manager of the previous level is what gets
      // dispatched below.
      break;
    default:
      return false;
  }
  dispatchStrokeMngr(false);
  actPaintLevel = static_cast<ePaintLevel>(ALevel);
  return true;
}

void TPaper::changePaintModeKX1toKX2() {
  // The merge thread may be walking the layers meanwhile: the level and the alpha change
  // between its walks, never under one.
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  // Leaves kX1 before the undo manager is created, since switching to kX1 is what frees it.
  switchPaintLevel(PAINT_LEVEL_kX2);
  createUndoMngr();
  // Every layer is made fully opaque, and the flow image after them if it exists, all still under
  // the lock.
  for (Integer i = 0; i < getLayerCount(); ++i) getLayer(i)->fillAlpha(255);
  if (TMTC* img = FFlowImage->getImage(0); img != nullptr) img->setAlphaAll(255);
  // With all managers present this returns at once and the level stays kX2. Otherwise it creates
  // the missing ones and requests the level from the settings.
  startPaintMode();
}

// The current manager goes to the player during playback and otherwise to the recorder, never to
// both. AAct also asks for a stroke sync, which is held back while the owning window is playing.
void TPaper::dispatchStrokeMngr(bool AAct) {
  if (isEventPlaying())
    eventPlayer->updateStrokeMngr(strokeMngr);
  else if (eventRecorder != nullptr)
    eventRecorder->updateStrokeMngr(strokeMngr);
  if (AAct && (m_ownerDW == nullptr || !m_ownerDW->isEventPlaying())) syncStroke();
}

// strokeMngr serves only as a test here: both older managers are synced, whichever of them is
// current.
void TPaper::syncStroke() {
  if (strokeMngr == nullptr || isEventPlaying()) return;
  if (strokeMngr4 != nullptr) strokeMngr4->syncStroke();
  if (strokeMngr5 != nullptr) strokeMngr5->syncStroke();
}

// Binds both managers to the renderers and stroke active now, so it must be called again after
// either changes. resetStrokeManagers is its counterpart and drops these pointers.
void TPaper::setActiveObject() {
  if (strokeMngr4 == nullptr || strokeMngr5 == nullptr) return;
  strokeMngr4->setPenRender(getActivePenRender());
  strokeMngr4->setObject(getActiveStroke(), false);
  strokeMngr5->setPenRender5(getActivePenRender5());
  strokeMngr5->setObject(getActiveStroke(), false);
}

void TPaper::resetStrokeManagers() {
  if (strokeMngr4 == nullptr || strokeMngr5 == nullptr) return;
  strokeMngr4->setPenRender(nullptr);
  strokeMngr4->setObject(nullptr, false);
  strokeMngr5->setPenRender5(nullptr);
  strokeMngr5->setObject(nullptr, false);
}

// A document without a drawing window (headless replay) takes the player's renderers while its
// own player plays.
CPenRender* TPaper::getActivePenRender() const {
  // When there is a window, its playing state decides, yet the renderer still comes from this
  // document's own player. With neither a window nor playback the result is null.
  if (m_ownerDW != nullptr ? m_ownerDW->isEventPlaying() : isEventPlaying())
    return eventPlayer != nullptr ? eventPlayer->playPenRender() : nullptr;
  return m_ownerDW != nullptr ? m_ownerDW->penRender() : nullptr;
}

CPenRender5* TPaper::getActivePenRender5() const {
  if (m_ownerDW != nullptr ? m_ownerDW->isEventPlaying() : isEventPlaying())
    return eventPlayer != nullptr ? eventPlayer->playPenRender5() : nullptr;
  return m_ownerDW != nullptr ? m_ownerDW->penRender5() : nullptr;
}

void TPaper::SetInfluenceOpaqueStroke4(bool AInfluence) {
  if (strokeMngr4 != nullptr) strokeMngr4->setInfluenceOpaque(AInfluence);
}

// ---- Coordinate maps ----

TLayerMode TPaper::getStrokeLM(const TStroke* AStroke) const {
  const CLayerData* ld = AStroke != nullptr ? getLayer(AStroke->m_drawLayer) : nullptr;
  return ld != nullptr ? ld->mode() : LM_STD;
}

// APos is left alone when the layer does not exist, so the caller's starting value acts as the
// default.
void TPaper::getLayerOfs(Integer AIndex, TPoint& APos) const {
  if (const CLayerData* ld = getLayer(AIndex); ld != nullptr) APos = ld->ViewPos();
}

// Inverse of PaperPosToLayerPos: with the layer view at (100, 50), a box at (110, 70) moves to
// (10, 20).
void TPaper::LayerPosToPaperPos(Integer AIndex, sBox& ABox) const {
  if (const CLayerData* ld = getLayer(AIndex); ld != nullptr)
    offsetBox(ABox, -ld->ViewPos().x, -ld->ViewPos().y);
}

void TPaper::PaperPosToLayerPos(Integer AIndex, TPoint& APos) const {
  if (const CLayerData* ld = getLayer(AIndex); ld != nullptr) {
    APos.x += ld->ViewPos().x;
    APos.y += ld->ViewPos().y;
  }
}

// The floating-point form keeps the fraction of a pen position: 10.5 with a view x of 100 gives
// 110.5.
void TPaper::PaperPosToLayerPos(Integer AIndex, Single& AX, Single& AY) const {
  if (const CLayerData* ld = getLayer(AIndex); ld != nullptr) {
    AX += static_cast<Single>(ld->ViewPos().x);
    AY += static_cast<Single>(ld->ViewPos().y);
  }
}

// Without a layer mask the point is returned unchanged, still in paper coordinates.
void TPaper::PaperPosToLayerMaskPos(Integer AIndex, TPoint& APos) const {
  if (const CLayerData* ld = getLayer(AIndex); ld != nullptr && ld->HasLayerMask()) {
    APos.x += ld->MaskViewPos().x;
    APos.y += ld->MaskViewPos().y;
  }
}

// ---- Event player ----

bool TPaper::CreateEventPlayer() {
  // A missing hook and a failed allocation both end with a null player attached, which the check
  // below turns into false. Other exceptions pass through to the caller.
  try {
    const auto make = platform::hooks().createPaperPlayer;
    attachEventPlayer(make != nullptr ? make(*this) : nullptr);
  } catch (const std::bad_alloc&) {
    attachEventPlayer(nullptr);
  }
  if (eventPlayer == nullptr) return false;
  TStroke* stroke = m_ownerDW != nullptr ? m_ownerDW->toolStroke() : FActiveStroke;
  const Integer d = getEventUndoDepth();
  // A new player starts out recording, with the event undo depth given for both limits.
  return eventPlayer->startRecording(stroke, d, d);
}

// The player is created before the file is read, so a file that fails to load still leaves a new
// player attached. Status 12 is reported as a version error and any other nonzero status as a file
// error.
eEvStartStat TPaper::StartEventPlaying(const std::string& APath) {
  if (!CreateEventPlayer()) return ersErrOther;
  const Integer status = eventPlayer->loadEventFile(APath);
  if (status == 12) return ersErrVersion;
  if (status != 0) return ersErrFile;
  const eEvStartStat res = eventPlayer->startPlaying();
  // The lock mode is taken from the file only once playback has started; a failed start keeps the
  // previous one.
  if (res == ersOK) m_lockedMode = eventPlayer->fileProtected();
  return res;
}

}  // namespace vg
