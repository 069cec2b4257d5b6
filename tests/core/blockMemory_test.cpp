// The reuse of block memory: pieces of one size class come back newest first (many at once as
// one by one, a layer image's block committed from a batch of them), large pieces and
// anything past the limit (more while more is in use) go back to the C library, and each thread
// keeps its own; block tables of one size come back, within their own bounds (more while more
// are in use).
#include "core/blockMemory.h"
#include "core/blockPool.h"
#include "core/blockTable.h"
#include "core/hugePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/vch.h"
#include "core/vtc.h"

namespace vg {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeeps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif
#else
constexpr bool kKeeps = true;
#endif

class BlockMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kKeeps) GTEST_SKIP() << "nothing is kept under AddressSanitizer";
    blockMemoryRelease();
  }
  void TearDown() override { blockMemoryRelease(); }
};

TEST_F(BlockMemory, PiecesOfAClassComeBackNewestFirst) {
  // Requests of one 16-byte step share a class: a freed piece serves any of them.
  struct Case {
    std::size_t first, second;
    bool same;
  };
  const Case cases[] = {{170, 176, true}, {161, 176, true},   {176, 177, false},
                        {4, 16, true},    {4096, 4081, true}, {1024, 4096, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    void* a = blockMemoryAlloc(c.first);
    void* b = blockMemoryAlloc(c.first);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0xA5, c.first);
    blockMemoryFree(a, c.first);
    blockMemoryFree(b, c.first);
    EXPECT_GT(blockMemoryKept(), 0u);
    void* q = blockMemoryAlloc(c.second);
    ASSERT_NE(q, nullptr);
    std::memset(q, 0x5A, c.second);  // the whole request is usable
    EXPECT_EQ(q == b, c.same);
    blockMemoryFree(q, c.second);
    blockMemoryRelease();
    EXPECT_EQ(blockMemoryKept(), 0u);
  }
}

TEST_F(BlockMemory, ManyAtOnceAreThoseTakenOneByOne) {
  // Kept pieces newest first, then fresh ones from the pool; the kept bytes fall as they do
  // one by one, and the pieces go back as any other.
  for (const std::size_t bytes : {16, 1024, 4096}) {
    SCOPED_TRACE(bytes);
    std::vector<void*> freed(5), many(12), single(12);
    for (void*& p : freed) p = blockMemoryAlloc(bytes);
    for (void* p : freed) blockMemoryFree(p, bytes);
    const std::size_t kept = blockMemoryKept();
    ASSERT_EQ(blockMemoryAllocMany(bytes, many.data(), many.size()), many.size());
    EXPECT_EQ(blockMemoryKept(), kept - freed.size() * bytes);
    for (std::size_t i = 0; i < freed.size(); ++i) EXPECT_EQ(many[i], freed[freed.size() - 1 - i]);
    for (void* p : many) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::min<std::size_t>(bytes, 4096), 0u);
      std::memset(p, 0x3C, bytes);
    }
    std::vector<void*> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (std::size_t i = many.size(); i-- > 0;) blockMemoryFree(many[i], bytes);
    for (void*& p : single) p = blockMemoryAlloc(bytes);
    EXPECT_EQ(single, many);
    for (void* p : single) blockMemoryFree(p, bytes);
    blockMemoryRelease();
  }
}

TEST_F(BlockMemory, BatchHandsOutDistinctPiecesAndGivesBackTheRest) {
  // Past the pieces taken and past each chunk it takes more; those not handed out come back
  // to the kept pieces at release (and on destruction), so what is kept ends as it began.
  for (const std::size_t taken : {std::size_t(0), std::size_t(3)})
    for (const std::size_t handed : {std::size_t(1), CBlockMemoryBatch::kChunk + 5}) {
      SCOPED_TRACE(testing::Message() << taken << " taken, " << handed << " handed out");
      const std::size_t bytes = 1024;
      std::vector<void*> out;
      blockMemoryRelease();
      {
        CBlockMemoryBatch batch(bytes);
        batch.take(bytes, taken);
        EXPECT_EQ(batch.bytes(), bytes);
        for (std::size_t i = 0; i < handed; ++i) {
          void* p = batch.next();
          ASSERT_NE(p, nullptr);
          std::memset(p, 0x3C, bytes);
          out.push_back(p);
        }
      }
      std::vector<void*> sorted = out;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
      for (void* p : out) blockMemoryFree(p, bytes);
      // Every piece taken is kept: the first taken, then whole chunks.
      const std::size_t chunks = handed > taken ? (handed - taken + CBlockMemoryBatch::kChunk - 1) /
                                                      CBlockMemoryBatch::kChunk
                                                : 0;
      EXPECT_EQ(blockMemoryKept(), (taken + chunks * CBlockMemoryBatch::kChunk) * bytes);
      blockMemoryRelease();
      EXPECT_EQ(blockMemoryKept(), 0u);
    }
}

