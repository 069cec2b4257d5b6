// Strokes of the older engine generations: the version-4 stroke manager walking the points of a
// stroke into the flow image (or its 8-bit channel, composed into the image after every
// segment), and the end that writes the whole-stroke box into the layer or its layer mask with
// one undo record.
#include <algorithm>
#include <memory>

#include "brush/pixelSetters.h"
#include "core/blendTable.h"
#include "core/penPixel.h"
#include "document/paper.h"
#include "document/selectionView.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {

namespace {

// The point in flow coordinates: the image view position is added while the layer image is
// edited; the other edit modes take paper coordinates as they are.
SStrokeData flowPoint(const TFlowImage* AFlow, TEditMode AMode, Single x, Single y, Single p) {
  SStrokeData sd{x, y, p};
  // With the image view at (100, 50), a pen point (10, 20) becomes (110, 70) while the layer image
  // is edited and stays (10, 20) in the other modes. The pressure is never changed.
  if (AMode == emLayerImage) {
    sd.x += static_cast<Single>(AFlow->ViewPos().x);
    sd.y += static_cast<Single>(AFlow->ViewPos().y);
  }
  return sd;
}

}  // namespace

// Null until the paint mode has created the version-5 manager, so callers test the result before
// using it.
CStrokeMngr5* TPaper::strokeEngine5() const {
  return strokeMngr5 != nullptr ? strokeMngr5->engine5() : nullptr;
}

CStrokeMngr* TPaper::strokeEngine4() const {
  return strokeMngr4 != nullptr ? strokeMngr4->engine4() : nullptr;
}

// The older levels answer from the stroke's draw mode, while kX4 and kX5 ask the renderer now
// bound to their engine. A missing stroke, engine or renderer gives false, as does a level not
// listed here.
bool TPaper::isUsingAlphaPaintOlder(const TStroke* AStroke) const {
  switch (actPaintLevel) {
    case PAINT_LEVEL_kX1:
    case PAINT_LEVEL_kX2:
      return AStroke != nullptr &&
             (AStroke->m_drawMode == DM_PEN || AStroke->m_drawMode == DM_BLUR2);
    case PAINT_LEVEL_kX4: {
      const CStrokeMngr* m = strokeEngine4();
      return m != nullptr && m->getRender() != nullptr && m->getRender()->isEnbRender1();
    }
    case PAINT_LEVEL_kX5: {
      const CStrokeMngr5* m = strokeEngine5();
      return m != nullptr && m->getRender() != nullptr && m->getRender()->isEnbRender1();
    }
    default:
      return false;
  }
}

// True means the active level is one of the older ones, not that a box was found: from kX2 on,
// ABox keeps the caller's value when the stroke or engine is missing. Callers should therefore
// pass in an initialized box.
bool TPaper::getLastUpdateBoxOlder(const TStroke* AStroke, sBox& ABox) const {
  switch (actPaintLevel) {
    case PAINT_LEVEL_kX1:
      ABox = {};
      return true;
    case PAINT_LEVEL_kX2:
      if (AStroke != nullptr) AStroke->GetMinimumMoveRange(ABox);
      return true;
    case PAINT_LEVEL_kX4:
      if (const CStrokeMngr* m = strokeEngine4()) m->getUpdateBox(ABox);
      return true;
    case PAINT_LEVEL_kX5:
      if (const CStrokeMngr5* m = strokeEngine5()) m->getUpdateBox(ABox);
      return true;
    default:
      return false;
  }
}

bool TPaper::flowBltAlphaKX4(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox) {
  return flowBltAlphaStd(AFlow, AStroke, ABox);
}

// Targets and stroke are bound again on each call, so the engine draws into the flow's current
// buffers. AStroke is dereferenced unchecked; eventStrokeAdd4 has tested it by then.
void TPaper::Draw4(TFlowImage* AFlow, TStroke* AStroke) {
  CStrokeMngr* m = strokeEngine4();
  if (m == nullptr || AFlow == nullptr) return;
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  m->setTarget(AFlow->getImage(0), AFlow->getMask(0), ld != nullptr ? ld->Image() : nullptr);
  m->setObject(AStroke, true);
  // The renderer writes through the setters chosen for the stroke at its begin.
  const PenSurfaceScope surface(AStroke->penSurface());
  // The setters stay selected only while the scope object above lives, so this call has to remain
  // in the same block.
  m->stroker();
}

