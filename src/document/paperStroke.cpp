// Version-6 strokes: pen packets painted into the flow image through the stroke manager,
// shown from there while the pen moves, and written into the layer image (or its layer mask)
// with one undo record when the stroke ends.
#include <vector>

#include "core/dabCoverage.h"
#include "document/paper.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// The flow-image origin packets are moved by in the edit mode ((0, 0) in emOther).
TPoint flowOrigin(const TFlowImage* AFlow, TEditMode AMode) {
  switch (AMode) {
    case emLayerImage:
      return AFlow->ViewPos();
    case emLayerMask:
      return AFlow->MaskViewPos();
    default:
      return {0, 0};
  }
}

bool emptyRect(const TRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

}  // namespace

CMaskData* TPaper::getActiveMaskData() const {
  CMaskMngr* mm = const_cast<TPaper*>(this)->undoMaskMngr();
  return mm != nullptr ? mm->getActiveMask() : nullptr;
}

bool TPaper::isUsingAlphaPaint(const TStroke* AStroke) const {
  if (actPaintLevel != PAINT_LEVEL_kX6) return isUsingAlphaPaintOlder(AStroke);
  return strokeMngr6 != nullptr && strokeMngr6->Parameter().mode == 0;
}

void TPaper::SetBrushParam(const TBrushParam& AParam) {
  if (strokeMngr6 != nullptr) strokeMngr6->SetBrushParam(AParam);
}

void TPaper::SetBrushColor(sBGRA AColor, sBGRA ABGColor) {
  if (strokeMngr6 != nullptr) strokeMngr6->SetBrushColor(AColor, ABGColor);
}

TStrokeInterpolateMode TPaper::SetInterpolateMode(TStrokeInterpolateMode AMode) {
  if (strokeMngr6 == nullptr) return AMode;
  const TStrokeInterpolateMode was = strokeMngr6->InterpolateMode();
  strokeMngr6->SetInterpolateMode(AMode);
  return was;
}

bool TPaper::flowBltAlphaStd(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  TMTC* img = AFlow->getImage(0);
  TChannel* ch = AFlow->getMask(0);
  if (ld == nullptr || ld->Image() == nullptr || img == nullptr || ch == nullptr) return false;
  // The layer under the stroke, then the stroke's coverage in its colour over it.
  TPoint pos = ABox.pos();
  sBox box = ABox;
  ld->Image()->bltTo(img, &pos, &box, 255, false);
  const PenSurfaceScope surface(strokeMngr6->PenSurface());
  pos = ABox.pos();
  box = ABox;
  const Integer opacity = static_cast<Integer>(AStroke->OpaqueDWORD());
  if (AStroke->m_bUseGradation && m_grad != nullptr)
    return flowBltAlphaGradation(img, ch, m_grad.get(), strokeMngr6->PenSurface().finalPut4, &pos,
                                 &box, opacity);
  return fillFlowCoverage(img, ch, &pos, &box, AStroke->m_drawColor, opacity);
}

bool TPaper::effectAlphaPaint(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  sBox box = ABox;
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  if (ld != nullptr) offsetBox(box, ld->ViewPos().x, ld->ViewPos().y);
  const bool alpha = isUsingAlphaPaint(AStroke);
  if (alpha && actPaintLevel <= PAINT_LEVEL_kX2)
    flowBltAlphaKX2(AFlow, AStroke, box);
  else if (alpha && actPaintLevel == PAINT_LEVEL_kX4)
    flowBltAlphaKX4(AFlow, AStroke, box);
  else if (alpha)
    flowBltAlphaStd(AFlow, AStroke, box);
  return alpha;
}

bool TPaper::updateFlowBox(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  TPoint p = ABox.pos();
  if (FEditMode == emLayerMask) {
    PaperPosToLayerMaskPos(AFlow->LayerIndex(), p);
    AFlow->updateAlphaMipmap(p.x, p.y, ABox.w, ABox.h);
    return true;
  }
  const bool res = effectAlphaPaint(AFlow, AStroke, ABox);
  PaperPosToLayerPos(AFlow->LayerIndex(), p);
  AFlow->updateMipmap(p.x, p.y, ABox.w, ABox.h);
  return res;
}

