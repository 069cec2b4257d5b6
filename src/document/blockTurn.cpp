#include "document/blockTurn.h"

#include <algorithm>
#include <cstddef>

namespace vg {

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
    for (Integer y = 0; y < b.h; ++y) {
      Cardinal* row = out + y * stride;
      const Integer dy = b.y + y;
      // A destination row is a source column: clockwise dst (x, y) = src (y, h - 1 - x),
      // read upwards; else dst (x, y) = src (w - 1 - y, x), read downwards. It is taken a
      // source block at a time, stepping a block row of memory a pixel.
      const Integer sx = right ? dy : w - 1 - dy;
      for (Integer x = 0; x < b.w;) {
        const Integer sy = right ? h - 1 - (b.x + x) : b.x + x;
        const SBlockPack* s = src.seekBlockBP(sx / e, sy / e);
        const Integer n = std::min(b.w - x, right ? sy % e + 1 : e - sy % e);
        if (!s->commit) {
          std::fill_n(row + x, n, s->bgCol.word());
        } else {
          const std::ptrdiff_t step = right ? -std::ptrdiff_t(s->size.x) : s->size.x;
          const Cardinal* p =
              static_cast<const Cardinal*>(s->vAddr) + (sy % e) * s->size.x + (sx % e);
          for (Integer i = 0; i < n; ++i, p += step) row[x + i] = *p;
        }
        x += n;
      }
    }
  }
  return true;
}

}  // namespace vg
