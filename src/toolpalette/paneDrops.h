// Drops of the palette's list items on pane buttons: a button made a drop target takes the
// lists' private drag type only, asks whether the dragged list may be dropped there, and runs
// the drop.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace vg {

namespace ui {
class TkXListView;
}

// Whether the list's drag may drop on the button; the drop itself.
using TPaneDropAccept = std::function<bool(const ui::TkXListView* source)>;
using TPaneDropRun = std::function<void(ui::TkXListView* source)>;

// The button takes drops from here on (the filter lives as long as the button).
void makePaneDropTarget(QWidget* button, TPaneDropAccept accept, TPaneDropRun run);

}  // namespace vg
