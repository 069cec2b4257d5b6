// What the Edit, View, File and Event commands do around their main work: the panes an undo
// refreshes, the loupe after the transparency toggle, fill at full opacity (also when it
// throws), revert and printing gates, step replay, and the view commands that must do nothing
// (actual size at 100 %, fit when fitted, mirror during a drag).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <new>

#include "app/actionRows.h"
#include "app/eventFiles.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/statusBar.h"
#include "appTestSupport.h"
#include "brush/stroke.h"
#include "document/paper.h"
#include "document/paperServices.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/inputServices.h"
#include "layers/layerData.h"
#include "platform/platform.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"
#include "ui/grabberControl.h"
#include "ui/loupeControl.h"

namespace vg::app {
namespace {

struct ChecksStore {
  QTemporaryDir dir;
  ChecksStore() { ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1); }
};

// The window's panes as the commands refresh them.
class CountingPanes : public IInputPalette {
 public:
  void UpdateLayerView() override { ++layer; }
  void UpdateMaskView() override { ++mask; }
  int layer = 0, mask = 0;
};

// A replay as the event commands drive it: every call in order.
class StepEvents : public IEventFiles {
 public:
  bool paused = true;
  QStringList calls;
  bool isEventPlayPaused(const TDrawWindow&) override { return paused; }
  bool supportEventPlayPause(const TDrawWindow&) override { return true; }
  void pauseEventPlay(TDrawWindow&, bool sw) override {
    paused = sw;
    calls << (sw ? QStringLiteral("pause") : QStringLiteral("resume"));
  }
  void playEventStep(TDrawWindow&) override {
    calls << (paused ? QStringLiteral("step while paused") : QStringLiteral("step"));
  }
};

class NoPrinter : public IMainDialogs {
 public:
  bool hasPrinter() override { return false; }
};

// A recorder whose fill event fails for want of memory.
class ThrowingFillRecorder final : public IPaperRecorder {
 public:
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  void pushEventFillCmd(Integer, Cardinal, TPointF, TPointF, Integer) override {
    throw std::bad_alloc();
  }
};

class MenuChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static ChecksStore store;
    test::testApp();
    appProfile() = CAppProfile{};
    SMainFormServices s;
    s.events = &events;
    s.dialogs = &noPrinter;
    form = std::make_unique<TMainForm>(s);
    form->resize(800, 600);
    form->doFirstActivate();
  }
  void TearDown() override {
    for (TDrawWindow* w : form->drawWindows()) {
      w->m_eventPlaying = false;
      w->input().FDragging = false;
      if (w->Paper() != nullptr) w->Paper()->setModified(false);
    }
    form.reset();
  }
  TDrawWindow* newDocument() {
    EXPECT_TRUE(form->createNewDocument(64, 48, 96, false, true, QStringLiteral("doc")));
    return form->AC();
  }
  QAction* action(const char* name) const { return form->actions().actionNamed(name); }
  bool enabled(const char* name) const {
    form->actions().updateAll();
    return action(name)->isEnabled();
  }
  StepEvents events;
  NoPrinter noPrinter;
  std::unique_ptr<TMainForm> form;
};

