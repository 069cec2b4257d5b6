// Strokes of the version-4 engine through the document at paint level kX4: the layer ends up as
// the engine draws on a copy of it, one undo record restores it, the flow channel of a pencil
// is composed and cleared, the update boxes follow the edit mode, damaged input changes
// nothing, and a radius past the nib-map limit warns once and draws the smaller dabs.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/channel.h"
#include "core/dabCoverage.h"
#include "core/penPixel.h"
#include "document/paper.h"
#include "paperFixture.h"
#include "support/hooks.h"
#include "support/penOwner.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

class LogRecorder final : public IPaperRecorder {
 public:
  static inline LogRecorder* last = nullptr;
  explicit LogRecorder(TPaper&) { last = this; }
  ~LogRecorder() override {
    if (last == this) last = nullptr;
  }
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  bool isRecording() const override { return true; }
  Integer undoCount() const override { return undoN; }
  Integer redoCount() const override { return redoN; }
  bool undoEvent() override { return undoN > 0 && (--undoN, ++redoN, true); }
  bool redoEvent() override { return redoN > 0 && (--redoN, ++undoN, true); }
  void pushEventStrokeBegin(Single x, Single y, Single) override {
    log.push_back("begin " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  void pushEventStrokeAdd(Single, Single, Single) override { log.push_back("add"); }
  void pushEventStrokeEnd() override {
    log.push_back("end");
    ++undoN;
  }
  Integer undoN = 0, redoN = 0;
  std::vector<std::string> log;
};

using Owner = test::PenOwner;

enum PenKind { pkStandard, pkPencil, pkEraser, pkWaterColour, pkBlur };

void setPen(CPenRender& pen, PenKind kind, Single radius, bool antiOff = false) {
  SPenParam p;
  initPenParam(p, radius);
  pen.changePenParam(p);
  SPenAttr a;
  clearPenAttr(a);
  a.antiOff = antiOff ? 1 : 0;
  pen.changePenAttr(a);
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = GMAP_CIRCLE;
  pen.changeGradeParam(g);
  constexpr ePenRenderMode kModes[] = {PRMODE_Std, PRMODE_Std, PRMODE_Erase, PRMODE_WC,
                                       PRMODE_Blur};
  pen.changeMode(kModes[kind], PSMODE_Std, 0, kind == pkPencil ? kRenderTypeFlowAlpha : 0);
  SPenRenderAttr r;
  pen.getRenderAttr(r);
  setPenRenderEffect(r, 0, 60);
  setPenRenderEffect(r, 1, 40);
  pen.changeRenderParam(r, 1);
}

struct Kx4Doc {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<LogRecorder>(p);
    };
  }};
  test::WarningCapture warnings;
  test::TestSettings settings;
  Owner owner;
  std::unique_ptr<TPaper> paper;

  explicit Kx4Doc(Integer w = 96, Integer h = 80) {
    paper = std::make_unique<TPaper>(&owner, 64, 64, nullptr, 0, &settings);
    EXPECT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("doc", paper->FlowImage(), w, h, 72, false, false);
    EXPECT_TRUE(paper->switchPaintLevel(PAINT_LEVEL_kX4));
    // A picture to paint over, so that blur and water colour have something to move.
    CBlockVMTC* img = paper->getLayer(0)->Image();
    for (Integer y = 0; y < img->Height(); ++y)
      for (Integer x = 0; x < img->Width(); ++x)
        img->setPixel(x, y,
                      0xFF000000u | Cardinal((x * 7) & 0xFF) << 16 | Cardinal((y * 5) & 0xFF) << 8 |
                          Cardinal((x + y) & 0xFF));
    paper->getLayer(0)->updateMipmapCaches(false);
    paper->SetFlow(paper->FlowImage(), 0, true);
    owner.stroke.m_drawLayer = 0;
    owner.stroke.m_drawColor = 0xFF2040C0u;
    SStrokeParam sp;
    initStrokeParam(sp);
    sp.enbPrsRadius = 1;
    engine().setParam(sp);
  }
  CStrokeMngr& engine() { return *paper->strokeEngine4(); }
  CLayerData* layer() { return paper->getLayer(0); }
  LogRecorder& rec() { return *LogRecorder::last; }
  void draw(const std::vector<SStrokeData>& pts, bool undo, sBox& box) {
    paper->eventStrokeBegin4(paper->FlowImage(), &owner.stroke, pts[0].x, pts[0].y, pts[0].p, undo);
    for (std::size_t i = 1; i < pts.size(); ++i)
      paper->eventStrokeAdd4(paper->FlowImage(), &owner.stroke, pts[i].x, pts[i].y, pts[i].p, undo);
    paper->eventStrokeEnd4(paper->FlowImage(), &owner.stroke, box, undo);
  }
};

