// The drag tools through a hosted window: the view-to-paper offsets at any zoom and angle, the
// axis lock, drags and arrow keys kept as one pending move and recorded once, the press inside
// and outside the selection, locked layers, click-select, the still click, the crop and the
// gradient.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "document/paper.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/selectTools.h"
#include "drawwindow/windowUndo.h"
#include "inputFixture.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "support/hooks.h"
#include "support/selectMovePlain.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

std::vector<std::string>& dragEvents() {
  static std::vector<std::string> log;
  return log;
}

struct DragRecorder final : IPaperRecorder {
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  bool pushEventLayersMove(Byte code, const std::vector<Integer>&, TPoint ofs, Integer, Integer,
                           bool moveMask) override {
    dragEvents().push_back("move " + std::to_string(code) + " " + std::to_string(ofs.x) + " " +
                           std::to_string(ofs.y) + (moveMask ? " sel" : ""));
    return true;
  }
  bool pushEventLayersMoveSelectedArea(Byte code, const std::vector<Integer>&,
                                       const std::vector<Byte>&, TPoint ofs, Integer, Integer,
                                       bool) override {
    dragEvents().push_back("area " + std::to_string(code) + " " + std::to_string(ofs.x) + " " +
                           std::to_string(ofs.y));
    return true;
  }
};

Integer gDragKeys = 0;  // bit 0 Shift, bit 1 Alt
bool dragKeyIsDown(int vk) {
  return (vk == platform::kVkShift && (gDragKeys & 1)) ||
         (vk == platform::kVkMenu && (gDragKeys & 2));
}

constexpr Word kDragVkLeft = 0x25, kDragVkRight = 0x27, kDragVkDown = 0x28;

struct DragWindow {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<DragRecorder>();
    };
    h.isKeyDown = &dragKeyIsDown;
    h.createSelectMove = &test::makePlainSelectMove;
  }};
  test::Window t{120, 90};
  explicit DragWindow(TToolSubKind ATool) {
    dragEvents().clear();
    gDragKeys = 0;
    t.palette.sub = ATool;
    t.in().setTools(nullptr);
    t.in().updateEventProcs(false);
    if (paper().getActiveStroke() == nullptr) paper().setActiveStroke(&t.main.pen);
    // An opaque square at paper (10, 10) .. (30, 30) on the cleared active layer.
    layer().Image()->ClearAll();
    sBox b{10, 10, 20, 20};
    layer().Image()->maskImage(&b, 0xFFFFFFFFu, 0xFFFF0000u);
    paper().setModified(false);
  }
  ~DragWindow() { gDragKeys = 0; }
  TDrawInput& in() { return t.in(); }
  TPaper& paper() { return *t.w->Paper(); }
  CLayerData& layer() { return *paper().getLayer(paper().ActiveLayer()); }
  void drag(TPoint a, TPoint b, TShiftState s = 0) {
    in().FormMouseDown(mbLeft, ssLeft | s, a.x, a.y);
    in().FormMouseMove(ssLeft | s, b.x, b.y);
    in().FormMouseUp(mbLeft, ssLeft | s, b.x, b.y);
  }
  // The alpha of the active layer at a paper pixel.
  Cardinal alphaAt(Integer x, Integer y) {
    const TPoint v = layer().ViewPos();
    return layer().Image()->getColor2(x + v.x, y + v.y) >> 24;
  }
  void hover(TPoint a) { in().FormMouseMove(0, a.x, a.y); }
  void key(Word k) { in().KeyDown(k, 0, false); }
  void commit() { in().tools().dragMoveObjectExecute(); }
  bool pending() const { return hasState(*t.w, stMoveObject); }
  TPoint offset() { return {in().FMove.FDragMoveObjectOffsetX, in().FMove.FDragMoveObjectOffsetY}; }
  void selectBox(Integer x0, Integer y0, Integer x1, Integer y1) {
    ASSERT_TRUE(paper().eventSelectRect(paper().FlowImage(), paper().ActiveLayer(),
                                        TPointF{Single(x0), Single(y0)},
                                        TPointF{Single(x1), Single(y1)}, matNew, false));
    in().UpdateAnts(nullptr);
  }
};

