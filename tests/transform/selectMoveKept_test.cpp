// The view of a move drawn from the layers kept ready: the row step against its plain loop on
// random rows, every frame of a drag drawn from what is kept against the strips' frame over
// random documents, offsets and levels, and what is kept dropped at a release or a new start
// (a layer changed then shows in the next frame).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/blendKernels.h"
#include "layers/maskData.h"
#include "support/layerFixture.h"
#include "support/rng.h"
#include "transform/selectMove.h"
#include "transform/selectMoveRows.h"

namespace vg {
namespace {

using selmove::blendBy;
using selmove::weightBy;

// A byte that is often 0 or 255.
Byte keptTestByte(test::Rng& r) {
  const uint32_t k = r() % 4;
  return k == 0 ? 0 : (k == 1 ? 255 : Byte(r()));
}

// Rows as the view keeps them (each weight the product its parts give), with runs of zeros and
// full values: the AVX2 row step draws what the plain one does for every length, moved span and
// destination.
TEST(SelectMoveKept, TheRowStepEqualsThePlainOne) {
  test::Rng r{901};
  for (int round = 0; round < 3000; ++round) {
    const Integer n = 1 + Integer(r() % 70);
    const Integer lo = Integer(r() % Cardinal(n + 1));
    const Integer hi = lo + Integer(r() % Cardinal(n - lo + 1));
    std::vector<Cardinal> stay(std::size_t(n) + 8), mv(std::size_t(hi - lo) + 1), qaux(mv.size());
    std::vector<std::uint16_t> xaux(stay.size());
    // A run cut away (the own alpha and mask value 0), and whole rows alike now and then:
    // nothing moved, everything cut away, all opaque.
    const Integer cutLo = Integer(r() % Cardinal(n + 1));
    const Integer cutHi = cutLo + Integer(r() % Cardinal(n - cutLo + 1));
    const uint32_t flavour = r() % 4;
    for (Integer i = 0; i < n + 8; ++i) {
      Cardinal t = keptTestByte(r), m = keptTestByte(r);
      if (flavour == 2) t = m = 255;
      if (flavour == 1 || (i >= cutLo && i < cutHi)) t = m = 0;
      stay[std::size_t(i)] = (r() & 0x00FFFFFFu) | (weightBy(t, m) << 24);
      xaux[std::size_t(i)] = std::uint16_t(t | (m << 8));
    }
    for (std::size_t i = 0; i < mv.size(); ++i) {
      Cardinal w = keptTestByte(r), v = keptTestByte(r), s = keptTestByte(r);
      if (flavour == 3) w = s = 0;
      mv[i] = (r() & 0x00FFFFFFu) | (weightBy(w, blendBy(0, v, s)) << 24);
      qaux[i] = w | (v << 8) | (s << 16);
    }
    auto d = test::makeDest(n, 1, r(), r() % 2 == 0);
    TMTC e(n, 1);
    for (Integer x = 0; x < n; ++x) e.seekPixel(x, 0)->setWord(d->getColor(x, 0));
    selmove::cachedViewRow(d->seekPixel(0, 0), stay.data(), xaux.data(), mv.data(), qaux.data(), n,
                           lo, hi, cutLo, cutHi);
    selmove::cachedViewRowPlain(e.seekPixel(0, 0), stay.data(), xaux.data(), mv.data(), qaux.data(),
                                n, lo, hi);
    for (Integer x = 0; x < n; ++x)
      ASSERT_EQ(d->getColor(x, 0), e.getColor(x, 0))
          << "round " << round << " n " << n << " [" << lo << ", " << hi << ") cut [" << cutLo
          << ", " << cutHi << ") at " << x;
  }
}

// The plain loop is the mix, the mask blend and the blit one after another, as the strips take
// them.
TEST(SelectMoveKept, ThePlainRowIsTheStripsSteps) {
  test::Rng r{77};
  for (int i = 0; i < 20000; ++i) {
    const Cardinal t = keptTestByte(r), m = keptTestByte(r), w = keptTestByte(r),
                   v = keptTestByte(r), s = keptTestByte(r);
    const Cardinal own = r() & 0x00FFFFFFu, moved = r() & 0x00FFFFFFu, dst = r();
    const Cardinal stay = own | (weightBy(t, m) << 24);
    const std::uint16_t xaux = std::uint16_t(t | (m << 8));
    const Cardinal mv = moved | (weightBy(w, blendBy(0, v, s)) << 24),
                   qaux = w | (v << 8) | (s << 16);
    sBGRA got = sBGRA::fromWord(dst);
    selmove::cachedViewRowPlain(&got, &stay, &xaux, &mv, &qaux, 1, 0, 1);
    sBGRA strip = sBGRA::fromWord(own | (t << 24));
    mixPixelStd(&strip, moved | 0xFF000000u, w);
    sBGRA want = sBGRA::fromWord(dst);
    bltPixelStd(&want, strip.word(), weightBy(strip.a, blendBy(m, v, s)));
    ASSERT_EQ(got.word(), want.word()) << "case " << i;
  }
}

constexpr sSize kKeptPaper{200, 152};

// Masked layers over a paper-and-a-bit (partly uniform blocks, a mask of random patches with a
// uniform zero block), and a selection of solid, empty and graded parts.
std::unique_ptr<CLayerData> keptTestLayer(uint32_t seed) {
  auto ld = test::makeLayer(224, 168, LM_STD, seed);
  ld->setViewSize(kKeptPaper);
  ld->setViewPos({12, 8});
  EXPECT_TRUE(ld->CreateLayerMask(kKeptPaper.x, kKeptPaper.y, 255));
  test::Rng r{seed * 3 + 1};
  for (Integer y = 0; y < 120; ++y)
    for (Integer x = 0; x < 160; ++x)
      if ((x / 24 + y / 24) % 2 == 0) ld->LayerMask()->setPixel(x, y, keptTestByte(r));
  sBox zero{128, 64, 64, 64};
  ld->LayerMask()->fillArea(&zero, 0);
  ld->UpdateMaskMipmapCaches();
  ld->setLinkMask(true);
  return ld;
}

std::unique_ptr<CMaskData> keptTestSelection(uint32_t seed, TPoint viewPos) {
  auto md = std::make_unique<CMaskData>(0);
  EXPECT_TRUE(md->createMask(kKeptPaper.x, kKeptPaper.y));
  sBox solid{8, 8, 96, 120};
  md->Image()->fillArea(&solid, 255);
  test::Rng r{seed};
  for (Integer y = 20; y < 100; ++y)
    for (Integer x = 90; x < 150; ++x)
      if ((x + y) % 5 != 0) md->Image()->setPixel(x, y, keptTestByte(r));
  md->setViewPos(viewPos);
  md->updateMipmap();
  return md;
}

// The view of every layer at level L in bands of rows (as the document composites) onto a copy
// of dst.
std::unique_ptr<TMTC> keptTestFrame(TSelectMove& m,
                                    const std::vector<std::unique_ptr<CLayerData>>& layers,
                                    const TMTC& dst, Integer L) {
  auto frame = std::make_unique<TMTC>(dst.Width(), dst.Height());
  TMTC& out = *frame;
  for (Integer y = 0; y < dst.Height(); ++y)
    for (Integer x = 0; x < dst.Width(); ++x) out.seekPixel(x, y)->setWord(dst.getColor(x, y));
  const sSize p = mipmapLevelSize(kKeptPaper, L);
  for (Integer y = 0; y < p.y; y += 7)
    for (const auto& ld : layers)
      m.BltMoveImage(&out, ld.get(), TPoint{2, y + 1}, sBox{-2, y, p.x + 4, std::min(7, p.y - y)},
                     L, mtBoth);
  return frame;
}

void expectSameFrame(const TMTC& a, const TMTC& b, const char* what) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << what << " at " << x << "," << y;
}

// A drag over random documents: every frame drawn from what is kept (kept from every level)
// equals the strips' frame (nothing kept), at each level, for offsets inside, across and past
// the paper, in documents of both mask versions.
TEST(SelectMoveKept, EveryFrameOfADragEqualsTheStripsFrame) {
  const TPoint drags[] = {{0, 0}, {13, -7}, {-40, 22}, {3, 3}, {190, 10}, {-9, -150}, {64, 32}};
  uint32_t seed = 5;
  for (const Cardinal version : {Cardinal{0x000C0000}, Cardinal{0x00080000}})
    for (const TPoint selPos : {TPoint{0, 0}, TPoint{5, -3}}) {
      SCOPED_TRACE(testing::Message() << "version " << version << " selection at " << selPos.x);
      std::vector<std::unique_ptr<CLayerData>> layers;
      for (int k = 0; k < 3; ++k) layers.push_back(keptTestLayer(seed += 11));
      auto sel = keptTestSelection(seed += 3, selPos);
      TSelectMove kept(version), strips(version);
      kept.setViewCacheFrom(0);
      strips.setViewCacheFrom(kLayerMipmapLevels);
      for (TSelectMove* m : {&kept, &strips}) {
        ASSERT_TRUE(m->setParam(sel.get(), kKeptPaper, false));
        m->addOffset(6, -2);
      }
      for (Integer L = 0; L < 4; ++L) {
        const sSize p = mipmapLevelSize(kKeptPaper, L);
        auto dst = test::makeDest(p.x + 6, p.y + 3, seed + Cardinal(L), L % 2 == 0);
        for (const TPoint d : drags) {
          SCOPED_TRACE(testing::Message() << "level " << L << " drag " << d.x << "," << d.y);
          kept.moveOffset(d.x, d.y);
          strips.moveOffset(d.x, d.y);
          expectSameFrame(*keptTestFrame(kept, layers, *dst, L),
                          *keptTestFrame(strips, layers, *dst, L), "frame");
        }
      }
    }
}

// What is kept holds for one drag: a release drops it, so a layer's pixels, its mask or the
// selection changed then show in the next frame; a layer whose mask is switched off is drawn
// through the strips meanwhile.
TEST(SelectMoveKept, AChangeBeforeAReleaseShowsInTheNextFrame) {
  std::vector<std::unique_ptr<CLayerData>> layers;
  layers.push_back(keptTestLayer(41));
  auto sel = keptTestSelection(43, {0, 0});
  TSelectMove kept, strips;
  kept.setViewCacheFrom(0);
  strips.setViewCacheFrom(kLayerMipmapLevels);
  for (TSelectMove* m : {&kept, &strips}) {
    ASSERT_TRUE(m->setParam(sel.get(), kKeptPaper, false));
    m->moveOffset(17, 9);
  }
  const Integer L = 2;
  const sSize p = mipmapLevelSize(kKeptPaper, L);
  auto dst = test::makeDest(p.x + 6, p.y + 3, 5, true);
  const auto same = [&](const char* what) {
    expectSameFrame(*keptTestFrame(kept, layers, *dst, L), *keptTestFrame(strips, layers, *dst, L),
                    what);
  };
  const auto release = [&] {
    for (TSelectMove* m : {&kept, &strips}) {
      m->addOffset(17, 9);
      m->moveOffset(0, 0);
    }
  };
  same("first frames");
  same("kept frames");
  // The layer's pixels, its mask values and the selection change, then the drag is released.
  CLayerData& ld = *layers[0];
  sBox box{0, 0, 160, 120};
  ld.Image()->fillImage(&box, 0x80FF0000u);
  ld.updateMipmapCaches(false);
  release();
  same("after a release, pixels changed");
  same("kept again");
  ld.LayerMask()->fillArea(&box, 90);
  ld.UpdateMaskMipmapCaches();
  sel->Image()->fillArea(&box, 200);
  sel->updateMipmap();
  release();
  same("after a release, mask and selection changed");
  same("kept again");
  // Without a release: the mask switched off, then a new mask.
  ld.SetLayerMaskEnabled(false);
  same("mask off");
  ld.SetLayerMaskEnabled(true);
  same("mask on");
  // A new start reads the selection afresh.
  sel->Image()->fillArea(&box, 255);
  sel->updateMipmap();
  for (TSelectMove* m : {&kept, &strips}) {
    ASSERT_TRUE(m->setParam(sel.get(), kKeptPaper, false));
    m->moveOffset(-5, 30);
  }
  same("a new start");
  same("a new start kept");
}

}  // namespace
}  // namespace vg
