// TPaper: one open document. It owns its layer list, saved selections, rulers, the flow image
// (the working buffer of an edit), the five merged images (the layers composited over the
// canvas at full size and four halvings), the band buffers compositing uses, and the event
// recorder or player. Every edit reaches the document through one of its methods.
//
// Edit methods: a method whose name begins with "event" or "Event" takes a record flag last.
// With the flag set it checks its arguments (false and no change when they are bad), writes the
// event, pushes its undo record, applies the change, leaves the changed paper rectangle in
// LastUpdateRect, refreshes the flow image, mipmaps and previews and answers true. The player
// calls the same methods with the flag clear: the same change, no event, no undo.
//
// Threads: everything runs on the user-interface thread except compositing, which the drawing
// window's merge thread also runs with band buffers of its own. Each band (a strip of the
// band-buffer height) is composited under CompositeLock(), clipped anew to the merged image
// there; the user-interface thread holds the lock while it changes layers, masks or merged
// sizes. ThreadUpdateEvent() is set by the merge thread when it finishes a pass;
// StopMergeFlag ends running composites between entries.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brush/pixelSetters.h"
#include "brush/strokeManager.h"
#include "brush/xorShift.h"
#include "core/TTC.h"
#include "core/bufferMemory.h"
#include "core/TrueCnvs.h"
#include "core/modedef.h"
#include "core/types.h"
#include "document/customTextEditor.h"
#include "document/flowImage.h"
#include "document/olderStrokeMngr.h"
#include "document/paperGradation.h"
#include "document/paperServices.h"
#include "document/selectMover.h"
#include "document/stroke.h"
#include "document/threadEvent.h"
#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"
#include "layers/paperHost.h"
#include "layers/selectMng.h"

namespace vg {

class IPaintSelection;
class IPastedBands;
class IPastedPicture;
class TSelectTransform;
class TEditTextData;
struct SBlkTextData;
struct SZlyHeader;

inline constexpr Integer kMergedLevels = 5;
// Band buffers are this many rows high at level 0, halved (rounded up) per level.
inline constexpr Integer kMergeBandRows = 128;
// A new document's compositing version; versions up to kOldMergeVersion composite with the
// older generation.
inline constexpr Cardinal kNewLayerBindVersion = 0xC0000;
inline constexpr Cardinal kOldMergeVersion = 0x40000;
// Accepted sides of the paper and of a layer image.
inline constexpr Integer kMaxPaperSide = 10000;
inline constexpr Integer kMaxLayerSide = 32767;
// The transparent white that empty merged images and band buffers hold.
inline constexpr Cardinal kClearPixel = 0x00FFFFFF;

// Resource texts.
inline constexpr std::u16string_view kExceptionFailText = u"例外発生のため実行できません";
inline constexpr std::u16string_view kMemoryFailText = u"メモリ不足のため実行できませんでした";
inline constexpr std::u16string_view kCommandMemoryFailText =
    u"メモリ不足により正常に実行できませんでした";
inline constexpr std::string_view kNetworkText = "ネットワーク";
inline constexpr std::string_view kProtectedText = "保護";

// One layer's entry in the older group-opacity table.
struct SLyrGrpAttr {
  Integer index = 0;
  Integer group = 0;
  Byte trans = 0;
};
using tblLyrGrpAttr = std::vector<SLyrGrpAttr>;

// The repaint box of a polygon: its points' bounds widened by 2 on every side; false (all 0)
// without points.
bool calcPolygonBoundsRect(const TPoint* APoints, Integer ACount, Integer& AX, Integer& AY,
                           Integer& AW, Integer& AH);

// The offset of the old content in a canvas of ANewSize resized from AOldSize at the anchor
// (halves truncate toward zero; negative when the canvas shrinks).
void calcPlaceOffset(sSize ANewSize, sSize AOldSize, TPoint& AOffset, pgType APlace);

// The bytes held by the layers of a CLayerMngr::TLayerList (empty slots hold none), the sizer
// of undo records that keep such a list.
std::uint64_t layerListBytes(const void* AList);

class TPaper : public CUndoPaper, public IPaperHost {
 public:
  using TMergeLayerFunction = bool (TPaper::*)(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer,
                                               TMTC* ASetBuffer);

  // Builds an empty document: no layers, paper 0 x 0, white canvas shown, paint level kX6,
  // bind version 0xC0000. Throws std::bad_alloc when the mask list, the recorder or the ruler
  // list cannot be made (a document without them is not built).
  TPaper(IPaperOwner* AOwner, Integer AMaxLayerPreview, Integer AMaxMaskPreview,
         CColorSlotGroup* AGradGroup, std::uint64_t AGradAttr,
         const IPaperSettings* ASettings = nullptr);
  ~TPaper() override;
  TPaper(const TPaper&) = delete;
  TPaper& operator=(const TPaper&) = delete;

  // ---- Properties ----
  TTC* MergedImage(Integer ALevel) const;
  TTC* VRAM() const { return MergedImage(0); }
  TMTC* ClipBuffer(Integer ALevel) const;
  TMTC* SetBuffer(Integer ALevel) const;
  sSize PaperSize() const { return m_paperSize; }
  Integer PaperDPI() const { return m_paperDPI; }
  void setPaperDPI(Integer v) { m_paperDPI = v; }
  bool MergeFlowImageLast() const { return FMergeFlowImageLast; }
  void setMergeFlowImageLast(bool v) { FMergeFlowImageLast = v; }
  bool UseFlowImage() const { return FUseFlowImage; }
  void setUseFlowImage(bool v) { FUseFlowImage = v; }
  Cardinal LayerBindVersion() const { return FLayerBindVersion; }
  void SetLayerBindVersion(Cardinal AValue);
  TMergeLayerFunction MergeLayerFunction() const { return FMergeLayerFunction; }
  TStroke* ActiveStroke() const { return FActiveStroke; }
  // The generator this document's recorded version-6 strokes draw their jitter seeds from,
  // seeded afresh for every document; no other document moves it.
  TXorShift& strokeSeedGenerator() { return FStrokeSeeds; }
  void setActiveStroke(TStroke* AStroke) { FActiveStroke = AStroke; }
  Cardinal GetShapeRendererVersion() const;
  void SetShapeRendererVersion(Cardinal AValue);
  Cardinal CanvasColor() const { return m_canvascolor; }
  bool StopMergeFlag() const { return FStopMergeFlag.load(std::memory_order_relaxed); }
  void SetStopMergeFlag(bool AFlag) { FStopMergeFlag.store(AFlag, std::memory_order_relaxed); }
  bool isVisCanvasColor() const { return bVisCanvasCol; }
  bool isVisBGPattern() const { return bVisBGPat; }
  void setVisBGPattern(bool v) { bVisBGPat = v; }
  TFlowImage* FlowImage() const { return FFlowImage.get(); }
  TEditMode EditMode() const { return FEditMode; }
  void SetEditMode(TEditMode AMode);
  std::vector<Integer>& selectedLayerIndexList() { return FSelectedLayerIndexList; }
  const sRect& LastUpdateRect() const { return FLastUpdateRect; }
  // Stored clipped to the paper.
  void SetLastUpdateRect(const sRect& ARect);
  TPaperMode PaperMode() const { return m_paperMode; }
  void setPaperMode(TPaperMode v) { m_paperMode = v; }
  bool LockedMode() const { return m_lockedMode; }
  void setLockedMode(bool v) { m_lockedMode = v; }
  bool Ready() const { return m_ready; }
  const std::string& Filename() const { return m_filename; }
  void setFilename(const std::string& s) { m_filename = s; }
  TMTC* Preview() const { return m_preview.get(); }
  ePaintLevel getActPaintLevel() const { return actPaintLevel; }
  ePaintLevel getMaxPaintLevel() const { return maxPaintLevel; }
  void setPaintLevel(ePaintLevel ALevel) { actPaintLevel = ALevel; }
  bool Modified() const { return FIsModified; }
  void setModified(bool v) { FIsModified = v; }
  bool NowUndoOrRedo() const { return FNowUndoOrRedo; }
  IPaperOwner* getOwnerDW() const { return m_ownerDW; }
  TStrokeManager* getStrokeMngr6() const { return strokeMngr6.get(); }
  CLayerMngr* __getLayerMngr() const { return layerMngr.get(); }
  CMaskMngr* __getMaskMngr() const { return FMaskMngr.get(); }
  // The first-generation working selections; nil unless LayerCreate made them.
  TSelectMng* Select() const { return m_select.get(); }
  IPaperRecorder* __getEventMngr() const { return eventRecorder.get(); }
  IPaperPlayer* __getEventPlayer() const { return eventPlayer.get(); }
  IRulerList* __getRulerMngr() const { return FRulerMngr.get(); }
  bool isMaskVisible() const { return bVisMask; }
  bool isMaskEnable() const { return bEnbMask; }
  CGradation* Gradation() const { return m_grad.get(); }
  TThreadEvent& ThreadUpdateEvent() const { return *FThreadUpdateEvent; }
  // The drawing window shares its merge thread's update event with the document (until then
  // the document has one of its own, set).
  void setThreadUpdateEvent(std::shared_ptr<TThreadEvent> AEvent) {
    if (AEvent != nullptr) FThreadUpdateEvent = std::move(AEvent);
  }

  // ---- What the mask records and the thumbnail read (IPaperHost; paperSize below) ----
  CMaskMngr* maskMngr() override { return FMaskMngr.get(); }
  const TMTC* GetMergedImage(Integer ALevel) override { return MergedImage(ALevel); }
  std::recursive_mutex& CompositeLock() const { return FCompositeLock; }

  // Installs (or with nil removes) the event player of a replay.
  void attachEventPlayer(std::unique_ptr<IPaperPlayer> APlayer);
  // A replay exists and is playing.
  bool isEventPlaying() const;

  // ---- Accessors over the layer list ----
  void setOwner(IPaperOwner* AOwner) { m_ownerDW = AOwner; }
  // The window the document's strokes read their selection, tone and gradation through: each
  // stroke's pen surface is bound to it at the stroke's begin (nil: none).
  const IPaintWindow* PaintWindow() const { return FPaintWindow; }
  void setPaintWindow(const IPaintWindow* AWindow) { FPaintWindow = AWindow; }
  TFlowImage* getActiveFlow() const { return FFlowImage.get(); }
  bool SetFlow(TFlowImage* AFlow, Integer AIndex, bool AForce);
  // A stroke takes the flow image for the layer AIndex, and gives it back; both under the
  // composite lock, since the merge thread reads the flow state under it.
  void beginFlowUse(TFlowImage* AFlow, Integer AIndex);
  void endFlowUse();
  Integer ActiveLayer() const;
  Integer MaxLayerIndex() const { return getLayerCount() - 1; }
  Integer getLayerCount() const;
  Integer getListviewableLayerCount() const;
  Integer ListviewIndex2LayerIndex(Integer ARow) const;
  Integer LayerIndex2ListviewIndex(Integer AIndex) const;
  bool isParentLayersetVisible(Integer AIndex) const;
  bool isParentLayersetLocked(Integer AIndex) const;
  TLayerSheetColorInfo GetParentLayersetSheetColorInfo(Integer AIndex) const;
  bool isInsideActiveLayerset(Integer AIndex) const;
  bool ActiveLayerIsLocked() const;
  bool LayerHasExtendsize(Integer AIndex) const;
  bool ActiveLayerHasExtendSize() const;
  bool isClippedLayer(Integer AIndex) const;
  bool isClippingGroup(Integer AIndex) const;
  // False without layers (size untouched); else the largest layer image width and height.
  bool getMaxSize(sSize& ASize) const;
  CLayerData* getLayer(Integer AIndex) const;
  bool bltToLayer(Integer AIndex, const TMTC* AImage, TPoint ADstPos, sBox ABox, Cardinal AAlpha);
  bool bltToLayer(Integer AIndex, const TMTC* AImage, Integer AX, Integer AY, Cardinal AAlpha);
  bool bltFromLayer(TMTC* AImage, Integer AIndex, TPoint ADstPos, sBox ABox, Cardinal AAlpha,
                    bool AFast) const;
  bool bltFromLayer(TMTC* AImage, Integer AIndex, Integer AX, Integer AY, Cardinal AAlpha,
                    bool AFast) const;
  void updatePreview(Integer AIndex);
  void updatePreviewAll();
  bool isLayerMaskProtected(Integer AIndex) const;
  void setOldMaskMode(Integer AIndex, TLayerMode AMode);
  bool chkOldMaskMode(Integer AIndex, TLayerMode AMode);
  bool switchVisCanvasColor(bool AShowCanvas, bool AShowPattern, bool ARecomposite, bool ABusy);
  bool mixInvBackground(TMTC* AImage, sRect ARect, TPoint APhase) const;
  TStroke* getActiveStroke() const;
  bool eventBeginRecording();
  std::string GetCaption() const;
  // The depth of the recorder's ring of event starts: undoMax + 34, at least 8.
  Integer getEventUndoDepth() const;

  // ---- Error reports of edit operations ----
  static void err_stdHandler();
  static void err_memHandler();

  // ---- Flow write-back ----
  void RefreshFlow(TFlowImage* AFlow, Integer AIndex, const TRect& ARect, bool AFlowToLayer);
  void RefreshFlow(TFlowImage* AFlow, Integer AIndex, bool AFlowToLayer, bool AAlphaOnly);

