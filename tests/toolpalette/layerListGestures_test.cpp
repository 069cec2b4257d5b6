// The layer list's pointer through QTest: the press table row by row with the calls it makes,
// Alt on the eye, the eye drag as one undo step on every path (refused edits, a layer added
// meanwhile, a detach), the link zone, multi-selection clicks and drags, the set icon, double
// clicks, drops into a set or between layers, and drags from other lists refused.
#include <QDrag>
#include <QMimeData>

#include <filesystem>

#include "events/eventData.h"
#include "events/eventReplayFixture.h"
#include "layerListTest.h"
#include "toolpalette/maskListView.h"

namespace vg {
namespace {

using namespace ui;
using tptest::DialogSpy;
using tptest::LayerListTest;

class LayerGestures : public LayerListTest {
 protected:
  // L0 a b c d, "c" active.
  void fiveLayers() {
    for (Integer i = 1; i <= 4; ++i) add(i, std::string(1, char('a' + i - 1)));
    paper().EventLayerActive(paper().FlowImage(), 3, emLayerImage);
    refresh();
    ASSERT_EQ(rows(), "L0 a b c d");
  }
  Integer undoSteps() {
    Integer n = 0;
    while (undo()) ++n;
    return n;
  }
};

TEST_F(LayerGestures, AltOnTheEye) {
  fiveLayers();
  // Several visible: only this one.
  click(eye(2), Qt::AltModifier);
  EXPECT_EQ(visibility(), "00100");
  EXPECT_TRUE(modifiedCaption());
  // It is the only visible one: all of them.
  click(eye(2), Qt::AltModifier);
  EXPECT_EQ(visibility(), "11111");
  // On a hidden layer Alt starts an eye drag that shows it.
  paper().getLayer(4)->setVisible(false);
  click(eye(4), Qt::AltModifier);
  EXPECT_EQ(visibility(), "11111");
}

TEST_F(LayerGestures, AnEyeDragOverFiveRowsIsOneUndoStep) {
  fiveLayers();
  QTest::mousePress(list, Qt::LeftButton, {}, eye(0));
  EXPECT_EQ(list->DragMode(), dmVisible);
  EXPECT_EQ(visibility(), "01111");
  for (Integer r = 1; r < 5; ++r) QTest::mouseMove(list, eye(r));
  EXPECT_EQ(visibility(), "00000");
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(4));
  EXPECT_EQ(list->DragMode(), dmNone);
  EXPECT_EQ(visibility(), "00000");
  EXPECT_TRUE(modifiedCaption());
  ASSERT_TRUE(undo());
  EXPECT_EQ(visibility(), "11111");
  EXPECT_FALSE(undo());
  ASSERT_TRUE(redo());
  EXPECT_EQ(visibility(), "00000");
}

TEST_F(LayerGestures, AnEyeDragReleasedWhileEditsAreRefusedIsTakenBack) {
  fiveLayers();
  QTest::mousePress(list, Qt::LeftButton, {}, eye(1));
  QTest::mouseMove(list, eye(2));
  EXPECT_EQ(visibility(), "10011");
  window().m_eventPlaying = true;
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(2));
  window().m_eventPlaying = false;
  EXPECT_EQ(list->DragMode(), dmNone);
  EXPECT_EQ(visibility(), "11111");
  EXPECT_EQ(undoSteps(), 0);
}

TEST_F(LayerGestures, ALayerAddedDuringAnEyeDrag) {
  fiveLayers();
  QTest::mousePress(list, Qt::LeftButton, {}, eye(1));
  // A layer added by a shortcut meanwhile (recorded, undoable), on top.
  ASSERT_TRUE(paper().eventLayerAdd(paper().FlowImage(), LM_STD, true));
  ASSERT_EQ(paper().getLayerCount(), 6);
  QTest::mouseMove(list, eye(2));
  QTest::mouseMove(list, eye(5));
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(5));
  const std::string dragged = visibility();
  EXPECT_EQ(std::count(dragged.begin(), dragged.end(), '0'), 3);
  // The drag and the add: two steps; undoing the drag shows everything again.
  ASSERT_TRUE(undo());
  EXPECT_EQ(visibility(), "111111");
  ASSERT_TRUE(undo());
  EXPECT_EQ(paper().getLayerCount(), 5);
}

