// What the pointer does on the layer list: the hit zones of a row, the press table, the eye
// drag over many rows as one undoable step, the release, double click and right press, and
// dragging rows within the list into a set or between layers.
#include <QMouseEvent>

#include <cmath>

#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/paneCommands.h"
#include "ui/uiClock.h"

namespace vg {

using namespace ui;

namespace {

constexpr Integer kEyeZone = 16;      // the eye: X below
constexpr Integer kLinkZoneEnd = 32;  // the link: X up to
constexpr Integer kClipZone = 9 + 3;

// Rounds down rather than toward zero: a position of -0.5 becomes -1, where a plain cast would
// give 0 and count the point as inside the widget.
TPoint pressPoint(const QMouseEvent* e) {
  return {Integer(std::floor(e->position().x())), Integer(std::floor(e->position().y()))};
}

}  // namespace

// --- hit testing

Integer TLayerListView::GetAreaType(Integer X, Integer Y) const {
  // Area 0 from the base is split here: its left strip up to and including X = 32 becomes 5. Left
  // press, move and double click take 0 and 5 alike as a row; the right press takes 0 alone, so
  // over the eye and link it goes to the base class.
  const Integer area = TkXListView::GetAreaType(X, Y);
  return area == 0 && X <= kLinkZoneEnd ? 5 : area;
}

// Needs an X that already lies on a row. Eye and link are tested first because they sit at fixed
// places, while the other zones shift with nesting, clipping and the mask.
TLayerListView::TRowZone TLayerListView::ZoneAt(Integer ARow, Integer X) const {
  if (X < kEyeZone) return rzEye;
  if (X <= kLinkZoneEnd) return rzLink;
  const CLayerData* ld = GetItemRef(ARow);
  if (ld == nullptr) return rzBody;
  const Integer H = GetItemHeight(), W = typeIconWidth();
  // With H = 40, W = 16, no nesting and no clipping, x0 = 32 + 12 = 44. Without a mask the preview
  // covers 44 to 79; with one it covers 44 to 59, the mask link 60 to 75 and the mask 76 to 115.
  const Integer x0 =
      kLinkZoneEnd + NestLevel(ARow) * indent() + (ld->isClipped() ? kClipZone : 0) + (H - W) / 2;
  const bool mask = ld->HasLayerMask();
  const Integer x1 = x0 + W + (mask ? 0 : H / 2);
  if (x0 <= X && X < x1) return rzPreview;
  if (mask && x1 <= X && X < x1 + W) return rzMaskLink;
  if (mask && x1 + W <= X && X < x1 + W + H) return rzMask;
  return rzBody;
}

// Besides returning the row, this stores FDropIndex and both half flags, which DragDrop reads
// afterwards. Rows count from the bottom: with 5 rows of height 20, no scrolling and y0 = 0, Y =
// 45 gives r = 2 and row 2. Y = -1 gives r = -1 and index 5, the gap above the top row.
Integer TLayerListView::GetDropIndexAt(Integer, Integer Y) {
  const Integer H = std::max(GetItemHeight(), 1), d = Y - FInnerRect.y0;
  // Floor division: a point above the inner area lies in the row above the first.
  const Integer r = d >= 0 ? d / H : -((-d + H - 1) / H);
  const Integer m = d - r * H;
  FDropIndex = GetItemCount() - (r + GetScrollPosition() + 1);
  // Two thresholds: the upper half of a row chooses the gap above it, and the top quarter keeps a
  // set row from taking the drop inside. Both stay false below the last row, where the index is
  // negative.
  FIsCursorUpper = FDropIndex >= 0 && m < H / 2;
  FIsDropUpper = FDropIndex >= 0 && m < H / 4;
  return FDropIndex;
}

// --- presses

void TLayerListView::mousePressEvent(QMouseEvent* event) {
  const TPoint pt = pressPoint(event);
  const Integer area = GetAreaType(pt.x, pt.y);
  const Integer row = area == 0 || area == 5 ? GetIndexAt(pt.x, pt.y) : -1;
  if (event->button() == Qt::RightButton && area == 0 && IsValidIndex(row) && !IgnoreMouseEvent()) {
    event->accept();
    rightPress(event, row, pt);
    return;
  }
  if (event->button() != Qt::LeftButton || IgnoreMouseEvent()) {
    TkXListView::mousePressEvent(event);
    return;
  }
  // Only a press on a row of a bound list that may be edited does anything.
  event->accept();
  if (!canEdit() || !IsValidIndex(row)) return;
  FStates += lvsNeedUpdate;
  // True from leftPress hands the press on to the base class; false means it was dealt with here,
  // and the list just has to be drawn again.
  if (leftPress(row, pt, event->modifiers())) {
    TkXListView::mousePressEvent(event);
  } else {
    DrawItems(false);
  }
}

// Returns whether the base class should still see the press. The order of the tests matters: eye
// and link come before the modifiers, and narrow modifier cases come before the broad Ctrl and
// Shift ones, which would otherwise swallow them.
bool TLayerListView::leftPress(Integer row, TPoint pt, Qt::KeyboardModifiers keys) {
  const bool alt = keys.testFlag(Qt::AltModifier), shift = keys.testFlag(Qt::ShiftModifier);
  const bool ctrl = keys.testFlag(Qt::ControlModifier);
  const Integer l = LayerOfRow(row), active = FPaper->ActiveLayer();
  CLayerData* ld = FPaper->getLayer(l);
  if (ld == nullptr) return false;
  const TRowZone zone = ZoneAt(row, pt.x);
  TDrawWindow& w = *FDrawWindow;
  switch (zone) {
    case rzEye:
      // Alt on a visible layer's eye shows that layer alone, or shows all again when it is the
      // single visible one. On a hidden layer Alt has no effect, and an ordinary eye drag starts.
      if (alt && ld->Visible()) {
        const bool shown = FPaper->getVisibleLayerCount() == 1 ? w.doLayerVisAll(true)
                                                               : w.doVisibleOnlyOneLayer(l);
        if (shown) w.setModified(true);
        redraw();
      } else {
        startEyeDrag(row);
      }
      return false;
    case rzLink:
      if (l != active) {
        paneCommitMove(w);
        bool linked = false;
        {
          const auto lock = w.editLock();
          linked = FPaper->eventLayerLink(active, l, true);
        }
        if (linked) w.setModified(true);
        redraw();
      }
      return false;
    default:
      break;
  }
  if ((ctrl && alt) || (zone == rzPreview && ctrl && FType != lvText)) {
    w.doSelectLayerOpacity(l, false);
    return true;
  }
  if (zone == rzMask && ctrl) {
    w.doSelectLayerMask(l);
    return true;
  }
  // Plain Ctrl toggles this layer's place in the selection. Ctrl on the preview or the mask has
  // already returned above, except for the preview in a text list, which toggles too.
  if (ctrl) {
    paneCommitMove(w);
    if (FPaper->SelectedLayer(l)) {
      FPaper->deselectLayer(l);
    } else {
      FPaper->selectLayer(l);
    }
    DoChange();
    return true;
  }
  if (zone == rzMask && shift) {
    paneCommitMove(w);
    if (w.switchLayerMaskEnable()) w.setModified(true);
    return true;
  }
  if (shift) {
    paneCommitMove(w);
    // Clearing first lets a range shrink as well as grow: with layer 3 active, Shift on 7 and then
    // on 5 leaves 3 to 5 selected.
    FPaper->deselectLayersExceptActive();
    FPaper->selectLayers(active, l);
    DoChange();
    return true;
  }
  // Stored before the branches below return, since SetSelectIndex and the release both pass
  // FEditTarget on when they make a layer active.
  FEditTarget = zone == rzMask ? emLayerMask : emLayerImage;
  if (ld->LayerType() == ltSetEnd && zone == rzPreview) {
    FPaper->eventLayersetExpand(l);
    UpdateDisplayPosition(true);
    redraw();
    return false;
  }
  if (ld->HasLayerMask() && zone == rzMaskLink) {
    paneCommitMove(w);
    bool flipped = false;
    {
      const auto lock = w.editLock();
      flipped = FPaper->EventLayerMaskLink(l, !ld->LinkMask(), true);
    }
    // A recorded change the document keeps: a close must not drop it unasked.
    if (flipped) w.setModified(true);
    UpdateDisplayPosition(true);
    redraw();
    return false;
  }
  FDragMode = zone == rzMask ? dmLayerMask : dmLayerImage;
  paneCommitMove(w);
  // The base class does not see this press, so the state a drag needs is set here by hand. If no
  // drag follows, mouseReleaseEvent reduces the selection to this one layer in dmLayerImage mode.
  if (FPaper->SelectedLayer(l)) {
    // A member of the selection: the selection stays, so that it can be dragged whole.
    FDown = true;
    FLastPos = pt;
    FLastIndex = row;
    FPaper->SetEditMode(FEditTarget);
    DoChange();
    return false;
  }
  return true;
}

void TLayerListView::rightPress(QMouseEvent* event, Integer row, TPoint pt) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  UpdateDragCursor(keys, pt.x, pt.y);
  FLastPos = pt;
  FLastIndex = row;
  FStates += lvsNeedUpdate;
  const bool ctrl = keys.testFlag(Qt::ControlModifier), shift = keys.testFlag(Qt::ShiftModifier);
  if (ctrl && shift) {
    // The qualified name reaches the two-argument DuplicateItem of the base class, not the
    // four-argument one defined by this class.
    if (FSupportCommand.Contains(lvcInsert)) TkXListView::DuplicateItem(row, true);
  } else if (ctrl) {
    if (FSupportCommand.Contains(lvcDelete)) DeleteItem(row, true);
  } else if (shift) {
    if (FSupportCommand.Contains(lvcReplace)) PutItem(row, true);
  } else if (!keys.testFlag(Qt::AltModifier) && FPaper != nullptr) {
    paneCommitMove(*FDrawWindow);
    // A right press keeps a multi-selection whole.
    if (!FPaper->SelectedLayer(LayerOfRow(row))) SelectItem(row, true);
  }
  // Tested again because the delete above may have taken away the last row. The name rectangle is
  // relative to the inner area, so its origin is subtracted from the point.
  if (IsValidIndex(row) && !GetItemType(row).Contains(lviFixedName) &&
      contains(GetItemNameRect(row), pt.x - FInnerRect.x0, pt.y - FInnerRect.y0)) {
    EditItemName(row);
  }
  DrawItems(false);
}

