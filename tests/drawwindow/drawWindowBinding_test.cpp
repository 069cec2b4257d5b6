// The drawing window bound into the program around it: activation, the brush outline, the
// message table, drops from the palette's lists and the frame's size, with fakes for the
// palette, the main window and the window's tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "drawwindow/brushGhost.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/frameSize.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Answers the window from plain fields that a test sets beforehand, and counts or keeps what the
// window tells it.
struct FakePalette final : IToolPalette {
  TDrawWindow* current = nullptr;
  TDrawWindow* material = nullptr;
  TStroke paletteStroke;
  int dragModeCalls = 0;
  bool dragMode = false;
  bool sysModeHeld = false;
  eSYSMODE sysMode = SYSMODE_PAINT;
  Integer subMode = 0;
  sSize ghost{5, 3};
  int infoCleared = 0, loupeCleared = 0;
  // Invented addresses that serve only as identities. The fake compares them and does not look
  // behind them, so no real list widgets are needed.
  const QObject* layerList = reinterpret_cast<const QObject*>(0x10);
  const QObject* maskList = reinterpret_cast<const QObject*>(0x20);
  const QObject* rulerList = reinterpret_cast<const QObject*>(0x30);
  TDrawWindow* sourceWindow = nullptr;
  bool maskSelected = false;

  TDrawWindow* window() const override { return current; }
  void SetWindow(TDrawWindow* w) override { current = w; }
  TDrawWindow* materialWindow() const override { return material; }
  // The interface hands out a changeable stroke from a const method, hence the cast. It is the
  // fake's own stroke, so a test can look at what the window bound into it.
  TStroke* stroke() const override { return const_cast<TStroke*>(&paletteStroke); }
  void setDragObjectMode(bool v) override {
    ++dragModeCalls;
    dragMode = v;
  }
  // Mode and sub-mode are filled in even when no temporary tool is held; only the return value
  // says whether they count.
  bool CheckSysMode(eSYSMODE& m, Integer& s, bool) const override {
    m = sysMode;
    s = subMode;
    return sysModeHeld;
  }
  // The size works as a reach to each side of the pointer: 5 by 3 around (40,30) gives an outline
  // from 35 to 45 and from 27 to 33.
  sSize ghostSize() const override { return ghost; }
  void clearInfomationView() override { ++infoCleared; }
  void clearLoupe() override { ++loupeCleared; }
  // The first cascade position stands this far to the right, beside the palette.
  Integer width() const override { return 210; }
  eDropSource dropSourceKind(const QObject* s) const override {
    if (s == layerList) return dsLayerList;
    if (s == maskList) return dsMaskList;
    if (s == rulerList) return dsRulerList;
    return dsNone;
  }
  // An unknown source has no window, in keeping with dsNone above.
  TDrawWindow* dropSourceWindow(const QObject* s) const override {
    return dropSourceKind(s) != dsNone ? sourceWindow : nullptr;
  }
  bool selectedMaskExists() const override { return maskSelected; }
};

// Keeps each notification in a list, so the tests can check the order and number of calls as well
// as the last value.
struct FakeMain final : IMainWindow {
  std::vector<TDrawWindow*> windows;
  std::vector<bool> enables;
  ePaintLevel level = PAINT_LEVEL_kX5;
  SMainFrameMetrics metrics;
  Integer children = 1;
  sBox last{};
  std::vector<TPoint> storedPos;
  // All zero stands for no remembered bounds, which sends the first window to a cascade position.
  std::vector<sSize> storedSize;
  int calcSizes = 0;
  std::vector<bool> childMax;
  std::vector<TDrawWindow*> drawWindows() const override { return windows; }
  void UpdateEnable(bool v) override { enables.push_back(v); }
  ePaintLevel mainPaintLevel() const override { return level; }
  SMainFrameMetrics frameMetrics() const override { return metrics; }
  Integer mdiChildCount() const override { return children; }
  void CalcMDIChildrenFormSize() override { ++calcSizes; }
  sBox lastWindowBounds() const override { return last; }
  void storeLastWindowPos(TPoint p) override { storedPos.push_back(p); }
  void storeLastWindowSize(Integer w, Integer h) override { storedSize.push_back({w, h}); }
  void setChildWinMax(bool v) override { childMax.push_back(v); }
};

