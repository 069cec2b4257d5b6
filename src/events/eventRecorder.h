// CEventRecorder: the event manager a document records into. Every document operation calls
// one of its writers before it changes anything: the status packets it depends on go first as
// inner packets, written only when their value changed since the last packet of that kind,
// then the operation's own closing packet. Undo and redo of the document step the ring of
// event starts with undoEvent and redoEvent, so the stream always holds exactly the events of
// the document's history.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MyStream.h"
#include "events/eventMngr.h"

namespace vg {

class CPat8;
class TFontList;
class TEditTextData;

// A run of text outline segments as the text packets carry them.
struct SEvTextOutLineData {
  TPointF startPoint;
  TPointF endPoint;
};
static_assert(sizeof(SEvTextOutLineData) == 16);

#pragma pack(push, 1)
// A layer's attributes as the layer packets carry them.
struct SEvLayerAttr {
  Word index;
  Byte mode;     // TLayerMode
  Byte opacity;  // 0..255
  Word flags;    // bit 0 visible, 1 transparency locked, 2 clipped, 4 dither enabled
};
// The attributes with the dither settings and the layer kind.
struct SEvLayerAttrEx {
  SEvLayerAttr attr;
  Byte dither;         // density
  Byte layerType;      // eLayerType
  Cardinal ditherVal;  // the dither generator's current value
  Cardinal link;       // 0, or the link index in a pasted-layer record
  Word resv;
};
// The ruler a ruler packet edits (0/80).
struct SEvRulerAttr {
  Word index;
  Word rulerType;
  Byte dens;
  Byte visible;
  Word resv0;
  Word resv1;
};
#pragma pack(pop)
static_assert(sizeof(SEvRulerAttr) == 10);
static_assert(sizeof(SEvLayerAttr) == 6 && sizeof(SEvLayerAttrEx) == 18);

class CLayerData;
class TChannel;
struct SColorMask;
struct SPicCol;
struct SFltFloor;
struct SRulerEventInfo;
struct sFSize;
enum eMaskAddType : Byte;
class TMTC;
struct SZlyHeader;
struct SBlkTextData;
class TFontList;
struct TLayerOptionValue;
union LDATA;

class CEventRecorder : public CEventMngr {
 public:
  using CEventMngr::CEventMngr;

  bool isRecording() const { return isActive() && canRecord(); }
  bool changeBufSize(Integer bk, Integer fr) { return evTopTable->realloc(bk, fr); }
  Cardinal getDataSegCount() const;
  // Writes count stream bytes from offset to the stream, segment by segment; the bytes written.
  Cardinal saveData(TStream& stream, Cardinal offset, Cardinal count) const;
  // The closed events only.
  Cardinal saveDataAll(TStream& stream) const { return saveData(stream, 0, topEventPos); }

  Integer getUndoCnt() const { return evTopTable->backCnt; }
  Integer getRedoCnt() const { return evTopTable->foreCnt >= 2 ? evTopTable->foreCnt - 1 : 0; }
  bool undoEvent();
  bool redoEvent();
  bool clearUndo() { return evTopTable->clearForeCnt() > 0; }
  bool clearRedo() { return evTopTable->clearForeCnt() > 0; }
  // Clears the target-object flag (the one its caller, the document's undo, passes) and
  // answers the flag set as it was.
  bEvEnbF disableEnbStat(const bEvEnbF& flags);

  // ---- basic status ----
  bool writeControlStatus();
  bool writeBasicStatus();
  bool writePenStatus();
  bool writeAllStatus();
  bool writeInfo(Byte code, Cardinal length, const void* data);
  // Each: 1 written, 0 unchanged, 2 failed.
  int writePaperStat();
  int writePaperColor();
  int writeBgColor();
  int writeGradPos();
  int writeGradType();
  int writeMaskColor();
  int writeTrgtObj();
  int writeEvFlags();
  int writePenFlags();
  int writePenAttr();
  int writePenSize();
  int writePenEffect();

