// The previous bucket fill and magic wand: a click searched with the seed fill engine, the
// coverage recorded with the event (the player decodes it into the flow alpha and calls the
// apply steps directly).
#include <algorithm>
#include <new>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/seedFill.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr std::u16string_view kAreaTooComplexText = u"領域が複雑すぎます";
// These numbers are written into the recorded events, so the values must stay as they are for
// existing recordings to replay. The Ex codes go with the events that also carry an offset and a
// size.
constexpr Integer kSeedFillCode = 0;
constexpr Integer kSeedWandCode = 1;
constexpr Integer kSeedFillExCode = 2;
constexpr Integer kSeedWandExCode = 3;
constexpr Integer kSeedEraseCode = 4;
constexpr Integer kSeedEraseExCode = 5;

// The range keeps the search limit 2 * t * t at 130050 or less (10 gives 200) and lets the
// tolerance fit the Word it is recorded in.
Integer seedTolerance(Integer t) { return std::clamp(t, 0, 255); }

}  // namespace

// Builds the picture the search reads, at paper size and owned by the caller: the layer at AIndex
// alone when ATarget is false, otherwise the visible layers merged over the canvas. Null when the
// layer is missing, the paper is empty or the image is not usable.
std::unique_ptr<TMTC> TPaper::makeViewImage(Integer AIndex, bool ATarget) const {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || m_paperSize.x <= 0 || m_paperSize.y <= 0) return nullptr;
  auto img = std::make_unique<TMTC>(m_paperSize.x, m_paperSize.y);
  if (!img->isEnable()) return nullptr;
  if (!ATarget) {
    img->fillAll(0);
    // The negative view position brings the paper's corner to 0, 0: with a view position of 30,
    // image column 30 lands in column 0. Opacity is fixed at 255, and whether the layer is visible
    // is not asked.
    if (ld->Image() != nullptr)
      ld->Image()->bltTo(img.get(), -ld->ViewPos().x, -ld->ViewPos().y, 255, false);
    return img;
  }
  // The colour keeps its low 24 bits and gets a new top byte: 0x00336699 becomes 0xFF336699 for a
  // visible canvas and stays 0x00336699 for a hidden one.
  img->fillAll((m_canvascolor & 0x00FFFFFFu) | (bVisCanvasCol ? 0xFF000000u : 0u));
  for (Integer i = 0; i <= MaxLayerIndex(); ++i) {
    CLayerData* l = getLayer(i);
    if (l == nullptr || !l->Visible() || l->Image() == nullptr) continue;
    TPoint at{-l->ViewPos().x, -l->ViewPos().y};
    sBox box{0, 0, l->Image()->Width(), l->Image()->Height()};
    if (bVisCanvasCol)
      l->Image()->layerBltTo(img.get(), l->Opacity(), l->GetPutAFuncPtr(false), &at, &box);
    else
      l->mixToEx(img.get(), &at, &box, FLayerBindVersion);
  }
  return img;
}

