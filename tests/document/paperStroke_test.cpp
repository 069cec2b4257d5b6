// Version-6 strokes through the document, and the paint levels with their stroke managers:
// recorded and replayed strokes, strokes on layers past the paper, on layer masks and in
// emOther, the undo record of a stroke, the two guards of damaged input, level switches and the
// event-player entry points.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"
#include "platform/platform.h"
#include "support/pencilBrush.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

// A recorder that logs stroke events and keeps undo counts.
class StrokeRecorder final : public IPaperRecorder {
 public:
  static inline StrokeRecorder* last = nullptr;
  explicit StrokeRecorder(TPaper& p) : paper(p) { last = this; }
  ~StrokeRecorder() override {
    if (last == this) last = nullptr;
  }
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override { ++undoN; }
  void pushEventLayerTrans(Integer, Byte) override { ++undoN; }
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override { ++undoN; }
  bool isRecording() const override { return true; }
  Integer undoCount() const override { return undoN; }
  bool undoEvent() override { return undoN > 0 && (--undoN, ++redoN, true); }
  bool redoEvent() override { return redoN > 0 && (--redoN, ++undoN, true); }
  Integer redoCount() const override { return redoN; }
  void clearUndoEvents() override { undoN = 0; }
  void pushEventStrokeBegin(Single x, Single y, Single p) override {
    log.push_back("begin " + pt(x, y, p) + " seed " +
                  std::to_string(paper.getStrokeMngr6()->JitterSeed()));
  }
  void pushEventStrokeAdd(Single x, Single y, Single p) override {
    log.push_back("add " + pt(x, y, p));
  }
  void pushEventStrokeEnd() override {
    log.push_back("end");
    ++undoN;
  }

  TPaper& paper;
  Integer undoN = 0, redoN = 0;
  std::vector<std::string> log;

 private:
  static std::string pt(Single x, Single y, Single p) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(p);
  }
};

using test::pencil;

// 40 packets of a wavy line in paper coordinates, the last one closing the stroke.
std::vector<TStrokePacket> packets(Single x0, Single y0) {
  std::vector<TStrokePacket> v;
  for (int i = 0; i < 40; ++i) {
    TStrokePacket p;
    p.info = i == 0 ? siBeginStroke : i == 39 ? siEndStroke : siStroking;
    p.x = x0 + static_cast<Single>(i);
    p.y = y0 + static_cast<Single>((i * 7) % 11);
    p.pressure = 0.5f + static_cast<Single>(i % 5) * 0.1f;
    v.push_back(p);
  }
  return v;
}

struct StrokeDoc {
  platform::Hooks oldHooks = platform::hooks();
  test::TestSettings settings;
  std::unique_ptr<TPaper> paper;
  TStroke stroke;

  explicit StrokeDoc(Integer w = 96, Integer h = 80) {
    platform::Hooks hk = oldHooks;
    hk.showWarning = [](std::u16string_view) {};
    hk.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<StrokeRecorder>(p);
    };
    platform::installHooks(hk);
    paper = test::makePaper(&settings);
    EXPECT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("doc", paper->FlowImage(), w, h, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.m_drawLayer = 0;
    stroke.m_drawColor = 0xFF2040C0u;
    paper->SetBrushParam(pencil(9));
  }
  ~StrokeDoc() {
    paper.reset();
    platform::installHooks(oldHooks);
  }
  StrokeRecorder& rec() { return *StrokeRecorder::last; }
  // Runs the packets; answers the caller's packets as they came back.
  std::vector<TStrokePacket> draw(std::vector<TStrokePacket> v, bool undo, sBox& box) {
    paper->eventStrokeBegin6(&stroke, v[0], undo);
    for (std::size_t i = 1; i < v.size(); ++i) paper->eventStrokeAdd6(&stroke, v[i], undo);
    paper->eventStrokeEnd6(&stroke, box, undo);
    return v;
  }
};

using test::pixels;

std::vector<Cardinal> maskPixels(const CBlockVCH* img) {
  std::vector<Cardinal> v;
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->getColor(x, y));
  return v;
}

std::vector<Cardinal> imgPixels(const TMTC& img) {
  std::vector<Cardinal> v;
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) v.push_back(img.getColor(x, y));
  return v;
}

