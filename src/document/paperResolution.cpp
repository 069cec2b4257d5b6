// A new pixel size for the whole document: every layer image, layer mask, saved selection,
// text layer and (current generation) ruler rescaled. With undo the rescaled lists are built
// beside the old ones and the old ones go to one undo step; without, everything is rescaled
// in place and the history is dropped. Five generations stay because recordings replay the
// one they recorded.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "core/blendTable.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "layers/layerListGeometry.h"
#include "platform/warning.h"

namespace vg {

namespace {

// Floor(v * ratio + 0.5) with the product in single precision and the half added in double.
Integer scaleRound(Integer AValue, Single ARatio) {
  const Single p = Single(AValue) * ARatio;
  // Ties go up, for negative values too: 3 at ratio 0.5 gives 1.5, then 2, while -3 gives -1.5,
  // then -1.
  const double r = std::floor(double(p) + 0.5);
  // The test is negated so that NaN, for which both comparisons are false, also gives 0;
  // converting an out-of-range double to Integer would be undefined.
  if (!(r > -2147483648.0 && r < 2147483647.0)) return 0;
  return static_cast<Integer>(r);
}

// Divides in double and narrows once. An old side of 0 gives ratio 0, which scales a size to 0,
// and the size test in rescaleLayerImage then refuses it.
Single ratioOf(Integer ANew, Integer AOld) {
  return AOld != 0 ? Single(double(ANew) / double(AOld)) : Single(0);
}

}  // namespace

// Scales one layer's image and view position by the ratio of ASize to the layer's own view size,
// not to the paper size. With a view 1000 wide going to 500, an image 1200 wide becomes 600 and a
// view position of 100 becomes 50. False means there is no image or the new size is out of range,
// and the layer is then untouched.
bool TPaper::rescaleLayerImage(CLayerData* ALayer, sSize ASize, Integer AQuality, bool ASecond) {
  CBlockVMTC* img = ALayer->Image();
  if (img == nullptr) return false;
  const Single rx = ratioOf(ASize.x, ALayer->viewSize().x);
  const Single ry = ratioOf(ASize.y, ALayer->viewSize().y);
  const Integer nw = scaleRound(img->Width(), rx), nh = scaleRound(img->Height(), ry);
  if (nw < 1 || nh < 1 || nw > kMaxLayerSide || nh > kMaxLayerSide) return false;
  auto fresh = std::make_unique<CBlockVMTC>(nw, nh);
  fresh->fillImageAll(getModeFillColor(ALayer->mode()));
  // Quality 1 takes this filter whatever ASecond says; ASecond chooses between the two quality 2
  // filters.
  if (AQuality == 1)
    img->FilterSmallenHQ(fresh.get());
  else if (ASecond)
    resizeLayerImageHQ(img, fresh.get());
  else
    resizeLayerImageOld(img, fresh.get());
  ALayer->replaceImage(std::move(fresh));
  TPoint vp{scaleRound(ALayer->ViewPos().x, rx), scaleRound(ALayer->ViewPos().y, ry)};
  // The paper stays inside the image.
  if (vp.x + ASize.x > nw) vp.x -= vp.x + ASize.x - nw;
  if (vp.y + ASize.y > nh) vp.y -= vp.y + ASize.y - nh;
  ALayer->setViewPos(vp);
  // rx and ry come from the old view size, so it is overwritten after them; the next rescale takes
  // its ratios from this new one.
  ALayer->setViewSize(ASize);
  ALayer->updateMipmapCaches(true);
  if (ASecond) ALayer->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
  ALayer->updatePreview();
  return true;
}

// Rescales in place. Generation 1 treats each layer as a plain image; generation 2 sends
// non-raster layers through Resize and shifts text; generation 3 resizes the text itself and also
// rescales layer masks.
void TPaper::doResolutionGen(TFlowImage* AFlow, sSize ASize, Integer AQuality, Integer AGen,
                             bool AResizeTextOpt) {
  if (AQuality != 1 && AQuality != 2) return;
  TPaperWaitCursor wait;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    const eLayerType lt = ld->LayerType();
    // Taken before rescaleLayerImage sets the layer's view size to ASize: read afterwards, both
    // ratios would be 1 and the mask below would keep its old size.
    const Single rx = ratioOf(ASize.x, ld->viewSize().x);
    const Single ry = ratioOf(ASize.y, ld->viewSize().y);
    if (AGen == 1 || lt == ltRaster) {
      rescaleLayerImage(ld, ASize, AQuality, AGen > 1);
    } else {
      // A side that rounds to 0 is raised to 1 here, where a raster layer in that case is left as
      // it is.
      if (const CBlockVMTC* img = ld->Image())
        ld->Resize(std::max(scaleRound(img->Width(), rx), 1),
                   std::max(scaleRound(img->Height(), ry), 1));
      if (lt == ltText) {
        if (AGen == 2) {
          const sBox tb = ld->textBox();
          // moveText is given an offset, so the old position comes off the scaled one: a box at
          // 100 with ratio 0.5 goes to 50, an offset of -50.
          ld->moveText(scaleRound(tb.x, rx) - tb.x, scaleRound(tb.y, ry) - tb.y);
        } else {
          ld->resizeText(rx, ry, AResizeTextOpt, true);
          ld->setViewSize(ASize);
        }
      } else if (AGen == 3) {
        ld->setViewSize(ASize);
      }
    }
    if (AGen == 3 && lt != ltSetBegin && ld->HasLayerMask()) {
      const CBlockVCH* mask = ld->LayerMask();
      const Integer mw = scaleRound(mask->Width(), rx), mh = scaleRound(mask->Height(), ry);
      // A mask whose new size is out of range keeps its old size and position.
      if (mw >= 1 && mh >= 1 && mw <= kMaxLayerSide && mh <= kMaxLayerSide) {
        auto fresh = std::make_unique<CBlockVCH>(mw, mh);
        const TPoint mvp = ld->MaskViewPos();
        resizeMaskImageHQ(const_cast<CBlockVCH*>(mask), fresh.get());
        ld->replaceMask(std::move(fresh));
        ld->setMaskViewPos({scaleRound(mvp.x, rx), scaleRound(mvp.y, ry)});
        ld->UpdateMaskMipmapCaches();
        ld->UpdateMaskPreview();
      }
    }
  }
  changePaperSize(AFlow, ASize.x, ASize.y);
  updatePreviewAll();
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
}

