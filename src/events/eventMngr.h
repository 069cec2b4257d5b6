// CEventMngr: one event stream in memory. The stream is a run of packets held in segments of
// unitLen bytes that never move (the stream grows by whole segments); the manager keeps the
// end of the last closed event, the number of closed events, a ring of the start offsets of
// recent events (undo and redo step over it), the status caches with their valid flags, and
// the stroke batching state. It is the base of the recorder and of the player.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brush/brushParam.h"
#include "core/MyStream.h"
#include "codec/stream.h"
#include "core/exUtils2.h"
#include "events/eventSource.h"
#include "events/eventTypes.h"

namespace vg {

// Gives a segment's buffer back to segment memory with the size it was taken for.
struct SegmentRelease {
  Cardinal bytes = 0;
  void operator()(Byte* p) const noexcept;
};

// One segment of a stream; it never grows.
class CMemSeg {
 public:
  CMemSeg() = default;
  explicit CMemSeg(Cardinal size);
  explicit CMemSeg(const CMemSeg& src);
  CMemSeg& operator=(const CMemSeg&) = delete;

  bool isValid() const { return buffer != nullptr; }
  void freeBuf();
  bool alloc(Cardinal size);
  // 0 without a buffer or at an offset at or past the end; otherwise the count cut to the end.
  Cardinal writeData(const void* src, Cardinal offset, Cardinal count);
  Cardinal readData(Cardinal offset, void* dst, Cardinal count) const;

  std::unique_ptr<Byte[], SegmentRelease> buffer;
  Cardinal length = 0;
};

// The status caches: the payload last written or read per status packet.
struct SEvStatusCaches {
  SEvAppStat appStat{};
  SEvPaperStat paperStatus{};
  SEvPaperColor paperColor{};
  SEvBgColor bgColor{};
  SEvMaskColor maskColor{};
  SEvGradPos gradPos{};
  SEvGradType gradType{};
  SEvTrgtObj trgtObj{};
  SEvTrgtObjEx trgtObjEx{};
  SEvFlags evFlags{};
  SEvPenFlags penFlags{};
  SEvPenAttr penAttr{};
  SEvPenSize penSize{};
  SEvPenEffect penEffect{};
  std::array<Byte, 68> fontAttrA{};
  std::array<Byte, 100> fontAttr{};
  SEvTextData textData{};
  std::u16string fontText;
  SEvToneID toneCache{};
  std::array<Byte, 10> rulerAttr{};
  const void* textListStat = nullptr;   // referenced, not owned
  const void* layerListStat = nullptr;  // referenced, not owned
  SEvPenMap pen4Map{};
  SEvPen5Color pen4Color{};
  SEvPenParam pen4Param{};
  SEvPenAttrEx pen4Attr{};
  SEvPenShapeID pen4ShapeID{};
  SEvPenRenderMode pen4RenderMode{};
  SEvPenRenderParam pen4RenderParam{};
  SEvPenRenderOpt pen4RenderOpt{};
  SEvPen4StrokeParam pen4StrokeParam{};
  SEvPenMap pen5Map{};
  SEvPen5Color pen5Color{};
  SEvPenParam pen5Param{};
  SEvPenAttrEx pen5Attr{};
  SEvPenShapeID pen5ShapeID{};
  SEvPenRenderMode pen5RenderMode{};
  SEvPenRenderParam pen5RenderParam{};
  SEvPenRenderOpt pen5RenderOpt{};
  SEvPen5StrokeParam pen5StrokeParam{};
  TBrushParam FBrush6Param{};
  Integer FBrush6JitterSeed = 0;
  SEvPenShapeID FBrush6ShapeId{};
  SEvInfoSysTime infoSysTime{};
};

class CEventMngr {
 public:
  static constexpr Cardinal kDefaultMemLen = 1u << 20;
  static constexpr Cardinal kDefaultUnitLen = 65536;

