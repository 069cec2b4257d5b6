#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <memory>
#include <thread>
#include <vector>

#include "core/patObj.h"
#include "document/compositeBands.h"
#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

using test::DocBuilder;

// A top-down copy of a merged level (whose rows are stored bottom-up).
struct Snapshot : TMTC {
  explicit Snapshot(const TTC* m) : TMTC(m->Width(), m->Height()) {
    for (Integer y = 0; y < m->Height(); ++y)
      for (Integer x = 0; x < m->Width(); ++x) seekPixel(x, y)->setWord(m->getColor(x, y));
  }
};
Snapshot snapshot(const TPaper& p, Integer level = 0) { return Snapshot(p.MergedImage(level)); }

// ---- Sets, clipping groups, hidden entries ----

TEST(MergedImages, PassThroughSetAt255EqualsMembersAloneAndAt128LiesBetween) {
  DocBuilder flat(48, 40), nested(48, 40);
  flat.raster(LM_MUL);
  flat.raster(LM_SCR);
  nested.open(LM_PASSTHROUGH);
  nested.raster(LM_MUL);
  nested.raster(LM_SCR);
  nested.close();
  flat.paper->makeMergedImage();
  nested.paper->makeMergedImage();
  const auto members = snapshot(*flat.paper);
  EXPECT_SAME_IMAGE(members, snapshot(*nested.paper));

  CLayerData* setEnd = nested.at(4);
  setEnd->setVisible(false);
  nested.paper->makeMergedImage();
  const auto backdrop = snapshot(*nested.paper);
  setEnd->setVisible(true);
  setEnd->setOpacity(128);
  nested.paper->makeMergedImage();
  const auto half = snapshot(*nested.paper);
  Integer differ = 0;
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 48; ++x) {
      const sBGRA lo = *backdrop.seekPixel(x, y), hi = *members.seekPixel(x, y),
                  m = *half.seekPixel(x, y);
      for (int k = 0; k < 3; ++k) {
        const int l = (&lo.b)[k], h = (&hi.b)[k], v = (&m.b)[k];
        ASSERT_NEAR(v, l + (h - l) * 128 / 255.0, 1.01) << x << "," << y;
        differ += l != h;
      }
    }
  EXPECT_GT(differ, 100);
}

TEST(MergedImages, HiddenSetHidesMembersAndLayersClippedOntoThem) {
  for (TLayerMode mode : {LM_STD, LM_PASSTHROUGH}) {
    DocBuilder bare(40, 40), doc(40, 40);
    doc.open(mode, 200, false);
    doc.raster(LM_STD);
    doc.raster(LM_MUL, 255, true);
    doc.close();
    bare.paper->makeMergedImage();
    doc.paper->makeMergedImage();
    EXPECT_SAME_IMAGE(snapshot(*bare.paper), snapshot(*doc.paper));
  }
}

TEST(MergedImages, ClippedLayerShowsOnlyWhereTheBaseHasAlpha) {
  // Onto a transparent base: nothing.
  DocBuilder bare(40, 32), doc(40, 32);
  const Integer base = doc.raster(LM_STD);
  doc.at(base)->fillAlpha(0);
  doc.raster(LM_STD, 255, true);
  bare.paper->makeMergedImage();
  doc.paper->makeMergedImage();
  EXPECT_SAME_IMAGE(snapshot(*bare.paper), snapshot(*doc.paper));

  // Onto a half-transparent base over a hidden canvas: the base's alpha stays.
  DocBuilder half(40, 32, true);
  half.at(0)->fillAlpha(0);
  const Integer b = half.raster(LM_STD);
  half.at(b)->fillAlpha(128);
  half.raster(LM_STD, 255, true);
  half.paper->makeMergedImage();
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 40; ++x) ASSERT_EQ(half.paper->VRAM()->getColor(x, y) >> 24, 128u);
}

TEST(MergedImages, HiddenCanvasWithoutLayersIsTransparentWhite) {
  auto p = test::makePaper();
  p->changePaperSize(p->FlowImage(), 9, 7);
  p->switchVisCanvasColor(false, true, true, false);
  for (Integer n = 0; n < kMergedLevels; ++n) {
    const TTC* m = p->MergedImage(n);
    for (Integer y = 0; y < m->Height(); ++y)
      for (Integer x = 0; x < m->Width(); ++x) ASSERT_EQ(m->getColor(x, y), kClearPixel);
  }
}

