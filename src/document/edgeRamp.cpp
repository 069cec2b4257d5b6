// The edge ramp's running sum, reached in steps of a power of two.
#include "document/edgeRamp.h"

#include <algorithm>
#include <cmath>

namespace vg {

Single edgeRampStep(Single ASlope) {
  const Single s = std::fabs(ASlope);
  return s == 0.0f ? 1000.0f : 1.0f / s;
}

Single edgeRampFactor(Single e, Single b) {
  const Single f = e + b;
  Single g = e + f;
  if (f > 1.0f) g -= (f - 1.0f) * (f - 1.0f) / b;
  g /= 2.0f;
  return std::clamp(g, 0.0f, 1.0f);
}

SRampSum edgeRampSumPlain(Single b, std::int64_t AN) {
  Single e = 0.0f;
  std::int64_t j = 0;
  for (; j < AN && e < 1.0f; ++j) e = e + b;
  return {e, j};
}

// Within one binade every single sum lies on a grid of one spacing, so e + b rounds to e plus
// the same multiple of it each time, but for a tie, where the first rounding may differ (ties go
// to the even neighbour, after which the sum stays even). Two equal steps inside the binade thus
// mean every further step inside it is that step again; those are taken at once, stopping two
// short of the binade's top where the grid widens.
SRampSum edgeRampSum(Single b, std::int64_t AN) {
  Single e = 0.0f;
  std::int64_t j = 0;
  Single lastStep = -1.0f;
  int lastExp = 0;
  while (j < AN && e < 1.0f) {
    const Single f = e + b;
    ++j;
    if (f == e) return {e, AN};  // the sum no longer grows
    int expE = 0, expF = 0;
    std::frexp(e, &expE);
    std::frexp(f, &expF);
    const Single step = f - e;  // exact: both on the grid of the binade of f
    const bool sameBinade = e > 0.0f && expE == expF;
    if (sameBinade && step == lastStep && expE == lastExp) {
      const double top = std::ldexp(1.0, expF);
      const double room = std::floor((top - double(f)) / double(step)) - 2.0;
      if (room > 0.0) {
        const std::int64_t t = std::min<std::int64_t>(std::int64_t(room), AN - j);
        e = Single(double(f) + double(t) * double(step));
        j += t;
        lastStep = -1.0f;
        continue;
      }
    }
    lastStep = sameBinade ? step : -1.0f;
    lastExp = expF;
    e = f;
  }
  return {e, j};
}

}  // namespace vg
