/*
 * Turns what happens to a TPaper into event packets, by converting paper-level arguments and
 * passing them to the CEventRecorder held as m_rec. That recorder is built on a TPaperEventSource,
 * which answers questions about the paper and copies its stroke and pen state into buffers of its
 * own. A typical call drops out if nothing can be written, looks up the layer or ruler it needs,
 * runs sync() and then forwards to m_rec. The event tools must be installed before a recorder is
 * constructed, because the constructor copies the pointer. The end of the path is the platform
 * hook table, through which papers get their recorder and player.
 */
#include "events/paperRecorder.h"

#include <vector>

#include "core/channel.h"
#include "core/exUtils.h"
#include "document/filterRecords.h"
#include "events/eventCode.h"
#include "events/eventPlayer.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"

namespace vg {

// A paper without a mask manager answers -1, which keeps that case apart from index 0.
Integer TPaperEventSource::getActiveMaskIndex() const {
  const CMaskMngr* mm = m_paper.__getMaskMngr();
  return mm != nullptr ? mm->getCurIndex() : -1;
}

// The result is borrowed from the layer's own holder, so it must not be deleted or kept after the
// layer drops its text. It is null both for an index without a layer and for a layer that is not a
// text layer.
const TFontList* TPaperEventSource::getTextList(Integer layer) const {
  const CLayerData* ld = m_paper.getLayer(layer);
  return ld != nullptr && ld->isTextLayer() ? ld->textList().get() : nullptr;
}

// Refills the one m_fields object in place and returns its address. A pointer obtained from an
// earlier call therefore shows the new values too, and nobody may treat the result as a snapshot.
// The two pen blocks are refreshed by the same call, although the return value does not mention
// them.
const SEvStrokeFields* TPaperEventSource::refreshStroke() {
  const TStroke* s = m_paper.getActiveStroke();
  // The stroke being drawn wins; startStroke, set by startRecording, is only the fallback. It is a
  // plain pointer that stays set after startRecording, so that stroke has to live as long as a
  // refresh may find no active stroke.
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
    // Without any stroke only the drawing layer is renewed. The other stroke fields keep what the
    // last refresh with a stroke left in them.
    f.m_drawLayer = m_paper.ActiveLayer();
  }
  // These two flags belong to the paper and not to a stroke, so they are renewed on both paths
  // above.
  f.bVisCanvasCol = m_paper.isVisCanvasColor();
  f.bVisBGPat = m_paper.isVisBGPattern();
  // The two pen engines are asked independently and each fills its own block. An engine with no
  // active pen leaves its block as it was, so old values stay there until such a pen is active
  // again.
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

// Any other level, or a level whose engine does not exist, yields the value-initialised sp, so a
// caller cannot tell a missing engine from default parameters.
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
// One pointer for the whole program, null until installEventTools runs. It is not owned here, so
// whoever installs the tools keeps them alive.
const IEventTools* gEventTools = nullptr;
}  // namespace

// Replaces the pointer for recorders built from now on. A recorder that already exists keeps the
// pointer its constructor copied, so the old tools must outlive it.
void installEventTools(const IEventTools* ATools) { gEventTools = ATools; }
const IEventTools* installedEventTools() { return gEventTools; }

// m_rec receives the address of m_source, a member of this same object, which ties the two
// together: the source has to stay at that address while m_rec uses it.
TPaperRecorder::TPaperRecorder(TPaper& paper) : m_source(paper), m_rec(&m_source) {
  m_rec.ownerTools = gEventTools;
}

// startStroke must be assigned before refreshStroke() runs, because the refresh falls back on it.
// If the paper already has an active stroke, the fields come from that one and AStroke waits as
// the fallback for later refreshes.
bool TPaperRecorder::startRecording(TStroke* AStroke, Integer AUndoDepth, Integer ARedoDepth) {
  m_source.startStroke = AStroke;
  return m_rec.startRecording(m_source.refreshStroke(), nullptr, AUndoDepth, ARedoDepth);
}

// Like the other plain forwarders, this one runs sync() ahead of the write and makes no
// canRecord() test itself, so the call reaches m_rec whether or not the stream records.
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

