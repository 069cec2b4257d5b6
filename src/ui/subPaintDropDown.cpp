/*
 * Lets the user pick a drawing sub-mode from a menu and shows the current one as a glyph.
 * ShowDropDown runs the menu and hands a new choice to SetSubPaintMode, which redraws and reports
 * the change. Menu commands and glyphs are both found by adding the mode's number to a base, so
 * the modes and their glyphs must keep the same order.
 */
#include "ui/subPaintDropDown.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "ui/glyphManager.h"

namespace vg::ui {

void BuildSubPaintMenu(QMenu& menu, Integer current) {
  for (Integer m = spmDrawLocus; m <= spmDrawPolygon; ++m) {
    if (m == spmDrawLine || m == spmDrawRectangle) menu.addSeparator();
    QAction* a = menu.addAction(QString::fromStdString(getSubPaintModeName(TSubPaintMode(m))));
    a->setData(kSubPaintCommand + m);
    a->setCheckable(true);
    a->setChecked(m == current);
  }
}

TSubPaintDropDown::TSubPaintDropDown(QWidget* parent) : TItemPicker(parent) {
  FType = ipDrop;
  FMargin = true;
}

// Setting the current mode again neither redraws nor calls DoChange.
void TSubPaintDropDown::SetSubPaintMode(TSubPaintMode value) {
  if (value == FSubPaintMode) return;
  FSubPaintMode = value;
  DrawItemImage();
  DrawImages();
  DoChange();
}

void TSubPaintDropDown::UpdateColors() {
  if (!isEnabled()) {
    FGlyphState = gsDisabled;
  } else {
    FGlyphState = (FHover & itemPickerBit(ippIcon)) != 0 ? gsActive : gsNone;
  }
  TItemPicker::UpdateColors();
}

void TSubPaintDropDown::DrawItemImage() {
  TItemPicker::DrawItemImage();
  FWork.Clear();
  // FGlyphState comes from UpdateColors.
  const TMemoryGraphic& glyph = GetGlyphManager().GetGlyphs(
      TkXGlyphType(Integer(zgDrawLocus) + Integer(FSubPaintMode)), FGlyphState);
  // Centres the glyph: 16 pixels in a width of 24 start at 4.
  const Integer x = (FWork.Width() - glyph.Width()) / 2;
  const Integer y = (FWork.Height() - glyph.Height()) / 2;
  FWork.BlendImage(x, y, glyph.Width(), glyph.Height(), glyph, 0, 0, BlendByte, BlendKeep);
}

bool TSubPaintDropDown::ShowDropDown(Integer index) {
  if (parentWidget() == nullptr) return false;
  QMenu menu(parentWidget());
  BuildSubPaintMenu(menu, index);
  QPointer<TSubPaintDropDown> self(this);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
  // The menu runs its own event loop, in which this control may be destroyed, so no member is
  // touched before this test.
  if (self == nullptr) return false;
  const Integer command = chosen != nullptr ? chosen->data().toInt() : 0;
  DropDownClosed();
  const Integer mode = command - kSubPaintCommand;
  // A dismissed menu gives no action. Command 1003 gives mode 3, applied only if it differs from
  // the mode shown.
  if (chosen != nullptr && mode >= spmDrawLocus && mode <= spmDrawPolygon && mode != index) {
    SetSubPaintMode(TSubPaintMode(mode));
  }
  return false;
}

}  // namespace vg::ui
