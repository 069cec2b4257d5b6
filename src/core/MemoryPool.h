// TMemoryPool: hands out memory blocks of one fixed size from address space reserved in large
// regions and committed one block at a time; given-back blocks stay committed and are reused
// first in, first out. Runs on its caller's thread without locking.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "core/types.h"

namespace vg {

class TMemoryPool {
 public:
  // Blocks filed per committed sub-list.
  static constexpr std::size_t kSubListCapacity = 1024;

  TMemoryPool();
  // reserveSize is rounded up to a multiple of the allocation granularity.
  TMemoryPool(std::size_t reserveSize, std::size_t unitSize);
  ~TMemoryPool();
  TMemoryPool(const TMemoryPool&) = delete;
  TMemoryPool& operator=(const TMemoryPool&) = delete;

  // Reserves a region (no access until committed); nullptr when that fails. The pool continues
  // in the new region; what was left of the previous one is no longer used.
  void* ReserveMemory(std::size_t reserveSize);
  // Releases every region and forgets every block (all blocks become invalid); true only if
  // every release succeeded.
  bool ReleaseAllBlock();
  // A block: a given-back one when any waits, else a newly committed one; nullptr when the
  // region has no room or the commit fails.
  void* CommitBlock();
  // The same, first reserving a further region of reserveSize bytes when the current one has
  // no room for a block.
  void* CommitBlock(std::size_t reserveSize);
  // Takes a block in use back for reuse (it stays committed); false when not in use here.
  bool DecommitBlock(void* ptr);
  // (blocks in use + blocks given back) * block size.
  std::size_t GetCommitSize() const;

  std::size_t ReservedSize() const { return FReservedSize; }
  std::size_t CommitUnitSize() const { return FCommitUnitSize; }
  std::size_t RemainingSize() const { return FRemainingSize; }
  Cardinal AllocationGranularity() const { return FAllocationGuranularity; }
  Cardinal PageSize() const { return FPageSize; }
  std::size_t CommittedSubListCount() const { return FCommittedList.size(); }
  std::size_t DisusedCount() const { return FDisusedList.size(); }

 private:
  struct Region {
    void* base;
    std::size_t size;
  };
  void fileInUse(void* block);

  std::vector<Region> FReservedList;
  std::vector<std::vector<void*>> FCommittedList;
  std::deque<void*> FDisusedList;
  Byte* FNextCommit = nullptr;
  std::size_t FReservedSize = 0;
  std::size_t FCommitUnitSize = 0;
  std::size_t FRemainingSize = 0;
  Cardinal FAllocationGuranularity = 0;
  Cardinal FPageSize = 0;
};

}  // namespace vg
