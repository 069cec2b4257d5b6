// Ruler packets (group 14) and the ruler attribute (0/80). No ruler writer writes the basic
// status, and each writes only while recording. The attribute packet names the ruler the
// following group-14 packet edits; most packets carry no index of their own.
#include <cstring>

#include "core/exUtils.h"
#include "document/paperServices.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

#pragma pack(push, 1)
// The title's bytes follow as the tail, and titleLen tells where they end. The rectangle takes 16
// of the 22 bytes.
struct SEvRulerCreate {
  sRect r;
  Word titleLen;
  Byte resv[4];
};
// Same size as SEvRulerAttr; zero stands at the byte where makeRulerAttr puts dens.
struct SEvRulerCmd {  // 1, 2, 4, 7: the attribute layout
  Word idx;
  Word type;
  Byte zero;
  Byte visible;
  Word resv0, resv1;
};
// The first two words change meaning with the code: source and destination for 3, index and dens
// for 6, title length and record length for 8.
struct SEvRulerWords {  // 3, 6, 8
  Word w0, w1, resv0, resv1;
};
struct SEvRulerPers {
  Word cmd;
  Word idx;
  TPointF pos;
  Word resv0, resv1;
};
// Carries no ruler index, so it relies on the attribute packet written just before it. Four 8-byte
// points make up 32 of its 38 bytes.
struct SEvRulerPersFloor {
  Word cmd;
  TPointF floor[4];
  Word resv0, resv1;
};
struct SEvRulerRot {
  Word cmd;
  Single rot;
  Word resv;
};
struct SEvRulerSingle {
  Single v;
  Word resv;
};
struct SEvRulerOption {
  Cardinal col;
  Word dens, space, resv;
};
struct SEvRulerPoint {
  TPointF pos;
  Word resv;
};
struct SEvRulerCircleMove {
  Word cmd;
  sFSize v;
  Word resv0, resv1;
};
// One layout for codes 39 and 40, which differ only in what v holds.
struct SEvRulerCircleOpt {
  Cardinal v;  // an angle's bits or a colour
  sFSize radius;
  Word resv0, resv1;
};
#pragma pack(pop)
static_assert(sizeof(SEvRulerAttr) == 10 && sizeof(SEvRulerCreate) == 22 &&
              sizeof(SEvRulerCmd) == 10 && sizeof(SEvRulerWords) == 8);
static_assert(sizeof(SEvRulerPers) == 16 && sizeof(SEvRulerPersFloor) == 38 &&
              sizeof(SEvRulerRot) == 8 && sizeof(SEvRulerSingle) == 6);
static_assert(sizeof(SEvRulerOption) == 10 && sizeof(SEvRulerPoint) == 10 &&
              sizeof(SEvRulerCircleMove) == 14 && sizeof(SEvRulerCircleOpt) == 16);

}  // namespace

// Narrows the caller's description to the packet form. The index and kind keep their low 16 bits,
// and visibility becomes 0 or 1.
SEvRulerAttr CEventRecorder::makeRulerAttr(const SRulerEventInfo& ruler) {
  return SEvRulerAttr{
      Word(ruler.index), Word(ruler.kind), ruler.dens, Byte(ruler.visible ? 1 : 0), 0, 0};
}

bool CEventRecorder::writeRulerAttr(const SEvRulerAttr& attr) {
  if (!canRecord()) return false;
  static_assert(sizeof attr == sizeof cache.rulerAttr);
  // The cache takes the same ten bytes that are sent, and the flag is set with it. The assertion
  // above guards the copy against either side changing size.
  std::memcpy(cache.rulerAttr.data(), &attr, sizeof attr);
  evEnbStat.set(enbRulerAttr);
  // Sent with pushPacket rather than pushEvent, as it prepares the event that follows and does not
  // close one itself.
  return pushPacket(0, 80, &attr, sizeof attr);
}

bool CEventRecorder::writeRulerCreate(Byte code, const sRect& r, const std::u16string& title) {
  Word titleLen = 0;
  std::vector<Byte> tail;
  // The recording test comes first, so no title is converted when nothing can be written.
  // appendWideName fills both the tail and the length stored in the head.
  if (!canRecord() || !appendWideName(title, tail, titleLen)) return false;
  const SEvRulerCreate rec{r, titleLen, {}};
  return pushEvent(14, code, &rec, sizeof rec, tail.data(), Cardinal(tail.size()));
}

