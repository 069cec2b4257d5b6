// Docking: panes and their strips (tabs, activation, display and collapse, splitter, drag
// threshold), float forms (dock targets, layout and limits, collapse, moving with snapping),
// the float manager (forms, minimise and restore, the wheel) and the snapping rules, with QTest
// drags of tabs between panes, into a new pane and into a new form, and screenshots.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <memory>

#include "goldenImage.h"
#include "ui/dockDrag.h"
#include "ui/dockFloatForm.h"
#include "ui/dockFloatManager.h"
#include "ui/dockSnap.h"
#include "ui/dockView.h"
#include "ui/dockViewManager.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

// processEvents alone does not deliver deleteLater requests, so they are sent explicitly first.
// Tests call this before checking that a pane or form has gone.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Each test works on its own manager, while the application, theme and appearance manager serve
// the whole suite. Forms come from the manager, and views are created loose and handed over by
// docking.
class Docking : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    CreateAppearanceManager();
    SetThemeColor32(test::fixedPalette());
  }
  static void TearDownTestSuite() { FreeAppearanceManager(); }
  void TearDown() override {
    // The manager goes first, so that deletions it posts are delivered by the flush while the
    // suite's appearance manager still exists.
    manager.reset();
    flushDeletes();
  }

  // The view starts without a parent. Docking hands it to a form; a test that undocks it holds it
  // again and must delete it.
  TCustomDockView* view(const char* caption) {
    auto* v = new TCustomDockView();
    v->SetCaption(QString::fromUtf8(caption));
    return v;
  }
  // A shown form at (x, y) whose panes hold the views of each group.
  TDockFloatForm* form(Integer x, Integer y,
                       std::initializer_list<std::vector<const char*>> panes) {
    TDockFloatForm* f = manager->AddForm();
    f->move(x, y);
    for (const auto& group : panes) {
      // The index is taken before the group is docked: the first view finds no pane there and
      // makes one, the others join it as tabs. For {A, B}, {C}, A makes pane 0, B joins it, and C
      // at index 1 makes pane 1. The view docked last in a group ends up active.
      const Integer index = f->GetCount();
      for (const char* caption : group) f->DockView(index, view(caption));
    }
    f->ShowMM();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    return f;
  }
  // The height is measured from the strip's bottom because later strips have 4 more pixels at the
  // top for the splitter: y is 11 on a strip of 19 and 15 on one of 23, both on the tab.
  static QPoint tabPoint(TDockViewManager* pane, Integer i) {
    TCustomDockView* v = pane->GetTab(i);
    return QPoint(v->FTabLeft + 14, pane->height() - 8);
  }

  std::unique_ptr<TDockFloatManager> manager = std::make_unique<TDockFloatManager>(nullptr);
};

TEST_F(Docking, NewViewsAndPanesHaveTheirSizes) {
  TDockFloatForm* f = form(100, 100, {{"Layer"}, {"Color"}});
  TCustomDockView* v = f->GetPane(0)->GetTab(0);
  EXPECT_EQ(v->minimumSize(), QSize(210, 96));
  // The default width of 210 scaled by 144/96 gives 315.
  EXPECT_EQ(DockViewDefaultWidth(144), 315);
  EXPECT_EQ(f->GetPane(0)->height(), 19);
  EXPECT_EQ(f->GetPane(1)->height(), 23);
  EXPECT_TRUE(f->GetPane(0)->First());
  EXPECT_FALSE(f->GetPane(1)->First());
  EXPECT_TRUE(f->GetPane(1)->Last());
  // Stacked from the top: strip, view, strip, view filling the rest.
  EXPECT_EQ(f->ClientHeight(), 19 + 96 + 23 + 96);
  EXPECT_EQ(f->GetPane(1)->y(), 19 + 96);
  EXPECT_EQ(f->GetPane(1)->GetTab(0)->geometry(), QRect(0, 19 + 96 + 23, f->width(), 96));
  // The arrow sits 4 pixels lower than on the first strip, since the splitter takes the top of
  // every later strip.
  EXPECT_EQ(f->GetPane(1)->ArrowRect(), (TRect{f->width() - 19, 6, f->width() - 2, 21}));
  EXPECT_EQ(f->GetPane(0)->ArrowRect(), (TRect{f->width() - 19, 2, f->width() - 2, 17}));
}

