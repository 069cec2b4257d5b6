// Recent-file lists: ordering, limits, case, captions, the store, the menu they build and a
// click on an entry.
#include "app/mruFileList.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include "app/recentLists.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// Checks the recent-file list in memory, in its INI store and in the menus it builds. SetUp
// redirects user-scope INI settings to a temporary folder, so Loaded and Save work on a file that
// lasts for one test. Tests of ordering and menus switch AutoSave off and fill the list by hand;
// store tests write the file first, then configure the list, and only then call Loaded. The menu
// follows the list, so setFileMenu may come before or after the entries.
struct MruFixture : ::testing::Test {
  QTemporaryDir tmp;
  void SetUp() override {
    test::testApp();
    // Has to run before a list opens its settings: setPath does not affect QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path());
  }
  // QSettings forms the user-scope path as folder/organisation/application.ini, so this has to
  // match the names the list stores under.
  QString storeFile() const { return tmp.filePath("Mistfold/Verdigrain6.ini"); }
  static QStringList entries(std::initializer_list<const char*> names) {
    QStringList l;
    for (const char* n : names) l << QString::fromUtf8(n);
    return l;
  }
  // A list that never touches the store unless a test asks.
  static void fill(TMRUFileList& list, int count) {
    // Inserts backwards at the front, so a count of 3 adds /f3, /f2, /f1 and leaves /f1, /f2, /f3.
    for (int i = count; i >= 1; --i) list.InsertItem(0, QStringLiteral("/f%1").arg(i));
  }
};

TEST_F(MruFixture, InsertAddAndCase) {
  TMRUFileList list;
  list.AutoSave = false;
  list.setMaximum(9);
  fill(list, 5);
  ASSERT_EQ(list.Items(), entries({"/f1", "/f2", "/f3", "/f4", "/f5"}));
  list.InsertItem(2, "/F4");  // already there (case ignored): moves to the top
  // The index 2 is ignored for a known path, and the entry keeps its old spelling /f4. A new path,
  // as in the next step, does go to the index asked for.
  EXPECT_EQ(list.Items(), entries({"/f4", "/f1", "/f2", "/f3", "/f5"}));
  list.InsertItem(2, "/new");
  EXPECT_EQ(list.Items()[2], "/new");
  // AddItem appends new paths but, like InsertItem, moves a known one to the top.
  list.AddItem("/f5");
  EXPECT_EQ(list.Items().front(), "/f5");

  TMRUFileList full;
  full.AutoSave = false;
  full.setMaximum(9);
  fill(full, 9);
  full.InsertItem(0, "/y");
  EXPECT_EQ(full.Items().size(), 9);
  EXPECT_EQ(full.Items().front(), "/y");
  EXPECT_EQ(full.Items().back(), "/f8");  // the ninth was dropped
  const QStringList before = full.Items();
  full.AddItem("/z");  // appended and trimmed away at once
  EXPECT_EQ(full.Items(), before);

  // A smaller maximum trims from the end at once, without waiting for an insert.
  full.setMaximum(3);
  EXPECT_EQ(full.Items(), entries({"/y", "/f1", "/f2"}));
  // The old path is matched without regard to case; the new one takes over its position.
  full.ReplaceItem("/F1", "/g");
  EXPECT_EQ(full.Items(), entries({"/y", "/g", "/f2"}));
  full.RemoveItem("/Y");
  EXPECT_EQ(full.Items(), entries({"/g", "/f2"}));
}

TEST_F(MruFixture, StoreRoundTripAndTrimOnNextInsert) {
  {
    QSettings store(storeFile(), QSettings::IniFormat);
    // Twelve entries, three more than the maximum of nine, so loading has to cut.
    for (int i = 0; i < 12; ++i)
      store.setValue(QStringLiteral("fileMRU/path%1").arg(i), QStringLiteral("/doc%1").arg(i));
    store.setValue("fileMRU/zzz", "");  // empty text adds nothing
    store.sync();
  }
  TMRUFileList list;
  configureRecentList(list, RecentList::Files);
  list.Loaded();
  ASSERT_EQ(list.Items().size(), 9);    // the first Maximum entries
  EXPECT_EQ(list.Items()[2], "/doc2");  // in the order of the numbers
  EXPECT_EQ(list.Items()[8], "/doc8");
  list.InsertItem(0, "/fresh");
  EXPECT_EQ(list.Items().size(), 9);
  // /fresh pushed the nine loaded entries down by one, so /doc8 fell off the end.
  EXPECT_EQ(list.Items()[8], "/doc7");

  ASSERT_TRUE(list.Save());
  auto group = test::readIniText(storeFile())["fileMRU"];
  EXPECT_EQ(group.size(), 9);
  EXPECT_EQ(group.value("path0"), "/fresh");
  // The store held path9 to path11 and zzz before; saving must remove such old keys, or they would
  // come back at the next load.
  EXPECT_FALSE(group.contains("path9"));
  EXPECT_FALSE(group.contains("zzz"));

  TMRUFileList empty;
  configureRecentList(empty, RecentList::Files);
  ASSERT_TRUE(empty.Save());  // deletes the group and writes nothing
  EXPECT_FALSE(test::readIniText(storeFile()).contains("fileMRU"));

  TMRUFileList windows;
  configureRecentList(windows, RecentList::Windows);
  EXPECT_FALSE(windows.AutoSave);
  EXPECT_EQ(windows.Maximum(), 9);
  EXPECT_EQ(windows.MaxCaptionWidth(), 0);
}

