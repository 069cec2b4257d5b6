// The services a document reaches above its own library: the preferences it reads, the drawing
// window that owns it, the event recorder and player, and the ruler list. Each is a small
// interface that a higher library implements (the application profile, the drawing window, the
// event recorder, the ruler list); the document only calls them.
//
// The recorder and the ruler list are made through the start-up hook table
// (platform::Hooks::createPaperRecorder, createRulerList), which the higher libraries fill in.
// Until they do, the document makes the defaults below: a recorder that records nothing and an
// empty ruler list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/modedef.h"
#include "core/types.h"
#include "document/undoObject.h"

namespace vg {

class TPaper;
class TStroke;
class CLayerData;
class CPenRender;
class CPenRender5;
class CColorSlotGroup;
class IOlderStrokeMngr;
class TMTC;
class TChannel;
class TFontList;
struct SZlyHeader;
struct SBlkTextData;
struct TLayerOptionValue;
struct sFltObj2;
struct sFltObj4;
struct sFltObj6;
struct sFltObjComplex;
struct SFltFloor;
struct SColorMask;
struct SPicCol;
struct sFSize;

// The result of starting an event-file playback.
enum eEvStartStat : Byte {
  ersOK,
  ersErrOther,
  ersErrFile,
  ersErrQuery,
  ersErrVersion,
  ersErrProtected,
  ersErrHasImage,
};

// Preferences the document reads.
class IPaperSettings {
 public:
  virtual ~IPaperSettings() = default;
  // The undo count the user chose.
  virtual Integer undoMax() const = 0;
  // Window captions show the full path of the file.
  virtual bool titleFullpath() const = 0;
  // The paint level new paint modes start at.
  virtual ePaintLevel paintLevel() const { return PAINT_LEVEL_kX6; }
  // Ctrl, not Alt, is the key that subtracts from a selection.
  virtual bool UseOldShortCut() const { return false; }
  // The bucket fill's and the magic wand's tolerance and source (0 the layer, 1 the visible
  // image), as the profile holds them (the commands keep tolerances to 0..255).
  virtual Integer fillLimit() const { return 60; }
  virtual Integer fillTarget() const { return 0; }
  virtual Integer wandLimit() const { return 60; }
  virtual Integer wandTarget() const { return 0; }
};

// The settings in force when no profile is installed: undoMax 30, file names without folders.
const IPaperSettings& defaultPaperSettings();

// The drawing window that owns a document, as far as the document looks at it.
class IPaperOwner {
 public:
  virtual ~IPaperOwner() = default;
  // The window is playing back an event file.
  virtual bool isEventPlaying() const = 0;
  // The kind of the event file being played.
  virtual eEventType eventType() const = 0;
  // The stroke of a legacy replay.
  virtual TStroke* eventStroke() const = 0;
  // The tool palette's stroke, which the user draws with.
  virtual TStroke* toolStroke() const = 0;
  // The tool palette's pen renderers of the older engines (nil until they exist).
  virtual CPenRender* penRender() const { return nullptr; }
  virtual CPenRender5* penRender5() const { return nullptr; }
  // The tool palette redraws its view of the saved selections: one entry (-1 the active one)
  // or, for kAllMaskViewEntries, all of them.
  virtual void updateMaskView(Integer /*AIndex*/) {}
};
inline constexpr Integer kAllMaskViewEntries = -2;

// The event recorder as the document calls it. Every method writes one event.
class IPaperRecorder {
 public:
  virtual ~IPaperRecorder() = default;
  // Opens the stream: the stroke whose state the status packets follow, and the depths of the
  // ring of event starts kept in step with undo and redo.
  virtual bool startRecording(TStroke* AStroke, Integer AUndoDepth, Integer ARedoDepth) = 0;
  // The basic status, the information packets and the begin-of-record packet.
  virtual void pushEventBegin() = 0;
  virtual void pushEventCreatePaperEx(Integer APaperW, Integer APaperH, Integer ALayerW,
                                      Integer ALayerH, Integer ADpi, bool ACanvasTransparent,
                                      bool ALayerTransparent, Word ARulerVersion) = 0;
  virtual void pushEventPaperColor(Cardinal AColor) = 0;
  virtual void pushEventLayerTrans(Integer AIndex, Byte AAlpha) = 0;
  // The layer at AIndex and its members went one group level in (AIn) or out: ACount layers,
  // each with its level before (ABefore) and after (AAfter) the change.
  virtual void pushEventGroupIn(Integer AIndex, bool AIn, Integer ACount, const Byte* ABefore,
                                const Byte* AAfter) = 0;
  // Group commands (codes 8, 11, 12, 13, 16): the index and three values, d0 16-bit.
  virtual bool pushEventGroupData2(Byte /*code*/, Integer /*idx*/, Word /*d0*/, Cardinal /*d1*/,
                                   Cardinal /*d2*/) {
    return true;
  }
  // A group moved by an offset (9), with saved selection midx (10).
  virtual bool pushEventGroupMovePos(Byte /*code*/, Integer /*idx*/, Integer /*midx*/,
                                     TPoint /*ofs*/, Cardinal /*d0*/, Cardinal /*d1*/) {
    return true;
  }
  virtual void pushEventLayerMaskProtected(Integer, bool) {}
  // A command on several layers (codes 112 to 150 but the moves and the paste): the destination
  // or the active layer, the listed layers and the command's value.
  virtual bool pushEventLayersCmd(Byte /*code*/, Integer /*dst*/,
                                  const std::vector<Integer>& /*list*/, Integer /*data*/) {
    return true;
  }
  // Layers moved by an offset (128, with the selection 129): the list, the offset, the active
  // layer, the active selection and whether it moved along.
  virtual bool pushEventLayersMove(Byte /*code*/, const std::vector<Integer>& /*list*/,
                                   TPoint /*ofs*/, Integer /*active*/, Integer /*mask*/,
                                   bool /*moveMask*/) {
    return true;
  }
  // The selected area of several layers moved (130: the listed layers' images; 151: a target
  // per listed layer, eMoveTarget bytes beside the list), the offset, the active layer, the
  // selection and whether the source stays.
  virtual bool pushEventLayersMoveSelectedArea(Byte /*code*/, const std::vector<Integer>& /*list*/,
                                               const std::vector<Byte>& /*targets*/, TPoint /*ofs*/,
                                               Integer /*active*/, Integer /*mask*/,
                                               bool /*copy*/) {
    return true;
  }
  // The older move of the selected area of one layer and those moving with it (96).
  virtual bool pushEventLayerMoveSelectArea(Integer /*idx*/, Integer /*midx*/, TPoint /*ofs*/,
                                            bool /*copy*/) {
    return true;
  }
  // Layers pasted above the active one (code 119): the target, the layers (topmost first).
  virtual bool pushEventPasteLayers(Integer /*dst*/, const std::vector<CLayerData*>& /*layers*/,
                                    Integer /*data*/) {
    return true;
  }
  // A command on one layer (or between two): AIndex0, AIndex1 and the command's code.
  virtual void pushEventLayerCmd(Integer /*AIndex0*/, Integer /*AIndex1*/, Integer /*ACode*/) {}
  // A fill of a layer or its mask: the layer, a colour or value, two corners in the target's
  // coordinates and the code; the second form adds the anti-alias and fill-with-alpha flags.
  virtual void pushEventFillCmd(Integer /*AIndex*/, Cardinal /*AColor*/, TPointF /*AP0*/,
                                TPointF /*AP1*/, Integer /*ACode*/) {}
  virtual void pushEventFillCmd(Integer /*AIndex*/, Cardinal /*AColor*/, TPointF /*AP0*/,
                                TPointF /*AP1*/, bool /*AAntiAlias*/, bool /*AFillWithAlpha*/,
                                Integer /*ACode*/) {}
  // A polygon fill: ACount points in the target's coordinates.
  virtual void pushEventFillPoly(Integer /*AIndex*/, Integer /*ACount*/, const TPointF* /*APoints*/,
                                 bool /*AAntiAlias*/, bool /*AFillWithAlpha*/, Integer /*ACode*/) {}
  // A bucket fill (7), erase (8) or magic wand (9) click: the layer, the click in layer-image
  // coordinates, the target, the tolerance, the anti-alias flag and the add type (0 for fills).
  virtual void pushEventFillClick(Integer /*AIndex*/, TPoint /*AClick*/, Integer /*ATarget*/,
                                  Integer /*ALimit*/, bool /*AAntiAlias*/, Byte /*AAddType*/,
                                  Integer /*ACode*/) {}
  // The previous bucket fill and magic wand with their coverage (group 13): codes 0 and 4 (fill,
  // erase) and 1 (wand) carry the channel; the Ex form (codes 2, 5, 3) adds its offset and size.
  virtual void pushEventAlpha(Integer /*AIndex*/, Integer /*AMaskIndex*/, const TChannel& /*ACh*/,
                              TPoint /*AClick*/, Byte /*AAddType*/, Byte /*ATarget*/,
                              Word /*ALimit*/, bool /*AAntiAlias*/, Integer /*ACode*/) {}
  virtual void pushEventAlphaEx(Integer /*AIndex*/, Integer /*AMaskIndex*/, const TChannel& /*ACh*/,
                                TPoint /*AClick*/, TPoint /*AOffset*/, sSize /*ASize*/,
                                Byte /*AAddType*/, Byte /*ATarget*/, Word /*ALimit*/,
                                bool /*AAntiAlias*/, Integer /*ACode*/) {}
  // A colour-range selection (code 32): the rendered channel of ASize, after the settings and
  // their picked colours.
  virtual void pushEventAlphaColorRange(Integer /*AIndex*/, Integer /*AMaskIndex*/,
                                        const TChannel& /*ACh*/, sSize /*ASize*/,
                                        const SColorMask& /*AParam*/, const SPicCol* /*ACols*/) {}
  // A command between a layer and a saved selection.
  virtual void pushEventSelectCmd(Integer /*AIndex*/, Integer /*AMaskIndex*/, Integer /*ACode*/) {}

