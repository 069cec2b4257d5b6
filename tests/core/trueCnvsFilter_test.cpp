// Whole-image filters and transforms of the 32-bit image.
#include <gtest/gtest.h>

#include <vector>

#include "core/TrueCnvs.h"

namespace vg {
namespace {

// Pixel (x, y) gets a distinct word: blue x, green y, red 0x40, alpha 0x80 + x + y.
void fillCoords(TMTC& img) {
  // The fields stay apart only while x and y are below 256 and x + y is below 128. In a bigger
  // image green would run into red or the top of alpha would be lost, and two pixels could share a
  // word.
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x)
      img.seekPixel(x, y)->setWord(((0x80u + x + y) << 24) | 0x400000u | (Cardinal(y) << 8) |
                                   Cardinal(x));
}

// Must stay the same formula as in fillCoords, because the tests name a moved pixel by the place
// it came from. coordWord(2, 1) is 0x83400102: alpha 0x83, red 0x40, green 1, blue 2.
Cardinal coordWord(Integer x, Integer y) {
  return ((0x80u + x + y) << 24) | 0x400000u | (Cardinal(y) << 8) | Cardinal(x);
}

// The first three operations act on the whole word, alpha included. FilterNot turns only the
// colour: a full inversion of 0x32123456 would be 0xCDEDCBA9, while the expected 0x32EDCBA9 keeps
// the alpha 0x32.
TEST(TMTCEffects, BitwiseTable) {
  struct Case {
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*apply)(TMTC&);
    Cardinal want;
  };
  // clang-format off
  const Case cases[] = {
      {[](TMTC& i) { i.FilterOr(0xFF000000u); }, 0xFF123456u},
      {[](TMTC& i) { i.FilterAnd(0x00FFFFFFu); }, 0x00123456u},
      {[](TMTC& i) { i.FilterXor(0x0F0F0F0Fu); }, 0x3D1D3B59u},
      {[](TMTC& i) { i.FilterNot(); }, 0x32EDCBA9u},
  };
  // clang-format on
  for (const Case& c : cases) {
    TMTC img(2, 2);
    img.fillAll(0x32123456u);
    c.apply(img);
    EXPECT_EQ(img.getColor(1, 1), c.want);
  }
  TMTC img(3, 3);
  // The new image is zero, so an OR with 1 marks the pixels that were reached. This box hangs over
  // the 3 x 3 image and is cut in place to the single pixel (2, 2).
  sBox box{2, 2, 5, 5};
  EXPECT_TRUE(img.effectOr(&box, 1));
  EXPECT_EQ(box, (sBox{2, 2, 1, 1}));
  // Column 3 is one past the last, so nothing is left after clipping: the answer is false and (2,
  // 2) keeps its 1.
  sBox out{3, 0, 1, 1};
  EXPECT_FALSE(img.effectXor(&out, 1));
  EXPECT_EQ(img.getColor(2, 2), 1u);
  EXPECT_EQ(img.getColor(1, 2), 0u);
}

TEST(TMTCFlip, DegenerateBoxesChangeNothing) {
  TMTC img(4, 3);
  fillCoords(img);
  // A single row has no partner to swap with from top to bottom, and a single column none from
  // left to right. The flips still answer true, so true does not mean that a pixel moved.
  sBox row{0, 1, 4, 1}, col{2, 0, 1, 3};
  EXPECT_TRUE(img.flipTB(&row));
  EXPECT_TRUE(img.flipLR(&col));
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x) EXPECT_EQ(img.getColor(x, y), coordWord(x, y));
}

