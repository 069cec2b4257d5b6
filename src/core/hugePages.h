// Large zeroed memory straight from the system, aligned to the huge page size and asked to be
// backed by huge pages. The first write to a fresh page of memory faults; on these machines a
// fault costs far more than the write, and a huge page faults once for 512 small ones (the
// system clears the 2 MiB in the fault).
//
// Memory whose content does not matter (the block pool's chunks, block tables) is given back
// through hugePageOffer instead: the system may take its pages whenever it needs memory, and
// until it does, hugePageTake hands the same range out again without a fault or a clearing. A
// closed document's blocks so serve the next document (a replay into a fresh document writes
// its new layers' memory without faulting it in). Up to kHugePageOfferLimit bytes are held so;
// past it the oldest ranges are unmapped.
#pragma once

#include <cstddef>

namespace vg {

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
inline constexpr std::size_t kHugePageOfferLimit = std::size_t(256) << 20;

// bytes of zeroed memory aligned to kHugePageBytes; nil when the system gives none.
void* hugePageMap(std::size_t bytes) noexcept;
// Gives back p, which hugePageMap or hugePageTake answered for the same bytes.
void hugePageUnmap(void* p, std::size_t bytes) noexcept;

// bytes of memory aligned to kHugePageBytes, of any content: the range of the same size
// offered last, else hugePageMap's; nil when the system gives none.
void* hugePageTake(std::size_t bytes) noexcept;
// Gives back p, which hugePageMap or hugePageTake answered for the same bytes, to be taken by
// the system when it needs the memory or by hugePageTake (unmapped when that is not possible).
void hugePageOffer(void* p, std::size_t bytes) noexcept;
// Bytes offered and not yet taken again or unmapped.
std::size_t hugePageOffered() noexcept;
// Unmaps every offered range.
void hugePageDropOffered() noexcept;

}  // namespace vg
