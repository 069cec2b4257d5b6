// The layer pane of the palette against real drawing windows: what it shows with and without a
// window, the buttons, toggles and drops, the blend mode (a preview leaves nothing behind), the
// opacity edit recorded once at its end and in its own window, and the conversions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/toolForm.h"
#include "toolpaletteTest.h"
#include "ui/appearanceManager.h"
#include "ui/blendModeDropDown.h"
#include "ui/glyphLabel.h"
#include "ui/glyphManager.h"
#include "ui/goldenImage.h"
#include "ui/imageButtons.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

using namespace std::chrono_literals;

// The settings directory is redirected to a temporary one before the application object is first
// asked for, so a test run neither reads nor changes the user's own configuration. The directory
// is static: it is made on the first call, shared by later calls and removed when the process
// ends.
QApplication& layerPaneApp() {
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

// The main window's layer actions, run on the palette's window as the program's do.
class LayerActionHost : public IPaletteHost {
 public:
  // A name that was not added gives nullptr, which stands for a main window without that action;
  // the test of Alt with the new button depends on it.
  QAction* action(const QString& name) const override {
    const auto it = actions.find(name);
    return it == actions.end() ? nullptr : it->second;
  }
  // Each trigger is counted before the work runs, so a test can tell how often the pane asked for
  // an action apart from what the action changed. The callback captures this host, which therefore
  // has to stay in place while its actions can be triggered.
  void add(const char* name, std::function<void()> run) {
    auto* a = new QAction(QString::fromLatin1(name), &owner);
    QObject::connect(a, &QAction::triggered, a, [this, n = QString::fromLatin1(name), run] {
      ++runs[n];
      run();
    });
    actions[QString::fromLatin1(name)] = a;
  }
  // Owns the actions as their QObject parent; the map below holds plain pointers to them.
  QObject owner;
  std::map<QString, QAction*> actions;
  std::map<QString, int> runs;
};

// The fixture shows the layer pane alone: the pane is taken from the tool form and put into a
// plain widget, while the form still drives it. Tests open real drawing windows, work the pane's
// controls by name, and then read the layers and the undo steps of the window. The form follows
// one window at a time, the last one opened unless a test calls SetWindow.
class LayerPaneTest : public ::testing::Test {
 protected:
  // The pictures in the fixed theme, whichever suite ran before.
  static void SetUpTestSuite() {
    layerPaneApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    // Freed in the reverse order of their creation.
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  void SetUp() override {
    layerPaneApp();
    // The profile is shared by the whole process, so it goes back to its defaults before the form
    // is created; otherwise a setting of one test would reach the next.
    appProfile() = CAppProfile{};
    appProfile().EnbLblDrag = true;
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), &host, 96);
    form->InitFirstTime();
    // The window is looked up when an action runs, not here: none is open yet, and a test may
    // switch the form between several. An action may be triggered only while the form has a
    // window.
    const auto win = [this] { return form->window(); };
    host.add("ActLyrDel", [win] { win()->deleteSelectedLayer(); });
    host.add("ActLyrDup", [win] { win()->duplicateSelectedLayer(); });
    host.add("ActLyrLock",
             [win] { win()->doSelectedLayersLock(!win()->SelectedLayersIsLocked()); });
    host.add("ActionMaskDelete", [win] { win()->doLayerMaskDelete(); });
    pane = form->View(pvLayer);
    // The pane now has the test's widget as its Qt parent, although it came from the form;
    // TearDown has to undo this before the widget goes.
    pane->setParent(owner.get());
    pane->setGeometry(0, 0, 220, 260);
    owner->resize(240, 280);
    owner->show();
    pane->show();
  }
  void TearDown() override {
    // The order matters. The form lets go of its window first, then every merge thread stops
    // before any window is destroyed. The pane is detached so that the owner widget does not
    // delete it as a child, and the form is destroyed before the widget it was created with.
    form->SetWindow(nullptr);
    for (auto& w : windows) w->StopMergeThread();
    pane->setParent(nullptr);
    windows.clear();
    destroyToolForm(form);
    owner.reset();
  }
  // Opens a window with a 64 x 48 paper and makes it the form's current one. The fixture keeps
  // ownership; the returned pointer stays good until TearDown, even when more windows are opened,
  // because the vector moves only the unique_ptrs.
  TDrawWindow* open() {
    SDrawWindowLinks links;
    links.palette = form;
    auto w = std::make_unique<TDrawWindow>(links);
    w->input().setPalette(form);
    w->resize(300, 240);
    w->show();
    // EXPECT and not ASSERT, since a fatal assertion can only return from a void function.
    EXPECT_TRUE(w->CreateNewPaper("doc", 64, 48, 72, false, false));
    w->UpdateFirstView();
    form->SetWindow(w.get());
    waitMerge(*w);
    windows.push_back(std::move(w));
    return windows.back().get();
  }
  // Waits at most five seconds and then returns without reporting a failure, so a merge that hangs
  // shows up in the caller's own checks. Events are processed during the wait because this is the
  // thread that has to deliver them.
  static void waitMerge(TDrawWindow& w) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!w.getDoneMerge(0) && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    // A few more passes deliver events that were posted while the earlier ones were handled.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static int undoSteps(TDrawWindow& w) { return tptest::undoSteps(w); }
  template <class T = QWidget>
  T* control(const char* name) {
    // The cast is unchecked: T has to be the real type of the named control.
    return static_cast<T*>(form->Control(QString::fromLatin1(name)));
  }
  ui::TItemPicker* button(const char* name) { return control<ui::TItemPicker>(name); }
  void click(const char* name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(control(name), Qt::LeftButton, keys, QPoint(4, 4));
  }
  // A drag of the opacity label by dx pixels, each step delivered to the label.
  void dragLabel(int dx, bool release = true) {
    auto* label = control("FLblLyrDens");
    const auto send = [label](QEvent::Type t, int x, Qt::MouseButtons held) {
      QMouseEvent e(t, QPointF(x, 8), label->mapToGlobal(QPointF(x, 8)), Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(label, &e);
    };
    // Presses always start at x = 100, so dx is the distance from there. In the tests below one
    // pixel is worth one percent: from 100 %, a dx of -60 ends at 40 %, opacity 102.
    send(QEvent::MouseButtonPress, 100, Qt::LeftButton);
    // Four moves imitate a gradual drag. The division truncates, so -30 gives offsets -7, -15, -22
    // and -30; the last step lands exactly on dx whatever the rounding.
    for (int step = 1; step <= 4; ++step)
      send(QEvent::MouseMove, 100 + dx * step / 4, Qt::LeftButton);
    // Without the release the edit stays open, and the test ends it later with releaseLabel.
    if (release) send(QEvent::MouseButtonRelease, 100 + dx, Qt::NoButton);
  }
  void releaseLabel(int x) {
    auto* label = control("FLblLyrDens");
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, 8), label->mapToGlobal(QPointF(x, 8)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &e);
  }
  // Answers the index of the new layer, relying on creation making it the active one. The creation
  // is itself an undo step, so tests take their baseline count after this call.
  Integer addLayer(TDrawWindow& w) {
    EXPECT_TRUE(w.createLayer(LM_STD));
    return w.Paper()->ActiveLayer();
  }
  // Copies the pixels row by row once the merge is done. A copy is needed because the merged image
  // changes with later merges, while the tests compare its states before and after.
  std::vector<Cardinal> merged(TDrawWindow& w) {
    waitMerge(w);
    const TTC* m = w.Paper()->MergedImage(0);
    std::vector<Cardinal> pixels;
    for (Integer y = 0; y < m->Height(); ++y) {
      for (Integer x = 0; x < m->Width(); ++x) pixels.push_back(m->getColor(x, y));
    }
    return pixels;
  }

  LayerActionHost host;
  std::unique_ptr<QWidget> owner;
  // Made by createToolForm and handed back to destroyToolForm, so it is not held by a smart
  // pointer.
  TToolForm* form = nullptr;
  TkXDockView* pane = nullptr;
  std::vector<std::unique_ptr<TDrawWindow>> windows;
};

