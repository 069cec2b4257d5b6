// Selection-list records: each command of the saved-selection list undone and redone through
// the layer list, the checks that make a step fail, the layer-and-selection move with ids past
// 16 bits, and the whole-canvas flips on saved selections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/undoMngrEx.h"
#include "layers/maskMngr.h"
#include "undoFixture.h"

namespace vg {
namespace {

using test::UndoDoc;

// The list as the tests compare it: ids, captions, view positions, then the current index.
std::string listState(const CMaskMngr& mm) {
  std::string s;
  for (Integer i = 0; i < mm.getMaskCount(); ++i) {
    const CMaskData* md = mm.getMask(i);
    s += std::to_string(md->getUniqueID()) + ":" +
         std::string(md->Caption().begin(), md->Caption().end()) + "@" +
         std::to_string(md->viewPos().x) + "," + std::to_string(md->viewPos().y) + " ";
  }
  return s + "cur " + std::to_string(mm.getCurIndex());
}

// A saved selection of w x h with a diagonal pattern.
PMaskData patterned(Integer w, Integer h) {
  auto md = std::make_unique<CMaskData>(0, w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) md->Image()->setPixel(x, y, (x * 7 + y * 3) & 0xFF);
  md->updateMipmap();
  return md;
}

std::vector<Cardinal> maskPixels(const CMaskData* md) {
  std::vector<Cardinal> v{static_cast<Cardinal>(md->viewPos().x),
                          static_cast<Cardinal>(md->viewPos().y)};
  const CBlockVCH* img = md->Image();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->getColor(x, y));
  return v;
}

Int64 packCur(Integer undoCur, Integer redoCur) {
  LDATA64 v{};
  v.w0 = static_cast<Word>(undoCur);
  v.w1 = static_cast<Word>(redoCur);
  return v.all;
}

// Every command: the edit is made on the list, its record pushed; undo gives the state before,
// redo the state after, twice over.
TEST(UndoMaskList, EveryCommandUndoesAndRedoes) {
  struct Row {
    const char* name;
    // Makes the edit and pushes its record.
    bool (*edit)(UndoDoc& d, CMaskMngr& mm);
  };
  static const Row rows[] = {
      {"insert",
       [](UndoDoc& d, CMaskMngr& mm) {
         const Integer at = mm.insertMask(1);
         const Integer id = mm.getMask(at)->getUniqueID();
         mm.setCurIndex(at);
         return d.um->pushUndo(TUndoObject(), udcnMaskInsert, 0, at, id, packCur(2, at), 0, {});
       }},
      {"paste",
       [](UndoDoc& d, CMaskMngr& mm) {
         PMaskData md = patterned(8, 8);
         CMaskData* raw = md.get();
         const Integer at = mm.insertMask(2, std::move(md));
         mm.setCurIndex(at);
         return d.um->pushUndo(TUndoObject::of(raw), udcnMaskPaste, 0, at, 0, packCur(2, at), 0,
                               {});
       }},
      {"remove",
       [](UndoDoc& d, CMaskMngr& mm) {
         PMaskData md;
         const Integer id = mm.getMask(1)->getUniqueID();
         if (!mm.removeMask(1, md)) return false;
         mm.setCurIndex(1);
         return d.um->pushUndo(TUndoObject::of(md.release()), udcnMaskRemove, 0, 1, id,
                               packCur(2, 1), 0, {});
       }},
      {"replace",
       [](UndoDoc& d, CMaskMngr& mm) {
         PMaskData md = patterned(8, 8);
         if (!mm.replaceMask(2, md)) return false;
         const Integer id = mm.getMask(2)->getUniqueID();
         return d.um->pushUndo(TUndoObject::of(md.release()), udcnMaskReplace, 0, 2, id, 0, 0, {});
       }},
      {"activate",
       [](UndoDoc& d, CMaskMngr& mm) {
         mm.setCurIndex(0);
         // Redo makes val0 current, undo val2.
         return d.um->pushUndo(TUndoObject(), udcnMaskActivate, 0, 0, 0, 2, 0, {});
       }},
      {"move",
       [](UndoDoc& d, CMaskMngr& mm) {
         mm.moveMask(0, 2);
         mm.setCurIndex(0);
         // Undo moves the selection at val1 back to val0.
         return d.um->pushUndo(TUndoObject(), udcnMaskMove, 0, 2, 0, 0, 0, {});
       }},
      {"move position",
       [](UndoDoc& d, CMaskMngr& mm) {
         CMaskData* md = mm.getMask(1);
         md->setViewPos({md->viewPos().x - 5, md->viewPos().y + 3});
         return d.um->pushUndo(TUndoObject(), udcnMaskMovePos, 0, 1, 5, -3, 0, {});
       }},
      {"name",
       [](UndoDoc& d, CMaskMngr& mm) {
         const std::u16string was = mm.getMask(1)->Caption();
         mm.getMask(1)->setCaption(u"新しい名前");
         return d.um->pushUndo(TUndoObject(), udcnMaskName, 0, 1,
                               reinterpret_cast<std::intptr_t>(was.c_str()),
                               reinterpret_cast<std::intptr_t>(u"新しい名前"), 0, {});
       }},
      {"bind",
       [](UndoDoc& d, CMaskMngr& mm) {
         PMaskData md = patterned(8, 8);
         if (!mm.replaceMask(1, md)) return false;
         return d.um->pushUndo(TUndoObject::of(md.release()), udcnMaskBind, 0, 0, 1, 0, 0, {});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UndoDoc d(1, 16, 16);
    CMaskMngr& mm = *d.paper.masks;
    for (Integer i = 1; i < 3; ++i) mm.insertMask(i);
    for (Integer i = 0; i < 3; ++i) mm.getMask(i)->setViewPos({i, 2 * i});
    mm.setCurIndex(2);
    const std::string before = listState(mm);
    ASSERT_TRUE(row.edit(d, mm));
    const std::string after = listState(mm);
    ASSERT_NE(before, after);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(d.undo());
      EXPECT_EQ(listState(mm), before);
      ASSERT_TRUE(d.redo());
      EXPECT_EQ(listState(mm), after);
    }
    EXPECT_TRUE(test::warnings().empty());
  }
}

TEST(UndoMaskList, InvertTogglesThePixels) {
  UndoDoc d(1, 16, 16);
  CMaskMngr& mm = *d.paper.masks;
  mm.replaceAt(0, patterned(16, 16));
  mm.renumberIndex();
  const auto before = maskPixels(mm.getMask(0));
  mm.invertMask(0);
  const auto inverted = maskPixels(mm.getMask(0));
  ASSERT_NE(before, inverted);
  ASSERT_TRUE(
      d.um->pushUndo(TUndoObject(), udcnMaskInvert, 0, 0, mm.getMask(0)->getUniqueID(), 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(maskPixels(mm.getMask(0)), before);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(maskPixels(mm.getMask(0)), inverted);
}

// val0 = visible 1, enabled 0 and val1 = visible 0, enabled 1: both flags toggle every step.
TEST(UndoMaskList, SelectionStateTogglesBothFlags) {
  UndoDoc d(1, 16, 16);
  LDATA64 a{}, b{};
  a.w0 = 1;
  a.w1 = 0;
  b.w0 = 0;
  b.w1 = 1;
  d.paper.selVisible = false;
  d.paper.selEnabled = true;
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnMaskState, 0, 0, a.all, b.all, 0, {}));
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(k % 2 == 0 ? d.undo() : d.redo());
    EXPECT_EQ(d.paper.selVisible, k % 2 == 0);
    EXPECT_EQ(d.paper.selEnabled, k % 2 != 0);
  }
}

// An insert undone after its selection was replaced by another (another unique id) fails, and
// the failure empties both lists.
TEST(UndoMaskList, UndoOfAReplacedInsertFails) {
  UndoDoc d(1, 16, 16);
  CMaskMngr& mm = *d.paper.masks;
  const Integer at = mm.insertMask(1);
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnMaskInsert, 0, at, mm.getMask(at)->getUniqueID(),
                             packCur(0, at), 0, {}));
  ASSERT_TRUE(d.um->pushUndo(d.layer(0), 10, 0, udcnValueLayerTrans, 0));
  ASSERT_TRUE(d.undo());
  PMaskData other = patterned(4, 4);
  ASSERT_TRUE(mm.replaceMask(at, other));
  const std::string before = listState(mm);
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(listState(mm), before);
  EXPECT_EQ(d.um->getUndoCnt(), 0);
  EXPECT_EQ(d.um->getRedoCnt(), 0);
  ASSERT_EQ(test::warnings().size(), 1u);
  EXPECT_EQ(test::warnings()[0], kUndoFailedText);
}