std::vector<SStrokeData> wave(Single x0, Single y0, int n = 24) {
  std::vector<SStrokeData> v;
  for (int i = 0; i < n; ++i)
    v.push_back({x0 + Single(i) * 2.5f, y0 + Single((i * 7) % 9), 0.3f + Single(i % 6) * 0.1f});
  return v;
}

using test::pixels;

// Every pen kind: the stroke lands inside the reported box, the channel is clear afterwards,
// one stroke record undoes and redoes it exactly, and the events came in order.
TEST(PaperOlderStroke, Kx4StrokeLandsInTheBoxAndUndoes) {
  for (const PenKind kind : {pkStandard, pkPencil, pkEraser, pkWaterColour, pkBlur}) {
    SCOPED_TRACE(int(kind));
    Kx4Doc d;
    setPen(d.owner.pen, kind, 4);
    const auto before = pixels(d.layer()->Image());
    sBox box;
    d.draw(wave(10, 20), true, box);
    const auto after = pixels(d.layer()->Image());
    ASSERT_NE(after, before);
    EXPECT_FALSE(d.paper->UseFlowImage());
    for (Integer y = 0; y < 80; ++y)
      for (Integer x = 0; x < 96; ++x)
        if (after[y * 96 + x] != before[y * 96 + x]) {
          ASSERT_TRUE(x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h)
              << x << "," << y;
        }
    TChannel* ch = d.paper->FlowImage()->getMask(0);
    for (Integer y = 0; y < ch->Height(); ++y)
      for (Integer x = 0; x < ch->Width(); ++x) ASSERT_EQ(*ch->at(x, y), 0) << x << "," << y;
    ASSERT_EQ(d.rec().log.size(), 25u);
    EXPECT_EQ(d.rec().log.front(), "begin 10,20");
    EXPECT_EQ(d.rec().log.back(), "end");
    CUndoMngrEx* um = d.paper->getUndoMngr();
    ASSERT_EQ(um->getUndoCnt(), 1);
    EXPECT_EQ(um->getTopUndo()->cmdName, udcnImageStroke);
    Integer idx = 0;
    TRect r{};
    udUpdateType ut = 0;
    ASSERT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_EQ(pixels(d.layer()->Image()), before);
    ASSERT_TRUE(d.paper->eventLayerRedo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_EQ(pixels(d.layer()->Image()), after);
    EXPECT_EQ(d.warnings.count(), 0);
  }
}

// The document adds nothing of its own: a standard stroke equals the engine's walk over a copy
// of the layer image, and a pencil stroke equals the engine's coverage composed once over it,
// on a layer shifted from the paper (points move by the view position).
TEST(PaperOlderStroke, Kx4StrokeEqualsTheEngineOnTheLayer) {
  for (const PenKind kind : {pkStandard, pkPencil}) {
    SCOPED_TRACE(int(kind));
    Kx4Doc d;
    const TPoint vp{6, 4};
    d.layer()->setViewPos(vp);
    d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
    setPen(d.owner.pen, kind, 3.5f);
    d.owner.stroke.setOpaque(0.75f);
    const CBlockVMTC* src = d.layer()->Image();
    TMTC expect(src->Width(), src->Height());
    for (Integer y = 0; y < src->Height(); ++y)
      for (Integer x = 0; x < src->Width(); ++x)
        expect.seekPixel(x, y)->setWord(src->getColor(x, y));
    const auto pts = wave(12, 18);

    // The engine alone, in layer coordinates, with a pen and stroke set up alike.
    TStroke stroke;
    stroke.m_drawColor = d.owner.stroke.m_drawColor;
    stroke.setOpaque(0.75f);
    CPenRender pen(&stroke, false);
    setPen(pen, kind, 3.5f);
    CStrokeMngr mngr(&stroke, &pen);
    SStrokeParam sp;
    d.engine().getParam(sp);
    mngr.setParam(sp);
    TChannel ch(expect.Width(), expect.Height());
    TPenSurface surface;
    preparePixelSetters(surface, false, true, emLayerImage);
    {
      const PenSurfaceScope scope(surface);
      auto at = [&](const SStrokeData& s) {
        return SStrokeData{s.x + Single(vp.x), s.y + Single(vp.y), s.p};
      };
      mngr.reset(0, &expect, &ch, src, &stroke);
      mngr.start(at(pts[0]), getModeFillColor(LM_STD));
      for (std::size_t i = 1; i < pts.size(); ++i) {
        mngr.add(at(pts[i]));
        mngr.stroker();
      }
      if (kind == pkPencil) {
        TPoint pos{0, 0};
        sBox all{0, 0, expect.Width(), expect.Height()};
        ASSERT_TRUE(fillCoverageBox(&expect, &ch, &pos, &all, stroke.m_drawColor,
                                    stroke.OpaqueDWORD(), false, false));
      }
    }
    sBox box;
    d.draw(pts, false, box);
    for (Integer y = 0; y < expect.Height(); ++y)
      for (Integer x = 0; x < expect.Width(); ++x)
        ASSERT_EQ(d.layer()->Image()->getColor(x, y), expect.getColor(x, y)) << x << "," << y;
    sBox all;
    mngr.getUpdateAllBox(all);
    EXPECT_EQ(box.x, all.x - vp.x);
    EXPECT_EQ(box.y, all.y - vp.y);
    EXPECT_EQ(box.w, all.w);
    // Unrecorded: no event, no record.
    EXPECT_TRUE(d.rec().log.empty());
    EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 0);
  }
}

