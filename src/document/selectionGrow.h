// Growing and shrinking a saved selection by n pixels: a grey-level maximum (grow) or minimum
// (shrink) over the octagon of radius n, the pixels with |dx| <= n, |dy| <= n and
// |dx| + |dy| <= n + (n + 1) / 2 (for n = 1 the 3 x 3 square). Every position outside the
// working image counts as 0.
//
// Three kernels give the same bytes: the plain one slides a window down the image with a ring
// of rows, a column array per pixel and a tracked extreme across the row (about 2n comparisons
// a pixel down and n + 1 across); the fast one keeps a ring of row pairs and one row of running
// column extremes per height, takes the band of full height as one window by doubling and adds
// the offsets beyond it a pair at a time, whole rows 16 bytes at once (n = 1, the 3 x 3 square,
// in one pass with the columns held in registers); from kGrowPassesFrom on it hands over to
// the window passes (selectionGrowPasses.cpp), a fixed number of operations a pixel whatever n
// (the row window by doubling: log n).
#pragma once

#include <cstdint>

#include "core/channel.h"
#include "core/types.h"

namespace vg {

class CMaskData;

// The largest count the grow and shrink commands take.
inline constexpr Integer kMaxSelectionGrowCount = 65535;

// The octagon's half height at column offset d (|d| <= n): min(n, n + (n + 1) / 2 - |d|).
Integer octagonHeight(Integer n, Integer d);

// A row-major byte image: AWidth x AHeight bytes, row y at AData + y * AStride.
struct SGrowImage {
  Byte* data = nullptr;
  Integer width = 0;
  Integer height = 0;
  std::ptrdiff_t stride = 0;
};

// The rows of a working image of width x height bytes. The kernels ask for the rows in an
// order whose newest row only rises and hold at most n + 2 of them at once (the plain kernel and
// the passes copy each row when they ask for it): a source may keep just a ring of rows. Rows
// outside 0 .. height - 1 are never asked for.
class IGrowRows {
 public:
  virtual ~IGrowRows() = default;
  virtual const Byte* row(Integer y) = 0;
  Integer width = 0;
  Integer height = 0;
};

// ADst (same size as the source, not overlapping it) := the octagon maximum (AGrow) or minimum
// of the source. False when the working buffers cannot be had. The plain kernel assumes what
// the commands guarantee: for a grow the first and last n rows and columns of the source are 0.
bool growSelectionFast(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);
bool growSelectionPlain(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);
bool growSelectionFast(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);
bool growSelectionPlain(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);

// The same octagon as a chain of window passes over ADst (the source's rows copied in first, each
// asked once in rising order): a fixed number of operations a pixel whatever n, and buffers of a
// few rows. The fast kernel hands counts from kGrowPassesFrom on to it.
inline constexpr Integer kGrowPassesFrom = 24;
bool growSelectionPasses(IGrowRows& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);
bool growSelectionPasses(const SGrowImage& ASrc, const SGrowImage& ADst, Integer n, bool AGrow);
// The passes over the image itself (its pixels are the source).
bool growSelectionPassesInPlace(const SGrowImage& AImg, Integer n, bool AGrow);

// The selection grown (expand) or shrunk (contract) by n into ADst, placed so that it stays
// where it was on the paper; AViewPos receives ADst's view position. False for n < 1, a
// selection without an image, a working size past the image limit, a side past the largest a
// selection image can have (kMaxBlockImageSide) or memory that cannot be had. AShape is taken and
// not used: every shape is the octagon.
bool expandSelectionChannel(TChannel& ADst, const CMaskData* AMask, Integer n, Integer AShape,
                            TPoint& AViewPos);
bool contractSelectionChannel(TChannel& ADst, const CMaskData* AMask, Integer n, Integer AShape,
                              TPoint& AViewPos);

// Test and bench seam: the commands use the plain kernel (true) instead of the fast one.
void setPlainSelectionGrow(bool APlain);

}  // namespace vg
