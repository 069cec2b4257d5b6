// Builders shared by the whole-layer geometry, masked-area, flip and merge tests: random
// selections of uniform and varying blocks, layers placed on the paper, and comparisons of a
// layer's level-0 pixels with a flat model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "support/layerFixture.h"
#include "support/rng.h"
#include "support/sparseImageFixture.h"

namespace vg {
namespace test {

// A selection of w x h at view position vp: blocks of 64 alternate between uniform 0, uniform
// 255, uniform 128 and random values (0 and 255 frequent).
inline std::unique_ptr<CMaskData> makeSelection(Integer w, Integer h, TPoint vp, uint32_t seed) {
  auto md = std::make_unique<CMaskData>(0, w, h);
  EXPECT_TRUE(md->hasMask());
  CBlockVCH* m = md->Image();
  Rng r{seed};
  for (Integer by = 0; by < m->repSize.y; ++by)
    for (Integer bx = 0; bx < m->repSize.x; ++bx) {
      sBox b{bx * 64, by * 64, 64, 64};
      const uint32_t kind = r() % 4;
      if (kind < 3) {
        m->fillArea(&b, kind == 0 ? 0 : (kind == 1 ? 255 : 128));
        continue;
      }
      for (Integer y = b.y; y < std::min(b.y + b.h, h); ++y)
        for (Integer x = b.x; x < std::min(b.x + b.w, w); ++x) {
          const uint32_t k = r() % 4;
          m->setPixel(x, y, k == 0 ? 0 : (k == 1 ? 255 : r() & 0xFF));
        }
    }
  md->setViewPos(vp);
  md->updateMipmap();
  return md;
}

// The selection value at a paper point: -1 outside its image.
inline int selectionAt(const CMaskData& md, Integer px, Integer py) {
  const Cardinal v = md.getMaskValue(px, py);
  return v == 0xFFFFFFFFu ? -1 : static_cast<int>(v);
}

// A raster layer of random sparse pixels at the view position.
inline std::unique_ptr<CLayerData> makePlacedLayer(Integer w, Integer h, TPoint vp, sSize paper,
                                                   uint32_t seed) {
  auto ld = makeLayer(w, h, LM_STD, seed);
  ld->setViewPos(vp);
  ld->setViewSize(paper);
  return ld;
}

// A raster layer of w x h holding only the neutral colour of LM_STD (transparent white).
inline std::unique_ptr<CLayerData> makeBlankLayer(Integer w, Integer h, TPoint vp, sSize paper,
                                                  Integer index = 0) {
  auto ld = std::make_unique<CLayerData>(index, false);
  EXPECT_TRUE(ld->createLayer(w, h, 64, LM_STD, ltRaster));
  ld->setViewPos(vp);
  ld->setViewSize(paper);
  return ld;
}

// A layer placed on the paper whose levels hold colours from earlier content under alpha 0:
// some blocks were opaque when their levels were made, then became transparent pixels of other
// colours, and the reduction kept the old colours where all four alphas are 0.
inline std::unique_ptr<CLayerData> layerWithLevelHistory(Integer w, Integer h, TPoint vp,
                                                         sSize paper, uint32_t seed) {
  auto S = makePlacedLayer(w, h, vp, paper, seed);
  Rng r{seed};
  CBlockVMTC* img = S->Image();
  for (Integer by = 0; by * 32 < h; ++by)
    for (Integer bx = 0; bx * 32 < w; ++bx) {
      if ((bx + 2 * by) % 4 != 1) continue;
      sBox box{bx * 32, by * 32, std::min(32, w - bx * 32), std::min(32, h - by * 32)};
      img->fillImage(&box, 0xFF000000u | (r() & 0x00FFFFFFu));
      S->updateMipmapCaches(box, false);
      for (Integer y = box.y; y < box.y + box.h; ++y)
        for (Integer x = box.x; x < box.x + box.w; ++x)
          img->setPixel(x, y, (r() % 8 == 0 ? 0xFF000000u : 0u) | (r() & 0x00FFFFFFu));
      S->updateMipmapCaches(box, r() % 2 == 0);
    }
  return S;
}

// The pixel of a layer at a paper point; transparent white outside its image.
inline Cardinal atPaper(const CLayerData& ld, Integer px, Integer py) {
  return ld.Image()->getColor2(px + ld.ViewPos().x, py + ld.ViewPos().y);
}

// Level 0 of a layer as a flat image.
inline std::unique_ptr<TMTC> pixelsOf(const CLayerData& ld) { return flatten(*ld.Image()); }

// Pixel-for-pixel equality of two flat images, naming the first difference.
inline ::testing::AssertionResult sameImage(const TMTC& a, const TMTC& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height() << " and "
                                         << b.Width() << "x" << b.Height();
  int bad = 0;
  Integer fx = -1, fy = -1;
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y) && bad++ == 0) {
        fx = x;
        fy = y;
      }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << bad << " pixels differ, first at (" << fx << ", " << fy << "): " << std::hex
         << a.getColor(fx, fy) << " vs " << b.getColor(fx, fy);
}

}  // namespace test
}  // namespace vg
