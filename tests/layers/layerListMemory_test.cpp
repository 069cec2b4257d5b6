// Whole-list rebuilds and merges under a refusing allocator: every request in turn is refused
// once, and each rebuild or merge answers nil (or, when the refusal fell where it is survived,
// its full result) with the source list as it was. Among the refusals is the new list's own
// insertLayer, which gives up the rebuild. This file replaces the global allocator, so it runs as
// a program of its own; under the sanitizer build the leak check covers every refused run.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "../support/hooks.h"
#include "../support/layerFixture.h"
#include "../support/refusingAllocator.h"
#include "layers/layerListGeometry.h"
#include "layers/layerMngr.h"

namespace {

// Armed: the countdown-th request from now on is refused, once.
bool gArmed = false;
int gCountdown = 0;

}  // namespace

bool vg::test::refuseAllocation(std::size_t) {
  if (!gArmed || --gCountdown > 0) return false;
  gArmed = false;
  return true;
}

namespace vg {
namespace {

constexpr sSize kPaper{40, 30};

// Counts warnings and debugger lines without allocating (the hooks run while armed).
int gWarnings = 0;
int gInsertRefusals = 0;
int gDebugLines = 0;

test::ScopedHooks quietHooks() {
  return test::ScopedHooks([](platform::Hooks& h) {
    h.showWarning = [](std::u16string_view text) {
      ++gWarnings;
      if (text == kLayerAddFailedText || text == kLayerInitFailedText) ++gInsertRefusals;
    };
    h.debugOutput = [](std::string_view) { ++gDebugLines; };
  });
}

// A raster layer, a set holding a raster layer, and a raster layer on top; the bottom one has a
// layer mask.
struct SmallList {
  CLayerMngr list{24, 32};
  SmallList() {
    list.setPaperSize(kPaper.x, kPaper.y);
    list.SetLayerParamTable(0xC0000);
    add(0, 1);
    EXPECT_EQ(list.InsertLayerSet(1, LM_STD, "set", 255, true), 2);
    add(2, 2);
    add(4, 3);
    EXPECT_TRUE(list.getLayer(0)->CreateLayerMask(Integer{50}, Integer{40}, 128));
    list.renumberIndex();
  }
  void add(Integer at, uint32_t seed) {
    auto ld = test::makeLayer(kPaper.x, kPaper.y, LM_STD, seed);
    ld->setViewSize(kPaper);
    list.insertAt(at, std::move(ld));
    list.renumberIndex();
  }
};

// Runs op with the n-th request refused for n = 1, 2, ... until a run passes without a refusal;
// each refused run must answer nil or a result of the full run's size. Answers the number of
// refused runs.
template <class Op>
int sweep(const char* name, Op op) {
  int refused = 0;
  for (int n = 1; n < 100000; ++n) {
    SCOPED_TRACE(name);
    gCountdown = n;
    gArmed = true;
    const Integer size = op();
    const bool hit = !gArmed;
    gArmed = false;
    if (!hit) {
      EXPECT_GT(size, 0) << "the unrefused run fails";
      return refused;
    }
    ++refused;
    EXPECT_TRUE(size == 0 || size == op()) << "refusal " << n;
  }
  ADD_FAILURE() << name << ": no run without a refusal";
  return refused;
}

Integer sizeOf(const std::unique_ptr<CLayerMngr>& p) {
  return p == nullptr ? 0 : p->getLayerCount();
}
Integer sizeOf(const std::unique_ptr<CLayerData>& p) {
  return p == nullptr ? 0 : p->Image()->Width();
}

TEST(LayerListMemory, EveryRefusalGivesNilAndLeavesTheSource) {
  SmallList f;
  const auto hooks = quietHooks();
  gInsertRefusals = 0;
  EXPECT_GT(sweep("resize",
                  [&] {
                    return sizeOf(makeResizeLayerEx(&f.list, {-5, 7}, {60, 20}, 2));
                  }),
            0);
  EXPECT_GT(sweep("crop",
                  [&] {
                    return sizeOf(makeResizeLayer(&f.list, {3, 4, 0, 0}, {20, 20}, 1));
                  }),
            0);
  EXPECT_GT(sweep("resolution",
                  [&] {
                    return sizeOf(makeResolutionLayersHQ2(&f.list, {80, 60}, 1, 0));
                  }),
            0);
  EXPECT_GT(gInsertRefusals, 0);  // the new list's insertLayer refused at least once
  EXPECT_GT(sweep("set", [&] { return sizeOf(f.list.getMergedLayerSet(3, 0xC0000)); }), 0);
  EXPECT_GT(sweep("down", [&] { return sizeOf(f.list.getBindLayer(0, 4, 0xC0000)); }), 0);
  // The source is as it was.
  ASSERT_EQ(f.list.getLayerCount(), 5);
  EXPECT_EQ(f.list.getLayer(1)->LayerSetPair(), f.list.getLayer(3));
  EXPECT_NE(f.list.getLayer(0)->LayerMask(), nullptr);
  for (Integer i : {0, 2, 4}) EXPECT_EQ(f.list.getLayer(i)->Image()->imageSize, kPaper);
}

}  // namespace
}  // namespace vg