void TPaper::updateFlowAfterPacket(TStroke* AStroke) {
  TRect r = strokeMngr6->StrokePartRect();
  const TPoint o = flowOrigin(FFlowImage.get(), FEditMode);
  offsetRect(r, -o.x, -o.y);
  if (emptyRect(r)) return;
  const sBox box = rectToBox(r);
  // The flow is composed at full opacity: the brush opacity reaches the stroke through the
  // dab renderer only.
  const Single opaque = AStroke->getOpaque();
  AStroke->setOpaque(1.0f);
  if (FTrackFlow) FTrackFlow = updateFlowChanges(AStroke, box);
  if (!FTrackFlow) updateFlowBox(FFlowImage.get(), AStroke, box);
  AStroke->setOpaque(opaque);
}

bool TPaper::updateFlowChanges(TStroke* AStroke, const sBox& ABox) {
  if (FEditMode != emLayerImage || actPaintLevel != PAINT_LEVEL_kX6) return false;
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  if (ld == nullptr || ld->Image() == nullptr || FFlowImage->LayerIndex() != AStroke->m_drawLayer)
    return false;
  TRect r = boxToRect(ABox);
  offsetRect(r, ld->ViewPos().x, ld->ViewPos().y);
  // A stroke that paints the flow image itself (water colour) changed nothing past its box.
  if (!isUsingAlphaPaint(AStroke)) {
    FFlowImage->updateMipmapExact(r);
    FFlowImage->noteFlowChanged(r);
    return true;
  }
  if (AStroke->m_bUseGradation && m_grad != nullptr) return false;
  const PenSurfaceScope surface(strokeMngr6->PenSurface());
  return FFlowImage->composeCoverageChanges(ld->Image(), r, AStroke->m_drawColor,
                                            static_cast<Integer>(AStroke->OpaqueDWORD()));
}

void TPaper::eventStrokeBegin6(TStroke* AStroke, TStrokePacket& APacket, bool AUndo) {
  if (AStroke == nullptr || strokeMngr6 == nullptr) return;
  beginFlowUse(FFlowImage.get(), AStroke->m_drawLayer);
  if (AUndo) {
    strokeMngr6->SetJitterSeed(static_cast<Integer>(strokeSeedGenerator().Next(0x7FFFFFFFu)));
    if (eventRecorder != nullptr)
      eventRecorder->pushEventStrokeBegin(APacket.x, APacket.y, APacket.pressure);
  }
  CMaskData* sel = getActiveMaskData();
  TPoint selPos = sel != nullptr ? sel->viewPos() : TPoint{0, 0};
  const TPoint o = flowOrigin(FFlowImage.get(), FEditMode);
  APacket.x += static_cast<Single>(o.x);
  APacket.y += static_cast<Single>(o.y);
  selPos.x -= o.x;
  selPos.y -= o.y;
  const CLayerData* active = getLayer(ActiveLayer());
  const bool activeLock = active != nullptr && active->MaskProtected();
  // The stroke's setters (selection, tone, gradation) for the drawers that put through the
  // stroke's own surface; the version-6 renderer limits by the selection itself and takes the
  // plain chain on its own surface.
  bindPaintWindow(*AStroke, FPaintWindow);
  preparePixelSetters(*AStroke, activeLock, actPaintLevel != PAINT_LEVEL_kX1, FEditMode);
  preparePixelSetters(strokeMngr6->PenSurface(), AStroke->m_bProtectMask,
                      actPaintLevel != PAINT_LEVEL_kX1, FEditMode);
  const CLayerData* target = getLayer(AStroke->m_drawLayer);
  strokeMngr6->InitStroke(target != nullptr && target->MaskProtected());
  strokeMngr6->SetStrokeTarget(FFlowImage->getMask(0), FFlowImage->getImage(0),
                               sel != nullptr ? sel->Image() : nullptr, selPos,
                               sel != nullptr && sel->hasMask());
  FStroking6 = true;
  FFlowImage->endCoverageTracking();
  FTrackFlow = !FPlainFlowUpdate;
  strokeMngr6->AddStrokePacket(APacket);
  updateFlowAfterPacket(AStroke);
}

