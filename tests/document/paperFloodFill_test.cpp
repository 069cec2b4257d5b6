// The bucket fill and magic wand commands: what they search (the layer, the visible image or
// the layer mask), what they paint or select, what they record and how they undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brush/stroke.h"
#include "core/vch.h"
#include "document/paper.h"
#include "layers/maskData.h"
#include "paperFixture.h"
#include "support/hooks.h"

namespace vg {
namespace {

// The four limits are plain fields, and the paper is built with a pointer to this object. A test
// can therefore change a limit after set-up and the next fill or wand call uses the new value.
struct BucketSettings final : IPaperSettings {
  Integer limit = 0, target = 0, wLimit = 0, wTarget = 0;
  // Above the number of undo steps recorded in a single test here, so no step is dropped before it
  // is checked.
  Integer undoMax() const override { return 30; }
  bool titleFullpath() const override { return false; }
  Integer fillLimit() const override { return limit; }
  Integer fillTarget() const override { return target; }
  Integer wandLimit() const override { return wLimit; }
  Integer wandTarget() const override { return wTarget; }
};

// Writes the click events the spy recorder does not know.
struct BucketSpy final : IPaperRecorder {
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  // Logs index, point, target, limit, aa, mat and code in that order, with "6/" as fixed text. The
  // tests below see code 7 for a fill, 8 for an erase and 9 for the magic wand.
  void pushEventFillClick(Integer i, TPoint p, Integer t, Integer l, bool aa, Byte mat,
                          Integer code) override {
    test::recorderLog().push_back("click " + std::to_string(i) + " (" + std::to_string(p.x) + "," +
                                  std::to_string(p.y) + ") " + std::to_string(t) + " " +
                                  std::to_string(l) + " " + std::to_string(aa) + " " +
                                  std::to_string(mat) + " 6/" + std::to_string(code));
  }
  // Logs the size of the channel but not its contents, so a matching entry says nothing about
  // which pixels were covered.
  void pushEventAlpha(Integer i, Integer m, const TChannel& ch, TPoint p, Byte mat, Byte t, Word l,
                      bool aa, Integer code) override {
    test::recorderLog().push_back(
        "alpha " + std::to_string(i) + " " + std::to_string(m) + " " + std::to_string(ch.Width()) +
        "x" + std::to_string(ch.Height()) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) +
        ") " + std::to_string(mat) + " " + std::to_string(t) + " " + std::to_string(l) + " " +
        std::to_string(aa) + " 13/" + std::to_string(code));
  }
  // The unnamed parameters are left out of the entry, which holds just the index, the origin, the
  // size and the code.
  void pushEventAlphaEx(Integer i, Integer, const TChannel&, TPoint, TPoint o, sSize sz, Byte, Byte,
                        Word, bool, Integer code) override {
    test::recorderLog().push_back("alphaex " + std::to_string(i) + " (" + std::to_string(o.x) +
                                  "," + std::to_string(o.y) + ") " + std::to_string(sz.x) + "x" +
                                  std::to_string(sz.y) + " 13/" + std::to_string(code));
  }
};

// A 24 x 16 paper; layer 1 (active, 24 x 16 at view position 0) is transparent with an opaque
// 6 x 4 box of colour 0xFF808080 at (4, 3).
struct BucketDoc {
  // Declared first so that the recorder factory is in place when the constructor body makes the
  // paper. Members are destroyed in reverse order, so the paper also goes before the settings it
  // points to and before the hooks.
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<BucketSpy>();
    };
  }};
  BucketSettings settings;
  std::unique_ptr<TPaper> paper;
  TStroke stroke;
  Integer layer = 0;

  BucketDoc() {
    // The log is shared by all tests, so entries left by an earlier test are dropped here.
    test::recorderLog().clear();
    paper = test::makePaper(&settings);
    EXPECT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("f", paper->FlowImage(), 24, 16, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.setOpaque(1.0f);
    stroke.SetDrawColor(0xFF0000FFu);
    layer = paper->CreateLayer(paper->getLayerCount(), 24, 16, LM_STD, 255, true);
    paper->EventLayerActive(flow(), layer, emLayerImage);
    // Covers x 4 to 9 and y 3 to 6. The pixels are written straight into the layer image, so the
    // box adds no undo step and undoCount() still starts at 0.
    for (Integer y = 3; y < 7; ++y)
      for (Integer x = 4; x < 10; ++x) at()->Image()->setPixel(x, y, 0xFF808080u);
    // Drops whatever the set-up logged, which lets a test compare the whole log with its own
    // entries.
    test::recorderLog().clear();
  }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // A negative index stands for the fixture's own layer, since 0 is a real index. The layer is
  // looked up on each call, so the result follows a layer object that was replaced at that index.
  CLayerData* at(Integer i = -1) const { return paper->getLayer(i < 0 ? layer : i); }
  std::vector<std::string>& log() { return test::recorderLog(); }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
  // The index, rectangle and update type that eventLayerUndo hands back are dropped; the tests
  // check the resulting pixels or selection instead.
  bool undo() {
    Integer idx;
    TRect r;
    udUpdateType t;
    return paper->eventLayerUndo(flow(), idx, r, t);
  }
  // Row by row, so the pixel (x, y) is at y * 24 + x. For example (5, 4) is entry 101.
  std::vector<Cardinal> pixels(Integer i = -1) const {
    std::vector<Cardinal> v;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 24; ++x) v.push_back(at(i)->Image()->getColor(x, y));
    return v;
  }
  // With t and l at -1 the target and limit come from the settings; other values are used in their
  // place, as when a recorded click is replayed.
  bool fill(TPoint p, bool erase = false, bool record = true, Integer t = -1, Integer l = -1) {
    return paper->eventFloodFill(flow(), layer, p, false, erase, record, t, l);
  }
  // The active selection's values over the paper.
  std::vector<Integer> selection() const {
    // The result has 24 * 16 = 384 entries even with no selection, when each of them is 0.
    std::vector<Integer> v;
    const CMaskData* md = paper->getActiveMaskData();
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 24; ++x) {
        Cardinal s = md != nullptr && md->hasMask() ? md->getMaskValue(x, y) : 0;
        // 0xFFFFFFFF is not a coverage value, so it is turned into 0 and such a pixel compares as
        // unselected.
        v.push_back(s == 0xFFFFFFFFu ? 0 : Integer(s));
      }
    return v;
  }
};

