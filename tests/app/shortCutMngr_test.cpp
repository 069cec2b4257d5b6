// The shortcut table: the command table's slots and groups, the default bindings, validation of
// a candidate binding, tool cycling on a repeated key, and the fitting of an older table.
#include <gtest/gtest.h>

#include "profile/shortCutMngr.h"

namespace vg::app {
namespace {

CShortCutObj binding(TShortCutMainType m, TShortCutSubType s, Integer cmd, Integer key,
                     bool shift = false, bool ctrl = false, bool alt = false) {
  return {m, s, Word(cmd), Word(key), shift, ctrl, alt, false};
}

TEST(ShortCutTables, SlotsGroupsAndDefaults) {
  EXPECT_EQ(kShortCutCommandTable[0].command, 0);
  EXPECT_EQ(kShortCutCommandTable[1].command, 16);
  EXPECT_EQ(kShortCutCommandTable[198].command, 833);
  EXPECT_EQ(kShortCutCommandTable[229].command, 817);
  EXPECT_EQ(kShortCutCommandTable[266].command, 1364);
  EXPECT_EQ(getMainType(0), smMenu);
  EXPECT_EQ(getMainType(229), smTool);
  EXPECT_EQ(getSubType(229), sbOther);
  EXPECT_EQ(getSubType(200), sbEraser);
  EXPECT_EQ(getMainType(230), smEtc);
  EXPECT_EQ(getMainType(267), smOther);
  EXPECT_EQ(getSubType(133), sbFilter);
  EXPECT_EQ(getSubType(134), sbView);
  // The defaults in order.
  CShortCutMngr t;
  t.initShortCutAll();
  ASSERT_EQ(t.count(), 127);
  const CShortCutObj& first = *t.getObj(0);
  EXPECT_EQ(first.FCommand, 16);
  EXPECT_EQ(first.FKey, 'N');
  EXPECT_TRUE(first.FCtrl && !first.FShift && !first.FAlt);
  const CShortCutObj& last = *t.getObj(126);
  EXPECT_EQ(last.FCommand, 1364);
  EXPECT_TRUE(last.FCtrl && last.FShift && last.FAlt);
  EXPECT_EQ(t.getCommandFromKey(8, false, false, false), 55);  // Backspace clears
  EXPECT_EQ(t.getCommandFromKey('Z', false, true, false), 48);
  EXPECT_EQ(t.getCommandFromKey('S', false, false, false), 834);  // the eraser before its sibling
  // Shift, Ctrl and Alt alone are never keys.
  for (Integer key : {16, 17, 18}) {
    EXPECT_EQ(t.setData(0, smMenu, sbFile, 16, key, false, true, false, false), -1) << key;
    EXPECT_FALSE(t.setKey(0, key, false, false, false)) << key;
  }
  EXPECT_EQ(t.count(), 127);
  EXPECT_EQ(CShortCutMngr::getKeyString(last), QStringLiteral("Shift+Ctrl+Alt+N"));
}

TEST(ShortCutCheck, CandidatesAgainstTheDefaults) {
  CShortCutMngr t;
  t.initShortCutAll();
  t.setType();
  struct Case {
    const char* what;
    CShortCutObj c;
    TShortCutErrorType want;
  };
  const Case cases[] = {
      {"Shift+S for a menu", binding(smMenu, sbFile, 20, 'S', true), seToolChange},
      {"Ctrl+Shift+S, save as's own, for close", binding(smMenu, sbFile, 20, 'S', true, true),
       seDuplication},
      {"Ctrl+Shift+S again for save as", binding(smMenu, sbFile, 22, 'S', true, true), seSameGroup},
      {"Ctrl+Shift+K for a menu", binding(smMenu, sbFile, 20, 'K', true, true), seNone},
      {"S for the eraser beside the magic eraser", binding(smTool, sbEraser, 834, 'S'), seNone},
      {"S for a menu", binding(smMenu, sbFile, 20, 'S'), seDuplication},
      {"Ctrl+Z again for undo", binding(smMenu, sbEdit, 48, 'Z', false, true), seSameGroup},
      {"a tool with Ctrl", binding(smTool, sbPencil, 833, 'Q', false, true), seNotToolCombination},
      {"a tool on a digit", binding(smTool, sbPencil, 833, '7'), seNotToolCombination},
      {"Space", binding(smMenu, sbFile, 20, 32), seNotUseKey},
      {"Tab", binding(smMenu, sbFile, 20, 9), seNotUseKey},
      {"Left", binding(smMenu, sbFile, 20, 37), seNotUseKey},
      {"Down", binding(smMenu, sbFile, 20, 40), seNotUseKey},
      {"the numeric pad's point", binding(smMenu, sbFile, 20, 110), seNotUseKey},
      {"Escape passes", binding(smMenu, sbFile, 20, 27), seNone},
  };
  for (const Case& c : cases) {
    Integer dup = -1;
    EXPECT_EQ(t.checkError(c.c, -1, false, dup), c.want) << c.what;
  }
  // The combination alone: Shift with a letter is the tools' switch, with Ctrl it is free.
  CShortCutMngr none;
  Integer unused = -1;
  EXPECT_EQ(none.checkError(binding(smMenu, sbFile, 20, 'S', true), -1, false, unused),
            seToolChange);
  EXPECT_EQ(none.checkError(binding(smMenu, sbFile, 20, 'S', true, true), -1, false, unused),
            seNone);
  // The duplicate names the tool group and the command of the first binding holding S.
  Integer dup = -1;
  ASSERT_EQ(t.checkError(binding(smMenu, sbFile, 20, 'S'), -1, false, dup), seDuplication);
  EXPECT_EQ(t.getObj(dup)->FCommand, 834);
  EXPECT_EQ(CShortCutMngr::getDuplicateString(*t.getObj(dup)), u"[ツール] - [消しゴム]"_qs);
  EXPECT_EQ(t.getErrorString('S', false, false, false, seDuplication, dup),
            u"S は既に使用されています。\r\n\r\n重複先：\r\n[ツール] - [消しゴム]"_qs);
  // A menu duplicate names its sub group too.
  ASSERT_EQ(t.checkError(binding(smMenu, sbFile, 20, 'Z', false, true), -1, false, dup),
            seDuplication);
  EXPECT_EQ(CShortCutMngr::getDuplicateString(*t.getObj(dup)),
            u"[メニュー] - [編集] - [元に戻す]"_qs);
  // The Enter binding cannot change.
  const Integer enter = t.getIndexOfSameKey(13, false, false, false);
  ASSERT_GE(enter, 0);
  EXPECT_EQ(t.checkError(binding(smMenu, sbEvent, 225, 'Q', false, true), enter, true, dup),
            seFixed);
  EXPECT_EQ(t.getErrorString(13, false, false, false, seFixed, 0),
            u"このショートカットキーは変更できません。"_qs);
}

TEST(ShortCutTools, ARepeatedKeyCyclesTheToolsThatShareIt) {
  CShortCutMngr t;
  t.initShortCutAll();
  t.setType();
  const TToolDetail blur = getToolDetail(576), finger = getToolDetail(592),
                    spread = getToolDetail(608), burn = getToolDetail(624),
                    dodge = getToolDetail(640), pencil = getToolDetail(833);
  EXPECT_EQ(t.getNextTool(tkBlurFinger, blur), finger);
  EXPECT_EQ(t.getNextTool(tkBlurFinger, finger), spread);
  EXPECT_EQ(t.getNextTool(tkBlurFinger, spread), blur);
  EXPECT_EQ(t.getNextTool(tkBurnDodge, burn), dodge);
  EXPECT_EQ(t.getNextTool(tkBurnDodge, dodge), burn);
  EXPECT_EQ(t.getNextTool(tkPencil, pencil), pencil);
  // Without groups (a table just read) nothing cycles.
  CShortCutMngr bare;
  bare.initShortCutAll();
  CShortCutMngr ungrouped;
  for (const CShortCutObj& o : bare.list())
    ungrouped.appendObj(binding(smOther, sbOther, o.FCommand, o.FKey, o.FShift, o.FCtrl, o.FAlt));
  EXPECT_EQ(ungrouped.getNextTool(tkBlurFinger, blur), blur);
  // An empty table returns the detail given.
  EXPECT_EQ(CShortCutMngr().getNextTool(tkBurnDodge, burn), burn);
}

TEST(ShortCutMigration, AnOlderTableGainsBackspaceAndTheLaterDefaults) {
  CShortCutMngr t;
  t.FVersion = 1.0f;
  t.appendObj(binding(smOther, sbOther, 55, 46));        // Clear on Delete only
  t.appendObj(binding(smOther, sbOther, 9999, 'Q'));     // a command that no longer exists
  t.appendObj(binding(smOther, sbOther, 80, 45, true));  // Shift+Insert taken by new layer
  t.migrateShortCuts();
  EXPECT_EQ(t.getCommandFromKey(8, false, false, false), 55);
  EXPECT_EQ(t.getCommandFromKey(46, false, false, false), 55);
  EXPECT_EQ(t.getObjByCommand(9999), nullptr);
  // Undo existed in 1.0 and was left out: it stays unbound.
  ASSERT_NE(t.getObjByCommand(48), nullptr);
  EXPECT_EQ(t.getObjByCommand(48)->FKey, 0);
  // Fill with the background colour came later: its default Shift+Insert is taken, so unbound;
  // a later default whose combination is free (the least brush size up, Shift+]) is bound.
  ASSERT_NE(t.getObjByCommand(62), nullptr);
  EXPECT_EQ(t.getObjByCommand(62)->FKey, 0);
  EXPECT_EQ(t.getCommandFromKey(221, true, false, false), 1373);
  // Every slot has an entry, command 0 included, each once.
  for (const SShortCutSlot& s : kShortCutCommandTable)
    EXPECT_NE(t.getObjByCommand(s.command), nullptr);
  // A current file keeps what it has.
  CShortCutMngr current;
  current.FVersion = 1.01f;
  current.appendObj(binding(smOther, sbOther, 55, 46));
  current.migrateShortCuts();
  EXPECT_EQ(current.getCommandFromKey(8, false, false, false), 0);
  EXPECT_EQ(current.getObjByCommand(48)->FKey, 'Z');
}

TEST(ShortCutViewList, OneEntryPerBindingInSlotOrder) {
  CShortCutMngr t;
  t.appendObj(binding(smOther, sbOther, 55, 46));
  t.appendObj(binding(smOther, sbOther, 16, 'N', false, true));
  t.appendObj(binding(smOther, sbOther, 55, 8));
  CShortCutMngr view;
  t.makeViewList(view);
  EXPECT_EQ(view.count(), 266 + 1);  // one slot holds two bindings
  EXPECT_EQ(view.getObj(0)->FCommand, 16);
  EXPECT_EQ(view.getObj(0)->FMainType, smMenu);
  EXPECT_EQ(view.getObj(0)->FSubType, sbFile);
  const Integer clear = view.getIndex(55, 46, false, false, false);
  ASSERT_GE(clear, 0);
  EXPECT_EQ(view.getObj(clear + 1)->FKey, 8);
  EXPECT_EQ(view.getObj(clear)->FSubType, sbEdit);
  EXPECT_EQ(view.getObjByCommand(48)->FKey, 0);
}

TEST(ShortCutEdits, DeletingKeepsOrDropsBindingsAndNamesFindTheirGroup) {
  CShortCutMngr t;
  t.setData(0, smMenu, sbFile, 16, 'N', false, true, false, false);
  t.setData(1, smMenu, sbFile, 16, 0x72, false, false, false, false);
  t.setData(2, smMenu, sbFile, 21, 'S', false, true, false, false);
  t.setData(3, smMenu, sbEdit, 21, 'S', false, true, false, false);  // the same key twice
  EXPECT_TRUE(t.existMultipleKeys(16));
  EXPECT_EQ(CShortCutMngr::getCommandFromName(QString::fromUtf16(u"上書き保存"), smMenu, sbFile),
            21);
  EXPECT_EQ(CShortCutMngr::getCommandFromName(QString::fromUtf16(u"上書き保存"), smMenu, sbEdit),
            0);
  EXPECT_EQ(t.getIndexFromCommand(QString::fromUtf16(u"新規作成"), smMenu, sbFile), 0);
  EXPECT_EQ(t.getCommandString(2), QString::fromUtf16(u"上書き保存"));
  EXPECT_FALSE(
      CShortCutMngr::checkSameShortCut(QStringLiteral("Ctrl+S"), QStringLiteral("Ctrl+S")));
  // Kept: the binding stays with no key; not kept: it goes.
  EXPECT_TRUE(t.deleteKey(16, 0x72, false, false, false, true));
  ASSERT_EQ(t.count(), 4);
  EXPECT_EQ(t.getObj(1)->FKey, 0);
  EXPECT_TRUE(t.deleteKey(16, 'N', false, true, false, false));
  EXPECT_EQ(t.count(), 3);
  EXPECT_FALSE(t.deleteKey(16, 'N', false, true, false, false));
  t.deleteSameKeys('S', false, true, false, true);
  EXPECT_EQ(t.count(), 3);
  EXPECT_EQ(t.getCommandFromKey('S', false, true, false), 0);
  t.deleteSameKeys(0, false, false, false, false);
  EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace vg::app
