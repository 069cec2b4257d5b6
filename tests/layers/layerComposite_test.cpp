// Layer compositing, current generation: every composite is checked against a plain pixel loop
// that applies the kernel at the weight the compositing rules give, so that a wrong driver, a
// wrong kernel, a lost factor or a wrong nesting of the products shows as a byte difference.
#include "layers/layerComposite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/blendKernels.h"
#include "core/patObj.h"
#include "core/randomPut.h"
#include "layers/layerBlendTable.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

using test::makeDest;
using test::makeLayer;
using test::randomPixel;
using test::Rng;
using test::UniformKind;

constexpr Cardinal kNewVersion = 0xC0000;

bool samePixelsAt(const TMTC& a, const TMTC& b, Integer* firstX = nullptr,
                  Integer* firstY = nullptr) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) {
        if (firstX) *firstX = x;
        if (firstY) *firstY = y;
        return false;
      }
  return true;
}

#define EXPECT_SAME_IMAGE(a, b)                                             \
  do {                                                                      \
    Integer fx = -1, fy = -1;                                               \
    EXPECT_TRUE(samePixelsAt(a, b, &fx, &fy))                               \
        << "first difference at (" << fx << ", " << fy << "): " << std::hex \
        << (a).getColor(std::max(fx, 0), std::max(fy, 0)) << " vs "         \
        << (b).getColor(std::max(fx, 0), std::max(fy, 0));                  \
  } while (0)

// ---- Independent kernel formulas (over an opaque destination) ----

using test::lerpCh;

void refBltStd(psBGRA d, Cardinal c, Cardinal w) {
  w &= 0xFF;
  d->b = lerpCh(d->b, c & 0xFF, w);
  d->g = lerpCh(d->g, (c >> 8) & 0xFF, w);
  d->r = lerpCh(d->r, (c >> 16) & 0xFF, w);
}

void refBltMul(psBGRA d, Cardinal c, Cardinal w) {
  w &= 0xFF;
  auto ch = [w](Byte& v, Cardinal s) { v = Byte(mul255(v, 255 - mul255(w, 255 - s))); };
  ch(d->b, c & 0xFF);
  ch(d->g, (c >> 8) & 0xFF);
  ch(d->r, (c >> 16) & 0xFF);
}

void refBltScr(psBGRA d, Cardinal c, Cardinal w) {
  w &= 0xFF;
  auto scr = [](Cardinal dv, Cardinal s) {
    return ((65025u - (255 - dv) * (255 - s)) * 32897u) >> 23;
  };
  auto ch = [&](Byte& v, Cardinal s) { v = lerpCh(v, scr(v, s), w); };
  ch(d->b, c & 0xFF);
  ch(d->g, (c >> 8) & 0xFF);
  ch(d->r, (c >> 16) & 0xFF);
}

// The reference composite of a layer's level into dst at (0, 0): the level box starts at the
// layer's level origin; weight = opacity, then tone (at the destination pixel), then source
// alpha for stored pixels; uniform blocks fold the block alpha in before the tone.
void refBlt(TMTC& dst, const CLayerData& ld, Integer level, Cardinal A, fptrPixelPut4core fn,
            bool blend = false) {
  const CBlockVMTC* img = ld.Images(level);
  const TPoint o = ld.GetMipmapOriginPos(level);
  const CPat8* tone = ld.EffectTone() ? ld.Tone() : nullptr;
  for (Integer y = 0; y < dst.Height(); ++y)
    for (Integer x = 0; x < dst.Width(); ++x) {
      const Integer sx = x + o.x, sy = y + o.y;
      if (sx < 0 || sy < 0 || sx >= img->Width() || sy >= img->Height()) continue;
      const SBlockPack* p = img->seekBlock(sx, sy);
      const Cardinal c = img->getColor(sx, sy);
      if (!p->commit && (c >> 24) == 0) continue;
      Cardinal t = A;
      if (p->commit) {
        if (tone) t = mul255(t, tone->getValue(x, y, level));
        if (!blend) t = mul255(t, c >> 24);
      } else {
        if (!blend) t = mul255(t, c >> 24);
        if (tone) t = mul255(t, tone->getValue(x, y, level));
      }
      fn(dst.seekPixel(x, y), c, t);
    }
}

Integer levelSize(Integer v, Integer k) { return (v + (1 << k) - 1) >> k; }

