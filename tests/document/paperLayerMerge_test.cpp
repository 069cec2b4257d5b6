// Merging layers as document commands: merge visible in three generations (the current one
// against the merged image, the older two against plain references of their steps), bind all
// and merge down, what each refuses and records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace {

using test::DocBuilder;
using test::StackDoc;

TEST(PaperLayerMerge, AllHiddenButOneLeavesOneLayerAtZeroAndTheHiddenAbove) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.add(2, "b", 8, 8);
  d.at(0)->setVisible(false);
  d.at(2)->setVisible(false);
  d.paper->makeMergedImage();
  ASSERT_TRUE(d.paper->eventAllVisibleLayerMerge(d.paper->FlowImage(), false, 0xC0000, true));
  EXPECT_EQ(d.shape(), "a L0 b");
  EXPECT_FALSE(d.at(1)->Visible());
  EXPECT_FALSE(d.at(2)->Visible());
  EXPECT_EQ(d.at(0)->GetMaskedColor(4, 4), 0xFF102031u);
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"globalData2 13 0 0 786432 0"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexBindAllLayers);
}

TEST(PaperLayerMerge, WithoutTheCanvasColourTheLayerHoldsNoneAndTheViewGetsItBack) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.paper->changePaperColor(0x00336699);
  ASSERT_TRUE(d.paper->isVisCanvasColor());
  d.paper->makeMergedImage();
  const Cardinal shown = d.paper->MergedImage(0)->getColor(20, 20);
  ASSERT_TRUE(d.paper->eventAllVisibleLayerMerge(d.paper->FlowImage(), false, 0xC0000, false));
  EXPECT_EQ(d.at(0)->GetMaskedColor(20, 20) >> 24, 0u);
  EXPECT_EQ(d.at(0)->GetMaskedColor(4, 4), 0xFF102031u);
  EXPECT_TRUE(d.paper->isVisCanvasColor());
  EXPECT_EQ(d.paper->MergedImage(0)->getColor(20, 20), shown);
}

TEST(PaperLayerMerge, AHiddenSetsMembersStay) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  const Integer e = d.set(2, "S", LM_STD);
  d.add(3, "m", 8, 8);
  d.at(e + 1)->setVisible(false);  // the end entry, and with it the begin entry
  ASSERT_FALSE(d.at(2)->Visible());
  d.paper->makeMergedImage();
  ASSERT_TRUE(d.paper->eventAllVisibleLayerMerge(d.paper->FlowImage(), true, 0xC0000, false));
  EXPECT_EQ(d.shape(), "L0 < m >S");
  EXPECT_TRUE(d.pairsHold());
}

TEST(PaperLayerMerge, BindAllRefusesAHiddenBottomAndBottomModesThatDoNotFit) {
  StackDoc d;
  d.add(1, "a");
  Integer top = 0;
  EXPECT_TRUE(d.paper->canBindLayerAll(top, 1, 0));
  EXPECT_EQ(top, 0);
  d.at(0)->setVisible(false);
  EXPECT_FALSE(d.paper->canBindLayerAll(top, 1, 0));
  EXPECT_EQ(top, 1);
  EXPECT_FALSE(d.paper->eventBindLayerAll(d.paper->FlowImage(), 1, 0, true));
  d.at(0)->setVisible(true);
  d.lm()->SetLayerMode(0, LM_ADD);
  EXPECT_FALSE(d.paper->canBindLayerAll(top, 0, 0));
  EXPECT_FALSE(d.paper->canBindLayerAll(top, 0, 1));
  EXPECT_TRUE(d.paper->canBindLayerAll(top, 1, 1));
  d.lm()->SetLayerMode(0, LM_SCR);
  EXPECT_TRUE(d.paper->canBindLayerAll(top, 0, 0));
  EXPECT_FALSE(d.paper->canBindLayerAll(top, 0, 1));
  d.lm()->SetLayerMode(0, LM_STD);
  EXPECT_TRUE(d.paper->canBindLayerAll(top, 0, 1));
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerMerge, BindAllMergesTheVisibleLayersIntoTheBottom) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.add(2, "hidden", 8, 8);
  d.at(2)->setVisible(false);
  d.add(3, "b", 10, 10);
  const CLayerData* hidden = d.at(2);
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
  ASSERT_TRUE(d.paper->eventBindLayerAll(d.paper->FlowImage(), 0, 0, true));
  EXPECT_EQ(d.shape(), "L0 hidden");
  EXPECT_EQ(d.at(1), hidden);
  EXPECT_EQ(d.at(0)->GetMaskedColor(4, 4), 0xFF102031u);
  EXPECT_EQ(d.at(0)->GetMaskedColor(10, 10), 0xFF102033u);
  EXPECT_EQ(d.at(0)->GetMaskedColor(20, 20) >> 24, 0xFFu);  // tp 0 makes it opaque
  EXPECT_EQ(d.log(), (std::vector<std::string>{"globalData2 10 0 0 0 0"}));
}