bool channelZero(const TChannel* ch, const sBox& b) {
  for (Integer y = b.y; y < b.y + b.h; ++y)
    for (Integer x = b.x; x < b.x + b.w; ++x)
      if (ch->getColor(x, y) != 0) return false;
  return true;
}

// A recorded pencil stroke: seed stored before the begin is recorded, events in paper
// coordinates, packets back in flow coordinates, the layer equal to the flow box, one stroke
// record that undoes and redoes exactly, the channel cleared, the merged image unchanged by
// the write-back. Over a paper-sized layer and one reaching past the paper.
TEST(PaperStroke, RecordedStrokeWritesTheLayerWithOneRecord) {
  struct Row {
    TPoint viewPos;
  };
  for (const Row row : {Row{{0, 0}}, Row{{20, 8}}}) {
    SCOPED_TRACE(row.viewPos.x);
    StrokeDoc d;
    if (row.viewPos.x != 0) {
      ASSERT_EQ(d.paper->CreateLayer(1, 96 + 40, 80 + 16, LM_STD, 255, true), 1);
      d.paper->getLayer(1)->setViewPos(row.viewPos);
      d.paper->EventLayerActive(d.paper->FlowImage(), 1, emLayerImage);
      d.stroke.m_drawLayer = 1;
    }
    CLayerData* ld = d.paper->getLayer(d.stroke.m_drawLayer);
    const auto before = pixels(ld->Image());
    const Cardinal expectedSeed = [&] {
      TXorShift g = d.paper->strokeSeedGenerator();
      return g.Next(0x7FFFFFFFu);
    }();
    auto v = packets(10.5f, 20.25f);
    d.paper->eventStrokeBegin6(&d.stroke, v[0], true);
    for (std::size_t i = 1; i < v.size(); ++i) d.paper->eventStrokeAdd6(&d.stroke, v[i], true);
    ASSERT_TRUE(d.paper->UseFlowImage());
    // Caller's packets came back in flow coordinates.
    EXPECT_EQ(Single(v[3].x), 13.5f + static_cast<Single>(row.viewPos.x));
    sBox last;
    d.paper->getLastUpdateBox(&d.stroke, last);
    const sBox flowBox = rectToBox(d.paper->getStrokeMngr6()->StrokeRect());
    d.paper->UpdateMergedImages(nullptr);
    const auto before0 = imgPixels(*d.paper->VRAM());
    std::vector<Cardinal> flowPix;
    for (Integer y = flowBox.y; y < flowBox.y + flowBox.h; ++y)
      for (Integer x = flowBox.x; x < flowBox.x + flowBox.w; ++x)
        flowPix.push_back(d.paper->FlowImage()->getImage(0)->getColor(x, y));
    sBox box;
    d.paper->eventStrokeEnd6(&d.stroke, box, true);
    EXPECT_EQ(box.x, flowBox.x - row.viewPos.x);
    EXPECT_EQ(box.y, flowBox.y - row.viewPos.y);
    EXPECT_GT(box.w, 30);
    ASSERT_GE(d.rec().log.size(), 3u);
    EXPECT_EQ(d.rec().log.front(),
              "begin 10.500000,20.250000,0.500000 seed " + std::to_string(expectedSeed));
    const TStrokePacket p3 = packets(10.5f, 20.25f)[3];
    EXPECT_EQ(d.rec().log[3], "add " + std::to_string(p3.x) + "," + std::to_string(p3.y) + "," +
                                  std::to_string(p3.pressure));
    EXPECT_EQ(d.rec().log.back(), "end");
    EXPECT_EQ(d.rec().log.size(), 41u);
    // The layer holds the flow box.
    std::size_t k = 0;
    for (Integer y = flowBox.y; y < flowBox.y + flowBox.h; ++y)
      for (Integer x = flowBox.x; x < flowBox.x + flowBox.w; ++x, ++k)
        ASSERT_EQ(ld->Image()->getColor(x, y), flowPix[k]) << x << "," << y;
    EXPECT_TRUE(channelZero(d.paper->FlowImage()->getMask(0), flowBox));
    EXPECT_FALSE(d.paper->UseFlowImage());
    d.paper->UpdateMergedImages(nullptr);
    EXPECT_EQ(imgPixels(*d.paper->VRAM()), before0);
    // One record over the stroke box.
    CUndoMngrEx* um = d.paper->getUndoMngr();
    ASSERT_EQ(um->getUndoCnt(), 1);
    EXPECT_EQ(um->getTopUndo()->cmdName, udcnImageStroke);
    const auto after = pixels(ld->Image());
    ASSERT_NE(after, before);
    Integer idx = 0;
    TRect r{};
    udUpdateType ut = 0;
    ASSERT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_EQ(pixels(ld->Image()), before);
    ASSERT_TRUE(d.paper->eventLayerRedo(d.paper->FlowImage(), idx, r, ut));
    EXPECT_EQ(pixels(ld->Image()), after);
  }
}

