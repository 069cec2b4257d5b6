// The window's canvas commands and property dialogs through a real window: the canvas-size
// anchor and the view after it, a cancelled memory question, a resolution change alone, quarter
// and half turns, unchanged properties, a renamed layer, a selection moved through its dialog,
// and the window rendered after a turn and after a fill.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commandFixture.h"
#include "core/gradationSource.h"
#include "drawwindow/windowAccess.h"
#include "events/eventSource.h"
#include "gradient/colorSlot.h"
#include "layers/maskData.h"

namespace vg {
namespace {

using test::CommandWindow;

// The offsets of both scroll bars from their middle.
TPoint barOffsets(TDrawWindow& w) {
  const SViewportSetup& s = TDrawWindowAccess::viewportSetup(w);
  return {s.horz.Position - s.horz.Max / 2, s.vert.Position - s.vert.Max / 2};
}

// Serves the window's events until the palette was told a display size n times (5 s at most).
bool displaySizeTold(CommandWindow& c, int n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (c.t.palette.displaySizes < n && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return c.t.palette.displaySizes >= n;
}

// No automatic fit: the zoom stays where the test puts it.
void noAutoFit(TDrawWindow& w) {
  SDrawWindowProfile p = TDrawWindowAccess::profile(w);
  p.EnbAutoSize = 0;
  w.setProfile(p);
}

TEST(CanvasCommands, RightMiddleAnchorPlacesTheOldCanvasAtTheRightAndKeepsTheBars) {
  CommandWindow c;
  noAutoFit(c.w());
  c.addFilledLayer(0x00000000u);
  TPaper& p = c.paper();
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{0, 0}, TPointF{2, 2},
                                matNew, false));
  ASSERT_TRUE(p.eventFillAll(p.FlowImage(), p.ActiveLayer(), 0xFF0000FFu, false, false));
  ASSERT_TRUE(p.eventSelectDelete(p.FlowImage(), p.ActiveLayer(), false));
  c.w().ChangeZoom(kZoom100 * 8, false);
  c.w().updateViewport();
  const TPoint offsets = barOffsets(c.w());
  TImageSizeValue seen;
  c.dialogs.runners.ShowImageSizeDialog = [&](TImageSizeValue& v, Integer) {
    seen = v;
    v.Width = 120;
    v.Height = 80;
    v.Position = ispRightMiddle;
    return true;
  };
  c.dialogs.install();
  const Integer events = c.events(), undos = c.undos();
  ASSERT_TRUE(c.w().resizePaper());
  EXPECT_EQ(seen.Width, 80);
  EXPECT_EQ(seen.Position, ispCenterMiddle);
  EXPECT_EQ(c.paper().PaperSize(), (sSize{120, 80}));
  // Place code 7: right column, middle row: the old origin lands at (40, 10).
  const TPoint o = c.paper().getActiveLayerData()->ViewPos();
  EXPECT_NE(c.paper().getActiveLayerData()->Image()->getColor2(40 + o.x, 10 + o.y) >> 24, 0u);
  EXPECT_EQ(c.paper().getActiveLayerData()->Image()->getColor2(0 + o.x, 10 + o.y) >> 24, 0u);
  EXPECT_EQ(barOffsets(c.w()), offsets);
  EXPECT_TRUE(c.paper().Modified());
  EXPECT_EQ(c.events(), events + 1);
  EXPECT_EQ(c.undos(), undos + 1);
  // The palette is told the new size once the merge ends.
  EXPECT_TRUE(displaySizeTold(c, 1));
}

TEST(CanvasCommands, ACancelledOrUnchangedCanvasLeavesDocumentAndView) {
  CommandWindow c;
  const TPoint offsets = barOffsets(c.w());
  const Integer zoom = c.w().geometry().FViewScale;
  // No dialog: cancelled.
  EXPECT_FALSE(c.w().resizePaper());
  c.dialogs.runners.ShowImageSizeDialog = [](TImageSizeValue&, Integer) { return true; };
  c.dialogs.install();
  EXPECT_FALSE(c.w().resizePaper());
  // A size the document refuses (past its largest side) changes nothing either.
  c.dialogs.runners.ShowImageSizeDialog = [](TImageSizeValue& v, Integer) {
    v.Width = 1 << 30;
    return true;
  };
  c.dialogs.install();
  EXPECT_FALSE(c.w().resizePaper());
  EXPECT_EQ(c.paper().PaperSize(), (sSize{80, 60}));
  EXPECT_FALSE(c.paper().Modified());
  EXPECT_EQ(barOffsets(c.w()), offsets);
  EXPECT_EQ(c.w().geometry().FViewScale, zoom);
}

// A ruler list whose copies cannot be made, as when memory runs out: a canvas resize then keeps
// no undo copy and asks whether to go on without undo.
class TUncopyableRulerList final : public IRulerList {
 public:
  Integer getCount() const override { return 0; }
  std::unique_ptr<IRulerList> transformAll(const SRulerListTransform&, bool) override {
    return nullptr;
  }
};

int gMemoryQuestions = 0;
bool gMemoryAnswer = false;

TEST(CanvasCommands, CancelOnTheMemoryQuestionLeavesCanvasViewAndDocument) {
  test::ScopedHooks noCopies([](platform::Hooks& h) {
    h.createRulerList = []() -> std::unique_ptr<IRulerList> {
      return std::make_unique<TUncopyableRulerList>();
    };
    h.askWarningOkCancel = [](std::u16string_view) {
      ++gMemoryQuestions;
      return gMemoryAnswer;
    };
  });
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  c.paper().setModified(false);
  c.w().updateCaption(false);
  c.dialogs.runners.ShowImageSizeDialog = [](TImageSizeValue& v, Integer) {
    v.Width = 120;
    v.Height = 80;
    v.Position = ispRightMiddle;
    return true;
  };
  c.dialogs.install();
  const test::DocState before = c.state();
  const TPoint offsets = barOffsets(c.w());
  const Integer zoom = c.w().geometry().FViewScale, events = c.events(), undos = c.undos();
  const std::string caption = c.w().caption();
  gMemoryQuestions = 0;
  gMemoryAnswer = false;
  EXPECT_FALSE(c.w().resizePaper());
  EXPECT_EQ(gMemoryQuestions, 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(test::differs(c.state(), before), "");
  EXPECT_FALSE(c.paper().Modified());
  EXPECT_EQ(c.w().caption(), caption);
  EXPECT_EQ(barOffsets(c.w()), offsets);
  EXPECT_EQ(c.w().geometry().FViewScale, zoom);
  EXPECT_EQ(c.events(), events);
  EXPECT_EQ(c.undos(), undos);
  // OK: the canvas changes, without an undo step.
  gMemoryAnswer = true;
  ASSERT_TRUE(c.w().resizePaper());
  EXPECT_EQ(gMemoryQuestions, 2);
  EXPECT_EQ(c.paper().PaperSize(), (sSize{120, 80}));
  EXPECT_TRUE(c.paper().Modified());
  EXPECT_FALSE(c.undo());
}

TEST(CanvasCommands, AResolutionChangeAloneMarksTheDocumentOnly) {
  CommandWindow c;
  c.dialogs.runners.ShowResolutionDialog = [](TResolutionValue& v) {
    EXPECT_EQ(v.Resolution, 72);
    v.Resolution = 300;
    return true;
  };
  c.dialogs.install();
  const Integer events = c.events(), undos = c.undos();
  const test::DocState before = c.state();
  ASSERT_TRUE(c.w().changeReso());
  EXPECT_EQ(c.paper().PaperDPI(), 300);
  EXPECT_TRUE(c.paper().Modified());
  EXPECT_NE(c.w().caption().find(" *"), std::string::npos);
  EXPECT_EQ(c.events(), events);
  EXPECT_EQ(c.undos(), undos);
  EXPECT_EQ(c.state(), before);
  // A new size resamples: recorded, undoable.
  c.dialogs.runners.ShowResolutionDialog = [](TResolutionValue& v) {
    v.Width = 40;
    v.Height = 30;
    return true;
  };
  c.dialogs.install();
  ASSERT_TRUE(c.w().changeReso());
  EXPECT_EQ(c.paper().PaperSize(), (sSize{40, 30}));
  EXPECT_EQ(c.events(), events + 1);
  EXPECT_EQ(c.undos(), undos + 1);
}

TEST(CanvasCommands, AQuarterTurnSwapsTheSidesAndResizesThePreviews) {
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  const Integer undos = c.undos();
  ASSERT_TRUE(c.w().doPaperCmd(cmdRot90, true));
  EXPECT_EQ(c.paper().PaperSize(), (sSize{60, 80}));
  EXPECT_EQ(c.undos(), undos + 1);
  EXPECT_TRUE(displaySizeTold(c, 1));
  const int sizes = c.t.palette.displaySizes;
  // A half turn and a flip keep the sides: the navigator is redrawn instead.
  ASSERT_TRUE(c.w().doPaperCmd(cmdRot180, true));
  c.t.waitMerge();
  ASSERT_TRUE(c.w().doPaperCmd(cmdFlipLR, true));
  c.t.waitMerge();
  EXPECT_EQ(c.paper().PaperSize(), (sSize{60, 80}));
  EXPECT_EQ(c.t.palette.displaySizes, sizes);
  // Any other command: nothing, and the wait cursor is gone again.
  EXPECT_FALSE(c.w().doPaperCmd(cmdFlipTBEx, true));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(CanvasCommands, WithTheUndoManagerAFlipKeepsTheHistory) {
  // With the undo manager the history stays, the turn on top of it.
  CommandWindow c;
  const Integer undos = c.undos();
  ASSERT_TRUE(c.w().doPaperCmd(cmdFlipTB, true));
  EXPECT_EQ(c.undos(), undos + 1);
}

// A document without the undo manager keeps only each layer's own history: after any flip, turn
// or negative of the canvas no layer can undo (its steps no longer fit the changed canvas). The
// first paint level drops the manager and gives each new layer its own history; the window
// refuses canvas commands at that level, so the document moves on to the next level without
// making the manager again.
TEST(CanvasCommands, WithPerLayerUndoOnlyEveryFlipOrTurnDiscardsTheHistory) {
  for (const eEditCmd cmd : {cmdFlipTB, cmdFlipLR, cmdRot90, cmdRot180, cmdRot270, cmdNeg}) {
    SCOPED_TRACE(int(cmd));
    CommandWindow c;
    ASSERT_TRUE(c.paper().switchPaintLevel(PAINT_LEVEL_kX1));
    const Integer layer = c.addFilledLayer(0xFF336699u);
    // A stroke leaves a step in the layer's own history.
    const TPoint a = c.t.at(20, 20), b = c.t.at(50, 30);
    c.t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    c.t.in().FormMouseMove(ssLeft, b.x, b.y);
    c.t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
    c.t.waitMerge();
    ASSERT_TRUE(c.paper().switchPaintLevel(PAINT_LEVEL_kX2));
    ASSERT_FALSE(c.paper().isUsingNewUndo());
    ASSERT_TRUE(c.paper().CanLayerUndo(layer));
    ASSERT_TRUE(c.w().doPaperCmd(cmd, true));
    for (Integer i = 0; i < c.paper().getLayerCount(); ++i)
      EXPECT_FALSE(c.paper().CanLayerUndo(i)) << i;
    EXPECT_FALSE(c.undo());
    EXPECT_TRUE(c.paper().Modified());
  }
}

TEST(CanvasCommands, UnchangedPropertiesRecordNothing) {
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  c.dialogs.runners.ShowLayerOptionDialog = [](TLayerOptionValue& v, const CBlockVMTC* img,
                                               sSize s) {
    EXPECT_NE(img, nullptr);
    EXPECT_EQ(s, (sSize{80, 60}));
    EXPECT_FALSE(v.Crop);
    return true;
  };
  c.dialogs.install();
  const Integer events = c.events(), undos = c.undos();
  EXPECT_FALSE(c.w().doLayerInfoWin());
  EXPECT_EQ(c.events(), events);
  EXPECT_EQ(c.undos(), undos);
  EXPECT_FALSE(c.paper().Modified());
  // A new name and opacity: one properties event and one undo step.
  c.dialogs.runners.ShowLayerOptionDialog = [](TLayerOptionValue& v, const CBlockVMTC*, sSize) {
    v.Name = "sky";
    v.Opaque = 128;
    return true;
  };
  c.dialogs.install();
  const test::DocState before = c.state();
  ASSERT_TRUE(c.w().doLayerInfoWin());
  EXPECT_EQ(c.paper().getActiveLayerData()->Caption(), "sky");
  EXPECT_EQ(c.paper().getActiveLayerData()->Opacity(), 128);
  EXPECT_EQ(c.events(), events + 1);
  EXPECT_EQ(c.undos(), undos + 1);
  EXPECT_TRUE(c.paper().Modified());
  ASSERT_TRUE(c.undo());
  EXPECT_EQ(test::differs(c.state(), before), "");
}

TEST(CanvasCommands, TheSelectionDialogMovesRenamesOrLeavesIt) {
  CommandWindow c;
  TPaper& p = c.paper();
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{10, 10}, TPointF{20, 20},
                                matNew, false));
  const TPoint at = p.getActiveMaskData()->viewPos();
  TMaskOptionValue seen;
  c.dialogs.runners.ShowMaskOptionDialog = [&](TMaskOptionValue& v, const CBlockVCH*, sSize) {
    seen = v;
    return true;
  };
  c.dialogs.install();
  const Integer events = c.events(), undos = c.undos();
  // Its own position and name: nothing recorded.
  EXPECT_TRUE(c.w().DoMaskInfoWin());
  EXPECT_EQ(seen.X, at.x);
  EXPECT_EQ(c.events(), events);
  EXPECT_EQ(c.undos(), undos);
  EXPECT_FALSE(p.Modified());
  // An offset past 32 bits moves nothing.
  c.dialogs.runners.ShowMaskOptionDialog = [](TMaskOptionValue& v, const CBlockVCH*, sSize) {
    v.X = INT32_MIN;
    return true;
  };
  c.dialogs.install();
  EXPECT_TRUE(c.w().DoMaskInfoWin());
  EXPECT_EQ(p.getActiveMaskData()->viewPos(), at);
  EXPECT_FALSE(p.Modified());
  // Moved by five and renamed: both recorded.
  c.dialogs.runners.ShowMaskOptionDialog = [&](TMaskOptionValue& v, const CBlockVCH*, sSize) {
    v.X = at.x - 5;
    v.Name = u"area";
    return true;
  };
  c.dialogs.install();
  EXPECT_TRUE(c.w().DoMaskInfoWin());
  EXPECT_EQ(p.getActiveMaskData()->viewPos().x, at.x - 5);
  EXPECT_EQ(p.getActiveMaskData()->Caption(), u"area");
  EXPECT_EQ(c.events(), events + 2);
  EXPECT_TRUE(p.Modified());
}

// The window rendered after a quarter turn and after filling a selection: a red square in the
// top left corner of the paper turns into the top right one; the filled box shows black.
TEST(CanvasCommands, TheWindowShowsTheTurnAndTheFill) {
  CommandWindow c;
  noAutoFit(c.w());
  c.addFilledLayer(0xFFFFFFFFu);
  TPaper& p = c.paper();
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{0, 0}, TPointF{20, 20},
                                matNew, false));
  ASSERT_TRUE(c.w().doSelectFill(p.ActiveLayer(), 0xFFFF0000u, true, true));
  ASSERT_TRUE(c.w().doDeselectAll());
  ASSERT_TRUE(c.w().doPaperCmd(cmdRot90, true));
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{20, 50}, TPointF{40, 70},
                                matNew, false));
  ASSERT_TRUE(c.w().doSelectFill(p.ActiveLayer(), 0xFF000000u, true, true));
  c.t.waitMerge();
  const QImage shot = c.t.canvas()->grab().toImage();
  if (const char* dir = std::getenv("VG_SHOT_DIR"))
    shot.save(QString::fromUtf8(dir) + "/documentCommands.png");
  auto at = [&](Integer x, Integer y) {
    const TPoint v = c.t.at(x, y);
    return shot.pixel(v.x, v.y) & 0xFFFFFFu;
  };
  EXPECT_EQ(at(50, 5), 0xFF0000u);  // the red square, now at the top right
  EXPECT_EQ(at(5, 5), 0xFFFFFFu);
  EXPECT_EQ(at(30, 60), 0x000000u);
  EXPECT_EQ(at(10, 40), 0xFFFFFFu);
}