// A block committed for overwriting from a batch of pieces takes the batch's piece where the
// batch hands out pieces of the block's length (the batch then has none to give back);
// otherwise, with a batch of another length, one without a length or none, it is committed as
// commitBlockForOverwrite commits it. A committed block is left as it is.
TEST_F(BlockMemory, OverwriteCommitFromABatchTakesItsPieceOfTheBlocksLength) {
  CBlockVMTC img(64, 32);
  const std::size_t unit = img.unitBytes;
  psBlockPack a = img.seekBlockBP(0, 0, false), b = img.seekBlockBP(1, 0, false);
  ASSERT_TRUE(a != nullptr && b != nullptr && !a->commit && !b->commit);
  {
    CBlockMemoryBatch same(unit);
    same.take(unit, 1);
    ASSERT_TRUE(img.commitBlockForOverwrite(a, &same));
    EXPECT_TRUE(a->commit);
    EXPECT_EQ(img.getCommitBlockCount(), 1);
    void* const first = a->vAddr;
    ASSERT_TRUE(img.commitBlockForOverwrite(a, &same));
    EXPECT_EQ(a->vAddr, first);
    same.release();
    EXPECT_EQ(blockMemoryKept(), 0u);  // its one piece is a's
  }
  for (const std::size_t bytes : {unit / 2, std::size_t(0)}) {
    SCOPED_TRACE(bytes);
    CBlockMemoryBatch other(bytes);
    other.take(bytes, 1);
    ASSERT_TRUE(img.commitBlockForOverwrite(b, &other));
    EXPECT_TRUE(b->commit);
    EXPECT_EQ(img.getCommitBlockCount(), 2);
    other.release();
    EXPECT_EQ(blockMemoryKept(), bytes);  // its piece comes back unused
    img.decommitBlock(b);
    blockMemoryRelease();
  }
  ASSERT_TRUE(img.commitBlockForOverwrite(b, nullptr));
  EXPECT_TRUE(b->commit);
  img.setPixel(40, 3, 0xFF102030u);
  EXPECT_EQ(img.getColor(40, 3), 0xFF102030u);
}

TEST_F(BlockMemory, ManyGivenBackAtOnceAreThoseGivenBackOneByOne) {
  // Pieces given back in one step (nil among them) come out again newest first, as after one
  // call each; the kept bytes are the same.
  for (const std::size_t bytes : {16, 1024, 4096}) {
    SCOPED_TRACE(bytes);
    std::vector<void*> pieces(40);
    for (void*& p : pieces) p = blockMemoryAlloc(bytes);
    void* held = pieces[7];
    pieces[7] = nullptr;
    blockMemoryFreeMany(pieces.data(), pieces.size(), bytes);
    EXPECT_EQ(blockMemoryKept(), (pieces.size() - 1) * bytes);
    blockMemoryFree(held, bytes);
    EXPECT_EQ(blockMemoryAlloc(bytes), held);
    for (std::size_t i = pieces.size(); i-- > 0;) {
      if (pieces[i] == nullptr) continue;
      EXPECT_EQ(blockMemoryAlloc(bytes), pieces[i]) << i;
    }
    EXPECT_EQ(blockMemoryKept(), 0u);
    pieces[7] = held;
    for (void* p : pieces) blockMemoryFree(p, bytes);
    blockMemoryRelease();
  }
}

