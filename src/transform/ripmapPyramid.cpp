// The ripmap pyramids of the transform resampling: level (u, v) of a pyramid holds level (0, 0)
// reduced 2^u times across and 2^v times down. The caller prepares level (0, 0) and names the
// region of it that holds content; the chains below rebuild every level up to (nx, ny), each
// from its finer neighbour, the region given in the finer level's coordinates.
#include <algorithm>

#include "core/halfReduce.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "transform/selectTransform.h"

namespace vg {

namespace {

inline void halveX(sRect& r) {
  r.x0 >>= 1;
  r.x1 = (r.x1 + 1) >> 1;
}
inline void halveY(sRect& r) {
  r.y0 >>= 1;
  r.y1 = (r.y1 + 1) >> 1;
}

// The first row, the first column, then the diagonal with the row and column of each diagonal
// level. prepare(level) runs on a level before its reduction is written into it.
template <class Image, class Prepare, class RX, class RY, class RXY>
void buildChains(std::vector<std::unique_ptr<Image>>& levels, Integer count, Integer nx, Integer ny,
                 const sRect& r0, Prepare prepare, RX reduceX, RY reduceY, RXY reduceXY) {
  auto at = [&](Integer u, Integer v) {
    return levels[static_cast<std::size_t>(v * count + u)].get();
  };
  sRect r = r0;
  for (Integer a = 1; a <= nx; ++a) {
    prepare(at(a, 0));
    reduceX(at(a, 0), at(a - 1, 0), &r);
    halveX(r);
  }
  r = r0;
  for (Integer b = 1; b <= ny; ++b) {
    prepare(at(0, b));
    reduceY(at(0, b), at(0, b - 1), &r);
    halveY(r);
  }
  r = r0;
  for (Integer d = 1; d <= std::min(nx, ny); ++d) {
    prepare(at(d, d));
    reduceXY(at(d, d), at(d - 1, d - 1), &r);
    halveX(r);
    halveY(r);
    sRect c = r;
    for (Integer b = d + 1; b <= ny; ++b) {
      prepare(at(d, b));
      reduceY(at(d, b), at(d, b - 1), &c);
      halveY(c);
    }
    c = r;
    for (Integer a = d + 1; a <= nx; ++a) {
      prepare(at(a, d));
      reduceX(at(a, d), at(a - 1, d), &c);
      halveX(c);
    }
  }
}

// The channel reductions skip uniform source blocks of 0 (they expect 0 there already); a
// level filled with a non-zero default first gets 0 over the blocks the reduction writes, so
// that a uniform block of 0 reduces to 0 as every other uniform block reduces to itself.
template <void (*Reduce)(CBlockVCH*, const CBlockVCH*, const sRect*)>
void reduceOverDefault(CBlockVCH* dst, const CBlockVCH* src, const sRect* r, Integer fx, Integer fy,
                       Byte def) {
  if (def != 0) {
    const Integer gx = fx * src->BLOCK_UNIT, gy = fy * src->BLOCK_UNIT;
    const Integer x0 = (std::max(0, r->x0) / gx) * gx / fx;
    const Integer y0 = (std::max(0, r->y0) / gy) * gy / fy;
    const Integer x1 = (std::min(src->Width(), (std::max(0, r->x1) / gx + 1) * gx) + fx - 1) / fx;
    const Integer y1 = (std::min(src->Height(), (std::max(0, r->y1) / gy + 1) * gy) + fy - 1) / fy;
    if (x1 > x0 && y1 > y0) {
      sBox b{x0, y0, x1 - x0, y1 - y0};
      dst->fillArea(&b, 0);
    }
  }
  Reduce(dst, src, r);
}

}  // namespace

void TSelectTransform::ripmapLevels(Integer& nx, Integer& ny) const {
  nx = std::clamp(FMaxXRipmapLevel + 1, 0, std::max(FXRipmapCount - 1, 0));
  ny = std::clamp(FMaxYRipmapLevel + 1, 0, std::max(FYRipmapCount - 1, 0));
}

bool TSelectTransform::hasRipmaps(eRipmapKind k) const {
  const std::size_t n = static_cast<std::size_t>(FXRipmapCount) * FYRipmapCount;
  if (n == 0) return false;
  switch (k) {
    case rkImage:
      return FRipmapArray.size() >= n;
    case rkMask:
      return FRipmapMaskArray.size() >= n;
    case rkSelection:
      return FRipmapSelectionArray.size() >= n;
  }
  return false;
}

void TSelectTransform::buildImageRipmaps(Integer nx, Integer ny, const sRect& r) {
  buildChains(
      FRipmapArray, FXRipmapCount, nx, ny, r, [](CBlockVMTC* l) { l->ClearAll(); }, reduceVMTCHalfX,
      reduceVMTCHalfY, reduceVMTCHalfXY);
}

void TSelectTransform::buildMaskRipmaps(Integer nx, Integer ny, const sRect& r, Byte def) {
  buildChains(
      FRipmapMaskArray, FXRipmapCount, nx, ny, r,
      [def](CBlockVCH* l) {
        sBox all{0, 0, l->Width(), l->Height()};
        l->fillArea(&all, def);
      },
      [def](CBlockVCH* d, CBlockVCH* s, const sRect* q) {
        reduceOverDefault<reduceVCHHalfX>(d, s, q, 2, 1, def);
      },
      [def](CBlockVCH* d, CBlockVCH* s, const sRect* q) {
        reduceOverDefault<reduceVCHHalfY>(d, s, q, 1, 2, def);
      },
      [def](CBlockVCH* d, CBlockVCH* s, const sRect* q) {
        reduceOverDefault<reduceVCHHalfXY>(d, s, q, 2, 2, def);
      });
}

void TSelectTransform::buildSelectionRipmaps(Integer nx, Integer ny, const sRect& r) {
  buildChains(
      FRipmapSelectionArray, FXRipmapCount, nx, ny, r, [](CBlockVCH*) {}, reduceVCHHalfX,
      reduceVCHHalfY, reduceVCHHalfXY);
}

}  // namespace vg
