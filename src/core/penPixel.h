// The pen surface: the record of replaceable pixel setters (and the air-map and gamma tables,
// the selection, screen tone and gradation source they read) through which a stroke's pen and
// the image core's dab and circle drawers write their pixels, and the single-pixel put kernels
// that the pens, compositing and merging share.
//
// A surface belongs to one stroke: the renderer that draws the stroke owns it, binds it at the
// stroke's begin to the document the stroke paints, and makes it the drawing thread's current
// surface while it draws (PenSurfaceScope). The image core's drawers read the current surface;
// with none current they use the start values below. One thread never sees another thread's
// surface, and one document's stroke never reads another document's selection or tone.
#pragma once

#include "core/pixelPut.h"
#include "core/types.h"

namespace vg {

class TChannel;
class TMTC;
class IPaintSelection;
class IPaintTone;
class IPaintWindow;

// Position setters: (pixel address, x, y, value or colour, weight 0..255).
using fptrSetPixelEx1 = void (*)(PByte dst, Integer x, Integer y, Cardinal value, Cardinal weight);
using fptrSetPixelEx4 = void (*)(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal weight);
// Final 8-bit put: (byte address, value, weight 0..255) -> the byte written; the shape of
// lerpByteInPlace, so that it can be installed as it is.
using fptrPixelPut1core = Byte (*)(PByte dst, Cardinal value, Cardinal weight);

Byte putChannelMax(PByte dst, Cardinal value, Cardinal w);

// Entries of an air-map table; entry i belongs to the distance i / (kAirMapSize - 1) of the
// radius from the centre. Values are 16.16 weights from 0 to 0xFF0000 (255.0).
inline constexpr Integer kAirMapSize = 2048;

struct TPenSurface {
  fptrSetPixelEx1 setPixel1;                    // 8-bit position setter (penPixelSetter1)
  fptrSetPixelEx4 setPixel4;                    // 32-bit position setter (penPixelSetter4)
  fptrPixelPut1core finalPut1 = putChannelMax;  // final 8-bit put
  fptrPixelPut4core finalPut4 = putPixelStd;    // final 32-bit put
  // The radial density profile of the profile dabs, kAirMapSize entries; nullptr reads as all
  // 0 (every pixel is handed over with weight 0).
  const Integer* airMap = nullptr;
  // The lightness curve of the darken and lighten pens, kAirMapSize entries in 16.16 (65536 =
  // 1.0); nullptr reads as the identity curve.
  const Integer* penGamma = nullptr;

  // What the position setters read (core/paintWindow.h), bound from the painted document: its
  // window (paint level, gradation colour), the enabled selection, the screen tone, and the
  // offset from dab to selection coordinates. Nil: none.
  const IPaintWindow* window = nullptr;
  const IPaintSelection* selection = nullptr;
  const IPaintTone* tone = nullptr;
  TPoint selectionOffset{};
  // While set, choosing the stroke's setters leaves the installed ones as they are (a caller
  // that installs a setter of its own for its work).
  bool locked = false;

  TPenSurface();
};

// The drawing thread's current surface; the start values when no scope is open.
const TPenSurface& currentPenSurface();

// Makes a surface the current one for the life of the scope and restores the previous one on
// exit (also when an exception passes). The surface must outlive the scope.
class PenSurfaceScope {
 public:
  explicit PenSurfaceScope(const TPenSurface& surface);
  ~PenSurfaceScope();
  PenSurfaceScope(const PenSurfaceScope&) = delete;
  PenSurfaceScope& operator=(const PenSurfaceScope&) = delete;

 private:
  const TPenSurface* saved_;
};

// Forwarding setters (the start values of the position setters): hand (pointer, value/colour,
// weight) to the current surface's final put of their width; the position is not used.
void callSetPixel1(PByte dst, Integer x, Integer y, Cardinal value, Cardinal weight);
void callSetPixel4(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal weight);

// Pixel callbacks for the image core's channel-drawing and circle-drawing routines.
// Positions outside the raster are ignored (false); otherwise the pixel goes to the current
// surface's position setter of its width (true).
bool channelPixelCallback(TChannel* channel, Integer x, Integer y, Cardinal value, Cardinal weight);
void imagePixelCallback(TMTC* image, Integer x, Integer y, Cardinal col, Cardinal weight);
// The names under which the image core knows the two callbacks.
inline constexpr auto penChannelPixel = &channelPixelCallback;
inline constexpr auto penCirclePixel = &imagePixelCallback;

// Single-pixel kernels (weight w 0..255).
// (putPixelStd, lerpByteInPlace and blendPixelAlphaOver come from core/pixelPut.h.)
// byte := max(byte, mul255(value, w)); answers the byte (declared above).
// Alpha moves towards the colour's alpha by w; the colour is put at w when alpha stays non-zero.
void blendPixelLerpAlpha(psBGRA dst, Cardinal col, Cardinal w);
// Alpha loses mul255(alpha, w); the colour is kept.
void erasePixelAlpha(psBGRA dst, Cardinal col, Cardinal w);
// Alpha := (255 - w) * colour alpha / 255 when w != 0.
void cutPixelAlpha(psBGRA dst, Cardinal col, Cardinal w);

}  // namespace vg
