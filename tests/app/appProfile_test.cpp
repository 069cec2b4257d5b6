// The profile: the defaults an empty store gives (checked against a store written by hand from
// the value tables), the load rules, the floating-form records, a full round trip, the
// environment and folder rules and the workspace list.
#include "profile/appProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <bit>
#include <cstring>
#include <random>

#include "profile/profileTable.h"
#include "profile/registerUtil.h"
#include "appTestSupport.h"

namespace vg::app {
namespace {

// A profile in a fixed environment: program in /opt/verdigrain, Documents of an artist,
// English locale, workspaces in a temporary folder.
struct ProfileFixture : ::testing::Test {
  // gtest makes a new fixture for each test, so each one begins with an empty folder and no store,
  // and the folder goes with the fixture.
  QTemporaryDir tmp;
  QString storePath() const { return tmp.filePath("store.ini"); }

  // Must run before loadSections(), which draws on these values: an empty store takes lastCP from
  // curCP, and a stored mainWinW of 5000 is cut to the screen's 1920. Setting them here keeps the
  // results independent of the machine running the test.
  void setEnvironment(CAppProfile& p) const {
    p.localeID = 0x0409;
    p.curCP = 1252;
    p.appPath = "/opt/verdigrain";
    p.documentPath = "/home/artist/Documents";
    p.presetPath = "/opt/verdigrain/preset";
    p.workspacePath = tmp.filePath("workspace");
    p.primaryScreen = QSize(1920, 1080);
  }
  void load(CAppProfile& p) const {
    setEnvironment(p);
    QSettings store(storePath(), QSettings::IniFormat);
    p.loadSections(store);
  }
  // Does not set the environment itself, so p must have come through load() or setEnvironment().
  // The sync puts the values in the file before a test reads it back as text.
  void save(CAppProfile& p) const {
    QSettings store(storePath(), QSettings::IniFormat);
    p.saveSections(store);
    store.sync();
  }
  // Adds to whatever the store already holds; a test that wants only its own values removes the
  // file first. The values go in as text, as in a store edited by hand, so the loader's own
  // parsing is what gets tested.
  void seed(std::initializer_list<std::tuple<const char*, const char*, const char*>> values) const {
    QSettings store(storePath(), QSettings::IniFormat);
    for (auto [group, name, text] : values)
      store.setValue(QString(group) + "/" + name, QString(text));
    store.sync();
  }
};

TEST_F(ProfileFixture, EmptyStoreWritesEveryTabledDefault) {
  CAppProfile p;
  load(p);
  EXPECT_EQ(p.RotateStepAngle, 10);
  EXPECT_TRUE(p.EnbLblDrag && p.EnbLblDblClk);
  EXPECT_EQ(p.lastCP, 1252);
  EXPECT_EQ(p.lastLCID, 0x0409);
  save(p);
  const test::IniContents expected = test::readIniText(VG_TEST_DATA_DIR "/emptyProfile.ini");
  const test::IniContents written = test::readIniText(storePath());
  // Compares the groups first and stops on a difference, since the loops below walk only the
  // expected groups.
  ASSERT_EQ(written.keys(), expected.keys());
  for (const QString& group : expected.keys()) {
    SCOPED_TRACE(group.toStdString());
    for (const QString& key : expected[group].keys()) {
      // The marker stands in for an absent key, so a missing value and an empty one give different
      // failures.
      EXPECT_EQ(written[group].value(key, "<missing>").toStdString(),
                expected[group][key].toStdString())
          << key.toStdString();
    }
    // The other direction: the loop above cannot see keys that were written but not expected.
    for (const QString& key : written[group].keys()) {
      EXPECT_TRUE(expected[group].contains(key)) << "unexpected " << key.toStdString();
    }
  }
}

TEST_F(ProfileFixture, LoadRules) {
  struct Case {
    const char* group;
    const char* name;
    const char* stored;
    std::int64_t expected;
    // 64 bits wide, so that a signed -1 and an unsigned 0xFFFFFFFF stay different in the
    // comparison. The lambdas below capture nothing and so convert to this pointer.
    std::int64_t (*field)(const CAppProfile&);
  };
  // Numbers outside a range go to its nearest end (undoMax 0 to 1, 500 to 200), while text that is
  // no number, or one past 32 bits such as 4294967296, gives 100. AutoSizeAdjust keeps its low
  // three bits: 13 is 1101 in binary and becomes 101, or 5. ToolSubMode is converted from an older
  // layout: 3072 (0xC00) becomes 0x4000200, and 2097152 (0x200000) becomes 0, but with bit 0 also
  // set it gives 0x200000. A window height of -1 is kept, although a width of 50 is raised to 200.
  const Case cases[] = {
      {"config", "undoMax", "0", 1, [](auto& p) -> std::int64_t { return p.undoMax; }},
      {"config", "undoMax", "500", 200, [](auto& p) -> std::int64_t { return p.undoMax; }},
      {"config", "undoMax", "abc", 100, [](auto& p) -> std::int64_t { return p.undoMax; }},
      {"config", "undoMax", "4294967296", 100, [](auto& p) -> std::int64_t { return p.undoMax; }},
      {"config", "gridW", "1", 2, [](auto& p) -> std::int64_t { return p.gridSize.x; }},
      {"config", "gridH", "501", 500, [](auto& p) -> std::int64_t { return p.gridSize.y; }},
      {"config", "ToolShiftStartTime", "20000", 10000,
       [](auto& p) -> std::int64_t { return p.ToolShiftStartTime; }},
      // An unsigned value: -1 is 0xFFFFFFFF, above the limit.
      {"config", "ToolShiftStartTime", "-1", 10000,
       [](auto& p) -> std::int64_t { return p.ToolShiftStartTime; }},
      {"config", "eventWait", "40", 32, [](auto& p) -> std::int64_t { return p.eventWait; }},
      {"config", "eventWait", "-3", 0, [](auto& p) -> std::int64_t { return p.eventWait; }},
      {"config", "ToolSubMode", "2097153", 0x200000,
       [](auto& p) -> std::int64_t { return p.ToolSubMode; }},
      {"config", "ToolSubMode", "2097152", 0,
       [](auto& p) -> std::int64_t { return p.ToolSubMode; }},
      {"config", "ToolSubMode", "3072", 0x4000200,
       [](auto& p) -> std::int64_t { return p.ToolSubMode; }},
      {"config", "RotateStepAngle", "15", 10,
       [](auto& p) -> std::int64_t { return p.RotateStepAngle; }},
      {"config", "AutoSizeAdjust", "7", 7, [](auto& p) -> std::int64_t { return p.EnbAutoSize; }},
      {"config", "AutoSizeAdjust", "13", 5, [](auto& p) -> std::int64_t { return p.EnbAutoSize; }},
      {"config", "GridColor", "-16777216", 0xFF000000u,
       [](auto& p) -> std::int64_t { return p.GridColor; }},
      {"config", "fillAntiAlias", "0", 0, [](auto& p) -> std::int64_t { return p.fillAntiAlias; }},
      {"config", "fillAntiAlias", "7", 1, [](auto& p) -> std::int64_t { return p.fillAntiAlias; }},
      {"config", "fillAntiAlias", "yes", 1,
       [](auto& p) -> std::int64_t { return p.fillAntiAlias; }},
      {"window", "mainWinW", "50", 200, [](auto& p) -> std::int64_t { return p.mainWinSize.x; }},
      {"window", "mainWinW", "5000", 1920, [](auto& p) -> std::int64_t { return p.mainWinSize.x; }},
      {"window", "mainWinH", "-1", -1, [](auto& p) -> std::int64_t { return p.mainWinSize.y; }},
      {"window", "FloatFormCount", "40", 16,
       [](auto& p) -> std::int64_t { return p.FloatFormCount; }},
      {"color", "bgCol", "-1", 0xFFFFFFFFu,
       [](auto& p) -> std::int64_t { return p.colorBG.word(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
    // Without this the values of earlier cases would still be in the store, since seeding only
    // adds.
    QFile::remove(storePath());
    seed({{c.group, c.name, c.stored}});
    CAppProfile p;
    load(p);
    EXPECT_EQ(c.field(p), c.expected);
  }
}

TEST_F(ProfileFixture, FloatFormWithoutPaneCountIsSkippedAndPanesNumberOn) {
  // Form 0 owns panes 0 and 1, form 2 owns pane 2. Form 1 has a position but no pane count, and
  // pane 3 lies beyond the 2 + 0 + 1 panes the forms account for.
  seed({{"window", "FloatFormCount", "3"},
        {"window", "FloatForm0PaneCount", "2"},
        {"window", "FloatForm0X", "10"},
        {"window", "FloatForm1X", "99"},
        {"window", "FloatForm1Visible", "0"},
        {"window", "FloatForm2PaneCount", "1"},
        {"window", "FloatForm2X", "30"},
        {"window", "FloatPane0PaneIndex", "100"},
        {"window", "FloatPane1PaneIndex", "101"},
        {"window", "FloatPane2PaneIndex", "102"},
        {"window", "FloatPane2Collapse", "1"},
        {"window", "FloatPane3PaneIndex", "103"}});
  CAppProfile p;
  load(p);
  EXPECT_EQ(p.FloatFormCount, 3);
  EXPECT_EQ(p.FloatForms[0].PaneCount, 2);
  EXPECT_EQ(p.FloatForms[0].X, 10);
  // Form 0 has no stored Visible, so true is what a missing value gives; the skipped form 1 stays
  // false.
  EXPECT_TRUE(p.FloatForms[0].Visible);
  EXPECT_EQ(p.FloatForms[1].PaneCount, 0);
  EXPECT_EQ(p.FloatForms[1].X, 0);  // not read
  EXPECT_FALSE(p.FloatForms[1].Visible);
  EXPECT_EQ(p.FloatForms[2].X, 30);
  EXPECT_EQ(p.FloatPanes[0].Index, 100);
  EXPECT_EQ(p.FloatPanes[1].Index, 101);
  EXPECT_EQ(p.FloatPanes[2].Index, 102);  // form 2's pane follows form 0's two
  EXPECT_TRUE(p.FloatPanes[2].Collapse);
  EXPECT_EQ(p.FloatPanes[2].Parent, -1);
  EXPECT_EQ(p.FloatPanes[3].Index, 0);  // no fourth pane

  // Saving deletes the old records first, then writes the forms and panes now held.
  p.FloatFormCount = 1;
  // One form with one pane remains, so only record 0 of each kind may be left in the store.
  p.FloatForms[0].PaneCount = 1;
  save(p);
  const auto window = test::readIniText(storePath())["window"];
  EXPECT_EQ(window.value("FloatFormCount"), "1");
  EXPECT_EQ(window.value("FloatForm0PaneCount"), "1");
  EXPECT_EQ(window.value("FloatPane0PaneIndex"), "100");
  // FloatPane3PaneIndex was never loaded, yet it must go as well: the deletion has to reach beyond
  // the records the profile holds.
  for (const char* gone : {"FloatForm1X", "FloatForm2X", "FloatForm2PaneCount",
                           "FloatPane1PaneIndex", "FloatPane3PaneIndex", "FloatPane2Collapse"}) {
    EXPECT_FALSE(window.contains(gone)) << gone;
  }
}

TEST_F(ProfileFixture, AtMostSixteenPanesAreRead) {
  // The forms ask for 10 + 10 panes. Form 0 takes panes 0 to 9 and form 1 panes 10 to 15, where
  // reading stops; pane 16 is stored to show that it does no harm.
  seed({{"window", "FloatFormCount", "2"},
        {"window", "FloatForm0PaneCount", "10"},
        {"window", "FloatForm1PaneCount", "10"},
        {"window", "FloatPane15PaneIndex", "15"},
        {"window", "FloatPane16PaneIndex", "16"}});
  CAppProfile p;
  load(p);
  EXPECT_EQ(p.FloatPanes[15].Index, 15);
  EXPECT_EQ(p.FloatForms[1].PaneCount, 10);  // the count stays; its last four panes are not held
  save(p);                                   // writes no pane beyond the sixteenth (nor reads one)
  EXPECT_EQ(test::readIniText(storePath())["window"].value("FloatPane15PaneIndex"), "15");
}

// Fills every stored field through the table with values its load rule keeps as they are.
void randomize(CAppProfile& p, std::mt19937& rng) {
  // Writes one random value into the field of a row; i picks the element where a block or record
  // repeats.
  auto fill = [&](const ProfileRow& row, int i) {
    // Rows that are not both read and written cannot come back from the store.
    if (row.access != Access::ReadWrite) return;
    // Loading changes these two by design, so a random value would not survive the round trip.
    if (row.rule == LoadRule::Always10 || row.rule == LoadRule::ToolSubMode) return;
    // The address comes without a type; row.kind says what it points to, and a wrong cast below
    // would corrupt the profile.
    void* f = row.field(p, i);
    switch (row.kind) {
      case ValueKind::Int:
      case ValueKind::Card: {
        Cardinal v = rng();
        // Maps v into lo..hi with both ends included: for 1..200, v % 200 is 0..199 and adding 1
        // gives 1..200. The width hi - lo + 1 must not be 0.
        if (row.rule == LoadRule::Clamp)
          v = Cardinal(row.lo + Integer(v % Cardinal(row.hi - row.lo + 1)));
        // Gives 200..999, above the lower limit of 200 and below both sides of the 1920 x 1080
        // screen, so loading leaves it alone.
        if (row.rule == LoadRule::ScreenWidth || row.rule == LoadRule::ScreenHeight)
          v = 200 + v % 800;
        // Loading drops the higher bits, so they are not set here.
        if (row.rule == LoadRule::AutoSizeBits) v &= 7;
        // Copies the 32-bit pattern, which serves signed and unsigned fields alike.
        std::memcpy(f, &v, 4);
        break;
      }
      case ValueKind::Bool:
        *static_cast<bool*>(f) = rng() & 1;
        break;
      // The mask clears the sign and the lowest exponent bit. The exponent can then never be all
      // ones, so no infinity or NaN arises, whose text might not read back to the same bits.
      case ValueKind::Float:
        *static_cast<Single*>(f) = std::bit_cast<Single>(Cardinal(rng() & 0x7F7FFFFF));
        break;
      // Quotes, commas, equals signs, semicolons and backslashes have a meaning in an INI file,
      // and the last character is outside ASCII, so the text returns intact only if escaping works
      // both ways.
      case ValueKind::Str:
        *static_cast<QString*>(f) =
            QStringLiteral("x, \"%1\" @ =;\\ %2").arg(rng()).arg(QChar(0x3042));
        break;
    }
  };
  for (const ProfileSection& s : profileSections()) {
    for (const ProfileBlock& b : s.blocks) {
      for (int i = 0; i < b.repeat; ++i) {
        for (const ProfileRow& row : b.rows) fill(row, i);
      }
    }
  }
  // The form and pane records are not part of the sections above and are filled from their own row
  // lists. The count is set after that loop, which may have put a random number there.
  p.FloatFormCount = 2;
  for (int i = 0; i < 2; ++i) {
    for (const ProfileRow& row : floatFormRows()) fill(row, i);
    // Set after the fill, which may have overwritten it. Two forms of three panes make the six
    // panes filled next; the counts and that loop must change together.
    p.FloatForms[i].PaneCount = 3;
  }
  for (int i = 0; i < 6; ++i) {
    for (const ProfileRow& row : floatPaneRows()) fill(row, i);
  }
  p.ToolSubMode = 0x4000200;  // already in today's layout
  p.ActiveWorkspaceIndex = -1;
}

TEST_F(ProfileFixture, SaveThenLoadReturnsEveryField) {
  // A fixed seed, so a failure repeats on the next run.
  std::mt19937 rng(25);
  // The generator runs on, so each round has new values, and the later rounds save over the store
  // of the round before; a value that was not rewritten would show up.
  for (int round = 0; round < 3; ++round) {
    CAppProfile a;
    // a is never loaded, so it needs its environment set here; load() does this for b.
    setEnvironment(a);
    randomize(a, rng);
    save(a);
    CAppProfile b;
    load(b);
    int compared = 0;
    // Compares one field of a and b, and counts it. The name serves only the failure message.
    auto check = [&](const ProfileRow& row, int i, const QString& name) {
      if (row.access != Access::ReadWrite || row.rule == LoadRule::Always10) return;
      const void* fa = row.field(a, i);
      const void* fb = row.field(b, i);
      ++compared;
      switch (row.kind) {
        case ValueKind::Int:
        case ValueKind::Card:
        // Floats are compared by their bits, so even a last digit lost in the text form fails.
        case ValueKind::Float:
          EXPECT_EQ(std::memcmp(fa, fb, 4), 0) << name.toStdString();
          break;
        case ValueKind::Bool:
          EXPECT_EQ(*static_cast<const bool*>(fa), *static_cast<const bool*>(fb))
              << name.toStdString();
          break;
        case ValueKind::Str:
          EXPECT_EQ(*static_cast<const QString*>(fa), *static_cast<const QString*>(fb))
              << name.toStdString();
          break;
      }
    };
    for (const ProfileSection& s : profileSections()) {
      for (const ProfileBlock& blk : s.blocks) {
        for (int i = 0; i < blk.repeat; ++i) {
          for (const ProfileRow& row : blk.rows)
            check(row, i, QString::fromLatin1(row.name) + QString::number(i));
        }
      }
    }
    // The same counts as in randomize(): two forms, six panes.
    for (int i = 0; i < 2; ++i) {
      for (const ProfileRow& row : floatFormRows()) check(row, i, QString::fromLatin1(row.name));
    }
    for (int i = 0; i < 6; ++i) {
      for (const ProfileRow& row : floatPaneRows()) check(row, i, QString::fromLatin1(row.name));
    }
    EXPECT_EQ(b.ToolSubMode, a.ToolSubMode);
    // Guards against an empty pass: if the table lost its rows or the filter above skipped too
    // many, the comparisons alone would still succeed.
    EXPECT_GT(compared, 400);
  }
}

TEST_F(ProfileFixture, SavingOverAnOlderStore) {
  seed({{"config", "appVerID", "30"},
        {"config", "RotateStepAngle", "15"},
        {"config", "lastCP", "932"},
        {"fileIO", "psdSaveFlags", "3"}});
  CAppProfile p;
  load(p);
  // Loading keeps the stored code page rather than this run's 1252; only saving replaces it.
  EXPECT_EQ(p.lastCP, 932);
  EXPECT_EQ(p.psdSaveFlags, 3);
  p.appVerID = 40;  // what the main window sets when it is created
  save(p);
  const auto ini = test::readIniText(storePath());
  EXPECT_EQ(ini["config"].value("appVerID"), "40");
  // The stored 15 is loaded as 10, and it is the 10 that is written back.
  EXPECT_EQ(ini["config"].value("RotateStepAngle"), "10");
  EXPECT_EQ(ini["config"].value("lastCP"), "1252");  // this run's code page
  EXPECT_EQ(ini["fileIO"].value("appPath"), "/opt/verdigrain");
  EXPECT_EQ(ini["fileIO"].value("psdSaveVer"), "6");
  EXPECT_EQ(ini["fileIO"].value("psdSaveFlags"), "3");  // left as it was, never written
}

TEST_F(ProfileFixture, StoreOfOtherTextTypes) {
  // A list or byte array where a number or text is wanted reads as missing.
  {
    // The inner block closes this store before load() opens the same file.
    QSettings store(storePath(), QSettings::IniFormat);
    store.setValue("font/point", QStringList{"1", "2"});
    store.setValue("font/face", QByteArray("\x01\x02"));
    store.sync();
  }
  CAppProfile p;
  load(p);
  EXPECT_EQ(p.fontPoint, 12);
  EXPECT_EQ(p.fontFace, QString());
}

// Japanese is tested before Korean, and either argument is enough: code page 949 with locale
// 0x0411 is Japanese, 1252 with 0x0412 Korean. What matches neither is English.
TEST(ProfileEnvironment, LanguageAndLocale) {
  EXPECT_EQ(langTypeOf(949, 0x0411), ltJapanese);
  EXPECT_EQ(langTypeOf(932, 0x0409), ltJapanese);
  EXPECT_EQ(langTypeOf(949, 0x0409), ltKorean);
  EXPECT_EQ(langTypeOf(1252, 0x0412), ltKorean);
  EXPECT_EQ(langTypeOf(1252, 0x0409), ltEnglish);
  EXPECT_EQ(windowsLocaleOf("ja_JP").codePage, 932u);
  EXPECT_EQ(windowsLocaleOf("ko_KR").localeID, 0x0412u);
  // German has no entry of its own among the languages and gets the Western code page; the plain C
  // locale gets the English identifier.
  EXPECT_EQ(windowsLocaleOf("de_DE").codePage, 1252u);
  EXPECT_EQ(windowsLocaleOf("C").localeID, 0x0409u);
}

struct FolderFixture : ::testing::Test {
  QTemporaryDir tmp;
  // Describes a Japanese system whose folders all lie in the temporary folder. None of them exists
  // until a test or the profile makes it.
  EnvironmentSource source() const {
    EnvironmentSource s;
    s.localeName = "ja_JP";
    s.programFile = tmp.filePath("prog/verdigrain");
    s.documentsDir = tmp.filePath("Documents");
    s.tempDir = tmp.filePath("t");
    return s;
  }
};

TEST_F(FolderFixture, InstallDatMovesPresetsIntoDocuments) {
  // Only the program's folder is made, so that install.dat can be put there later; Documents is
  // left for detectEnvironment() to create.
  QDir().mkpath(tmp.filePath("prog"));
  CAppProfile p;
  p.detectEnvironment(source());
  EXPECT_FALSE(p.UseInstaller);
  EXPECT_EQ(p.presetPath, tmp.filePath("prog/preset"));
  EXPECT_EQ(p.workspacePath, tmp.filePath("prog/workspace"));
  EXPECT_EQ(p.appPath, tmp.filePath("prog"));
  EXPECT_EQ(p.appName, "verdigrain");
  // The temporary path ends in a slash, unlike the other folders, so code joining a file name to
  // it must not add one.
  EXPECT_EQ(p.tmpPath, tmp.filePath("t") + "/");
  EXPECT_TRUE(QDir(tmp.filePath("Documents")).exists());  // created when missing
  EXPECT_EQ(p.langType, ltJapanese);
  EXPECT_EQ(p.curCP, 932u);

  // The unnamed QFile creates an empty file and closes it at the end of the statement. Its
  // presence is what counts, as it has no content.
  QFile(tmp.filePath("prog/install.dat")).open(QIODevice::WriteOnly);
  // Run again on the same profile: the paths of the first run must be replaced, not kept.
  p.detectEnvironment(source());
  EXPECT_TRUE(p.UseInstaller);
  EXPECT_EQ(p.presetPath, tmp.filePath("Documents/Corvane/Verdigrain6/preset"));
  EXPECT_EQ(p.workspacePath, tmp.filePath("Documents/Corvane/Verdigrain6/workspace"));
  EXPECT_FALSE(QDir(p.presetPath).exists());  // no folder is made here
}

TEST_F(FolderFixture, WorkspaceList) {
  CAppProfile p;
  p.curCP = 1252;
  // Neither deep nor deep/er exists yet.
  p.workspacePath = tmp.filePath("deep/er/workspace");

  // Saving makes the folder and its parents.
  p.WorkSpaceList = {"one", "two"};
  ASSERT_TRUE(p.saveWorkspaceList());
  ASSERT_TRUE(QFile::exists(p.workspaceListFile()));

  QFile f(p.workspaceListFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Twelve names, two more than the list holds: ws10 and ws11 are dropped, and the active index 11
  // is pulled back to the last kept entry, 9.
  for (int i = 0; i < 12; ++i) f.write(QStringLiteral("ws%1\r\n").arg(i).toUtf8());
  f.close();
  p.ActiveWorkspaceIndex = 11;
  p.loadWorkspaceList();
  EXPECT_EQ(p.WorkSpaceList.size(), 10);
  EXPECT_EQ(p.WorkSpaceList.back(), "ws9");
  EXPECT_EQ(p.ActiveWorkspaceIndex, 9);

  p.WorkSpaceList.clear();
  // Were no file written for an empty list, the next load would bring back the ten names saved
  // before.
  ASSERT_TRUE(p.saveWorkspaceList());  // an empty list is written too
  // Stale values show that loading replaces the list and index even when the file has no names; -1
  // stands for no active workspace.
  p.WorkSpaceList = {"stale"};
  p.ActiveWorkspaceIndex = 0;
  p.loadWorkspaceList();
  EXPECT_TRUE(p.WorkSpaceList.isEmpty());
  EXPECT_EQ(p.ActiveWorkspaceIndex, -1);

  // A folder where the file should be: no names, and start-up goes on.
  QFile::remove(p.workspaceListFile());
  // Makes a folder with the file's own name, so opening it as a file fails.
  QDir().mkpath(p.workspaceListFile());
  p.WorkSpaceList = {"stale"};
  p.ActiveWorkspaceIndex = 0;
  EXPECT_TRUE(p.loadWorkspaceList());
  EXPECT_TRUE(p.WorkSpaceList.isEmpty());
  EXPECT_EQ(p.ActiveWorkspaceIndex, -1);
}

TEST_F(FolderFixture, WorkspaceListEncodings) {
  CAppProfile p;
  p.workspacePath = tmp.filePath("ws");
  // The cases write the file directly, without saveWorkspaceList(), so its folder must be made
  // here.
  QDir().mkpath(p.workspacePath);
  struct Case {
    Cardinal codePage;
    QByteArray bytes;
    QStringList names;
  };
  const QString kana = QStringLiteral("\u4f5c\u696d");  // two kanji
  // A byte order mark decides first, then valid UTF-8, and only then the code page. The Shift_JIS
  // bytes and the lone E9 are not valid UTF-8, so they are read by code page 932 and 1252. In the
  // last case the first CR ends a line by itself and the following CR LF ends an empty one, hence
  // the empty name in the middle. The UTF-16 case copies 4 bytes, two units of 2, and relies on a
  // little-endian machine.
  const Case cases[] = {
      {932, QStringEncoder("Shift_JIS")(kana + "\r\nB"), {kana, "B"}},
      {932, kana.toUtf8() + "\nB\n", {kana, "B"}},                 // valid UTF-8 wins
      {1252, QByteArray("\xEF\xBB\xBF") + kana.toUtf8(), {kana}},  // UTF-8 mark
      {1252,
       QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(kana.utf16()), 4),
       {kana}},  // UTF-16LE mark
      {1252, QByteArray("caf\xE9\r\r\nx"), {QStringLiteral("caf\u00e9"), "", "x"}},
  };
  for (const Case& c : cases) {
    QFile f(p.workspaceListFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    // Set before loading, since the code page is used to decode text with no mark that is not
    // UTF-8.
    p.curCP = c.codePage;
    p.loadWorkspaceList();
    EXPECT_EQ(p.WorkSpaceList, c.names);
  }
}

}  // namespace
}  // namespace vg::app