  // ---- Layer operations the document core needs ----
  // ---- The active layer (paperLayerActive.cpp) ----
  // Makes the layer active (a set begin entry stands for its end entry; an invalid index does
  // nothing), keeps it as the only selected layer, sets the edit mode (AEditMode only with a
  // layer mask, else emLayerImage), tells the active stroke the transparency lock and binds the
  // flow image with force. Not an edit: nothing is recorded.
  void EventLayerActive(TFlowImage* AFlow, Integer AIndex, TEditMode AEditMode);
  // Activates the top layer showing a pixel at the paper point; AActive tells whether one did.
  void EventLayerActive(Integer AX, Integer AY, bool& AActive);
  // EventLayerActive; with AFlowLoaded the flow image holds the layer as forced binding would
  // load it (TFlowImage::loadLayerPart over every block) and is only bound.
  void activateLayer(TFlowImage* AFlow, Integer AIndex, TEditMode AEditMode, bool AFlowLoaded);
  // The topmost layer whose masked alpha at the paper point is above 0, or -1. Hidden and
  // opacity-0 entries are passed over with what is clipped onto them (a hidden set whole),
  // and so is what is clipped onto a layer that is transparent there.
  Integer getTopLevelLayerIndex(Integer AX, Integer AY) const;
  // Selecting linked layers as a group selects nothing.
  bool SelectLinkGroup() { return false; }
  // The alpha of every level of the layer image becomes the value.
  void fillLayerMask(Integer AIndex, Byte AValue);
  // ---- Whole-layer fill and clear (paperLayerFill.cpp) ----
  // A raster layer's pixels become its blend mode's neutral colour, transparent (opaque at
  // paint level kX1); LastUpdateRect is what the layer used before (the paper at kX1). False
  // for an invalid index or a layer of another type.
  bool EventLayerClear(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // The first generation's fill of a whole layer with the colour: opaque at kX1 or when the
  // tool stroke does not protect the alpha, else the alpha kept. Not recorded, no undo.
  void orgEventLayerFill(TFlowImage* AFlow, Integer AIndex, Cardinal AColor);
  // The paper's rectangle of the layer's mask (from its view position) filled through
  // eventMaskFillRect, which records AFillValue and paints the stroke's mask value. False for
  // an invalid index or a layer without a mask.
  bool EventLayermaskFill(TFlowImage* AFlowImage, Integer AIndex, Byte AFillValue, bool AUndo);
  // The first-generation new document: its working selections of the paper size, then
  // eventEditCreate.
  bool LayerCreate(const std::string& AName, TFlowImage* AFlow, Integer AWidth, Integer AHeight,
                   Integer ADpi, bool ACanvasTransparent, bool ALayerTransparent);
  bool eventLayerGroup(TFlowImage* AFlow, Integer AIndex, bool AIn, bool AUndo);

  // ---- Older layer groups (paperLayerGroup.cpp) ----
  // A group is a head layer and the run directly above it at a higher level; the count is the
  // members + 1 (1 when it cannot be made). AMake rebuilds the level array first.
  bool canGroup(Integer AIndex, bool AIn, bool AMake);
  bool canGroup(bool AIn, bool AMake);
  bool hasLayerGroup();
  Integer getLayerGroupCount(Integer AIndex);
  Integer getActiveLayerGroupCount();
  // The active layer heads a group and the layer is visible in LM_STD.
  bool canLayerGroupBind(Integer AIndex);
  // The active layer heads a group that is not the whole stack.
  bool canGroupDelLayers(Integer AIndex);
  // Shows or hides ACount (at least 1, cut to the stack) layers from a head whose visibility
  // differs; nothing is recorded when it already has it.
  bool eventLayerGroupVisible(Integer AIndex, Integer ACount, bool AVisible, bool AUndo);
  // Restacks the group at ASrc (ACount its whole count) to the insertion position ADst; the
  // event is written once the move stood. A failed move drops all undo (with a warning).
  bool eventLayerGroupInsert(TFlowImage* AFlow, Integer ASrc, Integer ACount, Integer ADst,
                             bool AUndo);
  // Deletes the head only, its members one level lower; a lone layer is deleted plainly.
  bool eventLayerGroupDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // Deletes the whole group (ACount its count); the layer below becomes active.
  bool eventGroupDelLayers(TFlowImage* AFlow, Integer AIndex, Integer ACount, bool AUndo);
  // Merges the group's visible layers, each at its effective opacity, into one LM_STD layer.
  bool eventLayerGroupBind(TFlowImage* AFlow, Integer AIndex, Integer ACount, bool AUndo);
  // One slot per group layer: empty where the layer is only shifted, a grown copy where it
  // would uncover the paper. After the move the slots hold the replaced layers.
  std::unique_ptr<CLayerMngr::TLayerList> createLayerGroupMoveObj(Integer AIndex, Integer ACount,
                                                                  const TPoint& AOffset);
  bool moveLayerGroupObjList(Integer AIndex, Integer ACount, const TPoint& AOffset,
                             CLayerMngr::TLayerList& AList);
  bool eventLayerGroupMove(TFlowImage* AFlow, Integer AIndex, Integer ACount, const TPoint& AOffset,
                           bool AUndo);
  // With saved selection AMaskIndex moved too; one without an image: the plain group move.
  bool eventLayerGroupSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                 Integer ACount, const TPoint& AOffset, bool AUndo);

  // ---- Layer rectangles (paperLayerRect.cpp); paper coordinates, right and bottom exclusive ----
  // A raster layer's pixels, a text layer's box at its text image's size, a set end's members
  // joined by corners; false for an invalid index, an empty layer or a set begin entry. With
  // AClippingMask the result is cut to the active selection's used area and stays true even
  // when that leaves an inverted rectangle.
  bool calcLayerRect(Integer ALayerIndex, sRect* ARect, bool AClippingMask = false);
  // The layer mask's values that differ from its default; false without a mask or with none.
  bool calcLayerMaskRect(Integer ALayerIndex, sRect* ARect) const;
  // From (0, 0, 0, 0): the parent's rectangle and those of the following entries up to the next
  // one of the parent's group level, joined by corners; false only for an invalid index.
  bool calcLayerGroupRect(Integer AParentIndex, sRect* ARect);
  // Raster pixels and text boxes of every entry that moves with the layer; false for an invalid
  // index, a set begin entry or nothing found.
  bool calcMoveLayerRect(Integer ALayerIndex, sRect* ARect);
  // The source rectangle of a layer transform: an unlinked mask being edited gives its mask's
  // area alone; otherwise every entry moving with the layer adds its pixels and its linked mask
  // (set entries their linked mask). Documents up to bind version 0x000B0000 answer through
  // the older generation's walk (calcTransformLayerRectBefore6208).
  bool calcTransformLayerRect(Integer ALayerIndex, sRect* ARect);
  bool calcTransformLayerRectBefore6208(Integer ALayerIndex, sRect* ARect);
  // The paper widened by every visible layer with opacity above 0 (text layers at their text
  // position, a set whole); what is clipped onto an entry is passed over.
  void calcAllViewLayerRect(sRect* ARect);
  // What moves with the layer in a transform outside mask editing (both generations).
  bool transformMovedRect(Integer ALayerIndex, sRect* ARect);

  // ---- The free transform (paperTransform.cpp) ----
  // The running transform (nil: none). The transform library makes, drives and frees it; the
  // document only holds it, and frees one still running when it closes.
  TSelectTransform* FreeTransformer() const { return FFreeTransformer; }
  void setFreeTransformer(TSelectTransform* ATransformer) { FFreeTransformer = ATransformer; }
  // Some layer the move tool would drag is a text layer (AIndex is not consulted).
  bool hasTransformTextLayer(Integer AIndex) const;
  // The recorded transforms, handed to the transform library (false without it). AUndo set:
  // the running transform is applied, recorded and undoable; clear (a replay): the transform
  // is started from the recorded values and applied alone.
  bool eventFreeTransformEx(Byte ATransformMethod, const TPointF* AControlPoints,
                            Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                            Byte AMappingType, Integer APerspective, Integer AProcVersion,
                            bool AUndo);
  bool eventSelectedLayersTransform(const std::vector<Integer>& AIndexList, Byte ATransformMethod,
                                    const TPointF* AControlPoints, Integer APointCount,
                                    bool AIsSimple, Byte ATransformTarget, Byte AMappingType,
                                    Integer APerspective, Integer AProcVersion, bool AUndo);
  // The oldest recorded form (codes 32 selection, 56 layer, 57 layer with selection).
  bool eventFreeTransform(TPointF ATopLeft, TPointF ATopRight, TPointF ABottomRight,
                          TPointF ABottomLeft, bool ASimple, Byte ACode);

  // ---- Text-layer operations (paperTextLayer.cpp) ----
  // Moves a text layer's text and box (a linked mask with them) by the offset, keeping the
  // box's size; with AUndo the undo step and the event first. LastUpdateRect: the text's old
  // and new place. False for an index naming no text layer or a place past the largest side.
  bool eventTextMove(Integer AIndex, Integer ADX, Integer ADY, bool AUndo);
  // Replaces a text layer by a raster layer holding its text image (and a copy of its mask);
  // with AUndo records it and keeps the text layer for undo (the answer is the undo push's).
  bool eventRasterizeText(Integer AIndex, bool AUndo);
  // A raster copy of a text layer fitted to the paper, without its mask, into ARasterLayer
  // (which is emptied first); false for nil or a layer of another type (ARasterLayer then
  // untouched) or when the copy cannot be made.
  bool getText2RasterizeLayer(CLayerData* ATextLayer, std::unique_ptr<CLayerData>& ARasterLayer);
  // The entry below the active one is a text layer (false at index 0).
  bool isLowerTextLayer() const;
  // Replay: a character appended to the layer's run list (or to its mask-text list).
  bool eventAddText(Integer AIndex, std::unique_ptr<TEditTextData> AEntry, bool ATargetMask);
  // Replay: the layer's text parameters reset (the mask text only, or all of them).
  bool initTextParam(Integer AIndex, bool ATargetMask);

  // ---- The in-canvas text editor and text drawing (paperTextDraw.cpp) ----
  // Opens the editor (an open one is freed first) for the text at ADstPos with its box and
  // runs (nil: a new text); the flow image is shown from now on, above every layer for a text
  // typed as a selection (ATargetMask), which also gets a copy of the active selection for its
  // own undo and a clear flow image. False (nothing changed but the freed editor) without an
  // installed factory or when the editor cannot be made.
  bool createCustomTextEditor(platform::IFontEngine* AWnd, TPoint ADstPos, const sBox& ABox,
                              const TFontList* AList, bool ATargetMask, bool AMakeTextLayer);
  // Frees an open editor and stops showing the flow image (AIsComplete is not consulted).
  void destroyCustomTextEditor(bool AIsComplete);
  ICustomTextEditor* CustomTextEditor() const { return FCustomTextEditor.get(); }
  bool HasCustomTextEditor() const { return FHasCustomTextEditor; }
  // An editor is open and its text forms a selection.
  bool useFlowImageWithTextSelect() const;
  // The editor's runs (copied), position and box into the active layer, which becomes a text
  // layer titled with the text; nothing without an editor or an active layer.
  void copyToTextLayer();
  // Draws runs at APos (paper coordinates) for layer ALayer. A text forming a selection (the
  // list's FMask) goes as coverage into the flow alpha over a tinted flow image; a layer's text
  // into the flow image when it is bound to the layer, its old box (*ABox) erased there first.
  // *ABox comes back as the area the text covers (paper coordinates; unchanged without runs)
  // and LastUpdateRect as the old and the new box. With AUndo a layer's five text images are
  // made afresh for the new box and the text drawn into them; a selection's tint is cleared.
  // False for a nil layer or box, or when the text images cannot be made.
  bool drawText(Integer AIndex, const TFontList* AList, TPoint APos, sBox* ABox, bool AUndo);
  bool drawText(CLayerData* ALayer, const TFontList* AList, TPoint APos, sBox* ABox, bool AUndo);
  // The text edit committed (AUndo: recorded, with its undo step, before the layer changes) or
  // replayed (AIsEventPlay: the runs' stored glyphs rendered, no font asked; the layer takes the
  // position, box and title). A text forming a selection then replaces the active selection,
  // which is switched on and shown. False for an index naming no layer or when the drawing or
  // the selection fails.
  bool eventDrawText(Integer AIndex, TFontList* AList, TPoint& APos, sBox& ABox, bool AUndo,
                     bool AMakeTextLayer, bool AIsEventPlay);
  // The older text tool (replayed): the stroke's colour through the coverage in the flow alpha
  // within ABox (layer coordinates) into the flow image, then that box of it copied into the
  // layer; with AUndo the box is stored for undo first. LastUpdateRect: the box on the paper.
  bool eventDrawTextOld(Integer ALayerIndex, TStroke* AStroke, const sBox* ABox, bool AUndo);

  // ---- Figure fills into the flow image (paperShapeFill.cpp) ----
  // A rectangle (anti-aliased), polygon or ellipse painted with the active stroke into the flow
  // image of layer AIndex: its 32-bit image in emLayerImage, its alpha (the layer mask) in
  // emLayerMask; clipped to the layer (or mask) and the enabled selection. ABox receives the
  // painted box in the target's coordinates, stored for undo with AUndo. False when the shape
  // is empty, invalid, outside the clip or cannot be set up (nothing painted or stored).
  bool fillBoxToFlow(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1, sBox& ABox,
                     bool AUndo);
  bool fillPolygonToFlow(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints, Integer ACount,
                         sBox& ABox, bool AAntiAlias, bool AFillWithAlpha, bool AUndo);
  bool fillEllipseToFlow(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                         TPointF AP1, sBox& ABox, bool AAntiAlias, bool AFillWithAlpha, bool AUndo);

