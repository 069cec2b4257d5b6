// TPaper: construction and destruction, properties, accessors over the layer list, caption,
// error reports and the gradation holder.
#include "document/paper.h"

#include <algorithm>
#include <exception>
#include <new>
#include <random>

#include "brush/xorShift.h"
#include "core/exUtils.h"
#include "document/paperTransformOps.h"
#include "gradient/colorSlot.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Sets up and tears down the document object and gives the rest of the program its settings,
// layers and gradient. Layer access by index mostly goes through getLayer, whose null result turns
// a bad index into a harmless false. Changing the layer-bind version selects the compositing
// routine and recomposites at once, while use of the flow image is switched under the lock the
// compositing takes. The stroke and the gradient colours in force depend on whether an event
// player is running, so getActiveStroke and getCurGradColorGroup decide that in one place each.
std::u16string widenAscii(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TPaper::TPaper(IPaperOwner* AOwner, Integer AMaxLayerPreview, Integer AMaxMaskPreview,
               CColorSlotGroup* AGradGroup, std::uint64_t AGradAttr,
               const IPaperSettings* ASettings)
    : m_ownerDW(AOwner), FSettings(ASettings != nullptr ? ASettings : &defaultPaperSettings()) {
  // dispatchGradType ends in setGradType, which uses both m_grad and FMainGradGroup, so these two
  // have to be set first.
  m_grad = std::make_unique<TPaperGradation>(AGradGroup);
  FMainGradGroup = AGradGroup;
  dispatchGradType(AGradAttr);
  m_preview = std::make_unique<TMTC>();
  for (auto& m : FMergedImageList) m = std::make_unique<TTC>();
  FFlowImage = std::make_unique<TFlowImage>(this);
  for (auto& b : FTmpClippingImageList) b = std::make_unique<TMTC>();
  FEyedropperClippingBuffer = std::make_unique<TMTC>(1, 1);
  FEyedropperClippingBuffer->fillAll(kClearPixel);
  for (auto& b : FTmpMergeImageList) b = std::make_unique<TMTC>();
  FThreadUpdateEvent = std::make_shared<TThreadEvent>(true);
  layerMngr = std::make_unique<CLayerMngr>(24, AMaxLayerPreview);
  // Comes after the images, buffers and layer list because it passes the parameter table to the
  // list and recomposites.
  SetLayerBindVersion(kNewLayerBindVersion);

  // A document without its mask list, recorder or ruler list is not built: the caller reports
  // the lack of memory.
  const platform::Hooks& h = platform::hooks();
  FMaskMngr = h.createMaskMngr != nullptr ? h.createMaskMngr(16) : std::make_unique<CMaskMngr>(16);
  // Only a hook can return null here, as make_unique throws by itself. When the constructor
  // throws, ~TPaper does not run; the members built so far are released by their own destructors.
  if (FMaskMngr == nullptr) {
    h.debugOutput("failed to create maskMngr!\n");
    throw std::bad_alloc();
  }
  FMaskMngr->setMaxPreviewSize({AMaxMaskPreview, AMaxMaskPreview});
  createUndoMngr();
  eventRecorder =
      h.createPaperRecorder != nullptr ? h.createPaperRecorder(*this) : makeSilentRecorder();
  if (eventRecorder == nullptr) {
    h.debugOutput("failed to create eventMngr!\n");
    throw std::bad_alloc();
  }
  const Integer d = getEventUndoDepth();
  eventRecorder->startRecording(getActiveStroke(), d, d);
  FRulerMngr = h.createRulerList != nullptr ? h.createRulerList() : makeEmptyRulerList();
  if (FRulerMngr == nullptr) {
    h.debugOutput("failed to create FPersMngr!\n");
    throw std::bad_alloc();
  }

  // A fresh jitter sequence for every document.
  std::random_device rd;
  std::mt19937 rng(rd());
  // Both bounds of the distribution are inclusive, so the seed can be 0 and goes up to 0x7FFFFFFE.
  FStrokeSeeds.Init(std::uniform_int_distribution<Cardinal>(0, 0x7FFFFFFE)(rng));
}

TPaper::~TPaper() {
  m_ready = false;
  FSelectSplitter.reset();
  // The transformer is a plain pointer handed back to the installed operations, not deleted here;
  // it is cleared so that nothing later in the teardown can use it.
  if (FFreeTransformer != nullptr) {
    if (const IFreeTransformOperations* ops = freeTransformOperationsInstalled())
      ops->releaseFreeTransformer(FFreeTransformer);
    FFreeTransformer = nullptr;
  }
  // Selections and undo go before the layers they describe; the recorder and the rulers last.
  m_select.reset();
  freeUndoMngr();
  FMaskMngr.reset();
  layerMngr.reset();
  eventRecorder.reset();
  eventPlayer.reset();
  FRulerMngr.reset();
  closePaintMode();
}

// ---------------------------------------------------------------------------------------
// Properties

TTC* TPaper::MergedImage(Integer ALevel) const {
  return FMergedImageList[static_cast<std::size_t>(clampInt(ALevel, 0, kMergedLevels - 1))].get();
}

TMTC* TPaper::ClipBuffer(Integer ALevel) const {
  return FTmpClippingImageList[static_cast<std::size_t>(clampInt(ALevel, 0, kMergedLevels - 1))]
      .get();
}

TMTC* TPaper::SetBuffer(Integer ALevel) const {
  return FTmpMergeImageList[static_cast<std::size_t>(clampInt(ALevel, 0, kMergedLevels - 1))].get();
}

void TPaper::SetLayerBindVersion(Cardinal AValue) {
  // The test for a null function lets the first call through even if the value equals the member's
  // initial version; otherwise no compositing routine would be chosen.
  if (AValue == FLayerBindVersion && FMergeLayerFunction != nullptr) return;
  FLayerBindVersion = AValue;
  // A version equal to kOldMergeVersion still gets the old routine; only higher ones get
  // MergeLayerLevel.
  FMergeLayerFunction =
      AValue > kOldMergeVersion ? &TPaper::MergeLayerLevel : &TPaper::MergeLayerLevelOld;
  if (layerMngr != nullptr) layerMngr->SetLayerParamTable(AValue);
  makeMergedImage();
}

Cardinal TPaper::GetShapeRendererVersion() const {
  return strokeMngr6 != nullptr ? strokeMngr6->ShapeRendererVersion() : 0;
}

void TPaper::SetShapeRendererVersion(Cardinal AValue) {
  if (strokeMngr6 != nullptr) strokeMngr6->SetShapeRendererVersion(AValue);
}

// The flow image is prepared only on a real change of mode: entering layer editing zeroes its mask
// 0, entering mask editing binds it to the active layer's mask. Setting the same mode again leaves
// the flow alone but still passes the draw mode to strokeMngr6.
void TPaper::SetEditMode(TEditMode AMode) {
  if (AMode != FEditMode) {
    if (AMode == emLayerImage) {
      if (TChannel* a = FFlowImage->getMask(0)) a->PixelFill(0);
    } else if (AMode == emLayerMask) {
      const Integer idx = ActiveLayer();
      if (CLayerData* ld = getLayer(idx)) FFlowImage->SetAlphaFlow(idx, ld->LayerMask());
    }
  }
  FEditMode = AMode;
  if (strokeMngr6 != nullptr)
    strokeMngr6->SetDrawMode(AMode == emLayerMask ? pdm1Channel : pdmBrush);
}

void TPaper::SetLastUpdateRect(const sRect& ARect) {
  sRect r = ARect;
  // A rectangle entirely off the paper is stored as an empty one.
  if (!clipRectToSize(r, m_paperSize)) r = sRect{};
  FLastUpdateRect = r;
}

bool TPaper::isEventPlaying() const { return eventPlayer != nullptr && eventPlayer->isPlaying(); }

void TPaper::attachEventPlayer(std::unique_ptr<IPaperPlayer> APlayer) {
  // The gradation may hold the leaving player's colours.
  if (eventPlayer != nullptr && m_grad != nullptr && m_grad->GradGroup() != FMainGradGroup)
    m_grad->setGradGroup(FMainGradGroup);
  // The assignment destroys the previous player, so the gradation must have let go of its colour
  // group by now. A null APlayer just detaches the current one.
  eventPlayer = std::move(APlayer);
}

// ---------------------------------------------------------------------------------------
// Accessors over the layer list

CLayerData* TPaper::getLayer(Integer AIndex) const {
  return layerMngr != nullptr && layerMngr->chkIndex(AIndex) ? layerMngr->getLayer(AIndex)
                                                             : nullptr;
}

bool TPaper::SetFlow(TFlowImage* AFlow, Integer AIndex, bool AForce) {
  CLayerData* ld = getLayer(AIndex);
  if (AFlow == nullptr || ld == nullptr) return false;
  return AFlow->SetFlow(AIndex, ld->Image(), AForce);
}

void TPaper::beginFlowUse(TFlowImage* AFlow, Integer AIndex) {
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  // The flag and the flow's layer change under one lock, so a piece being composited never sees
  // the flag on with the previous layer still bound.
  FUseFlowImage = true;
  SetFlow(AFlow, AIndex, false);
}

void TPaper::endFlowUse() {
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FUseFlowImage = false;
}

Integer TPaper::ActiveLayer() const { return layerMngr != nullptr ? layerMngr->ActiveLayer() : -1; }
Integer TPaper::getLayerCount() const {
  return layerMngr != nullptr ? layerMngr->getLayerCount() : 0;
}
// From here on the forwarders need a live layerMngr, unlike ActiveLayer and getLayerCount, which
// answer -1 and 0 without one.
Integer TPaper::getListviewableLayerCount() const { return layerMngr->getListviewableLayerCount(); }
Integer TPaper::ListviewIndex2LayerIndex(Integer ARow) const {
  return layerMngr->ListviewIndex2LayerIndex(ARow);
}
Integer TPaper::LayerIndex2ListviewIndex(Integer AIndex) const {
  return layerMngr->LayerIndex2ListviewIndex(AIndex);
}
bool TPaper::isParentLayersetVisible(Integer AIndex) const {
  return layerMngr->isParentLayersetVisible(AIndex);
}
bool TPaper::isParentLayersetLocked(Integer AIndex) const {
  return layerMngr->isParentLayersetLocked(AIndex);
}

TLayerSheetColorInfo TPaper::GetParentLayersetSheetColorInfo(Integer AIndex) const {
  if (!layerMngr->chkIndex(AIndex)) return {};
  return layerMngr->GetParentLayersetSheetColorInfo(AIndex);
}

// A set counts as active when its end marker is the active layer. Both markers belong to the
// range: with the begin at 2 and the active end at 6, indexes 2 to 6 give true and 7 gives false.
bool TPaper::isInsideActiveLayerset(Integer AIndex) const {
  if (!layerMngr->chkIndex(AIndex)) return false;
  const CLayerData* act = getLayer(ActiveLayer());
  if (act == nullptr || act->LayerType() != ltSetEnd) return false;
  const Integer e = ActiveLayer();
  const Integer b = layerMngr->pairIndex(e);
  return b >= 0 && AIndex >= b && AIndex <= e;
}

bool TPaper::ActiveLayerIsLocked() const {
  const CLayerData* ld = getLayer(ActiveLayer());
  return ld != nullptr && (ld->Locked() || isParentLayersetLocked(ActiveLayer()));
}

bool TPaper::LayerHasExtendsize(Integer AIndex) const {
  return layerMngr->chkIndex(AIndex) && layerMngr->hasExtendSize(AIndex);
}
bool TPaper::ActiveLayerHasExtendSize() const { return LayerHasExtendsize(ActiveLayer()); }
bool TPaper::isClippedLayer(Integer AIndex) const {
  return layerMngr->chkIndex(AIndex) && layerMngr->isClippedLayer(AIndex);
}
bool TPaper::isClippingGroup(Integer AIndex) const {
  return layerMngr->chkIndex(AIndex) && layerMngr->isClippingGroup(AIndex);
}

// Width and height are maximised separately, so images of 100 x 300 and 200 x 50 give 200 x 300, a
// size no layer need have. With no layers ASize is left untouched; layers without an image are
// passed over, so the result can be 0 x 0 with a true return.
bool TPaper::getMaxSize(sSize& ASize) const {
  if (getLayerCount() == 0) return false;
  sSize s{};
  for (const auto& ld : layerMngr->Items()) {
    if (const CBlockVMTC* img = ld->Image()) {
      s.x = std::max(s.x, img->Width());
      s.y = std::max(s.y, img->Height());
    }
  }
  ASize = s;
  return true;
}

bool TPaper::bltToLayer(Integer AIndex, const TMTC* AImage, TPoint ADstPos, sBox ABox,
                        Cardinal AAlpha) {
  CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && AImage != nullptr && ld->bltFrom(AImage, &ADstPos, &ABox, AAlpha);
}

bool TPaper::bltToLayer(Integer AIndex, const TMTC* AImage, Integer AX, Integer AY,
                        Cardinal AAlpha) {
  // Checked here as well as in the other overload, because the image's size is read before that
  // one is called.
  if (AImage == nullptr) return false;
  return bltToLayer(AIndex, AImage, TPoint{AX, AY}, sBox{0, 0, AImage->Width(), AImage->Height()},
                    AAlpha);
}

bool TPaper::bltFromLayer(TMTC* AImage, Integer AIndex, TPoint ADstPos, sBox ABox, Cardinal AAlpha,
                          bool AFast) const {
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && AImage != nullptr && ld->Image() != nullptr &&
         ld->Image()->bltTo(AImage, &ADstPos, &ABox, AAlpha, AFast);
}

bool TPaper::bltFromLayer(TMTC* AImage, Integer AIndex, Integer AX, Integer AY, Cardinal AAlpha,
                          bool AFast) const {
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && AImage != nullptr && ld->Image() != nullptr &&
         ld->Image()->bltTo(AImage, AX, AY, AAlpha, AFast);
}

void TPaper::updatePreview(Integer AIndex) {
  if (CLayerData* ld = getLayer(AIndex)) ld->updatePreview();
}
void TPaper::updatePreviewAll() {
  if (layerMngr != nullptr) layerMngr->updatePreviewAll();
}

bool TPaper::isLayerMaskProtected(Integer AIndex) const {
  const CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && ld->MaskProtected();
}

void TPaper::setOldMaskMode(Integer AIndex, TLayerMode AMode) {
  if (AMode < LM_STD) fillLayerMask(AIndex, 255);
}

// The result tells whether the kX1 paint level is active, not whether a mask was filled;
// setOldMaskMode fills it only for modes below LM_STD.
bool TPaper::chkOldMaskMode(Integer AIndex, TLayerMode AMode) {
  if (actPaintLevel != PAINT_LEVEL_kX1) return false;
  setOldMaskMode(AIndex, AMode);
  return true;
}

// Works only on a white canvas and returns true only if one of the two flags changed. ARecomposite
// false leaves the merged images as they were, so the caller then has to refresh them.
bool TPaper::switchVisCanvasColor(bool AShowCanvas, bool AShowPattern, bool ARecomposite,
                                  bool ABusy) {
  if (m_canvascolor != 0xFFFFFF) return false;
  if (AShowCanvas == bVisCanvasCol && AShowPattern == bVisBGPat) return false;
  bVisCanvasCol = AShowCanvas;
  bVisBGPat = AShowPattern;
  const auto& h = platform::hooks();
  const platform::CursorHandle old = ABusy ? h.setCursorById(platform::kCursorWait) : 0;
  if (ARecomposite) makeMergedImage();
  // The background shows through anywhere on the paper, so the whole of it counts as updated.
  FLastUpdateRect = sizeToRect(m_paperSize);
  if (ABusy) h.setCursor(old);
  return true;
}

// Supplies a backdrop only while the canvas colour is hidden: a checkerboard of 8 x 8 cells or
// plain white. False means that AImage was not touched.
bool TPaper::mixInvBackground(TMTC* AImage, sRect ARect, TPoint APhase) const {
  if (bVisCanvasCol) return false;
  if (bVisBGPat) {
    const sSize cell{8, 8};
    AImage->mixInvCheckBoard(&ARect, &APhase, &cell, 0xC8C8C8, 0xE0E0E0);
  } else {
    AImage->mixInvFill(&ARect, 0xFFFFFF);
  }
  return true;
}

// Without an owner the document's own stroke is used. During playback, which needs both an
// attached player and an owner that reports it, evtZVS events prefer the player's stroke and fall
// back to the tool stroke, while other event types use the owner's event stroke.
TStroke* TPaper::getActiveStroke() const {
  if (m_ownerDW == nullptr) return FActiveStroke;
  if (eventPlayer != nullptr && m_ownerDW->isEventPlaying()) {
    if (m_ownerDW->eventType() == evtZVS) {
      if (TStroke* s = eventPlayer->playStroke()) return s;
      return m_ownerDW->toolStroke();
    }
    return m_ownerDW->eventStroke();
  }
  return m_ownerDW->toolStroke();
}

bool TPaper::eventBeginRecording() {
  if (eventRecorder == nullptr) return false;
  eventRecorder->pushEventBegin();
  return true;
}

std::string TPaper::GetCaption() const {
  std::string name = m_filename;
  if (!FSettings->titleFullpath()) {
    // Both separators are searched, so paths written with either style are cut: "/docs/a.bin"
    // becomes "a.bin". A name without a separator stays whole.
    const auto p = name.find_last_of("/\\");
    if (p != std::string::npos) name.erase(0, p + 1);
  }
  std::string suffix;
  if (m_paperMode == PM_NETWORK) suffix.append(kNetworkText).append(" ");
  if (m_lockedMode) suffix.append(kProtectedText);
  if (suffix.empty()) return name;
  return name + "( " + suffix + " )";
}

// The depth exceeds the user's undo limit by 34 and is never below 8: a limit of 10 gives 44, and
// one of -30 would give 4 and so becomes 8.
Integer TPaper::getEventUndoDepth() const { return std::max(FSettings->undoMax() + 34, 8); }

void TPaper::err_stdHandler() {
  showWarning(kExceptionFailText);
  // Filled only while an exception is being handled, so the handler has to be called from within a
  // catch block to show the detail. Outside one, or for an exception not derived from
  // std::exception, only the general text appears.
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      showWarning(widenAscii(x.what()));
    } catch (...) {
    }
  }
}

