/*
 * Tests the runner that binds a kernel to a layer, its selection and its flow image. CheckParams
 * tells whether there is anything to work on, Filter only runs the kernel, Updates previews from
 * the backup copy until Recovery or Revert takes it back, and EventFilter applies a step and, with
 * push on, records it with an undo. Small kernels that record, fail or throw expose what the
 * runner passes in and how it restores the layer. What they saw sits in one static object that
 * SetUp resets. The last tests cover the gradient map's record and the weights read by rows.
 */
#include "filters/filterCore.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "codec/stream.h"
#include "layers/maskData.h"
#include "gradient/colorSlot.h"
#include "gradient/gradObj.h"
#include "materials/gradSetFile.h"

#include "core/colorConv.h"
#include "core/pixelPut.h"
#include "filterFixture.h"
#include "filters/effectWeightRows.h"
#include "filters/filterCommands.h"
#include "filters/filterTable.h"

namespace vg {
namespace {

using test::FilterDoc;

// What the last kernel call saw.
struct SSeenContext {
  // A shallow copy: its pointers hold only while the runner and the document of that call are
  // alive.
  sFlt4Params params;
  Integer calls = 0;
  Integer len = -1;
  Cardinal weightAt00 = 0;
};
// A kernel is a plain function with no room for state, so it leaves its findings in this shared
// object.
SSeenContext& seenContext() {
  static SSeenContext s;
  return s;
}

// Records the context and paints dstRect's first pixel; answers true.
bool recordingKernel(sFlt4Params* p, const void*, Integer len) {
  SSeenContext& s = seenContext();
  s.params = *p;
  // Counted before the context is checked, so a call that ends in a refusal shows up too.
  ++s.calls;
  s.len = len;
  s.weightAt00 = p->fnEffectMask(p->maskData, &p->layerPos, p->dstRect.x0, p->dstRect.y0);
  if (!isValidFlt4Params(p)) return false;
  p->layerTC->setPixel(p->dstRect.x0, p->dstRect.y0, 0xFF123456u);
  return true;
}

// Inverts the first rows of dstRect, then runs out of memory.
bool throwingKernel(sFlt4Params* p, const void*, Integer) {
  // Needs a dstRect at least five rows high. The rows are left half done on purpose, so a missing
  // restore would be visible.
  for (Integer y = p->dstRect.y0; y < p->dstRect.y0 + 5; ++y)
    for (Integer x = p->dstRect.x0; x < p->dstRect.x1; ++x)
      p->layerTC->setPixel(x, y, ~p->layerTC->getColor(x, y));
  throw std::bad_alloc();
}

// Writes a pixel, then refuses.
bool failingKernel(sFlt4Params* p, const void*, Integer) {
  p->layerTC->setPixel(p->dstRect.x0, p->dstRect.y0, 0xFF00FF00u);
  return false;
}

// The plain transcription of the invert and grayscale kernels over a flat copy.
void plainPointFilter(TMTC& img, const sRect& r, bool invert, const CMaskData* sel,
                      TPoint layerPos) {
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      Cardinal w = 255;
      if (sel != nullptr && sel->hasMask()) {
        // The rectangle is in image coordinates and the selection in paper coordinates. With the
        // layer at (10, 20), image pixel (15, 25) asks for the selection at (5, 5).
        w = sel->getMaskValue(x - layerPos.x, y - layerPos.y);
        // An answer above 255 is no weight and counts as not selected.
        if (w > 255) w = 0;
      }
      if (w == 0) continue;
      psBGRA px = img.seekPixel(x, y);
      Cardinal c;
      if (invert) {
        c = Cardinal(255 - px->b) | Cardinal(255 - px->g) << 8 | Cardinal(255 - px->r) << 16 |
            Cardinal(px->a) << 24;
      } else {
        const Cardinal l = calcLuma(px);
        // The product copies the luma into all four bytes, so 0x40 becomes 0x40404040.
        c = l * 0x01010101u;
      }
      putPixelStd(px, c, w);
    }
}

class FilterRunner : public ::testing::Test {
 protected:
  FilterDoc doc;
  void SetUp() override { seenContext() = SSeenContext{}; }
};

TEST_F(FilterRunner, NoSelectionWorksOnTheWholeLayerAtFullWeight) {
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &recordingKernel, false);
  ASSERT_TRUE(core.CheckParams());
  EXPECT_EQ(core.maskRect(), (sRect{0, 0, 70, 50}));
  EXPECT_TRUE(core.Filter(nullptr, 0, nullptr));
  const sFlt4Params& p = seenContext().params;
  EXPECT_EQ(p.dstRect, (sRect{0, 0, 70, 50}));
  EXPECT_EQ(p.fnEffectMask, &effectMaskNone);
  EXPECT_EQ(seenContext().weightAt00, 255u);
  // The kernel writes straight into the layer's image. The flow image and the runner's backup are
  // separate buffers it can read from.
  EXPECT_EQ(p.layerTC, doc.layer()->Image());
  EXPECT_EQ(p.flowTC, doc.flow()->getImage(0));
  EXPECT_EQ(p.bkupTC, core.bkupTC());
  // Filter changes no field of the runner.
  EXPECT_FALSE(core.IsDirty());
  // A view rectangle clips the destination; one that misses leaves it empty and invalid.
  const sRect view{60, 40, 90, 90};
  EXPECT_TRUE(core.Filter(nullptr, 0, &view));
  EXPECT_EQ(seenContext().params.dstRect, (sRect{60, 40, 70, 50}));
  const sRect away{100, 0, 120, 10};
  EXPECT_FALSE(core.Filter(nullptr, 0, &away));
}