TEST(LayerOpacityConversions, PercentToOpacityAndBack) {
  struct SRow {
    Single percent;
    Byte opacity;
  };
  // clang-format off
  static const SRow kToOpacity[] = {
      {0, 0}, {-5, 0}, {0.19f, 0}, {0.2f, 1}, {30, 77}, {40, 102}, {50, 128},
      {60, 153}, {99.9f, 255}, {100, 255}, {250, 255}};
  // Here the opacity is the input and the percent the expected result. Several opacities share a
  // percent: 254 is 99.6 and shows as 100 just like 255, while 253 is 99.2 and shows as 99. A
  // shown 100 therefore does not prove full opacity.
  static const SRow kToPercent[] = {
      {0, 0}, {0, 1}, {1, 2}, {40, 102}, {50, 128}, {60, 153}, {99, 253}, {100, 254}, {100, 255}};
  // clang-format on
  for (const SRow& r : kToOpacity) EXPECT_EQ(PercentToOpacity(r.percent), r.opacity) << r.percent;
  // The unary plus prints the opacity as a number; a byte would be streamed as a character.
  for (const SRow& r : kToPercent)
    EXPECT_EQ(OpacityToPercent(r.opacity), Byte(r.percent)) << +r.opacity;
}

TEST_F(LayerPaneTest, WithoutAWindowThePaneShowsTheDefaults) {
  TDrawWindow* w = open();
  addLayer(*w);
  // The layer is locked first so that the lock button is down; only then does its being up without
  // a window show that the pane was reset.
  w->doSelectedLayersLock(true);
  form->UpdateLayerView();
  EXPECT_TRUE(button("FBtnLock")->Down());
  form->SetWindow(nullptr);
  auto* blend = control<ui::TBlendModeDropDown>("FDrpLyrMode");
  EXPECT_EQ(blend->BlendMode(), bmStandard);
  EXPECT_FLOAT_EQ(form->NumLyrDens.Value(), 100);
  for (const char* n : {"FBtnPrtLyrA", "FBtnClipping", "FBtnLock"}) {
    EXPECT_FALSE(button(n)->Down()) << n;
    EXPECT_FALSE(button(n)->isEnabled()) << n;
  }
  for (const char* n : {"FBtnLyrDel", "FBtnMaskNew", "FBtnLyrNew", "FBtnSetNew", "FDrpLyrMode"})
    EXPECT_FALSE(control(n)->isEnabled()) << n;
  EXPECT_EQ(form->LayerList()->GetItemCount(), 0);
}