// AClick comes in layer coordinates, is turned into paper coordinates for the search, and is
// turned back when the search fails or before shifted coverage is applied. The coverage is left in
// the flow's alpha, where the apply steps pick it up.
bool TPaper::eventSeedFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                           bool AErase, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || alpha == nullptr || ld->Image() == nullptr) return false;
  TWaitCursor wait;
  SetFlow(AFlow, AIndex, false);
  const TPoint vp = ld->ViewPos();
  const TPoint seed{AClick.x - vp.x, AClick.y - vp.y};
  if (seed.x < 0 || seed.y < 0 || seed.x >= m_paperSize.x || seed.y >= m_paperSize.y) return false;
  const Integer target = FSettings->fillTarget();
  const Integer t = seedTolerance(FSettings->fillLimit());
  try {
    std::unique_ptr<TMTC> source = makeViewImage(AIndex, (target & 0xFF) != 0);
    if (source == nullptr) return false;
    const CMaskData* md = getActiveMaskData();
    const sRect paper{0, 0, m_paperSize.x, m_paperSize.y};
    std::unique_ptr<CSeedFillTCWithAlpha> engine;
    // An active selection with a mask brings in the engine that is also given the mask and its
    // position. The magic wand does without it, since there the selection is combined with the
    // coverage afterwards.
    if (md != nullptr && md->hasMask())
      engine = std::make_unique<CSeedFillTCWithMask>(kSeedFillQueuePoints, source.get(), alpha,
                                                     paper, md->viewPos(), md->Image());
    else
      engine =
          std::make_unique<CSeedFillTCWithAlpha>(kSeedFillQueuePoints, source.get(), alpha, paper);
    alpha->PixelFill(0);
    engine->useAntiAlias = AAntiAlias;
    AClick = seed;
    if (!engine->start(seed, 2 * t * t)) {
      AClick = {seed.x + vp.x, seed.y + vp.y};
      return false;
    }
    // An overflowed search may leave partial coverage, so it is wiped before anything could paint
    // it.
    if (engine->overflow) {
      alpha->PixelFill(0);
      AClick = {seed.x + vp.x, seed.y + vp.y};
      showWarning(kAreaTooComplexText);
      return false;
    }
    if (vp.x > 0 || vp.y > 0) {
      // The coverage moves into layer coordinates.
      const sSize size{ld->Image()->Width(), ld->Image()->Height()};
      // A second channel holds the shifted copy, since a shift within alpha itself could read
      // pixels it had already written. With a view position of 30, coverage at paper column 100
      // goes to 130.
      TChannel moved(size.x, size.y);
      if (!validChannel(&moved)) return false;
      alpha->Blt(&moved, vp.x, vp.y);
      alpha->PixelFill(0);
      moved.Blt(alpha, 0, 0);
      AClick = {seed.x + vp.x, seed.y + vp.y};
      return __eventSeedFillEx(AFlow, AIndex, AClick, vp, size, AAntiAlias, AErase, AUndo);
    }
    return __eventSeedFill_Old(AFlow, AIndex, AClick, AAntiAlias, AErase, AUndo);
  } catch (const std::bad_alloc&) {
    err_memHandler();
  }
  return false;
}

// Searches like eventSeedFill but leaves the active selection out of the search; AMat is applied
// later, when seedWandApply combines the coverage with it.
bool TPaper::eventMagicWand(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                            bool AAntiAlias, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || alpha == nullptr) return false;
  TWaitCursor wait;
  SetFlow(AFlow, AIndex, false);
  const TPoint vp = ld->ViewPos();
  const TPoint seed{AClick.x - vp.x, AClick.y - vp.y};
  if (seed.x < 0 || seed.y < 0 || seed.x >= m_paperSize.x || seed.y >= m_paperSize.y) return false;
  const Integer target = FSettings->wandTarget();
  const Integer t = seedTolerance(FSettings->wandLimit());
  try {
    std::unique_ptr<TMTC> source = makeViewImage(AIndex, (target & 0xFF) != 0);
    if (source == nullptr) return false;
    CSeedFillTCWithAlpha engine(kSeedFillQueuePoints, source.get(), alpha,
                                {0, 0, m_paperSize.x, m_paperSize.y});
    alpha->PixelFill(0);
    engine.useAntiAlias = AAntiAlias;
    AClick = seed;
    const bool ok = engine.start(seed, 2 * t * t);
    if (!ok || engine.overflow) {
      if (engine.overflow) alpha->PixelFill(0);
      AClick = {seed.x + vp.x, seed.y + vp.y};
      if (engine.overflow) showWarning(kAreaTooComplexText);
      return false;
    }
    // The coverage is not shifted as in the fill: it stays in paper coordinates, which offset 0, 0
    // and the paper size describe to the selection. AClick goes along in paper coordinates too.
    if (vp.x > 0 || vp.y > 0)
      return __eventMagicWandEx(AFlow, AIndex, AClick, {0, 0}, m_paperSize, AMat, AAntiAlias,
                                AUndo);
    return __eventMagicWand_Old(AFlow, AIndex, AClick, AMat, AAntiAlias, AUndo);
  } catch (const std::bad_alloc&) {
    err_memHandler();
  }
  return false;
}

namespace {

// The flow alpha's coverage painted or erased into the layer image over its non-zero box,
// and the box and update rectangle.
bool applySeedCoverage(TPaper& APaper, TFlowImage* AFlow, Integer AIndex, bool AErase,
                       const sRect& r) {
  TStroke* stroke = APaper.getActiveStroke();
  CLayerData* ld = APaper.getLayer(AIndex);
  const sBox box = rectToBox(r);
  if (AErase)
    APaper.flowBltAlphaEraseMask(AFlow, stroke, box);
  else
    APaper.flowBltAlphaStd(AFlow, stroke, box);
  APaper.RefreshFlow(AFlow, AIndex, r, true);
  ld->updateMipmapCaches(box, true);
  APaper.updatePreview(AIndex);
  return true;
}

}  // namespace

