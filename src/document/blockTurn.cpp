#include "document/blockTurn.h"

#include <algorithm>
#include <cstddef>

#include "core/mirrorRows.h"
#include "core/turnPixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg {

namespace {

// The pixels of the destination box b of the source grid turned as an image of w x h (dst is
// h x w; only the block grid is read, so a reduced level of any width on it turns alike),
// written at out with rows stride apart. A destination row is a source column: clockwise
// dst (x, y) = src (y, h - 1 - x), read upwards; else dst (x, y) = src (w - 1 - y, x), read
// downwards. The box is taken in rectangles that each read one source block (runs of rows that
// read one source block column, split where the source rows cross a block edge), transposed a
// tile at a time.
void turnBox(const TurnSourceGrid& src, Integer w, Integer h, const sBox& b, bool right,
             Cardinal* out, Integer stride) {
  const Integer e = src.edge(), m = e - 1, sh = src.shift();
  for (Integer y = 0; y < b.h;) {
    const Integer sx = right ? b.y + y : w - 1 - (b.y + y);
    const Integer ny = std::min(b.h - y, right ? e - (sx & m) : (sx & m) + 1);
    for (Integer x = 0; x < b.w;) {
      const Integer sy = right ? h - 1 - (b.x + x) : b.x + x;
      const Integer nx = std::min(b.w - x, right ? (sy & m) + 1 : e - (sy & m));
      const TurnSourceBlock& s = src.at(sx >> sh, sy >> sh);
      Cardinal* o = out + std::ptrdiff_t(y) * stride + x;
      if (s.px == nullptr) {
        for (Integer i = 0; i < ny; ++i) std::fill_n(o + std::ptrdiff_t(i) * stride, nx, s.colour);
      } else {
        const std::ptrdiff_t row = s.row;
        const Cardinal* p = s.px + (sy & m) * row + (sx & m);
        turnPixels(o, stride, p, right ? -row : row, right ? 1 : -1, nx, ny);
      }
      x += nx;
    }
    y += ny;
  }
}

// Whether the n x rows pixels at p (rows `row` apart) are all c. A row that differs ends the
// look, so a block of varied pixels costs a row. The rows are looked at four pixels a step (the
// last four of a row overlapping the ones before): few instructions a row let the processor ask
// for many rows at once, the part being far from the cache as a rule.
bool turnPartAllOf(const Cardinal* p, std::ptrdiff_t row, Integer n, Integer rows, Cardinal c) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i want = _mm_set1_epi32(static_cast<int>(c));
    const auto differ = [&](const Cardinal* q) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), want);
    };
    for (Integer y = 0; y < rows; ++y, p += row) {
      __m128i d = differ(p + (n - 4));
      for (Integer x = 0; x + 4 < n; x += 4) d = _mm_or_si128(d, differ(p + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, _mm_setzero_si128())) != 0xFFFF) return false;
    }
    return true;
  }
#endif
  for (Integer y = 0; y < rows; ++y, p += row) {
    Cardinal differ = 0;
    for (Integer x = 0; x < n; ++x) differ |= p[x] ^ c;
    if (differ != 0) return false;
  }
  return true;
}

// Hands f each source block the destination box b of an image of w x h turned reads (one block
// column clockwise, else one block row, and up to two blocks along the other axis) with the
// part it reads: f(block, first pixel of the part or nullptr, width, rows), the pixel given
// where the block holds memory. Stops where f answers false.
template <class F>
void walkTurnParts(const TurnSourceGrid& g, Integer w, Integer h, const sBox& b, bool right,
                   F&& f) {
  const Integer e = g.edge(), sh = g.shift();
  const Integer sx0 = right ? b.y : w - (b.y + b.h), sx1 = right ? b.y + b.h : w - b.y;
  const Integer sy0 = right ? h - (b.x + b.w) : b.x, sy1 = right ? h - b.x : b.x + b.w;
  for (Integer by = sy0 >> sh; by <= (sy1 - 1) >> sh; ++by)
    for (Integer bx = sx0 >> sh; bx <= (sx1 - 1) >> sh; ++bx) {
      const TurnSourceBlock& s = g.at(bx, by);
      const Integer x0 = std::max(sx0, bx * e), x1 = std::min(sx1, (bx + 1) * e);
      const Integer y0 = std::max(sy0, by * e), y1 = std::min(sy1, (by + 1) * e);
      const Cardinal* p =
          s.px == nullptr ? nullptr : s.px + std::ptrdiff_t(y0 - by * e) * s.row + (x0 - bx * e);
      if (!f(s, p, x1 - x0, y1 - y0)) return;
    }
}

// Commits the destination block d and turns its pixels in from the grid; false when it cannot
// be committed.
bool turnBlockInto(CBlockVMTC& dst, psBlockPack d, const TurnSourceGrid& grid, Integer w, Integer h,
                   bool right) {
  if (!dst.commitBlockForOverwrite(d)) return false;
  auto* out = static_cast<Cardinal*>(d->vAddr);
  const sBox b = d->box;
  const Integer stride = d->size.x;
  // An edge block's memory past the image holds the block's colour, as a commit leaves it.
  if (b.w < stride || b.h < d->size.y)
    for (Integer i = 0; i < stride * d->size.y; ++i) out[i] = d->bgCol.word();
  turnBox(grid, w, h, b, right, out, stride);
  return true;
}