// The upper bounds are exclusive, matching the loops in BucketDoc and the update rectangle {4, 3,
// 10, 7}. Change all of them together if the box moves.
bool inBucketBox(Integer x, Integer y) { return x >= 4 && x < 10 && y >= 3 && y < 7; }

TEST(PaperFloodFill, FillPaintsTheConnectedAreaRecordsTheClickAndUndoes) {
  BucketDoc d;
  const auto before = d.pixels();
  TPoint click{5, 4};
  ASSERT_TRUE(d.fill(click));
  EXPECT_EQ(click, (TPoint{5, 4}));  // handed back as recorded
  // With limit 0 the search stays on the clicked grey, and the transparent pixels around the box
  // stop it. Each pixel is compared, so a leak of a single pixel fails the test.
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x)
      EXPECT_EQ(d.at()->Image()->getColor(x, y),
                inBucketBox(x, y) ? 0xFF0000FFu : before[y * 24 + x])
          << x << "," << y;
  // Right and bottom are exclusive: the last painted pixel is (9, 6), which gives 10 and 7.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 3, 10, 7}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"click 1 (5,4) 0 0 0 0 6/7"}));
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.pixels(), before);
  // Erase: the box becomes transparent.
  click = {5, 4};
  ASSERT_TRUE(d.fill(click, true));
  // Just the alpha is checked, because the colour left under a fully transparent pixel does not
  // matter here.
  EXPECT_EQ(d.at()->Image()->getColor(5, 4) >> 24, 0u);
  EXPECT_EQ(d.log().back(), "click 1 (5,4) 0 0 0 0 6/8");
}

