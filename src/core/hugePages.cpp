#include "core/hugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <iterator>
#include <vector>

namespace vg {

namespace {

constexpr std::size_t kPageStep = 4096;
constexpr std::size_t mappedBytes(std::size_t bytes) noexcept {
  return (bytes + kPageStep - 1) / kPageStep * kPageStep;
}

struct OfferedRange {
  void* p;
  std::size_t bytes;  // rounded with mappedBytes
};

// The ranges offered, oldest first, and their bytes.
struct Offered {
  std::mutex lock;
  std::vector<OfferedRange> ranges;
  std::size_t bytes = 0;
};

// Never destroyed: a block pool chunk emptied by another static's destructor at exit still
// finds it.
Offered& offered() noexcept {
  static Offered* o = new Offered;
  return *o;
}

}  // namespace

void* hugePageMap(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > std::size_t(-1) / 4) return nullptr;
  const std::size_t n = mappedBytes(bytes);
  // A huge page more is mapped and cut down to the aligned range inside it.
  const std::size_t span = n + kHugePageBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t base = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (base > start) munmap(raw, base - start);
  const std::uintptr_t end = base + n;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* p = reinterpret_cast<void*>(base);
#ifdef MADV_HUGEPAGE
  madvise(p, n, MADV_HUGEPAGE);
#endif
  return p;
}

void hugePageUnmap(void* p, std::size_t bytes) noexcept {
  if (p != nullptr) munmap(p, mappedBytes(bytes));
}

void* hugePageTake(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  const std::size_t n = mappedBytes(bytes);
  {
    Offered& o = offered();
    const std::lock_guard<std::mutex> hold(o.lock);
    // Newest first: its pages are the likeliest still to be held.
    for (auto it = o.ranges.rbegin(); it != o.ranges.rend(); ++it) {
      if (it->bytes != n) continue;
      void* p = it->p;
      o.bytes -= n;
      o.ranges.erase(std::next(it).base());
      return p;
    }
  }
  return hugePageMap(bytes);
}

void hugePageOffer(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  const std::size_t n = mappedBytes(bytes);
#ifdef MADV_FREE
  if (n <= kHugePageOfferLimit && madvise(p, n, MADV_FREE) == 0) {
    Offered& o = offered();
    const std::lock_guard<std::mutex> hold(o.lock);
    bool room = true;
    try {
      o.ranges.reserve(o.ranges.size() + 1);
    } catch (...) {
      room = false;
    }
    if (room) {
      // Room is made by unmapping the oldest.
      std::size_t k = 0;
      for (; o.bytes + n > kHugePageOfferLimit; ++k) {
        munmap(o.ranges[k].p, o.ranges[k].bytes);
        o.bytes -= o.ranges[k].bytes;
      }
      o.ranges.erase(o.ranges.begin(), o.ranges.begin() + std::ptrdiff_t(k));
      o.ranges.push_back(OfferedRange{p, n});
      o.bytes += n;
      return;
    }
  }
#endif
  munmap(p, n);
}

std::size_t hugePageOffered() noexcept {
  Offered& o = offered();
  const std::lock_guard<std::mutex> hold(o.lock);
  return o.bytes;
}

void hugePageDropOffered() noexcept {
  std::vector<OfferedRange> drop;
  {
    Offered& o = offered();
    const std::lock_guard<std::mutex> hold(o.lock);
    drop.swap(o.ranges);
    o.bytes = 0;
  }
  for (const OfferedRange& r : drop) munmap(r.p, r.bytes);
}

}  // namespace vg
