// The document of the older generations' kernel tests: a layer holding the pixels a test
// writes, and the working copy of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "filterFixture.h"
#include "filters/filterCore.h"

namespace vg::test {

struct LegacyDoc {
  explicit LegacyDoc(Integer w = 24, Integer h = 16, unsigned seed = 5) : doc(w, h, seed) {}
  CLayerData& layer() { return *doc.layer(); }
  CBlockVMTC& img() { return *doc.layer()->Image(); }
  void set(Integer x, Integer y, Cardinal c) { img().setPixel(x, y, c); }
  void fill(Cardinal c) {
    for (Integer y = 0; y < img().Height(); ++y)
      for (Integer x = 0; x < img().Width(); ++x) set(x, y, c);
  }
  // Random colours; every alpha has the bits of alphaBits set.
  void fillOpaqueRandom(unsigned seed, Cardinal alphaBits = 0x01000000u) {
    Rng r{seed};
    for (Integer y = 0; y < img().Height(); ++y)
      for (Integer x = 0; x < img().Width(); ++x) set(x, y, r() | alphaBits);
  }
  const CBlockVMTC& copy() {
    EXPECT_TRUE(copyLayerImageVMTC(doc.layer(), copyImage));
    return *copyImage;
  }
  std::vector<Cardinal> pixels() {
    std::vector<Cardinal> v;
    for (Integer y = 0; y < img().Height(); ++y)
      for (Integer x = 0; x < img().Width(); ++x) v.push_back(img().getColor(x, y));
    return v;
  }
  const CMaskData* selection() { return doc.paper->getActiveMaskData(); }
  FilterDoc doc;
  std::unique_ptr<CBlockVMTC> copyImage;
};

}  // namespace vg::test