TEST_F(BlockMemory, ManyGivenBackAtOnceKeepWithinTheBound) {
  // Past the limit, with nothing else in use: the first pieces up to the limit are kept, the
  // rest go back. With as much again still in use, all are kept.
  const std::size_t limit = kBlockMemoryKeepLimit / 4096;
  std::vector<void*> pieces(2 * (limit + 16));
  for (void*& p : pieces) {
    p = blockMemoryAlloc(4096);
    ASSERT_NE(p, nullptr);
  }
  const std::size_t half = pieces.size() / 2;
  blockMemoryFreeMany(pieces.data(), half, 4096);
  EXPECT_EQ(blockMemoryKept(), half * 4096);
  for (std::size_t i = half; i-- > 0;) ASSERT_EQ(blockMemoryAlloc(4096), pieces[i]);
  blockMemoryFreeMany(pieces.data(), pieces.size(), 4096);
  EXPECT_EQ(blockMemoryKept(), kBlockMemoryKeepLimit);
  void* p = blockMemoryAlloc(4096);
  EXPECT_EQ(p, pieces[limit - 1]);
  blockMemoryFree(p, 4096);
}

TEST_F(BlockMemory, LargePiecesAndZeroAreNotKept) {
  EXPECT_EQ(blockMemoryAlloc(0), nullptr);
  blockMemoryFree(nullptr, 64);
  void* big = blockMemoryAlloc(kBlockMemoryLargestKept + 1);
  ASSERT_NE(big, nullptr);
  blockMemoryFree(big, kBlockMemoryLargestKept + 1);
  EXPECT_EQ(blockMemoryKept(), 0u);
}

TEST_F(BlockMemory, KeepsNoMoreThanTheLimit) {
  const std::size_t n = kBlockMemoryKeepLimit / 4096 + 16;
  std::vector<void*> pieces;
  pieces.reserve(n);
  for (std::size_t i = 0; i < n; ++i) pieces.push_back(blockMemoryAlloc(4096));
  for (void* p : pieces) {
    ASSERT_NE(p, nullptr);
    blockMemoryFree(p, 4096);
  }
  EXPECT_EQ(blockMemoryKept(), kBlockMemoryKeepLimit);
  // What is kept is handed out before anything new.
  void* p = blockMemoryAlloc(4096);
  EXPECT_EQ(p, pieces[kBlockMemoryKeepLimit / 4096 - 1]);
  EXPECT_EQ(blockMemoryKept(), kBlockMemoryKeepLimit - 4096);
  blockMemoryFree(p, 4096);
}

TEST_F(BlockMemory, KeepsAsMuchMoreAsIsInUse) {
  // Half of a set of pieces freed while the other half is still in use: all of it is kept
  // (the next command takes it again), past the limit. Freeing the rest gives pieces back
  // until no more than the limit is kept.
  const std::size_t half = kBlockMemoryKeepLimit / 4096 + 64;
  std::vector<void*> pieces;
  pieces.reserve(2 * half);
  for (std::size_t i = 0; i < 2 * half; ++i) {
    pieces.push_back(blockMemoryAlloc(4096));
    ASSERT_NE(pieces.back(), nullptr);
  }
  for (std::size_t i = 0; i < half; ++i) blockMemoryFree(pieces[i], 4096);
  EXPECT_EQ(blockMemoryKept(), half * 4096);
  // Taken again, newest first, and freed again: nothing goes through the C library.
  for (std::size_t i = half; i-- > 0;) EXPECT_EQ(blockMemoryAlloc(4096), pieces[i]);
  EXPECT_EQ(blockMemoryKept(), 0u);
  for (std::size_t i = 0; i < half; ++i) blockMemoryFree(pieces[i], 4096);
  EXPECT_EQ(blockMemoryKept(), half * 4096);
  for (std::size_t i = half; i < 2 * half; ++i) blockMemoryFree(pieces[i], 4096);
  EXPECT_EQ(blockMemoryKept(), kBlockMemoryKeepLimit);
}

TEST_F(BlockMemory, EachThreadKeepsWhatItFrees) {
  // Blocks made on one thread and freed on another (a merged image's blocks, an undo record
  // freed elsewhere): the freeing thread keeps them and gives them back when it ends.
  std::vector<void*> pieces;
  for (int i = 0; i < 64; ++i) pieces.push_back(blockMemoryAlloc(1024));
  std::size_t keptThere = 0;
  std::thread t([&] {
    for (void* p : pieces) blockMemoryFree(p, 1024);
    keptThere = blockMemoryKept();
  });
  t.join();
  EXPECT_EQ(keptThere, 64u * 1024u);
  EXPECT_EQ(blockMemoryKept(), 0u);
}

