// Workspaces against a fake palette and fake dialogs: the file's round trip and its limits,
// reading faults, saving with its questions, the name checks, and the submenu's items.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <deque>
#include <functional>

#include "profile/shortCutFile.h"
#include "app/workspaceFile.h"
#include "app/workspaces.h"
#include "appTestSupport.h"
#include "profile/appProfile.h"

namespace vg::app {
namespace {

// The palette and dialogs a workspace reaches, recording what was asked of them.
class FakeWorkspaceHost : public IWorkspaceHost {
 public:
  // The hook runs inside the call, so a test can change the profile at the moment the palette is
  // asked to store its layout, and then look for that change in the file.
  void SaveSettings() override {
    ++saves;
    if (onSave) onSave();
  }
  void ReloadWindowSettings() override { ++reloads; }
  void ResetPosition() override { ++resets; }
  void setLastTools() override { ++toolTables; }
  // Hands out the table itself, so bindings replaced by a load can be read from host.table
  // afterwards.
  CShortCutMngr& shortcuts() override { return table; }
  void setShortCutKey() override { ++keysApplied; }
  void saveShortCutFile() override { ++fileSaves; }
  bool ShowWorkspaceNameDialog(QString& name) override {
    // The proposal is recorded before the answer overwrites name. Once the answers run out, name
    // stays as it was and false comes back, which also ends a save that keeps asking again.
    proposed.push_back(name);
    if (names.empty()) return false;
    name = names.front();
    names.pop_front();
    return true;
  }
  void ShowWorkspaceDeleteDialog() override { ++deletes; }