void TPaper::eventStrokeAdd6(TStroke* AStroke, TStrokePacket& APacket, bool AUndo) {
  // A move without a begun stroke (a damaged recording) changes nothing.
  if (AStroke == nullptr || strokeMngr6 == nullptr || !FStroking6) return;
  if (AUndo && eventRecorder != nullptr)
    eventRecorder->pushEventStrokeAdd(APacket.x, APacket.y, APacket.pressure);
  const TPoint o = flowOrigin(FFlowImage.get(), FEditMode);
  APacket.x += static_cast<Single>(o.x);
  APacket.y += static_cast<Single>(o.y);
  strokeMngr6->AddStrokePacket(APacket);
  updateFlowAfterPacket(AStroke);
}

void TPaper::eventStrokeEnd6(TStroke* AStroke, sBox& AUpdateBox, bool AUndo) {
  AUpdateBox = {};
  // An end without a begun stroke changes nothing and reports an empty box.
  if (AStroke == nullptr || strokeMngr6 == nullptr || !FStroking6) return;
  FStroking6 = false;
  const sBox box = rectToBox(strokeMngr6->StrokeRect());
  // A stroke tracked to its end changed the flow only in the tiles it reached: those alone are
  // written back (every other pixel of the box is the layer's own).
  std::vector<TRect> runs;
  const bool byRuns =
      FTrackFlow && FEditMode == emLayerImage && FFlowImage->reachedRuns(boxToRect(box), runs);
  FTrackFlow = false;
  FFlowImage->endCoverageTracking();
  AUpdateBox = box;
  const Integer idx = AStroke->m_drawLayer;
  CLayerData* ld = getLayer(idx);
  // A push that fails drops the whole history (and the recorder's undo events with it), so
  // that undo never lays an older record over this stroke.
  auto pushed = [&](bool ok) {
    if (!ok) disposeUndoAll();
  };
  if (FEditMode == emLayerMask) {
    if (ld != nullptr) offsetBox(AUpdateBox, -ld->MaskViewPos().x, -ld->MaskViewPos().y);
    if (AUndo) {
      if (eventRecorder != nullptr) eventRecorder->pushEventStrokeEnd();
      pushed(undoStockMaskPart(idx, box, udcnImageMaskStroke));
    }
    if (ld != nullptr && ld->LayerMask() != nullptr) {
      TPoint pos = box.pos();
      sBox b = box;
      ld->LayerMask()->copy(FFlowImage->getMask(0), &pos, &b);
      ld->UpdateMaskMipmapCaches(box);
      ld->UpdateMaskPreview();
    }
  } else {
    const TPoint vp = FFlowImage->ViewPos();
    offsetBox(AUpdateBox, -vp.x, -vp.y);
    if (AUndo) {
      if (eventRecorder != nullptr) eventRecorder->pushEventStrokeEnd();
      pushed(undoStockPart(idx, box, udcnImageStroke));
    }
    // The layer's levels follow each write (CLayerData::bltFrom).
    TChannel* coverage = FFlowImage->getMask(0);
    if (byRuns) {
      for (const TRect& r : runs) {
        sBox b = rectToBox(r);
        if (ld != nullptr) bltToLayer(idx, FFlowImage->getImage(0), b.pos(), b, 255);
        coverage->fillBox(&b, 0);
      }
    } else {
      if (ld != nullptr) bltToLayer(idx, FFlowImage->getImage(0), box.pos(), box, 255);
      sBox b = box;
      coverage->fillBox(&b, 0);
    }
    if (ld != nullptr) ld->updatePreview();
  }
  endFlowUse();
}

void TPaper::getLastUpdateBox(const TStroke* AStroke, sBox& ABox) const {
  ABox = {};
  if (actPaintLevel != PAINT_LEVEL_kX6 && getLastUpdateBoxOlder(AStroke, ABox)) {
    const TPoint o = flowOrigin(FFlowImage.get(), FEditMode);
    offsetBox(ABox, -o.x, -o.y);
    return;
  }
  if (actPaintLevel != PAINT_LEVEL_kX6 || strokeMngr6 == nullptr) return;
  TRect r = strokeMngr6->StrokePartRect();
  const TPoint o = FEditMode == emOther ? TPoint{0, 0} : flowOrigin(FFlowImage.get(), FEditMode);
  offsetRect(r, -o.x, -o.y);
  ABox = rectToBox(r);
}

}  // namespace vg