bool CEventRecorder::writeRulerCmd(Byte code, Integer idx, Integer type, bool visible) {
  if (!canRecord()) return false;
  const SEvRulerCmd rec{Word(idx), Word(type), 0, Byte(visible ? 1 : 0), 0, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

bool CEventRecorder::writeRulerMove(Integer src, Integer dst) {
  if (!canRecord()) return false;
  const SEvRulerWords rec{Word(src), Word(dst), 0, 0};
  return pushEvent(14, 3, &rec, sizeof rec);
}

// The body is only the title's length and the title, with no index, so the ruler being renamed is
// known from the attribute packet that pushEventRuler writes first.
bool CEventRecorder::writeRulerName(const std::u16string& title) {
  Word len = 0;
  std::vector<Byte> tail;
  if (!canRecord() || !appendWideName(title, tail, len)) return false;
  return pushEvent(14, 5, &len, sizeof len, tail.data(), Cardinal(tail.size()));
}

bool CEventRecorder::writeRulerDens(Integer idx, Integer dens) {
  if (!canRecord()) return false;
  const SEvRulerWords rec{Word(idx), Word(dens), 0, 0};
  return pushEvent(14, 6, &rec, sizeof rec);
}

bool CEventRecorder::writeRulerPaste(const std::u16string& title, const std::vector<Byte>& record) {
  Word titleLen = 0;
  std::vector<Byte> tail;
  // The record's length travels in a Word, so 65535 bytes pass and 65536 are refused. An empty
  // record is refused too.
  if (!canRecord() || record.empty() || record.size() > 0xFFFF ||
      !appendWideName(title, tail, titleLen))
    return false;
  const SEvRulerWords rec{titleLen, Word(record.size()), 0, 0};
  // The record must come after the title, because the head gives the two lengths in that order and
  // nothing else separates them.
  tail.insert(tail.end(), record.begin(), record.end());
  return pushEvent(14, 8, &rec, sizeof rec, tail.data(), Cardinal(tail.size()));
}

bool CEventRecorder::pushEventRuler(const SRulerEventInfo& ruler, Byte code, Cardinal param0,
                                    Cardinal param1) {
  if (!canRecord()) return false;
  // Codes 1 to 4, 6 and 7 carry their indices in the packet and go without the attribute. Codes 5,
  // 8 and 19 do not, so the attribute goes first and a failure there holds back the event.
  switch (code) {
    case 1:
    case 2:
    case 7:
      return writeRulerCmd(code, ruler.index, ruler.kind, ruler.visible);
    // A move takes both indices from the parameters; the ruler description is not used.
    case 3:
      return writeRulerMove(Integer(param0), Integer(param1));
    case 4:
      // Visibility comes from param0 here, not from ruler.visible as in codes 1, 2 and 7.
      return writeRulerCmd(code, ruler.index, ruler.kind, param0 != 0);
    case 5:
      return writeRulerAttr(makeRulerAttr(ruler)) && writeRulerName(ruler.title);
    case 6:
      return writeRulerDens(ruler.index, Integer(param0));
    case 8:
      // The record is tested before the attribute is written, so an empty one leaves no attribute
      // packet behind.
      return !ruler.record.empty() && writeRulerAttr(makeRulerAttr(ruler)) &&
             writeRulerPaste(ruler.title, ruler.record);
    case 19:
      return writeRulerAttr(makeRulerAttr(ruler)) &&
             pushEvent(14, 19, ruler.persOptions, sizeof ruler.persOptions);
    default:
      return false;
  }
}

bool CEventRecorder::pushEventRuler(const SRulerEventInfo& ruler, Byte code, const sRect& r) {
  // Both codes share one layout, and any other is refused before the attribute is written.
  if ((code != 0 && code != 9) || !canRecord()) return false;
  return writeRulerAttr(makeRulerAttr(ruler)) && writeRulerCreate(code, r, ruler.title);
}

bool CEventRecorder::pushEventRulerPers(const SRulerEventInfo& ruler, Integer vanishIdx,
                                        Integer cmd, const TPointF& movePos, Byte code) {
  // The attribute write is last in the condition, so a wrong code or a stopped recorder leaves
  // nothing behind. The other perspective, parallel and radiant writers keep this order as well.
  if (code != 16 || !canRecord() || !writeRulerAttr(makeRulerAttr(ruler))) return false;
  // The packet puts cmd ahead of the vanishing index, the reverse of the parameter order.
  const SEvRulerPers rec{Word(cmd), Word(vanishIdx), movePos, 0, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventRulerPers(const SRulerEventInfo& ruler, Integer cmd,
                                        const TPointF* floor4, Byte code) {
  // floor4 must point at four or more points, as the loop below copies exactly four and only null
  // is checked.
  if (code != 17 || floor4 == nullptr || !canRecord() || !writeRulerAttr(makeRulerAttr(ruler)))
    return false;
  SEvRulerPersFloor rec{Word(cmd), {}, 0, 0};
  for (int i = 0; i < 4; ++i) rec.floor[i] = floor4[i];
  return pushEvent(14, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventRulerPers(const SRulerEventInfo& ruler, Integer cmd, Single angle,
                                        Byte code) {
  if (code != 18 || !canRecord() || !writeRulerAttr(makeRulerAttr(ruler))) return false;
  const SEvRulerRot rec{Word(cmd), angle, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

// The parameters cover all three codes, but only some are sent: rot for 33; col, dens and space
// for 34; snapWay for 37. Values for the other codes are ignored.
bool CEventRecorder::pushEventRulerParallel(const SRulerEventInfo& ruler, Single rot, Cardinal col,
                                            Word dens, Word space, Word snapWay, Byte code) {
  if ((code != 33 && code != 34 && code != 37) || !canRecord() ||
      !writeRulerAttr(makeRulerAttr(ruler)))
    return false;
  if (code == 33) {
    const SEvRulerSingle rec{rot, 0};
    return pushEvent(14, code, &rec, sizeof rec);
  }
  if (code == 34) {
    const SEvRulerOption rec{col, dens, space, 0};
    return pushEvent(14, code, &rec, sizeof rec);
  }
  // Only the low byte of snapWay is sent, with a zero after it, making a two-byte body.
  const Byte rec[2] = {Byte(snapWay), 0};
  return pushEvent(14, code, rec, sizeof rec);
}

bool CEventRecorder::pushEventRulerRadiant(const SRulerEventInfo& ruler, const TPointF& pos,
                                           Cardinal col, Word dens, Word space, Byte code) {
  if ((code != 35 && code != 36) || !canRecord() || !writeRulerAttr(makeRulerAttr(ruler)))
    return false;
  // Code 35 sends only the position and code 36 only the colour, dens and space.
  if (code == 35) {
    const SEvRulerPoint rec{pos, 0};
    return pushEvent(14, code, &rec, sizeof rec);
  }
  const SEvRulerOption rec{col, dens, space, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

// The circle writers answer true, writing nothing, for a code that is not theirs.
bool CEventRecorder::pushEventRulerMoveCircle(const SRulerEventInfo& ruler, Word cmd,
                                              const sFSize& moveVal, Byte code) {
  // Tested before the code, so a foreign code answers true only while recording.
  if (!canRecord()) return false;
  if (code != 38) return true;
  if (!writeRulerAttr(makeRulerAttr(ruler))) return false;
  const SEvRulerCircleMove rec{cmd, moveVal, 0, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventRulerOptCircle(const SRulerEventInfo& ruler, Single angle,
                                             const sFSize& radius, Byte code) {
  if (!canRecord()) return false;
  if (code != 39) return true;
  if (!writeRulerAttr(makeRulerAttr(ruler))) return false;
  SEvRulerCircleOpt rec{0, radius, 0, 0};
  // Copies the bit pattern instead of converting the value: an angle of 1.0 is sent as 0x3F800000,
  // where a cast would have stored 1.
  std::memcpy(&rec.v, &angle, 4);
  return pushEvent(14, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventRulerOptCircle2(const SRulerEventInfo& ruler, Cardinal color,
                                              const sFSize& radius, Byte code) {
  if (!canRecord()) return false;
  if (code != 40) return true;
  if (!writeRulerAttr(makeRulerAttr(ruler))) return false;
  // The colour is already a Cardinal and goes into v directly.
  const SEvRulerCircleOpt rec{color, radius, 0, 0};
  return pushEvent(14, code, &rec, sizeof rec);
}

}  // namespace vg
