// Memory for the blocks of block images and for their views. Blocks are made and freed in great
// numbers and of few sizes (an undo record of a 2048-pixel box holds 20480 of them, a stroke
// commits and frees blocks on every packet). Pieces come from the pool of blockPool.h, a chunk
// of one size at a time; freed pieces are kept here, on one stack per size class and thread,
// and handed out again newest first (still in the cache) before the pool is asked.
//
// Any thread may call these (the merge thread commits blocks of merged images); a piece may be
// freed on another thread than the one that had it, and is then kept by that one. What a
// thread keeps is bounded by the bytes of pieces in use over all threads, or by
// kBlockMemoryKeepLimit when that is more: a command that rebuilds every layer of a large
// document (a flip, a canvas resize, a merge) frees as much as it made, and the next one takes
// it all back instead of going to the pool block by block. Past the bound a freed piece goes
// back to the pool together with one kept piece of its class, so what is kept follows the
// pieces in use down again; everything a thread keeps goes back when it ends. Under
// AddressSanitizer nothing is kept and pieces come from the C library, so that a use after free
// is still caught.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace vg {

// What a thread may always keep for reuse, over every size class (it keeps more while more is
// in use).
inline constexpr std::size_t kBlockMemoryKeepLimit = std::size_t(128) << 20;
// Larger pieces are not kept (they come and go through the C library directly).
inline constexpr std::size_t kBlockMemoryLargestKept = 4096;

// bytes of memory; nil when none can be had (or bytes is 0).
void* blockMemoryAlloc(std::size_t bytes) noexcept;
// Up to n pieces of bytes into out, those blockMemoryAlloc would answer one call after another,
// taken in one step and without asking for their memory ahead (for pieces written whole around
// the cache next); the count taken (fewer only when the system gives no more memory).
std::size_t blockMemoryAllocMany(std::size_t bytes, void** out, std::size_t n) noexcept;
// Gives back p (nil allowed), which blockMemoryAlloc answered for the same bytes.
void blockMemoryFree(void* p, std::size_t bytes) noexcept;
// Gives back p[0], ..., p[n - 1] (nil allowed), all of bytes, as blockMemoryFree one after
// another would, but in one step: the bound on what is kept is taken once, after all of them.
void blockMemoryFreeMany(void* const* p, std::size_t n, std::size_t bytes) noexcept;

// Pieces of one size for a walk that commits many blocks and writes them whole around the cache
// (commitBlockWith): taken kChunk at a time (blockMemoryAllocMany), handed out one by one, and
// those not handed out given back at release (or destruction).
class CBlockMemoryBatch {
 public:
  static constexpr std::size_t kChunk = 32;
  explicit CBlockMemoryBatch(std::size_t ABytes = 0) : FBytes(ABytes) {}
  CBlockMemoryBatch(const CBlockMemoryBatch&) = delete;
  CBlockMemoryBatch& operator=(const CBlockMemoryBatch&) = delete;
  ~CBlockMemoryBatch() { release(); }
  std::size_t bytes() const { return FBytes; }
  // Gives back what is left, then takes n pieces of ABytes (fewer when the system has no more;
  // none for n = 0, which sets the size alone).
  void take(std::size_t ABytes, std::size_t n);
  // The next piece; past those taken, the next kChunk are taken (nil when none can be had).
  void* next() noexcept {
    if (FUsed == FCount) refill();
    return FUsed < FCount ? FTaken[FUsed++] : nullptr;
  }
  void release() noexcept;

 private:
  void refill() noexcept;
  std::size_t FBytes, FCount = 0, FUsed = 0;
  std::vector<void*> FTaken;
};
// Bytes this thread keeps for reuse right now.
std::size_t blockMemoryKept() noexcept;
// Gives every piece this thread keeps back to the pool, and offers the pool's empty chunks and
// the kept tables to the system (hugePageOffer).
void blockMemoryRelease() noexcept;

// Memory for the segments of event streams: pieces of the pool when bytes is
// kBlockPoolSegment (a new recording or replay then faults once every 2 MiB), else the C
// library's (always under AddressSanitizer).
void* segmentMemoryAlloc(std::size_t bytes) noexcept;
// Gives back p (nil allowed), which segmentMemoryAlloc answered for the same bytes.
void segmentMemoryFree(void* p, std::size_t bytes) noexcept;

// A base that gives the objects of a class their memory from here (the views of blocks, which
// come and go with their blocks).
struct BlockMemoryObject {
  static void* operator new(std::size_t bytes);
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, std::size_t bytes) noexcept;
};

}  // namespace vg
