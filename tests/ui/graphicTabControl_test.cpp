// The tab strip (layout, drawing order, hit surface and presses), the path label and the
// drop-down menu button.
#include "ui/graphicTabControl.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include "ui/dropDownMenu.h"
#include "ui/pathLabel.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class TabStrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    CreateAppearanceManager();
  }
  static void TearDownTestSuite() { FreeAppearanceManager(); }
  void SetUp() override {
    tabs.setGeometry(0, 0, 200, 24);
    tabs.SetOnChange([this](TGraphicTabControl*) { ++changes; });
    tabs.show();
  }
  Integer rightOf(Integer i) { return tabs.GetTab(i)->FLeft + tabs.GetTab(i)->TabWidth(); }

  TGraphicTabControl tabs;
  int changes = 0;
};

TEST(TabLayout, OverlapAndSqueezeTables) {
  struct Case {
    std::vector<Integer> widths;
    std::vector<bool> shown;
    Integer stripWidth, margin, squeezeCount;
    std::vector<Integer> lefts;
  };
  const Case cases[] = {
      // Unsqueezed: 4, then each left advances by the width before it less 9.
      {{40, 50, 30}, {true, true, true}, 200, 38, 3, {4, 35, 76}},
      // 4 + 3 x 71 = 217; overflow 217 - 200 + 38 = 55, step 27.5: lefts less 28 and 55.
      {{80, 80, 80}, {true, true, true}, 200, 38, 3, {4, 47, 91}},
      // One tab never squeezes.
      {{400}, {true}, 200, 38, 1, {4}},
      // The pane's four 80-pixel tabs on 200 pixels with margin 30.
      {{80, 80, 80, 80}, {true, true, true, true}, 200, 30, 4, {4, 36, 67, 99}},
      // A hidden tab takes no place but counts in the pane's squeeze.
      {{80, 80, 80, 80}, {true, false, true, true}, 200, 30, 4, {4, -1, 59, 115}},
  };
  for (const Case& c : cases) {
    std::vector<Integer> lefts(c.widths.size(), -1);
    std::unique_ptr<bool[]> shown(new bool[c.shown.size()]);
    for (std::size_t i = 0; i < c.shown.size(); ++i) shown[i] = c.shown[i];
    LayoutOverlappingTabs(c.widths, std::span<const bool>(shown.get(), c.shown.size()),
                          c.stripWidth, c.margin, c.squeezeCount, lefts);
    EXPECT_EQ(lefts, c.lefts);
  }
}

TEST_F(TabStrip, ThreeLongTabsEndTwentyNinePixelsShort) {
  for (const char* caption : {"ブラシ形状", "テクスチャ", "筆圧とにじみ"}) tabs.AddTab(caption);
  Integer unsqueezed = 4;
  for (Integer i = 0; i < 3; ++i) unsqueezed += tabs.GetTab(i)->TabWidth() - 9;
  ASSERT_GT(unsqueezed, 200 - 38);
  EXPECT_EQ(tabs.GetTab(0)->FLeft, 4);
  EXPECT_EQ(rightOf(2), 200 - 29);
  // One tab alone is never squeezed, however wide.
  TGraphicTabControl one;
  one.resize(40, 24);
  one.AddTab("ブラシ形状");
  EXPECT_EQ(one.GetTab(0)->FLeft, 4);
}

TEST_F(TabStrip, PressesSelectTheTabDrawnOnTop) {
  for (const char* caption : {"ブラシ形状", "テクスチャ", "筆圧とにじみ"}) tabs.AddTab(caption);
  ASSERT_EQ(tabs.ActiveIndex(), 0);
  // Blank strip right of the last tab, and the frame: nothing.
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(196, 10));
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(0, 10));
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(100, 0));
  EXPECT_EQ(tabs.ActiveIndex(), 0);
  EXPECT_EQ(changes, 0);
  // Tab 1 lies over tab 2 where they overlap (nearer the active tab): a press on tab 2's
  // covered part selects tab 1.
  const Integer overlap = (tabs.GetTab(2)->FLeft + rightOf(1)) / 2;
  ASSERT_LT(tabs.GetTab(2)->FLeft, overlap);
  EXPECT_EQ(tabs.TabAtPoint(overlap, 10), 1);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(overlap, 10));
  EXPECT_EQ(tabs.ActiveIndex(), 1);
  EXPECT_EQ(changes, 1);
  // The active tab lies over both neighbours.
  EXPECT_EQ(tabs.TabAtPoint(overlap, 10), 1);
  EXPECT_EQ(tabs.TabAtPoint(tabs.GetTab(1)->FLeft + 12, 10), 1);
  // The active tab again: no OnChange.
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(overlap, 10));
  EXPECT_EQ(changes, 1);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(rightOf(2) - 4, 10));
  EXPECT_EQ(tabs.ActiveIndex(), 2);
  EXPECT_EQ(changes, 2);
  // A right press selects nothing.
  QTest::mouseClick(&tabs, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(tabs.ActiveIndex(), 2);
}

TEST_F(TabStrip, NoTabsDrawsOnlyTheFrameOverTheWholeControl) {
  const TMemoryGraphic& g = tabs.Image();
  EXPECT_EQ(g.GetPixel(0, 0), clBtnShadow32);
  EXPECT_EQ(g.GetPixel(199, 23), clBtnHighlight32);
  EXPECT_EQ(g.GetPixel(1, 1), clWindowFrame32);
  EXPECT_EQ(g.GetPixel(198, 22), clWindowFrame32);
  EXPECT_EQ(g.GetPixel(100, 12), clBtnFace32);
  EXPECT_EQ(tabs.TabAtPoint(100, 12), -1);
  // With tabs the frame spans the tab height + 1 only; an invalid active index draws no tab.
  tabs.AddTab("A");
  EXPECT_EQ(g.GetPixel(199, 18), clBtnHighlight32);
  tabs.SetActiveIndex(5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tabs.TabAtPoint(10, 10), -1);
  EXPECT_EQ(g.GetPixel(10, 10), clBtnFace32);
}