TEST_F(FilterRunner, SelectionGivesItsRectangleAndWeights) {
  doc.layer()->setViewPos({10, 20});
  doc.selection(5, 5, 30, 20, 200);
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &recordingKernel, false);
  ASSERT_TRUE(core.CheckParams());
  // Paper (5, 5) is layer (15, 25).
  EXPECT_EQ(core.maskRect(), (sRect{15, 25, 45, 45}));
  EXPECT_TRUE(core.Filter(nullptr, 0, nullptr));
  EXPECT_EQ(seenContext().params.fnEffectMask, &effectMaskSelection);
  EXPECT_EQ(seenContext().weightAt00, 200u);
  EXPECT_EQ(seenContext().params.layerPos, (TPoint{10, 20}));
  // Outside the selection image nothing is selected.
  const sFlt4Params& p = seenContext().params;
  // Layer pixel (0, 0) is paper (-10, -20), so the lookup runs off the selection and has to answer
  // 0, not fail.
  EXPECT_EQ(p.fnEffectMask(p.maskData, &p.layerPos, 0, 0), 0u);
}

TEST_F(FilterRunner, SelectionOffTheLayerMakesItUnusable) {
  // The layer ends at x = 70, so a selection starting at 200 shares no pixel with it. Even with
  // push on, the refusal comes before the kernel, the log and the undo.
  doc.selection(200, 0, 10, 10, 255);
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &recordingKernel, true);
  EXPECT_FALSE(core.CheckParams());
  EXPECT_FALSE(core.EventFilter(87));
  EXPECT_EQ(seenContext().calls, 0);
  EXPECT_FALSE(eventFilterMono(doc.paper.get(), doc.flow(), 0, nullptr, true));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
  CFlt4Core none(doc.paper.get(), doc.flow(), 5, &recordingKernel, true);  // no such layer
  EXPECT_FALSE(none.CheckParams());
}

TEST_F(FilterRunner, PushOffChangesPixelsAndFlowOnly) {
  auto expect = doc.pixels();
  plainPointFilter(*expect, {0, 0, 70, 50}, true, nullptr, {});
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelNega, false);
  ASSERT_TRUE(core.CheckParams());
  EXPECT_TRUE(core.EventFilter(81));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *expect));
  // The step also has to reach the flow image, or the next filter would read pixels from before
  // this one.
  const TMTC* flow = doc.flow()->getImage(0);
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) ASSERT_EQ(flow->getColor(x, y), expect->getColor(x, y));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
  EXPECT_EQ(core.UpdateRect(), (sRect{0, 0, 0, 0}));
}