// Logs the calls as text in the order they come, since activation has to make them in a fixed
// sequence.
struct FakeTools final : IDrawWindowTools {
  std::vector<std::string> log;
  bool transformOpen = false, textEditor = false, protectedReplay = false;
  TToolSubKind sub = tskDrawLocus;
  bool isFreeTransform() const override { return transformOpen; }
  void transformEnd(bool apply) override {
    log.push_back(apply ? "transformEnd(apply)" : "transformEnd(cancel)");
    // Ending the transform also clears the flag, so a later question whether one is open gets the
    // right answer.
    transformOpen = false;
  }
  void endTextEdit() override { log.push_back("endTextEdit"); }
  bool hasTextEditor() const override { return textEditor; }
  bool isEventProtected() const override { return protectedReplay; }
  void doPasteLayers(TDrawWindow*) override { log.push_back("pasteLayers"); }
  void doPasteMask(TDrawWindow*) override { log.push_back("pasteMask"); }
  void doPasteRuler(TDrawWindow*) override { log.push_back("pasteRuler"); }
  void updateEventProcs(bool) override { log.push_back("updateEventProcs"); }
  void dispatchProfile(bool) override { log.push_back("dispatchProfile"); }
  bool switchPaintLevel(ePaintLevel l) override {
    log.push_back("switchPaintLevel " + std::to_string(l));
    return true;
  }
  void UpdateControls() override { log.push_back("UpdateControls"); }
  TToolSubKind GetToolSubMode() const override { return sub; }
};

// Holds the fakes that the windows point to. It has to outlive them, which is why the tests
// declare the rig before their windows.
struct Rig {
  FakePalette palette;
  FakeMain main;
  FakeTools tools;
  std::unique_ptr<TDrawWindow> window(bool ghost = true, FakeTools* t = nullptr) {
    // The application object must exist before the first widget is built.
    test::uiApp();
    SDrawWindowLinks links;
    links.palette = &palette;
    links.mainWindow = &main;
    // A test with two windows can give one its own tools, so that the two logs stay apart.
    links.tools = t != nullptr ? t : &tools;
    links.profile.BrushGhost = ghost;
    links.profile.showScrollBar = false;
    auto w = std::make_unique<TDrawWindow>(links);
    w->resize(320, 240);
    main.windows.push_back(w.get());
    return w;
  }
};

TEST(DrawWindowBinding, ActivationBindsPaletteEngineAndToolsInOrder) {
  Rig rig;
  auto w = rig.window();
  // Without a document nothing happens.
  w->FormActivate();
  EXPECT_TRUE(rig.tools.log.empty());
  EXPECT_TRUE(rig.main.enables.empty());
  ASSERT_TRUE(w->CreateNewPaper("a", 64, 48, 72, false, false));
  ASSERT_TRUE(w->Paper()->Ready());
  // Another window is the palette's current one, with a transform and a text edit open.
  FakeTools otherTools;
  // This window gets separate tools, so the calls made to the window being left are not mixed with
  // those of the window being activated.
  auto other = rig.window(true, &otherTools);
  ASSERT_TRUE(other->CreateNewPaper("b", 16, 16, 72, false, false));
  rig.palette.current = other.get();
  otherTools.transformOpen = otherTools.textEditor = true;
  // Creating the paper may have left entries; only those of the activation are of interest.
  rig.tools.log.clear();
  w->Paper()->getLayer(0)->setMaskProtected(true);
  // The move-object state is set beforehand so that activation has something to pass on: the
  // palette's drag mode must come out true.
  w->FDrawWindowState |= stateBit(stMoveObject);
  // The stroke is unbound first, so a binding found afterwards can only come from FormActivate.
  bindPaintWindow(rig.palette.paletteStroke, nullptr);
  w->FormActivate();
  // The window being left has its transform cancelled, not applied, and then its text edit closed.
  EXPECT_EQ(otherTools.log, (std::vector<std::string>{"transformEnd(cancel)", "endTextEdit"}));
  EXPECT_EQ(rig.main.enables, (std::vector<bool>{true}));
  EXPECT_TRUE(rig.palette.dragMode);
  // The order is part of the check: the tool's procedures come first, the controls last, and the
  // paint level passed on is the main window's.
  EXPECT_EQ(rig.tools.log,
            (std::vector<std::string>{"updateEventProcs", "dispatchProfile",
                                      "switchPaintLevel " + std::to_string(PAINT_LEVEL_kX5),
                                      "UpdateControls"}));
  // The tool stroke's setters read this window's document; the stroke follows the layer's lock.
  const IPaintWindow* bound = rig.palette.paletteStroke.penSurface().window;
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound, w->Paper()->PaintWindow());
  EXPECT_EQ(bound->paintLevel(), w->Paper()->getActPaintLevel());
  EXPECT_EQ(bound->editMode(), emLayerImage);
  // The protection was set on layer 0 before the activation and has been carried over into the
  // stroke.
  EXPECT_TRUE(rig.palette.paletteStroke.isMaskProtected());
  EXPECT_EQ(rig.palette.current, w.get());
  // Closing the window withdraws the binding.
  w.reset();
  // The palette's stroke lives longer than the window, so it must not keep a pointer to the paint
  // window that has just gone.
  EXPECT_EQ(rig.palette.paletteStroke.penSurface().window, nullptr);
}

