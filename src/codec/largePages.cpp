/*
 * Shrinks the range to 2 MiB boundaries and passes it to madvise, ignoring the result.
 */
#include "codec/largePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace vg {

void adviseLargePages(void* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
  if (n < 4 * kLarge) return;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  // Start rounds up, end down: a buffer from 3 to 13 MiB is advised from 4 to 12.
  const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t to = (a + n) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace vg
