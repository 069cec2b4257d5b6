// The shortcut table's own file and the shortcut dialog's import and export: what is read,
// what is warned about, what a failure leaves in the table, and where files go.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "profile/shortCutFile.h"
#include "profile/shortCutStore.h"

namespace vg::app {
namespace {

// The program's boxes and dialogs as the table sees them: warnings are recorded, the file
// dialogs answer the next chosen path (empty: cancelled) and record what they proposed.
struct StoreHost {
  static inline QStringList warnings;
  static inline QString chosen;
  static inline QStringList proposals;
  StoreHost() {
    warnings.clear();
    proposals.clear();
    chosen.clear();
    old = shortCutHost();
    setShortCutHost({[](const QString& text) { warnings << text; },
                     [](bool save, QString& path, const QString& folder) {
                       proposals << (save ? QStringLiteral("save ") : QStringLiteral("open ")) +
                                        path + u' ' + folder;
                       if (chosen.isEmpty()) return false;
                       path = chosen;
                       return true;
                     }});
  }
  ~StoreHost() { setShortCutHost(old); }
  SShortCutHost old;
};

QByteArray storeDocument(const char* body) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ShortCuts>") + body +
         "</ShortCuts>";
}

bool writeStoreFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The table a first start has: the defaults fitted to the command table.
CShortCutMngr fittedDefaults() {
  CShortCutMngr t;
  t.initShortCutAll();
  t.migrateShortCuts();
  return t;
}

void expectSameBindings(const CShortCutMngr& a, const CShortCutMngr& b) {
  ASSERT_EQ(a.count(), b.count());
  for (Integer i = 0; i < a.count(); ++i) {
    const CShortCutObj &x = *a.getObj(i), &y = *b.getObj(i);
    EXPECT_EQ(x.FCommand, y.FCommand) << i;
    EXPECT_EQ(x.FKey, y.FKey) << i;
    EXPECT_EQ(x.FShift, y.FShift) << i;
    EXPECT_EQ(x.FCtrl, y.FCtrl) << i;
    EXPECT_EQ(x.FAlt, y.FAlt) << i;
  }
}

constexpr const char* kStoreOneBinding =
    "<Info ShortCutVersion=\"1.01\"/>"
    "<ShortCut Command=\"48\" Key=\"116\" Shift=\"false\" Ctrl=\"false\" Alt=\"false\"/>";

TEST(ShortCutStore, AFirstStartTakesTheDefaultsAndWritesNothing) {
  StoreHost host;
  QTemporaryDir dir;
  CShortCutMngr t;
  t.shortCutPath = dir.filePath("preset/keyConfig.zsl");
  t.load();
  expectSameBindings(t, [] {
    CShortCutMngr d;
    d.initShortCutAll();
    return d;
  }());
  EXPECT_TRUE(host.warnings.isEmpty());
  EXPECT_FALSE(QFile::exists(t.shortCutPath));
  EXPECT_FALSE(QDir(dir.filePath("preset")).exists());
}

// A read file is fitted; a damaged one warns and leaves the defaults (of the current version:
// the 1.0 migration does not run on them); skipped elements warn and keep the rest.
TEST(ShortCutStore, LoadingReportsAndFits) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keyConfig.zsl");
  struct Case {
    QByteArray text;
    const char* warning;  // nullptr: none
    bool defaults;
  };
  for (const Case& c : {
           Case{storeDocument(kStoreOneBinding), nullptr, false},
           Case{"<ShortCuts><ShortCut Command=", "ショートカット集の読み込みに失敗しました (err=9)",
                true},
           Case{storeDocument("<Info ShortCutVersion=\"x\"/>"),
                "ショートカット集の読み込みに失敗しました (err=9)", true},
           Case{storeDocument("<Info ShortCutVersion=\"1.01\"/>"
                              "<ShortCut Command=\"48\" Key=\"116\" Shift=\"false\" Ctrl=\"false\" "
                              "Alt=\"false\"/>"
                              "<ShortCut Command=\"49\" Key=\"117\" Shift=\"maybe\" Ctrl=\"false\" "
                              "Alt=\"false\"/>"),
                "ショートカット集読み込み中にエラーが検出されました (err=72)", false},
       }) {
    StoreHost host;
    ASSERT_TRUE(writeStoreFile(path, c.text));
    CShortCutMngr t;
    t.shortCutPath = path;
    t.load();
    EXPECT_EQ(host.warnings,
              c.warning != nullptr ? QStringList{QString::fromUtf8(c.warning)} : QStringList{})
        << c.text.toStdString();
    if (c.defaults) {
      expectSameBindings(t, fittedDefaults());
      EXPECT_FLOAT_EQ(t.FVersion, kShortCutVersion);
    } else {
      // Undo on F5 first; every other command present once fitted, unbound.
      EXPECT_EQ(t.getCommandFromKey(116, false, false, false), 48);
      EXPECT_EQ(t.getCommandFromKey('Z', false, true, false), 0);
      EXPECT_EQ(t.count(), kShortCutSlotCount);
    }
  }
}

