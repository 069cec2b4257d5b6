// The block-tiled image base: geometry, lookup, the walkers and block copy/exchange. The base is
// abstract, so the 32-bit layer image stands in for it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "core/blocks.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "platform/warning.h"
#include "support/hooks.h"
#include "support/blockImages.h"

namespace vg {
namespace {

using test::FailingVMTC;

TEST(BlockImageLayout, GridBoxesAndEnable) {
  CBlockVMTC img(100, 40);
  ASSERT_TRUE(img.isEnable());
  EXPECT_EQ(img.repSize, (sSize{4, 2}));
  EXPECT_EQ(img.getBlockCount(), 8);
  EXPECT_EQ(img.BLOCK_SHIFT, 5);
  EXPECT_EQ(img.unitBytes, 32u * 32u * 4u);
  const SBlockPack* p = img.seekBlockBP(3, 1, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->box, (sBox{96, 32, 4, 8}));
  EXPECT_EQ(p->size, (sSize{32, 32}));
  EXPECT_EQ(p->bpos, (TPoint{3, 1}));
  EXPECT_EQ(p->vLength, 4096u);
  EXPECT_EQ(p->bgCol.word(), 0x00FFFFFFu);
  EXPECT_EQ(img.PSZ(), &img.imageSize);

  // Row-major table.
  EXPECT_EQ(img.seekBlockBP(1, 1, false), img.getBlockBase() + 5);
  EXPECT_EQ(img.seekBlockBP(4, 0, false), nullptr);
  EXPECT_EQ(img.seekBlockBP(0, 2, false), nullptr);
  EXPECT_EQ(img.seekBlockBP(-1, 0, false), nullptr);
  EXPECT_EQ(img.seekBlock(-1, 0, false), nullptr);
  EXPECT_EQ(img.seekBlock(0, -33, false), nullptr);
  EXPECT_EQ(img.seekBlock(127, 63, false), img.seekBlockBP(3, 1, false));  // padding of (3, 1)
  EXPECT_EQ(img.seekBlock(128, 0, false), nullptr);

  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}}) {
    CBlockVMTC z(w, h);
    EXPECT_FALSE(z.isEnable()) << w << "x" << h;
    EXPECT_EQ(z.getBlockCount(), 0);
    EXPECT_EQ(z.getColor(0, 0), 0u);
    z.setPixel(0, 0, 1);  // nothing to write into
  }
  // The views' row offsets go up to 32 rows; other edges must be powers of two.
  for (Integer edge : {64, 24, 0, -32}) EXPECT_FALSE(CBlockVMTC(64, 64, edge).isEnable()) << edge;
  CBlockVMTC one(3, 2, 1);
  ASSERT_TRUE(one.isEnable());
  EXPECT_EQ(one.repSize, (sSize{3, 2}));
  one.setPixel(2, 1, 0xFF000001u);
  EXPECT_EQ(one.getColor(2, 1), 0xFF000001u);
}

TEST(BlockImageLayout, ResizeRebuildsEmptyAndKeepsEdge) {
  CBlockVMTC img(40, 40, 16);
  img.setPixel(1, 1, 0xFF112233u);
  ASSERT_EQ(img.getCommitBlockCount(), 1);
  ASSERT_TRUE(img.Resize(50, 17));
  EXPECT_EQ(img.BLOCK_UNIT, 16);
  EXPECT_EQ(img.repSize, (sSize{4, 2}));
  EXPECT_EQ(img.getCommitBlockCount(), 0);
  EXPECT_EQ(img.getColor(1, 1), 0x00FFFFFFu);
  EXPECT_FALSE(img.Resize(0, 5));
  EXPECT_FALSE(img.isEnable());
}

// The layer image's table, built from one record a row (its initBlock only gives the value),
// holds the bytes of one built record by record through initBlock: edge blocks on the right,
// below, both or neither, one block across or down, several edges, and a value set before the
// table is made again.
class RecordByRecordVMTC final : public CBlockVMTC {
 public:
  using CBlockVMTC::CBlockVMTC;

 protected:
  const sBGRA* initBlockValue() const override { return nullptr; }
};

