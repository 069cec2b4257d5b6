// Layer packets (group 4): creation, attributes, commands on one or two layers, moves, links,
// clipping groups, names and the visibility of a list of layers.
#include <cstring>

#include "events/eventRecorder.h"
#include "layers/layerData.h"

namespace vg {
namespace {

#pragma pack(push, 1)
// Turns layer operations into group 4 packets: a byte-packed record, followed for some codes by a
// name, an index list or flag bytes. A method checks its code and sizes first, then canRecord,
// then usually writes the basic status and last the packet, so bad input is refused before
// anything is written. Attribute changes start from a record of the layer's state, alter one part
// and send the whole record. Operations that change which layer is meant also clear enbTrgtObj in
// the shared evEnbStat.
struct SEvLayerCreate {
  Word idx;
  Integer w, h;
  Byte lm;
  Byte trn;
  Word flags;
};
struct SEvLayerCreateEx {
  Word idx;
  Integer w, h;
  Byte resv0[8];
  Byte lm;
  Byte trn;
  Word flags;
  Cardinal col;
  Byte resv1[14];
  Word nameLen;
};
// Also serves as a plain pair of Words: idx1 holds the name's byte length in pushEventObjName and
// the flag count in pushEventLayersVisible.
struct SEvLayerCmd {
  Word idx0, idx1;
};
struct SEvLayerCmdEx {
  Word idx0, idx1;
  Cardinal param0, param1;
};
// Shared by codes 6, 7, 66 and 73. Only code 7 fills ver, and code 73 uses f for its moveMask
// switch.
struct SEvLayerMove {
  Word idx;
  Byte f;
  Byte ver;
  Integer dx, dy;
};
struct SEvLayerSelectMove {
  Word idx;
  Word midx;
  Integer x, y;
  Word t;
  Byte resv[6];
};
// n Words with the layer indexes follow this record, in the order of the caller's list.
struct SEvLayersCmd {
  Word dst;
  Word n;
  Cardinal data;
  Cardinal zero;
};
struct SEvLayerData2 {
  Word idx;
  Word d0;
  Cardinal d1, d2;
};
struct SEvLayersMove {
  Word active;
  Word mask;
  Integer x, y;
  Word n;
  Cardinal flag;
  Byte resv[4];
};
#pragma pack(pop)
// The sizes hold only with the packing above: SEvLayerCreate is 2 + 4 + 4 + 1 + 1 + 2 = 14 bytes,
// while natural alignment would pad idx and make it 16.
static_assert(sizeof(SEvLayerCreate) == 14 && sizeof(SEvLayerCreateEx) == 42 &&
              sizeof(SEvLayerCmd) == 4 && sizeof(SEvLayerCmdEx) == 12 &&
              sizeof(SEvLayerMove) == 12 && sizeof(SEvLayerSelectMove) == 20 &&
              sizeof(SEvLayersCmd) == 12 && sizeof(SEvLayerData2) == 12 &&
              sizeof(SEvLayersMove) == 22);

// Codes each command writer accepts, and those after which the target is named again.
constexpr Byte kLayerCmdCodes[] = {1, 2, 3, 4, 5, 8, 9, 24, 25, 32, 33, 34, 35, 36, 37, 142, 143};
// Consulted only after a command was accepted and written, so a code added here must also stand in
// kLayerCmdCodes to have an effect.
constexpr Byte kLayerCmdRetarget[] = {1, 3, 4, 5};
constexpr Byte kLayerCmdExCodes[] = {10, 38, 39, 40, 41, 48, 49, 50, 51, 85};
constexpr Byte kLayerCmdExRetarget[] = {10, 85};
constexpr Byte kLayersCmdCodes[] = {112, 113, 114, 115, 116, 117, 118, 120, 132, 133, 134,
                                    135, 136, 138, 140, 144, 145, 146, 147, 148, 149, 150};

// Compares the full Integer before the callers narrow it to a Byte. Code 257 is therefore refused
// rather than written as 1.
template <std::size_t N>
bool layerCodeListed(const Byte (&codes)[N], Integer code) {
  for (Byte c : codes)
    if (c == code) return true;
  return false;
}

}  // namespace

// Appends the name as 16-bit units, low byte first, with a zero unit at the end that len counts:
// two characters give 6 bytes. The length must fit a Word, so 32766 units (65534 bytes) is the
// longest name; a longer one returns false with out and len untouched. An empty name still takes 2
// bytes.
bool CEventRecorder::appendWideName(const std::u16string& name, std::vector<Byte>& out, Word& len) {
  const std::size_t bytes = 2 * name.size() + 2;
  if (bytes > 0xFFFF) return false;
  len = Word(bytes);
  const std::size_t at = out.size();
  // Appending keeps what the caller already put in out, and the zero fill supplies the terminator
  // that the loop doesn't write.
  out.resize(at + bytes, 0);
  for (std::size_t i = 0; i < name.size(); ++i) {
    out[at + 2 * i] = Byte(name[i]);
    out[at + 2 * i + 1] = Byte(name[i] >> 8);
  }
  return true;
}

// Flag bits are 1 visible, 2 mask protected, 4 clipped and 16 dithered, so a visible clipped layer
// gives 5. The pushEvent methods below change these same bits and must stay in step with them.
void CEventRecorder::makeLayerAttr(Integer idx, const CLayerData& ld, SEvLayerAttr& rec) {
  rec.index = Word(idx);
  rec.mode = Byte(ld.mode());
  rec.opacity = ld.Opacity();
  rec.flags = Word((ld.Visible() ? 1 : 0) | (ld.MaskProtected() ? 2 : 0) |
                   (ld.isClipped() ? 4 : 0) | (ld.ditherEnable() ? 16 : 0));
}

// Clears the whole record first, so fields not set here, such as link, are zero. A caller that
// needs them must fill them in after this call, as writePasteLayers does.
void CEventRecorder::makeLayerAttrEx(Integer idx, const CLayerData& ld, SEvLayerAttrEx& rec) {
  rec = SEvLayerAttrEx{};
  makeLayerAttr(idx, ld, rec.attr);
  rec.dither = ld.Dither();
  rec.layerType = Byte(ld.LayerType());
  rec.ditherVal = ld.DitherState().val;
}

bool CEventRecorder::writeLayerAttr(Byte code, const SEvLayerAttr& rec) {
  if (!canRecord() || !writeBasicStatus()) return false;
  return pushEvent(4, code, &rec, sizeof rec);
}

bool CEventRecorder::writeLayerAttrEx(Byte code, const SEvLayerAttrEx& rec) {
  if (!canRecord() || !writeBasicStatus()) return false;
  return pushEvent(4, code, &rec, sizeof rec);
}

// Bits 1 and 2 of flags mean the same here as in makeLayerAttr. Codes other than 0 and 176 are
// refused.
bool CEventRecorder::pushEventLayerCreate(Byte code, Integer idx, Integer w, Integer h, Byte lm,
                                          Byte trn, bool vis, bool prt) {
  if ((code != 0 && code != 176) || !canRecord() || !writeBasicStatus()) return false;
  const SEvLayerCreate rec{Word(idx), w, h, lm, trn, Word((vis ? 1 : 0) | (prt ? 2 : 0))};
  if (!pushEvent(4, code, &rec, sizeof rec)) return false;
  // Reached only once the packet is written; a failed creation leaves the target state as it was.
  evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventLayerCreateEx(Byte code, Integer idx, Integer w, Integer h, Byte lm,
                                            Byte trn, Cardinal col, const std::u16string& str,
                                            bool vis, bool prt) {
  std::vector<Byte> name;
  Word nameLen = 0;
  // The name is encoded before the status is written, so one that is too long leaves no status
  // behind without its packet.
  if ((code != 14 && code != 177) || !canRecord() || !appendWideName(str, name, nameLen) ||
      !writeBasicStatus())
    return false;
  SEvLayerCreateEx rec{};
  rec.idx = Word(idx);
  rec.w = w;
  rec.h = h;
  rec.lm = lm;
  rec.trn = trn;
  rec.flags = Word((vis ? 1 : 0) | (prt ? 2 : 0));
  rec.col = col;
  rec.nameLen = nameLen;
  if (!pushEvent(4, code, &rec, sizeof rec, name.data(), Cardinal(name.size()))) return false;
  evEnbStat.clear(enbTrgtObj);
  return true;
}

// Works on a copy and replaces only the mode. The other fields go out as passed, so attr has to
// describe the layer's current state.
bool CEventRecorder::pushEventLayerMode(const SEvLayerAttr& attr, Byte lm) {
  SEvLayerAttr rec = attr;
  rec.mode = lm;
  return writeLayerAttr(16, rec);
}

bool CEventRecorder::pushEventLayerTrans(const SEvLayerAttr& attr, Byte trn) {
  SEvLayerAttr rec = attr;
  rec.opacity = trn;
  return writeLayerAttr(17, rec);
}

bool CEventRecorder::pushEventLayerVisible(const SEvLayerAttr& attr, bool vis) {
  SEvLayerAttr rec = attr;
  // Touches bit 1 only: hiding a layer with flags 5 leaves 4, so it stays clipped.
  rec.flags = Word(vis ? rec.flags | 1 : rec.flags & ~1);
  const bool ok = writeLayerAttr(18, rec);
  // Cleared whatever the write returned, unlike in the creation methods, which clear it only on
  // success.
  evEnbStat.clear(enbTrgtObj);
  return ok;
}

bool CEventRecorder::pushEventLayerMaskProtected(const SEvLayerAttr& attr, bool sw) {
  SEvLayerAttr rec = attr;
  rec.flags = Word(sw ? rec.flags | 2 : rec.flags & ~2);
  return writeLayerAttr(20, rec);
}

bool CEventRecorder::pushEventLayerClipping(const SEvLayerAttr& attr, bool clip) {
  SEvLayerAttr rec = attr;
  rec.flags = Word(clip ? rec.flags | 4 : rec.flags & ~4);
  // The direction is recorded twice, in bit 4 and in the code: 52 sets clipping and 53 removes it.
  const bool ok = writeLayerAttr(clip ? 52 : 53, rec);
  evEnbStat.clear(enbTrgtObj);
  return ok;
}

bool CEventRecorder::pushEventLayerDither(const SEvLayerAttrEx& attr, bool enb, Byte diz,
                                          Cardinal val) {
  SEvLayerAttrEx rec = attr;
  // Only bit 16 changes; diz and val are stored even when enb is false.
  rec.attr.flags = Word(enb ? rec.attr.flags | 16 : rec.attr.flags & ~16);
  rec.dither = diz;
  rec.ditherVal = val;
  return writeLayerAttrEx(21, rec);
}

bool CEventRecorder::pushEventLayerRasterizeText(const SEvLayerAttrEx& attr) {
  return writeLayerAttrEx(70, attr);
}

bool CEventRecorder::pushEventLayerCmd(Integer idx0, Integer idx1, Integer code) {
  if (!layerCodeListed(kLayerCmdCodes, code) || !canRecord() || !writeBasicStatus()) return false;
  const SEvLayerCmd rec{Word(idx0), Word(idx1)};
  if (!pushEvent(4, Byte(code), &rec, sizeof rec)) return false;
  if (layerCodeListed(kLayerCmdRetarget, code)) evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventLayerCmdEx(Integer idx0, Integer idx1, Cardinal param0,
                                         Cardinal param1, Integer code) {
  if (!layerCodeListed(kLayerCmdExCodes, code) || !canRecord() || !writeBasicStatus()) return false;
  const SEvLayerCmdEx rec{Word(idx0), Word(idx1), param0, param1};
  if (!pushEvent(4, Byte(code), &rec, sizeof rec)) return false;
  if (layerCodeListed(kLayerCmdExRetarget, code)) evEnbStat.clear(enbTrgtObj);
  return true;
}

// Sends one packet for a whole list of layers. The list may be empty, which writes n as 0 and no
// index bytes; more than 65535 entries would not fit n and are refused.
bool CEventRecorder::pushEventLayersCmd(Integer code, Integer dst, const std::vector<Integer>& list,
                                        LDATA data) {
  if (!layerCodeListed(kLayersCmdCodes, code) || list.size() > 0xFFFF || !canRecord() ||
      !writeBasicStatus())
    return false;
  SEvLayersCmd rec{};
  rec.dst = Word(dst);
  rec.n = Word(list.size());
  // Copies the four raw bytes, so whichever kind of value LDATA holds goes out unconverted.
  std::memcpy(&rec.data, &data, 4);
  std::vector<Byte> idx(2 * list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Low byte first: index 300 becomes 44, then 1.
    idx[2 * i] = Byte(list[i]);
    idx[2 * i + 1] = Byte(Cardinal(list[i]) >> 8);
  }
  return pushEvent(4, Byte(code), &rec, sizeof rec, idx.data(), Cardinal(idx.size()));
}

bool CEventRecorder::pushEventLayerMove(Integer idx, Integer dx, Integer dy) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvLayerMove rec{Word(idx), 0, 0, dx, dy};
  return pushEvent(4, 6, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerMoveEx(Integer idx, Integer f, Integer dx, Integer dy,
                                          Integer ver) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvLayerMove rec{Word(idx), Byte(f), Byte(ver), dx, dy};
  return pushEvent(4, 7, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerMoveEx2(Integer idx, Integer x, Integer y, bool moveMask) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvLayerMove rec{Word(idx), Byte(moveMask ? 1 : 0), 0, x, y};
  return pushEvent(4, 73, &rec, sizeof rec);
}

// Common writer for codes 12, 13, 67 and 96. The meaning of t depends on the code: callers pass 0
// for 12 and 67, the copy switch for 96 and their own value for 13.
bool CEventRecorder::writeLayerSelectMove(Byte code, Integer idx, Integer midx, Integer t,
                                          const TPoint& ofs) {
  if (!canRecord() || !writeBasicStatus()) return false;
  SEvLayerSelectMove rec{};
  rec.idx = Word(idx);
  rec.midx = Word(midx);
  rec.x = ofs.x;
  rec.y = ofs.y;
  rec.t = Word(t);
  return pushEvent(4, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerSelectMove(Integer idx, Integer midx, const TPoint& ofs) {
  return writeLayerSelectMove(12, idx, midx, 0, ofs);
}

bool CEventRecorder::pushEventLayerSelectMoveEx(Integer idx, Integer midx, Integer t,
                                                const TPoint& ofs) {
  return writeLayerSelectMove(13, idx, midx, t, ofs);
}

bool CEventRecorder::pushEventLayerMoveSelectArea(Integer idx, Integer midx, const TPoint& ofs,
                                                  bool copy) {
  return writeLayerSelectMove(96, idx, midx, copy ? 1 : 0, ofs);
}

bool CEventRecorder::pushEventLayersMove(Byte code, const std::vector<Integer>& list,
                                         const std::vector<Byte>& targets, const TPoint& ofs,
                                         Integer active, Integer mask, bool flag) {
  // Only code 151 carries targets, and then there must be exactly one per listed layer. Codes 128
  // to 130 ignore the targets argument.
  const bool withTargets = code == 151;
  if ((code < 128 || code > 130) && !withTargets) return false;
  if (list.size() > 0xFFFF || (withTargets && targets.size() != list.size()) || !canRecord() ||
      !writeBasicStatus())
    return false;
  SEvLayersMove rec{};
  rec.active = Word(active);
  rec.mask = Word(mask);
  rec.x = ofs.x;
  rec.y = ofs.y;
  rec.n = Word(list.size());
  rec.flag = flag ? 1 : 0;
  // Each index as a Word; with targets, each followed by its target byte and a zero byte.
  const std::size_t step = withTargets ? 4 : 2;
  // Two layers take 4 bytes, or 8 with targets. The zero fill provides the last byte of each
  // 4-byte entry, which the loop leaves alone.
  std::vector<Byte> idx(step * list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    idx[step * i] = Byte(list[i]);
    idx[step * i + 1] = Byte(Cardinal(list[i]) >> 8);
    if (withTargets) idx[step * i + 2] = targets[i];
  }
  return pushEvent(4, code, &rec, sizeof rec, idx.data(), Cardinal(idx.size()));
}

bool CEventRecorder::pushEventLayerLink(Byte code, Integer idx, Integer dst) {
  // Links are recorded without status.
  if ((code != 64 && code != 65) || !canRecord()) return false;
  const SEvLayerCmd rec{Word(idx), Word(dst)};
  return pushEvent(4, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerLinkMove(Integer idx, const TPoint& ofs) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvLayerMove rec{Word(idx), 0, 0, ofs.x, ofs.y};
  return pushEvent(4, 66, &rec, sizeof rec);
}

// Goes through the shared writer and so does write the status, unlike codes 64 and 65.
bool CEventRecorder::pushEventLayerLinkSelectMove(Integer idx, Integer midx, const TPoint& ofs) {
  return writeLayerSelectMove(67, idx, midx, 0, ofs);
}

bool CEventRecorder::pushEventLayerClippingGroupData(Byte code, Integer idx, Word d0, Cardinal d1,
                                                     Cardinal d2) {
  if ((code != 54 && code != 55 && code != 86) || !canRecord() || !writeBasicStatus()) return false;
  const SEvLayerData2 rec{Word(idx), d0, d1, d2};
  return pushEvent(4, code, &rec, sizeof rec);
}

// The caller picks group and code, so this isn't tied to group 4. The record gives the name's
// length in bytes, terminator included, and the name follows it.
bool CEventRecorder::pushEventObjName(Byte group, Byte code, Integer idx,
                                      const std::u16string& name) {
  std::vector<Byte> bytes;
  Word nameLen = 0;
  if (!canRecord() || !appendWideName(name, bytes, nameLen) || !writeBasicStatus()) return false;
  const SEvLayerCmd rec{Word(idx), nameLen};
  return pushEvent(group, code, &rec, sizeof rec, bytes.data(), Cardinal(bytes.size()));
}

// Records one visibility state for several layers together. Hiding with targets true, false, true
// writes the Words 0 and 3, then the bytes 1, 0, 1. A null targets is accepted only with count 0.
bool CEventRecorder::pushEventLayersVisible(bool visible, const bool* targets, Integer count) {
  if (count < 0 || count > 0xFFFF || (count > 0 && targets == nullptr) || !canRecord() ||
      !writeBasicStatus())
    return false;
  const SEvLayerCmd rec{Word(visible ? 1 : 0), Word(count)};
  std::vector<Byte> flags(std::size_t(count), 0);
  for (Integer i = 0; i < count; ++i) flags[std::size_t(i)] = targets[i] ? 1 : 0;
  return pushEvent(4, 81, &rec, sizeof rec, flags.data(), Cardinal(flags.size()));
}

}  // namespace vg