// --- the eye drag

void TLayerListView::startEyeDrag(Integer row) {
  const Integer l = LayerOfRow(row);
  const CLayerData* ld = FPaper->getLayer(l);
  if (ld == nullptr) return;
  FDragMode = dmVisible;
  const Integer count = FPaper->getLayerCount();
  // The backup has to be taken before doLayerVisible below changes the first layer, or undo would
  // restore the wrong state. FBackupCount says how many of its bytes may be read, and is 0 when
  // the backup failed.
  FBackupCount = FPaper->GetVisibleBackup(FBackup) ? count : 0;
  FTargetList.assign(std::size_t(count), 0);
  FTargetList[std::size_t(l)] = 1;
  FVisible = !ld->Visible();
  FDrawWindow->doLayerVisible(l, FVisible, true, false);
  ScrollTimer().SetEnabled(true);
  redraw();
}

void TLayerListView::growEyeDrag() {
  const Integer count = FPaper->getLayerCount();
  if (Integer(FTargetList.size()) < count) FTargetList.resize(std::size_t(count), 0);
  if (FBackup == nullptr || FBackupCount >= count) return;
  // Layers added during the drag keep the visibility they have now.
  std::unique_ptr<Byte[]> grown;
  if (!FPaper->GetVisibleBackup(grown)) return;
  // The old bytes overwrite the fresh ones for the layers known at the start. If 5 layers became
  // 7, entries 0 to 4 keep the state before the drag and 5 and 6 the present one.
  std::copy(FBackup.get(), FBackup.get() + FBackupCount, grown.get());
  FBackup = std::move(grown);
  FBackupCount = count;
}

