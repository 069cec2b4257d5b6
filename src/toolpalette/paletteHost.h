// What the tool palette uses of the main window: its actions (the layer and mask pane menus run
// them), its client area (the default layout is laid out in it), the question boxes, and the
// program's material sets. The main window fills it; the defaults do nothing, so a palette also
// runs alone in tests.
#pragma once

#include <QRect>
#include <QString>

#include "base/types.h"

class QAction;
class QWidget;

namespace vg {

class CPenMethodMngr;
class CPenShapeMngr;
class CToneMngr;
class CGradMngr;
class TSwatchMngr;

class IPaletteHost {
 public:
  virtual ~IPaletteHost() = default;
  // The main window's action of that name; nullptr while it is not built.
  virtual QAction* action(const QString&) const { return nullptr; }
  // The main window's document area in screen coordinates.
  virtual QRect clientArea() const { return {0, 0, 1024, 768}; }
  // The yes, no and cancel question (the message box results mrYes, mrNo, mrCancel).
  virtual Integer askYesNoCancel(const QString&) { return 2; }
  // The keyboard focus back to the main window.
  virtual void focusMain() {}
  // The program's material sets (nullptr: the palette keeps empty ones of its own).
  virtual CPenMethodMngr* brushSet() const { return nullptr; }
  virtual CPenShapeMngr* nibSet() const { return nullptr; }
  virtual TSwatchMngr* swatchSet() const { return nullptr; }
  virtual CGradMngr* gradientSet() const { return nullptr; }
  virtual CToneMngr* toneSet() const { return nullptr; }
};

}  // namespace vg