TEST(BlockImageLayout, RowBuiltTableEqualsRecordByRecordOne) {
  struct Case {
    Integer w, h, edge;
  };
  const Case cases[] = {{1, 1, 32},  {32, 32, 32}, {33, 1, 32}, {100, 70, 32},  {64, 97, 16},
                        {5, 300, 1}, {130, 2, 4},  {31, 33, 8}, {4096, 64, 32}, {1, 77, 2}};
  for (const Case& c : cases)
    for (const Cardinal value : {0x00FFFFFFu, 0x80402010u}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " edge " << c.edge << " " << value);
      CBlockVMTC fast(1, 1, c.edge);
      RecordByRecordVMTC plain(1, 1, c.edge);
      fast.initColor.setWord(value);
      plain.initColor.setWord(value);
      ASSERT_TRUE(fast.Resize(c.w, c.h));
      ASSERT_TRUE(plain.Resize(c.w, c.h));
      ASSERT_EQ(fast.getBlockCount(), plain.getBlockCount());
      EXPECT_EQ(std::memcmp(fast.getBlockBase(), plain.getBlockBase(),
                            std::size_t(fast.getBlockCount()) * sizeof(SBlockPack)),
                0);
      EXPECT_EQ(fast.getColor(c.w - 1, c.h - 1), value);
    }
}

// A refused image (a side past the cap, a table past the memory limit, a bad edge) has size
// 0 x 0 and no blocks, so whole-image operations have nothing to walk.
TEST(BlockImageLayout, RefusedImagesHaveNoSize) {
  struct Case {
    Integer w, h, edge;
  };
  // clang-format off
  const Case cases[] = {
      {kMaxBlockImageSide + 1, 1, 32},
      {1, kMaxBlockImageSide + 1, 32},
      {0x7FFFFFFF, 1, 32},
      {0x7FFFFFFF, 0x7FFFFFFF, 32},
      {kMaxBlockImageSide, kMaxBlockImageSide, 2},  // 16384 x 16384 block records
      {64, 64, 24},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " edge " << c.edge);
    CBlockVMTC img(c.w, c.h, c.edge);
    EXPECT_FALSE(img.isEnable());
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_EQ(img.repSize, (sSize{0, 0}));
    EXPECT_EQ(img.getBlockCount(), 0);
    EXPECT_FALSE(img.fillImageAll(0xFF000000u));
    EXPECT_EQ(img.getColor(0, 0), 0u);

    CBlockVCH ch(c.w, c.h, c.edge == 2 ? 4 : 64, 0);
    if (c.edge == 24) continue;  // a mask edge
    EXPECT_FALSE(ch.isEnable());
    EXPECT_EQ(ch.Width(), 0);
    EXPECT_EQ(ch.getBlockCount(), 0);
  }
  // The cap itself is taken, and a refused resize leaves no size either.
  CBlockVMTC edge(kMaxBlockImageSide, 3);
  EXPECT_TRUE(edge.isEnable());
  EXPECT_FALSE(edge.Resize(kMaxBlockImageSide + 1, 3));
  EXPECT_EQ(edge.Width(), 0);
  EXPECT_EQ(edge.Height(), 0);
  EXPECT_TRUE(edge.Resize(40, 40));
  EXPECT_EQ(edge.Width(), 40);
  CBlockVCH mask(3, kMaxBlockImageSide);
  EXPECT_TRUE(mask.isEnable());
}

