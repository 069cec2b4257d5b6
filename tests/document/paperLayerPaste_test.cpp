// Pasting images as new layers and into layers: sizes, places, headers and what is recorded.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "layers/layerHeader.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document with one transparent layer, recording into the spy.
struct PasteDoc {
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  PasteDoc() {
    paper->eventEditCreate("p", paper->FlowImage(), 32, 32, 72, false, true);
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  const std::vector<std::string>& log() const { return test::recorderLog(); }
};

// An opaque w x h image whose pixel (x, y) is 0xFF000000 + 256 y + x.
std::unique_ptr<TMTC> clip(Integer w, Integer h) {
  auto t = std::make_unique<TMTC>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      t->seekPixel(x, y)->setWord(0xFF000000u + 256u * Cardinal(y) + Cardinal(x));
  return t;
}

TEST(PaperLayerPaste, ASmallImageMakesAPaperSizedLayerAboveTheActiveOne) {
  PasteDoc d;
  const auto img = clip(10, 6);
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), nullptr, "ignored", true));
  ASSERT_EQ(d.paper->getLayerCount(), 2);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  const CBlockVMTC* li = d.at(1)->Image();
  EXPECT_EQ(li->Width(), 32);
  EXPECT_EQ(li->Height(), 32);
  EXPECT_EQ(li->getColor(0, 0), 0xFF000000u);
  EXPECT_EQ(li->getColor(9, 5), 0xFF000509u);
  EXPECT_EQ(li->getColor(10, 5) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 10, 6}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"image 4 0 10x6 - -"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexPasteLayer);
  // The first generation appends on top and only makes it current.
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  ASSERT_TRUE(d.paper->eventPasteNewLayerA(d.flow(), img.get(), nullptr, "", true));
  EXPECT_EQ(d.paper->getLayerCount(), 3);
  EXPECT_EQ(d.paper->ActiveLayer(), 2);
  EXPECT_EQ(d.log().back(), "image 1 0 10x6 - -");
}

TEST(PaperLayerPaste, HeadersSizeAndDescribeTheLayer) {
  PasteDoc d;
  const auto img = clip(20, 20);
  SZlyHeader h = makeDefaultZlyHeader({20, 20});
  h.viewPos = TPoint{5, 3};
  h.trans = 90;
  h.mode = 255;
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), &h, "Ink", true));
  CLayerData* ld = d.at(1);
  EXPECT_EQ(ld->Image()->Width(), 37);  // no extended size: widened by the view position
  EXPECT_EQ(ld->Image()->Height(), 35);
  EXPECT_EQ(ld->ViewPos(), (TPoint{5, 3}));
  EXPECT_EQ(ld->Opacity(), 90);
  EXPECT_EQ(ld->mode(), LM_PASSTHROUGH);
  EXPECT_EQ(ld->Caption(), "Ink");
  EXPECT_EQ(d.log().back(), "image 4 0 20x20 hdr Ink");
  // Extended size: the larger of the image size and the view position plus the paper.
  h.flags = kZlyVisible | kZlyExtendedSize;
  h.imgSize = sSize{50, 10};
  h.viewPos = TPoint{2, 8};
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), &h, "", false));
  EXPECT_EQ(d.at(2)->Image()->Width(), 50);
  EXPECT_EQ(d.at(2)->Image()->Height(), 40);
}

TEST(PaperLayerPaste, SizesPastTheLimitAreRefusedUnchanged) {
  PasteDoc d;
  const auto img = clip(4, 4);
  SZlyHeader far = makeDefaultZlyHeader({4, 4});
  far.viewPos = TPoint{INT_MAX, 0};
  SZlyHeader big = makeDefaultZlyHeader({4, 4});
  big.flags = kZlyExtendedSize;
  big.imgSize = sSize{40000, 4};
  SZlyHeader before = makeDefaultZlyHeader({4, 4});
  before.viewPos = TPoint{-100, 0};
  for (const SZlyHeader* h : {&far, &big, &before}) {
    EXPECT_FALSE(d.paper->eventPasteNewLayer(d.flow(), img.get(), h, "x", true));
    EXPECT_FALSE(d.paper->eventPasteNewLayerA(d.flow(), img.get(), h, "x", true));
  }
  EXPECT_FALSE(d.paper->eventPasteNewLayer(d.flow(), nullptr, nullptr, "", true));
  EXPECT_EQ(d.paper->getLayerCount(), 1);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerPaste, IntoALayerClipsAndNeverGrows) {
  PasteDoc d;
  d.paper->CreateLayer(1, 8, 8, LM_STD, 255, true);
  const auto img = clip(12, 5);
  ASSERT_TRUE(d.paper->eventLayerPaste(d.flow(), 1, img.get(), nullptr, "", true));
  EXPECT_EQ(d.at(1)->Image()->Width(), 8);
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 4), 0xFF000407u);
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 5) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 8, 5}));
  EXPECT_EQ(d.log().back(), "image 3 1 12x5 - -");
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnImagePaste);
  Integer idx = 0;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 4) >> 24, 0u);
  SZlyHeader h = makeDefaultZlyHeader({12, 5});
  ASSERT_TRUE(d.paper->eventLayerPasteA(d.flow(), 1, img.get(), &h, "Cel", true));
  EXPECT_EQ(d.at(1)->Caption(), "Cel");
  EXPECT_EQ(d.log().back(), "image 0 1 12x5 hdr Cel");
  EXPECT_FALSE(d.paper->eventLayerPaste(d.flow(), 2, img.get(), nullptr, "", true));
  EXPECT_FALSE(d.paper->eventLayerPaste(d.flow(), -1, img.get(), nullptr, "", true));
}

TEST(PaperLayerPaste, ReplayGivesTheRecordedLayers) {
  const auto img = clip(40, 9);
  SZlyHeader h = makeDefaultZlyHeader({40, 9});
  h.viewPos = TPoint{3, 0};
  PasteDoc a, b;
  for (PasteDoc* d : {&a, &b}) {
    const bool u = d == &a;
    ASSERT_TRUE(d->paper->eventPasteNewLayer(d->flow(), img.get(), &h, "n", u));
    ASSERT_TRUE(d->paper->eventLayerPaste(d->flow(), 0, img.get(), nullptr, "", u));
    ASSERT_TRUE(d->paper->eventPasteNewLayerA(d->flow(), img.get(), nullptr, "", u));
  }
  ASSERT_EQ(a.paper->getLayerCount(), b.paper->getLayerCount());
  for (Integer i = 0; i < a.paper->getLayerCount(); ++i) {
    EXPECT_SAME_IMAGE(*test::flatten(*a.at(i)->Image()), *test::flatten(*b.at(i)->Image()));
    EXPECT_EQ(a.at(i)->ViewPos(), b.at(i)->ViewPos());
    EXPECT_EQ(a.at(i)->Caption(), b.at(i)->Caption());
  }
  EXPECT_EQ(a.paper->ActiveLayer(), b.paper->ActiveLayer());
}

}  // namespace
}  // namespace vg