TEST(MergedImages, StopFlagBeforeTheCompositeLeavesTheBackground) {
  DocBuilder doc(32, 32);
  doc.raster(LM_MUL);
  doc.paper->changePaperColor(0x336699);
  doc.paper->VRAM()->fillAll(0x01020304);
  doc.paper->SetStopMergeFlag(true);
  doc.paper->makeMergedImage(0);
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) ASSERT_EQ(doc.paper->VRAM()->getColor(x, y), 0xFF336699u);
  // The older generation stops before it even paints the background.
  doc.paper->SetStopMergeFlag(false);
  doc.paper->SetLayerBindVersion(0x40000);
  doc.paper->VRAM()->fillAll(0x01020304);
  doc.paper->SetStopMergeFlag(true);
  doc.paper->makeMergedImage(0);
  EXPECT_EQ(doc.paper->VRAM()->getColor(5, 5), 0x01020304u);
}

TEST(MergedImages, UpdateOfABoxCoversOneMoreSourcePixelPerLevel) {
  DocBuilder doc(16, 16);
  doc.at(0)->Image()->PixelFill(0xFF0000FF);
  doc.at(0)->updateMipmapCaches(false);
  struct Row {
    sBox box;
    TRect want[kMergedLevels];
  };
  const Row rows[] = {
      {{3, 3, 2, 2}, {{3, 3, 5, 5}, {1, 1, 3, 3}, {0, 0, 2, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
      {{4, 6, 2, 2}, {{4, 6, 6, 8}, {1, 2, 3, 4}, {0, 0, 2, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
  };
  for (const Row& r : rows) {
    for (Integer n = 0; n < kMergedLevels; ++n) doc.paper->MergedImage(n)->fillAll(0x12345678);
    doc.paper->UpdateMergedImages(&r.box);
    for (Integer n = 0; n < kMergedLevels; ++n) {
      const TTC* m = doc.paper->MergedImage(n);
      const TRect& w = r.want[n];
      for (Integer y = 0; y < m->Height(); ++y)
        for (Integer x = 0; x < m->Width(); ++x) {
          const bool inside = x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1;
          ASSERT_EQ(m->getColor(x, y) == 0x12345678u, !inside) << n << ": " << x << "," << y;
        }
    }
  }
}

// ---- The flow image ----

TEST(MergedImages, FlowImageStandsInForItsLayerWhileAnEditDraws) {
  DocBuilder doc(40, 40);
  const Integer i = doc.raster(LM_STD);
  TPaper& p = *doc.paper;
  p.EventLayerActive(p.FlowImage(), i, emLayerImage);
  p.makeMergedImage();
  const auto before = snapshot(p);
  p.FlowImage()->getImage(0)->fillAll(0xFF00FF00);
  p.makeMergedImage();
  EXPECT_SAME_IMAGE(before, snapshot(p));  // not while no edit draws
  p.setUseFlowImage(true);
  p.makeMergedImage(0);
  EXPECT_EQ(p.VRAM()->getColor(7, 9), 0xFF00FF00u);
  // In emOther nothing of the layer is drawn.
  p.SetEditMode(emOther);
  p.makeMergedImage(0);
  DocBuilder bare(40, 40);
  bare.paper->makeMergedImage(0);
  EXPECT_SAME_IMAGE(snapshot(*bare.paper), snapshot(p));
}

TEST(MergedImages, FlowImageMixedLastLandsAtItsOwnPositionOnEveryLevel) {
  DocBuilder doc(64, 64);
  TPaper& p = *doc.paper;
  const Integer i = doc.raster(LM_STD);
  doc.at(i)->Image()->PixelFill(0xFFFFFFFF);
  doc.at(i)->updateMipmapCaches(false);
  doc.at(i)->setViewPos({-8, -4});  // the layer's image origin lies at paper (8, 4)
  p.EventLayerActive(p.FlowImage(), i, emLayerImage);
  TFlowImage* f = p.FlowImage();
  for (Integer n = 0; n < kFlowLevels; ++n) {
    f->getImage(n)->fillAll(0x00000000);
    f->getImage(n)->seekPixel(0, 0)->setWord(0xFF000000);
  }
  p.setMergeFlowImageLast(true);
  p.makeMergedImage();
  for (Integer n = 0; n < kMergedLevels; ++n) {
    const TTC* m = p.MergedImage(n);
    const Integer fx = -f->GetMipmapOriginX(n), fy = -f->GetMipmapOriginY(n);
    EXPECT_EQ(m->getColor(fx, fy), 0xFF000000u) << n;
    EXPECT_EQ(m->getColor(fy, fx) == 0xFF000000u, fx == fy) << n;
  }
}

// ---- Random documents ----

// Three sets (one pass-through at 128 with a mask, one nested, one clipping base), clipping
// groups at the top and inside sets, hidden entries and masks.
std::unique_ptr<DocBuilder> randomDocument(unsigned seed, bool canvasHidden) {
  test::Rng r{seed * 2654435761u + 1};
  const TLayerMode modes[] = {LM_STD, LM_MUL, LM_SCR, LM_OVLY, LM_ADD, LM_DIF, LM_HUE, LM_DARK};
  auto mode = [&] { return modes[r() % 8]; };
  auto op = [&] { return static_cast<Byte>(r() % 3 == 0 ? 255 : 40 + r() % 200); };
  auto d = std::make_unique<DocBuilder>(72, 56, canvasHidden, seed);
  d->raster(mode(), op());
  d->raster(mode(), op(), true);
  d->open(LM_STD, op());
  const Integer m = d->raster(mode(), op());
  d->mask(m, 255);
  d->raster(mode(), op(), true);
  d->mask(d->open(LM_PASSTHROUGH, 128) + 1, 255);
  d->raster(mode(), op());
  d->raster(mode(), op(), false, r() % 2 == 0);
  d->close();
  d->mask(d->open(LM_PASSTHROUGH, 255) + 1, 0);
  d->raster(mode(), op());
  d->close();
  d->open(LM_MUL, op());
  d->raster(mode(), op());
  d->close();
  d->raster(mode(), op(), true);  // clipped onto the nested set
  d->close();
  d->open(LM_STD, op());
  d->raster(mode(), op());
  d->close();
  d->raster(mode(), op(), true);  // clipped onto a top-level set
  d->raster(mode(), op(), true);
  d->raster(mode(), op(), false, false);
  return d;
}

TEST(MergedImages, RandomDocumentsCompositeAlikeWholeInBoxesAndByEyedropper) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    auto d = randomDocument(seed, seed % 2 == 0);
    TPaper& p = *d->paper;
    for (Integer n = 0; n < kMergedLevels; ++n) {
      p.makeMergedImage(n);
      const auto whole = snapshot(p, n);
      p.MergedImage(n)->fillAll(0x12345678);
      const TTC* m = p.MergedImage(n);
      for (Integer y = 0; y < m->Height(); y += 5)
        for (Integer x = 0; x < m->Width(); x += 7) {
          const sBox b{x, y, 7, 5};
          p.UpdateMergedImage(n, &b, nullptr, nullptr);
        }
      SCOPED_TRACE(testing::Message() << "seed " << seed << " level " << n);
      EXPECT_SAME_IMAGE(whole, snapshot(p, n));
      if (n != 0) continue;
      for (Integer y = 0; y < m->Height(); y += 3)
        for (Integer x = 0; x < m->Width(); x += 2)
          ASSERT_EQ(p.EyedropperPixel(x, y), whole.getColor(x, y)) << seed << ": " << x << "," << y;
    }
  }
}

TEST(MergedImages, TwoThreadsCompositingDifferentLevelsMatchTheSequentialResult) {
  auto d = randomDocument(9, false);
  TPaper& p = *d->paper;
  p.makeMergedImage();
  const auto l0 = snapshot(p, 0);
  const auto l1 = snapshot(p, 1);
  p.MergedImage(0)->fillAll(0);
  p.MergedImage(1)->fillAll(0);
  // The merge thread brings band buffers of its own.
  TMTC clip(p.MergedImage(1)->Width(), 64), set(p.MergedImage(1)->Width(), 64);
  clip.fillAll(kClearPixel);
  set.fillAll(kClearPixel);
  std::thread t([&] {
    for (int k = 0; k < 3; ++k) p.UpdateMergedImage(1, nullptr, &clip, &set);
  });
  for (int k = 0; k < 3; ++k) p.UpdateMergedImage(0, nullptr, nullptr, nullptr);
  t.join();
  EXPECT_SAME_IMAGE(l0, snapshot(p, 0));
  EXPECT_SAME_IMAGE(l1, snapshot(p, 1));
}

// ---- Bands on several threads ----

// The number of band threads for a scope (bands apart however small the box), the defaults put
// back after.
struct BandThreads {
  explicit BandThreads(Integer n) {
    TCompositeBands::setThreads(n);
    TCompositeBands::setMinPixels(0);
  }
  ~BandThreads() {
    TCompositeBands::setThreads(0);
    TCompositeBands::setMinPixels(-1);
  }
  BandThreads(const BandThreads&) = delete;
  BandThreads& operator=(const BandThreads&) = delete;
};

// A raster layer on top of the stack: cells of 16 x 16 left empty, one colour or noise with
// clear and opaque pixels among it (a cheap generator: this document is several bands high).
Integer noiseLayer(TPaper& p, TLayerMode mode, Byte opacity, bool clipped, bool visible,
                   uint32_t seed) {
  const sSize s = p.PaperSize();
  const Integer i = p.CreateLayer(p.getLayerCount(), s.x, s.y, mode, opacity, visible);
  CLayerData* ld = p.getLayer(i);
  uint32_t v = seed * 2654435761u + 1;
  auto next = [&v] {
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v;
  };
  for (Integer y = 0; y < s.y; ++y)
    for (Integer x = 0; x < s.x; ++x) {
      const uint32_t cell = static_cast<uint32_t>((x / 16) * 7 + (y / 16) * 3) + seed;
      if (cell % 4 == 0) continue;
      Cardinal c = cell % 4 == 1 ? 0x80336699u + seed : next();
      if (cell % 4 != 1 && c % 5 == 0) c &= 0x00FFFFFFu;
      if (cell % 4 != 1 && c % 7 == 0) c |= 0xFF000000u;
      ld->Image()->setPixel(x, y, c);
    }
  if (clipped) ld->ChangeUnderLyrClip(true);
  ld->updateMipmapCaches(false);
  return i;
}

// A document several bands high whose bands may run apart: every blend mode at random
// opacities, clipping groups (one with a dithered member), masks, a toned layer, hidden
// entries and a plain pass-through set.
std::unique_ptr<DocBuilder> bandDocument() {
  test::Rng r{40503u};
  auto d = std::make_unique<DocBuilder>(44, 3 * kMergeBandRows + 77);
  TPaper& p = *d->paper;
  auto op = [&] { return static_cast<Byte>(r() % 3 == 0 ? 255 : 60 + r() % 190); };
  uint32_t seed = 1;
  for (Integer m = 0; m < LM_PASSTHROUGH; ++m) {
    const Integer i =
        noiseLayer(p, static_cast<TLayerMode>(m), op(), m % 5 == 4, m % 11 != 10, seed++);
    if (m % 7 == 1) d->mask(i, static_cast<Byte>(r() & 0xFF));
  }
  d->open(LM_PASSTHROUGH);
  d->raster(LM_MUL, op());
  const Integer dithered = d->raster(LM_STD, op(), true);
  d->at(dithered)->setDitherEnable(true);
  d->at(dithered)->setDither(90);
  d->close();
  const Integer toned = noiseLayer(p, LM_OVLY, op(), false, true, seed++);
  auto pat = std::make_unique<CPat8>(5, 7, 2);
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 5; ++x) *pat->FPattern->at(x, y) = static_cast<Byte>(x * 47 + y * 9);
  pat->setEnable(true);
  pat->ofs = {1, 2};
  d->at(toned)->SetTone(std::move(pat));
  d->at(toned)->SetEffectTone(true);
  noiseLayer(p, LM_SCR, op(), true, true, seed++);
  return d;
}

// Every level composited whole, then a box from an odd row with buffers narrower and lower than
// the box and its bands (as the merge thread's own), over a level filled with a stray colour.
std::vector<std::unique_ptr<Snapshot>> bandComposites(TPaper& p, Integer threads) {
  const BandThreads scope(threads);
  std::vector<std::unique_ptr<Snapshot>> out;
  TMTC clip(17, 50), set(23, 45);
  clip.fillAll(kClearPixel);
  set.fillAll(kClearPixel);
  for (Integer n = 0; n < kMergedLevels; ++n) {
    p.MergedImage(n)->fillAll(0x12345678);
    p.makeMergedImage(n);
    out.push_back(std::make_unique<Snapshot>(p.MergedImage(n)));
    p.MergedImage(n)->fillAll(0x12345678);
    const sBox b{3, 17 >> n, 39 >> n, p.MergedImage(n)->Height() - (30 >> n)};
    p.UpdateMergedImage(n, &b, &clip, &set);
    out.push_back(std::make_unique<Snapshot>(p.MergedImage(n)));
  }
  return out;
}

// Many short rounds one after the other: each band of a round runs once, on the round's own
// context, however late a helper wakes (a late helper must take no band of a later round with
// an earlier round's context); a band's exception reaches the caller and the round's context
// is no longer touched once tryRun has returned.
TEST(MergedImages, BandHelpersRunEachBandOfARoundOnce) {
  TCompositeBands::setThreads(4);
  struct SRound {
    std::atomic<Integer> runs[8];
    Integer throwAt;
  };
  const auto job = [](void* ctx, Integer, Integer k) {
    auto& r = *static_cast<SRound*>(ctx);
    // Long enough for the helpers to take part in most rounds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
    r.runs[k].fetch_add(1);
    if (k == r.throwAt) throw std::runtime_error("band");
  };
  for (int i = 0; i < 1000; ++i) {
    auto round = std::make_unique<SRound>();
    const Integer count = 2 + i % 7;
    round->throwAt = i % 50 == 7 ? i % count : -1;
    for (auto& n : round->runs) n.store(0);
    bool threw = false;
    try {
      ASSERT_TRUE(TCompositeBands::tryRun(count, job, round.get()));
    } catch (const std::runtime_error&) {
      threw = true;
    }
    ASSERT_EQ(threw, round->throwAt >= 0) << i;
    for (Integer k = 0; k < count; ++k) {
      const Integer want = threw ? round->runs[k].load() : 1;
      ASSERT_EQ(round->runs[k].load(), want) << i << " band " << k;
      ASSERT_LE(want, 1) << i << " band " << k;
    }
    round.reset();  // a helper still touching it shows under the sanitizers
  }
  TCompositeBands::setThreads(0);
}

TEST(MergedImages, BandsOnSeveralThreadsCompositeTheBytesOfOneThread) {
  auto d = bandDocument();
  TPaper& p = *d->paper;
  ASSERT_TRUE(p.CompositeBandsRunApart());
  // 0: the layers; 1: the flow image standing in for an edited layer; 2: the flow image put
  // last (text typed as a selection). Each over the canvas colour (the blt family of puts) and
  // over a hidden canvas (the mix family).
  for (int kind = 0; kind < 3; ++kind) {
    if (kind == 1) {
      p.EventLayerActive(p.FlowImage(), 6, emLayerImage);
      TFlowImage& f = *p.FlowImage();
      for (Integer n = 0; n < kMergedLevels; ++n)
        for (Integer y = 0; y < f.getImage(n)->Height(); y += 3)
          for (Integer x = (y / 3) % 4; x < f.getImage(n)->Width(); x += 4)
            f.getImage(n)->seekPixel(x, y)->setWord(0x80306090u + Cardinal(x * y));
      p.setUseFlowImage(true);
    }
    if (kind == 2) p.setMergeFlowImageLast(true);
    for (const bool canvas : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " canvas " << canvas);
      p.switchVisCanvasColor(canvas, false, false, false);
      const auto one = bandComposites(p, 1);
      const auto four = bandComposites(p, 4);
      ASSERT_EQ(one.size(), four.size());
      for (std::size_t k = 0; k < one.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "composite " << k);
        EXPECT_SAME_IMAGE(*one[k], *four[k]);
      }
    }
  }
}

TEST(MergedImages, BandsRunApartOnlyWhereTheWalkWritesNothingButTheDestination) {
  DocBuilder plain(40, 40), withSet(40, 40), maskedPass(40, 40);
  plain.open(LM_PASSTHROUGH);
  plain.raster(LM_MUL);
  plain.close();
  EXPECT_TRUE(plain.paper->CompositeBandsRunApart());
  withSet.open(LM_STD);  // keeps its composite in its own entry
  withSet.raster(LM_MUL);
  withSet.close();
  EXPECT_FALSE(withSet.paper->CompositeBandsRunApart());
  maskedPass.mask(maskedPass.open(LM_PASSTHROUGH) + 1, 255);
  maskedPass.raster(LM_MUL);
  maskedPass.close();
  EXPECT_FALSE(maskedPass.paper->CompositeBandsRunApart());
  // A document that cannot run apart still composites alike with helpers allowed.
  auto d = randomDocument(5, false);
  ASSERT_FALSE(d->paper->CompositeBandsRunApart());
  const auto one = bandComposites(*d->paper, 1);
  const auto four = bandComposites(*d->paper, 4);
  for (std::size_t k = 0; k < one.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "composite " << k);
    EXPECT_SAME_IMAGE(*one[k], *four[k]);
  }
}

