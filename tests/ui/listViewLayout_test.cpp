// The list view's layouts: the inner rectangle, rows and columns, the scroll range and keeping
// an item in view, hit testing, the film strip, the wheel, and the drawing (probes of the drag
// marker and the drop button, the veil, and a golden sheet of every layout checked by eye once).
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "goldenImage.h"
#include "listViewFake.h"
#include "ui/appearanceManager.h"
#include "ui/listView.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

using listtest::TFakeListView;

class ListViewLayout : public listtest::ListViewTest {
 protected:
  void SetUp() override { m_host.setGeometry(40, 30, 400, 300); }
};

TEST_F(ListViewLayout, InnerRectColumnsAndRows) {
  TFakeListView& v = list(lvIconM, {lvcSelect}, 7, 100, 99);
  EXPECT_EQ(v.InnerRect(), (TRect{2, 2, 84, 97}));
  EXPECT_EQ(v.GetInnerWidth(), 82);
  EXPECT_EQ(v.GetColumnCount(), 2);
  EXPECT_EQ(v.GetRowCount(), 3);  // two whole rows and one of 31 pixels
  EXPECT_EQ(v.GetItemSize(), (sSize{32, 32}));
  EXPECT_EQ(v.Image().Width(), 82);
  EXPECT_EQ(v.Image().Height(), 95);
  EXPECT_EQ(v.ScrollBar()->geometry(), QRect(84, 2, 14, 95));
  EXPECT_FALSE(v.ScrollBar()->isHidden());
  v.SetListType(lvDrop);
  EXPECT_EQ(v.GetInnerWidth(), 81);
  EXPECT_TRUE(v.ScrollBar()->isHidden());
  EXPECT_EQ(v.GetItemSize(), (sSize{81, 95}));
  v.SetListType(lvDropMulti);
  EXPECT_EQ(v.GetItemSize(), (sSize{97, 95}));
  v.SetListType(lvListM);
  EXPECT_EQ(v.GetItemSize(), (sSize{82, 32}));
  EXPECT_EQ(v.GetColumnCount(), 1);
  v.SetListType(lvText);
  EXPECT_EQ(v.GetItemSize(), (sSize{82, 20}));
  // A new width reaches the list's item width; a layout that is not supported is refused.
  v.SetBounds(0, 0, 120, 99);
  EXPECT_EQ(v.GetItemSize(), (sSize{102, 20}));
  v.SetSupportType({lvIconS, lvText});
  v.SetListType(lvIconL);
  EXPECT_EQ(v.ListType(), lvText);
  v.SetListType(TListViewType(20));
  EXPECT_EQ(v.ListType(), lvText);
  v.SetListType(lvIconS);
  EXPECT_EQ(v.GetItemSize(), (sSize{24, 24}));
  EXPECT_EQ(v.GetColumnCount(), 4);
}

TEST_F(ListViewLayout, RowsAndColumnsBothWays) {
  TFakeListView& v = list(lvIconM, {}, 7, 100, 99);
  const Integer rows[] = {1, 1, 2, 2, 3, 3, 4}, cols[] = {1, 2, 1, 2, 1, 2, 1};
  for (Integer i = 0; i < 7; ++i) {
    EXPECT_EQ(v.GetRowOf(i), rows[i]) << i;
    EXPECT_EQ(v.GetColumnOf(i), cols[i]) << i;
  }
  v.SetDirection(lvdBottomUp);
  EXPECT_EQ(v.GetRowOf(6), 1);
  EXPECT_EQ(v.GetColumnOf(6), 1);
  EXPECT_EQ(v.GetRowOf(0), 4);
  EXPECT_EQ(v.GetColumnOf(0), 1);
  EXPECT_EQ(v.GetItemRectNormal(6), (TRect{0, 0, 32, 32}));
  EXPECT_EQ(v.GetItemRectNormal(5), (TRect{32, 0, 64, 32}));
  EXPECT_EQ(v.GetItemRectNormal(0), (TRect{0, 96, 32, 128}));
}

