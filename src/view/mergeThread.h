// TUpdateMergedImageThread: a drawing window's background compositor. The window hands it the
// paper rectangle an edit changed; the thread recomposites that area into the document's merged
// images, the visible level first (the bands around the part on screen), then the other levels
// nearest first, and marks each level done.
//
// Rules between the two threads:
// - The thread only composites and queues. Everything it wants of the window (a repaint when
//   the visible level is ready, the navigator) goes through the window's post function as a
//   call that runs later on the user-interface thread; a queued call of a withdrawn job or of a
//   stopped thread does nothing.
// - The document composites each band under its composite lock, which the user-interface
//   thread holds while it changes layers, masks or merged sizes.
// - Request rectangles pass under a mutex; the done flags and the view flag are atomic.
// - Both events belong to the window (never named, so two processes never meet): the start
//   event signals a pending request (and doubles as the cancellation signal), the update event
//   is set while the thread is idle; the document waits on the same update event.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/TrueCnvs.h"
#include "core/types.h"
#include "document/threadEvent.h"

namespace vg {

class TPaper;
class TSelectTransform;

enum TThreadUpdateMode : Byte { umViewOnly, umOutOfView, umTransform, umAll };

inline constexpr Integer kMergeLevels = 5;

// The document as the thread composites it.
class IMergeDocument {
 public:
  virtual ~IMergeDocument() = default;
  virtual sSize paperSize() const = 0;
  // Composites the box of the level with the thread's own band buffers.
  virtual void UpdateMergedImage(Integer ALevel, const sBox& ABox, TMTC* AClipBuffer,
                                 TMTC* ASetBuffer) = 0;
  virtual bool StopMergeFlag() const = 0;
  virtual void SetStopMergeFlag(bool AFlag) = 0;
  // Level ALevel (1..4) of the merged images reduced from the level above over ARect (in
  // ALevel's pixels) for display.
  virtual void ReduceMergedLevel(Integer ALevel, const sRect& ARect) {
    (void)ALevel;
    (void)ARect;
  }
};

// TPaper as the thread sees it.
std::unique_ptr<IMergeDocument> mergeDocumentOf(TPaper& APaper);

// What the window gives its thread.
struct SMergeWindowLink {
  // Queues a call to run on the user-interface thread.
  std::function<void(std::function<void()>)> post;
  // The window plays an event file (read from the thread; the window keeps it atomic).
  std::function<bool()> isEventPlaying;
  // On the user-interface thread: a level is ready (-1: the whole pass). After the view pass
  // (AViewPass) the window shows the visible level at once; otherwise only when it asked for a
  // view update (takeUpdateViewFlag) and the level is the one it shows.
  std::function<void(Integer ALevel, bool AViewPass)> levelReady;
  // On the user-interface thread: the pass ended without interruption (navigator refresh).
  std::function<void()> passDone;
};

class TUpdateMergedImageThread {
 public:
  // Starts the thread at once over the document (which may be nil until SetPaper).
  TUpdateMergedImageThread(SMergeWindowLink ALink, std::shared_ptr<TThreadEvent> AUpdateEvent,
                           std::unique_ptr<IMergeDocument> ADocument);
  // Terminates and waits; queued calls of this thread do nothing afterwards.
  ~TUpdateMergedImageThread();
  TUpdateMergedImageThread(const TUpdateMergedImageThread&) = delete;
  TUpdateMergedImageThread& operator=(const TUpdateMergedImageThread&) = delete;