TEST_F(Docking, RemovingTheActiveTabOfThree) {
  TDockFloatForm* f = form(100, 100, {{"A", "B", "C"}});
  TDockViewManager* pane = f->GetPane(0);
  TCustomDockView *a = pane->GetTab(0), *b = pane->GetTab(1), *c = pane->GetTab(2);
  pane->SetActiveIndex(1);
  EXPECT_EQ(f->UnDockView(b), b);
  // The active index stays 1 after B leaves, and C has moved into that place. Removing C then
  // leaves index 1 past the end, so activation falls back to A at 0.
  EXPECT_EQ(pane->ActiveIndex(), 1);
  EXPECT_EQ(pane->ActiveView(), c);
  EXPECT_TRUE(c->Shown());
  EXPECT_EQ(pane->RemoveTab(c), 1);
  EXPECT_EQ(pane->ActiveView(), a);
  EXPECT_TRUE(a->Shown());
  // B left the pane with UnDockView, so it is no longer found and the answer is -1.
  EXPECT_EQ(pane->RemoveTab(b), -1);
  delete b;
  delete c;
}

TEST_F(Docking, HidingTheOnlyDisplayedViewCollapsesOrHides) {
  TDockFloatForm* two = form(100, 100, {{"A"}, {"B"}});
  TCustomDockView* b = two->GetPane(1)->GetTab(0);
  // With no other view to show in the pane, the request collapses the pane instead: the view's own
  // display flag stays true and only its state tells that it cannot be seen.
  b->SetDisplay(false);
  EXPECT_TRUE(two->GetPane(1)->GetCollapsed());
  EXPECT_TRUE(two->isVisible());
  EXPECT_TRUE(b->Display());
  EXPECT_EQ(b->GetDisplayState(), ddsCollapsed);
  TDockFloatForm* one = form(400, 100, {{"C", "D"}});
  TCustomDockView *c = one->GetPane(0)->GetTab(0), *d = one->GetPane(0)->GetTab(1);
  EXPECT_EQ(c->GetDisplayState(), ddsNotActive);
  EXPECT_EQ(d->GetDisplayState(), ddsDisplay);
  // Another displayed view remains: it becomes active and the hidden one stays hidden.
  d->SetDisplay(false);
  EXPECT_FALSE(d->Display());
  EXPECT_EQ(one->GetPane(0)->ActiveView(), c);
  // C is now the last displayed view of the form's only pane. Here the whole form hides rather
  // than the pane collapsing, and C again keeps its display flag.
  c->SetDisplay(false);
  EXPECT_FALSE(one->isVisible());
  EXPECT_TRUE(c->Display());
  EXPECT_EQ(c->GetDisplayState(), ddsParentHide);
  // Showing a view again shows its pane's form with it active.
  d->SetDisplay(true);
  EXPECT_TRUE(one->isVisible());
  EXPECT_EQ(one->GetPane(0)->ActiveView(), d);
}

TEST_F(Docking, SetActiveIndexOutsideTheTabsActivatesNone) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}});
  TDockViewManager* pane = f->GetPane(0);
  // An index past the end is not clamped to the last tab: it becomes -1, both views are hidden and
  // the pane takes no height until a valid index is set.
  pane->SetActiveIndex(5);
  EXPECT_EQ(pane->ActiveIndex(), -1);
  EXPECT_FALSE(pane->GetTab(0)->Shown());
  EXPECT_FALSE(pane->GetTab(1)->Shown());
  EXPECT_EQ(pane->GetPaneHeight(), 0);
  EXPECT_EQ(pane->TabIndexAt(QPoint(20, 10)), -1);
  pane->SetActiveIndex(1);
  EXPECT_TRUE(pane->GetTab(1)->Shown());
}

TEST_F(Docking, UndockingTheOnlyViewFreesPaneAndForm) {
  // This second form stays behind, so the count can show that only the emptied one leaves the
  // manager.
  form(100, 100, {{"A"}});
  TDockFloatForm* f = form(400, 100, {{"B"}});
  ASSERT_EQ(manager->GetCount(), 2);
  // The guarded pointers turn null when their objects are destroyed, which makes the deletion
  // visible without touching freed memory.
  QPointer<TDockFloatForm> watch(f);
  QPointer<TDockViewManager> pane(f->GetPane(0));
  TCustomDockView* b = pane->GetTab(0);
  EXPECT_TRUE(manager->RemoveView(b));
  EXPECT_EQ(manager->GetCount(), 1);
  // The manager forgets the form at once; the objects themselves are only checked after the
  // deferred deletions have run.
  EXPECT_EQ(manager->IndexOf(f), -1);
  EXPECT_EQ(b->DockViewManager(), nullptr);
  EXPECT_EQ(b->parentWidget(), nullptr);
  flushDeletes();
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(pane.isNull());
  EXPECT_FALSE(manager->RemoveView(b));
  delete b;
}

