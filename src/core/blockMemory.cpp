#include "core/blockMemory.h"
#include "core/blockPool.h"
#include "core/blockTable.h"
#include "core/hugePages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VG_BLOCK_MEMORY_KEEPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VG_BLOCK_MEMORY_KEEPS 0
#endif
#endif
#ifndef VG_BLOCK_MEMORY_KEEPS
#define VG_BLOCK_MEMORY_KEEPS 1
#endif

namespace vg {

namespace {

// Size classes are steps of 16 bytes up to the largest kept (the requests come in a handful of
// sizes: powers of two for block memory, the sizes of the two view classes); a piece is
// allocated with its class's size, so that any piece of a class serves any request of it.
constexpr std::size_t kClassStep = 16;
// Kept pieces up to this size are brought into the cache one allocation ahead.
constexpr std::size_t kPrefetchLargest = 1024;
// How far below its top a kept stack is asked for as pieces are taken (two cache lines).
constexpr std::size_t kStackAhead = 16;
// Pieces taken from the pool at once when a class has none kept: one hold of the pool's lock
// instead of one a piece (a new layer of 4096 x 4096 pixels commits 16384 blocks and as many
// views).
constexpr std::size_t kPoolBatch = 32;
constexpr int kClassCount = int(kBlockMemoryLargestKept / kClassStep);

// The class of a request (kClassCount: not kept) and the bytes its pieces have.
int classOf(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > kBlockMemoryLargestKept) return kClassCount;
  return int((bytes + kClassStep - 1) / kClassStep) - 1;
}
constexpr std::size_t classBytes(int c) noexcept { return std::size_t(c + 1) * kClassStep; }
static_assert(kBlockMemoryLargestKept <= kBlockPoolLargest && kClassStep % 16 == 0);

// Pieces of the kept classes come from the pool (the C library under AddressSanitizer, which
// then sees every use after free).
void* classAlloc(int c) noexcept {
  return VG_BLOCK_MEMORY_KEEPS ? blockPoolAlloc(classBytes(c)) : std::malloc(classBytes(c));
}
void classFree(void* p, int c) noexcept {
  if (VG_BLOCK_MEMORY_KEEPS) {
    blockPoolFree(p, classBytes(c));
  } else {
    std::free(p);
  }
}

// Tables are kept in steps of a page; from kBlockTableHugeFrom on, in steps of a huge page, in
// memory of their own backed by huge pages.
constexpr std::size_t kTableStep = 4096;
constexpr std::size_t tableBytes(std::size_t bytes) noexcept {
  const std::size_t step = bytes >= kBlockTableHugeFrom ? kHugePageBytes : kTableStep;
  return (bytes + step - 1) / step * step;
}
bool hugeTable(std::size_t n) noexcept { return VG_BLOCK_MEMORY_KEEPS && n >= kBlockTableHugeFrom; }
void* newTable(std::size_t n) noexcept { return hugeTable(n) ? hugePageTake(n) : std::malloc(n); }
void freeTable(void* p, std::size_t n) noexcept {
  if (hugeTable(n)) {
    hugePageOffer(p, n);
  } else {
    std::free(p);
  }
}

struct KeptTable {
  void* p;
  std::size_t bytes;  // rounded with tableBytes
};

// The pieces and tables one thread keeps. The addresses are kept apart from the pieces, so that
// taking one does not read the piece's memory. Tables are kept oldest first.
struct Kept {
  std::array<std::vector<void*>, kClassCount> stacks;
  // Pieces taken from the pool ahead of the requests, in the order they are handed out (from
  // the back); neither kept (bytes) nor in use.
  std::array<std::vector<void*>, kClassCount> ahead;
  std::size_t bytes = 0;
  std::vector<KeptTable> tables;
  std::size_t tableBytes = 0;
  // This thread's change to the shared count of bytes in use not yet added to it.
  std::int64_t inUsePending = 0;