TEST(BlockImageGeometry, BlockBoundsAndWholeBlockPieces) {
  struct Case {
    sBox in, out;
    Integer edge;
  };
  for (const Case& c :
       {Case{{33, 5, 10, 10}, {32, 0, 32, 32}, 32}, Case{{0, 0, 64, 32}, {0, 0, 64, 32}, 32},
        Case{{31, 31, 2, 2}, {0, 0, 64, 64}, 32}, Case{{17, 3, 1, 20}, {16, 0, 16, 32}, 16},
        Case{{5, 5, 0, 0}, {0, 0, 8, 8}, 8}}) {
    sBox b = c.in;
    alignBoxToBlocks(&b, c.edge, c.edge - 1);
    EXPECT_EQ(b, c.out) << c.in.x << "," << c.in.y << "," << c.in.w << "," << c.in.h;
  }
  CBlockVMTC img(100, 40);
  sBox b{33, 5, 10, 10};
  img.convToBlockBound(&b);
  EXPECT_EQ(b, (sBox{32, 0, 32, 32}));
  TPoint p{70, 45};
  img.convToBlockOffset(&p);
  EXPECT_EQ(p, (TPoint{6, 13}));

  const SBlockPack* edge = img.seekBlockBP(3, 1, false);
  sBox whole{96, 32, 4, 8}, shortBox{96, 32, 4, 7}, shifted{97, 32, 3, 8};
  EXPECT_TRUE(CBlockImage::blkpkCheckAll(edge, &whole));
  EXPECT_FALSE(CBlockImage::blkpkCheckAll(edge, &shortBox));
  EXPECT_FALSE(CBlockImage::blkpkCheckAll(edge, &shifted));

  sRect r{-5, 10, 200, 20};
  EXPECT_TRUE(img.clipping(&r));
  EXPECT_EQ(r, (sRect{0, 10, 100, 20}));
  sBox out{100, 0, 5, 5};
  EXPECT_FALSE(img.clipping(&out));
}

TEST(BlockImageBlocks, CommitCountsAndValidateRect) {
  CBlockVMTC img(100, 40);
  EXPECT_EQ(img.getValidateBlock(), (sRect{4, 2, 0, 0}));
  psBlockPack p = img.seekBlockBP(2, 1, true);
  ASSERT_TRUE(p->commit);
  EXPECT_EQ(img.getValidateBlock(), (sRect{2, 1, 3, 2}));
  EXPECT_EQ(img.getCommitBlockCount(), 1);
  // Committing never changes what the block reads as, padding included.
  const Cardinal* w = static_cast<const Cardinal*>(p->vAddr);
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(w[i], 0x00FFFFFFu);
  // Blocks keep no view object; the view made for a block shows its memory.
  EXPECT_EQ(p->obj, nullptr);
  EXPECT_EQ(blockView(p)->Buffer(), p->vAddr);
  img.seekBlockBP(0, 0, true);
  EXPECT_EQ(img.getValidateBlock(), (sRect{0, 0, 3, 2}));
  p->bgCol.setWord(0x12345678u);
  EXPECT_TRUE(img.decommitBlock(p));
  EXPECT_FALSE(p->commit);
  EXPECT_EQ(p->vAddr, nullptr);
  EXPECT_FALSE(blockView(p)->isEnable());
  EXPECT_EQ(p->bgCol.word(), 0x12345678u);
  EXPECT_TRUE(img.decommitBlock(p));  // again: nothing to do
  EXPECT_EQ(img.getCommitBlockCount(), 1);
}

TEST(BlockImageBlocks, UntouchedBlocksHaveNoView) {
  CBlockVMTC img(200, 200);
  const SBlockPack* p = img.getBlockBase();
  for (int i = 0; i < img.getBlockCount(); ++i) EXPECT_EQ(p[i].obj, nullptr);
  sBox whole{0, 0, 200, 200};
  img.fillImage(&whole, 0x00123456u);  // whole blocks: values only
  EXPECT_EQ(img.getBlockBase()->obj, nullptr);
  EXPECT_EQ(img.getColor(199, 199), 0x00123456u);
}