TEST(ShortCutStore, SavingMakesTheFolderAndAFailureKeepsTheTable) {
  StoreHost host;
  QTemporaryDir dir;
  CShortCutMngr t;
  t.initShortCutAll();
  t.shortCutPath = dir.filePath("a/preset/keyConfig.zsl");
  EXPECT_EQ(t.save(), 0);
  CShortCutMngr back;
  ASSERT_EQ(shortCutFileLoad(t.shortCutPath, back), 0);
  expectSameBindings(back, t);
  EXPECT_TRUE(host.warnings.isEmpty());

  // A preset folder that cannot be made (a file has its name): the warning with the code, the
  // table as it was (a failed read's defaults do not replace it).
  ASSERT_TRUE(t.setKey(0, 116, false, false, false));
  const CShortCutMngr before = t;
  ASSERT_TRUE(writeStoreFile(dir.filePath("blocked"), "x"));
  t.shortCutPath = dir.filePath("blocked/keyConfig.zsl");
  EXPECT_EQ(t.save(), kShortCutWriteFailed);
  EXPECT_EQ(host.warnings,
            QStringList{QStringLiteral("ショートカット集の保存に失敗しました (err=8)")});
  expectSameBindings(t, before);
}

TEST(ShortCutStore, ImportReadsIntoTheDialogsCopyAndExportWritesTheTable) {
  StoreHost host;
  QTemporaryDir dir;
  CShortCutMngr t;
  t.initShortCutAll();
  t.shortCutPath = dir.filePath("preset/keyConfig.zsl");
  const CShortCutMngr own = t;

  // Cancelled: the copy is emptied, nothing else happens.
  CShortCutMngr copy = t;
  EXPECT_FALSE(t.doImport(copy));
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(host.proposals,
            QStringList{QStringLiteral("open ") + t.shortCutPath + u' ' + dir.filePath("preset")});

  // A good file: read into the copy and fitted.
  host.chosen = dir.filePath("mine.zsl");
  ASSERT_TRUE(writeStoreFile(host.chosen, storeDocument(kStoreOneBinding)));
  EXPECT_TRUE(t.doImport(copy));
  EXPECT_EQ(copy.getCommandFromKey(116, false, false, false), 48);
  EXPECT_EQ(copy.count(), kShortCutSlotCount);

  // A damaged one: the warning, the copy gets the defaults; the program's table is untouched.
  ASSERT_TRUE(writeStoreFile(host.chosen, "not xml"));
  EXPECT_TRUE(t.doImport(copy));
  expectSameBindings(copy, fittedDefaults());
  expectSameBindings(t, own);
  EXPECT_EQ(host.warnings.size(), 1);

  // Export: the table to the chosen file; cancelled, nothing is written.
  host.chosen = dir.filePath("out.zsl");
  EXPECT_TRUE(t.doExport());
  CShortCutMngr back;
  ASSERT_EQ(shortCutFileLoad(host.chosen, back), 0);
  expectSameBindings(back, t);
  host.chosen.clear();
  EXPECT_FALSE(t.doExport());
  EXPECT_EQ(host.proposals.last().left(5), QStringLiteral("save "));
}

}  // namespace
}  // namespace vg::app
