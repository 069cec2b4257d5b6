// Drawing a layer image into a flat image through the blend kernels: the packed normal-blit
// rows against the plain kernel, agreement with the flat composite of a flattened copy, a
// hand-computed three-layer stack, the weight nesting, clipping, masks, patterns and tones,
// and independence of the block edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <typeinfo>
#include <vector>

#include "core/TTC.h"
#include "core/blendKernels.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"
#include "support/refusingAllocator.h"
#include "support/roundTone.h"
#include "support/sparseImageFixture.h"
#include "support/kernelCalls.h"

// While set, every allocation through operator new fails, as under exhausted memory.
namespace {
bool gRefuseAllocation = false;
}  // namespace

bool vg::test::refuseAllocation(std::size_t) { return gRefuseAllocation; }

namespace vg {
namespace {

using test::flatten;

// ---- Fixtures ----

void fillLayer(CBlockVMTC& img, unsigned seed) { test::fillSparseLayer(img, seed, 7); }

void fillRandom(TMTC& t, unsigned seed, bool opaque) {
  std::mt19937 rng(seed);
  for (Integer y = 0; y < t.Height(); ++y)
    for (Integer x = 0; x < t.Width(); ++x)
      t.seekPixel(x, y)->setWord(opaque ? (rng() | 0xFF000000u) : rng());
}

bool samePixels(const TMTC& a, const TMTC& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) {
        ADD_FAILURE() << "first difference at " << x << "," << y << std::hex << ": "
                      << a.getColor(x, y) << " vs " << b.getColor(x, y);
        return false;
      }
  return true;
}

using test::Call;
using test::gCalls;
using test::plainStd;
using test::recordKernel;

// Value at a point, so that a weight shows where the pattern was read.
class CoordPattern : public CPatObj {
 public:
  CoordPattern() : CPatObj(1, 1, 0) {}
  void* seek(Integer, Integer) const override { return nullptr; }
  Byte getValue(Integer x, Integer y, Integer mip) const override {
    return Byte(x * 7 + y * 29 + mip * 51);
  }
};

TPoint where(const TMTC& t, psBGRA p) {
  for (Integer y = 0; y < t.Height(); ++y) {
    const psBGRA row = t.seekPixel(0, y);
    if (p >= row && p < row + t.Width()) return {Integer(p - row), y};
  }
  return {-1, -1};
}

// ---- Packed rows ----

TEST(VMTCDrawRows, PackedRowsGiveTheBytesOfTheNormalBlit) {
  std::mt19937 rng(5);
  for (Integer n = 0; n <= 37; ++n)
    for (int rep = 0; rep < 40; ++rep) {
      std::vector<sBGRA> src(n), d0(n), d1(n);
      std::vector<Byte> w(n);
      for (Integer j = 0; j < n; ++j) {
        src[j].setWord(rng());
        if (rng() % 4 == 0) src[j].a = (rng() % 2) ? 0 : 255;
        d0[j].setWord(rng());
        w[j] = Byte(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
      }
      const Cardinal a = rep < 3 ? Cardinal(rep) * 127 + (rep == 2) : rng() & 0xFF;
      const Cardinal col = rng();

      d1 = d0;
      vtcrows::stdRowSrcAlpha(d1.data(), src.data(), n, a);
      for (Integer j = 0; j < n; ++j) {
        sBGRA r = d0[j];
        bltPixelStd(&r, src[j].word(), mul255(a, src[j].a));
        ASSERT_EQ(d1[j].word(), r.word()) << "srcAlpha n=" << n << " j=" << j;
      }
      d1 = d0;
      vtcrows::stdRowWeights(d1.data(), src.data(), w.data(), n);
      for (Integer j = 0; j < n; ++j) {
        sBGRA r = d0[j];
        bltPixelStd(&r, src[j].word(), w[j]);
        ASSERT_EQ(d1[j].word(), r.word()) << "weights n=" << n << " j=" << j;
      }
      d1 = d0;
      vtcrows::stdRowConstWeights(d1.data(), col, w.data(), n);
      for (Integer j = 0; j < n; ++j) {
        sBGRA r = d0[j];
        bltPixelStd(&r, col, w[j]);
        ASSERT_EQ(d1[j].word(), r.word()) << "const weights n=" << n << " j=" << j;
      }
      d1 = d0;
      vtcrows::stdRowConst(d1.data(), col, n, a);
      for (Integer j = 0; j < n; ++j) {
        sBGRA r = d0[j];
        bltPixelStd(&r, col, a);
        ASSERT_EQ(d1[j].word(), r.word()) << "const n=" << n << " j=" << j;
      }
    }
}

TEST(VMTCDrawRows, PackedPiecesOfBothWidthsGiveTheBytesOfTheNormalBlit) {
  std::mt19937 rng(8);
  const Integer w = 29, h = 5, step = 40;
  std::vector<sBGRA> src(step * h), d0(step * h);
  for (auto& p : src) {
    p.setWord(rng());
    const unsigned k = rng() % 4;
    if (k == 0) p.a = 0;
    if (k == 1) p.a = 255;
  }
  for (Integer x = 0; x < 8; ++x) src[x].a = 0;  // a wholly transparent run
  for (auto& p : d0) p.setWord(rng());
  for (Cardinal a : {255u, 0u, 1u, 77u}) {
    std::vector<sBGRA> ref = d0;
    for (Integer i = 0; i < h; ++i)
      for (Integer j = 0; j < w; ++j) {
        const sBGRA s = src[(h - 1 - i) * step + j];
        bltPixelStd(&ref[i * step + j], s.word(), mul255(a, s.a));
      }
    for (int form = 0; form < 2; ++form) {
      if (form == 1 && !vtcrows::avx2Available()) continue;
      std::vector<sBGRA> d = d0;
      // Source rows run bottom-up (negative step), as in a bottom-up raster.
      const sBGRA* s0 = &src[(h - 1) * step];
      if (form == 0)
        vtcrows::stdPieceSrcAlphaSSE2(d.data(), step, s0, -step, w, h, a);
      else
        vtcrows::stdPieceSrcAlphaAVX2(d.data(), step, s0, -step, w, h, a);
      for (size_t i = 0; i < d.size(); ++i)
        ASSERT_EQ(d[i].word(), ref[i].word()) << "form " << form << " a " << a << " at " << i;
    }
  }
}

// ---- Agreement with the flat composite ----

TEST(VMTCDraw, UnmaskedMembersEqualTheFlatCompositeOfAFlattenedCopy) {
  struct Case {
    fptrPixelPut4core fn;
    bool blt;
  };
  const Case cases[] = {{bltPixelStd, true},
                        {plainStd, true},
                        {bltPixelMul, true},
                        {bltPixelSoftLight, true},
                        {bltPixelHue, true},
                        {mixPixelStd, true},
                        {mixPixelMul, true},
                        {mixPixelPassThrough, false},
                        {mixPixelPassThroughOld, false}};
  const TPoint positions[] = {{0, 0}, {-7, -40}, {13, 5}, {50, 31}};
  for (Integer edge : {32, 16}) {
    CBlockVMTC layer(90, 70, edge);
    fillLayer(layer, 3);
    const auto flatOwn = flatten(layer);
    const TMTC& flat = *flatOwn;
    for (const Case& c : cases)
      for (const TPoint& pos : positions)
        for (Cardinal alpha : {255u, 131u}) {
          TMTC a(80, 60), b(80, 60);
          fillRandom(a, 11, c.fn != mixPixelStd && c.fn != mixPixelMul && c.blt);
          b.copyPixels(&a);
          TPoint p1 = pos, p2 = pos;
          sBox b1{3, 2, 85, 66}, b2 = b1;
          if (c.blt) {
            layer.bltToEx(&a, &p1, &b1, alpha, c.fn);
            flat.bltToEx(&b, &p2, &b2, alpha, c.fn);
          } else {
            layer.blendToEx(&a, &p1, &b1, alpha, c.fn);
            flat.blendToEx(&b, &p2, &b2, alpha, c.fn);
          }
          EXPECT_EQ(p1, p2);
          EXPECT_EQ(b1, b2);
          ASSERT_TRUE(samePixels(a, b)) << "edge " << edge << " pos " << pos.x << "," << pos.y;
        }
  }
}

TEST(VMTCDraw, BottomUpDestinationReceivesTheSamePicture) {
  CBlockVMTC layer(70, 50);
  fillLayer(layer, 9);
  TMTC top(60, 40);
  TTC bottom(60, 40, false);
  fillRandom(top, 4, true);
  bottom.copyArea(0, 0, &top);
  TPoint p1{-5, 3}, p2 = p1;
  sBox b1{0, 0, 70, 50}, b2 = b1;
  layer.bltToEx(&top, &p1, &b1, 200, bltPixelMul);
  layer.bltToEx(&bottom, &p2, &b2, 200, bltPixelMul);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 60; ++x) ASSERT_EQ(top.getColor(x, y), bottom.getColor(x, y));
}

// ---- A layer stack by hand ----

TEST(VMTCDraw, ThreeLayerStackMatchesHandComputedPixels) {
  TMTC view(48, 40);
  view.fillAll(0xFF326496u);                   // r 50, g 100, b 150... as B,G,R = 0x96, 0x64, 0x32
  view.seekPixel(5, 6)->setWord(0xFF3264C8u);  // B 200, G 100, R 50

  // LM_STD with a pattern of period 2: value 0 at even x, 170 at odd x.
  CBlockVMTC std1(48, 40);
  std1.setPixel(5, 6, 0x801E140Au);  // B 10, G 20, R 30, A 128
  std1.setPixel(6, 6, 0x801E140Au);
  CPat8 pat(2, 1, 0);
  *pat.FPattern->at(0, 0) = 0;
  *pat.FPattern->at(1, 0) = 170;
  pat.rebuildMipmaps();
  // LM_MUL through a sparse layer mask: committed block with 100 at (5, 6), uniform 64 at right.
  CBlockVMTC mul2(48, 40);
  mul2.setPixel(5, 6, 0xFF40FF80u);  // B 128, G 255, R 64
  mul2.setPixel(40, 6, 0xFF40FF80u);
  CBlockVCH mask(48, 40, 32, 0);
  mask.setPixel(5, 6, 100);
  sBox right{32, 0, 16, 40};
  mask.fillArea(&right, 64);
  ASSERT_FALSE(mask.seekBlock(40, 6, false)->commit);
  // LM_PASSTHROUGH.
  CBlockVMTC pass3(48, 40);
  pass3.setPixel(5, 6, 0x64FF0000u);  // R 255, A 100

  TPoint dp{0, 0};
  sBox box{0, 0, 48, 40};
  std1.bltToExWithPattern(&view, &pat, 0, &dp, &box, nullptr, 200, bltPixelStd);
  // weight mul255(mul255(200, 170), 128) = 66 at (5, 6); the pattern gives 0 at (6, 6).
  EXPECT_EQ(view.getColor(5, 6), 0xFF2C4F96u);  // B 150, G 79, R 44
  EXPECT_EQ(view.getColor(6, 6), 0xFF326496u);

  const TPoint mpos{0, 0};
  const sBox all{0, 0, 48, 40};
  mul2.bltToExWithMask(&view, &mask, &dp, &mpos, &all, 255, 0, bltPixelMul);
  // weight 100: each byte d * (255 - (100 * (255 - s)) / 255) / 255.
  EXPECT_EQ(view.getColor(5, 6), 0xFF1F4F79u);  // B 121, G 79, R 31
  // uniform mask value 64: B 150*(255-31)/255 = 131, G 100, R 50*(255-47)/255 = 40
  EXPECT_EQ(view.getColor(40, 6), 0xFF286483u);

  pass3.blendToEx(&view, &dp, &box, 128, mixPixelPassThrough);
  // Over an opaque pixel the pass-through mix is the normal put at the opacity.
  EXPECT_EQ(view.getColor(5, 6), 0xFF8F273Cu);  // B 60, G 39, R 143
  EXPECT_EQ(view.getColor(40, 6), 0xFF286483u);
  EXPECT_EQ(view.getColor(0, 0), 0xFF326496u);
}

// ---- Weights ----

TEST(VMTCDraw, MaskedBltAppliesTheMaskAfterTheSourceAlpha) {
  // mul255(mul255(7, 221), 44) = mul255(6, 44) = 1, where mask first would give 0.
  CBlockVMTC layer(8, 8);
  layer.setPixel(2, 3, 0xDD102030u);
  TMTC view(8, 8);
  TChannel ch(8, 8);
  ch.PixelFill(44);
  CBlockVCH vch(8, 8, 8, 44);
  const TPoint dp{0, 0}, mp{0, 0};
  const sBox box{2, 3, 1, 1};
  for (int overload = 0; overload < 2; ++overload) {
    gCalls.clear();
    if (overload == 0)
      layer.bltToExWithMask(&view, &ch, &dp, &mp, &box, 7, 0, recordKernel);
    else
      layer.bltToExWithMask(&view, &vch, &dp, &mp, &box, 7, 0, recordKernel);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].a, 1u);
    EXPECT_EQ(gCalls[0].col, 0xDD102030u);
  }
}

