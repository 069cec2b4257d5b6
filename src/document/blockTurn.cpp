#include "document/blockTurn.h"

#include <algorithm>
#include <cstddef>

#include "core/mirrorRows.h"
#include "core/turnPixels.h"

namespace vg {

namespace {

// The pixels of the destination box b of src turned as an image of w x h (dst is h x w; only
// the block grid of src is read, so a reduced level of any width on it turns alike), written
// at out with rows stride apart. A destination row is a source column: clockwise dst (x, y) =
// src (y, h - 1 - x), read upwards; else dst (x, y) = src (w - 1 - y, x), read downwards. The
// box is taken in rectangles that each read one source block (runs of rows that read one
// source block column, split where the source rows cross a block edge), transposed a tile at a
// time.
void turnBox(const CBlockVMTC& src, Integer w, Integer h, const sBox& b, bool right, Cardinal* out,
             Integer stride) {
  const Integer e = src.BLOCK_UNIT;
  for (Integer y = 0; y < b.h;) {
    const Integer sx = right ? b.y + y : w - 1 - (b.y + y);
    const Integer ny = std::min(b.h - y, right ? e - sx % e : sx % e + 1);
    for (Integer x = 0; x < b.w;) {
      const Integer sy = right ? h - 1 - (b.x + x) : b.x + x;
      const Integer nx = std::min(b.w - x, right ? sy % e + 1 : e - sy % e);
      const SBlockPack* s = src.seekBlockBP(sx / e, sy / e);
      Cardinal* o = out + std::ptrdiff_t(y) * stride + x;
      if (!s->commit) {
        for (Integer i = 0; i < ny; ++i)
          std::fill_n(o + std::ptrdiff_t(i) * stride, nx, s->bgCol.word());
      } else {
        const std::ptrdiff_t row = s->size.x;
        const Cardinal* p = static_cast<const Cardinal*>(s->vAddr) + (sy % e) * row + (sx % e);
        turnPixels(o, stride, p, right ? -row : row, right ? 1 : -1, nx, ny);
      }
      x += nx;
    }
    y += ny;
  }
}

}  // namespace

bool turnBlockImage90(const CBlockVMTC& src, CBlockVMTC& dst, bool right) {
  const Integer w = src.Width(), h = src.Height();
  const Integer e = src.BLOCK_UNIT;
  if (dst.Width() != h || dst.Height() != w || dst.BLOCK_UNIT != e || e <= 0) return false;
  psBlockPack base = dst.getBlockBase();
  for (Integer k = 0; k < dst.getBlockCount(); ++k) {
    psBlockPack d = base + k;
    const sBox b = d->box;  // the destination block's pixels
    // The source rectangle the block reads: one block column (clockwise) or row wide, and up
    // to two blocks along the other axis.
    const Integer sx0 = right ? b.y : w - (b.y + b.h), sx1 = right ? b.y + b.h : w - b.y;
    const Integer sy0 = right ? h - (b.x + b.w) : b.x, sy1 = right ? h - b.x : b.x + b.w;
    bool uniform = true;
    Cardinal colour = 0;
    bool first = true;
    for (Integer by = sy0 / e; by <= (sy1 - 1) / e && uniform; ++by)
      for (Integer bx = sx0 / e; bx <= (sx1 - 1) / e && uniform; ++bx) {
        const SBlockPack* s = src.seekBlockBP(bx, by);
        if (s->commit) {
          uniform = false;
        } else if (first) {
          colour = s->bgCol.word();
          first = false;
        } else if (s->bgCol.word() != colour) {
          uniform = false;
        }
      }
    if (uniform) {
      d->bgCol.setWord(colour);
      continue;
    }
    if (!dst.commitBlockForOverwrite(d)) return false;
    auto* out = static_cast<Cardinal*>(d->vAddr);
    const Integer stride = d->size.x;
    // An edge block's memory past the image holds the block's colour, as a commit leaves it.
    if (b.w < stride || b.h < d->size.y)
      for (Integer i = 0; i < stride * d->size.y; ++i) out[i] = d->bgCol.word();
    turnBox(src, w, h, b, right, out, stride);
    // A block that came out of one colour is given back while it is still in the cache.
    const sRect one{b.x, b.y, b.x + 1, b.y + 1};
    dst.shrinkMemory(&one, false);
  }
  return true;
}

TurnedLevels::TurnedLevels(const TBlockVMTCList& AOld, bool ARight) : FOld(AOld), FRight(ARight) {}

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
  turnBox(*src, w >> ALevel, h >> ALevel, b, FRight, out, stride);
  for (Integer y = 0; y < e; ++y) {
    Cardinal* row = out + std::ptrdiff_t(y) * stride;
    levelRow(row, row, e, false, clear);
  }
  return true;
}

}  // namespace vg
