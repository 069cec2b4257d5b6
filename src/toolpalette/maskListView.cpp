/*
 * Shows the selections of a paper as list rows and turns clicks, menu choices and list commands
 * into eventSelect calls on that paper. The rows are not stored here: count, names and active
 * index are read from FPaper whenever asked. An edit checks that it is allowed, calls the paper,
 * marks the window modified and then has the list refreshed. Modifier clicks and the popup menu
 * both end in combine(). The thumbnail size is passed to the mask manager on attaching and on
 * resizing, so stored previews and drawn thumbnails agree.
 */
#include "toolpalette/maskListView.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "layers/maskData.h"
#include "toolpalette/paneCommands.h"
#include "ui/theme.h"

namespace vg {

using namespace ui;

namespace {

TMaskMenuRunner& menuRunner() {
  static TMaskMenuRunner runner;
  return runner;
}

// Added to the combine mode in each menu entry, so that no entry can carry 0, the value used for a
// dismissed menu.
constexpr Integer kFirstCombineCommand = 1000;

}  // namespace

// An empty runner brings back QMenu::exec, as PopupMaskAddMenu tests the runner before calling it.
TMaskMenuRunner SetMaskMenuRunner(TMaskMenuRunner runner) {
  TMaskMenuRunner old = std::move(menuRunner());
  menuRunner() = std::move(runner);
  return old;
}

TMaskListView::TMaskListView(QWidget* parent) : TDocumentListView(parent) {
  SetSupportType({lvIconS, lvIconM, lvIconL, lvListS, lvListM, lvListL, lvText});
  SetListType(lvListM);
}

TMaskListView::~TMaskListView() = default;

void TMaskListView::Attach(TDrawWindow* AWindow) {
  bind(AWindow);
  // Previews of another size would be cut or leave the thumbnail part empty.
  if (FPaper != nullptr && FPaper->__getMaskMngr() != nullptr) {
    FPaper->__getMaskMngr()->setMaxPreviewSize({PreviewMax(), PreviewMax()});
  }
  TDocumentListView::Attach(AWindow);
}

void TMaskListView::antsChanged() {
  if (FDrawWindow != nullptr) paneUpdateAnts(*FDrawWindow);
}

// --- items

Integer TMaskListView::GetItemCount() const {
  return FPaper != nullptr ? FPaper->getMaskCount() : 0;
}

// Null for a missing paper or an index out of range. The callers here test for it and need no
// check of their own.
CMaskData* TMaskListView::GetItemRef(Integer AIndex) const {
  return FPaper != nullptr && IsValidIndex(AIndex) ? FPaper->getMaskData(AIndex) : nullptr;
}

CMaskData* TMaskListView::GetSelectItemRef() const {
  return FPaper != nullptr ? FPaper->getActiveMaskData() : nullptr;
}

QString TMaskListView::GetItemName(Integer AIndex) const {
  const CMaskData* m = GetItemRef(AIndex);
  return m != nullptr ? QString::fromStdU16String(m->Caption()) : QString();
}

// Area 0 is the item area. While mousePressEvent has FIgnoreAreaType set, it is reported as 5, so
// the base's press code does not see a hit on an item; other areas pass unchanged.
Integer TMaskListView::GetAreaType(Integer X, Integer Y) const {
  const Integer area = TkXListView::GetAreaType(X, Y);
  return area == 0 && FIgnoreAreaType ? 5 : area;
}

Integer TMaskListView::GetSelectIndex() const {
  if (FPaper == nullptr || !FSupportCommand.Contains(lvcSelect)) return -1;
  return FPaper->getActiveMaskIndex();
}

// --- rules

bool TMaskListView::CanDropItem(Integer, Integer, bool) const { return false; }

bool TMaskListView::CanMoveItem(Integer Dst, Integer Src) const {
  return canEdit() && TkXListView::CanMoveItem(Dst, Src);
}

bool TMaskListView::CanMoveItem(Integer Dst, Integer Src, bool) const {
  return CanMoveItem(Dst, Src);
}

bool TMaskListView::CanAppendItem(const TkXListView* SrcView, Integer Src) const {
  return canEdit() && TkXListView::CanAppendItem(SrcView, Src);
}

bool TMaskListView::CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return canEdit() && SrcView == this && TkXListView::CanInsertItem(Dst, SrcView, Src);
}