TEST_F(Docking, TabIndexesBeyondAByteOnAWideStrip) {
  TDockFloatForm* f = manager->AddForm();
  f->resize(8000, 200);
  // The first call creates pane 0 and the other 259 join it. The last index, 259, would wrap to 3
  // if it were kept in a byte, and 8000 pixels leave about 30 for each tab.
  for (int i = 0; i < 260; ++i) f->DockView(0, view("T"));
  f->ShowMM();
  TDockViewManager* pane = f->GetPane(0);
  pane->SetActiveIndex(0);
  ASSERT_EQ(pane->width(), 8000);
  TCustomDockView* last = pane->GetTab(259);
  const QPoint p(last->FTabLeft + last->GetTabWidth() - 4, 10);
  EXPECT_EQ(pane->TabIndexAt(p), 259);
  QTest::mouseClick(pane, Qt::LeftButton, {}, p);
  EXPECT_EQ(pane->ActiveIndex(), 259);
}

TEST_F(Docking, SplitterResizesTheViewAbove) {
  TDockFloatForm* f = form(100, 100, {{"A"}, {"B"}});
  TDockViewManager* second = f->GetPane(1);
  TCustomDockView* a = f->GetPane(0)->GetTab(0);
  const Integer h = a->height(), client = f->ClientHeight();
  // Row 2 lies in the 4 splitter rows at the top of a later strip.
  QTest::mousePress(second, Qt::LeftButton, {}, QPoint(100, 2));
  EXPECT_EQ(second->DragPart(), dtspSplitter);
  QTest::mouseMove(second, QPoint(100, 12));
  // The strip moved down 10 pixels with the drag, so its local row 2 is now the screen point that
  // was row 12. Releasing at row 12 would ask for 10 pixels more.
  QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(100, 2));
  EXPECT_EQ(a->height(), h + 10);
  // The form grows by the same 10 pixels, because the view below already has its minimum height
  // and cannot give any up.
  EXPECT_EQ(f->ClientHeight(), client + 10);
  EXPECT_EQ(second->DragPart(), dtspNone);
  // The first strip has no splitter: its top pixels are tab or frame.
  TDockViewManager* first = f->GetPane(0);
  QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 2));
  EXPECT_NE(first->DragPart(), dtspSplitter);
  QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(100, 2));
}

TEST_F(Docking, DragStartsPastHalfTheStripHeight) {
  TDockFloatForm* f = form(100, 100, {{"A"}, {"B"}});
  struct Case {
    Integer pane, still, starts;
  };
  // The threshold is half the strip's height, rounded down: 19 / 2 = 9 and 23 / 2 = 11. A move of
  // exactly that distance does not start a drag, one pixel more does.
  for (const Case c : {Case{0, 9, 10}, Case{1, 11, 12}}) {
    TDockViewManager* pane = f->GetPane(c.pane);
    const QPoint p = tabPoint(pane, 0);
    QTest::mousePress(pane, Qt::LeftButton, {}, p);
    EXPECT_EQ(pane->DragPart(), dtspTab);
    QTest::mouseMove(pane, p + QPoint(c.still, 0));
    EXPECT_FALSE(pane->Dragging()) << c.pane;
    QTest::mouseMove(pane, p + QPoint(0, -c.still));
    EXPECT_FALSE(pane->Dragging()) << c.pane;
    QTest::mouseMove(pane, p + QPoint(c.starts, 0));
    EXPECT_TRUE(pane->Dragging()) << c.pane;
    EXPECT_TRUE(DockTargetWindow()->isVisible());
    // Esc ends the drag without moving anything.
    QTest::keyClick(pane, Qt::Key_Escape);
    EXPECT_FALSE(pane->Dragging());
    EXPECT_FALSE(DockTargetWindow()->isVisible());
    QTest::mouseRelease(pane, Qt::LeftButton, {}, p);
    EXPECT_EQ(f->GetPane(c.pane)->GetCount(), 1);
  }
}

