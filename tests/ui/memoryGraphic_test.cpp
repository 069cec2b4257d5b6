// The off-screen surface: life cycle, clipping, pixel access, copies, blends, output and text.
#include "ui/memoryGraphic.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <vector>

#include "platform/displaySurface.h"
#include "copyByHand.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

constexpr TColor32 kRed32 = TColor32::fromBgra(0xFFFF0000);
constexpr TColor32 kClear = TColor32::fromBgra(0x00FFFFFF);

TColor32 c32(Cardinal v) { return TColor32::fromBgra(v); }

// Each pixel's colour made from its position, so that copies show where they read.
void fillPattern(TMemoryGraphic& g) {
  for (Integer y = 0; y < g.Height(); ++y) {
    for (Integer x = 0; x < g.Width(); ++x)
      g.SetPixel(x, y, c32(0x80000000u | Cardinal(y << 8 | x)));
  }
}

TEST(MemoryGraphic, LifeCycleAndPixelAccess) {
  TMemoryGraphic none;
  EXPECT_FALSE(none.Prepared());
  EXPECT_FALSE(none.Clear());
  EXPECT_EQ(none.GetPixel(0, 0), TColor32{});
  EXPECT_FALSE(none.FillRectangle({0, 0, 5, 5}, kRed32, BlendCopy, BlendCopy));

  TMemoryGraphic tiny(0, 0);  // sizes below 1 become 1
  ASSERT_TRUE(tiny.Prepared());
  EXPECT_EQ(tiny.Width(), 1);
  EXPECT_EQ(tiny.Height(), 1);
  EXPECT_EQ(tiny.GetPixel(0, 0), kClear);

  TMemoryGraphic g(10, 10, kRed32);
  EXPECT_EQ(g.Image().bytesPerLine(), 40);
  EXPECT_EQ(reinterpret_cast<const uchar*>(g.Seek(0, 0)), g.Image().constBits());
  EXPECT_EQ(g.GetPixel(9, 9), kRed32);
  fillPattern(g);
  EXPECT_EQ(g.GetPixel(-5, 3), g.GetPixel(0, 3));
  EXPECT_EQ(g.GetPixel(12, 20), g.GetPixel(9, 9));
  EXPECT_FALSE(g.GetContains(-1, 0));
  EXPECT_TRUE(g.GetContains(9, 9));
  const TColor32 before = g.GetPixel(0, 1);
  g.SetPixel(10, 0, kRed32);  // outside: the next row's first pixel stays
  EXPECT_EQ(g.GetPixel(0, 1), before);
  EXPECT_EQ(g.GetScanLine(10), nullptr);
  EXPECT_EQ(g.GetScanLine(3), g.Seek(0, 3));

  // The same size keeps the pixels, another size clears to Color.
  EXPECT_TRUE(g.SetSize(10, 10));
  EXPECT_EQ(g.GetPixel(3, 2), c32(0x80000203));
  g.SetColor(kClear);
  EXPECT_TRUE(g.SetSize(12, 4));
  for (Integer y = 0; y < 4; ++y) {
    for (Integer x = 0; x < 12; ++x) ASSERT_EQ(g.GetPixel(x, y), kClear);
  }
  g.SetWidth(12);  // unchanged: nothing happens
  g.SetPixel(1, 1, kRed32);
  g.SetWidth(12);
  EXPECT_EQ(g.GetPixel(1, 1), kRed32);
}

TEST(MemoryGraphic, FailedAllocationLeavesTheSurfaceUnprepared) {
  TMemoryGraphic g(4, 4);
  EXPECT_FALSE(g.SetSize(1 << 30, 1 << 30));
  EXPECT_FALSE(g.Prepared());
  EXPECT_EQ(g.Width(), 1 << 30);
  EXPECT_FALSE(g.Clear());
  EXPECT_FALSE(g.FillCircle(TPoint{0, 0}, 5, kRed32, BlendCopy, BlendCopy));
  EXPECT_EQ(g.GetPixel(0, 0), TColor32{});
  EXPECT_TRUE(g.SetSize(2, 2));
}

TEST(MemoryGraphic, CalcDrawRectClipsToTheSurface) {
  struct Case {
    TRect in;
    bool ok;
    TRect out;
  };
  const Case cases[] = {
      {{-5, 0, 5, 10}, true, {0, 0, 5, 10}}, {{8, 8, 20, 20}, true, {8, 8, 10, 10}},
      {{10, 0, 12, 3}, false, {}},           {{3, 3, 3, 8}, false, {}},
      {{-4, -4, 0, 0}, false, {}},
  };
  TMemoryGraphic g(10, 10);
  for (const Case& c : cases) {
    TRect r{-99, -99, -99, -99};
    EXPECT_EQ(g.CalcDrawRect(r, c.in), c.ok);
    if (c.ok)
      EXPECT_EQ(r, c.out);
    else
      EXPECT_EQ(r, (TRect{-99, -99, -99, -99}));  // written only on success
  }
}