// The last selection cannot be deleted, so this list's delete command leaves at least one.
bool TMaskListView::CanDeleteItem(Integer Dst) const {
  return canEdit() && TkXListView::CanDeleteItem(Dst) && GetItemCount() > 1;
}

bool TMaskListView::CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return canEdit() && SrcView == this && TkXListView::CanDuplicateItem(Dst, SrcView, Src);
}

// --- commands

void TMaskListView::SetSelectIndex(Integer Value) {
  // Choosing the row that is already active stops here, so it adds no activation event to the
  // document.
  if (FPaper == nullptr || Value == GetSelectIndex() || !FSupportCommand.Contains(lvcSelect)) {
    return;
  }
  // Has to come before the activation, while the previous selection is still the active one.
  paneCommitMove(*FDrawWindow);
  FPaper->eventSelectActivate(FPaper->FlowImage(), FPaper->ActiveLayer(), Value, true);
  antsChanged();
  FLastIndex = Value;
  FStates += lvsNeedUpdate;
  DoChange();
}

void TMaskListView::SetItemName(Integer AIndex, const QString& AName) {
  // An unchanged name returns early, so confirming a rename without typing neither records an
  // event nor marks the window modified.
  if (!IsValidIndex(AIndex) || GetItemName(AIndex) == AName || !canEdit()) return;
  FPaper->eventSelectName(FPaper->FlowImage(), FPaper->ActiveLayer(), AIndex,
                          AName.toStdU16String(), true);
  FDrawWindow->setModified(true);
  FStates += lvsNeedUpdate;
  FModified = true;
  DoChange();
}

// Dst is a gap between rows, counted before Src is taken out, and an invalid one means the end.
// Moving down therefore needs one less: Src 1 to gap 4 ends at index 3, while Src 3 to gap 1 ends
// at index 1.
bool TMaskListView::MoveItem(Integer Dst, Integer Src, bool Updt) {
  if (!IsValidIndex(Src)) return false;
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  if (!CanMoveItem(Dst, Src)) return false;
  const bool moved = FPaper->eventSelectMove(FPaper->FlowImage(), FPaper->ActiveLayer(),
                                             Src < Dst ? Dst - 1 : Dst, Src, true);
  if (moved) FDrawWindow->setModified(true);
  FModified = true;
  FStates += lvsNeedUpdate;
  DoChange();
  if (Updt) UpdateDisplayPosition(true);
  return moved;
}

bool TMaskListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst)) return false;
  const bool removed =
      FPaper->eventSelectRemove(FPaper->FlowImage(), FPaper->ActiveLayer(), Dst, true);
  if (removed) FDrawWindow->setModified(true);
  // The removed selection may have been the active one, so the ants are refreshed after the
  // removal.
  antsChanged();
  FModified = true;
  FStates += lvsNeedUpdate;
  DoChange();
  if (Updt) UpdateDisplayPosition(true);
  return removed;
}

bool TMaskListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  // The receiving view decides whether the copy is allowed. If that is a mask list, its
  // CanDuplicateItem accepts only itself as the source, so copies do not cross between two mask
  // lists.
  if (DstView == nullptr || !DstView->CanDuplicateItem(Dst, this, Src) || !IsValidIndex(Src)) {
    return false;
  }
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  const bool made =
      FPaper->eventSelectDuplicate(FPaper->FlowImage(), FPaper->ActiveLayer(), Src, true);
  // The copy went in right after its source; the gaps past it moved one on.
  const Integer gap = Dst > Src ? Dst + 1 : Dst;
  // The copy already sits between gaps Src + 1 and Src + 2, so those need no move. With Src 1 and
  // Dst 4 the copy is at 2 and the gap is now 5; MoveItem(5, 2) puts it at index 4, right after
  // the row that was 3.
  if (made && gap != Src + 1 && gap != Src + 2) MoveItem(gap, Src + 1, false);
  FDrawWindow->setModified(true);
  antsChanged();
  FModified = true;
  FStates += lvsNeedUpdate;
  DoChange();
  if (Updt) UpdateDisplayPosition(true);
  return made;
}

