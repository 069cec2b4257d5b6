// The preset-file dialog over set files in a temporary folder: it opens on the brushes with the
// user's set on the left and an empty right pane, copies what is dragged across, keeps its sets
// while other kinds are shown, falls back to a list layout where a kind has no such icons,
// offers revert only for a changed set whose file exists, saves and loads through the menu,
// and writes nothing on its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <functional>
#include <map>

#include "app/presetFileDialog.h"
#include "appTestSupport.h"
#include "dialogs/modalDriver.h"
#include "materials/presetHooks.h"
#include "materialui/penMethodListView.h"
#include "materialui/swatchListView.h"
#include "presetPaneDriver.h"
#include "ui/brushStrokePreview.h"
#include "ui/dropDownMenu.h"
#include "ui/goldenImage.h"
#include "ui/pathLabel.h"

namespace vg::app {
namespace {

// The user's set files: those the test wrote, in its own preset folder.
class PresetFolderProfile final : public IPresetProfile {
 public:
  explicit PresetFolderProfile(QString folder) : FFolder(std::move(folder)) {}
  std::string presetFile(ePresetKind kind) const override {
    const auto it = files.find(kind);
    return it != files.end() ? it->second : std::string();
  }
  void setPresetFile(ePresetKind kind, const std::string& path) override { files[kind] = path; }
  std::string presetPath() const override { return FFolder.toStdString(); }
  std::string appPath() const override { return {}; }
  bool useInstaller() const override { return false; }
  std::map<ePresetKind, std::string> files;

 private:
  QString FFolder;
};

// The file the next set dialog answers with (empty: cancelled), and the proposals it saw.
std::string g_chosenSetFile;
std::vector<std::string> g_setDialogProposals;
bool answerSetDialog(std::string& path, TOpenFilterType) {
  g_setDialogProposals.push_back(path);
  if (g_chosenSetFile.empty()) return false;
  path = g_chosenSetFile;
  return true;
}

// The item's state as the pane's menu shows it.
struct ItemState {
  bool visible, enabled, checked;
};
ItemState menuState(ui::TDropDownMenu* button, QAction* item) {
  ItemState s{};
  test::withPaneMenu(button, [&](QMenu&) {
    s = {item->isVisible(), item->isEnabled(), item->isChecked()};
  });
  return s;
}

void choosePaneItem(ui::TDropDownMenu* button, QAction* item) {
  test::withPaneMenu(button, [item](QMenu& m) { test::chooseMenuItem(m, item); });
}

class PresetFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    ASSERT_TRUE(dir.isValid());
    oldProfile = presetProfile();
    setPresetProfile(&profile);
    setPresetFileDialog(answerSetDialog);
    g_chosenSetFile.clear();
    g_setDialogProposals.clear();
    // The user's brush set: the built-in one, written to the preset folder.
    CPenMethodMngr brushes;
    ASSERT_TRUE(brushes.makeDefault());
    brushPath = file("mine.pmt");
    ASSERT_TRUE(brushes.save(brushPath));
    brushCount = brushes.count();
    profile.files[pkBrush] = brushPath;
  }
  void TearDown() override {
    setPresetFileDialog(nullptr);
    setPresetProfile(oldProfile);
  }
  std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
  QStringList folderFiles() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
  void show(TFormPresetFile& form) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void clickPage(TFormPresetFile& form, int page) {
    QListWidget* pages = form.LstPage;
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                      pages->visualItemRect(pages->item(page)).center());
  }

  QTemporaryDir dir;
  PresetFolderProfile profile{dir.path()};
  IPresetProfile* oldProfile = nullptr;
  test::RecordingPresenter boxes;
  std::string brushPath;
  Integer brushCount = 0;
};

