// Whole-image derivations of the layer image: the next mipmap level, the reduced copies of
// thumbnails, previews and resolution changes, the mirror and half-turn commands, and the
// bitmap dumps used when inspecting a layer.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/bmpFile.h"
#include "core/channel.h"
#include "core/halfReduce.h"
#include "core/pixelPut.h"
#include "core/vtc.h"

namespace vg {

namespace {

// A signed 32-bit shift left by 10 as the sizes' fixed point wants it (wrapping, never UB).
inline Integer shl10(Integer v) { return Integer(Cardinal(v) << 10); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Mipmap level

CBlockVMTC* CBlockVMTC::MakeMipmap() const {
  // Halving the size (rounded up) and the edge together keeps the block grid, so block (bx, by)
  // of this image reduces into block (bx, by) of the new one.
  if (BLOCK_UNIT < 2 || !isEnable()) return nullptr;
  auto* mip =
      new (std::nothrow) CBlockVMTC((imageSize.x + 1) >> 1, (imageSize.y + 1) >> 1, BLOCK_UNIT / 2);
  if (mip == nullptr) return nullptr;
  if (!mip->isEnable() || mip->repSize.x != repSize.x || mip->repSize.y != repSize.y) {
    delete mip;
    return nullptr;
  }
  const BlockOperation operation;
  for (Integer by = 0; by < repSize.y; ++by) {
    for (Integer bx = 0; bx < repSize.x; ++bx) {
      const SBlockPack* s = seekBlockBP(bx, by);
      psBlockPack d = mip->seekBlockBP(bx, by, false);
      if (s->commit) {
        // A level block that cannot be committed stays uniform (the warning has been shown).
        if (mip->commitBlock(d)) reduceVMTCBlock2x2(d, s);
      } else {
        d->bgCol = s->bgCol;
      }
    }
  }
  return mip;
}

// ---------------------------------------------------------------------------------------
// Reduced copies

void CBlockVMTC::FilterSmallenHQ(CBlockVMTC* dst) const {
  const Integer W = imageSize.x, H = imageSize.y;
  const Integer w = dst->Width(), h = dst->Height();
  // An empty destination has nothing to receive (and would divide by zero).
  if (w <= 0 || h <= 0) return;
  // 10-bit fixed point: the step per dst pixel and a quarter of it between the 4 x 4 samples.
  const Integer W10 = shl10(W), H10 = shl10(H);
  const Cardinal stepX = Cardinal(W10 / w), stepY = Cardinal(H10 / h);
  const Cardinal subX = Cardinal((W10 / 4) / w), subY = Cardinal((H10 / 4) / h);
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      Cardinal sb = 0, sg = 0, sr = 0, sa = 0;
      for (Cardinal k = 0; k < 4; ++k) {
        const Integer py = Integer((stepY * Cardinal(y) + subY * k) >> 10);
        for (Cardinal l = 0; l < 4; ++l) {
          const Integer px = Integer((stepX * Cardinal(x) + subX * l) >> 10);
          const sBGRA s = sBGRA::fromWord(PixelGet(px, py));
          sb += s.b;
          sg += s.g;
          sr += s.r;
          sa += s.a;
        }
      }
      const sBGRA v{Byte(sb / 16), Byte(sg / 16), Byte(sr / 16), Byte(sa / 16)};
      dst->setPixel(x, y, v.word());
    }
  }
  dst->shrinkMemory(false);
}

void CBlockVMTC::FilterSmallenPart(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh,
                                   Integer sx, Integer sy, Integer simgW, Integer simgH) const {
  sRect r{dx, dy, dx + dw, dy + dh};
  if (!dst->clipping(&r)) return;
  const Integer DW = dst->Width(), DH = dst->Height();
  const Cardinal stepX = Cardinal(shl10(simgW) / DW), stepY = Cardinal(shl10(simgH) / DH);
  const Integer nX = simgW / DW, nY = simgH / DH;
  if (nX < 0 || nY < 0) return;
  const Integer W = imageSize.x, H = imageSize.y;
  // The first sample column of each pixel, and the span of image columns the samples reach once
  // clamped into the image (as PixelGet clamps them).
  const Integer cols = r.x1 - r.x0;
  std::vector<std::int64_t> first(static_cast<std::size_t>(cols));
  std::int64_t lo = 0, hi = 0;
  for (Integer i = 0; i < cols; ++i) {
    const std::int64_t c = std::int64_t{sx} + Integer((stepX * Cardinal(r.x0 + i)) >> 10);
    first[std::size_t(i)] = c;
    lo = i == 0 ? c : std::min(lo, c);
    hi = i == 0 ? c + nX : std::max(hi, c + nX);
  }
  auto clampTo = [](std::int64_t v, Integer n) {
    return Integer(std::clamp<std::int64_t>(v, 0, n - 1));
  };
  const Integer a = W > 0 ? clampTo(lo, W) : 0, n = W > 0 ? clampTo(hi, W) - a + 1 : 0;
  // The rows of each destination row are copied into a strip once (uniform blocks filled, the
  // others read row by row) instead of every sample finding its block; the sums are of whole
  // numbers, so any order of the samples gives the same bytes. Without a table, or for a strip
  // past kStripPixels, every sample is read alone.
  constexpr std::int64_t kStripPixels = std::int64_t(1) << 18;
  if (getBlockBase() == nullptr || H <= 0 || n <= 0 ||
      std::int64_t{n} * (std::int64_t{nY} + 1) > kStripPixels) {
    FilterSmallenPartPlain(dst, dx, dy, dw, dh, sx, sy, simgW, simgH);
    return;
  }
  TMTC strip(n, nY + 1);
  if (!strip.isEnable()) {
    FilterSmallenPartPlain(dst, dx, dy, dw, dh, sx, sy, simgW, simgH);
    return;
  }
  const Cardinal count = Cardinal((nX + 1) * (nY + 1));
  for (Integer y = r.y0; y < r.y1; ++y) {
    const std::int64_t by = std::int64_t{sy} + Integer((stepY * Cardinal(y)) >> 10);
    const Integer ra = clampTo(by, H), rb = clampTo(by + nY, H);
    TPoint at{0, 0};
    sBox band{a, ra, n, rb - ra + 1};
    CopyToEx(&strip, &at, &band);
    psBGRA d = dst->seekPixel(r.x0, y);
    for (Integer i = 0; i < cols; ++i, ++d) {
      const std::int64_t c0 = first[std::size_t(i)];
      const bool inside = c0 >= 0 && c0 + nX < W;
      Cardinal sb = 0, sg = 0, sr = 0, sa = 0;
      for (Integer k = 0; k <= nY; ++k) {
        const sBGRA* row = strip.seekPixel(0, clampTo(by + k, H) - ra);
        if (inside) {
          const sBGRA* s = row + (c0 - a);
          for (Integer l = 0; l <= nX; ++l) {
            sb += s[l].b;
            sg += s[l].g;
            sr += s[l].r;
            sa += s[l].a;
          }
        } else {
          for (Integer l = 0; l <= nX; ++l) {
            const sBGRA s = row[clampTo(c0 + l, W) - a];
            sb += s.b;
            sg += s.g;
            sr += s.r;
            sa += s.a;
          }
        }
      }
      *d = sBGRA{Byte(sb / count), Byte(sg / count), Byte(sr / count), Byte(sa / count)};
    }
  }
}

void CBlockVMTC::FilterSmallenPartPlain(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh,
                                        Integer sx, Integer sy, Integer simgW,
                                        Integer simgH) const {
  sRect r{dx, dy, dx + dw, dy + dh};
  if (!dst->clipping(&r)) return;
  const Integer DW = dst->Width(), DH = dst->Height();
  const Cardinal stepX = Cardinal(shl10(simgW) / DW), stepY = Cardinal(shl10(simgH) / DH);
  const Integer nX = simgW / DW, nY = simgH / DH;
  // A negative source size gives no samples: nothing to average.
  if (nX < 0 || nY < 0) return;
  const Cardinal count = Cardinal((nX + 1) * (nY + 1));
  for (Integer y = r.y0; y < r.y1; ++y) {
    const Integer by = sy + Integer((stepY * Cardinal(y)) >> 10);
    psBGRA d = dst->seekPixel(r.x0, y);
    for (Integer x = r.x0; x < r.x1; ++x, ++d) {
      const Integer bx = sx + Integer((stepX * Cardinal(x)) >> 10);
      Cardinal sb = 0, sg = 0, sr = 0, sa = 0;
      for (Integer k = 0; k <= nY; ++k) {
        for (Integer l = 0; l <= nX; ++l) {
          const sBGRA s = sBGRA::fromWord(PixelGet(bx + l, by + k));
          sb += s.b;
          sg += s.g;
          sr += s.r;
          sa += s.a;
        }
      }
      *d = sBGRA{Byte(sb / count), Byte(sg / count), Byte(sr / count), Byte(sa / count)};
    }
  }
}

void CBlockVMTC::makePreview(TMTC* dst, Integer dx, Integer dy, Integer dw, Integer dh, Integer,
                             Integer, Integer docw, Integer doch) const {
  sRect r{dx, dy, dx + dw, dy + dh};
  if (!dst->clipping(&r)) return;
  const Integer DW = dst->Width(), DH = dst->Height();
  // Products wrap as 32-bit values would; the quotients are signed.
  auto mulWrap = [](Integer a, Integer b) { return Integer(Cardinal(a) * Cardinal(b)); };
  for (Integer y = r.y0; y < r.y1; ++y) {
    const Integer srcY = mulWrap(doch, y) / DH;
    psBGRA d = dst->seekPixel(r.x0, y);
    for (Integer x = r.x0; x < r.x1; ++x, ++d) d->setWord(PixelGet(mulWrap(docw, x) / DW, srcY));
  }
}

// ---------------------------------------------------------------------------------------
// Mirrors and half turn

namespace {

enum class FlipKind { LR, TB, Rot180 };

bool flipThroughFlat(CBlockVMTC* img, psBox box, FlipKind kind) {
  TMTC tmp(img->Width(), img->Height());
  if (!tmp.isEnable()) return false;
  try {
    // The whole image, uniform blocks included, so the write-back is a plain copy.
    img->bltTo(&tmp, 0, 0, 255, false);
    switch (kind) {
      case FlipKind::LR:
        tmp.flipLR(box);
        break;
      case FlipKind::TB:
        tmp.flipTB(box);
        break;
      case FlipKind::Rot180:
        tmp.rot180(box);
        break;
    }
    img->bltFrom(&tmp, 0, 0, 255);
    img->shrinkMemory(false);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

bool CBlockVMTC::flipLR(psBox box) { return flipThroughFlat(this, box, FlipKind::LR); }
bool CBlockVMTC::flipTB(psBox box) { return flipThroughFlat(this, box, FlipKind::TB); }
bool CBlockVMTC::rot180(psBox box) { return flipThroughFlat(this, box, FlipKind::Rot180); }

// ---------------------------------------------------------------------------------------
// Dumps

bool CBlockVMTC::saveBmp(std::string_view path) {
  TMTC tmp(imageSize.x, imageSize.y);
  if (!tmp.isEnable()) return false;
  bltTo(&tmp, 0, 0, 255, false);
  return saveBitmap(tmp, std::string(path), 0);
}

// The 32-bit dump was never written.
bool CBlockVMTC::saveBmp32(std::string_view) { return false; }

bool CBlockVMTC::saveBmpAlpha(std::string_view path) {
  TChannel ch(imageSize.x, imageSize.y);
  if (!ch.isEnable()) return false;
  for (Integer y = 0; y < imageSize.y; ++y) {
    PByte d = ch.at(0, y);
    for (Integer x = 0; x < imageSize.x; ++x) {
      const sBGRA* p = seekPixelNC(x, y);
      // A block that could not be committed still reads as its value.
      d[x] = p != nullptr ? p->a : Byte(getColor(x, y) >> 24);
    }
  }
  return ch.save(std::string(path), 0);
}

}  // namespace vg
