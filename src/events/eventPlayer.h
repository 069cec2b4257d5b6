// CEventPlayer: replays a recorded event stream into a document. The stream is loaded into the
// player's segments (from an event file or a document's event data), started, and then played
// one step per timer tick: each packet goes by its group to a handler that reads and checks
// its whole payload and calls the same document method the recorder was fed from, with the
// record flag clear. A whole event (a whole stroke, unless strokes play point by point) is
// one step. When a replay ends or is stopped, the document's recorder takes the replayed
// stream over and recording goes on after it (append mode).
//
// Entry points for the drawing window and the shell:
//   TPaper::StartEventPlaying(path)       makes, loads and starts the player
//   eventPlayerOf(paper)                  the running player
//   playEventStep(paper)                  one step; stops and hand-overs asked for while a
//                                         step runs take effect when it returns
//   changeToEventAppendMode(paper, only)  ends the replay and records on after it
//   appendDocEventData(paper, stream)     a loaded document's recording goes on after it
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brush/penShape.h"
#include "core/patObj.h"
#include "document/paper.h"
#include "events/eventMngr.h"
#include "layers/fontList.h"
#include "layers/layerHeader.h"
#include "layers/layerMngr.h"

namespace vg {

class IPastedBands;
class TProgressDlg;
struct SColorMask;
struct SPicCol;

// The result of one step.
enum eEvPlayStat : Byte { epsContinue, epsWait, epsEnd, epsError };

// What the drawing window refreshes after a step.
enum eEvPlayUpdtFlag : Byte {
  updtRefresh,
  updtPreview,
  updtCaption,
  updtAnts,
  updtLayerWin,
  updtSelectWin,
  updtRulerWin,
  updtRulerImage,
  updtPenMtdWin,
  updtPenShpWin,
  updtSize,
  updtBG,
};
struct eEvPlayUpdt {
  Word bits = 0;
  bool has(eEvPlayUpdtFlag f) const { return (bits >> f) & 1; }
  void set(eEvPlayUpdtFlag f) { bits = Word(bits | (1u << f)); }
  bool empty() const { return bits == 0; }
  void clear() { bits = 0; }
};

// The window a replay runs in.
class IEventPlayHost {
 public:
  virtual ~IEventPlayHost() = default;
  // Called before every replayed stroke point: the window processes its pending events (a
  // stop or pause asked for there takes effect when the step returns).
  virtual void processPlayEvents() {}
  // Repaints a paper box of the view.
  virtual void updateView(const sBox&) {}
  // Debug trace of the step (unexpected packets, end of playback).
  virtual void playTrace(std::string_view) {}
};

// The tool palette's playback display: shows the replayed older-generation pen (read-only).
class IPlayPenPalette {
 public:
  virtual ~IPlayPenPalette() = default;
  // The grade map is lent for the call only.
  virtual void SetPlayPenMtd(const CGradeMapObj& map, const CPenShapeObj* shape,
                             const SPenRenderAttr& attr, const SStrokeParam& prm, bool useGrad,
                             bool useTone) = 0;
};

// What an image packet carries.
struct SPlayImagePacket {
  Integer idx = 0;
  sSize size{};                        // of the picture
  Cardinal pixelsAt = 0;               // stream offset of its rows, top to bottom
  std::unique_ptr<SZlyHeader> header;  // nil when the packet has none
  std::string caption;
};

// A recorded free transform with control points (layer codes 80 and 131).
struct SReplayTransform {
  Byte method = 0;  // eTransformMethod
  bool simple = false;
  Byte target = 0;   // eTransformTarget
  Byte mapping = 0;  // eMappingMethod
  Byte perspective = 0;
  Byte version = 0;
  std::vector<Integer> layers;  // code 131: the transformed layers
  std::vector<TPointF> points;
};

// Document operations that replayed packets need. The canvas geometry (size, resolution,
// quarter turns, crop) and the whole-layer commands call the document's own methods with the
// record flag clear; each of the others answers false (the step ends with epsError) until the
// part that owns the operation installs its own implementation with installReplayOperations.
class IReplayOperations {
 public:
  virtual ~IReplayOperations() = default;
  // Canvas size: code 2 (older) or 37; anchor and version from the packet. The resize and
  // resolution operations answer whether they ran.
  virtual bool eventEditResize(TPaper& paper, Byte code, Integer w, Integer h, pgType place,
                               Integer ver);
  // Resolution: codes 3, 9, 12, 38, 39.
  virtual bool eventEditResolution(TPaper& paper, Byte code, Integer w, Integer h, Integer ver);
  // Canvas rotation by 90 degrees: codes 4, 5, 43, 44, 48, 49.
  virtual bool eventEditRotate(TPaper& paper, Byte code, bool right);
  // Whole-layer commands on the visible (16-19) or all layers (32-35, 40-42, 45-47).
  virtual bool eventVisLayerCmd(TPaper& paper, udCmdName cmd);
  virtual bool eventAllLayerCmd(TPaper& paper, udCmdName cmd);
  // Merges: all layers (7, 10), the visible layers (13).
  virtual bool eventBindLayerAll(TPaper& paper, Integer type, Integer ver);
  virtual bool eventAllVisibleLayerMerge(TPaper& paper, bool fill, Integer ver);
  // Visibility of layers: codes 24 (show or hide all), 25 and 27 (show only), 26 (invert).
  virtual bool eventLayerVis(TPaper& paper, Byte code, Integer idx, bool visible);
  // Crops: code 6 and 11 (crop), 36 (crop2).
  virtual bool eventEditCrop(TPaper& paper, Byte code, Integer idx, const sBox& box, Integer ver);
  // The initial rulers of a new paper, of the recorded ruler version.
  virtual void setInitialRuler(TPaper& paper, Word ver) { paper.setInitialtRuler(ver); }
  // Text layers: creation (status 35). The default adds a visible layer of the size and makes
  // the new active layer a text layer.
  virtual bool eventTextLayerAdd(TPaper& paper, Integer idx, Integer w, Integer h, Byte mode,
                                 Byte opacity);
  // First-generation layer groups (group 5) other than the group switch: codes 8 to 13 and 16.
  virtual bool layerGroupPacket(TPaper& paper, Byte code, const std::vector<Byte>& payload);
  // The operation packet groups. The defaults play the layer (4), layer-set (7), layer-mask
  // (8), image (12), fill (6), selection (10), channel-result (13) and ruler (14) groups through
  // the player's own handlers, any other group through the handler a library installed for it
  // (installReplayGroup: the filters, 32 to 35 and 38), and refuse the rest. A handler reads
  // its payload at player.playTopPos and advances it.
  virtual bool playGroup(class CEventPlayer& player, SEventHdr hdr);
  // Operations of the transform and text library, reached from the layer packets; each
  // answers whether it ran.
  virtual bool eventLayerMoveSelectArea(TPaper& paper, Integer idx, Integer midx, Integer x,
                                        Integer y, bool copy) {
    return paper.eventLayerMoveSelectArea(paper.FlowImage(), idx, midx, x, y, copy, false);
  }
  // The text and transform defaults call the document's operations (replayTransform.cpp).
  virtual bool eventTextMove(TPaper& paper, Integer idx, Integer dx, Integer dy);
  virtual bool eventRasterizeText(TPaper& paper, Integer idx);
  // Codes 56 and 57 (and 10/32): the four corners top-left, top-right, bottom-right,
  // bottom-left.
  virtual bool eventFreeTransform(TPaper& paper, const TPointF (&corners)[4], bool simple,
                                  Byte code);
  // Codes 80, 10/33 and 131 (with the listed layers).
  virtual bool eventFreeTransformEx(TPaper& paper, Byte code, const struct SReplayTransform& t);
  // Text drawn as a shape into the layer from the coverage in the flow's alpha (13/16).
  virtual bool eventDrawTextOld(TPaper& paper, Integer layer, TStroke* stroke, const sBox& box) {
    return paper.eventDrawTextOld(layer, stroke, &box, false);
  }
  // The colour-range selection committed from the coverage in the flow's alpha (13/32): the
  // settings and their cm.cnt picked colours; the default commits it without recording.
  virtual bool applyColorRangeMask(TPaper&, TChannel& alpha, Integer layer, Integer select,
                                   const SColorMask&, const SPicCol* cols);
  // The initial ruler of an opened picture recorded by the versions that made one.
  virtual void deleteInitialRuler(TPaper&) {}
  // Code 119: the collected layers (set entries paired) pasted at dst; the list is the
  // caller's and is emptied whatever the result.
  virtual bool EventPasteLayers(TPaper& paper, CLayerMngr::TLayerList& layers, Integer dst) {
    return paper.EventPasteLayers(layers, dst, false);
  }

