// Text layers moved and made raster, recorded, replayed and undone; the questions the window
// asks about text layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 64 x 48 document with a text layer whose 16 x 8 text image is opaque red at box (20, 10).
struct TextDoc {
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  // Holds no layer until the constructor stores the index CreateLayer answers, which is 1 because
  // the new document already has its raster layer at 0.
  Integer text = -1;
  TextDoc() {
    paper->eventEditCreate("x", paper->FlowImage(), 64, 48, 72, false, true);
    text = paper->CreateLayer(paper->getLayerCount(), 64, 48, LM_STD, 255, true);
    CLayerData* ld = paper->getLayer(text);
    ld->setLayerType(ltText);
    // The box and the position are set by hand and the layer gets no text list, so these tests
    // work from the stored images alone.
    ld->setTextBox({20, 10, 16, 8});
    ld->setTextDstPos({20, 10});
    auto images = std::make_unique<TMTCList>();
    // Each level halves the one before: 16 x 8, 8 x 4, 4 x 2, 2 x 1, then 1 x 1, where max keeps
    // the height from becoming 8 >> 4 = 0.
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      auto img = std::make_unique<TMTC>(std::max(16 >> k, 1), std::max(8 >> k, 1));
      img->PixelFill(0xFFFF0000u);
      images->push_back(std::move(img));
    }
    ld->replaceTextImages(std::move(images));
    paper->EventLayerActive(paper->FlowImage(), text, emLayerImage);
    // Cleared last, so that a test finds only the events of its own calls in the log.
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  bool undo() {
    Integer idx;
    TRect r;
    udUpdateType u;
    return paper->eventLayerUndo(paper->FlowImage(), idx, r, u);
  }
  bool redo() {
    Integer idx;
    TRect r;
    udUpdateType u;
    return paper->eventLayerRedo(paper->FlowImage(), idx, r, u);
  }
};

TEST(PaperTextLayer, MoveKeepsTheBoxSizeRecordedOrReplayed) {
  TextDoc live, replay;
  // Both documents are built before this move, since building one empties the log they share.
  ASSERT_TRUE(live.paper->eventTextMove(live.text, 5, 0, true));
  ASSERT_TRUE(replay.paper->eventTextMove(replay.text, 5, 0, false));
  for (TextDoc* d : {&live, &replay}) {
    EXPECT_EQ(d->at(d->text)->textBox(), (sBox{25, 10, 16, 8}));
    EXPECT_EQ(d->at(d->text)->textDstPos(), (TPoint{25, 10}));
  }
  // The rectangle holds edges, not a size: it joins the old box, x 20 to 36, with the new one, x
  // 25 to 41, so the place left is repainted too.
  EXPECT_EQ(live.paper->LastUpdateRect(), (sRect{20, 10, 41, 18}));
  // One entry after two moves shows that the replayed one wrote nothing.
  ASSERT_EQ(test::recorderLog().size(), 1u);
  EXPECT_EQ(test::recorderLog()[0], "moveText 1 5 0");
  ASSERT_TRUE(live.undo());
  EXPECT_EQ(live.at(live.text)->textBox(), (sBox{20, 10, 16, 8}));
  EXPECT_EQ(live.at(live.text)->textDstPos(), (TPoint{20, 10}));
  ASSERT_TRUE(live.redo());
  EXPECT_EQ(live.at(live.text)->textBox(), (sBox{25, 10, 16, 8}));
  // Not a text layer, or a place past the largest side: refused, unchanged.
  EXPECT_FALSE(live.paper->eventTextMove(0, 5, 0, true));
  EXPECT_FALSE(live.paper->eventTextMove(live.text, 0x7FFFFFFF, 0, false));
  EXPECT_EQ(live.at(live.text)->textBox(), (sBox{25, 10, 16, 8}));
}

TEST(PaperTextLayer, RasterisingReplacesTheLayerUndoably) {
  TextDoc d;
  // Kept to compare addresses: undo must put this very layer object back, not a rebuilt one.
  CLayerData* text = d.at(d.text);
  ASSERT_TRUE(d.paper->eventRasterizeText(d.text, true));
  CLayerData* raster = d.at(d.text);
  EXPECT_NE(raster, text);
  EXPECT_EQ(raster->LayerType(), ltRaster);
  EXPECT_EQ(raster->textList(), nullptr);
  sRect r;
  ASSERT_TRUE(d.paper->calcLayerRect(d.text, &r, false));
  // The text's box as edges, 20 + 16 and 10 + 8, not the 64 x 48 paper.
  EXPECT_EQ(r, (sRect{20, 10, 36, 18}));
  EXPECT_EQ(test::recorderLog().back(), "rasterizeText 1");
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(d.text), text);
  EXPECT_EQ(d.at(d.text)->LayerType(), ltText);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.at(d.text), raster);
  // A raster layer or a missing one is refused.
  EXPECT_FALSE(d.paper->eventRasterizeText(d.text, true));
  EXPECT_FALSE(d.paper->eventRasterizeText(9, true));
}

TEST(PaperTextLayer, TextLeftOfThePaperKeepsItsPixels) {
  TextDoc d;
  // Six of the sixteen columns now lie left of the paper's edge.
  d.at(d.text)->setTextBox({-6, 10, 16, 8});
  ASSERT_TRUE(d.paper->eventRasterizeText(d.text, false));
  const CLayerData* raster = d.at(d.text);
  const TPoint v = raster->ViewPos();
  EXPECT_GE(v.x, 6);
  // The view position turns paper coordinates into image ones: with v.x at 6, paper column -6 is
  // image column 0. A smaller v.x would put it outside the image.
  EXPECT_EQ(raster->Image()->getColor(-6 + v.x, 10 + v.y), 0xFFFF0000u);
}

TEST(PaperTextLayer, RasterCopyAndLowerTextQueries) {
  TextDoc d;
  std::unique_ptr<CLayerData> out;
  EXPECT_FALSE(d.paper->getText2RasterizeLayer(nullptr, out));
  EXPECT_FALSE(d.paper->getText2RasterizeLayer(d.at(0), out));
  // A refusal leaves the caller's pointer empty.
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(d.paper->getText2RasterizeLayer(d.at(d.text), out));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->LayerType(), ltRaster);
  // The active layer at 0 has nothing below; a layer above a text layer has.
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
  EXPECT_FALSE(d.paper->isLowerTextLayer());
  d.paper->EventLayerActive(d.paper->FlowImage(), d.text, emLayerImage);
  // The text layer itself is active here and the layer under it is raster, so its own type does
  // not count.
  EXPECT_FALSE(d.paper->isLowerTextLayer());
  const Integer top = d.paper->CreateLayer(d.paper->getLayerCount(), 64, 48, LM_STD, 255, true);
  d.paper->EventLayerActive(d.paper->FlowImage(), top, emLayerImage);
  // Also shows that the raster copy made above left the text layer in the document as text.
  EXPECT_TRUE(d.paper->isLowerTextLayer());
}

}  // namespace
}  // namespace vg
