// Filter packets: groups 32 to 35 carry a filter with no, two, four or six parameter words,
// group 38 a filter with a block of parameter records and the floor filter with its textures
// (image packets 0/128 and 0/129). The code names the filter; each group carries its own list.
#include <algorithm>
#include <cstring>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "document/filterRecords.h"
#include "events/eventCode.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

// clang-format off
constexpr Byte kFilter0Codes[] = {0, 1, 8, 9, 12, 13, 20, 52, 53, 56, 64, 65, 81, 82, 83, 84, 87};
constexpr Byte kFilter2Codes[] = {2, 4, 10, 14, 18, 21, 22, 23, 26, 27, 32, 34, 49, 55, 58, 63,
                                  66, 67, 68, 69, 80, 85, 86, 97, 98, 112};
constexpr Byte kFilter4Codes[] = {3, 17, 19, 24, 25, 33, 36, 48, 50, 57, 59, 61, 62, 70, 71, 73,
                                  96, 113};
constexpr Byte kFilter6Codes[] = {16, 35, 37, 38, 60, 72, 128};
constexpr Byte kFilterComplexCodes[] = {39, 51, 54, 74};
// clang-format on
constexpr Byte kFilterFloorCode = 99;

template <std::size_t N>
bool accepts(const Byte (&list)[N], Byte code) {
  return std::find(list, list + N, code) != list + N;
}

// The layer and selection words, then count parameter words.
bool writeFilterWords(CEventRecorder& rec, Byte group, Byte code, Integer idx, Integer midx,
                      const LDATA* d, std::size_t count) {
  if (!rec.canRecord() || (count > 0 && d == nullptr) || !rec.writeAllStatus()) return false;
  Byte body[4 + 6 * 4] = {};
  const Word w[2] = {Word(idx), Word(midx)};
  std::memcpy(body, w, 4);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(body + 4 + 4 * i, &d[i].all, 4);
  return rec.pushEvent(group, code, body, Cardinal(4 + 4 * count));
}

}  // namespace

bool CEventRecorder::pushEventFilter0(Integer idx, Integer midx, Byte code) {
  return accepts(kFilter0Codes, code) && writeFilterWords(*this, 32, code, idx, midx, nullptr, 0);
}

bool CEventRecorder::pushEventFilter2(Integer idx, Integer midx, Byte code, LDATA d0, LDATA d1) {
  const LDATA d[2] = {d0, d1};
  return accepts(kFilter2Codes, code) && writeFilterWords(*this, 33, code, idx, midx, d, 2);
}

bool CEventRecorder::pushEventFilter4(Integer idx, Integer midx, Byte code, const LDATA* d) {
  return accepts(kFilter4Codes, code) && writeFilterWords(*this, 34, code, idx, midx, d, 4);
}

bool CEventRecorder::pushEventFilter6(Integer idx, Integer midx, Byte code, const LDATA* d) {
  return accepts(kFilter6Codes, code) && writeFilterWords(*this, 35, code, idx, midx, d, 6);
}

bool CEventRecorder::pushEventFilterComplex(Byte code, const SEvFilterComplex& fc,
                                            const void* data) {
  // allLen is a Word: a block past it would leave fewer bytes than the records say.
  const std::uint64_t all = std::uint64_t(fc.count) * fc.eachLen;
  if (!accepts(kFilterComplexCodes, code) || all > 0xFFFF || all != fc.allLen ||
      (all > 0 && data == nullptr) || !canRecord() || !writeAllStatus())
    return false;
  return pushEvent(38, code, &fc, sizeof fc, data, fc.allLen);
}

bool CEventRecorder::pushEventFilterFloor(Integer idx, Integer midx, const SFltFloor& param) {
  static_assert(sizeof(SFltFloorParam) == 63);
  if (!canRecord() || !writeAllStatus()) return false;
  const SFltFloorParam& f = param.sfloor;
  for (int t = 0; t < 2; ++t) {
    const Byte bit = Byte(1u << t);
    if (!(f.texEnbFlag & bit) || !(f.texTypeFlag & bit)) continue;
    const SFltTexture& tex = param.stex[t];
    if (tex.tc == nullptr ||
        !pushEventImagePacket(0, Byte(128 + t), idx, *tex.tc, nullptr, &tex.path))
      return false;
  }
  SEvFilterComplex fc;
  initFilterComplexHeader(fc, idx, midx, 1, sizeof(SFltFloorParam));
  const Word dpi[2] = {Word(param.stex[0].dpi), Word(param.stex[1].dpi)};
  std::memcpy(&fc.data[0], dpi, 4);
  return pushEvent(38, kFilterFloorCode, &fc, sizeof fc, &f, sizeof f);
}

}  // namespace vg