// ---------------------------------------------------------------------------------------

// A stack of LM_STD at 128, LM_MUL and LM_SCR with a tone, into an opaque view at levels 0
// and 2, against the independent formulas.
class StackComposite : public ::testing::TestWithParam<Integer> {};

TEST_P(StackComposite, MatchesPlainLoopOverKernelFormulas) {
  const Integer level = GetParam();
  const Integer W = 150, H = 97;  // the paper; layers are larger and offset
  auto std128 = makeLayer(W + 20, H + 9, LM_STD, 11);
  std128->setOpacity(128);
  std128->setViewPos({7, 3});
  auto mul = makeLayer(W + 3, H + 40, LM_MUL, 22);
  mul->setViewPos({0, 21});
  auto scr = makeLayer(W + 33, H + 33, LM_SCR, 33, UniformKind::Binary);
  scr->setViewPos({13, 5});
  scr->setOpacity(200);
  scr->SetEffectTone(true);
  ASSERT_NE(scr->Tone(), nullptr);

  const Integer w = levelSize(W, level), h = levelSize(H, level);
  auto view = makeDest(w, h, 99, true);
  TMTC ref(view.get());
  struct Entry {
    CLayerData* ld;
    void (*formula)(psBGRA, Cardinal, Cardinal);
  } entries[] = {{std128.get(), refBltStd}, {mul.get(), refBltMul}, {scr.get(), refBltScr}};
  for (const Entry& e : entries) {
    TPoint dp{0, 0};
    sBox box{e.ld->GetMipmapOriginX(level), e.ld->GetMipmapOriginY(level), w, h};
    e.ld->bltToEx(view.get(), level, &dp, &box, kNewVersion, 255, nullptr);
    refBlt(ref, *e.ld, level, e.ld->Opacity(), e.formula);
  }
  EXPECT_SAME_IMAGE(*view, ref);
}

INSTANTIATE_TEST_SUITE_P(Levels, StackComposite, ::testing::Values(0, 2));

TEST(LayerComposite, MixToExOverTransparentDestinationUsesFnMixWithSourceAlpha) {
  for (TLayerMode m : {LM_STD, LM_MUL, LM_SCR, LM_OVLY}) {
    auto ld = makeLayer(70, 50, m, 5 + m);
    ld->setOpacity(190);
    auto dst = makeDest(70, 50, 7, false);
    TMTC ref(dst.get());
    TPoint dp{0, 0};
    sBox box{0, 0, 70, 50};
    EXPECT_TRUE(ld->mixToEx(dst.get(), 0, &dp, &box, kNewVersion, 220, nullptr));
    refBlt(ref, *ld, 0, mul255(220, 190), ld->GetMixFuncPtr());
    SCOPED_TRACE(m);
    EXPECT_SAME_IMAGE(*dst, ref);
  }
}

TEST(LayerComposite, PassThroughMixesThroughBlendDriverButBlitsThroughBltDriver) {
  auto ld = makeLayer(64, 64, LM_PASSTHROUGH, 41);
  ld->setOpacity(150);
  auto base = makeDest(64, 64, 8, false);
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 64};
  // Mix: the weight leaves the source alpha to the kernel.
  TMTC mixed(base.get()), mixRef(base.get());
  ld->mixToEx(&mixed, 0, &dp, &box, kNewVersion, 255, nullptr);
  refBlt(mixRef, *ld, 0, 150, mixPixelPassThrough, /*blend=*/true);
  EXPECT_SAME_IMAGE(mixed, mixRef);
  // Blt: fnBlt at mul255(weight, source alpha).
  TMTC blitted(base.get()), bltRef(base.get());
  dp = {0, 0};
  box = {0, 0, 64, 64};
  ld->bltToEx(&blitted, 0, &dp, &box, kNewVersion, 255, nullptr);
  refBlt(bltRef, *ld, 0, 150, ld->GetBltFuncPtr());
  EXPECT_SAME_IMAGE(blitted, bltRef);
}