  // ---- information packets (group 1) ----
  // Info 17: the UTC time of the moment of writing, also kept in cache.infoSysTime.
  bool writeInfoSysTime();
  bool writeInfoAll();

  // ---- recording marks and paper events (group 2) ----
  // Basic status, information packets, then {2, 254}. True when not recording.
  bool pushEventBegin();
  // The end-of-recording event {2, 255}; the recorder then stays in esEnd.
  bool pushEventFin();
  // New paper (codes 0 and 8), written after the control status. True when not recording.
  bool pushEventCreatePaper(Integer pw, Integer ph, Integer lw, Integer lh);
  bool pushEventCreatePaperEx(Integer pw, Integer ph, Integer lw, Integer lh, Integer dpi, bool ctp,
                              bool ltp, Word verRuler);
  // The remaining paper writers answer false when not recording.
  bool pushEventPaperColor(Cardinal col);
  bool pushEventResize(Integer w, Integer h, Byte place, Integer ver);
  bool pushEventResolutionOld(Integer w, Integer h, Integer ver);
  bool pushEventResolutionHQ(Integer w, Integer h, Integer ver);
  bool pushEventResolutionHQ2(Integer w, Integer h, Integer ver);
  bool pushEventGlobalCmd(Byte code);
  bool pushEventGlobalData2(Byte code, Integer idx, Word d0, Cardinal d1, Cardinal d2);
  // Clears the target-object flag afterwards, whether or not the write succeeded.
  bool pushEventGlobalVis(Integer idx, Integer dt, Byte code);
  bool pushEventCrop(Integer idx, const sBox& bx);
  bool pushEventCropEx(Integer idx, const sBox& bx, Integer ver);

  // ---- strokes ----
  bool pushEventStrokeBegin(Single x, Single y, Single p);
  bool pushEventStrokeAdd(Single x, Single y, Single p);
  bool pushEventStrokeEnd();
  bool addStrokePoint(Single x, Single y, Single p, bool close);
  bool writeStrokePoints(Cardinal n, bool close);

  // ---- pen and brush status of the three stroke generations; 0, 1 or 2 ----
  int writePen4Status();
  int writePen5Status();
  int writeBrush6Status();
  int writePen4Shape();
  int writePen5Shape();
  int writeBrush6Shape();
  int writePen4ShapeObj(const CPenShapeObj& obj);
  int writePen5ShapeObj(const CPenShapeObj& obj);
  int writeBrush6ShapeObj(const CPenShapeObj& obj);

  // ---- tone and gradient status; 0, 1 or 2 ----
  int writeToneStatus();
  int writeToneObj(const CPat8& pat);
  bool writeToneObjEvent(const CPat8& pat);
  int writeGradGroup(bool force);

  // ---- text layers ----
  // Packet 35; enbTextLayer is set while it is written.
  bool writeCreateTextLayer(Integer idx, Integer w, Integer h, Byte lm, Byte trn);
  // Packets 34 and 33, written every time; they refresh their caches.
  bool writeFontAttr(const SEvLogFontW* lf, Word spac, Word lead);
  bool writeFontText(const char16_t* text);
  // Packet 46, from values or from a character list.
  bool writeFontAttr2(Word idx, Word length, Byte align, Byte vert, Byte mask);
  bool writeFontAttr2(Word idx, const TFontList& list, Byte initVer);
  static void makeFontAttr2(SEvTextData& rec, Word idx, const TFontList& list, Byte initVer);
  // Packet 47 (or code 96 for the characters of pasted layers): the 234-byte character record
  // and its outline. False when the outline's byte count does not fit its 16-bit field.
  bool writeFontText2(const TEditTextData& obj, Integer code = 47);
  static bool makeFontText2(std::vector<Byte>& dyn, const TEditTextData& data,
                            const std::string& codePage);
  // 234 + 16 per outline segment; 0 for nil.
  static Integer getFontText2DataLength(const TEditTextData* data);

  // The code page of the 8-bit font names in character records.
  std::string legacyCodePage = "CP932";