TEST(DrawWindowBinding, ReadyStateOfAnotherWindowLeavesThePaletteAlone) {
  Rig rig;
  auto a = rig.window();
  auto b = rig.window();
  ASSERT_TRUE(a->CreateNewPaper("a", 8, 8, 72, false, false));
  ASSERT_TRUE(b->CreateNewPaper("b", 8, 8, 72, false, false));
  rig.palette.current = a.get();
  // b is not the palette's current window, so its change must not touch the entry for a. Only when
  // a itself stops being ready is the palette left without a window.
  b->PaperChangeReadyState(false);
  EXPECT_EQ(rig.palette.current, a.get());
  a->PaperChangeReadyState(false);
  EXPECT_EQ(rig.palette.current, nullptr);
}

// The composition of the whole canvas, as the paint event shows it.
QImage composed(TDrawWindow& w) {
  QImage img(w.canvas()->size(), QImage::Format_ARGB32);
  // A new QImage has undefined contents. The fill gives a fixed ground, so two compositions can be
  // compared pixel by pixel.
  img.fill(Qt::black);
  QPainter p(&img);
  w.displayClientView(p, {0, 0, img.width(), img.height()});
  return img;
}

TEST(DrawWindowBinding, BrushOutlineIsXorDrawnOverTheViewAndRemovedAgain) {
  Rig rig;
  auto w = rig.window();
  w->show();
  ASSERT_TRUE(w->CreateNewPaper("g", 64, 48, 72, false, false));
  w->UpdateFirstView();
  // The reference without an outline; the later pictures are measured against it.
  const QImage clean = composed(*w);
  w->DrawBrushGhost(40, 30, true);
  ASSERT_TRUE(w->ghostVisible());
  // Right and bottom are exclusive: 40 - 5 = 35 and 40 + 5 + 1 = 46, 30 - 3 = 27 and 30 + 3 + 1 =
  // 34.
  EXPECT_EQ(w->ghostRect(), (TRect{35, 27, 46, 34}));
  // The area to repaint is the outline's rectangle widened by 10 on each side, for example 35 - 10
  // = 25 and 46 + 10 = 56.
  EXPECT_EQ(w->ghostRefresh(), (TRect{25, 17, 56, 44}));
  const QImage drawn = composed(*w);
  // The outline's pixels are collected so that each pixel of the picture can be sorted into ring
  // or background.
  std::set<std::pair<int, int>> ring;
  forEachEllipseOutlinePixel(w->ghostRect(), [&](Integer x, Integer y) { ring.insert({x, y}); });
  for (int y = 0; y < clean.height(); ++y)
    for (int x = 0; x < clean.width(); ++x) {
      // On the ring the colour must be the old one XORed with the ghost colour, compared without
      // alpha; elsewhere the whole pixel must be unchanged.
      const QRgb a = clean.pixel(x, y), b = drawn.pixel(x, y);
      if (ring.count({x, y}))
        EXPECT_EQ(b & 0xFFFFFF, (a ^ kGhostColor) & 0xFFFFFF) << x << "," << y;
      else
        ASSERT_EQ(b, a) << x << "," << y;
    }
  // Moving it shows the union of both places again.
  w->DrawBrushGhost(50, 30, true);
  // The new place alone would be 35 to 66. The left edge stays at 25 so that the old outline is
  // repainted away as well.
  EXPECT_EQ(w->ghostRefresh(), (TRect{25, 17, 66, 44}));
  w->EraseBrushGhost();
  EXPECT_FALSE(w->ghostVisible());
  // Equality with the reference shows that the outline left nothing behind in the picture.
  EXPECT_EQ(composed(*w), clean);
}

