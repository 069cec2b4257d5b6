// Row reads of block images for the move of the selected area: a run of one row copied out of
// the blocks (stored rows moved, uniform blocks as their value) without committing anything, so
// that the merge thread may read while nothing writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/vch.h"
#include "core/vtc.h"
#include "transform/selectMoveBlend.h"

namespace vg::selmove {

// Rows of the view renderers' working strips.
inline constexpr Integer kStripRows = 32;
// Uniform zero blocks of a layer mask move (write 0) only in documents after this version.
inline constexpr Cardinal kZeroMaskBlocksMoveAfter = 0x00080000;

// Rows of `bytes` bytes, `rows` of them, copied from src (rows ASrcStride bytes apart) to dst
// (ADstStride apart); the row sizes of whole blocks at every level copy as fixed-size moves.
template <std::size_t B>
inline void copyRowsOf(const Byte* src, std::size_t ASrcStride, Byte* dst, std::size_t ADstStride,
                       Integer rows) {
  for (Integer r = 0; r < rows; ++r, src += ASrcStride, dst += ADstStride) std::memcpy(dst, src, B);
}
// The rows R... of B bytes each, the source's rows B bytes apart (a whole block's memory read
// through), as one move each: the small blocks of the reduced levels copy without a loop.
template <std::size_t B, std::size_t... R>
inline void copyBlockRows(const Byte* src, Byte* dst, std::size_t ADstStride,
                          std::index_sequence<R...>) {
  (std::memcpy(dst + R * ADstStride, src + R * B, B), ...);
}
inline void copyRows(const Byte* src, std::size_t ASrcStride, Byte* dst, std::size_t ADstStride,
                     std::size_t bytes, Integer rows) {
  switch (bytes) {
    case 4:
      return copyRowsOf<4>(src, ASrcStride, dst, ADstStride, rows);
    case 8:
      return copyRowsOf<8>(src, ASrcStride, dst, ADstStride, rows);
    case 16:
      return copyRowsOf<16>(src, ASrcStride, dst, ADstStride, rows);
    case 32:
      return copyRowsOf<32>(src, ASrcStride, dst, ADstStride, rows);
    case 64:
      return copyRowsOf<64>(src, ASrcStride, dst, ADstStride, rows);
    case 128:
      return copyRowsOf<128>(src, ASrcStride, dst, ADstStride, rows);
    default:
      for (Integer r = 0; r < rows; ++r, src += ASrcStride, dst += ADstStride)
        std::memcpy(dst, src, bytes);
  }
}

// n values v in each of `rows` rows AStride apart from out; the widths of whole blocks at every
// level as fixed-size loops.
template <class Pixel, Integer N>
inline void fillRowsOf(Pixel* out, std::size_t AStride, Integer rows, Pixel v) {
  for (Integer r = 0; r < rows; ++r, out += AStride)
    for (Integer j = 0; j < N; ++j) out[j] = v;
}
template <class Pixel>
inline void fillRows(Pixel* out, std::size_t AStride, Integer n, Integer rows, Pixel v) {
  switch (n) {
    case 4:
      return fillRowsOf<Pixel, 4>(out, AStride, rows, v);
    case 8:
      return fillRowsOf<Pixel, 8>(out, AStride, rows, v);
    case 16:
      return fillRowsOf<Pixel, 16>(out, AStride, rows, v);
    case 32:
      return fillRowsOf<Pixel, 32>(out, AStride, rows, v);
    default:
      for (Integer r = 0; r < rows; ++r, out += AStride) std::fill_n(out, n, v);
  }
}

// The value of every pixel of an uncommitted block.
template <class Pixel>
inline Pixel uniformValue(const SBlockPack* p) {
  if constexpr (sizeof(Pixel) == 4)
    return p->bgCol.word();
  else
    return p->bgCol.b;
}

// A run of whole blocks of one block row read into a band: rows iy .. iy + rows - 1 of each,
// `unit` pixels wide; read<U> has the width fixed (the levels' block sizes), read<0> not.
template <class Pixel>
struct SWholeBlocks {
  const SBlockPack* blocks;
  Integer count, unit, iy, rows;
  Pixel* out;
  std::size_t stride;
  Pixel outside;
  bool skipZero;
  Byte* skip;

