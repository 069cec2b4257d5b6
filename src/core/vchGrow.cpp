// Growing and shrinking block channels by one pixel, resampling, mask previews and the 2:1
// reductions that build the reduced levels of masks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/MyStream.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/vch.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Grow and shrink

namespace {

inline Byte pick(Byte a, Byte b, bool grow) { return grow ? std::max(a, b) : std::min(a, b); }

// The max (or min) of the three horizontal neighbours of each pixel of row y, x0 .. x0 + w - 1;
// neighbours outside the image replicate the edge (PixelGet clamps).
void rowExtreme(const CBlockVCH* src, Integer y, Integer x0, Integer w, bool grow, PByte out) {
  for (Integer i = 0; i < w; ++i) {
    const Integer x = x0 + i;
    const Byte a = static_cast<Byte>(src->PixelGet(x - 1, y));
    const Byte b = static_cast<Byte>(src->PixelGet(x, y));
    const Byte c = static_cast<Byte>(src->PixelGet(x + 1, y));
    out[i] = pick(pick(a, b, grow), c, grow);
  }
}

}  // namespace

// Three rotating row buffers: each source pixel enters three row extremes instead of nine
// neighbourhoods.
bool CBlockVCH::growCore(const CBlockVCH* src, const sRect& r, bool grow) {
  const Integer w = r.x1 - r.x0;
  if (w <= 0 || r.y1 <= r.y0) return false;
  PByte buf[3] = {nullptr, nullptr, nullptr};
  for (PByte& b : buf)
    if (!tryGetMem(b, std::size_t(w))) {
      for (PByte f : buf) std::free(f);
      return false;
    }
  PByte A = buf[0], B = buf[1], C = buf[2];
  for (Integer y = r.y0; y < r.y1; ++y) {
    if (y == r.y0) {
      rowExtreme(src, y - 1, r.x0, w, grow, A);
      rowExtreme(src, y, r.x0, w, grow, B);
    } else {
      PByte t = A;
      A = B;
      B = C;
      C = t;
    }
    rowExtreme(src, y + 1, r.x0, w, grow, C);
    for (Integer i = 0; i < w; ++i)
      if (PByte d = seekPixelNC(r.x0 + i, y)) *d = pick(pick(A[i], B[i], grow), C[i], grow);
  }
  for (PByte f : buf) std::free(f);
  return true;
}

bool CBlockVCH::makeInflateFastCore(const CBlockVCH* src, const sRect* r) {
  return growCore(src, *r, true);
}

bool CBlockVCH::makeInflateFast(const CBlockVCH* src) {
  sRect r;
  if (!src->findBlockRect(&r)) return false;
  // One pixel of margin: growth out of the non-empty blocks is included.
  r = {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
  if (!clipping(&r)) return false;
  return makeInflateFastCore(src, &r);
}

bool CBlockVCH::makeInflateFast_Old(const CBlockVCH* src) {
  sRect r;
  if (!src->findBlockRect(&r) || !clipping(&r)) return false;
  return makeInflateFastCore(src, &r);
}

bool CBlockVCH::makeDeflateFast(const CBlockVCH* src) {
  sRect r;
  if (!src->findBlockRect(&r) || !clipping(&r)) return false;
  return growCore(src, r, false);
}

namespace {

bool growPlain(CBlockVCH* self, const CBlockVCH* src, bool grow) {
  sRect r;
  if (!src->findBlockRect(&r) || !self->clipping(&r)) return false;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      Byte v = static_cast<Byte>(src->PixelGet(x, y));
      for (Integer k = -1; k <= 1; ++k)
        for (Integer l = -1; l <= 1; ++l)
          v = pick(v, static_cast<Byte>(src->PixelGet(x + l, y + k)), grow);
      if (PByte d = self->seekPixelNC(x, y)) *d = v;
    }
  return true;
}

}  // namespace

bool CBlockVCH::makeInflate(const CBlockVCH* src) { return growPlain(this, src, true); }

