/*
 * Routes pixels to the drawing thread's current pen surface. A pixel callback checks the position
 * and calls the surface's position setter; the start setters pass the pixel on to that surface's
 * final put. PenSurfaceScope swaps the current surface and puts the old one back, so nested scopes
 * must close in reverse order.
 */
#include "core/penPixel.h"

#include <type_traits>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/channelDraw.h"
#include "core/dibCore.h"
#include "core/exUtils.h"

namespace vg {

// The image core installs these two as its drawing callbacks; their shapes must agree.
static_assert(std::is_same_v<decltype(&channelPixelCallback), fptrChannelDrawCallback>);
static_assert(std::is_same_v<decltype(&imagePixelCallback), fptrCirclePixel>);

TPenSurface::TPenSurface() : setPixel1(callSetPixel1), setPixel4(callSetPixel4) {}

namespace {

const TPenSurface kStartSurface;
thread_local const TPenSurface* tlsCurrent = &kStartSurface;

}  // namespace

const TPenSurface& currentPenSurface() { return *tlsCurrent; }

PenSurfaceScope::PenSurfaceScope(const TPenSurface& surface) : saved_(tlsCurrent) {
  tlsCurrent = &surface;
}

PenSurfaceScope::~PenSurfaceScope() { tlsCurrent = saved_; }

void callSetPixel1(PByte dst, Integer, Integer, Cardinal value, Cardinal weight) {
  tlsCurrent->finalPut1(dst, value, weight);
}

void callSetPixel4(psBGRA dst, Integer, Integer, Cardinal col, Cardinal weight) {
  tlsCurrent->finalPut4(dst, col, weight);
}

bool channelPixelCallback(TChannel* channel, Integer x, Integer y, Cardinal value,
                          Cardinal weight) {
  const CDibCore& c = *channel;
  if (!isPointInSize(x, y, c.m_dwWidth, c.m_dwHeight)) return false;
  tlsCurrent->setPixel1(seekTCData8(c, x, y), x, y, value, weight);
  return true;
}

void imagePixelCallback(TMTC* image, Integer x, Integer y, Cardinal col, Cardinal weight) {
  const CDibCore& c = *image;
  if (!isPointInSize(x, y, c.m_dwWidth, c.m_dwHeight)) return;
  tlsCurrent->setPixel4(seekTCData32(c, x, y), x, y, col, weight);
}

Byte putChannelMax(PByte dst, Cardinal value, Cardinal w) {
  // With value 200 and w 128 the candidate is about 100, so a byte already at 150 stays:
  // overlapping puts do not add up.
  const Cardinal v = mul255(value, w);
  if (v > *dst) *dst = static_cast<Byte>(v);
  return *dst;
}

void blendPixelLerpAlpha(psBGRA dst, Cardinal col, Cardinal w) {
  dst->a = static_cast<Byte>(lerp255(col >> 24, dst->a, w));
  // Tests the alpha just written: when it has reached 0, the put is skipped.
  if (dst->a != 0) putPixelStd(dst, col, w);
}

void erasePixelAlpha(psBGRA dst, Cardinal, Cardinal w) {
  if (w != 0) dst->a = static_cast<Byte>(dst->a - mul255(dst->a, w));
}

void cutPixelAlpha(psBGRA dst, Cardinal col, Cardinal w) {
  // The old alpha plays no part: colour alpha 255 with w 55 gives 200, and with w 255 gives 0.
  // Without the test, weight 0 would store the colour's full alpha.
  if (w != 0) dst->a = static_cast<Byte>((255u - w) * (col >> 24) / 255u);
}

}  // namespace vg