  template <Integer U>
  void read() const {
    // The fields as locals: a store through out could otherwise stand for any of them, and each
    // block would load them again.
    readRun<U>(blocks, count, unit, iy, rows, out, stride, outside, skipZero, skip);
  }

 private:
  template <Integer U>
  static void readRun(const SBlockPack* ABlocks, Integer ACount, Integer AUnit, Integer AIy,
                      Integer ARows, Pixel* AOut, std::size_t AStride, Pixel AOutside,
                      bool ASkipZero, Byte* ASkip) {
    const Integer u = U != 0 ? U : AUnit;
    const std::size_t rowBytes = std::size_t(u) * sizeof(Pixel);
    const std::size_t dstStride = AStride * sizeof(Pixel);
    const auto fillWhole = [&](auto* o, auto v) {
      using T = std::remove_pointer_t<decltype(o)>;
      if constexpr (U != 0)
        fillRowsOf<T, U>(o, AStride, ARows, v);
      else
        fillRows(o, AStride, u, ARows, v);
    };
    // The blocks of the level's edge read through (their rows one after another in memory).
    const bool through = U != 0 && U <= 8 && ARows == U && AIy == 0;
    for (Integer k = 0; k < ACount; ++k) {
      const SBlockPack* p = ABlocks + k;
      Pixel* o = AOut + std::size_t(k) * std::size_t(u);
      Byte mark = 0;
      if (p->commit) {
        // Every block's memory is of the image's edge (size.x is the unit).
        const Integer edge = U != 0 ? U : p->size.x;
        const Byte* src =
            reinterpret_cast<const Byte*>(static_cast<const Pixel*>(p->vAddr) + AIy * edge);
        const std::size_t srcStride = std::size_t(edge) * sizeof(Pixel);
        constexpr std::size_t B = std::size_t(U) * sizeof(Pixel);
        if constexpr (U != 0 && U <= 8) {
          if (through)
            copyBlockRows<B>(src, reinterpret_cast<Byte*>(o), dstStride,
                             std::make_index_sequence<std::size_t(U)>{});
          else
            copyRowsOf<B>(src, srcStride, reinterpret_cast<Byte*>(o), dstStride, ARows);
        } else if constexpr (U != 0) {
          copyRowsOf<B>(src, srcStride, reinterpret_cast<Byte*>(o), dstStride, ARows);
        } else {
          copyRows(src, srcStride, reinterpret_cast<Byte*>(o), dstStride, rowBytes, ARows);
        }
      } else {
        Pixel v = uniformValue<Pixel>(p);
        if (ASkipZero && v == 0) {
          v = AOutside;
          mark = 1;
        }
        fillWhole(o, v);
      }
      if (ASkip != nullptr) fillWhole(ASkip + (o - AOut), mark);
    }
  }
};

// Rows y .. y + h - 1 of readRow at once: row r of the band at out + r * AStride (and its skip
// marks at ASkip + r * AStride), the same values, read block by block so that each block's rows
// are read one after another rather than a row piece of every block of the row in turn.
template <class Image, class Pixel>
void readBand(const Image* AImage, Integer x, Integer y, Integer w, Integer h, Pixel AOutside,
              Pixel* out, Integer AStride, bool ASkipZero = false, Byte* ASkip = nullptr) {
  if (w <= 0 || h <= 0) return;
  const std::size_t stride = static_cast<std::size_t>(AStride);
  const auto fill = [&](Integer at, Integer n, Integer r0, Integer r1, Pixel v, Byte skip) {
    const std::size_t o = std::size_t(r0) * stride + std::size_t(at);
    fillRows(out + o, stride, n, r1 - r0, v);
    if (ASkip != nullptr) fillRows(ASkip + o, stride, n, r1 - r0, skip);
  };
  Integer r = 0;
  while (r < h) {
    const Integer cy = y + r;
    if (AImage == nullptr || cy >= AImage->Height()) {
      fill(0, w, r, h, AOutside, 1);
      break;
    }
    if (cy < 0) {
      const Integer n = std::min(h - r, -cy);
      fill(0, w, r, r + n, AOutside, 1);
      r += n;
      continue;
    }
    const Integer W = AImage->Width(), shift = AImage->BLOCK_SHIFT, unit = AImage->BLOCK_UNIT;
    const Integer mask = AImage->BLOCK_UNIT_MASK, iy = cy & mask;
    const Integer rows = std::min({h - r, unit - iy, AImage->Height() - cy});
    const SBlockPack* blockRow = AImage->seekBlockBP(0, cy >> shift);
    Integer i = 0;
    while (i < w) {
      const Integer cx = x + i;
      if (cx < 0) {
        const Integer n = std::min(w - i, -cx);
        fill(i, n, r, r + rows, AOutside, 1);
        i += n;
        continue;
      }
      if (cx >= W) {
        fill(i, w - i, r, r + rows, AOutside, 1);
        break;
      }
      const Integer ix = cx & mask;
      const SBlockPack* p = blockRow != nullptr ? blockRow + (cx >> shift) : nullptr;
      if (ix == 0 && p != nullptr) {
        const Integer whole = std::min(w - i, W - cx) >> shift;
        if (whole > 0) {
          const std::size_t at = std::size_t(r) * stride + std::size_t(i);
          const SWholeBlocks<Pixel> run{
              p,        whole,  unit,     iy,        rows,
              out + at, stride, AOutside, ASkipZero, ASkip != nullptr ? ASkip + at : nullptr};
          switch (unit) {
            case 4:
              run.template read<4>();
              break;
            case 8:
              run.template read<8>();
              break;
            case 16:
              run.template read<16>();
              break;
            case 32:
              run.template read<32>();
              break;
            default:
              run.template read<0>();
          }
          i += whole << shift;
          continue;
        }
      }
      const Integer n = std::min({w - i, unit - ix, W - cx});
      if (p == nullptr) {
        fill(i, n, r, r + rows, AOutside, 1);
      } else if (p->commit) {
        const std::size_t at = std::size_t(r) * stride + std::size_t(i);
        copyRows(reinterpret_cast<const Byte*>(static_cast<const Pixel*>(p->vAddr) +
                                               iy * p->size.x + ix),
                 std::size_t(p->size.x) * sizeof(Pixel), reinterpret_cast<Byte*>(out + at),
                 stride * sizeof(Pixel), std::size_t(n) * sizeof(Pixel), rows);
        if (ASkip != nullptr) fillRows(ASkip + at, stride, n, rows, Byte{0});
      } else {
        const Pixel v = uniformValue<Pixel>(p);
        if (ASkipZero && v == 0)
          fill(i, n, r, r + rows, AOutside, 1);
        else
          fill(i, n, r, r + rows, v, 0);
      }
      i += n;
    }
    r += rows;
  }
}

// Pixels (x .. x + w - 1, y) of a block image into out; AOutside where the image has none.
// With ASkip (8-bit images only) a uniform block of value 0 reads as AOutside too and its
// pixels are marked 1 in ASkip (0 elsewhere).
template <class Image, class Pixel>
void readRow(const Image* AImage, Integer x, Integer y, Integer w, Pixel AOutside, Pixel* out,
             bool ASkipZero = false, Byte* ASkip = nullptr) {
  readBand<Image, Pixel>(AImage, x, y, w, 1, AOutside, out, w, ASkipZero, ASkip);
}

inline void readImageRow(const CBlockVMTC* AImage, Integer x, Integer y, Integer w,
                         Cardinal AOutside, Cardinal* out) {
  readRow<CBlockVMTC, Cardinal>(AImage, x, y, w, AOutside, out);
}
inline void readChannelRow(const CBlockVCH* AChannel, Integer x, Integer y, Integer w,
                           Byte AOutside, Byte* out) {
  readRow<CBlockVCH, Byte>(AChannel, x, y, w, AOutside, out);
}

// The end of the run of columns from x up to at most x1 (image columns) over which every block
// covering rows y .. y + h - 1 is uncommitted with value v: x itself when the block at x is not,
// or lies outside the image. Whole blocks only: the run ends where such a block ends.
template <class Image>
Integer uniformRunEnd(const Image* AImage, Integer x, Integer x1, Integer y, Integer h, Byte v) {
  if (AImage == nullptr || h <= 0 || y < 0 || y + h > AImage->Height() || x < 0) return x;
  const Integer shift = AImage->BLOCK_SHIFT;
  const Integer by0 = y >> shift, by1 = (y + h - 1) >> shift;
  Integer e = x;
  while (e < x1 && e < AImage->Width()) {
    const Integer bx = e >> shift;
    for (Integer by = by0; by <= by1; ++by) {
      const SBlockPack* p = AImage->seekBlockBP(bx, by);
      if (p == nullptr || p->commit || uniformValue<Byte>(p) != v) return e;
    }
    e = std::min((bx + 1) << shift, AImage->Width());
  }
  return std::min(e, x1);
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

// bltPixelStd(d + i, t[i], weightBy(alpha of t[i], k[i])) for i < n: the normal blit of the
// strip under its layer mask at full opacity, in AVX2 steps where the processor has them (else
// the blend's own packed rows).
void stdMaskRow(psBGRA d, const sBGRA* t, const Byte* k, Integer n);
void stdMaskRowPlain(psBGRA d, const sBGRA* t, const Byte* k, Integer n);

// Rows of a layer kept ready for the view of a move (see selectMoveBlend.h), each blitted
// normally at full opacity onto its d: for i < n the pixel stay[i], its colour with its final
// weight as the alpha byte; but in [lo, hi) the moved pixel (mv, qaux)[i - lo] (its colour; its
// weight w, mask value v and mask weight s in bytes 0 to 2 of qaux) first mixed over the own one
// (the colour of stay[i], the alpha and mask value t and m in bytes 0 and 1 of xaux[i]):
// mixPixelStd at w over (colour, t), then the weight of that alpha under blendBy(m, v, s). The
// alpha bytes of stay and mv are the weights their parts give (weightBy(t, m), weightBy(w,
// blendBy(0, v, s))); xaux is 0 throughout [cutLo, cutHi) (where the moved pixels are drawn as
// kept), and the runs of each side are those weightRuns finds in its row. The kMovedRowPad
// entries of mv and qaux before lo and after hi are of pixels that do not move (qaux 0, the
// alpha byte of mv 0), read by groups reaching past the moved span. AVX2 steps where the
// processor has them; the plain loop reads neither the runs nor the cut nor what lies past
// [lo, hi). The colours of stay
// and mv are kept with the top bit of each byte flipped (kKeptColourFlip), the form the AVX2
// blit reads.
inline constexpr Cardinal kKeptColourFlip = 0x00808080u;
inline constexpr Integer kMovedRowPad = 8;
void cachedViewRows(const SKeptRow* rows, Integer count);
void cachedViewRowPlain(const SKeptRow& r);

// The runs of at least kWeightRunMin pixels of weight 0 or 255 throughout in the n pixels at px
// (their alpha bytes), in order, appended to out.
inline constexpr Integer kWeightRunMin = 16;
void weightRuns(const Cardinal* px, Integer n, std::vector<SWeightRun>& out);

// mixPixelStd(t + i, src[i], w[i]) for i < n; pixels of alpha 0 under a weight take the colour
// with the weight as alpha (the mix's own case) four at a time, the rest the blend rows.
void mixMovedRow(psBGRA t, const Cardinal* src, const Byte* w, Integer n);
void mixMovedRowPlain(psBGRA t, const Cardinal* src, const Byte* w, Integer n);

// Where the selection's first place and its moved place meet, the steps of both in one pass:
// cutAlphaRow(t, s1), selWeightRow(w, src, s2) and mixMovedRow(t, src, w); with m (else nil)
// cutByteRow(m, s1) and blendByteRow(m, v, s2, skip). Groups of eight selected throughout at
// both places (t's alpha cut to 0, then the moved pixel put over it) are written at once; w is
// scratch of n bytes.
void moveOverlapRow(psBGRA t, const Cardinal* src, const Byte* s1, const Byte* s2, PByte m,
                    const Byte* v, const Byte* skip, Byte* w, Integer n);
void moveOverlapRowPlain(psBGRA t, const Cardinal* src, const Byte* s1, const Byte* s2, PByte m,
                         const Byte* v, const Byte* skip, Byte* w, Integer n);

}  // namespace vg::selmove