TEST(VMTCDraw, UniformBlocksUseTheirColourAndTransparentOnesAreSkipped) {
  CBlockVMTC layer(64, 32);  // two blocks
  layer.seekBlockBP(1, 0, false)->bgCol.setWord(0x01ABCDEFu);
  TMTC view(64, 32);
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 32};
  gCalls.clear();
  layer.bltToEx(&view, &dp, &box, 100, recordKernel);
  // Block 0 (0x00FFFFFF) draws nothing; block 1 (alpha 1) calls with c = mul255(100, 1) = 0.
  ASSERT_EQ(gCalls.size(), 32u * 32u);
  for (const Call& c : gCalls) {
    EXPECT_EQ(c.col, 0x01ABCDEFu);
    EXPECT_EQ(c.a, 0u);
    EXPECT_GE(where(view, c.dst).x, 32);
  }
  gCalls.clear();
  layer.blendToEx(&view, &dp, &box, 100, recordKernel);
  ASSERT_EQ(gCalls.size(), 32u * 32u);
  EXPECT_EQ(gCalls[0].a, 100u);
  EXPECT_EQ(layer.getCommitBlockCount(), 0);
}

// ---- Clipping ----

TEST(VMTCDraw, UnmaskedMembersClipTheCallersRecordsMaskedOnesDoNot) {
  CBlockVMTC layer(20, 20);
  TMTC view(10, 10);
  TPoint dp{-3, -2};
  sBox box{0, 0, 20, 20};
  layer.bltToEx(&view, &dp, &box, 0, bltPixelStd);  // opacity 0: clipped all the same
  EXPECT_EQ(dp, (TPoint{0, 0}));
  EXPECT_EQ(box, (sBox{3, 2, 10, 10}));
  TPoint dp2{-3, -2};
  sBox box2{0, 0, 20, 20};
  CoordPattern tone;
  layer.blendToExWithTone(&view, &tone, 0, &dp2, &box2, 0, recordKernel);
  EXPECT_EQ(box2, (sBox{3, 2, 10, 10}));

  CBlockVCH vch(20, 20);
  TChannel ch(20, 20);
  const TPoint dp3{-3, -2}, mp{0, 0};
  const sBox box3{0, 0, 20, 20};
  for (Cardinal alpha : {0u, 255u}) {
    TPoint d = dp3;
    sBox b = box3;
    layer.bltToExWithMask(&view, &vch, &d, &mp, &b, alpha, 0, bltPixelStd);
    layer.blendToExWithMask(&view, &ch, &d, &mp, &b, alpha, 0, mixPixelPassThrough);
    EXPECT_EQ(d, dp3);
    EXPECT_EQ(b, box3);
  }
}