TEST(TMTCFlip, MirrorsAndHalfTurns) {
  // Height 3 has a middle row that is its own mirror, height 4 has none, so both ways of ending
  // the walk at the half are covered.
  for (Integer h : {3, 4}) {
    TMTC a(3, h), b(3, h), c(3, h), d(3, h);
    fillCoords(a);
    fillCoords(b);
    fillCoords(c);
    EXPECT_TRUE(a.flipTB());
    EXPECT_TRUE(b.flipLR());
    EXPECT_TRUE(c.rot180());
    TMTC src(3, h);
    fillCoords(src);
    // The turn into a second image must agree with the in-place turn of c, hence the same expected
    // words for both.
    src.FilterRotate180(&d);
    for (Integer y = 0; y < h; ++y) {
      for (Integer x = 0; x < 3; ++x) {
        EXPECT_EQ(a.getColor(x, y), coordWord(x, h - 1 - y));
        EXPECT_EQ(b.getColor(x, y), coordWord(2 - x, y));
        EXPECT_EQ(c.getColor(x, y), coordWord(2 - x, h - 1 - y));
        EXPECT_EQ(d.getColor(x, y), coordWord(2 - x, h - 1 - y));
      }
    }
  }
  // A box inside the image turns only its own pixels.
  TMTC img(5, 5);
  fillCoords(img);
  sBox box{1, 1, 3, 3};
  EXPECT_TRUE(img.rot180(&box));
  // Inside this box (x, y) takes (4 - x, 4 - y): the centre stays and (3, 2) takes (1, 2), while
  // (0, 0) lies outside and keeps its word.
  EXPECT_EQ(img.getColor(2, 2), coordWord(2, 2));
  EXPECT_EQ(img.getColor(1, 1), coordWord(3, 3));
  EXPECT_EQ(img.getColor(3, 2), coordWord(1, 2));
  EXPECT_EQ(img.getColor(0, 0), coordWord(0, 0));
}

TEST(TMTCTurn, QuarterTurns) {
  TMTC src(3, 2);
  fillCoords(src);
  TMTC right(2, 3), left(2, 3);
  src.FilterRotateRight(&right);
  src.FilterRotateLeft(&left);
  EXPECT_EQ(right.getColor(0, 0), coordWord(0, 1));  // bottom-left comes to the top-left
  // Turned right, row i is source column i read from the bottom up; turned left, it is column 2 -
  // i read from the top down. So right (1, 2) is source (2, 0).
  for (Integer i = 0; i < 3; ++i) {
    for (Integer j = 0; j < 2; ++j) {
      EXPECT_EQ(right.getColor(j, i), coordWord(i, 1 - j));
      EXPECT_EQ(left.getColor(j, i), coordWord(2 - i, j));
    }
  }
  // A destination of the wrong size is left alone instead of written past its rows.
  TMTC wrong(3, 2);
  // The right size would be 2 x 3. Both sizes hold six pixels, so comparing pixel counts alone
  // would not notice the difference.
  src.FilterRotateRight(&wrong);
  // The source has no pixel with alpha 0, so a single written pixel would make this fail.
  EXPECT_TRUE(wrong.isTransparent());
}

TEST(TMTCReduce, SmallenHQ) {
  TMTC src(4, 4);
  Cardinal sumB = 0;
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) {
      // v reaches at most 39 + 93 = 132 and so fits its byte in red and blue. The sixteen values
      // sum to 1056, which gives 66 and the word 0xFF420042.
      const Cardinal v = Cardinal(x * 13 + y * 31);
      src.seekPixel(x, y)->setWord(0xFF000000u | (v << 16) | v);
      sumB += v;
    }
  TMTC one(1, 1);
  src.FilterSmallenHQ(&one);
  EXPECT_EQ(one.getColor(0, 0), 0xFF000000u | ((sumB / 16) << 16) | (sumB / 16));

  // 3 x 3 -> 2 x 2 samples columns 0, 0, 0, 1 and 1, 1, 2, 2 (rows alike).
  TMTC s3(3, 3);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 3; ++x)
      s3.seekPixel(x, y)->setWord((Cardinal(y * 40) << 8) | Cardinal(x * 40));
  TMTC d2(2, 2);
  s3.FilterSmallenHQ(&d2);
  // c0 is 10 and c1 is 60. Green follows the row and blue the column, so swapped axes would show
  // at (1, 0) and (0, 1).
  const Cardinal c0 = (0 + 0 + 0 + 40) / 4, c1 = (40 + 40 + 80 + 80) / 4;
  EXPECT_EQ(d2.getColor(0, 0), (c0 << 8) | c0);
  EXPECT_EQ(d2.getColor(1, 0), (c0 << 8) | c1);
  EXPECT_EQ(d2.getColor(0, 1), (c1 << 8) | c0);
  EXPECT_EQ(d2.getColor(1, 1), (c1 << 8) | c1);
}

