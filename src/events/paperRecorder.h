// The event recorder of a document: CEventRecorder fed from a TPaper. The document calls it
// through IPaperRecorder; it reads the document (the recorder's IEventPaper) and the stroke the
// document records with, and is made for every new document once installEventFactories has
// run at start-up.
#pragma once

#include <memory>

#include "document/paper.h"
#include "events/eventFactories.h"
#include "events/eventRecorder.h"

namespace vg {

// The document as the recorder reads it.
class TPaperEventSource final : public IEventPaper {
 public:
  // Keeps a reference to the document and copies nothing, so the TPaper must outlive this object.
  // `explicit` stops a TPaper from turning into a source by accident in a call.
  explicit TPaperEventSource(TPaper& paper) : m_paper(paper) {}

  // This getter and the one-line ones below ask the document at the moment of the call and cache
  // nothing, so an event written after a change sees the new values. Take care when an event has
  // to describe the state before a change: the recorder can read that here only while the document
  // still holds it.
  Cardinal getLayerBindVersion() const override { return m_paper.LayerBindVersion(); }
  Cardinal getShapeRendererVersion() const override { return m_paper.GetShapeRendererVersion(); }
  Cardinal getCanvasColor() const override { return m_paper.CanvasColor(); }
  void getGradationFX(TPoint& p0, TPoint& p1) const override { m_paper.getGradationFX(p0, p1); }
  SGradAttr getGradType() const override { return m_paper.getGradType(); }
  Integer getActiveLayerIndex() const override { return m_paper.ActiveLayer(); }
  Integer getActiveMaskIndex() const override;
  // The cast narrows the mode to one byte, so only modes 0 to 255 pass through unchanged; 256
  // would arrive as 0.
  Byte getEditMode() const override { return Byte(m_paper.EditMode()); }
  bool isMaskEnabled() const override { return m_paper.isMaskEnable(); }
  ePaintLevel getPaintLevel() const override { return m_paper.getActPaintLevel(); }
  sSize getPaperSize() const override { return m_paper.PaperSize(); }
  const TStrokeManager* getStrokeMngr6() const override { return m_paper.getStrokeMngr6(); }
  // The version-4 and version-5 renderers' settings as last read (refreshStroke reads them
  // anew).
  const SPenRenderState* getPenRender(ePaintLevel level) const override {
    // Only the two older pen levels have a state here: PAINT_LEVEL_kX4 yields m_pen4,
    // PAINT_LEVEL_kX5 yields m_pen5, and every other level yields null, which the caller must test
    // for. The pointer leads into this object, so it shows new contents after the next
    // refreshStroke and must not be kept beyond the source's life.
    return level == PAINT_LEVEL_kX4 ? &m_pen4 : level == PAINT_LEVEL_kX5 ? &m_pen5 : nullptr;
  }
  SStrokeParam getStrokeParam(ePaintLevel level) override;
  // Unlike the getters, this changes the document: the recorder uses the same interface to have
  // the document drop its redo side.
  void disposeRedo() override { m_paper.disposeRedo(); }
  Integer getLayerCount() const override { return m_paper.getLayerCount(); }
  const TFontList* getTextList(Integer layer) const override;
  // The document is its own host. The implicit conversion compiles only while TPaper derives
  // publicly from IPaperHost, and the pointer is borrowed, so the receiver must not delete it.
  IPaperHost* paperHost() override { return &m_paper; }

  const CLayerData* layer(Integer AIndex) const { return m_paper.getLayer(AIndex); }
  // The stroke fields of the stroke the document records with, read anew (the document's
  // active stroke, else the one recording started with).
  const SEvStrokeFields* refreshStroke();
  // Fallback for refreshStroke when the document has no active stroke; null means there is none.
  // It is a borrowed pointer that this class never deletes, so the stroke has to stay alive for as
  // long as it is set here.
  TStroke* startStroke = nullptr;

 private:
  // A reference cannot be rebound, so one source serves one document for life. Constness does not
  // pass through it either: the const getters above may call non-const TPaper methods, so their
  // `const` says nothing about the document staying unchanged.
  TPaper& m_paper;
  SEvStrokeFields m_fields;
  // Held by value because getPenRender hands out their addresses; replacing them with temporaries
  // or reallocated storage would leave those pointers dangling.
  SPenRenderState m_pen4, m_pen5;
};

// Adapter with two halves: m_source reads the document and m_rec keeps the events. State queries,
// undo, redo, clearing and resizing go straight to m_rec, while the push methods take the
// arguments of one event each. The stroke is the one thing that must be fetched by hand before
// writing, which is what sync() is for.
class TPaperRecorder final : public IPaperRecorder {
 public:
  // The document is held by reference through m_source, so it must outlive the recorder.
  explicit TPaperRecorder(TPaper& paper);