// A view finds every pixel of its block where the block memory holds it, at every edge, also
// for a block that moved to another image whose first image is gone.
TEST(BlockImageBlocks, ViewsAddressTheirBlocksAtEveryEdge) {
  for (const Integer e : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(testing::Message() << "edge " << e);
    auto first = std::make_unique<CBlockVMTC>(2 * e, 2 * e, e);
    CBlockVMTC second(2 * e, 2 * e, e);
    ASSERT_TRUE(first->isEnable());
    ASSERT_TRUE(second.isEnable());
    for (Integer y = 0; y < e; ++y)
      for (Integer x = 0; x < e; ++x) first->setPixel(e + x, y, 0xFF000000u | Cardinal(y * 64 + x));
    ASSERT_TRUE(first->seekBlockBP(1, 0, false)->commit);
    TPoint at{e, 0};
    sBox box{e, 0, e, e};
    ASSERT_TRUE(second.SwapImage(first.get(), &at, &box));
    first.reset();
    const SBlockPack* q = second.seekBlockBP(1, 0, false);
    ASSERT_TRUE(q->commit);
    ASSERT_TRUE(blockView(q)->isEnable());
    const auto* mem = static_cast<const Cardinal*>(q->vAddr);
    for (Integer y = 0; y < e; ++y)
      for (Integer x = 0; x < e; ++x) {
        ASSERT_EQ(blockView(q)->getColor(x, y), mem[y * e + x]) << x << "," << y;
        ASSERT_EQ(mem[y * e + x], 0xFF000000u | Cardinal(y * 64 + x)) << x << "," << y;
      }
  }
}

// Records the pieces a walker hands out.
struct Piece {
  TPoint d;
  sBox s;
};
std::vector<Piece> gPieces;

bool recordFlt(CBlockImage*, const sBox* box, NativeUInt v0, NativeUInt v1) {
  EXPECT_EQ(v0, 7u);
  EXPECT_EQ(v1, 9u);
  gPieces.push_back({{}, *box});
  return true;
}
bool recordTo(CDibCore*, CBlockImage*, const TPoint* d, const sBox* box, NativeUInt, NativeUInt) {
  gPieces.push_back({*d, *box});
  return true;
}
bool recordFrom(CBlockImage*, CDibCore*, const TPoint* d, const sBox* box, NativeUInt, NativeUInt) {
  gPieces.push_back({*d, *box});
  return true;
}
bool recordEff(CBlockImage*, CBlockImage*, const TPoint* d, const sBox* box, NativeUInt,
               NativeUInt) {
  gPieces.push_back({*d, *box});
  return true;
}

// Every piece lies inside one block of each grid (of edge e), pieces come in row bands top to
// bottom and left to right, and together they cover the area exactly once.
void checkPieces(const sBox& srcArea, TPoint dstOrg, Integer e, bool checkDst) {
  std::set<std::pair<int, int>> seen;
  long area = 0;
  for (const Piece& p : gPieces) {
    ASSERT_GT(p.s.w, 0);
    ASSERT_GT(p.s.h, 0);
    EXPECT_EQ(p.s.x / e, (p.s.x + p.s.w - 1) / e);
    EXPECT_EQ(p.s.y / e, (p.s.y + p.s.h - 1) / e);
    if (checkDst) {
      EXPECT_EQ(p.d.x - dstOrg.x, p.s.x - srcArea.x);
      EXPECT_EQ(p.d.y - dstOrg.y, p.s.y - srcArea.y);
      EXPECT_EQ(p.d.x / e, (p.d.x + p.s.w - 1) / e);
      EXPECT_EQ(p.d.y / e, (p.d.y + p.s.h - 1) / e);
    }
    for (int y = p.s.y; y < p.s.y + p.s.h; ++y)
      for (int x = p.s.x; x < p.s.x + p.s.w; ++x) EXPECT_TRUE(seen.insert({x, y}).second);
    area += long(p.s.w) * p.s.h;
  }
  EXPECT_EQ(area, long(srcArea.w) * srcArea.h);
  for (int y = srcArea.y; y < srcArea.y + srcArea.h; ++y)
    for (int x = srcArea.x; x < srcArea.x + srcArea.w; ++x) EXPECT_TRUE(seen.count({x, y}));
}

