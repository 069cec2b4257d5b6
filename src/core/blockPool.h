// The pool under block memory: pieces of one fixed size carved from large chunks of their own.
//
// A layer of 4096 x 4096 pixels is 16384 blocks of 4 KiB. Taken one by one from the C library
// each costs a walk through its bins (pieces of 4 KiB are past its per-thread cache) and, for
// fresh memory, two page faults (its header puts every piece across a page border). Here a
// chunk of kBlockChunkBytes, aligned to its size and asked to be backed by huge pages, is cut
// into pieces of one size; a chunk keeps a list of its freed pieces and a count of the pieces
// never handed out, so that taking or giving back a piece touches no other memory than the
// chunk's first page, and fresh memory faults once a chunk rather than once a page.
//
// A chunk with no piece in use is offered back to the system (hugePageOffer: a chunk taken
// anew, of whatever size, is one offered before while the system has not claimed it); one such
// chunk a size is held back in case a piece is asked for again at once, until blockPoolTrim.
// Pieces are handed out as they were left, never cleared. The pool is shared by every
// thread (a lock a size); blockMemory.h keeps a cache a thread in front of it.
#pragma once

#include <cstddef>

#include "core/hugePages.h"

namespace vg {

// The size and alignment of a chunk (the huge page size of x86-64).
inline constexpr std::size_t kBlockChunkBytes = kHugePageBytes;
// Pieces larger than this are not pooled, but for the segment size below.
inline constexpr std::size_t kBlockPoolLargest = 4096;
// The one larger size pooled: the segments of event streams (31 to a chunk).
inline constexpr std::size_t kBlockPoolSegment = std::size_t(64) << 10;

// A piece of bytes (a multiple of 16, at most kBlockPoolLargest, or kBlockPoolSegment), aligned
// to the largest power of two that divides bytes (4096 at most); nil when the system gives no
// memory.
void* blockPoolAlloc(std::size_t bytes) noexcept;
// Up to n pieces of bytes (as blockPoolAlloc) into out, in the order blockPoolAlloc would have
// answered them, under one hold of the size's lock; the count taken (fewer only when the system
// gives no more memory).
std::size_t blockPoolAllocMany(std::size_t bytes, void** out, std::size_t n) noexcept;
// Gives back p, which blockPoolAlloc answered for the same bytes.
void blockPoolFree(void* p, std::size_t bytes) noexcept;
// Bytes of chunks taken from the system and not yet offered back.
std::size_t blockPoolMappedBytes() noexcept;
// Offers the chunks held back with no piece in use to the system.
void blockPoolTrim() noexcept;

}  // namespace vg