TEST_F(Docking, DoubleClickExpandsAndActivationUncollapses) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}, {"C"}});
  TDockViewManager* pane = f->GetPane(0);
  pane->SetCollapsed(true);
  EXPECT_TRUE(pane->GetCollapsed());
  EXPECT_EQ(pane->GetPaneHeight(), 19);
  // The collapsed pane counts with its strip alone, so the client area is 19 + 23 + 96 = 138.
  EXPECT_EQ(f->ClientHeight(), 19 + 23 + 96);
  QTest::mouseDClick(pane, Qt::LeftButton, {}, tabPoint(pane, 1));
  EXPECT_FALSE(pane->GetCollapsed());
  EXPECT_TRUE(pane->ActiveView()->Shown());
  pane->SetCollapsed(true);
  // Choosing another tab from code expands the pane too, just as the double click did.
  pane->SetActiveIndex(0);
  EXPECT_FALSE(pane->GetCollapsed());
  EXPECT_EQ(f->ClientHeight(), 19 + 96 + 23 + 96);
}

TEST_F(Docking, CalcDockRectZones) {
  TDockFloatForm* f = form(100, 100, {{"A"}, {"B"}});
  const Integer count = 2;
  const Integer h0 = f->GetPane(0)->GetPaneHeight(), h1 = f->GetPane(1)->GetPaneHeight();
  ASSERT_EQ(h0, 19 + 96);
  TRect r;
  // The result encodes the kind of drop: 0 to count - 1 adds a tab to that pane, count + i inserts
  // a new pane before pane i, and -1 appends one at the end. The point is in client coordinates,
  // the rectangle in screen coordinates. With panes of 115 and 119 pixels, y = 10 gives 2, y = 57
  // gives 0, y = 135 gives 3 and y = 218 gives -1.
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, 10)), count + 0);  // above the first pane
  const QPoint o = f->Client()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(r, (TRect{o.x(), o.y() - 4, o.x() + f->width(), o.y() + 4}));
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, 16)), 0);
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 / 2)), 0);  // the middle docks as a tab
  EXPECT_EQ(r, (TRect{o.x(), o.y(), o.x() + f->width(), o.y() + h0}));
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 + 20)), count + 1);  // before the second pane
  // The marker is 8 pixels high and centred on the middle of the splitter, 2 pixels into the
  // second pane: 115 + 2 - 4 = 113 to 121.
  EXPECT_EQ(r, (TRect{o.x(), o.y() + h0 - 2, o.x() + f->width(), o.y() + h0 + 6}));
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 - 10)), count + 1);  // 16 above it too
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 + 40)), 1);
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 + h1 - 16)), -1);  // the last 16 append
  EXPECT_EQ(r, (TRect{o.x(), o.y() + h0 + h1 - 4, o.x() + f->width(), o.y() + h0 + h1 + 4}));
  EXPECT_EQ(f->CalcDockRect(r, QPoint(50, h0 + h1 - 17)), 1);
  // Pane ranges are half open: row 114 is the last of pane 0, row 115 the first of pane 1, and row
  // 234 lies past both.
  EXPECT_EQ(f->PointToIndex(QPoint(0, h0 - 1)), 0);
  EXPECT_EQ(f->PointToIndex(QPoint(0, h0)), 1);
  EXPECT_EQ(f->PointToIndex(QPoint(0, h0 + h1)), -1);
  TDockFloatForm* empty = manager->AddForm();
  r = TRect{1, 2, 3, 4};
  EXPECT_EQ(empty->CalcDockRect(r, QPoint(5, 5)), -1);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
}