  // ---- layer packets (group 4) ----
  // The attribute records of a layer as it is now; the writers change one field of them.
  static void makeLayerAttr(Integer idx, const CLayerData& ld, SEvLayerAttr& rec);
  static void makeLayerAttrEx(Integer idx, const CLayerData& ld, SEvLayerAttrEx& rec);
  // Basic status, then the record as the closing packet of the code.
  bool writeLayerAttr(Byte code, const SEvLayerAttr& rec);
  bool writeLayerAttrEx(Byte code, const SEvLayerAttrEx& rec);
  // New layer: 0 or its fast form 176; with colour and name: 14 or 177. Other codes write
  // nothing. The target is named again after either.
  bool pushEventLayerCreate(Byte code, Integer idx, Integer w, Integer h, Byte lm, Byte trn,
                            bool vis, bool prt);
  bool pushEventLayerCreateEx(Byte code, Integer idx, Integer w, Integer h, Byte lm, Byte trn,
                              Cardinal col, const std::u16string& str, bool vis, bool prt);
  // Blend mode (16), opacity (17), visibility (18, names the target again), transparency lock
  // (20), clipping (52 on, 53 off, names the target again), dither (21) and a text layer made
  // raster (70): the layer's attributes with the one value as given.
  bool pushEventLayerMode(const SEvLayerAttr& attr, Byte lm);
  bool pushEventLayerTrans(const SEvLayerAttr& attr, Byte trn);
  bool pushEventLayerVisible(const SEvLayerAttr& attr, bool vis);
  bool pushEventLayerMaskProtected(const SEvLayerAttr& attr, bool sw);
  bool pushEventLayerClipping(const SEvLayerAttr& attr, bool clip);
  bool pushEventLayerDither(const SEvLayerAttrEx& attr, bool enb, Byte diz, Cardinal val);
  bool pushEventLayerRasterizeText(const SEvLayerAttrEx& attr);
  // A text layer's text moved by (dx, dy) (69, without status).
  bool pushEventLayerMoveText(Integer idx, Integer dx, Integer dy);
  // Text drawn for layer idx (68; 71 when it forms the selection), without status: with
  // isNewLayer the layer's creation (0/35, w x h, normal mode, opaque) first, then the runs'
  // attributes (0/46) and one character packet (0/47) per run; the closing packet holds the
  // position and the box.
  bool pushEventLayerDrawText(Integer idx, Integer w, Integer h, TPoint dstPos, const sBox& box,
                              const TFontList& text, bool vert, bool isNewLayer, bool isTargetMask);
  // A free transform: 80 (group 4) or 33 (group 10), nothing (false) for any other code; the
  // 14-byte head, then the points. Several layers (4/131): the document's active layer, the
  // listed indices, then the points.
  bool pushEventFreeTransformEx(Integer idx, Byte method, bool simple, Byte target, Byte mapping,
                                Byte perspective, Byte version, const TPointF* points,
                                Integer count, Byte code);
  bool pushEventSelectedLayersTransform(Integer active, const std::vector<Integer>& list,
                                        Byte method, bool simple, Byte target, Byte mapping,
                                        Byte perspective, Byte version, const TPointF* points,
                                        Integer count);
  // A command on one layer or between two; false and nothing written for a code the writer
  // does not carry.
  bool pushEventLayerCmd(Integer idx0, Integer idx1, Integer code);
  bool pushEventLayerCmdEx(Integer idx0, Integer idx1, Cardinal param0, Cardinal param1,
                           Integer code);
  // A command on a list of layers: the destination, the list and one data cell.
  bool pushEventLayersCmd(Integer code, Integer dst, const std::vector<Integer>& list, LDATA data);
  // Moves: by an offset (6), with flags and version (7), to a position (73), of the selected
  // area with a saved selection (12, 13), of linked layers (66, 67).
  bool pushEventLayerMove(Integer idx, Integer dx, Integer dy);
  bool pushEventLayerMoveEx(Integer idx, Integer f, Integer dx, Integer dy, Integer ver);
  bool pushEventLayerMoveEx2(Integer idx, Integer x, Integer y, bool moveMask);
  bool pushEventLayerSelectMove(Integer idx, Integer midx, const TPoint& ofs);
  bool pushEventLayerSelectMoveEx(Integer idx, Integer midx, Integer t, const TPoint& ofs);
  bool pushEventLayerLinkMove(Integer idx, const TPoint& ofs);
  bool pushEventLayerLinkSelectMove(Integer idx, Integer midx, const TPoint& ofs);
  // The selected area of one layer and those moving with it (96).
  bool pushEventLayerMoveSelectArea(Integer idx, Integer midx, const TPoint& ofs, bool copy);
  // Several layers moved by an offset (128, with the selection 129; flag: the selection moved
  // along), their selected area moved (130; flag: copy), or moved with a target per layer (151:
  // each index followed by its eMoveTarget byte and a zero byte).
  bool pushEventLayersMove(Byte code, const std::vector<Integer>& list,
                           const std::vector<Byte>& targets, const TPoint& ofs, Integer active,
                           Integer mask, bool flag);
  // Link (64) or unlink (65), written without status.
  bool pushEventLayerLink(Byte code, Integer idx, Integer dst);
  // Clipping groups: release (54), bind (55), bind, newer (86).
  bool pushEventLayerClippingGroupData(Byte code, Integer idx, Word d0, Cardinal d1, Cardinal d2);
  // The name of a layer (4/26) or a saved selection (10/15), UTF-16 with its NUL.
  bool pushEventObjName(Byte group, Byte code, Integer idx, const std::u16string& name);
  // Code 81: count flags, one per layer; a flagged layer takes the visibility.
  bool pushEventLayersVisible(bool visible, const bool* targets, Integer count);

