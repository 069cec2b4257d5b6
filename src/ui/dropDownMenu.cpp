/*
 * Paints a small arrow button and runs a menu under it. Hover, enable changes and the end of a
 * menu run each set FGlyphState, and paintEvent then draws the arrow picture that the shared
 * AppearanceManager holds for that state. The constructor creates that manager when there is none
 * yet, so painting can rely on it.
 */
#include "ui/dropDownMenu.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "ui/baseForms.h"
#include "ui/theme.h"

namespace vg::ui {

TDropDownMenu::TDropDownMenu(QWidget* parent) : QWidget(parent) {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  resize(11, 11);
}

QMenu* TDropDownMenu::PopupMenu() const { return FPopupMenu; }
void TDropDownMenu::SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

void TDropDownMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TColor32 face = clBtnFace32;
  p.fillRect(rect(), QColor(face.r, face.g, face.b));
  TMemoryGraphic& arrow = AppearanceManager->GetArrowImage(apDown, FGlyphState);
  arrow.Draw(p, 0, 0, arrow.Width(), arrow.Height(), 0, 0, BlendByte, BlendKeep);
}

void TDropDownMenu::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (BeginControlHover(this)) FGlyphState = gsActive;
  update();
}

void TDropDownMenu::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (CanControlHover(this)) FGlyphState = gsNone;
  update();
}

void TDropDownMenu::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && CanGraphicHover(this)) Popup();
}

void TDropDownMenu::Popup() {
  if (FPopupMenu == nullptr) return;
  const QPoint p = mapToGlobal(QPoint(0, height()));
  FDown = true;
  // The button may go while its menu runs.
  QPointer<TDropDownMenu> self(this);
  FPopupMenu->exec(p);
  if (self == nullptr) return;
  FDown = false;
  // Dropped to the plain arrow even if the cursor is still over the button; a later enter or
  // enable change sets it again.
  FGlyphState = gsNone;
  update();
}

void TDropDownMenu::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    if (isEnabled()) {
      // Enabling a widget under a resting cursor need not bring an enter event, so the hover state
      // is worked out from the cursor position.
      FGlyphState = rect().contains(mapFromGlobal(QCursor::pos())) ? gsActive : gsNone;
    } else {
      FGlyphState = gsDisabled;
    }
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace vg::ui