// ABefore and AAfter must each hold ACount bytes; with ACount 3 the bytes 0 to 2 of both are
// copied into vectors for the writer. A count of 0 is accepted and gives two empty vectors, but a
// null array is refused even then.
void TPaperRecorder::pushEventGroupIn(Integer AIndex, bool AIn, Integer ACount, const Byte* ABefore,
                                      const Byte* AAfter) {
  if (ACount < 0 || ABefore == nullptr || AAfter == nullptr) return;
  sync();
  m_rec.pushEventGroupIn(AIndex, AIn, ACount, std::vector<Byte>(ABefore, ABefore + ACount),
                         std::vector<Byte>(AAfter, AAfter + ACount));
}

bool TPaperRecorder::pushEventGroupData2(Byte ACode, Integer AIdx, Word AD0, Cardinal AD1,
                                         Cardinal AD2) {
  // The result true also covers a stream that does not record, so it means that nothing went wrong
  // and is no proof that a packet exists. sync() is skipped in that case.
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

// enbTrgtObj is the one flag this method puts into the set it hands to m_rec. It pushes no event
// itself and runs no sync().
void TPaperRecorder::disableEnbStat() {
  bEvEnbF flags;
  flags.set(enbTrgtObj);
  m_rec.disableEnbStat(flags);
}

void TPaperRecorder::pushEventStrokeBegin(Single x, Single y, Single p) {
  sync();
  m_rec.pushEventStrokeBegin(x, y, p);
}

// Fills rec from the layer as it stands at the moment of the call. The setters that use it pass
// the new value next to the record: pushEventLayerTrans(2, 128) sends the attributes layer 2 holds
// now, plus 128. Whether the record shows the old or the new state therefore depends on whether
// the caller has already changed the layer. On false, rec has not been filled and must not be
// used.
bool TPaperRecorder::layerAttr(Integer idx, SEvLayerAttr& rec) const {
  const CLayerData* ld = m_source.layer(idx);
  if (ld == nullptr) return false;
  CEventRecorder::makeLayerAttr(idx, *ld, rec);
  return true;
}

// Same contract as layerAttr for the extended record, which the dither and rasterize events carry.
bool TPaperRecorder::layerAttrEx(Integer idx, SEvLayerAttrEx& rec) const {
  const CLayerData* ld = m_source.layer(idx);
  if (ld == nullptr) return false;
  CEventRecorder::makeLayerAttrEx(idx, *ld, rec);
  return true;
}

void TPaperRecorder::pushEventLayerMaskProtected(Integer AIndex, bool AOn) {
  SEvLayerAttr attr;
  // The lookup comes before sync(), so an index without a layer ends the call with neither a sync
  // nor a write. The other void setters that need a layer record follow the same order.
  if (!layerAttr(AIndex, attr)) return;
  sync();
  m_rec.pushEventLayerMaskProtected(attr, AOn);
}

// idx is forwarded without a lookup, unlike in the attribute setters, so this call does not depend
// on the layer being present in the paper.
void TPaperRecorder::pushEventLayerCreate(Byte code, Integer idx, Integer w, Integer h,
                                          TLayerMode mode, Byte opacity, bool visible,
                                          bool protect) {
  sync();
  m_rec.pushEventLayerCreate(code, idx, w, h, Byte(mode), opacity, visible, protect);
}

// Captions arrive as UTF-8 while the writer takes UTF-16, so each method that accepts a
// std::string name converts it on the way. Names that are already std::u16string, as in
// pushEventSelectName, go through unchanged.
void TPaperRecorder::pushEventLayerCreateEx(Byte code, Integer idx, Integer w, Integer h,
                                            TLayerMode mode, Byte opacity, Cardinal color,
                                            const std::string& caption, bool visible,
                                            bool protect) {
  sync();
  m_rec.pushEventLayerCreateEx(code, idx, w, h, Byte(mode), opacity, color, utf8ToUtf16(caption),
                               visible, protect);
}

void TPaperRecorder::pushEventLayerName(Integer idx, const std::string& name) {
  sync();
  m_rec.pushEventObjName(4, 26, idx, utf8ToUtf16(name));
}

void TPaperRecorder::pushEventLayerTrans(Integer AIndex, Byte AAlpha) {
  SEvLayerAttr attr;
  if (!layerAttr(AIndex, attr)) return;
  sync();
  m_rec.pushEventLayerTrans(attr, AAlpha);
}

void TPaperRecorder::pushEventLayerVisible(Integer idx, bool visible) {
  SEvLayerAttr attr;
  if (!layerAttr(idx, attr)) return;
  sync();
  m_rec.pushEventLayerVisible(attr, visible);
}

// targets is passed on as a bare pointer with no copy made here, so it must hold count flags and
// stay valid for the length of the call.
void TPaperRecorder::pushEventLayersVisible(bool visible, const bool* targets, Integer count) {
  sync();
  m_rec.pushEventLayersVisible(visible, targets, count);
}

void TPaperRecorder::pushEventGlobalVis(Integer idx, Integer value, Byte code) {
  sync();
  m_rec.pushEventGlobalVis(idx, value, code);
}

void TPaperRecorder::pushEventLayerDither(Integer idx, bool enable, Byte dither,
                                          Cardinal generator) {
  SEvLayerAttrEx attr;
  if (!layerAttrEx(idx, attr)) return;
  sync();
  m_rec.pushEventLayerDither(attr, enable, dither, generator);
}

// code is the first argument here but the last one of the writer. The neighbouring arguments are
// integers that convert into one another without an error, so a swapped pair would still compile
// and would write a wrong packet.
bool TPaperRecorder::pushEventFreeTransformEx(Byte code, Integer idx, Byte method, bool simple,
                                              Byte target, Byte mapping, Byte perspective,
                                              Byte version, const TPointF* points, Integer count) {
  sync();
  return m_rec.pushEventFreeTransformEx(idx, method, simple, target, mapping, perspective, version,
                                        points, count, code);
}

bool TPaperRecorder::pushEventSelectedLayersTransform(Integer active,
                                                      const std::vector<Integer>& list, Byte method,
                                                      bool simple, Byte target, Byte mapping,
                                                      Byte perspective, Byte version,
                                                      const TPointF* points, Integer count) {
  sync();
  return m_rec.pushEventSelectedLayersTransform(active, list, method, simple, target, mapping,
                                                perspective, version, points, count);
}

void TPaperRecorder::pushEventLayerMoveText(Integer idx, Integer dx, Integer dy) {
  sync();
  m_rec.pushEventLayerMoveText(idx, dx, dy);
}

void TPaperRecorder::pushEventLayerRasterizeText(Integer idx) {
  SEvLayerAttrEx attr;
  if (!layerAttrEx(idx, attr)) return;
  sync();
  m_rec.pushEventLayerRasterizeText(attr);
}

void TPaperRecorder::pushEventLayerDrawText(Integer idx, Integer w, Integer h, TPoint pos,
                                            const sBox& box, const TFontList& text, bool vert,
                                            bool isNewLayer, bool isTargetMask) {
  sync();
  m_rec.pushEventLayerDrawText(idx, w, h, pos, box, text, vert, isNewLayer, isTargetMask);
}

void TPaperRecorder::pushEventLayerMode(Integer idx, TLayerMode mode) {
  SEvLayerAttr attr;
  if (!layerAttr(idx, attr)) return;
  sync();
  m_rec.pushEventLayerMode(attr, Byte(mode));
}

void TPaperRecorder::pushEventLayerProperties(Integer idx, const TLayerOptionValue& v,
                                              Cardinal bits) {
  sync();
  m_rec.pushEventLayerProperties(idx, v, bits);
}

// idx serves only to find the layer, whose caption and text runs go into the event; the index
// itself is not passed on. The runs are borrowed from the layer for this call.
void TPaperRecorder::pushEventLayerPasteTextLayer(Integer idx, const SZlyHeader& header,
                                                  const SBlkTextData& text) {
  const CLayerData* ld = m_source.layer(idx);
  if (ld == nullptr) return;
  const TFontList* runs = ld->textList().get();
  std::u16string name = utf8ToUtf16(ld->Caption());
  // The caption has priority and the text replaces it only when it is empty. An empty caption over
  // the text "Hello" gives the name "Hello"; with no text list either, the name stays empty.
  if (name.empty() && runs != nullptr) name = runs->getText();
  sync();
  m_rec.pushEventLayerPasteTextLayer(header, text, runs, name);
}

void TPaperRecorder::pushEventImage(Integer idx, const TMTC& image, const SZlyHeader* header,
                                    const std::string* name, Byte code) {
  sync();
  // wide has to be a named local because its address is handed to the writer below. A null name is
  // passed on as null and an empty name as a pointer to an empty string, so the writer can tell
  // the two apart.
  const std::u16string wide = name != nullptr ? utf8ToUtf16(*name) : std::u16string();
  m_rec.pushEventImage(idx, image, header, name != nullptr ? &wide : nullptr, code);
}

void TPaperRecorder::pushEventLayerCmd(Integer AIndex0, Integer AIndex1, Integer ACode) {
  sync();
  m_rec.pushEventLayerCmd(AIndex0, AIndex1, ACode);
}

void TPaperRecorder::pushEventLayerCmdEx(Integer AIndex0, Integer AIndex1, Cardinal AParam0,
                                         Cardinal AParam1, Integer ACode) {
  sync();
  m_rec.pushEventLayerCmdEx(AIndex0, AIndex1, AParam0, AParam1, ACode);
}

void TPaperRecorder::pushEventLayerMove(Integer idx, Integer dx, Integer dy) {
  sync();
  m_rec.pushEventLayerMove(idx, dx, dy);
}

void TPaperRecorder::pushEventLayerMoveEx(Integer idx, Integer state, Integer dx, Integer dy,
                                          Integer ver) {
  sync();
  m_rec.pushEventLayerMoveEx(idx, state, dx, dy, ver);
}

void TPaperRecorder::pushEventLayerMoveEx2(Integer idx, Integer x, Integer y, bool moveMask) {
  sync();
  m_rec.pushEventLayerMoveEx2(idx, x, y, moveMask);
}

void TPaperRecorder::pushEventLayerSelectMove(Integer idx, Integer midx, TPoint ofs) {
  sync();
  m_rec.pushEventLayerSelectMove(idx, midx, ofs);
}

void TPaperRecorder::pushEventLayerSelectMoveEx(Integer idx, Integer midx, Integer state,
                                                TPoint ofs) {
  sync();
  m_rec.pushEventLayerSelectMoveEx(idx, midx, state, ofs);
}

// The writers below answer whether the event was written; nothing is due while the stream
// does not record.

bool TPaperRecorder::pushEventPasteLayers(Integer dst, const std::vector<CLayerData*>& layers,
                                          Integer data) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventPasteLayers(dst, layers, Cardinal(data));
}

