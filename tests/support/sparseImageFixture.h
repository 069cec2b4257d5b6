// Builders shared by the layer-image tests: a sparse layer of committed, uniform and untouched
// blocks, and the layer's pixels copied into a flat image for the flat routines to model.
#pragma once

#include <memory>
#include <random>

#include "core/vtc.h"

namespace vg {
namespace test {

// Committed blocks of random pixels (some fully transparent or opaque), uniform blocks of
// assorted colours and untouched blocks, decided per 32-pixel cell so that edges 32 and 16
// hold the same picture. colStep spreads the kinds along a row; tests keep their own value so
// that each draws its own picture.
inline void fillSparseLayer(CBlockVMTC& img, unsigned seed, unsigned colStep) {
  const Integer e = img.BLOCK_UNIT;
  for (Integer by = 0; by < img.repSize.y; ++by)
    for (Integer bx = 0; bx < img.repSize.x; ++bx) {
      const Integer cx = bx * e / 32, cy = by * e / 32;
      const unsigned kind = (cx * colStep + cy * 3 + seed) % 4;
      psBlockPack p = img.seekBlockBP(bx, by, false);
      if (kind == 0) continue;  // untouched: 0x00FFFFFF
      if (kind == 1) {
        p->bgCol.setWord((cx + cy) % 2 ? 0x80336699u : 0x01FFFFFFu);
        continue;
      }
      for (Integer y = 0; y < e; ++y)
        for (Integer x = 0; x < e; ++x) {
          const Integer px = bx * e + x, py = by * e + y;
          if (px >= img.Width() || py >= img.Height()) continue;
          std::mt19937 cell(unsigned(px * 131 + py * 7919 + seed));
          Cardinal c = cell();
          if (cell() % 5 == 0) c &= 0x00FFFFFFu;
          if (cell() % 5 == 0) c |= 0xFF000000u;
          img.setPixel(px, py, c);
        }
    }
}

// The layer's pixels as a flat image.
inline std::unique_ptr<TMTC> flatten(const CBlockVMTC& img) {
  auto t = std::make_unique<TMTC>(img.Width(), img.Height());
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) t->seekPixel(x, y)->setWord(img.getColor(x, y));
  return t;
}

}  // namespace test
}  // namespace vg