// Each update bit of an undo step refreshes its panes, in order (0x0002 both, 0x0040 layers,
// 0x0080 masks); an undo through the menu refreshes what its step names and brings a shown
// grabber up to date.
TEST_F(MenuChecksTest, UndoRefreshesThePanesOfItsBits) {
  TDrawWindow* w = newDocument();
  IInputPalette& real = w->input().palette();
  struct Case {
    Word bits;
    int layer, mask;
  };
  for (const Case c : {Case{0x0002, 1, 1}, Case{0x0040, 1, 0}, Case{0x0080, 0, 1},
                       Case{0x00C2, 2, 2}, Case{0x0001, 0, 0}}) {
    CountingPanes panes;
    w->input().setPalette(&panes);
    undoUpdatePanes(*form, c.bits);
    EXPECT_EQ(panes.layer, c.layer) << c.bits;
    EXPECT_EQ(panes.mask, c.mask) << c.bits;
  }

  CountingPanes panes;
  w->input().setPalette(&panes);
  const Integer layers = w->Paper()->getLayerCount();
  ASSERT_TRUE(w->createLayer(LM_STD));
  ASSERT_TRUE(enabled("ActEditUndo"));
  action("ActEditUndo")->trigger();
  EXPECT_EQ(w->Paper()->getLayerCount(), layers);
  EXPECT_GE(panes.layer, 1);
  w->input().setPalette(&real);

  // A shown grabber takes up the view the undo leaves (here a zoom the palette was not told of).
  ui::TGrabberControl* grabber = form->toolForm()->GrabberControl();
  grabber->setParent(w->canvasWidget());
  form->show();
  grabber->show();
  ASSERT_TRUE(form->toolForm()->grabberControlVisible());
  ASSERT_TRUE(w->createLayer(LM_STD));
  w->geometry().ChangeZoom(2 * kZoom100);
  ASSERT_NE(grabber->Scale(), 2.0f);
  ASSERT_TRUE(enabled("ActEditUndo"));
  action("ActEditUndo")->trigger();
  EXPECT_EQ(grabber->Scale(), 2.0f);
  grabber->hide();
  grabber->setParent(nullptr);
}

TEST_F(MenuChecksTest, TheTransparencyToggleTellsTheLoupeWhatIsBehindIt) {
  TDrawWindow* w = newDocument();
  const ui::TLoupeControl* loupe = form->toolForm()->Loupe();
  ASSERT_NE(loupe, nullptr);
  std::vector<bool> shown;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(enabled("ActViewBGPat"));
    action("ActViewBGPat")->trigger();
    const bool canvas = w->Paper()->isVisCanvasColor();
    shown.push_back(canvas);
    EXPECT_EQ(loupe->Background() == ui::lbCanvas, canvas) << i;
  }
  EXPECT_NE(shown[0], shown[1]);
}

// Fill paints at full opacity and gives the brush its opacity back, also when it throws.
TEST_F(MenuChecksTest, FillIsOpaqueAndKeepsTheBrushOpacityOnEveryPath) {
  TDrawWindow* w = newDocument();
  TStroke* stroke = form->toolForm()->stroke();
  stroke->SetDrawColor(0xFF0000FFu);
  stroke->setOpaque(0.25f);
  ASSERT_TRUE(enabled("ActEditFill"));
  action("ActEditFill")->trigger();
  const CLayerData* layer = w->Paper()->getActiveLayerData();
  EXPECT_EQ(layer->Image()->PixelGet(10, 10), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(stroke->getOpaque(), 0.25f);

  // A document whose recorder runs out of memory on the fill's event.
  platform::Hooks hooks = platform::hooks();
  platform::Hooks throwing = hooks;
  throwing.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
    return std::make_unique<ThrowingFillRecorder>();
  };
  throwing.showWarning = &showEngineWarning;
  platform::installHooks(throwing);
  test::RecordingPresenter boxes;
  TDrawWindow* second = newDocument();
  ASSERT_NE(second, w);
  // The palette gave the new window's brush its own settings.
  stroke->setOpaque(0.25f);
  ASSERT_FLOAT_EQ(stroke->getOpaque(), 0.25f);
  ASSERT_TRUE(enabled("ActEditFill"));
  action("ActEditFill")->trigger();
  platform::installHooks(hooks);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("メモリ不足のため実行できませんでした"));
  EXPECT_FLOAT_EQ(stroke->getOpaque(), 0.25f);
}

TEST_F(MenuChecksTest, RevertNeedsASavedModifiedDocument) {
  TDrawWindow* w = newDocument();
  w->Paper()->setModified(true);
  EXPECT_FALSE(enabled("ActFileRevert"));  // never saved
  w->filePath = "/tmp/saved.vgd";
  w->Paper()->setModified(false);
  EXPECT_FALSE(enabled("ActFileRevert"));  // unmodified
  w->Paper()->setModified(true);
  EXPECT_TRUE(enabled("ActFileRevert"));
  w->filePath.clear();
}