TEST(BlockImageWalkers, FilterAreaCutsAtBlockBordersInOrder) {
  CBlockVMTC img(100, 40);
  gPieces.clear();
  sBox box{30, 20, 40, 30};  // clipped to (30, 20, 40, 20)
  ASSERT_TRUE(img.filterArea(&box, 7, 9, recordFlt));
  EXPECT_EQ(box, (sBox{30, 20, 40, 20}));
  std::vector<sBox> want{{30, 20, 2, 12}, {32, 20, 32, 12}, {64, 20, 6, 12},
                         {30, 32, 2, 8},  {32, 32, 32, 8},  {64, 32, 6, 8}};
  ASSERT_EQ(gPieces.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(gPieces[i].s, want[i]) << i;

  gPieces.clear();
  sBox outside{100, 0, 10, 10};
  EXPECT_FALSE(img.filterArea(&outside, 7, 9, recordFlt));
  EXPECT_TRUE(gPieces.empty());
  EXPECT_LE(outside.w, 0);
}

TEST(BlockImageWalkers, TwoImageWalkersClipAndSplit) {
  CBlockVMTC blk(100, 80, 16);
  TMTC flat(50, 50);
  ASSERT_TRUE(flat.isEnable());

  // Source = block image: cut at source borders.
  gPieces.clear();
  TPoint dpos{-3, 4};
  sBox sbox{10, 5, 60, 60};
  ASSERT_TRUE(blk.effectAreaTo(&flat, &dpos, &sbox, 0, 0, recordTo));
  EXPECT_EQ(dpos, (TPoint{0, 4}));
  EXPECT_EQ(sbox, (sBox{13, 5, 50, 46}));
  checkPieces(sbox, dpos, 16, false);
  for (const Piece& p : gPieces) {
    EXPECT_EQ(p.d.x - dpos.x, p.s.x - sbox.x);
    EXPECT_EQ(p.d.y - dpos.y, p.s.y - sbox.y);
  }

  // Destination = block image: cut at destination borders.
  gPieces.clear();
  dpos = {21, 7};
  sbox = {3, 0, 40, 40};
  ASSERT_TRUE(blk.effectAreaFrom(&flat, &dpos, &sbox, 0, 0, recordFrom));
  long area = 0;
  for (const Piece& p : gPieces) {
    EXPECT_EQ(p.d.x / 16, (p.d.x + p.s.w - 1) / 16);
    EXPECT_EQ(p.d.y / 16, (p.d.y + p.s.h - 1) / 16);
    EXPECT_EQ(p.d.x - dpos.x, p.s.x - sbox.x);
    area += long(p.s.w) * p.s.h;
  }
  EXPECT_EQ(area, 40L * 40);

  // Block to block at different alignments: every piece in one block of each.
  CBlockVMTC other(70, 70, 16);
  gPieces.clear();
  dpos = {5, 9};
  sbox = {11, 3, 50, 45};
  ASSERT_TRUE(blk.effectArea(&other, &dpos, &sbox, 0, 0, recordEff));
  checkPieces(sbox, dpos, 16, true);

  gPieces.clear();
  dpos = {200, 0};
  sbox = {0, 0, 10, 10};
  EXPECT_FALSE(blk.effectArea(&other, &dpos, &sbox, 0, 0, recordEff));
  EXPECT_TRUE(gPieces.empty());
}

TEST(BlockImageCopy, SwapExchangesBlocksAndCounts) {
  CBlockVMTC a(100, 64), b(100, 64);
  a.setPixel(5, 5, 0xFF0000FFu);
  a.setPixel(40, 40, 0x80FF0000u);
  sBox whole{64, 0, 32, 32};
  b.fillImage(&whole, 0x00ABCDEFu);  // uniform block (2, 0)
  b.setPixel(70, 40, 0xFF00FF00u);
  std::vector<Cardinal> pa, pb;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 100; ++x) pa.push_back(a.getColor(x, y)), pb.push_back(b.getColor(x, y));
  const int ca = a.getCommitBlockCount(), cb = b.getCommitBlockCount();

  TPoint pos{0, 0};
  sBox box{0, 0, 100, 64};
  ASSERT_TRUE(a.SwapImage(&b, &pos, &box));
  for (int y = 0, i = 0; y < 64; ++y)
    for (int x = 0; x < 100; ++x, ++i) {
      ASSERT_EQ(a.getColor(x, y), pb[i]);
      ASSERT_EQ(b.getColor(x, y), pa[i]);
    }
  EXPECT_EQ(a.getCommitBlockCount(), cb);
  EXPECT_EQ(b.getCommitBlockCount(), ca);
  // Writing through the swapped image touches only it.
  a.setPixel(41, 41, 0xFF000000u);
  EXPECT_EQ(b.getColor(41, 41), pa[41 * 100 + 41]);

  TPoint far{0, 0};
  sBox none{200, 0, 5, 5};
  EXPECT_FALSE(a.SwapImage(&b, &far, &none));
}

