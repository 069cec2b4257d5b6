// The ruler name and option dialogs headless: the frames' values and their synchronisation,
// the live preview, Enter and OK, and the drawing window's part (rename, then options) over a
// document with its rulers. With VG_DIALOG_SHOTS set, screenshots go there as PNG files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "dialogs/rulerDialogs.h"
#include "document/paper.h"
#include "drawwindow/rulerDialogHooks.h"
#include "platform/platform.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Exercises the ruler dialogs over a real paper that holds six rulers of different kinds. Some
// tests build a form and read or write the rows of its frame directly; the others go through the
// blocking entry points, with a queued callback that acts as the user once the dialog is up. Edits
// flow from a row to the ruler's temporary data, and from there into the stored data and the undo
// list only when the drawing window's part commits them. The tests check both ends of that path.
struct DlgSettings final : IPaperSettings {
  Integer undoMax() const override { return 30; }
  bool titleFullpath() const override { return false; }
};

// Each test gets its own paper, but the platform hooks are shared by the whole process, so SetUp
// replaces them and TearDown must put them back.
class RulerDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::uiApp(); }
  void SetUp() override {
    installRulerListFactory();
    // Starts from a copy of the current hooks, so that only the warning hook differs and the rest
    // keep working.
    platform::Hooks h = platform::hooks();
    h.showWarning = [](std::u16string_view) {};
    platform::installHooks(h);
    dialogs::installRulerDialogs();
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    // A fatal failure here makes gtest skip the test body, so no test runs on a paper that failed
    // to start.
    ASSERT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("rulers", paper->FlowImage(), 1000, 800, 72, false, false);
    // The tests address rulers by their place in this order, from 0 for parallel to 5 for three
    // points, so a change of order breaks their casts.
    paper->setInitialtRuler(1);  // parallel, radiant, circle, one, two, three points
  }
  void TearDown() override {
    // The paper goes first, while the hooks it was used with are still installed.
    paper.reset();
    platform::installHooks(oldHooks);
  }
  // The command of the newest undo entry, or -1 when the list is empty, which lets a test assert
  // that nothing was recorded.
  Integer topCmd() const {
    const CUndoData* t = paper->getUndoMngr()->getTopUndo();
    return t != nullptr ? Integer(t->cmdName) : -1;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its next statement.
  void activate(Integer i) { ASSERT_TRUE(paper->eventRulerActivate(i, true, false)); }
  static void shot(QWidget& w, const char* name) {
    const char* dir = std::getenv("VG_DIALOG_SHOTS");
    if (dir != nullptr) w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }

  // Initialised when the fixture is constructed, before SetUp changes anything, so it holds the
  // hooks to restore.
  platform::Hooks oldHooks = platform::hooks();
  // Declared before paper because the paper is given its address; members are destroyed in reverse
  // order, so the settings outlive it.
  DlgSettings settings;
  std::unique_ptr<TPaper> paper;
};

// Runs fn on the dialog once it is up.
template <class Form, class Fn>
void whenShown(Fn fn) {
  // The zero timer fires only once an event loop runs, here the dialog's own modal loop. It must
  // therefore be queued before the call that opens the dialog, since that call blocks until the
  // dialog closes.
  QTimer::singleShot(0, [fn] {
    auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    fn(*form);
  });
}

TEST_F(RulerDialogs, ParallelFrameValues) {
  auto* par = dynamic_cast<TParallelData*>(paper->getRulerData(0));
  ASSERT_NE(par, nullptr);
  // 153 is 60 percent of 255, the starting density on which the percentages below rest.
  ASSERT_EQ(par->dens(), 153);
  dialogs::TFormRulerOption form(paper.get(), {});
  form.initView(par);
  dialogs::TFrameRulerOpt* f = form.frame();
  ASSERT_NE(f, nullptr);
  // 153 shows as 60 percent and gives 153 again; untouched, nothing is modified.
  EXPECT_EQ(f->row(0).num->Value(), 60);
  EXPECT_EQ(f->row(0).edit->text(), QStringLiteral("60"));
  EXPECT_EQ(f->row(1).num->Value(), 50);
  // Starts as true so that the check below proves the call clears the flag rather than leaving it
  // alone.
  bool modified = true;
  EXPECT_TRUE(f->getRulerOption(par, modified));
  EXPECT_FALSE(modified);
  // Without a ruler the frame answers false instead of writing anywhere.
  EXPECT_FALSE(f->getRulerOption(nullptr, modified));
  // The spacing track's middle is 100.
  f->row(1).track->SetPosition(0.5f);
  EXPECT_EQ(f->row(1).num->Value(), 100);
  EXPECT_EQ(f->row(1).edit->text(), QStringLiteral("100"));
  f->row(0).num->SetValue(20);
  // The density track runs linearly from 1 to 100, so 20 sits at (20 - 1) / (100 - 1) = 19/99.
  EXPECT_NEAR(f->row(0).track->GetPosition(), 19.0 / 99, 1e-6);
  EXPECT_TRUE(f->getRulerOption(par, modified));
  EXPECT_TRUE(modified);
  // 20 percent of 255 is 51.
  EXPECT_EQ(par->tmpDens(), 51);
  EXPECT_EQ(par->tmpData().space, 100);
  EXPECT_EQ(par->data().space, 50);  // the stored data wait for the document's commit
}