TEST(PaperFloodFill, VisibleTargetSearchesTheCompositeAndPaintsTheLayer) {
  BucketDoc d;
  // A second layer on top, empty, becomes active; the composite shows layer 1's box.
  const Integer top = d.paper->CreateLayer(d.paper->getLayerCount(), 24, 16, LM_STD, 255, true);
  d.paper->EventLayerActive(d.flow(), top, emLayerImage);
  // The box was drawn directly into layer 1, so the merged image has to be brought up to date
  // before a search with target 1 reads it.
  d.paper->UpdateMergedImages(nullptr);
  const auto below = d.pixels(1);
  TPoint click{6, 5};
  // Target 1 and limit 0 are passed explicitly although the click is recorded, and the log entry
  // shows those values rather than the profile's.
  ASSERT_TRUE(d.paper->eventFloodFill(d.flow(), top, click, false, false, true, 1, 0));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x)
      EXPECT_EQ(d.at(top)->Image()->getColor(x, y) >> 24, inBucketBox(x, y) ? 255u : 0u);
  EXPECT_EQ(d.pixels(1), below);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"click 2 (6,5) 1 0 0 0 6/7"}));
  // Target 0 searches the layer itself: its transparent part fills.
  click = {0, 0};
  // After the first fill the top layer is opaque in the box and transparent elsewhere, so a click
  // at (0, 0) starts on a transparent pixel.
  ASSERT_TRUE(d.paper->eventFloodFill(d.flow(), top, click, false, false, true, 0, 0));
  EXPECT_EQ(d.at(top)->Image()->getColor(0, 0) >> 24, 255u);
}

TEST(PaperFloodFill, MaskModeSearchesTheLayerMask) {
  BucketDoc d;
  ASSERT_TRUE(d.at()->CreateLayerMask(lmHide));  // all 0
  d.at()->LayerMask()->setPixel(2, 2, 255);      // a bump the search stops at
  // The edit mode decides what the fill searches and writes, so the switch has to come before the
  // click.
  d.paper->EventLayerActive(d.flow(), d.layer, emLayerMask);
  ASSERT_EQ(d.paper->EditMode(), emLayerMask);
  d.stroke.setOpaque(1.0f);
  TPoint click{10, 10};
  ASSERT_TRUE(d.fill(click));
  const CBlockVCH* m = d.at()->LayerMask();
  // The mask's zeros (not the layer's pixels) were searched: the box is filled too, the bump
  // keeps its value and the rest became opaque.
  EXPECT_EQ(m->getColor(5, 4), 255u);
  EXPECT_EQ(m->getColor(0, 0), 255u);
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(d.undo());
  // The mask is fetched again instead of read through m, so the check does not depend on undo
  // keeping the same mask object.
  EXPECT_EQ(d.at()->LayerMask()->getColor(0, 0), 0u);
}

TEST(PaperFloodFill, ClicksOffThePaperAndTolerancesKeptToAByte) {
  BucketDoc d;
  // On a 24 x 16 paper the valid coordinates end at 23 and 15, so 24 and 16 are the first values
  // past the edge.
  for (TPoint p : {TPoint{-1, 0}, TPoint{24, 0}, TPoint{0, 16}}) {
    EXPECT_FALSE(d.fill(p)) << p.x << "," << p.y;
    EXPECT_FALSE(d.paper->eventMagicWand2(d.flow(), d.layer, p, matNew, false, true, -1, -1));
  }
  // A selection reaching off the paper does not let such a click through.
  auto sel = std::make_unique<CMaskData>(0, 40, 40);
  sBox all{0, 0, 40, 40};
  sel->Image()->fillArea(&all, 255);
  sel->setViewPos({8, 8});
  sel->updateMipmap();
  CMaskMngr* mm = d.paper->__getMaskMngr();
  // insertAt takes ownership of the mask, so everything done through sel has to happen before this
  // line. The index it returns makes the new mask the current one.
  mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  for (TPoint p : {TPoint{-1, 0}, TPoint{24, 0}, TPoint{0, 16}}) EXPECT_FALSE(d.fill(p));
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
  // The profile's 100000 acts as 255 (everything fills) and is recorded so; -5 as 0.
  d.settings.limit = 100000;
  TPoint click{0, 0};
  // At 255 the difference between the transparent pixels and the grey box is within tolerance, so
  // a fill from (0, 0) runs through the box at (5, 4) too.
  ASSERT_TRUE(d.fill(click));
  EXPECT_EQ(d.at()->Image()->getColor(5, 4), 0xFF0000FFu);
  EXPECT_EQ(d.log().back(), "click 1 (0,0) 0 255 0 0 6/7");
  d.settings.limit = -5;
  click = {0, 0};
  ASSERT_TRUE(d.fill(click));
  EXPECT_EQ(d.log().back(), "click 1 (0,0) 0 0 0 0 6/7");
  // A replayed limit of 65535 acts as 255.
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  click = {0, 0};
  ASSERT_TRUE(d.fill(click, false, false, 0, 65535));
  EXPECT_EQ(d.at()->Image()->getColor(5, 4), 0xFF0000FFu);
}

