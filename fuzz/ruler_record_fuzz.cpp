// libFuzzer target: ruler chunks (ZRLR) and the list chunk (ZRLI) of a document file on
// arbitrary bytes, through the chunk loop's meeting point. Every ruler read is written again,
// drawn into a small ruler image and asked to snap, so damaged values meet every path.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TTC.h"
#include "codec/chunkUtil.h"
#include "rulers/rulerRecords.h"

namespace {

void exercise(vg::TRulerData& r, vg::TTC& img) {
  vg::TMemoryStream out;
  vg::saveRuler(out, r);
  r.setVisible(true);
  const vg::TPointF start{10, 12}, end{40, -7};
  vg::TPointF p = end;
  if (auto* pa = dynamic_cast<vg::TParallelData*>(&r)) {
    pa->drawRuler(img, 0.3f, 1, true, false);
    pa->drawRuler(img, 0, 1, false, false);
    pa->setSnapType(start, end);
    pa->snapPaint(start, p);
  } else if (auto* ra = dynamic_cast<vg::TRadiantData*>(&r)) {
    ra->drawRuler(img, ra->data().pos, 0.2f, 1, false, false);
    ra->snapPaint(start, p);
  } else if (auto* c = dynamic_cast<vg::TCircleRulerData*>(&r)) {
    c->viewData() = c->data();
    c->drawRuler(img, 0.1f, 0.5f, false, false, true);
    c->isInsideControlPoints({20, 20}, 1);
    c->makeSnapPoints(end);
    p = c->getSnapPos(end);
    c->getSnapIndex(start);
  } else if (auto* pe = dynamic_cast<vg::TPerspectiveData*>(&r)) {
    pe->calcRelativeControlPoint();
    vg::TPointF d;
    pe->calcDiagonalPoint(false, d);
    pe->Rot90({5, 5});
  }
  r.FlipHorizontal({3, 4});
  r.Rot270({1, 2});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<vg::Byte> bytes(data, data + size);
  vg::TMemoryStream s(bytes);
  vg::TRulerMngr list;
  while (s.position() + 8 <= s.size()) {
    const std::int64_t start = s.position();
    vg::Byte head[8];
    s.readAll(head, 8);
    const vg::Cardinal length = vg::getLE32(head + 4);
    if (std::memcmp(head, "ZRLR", 4) == 0) {
      std::int64_t resume = 0;
      vg::loadRulerChunk(s, &list, {300, 200}, start, length, nullptr, resume);
      if (resume <= start) break;
      s.seek(resume);
    } else if (std::memcmp(head, "ZRLI", 4) == 0) {
      vg::loadRulerInfo(s, &list);
    } else {
      break;
    }
  }
  vg::TTC img(64, 48, false);
  img.fillAll(0x00FFFFFFu);
  for (vg::Integer i = 0; i < list.totalNum(); ++i) exercise(*list.getRulerData(i), img);
  return 0;
}