TEST(PaperLayerMerge, MergeDownRefusals) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.add(2, "b", 6, 6);
  EXPECT_FALSE(d.paper->CanLayerCombLower(0));
  d.at(1)->setLocked(true);
  EXPECT_FALSE(d.paper->CanLayerCombLower(2));
  EXPECT_FALSE(d.paper->CanLayerCombLower(1));
  d.at(1)->setLocked(false);
  EXPECT_TRUE(d.paper->CanLayerCombLower(2));
  d.set(3, "S");
  EXPECT_FALSE(d.paper->CanLayerCombLower(3));
  EXPECT_FALSE(d.paper->CanLayerCombLower(4));
  d.at(2)->setGroupLevel(2);
  EXPECT_FALSE(d.paper->CanLayerCombLower(2));  // two levels apart
  d.at(2)->setGroupLevel(1);
  EXPECT_TRUE(d.paper->CanLayerCombLower(2));
  EXPECT_FALSE(d.paper->eventLayerBindBelowEx(d.paper->FlowImage(), 0, 0xC0000, true));
  EXPECT_FALSE(d.paper->EventLayerCombLower(d.paper->FlowImage(), 4, true));
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerMerge, MergeDownGenerationsRecordTheirCodes) {
  StackDoc d;
  for (Integer i = 1; i < 5; ++i) d.add(i, "l" + std::to_string(i), 2 * i, 2 * i);
  TFlowImage* f = d.paper->FlowImage();
  ASSERT_TRUE(d.paper->eventLayerBindBelowEx(f, 4, 0xC0000, true));
  EXPECT_EQ(d.count(), 4);
  EXPECT_EQ(d.at(3)->GetMaskedColor(8, 8), 0xFF102034u);
  EXPECT_EQ(d.at(3)->GetMaskedColor(6, 6), 0xFF102033u);
  EXPECT_EQ(d.paper->ActiveLayer(), 3);
  ASSERT_TRUE(d.paper->eventLayerBindBelow(f, 3, 1, true));
  ASSERT_TRUE(d.paper->EventLayerCombLower(f, 2, true));
  EXPECT_EQ(d.count(), 2);
  EXPECT_EQ(d.at(1)->GetMaskedColor(8, 8), 0xFF102034u);
  EXPECT_EQ(d.at(1)->GetMaskedColor(2, 2) >> 24, 0xFFu);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layercmdex 4 3 786432 0 85",
                                               "layercmdex 3 2 1 0 10", "layercmd 2 1 5"}));
  EXPECT_EQ(d.undoCount(), 3);
}

// The preview of a merged-down layer: its rows as the layer's preview drawn again gives them,
// for a new layer the paper's size and one larger (a layer moved past the paper's edge), at
// both opacities of the upper layer.
TEST(PaperLayerMerge, MergeDownLeavesTheNewLayersPreviewDrawn) {
  const auto rows = [](const TMTC& pv) {
    std::vector<Cardinal> r;
    for (Integer y = 0; y < pv.Height(); ++y) {
      const Cardinal* w = rowWords(&pv, 0, y);
      r.insert(r.end(), w, w + pv.Width());
    }
    return r;
  };
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    DocBuilder b(96, 80, false, 21 + unsigned(kind));
    b.raster(LM_STD, 200);
    b.raster(LM_STD, kind % 2 == 0 ? 255 : 140);
    if (kind >= 2) b.at(2)->setViewPos({-40, 30});
    TPaper& p = *b.paper;
    ASSERT_TRUE(p.eventLayerBindBelowEx(p.FlowImage(), 2, 0xC0000, true));
    CLayerData& merged = *p.getLayer(1);
    ASSERT_TRUE(merged.Preview() != nullptr && merged.Preview()->isEnable());
    const std::vector<Cardinal> got = rows(*merged.Preview());
    merged.updatePreview();
    EXPECT_TRUE(got == rows(*merged.Preview()));
  }
}