  // An image packet: group 12 (code 0, 1, 3, 4 pastes, 5 an opened picture; basic status
  // first, closing, the target named again) or, in any other group, an inner packet without
  // status (the floor textures 0/128, 0/129). The header and a non-empty name travel when given.
  bool pushEventImagePacket(Byte group, Byte code, Integer idx, const TMTC& tc,
                            const SZlyHeader* lyr, const std::u16string* nam);
  bool pushEventImage(Integer idx, const TMTC& tc, const SZlyHeader* lyr, const std::u16string* nam,
                      Byte code);
  // Code 119 after the basic status: for each layer (topmost first) a text layer's characters
  // (0/96) and the pasted-layer packet 0/97 with the used part of its image.
  bool pushEventPasteLayers(Integer dst, const std::vector<CLayerData*>& layers, Cardinal data);
  bool writePasteLayers(const std::vector<CLayerData*>& layers);
  // Code 72 after the basic status and the characters of the runs (0/96): the layer header,
  // the text block and the name (the layer's title, else the text of its runs).
  bool pushEventLayerPasteTextLayer(const SZlyHeader& header, const SBlkTextData& text,
                                    const TFontList* runs, const std::u16string& name);
  // Code 160, without status: the properties the bits name (bit 0 the name follows); with bit
  // 9 the tone pattern packet 0/38 closes the event.
  bool pushEventLayerProperties(Integer idx, const TLayerOptionValue& v, Cardinal bits);

  // Appends a name as UTF-16 with its NUL, little-endian, and gives its byte count; false when
  // that does not fit a Word.
  static bool appendWideName(const std::u16string& name, std::vector<Byte>& out, Word& len);

  // ---- layer-set packets (group 7); the structural ones name the target again ----
  bool pushEventLayersetCreate(Integer idx, TLayerMode mode, const std::u16string& caption);
  // The listed layers moved into a new set at dst.
  bool pushEventLayersetCreateFromLayers(Integer dst, TLayerMode mode,
                                         const std::u16string& caption,
                                         const std::vector<Integer>& list);
  bool pushEventLayersetInsert(Integer src, Integer dst);
  bool pushEventLayersetDelete(Integer idx);
  bool pushEventLayersetMerge(Integer idx, Cardinal version);
  bool pushEventLayersetDuplicate(Integer idx, bool changeCaption);