bool TPaperRecorder::pushEventLayerClipping(Integer idx, bool clip) {
  SEvLayerAttr attr;
  // Recording is tested before the layer, and the order decides the answer: with the stream off
  // the result is true even for an index without a layer, while a recording stream answers false
  // for it.
  if (!m_rec.canRecord()) return true;
  if (!layerAttr(idx, attr)) return false;
  sync();
  return m_rec.pushEventLayerClipping(attr, clip);
}

bool TPaperRecorder::pushEventLayerClippingGroupData(Byte code, Integer idx, Word d0, Cardinal d1,
                                                     Cardinal d2) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerClippingGroupData(code, idx, d0, d1, d2);
}

bool TPaperRecorder::pushEventLayerLink(Byte code, Integer idx, Integer dst) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerLink(code, idx, dst);
}

bool TPaperRecorder::pushEventLayerLinkMove(Integer idx, TPoint ofs) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerLinkMove(idx, ofs);
}

bool TPaperRecorder::pushEventLayerLinkSelectMove(Integer idx, Integer midx, TPoint ofs) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerLinkSelectMove(idx, midx, ofs);
}

bool TPaperRecorder::pushEventLayersCmd(Byte code, Integer dst, const std::vector<Integer>& list,
                                        Integer data) {
  if (!m_rec.canRecord()) return true;
  sync();
  // The writer takes an LDATA cell, so the integer is stored through its member all, the same one
  // pushEventFilterComplex reads. The cell is initialised first so that it holds nothing
  // indeterminate.
  LDATA cell{};
  cell.all = data;
  return m_rec.pushEventLayersCmd(code, dst, list, cell);
}