// changeResolution sends both its generations 0 and 1 here, as quality 1 and quality 2, so its
// generation numbers and those of doResolutionGen agree from 2 on.
void TPaper::doResolution(TFlowImage* AFlow, const sSize* ASize, Integer AQuality) {
  if (ASize != nullptr) doResolutionGen(AFlow, *ASize, AQuality, 1, false);
}
void TPaper::doResolution2(TFlowImage* AFlow, const sSize* ASize, Integer AQuality) {
  if (ASize != nullptr) doResolutionGen(AFlow, *ASize, AQuality, 2, false);
}
void TPaper::doResolution3(TFlowImage* AFlow, const sSize* ASize, Integer AQuality,
                           bool AResizeTextOpt) {
  if (ASize != nullptr) doResolutionGen(AFlow, *ASize, AQuality, 3, AResizeTextOpt);
}

// Tries to build complete rescaled copies when undo is on, and rescales in place when undo is off
// or a copy could not be made. False means that the size is out of range, or that the copies
// failed and the in-place change was declined.
bool TPaper::changeResolution(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer, Integer AGen,
                              bool AResizeTextOpt, bool AUndo) {
  if (AW < 1 || AH < 1 || AW > kMaxPaperSide || AH > kMaxPaperSide) return false;
  const sSize size{AW, AH};
  const sSize old = m_paperSize;
  // Old = 0, HQ = 1, HQ2 = 2, HQ3 = 3.
  if (AUndo && AGen < 3 && eventRecorder != nullptr) {
    if (AGen == 0)
      eventRecorder->pushEventResolutionOld(AW, AH, AVer);
    else if (AGen == 1)
      eventRecorder->pushEventResolutionHQ(AW, AH, AVer);
    else
      eventRecorder->pushEventResolutionHQ2(AW, AH, AVer);
  }
  const bool undoOn = AUndo && isUndoEnable();
  std::unique_ptr<CLayerMngr> layers;
  std::unique_ptr<CMaskMngr> masks;
  std::unique_ptr<IRulerList> rulers;
  SRulerListTransform t;
  t.kind = SRulerListTransform::ChangeSize;
  // From 2000 x 1000 to 1000 x 1000 this is 0.5 and 1. The old size was saved beforehand, so the
  // in-place path can still use t after the paper has changed.
  t.point = {ratioOf(AW, old.x), ratioOf(AH, old.y)};
  // layers doubles as the flag for the whole copy path: a failure in the masks or rulers resets
  // it, so the lists are swapped together or not at all.
  if (undoOn) {
    try {
      if (AGen == 0)
        layers = makeResolutionLayersOld(layerMngr.get(), size, AVer);
      else if (AGen == 1)
        layers = makeResolutionLayersHQ(layerMngr.get(), size, AVer);
      else
        layers = makeResolutionLayersHQ2(layerMngr.get(), size, AVer,
                                         AGen == 3 && AResizeTextOpt ? 1 : 0);
      // Only a list holding at least one channel is copied.
      if (layers != nullptr && FMaskMngr->findLastIndexMaskImage() >= 0) {
        masks = AGen == 0 ? FMaskMngr->makeZoomMaskOld(size) : FMaskMngr->makeZoomMaskHQ(size);
        if (masks == nullptr) layers.reset();
      }
      if (layers != nullptr && AGen == 3) {
        rulers = FRulerMngr->transformAll(t, true);
        if (rulers == nullptr) layers.reset();
      }
    } catch (const std::bad_alloc&) {
      // Masks or rulers already built may stay set, but nothing below looks at them without
      // layers.
      layers.reset();
    }
  }
  bool changed = true;
  if (layers != nullptr) {
    std::unique_ptr<CLayerMngr> oldLayers = __replaceLayerMngr(AW, AH, std::move(layers));
    std::unique_ptr<CMaskMngr> oldMasks;
    if (masks != nullptr) oldMasks = __replaceMaskMngr(AW, AH, std::move(masks));
    std::unique_ptr<IRulerList> oldRulers;
    if (rulers != nullptr) oldRulers = __replaceRulerMngr(std::move(rulers));
    TUndoObject lo = TUndoObject::of(oldLayers.get());
    TUndoObject ro = oldRulers != nullptr ? TUndoObject::of(oldRulers.get()) : TUndoObject();
    // The step takes raw pointers, the mask list as an integer address that is 0 when no list was
    // replaced. Once accepted it owns the old lists, so the unique_ptrs let go; otherwise they
    // free the lists at the end of this block.
    if (pushUndo(lo, udcnComplexReso, ActiveLayer(), AW, AH,
                 static_cast<Int64>(reinterpret_cast<std::intptr_t>(oldMasks.get())), ro, -1, -1)) {
      (void)oldLayers.release();
      (void)oldMasks.release();
      (void)oldRulers.release();
    } else if (undoMngrEx != nullptr) {
      undoMngrEx->cleanAll();
    }
    if (AGen == 3 && eventRecorder != nullptr) eventRecorder->pushEventResolutionHQ2(AW, AH, AVer);
    if (AGen == 1) UpdateVRAM(true);
    EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  } else if (undoOn && !askUndoImpossible()) {
    // Undo was wanted, the copies failed and the question was answered with false: layers, masks
    // and rulers stay as they were.
    changed = false;
  } else {
    if (AGen == 0)
      FMaskMngr->changeResolutionOld(size);
    else
      FMaskMngr->changeResolutionHQ(size);
    switch (AGen) {
      case 0:
        doResolution(AFlow, &size, 1);
        break;
      case 1:
        doResolution(AFlow, &size, 2);
        break;
      case 2:
        doResolution2(AFlow, &size, 2);
        break;
      default:
        // The characters are rescaled as the copy builder rescales them, so that the live
        // document, its replay and the copy path agree.
        doResolution3(AFlow, &size, 2, AResizeTextOpt);
        FRulerMngr->transformAll(t, false);
        if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventResolutionHQ2(AW, AH, AVer);
        break;
    }
    EventEditUndoDispose();
  }
  FLastUpdateRect = AGen == 0 ? sizeToRect(m_paperSize) : TRect{0, 0, AW, AH};
  updateMaskPreviews();
  return changed;
}

