// The widest step of the moved-area view's last blend: the normal blit of a strip row under its
// layer mask at full opacity. Built for AVX2 alone (selectMoveBlendAVX2.cpp), so this header
// names nothing of the engine's: selmove::stdMaskRow (selectMoveRows.h) calls it where the
// processor has AVX2.
#pragma once

#include <cstdint>

namespace vg::selmove {

// bltPixelStd(d + j, s[j], mul255(alpha of s[j], k[j])) for j below the largest multiple of 8 up
// to n, eight pixels a step; answers that count (0 in a build without AVX2).
std::int32_t stdMaskRowAVX2(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                            std::int32_t n);

// One row of a layer kept ready for the view of a move (selectMoveRows.h, cachedViewRow): for j
// below n, the pixel stay[j] (its colour and, in the alpha byte, its final weight) blitted
// normally onto d[j], except in [lo, hi) where the moved pixel at (mv, qaux)[j - lo] is mixed
// over the pixel's own (colour of stay[j], alpha and mask value in xaux[j]) first; xaux is 0
// throughout [cutLo, cutHi). lo <= hi <= n. stay and xaux may be read up to eight entries past
// n. Answers false in a build without AVX2 (nothing done).
bool cachedViewRowAVX2(std::uint32_t* d, const std::uint32_t* stay, const std::uint16_t* xaux,
                       const std::uint32_t* mv, const std::uint32_t* qaux, std::int32_t n,
                       std::int32_t lo, std::int32_t hi, std::int32_t cutLo, std::int32_t cutHi);

}  // namespace vg::selmove