  // AStroke has to stay alive while recording goes on, since refreshStroke falls back on it
  // whenever the document has no active stroke.
  bool startRecording(TStroke* AStroke, Integer AUndoDepth, Integer ARedoDepth) override;
  void pushEventBegin() override;
  void pushEventCreatePaperEx(Integer APaperW, Integer APaperH, Integer ALayerW, Integer ALayerH,
                              Integer ADpi, bool ACanvasTransparent, bool ALayerTransparent,
                              Word ARulerVersion) override;
  void pushEventPaperColor(Cardinal AColor) override;
  void pushEventLayerMaskProtected(Integer AIndex, bool AOn) override;
  // ABefore and AAfter carry no length of their own; ACount is the only size handed over, so both
  // arrays have to agree with it.
  void pushEventGroupIn(Integer AIndex, bool AIn, Integer ACount, const Byte* ABefore,
                        const Byte* AAfter) override;
  bool pushEventGroupData2(Byte ACode, Integer AIdx, Word AD0, Cardinal AD1, Cardinal AD2) override;
  bool pushEventGroupMovePos(Byte ACode, Integer AIdx, Integer AMaskIdx, TPoint AOfs, Cardinal AD0,
                             Cardinal AD1) override;

  bool isRecording() const override { return m_rec.isRecording(); }
  Integer undoCount() const override { return m_rec.getUndoCnt(); }
  Integer redoCount() const override { return m_rec.getRedoCnt(); }
  // Undo and redo pass directly to m_rec without a sync() first, so this call does not refresh
  // ownerStroke.
  bool undoEvent() override { return m_rec.undoEvent(); }
  bool redoEvent() override { return m_rec.redoEvent(); }
  void disableEnbStat() override;
  // Both depths are set in one call, undo first and redo second: resizeUndoRing(20, 5) becomes
  // changeBufSize(20, 5). Both are plain Integers, so swapped arguments compile without complaint.
  bool resizeUndoRing(Integer ABack, Integer AFore) override {
    return m_rec.changeBufSize(ABack, AFore);
  }
  void clearUndoEvents() override { m_rec.clearUndo(); }
  void clearRedoEvents() override { m_rec.clearRedo(); }

  void pushEventStrokeBegin(Single x, Single y, Single p) override;
  void pushEventStrokeAdd(Single x, Single y, Single p) override;
  // Takes no coordinates, so the last point of the stroke must already have been sent through
  // pushEventStrokeBegin or pushEventStrokeAdd.
  void pushEventStrokeEnd() override;
  // The argument is ignored, as the unnamed parameter shows: m_rec.updateStrokeMngr() takes none.
  // Passing another manager, or null, makes no difference here.
  void updateStrokeMngr(IOlderStrokeMngr*) override { m_rec.updateStrokeMngr(); }

  void pushEventGlobalCmd(Byte ACode) override;
  void pushEventResize(Integer AW, Integer AH, Byte APlace, Integer AVer) override;
  void pushEventCropEx(Integer AIdx, const sBox& ABox, Integer AVer) override;
  // This and the two HQ calls below share one signature, so the method name alone carries the
  // choice and the compiler cannot catch a wrong one.
  void pushEventResolutionOld(Integer AW, Integer AH, Integer AVer) override;
  void pushEventResolutionHQ(Integer AW, Integer AH, Integer AVer) override;
  void pushEventResolutionHQ2(Integer AW, Integer AH, Integer AVer) override;
  bool pushEventGlobalData2(Byte ACode, Integer AIdx, Word AD0, Cardinal AD1,
                            Cardinal AD2) override;

