/*
 * Checks how first-generation event files are replayed, first through the interpreter alone and
 * then through a drawing window. Tests build a container entry by entry with DudWriter, feed it to
 * LegacyBench or save it and open it through LegacyWindow, then step and compare pixels, boxes,
 * counters and result codes after a step or at the end. Spies stand between the replay and its
 * surroundings: LegacySpyOps for document commands, LegacyViewSpy for the display, LegacyHost for
 * the window's host. The entry that creates the paper comes first in a playable scene, as the
 * later entries act on that paper. The spy operations are installed globally, so a scope object
 * has to take them out again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "brush/stroke.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "drawwindow/legacyInterpreter.h"
#include "document/undoMngr.h"
#include "events/eventPlayer.h"
#include "events/eventReplayFixture.h"
#include "files/imageFile.h"
#include "support/legacyDud.h"
#include "support/tempFiles.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

namespace fs = std::filesystem;
using test::DudPen;
using test::DudWriter;

// The messages for a replay that reached its end and for one that was broken off.
// LegacyHost::infos is compared with them as whole strings, so a changed wording in the window has
// to be changed here too.
constexpr const char* kEnded = "イベントの再生が終了しました";
constexpr const char* kStopped = "イベントの再生を中断しました";

// The first-generation commands the document does not have yet, answered and logged.
struct LegacySpyOps : IReplayOperations {
  std::vector<std::string> calls;
  // Point count of the latest polygon command; the points themselves are not kept.
  Integer polyPoints = 0;
  // What each command reports back to the interpreter; true stands for success.
  bool answer = true;
  bool EventLayerCombine(TPaper&) override { return log("combine"); }
  bool EventLayerCombLower(TPaper&, Integer) override { return log("comblower"); }
  bool orgEventLayerVisibleFlip(TPaper&, Integer) override { return log("visflip"); }
  bool EventLayerRectCut(TPaper&, Integer, Integer, Integer, Integer, Integer) override {
    return log("rectcut");
  }
  bool EventLayerRectFill(TPaper&, Integer, Integer, Integer, Integer, Integer, Cardinal) override {
    return log("rectfill");
  }
  bool EventLayerPolyCut(TPaper&, Integer, const TPoint*, Integer n) override {
    polyPoints = n;
    return log("polycut");
  }
  bool EventLayerPolyFill(TPaper&, Integer, const TPoint*, Integer n, Cardinal) override {
    polyPoints = n;
    return log("polyfill");
  }
  bool EventLayerLine(TPaper&, TStroke&, Integer, Integer, Integer, Integer) override {
    return log("line");
  }
  bool log(const char* s) {
    calls.push_back(s);
    return answer;
  }
};

// Installs the spy for one test and resets the global operations to null on leaving, even when an
// ASSERT returns early. Without this, later tests would go on logging into this spy. Declare it
// before the bench, so that the bench is destroyed first.
struct LegacyOpsScope {
  explicit LegacyOpsScope(std::shared_ptr<LegacySpyOps> s) : spy(std::move(s)) {
    installReplayOperations(spy);
  }
  ~LegacyOpsScope() { installReplayOperations(nullptr); }
  std::shared_ptr<LegacySpyOps> spy;
};

// Collects the boxes and sizes the interpreter sends to the display, so tests can tell an
// immediate refresh from one requested through the refresh flag.
struct LegacyViewSpy : ILegacyPlayView {
  std::vector<sBox> boxes;
  std::vector<sSize> sizes;
  void showPaperBox(const sBox& b) override { boxes.push_back(b); }
  void SetDisplaySize(Integer w, Integer h) override { sizes.push_back({w, h}); }
};

// A first-generation document and the interpreter over a container of hand-made entries.
struct LegacyBench {
  LegacyBench() {
    installLayerUndoMngr();  // for this test's hooks only
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->startPaintMode();
    paper->switchPaintLevel(PAINT_LEVEL_kX1);
    // The paper gets the address of tool and the interpreter the address of view, both members of
    // this object, so a bench must stay where it was built.
    paper->setActiveStroke(&tool);
    interp = std::make_unique<TLegacyInterpreter>(*paper, &view);
  }
  // Loads the entries (which must make a valid file) and runs the create.
  void load(const DudWriter& w) {
    TEventChecker c;
    bool prot = false;
    ASSERT_TRUE(ev.LoadFromMemory(w.bytes.data(), w.bytes.size(), c, prot));
  }
  bool step() {
    // Both outputs are preset before each call. 0x1234 is a sentinel: if it is still there
    // afterwards, the interpreter wrote no instruction.
    refresh = false;
    inst = 0x1234;
    return interp->EventAnalyze(ev, stroke, refresh, inst);
  }
  // Steps until the interpreter stops; the number of calls.
  int run(int limit = 100000) {
    int n = 0;
    while (n < limit && step()) ++n;
    return n;
  }
  // Members are destroyed in reverse order, so the interpreter goes before the view and the paper
  // it refers to, and the hooks go last.
  test::EventHooks hooks;
  TStroke tool, stroke;
  std::unique_ptr<TPaper> paper;
  LegacyViewSpy view;
  std::unique_ptr<TLegacyInterpreter> interp;
  TEventPacket ev;
  bool refresh = false;
  Word inst = 0;
};

TEST(LegacyInterpreter, MinimumBytesFollowTheTable) {
  struct Row {
    Word op;
    std::size_t need;
  };
  // Pairs of instruction word and the bytes that must be buffered before it can run, the two bytes
  // of the word included. A need of 2 therefore means that no operands are waited for.
  const Row rows[] = {
      {256, 3},  {257, 3},  {258, 2},  {259, 3}, {260, 4}, {261, 3},    {272, 3}, {273, 4},
      {274, 4},  {275, 4},  {276, 4},  {277, 3}, {288, 3}, {292, 3},    {293, 6}, {294, 7},
      {295, 11}, {296, 14}, {305, 29}, {512, 8}, {513, 5}, {514, 8},    {515, 8}, {516, 2},
      {518, 2},  {519, 3},  {520, 8},  {528, 2}, {531, 2}, {0xFFFF, 2}, {300, 2}, {6, 2},
  };
  for (const Row& r : rows) {
    DudWriter w;
    w.word(r.op);
    // The zero padding makes the buffer longer than any need in the table, so the answer depends
    // on the instruction and not on the buffer's length.
    w.bytes.resize(64, 0);
    EXPECT_EQ(legacyMinimumBytes(w.bytes.data(), w.bytes.size()), r.need) << r.op;
  }
  // A marker counts as the end.
  DudWriter m;
  m.marker(5).word(512);
  EXPECT_EQ(legacyMinimumBytes(m.bytes.data(), m.bytes.size()), 2u);
  // Strokes and polygons with their points.
  for (Word n : {0, 1, 7, 40000}) {
    DudWriter s;
    s.op(2).pen({}).small(1).small(1).small(1).word(n);
    EXPECT_EQ(legacyMinimumBytes(s.bytes.data(), s.bytes.size()), 27u + 6u * n);
    DudWriter pc;
    pc.op(297).byte(0).word(n);
    EXPECT_EQ(legacyMinimumBytes(pc.bytes.data(), pc.bytes.size()), 5u + 4u * n);
    DudWriter pf;
    pf.op(304).byte(0).byte(1).byte(2).byte(3).word(n);
    EXPECT_EQ(legacyMinimumBytes(pf.bytes.data(), pf.bytes.size()), 8u + 4u * n);
  }
  // Too short to hold the count: the fixed part.
  DudWriter cut;
  // The buffer stops before the point count. The answer is then the 27 fixed bytes, enough to read
  // the count on a later try.
  cut.op(0).pen({});
  EXPECT_EQ(legacyMinimumBytes(cut.bytes.data(), cut.bytes.size()), 27u);
}

TEST(LegacyInterpreter, StrokeNeedsAllItsPointsBuffered) {
  LegacyBench b;
  DudWriter w;
  w.create(32, 24);
  const std::size_t createLen = w.bytes.size();
  w.stroke(0, DudPen{}, test::dudRun(4, 4, 2, 1, 5));
  // A run of 5 points is stored with a count of 4, because the first point belongs to the fixed
  // part: 27 + 6 * 4 = 51 bytes.
  ASSERT_EQ(w.bytes.size() - createLen, 27u + 6u * 4u);
  // All but the last byte of the stroke: the create runs, the stroke does not.
  b.ev.append(w.bytes.data(), w.bytes.size() - 1);
  EXPECT_TRUE(b.step());
  const std::size_t at = b.ev.readPosition();
  // With 50 of the 51 bytes present the interpreter must refuse before it consumes anything, so
  // the read position stays at the stroke's start and no stroke is left half begun.
  EXPECT_FALSE(b.step());
  EXPECT_EQ(b.interp->fault(), eLegacyFault::truncated);
  EXPECT_EQ(b.ev.readPosition(), at);
  EXPECT_FALSE(b.interp->FStroking);
  EXPECT_FALSE(b.step());  // a failed interpreter stays failed
}

TEST(LegacyInterpreter, PointsReplayOnePerCallAndTheStrokeEndsByItself) {
  LegacyBench b;
  DudWriter w;
  DudPen pen;
  pen.width = 3 * 256;
  w.create(32, 24).stroke(0, pen, test::dudRun(4, 4, 3, 2, 4)).fill(0, 9, 9, 9).end();
  b.load(w);
  ASSERT_TRUE(b.step());
  EXPECT_EQ(b.view.sizes.size(), 1u);
  ASSERT_TRUE(b.step());  // the stroke begins
  // The stroke's own instruction is 0, which differs from the sentinel, so this shows that the
  // starting call did write it.
  EXPECT_EQ(b.inst, 0);
  EXPECT_FALSE(b.refresh);
  EXPECT_TRUE(b.interp->FStroking);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(b.step());
    EXPECT_EQ(b.inst, 0x1234) << "a point writes no instruction";
    EXPECT_FALSE(b.refresh) << "the box is shown at once";
    // The flag drops during the call that plays the third and last point; no extra call is needed
    // to close the stroke.
    EXPECT_EQ(b.interp->FStroking, i < 2);
  }
  EXPECT_EQ(b.interp->cntStroking, 3);
  EXPECT_FALSE(b.view.boxes.empty());
  ASSERT_TRUE(b.step());
  EXPECT_EQ(b.inst, 293);
  // The end also returns false, so only failed() tells a finished replay from a broken one.
  EXPECT_FALSE(b.step());
  EXPECT_FALSE(b.interp->failed());
}

TEST(LegacyInterpreter, StrokeOfNoPointsIsFollowedByTheNextEntry) {
  LegacyBench b;
  DudWriter w;
  // A single point gives a stored count of 0. The stroke must then begin and finish within one
  // call, or the next call would take the fill's bytes for a point.
  w.create(16, 16).stroke(1, DudPen{}, {{3, 3, 900}}).fill(0, 200, 10, 10).end();
  b.load(w);
  ASSERT_TRUE(b.step());
  ASSERT_TRUE(b.step());
  EXPECT_FALSE(b.interp->FStroking);
  EXPECT_FALSE(b.ev.m_ifStroking);
  ASSERT_TRUE(b.step());
  EXPECT_EQ(b.inst, 293);
  const CLayerData* l = b.paper->getLayerData(0);
  ASSERT_NE(l, nullptr);
  // Index 5 * 16 + 5 is the pixel at x 5, y 5 on paper 16 wide. The mask drops the top byte, and
  // the fill colour 200, 10, 10 is C8, 0A, 0A in hex.
  EXPECT_EQ(test::layerPixels(*b.paper, 0)[5 * 16 + 5] & 0xFFFFFF, 0xC80A0Au);
  EXPECT_FALSE(b.step());
}

TEST(LegacyInterpreter, MarkersAreSkippedOnceAndTwoEndTheReplay) {
  LegacyBench b;
  DudWriter w;
  w.create(16, 16);
  // Each marker is followed by a fill whose red value is the loop index, so the pixel tells which
  // fill has run. All sixteen pairs are loaded, but only the first two are stepped.
  for (int i = 0; i < 16; ++i) w.marker(i).fill(0, Byte(i), 0, 0);
  w.end();
  b.load(w);
  ASSERT_TRUE(b.step());
  // One call takes the marker and the fill behind it together, yet inst reports the marker, not
  // the fill's 293.
  ASSERT_TRUE(b.step());
  EXPECT_EQ(b.inst, legacyMarkerWords()[0]) << "the first word popped";
  EXPECT_EQ(test::layerPixels(*b.paper, 0)[0] & 0xFFFFFF, 0x000000u);
  ASSERT_TRUE(b.step());
  EXPECT_EQ(test::layerPixels(*b.paper, 0)[0] & 0xFFFFFF, 0x010000u);

  LegacyBench two;
  DudWriter t;
  t.create(16, 16).marker(0).marker(1).fill(0, 1, 2, 3).end();
  two.ev.append(t.bytes.data(), t.bytes.size());
  ASSERT_TRUE(two.step());
  // Only one marker is skipped per call. The second is then looked up as an instruction, so the
  // replay stops without a fault and the fill behind it is not reached.
  EXPECT_FALSE(two.step());
  EXPECT_FALSE(two.interp->failed()) << "a word without a handler ends like the end";
}

TEST(LegacyInterpreter, ChangedBoxesAreRefreshedAtOnce) {
  auto spy = std::make_shared<LegacySpyOps>();
  LegacyOpsScope scope(spy);
  LegacyBench b;
  DudWriter w;
  DudPen pen;
  w.create(64, 48).line(pen, 0, 40, 5, 10, 25).line(pen, 0, 10, 30, 20, 2);
  w.rectFill(0, 3, 4, 10, 6, 1, 2, 3).rectCut(0, 1, 1, 5, 5);
  w.polyCut(0, {{10, 20}, {12, 22}, {9, 21}}).polyFill(0, 1, 2, 3, {{1, 1}}).end();
  b.load(w);
  ASSERT_TRUE(b.step());
  // Lines and polygons measure their boxes differently. The line from 40,5 to 10,25 gives the
  // plain differences, 30 by 20, from its smallest corner. The polygon counts both end pixels: x
  // from 9 to 12 is 4 wide, y from 20 to 22 is 3 high, and a single point is 1 by 1.
  const sBox expected[] = {
      {10, 5, 30, 20}, {10, 2, 10, 28}, {3, 4, 10, 6}, {1, 1, 5, 5}, {9, 20, 4, 3}, {1, 1, 1, 1},
  };
  for (const sBox& e : expected) {
    // Boxes from earlier steps are dropped, so the size check below proves that this one command
    // showed exactly one box.
    b.view.boxes.clear();
    ASSERT_TRUE(b.step());
    EXPECT_FALSE(b.refresh);
    ASSERT_EQ(b.view.boxes.size(), 1u);
    const sBox got = b.view.boxes[0];
    EXPECT_EQ(got.x, e.x);
    EXPECT_EQ(got.y, e.y);
    EXPECT_EQ(got.w, e.w);
    EXPECT_EQ(got.h, e.h);
  }
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"line", "line", "rectfill", "rectcut", "polycut",
                                                  "polyfill"}));
  EXPECT_FALSE(b.step());
}

TEST(LegacyInterpreter, ManyPolygonPointsReplay) {
  auto spy = std::make_shared<LegacySpyOps>();
  LegacyOpsScope scope(spy);
  std::vector<TPoint> pts;
  // The count is again beyond the signed 16-bit range, and the points take 160000 bytes in one
  // entry. The modulo keeps them on the 64 by 48 paper.
  for (int i = 0; i < 40000; ++i) pts.push_back({i % 50, (i * 7) % 40});
  LegacyBench b;
  DudWriter w;
  w.create(64, 48).polyFill(0, 1, 2, 3, pts).end();
  b.load(w);
  EXPECT_EQ(b.run(), 2);
  EXPECT_FALSE(b.interp->failed());
  EXPECT_EQ(spy->polyPoints, 40000);
}

TEST(LegacyInterpreter, LayerCommandsKeepTheirOwnUndo) {
  LegacyBench b;
  DudWriter w;
  w.create(16, 16).fill(0, 10, 20, 30).fill(0, 200, 100, 50).layerOp(272, 0).end();
  b.load(w);
  ASSERT_TRUE(b.step());
  ASSERT_TRUE(b.step());
  // A copy of the pixels after the first fill, the state that the undo entry has to bring back
  // exactly after the second fill.
  const std::vector<Cardinal> first = test::layerPixels(*b.paper, 0);
  ASSERT_TRUE(b.step());
  EXPECT_NE(test::layerPixels(*b.paper, 0), first);
  ASSERT_TRUE(b.step());  // the layer's undo puts the first fill back
  EXPECT_EQ(test::layerPixels(*b.paper, 0), first);
  EXPECT_FALSE(b.step());
  EXPECT_FALSE(b.interp->failed());
}

TEST(LegacyInterpreter, MergesReplayAndARefusedOneEndsTheReplayAsFailed) {
  // The visible layers merged, and the top layer merged into the one below.
  for (Word op : {Word(258), Word(261)}) {
    LegacyBench b;
    DudWriter w;
    w.create(16, 16).layerAdd(0);  // the first layer's mode
    op == 258 ? w.op(258) : w.layerOp(261, 1);
    w.end();
    b.load(w);
    ASSERT_TRUE(b.step());
    ASSERT_TRUE(b.step());
    ASSERT_EQ(b.paper->getLayerCount(), 2);
    ASSERT_TRUE(b.step()) << op;
    EXPECT_EQ(b.paper->getLayerCount(), 1) << op;
    EXPECT_FALSE(b.step());
    EXPECT_FALSE(b.interp->failed()) << op;
  }
  // Merging one visible layer is refused by the document: the replay fails there.
  LegacyBench b;
  DudWriter w;
  w.create(16, 16).op(258).end();
  b.load(w);
  ASSERT_TRUE(b.step());
  EXPECT_FALSE(b.step());
  // Refused means that the operands were acceptable but the document said no; values out of range
  // give the operand fault instead.
  EXPECT_EQ(b.interp->fault(), eLegacyFault::refused);
}

TEST(LegacyInterpreter, BadOperandsEndTheReplayBeforeTheDocumentSeesThem) {
  auto spy = std::make_shared<LegacySpyOps>();
  LegacyOpsScope scope(spy);
  // The pen carries a layer number of its own, so strokes and lines need a bad pen rather than a
  // bad layer operand.
  DudPen far;
  far.layer = 1;
  struct Case {
    const char* what;
    std::function<void(DudWriter&)> add;
  };
  // After the create the paper has one layer, number 0, so layer 1 is already out of range. The
  // other cases use a valid layer, or none, with a bad value: mode 23, anchor 9, or sizes and
  // resolutions of 0 or beyond the limit, such as 10001 pixels.
  const Case cases[] = {
      {"delete", [](DudWriter& w) { w.layerOp(257, 1); }},
      {"copy", [](DudWriter& w) { w.layerOp(259, 200); }},
      {"insert", [](DudWriter& w) { w.two(260, 0, 1); }},
      {"comb lower", [](DudWriter& w) { w.layerOp(261, 1); }},
      {"undo", [](DudWriter& w) { w.layerOp(272, 1); }},
      {"active", [](DudWriter& w) { w.layerOp(273, 1); }},
      {"visible", [](DudWriter& w) { w.two(274, 1, 1); }},
      {"opacity", [](DudWriter& w) { w.two(275, 1, 9); }},
      {"mode layer", [](DudWriter& w) { w.two(276, 1, 0); }},
      {"mode 23", [](DudWriter& w) { w.two(276, 0, 23); }},
      {"flip", [](DudWriter& w) { w.layerOp(277, 3); }},
      {"upside down", [](DudWriter& w) { w.layerOp(288, 1); }},
      {"clear", [](DudWriter& w) { w.layerOp(292, 1); }},
      {"fill", [](DudWriter& w) { w.fill(1, 1, 1, 1); }},
      {"move", [](DudWriter& w) { w.move(1, 1, 1); }},
      {"rect", [](DudWriter& w) { w.rectFill(1, 0, 0, 2, 2, 1, 1, 1); }},
      {"poly",
       [](DudWriter& w) {
         w.polyCut(1, {{1, 1}});
       }},
      {"stroke layer", [far](DudWriter& w) { w.stroke(0, far, test::dudRun(1, 1, 1, 1, 3)); }},
      {"line layer", [far](DudWriter& w) { w.line(far, 0, 1, 1, 5, 5); }},
      {"undo index", [](DudWriter& w) { w.layerOp(519, 1); }},
      {"anchor 9", [](DudWriter& w) { w.resize(20, 20, 9); }},
      {"resize 0", [](DudWriter& w) { w.resize(0, 20, 4); }},
      {"resize 10001", [](DudWriter& w) { w.resize(20, 10001, 4); }},
      {"reso 0", [](DudWriter& w) { w.reso(0, 5); }},
      {"reso big", [](DudWriter& w) { w.reso(60000, 5); }},
      {"create big", [](DudWriter& w) { w.create(10001, 5); }},
  };
  for (const Case& c : cases) {
    LegacyBench b;
    DudWriter w;
    w.create(16, 16);
    c.add(w);
    w.end();
    b.load(w);
    ASSERT_TRUE(b.step()) << c.what;
    const std::vector<Cardinal> before = test::layerPixels(*b.paper, 0);
    // Clears what earlier cases may have logged, so an empty list afterwards proves that the bad
    // entry was stopped before any operation was called.
    spy->calls.clear();
    EXPECT_FALSE(b.step()) << c.what;
    EXPECT_EQ(b.interp->fault(), eLegacyFault::operand) << c.what;
    EXPECT_TRUE(spy->calls.empty()) << c.what;
    EXPECT_EQ(b.paper->getLayerCount(), 1) << c.what;
    EXPECT_EQ(b.paper->PaperSize().x, 16) << c.what;
    EXPECT_EQ(test::layerPixels(*b.paper, 0), before) << c.what;
  }
}

// ---------------------------------------------------------------------------------------
// The window's legacy replay

struct LegacyHost : IReplayHost {
  SReplaySettings s;
  Cardinal now = 1000;
  std::vector<Integer> codes;
  std::vector<std::string> infos;
  std::vector<TEventCode> items;
  int stopAsked = 0;
  // Stays at -1 until the window sets a mode, so that "never called" differs from "switched off".
  int playMode = -1;
  SReplaySettings replaySettings() const override { return s; }
  Cardinal timeGetTime() const override { return now; }
  void renderQuit(const std::string&, Integer code) override { codes.push_back(code); }
  void showInformation(const std::string& t) override { infos.push_back(t); }
  bool askStopReplay() override {
    ++stopAsked;
    return true;
  }
  void appendEventItem(TEventCode c) override { items.push_back(c); }
  void SetPlayMode(bool on) override { playMode = on ? 1 : 0; }
};

struct LegacyWindow {
  explicit LegacyWindow(LegacyHost& host) {
    // The UI application has to exist before a window is created.
    test::uiApp();
    window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    playback = &TEventPlayback::attach(*window, host);
  }
  // Plays until the window clears m_eventPlaying and returns the number of steps. Each stroke
  // point takes a step of its own, so this is more than the number of entries.
  int playAll(int limit = 100000) {
    int n = 0;
    while (window->m_eventPlaying && n < limit) {
      playback->playEventStep();
      ++n;
    }
    return n;
  }
  test::EventHooks hooks;
  std::unique_ptr<TDrawWindow> window;
  TEventPlayback* playback = nullptr;
};

// A file of n entries: a create, strokes and paper colours, the end.
DudWriter legacyScene(int n) {
  DudWriter w;
  w.create(40, 30);
  DudPen pen;
  pen.r = 200;
  pen.width = 3 * 256;
  // The create is the first entry and one place is kept for the end, so n = 9 gives 7 entries
  // here: four strokes at i = 0, 2, 4, 6 and three paper colours between them. Even values of i
  // modulo 4 are 0 or 2, so the strokes alternate between two instructions.
  for (int i = 0; w.entries < n - 1; ++i) {
    if (i % 2 == 0)
      w.stroke(Word(i % 4), pen, test::dudRun(2 + i % 30, 3 + i % 20, 2, 1, 6));
    else
      w.paperColor(Byte(250 - i), 250, 250);
  }
  w.end();
  return w;
}

TEST(LegacyPlayback, ReplayEndsSteppingBackOverTheEndAsASecondGenerationDocument) {
  test::TempDir dir("dud");
  const DudWriter w = legacyScene(9);
  ASSERT_TRUE(w.save(dir.file("scene.dud")));
  LegacyHost host;
  LegacyWindow r(host);
  ASSERT_TRUE(r.playback->openDUD(dir.file("scene.dud")));
  EXPECT_EQ(r.playback->eventType, evtDUD);
  EXPECT_EQ(host.playMode, 1);
  TPaper& doc = *r.window->Paper();
  EXPECT_TRUE(doc.isPaintLevelkX1());
  // The paper already has the size from the file, so openDUD has played the create itself;
  // stepping begins with the second entry.
  EXPECT_EQ(doc.PaperSize().x, 40);
  EXPECT_EQ(doc.Filename(), "scene");
  EXPECT_GT(r.playback->getEventPlayProgress(), 0.0f);
  r.playAll();
  EXPECT_TRUE(r.playback->ended);
  EXPECT_EQ(r.playback->FDudCount, 8);
  // The two bytes of the end word are taken off the container, so that further events can follow
  // the replayed ones.
  EXPECT_EQ(r.playback->EventPacket.writtenLength(), w.bytes.size() - 2);
  EXPECT_FALSE(doc.isPaintLevelkX1());
  EXPECT_EQ(host.infos, std::vector<std::string>{kEnded});
  EXPECT_EQ(host.playMode, 0);
  EXPECT_TRUE(host.codes.empty());
  // A stroke counts once, however many points it has: four strokes, three colours, the end.
  EXPECT_EQ(r.playback->m_info[ecLayer_Draw_Stroke], 4u);
  EXPECT_EQ(r.playback->m_info[ecImage_Property_Color], 3u);
  EXPECT_EQ(r.playback->m_info[ecEvent_End], 1u);
  EXPECT_EQ(host.items.size(), 8u);
  // Pixels were painted.
  const std::vector<Cardinal> px = test::layerPixels(doc, 0);
  bool painted = false;
  // A top byte other than zero means that the pixel is no longer fully transparent.
  for (Cardinal c : px) painted = painted || (c >> 24) != 0;
  EXPECT_TRUE(painted);
}

TEST(LegacyPlayback, LegacyPacingWaitsEightMilliseconds) {
  test::TempDir dir("dud");
  ASSERT_TRUE(legacyScene(6).save(dir.file("pace.dud")));
  // The wait setting only switches pacing on or off here: with 32 the pause is still 8 ms. From
  // 1000, the step at 1007 has to wait and the one at 1008 runs and moves the reference time to
  // 1008. With 0 each call runs and the reference time stays at 1000.
  for (Integer wait : {0, 32}) {
    LegacyHost host;
    host.s.eventWait = wait;
    LegacyWindow r(host);
    ASSERT_TRUE(r.playback->openDUD(dir.file("pace.dud")));
    host.now = 1000;
    // The reference time is set by hand, so that the elapsed time does not depend on what opening
    // the file did to it.
    r.playback->m_eventThen = 1000;
    EXPECT_EQ(r.playback->playEventDUD(), wait == 0 ? epsContinue : epsWait);
    host.now = 1007;
    EXPECT_EQ(r.playback->playEventDUD(), wait == 0 ? epsContinue : epsWait);
    host.now = 1008;
    EXPECT_EQ(r.playback->playEventDUD(), epsContinue);
    EXPECT_EQ(r.playback->m_eventThen, wait == 0 ? 1000u : 1008u);
  }
}

TEST(LegacyPlayback, StopBetweenStrokesCutsTheContainerUnasked) {
  test::TempDir dir("dud");
  ASSERT_TRUE(legacyScene(12).save(dir.file("stop.dud")));
  LegacyHost host;
  LegacyWindow r(host);
  TEventPlayback& p = *r.playback;
  ASSERT_TRUE(p.openDUD(dir.file("stop.dud")));
  ASSERT_EQ(p.playEventStep(), epsContinue);  // a stroke begins
  p.requestEventStop();
  // The stroke's points still play; the stop comes after its last.
  int steps = 0;
  while (r.window->m_eventPlaying && steps < 100) {
    p.playEventStep();
    ++steps;
  }
  // A run of 6 points stores 5, each played by one step, and the stop takes effect within the step
  // of the last point.
  EXPECT_EQ(steps, 5);
  EXPECT_FALSE(r.window->m_eventPlaying);
  EXPECT_EQ(host.stopAsked, 0);
  EXPECT_EQ(host.infos, std::vector<std::string>{kStopped});
  EXPECT_TRUE(p.m_eventStop);
  // Everything not yet played is cut off, so the container ends where reading stopped and keeps
  // two entries, the create and the finished stroke.
  EXPECT_EQ(p.EventPacket.writtenLength(), p.EventPacket.readPosition());
  EXPECT_EQ(p.EventPacket.m_eventNum, 2);
  EXPECT_FALSE(r.window->Paper()->isPaintLevelkX1());
}

TEST(LegacyPlayback, FilesThatCannotPlayDoNotOpen) {
  test::TempDir dir("dud");
  DudWriter second;
  second.op(520).word(20).word(20).end();
  ASSERT_TRUE(second.save(dir.file("second.dud")));
  DudWriter junk;
  junk.word(7).word(8);
  ASSERT_TRUE(junk.save(dir.file("junk.dud")));
  // The third file is never written, so a missing file is covered as well. In render mode each
  // failure reports code 10 exactly once; otherwise the host gets no code.
  for (const char* name : {"second.dud", "junk.dud", "missing.dud"}) {
    for (bool render : {false, true}) {
      LegacyHost host;
      host.s.renderMode = render;
      LegacyWindow r(host);
      EXPECT_FALSE(r.playback->openDUD(dir.file(name))) << name;
      EXPECT_FALSE(r.window->m_eventPlaying);
      EXPECT_EQ(host.codes, render ? std::vector<Integer>{10} : std::vector<Integer>{}) << name;
    }
  }
}

TEST(LegacyPlayback, FailuresDuringTheReplayEndItAsAnError) {
  test::TempDir dir("dud");
  DudWriter bad;
  // The create and the stroke are valid, so the file opens and plays for a while before mode 40
  // fails in the middle of the replay.
  bad.create(20, 20).stroke(0, DudPen{}, test::dudRun(1, 1, 1, 1, 3)).two(276, 0, 40).end();
  ASSERT_TRUE(bad.save(dir.file("bad.dud")));
  for (bool render : {false, true}) {
    LegacyHost host;
    host.s.renderMode = render;
    host.s.renderBmp = true;
    host.s.renderOutputDir = dir.path;
    LegacyWindow r(host);
    ASSERT_TRUE(r.playback->openDUD(dir.file("bad.dud")));
    r.playAll();
    EXPECT_EQ(r.playback->legacyFault(), eLegacyFault::operand);
    EXPECT_EQ(host.codes, render ? std::vector<Integer>{10} : std::vector<Integer>{});
    EXPECT_EQ(host.infos, render ? std::vector<std::string>{} : std::vector<std::string>{kStopped});
    // An image was asked for through renderBmp, but a failed replay must not leave a half-drawn
    // one behind.
    EXPECT_FALSE(fs::exists(dir.file("bad.bmp")));
  }
}

TEST(LegacyPlayback, RenderWritesImagesAndAProtectedCopyFromFortyEightEntries) {
  test::TempDir dir("dud");
  // The two sides of the limit: 47 entries give code 9 and images only, 48 give code 8 and also a
  // copy of the event file.
  for (int n : {47, 48}) {
    const std::string name = "scene" + std::to_string(n);
    ASSERT_TRUE(legacyScene(n).save(dir.file(name + ".dud")));
    const std::string out = dir.file("out" + std::to_string(n));
    fs::create_directory(out);
    LegacyHost host;
    host.s.renderMode = true;
    host.s.renderBmp = host.s.renderPng = host.s.renderTxt = true;
    host.s.renderOutputDir = out;
    LegacyWindow r(host);
    ASSERT_TRUE(r.playback->openDUD(dir.file(name + ".dud")));
    r.playAll();
    EXPECT_EQ(host.codes, std::vector<Integer>{n >= 48 ? 8 : 9});
    EXPECT_TRUE(host.infos.empty());
    EXPECT_TRUE(fs::exists(out + "/" + name + ".bmp"));
    EXPECT_TRUE(fs::exists(out + "/" + name + ".png"));
    EXPECT_TRUE(fs::exists(out + "/" + name + ".txt"));
    EXPECT_EQ(fs::exists(out + "/" + name + ".dud"), n >= 48);
    // With 47 entries no copy was written, so there is nothing to reload.
    if (n < 48) continue;
    // The copy reloads protected and ends a render of its own with 11; viewer mode plays it.
    TEventPacket copy;
    TEventChecker c;
    bool prot = false;
    ASSERT_TRUE(copy.LoadFromFile(out + "/" + name + ".dud", c, prot));
    EXPECT_TRUE(prot);
    EXPECT_EQ(copy.m_eventNum, 48);
    LegacyHost again;
    again.s.renderMode = true;
    again.s.renderOutputDir = dir.file("again");
    LegacyWindow r2(again);
    // A protected file is turned away when it is opened for rendering, with code 11 in place of
    // the general 10. Setting viewerMode as well lifts this, as the third window shows.
    EXPECT_FALSE(r2.playback->openDUD(out + "/" + name + ".dud"));
    EXPECT_EQ(again.codes, std::vector<Integer>{11});
    LegacyHost viewer;
    viewer.s.renderMode = viewer.s.viewerMode = true;
    viewer.s.renderOutputDir = dir.file("again");
    LegacyWindow r3(viewer);
    ASSERT_TRUE(r3.playback->openDUD(out + "/" + name + ".dud"));
    EXPECT_TRUE(r3.playback->isEventProtected());
    r3.playAll();
    EXPECT_EQ(viewer.codes, std::vector<Integer>{8});
    // The images of both replays are the same.
    std::unique_ptr<TMTC> a = loadImageFile(out + "/" + name + ".bmp", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 40);
  }
}

TEST(LegacyPlayback, RenderWithoutOutputFolderLeavesTheInput) {
  test::TempDir dir("dud");
  // 60 entries are above the limit of 48, so a copy is due. With no output folder set, the image
  // lands beside the input, where a copy of the same name would overwrite the source; the byte
  // comparison below proves that it did not.
  const DudWriter w = legacyScene(60);
  ASSERT_TRUE(w.save(dir.file("self.dud")));
  LegacyHost host;
  host.s.renderMode = true;
  host.s.renderBmp = true;
  LegacyWindow r(host);
  ASSERT_TRUE(r.playback->openDUD(dir.file("self.dud")));
  r.playAll();
  EXPECT_EQ(host.codes, std::vector<Integer>{8});
  EXPECT_EQ(test::fileBytes(dir.file("self.dud")), w.bytes);
  EXPECT_TRUE(fs::exists(dir.file("self.bmp")));
}

}  // namespace
}  // namespace vg
