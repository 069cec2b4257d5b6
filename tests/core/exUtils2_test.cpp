/*
 * Drives a fixed-capacity stack, a ring of values with undo and redo, and a byte image that copies
 * rectangles out of and into a channel. The stack and ring tests mostly run tables of steps
 * against one object, so each row depends on the state left by the rows before it. After a step
 * they compare the returned flag with the object's public counters, which catches an operation
 * that answers correctly but leaves its bookkeeping wrong. The image tests give each pixel a value
 * derived from its position, so a shifted copy shows up as a wrong number.
 */
#include "core/exUtils2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/channel.h"

namespace vg {
namespace {

// ---- CDynStack ----

TEST(DynStack, SequenceOfCapacityTwo) {
  CDynStack s(4, 2);
  ASSERT_TRUE(s.isOk());
  EXPECT_TRUE(s.isEmpty());

  struct Step {
    char op;        // '+' push, '-' pop, '<' unshift
    // For '+' this is the input. For the other two operations it is compared with the output when
    // ok is true.
    Integer value;  // pushed, or expected out
    bool ok;
    Integer count;
    bool overflow;
  };
  // clang-format off
  const Step steps[] = {
      {'+', 10, true, 1, false},
      {'+', 20, true, 2, false},
      {'+', 30, false, 2, true},  // full: lost, overflow raised
      {'<', 10, true, 1, true},   // the first element pushed comes out of the bottom
      {'+', 40, true, 2, true},   // overflow stays until resetStack
      {'-', 40, true, 1, true},
      {'-', 20, true, 0, true},   // 20 had moved down to the bottom
      {'-', 0, false, 0, true},
      {'<', 0, false, 0, true},
  };
  // clang-format on
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& st = steps[i];
    SCOPED_TRACE(i);
    // No step expects -1, so a pop or unshift that answers true without writing its output is
    // caught.
    Integer v = st.value, out = -1;
    bool ok = st.op == '+' ? s.push(&v) : st.op == '-' ? s.pop(&out) : s.unshift(&out);
    EXPECT_EQ(ok, st.ok);
    if (st.op != '+' && st.ok) {
      EXPECT_EQ(out, st.value);
    }
    EXPECT_EQ(s.count, st.count);
    EXPECT_EQ(s.overflow, st.overflow);
    // dataTop points just past the last element: with two 4-byte elements it is 8 bytes after the
    // start, and when empty it equals the start.
    EXPECT_EQ(s.dataTop, static_cast<PByte>(s.dataAry.ptr) + s.count * 4);
  }
  EXPECT_TRUE(s.resetStack());
  EXPECT_FALSE(s.overflow);
}

TEST(DynStack, WithoutStorageRefusesPushes) {
  CDynStack s(4, 0);
  EXPECT_FALSE(s.isOk());
  EXPECT_FALSE(s.resetStack());
  Integer v = 1;
  // With no room at all, the first push already counts as an overflow.
  EXPECT_FALSE(s.push(&v));
  EXPECT_TRUE(s.overflow);
}

// ---- CRingBuf ----

struct RingStep {
  char op;  // a add, s set, d del, n next, l last, r restart
  Cardinal value;
  bool ok;
  // Expected counts after the step. back includes the top entry itself, while fore counts the
  // entries that next can still reach.
  Integer back, fore;
  Cardinal top;  // checked when back > 0
};

// Applies the steps in order to the caller's ring, which keeps its final state. An op letter
// missing from the switch leaves ok false, so such a row fails if it expects true.
void runRing(CRingBufDWORD& r, const std::vector<RingStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const RingStep& st = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i << " '" << st.op << "'");
    bool ok = false;
    // clang-format off
    switch (st.op) {
      case 'a': ok = r.addValue(st.value); break;
      case 's': ok = r.setValue(st.value); break;
      case 'd': ok = r.delValue(); break;
      case 'n': ok = r.next(); break;
      case 'l': ok = r.last(); break;
      case 'r': ok = r.restart(); break;
    }
    // clang-format on
    EXPECT_EQ(ok, st.ok);
    EXPECT_EQ(r.backCnt, st.back);
    EXPECT_EQ(r.foreCnt, st.fore);
    // With a back count of 0 there is no current entry, so the top column of such rows is just a
    // filler.
    if (st.back > 0) {
      EXPECT_EQ(r.getTopValue(), st.top);
    }
  }
}

