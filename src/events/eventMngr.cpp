/*
 * Keeps recorded events as one byte stream spread over segments of unitLen bytes. The stream is a
 * row of packets, each a two-byte group and code followed by a payload whose length
 * getPacketLength works out. Packets are appended at curLength; commitEvent closes what lies since
 * topEventPos as one event and notes its start in evTopTable, from where removeLastEvent can take
 * it back. start or restart must come before appending, since they create the first segment.
 * Status values go through writeStatus, which skips those the stream already holds.
 */
#include "events/eventMngr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/MyStream.h"
#include "core/blockMemory.h"
#include "core/mirrorRows.h"
#include "core/patObj.h"
#include "events/packetTable.h"
#include "platform/warning.h"

namespace vg {

// ---- CMemSeg ----

CMemSeg::CMemSeg(Cardinal size) { alloc(size); }

CMemSeg::CMemSeg(const CMemSeg& src) {
  if (src.isValid() && alloc(src.length)) std::memcpy(buffer.get(), src.buffer.get(), length);
}

void CMemSeg::freeBuf() {
  buffer.reset();
  length = 0;
}

void SegmentRelease::operator()(Byte* p) const noexcept { segmentMemoryFree(p, bytes); }

// Asks for at least one byte so that a segment of length 0 still has a buffer. When allocation
// fails, the old buffer and its length stay untouched.
bool CMemSeg::alloc(Cardinal size) {
  const Cardinal bytes = size ? size : 1;
  std::unique_ptr<Byte[], SegmentRelease> p(static_cast<Byte*>(segmentMemoryAlloc(bytes)),
                                            SegmentRelease{bytes});
  if (!p) return false;
  buffer = std::move(p);
  length = size;
  return true;
}

// Cuts the copy at the segment's end and answers what was copied: length 100, offset 90 and count
// 20 copy 10 bytes.
Cardinal CMemSeg::writeData(const void* src, Cardinal offset, Cardinal count) {
  if (!buffer || offset >= length) return 0;
  count = std::min(count, length - offset);
  std::memcpy(buffer.get() + offset, src, count);
  return count;
}

Cardinal CMemSeg::readData(Cardinal offset, void* dst, Cardinal count) const {
  if (!buffer || offset >= length) return 0;
  count = std::min(count, length - offset);
  std::memcpy(dst, buffer.get() + offset, count);
  return count;
}

// ---- CEventMngr ----

CEventMngr::CEventMngr(IEventPaper* owner, Cardinal mlen, Cardinal usz)
    : ownerPaper(owner), unitLen(usz), evTopTable(std::make_unique<CRingBufDWORD>()) {
  const std::size_t hint = usz ? (std::size_t(mlen) + usz - 1) / usz : 0;
  segments.reserve(std::max<std::size_t>(hint, 10));
  cache.FBrush6Param.Init();
}

CEventMngr::~CEventMngr() = default;

bool CEventMngr::isActive() const {
  return isInitOK() && evTopTable->bufPtr != nullptr && limitLen > 0 && !segments.empty();
}

// Answers false before the ring was first allocated, which start ignores and restart passes on.
// Clearing evEnbStat matters because the emptied stream holds no status any more, so writeStatus
// has to write each value afresh.
bool CEventMngr::reset() {
  if (!isInitOK() || evTopTable->bufPtr == nullptr) return false;
  segments.clear();
  limitLen = curLength = topEventPos = eventCnt = 0;
  playTopPos = playEventTop = playEventCnt = 0;
  evEnbStat.clearAll();
  curStatus = esNothing;
  return true;
}

bool CEventMngr::start(const SEvStrokeFields* stroke, const IEventToneSource* toneMngr, Integer bk,
                       Integer fr) {
  if (!isInitOK()) return false;
  reset();
  if (!evTopTable->alloc(bk, fr)) return false;
  // A ring allocated for the first time had nothing to reset; the stream must start empty.
  segments.clear();
  limitLen = curLength = topEventPos = eventCnt = 0;
  evEnbStat.clearAll();
  curStatus = esNothing;
  updateStrokeMngr();
  ownerPenRender = ownerPaper ? ownerPaper->getPenRender(PAINT_LEVEL_kX4) : nullptr;
  ownerPenRender5 = ownerPaper ? ownerPaper->getPenRender(PAINT_LEVEL_kX5) : nullptr;
  ownerStroke = stroke;
  ownerToneMngr = toneMngr;
  return addSegment();
}

bool CEventMngr::restart() {
  if (!reset()) return false;
  evTopTable->restart();
  return addSegment();
}

bool CEventMngr::startRecording(const SEvStrokeFields* stroke, const IEventToneSource* toneMngr,
                                Integer bk, Integer fr) {
  if (!start(stroke, toneMngr, bk, fr)) return false;
  curStatus = esRecording;
  return writeAppStat() != 2;
}

void CEventMngr::updateStrokeMngr() {
  ownerStrokeMngr = ownerPaper ? ownerPaper->getStrokeMngr6() : nullptr;
}

// Adds unitLen to limitLen, the capacity of all segments together. Offsets are 32 bits wide, so
// growth stops before limitLen would pass 0xFFFFFFFF.
bool CEventMngr::addSegment() {
  if (unitLen == 0 || std::uint64_t(limitLen) + unitLen > 0xFFFFFFFFull) return false;
  try {
    auto seg = std::make_unique<CMemSeg>(unitLen);
    if (!seg->isValid()) return false;
    segments.push_back(std::move(seg));
  } catch (...) {
    return false;
  }
  limitLen += unitLen;
  return true;
}

// The strict comparison keeps curLength below limitLen, so the append position lies inside an
// existing segment. With unitLen 1000 and an empty stream, 1000 bytes already cause a second
// segment. Adding one is enough because writeData and appendSpan ask for no more than unitLen.
bool CEventMngr::ensureRoom(Cardinal count) {
  if (std::uint64_t(curLength) + count < limitLen) return true;
  return addSegment();
}

// Leaves curLength alone; writeDataEx and writePacketRaw move it. A count up to unitLen touches at
// most two segments: with unitLen 1000, offset 990 and count 30, 10 bytes end segment 0 and 20
// begin segment 1.
Cardinal CEventMngr::writeData(Cardinal offset, const void* src, Cardinal count) {
  if (count == 0) return 0;
  if (count > unitLen) {
    debugMessage(1, "CEventMngr.writeData: count above the segment size");
    return 0;
  }
  if (offset > curLength) return 0;  // a write never leaves a hole in the stream
  const std::uint64_t end = std::uint64_t(offset) + count;
  if (end > curLength && !ensureRoom(Cardinal(end - curLength))) return 0;
  if (end >= limitLen) return 0;
  Cardinal seg, inner;
  getSegPos(offset, seg, inner);
  const auto* p = static_cast<const Byte*>(src);
  const Cardinal first = std::min(count, unitLen - inner);
  const Cardinal n = segments[seg]->writeData(p, inner, first);
  if (n < first || first == count) return n;
  return n + segments[seg + 1]->writeData(p + first, 0, count - first);
}

// Hands out the memory behind curLength for a caller that fills it directly; curLength does not
// move until the caller commits. Null, for instance when the span would cross a segment border,
// sends the caller to writeDataEx.
Byte* CEventMngr::appendSpan(Cardinal count) {
  if (count == 0 || count > unitLen) return nullptr;
  const std::uint64_t end = std::uint64_t(curLength) + count;
  if (!ensureRoom(count) || end >= limitLen) return nullptr;
  Cardinal seg, inner;
  getSegPos(curLength, seg, inner);
  if (std::uint64_t(inner) + count > unitLen || seg >= segments.size()) return nullptr;
  CMemSeg& s = *segments[seg];
  if (!s.isValid() || std::uint64_t(inner) + count > s.length) return nullptr;
  return s.buffer.get() + inner;
}

Cardinal CEventMngr::writeDataEx(Cardinal offset, const void* src, Cardinal count) {
  const auto* p = static_cast<const Byte*>(src);
  Cardinal total = 0;
  while (total < count) {
    const Cardinal piece = std::min(count - total, unitLen);
    const Cardinal n = writeData(offset + total, p + total, piece);
    const Cardinal end = offset + total + n;
    // curLength must advance after each piece, because writeData refuses an offset beyond it.
    // After a failure it covers the partial data, so callers that need all or nothing put it back
    // themselves.
    if (end > curLength) curLength = end;
    total += n;
    if (n < piece) break;
  }
  return total;
}

// Refuses the whole read when its end lies past curLength, so bytes that were rolled back or
// merely reserved stay out of reach.
Cardinal CEventMngr::readData(Cardinal offset, void* dst, Cardinal count) const {
  if (count == 0 || count > unitLen || std::uint64_t(offset) + count > curLength) return 0;
  Cardinal seg, inner;
  getSegPos(offset, seg, inner);
  auto* p = static_cast<Byte*>(dst);
  const Cardinal first = std::min(count, unitLen - inner);
  const Cardinal n = segments[seg]->readData(inner, p, first);
  if (n < first || first == count) return n;
  return n + segments[seg + 1]->readData(0, p + first, count - first);
}

Cardinal CEventMngr::readDataEx(Cardinal offset, void* dst, Cardinal count) const {
  auto* p = static_cast<Byte*>(dst);
  Cardinal total = 0;
  while (total < count) {
    const Cardinal piece = std::min(count - total, unitLen);
    const Cardinal n = readData(offset + total, p + total, piece);
    total += n;
    if (n < piece) break;
  }
  return total;
}

// Gives the bytes in place, or null when they cross a segment border and must be copied with
// readData. The pointer survives added segments, since the list holds pointers to them, but not a
// reset.
const Byte* CEventMngr::dataSpan(Cardinal offset, Cardinal count) const {
  if (count == 0 || count > unitLen || std::uint64_t(offset) + count > curLength) return nullptr;
  Cardinal seg, inner;
  getSegPos(offset, seg, inner);
  if (inner + count > unitLen) return nullptr;
  const CMemSeg& s = *segments[seg];
  if (!s.isValid() || inner + count > s.length) return nullptr;
  return s.buffer.get() + inner;
}

void CEventMngr::prefetchData(Cardinal offset, Cardinal count) const {
  if (offset >= curLength) return;
  count = std::min(count, curLength - offset);
  while (count > 0) {
    Cardinal seg, inner;
    getSegPos(offset, seg, inner);
    const Cardinal n = std::min(count, unitLen - inner);
    const CMemSeg& s = *segments[seg];
    if (!s.isValid() || inner + n > s.length) return;
    prefetchBytes(s.buffer.get() + inner, Integer(n));
    offset += n;
    count -= n;
  }
}

// While canRecord() is false the packet is dropped and the answer is still true, so callers need
// not ask first. A failure may leave the header or part of the payload counted in curLength;
// writePacketParts undoes that.
bool CEventMngr::writePacketRaw(SEventHdr hdr, const void* payload, Cardinal len) {
  if (!canRecord()) return true;
  if (writeData(&hdr, 2) != 2) return false;
  curLength += 2;
  if (len > 0 && writeDataEx(payload, len) != len) return false;
  return true;
}

bool CEventMngr::writePacket(SEventHdr hdr, const void* payload, Cardinal len, const void* extra,
                             Cardinal extraLen) {
  struct Extra {
    const void* bytes;
    Cardinal len;
  } part{extra, extra ? extraLen : 0};
  return writePacketParts(
      hdr, payload, len, part.len,
      [](CEventMngr& m, void* c) {
        const auto* e = static_cast<const Extra*>(c);
        return m.writeDataEx(e->bytes, e->len) == e->len;
      },
      &part);
}

bool CEventMngr::writePacketParts(SEventHdr hdr, const void* payload, Cardinal len,
                                  Cardinal extraLen, ExtraWriter write, void* context) {
  if (!canRecord()) return true;
  const Cardinal start = curLength;
  try {
    bool ok = writePacketRaw(hdr, payload, len) && (extraLen == 0 || write(*this, context));
    // A packet whose bytes disagree with its own length would break every later walk.
    if (ok) {
      const std::uint64_t want = std::uint64_t(len) + extraLen;
      // The growth must match both the caller's lengths and the packet table: with len 8 and
      // extraLen 4, curLength has grown by 14 and getPacketLength answers 12. Resetting curLength
      // is enough to undo the packet, since later appends overwrite it.
      ok = curLength - std::uint64_t(start) == want + 2 &&
           getPacketLength(hdr, start + 2) == std::int64_t(want);
      if (!ok) debugMessage(1, "CEventMngr.writePacket: packet length disagrees with its bytes");
    }
    if (!ok) curLength = start;
    return ok;
  } catch (...) {
    showWarning(u"イベント記録中に例外が発生しました\r以降のイベント記録は停止します...");
    curLength = start;
    return false;
  }
}

bool CEventMngr::pushEventPacket(SEventHdr hdr, const void* payload, Cardinal len,
                                 const void* extra, Cardinal extraLen) {
  if (!canRecord()) return true;
  if (!writePacket(hdr, payload, len, extra, extraLen)) return false;
  return commitEvent();
}

bool CEventMngr::endEvent(const void* extra, Cardinal extraLen) {
  if (extra && extraLen > 0) {
    const Cardinal start = curLength;
    if (writeDataEx(extra, extraLen) != extraLen) {
      curLength = start;
      return false;
    }
  }
  return commitEvent();
}

// The ring receives the event's start, not its end. With topEventPos 100 and curLength 140 it
// stores 100 and topEventPos becomes 140; removeLastEvent later cuts back to 100. If the ring
// refuses, eventCnt and topEventPos stay as they were.
bool CEventMngr::commitEvent() {
  bool ok;
  if (eventCnt == 0) {
    // The undone events ahead of the top can no longer be redone.
    evTopTable->clearForeCnt();
    ok = evTopTable->setValue(topEventPos);
  } else {
    ok = evTopTable->addValue(topEventPos);
  }
  if (!ok) return false;
  ++eventCnt;
  topEventPos = curLength;
  return true;
}

// Answers 0 when the stream already holds the value, 1 when it was taken over and 2 when appending
// failed. Values are compared byte by byte, and codes without a flag are not skipped. While
// canRecord() is false the cache is still updated and the answer is 1.
int CEventMngr::writeStatus(Byte code, const void* value, void* cache_, Cardinal size,
                            bool always) {
  const eEvEnb flag = statusFlagOf(code);
  if (!always && flag != enbNone && evEnbStat.has(flag) && std::memcmp(value, cache_, size) == 0)
    return 0;
  std::memcpy(cache_, value, size);
  evEnbStat.set(flag);
  if (canRecord() && !pushPacket(0, code, cache_, size)) {
    // The stream does not hold the value: the next writer must try again.
    evEnbStat.clear(flag);
    return 2;
  }
  return 1;
}

int CEventMngr::writeAppStat() {
  const SEvAppStat v{kEvVerMajor, kEvVerMinor, 0, 0, 0};
  return writeStatusRec(0, v, cache.appStat);
}

// The length excludes the two header bytes. At most the fixed part of the payload is read to work
// it out, and nothing for rows with codeMul. -1 stands for an unknown packet or an unreadable
// position and has to stop a walk.
std::int64_t CEventMngr::getPacketLength(SEventHdr hdr, Cardinal payloadOffset) const {
  const SPacketRow* rule = findPacketRow(hdr);
  if (!rule) {
    char text[80];
    std::snprintf(text, sizeof text, "CEventMngr.getPacketLength: event packet [%x, %x]", hdr.group,
                  hdr.code);
    debugMessage(1, text);
    return -1;
  }
  if (payloadOffset > curLength) return -1;
  const std::uint64_t avail = curLength - payloadOffset;
  Byte head[kMaxPacketFixedPart];
  const Cardinal n = rule->codeMul ? 0 : Cardinal(std::min<std::uint64_t>(avail, rule->base));
  if (n > 0 && readData(payloadOffset, head, n) != n) return -1;
  return packetPayloadLength(hdr, {head, n}, avail);
}

// Walks the last closed event from its start and takes the first packet with a group above 1, else
// the last packet. Groups 0, 0, 3 give the third packet, groups 0, 1 the second.
bool CEventMngr::getLastEventHdr(SEventHdr& out) const {
  if (eventCnt == 0 || !evTopTable->isValid()) return false;
  std::uint64_t pos = evTopTable->getTopValue();
  bool any = false;
  SEventHdr last{};
  while (pos < topEventPos) {
    SEventHdr hdr;
    if (readData(Cardinal(pos), &hdr, 2) != 2) return false;
    pos += 2;
    const std::int64_t len = getPacketLength(hdr, Cardinal(pos));
    if (len < 0) return false;
    if (hdr.group > 1) {
      out = hdr;
      return true;
    }
    last = hdr;
    any = true;
    pos += std::uint64_t(len);
  }
  if (any) out = last;
  return any;
}

// Clears the flags of the status packets in a range about to be removed, so writeStatus no longer
// takes the cached values as present in the stream. For four codes the payload starts with an id
// whose map entry must go too.
bool CEventMngr::invalidateStatus(Cardinal offset, Cardinal length) {
  std::uint64_t pos = offset;
  std::uint64_t remain = length;
  while (remain > 0) {
    SEventHdr hdr;
    if (remain < 2 || readData(Cardinal(pos), &hdr, 2) != 2) return false;
    pos += 2;
    const std::int64_t len = getPacketLength(hdr, Cardinal(pos));
    if (len < 0) return false;
    if (hdr.group == 0) {
      evEnbStat.clear(statusFlagOf(hdr.code));
      if (hdr.code == 36 || hdr.code == 44 || hdr.code == 74 || hdr.code == 179) {
        Cardinal id;
        if (readData(Cardinal(pos), &id, 4) != 4) return false;
        if (hdr.code == 36)
          mapToneObj.erase(id);
        else
          mapPenShapeObj.erase(id);
      }
    }
    if (std::uint64_t(len) + 2 > remain) return false;
    pos += std::uint64_t(len);
    remain -= std::uint64_t(len) + 2;
  }
  return true;
}

bool CEventMngr::removeLastEvent() {
  if (eventCnt == 0 || !evTopTable->isValid() || evTopTable->backCnt <= 0) return false;
  const Cardinal start = evTopTable->getTopValue();
  if (start > topEventPos) return false;
  // Must run while curLength still covers the event, because readData refuses anything past it.
  invalidateStatus(start, topEventPos - start);
  topEventPos = curLength = start;
  evTopTable->delValue();
  --eventCnt;
  return true;
}

// The mark is taken off only if it is the newest event, and only then does esEnd turn back into
// esRecording.
bool CEventMngr::removeEventFin() {
  if (curStatus != esEnd) return false;
  SEventHdr hdr;
  if (!getLastEventHdr(hdr) || hdr != SEventHdr{kEvGroupPaper, kEvCodeFin}) return false;
  if (!removeLastEvent()) return false;
  curStatus = esRecording;
  return true;
}

namespace {
std::u16string asciiToU16(const char* s) {
  std::u16string r;
  for (; *s; ++s) r.push_back(char16_t(static_cast<unsigned char>(*s)));
  return r;
}
}  // namespace

// query selects the mode on entry and carries the answer on return. As a question it becomes true
// if a flag packet has a mask bit set. Otherwise the bits are changed in place and no offset
// moves: flags 3 with mask 4 become 7 for sw true and stay 3 for false.
bool CEventMngr::changeEvFlags(bool sw, bool& query, Word mask) {
  if (curLength == 0) return false;
  const bool queryMode = query;
  query = false;
  std::uint64_t pos = 0;
  SEventHdr prev{};
  while (pos < curLength) {
    const std::uint64_t hdrPos = pos;
    SEventHdr hdr;
    if (readData(Cardinal(pos), &hdr, 2) != 2) return false;
    pos += 2;
    if (hdr == SEventHdr{0, 12}) {
      Word flags;
      if (readData(Cardinal(pos), &flags, 2) != 2) return false;
      if (queryMode) {
        if (flags & mask) query = true;
      } else {
        flags = sw ? Word(flags | mask) : Word(flags & ~mask);
        if (writeData(Cardinal(pos), &flags, 2) != 2) return false;
      }
      pos += 2;
    } else {
      const std::int64_t len = getPacketLength(hdr, Cardinal(pos));
      if (len < 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "unknown packet at 0x%x(0x%x,0x%x)\rlast code at 0x%x(0x%x,0x%x)",
                      unsigned(pos), hdr.group, hdr.code, unsigned(hdrPos), prev.group, prev.code);
        showWarning(asciiToU16(text));
        return false;
      }
      pos += std::uint64_t(len);
    }
    prev = hdr;
  }
  return true;
}

