/*
 * Builds a table of whole-number densities by spreading 254 falling levels over the distance from
 * the flat core to the rim. The map type decides only where each level ends, through its knots;
 * buildMap scales those to the table and fills the runs between them. The distance functions at
 * the end are independent of the class and give pixel offsets as lengths divided by 512.
 */
#include "brush/gradeMap5.h"

#include <algorithm>
#include <cmath>

#include "core/exUtils.h"

namespace vg {

namespace {

// The 254 knots of the density levels by map type.
void knots(eGradeMap type, Single (&K)[254]) {
  // Only the ratios K[i] / K[253] are used, so each type may have its own scale, but the knots
  // must not decrease, because buildMap fills forwards.
  switch (type) {
    case GMAP_CIRCLE:
      for (Integer i = 0; i < 254; ++i)
        K[i] = std::sqrt(static_cast<Single>(254 * 254 - (254 - i) * (254 - i)));
      break;
    case GMAP_SQUARE:
    case GMAP_ROUNDTOP: {
      const Integer span = type == GMAP_SQUARE ? 506 : 253;
      Single S = 1;
      K[0] = 1;
      for (Integer i = 1; i < 254; ++i) {
        const double q = 1.0 / ((span - i) * 99.0 / span + 1);
        S += static_cast<Single>(q) * 100;
        K[i] = std::sqrt(S);
      }
      break;
    }
    case GMAP_LINEAR:
      for (Integer i = 0; i < 254; ++i) K[i] = static_cast<Single>(i);
      break;
    case GMAP_PINTOP:
      // The power crowds the knots near the core: knot 126 sits at 0.5^2.5, about 0.18 of the way,
      // so half the levels are spent there.
      for (Integer i = 0; i < 254; ++i)
        K[i] = static_cast<Single>(std::pow(static_cast<Single>(i + 1), 2.5f));
      break;
    default: {
      const Single c = static_cast<Single>(-3.14159265358979323846 / 254 / 2);
      for (Integer i = 0; i < 254; ++i) K[i] = (std::sin(c * static_cast<Single>(253 - i)) + 1) * 2;
      break;
    }
  }
}

}  // namespace

// At least two entries keep FMaxIndex at 1 or more. FMapTable must be declared before FMaxIndex,
// which is computed from its size.
CGradeMapObj5::CGradeMapObj5(Integer entries)
    : FMapTable(static_cast<std::size_t>(std::max(entries, 2))),
      FMaxIndex(static_cast<Integer>(FMapTable.size()) - 1) {
  initGradeMapParam(FMapParam);
  buildMap();
}

bool CGradeMapObj5::setParam(const SGradeMapParam& p) {
  if (isSameGradeMapParam(p, FMapParam)) return false;
  FMapParam = p;
  buildMap();
  return true;
}

void CGradeMapObj5::buildMap() {
  Single K[254];
  knots(FMapParam.mapType, K);
  const Integer N = FMaxIndex;
  // Copies: the packed record's fields are not aligned for a reference.
  const Integer flatRate = FMapParam.flatRate, addRate = FMapParam.addRate;
  // setParam stores the record unchecked, so this clamp keeps core inside the table.
  const Integer flat = std::clamp(flatRate, 0, 1000);
  const Integer add = std::clamp(addRate, 0, 1000);
  const Integer g = 254 * add / 1000;
  const Integer core = N * flat / 1000;
  for (Integer i = 0; i <= core; ++i) FMapTable[static_cast<std::size_t>(i)] = 255;
  Integer j = core + 1;
  const Single last = K[253];
  for (Integer i = 0; i < 254; ++i) {
    // With N = 100, flatRate 200 and a linear type, core is 20 and level 127 ends at 60.16, so at
    // entry 60 with value 128; addRate 500 would raise that value to 191.
    const Single pos = K[i] / last * static_cast<Single>(N - core) + static_cast<Single>(core);
    const Integer end = std::min(static_cast<Integer>(pos), N);
    const Integer value = g + (255 - i) * (254 - g) / 254;
    for (Integer k = std::max(j, 0); k <= end; ++k) FMapTable[static_cast<std::size_t>(k)] = value;
    // The next run starts on this entry, not after it, so where several levels meet on one entry
    // the last and lowest stays.
    j = end;
  }
}

const Single* distanceTable() {
  // Filled once, on the first call; the vector is never resized, so the returned pointer stays
  // valid.
  static const std::vector<Single> table = [] {
    std::vector<Single> t(static_cast<std::size_t>(kDistanceTableSide * kDistanceTableSide));
    for (Integer i = 0; i < kDistanceTableSide; ++i)
      for (Integer j = 0; j < kDistanceTableSide; ++j)
        t[static_cast<std::size_t>(i * kDistanceTableSide + j)] =
            std::sqrt(static_cast<Single>(i * i + j * j)) / 512;
    return t;
  }();
  return table.data();
}

Single distanceAt(Integer i, Integer j) {
  i = std::abs(i);
  j = std::abs(j);
  if (i < kDistanceTableSide && j < kDistanceTableSide)
    return distanceTable()[i * kDistanceTableSide + j];
  // Doubles keep the squares of large offsets from overflowing an integer.
  const double di = i, dj = j;
  return static_cast<Single>(std::sqrt(di * di + dj * dj) / 512);
}

}  // namespace vg