// The layer-and-selection move keeps both ids whole: ids past 65535 still match.
TEST(UndoMaskList, LayerSelectMoveWithWideIds) {
  UndoDoc d(1, 16, 16);
  CMaskMngr& mm = *d.paper.masks;
  d.layer(0)->__setUniqueID(65536);
  mm.getMask(0)->__setUniqueID(70000);
  CLayerData* ld = d.layer(0);
  ld->setViewPos({4, 6});
  mm.getMask(0)->setViewPos({1, 2});
  // The move went by (+3, -2); undo adds the pushed offset, so the caller passes (-3, +2).
  ASSERT_TRUE(d.um->pushUndo(ld, -3, 2, udcnValueLayerSelectPos, 0));
  ld->setViewPos({7, 4});
  mm.getMask(0)->setViewPos({4, 0});
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(ld->ViewPos(), (TPoint{4, 6}));
    EXPECT_EQ(mm.getMask(0)->viewPos(), (TPoint{1, 2}));
    ASSERT_TRUE(d.redo());
    EXPECT_EQ(ld->ViewPos(), (TPoint{7, 4}));
    EXPECT_EQ(mm.getMask(0)->viewPos(), (TPoint{4, 0}));
  }
  // A selection whose low 16 bits match but whose id differs is not the one moved.
  mm.getMask(0)->__setUniqueID(70000 + 65536);
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.um->getUndoCnt(), 0);
}

