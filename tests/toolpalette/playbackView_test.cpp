// The palette's playback display: entering and leaving it (the tool before it back, the hand or
// zoom tool during it, the painting tools disabled, the event frame in a 260 × 420 option
// pane), the event frame's rows and values by the replayed brush, the speed items, the
// progress text cycling, and the event log's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QtTest/QTest>

#include "core/channel.h"
#include "drawwindow/eventListView.h"
#include "paletteWindowTest.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/eventFrame.h"
#include "toolpalette/paletteDialogs.h"
#include "ui/colorCell.h"
#include "ui/graphicProgressBar.h"
#include "ui/imageButtons.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

class PlaybackViewTest : public tptest::PaletteWindowTest {
 protected:
  // The palette is made in the fixed theme (the event frame's picture is a golden).
  test::FixedTheme m_theme;
  void TearDown() override {
    installPaletteDialogRunners({});
    tptest::PaletteWindowTest::TearDown();
  }
  TFrameOptEvent& frame() const { return *form->FrameOptEvent(); }
  bool shows(const QWidget* w) const { return !w->isHidden(); }
};

TEST_F(PlaybackViewTest, EnteringSelectsTheHandLeavingGivesTheToolBack) {
  attach();
  TkXDockView* pane = form->View(pvOption);
  ASSERT_EQ(form->FLastTool[ssNib], tkPencil);
  const TToolDetail pencil = form->FToolMode;
  form->SetPlayMode(false);  // as it is: nothing
  EXPECT_EQ(form->FToolMode, pencil);
  form->SetPlayMode(true);
  EXPECT_TRUE(form->FIsPlay);
  EXPECT_EQ(form->FLastTool[ssNib], tkGrabber);
  EXPECT_EQ(form->toolSubMode(), toolDetailToToolSubKind(form->FLastTools[tkGrabber]));
  EXPECT_EQ(window->input().GetToolSubMode(), form->toolSubMode());
  for (TToolKind k : {tkPencil, tkEraser, tkFillGradient, tkText, tkSpuit})
    EXPECT_FALSE(form->ToolButton(k)->isEnabled()) << int(k);
  for (TToolKind k : {tkGrabber, tkZoom}) EXPECT_TRUE(form->ToolButton(k)->isEnabled()) << int(k);
  EXPECT_TRUE(shows(&frame()));
  EXPECT_TRUE(form->FrameOptBrush()->isHidden());
  EXPECT_EQ(pane->size(), QSize(260, 420));
  EXPECT_EQ(pane->Caption(), QString::fromUtf8("イベント - 再生"));
  EXPECT_EQ(pane->PopupMenu(), form->Menu(QStringLiteral("PopEvent")));
  // Zoom used during this playback is what the next one starts with.
  form->SelectToolKind(tkZoom, false);
  form->SetPlayMode(false);
  form->UpdateOptionView(true);
  EXPECT_FALSE(form->FIsPlay);
  EXPECT_EQ(form->FLastTool[ssNib], tkPencil);
  EXPECT_EQ(form->FToolMode, pencil);
  EXPECT_TRUE(form->ToolButton(tkPencil)->isEnabled());
  EXPECT_TRUE(frame().isHidden());
  EXPECT_FALSE(form->FrameOptBrush()->isHidden());
  EXPECT_NE(pane->size(), QSize(260, 420));
  form->SetPlayMode(true);
  EXPECT_EQ(form->FLastTool[ssNib], tkZoom);
  form->SetPlayMode(false);
  // Anything else used last: the hand again.
  form->FLastPlayTool[1] = tkSelect;
  form->SetPlayMode(true);
  EXPECT_EQ(form->FLastTool[ssNib], tkGrabber);
}

