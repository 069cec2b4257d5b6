// One sample of a ripmap pyramid for a destination pixel's record: the level chosen by the
// record (limited to the pyramid), the sample position in that level, and the blends with the
// next coarser level across and down when the record's weight is above 64.
#pragma once

#include <algorithm>

#include "transform/samplingKernels.h"
#include "transform/transformTypes.h"

namespace vg {

struct TRipmapChoice {
  Integer u = 0, v = 0;
  bool blendU = false, blendV = false;
  Byte tU = 0, tV = 0;
};

inline TRipmapChoice chooseRipmap(const TTransformInfo& t, Integer xCount, Integer yCount) {
  TRipmapChoice c;
  c.u = std::clamp<Integer>(t.tiURipmapLevel, 0, xCount - 1);
  c.v = std::clamp<Integer>(t.tiVRipmapLevel, 0, yCount - 1);
  c.blendU = t.tiURipmapLevel >= 0 && t.tiURipmapLevel < xCount - 1 && t.tiURipmapInterpolate > 64;
  c.blendV = t.tiVRipmapLevel >= 0 && t.tiVRipmapLevel < yCount - 1 && t.tiVRipmapInterpolate > 64;
  c.tU = t.tiURipmapInterpolate;
  c.tV = t.tiVRipmapInterpolate;
  return c;
}

// The position in level (a, b): the offset from the source rectangle's corner (both in 1/64
// pixel) shifted right by the level, as an unsigned shift of the 32-bit pattern.
inline TPoint ripmapPos(TPoint centre, TPoint first64, Integer a, Integer b) {
  const Cardinal dx = static_cast<Cardinal>(centre.x) - static_cast<Cardinal>(first64.x);
  const Cardinal dy = static_cast<Cardinal>(centre.y) - static_cast<Cardinal>(first64.y);
  return {static_cast<Integer>(dx >> a), static_cast<Integer>(dy >> b)};
}

// Per byte (p (255 - t) + q t) * 32897 >> 23.
inline Byte blendByte(Byte p, Byte q, Cardinal t) {
  return static_cast<Byte>(((p * (255u - t) + q * t) * 32897u) >> 23);
}

// sample(out, u, v, position) writes one level's colour into out (which starts as 0).
template <class Sample>
sBGRA sampleRipmapColor(const TRipmapChoice& c, TPoint centre, TPoint first64, Sample sample) {
  auto one = [&](Integer a, Integer b) {
    sBGRA o{0, 0, 0, 0};
    sample(o, a, b, ripmapPos(centre, first64, a, b));
    return o;
  };
  const sBGRA c00 = one(c.u, c.v);
  sBGRA r = c00;
  if (c.blendU && c.blendV) {
    const sBGRA c10 = one(c.u + 1, c.v), c01 = one(c.u, c.v + 1), c11 = one(c.u + 1, c.v + 1);
    sBGRA r0, r1;
    mixColorWeighted(r0, c00, c10, 255u - c.tU, c.tU);
    mixColorWeighted(r1, c01, c11, 255u - c.tU, c.tU);
    mixColorWeighted(r, r0, r1, 255u - c.tV, c.tV);
  } else if (c.blendU) {
    mixColorWeighted(r, c00, one(c.u + 1, c.v), 255u - c.tU, c.tU);
  } else if (c.blendV) {
    mixColorWeighted(r, c00, one(c.u, c.v + 1), 255u - c.tV, c.tV);
  }
  return r;
}

// sample(out, u, v, position) writes one level's byte into out (which starts as init).
template <class Sample>
Byte sampleRipmapByte(const TRipmapChoice& c, TPoint centre, TPoint first64, Byte init,
                      Sample sample) {
  auto one = [&](Integer a, Integer b) {
    Byte o = init;
    sample(o, a, b, ripmapPos(centre, first64, a, b));
    return o;
  };
  const Byte m00 = one(c.u, c.v);
  if (c.blendU && c.blendV) {
    const Byte r0 = blendByte(m00, one(c.u + 1, c.v), c.tU);
    const Byte r1 = blendByte(one(c.u, c.v + 1), one(c.u + 1, c.v + 1), c.tU);
    return blendByte(r0, r1, c.tV);
  }
  if (c.blendU) return blendByte(m00, one(c.u + 1, c.v), c.tU);
  if (c.blendV) return blendByte(m00, one(c.u, c.v + 1), c.tV);
  return m00;
}

}  // namespace vg