// Which level paints into the flow channel, and the last segment's box in each edit mode.
TEST(PaperOlderStroke, AlphaPaintAndLastBoxByLevel) {
  Kx4Doc d;
  setPen(d.owner.pen, pkPencil, 3);
  d.paper->eventStrokeBegin4(d.paper->FlowImage(), &d.owner.stroke, 10, 10, 1, false);
  EXPECT_TRUE(d.paper->isUsingAlphaPaint(&d.owner.stroke));
  setPen(d.owner.pen, pkStandard, 3);
  EXPECT_FALSE(d.paper->isUsingAlphaPaint(&d.owner.stroke));
  setPen(d.owner.pen, pkPencil, 3);
  d.paper->eventStrokeAdd4(d.paper->FlowImage(), &d.owner.stroke, 30, 14, 1, false);
  sBox engineBox, last;
  d.engine().getUpdateBox(engineBox);
  d.paper->getLastUpdateBox(&d.owner.stroke, last);
  EXPECT_EQ(last.x, engineBox.x);
  EXPECT_GE(last.w, 20);
  sBox end;
  d.paper->eventStrokeEnd4(d.paper->FlowImage(), &d.owner.stroke, end, false);
  // kX1: an empty box; the pencil's and the flow blur's strokes use the channel, others not.
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX1));
  d.paper->getLastUpdateBox(&d.owner.stroke, last);
  EXPECT_EQ(last.w, 0);
  EXPECT_TRUE(d.paper->isUsingAlphaPaint(&d.owner.stroke));
  d.owner.stroke.SetDrawMode(DM_AIRBRUSH);
  EXPECT_FALSE(d.paper->isUsingAlphaPaint(&d.owner.stroke));
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX2));
  d.owner.stroke.SetDrawMode(DM_BLUR2);
  EXPECT_TRUE(d.paper->isUsingAlphaPaint(&d.owner.stroke));
}

