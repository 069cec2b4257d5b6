// The document's undo entry points: pushes through the document's undo manager (or, at paint
// level kX1, the layers' own managers), undo and redo steps kept in step with the recorder,
// disposal, and a change of the undo count.
#include <algorithm>
#include <new>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/undoRulerList.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Clears the running-step flag however the step ends.
struct TNowUndoOrRedo {
  // A reference to the document's own flag, so the guard must not outlive the document.
  bool& flag;
  // Guards do not nest: the destructor writes false and not the earlier value, so an inner guard
  // would end the outer step's protection.
  explicit TNowUndoOrRedo(bool& f) : flag(f) { flag = true; }
  ~TNowUndoOrRedo() { flag = false; }
  // A copy's destructor would clear the flag while the step is still running.
  TNowUndoOrRedo(const TNowUndoOrRedo&) = delete;
  TNowUndoOrRedo& operator=(const TNowUndoOrRedo&) = delete;
};

// Zero or negative extent counts as empty: {5, 5, 5, 9} has no width.
bool isEmptyRect(const TRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

// r grows to contain o; an empty rectangle adds nothing.
void widenRect(TRect& r, const TRect& o) {
  // Without this test a zeroed rectangle would pull the union to the origin: {10, 10, 20, 20}
  // joined with {0, 0, 0, 0} would become {0, 0, 20, 20}.
  if (isEmptyRect(o)) return;
  if (isEmptyRect(r)) {
    r = o;
    return;
  }
  unionRectRaw(r, o);
}

}  // namespace

// ---- The document as the undo manager sees it ----

CUndoRulerList* TPaper::undoRulerList() { return dynamic_cast<CUndoRulerList*>(FRulerMngr.get()); }

// Swaps ownership. release() lets go of the old list before reset() takes the new one, so the old
// list survives and travels back in the result. An argument that holds no ruler list is handed
// back and the document keeps its rulers.
TUndoObject TPaper::replaceRulerList(TUndoObject ARulers) {
  auto* nr = ARulers.as<IRulerList>();
  if (nr == nullptr) return ARulers;
  IRulerList* old = FRulerMngr.release();
  FRulerMngr.reset(nr);
  return TUndoObject::of(old);
}

// Selection-list steps work on the document's own list of saved selections.
CMaskMngr* TPaper::undoMaskMngr() { return FMaskMngr.get(); }

// ---- Schemes ----

bool TPaper::createUndoMngr() {
  try {
    // The layers' own managers are freed only once the document's manager exists, so a failed
    // allocation there leaves them in place. The catch branch clears undoMngrEx because a null
    // pointer is what selects the per-layer scheme throughout these methods.
    const Integer n = FSettings->undoMax();
    undoMngrEx = std::make_unique<CUndoMngrEx>(this, layerMngr.get(), n, n, kUndoAutoExtend);
    layerMngr->freeUndoMngrAll();
    return true;
  } catch (const std::bad_alloc&) {
    platform::hooks().debugOutput("failed to create undoMngrEx!\n");
    undoMngrEx.reset();
    return false;
  }
}

// Answers for the document's manager alone: false under the per-layer scheme even when a layer
// could undo.
bool TPaper::isUndoEnable() const { return undoMngrEx != nullptr && undoMngrEx->isUndoEnable(); }

// With the document's manager the index plays no part, and a step already running blocks another
// one through FNowUndoOrRedo.
bool TPaper::CanLayerUndo(Integer AIndex) const {
  if (undoMngrEx != nullptr) return !FNowUndoOrRedo && undoMngrEx->canUndo();
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && ld->canUndo();
}

bool TPaper::canLayerRedo(Integer AIndex) const {
  if (undoMngrEx != nullptr) return !FNowUndoOrRedo && undoMngrEx->canRedo();
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && ld->canRedo();
}

// ---- Pushes ----

bool TPaper::UndoStock(Integer AIndex, udCmdName ACmd) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (undoMngrEx != nullptr) return pushUndo(ld, ACmd);
  // The layer's own stock takes no command name, so ACmd is dropped here.
  return ld->pushImageAll();
}

bool TPaper::undoStockPart(Integer AIndex, const sBox& ABox, udCmdName ACmd) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (undoMngrEx != nullptr) return pushUndo(ld, ABox, ACmd);
  return ld->pushImagePart(&ABox);
}

bool TPaper::undoStockPart(Integer AIndex, Integer AX, Integer AY, Integer AW, Integer AH,
                           udCmdName ACmd) {
  return undoStockPart(AIndex, sBox{AX, AY, AW, AH}, ACmd);
}