  // ---- Selections (group 10) ----
  // A selection command with two values.
  virtual void pushEventSelectCmdData2(Integer /*AIndex*/, Integer /*AMaskIndex*/, Cardinal /*AD0*/,
                                       Cardinal /*AD1*/, Integer /*ACode*/) {}
  // A rectangle (16) or an ellipse (27, with the anti-alias flag) combined by the add type;
  // corners in layer-image coordinates.
  virtual void pushEventSelectDrawCmd(Integer /*AIndex*/, Integer /*AMaskIndex*/, TPointF /*AP0*/,
                                      TPointF /*AP1*/, Byte /*AAddType*/, Integer /*ACode*/) {}
  virtual void pushEventSelectDrawCmd(Integer /*AIndex*/, Integer /*AMaskIndex*/, TPointF /*AP0*/,
                                      TPointF /*AP1*/, Byte /*AAddType*/, bool /*AAntiAlias*/,
                                      Integer /*ACode*/) {}
  // A polygon (code 28).
  virtual void pushEventSelectPoly(Integer /*AIndex*/, Integer /*AMaskIndex*/, Integer /*ACount*/,
                                   const TPointF* /*APoints*/, Byte /*AAddType*/,
                                   bool /*AAntiAlias*/) {}
  // A saved selection renamed (code 15).
  virtual void pushEventSelectName(Integer /*AMaskIndex*/, const std::u16string& /*AName*/) {}