TEST(PaperFloodFill, ReplayUsesTheGivenValuesNotTheProfile) {
  BucketDoc d;
  d.settings.limit = 255;  // the profile changed since the recording
  TPoint click{0, 0};
  // The given limit 0 stops the search at the box, while the profile's 255 would have run through
  // it. With record off, neither a log entry nor an undo step is made.
  ASSERT_TRUE(d.fill(click, false, false, 0, 0));
  EXPECT_EQ(d.at()->Image()->getColor(5, 4), 0xFF808080u);  // the box was not reached
  EXPECT_EQ(d.at()->Image()->getColor(0, 0), 0xFF0000FFu);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperFloodFill, FlowAlphaThatCannotHoldTheSourceFails) {
  // A paper larger than the flow a small layer binds: the source cannot be held.
  BucketSettings settings;
  auto paper = test::makePaper(&settings);
  EXPECT_TRUE(paper->startPaintMode());
  paper->eventEditCreate("s", paper->FlowImage(), 200, 150, 72, false, false);
  TStroke stroke;
  paper->setActiveStroke(&stroke);
  const Integer i = paper->CreateLayer(paper->getLayerCount(), 8, 8, LM_STD, 255, true);
  TFlowImage small(paper.get());
  // Binds the flow to the 8 x 8 layer, which leaves its alpha narrower than the 200 pixels of the
  // paper.
  paper->SetFlow(&small, i, true);
  // The test rests on this: a flow wide enough for the paper could hold the source, and the calls
  // below would have no reason to fail.
  ASSERT_LT(small.getMask(0)->Width(), 200);
  test::recorderLog().clear();
  TPoint click{2, 2};
  EXPECT_FALSE(paper->eventFloodFill(&small, i, click, false, false, true, -1, -1));
  EXPECT_FALSE(paper->eventMagicWand2(&small, i, click, matNew, false, true, -1, -1));
  EXPECT_EQ(paper->getLayer(i)->Image()->getColor(2, 2) >> 24, 0u);
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_EQ(paper->getUndoMngr()->getUndoCnt(), 0);
}

TEST(PaperFloodFill, MagicWandSelectsExtendsAndUndoesExactly) {
  BucketDoc d;
  TPoint click{5, 4};
  ASSERT_TRUE(d.paper->eventMagicWand2(d.flow(), d.layer, click, matNew, false, true, -1, -1));
  auto s = d.selection();
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x) EXPECT_EQ(s[y * 24 + x], inBucketBox(x, y) ? 255 : 0);
  // The wand also switches the selection on and shows it, besides storing its values.
  EXPECT_TRUE(d.paper->isMaskEnable());
  EXPECT_TRUE(d.paper->isMaskVisible());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"click 1 (5,4) 0 0 0 0 6/9"}));
  // Adding the transparent outside selects everything; undo gives the box back exactly.
  const auto first = d.selection();
  click = {0, 0};
  // The target still comes from the profile through -1, while the limit 10 is explicit. In the log
  // entry the final 1 before the code is matAdd, where matNew gave 0.
  ASSERT_TRUE(d.paper->eventMagicWand2(d.flow(), d.layer, click, matAdd, false, true, -1, 10));
  EXPECT_EQ(d.log().back(), "click 1 (0,0) 0 10 0 1 6/9");
  for (Integer v : d.selection()) EXPECT_EQ(v, 255);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.selection(), first);
}

