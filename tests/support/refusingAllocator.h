// A replacement of the global operator new and delete whose requests can be refused, as under
// exhausted memory: the including file defines refuseAllocation(bytes), asked before every
// request (true: the throwing forms throw std::bad_alloc, the nothrow forms answer nil).
// Include it in exactly one file of a test program of its own (tests/CMakeLists.txt,
// VG_OWN_PROCESS_TESTS): it takes every allocation of the program out of the sanitizers' sight.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vg::test {
bool refuseAllocation(std::size_t bytes);
}  // namespace vg::test

// Out of line, so that the compiler does not pair new and free at the call sites.
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (vg::test::refuseAllocation(n)) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return vg::test::refuseAllocation(n) ? nullptr : std::malloc(n == 0 ? 1 : n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return ::operator new(n, t);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