TEST(VMTCDraw, ChannelMaskDrawsOnlyTheCoveredPixelsInPlace) {
  CBlockVMTC layer(40, 20);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 40; ++x) layer.setPixel(x, y, 0xFF000000u | Cardinal(x * 5 + y));
  TMTC masked(50, 30), plain(50, 30);
  masked.fillAll(0xFFFFFFFFu);
  plain.fillAll(0xFFFFFFFFu);
  TPoint dp{5, 4};
  sBox box{10, 0, 30, 20};
  const TPoint dp0 = dp;
  const sBox box0 = box;
  layer.bltToEx(&plain, &dp, &box, 255, bltPixelStd);
  // A 15-pixel-wide mask placed over the right half of the box (source x 25..39).
  TChannel half(15, 20);
  half.PixelFill(255);
  const TPoint mp{-15, 0};
  gCalls.clear();
  layer.bltToExWithMask(&masked, &half, &dp0, &mp, &box0, 255, 0, recordKernel);
  EXPECT_EQ(gCalls.size(), 15u * 20u);
  layer.bltToExWithMask(&masked, &half, &dp0, &mp, &box0, 255, 0, bltPixelStd);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 50; ++x) {
      const bool drawn = x >= 20 && x < 35 && y >= 4 && y < 24;
      ASSERT_EQ(masked.getColor(x, y), drawn ? plain.getColor(x, y) : 0xFFFFFFFFu) << x << "," << y;
    }
}