// Shares its writer with pushEventLayersMoveSelectedArea. This caller passes an empty target list
// and moveMask as the last flag, the other one passes its targets and copy in that same place, so
// a change to the writer's last argument affects both.
bool TPaperRecorder::pushEventLayersMove(Byte code, const std::vector<Integer>& list, TPoint ofs,
                                         Integer active, Integer mask, bool moveMask) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersMove(code, list, {}, ofs, active, mask, moveMask);
}

bool TPaperRecorder::pushEventLayersMoveSelectedArea(Byte code, const std::vector<Integer>& list,
                                                     const std::vector<Byte>& targets, TPoint ofs,
                                                     Integer active, Integer mask, bool copy) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersMove(code, list, targets, ofs, active, mask, copy);
}

bool TPaperRecorder::pushEventLayerMoveSelectArea(Integer idx, Integer midx, TPoint ofs,
                                                  bool copy) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMoveSelectArea(idx, midx, ofs, copy);
}

bool TPaperRecorder::pushEventLayersetCreate(Integer idx, TLayerMode mode, const std::string& cap) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersetCreate(idx, mode, utf8ToUtf16(cap));
}

bool TPaperRecorder::pushEventLayersetCreateFromLayers(Integer idx, TLayerMode mode,
                                                       const std::string& cap,
                                                       const std::vector<Integer>& indices) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersetCreateFromLayers(idx, mode, utf8ToUtf16(cap), indices);
}