  CEventMngr(IEventPaper* owner, Cardinal mlen = kDefaultMemLen, Cardinal usz = kDefaultUnitLen);
  virtual ~CEventMngr();
  CEventMngr(const CEventMngr&) = delete;
  CEventMngr& operator=(const CEventMngr&) = delete;

  bool isInitOK() const { return evTopTable != nullptr && unitLen > 0; }
  bool isActive() const;
  bool canRecord() const { return curStatus == esRecording; }
  bool isStroking() const { return evEnbStat.has(enbStroking); }

  bool reset();
  bool start(const SEvStrokeFields* stroke, const IEventToneSource* toneMngr, Integer bk,
             Integer fr);
  bool restart();
  bool startRecording(const SEvStrokeFields* stroke, const IEventToneSource* toneMngr, Integer bk,
                      Integer fr);
  void stopRecording() { reset(); }
  void continueRecording() { curStatus = esRecording; }
  void updateStrokeMngr();

  void getSegPos(Cardinal offset, Cardinal& seg, Cardinal& inner) const {
    seg = offset / unitLen;
    inner = offset % unitLen;
  }
  bool addSegment();
  bool ensureRoom(Cardinal count);
  // Writes at most unitLen bytes at offset (within the stream or at its end); curLength is
  // not moved. Returns the bytes written.
  Cardinal writeData(Cardinal offset, const void* src, Cardinal count);
  Cardinal writeData(const void* src, Cardinal count) { return writeData(curLength, src, count); }
  // Any count, in unitLen pieces; raises curLength to the end of each piece written.
  Cardinal writeDataEx(Cardinal offset, const void* src, Cardinal count);
  Cardinal writeDataEx(const void* src, Cardinal count) {
    return writeDataEx(curLength, src, count);
  }
  // Where count bytes (1..unitLen) appended at the stream's end can be written in place: the
  // address inside the end's segment, with the room writeData would make; nullptr where they
  // would cross into the next segment or writeData would refuse them. commitAppend then adds
  // that many bytes written there to the stream.
  Byte* appendSpan(Cardinal count);
  void commitAppend(Cardinal count) { curLength += count; }
  // 0 unless the range lies within curLength.
  Cardinal readData(Cardinal offset, void* dst, Cardinal count) const;
  Cardinal readDataEx(Cardinal offset, void* dst, Cardinal count) const;
  // The count bytes at offset in place: nil unless they lie within curLength and in one
  // segment (readData copies them across a segment's end).
  const Byte* dataSpan(Cardinal offset, Cardinal count) const;
  // Asks for the count bytes at offset (those within curLength) to be brought into the cache.
  void prefetchData(Cardinal offset, Cardinal count) const;

  bool writePacketRaw(SEventHdr hdr, const void* payload, Cardinal len);
  // An inner packet; a failed packet leaves the stream as it was.
  bool writePacket(SEventHdr hdr, const void* payload, Cardinal len, const void* extra = nullptr,
                   Cardinal extraLen = 0);
  // writePacket whose extra part of extraLen bytes the caller's writer appends (with
  // writeDataEx), so that it need not be gathered in memory first; the writer answers false
  // when a write fell short. A packet whose bytes end elsewhere than extraLen after the payload
  // fails, and a failed packet leaves the stream as it was.
  using ExtraWriter = bool (*)(CEventMngr& mngr, void* context);
  bool writePacketParts(SEventHdr hdr, const void* payload, Cardinal len, Cardinal extraLen,
                        ExtraWriter write, void* context);
  bool pushPacket(Byte group, Byte code, const void* payload, Cardinal len,
                  const void* extra = nullptr, Cardinal extraLen = 0) {
    return writePacket({group, code}, payload, len, extra, extraLen);
  }
  // The closing packet of an event, then the event is committed.
  bool pushEventPacket(SEventHdr hdr, const void* payload, Cardinal len,
                       const void* extra = nullptr, Cardinal extraLen = 0);
  bool pushEvent(Byte group, Byte code, const void* payload, Cardinal len,
                 const void* extra = nullptr, Cardinal extraLen = 0) {
    return pushEventPacket({group, code}, payload, len, extra, extraLen);
  }
  bool endEvent(const void* extra = nullptr, Cardinal extraLen = 0);
  bool commitEvent();