TEST(VMTCDraw, BlockMaskUsesTheDefaultOutsideItself) {
  CBlockVMTC layer(40, 40, 16);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) layer.setPixel(x, y, 0xFF808080u);
  CBlockVCH mask(20, 20, 8, 0);
  mask.setPixel(3, 3, 200);
  sBox rest{8, 0, 12, 20};
  mask.fillArea(&rest, 255);
  TMTC view(40, 40);
  const TPoint dp{0, 0}, mp{-10, -10};  // source (10, 10) reads mask (0, 0)
  const sBox box{0, 0, 40, 40};
  gCalls.clear();
  layer.blendToExWithMask(&view, &mask, &dp, &mp, &box, 255, 9, recordKernel);
  ASSERT_EQ(gCalls.size(), 1600u);
  for (const Call& c : gCalls) {
    const TPoint p = where(view, c.dst);
    const Integer mx = p.x - 10, my = p.y - 10;
    Cardinal k = 9;
    if (mx >= 0 && mx < 20 && my >= 0 && my < 20) k = mask.getColor(mx, my);
    ASSERT_EQ(c.a, k) << p.x << "," << p.y;
  }
  EXPECT_EQ(gCalls.size(), 1600u);
}

// A block mask is read in place where the mask over a layer block lies in one mask block (its
// memory, or its uniform value; 255 takes the unmasked rows) and staged otherwise. The same mask
// as a flat channel, read directly, is the reference: mask edges of 8, 16, 32 and 64 under
// layer blocks of 32 and 16, aligned and unaligned offsets, committed blocks and uniform ones of
// 0, 96 and 255, stored and uniform layer blocks, opacities 255 and 201, blit and blend, whole
// layers and boxes cut inside blocks (the masked band walk).
TEST(VMTCDraw, BlockMaskReadInPlaceEqualsTheChannelMask) {
  struct Case {
    Integer layerEdge, maskEdge;
    TPoint mp;
  };
  const Case cases[] = {{32, 32, {0, 0}}, {32, 64, {32, 64}}, {32, 16, {0, 0}},  {16, 32, {16, 0}},
                        {32, 32, {5, 3}}, {16, 8, {7, 30}},   {32, 64, {64, 70}}};
  for (size_t ci = 0; ci < std::size(cases); ++ci) {
    const Case& c = cases[ci];
    CBlockVMTC layer(97, 75, c.layerEdge);
    fillLayer(layer, unsigned(50 + ci));
    // The mask covers every layer pixel at the case's offset.
    const Integer mw = 97 + 80, mh = 75 + 80;
    CBlockVCH vch(mw, mh, c.maskEdge, 0);
    TChannel ch(mw, mh);
    std::mt19937 rng{unsigned(ci)};
    for (Integer by = 0; by < mh; by += c.maskEdge)
      for (Integer bx = 0; bx < mw; bx += c.maskEdge) {
        const unsigned kind = rng() % 4;
        sBox b{bx, by, std::min(c.maskEdge, mw - bx), std::min(c.maskEdge, mh - by)};
        if (kind < 3) vch.fillArea(&b, kind == 0 ? 0 : kind == 1 ? 96 : 255);
        for (Integer y = b.y; y < b.y + b.h; ++y)
          for (Integer x = b.x; x < b.x + b.w; ++x) {
            if (kind == 3) vch.setPixel(x, y, Cardinal(rng() & 0xFF));
            *ch.at(x, y) = Byte(vch.getColor(x, y));
          }
      }
    for (int member = 0; member < 4; ++member) {
      TMTC a(90, 80), b(90, 80);
      fillRandom(a, unsigned(ci), false);
      b.copyPixels(&a);
      const Cardinal alpha = member % 2 == 0 ? 255 : 201;
      const fptrPixelPut4core fn = member < 2 ? bltPixelStd : bltPixelScr;
      for (int k = 0; k < 2; ++k) {
        TMTC& v = k == 0 ? a : b;
        const TPoint dp{-3, 2};
        const sBox box = member < 2 ? sBox{0, 0, 97, 75} : sBox{3, 5, 90, 66};
        if (member < 3) {
          k == 0 ? layer.bltToExWithMask(&v, &vch, &dp, &c.mp, &box, alpha, 77, fn)
                 : layer.bltToExWithMask(&v, &ch, &dp, &c.mp, &box, alpha, 77, fn);
        } else {
          k == 0 ? layer.blendToExWithMask(&v, &vch, &dp, &c.mp, &box, alpha, 77, fn)
                 : layer.blendToExWithMask(&v, &ch, &dp, &c.mp, &box, alpha, 77, fn);
        }
      }
      ASSERT_TRUE(samePixels(a, b)) << "case " << ci << " member " << member;
    }
  }
}

