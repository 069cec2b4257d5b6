// The layer-properties command: in place or by a new layer, what its undo keeps, and its replay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/patObj.h"
#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document with an enlarged layer 1 (40 x 36, paper at image (4, 2)).
struct PropDoc {
  // Members are built in order and destroyed in reverse, so the spy is in place before the paper
  // exists and goes only after it.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  PropDoc() {
    paper->eventEditCreate("p", paper->FlowImage(), 32, 32, 72, false, true);
    paper->CreateLayer(1, 40, 36, LM_STD, 255, true);
    at(1)->setViewPos({4, 2});
    at(1)->setCaption("old");
    // Both layers get the same two pixels in image coordinates, but they lie at different paper
    // places: image (4, 2) is paper (4, 2) on layer 0 and paper (0, 0) on layer 1.
    for (Integer i = 0; i < 2; ++i) {
      at(i)->Image()->setPixel(4, 2, 0xFF112233u);
      at(i)->Image()->setPixel(20, 20, 0x80445566u);
      at(i)->updateMipmapCaches(false);
    }
    // Cleared last, so that a test sees only what its own commands record.
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // The record as the dialog fills it from the layer.
  TLayerOptionValue options(Integer i) const {
    // Only the fields below are filled from the layer. The others keep their defaults, so a test
    // that passes the bit of another field has to set that field first.
    TLayerOptionValue o;
    o.X = static_cast<SmallInt>(at(i)->ViewPos().x);
    o.Y = static_cast<SmallInt>(at(i)->ViewPos().y);
    o.Name = at(i)->Caption();
    o.LayerMode = at(i)->mode();
    o.Opaque = at(i)->Opacity();
    return o;
  }
  bool undo() {
    Integer idx = 0;
    TRect r;
    udUpdateType ut;
    return paper->eventLayerUndo(flow(), idx, r, ut);
  }
  bool redo() {
    Integer idx = 0;
    TRect r;
    udUpdateType ut;
    return paper->eventLayerRedo(flow(), idx, r, ut);
  }
};

TEST(PaperLayerProperty, ACaptionAloneKeepsTheLayerAndUndoesByValue) {
  PropDoc d;
  CLayerData* object = d.at(1);
  TLayerOptionValue o = d.options(1);
  o.Name = "a much longer caption";
  o.LayerType = ltText;  // informative only
  ASSERT_TRUE(d.paper->eventLayerProperty(1, &o, 0x001, true));
  EXPECT_EQ(d.at(1), object);
  EXPECT_EQ(d.at(1)->Caption(), "a much longer caption");
  EXPECT_EQ(d.at(1)->LayerType(), ltRaster);
  // The repaint area is that of the layer's pixels on the paper, not of its whole image: image (4,
  // 2) and (20, 20) less the view position (4, 2) give (0, 0) and (16, 18), with right and bottom
  // exclusive.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 17, 19}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnValueLayerProperties);
  EXPECT_EQ(test::recorderLog(),
            (std::vector<std::string>{"layerProperties 1 1 a much longer caption"}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(1)->Caption(), "old");
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.at(1)->Caption(), "a much longer caption");
}

TEST(PaperLayerProperty, AMoveKeepingThePaperCoveredUndoesPositionAndAttributes) {
  PropDoc d;
  CLayerData* object = d.at(1);
  TLayerOptionValue o = d.options(1);
  // From (1, 0) the paper needs image columns 1 to 32 and rows 0 to 31, which a 40 x 36 image has,
  // so the same layer object can stay.
  o.X = 1;
  o.Y = 0;
  o.Opaque = 77;
  const auto before = test::flatten(*d.at(1)->Image());
  ASSERT_TRUE(d.paper->eventLayerProperty(1, &o, 0x020 | 0x004, true));
  EXPECT_EQ(d.at(1), object);
  EXPECT_EQ(d.at(1)->ViewPos(), (TPoint{1, 0}));
  EXPECT_EQ(d.at(1)->Opacity(), 77);
  // One undo step takes back both the position and the opacity.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(1)->ViewPos(), (TPoint{4, 2}));
  EXPECT_EQ(d.at(1)->Opacity(), 255);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.at(1)->ViewPos(), (TPoint{1, 0}));
  EXPECT_EQ(d.at(1)->Opacity(), 77);
  EXPECT_SAME_IMAGE(*before, *test::flatten(*d.at(1)->Image()));
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  ASSERT_TRUE(d.paper->EventLayerDelete(d.flow(), 1, true));
  EXPECT_EQ(d.paper->getLayerCount(), 1);
}