TEST(RingBuf, UndoRedoSequence) {
  // Room for three entries up to and including the top, plus two forward ones. That is why the
  // fourth add leaves the back count at 3.
  CRingBufDWORD r(3, 2);
  ASSERT_TRUE(r.isValid());
  runRing(r, {
                 {'a', 1, true, 1, 0, 1},
                 {'a', 2, true, 2, 0, 2},
                 {'a', 3, true, 3, 0, 3},
                 {'a', 4, true, 3, 0, 4},  // the oldest entry is given up
                 {'a', 5, true, 3, 0, 5},
                 {'l', 0, true, 2, 1, 4},
                 {'l', 0, true, 1, 2, 3},
                 {'n', 0, true, 2, 1, 4},  // redo reaches the entry again
                 {'l', 0, true, 1, 2, 3},
                 {'a', 9, true, 2, 0, 9},  // a new entry drops both forward entries
                 {'n', 0, false, 2, 0, 9},
                 {'l', 0, true, 1, 1, 3},
                 {'l', 0, true, 0, 2, 0},
                 {'l', 0, false, 0, 2, 0},
                 {'n', 0, true, 1, 1, 3},
                 {'d', 0, true, 0, 0, 0},  // delete clears the forward entries
                 {'d', 0, false, 0, 0, 0},
             });
}

TEST(RingBuf, WrapsAroundManyTimes) {
  CRingBufDWORD r(2, 1);  // three slots
  // A hundred adds pass through three slots, so storage is reused more than thirty times before
  // the neighbours of the top are read.
  for (Cardinal v = 1; v <= 100; ++v) ASSERT_TRUE(r.addValue(v));
  Cardinal got = 0;
  EXPECT_EQ(r.getTopValue(), 100u);
  ASSERT_TRUE(r.getValue(-1, got));
  EXPECT_EQ(got, 99u);
  ASSERT_TRUE(r.last());
  // Stepping back made 99 the top, so 100 is now one position forward, at index 1.
  ASSERT_TRUE(r.getValue(1, got));
  EXPECT_EQ(got, 100u);
}

TEST(RingBuf, SetValueOnEmptyRingMakesTopCount) {
  CRingBufDWORD r(3, 2);
  runRing(r, {
                 {'s', 7, true, 1, 0, 7},
                 {'s', 8, true, 1, 0, 8},  // overwrites the top
                 {'a', 9, true, 2, 0, 9},
                 {'r', 0, true, 0, 0, 0},
             });
  // A default-constructed ring has no buffer: changes are refused and the top reads as 0.
  CRingBufDWORD none;
  EXPECT_FALSE(none.isValid());
  EXPECT_FALSE(none.setValue(1));
  EXPECT_FALSE(none.addValue(1));
  EXPECT_FALSE(none.restart());
  EXPECT_EQ(none.getTopValue(), 0u);
}