// Moves and ends without a begun stroke, and points far off the paper, change nothing.
TEST(PaperOlderStroke, DamagedInputChangesNothing) {
  Kx4Doc d;
  setPen(d.owner.pen, pkStandard, 4);
  const auto before = pixels(d.layer()->Image());
  d.paper->eventStrokeAdd4(d.paper->FlowImage(), &d.owner.stroke, 10, 10, 1, true);
  sBox box{1, 2, 3, 4};
  d.paper->eventStrokeEnd4(d.paper->FlowImage(), &d.owner.stroke, box, true);
  EXPECT_EQ(box.w, 0);
  EXPECT_TRUE(d.rec().log.empty());
  d.draw({{10, 10, 1}, {1.0e9f, 0, 1}, {-1.0e9f, 5, 1}}, false, box);
  EXPECT_EQ(pixels(d.layer()->Image()), before);
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 0);
}

// A radius growing past the nib-map limit: the smaller dabs land, one warning, no exception.
TEST(PaperOlderStroke, RadiusPastTheLimitWarnsOnceAndDrawsTheRest) {
  Kx4Doc d(120, 120);
  setPen(d.owner.pen, pkStandard, 600);
  SPenParam p;
  d.owner.pen.getPenParam(p);
  p.radiusMin = 10;  // 6 px at no pressure
  d.owner.pen.changePenParam(p);
  SStrokeParam sp;
  d.engine().getParam(sp);
  sp.everyFreqR = 1000;  // a dab at every step
  d.engine().setParam(sp);
  const auto before = pixels(d.layer()->Image());
  std::vector<SStrokeData> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({20.0f + Single(i) * 4, 60, Single(i) / 20});
  sBox box;
  EXPECT_NO_THROW(d.draw(pts, true, box));
  EXPECT_NE(pixels(d.layer()->Image()), before);
  EXPECT_EQ(d.warnings.count(), 1);
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
}

// ---- The classic generations ----

struct Kx2Doc : Kx4Doc {
  explicit Kx2Doc(TDrawMode mode, ePaintLevel level = PAINT_LEVEL_kX2) {
    EXPECT_TRUE(paper->switchPaintLevel(level));
    owner.stroke.initPenSetting(mode);
    owner.stroke.SetDrawMode(mode);
    owner.stroke.SetPenWidth(5);
    owner.stroke.m_drawColor = 0xFF2040C0u;
  }
  void draw2(const std::vector<SStrokeData>& pts, bool undo, sBox& box) {
    TFlowImage* flow = paper->FlowImage();
    if (paper->getActPaintLevel() == PAINT_LEVEL_kX1)
      paper->EventStrokeBegin(flow, &owner.stroke, pts[0].x, pts[0].y, pts[0].p, undo);
    else
      paper->eventStrokeBegin2(flow, &owner.stroke, pts[0].x, pts[0].y, pts[0].p, undo);
    for (std::size_t i = 1; i < pts.size(); ++i) {
      if (paper->getActPaintLevel() == PAINT_LEVEL_kX1)
        paper->EventStrokeAdd(flow, &owner.stroke, pts[i].x, pts[i].y, pts[i].p, 0, undo, nullptr);
      else
        paper->EventStrokeAdd2(flow, &owner.stroke, pts[i].x, pts[i].y, pts[i].p, undo, nullptr);
    }
    paper->EventStrokeEnd(flow, &owner.stroke, box, undo);
  }
};

