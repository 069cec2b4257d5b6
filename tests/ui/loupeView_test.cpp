// The loupe's one-pass view against its plain two passes (the rotated copy, then the
// flattening): random documents with opaque, clear and translucent pixels, random centres,
// turns and magnifications, each background, loupes of every small size and of both row orders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/TTC.h"
#include "support/rng.h"
#include "ui/loupeControl.h"

namespace vg::ui {
namespace {

using test::Rng;

// A quarter of the draws are forced to alpha 255 and a quarter to alpha 0, while the rest keep a
// random alpha. Clear pixels keep their random colour bits, so a path that lets colour through
// under alpha 0 shows up.
Cardinal loupePixelOf(Rng& rng) {
  const Cardinal v = rng();
  switch (v % 4) {
    case 0:
      return v | 0xFF000000u;
    case 1:
      return v & 0x00FFFFFFu;
    default:
      return v;
  }
}

std::unique_ptr<TMTC> newLoupeImage(bool display, Integer w, Integer h) {
  if (display) return std::make_unique<TTC>(w, h, false);
  return std::make_unique<TMTC>(w, h);
}

void expectSameLoupes(Rng& rng, int round, bool display) {
  const Integer sw = Integer(rng() % 90), sh = Integer(rng() % 90);
  TMTC source(sw, sh);
  // Either side can be 0, in which case there may be no pixels to seek; the views are still drawn
  // from such a source.
  if (source.isEnable()) {
    for (Integer y = 0; y < sh; ++y)
      for (Integer x = 0; x < sw; ++x) source.seekPixel(x, y)->setWord(loupePixelOf(rng));
  }
  const Integer w = 1 + Integer(rng() % 70), h = 1 + Integer(rng() % 70);
  const std::unique_ptr<TMTC> fastImage = newLoupeImage(display, w, h);
  const std::unique_ptr<TMTC> plainImage = newLoupeImage(display, w, h);
  TMTC& fast = *fastImage;
  TMTC& plain = *plainImage;
  // Both targets start with the same noise, so a pixel that only one path leaves untouched shows
  // as a difference.
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const Cardinal c = rng();
      fast.seekPixel(x, y)->setWord(c);
      plain.seekPixel(x, y)->setWord(c);
    }
  }
  // The centre runs from -20 to sw + 19, so it can lie outside the source; the added 40 also keeps
  // the modulus above zero when sw is 0.
  const Integer cx = Integer(rng() % Cardinal(sw + 40)) - 20;
  const Integer cy = Integer(rng() % Cardinal(sh + 40)) - 20;
  const Single turns[] = {0,
                          Single(std::numbers::pi / 6),
                          Single(std::numbers::pi / 2),
                          Single(std::numbers::pi),
                          -0.3f,
                          Single(rng() % 10000) / 1000.0f - 5.0f};
  const Single rot = turns[rng() % 6];
  // The random entry covers 0 to 3.999, so a zoom of exactly 0 is possible.
  const Single zooms[] = {1, 0.5f, 0.25f, 0.125f, 2, 0.3f, Single(rng() % 4000) / 1000.0f};
  const Single zoom = zooms[rng() % 7];
  const TLoupeBackground bg = TLoupeBackground(rng() % 3);
  const bool grid = rng() % 2 == 0;
  DrawLoupeView(fast, source, cx, cy, rot, zoom, bg, grid);
  DrawLoupeViewPlain(plain, source, cx, cy, rot, zoom, bg, grid);
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      ASSERT_EQ(fast.getColor(x, y), plain.getColor(x, y))
          << "round " << round << " at " << x << ',' << y << " loupe " << w << 'x' << h
          << " source " << sw << 'x' << sh << " centre " << cx << ',' << cy << " rot " << rot
          << " zoom " << zoom << " background " << bg;
    }
  }
}

TEST(LoupeViewTest, OnePassDrawsWhatTheTwoPassesDraw) {
  Rng rng{0x10C9Eu};
  for (int round = 0; round < 1500; ++round) {
    // The fixed seed repeats the same rounds on every run; even rounds use TTC targets, odd ones
    // TMTC.
    expectSameLoupes(rng, round, round % 2 == 0);
    // ASSERT_EQ returns only from the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace vg::ui