void TPaper::err_memHandler() { showWarning(kMemoryFailText); }

// ---------------------------------------------------------------------------------------
// Gradation

void TPaper::setGradation(TPoint AP0, TPoint AP1) {
  // Positions are kept in 16.16 fixed point, where 65536 is one pixel: (3, 2) becomes (196608,
  // 131072). With 32-bit coordinates, whole values above 32767 do not fit.
  setGradationFX({AP0.x * 65536, AP0.y * 65536}, {AP1.x * 65536, AP1.y * 65536});
}

void TPaper::setGradation(TPointF AP0, TPointF AP1) {
  setGradationFX({floatToFix(AP0.x), floatToFix(AP0.y)}, {floatToFix(AP1.x), floatToFix(AP1.y)});
}

void TPaper::setGradationFX(TPoint AP0, TPoint AP1) { m_grad->setPos(AP0, AP1); }
void TPaper::getGradationFX(TPoint& AP0, TPoint& AP1) const { m_grad->getPosFX(AP0, AP1); }
SGradAttr TPaper::getGradType() const { return m_grad->GradAttr(); }

void TPaper::setGradType(Integer AType, Integer AMap, Integer ARep, Integer ACount) {
  // The group is refreshed first, so the new type is applied to the colours in force now, which
  // may be those of a playing recording.
  m_grad->setGradGroup(getCurGradColorGroup());
  m_grad->setGradType(AType, AMap, ARep, ACount);
}

