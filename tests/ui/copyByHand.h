// Blend procedures with the rules of BlendCopy, BlendByte and BlendKeep under other addresses,
// so that the surface's fills and copies cannot recognise them and take their per-pixel path
// (the reference their whole-row stores are compared with).
#pragma once

#include "base/types.h"
#include "ui/memoryGraphic.h"

namespace vg::test {

using ui::BlendByte;

inline Byte copyByHand(Byte, Byte fg, Single) { return fg; }
inline Byte byteByHand(Byte bg, Byte fg, Single a) { return BlendByte(bg, fg, a); }
inline Byte keepByHand(Byte bg, Byte, Single) { return bg; }

}  // namespace vg::test
