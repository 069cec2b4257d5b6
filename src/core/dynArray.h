// Plain heap arrays with explicit success flags: one- and two-dimensional arrays of
// fixed-size elements and an array of points. Allocation failures answer false, never throw.
//
// Buffers come from std::malloc/std::realloc; a block handed out by detachDynArray is freed by
// the caller with std::free.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace vg {

// num elements of size bytes at ptr.
struct SDynArray {
  Integer num = 0;
  void* ptr = nullptr;
  Integer size = 0;
};
using PDynArray = SDynArray*;

// size.x * size.y elements (num) of elmsz bytes, row-major, row 0 first.
struct SDynArray2D {
  sSize size;
  Integer num = 0;
  Integer elmsz = 0;
  void* ptr = nullptr;
};
using PDynArray2D = SDynArray2D*;

// num points of 8 bytes each.
struct SDynPos {
  Integer num = 0;
  TPoint* ptr = nullptr;
};
using PDynPos = SDynPos*;
static_assert(sizeof(TPoint) == 8);

// SDynArray
void initDynArray(SDynArray& a);  // clears without freeing
bool isDynArrayValid(const SDynArray& a);
std::size_t dynArrayBytes(const SDynArray& a);
bool fillDynArray(SDynArray& a, Byte value);
void freeDynArray(SDynArray& a);
void* detachDynArray(SDynArray& a);
bool allocDynArray(SDynArray& a, Integer elmSize, Integer count);
bool resizeDynArray(SDynArray& a, Integer elmSize, Integer count);
bool moveDynArray(SDynArray& dst, SDynArray& src);
bool copyDynArray(SDynArray& dst, SDynArray& src);

// SDynArray2D
void initDynArray2D(SDynArray2D& a);
bool isDynArray2DValid(const SDynArray2D& a);
std::size_t dynArray2DBytes(const SDynArray2D& a);
bool fillDynArray2D(SDynArray2D& a, Byte value);
void freeDynArray2D(SDynArray2D& a);
bool setAllDynArray2D(SDynArray2D& a, const void* element);
bool allocDynArray2D(SDynArray2D& a, Integer elmSize, Integer width, Integer height);

// SDynPos
void initDynPos(SDynPos& a);
bool isDynPosValid(const SDynPos& a);
void freeDynPos(SDynPos& a);
bool allocDynPos(SDynPos& a, Integer count);
bool moveDynPos(SDynPos& dst, SDynPos& src);

}  // namespace vg