TEST_F(FilterRunner, PreviewsAreTakenBackExactly) {
  auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelNega, true);
  ASSERT_TRUE(core.CheckParams());
  // Without a preview there is nothing to take back, and both calls say so by answering false.
  EXPECT_FALSE(core.Recovery(nullptr));  // never previewed
  EXPECT_FALSE(core.Revert(true));
  EXPECT_TRUE(core.Updates(nullptr, 0));
  EXPECT_TRUE(core.IsDirty());
  EXPECT_FALSE(test::sameImage(*doc.pixels(), *before));
  // The second preview starts from the copy again: still one inversion.
  EXPECT_TRUE(core.Updates(nullptr, 0));
  // The reference is built from the backup copy, so a second preview laid over the first would
  // show up as the original pixels.
  auto once = test::flatLayer(*core.bkupTC());
  plainPointFilter(*once, {0, 0, 70, 50}, true, nullptr, {});
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *once));
  EXPECT_TRUE(core.Revert(false));
  EXPECT_FALSE(core.IsDirty());
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  // Either flag alike.
  EXPECT_TRUE(core.Updates(nullptr, 0));
  sRect r;
  EXPECT_TRUE(core.Recovery(&r));
  EXPECT_EQ(r, (sRect{0, 0, doc.layer()->viewSize().x, doc.layer()->viewSize().y}));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
}

// Every reduced level of the layer read flat (level 0 left out).
std::vector<std::unique_ptr<TMTC>> reducedLevels(const CLayerData& ld) {
  std::vector<std::unique_ptr<TMTC>> v;
  // Level 0 is the layer's image itself, which the tests compare separately.
  const TBlockVMTCList& levels = ld.ImageList();
  for (std::size_t k = 1; k < levels.size(); ++k) v.push_back(test::flatLayer(*levels[k]));
  return v;
}

TEST(FilterRunnerLevels, TakingPreviewsBackRestoresEveryReducedLevel) {
  // Layers with uniform, transparent, half-transparent and committed blocks; previews taken
  // back copy the levels kept at the first preview. They are the layer's levels from before,
  // byte for byte, and agree with the levels reduced again from the restored image (the plain
  // path) in every visible pixel and every alpha.
  struct Case {
    Integer w, h;
    unsigned seed;
  };
  for (const Case& c : {Case{70, 50, 3}, Case{130, 97, 8}, Case{200, 64, 11}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    FilterDoc doc(c.w, c.h, c.seed);
    const auto before = doc.pixels();
    const auto levels = reducedLevels(*doc.layer());
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelNega, false);
    ASSERT_TRUE(core.CheckParams());
    // The later rounds repeat the preview after a restore, so levels that are spoiled by being
    // copied back once would be found.
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(core.Updates(nullptr, 0));
      ASSERT_TRUE(core.Recovery(nullptr));
      EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
      const auto now = reducedLevels(*doc.layer());
      ASSERT_EQ(now.size(), levels.size());
      for (std::size_t k = 0; k < now.size(); ++k)
        EXPECT_TRUE(test::sameImage(*now[k], *levels[k]));
    }
    // Forces the levels to be computed anew from the restored image, independent of the ones the
    // runner kept.
    doc.layer()->updateMipmapCaches(true);
    const auto plain = reducedLevels(*doc.layer());
    for (std::size_t k = 0; k < plain.size(); ++k)
      for (Integer y = 0; y < plain[k]->Height(); ++y)
        for (Integer x = 0; x < plain[k]->Width(); ++x) {
          const Cardinal want = plain[k]->seekPixel(x, y)->word();
          const Cardinal got = levels[k]->seekPixel(x, y)->word();
          // Under zero alpha the colour bits may differ between the two paths, as they cannot be
          // seen, so only the alpha is compared there.
          if (want >> 24 == 0)
            ASSERT_EQ(got >> 24, 0u) << "level " << k + 1 << " at " << x << "," << y;
          else
            ASSERT_EQ(got, want) << "level " << k + 1 << " at " << x << "," << y;
        }
  }
}