  // First-generation commands of legacy event files (.dud) that are reached here. Each answers
  // whether it ran; one that answers false ends a legacy replay as failed.
  virtual bool EventLayerCombine(TPaper& paper);
  virtual bool EventLayerCombLower(TPaper& paper, Integer layer);
  virtual bool orgEventLayerVisibleFlip(TPaper& paper, Integer layer);
  virtual bool EventLayerRectCut(TPaper& paper, Integer layer, Integer x, Integer y, Integer w,
                                 Integer h);
  virtual bool EventLayerRectFill(TPaper& paper, Integer layer, Integer x, Integer y, Integer w,
                                  Integer h, Cardinal color);
  // Through the document's working selections (false without them).
  virtual bool EventLayerPolyCut(TPaper& paper, Integer layer, const TPoint* points, Integer n);
  virtual bool EventLayerPolyFill(TPaper& paper, Integer layer, const TPoint* points, Integer n,
                                  Cardinal color);
  virtual bool EventLayerLine(TPaper& paper, TStroke& stroke, Integer x1, Integer y1, Integer x2,
                              Integer y2);
  // Drops the layer's own undo steps.
  virtual bool EventEditUndoDisposeIndex(TPaper& paper, Integer layer);
};

// Installs the operations every player uses (nil: the defaults, which refuse).
void installReplayOperations(std::shared_ptr<IReplayOperations> ops);
IReplayOperations& replayOperations();

// The handler of one packet group that a library above the player owns; it reads its payload
// at player.playTopPos and answers whether the packet played.
using fptrReplayGroup = bool (*)(class CEventPlayer& player, SEventHdr hdr);
// Installed at start-up, before any replay (nil: the group is refused again). The default
// playGroup reaches it for the groups it does not play itself.
void installReplayGroup(Byte group, fptrReplayGroup handler);
fptrReplayGroup replayGroupHandler(Byte group);

class CEventPlayer : public CEventMngr {
 public:
  CEventPlayer(TPaper& paper, IEventPaper* source, Cardinal mlen = kDefaultMemLen,
               Cardinal usz = kDefaultUnitLen);
  ~CEventPlayer() override;

