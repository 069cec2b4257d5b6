/*
 * Turns the current settings of the document and its stroke into status packets, saves the
 * recorded stream, and steps it back or forward by whole events. Each small writer builds a record
 * from ownerPaper or ownerStroke and passes it with its cache entry to writeStatusRec, answering 2
 * when an owner it needs is absent. The grouped writers run these in a fixed order and stop at the
 * first 2. undoEvent and redoEvent move topEventPos along the event starts kept in evTopTable.
 */
#include "events/eventRecorder.h"

#include <algorithm>

#include "core/MyStream.h"
#include "events/eventCode.h"
#include "platform/progress.h"

namespace vg {
namespace {

// The lowest byte comes first and the top byte is dropped: 0x00112233 gives 0x33, 0x22, 0x11.
sBGR toBGR(Cardinal c) { return {Byte(c), Byte(c >> 8), Byte(c >> 16)}; }

}  // namespace

// Rounds up, so 250 bytes in segments of 100 count as 3. The sum is made in 64 bits because it
// could wrap in 32.
Cardinal CEventRecorder::getDataSegCount() const {
  return unitLen ? Cardinal((std::uint64_t(topEventPos) + unitLen - 1) / unitLen) : 0;
}

// Stops at the first missing segment, failed write or exception and returns the bytes of the
// completed pieces, so a result below count means a partial save. A piece never crosses a
// segment's end.
Cardinal CEventRecorder::saveData(TStream& stream, Cardinal offset, Cardinal count) const {
  Cardinal total = 0;
  while (count > 0) {
    processPendingMessages();
    Cardinal seg, inner;
    getSegPos(offset, seg, inner);
    if (seg >= segments.size()) break;
    const Cardinal n = std::min(unitLen - inner, count);
    try {
      if (!stream.writeAll(segments[seg]->buffer.get() + inner, n)) break;
    } catch (...) {
      break;
    }
    total += n;
    offset += n;
    count -= n;
  }
  return total;
}

// Drops the last event by moving the stream's end back to that event's start. With starts 0 and
// 100 and an end of 250, one undo invalidates the status of the 150 bytes from 100 and leaves
// topEventPos at 100.
bool CEventRecorder::undoEvent() {
  CRingBufDWORD& ring = *evTopTable;
  if (eventCnt == 0 || !ring.isValid() || ring.backCnt <= 0) {
    debugMessage(1, "CEventRecorder.undoEvent: no event to undo");
    return false;
  }
  // The first undo also stores the present end in the ring, as redo needs it to know where the
  // last event stops; last() then steps back to that event's start.
  if (ring.foreCnt == 0 && !(ring.addValue(topEventPos) && ring.last())) {
    debugMessage(1, "CEventRecorder.undoEvent: ring failure");
    return false;
  }
  const Cardinal start = ring.getTopValue();
  if (start > topEventPos || !invalidateStatus(start, topEventPos - start)) return false;
  if (!ring.last()) return false;
  topEventPos = curLength = start;
  --eventCnt;
  return true;
}

// Needs two forward entries, the event's start and the position where it ends. In the undo example
// these are 100 and 250, and topEventPos returns to 250.
bool CEventRecorder::redoEvent() {
  CRingBufDWORD& ring = *evTopTable;
  if (!ring.isValid() || ring.foreCnt < 2) {
    debugMessage(1, "CEventRecorder.redoEvent: no event to redo");
    return false;
  }
  if (!ring.next()) return false;
  Cardinal end;
  if (!ring.getValue(1, end) || end >= limitLen) return false;
  topEventPos = curLength = end;
  ++eventCnt;
  return true;
}

bEvEnbF CEventRecorder::disableEnbStat(const bEvEnbF& flags) {
  const bEvEnbF old = evEnbStat;
  if (flags.has(enbTrgtObj)) evEnbStat.clear(enbTrgtObj);
  return old;
}

// ---- basic status ----

bool CEventRecorder::writeControlStatus() {
  // Not recording counts as success, so the calling operation can go on; an unchanged status, 0,
  // does too.
  if (!canRecord()) return true;
  return writeAppStat() != 2;
}

bool CEventRecorder::writeBasicStatus() {
  if (!canRecord()) return true;
  if (!writeControlStatus()) return false;
  // The list fixes the packet order. Packets written before a failure are not taken back here.
  for (auto w : {&CEventRecorder::writePaperStat, &CEventRecorder::writePaperColor,
                 &CEventRecorder::writeBgColor, &CEventRecorder::writeMaskColor,
                 &CEventRecorder::writeGradPos, &CEventRecorder::writeGradType,
                 &CEventRecorder::writeTrgtObj, &CEventRecorder::writeEvFlags})
    if ((this->*w)() == 2) return false;
  if (writeToneStatus() == 2) return false;
  return writeGradGroup(false) != 2;
}

bool CEventRecorder::writePenStatus() {
  for (auto w : {&CEventRecorder::writePenFlags, &CEventRecorder::writePenAttr,
                 &CEventRecorder::writePenSize, &CEventRecorder::writePenEffect})
    if ((this->*w)() == 2) return false;
  return true;
}

bool CEventRecorder::writeAllStatus() {
  if (!canRecord()) return true;
  return writeBasicStatus() && writePenStatus() && writePen4Status() != 2 &&
         writeBrush6Status() != 2;
}

// With null data the length field still carries the given length, but no body follows.
bool CEventRecorder::writeInfo(Byte code, Cardinal length, const void* data) {
  return writePacket({1, code}, &length, 4, data, data ? length : 0);
}

int CEventRecorder::writePaperStat() {
  if (!ownerPaper) return 2;
  const SEvPaperStat v{ownerPaper->getLayerBindVersion(), ownerPaper->getShapeRendererVersion(), 0,
                       0};
  return writeStatusRec(1, v, cache.paperStatus);
}

int CEventRecorder::writePaperColor() {
  if (!ownerPaper) return 2;
  const SEvPaperColor v{toBGR(ownerPaper->getCanvasColor()), 0};
  return writeStatusRec(2, v, cache.paperColor);
}

int CEventRecorder::writeBgColor() {
  if (!ownerStroke) return 2;
  // Bit 0 is inverted, set when the canvas colour is hidden; bit 1 is set when the pattern shows.
  // Both together give 3.
  const SEvBgColor v{toBGR(ownerStroke->m_bgCol),
                     Byte((ownerStroke->bVisCanvasCol ? 0 : 1) | (ownerStroke->bVisBGPat ? 2 : 0))};
  return writeStatusRec(3, v, cache.bgColor);
}

int CEventRecorder::writeGradPos() {
  if (!ownerPaper) return 2;
  TPoint p0, p1;
  ownerPaper->getGradationFX(p0, p1);
  const SEvGradPos v{p0.x, p0.y, p1.x, p1.y};
  return writeStatusRec(4, v, cache.gradPos);
}

int CEventRecorder::writeGradType() {
  if (!ownerPaper) return 2;
  SEvGradType v;
  initGradTypeStatus(v, ownerPaper->getGradType(), 0);
  return writeStatusRec(5, v, cache.gradType);
}

int CEventRecorder::writeMaskColor() {
  if (!ownerStroke) return 2;
  const SEvMaskColor v{ownerStroke->m_MaskFGValue, ownerStroke->m_MaskBGValue};
  return writeStatusRec(6, v, cache.maskColor);
}

int CEventRecorder::writeTrgtObj() {
  if (!ownerPaper) return 2;
  const Integer layer = ownerPaper->getActiveLayerIndex();
  const Integer select = ownerPaper->getActiveMaskIndex();
  // A missing target is only logged: the packet is still written, with -1 stored as 0xFFFF.
  if (layer == -1 || select == -1) debugMessage(1, "CEventRecorder.writeTrgtObj: no active object");
  const SEvTrgtObjEx v{Word(layer), Word(select), ownerPaper->getEditMode(), 0, 0};
  // Written every time: the player needs the target of each event.
  return writeStatusRec(9, v, cache.trgtObjEx, true);
}

int CEventRecorder::writeEvFlags() {
  if (!ownerPaper || !ownerStroke) return 2;
  // Mask and gradation without tone give 1 + 8 = 9; the value 4 is not used here.
  Word f = 0;
  if (ownerPaper->isMaskEnabled()) f |= 1;
  if (ownerStroke->m_bUseTone) f |= 2;
  if (ownerStroke->m_bUseGradation) f |= 8;
  return writeStatusRec(12, SEvFlags{f}, cache.evFlags);
}

int CEventRecorder::writePenFlags() {
  if (!ownerStroke) return 2;
  // Size and edge without transparency give 1 + 4 = 5.
  const SEvPenFlags v{Word((ownerStroke->m_penIfSize ? 1 : 0) |
                           (ownerStroke->m_penIfTrans ? 2 : 0) |
                           (ownerStroke->m_penIfEdge ? 4 : 0))};
  return writeStatusRec(13, v, cache.penFlags);
}

int CEventRecorder::writePenAttr() {
  if (!ownerStroke) return 2;
  const SEvPenAttr v{toBGR(ownerStroke->m_drawColor), ownerStroke->m_drawMode, ownerStroke->opaque};
  return writeStatusRec(16, v, cache.penAttr);
}

int CEventRecorder::writePenSize() {
  if (!ownerStroke) return 2;
  const SEvPenSize v{ownerStroke->m_penWidth, ownerStroke->m_penMin};
  return writeStatusRec(17, v, cache.penSize);
}

int CEventRecorder::writePenEffect() {
  if (!ownerStroke) return 2;
  const SEvStrokeFields& s = *ownerStroke;
  const SEvPenEffect v{s.m_penEffect, s.m_penEnv, s.m_penSpeed, s.m_penGamma, s.penSpacing,
                       s.m_abMap,     0};
  return writeStatusRec(18, v, cache.penEffect);
}

}  // namespace vg
