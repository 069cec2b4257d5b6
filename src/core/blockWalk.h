// Typed piece walks between a block image and a flat image, for code inside the library: the
// box is clipped to both images in place (false when nothing is left), then step(&dstPos,
// &piece) runs for each piece, split at the block image's blocks. effectAreaTo and
// effectAreaFrom are these walks with their untyped steps.
#pragma once

#include "core/blocks.h"

namespace vg {

// The block image is the source; dstSize is the flat destination's size.
template <class F>
bool walkPiecesTo(const CBlockImage& src, const sSize& dstSize, psPos dstPos, psBox srcBox,
                  F step) {
  if (!clipBltBox(&dstSize, src.PSZ(), dstPos, srcBox)) return false;
  walkBlockPieces(*srcBox, *dstPos, src.BLOCK_UNIT, false, [&](const SBlockPiece& pc) {
    const TPoint dp{pc.dx, pc.dy};
    const sBox piece{pc.sx, pc.sy, pc.w, pc.h};
    step(&dp, &piece);
    return true;
  });
  return true;
}

// The block image is the destination; srcSize is the flat source's size.
template <class F>
bool walkPiecesFrom(const CBlockImage& dst, const sSize& srcSize, psPos dstPos, psBox srcBox,
                    F step) {
  if (!clipBltBox(dst.PSZ(), &srcSize, dstPos, srcBox)) return false;
  walkBlockPieces(*srcBox, *dstPos, dst.BLOCK_UNIT, true, [&](const SBlockPiece& pc) {
    const TPoint dp{pc.dx, pc.dy};
    const sBox piece{pc.sx, pc.sy, pc.w, pc.h};
    step(&dp, &piece);
    return true;
  });
  return true;
}

}  // namespace vg