// Has no per-layer fallback, unlike undoStockPart: without the document's manager it answers
// false.
bool TPaper::undoStockMaskPart(Integer AIndex, const sBox& ABox, udCmdName ACmd) {
  CLayerData* ld = getLayer(AIndex);
  if (undoMngrEx == nullptr || ld == nullptr) return false;
  return undoMngrEx->pushUndo(ld, ABox, ACmd, FEditMode);
}

bool TPaper::pushUndo(Integer AIndex, udCmdName ACmd) {
  CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && pushUndo(ld, ACmd);
}

bool TPaper::pushUndo(CLayerData* ALayer, udCmdName ACmd) {
  return ALayer != nullptr && pushUndo(ALayer, wholeLayerBox(ALayer), ACmd);
}

// The index and whole-layer overloads above end here. The current edit mode is stored with the
// record.
bool TPaper::pushUndo(CLayerData* ALayer, const sBox& ABox, udCmdName ACmd) {
  if (undoMngrEx == nullptr) return false;
  return undoMngrEx->pushUndo(ALayer, ABox, ACmd, FEditMode);
}

bool TPaper::pushUndo(CLayerData* ALayer, Int64 AValue1, Int64 AValue2, udCmdName ACmd) {
  if (undoMngrEx == nullptr) return false;
  return undoMngrEx->pushUndo(ALayer, AValue1, AValue2, ACmd, FEditMode);
}

bool TPaper::pushUndo(TUndoObject AObject, udCmdName ACmd, Int64 AParam0, Int64 AParam1,
                      Int64 AParam2, Int64 AParam3, TUndoObject AData, Integer AUndoEditMode,
                      Integer ARedoEditMode) {
  if (undoMngrEx == nullptr) return false;
  // A negative mode stands for the current one: with FEditMode at 2, the pair (-1, 5) is recorded
  // as 2 for undo and 5 for redo.
  if (AUndoEditMode < 0) AUndoEditMode = FEditMode;
  if (ARedoEditMode < 0) ARedoEditMode = FEditMode;
  return undoMngrEx->pushUndo(AObject, ACmd, AParam0, AParam1, AParam2, AParam3, AUndoEditMode,
                              ARedoEditMode, AData);
}

bool TPaper::pushUndo(TUndoObject AObject, udCmdName ACmd, Int64 AParam0, Int64 AParam1,
                      Int64 AParam2, Int64 AParam3, const sBox& AUpdateBox, TUndoObject AData,
                      Integer AUndoEditMode, Integer ARedoEditMode) {
  if (undoMngrEx == nullptr) return false;
  if (AUndoEditMode < 0) AUndoEditMode = FEditMode;
  if (ARedoEditMode < 0) ARedoEditMode = FEditMode;
  return undoMngrEx->pushUndo(AObject, ACmd, AParam0, AParam1, AParam2, AParam3, AUpdateBox,
                              AUndoEditMode, ARedoEditMode, AData);
}

// The colour travels as the first value, with both objects empty.
bool TPaper::pushUndoPaperColor(Cardinal AColor) {
  return pushUndo(TUndoObject(), udcnValuePaperColor, AColor, 0, 0, 0, TUndoObject());
}

// ---- Disposal ----

void TPaper::disposeRedo() {
  // Manager and recorder are cleared together, because undoRedoStep compares their counts and
  // warns when the recorder has fewer.
  if (undoMngrEx != nullptr) undoMngrEx->cleanRedoAll();
  if (eventRecorder != nullptr && eventRecorder->isRecording()) eventRecorder->clearRedoEvents();
}

void TPaper::disposeUndoAll() {
  if (undoMngrEx != nullptr) undoMngrEx->cleanAll();
  if (eventRecorder != nullptr && eventRecorder->isRecording()) eventRecorder->clearUndoEvents();
}

void TPaper::EventEditUndoDispose() {
  // The layers' own stocks go under either scheme; the recorder's events are cleared only when the
  // document's manager exists.
  for (Integer i = 0; i < getLayerCount(); ++i) getLayer(i)->disposeUndo();
  if (undoMngrEx != nullptr) disposeUndoAll();
}

// Counts the layer's own stock, not what the document's manager holds for that layer.
std::uint64_t TPaper::UndoBufferSize(Integer AIndex) const {
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr ? ld->calcUndoMemSize() : 0;
}

std::uint64_t TPaper::calcUndoMemSize() const {
  if (undoMngrEx != nullptr) return undoMngrEx->getUsedMemSize();
  return layerMngr != nullptr ? layerMngr->calcUndoMemSize() : 0u;
}

