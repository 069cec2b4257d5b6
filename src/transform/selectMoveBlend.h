// The widest steps of the moved-area view's last blend: the normal blit of a strip row under its
// layer mask at full opacity, and of a row of a layer kept ready. Built for AVX2 alone
// (selectMoveBlendAVX2.cpp), so this header names nothing of the engine's: selmove::stdMaskRow
// (selectMoveRows.h) calls it where the processor has AVX2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vg::selmove {

// bltPixelStd(d + j, s[j], mul255(alpha of s[j], k[j])) for j below the largest multiple of 8 up
// to n, eight pixels a step; answers that count (0 in a build without AVX2).
std::int32_t stdMaskRowAVX2(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                            std::int32_t n);

// A run [x0, x1) of the pixels of a row kept ready for the view of a move whose weights are all
// 0 (full 0) or all 255 (full 1).
struct SWeightRun {
  std::int32_t x0, x1, full;
};

// Rows of a layer kept ready for the view of a move, each drawn onto its d, for n positions:
// the own pixels stay (colour and, in the alpha byte, the final weight) with their alphas and
// mask values xaux, from position 0; the moved pixels mv with their weights, mask values and mask
// weights qaux, from position lo, over [lo, hi) (lo <= hi <= n), and the eight entries before
// lo and after hi of pixels that do not move (qaux 0, weight 0); xaux is 0 throughout
// [cutLo, cutHi). The runs of weight 0 or 255 of each side (columns of their rows, position x at
// column x + origin) may be passed over or copied whole; the rows stayAhead and mvAhead entries
// on are asked for on the way. There are `rows` such rows alike: row k's d, stay and xaux, mv
// and qaux are dStride, stayStride and mvStride entries times k on from row 0's, and every row
// has the same n, [lo, hi), cut and runs (each row's weights 0 or 255 throughout each run).
struct SKeptRow {
  std::uint32_t* d;
  const std::uint32_t* stay;
  const std::uint16_t* xaux;
  const SWeightRun* stayRuns;
  std::int32_t stayRunCount, stayRunOrigin;
  const std::uint32_t* mv;
  const std::uint32_t* qaux;
  const SWeightRun* mvRuns;
  std::int32_t mvRunCount, mvRunOrigin;
  std::int32_t n, lo, hi, cutLo, cutHi;
  std::int32_t stayAhead, mvAhead;
  std::int32_t rows;
  std::ptrdiff_t dStride, stayStride, mvStride;
};

// The rows (selectMoveRows.h, cachedViewRows), each onto its d: for j below n, stay[j] blitted
// normally onto d[j], except in [lo, hi) where the moved pixel at position j is mixed over the
// own one first; count entries of rows alike. Answers false in a build without AVX2 or where a
// row is shorter than eight
// (nothing done).
bool cachedViewRowsAVX2(const SKeptRow* rows, std::int32_t count);

}  // namespace vg::selmove