TEST_F(PlaybackViewTest, TheBrushButtonsHintNamesTheToolAndItsGeneration) {
  const std::pair<TPaintMode, const char*> cases[] = {{pmPencil6, ""},
                                                      {pmPencil3, "鉛筆 - 3互換"},
                                                      {pmBlur1, "ぼかし - 3互換"},
                                                      {pmEraser4, "消しゴム - 4互換"},
                                                      {pmBlur4, "ぼかし"},
                                                      {pmSpread4, "のばし"},
                                                      {pmDodge4, "覆い焼き"},
                                                      {pmWaterColor5, "透明水彩"},
                                                      {pmAirBrush6, ""}};
  for (const auto& [pm, hint] : cases) EXPECT_EQ(playBrushHint(pm), QString::fromUtf8(hint)) << pm;
  attach();
  form->SetPlayMode(true);
  form->FPlayParam = TPaintParam(pmPencil3);
  form->UpdateEventView();
  EXPECT_EQ(frame().FBtnPlayBrush->toolTip(), QString::fromUtf8("鉛筆 - 3互換"));
  EXPECT_EQ(frame().FBtnPlayBrush->GlyphType(), ui::PaintModeToGlyphType(pmPencil3));
}

TEST_F(PlaybackViewTest, TheRowsFollowTheReplayedBrush) {
  attach();
  form->SetPlayMode(true);
  TFrameOptEvent& f = frame();
  // Version-6 water colour: no extend, blur or effect rows.
  form->FPlayParam = TPaintParam(pmWaterColor6);
  form->UpdateEventView();
  for (QWidget* w : {static_cast<QWidget*>(f.lblExtend), static_cast<QWidget*>(f.lblBlur),
                     static_cast<QWidget*>(f.lblEffect), static_cast<QWidget*>(f.lblExposure)})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  // Version-5 water colour: its three effects, as integers.
  TPaintParam water(pmWaterColor5);
  water.FEffect1 = 12.7f;
  water.FEffect2 = 3.2f;
  ASSERT_TRUE(water.supports(ppEffect1));
  form->FPlayParam = water;
  form->UpdateEventView();
  EXPECT_FALSE(f.lblExtend->isHidden());
  EXPECT_EQ(f.lblExtendValue->text(), QStringLiteral("12"));
  EXPECT_EQ(f.lblBlurValue->text(), QStringLiteral("3"));
  // A round nib: the size in pixels with one decimal; the opacity in whole percent.
  TPaintParam pencil(pmPencil6);
  pencil.FDensity = 0.456f;
  form->FPlayParam = pencil;
  form->UpdateEventView();
  EXPECT_EQ(f.lblMaxRadiusUnit->text(), QStringLiteral("px"));
  EXPECT_EQ(f.lblMaxRadiusValue->text(), QString::asprintf("%1.1f", double(pencil.GetRadius())));
  EXPECT_EQ(f.lblDensValue->text(), QStringLiteral("45"));
  EXPECT_EQ(f.chkAntiAlias->isChecked(), !pencil.FDigitize);
  // An image nib: its scale in percent with one decimal.
  TChannel nib(20, 10);
  pencil.SetShapeImage(&nib);
  pencil.SetShapeImageScale(1.5f);
  ASSERT_TRUE(pencil.hasShapeImage());
  form->FPlayParam = pencil;
  form->UpdateEventView();
  EXPECT_EQ(f.lblMaxRadiusUnit->text(), QStringLiteral("%"));
  EXPECT_EQ(f.lblMaxRadiusValue->text(), QStringLiteral("150.0"));
  test::expectGolden(f.grab().toImage(), "event_frame_playback.png");
  // A legacy stream can only run and stop.
  f.setEventType(evtDUD);
  EXPECT_FALSE(f.FBtnPlay->isEnabled());
  EXPECT_FALSE(f.FBtnStep->isEnabled());
  EXPECT_TRUE(f.FBtnStop->isEnabled());
  f.setEventType(evtZVS);
  EXPECT_TRUE(f.FBtnStep->isEnabled());
  // The replayed colours.
  form->SetPlayColor(0xFF0000, 0x00FF00);
  const ui::TColor32 fg = ui::PickerValueToColor32(f.FColorCell->GetForegroundColor(), 255);
  EXPECT_EQ(fg.bgra() & 0xFFFFFFu, 0xFF0000u);
  const ui::TColor32 bg = ui::PickerValueToColor32(f.FColorCell->GetBackgroundColor(), 255);
  EXPECT_EQ(bg.bgra() & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(PlaybackViewTest, ValuesHandedInsideTheirOwnUpdateAreIgnored) {
  attach();
  form->SetPlayMode(true);
  TFrameOptEvent& f = frame();
  // A check box the update sets calls back into the update with other values: the inner
  // call does nothing, the outer one's values stay.
  TPaintParam outer(pmPencil6);
  outer.FDensity = 0.456f;
  outer.FPrsDensity = !f.chkDens->isChecked();
  TPaintParam inner(pmPencil6);
  inner.FDensity = 0.5f;
  inner.FPrsDensity = outer.FPrsDensity;
  int innerCalls = 0;
  const QMetaObject::Connection back = QObject::connect(f.chkDens, &QCheckBox::toggled, [&] {
    ++innerCalls;
    f.updateParam(inner);
  });
  f.updateParam(outer);
  QObject::disconnect(back);
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(f.lblDensValue->text(), QStringLiteral("45"));
  // Outside the chain the same values are taken.
  f.updateParam(inner);
  EXPECT_EQ(f.lblDensValue->text(), QStringLiteral("50"));
}

TEST_F(PlaybackViewTest, SpeedItemsStoreTheirWaitAndCheckTheStoredOne) {
  const std::pair<Integer, Integer> checked[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {4, 2},
                                                 {5, 3},  {6, 3}, {8, 3}, {9, 4}, {17, 5}};
  for (const auto& [wait, item] : checked) EXPECT_EQ(eventWaitItem(wait), item) << wait;
  form->MenuItem(QStringLiteral("MenuWait3"))->trigger();
  EXPECT_EQ(appProfile().eventWait, 8);
  appProfile().eventWait = 6;
  form->PopEventPopup();
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuWait3"))->isChecked());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuWait2"))->isChecked());
  // No window playing: pause, step and stop are off.
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuPause"))->isEnabled());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuStop"))->isEnabled());
}