TEST(DockSnap, EdgeRules) {
  struct Case {
    TRect rect;
    Integer l, r, t, moved, result;
  };
  // SnapHorz: the left edge first, then the right; the result is t less the signed move.
  const Case cases[] = {
      {{5, 0, 50, 10}, 0, 800, 8, -5, 13},   {{8, 0, 50, 10}, 0, 800, 8, -8, 16},
      {{9, 0, 50, 10}, 0, 800, 8, 0, 8},     {{700, 0, 795, 10}, 0, 800, 8, 5, 3},
      {{700, 0, 809, 10}, 0, 800, 8, -9, 8}, {{0, 0, 50, 10}, 0, 800, 8, 0, 8},
  };
  for (const Case& c : cases) {
    TRect r = c.rect;
    const Integer t = SnapHorz(r, c.l, c.r, c.t);
    // A real move is at most 8 pixels, so -9 serves as a mark in the table for the row whose right
    // edge is 9 past the limit and must stay put.
    if (c.moved == -9) {
      EXPECT_EQ(r, c.rect);  // 9 away: no snap
      EXPECT_EQ(t, 8);
      continue;
    }
    EXPECT_EQ(r.x0 - c.rect.x0, c.moved) << c.rect.x0;
    EXPECT_EQ(r.x1 - c.rect.x1, c.moved);
    EXPECT_EQ(t, c.result) << c.rect.x0;
  }
  TRect v{0, 596, 10, 604};
  // The top edge is far from 0, but the bottom at 604 is 4 past 600: the rectangle moves by -4 and
  // the result is 8 - (-4) = 12.
  EXPECT_EQ(SnapVert(v, 0, 600, 8), 12);
  EXPECT_EQ(v, (TRect{0, 592, 10, 600}));
}

TEST(DockSnap, MonitorsMainWindowAndOtherForms) {
  const TRect monitor{0, 0, 1280, 800};
  // A right edge within 8 of the monitor's snaps flush.
  TRect r{1000, 300, 1275, 400};
  EXPECT_TRUE(SnapFloatRectTo(r, std::span(&monitor, 1), nullptr, {}));
  EXPECT_EQ(r, (TRect{1005, 300, 1280, 400}));
  // Apart from the monitor: untouched.
  TRect far{2000, 300, 2100, 400};
  EXPECT_FALSE(SnapFloatRectTo(far, std::span(&monitor, 1), nullptr, {}));
  // 5 short of another form's left edge, overlapping it: beside it, tops aligned.
  const TRect other{500, 200, 700, 500};
  TRect b{295, 205, 495, 300};
  EXPECT_TRUE(SnapFloatRectTo(b, {}, nullptr, std::span(&other, 1)));
  EXPECT_EQ(b, (TRect{300, 200, 500, 295}));
  // With a frame difference the edge lands at the other's left plus it.
  DockFrameDifference = {7, 0};
  TRect c{302, 205, 502, 300};
  EXPECT_TRUE(SnapFloatRectTo(c, {}, nullptr, std::span(&other, 1)));
  EXPECT_EQ(c.x1, 507);
  DockFrameDifference = {0, 0};
  // Below the other, lefts aligned.
  TRect d{504, 503, 604, 600};
  EXPECT_TRUE(SnapFloatRectTo(d, {}, nullptr, std::span(&other, 1)));
  EXPECT_EQ(d, (TRect{500, 500, 600, 597}));
  // Inside the main window's client area.
  const TRect client{100, 100, 900, 700};
  TRect e{104, 300, 200, 400};
  EXPECT_TRUE(SnapFloatRectTo(e, {}, &client, {}));
  EXPECT_EQ(e.x0, 100);
}

TEST_F(Docking, CaptionMovesWithSnappingWithoutDrift) {
  TDockFloatForm* f = form(100, 100, {{"A"}});
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Grab the caption 20 pixels in; drag the form's right edge to 5 pixels short of the screen's.
  const QPoint grab(20, 5);
  QTest::mousePress(f, Qt::LeftButton, {}, grab);
  const Integer w = f->width();
  // QRect::right() is the last pixel inside, hence the + 1 for the edge itself. Adding the grab
  // offset turns the wanted left side of the form into a cursor position.
  const QPoint nearEdge(screen.right() + 1 - 5 - w + grab.x(), 200 + grab.y());
  // QTest takes local coordinates, and the form moves under the cursor, so each screen point is
  // mapped anew just before it is sent.
  QTest::mouseMove(f, f->mapFromGlobal(nearEdge));
  EXPECT_EQ(f->frameGeometry().right() + 1, screen.right() + 1);
  // On past the threshold: the window is back at the grab offset from the cursor.
  const QPoint away(400 + grab.x(), 250 + grab.y());
  QTest::mouseMove(f, f->mapFromGlobal(away));
  // The position follows from the cursor and the original grab, not from the snapped place, so the
  // 5 pixels added by the snap do not remain: the corner is at (400, 250).
  EXPECT_EQ(f->frameGeometry().topLeft(), away - grab);
  QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(away));
}

