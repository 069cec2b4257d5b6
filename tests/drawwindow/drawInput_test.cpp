// The window's input side headless: mouse painting into the document, the pen road (tablet
// events through conversion and routing), the dispatch of buttons to a logging record, keys and
// the wheel.
#include "drawwindow/drawInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QMouseEvent>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "brush/stroke.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"
#include "drawwindow/qtInput.h"
#include "platform/platform.h"
#include "inputFixture.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

using namespace std::chrono_literals;
using test::Window;

// A mouse event from the mouse, sent to the canvas.
void mouse(QWidget* to, QEvent::Type type, TPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
  // The widget-local point is mapped to a global one as well, since a QMouseEvent carries both.
  // sendEvent delivers synchronously, so the stroke has advanced by the time this returns.
  const QPointF local(p.x, p.y);
  QMouseEvent e(type, local, to->mapToGlobal(local), b, held, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &e);
}

// ---------------------------------------------------------------------------------------
// Painting

TEST(MousePainting, AStrokeOnTheCanvasPaintsIntoTheDocumentAndShows) {
  Window t;
  const Cardinal before = t.layerPixel(40, 30);
  // The document points (20,30) and (60,30) are turned into canvas points here; the pixels checked
  // later lie on that row at x = 40, in the middle of the stroke.
  const TPoint a = t.at(20, 30), b = t.at(60, 30);
  mouse(t.canvas(), QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  // The first move repeats the press position and the rest follow in steps of 4, with the left
  // button held but none newly pressed, as a real drag reports it.
  for (Integer x = a.x; x <= b.x; x += 4)
    mouse(t.canvas(), QEvent::MouseMove, {x, a.y}, Qt::NoButton, Qt::LeftButton);
  mouse(t.canvas(), QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(t.w->FStroking);
  EXPECT_NE(t.layerPixel(40, 30), before);
  EXPECT_EQ(t.layerPixel(40, 30) & 0x00FFFFFFu, 0u);  // black
  EXPECT_EQ(t.layerPixel(40, 5), before);             // far from the line: untouched
  EXPECT_TRUE(t.w->Paper()->Modified());
  // The layer has the paint already, but the picture shown is composed separately, so the merge
  // has to finish before the view image is read.
  t.waitMerge();
  const TPoint v = t.at(40, 30);
  EXPECT_EQ(t.w->view().paperViewImage().getColor(v.x, v.y) & 0x00FFFFFFu, 0u);
  // Undo takes the stroke back.
  EXPECT_TRUE(t.w->Paper()->CanLayerUndo(t.w->Paper()->ActiveLayer()));
}

// The pressures a mouse stroke sends: 0.5 at the press, 1.0 while dragging, 0 at the release.
struct PressureLog final : IStrokeDocument {
  std::vector<std::pair<std::string, Single>> calls;
  // This level goes with the "6" callbacks below, which are the ones that record. The "Older" ones
  // are empty, so a stroke sent through them would leave the log without entries and fail the
  // tests.
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX6; }
  Integer activeLayer() const override { return 0; }
  void strokeBeginOlder(TStroke*, Single, Single, Single) override {}
  void strokeAddOlder(TStroke*, Single, Single, Single) override {}
  void strokeEndOlder(TStroke*, sBox&) override {}
  void strokeBegin6(TStroke*, TStrokePacket& k) override {
    // Single{...} makes a temporary copy, so the pair is built from a value and not from a
    // reference into the packet.
    calls.push_back({"begin", Single{k.pressure}});
  }
  void strokeAdd6(TStroke*, TStrokePacket& k) override {
    calls.push_back({"add", Single{k.pressure}});
  }
  void strokeEnd6(TStroke*, sBox& b) override {
    // The end call has no packet and therefore no pressure; the 0 only fills the pair. The release
    // pressure arrives earlier, as the last "add".
    calls.push_back({"end", 0});
    // The box is an output parameter, so it is set to empty rather than left with whatever the
    // caller had in it.
    b = {};
  }
  void lastUpdateBox(const TStroke*, sBox& b) const override { b = {}; }
  void setInterpolate(bool) override {}
  bool switchPaintLevel(Integer) override { return true; }
  void setBrushParam(const TBrushParam&) override {}
  void setBrushColor(sBGRA, sBGRA) override {}
};

TEST(MousePainting, PressDragReleasePressures) {
  Window t;
  PressureLog doc;
  // The stroke is diverted from the window's own document into the log, so the test sees the raw
  // sequence of calls and no paint.
  t.in().setStrokeDocument(&doc);
  t.in().FormMouseDown(mbLeft, ssLeft, 50, 50);
  t.in().FormMouseMove(ssLeft, 50, 50);  // no movement: nothing
  t.in().FormMouseMove(ssLeft, 55, 50);
  t.in().FormMouseUp(mbLeft, ssLeft, 55, 50);
  using P = std::pair<std::string, Single>;
  // The press at 50 gives begin 0.5, the move to the same point gives nothing, and the move to 55
  // gives add 1.0. The release gives two entries: a closing add with pressure 0 and then the end.
  EXPECT_EQ(doc.calls, (std::vector<P>{{"begin", 0.5f}, {"add", 1.0f}, {"add", 0.0f}, {"end", 0}}));
  // A pen in proximity: the mouse does not paint.
  doc.calls.clear();
  // The flag is set by hand here; a tablet event sets it in the pen tests below. While it stands,
  // press, move and release from the mouse are all dropped.
  t.in().FIsTabletPenRecognized = true;
  t.in().FormMouseDown(mbLeft, ssLeft, 50, 50);
  t.in().FormMouseMove(ssLeft, 60, 50);
  t.in().FormMouseUp(mbLeft, ssLeft, 60, 50);
  EXPECT_TRUE(doc.calls.empty());
  // doc is declared after the window and so is destroyed before it. The pointer is taken back
  // while doc still exists, otherwise the window would outlive the document it points to.
  t.in().setStrokeDocument(nullptr);
}

// ---------------------------------------------------------------------------------------
// The pen road

struct Tablet {
  // The event keeps only a pointer to the device, so the device lives in the helper and outlasts
  // each event sent.
  QPointingDevice dev;
  // The capabilities tell the receiver which axes the device really has. They are separate from
  // the values in an event, so a pen can send a pressure without claiming a pressure axis.
  Tablet(QPointingDevice::PointerType type, QInputDevice::Capabilities caps)
      : dev("pen", 42, QInputDevice::DeviceType::Stylus, type, caps, 1, 2) {}
  void send(QWidget* to, QEvent::Type type, QPointF pos, qreal pressure, qreal xTilt = 0,
            qreal yTilt = 0) {
    // Press and release name the left button as the one that changed; a move changes none.
    const Qt::MouseButton b = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    // The held set describes the state after the event, so it is empty at the release and holds
    // the left button for a press or a move.
    const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    // The three zeros after the tilts are tangential pressure, rotation and z, which these tests
    // do not vary.
    QTabletEvent e(type, &dev, pos, to->mapToGlobal(pos), pressure, xTilt, yTilt, 0, 0, 0, {}, b,
                   held);
    QCoreApplication::sendEvent(to, &e);
  }
};

// A full pen for the ordinary cases. The test of a device without pressure builds its own set with
// the position alone.
constexpr QInputDevice::Capabilities kPenCaps =
    QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
    QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt;

TEST(PenInput, TabletEventsPaintWithTheGamma) {
  Window t;
  PressureLog doc;
  t.in().setStrokeDocument(&doc);
  // The exponent 2 squares the pen's pressure: 0.5 becomes 0.25 and 0.8 becomes 0.64.
  t.in().strokes().setPressureGamma(2.0f);
  Tablet pen(QPointingDevice::PointerType::Pen, kPenCaps);
  pen.send(t.canvas(), QEvent::TabletPress, {40, 40}, 0.5);
  pen.send(t.canvas(), QEvent::TabletMove, {44, 40}, 0.8);
  pen.send(t.canvas(), QEvent::TabletRelease, {44, 40}, 0.0);
  using P = std::pair<std::string, Single>;
  // Three events make four calls, because the release adds a last point before it ends the stroke.
  // The ASSERT guards the indexing that follows.
  ASSERT_EQ(doc.calls.size(), 4u);
  // 0.25 is exact in binary, so the whole pair can be compared; 0.64 is not, which is why the next
  // check allows for rounding.
  EXPECT_EQ(doc.calls[0], (P{"begin", 0.25f}));
  EXPECT_FLOAT_EQ(doc.calls[1].second, 0.64f);
  EXPECT_EQ(doc.calls[3].first, "end");
  // The flag is still set after the release, so lifting the tip alone does not give painting back
  // to the mouse.
  EXPECT_TRUE(t.in().FIsTabletPenRecognized);
  t.in().setStrokeDocument(nullptr);
}

TEST(PenInput, EraserEndAndADeviceWithoutPressure) {
  Window t;
  PressureLog doc;
  t.in().setStrokeDocument(&doc);
  Tablet eraser(QPointingDevice::PointerType::Eraser, kPenCaps);
  eraser.send(t.canvas(), QEvent::TabletPress, {40, 40}, 0.5);
  eraser.send(t.canvas(), QEvent::TabletRelease, {40, 40}, 0.0);
  // Press and release together leave a single entry, so the end in use is not reported anew for
  // each event.
  EXPECT_EQ(t.main.log, (std::vector<std::string>{"eraser"}));
  Tablet plain(QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position);
  // Only the stroke log is emptied. The main window's log keeps its "eraser", so the later check
  // can see the change of end follow it as "tip".
  doc.calls.clear();
  // The event says 0.3, but the device declares only a position, so the value must be ignored.
  plain.send(t.canvas(), QEvent::TabletPress, {40, 40}, 0.3);
  ASSERT_FALSE(doc.calls.empty());
  EXPECT_FLOAT_EQ(doc.calls[0].second, 1.0f);  // no pressure axis: full pressure
  EXPECT_EQ(t.main.log, (std::vector<std::string>{"eraser", "tip"}));
  plain.send(t.canvas(), QEvent::TabletRelease, {40, 40}, 0.0);
  t.in().setStrokeDocument(nullptr);
}

// With the main window's pen rules the window paints what they decide: a refused pen-down
// paints nothing, a lift under a tool sub-mode keeps the stroke open, the eraser end comes from
// the rules.
TEST(PenInput, TheMainWindowsRulesDecideTheStroke) {
  Window t;
  PressureLog doc;
  t.in().setStrokeDocument(&doc);
  // From here the fixture's route decides each pen event. The first press meets the route as it
  // stands by default, before the test sets one.
  t.main.rules = true;
  Tablet pen(QPointingDevice::PointerType::Pen, kPenCaps);
  pen.send(t.canvas(), QEvent::TabletPress, {40, 40}, 0.5);  // over the palette: refused
  EXPECT_TRUE(doc.calls.empty());
  // Route 1 opens the stroke, even though the event that carries it is a move and not a press.
  t.main.route = {1, false, false, false};
  pen.send(t.canvas(), QEvent::TabletMove, {41, 40}, 0.5);
  // Route 2 adds a point to the open stroke, and its last flag turns auto-scroll on.
  t.main.route = {2, false, false, true};
  pen.send(t.canvas(), QEvent::TabletMove, {43, 40}, 0.5);
  EXPECT_TRUE(t.in().autoScrollEnabled());
  // Route 0 leaves the stroke as it is: no point and no end, although the pen has lifted. The last
  // flag is false again, so auto-scroll stops all the same.
  t.main.route = {0, true, false, false};  // a sub-mode keeps the stroke open
  pen.send(t.canvas(), QEvent::TabletRelease, {43, 40}, 0.0);
  EXPECT_TRUE(t.in().strokes().isStrokingNow());
  EXPECT_FALSE(t.in().autoScrollEnabled());
  // Route 3 closes the stroke. Its third flag is the one that reports the eraser, although the
  // device sending the event is a plain pen tip.
  t.main.route = {3, true, true, false};
  pen.send(t.canvas(), QEvent::TabletRelease, {43, 40}, 0.0);
  EXPECT_FALSE(t.in().strokes().isStrokingNow());
  // Begin and add come from the two moves, then the second release gives a closing add and the
  // end. The refused press and the first release leave no trace.
  ASSERT_EQ(doc.calls.size(), 4u);
  EXPECT_EQ(doc.calls[0].first, "begin");
  EXPECT_EQ(doc.calls[1].first, "add");
  EXPECT_EQ(doc.calls[3].first, "end");
  // The rules are told whether the pen is down for each of the five events: true for the press and
  // both moves, false for both releases. The refused press is reported too.
  EXPECT_EQ(t.main.pressed, (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(t.main.log, (std::vector<std::string>{"eraser"}));
  t.in().setStrokeDocument(nullptr);
}

TEST(PenInput, TiltsGiveAzimuthAndAltitude) {
  // The outputs start at -1, a value outside the expected results, so an output left unwritten
  // would show.
  Single az = -1, alt = -1;
  // An upright pen has altitude 1. It points in no direction, and its azimuth is then defined as
  // 0.
  tiltToOrientation(0, 0, az, alt);
  EXPECT_FLOAT_EQ(alt, 1.0f);
  EXPECT_FLOAT_EQ(az, 0.0f);
  // Altitude falls in proportion, 45 of 90 degrees leaving 0.5. Azimuth is a fraction of a full
  // turn counted from the top, so leaning right is 0.25.
  tiltToOrientation(45, 0, az, alt);  // leaning right, half way down
  EXPECT_NEAR(alt, 0.5f, 1e-5);
  EXPECT_NEAR(az, 0.25f, 1e-5);
  // az still holds 0.25 from the call before, so reading 0 here means it was written anew.
  tiltToOrientation(0, -45, az, alt);  // leaning to the top
  EXPECT_NEAR(az, 0.0f, 1e-5);
}

// ---------------------------------------------------------------------------------------
// Dispatch with a logging record

std::vector<std::string> gLog;
void logLDown(TDrawInput&, TShiftState s, const TPoint*) {
  // The shift state goes into the entry as a number, so a test can check which bits reach the
  // procedure.
  gLog.push_back("LDown " + std::to_string(s));
}
void logLHold(TDrawInput&, TShiftState, const TPoint*) { gLog.push_back("LHold"); }
// A missing point is logged differently, so an expected plain "LUp" also proves that the procedure
// was given a position.
void logLUp(TDrawInput&, TShiftState, const TPoint* p) { gLog.push_back(p ? "LUp" : "LUp nil"); }
void logLDbl(TDrawInput&, TShiftState, const TPoint*) { gLog.push_back("LDbl"); }
void logRDown(TDrawInput&, TShiftState, const TPoint*) { gLog.push_back("RDown"); }
void logRUp(TDrawInput&, TShiftState, const TPoint*) { gLog.push_back("RUp"); }
void logMove(TDrawInput&, TShiftState, const TPoint*) { gLog.push_back("Move"); }
void logKey(TDrawInput&, Word k, Integer) { gLog.push_back("Key " + std::to_string(k)); }
// Logs first and then runs the standard forced end, which in turn calls the tool's LUp. In the log
// the entry therefore stands before the "LUp" it causes.
void logForceEnd(TDrawInput& w, const TPoint* p) {
  gLog.push_back("ForceEnd");
  stdForceEnd(w, p);
}
// The slots are filled by position, so the order must match SEventProcs. The stdNone slots add
// nothing to gLog, and an event sent there would not be seen in these tests.
constexpr SEventProcs kLogRecord = {logLDown, logLHold,   logLUp,     logLDbl, logRDown,
                                    stdNone,  logRUp,     stdNone,    logMove, logKey,
                                    stdShow,  stdExecute, logForceEnd};

struct Dispatch : ::testing::Test {
  Window t;
  void SetUp() override {
    // gLog is global and outlives each fixture, so entries of an earlier test must go before the
    // record is put in place.
    gLog.clear();
    t.in().setEventProcs(&kLogRecord);
  }
};

TEST_F(Dispatch, ASecondButtonWhileOneIsHeldIsIgnored) {
  t.in().FormMouseDown(mbLeft, ssLeft, 10, 10);
  // With the left button already down this press is swallowed whole: no RDown now and no RUp owed
  // later. Lines with the roles exchanged follow below.
  t.in().FormMouseDown(mbRight, ssRight | ssLeft, 10, 10);
  t.in().FormMouseMove(ssLeft, 12, 10);
  t.in().FormMouseUp(mbLeft, ssLeft, 12, 10);
  t.in().FormMouseDown(mbRight, ssRight, 10, 10);
  t.in().FormMouseDown(mbLeft, ssLeft | ssRight, 10, 10);
  t.in().FormMouseUp(mbRight, ssRight, 10, 10);
  EXPECT_EQ(gLog, (std::vector<std::string>{"LDown 8", "LHold", "LUp", "RDown", "RUp"}));
  // Both held bits are clear at the end. A bit left standing would make the next press look like a
  // second button.
  EXPECT_EQ(t.w->FDrawWindowState & (stateBit(stLBtn) | stateBit(stRBtn)), 0u);
}

TEST_F(Dispatch, CtrlDoubleClickIsAPress) {
  t.in().FormMouseDown(mbLeft, ssLeft | ssDouble | ssCtrl, 10, 10);
  t.in().FormMouseUp(mbLeft, ssLeft | ssCtrl, 10, 10);
  t.in().FormMouseDown(mbLeft, ssLeft | ssDouble, 10, 10);
  t.in().FormMouseUp(mbLeft, ssLeft, 10, 10);
  // 76 is ssLeft (8) plus ssDouble and ssCtrl (68 together), so the press receives the double bit
  // unstripped. Without Ctrl the same double click goes to LDbl, and both kinds end in an ordinary
  // LUp.
  EXPECT_EQ(gLog, (std::vector<std::string>{"LDown 76", "LUp", "LDbl", "LUp"}));
}

TEST_F(Dispatch, MovesWithoutButtonsGoToTheMoveProcedure) {
  t.in().FormMouseMove(0, 5, 5);
  // Only a move with an empty shift state reaches the procedure; the double-click bit alone is
  // enough to keep it out.
  t.in().FormMouseMove(ssDouble, 5, 5);
  t.in().FormMouseMove(ssMiddle, 5, 5);  // middle held without a middle operation
  EXPECT_EQ(gLog, (std::vector<std::string>{"Move"}));
}

TEST_F(Dispatch, AToolChangeMidDragEndsTheOldToolFirst) {
  t.in().FormMouseDown(mbLeft, ssLeft, 10, 10);
  // The palette names another tool while the button is still down; the call below is what makes
  // the window notice.
  t.palette.sub = tskZoomIn;
  t.in().updateEventProcs(true);
  // Both entries come from the old record: its forced end runs first and gives it the LUp it was
  // still owed. Only then does the zoom record take over.
  EXPECT_EQ(gLog, (std::vector<std::string>{"LDown 8", "ForceEnd", "LUp"}));
  EXPECT_EQ(t.in().eventProcs(), eventProcsOf(SYSMODE_ZOOM));
  EXPECT_EQ(t.w->FDrawWindowState & stateBit(stLBtn), 0u);
  // The forced-end bit must fall again afterwards, because keys are kept out while a forced end
  // runs.
  EXPECT_EQ(t.w->FDrawWindowState & stateBit(stForceEnd), 0u);
}

// Sends a key from inside the forced end, the moment at which keys must be refused. If it got
// through, the log would gain a "Key 65".
void keyDuringForceEnd(TDrawInput& w, const TPoint*) {
  gLog.push_back("ForceEnd");
  w.KeyDown('A', 0, false);
}

TEST_F(Dispatch, KeysDuringAForcedEndStayOut) {
  // Static, because the window is given a pointer to the record and the window belongs to the
  // fixture, which outlives this function body.
  static constexpr SEventProcs rec = {logLDown, logLHold,   logLUp,           logLDbl, logRDown,
                                      stdNone,  logRUp,     stdNone,          logMove, logKey,
                                      stdShow,  stdExecute, keyDuringForceEnd};
  t.in().setEventProcs(&rec);
  // The control case: the same road is open before the forced end, and 'B' arrives as "Key 66".
  t.in().KeyDown('B', 0, false);
  t.in().updateEventProcs(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"Key 66", "ForceEnd"}));
}

TEST_F(Dispatch, AReplayRefusesEditingToolsWithABeep) {
  t.w->m_eventPlaying = true;
  t.in().setEventProcs(&kLogRecord);
  t.in().FormMouseDown(mbLeft, ssLeft, 10, 10);
  t.w->m_eventPlaying = false;
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(t.main.log, (std::vector<std::string>{"beep"}));
  // The refused press does not count as held either, so there is no drag to end afterwards.
  EXPECT_EQ(t.w->FDrawWindowState & stateBit(stLBtn), 0u);
}

TEST(DispatchModes, MiddleButtonRotatesThenReturns) {
  Window t;
  t.in().profile().mouseMBtnFunc = 1;
  const sSize vp = t.w->geometry().FViewportSize;
  // The turn is measured about the centre of the viewport, so the points are laid out from there:
  // 50 to the right, then 50 below.
  const TPoint c{vp.x / 2, vp.y / 2};
  t.in().FormMouseDown(mbMiddle, ssMiddle, c.x + 50, c.y);
  EXPECT_EQ(t.in().eventProcs(), eventProcsOf(SYSMODE_GRABBER));
  t.in().FormMouseMove(ssMiddle, c.x, c.y + 50);  // a quarter turn
  t.in().FormMouseUp(mbMiddle, ssMiddle, c.x, c.y + 50);
  // Only the size of the turn is checked, not its sign, with a small tolerance for the float
  // angle.
  EXPECT_NEAR(std::fabs(t.w->geometry().FViewDegree), 90.0f, 0.01f);
  EXPECT_EQ(t.in().eventProcs(), eventProcsOf(SYSMODE_PAINT));
  // The temporary tool is announced to the palette once and withdrawn once, so the two calls stay
  // paired.
  EXPECT_EQ(t.palette.log, (std::vector<std::string>{"hook", "unhook"}));
}

TEST(DispatchModes, WheelTable) {
  Window t;
  struct Row {
    TShiftState shift;
    Integer delta;
    bool reverse;
    bool zoomIn;
  };
  // A plain wheel zooms in on -120, and Ctrl turns that round. The reverse switch turns the plain
  // wheel round too, but with Ctrl held +120 zooms in whether the switch is on or off.
  const Row rows[] = {
      {0, -120, false, true},     {0, 120, false, false}, {ssCtrl, -120, false, false},
      {ssCtrl, 120, false, true}, {0, -120, true, false}, {ssCtrl, 120, true, true},
  };
  for (const Row& r : rows) {
    // Each row starts from 100 %, so the comparison below shows the effect of this one notch and
    // not of the rows before it.
    t.w->ChangeZoom(kZoom100, false);
    t.in().profile().WheelZoomReverse = r.reverse;
    EXPECT_TRUE(t.in().FormMouseWheel(r.shift, r.delta, {20, 20}));
    EXPECT_EQ(t.w->geometry().FViewScale > kZoom100, r.zoomIn)
        << r.shift << " " << r.delta << " " << r.reverse;
  }
  // Outside the client area nothing zooms.
  t.w->ChangeZoom(kZoom100, false);
  // x = -5 lies left of the client area, with the same delta that zoomed in above.
  t.in().FormMouseWheel(0, -120, {-5, 20});
  EXPECT_EQ(t.w->geometry().FViewScale, kZoom100);
}

TEST(DispatchModes, F13AndF14RotateReversedWhenMirrored) {
  Window t;
  t.in().profile().RotateStepAngle = 15;
  // 0x7C is F13 and turns by minus one step; 0x7D is F14 and turns back, which brings the angle to
  // 0 again.
  EXPECT_TRUE(t.in().checkSysKeydownAccelarator(0x7C, 0));
  EXPECT_FLOAT_EQ(t.w->geometry().FViewDegree, -15.0f);
  EXPECT_TRUE(t.in().checkSysKeydownAccelarator(0x7D, 0));
  EXPECT_FLOAT_EQ(t.w->geometry().FViewDegree, 0.0f);
  t.w->SetViewFlipHorizontal(true);
  // Under the mirrored view the same key adds the step: from 0 to +15 instead of -15.
  t.in().checkSysKeydownAccelarator(0x7C, 0);
  EXPECT_FLOAT_EQ(t.w->geometry().FViewDegree, 15.0f);
  // A key that is not one of these is reported as not handled, so the caller can pass it on.
  EXPECT_FALSE(t.in().checkSysKeydownAccelarator('Q', 0));
}

TEST(DispatchModes, ZoomShortcutsAndMinimisedWindows) {
  Window t;
  // The command number set in the fake main window decides what happens; the letter K has no
  // meaning of its own here. 1328 zooms in and 1329 zooms out.
  t.main.command = 1328;
  EXPECT_TRUE(t.in().checkKeyboardAccelarator('K', 0));
  EXPECT_GT(t.w->geometry().FViewScale, kZoom100);
  t.main.command = 1329;
  EXPECT_TRUE(t.in().checkKeyboardAccelarator('K', 0));
  // One step out lands exactly on the starting scale, so the two commands undo each other.
  EXPECT_EQ(t.w->geometry().FViewScale, kZoom100);
  t.w->showMinimized();
  t.main.command = 1328;
  EXPECT_FALSE(t.in().checkKeyboardAccelarator('K', 0));
  // Repeats and unknown commands are not the window's.
  t.w->showNormal();
  // Bit 30 is the "key was already down" flag of a Windows key message. The command is still 1328
  // and the window is normal again, so this bit alone causes the refusal.
  EXPECT_FALSE(t.in().checkKeyboardAccelarator('K', 1 << 30));
  t.main.command = 0;
  EXPECT_FALSE(t.in().checkKeyboardAccelarator('K', 0));
}

TEST(QtInputMap, KeysAndShiftBits) {
  // The results are Windows virtual-key codes. Letters map to their capital's character code, and
  // a key without a counterpart gives 0.
  EXPECT_EQ(vkFromQtKey(Qt::Key_F13), 0x7C);
  EXPECT_EQ(vkFromQtKey(Qt::Key_F14), 0x7D);
  EXPECT_EQ(vkFromQtKey(Qt::Key_A), 'A');
  EXPECT_EQ(vkFromQtKey(Qt::Key_Space), 0x20);
  EXPECT_EQ(vkFromQtKey(Qt::Key_Escape), 0x1B);
  EXPECT_EQ(vkFromQtKey(Qt::Key_unknown), 0);
  // Modifiers, held buttons and the two flags are joined into one set of bits. The second case has
  // both flags off and must show neither ssDouble nor ssTouch.
  EXPECT_EQ(shiftFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton, true, true),
            ssShift | ssCtrl | ssLeft | ssDouble | ssTouch);
  EXPECT_EQ(shiftFromQt(Qt::AltModifier, Qt::RightButton | Qt::MiddleButton, false, false),
            ssAlt | ssRight | ssMiddle);
}

}  // namespace
}  // namespace vg
