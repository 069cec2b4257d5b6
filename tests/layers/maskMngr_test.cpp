/*
 * Checks the list of saved selections: adding and moving entries, combining an entry with a
 * selection channel or another entry, inverting, cropping and rescaling. createMask returns a new
 * mask and leaves the entry alone, while replaceMask, bindMask and the cropping calls put the
 * result into the list and hand the former entry to the caller. Expected values are read at paper
 * points through the at helper, so they hold whatever rectangle the result's image covers. The
 * last test compares the three combinations with a direct per-pixel calculation.
 */
#include "layers/maskMngr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "support/layerFixture.h"

namespace vg {
namespace {

using test::Rng;

// A saved selection covering the paper rectangle (x0, y0, w, h) filled with v.
PMaskData filledMask(Integer idx, Integer x0, Integer y0, Integer w, Integer h, Cardinal v) {
  auto md = std::make_unique<CMaskData>(idx, w, h);
  sBox all{0, 0, w, h};
  md->Image()->fillArea(&all, v);
  // The view position is the negated paper position of the top left corner: a mask at paper (10,
  // 10) has the view position (-10, -10).
  md->setViewPos({-x0, -y0});
  // The reduced levels do not follow the fill by themselves, so they are rebuilt before the mask
  // is handed out.
  md->updateMipmap();
  return md;
}

// The value at a paper point, 0 outside the mask.
Cardinal at(const CMaskData* md, Integer x, Integer y) {
  const Cardinal v = md->getMaskValue(x, y);
  // A read outside the image is marked by 0xFFFFFFFF. Turning it into 0 lets the tests treat such
  // points as unselected.
  return v == 0xFFFFFFFFu ? 0 : v;
}

std::unique_ptr<TChannel> filledChannel(Integer w, Integer h, Byte v) {
  auto ch = std::make_unique<TChannel>(w, h);
  ch->PixelFill(v);
  return ch;
}

// GoogleTest constructs this fixture anew for each test, so a paper size or entry set in one test
// does not carry over to the next.
struct MaskList : ::testing::Test {
  MaskList() {
    list.setMaxPreviewSize({64, 64});
    list.setPaperSize({1000, 1000});
  }
  CMaskMngr list{16};
};

TEST_F(MaskList, ANewListAndItsCaptions) {
  EXPECT_EQ(list.getMaskCount(), 1);
  EXPECT_EQ(list.getCurIndex(), 0);
  EXPECT_EQ(list.getMask(0)->Caption(), u"選択範囲1");
  // The list answers true for an entry that has no image yet, while findLastIndexMaskImage looks
  // for an image and finds none.
  EXPECT_TRUE(list.hasMask(0));
  EXPECT_EQ(list.findLastIndexMaskImage(), -1);
  CMaskData* old = list.getMask(0);
  // A negative index inserts at the front, and the caption number goes on from the entry already
  // there.
  EXPECT_EQ(list.insertMask(-1), 0);
  EXPECT_EQ(list.getMask(0)->Caption(), u"選択範囲2");
  EXPECT_EQ(list.getMask(1), old);
  EXPECT_EQ(old->getIndex(), 1);
  // An index equal to the count appends an entry without a caption. Index 4 with three entries
  // appends nothing, and the current index stays 2.
  EXPECT_EQ(list.setCurIndex(2), 2);
  EXPECT_EQ(list.getMask(2)->Caption(), u"");
  EXPECT_EQ(list.setCurIndex(4), 2);
  EXPECT_EQ(list.getMaskCount(), 3);
  EXPECT_EQ(getMaskAddTypeCaption(matAnd), u"共通部分に置き換える(&E)");
  EXPECT_EQ(getMaskAddTypeCaption(4), u"");
  // The target is a gap counted before the entry is taken out: moving 0 to 2 puts it between the
  // former entries 1 and 2, so it ends up at index 1.
  EXPECT_EQ(list.moveMask(0, 2), 0);
  EXPECT_EQ(list.getMask(1)->Caption(), u"選択範囲2");
  EXPECT_EQ(list.moveMask(1, 1), -1);
}

TEST_F(MaskList, AddingBesideAnEntryUnitesBoth) {
  list.replaceAt(0, filledMask(0, 0, 0, 200, 200, 255));
  CMaskData* before = list.getMask(0);
  auto sel = filledChannel(100, 100, 255);
  PMaskData prev;
  ASSERT_TRUE(list.replaceMask(0, sel.get(), {100, 100}, {-300, -300}, prev, matAdd));
  // prev now owns the replaced entry, which keeps the before pointer valid for the caption check
  // at the end.
  EXPECT_EQ(prev.get(), before);
  const CMaskData* md = list.getMask(0);
  // The result covers the bounding box of both squares, 0 to 200 and 300 to 400. Points such as
  // (250, 250) lie in the box but in neither square, and read 0.
  EXPECT_EQ(md->Image()->Width(), 400);
  EXPECT_EQ(md->Image()->Height(), 400);
  EXPECT_EQ(md->viewPos(), (TPoint{0, 0}));
  EXPECT_EQ(at(md, 199, 199), 255u);
  EXPECT_EQ(at(md, 350, 350), 255u);
  EXPECT_EQ(at(md, 250, 250), 0u);
  EXPECT_EQ(md->Caption(), before->Caption());
}

// Subtracting caps the entry at 255 minus the selection rather than taking a difference: 200 with
// a selection of 100 gives min(200, 155) = 155. Intersecting weighs one value by the other, and 1
// with 1 rounds down to 0.
TEST_F(MaskList, SubtractAndIntersectValues) {
  struct Case {
    Integer mat;
    Byte entry, sel, want;
  } cases[] = {
      {matSub, 200, 255, 0}, {matSub, 200, 100, 155}, {matAnd, 255, 128, 128}, {matAnd, 1, 1, 0}};
  for (const Case& c : cases) {
    list.replaceAt(0, filledMask(0, 10, 10, 50, 50, c.entry));
    auto sel = filledChannel(20, 20, c.sel);
    PMaskData md = list.createMask(0, sel.get(), {20, 20}, {-20, -20}, c.mat);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(at(md.get(), 25, 25), c.want) << c.mat << " " << int(c.entry) << " " << int(c.sel);
    EXPECT_EQ(at(list.getMask(0), 25, 25), c.entry);  // the entry itself is unchanged
    // Paper (15, 15) is in the entry but outside the selection, which starts at (20, 20).
    // Subtracting keeps the value there, and intersecting drops it.
    EXPECT_EQ(at(md.get(), 15, 15), c.mat == matSub ? c.entry : 0);
  }
}

// A channel put into a new entry, at the origin and (added beside an entry) at an offset that
// is no block multiple: every pixel arrives, and whole blocks of one value keep no memory.
TEST_F(MaskList, PutSelectionsKeepEveryPixelAndUniformBlocksTakeNoMemory) {
  constexpr Integer W = 200, H = 150;
  TChannel sel(W, H);
  sel.PixelFill(0);
  sel.fillBox(0, 0, 128, 128, 255);
  sel.fillBox(128, 64, 64, 64, 77);
  Rng r{52};
  for (Integer y = 128; y < H; ++y)
    for (Integer x = 0; x < W; ++x) *sel.at(x, y) = Byte(r() >> 24);
  *sel.at(70, 70) = 254;
  // The same selection goes in twice. With matNew the small entry plays no part; with matAdd it
  // shifts the selection off the block grid, so one source block is spread over several blocks of
  // the image.
  for (const bool add : {false, true}) {
    SCOPED_TRACE(add ? "added at an offset" : "new");
    // The entry beside: a 4 x 4 square 13 pixels left of and 7 above the selection.
    list.replaceAt(0, filledMask(0, 487, 293, 4, 4, 255));
    const TPoint view{-500, -300};
    PMaskData md = list.createMask(0, &sel, {W, H}, view, add ? matAdd : matNew);
    ASSERT_NE(md, nullptr);
    // Reports stop after the first three wrong pixels, so that a broken copy does not flood the
    // output.
    Integer bad = 0;
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x)
        if (at(md.get(), 500 + x, 300 + y) != *sel.at(x, y) && bad++ < 3)
          ADD_FAILURE() << x << "," << y;
    const CBlockVCH* img = md->Image();
    // The added result starts at the entry's corner (487, 293), which puts the selection's corner
    // at image pixel (13, 7).
    const TPoint o{add ? 13 : 0, add ? 7 : 0};
    // At the origin whole blocks of 255, 0 and 77 keep no memory; a block with one other value
    // in it (at either place) and the random rows have theirs.
    if (!add) {
      EXPECT_FALSE(img->seekBlock(0, 0)->commit);
      EXPECT_FALSE(img->seekBlock(128, 0)->commit);
      EXPECT_FALSE(img->seekBlock(128, 64)->commit);
      EXPECT_EQ(img->getColor(130, 70), 77u);
    }
    EXPECT_TRUE(img->seekBlock(o.x + 70, o.y + 70)->commit);
    EXPECT_TRUE(img->seekBlock(o.x, o.y + 130)->commit);
  }
}

// An entry without an image has nothing to subtract from or intersect with, so both calls fail and
// leave it as it was. Adding works and yields a mask the size of the selection alone. A
// combination type that does not exist gives null.
TEST_F(MaskList, CombiningWithAnEmptyEntry) {
  auto sel = filledChannel(10, 10, 255);
  PMaskData prev;
  EXPECT_FALSE(list.replaceMask(0, sel.get(), {10, 10}, {0, 0}, prev, matSub));
  EXPECT_FALSE(list.replaceMask(0, sel.get(), {10, 10}, {0, 0}, prev, matAnd));
  EXPECT_FALSE(list.getMask(0)->hasMask());
  ASSERT_TRUE(list.replaceMask(0, sel.get(), {10, 10}, {-5, 0}, prev, matAdd));
  EXPECT_EQ(list.getMask(0)->Image()->Width(), 10);
  EXPECT_EQ(at(list.getMask(0), 5, 0), 255u);
  EXPECT_EQ(list.createMask(0, sel.get(), {10, 10}, {0, 0}, 7), nullptr);
}

// The destination index comes first and the source second. The source entry stays in the list,
// which is why it can be bound a second time below.
TEST_F(MaskList, BindKeepsTheDestinationTitle) {
  list.insertMask(1, filledMask(1, 0, 0, 30, 30, 255));
  list.getMask(1)->setCaption(u"src");
  PMaskData old;
  ASSERT_TRUE(list.bindMask(0, 1, old, matAdd));  // onto an empty entry: a copy
  EXPECT_EQ(list.getMask(0)->Caption(), u"選択範囲1");
  EXPECT_EQ(at(list.getMask(0), 29, 29), 255u);
  EXPECT_EQ(old->Caption(), u"選択範囲1");
  // Onto an entry with an image: the combination, titled as the destination.
  list.replaceAt(0, filledMask(0, 100, 100, 10, 10, 255));
  list.getMask(0)->setCaption(u"dst");
  ASSERT_TRUE(list.bindMask(0, 1, old, matAdd));
  EXPECT_EQ(list.getMask(0)->Caption(), u"dst");
  EXPECT_EQ(at(list.getMask(0), 5, 5), 255u);
  EXPECT_EQ(at(list.getMask(0), 105, 105), 255u);
  EXPECT_FALSE(list.bindMask(1, 5, old, matAdd));
}

TEST_F(MaskList, InvertingInsideAndOutsideThePaper) {
  list.setPaperSize({100, 100});
  list.replaceAt(0, filledMask(0, 10, 10, 20, 20, 255));
  CMaskData* inside = list.getMask(0);
  PMaskData omd;
  ASSERT_TRUE(list.invertMaskEx(0, omd));
  // A mask that lies within the paper is inverted in place: the entry keeps its object and its 20
  // x 20 size, and no former entry is handed back.
  EXPECT_EQ(omd, nullptr);
  EXPECT_EQ(list.getMask(0), inside);
  EXPECT_EQ(at(inside, 15, 15), 0u);
  EXPECT_EQ(inside->Image()->Width(), 20);

  list.replaceAt(0, filledMask(0, -10, 0, 30, 30, 255));
  ASSERT_TRUE(list.invertMaskEx(0, omd));
  ASSERT_NE(omd, nullptr);
  const CMaskData* md = list.getMask(0);
  sRect r;
  md->getMaskRect(&r);
  // This mask starts 10 pixels left of the paper, so the result is a new mask over the bounding
  // box of mask and paper. Paper the old mask did not cover reads 255, and the old mask's own area
  // reads 0.
  EXPECT_EQ(r, (sRect{-10, 0, 100, 100}));
  EXPECT_EQ(at(md, -5, 5), 0u);
  EXPECT_EQ(at(md, 50, 50), 255u);
  EXPECT_FALSE(list.invertMaskEx(3, omd));
}

TEST_F(MaskList, ShrinkAndCutMasksThatReachOutside) {
  list.setPaperSize({100, 100});
  list.replaceAt(0, filledMask(0, -50, -50, 300, 300, 0));
  list.getMask(0)->Image()->setPixel(60, 60, 9);  // paper (10, 10)
  PMaskData old;
  ASSERT_TRUE(list.shrinkSize(0, old));
  const CMaskData* md = list.getMask(0);
  // The new image starts at the only non-zero pixel, paper (10, 10), and is 100 wide like the
  // paper, not cut to that one pixel.
  EXPECT_EQ(md->viewPos(), (TPoint{-10, -10}));
  EXPECT_EQ(md->Image()->Width(), 100);
  EXPECT_EQ(at(md, 10, 10), 9u);
  list.replaceAt(0, filledMask(0, 10, 10, 20, 20, 5));
  EXPECT_FALSE(list.shrinkSize(0));  // inside the paper: left alone
  list.replaceAt(0, filledMask(0, -50, -50, 300, 300, 7));
  ASSERT_TRUE(list.cutOutside(0, old));
  // Cutting keeps just the part on the paper, so the width falls from 300 to 100 and the last
  // paper pixel keeps its value.
  EXPECT_EQ(list.getMask(0)->Image()->Width(), 100);
  EXPECT_EQ(at(list.getMask(0), 99, 99), 7u);
}

TEST_F(MaskList, RescalingKeepsTheSignOfTheViewPosition) {
  list.setPaperSize({100, 100});
  list.replaceAt(0, filledMask(0, 100, -50, 40, 40, 200));
  PMaskData md = list.makeResizeMaskHQ(0, {200, 200});
  ASSERT_NE(md, nullptr);
  // Doubling the paper doubles position and size: the corner at paper (100, -50) goes to (200,
  // -100), hence the view position (-200, 100), and the side grows from 40 to 80.
  EXPECT_EQ(md->viewPos(), (TPoint{-200, 100}));
  EXPECT_EQ(md->Image()->Width(), 80);
  EXPECT_EQ(at(md.get(), 210, -90), 200u);
  PMaskData old = list.makeResizeMaskOld(0, {50, 50});
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->Image()->Width(), 20);
  // 3 selects no rescaling method, so the result is null.
  EXPECT_EQ(list.makeResizeMask(0, {50, 50}, 3), nullptr);
  auto zoom = list.makeZoomMaskHQ({200, 200});
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->getMaskCount(), 1);
  EXPECT_EQ(zoom->PaperSize(), (sSize{200, 200}));
  EXPECT_EQ(list.getMask(0)->Image()->Width(), 40);  // this list is left alone
}

