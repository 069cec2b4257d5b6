// The mover of the selected area: its offsets and level geometry, the final image and mask
// renders and GetColor held to the plain mover on random layers, selections and masks at
// several offsets and levels, the view renders against GetColor and the plain moved mask, the
// uniform zero mask blocks of older documents, and the factory.
#include <gtest/gtest.h>

#include <memory>

#include "core/blendKernels.h"
#include "core/channel.h"
#include "layers/maskData.h"
#include "support/hooks.h"
#include "support/layerFixture.h"
#include "support/rng.h"
#include "support/selectMovePlain.h"
#include "transform/selectMove.h"
#include "transform/selectMoveRows.h"

namespace vg {
namespace {

constexpr sSize kMovePaper{96, 80};

// A selection over part of the paper with graded, full and empty values, placed at viewPos;
// with solidCore its middle is selected throughout (the moved place then covers the first one
// in whole groups of pixels).
std::unique_ptr<CMaskData> makeSelection(uint32_t seed, TPoint viewPos, bool solidCore = false) {
  auto md = std::make_unique<CMaskData>(0);
  EXPECT_TRUE(md->createMask(kMovePaper.x, kMovePaper.y));
  test::Rng r{seed};
  for (Integer y = 10; y < 50; ++y)
    for (Integer x = 12; x < 60; ++x) {
      const uint32_t k = r() % 4;
      const bool core = solidCore && x >= 16 && x < 56 && y >= 14 && y < 46;
      md->Image()->setPixel(x, y, k == 0 || core ? 255 : (k == 1 ? 0 : r() & 0xFF));
    }
  md->setViewPos(viewPos);
  md->updateMipmap();
  return md;
}

// The layer with a random mask (default dflt), its view position and mask position.
std::unique_ptr<CLayerData> makeMovingLayer(uint32_t seed, Byte dflt) {
  auto ld = test::makeLayer(128, 96, LM_STD, seed);
  ld->setViewSize(kMovePaper);
  ld->setViewPos({16, 8});
  EXPECT_TRUE(ld->CreateLayerMask(kMovePaper.x, kMovePaper.y, dflt));
  test::Rng r{seed * 7 + 1};
  for (Integer y = 0; y < 60; ++y)
    for (Integer x = 0; x < 70; ++x)
      if ((x / 16 + y / 16) % 2 == 0) ld->LayerMask()->setPixel(x, y, r() & 0xFF);
  ld->UpdateMaskMipmapCaches();
  return ld;
}

struct MoverPair {
  TSelectMove fast;
  test::PlainSelectMove plain;
  MoverPair(Cardinal version, const CMaskData* sel, bool copy, TPoint sum, TPoint drag)
      : fast(version), plain(version) {
    EXPECT_TRUE(fast.setParam(sel, kMovePaper, copy));
    EXPECT_TRUE(plain.setParam(sel, kMovePaper, copy));
    for (ISelectMove* m : {static_cast<ISelectMove*>(&fast), static_cast<ISelectMove*>(&plain)}) {
      m->addOffset(sum.x, sum.y);
      m->moveOffset(drag.x, drag.y);
    }
  }
};

TEST(SelectMove, PackedStripRowsEqualThePlainLoops) {
  test::Rng rng{77};
  // Every length around the eight-pixel groups and one long row; bytes biased to 0 and 255, and
  // whole groups the packed steps may pass over.
  const auto byte = [&] {
    const uint32_t r = rng();
    return Byte((r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : (r >> 8) & 0xFF);
  };
  for (Integer n = 0; n <= 4100; n = n < 40 ? n + 1 : n + 1353) {
    SCOPED_TRACE(n);
    std::vector<sBGRA> t(std::size_t(n) + 1), t2;
    std::vector<Byte> a(std::size_t(n) + 1), b(std::size_t(n) + 1), c(std::size_t(n) + 1), a2;
    std::vector<Cardinal> src(std::size_t(n) + 1);
    for (Integer i = 0; i < n; ++i) {
      t[std::size_t(i)] = sBGRA::fromWord(rng());
      t[std::size_t(i)].a = byte();
      a[std::size_t(i)] = byte();
      b[std::size_t(i)] = byte();
      c[std::size_t(i)] = Byte(rng() & 1);
      src[std::size_t(i)] = (Cardinal(byte()) << 24) | (rng() & 0xFFFFFFu);
      // Whole groups of eight that leave their pixels (mask 255, nothing selected, skipped)
      // and groups only partly so.
      if ((i / 8) % 3 == 1 || ((i / 8) % 7 == 3 && i % 8 < 5)) {
        a[std::size_t(i)] = 255;
        b[std::size_t(i)] = 0;
      }
      if ((i / 8) % 5 == 2) c[std::size_t(i)] = 1;
      // Runs of mask 255 over three whole groups, then groups with their last pixel as drawn.
      if ((i / 8) % 11 >= 5 && ((i / 8) % 11 < 8 || i % 8 < 7)) a[std::size_t(i)] = 255;
    }
    t2 = t;
    selmove::weightAlphaRow(t.data(), a.data(), n);
    selmove::weightAlphaRowPlain(t2.data(), a.data(), n);
    EXPECT_EQ(t, t2);
    selmove::cutAlphaRow(t.data(), b.data(), n);
    selmove::cutAlphaRowPlain(t2.data(), b.data(), n);
    EXPECT_EQ(t, t2);
    a2 = a;
    selmove::cutByteRow(a.data(), b.data(), n);
    selmove::cutByteRowPlain(a2.data(), b.data(), n);
    EXPECT_EQ(a, a2);
    // Values from the weights row, the selection b, skipped where c is 1.
    const std::vector<Byte> v = a;
    selmove::blendByteRow(a.data(), v.data(), b.data(), c.data(), n);
    selmove::blendByteRowPlain(a2.data(), v.data(), b.data(), c.data(), n);
    EXPECT_EQ(a, a2);
    std::vector<Byte> w(std::size_t(n) + 1, 7), w2 = w;
    selmove::selWeightRow(w.data(), src.data(), b.data(), n);
    selmove::selWeightRowPlain(w2.data(), src.data(), b.data(), n);
    EXPECT_EQ(w, w2);
    // The last blend under the mask: groups of eight of alpha 255 or 0 throughout and of
    // scattered alphas, under groups of mask 255 or 0 throughout and of scattered values.
    {
      std::vector<sBGRA> s(std::size_t(n) + 1), d(std::size_t(n) + 1), d2;
      std::vector<Byte> k(std::size_t(n) + 1);
      for (Integer i = 0; i < n; ++i) {
        const Integer g = i / 8;
        s[std::size_t(i)] = sBGRA::fromWord(rng());
        s[std::size_t(i)].a = g % 4 == 0 ? 255 : g % 4 == 1 ? 0 : byte();
        k[std::size_t(i)] = g % 3 == 0 ? 255 : g % 5 == 1 ? 0 : byte();
        d[std::size_t(i)] = sBGRA::fromWord(rng());
      }
      d2 = d;
      selmove::stdMaskRow(d.data(), s.data(), k.data(), n);
      selmove::stdMaskRowPlain(d2.data(), s.data(), k.data(), n);
      EXPECT_EQ(d, d2);
    }
    // The moved pixels mixed in: over scattered alphas, then over a cut-away (alpha 0) stretch
    // with runs of weight 0.
    for (const bool cut : {false, true}) {
      if (cut)
        for (Integer i = 0; i < n; ++i) {
          if (i < n / 2 || (i / 8) % 3 == 0) t[std::size_t(i)].a = 0;
          if ((i / 4) % 5 == 1) w[std::size_t(i)] = 0;
        }
      t2 = t;
      selmove::mixMovedRow(t.data(), src.data(), w.data(), n);
      selmove::mixMovedRowPlain(t2.data(), src.data(), w.data(), n);
      EXPECT_EQ(t, t2) << cut;
    }
    // Where the first and the moved place meet: runs selected throughout at both (t's alpha and
    // the moved alphas scattered, 0 among them) between scattered selections, with and without
    // the mask.
    for (const bool masked : {false, true}) {
      std::vector<Byte> s1(std::size_t(n) + 1), s2(std::size_t(n) + 1);
      for (Integer i = 0; i < n; ++i) {
        const bool solid = (i / 8) % 4 != 3 && !((i / 8) % 9 == 5 && i % 8 == 6);
        s1[std::size_t(i)] = solid ? 255 : byte();
        s2[std::size_t(i)] = solid || (i / 8) % 2 == 0 ? 255 : byte();
      }
      t2 = t;
      std::vector<Byte> m1 = a, m2 = a, w1(std::size_t(n) + 1), w3(std::size_t(n) + 1);
      selmove::moveOverlapRow(t.data(), src.data(), s1.data(), s2.data(),
                              masked ? m1.data() : nullptr, v.data(), c.data(), w1.data(), n);
      selmove::moveOverlapRowPlain(t2.data(), src.data(), s1.data(), s2.data(),
                                   masked ? m2.data() : nullptr, v.data(), c.data(), w3.data(), n);
      EXPECT_EQ(t, t2) << masked;
      EXPECT_EQ(m1, m2) << masked;
    }
  }
}

// The last blend's packed step forms its sums in 16 bits that may wrap: every colour pair under
// every alpha at mask 255, and every alpha under a spread of mask values, against the plain blit.
TEST(SelectMove, TheMaskedBlitStepEqualsThePlainOneOverEveryByte) {
  // Pair q of (source, destination) bytes (q & 255, q >> 8) in colour channel q % 3 of pixel q / 3.
  constexpr Integer kRow = (256 * 256 + 2) / 3;
  std::vector<sBGRA> s(kRow), d(kRow), d2(kRow);
  std::vector<Byte> k(kRow);
  for (const bool fullMask : {true, false})
    for (Cardinal a = 0; a < 256; ++a) {
      const Integer n = fullMask ? kRow : 4096;
      for (Integer i = 0; i < n; ++i) {
        Cardinal sw = a << 24, dw = (Cardinal(i) * 7) << 24;
        for (Cardinal ch = 0; ch < 3; ++ch) {
          const Cardinal q = (Cardinal(i) * 3 + ch) & 0xFFFF;
          sw |= (q & 0xFF) << (8 * ch);
          dw |= (q >> 8) << (8 * ch);
        }
        s[std::size_t(i)] = sBGRA::fromWord(sw);
        d[std::size_t(i)] = sBGRA::fromWord(dw);
        k[std::size_t(i)] = fullMask ? 255 : Byte(Cardinal(i) * 13 + a);
      }
      d2 = d;
      selmove::stdMaskRow(d.data(), s.data(), k.data(), n);
      selmove::stdMaskRowPlain(d2.data(), s.data(), k.data(), n);
      ASSERT_EQ(d, d2) << "alpha " << a << (fullMask ? " under mask 255" : " under mask values");
    }
}

// Block images of every level's block size, with committed blocks of random values, uniform
// blocks of 0 and of other values, and edge blocks cut short: band reads (and row reads, bands
// of one row) over windows reaching past every side, with and without the zero-block marks,
// hold the values read pixel by pixel and leave the strip past the window alone.
TEST(SelectMove, BandReadsEqualThePixelReads) {
  test::Rng rng{91};
  const auto scatter = [&](CBlockImage& img, auto commitFill) {
    for (Integer b = 0; b < img.getBlockCount(); ++b) {
      psBlockPack p = img.getBlockBase() + b;
      const uint32_t k = rng() % 4;
      if (k == 0) {
        img.decommitBlock(p);
        p->bgCol.setWord(0);
      } else if (k == 1) {
        img.decommitBlock(p);
        p->bgCol.setWord(rng());
      } else if (img.commitBlock(p)) {
        commitFill(p);
      }
    }
  };
  constexpr Byte kUntouched = 0x5A;
  // The value at (x, y) and its zero-block mark, one pixel at a time.
  const auto pixelAt = [](const auto& img, Integer unit, Integer x, Integer y, Cardinal outside,
                          bool skipZero, Byte& skip) -> Cardinal {
    skip = 1;
    if (x < 0 || y < 0 || x >= img.Width() || y >= img.Height()) return outside;
    const SBlockPack* p = img.seekBlockBP(x / unit, y / unit);
    const Cardinal v = img.getColor(x, y);
    if (!p->commit && skipZero && v == 0) return outside;
    skip = 0;
    return v;
  };
  for (const Integer unit : {64, 32, 16, 8, 4, 2}) {
    SCOPED_TRACE(unit);
    const Integer W = 75, H = 53;
    CBlockVMTC img(W, H, unit);
    CBlockVCH ch(W, H, unit, 255);
    scatter(img, [&](psBlockPack p) {
      auto* px = static_cast<Cardinal*>(p->vAddr);
      for (Cardinal j = 0; j < p->vLength / 4; ++j) px[j] = rng();
    });
    scatter(ch, [&](psBlockPack p) {
      auto* px = static_cast<Byte*>(p->vAddr);
      for (Cardinal j = 0; j < p->vLength; ++j) px[j] = Byte(rng());
    });
    const Integer stride = 97;
    for (const TPoint at : {TPoint{0, 0}, TPoint{-9, -5}, TPoint{3, 7}, TPoint{50, 40},
                            TPoint{-20, 30}, TPoint{70, -60}, TPoint{0, 60}}) {
      for (const sSize sz : {sSize{75, 53}, sSize{96, 70}, sSize{5, 3}, sSize{1, 1}}) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y << " " << sz.x << "x" << sz.y);
        const std::size_t cells = std::size_t(stride) * std::size_t(sz.y);
        const auto cell = [&](Integer i, Integer r) {
          return std::size_t(r) * std::size_t(stride) + std::size_t(i);
        };
        std::vector<Cardinal> band(cells, 0x5A5A5A5Au), rows(cells, 0x5A5A5A5Au);
        std::vector<Cardinal> want(cells, 0x5A5A5A5Au);
        selmove::readBand<CBlockVMTC, Cardinal>(&img, at.x, at.y, sz.x, sz.y, 0x00FFFFFFu,
                                                band.data(), stride);
        for (Integer r = 0; r < sz.y; ++r) {
          selmove::readImageRow(&img, at.x, at.y + r, sz.x, 0x00FFFFFFu, rows.data() + cell(0, r));
          for (Integer i = 0; i < sz.x; ++i) {
            Byte skip;
            want[cell(i, r)] = pixelAt(img, unit, at.x + i, at.y + r, 0x00FFFFFFu, false, skip);
          }
        }
        EXPECT_EQ(band, want);
        EXPECT_EQ(rows, want);
        for (const bool skipZero : {false, true}) {
          std::vector<Byte> b(cells, kUntouched), sk(cells, kUntouched);
          std::vector<Byte> rb = b, rsk = sk, wb = b, wsk = sk;
          selmove::readBand<CBlockVCH, Byte>(&ch, at.x, at.y, sz.x, sz.y, 3, b.data(), stride,
                                             skipZero, sk.data());
          for (Integer r = 0; r < sz.y; ++r) {
            selmove::readRow<CBlockVCH, Byte>(&ch, at.x, at.y + r, sz.x, 3, rb.data() + cell(0, r),
                                              skipZero, rsk.data() + cell(0, r));
            for (Integer i = 0; i < sz.x; ++i)
              wb[cell(i, r)] =
                  Byte(pixelAt(ch, unit, at.x + i, at.y + r, 3, skipZero, wsk[cell(i, r)]));
          }
          EXPECT_EQ(b, wb) << skipZero;
          EXPECT_EQ(sk, wsk) << skipZero;
          EXPECT_EQ(rb, wb) << skipZero;
          EXPECT_EQ(rsk, wsk) << skipZero;
        }
      }
    }
  }
}

TEST(SelectMove, OffsetsAndLevelGeometry) {
  TSelectMove m;
  EXPECT_EQ(m.version(), 0x000C0000u);
  m.moveOffset(5, 5);
  EXPECT_EQ(m.effectiveOffset(), (TPoint{5, 5}));
  m.addOffset(5, 5);
  EXPECT_EQ(m.effectiveOffset(), (TPoint{5, 5}));
  EXPECT_EQ(m.moveOffsetInProgress(), (TPoint{0, 0}));
  EXPECT_EQ(m.sumOffset(), (TPoint{5, 5}));
  TSelectMove n;
  auto sel = makeSelection(3, {0, 0});
  ASSERT_TRUE(n.setParam(sel.get(), kMovePaper, false));
  n.addOffset(3, -2);
  // (3 + 1) div 2 = 2, (-2 + 1) div 2 = 0 (towards zero).
  EXPECT_EQ(n.levelGeometry(1).offset, (TPoint{2, 0}));
  EXPECT_EQ(n.firstRect().x0, 12);
  EXPECT_EQ(n.levelGeometry(1).first.x0, 6);
  EXPECT_EQ(n.levelGeometry(2).paper, (sSize{24, 20}));
}

TEST(SelectMove, FinalRendersAndGetColorAgreeWithThePlainMover) {
  struct Case {
    TPoint sum, drag, selPos;
    bool copy;
    Cardinal version;
    Byte dflt;
  };
  const Case cases[] = {
      {{7, 3}, {0, 0}, {0, 0}, false, 0x000C0000, 0},
      {{-13, 9}, {2, -1}, {3, -2}, true, 0x000C0000, 255},
      {{40, -30}, {0, 0}, {-5, 4}, false, 0x00080000, 255},
      {{0, 0}, {-70, 0}, {0, 0}, false, 0x00080000, 0},
  };
  uint32_t seed = 11;
  for (const Case& c : cases) {
    auto sel = makeSelection(seed, c.selPos);
    auto ld = makeMovingLayer(seed + 1, c.dflt);
    seed += 5;
    MoverPair m(c.version, sel.get(), c.copy, c.sum, c.drag);
    for (Integer L = 0; L < 3; ++L) {
      // The destination reaches past the paper on every side.
      const sBox box{0, 0, kMovePaper.x + 40, kMovePaper.y + 30};
      const Integer sx = -20 >> L, sy = -15 >> L;
      TMTC a(box.w, box.h), b(box.w, box.h);
      a.PixelFill(0x00FFFFFF);
      b.PixelFill(0x00FFFFFF);
      m.fast.CopyMoveImage(&a, ld.get(), box, sx, sy, L);
      m.plain.CopyMoveImage(&b, ld.get(), box, sx, sy, L);
      TChannel ma(box.w, box.h), mb(box.w, box.h);
      ma.PixelFill(0);
      mb.PixelFill(0);
      m.fast.CopyMoveMask(&ma, ld.get(), box, sx, sy, 0, L);
      m.plain.CopyMoveMask(&mb, ld.get(), box, sx, sy, 0, L);
      for (Integer y = 0; y < box.h; ++y)
        for (Integer x = 0; x < box.w; ++x) {
          ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << "level " << L << " at " << x << "," << y;
          ASSERT_EQ(ma.getColor(x, y), mb.getColor(x, y))
              << "level " << L << " at " << x << "," << y;
        }
      for (Integer y = -4; y < (kMovePaper.y >> L) + 4; ++y)
        for (Integer x = -4; x < (kMovePaper.x >> L) + 4; ++x)
          ASSERT_EQ(m.fast.GetColor(ld.get(), x, y, L), m.plain.GetColor(ld.get(), x, y, L))
              << "level " << L << " at " << x << "," << y;
    }
  }
}

TEST(SelectMove, TheViewAgreesWithGetColorAndTheMovedMask) {
  auto ld = makeMovingLayer(22, 255);
  for (const bool solid : {false, true})
    for (const bool copy : {false, true}) {
      SCOPED_TRACE(solid);
      auto sel = makeSelection(21, {2, 1}, solid);
      MoverPair m(0x000C0000, sel.get(), copy, {9, -4}, {1, 1});
      for (Integer L = 0; L < 3; ++L) {
        const Integer pw = (kMovePaper.x + (1 << L) - 1) >> L,
                      ph = (kMovePaper.y + (1 << L) - 1) >> L;
        // Unmasked: the stored view is GetColor (paper (-2, -2) drawn at (3, 3)).
        ld->SetLayerMaskEnabled(false);
        TMTC v(pw + 8, ph + 8);
        v.PixelFill(0x12345678);
        m.fast.CopyMoveImage(&v, ld.get(), TPoint{3, 3}, sBox{-2, -2, pw + 10, ph + 10}, L,
                             mtLayerImage);
        for (Integer y = 0; y < ph; ++y)
          for (Integer x = 0; x < pw; ++x)
            ASSERT_EQ(v.getColor(x + 5, y + 5), m.plain.GetColor(ld.get(), x, y, L))
                << "level " << L << " at " << x << "," << y;
        EXPECT_EQ(v.getColor(0, 0), 0x12345678u);  // outside the paper nothing is drawn
        // Masked, both moving: the alpha weighted by the moved mask (its default outside).
        ld->SetLayerMaskEnabled(true);
        TChannel moved(pw, ph);
        moved.PixelFill(ld->DefaultMaskValue());
        m.plain.CopyMoveMask(&moved, ld.get(), sBox{0, 0, pw, ph}, 0, 0, 0, L);
        TMTC w(pw, ph);
        m.fast.CopyMoveImage(&w, ld.get(), TPoint{0, 0}, sBox{0, 0, pw, ph}, L, mtBoth);
        TMTC blt(pw, ph);
        blt.PixelFill(0xFF808080u);
        m.fast.BltMoveImage(&blt, ld.get(), TPoint{0, 0}, sBox{0, 0, pw, ph}, L, mtBoth);
        for (Integer y = 0; y < ph; ++y)
          for (Integer x = 0; x < pw; ++x) {
            sBGRA c;
            c.setWord(m.plain.GetColor(ld.get(), x, y, L));
            c.a = Byte((c.a * moved.getColor(x, y) * 32897u) >> 23);
            ASSERT_EQ(w.getColor(x, y), c.word()) << "level " << L << " at " << x << "," << y;
            sBGRA e;
            e.setWord(0xFF808080u);
            ld->GetBltFuncPtr()(&e, c.word(), (255u * c.a * 32897u) >> 23);
            ASSERT_EQ(blt.getColor(x, y), e.word()) << "level " << L << " at " << x << "," << y;
          }
      }
    }
}

// A selection of whole blocks selected throughout (uniform, uncommitted) where the moved place
// covers the first one: the view reads the moved pixels and mask values straight there and not
// the layer's own, whose colours under transparent moved pixels then differ; every put with
// packed rows, blit and mix, at two opacities and selection positions, still draws what
// GetColor and the plain moved mask give pixel by pixel.
TEST(SelectMove, TheViewOverWholeSelectedBlocksDrawsThePixelByPixelResult) {
  struct Case {
    TPoint move, selPos;
    TLayerMode mode;
    Byte opacity;
  };
  const Case cases[] = {
      {{5, 3}, {0, 0}, LM_STD, 255},    {{-9, 6}, {2, 1}, LM_STD, 140},
      {{33, -32}, {0, 0}, LM_MUL, 255}, {{7, -2}, {-3, 0}, LM_SCR, 200},
      {{-40, 1}, {0, 0}, LM_OVLY, 90},
  };
  uint32_t seed = 61;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y << " mode " << int(c.mode));
    auto sel = std::make_unique<CMaskData>(0);
    ASSERT_TRUE(sel->createMask(kMovePaper.x, kMovePaper.y));
    sBox whole{0, 0, 64, 64};
    sel->Image()->fillArea(&whole, 255);
    for (Integer x = 64; x < 80; ++x) sel->Image()->setPixel(x, 40, Cardinal(x * 13) & 0xFF);
    sel->setViewPos(c.selPos);
    sel->updateMipmap();
    auto ld = test::makeLayer(128, 96, c.mode, seed);
    ld->setViewSize(kMovePaper);
    ld->setViewPos({16, 8});
    ld->setOpacity(c.opacity);
    ASSERT_TRUE(ld->CreateLayerMask(kMovePaper.x, kMovePaper.y, 255));
    test::Rng r{seed + 3};
    for (Integer y = 0; y < 50; ++y)
      for (Integer x = 40; x < 90; ++x) ld->LayerMask()->setPixel(x, y, r() & 0xFF);
    ld->UpdateMaskMipmapCaches();
    seed += 7;
    MoverPair m(0x000C0000, sel.get(), false, c.move, {0, 0});
    for (Integer L = 0; L < 3; ++L) {
      const Integer pw = (kMovePaper.x + (1 << L) - 1) >> L,
                    ph = (kMovePaper.y + (1 << L) - 1) >> L;
      TChannel moved(pw, ph);
      moved.PixelFill(ld->DefaultMaskValue());
      m.plain.CopyMoveMask(&moved, ld.get(), sBox{0, 0, pw, ph}, 0, 0, 0, L);
      for (const bool mix : {false, true}) {
        auto view = test::makeDest(pw, ph, seed + Cardinal(L), false);
        auto expect = test::makeDest(pw, ph, seed + Cardinal(L), false);
        if (mix)
          m.fast.MixMoveImage(view.get(), ld.get(), TPoint{0, 0}, sBox{0, 0, pw, ph}, L, mtBoth);
        else
          m.fast.BltMoveImage(view.get(), ld.get(), TPoint{0, 0}, sBox{0, 0, pw, ph}, L, mtBoth);
        const fptrPixelPut4core put = mix ? ld->GetMixFuncPtr() : ld->GetBltFuncPtr();
        for (Integer y = 0; y < ph; ++y)
          for (Integer x = 0; x < pw; ++x) {
            sBGRA p;
            p.setWord(m.plain.GetColor(ld.get(), x, y, L));
            p.a = Byte((p.a * moved.getColor(x, y) * 32897u) >> 23);
            put(expect->seekPixel(x, y), p.word(), (Cardinal(c.opacity) * p.a * 32897u) >> 23);
            ASSERT_EQ(view->getColor(x, y), expect->getColor(x, y))
                << "level " << L << (mix ? " mix" : " blit") << " at " << x << "," << y;
          }
      }
    }
  }
}