TEST_F(LayerGestures, ADetachDuringAnEyeDragRecordsItOnItsWindow) {
  fiveLayers();
  QTest::mousePress(list, Qt::LeftButton, {}, eye(3));
  QTest::mouseMove(list, eye(4));
  EXPECT_EQ(list->Detach(), &window());
  EXPECT_EQ(list->DragMode(), dmNone);
  EXPECT_EQ(visibility(), "11100");
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(4));
  ASSERT_TRUE(undo());
  EXPECT_EQ(visibility(), "11111");
  EXPECT_FALSE(undo());
}

// The window's recording replayed into a fresh document: the visibility and layer count the
// replay ends with.
std::string replayedVisibility(TPaper& live, Integer& count) {
  CEventRecorder* rec = eventRecorderOf(live);
  if (rec == nullptr) return "no recording";
  const std::string path = test::tempPath("eye_drag.zvs");
  if (!saveEventFile(path, *rec, false, true, -1, -1)) return "not saved";
  test::ReplayDoc replay;
  std::string s;
  if (replay.paper->StartEventPlaying(path) == ersOK && test::playToEnd(*replay.paper) == epsEnd) {
    count = replay.paper->getLayerCount();
    for (Integer i = 0; i < count; ++i) s += replay.paper->getLayer(i)->Visible() ? '1' : '0';
  } else {
    s = "not replayed";
  }
  std::filesystem::remove(path);
  return s;
}

TEST_F(LayerGestures, AnEyeDragReplaysAsRecorded) {
  // A recorded document of recorded layers (the replay makes them too), "c" active.
  const test::EventHooks hooks;
  list->Detach();
  ASSERT_TRUE(window().CreateNewPaper("rec", 64, 48, 72, false, false));
  for (Integer i = 1; i <= 4; ++i) {
    ASSERT_TRUE(paper().eventLayerAdd(paper().FlowImage(), LM_STD, true));
  }
  paper().EventLayerActive(paper().FlowImage(), 3, emLayerImage);
  refresh();
  // A drag over three rows, a layer added by shortcut meanwhile, and on to the new top row.
  QTest::mousePress(list, Qt::LeftButton, {}, eye(1));
  QTest::mouseMove(list, eye(2));
  ASSERT_TRUE(paper().eventLayerAdd(paper().FlowImage(), LM_STD, true));
  refresh();
  QTest::mouseMove(list, eye(3));
  QTest::mouseMove(list, eye(5));
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(5));
  const std::string live = visibility();
  EXPECT_EQ(std::count(live.begin(), live.end(), '0'), 4) << live;
  Integer count = 0;
  EXPECT_EQ(replayedVisibility(paper(), count), live);
  EXPECT_EQ(count, paper().getLayerCount());
  // A second drag released while edits are refused records nothing: the replay still ends
  // where the live document is.
  QTest::mousePress(list, Qt::LeftButton, {}, eye(0));
  QTest::mouseMove(list, eye(1));
  window().m_eventPlaying = true;
  QTest::mouseRelease(list, Qt::LeftButton, {}, eye(1));
  window().m_eventPlaying = false;
  EXPECT_EQ(visibility(), live);
  EXPECT_EQ(replayedVisibility(paper(), count), live);
}

TEST_F(LayerGestures, TheLinkZone) {
  fiveLayers();
  // The active layer's own link cell does nothing.
  click(link(3));
  EXPECT_FALSE(paper().isLinked(3));
  EXPECT_FALSE(modifiedCaption());
  click(link(1));
  EXPECT_TRUE(paper().isLinked(3, 1));
  EXPECT_TRUE(modifiedCaption());
  click(link(1));
  EXPECT_FALSE(paper().isLinked(3, 1));
}

