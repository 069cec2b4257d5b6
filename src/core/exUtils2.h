// Small containers over raw heap blocks with explicit success flags: an 8-bit pixel buffer
// with copy-in and copy-out against channels, a bounded stack of fixed-size elements and a
// ring buffer with a movable top and backward/forward counts (undo/redo of recorded events).
// Nothing here locks; each container belongs to one owner on one thread.
#pragma once

#include "core/dynArray.h"
#include "core/types.h"

namespace vg {

class TChannel;

// ---- SByteImage: width x height bytes, row-major, row 0 first ----
// The data block comes from std::malloc; attachByteImage takes such a block, detachByteImage
// hands it to the caller, who frees it with std::free.
struct SByteImage {
  Integer width = 0;
  Integer height = 0;
  PByte data = nullptr;
};
using PByteImage = SByteImage*;

void initByteImage(SByteImage& b);  // clears without freeing
bool isByteImageValid(const SByteImage& b);
void freeByteImage(SByteImage& b);
bool allocByteImage(SByteImage& b, Integer width, Integer height);
Integer byteImageSize(const SByteImage& b);
void attachByteImage(SByteImage& b, sSize size, PByte data);
PByte detachByteImage(SByteImage& b);
inline PByte byteImageSeek(const SByteImage& b, Integer x, Integer y) {
  return b.data + x + std::ptrdiff_t(y) * b.width;
}
// Copies the box of the channel into the buffer (rows 0..); the box is clipped in place.
bool captureByteImage(SByteImage& b, TChannel& ch, sBox& box);
// Writes the buffer back at (pos.x, pos.y); only the part inside the channel is written.
bool restoreByteImage(const SByteImage& b, TChannel& ch, const sBox& pos);

// ---- CDynStack: a bounded stack of fixed-size elements (also used as a queue) ----
class CDynStack {
 public:
  CDynStack(Integer sz, Integer len);
  virtual ~CDynStack();
  CDynStack(const CDynStack&) = delete;
  CDynStack& operator=(const CDynStack&) = delete;

  bool isOk() const { return dataAry.ptr != nullptr; }
  bool isEmpty() const { return count <= 0; }
  bool isFull() const { return count >= dataAry.num; }
  bool resetStack();
  // Full: sets overflow and answers false; the element is lost.
  bool push(const void* item);
  bool pop(void* item);
  // Removes the bottom (oldest) element and moves the rest down by one place.
  bool unshift(void* item);

  SDynArray dataAry;        // num = capacity, size = element size
  bool overflow = false;    // a push found the stack full; stays set until resetStack
  PByte dataTop = nullptr;  // next free element
  Integer count = 0;        // elements held
};

// ---- CRingBuf: backMax + foreMax slots in a circle ----
class CRingBuf {
 public:
  explicit CRingBuf(Integer elm);
  CRingBuf(Integer elm, Integer bk, Integer fr);
  virtual ~CRingBuf();
  CRingBuf(const CRingBuf&) = delete;
  CRingBuf& operator=(const CRingBuf&) = delete;

  bool alloc(Integer elm, Integer bk, Integer fr);
  bool realloc(Integer bk, Integer fr);
  void freeBuf();
  bool isValid() const { return bufPtr != nullptr && topPtr != nullptr && backMax > 0; }
  bool restart();
  Integer clearForeCnt();
  bool setValue(const void* src);
  bool addValue(const void* src);
  bool delValue();
  bool next();
  bool last();
  bool getTopValue(void* dst) const;
  // idx 0: the top; idx < 0: -idx steps behind it (at most backCnt - 1); idx > 0: idx steps
  // ahead (at most foreCnt). The ring is not changed.
  bool getValue(Integer idx, void* dst) const;

  Cardinal bufLen = 0;
  PByte bufPtr = nullptr;
  Cardinal elmLen = 0;
  Integer backMax = 0;
  Integer foreMax = 0;
  Integer backCnt = 0;
  Integer foreCnt = 0;
  PByte topPtr = nullptr;

 protected:
  PByte stepForward(PByte p) const;
  PByte stepBack(PByte p) const;
};

// A ring of 32-bit unsigned values.
class CRingBufDWORD : public CRingBuf {
 public:
  CRingBufDWORD() : CRingBuf(4) {}
  CRingBufDWORD(Integer bk, Integer fr) : CRingBuf(4, bk, fr) {}

  bool alloc(Integer bk, Integer fr) { return CRingBuf::alloc(4, bk, fr); }
  // The top slot, unchecked: callers use it only on a valid ring (0 without a buffer).
  Cardinal getTopValue() const;
  bool getValue(Integer idx, Cardinal& val) const { return CRingBuf::getValue(idx, &val); }
  bool setValue(Cardinal val) { return CRingBuf::setValue(&val); }
  bool addValue(Cardinal val) { return CRingBuf::addValue(&val); }
};

}  // namespace vg