TEST_F(TabStrip, RemoveTabRedrawsAndKeepsTheActiveIndexOnATab) {
  for (const char* caption : {"A", "B", "C"}) tabs.AddTab(caption);
  tabs.SetActiveIndex(2);
  EXPECT_EQ(tabs.RemoveTab(3), -1);
  EXPECT_EQ(tabs.RemoveTab(-1), -1);
  EXPECT_EQ(tabs.RemoveTab(2), 2);
  EXPECT_EQ(tabs.ActiveIndex(), 1);
  EXPECT_EQ(tabs.TabAtPoint(tabs.GetTab(1)->FLeft + 3, 10), 1);
  EXPECT_EQ(tabs.TabAtPoint(rightOf(1) + 10, 10), -1);  // the removed tab's pixels are gone
  tabs.RemoveTab(0);
  EXPECT_EQ(tabs.ActiveIndex(), 0);
}

TEST_F(TabStrip, TabIndexesBeyondAByte) {
  tabs.setGeometry(0, 0, 8000, 24);
  for (int i = 0; i < 260; ++i) tabs.AddTab("T");
  ASSERT_LT(rightOf(259), 8000 - 29);  // wide enough: no squeeze
  const Integer x = rightOf(259) - 4;
  EXPECT_EQ(tabs.TabAtPoint(x, 10), 259);
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(x, 10));
  EXPECT_EQ(tabs.ActiveIndex(), 259);
  EXPECT_EQ(tabs.TabAtPoint(tabs.GetTab(256)->FLeft + 12, 10), 256);
}

// A squeezed strip of three tabs, the second active, against its golden image.
TEST_F(TabStrip, SqueezedStripMatchesTheGolden) {
  for (const char* caption : {"ブラシ形状", "テクスチャ", "筆圧とにじみ"}) tabs.AddTab(caption);
  tabs.SetActiveIndex(1);
  const QImage shot = tabs.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  test::expectGolden(shot, "tab_strip_squeezed.png");
}

TEST(PathText, MiddleEllipsisKeepsTheStartAndTheName) {
  const auto chars = [](const QString& s) { return int(s.size()); };
  EXPECT_EQ(ElidePathText("/home/a/b.kxi", 20, chars), "/home/a/b.kxi");
  EXPECT_EQ(ElidePathText("/home/user/pictures/cat.kxi", 18, chars), "/home/u.../cat.kxi");
  EXPECT_EQ(ElidePathText("C:\\work\\long folder\\cat.kxi*", 16, chars), "C:\\w...\\cat.kxi*");
  // Not even the name fits: the dots and the whole name, clipped where drawn.
  EXPECT_EQ(ElidePathText("/a/verylongname.kxi", 8, chars), ".../verylongname.kxi");
}

TEST_F(TabStrip, PathLabelShowsAStarWhileModified) {
  TPathLabel label;
  label.resize(600, 20);
  label.SetPath("/home/user/cat.kxi");
  EXPECT_EQ(label.text(), "/home/user/cat.kxi");
  label.SetModified(true);
  EXPECT_EQ(label.text(), "/home/user/cat.kxi*");
  label.SetPath("/tmp/dog.png");
  EXPECT_EQ(label.text(), "/tmp/dog.png*");
  label.SetModified(false);
  EXPECT_EQ(label.text(), "/tmp/dog.png");
  const QString longPath = "/home/user/" + QString(200, 'x') + "/painting.kxi";
  label.SetPath(longPath);
  const QString shown = label.ShownText();
  EXPECT_TRUE(shown.startsWith("/home/user/x")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(".../painting.kxi")) << shown.toStdString();
  EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 600);
}

TEST_F(TabStrip, DropDownWithoutMenuIgnoresPresses) {
  QWidget host;
  host.resize(60, 40);
  auto* button = new TDropDownMenu(&host);
  button->move(10, 10);
  host.show();
  EXPECT_EQ(button->size(), QSize(11, 11));
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(button->Down());
  // With a menu: it drops down below the button and is down while it runs.
  QMenu menu;
  menu.addAction("a");
  button->SetPopupMenu(&menu);
  bool downWhileOpen = false;
  QPoint at;
  QTimer::singleShot(0, [&] {
    downWhileOpen = button->Down();
    at = menu.pos();
    menu.close();
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(downWhileOpen);
  EXPECT_FALSE(button->Down());
  EXPECT_EQ(button->GlyphState(), gsNone);
  EXPECT_EQ(at.y(), button->mapToGlobal(QPoint(0, 11)).y());
}

TEST_F(TabStrip, DropDownDisabledAndEnabledUnderTheCursor) {
  QWidget host;
  host.resize(60, 40);
  auto* button = new TDropDownMenu(&host);
  button->move(10, 10);
  host.show();
  QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
  button->setEnabled(false);
  EXPECT_EQ(button->GlyphState(), gsDisabled);
  button->setEnabled(true);
  EXPECT_EQ(button->GlyphState(), gsActive);
  QCursor::setPos(button->mapToGlobal(QPoint(30, 30)));
  button->setEnabled(false);
  button->setEnabled(true);
  EXPECT_EQ(button->GlyphState(), gsNone);
}

}  // namespace
}  // namespace vg::ui
