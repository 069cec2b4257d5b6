// The first-generation layer-group packets (group 5).
#include <cstring>

#include "events/eventRecorder.h"

namespace vg {
namespace {

#pragma pack(push, 1)
// Packs events into fixed, byte-packed records that pushEvent sends as group 5. Each method asks
// canRecord, then writes the basic status and only then its packet, so a refusal or failed status
// leaves the packet unwritten.
struct SEvGroupIn {
  Word idx;
  Word n;
  Word resv0;
  Byte one;
  Byte two;
  Cardinal resv1;
  Cardinal varLen;
  Byte resv2[8];
};
struct SEvGroupData2 {
  Word idx;
  Word d0;
  Cardinal d1;
  Cardinal d2;
};
struct SEvGroupMovePos {
  Word idx;
  Word midx;
  Integer ofsX, ofsY;
  Cardinal d0;
  Cardinal d1;
};
#pragma pack(pop)
static_assert(sizeof(SEvGroupIn) == 24 && sizeof(SEvGroupData2) == 12 &&
              sizeof(SEvGroupMovePos) == 20);

}  // namespace

bool CEventRecorder::pushEventGroupIn(Integer idx, bool in, Integer cnt,
                                      const std::vector<Byte>& tbl0,
                                      const std::vector<Byte>& tbl1) {
  // Checked before the status goes out, so a refused call writes nothing. n is a Word, which caps
  // cnt at 65535; table entries past cnt are ignored.
  if (!canRecord() || cnt < 0 || cnt > 0xFFFF || tbl0.size() < std::size_t(cnt) ||
      tbl1.size() < std::size_t(cnt))
    return false;
  if (!writeBasicStatus()) return false;
  SEvGroupIn rec{};
  rec.idx = Word(idx);
  rec.n = Word(cnt);
  rec.one = 1;
  rec.two = 2;
  rec.varLen = Cardinal(2 * cnt);
  // The tables follow one another, not interleaved: cnt 3 gives varLen 6, three bytes of tbl0 and
  // then three of tbl1.
  std::vector<Byte> levels(tbl0.begin(), tbl0.begin() + cnt);
  levels.insert(levels.end(), tbl1.begin(), tbl1.begin() + cnt);
  return pushEvent(5, in ? 0 : 1, &rec, sizeof rec, levels.data(), Cardinal(levels.size()));
}

bool CEventRecorder::pushEventGroupData2(Byte code, Integer idx, Word d0, Cardinal d1,
                                         Cardinal d2) {
  if (!canRecord() || !writeBasicStatus()) return false;
  const SEvGroupData2 rec{Word(idx), d0, d1, d2};
  return pushEvent(5, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventGroupMovePos(Byte code, Integer idx, Integer midx, const TPoint& ofs,
                                           Cardinal d0, Cardinal d1) {
  if (!canRecord() || !writeBasicStatus()) return false;
  // Code 9 drops the caller's midx and stores -1, which is 65535 as a Word.
  const SEvGroupMovePos rec{Word(idx), Word(code == 9 ? -1 : midx), ofs.x, ofs.y, d0, d1};
  return pushEvent(5, code, &rec, sizeof rec);
}

}  // namespace vg