TEST_F(LayerPaneTest, TheNewButtonAddsAStandardLayerThatTheListShows) {
  TDrawWindow* w = open();
  TLayerListView* list = form->LayerList();
  EXPECT_EQ(list->GetItemCount(), 1);
  ASSERT_TRUE(control("FBtnLyrNew")->isEnabled());
  click("FBtnLyrNew");
  EXPECT_EQ(w->Paper()->getLayerCount(), 2);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->LayerOfRow(list->GetSelectIndex()), 1);  // the new layer, selected
  EXPECT_EQ(w->Paper()->getActiveLayerData()->mode(), LM_STD);
  EXPECT_NE(w->caption().find(" *"), std::string::npos);
  EXPECT_EQ(undoSteps(*w), 1);
  // The set button makes a set; Alt with the new button asks the main window's dialog action,
  // which this host lacks: nothing is added.
  click("FBtnSetNew");
  // A set adds two entries to the stack, its begin and its end, hence 2 + 2.
  EXPECT_EQ(w->Paper()->getLayerCount(), 4);
  click("FBtnLyrNew", Qt::AltModifier);
  EXPECT_EQ(w->Paper()->getLayerCount(), 4);
}

TEST_F(LayerPaneTest, TwoSelectedLayersDisableTheBlendModeButShareOpacityAndToggles) {
  TDrawWindow* w = open();
  addLayer(*w);
  w->Paper()->selectLayers(0, 1);
  form->UpdateLayerView();
  EXPECT_FALSE(control("FDrpLyrMode")->isEnabled());
  EXPECT_TRUE(control("FLblLyrDens")->isEnabled());
  dragLabel(-60);
  EXPECT_EQ(w->Paper()->getLayer(0)->Opacity(), 102);
  EXPECT_EQ(w->Paper()->getLayer(1)->Opacity(), 102);
  EXPECT_EQ(undoSteps(*w), 2);     // the layer's creation and the one opacity change
  w->Paper()->selectLayers(0, 1);  // undone and redone, only the active layer is selected
  click("FBtnLock");
  EXPECT_TRUE(w->Paper()->getLayer(0)->Locked());
  EXPECT_TRUE(w->Paper()->getLayer(1)->Locked());
  EXPECT_TRUE(button("FBtnLock")->Down());
  EXPECT_FALSE(control("FBtnMaskNew")->isEnabled());  // a locked layer takes no mask
  EXPECT_EQ(host.runs[QStringLiteral("ActLyrLock")], 1);
  // The state shown again runs nothing.
  form->UpdateLayerView();
  // The lock action is a toggle, so a run caused by merely setting the button's state would unlock
  // the layers again.
  EXPECT_EQ(host.runs[QStringLiteral("ActLyrLock")], 1);
}

