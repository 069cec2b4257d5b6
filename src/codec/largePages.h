#pragma once
// Large pages for big buffers written once from start to end.
#include <cstddef>

namespace vg {

// Asks for large pages over the whole 2 MiB blocks inside [p, p + n) when n is at least 8 MiB,
// so that first writing the buffer takes a few hundred page faults instead of hundreds of
// thousands. Only a hint: call it before the buffer is first touched; a no-op where the system
// has no such advice.
void adviseLargePages(void* p, std::size_t n);

}  // namespace vg