// One table: each canvas command and property dialog that changes the document writes one event
// and one undo step, and one undo gives the whole document back.
struct SCanvasCase {
  const char* name;
  std::function<bool(CommandWindow&)> run;
};

TEST(CanvasCommands, EachSuccessIsOneEventAndOneUndoStep) {
  auto paperCmd = [](eEditCmd cmd) {
    return [cmd](CommandWindow& c) { return c.w().doPaperCmd(cmd, true); };
  };
  const std::vector<SCanvasCase> cases = {
      {"flip top to bottom", paperCmd(cmdFlipTB)},
      {"flip left to right", paperCmd(cmdFlipLR)},
      {"turn right", paperCmd(cmdRot90)},
      {"half turn", paperCmd(cmdRot180)},
      {"turn left", paperCmd(cmdRot270)},
      {"negative", paperCmd(cmdNeg)},
      {"canvas size",
       [](CommandWindow& c) {
         c.dialogs.runners.ShowImageSizeDialog = [](TImageSizeValue& v, Integer) {
           v.Width = 100;
           v.Height = 50;
           v.Position = ispLeftBottom;
           return true;
         };
         c.dialogs.install();
         return c.w().resizePaper();
       }},
      {"image size",
       [](CommandWindow& c) {
         c.dialogs.runners.ShowResolutionDialog = [](TResolutionValue& v) {
           v.Width = 60;
           v.Height = 45;
           return true;
         };
         c.dialogs.install();
         return c.w().changeReso();
       }},
      {"layer properties",
       [](CommandWindow& c) {
         c.dialogs.runners.ShowLayerOptionDialog = [](TLayerOptionValue& v, const CBlockVMTC*,
                                                      sSize) {
           v.X = 7;
           v.Opaque = 90;
           v.LayerMode = LM_MUL;
           return true;
         };
         c.dialogs.install();
         return c.w().doLayerInfoWin();
       }},
      {"selection moved",
       [](CommandWindow& c) {
         c.dialogs.runners.ShowMaskOptionDialog = [](TMaskOptionValue& v, const CBlockVCH*, sSize) {
           v.Y += 4;
           return true;
         };
         c.dialogs.install();
         return c.w().DoMaskInfoWin();
       }},
  };
  for (const SCanvasCase& k : cases) {
    SCOPED_TRACE(k.name);
    CommandWindow c;
    const Cardinal created = c.recorder()->eventCnt;
    const auto setup = [](TPaper& p) {
      CommandWindow::addFilledLayerTo(p, 0x80336699u);
      ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{5, 8}, TPointF{30, 20},
                                    matNew, false));
      ASSERT_TRUE(p.eventFillAll(p.FlowImage(), p.ActiveLayer(), 0xFFFF0000u, false, false));
    };
    setup(c.paper());
    TPaper& p = c.paper();
    p.setModified(false);
    const test::DocState before = c.state();
    const Integer events = c.events(), undos = c.undos();
    ASSERT_TRUE(k.run(c));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the wait cursor is gone
    c.t.waitMerge();
    EXPECT_FALSE(c.state() == before);
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(c.events(), events + 1);
    EXPECT_EQ(c.undos(), undos + 1);
    // The event replays the command into a fresh document.
    test::expectReplaysTo(c, created, setup);
    ASSERT_TRUE(c.undo());
    c.t.waitMerge();
    EXPECT_EQ(test::differs(c.state(), before), "");
  }
}

