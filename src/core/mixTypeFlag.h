// Property flags of a blend mode, a one-byte set (bit 0 = mtfNega).
#pragma once

#include <initializer_list>

#include "core/types.h"

namespace vg {

enum TMixTypeFlag : Byte {
  mtfNega,      // merged image is inverted afterwards (subtract mode)
  mtfComplex,   // kernels are more than plain multiply/add/subtract/copy
  mtfInitGray,  // neutral colour is mid grey
  mtfInitSrc,   // a mixing step starts from the source colour instead of c0
  mtfHLS,       // hue-based mode
  mtfNeutral,   // the mode has a neutral colour in bg
  mtfNopSrcTP,  // a source pixel of weight 0 leaves the destination untouched
};

struct bsMixTypeFlag {
  Byte bits = 0;

  constexpr bsMixTypeFlag() = default;
  constexpr bsMixTypeFlag(std::initializer_list<TMixTypeFlag> fs) {
    for (TMixTypeFlag f : fs) bits = Byte(bits | (1u << f));
  }
  constexpr bool contains(TMixTypeFlag f) const { return (bits >> f) & 1u; }
  constexpr bsMixTypeFlag& include(TMixTypeFlag f) {
    bits = Byte(bits | (1u << f));
    return *this;
  }
  constexpr bsMixTypeFlag& exclude(TMixTypeFlag f) {
    bits = Byte(bits & ~(1u << f));
    return *this;
  }
  friend constexpr bool operator==(bsMixTypeFlag, bsMixTypeFlag) = default;
};
static_assert(sizeof(bsMixTypeFlag) == 1);

}  // namespace vg
