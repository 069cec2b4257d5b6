// The ruler tool and the window's ruler commands through a hosted window: parallel turns with
// the constrain key and the double click that levels it, the radial centre following the press,
// the circle ruler's cursors and recorded drag, the levelled perspective eye line, and new
// rulers fitted to the visible part of the paper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/paper.h"
#include "drawwindow/rulerTools.h"
#include "inputFixture.h"
#include "platform/platform.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"
#include "support/hooks.h"

namespace vg {
namespace {

// The Shift key as the tests hold it. The key hook is a plain function and cannot carry state of
// its own, so it reads this variable; other keys count as up.
bool gRulerShift = false;
bool rulerShiftDown(int vk) { return vk == platform::kVkShift && gRulerShift; }

// A hosted window with the ruler tool active and real rulers behind it. The hooks are declared
// before the window so that they are in place when its paper is built, and are taken down after it
// is gone; swapping the two members would break that.
struct RulerWindow {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    installRulerListFactory();
    // The factory has to run first: its two entries are then read from the platform's hooks and
    // copied into the set used here.
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
    h.isKeyDown = &rulerShiftDown;
  }};
  test::Window t{200, 150};
  RulerWindow() {
    gRulerShift = false;
    // The tool is chosen before updateEventProcs, so that the mouse handlers are picked for the
    // ruler tool.
    t.palette.sub = tskRuler;
    t.in().setTools(nullptr);
    t.in().updateEventProcs(false);
  }
  // A test that stops early at an ASSERT would otherwise leave Shift held for the next one.
  ~RulerWindow() { gRulerShift = false; }
  TPaper& paper() { return *t.w->Paper(); }
  TDrawInput& in() { return t.in(); }
  Integer undos() { return paper().getUndoMngr()->getUndoCnt(); }
  // Positions are in view coordinates. The stop halfway gives the tool an intermediate move, which
  // must not add an undo step of its own.
  void drag(TPoint a, TPoint b, TShiftState s = 0) {
    in().FormMouseDown(mbLeft, ssLeft | s, a.x, a.y);
    in().FormMouseMove(ssLeft | s, (a.x + b.x) / 2, (a.y + b.y) / 2);
    in().FormMouseMove(ssLeft | s, b.x, b.y);
    in().FormMouseUp(mbLeft, ssLeft | s, b.x, b.y);
  }
  // The first click is a complete press and release, and only the second press carries ssDouble,
  // as a real double click arrives. Tests that count one edit thereby also check that the first
  // click records nothing.
  void dblClick(TPoint a) {
    in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    in().FormMouseUp(mbLeft, ssLeft, a.x, a.y);
    in().FormMouseDown(mbLeft, ssLeft | ssDouble, a.x, a.y);
    in().FormMouseUp(mbLeft, ssLeft, a.x, a.y);
  }
  // Read from the caption, where a modified document shows an asterisk, so the title is tested
  // along with the flag.
  bool modified() { return t.w->caption().find(" *") != std::string::npos; }
  void clearModified() {
    t.w->setModified(false);
    ASSERT_FALSE(modified());
  }
};

Single degreesOf(Single rad) { return rad * 180.0f / 3.14159265f; }

TEST(RulerTools, ParallelTurnsInFifteenDegreeStepsAndLevelsOnDoubleClick) {
  RulerWindow r;
  ASSERT_TRUE(r.t.w->createParallelRuler());
  auto* p = static_cast<TParallelData*>(r.paper().getActiveRulerData());
  ASSERT_EQ(p->rulerType(), typeRulerParallel);
  r.clearModified();
  gRulerShift = true;
  const TPoint a{60, 60};
  const double t = 22.0 * M_PI / 180.0;  // nearer 15 than 30
  // Rounded to whole pixels the end is (134, 90), an angle of about 22.1 degrees, still below the
  // 22.5 where 30 would be nearer.
  const TPoint b{a.x + Integer(std::lround(80 * std::cos(t))),
                 a.y + Integer(std::lround(80 * std::sin(t)))};
  const Integer before = r.undos();
  // Shift is given both in the event's state and through the key hook, so the result does not
  // depend on which one the tool asks.
  r.drag(a, b, ssShift);
  gRulerShift = false;
  const Single deg = degreesOf(p->data().angle);
  // The sign is left open, because it depends on which way the ruler counts its angle.
  EXPECT_NEAR(std::fabs(deg), 15.0f, 1e-3f);
  EXPECT_EQ(r.undos(), before + 1);
  EXPECT_TRUE(r.modified());
  EXPECT_FALSE(r.t.w->isRulerEditing());
  // The double click: horizontal, one recorded edit, modified.
  r.clearModified();
  r.dblClick({100, 100});
  EXPECT_EQ(p->data().angle, 0.0f);
  EXPECT_EQ(r.undos(), before + 2);
  EXPECT_TRUE(r.modified());
  // A release where pressed records nothing.
  r.in().FormMouseDown(mbLeft, ssLeft, 80, 80);
  r.in().FormMouseUp(mbLeft, ssLeft, 80, 80);
  EXPECT_EQ(r.undos(), before + 2);
}