void TLayerListView::eyeDragOver(Integer row) {
  // Growing comes first so that the layer index fits into FTargetList.
  growEyeDrag();
  const Integer l = LayerOfRow(row);
  const CLayerData* ld = FPaper->getLayer(l);
  if (ld == nullptr) return;
  FTargetList[std::size_t(l)] = 1;
  // Passing over the same row again changes nothing, as the layer already has the drag's value.
  if (ld->Visible() != FVisible) FDrawWindow->doLayerVisible(l, FVisible, false, false);
  redraw();
}

// Ends the drag either way. With ARecord the touched layers go to the window in one call together
// with the backup, which makes a single step; without it they are set back one by one.
void TLayerListView::endEyeDrag(bool ARecord) {
  if (FDragMode != dmVisible) return;
  // Reset before the work starts, so a nested or second call returns at the test above.
  FDragMode = dmNone;
  if (FPaper != nullptr && FDrawWindow != nullptr) {
    growEyeDrag();
    const Integer count = FPaper->getLayerCount();
    if (ARecord) {
      std::unique_ptr<bool[]> targets(new bool[std::size_t(std::max(count, 1))]);
      for (Integer i = 0; i < count; ++i)
        targets[std::size_t(i)] = FTargetList[std::size_t(i)] != 0;
      if (FDrawWindow->doLayersVisible(FVisible, targets.get(), count, FBackup, true)) {
        FDrawWindow->setModified(true);
      }
    } else if (FBackup != nullptr) {
      // Nothing may be recorded now: the drag is taken back.
      for (Integer i = 0; i < std::min(count, FBackupCount); ++i) {
        if (FTargetList[std::size_t(i)] != 0) {
          FDrawWindow->doLayerVisible(i, FBackup[std::size_t(i)] != 0, false, false);
        }
      }
    }
  }
  // The drag's buffers are dropped and the timer stopped even when no paper is bound any more.
  FBackup.reset();
  FBackupCount = 0;
  FTargetList.clear();
  ScrollTimer().SetEnabled(false);
  redraw();
}