TEST(MemoryGraphic, CopiesClipBothSides) {
  std::vector<TColor32> src(8 * 6);
  for (Integer i = 0; i < 8 * 6; ++i) src[std::size_t(i)] = c32(0xFF000000u | Cardinal(i));
  struct Case {
    Integer dx, dy, w, h, sx, sy;
    bool ok;
    TPoint firstDst, firstSrc;  // where the block's first pixel lands and where it came from
  };
  const Case cases[] = {
      {-3, 0, 5, 2, 1, 1, true, {0, 0}, {4, 1}},  // DX = -3 reads from SX + 3
      {2, 1, 4, 4, -2, 0, true, {4, 1}, {0, 0}},  // SX < 0 moves the destination
      {9, 4, 5, 5, 0, 0, true, {9, 4}, {0, 0}},   // clipped by the destination's size
      {20, 0, 3, 3, 0, 0, false, {}, {}},         // entirely outside
      {0, 0, 3, 3, 8, 0, false, {}, {}},          // nothing left of the source
  };
  for (const Case& c : cases) {
    TMemoryGraphic g(10, 5, kClear);
    EXPECT_EQ(g.Copy(c.dx, c.dy, c.w, c.h, src.data(), c.sx, c.sy, 8, 6), c.ok);
    if (c.ok) {
      EXPECT_EQ(g.GetPixel(c.firstDst.x, c.firstDst.y),
                src[std::size_t(c.firstSrc.y * 8 + c.firstSrc.x)]);
    }
  }
}

TEST(MemoryGraphic, CopyToAWiderBuffer) {
  TMemoryGraphic g(4, 3);
  fillPattern(g);
  std::vector<TColor32> dst(6 * 2, kClear);
  EXPECT_TRUE(g.CopyTo(dst.data(), -1, 1, 4, 4, 6, 2, 0, 0));
  EXPECT_EQ(dst[6], g.GetPixel(1, 0));  // row 1, column 0 <- (1, 0)
  EXPECT_EQ(dst[8], g.GetPixel(3, 0));
  EXPECT_EQ(dst[9], kClear);  // width 4 - 1
  EXPECT_EQ(dst[0], kClear);
  EXPECT_FALSE(g.CopyTo(dst.data(), 6, 0, 2, 2, 6, 2, 0, 0));
}

TEST(MemoryGraphic, BlendImageByAlpha) {
  struct Case {
    Cardinal src;
    TBlendProc rgb, a;
    Cardinal expected;
  };
  const Case cases[] = {
      {0x00FF0000, BlendByte, BlendKeep, 0x40102030},  // alpha 0 leaves it
      {0xFFFF0000, BlendByte, BlendKeep, 0x40FF0000},  // alpha 255 copies colour, keeps alpha
      {0x80FF0000, BlendByte, BlendKeep, 0x40871018},  // half way (Trunc)
      {0x80FF0000, BlendCopy, BlendCopy, 0x80FF0000},
      {0x80FF0000, BlendKeep, BlendByte, 0x80102030},  // BlendA gets weight 1
  };
  for (const Case& c : cases) {
    TMemoryGraphic dst(3, 3, c32(0x40102030));
    TMemoryGraphic src(2, 2, c32(c.src));
    EXPECT_TRUE(dst.BlendImage(1, 1, 5, 5, src, 0, 0, c.rgb, c.a));
    EXPECT_EQ(dst.GetPixel(1, 1).bgra(), c.expected);
    EXPECT_EQ(dst.GetPixel(0, 0).bgra(), 0x40102030u);
    // Into an image, Draw is the same blend.
    QImage img(3, 3, QImage::Format_ARGB32);
    img.fill(0x40102030);
    EXPECT_TRUE(src.Draw(img, 1, 1, 5, 5, 0, 0, c.rgb, c.a));
    EXPECT_EQ(img.pixel(1, 1), c.expected);
  }
}

using test::byteByHand;
using test::copyByHand;
using test::keepByHand;