  // ---- layer-mask packets (group 8) ----
  bool pushEventLayerMaskCreate(Integer idx, Byte type);
  bool pushEventLayerMaskCreateFromSelection(Integer idx, Integer midx, Byte type);
  bool pushEventLayerMaskCreateFromTransparency(Integer idx, Byte type);
  bool pushEventLayerMaskDelete(Integer idx);
  bool pushEventLayerMaskMerge(Integer idx);
  bool pushEventLayerMaskLink(Integer idx, bool link);
  bool pushEventLayerMaskEnable(Integer idx, bool enable);
  bool pushEventLayerMaskFillAll(Integer idx, Word value);
  bool pushEventLayerMaskMove(Integer idx, Integer midx, Integer dx, Integer dy, bool moveSelect);

  // ---- fills and figures (group 6); all status first ----
  // The seed form (7 flood fill, 8 flood erase, 9 magic wand): the click and four values.
  bool pushEventFillCmd(Integer idx, const TPoint& seedpos, Byte op0, Byte op1, Byte op2, Byte op3,
                        Byte code);
  // The two-point form (0 fill all, 1 rectangle, 2 gradient, 5 clear with the mask, 16 mask
  // rectangle); a nil point travels as zeros. The gradient writes its colours (0/40) first.
  bool pushEventFillCmd(Integer idx, Cardinal col, const TPointF* p0, const TPointF* p1, Byte code);
  // The anti-alias form (10 ellipse, 17 mask ellipse).
  bool pushEventFillCmd(Integer idx, Cardinal col, const TPointF* p0, const TPointF* p1,
                        bool antiAlias, bool fillWithAlphaFixed, Byte code);
  // Polygons: the older form (4) and the one with the flags (11, 18 in the mask).
  bool pushEventFillPoly(Integer idx, Integer n, const TPointF* list, Byte code);
  bool pushEventFillPoly(Integer idx, Integer n, const TPointF* list, bool antiAlias,
                         bool fillWithAlphaFixed, Byte code);

  // ---- selections (group 10); the basic status first ----
  bool pushEventSelectCmd(Integer idx, Integer midx, Byte code);
  bool pushEventSelectCmdData2(Integer idx, Integer midx, Integer d0, Integer d1, Byte code);
  // Rectangle (16) and ellipses (17, 19); the ellipse with its anti-alias flag (27).
  bool pushEventSelectDrawCmd(Integer idx, Integer midx, eMaskAddType mat, const TPointF* p0,
                              const TPointF* p1, Byte code);
  bool pushEventSelectDrawCmd(Integer idx, Integer midx, eMaskAddType mat, const TPointF* p0,
                              const TPointF* p1, bool antiAlias, Byte code);
  bool pushEventSelectPoly(Integer idx, Integer midx, eMaskAddType mat, Integer n,
                           const TPointF* list, Byte code);
  bool pushEventSelectPoly(Integer idx, Integer midx, eMaskAddType mat, Integer n,
                           const TPointF* list, bool antiAlias, Byte code);
  // The selection's free transform (32): the four corners and the simple flag.
  bool pushEventSelectFreeTransform(const TPointF& toplft, const TPointF& toprht,
                                    const TPointF& btmrht, const TPointF& btmlft, bool simple,
                                    Byte code);
  bool pushEventSelectName(Integer idx, const std::u16string& name) {
    return pushEventObjName(10, 15, idx, name);
  }