  // ---- layers (group 4) ----
  void pushEventLayerCreate(Byte code, Integer idx, Integer w, Integer h, TLayerMode mode,
                            Byte opacity, bool visible, bool protect) override;
  void pushEventLayerCreateEx(Byte code, Integer idx, Integer w, Integer h, TLayerMode mode,
                              Byte opacity, Cardinal color, const std::string& caption,
                              bool visible, bool protect) override;
  void pushEventLayerName(Integer idx, const std::string& name) override;
  void pushEventLayerTrans(Integer AIndex, Byte AAlpha) override;
  void pushEventLayerVisible(Integer idx, bool visible) override;
  // `targets` is a plain bool array whose length is given only by `count`. A std::vector<bool>
  // cannot supply it, because it packs its elements and has no bool pointer to offer.
  void pushEventLayersVisible(bool visible, const bool* targets, Integer count) override;
  // The code comes last here but first in pushEventLayerCreate. Integer and Byte convert to each
  // other silently, so a wrong argument order compiles.
  void pushEventGlobalVis(Integer idx, Integer value, Byte code) override;
  void pushEventLayerDither(Integer idx, bool enable, Byte dither, Cardinal generator) override;
  void pushEventLayerMode(Integer idx, TLayerMode mode) override;
  bool pushEventFreeTransformEx(Byte code, Integer idx, Byte method, bool simple, Byte target,
                                Byte mapping, Byte perspective, Byte version, const TPointF* points,
                                Integer count) override;
  bool pushEventSelectedLayersTransform(Integer active, const std::vector<Integer>& list,
                                        Byte method, bool simple, Byte target, Byte mapping,
                                        Byte perspective, Byte version, const TPointF* points,
                                        Integer count) override;
  void pushEventLayerMoveText(Integer idx, Integer dx, Integer dy) override;
  void pushEventLayerRasterizeText(Integer idx) override;
  void pushEventLayerDrawText(Integer idx, Integer w, Integer h, TPoint pos, const sBox& box,
                              const TFontList& text, bool vert, bool isNewLayer,
                              bool isTargetMask) override;
  void pushEventLayerProperties(Integer idx, const TLayerOptionValue& v, Cardinal bits) override;
  void pushEventLayerPasteTextLayer(Integer idx, const SZlyHeader& header,
                                    const SBlkTextData& text) override;
  void pushEventImage(Integer idx, const TMTC& image, const SZlyHeader* header,
                      const std::string* name, Byte code) override;
  // The vector is const but the layers it points to are not, so this signature does not promise to
  // leave them untouched. The pointers are raw and transfer no ownership by their type.
  bool pushEventPasteLayers(Integer dst, const std::vector<CLayerData*>& layers,
                            Integer data) override;
  void pushEventLayerCmd(Integer AIndex0, Integer AIndex1, Integer ACode) override;
  // The two parameters are inserted before the code, which moves from third place in
  // pushEventLayerCmd to fifth here.
  void pushEventLayerCmdEx(Integer AIndex0, Integer AIndex1, Cardinal AParam0, Cardinal AParam1,
                           Integer ACode) override;
  void pushEventLayerMove(Integer idx, Integer dx, Integer dy) override;
  // `state` sits between the index and the offset, so a call does not carry over from
  // pushEventLayerMove by appending arguments: (3, 10, 5) there corresponds to (3, state, 10, 5,
  // ver) here.
  void pushEventLayerMoveEx(Integer idx, Integer state, Integer dx, Integer dy,
                            Integer ver) override;
  void pushEventLayerMoveEx2(Integer idx, Integer x, Integer y, bool moveMask) override;
  // Layer index first, mask index second, in this and the other calls that take both. They have
  // the same type, so the order is the caller's responsibility.
  void pushEventLayerSelectMove(Integer idx, Integer midx, TPoint ofs) override;
  void pushEventLayerSelectMoveEx(Integer idx, Integer midx, Integer state, TPoint ofs) override;
  bool pushEventLayerClipping(Integer idx, bool clip) override;
  bool pushEventLayerClippingGroupData(Byte code, Integer idx, Word d0, Cardinal d1,
                                       Cardinal d2) override;
  bool pushEventLayerLink(Byte code, Integer idx, Integer dst) override;
  bool pushEventLayerLinkMove(Integer idx, TPoint ofs) override;
  bool pushEventLayerLinkSelectMove(Integer idx, Integer midx, TPoint ofs) override;
  bool pushEventLayersCmd(Byte code, Integer dst, const std::vector<Integer>& list,
                          Integer data) override;
  bool pushEventLayersMove(Byte code, const std::vector<Integer>& list, TPoint ofs, Integer active,
                           Integer mask, bool moveMask) override;
  bool pushEventLayersMoveSelectedArea(Byte code, const std::vector<Integer>& list,
                                       const std::vector<Byte>& targets, TPoint ofs, Integer active,
                                       Integer mask, bool copy) override;
  bool pushEventLayerMoveSelectArea(Integer idx, Integer midx, TPoint ofs, bool copy) override;
  // ---- layer sets (group 7) and layer masks (group 8) ----
  bool pushEventLayersetCreate(Integer idx, TLayerMode mode, const std::string& cap) override;
  bool pushEventLayersetCreateFromLayers(Integer idx, TLayerMode mode, const std::string& cap,
                                         const std::vector<Integer>& indices) override;
  // Source before destination, whereas pushEventPasteLayers and pushEventLayersCmd name the
  // destination ahead of the layers.
  bool pushEventLayersetInsert(Integer src, Integer dst) override;
  bool pushEventLayersetDelete(Integer idx) override;
  bool pushEventLayersetMerge(Integer idx, Integer ver) override;
  bool pushEventLayersetDuplicate(Integer idx, bool changeCaption) override;
  bool pushEventLayerMaskCreate(Integer idx, Byte type) override;
  bool pushEventLayerMaskCreateFromSelection(Integer idx, Integer midx, Byte type) override;
  bool pushEventLayerMaskCreateFromTransparency(Integer idx, Byte type) override;
  bool pushEventLayerMaskDelete(Integer idx) override;
  bool pushEventLayerMaskMerge(Integer idx) override;
  bool pushEventLayerMaskLink(Integer idx, bool link) override;
  bool pushEventLayerMaskEnable(Integer idx, bool enable) override;
  bool pushEventLayerMaskMove(Integer idx, Integer midx, Integer dx, Integer dy,
                              bool moveSelect) override;