  // ---- Layers added, deleted, moved, pasted and shown (empty until the layer events) ----
  // A new layer: codes 0 and 176; with colour and caption, 14 and 177.
  virtual void pushEventLayerCreate(Byte /*code*/, Integer /*idx*/, Integer /*w*/, Integer /*h*/,
                                    TLayerMode, Byte /*opacity*/, bool /*visible*/,
                                    bool /*protect*/) {}
  virtual void pushEventLayerCreateEx(Byte /*code*/, Integer /*idx*/, Integer /*w*/, Integer /*h*/,
                                      TLayerMode, Byte /*opacity*/, Cardinal /*color*/,
                                      const std::string& /*caption*/, bool /*visible*/,
                                      bool /*protect*/) {}
  virtual void pushEventLayerName(Integer /*idx*/, const std::string& /*name*/) {}
  virtual void pushEventLayerProperties(Integer /*idx*/, const TLayerOptionValue&,
                                        Cardinal /*bits*/) {}
  virtual void pushEventLayerMove(Integer /*idx*/, Integer /*dx*/, Integer /*dy*/) {}
  virtual void pushEventLayerMoveEx(Integer /*idx*/, Integer /*state*/, Integer /*dx*/,
                                    Integer /*dy*/, Integer /*ver*/) {}
  virtual void pushEventLayerMoveEx2(Integer /*idx*/, Integer /*x*/, Integer /*y*/,
                                     bool /*moveMask*/) {}
  virtual void pushEventLayerSelectMove(Integer /*idx*/, Integer /*midx*/, TPoint /*ofs*/) {}
  virtual void pushEventLayerSelectMoveEx(Integer /*idx*/, Integer /*midx*/, Integer /*state*/,
                                          TPoint /*ofs*/) {}
  // A pasted image (codes 0, 1, 3, 4), with the header and name when there is a header.
  virtual void pushEventImage(Integer /*idx*/, const TMTC& /*image*/, const SZlyHeader*,
                              const std::string* /*name*/, Byte /*code*/) {}
  virtual void pushEventLayerPasteTextLayer(Integer /*idx*/, const SZlyHeader&,
                                            const SBlkTextData&) {}
  // A pasted saved selection (code 33); false when the event could not be written.
  virtual bool pushEventAlphaPaste(Integer /*layer*/, Integer /*selection*/, const TChannel&,
                                   Byte /*addType*/, TPoint /*viewPos*/,
                                   const std::u16string& /*title*/, Byte /*code*/) {
    return true;
  }
  // A ruler event: the index, the ruler (a handle the ruler list made), the code (8: pasted)
  // and two parameters.
  virtual void pushEventRuler(Integer /*idx*/, const TUndoObject& /*ruler*/, Byte /*code*/,
                              Integer /*param0*/, Integer /*param1*/) {}
  // A new ruler (0: created, 9: created with a name): the active index, the ruler and the
  // rectangle it was laid out in.
  virtual void pushEventRuler(Integer /*idx*/, const TUndoObject& /*ruler*/, const TRect& /*rect*/,
                              Byte /*code*/) {}
  // Perspective edits: a point move (16: vanishing index, command, position), a floor move (17:
  // command and the four corners) and the eye level's turn (18: command 21 and the angle).
  virtual void pushEventRulerPers(const TUndoObject& /*ruler*/, Byte /*code*/, Integer /*vpIndex*/,
                                  Integer /*command*/, TPointF /*pos*/) {}
  virtual void pushEventRulerPers(const TUndoObject& /*ruler*/, Byte /*code*/, Integer /*command*/,
                                  const TPointF* /*corners4*/) {}
  virtual void pushEventRulerPers(const TUndoObject& /*ruler*/, Byte /*code*/, Integer /*command*/,
                                  Single /*angle*/) {}
  // Parallel edits: 33 the angle, 34 the options (angle, colour, opacity, spacing), 37 the snap
  // way; the fields a code does not carry are 0.
  virtual void pushEventRulerParallel(const TUndoObject& /*ruler*/, Byte /*code*/, Single /*angle*/,
                                      Cardinal /*color*/, Byte /*opacity*/, Word /*space*/,
                                      Byte /*snapWay*/) {}
  // Radiant edits: 35 the centre, 36 the options (centre, colour, opacity, spacing).
  virtual void pushEventRulerRadiant(const TUndoObject& /*ruler*/, Byte /*code*/,
                                     TPointF /*centre*/, Cardinal /*color*/, Byte /*opacity*/,
                                     Word /*space*/) {}
  // Circle edits: 38 a handle move (command, vector), 39 the angle and radii, 40 the opacity in
  // the top byte over the colour's low 24 bits, and the radii.
  virtual void pushEventRulerMoveCircle(const TUndoObject& /*ruler*/, Byte /*code*/,
                                        Integer /*command*/, TPointF /*vector*/) {}
  virtual void pushEventRulerOptCircle(const TUndoObject& /*ruler*/, Byte /*code*/,
                                       Single /*angle*/, const sFSize& /*radius*/) {}
  virtual void pushEventRulerOptCircle2(const TUndoObject& /*ruler*/, Byte /*code*/,
                                        Cardinal /*densColor*/, const sFSize& /*radius*/) {}
  // Free transforms: code 80 (group 4, the layer image) or 33 (group 10, every other target);
  // 131 (group 4) for several layers. False when nothing was written.
  virtual bool pushEventFreeTransformEx(Byte /*code*/, Integer /*idx*/, Byte /*method*/,
                                        bool /*simple*/, Byte /*target*/, Byte /*mapping*/,
                                        Byte /*perspective*/, Byte /*version*/,
                                        const TPointF* /*points*/, Integer /*count*/) {
    return false;
  }
  virtual bool pushEventSelectedLayersTransform(Integer /*active*/,
                                                const std::vector<Integer>& /*list*/,
                                                Byte /*method*/, bool /*simple*/, Byte /*target*/,
                                                Byte /*mapping*/, Byte /*perspective*/,
                                                Byte /*version*/, const TPointF* /*points*/,
                                                Integer /*count*/) {
    return false;
  }
  // A text layer's text moved (4/69) and a text layer made raster (4/70).
  virtual void pushEventLayerMoveText(Integer /*idx*/, Integer /*dx*/, Integer /*dy*/) {}
  virtual void pushEventLayerRasterizeText(Integer /*idx*/) {}
  // Text drawn for layer idx at pos with the box it had before (4/68; 4/71 for a text forming
  // the selection): with isNewLayer the layer's creation at w x h (0/35) first, then the runs'
  // attributes (0/46) and one character packet per run (0/47).
  virtual void pushEventLayerDrawText(Integer /*idx*/, Integer /*w*/, Integer /*h*/, TPoint /*pos*/,
                                      const sBox& /*box*/, const TFontList& /*text*/, bool /*vert*/,
                                      bool /*isNewLayer*/, bool /*isTargetMask*/) {}
  virtual void pushEventLayerVisible(Integer /*idx*/, bool /*visible*/) {}
  virtual void pushEventLayersVisible(bool /*visible*/, const bool* /*targets*/,
                                      Integer /*count*/) {}
  // Show or hide all (24), show only (25, 27), invert (26).
  virtual void pushEventGlobalVis(Integer /*idx*/, Integer /*value*/, Byte /*code*/) {}
  virtual void pushEventLayerDither(Integer /*idx*/, bool /*enable*/, Byte /*dither*/,
                                    Cardinal /*generator*/) {}
  virtual void pushEventLayerMode(Integer /*idx*/, TLayerMode) {}