// The same packets unflagged, with the recorded seed set: the same pixels, no seed drawn, no
// event, no record. Two recorded strokes take consecutive seeds.
TEST(PaperStroke, ReplayDrawsTheSamePixelsWithoutSeedEventOrRecord) {
  StrokeDoc a, b;
  sBox box;
  a.draw(packets(5, 7), true, box);
  const Integer seed = a.paper->getStrokeMngr6()->JitterSeed();
  TXorShift g = b.paper->strokeSeedGenerator();
  b.paper->getStrokeMngr6()->SetJitterSeed(seed);
  const auto bLog = b.rec().log.size();
  b.draw(packets(5, 7), false, box);
  EXPECT_EQ(pixels(b.paper->getLayer(0)->Image()), pixels(a.paper->getLayer(0)->Image()));
  EXPECT_EQ(b.rec().log.size(), bLog);
  EXPECT_EQ(b.paper->getUndoMngr()->getUndoCnt(), 0);
  TXorShift now = b.paper->strokeSeedGenerator();
  EXPECT_EQ(now.Next(0x7FFFFFFFu), g.Next(0x7FFFFFFFu));  // not advanced by the replay
  // Two recorded strokes: consecutive values.
  TXorShift expect = a.paper->strokeSeedGenerator();
  a.draw(packets(30, 9), true, box);
  EXPECT_EQ(static_cast<Cardinal>(a.paper->getStrokeMngr6()->JitterSeed()),
            expect.Next(0x7FFFFFFFu));
  a.draw(packets(30, 40), true, box);
  EXPECT_EQ(static_cast<Cardinal>(a.paper->getStrokeMngr6()->JitterSeed()),
            expect.Next(0x7FFFFFFFu));
}

// A stroke on the layer mask changes the mask (level 0, reduced levels, preview) and leaves the
// image; its record is an image-mask stroke record.
TEST(PaperStroke, MaskEditEndsInTheLayerMask) {
  StrokeDoc d;
  CLayerData* ld = d.paper->getLayer(0);
  ASSERT_TRUE(ld->CreateLayerMask(lmHide));  // the pencil reveals
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerMask);
  ASSERT_EQ(d.paper->EditMode(), emLayerMask);
  d.stroke.m_drawColor = 0;
  const auto image = pixels(ld->Image());
  const auto mask = maskPixels(ld->LayerMask());
  const auto mask1 = maskPixels(ld->LayerMasks(1));
  sBox box;
  d.draw(packets(10, 10), true, box);
  EXPECT_EQ(pixels(ld->Image()), image);
  EXPECT_NE(maskPixels(ld->LayerMask()), mask);
  EXPECT_NE(maskPixels(ld->LayerMasks(1)), mask1);
  ASSERT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnImageMaskStroke);
}

// emOther uses paper coordinates as they are; water colour leaves the channel 0; an empty part
// rectangle (a packet far outside) leaves the flow image alone.
TEST(PaperStroke, OtherModeWaterColourAndEmptyParts) {
  StrokeDoc d;
  d.paper->getLayer(0)->setViewPos({3, 4});
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
  d.paper->SetEditMode(emOther);
  auto v = packets(10, 10);
  d.paper->eventStrokeBegin6(&d.stroke, v[0], false);
  EXPECT_EQ(Single(v[0].x), 10.0f);
  sBox box;
  d.paper->eventStrokeEnd6(&d.stroke, box, false);

  StrokeDoc w;
  w.paper->SetBrushParam(pencil(9, 1));
  EXPECT_FALSE(w.paper->isUsingAlphaPaint(&w.stroke));
  w.draw(packets(10, 10), true, box);
  EXPECT_TRUE(channelZero(w.paper->FlowImage()->getMask(0), {0, 0, 96, 80}));

  StrokeDoc e;
  TStrokePacket far;
  far.info = siBeginStroke;
  far.x = -500;
  far.y = -500;
  far.pressure = 1;
  const auto flowBefore = imgPixels(*e.paper->FlowImage()->getImage(1));
  e.paper->eventStrokeBegin6(&e.stroke, far, false);
  sBox last;
  e.paper->getLastUpdateBox(&e.stroke, last);
  EXPECT_TRUE(last.w <= 0 || last.h <= 0);
  EXPECT_EQ(imgPixels(*e.paper->FlowImage()->getImage(1)), flowBefore);
}