// ---- Patterns and tones ----

TEST(VMTCDraw, PatternsAndTonesAreReadAtDestinationCoordinates) {
  CBlockVMTC layer(40, 40);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) layer.setPixel(x, y, 0xFF102030u);
  CoordPattern pat;
  CBlockVCH full(40, 40, 32, 255);
  TMTC view(30, 30);
  const TPoint caller{4, -6};
  const TPoint mp{0, 0};
  const TPoint patPos{100, 200};
  for (int member = 0; member < 5; ++member) {
    TPoint dp = caller;
    sBox box{2, 1, 30, 30};
    gCalls.clear();
    switch (member) {
      case 0:
        layer.bltToExWithPattern(&view, &pat, 2, &dp, &box, nullptr, 255, recordKernel);
        break;
      case 1:
        layer.bltToExWithPattern(&view, &pat, 2, &dp, &box, &patPos, 255, recordKernel);
        break;
      case 2:
        layer.blendToExWithTone(&view, &pat, 2, &dp, &box, 255, recordKernel);
        break;
      case 3:
        layer.blendToExWithToneAndMask(&view, &pat, &full, 2, &dp, &mp, &box, 255, 0, recordKernel);
        break;
      case 4:
        layer.bltToExWithPatternAndMask(&view, &pat, &full, 2, &dp, &mp, &box, &patPos, 255, 0,
                                        recordKernel);
        break;
    }
    ASSERT_FALSE(gCalls.empty());
    for (const Call& c : gCalls) {
      const TPoint d = where(view, c.dst);
      ASSERT_GE(d.y, 0);  // clipped at the top: only rows inside are written
      // With a pattern position the pattern point is patPos + (d - the caller's position).
      const bool withPos = member == 1 || member == 4;
      const TPoint q = withPos ? TPoint{patPos.x + d.x - caller.x, patPos.y + d.y - caller.y} : d;
      ASSERT_EQ(c.a, pat.getValue(q.x, q.y, 2)) << "member " << member;
    }
  }
}

