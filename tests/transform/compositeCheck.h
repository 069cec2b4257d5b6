// What the composite tests of moving layers share: graded layer content, a level-0 composite
// read back and the first pixel where two composites differ.
#pragma once

#include <string>
#include <vector>

#include "document/paper.h"
#include "layers/layerData.h"

namespace vg::test {

// A block of graded colours and alphas over (x0, y0) - (x1, y1) of the layer.
inline void gradedBlock(CLayerData* ld, Integer x0, Integer y0, Integer x1, Integer y1,
                        Cardinal seed) {
  for (Integer y = y0; y < y1; ++y)
    for (Integer x = x0; x < x1; ++x) {
      const Cardinal a = 96 + Cardinal(x * 7 + y * 13 + Integer(seed)) % 160;
      ld->Image()->setPixel(x, y,
                            (a << 24) | (Cardinal(x * 5) << 16) | (Cardinal(y * 5) << 8) | seed);
    }
  ld->updateMipmapCaches(false);
}

// A linked or unlinked layer mask over the paper, graded over (x0, y0) - (x1, y1), opaque
// elsewhere.
inline bool gradedMask(CLayerData* ld, sSize paper, const sRect& r, bool linked) {
  if (!ld->CreateLayerMask(paper.x, paper.y, 255u)) return false;
  ld->setMaskViewPos({0, 0});
  ld->setLinkMask(linked);
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x)
      ld->LayerMask()->setPixel(x, y, Cardinal(x * 11 + y * 3) & 0xFF);
  ld->UpdateMaskMipmapCaches();
  return true;
}

// Every merged level composited again; level 0 read back.
inline std::vector<Cardinal> compositeLevel0(TPaper& paper) {
  paper.UpdateMergedImages(nullptr);
  const TTC* m = paper.MergedImage(0);
  std::vector<Cardinal> px;
  for (Integer y = 0; y < m->Height(); ++y)
    for (Integer x = 0; x < m->Width(); ++x) px.push_back(m->getColor(x, y));
  return px;
}

// "(x, y)" of the first pixel where the composites differ, "none" when they agree.
inline std::string firstDifference(const std::vector<Cardinal>& a, const std::vector<Cardinal>& b,
                                   Integer width) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "(" + std::to_string(Integer(i) % width) + ", " + std::to_string(Integer(i) / width) +
             ")";
  return a.size() == b.size() ? "none" : "size";
}

}  // namespace vg::test