TEST(DragTools, ViewBoundsAndOffsetsFollowZoomAngleAndMirror) {
  struct Bound {
    TPoint p;
    Single zoom;
    bool left;
    TPoint want;
  };
  const Bound bounds[] = {
      {{7, 9}, 1.0f, true, {7, 9}},  {{7, 9}, 1.0f, false, {7, 9}}, {{7, 9}, 3.0f, true, {6, 9}},
      {{7, 9}, 3.0f, false, {2, 5}}, {{7, 9}, 0.5f, false, {7, 9}}, {{-7, 5}, 3.0f, true, {-6, 3}},
  };
  for (const Bound& c : bounds) {
    const TPoint got = calcViewBoundAt(c.p, c.zoom, c.left);
    EXPECT_EQ(got.x, c.want.x) << c.zoom << " " << c.left;
    EXPECT_EQ(got.y, c.want.y) << c.zoom << " " << c.left;
  }
  struct Delta {
    TPoint to;
    Single cs, sn;
    bool mirror;
    Single zoom;
    Integer dx, dy;
  };
  const Delta deltas[] = {
      {{10, 0}, 1, 0, false, 0.5f, 20, 0},  // 10 view pixels at 50 % are 20 paper pixels
      {{10, 0}, 0, 1, false, 1.0f, 0, 10},  // a quarter turn: horizontal becomes vertical
      {{10, 0}, 1, 0, true, 1.0f, -10, 0},  // mirrored
      {{3, 3}, 1, 0, false, 4.0f, 0, 0},    // below one paper pixel at 400 %
      {{-10, 6}, 1, 0, false, 2.0f, -5, 3},
  };
  for (const Delta& c : deltas) {
    Integer dx = 0, dy = 0;
    EXPECT_EQ(viewDeltaToPaperAt({0, 0}, c.to, c.cs, c.sn, c.mirror, c.zoom, dx, dy),
              c.dx != 0 || c.dy != 0);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
  Integer dx = 5, dy = 5;
  dragAxisLock(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 5);
  dx = -6, dy = 2;
  dragAxisLock(dx, dy);
  EXPECT_EQ(dx, -6);
  EXPECT_EQ(dy, 0);
  TPointF b{3, -9};
  dragCorrectSquare({0, 0}, b);
  EXPECT_EQ(b.x, 9.0f);
  EXPECT_EQ(b.y, -9.0f);
}

TEST(DragTools, ThreeDragsArePendingAndRecordedAsOneMove) {
  DragWindow d(tskLayerDragMove);
  const TPoint org = d.layer().ViewPos();
  d.drag(d.t.at(15, 15), d.t.at(20, 15));
  d.drag(d.t.at(40, 40), d.t.at(40, 43));
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.layer().ViewPos().x, org.x - 5);
  EXPECT_EQ(d.layer().ViewPos().y, org.y - 3);
  d.drag(d.t.at(50, 50), d.t.at(52, 50));
  EXPECT_TRUE(dragEvents().empty());
  EXPECT_TRUE(d.paper().Modified());
  d.commit();
  EXPECT_FALSE(d.pending());
  ASSERT_EQ(dragEvents().size(), 1u);
  EXPECT_EQ(dragEvents()[0], "move 128 7 3");
  EXPECT_EQ(d.alphaAt(10 + 7, 10 + 3), 255u);
  EXPECT_EQ(d.alphaAt(29 + 7, 29 + 3), 255u);
  EXPECT_EQ(d.alphaAt(12, 11), 0u);
}