bool TPaperRecorder::pushEventLayersetInsert(Integer src, Integer dst) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersetInsert(src, dst);
}

bool TPaperRecorder::pushEventLayersetDelete(Integer idx) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersetDelete(idx);
}

bool TPaperRecorder::pushEventLayersetMerge(Integer idx, Integer ver) {
  if (!m_rec.canRecord()) return true;
  sync();
  // The cast keeps the bits of a negative number instead of refusing it, so -1 reaches the writer
  // as the largest Cardinal.
  return m_rec.pushEventLayersetMerge(idx, Cardinal(ver));
}

bool TPaperRecorder::pushEventLayersetDuplicate(Integer idx, bool changeCaption) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayersetDuplicate(idx, changeCaption);
}

bool TPaperRecorder::pushEventLayerMaskCreate(Integer idx, Byte type) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskCreate(idx, type);
}

bool TPaperRecorder::pushEventLayerMaskCreateFromSelection(Integer idx, Integer midx, Byte type) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskCreateFromSelection(idx, midx, type);
}

bool TPaperRecorder::pushEventLayerMaskCreateFromTransparency(Integer idx, Byte type) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskCreateFromTransparency(idx, type);
}

bool TPaperRecorder::pushEventLayerMaskDelete(Integer idx) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskDelete(idx);
}

bool TPaperRecorder::pushEventLayerMaskMerge(Integer idx) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskMerge(idx);
}

bool TPaperRecorder::pushEventLayerMaskLink(Integer idx, bool link) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskLink(idx, link);
}

bool TPaperRecorder::pushEventLayerMaskEnable(Integer idx, bool enable) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskEnable(idx, enable);
}

bool TPaperRecorder::pushEventLayerMaskMove(Integer idx, Integer midx, Integer dx, Integer dy,
                                            bool moveSelect) {
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventLayerMaskMove(idx, midx, dx, dy, moveSelect);
}

// Points are forwarded without sync(), unlike the stroke begin, so they rely on the state the last
// sync() left. The same holds for the stroke end.
void TPaperRecorder::pushEventStrokeAdd(Single x, Single y, Single p) {
  m_rec.pushEventStrokeAdd(x, y, p);
}

void TPaperRecorder::pushEventStrokeEnd() { m_rec.pushEventStrokeEnd(); }

// Null when the paper has no event manager, since dynamic_cast passes null through, and also when
// its manager is of some type other than TPaperRecorder. Callers must test the result.
TPaperRecorder* paperRecorderOf(const TPaper& paper) {
  return dynamic_cast<TPaperRecorder*>(paper.__getEventMngr());
}

// Gives direct access to the inner recorder, which the paper's recorder still owns. Events pushed
// through it bypass the sync() calls, layer lookups and code range tests made by the methods here.
CEventRecorder* eventRecorderOf(const TPaper& paper) {
  TPaperRecorder* r = paperRecorderOf(paper);
  return r != nullptr ? &r->recorder() : nullptr;
}

// Works on a copy of the current hook table, replaces the two factories and installs the whole
// table again. Starting from the copy keeps hooks set earlier, such as rulerOperations, which
// rulerInfo needs; starting from an empty table would drop them.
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

// ---- fills, selections and channel results ----

void TPaperRecorder::pushEventFillCmd(Integer AIndex, Cardinal AColor, TPointF AP0, TPointF AP1,
                                      Integer ACode) {
  // The code is narrowed to a Byte below, so it must be in 0..255 first: 256 would become 0 and be
  // written under another event's code. A code out of range is dropped silently, as the method
  // returns nothing. The same test guards the other writers here that take an Integer code.
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventFillCmd(AIndex, AColor, &AP0, &AP1, Byte(ACode));
}

void TPaperRecorder::pushEventFillCmd(Integer AIndex, Cardinal AColor, TPointF AP0, TPointF AP1,
                                      bool AAntiAlias, bool AFillWithAlpha, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventFillCmd(AIndex, AColor, &AP0, &AP1, AAntiAlias, AFillWithAlpha, Byte(ACode));
}

