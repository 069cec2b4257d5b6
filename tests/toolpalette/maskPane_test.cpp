// The mask pane of the palette against a real drawing window: the buttons follow the window
// and the mask count, new and delete run the main window's actions (one mask left: delete,
// its click and its drop do nothing), and the list's drops duplicate and delete.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <map>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/toolForm.h"
#include "ui/imageButtons.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Tests the mask pane inside a small host widget, with a palette form, a drawing window and an
// action host wired together. A button or drop on the pane reaches a named action, whose handler
// runs a paper event through the window's recorder; the tests then compare mask counts, enabled
// states and run counts. The form is built in SetUp, while a window exists only after open(), so
// tests can also look at the pane unbound. The settings directory is redirected before the
// application object is obtained, to keep the user's own configuration out of the tests.
QApplication& maskPaneApp() {
  // Static, so the directory lasts as long as the process and serves all the tests.
  static QTemporaryDir dir;
  ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
  return test::uiApp();
}

// The saved-selection actions of the main window, run on the palette's window.
class MaskActionHost : public IPaletteHost {
 public:
  // An unknown name gives null, not a new entry.
  QAction* action(const QString& name) const override {
    const auto it = actions.find(name);
    return it == actions.end() ? nullptr : it->second;
  }
  // The paper event is a template argument, so one body serves insert, remove and duplicate. The
  // form is taken by reference because actions are added before it is created; the handler reads
  // the pointer when triggered and needs a window with a paper by then.
  template <bool (TPaper::*Event)(TFlowImage*, Integer, Integer, bool)>
  void add(const char* name, TToolForm*& form) {
    auto* a = new QAction(QString::fromLatin1(name), &owner);
    QObject::connect(a, &QAction::triggered, a, [this, &form, n = QString::fromLatin1(name)] {
      // Counted before the event runs, so a count of zero shows that the action was never
      // triggered.
      ++runs[n];
      TDrawWindow* w = form->window();
      TPaper* p = w->Paper();
      w->recorded([p] { return (p->*Event)(p->getActiveFlow(), p->ActiveLayer(), -1, true); });
    });
    actions[QString::fromLatin1(name)] = a;
  }
  // Parent of the actions, which it deletes; the map only points to them.
  QObject owner;
  std::map<QString, QAction*> actions;
  std::map<QString, int> runs;
};

class MaskPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maskPaneApp();
    // The profile is shared by the whole process, so it is reset to defaults to keep one test's
    // settings from reaching the next.
    appProfile() = CAppProfile{};
    host.add<&TPaper::eventSelectInsert>("ActMaskNew", form);
    host.add<&TPaper::eventSelectRemove>("ActMaskDel", form);
    host.add<&TPaper::eventSelectDuplicate>("ActMaskDup", form);
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), &host, 96);
    form->InitFirstTime();
    TkXDockView* pane = form->View(pvMask);
    // Moved into the test's own widget, so the pane can be shown and clicked there.
    pane->setParent(owner.get());
    pane->setGeometry(0, 0, 200, 160);
    owner->resize(220, 180);
    owner->show();
    pane->show();
  }
  // The order matters: the form lets go of the window, merging stops, and the pane leaves the
  // owner, which would delete it as a child. The window goes before the form it links to.
  void TearDown() override {
    form->SetWindow(nullptr);
    if (window != nullptr) window->StopMergeThread();
    form->View(pvMask)->setParent(nullptr);
    window.reset();
    destroyToolForm(form);
    owner.reset();
  }
  TDrawWindow* open() {
    SDrawWindowLinks links;
    links.palette = form;
    window = std::make_unique<TDrawWindow>(links);
    window->input().setPalette(form);
    window->resize(300, 240);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(window->CreateNewPaper("doc", 64, 48, 72, false, false));
    // Bound only after the paper exists, so the pane sees a document with its first mask.
    form->SetWindow(window.get());
    return window.get();
  }
  QWidget* control(const char* name) { return form->Control(QString::fromLatin1(name)); }
  void click(const char* name) {
    QTest::mouseClick(control(name), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  }

  MaskActionHost host;
  std::unique_ptr<QWidget> owner;
  std::unique_ptr<TDrawWindow> window;
  TToolForm* form = nullptr;
};

TEST_F(MaskPaneTest, WithoutAWindowNothingIsEnabled) {
  EXPECT_FALSE(control("FBtnMskNew")->isEnabled());
  EXPECT_FALSE(control("FBtnMskDel")->isEnabled());
  EXPECT_FALSE(form->MaskList()->isEnabled());
}