  // ---- channel results (group 13); all status first, then the used box of the channel ----
  // False, with no group-13 packet, for an empty channel or a code outside the writer's list.
  // Older seed fills (0, 4), wand (1), text shapes (16, 17), colour range (32).
  bool pushEventAlpha(Integer idx, Integer midx, const sSize& sz, const TPoint* seedpos,
                      const TChannel& ch, eMaskAddType mt, Byte op0, Word op1, Byte op2, Byte code);
  // Seed fills (2, 5), wand (3) and text shapes (16, 17) with the layer's offset and size.
  bool pushEventAlphaEx(Integer idx, Integer midx, const sSize& sz, const TPoint& ofspos,
                        const TPoint& seedpos, const TChannel& ch, eMaskAddType mt, Byte op0,
                        Word op1, Byte op2, Byte code);
  // A pasted selection (33) at AMaskIdx with its view position and title.
  bool pushEventAlphaPaste(Integer AMaskIdx, const TChannel& ACh, eMaskAddType AMatType,
                           const TPoint* AViewPos, const std::u16string& ATitle, Byte code);
  // Text drawn as a shape (16, 17): the font (0/34) and text (0/33) first.
  bool pushEventAlphaFont(Integer idx, Integer midx, const sSize& sz, const TChannel& ch,
                          eMaskAddType mt, const SEvLogFontW* lf, Word spac, Word lead,
                          const char16_t* text, Byte code);
  // A colour-range selection (32): its settings and picked colours (0/136) first.
  bool pushEventAlphaColorRange(Integer idx, Integer midx, const sSize& sz, const TChannel& ch,
                                eMaskAddType mt, const SColorMask& cm, const SPicCol* cols);
  // The used box of a channel captured (top row first) and packed: out the packed bytes and a
  // pad byte when their count is odd, raw the captured count, packed the count without the pad.
  // False for an empty channel.
  static bool packChannel(const TChannel& ch, sBox& box, std::vector<Byte>& out, Cardinal& raw,
                          Cardinal& packed);
  // The colour-range settings, an inner packet: 20 + 8 x cm.cnt bytes after the length.
  bool writeColorRange(const SColorMask& cm, const SPicCol* cols);

  // ---- filters (groups 32 to 35 and 38); all status first ----
  // Each writes nothing and answers false for a code outside its group's list.
  bool pushEventFilter0(Integer idx, Integer midx, Byte code);
  bool pushEventFilter2(Integer idx, Integer midx, Byte code, LDATA d0, LDATA d1);
  bool pushEventFilter4(Integer idx, Integer midx, Byte code, const LDATA* d);  // d0 to d3
  bool pushEventFilter6(Integer idx, Integer midx, Byte code, const LDATA* d);  // d0 to d5
  // The 50-byte header and its allLen data bytes; false when count x eachLen does not fit the
  // header's Word or differs from allLen.
  bool pushEventFilterComplex(Byte code, const SEvFilterComplex& fc, const void* data);
  // The floor (99): the textures in use as image packets 0/128 and 0/129, then the parameters.
  bool pushEventFilterFloor(Integer idx, Integer midx, const SFltFloor& param);

