// The tool palette headless: the tool box and its panes as created, the state guards, the
// tool variant bits, the default layout, and the layout saved and restored through the profile
// (with saved records that do not hold).
#include "toolpalette/toolForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <stdexcept>

#include "toolpalette/toolSubModeBits.h"
#include "ui/colorCell.h"
#include "ui/dockFloatManager.h"
#include "ui/dockViewManager.h"
#include "ui/imageButtons.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// The headless application, with the profile's store in a folder of its own.
QApplication& paletteTestApp() {
  // The folder is static, so one folder serves the whole test process and is deleted at exit. The
  // variable is set before uiApp() is called, so whatever looks up the configuration path from
  // then on finds this folder instead of the user's own.
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

// Stands in for the main window. The area starts at (100, 50) and not at zero, so a layout that
// ignored the host's origin would miss the edges the tests expect: right edge 100 + 1200 = 1300,
// bottom edge 50 + 1200 = 1250.
class TestPaletteHost : public IPaletteHost {
 public:
  QRect area{100, 50, 1200, 1200};
  QRect clientArea() const override { return area; }
};

class ToolFormTest : public ::testing::Test {
 protected:
  // The application comes first because Qt allows no widget without one. The profile is reset
  // before the form is made, so settings saved by an earlier test can't reach this one.
  void SetUp() override {
    paletteTestApp();
    appProfile() = CAppProfile{};
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), &host, dpi);
  }
  // The form is a raw pointer given back through destroyToolForm, and it goes while the owner
  // widget it was made with still exists.
  void TearDown() override {
    destroyToolForm(form);
    owner.reset();
  }
  // Stands for a restart of the program: a new form with the same owner and host. The profile is
  // left as it is, and every view, button or menu pointer taken from the old form is dead
  // afterwards.
  void remake(Integer newDpi) {
    destroyToolForm(form);
    dpi = newDpi;
    form = createToolForm(owner.get(), &host, dpi);
  }

  Integer dpi = 96;
  TestPaletteHost host;
  std::unique_ptr<QWidget> owner;
  TToolForm* form = nullptr;
};

// The halves tell rounding down from rounding to nearest: 27 * 144 / 96 is 40.5 and gives 40, and
// 21 * 144 / 96 is 31.5 and gives 31.
TEST(PaletteSizes, ScaleWithTheScreenRoundingDown) {
  EXPECT_EQ(ScaledSize(27, 96), 27);
  EXPECT_EQ(ScaledSize(21, 96), 21);
  EXPECT_EQ(ScaledSize(27, 144), 40);
  EXPECT_EQ(ScaledSize(21, 144), 31);
  EXPECT_EQ(ScaledSize(40, 144), 60);
  EXPECT_EQ(ScaledSize(17, 120), 21);  // 21.25
}