TEST_F(ListViewLayout, ScrollRangeInRows) {
  struct Case {
    Integer count;
    bool append;
    Integer max;  // the range is 0..max
    bool enabled;
  };
  const Case cases[] = {
      {7, false, 3, true},  // rows 4: item 6 in row 4, (95 + 1) mod 32 = 0 adds none
      {8, false, 3, true},
      {8, true, 4, true},  // the last item fills the last column: a row for the append
      {7, true, 3, true},
      {5, false, 1, false},  // 3 rows fit: never enabled, the range stays 0..1
      {0, false, 1, false},
  };
  for (const Case& c : cases) {
    TListViewCommandTypes commands{lvcSelect};
    if (c.append) commands += lvcAppend;
    TFakeListView& v = list(lvIconM, commands, c.count, 100, 99);
    v.UpdateScrollBar();
    EXPECT_EQ(v.GetScrollMax(), c.max) << c.count << " " << c.append;
    EXPECT_EQ(v.ScrollEnabled(), c.enabled) << c.count << " " << c.append;
    EXPECT_EQ(v.ScrollBar()->isEnabled(), c.enabled);
    if (c.enabled) {
      EXPECT_EQ(v.GetScrollPageSize(), 3);
    }
  }
  // Inner height 96: (96 + 1) mod 32 leaves a part row, one row more.
  TFakeListView& v = list(lvIconM, {}, 7, 100, 100);
  EXPECT_EQ(v.GetScrollMax(), 4);
  // An enabled range that comes to fit is set back to the view's rows, at position 0.
  v.SetScrollPosition(1);
  v.items().resize(4);
  v.UpdateScrollBar();
  EXPECT_FALSE(v.ScrollEnabled());
  EXPECT_EQ(v.GetScrollMax(), 3);
  EXPECT_EQ(v.GetScrollPageSize(), 3);
  EXPECT_EQ(v.GetScrollPosition(), 0);
}

TEST_F(ListViewLayout, ScrollIntoView) {
  TFakeListView& v = list(lvIconM, {lvcSelect}, 8, 100, 99);
  EXPECT_EQ(v.GetScrollPosition(), 0);
  // Item 6 stands in row 4: it becomes the last fully visible row.
  EXPECT_TRUE(v.SelectItem(6, true));
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_EQ(v.ScrollBar()->value(), 1);  // the toolkit's bar ends at Max + 1 - PageSize
  // Row 1 goes on top.
  v.SelectItem(1, true);
  EXPECT_EQ(v.GetScrollPosition(), 0);
  // SetScrollPosition keeps to 0 .. Max + 1 - view rows.
  v.SetScrollPosition(9);
  EXPECT_EQ(v.GetScrollPosition(), 1);
  v.SetScrollPosition(-4);
  EXPECT_EQ(v.GetScrollPosition(), 0);
  // The item image follows the position: item 2 is in the top row at position 1.
  v.SetScrollPosition(1);
  EXPECT_EQ(v.Image().GetPixel(16, 16), v.items()[2].color);
}