  // ---- Fill commands (paperFillCommands.cpp) ----
  // Figures in layer-image coordinates (the mask forms in layer-mask coordinates); the
  // rectangle's events only with ARecord. False for an invalid index or an empty figure.
  bool eventFillRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1, bool AUndo,
                     bool ARecord);
  bool eventFillPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints, Integer ACount,
                        bool AAntiAlias, bool AFillWithAlpha, bool AUndo);
  bool eventFillEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                        TPointF AP1, bool AAntiAlias, bool AFillWithAlpha, bool AUndo);
  // AValue is what the event carries; the stroke's mask value is painted.
  bool eventMaskFillRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1, Byte AValue,
                         bool AUndo);
  bool eventMaskFillPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints,
                            Integer ACount, bool AAntiAlias, bool AFillWithAlpha, bool AUndo);
  bool eventMaskFillEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                            TPointF AP1, bool AAntiAlias, bool AFillWithAlpha, bool AUndo);
  // The whole layer image (beyond the paper too) with the colour through the active stroke
  // (inside the enabled selection only, weighted by it); the stroke's colour comes back.
  bool eventFillAll(TFlowImage* AFlow, Integer AIndex, Cardinal AColor, bool AUndo, bool ARecord);
  // Sets the gradation's ends; unless ASetOnly fills the layer with it.
  bool eventLayerGradation(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1,
                           bool ASetOnly, bool AUndo);
  // The older erase inside the selection: a fill through erasePixelMasked with the setters
  // locked; setters, lock and tone come back on every path.
  bool eventLayerDeleteWithMask(Integer AIndex, Cardinal AFillColor, bool AUndo, bool ARecord);
  // The layer's alpha loses the active selection's values; false without a selection.
  bool eventLayerDeleteWithMaskEx(Integer AIndex, bool AUndo);
  // Every alpha of the layer := AValue; LastUpdateRect the used area for 0, else the paper.
  bool eventLayerAlphaChannelFill(TFlowImage* AFlow, Integer AIndex, Cardinal AValue, bool AUndo);
  bool eventLayerAlphaChannelNega(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // The layer's alpha := the saved selection AMaskIndex (-1: the active one), 0 outside it.
  bool eventSelectCopyLayerAlphaChannel(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                        bool AUndo);

  // ---- First-generation layer commands (paperLayerLegacy.cpp); no document undo ----
  // One straight stroke of the classic dab line at pressure 1 on the stroke's draw layer,
  // recorded as stroke events; nothing for a draw layer that does not exist.
  void EventLayerLine(TFlowImage* AFlow, TStroke* AStroke, Integer AX1, Integer AY1, Integer AX2,
                      Integer AY2);
  // The whole layer in the colour, opaque, with a disabled selection; otherwise the colour
  // painted through the current pen surface weighted by the selection.
  void kxFill(TFlowImage* AFlow, Integer AIndex, const TSelect& ASelect, Cardinal AColor);
  // kxFill on a valid layer; LastUpdateRect the selection channel's used rectangle (also for a
  // disabled selection). The layer's preview is redrawn.
  void EventLayerFill(TFlowImage* AFlow, const TSelect& ASelect, Integer AIndex, Cardinal AColor);
  void AfterLayerEvent(Integer AIndex);
  // Layers 0..23 only. The cut writes the mode's neutral colour, opaque; the fill the colour's
  // colour channels, alpha kept. Boxes are clipped to the layer; empty ones do nothing.
  void EventLayerRectCut(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY, Integer AW,
                         Integer AH);
  void EventLayerRectFill(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY, Integer AW,
                          Integer AH, Cardinal AColor);
  // Layers 0..23 only: the polygon becomes the working selection's active slot, the layer is
  // filled through it (the cut with the mode's neutral colour), then slot 0 is cleared and
  // disabled. No points: nothing.
  void EventLayerPolyCut(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                         const TPoint* APoints, Integer ACount);
  void EventLayerPolyFill(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                          const TPoint* APoints, Integer ACount, Cardinal AColor);
  // Drops the layer's own undo history.
  void EventEditUndoDisposeIndex(Integer AIndex);
  // On a visible layer every other layer shows and it hides; on a hidden one it shows alone.
  void orgEventLayerVisibleFlip(Integer AIndex);
  // ACount visible layers, the lowest AFirstLayer of mode AFirstMode; true when there are two
  // or more and all share the mode.
  bool CanLayerCombine(TLayerMode& AFirstMode, Integer& AFirstLayer, Integer& ACount) const;
  // Merges the visible layers, pair by pair, into the lowest visible one (opacity 255), deleting
  // the others unrecorded; the bottom layer becomes active.
  bool EventLayerCombine(TFlowImage* AFlow);

  // ---- Reach beyond the paper and trimming (paperLayerTrim.cpp) ----
  // 0 <= AIndex <= MaxLayerIndex.
  bool isIndexValid(Integer AIndex) const;
  // From the paper rectangle, joined with the whole image rectangle of every valid layer among
  // the ACount from AIndex whose visibility is AVisible; answers how many were joined.
  Integer findMaxVisRect(Integer AIndex, Integer ACount, sRect& ARect, bool AVisible) const;
  Integer findMaxVisRect(sRect& ARect, bool AVisible) const;
  // The same for every layer whatever its visibility.
  Integer findMaxRect(Integer AIndex, Integer ACount, sRect& ARect) const;
  Integer findMaxRect(sRect& ARect) const;
  // Cuts a raster layer (with its mask), or the raster members of a set that reach beyond the
  // paper, back to the paper; only while the active layer reaches beyond it. The document's
  // own flow image is rebound; LastUpdateRect is left as it is.
  bool eventLayerCutOutsideEx(TFlowImage* AFlowImage, Integer AIndex, bool AUndo);
  // The older trim, reached only by replay: a raster layer rebuilt at the paper's size from
  // the part the paper shows (its mask is not cut).
  bool eventLayerCutOutside(TFlowImage* AFlow, Integer AIndex, bool AUndo);

  // ---- Adding, deleting, duplicating, restacking, renaming (paperLayerCreate.cpp) ----
  // Room for one more entry (at most 10000) and, for AMode >= 0, a blend mode that exists.
  bool CanLayerAdd(Integer AMode) const;
  // At least one entry would stay after deleting the selected layers and sets.
  bool CanLayerDelete() const;
  // Unrecorded primitives. A new raster layer at the index (clamped to 0..count) takes the
  // group level of the layer below it (of the top layer past the end; 0 at the bottom); they
  // answer the index or -1. The paper-sized form, the sized form, and the typed form without
  // the first generation's per-layer undo.
  Integer CreateLayer(Integer AIndex, TLayerMode AMode, Integer ATrans, bool AVisible);
  Integer CreateLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                      Integer ATrans, bool AVisible);
  Integer CreateLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                      eLayerType AType, Integer ATrans, bool AVisible);
  void DeleteLayer(Integer AIndex);
  // Contents, attributes and caption.
  void CopyLayer(Integer ASrc, Integer ADst);
  // The colour channels of the box become the mode's neutral colour; alpha stays.
  void ClearLayer(Integer AIndex, const sBox& ABox);
  void ResizePreview(Integer AIndex);
  // A layer between a lower-level one below and a higher-level one above takes the upper
  // one's level; answers whether its level changed.
  bool chgGroupLevelOnInsertLayer(Integer AIndex);
  // The short forms add a paper-sized opaque visible layer above the active one (inside an
  // expanded set whose end is active, just below the end). The new layer is cleared.
  bool eventLayerAdd(TFlowImage* AFlow, TLayerMode AMode, bool AUndo);
  bool eventLayerAdd(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                     TLayerMode AMode, Integer ATrans, bool AVisible, bool AUndo);
  // Not cleared: the flow image takes the mode's neutral colour instead.
  bool eventLayerAddFast(TFlowImage* AFlow, TLayerMode AMode, bool AUndo);
  bool eventLayerAddFast(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                         TLayerMode AMode, Integer AOpacity, bool AVisible, bool AUndo);
  // Filled with the colour (its alpha byte included); an empty caption keeps the default.
  bool eventLayerAddEx(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                       TLayerMode AMode, Cardinal ATrans, Cardinal AColor,
                       const std::string& ACaption, bool AVisible, bool AUndo);
  bool eventLayerAddFastEx(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                           TLayerMode AMode, Integer AOpacity, Cardinal AInitColor,
                           const std::string& ACaption, bool AVisible, bool AUndo);
  // Repaints the layer and what is clipped onto it; the undo record keeps the layer.
  bool EventLayerDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // A set is deleted whole, a first-generation group head alone (its members one level lower).
  bool doLayerDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // A paper-sized layer on top, made active and cleared.
  void orgEventLayerAdd(TFlowImage* AFlow, TLayerMode AMode);
  void orgEventLayerDelete(TFlowImage* AFlow, Integer AIndex);
  // A copy just above the layer, made active.
  bool eventLayerCopy(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // The active layer copied to the top.
  void orgEventLayerCopy(TFlowImage* AFlow, Integer AIndex);
  // Moves the layer to ADst within the stack; refused while the list is full.
  bool EventLayerInsert(TFlowImage* AFlow, Integer ASrc, Integer ADst, bool AUndo);
  // Recorded even when the undo record cannot be made (then all undo is dropped).
  bool eventLayerName(TFlowImage* AFlow, Integer AIndex, const std::string& AName, bool AUndo);
  // Warning 64950 and all undo and redo dropped: a recorded command failed for lack of memory.
  void failCommandForMemory();

  // ---- Moving a layer (paperLayerMove.cpp); offsets in paper pixels ----
  // Which edges of the moved layer (1 across, 2 down) and of its linked layer mask (4, 8) no
  // longer reach past the paper; 0: the moved layer still covers it.
  Integer calcLayerMoveState(const CLayerData* ALayer, Integer ADX, Integer ADY) const;
  // The grown layer's view position, size and the old image's place in it; false when a side
  // would pass 32767 or the view position 32 bits.
  bool calcLayerMoveGeometry(const CLayerData* ALayer, Integer AState, Integer ADX, Integer ADY,
                             TPoint& AViewPos, sSize& ASize, TPoint& ADstPos) const;
  // A group head moves with its group, a linked layer with its links; text layers answer false.
  bool eventLayerMove(TFlowImage* AFlow, Integer AIndex, Integer ADX, Integer ADY, bool AUndo);
  // The grown copy for the state; AVer is only recorded.
  bool eventLayerMoveEx(TFlowImage* AFlow, Integer AIndex, Integer AState, Integer ADX, Integer ADY,
                        Integer AVer, bool AUndo);
  // The layer and every raster layer that moves with it (with AMoveMask the active saved
  // selection too); a failure part-way puts every layer back as it was.
  bool eventLayerMoveEx2(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY, bool AMoveMask,
                         bool AUndo);
  bool eventLayerSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, TPoint AOffset,
                            bool AUndo);
  bool eventLayerSelectMoveEx(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, Integer AState,
                              TPoint AOffset, bool AUndo);
  // Moves saved selection AMaskIndex by the offset and redraws its preview; the selection view
  // of the palette is the caller's to refresh.
  bool moveSelect(Integer AMaskIndex, TPoint AOffset, bool AUpdate);
  // The first generation's shift: the layer rebuilt at the paper's size with its image at
  // (AX, AY); what leaves the paper is lost.
  void orgEventLayerMove(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY);

  // ---- Layer properties (paperLayerProperty.cpp) ----
  // Applies the properties the bits flag (0x001 caption, 0x002 mode, 0x004 opacity, 0x008
  // dither, 0x010 sheet colour, 0x020 position, 0x040 crop to the paper, 0x080 lock, 0x100 tone
  // effect, 0x200 tone pattern, which the layer takes from the record). A crop, or a move that
  // uncovers the paper, replaces the layer; false when that cannot be made (nothing changed).
  bool eventLayerProperty(Integer AIndex, TLayerOptionValue* AProperty, Cardinal AModifiedProperty,
                          bool AUndo);

  // ---- Whole-layer commands (paperLayerCmd.cpp) ----
  // The command on the whole layer; an event for the four flips, turn and inversion, and the
  // command's undo step.
  bool eventLayerCmd(TFlowImage* AFlow, Integer AIndex, udCmdName ACmd, bool AUndo);
  bool orgEventLayerMirror(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
    return eventLayerCmd(AFlow, AIndex, udcnCmdFlipLR, AUndo);
  }
  bool orgEventLayerUpsideDown(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
    return eventLayerCmd(AFlow, AIndex, udcnCmdFlipTB, AUndo);
  }
  bool orgEventLayerNegaposi(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
    return eventLayerCmd(AFlow, AIndex, udcnCmdNot, AUndo);
  }
  bool orgEventLayer180(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
    return eventLayerCmd(AFlow, AIndex, udcnCmdRot180, AUndo);
  }
  // The command inside the saved selection AMaskIndex (negative: the active one), written
  // where the selection is above 0 (with AWriteAlpha the alpha follows the selection); an
  // empty selection gives the whole-layer command.
  bool eventLayerCmdEx(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, udCmdName ACmd,
                       bool AWriteAlpha, bool AUndo);
  bool eventLayerFlipLR(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventLayerFlipTB(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventLayerNega(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventLayerRot180(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  // A new layer object in place of the old (kept by the undo step): a raster layer turned by
  // a quarter, any layer turned by an angle (degrees; not finite: false) or rescaled (sides
  // 1..32767). The second forms refuse an empty layer and rebuild the reduced levels.
  bool eventLayerRotate90(TFlowImage* AFlow, Integer AIndex, bool ARight, bool AUndo);
  bool eventLayerRotate(TFlowImage* AFlow, Integer AIndex, Single AAngle, bool AUndo);
  bool eventLayerRotate2(TFlowImage* AFlow, Integer AIndex, Single AAngle, bool AUndo);
  bool eventLayerZoom(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                      bool AUndo);
  bool eventLayerZoom2(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                       bool AUndo);
  // Every visible layer (udcnCmdVis…); the undo step names the layers it changed.
  bool eventVisLayerCmd(TFlowImage* AFlow, udCmdName ACmd, bool AUndo);
  // Every layer, and by command the rulers, layer masks and saved selections; the caller
  // recomposites.
  bool eventAllLayerCmd(TFlowImage* AFlow, udCmdName ACmd, bool AUndo);

  // ---- Canvas geometry (paperCanvas.cpp) ----
  // The menu's flips and inversion: the whole canvas (AAll) or the visible layers; recorded.
  void EventEditUpsideDown(TFlowImage* AFlow, bool AAll);
  void EventEditMirror(TFlowImage* AFlow, bool AAll);
  void EventEditNegaPosi(TFlowImage* AFlow, bool AAll);
  void EventEdit180(TFlowImage* AFlow, bool AAll);
  // A quarter turn of every layer (with ARotAll the layer masks and saved selections too) and
  // of the paper. False (a warning shown) when memory ran short; what had turned is turned
  // back, so the document is as before.
  bool doRot90(bool ARight, bool ARotAll);
  bool EventEditRotate(TFlowImage* AFlow, bool ARight, bool AUndo);
  bool EventEditRotateWithRuler(TFlowImage* AFlow, bool ARight, bool AUndo);
  bool EventEditRotateAll(TFlowImage* AFlow, bool ARight, bool AUndo);
  // The canvas cut to the box (sides 1..10000); AIdx is only recorded. The second form moves
  // the rulers too.
  bool eventEditCrop(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo, Integer AVer);
  bool eventEditCrop2(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo, Integer AVer);
  // A new canvas size (sides 1..10000) with the old content at the anchor; the second form
  // moves the rulers too. Answers whether the canvas changed (Cancel on the memory question,
  // or a size refused: false, nothing written).
  bool eventEditResize(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace, Integer AVer,
                       bool AUndo);
  bool eventEditResize2(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace, Integer AVer,
                        bool AUndo);
  // The resize in place, without undo.
  bool doResize(TFlowImage* AFlow, sSize ASize, pgType APlace);
  // The first generation: every layer redrawn at the anchor, no event, no undo.
  void orgEventEditResize(TFlowImage* AFlow, Integer AWidth, Integer AHeight, Integer APlace);
  // Put a whole list in place of the document's and answer the old one; nothing is freed.
  // The layer list also sets the paper size and the undo manager's owner list.
  std::unique_ptr<CLayerMngr> __replaceLayerMngr(Integer AW, Integer AH,
                                                 std::unique_ptr<CLayerMngr> AMngr);
  std::unique_ptr<CMaskMngr> __replaceMaskMngr(Integer AW, Integer AH,
                                               std::unique_ptr<CMaskMngr> AMngr);
  std::unique_ptr<IRulerList> __replaceRulerMngr(std::unique_ptr<IRulerList> AMngr);
  // Every saved selection's view position minus APos; whether there is at least one.
  bool moveMask(TPoint APos);
  // Redraws the preview of every saved selection that holds a channel.
  void updateMaskPreviews();
  // Test seam: the quarter turn fails for lack of memory at this layer index (-1: never).
  void setRotateFaultAt(Integer AIndex) { FRotateFaultAt = AIndex; }

  // ---- Resolution (paperResolution.cpp) ----
  // The whole document rescaled to AW x AH (sides 1..10000) in the generation's way; with
  // undo the old lists go to one step, else (or after OK on the memory question) in place
  // with the history dropped. Answers whether the document changed.
  bool eventEditResolutionOld(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer, bool AUndo);
  bool eventEditResolutionHQ(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer, bool AUndo);
  bool eventEditResolutionHQ2(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer, bool AUndo);
  bool eventEditResolutionHQ3(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer,
                              bool AResizeTextOpt, bool AUndo);
  // In place: quality 1 box-averages, 2 rescales; other qualities do nothing.
  void doResolution(TFlowImage* AFlow, const sSize* ASize, Integer AQuality);
  void doResolution2(TFlowImage* AFlow, const sSize* ASize, Integer AQuality);
  void doResolution3(TFlowImage* AFlow, const sSize* ASize, Integer AQuality, bool AResizeTextOpt);
  void doResolutionOld(TFlowImage* AFlow, const sSize* ASize) { doResolution(AFlow, ASize, 1); }
  void doResolutionHQ(TFlowImage* AFlow, const sSize* ASize) { doResolution(AFlow, ASize, 2); }
  void doResolutionHQ2(TFlowImage* AFlow, const sSize* ASize) { doResolution2(AFlow, ASize, 2); }
  void doResolutionHQ3(TFlowImage* AFlow, const sSize* ASize, bool AResizeTextOpt) {
    doResolution3(AFlow, ASize, 2, AResizeTextOpt);
  }
  // The first generation: every layer image box-averaged to the new size; no event, no undo.
  void orgEventEditResolution(TFlowImage* AFlow, Integer AWidth, Integer AHeight);
  // ---- Visibility, opacity, dither, blend mode (paperLayerVisible.cpp) ----
  // Visible raster and text layers, the contents of hidden sets not counted.
  Integer getVisibleLayerCount() const;
  // The same visibility again records nothing (true).
  bool EventLayerVisible(Integer AIndex, bool AVisible, bool AUndo);
  // The visibility of every entry, for a drag over the eye column to hand back at its end.
  bool GetVisibleBackup(std::unique_ptr<Byte[]>& AList) const;
  // Sets the flagged entries (ACount flags, one per entry; another count is refused) to
  // AVisible; the undo record takes ABackup. Answers whether any entry was set.
  bool EventLayersVisible(bool AVisible, const bool* ATargetList, Integer ACount,
                          std::unique_ptr<Byte[]>& ABackup, bool AUndo);
  // Only the layer shows; refused while at most one entry (Ex: raster or text layer) shows and
  // the active one is visible.
  bool eventLayerVisOnly(Integer AIndex, bool AUndo);
  bool eventLayerVisOnlyEx(Integer AIndex, bool AUndo);
  // Shows or hides every entry; refused when nothing would change (a replayed stream older
  // than version 0x25 also refuses showing when all but one entry show).
  bool eventLayerVisAll(Integer AIndex, bool AVisible, bool AUndo);
  // Inverts every entry's visibility.
  void eventLayerVisFlip(Integer AIndex, bool AUndo);
  // False for the same opacity; a first-generation group head repaints its group.
  bool EventLayerTrans(Integer AIndex, Byte AAlpha, bool AUndo);
  // The opacity at once: no event, no undo, no repaint area.
  void SetLayerTrans(Integer AIndex, Byte AAlpha);
  bool eventLayerDither(Integer AIndex, bool AEnable, Byte ADither, bool AUndo);
  // A set switched into or out of pass-through repaints the run clipped onto it too.
  bool EventLayerMode(Integer AIndex, TLayerMode AMode, bool AUndo);

  // ---- Pasting images, text layers, rulers, selections (paperLayerPaste.cpp) ----
  // A layer of at least the paper's size (widened by the header's view position, or grown to
  // its image size with the extended-size flag) above the active layer, the image at its
  // top-left, then the header and name applied. False (nothing changed) when a side would pass
  // 32767.
  bool eventPasteNewLayer(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                          const std::string& AName, bool AUndo);
  // The first generation's: on top of the stack, made current without an activation.
  bool eventPasteNewLayerA(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                           const std::string& AName, bool AUndo);
  // Into a layer at its image's (0, 0), clipped to the layer (never grown); answers whether the
  // image reached the flow image.
  bool eventLayerPaste(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                       const SZlyHeader* AHeader, const std::string& AName, bool AUndo);
  bool eventLayerPasteA(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                        const SZlyHeader* AHeader, const std::string& AName, bool AUndo);
  // The same four pastes of a picture read through IPastedPicture, unrecorded and without undo
  // (replay puts a recorded picture into the layer straight from its stream).
  bool eventPasteNewLayer(TFlowImage* AFlow, IPastedPicture& APicture, const SZlyHeader* AHeader,
                          const std::string& AName);
  bool eventPasteNewLayerA(TFlowImage* AFlow, IPastedPicture& APicture, const SZlyHeader* AHeader,
                           const std::string& AName);
  bool eventLayerPaste(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                       const SZlyHeader* AHeader, const std::string& AName);
  bool eventLayerPasteA(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                        const SZlyHeader* AHeader, const std::string& AName);
  // A paper-sized text layer above the active one, described by the header and name (a layer
  // type other than raster reads as text), holding the text runs at the record's position and
  // box, drawn through eventDrawText and made active. The document takes the runs. False (no
  // layer) without a header or record, or when the layer cannot be added.
  bool eventPasteNewTextLayer(const SZlyHeader* AHeader, const std::string& AName,
                              const SBlkTextData* ATextData, std::unique_ptr<TFontList> ATextList,
                              bool AUndo);
  // Inserts a ruler (a handle the ruler list made) at the index, keeping its title, and makes
  // it active. The document takes the ruler: refused (an index outside 0..count, no ruler
  // list), it is freed and nothing is inserted.
  bool eventPasteNewRuler(Integer ARulerIdx, TUndoObject ARuler, bool AUndo);

  // ---- Rulers (paperRulers.cpp): forwarded to the ruler library's operations ----
  // Accessors: nil, -1 or 0 without a ruler there (or without the ruler library).
  TRulerData* getActiveRulerData() const;
  TRulerData* getRulerData(Integer AIndex) const;
  Integer getActiveRulerIndex() const;
  Integer getSelectRulerIndex() const;
  void setSelectRulerIndex(Integer AIndex);
  Integer getRulerCount() const;
  // A new document's rulers (parallel, radiant, circle from version 1, one-, two- and
  // three-point perspective; all hidden, the last active); and all of them deleted.
  void setInitialtRuler(Word ARulerVersion);
  void deleteInitialtRuler();
  // The recorded ruler operations (ARecord: record the event and push the undo step).
  bool eventRulerActivate(Integer AIndex, bool AVisible, bool ARecord);
  bool eventRulerMove(Integer ACurIndex, Integer ANewIndex, bool ARecord);
  bool eventRulerDuplicate(Integer AIndex, bool ARecord);
  bool eventRulerRemove(Integer AIndex, bool ARecord);
  bool eventRulerChangeName(Integer AIndex, const std::u16string& AName, bool ARecord);
  bool eventRulerChangeOption(Integer AIndex, TRulerData& ARuler, bool ARecord);
  bool eventRulerChangeDens(Integer AIndex, Byte AOpacity, bool ARecord);
  void eventRulerVisible(Integer AIndex, bool AVisible, bool ARecord);
  bool eventRulerAddFast(Integer AInsertIndex, const std::u16string& AName, Integer AKind,
                         Byte AOpacity, const TRect& ARect, bool ARecord);
  bool eventCreateOnePointPers(const TRect& ARect, bool ARecord);
  bool eventCreateTwoPointPers(const TRect& ARect, bool ARecord);
  bool eventCreateThreePointPers(const TRect& ARect, bool ARecord);
  bool eventCreateParallelRuler(bool ARecord);
  bool eventCreateRadiantRuler(const TRect& ARect, bool ARecord);
  bool eventCreateCircleRuler(const TRect& ARect, bool ARecord);
  bool eventPersMove(Integer ARulerIndex, Integer AVpIndex, Integer ACommand, TPointF APos,
                     bool ARecord);
  bool eventPersMoveFloor(Integer ARulerIndex, Integer ACommand, const TPointF* ACorners4,
                          bool ARecord);
  bool eventPersRot(Integer AIndex, TPerspectiveData& ARuler, Single AAngle, bool ARecord);
  bool eventPersChangeOption(Integer AIndex, TPerspectiveData& ARuler, bool ARecord);
  bool eventParallelRulerEdit(Integer AIndex, Single AAngle, bool ARecord);
  bool eventParallelChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity, Word ASpace,
                                 bool ARecord);
  bool eventParallelChangeSnapWay(Integer AIndex, Byte ASnapWay, bool ARecord);
  bool eventRadiantRulerMove(Integer AIndex, TPointF ACentre, bool ARecord);
  bool eventRadiantChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity, Word ASpace,
                                bool ARecord);
  bool eventCircleRulerEditMove(Integer AIndex, Integer ACommand, TPointF AVector, bool ARecord);
  bool eventCircleRulerEditOpt(Integer AIndex, Single AAngle, const sFSize& ARadius, bool ARecord);
  bool eventCircleRulerChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity,
                                    const sFSize& ARadius, bool ARecord);
  // A new saved selection at ADstIdx (0..count) holding a copy of the channel at the view
  // position with the title; it becomes current and the selection is shown and used. False
  // (nothing changed, nothing left recorded) for a nil channel, a negative index, or when the
  // event, the undo record or the insertion fails.
  bool eventPasteMask(Integer ADstIdx, const TChannel* ASrcCh, TPoint AViewPos,
                      const std::u16string& ATitle, bool AUndo);

  // ---- Layer sets (paperLayerSet.cpp); a set is named by its end entry's index ----
  // "レイヤーセット" followed by the count of sets made so far plus one.
  std::string getLayersetDefaultCaption() const;
  // An empty set with its begin entry at AIndex (0..count), made active; the layers clipped
  // above it now clip onto it.
  bool eventLayersetCreate(Integer AIndex, TLayerMode AMode, const std::string& ACaption,
                           bool AUndo);
  bool layersetCreateFromSelectedLayers(Integer AIndex, TLayerMode AMode,
                                        const std::string& ACaption);
  // The listed layers and sets (a list with an index out of range or twice is refused) moved
  // into a new set whose begin entry goes where AIndex stood; the active layer stays active.
  bool eventLayersetCreateFromSelectedLayers(Integer AIndex, TLayerMode AMode,
                                             const std::string& ACaption,
                                             const std::vector<Integer>& AIndexList, bool AUndo);
  bool eventLayersetDelete(Integer AIndex, bool AUndo);
  // Moves the whole set ending at ASrc to ADst (outside its own range).
  bool eventLayersetInsert(Integer ASrc, Integer ADst, bool AUndo);
  bool eventLayersetDuplicate(Integer AIndex, bool AChangeCaption, bool AUndo);
  // The set in one layer at its begin index; an index that is not a set answers whether it is
  // valid and changes nothing.
  bool eventLayersetMerge(Integer AIndex, Integer AVersion, bool AUndo);
  void eventLayersetExpand(Integer AIndex);
  Integer getLayersetNestLevel(Integer AIndex) const;
  bool CanMoveLayerset(Integer ADst, Integer ASrc) const;
  // Every selected layer may be dropped into the set at ADst (true for none selected).
  bool CanDropIntoLayerset(Integer ADst) const;
  bool CanDropIntoLayerset(Integer ADst, Integer ASrc) const;
  // After a document is read: pairs begin and end entries by nesting (an entry without a
  // partner stays unpaired) and gives each begin entry its end entry's attributes.
  void setLayerSetPair();

  // ---- Layer masks (paperLayerMask.cpp) ----
  bool EventLayerMaskCreate(Integer ALayerIndex, TLayerMaskCreateType AType, bool AUndo);
  bool EventLayerMaskCreateFromTransparency(Integer ALayerIndex, bool AUndo);
  // The saved selection AMaskIndex becomes the mask and is left empty in its place.
  bool EventLayerMaskCreateFromSelection(Integer ALayerIndex, Integer AMaskIndex,
                                         TLayerMaskCreateType AType, bool AUndo);
  bool EventLayerMaskDelete(Integer ALayerIndex, bool AUndo);
  // A raster layer replaced by a copy with the mask applied to its alpha.
  bool EventLayerMaskMerge(Integer ALayerIndex, bool AUndo);
  bool EventLayerMaskMove(Integer ALayerIndex, Integer ADX, Integer ADY, bool AMoveSelect,
                          bool AUndo);
  bool EventLayerMaskLink(Integer ALayerIndex, bool ALink, bool AUndo);
  bool EventLayerMaskEnable(Integer ALayerIndex, bool AEnable, bool AUndo);

  // ---- Clipping groups (paperClipping.cpp) ----
  // Toggles the layer's clipping; false only for an invalid index.
  bool eventLayerClipping(Integer idx, bool undo);
  // Releases the whole group idx belongs to.
  bool eventReleaseClippingGroup(Integer idx, bool undo);
  // The older bind of a group into its base (replay only) and the current one.
  bool eventBindClippingGroup(Integer idx, bool undo);
  bool eventBindClippingGroupEx(Integer AIndex, Integer AVersion, bool undo);

  // ---- Merging layers (paperLayerMerge.cpp) ----
  // Every visible layer replaced by one at index 0: versions up to 0x40000 and up to 0x90000
  // composite the older ways, later ones copy the merged image.
  bool eventAllVisibleLayerMerge(TFlowImage* AFlowImage, bool AFillCanvas, Integer AVersion,
                                 bool AUndo);
  bool canBindLayerAll(Integer& top, Integer tp, Integer ver) const;
  bool eventBindLayerAll(TFlowImage* flow, Integer tp, Integer ver, bool undo);
  bool CanLayerCombLower(Integer index);
  // Merge down: the older (written once the bind stands), replayed and current generations.
  bool EventLayerCombLower(TFlowImage* flow, Integer index, bool undo);
  bool eventLayerBindBelow(TFlowImage* flow, Integer idx, Integer ver, bool undo);
  bool eventLayerBindBelowEx(TFlowImage* AFlowImage, Integer AIndex, Integer ABindVersion,
                             bool AUndo);
  // Test seam: the next merge-down bind fails as if memory ran out.
  void setBindFaultOnce(bool AFail) { FBindFault = AFail; }

  // ---- Linked layers (paperLayerLink.cpp) ----
  bool isLinked(Integer idx) const;
  bool isLinked(Integer idx1, Integer idx2) const;
  bool LinkedWithSelectedLayers(Integer AIndex) const;
  void GetLinkIndexBackup(std::unique_ptr<Integer[]>& AList) const;
  // A layer linked to no other loses its link number.
  void optimizeLinkIndex();
  // Links the two layers, or unlinks them when they are linked.
  bool eventLayerLink(Integer primary, Integer secondary, bool undo);
  // One slot per layer: a grown copy for each moving layer that would uncover the paper, empty
  // for the others; nil when a copy cannot be made.
  std::unique_ptr<CLayerMngr::TLayerList> createLayerLinkMoveObj(Integer idx, const TPoint& ofs);
  // Puts the grown copies in (the slots take the layers they replace) and shifts the others.
  bool movelayerLinkObjList(Integer idx, const TPoint& ofs, CLayerMngr::TLayerList& list);
  bool eventLayerLinkMove(TFlowImage* flow, Integer idx, const TPoint& ofs, bool undo);
  bool eventLayerLinkSelectMove(TFlowImage* flow, Integer idx, Integer midx, const TPoint& ofs,
                                bool undo);

  // ---- The selected layers' transparency lock (paperLayerSelection.cpp) ----
  // More than one layer is selected.
  bool SelectedMultipleLayers() const { return FSelectedLayerIndexList.size() > 1; }
  // The index is listed.
  bool SelectedLayer(Integer AIndex) const;
  // Lists a valid index that is not listed and not a set begin entry; the edit mode becomes
  // emLayerImage.
  void selectLayer(Integer AIndex);
  // selectLayer for every index between the two, inclusive, in either order.
  void selectLayers(Integer ABeginIndex, Integer AEndIndex);
  // Unlists the index unless it is the active one.
  void deselectLayer(Integer AIndex);
  void deselectAllLayers();
  void deselectLayersExceptActive();
  // Every selected layer is clipped (true for none).
  bool SelectedLayersIsCliped() const;
  // Every selected layer is locked itself or through an enclosing set (true for none).
  bool SelectedLayersIsLocked() const;
  // Whether the selected layers may be dragged to the list position ADstIndex (position p lies
  // just below layer p).
  bool CanMoveSelectedLayers(Integer ADstIndex) const;
  // The opacity field's backup of every layer's opacity; restoring after the layer count
  // changed restores nothing. Either way the backup is dropped.
  void BackupAllLayersOpacity();
  void RestoreAllLayersOpacity();
  // Every selected layer is a raster layer (true for none).
  bool CanSelectedLayersMaskProtect() const;
  // The transparency lock of the first selected layer (false for none).
  bool SelectedLayersIsProtectedMask() const;
  // Locks (AValue > 0), unlocks (0) or toggles (< 0) the transparency of one layer (negative
  // AIndex: the active one), recorded and undoable with AUndo; the active stroke follows.
  bool eventLayerMaskProtected(Integer AIndex, Integer AValue, bool AUndo);

  // ---- One attribute of several layers (paperLayersAttribute.cpp) ----
  // The entries pass the selected layers. Each event method takes a list naming valid layers
  // once (else false, unchanged), changes the listed layers (transparency lock: raster ones
  // only), then with AUndo records the event and one undo step holding every layer's previous
  // value; false when that step cannot be pushed. Opacity and clipping set LastUpdateRect to
  // the changed layers (clipping: with what is clipped onto them).
  bool ChangeLayersOpacity(Byte AOpacity, bool AUndo);
  bool ProtectLayers(bool AProtect, bool AUndo);
  bool LockLayers(bool ALockState, bool AUndo);
  bool ChangeLayersClipping(bool AClipping, bool AUndo);
  bool EventMultipleLayersOpacity(const std::vector<Integer>& AIndexList, Byte AOpacity,
                                  bool AUndo);
  // The active stroke follows the active layer's transparency lock afterwards.
  bool EventMultipleLayersMaskProtect(const std::vector<Integer>& AIndexList, bool AProtect,
                                      bool AUndo);
  bool EventMultipleLayersLocked(const std::vector<Integer>& AIndexList, bool ALock, bool AUndo);
  bool EventMultipleLayersClipping(const std::vector<Integer>& AIndexList, bool AClipping,
                                   bool AUndo);
  // Every index valid and none twice.
  bool isLayerIndexListValid(const std::vector<Integer>& AIndexList) const;

  // ---- Several layers moved by one offset (paperLayersMove.cpp) ----
  // Whether a drag takes the layer (unlocked, not in a locked set, moving with a selected one;
  // never while a mask unlinked from the active layer is edited) or its layer mask along.
  bool CanDragMoveLayerImage(Integer ADstIndex) const;
  bool CanDragMoveLayerMask(Integer ADstIndex) const;
  // Every index a drag takes along, ascending.
  std::vector<Integer> dragMovedLayers() const;
  // The layers a drag takes along, or only the active layer's mask while an unlinked mask is
  // edited; AMoveMask moves the active selection along.
  bool MoveLayers(Integer ADX, Integer ADY, bool AMoveMask, bool AUndo);
  // Raster layers still covering the paper shift in place, others are replaced by grown copies
  // (linked masks made again at the offset, unlinked ones in place); text layers move their
  // text, text and set masks leaving the paper are made again. Refused (false, unchanged) for
  // an impossible list or when a copy cannot be made. With AUndo the undo step, then the event.
  bool EventMultipleLayersMove(TFlowImage* AFlowImage, const std::vector<Integer>& AIndexList,
                               Integer ADX, Integer ADY, bool AMoveMask, bool AUndo);

  // ---- The selected area of several layers moved (paperLayersMoveArea.cpp) ----
  // Layer index to the parts of it that move, ascending.
  using TMoveTargets = std::map<Integer, eMoveTarget>;
  // Every layer a drag takes along: raster ones by image and mask (mtBoth) or image alone, others
  // (and raster layers whose image stays) by their mask; then the current form.
  bool MoveLayersSelectedArea(Integer AMaskIndex, Integer ADX, Integer ADY, bool ACopy, bool AUndo);
  // The selected part of each listed layer cut out (kept with ACopy) and put down at the offset,
  // the selection AMaskIndex moving along; each changed layer is replaced by a new one (a text or
  // set mask exchanged through a placeholder). Every new layer is built before the first one is
  // replaced: a move that cannot be made leaves the document as it was (false). A replay
  // (AUndo clear) starts the mover itself; a live call uses the running one. With AUndo the
  // undo step, then the event (per-layer targets); the answer is the event's.
  bool EventMultipleLayersMoveSelectedArea(TFlowImage* AFlowImage, const TMoveTargets& AIndexList,
                                           Integer AMaskIndex, Integer ADX, Integer ADY, bool ACopy,
                                           bool AUndo);
  // The older recorded form: listed raster layers move their images only and lose their masks.
  bool EventMultipleLayersMoveSelectedArea(TFlowImage* AFlowImage,
                                           const std::vector<Integer>& AIndexList,
                                           Integer AMaskIndex, Integer ADX, Integer ADY, bool ACopy,
                                           bool AUndo);

  // ---- The move of the selected area as the window drives it (paperSelectArea.cpp) ----
  bool isMoveLayerSelectArea() const { return FSelectSplitter != nullptr; }
  ISelectMove* selectSplitter() const { return FSelectSplitter.get(); }
  // Starts a move of the active selection's area; false while one runs (the running one stays),
  // without a mover or when it cannot be made.
  bool startMoveLayerSelectArea(bool ACopy);
  // The drag in progress; the drag released (the active selection moves by it, unrecorded).
  // Nothing without a running move.
  void mouseHoldMoveLayerSelectArea(Integer AOffsetX, Integer AOffsetY);
  void mouseUpMoveLayerSelectArea(Integer AOffsetX, Integer AOffsetY);
  // Applies, records and ends the running move (false without one).
  bool endMoveLayerSelectArea();
  // Drops the running move unapplied: the selection goes back where the move began.
  void cancelMoveLayerSelectArea();
  // Whether the active selection covers anything that would move: a pixel of a raster layer
  // moving with the active one, or a layer mask that moves.
  bool hasOpaquePixelInSelectArea();
  // The older single-layer move of the selected area: every raster layer moving together with
  // ALayerIndex rebuilt without its mask, the selection AMaskIndex moved. Refused (unchanged)
  // for indices naming nothing or an area past the largest side.
  bool eventLayerMoveSelectArea(TFlowImage* AFlowImage, Integer ALayerIndex, Integer AMaskIndex,
                                Integer AOffsetX, Integer AOffsetY, bool ACopy, bool AUndo);

  // ---- Several layers mirrored or turned as one group (paperLayersFlip.cpp) ----
  // The layers a drag takes along, in a selection when the active one holds an image.
  bool FlipSelectedLayersHorizontally();
  bool FlipSelectedLayersVertically();
  // Every listed raster layer with content is rebuilt (grown where needed, without a mask)
  // with its content mirrored or turned about the group of all of them; other layers stay.
  // False (unchanged) when no listed raster layer has content or a new layer cannot be made.
  // With AUndo the event, then the undo step.
  bool EventMultipleLayersFlipHorizontally(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersFlipVertically(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersRotate90(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersRotate180(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersRotate270(const std::vector<Integer>& AIndexList, bool AUndo);
  // In a selection (negative: the active one): the selection mirrored within its used
  // rectangle, and the selected part of each listed layer with it, even with no layer content.
  bool EventMultipleLayersFlipHorizontally(const std::vector<Integer>& AIndexList,
                                           Integer AMaskIndex, bool AUndo);
  bool EventMultipleLayersFlipVertically(const std::vector<Integer>& AIndexList, Integer AMaskIndex,
                                         bool AUndo);
  // The older generation: the rebuilt layers keep only their title and blend mode.
  bool EventMultipleLayersFlipHorizontallyBefore5512(const std::vector<Integer>& AIndexList,
                                                     bool AUndo);
  bool EventMultipleLayersFlipVerticallyBefore5512(const std::vector<Integer>& AIndexList,
                                                   bool AUndo);
  bool EventMultipleLayersRotate90Before5512(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersRotate180Before5512(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersRotate270Before5512(const std::vector<Integer>& AIndexList, bool AUndo);
  bool EventMultipleLayersFlipHorizontallyBefore5512(const std::vector<Integer>& AIndexList,
                                                     Integer AMaskIndex, bool AUndo);
  bool EventMultipleLayersFlipVerticallyBefore5512(const std::vector<Integer>& AIndexList,
                                                   Integer AMaskIndex, bool AUndo);

  // ---- Several layers restacked, deleted, duplicated, pasted (paperLayersStructure.cpp) ----
  // A listed set end entry stands for its set. Every event method refuses (false, unchanged) a
  // list naming a missing layer, one twice or a set begin entry without its end; with AUndo it
  // records the event, then pushes one undo step, and answers that push.
  // With several selected layers the multi-layer command; else the active layer (or set) moves
  // to the gap ADstIndex (gap p lies just below layer p) or into the set ending at ADstIndex.
  bool InsertLayers(Integer ADstIndex);
  bool DropLayers(Integer ADstIndex);
  bool DeleteLayers();
  bool DuplicateLayers();
  // The listed layers move to the gap, in their order (a negative gap is the bottom).
  bool EventMultipleLayersInsert(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                 Integer ADstIndex, bool AUndo);
  // The listed layers above the set ending at ADstIndex go to its top, the others to its
  // bottom, in their order; refused when the set is listed or lies in a listed set.
  bool EventMultipleLayersDrop(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                               Integer ADstIndex, bool AUndo);
  // Refused when no layer would be left; the nearest layer left below the active one (else
  // above it) becomes active.
  bool EventMultipleLayersDelete(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                 bool AUndo);
  // Each listed layer (a set whole, paired anew) gets a copy just above it; the copies are
  // selected, the active layer's copy active. Refused past the list's limit.
  bool EventMultipleLayersDuplicate(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                    bool AUndo);
  // The layers (topmost first) go above the active one, the first on top and active, all
  // selected; a replay draws text layers again. The document takes the list (emptied, also
  // when refused): refused when empty, past the list's limit, holding another type or set
  // entries not paired with each other.
  bool EventPasteLayers(CLayerMngr::TLayerList& APasteLayerList, Integer ADstIndex, bool AUndo);

  // ---- Gradation ----
  void setGradation(TPoint AP0, TPoint AP1);
  void setGradation(TPointF AP0, TPointF AP1);
  void setGradationFX(TPoint AP0, TPoint AP1);
  void getGradationFX(TPoint& AP0, TPoint& AP1) const;
  SGradAttr getGradType() const;
  void setGradType(Integer AType, Integer AMap, Integer ARep, Integer ACount);
  void dispatchGradType(std::uint64_t AAttr);
  // The colour stops the next gradient fill takes outside a replay (the main window's current
  // gradient): the document keeps a packed copy, so that the set may drop the gradient.
  void setMainGradGroup(CColorSlotGroup& AGroup);
  void dispatchDefaultGradType();
  // The player's gradient colours while a replay plays, otherwise the group the document was
  // created with.
  CColorSlotGroup* getCurGradColorGroup() const;
  Cardinal calcGradColor(TPoint APos) const;

  // ---- New document, paper size, paper colour ----
  // Sides outside 1..10000 (paper) or 1..32767 (layer) are refused before anything changes.
  bool eventEditCreate(const std::string& AName, TFlowImage* AFlow, Integer AWidth, Integer AHeight,
                       Integer ADpi, bool ACanvasTransparent, bool ALayerTransparent);
  bool eventEditCreate(const std::string& AName, TFlowImage* AFlow, Integer APaperW,
                       Integer APaperH, Integer ALayerW, Integer ALayerH, Integer ADpi,
                       bool ACanvasTransparent, bool ALayerTransparent);
  // Sets the paper size in every part of the document and waits for the merge thread; false
  // (nothing changed) for a side outside 1..10000.
  bool changePaperSize(TFlowImage* AFlow, Integer AWidth, Integer AHeight);
  void changePaperColor(Cardinal AColor) { m_canvascolor = AColor; }
  bool EventEditPC(Cardinal AColor, bool AUndo);

  // ---- Compositing (mergedImages.cpp) ----
  void UpdateMergedImage(Integer ALevel, const sBox* ABox, TMTC* AClipBuffer, TMTC* ASetBuffer);
  // Composites each box of the list at the level (the document's own band buffers), as
  // UpdateMergedImage composites its bands: the turned view composites the parts of rows it
  // shows.
  void UpdateMergedStrips(Integer ALevel, const sBox* AStrips, Integer ACount);
  void UpdateMergedImages(const sBox* ABox);
  void makeMergedImage();
  void makeMergedImage(Integer ALevel);
  void UpdateVRAM(bool) { makeMergedImage(); }
  void FillMergeImage();
  void fillCanvasColor(TMTC* AImage, const sBox& ABox) const;
  // The current generation into any destination; with AEyedropper every buffer is 1 x 1 and
  // set composites are kept aside instead of in the set entries' images.
  bool MergeLayerEx(TMTC* ADst, Integer ALevel, TPoint ADstPos, sBox ABox, TMTC* AClipBuffer,
                    TMTC* ASetBuffer, bool AEyedropper);
  bool MergeLayerLevel(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer, TMTC* ASetBuffer);
  // Whether UpdateMergedImage may composite several bands at once on the band helpers
  // (document/compositeBands.h) as the document stands: no set keeps a composite of its own,
  // no transform or move of the selected area draws layers.
  bool CompositeBandsRunApart() const;
  // UpdateMergedImage's and UpdateMergedStrips' work: ACount bands, either AStrips or the rows
  // of ABox in bands of ARows.
  void compositeBands(Integer ALevel, const sBox& ABox, Integer ARows, const sBox* AStrips,
                      Integer ACount, TMTC* AClipBuffer, TMTC* ASetBuffer);
  // The older generation (mergedImagesOld.cpp).
  bool MergeLayerLevelOld(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer, TMTC* ASetBuffer);
  // The composite colour of paper pixel (x, y) at level 0, one pixel composited.
  Cardinal EyedropperPixel(Integer AX, Integer AY);
  void makePreviewImage(const sBox* ABox);

  // ---- Older layer groups (mergedImagesOld.cpp) ----
  Byte updtGrpLyrTbl(Integer AIndex, tblLyrGrpAttr& ATable) const;
  void ungroupAllLayers();

  // ---- Undo (paperUndo.cpp) ----
  // The document's manager holds every kind of step; without it (paint level kX1) each layer
  // keeps its own image steps. Pushes answer false when the step was not stored.
  CUndoMngrEx* getUndoMngr() const { return undoMngrEx.get(); }
  // Makes the document's manager (limits undoMax, undoMax, 32) and frees the layers' own
  // managers; false (and the per-layer undo) when it cannot be made.
  bool createUndoMngr();
  void freeUndoMngr() { undoMngrEx.reset(); }
  bool isUsingNewUndo() const { return undoMngrEx != nullptr; }
  bool isUndoEnable() const;
  bool CanLayerUndo(Integer AIndex) const;
  bool canLayerRedo(Integer AIndex) const;
  CLayerData* getLayerData(Integer AIndex) const { return getLayer(AIndex); }
  CLayerData* getActiveLayerData() const { return getLayer(ActiveLayer()); }
  bool UndoStock(Integer AIndex, udCmdName ACmd);
  bool undoStockPart(Integer AIndex, const sBox& ABox, udCmdName ACmd);
  bool undoStockPart(Integer AIndex, Integer AX, Integer AY, Integer AW, Integer AH,
                     udCmdName ACmd);
  bool undoStockMaskPart(Integer AIndex, const sBox& ABox, udCmdName ACmd);
  void orgUndoStock(Integer AIndex) { UndoStock(AIndex, udcnImageBox); }
  void orgUndoStockPart(Integer AIndex, Integer AX, Integer AY, Integer AW, Integer AH) {
    undoStockPart(AIndex, AX, AY, AW, AH, udcnImageBox);
  }
  bool pushUndo(Integer AIndex, udCmdName ACmd);
  bool pushUndo(CLayerData* ALayer, udCmdName ACmd);
  bool pushUndo(CLayerData* ALayer, const sBox& ABox, udCmdName ACmd);
  // Both values are pointer-wide (callers may pass the addresses of caption strings).
  bool pushUndo(CLayerData* ALayer, Int64 AValue1, Int64 AValue2, udCmdName ACmd);
  // A negative edit mode stands for the document's current one.
  bool pushUndo(TUndoObject AObject, udCmdName ACmd, Int64 AParam0, Int64 AParam1, Int64 AParam2,
                Int64 AParam3, TUndoObject AData, Integer AUndoEditMode = -1,
                Integer ARedoEditMode = -1);
  bool pushUndo(TUndoObject AObject, udCmdName ACmd, Int64 AParam0, Int64 AParam1, Int64 AParam2,
                Int64 AParam3, const sBox& AUpdateBox, TUndoObject AData,
                Integer AUndoEditMode = -1, Integer ARedoEditMode = -1);
  // Empties the redo list (both lists) and, while recording, the recorder's redo (undo) events.
  void disposeRedo();
  void disposeUndoAll();
  // Every layer discards its own steps; then disposeUndoAll.
  void EventEditUndoDispose();
  std::uint64_t UndoBufferSize(Integer AIndex) const;
  // Bytes held by the undo history: the document manager's records, else the layers' own.
  std::uint64_t calcUndoMemSize() const;
  // The estimate of the bytes in use: the merged images (17 bytes a pixel of the full-size
  // merged image, and a third of that for the smaller levels), the layers, the selection list
  // and the undo history; ALayer and AUndo receive the layer and undo parts. 64-bit, so that
  // large papers do not wrap.
  std::uint64_t UsedMemory(std::uint64_t& ALayer, std::uint64_t& AUndo) const;
  // Applies a changed undoMax to the recorder's ring and the manager's limits; false (limits
  // kept, warning shown) when the ring cannot be resized.
  bool dispatchUndoCount();
  // One undo (redo) step, kept in step with the recorder. AIndex receives the layer of the
  // step, ARect the changed rectangle, AUpdateType its update flags.
  bool eventLayerUndo(TFlowImage* AFlow, Integer& AIndex, TRect& ARect, udUpdateType& AUpdateType);
  bool eventLayerRedo(TFlowImage* AFlow, Integer& AIndex, TRect& ARect, udUpdateType& AUpdateType);
  // The per-layer undo step of first-generation replay.
  bool orgEventLayerUndo(TFlowImage* AFlow, Integer AIndex, const TRect& ARect);
  // After a canvas change: the flow image takes the paper size and layer AIndex again.
  void dispatchCanvasSize(TFlowImage* AFlow, Integer AIndex, bool ARepos = false);

  // ---- Paint levels and stroke managers (paperPaint.cpp) ----
  // Makes the missing stroke managers, switches to the settings' paint level, binds the older
  // managers to the active stroke, edits the layer image and marks the document ready; true
  // at once (nothing else done) when all managers exist. Answers whether all exist.
  bool startPaintMode();
  // Frees the managers; the document falls back to kX2 at most.
  void closePaintMode();
  // False (nothing changed) above maxPaintLevel or outside the levels; kX1 drops the
  // document's undo manager.
  bool switchPaintLevel(Integer ALevel);
  // A first-generation document becomes kX2: a new undo manager, every layer and the flow
  // image opaque, the paint mode started.
  void changePaintModeKX1toKX2();
  bool isPaintLevelkX1() const { return actPaintLevel == PAINT_LEVEL_kX1; }
  void dispatchStrokeMngr(bool AAct);
  void syncStroke();
  void setActiveObject();
  void resetStrokeManagers();
  CPenRender* getActivePenRender() const;
  CPenRender5* getActivePenRender5() const;
  void SetInfluenceOpaqueStroke4(bool AInfluence);
  IOlderStrokeMngr* getStrokeMngr() const { return strokeMngr; }
  IOlderStrokeMngr* getStrokeMngr4() const { return strokeMngr4.get(); }
  IOlderStrokeMngr* getStrokeMngr5() const { return strokeMngr5.get(); }

  // ---- Coordinate maps ----
  TLayerMode getStrokeLM(const TStroke* AStroke) const;
  void getLayerOfs(Integer AIndex, TPoint& APos) const;
  void LayerPosToPaperPos(Integer AIndex, sBox& ABox) const;
  void PaperPosToLayerPos(Integer AIndex, TPoint& APos) const;
  void PaperPosToLayerPos(Integer AIndex, Single& AX, Single& AY) const;
  void PaperPosToLayerMaskPos(Integer AIndex, TPoint& APos) const;

  // ---- Event player entry points ----
  bool CreateEventPlayer();
  eEvStartStat StartEventPlaying(const std::string& APath);
  void DestroyeventPlayer() { attachEventPlayer(nullptr); }

  // ---- Version-6 strokes (paperStroke.cpp) ----
  // APacket comes in paper coordinates and goes back in flow coordinates. With AUndo the
  // begin draws a new jitter seed and every step is recorded; the end pushes one undo record.
  void eventStrokeBegin6(TStroke* AStroke, TStrokePacket& APacket, bool AUndo);
  void eventStrokeAdd6(TStroke* AStroke, TStrokePacket& APacket, bool AUndo);
  // Writes the stroke into the layer (or its layer mask) and answers the changed paper box;
  // an end without a begun stroke changes nothing and answers an empty box.
  void eventStrokeEnd6(TStroke* AStroke, sBox& AUpdateBox, bool AUndo);
  // The paper box the last packet changed.
  void getLastUpdateBox(const TStroke* AStroke, sBox& ABox) const;
  void SetBrushParam(const TBrushParam& AParam);
  void SetBrushColor(sBGRA AColor, sBGRA ABGColor);
  TStrokeInterpolateMode SetInterpolateMode(TStrokeInterpolateMode AMode);
  bool isUsingAlphaPaint(const TStroke* AStroke) const;
  bool effectAlphaPaint(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  bool flowBltAlphaStd(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  // Strokes compose the flow over each packet's whole box (true) instead of where the
  // coverage changed (the default); the pixels are the same, the tests hold one to the other.
  void setPlainFlowUpdate(bool APlain) { FPlainFlowUpdate = APlain; }

  // ---- Older stroke generations (paperOlderStroke.cpp) ----
  // x, y in paper coordinates, p the pressure 0..1; with AUndo every step is recorded and the
  // end pushes one undo record. A move or end without a begun stroke changes nothing.
  void eventStrokeBegin4(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                         bool AUndo);
  void eventStrokeAdd4(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                       bool AUndo);
  void eventStrokeEnd4(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo);
  void Draw4(TFlowImage* AFlow, TStroke* AStroke);
  bool flowBltAlphaKX4(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  // The classic generations: kX1 (EventStrokeBegin, EventStrokeAdd, Draw: the stroke's dab
  // line) and kX2 (eventStrokeBegin2, EventStrokeAdd2, Draw2: small dabs by draw mode); both
  // end with EventStrokeEnd. The add methods answer the changed paper box when asked.
  void EventStrokeBegin(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                        bool AUndo);
  void EventStrokeAdd(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my, Single Press,
                      Integer handle, bool AUndo, sBox* AUpdateBox);
  void eventStrokeBegin2(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                         bool AUndo);
  void EventStrokeAdd2(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my, Single Press,
                       bool AUndo, sBox* AUpdateBox);
  void EventStrokeEnd(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo);
  void Draw(TFlowImage* AFlow, TStroke* AStroke);
  void Draw2(TFlowImage* AFlow, TStroke* AStroke);
  bool flowBltAlphaKX2(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  bool flowBltAlphaBlur2(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  // The seed fills' erase: the layer's box into the flow image, then the neutral colour of the
  // layer's blend mode painted by the flow channel's coverage, erasing alpha unless the stroke
  // protects it.
  bool flowBltAlphaEraseMask(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  // The direction state of the last kX2 segment and dab.
  bool lastDirW() const { return m_bDirW; }
  Integer lastDirWold() const { return m_bDirWold; }
  TPointF lastDabPos() const { return m_lastPos; }
  // Version-5 strokes; a point of pressure 0 (the pen-up) drains the smoother: it is fed
  // smoothing level + 1 times and LastUpdateRect becomes the union of those segments' boxes.
  void eventStrokeBegin5(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                         bool AUndo);
  void eventStrokeAdd5(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single p,
                       bool AUndo);
  void eventStrokeEnd5(TFlowImage* AFlow, TStroke* AStroke, sBox& ABox, bool AUndo);
  void Draw5(TFlowImage* AFlow, TStroke* AStroke);
  CStrokeMngr5* strokeEngine5() const;
  // The version-4 engine of the document; nil before the paint mode starts.
  CStrokeMngr* strokeEngine4() const;
  // The active saved selection; nil without one.
  CMaskData* getActiveMaskData() const;

  // ---- Selections: shapes, queries and previews (paperSelectShape.cpp, paperSelectQuery.cpp) ----
  // How a new shape combines with the active selection, from the keys held now: matNew without
  // a selection image; Shift adds; the subtract key (Alt, or Ctrl with UseOldShortCut)
  // subtracts; both intersect.
  eMaskAddType getMaskAddType() const;
  // The selection limits editing and its outline shows.
  void EnableSelection();
  // A rectangle, polygon or ellipse (layer-image coordinates of layer AIndex) combined with the
  // active selection by AMat. False, with nothing changed and nothing recorded, for an invalid
  // layer, a shape that fills nothing or a combination that cannot be made.
  bool eventSelectRect(TFlowImage* AFlow, Integer AIndex, TPointF AP0, TPointF AP1,
                       eMaskAddType AMat, bool AUndo);
  bool eventSelectPolygon(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints, Integer ACount,
                          eMaskAddType AMat, bool AAntiAlias, bool AUndo);
  bool eventSelectEllipse(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0,
                          TPointF AP1, eMaskAddType AMat, bool AAntiAlias, bool AUndo);
  // The current entry exists and holds an image (both forms).
  bool hasActiveMask() const;
  bool hasActiveMaskImage() const;
  // The active selection reaches outside the paper.
  bool isActiveMaskExtend() const;
  Integer getActiveMaskIndex() const;
  CMaskData* getMaskData(Integer AIndex) const;
  Integer getMaskCount() const;
  // The active selection's value at a paper point of reduction level ALevel; 0 without an
  // image, outside it or for a level that does not exist.
  Integer getViewMaskValue(TPoint APos, Integer ALevel) const;
  Integer getViewMaskValue(Integer AX, Integer AY, Integer ALevel) const;
  // The tool palette redraws one entry of its selection view (-1: the active one), or all.
  void updateSelectWindow(Integer AMaskIndex);
  void updateSelectWindowAll();
  void updateMaskPreview();
  // Every layer's and saved selection's reduced levels and preview, after a document was read.
  void UpdateAllPreview();

  // ---- Bucket fill and magic wand (paperFloodFill.cpp, paperSeedFill.cpp) ----
  // The sources a click is searched in, paper-sized and in paper coordinates, owned by the
  // caller: the merged view (ATarget) or the layer's pixels (a text layer's text at its box)
  // over 0x000000FF, and the layer mask over its default value (nil without a mask).
  std::unique_ptr<TMTC> makeViewImage2(Integer AIndex, bool ATarget) const;
  std::unique_ptr<TChannel> makeViewMask(Integer AIndex, bool ATarget) const;
  // The previous generation's source: the layer drawn at full opacity over transparency, or
  // every visible layer composited over the canvas colour (transparent unless shown).
  std::unique_ptr<TMTC> makeViewImage(Integer AIndex, bool ATarget) const;
  // The current bucket fill (AErase: erase) and magic wand of a click in layer-image
  // coordinates (changed in place to the recorded click). A negative target or limit takes
  // the settings' value; tolerances are kept to 0..255. False, with nothing changed, for a
  // click outside the source or on an unselected pixel (fill), no source, or a coverage
  // channel that cannot hold the source.
  bool eventFloodFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                      bool AErase, bool AUndo, Integer ATarget, Integer ALimit);
  bool eventMagicWand2(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                       bool AAntiAlias, bool AUndo, Integer ATarget, Integer ALimit);
  // The stroke's setters and the pen surface's plain ones, before a coverage fill is painted.
  void prepareFillSetters(TStroke* AStroke);
  // The apply steps: the flow alpha's coverage painted or erased (layer or layer mask), or
  // made the active selection; ATarget and ALimit are what the event records.
  bool __eventFloodFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                        bool AErase, bool AUndo, Integer ATarget, Integer ALimit);
  bool __eventMagicWand2(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                         bool AAntiAlias, bool AUndo, Integer ATarget, Integer ALimit);
  // The previous generation (seed fill engine): the coverage itself is recorded and the player
  // calls the apply steps with it decoded into the flow alpha. A queue overflow shows the
  // too-complex warning and changes nothing.
  bool eventSeedFill(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, bool AAntiAlias,
                     bool AErase, bool AUndo);
  bool eventMagicWand(TFlowImage* AFlow, Integer AIndex, TPoint& AClick, eMaskAddType AMat,
                      bool AAntiAlias, bool AUndo);
  bool __eventSeedFill_Old(TFlowImage* AFlow, Integer AIndex, TPoint AClick, bool AAntiAlias,
                           bool AErase, bool AUndo);
  bool __eventSeedFillEx(TFlowImage* AFlow, Integer AIndex, TPoint AClick, TPoint AOffset,
                         sSize ASize, bool AAntiAlias, bool AErase, bool AUndo);
  bool __eventMagicWand_Old(TFlowImage* AFlow, Integer AIndex, TPoint AClick, eMaskAddType AMat,
                            bool AAntiAlias, bool AUndo);
  bool __eventMagicWandEx(TFlowImage* AFlow, Integer AIndex, TPoint AClick, TPoint AOffset,
                          sSize ASize, eMaskAddType AMat, bool AAntiAlias, bool AUndo);

  // ---- The selection list (paperSelectList.cpp) ----
  // Flag words: the outline's visibility in the low word, the limit on editing in the high.
  bool eventMaskVisible(bool AShow, bool AUndo);
  bool eventMaskEnable(bool AEnable, bool AUndo);
  // Moves the active selection by the offset on the paper.
  bool eventMoveActiveMask(TPoint AOffset, bool AUndo);
  bool eventSelectAll(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventSelectDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventSelectInvert(TFlowImage* AFlow, Integer AIndex, bool AUndo);
  bool eventSelectActivate(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  bool eventSelectName(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                       const std::u16string& AName, bool AUndo);
  bool eventSelectInsert(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  bool eventSelectRemove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  bool eventSelectDuplicate(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  bool eventSelectCutOutside(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  bool eventSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskDst, Integer AMaskSrc,
                       bool AUndo);
  bool eventSelectBind(TFlowImage* AFlow, Integer AIndex, Integer ADst, Integer ASrc,
                       eMaskAddType AMat, bool AUndo);

  // ---- Selections from layers, sets and layer masks (paperSelectFromLayer.cpp) ----
  // A new entry right after AMaskIndex (-1: the active one), made active: from the layer's
  // transparency (mlcMask) or density (mlcValue), the united alpha of a set's members (AIndex
  // its end entry; clipped members do not count) or the layer mask. Only matNew is taken.
  bool eventSelectFromLayer(TFlowImage* AFlowImage, Integer ALayerIndex, Integer AMaskIndex,
                            eMaskLayerConv AConvertType, eMaskAddType AAddType, bool AUndo);
  bool eventSelectFromLayerBefore5507(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                      eMaskLayerConv AConv, eMaskAddType AAdd, bool AUndo);
  bool eventSelectFromLayerset(TFlowImage* AFlowImage, Integer AIndex, Integer AMaskIndex,
                               bool AUndo);
  bool eventSelectFromLayersetBefore5504(TFlowImage* AFlowImage, Integer AIndex, Integer AMaskIndex,
                                         bool AUndo);
  bool eventSelectFromLayerMask(Integer ALayerIndex, Integer AMaskIndex, eMaskAddType AAddType,
                                bool AUndo);

  // ---- Growing and shrinking (paperSelectGrow.cpp) ----
  // By one pixel (AGrow: the 3 x 3 maximum, else minimum; the second generation widens the
  // image where the selection touches its edge), and by 1..65535 pixels over an octagon.
  // LastUpdateRect: the used rectangles before and after, joined.
  bool eventSelectInflate(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AGrow,
                          bool AUndo);
  bool eventSelectInflate2(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AGrow,
                           bool AUndo);
  bool eventSelectExpand(Integer AMaskIndex, Integer AExpandCount, Integer AShape, bool AUndo);
  bool eventSelectContract(Integer AMaskIndex, Integer AContractCount, Integer AShape, bool AUndo);

  // ---- Splitting and cutting with the selection, text selections (paperSelectSplit.cpp) ----
  bool canSplitLayerWithMask() const;
  // The selected part of the layer as a new layer above it (made active); unless ACopy it is
  // cut out of the source by mode AVer (0 or 1). Refused while the list is full; a failure
  // leaves the document as it was.
  bool eventSelectSplitLayer(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, Integer AVer,
                             bool ACopy, bool AUndo);
  // The selected part cut out of the layer (mode 0).
  bool eventEditCutLayer(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex, bool AUndo);
  // The coverage in the flow's alpha channel combined with the active selection by the keys
  // (a replay: as new); the channel is left empty.
  bool eventSelectText(TFlowImage* AFlow, Integer AIndex, const sBox* ABox, bool AUndo);

  // ---- CUndoPaper ----
  CUndoRulerList* undoRulerList() override;
  TUndoObject replaceRulerList(TUndoObject ARulers) override;
  Cardinal canvasColor() const override { return m_canvascolor; }
  void setCanvasColor(Cardinal AColor) override { m_canvascolor = AColor; }
  bool selectionVisible() const override { return bVisMask; }
  bool selectionEnabled() const override { return bEnbMask; }
  void setSelectionVisible(bool AValue) override { bVisMask = AValue; }
  void setSelectionEnabled(bool AValue) override { bEnbMask = AValue; }
  sSize paperSize() const override { return m_paperSize; }
  CMaskMngr* undoMaskMngr() override;

 private:
  friend class TMergeWalkBase;
  friend class TMergeWalk;
  friend class TMergeWalkOld;

  // The figure commands' end: the box written back to the layer (or mask), its levels and
  // preview redrawn, LastUpdateRect on the paper.
  void figureFillDone(TFlowImage* AFlow, Integer AIndex, const sBox& ABox, bool AMask);
  bool polygonCommand(TFlowImage* AFlow, Integer AIndex, const TPointF* APoints, Integer ACount,
                      bool AAntiAlias, bool AFillWithAlpha, bool AUndo, bool AMask);
  bool ellipseCommand(TFlowImage* AFlow, Integer AIndex, Integer AVersion, TPointF AP0, TPointF AP1,
                      bool AAntiAlias, bool AFillWithAlpha, bool AUndo, bool AMask);
  bool pushUndoPaperColor(Cardinal AColor);
  bool updateFlowBox(TFlowImage* AFlow, TStroke* AStroke, const sBox& ABox);
  void updateFlowAfterPacket(TStroke* AStroke);
  // updateFlowBox of an image stroke through TFlowImage::composeCoverageChanges; false where
  // that does not apply (nothing is changed then).
  bool updateFlowChanges(TStroke* AStroke, const sBox& ABox);
  // The older generations' share of isUsingAlphaPaint and getLastUpdateBox (the box before
  // the edit mode's shift).
  bool isUsingAlphaPaintOlder(const TStroke* AStroke) const;
  bool getLastUpdateBoxOlder(const TStroke* AStroke, sBox& ABox) const;
  // The stroke's setters and the flow composition's chosen, the direction state reset and the
  // stroke marked begun.
  void prepareOlderStroke(TStroke* AStroke);
  void addClassicPoint(TFlowImage* AFlow, TStroke* AStroke, Single mx, Single my, Single Press,
                       bool AUndo, sBox* AUpdateBox, bool ASecond);
  void drawClassicDab(TFlowImage* AFlow, TStroke* AStroke, Single x, Single y, Single a, Single r);
  void drawClassicWaterColour(TMTC* img, TStroke* AStroke, Single x, Single y, Single a, Single r);
  // Writes the whole-stroke box of an older-generation stroke into the layer or its mask.
  void endOlderStroke(TFlowImage* AFlow, TStroke* AStroke, const sBox& AAllBox, sBox& ABox,
                      bool AUndo);
  bool undoRedoStep(bool ARedo, TFlowImage* AFlow, Integer& AIndex, TRect& ARect,
                    udUpdateType& AUpdateType);
  bool paperSideOk(Integer AW, Integer AH) const;
  Integer inheritedGroupLevel(Integer AIndex) const;
  // Where the short add commands insert.
  Integer layerAddIndex() const;
  Integer addLayerCommon(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                         Integer ATrans, bool AVisible, bool AUndo);
  void pushAddLayerUndo(udCmdName ACmd, Integer AIndex, Integer AUndoEditMode,
                        Integer ARedoEditMode);
  // Joins the rectangles of the entries clipped onto the layer (a set by its end entry).
  void widenByClipMembers(Integer AIndex, sRect& ARect, bool& AFound);
  // The layer's used rectangle, empty without one.
  sRect usedRect(Integer AIndex);
  bool layerVisOnly(Integer AIndex, bool AUndo, bool AEx);
  std::unique_ptr<CLayerData> makeMovedLayer(CLayerData* ALayer, Integer AState, Integer ADX,
                                             Integer ADY) const;
  void widenByMoveRect(Integer AIndex, sRect& ARect, bool& AFound);
  // Grows the flow image to the largest layer (with AGrow), binds it and reads the layer in.
  void bindMovedFlow(TFlowImage* AFlow, Integer AIndex, bool AGrow);

  // The replacing one-layer commands after their new layer is built.
  struct SLayerReplaceEvent {
    bool withParams = false;
    Byte code = 0;
    Cardinal param0 = 0, param1 = 0;
    bool rebuildLevels = false;
  };
  bool putReplacedLayer(TFlowImage* AFlow, Integer AIndex, std::unique_ptr<CLayerData> ALayer,
                        const SLayerReplaceEvent& AEvent, bool AUndo);
  void beginLayerReplace(Integer AIndex);
  bool turnLayer90(CLayerData* ALayer, bool ARight, bool ARotAll, sSize APaper);
  bool turnSelection90(CMaskData* AMask, bool ARight, sSize APaper);
  bool rotateWithRulers(TFlowImage* AFlow, bool ARight, bool ARotAll, bool AUndo);
  bool cropCanvas(TFlowImage* AFlow, Integer AIdx, const sBox& ABox, bool AUndo, Integer AVer,
                  bool AWithRulers);
  bool resizeCanvas(TFlowImage* AFlow, Integer AW, Integer AH, pgType APlace, Integer AVer,
                    bool AUndo, bool AWithRulers);
  bool rescaleLayerImage(CLayerData* ALayer, sSize ASize, Integer AQuality, bool ASecond);
  void doResolutionGen(TFlowImage* AFlow, sSize ASize, Integer AQuality, Integer AGen,
                       bool AResizeTextOpt);
  bool changeResolution(TFlowImage* AFlow, Integer AW, Integer AH, Integer AVer, Integer AGen,
                        bool AResizeTextOpt, bool AUndo);
  // The memory question of an edit that cannot keep its undo step; true for OK.
  bool askUndoImpossible() const;
  bool pastedLayerSize(sSize AImage, const SZlyHeader* AHeader, sSize& ASize) const;
  // A visible opaque LM_STD layer of the size at the index, captioned by default, showing the
  // paper from its top-left; its index or -1.
  Integer addPastedLayer(Integer AIndex, sSize ASize);
  // The box of the picture put into the layer at (0, 0), clipped to the flow image; ABands
  // (nil allowed) is told of the rows put.
  bool putPastedPicture(TFlowImage& AFlow, Integer AIndex, IPastedPicture& APicture, sBox ABox,
                        IPastedBands* ABands);
  // The new layer with the picture put in. With AFlowLoaded (set false beforehand) a given flow
  // image large enough for the layer takes it as it goes in, and *AFlowLoaded tells so: its
  // activation then only binds it.
  Integer pasteNewLayer(TFlowImage* AFlow, IPastedPicture& APicture, const SZlyHeader* AHeader,
                        const std::string& AName, bool ATop, bool* AFlowLoaded);
  // The pastes; ARecord (the picture as a flat image) is recorded with an undo step, nil for
  // neither.
  bool pasteAsNewLayer(TFlowImage* AFlow, IPastedPicture& APicture, const TMTC* ARecord,
                       const SZlyHeader* AHeader, const std::string& AName);
  bool pasteAsTopLayer(TFlowImage* AFlow, IPastedPicture& APicture, const TMTC* ARecord,
                       const SZlyHeader* AHeader, const std::string& AName);
  bool pasteIntoLayer(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                      const TMTC* ARecord, const SZlyHeader* AHeader, const std::string& AName,
                      Byte ACode);
  bool flowRuleApplies(Integer AIndex) const;
  // Takes back the event just written for a command that then failed.
  void withdrawLastEvent();
  // An index of the first generation's rectangle and polygon commands (0..23, a layer image).
  bool legacyRectTarget(Integer AIndex) const;
  void legacyRectCommand(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY, Integer AW,
                         Integer AH, const Cardinal* AColor);
  void legacyPolyCommand(TFlowImage* AFlow, Integer AIndex, TSelectMng* ASelect,
                         const TPoint* APoints, Integer ACount, const Cardinal* AColor);
  // The begin index of the set whose end entry is at AEnd, -1 when it is no end entry or has no
  // begin entry below it.
  Integer setBeginIndex(Integer AEnd) const;
  // Joins the rectangles of the clipped run above AIndex: up to the enclosing set's end or the
  // first unclipped entry, a set taken whole.
  void widenByClippedRun(Integer AIndex, sRect& ARect, bool& AFound);
  // Takes the newest undo record back after its command failed; what it held stays with the
  // caller.
  void popUndoKeepingObjects();
  // The layer's rectangle for the mask commands: used pixels, a text box, a set's area; empty
  // for a begin entry.
  sRect maskCommandRect(Integer AIndex);
  // A new mask's undo record and event (AEvent with the index and type); the edit mode becomes
  // emLayerMask. False (record popped, edit mode back) when either cannot be written.
  bool recordNewMask(Integer AIndex, const sRect& ARect,
                     bool (IPaperRecorder::*AEvent)(Integer, Byte), Byte AType);
  // The older merge-downs' bind of the layer at AIndex into the one below with their record
  // (parameters AIndex, AIndex - 1, the upper id, AParam3) and, once the bind stands, their
  // event (given AParam3); false with the stack unchanged when the bind fails.
  bool bindDownOlder(Integer AIndex, Cardinal AVersion, Int64 AParam3, bool AUndo,
                     void (*AEvent)(IPaperRecorder&, Integer, Int64));
  // Selection helpers.
  bool inflateSelection(Integer AIndex, Integer AMaskIndex, bool AGrow, bool ASecond, bool AUndo);
  bool growSelectionBy(Integer AMaskIndex, Integer ACount, Integer AShape, bool AGrow, bool AUndo);
  bool selectFromLayer(Integer ALayerIndex, Integer AMaskIndex, eMaskLayerConv AConv,
                       eMaskAddType AAdd, bool AOld, bool AUndo);
  bool selectFromLayerset(Integer AIndex, Integer AMaskIndex, bool AOld, bool AUndo);
  bool insertSelectionFrom(PMaskData AEntry, Integer ALayer, Integer AUndoLayer, Integer ATarget,
                           Integer AD0, Integer ACode, bool AUndo);
  sRect selectionOnLayer(Integer AIndex, const CMaskData* AMask);

  // ---- Fields, in declared order ----
  // Destroyed last: the raster buffers the document kept for reuse go back to the system.
  BufferMemoryReleaser FBufferMemoryReleaser;
  std::string m_filename;
  ePaintLevel maxPaintLevel = PAINT_LEVEL_kX6;
  ePaintLevel actPaintLevel = PAINT_LEVEL_kX6;
  IPaperOwner* m_ownerDW = nullptr;
  const IPaintWindow* FPaintWindow = nullptr;
  TXorShift FStrokeSeeds;
  const IPaperSettings* FSettings;
  bool bVisCanvasCol = true;
  bool bVisBGPat = false;
  Cardinal m_canvascolor = 0xFFFFFF;
  TPaperMode m_paperMode = PM_NORMAL;
  Integer m_paperDPI = 0;
  sSize m_paperSize;
  bool bVisMask = false;
  bool bEnbMask = false;
  bool m_lockedMode = false;
  bool m_ready = false;
  std::unique_ptr<TPaperGradation> m_grad;
  // The gradient colours outside a replay (the main window's current gradient).
  CColorSlotGroup* FMainGradGroup = nullptr;
  std::unique_ptr<CColorSlotGroup> FOwnGradGroup;
  std::array<std::unique_ptr<TTC>, kMergedLevels> FMergedImageList;
  std::unique_ptr<TFlowImage> FFlowImage;
  TSelectTransform* FFreeTransformer = nullptr;  // owned through the transform library
  std::unique_ptr<ICustomTextEditor> FCustomTextEditor;
  bool FHasCustomTextEditor = false;
  bool FUseFlowImage = false;
  bool FMergeFlowImageLast = false;
  sRect FLastUpdateRect;
  std::unique_ptr<TMTC> m_preview;
  std::unique_ptr<CLayerMngr> layerMngr;
  // Named apart from the maskMngr() the mask records read.
  std::unique_ptr<CMaskMngr> FMaskMngr;
  std::unique_ptr<CUndoMngrEx> undoMngrEx;
  std::vector<Integer> FSelectedLayerIndexList;
  // The attribute commands' common body (AAttribute a row of their table) and its helpers.
  bool EventMultipleLayersAttribute(Integer AAttribute, const std::vector<Integer>& AIndexList,
                                    Byte AValue, bool AUndo);
  // LastUpdateRect becomes the layer's rectangle (the first found) or is widened by it.
  void widenUpdateRect(Integer AIndex, bool& AFound);
  // ... by the layer and every entry clipped onto it.
  void widenClipUpdateRect(Integer AIndex, bool& AFound);
  void syncStrokeMaskProtection();
  // The common body of the flips and turns (ATurn a row of their table) and of the flips in
  // a selection; the group rectangle and each listed raster layer's own (empty: no part).
  bool EventMultipleLayersTurn(Integer ATurn, const std::vector<Integer>& AIndexList, bool AOlder,
                               bool AUndo);
  bool EventMultipleLayersFlipInSelection(bool AVertical, const std::vector<Integer>& AIndexList,
                                          Integer AMaskIndex, bool AOlder, bool AUndo);
  bool gatherTurnGroup(const std::vector<Integer>& AIndexList, std::vector<sRect>& AOwn,
                       sRect& AGroup);
  // A raster layer for the old one's content at AArea: its image area widened by AArea, with
  // all attributes or only the title.
  std::unique_ptr<CLayerData> makeTurnedLayer(CLayerData* AOld, const sRect& AArea,
                                              bool AKeepAttributes) const;
  // The copies and mask holders a move of the listed layers needs, in their slots; false when
  // one cannot be made.
  bool prepareLayersMove(const std::vector<Byte>& AListed, Integer ADX, Integer ADY,
                         CLayerMngr::TLayerList& ASlots);
  // isLayerIndexListValid, and every listed set begin entry with its end listed.
  bool isLayerRunListValid(const std::vector<Integer>& AIndexList) const;
  bool isPastedLayerListValid(const CLayerMngr::TLayerList& AList) const;
  // Pops the entry (a set end entry with its whole set, top first) onto ATaken; answers the
  // lowest index taken.
  Integer takeLayerRun(Integer AIndex, CLayerMngr::TLayerList& ATaken);
  std::vector<CLayerData*> selectedLayerObjects() const;
  // Renumbers, activates AActive (nil: the active index) and selects the others again.
  void activateAndReselect(TFlowImage* AFlow, const CLayerData* AActive,
                           const std::vector<CLayerData*>& ASelected);
  // The event, then the undo step holding the former order of unique ids.
  bool pushLayersOrderUndo(Byte ACode, Integer ADstIndex, const std::vector<Integer>& AIndexList,
                           Integer AActive, std::unique_ptr<std::vector<Integer>> AOrder);
  // The common body of the moves of the selected area: AKeepMasks false for the older forms,
  // ASingleLayer the layer of the single-layer form (else -1).
  bool moveSelectedArea(const TMoveTargets& ATargets, Integer AMaskIndex, TPoint AOffset,
                        bool ACopy, bool AKeepMasks, bool AUndo, Integer ASingleLayer = -1);
  // A running mover for the active selection (started now unless one runs) at the offset.
  bool startMoverAt(bool ACopy, TPoint AOffset);
  // Ends the selected-area mover between two walks of the merge thread.
  void dropSelectSplitter();
  std::unique_ptr<ISelectMove> FSelectSplitter;
  std::unique_ptr<TSelectMng> m_select;
  std::unique_ptr<IPaperRecorder> eventRecorder;
  std::unique_ptr<IPaperPlayer> eventPlayer;
  std::unique_ptr<TStrokeManager> strokeMngr6;
  std::unique_ptr<IOlderStrokeMngr> strokeMngr4;
  std::unique_ptr<IOlderStrokeMngr> strokeMngr5;
  IOlderStrokeMngr* strokeMngr = nullptr;
  // A version-6 stroke has begun and not ended.
  bool FStroking6 = false;
  // The running version-6 stroke composes where its coverage changed; cleared for the rest of
  // the stroke at its first packet that cannot.
  bool FTrackFlow = false;
  bool FPlainFlowUpdate = false;
  // A stroke of an older generation has begun and not ended.
  bool FStrokingOlder = false;
  // The selection a version-5 stroke's water colour samples through.
  std::shared_ptr<IPaintSelection> FOlderSelection;
  std::unique_ptr<IRulerList> FRulerMngr;
  std::atomic<bool> FStopMergeFlag{false};
  std::shared_ptr<TThreadEvent> FThreadUpdateEvent;
  Cardinal FLayerBindVersion = 0;
  bool FNowUndoOrRedo = false;
  bool FIsModified = false;
  TMergeLayerFunction FMergeLayerFunction = nullptr;
  std::vector<Integer> FTemporaryOpacityList;
  TEditMode FEditMode = emLayerImage;
  Integer FRotateFaultAt = -1;
  bool FBindFault = false;
  TStroke* FActiveStroke = nullptr;
  bool m_bDirW = false;
  Integer m_bDirWold = -1;
  TPointF m_lastPos;
  std::array<std::unique_ptr<TMTC>, kMergedLevels> FTmpMergeImageList;
  std::array<std::unique_ptr<TMTC>, kMergedLevels> FTmpClippingImageList;
  std::map<Integer, std::unique_ptr<TMTC>> FEyedropperMergeBuffer;
  std::unique_ptr<TMTC> FEyedropperClippingBuffer;
  mutable std::recursive_mutex FCompositeLock;
};

}  // namespace vg
