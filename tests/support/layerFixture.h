// Random pixels shared by the layer-compositing tests: a small xorshift generator (stable
// across platforms, unlike the standard distributions), the images it fills and sparse raster
// layers of stored and uniform blocks; empty layers, and the channel blend of the reference
// kernels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/TrueCnvs.h"
#include "layers/layerData.h"
#include "support/rng.h"

namespace vg {
namespace test {

// Alpha as painted layers hold it: opaque, empty, or anything between.
inline Cardinal randomPixel(Rng& r) {
  const uint32_t k = r() % 4;
  const Cardinal a = k == 0 ? 255 : (k == 1 ? 0 : r() & 0xFF);
  return (a << 24) | (r() & 0x00FFFFFFu);
}

// A flat destination of random pixels, made opaque on request.
inline std::unique_ptr<TMTC> makeDest(Integer w, Integer h, uint32_t seed, bool opaque) {
  auto t = std::make_unique<TMTC>(w, h);
  Rng r{seed};
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) t->seekPixel(x, y)->setWord(opaque ? r() | 0xFF000000u : r());
  return t;
}

enum class UniformKind { None, Binary, Any };

// An empty raster layer of w x h.
inline std::unique_ptr<CLayerData> blankLayer(Integer w, Integer h, TLayerMode mode = LM_STD,
                                              Integer preview = 48, bool undo = false) {
  auto ld = std::make_unique<CLayerData>(0, undo);
  EXPECT_TRUE(ld->createLayer(w, h, preview, mode, ltRaster));
  return ld;
}

// Channel d moved toward s by weight w (0..255), divided by 255 as the kernels round.
inline Byte lerpCh(Cardinal d, Cardinal s, Cardinal w) {
  return Byte((s * w + d * (255 - w)) * 32897u >> 23);
}

// A raster layer of w x h whose blocks are partly committed with random pixels and partly
// uniform (the uniform alphas limited to 0 / 255 when kind is Binary).
inline std::unique_ptr<CLayerData> makeLayer(Integer w, Integer h, TLayerMode mode, uint32_t seed,
                                             UniformKind kind = UniformKind::Any) {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(w, h, 64, mode, ltRaster));
  Rng r{seed};
  CBlockVMTC* img = ld->Image();
  for (Integer by = 0; by < h; by += 32)
    for (Integer bx = 0; bx < w; bx += 32) {
      sBox box{bx, by, std::min(32, w - bx), std::min(32, h - by)};
      if (kind != UniformKind::None && (bx / 32 + by / 32) % 3 == 0) {
        Cardinal c = r() & 0x00FFFFFFu;
        const uint32_t k = r() % 3;
        Cardinal a = k == 0 ? 0 : (k == 1 ? 255 : 60 + (r() % 150));
        if (kind == UniformKind::Binary && a != 0) a = 255;
        img->fillImage(&box, c | (a << 24));
        continue;
      }
      for (Integer y = box.y; y < box.y + box.h; ++y)
        for (Integer x = box.x; x < box.x + box.w; ++x) img->setPixel(x, y, randomPixel(r));
    }
  ld->setVisible(true);
  ld->updateMipmapCaches(false);
  return ld;
}

// Every block of every level of two layers alike: committed or not, the value of an
// uncommitted one, the whole memory of a committed one.
inline ::testing::AssertionResult sameLevels(const CLayerData& a, const CLayerData& b) {
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    const CBlockVMTC* p = a.Images(k);
    const CBlockVMTC* q = b.Images(k);
    if (p->getBlockCount() != q->getBlockCount())
      return ::testing::AssertionFailure() << "level " << k << ": block counts";
    for (Integer i = 0; i < p->getBlockCount(); ++i) {
      const SBlockPack& s = p->getBlockBase()[i];
      const SBlockPack& t = q->getBlockBase()[i];
      if (s.commit != t.commit || (!s.commit && s.bgCol.word() != t.bgCol.word()) ||
          (s.commit && std::memcmp(s.vAddr, t.vAddr, s.vLength) != 0))
        return ::testing::AssertionFailure() << "level " << k << ", block " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
}  // namespace vg
