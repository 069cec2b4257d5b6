// The shortcut dialog driven with the keys a user presses on its list: a combination captured
// and committed, a key used elsewhere replacing that binding, the row's own key, another key of
// the same command, the fixed Enter rows, the tool group's rules, Escape, the defaults behind a
// question, OK and Cancel on the main window's table, and its picture with a duplicate message.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/messageBoxes.h"
#include "app/shortCutSetupDialog.h"
#include "appTestSupport.h"
#include "profile/shortCutStore.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// The tests drive a real TShortCutSetupForm: open() shows it over the fixture's table, QTest
// events go to its list and buttons, and the checks read back the cells, the message, the button
// states and edited(), the form's working copy. A captured key is provisional until Return or a
// button commits it to that copy, and the fixture's table is expected to change only on OK. Rows
// are addressed by position, with the new-file command in row 0 of the group first shown. A test
// that wants its own bindings must therefore fill the table before calling open().
constexpr Integer kNewFile = 16, kSaveFile = 21;

class ShortCutSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Widgets need a running QApplication, so this comes before a test builds its form.
    test::testApp();
    table.initShortCutAll();
    table.setType();
  }
  // The form shown, as the user meets it (the list has the focus).
  std::unique_ptr<TShortCutSetupForm> open() {
    // The form writes the result back into this table on OK, so the table is a fixture member that
    // outlives the forms held by the test bodies.
    auto form = std::make_unique<TShortCutSetupForm>(table);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->valueListEditor->setFocus();
    return form;
  }
  static void press(TShortCutSetupForm& f, Qt::Key key, Qt::KeyboardModifiers m = {}) {
    // The events go straight to the list, not to whichever widget has the focus, so a press still
    // reaches it after a button was clicked or a group chosen in the tree.
    QTest::keyClick(f.valueListEditor, key, m);
  }
  // Ctrl held, then the letter: the capture of Ctrl+letter.
  static void pressCtrl(TShortCutSetupForm& f, Qt::Key letter) {
    press(f, Qt::Key_Control, Qt::ControlModifier);
    press(f, letter, Qt::ControlModifier);
  }
  // Column 1 holds the key text and column 0 the command's name. An unbound command has an empty
  // key text, and a command's second binding has a row with an empty name.
  static QString value(TShortCutSetupForm& f, int row) {
    return f.valueListEditor->item(row, 1)->text();
  }
  static QString name(TShortCutSetupForm& f, int row) {
    return f.valueListEditor->item(row, 0)->text();
  }
  // Compares the whole text, so "Enter" does not find "Ctrl+Enter". The result is the first
  // matching row or -1, which callers must rule out before clicking.
  static int rowOf(TShortCutSetupForm& f, const QString& keyText) {
    for (int r = 0; r < f.valueListEditor->rowCount(); ++r)
      if (value(f, r) == keyText) return r;
    return -1;
  }
  // The groups are nested in the tree, hence the recursive search. A failed ASSERT leaves only
  // this helper; the calling test carries on with the old group.
  static void showGroup(TShortCutSetupForm& f, const QString& text) {
    const auto found = f.TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    f.TreeView->setCurrentItem(found[0]);
  }
  static void clickRow(TShortCutSetupForm& f, int row) {
    // visualItemRect answers in viewport coordinates, and an item view takes its mouse events on
    // the viewport, so the click has to go there and not to the table widget itself.
    const QRect r = f.valueListEditor->visualItemRect(f.valueListEditor->item(row, 1));
    QTest::mouseClick(f.valueListEditor->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Tells two cases apart: -1 when the command has no entry in the table, 0 when it has an entry
  // without a key.
  Integer keyOf(const CShortCutMngr& t, Integer command) const {
    const CShortCutObj* o = t.getObjByCommand(command);
    return o != nullptr ? o->FKey : -1;
  }
  CShortCutMngr table;
};

TEST_F(ShortCutSetupTest, CtrlThenSThenEnterBindsCtrlSAndOkHandsTheTableBack) {
  table.clear();  // nothing bound: no key is used elsewhere
  auto f = open();
  EXPECT_EQ(f->minimumSize(), f->size());  // never smaller than it starts
  ASSERT_EQ(name(*f, 0), QString::fromUtf16(u"新規作成"));
  EXPECT_TRUE(value(*f, 0).isEmpty());
  pressCtrl(*f, Qt::Key_S);
  EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(f->lblMessage->text().isEmpty());
  EXPECT_TRUE(f->btnDecision->isEnabled());
  EXPECT_TRUE(f->btnCancel1->isEnabled());
  // No further row can be added while a capture is waiting for its decision; the button comes back
  // after Return.
  EXPECT_FALSE(f->btnAdd->isEnabled());
  press(*f, Qt::Key_Return);
  EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+S"));
  EXPECT_FALSE(f->btnDecision->isEnabled());
  EXPECT_TRUE(f->btnAdd->isEnabled());
  EXPECT_TRUE(table.empty());  // only the copy so far
  f->btnOk->click();
  EXPECT_EQ(f->result(), 1);
  EXPECT_EQ(table.getCommandFromKey('S', false, true, false), kNewFile);
}

TEST_F(ShortCutSetupTest, AKeyOfAnotherCommandAsksAndEnterMovesIt) {
  auto f = open();
  ASSERT_EQ(value(*f, 0), QStringLiteral("Ctrl+N"));
  pressCtrl(*f, Qt::Key_S);
  // The manager's getErrorString separates these lines with CR LF, while the label is expected to
  // hold plain LF.
  const QString expected = QStringLiteral("Ctrl+S は既に使用されています。\n\n重複先：\n") +
                           QString::fromUtf16(u"[メニュー] - [ファイル] - [上書き保存]");
  EXPECT_EQ(f->lblMessage->text(), expected);
  EXPECT_TRUE(f->btnDup->isVisible());
  EXPECT_EQ(f->btnDup->text(), QString::fromUtf16(u"重複先を削除して確定"));
  vg::test::expectGolden(f->grab().toImage(), "shortcut_duplicate.png");
  // Until this press the capture has changed neither binding. Return both takes Ctrl+S from the
  // save command and gives it to row 0.
  press(*f, Qt::Key_Return);
  EXPECT_FALSE(f->btnDup->isVisible());
  EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+S"));
  const CShortCutMngr& e = f->edited();
  EXPECT_EQ(e.getCommandFromKey('S', false, true, false), kNewFile);
  // The save command keeps its row with no key.
  const Integer save = e.getIndexFromCommand(QString::fromUtf16(u"上書き保存"), smMenu, sbFile);
  ASSERT_GE(save, 0);
  EXPECT_EQ(e.getObj(save)->FKey, 0);
  EXPECT_FALSE(e.existMultipleKeys(kSaveFile));
  // The duplicate button does the same from the capture.
  press(*f, Qt::Key_Down);
  // Down has moved to row 1, and Ctrl+S now belongs to command 16, so this capture collides with
  // the binding committed above.
  pressCtrl(*f, Qt::Key_S);
  ASSERT_TRUE(f->btnDup->isVisible());
  f->btnDup->click();
  EXPECT_EQ(f->edited().getCommandFromKey('S', false, true, false), 17);
}

// One command with two bindings fills two rows. Capturing Ctrl+N on row 0 repeats the row's own
// key and is no error, but F5 is held by row 1 of the same command, so it can be neither committed
// nor moved.
TEST_F(ShortCutSetupTest, TheRowsOwnKeyIsNoErrorAndTheCommandsOtherKeyDisablesTheButtons) {
  table.clear();
  table.setData(0, smMenu, sbFile, kNewFile, 'N', false, true, false, false);
  table.setData(1, smMenu, sbFile, kNewFile, 0x74, false, false, false, false);  // F5
  auto f = open();
  ASSERT_EQ(value(*f, 0), QStringLiteral("Ctrl+N"));
  ASSERT_EQ(value(*f, 1), QStringLiteral("F5"));
  EXPECT_TRUE(name(*f, 1).isEmpty());
  pressCtrl(*f, Qt::Key_N);
  EXPECT_TRUE(f->lblMessage->text().isEmpty());
  EXPECT_EQ(f->errorType(), seNone);
  // Ends the Ctrl+N capture first, so that F5 is judged as a new one.
  press(*f, Qt::Key_Escape);
  press(*f, Qt::Key_F5);
  EXPECT_EQ(f->errorType(), seSameGroup);
  EXPECT_EQ(f->lblMessage->text(),
            QString::fromUtf16(u"F5 は同じコマンドで既に使用されています。"));
  for (QPushButton* b : {f->btnDecision, f->btnCancel1, f->btnAdd, f->btnDelete})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_FALSE(f->btnDup->isVisible());
}

TEST_F(ShortCutSetupTest, EscapeOrAnotherRowRestoresTheStoredKey) {
  auto f = open();
  press(*f, Qt::Key_F3);
  EXPECT_EQ(value(*f, 0), QStringLiteral("F3"));
  press(*f, Qt::Key_Escape);
  EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+N"));
  // State 0 means that no capture is in progress.
  EXPECT_EQ(f->state(), 0);
  press(*f, Qt::Key_F3);
  // Leaving the row drops the capture as Escape does: F3 (key code 0x72) must not reach the edit
  // copy, where a lookup then gives command 0.
  clickRow(*f, 2);
  EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+N"));
  EXPECT_EQ(f->edited().getCommandFromKey(0x72, false, false, false), 0);
}

TEST_F(ShortCutSetupTest, AnEnterRowIsFixedButAnAddedRowBelowItTakesAKey) {
  auto f = open();
  showGroup(*f, QString::fromUtf16(u"イベント"));
  const int enter = rowOf(*f, QStringLiteral("Enter"));
  ASSERT_GE(enter, 0);
  clickRow(*f, enter);
  press(*f, Qt::Key_F3);
  EXPECT_EQ(f->errorType(), seFixed);
  EXPECT_EQ(f->lblMessage->text(), QString::fromUtf16(u"このショートカットキーは変更できません。"));
  EXPECT_EQ(value(*f, enter), QStringLiteral("Enter"));
  // Clicking the row again ends the refused capture; only then is the add button usable.
  clickRow(*f, enter);
  ASSERT_TRUE(f->btnAdd->isEnabled());
  f->btnAdd->click();
  // The added row goes directly below the fixed one and becomes current, so the next key press
  // lands on it without a click.
  ASSERT_EQ(f->valueListEditor->currentRow(), enter + 1);
  press(*f, Qt::Key_F3);
  EXPECT_EQ(f->errorType(), seNone);
  press(*f, Qt::Key_Return);
  // The command is looked up by its new key because the test does not know which command owns the
  // Enter row. Having multiple keys then shows that Enter stayed beside F3.
  const Integer command = f->edited().getCommandFromKey(0x72, false, false, false);
  EXPECT_NE(command, 0);
  EXPECT_TRUE(f->edited().existMultipleKeys(command));
  EXPECT_EQ(value(*f, enter + 1), QStringLiteral("F3"));
}

TEST_F(ShortCutSetupTest, TheToolGroupTakesPlainLettersAndNoAddedRows) {
  auto f = open();
  showGroup(*f, QString::fromUtf16(u"ツール"));
  ASSERT_GT(f->valueListEditor->rowCount(), 0);
  clickRow(*f, 0);
  EXPECT_FALSE(f->btnAdd->isEnabled());
  // Shift spoils the combination although the key is a letter: tools take A to Z without
  // modifiers.
  press(*f, Qt::Key_A, Qt::ShiftModifier);
  EXPECT_EQ(f->errorType(), seNotToolCombination);
  EXPECT_TRUE(f->lblMessage->text().contains(
      QString::fromUtf16(u"ツールのショートカットはA～Zのみ使用可能です。")));
  // A menu key with Shift and a letter is the tools' switch.
  showGroup(*f, QString::fromUtf16(u"ファイル"));
  press(*f, Qt::Key_Shift, Qt::ShiftModifier);
  press(*f, Qt::Key_Q, Qt::ShiftModifier);
  EXPECT_EQ(f->errorType(), seToolChange);
}

// Each block opens its own form on the same table. No leaves the row alone, Yes followed by Cancel
// changes only the copy, and Yes followed by OK replaces the whole table, so the F3 binding is
// gone at the end.
TEST_F(ShortCutSetupTest, TheDefaultsComeBackOnlyAfterYesAndReachTheTableOnlyOnOk) {
  table.clear();
  table.setData(0, smMenu, sbFile, kNewFile, 0x72, false, false, false, false);
  {
    auto f = open();
    test::RecordingPresenter no(mrNo);
    f->btnInit->click();
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(no.boxes[0].text, QString::fromUtf16(u"ショートカット設定を初期化しますか?"));
    EXPECT_EQ(value(*f, 0), QStringLiteral("F3"));
  }
  {
    auto f = open();
    test::RecordingPresenter yes(mrYes);
    f->btnInit->click();
    EXPECT_EQ(value(*f, 0), QStringLiteral("Ctrl+N"));
    // The row already shows the default, yet the table still holds its single F3 binding because
    // only the copy was reset.
    EXPECT_EQ(table.count(), 1);
    f->btnCancel2->click();
    EXPECT_EQ(f->result(), 2);
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(keyOf(table, kNewFile), 0x72);
  }
  {
    auto f = open();
    test::RecordingPresenter yes(mrYes);
    f->btnInit->click();
    f->btnOk->click();
    EXPECT_EQ(table.getCommandFromKey('N', false, true, false), kNewFile);
    EXPECT_EQ(table.getCommandFromKey(0x72, false, false, false), 0);
  }
}

// Deleting removes the key but keeps the command's row and name. With nothing left to take, the
// button then turns itself off.
TEST_F(ShortCutSetupTest, TheDeleteButtonTakesTheRowsKey) {
  auto f = open();
  ASSERT_TRUE(f->btnDelete->isEnabled());
  f->btnDelete->click();
  EXPECT_TRUE(value(*f, 0).isEmpty());
  EXPECT_EQ(name(*f, 0), QString::fromUtf16(u"新規作成"));
  EXPECT_EQ(f->edited().getCommandFromKey('N', false, true, false), 0);
  EXPECT_FALSE(f->btnDelete->isEnabled());
}

// The chosen file of the export and import dialogs.
QString gShortCutChosen;
// Ignores whether it is asked to save or to open and answers the same path, so the import reads
// exactly what the export wrote.
bool chooseShortCutTestFile(bool, QString& path, const QString&) {
  path = gShortCutChosen;
  return true;
}

TEST_F(ShortCutSetupTest, AnExportedTableImportsIntoTheEditCopy) {
  QTemporaryDir dir;
  gShortCutChosen = dir.filePath(QStringLiteral("mine.zsl"));
  // The host is shared by the whole process, so it is put back before the last check. The checks
  // in between are EXPECTs, which let the test run on to that point.
  const SShortCutHost old = shortCutHost();
  setShortCutHost({nullptr, chooseShortCutTestFile});
  {
    auto f = open();
    press(*f, Qt::Key_F3);
    press(*f, Qt::Key_Return);
    // The export takes the edit copy, not the table: F3 is committed but then cancelled, and the
    // import below still finds it in the file.
    f->btnExport->click();
    EXPECT_TRUE(QFile::exists(gShortCutChosen));
    f->btnCancel2->click();
  }
  EXPECT_EQ(table.getCommandFromKey(0x72, false, false, false), 0);
  {
    auto f = open();
    f->btnImport->click();
    EXPECT_EQ(value(*f, 0), QStringLiteral("F3"));
    f->btnOk->click();
  }
  setShortCutHost(old);
  EXPECT_EQ(table.getCommandFromKey(0x72, false, false, false), kNewFile);
}

}  // namespace
}  // namespace vg::app