TEST_F(PlaybackViewTest, ThreeClicksOnTheProgressBarBringThePercentBack) {
  attach();
  form->SetPlayMode(true);
  ui::TGraphicProgressBar* bar = frame().FPlayProgress;
  form->SetPlayProgress(30, 120, 0);
  EXPECT_EQ(bar->Position(), 30);
  EXPECT_EQ(bar->PositionMax(), 120);
  const ui::TGraphicProgressBarType seen[] = {ui::gpbPosition, ui::gpbPastTime, ui::gpbPercent};
  for (ui::TGraphicProgressBarType t : seen) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(bar->TextType(), t);
  }
  bar->SetTextType(ui::gpbRestTime);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(bar->TextType(), ui::gpbPercent);
}

Integer answerTwenty(Integer& count) {
  count = 20;
  return true;
}

TEST_F(PlaybackViewTest, TheLogMenuClearsAndResizesTheList) {
  auto* list = static_cast<TEventListView*>(form->Control(QStringLiteral("FLstEvent")));
  ASSERT_NE(list, nullptr);
  list->SetCapacity(10);
  form->PopLogPopup();
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuClearLog"))->isEnabled());
  form->SetPlayMode(true);  // the log takes events from a replay on
  form->appendEventItem(TEventCode(1));
  form->appendEventItem(TEventCode(2));
  form->PopLogPopup();
  ASSERT_TRUE(form->MenuItem(QStringLiteral("MenuClearLog"))->isEnabled());
  form->MenuItem(QStringLiteral("MenuClearLog"))->trigger();
  EXPECT_EQ(list->GetItemCount(), 0);
  // Without a dialog runner nothing changes; with one the list and the profile take it.
  form->MenuItem(QStringLiteral("MenuLogCapacity"))->trigger();
  EXPECT_EQ(list->Capacity(), 10);
  SPaletteDialogRunners r;
  r.execLogCountDialog = [](Integer& count) { return answerTwenty(count) != 0; };
  installPaletteDialogRunners(r);
  form->MenuItem(QStringLiteral("MenuLogCapacity"))->trigger();
  EXPECT_EQ(list->Capacity(), 20);
  EXPECT_EQ(appProfile().EventCapacity, 20);
}

}  // namespace
}  // namespace vg