TEST(FilterRunnerLevels, AStepOrARebindDropsTheKeptLevels) {
  // After the kernel ran as a step (push off), or the runner was bound again to a changed
  // layer, previews are taken back by reducing again: the restored levels follow the copy.
  FilterDoc doc(96, 64, 5);
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelNega, false);
  ASSERT_TRUE(core.Updates(nullptr, 0));
  ASSERT_TRUE(core.Recovery(nullptr));
  // The inversion stays in the layer while the levels kept by the first preview still show the
  // state before it. Copying those back later would leave reduced levels that contradict the
  // image.
  ASSERT_TRUE(core.EventFilter(0));
  ASSERT_TRUE(core.SetParams(doc.paper.get(), doc.flow(), 0, &kernelNega, false));
  const auto inverted = doc.pixels();
  doc.layer()->updateMipmapCaches(true);
  const auto levels = reducedLevels(*doc.layer());
  ASSERT_TRUE(core.Updates(nullptr, 0));
  ASSERT_TRUE(core.Recovery(nullptr));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *inverted));
  const auto now = reducedLevels(*doc.layer());
  for (std::size_t k = 0; k < now.size(); ++k) EXPECT_TRUE(test::sameImage(*now[k], *levels[k]));
}

TEST_F(FilterRunner, WrongLengthIsRefusedUntouched) {
  auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelMono, true);
  // This kernel takes no record, so a length of 8 is refused, and with it the two-value record
  // below.
  EXPECT_FALSE(core.Filter(nullptr, 8, nullptr));
  sFltObj2 two;
  clearFltObj2(two);
  EXPECT_FALSE(core.EventFilter(87, two));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
}

TEST_F(FilterRunner, FailingOrThrowingKernelLeavesTheLayerAsItWas) {
  auto before = doc.pixels();
  {
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &failingKernel, true);
    EXPECT_FALSE(core.EventFilter(87));
  }
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  test::WarningCapture warnings;
  SFilterRow row = filterRow(fiMono);
  row.kernel = &throwingKernel;
  test::FakeFilterWindow window(doc.paper.get());
  // The command catches the failed allocation, restores the layer, warns once and answers false.
  EXPECT_FALSE(runFilterCommand(row, &window, doc.flow(), 0, true));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_EQ(doc.undoCount(), 0);
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_EQ(warnings.warnings()[0], kMemoryFailText);
  // The replay entries catch nothing.
  EXPECT_THROW(runFilterEntry(row, nullptr, doc.paper.get(), doc.flow(), 0, false, nullptr),
               std::bad_alloc);
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  resetLastFilter();
}

TEST_F(FilterRunner, RecordedStepUndoesAndRedoesBitForBit) {
  doc.selection(3, 4, 60, 40);
  const CMaskData* sel = doc.paper->getActiveMaskData();
  // Never runs its kernel; it only supplies the rectangle the reference works on.
  CFlt4Core probe(doc.paper.get(), doc.flow(), 0, &kernelMono, true);
  for (const auto& [entry, code, invert] :
       {std::tuple{&eventFilterMono, 87, false}, std::tuple{&eventFilterNega, 81, true}}) {
    doc.log().clear();
    // Taken anew in each round, because the redo at the end leaves the filtered pixels in the
    // layer for the next filter.
    auto start = doc.pixels();
    auto want = doc.pixels();
    plainPointFilter(*want, probe.maskRect(), invert, sel, doc.layer()->ViewPos());
    // Counted relative to what is already there, so earlier undo steps do not matter.
    const Integer undos = doc.undoCount();
    EXPECT_TRUE(entry(doc.paper.get(), doc.flow(), 0, nullptr, true));
    EXPECT_TRUE(test::sameImage(*doc.pixels(), *want)) << code;
    ASSERT_EQ(doc.log().size(), 1u);
    EXPECT_EQ(doc.log()[0], "filter 32/" + std::to_string(code) + " 0 " +
                                std::to_string(doc.paper->getActiveMaskIndex()));
    EXPECT_EQ(doc.undoCount(), undos + 1);
    ASSERT_TRUE(test::undoOnce(*doc.paper));
    EXPECT_TRUE(test::sameImage(*doc.pixels(), *start)) << code;
    ASSERT_TRUE(test::redoOnce(*doc.paper));
    EXPECT_TRUE(test::sameImage(*doc.pixels(), *want)) << code;
  }
}

