#include "ui/glyphLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/baseForms.h"

namespace vg::ui {

TkXGlyphLabel::TkXGlyphLabel(QWidget* parent) : QWidget(parent) {
  resize(kGlyphSize, kGlyphSize);
  takeSurface();
}

void TkXGlyphLabel::takeSurface() {
  FImageRef = &GetGlyphManager().GetGlyphs(FType, isEnabled() ? gsNone : gsDisabled);
}

void TkXGlyphLabel::SetGlyphType(TkXGlyphType value) {
  if (value == FType) return;
  FType = value;
  takeSurface();
  update();
}

void TkXGlyphLabel::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  ApplyReadOnlyToMouse(this, value);
}

void TkXGlyphLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    takeSurface();
    update();
  }
  QWidget::changeEvent(event);
}

bool TkXGlyphLabel::takesMouse() const { return isEnabled() && !HasNoStdEvents(this); }

void TkXGlyphLabel::paintEvent(QPaintEvent*) {
  if (!isVisible() || FImageRef == nullptr) return;
  QPainter p(this);
  FImageRef->Draw(p, (width() - kGlyphSize) / 2, (height() - kGlyphSize) / 2, kGlyphSize,
                  kGlyphSize, 0, 0, BlendByte, BlendKeep);
}

void TkXGlyphLabel::mousePressEvent(QMouseEvent* event) {
  if (!takesMouse()) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  FLastX = Integer(event->position().x());
  FDragging = true;
  FStartPosition = 0;
  if (FOnBeginDrag) FOnBeginDrag(this, FStartPosition);
  FPosition = FStartPosition;
}

void TkXGlyphLabel::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  FPosition = dragPosition(Integer(event->position().x()));
  if (FOnDrag) FOnDrag(this, FPosition);
}

void TkXGlyphLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FDragging = false;
  FPosition = dragPosition(Integer(event->position().x()));
  if (FOnEndDrag) FOnEndDrag(this, FPosition);
}

void TkXGlyphLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click starts no drag.
  if (!takesMouse()) {
    event->ignore();
    return;
  }
  if (FOnDblClick) FOnDblClick(this);
}

}  // namespace vg::ui