// Strokes composed where the coverage changed against whole-box composition, packet by packet:
// every flow level after every packet and the layer after each end agree. A soft brush and the
// pencil, unprotected and protected (the two pen chains with row puts), over a layer of varied
// pixels at a view position, two strokes in a row (the second crossing the first); and water
// colour, whose levels are rebuilt over the packet's box alone.
TEST(PaperStroke, ChangedCoverageCompositionMatchesWholeBoxes) {
  struct Row {
    Single diameter, hardness;
    bool protect;
    TPoint viewPos;
    Byte mode;
  };
  for (const Row row : {Row{24, 0.5f, false, {0, 0}, 0}, Row{9, 1.0f, true, {0, 0}, 0},
                        Row{17, 0.8f, false, {20, 8}, 0}, Row{21, 0.6f, false, {0, 0}, 1},
                        Row{12, 0.9f, true, {20, 8}, 1}}) {
    SCOPED_TRACE(testing::Message() << "d " << row.diameter << " protect " << row.protect
                                    << " mode " << int(row.mode));
    StrokeDoc fast, plain;
    plain.paper->setPlainFlowUpdate(true);
    for (StrokeDoc* d : {&fast, &plain}) {
      ASSERT_EQ(d->paper->CreateLayer(1, 96 + 40, 80 + 16, LM_STD, 255, true), 1);
      CLayerData* ld = d->paper->getLayer(1);
      for (Integer y = 0; y < 60; ++y)
        for (Integer x = 0; x < 70; ++x)
          ld->Image()->setPixel(x, y, 0x40000000u * Cardinal(x % 4) + Cardinal(x * 3 + y * 500));
      ld->updateMipmapCaches(false);
      ld->setViewPos(row.viewPos);
      d->paper->EventLayerActive(d->paper->FlowImage(), 1, emLayerImage);
      d->stroke.m_drawLayer = 1;
      d->stroke.m_bProtectMask = row.protect;
      TBrushParam bp = pencil(row.diameter, row.mode);
      bp.hardness = row.hardness;
      d->paper->SetBrushParam(bp);
    }
    for (const auto& line : {packets(5.5f, 12.25f), packets(20, 40)}) {
      auto vf = line, vp = line;
      fast.paper->eventStrokeBegin6(&fast.stroke, vf[0], false);
      plain.paper->eventStrokeBegin6(&plain.stroke, vp[0], false);
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) {
          fast.paper->eventStrokeAdd6(&fast.stroke, vf[i], false);
          plain.paper->eventStrokeAdd6(&plain.stroke, vp[i], false);
        }
        for (Integer n = 0; n < kFlowLevels; ++n)
          ASSERT_EQ(imgPixels(*fast.paper->FlowImage()->getImage(n)),
                    imgPixels(*plain.paper->FlowImage()->getImage(n)))
              << "packet " << i << " level " << n;
      }
      sBox bf, bp;
      fast.paper->eventStrokeEnd6(&fast.stroke, bf, false);
      plain.paper->eventStrokeEnd6(&plain.stroke, bp, false);
      EXPECT_EQ(bf, bp);
      EXPECT_EQ(pixels(fast.paper->getLayer(1)->Image()),
                pixels(plain.paper->getLayer(1)->Image()));
    }
  }
}

