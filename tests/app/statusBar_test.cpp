// The status bar's texts and panel lookup.
#include <gtest/gtest.h>

#include "app/statusBar.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// Checks the text functions by value, then the panel lookup, first on a plain list of widths and
// last through a live TStatusBar. A memory unit changes only above 1024 of the smaller one: 1024
// still reads in bytes and 1025 becomes 1.00 KB.
TEST(StatusBar, MemoryTexts) {
  const QString l = QStringLiteral("使用メモリ");
  const struct {
    Cardinal bytes;
    const char* text;
  } cases[] = {
      {0, "使用メモリ : 0 Bytes"},
      {1024, "使用メモリ : 1024 Bytes"},
      {1025, "使用メモリ : 1.00 KB"},
      {1048576, "使用メモリ : 1024.00 KB"},
      {1073741824, "使用メモリ : 1024.00 MB"},
      {1073741825, "使用メモリ : 1.00 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(memoryText(l, c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(StatusBar, ViewTexts) {
  EXPECT_EQ(rotationText(30.0f), QStringLiteral("-30.0 °"));
  // The sign is turned round and the value rounded to one decimal, so -12.26 reads 12.3.
  EXPECT_EQ(rotationText(-12.26f), QStringLiteral("12.3 °"));
  EXPECT_EQ(zoomText(100.0f), QStringLiteral("100.0 %"));
  EXPECT_EQ(resolutionText(640, 480), QStringLiteral("640 × 480 px"));
  EXPECT_EQ(tabletTypeText(0), QStringLiteral("タブレット 1"));
  EXPECT_EQ(tabletModeText(false), QStringLiteral("OS 座標"));
}

TEST(StatusBar, FindStatusPartPerPanel) {
  // A panel owns its left edge but not its right one: the hint panel starts at 256 and, being 320
  // wide, ends at 575, so 576 is the next panel's. At 800 the bar is over.
  const auto w = statusPanelWidths(800);  // hint panel 320 wide
  const struct {
    int x;
    Byte part;
  } cases[] = {{0, stiZoom},         {63, stiZoom},           {64, stiRot},
               {128, stiReso},       {255, stiReso},          {256, stiHint},
               {575, stiHint},       {576, stiTabletEnabled}, {608, stiTabletType},
               {688, stiTabletMode}, {799, stiTabletMode},    {800, kNoStatusPart}};
  for (const auto& c : cases) {
    QRect box;
    EXPECT_EQ(findStatusPart(w, 20, {c.x, 5}, &box), c.part) << c.x;
    if (c.part != kNoStatusPart) {
      EXPECT_TRUE(box.contains(c.x, 5));
    }
  }
  EXPECT_EQ(findStatusPart(w, 20, {10, 20}), kNoStatusPart);  // bottom edge excluded
  // A bar narrower than the fixed panels: the hint panel has no width, nothing finds it.
  const auto narrow = statusPanelWidths(400);
  EXPECT_EQ(findStatusPart(narrow, 20, {200, 5}), stiReso);
  // 260 lies in the hint panel at width 800, but here that panel is empty and must be skipped.
  EXPECT_NE(findStatusPart(narrow, 20, {260, 5}), stiHint);
}

TEST(StatusBar, PanelsStartWithTheirTexts) {
  test::testApp();
  TStatusBar bar;
  bar.resize(800, 22);
  EXPECT_EQ(bar.panelText(stiTabletEnabled), QStringLiteral("Off"));
  bar.outputStatusText(QStringLiteral("x"), stiHint);
  EXPECT_EQ(bar.panelText(stiHint), QStringLiteral("x"));
  EXPECT_EQ(bar.findStatusPart({700, 3}), stiTabletMode);
}

}  // namespace
}  // namespace vg::app