// The guards all come before beginFlowUse, so a refused begin leaves no flow use open. An accepted
// one is balanced by endFlowUse in eventStrokeEnd4.
void TPaper::eventStrokeBegin4(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                               bool AUndo) {
  CStrokeMngr* m = strokeEngine4();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || strokeMngr6 == nullptr) return;
  beginFlowUse(AFlow, AStroke->m_drawLayer);
  const SStrokeData sd = flowPoint(AFlow, FEditMode, x, y, p);
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  // The renderer in use now: the tool palette's, or the player's during a replay.
  m->setRender(getActivePenRender());
  m->reset(AStroke->m_drawLayer, AFlow->getImage(0), AFlow->getMask(0),
           ld != nullptr ? ld->Image() : nullptr, AStroke);
  // The first point goes in only after the renderer, buffers and stroke have been set. A layer
  // that is not found falls back to the fill color of LM_STD.
  m->start(sd, getModeFillColor(ld != nullptr ? ld->mode() : LM_STD));
  prepareOlderStroke(AStroke);
  // The recorder gets the point as it came in, not sd. Recording sd would add the view position a
  // second time when the event is fed back through this method.
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeBegin(x, y, p);
}

// Each point is one full cycle: record, add to the engine, draw, then refresh just the box this
// step touched. Without a running stroke the call does nothing and records nothing.
void TPaper::eventStrokeAdd4(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                             bool AUndo) {
  CStrokeMngr* m = strokeEngine4();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeAdd(x, y, p);
  m->add(flowPoint(AFlow, FEditMode, x, y, p));
  Draw4(AFlow, AStroke);
  sBox box;
  m->getUpdateBox(box);
  // Undoes the shift of flowPoint: with the view at (100, 50), a box at (110, 70) in the flow
  // image goes back to (10, 20) on the paper.
  if (FEditMode == emLayerImage) offsetBox(box, -AFlow->ViewPos().x, -AFlow->ViewPos().y);
  updateFlowBox(AFlow, AStroke, box);
}

// The order matters: the whole-stroke box is read before the engine ends its stroke, and the flow
// pixels are written to the layer before their alpha is cleared. ABox stays empty when there is no
// stroke to end.
void TPaper::eventStrokeEnd4(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo) {
  ABox = {};
  CStrokeMngr* m = strokeEngine4();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  sBox all;
  m->getUpdateAllBox(all);
  endOlderStroke(AFlow, AStroke, all, ABox, AUndo);
  // Takes the box still in flow coordinates; ABox may have been shifted by now and would miss the
  // drawn area.
  if (FEditMode != emLayerMask) m->clearFlowAlpha(&all, false);
  m->endStroke();
  endFlowUse();
}

// Shared end of the version-4 and version-5 strokes. AAllBox is in flow coordinates and addresses
// the source pixels, while ABox returns the area for the caller. The undo record is pushed before
// the pixels are written, while the target still holds its old content.
void TPaper::endOlderStroke(TFlowImage* AFlow, TStroke* AStroke, const sBox& AAllBox, sBox& ABox,
                            bool AUndo) {
  FStrokingOlder = false;
  ABox = AAllBox;
  const Integer idx = AStroke->m_drawLayer;
  CLayerData* ld = getLayer(idx);
  // A push that fails drops the whole history, so that undo never lays an older record over
  // this stroke.
  auto pushed = [&](bool ok) {
    if (!ok) disposeUndoAll();
  };
  if (FEditMode == emLayerMask) {
    // The mask has its own view position: a stroke box at (10, 10) with the mask view at (5, 3)
    // lands at (15, 13) in the mask. The undo record and the mipmap update both use this shifted
    // box.
    sBox at = AAllBox;
    if (ld != nullptr) offsetBox(at, ld->MaskViewPos().x, ld->MaskViewPos().y);
    if (AUndo) {
      if (eventRecorder != nullptr) eventRecorder->pushEventStrokeEnd();
      pushed(undoStockMaskPart(idx, at, udcnImageMaskStroke));
    }
    if (ld != nullptr && ld->LayerMask() != nullptr) {
      TPoint pos = at.pos();
      sBox b = AAllBox;
      // The source box is the unshifted one, since the flow mask is not moved by the mask view
      // position. Local copies are passed, so `at` is intact for the mipmap update below.
      ld->LayerMask()->copy(AFlow->getMask(0), &pos, &b);
      ld->UpdateMaskMipmapCaches(at);
      ld->UpdateMaskPreview();
    }
    return;
  }
  offsetBox(ABox, -AFlow->ViewPos().x, -AFlow->ViewPos().y);
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventStrokeEnd();
    pushed(undoStockPart(idx, AAllBox, udcnImageStroke));
  }
  if (ld != nullptr) {
    // The same box serves as source area and destination position, because flow image and layer
    // share coordinates here. The caches and the preview are rebuilt afterwards from the new
    // pixels.
    bltToLayer(idx, AFlow->getImage(0), AAllBox.pos(), AAllBox, 255);
    ld->updateMipmapCaches(AAllBox, true);
    ld->updatePreview();
  }
}