TEST(PaperSeedFill, FrontEndsFillAndSelectAndRecordTheCoverage) {
  BucketDoc d;
  d.settings.limit = 10;
  TPoint click{5, 4};
  ASSERT_TRUE(d.paper->eventSeedFill(d.flow(), d.layer, click, false, false, true));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x)
      EXPECT_EQ(d.at()->Image()->getColor(x, y) == 0xFF0000FFu, inBucketBox(x, y)) << x << "," << y;
  // The recorded channel is the flow's alpha, whose size need not equal the layer's 24 x 16, so
  // the expected text is built from the real size.
  const std::string flowSize = std::to_string(d.flow()->getMask(0)->Width()) + "x" +
                               std::to_string(d.flow()->getMask(0)->Height());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"alpha 1 0 " + flowSize + " (5,4) 0 0 10 0 13/0"}));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 3, 10, 7}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at()->Image()->getColor(5, 4), 0xFF808080u);
  click = {5, 4};
  // The wand reads its own limit, wLimit, which is still 0. The entry therefore shows 0 where the
  // fill's entry showed 10.
  ASSERT_TRUE(d.paper->eventMagicWand(d.flow(), d.layer, click, matNew, false, true));
  EXPECT_EQ(d.log().back(), "alpha 1 0 " + flowSize + " (5,4) 0 0 0 0 13/1");
  const auto s = d.selection();
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x) EXPECT_EQ(s[y * 24 + x], inBucketBox(x, y) ? 255 : 0);
}

TEST(PaperSeedFill, QueueOverflowWarnsAndChangesNothing) {
  // An H-tree of 1-pixel corridors leaves far more than 8192 seeds pending.
  BucketSettings settings;
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<BucketSpy>();
    };
  }};
  test::WarningCapture warnings;
  test::recorderLog().clear();
  auto paper = test::makePaper(&settings);
  EXPECT_TRUE(paper->startPaintMode());
  paper->eventEditCreate("h", paper->FlowImage(), 1024, 1024, 72, false, false);
  TStroke stroke;
  paper->setActiveStroke(&stroke);
  const Integer i = paper->CreateLayer(paper->getLayerCount(), 1024, 1024, LM_STD, 255, true);
  paper->EventLayerActive(paper->FlowImage(), i, emLayerImage);
  CBlockVMTC* img = paper->getLayer(i)->Image();
  // Corridors: the H-tree's pixels white on black.
  struct Seg {
    Integer x, y, level;
  };
  // A list of segments still to draw, used as a stack in place of recursion. Each entry holds the
  // centre and the depth of one segment.
  std::vector<Seg> segs{{512, 512, 0}};
  for (Integer y = 0; y < 1024; ++y)
    for (Integer x = 0; x < 1024; ++x) img->setPixel(x, y, 0xFF000000u);
  while (!segs.empty()) {
    const Seg s = segs.back();
    segs.pop_back();
    // The half length halves every second level: 256 at levels 0 and 1, 128 at 2 and 3, down to 2
    // at 14 and 15. Level 16 gives 1 and ends the branch. Along one axis the halves add up to 510,
    // so the tree spans 2 to 1022 and stays inside the image.
    const Integer half = 256 >> (s.level / 2);
    if (half < 2) continue;
    // Even levels run across and odd levels down. The first segment covers x 256 to 768 at y 512,
    // and its children are vertical segments centred on its two ends.
    const bool hz = s.level % 2 == 0;
    for (Integer k = -half; k <= half; ++k)
      img->setPixel(hz ? s.x + k : s.x, hz ? s.y : s.y + k, 0xFFFFFFFFu);
    segs.push_back({hz ? s.x - half : s.x, hz ? s.y : s.y - half, s.level + 1});
    segs.push_back({hz ? s.x + half : s.x, hz ? s.y : s.y + half, s.level + 1});
  }
  test::recorderLog().clear();
  TPoint click{512, 512};
  EXPECT_FALSE(paper->eventSeedFill(paper->FlowImage(), i, click, false, false, true));
  // An ASSERT, because the next line reads the first warning and needs it to exist.
  ASSERT_EQ(warnings.count(), 1);
  // The text says that the area is too complex.
  EXPECT_EQ(warnings.warnings()[0], u"領域が複雑すぎます");
  EXPECT_EQ(img->getColor(512, 512), 0xFFFFFFFFu);
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_EQ(paper->getUndoMngr()->getUndoCnt(), 0);
  // The current fill has no such limit.
  click = {512, 512};
  EXPECT_TRUE(paper->eventFloodFill(paper->FlowImage(), i, click, false, false, true, 0, 0));
}

