// The mixing record used when one layer is merged into another, and its per-pixel step.
#pragma once

#include "core/mixTypeFlag.h"
#include "core/types.h"

namespace vg {

struct sTCMixParam {
  sBGRA c0;                  // work colour a step starts from (unless mtfInitSrc)
  bsMixTypeFlag flags;       // only mtfInitSrc and mtfNopSrcTP are read
  fptrPixelPut4core fnPut1;  // puts the destination into the work colour
  fptrPixelPut4core fnPut2;  // puts the source into the work colour (the mode's put)
};
using pTCMixParam = sTCMixParam*;

// One mixing step: the destination alpha becomes the union of its alpha and the weighted
// source alpha; the colour is built in a work colour from both puts and divided by that union.
void mixPixelByParam(psBGRA dst, Cardinal col, Cardinal a, const sTCMixParam* mix);

}  // namespace vg