TEST_F(LayerPaneTest, AnOpacityDragIsOneUndoStep) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  const int before = undoSteps(*w);
  dragLabel(-30, false);
  // Live meanwhile, unrecorded.
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), PercentToOpacity(70));
  EXPECT_TRUE(form->FPalStat.Has(psLayerDensityUpdate));
  // A second press comes without a release in between. The edit stays the same one: it ends at 40
  // %, opacity 102, with a single step, and undo goes back to 255 rather than to the 70 % passed
  // on the way.
  dragLabel(-30, false);
  releaseLabel(40);
  EXPECT_FALSE(form->FPalStat.Has(psLayerDensityUpdate));
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), 102);
  EXPECT_EQ(undoSteps(*w), before + 1);
  udUpdateType ut = 0;
  ASSERT_TRUE(Undo(*w, ut));
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), 255);
  EXPECT_FLOAT_EQ(form->NumLyrDens.Value(), 100);
}

TEST_F(LayerPaneTest, TheLabelsDoubleClickResetsToFullOpacityOnce) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  const int before = undoSteps(*w);
  QTest::mouseDClick(control("FLblLyrDens"), Qt::LeftButton);
  // At full opacity the reset has nothing to change, so it must not leave an empty undo step.
  EXPECT_EQ(undoSteps(*w), before);
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), 255);
  ASSERT_TRUE(w->doLayerOpacity(idx, 102, true));
  form->UpdateLayerView();
  EXPECT_FLOAT_EQ(form->NumLyrDens.Value(), 40);
  QTest::mouseDClick(control("FLblLyrDens"), Qt::LeftButton);
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), 255);
  // One step for the change to 102 and one for the reset; the undo below takes back the reset
  // alone.
  EXPECT_EQ(undoSteps(*w), before + 2);
  udUpdateType ut = 0;
  ASSERT_TRUE(Undo(*w, ut));
  EXPECT_EQ(w->Paper()->getLayer(idx)->Opacity(), 102);
}

TEST_F(LayerPaneTest, AnOpacityEditEndsInItsOwnWindow) {
  TDrawWindow* a = open();
  const Integer ia = addLayer(*a);
  const int stepsA = undoSteps(*a);
  TDrawWindow* b = open();
  const Integer ib = addLayer(*b);
  const int stepsB = undoSteps(*b);
  form->SetWindow(a);
  dragLabel(-50, false);
  // The window changes while the button is still held. The pending edit has to be recorded in the
  // first window, and the release that follows must not touch the second, whose layer stays at
  // 255.
  form->SetWindow(b);
  releaseLabel(50);
  EXPECT_EQ(undoSteps(*a), stepsA + 1);
  EXPECT_EQ(a->Paper()->getLayer(ia)->Opacity(), 128);
  EXPECT_EQ(undoSteps(*b), stepsB);
  EXPECT_EQ(b->Paper()->getLayer(ib)->Opacity(), 255);
  EXPECT_FALSE(form->FPalStat.Has(psLayerDensityUpdate));
}