  // ---- Filters (groups 32 to 35 and 38): the layer, the active selection's index, the code ----
  virtual void pushEventFilter0(Integer /*layer*/, Integer /*select*/, Integer /*code*/) {}
  virtual void pushEventFilter2(Integer /*layer*/, Integer /*select*/, Integer /*code*/,
                                const sFltObj2&) {}
  virtual void pushEventFilter4(Integer /*layer*/, Integer /*select*/, Integer /*code*/,
                                const sFltObj4&) {}
  virtual void pushEventFilter6(Integer /*layer*/, Integer /*select*/, Integer /*code*/,
                                const sFltObj6&) {}
  // The header's count, element length and eight values, then allLen bytes from its data.
  virtual void pushEventFilterComplex(Integer /*layer*/, Integer /*select*/, Integer /*code*/,
                                      const sFltObjComplex&) {}
  // The floor record (its textures go as image packets named by their paths).
  virtual void pushEventFilterFloor(Integer /*layer*/, Integer /*select*/, Integer /*code*/,
                                    const SFltFloor&) {}

  // ---- Kept in step with undo (a recorder that records nothing answers as the defaults) ----
  virtual bool isRecording() const { return false; }
  // Events that can be taken back, and taken-back events that can be redone.
  virtual Integer undoCount() const { return 0; }
  virtual Integer redoCount() const { return 0; }
  // Takes the newest event back / redoes the newest taken-back event.
  virtual bool undoEvent() { return true; }
  virtual bool redoEvent() { return true; }
  // Forgets which status packets were written, so the next ones are written again.
  virtual void disableEnbStat() {}
  // The ring of event starts holds ABack events to take back and AFore to redo.
  virtual bool resizeUndoRing(Integer, Integer) { return true; }
  virtual void clearUndoEvents() {}
  virtual void clearRedoEvents() {}

