// The view panes of the palette against a real drawing window: the zoom and rotation edits,
// the zoom buttons, the navigator, grabber and window kept equal without feedback, the loupe
// and navigator settings kept in the profile, and the information pane's colour.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>

#include "document/paperFixture.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventListView.h"
#include "drawwindow/viewTools.h"
#include "toolpalette/paletteDialogs.h"
#include "toolpalette/toolForm.h"
#include "ui/grabberControl.h"
#include "ui/itemPicker.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// The configuration directory is pointed at a temporary one before test::uiApp() is called, so
// nothing that looks it up afterwards reaches the user's own settings. The directory object is
// static because it has to outlive the tests, which all share it.
QApplication& viewPanesApp() {
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

class ViewPanesTest : public ::testing::Test {
 protected:
  // The profile goes back to its defaults before the form is made, so that a setting written by
  // one test can't leak into the next. The form starts without a drawing window; a test that needs
  // one calls attach().
  void SetUp() override {
    viewPanesApp();
    appProfile() = CAppProfile{};
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), nullptr, 96);
    form->InitFirstTime();
  }
  // The order matters: the palette lets go of the window before the window is destroyed, and the
  // form goes before the widget it was created on.
  void TearDown() override {
    if (window != nullptr) form->SetWindow(nullptr);
    window.reset();
    destroyToolForm(form);
    owner.reset();
  }
  // Links palette and window both ways. The paper is created before SetWindow(), so the palette
  // finds a document of 320 x 240 when it takes the window over. The window stays owned by the
  // fixture.
  TDrawWindow* attach(bool transparent = false) {
    SDrawWindowLinks links;
    links.palette = form;
    window = std::make_unique<TDrawWindow>(links);
    window->input().setPalette(form);
    window->resize(400, 300);
    window->show();
    EXPECT_TRUE(window->CreateNewPaper("doc", 320, 240, 72, transparent, transparent));
    form->SetWindow(window.get());
    return window.get();
  }

  std::unique_ptr<QWidget> owner;
  std::unique_ptr<TDrawWindow> window;
  // A plain pointer from createToolForm(), given back through destroyToolForm() in TearDown().
  TToolForm* form = nullptr;
};

// The edit holds percent and the window holds 360 units per percent: 3200 * 360 = 1152000 and
// 3.125 * 360 = 1125. Text beyond either end is clamped in the edit and the clamped value is what
// reaches the window.
TEST_F(ViewPanesTest, TypedZoomsStayWithinTheTable) {
  attach();
  form->NumDispScale.SetString(nullptr, u"5000", 10, u'.');
  EXPECT_FLOAT_EQ(form->NumDispScale.Value(), 3200);
  EXPECT_EQ(window->geometry().FViewScale, 1152000);
  form->NumDispScale.SetString(nullptr, u"1", 10, u'.');
  EXPECT_FLOAT_EQ(form->NumDispScale.Value(), 3.125f);
  EXPECT_EQ(window->geometry().FViewScale, 1125);
}

// 62.5 % is 22500 units and no step of the table, so it goes to the neighbours 24000 (66.67 %) and
// 18000 (50 %). At 3200 % and 3.125 % the step outwards returns the end itself.
TEST(ZoomSteps, FromSixtyTwoAndAHalfPercentAndAtTheEnds) {
  EXPECT_EQ(NextZoomValue(62.5f, true), 24000);
  EXPECT_EQ(NextZoomValue(62.5f, false), 18000);
  EXPECT_EQ(NextZoomValue(3200, true), 1152000);
  EXPECT_EQ(NextZoomValue(3.125f, false), 1125);
  EXPECT_EQ(NextZoomValue(100, true), 48000);
}

// One click has to arrive in three places with different units: percent in the edit, 360 units per
// percent in the window, and a plain factor in the navigator and grabber.
TEST_F(ViewPanesTest, TheZoomButtonsStepTheWindowAndTheNavigator) {
  attach();
  form->NumDispScale.SetValue(62.5f);
  form->FBtnZoomClick(true);
  EXPECT_NEAR(form->NumDispScale.Value(), 66.6667f, 1e-3);
  EXPECT_EQ(window->geometry().FViewScale, 24000);
  EXPECT_NEAR(form->Preview()->DisplayScale(), 0.666667f, 1e-5);
  form->FBtnZoomClick(false);
  EXPECT_EQ(window->geometry().FViewScale, 18000);
  EXPECT_FLOAT_EQ(form->GrabberControl()->Scale(), 0.5f);
  form->NumDispScale.SetValue(3200);
  form->FBtnZoomClick(true);
  EXPECT_EQ(window->geometry().FViewScale, 1152000);
}