  // ---- state ----
  bool isPlaying() const { return curStatus == esPlaying; }
  bool isPlayPaused() const { return isPlaying() && evEnbStat.has(enbPlayPause); }
  void setPlayPause(bool on) { on ? evEnbStat.set(enbPlayPause) : evEnbStat.clear(enbPlayPause); }
  // Strokes play point by point (the profile's eventWait above 0).
  void setPlayWait(bool on) { on ? evEnbStat.set(enbPlayWait) : evEnbStat.clear(enbPlayWait); }
  // Events played, in percent of the stream's events (0 without events).
  Single getPlayProgress() const;
  // The stream's file-version byte and the event-file extension of its generation.
  Byte getPlayFileVersion(std::string& ext) const;
  // verMajor * 100 + verMinor of the last application status read, 200 without one.
  Integer getAppVersion() const;
  TPaper& getPaper() const { return m_paper; }
  // The transparency lock a replayed filter passes on: the layer's own lock once an
  // application status of version 2.07 or later was read, false before (and for no layer).
  bool isPlayAlphaLocked(Integer layer) const;
  TFlowImage* getFlowImage() const { return m_paper.FlowImage(); }
  // A step is running (stroke points call the host in between).
  bool isStepRunning() const { return m_stepDepth > 0; }
  static std::u16string_view getStartStatText(eEvStartStat stat);

  // ---- lifetime of the replay objects ----
  bool createPlayStroke();
  void freePlayStroke() { playStroke.reset(); }
  void resetReplayState();
  bool createReplayResources();
  void freeReplayResources();
  bool shrinkBuffer();

  // ---- playing ----
  eEvStartStat startPlaying();
  bool stopPlaying(bool loadedOnly);
  eEvPlayStat playEventSingle();
  eEvPlayStat playStrokeToEnd();
  bool playPacket(SEventHdr& hdr);
  bool playToEventPacket(SEventHdr& hdr);
  eEvPlayStat playNextPacket(SEventHdr& hdr);
  eEvPlayStat playStrokeStep();
  bool commitPlayedEvent();