TEST_F(LayerPaneTest, ChoosingTheCurrentBlendModeRecordsNothing) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  const int before = undoSteps(*w);
  auto* blend = control<ui::TBlendModeDropDown>("FDrpLyrMode");
  blend->SetBlendMode(bmStandard);
  // The handler is called directly with the mode the layer already has, the case in which it must
  // record nothing.
  form->LayerBlendChange(blend);
  EXPECT_EQ(undoSteps(*w), before);
  blend->SetBlendMode(bmMultiple);  // its change event records it
  EXPECT_EQ(w->Paper()->getLayer(idx)->mode(), blendModeToLayerMode(bmMultiple));
  EXPECT_EQ(undoSteps(*w), before + 1);
  EXPECT_TRUE(form->FPalStat.Empty());
}

TEST_F(LayerPaneTest, ABrowsedBlendMenuClosedWithoutAChoiceLeavesTheImageAsItWas) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  {
    // The edit lock covers the direct pixel writes and the update of the reduced images, and its
    // scope ends before the merge is asked for.
    const auto lock = w->editLock();
    CBlockVMTC* img = w->Paper()->getLayer(idx)->Image();
    for (Integer y = 0; y < 30; ++y) {
      for (Integer x = 0; x < 40; ++x) img->setPixel(x, y, 0xFF3080C0u);
    }
    w->Paper()->getLayer(idx)->updateMipmapCaches(false);
  }
  w->Paper()->UpdateMergedImages(nullptr);
  const std::vector<Cardinal> before = merged(*w);
  const int steps = undoSteps(*w);
  form->LayerBlendPopupStart();
  form->LayerBlendPreview(bmMultiple);
  EXPECT_EQ(w->Paper()->getLayer(idx)->mode(), blendModeToLayerMode(bmMultiple));
  // Multiply over white gives the layer's own colour, the same picture as the standard mode, so
  // only the mode is checked for it. Screen over white gives white, which makes the 40 x 30 block
  // vanish and the preview visible in the merged pixels.
  form->LayerBlendPreview(bmScreen);
  EXPECT_EQ(w->Paper()->getLayer(idx)->mode(), blendModeToLayerMode(bmScreen));
  // The preview has reached the merged image (screen over the white paper shows white).
  w->StopMergeThread();
  w->Paper()->UpdateMergedImages(nullptr);
  // Fatal on purpose: if the preview had not altered the picture, finding it equal afterwards
  // would prove nothing about the restore.
  ASSERT_NE(merged(*w), before);
  form->LayerBlendPopupEnd();
  EXPECT_EQ(w->Paper()->getLayer(idx)->mode(), LM_STD);
  EXPECT_EQ(merged(*w), before);
  EXPECT_EQ(undoSteps(*w), steps);
}

TEST_F(LayerPaneTest, TheMaskButtonRevealsHidesWithAltAndIgnoresShiftAndCtrl) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  for (Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
        Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)}) {
    // The handler is called directly with each set of keys. Alt together with Shift is ignored as
    // well, so Alt hides only when it is held alone.
    form->BtnLyrMaskNewClick(keys, Qt::NoButton);
    EXPECT_FALSE(w->Paper()->getLayer(idx)->HasLayerMask());
  }
  click("FBtnMaskNew", Qt::AltModifier);
  ASSERT_TRUE(w->Paper()->getLayer(idx)->HasLayerMask());
  // The default mask value tells the two kinds apart: 0 hides the layer, 255 reveals it.
  EXPECT_EQ(w->Paper()->getLayer(idx)->DefaultMaskValue(), 0);
  EXPECT_FALSE(control("FBtnMaskNew")->isEnabled());
  const Integer other = addLayer(*w);
  click("FBtnMaskNew");
  ASSERT_TRUE(w->Paper()->getLayer(other)->HasLayerMask());
  EXPECT_EQ(w->Paper()->getLayer(other)->DefaultMaskValue(), 255);
}

