// The preset previews: the frame and the work surface, a swatch shown opaque, the gradient over
// the checkerboard (bare without one, seen through a half-transparent one), the tone white
// without a tone, inverted when negative and blank when its cell is not finite and positive,
// a plain pattern tiled from its offset, blank when zoomed below a pixel, redrawing only on a
// new size; and a screenshot of the four.
#include "ui/presetPreview.h"

#include <gtest/gtest.h>

#include "core/channel.h"
#include "core/patObj.h"
#include "core/tone.h"
#include "gradient/gradObj.h"
#include "support/roundTone.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class PresetPreviews : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    // Other suites may have read another palette into the theme.
    SetThemeColor32(test::fixedPalette());
    host.resize(300, 100);
    host.show();
  }
  // The work pixel (x, y) as shown in the picture.
  static TColor32 shown(const TPresetPreview& p, Integer x, Integer y) {
    return p.Image().GetPixel(x + 2, y + 2);
  }
  QWidget host;
};

// A swatch that counts its redraws.
class CountingSwatch : public TSwatchPreview {
 public:
  using TSwatchPreview::TSwatchPreview;
  void DrawPreview() override {
    ++draws;
    TSwatchPreview::DrawPreview();
  }
  int draws = 0;
};

TEST_F(PresetPreviews, SwatchFrameAndSizes) {
  CountingSwatch swatch(&host);
  // Nothing is drawn before the control has a size.
  swatch.SetColor(TColor32{10, 20, 30, 0});
  EXPECT_EQ(swatch.draws, 0);
  swatch.setGeometry(0, 0, 30, 24);
  swatch.show();
  EXPECT_EQ(swatch.draws, 1);
  EXPECT_EQ(swatch.Work().Width(), 26);
  EXPECT_EQ(swatch.Work().Height(), 20);
  // Alpha 0 is shown opaque.
  EXPECT_EQ(swatch.Color().a, 255);
  EXPECT_EQ(shown(swatch, 5, 5), (TColor32{10, 20, 30, 255}));
  // The frames take the colour and keep the alpha.
  EXPECT_EQ(swatch.Image().GetPixel(0, 5).r, clBtnShadow32.r);
  EXPECT_EQ(swatch.Image().GetPixel(1, 5).r, clWindow32.r);
  // The same size again redraws nothing; a new one does.
  swatch.setGeometry(5, 5, 30, 24);
  EXPECT_EQ(swatch.draws, 1);
  swatch.setGeometry(5, 5, 32, 24);
  EXPECT_EQ(swatch.draws, 2);
  EXPECT_FALSE(swatch.UseCheckBoard());
  EXPECT_TRUE(swatch.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PresetPreviews, GradientOverTheCheckerboard) {
  TGradientPreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 40, 20);
  EXPECT_TRUE(preview.UseCheckBoard());
  // No gradient: the bare checkerboard of 4 x 4 cells, white first.
  EXPECT_EQ(shown(preview, 0, 0), (TColor32{255, 255, 255, shown(preview, 0, 0).a}));
  EXPECT_EQ(shown(preview, 4, 0).r, 204);
  EXPECT_EQ(shown(preview, 4, 4).r, 255);
  // Opaque red to opaque blue: the ends show the colours.
  CGradObj opaque(0xFF0000FFu, 0xFFFF0000u, "g");
  preview.SetGradient(&opaque, initGradAttr());
  EXPECT_EQ(shown(preview, 0, 0).r, 255);
  EXPECT_EQ(shown(preview, 0, 0).b, 0);
  EXPECT_EQ(shown(preview, 35, 0).b, 255);
  EXPECT_GT(shown(preview, 35, 0).b, shown(preview, 35, 0).r);
  // Half-transparent black: the checkerboard shows through, lighter on the white cells.
  CGradObj half(0xFF000000u, 0xFF000000u, "h");
  half.crsg().setColor(0, 0xFF000000u, 65536, 128);
  half.crsg().setColor(1, 0xFF000000u, 65536, 128);
  half.refresh();
  preview.SetGradient(&half, initGradAttr());
  const Byte onWhite = shown(preview, 0, 0).r, onGrey = shown(preview, 4, 0).r;
  EXPECT_GT(onWhite, 100);
  EXPECT_LT(onWhite, 140);
  EXPECT_LT(onGrey, onWhite);
  EXPECT_GT(onGrey, 80);
  // The attribute given is used, not the gradient's own: a two-times repetition returns to red
  // in the middle.
  SGradAttr twice = initGradAttr();
  twice.gradRepCnt = 2;
  preview.SetGradient(&opaque, twice);
  EXPECT_GT(shown(preview, 15, 0).b, 150);
  EXPECT_GT(shown(preview, 20, 0).r, 150);
  preview.SetGradient(nullptr, initGradAttr());
  EXPECT_EQ(shown(preview, 4, 0).r, 204);
}

