// Row reads of block images for the move of the selected area: a run of one row copied out of
// the blocks (stored rows moved, uniform blocks as their value) without committing anything, so
// that the merge thread may read while nothing writes.
#pragma once

#include <algorithm>
#include <cstring>

#include "core/vch.h"
#include "core/vtc.h"

namespace vg::selmove {

// Rows of the view renderers' working strips.
inline constexpr Integer kStripRows = 128;
// Uniform zero blocks of a layer mask move (write 0) only in documents after this version.
inline constexpr Cardinal kZeroMaskBlocksMoveAfter = 0x00080000;

// Pixels (x .. x + w - 1, y) of a block image into out; AOutside where the image has none.
// With ASkip (8-bit images only) a uniform block of value 0 reads as AOutside too and its
// pixels are marked 1 in ASkip (0 elsewhere).
template <class Image, class Pixel>
void readRow(const Image* AImage, Integer x, Integer y, Integer w, Pixel AOutside, Pixel* out,
             bool ASkipZero = false, Byte* ASkip = nullptr) {
  const auto fill = [&](Integer at, Integer n, Pixel v, Byte skip) {
    std::fill_n(out + at, n, v);
    if (ASkip != nullptr) std::memset(ASkip + at, skip, static_cast<std::size_t>(n));
  };
  if (w <= 0) return;
  if (AImage == nullptr || y < 0 || y >= AImage->Height()) {
    fill(0, w, AOutside, 1);
    return;
  }
  const Integer W = AImage->Width(), shift = AImage->BLOCK_SHIFT, unit = AImage->BLOCK_UNIT;
  const Integer mask = AImage->BLOCK_UNIT_MASK, by = y >> shift, iy = y & mask;
  // The row's blocks, looked up once (x inside the image names a block of that row).
  const SBlockPack* blockRow = AImage->seekBlockBP(0, by);
  Integer i = 0;
  while (i < w) {
    const Integer cx = x + i;
    if (cx < 0) {
      const Integer n = std::min(w - i, -cx);
      fill(i, n, AOutside, 1);
      i += n;
      continue;
    }
    if (cx >= W) {
      fill(i, w - i, AOutside, 1);
      break;
    }
    const Integer ix = cx & mask;
    const Integer n = std::min({w - i, unit - ix, W - cx});
    const SBlockPack* p = blockRow != nullptr ? blockRow + (cx >> shift) : nullptr;
    if (p == nullptr) {
      fill(i, n, AOutside, 1);
    } else if (p->commit) {
      std::memcpy(out + i, static_cast<const Pixel*>(p->vAddr) + iy * p->size.x + ix,
                  static_cast<std::size_t>(n) * sizeof(Pixel));
      if (ASkip != nullptr) std::memset(ASkip + i, 0, static_cast<std::size_t>(n));
    } else {
      Pixel v;
      if constexpr (sizeof(Pixel) == 4)
        v = p->bgCol.word();
      else
        v = p->bgCol.b;
      if (ASkipZero && v == 0)
        fill(i, n, AOutside, 1);
      else
        fill(i, n, v, 0);
    }
    i += n;
  }
}

inline void readImageRow(const CBlockVMTC* AImage, Integer x, Integer y, Integer w,
                         Cardinal AOutside, Cardinal* out) {
  readRow<CBlockVMTC, Cardinal>(AImage, x, y, w, AOutside, out);
}
inline void readChannelRow(const CBlockVCH* AChannel, Integer x, Integer y, Integer w,
                           Byte AOutside, Byte* out) {
  readRow<CBlockVCH, Byte>(AChannel, x, y, w, AOutside, out);
}

// a (255 - s) / 255 and a s / 255 as the 32897 >> 23 products.
inline Cardinal cutBy(Cardinal a, Cardinal s) { return (a * (255u - s) * 32897u) >> 23; }
inline Cardinal weightBy(Cardinal a, Cardinal s) { return (a * s * 32897u) >> 23; }
// (d (255 - c) + s c) / 255.
inline Byte blendBy(Cardinal d, Cardinal s, Cardinal c) {
  return static_cast<Byte>(((d * (255u - c) + s * c) * 32897u) >> 23);
}

// The strip steps over a row, packed where the processor allows (selectMoveRowKernels.cpp),
// each with its plain loop beside it: the same bytes.
// t[i].a := weightBy(t[i].a, k[i]).
void weightAlphaRow(psBGRA t, const Byte* k, Integer n);
void weightAlphaRowPlain(psBGRA t, const Byte* k, Integer n);
// t[i].a := cutBy(t[i].a, s[i]) (s 0 keeps the alpha).
void cutAlphaRow(psBGRA t, const Byte* s, Integer n);
void cutAlphaRowPlain(psBGRA t, const Byte* s, Integer n);
// m[i] := cutBy(m[i], s[i]).
void cutByteRow(PByte m, const Byte* s, Integer n);
void cutByteRowPlain(PByte m, const Byte* s, Integer n);
// m[i] := blendBy(m[i], v[i], s[i]) where skip[i] is 0.
void blendByteRow(PByte m, const Byte* v, const Byte* s, const Byte* skip, Integer n);
void blendByteRowPlain(PByte m, const Byte* v, const Byte* s, const Byte* skip, Integer n);
// w[i] := weightBy(alpha of src[i], s[i]).
void selWeightRow(Byte* w, const Cardinal* src, const Byte* s, Integer n);
void selWeightRowPlain(Byte* w, const Cardinal* src, const Byte* s, Integer n);

// mixPixelStd(t + i, src[i], w[i]) for i < n; pixels of alpha 0 under a weight take the colour
// with the weight as alpha (the mix's own case) four at a time, the rest the blend rows.
void mixMovedRow(psBGRA t, const Cardinal* src, const Byte* w, Integer n);
void mixMovedRowPlain(psBGRA t, const Cardinal* src, const Byte* w, Integer n);

}  // namespace vg::selmove
