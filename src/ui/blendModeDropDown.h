// The layer pane's blend-mode picker: shows the active layer's blend mode by name and offers
// the others in a menu of five groups. Every use of the menu notifies once, also when it was
// dismissed or the same mode was chosen again.
#pragma once

#include <QString>

#include <functional>

#include "brush/paintMode.h"
#include "core/modedef.h"
#include "ui/itemPicker.h"

class QMenu;

namespace vg::ui {

// The menu command of a blend mode.
inline constexpr Integer kBlendModeCommand = 1000;

// Fills the menu with the modes a layer of the type offers (pass-through first for a layer
// set, else standard first) in their groups, each action's data its command (1000 + ordinal),
// the current mode checked.
void BuildBlendModeMenu(QMenu& menu, eLayerType layerType, TBlendMode current);
// The display name of a blend mode.
QString BlendModeName(TBlendMode mode);

class TBlendModeDropDown : public TItemPicker {
 public:
  explicit TBlendModeDropDown(QWidget* parent = nullptr);

  TBlendMode BlendMode() const { return FBlendMode; }
  void SetBlendMode(TBlendMode value);
  const QString& BlendModeNameShown() const { return FBlendModeName; }
  eLayerType LayerType() const { return FLayerType; }
  // Stored only; the next menu shows it.
  void SetLayerType(eLayerType value) { FLayerType = value; }
  // Called with the menu once it is filled, before it opens (its owner watches its loop).
  void SetOnMenu(std::function<void(QMenu&)> e) { FOnMenu = std::move(e); }

  void DrawItemImage() override;

 protected:
  bool ShowDropDown(Integer index) override;
  Integer GetItemIndex() const override { return FBlendMode; }

 private:
  TBlendMode FBlendMode = bmStandard;
  QString FBlendModeName;
  eLayerType FLayerType = ltRaster;
  std::function<void(QMenu&)> FOnMenu;
};

}  // namespace vg::ui