// The selection masks are in the total but in neither output. The 64-bit casts come before the
// product, which for a 20000 by 20000 image is 6,800,000,000 and would overflow 32 bits. A 1000 by
// 1000 image gives p = 17,000,000 and adds 22,666,666 with its third.
std::uint64_t TPaper::UsedMemory(std::uint64_t& ALayer, std::uint64_t& AUndo) const {
  ALayer = layerMngr != nullptr ? layerMngr->calcMemSize() : 0u;
  AUndo = calcUndoMemSize();
  const TTC* merged = VRAM();
  const std::uint64_t p =
      merged != nullptr ? 17u * std::uint64_t(merged->Width()) * std::uint64_t(merged->Height())
                        : 0u;
  const std::uint64_t masks = FMaskMngr != nullptr ? FMaskMngr->calcMemSize() : 0u;
  return p + p / 3 + ALayer + masks + AUndo;
}

bool TPaper::dispatchUndoCount() {
  if (undoMngrEx == nullptr) return false;
  const Integer n = FSettings->undoMax();
  // The recorder's ring is kept larger than the manager's limit: a limit of 20 gives 54. It is
  // resized first, so if that fails, or there is no recorder, the manager keeps its old limit.
  const Integer bk = std::max(n + 34, 8);
  if (eventRecorder == nullptr || !eventRecorder->resizeUndoRing(bk, bk)) {
    showWarning(kUndoCountFailedText);
    return false;
  }
  undoMngrEx->changeLimit(n, n);
  return true;
}

// ---- Steps ----

void TPaper::dispatchCanvasSize(TFlowImage* AFlow, Integer AIndex, bool) {
  if (AFlow == nullptr) return;
  // The flow is resized before the layer's image is bound to it; an index without a layer leaves
  // it resized only.
  AFlow->changeSize(false);
  if (CLayerData* ld = getLayer(AIndex); ld != nullptr) {
    AFlow->SetFlow(AIndex, ld->Image(), true);
    RefreshFlow(AFlow, AIndex, false, false);
  }
}

