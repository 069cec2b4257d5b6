// The shortcut file: what the writer puts down and the reader takes back, the version under
// any locale, attributes that are odd or missing, element order as lookup order, and failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "profile/shortCutFile.h"

namespace vg::app {
namespace {

QByteArray document(const char* body) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ShortCuts>") + body +
         "</ShortCuts>";
}

TEST(ShortCutFile, TheDefaultsGoOutAndComeBackInOrder) {
  CShortCutMngr t;
  t.initShortCutAll();
  t.appendObj({smOther, sbOther, 0, 0});
  const QByteArray text = shortCutText(t);
  EXPECT_TRUE(text.contains("<ShortCuts>"));
  EXPECT_TRUE(text.contains("<Info ShortCutVersion=\"1.01\"/>"));
  EXPECT_TRUE(text.contains(
      "<ShortCut Command=\"16\" Key=\"78\" Shift=\"false\" Ctrl=\"true\" Alt=\"false\"/>"));
  CShortCutMngr back;
  ASSERT_EQ(shortCutTextLoad(text, back), 0);
  EXPECT_FLOAT_EQ(back.FVersion, 1.01f);
  ASSERT_EQ(back.count(), t.count());
  for (Integer i = 0; i < t.count(); ++i) {
    const CShortCutObj &a = *t.getObj(i), &b = *back.getObj(i);
    EXPECT_EQ(a.FCommand, b.FCommand) << i;
    EXPECT_EQ(a.FKey, b.FKey) << i;
    EXPECT_EQ(a.FShift, b.FShift) << i;
    EXPECT_EQ(a.FCtrl, b.FCtrl) << i;
    EXPECT_EQ(a.FAlt, b.FAlt) << i;
    EXPECT_EQ(b.FMainType, smOther);
  }
}

TEST(ShortCutFile, TheVersionReadsWithAPointOrACommaUnderEveryLocale) {
  for (const QLocale& locale :
       {QLocale(QLocale::German), QLocale(QLocale::English), QLocale::c()}) {
    QLocale::setDefault(locale);
    for (const char* version : {"1.01", "1,01"}) {
      CShortCutMngr t;
      const QByteArray text = document(
          (QByteArray("<Info ShortCutVersion=\"") + version +
           "\"/><ShortCut Command=\"55\" Key=\"46\" Shift=\"false\" Ctrl=\"false\" Alt=\"false\"/>")
              .constData());
      ASSERT_EQ(shortCutTextLoad(text, t), 0) << version;
      EXPECT_FLOAT_EQ(t.FVersion, 1.01f) << version;
      // No migration of an older file: Backspace is not added.
      t.migrateShortCuts();
      EXPECT_EQ(t.getCommandFromKey(8, false, false, false), 0) << version;
    }
    // Written with a point whatever the locale.
    EXPECT_TRUE(shortCutText(CShortCutMngr()).contains("ShortCutVersion=\"1.01\""));
  }
  QLocale::setDefault(QLocale::c());
}

TEST(ShortCutFile, OddAttributesOrderAndMissingInfo) {
  CShortCutMngr t;
  const QByteArray text = document(
      "<ShortCut Command=\"65552\" Key=\"78\" Shift=\"1\" Ctrl=\"false\" Alt=\"false\"/>"
      "<Other/>"
      "<ShortCut Command=\"18\" Key=\"79\" Shift=\"maybe\" Ctrl=\"false\" Alt=\"false\"/>"
      "<ShortCut Command=\"19\" Key=\"79\" Ctrl=\"false\" Alt=\"false\"/>"
      "<ShortCut Command=\"20\" Key=\"17\" Shift=\"false\" Ctrl=\"false\" Alt=\"false\"/>"
      "<ShortCut Command=\"21\" Key=\"78\" Shift=\"true\" Ctrl=\"false\" Alt=\"false\"/>");
  EXPECT_EQ(shortCutTextLoad(text, t), kShortCutReadSkipped);
  // Without "Info" the file is a 1.0 one.
  EXPECT_FLOAT_EQ(t.FVersion, 1.0f);
  // 65552 keeps its low 16 bits; "1" is down; the key Ctrl alone is refused by the table.
  ASSERT_EQ(t.count(), 2);
  EXPECT_EQ(t.getObj(0)->FCommand, 16);
  EXPECT_TRUE(t.getObj(0)->FShift);
  // File order is lookup order: the first of two bindings of Shift+N answers.
  EXPECT_EQ(t.getCommandFromKey('N', true, false, false), 16);
}

TEST(ShortCutFile, FailuresAreCodes) {
  CShortCutMngr t;
  EXPECT_EQ(shortCutTextLoad("not xml at all", t), kShortCutReadFailed);
  EXPECT_EQ(shortCutTextLoad(document("<ShortCut Command=\"16\""), t), kShortCutReadFailed);
  EXPECT_EQ(shortCutTextLoad(document("<Info ShortCutVersion=\"one\"/>"), t), kShortCutReadFailed);
  EXPECT_EQ(shortCutFileLoad(QStringLiteral("/nonexistent/keyConfig.zsl"), t), kShortCutReadFailed);
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QString path = QDir(folder).filePath(QStringLiteral("keyConfig.zsl"));
  CShortCutMngr d;
  d.initShortCutAll();
  if (!QFile(path).open(QIODevice::WriteOnly)) {  // root writes anywhere
    EXPECT_EQ(shortCutFileSave(path, d), kShortCutWriteFailed);
  }
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString ok = dir.filePath(QStringLiteral("keyConfig.zsl"));
  ASSERT_EQ(shortCutFileSave(ok, d), 0);
  CShortCutMngr back;
  EXPECT_EQ(shortCutFileLoad(ok, back), 0);
  EXPECT_EQ(back.count(), d.count());
}

}  // namespace
}  // namespace vg::app
