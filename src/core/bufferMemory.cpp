#include "core/bufferMemory.h"

#include "core/hugePages.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VG_BUFFER_MEMORY_KEEPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VG_BUFFER_MEMORY_KEEPS 0
#endif
#endif
#ifndef VG_BUFFER_MEMORY_KEEPS
#define VG_BUFFER_MEMORY_KEEPS 1
#endif

namespace vg {

namespace {

// Each buffer starts with a header holding its rounded size; the caller's memory follows it,
// aligned as malloc's own.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kStep = 4096;
constexpr std::size_t roundedBytes(std::size_t bytes) noexcept {
  return (bytes + kStep - 1) / kStep * kStep;
}

struct KeptBuffer {
  void* base;         // what the C library answered
  std::size_t bytes;  // rounded size (without the header)
};

// Buffers freed and kept, oldest first.
struct KeptBuffers {
  std::mutex lock;
  std::vector<KeptBuffer> list;
  std::size_t bytes = 0;
};

// Never destroyed: a raster freed by another static's destructor at exit still finds it.
KeptBuffers& keptBuffers() noexcept {
  static KeptBuffers* k = new KeptBuffers;
  return *k;
}

void* userOf(void* base, std::size_t bytes) noexcept {
  *static_cast<std::size_t*>(base) = bytes;
  return static_cast<unsigned char*>(base) + kHeaderBytes;
}

void* baseOf(void* p) noexcept { return static_cast<unsigned char*>(p) - kHeaderBytes; }

// Buffers of a huge page or more come straight from the system in huge pages (zeroed, and a
// fresh one faults once every 2 MiB); smaller ones from the C library. Under AddressSanitizer
// all come from the C library, which it watches.
bool inHugePages(std::size_t n) noexcept {
  return VG_BUFFER_MEMORY_KEEPS && n + kHeaderBytes >= kHugePageBytes;
}
void* newBase(std::size_t n) noexcept {
  return inHugePages(n) ? hugePageMap(n + kHeaderBytes) : std::calloc(n + kHeaderBytes, 1);
}
void freeBase(void* base, std::size_t n) noexcept {
  if (inHugePages(n)) {
    hugePageUnmap(base, n + kHeaderBytes);
  } else {
    std::free(base);
  }
}

// A kept buffer of exactly n (rounded) bytes, newest first; nil when none.
void* takeKept(std::size_t n) noexcept {
  KeptBuffers& k = keptBuffers();
  std::lock_guard<std::mutex> g(k.lock);
  for (auto it = k.list.rbegin(); it != k.list.rend(); ++it) {
    if (it->bytes != n) continue;
    void* base = it->base;
    k.bytes -= n;
    k.list.erase(std::next(it).base());
    return base;
  }
  return nullptr;
}

}  // namespace

namespace {

void* allocBuffer(std::size_t bytes, bool clear) noexcept {
  if (bytes == 0 || bytes > std::size_t(-1) / 2) return nullptr;
  const std::size_t n = roundedBytes(bytes);
  if (VG_BUFFER_MEMORY_KEEPS && n >= kBufferMemorySmallestKept) {
    if (void* base = takeKept(n); base != nullptr) {
      void* p = userOf(base, n);
      if (clear) std::memset(p, 0, n);
      return p;
    }
  }
  void* base = newBase(n);
  return base != nullptr ? userOf(base, n) : nullptr;
}

}  // namespace

void* bufferMemoryAlloc(std::size_t bytes) noexcept { return allocBuffer(bytes, true); }

void* bufferMemoryAllocUncleared(std::size_t bytes) noexcept { return allocBuffer(bytes, false); }

void bufferMemoryFree(void* p) noexcept {
  if (p == nullptr) return;
  void* base = baseOf(p);
  const std::size_t n = *static_cast<std::size_t*>(base);
  if (VG_BUFFER_MEMORY_KEEPS && n >= kBufferMemorySmallestKept && n <= kBufferMemoryKeepLimit) {
    KeptBuffers& k = keptBuffers();
    std::lock_guard<std::mutex> g(k.lock);
    try {
      k.list.push_back(KeptBuffer{base, n});
    } catch (...) {
      freeBase(base, n);  // no room to file it
      return;
    }
    k.bytes += n;
    // Room is made by giving back the oldest.
    std::size_t drop = 0;
    while (k.bytes > kBufferMemoryKeepLimit) {
      k.bytes -= k.list[drop].bytes;
      freeBase(k.list[drop].base, k.list[drop].bytes);
      ++drop;
    }
    k.list.erase(k.list.begin(), k.list.begin() + std::ptrdiff_t(drop));
    return;
  }
  freeBase(base, n);
}

std::size_t bufferMemoryKept() noexcept {
  KeptBuffers& k = keptBuffers();
  std::lock_guard<std::mutex> g(k.lock);
  return k.bytes;
}

void bufferMemoryRelease() noexcept {
  KeptBuffers& k = keptBuffers();
  std::vector<KeptBuffer> list;
  {
    std::lock_guard<std::mutex> g(k.lock);
    list.swap(k.list);
    k.bytes = 0;
  }
  for (const KeptBuffer& b : list) freeBase(b.base, b.bytes);
}

}  // namespace vg