// The kept count of committed blocks against a walk over the table, through random commits,
// give-backs, exchanges (partial, with itself), copies, fills, shrinks and resizes.
TEST(BlockImageBlocks, KeptCommitCountFollowsEveryChange) {
  std::mt19937 rng{20261217u};
  CBlockVMTC a(130, 100), b(130, 100);
  const auto expectKept = [&](const char* what) {
    for (const CBlockVMTC* img : {&a, &b}) {
      const Integer walked = test::committedBlocks(*img);
      ASSERT_EQ(img->getCommitBlockCount(), walked) << what;
      ASSERT_EQ(img->allBlocksCommitted(),
                img->getBlockCount() > 0 && walked == img->getBlockCount())
          << what;
    }
  };
  for (int step = 0; step < 400; ++step) {
    CBlockVMTC& img = rng() % 2 == 0 ? a : b;
    CBlockVMTC& other = &img == &a ? b : a;
    const Integer x = Integer(rng() % 140), y = Integer(rng() % 110);
    switch (rng() % 8) {
      case 0:
        img.seekBlockBP(x / 32, y / 32, true);
        break;
      case 1:
        if (psBlockPack p = img.seekBlockBP(x / 32, y / 32, false)) img.decommitBlock(p);
        break;
      case 2:
        img.setPixel(x, y, rng() % 2 == 0 ? 0xFF102030u : Cardinal(rng()));
        break;
      case 3: {
        TPoint at{Integer(rng() % 96), Integer(rng() % 64)};
        sBox box{Integer(rng() % 64), Integer(rng() % 64), 40, 40};
        img.SwapImage(rng() % 4 == 0 ? &img : &other, &at, &box);
        break;
      }
      case 4: {
        TPoint at{Integer(rng() % 96), Integer(rng() % 64)};
        sBox box{0, 0, Integer(rng() % 130), Integer(rng() % 100)};
        img.simpleCopy(&other, &at, &box);
        break;
      }
      case 5: {
        sBox box{x, y, 50, 40};
        img.fillImage(&box, rng() % 2 == 0 ? 0xFF445566u : 0u);
        break;
      }
      case 6:
        img.shrinkMemory(rng() % 2 == 0);
        break;
      default:
        if (rng() % 8 == 0) {
          img.Resize(64 + Integer(rng() % 100), 64 + Integer(rng() % 60));
        } else {
          const sBox whole{0, 0, img.Width(), img.Height()};
          sBox box = whole;
          img.fillImage(&box, Cardinal(rng()) | 0xFF000000u);
          for (Integer j = 0; j < img.getBlockCount(); ++j)
            img.seekBlockBP(j % img.repSize.x, j / img.repSize.x, true);
        }
        break;
    }
    expectKept("step");
  }
  a.freeBlocks();
  expectKept("freed");
  EXPECT_EQ(a.getCommitBlockCount(), 0);
}

std::vector<Cardinal> pixelsOf(const CBlockVMTC& img) {
  std::vector<Cardinal> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.getColor(x, y));
  return v;
}