  // ---- handlers ----
  bool playStatusPacket(Byte code);
  bool playInfoGroup(Byte code);
  bool playPaperGroup(Byte code);
  bool playGroupPacket(Byte code);
  bool playStrokeBegin(Byte code, Integer version);
  bool playStrokePoints(Cardinal n, bool closing);
  Cardinal playStrokePointRange(Cardinal first, Cardinal count);
  void playStrokeEnd();
  bool isStrokeChanged() const { return playStroke && playStroke->Changed(); }
  bool setStrokeChanged(bool sw);

  // ---- layer, layer-set, layer-mask and image packets (groups 4, 7, 8, 12) ----
  bool playLayerGroup(Byte code);
  bool playLayersetGroup(Byte code);
  bool playLayerMaskGroup(Byte code);
  bool playEventImage(Byte code);

  // ---- fill, selection and channel-result packets (groups 6, 10, 13) ----
  bool playFillGroup(Byte code);
  bool playSelectGroup(Byte code);
  bool playAlphaGroup(Byte code);
  // ---- ruler packets (group 14), on the ruler the attribute status names ----
  bool playRulerGroup(Byte code);
  // The coverage of a channel-result packet: its box (at boxAt) and its counts (data length,
  // raw and packed bytes at countsAt), checked, then the packed bytes after the head decoded.
  static bool decodeCoverage(const std::vector<Byte>& body, std::size_t head, std::size_t boxAt,
                             std::size_t countsAt, sBox& box, std::vector<Byte>& mask);
  // Writes the box's bytes into the channel, clipped; false when nothing of the box is inside.
  static bool placeCoverage(TChannel& target, const sBox& box, const std::vector<Byte>& mask);

  // ---- replay resources ----
  // The gradient colours; older recordings rebuild them from the stroke's colours.
  CColorSlotGroup* getPlayGradGroup();
  // The nib to draw with (the image nib when one is current and usable).
  const CPenShapeObj* getPlayPenShapeObj() const;
  // At paint levels kX4 and kX5: the replayed pen's grade map, nib, render attributes and
  // stroke parameters, also shown in the palette (when one is set); false at other levels.
  bool GetPaintParam(SGradeMapParam& map, const CPenShapeObj*& shp, SPenRenderAttr& attr,
                     SStrokeParam& prm);
  // A tone object inside a layer event (header {0, 38}); nil on any failure.
  std::unique_ptr<CPat8> readToneObject();
  // The version-4 pen renderer of the replay (drawing with the play stroke); nil while no
  // replay runs.
  CPenRender* playPenRender() const { return m_playPenRender.get(); }
  CPenRender5* playPenRender5() const { return m_playPenRender5.get(); }
  // The nib image pyramid handed to the version-6 engine; nil without an image nib.
  const TNibRipmap* playNibRipmap() const;
  // The replay's tones and patterns, in the order they arrived.
  const std::vector<std::unique_ptr<CPat8>>& playTones() const { return m_tones; }
  Integer curPlayTone() const { return m_curTone; }

  // Reads a payload of n bytes at playTopPos and advances past it; false (position kept)
  // when the stream holds fewer.
  bool readPayload(void* dst, Cardinal n);
  template <class T>
  bool readRec(T& rec) {
    return readPayload(&rec, sizeof rec);
  }
  // An image packet (group 12, and the floor textures 0/128 and 0/129): its 22-byte head, the
  // layer header and caption when present, raw pixels; the position moves past the whole
  // data length (surplus bytes included) only when the packet is sound. Sides up to maxSide;
  // the pixels must be in the stream. The first form leaves the pixels where they are (out
  // says where), the second reads them into an image.
  bool readImagePacket(SPlayImagePacket& out, Integer maxSide);
  std::unique_ptr<TMTC> readImagePacket();
  // w x h pixels stored from stream offset at, a row every stride bytes, put into ld at dst as
  // CLayerData::bltFrom at full opacity puts a picture (its levels rebuilt over the box), a
  // part of a band of block rows at a time: the picture is never held whole, and ABands (nil
  // allowed) is told of each part. The rows must be in the stream; false when memory runs short.
  bool readPixelsInto(CLayerData& ld, Cardinal at, Cardinal stride, Integer w, Integer h,
                      TPoint dst, IPastedBands* ABands = nullptr);