// ---- Older generation ----

// The document's preview: the merged image reduced; where the canvas colour is hidden the
// background (here the checkerboard) shows through the transparent paper; with the canvas
// colour shown the reduction stays as it is.
TEST(MergedImages, PreviewShowsTheBackgroundOnlyWhereTheCanvasColourIsHidden) {
  for (const bool canvasHidden : {true, false}) {
    auto paper = test::makePaper();
    paper->eventEditCreate("doc", paper->FlowImage(), 64, 48, 72, canvasHidden, true);
    if (canvasHidden) paper->switchVisCanvasColor(false, true, false, false);  // the checkerboard
    paper->makeMergedImage();
    TMTC reduced(16, 12);
    paper->MergedImage(2)->FilterSmallenHQ(&reduced);
    ASSERT_TRUE(paper->Preview()->Resize(16, 12));
    paper->makePreviewImage(nullptr);
    const TMTC& preview = *paper->Preview();
    std::map<Cardinal, Integer> colours;
    for (Integer y = 0; y < 12; ++y)
      for (Integer x = 0; x < 16; ++x) {
        if (canvasHidden) {
          EXPECT_EQ(reduced.seekPixel(x, y)->a, 0);  // the transparent paper
          ++colours[preview.getColor(x, y) & 0xFFFFFFu];
        } else {
          EXPECT_EQ(preview.getColor(x, y), reduced.getColor(x, y)) << x << "," << y;
        }
      }
    if (!canvasHidden) continue;
    ASSERT_TRUE(paper->isVisBGPattern());
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_GT(colours[0xC8C8C8u], 0);
    EXPECT_GT(colours[0xE0E0E0u], 0);
  }
}

