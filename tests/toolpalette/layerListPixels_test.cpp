// Pixels of the layer list's rows probed in its list image: sheet colours through nested sets,
// the thumbnails' sizes, tiny rows, the disabled mask's cross, the lock marks, the opacity
// texts and the drag marks (insertion marker against drop frame, none at the own place; a drag
// move's own paint, which answers the rules from one walk, against a full redraw).
#include <vector>

#include "layerListTest.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace vg {
namespace {

using namespace ui;
using tptest::LayerListTest;

bool sameColour(TColor32 a, TColor32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class LayerPixels : public LayerListTest {
 protected:
  // The list image's pixel at (x, y) of row r's rectangle.
  TColor32 pixel(Integer r, Integer x, Integer y) {
    const TRect rc = list->GetItemRect(r);
    return list->Image().GetPixel(rc.x0 + x, rc.y0 + y);
  }
  // Whether the glyph's opaque pixels show in mark slot k (0: the rightmost) of row r.
  bool showsMark(Integer r, Integer k, TkXGlyphType glyph, TGlyphState state) {
    const TRect rc = list->GetItemRect(r);
    const Integer R = rc.x1 - 1, T = rc.y0, B = rc.y1 - 1;
    const Integer left = R - 3 - 16 * (k + 1), top = T + (B - T - 16) / 2;
    const TMemoryGraphic& g = GetGlyphManager().GetGlyphs(glyph, state);
    Integer opaque = 0;
    for (Integer v = 0; v < 16; ++v) {
      for (Integer u = 0; u < 16; ++u) {
        const TColor32 c = g.GetPixel(u + 4, v + 4);
        if (c.a != 255) continue;
        ++opaque;
        if (!sameColour(list->Image().GetPixel(left + u, top + v), c)) return false;
      }
    }
    return opaque > 0;
  }
  // Paints the whole layer in one colour and renews its preview.
  void fill(Integer i, Cardinal c) {
    CLayerData* ld = paper().getLayer(i);
    for (Integer v = 0; v < ld->Image()->Height(); ++v) {
      for (Integer u = 0; u < ld->Image()->Width(); ++u) ld->Image()->setPixel(u, v, c);
    }
    ld->updateMipmapCaches(false);
    ld->updatePreview();
  }
  // Whether any pixel of the list image's rows y0 .. y1 - 1 between columns x0 and x1 has
  // the selection background colour.
  bool highlightIn(Integer x0, Integer x1, Integer y0, Integer y1) {
    for (Integer y = std::max(y0, 0); y < std::min(y1, list->Image().Height()); ++y) {
      for (Integer x = x0; x < x1; ++x) {
        if (sameColour(list->Image().GetPixel(x, y), clHighlight32)) return true;
      }
    }
    return false;
  }
};

TEST_F(LayerPixels, SheetColoursComeFromTheInnermostLabelledSet) {
  // L0, set S (green) of m and an inner set B (blue) of x; "top" outside.
  add(1, "a");
  set(2, "S");  // 2 <, 3 >S
  add(3, "m");
  set(4, "B");  // 4 <, 5 >B  (inside S: 2 < 3 m 4 < 5 x 6 >B 7 >S)
  add(5, "x");
  add(8, "top");
  ASSERT_EQ(shape(), "L0 a < m < x >B >S top");
  paper().getLayer(7)->SetSheetColor(lscGreen, 0);
  paper().getLayer(6)->SetSheetColor(lscBlue, 0);
  list->SetListType(lvListM);
  refresh();
  ASSERT_EQ(rows(), "L0 a m x B S top");
  const TColor32 green = MakeColor32(128, 255, 128, 255), blue = MakeColor32(255, 128, 128, 255);
  struct Case {
    Integer row;
    TColor32 cell;
  };
  for (const Case& c : {Case{1, clBtnFace32}, Case{2, green}, Case{3, blue}, Case{4, blue},
                        Case{5, green}, Case{6, clBtnFace32}}) {
    // The eye cell and the link cell.
    for (Integer x : {2, 13 + 5}) {
      const TColor32 p = pixel(c.row, x, 2);
      EXPECT_TRUE(sameColour(p, c.cell)) << "row " << c.row << " x " << x << ": " << int(p.r) << ","
                                         << int(p.g) << "," << int(p.b);
    }
  }
  EXPECT_EQ(green.r, 128);
  EXPECT_EQ(green.g, 255);
  EXPECT_EQ(blue.b, 255);
  // lvText fills its compact cells the same way.
  list->SetListType(lvText);
  refresh();
  EXPECT_TRUE(sameColour(pixel(3, 2, 2), blue));
  EXPECT_TRUE(sameColour(pixel(2, 2, 2), green));
}

TEST_F(LayerPixels, ThumbnailsFitTheirSquareAndTinyRowsDrawNothingMore) {
  struct Case {
    Integer w, h;
    sSize preview;
  };
  for (const Case& c : {Case{200, 100, {25, 12}}, Case{100, 200, {12, 25}}}) {
    list->Detach();
    ASSERT_TRUE(window().CreateNewPaper("q", c.w, c.h, 72, false, false));
    paper().getLayer(0)->setCaption("L0");
    list->SetListType(lvListM);
    refresh();
    fill(0, 0xFFC00000u);
    list->DrawItems(true);
    ASSERT_EQ(list->PreviewMax(), 25);
    EXPECT_EQ(list->GetPreviewSize(0), c.preview);
    // Centred in the row's square that follows the eye and link cells.
    const TRect rc = list->GetItemRect(0);
    const Integer H = rc.y1 - rc.y0 - 1, x = 2 * 13 + 6 + (H - c.preview.x) / 2;
    const Integer y = (H - c.preview.y) / 2;
    const TColor32 red = MakeColor32(0, 0, 192, 255);
    EXPECT_TRUE(sameColour(pixel(0, x, y), red));
    // (The preview's last row and column are partly covered by the layer.)
    EXPECT_TRUE(sameColour(pixel(0, x + c.preview.x - 2, y + c.preview.y - 2), red));
    EXPECT_FALSE(sameColour(pixel(0, x + c.preview.x + 1, y + c.preview.y / 2), red));
    EXPECT_FALSE(sameColour(pixel(0, x + c.preview.x / 2, y - 2), red));
  }
  // Rows too small for a thumbnail: the row background and its cells only, no name.
  list->SetListType(lvListS);
  refresh();
  list->SetItemSize({list->GetItemSize().x, 4});
  list->DrawItems(true);
  const TRect rc = list->GetItemRect(0);
  ASSERT_LT(rc.y1 - rc.y0, 8);
  const TColor32 back = list->Image().GetPixel(rc.x0 + 2 * 13 + 7, rc.y0);
  for (Integer y = rc.y0; y < rc.y1 - 1; ++y) {
    for (Integer x = rc.x0 + 2 * 13 + 7; x < rc.x1 - 1; ++x) {
      ASSERT_TRUE(sameColour(list->Image().GetPixel(x, y), back)) << x << "," << y;
    }
  }
}

TEST_F(LayerPixels, TheDisabledMaskIsCrossedInRed) {
  add(1, "m");
  fill(1, 0xFF2060C0u);
  ASSERT_TRUE(paper().EventLayerMaskCreate(1, lmReveal, false));
  paper().getLayer(1)->UpdateMaskPreview();
  paper().EventLayerActive(paper().FlowImage(), 0, emLayerImage);
  list->SetListType(lvListM);
  refresh();
  // The mask square follows the preview square and the mask link image.
  const TRect rc = list->GetItemRect(1);
  const Integer H = rc.y1 - rc.y0 - 1;
  const sSize m = list->GetMaskPreviewSize(1);
  const Integer x = 2 * 13 + 6 + H + 13 + (H - m.x) / 2, y = (H - m.y) / 2;
  const auto redCross = [&] {
    const TColor32 corner = pixel(1, x, y);
    return corner.r > 200 && corner.g < 60 && corner.b < 60;
  };
  EXPECT_FALSE(redCross());
  paper().getLayer(1)->SetLayerMaskEnabled(false);
  list->DrawItems(true);
  EXPECT_TRUE(redCross());
  const TColor32 otherCorner = pixel(1, x + m.x - 1, y);
  EXPECT_GT(otherCorner.r, 200);
}

TEST_F(LayerPixels, LockMarks) {
  // A locked set L of e (edit lock), p (alpha lock) and f (free); "own" locked outside.
  set(1, "L");  // 1 <, 2 >L
  add(2, "e");
  add(3, "p");
  add(4, "f");
  add(6, "own");
  ASSERT_EQ(shape(), "L0 < e p f >L own");
  paper().getLayer(2)->setLocked(true);
  paper().getLayer(3)->setMaskProtected(true);
  paper().getLayer(5)->setLocked(true);
  paper().getLayer(6)->setLocked(true);
  paper().EventLayerActive(paper().FlowImage(), 0, emLayerImage);
  list->SetListType(lvListM);
  refresh();
  ASSERT_EQ(rows(), "L0 e p f L own");
  // Each row: the normal lock, the disabled lock, the alpha lock in slot 0.
  struct Case {
    Integer row;
    bool normal, disabled, alpha;
  };
  for (const Case& c :
       {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, true, false},
        Case{4, true, false, false}, Case{5, true, false, false}, Case{0, false, false, false}}) {
    EXPECT_EQ(showsMark(c.row, 0, zgLayerLock, gsNone), c.normal) << c.row;
    EXPECT_EQ(showsMark(c.row, 0, zgLayerLock, gsDisabled), c.disabled) << c.row;
    EXPECT_EQ(showsMark(c.row, 0, zgProtectAlpha, gsDisabled), c.alpha) << c.row;
  }
  // Out of the locked set the alpha lock shows (disabled glyph state: the row is not selected).
  {
    const auto lock = window().editLock();
    paper().getLayer(5)->setLocked(false);
  }
  list->DrawItems(true);
  EXPECT_TRUE(showsMark(2, 0, zgProtectAlpha, gsDisabled));
  EXPECT_FALSE(showsMark(3, 0, zgLayerLock, gsDisabled));
}

TEST(LayerOpacityText, PercentOfTheByte) {
  struct Case {
    Byte opacity;
    const char* text;
  };
  for (const Case& c : {Case{255, "100%"}, Case{128, "50%"}, Case{0, "0%"}, Case{127, "50%"},
                        Case{1, "0%"}, Case{3, "1%"}}) {
    EXPECT_EQ(layerOpacityText(c.opacity).toStdString(), c.text) << int(c.opacity);
  }
}

TEST_F(LayerPixels, TheTextTypeKeepsThePreviewSize) {
  list->SetListType(lvListL);
  refresh();
  const sSize large = lm().PreviewSize();
  EXPECT_EQ(large, (sSize{41, 41}));
  list->SetListType(lvText);
  refresh();
  EXPECT_EQ(lm().PreviewSize(), large);
  list->SetListType(lvListS);
  refresh();
  EXPECT_EQ(lm().PreviewSize(), (sSize{17, 17}));
}

TEST_F(LayerPixels, InsertionMarkerOnASetsUpperQuarterNoneAtTheOwnPlace) {
  add(1, "a");
  add(2, "b");
  set(3, "S");  // 3 <, 4 >S
  add(4, "s");
  add(6, "top");
  ASSERT_EQ(shape(), "L0 a b < s >S top");
  paper().EventLayerActive(paper().FlowImage(), 0, emLayerImage);
  list->SetListType(lvListM);
  refresh();
  ASSERT_EQ(rows(), "L0 a b s S top");
  bool accept = false;
  const auto over = [&](Integer row, Integer dy) {
    const TRect r = list->GetItemRect(row);
    list->DragOver(list, 150, 2 + r.y0 + dy, dsDragMove, accept);
    list->DrawItems(true);
  };
  // "a" (row 1) pressed and dragged.
  QTest::mousePress(list, Qt::LeftButton, {}, body(1));
  const TRect a = list->GetItemRect(1);
  list->DragOver(list, 150, 2 + a.y0 + 3, dsDragEnter, accept);
  const TRect s = list->GetItemRect(4), top = list->GetItemRect(5);
  const Integer h = s.y1 - s.y0;
  // The set row's upper quarter: a marker between the set and "top", no drop frame.
  over(4, h / 8);
  EXPECT_TRUE(highlightIn(32 + 5, 32 + 40, top.y1 - 3, top.y1));
  EXPECT_FALSE(highlightIn(s.x1 - 2, s.x1, s.y0 + h / 2, s.y0 + h / 2 + 1));
  // Its lower part: the drop frame around the set row.
  over(4, h * 3 / 4);
  EXPECT_TRUE(highlightIn(s.x1 - 2, s.x1, s.y0 + h / 2, s.y0 + h / 2 + 1));
  // Over its own row or just above it: no marker in the gaps above and below "a" (the probes
  // keep out of the row of "a", which the press selected).
  const TRect b = list->GetItemRect(2);
  for (const auto& [row, dy] : {std::pair{1, 3}, std::pair{1, h - 3}, std::pair{2, h - 3}}) {
    over(row, dy);
    EXPECT_FALSE(highlightIn(32 + 5, 32 + 40, b.y1 - 2, b.y1)) << row << " " << dy;
    EXPECT_FALSE(highlightIn(32 + 5, 32 + 40, a.y1, a.y1 + 1)) << row << " " << dy;
  }
  // A row further up it is drawn.
  over(2, 3);
  EXPECT_TRUE(highlightIn(32 + 5, 32 + 40, b.y0 - 2, b.y0)) << "above b";
  list->DragOver(list, 150, 2 + a.y0 + 3, dsDragLeave, accept);
  QTest::mouseRelease(list, Qt::LeftButton, {}, body(1));
}

TEST_F(LayerPixels, ADragMovePaintsWhatAFullRedrawPaints) {
  // A layer group: "h" heads it, "m" is its member.
  add(1, "a");
  add(2, "h");
  add(3, "m");
  set(4, "S");  // 4 <, 5 >S
  add(5, "s");
  add(7, "top");
  paper().getLayer(3)->setGroupLevel(1);
  paper().EventLayerActive(paper().FlowImage(), 2, emLayerImage);
  list->SetListType(lvListM);
  refresh();
  ASSERT_EQ(rows(), "L0 a h m s S top");
  ASSERT_EQ(paper().getLayerGroupCount(2), 2);
  const auto snapshot = [&] {
    const TMemoryGraphic& g = list->Image();
    std::vector<Cardinal> px;
    for (Integer y = 0; y < g.Height(); ++y) {
      for (Integer x = 0; x < g.Width(); ++x) {
        const TColor32 c = g.GetPixel(x, y);
        px.push_back(Cardinal(c.r) | Cardinal(c.g) << 8 | Cardinal(c.b) << 16);
      }
    }
    return px;
  };
  bool accept = false;
  // The head (row 2) dragged over every row, upper and lower parts: in its own group, on the
  // set, between layers.
  QTest::mousePress(list, Qt::LeftButton, {}, body(2));
  list->DragOver(list, 150, body(2).y(), dsDragEnter, accept);
  const TRect m = list->GetItemRect(3);
  const Integer h = m.y1 - m.y0;
  for (Integer row = 0; row < list->GetItemCount(); ++row) {
    for (Integer dy : {2, h / 2, h - 2}) {
      list->DragOver(list, 150, 2 + list->GetItemRect(row).y0 + dy, dsDragMove, accept);
      const std::vector<Cardinal> own = snapshot();
      // The member is framed as dragged along with its head.
      EXPECT_TRUE(highlightIn(m.x0, m.x0 + 1, m.y0 + h / 2, m.y0 + h / 2 + 1)) << row;
      list->DrawItems(true);
      EXPECT_TRUE(own == snapshot()) << "row " << row << " dy " << dy;
    }
  }
  list->DragOver(list, 150, body(2).y(), dsDragLeave, accept);
  QTest::mouseRelease(list, Qt::LeftButton, {}, body(2));
}

}  // namespace
}  // namespace vg
