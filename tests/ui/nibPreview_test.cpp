// Nib-shape and icon previews of the brush settings.
#include "ui/nibPreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/penMethod.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg::ui {
namespace {

constexpr TColor32 kBack{255, 255, 255, 0};
constexpr TColor32 kHeavy{0, 0, 200, 255};  // red 200
constexpr TColor32 kLight{0, 100, 0, 255};  // green 100

// One character per pixel: '#' heavy, '+' light, '.' background, '?' anything else.
std::vector<std::string> picture(const TMemoryGraphic& g) {
  std::vector<std::string> rows;
  for (Integer y = 0; y < g.Height(); ++y) {
    std::string row;
    for (Integer x = 0; x < g.Width(); ++x) {
      const TColor32 c = g.GetPixel(x, y);
      row += c.r == 200 && c.g == 0 && c.b == 0   ? '#'
             : c.r == 0 && c.g == 100 && c.b == 0 ? '+'
             : c.r == 255 && c.g == 255           ? '.'
                                                  : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(NibPreview, DigitizedRoundNibWithMinimumSize) {
  TMemoryGraphic g(11, 11, kBack);
  TPaintParam p(pmPencil6);
  p.FDigitize = true;
  p.SetDiameter(8);
  p.FMinRadius = 0.5f;
  ASSERT_TRUE(DrawShape(p, g, kHeavy, kLight, false, 1.0f));
  // Digitized: every pixel the ellipses touch takes its colour outright.
  const std::vector<std::string> want = {
      "...........",  //
      "...+++++...",  //
      "..+++++++..",  //
      ".++#####++.",  //
      ".++#####++.",  //
      ".++#####++.",  //
      ".++#####++.",  //
      ".++#####++.",  //
      "..+++++++..",  //
      "...+++++...",  //
      "...........",  //
  };
  EXPECT_EQ(picture(g), want);
  EXPECT_EQ(g.GetPixel(0, 0).a, 0);  // the fills keep alpha
}

TEST(NibPreview, ImageNibDrawsItsInk) {
  // A 4 × 2 picture whose left half is ink (dark), drawn at scale 2 into 12 × 8, digitized.
  TChannel img(4, 2);
  img.PixelFill(255);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 2; ++x) *img.at(x, y) = 0;
  TPaintParam p(pmPencil6);
  p.SetShapeImage(&img);
  p.FDigitize = true;
  TMemoryGraphic g(12, 8, kBack);
  ASSERT_TRUE(DrawShape(p, g, kHeavy, kLight, true, 2.0f));
  const std::vector<std::string> want = {
      "............",  //
      "............",  //
      "..####......",  //
      "..####......",  //
      "..####......",  //
      "..####......",  //
      "............",  //
      "............",  //
  };
  EXPECT_EQ(picture(g), want);
  EXPECT_EQ(g.GetPixel(3, 3).a, 255);
  // Anti-aliased: the blank half is cut back to the surface colour, the ink stays heavy.
  p.FDigitize = false;
  ASSERT_TRUE(DrawShape(p, g, kHeavy, kLight, true, 2.0f));
  const TColor32 ink = g.GetPixel(3, 3), blank = g.GetPixel(7, 3);
  EXPECT_EQ(ink.r, 200);
  EXPECT_EQ(ink.g, 0);
  EXPECT_EQ(blank.r, 255);
  EXPECT_EQ(blank.g, 255);
  EXPECT_EQ(blank.a, 255);
}

TEST(NibPreview, IconTakesTheSurfaceAlpha) {
  struct Store : IBuiltinIconStore {
    TMTC pencil{4, 4};
    const TMTC* penIcon(Integer i) const override { return i == 0 ? &pencil : nullptr; }
    const TMTC* icon(Integer) const override { return nullptr; }
  } store;
  store.pencil.fillAll(0xFF102030);
  setBuiltinIconStore(&store);
  TMemoryGraphic g(10, 10, TColor32{1, 2, 3, 77});
  g.Clear();
  TPaintParam p(pmPencil6);
  EXPECT_FALSE(DrawIcon(p, g, TRect{2, 2, 2, 8}));
  ASSERT_TRUE(DrawIcon(p, g, TRect{2, 3, 10, 9}));
  const TColor32 in = g.GetPixel(5, 5), out = g.GetPixel(1, 1);
  EXPECT_EQ(in.b, 0x30);
  EXPECT_EQ(in.g, 0x20);
  EXPECT_EQ(in.r, 0x10);
  EXPECT_EQ(in.a, 77);
  EXPECT_EQ(out.b, 1);
  // An own icon wins over the built-in one.
  TMTC own(2, 2);
  own.fillAll(0xFFFFFFFF);
  p.SetIconImage(&own);
  ASSERT_TRUE(DrawIcon(p, g, TRect{0, 0, 4, 4}));
  EXPECT_EQ(g.GetPixel(1, 1).r, 255);
  EXPECT_EQ(g.GetPixel(1, 1).a, 77);
  setBuiltinIconStore(nullptr);
}

}  // namespace
}  // namespace vg::ui