// The index is ignored: the dialog is opened without one, and the test above it is for an active
// mask. The rows are redrawn whatever the dialog answers.
bool TMaskListView::EditItemValue(Integer) {
  if (FPaper == nullptr || !canEdit() || !FPaper->hasActiveMask()) return false;
  const bool ok = FDrawWindow->DoMaskInfoWin();
  FStates += lvsNeedUpdate;
  DrawItems(false);
  return ok;
}

// Checks nothing itself. Callers must already have made sure of a paper, a valid ASrc and the
// right to edit, as both callers here do.
bool TMaskListView::combine(Integer ASrc, eMaskAddType AMat) {
  const bool changed = FPaper->eventSelectBind(FPaper->FlowImage(), FPaper->ActiveLayer(),
                                               FPaper->getActiveMaskIndex(), ASrc, AMat, true);
  // A combined selection is a change of the document that a close must not drop unasked.
  if (changed) FDrawWindow->setModified(true);
  antsChanged();
  return changed;
}

// --- mouse

void TMaskListView::mousePressEvent(QMouseEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  // Rounds down instead of towards zero, so a position of -0.5 becomes -1 and stays outside the
  // list instead of landing on pixel 0.
  const TPoint pt{Integer(std::floor(event->position().x())),
                  Integer(std::floor(event->position().y()))};
  if (event->button() == Qt::RightButton) {
    // The base handles the press first, so the menu judges the row against the active index as
    // that press left it.
    TkXListView::mousePressEvent(event);
    event->accept();
    PopupMaskAddMenu(pt.x, pt.y);
    return;
  }
  const bool modifier = keys.testFlag(Qt::ShiftModifier) || keys.testFlag(Qt::AltModifier) ||
                        keys.testFlag(Qt::ControlModifier);
  const bool inItems = TkXListView::GetAreaType(pt.x, pt.y) == 0;
  const Integer index = inItems ? GetIndexAt(pt.x, pt.y) : -1;
  // Whatever cannot be a combine click goes to the base as an ordinary press: another button, no
  // modifier, no row under the pointer, or a document that cannot be edited.
  if (event->button() != Qt::LeftButton || !modifier || FPaper == nullptr || !IsValidIndex(index) ||
      !canEdit()) {
    TkXListView::mousePressEvent(event);
    return;
  }
  // Set only around the base call. Left on, it would make GetAreaType hide the item area from
  // every later caller.
  FIgnoreAreaType = true;
  TkXListView::mousePressEvent(event);
  FIgnoreAreaType = false;
  event->accept();
  const bool shift = keys.testFlag(Qt::ShiftModifier), alt = keys.testFlag(Qt::AltModifier);
  // Ctrl alone keeps matNew. Shift with Alt is tested first, since the Shift branch would
  // otherwise take it and add instead of intersect.
  eMaskAddType mat = matNew;
  if (shift && alt) {
    mat = matAnd;
  } else if (shift) {
    mat = matAdd;
  } else if (alt) {
    mat = matSub;
  }
  combine(index, mat);
  FStates += lvsNeedUpdate;
  DrawItems(true);
}