TEST_F(FilterRunner, ReplayGivesTheRecordedPixelsWithoutUndoOrEvents) {
  FilterDoc twin;
  doc.selection(3, 4, 60, 40);
  twin.selection(3, 4, 60, 40);
  twin.log().clear();
  // Push off is the replay path, the twin of the command run on doc below. Both start from equal
  // pixels and selections, so the results have to match exactly.
  EXPECT_TRUE(eventFilterNega(twin.paper.get(), twin.flow(), 0, nullptr, false));
  EXPECT_TRUE(twin.log().empty());
  EXPECT_EQ(twin.undoCount(), 0);
  test::FakeFilterWindow window(doc.paper.get());
  EXPECT_TRUE(filterNega(&window, doc.flow(), 0, false));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *twin.pixels()));
  EXPECT_EQ(doc.log().size(), 1u);
  EXPECT_EQ(doc.undoCount(), 1);
  resetLastFilter();
}

TEST_F(FilterRunner, UpdateRectIsOnThePaper) {
  // A layer whose paper origin sits at image (10, 20); the selection covers paper (5..25, 6..16).
  doc.layer()->Image()->ClearAll();
  doc.layer()->setViewPos({10, 20});
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) doc.layer()->Image()->setPixel(x, y, 0xFF808080u);
  doc.layer()->updateMipmapCaches(false);
  doc.bind();
  doc.selection(5, 6, 20, 10, 255);
  sRect used;
  ASSERT_TRUE(doc.paper->calcLayerRect(0, &used, false));
  // The image corners (0, 0) and (70, 50) less the origin (10, 20).
  EXPECT_EQ(used, (sRect{-10, -20, 60, 30}));
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelNega, true);
  ASSERT_TRUE(core.CheckParams());
  EXPECT_EQ(core.maskRect(), (sRect{15, 26, 35, 36}));
  EXPECT_TRUE(core.EventFilter(81));
  // The image rectangle (15, 26, 35, 36) moved back by (10, 20), which is the selection itself.
  EXPECT_EQ(core.UpdateRect(), (sRect{5, 6, 25, 16}));
}