TEST(RulerTools, RadialPressMovesTheCentreAtOnce) {
  RulerWindow r;
  ASSERT_TRUE(r.t.w->createRadiantRuler());
  auto* d = static_cast<TRadiantData*>(r.paper().getActiveRulerData());
  // The view position of paper pixel (30, 40). The checks expect the pixel's centre, 30.5 and
  // 40.5, with one pixel of tolerance.
  const TPoint at = r.t.at(30, 40);
  r.in().FormMouseDown(mbLeft, ssLeft, at.x, at.y);
  EXPECT_TRUE(r.t.w->isRulerEditing());
  // While the button is down the new centre is read from the temporary data; the lasting data is
  // checked only after the release.
  EXPECT_NEAR(d->tmpData().pos.x, 30.5f, 1.0f);
  EXPECT_NEAR(d->tmpData().pos.y, 40.5f, 1.0f);
  r.in().FormMouseUp(mbLeft, ssLeft, at.x, at.y);
  EXPECT_NEAR(d->data().pos.x, 30.5f, 1.0f);  // recorded also without a move
  EXPECT_FALSE(r.t.w->isRulerEditing());
}

TEST(RulerTools, CircleCursorsAndARecordedDrag) {
  RulerWindow r;
  ASSERT_TRUE(r.t.w->createCircleRuler());
  auto* c = static_cast<TCircleRulerData*>(r.paper().getActiveRulerData());
  const TPointF centre = r.t.w->geometry().PaperPos2ViewPos(c->data().ctrlCenter.pos, 0);
  // The centre is kept in paper coordinates and the mouse works in whole view pixels, hence the
  // conversion and rounding.
  const TPoint cv{Integer(std::lround(centre.x)), Integer(std::lround(centre.y))};
  r.in().FormMouseMove(0, cv.x, cv.y);
  EXPECT_EQ(r.in().cursor(), 26);
  r.in().FormMouseMove(0, 2, 2);
  EXPECT_EQ(r.in().cursor(), 54);
  // Drag the centre: one undo step, modified.
  r.in().FormMouseMove(0, cv.x, cv.y);
  // Cleared after the hover, so the flag checked below can come only from the drag.
  r.clearModified();
  const Integer before = r.undos();
  r.drag(cv, {cv.x + 20, cv.y + 10});
  EXPECT_EQ(r.undos(), before + 1);
  EXPECT_TRUE(r.modified());
  // The expected position is the drop point mapped back to the paper, so the check holds whatever
  // the zoom or offset.
  EXPECT_NEAR(c->data().ctrlCenter.pos.x,
              r.t.w->geometry().ViewPos2PaperPos(TPoint{cv.x + 20, cv.y}, 0).x, 1.0f);
}

TEST(RulerTools, PerspectiveDoubleClickLevelsTheEyeLineAsOneEdit) {
  RulerWindow r;
  ASSERT_TRUE(r.t.w->createTwoPointPers());
  auto* p = static_cast<TPerspectiveData*>(r.paper().getActiveRulerData());
  // Tilt the eye line, then double-click its rotation handle.
  p->prepareMovePoint();
  // The tilt of 0.3 radians is set directly on the data between prepare and complete, without the
  // mouse, so the count taken later covers the double click alone.
  p->rotEyeLevel(0.3f, pecEyeAngle);
  p->completeMovePoint();
  r.t.w->makeRulerImage();
  // The handles are computed again after the tilt; the next line reads the handle's place in the
  // view, and a stale one would make the click miss.
  p->calcRelativeControlPoint();
  const TPointF h = p->viewEyeLevel().rotPoint1.pos;
  const TPoint hv{Integer(std::lround(h.x)), Integer(std::lround(h.y))};
  // The hover comes first, so the pointer is already over the handle when the button goes down.
  r.in().FormMouseMove(0, hv.x, hv.y);
  r.clearModified();
  const Integer before = r.undos();
  r.dblClick(hv);
  EXPECT_NEAR(p->eyeLevel().angle, 0.0f, 1e-5f);
  EXPECT_EQ(r.undos(), before + 1);
  EXPECT_TRUE(r.modified());
}

TEST(RulerCommands, NewRulersFitTheVisiblePartAndTargetRulers) {
  RulerWindow r;
  r.in().setSnapGrid(true);
  r.in().bSnap = false;
  // At four times the normal zoom less than the paper's width of 200 is visible, which the check
  // below confirms. Were all of it visible, the middle of the view and of the paper would be the
  // same point and the test would prove nothing.
  r.t.w->ChangeZoom(kZoom100 * 4, false);
  const TRect v = r.t.w->visiblePaperRect();
  ASSERT_LT(v.x1 - v.x0, 200);
  ASSERT_TRUE(r.t.w->createRadiantRuler());
  auto* d = static_cast<TRadiantData*>(r.paper().getActiveRulerData());
  EXPECT_NEAR(d->data().pos.x, (v.x0 + v.x1) / 2.0f, 1.0f);
  EXPECT_NEAR(d->data().pos.y, (v.y0 + v.y1) / 2.0f, 1.0f);
  // Creating the ruler changes the snap target from the grid, set above, to rulers.
  EXPECT_TRUE(r.in().isSnapRuler());
  EXPECT_FALSE(r.in().bSnap);  // the switch is left as it was
  EXPECT_TRUE(r.modified());
}

TEST(RulerTools, HiddenRulerIgnoresTheToolAndDoubleClickFallsBack) {
  RulerWindow r;
  ASSERT_TRUE(r.t.w->createParallelRuler());
  r.paper().getActiveRulerData()->setVisible(false);
  const Integer before = r.undos();
  r.drag({40, 40}, {120, 90});
  r.dblClick({50, 50});
  // One count covers both gestures: neither the drag nor the double click may record anything on a
  // hidden ruler.
  EXPECT_EQ(r.undos(), before);
  EXPECT_FALSE(r.t.w->isRulerEditing());
}

}  // namespace
}  // namespace vg
