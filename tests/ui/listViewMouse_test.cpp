// The list view's mouse: presses with their modifier commands, double clicks, hints, dragging
// within a list and between lists, auto-scroll, the drop button's popup, and the drag payload
// that names its source only by a number of this process.
#include <gtest/gtest.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtTest/QTest>

#include "listViewFake.h"
#include "support/hooks.h"
#include "support/rng.h"
#include "ui/appearanceManager.h"
#include "ui/listView.h"
#include "ui/theme.h"
#include "ui/uiClock.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

using listtest::TFakeListView;
using listtest::TOtherFakeListView;

Cardinal g_listNow = 100000;
Cardinal listClock() { return g_listNow; }

// Drag events as the toolkit hands them to the list under the pointer (straight to the list: the
// toolkit's own routing to its current drop target is not under test); answers whether the list
// took the event.
bool sendDrag(TFakeListView* w, QEvent::Type type, QPoint pos, const QMimeData* mime) {
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  switch (type) {
    case QEvent::DragEnter: {
      QDragEnterEvent e(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
      w->deliver(&e);
      return e.isAccepted();
    }
    case QEvent::DragMove: {
      QDragMoveEvent e(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
      w->deliver(&e);
      return e.isAccepted();
    }
    case QEvent::Drop: {
      QDropEvent e(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
      w->deliver(&e);
      return e.isAccepted();
    }
    default: {
      QDragLeaveEvent e;
      w->deliver(&e);
      return e.isAccepted();
    }
  }
}

class ListViewMouse : public listtest::ListViewTest {
 protected:
  void SetUp() override {
    m_oldClock = setTimeSource(listClock);
    m_host.setGeometry(50, 40, 500, 400);
  }
  void TearDown() override {
    SetListDragRunner({});
    setTimeSource(m_oldClock);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static void press(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = {},
                    Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), b, b, mods);
    QCoreApplication::sendEvent(w, &e);
  }
  static void moveTo(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton,
                     Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held,
                  mods);
    QCoreApplication::sendEvent(w, &e);
  }
  static void release(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  // The centre of row r of a one-column list (rows of 32 from y = 2).
  static QPoint row(Integer r, Integer dy = 16) { return QPoint(20, 2 + 32 * r + dy); }

  TimeSource m_oldClock = nullptr;
};

const TListViewCommandTypes kAll{lvcSelect,    lvcMove,   lvcAppend, lvcInsert, lvcReplace,
                                 lvcDuplicate, lvcDelete, lvcDrag,   lvcDrop,   lvcEditDialog};

// --- QTest: the everyday gestures

TEST_F(ListViewMouse, ClickSelectsCtrlDeletesShiftReplaces) {
  TFakeListView& v = list(lvListM, kAll, 5);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  QTest::mouseClick(&v, Qt::LeftButton, {}, row(2));
  EXPECT_EQ(v.SelectIndex(), 2);
  EXPECT_EQ(v.LastIndex(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(v.Down());
  QTest::mouseClick(&v, Qt::LeftButton, Qt::ControlModifier, row(0));
  EXPECT_EQ(v.names(), "1 2 3 4");
  // Shift puts the current setting (as a swatch list puts the current colour) in place of the
  // clicked item.
  v.current = TFakeListView::itemNamed(QStringLiteral("C"), 9);
  QTest::mouseClick(&v, Qt::LeftButton, {}, row(3));
  QTest::mouseClick(&v, Qt::LeftButton, Qt::ShiftModifier, row(1));
  EXPECT_EQ(v.names(), "1 C 3 4");
  EXPECT_EQ(v.SelectIndex(), 1);
  // Ctrl+Shift inserts a copy of the clicked item before it.
  QTest::mouseClick(&v, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, row(2));
  EXPECT_EQ(v.names(), "1 C 3 3 4");
  // Alt alone does nothing but record the press.
  QTest::mouseClick(&v, Qt::LeftButton, Qt::AltModifier, row(0));
  EXPECT_EQ(v.LastIndex(), 0);
  EXPECT_EQ(v.names(), "1 C 3 3 4");
  // The right button selects too, but never holds the item down.
  press(&v, row(4), {}, Qt::RightButton);
  EXPECT_EQ(v.SelectIndex(), 4);
  EXPECT_FALSE(v.Down());
}

TEST_F(ListViewMouse, DoubleClickEditsTheValue) {
  TFakeListView& v = list(lvListM, kAll, 5);
  v.items()[3].flags = {lviFixedValue};
  // A double click: a click, then the second press as a double click.
  const auto doubleClick = [&](QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(&v, Qt::LeftButton, mods, p);
    QTest::mouseDClick(&v, Qt::LeftButton, mods, p);
  };
  doubleClick(row(1));
  EXPECT_EQ(v.valueEdits, std::vector<Integer>{1});
  doubleClick(row(3));  // a fixed value
  doubleClick(row(2), Qt::ControlModifier);
  EXPECT_EQ(v.valueEdits, std::vector<Integer>{1});
  v.SetSupportCommand({lvcSelect});
  doubleClick(row(1));
  EXPECT_EQ(v.valueEdits, std::vector<Integer>{1});
}

TEST_F(ListViewMouse, DragMovesItemBehindAnother) {
  TFakeListView& v = list(lvListM, kAll, 5);
  int runs = 0;
  SetListDragRunner([&](QDrag& drag) {
    ++runs;
    EXPECT_TRUE(v.Dragging());
    EXPECT_TRUE(sendDrag(&v, QEvent::DragEnter, row(1, 30), drag.mimeData()));
    // The lower half of item 3: the gap behind it.
    EXPECT_TRUE(sendDrag(&v, QEvent::DragMove, row(3, 26), drag.mimeData()));
    EXPECT_EQ(v.DropIndex(), 4);
    EXPECT_TRUE(v.lastAccept());
    EXPECT_TRUE(sendDrag(&v, QEvent::Drop, row(3, 26), drag.mimeData()));
    return Qt::MoveAction;
  });
  QTest::mousePress(&v, Qt::LeftButton, {}, row(1));
  moveTo(&v, row(1, 28));  // still in the pressed cell (cells count from the control's corner)
  EXPECT_EQ(runs, 0);
  moveTo(&v, row(2, 2));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(v.names(), "0 2 3 1 4");
  EXPECT_EQ(v.SelectIndex(), 3);
  EXPECT_FALSE(v.Dragging());
  EXPECT_FALSE(v.Down());
  EXPECT_FALSE(v.ScrollTimer().Enabled());
  EXPECT_EQ(v.DropIndex(), -1);
}

TEST_F(ListViewMouse, DragBetweenTwoListsCopies) {
  TFakeListView& a = list(lvListM, kAll, 4);
  TFakeListView& b = list(lvListM, kAll, 3, 100, 170, 200);
  b.items()[0].name = QStringLiteral("b0");
  SetListDragRunner([&](QDrag& drag) {
    sendDrag(&a, QEvent::DragEnter, row(2, 2), drag.mimeData());
    sendDrag(&a, QEvent::DragLeave, {}, nullptr);
    EXPECT_FALSE(a.Dragging());  // leaving clears the source's drag state
    EXPECT_TRUE(sendDrag(&b, QEvent::DragEnter, row(1, 2), drag.mimeData()));
    EXPECT_FALSE(b.Dragging());  // another list's enter is no move
    EXPECT_TRUE(sendDrag(&b, QEvent::DragMove, row(1, 2), drag.mimeData()));
    EXPECT_TRUE(b.Dragging());
    EXPECT_TRUE(sendDrag(&b, QEvent::Drop, row(1, 2), drag.mimeData()));
    return Qt::CopyAction;
  });
  QTest::mousePress(&a, Qt::LeftButton, {}, row(2));
  moveTo(&a, row(3));
  EXPECT_EQ(a.names(), "0 1 2 3");
  EXPECT_EQ(b.names(), "b0 2 1 2");
  EXPECT_FALSE(b.Dragging());
  EXPECT_FALSE(b.ScrollTimer().Enabled());
}

TEST_F(ListViewMouse, DropButtonOpensThePopupAndEscRestores) {
  TFakeListView& v = list(lvDrop, kAll, 6, 120, 30);
  v.sharedSelection = true;
  v.SetSelectIndex(1);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(110, 14));
  ASSERT_EQ(v.popupsCreated, 1);
  listtest::TFakePopup* popup = v.lastPopup;
  ASSERT_EQ(v.PopupForm(), popup);
  EXPECT_TRUE(popup->IsDown());
  EXPECT_TRUE(popup->isVisible());
  // Below the list, as wide as the popup.
  EXPECT_EQ(popup->pos(), v.mapToGlobal(QPoint(0, 30)));
  // A choice in the popup's list reaches the list at once.
  popup->list->SelectItem(4, true);
  EXPECT_EQ(v.SelectIndex(), 4);
  EXPECT_EQ(changes, 2);  // the selection re-applied, then the refresh's own
  QTest::keyClick(&m_host, Qt::Key_Escape);
  EXPECT_FALSE(popup->IsDown());
  EXPECT_EQ(v.SelectIndex(), 1);
  EXPECT_EQ(v.PopupForm(), nullptr);
  EXPECT_EQ(v.popupsDestroyed, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Result 1 keeps the popup's choice and fires OnChange.
  QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(110, 14));
  v.lastPopup->list->SelectItem(5, true);
  changes = 0;
  QTest::keyClick(&m_host, Qt::Key_Return);
  EXPECT_EQ(v.SelectIndex(), 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(v.PopupForm(), nullptr);
}

// --- presses

TEST_F(ListViewMouse, FailingAppendWarnsOnceAndChangesNothing) {
  vg::test::WarningCapture warnings;
  TFakeListView& v = list(lvListM, kAll, 3);
  // Below the last item: the empty area. The base puts the item last touched, which the empty
  // area is not.
  press(&v, row(4));
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_EQ(QString::fromStdU16String(warnings.warnings()[0]),
            QString::fromUtf8("操作に失敗しました"));
  EXPECT_EQ(v.names(), "0 1 2");
  EXPECT_EQ(v.copies, 0);
  // Without lvcAppend the empty area only records the press.
  v.SetSupportCommand({lvcSelect});
  press(&v, row(4));
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(v.lastPos(), (TPoint{20, 2 + 4 * 32 + 16}));
}

TEST_F(ListViewMouse, CtrlShiftWithoutInsertOnlyRecordsThePress) {
  TFakeListView& v = list(lvListM, {lvcSelect, lvcDelete, lvcReplace}, 4);
  v.SelectItem(0, false);
  press(&v, row(2, 5), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(v.LastIndex(), 2);
  EXPECT_EQ(v.lastPos(), (TPoint{20, 2 + 64 + 5}));
  EXPECT_EQ(v.SelectIndex(), 0);
  EXPECT_EQ(v.names(), "0 1 2 3");
  EXPECT_EQ(v.copies + v.deletes, 0);
  EXPECT_FALSE(v.Down());
}

TEST_F(ListViewMouse, PressesOnTheNameEditIt) {
  TFakeListView& v = list(lvListM, kAll, 4, 160);
  v.items()[2].flags = {lviFixedName};
  const TRect name = v.GetItemNameRect(1);
  const QPoint onName(name.x0 + 2 + 2, (name.y0 + name.y1) / 2 + 2);
  press(&v, QPoint(10, 2 + 32 + 16));  // the preview square
  EXPECT_EQ(v.SelectIndex(), 1);
  EXPECT_TRUE(v.nameEdits.empty());
  press(&v, QPoint(150, 2 + 32 + 16));  // right of the name
  EXPECT_TRUE(v.nameEdits.empty());
  press(&v, onName);
  EXPECT_EQ(v.nameEdits, std::vector<Integer>{1});
  press(&v, onName + QPoint(0, 32));  // a fixed name only selects
  EXPECT_EQ(v.SelectIndex(), 2);
  EXPECT_EQ(v.nameEdits, std::vector<Integer>{1});
}

TEST_F(ListViewMouse, MovingInsideThePressedCellNeverDrags) {
  TFakeListView& v = list(lvIconM, kAll, 6);
  int runs = 0;
  SetListDragRunner([&](QDrag&) {
    ++runs;
    return Qt::IgnoreAction;
  });
  press(&v, QPoint(3, 3));
  for (QPoint p : {QPoint(31, 3), QPoint(31, 31), QPoint(0, 31), QPoint(16, 16)}) moveTo(&v, p);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(v.Down());
  moveTo(&v, QPoint(40, 3), Qt::LeftButton, Qt::ShiftModifier);  // a modifier: no drag
  moveTo(&v, QPoint(40, 3), Qt::NoButton);                       // no button
  EXPECT_EQ(runs, 0);
  moveTo(&v, QPoint(40, 3));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(v.Down());
  // Without lvcDrag nothing drags.
  v.SetSupportCommand({lvcSelect});
  press(&v, QPoint(3, 3));
  moveTo(&v, QPoint(40, 40));
  EXPECT_EQ(runs, 1);
}

TEST_F(ListViewMouse, DropOnOwnPositionOrTheNextDoesNothing) {
  TFakeListView& v = list(lvListM, kAll, 5);
  v.setLastIndex(2);
  for (QPoint p : {row(2, 2), row(1, 20), row(2, 20), row(3, 4)}) {  // drop index 2 or 3
    bool accept = true;
    v.DragOver(&v, p.x(), p.y(), dsDragMove, accept);
    EXPECT_FALSE(accept) << p.y();
    v.DragDrop(&v, p.x(), p.y());
  }
  EXPECT_EQ(v.names(), "0 1 2 3 4");
  EXPECT_EQ(v.copies, 0);
  // The gap before item 1 is a move.
  v.DragDrop(&v, row(1, 2).x(), row(1, 2).y());
  EXPECT_EQ(v.names(), "0 2 1 3 4");
}

TEST_F(ListViewMouse, ListsOfDifferentClassesRefuseEachOther) {
  TFakeListView& a = list(lvListM, kAll, 3);
  auto* b = &list<TOtherFakeListView>(lvListM, kAll, 3);
  a.setLastIndex(1);
  b->setLastIndex(1);
  bool accept = true;
  b->DragOver(&a, 20, 20, dsDragMove, accept);
  EXPECT_FALSE(accept);
  a.DragOver(b, 20, 20, dsDragMove, accept);
  EXPECT_FALSE(accept);
  b->DragDrop(&a, 20, 20);
  a.DragDrop(b, 20, 20);
  EXPECT_EQ(a.names(), "0 1 2");
  EXPECT_EQ(b->names(), "0 1 2");
  // Through the toolkit: the move is refused.
  const std::unique_ptr<QMimeData> mime(a.CreateDragMime());
  EXPECT_FALSE(sendDrag(b, QEvent::DragMove, QPoint(20, 20), mime.get()));
  // An OnDragOver handler may accept it; the drop then is the handler's.
  int dropped = 0;
  b->SetOnDragOver(
      [](QObject*, TkXListView*, Integer, Integer, TDragState, bool& ok) { ok = true; });
  b->SetOnDragDrop([&](QObject*, TkXListView* source, Integer, Integer) {
    EXPECT_EQ(source, &a);
    ++dropped;
  });
  b->DragOver(&a, 20, 20, dsDragMove, accept);
  EXPECT_TRUE(accept);
  b->DragDrop(&a, 20, 20);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(b->names(), "0 1 2");
  // A list that does not support drops accepts nothing of its own kind either.
  TFakeListView& c = list(lvListM, {lvcSelect}, 3);
  c.DragOver(&a, 20, 20, dsDragMove, accept);
  EXPECT_FALSE(accept);
  c.DragDrop(&a, 20, 20);
  EXPECT_EQ(c.names(), "0 1 2");
}

TEST_F(ListViewMouse, AutoScrollPace) {
  // Items of 24: the zone is 24 pixels deep at each end.
  TFakeListView& v = list(lvListS, kAll, 40, 100, 200);
  ASSERT_EQ(v.GetItemHeight(), 24);
  v.SetScrollPosition(5);
  ASSERT_EQ(v.GetScrollPosition(), 5);
  const auto cursorAt = [&](Integer y) { QCursor::setPos(v.mapToGlobal(QPoint(30, y))); };
  cursorAt(100);
  bool accept = false;
  v.DragOver(&v, 30, 100, dsDragEnter, accept);
  ASSERT_TRUE(v.ScrollTimer().Enabled());
  EXPECT_EQ(v.ScrollTimer().Interval(), 500u);
  cursorAt(2);  // at the inner top
  g_listNow += 500;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 4);
  EXPECT_EQ(v.ScrollTimer().Interval(), 90u);
  cursorAt(-30);  // beyond the edge
  g_listNow += 90;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 3);
  EXPECT_EQ(v.ScrollTimer().Interval(), 90u);
  cursorAt(2 + 23);  // the zone's inner side
  g_listNow += 90;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_EQ(v.ScrollTimer().Interval(), 570u);
  g_listNow += 569;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 2);
  g_listNow += 1;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 1);
  cursorAt(198 - 10);  // 10 above the inner bottom: down, 10 * 480 / 23 + 90
  g_listNow += 570;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_EQ(v.ScrollTimer().Interval(), Cardinal(10 * 480 / 23 + 90));
  cursorAt(100);  // out of both zones: the timer stops
  g_listNow += 10 * 480 / 23 + 90;
  runDueTimers();
  EXPECT_EQ(v.GetScrollPosition(), 2);
  EXPECT_FALSE(v.ScrollTimer().Enabled());
  v.setDragging(false);
}

TEST_F(ListViewMouse, HintsNameTheItem) {
  TFakeListView& v = list(lvListM, kAll, 3);
  v.items()[1].name.clear();
  v.UpdateItemHint(20, 2 + 16);
  EXPECT_EQ(v.Hint(), QString::fromUtf8("0|クリック: [ 0 ] を選択"));
  EXPECT_EQ(v.toolTip(), QStringLiteral("0"));
  EXPECT_EQ(v.statusTip(), QString::fromUtf8("クリック: [ 0 ] を選択"));
  v.UpdateItemHint(20, 2 + 32 + 16);
  EXPECT_EQ(v.toolTip(), QString::fromUtf8("(未定義)"));
  EXPECT_EQ(v.statusTip(), QString::fromUtf8("クリック: [ (未定義) ] を選択"));
  // A name with a bar or a pattern in it is taken as it stands.
  v.items()[2].name = QStringLiteral("a|b %s");
  v.UpdateItemHint(20, 2 + 64 + 16);
  EXPECT_EQ(v.toolTip(), QStringLiteral("a|b %s"));
  EXPECT_EQ(v.statusTip(), QString::fromUtf8("クリック: [ a|b %s ] を選択"));
  v.UpdateItemHint(20, 150);
  EXPECT_TRUE(v.toolTip().isEmpty());
  // Hints are off while dragging.
  v.setDragging(true);
  EXPECT_FALSE(v.ShowHint());
  v.setDragging(false);
  EXPECT_TRUE(v.ShowHint());
}

TEST_F(ListViewMouse, CheckBoxAndArrowHover) {
  TFakeListView& v = list(lvCheckDrop, kAll, 4, 120, 30);
  v.SetSelectIndex(2);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  const TRect box = v.CheckRect();
  press(&v, QPoint(box.x0 + 2, box.y0 + 2));
  EXPECT_TRUE(v.Checked());
  EXPECT_EQ(changes, 1);
  moveTo(&v, QPoint(box.x0 + 2, box.y0 + 2), Qt::NoButton);
  const TMemoryGraphic& hot = AppearanceManager->GetCheckBoxImage(true, gsActive);
  EXPECT_EQ(v.Image().GetPixel(box.x0 - 2 + 5, box.y0 - 2 + 5).r, hot.GetPixel(5, 5).r);
  // The film strip's arrows light over the first and last displayed item.
  TFakeListView& f = list(lvDropMulti, kAll, 10, 120, 24);
  f.SelectItem(4, true);
  moveTo(&f, QPoint(4, 10), Qt::NoButton);
  EXPECT_EQ(f.leftArrow(), gsActive);
  EXPECT_EQ(f.rightArrow(), gsNone);
  moveTo(&f, QPoint(100, 10), Qt::NoButton);
  EXPECT_EQ(f.leftArrow(), gsNone);
  EXPECT_EQ(f.rightArrow(), gsActive);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&f, &leave);
  EXPECT_EQ(f.rightArrow(), gsNone);
}