  // ---- fills (group 6), selections (group 10), channel results (group 13) ----
  void pushEventFillCmd(Integer AIndex, Cardinal AColor, TPointF AP0, TPointF AP1,
                        Integer ACode) override;
  // Both overloads must be overridden together: declaring just one in this class would hide the
  // other from code that calls through TPaperRecorder instead of the interface.
  void pushEventFillCmd(Integer AIndex, Cardinal AColor, TPointF AP0, TPointF AP1, bool AAntiAlias,
                        bool AFillWithAlpha, Integer ACode) override;
  void pushEventFillPoly(Integer AIndex, Integer ACount, const TPointF* APoints, bool AAntiAlias,
                         bool AFillWithAlpha, Integer ACode) override;
  void pushEventFillClick(Integer AIndex, TPoint AClick, Integer ATarget, Integer ALimit,
                          bool AAntiAlias, Byte AAddType, Integer ACode) override;
  void pushEventAlpha(Integer AIndex, Integer AMaskIndex, const TChannel& ACh, TPoint AClick,
                      Byte AAddType, Byte ATarget, Word ALimit, bool AAntiAlias,
                      Integer ACode) override;
  // Takes the arguments of pushEventAlpha with AOffset and ASize inserted after the click point,
  // not appended at the end.
  void pushEventAlphaEx(Integer AIndex, Integer AMaskIndex, const TChannel& ACh, TPoint AClick,
                        TPoint AOffset, sSize ASize, Byte AAddType, Byte ATarget, Word ALimit,
                        bool AAntiAlias, Integer ACode) override;
  bool pushEventAlphaPaste(Integer ALayer, Integer ASelection, const TChannel& ACh, Byte AAddType,
                           TPoint AViewPos, const std::u16string& ATitle, Byte ACode) override;
  void pushEventAlphaColorRange(Integer AIndex, Integer AMaskIndex, const TChannel& ACh,
                                sSize ASize, const SColorMask& AParam,
                                const SPicCol* ACols) override;
  void pushEventSelectCmd(Integer AIndex, Integer AMaskIndex, Integer ACode) override;
  void pushEventSelectCmdData2(Integer AIndex, Integer AMaskIndex, Cardinal AD0, Cardinal AD1,
                               Integer ACode) override;
  void pushEventSelectDrawCmd(Integer AIndex, Integer AMaskIndex, TPointF AP0, TPointF AP1,
                              Byte AAddType, Integer ACode) override;
  // AAntiAlias goes before ACode. If the code is forgotten and the call ends with `true`, the six
  // arguments fit the shorter overload above, which then receives ACode 1.
  void pushEventSelectDrawCmd(Integer AIndex, Integer AMaskIndex, TPointF AP0, TPointF AP1,
                              Byte AAddType, bool AAntiAlias, Integer ACode) override;
  void pushEventSelectPoly(Integer AIndex, Integer AMaskIndex, Integer ACount,
                           const TPointF* APoints, Byte AAddType, bool AAntiAlias) override;
  // Selection names are UTF-16, while pushEventLayerName takes a std::string, so text shared
  // between the two has to be converted first.
  void pushEventSelectName(Integer AMaskIndex, const std::u16string& AName) override;
  // ---- filters (groups 32 to 35 and 38) ----
  void pushEventFilter0(Integer ALayer, Integer ASelect, Integer ACode) override;
  // The parameter block's type goes with the method: sFltObj2 here, sFltObj4, sFltObj6,
  // sFltObjComplex and SFltFloor in the ones that follow. pushEventFilter0 has no block at all.
  void pushEventFilter2(Integer ALayer, Integer ASelect, Integer ACode, const sFltObj2&) override;
  void pushEventFilter4(Integer ALayer, Integer ASelect, Integer ACode, const sFltObj4&) override;
  void pushEventFilter6(Integer ALayer, Integer ASelect, Integer ACode, const sFltObj6&) override;
  void pushEventFilterComplex(Integer ALayer, Integer ASelect, Integer ACode,
                              const sFltObjComplex&) override;
  void pushEventFilterFloor(Integer ALayer, Integer ASelect, Integer ACode,
                            const SFltFloor&) override;