  // ---- ruler packets (group 14) and the ruler attribute (0/80): no status, only while
  // recording ----
  static SEvRulerAttr makeRulerAttr(const SRulerEventInfo& ruler);
  // The inner attribute packet, kept in the cache (enbRulerAttr set).
  bool writeRulerAttr(const SEvRulerAttr& attr);
  bool writeRulerCreate(Byte code, const sRect& r, const std::u16string& title);
  // Duplicate (1), remove (2), activate (4), visibility (7): the attribute layout.
  bool writeRulerCmd(Byte code, Integer idx, Integer type, bool visible);
  bool writeRulerMove(Integer src, Integer dst);
  bool writeRulerName(const std::u16string& title);
  bool writeRulerDens(Integer idx, Integer dens);
  bool writeRulerPaste(const std::u16string& title, const std::vector<Byte>& record);
  // By code: 1, 2, 7 (the ruler's index, kind, visibility), 3 (param0 the first index, param1
  // the second), 4 (param0 the activation), 5 (attribute, title), 6 (param0 the density), 8
  // (attribute, record), 19 (attribute, perspective options); any other code writes nothing.
  bool pushEventRuler(const SRulerEventInfo& ruler, Byte code, Cardinal param0, Cardinal param1);
  // New rulers (0, 9): the attribute, then the rectangle and title.
  bool pushEventRuler(const SRulerEventInfo& ruler, Byte code, const sRect& r);
  // Perspective edits: a point (16), the floor (17), the eye level's turn (18).
  bool pushEventRulerPers(const SRulerEventInfo& ruler, Integer vanishIdx, Integer cmd,
                          const TPointF& movePos, Byte code);
  bool pushEventRulerPers(const SRulerEventInfo& ruler, Integer cmd, const TPointF* floor4,
                          Byte code);
  bool pushEventRulerPers(const SRulerEventInfo& ruler, Integer cmd, Single angle, Byte code);
  // Parallel: 33 the angle, 34 the options, 37 the snap way. Radiant: 35 the centre, 36 the
  // options.
  bool pushEventRulerParallel(const SRulerEventInfo& ruler, Single rot, Cardinal col, Word dens,
                              Word space, Word snapWay, Byte code);
  bool pushEventRulerRadiant(const SRulerEventInfo& ruler, const TPointF& pos, Cardinal col,
                             Word dens, Word space, Byte code);
  // Circle: 38 a handle move, 39 angle and radii, 40 colour (density in its top byte) and radii;
  // another code answers true and writes nothing.
  bool pushEventRulerMoveCircle(const SRulerEventInfo& ruler, Word cmd, const sFSize& moveVal,
                                Byte code);
  bool pushEventRulerOptCircle(const SRulerEventInfo& ruler, Single angle, const sFSize& radius,
                               Byte code);
  bool pushEventRulerOptCircle2(const SRulerEventInfo& ruler, Cardinal color, const sFSize& radius,
                                Byte code);

  // ---- layer-group packets (group 5) ----
  bool pushEventGroupIn(Integer idx, bool in, Integer cnt, const std::vector<Byte>& tbl0,
                        const std::vector<Byte>& tbl1);
  bool pushEventGroupData2(Byte code, Integer idx, Word d0, Cardinal d1, Cardinal d2);
  bool pushEventGroupMovePos(Byte code, Integer idx, Integer midx, const TPoint& ofs, Cardinal d0,
                             Cardinal d1);

 private:
  // The 42-byte set head with the caption (and for code 16 the indices) after it.
  bool writeLayersetHead(Byte code, Integer idx, TLayerMode mode, const std::u16string& caption,
                         const std::vector<Integer>& list);
  // The 12-byte set commands; the target is named again whatever was written.
  bool writeLayersetCmd(Byte code, Integer idx, Word d0, Cardinal d1);
  bool writeLayerMaskCreate(Byte code, Integer idx, Integer midx, Byte type);
  bool writeLayerMaskCmd(Byte code, Integer idx, Word value);
  // The 20-byte move of a selected area with a saved selection (12, 13, 67).
  bool writeLayerSelectMove(Byte code, Integer idx, Integer midx, Integer t, const TPoint& ofs);
  int writeShapeStatus(Byte shortCode, Byte longCode, eEvEnb paramFlag, SEvPenShapeID& shortCache);
  int writeShapeObj(Byte longCode, const CPenShapeObj& obj, SEvPenShapeID& shortCache);
  int writePenRenderStatus(ePaintLevel level);
  // The body of the three resolution writers: basic status, the text of every text layer,
  // then the packet of the code.
  bool writeResolutionEvent(Integer w, Integer h, Integer ver, Byte code);
  // LH5-packs an 8-bit image for the nib and pattern packets: out receives the packed bytes and
  // a pad byte when their count is odd; packed the count without the pad. False on failure.
  static bool packImage(const Byte* src, std::size_t n, std::vector<Byte>& out, Cardinal& packed);
  // Builds the pattern packet (codes 36 and 38); false for an unknown pattern kind.
  bool makePatternPacket(const CPat8& pat, std::vector<Byte>& fixed, std::vector<Byte>& image);
};

}  // namespace vg