// The paper's part of ld opaque, its 2 x 2 groups alternating two greys: level 1 holds two
// colours, level 2 one.
void paintAlternatingGreys(CLayerData& ld, sSize paper) {
  const TPoint v = ld.ViewPos();
  for (Integer y = 0; y < paper.y; ++y)
    for (Integer x = 0; x < paper.x; ++x)
      ld.Image()->setPixel(x + v.x, y + v.y,
                           ((x / 2 + y / 2) % 2) == 0 ? 0xFF000000u : 0xFF020202u);
  ld.updateMipmapCaches(true);
}

// The levels of a merged-down layer, made block by block as it is drawn (and passed over by the
// band walk where all were made so), are those a rebuild of its levels from level 0 makes, and
// so are the blocks that hold memory: over papers of whole and part blocks, for a new layer the
// paper's size and one larger, and for an opaque upper layer whose 2 x 2 groups alternate two
// greys (level 1 two-coloured, level 2 of one colour: the levels below it are the band's).
TEST(PaperLayerMerge, MergeDownLevelsAreThoseARebuildMakes) {
  const auto levels = [](const CLayerData& ld) {
    std::vector<Cardinal> px;
    for (Integer k = 1; k < kLayerMipmapLevels; ++k) {
      const CBlockVMTC* lv = ld.Images(k);
      for (Integer y = 0; y < lv->Height(); ++y)
        for (Integer x = 0; x < lv->Width(); ++x) px.push_back(lv->getColor(x, y));
      for (Integer i = 0; i < lv->getBlockCount(); ++i)
        px.push_back(lv->getBlockBase()[i].commit ? 1u : 0u);
    }
    return px;
  };
  const sSize kPapers[] = {{100, 70}, {64, 64}, {128, 96}};
  for (const sSize& paper : kPapers)
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(std::to_string(paper.x) + " kind " + std::to_string(kind));
      DocBuilder b(paper.x, paper.y, false, 31 + unsigned(kind));
      b.raster(LM_STD, 230);
      b.raster(LM_STD, kind == 2 ? 255 : 200);
      if (kind == 1) b.at(2)->setViewPos({-40, 30});
      if (kind == 2) paintAlternatingGreys(*b.at(2), paper);
      TPaper& p = *b.paper;
      ASSERT_TRUE(p.eventLayerBindBelowEx(p.FlowImage(), 2, 0xC0000, false));
      CLayerData& merged = *p.getLayer(1);
      const std::vector<Cardinal> got = levels(merged);
      merged.updateMipmapCaches(true);
      EXPECT_TRUE(got == levels(merged));
    }
}

TEST(PaperLayerMerge, AFailedBindWritesNoEventAndChangesNothing) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.add(2, "b", 6, 6);
  const auto before = d.objects();
  d.paper->setBindFaultOnce(true);
  EXPECT_FALSE(d.paper->EventLayerCombLower(d.paper->FlowImage(), 2, true));
  EXPECT_EQ(d.objects(), before);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperLayerMerge, AtTheFirstPaintLevelMergeDownIsUnrecorded) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  d.paper->setPaintLevel(PAINT_LEVEL_kX1);
  EXPECT_TRUE(d.paper->CanLayerCombLower(1));
  ASSERT_TRUE(d.paper->EventLayerCombLower(d.paper->FlowImage(), 1, true));
  EXPECT_EQ(d.count(), 1);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

// ---- The generations on random documents ----

// A document of pass-through and normal sets, clipping groups and masks, 64 x 64.
std::unique_ptr<TPaper> randomDoc(unsigned seed) {
  DocBuilder b(64, 64, false, seed);
  b.raster(LM_STD);
  b.raster(LM_MUL, 200);
  b.raster(LM_SCR, 255, true);
  b.open(LM_PASSTHROUGH, 180);
  b.raster(LM_STD, 220);
  b.raster(LM_ADD, 255, true);
  b.open(LM_STD, 150);
  b.raster(LM_OVLY);
  b.close();
  b.raster(LM_STD, 90);
  b.close();
  b.raster(LM_STD, 255, false, false);
  const Integer m = b.raster(LM_STD, 240);
  b.mask(m, 0);
  return std::move(b.paper);
}

// The current generation is the merged image, copied.
TEST(PaperLayerMerge, CurrentGenerationIsMergedLevelZero) {
  for (unsigned seed : {3u, 8u, 21u}) {
    SCOPED_TRACE(seed);
    std::unique_ptr<TPaper> p = randomDoc(seed);
    p->makeMergedImage();
    const TTC& level0 = *p->MergedImage(0);
    std::vector<Cardinal> want;
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) want.push_back(level0.getColor(x, y));
    ASSERT_TRUE(p->eventAllVisibleLayerMerge(p->FlowImage(), true, 0xC0000, false));
    const CLayerData* ld = p->getLayer(0);
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x)
        ASSERT_EQ(ld->Image()->getColor(x + ld->ViewPos().x, y + ld->ViewPos().y),
                  want[std::size_t(y * 64 + x)] | 0xFF000000u)
            << x << "," << y;
  }
}

