// The reuse of raster buffers: a freed large buffer comes back, cleared, for a request of the
// same rounded size, newest first; small ones and anything past the limit go back to the C
// library; a document closing gives the kept buffers back.
#include "core/bufferMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/TrueCnvs.h"

namespace vg {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBuffersKept = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBuffersKept = false;
#else
constexpr bool kBuffersKept = true;
#endif
#else
constexpr bool kBuffersKept = true;
#endif

constexpr std::size_t kBig = kBufferMemorySmallestKept * 2 + 100;

bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

class BufferMemory : public ::testing::Test {
 protected:
  void SetUp() override { bufferMemoryRelease(); }
  void TearDown() override { bufferMemoryRelease(); }
};

TEST_F(BufferMemory, EveryBufferStartsCleared) {
  // Fresh and reused alike, small and large, whole.
  for (std::size_t n : {std::size_t(1), std::size_t(4096), kBig, kBig + 4096}) {
    SCOPED_TRACE(n);
    for (int round = 0; round < 2; ++round) {
      void* p = bufferMemoryAlloc(n);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(allZero(p, n));
      std::memset(p, 0xA5, n);
      bufferMemoryFree(p);
    }
  }
  EXPECT_EQ(bufferMemoryAlloc(0), nullptr);
  bufferMemoryFree(nullptr);
}

TEST_F(BufferMemory, ALargeBufferComesBackForItsRoundedSize) {
  if (!kBuffersKept) GTEST_SKIP() << "nothing is kept under AddressSanitizer";
  struct Case {
    std::size_t first, second;
    bool same;
  };
  const Case cases[] = {
      {kBig, kBig, true},
      {kBig, kBig + 1, true},  // both round up to the same pages
      {kBig, kBig + 4096, false},
      {kBufferMemorySmallestKept, kBufferMemorySmallestKept, true},
      {kBufferMemorySmallestKept - 4096, kBufferMemorySmallestKept - 4096, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    void* a = bufferMemoryAlloc(c.first);
    void* b = bufferMemoryAlloc(c.first);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    bufferMemoryFree(a);
    bufferMemoryFree(b);
    void* q = bufferMemoryAlloc(c.second);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q == b, c.same);
    bufferMemoryFree(q);
    bufferMemoryRelease();
    EXPECT_EQ(bufferMemoryKept(), 0u);
  }
}

TEST_F(BufferMemory, WhatIsKeptStaysWithinTheLimitOldestGoingFirst) {
  if (!kBuffersKept) GTEST_SKIP() << "nothing is kept under AddressSanitizer";
  const std::size_t each = std::size_t(16) << 20;
  const std::size_t n = kBufferMemoryKeepLimit / each + 3;
  std::vector<void*> v;
  for (std::size_t i = 0; i < n; ++i) v.push_back(bufferMemoryAlloc(each));
  for (void* p : v) bufferMemoryFree(p);
  EXPECT_EQ(bufferMemoryKept(), kBufferMemoryKeepLimit / each * each);
  // The newest is handed out first; the three oldest were given back.
  void* q = bufferMemoryAlloc(each);
  EXPECT_EQ(q, v.back());
  bufferMemoryFree(q);
  // A buffer larger than the limit is never kept.
  void* huge = bufferMemoryAlloc(kBufferMemoryKeepLimit + 4096);
  ASSERT_NE(huge, nullptr);
  bufferMemoryFree(huge);
  EXPECT_EQ(bufferMemoryKept(), kBufferMemoryKeepLimit / each * each);
}

TEST_F(BufferMemory, RastersShareTheKeptBuffersAcrossThreadsAndTheReleaserEmptiesThem) {
  if (!kBuffersKept) GTEST_SKIP() << "nothing is kept under AddressSanitizer";
  {
    BufferMemoryReleaser releaser;
    const Byte* first = nullptr;
    std::thread t([&] {
      TMTC img;
      ASSERT_TRUE(img.Resize(512, 300));
      img.fillAll(0xFF102030u);
      first = img.Buffer();
    });
    t.join();
    EXPECT_GE(bufferMemoryKept(), std::size_t(512) * 300 * 4);
    // Another thread's raster of the same size takes it, cleared.
    TMTC again;
    ASSERT_TRUE(again.Resize(300, 512));
    EXPECT_EQ(again.Buffer(), first);
    EXPECT_TRUE(allZero(again.Buffer(), std::size_t(512) * 300 * 4));
  }
  EXPECT_EQ(bufferMemoryKept(), 0u);
}

}  // namespace
}  // namespace vg