  // ---- Version-6 strokes (x, y in paper coordinates, p the pressure 0..1) ----
  virtual void pushEventStrokeBegin(Single, Single, Single) {}
  virtual void pushEventStrokeAdd(Single, Single, Single) {}
  virtual void pushEventStrokeEnd() {}
  // The stroke manager current for the stream.
  virtual void updateStrokeMngr(IOlderStrokeMngr*) {}

  // ---- Whole-layer and whole-canvas commands ----
  // A command on one layer with two parameters: AIndex0, AIndex1, the parameters and the code.
  virtual void pushEventLayerCmdEx(Integer /*AIndex0*/, Integer /*AIndex1*/, Cardinal /*AParam0*/,
                                   Cardinal /*AParam1*/, Integer /*ACode*/) {}
  // A paper event without a payload (flips, turns and inversions of the whole canvas).
  virtual void pushEventGlobalCmd(Byte /*code*/) {}
  // Canvas size around an anchor, crop, and the resolution changes of three generations.
  virtual void pushEventResize(Integer /*w*/, Integer /*h*/, Byte /*place*/, Integer /*ver*/) {}
  virtual void pushEventCropEx(Integer /*idx*/, const sBox& /*box*/, Integer /*ver*/) {}
  virtual void pushEventResolutionOld(Integer /*w*/, Integer /*h*/, Integer /*ver*/) {}
  virtual void pushEventResolutionHQ(Integer /*w*/, Integer /*h*/, Integer /*ver*/) {}
  virtual void pushEventResolutionHQ2(Integer /*w*/, Integer /*h*/, Integer /*ver*/) {}

