#include "core/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vg {
namespace {

TEST(MemoryPool, ReservationIsRoundedToTheGranularity) {
  TMemoryPool probe;
  const std::size_t g = probe.AllocationGranularity();
  ASSERT_GT(g, 0u);
  EXPECT_EQ(probe.PageSize(), g);
  const std::size_t request = 100000;
  TMemoryPool pool(request, 64);
  EXPECT_EQ(pool.ReservedSize(), (request + g - 1) / g * g);
  EXPECT_EQ(pool.ReservedSize() % g, 0u);
  EXPECT_GE(pool.ReservedSize(), request);
}

TEST(MemoryPool, BlocksAreWritableAndContiguous) {
  TMemoryPool pool(1 << 16, 100);  // a block size that is not a page multiple
  auto* a = static_cast<Byte*>(pool.CommitBlock());
  auto* b = static_cast<Byte*>(pool.CommitBlock());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, a + 100);
  std::memset(a, 0x11, 100);
  std::memset(b, 0x22, 100);  // crosses into a further page for some blocks
  EXPECT_EQ(a[99], 0x11);
  EXPECT_EQ(b[0], 0x22);
  EXPECT_EQ(pool.GetCommitSize(), 200u);
  EXPECT_EQ(pool.RemainingSize(), (1u << 16) - 200u);
}

TEST(MemoryPool, GivenBackBlocksAreReusedFirstInFirstOut) {
  TMemoryPool pool(1 << 16, 256);
  void* a = pool.CommitBlock();
  void* b = pool.CommitBlock();
  void* c = pool.CommitBlock();
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(pool.DecommitBlock(b));
  EXPECT_FALSE(pool.DecommitBlock(b));  // no longer in use
  EXPECT_FALSE(pool.DecommitBlock(&pool));
  EXPECT_EQ(pool.GetCommitSize(), 3u * 256);  // given-back blocks still count
  EXPECT_EQ(pool.CommitBlock(), b);
  EXPECT_TRUE(pool.DecommitBlock(c));
  EXPECT_TRUE(pool.DecommitBlock(a));
  EXPECT_EQ(pool.CommitBlock(), c);
  EXPECT_EQ(pool.CommitBlock(), a);
  EXPECT_EQ(pool.DisusedCount(), 0u);
}

TEST(MemoryPool, The1025thBlockStartsASecondSubList) {
  TMemoryPool pool(std::size_t(2048) * 64, 64);
  std::vector<void*> blocks;
  for (int i = 0; i < 1024; ++i) blocks.push_back(pool.CommitBlock());
  EXPECT_EQ(pool.CommittedSubListCount(), 1u);
  blocks.push_back(pool.CommitBlock());
  ASSERT_NE(blocks.back(), nullptr);
  EXPECT_EQ(pool.CommittedSubListCount(), 2u);
  // A place freed in the first sub-list is filled before the second grows.
  ASSERT_TRUE(pool.DecommitBlock(blocks[5]));
  EXPECT_EQ(pool.CommitBlock(), blocks[5]);
  EXPECT_EQ(pool.CommittedSubListCount(), 2u);
  EXPECT_EQ(pool.GetCommitSize(), 1025u * 64);
}

TEST(MemoryPool, FullRegionAndFurtherReservations) {
  TMemoryPool pool(4096, 4096);
  const std::size_t blocks = pool.ReservedSize() / 4096;
  for (std::size_t i = 0; i < blocks; ++i) ASSERT_NE(pool.CommitBlock(), nullptr);
  EXPECT_EQ(pool.CommitBlock(), nullptr);
  // A further region too small for a block gives nothing and writes nowhere.
  EXPECT_EQ(pool.CommitBlock(16), nullptr);
  auto* p = static_cast<Byte*>(pool.CommitBlock(1 << 16));
  ASSERT_NE(p, nullptr);
  p[4095] = 1;
  EXPECT_EQ(pool.GetCommitSize(), (blocks + 1) * 4096);
}

TEST(MemoryPool, ReleaseForgetsEveryBlock) {
  TMemoryPool pool(1 << 16, 128);
  void* a = pool.CommitBlock();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(pool.DecommitBlock(a));
  EXPECT_TRUE(pool.ReleaseAllBlock());
  EXPECT_EQ(pool.ReservedSize(), 0u);
  // The given-back block lay in the released region: it must not come back.
  EXPECT_EQ(pool.CommitBlock(), nullptr);
  EXPECT_EQ(pool.GetCommitSize(), 0u);
  EXPECT_NE(pool.CommitBlock(1 << 16), nullptr);
}

TEST(MemoryPool, ZeroBlockSizeGivesNothing) {
  TMemoryPool pool;
  ASSERT_NE(pool.ReserveMemory(1 << 16), nullptr);
  EXPECT_EQ(pool.CommitBlock(), nullptr);
}

}  // namespace
}  // namespace vg