void TLayerListView::mouseMoveEvent(QMouseEvent* event) {
  if (FDragMode == dmVisible && !IgnoreMouseEvent() && canEdit()) {
    const TPoint pt = pressPoint(event);
    const Integer area = GetAreaType(pt.x, pt.y);
    const Integer row = area == 0 || area == 5 ? GetIndexAt(pt.x, pt.y) : -1;
    if (IsValidIndex(row)) eyeDragOver(row);
    // The timer is switched on even when the pointer is over no row, so scrolling can go on
    // outside the list.
    ScrollTimer().SetEnabled(true);
  }
  TkXListView::mouseMoveEvent(event);
}

// --- release and double click

void TLayerListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || IgnoreMouseEvent()) {
    TkXListView::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  if (FPaper == nullptr) return;
  if (!canEdit()) {
    // The drag cannot be recorded now; it is taken back whole.
    endEyeDrag(false);
    return;
  }
  FStates += lvsNeedUpdate;
  switch (FDragMode) {
    case dmVisible:
      endEyeDrag(true);
      break;
    case dmLink:
      FDragMode = dmNone;
      break;
    case dmLayerImage:
      // A press on a selected layer left the whole selection standing in case a drag came. None
      // did, so now the pressed layer alone becomes active.
      if (!Dragging() && IsValidIndex(FLastIndex)) {
        paneCommitMove(*FDrawWindow);
        FPaper->deselectAllLayers();
        FPaper->EventLayerActive(FPaper->FlowImage(), LayerOfRow(FLastIndex), FEditTarget);
        DoChange();
      }
      FDragMode = dmNone;
      break;
    default:
      break;
  }
  TkXListView::mouseReleaseEvent(event);
}

