// Random changes to an image nib between strokes, for the tests that hold the nib engines' kept
// maps equal to maps sampled afresh.
#pragma once

#include <gtest/gtest.h>

#include "brush/penShape.h"
#include "core/channel.h"
#include "support/rng.h"

namespace vg::test {

inline Integer pickIn(Rng& rng, Integer lo, Integer hi) {
  return lo + Integer(rng() % Cardinal(hi - lo + 1));
}

enum class NibStep { newPicture, flattening, angle, pictureInPlace };

// A new random picture of up to 40 x 40 with a random flattening and angle; only the
// flattening; only the angle, mirrored or half a turn on (the same map layout); one byte of the
// picture changed in its buffer, as a brush set again in place would bring.
inline void stepNib(CPenShapeObj& nib, Rng& rng, NibStep step, bool init) {
  switch (step) {
    case NibStep::newPicture: {
      TChannel pic(pickIn(rng, 1, 40), pickIn(rng, 1, 40));
      for (Integer y = 0; y < pic.Height(); ++y)
        for (Integer x = 0; x < pic.Width(); ++x) *pic.at(x, y) = Byte(pickIn(rng, 0, 255));
      ASSERT_TRUE(nib.setImage(&pic, init));
      nib.penParam.flatRate = pickIn(rng, 1, 100) * 10;
      nib.penParam.degree = pickIn(rng, -1800, 1800);
      break;
    }
    case NibStep::flattening:
      nib.penParam.flatRate = nib.penParam.flatRate % 1000 + 10 * pickIn(rng, 1, 50);
      break;
    case NibStep::angle:
      nib.penParam.degree =
          pickIn(rng, 0, 1) ? -nib.penParam.degree : (nib.penParam.degree + 3600) % 3600 - 1800;
      break;
    case NibStep::pictureInPlace: {
      const TChannel* ch = nib.shapeCH.get();
      PByte p = ch->at(pickIn(rng, 0, ch->Width() - 1), pickIn(rng, 0, ch->Height() - 1));
      *p = Byte(*p ^ pickIn(rng, 1, 255));
    }
  }
}

}  // namespace vg::test