TEST_F(BlockMemory, ImagesReuseTheirBlocks) {
  // A layer image freed and made again takes its memory from what the first one left.
  auto paint = [](CBlockVMTC& img) {
    for (Integer y = 0; y < img.Height(); y += 32)
      for (Integer x = 0; x < img.Width(); x += 32)
        img.setPixel(x, y, 0xFF000000u | Cardinal(x + y));
  };
  {
    CBlockVMTC a(256, 256);
    paint(a);
  }
  const std::size_t kept = blockMemoryKept();
  EXPECT_GE(kept, 64u * 4096u);
  CBlockVMTC b(256, 256);
  paint(b);
  EXPECT_EQ(blockMemoryKept(), kept - 64u * 4096u);
  for (Integer y = 0; y < 256; y += 32)
    for (Integer x = 0; x < 256; x += 32) {
      EXPECT_EQ(b.getColor(x, y), 0xFF000000u | Cardinal(x + y));
      EXPECT_EQ(b.getColor(x + 1, y), 0x00FFFFFFu);  // a reused block still takes the value
    }
}

TEST_F(BlockMemory, AFreedImageGivesBackTheMemoryOfEveryBlock) {
  // Blocks committed here and there, last and first among them; the pixel image's blocks have
  // no views, a channel's committed blocks have theirs (given back with them).
  const Integer committed[] = {0, 1, 7, 20, 21, 22, 40, 63};
  {
    CBlockVMTC img(256, 256);
    for (const Integer k : committed) ASSERT_TRUE(img.commitBlock(img.getBlockBase() + k));
  }
  EXPECT_EQ(blockMemoryKept(), std::size(committed) * 4096u);
  blockMemoryRelease();
  std::size_t views = 0;
  {
    CBlockVCH ch(512, 512);  // blocks of 64 x 64 bytes
    for (const Integer k : committed) {
      psBlockPack p = ch.getBlockBase() + k;
      ASSERT_TRUE(ch.commitBlock(p));
      views += p->obj != nullptr ? 1 : 0;
    }
  }
  EXPECT_GE(blockMemoryKept(), std::size(committed) * 4096u);
  EXPECT_EQ(views == 0, blockMemoryKept() == std::size(committed) * 4096u);
}

TEST_F(BlockMemory, AFreedImageGivesBackItsBlocksLastFirst) {
  // Blocks of a layer image of 1024 blocks committed on either side of the edges of the words
  // of its map of used records, and every block of one word, given memory by a commit, an
  // exchange with another image or memory taken beforehand: freeing the image gives back every
  // one, last record first, so the memory comes out again in the order of the records.
  std::vector<Integer> committed = {0, 5, 63, 64, 65, 127, 128, 500, 1022, 1023};
  for (Integer k = 256; k < 320; ++k) committed.push_back(k);
  std::sort(committed.begin(), committed.end());
  std::vector<void*> memory;
  {
    CBlockVMTC img(1024, 1024), other(1024, 1024);
    for (const Integer k : committed) {
      psBlockPack p = img.getBlockBase() + k;
      if (k % 3 == 0) {
        ASSERT_TRUE(img.commitBlock(p));
      } else if (k % 3 == 1) {
        ASSERT_TRUE(other.commitBlock(other.getBlockBase() + k));
        TPoint at{(k % 32) * 32, (k / 32) * 32};
        sBox box{at.x, at.y, 32, 32};
        ASSERT_TRUE(img.SwapImage(&other, &at, &box));
      } else {
        void* m = blockMemoryAlloc(p->vLength);
        ASSERT_NE(m, nullptr);
        img.commitBlockWith(p, m);
      }
      ASSERT_TRUE(p->commit);
      memory.push_back(p->vAddr);
    }
    ASSERT_EQ(other.getCommitBlockCount(), 0);
  }
  EXPECT_EQ(blockMemoryKept(), committed.size() * 4096u);
  std::vector<void*> again;
  for (std::size_t i = 0; i < committed.size(); ++i) again.push_back(blockMemoryAlloc(4096));
  EXPECT_EQ(again, memory);
  for (void* m : again) blockMemoryFree(m, 4096);
}