TEST_F(MaskPaneTest, OneMaskLeftDisablesDeleteAndItsClickAndDropDoNothing) {
  TDrawWindow* w = open();
  TMaskListView* list = form->MaskList();
  const Integer start = w->Paper()->getMaskCount();
  ASSERT_EQ(start, 1);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_TRUE(control("FBtnMskNew")->isEnabled());
  EXPECT_FALSE(control("FBtnMskDel")->isEnabled());
  // Called directly, because a disabled button receives no mouse clicks.
  form->BtnMskDelClick();
  EXPECT_FALSE(form->MaskButtonDragDrop(control("FBtnMskDel"), list));
  EXPECT_EQ(w->Paper()->getMaskCount(), 1);
  // The unchanged mask count alone would not show that the action was held back.
  EXPECT_EQ(host.runs[QStringLiteral("ActMaskDel")], 0);
  // New adds one through the action; the list shows it and delete is offered.
  click("FBtnMskNew");
  EXPECT_EQ(w->Paper()->getMaskCount(), 2);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_TRUE(control("FBtnMskDel")->isEnabled());
  EXPECT_NE(w->caption().find(" *"), std::string::npos);
  // The list's item dropped on new is duplicated, on delete removed.
  ASSERT_TRUE(form->MaskButtonDragOver(control("FBtnMskNew"), list));
  // The source decides as well as the target: a button dragged onto new is refused.
  EXPECT_FALSE(form->MaskButtonDragOver(control("FBtnMskNew"), control("FBtnMskDel")));
  // The mask count runs from 2 to 3 with this drop, back to 2 with the drop on delete, and to 1
  // with the click.
  ASSERT_TRUE(form->MaskButtonDragDrop(control("FBtnMskNew"), list));
  EXPECT_EQ(w->Paper()->getMaskCount(), 3);
  ASSERT_TRUE(form->MaskButtonDragDrop(control("FBtnMskDel"), list));
  EXPECT_EQ(w->Paper()->getMaskCount(), 2);
  click("FBtnMskDel");
  EXPECT_EQ(w->Paper()->getMaskCount(), 1);
  EXPECT_FALSE(control("FBtnMskDel")->isEnabled());
}

TEST_F(MaskPaneTest, TheListsAreTheDropSourcesAndANewDocumentsPreviewsFitThem) {
  // Different layouts give the two lists different preview sizes, so mixing them up would fail the
  // checks below.
  form->LayerList()->SetListType(ui::lvListL);
  form->MaskList()->SetListType(ui::lvListS);
  const Integer layerP = form->LayerList()->PreviewMax(), maskP = form->MaskList()->PreviewMax();
  EXPECT_EQ(layerP, 41);
  EXPECT_EQ(form->layerPreviewMax(), layerP);
  EXPECT_EQ(form->maskPreviewMax(), maskP);
  EXPECT_NE(maskP, layerP);
  // Made for the palette's lists before they are bound to it.
  TDrawWindow* w = open();
  EXPECT_EQ(w->Paper()->__getLayerMngr()->PreviewSize(), (sSize{layerP, layerP}));
  EXPECT_EQ(w->Paper()->__getMaskMngr()->MaxPreviewSize(), (sSize{maskP, maskP}));
  // Drags from the lists name their kind and window.
  EXPECT_EQ(form->dropSourceKind(form->LayerList()), dsLayerList);
  EXPECT_EQ(form->dropSourceKind(form->MaskList()), dsMaskList);
  EXPECT_EQ(form->dropSourceKind(control("FBtnMskNew")), dsNone);
  EXPECT_EQ(form->dropSourceWindow(form->LayerList()), w);
  EXPECT_EQ(form->dropSourceWindow(form->MaskList()), w);
  EXPECT_EQ(form->dropSourceWindow(nullptr), nullptr);
}

TEST_F(MaskPaneTest, TheMenuSetsTheListLayout) {
  open();
  form->MenuItem(QStringLiteral("MenuMaskDispIconL"))->trigger();
  EXPECT_EQ(form->MaskList()->ListType(), ui::lvIconL);
  // The check marks are read after the popup's preparation, which has to match them to the list's
  // current layout.
  form->PopMaskPopup();
  EXPECT_TRUE(form->MenuItem(QStringLiteral("MenuMaskDispIconL"))->isChecked());
  EXPECT_FALSE(form->MenuItem(QStringLiteral("MenuMaskDispText"))->isChecked());
}

}  // namespace
}  // namespace vg