TEST(PaletteGuard, ClearsItsBitOnEveryWayOutAndRefusesReentry) {
  TPaletteStates states;
  {
    // The first guard sets the bit, so the second one for the same bit is refused. The bit is
    // looked at again only after both have gone out of scope.
    TPaletteGuard g(states, psColorUpdate);
    EXPECT_TRUE(g.Entered());
    TPaletteGuard inner(states, psColorUpdate);
    EXPECT_FALSE(inner.Entered());
  }
  EXPECT_FALSE(states.Has(psColorUpdate));
  try {
    TPaletteGuard g(states, psDisplayScaleUpdate);
    EXPECT_TRUE(states.Has(psDisplayScaleUpdate));
    // The exception leaves the block without reaching its end, so only the guard's destructor, run
    // while the stack unwinds, can clear the bit.
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(states.Has(psDisplayScaleUpdate));
  EXPECT_TRUE(states.Empty());
  states.Include(psNibUsePressureDensityUpdate);
  // The bit is number 37, so the set has to be 64 bits wide. The one is widened before the shift
  // because shifting a 32-bit value that far is undefined.
  EXPECT_EQ(states.Bits(), std::uint64_t{1} << 37);
}

TEST(ToolSubModeBits, EachBitRoundTripsAndTheFirstSetBitWins) {
  for (const SToolSubModeBit& b : kToolSubModeBits) {
    const Cardinal bits = Cardinal{1} << b.bit;
    EXPECT_EQ(ToolDetailFromBits(bits, b.kind), b.detail) << int(b.bit);
    // One remembered detail per tool kind, indexed by the kind. Each kind in the table starts at
    // its default and then the kind under test is overwritten, so the saved word holds a full set
    // of choices.
    std::array<TToolDetail, 17> last{};
    for (const SToolKindBits& k : kToolKindBits) last[k.kind] = k.defaultDetail;
    last[b.kind] = b.detail;
    const Cardinal saved = ToolSubModeBits(last);
    EXPECT_NE(saved & bits, 0u) << int(b.bit);
    // Every kind is read back, not just the changed one: a bit written for one kind must not alter
    // what another kind reads.
    for (const SToolKindBits& k : kToolKindBits)
      EXPECT_EQ(ToolDetailFromBits(saved, k.kind), last[k.kind]) << int(b.bit);
  }
  // The defaults of the blur and burn buttons have bits of their own (25 and 26).
  std::array<TToolDetail, 17> defaults{};
  for (const SToolKindBits& k : kToolKindBits) defaults[k.kind] = k.defaultDetail;
  // The other kinds leave no bit when they stand at their default, so a clear word can mean
  // "default" for them.
  EXPECT_EQ(ToolSubModeBits(defaults), (1u << 25) | (1u << 26));
  // Bits 21 and 0 both set: bit 0 comes first in the table.
  EXPECT_EQ(ToolDetailFromBits((1u << 21) | 1u, tkPencil), tdPencil3);
  // Bits 25 and 5: bit 5 (finger tip) is tested before 25.
  EXPECT_EQ(ToolDetailFromBits((1u << 25) | (1u << 5), tkBlurFinger), tdFingerTip4);
  // With no bit set, a kind answers its default detail.
  EXPECT_EQ(ToolDetailFromBits(0, tkBlurFinger), tdBlur4);
  // Even with all 32 bits set the zoom kind gets tdPencil6, so no bit speaks for it and the answer
  // is the fallback.
  EXPECT_EQ(ToolDetailFromBits(0xFFFFFFFFu, tkZoom), tdPencil6);
}

TEST_F(ToolFormTest, TheToolBoxAtNinetySixAndAHundredFortyFourDotsPerInch) {
  // Two columns of 27 plus 3 pixels of gaps make 57. The height is eight rows of 21, then 10 above
  // the cell, the cell's 40 and 8 below it: 168 + 58 = 226.
  EXPECT_EQ(form->Client()->width(), 57);
  EXPECT_EQ(form->Client()->height(), 226);
  EXPECT_EQ(form->ToolButton(0)->geometry(), QRect(1, 2, 27, 21));
  EXPECT_EQ(form->ToolButton(15)->geometry(), QRect(30, 2 + 7 * 21, 27, 21));
  EXPECT_EQ(form->ToolCell()->geometry(), QRect(8, 8 * 21 + 10, 40, 40));
  remake(144);
  // The buttons scale but the gaps do not: 2 * 40 + 3 = 83. In the same way the height below keeps
  // its 10 + 8 = 18 unscaled beside eight rows of 31 and a cell of 60.
  EXPECT_EQ(form->Client()->width(), 83);
  EXPECT_EQ(form->ToolButton(1)->size(), QSize(40, 31));
  EXPECT_EQ(form->Client()->height(), 8 * 31 + 18 + 60);
}

TEST_F(ToolFormTest, AfterCreationOnlyThePencilIsDownAndNoPaneIsDocked) {
  for (Integer i = 0; i < 16; ++i) EXPECT_EQ(form->ToolButton(i)->Down(), i == 0) << i;
  EXPECT_EQ(form->ToolButton(tkPencil), form->ToolButton(0));
  EXPECT_EQ(form->FToolMode, tdPencil6);
  EXPECT_EQ(form->toolSubMode(), tskDrawLocus);
  EXPECT_FALSE(form->FIsPlay);
  EXPECT_EQ(form->FLastPlayTool[1], tkGrabber);
  for (TkXDockView* v : form->Views()) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->DockFloatForm(), nullptr);
  }
  // The palette form registers itself with the manager as entry 0. Later counts include it, so
  // seven floating forms give a count of 8.
  EXPECT_EQ(form->PalMngr()->GetCount(), 1);
  EXPECT_EQ(form->PalMngr()->GetForm(0), form);
  // Pressing another tool button releases the pencil.
  form->ToolButton(tkSpuit)->SetDown(true);
  EXPECT_FALSE(form->ToolButton(tkPencil)->Down());
}

