// Large zeroed memory straight from the system, aligned to the huge page size and asked to be
// backed by huge pages. The first write to a fresh page of memory faults; on these machines a
// fault costs far more than the write, and a huge page faults once for 512 small ones.
#pragma once

#include <cstddef>

namespace vg {

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// bytes of zeroed memory aligned to kHugePageBytes; nil when the system gives none.
void* hugePageMap(std::size_t bytes) noexcept;
// Gives back p, which hugePageMap answered for the same bytes.
void hugePageUnmap(void* p, std::size_t bytes) noexcept;

}  // namespace vg