// Window and navigator share one sign, edit and grabber have the opposite one, and the navigator
// counts in radians: 30 degrees becomes -30, -30 and about 0.5236.
TEST_F(ViewPanesTest, ARotationDraggedInTheWindowReachesEveryPartyButTheWindow) {
  attach();
  dispatchRotate(window->input(), 30, true);
  EXPECT_NEAR(window->geometry().FViewDegree, 30, 1e-4);
  EXPECT_NEAR(form->NumDispRot.Value(), -30, 1e-3);
  EXPECT_NEAR(form->GrabberControl()->Rotation(), -30, 1e-3);
  EXPECT_NEAR(form->Preview()->DisplayRotation(), 30 * std::numbers::pi / 180, 1e-5);
  // Typed into the edit, the window turns (the edit shows the opposite sign).
  form->NumDispRot.SetValue(45);
  EXPECT_NEAR(window->geometry().FViewDegree, -45, 1e-4);
  EXPECT_NEAR(form->NumDispRot.Value(), 45, 1e-4);
  // Nothing may be left in FPalStat once changes have run in both directions.
  EXPECT_TRUE(form->FPalStat.Empty());
}

TEST_F(ViewPanesTest, TheFlipButtonMirrorsTheWindowAndShowsDown) {
  attach();
  form->FBtnFlipHorizontalClick();
  EXPECT_TRUE(window->geometry().FViewFlipHorizontal);
  auto* flip = static_cast<ui::TItemPicker*>(form->Control(QStringLiteral("FBtnFlipHorizontal")));
  EXPECT_TRUE(flip->Down());
  // Without a window the zoom and flip controls have nothing to act on and must be disabled.
  form->SetWindow(nullptr);
  EXPECT_FALSE(flip->isEnabled());
  EXPECT_FALSE(form->Control(QStringLiteral("EdtDispScale"))->isEnabled());
}

// The profile keeps the loupe as a divisor: 4 loads as 1/4 = 0.25 and is saved as 4 again. The
// values 0 and -3 can't serve as one, so they load as 0.5 and are saved as 2.
TEST_F(ViewPanesTest, LoupeNavigatorAndEventSettingsComeFromTheProfile) {
  struct Case {
    Integer loupe;
    Single magnification;
    Integer saved;
  };
  for (const Case c : {Case{0, 0.5f, 2}, Case{4, 0.25f, 4}, Case{1, 1.0f, 1}, Case{-3, 0.5f, 2}}) {
    appProfile().LoupeMagnification = c.loupe;
    form->LoadToolSettings();
    EXPECT_FLOAT_EQ(form->Loupe()->Magnification(), c.magnification) << c.loupe;
    form->SaveSettings();
    EXPECT_EQ(appProfile().LoupeMagnification, c.saved) << c.loupe;
  }
  struct Size {
    SmallInt cx, cy;
    bool forced;
  };
  // One side under 16 is enough to drop the forced size: 15 x 16 loads as unforced and is saved
  // with cx = -1, the same mark that stands for no forced size.
  for (const Size s :
       {Size{16, 16, true}, Size{15, 16, false}, Size{-1, -1, false}, Size{64, 200, true}}) {
    appProfile().NavigatorContains = {s.cx, s.cy};
    form->LoadToolSettings();
    EXPECT_EQ(form->Preview()->UseForce(), s.forced) << s.cx << "x" << s.cy;
    if (s.forced) {
      EXPECT_EQ(form->Preview()->ForceSize(), (sSize{s.cx, s.cy}));
    }
    form->SaveSettings();
    if (!s.forced) {
      EXPECT_EQ(appProfile().NavigatorContains.cx, -1);
    }
  }
  // A capacity of -1 is replaced on loading, so saving writes 5 instead of the bad value.
  appProfile().EventCapacity = -1;
  form->LoadToolSettings();
  form->SaveSettings();
  EXPECT_EQ(appProfile().EventCapacity, 5);
}

// The size dialog as a user answers it: it showed the current size, 200 x 100 is typed.
Integer gShownSize = 0;
// Packs the size it was given into one number, so 96 x 96 is remembered as 96096, then overwrites
// both references. Returning true accepts the answer.
bool answerNavigatorSize(Integer& w, Integer& h) {
  gShownSize = w * 1000 + h;
  w = 200;
  h = 100;
  return true;
}