TEST_F(ToolFormTest, ThirteenPanesWithTheirTagsCaptionsMenusAndLimits) {
  struct Row {
    TPaletteView v;
    Integer tag;
    const char16_t* caption;
    const char* menu;
  };
  const Row rows[] = {{pvOption, 1, u"鉛筆", "PopOption"},
                      {pvNavigator, 2, u"ナビゲータ", "PopNavigator"},
                      {pvInfomation, 3, u"情報", nullptr},
                      {pvEvent, 4, u"イベント", "PopLog"},
                      {pvSwatch, 5, u"色見本", "PopSwatch"},
                      {pvColor, 6, u"カラー", "PopColor"},
                      {pvPenMtd, 7, u"ブラシ集", "PopBrush"},
                      {pvLayer, 8, u"レイヤー", "PopLayer"},
                      {pvMask, 9, u"選択範囲", "PopMask"},
                      {pvRuler, 10, u"定規", "PopRuler"},
                      {pvLoupe, 11, u"ルーペ", "PopLoupe"},
                      {pvPenNib, 12, u"ペン先集", "PopPenNib"},
                      {pvMaterial, 13, u"資料", "PopupMaterialMenu"}};
  for (const Row& r : rows) {
    TkXDockView* v = form->View(r.v);
    EXPECT_EQ(v->Tag, r.tag);
    EXPECT_EQ(v->Caption(), QString::fromUtf16(r.caption));
    // A null menu name in the row means the pane must have no popup menu at all.
    EXPECT_EQ(v->PopupMenu(), r.menu ? form->Menu(QString::fromLatin1(r.menu)) : nullptr);
  }
  TkXDockView* info = form->View(pvInfomation);
  // Equal limits give the information pane a fixed height.
  EXPECT_EQ(info->minimumHeight(), info->maximumHeight());
  EXPECT_EQ(form->View(pvLoupe)->maximumHeight(), 320);
  EXPECT_EQ(form->View(pvColor)->maximumHeight(), 4 * ui::kDockViewDefaultHeight);
  // The compatible variants are hidden, the current ones shown.
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuEraser4"))->isVisible());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuDodge1"))->isVisible());
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuSeedEraser"))->isVisible());
  // The tool buttons with a menu drop it down.
  EXPECT_EQ(form->ToolButton(tkEraser)->PopupMenu(), form->Menu(QStringLiteral("PopEraser")));
  EXPECT_EQ(form->ToolButton(tkPencil)->PopupMenu(), nullptr);
}

TEST_F(ToolFormTest, DocumentButtonsAreDisabledWithoutADocument) {
  // No window has been set at this point, so this is the state the buttons have before any
  // document is opened.
  form->InitFirstTime();
  for (const char* n : {"FBtnLyrNew", "FBtnLyrDel", "FBtnPrtLyrA", "FBtnLock", "FBtnMskNew",
                        "FBtnRulerNew", "FBtnRulerDisp", "FBtnBrushDel", "FBtnSwtDel"}) {
    QWidget* c = form->Control(QString::fromLatin1(n));
    // A name that finds no control stops the test here, before the null pointer would be used on
    // the next line.
    ASSERT_NE(c, nullptr) << n;
    EXPECT_FALSE(c->isEnabled()) << n;
  }
  // The brush and nib sets are no document's: their new buttons work without a window.
  EXPECT_TRUE(form->Control(QStringLiteral("FBtnBrushNew"))->isEnabled());
  EXPECT_TRUE(form->Control(QStringLiteral("FBtnPenNibNew"))->isEnabled());
  // Without the main window's actions the layer and mask menu items stay disabled.
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuLayerNew"))->isEnabled());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuMaskOption"))->isEnabled());
}

