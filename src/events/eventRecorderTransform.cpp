// The free transform's packets (4/80, 10/33, 4/131) and the text-layer move (4/69).
#include <cstring>
#include <vector>

#include "events/eventRecorder.h"

namespace vg {
namespace {

// The 14-byte head shared by the free-transform packets; bytes 10..13 are the caller's.
std::vector<Byte> transformHead(Integer idx, Byte method, bool simple, Byte target, Byte mapping,
                                Byte perspective, Byte version, Integer count) {
  // Zero-filling matters: bytes 10 to 13 stay zero unless the caller writes them, as the 4/131
  // packet does with its layer count.
  std::vector<Byte> b(14, 0);
  const Word i = Word(idx), n = Word(count);
  std::memcpy(&b[0], &i, 2);
  b[2] = method;
  b[3] = simple ? 1 : 0;
  b[4] = target;
  b[5] = mapping;
  b[6] = perspective;
  b[7] = version;
  std::memcpy(&b[8], &n, 2);
  return b;
}

void appendPoints(std::vector<Byte>& b, const TPointF* points, Integer count) {
  // Writes 8 bytes per point, x then y, to match the reader's term of 8 times the count. With
  // count 0 the loop never touches points, so null is allowed then.
  for (Integer k = 0; k < count; ++k) {
    Byte xy[8];
    std::memcpy(xy, &points[k].x, 4);
    std::memcpy(xy + 4, &points[k].y, 4);
    b.insert(b.end(), xy, xy + 8);
  }
}

}  // namespace

bool CEventRecorder::pushEventLayerMoveText(Integer idx, Integer dx, Integer dy) {
  if (!canRecord()) return false;
  // Ten bytes are used (index at 0, dx at 2, dy at 6); the last four stay zero to fill the fixed
  // 14-byte payload of 4/69.
  Byte b[14] = {};
  const Word i = Word(idx);
  std::memcpy(b, &i, 2);
  std::memcpy(b + 2, &dx, 4);
  std::memcpy(b + 6, &dy, 4);
  return pushEvent(4, 69, b, sizeof b);
}

bool CEventRecorder::pushEventFreeTransformEx(Integer idx, Byte method, bool simple, Byte target,
                                              Byte mapping, Byte perspective, Byte version,
                                              const TPointF* points, Integer count, Byte code) {
  // Bad arguments are rejected before writeBasicStatus runs, so a refused call writes nothing. The
  // count travels as a 16-bit value, hence the 0xFFFF limit.
  if ((code != 33 && code != 80) || count < 0 || count > 0xFFFF || (count > 0 && points == nullptr))
    return false;
  if (!canRecord() || !writeBasicStatus()) return false;
  std::vector<Byte> b =
      transformHead(idx, method, simple, target, mapping, perspective, version, count);
  appendPoints(b, points, count);
  // Code 33 goes to group 10 and code 80 to group 4. Four points give 14 + 32 = 46 bytes, passed
  // as a 14-byte head and a 32-byte tail.
  return pushEvent(code == 33 ? 10 : 4, code, b.data(), 14, b.data() + 14, Cardinal(b.size() - 14));
}

bool CEventRecorder::pushEventSelectedLayersTransform(Integer active,
                                                      const std::vector<Integer>& list, Byte method,
                                                      bool simple, Byte target, Byte mapping,
                                                      Byte perspective, Byte version,
                                                      const TPointF* points, Integer count) {
  if (count < 0 || count > 0xFFFF || list.size() > 0xFFFF || (count > 0 && points == nullptr))
    return false;
  if (!canRecord() || !writeBasicStatus()) return false;
  std::vector<Byte> b =
      transformHead(active, method, simple, target, mapping, perspective, version, count);
  // The reader computes 14 + 8 * points + 2 * layers, so four points and three layers must make 14
  // + 32 + 6 = 52 bytes.
  const Word m = Word(list.size());
  std::memcpy(&b[10], &m, 2);
  for (const Integer i : list) {
    const Word w = Word(i);
    Byte two[2];
    std::memcpy(two, &w, 2);
    b.insert(b.end(), two, two + 2);
  }
  appendPoints(b, points, count);
  return pushEvent(4, 131, b.data(), 14, b.data() + 14, Cardinal(b.size() - 14));
}

}  // namespace vg
