// A blend procedure with the copying rule of BlendCopy under another address, so that the
// surface's fills and copies cannot recognise it and take their per-pixel path (the reference
// their whole-row stores are compared with).
#pragma once

#include "base/types.h"

namespace vg::test {

inline Byte copyByHand(Byte, Byte fg, Single) { return fg; }

}  // namespace vg::test