// ---- Version 5 ----

void TPaper::Draw5(TFlowImage* AFlow, TStroke* AStroke) {
  CStrokeMngr5* m = strokeEngine5();
  if (m == nullptr || AFlow == nullptr) return;
  m->setTarget(AFlow->getImage(0), AFlow->getMask(0));
  m->setObject(AStroke, true);
  const PenSurfaceScope surface(AStroke->penSurface());
  m->stroker();
}

// Same sequence as the version-4 begin, with the selection handed to the engine in addition.
// eventStrokeEnd5 must follow to close the flow use.
void TPaper::eventStrokeBegin5(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                               bool AUndo) {
  CStrokeMngr5* m = strokeEngine5();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || strokeMngr6 == nullptr) return;
  beginFlowUse(AFlow, AStroke->m_drawLayer);
  const SStrokeData sd = flowPoint(AFlow, FEditMode, x, y, p);
  const CLayerData* ld = getLayer(AStroke->m_drawLayer);
  m->setRender(getActivePenRender5());
  m->InitStroke(AStroke->m_drawLayer, AFlow->getImage(0), AFlow->getMask(0), AStroke);
  // The selection's offset from the image view position, whatever the edit mode.
  const CMaskData* sel = getActiveMaskData();
  // The engine receives a bare pointer to this view, so the member keeps it alive across the add
  // calls until the stroke has ended.
  FOlderSelection = sel != nullptr ? std::make_shared<TMaskSelectionView>(sel) : nullptr;
  const TPoint so = sel != nullptr ? sel->viewPos() : TPoint{0, 0};
  // A selection view at (30, 40) and an image view at (100, 50) give the offset (-70, -10).
  // Without a selection the pointer is null and the offset is just the negated image view
  // position.
  m->start(sd, FOlderSelection.get(), so.x - AFlow->ViewPos().x, so.y - AFlow->ViewPos().y,
           getModeFillColor(ld != nullptr ? ld->mode() : LM_STD));
  prepareOlderStroke(AStroke);
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeBegin(x, y, p);
}

void TPaper::eventStrokeAdd5(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                             bool AUndo) {
  CStrokeMngr5* m = strokeEngine5();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventStrokeAdd(x, y, p);
  const SStrokeData sd = flowPoint(AFlow, FEditMode, x, y, p);
  // One engine step for the same point; it returns the refreshed box so that the pen-up loop can
  // join the boxes.
  auto step = [&] {
    m->add(sd);
    Draw5(AFlow, AStroke);
    sBox box;
    m->getUpdateBox(box);
    if (FEditMode == emLayerImage) offsetBox(box, -AFlow->ViewPos().x, -AFlow->ViewPos().y);
    updateFlowBox(AFlow, AStroke, box);
    return box;
  };
  if (p != 0) {
    step();
    return;
  }
  // The pen-up drains the smoother's delay.
  const Integer times =
      m->getSmoothLevel() < 0 ? 0 : std::min(m->getSmoothLevel(), kMaxSmoothLevel5) + 1;
  // A smoothing level of 2, if within the maximum, feeds the last point three times, and level 0
  // feeds it once. A negative level runs no step, leaving the point out and FLastUpdateRect as it
  // was.
  for (Integer i = 0; i < times; ++i) {
    const sBox b = step();
    // Width and height become exclusive far edges, so x 10 with width 5 gives x1 = 15 and the
    // rectangles can be joined by minimum and maximum.
    const sRect r{b.x, b.y, b.x + b.w, b.y + b.h};
    if (i == 0)
      FLastUpdateRect = r;
    else
      FLastUpdateRect = {std::min(FLastUpdateRect.x0, r.x0), std::min(FLastUpdateRect.y0, r.y0),
                         std::max(FLastUpdateRect.x1, r.x1), std::max(FLastUpdateRect.y1, r.y1)};
  }
}

void TPaper::eventStrokeEnd5(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo) {
  ABox = {};
  CStrokeMngr5* m = strokeEngine5();
  if (AStroke == nullptr || m == nullptr || AFlow == nullptr || !FStrokingOlder) return;
  sBox all;
  m->getUpdateAllBox(all);
  endOlderStroke(AFlow, AStroke, all, ABox, AUndo);
  if (FEditMode != emLayerMask) m->clearFlowAlpha(&all, false);
  m->endStroke();
  // Released only after endStroke, since the engine was given a pointer to it at the begin.
  FOlderSelection.reset();
  endFlowUse();
}

}  // namespace vg