TEST_F(BlockMemory, TablesOfOneRoundedSizeAreReused) {
  // Tables are kept in page steps; small ones are ordinary block memory.
  struct Case {
    std::size_t first, second;
    bool same;
  };
  const Case cases[] = {{5000, 8192, true},
                        {8192, 5000, true},
                        {5000, 9000, false},
                        {229376, 229376, true},
                        {4096, 4000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    void* a = blockTableAlloc(c.first);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0xA5, c.first);
    blockTableFree(a, c.first);
    const bool small = c.first <= kBlockMemoryLargestKept;
    EXPECT_EQ(blockTableKept() > 0, !small);
    EXPECT_EQ(blockMemoryKept(), 0u);
    void* q = blockTableAlloc(c.second);
    ASSERT_NE(q, nullptr);
    std::memset(q, 0x5A, c.second);  // the whole request is usable
    if (!small) {
      EXPECT_EQ(q == a, c.same);
    }
    blockTableFree(q, c.second);
    blockMemoryRelease();
    EXPECT_EQ(blockTableKept(), 0u);
    EXPECT_EQ(blockMemoryKept(), 0u);
  }
}

TEST_F(BlockMemory, KeepsTheNewestTablesWithinTheBounds) {
  // By count: the oldest freed tables go back to the C library first.
  const std::size_t n = kBlockTablesKept + 4, bytes = 3 * 4096;
  std::vector<void*> tables;
  for (std::size_t i = 0; i < n; ++i) tables.push_back(blockTableAlloc(bytes));
  for (void* p : tables) {
    ASSERT_NE(p, nullptr);
    blockTableFree(p, bytes);
  }
  EXPECT_EQ(blockTableKept(), kBlockTablesKept * bytes);
  void* p = blockTableAlloc(bytes);
  EXPECT_EQ(p, tables.back());
  blockTableFree(p, bytes);
  blockMemoryRelease();
  // By bytes: two tables of 4 MiB more than fit; one past the limit is not kept at all.
  const std::size_t big = std::size_t(4) << 20;
  tables.clear();
  for (std::size_t i = 0; i < kBlockTableKeepLimit / big + 2; ++i)
    tables.push_back(blockTableAlloc(big));
  for (void* t : tables) blockTableFree(t, big);
  EXPECT_EQ(blockTableKept(), kBlockTableKeepLimit / big * big);
  blockMemoryRelease();
  void* huge = blockTableAlloc(kBlockTableKeepLimit + 1);
  ASSERT_NE(huge, nullptr);
  blockTableFree(huge, kBlockTableKeepLimit + 1);
  EXPECT_EQ(blockTableKept(), 0u);
}

TEST_F(BlockMemory, KeepsAsManyTableBytesAsAreInUsePastTheLimit) {
  // A command that rebuilds every layer frees the old tables while the new ones are in use:
  // all of them are kept for the next one, and what is kept follows the tables in use down
  // to the limit again. The tables are never written, so they take no memory.
  const std::size_t big = std::size_t(4) << 20, m = kBlockTableKeepLimit / big + 4;
  std::vector<void*> tables;
  for (std::size_t i = 0; i < 2 * m; ++i) tables.push_back(blockTableAlloc(big));
  for (std::size_t i = 0; i < m; ++i) blockTableFree(tables[i], big);
  EXPECT_EQ(blockTableKept(), m * big);
  for (std::size_t i = 0; i < m; ++i) tables[i] = blockTableAlloc(big);
  EXPECT_EQ(blockTableKept(), 0u);
  for (void* t : tables) blockTableFree(t, big);
  EXPECT_EQ(blockTableKept(), kBlockTableKeepLimit / big * big);
}

