/*
 * Carves equal-sized blocks out of address space that is reserved without access and opened for
 * reading and writing block by block. ReserveMemory maps a region and points the commit cursor at
 * its start; CommitBlock reuses the oldest given-back block first and otherwise advances the
 * cursor. DecommitBlock moves an address from the in-use lists to the disused queue without
 * touching its pages. ReleaseAllBlock unmaps the regions and ends the life of the blocks in them.
 */
#include "core/MemoryPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace vg {

TMemoryPool::TMemoryPool() {
  const long page = ::sysconf(_SC_PAGESIZE);
  FPageSize = page > 0 ? Cardinal(page) : 4096u;
  // Mappings are placed and sized in whole pages.
  FAllocationGuranularity = FPageSize;
}

TMemoryPool::TMemoryPool(std::size_t reserveSize, std::size_t unitSize) : TMemoryPool() {
  FCommitUnitSize = unitSize;
  const std::size_t g = FAllocationGuranularity;
  // Rounding up adds g - 1, which must not wrap; a request too large for that leaves the pool
  // without a region. With g = 4096, 5000 bytes become 9095 / 4096 * 4096 = 8192.
  if (reserveSize > SIZE_MAX - (g - 1)) return;
  ReserveMemory((reserveSize + g - 1) / g * g);
}

TMemoryPool::~TMemoryPool() { ReleaseAllBlock(); }

void* TMemoryPool::ReserveMemory(std::size_t reserveSize) {
  if (reserveSize == 0) return nullptr;
  void* region =
      ::mmap(nullptr, reserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  try {
    FReservedList.push_back({region, reserveSize});
  } catch (const std::bad_alloc&) {
    ::munmap(region, reserveSize);
    return nullptr;
  }
  FReservedSize += reserveSize;
  // The reserved total adds up over the regions, but the remaining room is replaced: new blocks
  // are cut from the newest region alone.
  FRemainingSize = reserveSize;
  FNextCommit = static_cast<Byte*>(region);
  return region;
}

bool TMemoryPool::ReleaseAllBlock() {
  bool ok = true;
  for (const Region& r : FReservedList)
    if (::munmap(r.base, r.size) != 0) ok = false;
  FReservedSize = 0;
  // Every block lay in the released regions: none may be handed out again.
  FReservedList.clear();
  FCommittedList.clear();
  FDisusedList.clear();
  FNextCommit = nullptr;
  FRemainingSize = 0;
  return ok;
}

void TMemoryPool::fileInUse(void* block) {
  for (auto& sub : FCommittedList)
    if (sub.size() < kSubListCapacity) {
      sub.push_back(block);
      return;
    }
  FCommittedList.emplace_back();
  FCommittedList.back().reserve(kSubListCapacity);
  FCommittedList.back().push_back(block);
}

void* TMemoryPool::CommitBlock() {
  if (!FDisusedList.empty()) {
    void* block = FDisusedList.front();
    try {
      fileInUse(block);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // Popped only after filing succeeded, so a failed allocation leaves the block waiting.
    FDisusedList.pop_front();
    return block;
  }
  // A block size of 0 would hand out the same address for ever.
  if (FCommitUnitSize == 0 || FRemainingSize < FCommitUnitSize) return nullptr;
  // Protection works on whole pages: commit every page the block touches.
  const std::uintptr_t page = FPageSize;
  // With 4096-byte pages and 6000-byte blocks, the second block covers offsets 6000 to 12000, so
  // 4096 to 12288 is opened; the page shared with the first block keeps its contents.
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(FNextCommit) / page * page;
  const std::uintptr_t end =
      (reinterpret_cast<std::uintptr_t>(FNextCommit) + FCommitUnitSize + page - 1) / page * page;
  if (::mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE) != 0)
    return nullptr;
  void* block = FNextCommit;
  try {
    fileInUse(block);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The cursor moves last: after a failure above, the next call tries the same address again.
  FRemainingSize -= FCommitUnitSize;
  FNextCommit += FCommitUnitSize;
  return block;
}

void* TMemoryPool::CommitBlock(std::size_t reserveSize) {
  if (FDisusedList.empty() && FRemainingSize < FCommitUnitSize) {
    if (!ReserveMemory(reserveSize)) return nullptr;
  }
  // A further region smaller than a block still has no room: CommitBlock answers nullptr.
  return CommitBlock();
}

bool TMemoryPool::DecommitBlock(void* ptr) {
  for (auto& sub : FCommittedList) {
    auto it = std::find(sub.begin(), sub.end(), ptr);
    if (it == sub.end()) continue;
    try {
      FDisusedList.push_back(ptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Removed only once the disused queue holds it, so a failed push leaves the block in use.
    sub.erase(it);
    return true;
  }
  return false;
}

std::size_t TMemoryPool::GetCommitSize() const {
  std::size_t n = FDisusedList.size();
  for (const auto& sub : FCommittedList) n += sub.size();
  return n * FCommitUnitSize;
}

}  // namespace vg