// Every draw mode at kX2 (and the first generation's line): the stroke lands inside the box,
// one record undoes it exactly, the pencil's and the flow blur's channel is clear afterwards.
TEST(PaperClassicStroke, EveryModeLandsInTheBoxAndUndoes) {
  for (const TDrawMode mode : {DM_PEN, DM_WC, DM_BLUR, DM_ERASE, DM_BLUR2, DM_AIRBRUSH, DM_RUBPEN,
                               DM_DARKEN, DM_LIGHTEN}) {
    SCOPED_TRACE(int(mode));
    Kx2Doc d(mode);
    const auto before = pixels(d.layer()->Image());
    sBox box;
    d.draw2(wave(10, 20), true, box);
    const auto after = pixels(d.layer()->Image());
    if (mode != DM_BLUR2) {
      ASSERT_NE(after, before);
    }
    for (Integer y = 0; y < 80; ++y)
      for (Integer x = 0; x < 96; ++x)
        if (after[y * 96 + x] != before[y * 96 + x]) {
          ASSERT_TRUE(x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h)
              << x << "," << y;
        }
    if (mode == DM_PEN || mode == DM_BLUR2) {
      TChannel* ch = d.paper->FlowImage()->getMask(0);
      for (Integer y = 0; y < ch->Height(); ++y)
        for (Integer x = 0; x < ch->Width(); ++x) ASSERT_EQ(*ch->at(x, y), 0) << x << "," << y;
    }
    ASSERT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
    Integer idx = 0;
    TRect r{};
    udUpdateType ut = 0;
    ASSERT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_EQ(pixels(d.layer()->Image()), before);
  }
  // The first generation draws its own line.
  Kx2Doc d(DM_PEN, PAINT_LEVEL_kX1);
  const auto before = pixels(d.layer()->Image());
  sBox box;
  d.draw2(wave(10, 20), false, box);
  EXPECT_NE(pixels(d.layer()->Image()), before);
  EXPECT_GT(box.w, 40);
}

// Coincident samples draw nothing and keep the direction; a segment under a pixel takes one
// step with its undivided deltas; other modes leave the flow channel as it was.
TEST(PaperClassicStroke, SegmentEdgeCases) {
  Kx2Doc d(DM_AIRBRUSH);
  d.owner.stroke.m_bRawPoint = true;
  TFlowImage* flow = d.paper->FlowImage();
  *flow->getMask(0)->at(50, 50) = 77;
  d.paper->eventStrokeBegin2(flow, &d.owner.stroke, 10, 10, 1, false);
  // The line lags one sample: each add draws the segment from sample 2 to sample 1.
  d.paper->EventStrokeAdd2(flow, &d.owner.stroke, 10, 30, 1, false, nullptr);
  EXPECT_EQ(d.owner.stroke.m_penCount, 0);
  d.paper->EventStrokeAdd2(flow, &d.owner.stroke, 10, 30, 1, false, nullptr);  // y major
  EXPECT_FALSE(d.paper->lastDirW());
  const Integer count = d.owner.stroke.m_penCount;
  EXPECT_EQ(count, 20);
  const TPointF at = d.paper->lastDabPos();
  d.paper->EventStrokeAdd2(flow, &d.owner.stroke, 10.5f, 30.25f, 1, false, nullptr);  // same
  EXPECT_EQ(d.owner.stroke.m_penCount, count);
  EXPECT_FALSE(d.paper->lastDirW());
  d.paper->EventStrokeAdd2(flow, &d.owner.stroke, 20, 20, 1, false, nullptr);  // under a pixel
  EXPECT_EQ(d.owner.stroke.m_penCount, count + 1);
  EXPECT_TRUE(d.paper->lastDirW());
  EXPECT_FLOAT_EQ(d.paper->lastDabPos().x, at.x + 0.5f);
  EXPECT_FLOAT_EQ(d.paper->lastDabPos().y, at.y + 0.25f);
  sBox box;
  d.paper->EventStrokeEnd(flow, &d.owner.stroke, box, false);
  EXPECT_EQ(*flow->getMask(0)->at(50, 50), 77);
}

// Darken and lighten put the same dab through the lightness curve their stroke start builds:
// the same pixels change, one way each.
TEST(PaperClassicStroke, DarkenAndLightenMoveTheLightnessBothWays) {
  Kx2Doc dark(DM_DARKEN), light(DM_LIGHTEN);
  const auto before = pixels(dark.layer()->Image());
  sBox box;
  dark.draw2(wave(10, 20), false, box);
  light.draw2(wave(10, 20), false, box);
  const auto a = pixels(dark.layer()->Image()), b = pixels(light.layer()->Image());
  auto luma = [](Cardinal c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
  int darker = 0, lighter = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_LE(luma(a[i]), luma(before[i])) << i;
    EXPECT_GE(luma(b[i]), luma(before[i])) << i;
    darker += a[i] != before[i];
    lighter += b[i] != before[i];
  }
  EXPECT_GT(darker, 50);
  EXPECT_GT(lighter, 50);
}