TEST(DragTools, ZoomRotationAndShiftShapeTheDrag) {
  {
    DragWindow d(tskLayerDragMove);
    d.t.w->ChangeZoom(kZoom100 / 2, false);
    const TPoint a = d.t.at(20, 20);
    d.drag(a, {a.x + 10, a.y});
    EXPECT_EQ(d.offset().x, 20);
    EXPECT_EQ(d.offset().y, 0);
  }
  {
    DragWindow d(tskLayerDragMove);
    d.t.w->SetViewDegree(90);
    d.t.w->UpdateAll();
    const TPoint a = d.t.at(20, 20);
    d.drag(a, {a.x + 10, a.y});
    EXPECT_EQ(d.offset().x, 0);
    // The layer follows the pointer: the paper point under the end of the drag.
    const TPointF pa = d.t.w->geometry().ViewPos2PaperPos(a, 0);
    const TPointF pb = d.t.w->geometry().ViewPos2PaperPos(TPoint{a.x + 10, a.y}, 0);
    EXPECT_EQ(d.offset().y, static_cast<Integer>(std::lround(pb.y - pa.y)));
    EXPECT_NE(d.offset().y, 0);
  }
  {
    DragWindow d(tskLayerDragMove);
    const TPoint a = d.t.at(20, 20);
    d.drag(a, {a.x + 5, a.y + 5}, ssShift);
    EXPECT_EQ(d.offset().x, 0);
    EXPECT_EQ(d.offset().y, 5);
  }
}

TEST(DragTools, AStillClickLeavesTheDocumentUnmodified) {
  for (TToolSubKind tool :
       {tskLayerDragMove, tskSelectDragMove, tskLayerDragMoveWithSelection, tskGradient, tskTrim}) {
    DragWindow d(tool);
    d.selectBox(5, 5, 40, 40);
    d.paper().setModified(false);
    d.t.w->updateCaption(false);
    const TPoint a = d.t.at(20, 20);
    d.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    d.in().FormMouseUp(mbLeft, ssLeft, a.x, a.y);
    EXPECT_FALSE(d.paper().Modified()) << tool;
    EXPECT_FALSE(d.pending()) << tool;
    EXPECT_EQ(d.t.w->caption().find(" *"), std::string::npos) << tool;
    EXPECT_FALSE(d.paper().isMoveLayerSelectArea()) << tool;
  }
}

TEST(DragTools, ThePressDecidesWhatMovesInsideAndOutsideTheSelection) {
  DragWindow d(tskLayerDragMove);
  d.selectBox(12, 12, 20, 20);
  // Outside: the whole layer.
  d.drag(d.t.at(60, 60), d.t.at(62, 60));
  EXPECT_EQ(d.in().FMove.FDragObjectType, DRAGMODE_MOVE_LAYER);
  EXPECT_EQ(d.offset().x, 2);
  // Inside over pixels: the whole-layer move is committed, the selected pixels move.
  d.drag(d.t.at(15, 15), d.t.at(15, 19));
  ASSERT_EQ(dragEvents().size(), 1u);
  EXPECT_EQ(dragEvents()[0], "move 128 2 0");
  EXPECT_EQ(d.in().FMove.FDragObjectType, DRAGMODE_MOVE_LAYER_SELECTAREA);
  EXPECT_TRUE(d.paper().isMoveLayerSelectArea());
  d.commit();
  EXPECT_FALSE(d.paper().isMoveLayerSelectArea());
  EXPECT_EQ(dragEvents().back(), "area 151 0 4");
}

// An area move that cannot be put down (here: moved past the largest work area) goes back where
// it began, says so, and leaves nothing lifted: the next move starts and lands.
TEST(DragTools, AnAreaMoveThatCannotBePutDownGoesBack) {
  DragWindow d(tskLayerDragMove);
  d.selectBox(12, 12, 20, 20);
  const TPoint selOrg = d.paper().getActiveMaskData()->viewPos();
  d.drag(d.t.at(15, 15), d.t.at(15, 19));
  ASSERT_TRUE(d.paper().isMoveLayerSelectArea());
  d.paper().mouseUpMoveLayerSelectArea(40000, 0);
  d.commit();
  EXPECT_FALSE(d.pending());
  EXPECT_FALSE(d.paper().isMoveLayerSelectArea());
  EXPECT_TRUE(dragEvents().empty());
  ASSERT_EQ(d.t.main.warnings.size(), 1u);
  EXPECT_EQ(d.t.main.warnings[0], "レイヤー移動に失敗しました");
  EXPECT_EQ(d.paper().getActiveMaskData()->viewPos(), selOrg);
  EXPECT_EQ(d.alphaAt(15, 13), 255u);
  d.drag(d.t.at(15, 15), d.t.at(15, 19));
  EXPECT_TRUE(d.paper().isMoveLayerSelectArea());
  d.commit();
  EXPECT_FALSE(d.paper().isMoveLayerSelectArea());
  ASSERT_EQ(dragEvents().size(), 1u);
  EXPECT_EQ(dragEvents()[0], "area 151 0 4");
  EXPECT_EQ(d.alphaAt(15, 13), 0u);
  EXPECT_EQ(d.alphaAt(15, 17), 255u);
}

