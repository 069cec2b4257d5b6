// Random pixels shared by the layer-compositing tests: a small xorshift generator (stable
// across platforms, unlike the standard distributions) and the images it fills.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TrueCnvs.h"

namespace vg {
namespace test {

struct Rng {
  uint32_t s;
  uint32_t operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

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

}  // namespace test
}  // namespace vg