void TPaper::setMainGradGroup(CColorSlotGroup& AGroup) {
  std::unique_ptr<CColorSlotGroup> packed = AGroup.makePacked();
  if (packed == nullptr) return;
  // Frees the previous packed group, to which FMainGradGroup and m_grad may still point; both are
  // redirected right after, and nothing should use the gradation in between. If packing fails the
  // old group stays in force.
  FOwnGradGroup = std::move(packed);
  FMainGradGroup = FOwnGradGroup.get();
  if (m_grad != nullptr) m_grad->setGradGroup(getCurGradColorGroup());
}

// Unpacks the type from bits 8 to 15, the map from 16 to 23, the repeat mode from 24 to 31 and the
// count from the upper 32; the lowest byte is ignored. 0x0000000302010500 gives type 5, map 1,
// repeat 2 and count 3.
void TPaper::dispatchGradType(std::uint64_t AAttr) {
  setGradType(static_cast<Integer>((AAttr >> 8) & 0xFF), static_cast<Integer>((AAttr >> 16) & 0xFF),
              static_cast<Integer>((AAttr >> 24) & 0xFF), static_cast<Integer>(AAttr >> 32));
}

void TPaper::dispatchDefaultGradType() {
  const SGradAttr a = initGradAttr();
  setGradType(a.gradType, a.gradMap, a.gradRep, a.gradRepCnt);
}

// The gradients of the materials library hand the current group to the gradation; until then
// the document keeps the group it was created with.
CColorSlotGroup* TPaper::getCurGradColorGroup() const {
  // The player's group counts only while it is playing and actually has one; a player that is
  // attached but idle leaves the document's group in force.
  if (eventPlayer != nullptr && eventPlayer->isPlaying())
    if (CColorSlotGroup* g = eventPlayer->playGradGroup()) return g;
  return FMainGradGroup;
}

Cardinal TPaper::calcGradColor(TPoint APos) const { return m_grad->getColor(APos); }

}  // namespace vg