TEST_F(ToolFormTest, AMenuOfTheLayerPaneReportsItsItemsFromAThousand) {
  std::vector<std::pair<Integer, Integer>> seen;
  for (TkXDockView* v : form->Views()) {
    // The same handler goes on every pane and records the pane's tag with the item index, so a
    // report from the wrong pane would show up in the list.
    v->SetOnMenuItemSelect([&](TkXDockView* s, Integer i) { seen.emplace_back(s->Tag, i); });
  }
  // Of these four calls only this one reports: id 1000 on the layer pane becomes item 0. The id 0
  // lies below the range, and the mask and navigator panes report nothing for theirs.
  form->View(pvLayer)->MenuSelect(1000);
  form->View(pvLayer)->MenuSelect(0);
  form->View(pvMask)->MenuSelect(1003);
  form->View(pvNavigator)->MenuSelect(1000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(Integer(8), Integer(0)));
  int enters = 0, exits = 0;
  TkXDockView* layer = form->View(pvLayer);
  layer->SetOnEnterMenuLoop([&](TkXDockView*) { ++enters; });
  layer->SetOnExitMenuLoop([&](TkXDockView*) { ++exits; });
  QMenu* menu = form->Menu(QStringLiteral("PopLayer"));
  // The menu's signals are emitted by hand, which runs the pane's enter and exit handlers without
  // opening a popup that would wait for input.
  emit menu->aboutToShow();
  emit menu->aboutToHide();
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(ToolFormTest, PlaceRecordsNeedIndexesAndASize) {
  // The first three numbers are indexes, where 0 is valid and a negative value is not. The last
  // two are the size, where 0 is refused as well.
  EXPECT_TRUE(IsValidViewParam({0, 0, 0, true, 10, 10}));
  EXPECT_FALSE(IsValidViewParam({0, 0, 0, true, 0, 10}));
  EXPECT_FALSE(IsValidViewParam({0, 0, 0, true, 10, -1}));
  EXPECT_FALSE(IsValidViewParam({-1, 0, 0, true, 10, 10}));
  EXPECT_FALSE(IsValidViewParam({0, -1, 0, true, 10, 10}));
  EXPECT_FALSE(IsValidViewParam({0, 0, -1, true, 10, 10}));
}

TEST_F(ToolFormTest, TheDefaultLayoutReachesTheBottomOfTheClientArea) {
  form->ResetPosition();
  // This is the first row below the area, 1250. QRect::bottom() and right() give the last pixel
  // inside a rectangle, hence the + 1 in the comparisons below.
  const Integer bottom = host.area.top() + host.area.height();
  for (TkXDockView* v : form->Views()) EXPECT_NE(v->DockFloatForm(), nullptr) << v->Tag;
  ui::TDockFloatForm* layerForm = form->View(pvLayer)->DockFloatForm();
  ui::TDockFloatForm* optionForm = form->View(pvOption)->DockFloatForm();
  EXPECT_EQ(layerForm->geometry().bottom() + 1, bottom);
  EXPECT_EQ(optionForm->geometry().bottom() + 1, bottom);
  EXPECT_EQ(layerForm->geometry().right() + 1, host.area.left() + host.area.width());
  EXPECT_EQ(form->pos(), host.area.topLeft());
  // Seven floating forms and the palette itself.
  EXPECT_EQ(form->PalMngr()->GetCount(), 8);
  // The navigator ends active in its group; the mask pane shares the layer pane's height.
  EXPECT_EQ(form->View(pvNavigator)->DockViewManager()->ActiveView(), form->View(pvNavigator));
  EXPECT_EQ(form->View(pvMask)->height(), form->View(pvLayer)->height());
  TDockFloatViewParam p;
  form->View(pvNavigator)->GetViewParam(p);
  EXPECT_EQ(p.ParentForm, 0);
  EXPECT_EQ(p.ParentPane, 0);
  EXPECT_EQ(p.ViewIndex, 0);
  form->View(pvEvent)->GetViewParam(p);
  // Indexes count from 0, so the event pane has the fourth place in its group.
  EXPECT_EQ(p.ViewIndex, 3);
}

TEST_F(ToolFormTest, ASavedLayoutLoadsBackToEqualRecords) {
  form->ResetPosition();
  form->ShowToolDetail(tkEraser, tdSeedEraser);
  form->SaveSettings();
  // A copy, because the second SaveSettings() writes into the same global profile and the two
  // states have to be compared.
  const CAppProfile saved = appProfile();
  EXPECT_EQ(saved.FloatFormCount, 7);
  // Bit 2 is the seed eraser chosen above; bits 25 and 26 are the blur and burn defaults, which
  // are written even when nobody has touched those tools.
  EXPECT_EQ(saved.ToolSubMode, (1u << 2) | (1u << 25) | (1u << 26));
  remake(96);
  // The records are put back after the form is remade, so nothing done while destroying or
  // creating it can change what LoadSettings() reads.
  appProfile() = saved;
  form->LoadSettings();
  EXPECT_EQ(form->FLastTools[tkEraser], tdSeedEraser);
  form->SaveSettings();
  const CAppProfile& again = appProfile();
  ASSERT_EQ(again.FloatFormCount, saved.FloatFormCount);
  for (Integer i = 0; i < saved.FloatFormCount; ++i) {
    EXPECT_EQ(again.FloatForms[i].PaneCount, saved.FloatForms[i].PaneCount);
    EXPECT_EQ(again.FloatForms[i].X, saved.FloatForms[i].X);
    EXPECT_EQ(again.FloatForms[i].Y, saved.FloatForms[i].Y);
    EXPECT_EQ(again.FloatForms[i].Height, saved.FloatForms[i].Height);
    EXPECT_EQ(again.FloatPanes[i].ViewCount, saved.FloatPanes[i].ViewCount);
    EXPECT_EQ(again.FloatPanes[i].ActiveIndex, saved.FloatPanes[i].ActiveIndex);
  }
  // Compares the place in the layout and the visibility; the width and height of the record are
  // left out.
  auto same = [](const TDockFloatViewParam& a, const TDockFloatViewParam& b) {
    return a.ParentForm == b.ParentForm && a.ParentPane == b.ParentPane &&
           a.ViewIndex == b.ViewIndex && a.Visible == b.Visible;
  };
  EXPECT_TRUE(same(again.LayerViewParam, saved.LayerViewParam));
  EXPECT_TRUE(same(again.EventViewParam, saved.EventViewParam));
  EXPECT_TRUE(same(again.MaterialViewParam, saved.MaterialViewParam));
  EXPECT_EQ(again.ToolSubMode, saved.ToolSubMode);
}

// Records that do not hold give the default layout, reading nothing past the records.
TEST_F(ToolFormTest, BadLayoutRecordsGiveTheDefaultLayout) {
  form->ResetPosition();
  form->SaveSettings();
  const CAppProfile good = appProfile();
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*spoil)(CAppProfile&);
  };
  // Each case spoils one field of otherwise good records. Most are counts, indexes or sizes out of
  // range; 2147483647 is the largest 32-bit integer, so adding to it would overflow. The
  // "unclaimed place" count of 5 is small enough, but it promises more views than the pane records
  // put there.
  const Case cases[] = {
      {"FloatForm0PaneCount 40", [](CAppProfile& p) { p.FloatForms[0].PaneCount = 40; }},
      {"FloatPane0ViewCount max", [](CAppProfile& p) { p.FloatPanes[0].ViewCount = 2147483647; }},
      {"FloatPane0ActiveView 99", [](CAppProfile& p) { p.FloatPanes[0].ActiveIndex = 99; }},
      {"FloatFormCount 17", [](CAppProfile& p) { p.FloatFormCount = 17; }},
      {"LayerView width 0", [](CAppProfile& p) { p.LayerViewParam.Width = 0; }},
      {"unclaimed place", [](CAppProfile& p) { p.FloatPanes[0].ViewCount = 5; }},
      {"no forms", [](CAppProfile& p) { p.FloatFormCount = 0; }},
  };
  // Each case starts from a new form and the good records, so the damage of one case does not add
  // to the next.
  for (const Case& c : cases) {
    remake(96);
    appProfile() = good;
    c.spoil(appProfile());
    form->LoadSettings();
    // The marks of the default layout: seven floating forms beside the palette, every pane docked,
    // and the navigator and loupe in one form.
    EXPECT_EQ(form->PalMngr()->GetCount(), 8) << c.what;
    for (TkXDockView* v : form->Views()) EXPECT_NE(v->DockFloatForm(), nullptr) << c.what;
    EXPECT_EQ(form->View(pvNavigator)->DockFloatForm(), form->View(pvLoupe)->DockFloatForm())
        << c.what;
  }
}