TEST(SelectMove, UniformZeroMaskBlocksMoveOnlyInNewerDocuments) {
  auto sel = std::make_unique<CMaskData>(0);
  ASSERT_TRUE(sel->createMask(kMovePaper.x, kMovePaper.y));
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) sel->Image()->setPixel(x, y, 255);
  auto ld = test::makeLayer(96, 80, LM_STD, 5);
  ld->setViewSize(kMovePaper);
  ASSERT_TRUE(ld->CreateLayerMask(kMovePaper.x, kMovePaper.y, 0));  // one uniform 0 block at 0
  for (Integer y = 64; y < 80; ++y)
    for (Integer x = 0; x < 96; ++x) ld->LayerMask()->setPixel(x, y, 200);
  for (const Cardinal version : {0x00080000u, 0x000C0000u}) {
    TSelectMove m(version);
    ASSERT_TRUE(m.setParam(sel.get(), kMovePaper, true));
    m.addOffset(0, 30);
    TChannel out(96, 80);
    out.PixelFill(0);
    m.CopyMoveMask(&out, ld.get(), sBox{0, 0, 96, 80}, 0, 0, 0, 0);
    // The moved zero area lands on the 200 row at y 64 only when it moves.
    EXPECT_EQ(out.getColor(10, 70), version == 0x00080000u ? 200u : 0u) << std::hex << version;
  }
}

TEST(SelectMove, TheFactoryMakesTheMoverOfTheDocumentsVersion) {
  test::ScopedHooks keep([](platform::Hooks&) {});
  installSelectMoveFactory();
  ASSERT_NE(platform::hooks().createSelectMove, nullptr);
  auto m = platform::hooks().createSelectMove(0x00070000);
  auto* t = dynamic_cast<TSelectMove*>(m.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->version(), 0x00070000u);
}

}  // namespace
}  // namespace vg