// The older generations' steps written plainly: the stack walked recursively, each set's
// members into a copy of the target (second generation) or with the set's weight (first).
struct PlainMerge {
  CLayerMngr& lm;
  Cardinal ver;
  bool weights;
  static Cardinal product(Cardinal a, Cardinal b) { return (a * b * 32897u) >> 23; }
  void blend(CLayerData& t, CLayerData* s, Cardinal f) {
    const Byte was = s->Opacity();
    if (weights) s->setOpacity(Byte(product(was, f)));
    TPoint at{0, 0};
    sBox box{s->ViewPos().x, s->ViewPos().y, lm.PaperSize().x, lm.PaperSize().y};
    t.mixWithEx(s, &at, &box, ver);
    s->setOpacity(was);
  }
  // Entries from..to (exclusive) into t; answers false on a failed merge.
  void run(CLayerData& t, Integer from, Integer to, Cardinal f) {
    for (Integer i = from; i < to;) {
      CLayerData* ld = lm.getLayer(i);
      const Integer c = lm.countClipMember(i);
      const bool begin = ld->LayerType() == ltSetBegin;
      const Integer e = begin ? lm.pairIndex(i) : i;
      if (ld->Visible() && ld->Opacity() != 0) {
        if (c > 0 && !begin) {
          auto g = lm.getBindClippingGroupLayer(i, ver);
          blend(t, g.get(), f);
        } else if (ld->LayerType() == ltRaster) {
          blend(t, ld, f);
        } else if (begin && ld->mode() != LM_PASSTHROUGH) {
          auto s = c > 0 ? lm.getBindClippingGroupLayer(e, ver) : lm.getMergedLayerSet(e, ver);
          blend(t, s.get(), f);
        } else if (begin && weights) {
          run(t, i + 1, e, product(f, ld->Opacity()));
        } else if (begin) {
          CLayerData content(0, false);
          content.createLayer(&t);
          run(content, i + 1, e, f);
          content.setMode(LM_PASSTHROUGH);
          content.setOpacity(lm.getLayer(e)->Opacity());
          TPoint at{0, 0};
          sBox box{0, 0, content.Image()->Width(), content.Image()->Height()};
          t.mixWithEx(&content, &at, &box, ver);
        }
      }
      i = e + c + 1;
    }
  }
};

TEST(PaperLayerMerge, OlderGenerationsFollowTheirSteps) {
  for (Integer version : {0x40000, 0x80000}) {
    for (unsigned seed : {5u, 13u}) {
      SCOPED_TRACE(std::to_string(version) + " seed " + std::to_string(seed));
      std::unique_ptr<TPaper> p = randomDoc(seed);
      CLayerMngr& lm = *p->__getLayerMngr();
      CLayerData want(0, false);
      ASSERT_TRUE(want.createLayer(64, 64, 64, LM_STD, ltRaster));
      want.Image()->fillImageAll((p->CanvasColor() & 0xFFFFFFu) | 0xFF000000u);
      PlainMerge{lm, Cardinal(version), version <= 0x40000}.run(want, 0, lm.getLayerCount(), 255);
      ASSERT_TRUE(p->eventAllVisibleLayerMerge(p->FlowImage(), true, version, false));
      const CLayerData* ld = p->getLayer(0);
      for (Integer y = 0; y < 64; ++y)
        for (Integer x = 0; x < 64; ++x)
          ASSERT_EQ(ld->Image()->getColor(x, y), want.Image()->getColor(x, y)) << x << "," << y;
    }
  }
}