TEST_F(ListViewLayout, HitTesting) {
  TFakeListView& v = list(lvIconM, {lvcSelect}, 7, 100, 99);
  struct Case {
    Integer x, y, index, drop, area;
  };
  // Icon grid, two columns of 32 from (2, 2). Drop positions take X half a cell on.
  const Case icon[] = {
      {2, 2, 0, 0, 0},
      {33, 2, 0, 1, 0},
      {34, 2, 1, 1, 0},
      {50, 2, 1, 2, 0},
      {2, 34, 2, 2, 0},
      {2, 96, 4, 4, 0},
      {34, 96, 5, 5, 0},
      {40, 70, 5, 5, 0},
      {1, 1, 0, 0, 4},
      {34, 66, 5, 5, 0},
      // Right of the last column: no item (the gap after the row's last item for a drop).
      {66, 2, -1, 2, 3},
      {82, 66, -1, 6, 3},
      {85, 10, -1, 2, 4},
  };
  for (const Case& c : icon) {
    EXPECT_EQ(v.GetIndexAtNormal(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(v.GetDropIndexAt(c.x, c.y), c.drop) << c.x << "," << c.y;
    EXPECT_EQ(v.DropIndex(), c.drop);
    EXPECT_EQ(v.GetAreaType(c.x, c.y), c.area) << c.x << "," << c.y;
  }
  // A list, bottom-up: item 6 on top; drop positions take Y half a row on.
  v.SetListType(lvListM);
  v.SetDirection(lvdBottomUp);
  v.SetScrollPosition(0);
  const Case bottomUp[] = {
      {10, 2, 6, 7, 0}, {10, 17, 6, 7, 0}, {10, 18, 6, 6, 0}, {10, 34, 5, 6, 0}, {10, 96, 4, 4, 0},
  };
  for (const Case& c : bottomUp) {
    EXPECT_EQ(v.GetIndexAtNormal(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(v.GetDropIndexAt(c.x, c.y), c.drop) << c.x << "," << c.y;
    EXPECT_EQ(v.GetAreaType(c.x, c.y), c.area) << c.x << "," << c.y;
  }
  // No items: -1 everywhere.
  TFakeListView& empty = list(lvIconM, {}, 0, 100, 99);
  EXPECT_EQ(empty.GetIndexAtNormal(5, 5), -1);
  EXPECT_EQ(empty.GetDropIndexAt(5, 5), -1);
  EXPECT_EQ(empty.GetAreaType(5, 5), 3);
}

TEST_F(ListViewLayout, DropLayoutAreas) {
  TFakeListView& v = list(lvCheckDrop, {lvcSelect}, 4, 120, 30);
  v.SetSelectIndex(2);
  const TMemoryGraphic& box = AppearanceManager->GetCheckBoxImage(false, gsNone);
  const Integer top = 2 + (26 - box.Height()) / 2;
  EXPECT_EQ(v.CheckRect(), (TRect{3, top, 3 + box.Width(), top + box.Height()}));
  EXPECT_EQ(v.GetAreaType(4, top + 1), 1);
  EXPECT_EQ(v.GetAreaType(50, 10), 0);
  EXPECT_EQ(v.GetAreaType(103, 10), 2);  // the button: inner right 103 .. width - 2
  EXPECT_EQ(v.GetAreaType(117, 10), 2);
  EXPECT_EQ(v.GetAreaType(118, 10), 4);
  EXPECT_EQ(v.GetAreaType(50, 28), 4);
  // Without a selection the drop layouts show no item: the area is empty.
  TFakeListView& none = list(lvDrop, {}, 4, 120, 30);
  EXPECT_EQ(none.GetAreaType(50, 10), 3);
  EXPECT_EQ(none.GetIndexAt(50, 10), -1);
}

TEST_F(ListViewLayout, WheelMovesOneRowAndNeverInDropLayouts) {
  TFakeListView& v = list(lvIconM, {lvcSelect}, 20, 100, 99);
  const QPoint inside = v.mapToGlobal(QPoint(30, 30));
  const TPoint at{inside.x(), inside.y()};
  EXPECT_TRUE(v.Scroll({}, -120, at));
  EXPECT_EQ(v.GetScrollPosition(), 1);
  EXPECT_TRUE(v.Scroll({}, -1, at));
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_TRUE(v.Scroll({}, 720, at));
  EXPECT_EQ(v.GetScrollPosition(), 1);
  const QPoint outside = v.mapToGlobal(QPoint(130, 30));
  EXPECT_FALSE(v.Scroll({}, -120, {outside.x(), outside.y()}));
  EXPECT_EQ(v.GetScrollPosition(), 1);
  // Through the widget.
  QWheelEvent down(QPointF(30, 30), QPointF(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&v, &down);
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_TRUE(down.isAccepted());
  for (TListViewType t : {lvDrop, lvCheckDrop, lvDropMulti}) {
    v.SetListType(t);
    EXPECT_FALSE(v.Scroll({}, -120, at)) << t;
  }
}

TEST_F(ListViewLayout, DisplayFirstKeepsANeighbourInView) {
  // Inner 101 x 20: items 22 x 20, eight displayed.
  TFakeListView& v = list(lvDropMulti, {lvcSelect}, 10, 120, 24);
  EXPECT_EQ(v.GetVisibleCount(), 8);
  v.setDisplayFirst(3);
  struct Step {
    Integer select, first;
  };
  // The selected item first displayed: one back; at the last displayed: its right neighbour in.
  const Step steps[] = {{3, 2}, {2, 1}, {0, 0}, {7, 1}, {9, 2}, {5, 2}, {2, 1}};
  for (const Step& s : steps) {
    v.SelectItem(s.select, true);
    EXPECT_EQ(v.DisplayFirst(), s.first) << s.select;
    EXPECT_TRUE(v.IsVisibleIndex(s.select));
  }
  EXPECT_EQ(v.GetDisplayLast(), 8);
  EXPECT_EQ(v.GetDisplayCount(), 8);
}

TEST_F(ListViewLayout, FilmStripSlots) {
  // Three items stand side by side, each h + 1 further on.
  TFakeListView& few = list(lvDropMulti, {lvcSelect}, 3, 120, 24);
  few.SetSelectIndex(1);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(few.GetItemRectDrop(i), (TRect{1 + 21 * i, 2, 23 + 21 * i, 22})) << i;
  }
  EXPECT_EQ(few.GetItemRectDrop(3), (TRect{1, 2, 1, 22}));  // no item: empty at the left
  // Ten items overlap; the step is 21 * 80 / 146.
  TFakeListView& v = list(lvDropMulti, {lvcSelect}, 10, 120, 24);
  v.SelectItem(4, true);
  ASSERT_EQ(v.DisplayFirst(), 0);
  const TRect strip[] = {
      {1, 2, 13, 22},  {13, 2, 25, 22}, {25, 2, 36, 22},  {36, 2, 48, 22},  // before the selected
      {48, 2, 70, 22},                                                      // the selected, whole
      {70, 2, 81, 22}, {81, 2, 93, 22}, {93, 2, 104, 22},                   // after it
  };
  for (Integer i = 0; i < 8; ++i) EXPECT_EQ(v.GetItemRectDrop(i), strip[i]) << i;
  EXPECT_EQ(v.GetItemRectDrop(8), (TRect{1, 2, 1, 22}));  // not displayed
  EXPECT_EQ(v.GetIndexAtDrop(50, 10), 4);
  EXPECT_EQ(v.GetIndexAtDrop(14, 10), 1);
  EXPECT_EQ(v.GetIndexAtDrop(80, 10), 5);
  // Drawn: the left run at -1 + ceil(k x), the right run from W - h - 1 = 80 leftwards, the
  // selected one on top where the right run stopped (80 - ceil(3 x) = 45).
  v.DrawItems(true);
  const TMemoryGraphic& img = v.Image();
  const auto plain = [&](Integer i) { return v.items()[std::size_t(i)].color; };
  EXPECT_EQ(img.GetPixel(46, 10), plain(4));
  EXPECT_EQ(img.GetPixel(65, 10), plain(4));
  EXPECT_NE(img.GetPixel(3, 10), plain(0));  // dimmed
  const TColor32 dim0 = img.GetPixel(3, 10);
  EXPECT_EQ(dim0.r, BlendByte(plain(0).r, 0x55, 170.0f / 255));
  // Later items of the right run cover earlier ones: item 7 shows right of item 6 (68 + 22).
  EXPECT_EQ(img.GetPixel(95, 17).r, BlendByte(plain(7).r, 0x55, 170.0f / 255));
  EXPECT_EQ(img.GetPixel(85, 17).r, BlendByte(plain(6).r, 0x55, 170.0f / 255));
  // The right arrow: items after the last displayed one.
  const TMemoryGraphic& arrow = AppearanceManager->GetArrowImage(apRight, gsNone);
  EXPECT_GT(v.GetItemCount() - 1, v.GetDisplayLast());
  const Integer ax = 101 - arrow.Width() - 1, ay = (20 - arrow.Height()) / 2;
  bool arrowDrawn = false;
  for (Integer y = 0; y < arrow.Height(); ++y) {
    for (Integer x = 0; x < arrow.Width(); ++x) {
      if (arrow.GetPixel(x, y).a == 255 && img.GetPixel(ax + x, ay + y).r == arrow.GetPixel(x, y).r)
        arrowDrawn = true;
    }
  }
  EXPECT_TRUE(arrowDrawn);
}

TEST_F(ListViewLayout, DragMarkerProbes) {
  // A list layout: a bar with end ticks at the top of item 2's row (y = 64 in the image).
  TFakeListView& v = list(lvListM, {lvcSelect, lvcDrop}, 5, 100, 200);
  const TColor32 f = clWindowFrame32;
  v.setDragging(true);
  v.setLastAccept(true);
  v.setDropIndex(2);
  v.DrawItems(true);
  const TMemoryGraphic& img = v.Image();
  const Integer w = 82, y = 64;
  for (Integer dy = -4; dy <= 2; ++dy) {
    EXPECT_EQ(img.GetPixel(0, y + dy), f) << dy;
    EXPECT_EQ(img.GetPixel(w - 1, y + dy), f) << dy;
  }
  for (Integer dy = -3; dy <= 1; ++dy) {
    EXPECT_EQ(img.GetPixel(1, y + dy), f);
    EXPECT_EQ(img.GetPixel(w - 2, y + dy), f);
  }
  EXPECT_NE(img.GetPixel(1, y - 4), f);
  EXPECT_NE(img.GetPixel(1, y + 2), f);
  for (Integer x : {2, 40, w - 3}) {
    for (Integer dy = -2; dy <= 0; ++dy) EXPECT_EQ(img.GetPixel(x, y + dy), f) << x;
    EXPECT_NE(img.GetPixel(x, y + 1), f) << x;
    EXPECT_NE(img.GetPixel(x, y - 3), f) << x;
  }
  // Past the end it is clamped to the count: the bar at the top of the cell after the last.
  v.setDropIndex(40);
  v.DrawItems(true);
  EXPECT_EQ(img.GetPixel(40, 5 * 32 - 1), f);

  // An icon grid: brackets around the gap before item 3 (the second column of row 2).
  TFakeListView& g = list(lvIconM, {lvcSelect, lvcDrop}, 6, 100, 130);
  g.setDragging(true);
  g.setLastAccept(true);
  g.setDropIndex(3);
  g.DrawItems(true);
  const TMemoryGraphic& gi = g.Image();
  // Item 3's cell is (32, 32)..(64, 64); every cell's right column and bottom row are
  // separator lines in the marker's colour, so the probes keep off them.
  EXPECT_EQ(gi.GetPixel(33, 32), f);  // 2 x 1 at the top
  EXPECT_NE(gi.GetPixel(34, 32), f);
  EXPECT_EQ(gi.GetPixel(32, 45), f);  // the upright
  EXPECT_NE(gi.GetPixel(33, 45), f);
  EXPECT_EQ(gi.GetPixel(33, 62), f);  // 2 x 1 at the bottom
  EXPECT_NE(gi.GetPixel(34, 62), f);
  // The right edge of item 2 (the first column of the row): xr = 32.
  EXPECT_EQ(gi.GetPixel(29, 32), f);  // 3 x 1 at the top
  EXPECT_NE(gi.GetPixel(28, 32), f);
  EXPECT_EQ(gi.GetPixel(30, 45), f);  // 2 wide upright
  EXPECT_NE(gi.GetPixel(29, 45), f);
  EXPECT_EQ(gi.GetPixel(29, 62), f);
  EXPECT_NE(gi.GetPixel(28, 62), f);
  // No marker without an accepted drag.
  g.setLastAccept(false);
  g.DrawItems(true);
  EXPECT_NE(gi.GetPixel(32, 45), f);
}

TEST_F(ListViewLayout, DropButtonTriangle) {
  TFakeListView& v = list(lvDrop, {lvcSelect}, 3, 120, 30);
  const TMemoryGraphic& b = v.Button();
  ASSERT_EQ(b.Width(), 15);
  ASSERT_EQ(b.Height(), 26);
  const TColor32 f = clWindowFrame32, face = clBtnFace32;
  for (Integer y = 0; y < 26; ++y) EXPECT_EQ(b.GetPixel(0, y), f);
  // Rows 12, 13, 14: five, three and one pixel from x = 5, centred on x = 7.
  const char* rows[] = {"..........", "#####", ".###.", "..#.."};
  for (Integer r = 0; r < 3; ++r) {
    for (Integer x = 0; x < 5; ++x) {
      const bool on = rows[r + 1][x] == '#';
      EXPECT_EQ(b.GetPixel(5 + x, 12 + r), on ? f : face) << x << "," << r;
    }
  }
  EXPECT_EQ(b.GetPixel(4, 12), face);
  EXPECT_EQ(b.GetPixel(10, 12), face);
  EXPECT_EQ(b.GetPixel(7, 11), face);
  EXPECT_EQ(b.GetPixel(7, 15), face);
}

TEST_F(ListViewLayout, DisabledNormalListIsVeiledDropIsNot) {
  TFakeListView& v = list(lvIconM, {lvcSelect, lvcDrop}, 4, 100, 99);
  v.setDragging(true);
  v.setLastAccept(true);
  v.setDropIndex(1);
  v.DrawItems(true);
  const TColor32 item = v.Image().GetPixel(16, 16), marker = v.Image().GetPixel(32, 10);
  const TColor32 gray = v.Image().GetPixel(70, 80);
  v.setEnabled(false);
  const TColor32 veil = MakeColor32(clMenu32.r, clMenu32.g, clMenu32.b, 127);
  const auto veiled = [&](TColor32 c) {
    const Single a = 127.0f / 255;
    return MakeColor32(BlendByte(c.b, veil.b, a), BlendByte(c.g, veil.g, a),
                       BlendByte(c.r, veil.r, a), c.a);
  };
  EXPECT_EQ(v.Image().GetPixel(16, 16), veiled(item));
  EXPECT_EQ(v.Image().GetPixel(32, 10), veiled(marker));  // the marker too
  EXPECT_EQ(v.Image().GetPixel(70, 80), veiled(gray));
  v.setEnabled(true);
  EXPECT_EQ(v.Image().GetPixel(16, 16), item);

  TFakeListView& d = list(lvDrop, {lvcSelect}, 4, 120, 30);
  d.SetSelectIndex(1);
  d.DrawItems(true);
  const QImage before = d.Image().Image().copy();
  d.setEnabled(false);
  d.DrawItems(true);
  EXPECT_EQ(d.Image().Image(), before);
}

TEST_F(ListViewLayout, NameRectangles) {
  TFakeListView& v = list(lvListM, {lvcSelect}, 3, 150, 120);
  v.items()[1].name = QStringLiteral("Watercolour");
  const TRect r = v.GetItemNameRect(1);
  EXPECT_EQ(r.x0, 32 + 3);
  EXPECT_GT(r.x1, r.x0 + 20);
  EXPECT_LT(r.x1, 132 - 3);
  EXPECT_GT(r.y0, 32);  // centred in the row
  EXPECT_LT(r.y1, 64);
  EXPECT_LE(std::abs((r.y0 - 32) - (64 - r.y1)), 1);
  v.SetListType(lvText);
  EXPECT_EQ(v.GetItemNameRect(1).x0, 3);
  v.SetListType(lvIconM);
  EXPECT_EQ(v.GetItemNameRect(1), TRect{});
  v.SetListType(lvListM);
  EXPECT_EQ(v.GetItemNameRect(7), TRect{});
}

TEST_F(ListViewLayout, PaintedFrame) {
  TFakeListView& v = list(lvDrop, {lvcSelect}, 3, 120, 30);
  v.SetSelectIndex(0);
  v.DrawItems(true);
  const QImage shot = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPalette& p = v.palette();
  EXPECT_EQ(shot.pixelColor(0, 0), SystemColorOf(p, COLOR_BTNSHADOW));
  EXPECT_EQ(shot.pixelColor(0, 29), SystemColorOf(p, COLOR_BTNSHADOW));
  EXPECT_EQ(shot.pixelColor(119, 0), SystemColorOf(p, COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(shot.pixelColor(119, 29), SystemColorOf(p, COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(shot.pixelColor(1, 1), SystemColorOf(p, COLOR_WINDOWFRAME));
  EXPECT_EQ(shot.pixelColor(1, 27), SystemColorOf(p, COLOR_WINDOWFRAME));
  const TColor32 c = v.items()[0].color;
  EXPECT_EQ(shot.pixelColor(50, 10), QColor(c.r, c.g, c.b));
  // The drop button at the inner right.
  EXPECT_EQ(shot.pixelColor(103, 10),
            QColor(clWindowFrame32.r, clWindowFrame32.g, clWindowFrame32.b));
  EXPECT_EQ(shot.pixelColor(110, 14),
            QColor(clWindowFrame32.r, clWindowFrame32.g, clWindowFrame32.b));
}

// Every layout, selected, disabled and in an accepted drag with its marker, side by side on one
// sheet. Checked by eye once; VG_UPDATE_GOLDEN=1 writes it anew.
TEST_F(ListViewLayout, LayoutSheetMatchesGolden) {
  QImage sheet(4 * 170, 3 * 140, QImage::Format_RGB32);
  sheet.fill(QColor(255, 255, 255));
  QPainter painter(&sheet);
  struct Panel {
    TListViewType type;
    Integer w, h;
    bool disabled, drag, bottomUp;
  };
  const Panel panels[] = {
      {lvIconS, 160, 130, false, false, false},    {lvIconM, 160, 130, false, true, false},
      {lvIconL, 160, 130, false, false, false},    {lvListS, 160, 130, false, false, false},
      {lvListM, 160, 130, false, true, false},     {lvListL, 160, 130, true, false, false},
      {lvText, 160, 130, false, false, true},      {lvIconM, 160, 130, true, false, false},
      {lvDrop, 160, 40, false, false, false},      {lvCheckDrop, 160, 40, false, false, false},
      {lvDropMulti, 160, 40, false, false, false},
  };
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  Integer at = 0;
  for (const Panel& p : panels) {
    TFakeListView& v = list(p.type, {lvcSelect, lvcDrop, lvcDrag}, 9, p.w, p.h);
    v.setFont(font);
    v.items()[4].name = QStringLiteral("A name too long for the row it stands in");
    v.items()[6].name.clear();
    if (p.bottomUp) v.SetDirection(lvdBottomUp);
    v.SelectItem(p.type == lvDropMulti ? 5 : 2, true);
    if (p.type == lvCheckDrop) v.SetChecked(true);
    if (p.drag) {
      v.setLastIndex(1);
      v.setDragging(true);
      v.setLastAccept(true);
      v.setDropIndex(p.type == lvIconM ? 6 : 3);
    }
    v.setEnabled(!p.disabled);
    v.DrawItems(true);
    painter.drawImage(QPoint(5 + (at % 4) * 170, 5 + (at / 4) * 140), v.grab().toImage());
    v.setDragging(false);
    ++at;
  }
  painter.end();
  vg::test::expectGolden(sheet, "listView_layouts.png");
}

}  // namespace
}  // namespace vg::ui
