// What the tool palette uses of the main window: its actions (the layer and mask pane menus run
// them), its client area (the default layout is laid out in it), the question boxes, and the
// program's material sets. The main window fills it; the defaults do nothing, so a palette also
// runs alone in tests.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "base/types.h"
#include "core/mode.h"
#include "core/modedef.h"

class QAction;
class QWidget;

namespace vg::platform {
struct SCursorImage;
}

namespace vg {

class CPenMethodMngr;
class CShortCutMngr;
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
  // The yes, no and cancel question: kHostAnswerYes, kHostAnswerNo or kHostAnswerCancel (the
  // message box results).
  static constexpr Integer kHostAnswerCancel = 2, kHostAnswerYes = 6, kHostAnswerNo = 7;
  virtual Integer askYesNoCancel(const QString&) { return kHostAnswerCancel; }
  // The keyboard focus back to the main window.
  virtual void focusMain() {}
  // The program's material sets (nullptr: the palette keeps empty ones of its own).
  virtual CPenMethodMngr* brushSet() const { return nullptr; }
  virtual CPenShapeMngr* nibSet() const { return nullptr; }
  virtual TSwatchMngr* swatchSet() const { return nullptr; }
  virtual CGradMngr* gradientSet() const { return nullptr; }
  virtual CToneMngr* toneSet() const { return nullptr; }
  // The program's shortcut table (nullptr: none; empty until the main window loads it).
  virtual const CShortCutMngr* shortcuts() const { return nullptr; }
  // The crop command, the program's paint level, and the status bar's hint cleared.
  virtual void cropImage() {}
  virtual void switchPaintLevel(ePaintLevel) {}
  virtual void clearHint() {}
  // The recent material files of the main window's store, newest first; a path put first,
  // or taken out; the entries listed in the menu of anchor, a click handing back the path.
  virtual QStringList recentMaterials() const { return {}; }
  virtual void addRecentMaterial(const QString&) {}
  virtual void removeRecentMaterial(const QString&) {}
  virtual void setRecentMaterialMenu(QAction*, std::function<void(const QString&)>) {}
  // The user's cursor registered as screen cursor 38 (nullptr: the file gave no cursor, 38
  // shows the arrow).
  virtual void setUserCursor(const platform::SCursorImage*) {}
};

}  // namespace vg