TEST_F(MruFixture, MenuItemsAndCaptions) {
  QMenu file;
  file.addAction("Open");
  QAction* anchor = file.addAction("Exit");
  TMRUFileList list;
  list.AutoSave = false;
  list.setMaximum(12);
  list.setMaxCaptionWidth(0);
  list.setFileMenu(anchor);
  fill(list, 10);
  // Separator and entries right before the anchor.
  QList<QAction*> acts = file.actions();
  // Open, the separator, ten entries and Exit make 13, so the entries sit at 2 to 11.
  ASSERT_EQ(acts.size(), 13);
  EXPECT_TRUE(acts[1]->isSeparator());
  EXPECT_EQ(acts[2]->text(), "&1 /f1");
  EXPECT_EQ(acts[11]->text(), "&10 /f10");
  // The cast relies on the list creating its entries as TMRUMenuItem. ItemNumber counts from 1,
  // like the caption.
  EXPECT_EQ(static_cast<TMRUMenuItem*>(acts[11])->ItemNumber, 10);
  EXPECT_EQ(acts[12], anchor);

  // As a submenu without separator; the old items go.
  list.setInsertSeparator(false);
  list.setSubmenuName("Recent");
  list.setUseSubmenu(true);
  acts = file.actions();
  // Open, the submenu and Exit: the ten entries and the separator have left the file menu itself.
  ASSERT_EQ(acts.size(), 3);
  EXPECT_EQ(acts[1]->text(), "Recent");
  ASSERT_NE(acts[1]->menu(), nullptr);
  EXPECT_EQ(acts[1]->menu()->actions().size(), 10);

  list.setFileMenu(nullptr);  // items leave the old menu
  EXPECT_EQ(file.actions().size(), 2);
}

TEST_F(MruFixture, ClickedMaterialLeavesTheListBeforeTheHandlerRuns) {
  QMenu menu;
  QAction* anchor = menu.addAction("Materials");
  TMRUFileList list;
  configureRecentList(list, RecentList::Materials);
  // Comes after configureRecentList, so that the configuration cannot switch saving on again.
  list.AutoSave = false;
  list.setFileMenu(anchor);
  fill(list, 3);
  QMenu* sub = menu.actions()[1]->menu();
  ASSERT_NE(sub, nullptr);
  QString opened;
  QStringList seenEntries;
  // Stays -1 if the handler never runs, so the check for 2 then fails.
  int itemsWhenOpened = -1;
  list.OnMRUItemClick = [&](QObject* sender, const QString& path) {
    opened = path;
    seenEntries = list.Items();
    // Looks the submenu up again instead of using sub, as the list may have rebuilt it when the
    // entry was removed.
    itemsWhenOpened = int(menu.actions()[1]->menu()->actions().size());
    EXPECT_EQ(static_cast<TMRUMenuItem*>(sender)->ItemNumber, 2);  // still alive
  };
  // Index 1 is the second entry, /f2, so /f1 and /f3 remain.
  sub->actions()[1]->trigger();
  EXPECT_EQ(opened, "/f2");
  EXPECT_EQ(seenEntries, entries({"/f1", "/f3"}));
  EXPECT_EQ(itemsWhenOpened, 2);
}

TEST_F(MruFixture, AHugeStoreLoadsOnlyTheMaximum) {
  // 10^4 stored entries: nine are loaded, the menu holds nine and the save writes nine.
  {
    QSettings store(storeFile(), QSettings::IniFormat);
    store.beginGroup("fileMRU");
    for (int i = 0; i < 10000; ++i)
      store.setValue(QStringLiteral("path%1").arg(i), QStringLiteral("/doc%1").arg(i));
    store.endGroup();
    store.sync();
  }
  QMenu file;
  QAction* anchor = file.addAction("Exit");
  TMRUFileList list;
  configureRecentList(list, RecentList::Files);
  list.setFileMenu(anchor);
  list.Loaded();
  ASSERT_EQ(list.Items().size(), 9);
  // As text, path10 sorts before path2, so /doc8 stands here only if the keys are read by number.
  EXPECT_EQ(list.Items()[8], "/doc8");
  ASSERT_TRUE(list.Save());
  EXPECT_EQ(test::readIniText(storeFile())["fileMRU"].size(), 9);
}

TEST_F(MruFixture, APathOfThousandsOfFoldersShortens) {
  const QFontMetrics fm(QFont("Sans", 10));
  QString path;
  for (int i = 0; i < 3000; ++i) path += QStringLiteral("/d%1").arg(i);
  path += QStringLiteral("/picture.vgd");
  const QString expected = "/.../d2998/d2999/picture.vgd";
  // Given just the width of the expected text, the longest form that fits must come back: folders
  // go from the front until two of the 3000 are left.
  EXPECT_EQ(minimizeName(path, fm, fm.horizontalAdvance(expected)), expected);
  // Nothing fits one pixel; the bare file name is the shortest form and is returned even when too
  // wide.
  EXPECT_EQ(minimizeName(path, fm, 1), "picture.vgd");
}

TEST_F(MruFixture, PathsShortenFromTheFront) {
  const QFontMetrics fm(QFont("Sans", 10));
  const QString path = "/home/artist/work/2026/picture.vgd";
  EXPECT_EQ(minimizeName(path, fm, 100000), path);
  // Longest form first. Each width is measured with the same font, so the test does not depend on
  // which font stands in for Sans.
  for (const char* expected : {"/.../artist/work/2026/picture.vgd", "/.../2026/picture.vgd",
                               "/.../picture.vgd", ".../picture.vgd", "picture.vgd"}) {
    EXPECT_EQ(minimizeName(path, fm, fm.horizontalAdvance(expected)), expected);
  }
  EXPECT_EQ(minimizeName(path, fm, 1), "picture.vgd");
}

}  // namespace
}  // namespace vg::app