// An undo record's copy of a layer's blocks exchanged with the layer and back.
TEST(BlockImageCopy, RecordCopyExchangesWithTheLayer) {
  CBlockVMTC src(100, 64);
  src.setPixel(5, 5, 0xFF0000FFu);
  src.setPixel(99, 63, 0x80FF0000u);  // the partial corner block
  sBox whole{32, 32, 32, 32};
  src.fillImage(&whole, 0x00ABCDEFu);  // uniform block (1, 1)
  CBlockVMTC rec(100, 64, 32);
  TPoint o{0, 0};
  sBox all{0, 0, 100, 64};
  ASSERT_TRUE(rec.simpleCopy(&src, &o, &all));
  EXPECT_EQ(pixelsOf(rec), pixelsOf(src));
  EXPECT_EQ(rec.getCommitBlockCount(), 2);
  // A commit gives the block its value.
  rec.setPixel(40, 40, 0xFF000001u);
  EXPECT_EQ(rec.getColor(41, 40), 0x00ABCDEFu);

  CBlockVMTC lay(100, 64);
  lay.setPixel(70, 10, 0xFF00FF00u);
  const auto pr = pixelsOf(rec), pl = pixelsOf(lay);
  TPoint pos{0, 0};
  sBox box{0, 0, 100, 64};
  ASSERT_TRUE(lay.SwapImage(&rec, &pos, &box));
  EXPECT_EQ(pixelsOf(lay), pr);
  EXPECT_EQ(pixelsOf(rec), pl);
  // The routines that work through views reach the exchanged memory.
  sBox part{2, 3, 10, 4};
  ASSERT_TRUE(lay.effectXor(&part, 0x00FFFFFFu));
  EXPECT_EQ(lay.getColor(5, 5), 0xFFFFFF00u);
  EXPECT_EQ(lay.getColor(40, 40), 0xFF000001u);
  // Exchanged back, the layer is as it was.
  pos = {0, 0};
  box = {0, 0, 100, 64};
  ASSERT_TRUE(lay.SwapImage(&rec, &pos, &box));
  EXPECT_EQ(pixelsOf(lay), pl);
}

TEST(BlockImageCopy, SimpleCopyWholeAndBox) {
  CBlockVMTC src(100, 40);
  src.FillAll(0x40102030u);
  CBlockVMTC dst(100, 40);
  dst.setPixel(1, 1, 0xFFFFFFFFu);
  dst.setPixel(99, 39, 0xFFFFFFFFu);
  ASSERT_TRUE(dst.simpleCopy(&src));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  for (int i = 0; i < dst.getBlockCount(); ++i)
    EXPECT_EQ(dst.getBlockBase()[i].bgCol.word(), 0x40102030u);

  src.setPixel(35, 2, 0xFF0000FFu);
  CBlockVMTC copy(&src);
  ASSERT_TRUE(copy.isEnable());
  EXPECT_EQ(copy.getColor(35, 2), 0xFF0000FFu);
  EXPECT_EQ(copy.getColor(36, 2), 0x40102030u);
  EXPECT_EQ(copy.getCommitBlockCount(), 1);
  copy.setPixel(35, 2, 0);
  EXPECT_EQ(src.getColor(35, 2), 0xFF0000FFu);  // deep copy

  // A box: the blocks covering (33, 1, 3, 3) of src go to block (0, 1) of dst.
  CBlockVMTC d2(100, 64);
  TPoint pos{0, 32};
  sBox box{33, 1, 3, 3};
  ASSERT_TRUE(d2.simpleCopy(&src, &pos, &box));
  EXPECT_EQ(box, (sBox{32, 0, 32, 32}));
  EXPECT_EQ(d2.getColor(3, 34), 0xFF0000FFu);
  EXPECT_EQ(d2.getColor(4, 34), 0x40102030u);
  EXPECT_EQ(d2.getColor(40, 34), 0x00FFFFFFu);

  CBlockVMTC disabled(0, 0);
  EXPECT_FALSE(disabled.simpleCopy(&src));
  EXPECT_FALSE(dst.simpleCopy(&disabled));
}

TEST(BlockImageCopy, CopyBlockBetweenEdgesStaysInsideBothBlocks) {
  CBlockVMTC big(64, 64, 32), small(64, 64, 16);
  small.setPixel(3, 0, 0xFF010203u);
  big.FillAll(0x11111111u);
  // Small source into big destination: only the source's 1024 bytes are read.
  ASSERT_TRUE(big.copyBlock(big.seekBlockBP(0, 0, false), small.seekBlockBP(0, 0, false)));
  const Cardinal* w = static_cast<const Cardinal*>(big.seekBlockBP(0, 0, false)->vAddr);
  EXPECT_EQ(w[3], 0xFF010203u);
  EXPECT_EQ(w[16 * 16], 0x11111111u);  // past the source: left as committed
  EXPECT_EQ(big.seekBlockBP(0, 0, false)->bgCol.word(), 0x00FFFFFFu);
  // Big source into small destination: only the destination's bytes are written.
  big.setPixel(0, 0, 0xFF00FF00u);
  ASSERT_TRUE(small.copyBlock(small.seekBlockBP(1, 1, false), big.seekBlockBP(0, 0, false)));
  EXPECT_EQ(small.getColor(16, 16), 0xFF00FF00u);
}