TEST(MergedImagesOld, GroupLevelWeighsByTheLastVisibleLowerLevel) {
  auto build = [](Byte opB, Integer groupB, bool visA) {
    auto d = std::make_unique<DocBuilder>(40, 40);
    d->paper->SetLayerBindVersion(0x40000);
    d->raster(LM_STD, 128, false, visA);
    const Integer b = d->raster(LM_MUL, opB);
    d->at(b)->setGroupLevel(groupB);
    d->paper->makeMergedImage(0);
    return d;
  };
  auto grouped = build(255, 1, true);
  auto plain = build(128, 0, true);
  EXPECT_SAME_IMAGE(snapshot(*grouped->paper), snapshot(*plain->paper));
  grouped->paper->ungroupAllLayers();
  EXPECT_EQ(grouped->at(2)->Opacity(), 128);
  EXPECT_EQ(grouped->at(2)->getGroupLevel(), 0);
  EXPECT_EQ(grouped->at(1)->Opacity(), 128);
  grouped->paper->makeMergedImage(0);
  EXPECT_SAME_IMAGE(snapshot(*grouped->paper), snapshot(*plain->paper));

  // Level 1 without a visible level-0 layer before it does not show.
  auto orphan = build(255, 1, false);
  orphan->at(0)->setVisible(false);
  orphan->paper->makeMergedImage(0);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) ASSERT_EQ(orphan->paper->VRAM()->getColor(x, y), 0xFFFFFFFFu);
}