// The crop tool dragged through the window's input: one event, one undo step, the recording
// replays to the window's document, and undo gives the document back.
TEST(CanvasCommands, CropDragsReplayToTheWindowsDocument) {
  struct SDragCase {
    const char* name;
    TPoint from, to;
    TShiftState keys;
  };
  const SDragCase cases[] = {
      {"on the paper", {6, 4}, {70, 50}, 0},
      {"with the free key past the paper", {-5, 10}, {60, 66}, ssAlt},
  };
  for (const SDragCase& k : cases) {
    SCOPED_TRACE(k.name);
    CommandWindow c;
    noAutoFit(c.w());
    const Cardinal created = c.recorder()->eventCnt;
    const auto setup = [](TPaper& p) {
      CommandWindow::addFilledLayerTo(p, 0x80336699u);
      ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{5, 8}, TPointF{50, 40},
                                    matNew, false));
    };
    setup(c.paper());
    TPaper& p = c.paper();
    p.setModified(false);
    c.t.palette.sub = tskTrim;
    c.t.in().setTools(nullptr);
    c.t.in().updateEventProcs(false);
    const test::DocState before = c.state();
    const Integer events = c.events(), undos = c.undos();
    const TPoint a = c.t.at(k.from.x, k.from.y), b = c.t.at(k.to.x, k.to.y);
    c.t.in().FormMouseDown(mbLeft, ssLeft | k.keys, a.x, a.y);
    c.t.in().FormMouseMove(ssLeft | k.keys, (a.x + b.x) / 2, (a.y + b.y) / 2);
    c.t.in().FormMouseMove(ssLeft | k.keys, b.x, b.y);
    c.t.in().FormMouseUp(mbLeft, ssLeft | k.keys, b.x, b.y);
    c.t.waitMerge();
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(c.events(), events + 1);
    EXPECT_EQ(c.undos(), undos + 1);
    EXPECT_EQ(p.PaperSize().x, k.to.x - k.from.x);
    EXPECT_EQ(p.PaperSize().y, k.to.y - k.from.y);
    test::expectReplaysTo(c, created, setup);
    test::expectWindowReplaysTo(c, created, setup);
    ASSERT_TRUE(c.undo());
    c.t.waitMerge();
    EXPECT_EQ(test::differs(c.state(), before), "");
  }
}

