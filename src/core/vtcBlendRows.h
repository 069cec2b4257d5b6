// Row kernels: the packed forms of the per-pixel kernels that have one, each beside its plain
// reference, and the table that maps a per-pixel kernel to its rows.
//
// A piece of a composite never crosses a block of the layer image, so a row of it holds at most
// kMaxVMTCBlockUnit pixels: its weights are gathered into a small array first and then handed
// to the kernel. The normal put (bltPixelStd, putPixelStdSSE, putPixelStd), the one nearly every
// view composite and dab uses, has packed rows here that give the same bytes, and so have the
// blits and mixes of multiply, screen and overlay and the normal mix (blendRowsVec.h); every
// other kernel is called per pixel.
#pragma once

#include "core/blendKernels.h"
#include "core/pixelPut.h"
#include "core/types.h"

namespace vg::vtcrows {

// One pixel of the normal put at weight w (0..255): each colour byte becomes
// div255(s*w + d*(255-w)), the destination alpha stays (w = 0 and 255 fall out of the formula).
// B and R share one 32-bit word as two 16-bit lanes, G goes alone.
inline void stdPixel(psBGRA d, Cardinal col, Cardinal w) {
  const Cardinal x = d->word(), iw = 255u - w;
  const Cardinal br = (col & 0x00FF00FFu) * w + (x & 0x00FF00FFu) * iw;
  const Cardinal g = ((col >> 8) & 0xFFu) * w + ((x >> 8) & 0xFFu) * iw;
  d->setWord(div255(br & 0xFFFFu) | (div255(g) << 8) | (div255(br >> 16) << 16) |
             (x & 0xFF000000u));
}

// bltPixelStd(dst + j, src[j], mul255(a, alpha of src[j])) for j < n.
void stdRowSrcAlpha(psBGRA dst, const sBGRA* src, Integer n, Cardinal a);
// The same over h rows of w pixels; the row steps are in pixels and may be negative. Takes the
// widest form the processor has; the two forms below it are exposed for the tests (the AVX2
// one only where avx2Available() answers true).
void stdPieceSrcAlpha(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                      Integer h, Cardinal a);
void stdPieceSrcAlphaSSE2(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                          Integer h, Cardinal a);
void stdPieceSrcAlphaAVX2(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep, Integer w,
                          Integer h, Cardinal a);
void stdPieceSrcAlphaPlain(psBGRA dst, Integer dstStep, const sBGRA* src, Integer srcStep,
                           Integer w, Integer h, Cardinal a);
bool avx2Available();
// Whether the processor has the AVX-512 steps the blend rows use (foundation and byte/word).
bool avx512Available();
// One block's part of a band of rows of the normal blit: stored pixels (src, row step srcStep
// in pixels) or, where src is nil, colour col at weight c; at offset dx of the band's rows.
struct StdBandSeg {
  const sBGRA* src;
  Integer srcStep;
  Integer dx, w;
  Cardinal col, c;
};
// Draws h rows of a band: a few rows of each segment at a time, the segments left to right, so
// that the destination is written a few rows at once instead of block by block. Stored segments
// take bltPixelStd(d, s, mul255(a, alpha of s)), uniform ones bltPixelStd(d, col, c). Packed forms
// as stdPieceSrcAlpha; the plain one is the reference for the tests.
void stdBandSrcAlpha(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                     Cardinal a);
void stdBandSrcAlphaPlain(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                          Cardinal a);
// bltPixelStd(dst + j, src[j], w[j]) for j < n.
void stdRowWeights(psBGRA dst, const sBGRA* src, const Byte* w, Integer n);
void stdRowWeightsPlain(psBGRA dst, const sBGRA* src, const Byte* w, Integer n);
// bltPixelStd(dst + j, col, w[j]) for j < n.
void stdRowConstWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n);
void stdRowConstWeightsPlain(psBGRA dst, Cardinal col, const Byte* w, Integer n);
// bltPixelStd(dst + j, col, w) for j < n.
void stdRowConst(psBGRA dst, Cardinal col, Integer n, Cardinal w);
void stdRowConstPlain(psBGRA dst, Cardinal col, Integer n, Cardinal w);

// The normal mix onto a row that holds only bg (alpha 0), written without reading the row: what
// filling it with bg and then calling mixPixelStd(dst + j, src[j], mul255(a, alpha of src[j]))
// leaves, that is the source colour at that weight, and bg where the weight is 0 (a is 0..255).
void mixStdRowOverClear(psBGRA dst, const sBGRA* src, Integer n, Cardinal a, Cardinal bg);
void mixStdRowOverClearPlain(psBGRA dst, const sBGRA* src, Integer n, Cardinal a, Cardinal bg);
// mixStdRowOverClear(dst, base, n, ab, bg) and then the normal mix of src at opacity a over that
// row (mixPixelStd(dst + j, src[j], mul255(a, alpha of src[j]))), the base row's copy mixed while
// it is in registers instead of stored and read back.
void mixStdRowOverBase(psBGRA dst, const sBGRA* base, Cardinal ab, Cardinal bg, const sBGRA* src,
                       Integer n, Cardinal a);
