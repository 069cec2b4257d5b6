// Layer-set packets (group 7) and layer-mask packets (group 8). Each is the closing packet of
// its event, after the basic status.
#include <cstring>

#include "events/eventRecorder.h"

namespace vg {
namespace {

#pragma pack(push, 1)
struct SEvLayersetHead {
  Word idx;
  Byte resv0[16];
  Byte mode;
  Byte resv1[19];
  Word count;
  Word nameLen;
};
// Shared by codes 2 to 5, which use the operands differently: insert puts its destination in d0,
// merge its version in d1, duplicate a 0 or 1 flag in d1. d2 is sent as 0.
struct SEvLayersetCmd {
  Word idx;
  Word d0;
  Cardinal d1;
  Cardinal d2;
};
struct SEvMaskCreate {
  Word idx;
  Word midx;
  Byte type;
  Byte zero;
};
// Shared by mask codes 4 to 8. Delete and merge leave value at 0; link and enable send 0 or 1 in
// it.
struct SEvMaskCmd {
  Word idx;
  Word value;
  Cardinal zero;
};
struct SEvMaskMove {
  Word idx;
  Word midx;
  Integer dx, dy;
  Cardinal moveSelect;
  Cardinal resv;
};
#pragma pack(pop)
// The structs are sent as raw bytes, so a change in a field's size must fail the build here rather
// than shift whatever follows it in the packet.
static_assert(sizeof(SEvLayersetHead) == 42 && sizeof(SEvLayersetCmd) == 12 &&
              sizeof(SEvMaskCreate) == 6 && sizeof(SEvMaskCmd) == 8 && sizeof(SEvMaskMove) == 20);

}  // namespace

bool CEventRecorder::writeLayersetHead(Byte code, Integer idx, TLayerMode mode,
                                       const std::u16string& caption,
                                       const std::vector<Integer>& list) {
  // Value initialisation zeroes both reserved runs, which are sent along with the rest.
  SEvLayersetHead rec{};
  std::vector<Byte> tail;
  // The caption, then the indices.
  if (!canRecord() || list.size() > 0xFFFF || !appendWideName(caption, tail, rec.nameLen))
    return false;
  // Two bytes per index, low byte first: 300 (0x012C) becomes 2C 01. Bits above the sixteenth are
  // dropped.
  for (Integer i : list) {
    tail.push_back(Byte(i));
    tail.push_back(Byte(Cardinal(i) >> 8));
  }
  rec.idx = Word(idx);
  rec.mode = Byte(mode);
  // Only code 16 sends a count, and the size check above keeps it within a Word. Code 1 passes an
  // empty list, so no index bytes follow its caption.
  rec.count = Word(code == 16 ? list.size() : 0);
  // Status waits until the checks have passed and the tail is built, so a refused caption or an
  // oversized list leaves no status without its event.
  if (!writeBasicStatus()) return false;
  return pushEvent(7, code, &rec, sizeof rec, tail.data(), Cardinal(tail.size()));
}

bool CEventRecorder::pushEventLayersetCreate(Integer idx, TLayerMode mode,
                                             const std::u16string& caption) {
  if (!writeLayersetHead(1, idx, mode, caption, {})) return false;
  // Reached only on success, unlike writeLayersetCmd, which clears the bit in either case.
  evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventLayersetCreateFromLayers(Integer dst, TLayerMode mode,
                                                       const std::u16string& caption,
                                                       const std::vector<Integer>& list) {
  return writeLayersetHead(16, dst, mode, caption, list);
}

bool CEventRecorder::writeLayersetCmd(Byte code, Integer idx, Word d0, Cardinal d1) {
  const SEvLayersetCmd rec{Word(idx), d0, d1, 0};
  // The && chain fixes the order: status first, then the event that closes it. The result is held
  // in ok so that the clear below also runs after a failure.
  const bool ok = canRecord() && writeBasicStatus() && pushEvent(7, code, &rec, sizeof rec);
  // The list changed shape: the next event names its target again, whatever was written.
  evEnbStat.clear(enbTrgtObj);
  return ok;
}

bool CEventRecorder::pushEventLayersetInsert(Integer src, Integer dst) {
  return writeLayersetCmd(2, src, Word(dst), 0);
}

bool CEventRecorder::pushEventLayersetDelete(Integer idx) { return writeLayersetCmd(3, idx, 0, 0); }

bool CEventRecorder::pushEventLayersetMerge(Integer idx, Cardinal version) {
  return writeLayersetCmd(4, idx, 0, version);
}

bool CEventRecorder::pushEventLayersetDuplicate(Integer idx, bool changeCaption) {
  return writeLayersetCmd(5, idx, 0, changeCaption ? 1 : 0);
}

// Common body of mask codes 1 to 3. Only the from-selection form has a midx to pass; the other two
// send 0.
bool CEventRecorder::writeLayerMaskCreate(Byte code, Integer idx, Integer midx, Byte type) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvMaskCreate rec{Word(idx), Word(midx), type, 0};
  return pushEvent(8, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerMaskCreate(Integer idx, Byte type) {
  return writeLayerMaskCreate(1, idx, 0, type);
}

bool CEventRecorder::pushEventLayerMaskCreateFromSelection(Integer idx, Integer midx, Byte type) {
  return writeLayerMaskCreate(2, idx, midx, type);
}

bool CEventRecorder::pushEventLayerMaskCreateFromTransparency(Integer idx, Byte type) {
  return writeLayerMaskCreate(3, idx, 0, type);
}

bool CEventRecorder::writeLayerMaskCmd(Byte code, Integer idx, Word value) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvMaskCmd rec{Word(idx), value, 0};
  return pushEvent(8, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerMaskDelete(Integer idx) { return writeLayerMaskCmd(4, idx, 0); }

bool CEventRecorder::pushEventLayerMaskMerge(Integer idx) { return writeLayerMaskCmd(5, idx, 0); }

bool CEventRecorder::pushEventLayerMaskLink(Integer idx, bool link) {
  return writeLayerMaskCmd(6, idx, link ? 1 : 0);
}

bool CEventRecorder::pushEventLayerMaskEnable(Integer idx, bool enable) {
  return writeLayerMaskCmd(7, idx, enable ? 1 : 0);
}

bool CEventRecorder::pushEventLayerMaskFillAll(Integer idx, Word value) {
  return writeLayerMaskCmd(8, idx, value);
}

// The indices narrow to Words, but dx and dy keep all four bytes.
bool CEventRecorder::pushEventLayerMaskMove(Integer idx, Integer midx, Integer dx, Integer dy,
                                            bool moveSelect) {
  if (!canRecord() || !writeBasicStatus()) return false;
  // The last four bytes are reserved and not written.
  const SEvMaskMove rec{Word(idx), Word(midx), dx, dy, Cardinal(moveSelect ? 1 : 0), 0};
  return pushEvent(8, 16, &rec, sizeof rec);
}

}  // namespace vg
