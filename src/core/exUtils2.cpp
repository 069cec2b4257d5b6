/*
 * Implements the byte image, stack and ring on blocks of raw bytes, moving elements with memcpy so
 * their type never matters. Failures come back as false or a null pointer, and nothing is thrown.
 * An image is usually captured from a channel and later restored at the box that the capture
 * clipped. The stack and the ring each keep a pointer into their block beside a count, and the two
 * must change together. In the ring the counts alone decide which slots hold entries, since
 * dropped entries are not erased.
 */
#include "core/exUtils2.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/channel.h"
#include "core/exUtils.h"

namespace vg {

// ---- SByteImage ----

void initByteImage(SByteImage& b) { b = SByteImage{}; }

bool isByteImageValid(const SByteImage& b) { return b.data != nullptr; }

void freeByteImage(SByteImage& b) {
  std::free(b.data);
  b = SByteImage{};
}

// A block of the same shape is reused with its old bytes. Otherwise the old block goes first, so
// on failure data is null while width and height keep the requested values.
bool allocByteImage(SByteImage& b, Integer width, Integer height) {
  if (b.data && b.width == width && b.height == height) return true;
  freeByteImage(b);
  b.width = width;
  b.height = height;
  const std::int64_t n = std::int64_t(width) * height;
  // The signs are tested separately because two negative sides give a positive product.
  if (width <= 0 || height <= 0 || std::uint64_t(n) > std::uint64_t(PTRDIFF_MAX)) return false;
  b.data = static_cast<PByte>(std::malloc(std::size_t(n)));
  return b.data != nullptr;
}

Integer byteImageSize(const SByteImage& b) { return b.data ? b.width * b.height : 0; }

// Takes ownership of data, which must not be the block b already holds, since that one is freed
// first.
void attachByteImage(SByteImage& b, sSize size, PByte data) {
  freeByteImage(b);
  b.width = size.x;
  b.height = size.y;
  b.data = data;
}

PByte detachByteImage(SByteImage& b) {
  PByte p = b.data;
  // Forgetting the pointer keeps a later freeByteImage from releasing the caller's block.
  b = SByteImage{};
  return p;
}

bool captureByteImage(SByteImage& b, TChannel& ch, sBox& box) {
  // Clipping precedes allocation, so the buffer has the clipped size and its byte (0, 0) matches
  // the updated box.x, box.y.
  if (!clipBoxToSize(box, sSize{ch.m_dwWidth, ch.m_dwHeight})) return false;
  // Without a buffer nothing can be copied (the allocation failed).
  if (!allocByteImage(b, box.w, box.h)) return false;
  for (Integer row = 0; row < box.h; ++row)
    std::memcpy(byteImageSeek(b, 0, row), ch.at(box.x, box.y + row), std::size_t(box.w));
  return true;
}

bool restoreByteImage(const SByteImage& b, TChannel& ch, const sBox& pos) {
  if (!b.data) return false;
  sBox box{pos.x, pos.y, b.width, b.height};
  if (!clipBoxToSize(box, sSize{ch.m_dwWidth, ch.m_dwHeight})) return false;
  // box.x - pos.x skips columns cut off at the left: with pos.x = -3 and width 10, box.x is 0,
  // box.w is 7 and each row is read from column 3.
  for (Integer row = 0; row < box.h; ++row)
    std::memcpy(ch.at(box.x, box.y + row), byteImageSeek(b, box.x - pos.x, box.y - pos.y + row),
                std::size_t(box.w));
  return true;
}

// ---- CDynStack ----

CDynStack::CDynStack(Integer sz, Integer len) {
  allocDynArray(dataAry, sz, len);
  dataTop = static_cast<PByte>(dataAry.ptr);
}

CDynStack::~CDynStack() { freeDynArray(dataAry); }

bool CDynStack::resetStack() {
  count = 0;
  overflow = false;
  dataTop = static_cast<PByte>(dataAry.ptr);
  return isOk();
}

bool CDynStack::push(const void* item) {
  if (!isOk() || isFull()) {
    // Also set when the stack has no block at all.
    overflow = true;
    return false;
  }
  std::memcpy(dataTop, item, std::size_t(dataAry.size));
  dataTop += dataAry.size;
  ++count;
  return true;
}

bool CDynStack::pop(void* item) {
  if (isEmpty()) return false;
  // dataTop points at the next free place, so it steps back before the copy.
  dataTop -= dataAry.size;
  --count;
  std::memcpy(item, dataTop, std::size_t(dataAry.size));
  return true;
}

bool CDynStack::unshift(void* item) {
  if (isEmpty()) return false;
  auto* base = static_cast<PByte>(dataAry.ptr);
  const std::size_t sz = std::size_t(dataAry.size);
  std::memcpy(item, base, sz);
  --count;
  // count is already reduced: with 4 elements of 8 bytes, 24 bytes move down. The ranges overlap,
  // hence memmove.
  std::memmove(base, base + sz, sz * std::size_t(count));
  dataTop -= sz;
  return true;
}

// ---- CRingBuf ----

CRingBuf::CRingBuf(Integer elm) : elmLen(elm > 0 ? Cardinal(elm) : 0) {}

CRingBuf::CRingBuf(Integer elm, Integer bk, Integer fr) { alloc(elm, bk, fr); }

CRingBuf::~CRingBuf() { freeBuf(); }

PByte CRingBuf::stepForward(PByte p) const {
  p += elmLen;
  // bufLen is a whole multiple of elmLen, so a step past the last slot lands exactly on the end
  // and wraps to the first.
  return p >= bufPtr + bufLen ? bufPtr : p;
}

PByte CRingBuf::stepBack(PByte p) const {
  return p == bufPtr ? bufPtr + bufLen - elmLen : p - elmLen;
}

namespace {
// Bytes of a ring of elm * (bk + fr); 0 when the shape is impossible (a negative forward room
// or a size beyond 32 bits would leave fewer slots than the counts assume).
Cardinal ringBytes(std::int64_t elm, Integer bk, Integer fr) {
  if (elm < 1 || bk < 1 || fr < 0) return 0;
  const std::int64_t n = elm * (std::int64_t(bk) + fr);
  return n > 0xFFFFFFFFll ? 0 : Cardinal(n);
}
}  // namespace

bool CRingBuf::alloc(Integer elm, Integer bk, Integer fr) {
  const Cardinal len = ringBytes(elm, bk, fr);
  if (len == 0) return false;
  // The shape is checked before this, so a bad request leaves the old ring intact. freeBuf also
  // zeroes the fields set below and must come first.
  freeBuf();
  elmLen = Cardinal(elm);
  backMax = bk;
  foreMax = fr;
  bufLen = len;
  bufPtr = static_cast<PByte>(std::malloc(len));
  if (!bufPtr) {
    bufLen = 0;
    return false;
  }
  topPtr = bufPtr;
  backCnt = foreCnt = 0;
  return true;
}

bool CRingBuf::realloc(Integer bk, Integer fr) {
  if (bk == backMax && fr == foreMax) return true;
  if (bk <= 0 || elmLen == 0) return false;
  const Integer nb = backCnt < bk ? backCnt : bk;
  const Integer nf = foreCnt < fr ? foreCnt : fr;
  // Forward entries are placed relative to a top entry, so they cannot be carried over without
  // one.
  if (nf > 0 && nb <= 0) return false;
  const Cardinal len = ringBytes(elmLen, bk, fr);
  if (len == 0) return false;
  auto* nbuf = static_cast<PByte>(std::malloc(len));
  if (!nbuf) return false;

  PByte dst = nbuf;
  PByte newTop = nbuf;
  if (nb > 0) {
    // Oldest kept entry first, the top next, then the forward entries.
    PByte p = topPtr;
    // Walks back to the oldest entry kept. With backCnt 5, foreCnt 3 and realloc(3, 2), it goes
    // back 2 steps, copies 3 entries up to the top, then 2 ahead; the new top is slot 2.
    for (Integer i = 0; i < nb - 1; ++i) p = stepBack(p);
    for (Integer i = 0; i < nb - 1; ++i, dst += elmLen, p = stepForward(p))
      std::memcpy(dst, p, elmLen);
    std::memcpy(dst, p, elmLen);
    newTop = dst;
    dst += elmLen;
    for (Integer i = 0; i < nf; ++i, dst += elmLen) {
      p = stepForward(p);
      std::memcpy(dst, p, elmLen);
    }
  }
  // The old block is released only after copying, because the steps above depend on bufPtr and
  // bufLen; earlier failures leave the ring unchanged.
  std::free(bufPtr);
  bufPtr = nbuf;
  bufLen = len;
  backCnt = nb;
  foreCnt = nf;
  backMax = bk;
  foreMax = fr;
  topPtr = newTop;
  return true;
}

void CRingBuf::freeBuf() {
  std::free(bufPtr);
  bufLen = 0;
  bufPtr = nullptr;
  elmLen = 0;
  backMax = foreMax = backCnt = foreCnt = 0;
  topPtr = nullptr;
}

bool CRingBuf::restart() {
  if (!isValid()) return false;
  topPtr = bufPtr;
  backCnt = foreCnt = 0;
  return true;
}

Integer CRingBuf::clearForeCnt() {
  const Integer old = foreCnt;
  foreCnt = 0;
  return old;
}

bool CRingBuf::setValue(const void* src) {
  if (!isValid()) return false;
  std::memcpy(topPtr, src, elmLen);
  if (backCnt == 0) backCnt = 1;
  return true;
}

bool CRingBuf::addValue(const void* src) {
  if (!isValid()) return false;
  topPtr = stepForward(topPtr);
  std::memcpy(topPtr, src, elmLen);
  // At the limit the count stays put, which drops the oldest entry.
  backCnt = backCnt + 1 < backMax ? backCnt + 1 : backMax;
  foreCnt = 0;
  return true;
}

bool CRingBuf::delValue() {
  if (!isValid() || backCnt <= 0) return false;
  topPtr = stepBack(topPtr);
  --backCnt;
  foreCnt = 0;
  return true;
}

bool CRingBuf::next() {
  if (!isValid() || foreCnt <= 0) return false;
  topPtr = stepForward(topPtr);
  ++backCnt;
  --foreCnt;
  return true;
}

bool CRingBuf::last() {
  if (!isValid() || backCnt <= 0) return false;
  topPtr = stepBack(topPtr);
  --backCnt;
  // Unlike delValue, the entry left behind stays reachable through next; backCnt + foreCnt is
  // unchanged.
  ++foreCnt;
  return true;
}

bool CRingBuf::getTopValue(void* dst) const {
  if (!isValid() || backCnt <= 0) return false;
  std::memcpy(dst, topPtr, elmLen);
  return true;
}

bool CRingBuf::getValue(Integer idx, void* dst) const {
  if (idx == 0) return getTopValue(dst);
  if (!isValid() || backCnt <= 0) return false;
  PByte p = topPtr;
  if (idx < 0) {
    // backCnt includes the top, so with backCnt 3 the lowest index is -2. Widening comes before
    // the negation because the smallest Integer has no positive counterpart.
    if (-std::int64_t(idx) > std::int64_t(backCnt) - 1) return false;
    for (Integer i = 0; i < -idx; ++i) p = stepBack(p);
  } else {
    if (idx > foreCnt) return false;
    for (Integer i = 0; i < idx; ++i) p = stepForward(p);
  }
  std::memcpy(dst, p, elmLen);
  return true;
}

// ---- CRingBufDWORD ----

Cardinal CRingBufDWORD::getTopValue() const {
  if (!topPtr) return 0;
  Cardinal v;
  std::memcpy(&v, topPtr, 4);
  return v;
}

}  // namespace vg