TEST_F(PresetFileDialogTest, OpensOnTheBrushesWithTheUsersSetLeftAndAnEmptyRightPane) {
  TFormPresetFile form;
  show(form);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf16(u"プリセットファイルの編集"));
  EXPECT_EQ(form.ButtonOK->text(), QString::fromUtf16(u"閉じる"));
  EXPECT_FALSE(form.ButtonCancel->isVisible());
  EXPECT_EQ(form.PresetType(), ptPenMtd);
  EXPECT_EQ(form.LstPage->currentRow(), 0);
  ASSERT_EQ(form.LstPage->count(), 5);
  EXPECT_EQ(form.LstPage->item(2)->text(), QString::fromUtf16(u"色見本"));
  auto* left = dynamic_cast<ui::TPenMethodListView*>(form.ListViewL);
  auto* right = dynamic_cast<ui::TPenMethodListView*>(form.ListViewR);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->ShowAll());
  EXPECT_EQ(left->Manager(), &form.PenMtdMngrL);
  EXPECT_EQ(left->GetItemCount(), brushCount);
  EXPECT_EQ(right->GetItemCount(), 0);
  EXPECT_EQ(left->ListType(), ui::lvListS);
  EXPECT_EQ(form.LblPathL->Path(), QString::fromStdString(brushPath));
  EXPECT_FALSE(form.LblPathL->Modified());
  EXPECT_TRUE(form.LblPathR->Path().isEmpty());
  EXPECT_TRUE(dynamic_cast<ui::TBrushStrokePreview*>(form.PreviewL)->ParamSet());
  EXPECT_FALSE(dynamic_cast<ui::TBrushStrokePreview*>(form.PreviewR)->ParamSet());
  // Save only where there is something to save; duplicate and delete need a selection.
  EXPECT_TRUE(menuState(form.MenuL, form.MenuSetSave).enabled);
  EXPECT_EQ(form.LastMenu(), form.ListViewL);
  EXPECT_FALSE(menuState(form.MenuR, form.MenuSetSave).enabled);
  EXPECT_EQ(form.LastMenu(), form.ListViewR);
  EXPECT_FALSE(form.MenuItemDuplicate->isEnabled());
  EXPECT_FALSE(form.MenuItemDelete->isEnabled());
  EXPECT_TRUE(form.MenuSetOpen->isEnabled());
  EXPECT_TRUE(form.MenuSetAppend->isEnabled());
  EXPECT_FALSE(form.MenuSetRevert->isEnabled());
  EXPECT_TRUE(menuState(form.MenuR, form.MenuDisp[4]).checked);  // リスト(小)
}

// The picture: the built-in brushes (no file, so no path that changes from run to run), one of
// them copied to the right, the selected ones previewed.
TEST_F(PresetFileDialogTest, ThePicture) {
  profile.files.clear();
  TFormPresetFile form;
  show(form);
  ASSERT_TRUE(form.ListViewL->SelectItem(1, true));
  ASSERT_TRUE(test::dragPresetOnto(form.ListViewL, 1, form.ListViewR, QPoint(20, 20)));
  form.ListViewL->SelectItem(3, true);
  QTest::qWait(20);
  vg::test::expectGolden(form.grab().toImage(), "preset_file.png");
}

TEST_F(PresetFileDialogTest, ADraggedBrushIsCopiedAcrossAndTheSetsOutliveAnotherKind) {
  TFormPresetFile form;
  show(form);
  ui::TkXListView* left = form.ListViewL;
  ASSERT_TRUE(left->SelectItem(2, true));
  const std::string name = form.PenMtdMngrL.getObj(2)->Name();
  ASSERT_TRUE(test::dragPresetOnto(left, 2, form.ListViewR, QPoint(20, 20)));
  ASSERT_EQ(form.PenMtdMngrR.count(), 1);
  EXPECT_EQ(form.PenMtdMngrR.getObj(0)->Name(), name);
  EXPECT_NE(form.PenMtdMngrR.getObj(0), form.PenMtdMngrL.getObj(2));
  EXPECT_EQ(form.PenMtdMngrL.count(), brushCount);
  EXPECT_TRUE(form.LblPathR->Modified());
  EXPECT_TRUE(dynamic_cast<ui::TBrushStrokePreview*>(form.PreviewR)->ParamSet());
  // Dropped below the copy: appended after it.
  ASSERT_TRUE(
      test::dragPresetOnto(left, 0, form.ListViewR, QPoint(20, form.ListViewR->height() - 10)));
  ASSERT_EQ(form.PenMtdMngrR.count(), 2);
  EXPECT_EQ(form.PenMtdMngrR.getObj(1)->Name(), form.PenMtdMngrL.getObj(0)->Name());

  // The swatches, then the brushes again: new lists on the same sets.
  clickPage(form, ptSwatch);
  EXPECT_EQ(form.PresetType(), ptSwatch);
  auto* swatches = dynamic_cast<ui::TSwatchListView*>(form.ListViewL);
  ASSERT_NE(swatches, nullptr);
  EXPECT_EQ(swatches->Manager(), &form.SwatchMngrL);
  EXPECT_EQ(swatches->GetItemCount(), 256);
  EXPECT_EQ(form.ListViewR->GetItemCount(), 0);
  clickPage(form, ptPenMtd);
  EXPECT_EQ(form.PresetType(), ptPenMtd);
  ASSERT_EQ(form.ListViewR->GetItemCount(), 2);
  EXPECT_EQ(dynamic_cast<ui::TPenMethodListView*>(form.ListViewR)->Manager(), &form.PenMtdMngrR);
  EXPECT_EQ(form.PenMtdMngrR.getObj(0)->Name(), name);

  // A swatch dragged across too.
  clickPage(form, ptSwatch);
  ASSERT_TRUE(test::dragPresetOnto(form.ListViewL, 5, form.ListViewR, QPoint(20, 20)));
  ASSERT_EQ(form.SwatchMngrR.ItemCount(), 1);
  EXPECT_EQ(form.SwatchMngrR.GetColor(0), form.SwatchMngrL.GetColor(5));
}