// The whole-canvas flip turns every saved selection with the layers and the rulers.
TEST(UndoMaskList, WholeCanvasFlipTurnsSavedSelections) {
  UndoDoc d(2, 20, 12);
  d.paper.size = {20, 12};
  CMaskMngr& mm = *d.paper.masks;
  mm.replaceAt(0, patterned(24, 16));
  mm.insertMask(1, patterned(20, 12));
  mm.insertMask(2);  // no image: left alone
  mm.renumberIndex();
  mm.getMask(0)->setViewPos({1, 3});
  const auto m0 = maskPixels(mm.getMask(0)), m1 = maskPixels(mm.getMask(1));
  for (Integer i = 0; i < 2; ++i)
    applyLayerCmd(d.layer(i), udcnCmdRot180All, d.layer(i)->Image(), wholeLayerBox(d.layer(i)));
  for (Integer i = 0; i < 2; ++i) applyMaskCmd(mm.getMask(i), udcnCmdRot180All, d.paper.size);
  // Mirrored about the paper: x = 24 - (1 + 20), y = 16 - (3 + 12).
  EXPECT_EQ(mm.getMask(0)->viewPos(), (TPoint{3, 1}));
  const auto f0 = maskPixels(mm.getMask(0));
  ASSERT_TRUE(
      d.um->pushUndo(TUndoObject(), udcnCmdRot180All, 0, 0, 0, 0, sBox{0, 0, 20, 12}, 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(maskPixels(mm.getMask(0)), m0);
  EXPECT_EQ(maskPixels(mm.getMask(1)), m1);
  EXPECT_EQ(mm.getMask(2)->Image(), nullptr);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(maskPixels(mm.getMask(0)), f0);
}

}  // namespace
}  // namespace vg
