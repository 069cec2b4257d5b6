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

// Whether position i lies in one of the runs.
bool inKeptTestRun(const std::vector<selmove::SWeightRun>& runs, Integer i) {
  for (const selmove::SWeightRun& u : runs)
    if (i >= u.x0 && i < u.x1) return true;
  return false;
}

// Rows as the view keeps them (each weight the product its parts give), with their runs and
// their destination, drawn onto d: `alike` rows of n pixels, the moved ones over [lo, hi), a run
// cut away (the own alpha and mask value 0), and whole rows alike now and then: nothing moved,
// everything cut away, all opaque. The rows lie some entries apart in their arrays; after the
// first each is made afresh but for the places of the first's runs, which keep its weights.
struct SKeptTestRow {
  std::vector<Cardinal> stay, mv, qaux;
  std::vector<std::uint16_t> xaux;
  std::vector<selmove::SWeightRun> stayRuns, mvRuns;
  std::unique_ptr<TMTC> d;
  selmove::SKeptRow row{};

  SKeptTestRow(test::Rng& r, Integer n, Integer alike = 1) {
    const Integer lo = Integer(r() % Cardinal(n + 1));
    const Integer hi = lo + Integer(r() % Cardinal(n - lo + 1));
    const Integer cutLo = Integer(r() % Cardinal(n + 1));
    const Integer cutHi = cutLo + Integer(r() % Cardinal(n - cutLo + 1));
    const uint32_t flavour = r() % 4;
    // The moved span with the entries kMovedRowPad before and after it, of pixels that do not
    // move (any colour at weight 0).
    constexpr Integer pad = selmove::kMovedRowPad;
    const Integer stayStride = n + Integer(r() % 9), mw = hi - lo + 2 * pad;
    const Integer mvStride = mw + Integer(r() % 9);
    stay.resize(std::size_t(stayStride) * std::size_t(alike));
    xaux.resize(stay.size());
    mv.resize(std::size_t(mvStride) * std::size_t(alike));
    qaux.resize(mv.size());
    for (Integer k = 0; k < alike; ++k) {
      const std::size_t s0 = std::size_t(k) * std::size_t(stayStride);
      for (Integer i = 0; i < n; ++i) {
        const std::size_t at = s0 + std::size_t(i);
        if (k > 0 && inKeptTestRun(stayRuns, i)) {
          stay[at] = (r() & 0x00FFFFFFu) | (stay[std::size_t(i)] & 0xFF000000u);
          xaux[at] = xaux[std::size_t(i)];
          continue;
        }
        Cardinal t = keptTestByte(r), m = keptTestByte(r);
        if (flavour == 2) t = m = 255;
        if (flavour == 1 || (i >= cutLo && i < cutHi)) t = m = 0;
        stay[at] = (r() & 0x00FFFFFFu) | (weightBy(t, m) << 24);
        xaux[at] = std::uint16_t(t | (m << 8));
      }
      const std::size_t m0 = std::size_t(k) * std::size_t(mvStride);
      for (Integer i = 0; i < mw; ++i) {
        const std::size_t at = m0 + std::size_t(i);
        if (k > 0 && inKeptTestRun(mvRuns, i - pad)) {
          mv[at] = (r() & 0x00FFFFFFu) | (mv[std::size_t(i)] & 0xFF000000u);
          qaux[at] = qaux[std::size_t(i)];
          continue;
        }
        Cardinal w = keptTestByte(r), v = keptTestByte(r), s = keptTestByte(r);
        if (flavour == 3) w = s = 0;
        if (i < pad || i >= pad + hi - lo) w = v = s = 0;
        mv[at] = (r() & 0x00FFFFFFu) | (weightBy(w, blendBy(0, v, s)) << 24);
        qaux[at] = w | (v << 8) | (s << 16);
      }
      // The runs of each side as the view keeps them, the moved side's column 0 at position lo.
      if (k == 0) {
        selmove::weightRuns(stay.data(), n, stayRuns);
        selmove::weightRuns(mv.data() + pad, hi - lo, mvRuns);
      }
    }
    d = test::makeDest(n, alike, r(), r() % 2 == 0);
    const std::ptrdiff_t dStride = alike > 1
                                       ? reinterpret_cast<std::uint32_t*>(d->seekPixel(0, 1)) -
                                             reinterpret_cast<std::uint32_t*>(d->seekPixel(0, 0))
                                       : 0;
    row = {reinterpret_cast<std::uint32_t*>(d->seekPixel(0, 0)),
           stay.data(),
           xaux.data(),
           stayRuns.data(),
           Integer(stayRuns.size()),
           0,
           mv.data() + pad,
           qaux.data() + pad,
           mvRuns.data(),
           Integer(mvRuns.size()),
           -lo,
           n,
           lo,
           hi,
           cutLo,
           cutHi,
           0,
           0,
           alike,
           dStride,
           stayStride,
           mvStride};
  }
};