TEST_F(PresetFileDialogTest, LayoutsAreRememberedPerPaneWithTheNibAndSwatchFallbacks) {
  TFormPresetFile form;
  show(form);
  // Left: small icons; right: large icons.
  choosePaneItem(form.MenuL, form.MenuDisp[1]);
  choosePaneItem(form.MenuR, form.MenuDisp[3]);
  EXPECT_EQ(form.ListViewL->ListType(), ui::lvIconS);
  EXPECT_EQ(form.ListViewR->ListType(), ui::lvIconL);
  EXPECT_EQ(form.LastListType(0), ui::lvIconS);
  struct Case {
    TPresetType kind;
    ui::TListViewType left, right;
  };
  const Case cases[] = {
      {ptPenNib, ui::lvListM, ui::lvIconL},
      {ptSwatch, ui::lvListL, ui::lvIconL},
      {ptGrad, ui::lvIconS, ui::lvIconL},
      {ptPenMtd, ui::lvIconS, ui::lvIconL},
  };
  for (const Case& c : cases) {
    clickPage(form, c.kind);
    EXPECT_EQ(form.ListViewL->ListType(), c.left) << int(c.kind);
    EXPECT_EQ(form.ListViewR->ListType(), c.right) << int(c.kind);
  }
  // The swatches' menu has no small or medium icons; the remembered layout stays.
  clickPage(form, ptSwatch);
  EXPECT_FALSE(menuState(form.MenuL, form.MenuDisp[1]).visible);
  EXPECT_FALSE(form.MenuDisp[2]->isVisible());
  EXPECT_TRUE(form.MenuDisp[3]->isVisible());
  EXPECT_TRUE(form.MenuDisp[6]->isChecked());  // リスト(大)
  EXPECT_EQ(form.LastListType(0), ui::lvIconS);
  choosePaneItem(form.MenuL, form.MenuDisp[0]);
  EXPECT_EQ(form.ListViewL->ListType(), ui::lvText);
  clickPage(form, ptTone);
  EXPECT_EQ(form.ListViewL->ListType(), ui::lvText);
}