// Expects the coverage in the flow's alpha, in layer coordinates. AClick and AAntiAlias do not
// affect the paint; they are passed to the event.
bool TPaper::__eventSeedFill_Old(TFlowImage* AFlow, Integer AIndex, TPoint AClick, bool AAntiAlias,
                                 bool AErase, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  TStroke* stroke = getActiveStroke();
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || stroke == nullptr || alpha == nullptr) return false;
  // Bound with false, since the coverage is still to be read from the alpha; the binding with true
  // in __eventSeedFillEx has to set it aside first.
  SetFlow(AFlow, AIndex, false);
  prepareFillSetters(stroke);
  sRect r;
  if (!alpha->findRect(&r)) return false;
  if (AUndo) {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventAlpha(AIndex, FMaskMngr->getCurIndex(), *alpha, AClick, 0,
                                    Byte(FSettings->fillTarget()),
                                    Word(seedTolerance(FSettings->fillLimit())), AAntiAlias,
                                    AErase ? kSeedEraseCode : kSeedFillCode);
    // Has to come before the paint, while the box still holds the old pixels.
    pushUndo(ld, rectToBox(r), udcnImageBox);
  }
  stroke->SetDrawLayer(AIndex);
  applySeedCoverage(*this, AFlow, AIndex, AErase, r);
  // Goes back from layer to paper coordinates: an edge at 130 with a flow view position of 30
  // becomes 100.
  FLastUpdateRect = {r.x0 - AFlow->ViewPos().x, r.y0 - AFlow->ViewPos().y,
                     r.x1 - AFlow->ViewPos().x, r.y1 - AFlow->ViewPos().y};
  return true;
}

// Swaps the layer for a resized copy laid out by ASize and AOffset, paints the coverage into the
// copy and offers the old layer whole to the undo step. The coverage must already be in the
// coordinates of that new layout.
bool TPaper::__eventSeedFillEx(TFlowImage* AFlow, Integer AIndex, TPoint AClick, TPoint AOffset,
                               sSize ASize, bool AAntiAlias, bool AErase, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  TStroke* stroke = getActiveStroke();
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || stroke == nullptr || alpha == nullptr) return false;
  if (ASize.x <= 0 || ASize.y <= 0 || ASize.x > kMaxLayerSide || ASize.y > kMaxLayerSide)
    return false;
  SetFlow(AFlow, AIndex, false);
  prepareFillSetters(stroke);
  sRect r;
  if (!alpha->findRect(&r)) return false;
  // The layer is first resized to the recorded size and placement.
  const TPoint shift{AOffset.x - ld->ViewPos().x, AOffset.y - ld->ViewPos().y};
  std::unique_ptr<CLayerData> neu = ld->createResizeLayer(&ASize, &shift);
  if (neu == nullptr) return false;
  neu->copyAttr(ld, true);
  // Read now because neu is empty after the move below, and the undo step still needs the new
  // layer's ID.
  const Integer newId = neu->getUniqueID();
  std::unique_ptr<CLayerData> old;
  {
    // The merge thread's walk holds this lock, so the swap falls between two walks.
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    old = layerMngr->__replaceLayerData(AIndex, std::move(neu));
  }
  if (old.get() != ld) {
    // The swap did not give the layer back: nothing more is done.
    return false;
  }
  {
    // Binding the flow to the new layer clears its alpha: the coverage is kept aside.
    TChannel kept(*alpha);
    SetFlow(AFlow, AIndex, true);
    alpha = AFlow->getMask(0);
    if (!validChannel(&kept) || alpha == nullptr) return false;
    kept.Blt(alpha, 0, 0);
  }
  if (AUndo) {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventAlphaEx(AIndex, FMaskMngr->getCurIndex(), *alpha, AClick, AOffset,
                                      ASize, 0, Byte(FSettings->fillTarget()),
                                      Word(seedTolerance(FSettings->fillLimit())), AAntiAlias,
                                      AErase ? kSeedEraseExCode : kSeedFillExCode);
    auto bytes = [](const void* p) -> std::uint64_t {
      return static_cast<const CLayerData*>(p)->calcMemSize();
    };
    // On success the step owns the old layer; on failure old frees it when the method returns.
    if (pushUndo(TUndoObject::of(old.get(), bytes), udcnComplexReplaceLayer, AIndex, newId,
                 addressParam(this), 0, TUndoObject()))
      old.release();
  }
  stroke->SetDrawLayer(AIndex);
  // ld still points to the replaced layer, now held by the undo step or by old, so the current one
  // is asked for.
  CLayerData* now = getLayer(AIndex);
  const sBox box = rectToBox(r);
  if (AErase)
    flowBltAlphaEraseMask(AFlow, stroke, box);
  else
    flowBltAlphaStd(AFlow, stroke, box);
  RefreshFlow(AFlow, AIndex, r, true);
  // The whole layer is new here, so the mipmaps are rebuilt in full and not just for box.
  now->updateMipmapCaches(true);
  updatePreview(AIndex);
  SetFlow(AFlow, AIndex, true);
  FLastUpdateRect = {r.x0 - AFlow->ViewPos().x, r.y0 - AFlow->ViewPos().y,
                     r.x1 - AFlow->ViewPos().x, r.y1 - AFlow->ViewPos().y};
  return true;
}

