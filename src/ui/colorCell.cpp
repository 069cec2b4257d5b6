/*
 * Draws small colour swatches and lets the user change them with the mouse. Each kind renders its
 * look into FImage through UpdateImage, and paintEvent just copies that picture to the widget, so
 * whatever changes the look must call UpdateImage before a repaint shows it. Colour setters store
 * the value in a TColorManager, notify through DoChange, then redraw. The picker cell gets new
 * values from a modal dialog. The twin cell routes reads and writes to one of four managers,
 * chosen by its active part and the pickup flags in FStatus.
 */
#include "ui/colorCell.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/appearanceManager.h"
#include "ui/colorPickerDialog.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// Forces alpha to 255 so that a swatch shows the plain colour and covers what was drawn beneath
// it.
TColor32 opaqueOf(const TColorManager& m) {
  TColor32 c = m.Color32();
  c.a = 255;
  return c;
}

}  // namespace

// --- the base

TCustomColorCell::TCustomColorCell(QWidget* parent)
    : QWidget(parent),
      FSelectColor(std::make_unique<TColorManager>()),
      FPickupColor(std::make_unique<TColorManager>()) {}

TCustomColorCell::~TCustomColorCell() = default;

bool TCustomColorCell::UpdateImage() { return parentWidget() != nullptr; }

TColorPickerValue TCustomColorCell::GetSelectColor() const { return FSelectColor->Colors(); }

void TCustomColorCell::SetSelectColor(const TColorPickerValue& value) {
  // IsEqualPickerColor gives 0 when nothing differs, and leaving here also stops a handler that
  // writes the same colour back from looping.
  if (IsEqualPickerColor(FSelectColor->Colors(), value) == 0) return;
  FSelectColor->SetColors(value);
  DoChange();
  UpdateImage();
  Paint();
}

TColorPickerValue TCustomColorCell::GetPickupColor() const { return FPickupColor->Colors(); }

void TCustomColorCell::SetPickupColor(const TColorPickerValue& value) {
  if (IsEqualPickerColor(FPickupColor->Colors(), value) == 0) return;
  FPickupColor->SetColors(value);
  DoChange();
  UpdateImage();
  Paint();
}

void TCustomColorCell::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  setGeometry(left, top, width, height);
  // Qt holds back the resize event of a hidden widget until it is shown, so the picture is brought
  // to the new size here as well.
  UpdateImage();
}

void TCustomColorCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateImage();
}

void TCustomColorCell::DoChange() {
  // The handler runs from a copy, so it can call SetOnChange without destroying the function
  // object that is still executing.
  const Notify notify = FOnChange;
  if (notify) notify(this);
}