  CShortCutMngr table;
  std::function<void()> onSave;
  std::deque<QString> names;  // the dialog's answers in turn; none left: Cancel
  QStringList proposed;       // what the dialog was opened with
  int saves = 0, reloads = 0, resets = 0, toolTables = 0, keysApplied = 0, fileSaves = 0,
      deletes = 0;
};

// Answers the questions in turn (none left: Cancel) and records every box.
class ScriptedPresenter : public BoxPresenter {
 public:
  // Installs itself for its own lifetime and remembers the presenter it replaced. Presenters may
  // nest, as in the reading fault test, provided they are destroyed in reverse order.
  ScriptedPresenter() { m_old = setBoxPresenter(this); }
  ~ScriptedPresenter() override { setBoxPresenter(m_old); }
  Integer present(const BoxRequest& r) override {
    boxes.push_back(r);
    // Only questions use up an answer. Warnings and errors are recorded and get mrOk, so an extra
    // box cannot shift the scripted answers.
    if (r.kind != BoxRequest::Kind::Confirmation) return mrOk;
    if (answers.empty()) return mrCancel;
    const Integer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<Integer> answers;
  std::vector<BoxRequest> boxes;

 private:
  BoxPresenter* m_old;
};

// A layout with a different value in every field.
void fillLayout(CAppProfile& p, Integer seed) {
  p.FloatFormCount = 3;
  // Every slot gets values, although only the first three forms count. Those have two panes each
  // and the rest none, so a writer that ignored FloatFormCount would show up as a Form3 in the
  // file.
  for (Integer i = 0; i < kMaxFloatForms; ++i)
    p.FloatForms[i] = {i < 3 ? 2 : 0, (i + seed) % 2 == 0, seed + i, seed + 2 * i, 100 + i,
                       200 + i};
  // Pane i belongs to form i / 2: panes 0 and 1 to form 0, panes 4 and 5 to form 2. ViewCount
  // carries the seed, so pane 0 holds 12 for seed 11 and 41 for seed 40.
  for (Integer i = 0; i < kMaxFloatPanes; ++i)
    p.FloatPanes[i] = {i / 2, i % 2, seed + i + 1, i % 3, (i + seed) % 3 == 0};
  // Seed 11 gives X 6 and Y -11, so a negative coordinate has to survive the file as well.
  p.ToolFormParam = {0, true, seed - 5, -seed, 64, 480};
  TDockFloatViewParam* views[] = {
      &p.OptionViewParam,  &p.LoupeViewParam,  &p.KX5OptionViewParam, &p.InformationViewParam,
      &p.ColorViewParam,   &p.SwatchViewParam, &p.BrushListViewParam, &p.PenNibListViewParam,
      &p.LayerViewParam,   &p.MaskViewParam,   &p.RulerViewParam,     &p.EventViewParam,
      &p.MaterialViewParam};
  Integer k = 0;
  for (TDockFloatViewParam* v : views) {
    *v = {k % 3, k % 2, k, (k + seed) % 2 == 1, seed * 10 + k, seed * 20 + k};
    ++k;
  }
  // Set apart from the views array because the navigator is not written to a workspace.
  p.NavigatorViewParam = {7, 7, 7, true, 7, 7};
}

void expectSameLayout(const CAppProfile& a, const CAppProfile& b) {
  // Must be fatal: the count of a bounds the loop over the forms of both. The ASSERT leaves only
  // this helper, so the calling test goes on.
  ASSERT_EQ(a.FloatFormCount, b.FloatFormCount);
  auto sameForm = [](const TDockFloatFormParam& x, const TDockFloatFormParam& y) {
    return x.PaneCount == y.PaneCount && x.Visible == y.Visible && x.X == y.X && x.Y == y.Y &&
           x.Width == y.Width && x.Height == y.Height;
  };
  auto sameView = [](const TDockFloatViewParam& x, const TDockFloatViewParam& y) {
    return x.ParentForm == y.ParentForm && x.ParentPane == y.ParentPane &&
           x.ViewIndex == y.ViewIndex && x.Visible == y.Visible && x.Width == y.Width &&
           x.Height == y.Height;
  };
  // Stops at the counted forms. Later slots are not in the file, so after a load they still hold
  // whatever the profile had before.
  for (Integer i = 0; i < a.FloatFormCount; ++i)
    EXPECT_TRUE(sameForm(a.FloatForms[i], b.FloatForms[i])) << "form " << i;
  // Six is three forms of two panes as fillLayout sets them. Change this bound together with the
  // form and pane counts there.
  for (Integer i = 0; i < 6; ++i) {
    const TDockFloatPaneParam &x = a.FloatPanes[i], &y = b.FloatPanes[i];
    EXPECT_TRUE(x.Parent == y.Parent && x.Index == y.Index && x.ViewCount == y.ViewCount &&
                x.ActiveIndex == y.ActiveIndex && x.Collapse == y.Collapse)
        << "pane " << i;
  }
  EXPECT_TRUE(sameForm(a.ToolFormParam, b.ToolFormParam));
  EXPECT_TRUE(sameView(a.OptionViewParam, b.OptionViewParam));
  EXPECT_TRUE(sameView(a.LoupeViewParam, b.LoupeViewParam));
  EXPECT_TRUE(sameView(a.KX5OptionViewParam, b.KX5OptionViewParam));
  EXPECT_TRUE(sameView(a.InformationViewParam, b.InformationViewParam));
  EXPECT_TRUE(sameView(a.ColorViewParam, b.ColorViewParam));
  EXPECT_TRUE(sameView(a.SwatchViewParam, b.SwatchViewParam));
  EXPECT_TRUE(sameView(a.BrushListViewParam, b.BrushListViewParam));
  EXPECT_TRUE(sameView(a.PenNibListViewParam, b.PenNibListViewParam));
  EXPECT_TRUE(sameView(a.LayerViewParam, b.LayerViewParam));
  EXPECT_TRUE(sameView(a.MaskViewParam, b.MaskViewParam));
  EXPECT_TRUE(sameView(a.RulerViewParam, b.RulerViewParam));
  EXPECT_TRUE(sameView(a.EventViewParam, b.EventViewParam));
  EXPECT_TRUE(sameView(a.MaterialViewParam, b.MaterialViewParam));
}

class WorkspacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    // The folder is only named here, not created, so the first save has to create it.
    profile.workspacePath = dir.filePath(QStringLiteral("workspace"));
    profile.ActiveWorkspaceIndex = -1;
    // Starts with the full default table, so a test can tell a replaced table from an untouched
    // one by its count.
    host.table.initShortCutAll();
  }
  QByteArray fileText(const QString& name) {
    QFile f(spaces.workspaceFile(name));
    // A file that cannot be opened reads as empty text, so a following check for some content
    // fails instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void writeFile(const QString& name, const QByteArray& text) {
    QDir().mkpath(profile.workspacePath);
    QFile f(spaces.workspaceFile(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // A workspace document with the given palette body and shortcut part.
  static QByteArray document(const QByteArray& palette, const QByteArray& shortcuts,
                             const char* root = "VerdigrainWorkspace") {
    // The root is a parameter so that a test can build a well-formed document of another kind,
    // which the reader must tell apart from broken XML.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root +
           "><Version>0.90</Version>" + palette + shortcuts + "</" + root + ">";
  }
  // A complete palette part of `forms` forms with `panesEach` panes each (all values 1).
  static QByteArray palette(int forms, int panesEach, int declaredForms = -1,
                            int writtenPanes = -1) {
    QByteArray s = "<PaletteSettings><FloatCount>" +
                   QByteArray::number(declaredForms < 0 ? forms : declaredForms) + "</FloatCount>";
    auto form = [](const QByteArray& name, int panes) {
      return "<" + name + "><Panes>" + QByteArray::number(panes) +
             "</Panes><Visible>-1</Visible><X>1</X><Y>1</Y><Width>1</Width><Height>1</Height></" +
             name + ">";
    };
    for (int i = 0; i < forms; ++i) s += form("Form" + QByteArray::number(i), panesEach);
    // Panes are numbered through all forms, not per form: palette(3, 10) writes Pane0 to Pane29.
    const int panes = writtenPanes < 0 ? forms * panesEach : writtenPanes;
    for (int i = 0; i < panes; ++i) {
      const QByteArray n = "Pane" + QByteArray::number(i);
      // Parent is the pane's own number rather than a real form index. This lets a test see which
      // records were read: record 15 holds 15 only if Pane15 was taken.
      s += "<" + n + "><Parent>" + QByteArray::number(i) +
           "</Parent><Index>0</Index><ViewCount>1</ViewCount><ActiveIndex>0</ActiveIndex>"
           "<Collapse>0</Collapse></" +
           n + ">";
    }
    s += form("ToolForm", 0);
    // The thirteen views match the array in fillLayout. All of them must be written, since a
    // palette part with a field missing counts as incomplete.
    for (const char* v : {"OptionView", "LoupeView", "OldOptionView", "InfoView", "ColorView",
                          "SwatchView", "BrushListView", "PenNibListView", "LayerView", "MaskView",
                          "RulerView", "EventView", "MaterialView"}) {
      // Visible is spelled "true" here but -1 in the forms above, so every complete document also
      // checks that the reader accepts both spellings.
      s += QByteArray("<") + v +
           "><ParentForm>1</ParentForm><ParentPane>1</ParentPane><ViewIndex>1</ViewIndex>"
           "<Visible>true</Visible><Width>1</Width><Height>1</Height></" +
           v + ">";
    }
    return s + "</PaletteSettings>";
  }
  static QByteArray shortcutPart(const QByteArray& bindings) {
    // With no bindings this is still a complete part, which reads as an empty table. Passing "" to
    // document() instead leaves the part out, and that makes the load incomplete.
    return "<ShortcutSettings><Info ShortCutVersion=\"1.01\"/>" + bindings + "</ShortcutSettings>";
  }

  QTemporaryDir dir;
  CAppProfile profile;
  FakeWorkspaceHost host;
  // Built from profile and host, so it must stay declared after both.
  TWorkspaces spaces{profile, host};
  ScriptedPresenter boxes;
};

TEST_F(WorkspacesTest, EveryRecordAndBindingComesBackFromTheFile) {
  fillLayout(profile, 11);
  // The flags are Shift, Ctrl and Alt in that order. Entry 0 is command 16 and 'Q' is code 81,
  // which gives the ShortCut element expected in the text below.
  host.table.setKey(0, 'Q', true, false, true);
  const Integer bindings = host.table.count();
  const CAppProfile saved = profile;
  ASSERT_TRUE(spaces.writeWorkspaceFile(QStringLiteral("Paint")));
  EXPECT_EQ(host.saves, 1);  // the palette wrote its layout first
  const QByteArray text = fileText(QStringLiteral("Paint"));
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
      << text.left(60).data();
  EXPECT_TRUE(text.contains("<VerdigrainWorkspace>\n    <Version>0.90</Version>"));
  EXPECT_TRUE(text.contains("<FloatCount>3</FloatCount>"));
  // Booleans are written as -1 and 0, although the reader also takes words.
  EXPECT_TRUE(text.contains("<Visible>-1</Visible>"));
  EXPECT_TRUE(text.contains("<Collapse>0</Collapse>"));
  EXPECT_TRUE(text.contains("<Pane5>"));
  EXPECT_FALSE(text.contains("<Pane6>"));  // 3 forms of 2 panes
  // fillLayout gave slot 3 values too, but FloatFormCount is 3, so Form2 is the last one written.
  EXPECT_FALSE(text.contains("<Form3>"));
  EXPECT_FALSE(text.contains("NavigatorView"));
  EXPECT_TRUE(text.contains("<OldOptionView>"));
  EXPECT_TRUE(text.contains(
      "<ShortCut Command=\"16\" Key=\"81\" Shift=\"true\" Ctrl=\"false\" Alt=\"true\"/>"));

  // A second seed and an empty table overwrite what was saved, so the old values can only come
  // from the file. Form 0's X, for example, goes from 11 to 40 and must return to 11.
  fillLayout(profile, 40);
  host.table.clear();
  profile.WorkSpaceList = {QStringLiteral("Other"), QStringLiteral("paint")};
  EXPECT_TRUE(spaces.LoadWorkspace(QStringLiteral("Paint")));
  expectSameLayout(profile, saved);
  EXPECT_EQ(profile.NavigatorViewParam.ParentForm, 7);  // not part of a workspace
  // The count was taken after setKey, so it covers the whole changed table, not just the one entry
  // looked up next.
  ASSERT_EQ(host.table.count(), bindings);
  EXPECT_EQ(host.table.getCommandFromKey('Q', true, false, true), 16);
  EXPECT_EQ(host.table.getObj(0)->FMainType, smOther);
  // Each follow-up step runs exactly once per load: the palette rebuilt, the keys applied, the
  // tool table set and the shortcut file saved.
  EXPECT_EQ(host.reloads, 1);
  EXPECT_EQ(host.keysApplied, 1);
  EXPECT_EQ(host.toolTables, 1);
  EXPECT_EQ(host.fileSaves, 1);
  EXPECT_EQ(profile.ActiveWorkspaceIndex, 1);  // the list's entry, whatever its case
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WorkspacesTest, TheReaderTakesNoMoreThanSixteenFormsAndSixteenPanes) {
  struct Case {
    const char* what;
    QByteArray palette;
    Integer forms;
    Integer lastPaneParent;  // the Parent of pane record 15
  };
  // In the first case 20 forms are cut to 16 and none declares a pane, so record 15 is never
  // touched. In the second, 3 forms declare 30 panes, and reading stops after Pane15, whose Parent
  // is 15.
  const Case cases[] = {
      {"FloatCount 20 with 20 forms", palette(20, 0), 16, -1},
      {"forms declaring 30 panes", palette(3, 10), 3, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAppProfile p;
    // -1 is a value no test document writes, so finding it afterwards means the record was not
    // read.
    for (TDockFloatPaneParam& pane : p.FloatPanes) pane.Parent = -1;
    CShortCutMngr t;
    const SWorkspaceRead r = readWorkspaceText(document(c.palette, shortcutPart("")), p, t);
    // Going over a limit is not a fault: the surplus is dropped, and both parts still count as
    // complete.
    EXPECT_EQ(r.outcome, SWorkspaceRead::Read);
    EXPECT_TRUE(r.palette);
    EXPECT_TRUE(r.shortcuts);
    EXPECT_EQ(p.FloatFormCount, c.forms);
    EXPECT_EQ(p.FloatPanes[15].Parent, c.lastPaneParent);
  }
}

TEST_F(WorkspacesTest, ReadingFaultsAndWhatTheyLeave) {
  // A file with a single binding makes replacement easy to see, since the default table never has
  // a count of 1.
  const QByteArray binding =
      "<ShortCut Command=\"55\" Key=\"46\" Shift=\"false\" Ctrl=\"false\" Alt=\"false\"/>";
  QByteArray badNumber = palette(2, 1);
  // Puts the bad number in the second form, so the count and all of Form0 have been read before
  // the fault.
  badNumber.replace("<Form1><Panes>1</Panes><Visible>-1</Visible><X>1</X>",
                    "<Form1><Panes>1</Panes><Visible>-1</Visible><X>1x</X>");
  QByteArray missingField = palette(1, 1);
  // A missing field is a milder fault than a bad one: the load returns false but still rebuilds
  // the palette, while "1x" as a number stops it with an error box.
  missingField.replace("<Collapse>0</Collapse>", "");
  struct Case {
    const char* what;
    QByteArray text;
    bool result;
    int reloads;    // the palette rebuilt
    bool bindings;  // the table replaced by the file's one binding
    int warnings;   // warning boxes
    int errors;     // error boxes
  };
  // The cases fall into three groups. A document that parses but lacks something returns false
  // without a box, still rebuilds the palette and keeps the old bindings, even when only the
  // palette part is at fault. A different root gives a warning, and unreadable values or XML an
  // error, both without a rebuild. One bad binding holds back the whole table, so a partly read
  // set never replaces the user's keys.
  const Case cases[] = {
      {"complete", document(palette(1, 1), shortcutPart(binding)), true, 1, true, 0, 0},
      {"no shortcut part", document(palette(1, 1), ""), false, 1, false, 0, 0},
      {"one binding skipped",
       document(palette(1, 1), shortcutPart(binding + "<ShortCut Command=\"x\" Key=\"1\"/>")),
       false, 1, false, 0, 0},
      {"a field missing", document(missingField, shortcutPart(binding)), false, 1, false, 0, 0},
      {"no palette part", document("", shortcutPart(binding)), false, 1, false, 0, 0},
      {"Booleans as words and numbers",
       document(palette(1, 1)
                    .replace("<Visible>-1</Visible>", "<Visible> TRUE </Visible>")
                    .replace("<Collapse>0</Collapse>", "<Collapse>7</Collapse>"),
                shortcutPart(binding)),
       true, 1, true, 0, 0},
      {"another root", document(palette(1, 1), shortcutPart(binding), "ShortCuts"), false, 0, false,
       1, 0},
      {"a field that is no number", document(badNumber, shortcutPart(binding)), false, 0, false, 0,
       1},
      {"a Boolean that is none",
       document(palette(1, 1).replace("<Collapse>0<", "<Collapse>yes<"), shortcutPart(binding)),
       false, 0, false, 0, 1},
      {"not XML", "<VerdigrainWorkspace><PaletteSettings>", false, 0, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host, profile and presenter for each case keep the counters and boxes of one case out
    // of the next.
    FakeWorkspaceHost h;
    h.table.initShortCutAll();
    CAppProfile p;
    p.workspacePath = profile.workspacePath;
    p.FloatForms[0].X = 99;
    TWorkspaces w(p, h);
    // Covers the fixture's presenter for this pass only. That is why boxes can still be expected
    // empty after the loop.
    ScriptedPresenter shown;
    QDir().mkpath(p.workspacePath);
    QFile f(w.workspaceFile(QStringLiteral("case")));
    // Every case reuses the same file name, so the text of a longer earlier case must be cut off.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    // The text must be on disk before LoadWorkspace opens the file by name, and closing flushes
    // it.
    f.close();
    EXPECT_EQ(w.LoadWorkspace(QStringLiteral("case")), c.result);
    EXPECT_EQ(h.reloads, c.reloads);
    EXPECT_EQ(h.fileSaves, c.reloads);  // steps after the rebuild run with it
    EXPECT_EQ(h.keysApplied, c.reloads);
    // The defaults loaded above have another count, so 1 means the file's binding replaced them.
    EXPECT_EQ(h.table.count() == 1, c.bindings);
    int warnings = 0, errors = 0;
    for (const BoxRequest& b : shown.boxes) {
      warnings += b.flags == kMbIconWarning;
      errors += b.flags == kMbIconError;
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(errors, c.errors);
    // The warning for another root carries no text. The guard also keeps boxes[0] from being read
    // in cases that show no box.
    if (c.warnings > 0) {
      EXPECT_TRUE(shown.boxes[0].text.isEmpty());
    }
  }
  // The values read before a bad number stay in the profile.
  CAppProfile p;
  CShortCutMngr t;
  EXPECT_EQ(readWorkspaceText(document(badNumber, ""), p, t).outcome, SWorkspaceRead::Broken);
  // Both values come before the fault in Form1, and they are kept even though the outcome is
  // Broken. A caller must not take Broken to mean that the profile is unchanged.
  EXPECT_EQ(p.FloatFormCount, 2);
  EXPECT_EQ(p.FloatForms[0].X, 1);
  // A missing file: false without a word.
  EXPECT_FALSE(spaces.LoadWorkspace(QStringLiteral("absent")));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(host.reloads, 0);
}

TEST_F(WorkspacesTest, SavingAsksForANameAndOverwritesOnlyWhenTold) {
  // A new name: written and listed.
  host.names = {QStringLiteral("First")};
  EXPECT_TRUE(spaces.SaveWorkspace());
  // Nothing is loaded, so the index is -1 and the dialog opens with an empty name.
  EXPECT_EQ(host.proposed, QStringList{QString()});
  EXPECT_EQ(profile.WorkSpaceList, QStringList{QStringLiteral("First")});
  EXPECT_TRUE(QFileInfo::exists(spaces.workspaceFile(QStringLiteral("First"))));
  EXPECT_EQ(profile.ActiveWorkspaceIndex, -1);  // saving marks nothing

  // Under the name loaded last: the dialog proposes it, the question comes, Yes rewrites the
  // file and keeps one entry.
  ASSERT_TRUE(spaces.LoadWorkspace(QStringLiteral("First")));
  // The next save takes its proposed name from this index, so the load has to succeed first.
  ASSERT_EQ(profile.ActiveWorkspaceIndex, 0);
  host.proposed.clear();
  // SaveSettings runs this hook. Finding 1234 in the file further down therefore proves that the
  // palette's layout is fetched before the file is written.
  host.onSave = [this] { profile.FloatForms[0].X = 1234; };
  // Only counted forms are written, so at least one is needed for FloatForms[0] to reach the file.
  profile.FloatFormCount = 1;
  // The lower-case answer matches the listed "First": it brings up the overwrite question, and Yes
  // writes to the existing file and entry in their old spelling instead of adding a second one.
  host.names = {QStringLiteral("first")};
  boxes.answers = {mrYes};
  EXPECT_TRUE(spaces.SaveWorkspace());
  EXPECT_EQ(host.proposed, QStringList{QStringLiteral("First")});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, str(kStrWorkspaceOverwrite));
  EXPECT_EQ(profile.WorkSpaceList, QStringList{QStringLiteral("First")});
  EXPECT_TRUE(fileText(QStringLiteral("First")).contains("<X>1234</X>"));

  // No asks the name again; Cancel of the dialog then writes nothing.
  host.names = {QStringLiteral("First"), QStringLiteral("Second")};
  boxes.answers = {mrNo};
  boxes.boxes.clear();
  EXPECT_TRUE(spaces.SaveWorkspace());
  // Only "First" was questioned. "Second" was not listed yet, so it is saved without a box.
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(profile.WorkSpaceList,
            (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
  host.names = {QStringLiteral("Second")};
  boxes.answers = {mrCancel};
  // Writing a workspace begins with SaveSettings, so an unchanged count shows that no write was
  // started.
  const int writes = host.saves;
  EXPECT_FALSE(spaces.SaveWorkspace());
  EXPECT_EQ(host.saves, writes);
  host.names = {};
  EXPECT_FALSE(spaces.SaveWorkspace());
  EXPECT_EQ(profile.WorkSpaceList.size(), 2);

  // The eleventh is refused before the dialog.
  for (int i = 3; i <= 10; ++i) profile.WorkSpaceList << QStringLiteral("W%1").arg(i);
  host.proposed.clear();
  boxes.boxes.clear();
  // A valid, unused name, so the full list of ten (two saved plus W3 to W10) is the only possible
  // reason for the refusal.
  host.names = {QStringLiteral("Eleventh")};
  EXPECT_FALSE(spaces.SaveWorkspace());
  EXPECT_TRUE(host.proposed.isEmpty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, str(kStrWorkspaceListFull));
  EXPECT_EQ(boxes.boxes[0].flags, kMbIconWarning);
  EXPECT_EQ(profile.WorkSpaceList.size(), 10);
}

TEST_F(WorkspacesTest, ANameThatWouldLeaveTheFolderIsRefusedAndAskedAgain) {
  // "../x" would put its file here, one level above the workspace folder.
  const QString outside = dir.filePath(QStringLiteral("x.zws"));
  // Covers the empty name, both dot names, both kinds of separator and control characters
  // including NUL and DEL. The backslash is refused on every platform, not just where it separates
  // folders.
  for (const QString& bad :
       {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
        QStringLiteral("a/b"), QStringLiteral("..\\x"), QStringLiteral("a") + QChar(0) + "b",
        QStringLiteral("tab\there"), QStringLiteral("line\nbreak"), QStringLiteral("del\x7f")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(isWorkspaceName(bad));
    // The bad name is answered first and a good one second, so a true result shows that the
    // refusal led back to the dialog instead of ending the save.
    host.names = {bad, QStringLiteral("Good")};
    boxes.boxes.clear();
    profile.WorkSpaceList.clear();
    EXPECT_TRUE(spaces.SaveWorkspace());
    // From the second pass on Good.zws already exists, yet the refusal is the only box. The
    // overwrite question therefore depends on the list, which is cleared each time, and not on the
    // file.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, str(kStrWorkspaceBadName));
    EXPECT_EQ(profile.WorkSpaceList, QStringList{QStringLiteral("Good")});
    // A listed name of that kind loads nothing.
    profile.WorkSpaceList = {bad};
    EXPECT_FALSE(spaces.LoadWorkspace(bad));
  }
  EXPECT_FALSE(QFileInfo::exists(outside));
  // After all the passes the folder holds one file, so no refused name left one behind under some
  // altered spelling.
  EXPECT_EQ(QDir(profile.workspacePath).entryList(QDir::Files),
            QStringList{QStringLiteral("Good.zws")});
  // The check is about path safety only: letters of other scripts, spaces and a dot inside the
  // name are allowed.
  EXPECT_TRUE(isWorkspaceName(QStringLiteral("ワークスペース 1")));
  EXPECT_TRUE(isWorkspaceName(QStringLiteral("a.b")));
}

TEST_F(WorkspacesTest, TheSubmenuListsTheNamesAndChecksTheOneLoaded) {
  QMenu menu;
  menu.addAction(QStringLiteral("save"));
  menu.addAction(QStringLiteral("delete"));
  menu.addSeparator();
  menu.addAction(QStringLiteral("reset"));
  menu.addSeparator();
  // The five fixed entries, separators included, must be in the menu before this call. The names
  // follow them at positions 5 to 7.
  spaces.setMenu(&menu);
  for (const char* name : {"One", "Two", "Three"}) {
    host.names = {QString::fromLatin1(name)};
    ASSERT_TRUE(spaces.SaveWorkspace());
  }
  // Setting the index alone does not change the menu; the marks follow at the next
  // UpdateWorkspaceMenu.
  profile.ActiveWorkspaceIndex = 1;
  spaces.UpdateWorkspaceMenu();
  spaces.UpdateWorkspaceMenu();  // built again, not added twice
  const auto checks = [&] {
    QString s;
    // Fetches the actions anew on each call, because a rebuild may replace them and leave a kept
    // pointer dangling.
    for (QAction* a : menu.actions().mid(5)) s += a->isChecked() ? u'x' : u'-';
    return s;
  };
  // Five fixed entries plus three names. Names added twice by the second update would give eleven.
  ASSERT_EQ(menu.actions().size(), 8);
  EXPECT_EQ(menu.actions()[5]->text(), QStringLiteral("One"));
  EXPECT_EQ(menu.actions()[7]->text(), QStringLiteral("Three"));
  EXPECT_EQ(checks(), QStringLiteral("-x-"));
  menu.actions()[7]->trigger();
  EXPECT_EQ(host.reloads, 1);
  EXPECT_EQ(profile.ActiveWorkspaceIndex, 2);
  EXPECT_EQ(checks(), QStringLiteral("--x"));
  // A click on the item already loaded loads it again and keeps its mark.
  menu.actions()[7]->trigger();
  EXPECT_EQ(host.reloads, 2);
  // Qt toggles a checkable action when it is triggered unless an exclusive group holds it, so a
  // second click could clear the mark if the load did not keep it.
  EXPECT_EQ(checks(), QStringLiteral("--x"));
  // The reset clears the index and refreshes the marks itself, with no separate menu update by the
  // caller.
  spaces.resetPalettePositions();
  EXPECT_EQ(host.resets, 1);
  EXPECT_EQ(profile.ActiveWorkspaceIndex, -1);
  EXPECT_EQ(checks(), QStringLiteral("---"));
}

}  // namespace
}  // namespace vg::app
