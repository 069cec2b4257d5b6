// Strokes painted live at paint level kX4 through the document's recorder, saved as an event
// file and replayed into a fresh document: the version-4 pen settings travel as status packets
// and the replay paints the same bytes, whole and point by point.
#include <gtest/gtest.h>

#include <cstdint>

#include "brush/stroke.h"
#include "eventFixtures.h"
#include "eventReplayFixture.h"

namespace vg::test {
namespace {

using Owner = PenOwner;

// FNV-1a over layer 0's pixels: the golden value of each generation's recorded strokes,
// produced once and checked in (a changed value is a changed engine, or a changed recording).
std::uint64_t layerHash(const TPaper& paper) {
  // The 64-bit FNV offset basis. The multiplication further down wraps modulo 2^64, which is well
  // defined for unsigned values.
  std::uint64_t h = 14695981039346656037ull;
  for (const Cardinal px : layerPixels(paper, 0))
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken from the low end by shifting, so the hash does not depend on the machine's
      // byte order. The xor comes before the multiplication, which is what makes it the 1a
      // variant.
      h ^= (px >> (8 * k)) & 0xFFu;
      h *= 1099511628211ull;
    }
  return h;
}
// The tests print the actual hash in hex when it does not match, which is the value to compare
// against these.
constexpr std::uint64_t kGoldenKx2 = 0xe1cd9270ab15e0daull, kGoldenKx4 = 0x0d102fffd3c731a3ull,
                        kGoldenKx5 = 0xd3b37b7f41bec60bull;

// One row of kPens, filled by position. The order of the fields must match the table's columns.
struct Pen4 {
  ePenRenderMode mode;
  Byte type;  // kRenderTypeFlowAlpha for pencils
  Single radius;
  Integer flat, degree, radiusMin;
  Word effect1;
  bool antiOff;
  Byte prsRadius, prsOpaque;
  Integer spacing;
  Cardinal color;
  Single opaque;
};

// Members are destroyed in reverse order, so the paper goes first, while the owner and tools it
// was given pointers to still exist.
struct LiveKx4 {
  EventHooks hooks;
  Owner owner;
  NibTools tools;
  std::unique_ptr<TPaper> paper;

  LiveKx4() {
    paper = std::make_unique<TPaper>(&owner, 64, 64, nullptr, 0, nullptr);
    paper->startPaintMode();
    // The document gets its 80 x 60 size here, not from the 64 x 64 given to the constructor
    // above. The stroke positions in the tests are laid out for this size.
    paper->eventEditCreate("doc", paper->FlowImage(), 80, 60, 72, false, false);
    eventRecorderOf(*paper)->ownerTools = &tools;
    // Every test starts at kX4. Those for other levels switch again before they paint.
    paper->switchPaintLevel(PAINT_LEVEL_kX4);
    owner.stroke.m_drawLayer = 0;
  }
  CEventRecorder& rec() { return *eventRecorderOf(*paper); }