  // Limits a host may lower (the fuzz target replays on a small document): the largest paper
  // side a creation may ask for (layers: the same when lowered), and the largest |x| or |y|
  // of a stroke point.
  Integer sideLimit = kMaxPaperSide;
  Single pointLimit = 65536.0f;

  std::unique_ptr<TStroke> playStroke;
  Cardinal playStrokeCnt = 0;
  std::uint64_t playLastTime = 0;
  SEventHdr playEventHdr{};
  eEvPlayUpdt playUpdt;
  IEventPlayHost* host = nullptr;
  IPlayPenPalette* palette = nullptr;
  // Kept for the floor filters and the colour range.
  std::unique_ptr<TMTC> playTC0, playTC1;
  // The floor and sky textures are consumed by the floor filter that follows them.
  void freeFloorTextures() {
    playTC0.reset();
    playTC1.reset();
  }
  std::vector<Byte> playColorRange;

  // Stop and hand-over asked for while a step runs.
  bool pendingStop = false;
  bool pendingAppend = false;
  bool pendingLoadedOnly = false;

 private:
  friend class TStepScope;
  bool playTargetObject(const SEvTrgtObjEx& t, bool older);
  bool playNibImage(Byte code);
  bool playNibReference(Byte code);
  // Builds (once per serial) the pyramid of the current image nib and hands it to the
  // version-6 engine with the nib's width as the pattern width.
  bool handNibToEngine();
  // The 160-byte tone record at playTopPos and its decoded image; the position moves past
  // both only on success.
  bool readTonePayload(std::vector<Byte>& rec, std::vector<Byte>& pixels);
  bool playToneObject();
  bool playToneReference();
  bool playGradGroup();
  bool playOlderPenStatus(Byte code);
  // Applies a version-4 pen packet just read into its cache to the replay's renderer, nibs and
  // the document's version-4 stroke manager.
  void applyPen4Status(Byte code);
  void applyPen5Status(Byte code);
  bool playBrush6Field(Byte code);
  bool decodeImage8(Cardinal packed, Cardinal stored, Integer w, Integer h,
                    std::vector<Byte>& pixels);
  bool makeImageNib(Cardinal serial, Integer zoom, const TChannel& image);
  void applyShapeStroke(Integer level);
  bool guarded(bool (CEventPlayer::*fn)(Byte), Byte code);
  // The whole payload of a packet at playTopPos, its length from the packet table; the
  // position moves past it only when all of it was read.
  bool readPacketBody(SEventHdr hdr, std::vector<Byte>& body);
  // Text of n bytes at offset at of a payload (UTF-16, else the legacy code page), up to its
  // first NUL, kept inside the payload.
  static std::string packetText(const std::vector<Byte>& body, std::size_t at, std::size_t n,
                                bool wide);
  bool hasPlayLayer(Integer idx) const;
  // The method, flags and version bytes of a free-transform packet (bytes 2 to 7).
  static void readTransformHead(const Byte* p, SReplayTransform& t);
  // A recorded layer header's blend mode, layer kind and view position are in range.
  static bool layerHeaderOk(const SZlyHeader& h);
  // A created layer or set is made above the recorded target layer.
  void syncTargetLayer();
  // The transparency lock of the layer just created (the active one) and of the replay stroke.
  void applyCreatedLock(bool lock);
  bool playLayerAttrDiff(Byte code, const std::vector<Byte>& body);
  // The commands on lists of layers (112 to 150 but the moves and the paste).
  bool playLayersCmd(Byte code, const std::vector<Byte>& body);
  bool playLayerProperties(const std::vector<Byte>& body);
  bool playLayerDrawText(const std::vector<Byte>& body);
  // Layer-status packets: a text character for the pending text list (0/96), a pasted layer
  // for the pending layer list (0/97); the text-layer paste (4/72) and the paste of layers
  // (4/119) take them over.
  bool readTextRun(SEventHdr hdr, std::unique_ptr<TEditTextData>& entry);
  bool playTextRunStatus();
  // Codes 46 (the text parameters of the layer the next characters go to) and 47 (one of
  // those characters).
  bool playTextAttrStatus();
  bool playTextCharStatus();
  bool playLayerStatus();
  bool playSelectShape(Byte code, const std::vector<Byte>& body);
  bool playSelectCmd(Byte code, const std::vector<Byte>& body);
  bool playSelectName(Byte code, const std::vector<Byte>& body);
  bool playSelectTransform(Byte code, const std::vector<Byte>& body);
  bool playAlphaCoverage(Byte code, const std::vector<Byte>& body);
  bool playAlphaPaste(const std::vector<Byte>& body);

