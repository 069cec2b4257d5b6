/*
 * Implements a flat button that keeps its whole look in an off-screen image and copies it to the
 * screen when painted. Mouse, resize and state changes update the hover, pressed, down and popup
 * flags, then redraw in a fixed order: colours, item picture, composed image. Pickers under one
 * parent that share a nonzero group index act as a radio or toggle group and reach each other
 * through the parent's child list. A press may also run a drop-down, during which the picker
 * itself can be destroyed.
 */
#include "ui/itemPicker.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/baseForms.h"
#include "ui/theme.h"

namespace vg::ui {

namespace {
// The right and bottom edges are exclusive, so where the icon area ends at the x at which the
// arrow area starts, a point there belongs to the arrow alone.
bool inRect(const TRect& r, Integer x, Integer y) {
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}
}  // namespace

// For ipIconDrop with margin at 40 x 20, iconW is 30 and the arrow area starts as {32, 1, 39, 19}.
// The margin step then gives icon {2, 2, 30, 18}, arrow {31, 2, 38, 18} and a 28 x 16 work
// surface. The extra pixel taken from iconW leaves column 30 free between icon and arrow; ipDrop
// with margin has its two areas touching.
TItemPickerLayout ItemPickerLayout(TItemPickerType type, bool margin, Integer w, Integer h) {
  Integer iconW = w - 2;
  TRect drop{w - 1, 1, w - 1, h - 1};
  if (type == ipDrop || type == ipIconDrop) {
    iconW = (type == ipIconDrop && margin) ? w - 10 : w - 9;
    drop = TRect{w - 8, 1, w - 1, h - 1};
  }
  iconW = std::max<Integer>(iconW, 1);
  const Integer iconH = std::max<Integer>(h - 2, 1);
  TItemPickerLayout l{TRect{1, 1, 1 + iconW, 1 + iconH}, drop, sSize{iconW, iconH}};
  if (margin) {
    l.drop = TRect{drop.x0 - 1, drop.y0 + 1, drop.x1 - 1, drop.y1 - 1};
    l.icon = TRect{l.icon.x0 + 1, l.icon.y0 + 1, l.icon.x1 - 1, l.icon.y1 - 1};
    l.work = sSize{iconW - 2, iconH - 2};
  }
  return l;
}

TItemPicker::TItemPicker(QWidget* parent)
    : QWidget(parent),
      FImage(clBtnFace32),
      FWork(clBtnFace32),
      FEdgeColor(clGrayText32),
      FIconGlyph(clWindowText32),
      FIconBack(clBtnFace32),
      FDropGlyph(clWindowText32),
      FDropBack(clBtnFace32) {
  // Without tracking, Qt sends move events only while a button is held, and the hover could not
  // follow the pointer from icon to arrow.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TItemPicker::~TItemPicker() = default;

QMenu* TItemPicker::PopupMenu() const { return FPopupMenu; }
void TItemPicker::SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

void TItemPicker::SetPickerType(TItemPickerType value) {
  FType = value;
  layoutParts();
}

void TItemPicker::SetMargin(bool value) {
  if (value == FMargin) return;
  FMargin = value;
  layoutParts();
}

void TItemPicker::SetToolIcon(bool value) {
  if (value == FToolIcon) return;
  FToolIcon = value;
  Redraw();
}

// Draws with the colours already chosen, since geometry does not affect them. FWork must have its
// new size before the item picture is drawn into it.
void TItemPicker::layoutParts() {
  const TItemPickerLayout l = ItemPickerLayout(FType, FMargin, width(), height());
  FIconRect = l.icon;
  FDropRect = l.drop;
  FWork.SetSize(l.work.x, l.work.y);
  DrawItemImage();
  DrawImages();
}

void TItemPicker::Redraw() {
  // The order matters: the item picture is drawn with the colours picked here, and DrawImages then
  // blends the finished work surface into the image.
  UpdateColors();
  DrawItemImage();
  DrawImages();
}

// Walks the parent's live child list, so f must not create, delete or reparent siblings. The cast
// skips children that are not pickers, and index 0 means no group, so nothing is visited.
template <class F>
void TItemPicker::ForEachInGroup(F&& f) {
  QWidget* parent = parentWidget();
  if (parent == nullptr || FGroupIndex == 0) return;
  for (QObject* child : parent->children()) {
    auto* picker = dynamic_cast<TItemPicker*>(child);
    if (picker != nullptr && picker != this && picker->FGroupIndex == FGroupIndex) f(*picker);
  }
}

void TItemPicker::SetAllowAllUp(bool value) {
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  // Writes the field directly; going through the setter would make each picker walk the group
  // again.
  ForEachInGroup([value](TItemPicker& p) { p.FAllowAllUp = value; });
}

void TItemPicker::SetGroupIndex(Integer value) {
  if (value == FGroupIndex) return;
  FGroupIndex = value;
  if (value != 0 && parentWidget() != nullptr) {
    // Only ever set here: the first picker given an index is not grouped until it gets the
    // index again.
    ForEachInGroup([this](TItemPicker&) { FGrouped = true; });
  } else {
    FGrouped = false;
  }
  // Joining a group releases the picker, and since SetDown notifies even when nothing changes,
  // OnDown fires here too.
  if (value != 0) SetDown(false);
}

bool TItemPicker::GetDown() const { return FGroupIndex != 0 && FDown; }

void TItemPicker::SetDown(bool value) {
  // The flag blocks nested calls made while the group is being redrawn. It is cleared before
  // DoDown, so an OnDown handler can call SetDown again and has to end such a chain itself.
  if (FUpdateDown) return;
  FUpdateDown = true;
  if (value != FDown) {
    // A picker without a group index cannot go down; a request to do so ends as up.
    FDown = FGroupIndex != 0 ? value : false;
    if (FGroupIndex != 0 && FDown && parentWidget() != nullptr) {
      ForEachInGroup([](TItemPicker& p) {
        p.FDown = false;
        p.Redraw();
      });
    }
    Redraw();
  }
  FUpdateDown = false;
  DoDown();
}

void TItemPicker::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  SetNoStdEvents(this, value);
}

// Icon and arrow are tested before the whole rectangle, so ippInner is what remains: the frame and
// the margin. For ipIcon the arrow area has zero width and never matches.
TItemPickerPart TItemPicker::GetAreaType(Integer x, Integer y) const {
  if (inRect(FIconRect, x, y)) return ippIcon;
  if (inRect(FDropRect, x, y)) return ippDrop;
  if (inRect(TRect{0, 0, width(), height()}, x, y)) return ippInner;
  return ippOuter;
}

void TItemPicker::UpdateColors() {
  const bool iconHot = (FHover & itemPickerBit(ippIcon)) != 0;
  const bool dropHot = (FHover & itemPickerBit(ippDrop)) != 0;
  // Down or an open drop-down outranks both the disabled look and the hover. Among enabled
  // pickers, either hot part changes the shared edge colour, while glyph and background change per
  // part.
  if (FDown || FPopup) {
    FEdgeColor = clHighlight32;
    FIconGlyph = clWindowText32;
    FIconBack = clWindow32;
    FDropGlyph = clWindowText32;
    FDropBack = clWindow32;
  } else if (isEnabled()) {
    FEdgeColor = FToolIcon ? TColor32::fromBgra(0xFFD8D8D8) : clGrayText32;
    const TColor32 hotEdge = FToolIcon ? clGrayText32 : clHighlight32;
    if (iconHot) {
      FEdgeColor = hotEdge;
      FIconGlyph = clHighlight32;
      FIconBack = clHighlightText32;
    } else {
      FIconGlyph = clWindowText32;
      FIconBack = clBtnFace32;
    }
    if (dropHot) {
      FEdgeColor = hotEdge;
      FDropGlyph = clHighlight32;
      FDropBack = clHighlightText32;
    } else {
      FDropGlyph = clWindowText32;
      FDropBack = clBtnFace32;
    }
  } else {
    FEdgeColor = FToolIcon ? clBtnFace32 : clGrayText32;
    FIconGlyph = clGrayText32;
    FIconBack = clBtnFace32;
    FDropGlyph = clGrayText32;
    FDropBack = clBtnFace32;
  }
}

void TItemPicker::DrawItemImage() {
  FWork.SetColor(FIconBack);
  DoOwnerDraw();
}

void TItemPicker::DrawImages() {
  const Integer w = FImage.Width(), h = FImage.Height();
  FImage.Clear();
  if (FMargin) FImage.FillRectangle(TRect{1, 1, w - 1, h - 1}, clWindow32, BlendCopy, BlendCopy);
  FImage.FillRectangle(FIconRect, FIconBack, BlendCopy, BlendKeep);
  if (FType == ipDrop || FType == ipIconDrop) {
    FImage.FillRectangle(FDropRect, FDropBack, BlendCopy, BlendKeep);
    // The arrow is three rows of 5, 3 and 1 pixels, placed from the right edge of its area. For 40
    // x 20 without margin r is 39 and m is 10: columns 33 to 37 in row 9, 34 to 36 in row 10 and
    // 35 in row 11.
    const Integer r = FDropRect.x1, m = h / 2;
    for (Integer x = r - 6; x <= r - 2; ++x) FImage.SetPixel(x, m - 1, FDropGlyph);
    for (Integer x = r - 5; x <= r - 3; ++x) FImage.SetPixel(x, m, FDropGlyph);
    FImage.SetPixel(r - 4, m + 1, FDropGlyph);
  }
  // Must match the top-left corner of the icon area that ItemPickerLayout computes: 1, or 2 with
  // margin.
  const Integer at = FMargin ? 2 : 1;
  FImage.BlendImage(at, at, FWork.Width(), FWork.Height(), FWork, 0, 0, BlendByte, BlendKeep);
  const auto frame = [&](const TRect& r, TColor32 c) {
    if (FToolIcon) {
      FImage.DrawRoundRectangle(r, 1, c, BlendByte, BlendCopy);
    } else {
      FImage.DrawRectangle(r, 1, c, BlendCopy, BlendCopy);
    }
  };
  frame(TRect{0, 0, w, h}, FEdgeColor);
  if (isEnabled()) frame(TRect{1, 1, w - 1, h - 1}, clWhite32);
  update();
}

bool TItemPicker::ShowDropDown(Integer) { return FType != ipIcon; }

void TItemPicker::DropDownClosed() {
  FPopup = false;
  // The pointer may have moved while the drop-down was open, so the hover is worked out from where
  // the cursor is now.
  const QPoint p = mapFromGlobal(QCursor::pos());
  if (rect().contains(p)) {
    if (BeginControlHover(this)) HoverAt(p);
  } else if (CanControlHover(this)) {
    HoverNone();
  }
  // The open drop-down's look goes even where the hover stays.
  Redraw();
}

bool TItemPicker::DropPopupMenu() {
  if (FType == ipIcon || FPopupMenu == nullptr) return false;
  FPopup = true;
  // OnClick fires before the menu opens, so a handler can still fill the menu.
  DoClick();
  QPointer<TItemPicker> self(this);
  FPopupMenu->exec(mapToGlobal(QPoint(0, height())));
  if (self != nullptr) DropDownClosed();
  return false;
}

Integer TItemPicker::SinkOffset() const {
  if (FGrouped) return 0;
  // Tested before the down state because pressing a toggle usually sets both, and the held
  // button's larger offset wins.
  if (FPressed) return 2;
  return GetDown() ? 1 : 0;
}

void TItemPicker::ApplyPressedBack() {
  if (!FGrouped && (GetDown() || FPressed)) FIconBack = clWindowDark32;
}

void TItemPicker::DoChange() {
  if (FOnChange) FOnChange(this);
}
void TItemPicker::DoDown() {
  if (FOnDown) FOnDown(this);
}
void TItemPicker::DoOwnerDraw() {
  if (FOwnerDraw) FOwnerDraw(this, FWork);
}
void TItemPicker::DoClick() {
  if (FOnClick) FOnClick(this);
}

void TItemPicker::HoverAt(QPointF pos) {
  const TItemPickerPart part = GetAreaType(Integer(pos.x()), Integer(pos.y()));
  TItemPickerParts hover = 0;
  if (part == ippIcon || part == ippDrop) {
    // An ipDrop picker acts as one button, so either part lights both; ipIconDrop lights just the
    // part under the pointer. On the frame or margin the hover is empty.
    switch (FType) {
      case ipIcon:
        hover = itemPickerBit(ippIcon);
        break;
      case ipDrop:
        hover = itemPickerBit(ippIcon) | itemPickerBit(ippDrop);
        break;
      default:
        hover = itemPickerBit(part);
        break;
    }
  }
  // Mouse moves within the same part stop here and cost no redraw.
  if (hover == FHover) return;
  FHover = hover;
  Redraw();
}

void TItemPicker::HoverNone() {
  if (FHover == 0) return;
  FHover = 0;
  Redraw();
}

bool TItemPicker::takesMouse() const { return CanGraphicHover(this); }

void TItemPicker::paintEvent(QPaintEvent*) {
  if (!isVisible() || parentWidget() == nullptr) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TItemPicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() < 1 || height() < 1) return;
  if (width() == FImage.Width() && height() == FImage.Height()) return;
  // The image is resized first because layoutParts ends in DrawImages, which takes its dimensions
  // from it.
  FImage.SetSize(width(), height());
  layoutParts();
}