// ---- Block edges ----

TEST(VMTCDraw, BlockEdges32And16GiveIdenticalResults) {
  CBlockVMTC l32(80, 70, 32), l16(80, 70, 16);
  fillLayer(l32, 21);
  fillLayer(l16, 21);
  CBlockVCH vch(80, 70, 16, 30);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 50; ++x) vch.setPixel(x, y, Cardinal(x * 3 + y));
  TChannel ch(70, 70);
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = 0; x < 70; ++x) *ch.at(x, y) = Byte(x ^ y);
  CPat8 pat(3, 5, 0);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 3; ++x) *pat.FPattern->at(x, y) = Byte(40 * x + 30 * y + 17);
  pat.rebuildMipmaps();
  const TPoint mp{-4, 6}, pp{3, 3};
  for (int member = 0; member < 8; ++member) {
    TMTC a(70, 60), b(70, 60);
    fillRandom(a, 2, true);
    b.copyPixels(&a);
    for (int k = 0; k < 2; ++k) {
      const CBlockVMTC& L = k == 0 ? l32 : l16;
      TMTC& v = k == 0 ? a : b;
      TPoint dp{-6, 5};
      sBox box{1, 2, 78, 66};
      // clang-format off
      switch (member) {
        case 0: L.bltToExWithMask(&v, &vch, &dp, &mp, &box, 230, 77, bltPixelStd); break;
        case 1: L.bltToExWithMask(&v, &ch, &dp, &mp, &box, 230, 77, bltPixelScr); break;
        case 2: L.bltToExWithPatternAndMask(&v, &pat, &vch, 0, &dp, &mp, &box, &pp, 190, 5, bltPixelStd); break;
        case 3: L.bltToExWithPatternAndMask(&v, &pat, &ch, 0, &dp, &mp, &box, nullptr, 190, 5, bltPixelOvly); break;
        case 4: L.blendToExWithToneAndMask(&v, &pat, &vch, 0, &dp, &mp, &box, 150, 250, mixPixelPassThrough); break;
        case 5: L.blendToExWithToneAndMask(&v, &pat, &ch, 0, &dp, &mp, &box, 150, 250, bltPixelStd); break;
        case 6: L.bltToExWithPattern(&v, &pat, 0, &dp, &box, &pp, 255, bltPixelStd); break;
        case 7: L.blendToExWithMask(&v, &vch, &dp, &mp, &box, 99, 0, mixPixelPassThrough); break;
      }
      // clang-format on
    }
    ASSERT_TRUE(samePixels(a, b)) << "member " << member;
  }
}