  ~Kept();
  void release() noexcept {
    for (int c = 0; c < kClassCount; ++c) {
      auto& s = stacks[std::size_t(c)];
      for (void* p : s) classFree(p, c);
      s.clear();
      s.shrink_to_fit();
      auto& a = ahead[std::size_t(c)];
      for (void* p : a) classFree(p, c);
      a.clear();
      a.shrink_to_fit();
    }
    bytes = 0;
    for (const KeptTable& t : tables) freeTable(t.p, t.bytes);
    tables.clear();
    tables.shrink_to_fit();
    tableBytes = 0;
  }
};

// Bytes of kept-class pieces handed out and not yet given back, over all threads. Each thread
// adds its changes in steps of at least kInUseStep (an atomic operation per piece would cost
// more than the rest of taking or giving one); its own view adds what it holds back.
std::atomic<std::int64_t> inUseShared{0};
constexpr std::int64_t kInUseStep = std::int64_t(1) << 20;

Kept::~Kept() {
  inUseShared.fetch_add(inUsePending, std::memory_order_relaxed);
  release();
}

void noteInUse(Kept& k, std::int64_t change) noexcept {
  k.inUsePending += change;
  if (k.inUsePending >= kInUseStep || k.inUsePending <= -kInUseStep) {
    inUseShared.fetch_add(k.inUsePending, std::memory_order_relaxed);
    k.inUsePending = 0;
  }
}

std::size_t inUseSeen(const Kept& k) noexcept {
  const std::int64_t v = inUseShared.load(std::memory_order_relaxed) + k.inUsePending;
  return v > 0 ? std::size_t(v) : 0;
}

// Bytes of tables of the kept sizes handed out and not yet given back, over all threads.
std::atomic<std::int64_t> tablesInUse{0};

Kept& kept() noexcept {
  static thread_local Kept k;
  return k;
}

// A piece of class c from the pool, through the pieces taken ahead (nil when the system gives
// no memory).
void* pooledPiece(Kept& k, int c) noexcept {
  auto& a = k.ahead[std::size_t(c)];
  if (a.empty()) {
    try {
      a.reserve(kPoolBatch);
    } catch (...) {
      return blockPoolAlloc(classBytes(c));
    }
    void* got[kPoolBatch];
    const std::size_t n = blockPoolAllocMany(classBytes(c), got, kPoolBatch);
    for (std::size_t i = n; i-- > 0;) a.push_back(got[i]);
    if (a.empty()) return nullptr;
  }
  void* p = a.back();
  a.pop_back();
  return p;
}

}  // namespace

void* blockMemoryAlloc(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  const int c = classOf(bytes);
  if (c == kClassCount) return std::malloc(bytes);
  if (VG_BLOCK_MEMORY_KEEPS) {
    Kept& k = kept();
    auto& s = k.stacks[c];
    if (!s.empty()) {
      void* p = s.back();
      s.pop_back();
      k.bytes -= classBytes(c);
      noteInUse(k, std::int64_t(classBytes(c)));
      // The piece handed out next is asked for now (to be written): kept pieces are seldom
      // still in the cache, and a command that takes many (the reduced levels of a rebuilt
      // layer, their views) would wait for each in turn. Pieces larger than kPrefetchLargest
      // are mostly written whole, or past the cache.
      if (!s.empty() && classBytes(c) <= kPrefetchLargest)
        for (std::size_t i = 0; i < classBytes(c); i += 64)
          __builtin_prefetch(static_cast<const char*>(s.back()) + i, 1, 3);
      // The addresses handed out after those: a class taken from now and then, between others,
      // walks its stack too slowly for the processor to fetch it ahead.
      if (s.size() > kStackAhead) __builtin_prefetch(s.data() + (s.size() - kStackAhead), 0, 3);
      return p;
    }
  }
  if (!VG_BLOCK_MEMORY_KEEPS) return classAlloc(c);
  Kept& k = kept();
  void* p = pooledPiece(k, c);
  if (p != nullptr) noteInUse(k, std::int64_t(classBytes(c)));
  return p;
}

std::size_t blockMemoryAllocMany(std::size_t bytes, void** out, std::size_t n) noexcept {
  const int c = classOf(bytes);
  if (!VG_BLOCK_MEMORY_KEEPS || c == kClassCount) {
    for (std::size_t i = 0; i < n; ++i)
      if ((out[i] = blockMemoryAlloc(bytes)) == nullptr) return i;
    return n;
  }
  Kept& k = kept();
  auto& s = k.stacks[std::size_t(c)];
  // Newest first, as blockMemoryAlloc hands them out.
  const std::size_t kept = std::min(n, s.size());
  std::size_t i = 0;
  for (; i < kept; ++i) out[i] = s[s.size() - 1 - i];
  s.resize(s.size() - kept);
  k.bytes -= kept * classBytes(c);
  for (; i < n; ++i)
    if ((out[i] = pooledPiece(k, c)) == nullptr) break;
  noteInUse(k, std::int64_t(i * classBytes(c)));
  return i;
}

void CBlockMemoryBatch::take(std::size_t ABytes, std::size_t n) {
  release();
  FBytes = ABytes;
  FTaken.resize(n);
  FCount = blockMemoryAllocMany(FBytes, FTaken.data(), n);
}

void CBlockMemoryBatch::refill() noexcept {
  release();
  if (FBytes == 0) return;
  try {
    FTaken.resize(std::max(FTaken.size(), kChunk));
  } catch (...) {
    return;
  }
  FCount = blockMemoryAllocMany(FBytes, FTaken.data(), kChunk);
}

void CBlockMemoryBatch::release() noexcept {
  while (FCount > FUsed) blockMemoryFree(FTaken[--FCount], FBytes);
  FCount = FUsed = 0;
}

