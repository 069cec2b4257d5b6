#include "core/hugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vg {

namespace {

constexpr std::size_t kPageStep = 4096;
constexpr std::size_t mappedBytes(std::size_t bytes) noexcept {
  return (bytes + kPageStep - 1) / kPageStep * kPageStep;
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

}  // namespace vg