void TItemPicker::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) Redraw();
}

void TItemPicker::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (BeginControlHover(this)) HoverAt(event->position());
}

void TItemPicker::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (CanControlHover(this)) HoverNone();
}

void TItemPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!takesMouse()) {
    event->ignore();
    return;
  }
  if (BeginGraphicHover(this)) HoverAt(event->position());
}

void TItemPicker::mousePressEvent(QMouseEvent* event) {
  if (!takesMouse()) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  FPressed = true;
  // Without AllowAllUp the argument is always true, so pressing a down picker keeps it down, as a
  // radio button. With it the state flips, as a toggle.
  if (FGroupIndex != 0) SetDown(!FAllowAllUp || !GetDown());
  // Needed even after SetDown, which does not redraw when the down state stays the same, while
  // FPressed has changed.
  Redraw();
  const TItemPickerPart part =
      GetAreaType(Integer(event->position().x()), Integer(event->position().y()));
  if (part == ippDrop || (part == ippIcon && FType == ipDrop)) {
    // The picker may go while its drop-down runs.
    QPointer<TItemPicker> self(this);
    const bool open = ShowDropDown(GetItemIndex());
    if (self == nullptr) return;
    // A drop-down that stays open keeps the popup look until DropDownClosed clears it, and
    // FPressed stays set for the coming release.
    FPopup = open;
    // A menu that ran takes the release with it.
    if (!open) FPressed = false;
    Redraw();
  }
}

void TItemPicker::mouseReleaseEvent(QMouseEvent* event) {
  // After a popup menu FPressed is already false, so a late release does not fire OnClick a second
  // time.
  if (event->button() != Qt::LeftButton || !FPressed) {
    event->ignore();
    return;
  }
  FPressed = false;
  Redraw();
  // Dragging off the picker before letting go cancels the click. The handler runs last, when the
  // picker is already unpressed and redrawn.
  if (rect().contains(event->position().toPoint()) && takesMouse()) DoClick();
}

void TItemPicker::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click neither flips a toggle back nor drops anything down.
  if (!takesMouse()) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Marks the button as held, so the release that follows fires OnClick again, after OnDblClick.
  FPressed = true;
  Redraw();
  if (FOnDblClick) FOnDblClick(this);
}

}  // namespace vg::ui