// Cell tables that grids gave back, taken again by the next ones: a canvas turn gathers a table
// for every layer and level, each as large as the last, and fresh ones would be faulted in page
// by page every time. As many are kept as one layer's turn holds at once (its levels), of up to
// 4 MiB each.
thread_local std::vector<std::vector<TurnSourceBlock>> turnGridSpares;
constexpr std::size_t kTurnGridSparesKept = 5;
constexpr std::size_t kTurnGridSpareCells = (std::size_t{4} << 20) / sizeof(TurnSourceBlock);

}  // namespace

TurnSourceGrid::~TurnSourceGrid() {
  if (FCells.capacity() != 0 && FCells.capacity() <= kTurnGridSpareCells &&
      turnGridSpares.size() < kTurnGridSparesKept)
    turnGridSpares.push_back(std::move(FCells));
}

void TurnSourceGrid::gather(const CBlockVMTC& AImage) {
  FEdge = AImage.BLOCK_UNIT;
  FShift = AImage.BLOCK_SHIFT;
  FCols = AImage.repSize.x;
  const Integer n = AImage.getBlockCount();
  if (FCells.capacity() == 0 && !turnGridSpares.empty()) {
    FCells = std::move(turnGridSpares.back());
    turnGridSpares.pop_back();
  }
  FCells.resize(std::size_t(n));
  const SBlockPack* p = AImage.getBlockBase();
  for (Integer k = 0; k < n; ++k, ++p) {
    TurnSourceBlock& c = FCells[std::size_t(k)];
    c.px = p->commit ? static_cast<const Cardinal*>(p->vAddr) : nullptr;
    c.colour = p->bgCol.word();
    c.row = p->size.x;
  }
}

bool turnBlockImage90(const CBlockVMTC& src, CBlockVMTC& dst, bool right) {
  const Integer w = src.Width(), h = src.Height();
  const Integer e = src.BLOCK_UNIT;
  if (dst.Width() != h || dst.Height() != w || dst.BLOCK_UNIT != e || e <= 0) return false;
  TurnSourceGrid grid;
  grid.gather(src);
  psBlockPack base = dst.getBlockBase();
  for (Integer k = 0; k < dst.getBlockCount(); ++k) {
    psBlockPack d = base + k;
    const sBox b = d->box;  // the destination block's pixels
    // Whether every pixel read is of one colour: an uncommitted source block's colour, or the
    // part of a committed one's memory the block reads looked at whole.
    bool uniform = true, held = false, first = true;
    Cardinal colour = 0;
    walkTurnParts(grid, w, h, b, right,
                  [&](const TurnSourceBlock& s, const Cardinal* p, Integer n, Integer rows) {
                    if (s.px == nullptr) {
                      uniform = first || s.colour == colour;
                      if (first) colour = s.colour;
                    } else {
                      if (first) colour = *p;
                      uniform = turnPartAllOf(p, s.row, n, rows, colour);
                      held = true;
                    }
                    first = false;
                    return uniform;
                  });
    // A block filled from source memory holds its colour in the memory past the image: one of
    // the image's edge whose pixels are of another colour is not of one colour (as shrinking
    // the turned block finds it).
    if (uniform && held && (b.w < d->size.x || b.h < d->size.y) && colour != d->bgCol.word())
      uniform = false;
    if (uniform)
      d->bgCol.setWord(colour);
    else if (!turnBlockInto(dst, d, grid, w, h, right))
      return false;
  }
  return true;
}

TurnedLevels::TurnedLevels(const TBlockVMTCList& AOld, bool ARight)
    : FOld(AOld), FRight(ARight), FGrids(AOld.size()) {}

bool TurnedLevels::makeLevelBlock(Integer ALevel, CBlockVMTC* ALevelImage, psBlockPack ABlock) {
  if (ALevel < 1 || std::size_t(ALevel) >= FOld.size() || FOld[0] == nullptr || ABlock->commit)
    return false;
  const CBlockVMTC& top = *FOld[0];
  const CBlockVMTC* src = FOld[std::size_t(ALevel)].get();
  // The turned side halves evenly down to this level: every reduced pixel's group turns into
  // a group of the old level above.
  const Integer w = top.Width(), h = top.Height();
  if (((FRight ? h : w) & ((Integer{1} << ALevel) - 1)) != 0) return false;
  const Integer e = ALevelImage->BLOCK_UNIT;
  if (src == nullptr || src->BLOCK_UNIT != e || src->repSize.x != ALevelImage->repSize.y ||
      src->repSize.y != ALevelImage->repSize.x)
    return false;
  // The level-0 block above it lies inside the image: no group reads padding, and the block is
  // whole at every level.
  const Integer e0 = top.BLOCK_UNIT;
  if ((e << ALevel) != e0 || ABlock->size.x != e) return false;
  if ((ABlock->bpos.x + 1) * e0 > h || (ABlock->bpos.y + 1) * e0 > w) return false;
  const Cardinal clear = ABlock->bgCol.word() & 0x00FFFFFFu;
  if (!ALevelImage->commitBlockForOverwrite(ABlock)) return true;
  auto* out = static_cast<Cardinal*>(ABlock->vAddr);
  const Integer stride = ABlock->size.x;
  // The level's pixels turn as an image of the level-0 size halved ALevel times, exact on the
  // turned side (on the other the size is not read).
  const sBox b{ABlock->bpos.x * e, ABlock->bpos.y * e, e, e};
  TurnSourceGrid& grid = FGrids[std::size_t(ALevel)];
  if (!grid.gathered()) grid.gather(*src);
  turnBox(grid, w >> ALevel, h >> ALevel, b, FRight, out, stride);
  // The block's rows lie end to end (its memory rows are its edge long).
  levelRow(out, out, e * stride, false, clear);
  return true;
}

}  // namespace vg