TEST_F(Docking, CaptionDoubleClickCollapsesDockSitesOnly) {
  TDockFloatForm* f = form(100, 100, {{"A"}, {"B"}});
  QTest::mouseDClick(f, Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_TRUE(f->GetCollapsed());
  // Collapsing the form reduces both panes to their strips, 19 + 23 = 42.
  EXPECT_EQ(f->ClientHeight(), 19 + 23);
  QTest::mouseDClick(f, Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_FALSE(f->GetCollapsed());
  f->SetDockSite(false);
  const Integer h = f->height();
  QTest::mouseDClick(f, Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_FALSE(f->GetCollapsed());
  EXPECT_EQ(f->height(), h);
}

TEST_F(Docking, LimitsFollowThePanes) {
  TDockFloatForm* f = form(100, 100, {{"A"}, {"B"}});
  TCustomDockView* b = f->GetPane(1)->GetTab(0);
  const Integer cap = TDockFloatForm::kCaptionHeight;
  EXPECT_EQ(f->minimumHeight(), cap + 19 + 96 + 23 + 96);
  EXPECT_EQ(f->minimumWidth(), 210);
  EXPECT_EQ(f->maximumHeight(), QWIDGETSIZE_MAX);
  b->setMaximumSize(300, 150);
  f->AlignPanes(true);
  // The first view counts with its present 96 pixels although it has no maximum itself, because
  // only the last pane stretches; B's limit of 150 sets the rest.
  EXPECT_EQ(f->maximumHeight(), cap + 19 + 96 + 150 + 23);
  EXPECT_EQ(f->maximumWidth(), 300);
  f->GetPane(1)->SetCollapsed(true);
  EXPECT_EQ(f->minimumHeight(), cap + 19 + 96 + 23);
  EXPECT_EQ(f->maximumWidth(), QWIDGETSIZE_MAX);  // the collapsed view is hidden
  // The last pane stretches when the form grows.
  f->GetPane(1)->SetCollapsed(false);
  f->resize(f->width(), f->height() + 30);
  // The 30 extra pixels all go to the last view, 96 + 30 = 126, still below its maximum of 150.
  EXPECT_EQ(b->height(), 126);
}

TEST_F(Docking, MinimizeTwiceThenRestore) {
  TDockFloatForm* a = form(100, 100, {{"A"}});
  TDockFloatForm* b = form(400, 100, {{"B"}});
  TDockFloatForm* c = form(400, 400, {{"C"}});
  // B is hidden before minimising, so Restore must bring back only the forms that were visible at
  // that moment.
  b->hide();
  manager->Minimize();
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(c->isVisible());
  // By now no form is visible. The second call must keep the first call's record, or Restore would
  // have nothing to show.
  manager->Minimize();
  EXPECT_TRUE(manager->Minimized());
  manager->Restore();
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(c->isVisible());
  EXPECT_FALSE(manager->Minimized());
}

TEST_F(Docking, HasWindowAndTheWheel) {
  TDockFloatForm* f = form(100, 100, {{"A"}});
  TCustomDockView* a = f->GetPane(0)->GetTab(0);
  QWidget stranger;
  EXPECT_TRUE(manager->HasWindow(f));
  EXPECT_TRUE(manager->HasWindow(a));
  EXPECT_FALSE(manager->HasWindow(&stranger));
  EXPECT_FALSE(manager->HasWindow(nullptr));

  struct WheelView : TCustomDockView {
    int seen = 0;
    bool MouseWheel(QWheelEvent*) override { return ++seen > 0; }
  };
  auto* w = new WheelView();
  // Docking into pane 0 makes this view the active one, so it is the view that receives the wheel.
  f->DockView(0, w);
  QWheelEvent e(QPointF(5, 5), QPointF(105, 105), QPoint(), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  EXPECT_TRUE(manager->Performs(&e));
  EXPECT_EQ(w->seen, 1);
}

TEST_F(Docking, TheWheelReachesTheDocumentUnderThePointer) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  struct Doc : QWidget {
    int wheels = 0;
    void wheelEvent(QWheelEvent* e) override {
      ++wheels;
      e->accept();
    }
  };
  auto* doc = new Doc();
  QMdiSubWindow* sub = area->addSubWindow(doc);
  main.setGeometry(0, 0, 600, 500);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  sub->setGeometry(0, 0, 300, 200);
  sub->show();
  QCoreApplication::processEvents();
  area->setActiveSubWindow(area->subWindowList().front());
  // The fixture's manager has no main window, so this test uses its own. Being declared after
  // main, it is destroyed before it.
  TDockFloatManager m(&main);
  EXPECT_EQ(m.ActiveMDIChild(), area->subWindowList().front());
  TDockFloatForm* f = m.AddForm();
  // The form stands to the right of the 600 pixel wide main window and does not cover the
  // document.
  f->move(620, 50);
  f->DockView(0, view("A"));
  f->ShowMM();
  const QPoint overDoc = doc->mapToGlobal(QPoint(40, 40));
  // The event is sent to the form, while its screen position lies over the document: the pointer,
  // not the receiving window, decides who scrolls.
  QWheelEvent e(f->mapFromGlobal(QPointF(overDoc)), QPointF(overDoc), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  ASSERT_EQ(QApplication::widgetAt(overDoc), doc);
  QCoreApplication::sendEvent(f, &e);
  EXPECT_EQ(doc->wheels, 1);
}

// --- dragging tabs with the mouse

class DockDragging : public Docking {
 protected:
  // Drags tab i of pane to the screen point and drops it there.
  void drag(TDockViewManager* pane, Integer i, QPoint screen) {
    const QPoint p = tabPoint(pane, i);
    QTest::mousePress(pane, Qt::LeftButton, {}, p);
    // A first move of 20 pixels passes the threshold of both strip heights, 9 and 11, so the drag
    // runs before the pointer heads for its target.
    QTest::mouseMove(pane, p + QPoint(20, 0));
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(pane->Dragging());
    QTest::mouseMove(pane, pane->mapFromGlobal(screen));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, pane->mapFromGlobal(screen));
    // Panes and forms emptied by the drop are freed here, before the test counts them.
    flushDeletes();
  }
};

TEST_F(DockDragging, ATabIntoAnotherPane) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}, {"C"}});
  TCustomDockView* b = f->GetPane(0)->GetTab(1);
  // Row 60 of a pane 119 high is in its middle, clear of the bands that would insert or append a
  // pane.
  drag(f->GetPane(0), 1, f->GetPane(1)->mapToGlobal(QPoint(50, 60)));
  ASSERT_EQ(f->GetCount(), 2);
  EXPECT_EQ(f->GetPane(0)->GetCount(), 1);
  EXPECT_EQ(f->GetPane(1)->GetCount(), 2);
  EXPECT_EQ(f->GetPane(1)->ActiveView(), b);
  EXPECT_EQ(b->DockFloatForm(), f);
  EXPECT_TRUE(b->isVisible());
}