// Copies of colour and alpha fill and copy whole rows; the per-pixel path gives the same bytes,
// clipped alike, into another surface and within one surface whose blocks overlap.
TEST(MemoryGraphic, CopyRowsAgreeWithThePixelPath) {
  const TRect rects[] = {{-3, 2, 9, 6}, {0, 0, 13, 11}, {5, -4, 40, 3}, {12, 10, 20, 20}};
  for (const TRect& r : rects) {
    TMemoryGraphic fast(13, 11), plain(13, 11);
    fillPattern(fast);
    fillPattern(plain);
    EXPECT_EQ(fast.FillRectangle(r, c32(0x7F123456), BlendCopy, BlendCopy),
              plain.FillRectangle(r, c32(0x7F123456), copyByHand, copyByHand));
    EXPECT_EQ(fast.Image(), plain.Image());
  }
  TMemoryGraphic src(9, 7);
  fillPattern(src);
  // Every alpha from 0 to 255 somewhere.
  TMemoryGraphic translucent(9, 7);
  for (Integer y = 0; y < 7; ++y) {
    for (Integer x = 0; x < 9; ++x)
      translucent.SetPixel(x, y, c32(Cardinal((x * 37 + y * 61) & 255) << 24 | 0x00C05010u));
  }
  translucent.SetPixel(0, 0, c32(0x00C05010u));
  translucent.SetPixel(1, 0, c32(0xFFC05010u));
  const TPoint at[] = {{-2, -1}, {0, 0}, {6, 3}, {12, 10}};
  for (const TPoint& p : at) {
    TMemoryGraphic fast(13, 11, kClear), plain(13, 11, kClear);
    fast.Clear();
    plain.Clear();
    EXPECT_TRUE(fast.BlendImage(p.x, p.y, 9, 7, src, 1, 0, BlendCopy, BlendCopy));
    EXPECT_TRUE(plain.BlendImage(p.x, p.y, 9, 7, src, 1, 0, copyByHand, copyByHand));
    EXPECT_EQ(fast.Image(), plain.Image());
    // Within one surface, the block moved onto itself.
    fillPattern(fast);
    fillPattern(plain);
    fast.BlendImage(p.x, p.y, 8, 6, fast, 1, 1, BlendCopy, BlendCopy);
    plain.BlendImage(p.x, p.y, 8, 6, plain, 1, 1, copyByHand, copyByHand);
    EXPECT_EQ(fast.Image(), plain.Image());
    // The blend by alpha over a pattern, keeping the destination's alpha.
    fillPattern(fast);
    fillPattern(plain);
    EXPECT_TRUE(fast.BlendImage(p.x, p.y, 9, 7, translucent, 0, 0, BlendByte, BlendKeep));
    EXPECT_TRUE(plain.BlendImage(p.x, p.y, 9, 7, translucent, 0, 0, byteByHand, keepByHand));
    EXPECT_EQ(fast.Image(), plain.Image());
  }
}

TEST(MemoryGraphic, DrawTextMeasuresOrDrawsOpaque) {
  test::uiApp();
  QFont font;
  font.setPixelSize(12);
  TMemoryGraphic g(60, 20, c32(0x00FFFFFF));
  TRect r{2, 3, 3, 4};
  EXPECT_TRUE(g.DrawText("Wide text", r, font, c32(0xFF000000), platform::kDtCalcRect));
  EXPECT_EQ(r.x0, 2);
  EXPECT_EQ(r.y0, 3);
  EXPECT_GT(r.x1 - r.x0, 20);
  EXPECT_GE(r.y1 - r.y0, 10);
  for (Integer y = 0; y < 20; ++y) {
    for (Integer x = 0; x < 60; ++x) ASSERT_EQ(g.GetPixel(x, y), c32(0x00FFFFFF));
  }
  TRect box{5, 2, 50, 18};
  EXPECT_TRUE(g.DrawText("Text", box, font, c32(0x00000000), platform::kDtSingleLine));
  EXPECT_EQ(box, (TRect{5, 2, 50, 18}));  // not changed
  int dark = 0;
  for (Integer y = 0; y < 20; ++y) {
    for (Integer x = 0; x < 60; ++x) {
      const TColor32 p = g.GetPixel(x, y);
      const bool inside = x >= 5 && x < 50 && y >= 2 && y < 18;
      ASSERT_EQ(p.a, inside ? 255 : 0) << x << "," << y;
      if (p.r < 128) ++dark;
      if (!inside) {
        ASSERT_EQ(p, c32(0x00FFFFFF));
      }
    }
  }
  EXPECT_GT(dark, 5);  // drawn in black although the colour's alpha was 0
}

class Painted : public QWidget {
 public:
  TMemoryGraphic surface{20, 10, TColor32::fromBgra(0x00336699)};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    surface.Draw(p, 0, 0, 20, 10, 0, 0);
  }
};

TEST(MemoryGraphic, DrawShowsTheColourWhateverTheAlpha) {
  test::uiApp();
  Painted w;
  w.resize(20, 10);
  const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.width(), 20);
  EXPECT_EQ(shot.pixel(7, 4), 0xFF336699u);
}

}  // namespace
}  // namespace vg::ui