TEST_F(LayerPaneTest, DropsOnTheButtonsDuplicateMakeASetAndDeleteTheMaskNotTheLayer) {
  TDrawWindow* w = open();
  const Integer idx = addLayer(*w);
  TLayerListView* list = form->LayerList();
  QWidget* del = control("FBtnLyrDel");
  // Anything but the layer list is refused.
  EXPECT_FALSE(form->LayerButtonDragOver(del, control("FDrpLyrMode")));
  ASSERT_TRUE(form->LayerButtonDragOver(control("FBtnLyrNew"), list));
  ASSERT_TRUE(form->LayerButtonDragDrop(control("FBtnLyrNew"), list));
  EXPECT_EQ(w->Paper()->getLayerCount(), 3);
  EXPECT_EQ(host.runs[QStringLiteral("ActLyrDup")], 1);
  // A mask thumbnail dragged from the list onto delete: the layer keeps, its mask goes.
  ASSERT_TRUE(w->doLayerMaskCreate(lmReveal));
  const Integer active = w->Paper()->ActiveLayer();
  form->UpdateLayerView();
  // A row number is not a layer index, as begin entries of sets and layers inside a collapsed set
  // have no row; the row is found by asking each one for its layer.
  const Integer row = [&] {
    for (Integer r = 0; r < list->GetItemCount(); ++r) {
      if (list->LayerOfRow(r) == active) return r;
    }
    return Integer(-1);
  }();
  ASSERT_GE(row, 0);
  // Press on the mask thumbnail of the row: the list's drag mode follows.
  const TRect item = list->GetItemRect(row);
  Integer maskX = -1;
  for (Integer x = 0; x < 200 && maskX < 0; ++x) {
    if (list->ZoneAt(row, x) == TLayerListView::rzMask) maskX = x + 1;
  }
  ASSERT_GE(maskX, 0);
  const QPoint at(maskX, 2 + (item.y0 + item.y1) / 2);
  // No real drag is needed: the drag mode set by the press is still there after the release, and
  // the drop handler reads what is being dragged from the list.
  QTest::mousePress(list, Qt::LeftButton, {}, at);
  QTest::mouseRelease(list, Qt::LeftButton, {}, at);
  ASSERT_EQ(list->DragMode(), dmLayerMask);
  ASSERT_TRUE(form->LayerButtonDragDrop(del, list));
  EXPECT_EQ(w->Paper()->getLayerCount(), 3);
  EXPECT_FALSE(w->Paper()->getLayer(active)->HasLayerMask());
  // The map creates a zero count for an action that never ran, so this holds without an earlier
  // entry.
  EXPECT_EQ(host.runs[QStringLiteral("ActLyrDel")], 0);
  (void)idx;
}

TEST_F(LayerPaneTest, PaneWithAndWithoutAWindow) {
  // Two halves of 224 pixels: the pane's 220 and a gap of 4. The left one is taken before any
  // window is open.
  QImage sheet(2 * 224, 260, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  test::quietForShot(pane);
  p.drawPixmap(0, 0, pane->grab());
  TDrawWindow* w = open();
  addLayer(*w);
  addLayer(*w);
  w->Paper()->getLayer(1)->setVisible(false);
  ASSERT_TRUE(w->doLayerOpacity(2, 102, true));
  w->doSelectedLayersLock(true);
  // The changes above went straight to the window and its paper, so the pane is told to show them
  // before the picture is taken.
  form->UpdateLayerView();
  test::quietForShot(pane);
  p.drawPixmap(224, 0, pane->grab());
  // Painting has to end before the image is compared, since the painter still holds it.
  p.end();
  test::expectGolden(sheet, "layer_pane.png");
}

}  // namespace
}  // namespace vg
