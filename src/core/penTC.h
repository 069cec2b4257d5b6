// CPenTC: the pen-tip image of a stroke, as far as the image core's offset dab reads it: the
// tip's pixels (the TMTC it is) and where a dab of a given radius sits inside it. The brush
// engine builds and fills it.
#pragma once

#include <cmath>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CPenTC : public TMTC {
 public:
  using TMTC::TMTC;

  // False when Ceil(r) exceeds iszR.x (ofs is not written then); otherwise
  // ofs.x = ofs.y = max(0, iszR.x - Ceil(r - fracOfs.x)).
  bool getOffset(sSize& ofs, Single r) const {
    if (static_cast<Integer>(std::ceil(r)) > iszR.x) return false;
    const Single rr = r - fracOfs.x;
    const Integer v = iszR.x - static_cast<Integer>(std::ceil(rr));
    ofs.x = ofs.y = v > 0 ? v : 0;
    return true;
  }

  sSize iszR;       // integer half size of the tip
  TPointF fracOfs;  // sub-pixel offset of the tip's centre
};

}  // namespace vg
