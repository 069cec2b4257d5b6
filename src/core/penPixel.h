// Pen pixel slots: the process-wide chain of replaceable pixel setters through which
// every pen generation and the image core's dab and circle drawers write their pixels,
// and the single-pixel put kernels that the pens, compositing and merging share.
// User-interface thread only; nothing here is synchronised.
#pragma once

#include "core/pixelPut.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;

// Position setters: (pixel address, x, y, value or colour, weight 0..255).
using fptrSetPixelEx1 = void (*)(PByte dst, Integer x, Integer y, Cardinal value, Cardinal weight);
using fptrSetPixelEx4 = void (*)(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal weight);
// Final 8-bit put: (byte address, value, weight 0..255) -> the byte written; the shape of
// lerpByteInPlace, so that it can be installed as it is.
using fptrPixelPut1core = Byte (*)(PByte dst, Cardinal value, Cardinal weight);

// The four slots. Start values: callSetPixel1, callSetPixel4, putChannelMax, putPixelStd.
// Whoever installs a setter of its own for a while restores the previous one afterwards
// (see PenSlotGuard below).
extern fptrSetPixelEx1 penPixelSetter1;  // 8-bit position setter
extern fptrSetPixelEx4 penPixelSetter4;  // 32-bit position setter
extern fptrPixelPut1core penFinalPut1;   // final 8-bit put
extern fptrPixelPut4core penFinalPut4;   // final 32-bit put

// Puts every slot back to its start value.
void resetPenPixelSlots();

// Forwarding setters: hand (pointer, value/colour, weight) to the final put of their
// width; the position is not used.
void callSetPixel1(PByte dst, Integer x, Integer y, Cardinal value, Cardinal weight);
void callSetPixel4(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal weight);

// Pixel callbacks for the image core's channel-drawing and circle-drawing routines.
// Positions outside the raster are ignored (false); otherwise the pixel goes to the
// position setter of its width (true).
bool channelPixelCallback(TChannel* channel, Integer x, Integer y, Cardinal value, Cardinal weight);
void imagePixelCallback(TMTC* image, Integer x, Integer y, Cardinal col, Cardinal weight);
// The names under which the image core knows the two callbacks.
inline constexpr auto penChannelPixel = &channelPixelCallback;
inline constexpr auto penCirclePixel = &imagePixelCallback;

// Single-pixel kernels (weight w 0..255).
// (putPixelStd, lerpByteInPlace and blendPixelAlphaOver come from core/pixelPut.h.)
// byte := max(byte, mul255(value, w)); answers the byte.
Byte putChannelMax(PByte dst, Cardinal value, Cardinal w);
// Alpha moves towards the colour's alpha by w; the colour is put at w when alpha stays non-zero.
void blendPixelLerpAlpha(psBGRA dst, Cardinal col, Cardinal w);
// Alpha loses mul255(alpha, w); the colour is kept.
void erasePixelAlpha(psBGRA dst, Cardinal col, Cardinal w);
// Alpha := (255 - w) * colour alpha / 255 when w != 0.
void cutPixelAlpha(psBGRA dst, Cardinal col, Cardinal w);

// Scoped replacement of one slot: stores the new value and restores the old one on exit,
// also when an exception passes.
template <class Fn>
class PenSlotGuard {
 public:
  PenSlotGuard(Fn& slot, Fn value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~PenSlotGuard() { slot_ = saved_; }
  PenSlotGuard(const PenSlotGuard&) = delete;
  PenSlotGuard& operator=(const PenSlotGuard&) = delete;

 private:
  Fn& slot_;
  Fn saved_;
};

}  // namespace vg