TEST(VMTCDraw, PackedAndPlainNormalBlitGiveTheSameView) {
  CBlockVMTC layer(100, 90, 32);
  fillLayer(layer, 8);
  CBlockVCH vch(100, 90, 32, 200);
  for (Integer y = 10; y < 60; ++y)
    for (Integer x = 0; x < 100; ++x) vch.setPixel(x, y, Cardinal(x + y));
  CoordPattern tone;
  const auto screen = test::makeTone(350, 60, 30, 45);
  const TPoint mp{0, 0}, pp{-7, 4};
  for (int member = 0; member < 9; ++member) {
    TMTC a(90, 80), b(90, 80);
    fillRandom(a, 6, true);
    b.copyPixels(&a);
    for (int k = 0; k < 2; ++k) {
      const fptrPixelPut4core fn = k == 0 ? bltPixelStd : plainStd;
      TMTC& v = k == 0 ? a : b;
      TPoint dp{-3, 1};
      sBox box{0, 0, 100, 90};
      if (member == 0) layer.bltToEx(&v, &dp, &box, 201, fn);
      if (member == 1) layer.bltToExWithMask(&v, &vch, &dp, &mp, &box, 201, 3, fn);
      if (member == 2)
        layer.blendToExWithToneAndMask(&v, &tone, &vch, 1, &dp, &mp, &box, 201, 3, fn);
      // A pattern or tone alone: read as a mask row by the packed kernel.
      if (member == 3) layer.bltToExWithPattern(&v, &tone, 1, &dp, &box, nullptr, 201, fn);
      if (member == 4) layer.bltToExWithPattern(&v, &tone, 0, &dp, &box, &pp, 255, fn);
      if (member == 5) layer.bltToExWithPattern(&v, screen.get(), 0, &dp, &box, &pp, 254, fn);
      if (member == 6) layer.bltToExWithPattern(&v, screen.get(), 2, &dp, &box, nullptr, 255, fn);
      if (member == 7) layer.blendToExWithTone(&v, &tone, 0, &dp, &box, 201, fn);
      if (member == 8) layer.blendToExWithTone(&v, screen.get(), 1, &dp, &box, 255, fn);
    }
    ASSERT_TRUE(samePixels(a, b)) << "member " << member;
  }
}

// The unmasked normal blit walks a whole band of blocks row by row; the plain kernel behind
// another address takes the block-by-block walk. Sparse layers of odd sizes, boxes cut on every
// side and off block borders, both block edges, top-down and bottom-up destinations.
TEST(VMTCDraw, BandWalkOfTheNormalBlitEqualsTheBlockWalk) {
  struct Case {
    Integer lw, lh, edge;
    TPoint dp;
    sBox box;
    Cardinal alpha;
  };
  // clang-format off
  const Case cases[] = {
      {100, 90, 32, {-3, 1}, {0, 0, 100, 90}, 255},
      {97, 71, 32, {5, -7}, {3, 9, 90, 60}, 201},    // starts and ends inside blocks
      {97, 71, 16, {-20, -30}, {1, 1, 96, 70}, 130}, // clipped by the destination on two sides
      {65, 33, 32, {40, 20}, {0, 0, 65, 33}, 77},    // runs past the destination's far corner
      {130, 40, 16, {0, 0}, {31, 15, 2, 3}, 255},    // a few pixels across a block corner
      {130, 40, 32, {2, 2}, {33, 1, 1, 38}, 1},      // one column
  };
  // clang-format on
  for (size_t ci = 0; ci < std::size(cases); ++ci) {
    const Case& k = cases[ci];
    CBlockVMTC layer(k.lw, k.lh, k.edge);
    fillLayer(layer, unsigned(30 + ci));
    for (int bottomUp = 0; bottomUp < 2; ++bottomUp) {
      std::unique_ptr<TMTC> a, b;
      if (bottomUp) {
        a = std::make_unique<TTC>(80, 60, false);
        b = std::make_unique<TTC>(80, 60, false);
      } else {
        a = std::make_unique<TMTC>(80, 60);
        b = std::make_unique<TMTC>(80, 60);
      }
      fillRandom(*a, unsigned(ci), false);
      b->copyPixels(a.get());
      TPoint dpa = k.dp, dpb = k.dp;
      sBox boxa = k.box, boxb = k.box;
      layer.bltToEx(a.get(), &dpa, &boxa, k.alpha, bltPixelStd);
      layer.bltToEx(b.get(), &dpb, &boxb, k.alpha, plainStd);
      ASSERT_TRUE(samePixels(*a, *b)) << "case " << ci << " bottom-up " << bottomUp;
    }
  }
}