TEST(MergedImagesOld, GroupTableOfAHiddenLayerAnswers0ButKeepsItsOpacity) {
  DocBuilder d(16, 16);
  d.raster(LM_STD, 100);
  const Integer b = d.raster(LM_STD, 200, false, false);
  d.at(b)->setGroupLevel(1);
  tblLyrGrpAttr t;
  EXPECT_EQ(d.paper->updtGrpLyrTbl(1, t), 100);
  EXPECT_EQ(d.paper->updtGrpLyrTbl(b, t), 0);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[1].trans, 200);
  d.at(b)->setVisible(true);
  EXPECT_EQ(d.paper->updtGrpLyrTbl(b, t), mul255(200, 100));
}

TEST(MergedImagesOld, PassThroughSetWeighsItsMembersAndIgnoresItsMask) {
  auto build = [](bool inSet) {
    auto d = std::make_unique<DocBuilder>(40, 40);
    d->paper->SetLayerBindVersion(0x40000);
    if (inSet) {
      d->mask(d->open(LM_PASSTHROUGH, 128) + 1, 0);
      d->raster(LM_MUL);
      d->close();
    } else {
      d->raster(LM_MUL, 128);
    }
    d->paper->makeMergedImage(0);
    return d;
  };
  EXPECT_SAME_IMAGE(snapshot(*build(true)->paper), snapshot(*build(false)->paper));
}

}  // namespace
}  // namespace vg