  // ---- Merges, sets, masks, clipping and links; each answers whether the event was written
  // (true when the recorder is not recording: nothing is due) ----
  // A paper event with an index and three values: bind all (10), merge visible (13).
  virtual bool pushEventGlobalData2(Byte /*code*/, Integer /*idx*/, Word /*d0*/, Cardinal /*d1*/,
                                    Cardinal /*d2*/) {
    return true;
  }
  virtual bool pushEventLayersetCreate(Integer /*idx*/, TLayerMode, const std::string& /*cap*/) {
    return true;
  }
  virtual bool pushEventLayersetCreateFromLayers(Integer /*idx*/, TLayerMode,
                                                 const std::string& /*cap*/,
                                                 const std::vector<Integer>& /*indices*/) {
    return true;
  }
  virtual bool pushEventLayersetInsert(Integer /*src*/, Integer /*dst*/) { return true; }
  virtual bool pushEventLayersetDelete(Integer /*idx*/) { return true; }
  virtual bool pushEventLayersetMerge(Integer /*idx*/, Integer /*ver*/) { return true; }
  virtual bool pushEventLayersetDuplicate(Integer /*idx*/, bool /*changeCaption*/) { return true; }
  virtual bool pushEventLayerMaskCreate(Integer /*idx*/, Byte /*type*/) { return true; }
  virtual bool pushEventLayerMaskCreateFromSelection(Integer /*idx*/, Integer /*midx*/,
                                                     Byte /*type*/) {
    return true;
  }
  virtual bool pushEventLayerMaskCreateFromTransparency(Integer /*idx*/, Byte /*type*/) {
    return true;
  }
  virtual bool pushEventLayerMaskDelete(Integer /*idx*/) { return true; }
  virtual bool pushEventLayerMaskMerge(Integer /*idx*/) { return true; }
  virtual bool pushEventLayerMaskLink(Integer /*idx*/, bool /*link*/) { return true; }
  virtual bool pushEventLayerMaskEnable(Integer /*idx*/, bool /*enable*/) { return true; }
  virtual bool pushEventLayerMaskMove(Integer /*idx*/, Integer /*midx*/, Integer /*dx*/,
                                      Integer /*dy*/, bool /*moveSelect*/) {
    return true;
  }
  // The clipping switch; release (54), older bind (55) and bind (86) of a clipping group.
  virtual bool pushEventLayerClipping(Integer /*idx*/, bool /*clip*/) { return true; }
  virtual bool pushEventLayerClippingGroupData(Byte /*code*/, Integer /*idx*/, Word /*d0*/,
                                               Cardinal /*d1*/, Cardinal /*d2*/) {
    return true;
  }
  // Link (64) or unlink (65) of two layers; the linked layers moved (with a selection).
  virtual bool pushEventLayerLink(Byte /*code*/, Integer /*idx*/, Integer /*dst*/) { return true; }
  virtual bool pushEventLayerLinkMove(Integer /*idx*/, TPoint /*ofs*/) { return true; }
  virtual bool pushEventLayerLinkSelectMove(Integer /*idx*/, Integer /*midx*/, TPoint /*ofs*/) {
    return true;
  }
};

// The event player while a replay exists.
class IPaperPlayer {
 public:
  virtual ~IPaperPlayer() = default;
  virtual bool isPlaying() const = 0;
  // The stroke of the packet being replayed; nil when there is none.
  virtual TStroke* playStroke() const = 0;
  virtual CPenRender* playPenRender() const { return nullptr; }
  virtual CPenRender5* playPenRender5() const { return nullptr; }
  // The gradient colours of the replay (older recordings rebuild them from the play stroke).
  virtual CColorSlotGroup* playGradGroup() { return nullptr; }
  // Opens the player's stream as a recorder's would be opened.
  virtual bool startRecording(TStroke*, Integer, Integer) { return true; }
  // Loads an event file; 0 on success, else the file status (12: the file is too new).
  virtual Integer loadEventFile(const std::string&) { return 1; }
  virtual eEvStartStat startPlaying() { return ersErrOther; }
  // The loaded file is protected.
  virtual bool fileProtected() const { return false; }
  // The version of the stream being replayed.
  virtual Word fileVersion() const { return 0xFFFF; }
  // The stroke manager current for the stream.
  virtual void updateStrokeMngr(IOlderStrokeMngr*) {}
};

// The document's ruler list.
// One transform of every ruler of a list: scaled by point (x and y ratios), moved by offset
// (added to every position), turned by degrees about point, or mirrored about point.
struct SRulerListTransform {
  enum eKind : Byte { ChangeSize, MovePos, Rotate, FlipHorizontal, FlipVertical };
  eKind kind = MovePos;
  TPointF point;
  TPoint offset;
  Integer degrees = 0;
};

class IRulerList {
 public:
  virtual ~IRulerList() = default;
  virtual Integer getCount() const = 0;
  // Applies the transform to every ruler in place (answers nil), or with ACopy to copies in a
  // new list (nil when a ruler cannot be copied).
  virtual std::unique_ptr<IRulerList> transformAll(const SRulerListTransform& ATransform,
                                                   bool ACopy) = 0;
};

// The document's recorded ruler operations. The ruler library fills this in at start-up (with
// its list factory, platform::Hooks::rulerOperations); the document forwards its operations
// here, so the window and the event player reach the same code. A record flag set means a
// user's edit (recorded as an event, pushed as an undo step); clear, a replayed one. The ruler
// kinds are the ruler library's; here they are only named.
class TRulerData;
class TPerspectiveData;

// A ruler as the recorder writes it, read out of the ruler a recorded operation hands over.
struct SRulerEventInfo {
  Integer index = 0;
  Integer kind = 0;  // the ruler kind, 0 to 6
  Byte dens = 0;
  bool visible = false;
  std::u16string title;
  // The document record of its kind (empty when it has none).
  std::vector<Byte> record;
  // Perspective rulers: the pending colours and visibility as the option packet carries them.
  Byte persOptions[36] = {};
};

class IRulerOperations {
 public:
  virtual ~IRulerOperations() = default;