TEST(BlockImageFailure, FailedCommitWarnsOncePerBlockAndWritesNothing) {
  test::WarningCapture warnings;
  {
    FailingVMTC img(100, 40);
    img.setPixel(1, 1, 0xFF0000FFu);  // block (0, 0) committed before memory runs out
    img.fail = true;
    EXPECT_EQ(img.seekPixelNC(40, 1), nullptr);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.warnings().back(), kBlockCommitFailedText);
    EXPECT_EQ(img.seekPixelNC(41, 2), nullptr);  // same block again: no second box
    img.setPixel(42, 2, 0xFF000000u);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(img.getColor(42, 2), 0x00FFFFFFu);
    EXPECT_NE(img.seekPixelNC(2, 2), nullptr);  // a committed block still works

    // A partial fill over three blocks: the committed one changes, the two others stay and
    // each warns once.
    sBox box{10, 10, 80, 5};
    EXPECT_TRUE(img.fillImage(&box, 0x00000000u));
    EXPECT_EQ(warnings.count(), 2);  // blocks (2, 0) and (1, 0): (1, 0) warned already
    EXPECT_EQ(img.getColor(10, 10), 0x00000000u);
    EXPECT_EQ(img.getColor(40, 10), 0x00FFFFFFu);
    EXPECT_EQ(img.getColor(70, 10), 0x00FFFFFFu);
    EXPECT_EQ(img.getCommitBlockCount(), 1);
    // Whole uncommitted blocks need no memory.
    sBox whole{0, 0, 100, 40};
    EXPECT_TRUE(img.effectXor(&whole, 0xFF000000u));
    EXPECT_EQ(img.getColor(99, 39), 0xFFFFFFFFu);

    img.fail = false;
    EXPECT_NE(img.seekPixelNC(40, 1), nullptr);
    img.fail = true;
    img.decommitBlock(img.seekBlock(40, 1, false));
    EXPECT_EQ(img.seekPixelNC(40, 1), nullptr);  // a new failure after a success warns again
    EXPECT_EQ(warnings.count(), 3);
  }
}

// Out of memory over a large area: one warning for the whole operation, every failed block
// counted in it; the next operation warns again.
TEST(BlockImageFailure, OneWarningPerOperation) {
  test::WarningCapture warnings;
  FailingVMTC img(1000, 1000);
  img.fail = true;
  sBox box{1, 1, 998, 998};  // the border blocks are partly covered and need memory
  EXPECT_TRUE(img.fillImage(&box, 0xFF000000u));
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(BlockOperation::failures(), 32 + 32 + 30 + 30);
  EXPECT_EQ(img.getColor(500, 500), 0x00000000u);  // whole blocks took the colour alone
  EXPECT_EQ(img.getColor(1, 1), 0x00FFFFFFu);

  // Block copies and rows are operations too; blocks that warned already stay quiet.
  CBlockVMTC full(1000, 1000);
  full.setPixel(500, 500, 0xFF0000FFu);
  EXPECT_FALSE(img.simpleCopy(&full));  // stops at the block it cannot copy
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_EQ(BlockOperation::failures(), 1);
  std::vector<Byte> row(1000, 7);
  EXPECT_EQ(img.copyLine(0, 500, 0, row.data(), 1000), 0);
  EXPECT_EQ(warnings.count(), 3);
  EXPECT_EQ(BlockOperation::failures(), 32);
}

TEST(BlockImageFailure, DefaultWarningHookIsSilent) {
  const test::ScopedHooks hooks([](platform::Hooks& h) { h.showWarning = nullptr; });
  FailingVMTC img(40, 40);
  img.fail = true;
  img.setPixel(0, 0, 1);  // must not crash or throw
  EXPECT_EQ(img.getCommitBlockCount(), 0);
}

}  // namespace
}  // namespace vg
