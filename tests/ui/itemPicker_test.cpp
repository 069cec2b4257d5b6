// Item pickers: the layout of their parts, group and toggle behaviour through real clicks, the
// colours of each state, the sinking pictures of the glyph and image buttons, and the two
// drop-down menus (blend mode and drawing sub-mode) driven by keys.
#include "ui/itemPicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include <vector>

#include "core/TrueCnvs.h"
#include "ui/blendModeDropDown.h"
#include "ui/imageButtons.h"
#include "ui/subPaintDropDown.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class ItemPickers : public test::ThemedControlTest<true> {
 protected:
  void SetUp() override {
    host.resize(300, 200);
    host.show();
  }
  template <class T>
  T* make(Integer x, Integer w = 28, Integer h = 28) {
    auto* p = new T(&host);
    p->setGeometry(x, 10, w, h);
    p->show();
    return p;
  }
  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

  QWidget host;
};

TEST(ItemPickerLayout, PartsByTypeAndMargin) {
  struct Case {
    TItemPickerType type;
    bool margin;
    Integer w, h;
    TRect icon, drop;
    sSize work;
  };
  const Case cases[] = {
      {ipDrop, false, 40, 20, {1, 1, 32, 19}, {32, 1, 39, 19}, {31, 18}},
      {ipDrop, true, 40, 20, {2, 2, 31, 18}, {31, 2, 38, 18}, {29, 16}},
      {ipIcon, false, 24, 24, {1, 1, 23, 23}, {23, 1, 23, 23}, {22, 22}},
      {ipIconDrop, true, 40, 20, {2, 2, 30, 18}, {31, 2, 38, 18}, {28, 16}},
      // Tiny pickers keep a one-pixel icon.
      {ipDrop, false, 5, 2, {1, 1, 2, 2}, {-3, 1, 4, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    const TItemPickerLayout l = ItemPickerLayout(c.type, c.margin, c.w, c.h);
    EXPECT_EQ(l.icon, c.icon) << c.type << c.margin << c.w;
    EXPECT_EQ(l.drop, c.drop) << c.type << c.margin << c.w;
    EXPECT_EQ(l.work, c.work) << c.type << c.margin << c.w;
  }
}

TEST_F(ItemPickers, TogglesAndRadiosByClicks) {
  auto* toggle = make<TItemButton>(10);
  toggle->SetGroupIndex(3);
  toggle->SetAllowAllUp(true);
  int downs = 0, clicks = 0;
  bool downAtClick = false;
  toggle->SetOnDown([&](TItemPicker*) { ++downs; });
  toggle->SetOnClick([&](TItemPicker* p) {
    ++clicks;
    downAtClick = p->Down();
  });
  click(toggle);
  EXPECT_TRUE(toggle->Down());
  EXPECT_TRUE(downAtClick);  // the click handler sees the new state
  click(toggle);
  EXPECT_FALSE(toggle->Down());
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(clicks, 2);

  // A radio group of three: the pressed one goes down, stays down when pressed again (with
  // OnDown), and the others go up without their OnDown.
  TItemButton* radios[3];
  int radioDowns[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    radios[i] = make<TItemButton>(50 + 30 * i);
    radios[i]->SetGroupIndex(1);
    radios[i]->SetOnDown([&, i](TItemPicker*) { ++radioDowns[i]; });
  }
  // The first of a group was given its index when no other had it.
  EXPECT_FALSE(radios[0]->Grouped());
  EXPECT_TRUE(radios[1]->Grouped());
  EXPECT_TRUE(radios[2]->Grouped());
  radioDowns[0] = radioDowns[1] = radioDowns[2] = 0;  // SetGroupIndex released each one
  click(radios[1]);
  click(radios[1]);
  EXPECT_TRUE(radios[1]->Down());
  EXPECT_EQ(radioDowns[1], 2);
  radios[0]->SetDown(true);
  EXPECT_TRUE(radios[0]->Down());
  EXPECT_FALSE(radios[1]->Down());
  EXPECT_EQ(radioDowns[0], 1);
  EXPECT_EQ(radioDowns[1], 2);
  EXPECT_EQ(radioDowns[2], 0);
  // AllowAllUp reaches the whole group.
  radios[2]->SetAllowAllUp(true);
  EXPECT_TRUE(radios[0]->AllowAllUp());
  EXPECT_TRUE(radios[1]->AllowAllUp());
}

TEST_F(ItemPickers, DoubleClickFlipsOnceAndReadOnlyIgnoresTheMouse) {
  auto* toggle = make<TkXGlyphButton>(10);
  toggle->SetGroupIndex(5);
  toggle->SetAllowAllUp(true);
  int dbl = 0;
  bool downAtDbl = false;
  toggle->SetOnDblClick([&](TItemPicker* p) {
    ++dbl;
    downAtDbl = p->Down();
  });
  // A double click: press, release, the double-click press, release.
  click(toggle);
  QTest::mouseDClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(toggle, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(toggle->Down());
  EXPECT_EQ(dbl, 1);
  EXPECT_TRUE(downAtDbl);

  toggle->SetReadOnly(true);
  click(toggle);
  EXPECT_TRUE(toggle->Down());
  toggle->SetReadOnly(false);
  click(toggle);
  EXPECT_FALSE(toggle->Down());
}

TEST_F(ItemPickers, WithoutAGroupNeverDownButOnDownFires) {
  auto* b = make<TItemButton>(10);
  int downs = 0;
  b->SetOnDown([&](TItemPicker*) { ++downs; });
  b->SetDown(true);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(downs, 1);
  click(b);
  EXPECT_FALSE(b->Down());
}

TEST_F(ItemPickers, ColoursByState) {
  auto* b = make<TItemButton>(10, 40, 20);
  b->SetPickerType(ipIconDrop);
  b->Redraw();
  EXPECT_EQ(b->EdgeColor(), clGrayText32);
  EXPECT_EQ(b->IconBackColor(), clBtnFace32);
  // Hovering the arrow of an icon-and-arrow picker lights the arrow alone.
  QTest::mouseMove(b, QPoint(34, 10));
  EXPECT_EQ(b->Hover(), itemPickerBit(ippDrop));
  EXPECT_EQ(b->EdgeColor(), clHighlight32);
  EXPECT_EQ(b->DropBackColor(), clHighlightText32);
  EXPECT_EQ(b->IconBackColor(), clBtnFace32);
  // A drop picker lights up whole.
  b->SetPickerType(ipDrop);
  QTest::mouseMove(b, QPoint(5, 10));
  QTest::mouseMove(b, QPoint(34, 10));
  EXPECT_EQ(b->Hover(), itemPickerBit(ippIcon) | itemPickerBit(ippDrop));
  b->setEnabled(false);
  EXPECT_EQ(b->EdgeColor(), clGrayText32);
  EXPECT_EQ(b->IconGlyphColor(), clGrayText32);
  // No white inner frame while disabled, one while enabled.
  EXPECT_EQ(b->Image().GetPixel(1, 5), clBtnFace32);
  b->setEnabled(true);
  EXPECT_EQ(b->Image().GetPixel(1, 5), clWhite32);
  // The arrow: five, three and one pixels under the middle row.
  const TMemoryGraphic& g = b->Image();
  const Integer r = b->DropRect().x1, m = 10;
  EXPECT_EQ(g.GetPixel(r - 6, m - 1), b->DropGlyphColor());
  EXPECT_EQ(g.GetPixel(r - 2, m - 1), b->DropGlyphColor());
  EXPECT_EQ(g.GetPixel(r - 1, m - 1), b->DropBackColor());
  EXPECT_EQ(g.GetPixel(r - 4, m + 1), b->DropGlyphColor());
  EXPECT_EQ(g.GetPixel(r - 5, m + 1), b->DropBackColor());
}

// The top row of the tint in the work surface; -1 when none.
Integer topOfPicture(const TMemoryGraphic& work, TColor32 ink) {
  for (Integer y = 0; y < work.Height(); ++y)
    for (Integer x = 0; x < work.Width(); ++x)
      if (work.GetPixel(x, y) == ink) return y;
  return -1;
}

TEST_F(ItemPickers, PicturesSinkAloneNotInAGroup) {
  QImage png(6, 6, QImage::Format_ARGB32);
  png.fill(QColor(0, 0, 0));
  auto* alone = make<TkXImageButton>(10);
  alone->SetImage(png);
  alone->SetGroupIndex(7);
  alone->SetAllowAllUp(true);
  const TColor32 ink = TColor32{0, 0, 0, 255};
  const Integer top = topOfPicture(alone->Work(), ink);
  ASSERT_EQ(top, (alone->Work().Height() - 6) / 2);
  alone->SetDown(true);
  EXPECT_EQ(topOfPicture(alone->Work(), ink), top + 1);
  EXPECT_EQ(alone->IconBackColor(), clWindowDark32);
  QTest::mousePress(alone, Qt::LeftButton, {}, QPoint(5, 5));  // releases the toggle, held
  EXPECT_FALSE(alone->Down());
  EXPECT_EQ(topOfPicture(alone->Work(), ink), top + 2);
  QTest::mouseRelease(alone, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(topOfPicture(alone->Work(), ink), top);

  auto* a = make<TkXImageButton>(50);
  auto* b = make<TkXImageButton>(80);
  a->SetImage(png);
  b->SetImage(png);
  a->SetGroupIndex(8);
  b->SetGroupIndex(8);
  b->SetDown(true);
  EXPECT_EQ(topOfPicture(b->Work(), ink), top);
  EXPECT_NE(b->IconBackColor(), clWindowDark32);
  // The first of the group does sink.
  a->SetDown(true);
  EXPECT_EQ(topOfPicture(a->Work(), ink), top + 1);
}

TEST(TintImage, DarkOpaqueBecomesTintLightOrClearVanishes) {
  TMemoryGraphic src(4, 1, clTransparent32);
  src.SetPixel(0, 0, TColor32{0, 0, 0, 255});
  src.SetPixel(1, 0, TColor32{255, 255, 255, 255});
  src.SetPixel(2, 0, TColor32{0, 0, 0, 0});
  src.SetPixel(3, 0, TColor32{30, 60, 90, 200});  // (255 - 60) * 200 / 255 = 152.9
  TMemoryGraphic dst;
  const TColor32 tint{10, 20, 30, 77};
  MakeTintImage(src, dst, tint);
  EXPECT_EQ(dst.GetPixel(0, 0), (TColor32{10, 20, 30, 255}));
  EXPECT_EQ(dst.GetPixel(1, 0).a, 0);
  EXPECT_EQ(dst.GetPixel(2, 0).a, 0);
  EXPECT_EQ(dst.GetPixel(3, 0).a, 152);
}

TEST_F(ItemPickers, ImageButtonStatesUseTheDerivedPictures) {
  TMTC raster(3, 3);
  raster.fillAll(0xFF000000);
  auto* b = make<TkXImageButton>(10);
  b->SetImage(raster);
  EXPECT_EQ(b->IconImage(), &b->ImageNormal());
  QTest::mouseMove(b, QPoint(10, 10));
  EXPECT_EQ(b->IconImage(), &b->ImageActive());
  EXPECT_EQ(b->ImageActive().GetPixel(1, 1), clHighlight32);
  b->setEnabled(false);
  EXPECT_EQ(b->IconImage(), &b->ImageDisabled());
  EXPECT_EQ(b->ImageDisabled().GetPixel(1, 1), clGrayText32);
}

TEST_F(ItemPickers, ScreenshotOfEachColourState) {
  host.resize(200, 40);
  auto* idle = make<TkXGlyphButton>(4);
  auto* hot = make<TkXGlyphButton>(36);
  auto* down = make<TkXGlyphButton>(68);
  auto* off = make<TkXGlyphButton>(100);
  auto* drop = make<TBlendModeDropDown>(132, 50, 22);
  for (TkXGlyphButton* b : {idle, hot, down, off}) b->SetGlyphType(zgDrawLine);
  down->SetGroupIndex(2);
  down->SetDown(true);
  off->setEnabled(false);
  QTest::mouseMove(hot, QPoint(14, 14));
  drop->SetBlendMode(bmVividlight);  // a long name, cut with an ellipsis
  EXPECT_GT(QFontMetrics(drop->font()).horizontalAdvance(drop->BlendModeNameShown()),
            drop->Work().Width() - 8);
  test::expectGolden(host.grab().toImage(), "pickers_states.png");
}

// Runs the menu the picker opens, typing the keys into it once it is up.
void typeIntoNextMenu(std::initializer_list<int> keys) {
  // The list's elements live only as long as this call: the timer keeps a copy of them.
  QTimer::singleShot(0, [keys = std::vector<int>(keys)] {
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    for (int k : keys) QTest::keyClick(menu, Qt::Key(k));
  });
}

TEST_F(ItemPickers, BlendModeMenuGroupsAndItems) {
  const auto count = [](eLayerType type, int& items, int& separators, QString& first) {
    QMenu menu;
    BuildBlendModeMenu(menu, type, bmScreen);
    items = separators = 0;
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) {
        ++separators;
        continue;
      }
      if (items++ == 0) first = a->text();
      EXPECT_EQ(a->isChecked(), a->data().toInt() == kBlendModeCommand + bmScreen);
    }
  };
  int items = 0, separators = 0;
  QString first;
  count(ltRaster, items, separators, first);
  EXPECT_EQ(items, 22);
  EXPECT_EQ(separators, 5);
  EXPECT_EQ(first, BlendModeName(bmStandard));
  count(ltSetBegin, items, separators, first);
  EXPECT_EQ(items, 23);
  EXPECT_EQ(separators, 5);
  EXPECT_EQ(first, BlendModeName(bmPassThrough));
}

TEST_F(ItemPickers, BlendModeChosenByKeysNotifiesOncePerUse) {
  auto* drop = make<TBlendModeDropDown>(10, 100, 22);
  int changes = 0;
  drop->SetOnChange([&](TItemPicker*) { ++changes; });
  drop->SetBlendMode(bmStandard);
  EXPECT_EQ(changes, 0);
  // Escape: the mode stays, one notification.
  typeIntoNextMenu({Qt::Key_Escape});
  click(drop);
  EXPECT_EQ(drop->BlendMode(), bmStandard);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(drop->Popup());
  // Down twice from no selection: standard, then lighten.
  typeIntoNextMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  click(drop);
  EXPECT_EQ(drop->BlendMode(), bmLighten);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(drop->BlendModeNameShown(), BlendModeName(bmLighten));
  // Set from code: notifies once; the same value again nothing.
  drop->SetBlendMode(bmHue);
  drop->SetBlendMode(bmHue);
  EXPECT_EQ(changes, 3);
}

TEST_F(ItemPickers, SubPaintModeChosenByKeys) {
  auto* drop = make<TSubPaintDropDown>(10, 40, 28);
  int changes = 0;
  drop->SetOnChange([&](TItemPicker*) { ++changes; });
  {
    QMenu menu;
    BuildSubPaintMenu(menu, spmDrawCurve);
    ASSERT_EQ(menu.actions().size(), 9);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_TRUE(menu.actions()[5]->isSeparator());
    EXPECT_TRUE(menu.actions()[3]->isChecked());
  }
  typeIntoNextMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  click(drop);
  EXPECT_EQ(drop->SubPaintMode(), spmDrawCurve);
  EXPECT_EQ(changes, 1);
  // The current mode again: nothing.
  typeIntoNextMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  click(drop);
  EXPECT_EQ(drop->SubPaintMode(), spmDrawCurve);
  EXPECT_EQ(changes, 1);
  // The glyph follows the mode.
  TMemoryGraphic expected(drop->Work().Width(), drop->Work().Height(), drop->IconBackColor());
  expected.Clear();
  const TMemoryGraphic& glyph = GetGlyphManager().GetGlyphs(zgDrawCurve, drop->GlyphState());
  expected.BlendImage((expected.Width() - 24) / 2, (expected.Height() - 24) / 2, 24, 24, glyph, 0,
                      0, BlendByte, BlendKeep);
  EXPECT_EQ(drop->Work().Image(), expected.Image());
}

}  // namespace
}  // namespace vg::ui