// The wheel over a pane's list scrolls that list, one row a notch, and no other.
TEST_F(PresetFileDialogTest, TheWheelScrollsTheListUnderThePointer) {
  TFormPresetFile form;
  show(form);
  clickPage(form, ptSwatch);
  ui::TkXListView* left = form.ListViewL;
  ASSERT_TRUE(left->ScrollEnabled());
  const QPoint at(30, 30);
  QWheelEvent wheel(QPointF(at), QPointF(left->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(left, &wheel);
  EXPECT_TRUE(wheel.isAccepted());
  EXPECT_EQ(left->GetScrollPosition(), 1);
  EXPECT_EQ(form.ListViewR->GetScrollPosition(), 0);
  EXPECT_FALSE(form.FormMouseWheel({}, -120, {-1000, -1000}));
}

TEST_F(PresetFileDialogTest, RevertOnlyForAChangedSetWhoseFileExists) {
  TFormPresetFile form;
  show(form);
  EXPECT_FALSE(menuState(form.MenuL, form.MenuSetRevert).enabled);
  form.ListViewL->SelectItem(0, true);
  ASSERT_TRUE(menuState(form.MenuL, form.MenuItemDuplicate).enabled);
  choosePaneItem(form.MenuL, form.MenuItemDuplicate);
  ASSERT_EQ(form.PenMtdMngrL.count(), brushCount + 1);
  EXPECT_TRUE(form.LblPathL->Modified());
  EXPECT_TRUE(menuState(form.MenuL, form.MenuSetRevert).enabled);
  // The file gone: no revert.
  ASSERT_TRUE(QFile::rename(QString::fromStdString(brushPath), dir.filePath("moved.pmt")));
  EXPECT_FALSE(menuState(form.MenuL, form.MenuSetRevert).enabled);
  ASSERT_TRUE(QFile::rename(dir.filePath("moved.pmt"), QString::fromStdString(brushPath)));
  choosePaneItem(form.MenuL, form.MenuSetRevert);
  EXPECT_EQ(form.PenMtdMngrL.count(), brushCount);
  EXPECT_EQ(form.ListViewL->GetSelectIndex(), 0);
  EXPECT_FALSE(form.LblPathL->Modified());
  EXPECT_FALSE(menuState(form.MenuL, form.MenuSetRevert).enabled);
  // Delete takes the selected item, but not the only brush of its method.
  form.ListViewL->SelectItem(1, true);
  EXPECT_FALSE(menuState(form.MenuL, form.MenuItemDelete).enabled);
  choosePaneItem(form.MenuL, form.MenuItemDuplicate);
  const Integer copy = form.PenMtdMngrL.count() - 1;
  EXPECT_EQ(form.PenMtdMngrL.getObj(copy)->Name(), form.PenMtdMngrL.getObj(1)->Name());
  form.ListViewL->SelectItem(copy, true);
  ASSERT_TRUE(menuState(form.MenuL, form.MenuItemDelete).enabled);
  choosePaneItem(form.MenuL, form.MenuItemDelete);
  EXPECT_EQ(form.PenMtdMngrL.count(), brushCount);
}

TEST_F(PresetFileDialogTest, TheRightPaneIsSavedAndLoadedThroughItsMenu) {
  TFormPresetFile form;
  show(form);
  clickPage(form, ptTone);
  const Integer tones = form.ToneMngrL.count();
  ASSERT_GT(tones, 1);
  ASSERT_TRUE(test::dragPresetOnto(form.ListViewL, 1, form.ListViewR, QPoint(20, 20)));
  ASSERT_EQ(form.ToneMngrR.count(), 1);
  // Cancelled: nothing written.
  choosePaneItem(form.MenuR, form.MenuSetSave);
  ASSERT_EQ(g_setDialogProposals.size(), 1u);
  const QStringList before = folderFiles();
  g_chosenSetFile = file("right.zts");
  choosePaneItem(form.MenuR, form.MenuSetSave);
  ASSERT_TRUE(QFileInfo::exists(dir.filePath("right.zts")));
  EXPECT_EQ(form.LblPathR->Path(), dir.filePath("right.zts"));
  EXPECT_FALSE(form.LblPathR->Modified());
  // The saved set appended to the left one, then replacing it.
  choosePaneItem(form.MenuL, form.MenuSetAppend);
  EXPECT_EQ(form.ToneMngrL.count(), tones + 1);
  EXPECT_EQ(form.ListViewL->GetSelectIndex(), 0);
  choosePaneItem(form.MenuL, form.MenuSetOpen);
  EXPECT_EQ(form.ToneMngrL.count(), 1);
  EXPECT_EQ(form.LblPathL->Path(), dir.filePath("right.zts"));
  EXPECT_EQ(before.size() + 1, folderFiles().size());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PresetFileDialogTest, ClosingAfterChangesWritesNoFile) {
  QFile brushFile(QString::fromStdString(brushPath));
  ASSERT_TRUE(brushFile.open(QIODevice::ReadOnly));
  const QByteArray bytes = brushFile.readAll();
  brushFile.close();
  const QStringList before = folderFiles();
  vg::test::whenModal<TFormPresetFile>([](TFormPresetFile& d) {
    d.ListViewL->SelectItem(0, true);
    d.ListViewL->DeleteItem(0, true);
    ASSERT_TRUE(test::dragPresetOnto(d.ListViewL, 0, d.ListViewR, QPoint(20, 20)));
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowPresetFileDialog());
  EXPECT_EQ(folderFiles(), before);
  ASSERT_TRUE(brushFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(brushFile.readAll(), bytes);
  EXPECT_TRUE(g_setDialogProposals.empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace vg::app
