// The version-5 grade table: the density of a dab, 0..255, by normalised distance from the
// centre (entry i stands for i / maxIndex, the rim at the last entry), built from the same
// grade-map parameters as the version-4 table by another construction; and the shared table of
// normalised distances the version-5 kernels read instead of taking square roots.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/gradeMap.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

// roundToInt without the library call: the processor's conversion in the current rounding
// mode (to nearest, ties to even), the instruction llrint itself runs.
inline Integer nearestInt(double x) {
#if defined(__SSE2__)
  return static_cast<Integer>(_mm_cvtsd_si64(_mm_set_sd(x)));
#else
  return roundToInt(x);
#endif
}

class CGradeMapObj5 {
 public:
  explicit CGradeMapObj5(Integer entries);

  // Rebuilds when p differs; true when it changed.
  bool setParam(const SGradeMapParam& p);
  const SGradeMapParam& param() const { return FMapParam; }
  void buildMap();
  // The density at ratio × maxIndex (rounded); the index is clamped to the table, so a ratio
  // past 1 (a small dab's reaches √2) reads the rim.
  Integer getAlpha(Single ratio) const {
    const Single v = ratio * static_cast<Single>(FMaxIndex);
    const Integer i = std::isfinite(v)
                          ? nearestInt(std::clamp(v, 0.0f, static_cast<Single>(FMaxIndex)))
                          : FMaxIndex;
    return FMapTable[static_cast<std::size_t>(i)];
  }
  Integer entry(Integer i) const { return FMapTable[static_cast<std::size_t>(i)]; }
  const Integer* entries() const { return FMapTable.data(); }
  Integer maxIndex() const { return FMaxIndex; }
  Integer getFlatRate() const { return getGradeMapParamFlatPercent(FMapParam); }
  Integer getAddRate() const { return getGradeMapParamAddPercent(FMapParam); }

 private:
  std::vector<Integer> FMapTable;
  SGradeMapParam FMapParam{};
  Integer FMaxIndex = 0;
};

// D[i][j] = sqrt(i² + j²) / 512 for 0 <= i, j <= 512, built once and shared by every renderer.
inline constexpr Integer kDistanceTableSide = 513;
const Single* distanceTable();
// D[i][j]; indices past 512 take sqrt(i² + j²) / 512 as a larger table would.
Single distanceAt(Integer i, Integer j);
// distanceAt with the table at hand (D = distanceTable()), inside the table without a call.
inline Single distanceAt(const Single* D, Integer i, Integer j) {
  i = std::abs(i);
  j = std::abs(j);
  if (i < kDistanceTableSide && j < kDistanceTableSide) return D[i * kDistanceTableSide + j];
  return distanceAt(i, j);
}

}  // namespace vg