TEST_F(ViewPanesTest, TheNavigatorMenuSetsTheMaximumSizeAndChecksWhatHolds) {
  // The runners are global to the tests, so the destructor clears them even when an ASSERT leaves
  // the test early.
  struct Sentinel {
    ~Sentinel() { installPaletteDialogRunners({}); }
  } restore;
  QMenu* menu = form->Menu(QStringLiteral("PopNavigator"));
  ASSERT_NE(menu, nullptr);
  ui::TPreviewControl* nav = form->Preview();
  // The checked items of the menu as it opens.
  const auto checked = [&] {
    // The check marks are worked out when the menu pops up, so the handler is called before they
    // are read.
    form->PopNavigatorPopup();
    std::string s;
    for (const char* n :
         {"MenuNavigatorConterRot", "MenuNavigatorFree", "MenuNavigator32", "MenuNavigator64",
          "MenuNavigator96", "MenuNavigator128", "MenuNavigatorCustom"})
      s += form->MenuItem(QString::fromLatin1(n))->isChecked() ? '1' : '0';
    // One digit per item in the order of the list: "1000100" means counter rotation and 96 are
    // checked.
    return s;
  };
  const auto click = [&](const char* item) {
    form->MenuItem(QString::fromLatin1(item))->trigger();
  };
  nav->SetCounterRotate(true);
  click("MenuNavigatorFree");
  EXPECT_FALSE(nav->UseForce());
  EXPECT_EQ(checked(), "1100000");
  click("MenuNavigator96");
  EXPECT_TRUE(nav->UseForce());
  EXPECT_EQ(nav->ForceSize(), (sSize{96, 96}));
  EXPECT_EQ(checked(), "1000100");
  click("MenuNavigatorConterRot");
  EXPECT_FALSE(nav->CounterRotate());
  EXPECT_EQ(checked(), "0000100");
  // Cancelled (no dialog runner): the size stays.
  click("MenuNavigatorCustom");
  EXPECT_EQ(nav->ForceSize(), (sSize{96, 96}));
  SPaletteDialogRunners r;
  r.execForceSizeDialog = &answerNavigatorSize;
  installPaletteDialogRunners(r);
  click("MenuNavigatorCustom");
  EXPECT_EQ(gShownSize, 96096);
  EXPECT_EQ(nav->ForceSize(), (sSize{200, 100}));
  // 200 x 100 matches none of the fixed sizes, so the custom item holds the mark.
  EXPECT_EQ(checked(), "0000001");
  form->SaveSettings();
  EXPECT_EQ(appProfile().NavigatorContains.cx, 200);
  EXPECT_EQ(appProfile().NavigatorContains.cy, 100);
}

// An alpha of 0 only clears the valid flag; FInfCol keeps the last colour seen, so it must not be
// read without checking the flag.
TEST_F(ViewPanesTest, NoColourOverATransparentPixel) {
  form->SetInfoColor(0xFF102030u, true);
  EXPECT_TRUE(form->FInfColValid);
  EXPECT_EQ(form->FInfCol, 0xFF102030u);
  form->SetInfoColor(0x00FFFFFFu, true);
  EXPECT_FALSE(form->FInfColValid);
  EXPECT_EQ(form->FInfCol, 0xFF102030u);
  // A transparent document under the cursor shows no colour either.
  attach(true);
  const TPoint centre{window->geometry().FViewportSize.x / 2,
                      window->geometry().FViewportSize.y / 2};
  form->UpdateInfomationView(window.get(), Single(centre.x), Single(centre.y), iuoStandard);
  EXPECT_FALSE(form->FInfColValid);
}

TEST_F(ViewPanesTest, TheNavigatorWaitsForARunningCompositeBeforeReadingTheLevels) {
  attach();
  TPaper& paper = *window->Paper();
  ASSERT_NE(paper.Preview(), nullptr);
  // Set only after UpdateNavigatorView() has returned, so reading it tells whether the update is
  // through. It is atomic because the update and the reader may run on different threads.
  std::atomic<bool> made{false};
  EXPECT_FALSE(test::changedUnderARunningComposite(
      paper,
      [&] {
        form->UpdateNavigatorView();
        made = true;
      },
      [&] { return made.load(); }));
  EXPECT_TRUE(made);
}

TEST_F(ViewPanesTest, TheNavigatorsCentreScrollsTheWindow) {
  attach();
  // At 400 % the paper measures 1280 x 960 in a window of 400 x 300, which leaves room to scroll.
  form->NumDispScale.SetValue(400);
  const TPoint before = window->geometry().GetViewCenterPaperPos();
  form->SetDisplayCenter(form->Preview(), TPoint{40, 30});
  const TPoint after = window->geometry().GetViewCenterPaperPos();
  EXPECT_NE(after, before);
  EXPECT_NEAR(after.x, 40, 2);
  EXPECT_NEAR(after.y, 30, 2);
  // The navigator must show the centre the window really took, which may differ from the requested
  // point by rounding.
  EXPECT_EQ(form->Preview()->DisplayCenter(), after);
}

}  // namespace
}  // namespace vg