// A long diagonal stroke whose box holds many tiles it never reaches, tracked against the
// whole-box reference: the end writes back only the reached tiles, and every level of the
// layer, the flow's coverage channel and the flow levels come out the same, for the pencil, a
// soft brush and water colour, with the undo record restoring the layer exactly; a second
// stroke crossing the first agrees too.
TEST(PaperStroke, StrokeEndWritesBackTheReachedTilesAlone) {
  struct Row {
    Single diameter, hardness;
    Byte mode;
    TPoint viewPos;
  };
  for (const Row row :
       {Row{9, 1.0f, 0, {0, 0}}, Row{23, 0.5f, 0, {12, 40}}, Row{15, 0.7f, 1, {0, 0}}}) {
    SCOPED_TRACE(testing::Message() << "d " << row.diameter << " mode " << int(row.mode));
    StrokeDoc fast(300, 220), plain(300, 220);
    plain.paper->setPlainFlowUpdate(true);
    std::vector<Cardinal> before;
    for (StrokeDoc* d : {&fast, &plain}) {
      ASSERT_EQ(d->paper->CreateLayer(1, 330, 270, LM_STD, 255, true), 1);
      CLayerData* ld = d->paper->getLayer(1);
      for (Integer y = 0; y < 270; y += 3)
        for (Integer x = (y * 7) % 5; x < 330; x += 4)
          ld->Image()->setPixel(x, y, 0x30000000u * Cardinal(x % 5) + Cardinal(x * 11 + y * 301));
      ld->updateMipmapCaches(true);
      ld->setViewPos(row.viewPos);
      d->paper->EventLayerActive(d->paper->FlowImage(), 1, emLayerImage);
      d->stroke.m_drawLayer = 1;
      TBrushParam bp = pencil(row.diameter, row.mode);
      bp.hardness = row.hardness;
      d->paper->SetBrushParam(bp);
      before = pixels(ld->Image());
    }
    auto diagonal = [](Single x0, Single y0, Single dx, Single dy) {
      std::vector<TStrokePacket> v(70);
      for (std::size_t i = 0; i < v.size(); ++i) {
        v[i].info = i == 0 ? siBeginStroke : i + 1 == v.size() ? siEndStroke : siStroking;
        v[i].x = x0 + dx * static_cast<Single>(i);
        v[i].y = y0 + dy * static_cast<Single>(i) + static_cast<Single>((i * 5) % 3);
        v[i].pressure = 0.5f + static_cast<Single>(i % 4) * 0.1f;
      }
      return v;
    };
    bool first = true;
    for (const auto& line : {diagonal(6, 10, 4, 3), diagonal(280, 15, -3.5f, 2.9f)}) {
      sBox bf, bp;
      fast.draw(line, true, bf);
      plain.draw(line, true, bp);
      EXPECT_EQ(bf, bp);
      EXPECT_GT(bf.w, 200);
      const CLayerData* lf = fast.paper->getLayer(1);
      const CLayerData* lp = plain.paper->getLayer(1);
      for (Integer k = 0; k < kLayerMipmapLevels; ++k)
        ASSERT_EQ(pixels(lf->Images(k)), pixels(lp->Images(k))) << "level " << k;
      for (Integer n = 0; n < kFlowLevels; ++n)
        ASSERT_EQ(imgPixels(*fast.paper->FlowImage()->getImage(n)),
                  imgPixels(*plain.paper->FlowImage()->getImage(n)))
            << "flow level " << n;
      const TChannel* cov = fast.paper->FlowImage()->getMask(0);
      EXPECT_TRUE(channelZero(cov, {0, 0, cov->Width(), cov->Height()}));
      if (first) {
        EXPECT_NE(pixels(lf->Image()), before);
      }
      first = false;
    }
    // Both strokes undone give the layer back as it was.
    for (StrokeDoc* d : {&fast, &plain}) {
      for (int k = 0; k < 2; ++k) {
        Integer idx = 0;
        TRect r{};
        udUpdateType ut = 0;
        ASSERT_TRUE(d->paper->eventLayerUndo(d->paper->FlowImage(), idx, r, ut));
      }
      EXPECT_EQ(pixels(d->paper->getLayer(1)->Image()), before);
    }
  }
}