TEST_F(LayerGestures, ThePressTable) {
  fiveLayers();
  ASSERT_TRUE(paper().EventLayerMaskCreate(2, lmReveal, false));
  list->DrawItems(true);
  // Ctrl+Alt anywhere in the body, Ctrl on the preview: a selection from the opacity; Ctrl on
  // the mask thumbnail: a selection from the mask. Each is a new active saved selection.
  const Integer masks = paper().getMaskCount();
  click(body(1), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(paper().getMaskCount(), masks + 1);
  click(zone(2, TLayerListView::rzPreview), Qt::ControlModifier);
  EXPECT_EQ(paper().getMaskCount(), masks + 2);
  click(zone(2, TLayerListView::rzMask), Qt::ControlModifier);
  EXPECT_EQ(paper().getMaskCount(), masks + 3);
  EXPECT_FALSE(paper().SelectedLayer(1));
  // Ctrl on the rest of the body: membership toggles.
  click(body(1), Qt::ControlModifier);
  EXPECT_TRUE(paper().SelectedLayer(1));
  click(body(1), Qt::ControlModifier);
  EXPECT_FALSE(paper().SelectedLayer(1));
  // Shift: the run from the active layer.
  click(body(0), Qt::ShiftModifier);
  for (Integer i = 0; i <= 3; ++i) EXPECT_TRUE(paper().SelectedLayer(i)) << i;
  EXPECT_FALSE(paper().SelectedLayer(4));
  EXPECT_EQ(paper().ActiveLayer(), 3);
  // Shift on the mask thumbnail switches the active layer's mask.
  paper().EventLayerActive(paper().FlowImage(), 2, emLayerImage);
  click(zone(2, TLayerListView::rzMask), Qt::ShiftModifier);
  EXPECT_FALSE(paper().getLayer(2)->EnabledLayerMask());
  click(zone(2, TLayerListView::rzMask), Qt::ShiftModifier);
  EXPECT_TRUE(paper().getLayer(2)->EnabledLayerMask());
  // The mask link flips and marks the document modified.
  window().setModified(false);
  const bool linked = paper().getLayer(2)->LinkMask();
  click(zone(2, TLayerListView::rzMaskLink));
  EXPECT_EQ(paper().getLayer(2)->LinkMask(), !linked);
  EXPECT_TRUE(modifiedCaption());
  // A plain press on the mask thumbnail arms a mask drag; it outlasts the release.
  QTest::mousePress(list, Qt::LeftButton, {}, body(4));
  EXPECT_EQ(list->DragMode(), dmLayerImage);
  QTest::mouseRelease(list, Qt::LeftButton, {}, body(4));
  EXPECT_EQ(list->DragMode(), dmNone);
  QTest::mousePress(list, Qt::LeftButton, {}, zone(2, TLayerListView::rzMask));
  EXPECT_EQ(list->DragMode(), dmLayerMask);
  QTest::mouseRelease(list, Qt::LeftButton, {}, zone(2, TLayerListView::rzMask));
  EXPECT_EQ(list->DragMode(), dmLayerMask);
  // The empty part of the list does nothing.
  const Integer active = paper().ActiveLayer();
  click(QPoint(100, 290));
  EXPECT_EQ(paper().ActiveLayer(), active);
}

TEST_F(LayerGestures, CtrlOnATextListPreviewTogglesMembership) {
  fiveLayers();
  list->SetListType(lvText);
  const Integer masks = paper().getMaskCount();
  click(zone(1, TLayerListView::rzPreview), Qt::ControlModifier);
  EXPECT_EQ(paper().getMaskCount(), masks);
  EXPECT_TRUE(paper().SelectedLayer(1));
}

TEST_F(LayerGestures, AClickOnAMemberKeepsOnlyItADragMovesAll) {
  fiveLayers();
  click(body(1), Qt::ControlModifier);
  ASSERT_TRUE(paper().SelectedLayer(1) && paper().SelectedLayer(3));
  click(body(1));
  EXPECT_EQ(paper().ActiveLayer(), 1);
  EXPECT_FALSE(paper().SelectedLayer(3));
  // Select a and c again and drag a to the top: both move.
  click(body(3), Qt::ControlModifier);
  ASSERT_TRUE(paper().SelectedMultipleLayers());
  const TListDragRunner old = SetListDragRunner([&](QDrag& drag) {
    QDragEnterEvent enter(at(4, 150) - QPoint(0, 10), Qt::MoveAction, drag.mimeData(),
                          Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &enter);
    QDropEvent drop(QPointF(at(4, 150) - QPoint(0, 10)), Qt::MoveAction, drag.mimeData(),
                    Qt::LeftButton, {});
    QCoreApplication::sendEvent(list, &drop);
    return Qt::MoveAction;
  });
  QTest::mousePress(list, Qt::LeftButton, {}, body(1));
  QTest::mouseMove(list, body(2));
  QTest::mouseMove(list, body(3));
  SetListDragRunner(old);
  EXPECT_EQ(shape(), "L0 b d a c");
  EXPECT_TRUE(modifiedCaption());
}

TEST_F(LayerGestures, TheSetIconAndDoubleClicks) {
  set(1, "S");
  add(2, "s");
  refresh();
  ASSERT_EQ(rows(), "L0 s S");
  DialogSpy spy;
  click(zone(2, TLayerListView::rzPreview));
  EXPECT_EQ(rows(), "L0 S");
  click(zone(1, TLayerListView::rzPreview));
  EXPECT_EQ(rows(), "L0 s S");
  // A double click on the icon: the press toggles, the double click toggles back.
  QTest::mouseDClick(list, Qt::LeftButton, {}, zone(2, TLayerListView::rzPreview));
  EXPECT_EQ(rows(), "L0 s S");
  EXPECT_EQ(spy.layerDialogs, 0);
  // On a layer's name the double click opens the property dialog.
  QTest::mouseDClick(list, Qt::LeftButton, {}, body(0));
  EXPECT_EQ(spy.layerDialogs, 1);
}

TEST_F(LayerGestures, DropsIntoASetOrBetweenLayers) {
  set(1, "S");  // 1 <, 2 >S
  add(2, "s");  // 3 >S
  add(4, "a");
  add(5, "b");
  paper().EventLayerActive(paper().FlowImage(), 5, emLayerImage);  // b
  refresh();
  ASSERT_EQ(rows(), "L0 s S a b");
  const Integer H = list->GetItemHeight();
  // The lower part of the set's row: into the set.
  EXPECT_TRUE(list->CanDropItem(2, 4, false));
  list->DragDrop(list, 100, list->GetItemRect(2).y0 + 2 + H - 4);
  EXPECT_EQ(shape(), "L0 < s b >S a");
  ASSERT_TRUE(undo());
  // Between its upper quarter and its middle: still into the set.
  paper().EventLayerActive(paper().FlowImage(), 5, emLayerImage);
  list->DragDrop(list, 100, list->GetItemRect(2).y0 + 2 + H * 3 / 8);
  EXPECT_EQ(shape(), "L0 < s b >S a");
  ASSERT_TRUE(undo());
  // Its upper quarter: above the set, no drop frame.
  paper().EventLayerActive(paper().FlowImage(), 5, emLayerImage);
  list->DragDrop(list, 100, list->GetItemRect(2).y0 + 2 + 2);
  EXPECT_EQ(shape(), "L0 < s >S b a");
  ASSERT_TRUE(undo());
  // A layer that already tops the set is not dropped into it again: it is inserted.
  paper().EventLayerActive(paper().FlowImage(), 2, emLayerImage);  // s
  EXPECT_FALSE(list->CanDropItem(2, 1, false));
  // Drags from another list are refused.
  TMaskListView other;
  bool accept = true;
  list->DragOver(&other, 100, 40, dsDragMove, accept);
  EXPECT_FALSE(accept);
  list->DragOver(list, 100, 40, dsDragMove, accept);
  EXPECT_TRUE(accept);
}

}  // namespace
}  // namespace vg