TEST_F(ListViewMouse, IgnoredMouseAndTheOutside) {
  TFakeListView& v = list(lvListM, kAll, 3);
  v.SetIgnoreMouseEvent(true);
  press(&v, row(1));
  EXPECT_EQ(v.LastIndex(), -1);
  v.SetIgnoreMouseEvent(false);
  // The frame passes the press on.
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(0, 40), QPointF(v.mapToGlobal(QPoint(0, 40))),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  e.accept();
  QCoreApplication::sendEvent(&v, &e);
  EXPECT_EQ(v.LastIndex(), -1);
  press(&v, row(1));
  EXPECT_EQ(v.LastIndex(), 1);
}

// --- the payload names a live list of this process, nothing else

TEST_F(ListViewMouse, ForgedAndForeignPayloadsAreRefused) {
  TFakeListView& a = list(lvListM, kAll, 3);
  TFakeListView& b = list(lvListM, kAll, 3, 100, 170, 200);
  a.setLastIndex(1);
  const std::unique_ptr<QMimeData> real(a.CreateDragMime());
  const QString type = QString::fromLatin1(kListDragMimeType);
  const QByteArray bytes = real->data(type);
  ASSERT_EQ(bytes.size(), 20);
  EXPECT_EQ(TkXListView::ListFromMime(real.get()), &a);
  const auto forged = [&](QByteArray data) {
    auto* m = new QMimeData;
    m->setData(type, data);
    return std::unique_ptr<QMimeData>(m);
  };
  QByteArray otherProcess = bytes, unknownList = bytes, badMagic = bytes;
  otherProcess[6] = char(otherProcess[6] ^ 0x40);
  unknownList[12] = char(unknownList[12] + 100);
  badMagic[0] = 'X';
  for (const QByteArray& data :
       {otherProcess, unknownList, badMagic, bytes.left(19), bytes + "x", QByteArray()}) {
    const auto mime = forged(data);
    EXPECT_EQ(TkXListView::ListFromMime(mime.get()), nullptr);
    EXPECT_FALSE(sendDrag(&b, QEvent::DragEnter, row(1), mime.get()));
    EXPECT_FALSE(sendDrag(&b, QEvent::DragMove, row(1), mime.get()));
    EXPECT_FALSE(sendDrag(&b, QEvent::Drop, row(1), mime.get()));
  }
  // Another type altogether.
  QMimeData text;
  text.setText(QStringLiteral("0 1 2"));
  EXPECT_FALSE(sendDrag(&b, QEvent::Drop, row(1), &text));
  EXPECT_EQ(b.names(), "0 1 2");
  EXPECT_EQ(a.copies + b.copies, 0);
  // The real payload copies.
  EXPECT_TRUE(sendDrag(&b, QEvent::DragEnter, row(1, 2), real.get()));
  EXPECT_TRUE(sendDrag(&b, QEvent::DragMove, row(1, 2), real.get()));
  EXPECT_TRUE(sendDrag(&b, QEvent::Drop, row(1, 2), real.get()));
  EXPECT_EQ(b.names(), "0 1 1 2");
}