void TPaperRecorder::pushEventFillPoly(Integer AIndex, Integer ACount, const TPointF* APoints,
                                       bool AAntiAlias, bool AFillWithAlpha, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  // Code 4 goes to the writer overload without flags, so AAntiAlias and AFillWithAlpha have no
  // effect on it. With code 5, for instance, both flags are passed on.
  if (ACode == 4)
    m_rec.pushEventFillPoly(AIndex, ACount, APoints, Byte(ACode));
  else
    m_rec.pushEventFillPoly(AIndex, ACount, APoints, AAntiAlias, AFillWithAlpha, Byte(ACode));
}

void TPaperRecorder::pushEventFillClick(Integer AIndex, TPoint AClick, Integer ATarget,
                                        Integer ALimit, bool AAntiAlias, Byte AAddType,
                                        Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  // AAddType counts for code 9 only; any other code sends 0 in its place, whatever the caller
  // gave. ATarget and ALimit are narrowed to a Byte, so callers must keep them in 0..255.
  m_rec.pushEventFillCmd(AIndex, AClick, Byte(ATarget), Byte(ALimit), Byte(AAntiAlias ? 1 : 0),
                         ACode == 9 ? AAddType : Byte(0), Byte(ACode));
}

void TPaperRecorder::pushEventAlpha(Integer AIndex, Integer AMaskIndex, const TChannel& ACh,
                                    TPoint AClick, Byte AAddType, Byte ATarget, Word ALimit,
                                    bool AAntiAlias, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  const CLayerData* ld = m_source.layer(AIndex);
  // The size recorded with the channel is that of the layer's image. A missing layer or one
  // without an image gives a default sSize and the event is still forwarded, unlike the attribute
  // setters, which stop there. pushEventAlphaEx takes the size from its caller instead.
  const sSize size = ld != nullptr && ld->Image() != nullptr
                         ? sSize{ld->Image()->Width(), ld->Image()->Height()}
                         : sSize{};
  sync();
  m_rec.pushEventAlpha(AIndex, AMaskIndex, size, &AClick, ACh, eMaskAddType(AAddType), ATarget,
                       ALimit, Byte(AAntiAlias ? 1 : 0), Byte(ACode));
}

void TPaperRecorder::pushEventAlphaEx(Integer AIndex, Integer AMaskIndex, const TChannel& ACh,
                                      TPoint AClick, TPoint AOffset, sSize ASize, Byte AAddType,
                                      Byte ATarget, Word ALimit, bool AAntiAlias, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventAlphaEx(AIndex, AMaskIndex, ASize, AOffset, AClick, ACh, eMaskAddType(AAddType),
                         ATarget, ALimit, Byte(AAntiAlias ? 1 : 0), Byte(ACode));
}

bool TPaperRecorder::pushEventAlphaPaste(Integer, Integer ASelection, const TChannel& ACh,
                                         Byte AAddType, TPoint AViewPos,
                                         const std::u16string& ATitle, Byte ACode) {
  // ACode is already a Byte here, so only the recording state needs a test.
  if (!m_rec.canRecord()) return true;
  sync();
  return m_rec.pushEventAlphaPaste(ASelection, ACh, eMaskAddType(AAddType), &AViewPos, ATitle,
                                   ACode);
}

void TPaperRecorder::pushEventAlphaColorRange(Integer AIndex, Integer AMaskIndex,
                                              const TChannel& ACh, sSize ASize,
                                              const SColorMask& AParam, const SPicCol* ACols) {
  if (!m_rec.canRecord()) return;
  sync();
  // The add type is fixed to matNew, so this event cannot express adding to or cutting from an
  // existing selection.
  m_rec.pushEventAlphaColorRange(AIndex, AMaskIndex, ASize, ACh, matNew, AParam, ACols);
}

void TPaperRecorder::pushEventSelectCmd(Integer AIndex, Integer AMaskIndex, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventSelectCmd(AIndex, AMaskIndex, Byte(ACode));
}

void TPaperRecorder::pushEventSelectCmdData2(Integer AIndex, Integer AMaskIndex, Cardinal AD0,
                                             Cardinal AD1, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  // The casts carry the bits over unchanged: a Cardinal above the Integer range arrives as a
  // negative number, and the largest one as -1.
  m_rec.pushEventSelectCmdData2(AIndex, AMaskIndex, Integer(AD0), Integer(AD1), Byte(ACode));
}