void mixStdRowOverBasePlain(psBGRA dst, const sBGRA* base, Cardinal ab, Cardinal bg,
                            const sBGRA* src, Integer n, Cardinal a);
// Where mixStdBlockOverBase puts a block's pixels (edge E): through the cache into scratch
// (E x E, rows packed), around it into the block memory block (the same, 32-byte aligned) and,
// unless rows is nil, into the rows of rows (block row i at rows + i * rowsStep words; 32-byte
// aligned, rowsStep a multiple of eight). The blocks (E x E) at next[0] and next[1], where
// given, are asked for meanwhile: the next ones the caller draws from.
struct SMixedBlockOut {
  psBGRA scratch;
  Cardinal* block;
  Cardinal* rows;
  std::ptrdiff_t rowsStep;
  const sBGRA* next[2] = {};
};
// mixStdRowOverBase(.., base, ab, bg, src, E * E, a) over a block of edge E = 1 << shift (rows
// packed in base and src), put as out says; the Plain form mixes pixel by pixel and copies.
void mixStdBlockOverBase(const SMixedBlockOut& out, Integer shift, const sBGRA* base, Cardinal ab,
                         Cardinal bg, const sBGRA* src, Cardinal a);
void mixStdBlockOverBasePlain(const SMixedBlockOut& out, Integer shift, const sBGRA* base,
                              Cardinal ab, Cardinal bg, const sBGRA* src, Cardinal a);

// The rows of one per-pixel kernel: each draws what the kernel called pixel by pixel along the
// row draws, byte for byte, for weights 0..255.
struct SRowKernel {
  // pixel(dst + j, src[j], mul255(a, alpha of src[j])), h rows of a band.
  void (*bandSrcAlpha)(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                       Cardinal a);
  // pixel(dst + j, src[j], mul255(a, alpha of src[j])) for j < n.
  void (*rowSrcAlpha)(psBGRA dst, const sBGRA* src, Integer n, Cardinal a);
  // pixel(dst + j, src[j], w[j]) for j < n.
  void (*rowWeights)(psBGRA dst, const sBGRA* src, const Byte* w, Integer n);
  // pixel(dst + j, col, w[j]) for j < n.
  void (*rowConstWeights)(psBGRA dst, Cardinal col, const Byte* w, Integer n);
  // pixel(dst + j, col, w) for j < n.
  void (*rowConst)(psBGRA dst, Cardinal col, Integer n, Cardinal w);
  // Under a mask row k: pixel(dst + j, src[j], mul255(mul255(a, alpha of src[j]), k[j])).
  void (*rowSrcAlphaMask)(psBGRA dst, const sBGRA* src, const Byte* k, Integer n, Cardinal a);
  // pixel(dst + j, src[j], mul255(a, k[j])).
  void (*rowMask)(psBGRA dst, const sBGRA* src, const Byte* k, Integer n, Cardinal a);
  // pixel(dst + j, col, mul255(c, k[j])).
  void (*rowConstMask)(psBGRA dst, Cardinal col, const Byte* k, Integer n, Cardinal c);
};

// The packed rows of fn, or nullptr when fn has none (it is then called pixel by pixel).
const SRowKernel* rowKernelOf(fptrPixelPut4core fn);
// The packed rows of fn up to their AVX2 form, and in their SSE2 form only (rowKernelOf takes
// AVX-512 and AVX2 where it can), for the tests; nullptr as rowKernelOf.
const SRowKernel* avx2RowKernelOf(fptrPixelPut4core fn);
const SRowKernel* sse2RowKernelOf(fptrPixelPut4core fn);
// The plain rows of fn (its loops written out), or nullptr as rowKernelOf: the reference the
// tests hold the packed rows to.
const SRowKernel* plainRowKernelOf(fptrPixelPut4core fn);

// fn over a row with per-pixel weights: packed where rows has it (rows = rowKernelOf(fn)).
inline void applyRow(psBGRA d, const sBGRA* s, const Byte* w, Integer n, fptrPixelPut4core fn,
                     const SRowKernel* rows) {
  if (rows != nullptr) {
    rows->rowWeights(d, s, w, n);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, s[j].word(), w[j]);
}

inline void applyRowConst(psBGRA d, Cardinal col, const Byte* w, Integer n, fptrPixelPut4core fn,
                          const SRowKernel* rows) {
  if (rows != nullptr) {
    rows->rowConstWeights(d, col, w, n);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, col, w[j]);
}

// fn over a row of one colour at one weight.
inline void applyRowUniform(psBGRA d, Cardinal col, Cardinal w, Integer n, fptrPixelPut4core fn,
                            const SRowKernel* rows) {
  if (rows != nullptr) {
    rows->rowConst(d, col, n, w);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, col, w);
}

}  // namespace vg::vtcrows
