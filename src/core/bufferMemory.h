// Memory for the pixel buffers of flat rasters (the document's merged images and flow image,
// previews, channels). A canvas resize, crop or turn, and its undo, free such buffers of tens
// of megabytes and ask for new ones of the same sizes at once. The C library gives buffers that
// large back to the system on free and takes fresh pages again on the next request, and on
// these machines the first write to a fresh page costs far more than the write itself. Freed
// buffers of kBufferMemorySmallestKept bytes or more are kept here, shared by all threads, up
// to kBufferMemoryKeepLimit bytes (the oldest go back first), and a request of the same size
// (rounded up to 4 KiB) takes the one freed last, cleared. Buffers of 2 MiB or more come from
// huge pages (hugePages.h), so that a fresh one faults once every 2 MiB. Under AddressSanitizer
// nothing is kept and everything comes from the C library, so that a use after free is still
// caught.
#pragma once

#include <cstddef>

#include "core/blockMemory.h"

namespace vg {

inline constexpr std::size_t kBufferMemorySmallestKept = std::size_t(256) << 10;
inline constexpr std::size_t kBufferMemoryKeepLimit = std::size_t(256) << 20;

// bytes of zeroed memory, aligned as malloc's; nil when none can be had (or bytes is 0).
void* bufferMemoryAlloc(std::size_t bytes) noexcept;
// The same, but a kept buffer is handed out as it was left: for a caller that writes every
// byte at once.
void* bufferMemoryAllocUncleared(std::size_t bytes) noexcept;
// Gives back p (nil allowed), which bufferMemoryAlloc answered.
void bufferMemoryFree(void* p) noexcept;
// Bytes kept for reuse right now.
std::size_t bufferMemoryKept() noexcept;
// Gives every kept buffer back to the C library (a document closing calls it).
void bufferMemoryRelease() noexcept;

// Calls bufferMemoryRelease and blockMemoryRelease when it goes (a document's last member): the
// buffers a closing document leaves behind go back to the system, and its blocks and block
// tables are offered back (hugePages.h: the next document takes them unless the system did).
struct BufferMemoryReleaser {
  BufferMemoryReleaser() = default;
  BufferMemoryReleaser(const BufferMemoryReleaser&) = delete;
  BufferMemoryReleaser& operator=(const BufferMemoryReleaser&) = delete;
  ~BufferMemoryReleaser() {
    bufferMemoryRelease();
    blockMemoryRelease();
  }
};

}  // namespace vg