// Pressures and minimum sizes from a damaged recording paint what their nearest recorded values
// paint: a dab is never wider than the pen (a radius of 10^30 once overflowed the circle's
// distances and would have run its loop for ever; -10^29 left the Integer range in the water
// colour's sampling), for the water colour, the pen and the air brush at kX2 and the pen at kX1.
TEST(PaperClassicStroke, DamagedPressureAndMinimumPaintTheirBounds) {
  const Single huge = 1e30f, inf = std::numeric_limits<Single>::infinity();
  struct Case {
    TDrawMode mode;
    ePaintLevel level;
    Single min, pressure;            // damaged
    Single boundMin, boundPressure;  // what they paint as
  } const cases[] = {
      {DM_WC, PAINT_LEVEL_kX2, 30, huge, 30, 1},
      {DM_WC, PAINT_LEVEL_kX2, 30, -1.6e29f, 30, 0},
      {DM_WC, PAINT_LEVEL_kX2, huge, 0.5f, 100, 0.5f},
      {DM_WC, PAINT_LEVEL_kX2, -huge, 0.5f, 0, 0.5f},
      {DM_PEN, PAINT_LEVEL_kX2, inf, 0.4f, 100, 0.4f},
      {DM_PEN, PAINT_LEVEL_kX2, 30, -huge, 30, 0},
      {DM_AIRBRUSH, PAINT_LEVEL_kX2, -inf, huge, 0, 1},
      {DM_PEN, PAINT_LEVEL_kX1, huge, 0.5f, 100, 0.5f},
      {DM_PEN, PAINT_LEVEL_kX1, -huge, 0.5f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " level " << int(c.level) << " min " << c.min
                                    << " pressure " << c.pressure);
    auto paint = [&](Single min, Single pressure) {
      Kx2Doc d(c.mode, c.level);
      d.owner.stroke.m_versionID = 1;  // the minimum size counts in every mode
      d.owner.stroke.SetPenWidth(12);
      d.owner.stroke.SetPenMin(min);
      d.owner.stroke.SetPenIfSize(true);
      d.owner.stroke.SetPenIfTrans(c.boundPressure > 0);  // so that every stroke shows
      auto pts = wave(20, 30, 8);
      for (SStrokeData& p : pts) p.p = pressure;
      const auto before = pixels(d.layer()->Image());
      sBox box;
      d.draw2(pts, false, box);
      auto after = pixels(d.layer()->Image());
      EXPECT_NE(after, before);
      return after;
    };
    EXPECT_EQ(paint(c.min, c.pressure), paint(c.boundMin, c.boundPressure));
  }
}

// ---- Version 5 ----