// Without a printer the print commands are off; page setup's own handler warns.
TEST_F(MenuChecksTest, WithoutAPrinterPrintingIsOffAndPageSetupWarns) {
  newDocument();
  for (const char* name : {"ActFilePrinterSetup", "ActFilePrintPreview", "ActFilePrint"})
    EXPECT_FALSE(enabled(name)) << name;
  test::RecordingPresenter boxes;
  QAction* setup = action("ActFilePrinterSetup");
  form->actions().rowOf(setup)->exec(*form, *setup);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("プリンタが見つかりません\rデフォルトプリンタを設定して下さい"));
}

TEST_F(MenuChecksTest, StepReplayPlaysOneStepAndStaysPaused) {
  TDrawWindow* w = newDocument();
  w->m_eventPlaying = true;
  ASSERT_TRUE(enabled("ActEventStep"));
  action("ActEventStep")->trigger();
  action("ActEventStep")->trigger();
  EXPECT_EQ(events.calls, (QStringList{"resume", "step", "pause", "resume", "step", "pause"}));
  EXPECT_TRUE(events.paused);
  w->m_eventPlaying = false;
  EXPECT_FALSE(enabled("ActEventStep"));
}

// Actual size at 100 % leaves the view alone; fit is off once fitted; mirroring waits for the
// end of a drag; the antialias toggle says its state in the hint panel.
TEST_F(MenuChecksTest, ViewCommandsThatMustDoNothing) {
  TDrawWindow* w = newDocument();
  form->show();
  ASSERT_EQ(w->geometry().FViewScale, kZoom100);
  const TPoint centre = w->geometry().FViewCenter;
  action("ActViewZoomCancel")->trigger();
  EXPECT_EQ(w->geometry().FViewCenter.x, centre.x);
  EXPECT_EQ(w->geometry().FViewCenter.y, centre.y);
  action("ActViewZoomI")->trigger();
  ASSERT_NE(w->geometry().FViewScale, kZoom100);
  action("ActViewZoomCancel")->trigger();
  EXPECT_EQ(w->geometry().FViewScale, kZoom100);

  // Fit is off at the scale that fits: the viewport less a margin of 80 over the paper, by
  // the side that limits (48 divides 36000, so a height-limited fit is an exact scale).
  Integer num = 0, den = 1;
  for (int width = 300; width < 302 && (num == 0 || num * 36000 % den != 0); ++width) {
    w->resize(width, 420);
    QCoreApplication::processEvents();
    const sSize vp = w->geometry().FViewportSize;
    ASSERT_GT(vp.y, 80 + 48);
    const bool byWidth = (vp.y - 80) * 64 > (vp.x - 80) * 48;
    num = byWidth ? vp.x - 80 : vp.y - 80;
    den = byWidth ? 64 : 48;
  }
  ASSERT_EQ(num * 36000 % den, 0);
  w->ChangeZoom(num * 36000 / den, false);
  EXPECT_FALSE(enabled("ActViewAtcualPixel"));
  w->ChangeZoom(num * 36000 / den + 1000, false);
  EXPECT_TRUE(enabled("ActViewAtcualPixel"));

  w->input().FDragging = true;
  action("ActViewFlipHor")->trigger();
  EXPECT_FALSE(w->geometry().FViewFlipHorizontal);
  w->input().FDragging = false;
  action("ActViewFlipHor")->trigger();
  EXPECT_TRUE(w->geometry().FViewFlipHorizontal);

  QStringList hints;
  for (int i = 0; i < 2; ++i) {
    action("ActViewAA")->trigger();
    hints << form->statusPanels()->panelText(stiHint);
  }
  EXPECT_TRUE(hints.contains(QStringLiteral("アンチエイリアス表示 有効")))
      << hints.join(u',').toStdString();
  EXPECT_TRUE(hints.contains(QStringLiteral("アンチエイリアス表示 無効")))
      << hints.join(u',').toStdString();
}

}  // namespace
}  // namespace vg::app
