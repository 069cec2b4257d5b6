// Undo records: box widening and levels, alpha capture, memory accounting, payload ownership,
// copies and the pixel command worker.
#include "document/undoData.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "document/undoCommands.h"
#include "../support/fakeGlyphs.h"
#include "../support/hooks.h"
#include "undoFixture.h"

namespace vg {
namespace {

using test::digest;

TEST(UndoCommands, TableRowsCarryTheirKindAndFlags) {
  // Every value in order, and the few columns other code branches on.
  Integer heavy = 0, ptr = 0;
  // One counter per data type, indexed by the type's own value.
  Integer perType[9] = {};
  for (Integer c = 0; c < kUndoCommandCount; ++c) {
    // Rows are looked up by position, so a row inserted or moved out of order would give a command
    // the flags of another.
    EXPECT_EQ(undoCmdRow(c).cmd, c);
    ++perType[undoDataType(c)];
    heavy += isHeavyCommand(c);
    ptr += udHas(undoUpdateType(c), udutPtr);
  }
  // The counts add up to 143, so the valid commands are 0 to 142; that is why 143 and -1 below
  // answer uddtNothing. A new command has to be added to the matching count here.
  EXPECT_EQ(perType[uddtNothing], 0);
  EXPECT_EQ(perType[uddtImage], 7);
  EXPECT_EQ(perType[uddtImageMask], 2);
  EXPECT_EQ(perType[uddtAlpha], 1);
  EXPECT_EQ(perType[uddtCmd], 15);
  EXPECT_EQ(perType[uddtValue], 14);
  EXPECT_EQ(perType[uddtComplex], 78);
  EXPECT_EQ(perType[uddtMask], 13);
  EXPECT_EQ(perType[uddtRuler], 13);
  EXPECT_EQ(heavy, 53);
  EXPECT_EQ(ptr, 10);
  EXPECT_EQ(undoUpdateType(udcnValueLayerVisible), udBit(udutAll) | udBit(udutNoActiveLayer) |
                                                       udBit(udutNoRefreshFlow) |
                                                       udBit(udutChgLayerView));
  EXPECT_EQ(undoDataType(143), uddtNothing);
  EXPECT_EQ(undoDataType(-1), uddtNothing);
}

TEST(UndoData, ImageRecordsWidenToBlocksAndHalveTheirLevels) {
  struct Case {
    sBox box;
    bool mask;
    sBox saved;
    Integer edge0;
  };
  // Boxes are x, y, width, height and grow outwards to whole blocks, 32 pixels for colour and 64
  // for masks. In the third row x runs from 31 to 33 and y from 33 to 73, which widens to 0..64
  // and 32..96. The last row starts on a block border and grows only to the right and down.
  const Case cases[] = {
      {{5, 7, 10, 10}, false, {0, 0, 32, 32}, 32},
      {{5, 7, 10, 10}, true, {0, 0, 64, 64}, 64},
      {{31, 33, 2, 40}, false, {0, 32, 64, 64}, 32},
      {{64, 0, 1, 1}, true, {64, 0, 64, 64}, 64},
  };
  for (const Case& c : cases) {
    CUndoData r(9, c.box, c.mask ? udcnImageMaskBox : udcnImageBox, c.mask);
    EXPECT_EQ(r.getBox(), c.saved);
    EXPECT_EQ(r.layerID, 9);
    EXPECT_EQ(r.dataType, c.mask ? uddtImageMask : uddtImage);
    Integer w = c.saved.w, h = c.saved.h, e = c.edge0;
    ASSERT_EQ((c.mask ? r.maskMipmaps.size() : r.mipmaps.size()), 5u);
    for (Integer i = 0; i < 5; ++i) {
      // Colour and mask levels are kept in separate lists of different types, so both are viewed
      // through their common base.
      const CBlockImage* l = c.mask ? static_cast<const CBlockImage*>(r.maskMipmaps[i].get())
                                    : static_cast<const CBlockImage*>(r.mipmaps[i].get());
      EXPECT_EQ(l->Width(), w);
      EXPECT_EQ(l->Height(), h);
      EXPECT_EQ(l->BLOCK_UNIT, e);
      // The block edge halves together with the size, so each level has as many blocks as the one
      // above: a 64 pixel mask goes 64, 32, 16, 8, 4.
      w /= 2, h /= 2, e /= 2;
    }
  }
  // Five halving colour levels from a 32-pixel box: 32, 16, 8, 4, 2 pixels.
  CUndoData r(1, {5, 7, 10, 10}, udcnImageBox, false);
  EXPECT_EQ(r.mipmaps[4]->Width(), 2);
}

TEST(UndoData, DisabledRecordReportsNoMemory) {
  test::UndoDoc d(1, 64, 64);
  CUndoData r(d.layer(0)->getUniqueID(), {0, 0, 64, 64}, udcnImageBox, false);
  r.copy(d.layer(0)->ImageList(), {0, 0, 64, 64});
  EXPECT_GT(r.getUsedMemSize(), 0u);
  // Only the flag changes here; the report must drop to 0 even though the record was filled just
  // before.
  r.enable = false;
  EXPECT_EQ(r.getUsedMemSize(), 0u);
}

TEST(UndoData, AlphaRecordKeepsTheBoxAlphaAndWritesItBack) {
  test::UndoDoc d(1, 70, 50);
  CBlockVMTC* img = d.layer(0)->Image();
  const auto before = digest(d.layer(0));
  CUndoData r(5);
  ASSERT_TRUE(r.setAlpha(5, img, {60, 40, 30, 30}, udcnAlphaFill));
  EXPECT_EQ(r.getBox(), (sBox{60, 40, 10, 10}));  // clipped to the image
  // One byte per pixel: the clipped box of 10 x 10 takes 100 bytes.
  EXPECT_EQ(r.getUsedMemSize(), 100u);
  // Overwrites the alpha of the whole image, so the checks can tell the restored box from the
  // pixels outside it, which must keep 0x80.
  img->setAlphaAll(0x80);
  ASSERT_TRUE(r.doAlpha(img));
  // The digest has two entries ahead of the pixels, which then follow row by row, hence the offset
  // of 2.
  for (Integer y = 40; y < 50; ++y)
    for (Integer x = 60; x < 70; ++x)
      EXPECT_EQ(img->getColor(x, y), before[2 + y * 70 + x]) << x << "," << y;
  EXPECT_EQ(img->getColor(0, 0) >> 24, 0x80u);
  CUndoData none(5);
  // The box starts at x = 80 on a 70 pixel wide image, so nothing is left after clipping and no
  // record is made.
  EXPECT_FALSE(none.setAlpha(5, img, {80, 0, 4, 4}, udcnAlphaFill));
}

// A ptr-owning record copied: both records own their own block (clean under AddressSanitizer).
TEST(UndoData, CopyDuplicatesTheBlockItOwns) {
  test::UndoDoc d(1, 40, 40);
  auto r = std::make_unique<CUndoData>(3);
  ASSERT_TRUE(r->setAlpha(3, d.layer(0)->Image(), {0, 0, 40, 40}, udcnAlphaFill));
  auto c = std::make_unique<CUndoData>(r.get());
  EXPECT_NE(c->dataPtr.get(), r->dataPtr.get());
  EXPECT_EQ(c->getUsedMemSize(), r->getUsedMemSize());
  EXPECT_EQ(0, std::memcmp(c->dataPtr.get(), r->dataPtr.get(), 1600));
  // The original goes first, so a copy that shared its block would now be using freed memory.
  r.reset();
  ASSERT_TRUE(c->doAlpha(d.layer(0)->Image()));

  // Caption strings are the record's too.
  auto n = std::make_unique<CUndoData>(3);
  // The command is set before the slots are filled; the strings put in them are duplicates that
  // belong to the record.
  n->setValue(3, udcnValueLayerName, {}, {}, {}, {});
  slotSetPtr(n->dataVal0, undoStrDup("before"));
  slotSetPtr(n->dataVal1, undoStrDup("after"));
  CUndoData nc(n.get());
  n.reset();
  EXPECT_EQ(undoSlotString(nc.dataVal0), "before");
  EXPECT_EQ(undoSlotString(nc.dataVal1), "after");

  // The group-level tables are bytes, zeros included, one per layer the list had.
  const Byte before[5] = {0, 0, 1, 0, 2}, after[5] = {0, 1, 2, 1, 3};
  auto g = std::make_unique<CUndoData>(3);
  // The first slot carries 5, the length of both tables. They start with a zero byte, so a copy
  // made as if they were strings would end at once.
  g->setAttr(true, 3, uddtComplex, udcnComplexLayerGroup, slotOf(5), {}, {}, {});
  slotSetPtr(g->dataVal1, undoMemDup(before, 5));
  slotSetPtr(g->dataVal2, undoMemDup(after, 5));
  CUndoData gc(g.get());
  EXPECT_NE(slotPtr(gc.dataVal1), slotPtr(g->dataVal1));
  g.reset();
  EXPECT_EQ(0, std::memcmp(slotPtr(gc.dataVal1), before, 5));
  EXPECT_EQ(0, std::memcmp(slotPtr(gc.dataVal2), after, 5));
}

// Whose the added layer is depends on the list the record waits on (checked by LeakSanitizer:
// a layer freed twice or never shows there).
TEST(UndoData, AddLayerRecordOwnsItsLayerOnlyOnTheRedoSide) {
  for (bool onRedo : {false, true}) {
    auto layer = std::make_unique<CLayerData>(0, false);
    ASSERT_TRUE(layer->createLayer(8, 8, 8, LM_STD, ltRaster));
    // Kept because the unique_ptr gives the layer up in the redo case.
    CLayerData* raw = layer.get();
    {
      // The inner block destroys the record before the layer is looked at again.
      CUndoData r(-1);
      r.setAttr(true, raw->getUniqueID(), uddtComplex, udcnComplexAddLayer, {}, {}, {}, {});
      r.dataObj = TUndoObject::of(raw, [](const void* q) -> std::uint64_t {
        return static_cast<const CLayerData*>(q)->calcMemSize();
      });
      // The flag decides both ownership and accounting: on the redo side the record reports the
      // layer's size and frees it, on the undo side it reports 0 and leaves the layer to its
      // holder.
      r.bNowRedo = onRedo;
      EXPECT_EQ(r.getUsedMemSize(), onRedo ? raw->calcMemSize() : 0u);
      if (onRedo) layer.release();  // the record frees it
    }
    if (!onRedo) {
      EXPECT_EQ(layer->Image()->Width(), 8);  // still alive
    }
  }
}

TEST(UndoData, MemorySumsAreSixtyFourBit) {
  struct Big {};
  // 3 * 2^31 does not fit in 32 bits, so a narrower type at any step of the sum would spoil the
  // total of 9 * 2^31.
  auto sizer = [](const void*) -> std::uint64_t { return 3ull << 31; };  // 6 GiB
  CUndoList list(10, true);
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_unique<CUndoData>(-1);
    r->setAttr(true, -1, uddtComplex, udcnComplexMoveLayerPos, {}, {}, {}, {});
    // The plus sign turns the lambda into a plain function pointer.
    r->dataObj = TUndoObject::of(new Big, +sizer);
    list.addTop(std::move(r));
  }
  EXPECT_EQ(list.getUsedMemSize(), 9ull << 31);
}

TEST(ApplyLayerCmd, SelfInverseCommandsRestoreTheLayer) {
  const udCmdName cmds[] = {udcnCmdNot,    udcnCmdNotAlpha,  udcnCmdFlipLR,   udcnCmdFlipTB,
                            udcnCmdRot180, udcnCmdVisFlipLR, udcnCmdFlipLRAll};
  for (udCmdName cn : cmds) {
    test::UndoDoc d(1, 70, 45);
    CLayerData* ld = d.layer(0);
    const auto before = digest(ld);
    const sBox all{0, 0, 70, 45};
    ASSERT_TRUE(applyLayerCmd(ld, cn, ld->Image(), all)) << int(cn);
    // Without this check a command that did nothing would pass the round trip below.
    EXPECT_NE(digest(ld), before) << int(cn);
    ASSERT_TRUE(applyLayerCmd(ld, cn, ld->Image(), all));
    EXPECT_TRUE(test::sameDigest(digest(ld), before)) << int(cn);
  }
  // Colour inversion keeps alpha; alpha inversion keeps colour.
  test::UndoDoc d(1, 8, 8);
  CLayerData* ld = d.layer(0);
  ld->Image()->setPixel(1, 1, 0x80102030u);
  sBox all{0, 0, 8, 8};
  // Each colour byte becomes 255 minus itself: 0x10, 0x20, 0x30 turn into 0xEF, 0xDF, 0xCF while
  // alpha stays 0x80. The alpha inversion after it gives 0xFF - 0x80 = 0x7F.
  applyLayerCmd(ld, udcnCmdNot, ld->Image(), all);
  EXPECT_EQ(ld->Image()->getColor(1, 1), 0x80EFDFCFu);
  applyLayerCmd(ld, udcnCmdNotAlpha, ld->Image(), all);
  EXPECT_EQ(ld->Image()->getColor(1, 1), 0x7FEFDFCFu);
}

TEST(ApplyLayerCmd, TextLayersAndOtherCommands) {
  CLayerData text(0, false);
  ASSERT_TRUE(text.createLayer(50, 40, 16, LM_STD, ltText));
  text.setViewSize({50, 40});
  text.setTextBox({5, 6, 10, 8});
  text.setTextDstPos({7, 9});
  // Alpha inversion is refused for a text layer, whereas the flips and the rotation go through by
  // moving the text box.
  EXPECT_FALSE(applyLayerCmd(&text, udcnCmdNotAlpha, text.Image(), {0, 0, 50, 40}));
  ASSERT_TRUE(applyLayerCmd(&text, udcnCmdFlipLR, text.Image(), {0, 0, 50, 40}));
  // The box is mirrored within the width of 50: 50 - 5 - 10 = 35. The text position allows for the
  // box width too: 50 - 7 - 10 = 33; the y values stay.
  EXPECT_EQ(text.textBox(), (sBox{35, 6, 10, 8}));
  EXPECT_EQ(text.textDstPos(), (TPoint{33, 9}));
  ASSERT_TRUE(applyLayerCmd(&text, udcnCmdRot180, text.Image(), {0, 0, 50, 40}));
  // The half turn mirrors both axes: x is 50 - 35 - 10 = 5 and y is 40 - 6 - 8 = 26.
  EXPECT_EQ(text.textBox(), (sBox{5, 26, 10, 8}));
  test::UndoDoc d(1, 8, 8);
  // udcnImageBox names a saved image, not a pixel operation, so the worker answers false.
  EXPECT_FALSE(applyLayerCmd(d.layer(0), udcnImageBox, d.layer(0)->Image(), {0, 0, 8, 8}));

  // A text layer's colour is in its characters: the inversion inverts them and draws the text
  // again, leaving the layer's own pixels alone; without characters there is nothing to invert.
  text.Image()->setPixel(3, 3, 0x80102030u);
  EXPECT_FALSE(applyLayerCmd(&text, udcnCmdNot, text.Image(), {0, 0, 50, 40}));
  auto list = std::make_shared<TFontList>();
  list->add(test::fakeChar(u'a', 10, 0x80112233u));
  text.setTextList(list);
  ASSERT_TRUE(applyLayerCmd(&text, udcnCmdNot, text.Image(), {0, 0, 50, 40}));
  // 0x11, 0x22, 0x33 invert to 0xEE, 0xDD, 0xCC, and the alpha is set to 0xFF whatever it was.
  EXPECT_EQ(list->get(0)->FStyleData.color.word(), 0xFFEEDDCCu);
  EXPECT_EQ(text.Image()->getColor(3, 3), 0x80102030u);
}

// The undo of an inversion inverts again: the characters take their colours back (at full
// alpha) and the text images follow, and a redo inverts them once more.
TEST(ApplyLayerCmd, TextInversionUndoesAndRedoes) {
  test::UndoDoc d(1, 50, 40);
  CLayerData* ld = d.layer(0);
  ld->setLayerType(ltText);
  auto list = std::make_shared<TFontList>();
  list->add(test::fakeChar(u'a', 10, 0x80112233u));
  ld->setTextList(list);
  ld->setTextDstPos({5, 20});
  ASSERT_TRUE(ld->resizeText(1, 1, false, false));
  const sBox all{0, 0, 50, 40};
  // The command is applied first and recorded afterwards; the undo then runs the same inversion
  // again.
  ASSERT_TRUE(applyLayerCmd(ld, udcnCmdNot, ld->Image(), all));
  ASSERT_TRUE(d.um->pushUndo(ld, all, udcnCmdNot, 0));
  // Read from the drawn text image as well, since changed characters alone would not show that the
  // text was redrawn.
  EXPECT_EQ(ld->TextImages(0)->getColor(1, 0), 0xFFEEDDCCu);
  ASSERT_TRUE(d.undo());
  // The colour returns but the alpha does not: the character started with 0x80 and now has 0xFF.
  EXPECT_EQ(ld->textList()->get(0)->FStyleData.color.word(), 0xFF112233u);
  EXPECT_EQ(ld->TextImages(0)->getColor(1, 0), 0xFF112233u);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(ld->textList()->get(0)->FStyleData.color.word(), 0xFFEEDDCCu);
  EXPECT_EQ(ld->TextImages(0)->getColor(1, 0), 0xFFEEDDCCu);
}

}  // namespace
}  // namespace vg