TEST_F(FilterRunner, UndoOffFreesTheCopyOnce) {
  // The last argument, 0, turns undo off for this document. The step is still logged, but the
  // backup is released instead of being kept for an undo.
  FilterDoc off(40, 30, 5, 0);
  CFlt4Core core(off.paper.get(), off.flow(), 0, &kernelNega, true);
  ASSERT_TRUE(core.CheckParams());
  EXPECT_TRUE(core.EventFilter(81));
  EXPECT_EQ(core.bkupTC(), nullptr);
  EXPECT_EQ(off.log().size(), 1u);
  // A push refused: the copy was already given up, nothing more to free.
  EXPECT_FALSE(core.PushUndo());
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST_F(FilterRunner, GradientMapRecordsItsSerialisedGradient) {
  CGradObj grad(0xFF102030u, 0xFFF0E0D0u, "map");
  TMemoryStream expect;
  // Serialised here as well, because the logged event must give the same byte count.
  ASSERT_EQ(writeGradRecord(expect, grad), 0);
  sFltObjGradientMap map;
  initFltObjGradientMap(map);
  // The record only points to the gradient's stops, so grad has to outlive the run.
  map.crsg = &grad.crsg();
  map.reverse = true;
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &recordingKernel, true);
  ASSERT_TRUE(core.EventFilter(kGradientMapCode, map));
  EXPECT_EQ(seenContext().len, kFltLenGradientMap);
  ASSERT_EQ(doc.log().size(), 1u);
  const std::string sel = std::to_string(doc.paper->getActiveMaskIndex());
  EXPECT_EQ(doc.log()[0], "filter 38/54 0 " + sel + " 1x" + std::to_string(expect.size()) + " " +
                              std::to_string(grad.crsg().endIdx() + 1) + " 257 0 0 0 0 0 0");
  EXPECT_EQ(doc.undoCount(), 1);
  // A gradient without stops cannot be recorded: nothing runs.
  CColorSlotGroup empty;
  map.crsg = &empty;
  CFlt4Core again(doc.paper.get(), doc.flow(), 0, &recordingKernel, true);
  EXPECT_FALSE(again.EventFilter(kGradientMapCode, map));
  // Still the one call from the first runner: the serialisation is refused before the kernel
  // starts, so no pixels change without an event.
  EXPECT_EQ(seenContext().calls, 1);
  EXPECT_EQ(doc.log().size(), 1u);
}

// Weights read a row at a time equal effectWeight pixel by pixel: a selection image offset from
// a moved layer (rows and columns inside, across its edges and wholly outside, uncommitted
// blocks, rows read forwards, again and backwards), no selection, and another weight procedure.
Cardinal weightByPosition(const CMaskData*, const TPoint*, Integer x, Integer y) {
  // Neither of the two standard procedures, so the row reader cannot use a shortcut for them. The
  // mask keeps the weight within a byte: (40, 0) gives 280, read as 24.
  return Cardinal(x * 7 + y * 3) & 0xFF;
}

TEST(EffectWeightRows, RowsEqualThePerPixelWeights) {
  CMaskData md(0, 300, 150);
  for (Integer y = 0; y < 150; ++y)
    for (Integer x = 0; x < 300; ++x)
      if (x < 200 || y < 40) md.Image()->setPixel(x, y, Cardinal(x * 31 + y * 17) % 256);
  md.setViewPos({-20, -10});
  sFlt4Params p;
  p.maskData = &md;
  struct Case {
    TPoint layerPos;
    Integer x0, x1;
    fptrEffectMaskOnLayer fn;
  };
  // The layer positions shift the columns partly or, at 500, wholly off the selection image. The
  // last two cases share one position and differ only in the weight procedure.
  const Case cases[] = {
      {{0, 0}, 0, 400, &effectMaskSelection},   {{-35, 12}, 5, 333, &effectMaskSelection},
      {{50, -70}, 0, 70, &effectMaskSelection}, {{500, 0}, 0, 64, &effectMaskSelection},
      {{3, 4}, 10, 90, &effectMaskNone},        {{3, 4}, 10, 90, &weightByPosition}};
  std::vector<Integer> ys;
  for (Integer y = -80; y < 240; ++y) ys.push_back(y);
  // Asks for the same row twice and then jumps back and forth, so anything kept from the previous
  // row must not leak into the next.
  for (Integer y : {64, 64, 3, 100, 11}) ys.push_back(y);
  for (const Case& c : cases) {
    p.layerPos = c.layerPos;
    p.fnEffectMask = c.fn;
    // Built only after the position and the procedure are set in p. A row starts at x0, so pixel x
    // is found at index x - x0.
    CEffectWeightRows rows(&p, c.x0, c.x1);
    for (Integer y : ys) {
      const Byte* w = rows.row(y);
      for (Integer x = c.x0; x < c.x1; ++x)
        ASSERT_EQ(Cardinal(w[x - c.x0]), effectWeight(&p, x, y))
            << "layer at " << c.layerPos.x << "," << c.layerPos.y << " pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vg