// A failed undo push still lands the stroke and drops the history with the recorder's undo
// events; a move or end without a begun stroke changes nothing.
TEST(PaperStroke, MendsFailedPushAndStrokeWithoutBegin) {
  StrokeDoc d;
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 200, true));
  ASSERT_EQ(d.rec().undoN, 1);
  d.paper->getUndoMngr()->changeLimit(0, 0);
  const auto before = pixels(d.paper->getLayer(0)->Image());
  sBox box;
  d.draw(packets(10, 10), true, box);
  EXPECT_NE(pixels(d.paper->getLayer(0)->Image()), before);
  EXPECT_FALSE(d.paper->CanLayerUndo(0));
  EXPECT_EQ(d.rec().undoN, 0);

  StrokeDoc g;
  ASSERT_EQ(g.paper->CreateLayer(1, 96, 80, LM_STD, 255, true), 1);
  g.draw(packets(10, 10), true, box);
  g.paper->EventLayerActive(g.paper->FlowImage(), 1, emLayerImage);
  const auto l0 = pixels(g.paper->getLayer(0)->Image());
  const auto l1 = pixels(g.paper->getLayer(1)->Image());
  g.stroke.m_drawLayer = 1;
  auto v = packets(40, 40);
  for (auto& p : v) g.paper->eventStrokeAdd6(&g.stroke, p, false);
  g.paper->eventStrokeEnd6(&g.stroke, box, true);
  EXPECT_EQ(box.w, 0);
  EXPECT_EQ(pixels(g.paper->getLayer(0)->Image()), l0);
  EXPECT_EQ(pixels(g.paper->getLayer(1)->Image()), l1);
}

TEST(PaintLevels, StartCloseSwitchAndConvert) {
  StrokeDoc d;
  EXPECT_EQ(d.paper->getMaxPaintLevel(), PAINT_LEVEL_kX6);
  d.paper->SetEditMode(emOther);
  d.paper->setPaintLevel(PAINT_LEVEL_kX5);
  EXPECT_TRUE(d.paper->startPaintMode());  // at once: level and edit mode untouched
  EXPECT_EQ(d.paper->getActPaintLevel(), PAINT_LEVEL_kX5);
  EXPECT_EQ(d.paper->EditMode(), emOther);
  EXPECT_FALSE(d.paper->switchPaintLevel(5));
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX5));
  EXPECT_EQ(d.paper->getStrokeMngr(), d.paper->getStrokeMngr5());
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX6));
  EXPECT_EQ(d.paper->getStrokeMngr(), d.paper->getStrokeMngr5());  // kX6 keeps it
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX4));
  EXPECT_EQ(d.paper->getStrokeMngr(), d.paper->getStrokeMngr4());
  // kX1 drops the document's undo manager; kX1 -> kX2 makes a new, empty one and makes every
  // layer and the flow image opaque.
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 9, true));
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX1));
  EXPECT_FALSE(d.paper->isUsingNewUndo());
  EXPECT_TRUE(d.paper->isPaintLevelkX1());
  d.paper->getLayer(0)->fillAlpha(0);
  // The merge thread may be walking the layers: the alpha changes between its walks.
  EXPECT_FALSE(test::changedUnderARunningComposite(
      *d.paper, [&] { d.paper->changePaintModeKX1toKX2(); },
      [&] { return (d.paper->getLayer(0)->Image()->getColor(5, 5) >> 24) != 0; }));
  EXPECT_EQ(d.paper->getActPaintLevel(), PAINT_LEVEL_kX2);
  ASSERT_TRUE(d.paper->isUsingNewUndo());
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 0);
  EXPECT_EQ(d.paper->getLayer(0)->Image()->getColor(5, 5) >> 24, 255u);
  EXPECT_EQ(d.paper->FlowImage()->getImage(0)->getColor(5, 5) >> 24, 255u);
  // After closePaintMode a kX6 document is at kX2 and refuses kX4.
  ASSERT_TRUE(d.paper->switchPaintLevel(PAINT_LEVEL_kX6));
  d.paper->closePaintMode();
  EXPECT_EQ(d.paper->getActPaintLevel(), PAINT_LEVEL_kX2);
  EXPECT_FALSE(d.paper->switchPaintLevel(PAINT_LEVEL_kX4));
  EXPECT_EQ(d.paper->getStrokeMngr6(), nullptr);
}

struct FakePlayer final : IPaperPlayer {
  static inline Integer loadStatus = 0;
  static inline bool protectedFile = false;
  bool isPlaying() const override { return false; }
  TStroke* playStroke() const override { return nullptr; }
  Integer loadEventFile(const std::string&) override { return loadStatus; }
  eEvStartStat startPlaying() override { return ersOK; }
  bool fileProtected() const override { return protectedFile; }
};