void TCustomColorCell::DoMouseDown(QMouseEvent* event) {
  const MouseEvent e = FOnMouseDown;
  const QPoint p = event->position().toPoint();
  if (e) e(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TCustomColorCell::Paint() {
  // repaint() draws before it returns, whereas update() would wait for the event loop.
  if (isVisible()) repaint();
}

void TCustomColorCell::paintEvent(QPaintEvent*) {
  if (isHidden() || parentWidget() == nullptr) return;
  QPainter painter(this);
  FImage.Draw(painter, 0, 0, width(), height(), 0, 0);
}

// --- the picker cell

TPickerColorCell::TPickerColorCell(QWidget* parent)
    : TCustomColorCell(parent), FInitialColor(std::make_unique<TColorManager>()) {
  FImage.SetColor(MakeColor32(0, 0, 0, 255));
}

bool TPickerColorCell::UpdateImage() {
  // Two one-pixel frames take 4 pixels from each dimension, so the minimum of 6 leaves a 2 by 2
  // colour field even in a collapsed widget.
  const Integer w = std::max(width(), 6), h = std::max(height(), 6);
  if (FImage.Width() != w || FImage.Height() != h || !FImage.GetPrepared()) {
    if (!FImage.SetSize(w, h)) return false;
  }
  FImage.DrawRectangle({0, 0, w, h}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendCopy);
  FImage.DrawRectangle({1, 1, w - 1, h - 1}, 1, clWindowFrame32, BlendCopy, BlendCopy);
  const TRect inner{2, 2, w - 2, h - 2};
  if (FDrawInitialColor) {
    // Splits the field into the initial colour above and the selected one below. With h = 21 the
    // field covers rows 2 to 18 and a is 8: the upper fill takes rows 2 to 10, the lower one rows
    // 10 to 18. The shared row 10 goes to the selected colour because it is filled last, which
    // agrees with the height() / 2 test in GetPartFromPoint.
    const Integer a = (h - 4) / 2;
    FImage.FillRectangle({inner.x0, inner.y0, inner.x1, inner.y1 - a}, opaqueOf(*FInitialColor),
                         BlendCopy, BlendCopy);
    FImage.FillRectangle({inner.x0, inner.y0 + a, inner.x1, inner.y1}, opaqueOf(*FSelectColor),
                         BlendCopy, BlendCopy);
  } else {
    FImage.FillRectangle(inner, opaqueOf(*FSelectColor), BlendCopy, BlendCopy);
  }
  // A disabled cell gets a veil in the button colour with alpha 170 of 255, about two thirds. It
  // goes on last so that it covers the frames too.
  if (!isEnabled()) {
    TColor32 veil = clBtnFace32;
    veil.a = 170;
    FImage.FillRectangle({0, 0, w, h}, veil, BlendByte, BlendKeep);
  }
  return true;
}

void TPickerColorCell::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The veil is part of FImage, so a repaint alone would still show the old state.
  if (event->type() == QEvent::EnabledChange) {
    UpdateImage();
    update();
  }
}

void TPickerColorCell::SetInitialColor(const TColorPickerValue& value) {
  if (IsEqualPickerColor(FInitialColor->Colors(), value) == 0) return;
  FInitialColor->SetColors(value);
  UpdateImage();
  Paint();
}

void TPickerColorCell::SetDrawInitialColor(bool value) {
  if (value == FDrawInitialColor) return;
  FDrawInitialColor = value;
  UpdateImage();
  Paint();
}

TPickerColorCellPart TPickerColorCell::GetPartFromPoint(TPoint p) const {
  if (p.x < 2 || p.x > width() - 2 || p.y < 2 || p.y > height() - 2) return pccNonClient;
  // The middle row belongs to the selected colour: at height 21 rows 2 to 9 are initial and row 10
  // is not.
  if (FDrawInitialColor && p.y < height() / 2) return pccInitialColor;
  return pccSelectColor;
}

void TPickerColorCell::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Both the mouse handler and the event loop of the dialog can delete this cell, so self is
  // tested after each before a member is touched.
  QPointer<TPickerColorCell> self(this);
  DoMouseDown(event);
  if (!self || event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // The dialog starts from the selected colour whichever half was clicked, and works on this local
  // copy, so a cancelled dialog leaves the cell as it was.
  TColorPickerValue v = GetSelectColor();
  if (!FCallPickerDialog || GetPartFromPoint({p.x(), p.y()}) == pccNonClient) return;
  FOpenDialog = true;
  const bool ok = ExecuteColorPicker(v);
  if (!self) return;
  // FOpenDialog is still true while this notifies, so a change handler can tell through
  // IsOpenDialog that the colour came from the dialog.
  if (ok) SetSelectColor(v);
  FOpenDialog = false;
}

// --- the twin cell

TTwinColorCell::TTwinColorCell(QWidget* parent)
    : TCustomColorCell(parent),
      FBackgroundColor(std::make_unique<TColorManager>()),
      FBGPickupColor(std::make_unique<TColorManager>()) {
  FBackgroundColor->SetRgb({1, 1, 1});
  FBGPickupColor->SetRgb({1, 1, 1});
  FImage.SetColor(clBtnFace32);
}

bool TTwinColorCell::UpdateImage() {
  if (parentWidget() == nullptr) return false;
  // Each swatch spans about two thirds of the cell and loses 2 pixels per side to its frames. At
  // the minimum of 8, b is 2, the swatch is 6 wide and 2 pixels of colour remain.
  const Integer w = std::max(width(), 8), h = std::max(height(), 8);
  FImage.SetColor(clBtnFace32);
  if (!FImage.SetSize(w, h)) return false;
  FImage.Clear();
  const Integer b = w / 3, e = h / 3;
  const auto swatch = [&](const TRect& r, bool active, const TColorManager& color) {
    FImage.DrawRectangle(r, 1, active ? clHighlight32 : clGrayText32, BlendCopy, BlendCopy);
    FImage.DrawRectangle(GrowRect(r, -1), 1, active ? clHighlightText32 : clBtnFace32, BlendCopy,
                         BlendCopy);
    FImage.FillRectangle(GrowRect(r, -2), opaqueOf(color), BlendCopy, BlendCopy);
  };
  // The background goes first and the foreground overlaps it. At 30 by 30, b and e are 10: the
  // background covers 10 to 29 and the foreground 0 to 19 both ways. A running pickup replaces the
  // colour shown without touching the committed one.
  swatch({b, e, w, h}, FActivePart == tccBackgroundColor,
         (FStatus & tccsPickupBackgroundColor) ? *FBGPickupColor : *FBackgroundColor);
  swatch({0, 0, w - b, h - e}, FActivePart == tccForegroundColor,
         (FStatus & tccsPickupForegroundColor) ? *FPickupColor : *FSelectColor);
  // The arrow needs an exchange corner of at least 11 by 11, which means a cell of 33 by 33 or
  // more, and a loaded appearance manager.
  if (b >= 11 && e >= 11 && AppearanceManager != nullptr) {
    TMemoryGraphic& arrow = AppearanceManager->GetArrowImage(apLeftRight, gsNone);
    FImage.BlendImage(w - arrow.Width(), 0, arrow.Width(), arrow.Height(), arrow, 0, 0, BlendByte,
                      BlendKeep);
  }
  return true;
}

TTwinColorCellPart TTwinColorCell::GetPartFromPoint(TPoint p) const {
  const Integer w = width(), h = height(), b = w / 3, e = h / 3;
  // The foreground is tested first because it is drawn on top. In a 30 by 30 cell (15, 15) lies in
  // both swatches and counts as foreground, (25, 5) is the exchange corner and (5, 25) belongs to
  // no part.
  if (RectContainsPoint({0, 0, w - b, h - e}, p)) return tccForegroundColor;
  if (RectContainsPoint({b, e, w, h}, p)) return tccBackgroundColor;
  if (RectContainsPoint({w - b, 0, w, e}, p)) return tccExchangeColor;
  return tccNonClient;
}

TColorPickerValue TTwinColorCell::GetSelectColor() const {
  return FActivePart == tccBackgroundColor ? GetBackgroundColor() : GetForegroundColor();
}

void TTwinColorCell::SetSelectColor(const TColorPickerValue& value) {
  if (FActivePart == tccBackgroundColor) {
    SetBackgroundColor(value);
  } else {
    SetForegroundColor(value);
  }
}

TColorPickerValue TTwinColorCell::GetForegroundColor() const {
  return (FStatus & tccsPickupForegroundColor) ? FPickupColor->Colors() : FSelectColor->Colors();
}

void TTwinColorCell::SetForegroundColor(const TColorPickerValue& value) {
  if (FStatus & tccsPickupForegroundColor) {
    TCustomColorCell::SetPickupColor(value);
  } else {
    // The qualified call is essential: a plain SetSelectColor would reach this class's override,
    // which calls SetForegroundColor again without end.
    TCustomColorCell::SetSelectColor(value);
  }
}

TColorPickerValue TTwinColorCell::GetBackgroundColor() const {
  return (FStatus & tccsPickupBackgroundColor) ? FBGPickupColor->Colors()
                                               : FBackgroundColor->Colors();
}

// Repeats the compare, store, notify and redraw sequence of the base setters, since the base knows
// nothing of the two background managers.
void TTwinColorCell::SetBackgroundColor(const TColorPickerValue& value) {
  TColorManager& target =
      (FStatus & tccsPickupBackgroundColor) ? *FBGPickupColor : *FBackgroundColor;
  if (IsEqualPickerColor(target.Colors(), value) == 0) return;
  target.SetColors(value);
  DoChange();
  UpdateImage();
  Paint();
}

void TTwinColorCell::SetActivate(bool value) {
  if (value == FActivate) return;
  // Must be set before SetActivePart, which refuses to act while FActivate is false. Switching off
  // writes FActivePart directly because SetActivePart also rejects tccNonClient.
  FActivate = value;
  if (!value) {
    FActivePart = tccNonClient;
  } else if (FActivePart == tccNonClient) {
    SetActivePart(tccForegroundColor);
  }
}

void TTwinColorCell::SetActivePart(TTwinColorCellPart part) {
  if (!FActivate || part == FActivePart || part == tccNonClient) return;
  FActivePart = part;
  const Notify notify = FOnActivePartChange;
  if (notify) notify(this);
  UpdateImage();
  Paint();
}

// Writes the committed colour even during a pickup, unlike SetSelectColor. The pickup colour stays
// on display then, and ending that pickup overwrites what was set here.
void TTwinColorCell::SetSelectColors(Single a1, Single a2, Single a3, Integer space) {
  (FActivePart == tccBackgroundColor ? *FBackgroundColor : *FSelectColor)
      .SetValues(a1, a2, a3, space);
  DoChange();
  UpdateImage();
  Paint();
}

void TTwinColorCell::ExchangeColors() {
  const TColorPickerValue fore = FSelectColor->Colors();
  FSelectColor->SetColors(FBackgroundColor->Colors());
  FBackgroundColor->SetColors(fore);
  DoChange();
  UpdateImage();
  Paint();
}

void TTwinColorCell::StartPickupForeground() {
  // Assigned rather than or-ed, so at most one pickup flag is set and starting one pickup drops
  // the other without committing it.
  FStatus = tccsPickupForegroundColor;
  FPickupColor->SetColors(FSelectColor->Colors());
}

void TTwinColorCell::StartPickupBackground() {
  FStatus = tccsPickupBackgroundColor;
  FBGPickupColor->SetColors(FBackgroundColor->Colors());
}

void TTwinColorCell::EndPickupForeground() { endPickup(tccsPickupForegroundColor); }
void TTwinColorCell::EndPickupBackground() { endPickup(tccsPickupBackgroundColor); }

void TTwinColorCell::endPickup(Byte flag) {
  // The commits read FStatus, so they must come before the flag is cleared. After that the getters
  // return the committed colour, which equals the last previewed one.
  if (FStatus & tccsPickupForegroundColor) FSelectColor->SetColors(FPickupColor->Colors());
  if (FStatus & tccsPickupBackgroundColor) FBackgroundColor->SetColors(FBGPickupColor->Colors());
  FStatus = Byte(FStatus & ~flag);
  DoChange();
  UpdateImage();
  Paint();
}

// The part is activated or the colours swapped before DoMouseDown, so the mouse handler already
// sees the new state.
void TTwinColorCell::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    const QPoint p = event->position().toPoint();
    const TTwinColorCellPart part = GetPartFromPoint({p.x(), p.y()});
    if (part == tccForegroundColor || part == tccBackgroundColor) {
      SetActivePart(part);
    } else if (part == tccExchangeColor) {
      ExchangeColors();
    }
  }
  DoMouseDown(event);
}

void TTwinColorCell::mouseDoubleClickEvent(QMouseEvent* event) {
  QPointer<TTwinColorCell> self(this);
  // Qt delivers the second press of a double click as this event only, so it is passed on as a
  // press. Two quick clicks on the exchange corner therefore swap twice.
  mousePressEvent(event);
  if (!self || event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Read after the press, which may have changed the active part, so the dialog opens with the
  // colour of the swatch under the pointer.
  TColorPickerValue v = GetSelectColor();
  if (GetPartFromPoint({p.x(), p.y()}) == FActivePart && ExecuteColorPicker(v) && self) {
    SetSelectColor(v);
  }
}

}  // namespace vg::ui
