// The selection and fill shape tools through a hosted window: the still click that deselects,
// the nudges recorded as one move, a pending layer move committed by a cursor key, a rectangle
// on a perspective ruler made a polygon selection, the cursor table, and the fill figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/paper.h"
#include "drawwindow/selectTools.h"
#include "inputFixture.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "rulers/rulerMngr.h"
#include "support/hooks.h"

namespace vg {
namespace {

// One log shared by all recorders. The paper gets its recorder from a hook and the tests hold no
// pointer to it, so the text lines collect here; the window's constructor empties them.
std::vector<std::string>& shapeEvents() {
  static std::vector<std::string> log;
  return log;
}

// Turns each selection event into a short line whose first word tells its kind, such as rect or
// poly, and ignores paper and layer events. Tests can then count the lines and compare their text.
struct ShapeRecorder final : IPaperRecorder {
  // Answers true so that recording counts as started.
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  void pushEventSelectCmd(Integer, Integer, Integer code) override {
    shapeEvents().push_back("cmd " + std::to_string(code));
  }
  void pushEventSelectCmdData2(Integer, Integer, Cardinal d0, Cardinal d1, Integer code) override {
    // The two values arrive unsigned and are turned back to signed, so a move to the left by 7
    // would read -7 and not 4294967289.
    shapeEvents().push_back("data " + std::to_string(code) + " " +
                            std::to_string(static_cast<Integer>(d0)) + " " +
                            std::to_string(static_cast<Integer>(d1)));
  }
  void pushEventSelectDrawCmd(Integer, Integer, TPointF a, TPointF b, Byte, Integer code) override {
    // Corners are cut to whole numbers, which keeps the text short but hides fractions.
    shapeEvents().push_back("rect " + std::to_string(code) + " " + std::to_string(Integer(a.x)) +
                            " " + std::to_string(Integer(a.y)) + " " +
                            std::to_string(Integer(b.x)) + " " + std::to_string(Integer(b.y)));
  }
  void pushEventSelectDrawCmd(Integer, Integer, TPointF, TPointF, Byte, bool,
                              Integer code) override {
    shapeEvents().push_back("ellipse " + std::to_string(code));
  }
  void pushEventSelectPoly(Integer, Integer, Integer n, const TPointF*, Byte, bool) override {
    shapeEvents().push_back("poly " + std::to_string(n));
  }
};

Integer gShapeKeys = 0;  // bit 0 Shift, bit 1 Alt
bool shapeKeyDown(int vk) {
  return (vk == platform::kVkShift && (gShapeKeys & 1)) ||
         (vk == platform::kVkMenu && (gShapeKeys & 2));
}

// A hosted window running one chosen selection or fill tool, with its recorder replaced by the
// logging one and its keys read from gShapeKeys. The hooks stand before the window so that its
// paper is already created with them.
struct ShapeWindow {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<ShapeRecorder>();
    };
    h.isKeyDown = &shapeKeyDown;
  }};
  test::Window t{120, 90};
  explicit ShapeWindow(TToolSubKind ATool) {
    // The log and the keys outlive a window, so leftovers of an earlier test are cleared here.
    shapeEvents().clear();
    gShapeKeys = 0;
    t.palette.sub = ATool;
    t.in().setTools(nullptr);
    t.in().updateEventProcs(false);
    // The paper needs an active stroke to draw with; the pen is used only where there is none.
    // Opaque black makes a fill easy to tell from the white paper.
    if (paper().getActiveStroke() == nullptr) paper().setActiveStroke(&t.main.pen);
    t.main.pen.SetDrawColor(0xFF000000u);
  }
  ~ShapeWindow() { gShapeKeys = 0; }
  TDrawInput& in() { return t.in(); }
  TPaper& paper() { return *t.w->Paper(); }
  void drag(TPoint a, TPoint b) {
    in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    in().FormMouseMove(ssLeft, b.x, b.y);
    in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
  }
  void click(TPoint a) {
    in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    in().FormMouseUp(mbLeft, ssLeft, a.x, a.y);
  }
  // A rectangle selection over paper (20, 20) .. (60, 50).
  void selectBox() {
    drag(t.at(20, 20), t.at(60, 50));
    ASSERT_TRUE(paper().hasActiveMaskImage());
    // The selecting drag has logged its own event. Dropping it lets a test count only what comes
    // afterwards.
    shapeEvents().clear();
  }
};