TEST_F(DockDragging, ATabIntoTheBandBelowAPane) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}, {"C"}});
  TCustomDockView* b = f->GetPane(0)->GetTab(1);
  // The last 16 pixels of the last pane: a new pane at the end.
  const QPoint bottom = f->Client()->mapToGlobal(QPoint(60, f->ClientHeight() - 8));
  drag(f->GetPane(0), 1, bottom);
  ASSERT_EQ(f->GetCount(), 3);
  EXPECT_EQ(f->GetPane(2)->ActiveView(), b);
  EXPECT_EQ(f->GetPane(2)->GetCount(), 1);
  EXPECT_FALSE(f->GetPane(2)->First());
  // The appended pane brings a strip of 23 and a view of 96, and the form grows from 234 to 353.
  EXPECT_EQ(f->ClientHeight(), 19 + 96 + 23 + 96 + 23 + 96);
}

TEST_F(DockDragging, ATabIntoEmptySpaceMakesANewForm) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}});
  TCustomDockView* b = f->GetPane(0)->GetTab(1);
  const QPoint empty(500, 350);
  drag(f->GetPane(0), 1, empty);
  ASSERT_EQ(manager->GetCount(), 2);
  TDockFloatForm* made = manager->GetForm(1);
  EXPECT_EQ(b->DockFloatForm(), made);
  EXPECT_TRUE(made->isVisible());
  EXPECT_EQ(made->GetCount(), 1);
  EXPECT_EQ(f->GetPane(0)->GetCount(), 1);
  EXPECT_EQ(made->ClientHeight(), 19 + 96);
  // The pointer keeps its place on the new form's strip.
  const QPoint onStrip = made->GetPane(0)->mapFromGlobal(empty);
  // Both strips are first strips of 19 pixels, so the pointer must be on row 11 of the new one,
  // where it grabbed the tab.
  EXPECT_EQ(onStrip.y(), tabPoint(f->GetPane(0), 0).y());
  // Dragging the only tab of a form onto the form itself moves nothing.
  drag(made->GetPane(0), 0, made->GetPane(0)->mapToGlobal(QPoint(60, 60)));
  EXPECT_EQ(manager->GetCount(), 2);
  EXPECT_EQ(b->DockFloatForm(), made);
  // And dragged back into the first form, the made form goes.
  QPointer<TDockFloatForm> watch(made);
  drag(made->GetPane(0), 0, f->GetPane(0)->mapToGlobal(QPoint(60, 60)));
  EXPECT_EQ(manager->GetCount(), 1);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(f->GetPane(0)->GetCount(), 2);
}