bool TMaskListView::PopupMaskAddMenu(Integer X, Integer Y) {
  if (parentWidget() == nullptr || FPaper == nullptr) return false;
  const Integer index = TkXListView::GetAreaType(X, Y) == 0 ? GetIndexAt(X, Y) : -1;
  // No menu for the active row, which would be combined with itself, nor outside the rows.
  if (!IsValidIndex(index) || index == FPaper->getActiveMaskIndex() || !canEdit()) return false;
  QMenu menu(parentWidget());
  for (Integer mat : {matNew, matAdd, matSub, matAnd}) {
    QAction* a = menu.addAction(QString::fromStdU16String(getMaskAddTypeCaption(mat)));
    a->setData(int(kFirstCombineCommand + mat));
  }
  const QPoint at = mapToGlobal(QPoint(X, Y));
  QAction* chosen = menuRunner() ? menuRunner()(menu, at) : menu.exec(at);
  const int command = chosen != nullptr ? chosen->data().toInt() : 0;
  // A dismissed menu gives 0 and fails the lower bound. The upper bound takes matAnd as the
  // highest mode, so a mode added after it needs this line changed too.
  if (command < kFirstCombineCommand || command > kFirstCombineCommand + matAnd) return false;
  const bool changed = combine(index, eMaskAddType(command - kFirstCombineCommand));
  FStates += lvsNeedUpdate;
  DrawItems(true);
  return changed;
}

// --- previews

Integer TMaskListView::PreviewMax() const { return TkXListView::GetPreviewSize(0).x; }

// The longer side gets the full PreviewMax and the other is scaled in whole numbers: with 48, a
// 200 x 100 preview becomes 48 x 24. An item without a usable preview gets the full square.
sSize TMaskListView::GetPreviewSize(Integer AIndex) const {
  const Integer P = PreviewMax();
  const CMaskData* m = GetItemRef(AIndex);
  const TMTC* preview = m != nullptr && m->hasMask() ? m->Preview() : nullptr;
  if (preview == nullptr || preview->Width() <= 0 || preview->Height() <= 0) return {P, P};
  const Integer w = preview->Width(), h = preview->Height();
  if (w > h) return {P, P * h / w};
  if (h > w) return {P * w / h, P};
  return {P, P};
}

void TMaskListView::SetItemSize(sSize ASize) {
  // The size is read back after the base call, since the base may not take ASize as given. Only a
  // real change resizes the stored previews.
  const sSize before = GetItemSize();
  TkXListView::SetItemSize(ASize);
  if (GetItemSize() == before || FPaper == nullptr) return;
  if (CMaskMngr* masks = FPaper->__getMaskMngr()) {
    masks->setMaxPreviewSize({PreviewMax(), PreviewMax()});
  }
  UpdateDisplayPosition(true);
}

void TMaskListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                    TListViewItemStatus) {
  const CMaskData* m = GetItemRef(AIndex);
  if (m == nullptr) return;
  const Integer w = ARect.x1 - ARect.x0, h = ARect.y1 - ARect.y0;
  // The whole-number scaling in GetPreviewSize can bring a very thin selection's short side down
  // to 0.
  if (w < 1 || h < 1) return;
  const TMTC* preview = m->hasMask() ? m->Preview() : nullptr;
  if (preview == nullptr) {
    AImage.FillRectangle(ARect, clBtnFace32, BlendCopy, BlendCopy);
    return;
  }
  // One buffer serves all rows and is resized only when the thumbnail size differs.
  if ((FPreview.Width() != w || FPreview.Height() != h) && !FPreview.Resize(w, h)) return;
  // Clears what the previous row left, which would otherwise show through wherever this preview is
  // transparent.
  FPreview.fillAll(0);
  preview->bltEx(&FPreview, 0, 0, 255);
  // Only the colours: the thumbnail is opaque.
  FPreview.setAlphaAll(255);
  // Passes the raw pixels with w and h as their extent, so FPreview must have exactly the
  // rectangle's size here.
  AImage.Copy(ARect.x0, ARect.y0, w, h, reinterpret_cast<const TColor32*>(FPreview.seekPixel(0, 0)),
              0, 0, w, h);
}

}  // namespace vg