TEST(SelectTools, RectangleSelectsAndAStillClickOutsideDeselects) {
  ShapeWindow s(tskSelectRectangle);
  s.drag(s.t.at(20, 20), s.t.at(60, 50));
  ASSERT_EQ(shapeEvents().size(), 1u);
  EXPECT_EQ(shapeEvents()[0].substr(0, 5), "rect ");
  EXPECT_TRUE(s.paper().hasActiveMaskImage());
  // (40, 30) is in the middle of the dragged box; from 128, half of the mask's range, it counts as
  // selected.
  EXPECT_GE(s.paper().getViewMaskValue(TPoint{40, 30}, 0), 128);
  shapeEvents().clear();
  // Inside: kept.
  s.click(s.t.at(40, 30));
  EXPECT_TRUE(s.paper().hasActiveMaskImage());
  // Outside with Shift or the subtract key: kept.
  gShapeKeys = 1;
  s.click(s.t.at(90, 70));
  gShapeKeys = 2;
  s.click(s.t.at(90, 70));
  gShapeKeys = 0;
  EXPECT_TRUE(s.paper().hasActiveMaskImage());
  // The click inside and the two with a key held must also leave no record, not just keep the
  // selection.
  EXPECT_TRUE(shapeEvents().empty());
  // Outside, no key: the selection goes.
  s.click(s.t.at(90, 70));
  // Either outcome counts as deselected: no active mask at all, or one that no longer covers the
  // point.
  EXPECT_FALSE(s.paper().hasActiveMaskImage() &&
               s.paper().getViewMaskValue(TPoint{40, 30}, 0) >= 128);
  EXPECT_EQ(shapeEvents().size(), 1u);
}

TEST(SelectTools, TenNudgesAreOneRecordedMove) {
  ShapeWindow s(tskSelectRectangle);
  s.selectBox();
  const CMaskData* m = s.paper().getActiveMaskData();
  const TPoint before = m->getViewPos(0);
  // Without Shift a cursor key moves by one pixel, so seven presses give 7; with Shift three
  // presses give 30.
  for (int i = 0; i < 7; ++i) s.in().KeyDown(0x27, 0, false);  // right
  gShapeKeys = 1;
  for (int i = 0; i < 3; ++i) s.in().KeyDown(0x28, 0, false);  // down by ten
  gShapeKeys = 0;
  EXPECT_TRUE(hasState(*s.t.w, stMoveObject));
  // The selection has moved on screen, but nothing is recorded while the move is still pending.
  EXPECT_TRUE(shapeEvents().empty());
  // The mask's view position falls as the selection goes right and down: 7 and 30 are taken off
  // it, not added.
  EXPECT_EQ(s.paper().getActiveMaskData()->getViewPos(0), (TPoint{before.x - 7, before.y - 30}));
  // Any command commits first.
  s.t.w->input().tools().dragMoveObjectExecute();
  EXPECT_FALSE(hasState(*s.t.w, stMoveObject));
  ASSERT_EQ(shapeEvents().size(), 1u);
  // The recorded offset is the positive sum of the ten presses, 7 and 30, in a single event.
  EXPECT_NE(shapeEvents()[0].find(" 7 30"), std::string::npos) << shapeEvents()[0];
  // The same position as before the commit, so the offset is not applied a second time.
  EXPECT_EQ(s.paper().getActiveMaskData()->getViewPos(0), (TPoint{before.x - 7, before.y - 30}));
}