TEST(LayerComposite, OpacityAbove255DrawsAs255AndLayerOpacityZeroDrawsNothing) {
  auto ld = makeLayer(40, 40, LM_STD, 3);
  auto base = makeDest(40, 40, 4, true);
  TMTC a(base.get()), b(base.get());
  TPoint dp{0, 0};
  sBox box{0, 0, 40, 40};
  ld->bltToEx(&a, 0, &dp, &box, kNewVersion, 300, nullptr);
  dp = {0, 0};
  box = {0, 0, 40, 40};
  ld->bltToEx(&b, 0, &dp, &box, kNewVersion, 255, nullptr);
  EXPECT_SAME_IMAGE(a, b);
  ld->setOpacity(0);
  TMTC c(base.get());
  dp = {0, 0};
  box = {0, 0, 40, 40};
  ld->bltToEx(&c, 0, &dp, &box, kNewVersion, 255, nullptr);
  EXPECT_SAME_IMAGE(c, *base);
}

// A layer mask of the layer's level-0 size: the five levels are given the same block grid.
void attachMask(CLayerData& ld, Byte def, TPoint viewPos, uint32_t seed) {
  auto list = std::make_unique<TBlockVCHList>();
  Integer w = ld.Image()->Width(), h = ld.Image()->Height();
  Rng r{seed};
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    auto m = std::make_unique<CBlockVCH>(w, h, 64 >> k, def);
    if (k == 0)
      for (Integer y = 0; y < h - 5; ++y)
        for (Integer x = 0; x < w - 7; ++x) m->setPixel(x, y, r() & 0xFF);
    list->push_back(std::move(m));
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  ld.LayerMaskData()->Masks = std::move(list);
  ld.LayerMaskData()->Enabled = true;
  ld.LayerMaskData()->DefaultValue = def;
  ld.LayerMaskData()->ViewPos = viewPos;
}

TEST(LayerComposite, LayerMaskWeighsLastAndDefaultValueFillsOutside) {
  auto ld = makeLayer(80, 60, LM_STD, 51);
  ld->setViewPos({4, 2});
  attachMask(*ld, 77, {1, 6}, 9);
  auto base = makeDest(76, 58, 10, true);
  TMTC out(base.get()), ref(base.get());
  TPoint dp{0, 0};
  sBox box{4, 2, 76, 58};
  ld->bltToEx(&out, 0, &dp, &box, kNewVersion, 255, nullptr);
  const CBlockVCH* m = ld->LayerMask();
  const CBlockVMTC* img = ld->Image();
  for (Integer y = 0; y < 58; ++y)
    for (Integer x = 0; x < 76; ++x) {
      const Integer sx = x + 4, sy = y + 2;
      const Cardinal c = img->getColor(sx, sy);
      const SBlockPack* p = img->seekBlock(sx, sy);
      if (!p->commit && (c >> 24) == 0) continue;
      const Integer mx = sx + 1 - 4, my = sy + 6 - 2;  // mask point: + mask view pos - view pos
      const Cardinal mv = (mx < m->Width() && my < m->Height()) ? m->getColor(mx, my) : 77;
      refBltStd(ref.seekPixel(x, y), c, mul255(mul255(255, c >> 24), mv));
    }
  EXPECT_SAME_IMAGE(out, ref);
}

TEST(LayerComposite, GivenChannelStandsInOnlyWhenLayerMaskIsEnabled) {
  auto ld = makeLayer(64, 64, LM_MUL, 61);
  auto base = makeDest(64, 64, 11, true);
  TChannel ch(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) *ch.at(x, y) = Byte(x * 4);
  const TPoint mp{0, 0};
  auto run = [&](TMTC& dst, bool withChannel) {
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    if (withChannel)
      ld->bltToExWithMask(&dst, &ch, 0, &dp, &mp, &box, kNewVersion, 255, nullptr);
    else
      ld->bltToEx(&dst, 0, &dp, &box, kNewVersion, 255, nullptr);
  };
  TMTC plain(base.get()), masked(base.get());
  run(plain, false);
  run(masked, true);
  EXPECT_SAME_IMAGE(plain, masked);  // no layer mask: the channel is ignored

  attachMask(*ld, 255, {0, 0}, 3);
  TMTC viaChannel(base.get()), ref(base.get());
  run(viaChannel, true);
  const CBlockVMTC* img = ld->Image();
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      const Cardinal c = img->getColor(x, y);
      if (!img->seekBlock(x, y)->commit && (c >> 24) == 0) continue;
      refBltMul(ref.seekPixel(x, y), c, mul255(mul255(255, c >> 24), *ch.at(x, y)));
    }
  EXPECT_SAME_IMAGE(viaChannel, ref);
}

