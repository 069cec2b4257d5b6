// Flips and quarter turns of one layer's area: whole-layer mirrors and turns exactly, a
// strip-based flip with view positions and an off-centre axis against a flat model of the
// strip walk, the selection forms at their two extremes, and the refusals.
#include "layers/areaFlip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "support/layerFixture.h"
#include "support/layerGeometryFixture.h"
#include "support/rng.h"

namespace vg {
namespace {

using test::makePlacedLayer;
using test::makeSelection;
using test::pixelsOf;
using test::sameImage;

constexpr sSize kFlipPaper{100, 70};
constexpr Cardinal kClear = 0x00FFFFFFu;

std::unique_ptr<CLayerData> blankLayer(Integer w, Integer h, TPoint vp) {
  return test::makeBlankLayer(w, h, vp, kFlipPaper);
}

// The stored blocks of each block row of every level of ld exchange their memory end for end,
// the pixels staying where they were: the row's memory then runs the other way, and so do the
// flips that walk a row the way its source memory runs.
void reverseRowMemory(CLayerData& ld) {
  for (const auto& level : ld.ImageList()) {
    CBlockVMTC* img = level.get();
    for (Integer by = 0; by < img->repSize.y; ++by)
      for (Integer i = 0, j = img->repSize.x - 1; i < j; ++i, --j) {
        psBlockPack a = img->seekBlockBP(i, by, false), b = img->seekBlockBP(j, by, false);
        if (!a->commit || !b->commit || a->vLength != b->vLength) continue;
        auto* pa = static_cast<Byte*>(a->vAddr);
        std::swap_ranges(pa, pa + a->vLength, static_cast<Byte*>(b->vAddr));
        std::swap(a->vAddr, b->vAddr);
      }
  }
}

TEST(FlipLayerArea, WholeLayerMirrorsExactly) {
  auto S = makePlacedLayer(100, 70, {0, 0}, kFlipPaper, 3);
  const auto src = pixelsOf(*S);
  const sRect all{0, 0, 100, 70};
  {
    auto D = blankLayer(100, 70, {0, 0});
    TMTC strip(100, 32);
    ASSERT_TRUE(flipLayerAreaLR(D.get(), S.get(), &strip, all, all, {0, 0}));
    auto model = std::make_unique<TMTC>(src.get());
    model->flipLR();
    EXPECT_TRUE(sameImage(*pixelsOf(*D), *model));
  }
  {
    auto D = blankLayer(100, 70, {0, 0});
    TMTC strip(32, 70);
    ASSERT_TRUE(flipLayerAreaTB(D.get(), S.get(), &strip, all, all, {0, 0}));
    auto model = std::make_unique<TMTC>(src.get());
    model->flipTB();
    EXPECT_TRUE(sameImage(*pixelsOf(*D), *model));
  }
  {
    auto D = blankLayer(100, 70, {0, 0});
    ASSERT_TRUE(rotateLayerArea180(D.get(), S.get(), all, all));
    auto model = std::make_unique<TMTC>(src.get());
    model->rot180();
    EXPECT_TRUE(sameImage(*pixelsOf(*D), *model));
  }
  EXPECT_TRUE(sameImage(*pixelsOf(*S), *src));  // the source is only read
}

// The strip walk of the left-right flip, written out on flat images.
void modelFlipLR(TMTC& dst, TPoint dv, const TMTC& src, TPoint sv, Integer stripW,
                 const sRect& area, const sRect& rect, TPoint off) {
  const Integer e = 32;
  const Integer lo = std::max(0, (area.y0 + sv.y) / e), hi = std::max(0, (area.y1 + sv.y - 1) / e);
  for (Integer r = lo; r <= hi; ++r)
    for (Integer i = 0; i < e; ++i) {
      const Integer y = r * e + i;
      if (y >= dst.Height()) continue;
      for (Integer j = 0; j < rect.x1 - rect.x0; ++j) {
        const Integer dx = rect.x0 + dv.x + j;
        if (dx < 0 || dx >= dst.Width()) continue;
        // Strip column after the mirror, then before it, then the source column.
        const Integer s = stripW - 1 - (rect.x0 - off.x + j);
        const Integer k = s - (area.x0 - off.x);
        const Integer sx = area.x0 + sv.x + k;
        const bool in =
            k >= 0 && k < area.x1 - area.x0 && sx >= 0 && sx < src.Width() && y < src.Height();
        dst.seekPixel(dx, y)->setWord(in ? src.getColor(sx, y) : kClear);
      }
    }
}

TEST(FlipLayerArea, StripWalkWithViewPositionsAndAnOffCentreAxis) {
  auto S = makePlacedLayer(130, 100, {20, 12}, kFlipPaper, 5);
  auto D = makePlacedLayer(120, 110, {6, 30}, kFlipPaper, 6);
  const auto dstBefore = pixelsOf(*D);
  const sRect area{-10, 10, 70, 50}, rect{-4, 10, 76, 50};
  const TPoint off{-20, 0};
  TMTC strip(110, 32);
  ASSERT_TRUE(flipLayerAreaLR(D.get(), S.get(), &strip, area, rect, off));
  auto model = std::make_unique<TMTC>(dstBefore.get());
  modelFlipLR(*model, {6, 30}, *pixelsOf(*S), {20, 12}, 110, area, rect, off);
  EXPECT_TRUE(sameImage(*pixelsOf(*D), *model));
}

// Colour only counts where the pixel shows.
::testing::AssertionResult sameVisible(const TMTC& a, const TMTC& b) {
  auto na = std::make_unique<TMTC>(&a), nb = std::make_unique<TMTC>(&b);
  for (TMTC* t : {na.get(), nb.get()})
    for (Integer y = 0; y < t->Height(); ++y)
      for (Integer x = 0; x < t->Width(); ++x)
        if (t->seekPixel(x, y)->a == 0) t->seekPixel(x, y)->setWord(0);
  return sameImage(*na, *nb);
}

TEST(FlipLayerAreaWithMask, EmptySelectionKeepsTheAreaAndAFullOneIsThePlainFlip) {
  auto S = makePlacedLayer(100, 70, {0, 0}, kFlipPaper, 8);
  const sRect all{0, 0, 100, 70};
  for (bool byColumns : {false, true}) {
    const Integer sw = byColumns ? 32 : 100, sh = byColumns ? 70 : 32;
    TMTC strip(sw, sh);
    TChannel ch(sw, sh);
    auto none = makeSelection(100, 70, {0, 0}, 1);
    sBox b{0, 0, 100, 70};
    none->Image()->fillArea(&b, 0);
    auto D = blankLayer(100, 70, {0, 0});
    ASSERT_TRUE(byColumns
                    ? flipLayerAreaTBWithMask(D.get(), S.get(), none.get(), &strip, &ch, all, all)
                    : flipLayerAreaLRWithMask(D.get(), S.get(), none.get(), &strip, &ch, all, all));
    EXPECT_TRUE(sameImage(*pixelsOf(*D), *pixelsOf(*S))) << byColumns;

    auto full = makeSelection(100, 70, {0, 0}, 1);
    full->Image()->fillArea(&b, 255);
    auto F = blankLayer(100, 70, {0, 0});
    ASSERT_TRUE(byColumns
                    ? flipLayerAreaTBWithMask(F.get(), S.get(), full.get(), &strip, &ch, all, all)
                    : flipLayerAreaLRWithMask(F.get(), S.get(), full.get(), &strip, &ch, all, all));
    auto P = blankLayer(100, 70, {0, 0});
    ASSERT_TRUE(byColumns ? flipLayerAreaTB(P.get(), S.get(), &strip, all, all, {0, 0})
                          : flipLayerAreaLR(P.get(), S.get(), &strip, all, all, {0, 0}));
    EXPECT_TRUE(sameVisible(*pixelsOf(*F), *pixelsOf(*P))) << byColumns;
  }
}

TEST(FlipLayerArea, AStripOfTheWrongShapeIsRefusedBeforeWriting) {
  auto S = makePlacedLayer(100, 70, {0, 0}, kFlipPaper, 2);
  auto D = blankLayer(100, 70, {0, 0});
  auto sel = makeSelection(100, 70, {0, 0}, 2);
  const sRect all{0, 0, 100, 70};
  TMTC narrow(99, 32), low(100, 31), thin(31, 70), shortTB(32, 69), tall(100, 33);
  TChannel ch(100, 32), chNarrow(99, 32);
  TMTC strip(100, 32);
  EXPECT_FALSE(flipLayerAreaLR(D.get(), S.get(), &narrow, all, all, {0, 0}));
  EXPECT_FALSE(flipLayerAreaLR(D.get(), S.get(), &low, all, all, {0, 0}));
  EXPECT_FALSE(flipLayerAreaTB(D.get(), S.get(), &thin, all, all, {0, 0}));
  EXPECT_FALSE(flipLayerAreaTB(D.get(), S.get(), &shortTB, all, all, {0, 0}));
  EXPECT_FALSE(flipLayerAreaLRWithMask(D.get(), S.get(), sel.get(), &narrow, &ch, all, all));
  EXPECT_FALSE(flipLayerAreaLRWithMask(D.get(), S.get(), sel.get(), &tall, &ch, all, all));
  EXPECT_FALSE(flipLayerAreaLRWithMask(D.get(), S.get(), sel.get(), &strip, &chNarrow, all, all));
  EXPECT_FALSE(
      flipLayerAreaLRWithMask(D.get(), S.get(), sel.get(), &strip, &ch, all, sRect{0, 0, 101, 70}));
  EXPECT_EQ(D->Image()->getCommitBlockCount(), 0);
}

TEST(RotateLayerArea, QuarterTurnsAreClockwiseAndUndoEachOther) {
  auto S = makePlacedLayer(100, 70, {4, 2}, kFlipPaper, 9);
  const sRect area{10, 5, 60, 45};  // 50 x 40
  const sRect turned{0, 0, 40, 50};
  auto T = blankLayer(60, 60, {0, 0});
  ASSERT_TRUE(rotateLayerArea90(T.get(), S.get(), area, turned));
  for (Integer sy = area.y0; sy < area.y1; ++sy)
    for (Integer sx = area.x0; sx < area.x1; ++sx)
      ASSERT_EQ(T->Image()->getColor(area.y1 - 1 - sy, sx - area.x0),
                S->Image()->getColor(sx + 4, sy + 2))
          << sx << "," << sy;
  auto B = blankLayer(100, 70, {4, 2});
  ASSERT_TRUE(rotateLayerArea270(B.get(), T.get(), turned, area));
  for (Integer y = area.y0; y < area.y1; ++y)
    for (Integer x = area.x0; x < area.x1; ++x)
      ASSERT_EQ(B->Image()->getColor(x + 4, y + 2), S->Image()->getColor(x + 4, y + 2));
}

TEST(RotateLayerArea, ARectangleOutsideTheDestinationChangesNothing) {
  auto S = makePlacedLayer(100, 70, {0, 0}, kFlipPaper, 9);
  auto D = makePlacedLayer(100, 70, {0, 0}, kFlipPaper, 10);
  const auto before = pixelsOf(*D);
  const sRect area{0, 0, 40, 30}, outside{200, 0, 230, 40}, outsideLR{200, 0, 240, 30};
  EXPECT_FALSE(rotateLayerArea90(D.get(), S.get(), area, outside));
  EXPECT_FALSE(rotateLayerArea270(D.get(), S.get(), area, outside));
  EXPECT_FALSE(rotateLayerArea180(D.get(), S.get(), area, sRect{0, 100, 40, 130}));
  TMTC strip(40, 32);
  EXPECT_TRUE(flipLayerAreaLR(D.get(), S.get(), &strip, area, outsideLR, {0, 0}));
  EXPECT_TRUE(sameImage(*pixelsOf(*D), *before));
}

TEST(RotateLayerArea, TheBlockTurnAgreesWithThePlainOne) {
  // Placed layers, rectangles reaching past both images, odd sizes and both directions.
  struct Case {
    TPoint srcView, dstView;
    sRect area, turned;
  };
  const Case cases[] = {
      {{4, 2}, {0, 0}, {10, 5, 60, 45}, {0, 0, 40, 50}},
      {{0, 0}, {7, 3}, {-9, -5, 70, 66}, {-20, 3, 51, 82}},
      {{33, 17}, {-5, 40}, {30, 30, 131, 71}, {-3, -8, 38, 93}},
      // Block-aligned: whole destination blocks read whole source blocks (uniform ones too).
      {{0, 0}, {0, 0}, {0, 0, 64, 64}, {0, 0, 64, 64}},
      {{32, 32}, {0, 0}, {-32, -32, 64, 32}, {0, 0, 64, 96}},
  };
  uint32_t seed = 31;
  for (const Case& c : cases)
    for (const bool clockwise : {true, false}) {
      auto S = makePlacedLayer(100, 70, c.srcView, kFlipPaper, seed++);
      auto fast = blankLayer(90, 110, c.dstView);
      auto plain = blankLayer(90, 110, c.dstView);
      const bool a = clockwise ? rotateLayerArea90(fast.get(), S.get(), c.area, c.turned)
                               : rotateLayerArea270(fast.get(), S.get(), c.area, c.turned);
      const bool b = rotateLayerAreaQuarterPlain(plain.get(), S.get(), c.area, c.turned, clockwise);
      ASSERT_EQ(a, b);
      EXPECT_TRUE(sameImage(*pixelsOf(*fast), *pixelsOf(*plain))) << seed << " " << clockwise;
    }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// The block-by-block flips against the strip walk they stand for: random layers of stored and
// uniform blocks at random view positions (block-aligned ones too, where whole blocks mirror
// onto whole blocks), random areas, rectangles, strips and axes, both directions.
TEST(FlipLayerArea, BlockFlipsEqualTheStripWalk) {
  test::Rng r{29};
  for (int round = 0; round < 300; ++round) {
    const bool aligned = round % 3 == 0;
    const auto pick = [&](Integer n) { return Integer(r() % Cardinal(n)); };
    const auto side = [&] { return aligned ? 32 * (1 + pick(4)) : 1 + pick(140); };
    const auto pos = [&] { return aligned ? 32 * (pick(3) - 1) : pick(60) - 30; };
    const Integer sw = side(), sh = side(), dw = side(), dh = side();
    const TPoint sv{pos(), pos()}, dv{pos(), pos()};
    const uint32_t seed = r();
    for (const bool byColumns : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (byColumns ? " TB" : " LR"));
      auto S = makePlacedLayer(sw, sh, sv, kFlipPaper, seed);
      if (round % 2 == 1) reverseRowMemory(*S);
      auto fast = makePlacedLayer(dw, dh, dv, kFlipPaper, seed + 1);
      auto plain = makePlacedLayer(dw, dh, dv, kFlipPaper, seed + 1);
      sRect area, rect;
      TPoint off;
      Integer along;
      if (aligned && round % 2 == 0) {
        // The whole source image in paper coordinates, mirrored onto itself.
        area = rect = {-sv.x, -sv.y, sw - sv.x, sh - sv.y};
        off = {area.x0, area.y0};
        along = byColumns ? sh : sw;
      } else {
        const Integer x0 = pick(120) - 40, y0 = pick(120) - 40;
        area = {x0, y0, x0 + pick(130), y0 + pick(130)};
        const Integer rx = pick(120) - 40, ry = pick(120) - 40;
        rect = byColumns ? sRect{rx, ry, rx + pick(130), ry + rectH(area)}
                         : sRect{rx, ry, rx + rectW(area), ry + pick(130)};
        off = {pick(80) - 50, pick(80) - 50};
        along =
            std::max(byColumns ? rectH(area) : rectW(area), byColumns ? rectH(rect) : rectW(rect)) +
            pick(30);
      }
      TMTC stripA(byColumns ? 32 : std::max(along, 1), byColumns ? std::max(along, 1) : 32);
      TMTC stripB(stripA.Width(), stripA.Height());
      const bool a = byColumns ? flipLayerAreaTB(fast.get(), S.get(), &stripA, area, rect, off)
                               : flipLayerAreaLR(fast.get(), S.get(), &stripA, area, rect, off);
      const bool b = flipLayerAreaStrip(plain.get(), S.get(), &stripB, area, rect, off, byColumns);
      ASSERT_EQ(a, b);
      ASSERT_TRUE(sameImage(*pixelsOf(*fast), *pixelsOf(*plain)));
      // Uniform where the walk left them uniform after it gave its uniform blocks back.
      ASSERT_LE(fast->Image()->getCommitBlockCount(), plain->Image()->getCommitBlockCount());
    }
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// Memory past the image in every committed block of img holds the block's colour.
::testing::AssertionResult paddingHoldsBlockColour(const CBlockVMTC& img) {
  for (Integer k = 0; k < img.getBlockCount(); ++k) {
    const SBlockPack& b = img.getBlockBase()[k];
    if (!b.commit) continue;
    const auto* px = static_cast<const Cardinal*>(b.vAddr);
    for (Integer y = 0; y < b.size.y; ++y)
      for (Integer x = 0; x < b.size.x; ++x)
        if ((x >= b.box.w || y >= b.box.h) && px[y * b.size.x + x] != b.bgCol.word())
          return ::testing::AssertionFailure() << "block " << k << " at " << x << ", " << y;
  }
  return ::testing::AssertionSuccess();
}

// Edge blocks written whole by the flips and quarter turns keep the block's colour past the
// image, as a commit leaves it, even where the block memory comes back from earlier use with
// other bytes in it: the shrink and the reduced levels read that memory.
TEST(FlipLayerArea, EdgeBlocksHoldTheirColourPastTheImage) {
  const sRect all{0, 0, 109, 71};
  for (int op = 0; op < 4; ++op) {
    SCOPED_TRACE(op);
    {
      // Block memory given back full of other bytes, to be taken again below.
      auto used = blankLayer(320, 320, {0, 0});
      used->Image()->fillImageAll(0xDEADBEEFu);
    }
    auto S = makePlacedLayer(109, 71, {0, 0}, kFlipPaper, 5);
    const bool quarter = op >= 2;
    auto D = quarter ? blankLayer(71, 109, {0, 0}) : blankLayer(109, 71, {0, 0});
    const sRect turned{0, 0, 71, 109};
    TMTC strip(op == 1 ? 32 : 109, op == 1 ? 71 : 32);
    bool done = false;
    if (op == 0) done = flipLayerAreaLR(D.get(), S.get(), &strip, all, all, {0, 0});
    if (op == 1) done = flipLayerAreaTB(D.get(), S.get(), &strip, all, all, {0, 0});
    if (op == 2) done = rotateLayerArea90(D.get(), S.get(), all, turned);
    if (op == 3) done = rotateLayerArea270(D.get(), S.get(), all, turned);
    ASSERT_TRUE(done);
    EXPECT_TRUE(paddingHoldsBlockColour(*D->Image()));
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// The flips that make the reduced levels from the source's give the levels the flip and a
// rebuild give, byte for byte: block-aligned layers mirrored onto themselves (whole blocks map
// onto whole blocks: mirrored levels), odd and even sizes and views (partly or not at all), and
// random areas, rectangles and axes; each also with the source's rows of memory reversed (the
// blocks then go the other way along a row).
TEST(FlipLayerArea, MirroredLevelsEqualRebuiltOnes) {
  struct Case {
    Integer w, h;
    TPoint view;
  };
  const Case whole[] = {{64, 64, {0, 0}},  {128, 96, {0, 0}}, {96, 160, {32, -64}},
                        {100, 70, {0, 0}}, {97, 65, {3, 5}},  {160, 33, {0, 0}},
                        {33, 64, {0, 0}},  {64, 31, {-1, 0}}};
  test::Rng r{41};
  uint32_t seed = 70;
  for (int round = 0; round < 40; ++round) {
    const bool listed = round < int(std::size(whole));
    const auto pick = [&](Integer n) { return Integer(r() % Cardinal(n)); };
    const Case c = listed ? whole[round] : Case{32 + pick(120), 32 + pick(120), {0, 0}};
    for (const bool byColumns : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (byColumns ? " TB" : " LR"));
      auto S = test::layerWithLevelHistory(c.w, c.h, c.view, kFlipPaper, seed++);
      sRect area{-c.view.x, -c.view.y, c.w - c.view.x, c.h - c.view.y}, rect = area;
      TPoint off{area.x0, area.y0};
      Integer along = byColumns ? c.h : c.w;
      if (!listed && round % 2 == 1) {
        // A random area, rectangle and axis: only blocks that happen to mirror whole.
        const Integer x0 = pick(100) - 30, y0 = pick(100) - 30;
        area = {x0, y0, x0 + 1 + pick(120), y0 + 1 + pick(120)};
        rect = area;
        off = {pick(64) - 32, pick(64) - 32};
        along = (byColumns ? rectH(area) : rectW(area)) + pick(40);
      }
      TMTC strip(byColumns ? 32 : along, byColumns ? along : 32);
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as made");
        if (reversed) reverseRowMemory(*S);
        auto fast = blankLayer(c.w, c.h, c.view);
        auto plain = blankLayer(c.w, c.h, c.view);
        ASSERT_TRUE(byColumns
                        ? flipLayerAreaTBWithLevels(fast.get(), S.get(), &strip, area, rect, off)
                        : flipLayerAreaLRWithLevels(fast.get(), S.get(), &strip, area, rect, off));
        ASSERT_TRUE(byColumns ? flipLayerAreaTB(plain.get(), S.get(), &strip, area, rect, off)
                              : flipLayerAreaLR(plain.get(), S.get(), &strip, area, rect, off));
        plain->updateMipmapCaches(true);
        EXPECT_TRUE(test::sameLevels(*fast, *plain));
      }
    }
  }
}

// S's area flipped whole into fast with levels and into plain by the plain flip and a rebuild:
// both succeed and leave the same levels.
::testing::AssertionResult wholeFlipsAgree(CLayerData& fast, CLayerData& plain, CLayerData& S,
                                           const sRect& all, bool byColumns) {
  TMTC strip(byColumns ? 32 : rectW(all), byColumns ? rectH(all) : 32);
  const bool a = byColumns ? flipLayerAreaTBWithLevels(&fast, &S, &strip, all, all, {0, 0})
                           : flipLayerAreaLRWithLevels(&fast, &S, &strip, all, all, {0, 0});
  const bool b = byColumns ? flipLayerAreaTB(&plain, &S, &strip, all, all, {0, 0})
                           : flipLayerAreaLR(&plain, &S, &strip, all, all, {0, 0});
  if (!a || !b) return ::testing::AssertionFailure() << "refused";
  plain.updateMipmapCaches(true);
  return test::sameLevels(fast, plain);
}

// The same onto a layer that holds content and levels already: where a block comes out
// uniform, its level blocks give back their memory and take its value, as the rebuild leaves
// them. The source is noise beside uniform blocks, or uniform blocks alone (of one value per
// block: every row is then left to the values the flip gives the levels).
TEST(FlipLayerArea, MirroredLevelsOverAWrittenLayerEqualRebuiltOnes) {
  const sRect all{0, 0, 160, 96};
  const auto uniformBlocks = [] {
    auto ld = blankLayer(160, 96, {0, 0});
    test::Rng r{5};
    for (Integer by = 0; by < 96; by += 32)
      for (Integer bx = 0; bx < 160; bx += 32) {
        sBox box{bx, by, 32, 32};
        ld->Image()->fillImage(&box, Cardinal(r()));
      }
    ld->updateMipmapCaches(true);
    return ld;
  };
  for (const bool byColumns : {false, true})
    for (const bool noise : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << (byColumns ? "TB" : "LR") << (noise ? " noise" : " uniform"));
      auto S = noise ? makePlacedLayer(160, 96, {0, 0}, kFlipPaper, 11) : uniformBlocks();
      auto fast = makePlacedLayer(160, 96, {0, 0}, kFlipPaper, 12);
      auto plain = makePlacedLayer(160, 96, {0, 0}, kFlipPaper, 12);
      EXPECT_TRUE(wholeFlipsAgree(*fast, *plain, *S, all, byColumns));
    }
}

// Levels made ahead of the walk from the level above, some of which come out of one colour: a
// block of two-pixel stripes reduces to one-pixel stripes and then to a single colour at level
// 2 (given back by the walk's shrink, the levels below following it), four-pixel stripes at
// level 3, a block of one colour committed whole, and noise. A block row all of noise (the walk
// passes over its small levels), rows of noise with one block of stripes (it may not pass over
// the level where they come out of one colour), and a row of every kind. The group flips with
// levels against the plain flip and a rebuild.
TEST(FlipLayerArea, LevelsMadeAheadShrinkAsRebuiltOnes) {
  // One row of five blocks per line: noise, stripes of 2 or 4 pixels, one colour.
  const char* const rows[] = {"nnnnn", "n2nnn", "nnn4n", "n2u4u"};
  test::Rng r{97};
  auto S = blankLayer(160, 128, {0, 0});
  CBlockVMTC* img = S->Image();
  for (Integer k = 0; k < img->getBlockCount(); ++k) {
    psBlockPack b = img->getBlockBase() + k;
    ASSERT_TRUE(img->commitBlock(b));
    auto* px = static_cast<Cardinal*>(b->vAddr);
    const char kind = rows[k / 5][k % 5];
    const Cardinal a = 0xFF000000u | (r() & 0x00FFFFFFu), c = r() | 0xFF000000u;
    for (Integer j = 0; j < b->size.x * b->size.y; ++j) {
      const Integer x = j % b->size.x;
      px[j] = kind == 'n'   ? Cardinal(r())
              : kind == '2' ? ((x / 2) % 2 == 0 ? a : c)
              : kind == '4' ? ((x / 4) % 2 == 0 ? a : c)
                            : a;
    }
  }
  S->updateMipmapCaches(false);
  const sRect all{0, 0, 160, 128};
  for (const bool byColumns : {false, true}) {
    SCOPED_TRACE(byColumns ? "TB" : "LR");
    auto fast = blankLayer(160, 128, {0, 0});
    auto plain = blankLayer(160, 128, {0, 0});
    ASSERT_TRUE(wholeFlipsAgree(*fast, *plain, *S, all, byColumns));
    // The mirrors of the stripes of rows 1 and 2: one colour from level 2 on (two pixels) and
    // from level 3 on (four).
    const Integer two = byColumns ? 11 : 8, four = byColumns ? 8 : 11;
    EXPECT_TRUE(fast->Images(1)->getBlockBase()[two].commit);
    EXPECT_FALSE(fast->Images(2)->getBlockBase()[two].commit);
    EXPECT_TRUE(fast->Images(2)->getBlockBase()[four].commit);
    EXPECT_FALSE(fast->Images(3)->getBlockBase()[four].commit);
  }
}
}  // namespace
}  // namespace vg