  // ---- rulers (group 14): what the ruler library reads out of the handed ruler ----
  void pushEventRuler(Integer idx, const TUndoObject& ruler, Byte code, Integer param0,
                      Integer param1) override;
  void pushEventRuler(Integer idx, const TUndoObject& ruler, const TRect& rect, Byte code) override;
  void pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer vpIndex, Integer command,
                          TPointF pos) override;
  void pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer command,
                          const TPointF* corners4) override;
  // Differs from the corner overload only in its last argument. A literal 0 is ambiguous, since it
  // converts equally well to a null pointer and to a Single; write 0.0f for an angle.
  void pushEventRulerPers(const TUndoObject& ruler, Byte code, Integer command,
                          Single angle) override;
  void pushEventRulerParallel(const TUndoObject& ruler, Byte code, Single angle, Cardinal color,
                              Byte opacity, Word space, Byte snapWay) override;
  void pushEventRulerRadiant(const TUndoObject& ruler, Byte code, TPointF centre, Cardinal color,
                             Byte opacity, Word space) override;
  void pushEventRulerMoveCircle(const TUndoObject& ruler, Byte code, Integer command,
                                TPointF vector) override;
  void pushEventRulerOptCircle(const TUndoObject& ruler, Byte code, Single angle,
                               const sFSize& radius) override;
  void pushEventRulerOptCircle2(const TUndoObject& ruler, Byte code, Cardinal densColor,
                                const sFSize& radius) override;

  // Gives direct access to the inner recorder. Events written through it do not pass through
  // sync(), so ownerStroke remains as it was last set.
  CEventRecorder& recorder() { return m_rec; }
  // Non-const access, so callers can also set startStroke or run refreshStroke, both of which
  // affect what later events read.
  TPaperEventSource& source() { return m_source; }

 private:
  // Brings the recorder's view of the stroke up to date before an event is written.
  void sync() { m_rec.ownerStroke = m_source.refreshStroke(); }
  // The ruler as the recorder writes it; false when not recording or the ruler library cannot
  // read the handle.
  bool rulerInfo(const TUndoObject& ruler, SRulerEventInfo& info);
  // The layer's attribute records as it is now; false for an invalid index.
  bool layerAttr(Integer idx, SEvLayerAttr& rec) const;
  // Being const, this and layerAttr can read through m_source.layer() but cannot call
  // refreshStroke(), so they leave the stroke state alone.
  bool layerAttrEx(Integer idx, SEvLayerAttrEx& rec) const;

  // Must stay declared before m_rec. Members are built in this order and destroyed in reverse, so
  // the source the recorder reads from exists before the recorder does and is still there when it
  // is torn down.
  TPaperEventSource m_source;
  CEventRecorder m_rec;
};

// The recorder of a document; nil when its recorder is not one of these.
TPaperRecorder* paperRecorderOf(const TPaper& paper);
// The result lives inside the document's TPaperRecorder: test it for null, do not delete it, and
// do not keep it after that recorder is gone.
CEventRecorder* eventRecorderOf(const TPaper& paper);

}  // namespace vg