// A stack of raster layers alone (no sets, no clipping) is drawn a chunk of a band of block
// rows at a time with each band's levels: the same blocks on every level as the plain steps
// followed by the whole compaction and levels, over a paper of several bands and a part band
// and one wider than a chunk, with hidden, masked and transparent-opacity layers among them,
// over the canvas colour and over the clear paper.
TEST(PaperLayerMerge, SecondGenerationOfPlainLayersBuildsTheSameLevels) {
  const sSize kPapers[] = {{100, 70}, {CLayerData::kDrawChunkWidth + 76, 40}};
  for (const sSize& paper : kPapers)
    for (bool canvas : {true, false}) {
      SCOPED_TRACE(std::to_string(paper.x) + (canvas ? " canvas" : " clear"));
      DocBuilder b(paper.x, paper.y, false, 4);
      b.raster(LM_MUL, 200);
      b.raster(LM_STD, 255, false, false);
      const Integer m = b.raster(LM_STD, 240);
      b.mask(m, 30);
      b.raster(LM_SCR, 0);
      b.raster(LM_OVLY, 170);
      b.at(5)->setViewPos({-20, 9});
      std::unique_ptr<TPaper> p = std::move(b.paper);
      CLayerMngr& lm = *p->__getLayerMngr();
      CLayerData want(0, false);
      ASSERT_TRUE(want.createLayer(paper.x, paper.y, 64, LM_STD, ltRaster));
      want.Image()->fillImageAll((p->CanvasColor() & 0xFFFFFFu) | (canvas ? 0xFF000000u : 0u));
      PlainMerge{lm, 0x80000, false}.run(want, 0, lm.getLayerCount(), 255);
      want.Image()->shrinkMemory(false);
      want.updateMipmapCaches(true);
      ASSERT_TRUE(p->eventAllVisibleLayerMerge(p->FlowImage(), canvas, 0x80000, false));
      EXPECT_TRUE(test::sameLevels(*p->getLayer(0), want));
    }
}

// Every image and alpha level of the flow image, row by row.
std::vector<std::vector<Cardinal>> mergeFlowRows(const TFlowImage& f) {
  std::vector<std::vector<Cardinal>> rows;
  for (Integer n = 0; n < kFlowLevels; ++n) {
    const TMTC* img = f.getImage(n);
    for (Integer y = 0; y < img->Height(); ++y) {
      const auto* p = reinterpret_cast<const Cardinal*>(img->seek(0, y));
      rows.emplace_back(p, p + img->Width());
    }
    const TChannel* a = f.getMask(n);
    for (Integer y = 0; y < a->Height(); ++y) {
      const auto* p = static_cast<const Byte*>(a->seek(0, y));
      rows.emplace_back(p, p + a->Width());
    }
  }
  return rows;
}

// The merges load their new layer into the flow image band by band as it is made: the flow
// image after each holds what a forced binding of the new layer copies, on every level, over
// papers of whole and part block rows, for merge visible (current generation with the canvas
// as shown and toggled; second generation over plain layers and over sets and clipping) and
// merge down (a new layer the flow image takes, one larger than it, and an opaque upper layer
// whose 2 x 2 groups alternate two greys: level 2 of one colour, the levels below the band's).
TEST(PaperLayerMerge, TheFlowImageHoldsTheMergedLayerAsAForcedBindingLoadsIt) {
  const sSize kPapers[] = {{100, 70}, {64, 64}, {128, 96}};
  for (const sSize& paper : kPapers)
    for (int kind = 0; kind < 7; ++kind) {
      SCOPED_TRACE(std::to_string(paper.y) + " kind " + std::to_string(kind));
      DocBuilder b(paper.x, paper.y, false, 9 + unsigned(kind));
      b.raster(LM_STD, 200);
      b.raster(LM_STD);
      if (kind == 3) {
        b.open(LM_PASSTHROUGH, 180);
        b.raster(LM_MUL, 220);
        b.raster(LM_SCR, 255, true);
        b.close();
      } else {
        b.raster(LM_STD, 240);
      }
      if (kind == 5) b.at(2)->setViewPos({-40, 30});
      if (kind == 6) paintAlternatingGreys(*b.at(2), paper);
      TPaper& p = *b.paper;
      p.EventLayerActive(p.FlowImage(), 1, emLayerImage);
      p.makeMergedImage();
      switch (kind) {
        case 0:
        case 1:
          ASSERT_TRUE(p.eventAllVisibleLayerMerge(p.FlowImage(), kind == 0, 0xC0000, false));
          break;
        case 2:
        case 3:
          ASSERT_TRUE(p.eventAllVisibleLayerMerge(p.FlowImage(), true, 0x80000, true));
          break;
        default:
          ASSERT_TRUE(p.eventLayerBindBelowEx(p.FlowImage(), 2, 0xC0000, true));
      }
      const Integer act = p.ActiveLayer();
      ASSERT_EQ(p.FlowImage()->LayerIndex(), act);
      const auto got = mergeFlowRows(*p.FlowImage());
      ASSERT_TRUE(p.SetFlow(p.FlowImage(), act, true));
      EXPECT_TRUE(got == mergeFlowRows(*p.FlowImage()));
    }
}

}  // namespace
}  // namespace vg
