// Row helpers shared by the blend-mode compositing of layer images (vtcCompose.cpp, vtcDraw.cpp).
//
// A piece of a composite never crosses a block of the layer image, so a row of it holds at most
// kMaxVMTCBlockUnit pixels: its weights are gathered into a small array first and then handed
// to the kernel. The normal blit kernel bltPixelStd, the one nearly every view composite uses,
// has packed forms here that give the same bytes; every other kernel is called per pixel.
#pragma once

#include "core/blendKernels.h"
#include "core/types.h"

namespace vg::vtcrows {

// The packed rows replace exactly this kernel.
inline bool isStdBlit(fptrPixelPut4core fn) { return fn == &bltPixelStd; }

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
bool avx2Available();
// One block's part of a band of rows of the normal blit: stored pixels (src, row step srcStep
// in pixels) or, where src is nil, colour col at weight c; at offset dx of the band's rows.
struct StdBandSeg {
  const sBGRA* src;
  Integer srcStep;
  Integer dx, w;
  Cardinal col, c;
};
// Draws h rows of a band: row by row, each segment left to right, so that the destination is
// written as one stream instead of block by block. Stored segments take
// bltPixelStd(d, s, mul255(a, alpha of s)), uniform ones bltPixelStd(d, col, c). Packed forms
// as stdPieceSrcAlpha; the plain one is the reference for the tests.
void stdBandSrcAlpha(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                     Cardinal a);
// Asks for the first rows of a stored segment ahead of the band kernels.
void prefetchBandStart(const StdBandSeg& g, Integer h);
void stdBandSrcAlphaPlain(psBGRA dst, Integer dstStep, const StdBandSeg* segs, Integer n, Integer h,
                          Cardinal a);
// bltPixelStd(dst + j, src[j], w[j]) for j < n.
void stdRowWeights(psBGRA dst, const sBGRA* src, const Byte* w, Integer n);
// bltPixelStd(dst + j, col, w[j]) for j < n.
void stdRowConstWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n);
// bltPixelStd(dst + j, col, w) for j < n.
void stdRowConst(psBGRA dst, Cardinal col, Integer n, Cardinal w);

// The kernel over a row with per-pixel weights: packed when it is the normal blit.
inline void applyRow(psBGRA d, const sBGRA* s, const Byte* w, Integer n, fptrPixelPut4core fn) {
  if (isStdBlit(fn)) {
    stdRowWeights(d, s, w, n);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, s[j].word(), w[j]);
}

inline void applyRowConst(psBGRA d, Cardinal col, const Byte* w, Integer n, fptrPixelPut4core fn) {
  if (isStdBlit(fn)) {
    stdRowConstWeights(d, col, w, n);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, col, w[j]);
}

// The kernel over a row of one colour at one weight: packed when it is the normal blit.
inline void applyRowUniform(psBGRA d, Cardinal col, Cardinal w, Integer n, fptrPixelPut4core fn) {
  if (isStdBlit(fn)) {
    stdRowConst(d, col, n, w);
    return;
  }
  for (Integer j = 0; j < n; ++j) fn(d + j, col, w);
}

}  // namespace vg::vtcrows