// The moved-area view keeps what it read of the layers for a drag: every command that changes a
// layer's pixels, its mask or the selection ends a pending area move first (put down, recorded),
// so its change is never drawn through a lifted area.
TEST(DragTools, EditCommandsPutAPendingAreaMoveDownFirst) {
  struct Command {
    const char* name;
    void (*run)(DragWindow&);
  };
  const Command commands[] = {
      {"fill the selection",
       [](DragWindow& d) {
         d.t.w->doSelectFill(d.paper().ActiveLayer(), 0xFF00FF00u, true, true);
       }},
      {"delete the selected pixels",
       [](DragWindow& d) { d.t.w->doSelectDelete(d.paper().ActiveLayer(), true); }},
      {"clear the layer", [](DragWindow& d) { d.t.w->doAllDelete(); }},
      {"select the layer's opacity", [](DragWindow& d) { d.t.w->doSelectLayerOpacity(false); }},
      {"flip the paper", [](DragWindow& d) { d.t.w->doPaperCmd(cmdFlipLR, true); }},
      {"undo",
       [](DragWindow& d) {
         udUpdateType ut{};
         Undo(*d.t.w, ut);
       }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    DragWindow d(tskLayerDragMove);
    d.selectBox(12, 12, 20, 20);
    d.drag(d.t.at(15, 15), d.t.at(15, 19));
    ASSERT_TRUE(d.paper().isMoveLayerSelectArea());
    c.run(d);
    EXPECT_FALSE(d.paper().isMoveLayerSelectArea());
    EXPECT_FALSE(d.pending());
    ASSERT_FALSE(dragEvents().empty());
    EXPECT_EQ(dragEvents()[0], "area 151 0 4");
  }
}

TEST(DragTools, ASelectionOverEmptyPixelsOrLockedLayersRefuseTheMove) {
  DragWindow d(tskLayerDragMove);
  d.selectBox(60, 60, 80, 80);
  d.hover(d.t.at(70, 70));
  EXPECT_EQ(d.in().cursor(), 56);
  EXPECT_EQ(d.t.main.status[3], "移動するには選択範囲内に画像が必要です");
  const TPoint org = d.layer().ViewPos();
  d.drag(d.t.at(70, 70), d.t.at(75, 70));
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.layer().ViewPos().x, org.x);
  d.hover(d.t.at(100, 10));
  EXPECT_EQ(d.in().cursor(), 26);
  EXPECT_EQ(d.t.main.status[3], "");
  d.layer().setLocked(true);
  d.hover(d.t.at(100, 10));
  EXPECT_EQ(d.in().cursor(), 56);
  d.drag(d.t.at(100, 10), d.t.at(105, 10));
  EXPECT_FALSE(d.pending());
}

TEST(DragTools, ArrowKeysMoveByPaperPixelsAtAnyZoomAndAngle) {
  DragWindow d(tskLayerDragMove);
  d.t.w->ChangeZoom(kZoom100 * 2, false);
  d.t.w->SetViewDegree(30);
  d.key(kDragVkRight);
  EXPECT_EQ(d.offset().x, 1);
  gDragKeys = 1;
  d.key(kDragVkDown);
  gDragKeys = 0;
  EXPECT_EQ(d.offset().y, 10);
  // Ignored while a button is held.
  const TPoint a = d.t.at(50, 50);
  d.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  d.key(kDragVkLeft);
  d.in().FormMouseUp(mbLeft, ssLeft, a.x, a.y);
  EXPECT_EQ(d.offset().x, 1);
  d.commit();
  ASSERT_EQ(dragEvents().size(), 1u);
  EXPECT_EQ(dragEvents()[0], "move 128 1 10");
}