void blockMemoryFree(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  const int c = classOf(bytes);
  if (VG_BLOCK_MEMORY_KEEPS && c != kClassCount) {
    const std::size_t n = classBytes(c);
    Kept& k = kept();
    noteInUse(k, -std::int64_t(n));
    const std::size_t bound = kBlockMemoryKeepLimit + inUseSeen(k);
    auto& s = k.stacks[c];
    if (k.bytes + n <= bound) {
      try {
        s.push_back(p);
        k.bytes += n;
        return;
      } catch (...) {
        // No room to file it: it goes back to the pool below.
      }
    } else if (k.bytes > bound && !s.empty()) {
      // Fewer pieces are in use than were kept for them: one more goes back.
      classFree(s.back(), c);
      s.pop_back();
      k.bytes -= n;
    }
  }
  if (c != kClassCount) {
    classFree(p, c);
  } else {
    std::free(p);
  }
}

void blockMemoryFreeMany(void* const* p, std::size_t n, std::size_t bytes) noexcept {
  const int c = classOf(bytes);
  if (!VG_BLOCK_MEMORY_KEEPS || c == kClassCount) {
    for (std::size_t i = 0; i < n; ++i) blockMemoryFree(p[i], bytes);
    return;
  }
  // The bound is taken once, with all n counted as given back: as many as it leaves room for
  // are filed in their order, the rest go back to the pool as blockMemoryFree sends them.
  Kept& k = kept();
  auto& s = k.stacks[std::size_t(c)];
  const std::size_t cb = classBytes(c);
  const auto given = std::size_t(std::count_if(p, p + n, [](void* q) { return q != nullptr; }));
  noteInUse(k, -std::int64_t(given * cb));
  const std::size_t bound = kBlockMemoryKeepLimit + inUseSeen(k);
  std::size_t room = k.bytes < bound ? std::min(given, (bound - k.bytes) / cb) : 0;
  try {
    // Grown as push_back grows it (a layer gives its blocks back a few dozen at a time).
    if (s.capacity() < s.size() + room) s.reserve(std::max(s.size() + room, 2 * s.capacity()));
  } catch (...) {
    room = 0;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == nullptr) continue;
    if (room != 0) {
      s.push_back(p[i]);
      k.bytes += cb;
      --room;
      continue;
    }
    if (k.bytes > bound && !s.empty()) {
      classFree(s.back(), c);
      s.pop_back();
      k.bytes -= cb;
    }
    classFree(p[i], c);
  }
}

std::size_t blockMemoryKept() noexcept { return kept().bytes; }

void blockMemoryRelease() noexcept {
  kept().release();
  blockPoolTrim();
}

void* blockTableAlloc(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (bytes <= kBlockMemoryLargestKept) return std::malloc(bytes);
  const std::size_t n = tableBytes(bytes);
  if (VG_BLOCK_MEMORY_KEEPS) {
    Kept& k = kept();
    // Newest first: the table freed last is the likeliest to be still in the cache.
    for (auto it = k.tables.rbegin(); it != k.tables.rend(); ++it) {
      if (it->bytes != n) continue;
      void* p = it->p;
      k.tableBytes -= n;
      k.tables.erase(std::next(it).base());
      tablesInUse.fetch_add(std::int64_t(n), std::memory_order_relaxed);
      return p;
    }
  }
  void* p = newTable(n);
  if (p != nullptr) tablesInUse.fetch_add(std::int64_t(n), std::memory_order_relaxed);
  return p;
}

void blockTableFree(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  const std::size_t n = tableBytes(bytes);
  const std::int64_t inUse =
      bytes > kBlockMemoryLargestKept
          ? tablesInUse.fetch_sub(std::int64_t(n), std::memory_order_relaxed) - std::int64_t(n)
          : 0;
  const std::size_t limit =
      std::max(kBlockTableKeepLimit, std::size_t(std::max<std::int64_t>(inUse, 0)));
  if (VG_BLOCK_MEMORY_KEEPS && bytes > kBlockMemoryLargestKept && n <= limit) {
    Kept& k = kept();
    // Room is made by giving back the oldest tables.
    while (!k.tables.empty() && (k.tables.size() >= kBlockTablesKept || k.tableBytes + n > limit)) {
      freeTable(k.tables.front().p, k.tables.front().bytes);
      k.tableBytes -= k.tables.front().bytes;
      k.tables.erase(k.tables.begin());
    }
    try {
      k.tables.reserve(kBlockTablesKept);
      k.tables.push_back(KeptTable{p, n});
      k.tableBytes += n;
      return;
    } catch (...) {
      // No room to file it: it goes back below.
    }
  }
  freeTable(p, n);
}

std::size_t blockTableKept() noexcept { return kept().tableBytes; }

void* segmentMemoryAlloc(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (VG_BLOCK_MEMORY_KEEPS && bytes == kBlockPoolSegment) return blockPoolAlloc(bytes);
  return std::malloc(bytes);
}

void segmentMemoryFree(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (VG_BLOCK_MEMORY_KEEPS && bytes == kBlockPoolSegment) {
    blockPoolFree(p, bytes);
  } else {
    std::free(p);
  }
}

void* BlockMemoryObject::operator new(std::size_t bytes) {
  void* p = blockMemoryAlloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* BlockMemoryObject::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return blockMemoryAlloc(bytes);
}

void BlockMemoryObject::operator delete(void* p, std::size_t bytes) noexcept {
  blockMemoryFree(p, bytes);
}

}  // namespace vg
