/*
 * Runs a filter kernel over one raster layer and keeps a full copy of the layer image, from which
 * the old pixels can be put back. SetParams has to bind the runner first, since CheckParams gates
 * both paths through it. A recorded step goes through runStep: kernel, reduced levels and preview,
 * flow image, then with Push on the event and the undo record, which gives up the copy, so the
 * runner must be bound again before another step. A preview goes through Updates, which first
 * takes the last one back through Recovery and keeps the copy for the next.
 */
#include "filters/filterCore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/exUtils.h"
#include "codec/stream.h"
#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/layerMaskedRect.h"
#include "document/paper.h"
#include "document/paperServices.h"
#include "document/undoMngrEx.h"
#include "document/waitCursor.h"
#include "gradient/colorSlot.h"
#include "gradient/gradObj.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "materials/gradSetFile.h"

namespace vg {

// ACopy is set only once both the allocation and the block copy have succeeded; a half-made copy
// is freed with the local pointer. Running out of memory also ends as false, so SetParams fails
// instead of throwing.
bool copyLayerImageVMTC(const CLayerData* ALayer, std::unique_ptr<CBlockVMTC>& ACopy) {
  ACopy.reset();
  if (ALayer == nullptr || ALayer->Image() == nullptr) return false;
  CBlockVMTC* src = ALayer->Image();
  try {
    auto copy = std::make_unique<CBlockVMTC>(src->Width(), src->Height(), src->BLOCK_UNIT);
    if (!copy->isEnable() || !copy->simpleCopy(src)) return false;
    ACopy = std::move(copy);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The context borrows its pointers from the runner and owns nothing, so it must not outlive the
// binding; Filter builds a new one for each call.
bool initFlt4Params(sFlt4Params& AParams, const CFlt4Core& ACore, const sRect* AViewRect) {
  if (!ACore.CheckParams()) return false;
  const CLayerData* ld = ACore.LayerData();
  AParams.layerTC = ld->Image();
  AParams.layerMode = ld->mode();
  AParams.layerPos = ld->ViewPos();
  AParams.layerPrt = ld->MaskProtected();
  AParams.maskData = ACore.maskData();
  AParams.maskRect = ACore.maskRect();
  AParams.bkupTC = ACore.bkupTC();
  AParams.flowTC = ACore.FlowImage()->getImage(0);
  AParams.flowCh = ACore.FlowImage()->getMask(0);
  AParams.dstRect = ACore.maskRect();
  if (AViewRect != nullptr) {
    // Corner by corner: an empty result stays empty and is refused by the kernel's test.
    sRect& d = AParams.dstRect;
    // A working rectangle of x 10 to 50 and a view of 60 to 100 give x0 = 60 and x1 = 50, an
    // inverted span that a loop from x0 up to x1 does not enter.
    d.x0 = std::max(d.x0, AViewRect->x0);
    d.y0 = std::max(d.y0, AViewRect->y0);
    d.x1 = std::min(d.x1, AViewRect->x1);
    d.y1 = std::min(d.y1, AViewRect->y1);
  }
  // Chosen once per call, so the pixel loops need not ask again whether there is a selection mask.
  AParams.fnEffectMask = ACore.maskData()->hasMask() ? &effectMaskSelection : &effectMaskNone;
  return true;
}

CFlt4Core::CFlt4Core(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, fptrFilter4 AFilter,
                     bool APush) {
  SetParams(APaper, AFlow, ALayerIndex, AFilter, APush);
}

// A preview still showing is not taken back here: the copy is just freed, so call Recovery first
// if the old pixels are wanted.
CFlt4Core::~CFlt4Core() { InitParams(); }

void CFlt4Core::InitParams() {
  FFlowImage = nullptr;
  FLayerIndex = -1;
  FLayerData = nullptr;
  FMaskData = nullptr;
  FBkupTC.reset();
  FBkupLevels.clear();
  FTouched = false;
  Push = true;
  FDirty = false;
  FMaskRect = {0, 0, 0, 0};
  fnFilter = nullptr;
}

// Turns false once PushUndo has given up the copy, which keeps a kernel from running with nothing
// to restore from.
bool CFlt4Core::CheckParams() const {
  return FPaper != nullptr && FFlowImage != nullptr && FLayerData != nullptr &&
         FMaskData != nullptr && fnFilter != nullptr && FBkupTC != nullptr && FLayerIndex >= 0;
}

bool CFlt4Core::SetParams(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          fptrFilter4 AFilter, bool APush) {
  FPaper = APaper;
  FFlowImage = AFlow;
  FLayerIndex = ALayerIndex;
  FLayerData = APaper != nullptr ? APaper->getLayerData(ALayerIndex) : nullptr;
  // Also covers a null APaper, which leaves FLayerData null, so the calls on APaper below are not
  // reached with one.
  if (FLayerData == nullptr) return false;
  FMaskData = APaper->getActiveMaskData();
  if (!getLayerMaskedRect(FLayerData, FMaskData, FMaskRect)) return false;
  AttachFilter(AFilter);
  Push = APush;
  FBkupLevels.clear();
  FTouched = false;
  if (!copyLayerImageVMTC(FLayerData, FBkupTC)) return false;
  // A null flow image or kernel is not tested on the way and is caught only here, after the copy
  // has been made.
  return CheckParams();
}

bool CFlt4Core::Filter(const void* AObj, Integer ALen, const sRect* AViewRect) {
  sFlt4Params p;
  if (!initFlt4Params(p, *this, AViewRect)) return false;
  bool ok = false;
  try {
    ok = fnFilter(&p, AObj, ALen);
  } catch (...) {
    // Only the full-size image needs restoring: runStep and Updates reduce it after a success, so
    // the reduced levels have not yet followed the failed kernel.
    restoreLayer(false);
    throw;
  }
  if (!ok) restoreLayer(false);
  return ok;
}

void CFlt4Core::restoreLayer(bool AUpdate) {
  if (FLayerData == nullptr || FBkupTC == nullptr) return;
  FLayerData->Image()->copyArea(FBkupTC.get());
  if (AUpdate) {
    if (!restoreReducedLevels()) FLayerData->updateMipmapCaches(true);
    FLayerData->updatePreview();
  }
}

void CFlt4Core::keepReducedLevels() {
  FBkupLevels.clear();
  if (FLayerData == nullptr) return;
  const TBlockVMTCList& levels = FLayerData->ImageList();
  try {
    // Starts at 1 because FBkupTC already holds level 0, so level k is kept at index k - 1: four
    // levels give three copies. One failure empties the list, as a partial one could not be used.
    for (std::size_t k = 1; k < levels.size(); ++k) {
      CBlockVMTC* lv = levels[k].get();
      auto copy = std::make_unique<CBlockVMTC>(lv->Width(), lv->Height(), lv->BLOCK_UNIT);
      if (!copy->isEnable() || !copy->simpleCopy(lv)) {
        FBkupLevels.clear();
        return;
      }
      FBkupLevels.push_back(std::move(copy));
    }
  } catch (const std::bad_alloc&) {
    FBkupLevels.clear();
  }
}

bool CFlt4Core::restoreReducedLevels() {
  if (FLayerData == nullptr || FBkupLevels.empty()) return false;
  const TBlockVMTCList& levels = FLayerData->ImageList();
  if (levels.size() != FBkupLevels.size() + 1) return false;
  // Every shape is compared before the first block is written, so a mismatch leaves the layer's
  // levels untouched.
  for (std::size_t k = 1; k < levels.size(); ++k) {
    const CBlockVMTC* lv = levels[k].get();
    const CBlockVMTC* kept = FBkupLevels[k - 1].get();
    if (lv->Width() != kept->Width() || lv->Height() != kept->Height() ||
        lv->BLOCK_UNIT != kept->BLOCK_UNIT)
      return false;
  }
  // Record by record, as simpleCopy does (the grids are the same): a block committed on both
  // sides takes the memory straight (most blocks, and the small ones of the low levels cost
  // little else). A block that cannot be committed fails the copy; the caller then reduces
  // every level.
  const BlockOperation operation;
  for (std::size_t k = 1; k < levels.size(); ++k) {
    CBlockVMTC* lv = levels[k].get();
    psBlockPack d = lv->getBlockBase();
    const SBlockPack* s = FBkupLevels[k - 1]->getBlockBase();
    for (Integer i = 0, n = lv->getBlockCount(); i < n; ++i, ++d, ++s) {
      // The lengths must match because the memcpy writes d->vLength bytes from a source block that
      // could be shorter.
      if (s->commit && d->commit && s->vLength == d->vLength) {
        std::memcpy(d->vAddr, s->vAddr, d->vLength);
        d->bgCol = s->bgCol;
      } else if (!lv->copyBlock(d, s)) {
        return false;
      }
    }
  }
  return true;
}

// The kernel gets AObj while APushEvent records the step, so the two may use different records, as
// the gradient map does.
template <class Record, class PushFn>
bool CFlt4Core::runStep(const Record* AObj, Integer ALen, PushFn APushEvent) {
  if (!CheckParams()) return false;
  sRect before;
  // Measured before the kernel runs because a filter can clear pixels: content of x 10 to 50 that
  // shrinks to 20 to 40 must still report 10 to 50.
  const bool hadBefore = FPaper->calcLayerRect(FLayerIndex, &before, false);
  TWaitCursor cursor;
  FTouched = true;
  if (!Filter(AObj, ALen, nullptr)) return false;
  FLayerData->updateMipmapCaches(true);
  FLayerData->updatePreview();
  FPaper->RefreshFlow(FFlowImage, FLayerIndex, false, false);
  // With Push off the step ends here: UpdateRect keeps its former value and the copy stays with
  // the runner.
  if (!Push) return true;
  APushEvent();
  PushUndo();
  FPaper->calcLayerRect(FLayerIndex, &FUpdateRect, false);
  if (hadBefore) unionRect(FUpdateRect, before);
  // The working rectangle is in layer-image coordinates: moved onto the paper first.
  const TPoint v = FLayerData->ViewPos();
  const sRect m{FMaskRect.x0 - v.x, FMaskRect.y0 - v.y, FMaskRect.x1 - v.x, FMaskRect.y1 - v.y};
  FUpdateRect.x0 = std::max(FUpdateRect.x0, m.x0);
  FUpdateRect.y0 = std::max(FUpdateRect.y0, m.y0);
  FUpdateRect.x1 = std::min(FUpdateRect.x1, m.x1);
  FUpdateRect.y1 = std::min(FUpdateRect.y1, m.y1);
  return true;
}

bool CFlt4Core::EventFilter(Integer ACode) {
  // The cast gives the template a type to deduce Record from, which a bare nullptr would not.
  return runStep(static_cast<const void*>(nullptr), kFltLen0, [&] { PushEvent(ACode); });
}
bool CFlt4Core::EventFilter(Integer ACode, const sFltObj2& AObj) {
  // The length tells the kernel which record it is given; kernelDens2A, for one, refuses any
  // length but kFltLen2. Each overload must therefore pair its record type with the matching
  // constant.
  return runStep(&AObj, kFltLen2, [&] { PushEvent(ACode, AObj); });
}
bool CFlt4Core::EventFilter(Integer ACode, const sFltObj4& AObj) {
  return runStep(&AObj, kFltLen4, [&] { PushEvent(ACode, AObj); });
}
bool CFlt4Core::EventFilter(Integer ACode, const sFltObj6& AObj) {
  return runStep(&AObj, kFltLen6, [&] { PushEvent(ACode, AObj); });
}
bool CFlt4Core::EventFilter(Integer ACode, const sFltObjComplex& AObj) {
  return runStep(&AObj, kFltLenComplex, [&] { PushEvent(ACode, AObj); });
}
bool CFlt4Core::EventFilter(Integer ACode, const SFltFloor& AObj) {
  return runStep(&AObj, kFltLenFloor, [&] { PushEvent(ACode, AObj); });
}

bool CFlt4Core::EventFilter(Integer /*ACode*/, const sFltObjGradientMap& AObj) {
  if (!CheckParams() || AObj.crsg == nullptr) return false;
  // One element of the complex record: its length must fit the header's 16-bit fields.
  TMemoryStream stream(0xFFFF);
  {
    CGradObj grad;
    grad.attr() = AObj.attr;
    if (!AObj.crsg->CopyAll(&grad.crsg()) || writeGradRecord(stream, grad) != 0) return false;
  }
  sFltObjComplex rec;
  // Points into the stream's own buffer, so the stream has to live until runStep has recorded the
  // event.
  rec.data = stream.bytes().data();
  initFltObjComplex(rec, 1, Word(stream.size()));
  rec.data0.all = AObj.crsg->endIdx() + 1;
  rec.data1.b0 = AObj.reverse ? 1 : 0;
  rec.data1.b1 = AObj.protect ? 1 : 0;
  return runStep(&AObj, kFltLenGradientMap, [&] { PushEvent(kGradientMapCode, rec); });
}

namespace {
IPaperRecorder* filterRecorder(TPaper* APaper) {
  return APaper != nullptr ? APaper->__getEventMngr() : nullptr;
}
}  // namespace

// The selection index is read now, not at binding, so the active selection must not change between
// SetParams and this call or the event would name another one than the kernel used. Without a
// recorder nothing is pushed.
void CFlt4Core::PushEvent(Integer ACode) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilter0(FLayerIndex, FPaper->getActiveMaskIndex(), ACode);
}
void CFlt4Core::PushEvent(Integer ACode, const sFltObj2& AObj) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilter2(FLayerIndex, FPaper->getActiveMaskIndex(), ACode, AObj);
}
void CFlt4Core::PushEvent(Integer ACode, const sFltObj4& AObj) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilter4(FLayerIndex, FPaper->getActiveMaskIndex(), ACode, AObj);
}
void CFlt4Core::PushEvent(Integer ACode, const sFltObj6& AObj) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilter6(FLayerIndex, FPaper->getActiveMaskIndex(), ACode, AObj);
}
void CFlt4Core::PushEvent(Integer ACode, const sFltObjComplex& AObj) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilterComplex(FLayerIndex, FPaper->getActiveMaskIndex(), ACode, AObj);
}
void CFlt4Core::PushEvent(Integer ACode, const SFltFloor& AObj) {
  if (IPaperRecorder* r = filterRecorder(FPaper))
    r->pushEventFilterFloor(FLayerIndex, FPaper->getActiveMaskIndex(), ACode, AObj);
}

