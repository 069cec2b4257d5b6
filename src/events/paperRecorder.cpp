#include "events/paperRecorder.h"

#include <vector>

#include "events/eventPlayer.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"

namespace vg {

Integer TPaperEventSource::getActiveMaskIndex() const {
  const CMaskMngr* mm = m_paper.__getMaskMngr();
  return mm != nullptr ? mm->getCurIndex() : -1;
}

const TFontList* TPaperEventSource::getTextList(Integer layer) const {
  const CLayerData* ld = m_paper.getLayer(layer);
  return ld != nullptr && ld->isTextLayer() ? ld->textList().get() : nullptr;
}

const SEvStrokeFields* TPaperEventSource::refreshStroke() {
  const TStroke* s = m_paper.getActiveStroke();
  if (s == nullptr) s = startStroke;
  SEvStrokeFields& f = m_fields;
  if (s != nullptr) {
    f.m_drawLayer = s->m_drawLayer;
    f.m_drawColor = s->m_drawColor;
    f.m_bgCol = s->m_bgCol;
    f.m_MaskFGValue = s->m_MaskFGValue;
    f.m_MaskBGValue = s->m_MaskBGValue;
    f.m_drawMode = Byte(s->m_drawMode);
    f.m_bUseTone = s->m_bUseTone;
    f.m_bUseGradation = s->m_bUseGradation;
    f.m_bDrawShape = s->m_bDrawShape;
    f.m_penIfSize = s->m_penIfSize;
    f.m_penIfTrans = s->m_penIfTrans;
    f.m_penIfEdge = s->m_penIfEdge;
    f.m_penWidth = s->m_penWidth;
    f.m_penMin = s->m_penMin;
    f.m_penEffect = s->m_penEffect;
    f.m_penEnv = s->m_penEnv;
    f.m_penSpeed = s->m_penSpeed;
    f.m_penGamma = s->m_penGamma;
    f.m_abMap = Byte(s->m_abMap);
    f.opaque = s->getOpaque();
    f.penSpacing = s->getPenSpacing();
  } else {
    f.m_drawLayer = m_paper.ActiveLayer();
  }
  f.bVisCanvasCol = m_paper.isVisCanvasColor();
  f.bVisBGPat = m_paper.isVisBGPattern();
  if (const CPenRender* pen = m_paper.getActivePenRender()) {
    pen->getGradeParam(m_pen4.grade);
    pen->getPenParam(m_pen4.pen);
    pen->getPenAttr(m_pen4.attr);
    pen->getRenderAttr(m_pen4.render);
    pen->getPenColor(m_pen4.color);
  }
  if (const CPenRender5* pen = m_paper.getActivePenRender5()) {
    pen->getGradeParam(m_pen5.grade);
    pen->getPenParam(m_pen5.pen);
    pen->getPenAttr(m_pen5.attr);
    pen->getRenderAttr(m_pen5.render);
    pen->getPenColor(m_pen5.color);
  }
  return &f;
}

SStrokeParam TPaperEventSource::getStrokeParam(ePaintLevel level) {
  SStrokeParam sp{};
  if (level == PAINT_LEVEL_kX4) {
    if (const CStrokeMngr* m = m_paper.strokeEngine4()) m->getParam(sp);
  } else if (level == PAINT_LEVEL_kX5) {
    if (const CStrokeMngr5* m = m_paper.strokeEngine5()) m->getParam(sp);
  }
  return sp;
}

namespace {
const IEventTools* gEventTools = nullptr;
}  // namespace

void installEventTools(const IEventTools* ATools) { gEventTools = ATools; }
const IEventTools* installedEventTools() { return gEventTools; }

TPaperRecorder::TPaperRecorder(TPaper& paper) : m_source(paper), m_rec(&m_source) {
  m_rec.ownerTools = gEventTools;
}

bool TPaperRecorder::startRecording(TStroke* AStroke, Integer AUndoDepth, Integer ARedoDepth) {
  m_source.startStroke = AStroke;
  return m_rec.startRecording(m_source.refreshStroke(), nullptr, AUndoDepth, ARedoDepth);
}

void TPaperRecorder::pushEventBegin() {
  sync();
  m_rec.pushEventBegin();
}

void TPaperRecorder::pushEventCreatePaperEx(Integer APaperW, Integer APaperH, Integer ALayerW,
                                            Integer ALayerH, Integer ADpi, bool ACanvasTransparent,
                                            bool ALayerTransparent, Word ARulerVersion) {
  sync();
  m_rec.pushEventCreatePaperEx(APaperW, APaperH, ALayerW, ALayerH, ADpi, ACanvasTransparent,
                               ALayerTransparent, ARulerVersion);
}

void TPaperRecorder::pushEventPaperColor(Cardinal AColor) {
  sync();
  m_rec.pushEventPaperColor(AColor);
}

void TPaperRecorder::pushEventGroupIn(Integer AIndex, bool AIn, Integer ACount, const Byte* ABefore,
                                      const Byte* AAfter) {
  if (ACount < 0 || ABefore == nullptr || AAfter == nullptr) return;
  sync();
  m_rec.pushEventGroupIn(AIndex, AIn, ACount, std::vector<Byte>(ABefore, ABefore + ACount),
                         std::vector<Byte>(AAfter, AAfter + ACount));
}

bool TPaperRecorder::pushEventGroupData2(Byte ACode, Integer AIdx, Word AD0, Cardinal AD1,
                                         Cardinal AD2) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventGroupData2(ACode, AIdx, AD0, AD1, AD2);
}