TEST(DrawWindowBinding, BrushOutlineOnlyWhereAPaintingToolCouldPaint) {
  Rig rig;
  auto off = rig.window(false);
  ASSERT_TRUE(off->CreateNewPaper("g", 32, 32, 72, false, false));
  off->DrawBrushGhost(10, 10, true);
  EXPECT_FALSE(off->ghostVisible());  // the profile's switch is off

  auto w = rig.window();
  ASSERT_TRUE(w->CreateNewPaper("g", 32, 32, 72, false, false));
  w->FCursor = 56;  // tools unavailable
  w->DrawBrushGhost(10, 10, true);
  EXPECT_FALSE(w->ghostVisible());
  // An ordinary cursor again, so that the cases below fail or succeed for their own reason only.
  w->FCursor = 5;
  // A held temporary tool hides it, except the pen-size change.
  rig.palette.sysModeHeld = true;
  rig.palette.sysMode = SYSMODE_ZOOM;
  w->DrawBrushGhost(10, 10, true);
  EXPECT_FALSE(w->ghostVisible());
  // Grabber with sub-mode 2 is the pen-size change, where the outline is needed to judge the size.
  rig.palette.sysMode = SYSMODE_GRABBER;
  rig.palette.subMode = 2;
  w->DrawBrushGhost(10, 10, true);
  EXPECT_TRUE(w->ghostVisible());
  // Erased by hand, so that the next check does not pass or fail on the outline drawn just before.
  w->EraseBrushGhost();
  rig.palette.sysModeHeld = false;
  // A locked layer takes no paint, unless its mask is edited.
  w->Paper()->getLayer(0)->setLocked(true);
  w->DrawBrushGhost(10, 10, true);
  EXPECT_FALSE(w->ghostVisible());
  // The layer stays locked; only the edit mode changes, and the outline is allowed again.
  w->Paper()->SetEditMode(emLayerMask);
  w->DrawBrushGhost(10, 10, true);
  EXPECT_TRUE(w->ghostVisible());
  // Deactivation erases it and leaves curve mode.
  w->FIsCurveMode = true;
  w->FormDeactivate();
  EXPECT_FALSE(w->ghostVisible());
  EXPECT_FALSE(w->FIsCurveMode);
}

// The held buttons are derived from b: none after a release, otherwise b itself. With the default
// a move is therefore a hover and not a drag.
void sendMouse(QWidget* c, QEvent::Type t, QPoint p, Qt::MouseButton b = Qt::NoButton) {
  QMouseEvent e(t, QPointF(p), c->mapToGlobal(QPointF(p)), b,
                t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b),
                Qt::NoModifier);
  QApplication::sendEvent(c, &e);
}

TEST(DrawWindowBinding, PointerMessagesMoveTheOutlineAndLeavingClearsThePanes) {
  Rig rig;
  auto w = rig.window();
  w->show();
  ASSERT_TRUE(w->CreateNewPaper("m", 64, 48, 72, false, false));
  sendMouse(w->canvas(), QEvent::MouseMove, {20, 15});
  EXPECT_TRUE(w->ghostVisible());
  EXPECT_EQ(w->ghostRect(), ghostRect(20, 15, rig.palette.ghost));
  // A press moves the outline too, without a move event at the new point.
  sendMouse(w->canvas(), QEvent::MouseButtonPress, {22, 16}, Qt::LeftButton);
  EXPECT_EQ(w->ghostRect(), ghostRect(22, 16, rig.palette.ghost));
  // Another tool: the release of the left button erases it.
  rig.tools.sub = tskSelectRectangle;
  sendMouse(w->canvas(), QEvent::MouseButtonRelease, {22, 16}, Qt::LeftButton);
  EXPECT_FALSE(w->ghostVisible());
  // The pen-size change shows it whatever the tool.
  rig.tools.sub = tskChangePenSize;
  sendMouse(w->canvas(), QEvent::MouseMove, {30, 15});
  EXPECT_TRUE(w->ghostVisible());
  // Qt sends Leave when the real pointer goes, which a test without one has to imitate.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w->canvas(), &leave);
  EXPECT_FALSE(w->ghostVisible());
  // Exactly one, so the moves and clicks before did not clear the panes; only leaving did.
  EXPECT_EQ(rig.palette.infoCleared, 1);
  EXPECT_EQ(rig.palette.loupeCleared, 1);
}