// Dithering: mask and tone are dropped, each pixel is either left alone or drawn exactly as the
// plain blit would draw it, and two composites give the same pixels.
TEST(LayerComposite, DitheredLayerRepeatsItsPatternAndSkipsMaskAndTone) {
  auto ld = makeLayer(96, 64, LM_STD, 71, UniformKind::None);
  attachMask(*ld, 0, {0, 0}, 5);
  ld->SetEffectTone(true);
  ld->setDitherEnable(true);
  ld->setDither(200);
  auto base = makeDest(96, 64, 12, true);
  auto once = [&](TMTC& dst, bool mix) {
    TPoint dp{0, 0};
    sBox box{0, 0, 96, 64};
    if (mix)
      ld->mixToEx(&dst, 0, &dp, &box, kNewVersion, 255, nullptr);
    else
      ld->bltToEx(&dst, 0, &dp, &box, kNewVersion, 255, nullptr);
  };
  TMTC a(base.get()), b(base.get()), m(base.get());
  once(a, false);
  once(b, false);
  once(m, true);  // the mix composite dithers with the blt driver as well
  EXPECT_SAME_IMAGE(a, b);
  Integer drawn = 0, kept = 0;
  const CBlockVMTC* img = ld->Image();
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 96; ++x) {
      const Cardinal c = img->getColor(x, y);
      sBGRA full = *base->seekPixel(x, y);
      bltPixelStd(&full, c, mul255(255, c >> 24));
      const Cardinal got = a.getColor(x, y);
      if (got == full.word() && got != base->getColor(x, y))
        ++drawn;
      else if (got == base->getColor(x, y))
        ++kept;
      else
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") neither drawn nor kept";
    }
  EXPECT_GT(drawn, 96 * 64 / 4);
  EXPECT_GT(kept, 96 * 64 / 10);
}

TEST(LayerComposite, MixWithLeavesOpacity255AndSubtractLayersMergeByAdding) {
  auto dst = makeLayer(64, 64, LM_SUB, 81, UniformKind::None);
  auto src = makeLayer(64, 64, LM_SUB, 82, UniformKind::None);
  dst->setOpacity(180);
  src->setOpacity(90);
  std::vector<Cardinal> before;
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) before.push_back(dst->Image()->getColor(x, y));
  EXPECT_TRUE(dst->mixWith(src.get()));
  EXPECT_EQ(dst->Opacity(), 255);
  for (Integer y = 0, i = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x, ++i) {
      sBGRA d = sBGRA::fromWord(before[size_t(i)]);
      d.a = Byte(mul255(180, d.a));
      mergePixelAdd(&d, src->Image()->getColor(x, y), 90);
      ASSERT_EQ(dst->Image()->getColor(x, y), d.word()) << x << "," << y;
    }
}

// Layer into layer: the dithered merge only above 0x50000; the merge uses the destination
// layer's own generator.
TEST(LayerComposite, MixWithExDithersTheSourceOnlyAbove0x50000) {
  auto src = makeLayer(64, 64, LM_STD, 91, UniformKind::None);
  src->setDitherEnable(true);
  src->setDither(128);
  src->setOpacity(255);
  auto merged = [&](Cardinal ver) {
    auto dst = makeLayer(64, 64, LM_STD, 92, UniformKind::None);
    dst->setDitherState(4321);
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    EXPECT_TRUE(dst->mixWithEx(src.get(), &dp, &box, ver));
    return dst;
  };
  auto plainDst = makeLayer(64, 64, LM_STD, 92, UniformKind::None);
  {
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    plainDst->Image()->bltWithEx(src->Image(), &dp, &box, 255, mixPixelStd);
  }
  auto at50000 = merged(0x50000);
  auto at50001 = merged(0x50001);
  Integer same50000 = 0, same50001 = 0;
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      same50000 += at50000->Image()->getColor(x, y) == plainDst->Image()->getColor(x, y);
      same50001 += at50001->Image()->getColor(x, y) == plainDst->Image()->getColor(x, y);
    }
  EXPECT_EQ(same50000, 64 * 64);
  EXPECT_LT(same50001, 64 * 64 - 200);
  // The pattern comes from the destination layer's generator, not the source's.
  auto twice = merged(0x50001);
  src->setDitherState(999);
  auto reseededSource = merged(0x50001);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      ASSERT_EQ(twice->Image()->getColor(x, y), at50001->Image()->getColor(x, y));
      ASSERT_EQ(reseededSource->Image()->getColor(x, y), at50001->Image()->getColor(x, y));
    }
}

