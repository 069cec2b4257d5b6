/*
 * Checks buffer records that hold a block pointer, an element size and a count, handled through
 * free functions that allocate, resize, copy, move, fill, detach and free. The usual pattern is to
 * allocate, stamp a known byte sequence, apply one operation, then compare the returned flag, the
 * shape fields, the address and the surviving bytes. Refused calls matter as much as accepted
 * ones, because what a record still holds after a false answer differs between operations. A
 * two-dimensional record and a point list get shorter runs of the same kind.
 */
#include "core/dynArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace vg {
namespace {

// Copies size times count bytes out of the block, so the result compares as a whole and outlives
// later changes to the record.
std::vector<Byte> bytesOf(const SDynArray& a) {
  const auto* p = static_cast<const Byte*>(a.ptr);
  return std::vector<Byte>(p, p + dynArrayBytes(a));
}

// Counting starts at 1, so a byte that came back as zero can't pass for a kept one. Byte values
// would repeat after 255, but the largest buffer stamped here has 40 bytes.
void fillCounting(SDynArray& a) {
  auto* p = static_cast<Byte*>(a.ptr);
  for (std::size_t i = 0; i < dynArrayBytes(a); ++i) p[i] = Byte(i + 1);
}

TEST(DynArray, AllocReusesSameCountAndRefusesZero) {
  SDynArray a;
  ASSERT_TRUE(allocDynArray(a, 4, 10));
  EXPECT_EQ(a.num, 10);
  EXPECT_EQ(a.size, 4);
  EXPECT_EQ(dynArrayBytes(a), 40u);
  // Equal shape fields alone would not show whether the block had been replaced, so the address is
  // compared too.
  void* first = a.ptr;
  EXPECT_TRUE(allocDynArray(a, 4, 10));
  EXPECT_EQ(a.ptr, first);

  // A count of 0 leaves no buffer and answers false, also when one existed.
  EXPECT_FALSE(allocDynArray(a, 4, 0));
  EXPECT_FALSE(isDynArrayValid(a));

  SDynArray b;
  EXPECT_FALSE(allocDynArray(b, 4, 0));
  EXPECT_EQ(b.ptr, nullptr);
  freeDynArray(b);
}

TEST(DynArray, AllocKeepsOldBytesUpToSmallerSize) {
  SDynArray a;
  ASSERT_TRUE(allocDynArray(a, 2, 8));
  fillCounting(a);
  // 16 bytes shrink to 8, so the first eight stamped values must survive.
  ASSERT_TRUE(allocDynArray(a, 2, 4));  // same element size: reallocated in place
  EXPECT_EQ(bytesOf(a), (std::vector<Byte>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A different element size frees first, so nothing is kept to rely on; shape follows.
  ASSERT_TRUE(allocDynArray(a, 1, 3));
  EXPECT_EQ(a.num, 3);
  EXPECT_EQ(a.size, 1);
  freeDynArray(a);
  EXPECT_EQ(a.num, 0);
  EXPECT_EQ(a.size, 0);
}

TEST(DynArray, ImpossibleSizeKeepsThePreviousBuffer) {
  SDynArray a;
  ASSERT_TRUE(allocDynArray(a, 4, 3));
  void* p = a.ptr;
  // A negative count is refused without touching the record, whereas a count of 0 drops the
  // buffer.
  EXPECT_FALSE(allocDynArray(a, 4, -1));
  EXPECT_EQ(a.ptr, p);
  EXPECT_EQ(a.num, 3);  // still describes the buffer it has
  EXPECT_EQ(a.size, 4);
  freeDynArray(a);
}

TEST(DynArray, ResizeKeepsContents) {
  struct Case {
    Integer elm, count;
    std::size_t kept;
  };
  // 10 x 4 bytes to 20 x 2 keeps all 40; to 5 x 4 keeps the first 20; to 30 x 4 keeps 40.
  for (const Case c : {Case{2, 20, 40}, Case{4, 5, 20}, Case{4, 30, 40}}) {
    SCOPED_TRACE(testing::Message() << c.elm << " x " << c.count);
    SDynArray a;
    ASSERT_TRUE(allocDynArray(a, 4, 10));
    fillCounting(a);
    // Unlike allocDynArray, resizing carries the bytes over even when the element size changes.
    ASSERT_TRUE(resizeDynArray(a, c.elm, c.count));
    EXPECT_EQ(a.size, c.elm);
    EXPECT_EQ(a.num, c.count);
    const auto* p = static_cast<const Byte*>(a.ptr);
    // Bytes past the kept part go unchecked: growing to 30 x 4 adds 80 whose content the test
    // leaves open.
    for (std::size_t i = 0; i < c.kept; ++i) ASSERT_EQ(p[i], Byte(i + 1)) << i;
    freeDynArray(a);
  }
}

TEST(DynArray, ResizeFailureLeavesRecordUnchanged) {
  SDynArray a;
  ASSERT_TRUE(allocDynArray(a, 4, 2));
  fillCounting(a);
  void* p = a.ptr;
  // Here a count of 0 fails and the old buffer stays, the opposite of allocDynArray with 0.
  EXPECT_FALSE(resizeDynArray(a, 4, 0));
  EXPECT_EQ(a.ptr, p);
  EXPECT_EQ(bytesOf(a), (std::vector<Byte>{1, 2, 3, 4, 5, 6, 7, 8}));
  freeDynArray(a);
}

TEST(DynArray, MoveCopyAndDetach) {
  SDynArray src, dst;
  ASSERT_TRUE(allocDynArray(src, 1, 4));
  fillCounting(src);

  SDynArray copy;
  ASSERT_TRUE(copyDynArray(copy, src));
  EXPECT_NE(copy.ptr, src.ptr);
  EXPECT_EQ(bytesOf(copy), bytesOf(src));

  void* p = src.ptr;
  // The block itself changes hands, so src ends up empty and needs no free.
  ASSERT_TRUE(moveDynArray(dst, src));
  EXPECT_EQ(dst.ptr, p);
  EXPECT_EQ(src.ptr, nullptr);
  EXPECT_EQ(src.num, 0);

  // Into a record with a buffer from a source without one: false, nothing changes.
  SDynArray empty;
  EXPECT_FALSE(copyDynArray(dst, empty));
  EXPECT_EQ(dst.ptr, p);
  EXPECT_EQ(dst.num, 4);
  // Both records own a block at this point. The move is refused, so dst still holds p for the
  // detach below.
  EXPECT_FALSE(moveDynArray(dst, copy));
  EXPECT_NE(copy.ptr, nullptr);

  EXPECT_TRUE(fillDynArray(copy, 0xAB));
  EXPECT_EQ(bytesOf(copy), (std::vector<Byte>(4, 0xAB)));
  EXPECT_FALSE(fillDynArray(empty, 0));

  // Detaching passes ownership to the caller, who releases the block with std::free.
  void* block = detachDynArray(dst);
  EXPECT_EQ(block, p);
  EXPECT_EQ(dst.ptr, nullptr);
  std::free(block);
  freeDynArray(copy);
}

TEST(DynArray2D, AllocSetAllAndReuse) {
  SDynArray2D a;
  ASSERT_TRUE(allocDynArray2D(a, 4, 3, 2));
  EXPECT_EQ(a.num, 6);
  EXPECT_EQ(dynArray2DBytes(a), 24u);
  const float v = 1.5f;
  // The value arrives as a bare pointer, so v has to be as wide as the element size, 4 bytes here.
  ASSERT_TRUE(setAllDynArray2D(a, &v));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<float*>(a.ptr)[i], 1.5f);
  void* p = a.ptr;
  EXPECT_TRUE(allocDynArray2D(a, 4, 3, 2));
  EXPECT_EQ(a.ptr, p);
  ASSERT_TRUE(allocDynArray2D(a, 4, 2, 5));
  EXPECT_EQ(a.size, (sSize{2, 5}));
  EXPECT_EQ(a.num, 10);
  EXPECT_TRUE(fillDynArray2D(a, 0));
  freeDynArray2D(a);
  EXPECT_EQ(a.num, 0);
  EXPECT_EQ(a.elmsz, 0);
  EXPECT_EQ(a.size, (sSize{0, 0}));
  EXPECT_FALSE(setAllDynArray2D(a, &v));
}

TEST(DynPos, AllocAndMove) {
  SDynPos a, b;
  ASSERT_TRUE(allocDynPos(a, 3));
  a.ptr[2] = {7, -7};
  ASSERT_TRUE(allocDynPos(a, 5));  // grows, keeping the points
  EXPECT_EQ(a.ptr[2], (TPoint{7, -7}));
  ASSERT_TRUE(moveDynPos(b, a));
  EXPECT_FALSE(isDynPosValid(a));
  EXPECT_EQ(b.num, 5);
  EXPECT_FALSE(allocDynPos(b, 0));
  freeDynPos(b);
}

}  // namespace
}  // namespace vg