TEST(SelectTools, CursorKeyCommitsAPendingLayerMove) {
  ShapeWindow s(tskSelectRectangle);
  // The window's logging tools replace the null set here, so that the commit can be seen in their
  // log.
  s.t.in().setTools(&s.t.tools);
  // The pending layer move is staged by hand through the state bit and the drag type, without any
  // dragging.
  s.t.w->FDrawWindowState |= stateBit(stMoveObject);
  s.in().FMove.FDragObjectType = DRAGMODE_MOVE_LAYER;
  s.in().KeyDown(0x25, 0, false);
  ASSERT_EQ(s.t.tools.log.size(), 1u);
  EXPECT_EQ(s.t.tools.log[0], "commit move");
  // The bit was set by hand and is taken back by hand, so the window does not close with a move
  // pending.
  s.t.w->FDrawWindowState &= ~stateBit(stMoveObject);
}

TEST(SelectTools, CursorTable) {
  ShapeWindow s(tskSelectRectangle);
  select_cursorHover(s.in(), s.t.at(40, 30));
  EXPECT_EQ(s.in().cursor(), 5);
  s.selectBox();
  // Keys uses the bits of gShapeKeys, so 3 is Shift and Alt together; other goes into the
  // profile's OtherToolCursor.
  struct Case {
    Integer keys, other;
    bool inside;
    Integer cursor;
  } cases[] = {{0, 0, false, 5}, {0, 0, true, -12}, {1, 0, true, 6},
               {2, 0, true, 7},  {3, 0, false, 8},  {0, 1, false, 34},
               {1, 1, true, 35}, {2, 1, true, 36},  {3, 1, true, 37}};
  // With other 0 the cursor is 5 plus the key bits, with other 1 it is 34 plus them: keys 2 and
  // other 1 give 36. The exception is no key inside the selection with other 0, which shows -12.
  for (const Case& c : cases) {
    gShapeKeys = c.keys;
    s.in().profile().OtherToolCursor = c.other;
    select_cursorHover(s.in(), c.inside ? s.t.at(40, 30) : s.t.at(100, 80));
    EXPECT_EQ(s.in().cursor(), c.cursor) << c.keys << " " << c.other << " " << c.inside;
  }
}

TEST(SelectTools, PerspectiveSnappedRectangleIsAPolygon) {
  // Installed before the window, so the ruler list is available when its paper is built. The
  // window's own hooks then set just the recorder and the key state.
  test::ScopedHooks rulers([](platform::Hooks& h) {
    installRulerListFactory();
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
  });
  ShapeWindow s(tskSelectRectangle);
  const sSize ps = s.paper().PaperSize();
  ASSERT_TRUE(s.paper().eventCreateTwoPointPers(TRect{0, 0, ps.x, ps.y}, false));
  s.paper().getActiveRulerData()->setVisible(true);
  // Without a ruler to snap to, the drag would give a plain rectangle and the last check would
  // fail for the wrong reason.
  ASSERT_TRUE(s.in().canSnapRuler());
  s.drag(s.t.at(30, 50), s.t.at(70, 80));
  ASSERT_FALSE(shapeEvents().empty());
  // A rectangle drawn in perspective no longer has upright sides, so two corners cannot describe
  // it and its points are recorded instead.
  EXPECT_EQ(shapeEvents().back().substr(0, 5), "poly ");
}

TEST(FillTools, RectangleAndGuideFillTheLayer) {
  ShapeWindow s(tskFillRectangle);
  s.in().FormMouseDown(mbLeft, ssLeft, s.t.at(20, 20).x, s.t.at(20, 20).y);
  s.in().FormMouseMove(ssLeft, s.t.at(60, 50).x, s.t.at(60, 50).y);
  // Checked with the button still down: the outline is showing and the figure has its four corners
  // before anything is filled.
  EXPECT_TRUE(hasState(*s.t.w, stShowGlyph));
  EXPECT_EQ(figurePosNum(s.in()), 4);
  s.in().FormMouseUp(mbLeft, ssLeft, s.t.at(60, 50).x, s.t.at(60, 50).y);
  // The release can leave merging to be done, so the pixels are read only after waiting for it.
  s.t.waitMerge();
  // Alpha is masked off and only the colour compared: (40, 30) lies inside the box and is the
  // pen's black, (70, 30) lies right of its edge at 60 and stays white.
  EXPECT_EQ(s.t.layerPixel(40, 30) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(s.t.layerPixel(70, 30) & 0x00FFFFFFu, 0x00FFFFFFu);
}

}  // namespace
}  // namespace vg