void TPaperRecorder::pushEventSelectDrawCmd(Integer AIndex, Integer AMaskIndex, TPointF AP0,
                                            TPointF AP1, Byte AAddType, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventSelectDrawCmd(AIndex, AMaskIndex, eMaskAddType(AAddType), &AP0, &AP1, Byte(ACode));
}

void TPaperRecorder::pushEventSelectDrawCmd(Integer AIndex, Integer AMaskIndex, TPointF AP0,
                                            TPointF AP1, Byte AAddType, bool AAntiAlias,
                                            Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventSelectDrawCmd(AIndex, AMaskIndex, eMaskAddType(AAddType), &AP0, &AP1, AAntiAlias,
                               Byte(ACode));
}

void TPaperRecorder::pushEventSelectPoly(Integer AIndex, Integer AMaskIndex, Integer ACount,
                                         const TPointF* APoints, Byte AAddType, bool AAntiAlias) {
  if (!m_rec.canRecord()) return;
  sync();
  // The event code is fixed to 28 here, which is why there is no code argument and no range test.
  // APoints must hold ACount points.
  m_rec.pushEventSelectPoly(AIndex, AMaskIndex, eMaskAddType(AAddType), ACount, APoints, AAntiAlias,
                            28);
}

void TPaperRecorder::pushEventSelectName(Integer AMaskIndex, const std::u16string& AName) {
  if (!m_rec.canRecord()) return;
  sync();
  m_rec.pushEventSelectName(AMaskIndex, AName);
}

// ---- filters ----

void TPaperRecorder::pushEventFilter0(Integer ALayer, Integer ASelect, Integer ACode) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventFilter0(ALayer, ASelect, Byte(ACode));
}

void TPaperRecorder::pushEventFilter2(Integer ALayer, Integer ASelect, Integer ACode,
                                      const sFltObj2& AObj) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  sync();
  m_rec.pushEventFilter2(ALayer, ASelect, Byte(ACode), AObj.data0, AObj.data1);
}

void TPaperRecorder::pushEventFilter4(Integer ALayer, Integer ASelect, Integer ACode,
                                      const sFltObj4& AObj) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  // The separate members are lined up by position, data0 in d[0] up to data3 in d[3], because the
  // writer takes an array. Their order is part of the recorded packet. d is a local, so it is
  // valid only until this method returns.
  const LDATA d[4] = {AObj.data0, AObj.data1, AObj.data2, AObj.data3};
  sync();
  m_rec.pushEventFilter4(ALayer, ASelect, Byte(ACode), d);
}

void TPaperRecorder::pushEventFilter6(Integer ALayer, Integer ASelect, Integer ACode,
                                      const sFltObj6& AObj) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  const LDATA d[6] = {AObj.data0, AObj.data1, AObj.data2, AObj.data3, AObj.data4, AObj.data5};
  sync();
  m_rec.pushEventFilter6(ALayer, ASelect, Byte(ACode), d);
}

// Builds the record from a header, eight data cells and a trailing block of count x eachLen bytes.
// The block length is checked in 64 bits because the record keeps it as a Word: 300 x 300 is
// 90000, which would wrap to 24464 and look like a valid length, so allLen is set to 0 instead. A
// product of exactly 65535 still fits.
void TPaperRecorder::pushEventFilterComplex(Integer ALayer, Integer ASelect, Integer ACode,
                                            const sFltObjComplex& AObj) {
  if (!m_rec.canRecord() || ACode < 0 || ACode > 255) return;
  SEvFilterComplex fc;
  // Runs before the data cells and allLen are set below, so that nothing the initialiser writes
  // can replace those values.
  initFilterComplexHeader(fc, ALayer, ASelect, AObj.count, AObj.eachLen);
  const LDATA d[8] = {AObj.data0, AObj.data1, AObj.data2, AObj.data3,
                      AObj.data4, AObj.data5, AObj.data6, AObj.data7};
  for (int i = 0; i < 8; ++i) fc.data[i] = Cardinal(d[i].all);
  // A block whose Word length wrapped is refused by the writer.
  if (std::uint64_t(AObj.count) * AObj.eachLen > 0xFFFF) fc.allLen = 0;
  sync();
  m_rec.pushEventFilterComplex(Byte(ACode), fc, AObj.data);
}