TEST(PaperSeedFill, ApplyStepsFromADecodedChannel) {
  BucketDoc d;
  // The player decodes the recorded coverage into the flow alpha, then applies it.
  auto decode = [&] {
    TChannel* a = d.flow()->getMask(0);
    a->PixelFill(0);
    for (Integer y = 2; y < 5; ++y)
      for (Integer x = 1; x < 4; ++x) *a->at(x, y) = 255;
  };
  decode();
  ASSERT_TRUE(d.paper->__eventSeedFill_Old(d.flow(), d.layer, {2, 3}, false, false, false));
  EXPECT_EQ(d.at()->Image()->getColor(2, 3), 0xFF0000FFu);
  // The layer is transparent at both (2, 3) and (0, 3), yet just the first is painted: the decoded
  // channel decides the area, not a new search.
  EXPECT_EQ(d.at()->Image()->getColor(0, 3) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{1, 2, 4, 5}));
  decode();
  ASSERT_TRUE(d.paper->__eventMagicWand_Old(d.flow(), d.layer, {2, 3}, matNew, false, false));
  auto s = d.selection();
  EXPECT_EQ(s[3 * 24 + 2], 255);
  EXPECT_EQ(s[3 * 24 + 5], 0);
  decode();
  // This variant also takes the origin and size of the covered area, here the whole paper.
  ASSERT_TRUE(d.paper->__eventMagicWandEx(d.flow(), d.layer, {2, 3}, {0, 0}, {24, 16}, matAdd,
                                          false, false));
  EXPECT_EQ(d.selection()[2 * 24 + 1], 255);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperSeedFill, ExFillReplacesTheLayerAndUndoesTheReplacement) {
  BucketDoc d;
  // The ID tells the layer object apart from a replacement at the same index, which the pixels
  // alone could not show.
  const Integer id = d.at()->getUniqueID();
  TChannel* a = d.flow()->getMask(0);
  a->PixelFill(0);
  *a->at(6, 5) = 255;
  // Just (6, 5) is set in the alpha, so one pixel of the box is painted. The last argument turns
  // on recording and the undo step.
  ASSERT_TRUE(
      d.paper->__eventSeedFillEx(d.flow(), d.layer, {6, 5}, {0, 0}, {24, 16}, false, false, true));
  EXPECT_NE(d.at()->getUniqueID(), id);
  EXPECT_EQ(d.at()->Image()->getColor(6, 5), 0xFF0000FFu);
  EXPECT_EQ(d.log().back(), "alphaex 1 (0,0) 24x16 13/2");
  ASSERT_TRUE(d.undo());
  // Undo puts the original layer back under its old ID instead of painting the old pixels into the
  // replacement.
  EXPECT_EQ(d.at()->getUniqueID(), id);
  EXPECT_EQ(d.at()->Image()->getColor(6, 5), 0xFF808080u);
}

}  // namespace
}  // namespace vg