bool TPaper::eventEditResolutionOld(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer,
                                    bool AUndo) {
  return changeResolution(AFlow, AW, AH, AVer, 0, false, AUndo);
}
bool TPaper::eventEditResolutionHQ(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer,
                                   bool AUndo) {
  return changeResolution(AFlow, AW, AH, AVer, 1, false, AUndo);
}
bool TPaper::eventEditResolutionHQ2(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer,
                                    bool AUndo) {
  return changeResolution(AFlow, AW, AH, AVer, 2, false, AUndo);
}
bool TPaper::eventEditResolutionHQ3(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer,
                                    bool AResizeTextOpt, bool AUndo) {
  return changeResolution(AFlow, AW, AH, AVer, 3, AResizeTextOpt, AUndo);
}

// Stretches each layer image to exactly the paper size, whatever its size was, with no undo step
// and no recorded event: an image of 1200 x 900 becomes 800 x 600 for an 800 x 600 paper.
void TPaper::orgEventEditResolution(TFlowImage* AFlow, Integer AWidth, Integer AHeight) {
  if (AWidth < 1 || AHeight < 1 || AWidth > kMaxPaperSide || AHeight > kMaxPaperSide) return;
  TPaperWaitCursor wait;
  try {
    for (Integer i = 0; i < getLayerCount(); ++i) {
      CLayerData* ld = getLayer(i);
      CBlockVMTC* img = ld->Image();
      if (img == nullptr) continue;
      auto fresh = std::make_unique<CBlockVMTC>(AWidth, AHeight);
      img->FilterSmallenHQ(fresh.get());
      ld->replaceImage(std::move(fresh));
      chkOldMaskMode(i, ld->mode());
      ld->setViewSize({AWidth, AHeight});
      ld->updateMipmapCaches(true);
      ld->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
      ld->updatePreview();
    }
  } catch (const std::bad_alloc&) {
    showWarning(kMemoryFailText);
  }
  changePaperSize(AFlow, AWidth, AHeight);
  EventLayerActive(AFlow, ActiveLayer(), emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  updateMaskPreviews();
}

}  // namespace vg
