// The older layered picture import under a watched allocator: sizes from a hostile file are
// refused before anything large is allocated, and an allocation that fails inside the import
// gives 0 with the document recomposited. This file replaces the global allocator, so it runs
// as a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <new>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "../support/refusingAllocator.h"
#include "../support/wpb2Writer.h"
#include "codec/stream.h"
#include "document/paper.h"
#include "files/wpb2File.h"
#include "layers/layerData.h"

namespace {

// While counting, the largest single request seen. failSize: the failAt-th request of exactly
// that many bytes through operator new fails (bad_alloc), once.
bool gCounting = false;
std::size_t gLargest = 0;
std::size_t gFailSize = 0;
int gFailAt = 0;

void note(std::size_t n) {
  if (gCounting && n > gLargest) gLargest = n;
}

bool failNow(std::size_t n) {
  if (gFailSize == 0 || n != gFailSize || --gFailAt > 0) return false;
  gFailSize = 0;
  return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VG_SANITIZE_BUILD)
// A sanitizer's allocator reports every request to a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
namespace {
void mallocHook(const volatile void*, std::size_t n) { note(n); }
void freeHook(const volatile void*) {}
[[maybe_unused]] const int gHooked =
    __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
}  // namespace
#else
// The C library's allocator, counted on the way (the images take their pixels from calloc).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t n) noexcept {
  note(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) noexcept {
  note(m != 0 && n > SIZE_MAX / m ? SIZE_MAX : n * m);
  return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) noexcept {
  note(n);
  return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
// Large rasters are mapped straight from the system (huge pages); the C library's own mappings
// do not come through here.
void* mmap(void* a, std::size_t n, int prot, int flags, int fd, off_t off) noexcept {
  if ((flags & MAP_ANONYMOUS) != 0) note(n);
  return reinterpret_cast<void*>(::syscall(SYS_mmap, a, n, prot, flags, fd, off));
}
}
#endif

bool vg::test::refuseAllocation(std::size_t n) { return failNow(n); }

namespace vg {
namespace {

using test::Wpb2File;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// The largest single allocation the import made, and its result.
std::size_t largestDuring(const std::vector<Byte>& bytes, TPaper& paper, Integer& result) {
  TMemoryStream s(bytes);
  gLargest = 0;
  gCounting = true;
  result = importWpb2Stream(s, paper, "memory.wpb");
  gCounting = false;
  return gLargest;
}

Wpb2File oneLayer(std::uint32_t w, std::uint32_t h) {
  Wpb2File f;
  f.width = w;
  f.height = h;
  std::vector<Byte> d;
  test::wpbRepeat(d, 100, 0x204060);
  f.layers.push_back({LM_STD, 255, 1, d, {}});
  return f;
}

TEST(Wpb2Memory, HostileSizesAllocateNothingLarge) {
  test::WarningCapture warnings;
  Wpb2File longData = oneLayer(4, 4);
  longData.layers[0].data.resize(158);
  longData.layers[0].size = 0xFFFFFFFFu;
  ASSERT_EQ(longData.bytes().size(), 200u);
  const std::vector<std::vector<Byte>> files = {
      oneLayer(0, 5).bytes(), oneLayer(70000, 70000).bytes(), oneLayer(10001, 10000).bytes(),
      oneLayer(10000, 10001).bytes(), longData.bytes()};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    auto paper = test::makePaper();
    Integer result = -1;
    EXPECT_LT(largestDuring(files[i], *paper, result), kMiB);
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(warnings.count(), 0);
  // The watch itself sees the working image of a picture that is read.
  auto paper = test::makePaper();
  Integer result = -1;
  EXPECT_GE(largestDuring(oneLayer(1000, 1000).bytes(), *paper, result), 4 * 1000 * 1000u);
  EXPECT_EQ(result, 1);
}

// The merged image after a failed import is a composite of the layers read.
void expectRecomposited(TPaper& paper) {
  std::vector<Cardinal> before, after;
  const sSize s = paper.PaperSize();
  for (Integer y = 0; y < s.y; ++y)
    for (Integer x = 0; x < s.x; ++x) before.push_back(paper.VRAM()->getColor(x, y));
  paper.makeMergedImage();
  for (Integer y = 0; y < s.y; ++y)
    for (Integer x = 0; x < s.x; ++x) after.push_back(paper.VRAM()->getColor(x, y));
  EXPECT_EQ(before, after);
}

TEST(Wpb2Memory, AnAllocationFailureGivesZeroAndARecompositedDocument) {
  // Two opaque layers; the second one's data block has a size nothing else asks for.
  Wpb2File f;
  f.width = 300;
  f.height = 200;
  std::vector<Byte> first;
  for (int i = 0; i < 500; ++i) test::wpbRepeat(first, 120, 0x102030u * Byte(i % 7));
  f.layers.push_back({LM_MUL, 255, 1, first, {}});
  std::vector<Byte> second;
  while (second.size() < 100003) test::wpbRepeat(second, 10, 0x00FF00);
  second.resize(100003);
  f.layers.push_back({LM_MUL, 255, 1, second, {}});
  const std::vector<Byte> bytes = f.bytes();

  struct Case {
    const char* what;
    std::size_t size;
    int at;
  };
  // Every document makes one layer of its own before the file's: the third layer object is the
  // file's second layer.
  const Case cases[] = {{"data buffer", 100003, 1}, {"layer", sizeof(CLayerData), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WarningCapture warnings;
    auto paper = test::makePaper();
    TMemoryStream s(bytes);
    gFailSize = c.size;
    gFailAt = c.at;
    EXPECT_EQ(importWpb2Stream(s, *paper, "fail.wpb"), 0);
    EXPECT_EQ(gFailSize, 0u) << "the failure was not reached";
    gFailSize = 0;
    EXPECT_EQ(paper->getLayerCount(), c.size == 100003 ? 2 : 1);
    // The first layer shows in the merged image.
    EXPECT_NE(paper->VRAM()->getColor(150, 100) & 0xFFFFFF, 0xFFFFFFu);
    expectRecomposited(*paper);
  }
}

}  // namespace
}  // namespace vg