// Layer into layer with the source's mask and tone: the mask point of the box origin is the box
// origin moved by (mask view position - view position), the pattern point the box origin less
// the view position; a pass-through source mixes through the blend driver.
TEST(LayerComposite, MergeIntoLayerPlacesMaskAndToneOfTheSource) {
  for (TLayerMode m : {LM_MUL, LM_PASSTHROUGH}) {
    auto src = makeLayer(80, 70, m, 131);
    src->setViewPos({3, 2});
    attachMask(*src, 90, {9, 1}, 21);
    src->SetEffectTone(true);
    src->setOpacity(222);
    auto dst = makeLayer(80, 70, LM_STD, 132);
    auto ref = makeLayer(80, 70, LM_STD, 132);
    TPoint dp{4, 6};
    sBox box{10, 5, 60, 50};
    EXPECT_TRUE(dst->mixWithEx(src.get(), &dp, &box, kNewVersion));
    TPoint rdp{4, 6};
    sBox rbox{10, 5, 60, 50};
    const TPoint mp{10 + 9 - 3, 5 + 1 - 2}, pp{10 - 3, 5 - 2};
    if (m == LM_PASSTHROUGH)
      ref->Image()->blendWithExWithPatternAndMask(src->Image(), src->Tone(), src->LayerMask(), &rdp,
                                                  &mp, &rbox, &pp, 222, 90, src->GetMixFuncPtr());
    else
      ref->Image()->bltWithExWithPatternAndMask(src->Image(), src->Tone(), src->LayerMask(), &rdp,
                                                &mp, &rbox, &pp, 222, 90, src->GetMixFuncPtr());
    for (Integer y = 0; y < 70; ++y)
      for (Integer x = 0; x < 80; ++x)
        ASSERT_EQ(dst->Image()->getColor(x, y), ref->Image()->getColor(x, y))
            << "mode " << m << " at " << x << "," << y;
  }
}

TEST(LayerComposite, ChangeUnderLyrClipKeepsSetPairEqualAndAnswersOldFlag) {
  CLayerData b(0, false), e(1, false);
  b.setLayerSetPair(&e);
  e.setLayerSetPair(&b);
  EXPECT_FALSE(e.ChangeUnderLyrClip(true));
  EXPECT_TRUE(b.isClipped());
  EXPECT_TRUE(e.isClipped());
  EXPECT_TRUE(b.ChangeUnderLyrClip(false));
  EXPECT_FALSE(e.isClipped());
  b.setLayerSetPair(nullptr);
  e.setLayerSetPair(nullptr);
}

// ---- Separate source images ----

TEST(LayerComposite, BltLayerImageUsesProgramTableKernelAndLayerWeight) {
  auto ld = makeLayer(32, 32, LM_MUL, 101);
  ld->setOpacity(200);
  // The layer's own record is replaced; the procedure must still take the program table's.
  SLayerParam odd = ld->LayerParam();
  odd.fnBlt = bltPixelAdd;
  ld->SetLayerParam(&odd);
  auto src = makeDest(50, 40, 13, false);
  auto dst = makeDest(50, 40, 14, true);
  TMTC ref(dst.get());
  TPoint dp{0, 0};
  sBox box{0, 0, 50, 40};
  bltLayerImage(dst.get(), src.get(), &dp, &box, ld.get(), 0, kNewVersion, 400, false, nullptr);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 50; ++x) {
      const Cardinal c = src->getColor(x, y);
      refBltMul(ref.seekPixel(x, y), c, mul255(200, c >> 24));
    }
  EXPECT_SAME_IMAGE(*dst, ref);
}

