/*
 * Checks the tone list view over real tone sets: selection, deletion, duplication, thumbnails, the
 * working copy of the selected pattern, and drag and drop. The fixture attaches a new view to a
 * set owned by the test and shows it under the host. Mouse and drag events are sent straight to
 * the widgets, and a replaceable drag runner lets a test play a whole drag synchronously inside
 * its callback. Results are then read from both the view and the set, since the selection is kept
 * in step between them.
 */
#include <gtest/gtest.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include "core/channel.h"
#include "materialListTest.h"
#include "materialui/toneListView.h"

namespace vg::ui {
namespace {

// The cell size is dpi / line, so a cell of 8 gives 320 / 40. initToneAttr comes first to fill the
// fields not set here, and genName is off so that the name "dots" stays.
SToneAttr roundDots(Single cell) {
  SToneAttr a;
  initToneAttr(a);
  a.pattern = tptRound;
  a.line = 40;
  a.dpi = 40 * cell;
  a.percent = 30;
  a.degree = 45;
  a.genName = false;
  a.name = "dots";
  return a;
}

// A drag's event delivered straight to a list; answers whether the list took it.
bool deliverDrag(QWidget* w, QEvent::Type type, QPoint pos, const QMimeData* mime) {
  // Both actions are offered, leaving it to the list to take a move or a copy.
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  if (type == QEvent::DragEnter) {
    QDragEnterEvent e(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the widget has handled the event, so the event can live on the
    // stack and its accepted flag can be read straight away.
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
  }
  if (type == QEvent::DragMove) {
    QDragMoveEvent e(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
  }
  // Any type other than enter or move is delivered as a drop.
  QDropEvent e(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
  return e.isAccepted();
}

void moveHeld(QWidget* w, QPoint p) {
  // A move has no button that caused it, hence NoButton, but it reports the left one as held, and
  // that makes it a drag.
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The centre of row r of a medium list (rows of 32 from y = 2), dy into it.
QPoint toneRow(Integer r, Integer dy = 16) { return QPoint(30, 2 + 32 * r + dy); }

class ToneListViewTest : public mltest::MaterialListTest {
 protected:
  void TearDown() override {
    // The runners capture locals of the test by reference, so they must not stay installed once
    // its body has ended.
    SetListDragRunner({});
    // No event loop runs between tests, so objects waiting in deleteLater are freed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TToneListView& list(CToneMngr& set, TListViewCommandTypes commands = {lvcSelect}) {
    auto* v = new TToneListView(&m_host);
    v->SetSupportCommand(commands);
    v->SetBounds(0, 0, 120, 120);
    v->Attach(&set);
    v->show();
    m_host.show();
    return *v;
  }
};

TEST_F(ToneListViewTest, TheLastPatternStays) {
  CToneMngr set;
  set.appendPattern(32, 32, 8, 2.0f);
  set.setCurPat(0);
  TToneListView& v = list(set);
  EXPECT_FALSE(v.CanDeleteItem(0));
  EXPECT_FALSE(v.DeleteItem(0, true));
  EXPECT_EQ(set.count(), 1);
}

TEST_F(ToneListViewTest, DeletionsKeepTheSelectedPattern) {
  CToneMngr set;
  // The default set holds two patterns, so the two appended next get indices 2 and 3.
  set.makeDefault();
  set.appendPattern(32, 32, 4, 1.0f);
  set.appendPattern(32, 32, 6, 1.0f);
  TToneListView& v = list(set);
  v.SelectItem(2, true);
  const CPatObj* selected = set.getCurPat();
  ASSERT_TRUE(v.DeleteItem(0, true));
  // Comparing pointers shows that the same pattern stays current while its index drops from 2 to
  // 1.
  EXPECT_EQ(set.getCurPat(), selected);
  EXPECT_EQ(v.GetSelectIndex(), 1);
  // Three patterns are left, so this deletes the selected last one and the selection falls back to
  // index 1.
  v.SelectItem(2, true);
  ASSERT_TRUE(v.DeleteItem(2, true));
  EXPECT_EQ(v.GetSelectIndex(), 1);
  EXPECT_EQ(set.getCurPat(), set.getPattern(1));
  EXPECT_TRUE(set.Modified());
}

TEST_F(ToneListViewTest, AliasAttributesRebuildOrRefreshTheWorkingCopy) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set);
  v.SelectItem(0, true);
  const CPat8* active = v.GetSelectItemRef();
  ASSERT_NE(active, nullptr);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  set.setModified(false);
  // Setting the values already in force must neither call the handler nor mark the set as
  // modified.
  v.SetAliasAttr(active->ofs, active->zoom, active->Fnega);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(set.Modified());
  // Only the offset and the inversion: the working copy is refreshed in place.
  const CPat8* work = v.AliasRef();
  ASSERT_NE(work, nullptr);
  // Width of the working copy before the edits: an unchanged scale must keep it, and the scale of
  // 200 must double it.
  const Integer side = work->FPattern->Width();
  v.SetAliasAttr({3, 5}, active->zoom, true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(set.Modified());
  EXPECT_EQ(active->ofs, (TPoint{3, 5}));
  EXPECT_EQ(v.AliasRef()->ofs, (TPoint{3, 5}));
  EXPECT_TRUE(v.AliasRef()->Fnega);
  EXPECT_EQ(v.AliasRef()->FPattern->Width(), side);
  // A new scale: the working copy is made again at it.
  v.SetAliasAttr({3, 5}, 200, true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(active->zoom, 200);
  EXPECT_EQ(v.AliasRef()->FPattern->Width(), 2 * side);
}

TEST_F(ToneListViewTest, WithoutSelectionNothingIsSelected) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set, {});
  EXPECT_EQ(v.GetSelectIndex(), -1);
  EXPECT_EQ(v.AliasRef(), nullptr);
  EXPECT_EQ(v.GetSelectItemRef(), nullptr);
}

TEST_F(ToneListViewTest, DuplicatedToneSharesTheGenerator) {
  CToneMngr set;
  set.makeDefault();
  ASSERT_EQ(set.appendTone(roundDots(8), true, nullptr), 2);
  TToneListView& v = list(set);
  // Copies item 2 to place 1, so the source itself moves up to 3, where it is looked for below.
  ASSERT_TRUE(v.DuplicateItem(&v, 1, 2, true));
  ASSERT_EQ(set.count(), 4);
  const auto* source = set.getToneObj(3);
  const auto* copy = set.getToneObj(1);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(copy, nullptr);
  // The copy shares the source's generator but gets an id of its own.
  EXPECT_EQ(copy->toneMaker, source->toneMaker);
  EXPECT_NE(copy->Fid, source->Fid);
  EXPECT_EQ(v.GetSelectIndex(), 1);
  // A plain pattern's copy is a plain pattern of the same size.
  ASSERT_TRUE(v.DuplicateItem(&v, 4, 0, true));
  EXPECT_EQ(set.getToneObj(4), nullptr);
  EXPECT_EQ(dynamic_cast<CPat8*>(set.getPattern(4))->FPattern->Width(), 64);
}

TEST_F(ToneListViewTest, ThumbnailMultipliesOverTheSelection) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set);
  // Both surfaces get the same grey, so a pixel still at 200 in the plain one is a place where the
  // pattern is white. The selected one must show the window colour there.
  TMemoryGraphic plain(24, 24, MakeColor32(200, 200, 200, 255)),
      selected(24, 24, MakeColor32(200, 200, 200, 255));
  plain.Clear();
  selected.Clear();
  v.DrawPreviewIcon(plain, {0, 0, 24, 24}, 0, {});
  v.DrawPreviewIcon(selected, {0, 0, 24, 24}, 0, {lviSelect});
  // White parts of the pattern keep what was below: the cell colour, or the list background.
  Integer light = 0;
  for (Integer y = 0; y < 24; ++y) {
    for (Integer x = 0; x < 24; ++x) {
      if (plain.GetPixel(x, y) == MakeColor32(200, 200, 200, 255)) {
        ++light;
        EXPECT_EQ(selected.GetPixel(x, y), clWindow32);
      }
    }
  }
  // Without this the comparison could pass with no white pixel found; more than 100 of the 576 are
  // required.
  EXPECT_GT(light, 100);
}

TEST_F(ToneListViewTest, DragReordersAndCopiesBetweenLists) {
  CToneMngr set, other;
  set.makeDefault();
  set.appendPattern(32, 32, 4, 1.0f);
  other.makeDefault();
  const TListViewCommandTypes commands{lvcSelect, lvcDrag, lvcDrop, lvcEditDialog};
  TToneListView& v = list(set, commands);
  // toneRow reckons with rows of 32, which this list type has.
  v.SetListType(lvListM);
  TToneListView& w = list(other, commands);
  w.SetListType(lvListM);
  // The first list is 120 wide, so 130 keeps the two from overlapping.
  w.move(130, 0);
  set.getPattern(0)->setName("first");
  set.getPattern(1)->setName("second");
  SetListDragRunner([&](QDrag& drag) {
    EXPECT_TRUE(deliverDrag(&v, QEvent::DragEnter, toneRow(0, 30), drag.mimeData()));
    // The lower half of row 2: the gap behind it.
    EXPECT_TRUE(deliverDrag(&v, QEvent::DragMove, toneRow(2, 26), drag.mimeData()));
    // Offset 26 is past the middle of the row at 16, so the pattern goes behind row 2 and, once
    // taken from row 0, ends up at index 2.
    EXPECT_TRUE(deliverDrag(&v, QEvent::Drop, toneRow(2, 26), drag.mimeData()));
    return Qt::MoveAction;
  });
  QTest::mousePress(&v, Qt::LeftButton, {}, toneRow(0));
  // From y = 18 to y = 38: 20 pixels with the button held, enough to start the drag.
  moveHeld(&v, toneRow(1, 4));
  // The runner reports a move, yet the count stays 3: the list has already reordered itself and
  // must not remove the source again.
  ASSERT_EQ(set.count(), 3);
  EXPECT_EQ(set.getPattern(2)->Fname, "first");
  EXPECT_EQ(set.getPattern(0)->Fname, "second");
  EXPECT_EQ(v.GetSelectIndex(), 2);
  // Onto the other list: a copy; the source keeps its pattern.
  SetListDragRunner([&](QDrag& drag) {
    EXPECT_TRUE(deliverDrag(&w, QEvent::DragEnter, toneRow(0, 2), drag.mimeData()));
    EXPECT_TRUE(deliverDrag(&w, QEvent::DragMove, toneRow(0, 2), drag.mimeData()));
    EXPECT_TRUE(deliverDrag(&w, QEvent::Drop, toneRow(0, 2), drag.mimeData()));
    return Qt::CopyAction;
  });
  QTest::mousePress(&v, Qt::LeftButton, {}, toneRow(1));
  moveHeld(&v, toneRow(2, 4));
  EXPECT_EQ(set.count(), 3);
  ASSERT_EQ(other.count(), 3);
  EXPECT_EQ(other.getPattern(0)->Fname, set.getPattern(1)->Fname);
  // After the reordering, index 1 holds the appended 32-pixel pattern. Offset 2 is in the upper
  // half of row 0, so its copy goes in front.
  EXPECT_EQ(dynamic_cast<CPat8*>(other.getPattern(0))->FPattern->Width(), 32);
  EXPECT_EQ(w.GetSelectIndex(), 0);
}

TEST_F(ToneListViewTest, DoubleClickOpensTheEditor) {
  mltest::EditorSpy spy;
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set, {lvcSelect, lvcEditDialog});
  v.SetListType(lvListM);
  // The press that selects, then the second press as the double click.
  QTest::mouseClick(&v, Qt::LeftButton, {}, toneRow(1));
  const QPoint p = toneRow(1);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(v.mapToGlobal(p)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Sent by hand after a full click, as Qt delivers the second press of a double click as an event
  // of its own.
  QCoreApplication::sendEvent(&v, &dbl);
  EXPECT_EQ(spy.tone, 1);
  EXPECT_EQ(set.getCurIndex(), 1);
}

}  // namespace
}  // namespace vg::ui
