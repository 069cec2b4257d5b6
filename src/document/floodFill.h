// The flood fill engine behind the current bucket fill and magic wand: finds the 4-connected
// area of colours within a tolerance of a seed pixel and writes it as coverage (255) into an
// 8-bit channel, optionally limited to a selection, and optionally shades the unfilled pixels
// along the area's edge with ramps chosen by the edge's local shape.
//
// Colour test: a 32-bit source pixel (b, g, r, a) matches when |a - A|, |r * a / 255 - R|,
// |g * a / 255 - G| and |b * a / 255 - B| are all within the tolerance, where the candidate's
// channels are premultiplied with integer division and the seed's (B, G, R, A) with a
// truncated double product c * (A / 255.0) (the two differ by one for twelve channel and alpha
// pairs, so at tolerance 0 such a seed colour does not match its own copies). An 8-bit source
// matches when |v - seed| is within the tolerance. The seed pixel itself is always filled.
//
// Two kernels give the same coverage: the fast one walks a padded state array with row
// pointers, a per-alpha interval table and eight-byte skips, and shades the column pass row by
// row with per-column run states; the plain one (floodFillPlain) follows the definition pixel
// by pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/channel.h"
#include "core/types.h"

namespace vg {

class TMTC;
class CBlockVCH;

// The edge shapes of the anti-alias pass; bit n of a TFillStates set is value n.
enum TFillState : Word {
  stToLeft,
  stToRight,
  stToUp,
  stToDown,
  stConvexX,
  stConvexY,
  stDentX,
  stDentY,
  stSinglarX,
  stSinglarY
};
using TFillStates = Word;
// Adds s to the set; states above 15 are ignored.
constexpr TFillStates includeFillState(TFillStates set, Integer s) {
  return s >= 0 && s <= 15 ? TFillStates(set | (1u << s)) : set;
}

#pragma pack(push, 1)
// One filled span of row y (startX..endX inclusive), or one edge run of the anti-alias pass
// (for the column pass startX and endX are its first and last row and y is its column).
struct SFloodFillRange {
  Integer startX = 0;
  Integer endX = 0;
  Integer y = 0;
  TFillStates state = 0;
};
#pragma pack(pop)
static_assert(sizeof(SFloodFillRange) == 14);

// A first-in first-out queue of ranges in one array that doubles when full, so no pending
// range is ever lost or written past the array.
class CFloodFillRangeQueue {
 public:
  explicit CFloodFillRangeQueue(Cardinal capacity = 1000);
  void Enqueue(const SFloodFillRange& r);
  // The oldest range, removed; only called when Size() > 0.
  SFloodFillRange Dequeue();
  const SFloodFillRange& first() const { return FArray[FHead]; }
  Cardinal Size() const { return FSize; }
  Cardinal Length() const { return Cardinal(FArray.size()); }
  // The most ranges held at once.
  Cardinal Peak() const { return FPeak; }
  bool empty() const { return FSize == 0; }

 private:
  std::vector<SFloodFillRange> FArray;
  Cardinal FSize = 0;
  Cardinal FHead = 0;
  Cardinal FPeak = 0;
};

// Everything a fill reads besides the seed; shared by the filler classes and the plain kernel.
struct SFloodFillSetup {
  const TMTC* image = nullptr;           // the 32-bit source, or
  const TChannel* channel = nullptr;     // the 8-bit source (a layer mask) when there is no image
  TChannel* coverage = nullptr;          // receives 255 per filled pixel; cleared by the caller
  TPoint coverageOffset;                 // source (x, y) is coverage (x + ox, y + oy)
  const CBlockVCH* selection = nullptr;  // limits the fill when set (0 bytes are skipped)
  TPoint selectionOffset;  // source (x, y) is selection (x + sx, y + sy); 0 outside it
  sRect view;              // half-open; with a selection the fill stays inside it
  Byte tolerance = 0;
  bool antiAlias = false;
};

// The pixels a fill may touch, inclusive on all four sides, inside the source: the whole
// source, or with a selection its bounding rectangle (right and bottom one past its last
// selected pixel) moved into source coordinates and clipped to the view. False when the
// setup has no usable source or the range is empty.
bool floodFillRange(const SFloodFillSetup& s, sRect& range);

// The checks every fill makes before it touches anything: a usable source, a seed inside it
// and inside the fill range, and a coverage channel that holds the whole source at its offset.
bool floodFillAcceptable(const SFloodFillSetup& s, TPoint seed, sRect& range);

// The plain kernel: the definition followed pixel by pixel (a span queue that grows, the
// per-pixel premultiplied test, neighbours read through their clamped indices, the column
// pass column by column). False, with nothing written, when floodFillAcceptable refuses.
bool floodFillPlain(const SFloodFillSetup& s, TPoint seed);
// The fast kernel with the same result.
bool floodFillFast(const SFloodFillSetup& s, TPoint seed);

// Writes the ramp of one closed edge run of n pixels (n >= 1) of shape st (not a one-pixel
// state) to first, first + step, ...: single-precision ramps of step 255 / n (convex and dent:
// 255 / (n div 2)) floored and clamped to 0..255; a dent keeps each byte's larger value.
void shadeFloodRun(TFillState st, Integer n, Byte* first, std::ptrdiff_t step);

class CAbstractFloodFiller {
 public:
  virtual ~CAbstractFloodFiller() = default;
  CAbstractFloodFiller(const CAbstractFloodFiller&) = delete;
  CAbstractFloodFiller& operator=(const CAbstractFloodFiller&) = delete;

  // Fills from the seed (source coordinates). False, with nothing written, when the seed lies
  // outside the source or the fill range, or the coverage channel cannot hold the source at
  // its offset.
  virtual bool FloodFill(TPoint seed) = 0;
  Word getVersion() const { return version; }

  bool FIsAntiAlias = false;

 protected:
  CAbstractFloodFiller() = default;
  SFloodFillSetup setup() const;

  Word version = 0;
  const TMTC* FImageTC = nullptr;
  const TChannel* FTC = nullptr;
  TChannel* FMaskCH = nullptr;
  const CBlockVCH* FSelection = nullptr;
  TPoint FLyrViewPos;
  TPoint FMskViewPos;
  sRect FView;
  Byte FTolerance = 0;
};

class CQLFloodFiller : public CAbstractFloodFiller {
 public:
  // One of image and channel is nil. The view rectangle is not used without a selection.
  CQLFloodFiller(const TMTC* image, const TChannel* channel, TChannel* coverage,
                 TPoint coverageOffset, const sRect& view, Byte tolerance);
  bool FloodFill(TPoint seed) override;
};

class CQLFloodFillerWithMask : public CQLFloodFiller {
 public:
  CQLFloodFillerWithMask(const TMTC* image, const TChannel* channel, TChannel* coverage,
                         TPoint coverageOffset, TPoint selectionOffset, const sRect& view,
                         Byte tolerance, const CBlockVCH* selection);
};

// The most spans the last fast fill of this thread held pending at once (a test seam).
Cardinal lastFloodFillPeakSpans();

// Test and bench seam: the fillers use the plain kernel (true) instead of the fast one.
void setPlainFloodFill(bool APlain);

}  // namespace vg