TEST(LayerComposite, BltLayerImageWithBlockMaskReadsDefaultOutsideTheMask) {
  auto ld = makeLayer(32, 32, LM_STD, 111);
  attachMask(*ld, 40, {0, 0}, 17);
  auto src = makeDest(50, 40, 15, false);
  auto dst = makeDest(50, 40, 16, true);
  TMTC ref(dst.get());
  const CBlockVCH* m = ld->LayerMask();  // 32 x 32: the lower right of the box is outside it
  TPoint dp{0, 0};
  sBox box{0, 0, 50, 40};
  const TPoint mp{5, 3};
  bltLayerImageWithMask(dst.get(), src.get(), m, &dp, &box, &mp, ld.get(), 0, kNewVersion, 255,
                        false, nullptr);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 50; ++x) {
      const Integer mx = x + 5, my = y + 3;
      const Cardinal mv = (mx < 32 && my < 32) ? m->getColor(mx, my) : 40;
      const Cardinal c = src->getColor(x, y);
      refBltStd(ref.seekPixel(x, y), c, mul255(mul255(255, mv), c >> 24));
    }
  EXPECT_SAME_IMAGE(*dst, ref);
}

TEST(LayerComposite, MixLayerImageOfPassThroughUsesBlendDriverAndClipsTheBox) {
  auto ld = makeLayer(32, 32, LM_PASSTHROUGH, 121);
  ld->setOpacity(128);
  auto src = makeDest(40, 40, 17, false);
  auto dst = makeDest(30, 30, 18, false);
  TMTC ref(dst.get());
  TPoint dp{-4, 2};
  sBox box{0, 0, 40, 40};
  EXPECT_TRUE(
      mixLayerImage(dst.get(), src.get(), ld.get(), &dp, &box, 0, kNewVersion, 255, nullptr));
  EXPECT_EQ(dp, (TPoint{0, 2}));
  EXPECT_EQ(box, (sBox{4, 0, 30, 28}));
  for (Integer y = 2; y < 30; ++y)
    for (Integer x = 0; x < 30; ++x)
      mixPixelPassThrough(ref.seekPixel(x, y), src->getColor(x + 4, y - 2), 128);
  EXPECT_SAME_IMAGE(*dst, ref);
}

// A 150 x 90 block mask (edge 64, initial value def) with committed blocks of random bytes and
// whole uniform blocks of other values, so that a box reaching past it reads every kind of
// mask pixel: stored, uniform, past the image inside the block grid, and outside the grid.
std::unique_ptr<CBlockVCH> makeBlockMask(Byte def, uint32_t seed) {
  auto m = std::make_unique<CBlockVCH>(150, 90, 64, def);
  Rng r{seed};
  for (Integer y = 0; y < 90; ++y)
    for (Integer x = 0; x < 150; ++x)
      if ((x < 64 && y < 64) || (x >= 64 && x < 128 && y >= 64) || (x >= 128 && y < 64))
        m->setPixel(x, y, r() & 0xFF);
  sBox u0{64, 0, 64, 64}, u1{0, 64, 64, 26};
  m->fillArea(&u0, 200);
  m->fillArea(&u1, 30);
  EXPECT_FALSE(m->seekBlock(64, 0)->commit);
  EXPECT_FALSE(m->seekBlock(0, 64)->commit);
  return m;
}