bool CBlockVCH::makeDeflate(const CBlockVCH* src) { return growPlain(this, src, false); }

// ---------------------------------------------------------------------------------------
// Resampling and previews

void CBlockVCH::FilterSmallenHQ(CBlockVCH* dst) const {
  const Integer W = imageSize.x, H = imageSize.y;
  const Integer w = dst->Width(), h = dst->Height();
  if (w <= 0 || h <= 0) return;  // nothing to draw (and no division by zero)
  const Integer stepX = static_cast<Integer>(Cardinal(W) * 1024u) / w;
  const Integer stepY = static_cast<Integer>(Cardinal(H) * 1024u) / h;
  const Integer subX = (static_cast<Integer>(Cardinal(W) * 1024u) / 4) / w;
  const Integer subY = (static_cast<Integer>(Cardinal(H) * 1024u) / 4) / h;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Cardinal sum = 0;
      for (Integer k = 0; k < 4; ++k) {
        const Cardinal py = (Cardinal(stepY) * Cardinal(y) + Cardinal(subY) * Cardinal(k)) >> 10;
        for (Integer l = 0; l < 4; ++l) {
          const Cardinal px = (Cardinal(stepX) * Cardinal(x) + Cardinal(subX) * Cardinal(l)) >> 10;
          sum += pixelGet2(static_cast<Integer>(px), static_cast<Integer>(py), 0);
        }
      }
      dst->setPixel(x, y, sum / 16);
    }
  dst->shrinkMemory();
}

void CBlockVCH::FilterSmallenPart(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh,
                                  Integer sx, Integer sy, Integer simgW, Integer simgH,
                                  Byte ADefaultValue) const {
  sRect R{dx, dy, dx + dw, dy + dh};
  if (!dst->clipping(&R)) return;
  const Integer DW = dst->Width(), DH = dst->Height();
  const Integer stepX = static_cast<Integer>(Cardinal(simgW) * 1024u) / DW;
  const Integer stepY = static_cast<Integer>(Cardinal(simgH) * 1024u) / DH;
  const Integer nX = simgW / DW, nY = simgH / DH;
  // A negative window has no samples to average.
  if (nX < 0 || nY < 0) return;
  const std::uint64_t count = std::uint64_t(nX + 1) * std::uint64_t(nY + 1);
  // The source offset may lie anywhere in 32 bits (a selection's view position), so sample
  // places are formed in 64 bits; those outside the image read the default value.
  const auto sample = [&](std::int64_t px, std::int64_t py) -> Cardinal {
    if (px < 0 || py < 0 || px >= imageSize.x || py >= imageSize.y) return ADefaultValue;
    return getColor(static_cast<Integer>(px), static_cast<Integer>(py));
  };
  for (Integer y = R.y0; y < R.y1; ++y) {
    const std::int64_t by = std::int64_t(sy) + ((Cardinal(stepY) * Cardinal(y)) >> 10);
    psBGRA d = dst->seekPixel(R.x0, y);
    for (Integer x = R.x0; x < R.x1; ++x, ++d) {
      const std::int64_t bx = std::int64_t(sx) + ((Cardinal(stepX) * Cardinal(x)) >> 10);
      std::uint64_t sum = 0;
      for (Integer k = 0; k <= nY; ++k)
        for (Integer l = 0; l <= nX; ++l) sum += sample(bx + l, by + k);
      const Cardinal v = static_cast<Cardinal>(sum / count);
      d->setWord(v * 0x010101u);
    }
  }
}

