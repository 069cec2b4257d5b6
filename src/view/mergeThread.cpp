/*
 * A worker loop waits for the start event, copies the request under a mutex and composites it in
 * passes chosen by the update mode. Setting the start event again during a pass cuts it short at
 * its next check, and the loop then takes the newer request. Progress leaves through the done
 * flags and through calls queued for the window's thread. The update event stays reset from taking
 * a start until the work ends, so waiting on it waits for idle.
 */
#include "view/mergeThread.h"

#include <algorithm>

#include "core/exUtils.h"
#include "transform/selectTransform.h"

namespace vg {

namespace {

constexpr Integer kBandWidth = 10000;

bool emptyRect(const sRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

sRect unite(const sRect& a, const sRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

// Negative corners clamp to 0, but nothing clamps to the level's size. At L = 2, columns 5 to 9
// become 5 >> 2 = 1 to (9 + 3) >> 2 = 3.
sRect levelRect(const sRect& r, Integer L) {
  const Integer round = (1 << L) - 1;
  return {std::max(r.x0, 0) >> L, std::max(r.y0, 0) >> L, std::max(r.x1 + round, 0) >> L,
          std::max(r.y1 + round, 0) >> L};
}

TUpdateMergedImageThread::TUpdateMergedImageThread(SMergeWindowLink ALink,
                                                   std::shared_ptr<TThreadEvent> AUpdateEvent,
                                                   std::unique_ptr<IMergeDocument> ADocument)
    : FLink(std::move(ALink)), FUpdateEvent(std::move(AUpdateEvent)), FPaper(std::move(ADocument)) {
  Integer h = 128;
  for (Integer i = 0; i < kMergeLevels; ++i) {
    FLayersetMergeImageList[static_cast<std::size_t>(i)] = std::make_unique<TMTC>(kBandWidth, h);
    FClippingMergeImageList[static_cast<std::size_t>(i)] = std::make_unique<TMTC>(kBandWidth, h);
    h = (h + 1) / 2;
  }
  // Starting as done lets the first SetUpdatePaperRect replace the rectangle instead of adding to
  // it.
  for (auto& d : FDoneMerge) d = true;
  FThread = std::thread([this] { Execute(); });
}

TUpdateMergedImageThread::~TUpdateMergedImageThread() {
  // Queued calls are silenced first. The terminate flag must precede the start event, so the woken
  // loop sees it and leaves; the last SetEvent frees a waiter even when the loop left without a
  // pass.
  FGuard->alive = false;
  FTerminated = true;
  FStartMergeEvent.SetEvent();
  if (FThread.joinable()) FThread.join();
  FUpdateEvent->SetEvent();
}

// The mutex covers the setters that read the paper size. A pass uses FPaper without it, so a swap
// during one would destroy the document in use.
void TUpdateMergedImageThread::SetPaper(std::unique_ptr<IMergeDocument> ADocument) {
  std::lock_guard<std::mutex> lock(FRequestMutex);
  FPaper = std::move(ADocument);
}

void TUpdateMergedImageThread::SetViewMipmapIndex(Integer AIndex) {
  // WaitFor leaves the event set, so this test does not swallow the start; the index is stored
  // only when the wait runs out.
  if (!FStartMergeEvent.WaitFor(10)) FViewMipmapIndex = AIndex;
}

void TUpdateMergedImageThread::SetMergedMipmapRect(const sBox& ABox, Integer AIndex) {
  std::lock_guard<std::mutex> lock(FRequestMutex);
  FMergedMipmapRect = ABox;
  FMergedMipmapIndex = std::clamp<Integer>(AIndex, 0, kMergeLevels - 1);
}

void TUpdateMergedImageThread::SetUpdatePaperRect(const sRect* ARect) {
  bool allDone = true;
  for (const auto& d : FDoneMerge) allDone = allDone && d.load();
  if (!allDone) {
    // Called before locking, since AddUpdatePaperRect takes the same non-recursive mutex. An
    // unfinished level may still lack the older area, so that area has to stay in the request.
    AddUpdatePaperRect(ARect);
    return;
  }
  std::lock_guard<std::mutex> lock(FRequestMutex);
  const sSize s = FPaper != nullptr ? FPaper->paperSize() : sSize{};
  FUpdatePaperRect = ARect != nullptr ? *ARect : sRect{0, 0, s.x, s.y};
}

void TUpdateMergedImageThread::AddUpdatePaperRect(const sRect* ARect) {
  std::lock_guard<std::mutex> lock(FRequestMutex);
  const sSize s = FPaper != nullptr ? FPaper->paperSize() : sSize{};
  const sRect r = ARect != nullptr ? *ARect : sRect{0, 0, s.x, s.y};
  if (emptyRect(r)) return;
  // The union is a bounding box: (0,0)-(10,10) with (90,90)-(100,100) gives (0,0)-(100,100). An
  // empty pending rectangle is replaced, as its corners could stretch the result.
  FUpdatePaperRect = emptyRect(FUpdatePaperRect) ? r : unite(FUpdatePaperRect, r);
}

sRect TUpdateMergedImageThread::UpdatePaperRect() const {
  std::lock_guard<std::mutex> lock(FRequestMutex);
  return FUpdatePaperRect;
}

void TUpdateMergedImageThread::ResetStartMergeFlag() {
  std::lock_guard<std::mutex> lock(FStartMutex);
  // The new generation silences calls already queued; the running pass itself is not stopped by
  // this.
  FGuard->generation += 1;
  FStartMergeEvent.ResetEvent();
}

void TUpdateMergedImageThread::setDoneMerge(Integer AIndex, bool AValue) {
  if (AIndex >= 0 && AIndex < kMergeLevels) FDoneMerge[static_cast<std::size_t>(AIndex)] = AValue;
}

void TUpdateMergedImageThread::SetAllDoneMerge(bool AValue) {
  for (auto& d : FDoneMerge) d = AValue;
}

bool TUpdateMergedImageThread::getDoneMerge(Integer AIndex) const {
  return AIndex >= 0 && AIndex < kMergeLevels && FDoneMerge[static_cast<std::size_t>(AIndex)];
}

bool TUpdateMergedImageThread::interrupted() const {
  // The zero wait only peeks at the start event, leaving it set for Execute to take once the pass
  // has returned.
  return FTerminated || FStartMergeEvent.WaitFor(0) ||
         (FPaper != nullptr && FPaper->StopMergeFlag());
}

void TUpdateMergedImageThread::postGuarded(std::function<void()> fn) {
  if (!FLink.post) return;
  // The guard is captured as a shared pointer, so it can still be tested after the thread object
  // is gone, before fn touches its captured this.
  FLink.post([guard = FGuard, gen = FJobGeneration, fn = std::move(fn)] {
    if (guard->alive && guard->generation == gen) fn();
  });
}

void TUpdateMergedImageThread::Execute() {
  while (!FTerminated) {
    if (!FStartMergeEvent.WaitFor(10)) continue;
    if (FTerminated) break;
    {
      std::lock_guard<std::mutex> lock(FStartMutex);
      // A start withdrawn since the wait is not taken.
      if (!FStartMergeEvent.isSet()) continue;
      // Reset before the start event, so a request never looks taken while the update event still
      // reads idle.
      FUpdateEvent->ResetEvent();
      FStartMergeEvent.ResetEvent();
      FJobGeneration = FGuard->generation;
    }
    sRect U;
    sBox M;
    Integer L;
    {
      std::lock_guard<std::mutex> lock(FRequestMutex);
      U = FUpdatePaperRect;
      M = FMergedMipmapRect;
      L = FMergedMipmapIndex;
    }
    const bool playing = FLink.isEventPlaying && FLink.isEventPlaying();
    if (FPaper != nullptr && !playing) {
      SetAllDoneMerge(false);
      const TThreadUpdateMode mode = FUpdateMode;
      bool done = true;
      TSelectTransform* transformer = FFreeTransformer;
      if (mode == umTransform && transformer != nullptr) {
        transformPass(*transformer, U);
        done = false;  // the transform pass refreshes the navigator itself
      } else {
        // Without a free transformer the transform mode runs as the out-of-view pass.
        if (mode == umViewOnly || mode == umAll) viewPass(M, L);
        if (mode != umViewOnly && !interrupted()) done = outOfViewPass(U, M, L);
      }
      if (done && !FPaper->StopMergeFlag())
        postGuarded([this] {
          if (FLink.passDone) FLink.passDone();
        });
      // Cleared only after the checks above have read it; left set, it would interrupt the next
      // pass at its first check.
      FPaper->SetStopMergeFlag(false);
    }
    FUpdateEvent->SetEvent();
  }
}

void TUpdateMergedImageThread::viewPass(const sBox& M, Integer L) {
  if (M.w > 0 && M.h > 0)
    FPaper->UpdateMergedImage(L, M, FClippingMergeImageList[static_cast<std::size_t>(L)].get(),
                              FLayersetMergeImageList[static_cast<std::size_t>(L)].get());
  postGuarded([this, L] {
    if (FLink.levelReady) FLink.levelReady(L, true);
  });
}

bool TUpdateMergedImageThread::outOfViewPass(const sRect& Upaper, const sBox& Mbox, Integer L) {
  auto composite = [&](Integer level, const sRect& r) {
    if (emptyRect(r)) return;
    const auto i = static_cast<std::size_t>(level);
    FPaper->UpdateMergedImage(level, {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0},
                              FClippingMergeImageList[i].get(), FLayersetMergeImageList[i].get());
  };
  auto finishLevel = [&](Integer level) {
    setDoneMerge(level, true);
    if (FUpdateView)
      postGuarded([this, level] {
        if (FLink.levelReady) FLink.levelReady(level, false);
      });
  };
  const sRect U = levelRect(Upaper, L);
  const sRect M{Mbox.x, Mbox.y, Mbox.x + Mbox.w, Mbox.y + Mbox.h};
  // The parts of U outside the visible part, each band clipped to U.
  const sRect bands[4] = {
      {U.x0, U.y0, U.x1, std::min(M.y0, U.y1)},
      {U.x0, U.y0, std::min(M.x0, U.x1), U.y1},
      {std::max(M.x1, U.x0), U.y0, U.x1, U.y1},
      {U.x0, std::max(M.y1, U.y0), U.x1, U.y1},
  };
  // For U (0,0)-(100,100) and M (20,30)-(80,70) the bands are rows 0 to 30, columns 0 to 20,
  // columns 80 to 100 and rows 70 to 100, so corners fall in two bands. When M covers U, none is
  // needed.
  const bool needed[4] = {U.y0 < M.y0, U.x0 < M.x0, M.x1 < U.x1, M.y1 < U.y1};
  bool first = true;
  for (int k = 0; k < 4; ++k) {
    if (!needed[k]) continue;
    if (!first && interrupted()) return false;
    first = false;
    composite(L, bands[k]);
  }
  finishLevel(L);
  // The other levels, nearest to the visible one first, over the changed area only.
  Integer order[kMergeLevels - 1];
  Integer n = 0;
  // For L = 2 the order is 1, 0, 3, 4.
  for (Integer i = L - 1; i >= 0; --i) order[n++] = i;
  for (Integer i = L + 1; i < kMergeLevels; ++i) order[n++] = i;
  for (Integer k = 0; k < n; ++k) {
    if (interrupted()) return false;
    composite(order[k], levelRect(Upaper, order[k]));
    finishLevel(order[k]);
  }
  if (FUpdateView)
    postGuarded([this] {
      if (FLink.levelReady) FLink.levelReady(-1, false);
    });
  return true;
}

void TUpdateMergedImageThread::transformPass(TSelectTransform& t, const sRect& Upaper) {
  bool changed = false;
  t.SnapViewPoints(changed);
  if (changed) t.FPosCalculated = t.FAllPosCalculated = false;
  const sSize paper = FPaper->paperSize();
  sRect onPaper = Upaper;
  const bool any = intersectRect(onPaper, {0, 0, paper.x, paper.y});
  const Integer Lv = std::clamp<Integer>(FViewMipmapIndex, 0, kMergeLevels - 1);
  auto buffers = [this](Integer level, TMTC*& clip, TMTC*& set) {
    clip = FClippingMergeImageList[static_cast<std::size_t>(level)].get();
    set = FLayersetMergeImageList[static_cast<std::size_t>(level)].get();
  };
  auto show = [this](Integer level) {
    FUpdateView = false;
    postGuarded([this, level] {
      if (FLink.levelReady) FLink.levelReady(level, true);
    });
  };
  TMTC *clip = nullptr, *set = nullptr;
  // The preview at the view's level, nearest.
  if (any) {
    const sRect B = levelRect(onPaper, Lv);
    buffers(Lv, clip, set);
    t.setForceNearest(true);
    FPaper->UpdateMergedImage(Lv, {B.x0, B.y0, B.x1 - B.x0, B.y1 - B.y0}, clip, set);
    t.setForceNearest(false);
    postGuarded([this, Lv] {
      if (FLink.levelReady) FLink.levelReady(Lv, true);
    });
  }
  // A drag ends here without marking any level done, so this area stays in the request for
  // SetUpdatePaperRect to add to.
  if (FFreeTransformDrag || interrupted()) return;
  // Full quality at level 0, then the reduced levels from it.
  auto navigator = [this] {
    postGuarded([this] {
      if (FLink.passDone) FLink.passDone();
    });
  };
  if (any) {
    buffers(0, clip, set);
    FPaper->UpdateMergedImage(
        0, {onPaper.x0, onPaper.y0, onPaper.x1 - onPaper.x0, onPaper.y1 - onPaper.y0}, clip, set);
  }
  setDoneMerge(0, true);
  // From here on every exit queues passDone, even an interrupted one, since Execute does not queue
  // it for a transform pass.
  if (interrupted() || FFreeTransformDrag) return navigator();
  if (Lv == 0) show(0);
  if (!any) {
    if (FUpdateView) show(-1);
    return navigator();
  }
  // Starts round down and ends round up, so odd edges stay covered: columns 3 to 9 become 1 to 5,
  // then 0 to 3.
  sRect R{onPaper.x0 >> 1, onPaper.y0 >> 1, (onPaper.x1 + 1) >> 1, (onPaper.y1 + 1) >> 1};
  for (Integer i = 1; i < kMergeLevels; ++i) {
    // Levels must be made in rising order, as each is reduced from the one just written.
    FPaper->ReduceMergedLevel(i, R);
    if (interrupted() || FFreeTransformDrag) return navigator();
    if (Lv == i) show(i);
    setDoneMerge(i, true);
    R = {R.x0 >> 1, R.y0 >> 1, (R.x1 + 1) >> 1, (R.y1 + 1) >> 1};
  }
  navigator();
}

}  // namespace vg
