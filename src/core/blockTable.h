// Memory for the tables of block records of images.
#pragma once

#include <cstddef>

namespace vg {

// Memory for the table of an image's block records: 56 bytes a block, so a few hundred
// kilobytes for a large image or undo record. Pieces of that size the C library gives back to
// the system when they are freed and takes again, page by page, on the next request: for the
// tables of an undo record that cost more than copying its pixels. A thread keeps the
// kBlockTablesKept tables it freed last, of at most kBlockTableKeepLimit bytes or, when that
// is more, the bytes of the tables in use over all threads (a command that rebuilds every
// layer of a large document frees as many tables as it made, and the next one takes them all
// back instead of faulting fresh ones in), and hands one out again for a request of the same
// size rounded up to 4 KiB. Tables of a page or less (a
// stroke's record) the C library serves well and they are not kept.
inline constexpr std::size_t kBlockTablesKept = 256;
inline constexpr std::size_t kBlockTableKeepLimit = std::size_t(64) << 20;
// Tables of this size or more (a layer of about 2800 x 2800 pixels and larger) are held in huge
// pages (hugePages.h), a fresh one faulting once every 2 MiB instead of once a page.
inline constexpr std::size_t kBlockTableHugeFrom = std::size_t(512) << 10;
void* blockTableAlloc(std::size_t bytes) noexcept;
// Gives back p (nil allowed), which blockTableAlloc answered for the same bytes.
void blockTableFree(void* p, std::size_t bytes) noexcept;
// Bytes of tables this thread keeps for reuse right now.
std::size_t blockTableKept() noexcept;
// blockMemoryRelease gives the kept tables back too.

}  // namespace vg