  // The status writer: 1 written, 0 unchanged, 2 failed. With always set the cache is not
  // compared (the value is written every time).
  int writeStatus(Byte code, const void* value, void* cache, Cardinal size, bool always = false);
  template <class T>
  int writeStatusRec(Byte code, const T& value, T& cache, bool always = false) {
    return writeStatus(code, &value, &cache, sizeof(T), always);
  }
  int writeAppStat();

  // Payload length of the packet whose payload starts at payloadOffset; -1 when invalid.
  std::int64_t getPacketLength(SEventHdr hdr, Cardinal payloadOffset) const;
  bool getLastEventHdr(SEventHdr& hdr) const;
  bool invalidateStatus(Cardinal offset, Cardinal length);
  bool removeLastEvent();
  bool removeEventFin();
  bool changeEvFlags(bool sw, bool& query, Word mask);
  bool setEventProtect(bool sw, bool& query) { return changeEvFlags(sw, query, 0x8000); }
  void CopyData(CEventMngr& src);

  // The player's loading: restart, append length bytes read from the stream, then
  // setupPlayPos; answers the bytes appended.
  Cardinal loadData(TStream& stream, Cardinal length, Cardinal eventCount);
  // The whole stream is closed events to be played from the start.
  void setupPlayPos(Cardinal length, Cardinal eventCount);

  static void makeToneID(SEvToneID& rec, const CPatObj& obj);
  static void makePenShapeID(SEvPenShapeID& rec, const CPenShapeObj& obj);
  static void makePenShapeID(SEvPenShapeID& rec, Cardinal serial, Integer zoom, sSize imgSize);

  Cardinal segmentCount() const { return Cardinal(segments.size()); }
  const CMemSeg& segment(Cardinal i) const { return *segments[i]; }

  // Owner references (not owned).
  IEventPaper* ownerPaper = nullptr;
  const SEvStrokeFields* ownerStroke = nullptr;
  const SPenRenderState* ownerPenRender = nullptr;
  const SPenRenderState* ownerPenRender5 = nullptr;
  const TStrokeManager* ownerStrokeMngr = nullptr;
  const IEventToneSource* ownerToneMngr = nullptr;
  const IEventTools* ownerTools = nullptr;  // tool palette and main window; nil: none

  std::map<Cardinal, Cardinal> mapToneObj;      // id -> offset of its definition packet
  std::map<Cardinal, Cardinal> mapPenShapeObj;  // id -> offset of its definition packet
  CColorSlotGroup curGradGroup{16};

  eEvStat curStatus = esNothing;
  bool fileLoaded = false;
  bool fileProtected = false;
  Byte fileVersion = Byte(kEvFileVersion);
  Word fileExtFlags = 0;
  Cardinal unitLen = 0;
  std::unique_ptr<CRingBufDWORD> evTopTable;
  Cardinal limitLen = 0;
  Cardinal curLength = 0;
  Cardinal topEventPos = 0;
  Cardinal eventCnt = 0;
  bEvEnbF evEnbStat;
  SEvStatusCaches cache;

  // Stroke batching.
  Cardinal strokeTotalCnt = 0;
  Cardinal strokePacketCnt = 0;
  SEvStrokeTarget strokeTarget{};
  Cardinal strokeCnt = 0;
  std::array<SStrokeData, 16> strokeList{};

  // Replay position (the player's).
  Cardinal playTopPos = 0;
  Cardinal playEventTop = 0;
  Cardinal playEventCnt = 0;

 protected:
  std::vector<std::unique_ptr<CMemSeg>> segments;
};

}  // namespace vg