TEST(PaperLayerProperty, GrowthAndCropMakeANewLayer) {
  PropDoc d;
  CLayerData* object = d.at(0);
  TLayerOptionValue o = d.options(0);
  o.X = -3;  // the paper-sized layer moves right by 3: it grows
  ASSERT_TRUE(d.paper->eventLayerProperty(0, &o, 0x020, true));
  EXPECT_NE(d.at(0), object);
  // The pixel of paper (4, 2) is at paper (7, 2) now (the grown layer is fitted to the paper).
  const TPoint v = d.at(0)->ViewPos();
  // A paper position plus the view position gives the image position, so the check holds whatever
  // size and offset the new layer was given.
  EXPECT_EQ(d.at(0)->Image()->getColor(7 + v.x, 2 + v.y), 0xFF112233u);
  EXPECT_EQ(d.at(0)->Image()->getColor(4 + v.x, 2 + v.y) >> 24, 0u);
  // A replaced layer is recorded under another command than the change by value of a caption.
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexProperties);

  // Crop wins over the position: the enlarged layer becomes the paper's window at the offset.
  TLayerOptionValue c = d.options(1);
  // The window from (5, 2) ends at column 37 and row 34, inside the 40 x 36 image. A plain move
  // would leave the view position at (5, 2), while the crop ends at (0, 0).
  c.X = 5;
  c.Y = 2;
  ASSERT_TRUE(d.paper->eventLayerProperty(1, &c, 0x040 | 0x020, true));
  EXPECT_EQ(d.at(1)->Image()->Width(), 32);
  EXPECT_EQ(d.at(1)->Image()->Height(), 32);
  EXPECT_EQ(d.at(1)->ViewPos(), (TPoint{0, 0}));
}

TEST(PaperLayerProperty, RefusedGrowthChangesNothing) {
  PropDoc d;
  TLayerOptionValue o = d.options(0);
  // Growing a 32 pixel side by 32767 would need 32799 pixels.
  o.X = -32767;
  // The opacity is valid by itself, so this shows that a refused move also holds back the other
  // flagged changes.
  o.Opaque = 1;
  const auto before = test::flatten(*d.at(0)->Image());
  EXPECT_FALSE(d.paper->eventLayerProperty(0, &o, 0x020 | 0x004, true));
  EXPECT_EQ(d.at(0)->Opacity(), 255);
  EXPECT_SAME_IMAGE(*before, *test::flatten(*d.at(0)->Image()));
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_FALSE(d.paper->eventLayerProperty(5, &o, 0x004, true));
}

TEST(PaperLayerProperty, TheLayerTakesThePattern) {
  PropDoc d;
  TLayerOptionValue o = d.options(1);
  o.Pattern = std::make_unique<CPat8>(8, 8, 0);
  // Noted before the call, because the command moves the pattern out of the record and leaves it
  // null.
  const CPat8* given = o.Pattern.get();
  o.EffectPattern = true;
  o.Locked = true;
  o.Dither = true;
  o.DitherDensity = 9;
  o.SheetColor = {lscGreen, 0};
  o.LayerMode = LM_ADD;
  ASSERT_TRUE(
      d.paper->eventLayerProperty(1, &o, 0x200 | 0x100 | 0x080 | 0x010 | 0x008 | 0x002, true));
  EXPECT_EQ(o.Pattern, nullptr);
  EXPECT_EQ(d.at(1)->Tone(), given);
  EXPECT_TRUE(d.at(1)->EffectTone());
  EXPECT_TRUE(d.at(1)->Locked());
  EXPECT_TRUE(d.at(1)->ditherEnable());
  EXPECT_EQ(d.at(1)->Dither(), 9);
  EXPECT_EQ(d.at(1)->SheetColor(), lscGreen);
  EXPECT_EQ(d.at(1)->mode(), LM_ADD);
  ASSERT_TRUE(d.undo());
  EXPECT_NE(d.at(1)->Tone(), given);
  EXPECT_FALSE(d.at(1)->Locked());
  EXPECT_EQ(d.at(1)->mode(), LM_STD);
  ASSERT_TRUE(d.redo());
  // The very same pattern object returns, so it has to stay alive while the step is undone.
  EXPECT_EQ(d.at(1)->Tone(), given);
}

TEST(PaperLayerProperty, ReplayGivesTheRecordedLayer) {
  // The three rounds take different ways: attributes in place, a move with a new mode, and a crop.
  // At Y = 9 the paper needs rows up to 40 of a 36 row image, so the move cannot just shift the
  // layer and the crop window runs past the image's lower edge.
  for (const Cardinal bits : {0x001u | 0x004u, 0x020u | 0x002u, 0x040u}) {
    SCOPED_TRACE(bits);
    PropDoc a, b;
    for (PropDoc* d : {&a, &b}) {
      // Each document gets a record of its own, since the command may take parts out of the one it
      // is given.
      TLayerOptionValue o = d->options(1);
      o.X = 2;
      o.Y = 9;
      o.Opaque = 50;
      o.LayerMode = LM_SUB;
      o.Name = "n";
      // Only the first document records; the second runs the same change with the flag clear, as a
      // replay does.
      ASSERT_TRUE(d->paper->eventLayerProperty(1, &o, bits, d == &a));
    }
    EXPECT_SAME_IMAGE(*test::flatten(*a.at(1)->Image()), *test::flatten(*b.at(1)->Image()));
    EXPECT_EQ(a.at(1)->ViewPos(), b.at(1)->ViewPos());
    EXPECT_EQ(a.at(1)->Opacity(), b.at(1)->Opacity());
    EXPECT_EQ(a.at(1)->mode(), b.at(1)->mode());
    EXPECT_EQ(a.at(1)->Caption(), b.at(1)->Caption());
    EXPECT_EQ(a.paper->LastUpdateRect(), b.paper->LastUpdateRect());
  }
}

}  // namespace
}  // namespace vg