  virtual TRulerData* getRulerData(const TPaper&, Integer AIndex) const = 0;
  virtual Integer getActiveRulerIndex(const TPaper&) const = 0;
  virtual Integer getSelectRulerIndex(const TPaper&) const = 0;
  virtual void setSelectRulerIndex(TPaper&, Integer AIndex) = 0;
  virtual Integer getRulerCount(const TPaper&) const = 0;
  virtual void setInitialtRuler(TPaper&, Word ARulerVersion) = 0;
  virtual void deleteInitialtRuler(TPaper&) = 0;

  virtual bool eventRulerActivate(TPaper&, Integer AIndex, bool AVisible, bool ARecord) = 0;
  virtual bool eventRulerMove(TPaper&, Integer ACurIndex, Integer ANewIndex, bool ARecord) = 0;
  virtual bool eventRulerDuplicate(TPaper&, Integer AIndex, bool ARecord) = 0;
  virtual bool eventRulerRemove(TPaper&, Integer AIndex, bool ARecord) = 0;
  virtual bool eventRulerChangeName(TPaper&, Integer AIndex, const std::u16string& AName,
                                    bool ARecord) = 0;
  virtual bool eventRulerChangeOption(TPaper&, Integer AIndex, TRulerData& ARuler,
                                      bool ARecord) = 0;
  virtual bool eventRulerChangeDens(TPaper&, Integer AIndex, Byte AOpacity, bool ARecord) = 0;
  virtual void eventRulerVisible(TPaper&, Integer AIndex, bool AVisible, bool ARecord) = 0;
  virtual bool eventRulerAddFast(TPaper&, Integer AInsertIndex, const std::u16string& AName,
                                 Integer AKind, Byte AOpacity, const TRect& ARect,
                                 bool ARecord) = 0;
  // Kinds 1 to 6 (one-, two-, three-point perspective, parallel, radiant, circle); the parallel
  // ruler takes no rectangle.
  virtual bool eventCreateRuler(TPaper&, Integer AKind, const TRect& ARect, bool ARecord) = 0;