TEST_F(ListViewMouse, SourceFreedBeforeTheDrop) {
  TFakeListView& b = list(lvListM, kAll, 3);
  auto* a = &list(lvListM, kAll, 4);
  a->setLastIndex(2);
  const std::unique_ptr<QMimeData> mime(a->CreateDragMime());
  EXPECT_TRUE(sendDrag(&b, QEvent::DragEnter, row(1), mime.get()));
  delete a;
  EXPECT_EQ(TkXListView::ListFromMime(mime.get()), nullptr);
  EXPECT_FALSE(sendDrag(&b, QEvent::DragMove, row(1), mime.get()));
  EXPECT_FALSE(sendDrag(&b, QEvent::Drop, row(1), mime.get()));
  sendDrag(&b, QEvent::DragLeave, {}, nullptr);
  EXPECT_EQ(b.names(), "0 1 2");
  // A list made later never takes a freed list's number.
  TFakeListView& c = list(lvListM, kAll, 2);
  EXPECT_EQ(TkXListView::ListFromMime(mime.get()), nullptr);
  EXPECT_NE(TkXListView::ListFromMime(std::unique_ptr<QMimeData>(c.CreateDragMime()).get()),
            nullptr);
}

// Random presses, moves, drags, drops and layout changes over two strict lists of one kind and
// one of another: the base hands the descendants only indexes they hold.
TEST_F(ListViewMouse, RandomUseHandsOnlyHeldIndexes) {
  vg::test::WarningCapture warnings;
  TFakeListView& a = list(lvListM, kAll, 6, 120, 150);
  TFakeListView& b = list(lvIconS, kAll, 3, 120, 150, 150);
  auto* c = &list<TOtherFakeListView>(lvText, kAll, 4, 100, 90, 300);
  TFakeListView* lists[] = {&a, &b, c};
  vg::test::Rng rng{54};
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const auto point = [&] { return QPoint(pick(150) - 15, pick(190) - 20); };
  const auto keys = [&] {
    Qt::KeyboardModifiers m;
    if (pick(4) == 0) m |= Qt::ControlModifier;
    if (pick(4) == 0) m |= Qt::ShiftModifier;
    if (pick(8) == 0) m |= Qt::AltModifier;
    return m;
  };
  SetListDragRunner([&](QDrag& drag) {
    TFakeListView* to = lists[pick(3)];
    const QPoint p = point();
    sendDrag(to, QEvent::DragEnter, p, drag.mimeData());
    for (int i = pick(3); i > 0; --i) sendDrag(to, QEvent::DragMove, point(), drag.mimeData());
    if (pick(3) == 0) {
      sendDrag(to, QEvent::DragLeave, {}, nullptr);
    } else {
      sendDrag(to, QEvent::Drop, point(), drag.mimeData());
    }
    return Qt::MoveAction;
  });
  const TListViewType types[] = {lvIconS, lvIconM, lvIconL, lvListS,     lvListM,
                                 lvListL, lvText,  lvDrop,  lvCheckDrop, lvDropMulti};
  for (int step = 0; step < 3000; ++step) {
    TFakeListView& v = *lists[pick(3)];
    switch (pick(12)) {
      case 0:
      case 1:
      case 2:
        press(&v, point(), keys(), pick(5) == 0 ? Qt::RightButton : Qt::LeftButton);
        break;
      case 3:
      case 4:
        moveTo(&v, point(), pick(2) ? Qt::LeftButton : Qt::NoButton, keys());
        break;
      case 5:
        release(&v, point());
        break;
      case 6:
        v.SetListType(types[pick(10)]);
        break;
      case 7:
        v.SetBounds(v.x(), 0, 40 + pick(140), 20 + pick(160));
        break;
      case 8:
        v.SetDirection(pick(2) ? lvdBottomUp : lvdTopDown);
        break;
      case 9: {
        bool accept = false;
        TFakeListView& from = *lists[pick(3)];
        const QPoint p = point();
        from.setLastIndex(pick(10) - 2);
        v.DragOver(&from, p.x(), p.y(), TDragState(pick(3)), accept);
        if (pick(2)) v.DragDrop(&from, p.x(), p.y());
        break;
      }
      case 10:
        v.SetScrollPosition(pick(12) - 2);
        v.DrawItems(true);
        break;
      default: {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(point()), QPointF(point()),
                      Qt::LeftButton, Qt::LeftButton, keys());
        QCoreApplication::sendEvent(&v, &e);
        break;
      }
    }
    // Keep the lists small but not empty for long, and close a popup a press opened.
    for (TFakeListView* l : lists) {
      if (l->GetItemCount() > 24) l->items().resize(12);
      if (l->GetItemCount() == 0 && pick(4) == 0) l->fill(1 + pick(5));
      if (l->PopupForm() != nullptr) {
        l->PopupForm()->SetPopupResult(1 + pick(2));
        l->PopupForm()->ClosePopUp();
      }
    }
    if (HasFailure()) {
      ADD_FAILURE() << "at step " << step;
      break;
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vg::ui