// --- screenshots

TEST_F(Docking, FormWithACollapsedAndAnOpenPane) {
  TDockFloatForm* f = form(100, 100, {{"レイヤー", "マスク"}, {"カラー"}});
  f->setWindowTitle("Tool");
  f->GetPane(0)->SetCollapsed(true);
  for (TDockViewManager* pane : {f->GetPane(0), f->GetPane(1)}) {
    for (Integer i = 0; i < pane->GetCount(); ++i) {
      // The views fill themselves with their palette's window colour, which the last probe below
      // expects.
      pane->GetTab(i)->setAutoFillBackground(true);
    }
  }
  const QImage shot = f->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Probes: the caption, the collapsed strip's frame, the second strip's groove, the open view.
  const Integer cap = TDockFloatForm::kCaptionHeight;
  const auto at = [&](int x, int y) { return TColor32::fromBgra(shot.pixel(x, y)); };
  EXPECT_EQ(shot.height(), cap + 19 + 23 + 96);
  const TColor32 caption = at(100, 2);
  // Whether the form is the active window depends on the platform, so either caption colour is
  // accepted.
  EXPECT_TRUE(caption == clActiveCaption32 || caption == clInactiveCaption32);
  EXPECT_EQ(at(100, cap), clBtnShadow32);
  EXPECT_EQ(at(100, cap + 19 + 1), clBtnShadow32);
  EXPECT_EQ(at(100, cap + 19 + 2), clBtnHighlight32);
  EXPECT_EQ(at(100, cap + 19 + 4), clBtnShadow32);
  EXPECT_EQ(
      at(100, cap + 19 + 23 + 40),
      TColor32::fromBgra(f->GetPane(1)->ActiveView()->palette().color(QPalette::Window).rgba()));
  test::expectGolden(shot, "dock_form_collapsed_open.png");
}

TEST_F(Docking, TheTargetOverAPane) {
  TDockFloatForm* f = form(100, 100, {{"A", "B"}, {"C"}});
  TDockViewManager* pane = f->GetPane(0);
  const QPoint p = tabPoint(pane, 1);
  QTest::mousePress(pane, Qt::LeftButton, {}, p);
  QTest::mouseMove(pane, p + QPoint(20, 0));
  const QPoint over = f->GetPane(1)->mapToGlobal(QPoint(50, 60));
  QTest::mouseMove(pane, pane->mapFromGlobal(over));
  QWidget* target = DockTargetWindow();
  ASSERT_TRUE(target->isVisible());
  const TRect r = f->GetPane(1)->GetDockRect(0);
  const QPoint o = f->Client()->mapToGlobal(QPoint(r.x0, r.y0));
  EXPECT_EQ(target->geometry(), QRect(o, QSize(r.x1 - r.x0, r.y1 - r.y0)));
  EXPECT_NEAR(target->windowOpacity(), 100.0 / 255.0, 0.01);
  // The target lies under the pointer during the drag and must let the mouse through to what is
  // beneath.
  EXPECT_TRUE(target->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The form as the screen shows it: the target blended over it at its opacity.
  QImage shot = f->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  {
    QPainter painter(&shot);
    // Grabbing the form does not include the target, a window of its own, so its picture is laid
    // over by hand at its offset from the form.
    painter.setOpacity(target->windowOpacity());
    painter.drawImage(target->geometry().topLeft() - f->geometry().topLeft(),
                      target->grab().toImage());
  }
  // The release comes after both pictures are taken, because it ends the drag whose target they
  // show.
  QTest::mouseRelease(pane, Qt::LeftButton, {}, pane->mapFromGlobal(over));
  flushDeletes();
  test::expectGolden(shot, "dock_target_over_pane.png");
}

}  // namespace
}  // namespace vg::ui