TEST_F(BlockMemory, LargeTablesLieInHugePagesAndAreKeptInTheirSteps) {
  // From kBlockTableHugeFrom on a table starts on a huge page and is kept in huge page steps:
  // a freed one serves any request that rounds to the same step.
  void* a = blockTableAlloc(kBlockTableHugeFrom);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % kHugePageBytes, 0u);
  std::memset(a, 0x5A, kBlockTableHugeFrom);
  blockTableFree(a, kBlockTableHugeFrom);
  EXPECT_EQ(blockTableKept(), kHugePageBytes);
  void* b = blockTableAlloc(kHugePageBytes - 100);
  EXPECT_EQ(b, a);
  std::memset(b, 0x5A, kHugePageBytes - 100);
  blockTableFree(b, kHugePageBytes - 100);
  void* c = blockTableAlloc(kHugePageBytes + 100);
  EXPECT_NE(c, a);
  std::memset(c, 0x5A, kHugePageBytes + 100);
  blockTableFree(c, kHugePageBytes + 100);
  EXPECT_EQ(blockTableKept(), 3 * kHugePageBytes);
}

TEST_F(BlockMemory, ImagesOfOneSizeReuseTheirTables) {
  // An undo record of a large box is made and freed on every push: the next one of the same
  // size takes the tables the last one left (and nothing is faulted in again).
  // The table: its records and a bit for each, kept in pages of 4 KiB.
  const std::size_t records = std::size_t(64) * 64;
  const std::size_t table = (records * sizeof(SBlockPack) + records / 8 + 4095) / 4096 * 4096;
  { CBlockVMTC a(2048, 2048, 32); }
  EXPECT_EQ(blockTableKept(), table);
  CBlockVMTC b(2048, 2048, 32);
  EXPECT_EQ(blockTableKept(), 0u);
  EXPECT_TRUE(b.isEnable());
  EXPECT_EQ(b.getCommitBlockCount(), 0);
  EXPECT_EQ(b.getColor(2047, 2047), 0x00FFFFFFu);
}

TEST_F(BlockMemory, PoolCarvesAlignedPiecesAndGivesEmptyChunksBack) {
  // Pieces of one size fill a chunk before the next is mapped, never overlap, are aligned to
  // the power of two of their size; every chunk goes back to the system once all its pieces
  // are freed and the pool is trimmed.
  for (const std::size_t bytes :
       {std::size_t(4096), std::size_t(1024), std::size_t(208), std::size_t(16)}) {
    SCOPED_TRACE(bytes);
    blockPoolTrim();
    const std::size_t mapped = blockPoolMappedBytes();
    const std::size_t align = std::min<std::size_t>(bytes & (~bytes + 1), kBlockPoolLargest);
    const std::size_t n = kBlockChunkBytes / bytes + 8;  // more than one chunk holds
    std::vector<char*> pieces;
    for (std::size_t i = 0; i < n; ++i) {
      auto* p = static_cast<char*>(blockPoolAlloc(bytes));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
      std::memset(p, int(i & 0xFF), bytes);
      pieces.push_back(p);
    }
    EXPECT_GE(blockPoolMappedBytes(), mapped + kBlockChunkBytes);
    EXPECT_LE(blockPoolMappedBytes(), mapped + 2 * kBlockChunkBytes);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(pieces[i][bytes - 1], char(i & 0xFF)) << "piece " << i << " was overwritten";
    std::vector<char*> sorted = pieces;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < n; ++i) ASSERT_GE(std::size_t(sorted[i] - sorted[i - 1]), bytes);
    // A freed piece is handed out again before a fresh one.
    blockPoolFree(pieces[3], bytes);
    EXPECT_EQ(blockPoolAlloc(bytes), pieces[3]);
    for (char* p : pieces) blockPoolFree(p, bytes);
    EXPECT_LE(blockPoolMappedBytes(), mapped + kBlockChunkBytes);  // one held back
    blockPoolTrim();
    EXPECT_EQ(blockPoolMappedBytes(), mapped);
  }
}

TEST_F(BlockMemory, PiecesFreedOnAnotherThreadGoBackToTheirChunks) {
  blockPoolTrim();
  const std::size_t mapped = blockPoolMappedBytes();
  std::vector<void*> pieces;
  for (int i = 0; i < 2000; ++i) pieces.push_back(blockMemoryAlloc(4096));
  std::thread t([&] {
    for (void* p : pieces) blockMemoryFree(p, 4096);
    blockMemoryRelease();
  });
  t.join();
  // The pieces this thread took from the pool ahead of its requests go back with its release.
  blockMemoryRelease();
  EXPECT_EQ(blockPoolMappedBytes(), mapped);
}

