/*
 * Points the label at the glyph manager's surface for its type and enabled state, and fetches it
 * again whenever either changes; the surface stays the manager's, and the base class paints it.
 */
#include "ui/glyphLabel.h"

#include <QEvent>

namespace vg::ui {

TkXGlyphLabel::TkXGlyphLabel(QWidget* parent) : TDragLabel(parent) {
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

void TkXGlyphLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    takeSurface();
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace vg::ui