void TPaperRecorder::pushEventFilterFloor(Integer ALayer, Integer ASelect, Integer ACode,
                                          const SFltFloor& AObj) {
  // ACode acts purely as a guard: anything but 99 is dropped, and the code is not passed on
  // because the writer has no argument for it.
  if (!m_rec.canRecord() || ACode != 99) return;
  sync();
  m_rec.pushEventFilterFloor(ALayer, ASelect, AObj);
}

// ---- rulers ----

bool TPaperRecorder::rulerInfo(const TUndoObject& ruler, SRulerEventInfo& info) {
  const IRulerOperations* ops = platform::hooks().rulerOperations;
  // The tests run from left to right, so ops is not called while the stream is off or when no
  // ruler operations are installed. A ruler that ops cannot describe also gives false, and info
  // must not be used then.
  if (!m_rec.canRecord() || ops == nullptr || !ops->rulerEventInfo(ruler, info)) return false;
  // sync() is done here once the ruler is known to be recordable. The ruler writers below push
  // straight after a true result and need no sync() of their own.
  sync();
  return true;
}

// idx is stored after rulerInfo has filled info, because the other order would let the lookup
// overwrite it. The rectangle overload does the same, while the perspective, parallel, radiant and
// circle writers keep the index that the ruler operations reported.
void TPaperRecorder::pushEventRuler(Integer idx, const TUndoObject& ruler, Byte code,
                                    Integer param0, Integer param1) {
  SRulerEventInfo info;
  if (!rulerInfo(ruler, info)) return;
  // The operation's own index names the ruler.
  info.index = idx;
  m_rec.pushEventRuler(info, code, Cardinal(param0), Cardinal(param1));
}

void TPaperRecorder::pushEventRuler(Integer idx, const TUndoObject& ruler, const TRect& rect,
                                    Byte code) {
  SRulerEventInfo info;
  if (!rulerInfo(ruler, info)) return;
  info.index = idx;
  m_rec.pushEventRuler(info, code, rect);
}

void TPaperRecorder::pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer vpIndex,
                                        Integer command, TPointF pos) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info)) m_rec.pushEventRulerPers(info, vpIndex, command, pos, code);
}

void TPaperRecorder::pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer command,
                                        const TPointF* corners4) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info)) m_rec.pushEventRulerPers(info, command, corners4, code);
}

// The overload is chosen by the type of the last argument, Single here and a point pointer above.
// A plain literal 0 fits both equally well and does not compile, so an angle of zero has to be
// written as a floating-point value.
void TPaperRecorder::pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer command,
                                        Single angle) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info)) m_rec.pushEventRulerPers(info, command, angle, code);
}

void TPaperRecorder::pushEventRulerParallel(const TUndoObject& ruler, Byte code, Single angle,
                                            Cardinal color, Byte opacity, Word space,
                                            Byte snapWay) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info))
    m_rec.pushEventRulerParallel(info, angle, color, opacity, space, snapWay, code);
}

void TPaperRecorder::pushEventRulerRadiant(const TUndoObject& ruler, Byte code, TPointF centre,
                                           Cardinal color, Byte opacity, Word space) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info))
    m_rec.pushEventRulerRadiant(info, centre, color, opacity, space, code);
}

void TPaperRecorder::pushEventRulerMoveCircle(const TUndoObject& ruler, Byte code, Integer command,
                                              TPointF vector) {
  SRulerEventInfo info;
  // command is narrowed to a Word, so it must lie in 0..65535. The vector is repacked member by
  // member: (3, -2) becomes an sFSize whose first member is 3 and second is -2, so the size here
  // carries signed offsets.
  if (rulerInfo(ruler, info))
    m_rec.pushEventRulerMoveCircle(info, Word(command), sFSize{vector.x, vector.y}, code);
}

void TPaperRecorder::pushEventRulerOptCircle(const TUndoObject& ruler, Byte code, Single angle,
                                             const sFSize& radius) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info)) m_rec.pushEventRulerOptCircle(info, angle, radius, code);
}

// Differs from pushEventRulerOptCircle in taking a Cardinal where that one takes a Single. The
// separate name matters: as overloads, a call with a plain int would match both equally and be
// ambiguous.
void TPaperRecorder::pushEventRulerOptCircle2(const TUndoObject& ruler, Byte code,
                                              Cardinal densColor, const sFSize& radius) {
  SRulerEventInfo info;
  if (rulerInfo(ruler, info)) m_rec.pushEventRulerOptCircle2(info, densColor, radius, code);
}

}  // namespace vg