TEST(TMTCReduce, SmallenBlocksOverlapAndClamp) {
  TMTC src(4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) src.seekPixel(x, y)->setWord(Cardinal(x * 10 + y));
  TMTC dst(2, 2);
  src.FilterSmallen(&dst);
  // 3 x 3 blocks at 0 and 2; the second clamps (its third column repeats column 3).
  auto avg = [](std::vector<Integer> xs, std::vector<Integer> ys) {
    // The pixels use only the blue byte, with values up to 33, so the average is already the whole
    // expected word. Columns 2, 3, 3 with rows 0, 1, 2 sum to 249, which gives 27.
    Cardinal s = 0;
    for (Integer y : ys)
      for (Integer x : xs) s += Cardinal(x * 10 + y);
    return s / 9;
  };
  EXPECT_EQ(dst.getColor(0, 0), avg({0, 1, 2}, {0, 1, 2}));
  EXPECT_EQ(dst.getColor(1, 0), avg({2, 3, 3}, {0, 1, 2}));
  EXPECT_EQ(dst.getColor(1, 1), avg({2, 3, 3}, {2, 3, 3}));

  TMTC part(2, 2);
  part.fillAll(0xDEADBEEFu);
  // Five columns are asked for from column 1, but only one is there. Just (1, 0) is written, with
  // the same value as in the full run, and its neighbours keep the marker.
  EXPECT_TRUE(src.FilterSmallenPart(&part, 1, 0, 5, 1));
  EXPECT_EQ(part.getColor(1, 0), dst.getColor(1, 0));
  EXPECT_EQ(part.getColor(0, 0), 0xDEADBEEFu);
  EXPECT_EQ(part.getColor(1, 1), 0xDEADBEEFu);
  EXPECT_FALSE(src.FilterSmallenPart(&part, 2, 0, 1, 1));
}

TEST(TMTCStretch, NearestNeighbour) {
  TMTC src(2, 1);
  src.seekPixel(0, 0)->setWord(0xFF0000AAu);
  src.seekPixel(1, 0)->setWord(0xFF0000BBu);
  TMTC dst(5, 4);
  // Two source columns spread over four, so each shows twice; row 0 and column 0 lie outside the
  // box and stay zero.
  const sBox dbx{1, 1, 4, 3}, sbx{0, 0, 2, 1};
  EXPECT_TRUE(dst.stretchImage(&src, &dbx, &sbx));
  for (Integer y = 1; y < 4; ++y) {
    EXPECT_EQ(dst.getColor(1, y), 0xFF0000AAu);
    EXPECT_EQ(dst.getColor(2, y), 0xFF0000AAu);
    EXPECT_EQ(dst.getColor(3, y), 0xFF0000BBu);
    EXPECT_EQ(dst.getColor(4, y), 0xFF0000BBu);
    EXPECT_EQ(dst.getColor(0, y), 0u);
  }
  EXPECT_EQ(dst.getColor(1, 0), 0u);

  // 3 source rows into 7: the 16.16 row walk with the rounded step 28087.
  TMTC tall(1, 3);
  for (Integer y = 0; y < 3; ++y) tall.seekPixel(0, y)->setWord(Cardinal(y + 1));
  TMTC out(1, 7);
  const sBox ob{0, 0, 1, 7}, tb{0, 0, 1, 3};
  EXPECT_TRUE(out.stretchImage(&tall, &ob, &tb));
  // 3 * 65536 / 7 is 28086.86, hence the step 28087. Row 3 is at 84261, past 65536, and shows
  // source row 1; row 5 is at 140435, past 131072, and shows source row 2.
  const Cardinal want[] = {1, 1, 1, 2, 2, 3, 3};
  for (Integer y = 0; y < 7; ++y) EXPECT_EQ(out.getColor(0, y), want[y]) << y;

  const sBox away{9, 9, 2, 2};
  EXPECT_FALSE(dst.stretchImage(&src, &away, &sbx));
}