TEST(RingBuf, GetValueRangeAndNoMovement) {
  CRingBufDWORD r(5, 3);
  for (Cardinal v : {10u, 20u, 30u, 40u}) r.addValue(v);
  r.last();  // top 30, back 3, fore 1
  struct Case {
    Integer idx;
    bool ok;
    Cardinal value;
  };
  const Case cases[] = {
      {0, true, 30},  {-1, true, 20},
      {-2, true, 10}, {-3, false, 0},  // -backCnt is refused: the oldest entry is -(backCnt - 1)
      {1, true, 40},  {2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    Cardinal v = 0;
    EXPECT_EQ(r.getValue(c.idx, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    // Reading by index must not move the top, so the counters are checked after accepted and
    // refused lookups alike.
    EXPECT_EQ(r.backCnt, 3);
    EXPECT_EQ(r.foreCnt, 1);
    EXPECT_EQ(r.getTopValue(), 30u);
  }
}

TEST(RingBuf, AllocRefusesImpossibleShapes) {
  CRingBuf r(4);
  EXPECT_FALSE(r.alloc(4, 0, 2));
  EXPECT_FALSE(r.alloc(0, 3, 2));
  EXPECT_FALSE(r.alloc(4, 1, -1));  // fewer slots than entries
  EXPECT_FALSE(r.isValid());
  EXPECT_TRUE(r.alloc(4, 1, 0));
  // bufLen counts bytes, not slots: 4 bytes times (1 + 0) slots.
  EXPECT_EQ(r.bufLen, 4u);
}

// Lists the ring from oldest to newest by index relative to the top. With a back count of 5 and a
// fore count of 2 the index runs from -4 to 2, which gives seven values.
std::vector<Cardinal> entries(const CRingBufDWORD& r) {
  std::vector<Cardinal> out;
  for (Integer i = -(r.backCnt - 1); i <= r.foreCnt; ++i) {
    Cardinal v = 0;
    EXPECT_TRUE(r.getValue(i, v)) << i;
    out.push_back(v);
  }
  return out;
}

TEST(RingBuf, ReallocKeepsEntriesAroundTop) {
  struct Case {
    // The requested back and forward limits. The second pair, back and fore, holds the counts
    // expected afterwards.
    Integer bk, fr;
    bool ok;
    std::vector<Cardinal> kept;
    Integer back, fore;
  };
  // The ring holds 2 3 4 5 6 | 7 8: top 6, two forward entries.
  // clang-format off
  const Case cases[] = {
      {5, 3, true, {2, 3, 4, 5, 6, 7, 8}, 5, 2},  // same shape: unchanged
      {8, 4, true, {2, 3, 4, 5, 6, 7, 8}, 5, 2},
      {2, 2, true, {5, 6, 7, 8}, 2, 2},  // only the newest entries behind the top
      {3, 1, true, {4, 5, 6, 7}, 3, 1},
      {1, 0, true, {6}, 1, 0},
      {0, 2, false, {2, 3, 4, 5, 6, 7, 8}, 5, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bk << "," << c.fr);
    // The ring starts with a back limit of 7 because all seven adds happen before any step back.
    // With a limit of 5, the values 2 and 3 would already be lost. The two steps back then leave 5
    // behind and 2 ahead, which fits the (5, 3) shape.
    CRingBufDWORD t(7, 3);
    for (Cardinal v = 2; v <= 8; ++v) t.addValue(v);
    t.last();
    t.last();
    ASSERT_TRUE(t.realloc(5, 3));  // all seven fit: the starting state of every case
    ASSERT_EQ(entries(t), (std::vector<Cardinal>{2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(t.backCnt, 5);

    // When entries don't fit, those nearest the top win on both sides. For (3, 1) the back part
    // keeps 4 5 6 and the forward part keeps 7, dropping 8. The refused (0, 2) leaves everything
    // as it was.
    EXPECT_EQ(t.realloc(c.bk, c.fr), c.ok);
    EXPECT_EQ(t.backCnt, c.back);
    EXPECT_EQ(t.foreCnt, c.fore);
    EXPECT_EQ(entries(t), c.kept);
    EXPECT_EQ(t.getTopValue(), 6u);
    if (c.ok) {
      // The new ring keeps working: stepping and adding past its end wrap correctly.
      for (Cardinal v = 100; v < 110; ++v) ASSERT_TRUE(t.addValue(v));
      EXPECT_EQ(t.getTopValue(), 109u);
      EXPECT_EQ(t.backCnt, c.bk);
    }
  }
}

TEST(RingBuf, ReallocRefusesForwardEntriesWithoutTop) {
  CRingBufDWORD r(3, 2);
  r.addValue(1);
  r.addValue(2);
  r.last();
  r.last();  // back 0, fore 2
  // Entries are kept relative to the top, and here both lie ahead with none current. The call is
  // refused and the old limits stay.
  EXPECT_FALSE(r.realloc(2, 2));
  EXPECT_EQ(r.backMax, 3);
  CRingBuf none(4);
  EXPECT_TRUE(none.realloc(2, 1));  // an empty ring of a known element size gets a buffer
  EXPECT_TRUE(none.isValid());
}

// ---- SByteImage ----

TEST(ByteImage, CaptureClipsTheBox) {
  TChannel ch(4, 3);
  // Tens give the row and units the column, so 13 can have come from nowhere but (3, 1).
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x) *ch.at(x, y) = Byte(10 * y + x);
  SByteImage b;
  // The box spans columns 2 to 6 and rows -1 to 1. The channel has columns 0 to 3 and rows 0 to 2,
  // so columns 2 to 3 and rows 0 to 1 remain. The call writes this clipped 2 x 2 box back to the
  // caller.
  sBox box{2, -1, 5, 3};
  ASSERT_TRUE(captureByteImage(b, ch, box));
  EXPECT_EQ(box, (sBox{2, 0, 2, 2}));
  ASSERT_EQ(byteImageSize(b), 4);
  // Image coordinates count from the clipped corner, so (0, 0) is channel pixel (2, 0).
  EXPECT_EQ(*byteImageSeek(b, 0, 0), 2);
  EXPECT_EQ(*byteImageSeek(b, 1, 0), 3);
  EXPECT_EQ(*byteImageSeek(b, 0, 1), 12);
  EXPECT_EQ(*byteImageSeek(b, 1, 1), 13);
  // Column 5 lies past the channel's width of 4, so nothing is left to capture.
  sBox outside{5, 0, 2, 2};
  EXPECT_FALSE(captureByteImage(b, ch, outside));
  freeByteImage(b);
}

TEST(ByteImage, RestoreHalfOutsideWritesOnlyTheOverlap) {
  TChannel ch(4, 3);
  ch.PixelFill(0);
  SByteImage b;
  ASSERT_TRUE(allocByteImage(b, 3, 2));
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) *byteImageSeek(b, x, y) = Byte(100 + 10 * y + x);
  // The box supplies just the position: its width and height are 0, yet the image's own 3 x 2
  // extent is written.
  ASSERT_TRUE(restoreByteImage(b, ch, sBox{-1, 2, 0, 0}));
  // Buffer column 0 and row 1 fall outside; (1,0)->(0,2), (2,0)->(1,2).
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x) {
      // The zeros from PixelFill must survive outside the overlap, so all twelve pixels are
      // checked.
      const Byte want = (y == 2 && x == 0) ? 101 : (y == 2 && x == 1) ? 102 : 0;
      EXPECT_EQ(*ch.at(x, y), want) << x << "," << y;
    }
  // Column 4 is the first one outside, so there is no overlap and the call answers false.
  EXPECT_FALSE(restoreByteImage(b, ch, sBox{4, 0, 0, 0}));
  SByteImage empty;
  EXPECT_FALSE(restoreByteImage(empty, ch, sBox{}));
  freeByteImage(b);
}

TEST(ByteImage, AllocAttachDetach) {
  SByteImage b;
  ASSERT_TRUE(allocByteImage(b, 3, 2));
  PByte p = b.data;
  EXPECT_TRUE(allocByteImage(b, 3, 2));
  EXPECT_EQ(b.data, p);
  // A zero width is refused and also leaves the image at size 0, so the attach below starts from
  // an empty record.
  EXPECT_FALSE(allocByteImage(b, 0, 2));
  EXPECT_EQ(byteImageSize(b), 0);
  auto* block = static_cast<PByte>(std::malloc(6));
  // The image takes over the caller's block, whose 6 bytes must match 2 x 3. Detaching returns the
  // same address, and freeing it is the caller's job again.
  attachByteImage(b, sSize{2, 3}, block);
  EXPECT_EQ(byteImageSize(b), 6);
  EXPECT_EQ(detachByteImage(b), block);
  EXPECT_FALSE(isByteImageValid(b));
  std::free(block);
}

}  // namespace
}  // namespace vg