TEST_F(PresetPreviews, Tones) {
  TTonePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 36, 36);
  const TColor32 window = clWindow32;
  // No tone: white, which multiplies to the window colour.
  EXPECT_EQ(shown(preview, 10, 10).r, window.r);
  EXPECT_EQ(shown(preview, 10, 10).b, window.b);
  // A 50 % dot tone: ink and paper; negative swaps them.
  auto tone = test::makeTone(600, 60, 50, 0);
  preview.SetTone(tone.get());
  Integer dark = 0;
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) dark += shown(preview, x, y).g < window.g / 2 ? 1 : 0;
  EXPECT_GT(dark, 300);
  EXPECT_LT(dark, 700);
  const TColor32 before = shown(preview, 3, 7);
  tone->Fnega = true;
  preview.SetTone(tone.get());
  const TColor32 after = shown(preview, 3, 7);
  EXPECT_NEAR(Integer(before.g) + Integer(after.g), Integer(window.g), 2);
  // A cell that is not finite and positive: white (line 0, dpi 0, zoom 0).
  EXPECT_EQ(TonePreviewCell(600, 100, 0), 0);
  EXPECT_EQ(TonePreviewCell(0, 100, 60), 0);
  EXPECT_EQ(TonePreviewCell(600, 0, 60), 0);
  EXPECT_FLOAT_EQ(TonePreviewCell(600, 50, 60), 5);
  for (const int which : {0, 1, 2}) {
    tone->Fnega = false;
    tone->toneAttr.line = which == 0 ? 0 : 60;
    tone->toneAttr.dpi = which == 1 ? 0 : 600;
    tone->zoom = which == 2 ? 0 : 100;
    preview.SetTone(tone.get());
    for (Integer y = 0; y < 32; y += 5)
      for (Integer x = 0; x < 32; x += 5) ASSERT_EQ(shown(preview, x, y).g, window.g) << which;
  }
}

TEST_F(PresetPreviews, PlainPatternTilesFromItsOffset) {
  TTonePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 40, 40);
  // An 8 x 10 pattern at zoom 100 whose pixel (0, 0) alone is full ink.
  CPat8 pattern(8, 10, 0);
  *static_cast<Byte*>(pattern.FPattern->seek(0, 0)) = 255;
  pattern.ofs = {-3, 5};
  preview.SetTone(&pattern);
  const TColor32 window = clWindow32;
  // Tile pixel (0, 0) lands at (w - 3, 5) = (5, 5), and every 8 and 10 pixels after.
  EXPECT_EQ(shown(preview, 5, 5).g, 0);
  EXPECT_EQ(shown(preview, 13, 15).g, 0);
  EXPECT_EQ(shown(preview, 4, 5).g, window.g);
  EXPECT_EQ(shown(preview, 5, 4).g, window.g);
  // Negative: paper where the ink was.
  pattern.Fnega = true;
  preview.SetTone(&pattern);
  EXPECT_EQ(shown(preview, 5, 5).g, window.g);
  EXPECT_EQ(shown(preview, 6, 5).g, 0);
  // A zoom that makes the tile narrower than a pixel: blank (the cleared window colour).
  pattern.Fnega = false;
  // So does one whose tile would be larger than a tone set's working copy may be (80 M pixels).
  for (const Integer zoom : {10, 100000}) {
    pattern.zoom = zoom;
    preview.SetTone(&pattern);
    for (Integer y = 0; y < 36; y += 3)
      for (Integer x = 0; x < 36; x += 3) ASSERT_EQ(shown(preview, x, y), window) << zoom;
  }
}

TEST_F(PresetPreviews, Screenshot) {
  QWidget strip;
  strip.resize(4 * 44, 44);
  TPenNibPreview nib(&strip);
  TShapeImageParam p;
  initShapeImageParam(p);
  p.Radius = 16;
  p.MinRadius = 0.5f;
  p.Aspect = 0.6f;
  p.Rotation = 30;
  p.AirMap = pamRoundTop;
  nib.SetShapeImageParam(p);
  nib.setGeometry(2, 2, 40, 40);
  TSwatchPreview swatch(&strip);
  swatch.setGeometry(46, 2, 40, 40);
  swatch.SetColor(TColor32{40, 160, 230, 0});
  TGradientPreview gradient(&strip);
  gradient.setGeometry(90, 2, 40, 40);
  CGradObj g(0xFF0000FFu, 0xFFFF0000u, "g");
  g.crsg().setColor(1, 0xFFFF0000u, 65536, 96);
  g.refresh();
  gradient.SetGradient(&g, initGradAttr());
  TTonePreview tone(&strip);
  tone.setGeometry(134, 2, 40, 40);
  auto t = test::makeTone(600, 100, 30, 0);
  tone.SetTone(t.get());
  strip.show();
  test::expectGolden(strip.grab().toImage(), "preset_previews.png");
}

}  // namespace
}  // namespace vg::ui