bool CFlt4Core::PushUndo() {
  if (FPaper == nullptr || FLayerData == nullptr || FBkupTC == nullptr) return false;
  FBkupLevels.clear();
  // The undo manager takes the copy whenever undo is on (the record owns it then, also when the
  // push itself fails); with undo off the copy is not taken and is freed here.
  const CUndoMngrEx* um = FPaper->getUndoMngr();
  if (um == nullptr || !um->isUndoEnable()) {
    FBkupTC.reset();
    return false;
  }
  return FPaper->pushUndo(TUndoObject::of(FBkupTC.release()), udcnImageFilter, FLayerIndex,
                          FLayerData->getUniqueID(), 0, 0, TUndoObject(), -1, -1);
}

// Unlike runStep this leaves the flow image alone, so a kernel that reads flowTC starts from the
// same source at each preview and the settings do not add up.
bool CFlt4Core::Updates(const void* AObj, Integer ALen) {
  TWaitCursor cursor;
  Recovery(nullptr);
  // The first preview keeps the reduced levels the layer had when the copy was taken.
  if (!FTouched && FBkupLevels.empty()) keepReducedLevels();
  FTouched = true;
  if (!Filter(AObj, ALen, nullptr)) return false;
  // Set only after a success: a failed kernel has already been undone by Filter, and Recovery then
  // has nothing to take back.
  FDirty = true;
  FLayerData->updateMipmapCaches(true);
  FLayerData->updatePreview();
  return true;
}

bool CFlt4Core::Recovery(sRect* ARect) {
  if (!FDirty) return false;
  if (FLayerData == nullptr || FBkupTC == nullptr) return false;
  restoreLayer(true);
  if (ARect != nullptr) {
    const sSize s = FLayerData->viewSize();
    *ARect = {0, 0, s.x, s.y};
  }
  FDirty = false;
  return true;
}

bool CFlt4Core::Revert(bool /*AFlag*/) {
  sRect r;
  return Recovery(&r);
}

}  // namespace vg
