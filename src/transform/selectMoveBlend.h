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

}  // namespace vg::selmove
