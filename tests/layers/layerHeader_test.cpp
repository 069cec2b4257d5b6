// Applying a layer record header to a layer.
#include <gtest/gtest.h>

#include <string>

#include "layers/layerData.h"
#include "layers/layerHeader.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

TEST(LayerHeader, AppliesEveryAttributeAndTheTitle) {
  auto ld = test::blankLayer(40, 30);
  ld->setViewSize({40, 30});
  SZlyHeader h = makeDefaultZlyHeader({40, 30});
  // The defaults are checked before they are overwritten, so that the values read back further
  // down can only come from the header.
  EXPECT_EQ(h.flags, kZlyVisible);
  EXPECT_EQ(h.mode, LM_STD);
  // This replaces the default flags instead of adding to them, so the visible bit is gone and the
  // layer must end up hidden.
  h.flags = kZlyMaskProtected | kZlyLocked | kZlyEffectTone;
  h.mode = LM_ADD;
  h.trans = 99;
  h.underLyrClip = 1;
  h.linkID = 7;
  h.sheetColor = lscBlue;
  h.customSheetColor = 0x123456;
  h.bgCol = sBGRA{1, 2, 3, 4};
  const std::string title = "Wash";
  EXPECT_TRUE(setLayerFromOlyHeader(*ld, h, &title));
  EXPECT_EQ(ld->mode(), LM_ADD);
  EXPECT_EQ(ld->Opacity(), 99);
  EXPECT_FALSE(ld->Visible());
  EXPECT_TRUE(ld->MaskProtected());
  EXPECT_TRUE(ld->Locked());
  EXPECT_TRUE(ld->EffectTone());
  EXPECT_TRUE(ld->isClipped());
  EXPECT_EQ(ld->getLinkIndex(), 7);
  EXPECT_EQ(ld->SheetColor(), lscBlue);
  EXPECT_EQ(ld->CustomSheetColor(), 0u);  // black with every kind
  EXPECT_EQ(ld->Image()->initColor.word(), (sBGRA{1, 2, 3, 4}.word()));
  EXPECT_EQ(ld->Caption(), "Wash");
  // Without a title the caption stays; a position off the image reports false.
  h.viewPos = TPoint{5, 0};
  // Image and view are both 40 wide, so a view starting at column 5 would end at 45, past the
  // image. The false result is only a report: the position is stored all the same.
  EXPECT_FALSE(setLayerFromOlyHeader(*ld, h, nullptr));
  EXPECT_EQ(ld->Caption(), "Wash");
  EXPECT_EQ(ld->ViewPos(), (TPoint{5, 0}));
}

TEST(LayerHeader, ModesPastTheTableBecomePassThroughAndUnknownSheetsNone) {
  // 22 is the lowest mode tested as past the table and 255 the highest a Byte holds. The return
  // value is ignored here, since it concerns the position and not the mode.
  for (const Byte mode : {Byte(22), Byte(23), Byte(255)}) {
    auto ld = test::blankLayer(8, 8);
    SZlyHeader h = makeDefaultZlyHeader({8, 8});
    h.mode = mode;
    h.sheetColor = 200;
    setLayerFromOlyHeader(*ld, h, nullptr);
    EXPECT_EQ(ld->mode(), LM_PASSTHROUGH) << int(mode);
    EXPECT_EQ(ld->SheetColor(), lscNone);
  }
}

}  // namespace
}  // namespace vg