TEST_F(ToolFormTest, APaneTheLayoutLeavesOutGetsAFormOfItsOwn) {
  form->ResetPosition();
  form->SaveSettings();
  CAppProfile p = appProfile();
  // The material form is left out of the records, its pane's place kept.
  p.FloatFormCount = 6;
  remake(96);
  appProfile() = p;
  form->LoadSettings();
  ui::TDockFloatForm* f = form->View(pvMaterial)->DockFloatForm();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetCount(), 1);
  EXPECT_EQ(f->GetPane(0)->GetCount(), 1);
  EXPECT_EQ(form->PalMngr()->GetCount(), 8);
}

TEST_F(ToolFormTest, TheWheelGoesToAFocusedEditElseNowhereOverAHiddenPane) {
  form->ResetPosition();
  TkXDockView* layer = form->View(pvLayer);
  // The form has to be visible, since a hidden pane refuses the wheel.
  layer->DockFloatForm()->show();
  int paneWheels = 0;
  layer->SetOnMouseWheel([&](Qt::KeyboardModifiers, Integer, QPoint) { ++paneWheels; });
  // Over the pane itself (no control there: left of the bottom buttons, below the list) the
  // pane's own wheel event runs.
  const QPoint empty = layer->mapToGlobal(QPoint(3, layer->height() - 3));
  EXPECT_TRUE(layer->RouteWheel(Qt::NoModifier, 120, empty));
  EXPECT_EQ(paneWheels, 1);
  // A focused edit of the same form keeps the wheel.
  struct WheelEdit : QLineEdit {
    using QLineEdit::QLineEdit;
    int wheels = 0;
    // The event is accepted because Qt passes an ignored wheel event on to the parent widget, here
    // the pane, whose count must stay at 1.
    void wheelEvent(QWheelEvent* e) override {
      ++wheels;
      e->accept();
    }
  };
  auto* edit = new WheelEdit(layer);
  edit->setGeometry(2, 40, 40, 18);
  edit->show();
  layer->DockFloatForm()->activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  // A headless platform may not grant activation or focus. The checks run only when the edit
  // really has the focus, so the test does not depend on the platform.
  if (QApplication::focusWidget() == edit) {
    // The position is still over the empty part of the pane, not over the edit, so it is the focus
    // that decides who gets the wheel.
    EXPECT_TRUE(layer->RouteWheel(Qt::NoModifier, -120, empty));
    EXPECT_EQ(edit->wheels, 1);
    EXPECT_EQ(paneWheels, 1);
  }
  edit->clearFocus();
  // The edit is a child of the pane; deleting it here takes it off the parent's list, so it is not
  // deleted twice. With it gone, no focused edit can take the wheel in the last check.
  delete edit;
  // A hidden pane takes nothing.
  layer->SetDisplay(false);
  EXPECT_FALSE(layer->RouteWheel(Qt::NoModifier, 120, empty));
  EXPECT_EQ(paneWheels, 1);
}

}  // namespace
}  // namespace vg