void CBlockVCH::makePreviewImg(TMTC* dst, sBox dstBox, sBox srcBox) const {
  const Integer W = imageSize.x, H = imageSize.y;
  auto sh16 = [](Integer v) { return static_cast<Integer>(static_cast<Cardinal>(v) << 16); };
  const Integer dxe = dstBox.x + dstBox.w, dye = dstBox.y + dstBox.h;
  const Integer sxe = srcBox.x + srcBox.w, sye = srcBox.y + srcBox.h;
  if (sxe == 0 || sye == 0) return;
  const fixp scaleX = fixDiv(sh16(dxe), sh16(sxe));
  const fixp scaleY = fixDiv(sh16(dye), sh16(sye));
  if (scaleX == 0 || scaleY == 0) return;
  for (Integer y = dstBox.y; y < dye; ++y) {
    if (dstBox.x >= dst->Width() || y >= dst->Height() || y < 0) continue;
    const fixp fy = fixDiv(sh16(y), scaleY);
    const Integer sy = (fy >> 16) + srcBox.y;
    const Integer wy = fy & 0xFFFF;
    for (Integer x = dstBox.x; x < dxe; ++x) {
      // Pixels beyond the destination row are not written.
      if (x < 0 || x >= dst->Width()) continue;
      const fixp fx = fixDiv(sh16(x), scaleX);
      const Integer sx = (fx >> 16) + srcBox.x;
      const Integer wx = fx & 0xFFFF;
      if (sx >= W || sy >= H) continue;
      const Integer c00 = static_cast<Integer>(pixelGet2(sx, sy, 0));
      const Integer c10 = static_cast<Integer>(pixelGet2(sx + 1, sy, 0));
      const Integer c01 = static_cast<Integer>(pixelGet2(sx, sy + 1, 0));
      const Integer c11 = static_cast<Integer>(pixelGet2(sx + 1, sy + 1, 0));
      const Integer v =
          (fixMul(fixMul(65536 - wx, 65536 - wy), c00 << 16) +
           fixMul(fixMul(wx, 65536 - wy), c10 << 16) + fixMul(fixMul(65536 - wx, wy), c01 << 16) +
           fixMul(fixMul(wx, wy), c11 << 16)) >>
          16;
      const Cardinal g = static_cast<Cardinal>(std::clamp(v, 0, 255));
      dst->seekPixel(x, y)->setWord(0xFF000000u | g * 0x010101u);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Reductions

void reduceVCHBlock2x2(psBlockPack D, const SBlockPack* A) {
  if (D == nullptr || A == nullptr || !D->commit || !A->commit) return;
  const Integer de = D->size.x, ae = A->size.x;
  // Never read past the source block.
  if (2 * de > ae || 2 * D->size.y > A->size.y) return;
  const Byte* a = static_cast<const Byte*>(A->vAddr);
  PByte d = static_cast<PByte>(D->vAddr);
  for (Integer i = 0; i < D->size.y; ++i)
    for (Integer j = 0; j < de; ++j) {
      const Byte* p = a + std::ptrdiff_t(2 * i) * ae + 2 * j;
      d[std::ptrdiff_t(i) * de + j] = static_cast<Byte>((p[0] + p[1] + p[ae] + p[ae + 1]) >> 2);
    }
}

namespace {

// One source block's share of a destination block: the lw x lh source pixels at the block's
// origin, in groups of fx x fy (1 or 2 each), make ceil(lw/fx) x ceil(lh/fy) destination values
// at (ox, oy) of the destination block. A group missing its second column or row averages the
// values that exist.
void reduceShare(psBlockPack d, const SBlockPack* s, Integer ox, Integer oy, Integer lw, Integer lh,
                 Integer fx, Integer fy) {
  const Integer cols = (lw + fx - 1) / fx, rows = (lh + fy - 1) / fy;
  const Integer de = d->size.x, se = s->size.x;
  PByte dbase = static_cast<PByte>(d->vAddr);
  if (!s->commit) {
    const Byte v = s->bgCol.b;
    if (v == 0) return;  // the destination already holds 0 there
    for (Integer r = 0; r < rows; ++r)
      std::fill_n(dbase + std::ptrdiff_t(oy + r) * de + ox, cols, v);
    return;
  }
  const Byte* sbase = static_cast<const Byte*>(s->vAddr);
  for (Integer r = 0; r < rows; ++r) {
    const Integer sy = r * fy;
    const bool two_rows = fy == 2 && sy + 1 < lh;
    const Byte* s0 = sbase + std::ptrdiff_t(sy) * se;
    const Byte* s1 = s0 + se;
    PByte out = dbase + std::ptrdiff_t(oy + r) * de + ox;
    for (Integer c = 0; c < cols; ++c) {
      const Integer sx = c * fx;
      const bool two_cols = fx == 2 && sx + 1 < lw;
      Cardinal sum = s0[sx];
      Integer n = 1;
      if (two_cols) sum += s0[sx + 1], ++n;
      if (two_rows) {
        sum += s1[sx], ++n;
        if (two_cols) sum += s1[sx + 1], ++n;
      }
      out[c] = static_cast<Byte>(n == 4 ? sum >> 2 : n == 2 ? sum >> 1 : sum);
    }
  }
}

inline Integer roundDown(Integer v, Integer unit) {
  return static_cast<Integer>(static_cast<Cardinal>(v) & ~static_cast<Cardinal>(unit - 1));
}
// min(limit, (floor(v / unit) + 1) * unit), the division on the unsigned value.
inline Integer roundUpPast(Integer v, Integer unit, Integer limit) {
  const std::int64_t e =
      (std::int64_t(static_cast<Cardinal>(v) / static_cast<Cardinal>(unit)) + 1) * unit;
  return static_cast<Integer>(std::min<std::int64_t>(limit, e));
}

// The region of src widened to whole groups of gx x gy source pixels and walked group by
// group; each group makes the destination block (group column, group row). fx and fy: the
// reduction factors (gx = fx * E, gy = fy * E).
void reduceRegion(CBlockVCH* dst, const CBlockVCH* src, const sRect* region, Integer fx,
                  Integer fy) {
  if (dst == nullptr || src == nullptr || region == nullptr || !src->isEnable() || !dst->isEnable())
    return;
  const Integer E = src->BLOCK_UNIT;
  if (dst->BLOCK_UNIT != E || E < 2) return;  // the destination has the source's edge
  const Integer gx = fx * E, gy = fy * E;
  const Integer W = src->Width(), H = src->Height();
  Integer x0 = std::max(0, roundDown(region->x0, gx));
  Integer y0 = std::max(0, roundDown(region->y0, gy));
  const Integer x1 = roundUpPast(region->x1, gx, W);
  const Integer y1 = roundUpPast(region->y1, gy, H);
  const BlockOperation operation;
  for (Integer gy0 = y0; gy0 < y1; gy0 += gy) {
    const Integer n = std::min(gy, y1 - gy0);  // source rows of the band
    for (Integer gx0 = x0; gx0 < x1; gx0 += gx) {
      const Integer w = std::min(gx, x1 - gx0);  // source columns of the group
      psBlockPack d = dst->seekBlockBP(gx0 / gx, gy0 / gy, true);
      if (d == nullptr || !d->commit) continue;
      for (Integer qy = 0; qy < fy; ++qy) {
        const Integer lh = std::min(n - qy * E, E);
        if (lh <= 0) continue;
        for (Integer qx = 0; qx < fx; ++qx) {
          const Integer lw = std::min(w - qx * E, E);
          if (lw <= 0) continue;
          const SBlockPack* s = src->seekBlockBP(gx0 / E + qx, gy0 / E + qy);
          if (s == nullptr) continue;
          reduceShare(d, s, qx * E / 2, qy * E / 2, lw, lh, fx, fy);
        }
      }
    }
  }
}

}  // namespace

void reduceVCHHalfX(CBlockVCH* dst, const CBlockVCH* src, const sRect* region) {
  reduceRegion(dst, src, region, 2, 1);
}

void reduceVCHHalfY(CBlockVCH* dst, const CBlockVCH* src, const sRect* region) {
  reduceRegion(dst, src, region, 1, 2);
}

void reduceVCHHalfXY(CBlockVCH* dst, const CBlockVCH* src, const sRect* region) {
  reduceRegion(dst, src, region, 2, 2);
}

}  // namespace vg