TEST(PaintLevels, EventPlayerEntryPointsAndMaps) {
  StrokeDoc d;
  EXPECT_EQ(d.paper->StartEventPlaying("x.zv6"), ersErrOther);  // no player to make
  {
    platform::Hooks h = platform::hooks();  // put back by the document's holder
    h.createPaperPlayer = [](TPaper&) -> std::unique_ptr<IPaperPlayer> {
      return std::make_unique<FakePlayer>();
    };
    platform::installHooks(h);
  }
  struct Row {
    Integer status;
    bool prot;
    eEvStartStat res;
    bool locked;
  };
  for (const Row row : {Row{12, false, ersErrVersion, false}, Row{3, true, ersErrFile, false},
                        Row{0, true, ersOK, true}, Row{0, false, ersOK, false}}) {
    FakePlayer::loadStatus = row.status;
    FakePlayer::protectedFile = row.prot;
    d.paper->setLockedMode(false);
    EXPECT_EQ(d.paper->StartEventPlaying("x.zv6"), row.res) << row.status;
    EXPECT_EQ(d.paper->LockedMode(), row.locked);
  }
  d.paper->DestroyeventPlayer();
  EXPECT_EQ(d.paper->__getEventPlayer(), nullptr);

  EXPECT_EQ(d.paper->SetInterpolateMode(simRaw), simBSpline);
  EXPECT_EQ(d.paper->SetInterpolateMode(simBSpline), simRaw);

  CLayerData* ld = d.paper->getLayer(0);
  ld->setViewPos({5, 6});
  TPoint p{1, 1};
  d.paper->PaperPosToLayerPos(0, p);
  EXPECT_EQ(p, (TPoint{6, 7}));
  p = {1, 1};
  d.paper->PaperPosToLayerMaskPos(0, p);  // no layer mask: unchanged
  EXPECT_EQ(p, (TPoint{1, 1}));
  ASSERT_TRUE(ld->CreateLayerMask(lmReveal));
  ld->setMaskViewPos({2, 3});
  d.paper->PaperPosToLayerMaskPos(0, p);
  EXPECT_EQ(p, (TPoint{3, 4}));
  sBox b{10, 10, 4, 4};
  d.paper->LayerPosToPaperPos(0, b);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.y, 4);
}

// Each document draws its recorded strokes' seeds from a generator of its own: two documents
// made in either order, with strokes in between, give the same seeds and the same pixels
// (jittered dabs), and making a document moves no other document's generator.
TEST(PaperStroke, TwoDocumentsMadeInEitherOrderGiveTheSameStrokes) {
  struct Result {
    std::vector<Integer> seeds;
    std::vector<Cardinal> a, b;
    bool operator==(const Result&) const = default;
  };
  auto run = [](bool aFirst) {
    std::optional<StrokeDoc> a, b;
    auto make = [](std::optional<StrokeDoc>& d, Cardinal seed) {
      d.emplace();
      TBrushParam p = pencil(9);
      p.diameterJitter = 60;
      p.sprayJitter = 40;
      d->paper->SetBrushParam(p);
      d->paper->strokeSeedGenerator().Init(seed);
    };
    make(aFirst ? a : b, aFirst ? 1234u : 987u);
    const TXorShift before = (aFirst ? a : b)->paper->strokeSeedGenerator();
    make(aFirst ? b : a, aFirst ? 987u : 1234u);
    TXorShift after = (aFirst ? a : b)->paper->strokeSeedGenerator();
    EXPECT_EQ(after.Next(0x7FFFFFFFu), TXorShift(before).Next(0x7FFFFFFFu));
    Result r;
    sBox box;
    Single x = 5;
    for (StrokeDoc* d : {&*a, &*b, &*a}) {
      d->draw(packets(x, 7 + x), true, box);
      r.seeds.push_back(d->paper->getStrokeMngr6()->JitterSeed());
      x += 15;
    }
    r.a = pixels(a->paper->getLayer(0)->Image());
    r.b = pixels(b->paper->getLayer(0)->Image());
    // The later document goes first (each restores the hooks it found).
    (aFirst ? b : a).reset();
    (aFirst ? a : b).reset();
    return r;
  };
  const Result ab = run(true), ba = run(false);
  EXPECT_EQ(ab.seeds, ba.seeds);
  EXPECT_TRUE(ab.a == ba.a);
  EXPECT_TRUE(ab.b == ba.b);
  EXPECT_FALSE(ab.a == ab.b);
}

}  // namespace
}  // namespace vg
