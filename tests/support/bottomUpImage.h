// A picture whose rows lie bottom-up behind the same interface: code that walks it must go
// through the row table and the signed row step.
#pragma once

#include "core/TrueCnvs.h"

namespace vg::test {

class BottomUpImage : public TMTC {
 public:
  BottomUpImage(Integer w, Integer h) {
    Resize(w, h);
    for (Integer y = 0; y < h; ++y) m_pTable[y] = (h - 1 - y) * w * 4;
  }
  Integer getSkipLineSize() const override { return -m_dwWidth; }
};

}  // namespace vg::test