TEST_F(BlockMemory, PiecesTakenInBatchesComeInThePoolsOrder) {
  // Taken many at once, the pool hands out what as many single requests would have, in order;
  // block memory takes its fresh pieces that way and hands them out in the same order. The
  // pieces taken ahead and not handed out go back with the release.
  for (const std::size_t bytes : {std::size_t(4096), std::size_t(208)}) {
    SCOPED_TRACE(bytes);
    blockPoolTrim();
    const std::size_t mapped = blockPoolMappedBytes();
    const std::size_t n = kBlockChunkBytes / bytes + 40;  // across a chunk's end
    std::vector<void*> single(n), many(n);
    for (void*& p : single) p = blockPoolAlloc(bytes);
    for (std::size_t i = n; i-- > 0;) blockPoolFree(single[i], bytes);
    ASSERT_EQ(blockPoolAllocMany(bytes, many.data(), n), n);
    EXPECT_EQ(many, single);
    for (std::size_t i = n; i-- > 0;) blockPoolFree(many[i], bytes);
    std::vector<void*> handed(n);
    for (void*& p : handed) {
      p = blockMemoryAlloc(bytes);
      ASSERT_NE(p, nullptr);
      std::memset(p, 0x3C, bytes);
    }
    EXPECT_EQ(handed, single);
    EXPECT_EQ(blockMemoryKept(), 0u);
    for (void* p : handed) blockMemoryFree(p, bytes);
    blockMemoryRelease();
    EXPECT_EQ(blockPoolMappedBytes(), mapped);
  }
}

TEST(HugePages, OfferedRangesAreTakenAgainNewestFirstWithinTheLimit) {
  // A range given back through hugePageOffer serves the next request of its size (its content
  // is whatever the system left); other sizes are mapped fresh. At most kHugePageOfferLimit
  // bytes are held, the oldest ranges unmapped first, and a range larger than that is not held.
  hugePageDropOffered();
  ASSERT_EQ(hugePageOffered(), 0u);
  const std::size_t n = kHugePageOfferLimit / kHugePageBytes + 3;
  std::vector<void*> ranges;
  for (std::size_t i = 0; i < n; ++i) {
    ranges.push_back(hugePageMap(kHugePageBytes));
    ASSERT_NE(ranges.back(), nullptr);
  }
  static_cast<char*>(ranges.back())[0] = 1;
  for (void* p : ranges) hugePageOffer(p, kHugePageBytes);
  EXPECT_EQ(hugePageOffered(), kHugePageOfferLimit);
  void* wider = hugePageTake(2 * kHugePageBytes);
  ASSERT_NE(wider, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wider) % kHugePageBytes, 0u);
  EXPECT_EQ(hugePageOffered(), kHugePageOfferLimit);
  std::memset(wider, 0x5A, 2 * kHugePageBytes);
  hugePageOffer(wider, 2 * kHugePageBytes);
  EXPECT_EQ(hugePageOffered(), kHugePageOfferLimit);  // it took the room of the oldest two
  EXPECT_EQ(hugePageTake(2 * kHugePageBytes), wider);
  std::memset(wider, 0xA5, 2 * kHugePageBytes);  // usable whole
  hugePageUnmap(wider, 2 * kHugePageBytes);
  for (std::size_t i = n; i-- > 5;) {
    void* p = hugePageTake(kHugePageBytes - 100);
    ASSERT_EQ(p, ranges[i]) << "range " << i;
    static_cast<char*>(p)[kHugePageBytes - 101] = 2;
    hugePageUnmap(p, kHugePageBytes);
  }
  EXPECT_EQ(hugePageOffered(), 0u);
  void* past = hugePageMap(kHugePageOfferLimit + kHugePageBytes);
  ASSERT_NE(past, nullptr);
  hugePageOffer(past, kHugePageOfferLimit + kHugePageBytes);
  EXPECT_EQ(hugePageOffered(), 0u);
  hugePageDropOffered();
}

}  // namespace
}  // namespace vg