  bool playPasteTextLayer(const std::vector<Byte>& body);
  bool playPasteLayers(const std::vector<Byte>& body);
  void clearLayerListStat();
  void clearTextListStat();

  TPaper& m_paper;
  int m_stepDepth = 0;
  // Replay resources.
  std::unique_ptr<CPenShapeObj> m_penShapeObj;              // the parameter nib
  std::unique_ptr<CPenShapeObj> m_penShapeImg;              // the current image nib
  std::unique_ptr<CPenRender> m_playPenRender;              // the version-4 renderer
  std::unique_ptr<CPenRender5> m_playPenRender5;            // the version-5 renderer
  std::vector<std::unique_ptr<TChannel>> m_penShapeImages;  // decoded nib images, by arrival
  std::map<Cardinal, Cardinal> m_nibIndex;                  // nib serial -> index
  // One image nib per serial whose pyramid the version-6 engine references.
  std::map<Cardinal, std::unique_ptr<CPenShapeObj>> m_nibObjs;
  std::vector<std::unique_ptr<CPat8>> m_tones;
  std::map<Cardinal, Cardinal> m_toneIndex;  // tone serial -> index
  // What the layer-status packets collected for the next paste.
  std::unique_ptr<TFontList> m_textListStat;
  CLayerMngr::TLayerList m_layerListStat;
  // The event in which the first collected layer was loaded into the flow image.
  Cardinal m_flowLoadEvent = ~Cardinal(0);
  Integer m_curTone = -1;
};

// The document's player adapter: what TPaper calls of its player.
class TPaperPlayer final : public IPaperPlayer {
 public:
  explicit TPaperPlayer(TPaper& paper);
  ~TPaperPlayer() override;
  bool isPlaying() const override { return m_player.isPlaying(); }
  TStroke* playStroke() const override { return m_player.playStroke.get(); }
  bool startRecording(TStroke* AStroke, Integer AUndoDepth, Integer ARedoDepth) override;
  Integer loadEventFile(const std::string& APath) override;
  eEvStartStat startPlaying() override { return m_player.startPlaying(); }
  bool fileProtected() const override { return m_player.fileProtected; }
  Word fileVersion() const override { return m_player.fileVersion; }
  void updateStrokeMngr(IOlderStrokeMngr*) override { m_player.updateStrokeMngr(); }
  CPenRender* playPenRender() const override { return m_player.playPenRender(); }
  CPenRender5* playPenRender5() const override { return m_player.playPenRender5(); }
  CColorSlotGroup* playGradGroup() override { return m_player.getPlayGradGroup(); }
  CEventPlayer& player() { return m_player; }

 private:
  std::unique_ptr<IEventPaper> m_source;
  CEventPlayer m_player;
};

// The document's running player; nil when it has none.
CEventPlayer* eventPlayerOf(const TPaper& paper);
// One playback step of the document's player (epsError without one). A stop or hand-over
// asked for during the step runs when it returns.
eEvPlayStat playEventStep(TPaper& paper);
// Ends the replay and hands its stream to the document's recorder, which records on after
// it; loadedOnly for a stream that was loaded and never played (a document's event data).
// Asked for while a step runs, it is done when the step returns (answering true). False,
// with a warning and the recorder stopped, when the stream cannot be handed over.
bool changeToEventAppendMode(TPaper& paper, bool loadedOnly);
// The event data of a document file, read at the stream's read position, becomes the
// document's recording, which goes on in append mode. The event-data status of the read
// (0: done; 40 when no player can be made); on failure the document keeps its own recording
// and the stream its position.
Byte appendDocEventData(TPaper& paper, TStream& in, TProgressDlg* dlg);

}  // namespace vg