void TLayerListView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || IgnoreMouseEvent() ||
      !FSupportCommand.Contains(lvcEditDialog) || !canEdit()) {
    return;
  }
  const TPoint pt = pressPoint(event);
  const Integer area = GetAreaType(pt.x, pt.y);
  const Integer row = area == 0 || area == 5 ? GetIndexAt(pt.x, pt.y) : -1;
  // Both clicks must hit the same row; FLastIndex still holds the row from the earlier press.
  if (row != FLastIndex || !IsValidIndex(row)) return;
  const Qt::KeyboardModifiers keys = event->modifiers();
  const TRowZone zone = ZoneAt(row, pt.x);
  // Qt sends the second press of a quick pair as a double click, not as a press. Passing it on
  // lets fast clicking on the eye or link count every time.
  if (zone == rzEye || zone == rzLink) {
    leftPress(row, pt, keys);
    return;
  }
  if (keys.testFlag(Qt::ControlModifier) || keys.testFlag(Qt::ShiftModifier)) return;
  const CLayerData* ld = GetItemRef(row);
  // With nesting level 1, an indent of 10 and a row height of 40, a double click left of X = 85
  // folds or unfolds the set; further right it opens the dialog.
  if (ld->LayerType() == ltSetEnd && pt.x < NestLevel(row) * indent() + GetItemHeight() + 35) {
    FPaper->eventLayersetExpand(LayerOfRow(row));
    redraw();
    return;
  }
  if (GetItemType(row).Contains(lviFixedValue)) return;
  FLastIndex = row;
  paneCommitMove(*FDrawWindow);
  EditItemValue(row);
}

// --- dragging rows within the list

void TLayerListView::DragOver(TkXListView* Source, Integer X, Integer Y, TDragState State,
                              bool& Accept) {
  Accept = false;
  if (FOnDragOver) FOnDragOver(this, Source, X, Y, State, Accept);
  // A handler that accepts has the last word, and the rules of this list are skipped. They are
  // also skipped for a source that is no layer list.
  if (Accept || dynamic_cast<TLayerListView*>(Source) == nullptr) return;
  // The rules and the redraw below answer from one walk over the stack.
  const TFixedRows fixed(*this);
  // Called for the drop index and half flags it stores, so the redraw below shows the current
  // target.
  GetDropIndexAt(X, Y);
  // Drags from another list are refused.
  Accept = FSupportCommand.Contains(lvcDrop) && GetAreaType(X, Y) != 4 && Source == this;
  FLastAccept = Accept;
  if (Source == this && State == dsDragEnter) {
    SetDragging(true);
  } else {
    // Any state other than enter or move, such as leaving, switches the dragging mark off.
    SetDragging(State == dsDragMove && FSupportCommand.Contains(lvcDrop));
  }
  redraw();
  // Qt's repaint paints at once, where update would wait for the event loop.
  repaint();
  if (parentWidget() != nullptr) parentWidget()->repaint();
}

void TLayerListView::DragDrop(TkXListView* Source, Integer X, Integer Y) {
  if (FOnDragDrop) FOnDragDrop(this, Source, X, Y);
  if (Source != this || FPaper == nullptr) return;
  const Integer drop = GetDropIndexAt(X, Y), dragged = FLastIndex;
  bool changed = false;
  // Going into a set is tried before going between rows. For a set at layer 6 with rows 40 high, 5
  // pixels down inserts at 7, and 15 pixels down drops into the set. If the set refuses, 15
  // inserts at 7 and 30 at 6.
  if (CanDropItem(drop, dragged, FIsDropUpper)) {
    const auto lock = FDrawWindow->editLock();
    changed = FPaper->DropLayers(LayerOfRow(drop));
  } else if (CanMoveItem(drop, dragged, FIsCursorUpper)) {
    const auto lock = FDrawWindow->editLock();
    changed = FPaper->InsertLayers(LayerOfRow(drop) + (FIsCursorUpper ? 1 : 0));
  }
  // Clears the drop target before the redraw. This runs for a refused drop as well.
  FDropIndex = -1;
  UpdateDisplayPosition(true);
  redraw();
  if (changed) stackChanged();
  FDrawWindow->UpdateView();
}

}  // namespace vg