// The segments are copied but the ring is moved, which leaves src without one. src must be another
// object, as clearing segments first would destroy its data. curStatus and the play positions are
// not taken over.
void CEventMngr::CopyData(CEventMngr& src) {
  segments.clear();
  segments.reserve(src.segments.size());
  for (const auto& s : src.segments) segments.push_back(std::make_unique<CMemSeg>(*s));
  ownerPaper = src.ownerPaper;
  ownerStroke = src.ownerStroke;
  ownerPenRender = src.ownerPenRender;
  ownerPenRender5 = src.ownerPenRender5;
  ownerStrokeMngr = src.ownerStrokeMngr;
  ownerToneMngr = src.ownerToneMngr;
  ownerTools = src.ownerTools;
  curGradGroup = src.curGradGroup;
  mapToneObj = src.mapToneObj;
  mapPenShapeObj = src.mapPenShapeObj;
  fileLoaded = src.fileLoaded;
  fileProtected = src.fileProtected;
  fileVersion = src.fileVersion;
  fileExtFlags = src.fileExtFlags;
  unitLen = src.unitLen;
  evTopTable = std::move(src.evTopTable);
  limitLen = src.limitLen;
  curLength = src.curLength;
  topEventPos = src.topEventPos;
  eventCnt = src.eventCnt;
  evEnbStat = src.evEnbStat;
  cache = src.cache;
  strokeTotalCnt = src.strokeTotalCnt;
  strokePacketCnt = src.strokePacketCnt;
  strokeTarget = src.strokeTarget;
  strokeCnt = src.strokeCnt;
  strokeList = src.strokeList;
}