// The block-mask procedures read the mask in place through the image core's block-mask
// drivers. Where those drivers weigh as the channel drivers do, the result must equal copying
// the mask over the clipped box into a flat channel (the default outside the mask) and taking
// the channel form.
TEST(LayerComposite, BlockMaskProceduresEqualTheChannelFormsOverACopiedMask) {
  const Byte def = 90;
  auto mask = makeBlockMask(def, 41);
  auto src = makeDest(180, 100, 42, false);
  auto base = makeDest(170, 96, 43, true);
  const TPoint pat{3, 7};
  struct Case {
    TLayerMode mode;
    bool tone, mix;
  } cases[] = {{LM_STD, false, false},
               {LM_MUL, true, false},
               {LM_STD, false, true},
               {LM_SCR, true, true},
               {LM_PASSTHROUGH, false, true}};
  for (const Case& c : cases) {
    auto ld = makeLayer(32, 32, c.mode, 44);
    attachMask(*ld, def, {0, 0}, 45);
    ld->setOpacity(210);
    ld->SetEffectTone(c.tone);
    TMTC got(base.get()), want(base.get());
    TPoint dp{-6, 2}, mp{-10, -6};
    sBox box{0, 0, 180, 100};
    // The former way, on copies clipped as the procedures clip.
    TPoint cdp = dp, cmp = mp;
    sBox cbox = box;
    ASSERT_TRUE(clipBltBox(want.size(), src->size(), cdp, cbox));
    cmp.x += cbox.x - box.x;
    cmp.y += cbox.y - box.y;
    TChannel stage(cbox.w, cbox.h);
    stage.PixelFill(def);
    TPoint into{0, 0};  // copyTo clips it in place
    sBox mb{cmp.x, cmp.y, cbox.w, cbox.h};
    mask->copyTo(&stage, &into, &mb, false);
    TPoint at{0, 0};
    const TPoint cpat{pat.x + cdp.x - dp.x, pat.y + cdp.y - dp.y};
    if (c.mix) {
      EXPECT_TRUE(mixLayerImageWithMask(&got, src.get(), mask.get(), ld.get(), &dp, &box, &mp, 0,
                                        kNewVersion, 250, &pat));
      EXPECT_TRUE(mixLayerImageWithChannel(&want, src.get(), &stage, ld.get(), &cdp, &cbox, &at, 0,
                                           kNewVersion, 250, &cpat));
      EXPECT_EQ(dp, cdp);  // the mix procedures clip the caller's records
      EXPECT_EQ(mp, cmp);
    } else {
      bltLayerImageWithMask(&got, src.get(), mask.get(), &dp, &box, &mp, ld.get(), 0, kNewVersion,
                            250, false, &pat);
      bltLayerImageWithChannel(&want, src.get(), &stage, &cdp, &cbox, &at, ld.get(), 0, kNewVersion,
                               250, false, &cpat);
    }
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tone " << c.tone << " mix " << c.mix);
    EXPECT_SAME_IMAGE(got, want);
  }
}

// A pass-through layer with a tone mixes through blendToExWithPatternAndMask, whose block form
// nests the products differently for stored and for uniform mask values: stored
// mul255(mul255(A, v), m), uniform or outside mul255(mul255(A, u), v), the tone read at the
// source pixel.
TEST(LayerComposite, BlockMaskPassThroughToneWeighsUniformMaskBeforeTheTone) {
  const Byte def = 90;
  auto mask = makeBlockMask(def, 51);
  auto src = makeDest(180, 100, 52, false);
  auto dst = makeDest(170, 96, 53, false);
  auto ld = makeLayer(32, 32, LM_PASSTHROUGH, 54);
  attachMask(*ld, def, {0, 0}, 55);
  ld->setOpacity(230);
  ld->SetEffectTone(true);
  const CPat8* tone = ld->Tone();
  ASSERT_NE(tone, nullptr);
  TMTC ref(dst.get());
  TPoint dp{0, 0}, mp{-10, -6};
  sBox box{0, 0, 180, 100};
  EXPECT_TRUE(mixLayerImageWithMask(dst.get(), src.get(), mask.get(), ld.get(), &dp, &box, &mp, 0,
                                    kNewVersion, 255, nullptr));
  const Cardinal A = mul255(255, 230);
  const fptrPixelPut4core fn = ld->GetMixFuncPtr();
  for (Integer y = 0; y < 96; ++y)
    for (Integer x = 0; x < 170; ++x) {
      const Integer mx = x - 10, my = y - 6;
      const Cardinal v = tone->getValue(x, y, 0);
      Cardinal w;
      const SBlockPack* p = (my >= 0 && my < 90) ? mask->seekBlock(mx, my) : nullptr;
      if (p != nullptr && p->commit) {
        const Byte m = static_cast<const Byte*>(p->vAddr)[(my & 63) * p->size.x + (mx & 63)];
        w = mul255(mul255(A, v), m);
      } else {
        w = mul255(mul255(A, p != nullptr ? p->bgCol.b : Cardinal{def}), v);
      }
      fn(ref.seekPixel(x, y), src->getColor(x, y), w);
    }
  EXPECT_SAME_IMAGE(*dst, ref);
}

// ---- Through the layer list ----