  // Only while the thread is idle (the window stops it first).
  void SetPaper(std::unique_ptr<IMergeDocument> ADocument);
  void SetUpdateMode(TThreadUpdateMode AMode) { FUpdateMode = AMode; }
  TThreadUpdateMode UpdateMode() const { return FUpdateMode; }
  // Ignored while a request is pending (the start event stays set for 10 ms).
  void SetViewMipmapIndex(Integer AIndex);
  Integer ViewMipmapIndex() const { return FViewMipmapIndex; }
  void SetMergedMipmapRect(const sBox& ABox, Integer AIndex);
  // Nil: the whole paper. Replaces the pending rectangle when every level is done, else adds.
  void SetUpdatePaperRect(const sRect* ARect);
  // Nil: the whole paper; an empty rectangle adds nothing.
  void AddUpdatePaperRect(const sRect* ARect);
  sRect UpdatePaperRect() const;
  void SetStartMergeFlag() { FStartMergeEvent.SetEvent(); }
  // Withdraws a pending request; queued calls of the job already running do nothing.
  void ResetStartMergeFlag();
  void SetUpdateViewFlag() { FUpdateView = true; }
  bool UpdateViewFlag() const { return FUpdateView; }
  // Clears the view flag; answers whether it was set.
  bool takeUpdateViewFlag() { return FUpdateView.exchange(false); }
  // The document's size changed: after the next whole pass the window tells the palette the
  // new display size instead of redrawing the navigator. Both sides run on the user-interface
  // thread.
  void SetResizePreview(bool AValue) { FResizePreview = AValue; }
  bool takeResizePreview() { return FResizePreview.exchange(false); }

  // Done flags, one per level.
  void setDoneMerge(Integer AIndex, bool AValue);
  void SetAllDoneMerge(bool AValue);
  bool getDoneMerge(Integer AIndex) const;

  // The free transform being previewed (nil when none); set while the thread is idle. The
  // transform tool raises the drag flag while a handle moves (preview quality only).
  void SetFreeTransformer(TSelectTransform* ATransformer) { FFreeTransformer = ATransformer; }
  void SetFreeTransformDrag(bool AValue) { FFreeTransformDrag = AValue; }
  bool FreeTransformDrag() const { return FFreeTransformDrag; }

  TThreadEvent& updateEvent() { return *FUpdateEvent; }
  TThreadEvent& startEvent() { return FStartMergeEvent; }

 private:
  void Execute();
  bool interrupted() const;
  void viewPass(const sBox& M, Integer L);
  bool outOfViewPass(const sRect& U, const sBox& M, Integer L);
  // The preview of a free transform: nearest at the view's level, then (no drag) level 0 with
  // the transform's own mapping and the reduced levels from it.
  void transformPass(TSelectTransform& t, const sRect& U);
  // Queues fn for the user-interface thread, guarded by the job number.
  void postGuarded(std::function<void()> fn);

  SMergeWindowLink FLink;
  std::shared_ptr<TThreadEvent> FUpdateEvent;
  TThreadEvent FStartMergeEvent{false};
  // Taking a start (the update event reset with it) and withdrawing one exclude each other:
  // once ResetStartMergeFlag returns, either a pass has begun, and the update event is reset
  // until it ends, or none begins for the starts withdrawn.
  std::mutex FStartMutex;
  std::unique_ptr<IMergeDocument> FPaper;
  std::atomic<bool> FResizePreview{false};

  mutable std::mutex FRequestMutex;
  sRect FUpdatePaperRect;
  sBox FMergedMipmapRect;
  Integer FMergedMipmapIndex = 0;
  std::atomic<Integer> FViewMipmapIndex{0};
  std::atomic<TThreadUpdateMode> FUpdateMode{umOutOfView};
  std::atomic<bool> FUpdateView{false};
  std::atomic<TSelectTransform*> FFreeTransformer{nullptr};
  std::atomic<bool> FFreeTransformDrag{false};
  std::array<std::atomic<bool>, kMergeLevels> FDoneMerge{};

  // The band buffers of each level: 10000 pixels wide, 128 rows halved per level.
  std::array<std::unique_ptr<TMTC>, kMergeLevels> FLayersetMergeImageList;
  std::array<std::unique_ptr<TMTC>, kMergeLevels> FClippingMergeImageList;

  // Queued calls carry the generation of requests they were made in; withdrawing requests
  // (ResetStartMergeFlag) or closing starts a new one, and older calls then do nothing.
  struct SGuard {
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> alive{true};
  };
  std::shared_ptr<SGuard> FGuard = std::make_shared<SGuard>();
  std::uint64_t FJobGeneration = 0;  // of the running job (merge thread only)

  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

// The level-L rectangle of a paper rectangle: start rounded down, end rounded up.
sRect levelRect(const sRect& APaperRect, Integer ALevel);

}  // namespace vg
