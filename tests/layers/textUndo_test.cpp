/*
 * Plays a text editor against the undo manager: a small editor changes its own list, reports each
 * change, and then asks for undo or redo. Neighbouring edits of one kind gather into a group, and
 * a group is what one undo or redo normally takes. Undo and redo rewrite the list and hand back a
 * caret and a selection. The manager remembers the last edit type to decide whether a new edit
 * joins the previous group, and the tests set it by hand to force a new one.
 */
#include "layers/textUndo.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fakeGlyphs.h"

namespace vg {
namespace {

using test::fakeChar;

// An editor's side of the conversation: it changes its list and records each change.
struct Editor {
  // Each of the first ten characters names its own index, so an expected text shows at once which
  // places changed.
  std::unique_ptr<TFontList> list = test::fakeText(u"0123456789ab");
  TTextUndoMngr m;
  // The start value -9 differs from the -1 that means no selection, so a test can tell places
  // never written from places cleared.
  Integer caret = -9, selStart = -9, selEnd = -9;

  // An added character is pushed after it is in the list, since the push is handed the list's own
  // element at i.
  void type(Integer i, char16_t c, TTextUndoType u = utNormal) {
    list->insert(i, fakeChar(c));
    EXPECT_TRUE(m.pushUndo(*list->get(i), i, etAdd, u));
  }
  // A removal is pushed first, while the character can still be read from the list.
  void backspace(Integer i) {
    EXPECT_TRUE(m.pushUndo(*list->get(i), i, etBackSpace, utNormal));
    list->remove(i);
  }
  void del(Integer i, TTextUndoType u = utNormal) {
    EXPECT_TRUE(m.pushUndo(*list->get(i), i, etDelete, u));
    list->remove(i);
  }
  // Both ends are included. The push comes before the change because it has to record the old
  // characters.
  void resize(Integer s, Integer e, Integer size) {
    EXPECT_TRUE(m.pushUndo(*list, s, e, etChangeSize));
    for (Integer i = s; i <= e; ++i) list->put(i, fakeChar(list->get(i)->FCharacter, size));
  }
  bool undo() { return m.Undo(*list, caret, selStart, selEnd); }
  bool redo() { return m.Redo(*list, caret, selStart, selEnd); }
  std::u16string text() const { return list->getText(); }
  // caret, selection start and end after the last undo or redo
  void expectPlace(Integer c, Integer s, Integer e) const {
    EXPECT_EQ(caret, c);
    EXPECT_EQ(selStart, s);
    EXPECT_EQ(selEnd, e);
  }
};

TEST(TextUndo, EditsUndoAndRedoAsGroups) {
  struct Case {
    const char* name;
    std::function<void(Editor&)> run;
  } cases[] = {
      {"a typed word is one group",
       [](Editor& ed) {
         ed.type(5, u'x');
         ed.type(6, u'y');
         ed.type(7, u'z');
         EXPECT_EQ(ed.m.getUndoCount(), 1);
         ASSERT_TRUE(ed.undo());
         EXPECT_EQ(ed.text(), u"0123456789ab");
         ed.expectPlace(5, -1, -1);
         ASSERT_TRUE(ed.redo());
         EXPECT_EQ(ed.text(), u"01234xyz56789ab");
         // Redo selects what it put back, 5 to 7, and sets the caret behind it at 8.
         ed.expectPlace(8, 5, 7);
       }},
      {"typing elsewhere starts a group",
       [](Editor& ed) {
         ed.type(5, u'x');
         ed.type(9, u'y');
         EXPECT_EQ(ed.m.getUndoCount(), 2);
       }},
      {"backspaces run leftwards",
       [](Editor& ed) {
         ed.backspace(9);
         ed.backspace(8);
         ed.backspace(7);
         ASSERT_EQ(ed.m.getUndoCount(), 1);
         // The group keeps the order in which the keys were pressed, so for backspaces the start
         // index lies above the end index.
         EXPECT_EQ(ed.m.undoList()[0]->FStartIndex, 9);
         EXPECT_EQ(ed.m.undoList()[0]->FEndIndex, 7);
         ASSERT_TRUE(ed.undo());
         EXPECT_EQ(ed.text(), u"0123456789ab");
         ed.expectPlace(10, 9, 7);
         ASSERT_TRUE(ed.redo());
         EXPECT_EQ(ed.text(), u"0123456ab");
         ed.expectPlace(7, -1, -1);
       }},
      {"deletes at one index",
       [](Editor& ed) {
         ed.del(4);
         ed.del(4);
         ed.del(4);
         EXPECT_EQ(ed.m.getUndoCount(), 1);
         ASSERT_TRUE(ed.undo());
         EXPECT_EQ(ed.text(), u"0123456789ab");
         // Three deletes at index 4 took characters 4, 5 and 6. They come back selected, with the
         // caret behind them.
         ed.expectPlace(7, 4, 6);
         ASSERT_TRUE(ed.redo());
         EXPECT_EQ(ed.text(), u"0123789ab");
         ed.expectPlace(4, -1, -1);
       }},
      {"the editor splits a run",
       [](Editor& ed) {
         ed.type(5, u'x');
         // Without this the y at 6 would directly continue the x at 5 and join its group.
         ed.m.setOldEditType(etNone);
         ed.type(6, u'y');
         EXPECT_EQ(ed.m.getUndoCount(), 2);
       }},
      {"a keystroke empties redo, an attribute change does not",
       [](Editor& ed) {
         ed.type(5, u'x');
         ed.type(1, u'y');
         ASSERT_TRUE(ed.undo());
         EXPECT_EQ(ed.m.getRedoCount(), 1);
         ed.resize(0, 2, 20);
         EXPECT_EQ(ed.m.getRedoCount(), 1);
         EXPECT_EQ(ed.m.getUndoCount(), 2);
         ed.type(0, u'z');
         EXPECT_EQ(ed.m.getRedoCount(), 0);
       }},
      {"a repeated change of one range keeps the state before the first",
       [](Editor& ed) {
         // The alignment belongs to the recorded state. The second push covers the same range and
         // joins the first, so undo goes back to centre and size 10 and redo to right and size 30.
         ed.list->FAlign = taCenter;
         ed.resize(2, 4, 20);
         ed.list->FAlign = taRight;
         ed.resize(2, 4, 30);
         EXPECT_EQ(ed.m.getUndoCount(), 1);
         ASSERT_TRUE(ed.undo());
         for (Integer i = 2; i <= 4; ++i)
           EXPECT_EQ(ed.list->get(i)->FFontData->FFont->size, 10) << i;
         EXPECT_EQ(ed.list->FAlign, taCenter);
         ed.expectPlace(5, 2, 4);
         ASSERT_TRUE(ed.redo());
         EXPECT_EQ(ed.list->get(3)->FFontData->FFont->size, 30);
         EXPECT_EQ(ed.list->FAlign, taRight);
         ed.expectPlace(5, 2, 4);
       }},
      {"typing over a selection is one step",
       [](Editor& ed) {
         // The three deletes and the typed character carry the same mark, which makes a single
         // undo take back both the new x and the removal of 2, 3 and 4.
         ed.del(2, utAddWithSelect);
         ed.del(2, utAddWithSelect);
         ed.del(2, utAddWithSelect);
         ed.type(2, u'x', utAddWithSelect);
         EXPECT_EQ(ed.text(), u"01x56789ab");
         ASSERT_TRUE(ed.undo());
         EXPECT_EQ(ed.text(), u"0123456789ab");
         EXPECT_EQ(ed.m.getUndoCount(), 0);
         ed.expectPlace(5, 2, 2);
         ASSERT_TRUE(ed.redo());
         EXPECT_EQ(ed.text(), u"01x56789ab");
         EXPECT_EQ(ed.m.getRedoCount(), 0);
         ed.expectPlace(3, 2, 2);
       }},
      {"refused pushes change neither the groups nor the last edit type",
       [](Editor& ed) {
         ed.type(5, u'x');
         ASSERT_TRUE(ed.undo());
         // A value that none of the refused pushes below would leave behind, so a changed last
         // edit type would show.
         ed.m.setOldEditType(etChangeBold);
         EXPECT_FALSE(ed.m.pushUndo(*ed.list->get(0), 0, etImeEndComposition, utNormal));
         EXPECT_EQ(ed.m.getRedoCount(), 0);  // emptied all the same
         // The text has 12 characters, so index 12 is one past the end. The next two pushes fail
         // on a negative start and on a type that is no attribute change.
         EXPECT_FALSE(ed.m.pushUndo(*ed.list, 3, 12, etChangeBold));
         EXPECT_FALSE(ed.m.pushUndo(*ed.list, -1, 2, etChangeBold));
         EXPECT_FALSE(ed.m.pushUndo(*ed.list, 1, 2, etDelete));
         EXPECT_EQ(ed.m.getUndoCount(), 0);
         EXPECT_EQ(ed.m.oldEditType(), etChangeBold);
       }},
      {"groups that no longer fit the list are dropped",
       [](Editor& ed) {
         ed.type(5, u'x');
         ed.type(6, u'y');
         ed.type(7, u'z');
         ed.list = test::fakeText(u"abc");
         // The group covers 5 to 7 but the list now holds three characters. It is dropped, and
         // text, caret and selection stay as they were.
         EXPECT_FALSE(ed.undo());
         EXPECT_EQ(ed.m.getUndoCount(), 0);
         EXPECT_EQ(ed.text(), u"abc");
         ed.expectPlace(-9, -9, -9);
         ed.list = test::fakeText(u"0123456789ab");
         ed.del(10);
         ed.del(10);
         ASSERT_TRUE(ed.undo());
         ed.list = test::fakeText(u"abc");
         // The successful undo above has moved the caret, so it is reset to show that the failing
         // redo does not write it.
         ed.caret = -9;
         EXPECT_FALSE(ed.redo());
         EXPECT_EQ(ed.m.getRedoCount(), 0);
         EXPECT_EQ(ed.text(), u"abc");
         EXPECT_EQ(ed.caret, -9);
       }},
      {"empty lists answer true and touch nothing",
       [](Editor& ed) {
         EXPECT_TRUE(ed.undo());
         EXPECT_TRUE(ed.redo());
         ed.expectPlace(-9, -9, -9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    c.run(ed);
  }
}

TEST(TextUndo, TheThousandAndFirstGroupDropsTheOldest) {
  Editor ed;
  for (Integer i = 0; i < TTextUndoMngr::kMaxGroups + 1; ++i) {
    // Otherwise the rising indices would read as one typed word and end up in a single group.
    ed.m.setOldEditType(etNone);
    EXPECT_TRUE(ed.m.pushUndo(*ed.list->get(0), i, etAdd, utNormal));
  }
  EXPECT_EQ(ed.m.getUndoCount(), TTextUndoMngr::kMaxGroups);
  // Indices 0 to kMaxGroups were pushed, one more than fit, so the group that started at 0 is
  // gone.
  EXPECT_EQ(ed.m.undoList().front()->FStartIndex, 1);
  EXPECT_EQ(ed.m.undoList().back()->FStartIndex, TTextUndoMngr::kMaxGroups);
  // Attribute changes do not count towards the limit.
  ed.m.setOldEditType(etNone);
  EXPECT_TRUE(ed.m.pushUndo(*ed.list, 0, 1, etChangeColor));
  EXPECT_EQ(ed.m.getUndoCount(), TTextUndoMngr::kMaxGroups + 1);
}

TEST(TextUndo, EditTypesAsGroupsKeepThem) {
  TTextUndoDataList g;
  const std::pair<TEditType, TEditType> rows[] = {{etAdd, etAdd},
                                                  {etAddFromIme, etAdd},
                                                  {etBackSpace, etBackSpace},
                                                  {etChangeAlign, etChangeAlign},
                                                  {etSetDialogInfo, etNone},
                                                  {etImeEndComposition, etNone},
                                                  {etNone, etNone}};
  // One group object takes all the rows in turn, so a type it does not keep has to overwrite the
  // previous one with etNone and not just leave it.
  for (auto [in, out] : rows) {
    g.setEditType(in);
    EXPECT_EQ(g.FEditType, out) << int(in);
  }
  // Typing from the input method does not continue typed keys.
  Editor ed;
  ed.type(5, u'x');
  ed.list->insert(6, fakeChar(u'y'));
  EXPECT_TRUE(ed.m.pushUndo(*ed.list->get(6), 6, etAddFromIme, utNormal));
  // Index 6 directly follows the x at 5, yet a second group starts. The groups cannot show the
  // difference afterwards, as both are stored as etAdd.
  EXPECT_EQ(ed.m.getUndoCount(), 2);
  EXPECT_EQ(ed.m.undoList().back()->FEditType, etAdd);
}

}  // namespace
}  // namespace vg
