/*
 * Drives the preset popup over sets of brushes, nibs, swatches, tones and gradients, mostly
 * through its menu entries, strip controls and keys. A popup is either made directly by a Create
 * function, or opened by a click on an owner list, in which case it also has a selection to
 * restore or keep on closing. Spies stand in for the profile, the set commands and the yes/no
 * question, so that tests can see what the popup asked for and stored. Closing can destroy the
 * popup later through a posted event, so tests call flush() before they check what remains after
 * it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <map>
#include <string>

#include "materialListTest.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/penNibListView.h"
#include "materialui/presetPopupForm.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"
#include "support/hooks.h"
#include "support/tempFiles.h"
#include "ui/imageButtons.h"
#include "ui/presetPreview.h"

namespace vg::ui {
namespace {

// The popup's profile values in memory; counts the writes.
struct ProfileSpy : IPresetPopupProfile {
  // Keyed by list kind. A kind without an entry counts as never stored, which differs from a
  // stored zero.
  std::map<int, Integer> types, previews;
  std::map<int, sSize> sizes;
  int writes = 0;
  // Installs the spy while it is being constructed and keeps the former profile, which the
  // destructor puts back. A test has to declare the spy before it makes the popup that should read
  // from it.
  IPresetPopupProfile* old = installPresetPopupProfile(this);
  ~ProfileSpy() override { installPresetPopupProfile(old); }
  bool ListType(TPresetListKind k, Integer& v) const override { return get(types, k, v); }
  // The comma joins the store and the count, so a write of an unchanged value is counted too.
  void SetListType(TPresetListKind k, Integer v) override { types[k] = v, ++writes; }
  bool ListSize(TPresetListKind k, sSize& v) const override { return get(sizes, k, v); }
  void SetListSize(TPresetListKind k, sSize v) override { sizes[k] = v, ++writes; }
  bool PreviewType(TPresetListKind k, Integer& v) const override { return get(previews, k, v); }
  void SetPreviewType(TPresetListKind k, Integer v) override { previews[k] = v, ++writes; }
  // Shared by the three getters: on a missing kind it returns false and leaves v as the caller set
  // it.
  template <class M, class V>
  static bool get(const M& m, TPresetListKind k, V& v) {
    const auto it = m.find(k);
    if (it == m.end()) return false;
    v = it->second;
    return true;
  }
};

// The palette's set commands: the set paths and what was asked.
struct SetCommandsSpy : IPresetSetCommands {
  // Set by the test; the popup reads it to find the file behind the current set.
  std::string path;
  std::vector<std::string> calls;
  IPresetSetCommands* old = installPresetSetCommands(this);
  ~SetCommandsSpy() override { installPresetSetCommands(old); }
  std::string GetSetPath(TPresetListKind) const override { return path; }
  // Records the request as text and reports success without touching a set. A load of kind 4 with
  // append reads "load 4 path +".
  bool LoadSet(TPresetListKind k, const std::string& p, bool append) override {
    calls.push_back("load " + std::to_string(k) + " " + p + (append ? " +" : ""));
    return true;
  }
  bool LoadSetDialog(TPresetListKind k, bool append) override {
    calls.push_back("open " + std::to_string(k) + (append ? " +" : ""));
    return true;
  }
  bool SaveSetDialog(TPresetListKind k) override {
    calls.push_back("save " + std::to_string(k));
    return true;
  }
};

// Kept outside the fixture because the hook is a free function with no object to hold its state.
// The values outlast a test, so a test that uses them sets them first.
int gAsked = 0;
std::u16string gQuestion;
bool gAnswer = false;
bool answerQuestion(std::u16string_view text) {
  ++gAsked;
  // Copies the text, since the view need not stay valid after the call.
  gQuestion = text;
  return gAnswer;
}

class PresetPopupFormTest : public mltest::MaterialListTest {
 protected:
  // A compact owner list in the drop layout, shown.
  template <class List>
  List& owner() {
    auto* v = new List(&m_host);
    v->SetSupportCommand({lvcSelect, lvcEditDialog});
    v->SetBounds(0, 0, 140, 40);
    v->SetListType(lvDrop);
    v->show();
    m_host.show();
    return *v;
  }
  // Opens the owner's popup through its drop button.
  static TPresetPopupForm* open(TkXListView& list) {
    // Aims 8 pixels in from the right edge at half height, which is where the drop button lies in
    // this layout.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(list.width() - 8, list.height() / 2));
    // Gives null when no popup opened or it is of another type; callers assert on that before
    // using it.
    return dynamic_cast<TPresetPopupForm*>(list.PopupForm());
  }
  // Qt deletes objects passed to deleteLater from an event, and no event loop runs between the
  // steps of a test, so those events are sent by hand.
  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(PresetPopupFormTest, NoBrushPopupForAnEmptySet) {
  CPenMethodMngr empty;
  // An empty set and a null set are both answered with null, so a caller must check the result.
  EXPECT_EQ(CreatePenMethodPopup(nullptr, &empty), nullptr);
  EXPECT_EQ(CreatePenMethodPopup(nullptr, nullptr), nullptr);
  CPenMethodMngr set;
  ASSERT_TRUE(set.makeDefault());
  auto& list = owner<TPenMethodListView>();
  list.Attach(&set, nullptr);
  TPresetPopupForm* popup = open(list);
  ASSERT_NE(popup, nullptr);
  auto* inner = dynamic_cast<TPenMethodListView*>(popup->ListView());
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->ShowAll());
  EXPECT_EQ(inner->ListType(), lvListS);
  EXPECT_EQ(popup->height(), popup->minimumHeight() + 96);
  // Called directly to bring the entries up to date without opening the menu. QAction::isVisible
  // tells whether an entry would be shown, so it can be checked with the menu closed.
  popup->PresetPopupMenuPopup();
  EXPECT_TRUE(popup->MenuDispAll->isVisible());
  EXPECT_TRUE(popup->MenuDispAll->isChecked());
  EXPECT_FALSE(popup->MenuPreview[0]->isVisible());
  // Show-all off: the popup's list shows the current method's brushes.
  popup->MenuDispAll->trigger();
  EXPECT_FALSE(inner->ShowAll());
  EXPECT_FALSE(popup->DispAll());
  QTest::keyClick(&m_host, Qt::Key_Escape);
  flush();
}

TEST_F(PresetPopupFormTest, SwatchPopupIsSmallIconsAndStoresNothing) {
  ProfileSpy profile;
  // A stored layout and size that the swatch popup must ignore; the checks below expect small
  // icons and a width other than 400.
  profile.types[plkSwatch] = lvListL;
  profile.sizes[plkSwatch] = {400, 400};
  TSwatchMngr set;
  // Twenty different colours: the largest step is 19 * 12 = 228, which stays within the lowest
  // byte.
  for (Integer i = 0; i < 20; ++i) set.InsertItem(i, 0xFF000000u | Cardinal(i * 12));
  auto& list = owner<TSwatchListView>();
  list.Attach(&set);
  // The swatch list has no drop layout: its popup is shown by whoever owns it.
  QPointer<TPopupBaseForm> ref(CreateSwatchPopup(&list, &set));
  auto* popup = dynamic_cast<TPresetPopupForm*>(ref.data());
  ASSERT_NE(popup, nullptr);
  popup->ShowPopUp(0, 0, nullptr);
  EXPECT_EQ(popup->ListView()->ListType(), lvIconS);
  EXPECT_NE(popup->width(), 400);
  QTest::keyClick(&m_host, Qt::Key_Return);
  EXPECT_TRUE(DestroyPresetPopup(ref));
  flush();
  EXPECT_EQ(profile.writes, 0);
  // The set handed to the popup's list stays the palette's.
  EXPECT_EQ(set.ItemCount(), 20);
  EXPECT_EQ(set.GetColor(19), 0xFF000000u | Cardinal(19 * 12));
}

TEST_F(PresetPopupFormTest, SwatchPopupOverASetLeavesTheSetWhole) {
  TSwatchMngr set;
  set.InsertItem(0, 0xFF102030u);
  TPresetPopupForm* popup = CreateSwatchPopup(nullptr, &set);
  ASSERT_NE(popup, nullptr);
  QPointer<TPopupBaseForm> ref(popup);
  EXPECT_TRUE(DestroyPresetPopup(ref));
  // The caller's pointer is cleared at once, before flush() runs any pending deletion. The set is
  // checked only afterwards, when the popup can no longer touch it.
  EXPECT_EQ(ref, nullptr);
  flush();
  EXPECT_EQ(set.ItemCount(), 1);
  EXPECT_EQ(set.GetColor(0), 0xFF102030u);
}

TEST_F(PresetPopupFormTest, TonePreviewHeightChangesTheFormNotTheList) {
  CToneMngr set;
  set.makeDefault();
  TPresetPopupForm* popup = CreateTonePopup(nullptr, &set);
  ASSERT_NE(popup, nullptr);
  popup->show();
  // Both heights are read with the normal preview showing and are the base for the differences
  // below.
  const Integer form = popup->height(), list = popup->ListView()->height();
  EXPECT_EQ(popup->minimumHeight(), form);
  popup->MenuPreview[0]->trigger();  // hide
  // The large preview is 192 high and adds 96, so the normal one is 96; hiding it gives back those
  // 96 and 4 more.
  EXPECT_EQ(popup->height(), form - 100);
  EXPECT_EQ(popup->ListView()->height(), list);
  EXPECT_FALSE(popup->TonePreview()->isVisible());
  popup->MenuPreview[2]->trigger();  // normal
  // Large is reached by way of normal, yet the form ends exactly 96 above its first height, so
  // repeated switching leaves no drift.
  popup->MenuPreview[3]->trigger();  // large
  EXPECT_EQ(popup->height(), form + 96);
  EXPECT_EQ(popup->ListView()->height(), list);
  EXPECT_TRUE(popup->TonePreview()->isVisible());
  EXPECT_EQ(popup->TonePreview()->height(), 192);
  delete popup;
}

TEST_F(PresetPopupFormTest, RevertNeedsAModifiedListAndAnExistingFile) {
  SetCommandsSpy commands;
  CToneMngr set;
  set.makeDefault();
  TPresetPopupForm* popup = CreateTonePopup(nullptr, &set);
  ASSERT_NE(popup, nullptr);
  test::TempDir dir;
  const std::string file = dir.file("tones.zts");
  commands.path = file;
  // Modified from the start, so the first check fails on the missing file alone.
  set.setModified(true);
  popup->PresetPopupMenuPopup();
  EXPECT_FALSE(popup->MenuSetRevert->isEnabled());  // no file
  // The temporary stream closes at the end of this statement, so the file exists before the menu
  // is refreshed.
  std::ofstream(file) << "x";
  popup->PresetPopupMenuPopup();
  EXPECT_TRUE(popup->MenuSetRevert->isEnabled());
  EXPECT_EQ(popup->MenuSetRevert->text(), QString::fromUtf8("トーン集を復帰(&V)..."));
  set.setModified(false);
  popup->PresetPopupMenuPopup();
  EXPECT_FALSE(popup->MenuSetRevert->isEnabled());
  // The set entries reach the palette's commands.
  set.setModified(true);
  popup->PresetPopupMenuPopup();
  popup->MenuSetRevert->trigger();
  popup->MenuSetAppend->trigger();
  popup->MenuSetOpen->trigger();
  popup->MenuSetSave->trigger();
  // Revert reloads the known path without appending, while append and open go through the dialog
  // and differ only in the plus sign. The 4 is the numeric value of the tone list's kind.
  EXPECT_EQ(commands.calls,
            (std::vector<std::string>{"load 4 " + file, "open 4 +", "open 4", "save 4"}));
  // A popup made directly by a Create function is deleted by the test itself.
  delete popup;
}

TEST_F(PresetPopupFormTest, ToneStripWritesOnlyUserChanges) {
  CToneMngr set;
  set.makeDefault();
  TPresetPopupForm* popup = CreateTonePopup(nullptr, &set);
  ASSERT_NE(popup, nullptr);
  popup->show();
  EXPECT_FALSE(set.Modified());  // filling the strip wrote nothing back
  const CPat8* active = set.getActiveTone();
  // The pattern's width before any change, to tell edits that rebuild it at another size from
  // those that don't.
  const Integer side = dynamic_cast<CPat8*>(set.getCurModPat())->FPattern->Width();
  EXPECT_EQ(popup->NumToneScl().Value(), 100.0f);
  popup->NumToneX().SetValue(4);
  EXPECT_EQ(active->ofs.x, 4);
  // The offset reaches the active tone and the modified pattern alike, and leaves the pattern's
  // size as it was.
  EXPECT_EQ(dynamic_cast<CPat8*>(set.getCurModPat())->ofs.x, 4);
  EXPECT_EQ(dynamic_cast<CPat8*>(set.getCurModPat())->FPattern->Width(), side);
  EXPECT_TRUE(set.Modified());
  popup->NumToneScl().SetValue(150);
  EXPECT_EQ(active->zoom, 150);
  // A scale of 150 percent makes a pattern 40 wide 60 wide: 40 * 3 / 2.
  EXPECT_EQ(dynamic_cast<CPat8*>(set.getCurModPat())->FPattern->Width(), side * 3 / 2);
  QTest::mouseClick(popup->BtnToneInvert(), Qt::LeftButton);
  EXPECT_TRUE(active->Fnega);
  // Another pattern read into the strip changes neither pattern.
  set.setModified(false);
  popup->ListView()->SelectItem(1, true);
  // Loads the strip from the newly selected pattern. Its controls must show that pattern's values
  // without writing them back, so the first tone still has offset 4 and stays inverted.
  popup->ReadToneAttr();
  EXPECT_EQ(popup->NumToneX().Value(), 0.0f);
  EXPECT_FALSE(popup->BtnToneInvert()->Down());
  EXPECT_EQ(active->ofs.x, 4);
  EXPECT_TRUE(active->Fnega);
  delete popup;
}

TEST_F(PresetPopupFormTest, DeleteAsksWithTheKindsWord) {
  // Answers the question from the test, so no dialog waits for a user.
  test::ScopedHooks hooks([](platform::Hooks& h) { h.askYesNo = &answerQuestion; });
  gAsked = 0;
  CGradMngr set;
  set.makeDefault();
  TPresetPopupForm* popup = CreateGradientPopup(nullptr, &set);
  ASSERT_NE(popup, nullptr);
  const Integer n = set.count();
  popup->PresetPopupMenuPopup();
  EXPECT_TRUE(popup->MenuItemDelete->isEnabled());
  EXPECT_EQ(popup->MenuItemDelete->text(), QString::fromUtf8("グラデーションを削除(&R)..."));
  gAnswer = false;
  popup->MenuItemDelete->trigger();
  EXPECT_EQ(gAsked, 1);
  EXPECT_EQ(gQuestion, u"選択されたグラデーションを削除してよろしいですか？");
  // A refusal still counts as asked, but must leave the set alone.
  EXPECT_EQ(set.count(), n);
  gAnswer = true;
  popup->MenuItemDelete->trigger();
  EXPECT_EQ(set.count(), n - 1);
  // Duplicate puts the copy at the end.
  popup->MenuItemDuplicate->trigger();
  // Deletion left n - 1 gradients and the copy makes n again, so the last index is n - 1, and the
  // copy there becomes current.
  EXPECT_EQ(set.count(), n);
  EXPECT_EQ(set.getCurIndex(), n - 1);
  delete popup;
}

TEST_F(PresetPopupFormTest, StoredSizesAreHeldToTheFormAndTheScreen) {
  ProfileSpy profile;
  CGradMngr set;
  set.makeDefault();
  // One size below the form's minimum and one beyond a screen, to test both bounds.
  for (sSize stored : {sSize{0, 0}, sSize{100000, 100000}}) {
    profile.sizes[plkGradient] = stored;
    TPresetPopupForm* popup = CreateGradientPopup(nullptr, &set);
    ASSERT_NE(popup, nullptr);
    popup->LoadSettings();
    EXPECT_GE(popup->width(), popup->minimumWidth());
    EXPECT_GE(popup->height(), popup->minimumHeight());
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The minimum wins over the screen: with a minimum of 300 and 200 available the bound is 300,
    // since the form can't go below its minimum.
    EXPECT_LE(popup->width(), std::max(avail.width(), popup->minimumWidth()));
    EXPECT_LE(popup->height(), std::max(avail.height(), popup->minimumHeight()));
    delete popup;
  }
  // A stored layout and preview height are taken; the layout goes back when destroyed.
  profile.types[plkGradient] = lvListM;
  profile.previews[plkGradient] = pphSmall;
  // The last pass of the loop left the huge size stored; it is removed so that only layout and
  // preview height are taken from the profile.
  profile.sizes.erase(plkGradient);
  auto& list = owner<TGradientListView>();
  list.Attach(&set);
  TPresetPopupForm* popup = open(list);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->ListView()->ListType(), lvListM);
  EXPECT_EQ(popup->PreviewHeight(), pphSmall);
  // Changed only in the open popup; the profile gets it when the form is destroyed, hence the
  // flush() before the check.
  popup->ListView()->SetListType(lvIconL);
  QTest::keyClick(&m_host, Qt::Key_Return);
  flush();
  EXPECT_EQ(profile.types[plkGradient], Integer(lvIconL));
  EXPECT_EQ(profile.previews[plkGradient], Integer(pphSmall));
}

TEST_F(PresetPopupFormTest, EscRestoresAndTheCloseBoxKeeps) {
  CToneMngr set;
  set.makeDefault();
  // Rows 0, 1 and 2 are all selected below, so the set needs at least three patterns.
  set.appendPattern(32, 32, 4, 1.0f);
  auto& list = owner<TToneListView>();
  list.Attach(&set);
  list.SelectItem(0, true);
  TPresetPopupForm* popup = open(list);
  ASSERT_NE(popup, nullptr);
  // The index at opening is remembered as the one to go back to on Escape.
  EXPECT_EQ(popup->OldIndex(), 0);
  popup->ListView()->SelectItem(2, true);
  EXPECT_EQ(set.getCurIndex(), 2);
  // The key goes to the host window and not to the popup, and still has to close it.
  QTest::keyClick(&m_host, Qt::Key_Escape);
  flush();
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_EQ(list.PopupForm(), nullptr);

  // The first popup is gone, so the same list must be able to open a second one.
  popup = open(list);
  ASSERT_NE(popup, nullptr);
  int changes = 0;
  list.SetOnChange([&](QObject*) { ++changes; });
  popup->ListView()->SelectItem(1, true);
  const TRect close = popup->CloseRect();
  // The close box rectangle is in the popup's own coordinates, so its middle can be used as the
  // mouse position directly.
  const QPoint at((close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2);
  QTest::mousePress(popup, Qt::LeftButton, {}, at);
  QTest::mouseRelease(popup, Qt::LeftButton, {}, at);
  flush();
  EXPECT_EQ(set.getCurIndex(), 1);
  EXPECT_EQ(list.PopupForm(), nullptr);
  // The choice was made in the popup's list, yet the owner's handler must hear of it. The exact
  // number of calls is left open.
  EXPECT_GE(changes, 1);
}

TEST_F(PresetPopupFormTest, ArrowOpensTheMenuWithTheKindsWords) {
  CPenShapeMngr set;
  mltest::fillNibs(set, {3, 5, 7});
  auto& list = owner<TPenNibListView>();
  list.Attach(&set);
  TPresetPopupForm* popup = open(list);
  ASSERT_NE(popup, nullptr);
  const TRect arrow = popup->ArrowRect();
  // Clicks 2 pixels below the arrow's upper edge, halfway across.
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint((arrow.x0 + arrow.x1) / 2, arrow.y0 + 2));
  EXPECT_TRUE(popup->PresetPopupMenu->isVisible());
  EXPECT_EQ(popup->MenuItemAppend->text(), QString::fromUtf8("新規ペン先(&N)..."));
  EXPECT_EQ(popup->MenuSetSave->text(), QString::fromUtf8("ペン先集を保存(&S)..."));
  EXPECT_FALSE(popup->MenuDispAll->isVisible());
  // The layouts the nib list supports, the current one checked.
  EXPECT_FALSE(popup->MenuDisp[0]->isVisible());  // text
  EXPECT_TRUE(popup->MenuDisp[2]->isVisible());
  EXPECT_TRUE(popup->MenuDisp[2]->isChecked());
  // A press in the menu keeps the popup open.
  QTest::mouseClick(popup->PresetPopupMenu, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(popup->IsDown());
  // Hides the menu first, so that the layout entry is triggered, and Escape sent, with only the
  // popup open.
  popup->PresetPopupMenu->hide();
  popup->MenuDisp[3]->trigger();
  EXPECT_EQ(popup->ListView()->ListType(), lvIconL);
  QTest::keyClick(&m_host, Qt::Key_Escape);
  flush();
}

TEST_F(PresetPopupFormTest, GradientStripButtonsChangeTheType) {
  CGradMngr set;
  set.makeDefault();
  auto& list = owner<TGradientListView>();
  list.Attach(&set);
  list.SelectItem(1, true);
  TPresetPopupForm* popup = open(list);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->BtnGradLine()->Down());
  // Opening fills the strip from the selected gradient, and that must not count as an edit.
  EXPECT_FALSE(set.Modified());
  QTest::mouseClick(popup->BtnGradRad(), Qt::LeftButton);
  EXPECT_TRUE(popup->BtnGradRad()->Down());
  EXPECT_FALSE(popup->BtnGradLine()->Down());
  // Without own settings the type becomes the common one.
  EXPECT_EQ(dynamic_cast<TGradientListView*>(popup->ListView())->CommonType(), gtRadial);
  // The view and the set name the type differently: gtRadial in the list is held as gtRot in the
  // set, both in the common attributes and in the modified gradient.
  EXPECT_EQ(set.GetCommonAttr().gradType, gtRot);
  EXPECT_EQ(set.getModifiedGrad()->attr().gradType, gtRot);
  popup->NumGradRep().SetValue(5);
  // The repeat count goes to the common attributes by the same rule as the type.
  EXPECT_EQ(set.GetCommonAttr().gradRepCnt, 5);
  QTest::keyClick(&m_host, Qt::Key_Return);
  flush();
}

}  // namespace
}  // namespace vg::ui