TEST_F(RulerDialogs, PerspectiveRowsByKind) {
  // Indices 3, 4 and 5 are the rulers with one, two and three vanishing points.
  for (Integer i : {3, 4, 5}) {
    auto* p = dynamic_cast<TPerspectiveData*>(paper->getRulerData(i));
    ASSERT_NE(p, nullptr);
    dialogs::TFormRulerOption form(paper.get(), {});
    form.initView(p);
    auto* f = dynamic_cast<dialogs::TFrameOptPers*>(form.frame());
    ASSERT_NE(f, nullptr);
    const bool one = i == 3, three = i == 5;
    EXPECT_TRUE(f->rowShown(dialogs::TFrameOptPers::rowEye));
    EXPECT_TRUE(f->rowShown(dialogs::TFrameOptPers::rowVanish1));
    // The second vanishing point and the second wall come with two points or more, the third
    // vanishing point only with three.
    EXPECT_EQ(f->rowShown(dialogs::TFrameOptPers::rowVanish2), !one);
    EXPECT_EQ(f->rowShown(dialogs::TFrameOptPers::rowVanish3), three);
    EXPECT_TRUE(f->rowShown(dialogs::TFrameOptPers::rowFloor));
    EXPECT_EQ(f->rowShown(dialogs::TFrameOptPers::rowWall2), !one);
    EXPECT_EQ(f->row(dialogs::TFrameOptPers::rowEye).num->Value(), 100);
    bool modified = true;
    EXPECT_TRUE(f->getRulerOption(p, modified));
    EXPECT_FALSE(modified);
    form.show();
    // i - 2 turns the indices into 1 to 3, giving option-pers1 to option-pers3.
    shot(form, (std::string("option-pers") + std::to_string(i - 2)).c_str());
    // The floor hidden and the eye level's opacity halved reach the temporary copy only.
    f->row(dialogs::TFrameOptPers::rowFloor).show->setChecked(false);
    f->row(dialogs::TFrameOptPers::rowEye).num->SetValue(50);
    EXPECT_TRUE(f->getRulerOption(p, modified));
    EXPECT_TRUE(modified);
    EXPECT_FALSE(p->tmpGridPoint().floorVisible);
    // The top byte of the colour is its opacity: half of 255 is 127.5, stored as 127.
    EXPECT_EQ(p->tmpEyeLevel().color >> 24, 127u);
    EXPECT_TRUE(p->gridPoint().floorVisible);
  }
}

TEST_F(RulerDialogs, CircleAndRadiantFrames) {
  auto* cir = dynamic_cast<TCircleRulerData*>(paper->getRulerData(2));
  auto* rad = dynamic_cast<TRadiantData*>(paper->getRulerData(1));
  ASSERT_TRUE(cir != nullptr && rad != nullptr);
  {
    dialogs::TFormRulerOption form(paper.get(), {});
    form.initView(cir);
    // The rows show diameters while the ruler stores radii, so values double on the way in and
    // halve on the way out: 300 in row 2 becomes a radius.y of 150.
    EXPECT_EQ(form.frame()->row(1).num->Value(), cir->data().radius.x * 2);
    form.show();
    shot(form, "option-circle");
    form.frame()->row(2).num->SetValue(300);
    bool modified = false;
    EXPECT_TRUE(form.frame()->getRulerOption(cir, modified));
    EXPECT_TRUE(modified);
    EXPECT_EQ(cir->tmpData().radius.y, 150);
  }
  {
    dialogs::TFormRulerOption form(paper.get(), {});
    form.initView(rad);
    EXPECT_EQ(form.frame()->row(1).num->Value(), rad->data().space);
    form.frame()->row(1).track->SetPosition(0.5f);
    // The middle of this spacing track is 50, not 100 as on the parallel ruler: the scale depends
    // on the kind of ruler.
    EXPECT_EQ(form.frame()->row(1).num->Value(), 50);
    form.show();
    shot(form, "option-radiant");
  }
  {
    dialogs::TFormRulerOption form(paper.get(), {});
    form.initView(paper->getRulerData(0));
    form.show();
    shot(form, "option-parallel");
  }
}

