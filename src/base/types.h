// Basic scalar, point and pixel types: the ground floor that the platform hooks, the image
// core and everything above them share.
#pragma once

#include <cstdint>
#include <cstring>

namespace vg {

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Byte = std::uint8_t;
using Single = float;
using PByte = Byte*;

struct TPoint {
  Integer x = 0, y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointF {
  Single x = 0, y = 0;
  friend bool operator==(const TPointF&, const TPointF&) = default;
};

struct sSize {
  Integer x = 0, y = 0;
  friend bool operator==(const sSize&, const sSize&) = default;
};

// Half-open rectangle x0 <= x < x1, y0 <= y < y1; the same record serves as TRect.
struct sRect {
  Integer x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  TPoint p0() const { return {x0, y0}; }
  TPoint p1() const { return {x1, y1}; }
  friend bool operator==(const sRect&, const sRect&) = default;
};
using TRect = sRect;

// Position and size; empty when w <= 0 or h <= 0.
struct sBox {
  Integer x = 0, y = 0, w = 0, h = 0;
  TPoint pos() const { return {x, y}; }
  sSize size() const { return {w, h}; }
  friend bool operator==(const sBox&, const sBox&) = default;
};

using psPos = TPoint*;
using psFPos = TPointF*;
using psSize = sSize*;
using psRect = sRect*;
using psBox = sBox*;

// One 32-bit pixel: bytes B, G, R, A in memory, the word 0xAARRGGBB; straight alpha.
struct sBGRA {
  Byte b, g, r, a;

  Cardinal word() const {
    Cardinal v;
    std::memcpy(&v, this, 4);
    return v;
  }
  void setWord(Cardinal v) { std::memcpy(this, &v, 4); }
  static sBGRA fromWord(Cardinal v) {
    sBGRA p;
    p.setWord(v);
    return p;
  }
  friend bool operator==(const sBGRA&, const sBGRA&) = default;
};
static_assert(sizeof(sBGRA) == 4);
using psBGRA = sBGRA*;

// Every 32-bit put, blit and mix kernel rewrites *dst in place; a is a weight 0..255.
using fptrPixelPut4core = void (*)(psBGRA dst, Cardinal col, Cardinal a);
// The 8-bit puts of channels.
using fptrMixPixel1 = void (*)(PByte dst, Byte a);

// The 8-bit product (a*b*32897) >> 23 in 32-bit unsigned arithmetic; equals a*b/255 for bytes.
constexpr Cardinal mul255(Cardinal a, Cardinal b) { return (a * b * 32897u) >> 23; }

}  // namespace vg
