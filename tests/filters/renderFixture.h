// Checks every seeded filter passes: the fast kernel against its plain transcription on random
// layers under soft selections (locked and not), a preview of a part of the working rectangle
// against the applied result there, and a replay entry applied, undone, redone and replayed
// without recording.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "filters/filterCore.h"
#include "filters/filterFixture.h"

namespace vg::test {

// The pixels of a run of the kernel through the runner (nothing recorded).
inline std::unique_ptr<TMTC> runKernel(FilterDoc& d, fptrFilter4 k, const void* rec, Integer len,
                                       bool* ok = nullptr, const sRect* view = nullptr) {
  CFlt4Core core(d.paper.get(), d.flow(), 0, k, false);
  EXPECT_TRUE(core.CheckParams());
  const bool r = core.Filter(rec, len, view);
  if (ok != nullptr) *ok = r;
  return d.pixels();
}

// A document with a soft selection inside the layer, locked or not.
inline std::unique_ptr<FilterDoc> softDoc(unsigned seed, bool locked, bool opaque = false) {
  auto d = std::make_unique<FilterDoc>(70, 50, seed);
  if (opaque)
    for (Integer y = 0; y < 50; ++y)
      for (Integer x = 0; x < 70; ++x) {
        const Cardinal c = d->layer()->Image()->getColor(x, y);
        d->layer()->Image()->setPixel(x, y, c | 0xFF000000u);
      }
  d->selection(6, 4, 55, 41, -1, seed + 1);
  d->layer()->setMaskProtected(locked);
  d->bind();
  return d;
}

inline void expectFastEqualsPlain(fptrFilter4 fast, fptrFilter4 plain, const void* rec, Integer len,
                                  const std::string& what, bool opaque = false) {
  for (unsigned seed : {3u, 11u})
    for (bool locked : {false, true}) {
      auto a = softDoc(seed, locked, opaque), b = softDoc(seed, locked, opaque);
      bool okA = false, okB = false;
      const auto pa = runKernel(*a, fast, rec, len, &okA);
      const auto pb = runKernel(*b, plain, rec, len, &okB);
      EXPECT_EQ(okA, okB) << what;
      EXPECT_TRUE(sameImage(*pa, *pb)) << what << " seed " << seed << " locked " << locked;
    }
}

// A preview of a part equals the whole run there and leaves the rest alone.
inline void expectPreviewOfAPartEqualsApplied(fptrFilter4 k, const void* rec, Integer len,
                                              const std::string& what) {
  auto whole = softDoc(5, false), part = softDoc(5, false);
  const auto start = part->pixels();
  const auto all = runKernel(*whole, k, rec, len);
  const sRect view{23, 11, 47, 29};
  bool ok = false;
  const auto some = runKernel(*part, k, rec, len, &ok, &view);
  EXPECT_TRUE(ok) << what;
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) {
      const bool inside = x >= view.x0 && x < view.x1 && y >= view.y0 && y < view.y1;
      const Cardinal want = inside ? all->getColor(x, y) : start->getColor(x, y);
      ASSERT_EQ(some->getColor(x, y), want) << what << " at " << x << ", " << y;
    }
}

// The entry with push on records one event of the prefix and one undo step that undoes and
// redoes bit for bit; with push off on a twin it gives the same pixels, unrecorded.
inline void expectEntryAppliesUndoesAndReplays(
    const std::function<bool(TPaper*, TFlowImage*, bool)>& AEntry, const std::string& APrefix) {
  auto d = softDoc(7, false);
  const auto start = d->pixels();
  d->log().clear();
  const Integer undos = d->undoCount();
  ASSERT_TRUE(AEntry(d->paper.get(), d->flow(), true)) << APrefix;
  const auto applied = d->pixels();
  ASSERT_EQ(d->log().size(), 1u) << APrefix;
  EXPECT_EQ(d->log()[0].rfind(APrefix + " ", 0), 0u) << d->log()[0];
  EXPECT_EQ(d->undoCount(), undos + 1);
  EXPECT_FALSE(sameImage(*applied, *start)) << APrefix;
  ASSERT_TRUE(undoOnce(*d->paper));
  EXPECT_TRUE(sameImage(*d->pixels(), *start)) << APrefix;
  ASSERT_TRUE(redoOnce(*d->paper));
  EXPECT_TRUE(sameImage(*d->pixels(), *applied)) << APrefix;
  auto twin = softDoc(7, false);
  twin->log().clear();
  ASSERT_TRUE(AEntry(twin->paper.get(), twin->flow(), false)) << APrefix;
  EXPECT_TRUE(twin->log().empty()) << APrefix;
  EXPECT_TRUE(sameImage(*twin->pixels(), *applied)) << APrefix;
}

}  // namespace vg::test