  void pen(const Pen4& p) {
    SPenParam prm;
    // Fills the whole record first, so the fields the table does not list have the same defaults
    // for every pen.
    initPenParam(prm, p.radius);
    prm.flatRate = p.flat;
    prm.degree = p.degree;
    prm.radiusMin = p.radiusMin;
    owner.pen.changePenParam(prm);
    SPenAttr a{p.antiOff ? 1 : 0};
    owner.pen.changePenAttr(a);
    SGradeMapParam g;
    initGradeMapParam(g);
    g.mapType = GMAP_CIRCLE;
    // Circle and 300 are fixed for every version-4 pen. The palette test at the end expects
    // exactly these two values.
    g.flatRate = 300;
    owner.pen.changeGradeParam(g);
    owner.pen.changeMode(p.mode, PSMODE_Std, 0, p.type);
    SPenRenderAttr r;
    // Read after changeMode, so the record written back below carries the mode just set and only
    // the effect changes.
    owner.pen.getRenderAttr(r);
    setPenRenderEffect(r, 0, p.effect1);
    owner.pen.changeRenderParam(r, 1);
    SStrokeParam sp;
    initStrokeParam(sp);
    sp.enbPrsRadius = p.prsRadius;
    sp.enbPrsOpaque = p.prsOpaque;
    sp.spacing = p.spacing;
    // Spacing and pressure switches belong to the paper's stroke engine, not to the pen, so the
    // pen alone does not describe the stroke.
    paper->strokeEngine4()->setParam(sp);
    owner.stroke.SetDrawColor(p.color);
    owner.stroke.setOpaque(p.opaque);
  }
  void draw(Single x0, Single y0, int n) {
    TFlowImage* flow = paper->FlowImage();
    for (int i = 0; i < n; ++i) {
      const Single x = x0 + Single(i) * 2.25f, y = y0 + Single((i * 5) % 7);
      // Pressure cycles from 0.35 to 0.95 and the last point is lifted to 0. For i = 3 the point
      // is (x0 + 6.75, y0 + 1) with pressure 0.8, since 15 % 7 = 1.
      const Single p = i == n - 1 ? 0.0f : 0.35f + Single(i % 5) * 0.15f;
      if (i == 0)
        paper->eventStrokeBegin4(flow, &owner.stroke, x, y, p, true);
      else
        paper->eventStrokeAdd4(flow, &owner.stroke, x, y, p, true);
    }
    // Filled by the call and not used here. The pixels are compared instead.
    sBox box;
    paper->eventStrokeEnd4(flow, &owner.stroke, box, true);
  }
  // The version-5 pen of row p; i varies the grade map, smoothing and interpolation.
  void pen5(const Pen4& p, std::size_t i) {
    CPenRender5& pen = owner.pen5;
    SPenParam prm;
    initPenParam(prm, p.radius);
    prm.flatRate = p.flat;
    prm.degree = p.degree;
    prm.radiusMin = p.radiusMin;
    pen.changePenParam(prm);
    pen.changePenAttr({p.antiOff ? 1 : 0});
    SGradeMapParam g;
    initGradeMapParam(g);
    // For i = 4 the pen gets the square map, smoothing 1 and B-spline interpolation. The palette
    // test relies on this combination.
    g.mapType = i % 2 ? GMAP_CIRCLE : GMAP_SQUARE;
    g.flatRate = 200;
    pen.changeGradeParam(g);
    pen.changeMode(p.mode, PSMODE_Std, 0, p.type);
    SPenRenderAttr r;
    pen.getRenderAttr(r);
    // All three effects are set to fixed values, so the table's effect1 column has no influence on
    // version-5 pens.
    setPenRenderEffect(r, 0, 40);
    setPenRenderEffect(r, 1, 30);
    setPenRenderEffect(r, 2, 3);
    pen.changeRenderParam(r, 3);
    SStrokeParam sp;
    initStrokeParam(sp);
    sp.enbPrsRadius = p.prsRadius;
    sp.enbPrsOpaque = p.prsOpaque;
    sp.spacing = p.spacing;
    sp.smooth = Integer(i % 3);
    sp.interpolateType = i % 2 ? iptLinear : iptBSpline;
    paper->strokeEngine5()->setParam(sp);
    owner.stroke.SetDrawColor(p.color);
    owner.stroke.setOpaque(p.opaque);
  }
  void draw5(Single x0, Single y0, int n) {
    TFlowImage* flow = paper->FlowImage();
    for (int k = 0; k < n; ++k) {
      // The same path and pressures as in draw, so the two generations differ only in engine and
      // pen, not in input.
      const Single x = x0 + Single(k) * 2.25f, y = y0 + Single((k * 5) % 7);
      const Single pr = k == n - 1 ? 0.0f : 0.35f + Single(k % 5) * 0.15f;
      if (k == 0)
        paper->eventStrokeBegin5(flow, &owner.stroke, x, y, pr, true);
      else
        paper->eventStrokeAdd5(flow, &owner.stroke, x, y, pr, true);
    }
    sBox box;
    paper->eventStrokeEnd5(flow, &owner.stroke, box, true);
  }
};

// clang-format off
constexpr Pen4 kPens[] = {
  // mode        type                  radius flat  deg  min  eff anti   prs r/o spc  colour     opaque
  {PRMODE_Std,   0,                    4.5f, 1000,    0, 300,  0, false, 1, 1, 100, 0x0030A0, 1.0f},
  {PRMODE_Std,   kRenderTypeFlowAlpha, 2.0f, 1000,    0, 500,  0, true,  1, 0,  50, 0xC02010, 0.8f},
  {PRMODE_Std,   0,                    6.0f,  400,  300, 1000, 0, false, 0, 1, 200, 0x10C040, 0.6f},
  {PRMODE_WC,    0,                    5.0f, 1000,    0, 600, 50, false, 1, 1, 100, 0x8080F0, 1.0f},
  {PRMODE_Blur,  0,                    4.0f, 1000,    0, 1000, 70, false, 0, 0, 100, 0, 1.0f},
  {PRMODE_Erase, 0,                    3.0f, 1000,    0, 1000, 0, false, 1, 1, 100, 0, 0.9f},
};
// clang-format on

TEST(EventOlderReplay, Kx4StrokesReplayByteIdentical) {
  // Strokes lie on a grid three wide with a spacing of 24, so pen 4 starts at (28, 30). The pens
  // in the third column start at x = 52 and put their last point, of pressure 0, at 81.25, just
  // outside the 80-wide document.
  LiveKx4 live;
  for (std::size_t i = 0; i < std::size(kPens); ++i) {
    live.pen(kPens[i]);
    live.draw(4.0f + Single(i % 3) * 24, 6.0f + Single(i / 3) * 24, 14);
  }
  // One more stroke, undone.
  live.pen(kPens[0]);
  live.draw(10, 50, 8);
  Integer idx = 0;
  TRect r;
  udUpdateType ut = 0;
  // The hash below is taken after this, so the golden value stands for the six table strokes with
  // the seventh taken back.
  ASSERT_TRUE(live.paper->eventLayerUndo(live.paper->FlowImage(), idx, r, ut));
  const std::vector<Cardinal> px = layerPixels(*live.paper, 0);
  // Guards against a blank result. If every pixel equalled the first one, nothing would have been
  // painted and two empty documents would still compare as equal.
  ASSERT_NE(std::count(px.begin(), px.end(), px[0]), std::ptrdiff_t(px.size()));
  EXPECT_EQ(layerHash(*live.paper), kGoldenKx4) << std::hex << layerHash(*live.paper);
  const std::string path = tempPath("kx4.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  // Each pass loads the file into a new document, so the second way of playing cannot profit from
  // the first.
  for (const bool pointByPoint : {false, true}) {
    SCOPED_TRACE(pointByPoint);
    ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    ASSERT_EQ(playToEnd(*replay.paper, pointByPoint), epsEnd);
    expectSameDocument(*live.paper, *replay.paper);
    EXPECT_EQ(live.hooks.warnings.count(), 0);
  }
}

// The classic generation's draw modes, painted at kX2 with pressure and replayed.
TEST(EventOlderReplay, Kx2StrokesReplayByteIdentical) {
  LiveKx4 live;
  ASSERT_TRUE(live.paper->switchPaintLevel(PAINT_LEVEL_kX2));
  TStroke& st = live.owner.stroke;
  TFlowImage* flow = live.paper->FlowImage();
  const TDrawMode modes[] = {DM_PEN,    DM_AIRBRUSH, DM_WC,      DM_BLUR, DM_ERASE,
                             DM_RUBPEN, DM_DARKEN,   DM_LIGHTEN, DM_PEN};
  int i = 0;
  for (const TDrawMode mode : modes) {
    // The settings for the mode are initialised first, and the width and colour of this stroke are
    // put on top of them.
    st.initPenSetting(mode);
    st.SetDrawMode(mode);
    st.SetPenWidth(3.0f + Single(i % 4));
    st.SetDrawColor(i % 2 ? 0x2080C0u : 0xC04010u);
    // Rows are 18 apart here, not 24, because nine modes need three rows. The last one starts at
    // (52, 42) and stays above the lower edge at 60.
    const Single x0 = 4.0f + Single(i % 3) * 24, y0 = 6.0f + Single(i / 3) * 18;
    for (int k = 0; k < 12; ++k) {
      const Single x = x0 + Single(k) * 1.75f, y = y0 + Single((k * 3) % 5);
      // Runs through 0.4, 0.55, 0.7 and 0.85, with 0 at the twelfth and last point.
      const Single p = k == 11 ? 0.0f : 0.4f + Single(k % 4) * 0.15f;
      if (k == 0)
        live.paper->eventStrokeBegin2(flow, &st, x, y, p, true);
      else
        live.paper->EventStrokeAdd2(flow, &st, x, y, p, true, nullptr);
    }
    sBox box;
    live.paper->EventStrokeEnd(flow, &st, box, true);
    ++i;
  }
  const std::vector<Cardinal> px = layerPixels(*live.paper, 0);
  ASSERT_NE(std::count(px.begin(), px.end(), px[0]), std::ptrdiff_t(px.size()));
  EXPECT_EQ(layerHash(*live.paper), kGoldenKx2) << std::hex << layerHash(*live.paper);
  const std::string path = tempPath("kx2.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  for (const bool pointByPoint : {false, true}) {
    SCOPED_TRACE(pointByPoint);
    ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    ASSERT_EQ(playToEnd(*replay.paper, pointByPoint), epsEnd);
    expectSameDocument(*live.paper, *replay.paper);
  }
}

// Version-5 pens (standard, pencil, water colour, eraser; pressure, smoothing, both
// interpolations) painted at kX5 and replayed.
TEST(EventOlderReplay, Kx5StrokesReplayByteIdentical) {
  LiveKx4 live;
  ASSERT_TRUE(live.paper->switchPaintLevel(PAINT_LEVEL_kX5));
  for (std::size_t i = 0; i < std::size(kPens); ++i) {
    // The index still counts the skipped pen, so its grid place stays empty and the eraser keeps
    // the settings that i = 5 gives it. Closing the gap would change the golden hash.
    if (kPens[i].mode == PRMODE_Blur) continue;
    live.pen5(kPens[i], i);
    live.draw5(4.0f + Single(i % 3) * 24, 6.0f + Single(i / 3) * 24, 14);
  }
  const std::vector<Cardinal> px = layerPixels(*live.paper, 0);
  ASSERT_NE(std::count(px.begin(), px.end(), px[0]), std::ptrdiff_t(px.size()));
  EXPECT_EQ(layerHash(*live.paper), kGoldenKx5) << std::hex << layerHash(*live.paper);
  const std::string path = tempPath("kx5.zv6");
  ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
  for (const bool pointByPoint : {false, true}) {
    SCOPED_TRACE(pointByPoint);
    ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
    ASSERT_EQ(playToEnd(*replay.paper, pointByPoint), epsEnd);
    expectSameDocument(*live.paper, *replay.paper);
  }
}

// A packed record's field as a value (gtest binds its arguments by reference).
template <class T>
T copy(T v) {
  // Returns a temporary that gtest can bind to. A reference to a packed field itself could be
  // misaligned.
  return v;
}

// The palette's playback display of the replayed pen.
struct PaletteSpy final : IPlayPenPalette {
  // Keeps copies, because the arguments are only lent for the call. Only the shape is kept as a
  // pointer, and the test compares its address without reading through it.
  int calls = 0;
  SGradeMapParam map{};
  const CPenShapeObj* shape = nullptr;
  SPenRenderAttr attr{};
  SStrokeParam prm{};
  void SetPlayPenMtd(const CGradeMapObj& m, const CPenShapeObj* s, const SPenRenderAttr& a,
                     const SStrokeParam& p, bool, bool) override {
    ++calls;
    map = m.param();
    shape = s;
    attr = a;
    prm = p;
  }
};

// After a replayed kX4 stroke and then a kX5 stroke the player reports each level's pen (the
// version-5 grade map lent to the palette only for the call); at kX6 it reports nothing.
TEST(EventOlderReplay, ReplayedOlderPenReachesThePalette) {
  LiveKx4 live;
  live.pen(kPens[2]);
  live.draw(4, 6, 10);
  const std::string path4 = tempPath("pen4.zv6");
  // Saved before the switch to kX5, so this file ends with the version-4 stroke. The recorder then
  // runs on, and the second file holds both strokes.
  ASSERT_TRUE(saveEventFile(path4, live.rec(), false, true, -1, -1));
  ASSERT_TRUE(live.paper->switchPaintLevel(PAINT_LEVEL_kX5));
  // The index 4 is passed only for its variation: square map, smoothing 1. It is not the row of
  // the pen, which is 3.
  live.pen5(kPens[3], 4);
  live.draw5(30, 30, 10);
  const std::string path5 = tempPath("pen5.zv6");
  ASSERT_TRUE(saveEventFile(path5, live.rec(), false, true, -1, -1));

  // The expected values come from pen with row 2 and pen5 with row 3. A smooth of -1 means it is
  // not checked, because pen leaves smoothing at its default.
  struct Case {
    const std::string& path;
    ePaintLevel level;
    ePenRenderMode mode;
    eGradeMap map;
    Integer mapFlat, spacing, smooth;
    Byte prsRadius;
  } const cases[] = {
      {path4, PAINT_LEVEL_kX4, PRMODE_Std, GMAP_CIRCLE, 300, 200, -1, 0},
      {path5, PAINT_LEVEL_kX5, PRMODE_WC, GMAP_SQUARE, 200, 100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ReplayDoc replay;
    ASSERT_EQ(replay.paper->StartEventPlaying(c.path), ersOK);
    ASSERT_EQ(playToEnd(*replay.paper), epsEnd);
    CEventPlayer* player = replay.player();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(replay.paper->getActPaintLevel(), c.level);
    PaletteSpy spy;
    // Attached only after playback has ended, so the call count below comes from GetPaintParam
    // alone.
    player->palette = &spy;
    SGradeMapParam map4Before, map{};
    // Taken before the query, to show afterwards that asking for a version-5 pen does not leave
    // its map in the version-4 renderer.
    player->playPenRender()->getGradeParam(map4Before);
    const CPenShapeObj* shp = nullptr;
    SPenRenderAttr attr{};
    SStrokeParam prm{};
    ASSERT_TRUE(player->GetPaintParam(map, shp, attr, prm));
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(copy(map.mapType), c.map);
    EXPECT_EQ(copy(map.flatRate), c.mapFlat);
    EXPECT_EQ(copy(spy.map.mapType), c.map);
    EXPECT_EQ(copy(spy.map.flatRate), c.mapFlat);
    EXPECT_EQ(copy(attr.renderMode), c.mode);
    EXPECT_EQ(copy(spy.attr.renderMode), c.mode);
    EXPECT_EQ(copy(prm.spacing), c.spacing);
    EXPECT_EQ(copy(prm.enbPrsRadius), c.prsRadius);
    if (c.smooth >= 0) {
      EXPECT_EQ(copy(prm.smooth), c.smooth);
    }
    EXPECT_EQ(copy(spy.prm.spacing), c.spacing);
    ASSERT_NE(shp, nullptr);
    // The caller, the palette and the player must all name the same shape object, not merely equal
    // ones.
    EXPECT_EQ(spy.shape, shp);
    EXPECT_EQ(shp, player->getPlayPenShapeObj());
    // The version-4 renderer keeps its own grade map (the kX4 stroke's in both recordings).
    EXPECT_EQ(copy(map4Before.mapType), GMAP_CIRCLE);
    SGradeMapParam map4After;
    player->playPenRender()->getGradeParam(map4After);
    EXPECT_EQ(copy(map4After.mapType), copy(map4Before.mapType));
    EXPECT_EQ(copy(map4After.flatRate), copy(map4Before.flatRate));
    // The query now has to fail, and the count staying at 1 shows that the palette was not called
    // with leftovers of the older pen.
    ASSERT_TRUE(replay.paper->switchPaintLevel(PAINT_LEVEL_kX6));
    EXPECT_FALSE(player->GetPaintParam(map, shp, attr, prm));
    EXPECT_EQ(spy.calls, 1);
  }
}

}  // namespace
}  // namespace vg::test