// The part of the document's composite these checks need: pass-through sets of opacity 255
// without a mask composite their members straight into the destination; any other set is
// rendered into a buffer over a copy of the backdrop and put back through its mode.
void compositeList(CLayerMngr& lm, TMTC& dst, bool forceSetBuffer) {
  for (Integer i = 0; i <= lm.getMaxIndex(); ++i) {
    CLayerData* ld = lm.getLayer(i);
    if (ld->LayerType() == ltSetBegin && (!ld->Visible() || ld->Opacity() == 0)) {
      while (lm.getLayer(i) != ld->LayerSetPair()) ++i;  // the members are hidden with it
      continue;
    }
    if (ld->LayerType() == ltSetEnd || !ld->Visible() || ld->Opacity() == 0) continue;
    if (ld->LayerType() == ltSetBegin) {
      CLayerData* end = ld->LayerSetPair();
      if (ld->mode() == LM_PASSTHROUGH && ld->Opacity() == 255 && !ld->EnabledLayerMask() &&
          !forceSetBuffer)
        continue;  // members follow straight
      TMTC buffer(&dst);
      Integer j = i + 1;
      for (; lm.getLayer(j) != end; ++j) {
        TPoint dp{0, 0};
        sBox box{lm.getLayer(j)->GetMipmapOriginX(0), lm.getLayer(j)->GetMipmapOriginY(0),
                 dst.Width(), dst.Height()};
        lm.getLayer(j)->mixToEx(&buffer, 0, &dp, &box, kNewVersion, 255, nullptr);
      }
      TPoint dp{0, 0};
      sBox box{0, 0, dst.Width(), dst.Height()};
      mixLayerImage(&dst, &buffer, end, &dp, &box, 0, kNewVersion, 255, nullptr);
      i = j;
      continue;
    }
    TPoint dp{0, 0};
    sBox box{ld->GetMipmapOriginX(0), ld->GetMipmapOriginY(0), dst.Width(), dst.Height()};
    ld->bltToEx(&dst, 0, &dp, &box, kNewVersion, 255, nullptr);
  }
}

TEST(LayerComposite, PassThroughSetAt255EqualsItsMembersWithoutTheSet) {
  const Integer W = 96, H = 80;
  auto build = [&](bool withSet) {
    auto lm = std::make_unique<CLayerMngr>(kLayerListLimit, 64);
    lm->setPaperSize(W, H);
    lm->SetLayerParamTable(kNewVersion);
    lm->insertAt(-1, makeLayer(W, H, LM_STD, 201));
    lm->insertAt(-1, makeLayer(W, H, LM_MUL, 202));
    lm->insertAt(-1, makeLayer(W, H, LM_SCR, 203));
    lm->renumberIndex();
    if (withSet) {
      // Members 1 and 2 go into a set inserted above the bottom layer.
      EXPECT_EQ(lm->InsertLayerSet(1, LM_PASSTHROUGH, "set", 255, true), 2);
      lm->moveLayer(2, 3);
      lm->moveLayer(3, 4);
      lm->renumberIndex();
      EXPECT_EQ(lm->getLayer(1)->LayerType(), ltSetBegin);
      EXPECT_EQ(lm->getLayer(4)->LayerType(), ltSetEnd);
    }
    return lm;
  };
  auto backdrop = makeDest(W, H, 19, true);
  auto flat = build(false);
  auto nested = build(true);
  TMTC a(backdrop.get()), b(backdrop.get()), c(backdrop.get());
  compositeList(*flat, a, false);
  compositeList(*nested, b, false);
  EXPECT_SAME_IMAGE(a, b);
  // Through the set buffer at 255 the pass-through put lays the members' result over the
  // backdrop unchanged.
  compositeList(*nested, c, true);
  EXPECT_SAME_IMAGE(a, c);
  // At 128 every pixel lies between the composite without the set and the one with it.
  TMTC without(backdrop.get());
  nested->getLayer(4)->setVisible(false);
  compositeList(*nested, without, false);
  nested->getLayer(4)->setVisible(true);
  nested->getLayer(4)->setOpacity(128);
  TMTC half(backdrop.get());
  compositeList(*nested, half, false);
  EXPECT_FALSE(samePixelsAt(half, a));
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) {
      const sBGRA lo = *without.seekPixel(x, y), hi = *a.seekPixel(x, y), m = *half.seekPixel(x, y);
      for (int k = 0; k < 3; ++k) {
        const Integer l = (&lo.b)[k], hgh = (&hi.b)[k], v = (&m.b)[k];
        ASSERT_GE(v, std::min(l, hgh) - 1) << x << "," << y;
        ASSERT_LE(v, std::max(l, hgh) + 1) << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace vg
