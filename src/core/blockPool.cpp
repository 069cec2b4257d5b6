#include "core/blockPool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/hugePages.h"

namespace vg {

namespace {

constexpr std::size_t kPoolStep = 16;
constexpr std::size_t kPoolSizes = kBlockPoolLargest / kPoolStep + 1;  // the last: segments

std::size_t sizeIndex(std::size_t bytes) noexcept {
  return bytes == kBlockPoolSegment ? kPoolSizes - 1 : bytes / kPoolStep - 1;
}

// The head of a chunk, in its first bytes; the pieces follow from `first` on.
struct PoolChunk {
  PoolChunk* prev;  // in its size's list of chunks with pieces to hand out
  PoolChunk* next;
  void* freed;  // freed pieces, each holding the address of the next
  std::uint32_t used;
  std::uint32_t carved;  // pieces handed out at least once; the rest were never touched
  std::uint32_t count;
  std::uint32_t first;  // offset of piece 0
  bool listed;
};

// The chunks of one piece size.
struct PoolSize {
  std::mutex lock;
  PoolChunk* open = nullptr;   // chunks with pieces to hand out
  PoolChunk* spare = nullptr;  // a chunk with no piece in use, held back
};

std::array<PoolSize, kPoolSizes> poolSizes;
std::atomic<std::size_t> poolMapped{0};

std::size_t pieceAlignment(std::size_t bytes) {
  std::size_t a = bytes & (~bytes + 1);
  return a < kBlockPoolLargest ? a : kBlockPoolLargest;
}

PoolChunk* mapChunk(std::size_t bytes) noexcept {
  void* p = hugePageTake(kBlockChunkBytes);
  if (p == nullptr) return nullptr;
  auto* c = static_cast<PoolChunk*>(p);
  const std::size_t align = pieceAlignment(bytes);
  const std::size_t first = (sizeof(PoolChunk) + align - 1) / align * align;
  *c = PoolChunk{nullptr,
                 nullptr,
                 nullptr,
                 0,
                 0,
                 std::uint32_t((kBlockChunkBytes - first) / bytes),
                 std::uint32_t(first),
                 false};
  poolMapped.fetch_add(kBlockChunkBytes, std::memory_order_relaxed);
  return c;
}

void unmapChunk(PoolChunk* c) noexcept {
  hugePageOffer(c, kBlockChunkBytes);
  poolMapped.fetch_sub(kBlockChunkBytes, std::memory_order_relaxed);
}

void listChunk(PoolSize& s, PoolChunk* c) noexcept {
  c->prev = nullptr;
  c->next = s.open;
  if (s.open != nullptr) s.open->prev = c;
  s.open = c;
  c->listed = true;
}

void unlistChunk(PoolSize& s, PoolChunk* c) noexcept {
  if (c->prev != nullptr)
    c->prev->next = c->next;
  else
    s.open = c->next;
  if (c->next != nullptr) c->next->prev = c->prev;
  c->prev = c->next = nullptr;
  c->listed = false;
}

// A piece of s (bytes each), its lock held.
void* takePiece(PoolSize& s, std::size_t bytes) noexcept {
  PoolChunk* c = s.open;
  if (c == nullptr) {
    c = s.spare;
    s.spare = nullptr;
    if (c == nullptr) c = mapChunk(bytes);
    if (c == nullptr) return nullptr;
    listChunk(s, c);
  }
  void* p = c->freed;
  if (p != nullptr) {
    c->freed = *static_cast<void**>(p);
  } else {
    p = reinterpret_cast<char*>(c) + c->first + std::size_t(c->carved) * bytes;
    ++c->carved;
  }
  if (++c->used == c->count) unlistChunk(s, c);
  return p;
}

}  // namespace

void* blockPoolAlloc(std::size_t bytes) noexcept {
  PoolSize& s = poolSizes[sizeIndex(bytes)];
  const std::lock_guard<std::mutex> hold(s.lock);
  return takePiece(s, bytes);
}

std::size_t blockPoolAllocMany(std::size_t bytes, void** out, std::size_t n) noexcept {
  PoolSize& s = poolSizes[sizeIndex(bytes)];
  const std::lock_guard<std::mutex> hold(s.lock);
  for (std::size_t i = 0; i < n; ++i)
    if ((out[i] = takePiece(s, bytes)) == nullptr) return i;
  return n;
}

void blockPoolFree(void* p, std::size_t bytes) noexcept {
  PoolSize& s = poolSizes[sizeIndex(bytes)];
  auto* c =
      reinterpret_cast<PoolChunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockChunkBytes - 1));
  PoolChunk* drop = nullptr;
  {
    const std::lock_guard<std::mutex> hold(s.lock);
    *static_cast<void**>(p) = c->freed;
    c->freed = p;
    if (!c->listed) listChunk(s, c);
    if (--c->used == 0) {
      unlistChunk(s, c);
      drop = s.spare;
      s.spare = c;
    }
  }
  if (drop != nullptr) unmapChunk(drop);
}

std::size_t blockPoolMappedBytes() noexcept { return poolMapped.load(std::memory_order_relaxed); }

void blockPoolTrim() noexcept {
  for (PoolSize& s : poolSizes) {
    PoolChunk* drop = nullptr;
    {
      const std::lock_guard<std::mutex> hold(s.lock);
      drop = s.spare;
      s.spare = nullptr;
    }
    if (drop != nullptr) unmapChunk(drop);
  }
}

}  // namespace vg