TEST(DrawWindowBinding, DropsFromThePalettesListsPasteIntoTheWindow) {
  Rig rig;
  auto w = rig.window();
  ASSERT_TRUE(w->CreateNewPaper("d", 16, 16, 72, false, false));
  FakeTools sourceTools;
  auto source = rig.window(true, &sourceTools);
  // The lists are said to belong to another window, so that its tools are the ones asked about a
  // protected recording.
  rig.palette.sourceWindow = source.get();
  // An address that none of the three lists has, so the fake answers dsNone.
  const QObject* stranger = reinterpret_cast<const QObject*>(0x99);
  EXPECT_FALSE(w->FormDragOver(stranger));
  EXPECT_TRUE(w->FormDragOver(rig.palette.layerList));
  EXPECT_TRUE(w->FormDragOver(rig.palette.rulerList));
  // The mask list only with a selected mask.
  EXPECT_FALSE(w->FormDragOver(rig.palette.maskList));
  rig.palette.maskSelected = true;
  EXPECT_TRUE(w->FormDragOver(rig.palette.maskList));
  for (const QObject* s : {rig.palette.layerList, rig.palette.maskList, rig.palette.rulerList})
    EXPECT_TRUE(w->FormDragDrop(s));
  EXPECT_FALSE(w->FormDragDrop(stranger));
  // The kind of list chooses the paste, in the order of the loop. The calls land in the log of the
  // receiving window's tools, not the source's.
  EXPECT_EQ(rig.tools.log, (std::vector<std::string>{"pasteLayers", "pasteMask", "pasteRuler"}));
  // Nothing during a replay, nor out of a protected recording.
  w->m_eventPlaying = true;
  EXPECT_FALSE(w->FormDragOver(rig.palette.layerList));
  w->m_eventPlaying = false;
  // Here the receiving window is free; it is the source's tools that report the protection.
  sourceTools.protectedReplay = true;
  EXPECT_FALSE(w->FormDragOver(rig.palette.layerList));
  EXPECT_FALSE(w->FormDragDrop(rig.palette.layerList));
  // Still the three pastes from before, so the refused drop did nothing.
  EXPECT_EQ(rig.tools.log.size(), 3u);
}

TEST(DrawWindowBinding, FrameFitsThePaperInTheMdiAreaAndRemembersItsBounds) {
  Rig rig;
  test::uiApp();
  QMdiArea area;
  area.resize(1200, 900);
  area.show();
  // The metrics repeat the size of the area, as the window takes the available room from the main
  // window and not from the area itself.
  rig.main.metrics.client = {1200, 900};
  rig.main.children = 1;
  // The counter is shared between windows. It starts at 4 here so that the 1 expected below shows
  // it was restarted for the first child and then advanced once.
  cascadeCounter() = 4;
  auto w = rig.window();
  area.addSubWindow(w.get());
  w->show();
  ASSERT_TRUE(w->CreateNewPaper("f", 200, 100, 72, false, false));
  // No remembered bounds: the first cascade position beside the palette.
  w->UpdateFirstView();
  EXPECT_EQ(w->pos(), QPoint(210, 0));
  EXPECT_EQ(cascadeCounter(), 1);
  EXPECT_TRUE(w->FCalcFormSize);
  // The difference between the window and its inner widget is the frame, whose width depends on
  // the style, so it is only required not to be negative.
  const int frameW = w->width() - w->widget()->width();
  EXPECT_EQ(w->widget()->width(), 200 + 24);
  EXPECT_GE(frameW, 0);
  // Moves and sizes now go to the profile.
  rig.main.storedPos.clear();
  rig.main.storedSize.clear();
  w->move(100, 60);
  w->resize(400, 300);
  // back() on an empty vector is undefined, so the test stops here if nothing was stored.
  ASSERT_FALSE(rig.main.storedPos.empty());
  EXPECT_EQ(rig.main.storedPos.back(), (TPoint{100, 60}));
  ASSERT_FALSE(rig.main.storedSize.empty());
  EXPECT_EQ(rig.main.storedSize.back(), (sSize{400, 300}));
  // Maximising and restoring keep the profile's switch and refit the children.
  w->showMaximized();
  EXPECT_EQ(rig.main.childMax, (std::vector<bool>{true}));
  w->showNormal();
  EXPECT_EQ(rig.main.childMax, (std::vector<bool>{true, false}));
  // The children are refitted once over the whole round of maximising and restoring.
  EXPECT_EQ(rig.main.calcSizes, 1);

  // With remembered bounds and another child open, the next window sits 24 further on.
  rig.main.last = {30, 40, 500, 350};
  rig.main.children = 2;
  auto second = rig.window();
  area.addSubWindow(second.get());
  second->show();
  ASSERT_TRUE(second->CreateNewPaper("f2", 50, 50, 72, false, false));
  rig.main.storedPos.clear();
  second->UpdateFirstView();
  // The qualified call reaches the widget's own rectangle, because TDrawWindow has a geometry() of
  // its own that describes the view.
  EXPECT_EQ(second->QWidget::geometry(), QRect(54, 64, 500, 350));
  ASSERT_FALSE(rig.main.storedPos.empty());
  EXPECT_EQ(rig.main.storedPos.front(), (TPoint{54, 64}));
  // Adding the windows made the area their parent. Taking them out again leaves the unique_ptrs as
  // the only owners when the test ends.
  area.removeSubWindow(second.get());
  area.removeSubWindow(w.get());
}

}  // namespace
}  // namespace vg