// The palette's active gradient as the recorder asks for it.
struct GradientEventTools final : IEventTools {
  const CColorSlotGroup* group = nullptr;
  SGradAttr attr;
  const CColorSlotGroup* getGradGroup() const override { return group; }
  SGradAttr getGradAttr() const override { return attr; }
};

// The gradient tool dragged through the window's input with the palette's gradient (a fixed
// stop, a half-opaque foreground stop, a fixed stop; reflected, twice): one event, one undo
// step, the recording played in a drawing window gives the window's document, undo gives the
// document back. Without the gradient's colours in the recording the replay fills nothing.
TEST(CanvasCommands, AGradientDragReplaysInAWindowToTheWindowsDocument) {
  CColorSlotGroup stops;
  sCRSlot s;
  makeSlot(s, 0, 0xFF2040E0u, 30000, 255);
  stops.setColor(0, s);
  makeSlot(s, 1, 0x00000000u, 35536, 160);
  stops.setColor(1, s);
  makeSlot(s, 2, 0xFF10C020u, 0, 255);
  stops.setColor(2, s);
  ASSERT_TRUE(stops.refresh());
  SGradAttr reflected;
  reflected.enbAttr = true;
  reflected.gradMap = gmReturn;
  reflected.gradRepCnt = 2;
  CommandWindow c;
  noAutoFit(c.w());
  c.t.main.gradient = &stops;
  std::memcpy(&c.t.main.gradientAttr, &reflected, sizeof(reflected));
  GradientEventTools tools;
  tools.group = &stops;
  tools.attr = reflected;
  c.recorder()->ownerTools = &tools;
  const Cardinal created = c.recorder()->eventCnt;
  const auto setup = [](TPaper& p) {
    CommandWindow::addFilledLayerTo(p, 0x80336699u);
    ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{5, 8}, TPointF{50, 40},
                                  matNew, false));
  };
  setup(c.paper());
  TPaper& p = c.paper();
  p.setModified(false);
  c.t.palette.sub = tskGradient;
  c.t.in().setTools(nullptr);
  c.t.in().updateEventProcs(false);
  const test::DocState before = c.state();
  const Integer events = c.events(), undos = c.undos();
  const TPoint a = c.t.at(8, 30), b = c.t.at(72, 20);
  c.t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  c.t.in().FormMouseMove(ssLeft, (a.x + b.x) / 2, (a.y + b.y) / 2);
  c.t.in().FormMouseMove(ssLeft, b.x, b.y);
  c.t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
  c.t.waitMerge();
  EXPECT_FALSE(c.state() == before);
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(c.events(), events + 1);
  EXPECT_EQ(c.undos(), undos + 1);
  test::expectWindowReplaysTo(c, created, setup);
  ASSERT_TRUE(c.undo());
  c.t.waitMerge();
  EXPECT_EQ(test::differs(c.state(), before), "");
}

}  // namespace
}  // namespace vg