namespace {

// The wand's common part: the coverage combined into the active selection, then the event
// (written by ARecord) and the undo record; the flow is bound to the layer again on every way
// out.
template <class Record>
bool seedWandApply(TPaper& APaper, TFlowImage* AFlow, Integer AIndex, sSize ASize, TPoint AOffset,
                   eMaskAddType AMat, bool AUndo, Record ARecord) {
  // The destructor binds the flow on the way out, so the coverage survives until replaceMask and
  // ARecord have read it; binding earlier would clear it.
  struct Rebind {
    TPaper& paper;
    TFlowImage* flow;
    Integer index;
    ~Rebind() { paper.SetFlow(flow, index, true); }
  } rebind{APaper, AFlow, AIndex};
  CMaskMngr* mm = APaper.__getMaskMngr();
  PMaskData old;
  if (!mm->replaceMask(mm->getCurIndex(), AFlow->getMask(0), ASize, AOffset, old, AMat))
    return false;
  if (AUndo) {
    ARecord();
    pushSelectionUndo(APaper, old, udcnMaskReplace, AIndex, mm->getCurIndex(), activeMaskID(*mm),
                      0);
  }
  APaper.EnableSelection();
  return true;
}

}  // namespace

bool TPaper::__eventMagicWand_Old(TFlowImage* AFlow, Integer AIndex, TPoint AClick,
                                  eMaskAddType AMat, bool AAntiAlias, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AFlow == nullptr || AFlow->getMask(0) == nullptr || ld->Image() == nullptr)
    return false;
  // Taken before the mask is replaced, so the event names the selection the wand was applied to
  // even if the current index moves.
  const Integer maskIndex = FMaskMngr->getCurIndex();
  return seedWandApply(*this, AFlow, AIndex, {ld->Image()->Width(), ld->Image()->Height()},
                       ld->ViewPos(), AMat, AUndo, [&] {
                         if (eventRecorder != nullptr)
                           eventRecorder->pushEventAlpha(
                               AIndex, maskIndex, *AFlow->getMask(0), AClick, Byte(AMat),
                               Byte(FSettings->wandTarget()),
                               Word(seedTolerance(FSettings->wandLimit())), AAntiAlias,
                               kSeedWandCode);
                       });
}

// Takes size and offset from the caller and not from the layer image, so a layer without an image
// is accepted here, unlike in __eventMagicWand_Old.
bool TPaper::__eventMagicWandEx(TFlowImage* AFlow, Integer AIndex, TPoint AClick, TPoint AOffset,
                                sSize ASize, eMaskAddType AMat, bool AAntiAlias, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AFlow == nullptr || AFlow->getMask(0) == nullptr) return false;
  if (ASize.x <= 0 || ASize.y <= 0) return false;
  const Integer maskIndex = FMaskMngr->getCurIndex();
  return seedWandApply(*this, AFlow, AIndex, ASize, AOffset, AMat, AUndo, [&] {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventAlphaEx(AIndex, maskIndex, *AFlow->getMask(0), AClick, AOffset, ASize,
                                      Byte(AMat), Byte(FSettings->wandTarget()),
                                      Word(seedTolerance(FSettings->wandLimit())), AAntiAlias,
                                      kSeedWandExCode);
  });
}

}  // namespace vg
