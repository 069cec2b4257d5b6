#include "layers/visibleBounds.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "core/exUtils.h"
#include "core/vtc.h"

namespace vg {

bool visibleBoundsPlain(const CBlockVMTC* img, TRect search, psRect out) {
  if (!clipRectToSize(search, img->imageSize)) return false;
  const Integer e = img->BLOCK_UNIT;
  bool found = false;
  TRect f;
  auto add = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
    if (!found) {
      f = {x0, y0, x1, y1};
      found = true;
    } else {
      f.x0 = std::min(f.x0, x0);
      f.y0 = std::min(f.y0, y0);
      f.x1 = std::max(f.x1, x1);
      f.y1 = std::max(f.y1, y1);
    }
  };
  for (Integer by = search.y0 / e; by <= (search.y1 - 1) / e; ++by) {
    for (Integer bx = search.x0 / e; bx <= (search.x1 - 1) / e; ++bx) {
      const SBlockPack* p = img->seekBlockBP(bx, by);
      if (p == nullptr) continue;
      TRect c = boxToRect(p->box);
      if (!intersectRect(c, search)) continue;
      if (!p->commit) {
        if (p->bgCol.a != 0) add(c.x0, c.y0, c.x1, c.y1);
        continue;
      }
      const sBGRA* px = static_cast<const sBGRA*>(p->vAddr);
      const Integer stride = p->size.x;
      for (Integer y = c.y0; y < c.y1; ++y) {
        const sBGRA* row = px + std::ptrdiff_t(y - p->box.y) * stride - p->box.x;
        for (Integer x = c.x0; x < c.x1; ++x)
          if (row[x].a != 0) add(x, y, x + 1, y + 1);
      }
    }
  }
  if (found) *out = f;
  return found;
}

namespace {

// Row y of a committed block as image-indexed words (row[x] for x inside the block's box).
const Cardinal* blockRow(const SBlockPack* p, Integer y) {
  return static_cast<const Cardinal*>(p->vAddr) + std::ptrdiff_t(y - p->box.y) * p->size.x -
         p->box.x;
}

// Whether any pixel of row[x0 .. x1) has alpha: the alphas ORed together.
bool anyAlpha(const Cardinal* row, Integer x0, Integer x1) {
  Cardinal acc = 0;
  for (Integer x = x0; x < x1; ++x) acc |= row[x];
  return (acc >> 24) != 0;
}

// The visible part of one block inside the rows and columns of lim, as the walks below see it.
struct BoundsGrid {
  const CBlockVMTC* img;
  TRect search;
  Integer e, bx0, by0, bx1, by1;
  // The block's rectangle clipped to the search and to lim; false when nothing is left.
  const SBlockPack* piece(Integer bx, Integer by, const TRect& lim, TRect& c) const {
    const SBlockPack* p = img->seekBlockBP(bx, by);
    if (p == nullptr) return nullptr;
    c = boxToRect(p->box);
    if (!intersectRect(c, search) || !intersectRect(c, lim)) return nullptr;
    return p;
  }
};

constexpr Integer kNone = std::numeric_limits<Integer>::max();

// The first visible row from the top, or from the bottom with fromBottom (rows negated
// inside the walk so that one comparison serves both); kNone when there is none.
Integer edgeRow(const BoundsGrid& g, bool fromBottom) {
  const TRect all = g.search;
  for (Integer k = 0; k <= g.by1 - g.by0; ++k) {
    const Integer by = fromBottom ? g.by1 - k : g.by0 + k;
    Integer best = kNone;  // top: the smallest row; bottom: the largest, negated
    for (Integer bx = g.bx0; bx <= g.bx1; ++bx) {
      TRect c;
      const SBlockPack* p = g.piece(bx, by, all, c);
      if (p == nullptr) continue;
      if (!p->commit) {
        if (p->bgCol.a != 0) best = std::min(best, fromBottom ? -(c.y1 - 1) : c.y0);
        continue;
      }
      for (Integer i = 0; i < c.y1 - c.y0; ++i) {
        const Integer y = fromBottom ? c.y1 - 1 - i : c.y0 + i;
        if ((fromBottom ? -y : y) >= best) break;
        if (anyAlpha(blockRow(p, y), c.x0, c.x1)) {
          best = fromBottom ? -y : y;
          break;
        }
      }
    }
    if (best != kNone) return fromBottom ? -best : best;
  }
  return kNone;
}

// The first visible column from the left (fromRight false) or the right within the rows of
// lim, returned as for edgeRow (the right side negated inside the walk).
Integer edgeColumn(const BoundsGrid& g, const TRect& lim, bool fromRight) {
  for (Integer k = 0; k <= g.bx1 - g.bx0; ++k) {
    const Integer bx = fromRight ? g.bx1 - k : g.bx0 + k;
    Integer best = kNone;
    for (Integer by = lim.y0 / g.e; by <= (lim.y1 - 1) / g.e; ++by) {
      TRect c;
      const SBlockPack* p = g.piece(bx, by, lim, c);
      if (p == nullptr) continue;
      if (!p->commit) {
        if (p->bgCol.a != 0) best = std::min(best, fromRight ? -(c.x1 - 1) : c.x0);
        continue;
      }
      for (Integer y = c.y0; y < c.y1; ++y) {
        const Cardinal* row = blockRow(p, y);
        if (fromRight) {
          for (Integer x = c.x1 - 1; x >= c.x0 && -x < best; --x)
            if ((row[x] >> 24) != 0) {
              best = -x;
              break;
            }
        } else {
          for (Integer x = c.x0; x < c.x1 && x < best; ++x)
            if ((row[x] >> 24) != 0) {
              best = x;
              break;
            }
        }
      }
    }
    if (best != kNone) return fromRight ? -best : best;
  }
  return kNone;
}

}  // namespace

bool visibleBoundsFast(const CBlockVMTC* img, TRect search, psRect out) {
  if (!clipRectToSize(search, img->imageSize)) return false;
  const Integer e = img->BLOCK_UNIT;
  const BoundsGrid g{
      img, search, e, search.x0 / e, search.y0 / e, (search.x1 - 1) / e, (search.y1 - 1) / e};
  const Integer top = edgeRow(g, false);
  if (top == kNone) return false;
  const Integer bottom = edgeRow(g, true);
  const TRect rows{search.x0, top, search.x1, bottom + 1};
  const Integer left = edgeColumn(g, rows, false);
  const Integer right = edgeColumn(g, rows, true);
  *out = {left, top, right + 1, bottom + 1};
  return true;
}

}  // namespace vg
