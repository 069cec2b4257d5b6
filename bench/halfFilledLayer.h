// Bench layers with half of their blocks filled (a checkerboard of blocks) with opaque,
// transparent and partly covered pixels in about equal parts, from a seed.
#pragma once

#include <cstdint>

#include "core/vtc.h"
#include "layers/layerData.h"

namespace vgbench {

inline std::uint32_t halfFillRandom(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

inline vg::Cardinal halfFillPixel(std::uint32_t& s) {
  const std::uint32_t r = halfFillRandom(s);
  const std::uint32_t k = r >> 30;
  const vg::Cardinal a = k == 0 ? 0 : (k == 1 ? 255 : (r >> 8) & 0xFF);
  return (a << 24) | (halfFillRandom(s) & 0x00FFFFFFu);
}

inline void fillHalfLayer(vg::CLayerData* ld, std::uint32_t seed) {
  vg::CBlockVMTC* img = ld->Image();
  std::uint32_t s = 0x9E3779B9u * (seed + 1);
  for (vg::Integer by = 0; by < img->repSize.y; ++by)
    for (vg::Integer bx = 0; bx < img->repSize.x; ++bx) {
      if ((bx + by + seed) % 2 != 0) continue;
      vg::psBlockPack p = img->seekBlockBP(bx, by, true);
      auto* px = static_cast<vg::Cardinal*>(p->vAddr);
      for (vg::Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = halfFillPixel(s);
    }
  ld->updateMipmapCaches(false);
}

}  // namespace vgbench