// Every version-5 pen kind lands inside the box and undoes; the pen-up point drains the
// smoother, its box the union of the drained segments'; a smoothing level from a damaged
// recording is held to the largest one.
TEST(PaperStroke5, Kx5StrokesLandUndoAndDrain) {
  struct Kind {
    ePenRenderMode mode;
    Byte type;
  } const kinds[] = {
      {PRMODE_Std, 0}, {PRMODE_Std, kRenderTypeFlowAlpha}, {PRMODE_WC, 0}, {PRMODE_Erase, 0}};
  for (const Kind k : kinds) {
    SCOPED_TRACE(int(k.mode) * 10 + k.type);
    Kx4Doc d;
    ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX5));
    SPenParam p;
    initPenParam(p, 4);
    p.flatRate = 600;
    p.degree = 300;
    d.owner.pen5.changePenParam(p);
    d.owner.pen5.changeMode(k.mode, PSMODE_Std, 0, k.type);
    SStrokeParam sp;
    initStrokeParam(sp);
    sp.smooth = 2;
    sp.spacing = 200;
    sp.enbPrsRadius = 1;
    d.paper->strokeEngine5()->setParam(sp);
    const auto before = pixels(d.layer()->Image());
    TFlowImage* flow = d.paper->FlowImage();
    const auto pts = wave(10, 20, 16);
    d.paper->eventStrokeBegin5(flow, &d.owner.stroke, pts[0].x, pts[0].y, pts[0].p, true);
    for (std::size_t i = 1; i < pts.size(); ++i)
      d.paper->eventStrokeAdd5(flow, &d.owner.stroke, pts[i].x, pts[i].y, pts[i].p, true);
    sBox last;
    d.paper->getLastUpdateBox(&d.owner.stroke, last);
    d.paper->eventStrokeAdd5(flow, &d.owner.stroke, 60, 40, 0, true);  // pen-up
    const sRect& u = d.paper->LastUpdateRect();
    sBox tail;
    d.paper->getLastUpdateBox(&d.owner.stroke, tail);
    EXPECT_LE(u.x0, tail.x);
    EXPECT_GE(u.x1, tail.x + tail.w);
    EXPECT_GT(u.x1 - u.x0, tail.w);  // three segments, not one
    sBox box;
    d.paper->eventStrokeEnd5(flow, &d.owner.stroke, box, true);
    const auto after = pixels(d.layer()->Image());
    ASSERT_NE(after, before);
    for (Integer y = 0; y < 80; ++y)
      for (Integer x = 0; x < 96; ++x)
        if (after[y * 96 + x] != before[y * 96 + x]) {
          ASSERT_TRUE(x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h)
              << x << "," << y;
        }
    ASSERT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
    Integer idx = 0;
    TRect r{};
    udUpdateType ut = 0;
    ASSERT_TRUE(d.paper->eventLayerUndo(flow, idx, r, ut));
    EXPECT_EQ(pixels(d.layer()->Image()), before);
  }
  // A smoothing level of 2^31 - 1: the pen-up returns (at most 101 drains).
  Kx4Doc d;
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX5));
  SStrokeParam sp;
  initStrokeParam(sp);
  sp.smooth = 0x7FFFFFFF;
  sp.spacing = 0;
  d.paper->strokeEngine5()->setParam(sp);
  TFlowImage* flow = d.paper->FlowImage();
  d.paper->eventStrokeBegin5(flow, &d.owner.stroke, 10, 10, 1, false);
  d.paper->eventStrokeAdd5(flow, &d.owner.stroke, 30, 12, 1, false);
  d.paper->eventStrokeAdd5(flow, &d.owner.stroke, 40, 12, 0, false);
  sBox box;
  d.paper->eventStrokeEnd5(flow, &d.owner.stroke, box, false);
  EXPECT_GT(box.w, 20);
}

// The first generation's straight line: one recorded stroke at full pressure on the draw layer.
TEST(PaperClassicStroke, TheFirstGenerationLineDrawsOneRecordedStroke) {
  Kx2Doc d(DM_PEN, PAINT_LEVEL_kX1);
  const auto before = pixels(d.layer()->Image());
  d.paper->EventLayerLine(d.paper->FlowImage(), &d.owner.stroke, 10, 20, 40, 20);
  const auto after = pixels(d.layer()->Image());
  EXPECT_NE(after, before);
  EXPECT_EQ(d.rec().log, (std::vector<std::string>{"begin 10,20", "end"}));
  const Integer w = d.layer()->Image()->Width();
  EXPECT_NE(after[std::size_t(20 * w + 25)], before[std::size_t(20 * w + 25)]);
  EXPECT_EQ(after[std::size_t(60 * w + 25)], before[std::size_t(60 * w + 25)]);
  // A draw layer that does not exist: nothing drawn, nothing recorded.
  d.owner.stroke.m_drawLayer = 3;
  d.paper->EventLayerLine(d.paper->FlowImage(), &d.owner.stroke, 10, 20, 40, 20);
  EXPECT_EQ(pixels(d.layer()->Image()), after);
  EXPECT_EQ(d.rec().log.size(), 2u);
}

}  // namespace
}  // namespace vg