  virtual bool eventPersMove(TPaper&, Integer ARulerIndex, Integer AVpIndex, Integer ACommand,
                             TPointF APos, bool ARecord) = 0;
  virtual bool eventPersMoveFloor(TPaper&, Integer ARulerIndex, Integer ACommand,
                                  const TPointF* ACorners4, bool ARecord) = 0;
  virtual bool eventPersRot(TPaper&, Integer AIndex, TPerspectiveData& ARuler, Single AAngle,
                            bool ARecord) = 0;
  virtual bool eventPersChangeOption(TPaper&, Integer AIndex, TPerspectiveData& ARuler,
                                     bool ARecord) = 0;
  virtual bool eventParallelRulerEdit(TPaper&, Integer AIndex, Single AAngle, bool ARecord) = 0;
  virtual bool eventParallelChangeOption(TPaper&, Integer AIndex, Cardinal AColor, Byte AOpacity,
                                         Word ASpace, bool ARecord) = 0;
  virtual bool eventParallelChangeSnapWay(TPaper&, Integer AIndex, Byte ASnapWay, bool ARecord) = 0;
  virtual bool eventRadiantRulerMove(TPaper&, Integer AIndex, TPointF ACentre, bool ARecord) = 0;
  virtual bool eventRadiantChangeOption(TPaper&, Integer AIndex, Cardinal AColor, Byte AOpacity,
                                        Word ASpace, bool ARecord) = 0;
  virtual bool eventCircleRulerEditMove(TPaper&, Integer AIndex, Integer ACommand, TPointF AVector,
                                        bool ARecord) = 0;
  virtual bool eventCircleRulerEditOpt(TPaper&, Integer AIndex, Single AAngle,
                                       const sFSize& ARadius, bool ARecord) = 0;
  virtual bool eventCircleRulerChangeOption(TPaper&, Integer AIndex, Cardinal AColor, Byte AOpacity,
                                            const sFSize& ARadius, bool ARecord) = 0;

  // ---- Rulers in recordings ----
  // What the recorder writes of a ruler handed to it (a handle the list made); false when the
  // handle names no ruler.
  virtual bool rulerEventInfo(const TUndoObject& /*ARuler*/, SRulerEventInfo& /*AInfo*/) const {
    return false;
  }
  // A ruler of AKind made from its document record (ALength bytes), titled, given the density
  // and visibility, and pasted at AIndex; false for another kind or a short record.
  virtual bool eventPasteRulerRecord(TPaper&, Integer /*AIndex*/, Integer /*AKind*/,
                                     const Byte* /*ARecord*/, std::size_t /*ALength*/,
                                     const std::u16string& /*ATitle*/, Byte /*ADens*/,
                                     bool /*AVisible*/) {
    return false;
  }
  // The perspective ruler at AIndex takes the colours and visibility of an option packet (36
  // bytes) into its pending copies and applies them; false for a ruler of another kind.
  virtual bool eventPersOptionPacket(TPaper&, Integer /*AIndex*/, const Byte* /*AOptions*/) {
    return false;
  }
  // The perspective ruler at AIndex turned (a replayed eye-level rotation).
  virtual bool eventPersRotAt(TPaper&, Integer /*AIndex*/, Single /*AAngle*/) { return false; }
};

// The defaults the document makes when no hook is installed.
std::unique_ptr<IPaperRecorder> makeSilentRecorder();
std::unique_ptr<IRulerList> makeEmptyRulerList();

}  // namespace vg