TEST(TMTCRotation, IdentityShiftsByOneAndFillsOutside) {
  const Integer W = 6, H = 4;
  TMTC src(W, H);
  fillCoords(src);
  TMTC dst(W, H);
  // Braces forbid narrowing from integer to float unless the value is a constant that fits, so W
  // and H have to stay constants.
  const TPointF cp{W / 2, H / 2};
  EXPECT_TRUE(src.BltRotation(&dst, &cp, 0.0f, 1.0f));
  for (Integer y = 0; y < H; ++y) {
    for (Integer x = 0; x < W; ++x) {
      // The last column would read source x = 6 and the last row source y = 4. Neither exists, so
      // the outside colour appears there.
      if (x == W - 1 || y == H - 1)
        EXPECT_EQ(dst.getColor(x, y), 0x00808080u) << x << "," << y;
      else
        EXPECT_EQ(dst.getColor(x, y), coordWord(x + 1, y + 1)) << x << "," << y;
    }
  }

  // The outside colour is the one the drawing window sets.
  const Cardinal saved = getRotationOutsideColor();
  // This colour is shared state. It is put back straight after the one call that needs it, because
  // the check above relies on 0x00808080 and must hold in whatever order the tests run.
  setRotationOutsideColor(0xFFCCCCCCu);
  TMTC dst2(W, H);
  const sBox box{4, 2, 10, 10};
  EXPECT_TRUE(src.BltRotationPart(&dst2, &cp, &box, 0.0f, 1.0f));
  setRotationOutsideColor(saved);
  EXPECT_EQ(dst2.getColor(4, 2), coordWord(5, 3));
  EXPECT_EQ(dst2.getColor(5, 3), 0xFFCCCCCCu);
  EXPECT_EQ(dst2.getColor(3, 2), 0u);  // outside the box

  const sBox away{W, 0, 2, 2};
  EXPECT_FALSE(src.BltRotationPart(&dst2, &cp, &away, 0.0f, 1.0f));
}

TEST(TMTCRotation, HalfTurnAboutTheCentre) {
  const Integer W = 5, H = 5;
  TMTC src(W, H);
  fillCoords(src);
  TMTC dst(W, H);
  // Centre of dst (1.5, 1.5) maps to cp; turned by pi each step goes backwards.
  const TPointF cp{2.0f, 2.0f};
  EXPECT_TRUE(src.BltRotation(&dst, &cp, 3.14159265f, 1.0f));
  // dest(1, 1) is 0.5 left and up of the centre: source cp + (0.5, 0.5), rounded by +0.5.
  EXPECT_EQ(dst.getColor(1, 1), coordWord(3, 3));
  // (2, 2) is 0.5 past the centre, so the source is 2 - 0.5 + 0.5 = 2. (4, 4) is 2.5 past it,
  // which gives 2 - 2.5 + 0.5 = 0.
  EXPECT_EQ(dst.getColor(2, 2), coordWord(2, 2));
  EXPECT_EQ(dst.getColor(4, 4), coordWord(0, 0));
}

TEST(TMTCFlattenTo24, Table) {
  struct Case {
    Cardinal pixel, bg, want;
  };
  // clang-format off
  const Case cases[] = {
      {0x00000000u, 0x00FFFFFFu, 0xFFFFFFFFu},  // fully transparent: the background
      {0x80000000u, 0x00FFFFFFu, 0xFF7F7F7Fu},  // 255 + (-255 * 128) div 255 = 127
      {0x80FFFFFFu, 0x00000000u, 0xFF808080u},  // 0 + 255 * 128 div 255 = 128
      {0xFF123456u, 0x00FFFFFFu, 0xFF123456u},  // opaque: untouched
      {0x40204060u, 0xFF102030u, 0xFF14283Cu},
  };
  // clang-format on
  for (const Case& c : cases) {
    // In the last case alpha is 64: red 16 + 16 * 64 div 255 = 20, green 32 + 8 = 40, blue 48 + 12
    // = 60. The result is opaque whatever the top byte of the background holds.
    TMTC img(1, 1);
    img.seekPixel(0, 0)->setWord(c.pixel);
    img.convert32to24(c.bg);
    EXPECT_EQ(img.getColor(0, 0), c.want) << std::hex << c.pixel;
  }
}

}  // namespace
}  // namespace vg