// Stretches of entries drawn at once: the AVX2 rows draw what the plain row does, row by row,
// for every length, moved span, run cut away, destination and number of rows alike.
TEST(SelectMoveKept, TheRowStepsEqualThePlainOne) {
  test::Rng r{901};
  for (int round = 0; round < 1500; ++round) {
    // Up to five entries a stretch, each of rows of eight pixels or more (a shorter row, drawn
    // plainly, alone), some of several rows alike.
    const Integer count = r() % 8 == 0 ? 1 : 1 + Integer(r() % 5);
    std::vector<std::unique_ptr<SKeptTestRow>> rows;
    for (Integer k = 0; k < count; ++k) {
      const Integer n =
          count == 1 ? 1 + Integer(r() % 70) : 8 + Integer(r() % (r() % 4 == 0 ? 300 : 70));
      const Integer alike = r() % 3 == 0 ? 2 + Integer(r() % 4) : 1;
      rows.push_back(std::make_unique<SKeptTestRow>(r, n, alike));
    }
    std::vector<selmove::SKeptRow> kept;
    std::vector<std::unique_ptr<TMTC>> plain;
    for (const auto& k : rows) {
      kept.push_back(k->row);
      const TMTC& d = *k->d;
      plain.push_back(std::make_unique<TMTC>(d.Width(), d.Height()));
      for (Integer y = 0; y < d.Height(); ++y)
        for (Integer x = 0; x < d.Width(); ++x)
          plain.back()->seekPixel(x, y)->setWord(d.getColor(x, y));
      selmove::SKeptRow p = k->row;
      p.d = reinterpret_cast<std::uint32_t*>(plain.back()->seekPixel(0, 0));
      selmove::cachedViewRowPlain(p);
    }
    selmove::cachedViewRows(kept.data(), count);
    for (Integer k = 0; k < count; ++k) {
      const selmove::SKeptRow& w = rows[std::size_t(k)]->row;
      for (Integer y = 0; y < w.rows; ++y)
        for (Integer x = 0; x < w.n; ++x)
          ASSERT_EQ(rows[std::size_t(k)]->d->getColor(x, y), plain[std::size_t(k)]->getColor(x, y))
              << "round " << round << " entry " << k << " n " << w.n << " [" << w.lo << ", " << w.hi
              << ") cut [" << w.cutLo << ", " << w.cutHi << ") row " << y << " of " << w.rows
              << " at " << x;
    }
  }
}

// The AVX2 blit of an own pixel over its destination, for every colour byte, destination byte
// and weight (whole rows of one weight are drawn through its runs).
TEST(SelectMoveKept, TheBlitOfKeptPixelsHoldsForEveryByte) {
  constexpr Integer n = 256;
  std::vector<Cardinal> stay(n);
  std::vector<std::uint16_t> xaux(n, 1);
  TMTC d(n, 1), e(n, 1);
  for (Cardinal w = 0; w < 256; ++w)
    for (Cardinal c = 0; c < 256; ++c) {
      for (Integer x = 0; x < n; ++x) {
        // Colour c in blue, its complement in green, a third in red; the destination runs over
        // every byte, its alpha too.
        const Cardinal own = c | ((255 - c) << 8) | (((c * 7) & 0xFF) << 16);
        stay[std::size_t(x)] = (own ^ selmove::kKeptColourFlip) | (w << 24);
        const Cardinal b = Cardinal(x);
        const Cardinal dst = b | (((b + c) & 0xFF) << 8) | ((255 - b) << 16) | (b << 24);
        d.seekPixel(x, 0)->setWord(dst);
        e.seekPixel(x, 0)->setWord(dst);
      }
      std::vector<selmove::SWeightRun> runs;
      selmove::weightRuns(stay.data(), n, runs);
      selmove::SKeptRow row{reinterpret_cast<std::uint32_t*>(d.seekPixel(0, 0)),
                            stay.data(),
                            xaux.data(),
                            runs.data(),
                            Integer(runs.size()),
                            0,
                            nullptr,
                            nullptr,
                            nullptr,
                            0,
                            0,
                            n,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            1,
                            0,
                            0,
                            0};
      selmove::cachedViewRows(&row, 1);
      for (Integer x = 0; x < n; ++x) {
        sBGRA want = sBGRA::fromWord(e.getColor(x, 0));
        bltPixelStd(&want, stay[std::size_t(x)] ^ selmove::kKeptColourFlip, w);
        ASSERT_EQ(d.getColor(x, 0), want.word())
            << "weight " << w << " colour " << c << " at " << x;
      }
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
    const Cardinal stay = (own ^ selmove::kKeptColourFlip) | (weightBy(t, m) << 24);
    const std::uint16_t xaux = std::uint16_t(t | (m << 8));
    const Cardinal mv = (moved ^ selmove::kKeptColourFlip) | (weightBy(w, blendBy(0, v, s)) << 24),
                   qaux = w | (v << 8) | (s << 16);
    sBGRA got = sBGRA::fromWord(dst);
    selmove::cachedViewRowPlain({reinterpret_cast<std::uint32_t*>(&got),
                                 &stay,
                                 &xaux,
                                 nullptr,
                                 0,
                                 0,
                                 &mv,
                                 &qaux,
                                 nullptr,
                                 0,
                                 0,
                                 1,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0});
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