// Reads in pieces of at most unitLen and answers how many bytes were appended. setupPlayPos runs
// only when all of them arrived, so a shorter answer means a stream that is not ready to play.
Cardinal CEventMngr::loadData(TStream& stream, Cardinal length, Cardinal eventCount) {
  if (!restart()) return 0;
  Cardinal loaded = 0;
  std::vector<Byte> piece(std::min(length, unitLen));
  while (loaded < length) {
    const Cardinal want = std::min(length - loaded, unitLen);
    if (!stream.readAll(piece.data(), want)) break;
    const Cardinal n = writeDataEx(piece.data(), want);
    loaded += n;
    if (n < want) break;
  }
  if (loaded == length) setupPlayPos(length, eventCount);
  return loaded;
}

void CEventMngr::setupPlayPos(Cardinal length, Cardinal eventCount) {
  curLength = topEventPos = std::min(length, curLength);
  eventCnt = eventCount;
  playTopPos = playEventTop = playEventCnt = 0;
}

void CEventMngr::makeToneID(SEvToneID& rec, const CPatObj& obj) {
  rec = SEvToneID{};
  rec.serial = Cardinal(obj.Fid);
  rec.objType = obj.objType;
  rec.zoom = Word(obj.zoom);
  rec.ofsX = obj.ofs.x;
  rec.ofsY = obj.ofs.y;
  // Bit 0 marks a CPat8 with Fnega set, bit 1 a potTone object; one that is both gets flags 3.
  if (const auto* p8 = dynamic_cast<const CPat8*>(&obj); p8 && p8->Fnega) rec.flags |= 1;
  if (obj.objType == potTone) {
    rec.flags |= 2;
    if (const auto* t = dynamic_cast<const CPat8Tone*>(&obj); t && t->toneMaker)
      rec.d = t->toneMaker->d;
  }
}

void CEventMngr::makePenShapeID(SEvPenShapeID& rec, const CPenShapeObj& obj) {
  makePenShapeID(rec, Cardinal(obj.Fid), obj.zoomRate, obj.imageSize());
}

// Resets the record first so that no field keeps an older value; zoom is cut to the width of a
// Word.
void CEventMngr::makePenShapeID(SEvPenShapeID& rec, Cardinal serial, Integer zoom, sSize imgSize) {
  rec = SEvPenShapeID{};
  rec.serial = serial;
  rec.zoom = Word(zoom);
  rec.imgW = imgSize.x;
  rec.imgH = imgSize.y;
}

}  // namespace vg
