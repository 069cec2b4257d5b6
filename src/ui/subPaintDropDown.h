// The picker of the drawing sub-mode of the figure tools (free hand, line, curve, polyline,
// rectangle, ellipse, polygon): shows the mode's glyph and offers the seven in a menu.
#pragma once

#include "core/mode.h"
#include "ui/appearanceManager.h"
#include "ui/itemPicker.h"

class QMenu;

namespace vg::ui {

// The menu command of a sub-mode.
inline constexpr Integer kSubPaintCommand = 1000;

// Fills the menu with the seven sub-modes in order (a separator before the line and the
// rectangle), each action's data its command (1000 + mode), the current one checked.
void BuildSubPaintMenu(QMenu& menu, Integer current);

class TSubPaintDropDown : public TItemPicker {
 public:
  explicit TSubPaintDropDown(QWidget* parent = nullptr);

  TSubPaintMode SubPaintMode() const { return FSubPaintMode; }
  void SetSubPaintMode(TSubPaintMode value);
  TGlyphState GlyphState() const { return FGlyphState; }

  void UpdateColors() override;
  void DrawItemImage() override;

 protected:
  bool ShowDropDown(Integer index) override;
  Integer GetItemIndex() const override { return FSubPaintMode; }

 private:
  TSubPaintMode FSubPaintMode = spmDrawLocus;
  TGlyphState FGlyphState = gsNone;
};

}  // namespace vg::ui