TEST_F(RulerDialogs, NameDialogEnterConfirms) {
  std::u16string name = u"定規";
  whenShown<dialogs::TFormRulerName>([](dialogs::TFormRulerName& f) {
    shot(f, "name");
    f.EditRulerName->setText(QString::fromUtf8("床の線"));
    // Enter in the edit has to close the dialog as confirmed; otherwise the call below would not
    // return.
    QTest::keyClick(f.EditRulerName, Qt::Key_Return);
  });
  EXPECT_TRUE(dialogs::showRulerNameDlg(name));
  // The argument is both the initial name and the result, and is written only on confirmation; the
  // cancelled run below leaves it as it was.
  EXPECT_EQ(name, u"床の線");
  whenShown<dialogs::TFormRulerName>([](dialogs::TFormRulerName& f) {
    f.EditRulerName->setText(QStringLiteral("x"));
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(dialogs::showRulerNameDlg(name));
  EXPECT_EQ(name, u"床の線");
}

TEST_F(RulerDialogs, WindowPartRecordsRenameThenOptions) {
  // The window's functions take no index and work on the active ruler, so this one activation
  // serves every step of the test.
  activate(0);
  bool editing = false;
  // Untouched and confirmed: nothing recorded.
  whenShown<dialogs::TFormRulerOption>([](dialogs::TFormRulerOption& f) { f.ButtonOK->click(); });
  // Opening and confirming without a change answers false, and the empty undo list gives -1.
  EXPECT_FALSE(editActiveRulerOption(*paper, editing, {}));
  EXPECT_EQ(topCmd(), -1);
  EXPECT_FALSE(editing);
  // A new name alone: the rename only.
  whenShown<dialogs::TFormRulerOption>([](dialogs::TFormRulerOption& f) {
    f.edtName->setText(QStringLiteral("guide"));
    f.ButtonOK->click();
  });
  EXPECT_TRUE(editActiveRulerOption(*paper, editing, {}));
  EXPECT_EQ(topCmd(), udcnRulerName);
  EXPECT_EQ(paper->getRulerData(0)->title(), u"guide");
  EXPECT_EQ(paper->getUndoMngr()->getTopUndo()->bNowRedo, false);
  // Enter in a number edit keeps the dialog open; a dragged track bar previews; OK commits.
  int previews = 0;
  bool seenEditing = false;
  // Capturing by reference works because the call that opens the dialog blocks, so these locals
  // are still alive when the callback runs.
  whenShown<dialogs::TFormRulerOption>([&](dialogs::TFormRulerOption& f) {
    dialogs::TFrameRulerOpt* fr = f.frame();
    fr->row(1).edit->setFocus();
    QTest::keyClick(fr->row(1).edit, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(fr->row(1).edit->hasFocus());
    ui::TGraphicTrackbar* t = fr->row(0).track;
    // Dragging from the left end to the right end takes the density to 100 percent, which is the
    // 255 checked after the commit.
    QTest::mousePress(t, Qt::LeftButton, {}, QPoint(4, t->height() / 2));
    QTest::mouseMove(t, QPoint(t->width() - 4, t->height() / 2));
    QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(t->width() - 4, t->height() / 2));
    // Sampled while the dialog is still open, as the flag is meant to be set during editing.
    seenEditing = editing;
    f.ButtonOK->click();
  });
  const auto redraw = [&] { ++previews; };
  EXPECT_TRUE(editActiveRulerOption(*paper, editing, redraw));
  EXPECT_TRUE(seenEditing);
  // More than one redraw shows that the view followed the drag and was not just refreshed once at
  // the end.
  EXPECT_GT(previews, 1);
  EXPECT_EQ(topCmd(), udcnRulerParallelEdit);
  EXPECT_EQ(paper->getRulerData(0)->dens(), 255);
  // Cancel keeps the stored data.
  whenShown<dialogs::TFormRulerOption>([](dialogs::TFormRulerOption& f) {
    f.frame()->row(1).num->SetValue(400);
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(editActiveRulerOption(*paper, editing, {}));
  // Still the initial spacing: the commit before changed only the density, and the 400 typed here
  // was dropped.
  EXPECT_EQ(dynamic_cast<TParallelData*>(paper->getRulerData(0))->data().space, 50);
  // The name dialog through the window's part.
  whenShown<dialogs::TFormRulerName>([](dialogs::TFormRulerName& f) {
    f.EditRulerName->setText(QStringLiteral("renamed"));
    f.ButtonOK->click();
  });
  EXPECT_TRUE(editActiveRulerName(*paper));
  EXPECT_EQ(paper->getRulerData(0)->title(), u"renamed");
}

}  // namespace
}  // namespace vg