TEST_F(MaskList, AFailedRescaleLeavesTheWholeListAsItWas) {
  list.setPaperSize({100, 100});
  list.replaceAt(0, filledMask(0, 0, 0, 50, 50, 10));
  list.insertAt(1, filledMask(1, 0, 0, 60, 60, 20));
  list.insertAt(2, filledMask(2, 0, 0, 1, 1, 30));  // rescales to nothing at 0.4
  const CMaskData* e0 = list.getMask(0);
  // Entries 0 and 1 could be rescaled, but entry 2 cannot. The unchanged pointer and widths show
  // that no entry is swapped in when one of them fails.
  EXPECT_FALSE(list.changeResolutionHQ({40, 40}));
  EXPECT_EQ(list.getMask(0), e0);
  EXPECT_EQ(list.getMask(0)->Image()->Width(), 50);
  EXPECT_EQ(list.getMask(1)->Image()->Width(), 60);
  list.deleteAt(2);
  ASSERT_TRUE(list.changeResolutionHQ({40, 40}));
  // The 16.16 ratio 40 / 100 is just under 0.4.
  EXPECT_EQ(list.getMask(0)->Image()->Width(), 19);
  EXPECT_EQ(list.getMask(1)->Image()->Width(), 23);
}

// The three combinations against a plain per-pixel model over random geometry and values.
TEST_F(MaskList, CombinationsMatchAPerPixelModel) {
  Rng rng{12345};
  for (int round = 0; round < 12; ++round) {
    // Entries are 20 to 169 pixels a side and selections 10 to 129, with corners within about 100
    // of the origin. Rounds can therefore have the two overlapping, nested or apart.
    const Integer ew = 20 + Integer(rng() % 150), eh = 20 + Integer(rng() % 150);
    const Integer ex = Integer(rng() % 200) - 100, ey = Integer(rng() % 200) - 100;
    auto e = filledMask(0, ex, ey, ew, eh, 0);
    // Scattered single pixels plus one filled box give the entry both mixed and uniform areas.
    for (int i = 0; i < 400; ++i)
      e->Image()->setPixel(Integer(rng() % ew), Integer(rng() % eh), rng() & 0xFF);
    sBox blk{0, 0, ew / 2, eh / 3};
    e->Image()->fillArea(&blk, rng() & 0xFF);
    list.replaceAt(0, std::move(e));
    // The pointer stays valid for the whole round, since createMask does not replace the entry;
    // the next replaceAt ends its use.
    const CMaskData* E = list.getMask(0);

    const Integer sw = 10 + Integer(rng() % 120), sh = 10 + Integer(rng() % 120);
    auto selp = std::make_unique<TChannel>(sw + 7, sh + 5);
    TChannel& sel = *selp;  // larger than the selection box: only (0, 0, sw, sh) counts
    for (Integer y = 0; y < sel.Height(); ++y)
      for (Integer x = 0; x < sel.Width(); ++x) *sel.at(x, y) = Byte(rng());
    const TPoint ofs{Integer(rng() % 200) - 100, Integer(rng() % 200) - 100};
    // Adding the view offset turns a paper point into a selection pixel. Points outside the (sw,
    // sh) box count as 0, even where the larger channel holds data.
    auto selAt = [&](Integer x, Integer y) -> Cardinal {
      const Integer sx = x + ofs.x, sy = y + ofs.y;
      return sx >= 0 && sy >= 0 && sx < sw && sy < sh ? *sel.at(sx, sy) : 0u;
    };
    for (Integer mat : {matAdd, matSub, matAnd}) {
      PMaskData r = list.createMask(0, &sel, {sw, sh}, ofs, mat);
      ASSERT_NE(r, nullptr);
      sRect rr;
      r->getMaskRect(&rr);
      for (Integer y = rr.y0; y < rr.y1; ++y)
        for (Integer x = rr.x0; x < rr.x1; ++x) {
          const Cardinal n = selAt(x, y), v = at(E, x, y);
          // With a selection of 100 over an entry of 200, adding gives 200 and subtracting gives
          // min(200, 155) = 155.
          const Cardinal want = mat == matAdd   ? std::max(n, v)
                                : mat == matSub ? std::min(v, 255 - n)
                                                : maskWeight(n, v);
          ASSERT_EQ(at(r.get(), x, y), want)
              << "mat " << mat << " round " << round << " at " << x << "," << y;
        }
      // Subtracting can only lower values, so the result must keep exactly the entry's rectangle.
      // The other two types may cover a different one, and only their values are checked.
      if (mat == matSub) {
        sRect er;
        E->getMaskRect(&er);
        EXPECT_EQ(rr, er);
      }
    }
  }
}

}  // namespace
}  // namespace vg