TEST(DragTools, ClickSelectOverTransparencyDoesNothing) {
  DragWindow d(tskLayerDragMove);
  d.in().profile().layerMoveClickSelect = true;
  d.drag(d.t.at(80, 80), d.t.at(85, 80));
  EXPECT_FALSE(d.pending());
  d.drag(d.t.at(15, 15), d.t.at(20, 15));
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.offset().x, 5);
}

TEST(DragTools, TheCropBoxStaysOnThePaperUnlessTheFreeKeyIsHeld) {
  {
    DragWindow d(tskTrim);
    const int sizes = d.t.palette.displaySizes;
    d.drag(d.t.at(10, 10), d.t.at(50, 40));
    EXPECT_EQ(d.paper().PaperSize().x, 40);
    EXPECT_EQ(d.paper().PaperSize().y, 30);
    EXPECT_TRUE(d.paper().Modified());
    // The palette's preview learns the new size when the merge pass has run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (d.t.palette.displaySizes == sizes && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(d.t.palette.displaySizes, sizes + 1);
  }
  {
    DragWindow d(tskTrim);
    // Off the paper: nothing.
    d.drag(d.t.at(-40, -40), d.t.at(-10, -10));
    EXPECT_EQ(d.paper().PaperSize().x, 120);
    EXPECT_FALSE(d.paper().Modified());
    // With the free key the canvas grows.
    d.drag(d.t.at(-10, -10), d.t.at(130, 100), ssAlt);
    EXPECT_EQ(d.paper().PaperSize().x, 140);
    EXPECT_EQ(d.paper().PaperSize().y, 110);
  }
  {
    DragWindow d(tskTrim);
    // 12,000 wide: refused.
    d.drag(d.t.at(-6000, 0), d.t.at(6000, 20), ssAlt);
    EXPECT_EQ(d.paper().PaperSize().x, 120);
    EXPECT_FALSE(d.paper().Modified());
  }
}

TEST(DragTools, TheGradientSetOnlyKeyMovesTheEndsWithoutFilling) {
  {
    DragWindow d(tskGradient);
    d.drag(d.t.at(60, 20), d.t.at(100, 20), ssAlt);
    TPoint p0, p1;
    d.paper().getGradationFX(p0, p1);
    // 16.16 fixed point.
    EXPECT_EQ(p0.x >> 16, 60);
    EXPECT_EQ(p1.x >> 16, 100);
    EXPECT_EQ(d.alphaAt(80, 60), 0u);
  }
  {
    DragWindow d(tskGradient);
    d.drag(d.t.at(60, 20), d.t.at(100, 20));
    EXPECT_NE(d.alphaAt(80, 60), 0u);
    EXPECT_TRUE(d.paper().Modified());
  }
}

// The pending layer move as the canvas shows it: the square at its new place before anything
// is recorded. Checked by eye once, then kept as a golden.
TEST(DragTools, APendingLayerMoveMatchesItsGolden) {
  DragWindow d(tskLayerDragMove);
  d.drag(d.t.at(15, 15), d.t.at(40, 27));
  ASSERT_TRUE(d.pending());
  ASSERT_TRUE(dragEvents().empty());
  // The picture once every pass has run, the merge thread then kept still while it is taken.
  d.t.w->UpdateView();
  d.t.waitMerge();
  d.t.w->StopMergeThread();
  d.t.w->UpdatePaperView(nullptr);
  const QImage shot = d.t.canvas()->grab().toImage();
  // Probes: the square's old corner is paper white, its new corners red.
  const TPoint oldCorner = d.t.at(11, 11), newTopLeft = d.t.at(35, 22),
               newBottomRight = d.t.at(54, 41);
  EXPECT_EQ(shot.pixel(oldCorner.x, oldCorner.y), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(newTopLeft.x, newTopLeft.y), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(newBottomRight.x, newBottomRight.y), 0xFFFF0000u);
  test::expectGolden(shot, "move_pending_layer.png");
  d.commit();
}

}  // namespace
}  // namespace vg