// The manager steps first, then the recorder, then the active layer, flow and update rectangle
// follow. False can also mean that only the recorder failed: the document has then changed
// already, and ARect is still filled.
bool TPaper::undoRedoStep(bool ARedo, TFlowImage* AFlow, Integer& AIndex, TRect& ARect,
                          udUpdateType& AUpdateType) {
  TNowUndoOrRedo running(FNowUndoOrRedo);
  bool result = true;
  const bool recording = eventRecorder != nullptr && eventRecorder->isRecording();
  // Dereferences the recorder unchecked, so it may be called only behind the recording test.
  auto recorderCount = [&] {
    return ARedo ? eventRecorder->redoCount() : eventRecorder->undoCount();
  };
  auto managerCount = [&] { return ARedo ? undoMngrEx->getRedoCnt() : undoMngrEx->getUndoCnt(); };
  // With 3 recorded events against 5 undo records, an undo trims the manager and counts again,
  // giving the second warning only if the recorder is still short. A redo just warns. The step
  // goes on in each case.
  if (recording && recorderCount() < managerCount()) {
    if (!ARedo) {
      showWarning(kEventStateFixedText);
      undoMngrEx->cleanUndoLimit();
    }
    if (ARedo || recorderCount() < managerCount()) showWarning(kEventStateProblemText);
  }
  FSelectedLayerIndexList.clear();
  Cardinal ut = 0;
  TRect rect{};
  const bool ok = ARedo ? layerMngr->doRedo(undoMngrEx.get(), AIndex, rect, ut)
                        : layerMngr->doUndo(undoMngrEx.get(), AIndex, rect, ut);
  AUpdateType = static_cast<udUpdateType>(ut);
  // Leaves before the recorder is touched, so a failed step does not move the recorder on alone.
  if (!ok) return false;
  // Kept as the manager gave it, since rect is shifted or replaced below; the two are joined at
  // the end.
  const TRect remembered = rect;
  if (recording) {
    if (!(ARedo ? eventRecorder->redoEvent() : eventRecorder->undoEvent())) {
      showWarning(ARedo ? kRedoEventFailedText : kUndoEventFailedText);
      result = false;
    }
    if (!ARedo) eventRecorder->disableEnbStat();
  }
  // The step may have removed the layer, in which case nothing is activated or selected.
  if (getLayer(AIndex) != nullptr) {
    if (AIndex != ActiveLayer()) EventLayerActive(AFlow, AIndex, emLayerImage);
    if (std::find(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(), AIndex) ==
        FSelectedLayerIndexList.end())
      FSelectedLayerIndexList.push_back(AIndex);
  }
  // Read after the activation above, so the refresh and mask shift use the layer that is active
  // now.
  const Integer act = ActiveLayer();
  CLayerData* active = getLayer(act);
  // Takes a mask rectangle to paper coordinates: {10, 10, 20, 20} with a mask origin of (4, 6)
  // becomes {6, 4, 16, 14}.
  auto maskMove = [&] {
    if (udHas(AUpdateType, udutLayerMask) && active != nullptr) {
      const TPoint mv = active->MaskViewPos();
      offsetRect(rect, -mv.x, -mv.y);
    }
  };
  // A redo shifts before the flow refresh and an undo after it, so the refresh sees different
  // coordinates in the two directions.
  if (ARedo) maskMove();
  // A canvas change replaces the rectangle with the whole paper, so the layer offsets and the edit
  // mode below are skipped.
  if (udHas(AUpdateType, udutCanvas)) {
    dispatchCanvasSize(AFlow, AIndex);
    rect = sizeToRect(m_paperSize);
    FLastUpdateRect = rect;
  } else {
    if (udHas(AUpdateType, udutActSize) && active != nullptr)
      rect = boxToRect(wholeLayerBox(active));
    // An undo refreshes the flow only if the stepped layer is the active one; a redo does so
    // regardless.
    if (AFlow != nullptr && active != nullptr && (ARedo || AIndex == act))
      RefreshFlow(AFlow, act, rect, false);
    // The range is tested before the cast; a value outside it leaves the edit mode alone.
    if (undoMngrEx->FLastEditMode >= emLayerImage && undoMngrEx->FLastEditMode <= emOther)
      SetEditMode(static_cast<TEditMode>(undoMngrEx->FLastEditMode));
    if (!ARedo) maskMove();
    if (!udHas(AUpdateType, udutMask)) {
      if (const CLayerData* ld = getLayer(AIndex); ld != nullptr) {
        // Layer pixels lie at paper coordinates plus ViewPos, hence the subtraction: {0, 0, 50,
        // 50} with (-30, -10) becomes {30, 10, 80, 60}.
        const TPoint vp = ld->ViewPos();
        offsetRect(rect, -vp.x, -vp.y);
      }
      if (udHas(AUpdateType, udutAll)) AUpdateType |= udBit(udutLayer);
    }
    FLastUpdateRect = rect;
  }
  // Only the document's own rectangle is widened; the caller receives rect without the remembered
  // part.
  widenRect(FLastUpdateRect, remembered);
  ARect = rect;
  return result;
}

bool TPaper::eventLayerUndo(TFlowImage* AFlow, Integer& AIndex, TRect& ARect,
                            udUpdateType& AUpdateType) {
  // Covers both schemes. On the per-layer path AUpdateType is left as the caller set it.
  if (!CanLayerUndo(AIndex)) return false;
  if (undoMngrEx == nullptr) return orgEventLayerUndo(AFlow, AIndex, ARect);
  return undoRedoStep(false, AFlow, AIndex, ARect, AUpdateType);
}

bool TPaper::eventLayerRedo(TFlowImage* AFlow, Integer& AIndex, TRect& ARect,
                            udUpdateType& AUpdateType) {
  // The per-layer undo offers no redo step here: the layer's answer is reported as it is.
  if (undoMngrEx == nullptr) return canLayerRedo(AIndex);
  if (!canLayerRedo(AIndex)) return false;
  return undoRedoStep(true, AFlow, AIndex, ARect, AUpdateType);
}

bool TPaper::orgEventLayerUndo(TFlowImage* AFlow, Integer AIndex, const TRect& ARect) {
  if (!CanLayerUndo(AIndex)) return false;
  // Not null when reached from eventLayerUndo: without a document manager, CanLayerUndo has
  // already required the layer to exist.
  CLayerData* ld = getLayer(AIndex);
  const auto& h = platform::hooks();
  const platform::CursorHandle oldCursor = h.setCursorById(platform::kCursorWait);
  // Bound before the undo, because doUndo is handed the flow's level 0 image; without a flow it
  // gets null.
  if (AFlow != nullptr) AFlow->SetFlow(AIndex, ld->Image(), false);
  TRect r{};
  ld->doUndo(AFlow != nullptr ? AFlow->getImage(0) : nullptr, r);
  FLastUpdateRect = ARect;
  if (AFlow != nullptr) RefreshFlow(AFlow, AIndex, false, false);
  h.setCursor(oldCursor);
  return true;
}

}  // namespace vg