bool TPaperRecorder::pushEventGroupMovePos(Byte ACode, Integer AIdx, Integer AMaskIdx, TPoint AOfs,
                                           Cardinal AD0, Cardinal AD1) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventGroupMovePos(ACode, AIdx, AMaskIdx, AOfs, AD0, AD1);
}

void TPaperRecorder::pushEventGlobalCmd(Byte ACode) {
  sync();
  m_rec.pushEventGlobalCmd(ACode);
}

void TPaperRecorder::pushEventResize(Integer AW, Integer AH, Byte APlace, Integer AVer) {
  sync();
  m_rec.pushEventResize(AW, AH, APlace, AVer);
}

void TPaperRecorder::pushEventCropEx(Integer AIdx, const sBox& ABox, Integer AVer) {
  sync();
  m_rec.pushEventCropEx(AIdx, ABox, AVer);
}

bool TPaperRecorder::pushEventGlobalData2(Byte ACode, Integer AIdx, Word AD0, Cardinal AD1,
                                          Cardinal AD2) {
  // Nothing is due while the stream does not record.
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventGlobalData2(ACode, AIdx, AD0, AD1, AD2);
}

void TPaperRecorder::pushEventResolutionOld(Integer AW, Integer AH, Integer AVer) {
  sync();
  m_rec.pushEventResolutionOld(AW, AH, AVer);
}

void TPaperRecorder::pushEventResolutionHQ(Integer AW, Integer AH, Integer AVer) {
  sync();
  m_rec.pushEventResolutionHQ(AW, AH, AVer);
}

void TPaperRecorder::pushEventResolutionHQ2(Integer AW, Integer AH, Integer AVer) {
  sync();
  m_rec.pushEventResolutionHQ2(AW, AH, AVer);
}

void TPaperRecorder::disableEnbStat() {
  bEvEnbF flags;
  flags.set(enbTrgtObj);
  m_rec.disableEnbStat(flags);
}

void TPaperRecorder::pushEventStrokeBegin(Single x, Single y, Single p) {
  sync();
  m_rec.pushEventStrokeBegin(x, y, p);
}

void TPaperRecorder::pushEventLayerMaskProtected(Integer AIndex, bool AOn) {
  const CLayerData* ld = m_source.layer(AIndex);
  if (ld == nullptr) return;
  sync();
  const SEvLayerAttr attr{Word(AIndex), Byte(ld->mode()), ld->Opacity(),
                          Word((ld->Visible() ? 1 : 0) | (ld->MaskProtected() ? 2 : 0) |
                               (ld->isClipped() ? 4 : 0) | (ld->ditherEnable() ? 16 : 0))};
  m_rec.pushEventLayerMaskProtected(attr, AOn);
}

void TPaperRecorder::pushEventStrokeAdd(Single x, Single y, Single p) {
  m_rec.pushEventStrokeAdd(x, y, p);
}

void TPaperRecorder::pushEventStrokeEnd() { m_rec.pushEventStrokeEnd(); }

TPaperRecorder* paperRecorderOf(const TPaper& paper) {
  return dynamic_cast<TPaperRecorder*>(paper.__getEventMngr());
}

CEventRecorder* eventRecorderOf(const TPaper& paper) {
  TPaperRecorder* r = paperRecorderOf(paper);
  return r != nullptr ? &r->recorder() : nullptr;
}

void installEventFactories() {
  platform::Hooks h = platform::hooks();
  h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
    return std::make_unique<TPaperRecorder>(p);
  };
  h.createPaperPlayer = [](TPaper& p) -> std::unique_ptr<IPaperPlayer> {
    return std::make_unique<TPaperPlayer>(p);
  };
  platform::installHooks(h);
}

}  // namespace vg
