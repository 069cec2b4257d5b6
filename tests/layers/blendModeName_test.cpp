/*
 * Checks that each blend mode has a unique, non-empty name equal to that of the layer mode it maps
 * to.
 */
#include "layers/blendModeName.h"

#include <gtest/gtest.h>

#include <set>

#include "layers/layerBlendTable.h"

namespace vg {
namespace {

TEST(BlendModeName, EveryModeNamesItsLayerMode) {
  std::set<std::string> names;
  for (int b = 0; b < kBlendModeCount; ++b) {
    const auto mode = static_cast<TBlendMode>(b);
    std::string name, layerName;
    getBlendModeName(name, mode);
    getLayerModeName(blendModeToLayerMode(mode), layerName);
    // Needed beside the equality check, since two empty names would compare equal.
    EXPECT_FALSE(name.empty()) << b;
    EXPECT_EQ(name, layerName) << b;
    names.insert(name);
  }
  // A name shared by two modes would leave the set smaller than the mode count.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kBlendModeCount));
  // Outside the enumeration: the standard mode's name.
  std::string standard, outside;
  getBlendModeName(standard, bmStandard);
  getBlendModeName(outside, static_cast<TBlendMode>(200));
  EXPECT_EQ(outside, standard);
}

}  // namespace
}  // namespace vg