// The composite of a layer wider than the band walk's segment chunk allocates nothing: with
// every allocation refused it still draws, and gives the bytes of the block walk.
TEST(VMTCDraw, NormalBlitNeedsNoMemory) {
  CBlockVMTC layer(4500, 40, 16);  // 282 blocks a band: three chunks
  fillLayer(layer, 91);
  TMTC a(4500, 40), b(4500, 40);
  fillRandom(a, 5, false);
  b.copyPixels(&a);
  TPoint dpa{0, 0}, dpb{0, 0};
  sBox boxa{0, 0, 4500, 40}, boxb = boxa;
  gRefuseAllocation = true;
  bool threw = false;
  try {
    layer.bltToEx(&a, &dpa, &boxa, 222, bltPixelStd);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  gRefuseAllocation = false;
  ASSERT_FALSE(threw);
  layer.bltToEx(&b, &dpb, &boxb, 222, plainStd);
  EXPECT_TRUE(samePixels(a, b));
}

// The packed band against its plain form: stored segments of odd widths (some wholly
// transparent runs), uniform ones at weights 0, 1 and 255, rows running up and down, bands of
// fewer rows than a tile, whole tiles and a last part tile.
TEST(VMTCDrawRows, PackedBandGivesTheBytesOfThePlainBand) {
  std::mt19937 rng(12);
  const Integer edge = 32, rowLen = 200;
  std::vector<sBGRA> blocks(6 * edge * edge);
  for (auto& p : blocks) {
    p.setWord(rng());
    const unsigned k = rng() % 4;
    if (k == 0) p.a = 0;
    if (k == 1) p.a = 255;
  }
  for (Integer x = 0; x < 16; ++x) blocks[edge * 2 + x].a = 0;  // transparent run in block 0
  using Seg = vtcrows::StdBandSeg;
  auto blockAt = [&](Integer i, Integer x) { return &blocks[i * edge * edge + x]; };
  // clang-format off
  const Seg segs[] = {
      {blockAt(0, 5), edge, 0, 27, 0, 0},
      {nullptr, 0, 27, 32, 0x80336699u, 200},
      {blockAt(1, 0), edge, 59, 32, 0, 0},
      {nullptr, 0, 91, 9, 0x12345678u, 0},
      {blockAt(2, 0), edge, 100, 13, 0, 0},
      {nullptr, 0, 113, 32, 0xFF00FF00u, 255},
      {blockAt(3, 0), edge, 145, 1, 0, 0},
      {nullptr, 0, 146, 3, 0x01020304u, 1},
      {blockAt(4, 0), edge, 149, 32, 0, 0},
      {blockAt(5, 2), edge, 181, 19, 0, 0},
  };
  // clang-format on
  for (const Integer h : {7, 8, 21, 32}) {
    std::vector<sBGRA> d0(rowLen * h);
    for (auto& p : d0) p.setWord(rng());
    for (Cardinal a : {255u, 0u, 1u, 140u})
      for (int up = 0; up < 2; ++up) {
        std::vector<sBGRA> ref = d0, got = d0;
        const Integer step = up ? -rowLen : rowLen;
        const Integer first = up ? (h - 1) * rowLen : 0;
        vtcrows::stdBandSrcAlphaPlain(ref.data() + first, step, segs, Integer(std::size(segs)), h,
                                      a);
        vtcrows::stdBandSrcAlpha(got.data() + first, step, segs, Integer(std::size(segs)), h, a);
        for (size_t i = 0; i < got.size(); ++i)
          ASSERT_EQ(got[i].word(), ref[i].word())
              << "h " << h << " a " << a << " up " << up << " at " << i;
      }
  }
}

// ---- Faults ----

TEST(VMTCDraw, MaskOfAnotherClassRaisesBeforeDrawing) {
  CBlockVMTC layer(10, 10);
  layer.setPixel(0, 0, 0xFF000000u);
  CBlockVMTC notAMask(10, 10);
  TMTC view(10, 10);
  const TPoint dp{0, 0}, mp{0, 0};
  const sBox box{0, 0, 10, 10};
  gCalls.clear();
  EXPECT_THROW(layer.bltToExWithMask(&view, &notAMask, &dp, &mp, &box, 255, 0, recordKernel),
               std::bad_cast);
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
}  // namespace vg
