// Half-size reduction of 32-bit BGRA images with straight alpha.
//
// Two 2x2 pixel rules (the alpha-weighted mipmap rule and a plain colour average), the block
// reduction that builds one mipmap level of a layer image from the level above, and three region
// reductions between two layer images of the same block edge (half width, half height, both),
// which build the reduced images of a transform. The region reductions weight by alpha with
// their own pair and quad rules, which truncate the alpha where the mipmap rule rounds it up.
//
// Every kernel that walks block memory has a plain per-pixel reference beside it (the *Ref
// forms), kept for the tests that prove them equal.
#pragma once

#include <cstddef>

#include "core/blocks.h"
#include "core/types.h"

namespace vg {

class CBlockVMTC;

// The signature shared by both 2x2 rules, so a caller can hold either in one variable.
// p00, p01 are the upper pair (left, right), p10, p11 the lower pair.
using fptrAverage2x2 = void (*)(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                                const sBGRA* p11);

// Mipmap rule: alpha := (sum of alphas + 3) >> 2 (always written, rounds up); colours := the
// alpha-weighted mean, truncated. With all four alphas 0 the colours of dst are left as they were.
// The mean divides by multiplying with a reciprocal from a table (exact for every sum the rule
// can make); average2x2PixelsRef divides, and the tests hold the two equal.
void average2x2Pixels(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11);
void average2x2PixelsRef(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                         const sBGRA* p11);
// The mipmap rule along a row pair: dst[j] from s0[2j], s0[2j + 1], s1[2j], s1[2j + 1] for j in
// 0..w-1. dst may not overlap the source rows.
// The row form takes eight groups a step where the processor has AVX2 (the AVX2 form, also
// callable alone: the four-group SSE2 steps without it), else four (SSE2); the same bytes. The
// AVX2 form takes eight groups whose sixteen pixels are all opaque by their sums alone.
void average2x2PixelsRow(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w);
void average2x2PixelsRowSSE2(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w);
void average2x2PixelsRowAVX2(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w);
void average2x2PixelsRowRef(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w);
// floor(x / s) for a weighted colour sum x <= 255 * 1020 and an alpha sum s in 1..1020, as the
// fast mipmap rule computes it.
Cardinal divideByAlphaSum(Cardinal x, Cardinal s);
// Plain rule: each colour := (sum of the four) >> 2; the alpha of dst is not written.
void average2x2Colors(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11);

// Pair rule of the region reductions: nothing written when both alphas are 0; otherwise
// alpha := (ap + aq) >> 1 and colours := the alpha-weighted mean, truncated.
void averagePairAlpha(psBGRA dst, const sBGRA* p, const sBGRA* q);
// Quad rule: nothing written when all alphas are 0; otherwise alpha := sum >> 2 (truncated)
// and colours := the alpha-weighted mean, truncated.
void averageQuadAlpha(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11);

// Reduces the committed block src (edge E) into the committed block dst (edge E/2) with the
// mipmap rule, padding included. Does nothing unless both blocks are committed; never reads or
// writes past either block's memory.
void reduceVMTCBlock2x2(psBlockPack dst, const SBlockPack* src);
// The same into a block just committed without a value: the bytes reduceVMTCBlock2x2 leaves in a
// block whose every pixel was clear, dst's memory written whole and never read. Blocks of half
// the edge take eight groups a step where the processor has AVX2 (two rows of an edge of 4), an
// edge of 2 one four-group step. The plain form fills and reduces pixel by pixel.
void reduceVMTCBlock2x2Over(psBlockPack dst, const SBlockPack* src, Cardinal clear);
void reduceVMTCBlock2x2OverRef(psBlockPack dst, const SBlockPack* src, Cardinal clear);
// The same on bare memory for square blocks: dst w x w pixels from src 2w x 2w, rows packed
// (the fast forms above where the edge has one).
void reduceSquare2x2Over(psBGRA dst, const sBGRA* src, Integer w, Cardinal clear);
// The n levels below a square block of edge E at from, each reduced from the one above with
// reduceSquare2x2Over: levels[k] (E >> (k + 1) pixels square, rows packed) over clears[k].
void reduceSquareLevelsOver(Cardinal* const* levels, const Cardinal* clears, Integer n,
                            const Cardinal* from, Integer E);
// The three levels below a square block of edge 16 at from (rows packed), as
// reduceSquareLevelsOver(out, clears, 3, from, 16) makes them (out[k] of edge 8 >> k), in one
// pass that keeps each level in registers for the next. Where rows[k] is not nil, row i of
// out[k] is also written to rows[k] + i * steps[k] (past the cache where it allows: rows[0]
// 32-byte aligned with steps[0] a multiple of eight takes the fast pass).
void reduceLevels16Over(Cardinal* const* out, const Cardinal* clears, const Cardinal* from,
                        Cardinal* const* rows, const std::ptrdiff_t* steps);
// The same, each row of dst also written past the cache to rows + i * rowsStep (32-byte
// aligned, rowsStep a multiple of eight).
void reduceSquare2x2OverStreamed(psBGRA dst, const sBGRA* src, Integer w, Cardinal clear,
                                 Cardinal* rows, std::ptrdiff_t rowsStep);

// Region reductions. r is in source pixels (right and bottom exclusive) and is rounded outwards
// to whole block units; every destination block the rounded region touches is committed. dst
// must have the block edge of src and be at least half as wide (X, XY) and half as high (Y, XY),
// rounded up. Images of different block edges, or an edge below 2, are left alone.
void reduceVMTCHalfX(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);
void reduceVMTCHalfY(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);
void reduceVMTCHalfXY(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);

// Plain references of the region reductions: pixel by pixel in image coordinates.
void reduceVMTCHalfXRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);
void reduceVMTCHalfYRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);
void reduceVMTCHalfXYRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r);

}  // namespace vg
