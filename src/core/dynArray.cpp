/*
 * Manages malloc-backed arrays of fixed-size elements, in one and two dimensions, and an array of
 * points, through plain records that keep a pointer beside its shape. An allocation goes through
 * byteCount, which turns the shape into a checked byte size, and then reallocBlock, which keeps
 * the old block when it fails. A null pointer marks a record without a block, and the fill, free
 * and move functions branch on it. The records have no destructor, so a block lives until it is
 * freed here or its pointer is handed to another owner.
 */
#include "core/dynArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vg {

namespace {

// Byte count of count elements of elmSize bytes; -1 when negative or beyond the address space.
std::int64_t byteCount(Integer elmSize, std::int64_t count) {
  // Bad shapes become -1, which reallocBlock refuses, so allocDynArray can pass its arguments on
  // untested.
  if (elmSize < 0 || count < 0) return -1;
  const std::int64_t n = std::int64_t(elmSize) * count;  // both < 2^32: no overflow
  if (std::uint64_t(n) > std::uint64_t(PTRDIFF_MAX)) return -1;
  return n;
}

// Reallocates *p to n bytes, keeping the old bytes up to the smaller size. A request of 0
// bytes frees the block. On failure the old block stays and false is answered.
bool reallocBlock(void*& p, std::int64_t n) {
  if (n < 0) return false;
  // What realloc does with 0 bytes is implementation-defined, so the empty case frees the block
  // itself and leaves a null pointer.
  if (n == 0) {
    std::free(p);
    p = nullptr;
    return true;
  }
  // The result goes to q first: a failed realloc returns null and keeps the old block, whose
  // address would be lost if p were overwritten.
  void* q = std::realloc(p, std::size_t(n));
  if (!q) return false;
  p = q;
  return true;
}

}  // namespace

// ---- SDynArray ----

void initDynArray(SDynArray& a) { a = SDynArray{}; }

bool isDynArrayValid(const SDynArray& a) { return a.ptr != nullptr; }

std::size_t dynArrayBytes(const SDynArray& a) {
  const std::int64_t n = byteCount(a.size, a.num);
  return n < 0 ? 0 : std::size_t(n);
}

bool fillDynArray(SDynArray& a, Byte value) {
  if (!a.ptr) return false;
  std::memset(a.ptr, value, dynArrayBytes(a));
  return true;
}

void freeDynArray(SDynArray& a) {
  if (!a.ptr) return;
  std::free(a.ptr);
  a = SDynArray{};
}

void* detachDynArray(SDynArray& a) {
  void* p = a.ptr;
  a = SDynArray{};
  return p;
}

bool allocDynArray(SDynArray& a, Integer elmSize, Integer count) {
  // A new element size frees the block before the allocation, so the old contents are gone even if
  // that allocation fails.
  if (elmSize != a.size) freeDynArray(a);
  if (a.ptr && a.num == count) return true;
  // The shape is taken only once the block matches it, so a failed allocation leaves the
  // previous buffer described by its own count and size.
  void* p = a.ptr;
  if (!reallocBlock(p, byteCount(elmSize, count))) return false;
  a.ptr = p;
  a.num = count;
  a.size = elmSize;
  // A count of 0 gets past reallocBlock but leaves no block, so the answer is false although the
  // old memory was released.
  return a.ptr != nullptr;
}

bool resizeDynArray(SDynArray& a, Integer elmSize, Integer count) {
  if (!a.ptr) return allocDynArray(a, elmSize, count);
  if (a.size == elmSize && a.num == count) return true;
  // A second record keeps the old array intact if the allocation fails. Bytes are carried over
  // linearly, not converted per element: going from 4 elements of 2 bytes to 3 of 4 bytes copies 8
  // bytes and leaves the last 4 uninitialised.
  SDynArray n;
  if (!allocDynArray(n, elmSize, count)) return false;
  const std::size_t oldBytes = dynArrayBytes(a), newBytes = dynArrayBytes(n);
  std::memcpy(n.ptr, a.ptr, oldBytes < newBytes ? oldBytes : newBytes);
  std::free(a.ptr);
  a = n;
  return true;
}

bool moveDynArray(SDynArray& dst, SDynArray& src) {
  if (dst.ptr) return false;
  dst = src;
  // Clearing src leaves the block with a single owner; otherwise freeing both records would free
  // it twice.
  src = SDynArray{};
  return true;
}

bool copyDynArray(SDynArray& dst, SDynArray& src) {
  // An empty src is moved instead of copied, which succeeds only if dst has no block and also
  // resets src.
  if (!src.ptr) return moveDynArray(dst, src);
  if (!allocDynArray(dst, src.size, src.num)) return false;
  std::memcpy(dst.ptr, src.ptr, dynArrayBytes(src));
  return true;
}

// ---- SDynArray2D ----

void initDynArray2D(SDynArray2D& a) { a = SDynArray2D{}; }

bool isDynArray2DValid(const SDynArray2D& a) { return a.ptr != nullptr; }

std::size_t dynArray2DBytes(const SDynArray2D& a) {
  const std::int64_t n = byteCount(a.elmsz, a.num);
  return n < 0 ? 0 : std::size_t(n);
}

bool fillDynArray2D(SDynArray2D& a, Byte value) {
  if (!a.ptr) return false;
  std::memset(a.ptr, value, dynArray2DBytes(a));
  return true;
}

void freeDynArray2D(SDynArray2D& a) {
  if (!a.ptr) return;
  std::free(a.ptr);
  a = SDynArray2D{};
}

bool setAllDynArray2D(SDynArray2D& a, const void* element) {
  if (!a.ptr) return false;
  const std::size_t sz = a.elmsz > 0 ? std::size_t(a.elmsz) : 0;
  auto* p = static_cast<Byte*>(a.ptr);
  for (Integer i = 0; i < a.num; ++i, p += sz) std::memcpy(p, element, sz);
  return true;
}

bool allocDynArray2D(SDynArray2D& a, Integer elmSize, Integer width, Integer height) {
  if (elmSize != a.elmsz) freeDynArray2D(a);
  if (a.ptr && a.size.x == width && a.size.y == height) return true;
  const std::int64_t count = std::int64_t(width) * height;
  // The signs are tested separately because two negative sides give a positive product. The count
  // must also fit num: 65536 x 32768 is 2147483648, one above the limit.
  if (width < 0 || height < 0 || count > 0x7FFFFFFF) return false;
  void* p = a.ptr;
  // Existing bytes keep their linear order, so after a change of width they no longer sit at the
  // same (x, y).
  if (!reallocBlock(p, byteCount(elmSize, count))) return false;
  a.ptr = p;
  a.size = {width, height};
  a.num = Integer(count);
  a.elmsz = elmSize;
  return a.ptr != nullptr;
}

// ---- SDynPos ----

void initDynPos(SDynPos& a) { a = SDynPos{}; }

bool isDynPosValid(const SDynPos& a) { return a.ptr != nullptr; }

void freeDynPos(SDynPos& a) {
  if (!a.ptr) return;
  std::free(a.ptr);
  a = SDynPos{};
}

bool allocDynPos(SDynPos& a, Integer count) {
  if (a.ptr && a.num == count) return true;
  void* p = a.ptr;
  if (!reallocBlock(p, byteCount(sizeof(TPoint), count))) return false;
  a.ptr = static_cast<TPoint*>(p);
  a.num = count;
  return a.ptr != nullptr;
}

bool moveDynPos(SDynPos& dst, SDynPos& src) {
  if (dst.ptr) return false;
  dst = src;
  src = SDynPos{};
  return true;
}

}  // namespace vg
